/*
 * Drives the window layer on the headless backend through one window procedure that logs what it
 * receives. The fixture resets the backend and the log and registers the class before a test; the
 * test then acts on a window and compares either the log, which also holds messages sent directly,
 * or the list Drain took from the queue. The log and the scripted answer are file-level variables
 * because the procedure is a plain function. Tests that depend on time set the idle clock step to
 * zero and move the clock by explicit calls.
 */
#include "host/window.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/clock.h"
#include "host/display.h"
#include "host/events.h"
#include "host/headless/headless.h"

namespace {

// The window handle is not kept, so a log from two windows could not be told apart.
struct Seen {
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
};

std::vector<Seen> s_seen;
// What the procedure returns for WM_QUERYOPEN; zero refuses the restore. SetUp puts it back to 1.
intptr_t s_queryOpenAnswer = 1;

// Logs before it answers, so refused or altered messages appear too. For WM_WINDOWPOSCHANGING the
// logged lParam is a raw pointer to the sender's proposal and should not be followed later.
intptr_t RecordingProc(host::WindowHandle w, uint32_t m, uintptr_t wp, intptr_t lp)
{
    s_seen.push_back({m, wp, lp});
    if (m == WM_QUERYOPEN) {
        return s_queryOpenAnswer;
    }
    if (m == WM_WINDOWPOSCHANGING) {
        auto* pos = reinterpret_cast<host::WindowPos*>(lp);
        if (pos->cx > 1000) {
            pos->cx = 1000; // the procedure may change the proposal
        }
        return 0;
    }
    return host::DefWindowProc(w, m, wp, lp);
}

std::vector<uint32_t> Messages()
{
    std::vector<uint32_t> m;
    for (const Seen& s : s_seen) {
        m.push_back(s.message);
    }
    return m;
}

class HostWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed assertion here keeps the test body from running, which matters because the
        // tests script input and read pixels through this backend.
        ASSERT_TRUE(host::headless::IsActive());
        host::headless::Reset();
        s_seen.clear();
        s_queryOpenAnswer = 1;
        host::WindowClass wc;
        wc.proc = RecordingProc;
        wc.className = "TEST_CLASS";
        // Relies on the reset above having dropped the class of the previous test, since a name
        // that is already registered is refused.
        ASSERT_TRUE(host::RegisterClass(wc));
    }
    void TearDown() override { host::headless::Reset(); }

    // Several tests count on these numbers: the client area of the plain popup is the full 640 by
    // 480, and its origin lies at screen position (100, 50).
    host::WindowHandle Make(uint32_t style = WS_POPUP | WS_VISIBLE)
    {
        host::WindowHandle w = host::CreateWindowEx(0, "TEST_CLASS", "t", style, 100, 50, 640, 480);
        return w;
    }
    // Dispatches until the queue is empty, returning what was taken.
    std::vector<uint32_t> Drain()
    {
        std::vector<uint32_t> taken;
        host::Msg m;
        while (host::PeekMessage(&m)) {
            taken.push_back(m.message);
            // Characters made by the translation are queued and picked up by later rounds of this
            // same loop.
            host::TranslateMessage(&m);
            host::DispatchMessage(&m);
            // WM_QUIT is recorded and dispatched, then the loop ends; whatever ranks behind it
            // stays in the queue.
            if (m.message == WM_QUIT) {
                break;
            }
        }
        return taken;
    }
};

TEST_F(HostWindowTest, ClassNamesAreUniqueAndCaseBlind)
{
    host::WindowClass wc;
    wc.proc = RecordingProc;
    wc.className = "test_class";
    EXPECT_FALSE(host::RegisterClass(wc));
    EXPECT_EQ(host::CreateWindowEx(0, "NO_SUCH", "t", 0, 0, 0, 1, 1), nullptr);
    host::WindowHandle w = Make(WS_POPUP);
    EXPECT_EQ(host::FindWindow("Test_Class"), w);
    // Make titles the window "t", so the class matches but the title does not.
    EXPECT_EQ(host::FindWindow("Test_Class", "other"), nullptr);
}

