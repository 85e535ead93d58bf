/*
 * Checks how raw input becomes window messages, from mouse, keys, touch and text up to timers and
 * cursor clipping. Tests push events into the headless host, and Drain pumps them to InputProc,
 * which records the relevant messages in the shared s_seen list before passing them on to
 * DefWindowProc. Time is simulated: RunFor advances the clock in small steps and pumps after each
 * one. SetUp clears the shared state and registers the window classes, and Make has to create a
 * window before events are pushed. The tests then compare the recorded list with the exact
 * sequence expected.
 */
#include "host/input.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/clock.h"
#include "host/display.h"
#include "host/headless/headless.h"

namespace {

// A snapshot of one message taken while it was being handled. The extra info and the time belong
// to that moment, and so do the touch and gesture details, so they are copied here and not looked
// up later.
struct Seen {
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
    uint32_t extra;
    uint32_t time;
    // Read while the message is handled (DefWindowProc closes the handles).
    std::vector<host::TOUCHINPUT> touches;
    host::GESTUREINFO gesture;
    host::GESTURENOTIFYSTRUCT notify;
};

// Filled by InputProc, which has no access to the fixture, hence a global. SetUp and Make clear
// it, and so do tests that check several stages.
std::vector<Seen> s_seen;
bool s_blockPanOnNotify = false;

// Records before calling DefWindowProc, for two reasons: that call closes touch and gesture
// handles, and messages it produces itself, such as the WM_CHAR pair after a WM_IME_CHAR, must
// come later in the list.
intptr_t InputProc(host::WindowHandle w, uint32_t m, uintptr_t wp, intptr_t lp)
{
    Seen s{m, wp, lp, host::GetMessageExtraInfo(), host::TimeGetTime(), {}, {}, {}};
    if (m == WM_TOUCH) {
        // The low word of wParam is the number of contacts, and the array must have room for that
        // many before it is filled.
        s.touches.resize(LOWORD(wp));
        EXPECT_TRUE(host::GetTouchInputInfo(lp, LOWORD(wp), s.touches.data(), sizeof(host::TOUCHINPUT)));
    } else if (m == WM_GESTURE) {
        EXPECT_TRUE(host::GetGestureInfo(lp, &s.gesture));
    } else if (m == WM_GESTURENOTIFY) {
        // lParam is a pointer to the sender's structure, so the content is copied while the
        // message is being handled.
        s.notify = *reinterpret_cast<const host::GESTURENOTIFYSTRUCT*>(lp);
        // Changing the configuration inside the notify is early enough to affect the finger that
        // has just landed.
        if (s_blockPanOnNotify) {
            const host::GESTURECONFIG noPan{GID_PAN, 0, GC_PAN};
            host::SetGestureConfig(w, 0, 1, &noPan, sizeof(noPan));
        }
    }
    // Other messages, such as those about painting or activation, are left out so that the tests
    // can compare complete lists.
    if ((m >= WM_MOUSEMOVE && m <= WM_MOUSEWHEEL) || m == WM_TOUCH || m == WM_GESTURE || m == WM_TIMER ||
        (m >= WM_KEYDOWN && m <= WM_SYSKEYUP) || m == WM_GESTURENOTIFY || m == WM_IME_CHAR || m == WM_CHAR ||
        (m >= WM_IME_STARTCOMPOSITION && m <= WM_IME_COMPOSITION)) {
        s_seen.push_back(s);
    }
    return host::DefWindowProc(w, m, wp, lp);
}

// In C++20 u8 literals have the type char8_t, which does not convert to the char pointer the host
// functions take.
const char* Utf8(const char8_t* s)
{
    return reinterpret_cast<const char*>(s);
}

class InputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(host::headless::IsActive());
        host::headless::Reset();
        s_seen.clear();
        s_blockPanOnNotify = false;
        // Two classes with the same procedure; only DBL has CS_DBLCLKS, picked by its first
        // letter.
        for (const char* name : {"PLAIN", "DBL"}) {
            host::WindowClass wc;
            wc.proc = InputProc;
            wc.className = name;
            wc.style = name[0] == 'D' ? CS_DBLCLKS : 0;
            ASSERT_TRUE(host::RegisterClass(wc));
        }
        // No time may pass while the queue is idle, since the timer and double-click tests count
        // exact milliseconds.
        host::headless::SetIdleClockStep(0);
    }
    void TearDown() override { host::headless::Reset(); }

    // The window's corner is at (100, 50) on the screen and a popup has no frame, so client point
    // (10, 20) is screen point (110, 70). Messages caused by the creation are pumped and dropped,
    // so a test starts with an empty list.
    host::WindowHandle Make(const char* className = "DBL")
    {
        host::WindowHandle w = host::CreateWindowEx(0, className, "t", WS_POPUP | WS_VISIBLE, 100, 50, 640, 480);
        Drain();
        s_seen.clear();
        return w;
    }
    void Drain()
    {
        host::Msg m;
        while (host::PeekMessage(&m)) {
            host::TranslateMessage(&m);
            host::DispatchMessage(&m);
        }
    }
    // Runs the clock on in steps, dispatching as it goes.
    void RunFor(uint32_t ms, uint32_t step = 5)
    {
        // The step sets the precision: with 1 an event or timer is handled in its own millisecond,
        // with 5 it may be handled up to 4 ms late. A length that is not a multiple of the step is
        // rounded up.
        for (uint32_t t = 0; t < ms; t += step) {
            host::headless::AdvanceClock(step);
            Drain();
        }
    }
    std::vector<uint32_t> Messages() const
    {
        std::vector<uint32_t> r;
        for (const Seen& s : s_seen) {
            r.push_back(s.message);
        }
        return r;
    }
};

