/*
 * Resolves mounted or native paths and carries out opens, transfers, closes and searches as
 * requests served by device workers or by the waiting thread. A handle names a FileRequest, which
 * points to a FileSlot that owns the OS file or search and can be shared by views. A call takes
 * m_lock, checks the handle, sets a busy state and submits the record; it then drops the lock,
 * waits on the record's event and compares generations to detect reuse. The step functions do the
 * OS work under the slot's own lock. Initialize must come first, and after Shutdown the pools are
 * gone and handles count as stale.
 */
#include "ovgl/file_system.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <new>

#include "host/bytes.h"
#include "host/file.h"
#include "host/kernel.h"
#include "ovgl/system.h"

namespace ovgl {

namespace {

// One instance at a time: Initialize refuses a second while this is set, and Shutdown clears it.
CFileSystem* s_instance = nullptr;

// Handed to each device's Start. OpenStep and FindStep keep path buffers of twice kFsPathMax on
// the stack, so account for them before lowering this.
constexpr size_t kWorkerStackSize = 131072;
// A handle holds the record address shifted left by 3. An address below 2^47 therefore ends below
// bit 50, and the 14 bits from there up can carry serial bits.
constexpr int kHandleHighShift = 50;

// Scoped hold on a critical section that can be let go early and taken back. m_held records which,
// so a method may return at any point, even after SubmitRequest has unlocked its guard, without
// leaving the lock twice.
class Guard {
public:
    explicit Guard(host::CriticalSection& lock) : m_lock(lock) { m_lock.Enter(); }
    ~Guard()
    {
        if (m_held) {
            m_lock.Leave();
        }
    }
    void Unlock()
    {
        if (m_held) {
            m_lock.Leave();
            m_held = false;
        }
    }
    void Relock()
    {
        if (!m_held) {
            m_lock.Enter();
            m_held = true;
        }
    }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

private:
    host::CriticalSection& m_lock;
    bool m_held = true;
};

// Relies on the numeric order of the request states: all values from kRequestOpening to
// kRequestCancel mean work is in flight. A request being cancelled is still busy, so its record
// cannot be closed or given new work until it has completed.
bool IsBusy(int state)
{
    return state >= kRequestOpening && state <= kRequestCancel;
}

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

// The alignment must be a power of two for the mask to work. With a = 64, 100 becomes 163 & ~63 =
// 128, and 128 stays 128.
uintptr_t AlignUp(uintptr_t v, size_t a)
{
    return (v + a - 1) & ~uintptr_t(a - 1);
}

// The current drive gets a mount point on top of the configured ones, so it does not use up one of
// the caller's: 4 nodes plus the flag give 5.
int CountMounts(const SystemConfig& config)
{
    return config.mountNodes + ((config.flags & kConfigMountCurrentDrive) != 0 ? 1 : 0);
}

// Appends the components of text to out (which holds a normalised "/..." path of length *len):
// separators become '/', "." is dropped, ".." removes the last component, a trailing separator
// stays. Double-byte characters are stepped over whole.
int JoinComponents(char* out, size_t* len, const char* text, bool* trailing)
{
    const char* p = text;
    while (*p != 0) {
        while (IsSeparator(*p)) {
            ++p;
            *trailing = true;
        }
        // The separators just skipped ended the text, so trailing stays true and tells
        // NormalisePath to put the final '/' back.
        if (*p == 0) {
            break;
        }
        *trailing = false;
        const char* start = p;
        while (*p != 0 && !IsSeparator(*p)) {
            uint8_t b = uint8_t(*p);
            // The byte is looked at as unsigned; otherwise double-byte characters, whose lead
            // bytes are above 0x7F, could compare as negative and be refused as control
            // characters.
            if (b < 0x20) {
                return kFsBadPath;
            }
            // The second byte of a Shift-JIS character can be 0x5C, the code of a backslash.
            // Stepping over both bytes keeps such a character from being split into two
            // components.
            if (host::IsSjisLeadByte(b) && p[1] != 0) {
                p += 2;
            } else {
                ++p;
            }
        }
        size_t n = size_t(p - start);
        if (n == 1 && start[0] == '.') {
            continue;
        }
        if (n == 2 && start[0] == '.' && start[1] == '.') {
            // Back to the previous separator, walking from the start so that second bytes are
            // never taken for separators.
            size_t cut = 0;
            // If out is already empty the loop does not run and cut stays 0, so ".." at the root
            // stays at the root.
            for (size_t i = 0; i < *len;) {
                if (out[i] == '/') {
                    cut = i;
                    ++i;
                } else if (host::IsSjisLeadByte(uint8_t(out[i])) && i + 1 < *len) {
                    i += 2;
                } else {
                    ++i;
                }
            }
            *len = cut;
            out[*len] = 0;
            continue;
        }
        // Counts the separator and the name, and >= leaves a byte for the terminator: with *len 10
        // and n 5, 16 characters need a buffer of at least 17.
        if (*len + 1 + n >= size_t(kFsPathMax)) {
            return kFsPathTooLong;
        }
        out[(*len)++] = '/';
        std::memcpy(out + *len, start, n);
        *len += n;
        out[*len] = 0;
    }
    return kFsOk;
}

// Joins base and rest into one absolute path with '/' separators. Base "/save" and rest
// "../a/./b/" go from "/save" to "", "/a" and "/a/b"; the trailing flag then gives "/a/b/". An
// empty result becomes "/", so a successful call never yields an empty string.
int NormalisePath(const char* base, const char* rest, char* out)
{
    size_t len = 0;
    out[0] = 0;
    bool trailing = false;
    int r = JoinComponents(out, &len, base, &trailing);
    if (r != kFsOk) {
        return r;
    }
    // A separator at the end of base does not count: if rest is empty, the result must not gain a
    // slash from it.
    trailing = false;
    r = JoinComponents(out, &len, rest, &trailing);
    if (r != kFsOk) {
        return r;
    }
    if (len == 0 || trailing) {
        // Needs room for the slash and the terminator.
        if (len + 1 >= size_t(kFsPathMax)) {
            return kFsPathTooLong;
        }
        out[len++] = '/';
        out[len] = 0;
    }
    return kFsOk;
}

// Slashes to backslashes, double-byte aware.
void ToBackslashes(char* s)
{
    while (*s != 0) {
        if (host::IsSjisLeadByte(uint8_t(*s)) && s[1] != 0) {
            s += 2;
            continue;
        }
        if (*s == '/') {
            *s = '\\';
        }
        ++s;
    }
}

// The reverse of ToBackslashes. Skipping double-byte characters matters here, since a second byte
// of 0x5C turned into '/' would change the character and add a false separator.
void ToSlashes(char* s)
{
    while (*s != 0) {
        if (host::IsSjisLeadByte(uint8_t(*s)) && s[1] != 0) {
            s += 2;
            continue;
        }
        if (*s == '\\') {
            *s = '/';
        }
        ++s;
    }
}

FileDate ToFileDate(const host::DateTime& d)
{
    FileDate f;
    f.year = d.year;
    f.month = d.month;
    f.day = d.day;
    f.hour = d.hour;
    f.minute = d.minute;
    f.second = d.second;
    return f;
}

// Writes a followed by b, or nothing at all if they do not fit with the terminator, so a caller
// that goes on after false must set out itself. "C:" and "/data/a.bin" need 2 + 11 + 1 = 14 bytes.
bool CopyBounded(char* out, size_t size, const char* a, const char* b)
{
    size_t la = std::strlen(a), lb = std::strlen(b);
    if (la + lb + 1 > size) {
        return false;
    }
    std::memcpy(out, a, la);
    std::memcpy(out + la, b, lb + 1);
    return true;
}

// Ends a request. The error is stored before the state, and the event is set last, so a thread
// that wakes and reads a failed state without taking the lock also finds the matching error.
void CompleteRequest(FileRequest* r, int state, int error)
{
    r->lock.Enter();
    r->error.store(error);
    r->state.store(state);
    r->lock.Leave();
    host::SetEvent(r->done);
}

// Queues r on its device's worker. Unless nowait, drops the lock and serves r on the calling thread
// where the device asks for that; answers r's generation from before the lock was dropped, by which
// the wait tells its own request from a later use of the record.
uint64_t SubmitRequest(FileRequest* r, FileDevice* device, int nowait, Guard& lock)
{
    // Must come before Submit. A worker could finish the request at once, and a reset after that
    // would wipe out its signal and leave the waiter blocked.
    host::ResetEvent(r->done);
    bool serve = false;
    if (!device->Submit(r, nowait == 0 ? &serve : nullptr)) {
        // A refused submission is completed as failed right here, which sets the event, so the
        // wait that follows returns and reports kFsInvalidRequest.
        CompleteRequest(r, kRequestFailed, kFsInvalidRequest);
    }
    if (nowait != 0) {
        return 0;
    }
    // Read while m_lock is still held. Records are freed and bound under that lock, so the value
    // surely belongs to this request.
    const uint64_t generation = r->generation.load();
    lock.Unlock();
    if (serve) {
        device->ServeOnCaller(r);
    }
    return generation;
}

// Queues the close of a file or search on its device's worker and, unless nowait, waits for it:
// the worker frees the record on success, so a changed record means closed.
int SubmitCloseAndWait(FileRequest* r, FileDevice* device, FileHandle* handle, int nowait, Guard& lock)
{
    // Kept because the caller's variable is passed by pointer, while the check after the wait
    // needs the id that was submitted.
    FileHandle id = *handle;
    r->state.store(kRequestClosing);
    const uint64_t generation = SubmitRequest(r, device, nowait, lock);
    // The caller's handle keeps its value here; it goes stale once the record is freed.
    if (nowait != 0) {
        return kFsOk;
    }
    // The wait runs without m_lock, because FreeRequestFromWorker needs that lock to free the
    // record.
    host::WaitEvent(r->done, host::kInfinite);
    lock.Relock();
    // FreeRequest adds one to the generation and BindRequest adds another. If it was 7 at
    // submission, 8 means freed and 9 means already reused; both mean this close succeeded.
    if (r->generation.load() != generation || r->id.load() != id) {
        *handle = 0;
        return kFsOk;
    }
    // The record is still the same one, so the close failed and the handle remains valid.
    // CancelThenClose relies on this to find and free the record.
    return r->state.load() == kRequestFailed ? r->error.load() : kFsInvalidRequest;
}

// The host error behind the last -28, whichever thread met it.
std::atomic<int> s_lastSystemCause{0};

} // namespace

int GetLastSystemErrorCause()
{
    return s_lastSystemCause.load();
}

// Translates host error codes into the file system's own. Codes without a counterpart become
// kFsSystemError, with the raw code kept for GetLastSystemErrorCause until the next such failure
// on any thread overwrites it. The end of a listing has its own result and leaves the stored cause
// alone.
int MapSystemError(int error)
{
    switch (error) {
    case 0:
        return kFsOk;
    case host::kErrorNoMoreFiles:
        return kFsNoMoreFiles;
    case host::kErrorBadArguments:
        return kFsBadArgument;
    case host::kErrorAlreadyExists:
        return kFsFileExists;
    default:
        s_lastSystemCause.store(error);
        return kFsSystemError;
    }
}

// Upper bound for the layout that Initialize builds, so the two must change together. Each array
// gets 64 spare bytes for rounding up to a 64-byte boundary, and the final 192 cover the rounding
// after each of three devices. Negative counts are taken as 0 here and refused by Initialize.
size_t CFileSystem::GetRequiredSize(const SystemConfig& config)
{
    size_t slots = config.fileSlots > 0 ? size_t(config.fileSlots) : 0;
    size_t mounts = CountMounts(config) > 0 ? size_t(CountMounts(config)) : 0;
    size_t size = 64 + sizeof(CFileSystem);
    size += 64 + slots * sizeof(FileSlot);
    size += 64 + slots * sizeof(FileRequest);
    size += 64 + mounts * sizeof(MountPoint);
    size += 64 + 3 * sizeof(FileDevice);
    return size + 192;
}

// Builds the object and its pools inside the caller's block by placement new, in the order object,
// slots, requests, mounts, devices. The block must therefore outlive the file system, and nothing
// here is released with delete.
int CFileSystem::Initialize(CFileSystem** out, const SystemConfig& config, void* block, size_t blockSize)
{
    if (s_instance != nullptr) {
        return kFsExists;
    }
    if (out == nullptr || block == nullptr || blockSize < GetRequiredSize(config)) {
        return kFsBadArgument;
    }
    if (config.fileSlots < 1 || (config.flags & kConfigWorkers) == 0 || config.workerPriority < -2 ||
        config.workerPriority > 2 || CountMounts(config) < 1) {
        return kFsBadArgument;
    }
    uintptr_t p = AlignUp(reinterpret_cast<uintptr_t>(block), 64);
    CFileSystem* fs = new (reinterpret_cast<void*>(p)) CFileSystem();
    p = AlignUp(p + sizeof(CFileSystem), 64);
    fs->m_block = block;
    fs->m_slotCount = config.fileSlots;
    fs->m_mountCount = CountMounts(config);
    fs->m_slots = reinterpret_cast<FileSlot*>(p);
    for (int i = 0; i < fs->m_slotCount; ++i) {
        new (&fs->m_slots[i]) FileSlot();
        fs->m_slots[i].lock.Initialize();
    }
    p = AlignUp(p + sizeof(FileSlot) * size_t(fs->m_slotCount), 64);
    // There are as many requests as slots. A view takes a request but shares its parent's slot, so
    // requests can run out first.
    fs->m_requests = reinterpret_cast<FileRequest*>(p);
    for (int i = 0; i < fs->m_slotCount; ++i) {
        FileRequest* r = new (&fs->m_requests[i]) FileRequest();
        r->lock.Initialize();
        r->done = host::CreateEvent(true, true);
    }
    p = AlignUp(p + sizeof(FileRequest) * size_t(fs->m_slotCount), 64);
    fs->m_mounts = reinterpret_cast<MountPoint*>(p);
    for (int i = 0; i < fs->m_mountCount; ++i) {
        new (&fs->m_mounts[i]) MountPoint();
        fs->m_mounts[i].lock.Initialize();
    }
    p = AlignUp(p + sizeof(MountPoint) * size_t(fs->m_mountCount), 64);
    fs->m_lock.Initialize();
    for (int kind = 0; kind < kDeviceKindCount; ++kind) {
        // Bit number kind of the worker flags asks for that device. A kind left out keeps a null
        // entry in m_devices, which the mount and path code checks for.
        if ((config.flags & kConfigWorkers & (1u << kind)) == 0) {
            continue;
        }
        FileDevice* device = new (reinterpret_cast<void*>(p)) FileDevice();
        p = AlignUp(p + sizeof(FileDevice), 64);
        int r = device->Start(fs, kind, config.workerPriority, kWorkerStackSize);
        if (r != kFsOk) {
            // This device is not in m_devices yet, so Shutdown would miss it and it is destroyed
            // by hand. m_running is set first because Shutdown does nothing without it; it then
            // stops the devices started earlier and takes down the pools.
            device->~FileDevice();
            fs->m_running = true;
            fs->Shutdown();
            return r;
        }
        fs->m_devices[kind] = device;
    }
    // Has to be set before the Mount call below, which refuses to work on a file system that is
    // not running.
    fs->m_running = true;
    fs->m_nativeAllowed = (config.flags & kConfigNativePaths) != 0;
    fs->m_unixNames = (config.flags & kConfigUnixNames) != 0;
    s_instance = fs;
    if ((config.flags & kConfigMountCurrentDrive) != 0) {
        char cwd[1024];
        uint32_t n = host::GetCurrentDirectory(cwd, sizeof cwd);
        // Takes effect if the current directory starts with a drive letter. "C:\work" mounts "C:"
        // under the name "C:", or "/C" with unix names. Initialize still succeeds if this mount is
        // refused.
        if (n >= 2 && n < sizeof cwd && cwd[1] == ':') {
            char native[3] = {cwd[0], ':', 0};
            char unixName[3] = {'/', cwd[0], 0};
            fs->Mount(native, fs->m_unixNames ? unixName : native, 0);
        }
    }
    *out = fs;
    return kFsOk;
}

// Refuses new work, ends the requests in use, stops the workers and then destroys the pools. The
// order matters: workers use the records and their events, so these must outlive them.
int CFileSystem::Shutdown()
{
    if (!m_running) {
        return kFsNotRunning;
    }
    Guard lock(m_lock);
    m_running = false;
    for (int i = 0; i < m_slotCount; ++i) {
        FileRequest* r = &m_requests[i];
        if (r->id.load() == 0) {
            continue;
        }
        // Dropped for the wait, because a worker finishing a close takes m_lock in
        // FreeRequestFromWorker.
        lock.Unlock();
        // Work in flight finishes (or is cancelled) before the record goes.
        r->lock.Enter();
        if (IsBusy(r->state.load())) {
            r->state.store(kRequestCancel);
        }
        r->lock.Leave();
        // A bounded wait, so a request that never completes does not hold up shutdown for good.
        host::WaitEvent(r->done, 5000);
        lock.Relock();
        for (FileDevice* d : m_devices) {
            if (d != nullptr) {
                d->Withdraw(r);
            }
        }
        // A worker may have freed the record during the wait. Its slot pointer is then null, so
        // this second call does not lower a slot's use count again.
        FreeRequest(r);
    }
    for (int i = 0; i < m_mountCount; ++i) {
        m_mounts[i].bound = false;
    }
    m_defaultMount = nullptr;
    // The devices are stopped without m_lock for the same reason as the waits above: a worker may
    // still need it to finish.
    lock.Unlock();
    for (FileDevice*& d : m_devices) {
        if (d != nullptr) {
            d->Stop();
            d->~FileDevice();
            d = nullptr;
        }
    }
    lock.Relock();
    for (int i = 0; i < m_slotCount; ++i) {
        m_slots[i].lock.Delete();
        m_slots[i].~FileSlot();
        host::CloseEvent(m_requests[i].done);
        m_requests[i].lock.Delete();
        m_requests[i].~FileRequest();
    }
    for (int i = 0; i < m_mountCount; ++i) {
        m_mounts[i].lock.Delete();
        m_mounts[i].~MountPoint();
    }
    // The object stays in its block, stopped: later calls are refused, never run on freed pools.
    m_slots = nullptr;
    m_requests = nullptr;
    m_mounts = nullptr;
    m_slotCount = 0;
    m_mountCount = 0;
    if (s_instance == this) {
        s_instance = nullptr;
    }
    return kFsOk;
}

// Picks the worker by the kind of drive: 0 for optical, 1 for local disks, 2 for network. Null
// means an unknown drive type or a kind that was not configured.
FileDevice* CFileSystem::DeviceForRoot(const char* root)
{
    switch (host::GetDriveType(root)) {
    case host::kDriveRemote:
        return m_devices[2];
    case host::kDriveCdrom:
        return m_devices[0];
    case host::kDriveRemovable:
    case host::kDriveFixed:
    case host::kDriveRamdisk:
        return m_devices[1];
    default:
        return nullptr;
    }
}

// Binds a name to a native root. All checks come before the mount point is written, so a refused
// call changes nothing. The name must be unused and the drive's kind must have a worker.
int CFileSystem::Mount(const char* nativePath, const char* name, int)
{
    if (!m_running) {
        return kFsNotRunning;
    }
    if (nativePath == nullptr || name == nullptr) {
        return kFsBadArgument;
    }
    // The search starts at the second character, so a leading colon does not count, and the empty
    // string is tested first to avoid reading past its end.
    const char* colon = nativePath[0] != 0 ? std::strchr(nativePath + 1, ':') : nullptr;
    if (colon == nullptr) {
        return kFsBadPath;
    }
    // "C:\data" has its colon at index 1 and passes; "abc:" has it at index 3 and is refused.
    if (colon - nativePath != 1) {
        return kFsBadArgument; // only one-letter drives
    }
    size_t len = std::strlen(name);
    if (len < 2 || len >= sizeof MountPoint::name || std::strlen(nativePath) >= size_t(kFsPathMax)) {
        return kFsBadArgument;
    }
    auto wordChar = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    };
    if (!m_unixNames) {
        for (size_t i = 0; i < len; ++i) {
            // A colon may stand only at the end, because ResolveMount takes the text up to and
            // including the first colon as the mount's name.
            if (!wordChar(name[i]) && !(name[i] == ':' && i == len - 1)) {
                return kFsBadArgument;
            }
        }
    } else {
        if (name[0] != '/' || name[len - 1] == '/') {
            return kFsBadArgument;
        }
        for (size_t i = 1; i < len; ++i) {
            // Refuses an empty component, as in "/a//b", and otherwise allows letters, digits,
            // underscores and single slashes.
            if (name[i] == '/' ? name[i - 1] == '/' : !wordChar(name[i])) {
                return kFsBadArgument;
            }
        }
    }
    Guard lock(m_lock);
    for (int i = 0; i < m_mountCount; ++i) {
        MountPoint& m = m_mounts[i];
        // Lengths are compared first so that a name does not match a longer one it merely begins.
        // Unix-style names are case-sensitive; drive-style names ignore ASCII case.
        if (m.bound && std::strlen(m.name) == len &&
            (m_unixNames ? std::memcmp(m.name, name, len) == 0 : host::EqualNoCaseAscii(m.name, name, len))) {
            return kFsNameUsed;
        }
    }
    MountPoint* free = nullptr;
    for (int i = 0; i < m_mountCount && free == nullptr; ++i) {
        if (!m_mounts[i].bound) {
            free = &m_mounts[i];
        }
    }
    if (free == nullptr) {
        return kFsNoMountPoint;
    }
    char root[4] = {nativePath[0], ':', '\\', 0};
    int type = host::GetDriveType(root);
    FileDevice* device = nullptr;
    if (type == host::kDriveRemovable || type == host::kDriveFixed || type == host::kDriveRamdisk) {
        device = m_devices[1];
    } else if (type == host::kDriveRemote) {
        device = m_devices[2];
    } else if (type == host::kDriveCdrom) {
        device = m_devices[0];
    } else {
        return kFsNoMountPoint;
    }
    // The drive type is known but its worker was not configured, which gets a different error from
    // an unknown drive type.
    if (device == nullptr) {
        return kFsNoDevice;
    }
    free->lock.Enter();
    std::strcpy(free->name, name);
    std::strcpy(free->nativeRoot, nativePath);
    free->currentDir[0] = 0;
    free->device = device;
    free->busyCount = 0;
    // Marked as bound after the other fields are filled in.
    free->bound = true;
    free->lock.Leave();
    // In drive style the first mount serves paths without a colon. With unix names, relative paths
    // are refused until SetCurrentDirectory has chosen a mount.
    if (!m_unixNames && m_defaultMount == nullptr) {
        m_defaultMount = free;
    }
    return kFsOk;
}