TEST_F(HostWindowTest, ShowingAWindowActivatesItInTheSystemsOrder)
{
    host::WindowHandle w = Make();
    // These arrive during the CreateWindowEx call itself; the test has taken nothing from the
    // queue yet.
    EXPECT_EQ(Messages(), (std::vector<uint32_t>{WM_CREATE, WM_SHOWWINDOW, WM_SIZE, WM_ACTIVATEAPP, WM_NCACTIVATE,
                                                 WM_ACTIVATE, WM_SETFOCUS}));
    EXPECT_EQ(host::GetActiveWindow(), w);
    s_seen.clear();
    host::ShowWindow(w, SW_MINIMIZE);
    EXPECT_EQ(Messages(), (std::vector<uint32_t>{WM_SIZE, WM_NCACTIVATE, WM_ACTIVATE, WM_ACTIVATEAPP, WM_KILLFOCUS}));
    EXPECT_EQ(s_seen[0].wParam, SIZE_MINIMIZED);
    // Entry 3 is WM_ACTIVATEAPP, where zero means that the application is losing activation.
    EXPECT_EQ(s_seen[3].wParam, 0u);
}

TEST_F(HostWindowTest, RestoringAsksQueryOpenAndStaysMinimisedOnZero)
{
    host::WindowHandle w = Make();
    host::ShowWindow(w, SW_MINIMIZE);
    s_queryOpenAnswer = 0;
    s_seen.clear();
    host::ShowWindow(w, SW_RESTORE);
    // The refusal leaves the query as the sole message: no size or activation message may follow
    // it.
    EXPECT_EQ(Messages(), (std::vector<uint32_t>{WM_QUERYOPEN}));
    EXPECT_TRUE(host::IsIconic(w));
    s_queryOpenAnswer = 1;
    host::ShowWindow(w, SW_RESTORE);
    EXPECT_FALSE(host::IsIconic(w));
    EXPECT_EQ(host::GetActiveWindow(), w);
}

TEST_F(HostWindowTest, QueueOrderPostedThenInputThenQuitPaintAndTimers)
{
    host::WindowHandle w = Make();
    host::headless::SetIdleClockStep(0);
    Drain(); // the first paint
    // The sources are filled in an order unlike the expected one, with the timer first and the
    // posted message last, so the result shows priority and not order of insertion.
    host::SetTimer(w, 7, 100);
    host::InvalidateRect(w, nullptr, false);
    host::PostQuitMessage(3);
    host::headless::PushKey('A', true);
    host::PostMessage(w, WM_APP + 1, 1, 2);
    // Exactly the timer's interval, which makes it due.
    host::headless::AdvanceClock(100);
    host::Msg m;
    std::vector<uint32_t> order;
    // Drain would stop at WM_QUIT and never reach the paint and the timer. Leaving out
    // TranslateMessage also keeps a WM_CHAR for the 'A' key out of the list.
    while (host::PeekMessage(&m)) {
        order.push_back(m.message);
        host::DispatchMessage(&m);
    }
    EXPECT_EQ(order, (std::vector<uint32_t>{WM_APP + 1, WM_KEYDOWN, WM_QUIT, WM_PAINT, WM_TIMER}));
    // A window that never validates keeps getting WM_PAINT; DefWindowProc validates.
    EXPECT_FALSE(host::PeekMessage(&m));
}

TEST_F(HostWindowTest, ScriptedInputWaitsForItsTime)
{
    Make();
    host::headless::SetIdleClockStep(0);
    Drain();
    uint32_t now = host::TimeGetTime();
    // Due 50 ms ahead. Until then neither the queue nor the key state may show it.
    host::headless::PushMouse(WM_LBUTTONDOWN, 10, 20, MK_LBUTTON, now + 50);
    EXPECT_TRUE(Drain().empty());
    EXPECT_EQ(host::GetAsyncKeyState(VK_LBUTTON), 0);
    host::TimeSleep(50);
    EXPECT_LT(host::GetAsyncKeyState(VK_LBUTTON), 0) << "the state changes when the input arrives";
    EXPECT_EQ(Drain(), (std::vector<uint32_t>{WM_MOUSEMOVE, WM_LBUTTONDOWN})) << "the mouse moved there first";
    EXPECT_EQ(s_seen.back().lParam, MAKELPARAM(10, 20));
    host::Point p;
    host::GetCursorPos(&p);
    // The message carries client coordinates while the cursor is in screen coordinates: 100 + 10
    // and 50 + 20.
    EXPECT_EQ(p.x, 110);
    EXPECT_EQ(p.y, 70);
}