TEST_F(InputTest, MouseEventsBecomeMessagesWithKeyFlagsAndClientPoints)
{
    Make();
    host::headless::PushMouseMove(10, 20);
    host::headless::PushMouseButton(0, true, 10, 20);
    host::headless::PushMouseButton(1, true, 12, 20); // moves there first
    host::headless::PushMouseButton(1, false, 12, 20);
    host::headless::PushKey(VK_SHIFT, true);
    host::headless::PushMouseButton(2, true, 12, 20);
    host::headless::PushMouseButton(2, false, 12, 20);
    // Two notches towards the user: 2 * -120 gives the -240 in the high word of wParam.
    host::headless::PushWheel(-2);
    host::headless::PushMouseButton(0, false, 12, 20);
    Drain();
    struct Expect {
        uint32_t message;
        uintptr_t wParam;
        intptr_t lParam;
    };
    // Client points for most messages. The wheel message alone uses the screen, so (12, 20)
    // becomes (100 + 12, 50 + 20) = (112, 70).
    const intptr_t at1 = MAKELPARAM(10, 20), at2 = MAKELPARAM(12, 20);
    const Expect expected[] = {
        {WM_MOUSEMOVE, 0, at1},
        {WM_LBUTTONDOWN, MK_LBUTTON, at1},
        {WM_MOUSEMOVE, MK_LBUTTON, at2},
        {WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON, at2}, // the flags show the state after the change
        {WM_RBUTTONUP, MK_LBUTTON, at2},
        {WM_KEYDOWN, VK_SHIFT, 0x002A0001},
        {WM_MBUTTONDOWN, MK_LBUTTON | MK_SHIFT | MK_MBUTTON, at2},
        {WM_MBUTTONUP, MK_LBUTTON | MK_SHIFT, at2},
        {WM_MOUSEWHEEL, MAKEWPARAM(MK_LBUTTON | MK_SHIFT, -240), MAKELPARAM(112, 70)}, // a screen point
        {WM_LBUTTONUP, MK_SHIFT, at2},
    };
    // Has to stop the test on a mismatch, because the loop below indexes both lists with the same
    // counter.
    ASSERT_EQ(s_seen.size(), std::size(expected));
    for (size_t i = 0; i < s_seen.size(); ++i) {
        EXPECT_EQ(s_seen[i].message, expected[i].message) << i;
        EXPECT_EQ(s_seen[i].wParam, expected[i].wParam) << i;
        EXPECT_EQ(s_seen[i].lParam, expected[i].lParam) << i;
        EXPECT_EQ(s_seen[i].extra, 0u) << "not from touch";
    }
}

// One key event with the keys already held before it. For example, X released under Alt gives
// 0xE02D0001: up, was down and Alt make the 0xE0, 0x2D is the scan code and 1 the repeat count.
struct KeyCase {
    int held; // a key down before, 0 for none
    int held2;
    int vk;
    bool down, repeat;
    uint32_t message;
    int wParam;
    uint32_t lParam;
};

