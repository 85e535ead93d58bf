/*
 * Drives the Yes/No popup and the notice popup, first by handing events straight to the window and
 * then through the headless host's mouse and keys. An open popup is the display's input root; its
 * answer goes into the shared modal loop state and its sound through the scripted port. That state
 * and the remembered window place outlive a window, so they are reset between tests and often
 * between cases. The last tests call ShowYesNoWindow itself, with and without a display.
 */
#include "ui/widget/yes_no_window.h"

#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "host/clock.h"
#include "host/events.h"
#include "host/headless/headless.h"
#include "host/window.h"
#include "ovgl/system.h"
#include "platform/frame_step.h"
#include "platform/shell_display.h"
#include "ui/tests/display_fixture.h"
#include "ui/tests/scripted_ui_port.h"
#include "ui/view/display_manager.h"
#include "ui/view/modal_loop.h"
#include "ui/widget/image_button.h"

namespace {

std::vector<int> s_sounds;

// The headless host and an active display; sounds are recorded and the remembered place is reset.
class YesNoWindowTest : public DisplayTest {
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        ResetModalLoops();
        InstallScriptedUiPort();
        // The place is remembered beyond a single window, so a test that moved one would otherwise
        // shift the next.
        ResetYesNoWindowPosition();
        s_sounds.clear();
        ScriptedUi().onSound = [](int id) { s_sounds.push_back(id); };
        m_display = MakeDisplay();
        ASSERT_NE(m_display, nullptr);
        host::SendMessage(m_window, WM_ACTIVATE, WA_ACTIVE, 0);
        // Fully opaque (alpha 0xFF), so any point of a button drawn with it passes the alpha hit
        // test.
        m_solid = SolidSurface(76, 56, 0xFF804020u);
    }
    void TearDown() override
    {
        ResetYesNoWindowPosition();
        InstallScriptedUiPort();
        ResetModalLoops();
        DisplayTest::TearDown();
    }
    // The data's pictures are not loaded here: the buttons get opaque looks so the alpha hit test sees them.
    void GiveLooks(CQorvuButton* button)
    {
        ASSERT_NE(button, nullptr);
        for (int i = 0; i < CQorvuButton::kStateCount; ++i) {
            // Every state shares the one surface, so the button can still be hit when a press
            // changes its state.
            SetButtonStateSurface(button, i, m_solid, nullptr);
        }
        button->Refresh();
    }
    int ScreenW() const { return m_display->GetScreenWidth(); }
    int ScreenH() const { return m_display->GetScreenHeight(); }
    // Only pushes the move, press and release. The caller has to run FrameStep afterwards for the
    // popup to react.
    void Click(int x, int y)
    {
        host::headless::PushMouse(WM_MOUSEMOVE, x, y);
        host::headless::PushMouse(WM_LBUTTONDOWN, x, y, MK_LBUTTON);
        host::headless::PushMouse(WM_LBUTTONUP, x, y);
    }
    void Key(int vk)
    {
        host::headless::PushKey(vk, true);
        host::headless::PushKey(vk, false);
    }

    CQorvuDisplayManager* m_display = nullptr;
    CQorvuSurface* m_solid = nullptr;
};

TEST_F(YesNoWindowTest, KeysAndRightClickAnswerWithTheirSounds)
{
    struct Case {
        int32_t code, id;
        int32_t result, endFlag;
        int sound;
    };
    // The modal result is not what a caller of ShowYesNoWindow gets: Yes leaves 0 here and No
    // leaves -1, while that function returns 1 and 0. Only the No answers set the end flag.
    const Case cases[] = {
        {kEventKeyDown, 'Y', 0, 0, 1}, {kEventKeyDown, 'N', -1, 1, 3}, {kEventRightClick, 0, -1, 1, 3}};
    for (const Case& c : cases) {
        ResetModalLoops();
        s_sounds.clear();
        CView* before = m_display->GetInputRoot();
        CYNWindow window(ovgl::GetRootAllocator());
        window.Create(PopupPosition{100, 50}, nullptr);
        EXPECT_EQ(m_display->GetInputRoot(), &window);
        EXPECT_TRUE(window.HasFlags(ViewFlags::kCatchesInput | ViewFlags::kWindowOpen));
        ViewEvent e{c.code, c.id};
        window.OnEvent(e);
        EXPECT_EQ(GetModalLoopState().modalResult, c.result) << c.id;
        EXPECT_EQ(GetModalLoopState().modalEndFlag, c.endFlag) << c.id;
        EXPECT_EQ(s_sounds, std::vector<int>{c.sound}) << c.id;
        window.Close();
        EXPECT_EQ(m_display->GetInputRoot(), before) << "the input root is given back";
        // Close also drops the button pointers, so anything needed from a button must be read
        // before it.
        EXPECT_EQ(window.m_yesButton, nullptr);
    }
}