TEST_F(HostWindowTest, KeyStateRemembersAPressSinceTheLastQuery)
{
    host::headless::SetKeyDown(VK_LSHIFT, true);
    // A negative value means the top bit is set: the key is down now. Asking for the generic shift
    // must not use up the left key's pressed-since bit, which the next query still expects.
    EXPECT_LT(host::GetAsyncKeyState(VK_SHIFT), 0) << "either shift is shift";
    int16_t first = host::GetAsyncKeyState(VK_LSHIFT);
    EXPECT_EQ(first & 1, 1);
    EXPECT_EQ(host::GetAsyncKeyState(VK_LSHIFT) & 1, 0);
    host::headless::SetKeyDown(VK_LSHIFT, false);
    EXPECT_EQ(host::GetAsyncKeyState(VK_SHIFT), 0);
    host::headless::SetKeyDown('Q', true);
    host::headless::SetKeyDown('Q', false);
    // Exactly 1: the top bit is clear because the key is up, and bit 0 reports the press in
    // between.
    EXPECT_EQ(host::GetAsyncKeyState('Q'), 1) << "pressed and released since the last query";
    uint8_t state[256];
    ASSERT_TRUE(host::GetKeyboardState(state));
    EXPECT_EQ(state['Q'], 0);
}

TEST_F(HostWindowTest, TranslationGivesTheControlCharactersAndDoubleByteCharacters)
{
    Make();
    Drain();
    host::headless::PushKey(VK_RETURN, true);
    host::headless::SetKeyDown(VK_CONTROL, true);
    host::headless::PushKey('C', true);
    s_seen.clear();
    Drain();
    host::headless::SetKeyDown(VK_CONTROL, false);
    std::vector<uintptr_t> chars;
    for (const Seen& s : s_seen) {
        if (s.message == WM_CHAR) {
            chars.push_back(s.wParam);
        }
    }
    // 13 is carriage return. 3 is Ctrl+C: 'C' is 0x43 and its low five bits are 3.
    EXPECT_EQ(chars, (std::vector<uintptr_t>{13, 3}));

    s_seen.clear();
    host::headless::PushInput(WM_IME_CHAR, 0x955C, 1); // 表: the trail byte is a backslash
    Drain();
    chars.clear();
    for (const Seen& s : s_seen) {
        if (s.message == WM_CHAR) {
            chars.push_back(s.wParam);
        }
    }
    // The lead byte must come first, so 0x955C arrives as two messages, 0x95 and then 0x5C.
    EXPECT_EQ(chars, (std::vector<uintptr_t>{0x95, 0x5C}));
}

TEST_F(HostWindowTest, PlacementGoesThroughWindowPosChanging)
{
    host::WindowHandle w = Make(WS_POPUP | WS_CAPTION | WS_VISIBLE);
    s_seen.clear();
    // The proposed width of 1500 is cut to 1000 by RecordingProc, and the window must take the
    // changed value.
    host::SetWindowPos(w, host::ZOrder::kTopMost, 10, 20, 1500, 300, 0);
    host::Rect r;
    host::GetWindowRect(w, &r);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.Width(), 1000);
    host::Rect c;
    host::GetClientRect(w, &c);
    EXPECT_EQ(c.Width(), 1000 - 2 * kFrameBorder);
    // The border counts at top and bottom, the caption once.
    EXPECT_EQ(c.Height(), 300 - 2 * kFrameBorder - kCaptionHeight);
    host::Rect adjusted{0, 0, c.Width(), c.Height()};
    // The reverse calculation: growing the client size by the same frame must give back 1000 by
    // 300.
    host::AdjustWindowRectEx(&adjusted, WS_POPUP | WS_CAPTION, false, 0);
    EXPECT_EQ(adjusted.Width(), 1000);
    EXPECT_EQ(adjusted.Height(), 300);
    host::Point p{0, 0};
    host::ClientToScreen(w, &p);
    EXPECT_EQ(p.x, 10 + kFrameBorder);
    EXPECT_EQ(p.y, 20 + kFrameBorder + kCaptionHeight);
}

