/*
 * Sends mouse, key, touch and timer input through the headless host and checks which views get
 * which events, in what order, and how activation, the pressed role and modal loops change hands.
 * Test buttons and windows write what reaches them into one journal per test, and gesture windows
 * also keep whole copies of their events. Pushed input has no effect until a frame step or a modal
 * loop pumps it and its time stamp is due. Tests therefore push first and then step, or queue
 * stamped input and enter a loop. Views are mostly locals, so tests take children out and close
 * windows before these go out of scope.
 */
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "host/clock.h"
#include "host/events.h"
#include "host/headless/headless.h"
#include "host/window.h"
#include "platform/frame_step.h"
#include "platform/message_pump.h"
#include "ui/tests/display_fixture.h"
#include "ui/text/text_utils.h"
#include "ui/view/button.h"
#include "ui/view/display_manager.h"
#include "ui/view/modal_loop.h"
#include "ui/view/move_window.h"
#include "ui/view/view_input.h"
#include "ui/view/window.h"

namespace {

// What a test sees of the framework: events, looks and sounds in the order they came.
struct Journal {
    struct Entry {
        // One letter per view, chosen by the test. The meaning of id depends on code: the event's
        // id, the down state for a look, or the sound number.
        char who;
        int code;
        int id;
    };
    std::vector<Entry> entries;
    void Add(char who, int code, int id) { entries.push_back({who, code, id}); }
    // Ignores id, so a test that cares about it reads the entry by its index instead.
    int Count(char who, int code) const
    {
        int n = 0;
        for (const Entry& e : entries) {
            n += e.who == who && e.code == code ? 1 : 0;
        }
        return n;
    }
};

// Looks and sounds share the code field with the kEvent values, so both numbers must differ from
// those, or Count would mix them up.
constexpr int kLook = 100;  // ApplyStateLook (id = down)
constexpr int kSound = 101; // PlayButtonSound (id = sound)

// Replaces the drawing and sound of a button with journal entries, while the press logic stays
// that of CButton. Both overrides leave the base out, so a look or a sound leaves no trace but its
// entry.
class CTestButton final : public CButton {
public:
    CTestButton(Journal* journal, char who, int32_t id, Rect rect, uint32_t priority) : m_journal(journal), m_who(who)
    {
        m_id = id;
        m_priority = priority;
        Place(rect);
        // Two different numbers let a journal entry tell a press sound from a refusal.
        m_pressSound = 1;
        m_refusedSound = 5;
    }
    void PlayButtonSound(int32_t sound) override { m_journal->Add(m_who, kSound, sound); }
    void ApplyStateLook(int down) override { m_journal->Add(m_who, kLook, down); }
    void OnEvent(ViewEvent& event) override
    {
        // Written before the base handler runs, because that passes the event on to the parent.
        // This is why the button's entry stands ahead of the window's.
        m_journal->Add(m_who, event.code, event.id);
        CButton::OnEvent(event);
    }

private:
    // Not owned. The journal is a fixture member and so outlives the views created in a test body.
    Journal* m_journal;
    char m_who;
};

// Journals each event and then calls an optional hook. It does not call the base handler, so an
// event ends here.
class CTestWindow : public CWindow {
public:
    CTestWindow(Journal* journal, char who, Rect rect, uint32_t priority) : m_journal(journal), m_who(who)
    {
        m_priority = priority;
        Place(rect);
    }
    void OnEvent(ViewEvent& event) override
    {
        m_journal->Add(m_who, event.code, event.id);
        if (onEvent) {
            onEvent(event);
        }
    }
    void OnTimer(int id, uint32_t periods) override
    {
        // Timer calls go into their own list and not into the journal, since the number of periods
        // matters too.
        timerCalls.push_back({id, periods});
        if (onTimer) {
            onTimer(id);
        }
    }
    // Plain function pointers take only lambdas without captures, so hooks reach test state
    // through file-level variables. Null means no hook.
    void (*onEvent)(const ViewEvent&) = nullptr;
    void (*onTimer)(int) = nullptr;
    struct TimerCall {
        int id;
        // How many whole intervals this one call stands for; more than 1 when the pump came late.
        uint32_t periods;
    };
    std::vector<TimerCall> timerCalls;

private:
    Journal* m_journal;
    char m_who;
};

class WindowInputTest : public DisplayTest {
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        // Modal state is shared by all tests in the process. Resetting it before and after keeps a
        // loop depth or result from leaking into the next test.
        ResetModalLoops();
        m_display = MakeDisplay();
        ASSERT_NE(m_display, nullptr);
        host::SendMessage(m_window, WM_ACTIVATE, WA_ACTIVE, 0);
    }
    void TearDown() override
    {
        ResetModalLoops();
        DisplayTest::TearDown();
    }
    // Every queued message that is due, through the window procedure and the display manager.
    void Step(int frames = 1)
    {
        for (int i = 0; i < frames; ++i) {
            FrameStep();
        }
    }
    void Mouse(uint32_t message, int x, int y, uint32_t keys = 0)
    {
        // Without a time stamp the message is due at once, and the single step delivers it, so the
        // effect can be checked right after this call.
        host::headless::PushMouse(message, x, y, keys);
        Step();
    }

    CQorvuDisplayManager* m_display = nullptr;
    Journal m_journal;
};

