#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "host/thread.h"

namespace host {
struct FindHandle;
}

namespace ovgl {

struct SystemConfig;
class CFileSystem;

// Result codes of every file-system operation.
enum : int {
    kFsOk = 0,
    kFsBadArgument = -1,
    kFsExists = -2,
    kFsAlreadyRunning = -3,
    kFsNoMountPoint = -4,
    kFsNoFreeSlot = -5,
    kFsBadPath = -6,
    kFsNameUsed = -7,
    kFsBusy = -8,
    kFsNothingToCancel = -9,
    kFsNoDevice = -10,
    kFsAlreadyOpen = -11,
    kFsNotRunning = -12,
    kFsInvalidRequest = -14,
    kFsPathTooLong = -15,
    kFsStaleHandle = -16,
    kFsThreadFailed = -17,
    kFsWrongKind = -18,
    kFsNotOpen = -19,
    kFsCancelled = -20,
    kFsShortTransfer = -21,
    kFsNotReadable = -22,
    kFsNotWritable = -23,
    kFsNoMoreFiles = -24,
    kFsSystemError = -28,
    kFsFileExists = -34,
};

// Mode flags of Open.
enum : uint32_t {
    kFileModeRead = 1,
    kFileModeWrite = 2,
    kFileModeReadWrite = 3,
    kFileModeCreate = 4,
    kFileModeKeepExisting = 8, // with create: open an existing file instead of truncating it
    kFileModeNativeOnly = 64,  // the path is a native path: no mount lookup
    kFileModeMountOnly = 128,  // fail when no mount point matches
};

// What a request record serves.
enum : int {
    kRequestKindFree = -1,
    kRequestKindFile = 0,
    kRequestKindSearch = 1,
    kRequestKindAny = 2, // for the lookups: either kind
};

// The device workers, one per kind of medium; bit n of the configuration flags starts worker n.
enum : int {
    kDeviceDisc = 0,
    kDeviceHardDisk = 1,
    kDeviceNetwork = 2,
    kDeviceKindCount = 3,
};

// Request states.
enum : int {
    kRequestIdle = 0,
    kRequestReady = 1,
    kRequestOpening = 2,
    kRequestClosing = 3,
    kRequestReading = 4,
    kRequestWriting = 5,
    kRequestCancel = 7,
    kRequestFailed = 8,
    kRequestTornDown = -1,
};

using FileHandle = uint64_t;

struct FileDate {
    uint16_t year = 0;
    uint8_t month = 0, day = 0, hour = 0, minute = 0, second = 0, zero = 0;
};

constexpr int kFsPathMax = 1024; // including the terminator

struct FileInfoRecord {
    uint32_t type = 0;        // 1 file, 2 directory
    uint32_t deviceFlags = 0; // 4 disc, 2 hard disk, 0 network
    uint64_t size = 0;
    FileDate created, written, accessed;
    char path[kFsPathMax] = {};
};

struct MountPoint;
class FileDevice;

struct FileSlot {
    int useCount = 0;
    int type = 0; // 1 file, 2 directory search
    uint32_t mode = 0;
    int osFile = -1;
    host::FindHandle* osFind = nullptr;
    char path[kFsPathMax] = {};
    MountPoint* mount = nullptr;
    uint64_t size = 0;
    uint64_t osPosition = 0;
    FileDate created, written, accessed;
    host::CriticalSection lock;
};

struct FileRequest {
    std::atomic<uint64_t> id{0};
    // Advances at every bind and free: a waiter tells its own request from a later use of the
    // record (handles repeat after 32 binds of the same record).
    std::atomic<uint64_t> generation{0};
    int kind = kRequestKindFree;
    std::atomic<int> state{kRequestIdle};
    std::atomic<int> priority{2};
    uint32_t mode = 0;
    FileSlot* slot = nullptr;
    MountPoint* mount = nullptr;
    bool isView = false;
    uint64_t viewStart = 0, viewSize = 0;
    std::atomic<uint64_t> size{0};
    std::atomic<uint64_t> position{0};
    uint8_t* buffer = nullptr;
    uint64_t bytesLeft = 0;
    uint64_t transferred = 0;
    FileInfoRecord* result = nullptr;
    std::atomic<int> error{0};
    FileRequest* queuePrev = nullptr;
    FileRequest* queueNext = nullptr;
    int queueIndex = -1; // the queue it sits in, -1 when in none
    host::EventHandle* done = nullptr;
    host::CriticalSection lock;
};

struct MountPoint {
    bool bound = false;
    char name[256] = {};
    char nativeRoot[kFsPathMax] = {};
    char currentDir[kFsPathMax] = {};
    FileDevice* device = nullptr;
    int busyCount = 0;
    host::CriticalSection lock;
};

// One worker per class of storage: 0 disc, 1 hard disk, 2 network.
class FileDevice {
public:
    int Start(CFileSystem* fileSystem, int kind, int priority, size_t stackSize);
    // Queues the request. A caller that will wait for it passes callerServes: it is set when the
    // request is the only work of an idle device, and the caller then runs the steps itself with
    // ServeOnCaller, in the order and with the results the worker would give.
    bool Submit(FileRequest* request, bool* callerServes = nullptr);
    // With no lock held, after Submit set callerServes: serves the request while it is the device's
    // only work, then hands what remains to the worker.
    void ServeOnCaller(FileRequest* request);
    // For a caller about to wait on a request queued without waiting: true when it is still the
    // only work of an idle device, and the caller is then to serve it with ServeOnCaller.
    bool TakeOverForCaller(FileRequest* request);
    int Stop();
    bool IsRunning() const { return m_running.load(); }
    bool CanWrite() const { return m_writeFirst != 0; }
    int GetKind() const { return m_kind; }
    uint32_t GetDeviceFlags() const { return m_kind == kDeviceDisc ? 4 : m_kind == kDeviceHardDisk ? 2 : 0; }
    MountPoint* GetNativeMount() { return &m_nativeMount; }
    // Removes a request from its queue if it is in one (the file system's teardown).
    void Withdraw(FileRequest* request);
    bool HasQueued();

private:
    enum class StepEnd { None, Finish, Free };
    enum : int { kStepperNone, kStepperWorker, kStepperCaller };

