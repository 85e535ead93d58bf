#pragma once

#include <cstddef>
#include <cstdint>

// Threads, events, locks and sleeping for the engine, over the platform's own threads.
namespace host {

constexpr uint32_t kInfinite = 0xFFFFFFFFu;
constexpr uint32_t kStillActive = 259; // exit code of a thread that has not ended

struct ThreadHandle;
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

// A recursive lock that lives inside its owner. Initialize before use, Delete after.
class CriticalSection {
public:
    void Initialize();
    void Delete();
    void Enter();
    void Leave();
    bool TryEnter();

private:
    alignas(16) unsigned char m_storage[64] = {};
};

void Sleep(uint32_t ms);

} // namespace host
