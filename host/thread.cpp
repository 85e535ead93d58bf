#include "host/thread.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>

#include <limits.h>
#include <linux/futex.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace host {

namespace {

timespec DeadlineAfter(uint32_t ms)
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    ts.tv_sec += ms / 1000;
    ts.tv_nsec += long(ms % 1000) * 1000000L;
    if (ts.tv_nsec >= 1000000000L) {
        ts.tv_sec += 1;
        ts.tv_nsec -= 1000000000L;
    }
    return ts;
}

void InitMonotonicCond(pthread_cond_t* cond)
{
    pthread_condattr_t attr;
    pthread_condattr_init(&attr);
    pthread_condattr_setclock(&attr, CLOCK_MONOTONIC);
    pthread_cond_init(cond, &attr);
    pthread_condattr_destroy(&attr);
}

// Host objects come from the C heap so that the engine's heaps never hold them.
template <typename T> T* NewHostObject()
{
    void* p = std::malloc(sizeof(T));
    return p == nullptr ? nullptr : new (p) T();
}

template <typename T> void DeleteHostObject(T* p)
{
    p->~T();
    std::free(p);
}

} // namespace

struct ThreadHandle {
    pthread_t thread{};
    pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
    pthread_cond_t cond{};
    ThreadProc proc = nullptr;
    void* arg = nullptr;
    bool resumed = false;
    bool finished = false;
    uint32_t exitCode = kStillActive;
    int priority = 0;
    std::atomic<pid_t> tid{0};
    std::atomic<int> refs{2}; // the handle and the running thread
};

namespace {

void DropThreadRef(ThreadHandle* t)
{
    if (t->refs.fetch_sub(1) == 1) {
        pthread_cond_destroy(&t->cond);
        pthread_mutex_destroy(&t->mutex);
        DeleteHostObject(t);
    }
}

void ApplyPriority(ThreadHandle* t)
{
    pid_t tid = t->tid.load();
    if (tid == 0) {
        return;
    }
    // Nice values: lower priority is always allowed, higher only with the right privilege.
    int nice = -t->priority;
    if (nice < -19) {
        nice = -19;
    }
    if (nice > 19) {
        nice = 19;
    }
    setpriority(PRIO_PROCESS, id_t(tid), nice);
}

void* ThreadStart(void* p)
{
    ThreadHandle* t = static_cast<ThreadHandle*>(p);
    t->tid.store(pid_t(syscall(SYS_gettid)));
    pthread_mutex_lock(&t->mutex);
    while (!t->resumed) {
        pthread_cond_wait(&t->cond, &t->mutex);
    }
    pthread_mutex_unlock(&t->mutex);
    ApplyPriority(t);
    uint32_t code = t->proc(t->arg);
    pthread_mutex_lock(&t->mutex);
    t->exitCode = code;
    t->finished = true;
    pthread_cond_broadcast(&t->cond);
    pthread_mutex_unlock(&t->mutex);
    DropThreadRef(t);
    return nullptr;
}

} // namespace

ThreadHandle* CreateThreadSuspended(ThreadProc proc, void* arg, size_t stackSize, uint32_t* outThreadId)
{
    if (proc == nullptr) {
        return nullptr;
    }
    ThreadHandle* t = NewHostObject<ThreadHandle>();
    if (t == nullptr) {
        return nullptr;
    }
    InitMonotonicCond(&t->cond);
    t->proc = proc;
    t->arg = arg;
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    if (stackSize != 0) {
        if (stackSize < size_t(PTHREAD_STACK_MIN)) {
            stackSize = size_t(PTHREAD_STACK_MIN);
        }
        pthread_attr_setstacksize(&attr, stackSize);
    }
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    int rc = pthread_create(&t->thread, &attr, ThreadStart, t);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        pthread_cond_destroy(&t->cond);
        DeleteHostObject(t);
        return nullptr;
    }
    if (outThreadId != nullptr) {
        // Ids are small and stable for the thread's life; the kernel id would need the thread to run.
        static std::atomic<uint32_t> s_nextId{1};
        *outThreadId = s_nextId.fetch_add(1);
    }
    return t;
}

