#pragma once

#include <cstdint>

#include "ovgl/file_system.h"

namespace ovgl {

// A directory search over the file system; made on the caller's stack.
class CFileFind {
public:
    CFileFind() = default;
    virtual ~CFileFind();
    CFileFind(const CFileFind&) = delete;
    CFileFind& operator=(const CFileFind&) = delete;

    // -11 when a search is open, -12 without a file system, else the file system's FindFirst.
    virtual int FindFirst(const char* pattern, uint32_t flags, int priority, int nowait);
    virtual int FindNext(int nowait);
    virtual int CloseSearch(int nowait);
    virtual int Close();
    virtual int Cancel(int nowait);
    virtual int GetState(int* outError);
    virtual int WaitState(int* outState);
    virtual int SetPriority(int priority);
    virtual int GetPriority();
    virtual const char* GetFilePath();
    virtual const char* GetFileName();
    virtual int IsDirectory();
    virtual int IsDots();
    virtual int HasTypeBit2();
    virtual uint64_t GetFileSize();
    virtual const FileInfoRecord* GetRecord();

    FileHandle GetHandle() const { return m_handle; }

private:
    FileHandle m_handle = 0;
    FileInfoRecord m_record;
};

} // namespace ovgl