TEST_F(WindowInputTest, AClickHoversPressesAndReleasesInOrder)
{
    CTestWindow window(&m_journal, 'W', Rect{0, 0, 640, 480}, 100);
    CTestButton ok(&m_journal, 'B', 7, Rect{10, 10, 100, 40}, 101);
    window.AddChild(&ok);
    window.Open();
    EXPECT_EQ(m_display->GetActiveWindow(), &window);
    EXPECT_EQ(m_journal.Count('W', kEventActivated), 1);
    // Drops what opening the window wrote, so that the indices used below start at the first mouse
    // move.
    m_journal.entries.clear();

    Mouse(WM_MOUSEMOVE, 20, 20);
    EXPECT_EQ(m_display->GetHoverView(), &ok);
    EXPECT_NE(ok.m_flags & ViewFlags::kHovered, 0u);
    Mouse(WM_LBUTTONDOWN, 20, 20, MK_LBUTTON);
    EXPECT_EQ(m_display->GetPressedView(), &ok);
    Mouse(WM_MOUSEMOVE, 300, 300, MK_LBUTTON); // dragged off: the button still gets the moves
    EXPECT_EQ(ok.IsDown(), 0);
    Mouse(WM_MOUSEMOVE, 30, 30, MK_LBUTTON); // and back
    EXPECT_EQ(ok.IsDown(), 1);
    Mouse(WM_LBUTTONUP, 30, 30);
    EXPECT_EQ(m_display->GetPressedView(), nullptr);
    EXPECT_EQ(ok.IsDown(), 0);

    // Each event reaches the button, then the window; looks and sounds come where the press changes.
    const std::vector<std::pair<char, int>> expected = {
        {'B', kEventMouseEnter},
        {'W', kEventMouseEnter}, // hover
        {'B', kEventMouseMove},
        {'W', kEventMouseMove}, //
        {'B', kLook},
        {'B', kSound}, // press: down look, then the press sound
        {'B', kLook},
        {'B', kEventMouseMove},
        {'W', kEventMouseMove}, // off: up look
        {'B', kLook},
        {'B', kEventMouseMove},
        {'W', kEventMouseMove}, // back: down look
        {'B', kEventClick},
        {'W', kEventClick},
        {'B', kLook}, // release: click, up
    };
    // Stops the test on a different length, since the loop below indexes both lists by the
    // expected size.
    ASSERT_EQ(m_journal.entries.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(m_journal.entries[i].who, expected[i].first) << i;
        EXPECT_EQ(m_journal.entries[i].code, expected[i].second) << i;
    }
    EXPECT_EQ(m_journal.entries[5].id, 1) << "press sound";
    EXPECT_EQ(m_journal.entries[13].id, 7) << "the click carries the button's id";

    // Pressed here, released elsewhere: no click.
    m_journal.entries.clear();
    Mouse(WM_LBUTTONDOWN, 20, 20, MK_LBUTTON);
    // The pressed button gets the release although the cursor is over bare window. That is why the
    // window sees no click either.
    Mouse(WM_LBUTTONUP, 400, 400);
    EXPECT_EQ(m_journal.Count('B', kEventClick), 0) << "the pressed button took the release and sent nothing";
    EXPECT_EQ(m_journal.Count('W', kEventClick), 0);
    EXPECT_EQ(ok.IsDown(), 0);
    // The window refers to its children by pointer, so the button is taken out while both still
    // exist.
    window.RemoveChild(&ok);
    window.Close();
}

TEST_F(WindowInputTest, DisabledButtonsRefuseAndTogglesFlip)
{
    CTestWindow window(&m_journal, 'W', Rect{0, 0, 640, 480}, 100);
    CTestButton off(&m_journal, 'D', 1, Rect{10, 10, 50, 50}, 101);
    CTestButton toggle(&m_journal, 'T', 2, Rect{100, 10, 50, 50}, 101);
    // With this flag the down state survives the release and changes with each click, unlike that
    // of a plain button.
    toggle.m_flags |= ViewFlags::kToggle;
    off.SetEnabled(0);
    window.AddChild(&off);
    window.AddChild(&toggle);
    window.Open();
    m_journal.entries.clear();

    // The press is answered with a sound but does not make the button the pressed view, so the
    // release that follows has nothing to turn into a click.
    Mouse(WM_LBUTTONDOWN, 20, 20, MK_LBUTTON);
    EXPECT_EQ(m_display->GetPressedView(), nullptr) << "a refused press takes no role";
    ASSERT_EQ(m_journal.Count('D', kSound), 1);
    Mouse(WM_LBUTTONUP, 20, 20);
    EXPECT_EQ(m_journal.Count('D', kEventClick), 0);

    for (int click = 0; click < 2; ++click) {
        Mouse(WM_MOUSEMOVE, 110, 20);
        Mouse(WM_LBUTTONDOWN, 110, 20, MK_LBUTTON);
        Mouse(WM_LBUTTONUP, 110, 20);
        // The first click leaves the button down and the second brings it up again. Both send a
        // click event.
        EXPECT_EQ(toggle.IsDown(), click == 0 ? 1 : 0) << "click " << click;
    }
    EXPECT_EQ(m_journal.Count('T', kEventClick), 2);
    window.RemoveChild(&off);
    window.RemoveChild(&toggle);
    window.Close();
}

TEST_F(WindowInputTest, KeysGoToTheViewUnderTheCursorOrTheWindow)
{
    CTestWindow window(&m_journal, 'W', Rect{0, 0, 640, 480}, 100);
    window.Open();
    m_journal.entries.clear();
    // Puts the cursor over the window, because a key goes to the view under the cursor.
    Mouse(WM_MOUSEMOVE, 600, 400);
    host::headless::PushKey(VK_RETURN, true);
    Step();
    ASSERT_EQ(m_journal.Count('W', kEventKeyDown), 1);
    EXPECT_EQ(m_journal.entries.back().id, VK_RETURN);
    // A held key is reported as a negative value, so tests look at the sign and not for 1.
    EXPECT_LT(IsKeyDown(VK_RETURN), 0);
    // Adding 0x200 to the key code asks for Ctrl as well, so Return alone does not match.
    EXPECT_EQ(IsKeyDown(0x200 | VK_RETURN), 0) << "Ctrl is not held";
    EXPECT_EQ(IsAnyKeyDown(), 0) << "Return is below the range 32-165";
    host::headless::PushKey(VK_RETURN, false);
    host::headless::PushKey('A', true);
    Step();
    // 'A' is 65 and lies inside the range that IsAnyKeyDown looks at, while VK_RETURN is 13.
    EXPECT_EQ(IsAnyKeyDown(), 1);
    EXPECT_EQ(IsKeyDown(0x200 | 'A'), 0);
    host::headless::PushKey('A', false);
    Step();
    EXPECT_EQ(IsAnyKeyDown(), 0);
    // Nothing is held any more, so the wait has nothing to wait for and returns at once.
    EXPECT_EQ(WaitForInputRelease(), 0);
    window.Close();
}