// The name is given by length because it is usually the front part of a longer path. Call it with
// m_lock held.
MountPoint* CFileSystem::FindMount(const char* name, size_t length)
{
    for (int i = 0; i < m_mountCount; ++i) {
        MountPoint& m = m_mounts[i];
        if (!m.bound || std::strlen(m.name) != length) {
            continue;
        }
        if (m_unixNames ? std::memcmp(m.name, name, length) == 0 : host::EqualNoCaseAscii(m.name, name, length)) {
            return &m;
        }
    }
    return nullptr;
}

// Mount lookup. Returns 0 with a mount, 1 for the root of a unix-style tree (no mount), or an error.
int CFileSystem::ResolveMount(const char* path, Resolved* out)
{
    if (path == nullptr) {
        return kFsBadPath;
    }
    // A path starting with two backslashes names a network share, not a mount. Resolve may still
    // accept it through ResolveNative.
    if (path[0] == '\\' && path[1] == '\\') {
        return kFsBadPath;
    }
    if (std::strlen(path) >= size_t(kFsPathMax)) {
        return kFsPathTooLong;
    }
    if (m_unixNames) {
        char full[kFsPathMax * 2 + 2];
        if (path[0] == '/' || path[0] == '\\') {
            std::strcpy(full, path);
        } else {
            if (m_defaultMount == nullptr) {
                return kFsBadPath;
            }
            std::strcpy(full, m_defaultMount->name);
            // currentDir is either empty or starts with '/' and has no slash at its end, so the
            // parts join cleanly.
            std::strcat(full, m_defaultMount->currentDir);
            std::strcat(full, "/");
            std::strcat(full, path);
        }
        char norm[kFsPathMax];
        // Normalised before the mount name is split off, so ".." can lead from one mount to
        // another: "/a/../b/x" becomes "/b/x" and is looked up in "/b".
        int r = NormalisePath("", full, norm);
        if (r != kFsOk) {
            return r;
        }
        if (std::strcmp(norm, "/") == 0) {
            return 1;
        }
        // The slash after the first component divides mount from path: "/a/b/c" gives mount "/a"
        // and path "/b/c", while "/a" alone gives path "/".
        const char* second = std::strchr(norm + 1, '/');
        size_t nameLen = second != nullptr ? size_t(second - norm) : std::strlen(norm);
        MountPoint* m = FindMount(norm, nameLen);
        if (m == nullptr) {
            return kFsBadPath;
        }
        out->mount = m;
        std::strcpy(out->path, second != nullptr ? second : "/");
        return kFsOk;
    }
    // Drive-style: the text up to the first colon names the mount.
    const char* colon = nullptr;
    for (const char* p = path; *p != 0;) {
        if (host::IsSjisLeadByte(uint8_t(*p)) && p[1] != 0) {
            p += 2;
            continue;
        }
        if (*p == ':') {
            colon = p;
            break;
        }
        ++p;
    }
    MountPoint* m = nullptr;
    const char* rest = path;
    if (colon != nullptr) {
        // The + 1 keeps the colon in the name: "c:dir/x" looks up "c:" with length 2 and leaves
        // "dir/x".
        m = FindMount(path, size_t(colon - path) + 1);
        rest = colon + 1;
    } else {
        m = m_defaultMount;
    }
    if (m == nullptr) {
        return kFsBadPath;
    }
    // A leading separator starts at the mount's root; anything else starts at its current
    // directory. With currentDir "/save", "c:a.bin" gives "/save/a.bin" and "c:/a.bin" gives
    // "/a.bin". The mount name is already cut off, so ".." cannot leave the mount here.
    int r = NormalisePath(IsSeparator(rest[0]) ? "" : m->currentDir, rest, out->path);
    if (r != kFsOk) {
        return r;
    }
    out->mount = m;
    return kFsOk;
}