// lParam: repeat 1 | scan code << 16 | extended << 24 | Alt << 29 | was down << 30 | up << 31.
constexpr KeyCase kKeyCases[] = {
    {0, 0, 'A', true, false, WM_KEYDOWN, 'A', 0x001E0001},
    {'A', 0, 'A', false, false, WM_KEYUP, 'A', 0xC01E0001},
    {'A', 0, 'A', true, true, WM_KEYDOWN, 'A', 0x401E0001}, // auto-repeat
    {0, 0, '0', true, false, WM_KEYDOWN, '0', 0x000B0001},
    {0, 0, VK_RSHIFT, true, false, WM_KEYDOWN, VK_SHIFT, 0x00360001},     // sided key, generic code
    {0, 0, VK_RCONTROL, true, false, WM_KEYDOWN, VK_CONTROL, 0x011D0001}, // extended
    {0, 0, VK_LEFT, true, false, WM_KEYDOWN, VK_LEFT, 0x014B0001},
    {0, 0, VK_F1 + 10, true, false, WM_KEYDOWN, VK_F1 + 10, 0x00570001},
    {0, 0, VK_F10, true, false, WM_SYSKEYDOWN, VK_F10, 0x00440001}, // F10 is a system key
    {0, 0, VK_LMENU, true, false, WM_SYSKEYDOWN, VK_MENU, 0x20380001},
    {VK_LMENU, 0, VK_LMENU, false, false, WM_SYSKEYUP, VK_MENU, 0xC0380001}, // Alt no longer held
    {VK_LMENU, 0, 'X', true, false, WM_SYSKEYDOWN, 'X', 0x202D0001},
    {VK_LMENU, 0, 'X', false, false, WM_SYSKEYUP, 'X', 0xE02D0001},
    {VK_LMENU, VK_LCONTROL, 'X', true, false, WM_KEYDOWN, 'X', 0x202D0001}, // Ctrl+Alt is no system chord
    {VK_LCONTROL, 0, VK_LMENU, true, false, WM_KEYDOWN, VK_MENU, 0x20380001},
};

TEST_F(InputTest, KeysCarryTheSystemsCodesAndContextBits)
{
    for (const KeyCase& c : kKeyCases) {
        // Every row starts from a fresh host, so a key held for one row cannot change the flags of
        // the next.
        host::headless::Reset();
        SetUp();
        Make();
        for (int h : {c.held, c.held2}) {
            if (h != 0) {
                // Sets the key state without queuing an event, so the pushed key is the only
                // message recorded.
                host::headless::SetKeyDown(h, true);
            }
        }
        host::headless::PushKey(c.vk, c.down, 0, c.repeat);
        Drain();
        ASSERT_EQ(s_seen.size(), 1u) << "vk " << c.vk;
        EXPECT_EQ(s_seen[0].message, c.message) << "vk " << c.vk;
        EXPECT_EQ(s_seen[0].wParam, uintptr_t(c.wParam)) << "vk " << c.vk;
        EXPECT_EQ(uint32_t(s_seen[0].lParam), c.lParam) << std::hex << "vk " << c.vk;
    }
}

// Two clicks, the second moved by dx and dy and made gap milliseconds after the first, and the
// message its press must give.
struct DoubleClickCase {
    const char* why;
    const char* className;
    int firstButton, secondButton;
    int dx, dy;
    uint32_t gap;
    uint32_t secondMessage;
};

// The limits are inclusive: 2 pixels and 500 ms still make a double click, while 3 pixels or 501
// ms do not. The rows past a limit change just one condition, so a failure names its cause.
constexpr DoubleClickCase kDoubleClickCases[] = {
    {"quick and close", "DBL", 0, 0, 0, 0, 100, WM_LBUTTONDBLCLK},
    {"at the edge of the time and the rectangle", "DBL", 0, 0, 2, -2, 500, WM_LBUTTONDBLCLK},
    {"too far", "DBL", 0, 0, 3, 0, 100, WM_LBUTTONDOWN},
    {"too late", "DBL", 0, 0, 0, 0, 501, WM_LBUTTONDOWN},
    {"the class takes no double clicks", "PLAIN", 0, 0, 0, 0, 100, WM_LBUTTONDOWN},
    {"another button", "DBL", 0, 1, 0, 0, 100, WM_RBUTTONDOWN},
    {"the right button twice", "DBL", 1, 1, 0, 0, 100, WM_RBUTTONDBLCLK},
    {"the middle button twice", "DBL", 2, 2, 1, 1, 100, WM_MBUTTONDBLCLK},
};

