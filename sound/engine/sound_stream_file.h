#pragma once

#include <cstdint>

#include "ovgl/file_system.h"
#include "sound/library/ovsl_str_file.h"

namespace ovgl {

// A stream file read through the engine's file system instead of the host's files: a whole file
// opened by path, or a part of a file already open (a segment of a music program) as a handle of
// its own. Memory files read as the base does. Without the engine's file system every engine
// call fails with -4.
class CSoundStreamFile : public COvslStrFile {
public:
    CSoundStreamFile() = default;
    ~CSoundStreamFile() override;

    // OpenEngineFile for reading.
    int32_t OpenFile(const char* path) override;
    // Closes the engine handle (a borrowed one is only forgotten).
    void Close() override;
    // Memory files as the base; else one seek and one read through the handle, both exact, else
    // -10 with a log line.
    int32_t Read(void* out, uint32_t size, uint64_t offset) override;
    // That part of an open engine file as a handle of its own; -5 for a part outside the file or
    // no parent, -9 when the file system refuses.
    virtual int32_t OpenPart(FileHandle parent, uint64_t offset, uint64_t size);
    virtual int32_t OpenEngineFile(const char* path, uint32_t mode, int priority, int extra);
    // Reads through a handle someone else owns and closes; it is forgotten when this file closes.
    int32_t OpenBorrowed(FileHandle handle);

    FileHandle GetHandle() const { return m_handle; }
    bool IsBorrowed() const { return m_borrowed; }

private:
    int32_t AdoptHandle(FileHandle handle, bool borrowed);

    FileHandle m_handle = 0;
    bool m_borrowed = false;
};

// The engine's file system, or null (then engine stream files fail with -4).
CFileSystem* GetSoundFileSystem();

} // namespace ovgl