// Resolves a path outside the named mounts by attaching it to the native mount of the device that
// serves its drive. The path is stored with forward slashes, the form slots use; the steps turn
// them back before calling the host.
int CFileSystem::ResolveNative(const char* path, Resolved* out)
{
    if (path == nullptr || path[0] == 0) {
        return kFsBadPath;
    }
    for (const char* p = path; *p != 0; ++p) {
        if (uint8_t(*p) < 0x20) {
            return kFsBadPath;
        }
    }
    if (path[0] == '\\' && path[1] == '\\') {
        // A share path has no drive letter to look up, so it goes straight to the network device
        // and is refused if there is none.
        if (m_devices[2] == nullptr) {
            return kFsBadPath;
        }
        if (std::strlen(path) >= size_t(kFsPathMax)) {
            return kFsPathTooLong;
        }
        std::strcpy(out->path, path);
        ToSlashes(out->path);
        out->mount = m_devices[2]->GetNativeMount();
        return kFsOk;
    }
    char full[kFsPathMax];
    uint32_t n = host::GetFullPathName(path, full, sizeof full);
    if (n == 0) {
        return kFsBadPath;
    }
    // A length that does not fit the buffer means full does not hold the whole path, so it must
    // not be used.
    if (n >= sizeof full) {
        return kFsPathTooLong;
    }
    char root[4] = {full[0], full[1], '\\', 0};
    FileDevice* device = DeviceForRoot(root);
    if (device == nullptr) {
        return kFsBadPath;
    }
    std::strcpy(out->path, full);
    ToSlashes(out->path);
    out->mount = device->GetNativeMount();
    return kFsOk;
}