TEST_F(YesNoWindowTest, DraggingKeepsTheWindowPartlyOnScreen)
{
    CYNWindow window(ovgl::GetRootAllocator());
    window.Create(PopupPosition{-1, 5}, nullptr);
    EXPECT_EQ(window.GetAbsolutePosition().x, (ScreenW() - 284) / 2) << "x -1 centres on the visible width";
    EXPECT_EQ(window.GetAbsolutePosition().y, 5);
    InputMessage m{};
    // With a grab offset of 0 the window's corner follows the cursor exactly, so the positions
    // below show the limits alone.
    window.m_grabX = 0;
    window.m_grabY = 0;
    m.x = -500;
    m.y = -500;
    window.DragTo(m);
    // The left limit lets 64 pixels go off the screen, while the top stops at 0. On a 1024 by 768
    // screen the right and bottom limits checked below would be 740 and 702.
    EXPECT_EQ(window.GetAbsolutePosition().x, -64);
    EXPECT_EQ(window.GetAbsolutePosition().y, 0);
    m.x = 100000;
    m.y = 100000;
    window.DragTo(m);
    EXPECT_EQ(window.GetAbsolutePosition().x, ScreenW() - 284);
    EXPECT_EQ(window.GetAbsolutePosition().y, ScreenH() - 66);
    window.Close();
}

TEST_F(YesNoWindowTest, NoticeClosesByOkOrEnterUnlessRefused)
{
    CNoticeWindow notice(ovgl::GetRootAllocator());
    int32_t priority = 500;
    notice.Create(PopupPosition{40, 40}, &priority);
    // The window places itself one above the priority it is given: 500 becomes 501.
    EXPECT_EQ(notice.GetPriority(), 501u);
    ViewEvent accept{kEventKeyDown, 13};
    notice.OnEvent(accept);
    EXPECT_EQ(notice.m_accepted, 1);
    EXPECT_EQ(GetModalLoopState().modalResult, 1);
    // The same window is used for the refusals, so the accepted answer has to be wiped from the
    // modal state and from m_accepted first.
    ResetModalLoops();
    notice.m_accepted = 0;
    notice.m_enterAccepts = 0;
    ViewEvent enter{kEventKeyDown, 13};
    notice.OnEvent(enter);
    // Enter is refused through m_enterAccepts, the click through the disabled button. Both have to
    // hold, or m_accepted would become 1 again.
    notice.m_okButton->SetEnabled(0);
    ViewEvent ok{kEventClick, CNoticeWindow::kOkId};
    notice.OnEvent(ok);
    EXPECT_EQ(notice.m_accepted, 0);
    EXPECT_EQ(GetModalLoopState().modalResult, -1);
    notice.Close();
    EXPECT_EQ(m_display->GetInputRoot(), nullptr);
}

// Through the host: the player's keys reach the popup, which is the input root while open; keys go
// to the view under the cursor, so the cursor is put on the popup first.
TEST_F(YesNoWindowTest, ScriptedKeysAnswerThroughTheHost)
{
    struct Case {
        bool click;
        int vk;
        int32_t result;
    };
    const Case cases[] = {{false, 'Y', 0}, {false, 'N', -1}};
    for (const Case& c : cases) {
        ResetModalLoops();
        CYNWindow window(ovgl::GetRootAllocator());
        window.Create(PopupPosition{100, 50}, nullptr);
        GiveLooks(window.m_yesButton);
        GiveLooks(window.m_noButton);
        const Rect yes = window.m_yesButton->GetAbsoluteRect();
        const int x = yes.x + yes.w / 2;
        const int y = yes.y + yes.h / 2;
        host::headless::PushMouse(WM_MOUSEMOVE, x, y);
        // One frame handles the mouse move before the key is pushed, so the cursor is already on
        // the popup.
        FrameStep();
        if (c.click) {
            Click(x, y);
        } else {
            Key(c.vk);
        }
        for (int i = 0; i < 5; ++i) {
            FrameStep();
        }
        EXPECT_EQ(GetModalLoopState().modalResult, c.result) << (c.click ? "click" : "key");
        window.Close();
    }
}

} // namespace

