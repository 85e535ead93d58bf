/*
 * Drives the frame step, the functions it calls and the shell's waits on the headless host, where
 * the tests move the clock and queue the input. The display, callback and port-hook doubles append
 * short names to one log, so the order across them can be compared as a single list. Timing tests
 * read the host clock before and after a wait and check the difference against bounds.
 */
#include "platform/frame_step.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/clock.h"
#include "host/window.h"
#include "platform/callback_list.h"
#include "platform/main_window.h"
#include "platform/message_pump.h"
#include "platform/resources/file_wait.h"
#include "platform/tests/shell_fixture.h"

namespace {

// Shared by the display, the callbacks and the hook lambdas. SetUp empties it, and tests empty it
// again after their preparation, so that entries such as "a.register" stay out of the compared
// list.
std::vector<std::string> s_log;

class CLoggingDisplay final : public CShellDisplayBase {
public:
    bool HasScreens() override { return true; }
    void DrawTopScreenSprites() override { s_log.push_back("draw"); }
    bool HasMemoryDc() override { return true; }
    void Present() override { s_log.push_back("present"); }
    void CallFrameListeners() override { s_log.push_back("listeners"); }
    void FireTimers() override { s_log.push_back("timers"); }
    void HandleInputMessage(uint32_t, uintptr_t, intptr_t) override { s_log.push_back("input"); }
    int GetSimdLevel() override { return 0x200; }
};

// With leaveOnFrame the callback takes itself out of the list from inside its own OnFrame, while
// BroadcastFrame is still going through that list. Its frame entry is logged first, so the log
// reads "b.frame", "b.unregister".
class CLogCallback final : public CCallbackBase {
public:
    explicit CLogCallback(std::string name, bool leaveOnFrame = false) : m_name(std::move(name)), m_leave(leaveOnFrame)
    {
    }
    void OnRegister() override { s_log.push_back(m_name + ".register"); }
    void OnUnregister() override { s_log.push_back(m_name + ".unregister"); }
    void OnFrame() override
    {
        s_log.push_back(m_name + ".frame");
        if (m_leave) {
            UnregisterCallback(this, GetCallbackList());
        }
    }

private:
    std::string m_name;
    bool m_leave;
};

class CListener final : public IFrameListener {
public:
    void OnFrameTime(float seconds) override { times.push_back(seconds); }
    std::vector<float> times;
};

class CTimerView final : public ITimerTarget {
public:
    void OnTimer(int id, uint32_t count) override { calls.push_back({id, count}); }
    std::vector<std::pair<int, uint32_t>> calls;
};

class FrameStepTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        s_log.clear();
        ASSERT_NE(MakeWindow(false), nullptr);
        host::headless::SetIdleClockStep(0);
    }
};

// No display is installed here, since ShellTest::SetUp sets it to null. The key left in the input
// queue shows that the step returned before pumping; a result of 0 alone would look the same as an
// ordinary step.
TEST_F(FrameStepTest, BeforeTheEngineRunsTheStepDoesNothing)
{
    host::PostMessage(GetMainWindow(), WM_QUIT + 0x7000, 0, 0);
    host::headless::PushKey('A', true);
    EXPECT_EQ(FrameStep(), 0);
    EXPECT_EQ(host::headless::PendingInputCount(), 1) << "nothing was pumped";
}

TEST_F(FrameStepTest, OneStepRunsItsServicesInOrder)
{
    CLoggingDisplay display;
    SetShellDisplay(&display);
    static bool s_online = false;
    m_hooks.onPumpRpc = [] { s_log.push_back("rpc"); };
    m_hooks.onUpdateSound = [] { s_log.push_back("sound"); };
    m_hooks.onlineStarted = [] { return s_online; };
    m_hooks.onOnlineUpdate = [] { s_log.push_back("online"); };
    CreateCallbackList();
    CLogCallback a("a");
    RegisterCallback(GetCallbackList(), &a);
    PumpMessages(); // the first paint
    host::headless::PushKey('A', true);
    s_log.clear();

    EXPECT_EQ(FrameStep(), 0);
    EXPECT_EQ(s_log,
              (std::vector<std::string>{"draw", "present", "rpc", "input", "listeners", "timers", "a.frame", "sound"}));
    s_online = true;
    s_log.clear();
    FrameStep();
    EXPECT_EQ(s_log.back(), "online");

    // While a file read waits inside a step, no game code runs from it.
    SetFileWaitActive(true);
    s_log.clear();
    FrameStep();
    // The listeners, timers and a.frame entries are gone, while drawing, rpc, sound and online go
    // on. No key was queued since the first step, so the missing "input" says nothing about how
    // input is treated during the wait.
    EXPECT_EQ(s_log, (std::vector<std::string>{"draw", "present", "rpc", "sound", "online"}));
    UnregisterCallback(&a, GetCallbackList());
}

