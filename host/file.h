#pragma once

#include <cstddef>
#include <cstdint>

#include "host/kernel.h"

// Files, directory listing, drives, the current directory and full paths.
//
// Paths are the system's own: Shift-JIS bytes, backslashes or slashes, an optional drive "C:" (the
// one drive, the root of the local tree). They are mapped to '/' and to the local file names
// (UTF-8), and every component is found without regard to case when the exact name is absent.
// Every function sets the calling thread's last error (host::GetLastError) on failure.
namespace host {

constexpr int kInvalidFile = -1;

// The local file name of a system path (each component found without regard to case when the
// exact name is absent; missing components kept as written). false when it does not fit.
bool MapToLocalPath(const char* path, char* out, size_t size);

enum FileAccess : int { kFileRead = 1, kFileWrite = 2, kFileReadWrite = 3 };
enum FileCreation : int {
    kOpenExisting = 0, // fail when missing
    kCreateAlways = 1, // create, truncating an existing file
    kOpenAlways = 2,   // open an existing file, else create it
};
enum SeekOrigin : int { kSeekBegin = 0, kSeekCurrent = 1, kSeekEnd = 2 };

// A file descriptor, or kInvalidFile with the last error set.
int OpenFile(const char* path, int access, int creation);
// Tests: a file in this folder (a system path; null ends it) opened for writing or created fails
// with kErrorAccessDenied, as in a folder closed to writing, also for the superuser, whom the
// local tree lets write anywhere.
void SetReadOnlyFolderForTests(const char* folder);
// What GetFileSize and GetFileTimes give, read once as the file is opened.
struct FileFacts {
    int64_t size = 0;
    DateTime created, written, accessed;
};
// OpenFile, and the facts of the opened file (not opened when they cannot be read).
int OpenFileWithFacts(const char* path, int access, int creation, FileFacts* facts);
bool ReadFile(int file, void* buffer, uint32_t count, uint32_t* outRead);
bool WriteFile(int file, const void* buffer, uint32_t count, uint32_t* outWritten);
bool SeekFile(int file, int64_t offset, int origin, int64_t* outPosition);
bool GetFileSize(int file, int64_t* outSize);
// Creation (the status-change time where the tree keeps no creation time), last write, last access.
bool GetFileTimes(int file, DateTime* created, DateTime* written, DateTime* accessed);
bool FlushFile(int file);
bool CloseFile(int file);
bool DeleteFile(const char* path);
bool CreateDirectory(const char* path);
// 0 missing, 1 file, 2 directory.
int GetPathKind(const char* path);

// Directory search over a pattern whose last component may hold '*' and '?'. Names are Shift-JIS.
struct FindData {
    bool isDirectory = false;
    uint64_t size = 0;
    DateTime created, written, accessed;
    char name[260] = {};
};
struct FindHandle;
// Null with the last error: kErrorFileNotFound (no match), kErrorPathNotFound (no such folder).
FindHandle* FindFirstFile(const char* pattern, FindData* out);
// false with kErrorNoMoreFiles at the end.
bool FindNextFile(FindHandle* find, FindData* out);
void FindClose(FindHandle* find);

// '*' any run, '?' any one character, ASCII letters without regard to case, double-byte characters
// compared whole and never split.
bool MatchWildcard(const char* pattern, const char* name);

enum DriveType : int {
    kDriveUnknown = 0,
    kDriveNoRootDir = 1,
    kDriveRemovable = 2,
    kDriveFixed = 3,
    kDriveRemote = 4,
    kDriveCdrom = 5,
    kDriveRamdisk = 6,
};
// The type of a drive root such as "C:\"; the one drive C: is fixed, other letters have no root.
int GetDriveType(const char* root);
// Tests: gives a drive letter another type (kDriveUnknown restores the default). Every letter
// names the same local tree.
void SetDriveTypeForTests(char letter, int type);

// "C:\..." with backslashes. Returns the length, or the size needed (with the terminator) when the
// buffer is too small, 0 on failure.
uint32_t GetCurrentDirectory(char* buffer, uint32_t size);
bool SetCurrentDirectory(const char* path);
// An absolute "C:\..." path with "." and ".." removed; a trailing separator stays. Returns as
// GetCurrentDirectory.
uint32_t GetFullPathName(const char* path, char* buffer, uint32_t size);

} // namespace host