// Tries the mounts first and then, if the mode and configuration allow it, the native file system.
// ResolveMount's answer of 1 for the unix-style root is no usable file path, so it takes the same
// fallback as an unknown mount.
int CFileSystem::Resolve(const char* path, uint32_t mode, Resolved* out)
{
    if ((mode & kFileModeNativeOnly) != 0) {
        return ResolveNative(path, out);
    }
    int r = ResolveMount(path, out);
    if (r == kFsOk) {
        return kFsOk;
    }
    // An overlong path is reported as such and not tried again as a native one.
    if (r == kFsPathTooLong) {
        return r;
    }
    if ((mode & kFileModeMountOnly) != 0 || !m_nativeAllowed) {
        return kFsBadPath;
    }
    return ResolveNative(path, out);
}

// Sets the directory of the mount that the path resolves to and makes that mount the default. Only
// the path's form and mount are checked, not whether the directory exists on the disk.
int CFileSystem::SetCurrentDirectory(const char* path)
{
    if (!m_running) {
        return kFsNotRunning;
    }
    Guard lock(m_lock);
    Resolved res;
    int r = ResolveMount(path, &res);
    if (r == 1) {
        return kFsBadPath;
    }
    if (r != kFsOk) {
        return r;
    }
    size_t len = std::strlen(res.path);
    // Removes the final slashes so that the root is stored as an empty string. ResolveMount adds
    // its own separator when it joins this with a relative path.
    while (len > 0 && res.path[len - 1] == '/') {
        res.path[--len] = 0;
    }
    MountPoint* m = res.mount;
    m->lock.Enter();
    std::strcpy(m->currentDir, res.path);
    m->lock.Leave();
    m_defaultMount = m;
    return kFsOk;
}

// Finds a slot but does not reserve it. The caller must hold m_lock until it has set useCount, or
// another thread could be given the same slot.
FileSlot* CFileSystem::TakeSlot()
{
    for (int i = 0; i < m_slotCount; ++i) {
        if (m_slots[i].useCount == 0) {
            return &m_slots[i];
        }
    }
    return nullptr;
}

// Like TakeSlot, this reserves nothing; the record counts as taken once its kind and id are set.
FileRequest* CFileSystem::TakeRequest()
{
    for (int i = 0; i < m_slotCount; ++i) {
        if (m_requests[i].id.load() == 0 && m_requests[i].kind == kRequestKindFree) {
            return &m_requests[i];
        }
    }
    return nullptr;
}

// Gives the record a new handle and a new generation. A record at 0x10000040 with serial 37 gives
// 0x80000200 from the address, 37 & 31 = 5 in the low bits and 37 >> 5 = 1 at bit 50, so the
// handle is 0x0004000080000205. The record's alignment keeps the low five bits free.
FileHandle CFileSystem::BindRequest(FileRequest* r)
{
    uint32_t serial = m_serial;
    m_serial = m_serial + 1;
    if (m_serial == 0) {
        m_serial = 1;
    }
    // (record address << 3) | (serial & 31). Addresses below 2^47 leave the top 14 bits free: more
    // of the serial goes there, so a kept handle is refused after far more than 32 reuses.
    FileHandle id = (FileHandle(reinterpret_cast<uintptr_t>(r)) << 3) | FileHandle(serial & 31u);
    if ((id >> kHandleHighShift) == 0) {
        id |= FileHandle((serial >> 5) & 0x3FFFu) << kHandleHighShift;
    }
    r->generation.fetch_add(1);
    r->id.store(id);
    return id;
}

// Undoes BindRequest's packing and returns null for a handle that does not match. The pointer is
// not followed until the address is known to be the start of a record in the pool, so an arbitrary
// number is refused and not dereferenced.
FileRequest* CFileSystem::Lookup(FileHandle handle)
{
    // The pool pointer is null after Shutdown, so old handles are reported as stale.
    if (handle == 0 || m_requests == nullptr) {
        return nullptr;
    }
    uintptr_t address = uintptr_t((handle & ~FileHandle(31)) >> 3);
    uintptr_t low = uintptr_t(((handle & ((FileHandle(1) << kHandleHighShift) - 1)) & ~FileHandle(31)) >> 3);
    // With the pool below 2^47 the top bits are serial, not address, and must be masked out:
    // 0x0004000080000205 becomes 0x80000200, then 0x10000040 after the shift.
    if (reinterpret_cast<uintptr_t>(m_requests) < (uintptr_t(1) << (kHandleHighShift - 3))) {
        address = low;
    }
    uintptr_t base = reinterpret_cast<uintptr_t>(m_requests);
    if (address < base || address >= base + sizeof(FileRequest) * size_t(m_slotCount) ||
        (address - base) % sizeof(FileRequest) != 0) {
        return nullptr;
    }
    FileRequest* r = reinterpret_cast<FileRequest*>(address);
    // The address alone would also match a later use of the same record; comparing the full id
    // rejects handles from before the reuse.
    return r->id.load() == handle ? r : nullptr;
}

int CFileSystem::GetRequest(FileHandle handle, int kind, FileRequest** out)
{
    FileRequest* r = Lookup(handle);
    if (r == nullptr) {
        return kFsStaleHandle;
    }
    if (kind != kRequestKindAny && r->kind != kind) {
        return kFsWrongKind;
    }
    *out = r;
    return kFsOk;
}