TEST_F(InputTest, DoubleClicksFollowTheTimeTheRectangleAndTheClass)
{
    for (const DoubleClickCase& c : kDoubleClickCases) {
        host::headless::Reset();
        SetUp();
        Make(c.className);
        uint32_t t = host::TimeGetTime() + 1; // RunFor takes each event at its own time
        host::headless::PushClick(100, 100, t, c.firstButton);
        host::headless::PushClick(100 + c.dx, 100 + c.dy, t + c.gap, c.secondButton);
        RunFor(c.gap + 10, 1);
        std::vector<uint32_t> presses;
        for (const Seen& s : s_seen) {
            // Moves and releases are dropped, which leaves one entry per press.
            if (s.message != WM_MOUSEMOVE && s.message != WM_LBUTTONUP && s.message != WM_RBUTTONUP &&
                s.message != WM_MBUTTONUP) {
                presses.push_back(s.message);
            }
        }
        ASSERT_EQ(presses.size(), 2u) << c.why;
        EXPECT_EQ(presses[1], c.secondMessage) << c.why;
    }
}

// The presses are 50 ms apart, so the third is close enough to the second to pair with it. It must
// not: a double click uses up both its presses, and the third counts as a first press again.
TEST_F(InputTest, AThirdPressStartsANewPair)
{
    Make();
    uint32_t t = host::TimeGetTime();
    for (uint32_t i = 0; i < 4; ++i) {
        host::headless::PushClick(5, 5, t + 50 * i);
    }
    RunFor(200, 1);
    std::vector<uint32_t> presses;
    for (const Seen& s : s_seen) {
        if (s.message == WM_LBUTTONDOWN || s.message == WM_LBUTTONDBLCLK) {
            presses.push_back(s.message);
        }
    }
    EXPECT_EQ(presses, (std::vector<uint32_t>{WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}));
}

TEST_F(InputTest, SwappedButtonsMakeTheRightButtonPrimaryWhileTheKeyStateStaysPhysical)
{
    Make();
    host::SetMouseButtonsSwapped(true);
    EXPECT_EQ(host::GetSystemMetrics(host::SM_SWAPBUTTON), 1);
    host::headless::PushMouseButton(1, true, 10, 10);
    Drain();
    // Physical button 1 arrives as the left button, in the message as well as in the MK_ flag.
    ASSERT_EQ(Messages(), (std::vector<uint32_t>{WM_MOUSEMOVE, WM_LBUTTONDOWN}));
    EXPECT_EQ(s_seen[1].wParam, MK_LBUTTON);
    // A key that is down sets the top bit of the 16-bit result, which makes it negative.
    EXPECT_LT(host::GetAsyncKeyState(VK_RBUTTON), 0);
    EXPECT_EQ(host::GetAsyncKeyState(VK_LBUTTON), 0);
    host::headless::PushMouseButton(0, true, 10, 10);
    Drain();
    EXPECT_EQ(s_seen.back().message, WM_RBUTTONDOWN);
    host::headless::Reset();
    EXPECT_EQ(host::GetSystemMetrics(host::SM_SWAPBUTTON), 0) << "back to the setting";
}