TEST_F(HostWindowTest, PresentCopiesClippedRectanglesIntoTheFrameBuffer)
{
    host::WindowHandle w = Make();
    std::vector<uint32_t> back(8 * 4, 0x00112233u);
    // Row 1, column 2 of the 8-pixel-wide source: a single marked pixel that shows where the copy
    // landed.
    back[1 * 8 + 2] = 0x00ABCDEFu;
    host::PixelSource src{back.data(), 8, 4, 8 * 4};
    // Each entry gives destination x and y, source x and y, then width and height. The first
    // reaches column 643, so four of its eight columns fit in the 640. The second starts at -1:
    // dropping that column moves the source from (1, 1) to (2, 1), and the marked pixel lands at
    // (0, 0).
    host::PresentRect rects[] = {{636, 476, 0, 0, 8, 4}, {-1, 0, 1, 1, 3, 1}};
    ASSERT_TRUE(host::PresentToWindow(w, src, rects, 2));
    // The source has a zero top byte, while the frame reads back as opaque.
    EXPECT_EQ(host::headless::FramePixel(w, 639, 479), 0xFF112233u);
    EXPECT_EQ(host::headless::FramePixel(w, 638, 477), 0xFFABCDEFu) << "source (2, 1)";
    EXPECT_EQ(host::headless::FramePixel(w, 635, 476), 0xFF000000u) << "outside the rectangle";
    EXPECT_EQ(host::headless::FramePixel(w, 0, 0), 0xFFABCDEFu) << "clipped at the left edge, origins moved together";
    // Both rectangles belong to one call and count as one present.
    EXPECT_EQ(host::headless::PresentCount(w), 1);
}

// The frame is made at the first present: black before it, and black again at a new size.
TEST_F(HostWindowTest, FrameIsBlackUntilPresentedAndAfterAResize)
{
    host::WindowHandle w = Make();
    EXPECT_EQ(host::headless::FramePixel(w, 0, 0), 0xFF000000u);
    EXPECT_EQ(host::headless::FramePixel(w, 639, 479), 0xFF000000u);
    // Zero, unlike the opaque black inside, so a read outside the frame can be told from an
    // unpainted pixel.
    EXPECT_EQ(host::headless::FramePixel(w, 640, 0), 0u) << "outside the client area";
    std::vector<uint32_t> back(640 * 480, 0x00445566u);
    host::PixelSource src{back.data(), 640, 480, 640 * 4};
    host::PresentRect whole{0, 0, 0, 0, 640, 480};
    ASSERT_TRUE(host::PresentToWindow(w, src, &whole, 1));
    EXPECT_EQ(host::headless::FramePixel(w, 0, 0), 0xFF445566u);
    EXPECT_EQ(host::headless::FramePixel(w, 639, 479), 0xFF445566u);
    // SWP_NOMOVE keeps the position, so this is purely a resize, and the picture presented at the
    // old size must be gone.
    ASSERT_TRUE(host::SetWindowPos(w, host::ZOrder::kKeep, 100, 50, 320, 240, SWP_NOZORDER | SWP_NOMOVE));
    EXPECT_EQ(host::headless::FramePixel(w, 10, 10), 0xFF000000u);
    host::PresentRect corner{0, 0, 0, 0, 2, 2};
    // The source is still 640 by 480, larger than the window now; the rectangle alone decides what
    // is copied.
    ASSERT_TRUE(host::PresentToWindow(w, src, &corner, 1));
    EXPECT_EQ(host::headless::FramePixel(w, 1, 1), 0xFF445566u);
    EXPECT_EQ(host::headless::FramePixel(w, 2, 2), 0xFF000000u) << "a part present leaves the rest black";
}