// As GetRequest, but refuses a record with work in flight. In that case *out is already set
// although the result is kFsBusy.
int CFileSystem::GetIdleRequest(FileHandle handle, int kind, FileRequest** out)
{
    const int error = GetRequest(handle, kind, out);
    if (error != kFsOk) {
        return error;
    }
    return IsBusy((*out)->state.load()) ? kFsBusy : kFsOk;
}

// Returns a record to the pool and drops its hold on the slot; the last holder also closes the OS
// file or search. m_lock must be held. A close error is not reported here, which is why Close
// shuts the file itself first.
void CFileSystem::FreeRequest(FileRequest* r)
{
    FileSlot* slot = r->slot;
    // Raised before the event is set: QueueTransfer compares generations without m_lock after
    // waking and must already see the change.
    r->generation.fetch_add(1);
    host::SetEvent(r->done);
    r->id.store(0);
    r->kind = kRequestKindFree;
    r->state.store(kRequestIdle);
    r->priority.store(2);
    r->slot = nullptr;
    r->mount = nullptr;
    r->isView = false;
    r->viewStart = r->viewSize = 0;
    r->size.store(0);
    r->position.store(0);
    r->buffer = nullptr;
    r->bytesLeft = r->transferred = 0;
    r->result = nullptr;
    r->error.store(0);
    if (slot != nullptr) {
        slot->lock.Enter();
        // A file and its views count on one slot. With a parent and one view the count goes from 2
        // to 1 and the file stays open; the next free brings it to 0 and closes it.
        if (--slot->useCount <= 0) {
            if (slot->osFile >= 0) {
                host::CloseFile(slot->osFile);
            }
            if (slot->osFind != nullptr) {
                host::FindClose(slot->osFind);
            }
            slot->useCount = 0;
            slot->type = 0;
            slot->mode = 0;
            slot->osFile = -1;
            slot->osFind = nullptr;
            slot->path[0] = 0;
            slot->mount = nullptr;
            slot->size = slot->osPosition = 0;
        }
        slot->lock.Leave();
    }
}

// Entry for threads that do not hold m_lock. Whoever waits for a request must have released the
// lock, or this could not go on.
void CFileSystem::FreeRequestFromWorker(FileRequest* r)
{
    Guard lock(m_lock);
    FreeRequest(r);
}

// Waits (with no lock held) for a queued open or search; state 1 gives the handle, a failure frees
// the request and returns its error.
int CFileSystem::WaitRequest(FileRequest* r, uint64_t generation, FileHandle* outHandle, bool freeOnFailure)
{
    FileHandle id = r->id.load();
    host::WaitEvent(r->done, host::kInfinite);
    Guard lock(m_lock);
    // The record was freed while this thread waited, so its state and error no longer describe
    // this request and must not be used or freed again.
    if (r->generation.load() != generation) {
        return kFsInvalidRequest;
    }
    int state = r->state.load();
    if (state == kRequestReady) {
        if (outHandle != nullptr) {
            *outHandle = id;
        }
        return kFsOk;
    }
    // A state that is neither ready nor failed, such as one left by a cancel, is reported as
    // kFsInvalidRequest.
    int error = state == kRequestFailed ? r->error.load() : kFsInvalidRequest;
    if (freeOnFailure) {
        FreeRequest(r);
    }
    return error;
}

// Reserves a slot and a record under m_lock and submits the open. A blocking call writes the
// handle only on success and frees the record on failure. With nowait the handle comes back before
// the file is open, and the outcome is read through GetState or WaitState.
int CFileSystem::Open(const char* path, uint32_t mode, int priority, FileHandle* outHandle, int, int nowait)
{
    if (!m_running) {
        return kFsNotRunning;
    }
    if (priority < 0 || priority > 7) {
        priority = 2;
    }
    Guard lock(m_lock);
    Resolved res;
    int r = Resolve(path, mode, &res);
    if (r == 1) {
        return kFsBadPath;
    }
    if (r != kFsOk) {
        return r;
    }
    FileSlot* slot = TakeSlot();
    FileRequest* req = slot != nullptr ? TakeRequest() : nullptr;
    if (slot == nullptr || req == nullptr) {
        // Neither a slot nor a record has been marked yet, so there is nothing to undo.
        return kFsNoFreeSlot;
    }
    slot->lock.Enter();
    slot->useCount = 1;
    slot->type = 1;
    slot->mode = mode;
    slot->osFile = -1;
    std::strcpy(slot->path, res.path);
    slot->mount = res.mount;
    slot->size = slot->osPosition = 0;
    slot->lock.Leave();
    req->kind = kRequestKindFile;
    req->priority.store(priority);
    req->mode = mode;
    req->slot = slot;
    req->mount = res.mount;
    req->isView = false;
    req->viewStart = req->viewSize = 0;
    req->size.store(0);
    req->position.store(0);
    FileHandle id = BindRequest(req);
    FileDevice* device = res.mount->device;
    // The record is already bound at this point, so each refusal goes through FreeRequest, which
    // gives back both the record and the slot.
    if ((mode & 3u) == 0) {
        FreeRequest(req);
        return kFsBadArgument;
    }
    if ((mode & kFileModeWrite) != 0 && !device->CanWrite()) {
        FreeRequest(req);
        return kFsNotWritable;
    }
    // Set before submitting, so that once the lock is dropped other calls find the handle busy.
    req->state.store(kRequestOpening);
    const uint64_t generation = SubmitRequest(req, device, nowait, lock);
    if (nowait != 0) {
        if (outHandle != nullptr) {
            *outHandle = id;
        }
        return kFsOk;
    }
    return WaitRequest(req, generation, outHandle, true);
}

// Opens a read-only window on part of an open file, without a worker and without a second OS file.
// The view has its own position and size but shares the parent's slot, so the file stays open
// until both are closed.
int CFileSystem::OpenView(FileHandle handle, uint64_t offset, uint64_t size, uint32_t mode, int priority,
                          FileHandle* outHandle)
{
    if (!m_running) {
        return kFsNotRunning;
    }
    Guard lock(m_lock);
    FileRequest* parent = Lookup(handle);
    if (parent == nullptr) {
        return kFsStaleHandle;
    }
    FileRequest* req = TakeRequest();
    if (req == nullptr) {
        return kFsNoFreeSlot;
    }
    FileSlot* slot = parent->slot;
    // The parent needs an open OS file; one whose open is still queued has osFile at -1 and is
    // refused.
    if (parent->kind != kRequestKindFile || slot == nullptr || slot->osFile < 0) {
        return kFsBadArgument;
    }
    uint64_t parentSize = parent->size.load();
    // Written as a subtraction so that offset + size cannot overflow. In a file of 100 bytes,
    // offset 60 allows a size up to 40; offset 100 is refused even with size 0.
    if (offset >= parentSize || size > parentSize - offset) {
        return kFsBadArgument;
    }
    if ((mode & kFileModeWrite) != 0) {
        return kFsNotWritable;
    }
    if ((mode & 3u) != kFileModeRead) {
        return kFsBadArgument;
    }
    if ((parent->mode & 3u) != kFileModeRead) {
        return kFsNotReadable;
    }
    slot->lock.Enter();
    slot->useCount += 1;
    slot->lock.Leave();
    req->kind = kRequestKindFile;
    req->priority.store(priority >= 0 && priority <= 7 ? priority : 2);
    req->mode = kFileModeRead;
    req->slot = slot;
    req->mount = parent->mount;
    req->isView = true;
    // Offsets add up for a view within a view: a parent starting at 1000 and an offset of 60 give
    // 1060 in the file.
    req->viewStart = parent->viewStart + offset;
    req->viewSize = size;
    req->size.store(size);
    req->position.store(0);
    req->error.store(0);
    // No work is queued, so the record is made ready and its event set here; a WaitState on the
    // new handle then returns.
    req->state.store(kRequestReady);
    host::SetEvent(req->done);
    FileHandle id = BindRequest(req);
    if (outHandle != nullptr) {
        *outHandle = id;
    }
    return kFsOk;
}