// Through the host: a click on Yes or No, as the player makes it.
TEST_F(YesNoWindowTest, YesNoAnsweredByClick)
{
    struct Case {
        bool yes;
        int32_t result, endFlag;
        std::vector<int> sounds;
    };
    const Case cases[] = {{true, 0, 0, {1}}, {false, -1, 1, {3}}};
    for (const Case& c : cases) {
        ResetModalLoops();
        s_sounds.clear();
        CYNWindow window(ovgl::GetRootAllocator());
        window.Create(PopupPosition{100, 50}, nullptr);
        GiveLooks(window.m_yesButton);
        GiveLooks(window.m_noButton);
        // The middle of the button, in screen coordinates. It is read while the window is open,
        // since Close clears the pointers.
        const Rect r = (c.yes ? window.m_yesButton : window.m_noButton)->GetAbsoluteRect();
        Click(r.x + r.w / 2, r.y + r.h / 2);
        for (int i = 0; i < 3; ++i) {
            FrameStep();
        }
        EXPECT_EQ(GetModalLoopState().modalResult, c.result) << (c.yes ? "yes" : "no");
        EXPECT_EQ(GetModalLoopState().modalEndFlag, c.endFlag) << (c.yes ? "yes" : "no");
        EXPECT_EQ(s_sounds, c.sounds) << "only the button's own press sound";
        EXPECT_EQ(window.GetAbsolutePosition().x, 100) << "a click on a button does not move the window";
        window.Close();
    }
}

// The whole road: ShowYesNoWindow, the host's click and the modal loop; the window is centred.
TEST_F(YesNoWindowTest, ShowYesNoWindowAnswersTheClickedButton)
{
    // ShowYesNoWindow does not return until it is answered, so the input is pushed beforehand with
    // later times. The clock has to advance while the loop idles for those times to come due.
    host::headless::SetIdleClockStep(1);
    // Half of a 76 by 56 button is 38 and 28, added to the button's corner inside the window. On a
    // 1024 by 768 screen y is 340 + 35 = 375, Yes is at 332 + 145 = 477 and No at 332 + 215 = 547.
    const int y = (ScreenH() - 88) / 2 + 7 + 28;
    const int yesX = (ScreenW() - 360) / 2 + 107 + 38;
    const int noX = (ScreenW() - 360) / 2 + 177 + 38;
    for (const auto& [x, answer] : {std::pair{yesX, 1}, std::pair{noX, 0}}) {
        // The coordinates above hold only for a centred window, so the place remembered from the
        // first pass must not be used in the second.
        ResetYesNoWindowPosition();
        // Read anew in each pass, because the clock has moved on during the previous question.
        const uint32_t t = host::TimeGetTime();
        host::headless::PushMouseMove(x, y, t + 20);
        host::headless::PushClick(x, y, t + 30);
        EXPECT_EQ(ShowYesNoWindow(nullptr), answer) << x;
        EXPECT_EQ(m_display->GetInputRoot(), nullptr);
        EXPECT_EQ(GetYesNoWindowPosition().x, (ScreenW() - 360) / 2) << "the click did not drag it";
    }
}

// A question with no display to ask it on (the screen is gone) is answered No at once, never
// waited on for ever.
TEST_F(YesNoWindowTest, WithoutADisplayAQuestionIsAnsweredNoAtOnce)
{
    ResetDisplayManager();
    SetShellDisplay(nullptr);
    EXPECT_EQ(ShowYesNoWindow(nullptr), 0);
    // A clicked No returns 0 as well, so this flag is what tells a cut loop from a real answer.
    EXPECT_EQ(LastModalLoopWasCut(), 1);
    EXPECT_EQ(GetModalLoopState().depth, 0);
}