TEST_F(InputTest, TimersFireAfterInputMostOverdueFirstAndOncePerLateness)
{
    host::WindowHandle w = Make();
    host::SetTimer(w, 1, 30);
    host::SetTimer(w, 2, 20);
    host::SetTimer(w, 3, 45);
    uint32_t start = host::TimeGetTime();
    // Steps of 1 ms let each timer fire at the very millisecond it is due, which the exact times
    // below rely on.
    RunFor(60, 1);
    std::vector<std::pair<uintptr_t, uint32_t>> fired;
    for (const Seen& s : s_seen) {
        fired.push_back({s.wParam, s.time - start});
    }
    // At 60 ms timers 1 (2 * 30) and 2 (3 * 20) are due together, and timer 1 goes first because
    // it was set first.
    EXPECT_EQ(fired,
              (std::vector<std::pair<uintptr_t, uint32_t>>{{2, 20}, {1, 30}, {2, 40}, {3, 45}, {1, 60}, {2, 60}}));

    // A long stall: each timer fires once, the most overdue first, and only after the input.
    s_seen.clear();
    // During this stall timer 2 alone falls due about 25 times, yet it may send only one message.
    // The key is pushed after the timers are overdue and still has to come first.
    host::headless::AdvanceClock(500);
    host::headless::PushKey('K', true);
    Drain();
    EXPECT_EQ(Messages(), (std::vector<uint32_t>{WM_KEYDOWN, WM_TIMER, WM_TIMER, WM_TIMER}));
    // Due at 80 (2), 90 (1) and 90 (3): a tie goes to the timer set first.
    EXPECT_EQ(s_seen[1].wParam, 2u);
    EXPECT_EQ(s_seen[2].wParam, 1u);
    EXPECT_EQ(s_seen[3].wParam, 3u);

    s_seen.clear();
    EXPECT_TRUE(host::KillTimer(w, 2));
    // The second call finds no such timer and must say so.
    EXPECT_FALSE(host::KillTimer(w, 2));
    host::DestroyWindow(w);
    // Timers 1 and 3 were still running when the window was destroyed, and 100 ms would be enough
    // for both to fire.
    RunFor(100);
    EXPECT_TRUE(s_seen.empty()) << "no timers for a dead window";
    EXPECT_FALSE(host::SetTimer(w, 9, 10));
}

TEST_F(InputTest, ATouchWindowGetsEveryContactInHundredthsAndThePrimaryAsTheMouse)
{
    host::WindowHandle w = Make();
    ASSERT_TRUE(host::RegisterTouchWindow(w, 0));
    // Starts at a value the call should not return, so the zero below proves that the flags were
    // written.
    uint32_t flags = 9;
    EXPECT_TRUE(host::IsTouchWindow(w, &flags));
    EXPECT_EQ(flags, 0u);
    host::headless::PushTouch(41, host::TouchPhase::kDown, 10, 20);
    host::headless::PushTouch(42, host::TouchPhase::kDown, 30, 40);
    host::headless::PushTouch(41, host::TouchPhase::kUp, 11, 20);
    host::headless::PushTouch(42, host::TouchPhase::kUp, 30, 40);
    Drain();
    // Contact 41 landed first and is the primary one, so only it produces mouse messages, each
    // time after its WM_TOUCH. Contact 42 gives WM_TOUCH alone, at its landing (entry 3) and at
    // its lift (entry 6).
    EXPECT_EQ(Messages(), (std::vector<uint32_t>{WM_TOUCH, WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_TOUCH, WM_TOUCH,
                                                 WM_LBUTTONUP, WM_TOUCH}));
    const Seen& first = s_seen[0];
    ASSERT_EQ(first.touches.size(), 1u);
    // (100 + 10) * 100 = 11000 across and (50 + 20) * 100 = 7000 down.
    EXPECT_EQ(first.touches[0].x, 11000) << "screen, in hundredths";
    EXPECT_EQ(first.touches[0].y, 7000);
    EXPECT_EQ(first.touches[0].dwFlags, TOUCHEVENTF_DOWN | TOUCHEVENTF_INRANGE | TOUCHEVENTF_PRIMARY);
    const Seen& second = s_seen[3];
    // Each message lists all the fingers on the glass, not just the one that changed; the resting
    // first finger is reported as a move.
    ASSERT_EQ(second.touches.size(), 2u);
    EXPECT_EQ(second.touches[0].dwFlags, TOUCHEVENTF_MOVE | TOUCHEVENTF_INRANGE | TOUCHEVENTF_PRIMARY);
    EXPECT_EQ(second.touches[1].dwFlags, TOUCHEVENTF_DOWN | TOUCHEVENTF_INRANGE);
    EXPECT_NE(second.touches[0].dwID, second.touches[1].dwID);
    // A lifted contact is no longer in range, so that flag is gone while the primary flag stays.
    EXPECT_EQ(s_seen[4].touches[0].dwFlags, TOUCHEVENTF_UP | TOUCHEVENTF_PRIMARY);
    ASSERT_EQ(s_seen[6].touches.size(), 1u) << "the lifted finger is gone";
    // The second finger does not become primary after the first has left.
    EXPECT_EQ(s_seen[6].touches[0].dwFlags, TOUCHEVENTF_UP);
    for (const Seen& s : s_seen) {
        if (s.message != WM_TOUCH) {
            // The signature that marks mouse messages made from touch is in the upper 24 bits, so
            // the low byte is masked off.
            EXPECT_EQ(s.extra & 0xFFFFFF00u, kTouchMessageSignature);
        }
    }
    EXPECT_EQ(s_seen[2].lParam, MAKELPARAM(10, 20));
    host::TOUCHINPUT t;
    EXPECT_FALSE(host::GetTouchInputInfo(first.lParam, 1, &t, sizeof(t))) << "DefWindowProc closed it";
    // A handle that was never given out is refused just like a closed one.
    EXPECT_FALSE(host::GetTouchInputInfo(12345, 1, &t, sizeof(t)));
    EXPECT_TRUE(host::UnregisterTouchWindow(w));
    EXPECT_FALSE(host::IsTouchWindow(w, nullptr));
}