TEST_F(WindowInputTest, HeldInputStillMovesTheHoverButReachesNoView)
{
    CTestWindow window(&m_journal, 'W', Rect{0, 0, 640, 480}, 100);
    CTestButton ok(&m_journal, 'B', 7, Rect{10, 10, 100, 40}, 101);
    window.AddChild(&ok);
    window.Open();
    m_display->InputFlags() |= InputFlagBits::kInputHeld;
    // The messages go straight to the display manager. Pushed through a frame step they would meet
    // a cleared flag, since the pump lifts it once its queue is empty.
    m_display->HandleInputMessage(WM_MOUSEMOVE, 0, MAKELPARAM(20, 20));
    m_display->HandleInputMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20));
    m_display->HandleInputMessage(WM_LBUTTONUP, 0, MAKELPARAM(20, 20));
    EXPECT_EQ(m_display->GetHoverView(), &ok);
    // The enter event still arrives because it tells the view about the hover; the press and the
    // release after it are swallowed.
    EXPECT_EQ(m_journal.Count('B', kEventMouseEnter), 1) << "entering is not input to the view";
    EXPECT_EQ(m_journal.Count('B', kEventClick), 0);
    EXPECT_EQ(m_journal.Count('B', kSound), 0);
    FrameStep(); // the pump finds the queue empty and lets input through again
    EXPECT_EQ(m_display->InputFlags() & InputFlagBits::kInputHeld, 0u);
    window.RemoveChild(&ok);
    window.Close();
}

TEST_F(WindowInputTest, OpeningAndClosingWindowsMovesActivation)
{
    CTestWindow a(&m_journal, 'A', Rect{0, 0, 10, 10}, 1), b(&m_journal, 'B', Rect{0, 0, 10, 10}, 2),
        c(&m_journal, 'C', Rect{0, 0, 10, 10}, 3);
    a.Open();
    b.Open();
    EXPECT_EQ(m_journal.Count('A', kEventDeactivated), 1);
    EXPECT_EQ(m_journal.Count('B', kEventActivated), 1);
    b.Close();
    EXPECT_EQ(m_journal.Count('B', kEventDeactivated), 1);
    // Once for its own Open and once more now that it takes over from b.
    EXPECT_EQ(m_journal.Count('A', kEventActivated), 2);
    // b opens again after a, so the order is now a, b, c. Closing c then tells the earliest
    // opened, a, from the one opened just before, b.
    b.Open();
    c.Open();
    m_journal.entries.clear();
    c.Close();
    EXPECT_EQ(m_display->GetActiveWindow(), &a) << "the earliest opened of those still open";
    m_display->ActivateWindow(&a);
    // The one entry comes from closing c; the explicit call adds none.
    EXPECT_EQ(m_journal.Count('A', kEventActivated), 1) << "activating the active window sends nothing";
    c.Close();
    EXPECT_EQ(m_journal.Count('C', kEventDeactivated), 1) << "closing a closed window does nothing";
    b.Close();
    a.Close();
    // The first slot is empty, so no window is left in the list of open ones.
    EXPECT_EQ(m_display->GetOpenWindow(0), nullptr);

    a.Open();
    // The screen layer takes the activation from every window while it is open, and closing it
    // gives it back to a.
    m_display->OpenScreenLayer();
    EXPECT_EQ(m_display->GetActiveWindow(), nullptr);
    m_display->CloseScreenLayer();
    EXPECT_EQ(m_display->GetActiveWindow(), &a);
    a.Close();
}

TEST_F(WindowInputTest, ViewTimersCatchUpByWholePeriodsAndDieWithTheirView)
{
    CTestWindow window(&m_journal, 'W', Rect{0, 0, 10, 10}, 1);
    // Start of the timer's schedule: with an interval of 100 the first due time is t + 100.
    const uint32_t t = host::TimeGetTime();
    m_display->SetViewTimer(&window, 5, 100);
    host::headless::AdvanceClock(100);
    Step();
    EXPECT_TRUE(window.timerCalls.empty()) << "fires strictly after its due time";
    host::headless::AdvanceClock(250); // t + 350
    Step();
    ASSERT_EQ(window.timerCalls.size(), 1u);
    // At t + 350 the due times 100, 200 and 300 have passed. They come as one call with 3 periods,
    // and the next due time is t + 400, still on the original grid.
    EXPECT_EQ(window.timerCalls[0].periods, 3u);
    ASSERT_NE(m_display->FindViewTimer(&window, 5), nullptr);
    EXPECT_EQ(m_display->FindViewTimer(&window, 5)->due, t + 400);
    // Same view and same id: the running timer is changed and no second one is added.
    m_display->SetViewTimer(&window, 5, 30);
    EXPECT_EQ(m_display->FindViewTimer(&window, 5)->due, t + 400) << "a new interval keeps the due time";

    CTestWindow other(&m_journal, 'O', Rect{0, 0, 10, 10}, 1);
    m_display->SetViewTimer(&other, 1, 10);
    m_display->SetViewTimer(&window, 6, 10);
    // An id of -1 stands for every timer of that view. Timers of other views stay.
    m_display->KillViewTimer(&window, -1);
    EXPECT_EQ(m_display->FindViewTimer(&window, 5), nullptr);
    EXPECT_EQ(m_display->FindViewTimer(&window, 6), nullptr);
    EXPECT_NE(m_display->FindViewTimer(&other, 1), nullptr);

    // A view destroyed with a running timer is never called.
    auto* doomed = new CTestWindow(&m_journal, 'X', Rect{0, 0, 10, 10}, 1);
    m_display->SetViewTimer(doomed, 9, 10);
    delete doomed;
    host::headless::AdvanceClock(50);
    Step();
    // The deleted view can no longer be used for a lookup, so every slot is searched for the id 9,
    // which only its timer had.
    for (int i = 0; i < kViewTimerSlots; ++i) {
        EXPECT_NE(m_display->GetViewTimer(i).id, 9);
    }
    // The 50 that passed cover several periods of 10, yet the view is called once.
    EXPECT_EQ(other.timerCalls.size(), 1u);
}

