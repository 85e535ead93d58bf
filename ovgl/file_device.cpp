/*
 * Serves queued file requests one step at a time: an open, a close, a search step or one slice of
 * a transfer. Submit puts a request into one of eight priority queues, ServeStep picks the next
 * and runs its step, and EndStep reports the outcome. Steps run on the worker thread or, when a
 * request is the only one queued, on the thread that waits for it; m_stepper admits one of them at
 * a time. m_lock guards the queues and m_stepper, and is released during file work and completion.
 */
#include <atomic>
#include <cstring>

#include "host/file.h"
#include "host/kernel.h"
#include "ovgl/file_system.h"

namespace ovgl {

namespace {

// Atomic because it can be set while a step is running; SliceStep loads it once, so the pointer it
// tests is the one it calls.
std::atomic<SliceObserver> s_sliceObserver{nullptr};

// The longest a request queued without waiting sits unserved while the worker naps.
constexpr uint32_t kNapMs = 1;

// First and next are slice sizes in bytes, for a fresh start and for a slice that follows on from
// the last. Rotation is the number of slices in a row after which a request lets others in its
// queue go ahead.
struct DeviceParameters {
    uint32_t readFirst, readNext, readRotation, writeFirst, writeNext, writeRotation;
};

// Discs read smaller first slices and rotate less often; they cannot write.
constexpr DeviceParameters kDeviceParameters[3] = {
    {131072, 262144, 30, 0, 0, 0},
    {524288, 524288, 10, 524288, 524288, 10},
    {524288, 524288, 10, 524288, 524288, 10},
};

// The error is stored before the state, so whoever sees the final state also finds its error. The
// event comes last, when both are in place.
void Finish(FileRequest* r, int error)
{
    r->lock.Enter();
    r->error.store(error);
    r->state.store(error == kFsOk ? kRequestReady : kRequestFailed);
    r->lock.Leave();
    host::SetEvent(r->done);
}

} // namespace

void SetSliceObserver(SliceObserver observer)
{
    s_sliceObserver.store(observer);
}

int FileDevice::Start(CFileSystem* fileSystem, int kind, int priority, size_t stackSize)
{
    if (m_running.load()) {
        return kFsAlreadyRunning;
    }
    m_fileSystem = fileSystem;
    m_kind = kind;
    m_nativeMount.lock.Initialize();
    m_nativeMount.bound = true;
    m_nativeMount.name[0] = 0;
    m_nativeMount.nativeRoot[0] = 0;
    m_nativeMount.currentDir[0] = 0;
    m_nativeMount.device = this;
    // kind indexes a table of three rows, so it must be 0, 1 or 2.
    const DeviceParameters& p = kDeviceParameters[kind];
    m_readFirst = p.readFirst;
    m_readNext = p.readNext;
    m_readRotation = p.readRotation;
    m_writeFirst = p.writeFirst;
    m_writeNext = p.writeNext;
    m_writeRotation = p.writeRotation;
    m_lock.Initialize();
    // Stop goes by this flag and not by m_running, so the locks are also deleted after a start
    // that failed further down.
    m_lockReady = true;
    m_wake = host::CreateEvent(false, false);
    if (m_wake == nullptr) {
        return kFsThreadFailed;
    }
    m_thread = host::CreateThreadSuspended(&FileDevice::WorkerProc, this, stackSize, nullptr);
    if (m_thread == nullptr) {
        host::CloseEvent(m_wake);
        m_wake = nullptr;
        return kFsThreadFailed;
    }
    // The thread is created suspended so that its priority and m_running are set before it runs;
    // WorkerLoop returns when it wakes and finds m_running false.
    host::SetThreadPriority(m_thread, priority);
    m_running.store(true);
    host::ResumeThread(m_thread);
    return kFsOk;
}

// A null callerServes means that nobody waits for the request yet. When *callerServes comes back
// true, the caller must go on to ServeOnCaller: until that resets m_stepper, the worker takes no
// step. False as the result means a stopped device or a priority outside 0 to 7, and nothing was
// queued.
bool FileDevice::Submit(FileRequest* request, bool* callerServes)
{
    if (callerServes != nullptr) {
        *callerServes = false;
    }
    int priority = request->priority.load();
    if (priority < 0 || priority > 7) {
        return false;
    }
    m_lock.Enter();
    // Tested under the lock because Stop clears m_running under it, after finding the queues
    // empty; no request can slip in between.
    if (!m_running.load()) {
        m_lock.Leave();
        return false;
    }
    Enqueue(request, priority);
    if (callerServes != nullptr && m_stepper == kStepperNone && IsOnlyQueued(request)) {
        // The worker would serve it next and alone: the waiting caller does, without two thread
        // switches. The worker stays asleep; ServeOnCaller wakes it if more work came meanwhile.
        m_stepper = kStepperCaller;
        *callerServes = true;
    } else if (callerServes != nullptr || !m_napping) {
        // A request with a waiter wakes the worker at once. One without a waiter is left to a
        // napping worker, which looks at the queues by itself when the nap runs out.
        host::SetEvent(m_wake);
    }
    m_lock.Leave();
    return true;
}

// Needs m_lock. Each queue must be empty or hold this request as both head and tail; a second
// request in its queue or one in any other queue gives false. The final test rules out a request
// that is no longer queued, for which eight empty queues would otherwise pass.
bool FileDevice::IsOnlyQueued(const FileRequest* request) const
{
    for (int q = 0; q < 8; ++q) {
        FileRequest* head = m_queueHead[q];
        if (head != nullptr && (head != request || m_queueTail[q] != request)) {
            return false;
        }
    }
    return request->queueIndex >= 0;
}

// For a request that was queued earlier and is now being waited for. As with Submit, true obliges
// the caller to run ServeOnCaller.
bool FileDevice::TakeOverForCaller(FileRequest* request)
{
    m_lock.Enter();
    const bool take = m_running.load() && m_stepper == kStepperNone && IsOnlyQueued(request);
    if (take) {
        m_stepper = kStepperCaller;
        // WorkerLoop compares this count with the one it saw last, to learn that callers are
        // getting to the work before it.
        ++m_takeovers;
    } else if (m_napping && HasQueued()) {
        host::SetEvent(m_wake); // the caller is about to sleep on work left to the nap's end
    }
    m_lock.Leave();
    return take;
}

// Expects m_stepper to be kStepperCaller already. It steps until the request ends or another one
// is queued; what is left then goes to the worker, so the caller does not end up serving other
// requests.
void FileDevice::ServeOnCaller(FileRequest* request)
{
    // The steps set the thread's last error as they go; the caller's own stays as it was.
    const int callerError = host::GetLastError();
    m_lock.Enter();
    while (IsOnlyQueued(request)) {
        StepEnd end = StepEnd::None;
        int error = kFsOk;
        FileRequest* r = ServeStep(&end, &error);
        if (end != StepEnd::None) {
            m_lock.Leave();
            EndStep(r, end, error);
            m_lock.Enter();
            // Leaves without testing the loop condition again, which would read a request that
            // EndStep may have freed.
            break;
        }
    }
    // Reset only after EndStep, because Stop takes this value as the sign that a caller is still
    // busy with the device.
    m_stepper = kStepperNone;
    if (HasQueued()) {
        host::SetEvent(m_wake);
    }
    m_lock.Leave();
    host::SetLastError(callerError);
}

bool FileDevice::HasQueued()
{
    for (FileRequest* head : m_queueHead) {
        if (head != nullptr) {
            return true;
        }
    }
    return false;
}

// Refuses with kFsBusy while anything is queued, and the device then keeps running. Without a
// successful lock setup there is nothing to undo and it returns kFsOk.
int FileDevice::Stop()
{
    if (!m_lockReady) {
        return kFsOk;
    }
    m_lock.Enter();
    // A caller's step runs on past its dequeue until its completion is signalled.
    while (!HasQueued() && m_stepper == kStepperCaller) {
        m_lock.Leave();
        host::Sleep(0);
        m_lock.Enter();
    }
    if (HasQueued()) {
        m_lock.Leave();
        return kFsBusy;
    }
    bool wasRunning = m_running.exchange(false);
    if (m_wake != nullptr) {
        host::SetEvent(m_wake);
    }
    m_lock.Leave();
    if (wasRunning && m_thread != nullptr) {
        // m_lock must be free here: a worker in the middle of a step takes it once more before it
        // sees m_running and returns. The event and the locks go only after the thread has ended.
        host::WaitThread(m_thread, host::kInfinite);
        host::CloseThread(m_thread);
        m_thread = nullptr;
    }
    if (m_wake != nullptr) {
        host::CloseEvent(m_wake);
        m_wake = nullptr;
    }
    m_lock.Delete();
    m_nativeMount.lock.Delete();
    m_lockReady = false;
    return kFsOk;
}

// Does nothing for a request that is not queued. It takes the request out of its queue but does
// not interrupt a step already running on it.
void FileDevice::Withdraw(FileRequest* request)
{
    m_lock.Enter();
    if (request->queueIndex >= 0) {
        Dequeue(request);
    }
    m_lock.Leave();
}

// Adds at the tail, so requests of equal priority are served in order of arrival. Needs m_lock, as
// does Dequeue.
void FileDevice::Enqueue(FileRequest* r, int queue)
{
    r->queueIndex = queue;
    r->queueNext = nullptr;
    r->queuePrev = m_queueTail[queue];
    if (m_queueTail[queue] != nullptr) {
        m_queueTail[queue]->queueNext = r;
    } else {
        m_queueHead[queue] = r;
    }
    m_queueTail[queue] = r;
}

void FileDevice::Dequeue(FileRequest* r)
{
    int q = r->queueIndex;
    // Withdraw can remove a request while ServeStep has the lock released; the Dequeue after the
    // step then finds -1 and leaves the links alone.
    if (q < 0) {
        return;
    }
    if (r->queuePrev != nullptr) {
        r->queuePrev->queueNext = r->queueNext;
    } else {
        m_queueHead[q] = r->queueNext;
    }
    if (r->queueNext != nullptr) {
        r->queueNext->queuePrev = r->queuePrev;
    } else {
        m_queueTail[q] = r->queuePrev;
    }
    r->queuePrev = r->queueNext = nullptr;
    r->queueIndex = -1;
}

uint32_t FileDevice::WorkerProc(void* self)
{
    static_cast<FileDevice*>(self)->WorkerLoop();
    return 0;
}

// One slice of a read or write, with no lock held around the system call. Returns the error, or 0
// with *finished telling whether the transfer is complete.
int FileDevice::SliceStep(FileRequest* r, bool writing, bool* finished)
{
    *finished = false;
    FileSlot* slot = r->slot;
    slot->lock.Enter();
    int fd = slot->osFile;
    uint64_t osPosition = slot->osPosition;
    slot->lock.Leave();
    if (fd < 0) {
        return kFsSystemError;
    }
    r->lock.Enter();
    // Positions count from the start of the request's view, the system's file from its own:
    // viewStart 4096 and position 512 give 4608.
    uint64_t target = r->viewStart + r->position.load();
    uint64_t left = r->bytesLeft;
    uint8_t* buffer = r->buffer;
    r->lock.Leave();
    // ServeStep has already set m_lastServed to this request, so it is the end of the last slice
    // that decides between first and next size.
    bool continuing = r->id.load() == m_lastServed && r->position.load() == m_lastEnd;
    uint32_t slice = writing ? (continuing ? m_writeNext : m_writeFirst) : (continuing ? m_readNext : m_readFirst);
    // 700000 bytes read without interruption on kind 0 go as 131072, 262144, 262144 and 44640.
    uint64_t n = left < slice ? left : slice;

    // Closes the file only if the slot still holds the same descriptor, so one that was replaced
    // or closed meanwhile is not touched. With -1 in the slot, later slices fail at the top of
    // SliceStep.
    auto closeOs = [&](int error) {
        slot->lock.Enter();
        if (slot->osFile == fd) {
            host::CloseFile(fd);
            slot->osFile = -1;
        }
        slot->lock.Leave();
        return error;
    };
    // Sequential slices find the file already in place and save the seek.
    if (osPosition != target) {
        int64_t at = 0;
        if (!host::SeekFile(fd, int64_t(target), host::kSeekBegin, &at)) {
            return closeOs(MapSystemError(host::GetLastError()));
        }
    }
    if (SliceObserver observer = s_sliceObserver.load()) {
        observer(r->id.load(), target - r->viewStart, n);
    }
    uint32_t moved = 0;
    bool ok =
        writing ? host::WriteFile(fd, buffer, uint32_t(n), &moved) : host::ReadFile(fd, buffer, uint32_t(n), &moved);
    if (!ok) {
        // Fetched before the lock and close calls, which could change the last error.
        int error = host::GetLastError();
        slot->lock.Enter();
        slot->osPosition = target + moved;
        slot->lock.Leave();
        return closeOs(MapSystemError(error));
    }
    if (moved < n) {
        // The file shrank under us (or the disc is full): the handle is not trusted any more.
        return closeOs(kFsShortTransfer);
    }
    slot->lock.Enter();
    slot->osPosition = target + n;
    // A write can extend the file but never lowers the recorded size.
    if (writing && slot->osPosition > slot->size) {
        slot->size = slot->osPosition;
    }
    slot->lock.Leave();
    // All progress fields change under one hold of the lock, so another thread taking it sees
    // position, bytes left and buffer agree.
    r->lock.Enter();
    uint64_t position = r->position.load() + n;
    r->position.store(position);
    r->transferred += n;
    r->bytesLeft -= n;
    r->buffer += n;
    if (writing && position > r->size.load()) {
        r->size.store(position);
    }
    *finished = r->bytesLeft == 0;
    // A cancel takes effect between slices. If this slice completed the transfer, the cancel came
    // too late and the result is kFsOk.
    int error = !*finished && r->state.load() == kRequestCancel ? kFsCancelled : kFsOk;
    r->lock.Leave();
    return error;
}

void FileDevice::WorkerLoop()
{
    uint32_t takeoversSeen = 0;
    bool nap = false;
    for (;;) {
        // Both a signal and the end of a nap lead to a look at the queues. Without a nap the
        // worker sleeps until it is signalled.
        host::WaitEvent(m_wake, nap ? kNapMs : host::kInfinite);
        if (!m_running.load()) {
            return;
        }
        m_lock.Enter();
        if (m_stepper != kStepperNone || !HasQueued()) {
            // A caller serves its own request (and wakes the worker when it leaves work behind),
            // or took it before the worker came: nap while callers go on doing so.
            nap = m_stepper != kStepperNone || m_takeovers != takeoversSeen;
            // If no caller is stepping and the count has not moved by the next look, nap becomes
            // false and the worker goes back to sleeping without a limit.
            takeoversSeen = m_takeovers;
            m_napping = nap;
            m_lock.Leave();
            continue;
        }
        nap = false;
        m_napping = false;
        m_stepper = kStepperWorker;
        StepEnd end = StepEnd::None;
        int error = kFsOk;
        FileRequest* r = ServeStep(&end, &error);
        m_lock.Leave();
        // Completion is signalled with no device lock held: freeing takes the file-system lock.
        EndStep(r, end, error);
        m_lock.Enter();
        m_stepper = kStepperNone;
        if (HasQueued()) {
            // The worker signals itself, so the next wait returns at once; each turn does one step
            // and checks m_running again.
            host::SetEvent(m_wake);
        }
        m_lock.Leave();
    }
}

// Call without m_lock. None leaves the request queued for its next step; after Free it must not be
// used again.
void FileDevice::EndStep(FileRequest* r, StepEnd end, int error)
{
    if (end == StepEnd::Finish) {
        Finish(r, error);
    } else if (end == StepEnd::Free) {
        m_fileSystem->FreeRequestFromWorker(r);
    }
}

// Entered and left with m_lock held, but released around the file work. The request stays queued
// meanwhile, so Stop and IsOnlyQueued still count it, and m_stepper keeps other threads from
// starting a step.
FileRequest* FileDevice::ServeStep(StepEnd* end, int* outError)
{
    // Priorities changed while queued take effect here.
    for (int q = 7; q >= 0; --q) {
        FileRequest* r = m_queueHead[q];
        FileRequest* stop = m_queueTail[q];
        while (r != nullptr) {
            // Read before the move, because Dequeue clears the links and Enqueue ties the request
            // into another queue.
            FileRequest* next = r->queueNext;
            int p = r->priority.load();
            if (p != q && p >= 0 && p <= 7) {
                Dequeue(r);
                Enqueue(r, p);
            }
            if (r == stop) {
                break;
            }
            r = next;
        }
    }
    FileRequest* r = nullptr;
    // Queue 7 goes first. The choice is made anew for each step, so a more urgent request
    // overtakes a long transfer after the current slice.
    for (int q = 7; q >= 0 && r == nullptr; --q) {
        r = m_queueHead[q];
    }
    *end = StepEnd::None;
    if (r == nullptr) {
        return nullptr;
    }
    int error = kFsOk;
    int state = r->state.load();
    switch (state) {
    case kRequestOpening:
        m_lock.Leave();
        error = m_fileSystem->OpenStep(r);
        m_lock.Enter();
        m_lastServed = r->id.load();
        m_lastEnd = ~uint64_t(0); // no slice ended yet: the first read takes the first slice
        m_stepCounter = 0;
        Dequeue(r);
        *end = StepEnd::Finish;
        break;
    case kRequestClosing:
        m_lock.Leave();
        error = m_fileSystem->CloseStep(r);
        m_lock.Enter();
        m_lastServed = 0;
        // A close that succeeds ends in Free; one that fails keeps the request, so that its error
        // can be reported.
        Dequeue(r);
        *end = error == kFsOk ? StepEnd::Free : StepEnd::Finish;
        break;
    case kRequestReading:
    case kRequestWriting: {
        if (r->kind == kRequestKindSearch) {
            m_lock.Leave();
            error = m_fileSystem->FindStep(r, false);
            m_lock.Enter();
            Dequeue(r);
            *end = StepEnd::Finish;
            break;
        }
        bool writing = state == kRequestWriting;
        bool continuing = r->id.load() == m_lastServed && r->position.load() == m_lastEnd;
        if (continuing) {
            ++m_stepCounter;
        } else {
            m_lastServed = r->id.load();
            // Another request, or a jump in position, starts a new run with this slice as its
            // first.
            m_stepCounter = 1;
        }
        bool finished = false;
        m_lock.Leave();
        error = SliceStep(r, writing, &finished);
        m_lock.Enter();
        m_lastEnd = r->position.load();
        if (error != kFsOk || finished) {
            Dequeue(r);
            *end = StepEnd::Finish;
        } else if (m_stepCounter >= (writing ? m_writeRotation : m_readRotation)) {
            // With a rotation of 10 and slices of 524288 bytes, a request moves 5 MiB and then
            // goes behind the others in its own queue. Alone there, it just starts a new count.
            if (r->queueNext != nullptr || r->queuePrev != nullptr) {
                int q = r->queueIndex;
                Dequeue(r);
                Enqueue(r, q);
            } else {
                m_stepCounter = 0;
            }
        }
        break;
    }
    case kRequestCancel:
        // Cancelled while no slice was running: it finishes without touching the file.
        Dequeue(r);
        error = kFsCancelled;
        *end = StepEnd::Finish;
        break;
    default:
        Dequeue(r);
        error = kFsInvalidRequest;
        *end = StepEnd::Finish;
        break;
    }
    *outError = error;
    return r;
}

} // namespace ovgl