TEST_F(InputTest, AnotherWindowGetsGesturesWithTheNotifyFirst)
{
    host::WindowHandle w = Make();
    uint32_t t = host::TimeGetTime();
    host::headless::PushTouch(1, host::TouchPhase::kDown, 10, 10, t);
    host::headless::PushTouch(1, host::TouchPhase::kMove, 40, 10, t + 200);
    // The finger rests for 200 ms before lifting, so the pan ends without inertia messages.
    host::headless::PushTouch(1, host::TouchPhase::kUp, 40, 10, t + 400);
    RunFor(450);
    // After the notify the five gesture messages are GID_BEGIN, the pan's begin, a plain pan, the
    // pan's end and GID_END. The single move accounts for the first three.
    ASSERT_EQ(Messages(),
              (std::vector<uint32_t>{WM_GESTURENOTIFY, WM_GESTURE, WM_GESTURE, WM_GESTURE, WM_GESTURE, WM_GESTURE}));
    EXPECT_EQ(s_seen[0].notify.hwndTarget, w);
    EXPECT_EQ(s_seen[0].notify.ptsLocation.x, 110) << "screen";
    EXPECT_EQ(s_seen[2].gesture.dwID, GID_PAN);
    EXPECT_EQ(s_seen[2].gesture.dwFlags, GF_BEGIN);
    EXPECT_EQ(s_seen[3].gesture.ptsLocation.x, 140);
    EXPECT_EQ(s_seen[3].wParam, GID_PAN);
    EXPECT_EQ(s_seen[4].gesture.dwFlags, GF_END);
    EXPECT_EQ(s_seen[5].gesture.dwID, GID_END);
    host::GESTUREINFO info;
    EXPECT_FALSE(host::GetGestureInfo(s_seen[1].lParam, &info)) << "DefWindowProc closed it";
}

TEST_F(InputTest, ANotifyThatBlocksPanningTurnsTheDragIntoMouseMessages)
{
    Make();
    // Set after Make, so it takes effect in the notify for the landing below, before the finger
    // moves.
    s_blockPanOnNotify = true;
    uint32_t t = host::TimeGetTime();
    host::headless::PushTouch(1, host::TouchPhase::kDown, 10, 10, t);
    host::headless::PushTouch(1, host::TouchPhase::kMove, 40, 10, t + 20);
    host::headless::PushTouch(1, host::TouchPhase::kUp, 40, 10, t + 40);
    RunFor(60);
    // The drag becomes a move and a press at the landing point (10, 10), a move to 40 and a
    // release; no WM_GESTURE may appear.
    EXPECT_EQ(Messages(),
              (std::vector<uint32_t>{WM_GESTURENOTIFY, WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_LBUTTONUP}));
    EXPECT_EQ(s_seen[2].lParam, MAKELPARAM(10, 10));
    EXPECT_EQ(s_seen[2].extra, kTouchMessageSignature);
    host::Point p;
    host::GetCursorPos(&p);
    EXPECT_EQ(p.x, 140) << "the cursor followed the finger";
}