TEST_F(WindowInputTest, AnAutoRepeatButtonClicksAt333ThenEvery120)
{
    CTestWindow window(&m_journal, 'W', Rect{0, 0, 640, 480}, 100);
    CTestButton arrow(&m_journal, 'R', 3, Rect{10, 10, 40, 40}, 101);
    arrow.m_flags |= ViewFlags::kAutoRepeat;
    window.AddChild(&arrow);
    window.Open();
    Mouse(WM_MOUSEMOVE, 20, 20);
    Mouse(WM_LBUTTONDOWN, 20, 20, MK_LBUTTON);
    // Only what follows the press counts, so the clicks below all come from holding the button.
    m_journal.entries.clear();
    std::vector<int> clicksAt;
    for (int ms = 10; ms <= 600; ms += 10) {
        host::headless::AdvanceClock(10);
        Step();
        // A count above the number of noted times means a new click in this step, and its time is
        // noted.
        if (m_journal.Count('R', kEventClick) > int(clicksAt.size())) {
            clicksAt.push_back(ms);
        }
    }
    // The first click is due after 333, and looking every 10 finds it at 340. The next two follow
    // 120 apart, at 460 and 580.
    EXPECT_EQ(clicksAt, (std::vector<int>{340, 460, 580}));
    Mouse(WM_LBUTTONUP, 20, 20);
    // The release also ends the repeat timer, or the clicks would go on without a press.
    EXPECT_EQ(m_display->FindViewTimer(&arrow, CButton::kAutoRepeatTimerId), nullptr);
    window.RemoveChild(&arrow);
    window.Close();
}

TEST_F(WindowInputTest, DestroyingThePressedButtonHandsTheRoleBack)
{
    CTestWindow window(&m_journal, 'W', Rect{0, 0, 640, 480}, 100);
    auto* button = new CTestButton(&m_journal, 'B', 1, Rect{10, 10, 40, 40}, 101);
    window.AddChild(button);
    window.Open();
    // Not a child of the window: it only stands for a view that had the pressed role before the
    // button took it.
    CTestButton holder(&m_journal, 'H', 2, Rect{0, 0, 1, 1}, 1);
    m_display->SetPressedView(&holder);
    Mouse(WM_MOUSEMOVE, 20, 20);
    // With no pressed view in the way, the next move is delivered by what lies under the cursor,
    // so the button has the hover before it is destroyed.
    m_display->SetPressedView(nullptr);
    Mouse(WM_MOUSEMOVE, 20, 20);
    m_display->SetPressedView(&holder);
    InputMessage press;
    press.x = press.y = 20;
    // Called directly because holder has the pressed role: a pushed press would go to holder and
    // not to the button.
    button->OnLButtonDown(press);
    EXPECT_EQ(m_display->GetPressedView(), button);
    EXPECT_EQ(IsPressedButton(button), 1);
    EXPECT_EQ(IsPressedButton(&holder), 0);
    EXPECT_EQ(IsPressedButton(nullptr), 0);
    window.RemoveChild(button);
    delete button;
    // The role goes back to the view that had it before the button, and is not simply cleared.
    EXPECT_EQ(m_display->GetPressedView(), &holder);
    EXPECT_EQ(IsPressedButton(&holder), 1);
    EXPECT_EQ(m_display->GetHoverView(), nullptr);
    // holder is a local, so the display must not keep a pointer to it beyond this test.
    m_display->SetPressedView(nullptr);
    window.Close();
}

TEST_F(WindowInputTest, AnInputRootThatCatchesInputTakesClicksOutsideItsChildren)
{
    CTestWindow screen(&m_journal, 'S', Rect{0, 0, 640, 480}, 1);
    CTestWindow popup(&m_journal, 'P', Rect{100, 100, 200, 100}, 50);
    screen.Open();
    popup.Open();
    // From here on input reaches only the popup and what is below it; screen stays open but gets
    // nothing.
    m_display->SetInputRoot(&popup);
    m_journal.entries.clear();
    // A release without a press is enough for a window to send a click. (10, 10) is outside the
    // popup, which starts at (100, 100).
    Mouse(WM_LBUTTONUP, 10, 10);
    EXPECT_EQ(m_journal.Count('P', kEventClick), 0) << "without 0x20000 the click is lost";
    EXPECT_EQ(m_journal.Count('S', kEventClick), 0) << "and nothing outside the root gets it";
    popup.m_flags |= ViewFlags::kCatchesInput;
    Mouse(WM_LBUTTONUP, 10, 10);
    EXPECT_EQ(m_journal.Count('P', kEventClick), 1);
    // The root is cleared before the popup closes, so the display goes back to serving all open
    // windows.
    m_display->SetInputRoot(nullptr);
    popup.Close();
    screen.Close();
}

