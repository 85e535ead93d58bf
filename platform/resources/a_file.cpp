/*
 * Opens and reads game files through the engine's file system, and reads pack resources through
 * the same interface. With the pump flag, a CAFile request is queued and WaitWithFrames steps
 * frames until it leaves its busy state; it counts as a success only if it ends ready. CFileResMan
 * borrows the pack's handle and keeps its own resource id and position, so its reads go through
 * ReadResourceRange and closing it just forgets the handle. OpenResource must succeed before such
 * an object can read or seek.
 */
#include "platform/resources/a_file.h"

#include "ovgl/file_system.h"
#include "ovgl/system.h"
#include "platform/frame_step.h"
#include "platform/paths.h"
#include "platform/resources/file_wait.h"
#include "platform/resources/resource_pack.h"
#include "platform/shell_port.h"

namespace {

ovgl::CFileSystem* FileSystem()
{
    ovgl::CDX9System* system = ovgl::GetSystem();
    return system != nullptr ? system->GetFileSystem() : nullptr;
}

// Kinds with a folder return the builder's static buffer, so the result has to be used before that
// builder is called again.
const char* PathForKind(const char* name, int folderKind)
{
    switch (folderKind) {
    case 0:
        return MakeModulePath(name);
    case 2:
        return MakeSaveDataPath(name);
    case 5:
        return MakePartsPath(name);
    case 6:
        return MakeUserFolderPath(name);
    default:
        return name;
    }
}

// Steps frames while the request stays in busyState; returns the state it ended in. A wait inside
// another keeps the outer wait's flag set.
int WaitWithFrames(ovgl::CFileSystem* fs, ovgl::FileHandle handle, int busyState)
{
    const bool outer = IsFileWaitActive();
    SetFileWaitActive(true);
    int error = 0;
    int state = fs->GetState(handle, &error);
    while (state == busyState) {
        GetShellPort().FileWaitStep();
        FrameStep();
        state = fs->GetState(handle, &error);
    }
    SetFileWaitActive(outer);
    return state;
}

} // namespace

// The low half goes first: kNoFileHandle is stored as 0xFFFFFFFF and 0.
void CAFile::SetHandle(ovgl::FileHandle handle)
{
    m_handle[0] = uint32_t(handle);
    m_handle[1] = uint32_t(handle >> 32);
}

int CAFile::OpenAsync(const char* name, int, int folderKind, int pump)
{
    ovgl::CFileSystem* fs = FileSystem();
    if (fs == nullptr || name == nullptr) {
        return 0;
    }
    if (IsOpen()) {
        Close(); // an object reopened gives its earlier file back first
    }
    ovgl::FileHandle handle = kNoFileHandle;
    // A result other than 0 is a failure, and 0 without a handle is treated as one too.
    int result = fs->Open(PathForKind(name, folderKind), ovgl::kFileModeRead, 2, &handle, 0, pump ? 1 : 0);
    if (result == 0 && pump && handle != kNoFileHandle) {
        // A queued open can still fail: the request then waits in the failed state to be closed.
        if (WaitWithFrames(fs, handle, ovgl::kRequestOpening) != ovgl::kRequestReady) {
            fs->Close(&handle, 0);
            return 0;
        }
    }
    if (result != 0 || handle == kNoFileHandle) {
        return 0;
    }
    SetHandle(handle);
    return 1;
}

int CAFile::ReadAsync(void* buffer, uint32_t count, uint32_t* outCount, int pump)
{
    ovgl::CFileSystem* fs = FileSystem();
    if (fs == nullptr || !IsOpen()) {
        return 0;
    }
    const ovgl::FileHandle handle = GetHandle();
    uint64_t got = 0;
    int result = fs->Read(handle, buffer, count, &got, pump ? 1 : 0);
    if (result == 0 && pump) {
        if (WaitWithFrames(fs, handle, ovgl::kRequestReading) != ovgl::kRequestReady) {
            // Unlike after a failed open, the file stays open here; only the request's error is
            // cleared.
            fs->ClearError(handle);
            return 0;
        }
    }
    if (result != 0) {
        return 0;
    }
    if (outCount != nullptr) {
        *outCount = uint32_t(got);
    }
    return 1;
}

bool CAFile::SeekTo(uint64_t offset)
{
    ovgl::CFileSystem* fs = FileSystem();
    if (fs == nullptr || !IsOpen()) {
        return false;
    }
    uint64_t position = 0;
    // A seek that succeeds but lands elsewhere also counts as a failure.
    return fs->Seek(GetHandle(), int64_t(offset), 0, &position, 0) == 0 && position == offset;
}

CFileResMan::~CFileResMan()
{
    // The handle is the pack's: the base destructor must not close it.
    SetHandle(kNoFileHandle);
}

int CFileResMan::Close()
{
    SetHandle(kNoFileHandle);
    m_resourceId = kResourceIdNone;
    m_position = 0;
    return 1;
}

int CFileResMan::Read(void* buffer, uint32_t count, uint32_t* outCount)
{
    return ReadAsync(buffer, count, outCount, 0);
}

int CFileResMan::Write(const void*, uint32_t, uint32_t*)
{
    return 0;
}

uint32_t CFileResMan::Seek(int32_t offset, int origin)
{
    if (m_resourceId == kResourceIdNone) {
        return 0xFFFFFFFFu;
    }
    // Worked in 64 bits so that position plus offset cannot wrap before the clamp below. With size
    // 100 and position 90, moving by 20 gives 110 and is stored as 100; moving by -95 is stored as
    // 0. Origin 2 ignores offset, and for an empty resource it leaves the position as it was.
    const int64_t size = GetResourceStoredSize(m_resourceId);
    int64_t position = m_position;
    if (origin == 0) {
        position = offset;
    } else if (origin == 1) {
        position += offset;
    } else if (origin == 2 && size != 0) {
        position = size - 1;
    }
    // Kept inside the resource, so no read reaches the bytes of its neighbours.
    m_position = uint32_t(position < 0 ? 0 : position > size ? size : position);
    return uint32_t(offset);
}

uint32_t CFileResMan::GetSize()
{
    return m_resourceId == kResourceIdNone ? 0 : GetResourceStoredSize(m_resourceId);
}

int CFileResMan::ReadAsync(void* buffer, uint32_t count, uint32_t* outCount, int)
{
    if (m_resourceId == kResourceIdNone) {
        return 0;
    }
    uint32_t got = 0;
    if (!ReadResourceRange(m_resourceId, m_position, count, buffer, &got)) {
        return 0;
    }
    // The position moves only after a successful read, so a failed one can be repeated from the
    // same place.
    m_position += got;
    if (outCount != nullptr) {
        *outCount = got;
    }
    return 1;
}

int CFileResMan::OpenResource(int id)
{
    ResourcePackManager* manager = GetResourcePackManager();
    int pack = 0;
    if (manager == nullptr || manager->tables == nullptr || manager->files == nullptr ||
        !GetResourceEntry(id, &pack, nullptr, nullptr)) {
        return 0;
    }
    // Nothing is changed until the checks pass, so a failed call leaves an earlier resource in
    // place. The handle is shared with the pack, while m_position counts from the start of the
    // resource.
    SetHandle(manager->files[pack]->GetHandle());
    m_resourceId = id;
    m_position = 0;
    return 1;
}
