#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

// Threads, events, locks and sleeping for the engine, over the platform's own threads.
namespace host {

constexpr uint32_t kInfinite = 0xFFFFFFFFu;
constexpr uint32_t kStillActive = 259; // exit code of a thread that has not ended

struct ThreadHandle;
// A plain pointer: the new thread calls it with its argument, as the system's thread start does.
using ThreadProc = uint32_t (*)(void* arg);

// Starts a thread that waits before calling proc until ResumeThread. stackSize 0 takes the default.
// Null when the thread cannot be made.
ThreadHandle* CreateThreadSuspended(ThreadProc proc, void* arg, size_t stackSize, uint32_t* outThreadId);
void ResumeThread(ThreadHandle* thread);
// priority -15 (idle) .. 15 (time-critical). Lowering is applied to the thread; raising is kept as a
// request only when the process may not raise it. Returns false for a bad value.
bool SetThreadPriority(ThreadHandle* thread, int priority);
int GetThreadPriority(const ThreadHandle* thread);
// Names the calling thread (shown by debuggers); longer names are cut.
void SetCurrentThreadName(const char* name);
// Waits for the thread to end (timeout in ms, kInfinite without limit); true when it ended.
bool WaitThread(ThreadHandle* thread, uint32_t timeoutMs);
// The thread's exit code, kStillActive while it runs.
uint32_t GetThreadExitCode(const ThreadHandle* thread);
// Gives up the handle; a running thread goes on and cleans up after itself.
void CloseThread(ThreadHandle* thread);
uint32_t GetCurrentThreadId();

// An event, auto-reset or manual-reset.
struct EventHandle;
EventHandle* CreateEvent(bool manualReset, bool initiallySet);
void SetEvent(EventHandle* event);
void ResetEvent(EventHandle* event);
// true when the event was set within the timeout.
bool WaitEvent(EventHandle* event, uint32_t timeoutMs);
void CloseEvent(EventHandle* event);

// A small number of the calling thread, never 0, unique among the threads alive.
uint32_t AssignThreadTag();
inline thread_local uint32_t t_threadTag = 0;
inline uint32_t CurrentThreadTag()
{
    uint32_t tag = t_threadTag;
    return tag != 0 ? tag : AssignThreadTag();
}

// A recursive lock that lives inside its owner. Initialize before use, Delete after. Taking a free
// lock is one atomic exchange each way, inline: the engine heap takes it for every allocation.
// Leave from a thread that does not hold it is ignored.
class CriticalSection {
public:
    void Initialize();
    void Delete();
    void Enter()
    {
        const uint32_t self = CurrentThreadTag();
        if (m_owner.load(std::memory_order_relaxed) == self) {
            ++m_depth;
            return;
        }
        uint32_t expected = kFree;
        if (!m_state.compare_exchange_strong(expected, kHeld, std::memory_order_acquire, std::memory_order_relaxed)) {
            EnterContended();
        }
        m_owner.store(self, std::memory_order_relaxed);
        m_depth = 1;
    }
    void Leave()
    {
        if (m_owner.load(std::memory_order_relaxed) != CurrentThreadTag()) {
            return;
        }
        if (--m_depth != 0) {
            return;
        }
        m_owner.store(0, std::memory_order_relaxed);
        if (m_state.exchange(kFree, std::memory_order_release) == kHeldWithWaiters) {
            WakeOne();
        }
    }
    bool TryEnter();

private:
    enum : uint32_t { kFree = 0, kHeld = 1, kHeldWithWaiters = 2 };
    void EnterContended();
    void WakeOne();

    std::atomic<uint32_t> m_state{kFree};
    std::atomic<uint32_t> m_owner{0}; // the holder's thread tag, 0 when free
    uint32_t m_depth = 0;             // written only by the holder
};

void Sleep(uint32_t ms);

} // namespace host