TEST_F(WindowInputTest, AMovableWindowFollowsTheDragButNotFromItsButtons)
{
    CTestWindow screen(&m_journal, 'S', Rect{0, 0, 640, 480}, 1);
    struct CDragWindow : CMoveWindow {
    } popup;
    popup.m_priority = 50;
    popup.Place(Rect{100, 100, 200, 100});
    CTestButton close(&m_journal, 'B', 4, Rect{150, 10, 40, 40}, 51);
    popup.AddChild(&close);
    screen.Open();
    popup.Open();
    // Grabs the popup 50 right of and 50 below its corner. That offset is kept through the drag: a
    // cursor at x 180 puts the window at 130, and one at (500, 400) puts it at (450, 350).
    Mouse(WM_LBUTTONDOWN, 150, 150, MK_LBUTTON);
    EXPECT_EQ(m_display->GetPressedView(), &popup);
    Mouse(WM_MOUSEMOVE, 180, 150, MK_LBUTTON);
    EXPECT_EQ(popup.m_x, 130);
    EXPECT_EQ(popup.m_y, 100);
    // Released away over the screen: the host moves the cursor there first, which drags the window
    // along, and the release still reaches the dragged window.
    Mouse(WM_LBUTTONUP, 500, 400);
    EXPECT_EQ(m_display->GetPressedView(), nullptr);
    // -1 means that no drag is going on.
    EXPECT_EQ(popup.m_grabX, -1);
    EXPECT_EQ(popup.m_x, 450);
    EXPECT_EQ(popup.m_y, 350);

    // The button sits at (150, 10) inside the popup, which is now at (450, 350). The point is 10
    // right of the button's left edge and on its top row.
    Mouse(WM_LBUTTONDOWN, 450 + 160, 360, MK_LBUTTON); // on the button
    EXPECT_EQ(m_display->GetPressedView(), &close);
    Mouse(WM_MOUSEMOVE, 400, 300, MK_LBUTTON);
    EXPECT_EQ(popup.m_x, 450) << "a press on a button does not drag";
    Mouse(WM_LBUTTONUP, 400, 300);
    popup.RemoveChild(&close);
    popup.Close();
    screen.Close();
}

// Modal loops: handlers set results from inside the loop's own frame steps.
CTestWindow* s_modalWindow = nullptr;
// At file level because the hooks cannot capture. Each test that reads it clears it first.
std::vector<int> s_modalLog;

TEST_F(WindowInputTest, ModalLoopsEndByResultOrFlagAndNestInOrder)
{
    // A modal loop returns only when something ends it, so time must pass while the queue is idle
    // for the stamped clicks to come due.
    host::headless::SetIdleClockStep(1);
    CTestWindow window(&m_journal, 'W', Rect{0, 0, 640, 480}, 100);
    CTestButton outer(&m_journal, 'O', 1, Rect{10, 10, 40, 40}, 101);
    CTestButton inner(&m_journal, 'I', 2, Rect{100, 10, 40, 40}, 101);
    window.AddChild(&outer);
    window.AddChild(&inner);
    window.Open();
    s_modalWindow = &window;
    s_modalLog.clear();
    window.onEvent = [](const ViewEvent& e) {
        if (e.code != kEventClick) {
            return;
        }
        if (e.id == 1) {
            // Starts a second loop from a handler that the first loop is running. The outer loop
            // stands still in this call until the inner one ends.
            const int r = RunModalLoop(0);
            s_modalLog.push_back(r);
            s_modalLog.push_back(GetModalLoopState().modalResult); // the outer loop's, restored
            s_modalLog.push_back(GetModalLoopState().depth);
            // Set after the inner loop has returned, so it belongs to the outer loop and ends that
            // one.
            SetModalResult(11);
        } else if (e.id == 2) {
            s_modalLog.push_back(GetModalLoopState().depth);
            SetModalResult(22);
        }
    };
    const uint32_t now = host::TimeGetTime();
    // Queues a whole click with stamps in the future. They must lie after the start of the loop,
    // because input already waiting at that moment is held back.
    auto click = [](int x, uint32_t at) {
        host::headless::PushMouse(WM_MOUSEMOVE, x, 20, 0, at);
        host::headless::PushMouse(WM_LBUTTONDOWN, x, 20, MK_LBUTTON, at + 1);
        host::headless::PushMouse(WM_LBUTTONUP, x, 20, 0, at + 2);
    };
    click(20, now + 20);
    // Due 40 after the first click, when the inner loop is already running, so this click ends the
    // inner loop and not the outer.
    click(110, now + 60);
    EXPECT_EQ(RunModalLoop(0), 11);
    // In order: depth 2 seen inside the inner loop, its result 22, then -1 because the outer loop
    // has no result yet, and depth 1 after the return.
    EXPECT_EQ(s_modalLog, (std::vector<int>{2, 22, -1, 1}));
    EXPECT_EQ(GetModalLoopState().depth, 0);

    // The end flag ends a loop with -1; a result of 0 is a result.
    window.onEvent = [](const ViewEvent& e) {
        if (e.code == kEventClick && e.id == 1) {
            EndModalLoop();
        } else if (e.code == kEventClick && e.id == 2) {
            SetModalResult(0);
        }
    };
    // The clock moved on during the loops above, so the stamps start from a fresh reading.
    click(20, host::TimeGetTime() + 20);
    EXPECT_EQ(RunModalLoop(0), -1);
    click(110, host::TimeGetTime() + 20);
    EXPECT_EQ(RunModalLoop(0), 0);
    window.RemoveChild(&outer);
    window.RemoveChild(&inner);
    window.Close();
}

TEST_F(WindowInputTest, InputQueuedWhenALoopStartsReachesNoView)
{
    host::headless::SetIdleClockStep(1);
    CTestWindow window(&m_journal, 'W', Rect{0, 0, 640, 480}, 100);
    window.Open();
    window.onEvent = [](const ViewEvent& e) {
        if (e.code == kEventClick) {
            // Returning the x of the click tells which of the two releases got through.
            SetModalResult(e.x);
        }
    };
    host::headless::PushMouse(WM_LBUTTONUP, 5, 5); // already queued: held
    host::headless::PushMouse(WM_LBUTTONUP, 9, 9, 0, host::TimeGetTime() + 30);
    // The release at 5 was waiting before the loop began and would have ended it with 5 had it
    // reached the window.
    EXPECT_EQ(RunModalLoop(0), 9);
    window.Close();
}