TEST_F(InputTest, TextComesAsCharactersAndCompositions)
{
    Make();
    host::headless::PushText("a");
    host::headless::PushTextEditing(Utf8(u8"か")); // sources are CP932: the desktop hands over UTF-8
    host::headless::PushText(Utf8(u8"蚊"));
    Drain();
    // Plain "a" is one WM_CHAR. The editing text opens a composition, and the committed text
    // updates it with the result and closes it. WM_IME_CHAR then brings the character, and
    // DefWindowProc splits that into the last two WM_CHAR.
    EXPECT_EQ(Messages(),
              (std::vector<uint32_t>{WM_CHAR, WM_IME_STARTCOMPOSITION, WM_IME_COMPOSITION, WM_IME_COMPOSITION,
                                     WM_IME_ENDCOMPOSITION, WM_IME_CHAR, WM_CHAR, WM_CHAR}));
    EXPECT_EQ(s_seen[0].wParam, uintptr_t('a'));
    EXPECT_EQ(s_seen[3].lParam, intptr_t(GCS_RESULTSTR));
    EXPECT_EQ(s_seen[5].wParam, 0x89E1u); // the Shift-JIS code of the character
    EXPECT_EQ(s_seen[6].wParam, 0x89u) << "DefWindowProc gives the two bytes";
    EXPECT_EQ(s_seen[7].wParam, 0xE1u);
    char text[8];
    // The length is in bytes, two for one Shift-JIS character, and the result can still be read
    // after the composition has ended.
    EXPECT_EQ(host::GetImeCompositionString(GCS_RESULTSTR, text, sizeof(text)), 2);
}

TEST_F(InputTest, TheConversionModeShapesWhatTheDesktopTypes)
{
    struct Case {
        uint32_t conversion;
        const char* typed; // UTF-8
        std::vector<uint32_t> chars;
    };
    const Case cases[] = {
        // Katakana, full shape: が becomes ガ (0x834B).
        {host::IME_CMODE_NATIVE | host::IME_CMODE_KATAKANA | host::IME_CMODE_FULLSHAPE, "\xe3\x81\x8c", {0x834B}},
        // Half width: ガ becomes the kana and its mark, ｶﾞ.
        {host::IME_CMODE_NATIVE | host::IME_CMODE_KATAKANA, "\xe3\x81\x8c", {0xB6, 0xDE}},
        // No conversion: only what the keyboard types directly.
        {host::IME_CMODE_NOCONVERSION,
         "a\xe8\x9a\x8a"
         "b",
         {'a', 'b'}},
    };
    host::WindowHandle w = Make();
    for (const Case& c : cases) {
        ASSERT_TRUE(host::SetImeConversionStatus(w, c.conversion, 0));
        // In the last case a kanji stands between "a" and "b"; without conversion it is dropped
        // and the letters around it are kept.
        host::headless::PushText(c.typed);
        Drain();
        std::vector<uint32_t> chars;
        for (const auto& m : s_seen) {
            if (m.message == WM_IME_CHAR || m.message == WM_CHAR) {
                chars.push_back(uint32_t(m.wParam));
            }
        }
        // A double-byte character leaves three entries, such as 0x834B, 0x83 and 0x4B, and only
        // the first is compared. Cases that expect two characters keep their whole list.
        if (!chars.empty() && c.chars.size() == 1) {
            chars.resize(1); // the WM_IME_CHAR; DefWindowProc's two bytes follow
        }
        EXPECT_EQ(chars, c.chars) << c.conversion;
        // The window serves every case, so the list is emptied by hand.
        s_seen.clear();
    }
}

TEST_F(InputTest, AClippedCursorStaysInItsRectangle)
{
    Make();
    host::Rect clip{110, 60, 150, 80}; // client 10..49, 10..29
    ASSERT_TRUE(host::ClipCursor(&clip));
    host::headless::PushMouseMove(300, 5);
    Drain();
    ASSERT_EQ(s_seen.size(), 1u);
    // The right and bottom edges are exclusive, so x stops at screen 149, client 49. The y of 5 is
    // screen 55, above the rectangle, and is raised to 60, client 10.
    EXPECT_EQ(s_seen[0].lParam, MAKELPARAM(49, 10));
    host::Rect got;
    EXPECT_TRUE(host::GetClipCursor(&got));
    EXPECT_EQ(got.right, 150);
    host::ClipCursor(nullptr);
    EXPECT_TRUE(host::GetClipCursor(&got));
    // Removing the clip does not leave an empty rectangle: the query then reports the whole
    // screen.
    EXPECT_EQ(got.right, host::GetSystemMetrics(host::SM_CXSCREEN));
}

} // namespace
