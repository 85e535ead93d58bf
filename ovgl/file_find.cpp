/*
 * Runs one directory search through the engine's file system and answers questions about the entry
 * found. FindFirst opens the search, FindNext moves on, and CloseSearch or Close ends it. A
 * non-zero m_handle means a search is open; m_record holds the current entry, and type 0 in it
 * means there is none.
 */
#include "ovgl/file_find.h"

#include <cstring>

#include "host/bytes.h"
#include "host/kernel.h"
#include "ovgl/system.h"

namespace ovgl {

namespace {

// Looked up on each call and not kept, so the callers must handle null when there is no engine
// system.
CFileSystem* FileSystem()
{
    CDX9System* system = GetSystem();
    return system != nullptr ? system->GetFileSystem() : nullptr;
}

} // namespace

CFileFind::~CFileFind()
{
    if (m_handle != 0) {
        Close();
    }
}

// An open search must be closed first; otherwise the result is kFsAlreadyOpen and the running
// search is left as it is.
int CFileFind::FindFirst(const char* pattern, uint32_t flags, int priority, int nowait)
{
    if (m_handle != 0) {
        return kFsAlreadyOpen;
    }
    CFileSystem* fs = FileSystem();
    if (fs == nullptr) {
        return kFsNotRunning;
    }
    // Clears the last search's entry, so the getters cannot show it if this search finds nothing.
    m_record = FileInfoRecord();
    return fs->FindFirst(pattern, flags, priority, &m_record, &m_handle, nowait);
}

int CFileFind::FindNext(int nowait)
{
    if (m_handle == 0) {
        return kFsNotOpen;
    }
    CFileSystem* fs = FileSystem();
    if (fs == nullptr) {
        return kFsNotRunning;
    }
    return fs->FindNext(m_handle, &m_record, nowait);
}

int CFileFind::CloseSearch(int nowait)
{
    if (m_handle == 0) {
        return kFsNotOpen;
    }
    CFileSystem* fs = FileSystem();
    if (fs == nullptr) {
        return kFsNotRunning;
    }
    // The file system works on a copy: m_handle is dropped only when the call succeeds and has
    // zeroed the copy, so until then the search can still be queried.
    FileHandle h = m_handle;
    int r = fs->CloseFind(&h, nowait);
    if (r == kFsOk && h == 0) {
        m_handle = 0;
    }
    return r;
}

int CFileFind::Close()
{
    if (m_handle == 0) {
        return kFsNotOpen;
    }
    CFileSystem* fs = FileSystem();
    if (fs == nullptr) {
        return kFsNotRunning;
    }
    int r = fs->AbortFind(m_handle);
    // A stale handle has nothing left to abort, so it is forgotten too, though the error is still
    // returned. After other errors the handle stays for another try.
    if (r == kFsOk || r == kFsStaleHandle) {
        m_handle = 0;
    }
    return r;
}

// Keeps m_handle, so the search still has to be closed afterwards.
int CFileFind::Cancel(int nowait)
{
    if (m_handle == 0) {
        return kFsNotOpen;
    }
    CFileSystem* fs = FileSystem();
    return fs == nullptr ? kFsNotRunning : fs->Cancel(m_handle, nowait);
}

int CFileFind::GetState(int* outError)
{
    CFileSystem* fs = FileSystem();
    if (m_handle == 0 || fs == nullptr) {
        // 0 stands for no search, and *outError is not written.
        return 0;
    }
    return fs->GetState(m_handle, outError);
}

int CFileFind::WaitState(int* outState)
{
    if (m_handle == 0) {
        return kFsNotOpen;
    }
    CFileSystem* fs = FileSystem();
    return fs == nullptr ? kFsNotRunning : fs->WaitState(m_handle, outState);
}

int CFileFind::SetPriority(int priority)
{
    if (m_handle == 0) {
        return kFsNotOpen;
    }
    CFileSystem* fs = FileSystem();
    return fs == nullptr ? kFsNotRunning : fs->SetPriority(m_handle, priority);
}

int CFileFind::GetPriority()
{
    CFileSystem* fs = FileSystem();
    if (m_handle == 0 || fs == nullptr) {
        return 2;
    }
    return fs->GetPriority(m_handle);
}

// Closing does not clear m_record, so the path stays readable until the next FindFirst.
const char* CFileFind::GetFilePath()
{
    return m_record.type != 0 ? m_record.path : nullptr;
}

// Returns what follows the last slash: "data/a.bin" gives "a.bin". A path without a slash gives
// null, not the whole path.
const char* CFileFind::GetFileName()
{
    const char* path = GetFilePath();
    if (path == nullptr) {
        return nullptr;
    }
    const char* slash = nullptr;
    for (const char* p = path; *p != 0;) {
        // Two-byte characters are stepped over whole. A lead byte right before the terminator
        // counts as a single byte, so the scan cannot run past the end.
        if (host::IsSjisLeadByte(uint8_t(*p)) && p[1] != 0) {
            p += 2;
            continue;
        }
        if (*p == '/') {
            slash = p;
        }
        ++p;
    }
    return slash != nullptr ? slash + 1 : nullptr;
}

int CFileFind::IsDirectory()
{
    return (m_record.type & 2u) != 0 ? 1 : 0;
}

int CFileFind::IsDots()
{
    const char* name = GetFileName();
    return name != nullptr && (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) ? 1 : 0;
}

int CFileFind::HasTypeBit2()
{
    return (m_record.type & 4u) != 0 ? 1 : 0;
}

uint64_t CFileFind::GetFileSize()
{
    return m_record.size;
}

// Points into this object, whose record the next FindFirst or FindNext reuses.
const FileInfoRecord* CFileFind::GetRecord()
{
    return m_record.type != 0 ? &m_record : nullptr;
}

} // namespace ovgl
