/*
 * Runs the thread, critical section and event primitives with real threads, so exclusion, wake-ups
 * and ownership are tested under contention. Results are gathered in atomics, in data guarded by
 * the lock under test, or in plain variables read after the threads have ended. Many waits have no
 * time limit, so a lost wake shows up as a hang rather than as a failed expectation.
 */
#include "host/thread.h"

#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct Shared {
    host::CriticalSection lock;
    uint64_t counter = 0; // guarded by lock
};

// The increment is a plain read and write, so two threads inside the lock at once could lose
// counts. Both Leave calls are needed: after the first, the depth is still one and the lock stays
// held.
uint32_t Hammer(void* arg)
{
    Shared* s = static_cast<Shared*>(arg);
    for (int i = 0; i < 200000; ++i) {
        s->lock.Enter();
        s->lock.Enter(); // recursive, as the heap under an allocating caller takes it
        s->counter += 1;
        s->lock.Leave();
        s->lock.Leave();
    }
    return 0;
}

} // namespace

TEST(HostThreadTest, CriticalSectionExcludesOtherThreadsAndNests)
{
    Shared s;
    s.lock.Initialize();
    std::vector<host::ThreadHandle*> threads;
    for (int i = 0; i < 4; ++i) {
        // Created suspended so that all four threads exist before one starts counting; resuming
        // them together makes contention likely.
        host::ThreadHandle* t = host::CreateThreadSuspended(&Hammer, &s, 0, nullptr);
        ASSERT_NE(t, nullptr);
        threads.push_back(t);
    }
    for (host::ThreadHandle* t : threads) {
        host::ResumeThread(t);
    }
    for (host::ThreadHandle* t : threads) {
        // The threads use the Shared object on this stack, so they must have finished before the
        // test returns. CloseThread does not wait; it just drops the handle's reference.
        EXPECT_TRUE(host::WaitThread(t, host::kInfinite));
        host::CloseThread(t);
    }
    EXPECT_EQ(s.counter, 4u * 200000u);
    EXPECT_TRUE(s.lock.TryEnter()); // free again after all the contention
    s.lock.Leave();
    s.lock.Delete();
}

TEST(HostThreadTest, CriticalSectionHeldElsewhereRefusesTryEnterAndIgnoresForeignLeave)
{
    host::CriticalSection lock;
    lock.Initialize();
    lock.Enter();
    lock.Enter();
    // Starts as true so that the false expected below can only come from the TryEnter call.
    std::atomic<bool> tried{true};
    std::thread other([&] {
        tried = lock.TryEnter();
        lock.Leave(); // not the holder: ignored
    });
    other.join();
    EXPECT_FALSE(tried.load());
    // Takes the depth from two to one. Had the foreign Leave counted, the lock would be free now
    // and the next TryEnter would succeed.
    lock.Leave();
    std::thread again([&] { tried = lock.TryEnter(); }); // still held once by this thread
    again.join();
    EXPECT_FALSE(tried.load());
    lock.Leave();
    std::thread last([&] {
        tried = lock.TryEnter();
        lock.Leave();
    });
    last.join();
    EXPECT_TRUE(tried.load());
    lock.Delete();
}

TEST(HostThreadTest, ThreadTagsDifferBetweenThreadsAndStayPerThread)
{
    uint32_t mine = host::CurrentThreadTag();
    EXPECT_NE(mine, 0u);
    EXPECT_EQ(host::CurrentThreadTag(), mine);
    uint32_t theirs = 0;
    std::thread t([&] { theirs = host::CurrentThreadTag(); });
    t.join();
    EXPECT_NE(theirs, 0u);
    EXPECT_NE(theirs, mine);
}

TEST(HostThreadTest, SetManualEventReleasesEveryWaiterAndStaysSet)
{
    host::EventHandle* e = host::CreateEvent(true, false);
    ASSERT_NE(e, nullptr);
    EXPECT_FALSE(host::WaitEvent(e, 0));
    std::atomic<int> woken{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i) {
        waiters.emplace_back([&] {
            if (host::WaitEvent(e, host::kInfinite)) {
                ++woken;
            }
        });
    }
    // May run before some waiters have begun to wait. That is harmless with a manual event: it
    // stays set, so late arrivals pass straight through.
    host::SetEvent(e);
    for (std::thread& t : waiters) {
        t.join();
    }
    EXPECT_EQ(woken.load(), 3);
    EXPECT_TRUE(host::WaitEvent(e, 0));
    host::ResetEvent(e);
    EXPECT_FALSE(host::WaitEvent(e, 0));
    host::CloseEvent(e);

    host::EventHandle* automatic = host::CreateEvent(false, true);
    EXPECT_TRUE(host::WaitEvent(automatic, 0));
    EXPECT_FALSE(host::WaitEvent(automatic, 0)); // taken by the first wait
    host::CloseEvent(automatic);
}

// Two threads hand a turn back and forth through two auto-reset events: a lost wake would hang,
// a set taken twice would let a side run out of turn.
TEST(HostThreadTest, AutoResetEventsHandTurnsOverWithoutLossOrDoubling)
{
    host::EventHandle* ping = host::CreateEvent(false, false);
    host::EventHandle* pong = host::CreateEvent(false, false);
    ASSERT_NE(ping, nullptr);
    ASSERT_NE(pong, nullptr);
    constexpr int kTurns = 50000;
    std::atomic<int> turn{0};
    bool inOrder = true;
    std::thread other([&] {
        for (int i = 0; i < kTurns; ++i) {
            host::WaitEvent(ping, host::kInfinite);
            // The shared count proves the alternation: this side must find odd values and the main
            // thread even ones. For i = 0 they see 1 and 0, for i = 1 they see 3 and 2.
            if (turn.fetch_add(1) != 2 * i + 1) {
                inOrder = false;
            }
            host::SetEvent(pong);
        }
    });
    for (int i = 0; i < kTurns; ++i) {
        if (turn.fetch_add(1) != 2 * i) {
            inOrder = false;
        }
        host::SetEvent(ping);
        host::WaitEvent(pong, host::kInfinite);
    }
    other.join();
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(turn.load(), 2 * kTurns);
    EXPECT_FALSE(host::WaitEvent(ping, 20)); // nothing left over: the timed wait runs out
    host::CloseEvent(ping);
    host::CloseEvent(pong);
}

// Each set of an auto-reset event releases one sleeper, whichever it is; none is lost.
TEST(HostThreadTest, EachSetOfAnAutoResetEventReleasesOneSleeper)
{
    host::EventHandle* e = host::CreateEvent(false, false);
    ASSERT_NE(e, nullptr);
    std::atomic<int> woken{0};
    std::vector<std::thread> sleepers;
    for (int i = 0; i < 4; ++i) {
        sleepers.emplace_back([&] {
            if (host::WaitEvent(e, host::kInfinite)) {
                ++woken;
            }
        });
    }
    for (int released = 1; released <= 4; ++released) {
        host::SetEvent(e);
        // The release must be seen before the next set. Sets do not add up, so two in a row could
        // merge into one and leave a sleeper waiting forever.
        while (woken.load() < released) {
            host::Sleep(1);
        }
        // Gives a second sleeper, woken by mistake, time to count itself before the check.
        host::Sleep(5);
        EXPECT_EQ(woken.load(), released);
    }
    for (std::thread& t : sleepers) {
        t.join();
    }
    host::CloseEvent(e);
}