TEST_F(HostWindowTest, ModeChangesReachEveryWindowAndMoveTheMonitor)
{
    host::WindowHandle w = Make();
    (void)w;
    s_seen.clear();
    host::DisplayMode mode{1280, 720, 32, 60};
    EXPECT_EQ(host::ChangeDisplaySettings(nullptr, &mode, host::CDS_FULLSCREEN), host::DISP_CHANGE_SUCCESSFUL);
    // Just this one message: the mode change neither resizes nor reactivates the window.
    ASSERT_EQ(Messages(), (std::vector<uint32_t>{WM_DISPLAYCHANGE}));
    EXPECT_EQ(s_seen[0].lParam, MAKELPARAM(1280, 720));
    host::MonitorInfo info;
    ASSERT_TRUE(host::GetMonitorInfo(1, &info));
    EXPECT_EQ(info.monitor.Width(), 1280);
    EXPECT_STREQ(info.deviceName, "\\\\.\\DISPLAY1");
    EXPECT_EQ(host::GetSystemMetrics(host::SM_CXSCREEN), 1280);
    host::DisplayMode desktop;
    ASSERT_TRUE(host::EnumDisplaySettings(nullptr, host::kRegistrySettings, &desktop));
    // The stored desktop mode is untouched by the full-screen change, and the call with a null
    // mode below returns to it.
    EXPECT_EQ(desktop.width, 1920);

    host::DisplayMode odd{1234, 567, 32, 60};
    EXPECT_EQ(host::ChangeDisplaySettings(nullptr, &odd, 0), host::DISP_CHANGE_BADMODE);
    // An unknown device is refused even though a null mode is accepted for the default one.
    EXPECT_EQ(host::ChangeDisplaySettings("\\\\.\\DISPLAY7", nullptr, 0), host::DISP_CHANGE_BADMODE);
    EXPECT_EQ(host::ChangeDisplaySettings(nullptr, nullptr, 0), host::DISP_CHANGE_SUCCESSFUL);
    EXPECT_EQ(host::GetSystemMetrics(host::SM_CXSCREEN), 1920);
}

TEST_F(HostWindowTest, RegisteredMessagesAreStablePerName)
{
    uint32_t a = host::RegisterWindowMessage("MSWHEEL_ROLLMSG");
    EXPECT_GE(a, kFirstRegisteredMessage);
    // Names are compared without regard to case, so both spellings share one number.
    EXPECT_EQ(host::RegisterWindowMessage("mswheel_rollmsg"), a);
    EXPECT_NE(host::RegisterWindowMessage("MSH_SCROLL_LINES_MSG"), a);
    EXPECT_EQ(host::RegisterWindowMessage(""), 0u);
}

TEST_F(HostWindowTest, DestroyedWindowsGetNoMoreMessages)
{
    host::WindowHandle w = Make();
    // Left in the queue on purpose: destroying the window must discard it, as the empty Drain
    // below confirms.
    host::PostMessage(w, WM_APP, 0, 0);
    s_seen.clear();
    EXPECT_TRUE(host::DestroyWindow(w));
    // Deactivation and loss of focus come first, while the window still exists; WM_NCDESTROY is
    // the last message it gets.
    EXPECT_EQ(Messages(), (std::vector<uint32_t>{WM_NCACTIVATE, WM_ACTIVATE, WM_ACTIVATEAPP, WM_KILLFOCUS, WM_DESTROY,
                                                 WM_NCDESTROY}));
    EXPECT_FALSE(host::IsWindow(w));
    EXPECT_FALSE(host::DestroyWindow(w));
    s_seen.clear();
    EXPECT_TRUE(Drain().empty());
    // The stale handle is still recognised as dead: sending returns 0 without reaching the
    // procedure.
    EXPECT_EQ(host::SendMessage(w, WM_APP, 0, 0), 0);
    EXPECT_TRUE(s_seen.empty());
}

} // namespace