TEST_F(WindowInputTest, AQuitUnwindsEveryNestedLoop)
{
    host::headless::SetIdleClockStep(1);
    CTestWindow window(&m_journal, 'W', Rect{0, 0, 640, 480}, 100);
    window.Open();
    s_modalLog.clear();
    window.onEvent = [](const ViewEvent& e) {
        if (e.code != kEventClick) {
            return;
        }
        if (e.x == 1) {
            // Runs inside the outer loop. The quit ends this inner loop with -1 first, and the
            // depth noted next is 1, since the outer loop has not ended yet.
            s_modalLog.push_back(RunModalLoop(0));
            s_modalLog.push_back(GetModalLoopState().depth);
        } else {
            // Reached by the second release at x 2, which comes due while the nested loop is
            // running.
            host::PostQuitMessage(0);
        }
    };
    host::headless::PushMouse(WM_LBUTTONUP, 1, 1, 0, host::TimeGetTime() + 20);
    host::headless::PushMouse(WM_LBUTTONUP, 2, 2, 0, host::TimeGetTime() + 60);
    // The one quit message ends both loops: each returns -1 and leaves it pending for whoever
    // pumps next.
    EXPECT_EQ(RunModalLoop(0), -1);
    EXPECT_EQ(s_modalLog, (std::vector<int>{-1, 1}));
    EXPECT_EQ(GetModalLoopState().depth, 0);
    EXPECT_EQ(PumpMessages(), 1) << "the quit goes on to the loops outside";
    window.Close();
}

TEST_F(WindowInputTest, AnEleventhLoopIsRefusedAndTheOuterStatesSurvive)
{
    for (int level = 0; level < kModalStackDepth; ++level) {
        // Set before the push, so that each saved level holds its own number, 100 for the first,
        // and the pops can prove which one came back.
        SetModalResult(100 + level);
        PushModalState();
    }
    // Puts the current state back to having no result, on top of the full stack.
    SetModalResult(-1);
    // With no free level the call gives up at once with -1 and never waits for input.
    EXPECT_EQ(RunModalLoop(0), -1);
    EXPECT_EQ(GetModalLoopState().depth, kModalStackDepth);
    EXPECT_EQ(GetModalLoopState().modalResult, -1) << "untouched";
    // The last level pushed comes back first, so the results count down to 100.
    for (int level = kModalStackDepth - 1; level >= 0; --level) {
        PopModalState();
        EXPECT_EQ(GetModalLoopState().modalResult, 100 + level);
    }
}

TEST_F(WindowInputTest, TheReleaseWaitPumpsUntilTheButtonIsUp)
{
    host::headless::SetIdleClockStep(1);
    CTestWindow window(&m_journal, 'W', Rect{0, 0, 640, 480}, 100);
    window.Open();
    // The loop gets its result from a timer, because the mouse release that ends the wait is kept
    // from the window.
    window.onTimer = [](int) { SetModalResult(3); };
    const uint32_t now = host::TimeGetTime();
    host::headless::PushMouse(WM_LBUTTONDOWN, 50, 50, MK_LBUTTON, now + 5);
    host::headless::PushMouse(WM_LBUTTONUP, 50, 50, 0, now + 200);
    m_display->SetViewTimer(&window, 1, 50);
    m_journal.entries.clear();
    // The argument 1 adds the wait for the button. The timer is due after 50, but the button stays
    // down until 200, so the call returns 3 no earlier than that.
    EXPECT_EQ(RunModalLoop(1), 3);
    EXPECT_GE(host::TimeGetTime(), now + 200) << "waited for the release";
    EXPECT_EQ(IsKeyDown(VK_LBUTTON) < 0, false);
    EXPECT_EQ(m_journal.Count('W', kEventClick), 0) << "the release reached no view";
    // The window is a local, so its timer is stopped before it goes.
    m_display->KillViewTimers(&window);
    window.Close();
}

TEST(ModalLoop, ClampWindowCoordinateKeepsWindowsOnTheScreen)
{
    struct ClampCase {
        int position, screen, window, result;
    };
    // A position of -1 asks for the centre: (1024 - 360) / 2 = 332. Others are limited to the
    // range from 0 to 1024 - 360 = 664. A window wider than the screen gets 0 for the centre, but
    // for a position of 10 it ends at the far edge, 300 - 360 = -60.
    for (const ClampCase& c :
         {ClampCase{-1, 1024, 360, 332}, ClampCase{900, 1024, 360, 664}, ClampCase{-5, 1024, 360, 0},
          ClampCase{-1, 300, 360, 0}, ClampCase{10, 300, 360, -60}, ClampCase{100, 1024, 360, 100}}) {
        EXPECT_EQ(ClampWindowCoordinate(c.position, c.screen, c.window), c.result) << c.position;
    }
}

} // namespace