void ResumeThread(ThreadHandle* t)
{
    if (t == nullptr) {
        return;
    }
    pthread_mutex_lock(&t->mutex);
    t->resumed = true;
    pthread_cond_broadcast(&t->cond);
    pthread_mutex_unlock(&t->mutex);
}

bool SetThreadPriority(ThreadHandle* t, int priority)
{
    if (t == nullptr || priority < -15 || priority > 15) {
        return false;
    }
    t->priority = priority;
    ApplyPriority(t);
    return true;
}

int GetThreadPriority(const ThreadHandle* t)
{
    return t == nullptr ? 0 : t->priority;
}

void SetCurrentThreadName(const char* name)
{
    if (name == nullptr) {
        return;
    }
    char cut[16];
    std::strncpy(cut, name, sizeof cut - 1);
    cut[sizeof cut - 1] = 0;
    pthread_setname_np(pthread_self(), cut);
}

bool WaitThread(ThreadHandle* t, uint32_t timeoutMs)
{
    if (t == nullptr) {
        return false;
    }
    timespec deadline = DeadlineAfter(timeoutMs == kInfinite ? 0 : timeoutMs);
    pthread_mutex_lock(&t->mutex);
    bool ok = true;
    while (!t->finished) {
        if (timeoutMs == kInfinite) {
            pthread_cond_wait(&t->cond, &t->mutex);
        } else if (pthread_cond_timedwait(&t->cond, &t->mutex, &deadline) == ETIMEDOUT) {
            ok = t->finished;
            break;
        }
    }
    pthread_mutex_unlock(&t->mutex);
    return ok;
}

uint32_t GetThreadExitCode(const ThreadHandle* t)
{
    if (t == nullptr) {
        return kStillActive;
    }
    ThreadHandle* m = const_cast<ThreadHandle*>(t);
    pthread_mutex_lock(&m->mutex);
    uint32_t code = m->finished ? m->exitCode : kStillActive;
    pthread_mutex_unlock(&m->mutex);
    return code;
}

void CloseThread(ThreadHandle* t)
{
    if (t == nullptr) {
        return;
    }
    DropThreadRef(t);
}

uint32_t GetCurrentThreadId()
{
    return uint32_t(syscall(SYS_gettid));
}

// One word: bit 0 is the set state, the bits above count the sleepers. Setting or resetting an
// event nobody sleeps on is one atomic operation, and a set is the last touch of the event before
// its wake call, so a waiter may close it as soon as it returns.
struct EventHandle {
    std::atomic<uint32_t> word{0};
    bool manual = false;
};

namespace {

constexpr uint32_t kEventSet = 1;
constexpr uint32_t kEventSleeper = 2;

// Sleeps while *word holds expected, until woken or the absolute monotonic deadline (none: no limit).
// false when the deadline passed.
bool FutexWaitUntil(std::atomic<uint32_t>* word, uint32_t expected, const timespec* deadline)
{
    long r = syscall(SYS_futex, reinterpret_cast<uint32_t*>(word), FUTEX_WAIT_BITSET | FUTEX_PRIVATE_FLAG, expected,
                     deadline, nullptr, FUTEX_BITSET_MATCH_ANY);
    return !(r == -1 && errno == ETIMEDOUT);
}

void FutexWake(std::atomic<uint32_t>* word, int count)
{
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(word), FUTEX_WAKE | FUTEX_PRIVATE_FLAG, count, nullptr, nullptr, 0);
}

// Takes the set state of an auto-reset event, or sees that of a manual one.
bool TryTakeEvent(EventHandle* e)
{
    uint32_t v = e->word.load(std::memory_order_acquire);
    while ((v & kEventSet) != 0) {
        if (e->manual || e->word.compare_exchange_weak(v, v & ~kEventSet, std::memory_order_acquire)) {
            return true;
        }
    }
    return false;
}

} // namespace

