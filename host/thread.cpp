#include "host/thread.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>

#include <limits.h>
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

struct EventHandle {
    pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
    pthread_cond_t cond{};
    bool manual = false;
    std::atomic<bool> set{false}; // written under the mutex; read without it while spinning
};

EventHandle* CreateEvent(bool manualReset, bool initiallySet)
{
    EventHandle* e = NewHostObject<EventHandle>();
    if (e == nullptr) {
        return nullptr;
    }
    InitMonotonicCond(&e->cond);
    e->manual = manualReset;
    e->set = initiallySet;
    return e;
}

void SetEvent(EventHandle* e)
{
    pthread_mutex_lock(&e->mutex);
    e->set = true;
    if (e->manual) {
        pthread_cond_broadcast(&e->cond);
    } else {
        pthread_cond_signal(&e->cond);
    }
    pthread_mutex_unlock(&e->mutex);
}

void ResetEvent(EventHandle* e)
{
    pthread_mutex_lock(&e->mutex);
    e->set = false;
    pthread_mutex_unlock(&e->mutex);
}

bool WaitEvent(EventHandle* e, uint32_t timeoutMs)
{
    // A file-system round trip is a few microseconds of work on the other thread: a short spin
    // saves two sleeps and wake-ups on it.
    for (int i = 0; i < 2000 && !e->set.load(std::memory_order_acquire); ++i) {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }
    timespec deadline = DeadlineAfter(timeoutMs == kInfinite ? 0 : timeoutMs);
    pthread_mutex_lock(&e->mutex);
    while (!e->set) {
        if (timeoutMs == kInfinite) {
            pthread_cond_wait(&e->cond, &e->mutex);
        } else if (pthread_cond_timedwait(&e->cond, &e->mutex, &deadline) == ETIMEDOUT) {
            break;
        }
    }
    bool ok = e->set;
    if (ok && !e->manual) {
        e->set = false;
    }
    pthread_mutex_unlock(&e->mutex);
    return ok;
}

void CloseEvent(EventHandle* e)
{
    if (e == nullptr) {
        return;
    }
    pthread_cond_destroy(&e->cond);
    pthread_mutex_destroy(&e->mutex);
    DeleteHostObject(e);
}

static_assert(sizeof(pthread_mutex_t) <= 64, "critical section storage too small");

void CriticalSection::Initialize()
{
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(reinterpret_cast<pthread_mutex_t*>(m_storage), &attr);
    pthread_mutexattr_destroy(&attr);
}

void CriticalSection::Delete()
{
    pthread_mutex_destroy(reinterpret_cast<pthread_mutex_t*>(m_storage));
}

void CriticalSection::Enter()
{
    pthread_mutex_lock(reinterpret_cast<pthread_mutex_t*>(m_storage));
}

void CriticalSection::Leave()
{
    pthread_mutex_unlock(reinterpret_cast<pthread_mutex_t*>(m_storage));
}

bool CriticalSection::TryEnter()
{
    return pthread_mutex_trylock(reinterpret_cast<pthread_mutex_t*>(m_storage)) == 0;
}

void Sleep(uint32_t ms)
{
    timespec ts{time_t(ms / 1000), long(ms % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) == -1 && errno == EINTR) {
    }
}

} // namespace host