TEST_F(FrameStepTest, QuitTakenByThePumpIsTheStepsResult)
{
    CFakeDisplay display;
    SetShellDisplay(&display);
    PumpMessages(); // the first paint
    display.presents = 0;
    host::PostQuitMessage(0);
    EXPECT_EQ(FrameStep(), 1);
    EXPECT_EQ(FrameStep(), 0);
    EXPECT_EQ(display.presents, 2) << "every step presents";
}

TEST_F(FrameStepTest, ListenersGetZeroFirstThenElapsedSeconds)
{
    FrameListenerTable table;
    CListener a, b;
    table.slots[0] = &a;
    table.slots[5] = &b;
    // The first call has no earlier time to measure from and hands out 0. After that the
    // milliseconds since the last call are given in seconds: 250 becomes 0.25 and 16 becomes
    // 0.016.
    CallFrameListenerTable(table);
    host::headless::AdvanceClock(250);
    CallFrameListenerTable(table);
    host::headless::AdvanceClock(16);
    CallFrameListenerTable(table);
    EXPECT_EQ(a.times, (std::vector<float>{0.0f, 0.25f, 0.016f}));
    EXPECT_EQ(b.times, a.times);
}

// Once a timer is late, its count is lateBy / period + 1 and its due time moves by count * period.
// With period 100 and 550 late that is 5 + 1 = 6, and due goes from now - 550 to now + 50, so a
// second call at the same clock finds nothing to fire.
TEST_F(FrameStepTest, SoftwareTimersDeliverMissedPeriodsAsOneCount)
{
    struct Case {
        int period;
        uint32_t lateBy; // now - due
        uint32_t count;
        uint32_t dueMovedBy;
    };
    const Case cases[] = {
        {100, 0, 0, 0},     // due == now: not yet (strictly earlier only)
        {100, 1, 1, 100},   // just late
        {100, 550, 6, 600}, // 5.5 periods late: once, with 6
        {0, 5, 6, 6},       // period 0 counts as 1, and steps as 1
        {-3, 2, 3, 3},
    };
    for (const Case& c : cases) {
        SoftwareTimerTable table;
        CTimerView view;
        uint32_t now = host::TimeGetTime();
        // Id 7 sits in slot 2, so the id handed to OnTimer is seen to come from the entry and not
        // from its index.
        table.timers[2] = {7, c.period, now - c.lateBy, &view};
        FireSoftwareTimerTable(table);
        if (c.count == 0) {
            EXPECT_TRUE(view.calls.empty()) << c.period << " " << c.lateBy;
            continue;
        }
        ASSERT_EQ(view.calls.size(), 1u) << c.period << " " << c.lateBy;
        EXPECT_EQ(view.calls[0].first, 7);
        EXPECT_EQ(view.calls[0].second, c.count) << c.period << " " << c.lateBy;
        EXPECT_EQ(table.timers[2].due, now - c.lateBy + c.dueMovedBy) << c.period << " " << c.lateBy;
        // Back on the grid: the next step fires nothing until the clock passes the new due time.
        FireSoftwareTimerTable(table);
        EXPECT_EQ(view.calls.size(), 1u);
    }
}