    static uint32_t WorkerProc(void* self);
    void WorkerLoop();
    void Enqueue(FileRequest* request, int queue);
    void Dequeue(FileRequest* request);
    bool IsOnlyQueued(const FileRequest* request) const;
    // With the device lock held (released around the system calls): one step of the head request.
    FileRequest* ServeStep(StepEnd* end, int* error);
    void EndStep(FileRequest* request, StepEnd end, int error);
    int SliceStep(FileRequest* request, bool writing, bool* finished);

    CFileSystem* m_fileSystem = nullptr;
    int m_kind = 0;
    MountPoint m_nativeMount;
    std::atomic<bool> m_running{false};
    uint32_t m_readFirst = 0, m_readNext = 0, m_readRotation = 0;
    uint32_t m_writeFirst = 0, m_writeNext = 0, m_writeRotation = 0;
    uint64_t m_lastServed = 0;
    uint64_t m_lastEnd = 0;
    uint32_t m_stepCounter = 0;
    host::ThreadHandle* m_thread = nullptr;
    host::EventHandle* m_wake = nullptr;
    // Who runs a step, from its start to its completion signal: one at a time, so that the order of
    // completion is the worker's whichever thread runs it.
    int m_stepper = kStepperNone;
    // While waiters take over their own queued requests the worker sleeps a short nap instead of
    // without limit, and a request queued without waiting meanwhile is left to the nap's end: the
    // waiter usually takes it first, and the queuing thread pays no wake of the worker.
    bool m_napping = false;
    uint32_t m_takeovers = 0;
    FileRequest* m_queueHead[8] = {};
    FileRequest* m_queueTail[8] = {};
    host::CriticalSection m_lock;
    bool m_lockReady = false;
};

// The engine's file system: handles, request records, mount points and the device workers.
class CFileSystem {
public:
    static size_t GetRequiredSize(const SystemConfig& config);
    static int Initialize(CFileSystem** out, const SystemConfig& config, void* block, size_t blockSize);
    int Shutdown();

    int SetCurrentDirectory(const char* path);
    int Mount(const char* nativePath, const char* name, int ignored);