namespace {

// Keeps each event whole, because gestures are judged by coordinates and factors that the journal
// does not record.
class CGestureWindow final : public CTestWindow {
public:
    using CTestWindow::CTestWindow;
    void OnEvent(ViewEvent& event) override
    {
        CTestWindow::OnEvent(event);
        seen.push_back(event);
    }
    std::vector<ViewEvent> seen;
};

// Adds nothing to the fixture; it only groups the touch tests under their own name.
class GestureInputTest : public WindowInputTest {};

TEST_F(GestureInputTest, AOneFingerDragPansTheGestureViewByItsDeltas)
{
    host::headless::SetIdleClockStep(1);
    // Without this flag the gesture events checked below are not asked for on behalf of the views.
    m_display->InputFlags() |= InputFlagBits::kViewsTakeGestures;
    CGestureWindow window(&m_journal, 'W', Rect{0, 0, 640, 480}, 100);
    window.Open();
    Mouse(WM_MOUSEMOVE, 320, 240); // gestures go where the cursor is over an input-taking view
    const uint32_t t = host::TimeGetTime();
    host::headless::PushTouch(1, host::TouchPhase::kDown, 100, 100, t + 5);
    // Six moves of 10 pixels take the finger from x 100 to 160, which is the 60 the sum is held
    // against.
    for (int i = 1; i <= 6; ++i) {
        host::headless::PushTouch(1, host::TouchPhase::kMove, 100 + 10 * i, 100, t + 5 + 20 * uint32_t(i));
    }
    host::headless::PushTouch(1, host::TouchPhase::kUp, 160, 100, t + 200);
    // An empty queue alone does not end the wait: the time limit leaves room for what follows the
    // lift, such as inertia.
    while (host::headless::PendingInputCount() > 0 || host::TimeGetTime() < t + 800) {
        Step();
    }
    int notify = 0, pans = 0, dx = 0, dy = 0;
    for (const ViewEvent& e : window.seen) {
        notify += e.code == kEventGestureNotify ? 1 : 0;
        if (e.code == kEventPan) {
            ++pans;
            // Pans made by inertia go on after the finger has left, so counting them could push
            // the sum past the finger's own way.
            if ((e.id & kGestureInertia) == 0) {
                dx += e.x;
                dy += e.y;
            }
        }
    }
    EXPECT_EQ(notify, 1);
    EXPECT_GT(pans, 1);
    EXPECT_GT(dx, 0);
    EXPECT_LE(dx, 60) << "the deltas add up to the finger's way at most";
    EXPECT_EQ(dy, 0);
    // The sequence's own end message picks the view under the cursor for the next gesture.
    EXPECT_EQ(m_display->GetGestureView(), &window);
    window.Close();
}

TEST_F(GestureInputTest, SpreadingTwoFingersZoomsIn)
{
    host::headless::SetIdleClockStep(1);
    m_display->InputFlags() |= InputFlagBits::kViewsTakeGestures;
    CGestureWindow window(&m_journal, 'W', Rect{0, 0, 640, 480}, 100);
    window.Open();
    Mouse(WM_MOUSEMOVE, 320, 240); // gestures go where the cursor is over an input-taking view
    const uint32_t t = host::TimeGetTime();
    host::headless::PushTouch(1, host::TouchPhase::kDown, 200, 200, t + 5);
    host::headless::PushTouch(2, host::TouchPhase::kDown, 300, 200, t + 10);
    for (int i = 1; i <= 5; ++i) {
        host::headless::PushTouch(1, host::TouchPhase::kMove, 200 - 10 * i, 200, t + 10 + 20 * uint32_t(i));
        // Stamped 2 after the first finger's move. In between, one finger is 10 ahead and the
        // midpoint is off by 5, hence the tolerance of 6.
        host::headless::PushTouch(2, host::TouchPhase::kMove, 300 + 10 * i, 200, t + 12 + 20 * uint32_t(i));
    }
    host::headless::PushTouch(1, host::TouchPhase::kUp, 150, 200, t + 200);
    host::headless::PushTouch(2, host::TouchPhase::kUp, 350, 200, t + 205);
    while (host::headless::PendingInputCount() > 0 || host::TimeGetTime() < t + 400) {
        Step();
    }
    float scale = 1.0f;
    int zooms = 0;
    for (const ViewEvent& e : window.seen) {
        if (e.code == kEventZoom) {
            ++zooms;
            // Each event carries the factor since the one before, so the product is the whole
            // zoom. From 100 to 200 pixels apart that is at most about 2.
            scale *= e.real;
            EXPECT_NEAR(e.x, 250, 6) << "at the fingers' midpoint (they move one after the other)";
        }
    }
    EXPECT_GT(zooms, 0);
    EXPECT_GT(scale, 1.3f);
    EXPECT_LT(scale, 2.1f) << "from 100 to 200 pixels apart";
    window.Close();
}

TEST_F(GestureInputTest, TheFirstRotationAfterTheBeginIsTheTurnItself)
{
    host::headless::SetIdleClockStep(1);
    m_display->InputFlags() |= InputFlagBits::kViewsTakeGestures;
    CGestureWindow window(&m_journal, 'W', Rect{0, 0, 640, 480}, 100);
    window.Open();
    Mouse(WM_MOUSEMOVE, 320, 240);
    const uint32_t t = host::TimeGetTime();
    host::headless::PushTouch(1, host::TouchPhase::kDown, 250, 200, t + 5);
    host::headless::PushTouch(2, host::TouchPhase::kDown, 350, 200, t + 10);
    // The second finger turns about the first by 0.1 rad a step, the distance kept.
    for (int i = 1; i <= 6; ++i) {
        const double a = 0.1 * i;
        // Cut to whole pixels, so the steps are not exactly 0.1 and the total is checked against a
        // range.
        host::headless::PushTouch(2, host::TouchPhase::kMove, 250 + int(100 * std::cos(a)),
                                  200 + int(100 * std::sin(a)), t + 10 + 20 * uint32_t(i));
    }
    host::headless::PushTouch(2, host::TouchPhase::kUp, 330, 256, t + 200);
    host::headless::PushTouch(1, host::TouchPhase::kUp, 250, 200, t + 205);
    while (host::headless::PendingInputCount() > 0 || host::TimeGetTime() < t + 400) {
        Step();
    }
    int rotations = 0;
    double total = 0.0;
    for (const ViewEvent& e : window.seen) {
        if (e.code == kEventRotate) {
            ++rotations;
            total += e.real;
            // The finger turns 0.1 a step and 0.6 in all, so a value of 0.5 or more would be an
            // absolute angle taken for a change.
            EXPECT_LT(std::fabs(e.real), 0.5) << "rotation " << rotations << ": no whole turn in one step";
        }
    }
    EXPECT_GT(rotations, 0);
    // Only the size is checked, not the sign, so either direction of counting angles passes.
    EXPECT_GT(std::fabs(total), 0.2);
    EXPECT_LT(std::fabs(total), 0.7);
    window.Close();
}

TEST_F(GestureInputTest, ATouchWindowPansByTheManipulationAndCoastsOnInertia)
{
    host::headless::SetIdleClockStep(1);
    host::headless::SetTouchDevicePresent(true);
    // Stops here without a manipulator, since the pans below are made by it and not by the gesture
    // messages.
    ASSERT_NE(m_display->GetTouchManipulator(), nullptr);
    m_display->InputFlags() |= InputFlagBits::kTouchWindow;
    // Carries out the request made by the flag. The flag is read again afterwards because it tells
    // whether the window really was registered.
    m_display->ApplyTouchRegistration();
    ASSERT_NE(m_display->InputFlags() & InputFlagBits::kTouchWindow, 0u) << "registered";
    CGestureWindow window(&m_journal, 'W', Rect{0, 0, 640, 480}, 100);
    window.Open();
    Mouse(WM_MOUSEMOVE, 320, 240);
    const uint32_t t = host::TimeGetTime();
    host::headless::PushTouch(1, host::TouchPhase::kDown, 100, 100, t + 5);
    for (int i = 1; i <= 5; ++i) {
        host::headless::PushTouch(1, host::TouchPhase::kMove, 100 + 20 * i, 100, t + 5 + 10 * uint32_t(i));
    }
    // Lifted 5 after the last move, with the finger still at speed. This is what gives the slide
    // its start.
    host::headless::PushTouch(1, host::TouchPhase::kUp, 200, 100, t + 60);
    // Runs on to t + 2000 so that the slide can come to rest and send its end.
    while (host::headless::PendingInputCount() > 0 || host::TimeGetTime() < t + 2000) {
        Step();
    }
    int dragged = 0, coasted = 0, ends = 0;
    for (const ViewEvent& e : window.seen) {
        if (e.code != kEventPan) {
            continue;
        }
        EXPECT_EQ(e.y, 0);
        if ((e.id & kGestureInertia) != 0) {
            coasted += e.x;
            // The end bit is counted on inertia pans only, so this is the end of the slide and not
            // of the drag.
            ends += (e.id & kGestureEnd) != 0 ? 1 : 0;
        } else {
            dragged += e.x;
        }
    }
    EXPECT_EQ(dragged, 100) << "the finger's way, delta by delta";
    EXPECT_GT(coasted, 0) << "the lift at speed slides on";
    EXPECT_EQ(ends, 1) << "the slide comes to rest once";

    // Two fingers: a two-finger touch, first message id 1, then 0, and 4 when one lifts.
    window.seen.clear();
    const uint32_t u = host::TimeGetTime();
    host::headless::PushTouch(1, host::TouchPhase::kDown, 100, 100, u + 5);
    host::headless::PushTouch(2, host::TouchPhase::kDown, 200, 100, u + 10);
    host::headless::PushTouch(2, host::TouchPhase::kMove, 210, 100, u + 20);
    host::headless::PushTouch(2, host::TouchPhase::kUp, 210, 100, u + 30);
    host::headless::PushTouch(1, host::TouchPhase::kUp, 100, 100, u + 40);
    while (host::headless::PendingInputCount() > 0 || host::TimeGetTime() < u + 200) {
        Step();
    }
    std::vector<int> twoFinger;
    for (const ViewEvent& e : window.seen) {
        if (e.code == kEventTwoFingerTouch) {
            twoFinger.push_back(e.id);
            if (e.id != 4) {
                // The gap between the fingers is 100 in the first message and 110 after the second
                // finger's move. The message with id 4 is left out, as one finger has lifted by
                // then.
                EXPECT_EQ(e.x2 - e.x, e.id == 1 ? 100 : 110);
            }
        }
    }
    // Makes sure that front and back below have something to read.
    ASSERT_GE(twoFinger.size(), 3u);
    EXPECT_EQ(twoFinger.front(), 1);
    EXPECT_EQ(twoFinger.back(), 4);
    window.Close();
}

TEST_F(GestureInputTest, ATouchOnAButtonSoundsOnceAndTheHoldLookEnds)
{
    host::headless::SetIdleClockStep(1);
    CTestWindow window(&m_journal, 'W', Rect{0, 0, 640, 480}, 100);
    CTestButton ok(&m_journal, 'B', 7, Rect{10, 10, 100, 40}, 101);
    window.AddChild(&ok);
    window.Open();
    Mouse(WM_MOUSEMOVE, 20, 20);
    m_journal.entries.clear();
    const uint32_t t = host::TimeGetTime();
    host::headless::PushTouch(1, host::TouchPhase::kDown, 30, 20, t + 5);
    // Steps until t + 100 with the finger still down, so the checks that follow see the state
    // during the touch.
    while (host::headless::PendingInputCount() > 0 || host::TimeGetTime() < t + 100) {
        Step();
    }
    EXPECT_EQ(m_journal.Count('B', kSound), 1) << "the notify plays the press sound";
    EXPECT_EQ(m_journal.Count('B', kEventGestureNotify), 1);
    EXPECT_NE(m_display->FindViewTimer(&ok, CButton::kHoldTimerId), nullptr);
    // The lift is what lets the press and the click made from the touch arrive.
    host::headless::PushTouch(1, host::TouchPhase::kUp, 30, 20, host::TimeGetTime() + 5);
    const uint32_t u = host::TimeGetTime();
    // Waits up to 1200 so that the hold timer can run out and the button's down look can end.
    while (host::headless::PendingInputCount() > 0 || host::TimeGetTime() < u + 1200) {
        Step();
    }
    EXPECT_EQ(m_journal.Count('B', kSound), 1) << "the press made from the touch plays no second sound";
    EXPECT_EQ(m_journal.Count('B', kEventClick), 1);
    EXPECT_EQ(m_display->FindViewTimer(&ok, CButton::kHoldTimerId), nullptr);
    EXPECT_EQ(ok.IsDown(), 0);
    window.RemoveChild(&ok);
    window.Close();
}

} // namespace