TEST_F(FrameStepTest, CallbackThatUnregistersItselfDoesNotStopTheOthers)
{
    CreateCallbackList();
    CLogCallback a("a"), b("b", true), c("c");
    RegisterCallback(GetCallbackList(), &a);
    RegisterCallback(GetCallbackList(), &b);
    RegisterCallback(GetCallbackList(), &c);
    s_log.clear();
    BroadcastFrame();
    BroadcastFrame();
    // b drops out during the first broadcast, c behind it still gets its frame, and the second
    // broadcast reaches a and c.
    EXPECT_EQ(s_log, (std::vector<std::string>{"a.frame", "b.frame", "b.unregister", "c.frame", "a.frame", "c.frame"}));
    EXPECT_EQ(GetCallbackCount(GetCallbackList()), 2);
    UnregisterCallback(&b, GetCallbackList()); // not in the list: ignored
    EXPECT_EQ(GetCallbackCount(GetCallbackList()), 2);
    UnregisterCallback(&a, GetCallbackList());
    UnregisterCallback(&c, GetCallbackList());
    EXPECT_EQ(GetCallbackCount(GetCallbackList()), 0);
}

TEST_F(FrameStepTest, PacedWaitTakesAtLeastSixteenMillisecondsAndKeepsAQuit)
{
    CFakeDisplay display;
    SetShellDisplay(&display);
    display.InputFlags() = 0x20;
    uint32_t start = host::TimeGetTime();
    host::PostQuitMessage(0);
    PacedWait();
    EXPECT_GE(host::TimeGetTime() - start, 16u);
    EXPECT_LE(host::TimeGetTime() - start, 17u);
    EXPECT_EQ(PumpMessages(), 1) << "a quit seen while pacing is not lost";
    PacedWait();
    EXPECT_EQ(display.InputFlags() & 0x20u, 0u);
}

// The result tells the two ends apart: 1 for the timeout, 0 for input. The press stamped start +
// 500 is not seen before the clock gets there, so the last wait runs for about half a second.
TEST_F(FrameStepTest, WaitForClickOrTimeoutEndsAfterTwoSecondsOrOnInput)
{
    CFakeDisplay display;
    SetShellDisplay(&display);
    host::headless::SetIdleClockStep(1);
    uint32_t start = host::TimeGetTime();
    EXPECT_EQ(WaitForClickOrTimeout(), 1);
    EXPECT_GT(host::TimeGetTime() - start, 2000u);
    EXPECT_LE(host::TimeGetTime() - start, 2002u);

    host::headless::SetKeyDown(VK_SPACE, true);
    start = host::TimeGetTime();
    EXPECT_EQ(WaitForClickOrTimeout(), 0);
    EXPECT_EQ(host::TimeGetTime(), start) << "a key held at entry ends it on the first pass";
    host::headless::SetKeyDown(VK_SPACE, false);

    start = host::TimeGetTime();
    host::headless::PushMouse(WM_LBUTTONDOWN, 1, 1, MK_LBUTTON, start + 500);
    EXPECT_EQ(WaitForClickOrTimeout(), 0);
    EXPECT_GE(host::TimeGetTime() - start, 500u);
    EXPECT_LT(host::TimeGetTime() - start, 600u);
}

// The bound of 12 * 16 means that 2 counted frames take at least 12 paced passes, six to a frame,
// or 192 ms.
TEST_F(FrameStepTest, WaitFramesOrClickCountsPacedPassesOrEndsOnAClick)
{
    CFakeDisplay display;
    SetShellDisplay(&display);
    EXPECT_EQ(WaitFramesOrClick(0), 0);
    uint32_t start = host::TimeGetTime();
    EXPECT_EQ(WaitFramesOrClick(2), 0);
    EXPECT_GE(host::TimeGetTime() - start, 12u * 16u);

    // A click is waited out until release, then ends the wait.
    start = host::TimeGetTime();
    host::headless::PushMouse(WM_RBUTTONDOWN, 1, 1, MK_RBUTTON, start + 20);
    host::headless::PushMouse(WM_RBUTTONUP, 1, 1, 0, start + 300);
    // Pressed at 20 ms and released at 300, the click ends the wait after the release. Running out
    // the count of 100 would take at least 100 * 6 * 16 = 9600 ms.
    EXPECT_EQ(WaitFramesOrClick(100), 1);
    EXPECT_GE(host::TimeGetTime() - start, 300u);
    EXPECT_LT(host::TimeGetTime() - start, 400u);
}

} // namespace
