#pragma once

#include <cstdint>

#include "platform/file.h"

// The closed handle {-1, 0}.
constexpr ovgl::FileHandle kNoFileHandle = 0x00000000FFFFFFFFull;

// A game file that can keep the window alive while the file system works: with the pump flag set,
// the open or read is queued and frames are stepped until it finishes (input dropped meanwhile).
class CAFile : public CFile {
public:
    CAFile() = default;

    // Opens name for reading; folder kind 0 the program folder, 2 the save folder, 5 "PARTS", 6 the
    // user folder, any other kind the name as given. 1 or 0.
    virtual int OpenAsync(const char* name, int ignored, int folderKind, int pump);
    // Reads at the file position; 1 with *outCount (when given) the count read, or 0.
    virtual int ReadAsync(void* buffer, uint32_t count, uint32_t* outCount, int pump);

    // Positions the file at a byte offset from its start, all 64 bits of it (pack offsets may not
    // fit the signed 32 bits of Seek). false past the end or without a file.
    bool SeekTo(uint64_t offset);

protected:
    void SetHandle(ovgl::FileHandle handle);
};

// One resource of the packs, read in place through the pack's shared handle (never closed here).
class CFileResMan : public CAFile {
public:
    CFileResMan() = default;
    ~CFileResMan() override;

    int Close() override;
    int Read(void* buffer, uint32_t count, uint32_t* outCount) override;
    int Write(const void* buffer, uint32_t count, uint32_t* outCount) override;
    // Origin 0 sets the position, 1 moves it, 2 puts it on the last stored byte; the position stays
    // inside the resource. Returns offset, or -1 (all ones) without a resource.
    uint32_t Seek(int32_t offset, int origin) override;
    uint32_t GetSize() override;
    // Resource reads always wait: the pump flag is ignored. 1 when all count bytes came.
    int ReadAsync(void* buffer, uint32_t count, uint32_t* outCount, int pump) override;

    // 1 when id has an entry in an open pack.
    virtual int OpenResource(int id);

    int GetResourceId() const { return m_resourceId; }
    uint32_t GetPosition() const { return m_position; }

private:
    int m_resourceId = 1340;
    uint32_t m_position = 0;
};
