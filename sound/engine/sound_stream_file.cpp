#include "sound/engine/sound_stream_file.h"

#include <cstdio>

#include "ovgl/system.h"
#include "platform/err_log_file.h"
#include "sound/library/ovsl_types.h"

namespace ovgl {

namespace {

struct Hold {
    explicit Hold(host::CriticalSection& l) : lock(l) { lock.Enter(); }
    ~Hold() { lock.Leave(); }
    host::CriticalSection& lock;
};

// The file system's device flags: 4 a disc, 2 a hard disk, 0 the network.
int KindOfDevice(uint32_t deviceFlags)
{
    if (deviceFlags == 4) {
        return kStrFileCdrom;
    }
    return deviceFlags >= 1 && deviceFlags <= 3 ? kStrFileFixed : kStrFileOther;
}

constexpr int kEngineOpenPriority = 5;

} // namespace

CFileSystem* GetSoundFileSystem()
{
    CDX9System* system = GetSystem();
    CFileSystem* fs = system != nullptr ? system->GetFileSystem() : nullptr;
    return fs != nullptr && fs->IsRunning() ? fs : nullptr;
}

CSoundStreamFile::~CSoundStreamFile()
{
    Close(); // the base's destructor would close only its own part
}

int32_t CSoundStreamFile::OpenFile(const char* path)
{
    return OpenEngineFile(path, kFileModeRead, kEngineOpenPriority, 0);
}

int32_t CSoundStreamFile::OpenEngineFile(const char* path, uint32_t mode, int priority, int extra)
{
    Hold hold(GetLock());
    if (IsOpen()) {
        return kOvslAlreadyOpen;
    }
    if (path == nullptr || path[0] == '\0') {
        return kOvslBadArgument;
    }
    CFileSystem* fs = GetSoundFileSystem();
    if (fs == nullptr) {
        return kOvslDeviceFailed;
    }
    FileHandle handle = 0;
    const int r = fs->Open(path, mode, priority, &handle, extra, 0);
    if (r != kFsOk || handle == 0) {
        SetLastError(r);
        char line[1200];
        std::snprintf(line, sizeof line, "sound: a stream file cannot be opened (%d): %s\n", r, path);
        LogLine(line);
        return kOvslOpenFailed;
    }
    return AdoptHandle(handle, false);
}

int32_t CSoundStreamFile::OpenPart(FileHandle parent, uint64_t offset, uint64_t size)
{
    Hold hold(GetLock());
    if (IsOpen()) {
        return kOvslAlreadyOpen;
    }
    if (parent == 0) {
        return kOvslBadArgument;
    }
    CFileSystem* fs = GetSoundFileSystem();
    if (fs == nullptr) {
        return kOvslDeviceFailed;
    }
    FileHandle handle = 0;
    const int r = fs->OpenView(parent, offset, size, kFileModeRead, kEngineOpenPriority, &handle);
    if (r != kFsOk || handle == 0) {
        SetLastError(r);
        LogLine("sound: a part of a stream file cannot be opened\n");
        return r == kFsBadArgument ? kOvslBadArgument : kOvslOpenFailed;
    }
    return AdoptHandle(handle, false);
}

int32_t CSoundStreamFile::OpenBorrowed(FileHandle handle)
{
    Hold hold(GetLock());
    if (IsOpen()) {
        return kOvslAlreadyOpen;
    }
    if (handle == 0) {
        return kOvslBadArgument;
    }
    if (GetSoundFileSystem() == nullptr) {
        return kOvslDeviceFailed;
    }
    return AdoptHandle(handle, true);
}

// Under the lock: size and kind from the file's information.
int32_t CSoundStreamFile::AdoptHandle(FileHandle handle, bool borrowed)
{
    CFileSystem* fs = GetSoundFileSystem();
    FileInfoRecord info;
    if (fs->GetInfo(handle, &info) != kFsOk) {
        if (!borrowed) {
            fs->Close(&handle, 0);
        }
        LogLine("sound: a stream file gives no size\n");
        return kOvslOpenFailed;
    }
    m_handle = handle;
    m_borrowed = borrowed;
    SetOpenKind(KindOfDevice(info.deviceFlags), info.size);
    return kOvslOk;
}

void CSoundStreamFile::Close()
{
    Hold hold(GetLock());
    if (m_handle != 0) {
        CFileSystem* fs = GetSoundFileSystem();
        if (!m_borrowed && fs != nullptr) {
            fs->Close(&m_handle, 0);
        }
        m_handle = 0;
        m_borrowed = false;
        SetOpenKind(kStrFileClosed, 0);
        return;
    }
    COvslStrFile::Close();
}

int32_t CSoundStreamFile::Read(void* out, uint32_t size, uint64_t offset)
{
    Hold hold(GetLock());
    if (m_handle == 0) {
        return COvslStrFile::Read(out, size, offset);
    }
    if (out == nullptr) {
        return kOvslBadArgument;
    }
    if (size == 0) {
        return kOvslOk;
    }
    CFileSystem* fs = GetSoundFileSystem();
    if (fs == nullptr) {
        return kOvslDeviceFailed;
    }
    int error = 0;
    if (fs->GetState(m_handle, &error) == kRequestFailed) {
        fs->ClearError(m_handle); // an earlier read failed; this one may still succeed
    }
    uint64_t position = 0, got = 0;
    if (offset > uint64_t(INT64_MAX) || fs->Seek(m_handle, int64_t(offset), 0, &position, 0) != kFsOk ||
        position != offset || fs->Read(m_handle, out, size, &got, 0) != kFsOk || got != size) {
        SetLastError(38); // reached the end of the file
        LogLine("sound: a stream file read failed or came short\n");
        return kOvslReadFailed;
    }
    return kOvslOk;
}

} // namespace ovgl