    int Open(const char* path, uint32_t mode, int priority, FileHandle* outHandle, int ignored, int nowait);
    int OpenView(FileHandle handle, uint64_t offset, uint64_t size, uint32_t mode, int priority, FileHandle* outHandle);
    int Close(FileHandle* handle, int nowait);
    int CancelAndClose(FileHandle handle);
    int Read(FileHandle handle, void* buffer, uint64_t count, uint64_t* outCount, int nowait);
    int Write(FileHandle handle, const void* buffer, uint64_t count, uint64_t* outCount, int nowait);
    int Seek(FileHandle handle, int64_t offset, int origin, uint64_t* outPosition, int allowPastEnd);
    uint64_t GetPosition(FileHandle handle);
    int GetState(FileHandle handle, int* outError);
    int WaitState(FileHandle handle, int* outState);
    int Cancel(FileHandle handle, int nowait);
    int ClearError(FileHandle handle);
    int SetPriority(FileHandle handle, int priority);
    int GetPriority(FileHandle handle);
    int GetInfo(FileHandle handle, FileInfoRecord* record);

    int FindFirst(const char* pattern, uint32_t flags, int priority, FileInfoRecord* record, FileHandle* outHandle,
                  int nowait);
    int FindNext(FileHandle handle, FileInfoRecord* record, int nowait);
    int CloseFind(FileHandle* handle, int nowait);
    int AbortFind(FileHandle handle);

    bool IsRunning() const { return m_running; }
    // Null when not made.
    FileDevice* GetDevice(int kind) { return kind >= 0 && kind < kDeviceKindCount ? m_devices[kind] : nullptr; }
    // The device a native drive root belongs to, or null.
    FileDevice* DeviceForRoot(const char* root);

    // Device-worker steps (run by a worker, or by a waiting caller in its place).
    int OpenStep(FileRequest* request);
    int CloseStep(FileRequest* request);
    int FindStep(FileRequest* request, bool first);
    void FreeRequest(FileRequest* request);
    // A close finished on a worker: the request goes, under the file-system lock.
    void FreeRequestFromWorker(FileRequest* request);
    void FillFromFind(FileRequest* request, const void* findData);

private:
    int CancelThenClose(FileHandle handle, int (CFileSystem::*close)(FileHandle*, int));
    struct Resolved {
        MountPoint* mount = nullptr;
        char path[kFsPathMax] = {};
    };
    int Resolve(const char* path, uint32_t mode, Resolved* out);
    int ResolveMount(const char* path, Resolved* out);
    int ResolveNative(const char* path, Resolved* out);
    MountPoint* FindMount(const char* name, size_t length);
    FileRequest* Lookup(FileHandle handle);
    // The live request of a handle, of the kind asked (kRequestKindAny: either); kFsOk or why not.
    int GetRequest(FileHandle handle, int kind, FileRequest** out);
    // As GetRequest, and refused as busy while a worker step runs on it.
    int GetIdleRequest(FileHandle handle, int kind, FileRequest** out);
    FileSlot* TakeSlot();
    FileRequest* TakeRequest();
    FileHandle BindRequest(FileRequest* request);
    int WaitRequest(FileRequest* request, uint64_t generation, FileHandle* outHandle, bool freeOnFailure);
    int QueueTransfer(FileHandle handle, void* buffer, uint64_t count, uint64_t* outCount, int nowait, bool writing);

    bool m_running = false;
    FileSlot* m_slots = nullptr;
    FileRequest* m_requests = nullptr;
    int m_slotCount = 0;
    MountPoint* m_mounts = nullptr;
    int m_mountCount = 0;
    FileDevice* m_devices[kDeviceKindCount] = {};
    bool m_unixNames = false;
    bool m_nativeAllowed = false;
    MountPoint* m_defaultMount = nullptr;
    void* m_block = nullptr;
    uint32_t m_serial = 1;
    host::CriticalSection m_lock;
};

// Tests: sees every slice a device worker moves (request handle, position before the slice, bytes).
// A plain pointer: the worker thread calls it, below every port.
using SliceObserver = void (*)(FileHandle request, uint64_t position, uint64_t bytes);
void SetSliceObserver(SliceObserver observer);

// Maps a host error to a file-system code: 0, 18 -> -24, 160 -> -1, 183 -> -34, others -28.
int MapSystemError(int error);
// The host error (host/kernel.h) that the last -28 was made of: the file system's own code hides
// whether a disc was full or a folder closed to writing. The operations that wait for their
// request may read it after a -28; 0 before any.
int GetLastSystemErrorCause();

} // namespace ovgl