EventHandle* CreateEvent(bool manualReset, bool initiallySet)
{
    EventHandle* e = NewHostObject<EventHandle>();
    if (e == nullptr) {
        return nullptr;
    }
    e->manual = manualReset;
    e->word.store(initiallySet ? kEventSet : 0);
    return e;
}

void SetEvent(EventHandle* e)
{
    const bool manual = e->manual;
    if (e->word.fetch_or(kEventSet) >= kEventSleeper) {
        FutexWake(&e->word, manual ? INT_MAX : 1);
    }
}

void ResetEvent(EventHandle* e)
{
    e->word.fetch_and(~kEventSet);
}

bool WaitEvent(EventHandle* e, uint32_t timeoutMs)
{
    // Waiters that find the event clear sleep in the kernel; they never spin, the thread that will
    // set it needs the processor.
    if (TryTakeEvent(e)) {
        return true;
    }
    if (timeoutMs == 0) {
        return false;
    }
    const timespec deadline = DeadlineAfter(timeoutMs == kInfinite ? 0 : timeoutMs);
    for (;;) {
        const uint32_t v = e->word.fetch_add(kEventSleeper) + kEventSleeper;
        bool inTime = true;
        if ((v & kEventSet) == 0) {
            inTime = FutexWaitUntil(&e->word, v, timeoutMs == kInfinite ? nullptr : &deadline);
        }
        e->word.fetch_sub(kEventSleeper);
        if (TryTakeEvent(e)) {
            return true;
        }
        if (!inTime) {
            return false;
        }
    }
}

void CloseEvent(EventHandle* e)
{
    if (e == nullptr) {
        return;
    }
    DeleteHostObject(e);
}

namespace {

long Futex(std::atomic<uint32_t>* word, int op, uint32_t value)
{
    static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t) && std::atomic<uint32_t>::is_always_lock_free);
    return syscall(SYS_futex, reinterpret_cast<uint32_t*>(word), op | FUTEX_PRIVATE_FLAG, value, nullptr, nullptr, 0);
}

} // namespace

uint32_t AssignThreadTag()
{
    // Never given twice (a thread that ended holding a lock must not make a later one its holder).
    static std::atomic<uint32_t> s_nextTag{1};
    uint32_t tag = s_nextTag.fetch_add(1);
    if (tag == 0) {
        tag = s_nextTag.fetch_add(1);
    }
    t_threadTag = tag;
    return tag;
}

void CriticalSection::Initialize()
{
    m_state.store(kFree);
    m_owner.store(0);
    m_depth = 0;
}

void CriticalSection::Delete()
{
    m_owner.store(0);
    m_depth = 0;
}

bool CriticalSection::TryEnter()
{
    const uint32_t self = CurrentThreadTag();
    if (m_owner.load(std::memory_order_relaxed) == self) {
        ++m_depth;
        return true;
    }
    uint32_t expected = kFree;
    if (!m_state.compare_exchange_strong(expected, kHeld, std::memory_order_acquire, std::memory_order_relaxed)) {
        return false;
    }
    m_owner.store(self, std::memory_order_relaxed);
    m_depth = 1;
    return true;
}

void CriticalSection::EnterContended()
{
    // Holders keep a lock for a short while: spin a little before sleeping.
    for (int i = 0; i < 100; ++i) {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
        uint32_t expected = kFree;
        if (m_state.load(std::memory_order_relaxed) == kFree &&
            m_state.compare_exchange_strong(expected, kHeld, std::memory_order_acquire, std::memory_order_relaxed)) {
            return;
        }
    }
    // Marked as having waiters from here on, so that the holder's Leave wakes one.
    while (m_state.exchange(kHeldWithWaiters, std::memory_order_acquire) != kFree) {
        Futex(&m_state, FUTEX_WAIT, kHeldWithWaiters);
    }
}

void CriticalSection::WakeOne()
{
    Futex(&m_state, FUTEX_WAKE, 1);
}

void Sleep(uint32_t ms)
{
    timespec ts{time_t(ms / 1000), long(ms % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) == -1 && errno == EINTR) {
    }
}

} // namespace host