int CFileSystem::Close(FileHandle* handle, int nowait)
{
    if (!m_running) {
        return kFsNotRunning;
    }
    if (handle == nullptr) {
        return kFsStaleHandle;
    }
    Guard lock(m_lock);
    FileRequest* r = nullptr;
    if (const int error = GetIdleRequest(*handle, kRequestKindAny, &r); error != kFsOk) {
        return error;
    }
    if (r->kind == kRequestKindSearch) {
        return kFsWrongKind;
    }
    FileSlot* slot = r->slot;
    // Another request still uses the file, so only this record goes and the OS file stays open.
    if (slot != nullptr && slot->useCount > 1) {
        FreeRequest(r);
        *handle = 0;
        return kFsOk;
    }
    FileDevice* device = r->mount != nullptr ? r->mount->device : nullptr;
    // On a device that cannot write, the file is closed on the calling thread. Writable devices go
    // through their worker.
    if (device == nullptr || !device->CanWrite()) {
        int error = kFsOk;
        if (slot != nullptr) {
            slot->lock.Enter();
            if (slot->osFile >= 0 && !host::CloseFile(slot->osFile)) {
                error = MapSystemError(host::GetLastError());
            }
            // Cleared even if the close failed, so that FreeRequest does not close the same
            // descriptor again. The error is returned, but the handle is gone either way.
            slot->osFile = -1;
            slot->lock.Leave();
        }
        FreeRequest(r);
        *handle = 0;
        return error;
    }
    return SubmitCloseAndWait(r, device, handle, nowait, lock);
}

int CFileSystem::CancelAndClose(FileHandle handle)
{
    return CancelThenClose(handle, &CFileSystem::Close);
}

// Cancels until the close is no longer refused as busy; a close that still fails frees the record.
int CFileSystem::CancelThenClose(FileHandle handle, int (CFileSystem::*close)(FileHandle*, int))
{
    FileHandle h = handle;
    int r;
    do {
        Cancel(h, 1);
        // WaitState blocks until the current work has ended, so the loop does not spin while a
        // worker is busy. It repeats if another thread has given the record new work in between.
        int state = 0;
        WaitState(h, &state);
        r = (this->*close)(&h, 0);
    } while (r == kFsBusy);
    if (r != kFsOk && r != kFsStaleHandle) {
        Guard lock(m_lock);
        // Looked up again because m_lock was not held since the close, and the record may have
        // been freed meanwhile. The close's error is still returned.
        if (FileRequest* req = Lookup(h)) {
            FreeRequest(req);
        }
    }
    return r;
}

// Common path for Read and Write. The record keeps the buffer by pointer, so with nowait the
// buffer must stay valid until the request has completed. The count returned is the amount
// requested after clamping, set before any byte is moved.
int CFileSystem::QueueTransfer(FileHandle handle, void* buffer, uint64_t count, uint64_t* outCount, int nowait,
                               bool writing)
{
    if (!m_running) {
        return kFsNotRunning;
    }
    Guard lock(m_lock);
    FileRequest* r = nullptr;
    if (const int error = GetRequest(handle, kRequestKindFile, &r); error != kFsOk) {
        return error;
    }
    int state = r->state.load();
    if (state == kRequestIdle) {
        return kFsNotOpen;
    }
    if (IsBusy(state)) {
        return kFsBusy;
    }
    // An earlier failure sticks: transfers keep returning its error until ClearError is called.
    if (state == kRequestFailed) {
        return r->error.load();
    }
    if (writing ? (r->mode & kFileModeWrite) == 0 : (r->mode & kFileModeRead) == 0) {
        return writing ? kFsNotWritable : kFsNotReadable;
    }
    FileDevice* device = r->mount->device;
    if (writing && !device->CanWrite()) {
        return kFsNotWritable;
    }
    // Reads stop at the end of the file or view. Size 100 and position 90 turn a count of 20 into
    // 10, and a position past the end gives 0. Writes are not clamped, since they may extend the
    // file.
    if (!writing) {
        uint64_t size = r->size.load();
        uint64_t position = r->position.load();
        uint64_t left = position < size ? size - position : 0;
        if (count > left) {
            count = left;
        }
    }
    if (outCount != nullptr) {
        *outCount = count;
    }
    // Nothing to move, as for a read at the end of the file, counts as success and leaves the
    // record ready.
    if (count == 0) {
        return kFsOk;
    }
    r->lock.Enter();
    r->buffer = static_cast<uint8_t*>(buffer);
    r->bytesLeft = count;
    r->transferred = 0;
    r->state.store(writing ? kRequestWriting : kRequestReading);
    r->lock.Leave();
    const uint64_t generation = SubmitRequest(r, device, nowait, lock);
    if (nowait != 0) {
        return kFsOk;
    }
    host::WaitEvent(r->done, host::kInfinite);
    // If the handle was closed during the wait, the record may already serve someone else, and its
    // state would be theirs.
    if (r->generation.load() != generation) {
        return kFsInvalidRequest;
    }
    state = r->state.load();
    if (state == kRequestReady) {
        return kFsOk;
    }
    return state == kRequestFailed ? r->error.load() : kFsInvalidRequest;
}

int CFileSystem::Read(FileHandle handle, void* buffer, uint64_t count, uint64_t* outCount, int nowait)
{
    return QueueTransfer(handle, buffer, count, outCount, nowait, false);
}

// The const is dropped because both directions share the request's one buffer pointer;
// QueueTransfer itself does not write through it.
int CFileSystem::Write(FileHandle handle, const void* buffer, uint64_t count, uint64_t* outCount, int nowait)
{
    return QueueTransfer(handle, const_cast<void*>(buffer), count, outCount, nowait, true);
}

// Moves the request's own position without touching the OS file, so a file and its views seek
// independently. With size 100, origin 2 and offset -30 give 70, while origin 0 and offset 150
// give 100, or 150 if allowPastEnd is set. Targets below 0 become 0.
int CFileSystem::Seek(FileHandle handle, int64_t offset, int origin, uint64_t* outPosition, int allowPastEnd)
{
    if (!m_running) {
        return kFsNotRunning;
    }
    Guard lock(m_lock);
    FileRequest* r = nullptr;
    if (const int error = GetIdleRequest(handle, kRequestKindFile, &r); error != kFsOk) {
        return error;
    }
    int64_t size = int64_t(r->size.load());
    // Origins 0, 1 and 2 count from the start, the current position and the end; any other value
    // gives -1 and is refused below.
    int64_t base = origin == 0 ? 0 : origin == 1 ? int64_t(r->position.load()) : origin == 2 ? size : -1;
    if (base < 0) {
        return kFsBadArgument;
    }
    int64_t target = base + offset;
    if (target < 0) {
        target = 0;
    }
    if (allowPastEnd == 0 && target > size) {
        target = size;
    }
    r->position.store(uint64_t(target));
    if (outPosition != nullptr) {
        *outPosition = uint64_t(target);
    }
    return kFsOk;
}

uint64_t CFileSystem::GetPosition(FileHandle handle)
{
    Guard lock(m_lock);
    FileRequest* r = Lookup(handle);
    return r != nullptr ? r->position.load() : 0;
}

// Returns a state, not a result code: -1 when not running and 0 for an unknown handle. *outError
// is written only when the request has failed.
int CFileSystem::GetState(FileHandle handle, int* outError)
{
    if (!m_running) {
        return -1;
    }
    Guard lock(m_lock);
    FileRequest* r = Lookup(handle);
    if (r == nullptr) {
        return 0;
    }
    int state = r->state.load();
    if (state == kRequestFailed && outError != nullptr) {
        *outError = r->error.load();
    }
    return state;
}

// Waits until the request has ended. The return value tells only whether the handle was valid;
// whether the work succeeded is in *outState.
int CFileSystem::WaitState(FileHandle handle, int* outState)
{
    Guard lock(m_lock);
    FileRequest* r = nullptr;
    if (const int error = GetRequest(handle, kRequestKindAny, &r); error != kFsOk) {
        return error;
    }
    FileDevice* device = r->mount != nullptr ? r->mount->device : nullptr;
    // Released before serving or waiting, since the completion of a close needs m_lock.
    lock.Unlock();
    // A request the worker has not reached yet is served here: the wake of the worker and of this
    // thread would cost more than a read of a few pages.
    if (device != nullptr && device->TakeOverForCaller(r)) {
        device->ServeOnCaller(r);
    }
    host::WaitEvent(r->done, host::kInfinite);
    if (outState != nullptr) {
        *outState = r->state.load();
    }
    return kFsOk;
}

