#pragma once

#include <cstdint>

#include "ovgl/file_system.h"

// Folder kinds of CFile: how a name becomes a path. A kind an open does not list uses the name as
// it is.
enum FileFolderKind : int {
    kFolderProgram = 0,   // write, read
    kFolderData = 1,      // read
    kFolderSaveData = 2,  // write, read, update
    kFolderEdit = 3,      // write, read, update
    kFolderExchange = 4,  // write, read, update
    kFolderParts = 5,     // write, read, update
    kFolderUser = 6,      // write, read, update
    kFolderLog = 7,       // write
    kFolderPrevious = 8,  // write, read, update
    kFolderScenario = 9,  // write, update
    kFolderNameAsIs = 99, // any kind no open lists: the name unchanged
};

// A file of the engine file system, opened by name and folder kind. Every call waits for its work.
class CFile {
public:
    constexpr CFile() = default;
    virtual ~CFile();
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // Write, create, truncate. Logs "failed(err [%d]) to open %s to write".
    virtual int OpenWrite(const char* name, int ignored, int kind);
    // Read. Logs "failed(err [%d]) to open %s to read".
    virtual int OpenRead(const char* name, int ignored, int kind);
    // Read and write an existing file; silent.
    virtual int OpenUpdate(const char* name, int ignored, int kind);
    // As OpenWrite, silent.
    virtual int OpenWriteQuiet(const char* name, int ignored, int kind);
    // 1 when the file system closed it, 0 when it was not open or the close failed.
    virtual int Close();
    virtual int Read(void* buffer, uint32_t count, uint32_t* outCount);
    virtual int Write(const void* buffer, uint32_t count, uint32_t* outCount);
    // origin 0 begin, 1 current, 2 end; positions past the end are allowed. The new position's low
    // word, 0 on failure.
    virtual uint32_t Seek(int32_t offset, int origin);
    virtual int IsOpen() const;
    virtual uint32_t GetSize();
    virtual ovgl::FileHandle GetHandle() const;
    // The last-written date (year | month << 16 | day << 24, hour | minute << 8 | second << 16);
    // zeros when not open.
    virtual void GetFileTime(uint32_t out[2]);

    // The file system's code of the last open, write or close that failed (0 none): what a caller
    // reports to the player.
    int GetLastErrorCode() const { return m_lastError; }

    // The full path a name and kind give for an open of the given sort (0 write, 1 read, 2 update).
    static const char* BuildPath(const char* name, int kind, int sort);

protected:
    int OpenWith(const char* name, int kind, int sort, uint32_t mode, const char* failureFormat);

    uint32_t m_handle[2] = {0xFFFFFFFFu, 0}; // {-1, 0}: no file
    int m_lastError = 0;
};