// Marks a request in flight as cancelled; whoever serves it still has to complete it. With nowait
// the call returns while the request is busy, so the record must not be taken as idle yet.
int CFileSystem::Cancel(FileHandle handle, int nowait)
{
    Guard lock(m_lock);
    FileRequest* r = nullptr;
    if (const int error = GetRequest(handle, kRequestKindAny, &r); error != kFsOk) {
        return error;
    }
    // CompleteRequest changes the state under the same lock. Without it, a request finishing
    // between the load and the store would be set back to cancelled with nobody left to complete
    // it.
    r->lock.Enter();
    int state = r->state.load();
    bool running = IsBusy(state) && state != kRequestCancel;
    if (running) {
        r->state.store(kRequestCancel);
    }
    r->lock.Leave();
    // Also the answer for a request that is already being cancelled.
    if (!running) {
        return kFsNothingToCancel;
    }
    if (nowait == 0) {
        lock.Unlock();
        host::WaitEvent(r->done, host::kInfinite);
    }
    return kFsOk;
}

// Makes a failed request usable again by returning it to ready; other states and the position are
// left alone.
int CFileSystem::ClearError(FileHandle handle)
{
    Guard lock(m_lock);
    FileRequest* r = nullptr;
    if (const int error = GetRequest(handle, kRequestKindAny, &r); error != kFsOk) {
        return error;
    }
    r->lock.Enter();
    if (r->state.load() == kRequestFailed) {
        r->state.store(kRequestReady);
        r->error.store(0);
    }
    r->lock.Leave();
    return kFsOk;
}

// Refuses a priority outside 0 to 7, unlike Open and FindFirst, which replace it with 2.
int CFileSystem::SetPriority(FileHandle handle, int priority)
{
    if (priority < 0 || priority > 7) {
        return kFsBadArgument;
    }
    Guard lock(m_lock);
    FileRequest* r = nullptr;
    if (const int error = GetRequest(handle, kRequestKindAny, &r); error != kFsOk) {
        return error;
    }
    r->priority.store(priority);
    return kFsOk;
}

int CFileSystem::GetPriority(FileHandle handle)
{
    Guard lock(m_lock);
    FileRequest* r = Lookup(handle);
    return r != nullptr ? r->priority.load() : 2;
}

// Describes an open file from what is already stored, without asking the OS. For a view, size is
// that of the view and path is left empty.
int CFileSystem::GetInfo(FileHandle handle, FileInfoRecord* record)
{
    if (record == nullptr) {
        return kFsBadArgument;
    }
    Guard lock(m_lock);
    FileRequest* r = nullptr;
    if (const int error = GetRequest(handle, kRequestKindFile, &r); error != kFsOk) {
        return error;
    }
    record->type = 1;
    record->deviceFlags = r->mount != nullptr && r->mount->device != nullptr ? r->mount->device->GetDeviceFlags() : 0;
    // Taken from the request and not from the slot, since a view shares the slot but has its own
    // size.
    record->size = r->size.load();
    FileSlot* slot = r->slot;
    if (slot != nullptr) {
        slot->lock.Enter();
        record->created = slot->created;
        record->written = slot->written;
        record->accessed = slot->accessed;
        slot->lock.Leave();
    }
    record->path[0] = 0;
    // Mount name plus path, such as "c:" and "/data/a.bin". If they do not fit, the path stays
    // empty as set above.
    if (!r->isView && slot != nullptr && r->mount != nullptr) {
        CopyBounded(record->path, sizeof record->path, r->mount->name, slot->path);
    }
    return kFsOk;
}

// Worker steps --------------------------------------------------------------------------------

int CFileSystem::OpenStep(FileRequest* r)
{
    // Searches are submitted with the same opening state as files and are told apart here by their
    // kind.
    if (r->kind == kRequestKindSearch) {
        return FindStep(r, true);
    }
    FileSlot* slot = r->slot;
    MountPoint* mount = r->mount;
    char native[kFsPathMax * 2];
    // Root "C:" and path "/data/a.bin" give "C:/data/a.bin", and the next call makes it
    // "C:\data\a.bin".
    if (!CopyBounded(native, sizeof native, mount->nativeRoot, slot->path)) {
        return kFsPathTooLong;
    }
    ToBackslashes(native);
    uint32_t mode = r->mode;
    int access = 0;
    switch (mode & 3u) {
    case 1:
        access = host::kFileRead;
        break;
    case 2:
        access = host::kFileWrite;
        break;
    case 3:
        access = host::kFileReadWrite;
        break;
    default:
        return MapSystemError(host::kErrorBadArguments);
    }
    int creation = host::kOpenExisting;
    bool truncated = false;
    // The create flag counts only together with write access. With the keep flag an existing file
    // is opened as it is; without it the file is emptied.
    if ((mode & kFileModeWrite) != 0 && (mode & kFileModeCreate) != 0) {
        if ((mode & kFileModeKeepExisting) != 0) {
            creation = host::kOpenAlways;
        } else {
            creation = host::kCreateAlways;
            truncated = true;
        }
    }
    // The size and dates come from the one status read the open makes.
    host::FileFacts facts;
    int fd = host::OpenFileWithFacts(native, access, creation, &facts);
    if (fd < 0) {
        return MapSystemError(host::GetLastError());
    }
    // A file opened with kCreateAlways is empty, so its size is 0 whatever the facts report.
    int64_t size = truncated ? 0 : facts.size;
    slot->lock.Enter();
    slot->osFile = fd;
    slot->created = ToFileDate(facts.created);
    slot->written = ToFileDate(facts.written);
    slot->accessed = ToFileDate(facts.accessed);
    slot->size = uint64_t(size);
    slot->osPosition = 0;
    slot->lock.Leave();
    r->size.store(uint64_t(size));
    r->position.store(0);
    return kFsOk;
}

// Releases the OS side of a file or search but not the record, which needs a FreeRequest under
// m_lock. The OS file is left open while another request shares the slot.
int CFileSystem::CloseStep(FileRequest* r)
{
    FileSlot* slot = r->slot;
    if (slot == nullptr) {
        return kFsOk;
    }
    int error = kFsOk;
    slot->lock.Enter();
    if (r->kind == kRequestKindSearch) {
        if (slot->osFind != nullptr) {
            host::FindClose(slot->osFind);
            slot->osFind = nullptr;
        }
    } else if (slot->useCount <= 1 && slot->osFile >= 0) {
        if (!host::CloseFile(slot->osFile)) {
            error = MapSystemError(host::GetLastError());
        }
        slot->osFile = -1;
    }
    slot->lock.Leave();
    r->lock.Enter();
    r->buffer = nullptr;
    r->bytesLeft = r->transferred = 0;
    r->lock.Leave();
    return error;
}

// Writes one found entry to the caller's record, whose address was stored in r->result. That
// record must therefore stay valid while a find is in flight.
void CFileSystem::FillFromFind(FileRequest* r, const void* data)
{
    const host::FindData& fd = *static_cast<const host::FindData*>(data);
    FileInfoRecord* record = r->result;
    if (record == nullptr) {
        return;
    }
    record->type = fd.isDirectory ? 2 : 1;
    record->deviceFlags = r->mount->device != nullptr ? r->mount->device->GetDeviceFlags() : 0;
    record->size = fd.size;
    record->created = ToFileDate(fd.created);
    record->written = ToFileDate(fd.written);
    record->accessed = ToFileDate(fd.accessed);
    // mount name + the search path with its last component replaced by the found name
    const char* path = r->slot->path;
    size_t keep = 0;
    for (size_t i = 0; path[i] != 0;) {
        if (host::IsSjisLeadByte(uint8_t(path[i])) && path[i + 1] != 0) {
            i += 2;
            continue;
        }
        if (path[i] == '/') {
            keep = i + 1;
        }
        ++i;
    }
    char dir[kFsPathMax];
    std::memcpy(dir, path, keep);
    dir[keep] = 0;
    char joined[kFsPathMax * 2];
    if (!CopyBounded(joined, sizeof joined, r->mount->name, dir) ||
        !CopyBounded(record->path, sizeof record->path, joined, fd.name)) {
        record->path[0] = 0;
    }
}

// Does one step of a search: the first opens the OS search and delivers its first match, later
// ones deliver the next. The slot owns the OS search between steps.
int CFileSystem::FindStep(FileRequest* r, bool first)
{
    FileSlot* slot = r->slot;
    host::FindData data;
    if (first) {
        char native[kFsPathMax * 2];
        if (!CopyBounded(native, sizeof native, r->mount->nativeRoot, slot->path)) {
            return kFsPathTooLong;
        }
        ToBackslashes(native);
        host::FindHandle* find = host::FindFirstFile(native, &data);
        if (find == nullptr) {
            return MapSystemError(host::GetLastError());
        }
        slot->lock.Enter();
        slot->osFind = find;
        slot->lock.Leave();
    } else {
        slot->lock.Enter();
        host::FindHandle* find = slot->osFind;
        slot->lock.Leave();
        // An earlier step has already closed the search, so there is nothing more to list.
        if (find == nullptr) {
            return kFsNoMoreFiles;
        }
        if (!host::FindNextFile(find, &data)) {
            // Read before FindClose, which could replace the last error with its own.
            int error = host::GetLastError();
            slot->lock.Enter();
            host::FindClose(slot->osFind);
            // Cleared so that CloseStep and FreeRequest do not close the search a second time.
            slot->osFind = nullptr;
            slot->lock.Leave();
            return MapSystemError(error);
        }
    }
    FillFromFind(r, &data);
    return kFsOk;
}

// Search -------------------------------------------------------------------------------------

int CFileSystem::FindFirst(const char* pattern, uint32_t flags, int priority, FileInfoRecord* record,
                           FileHandle* outHandle, int nowait)
{
    if (!m_running) {
        return kFsNotRunning;
    }
    if (pattern == nullptr || record == nullptr) {
        return kFsBadArgument;
    }
    const char* name = pattern;
    for (const char* p = pattern; *p != 0;) {
        uint8_t b = uint8_t(*p);
        if (b < 0x20) {
            return kFsBadPath;
        }
        if (host::IsSjisLeadByte(b) && p[1] != 0) {
            p += 2;
            continue;
        }
        if (*p == '/' || *p == '\\' || *p == ':') {
            name = p + 1;
        }
        ++p;
    }
    if (*name == 0) {
        return kFsBadPath;
    }
    size_t dirLen = size_t(name - pattern);
    if (dirLen >= size_t(kFsPathMax)) {
        return kFsPathTooLong;
    }
    char dir[kFsPathMax];
    std::memcpy(dir, pattern, dirLen);
    dir[dirLen] = 0;
    if (priority < 0 || priority > 7) {
        priority = 2;
    }

    Guard lock(m_lock);
    Resolved res;
    bool resolved = false;
    if ((flags & kFileModeNativeOnly) == 0) {
        int r = ResolveMount(dir, &res);
        if (r == 1) {
            // The root of a unix-style tree: the mount points themselves.
            for (int i = 0; i < m_mountCount; ++i) {
                MountPoint& m = m_mounts[i];
                // m.name + 1 leaves out the leading slash, so "/b*" finds a mount named "/bin".
                if (!m.bound || !host::MatchWildcard(name, m.name + 1)) {
                    continue;
                }
                FileSlot* slot = TakeSlot();
                FileRequest* req = slot != nullptr ? TakeRequest() : nullptr;
                if (slot == nullptr || req == nullptr) {
                    return kFsNoFreeSlot;
                }
                slot->useCount = 1;
                slot->type = 2;
                std::strcpy(slot->path, name);
                slot->mount = nullptr;
                req->kind = kRequestKindSearch;
                req->slot = slot;
                // The null mount marks this as a listing of mount points; FindNext and CloseFind
                // check for it.
                req->mount = nullptr;
                req->priority.store(priority);
                req->viewStart = uint64_t(i); // the cursor
                req->state.store(kRequestReady);
                *record = FileInfoRecord();
                record->type = 2;
                std::strcpy(record->path, m.name);
                FileHandle id = BindRequest(req);
                if (outHandle != nullptr) {
                    *outHandle = id;
                }
                return kFsOk;
            }
            return kFsNoMoreFiles;
        }
        if (r == kFsOk) {
            size_t len = std::strlen(res.path);
            bool sep = len > 0 && res.path[len - 1] == '/';
            if (len + (sep ? 0 : 1) + std::strlen(name) >= size_t(kFsPathMax)) {
                return kFsPathTooLong;
            }
            if (!sep) {
                std::strcat(res.path, "/");
            }
            std::strcat(res.path, name);
            resolved = true;
        } else if ((flags & kFileModeMountOnly) != 0) {
            return r;
        }
    }
    if (!resolved) {
        if (!m_nativeAllowed && (flags & kFileModeNativeOnly) == 0) {
            return kFsBadPath;
        }
        // The whole pattern is resolved as a native path, not just its directory part.
        int r = ResolveNative(pattern, &res);
        if (r != kFsOk) {
            return r;
        }
    }
    FileSlot* slot = TakeSlot();
    FileRequest* req = slot != nullptr ? TakeRequest() : nullptr;
    if (slot == nullptr || req == nullptr) {
        return kFsNoFreeSlot;
    }
    slot->lock.Enter();
    slot->useCount = 1;
    slot->type = 2;
    slot->mode = 0;
    std::strcpy(slot->path, res.path);
    slot->mount = res.mount;
    slot->lock.Leave();
    req->kind = kRequestKindSearch;
    req->slot = slot;
    req->mount = res.mount;
    req->priority.store(priority);
    req->result = record;
    FileHandle id = BindRequest(req);
    req->state.store(kRequestOpening);
    FileDevice* device = res.mount->device;
    const uint64_t generation = SubmitRequest(req, device, nowait, lock);
    if (nowait != 0) {
        if (outHandle != nullptr) {
            *outHandle = id;
        }
        return kFsOk;
    }
    return WaitRequest(req, generation, outHandle, true);
}

// Moves a search on by one entry. For a listing of mount points this happens at once, from the
// cursor in viewStart; otherwise a step is queued on the device. The record may differ from the
// one given to FindFirst.
int CFileSystem::FindNext(FileHandle handle, FileInfoRecord* record, int nowait)
{
    if (!m_running) {
        return kFsNotRunning;
    }
    Guard lock(m_lock);
    FileRequest* r = nullptr;
    if (const int error = GetRequest(handle, kRequestKindSearch, &r); error != kFsOk) {
        return error;
    }
    if (r->mount == nullptr) {
        // Root of a unix-style tree: the next matching mount point after the cursor.
        for (int i = int(r->viewStart) + 1; i < m_mountCount; ++i) {
            MountPoint& m = m_mounts[i];
            if (m.bound && host::MatchWildcard(r->slot->path, m.name + 1)) {
                r->viewStart = uint64_t(i);
                *record = FileInfoRecord();
                record->type = 2;
                std::strcpy(record->path, m.name);
                return kFsOk;
            }
        }
        return kFsNoMoreFiles;
    }
    int state = r->state.load();
    if (state == kRequestIdle) {
        return kFsNotOpen;
    }
    if (IsBusy(state)) {
        return kFsBusy;
    }
    // A step that failed, including one that reached the end of the listing, leaves the request
    // failed, and later calls repeat its error.
    if (state == kRequestFailed) {
        return r->error.load();
    }
    r->result = record;
    r->state.store(kRequestReading);
    SubmitRequest(r, r->mount->device, nowait, lock);
    if (nowait != 0) {
        return kFsOk;
    }
    host::WaitEvent(r->done, host::kInfinite);
    state = r->state.load();
    if (state == kRequestReady) {
        return kFsOk;
    }
    return state == kRequestFailed ? r->error.load() : kFsInvalidRequest;
}

int CFileSystem::CloseFind(FileHandle* handle, int nowait)
{
    if (!m_running) {
        return kFsNotRunning;
    }
    if (handle == nullptr) {
        return kFsStaleHandle;
    }
    Guard lock(m_lock);
    FileRequest* r = nullptr;
    if (const int error = GetIdleRequest(*handle, kRequestKindSearch, &r); error != kFsOk) {
        return error;
    }
    FileDevice* device = r->mount != nullptr ? r->mount->device : nullptr;
    // A listing of mount points has no device, and devices that cannot write need no worker for
    // this, so both are closed on the calling thread.
    if (device == nullptr || !device->CanWrite()) {
        FreeRequest(r); // closes the search with the slot
        *handle = 0;
        return kFsOk;
    }
    return SubmitCloseAndWait(r, device, handle, nowait, lock);
}

// CloseFind accepts search handles only, so a file handle ends with kFsWrongKind.
int CFileSystem::AbortFind(FileHandle handle)
{
    return CancelThenClose(handle, &CFileSystem::CloseFind);
}

} // namespace ovgl
