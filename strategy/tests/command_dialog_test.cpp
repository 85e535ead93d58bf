// The command dialogs' base: run only over an owner, which is hidden while the dialog is up.
#include "ui/widget/command_dialog.h"

#include <string>

#include <gtest/gtest.h>

#include "host/clock.h"
#include "host/events.h"
#include "host/headless/headless.h"
#include "host/window.h"
#include "ovgl/system.h"
#include "ui/draw/shared_surfaces.h"
#include "ui/tests/display_fixture.h"
#include "ui/tests/scripted_ui_port.h"
#include "ui/view/display_manager.h"
#include "ui/view/modal_loop.h"
#include "ui/view/view.h"
#include "ui/widget/abacus_input.h"
#include "ui/widget/dialog_controls.h"
#include "ui/widget/image_button.h"
#include "ui/widget/param_view.h"
#include "ui/widget/str_button.h"

namespace {

// Runs command dialogs modally on a headless display, feeding them queued mouse events, and checks
// the owner's visibility from inside the run and after it. CProbeDialog writes this flag as it
// opens, and the tests read it once the modal call has returned; it starts true, so a dialog that
// never opens leaves it true. The fixture makes the display, activates its window and creates the
// decode surfaces before a dialog is built. The last two tests need no display and check narration
// on controls and the layout of a value view.
bool s_ownerVisibleInside = true;

// Notes whether the owner was hidden when the dialog opened.
class CProbeDialog : public CStrategyBaseCmdDialog2 {
public:
    void Open() override
    {
        // Sampled before the base Open runs, so it is the owner's state at the moment of opening.
        // With no owner it becomes false.
        s_ownerVisibleInside = m_owner != nullptr && m_owner->IsVisible();
        CStrategyBaseCmdDialog2::Open();
    }
    CView* m_owner = nullptr;
};

class CommandDialogTest : public DisplayTest {
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        ResetModalLoops();
        InstallScriptedUiPort();
        ResetSharedSurfacePool();
        m_display = MakeDisplay();
        ASSERT_NE(m_display, nullptr);
        host::SendMessage(m_window, WM_ACTIVATE, WA_ACTIVE, 0);
        ASSERT_EQ(CreateSharedDecodeSurfaces(ovgl::GetRootAllocator(), Size{1280, 720}, Size{1280, 720}), 1);
        host::headless::SetIdleClockStep(1);
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the surfaces go first, and the display fixture
        // they were made over goes last.
        DestroySharedDecodeSurfaces();
        InstallScriptedUiPort();
        ResetModalLoops();
        DisplayTest::TearDown();
    }
    // Every dialog built here has its buttons created, so each test pairs the call with
    // DestroyButtons before the dialog leaves scope.
    void Build(CQorvuDialog& dialog)
    {
        DialogSetup setup;
        InitDialogSetup(&setup);
        setup.allocator = ovgl::GetRootAllocator();
        setup.width = 600;
        setup.height = 300;
        dialog.Setup(setup);
        dialog.m_dialogOptions = CQorvuDialog::kFirstButton | CQorvuDialog::kSecondButton;
        dialog.BuildFrame();
        dialog.CreateButtons();
    }
    // Queues move, press and release with rising time stamps: for at = 1020 they are 1020, 1022
    // and 1024. The events must be queued before the modal call, which does not return to the test
    // until the dialog ends.
    static void ClickAt(int x, int y, uint32_t at, bool right)
    {
        host::headless::PushMouse(WM_MOUSEMOVE, x, y, 0, at);
        host::headless::PushMouse(right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, x, y, 0, at + 2);
        host::headless::PushMouse(right ? WM_RBUTTONUP : WM_LBUTTONUP, x, y, 0, at + 4);
    }

    CQorvuDisplayManager* m_display = nullptr;
};

TEST_F(CommandDialogTest, TheOwnerIsHiddenWhileTheDialogRunsAndShownAfterEvenOnCancel)
{
    struct Case {
        int x, y;
        bool right;
        int result;
    };
    // OK at (250, 410) on the 640 x 480 screen; a right click anywhere cancels.
    for (const Case& c : {Case{250, 410, false, 1}, Case{600, 20, true, 0}}) {
        CView owner;
        owner.SetVisible(1);
        CProbeDialog dialog;
        dialog.m_owner = &owner;
        Build(dialog);
        ClickAt(c.x, c.y, host::TimeGetTime() + 20, c.right);
        EXPECT_EQ(dialog.DoModalOver(&owner), c.result);
        dialog.DestroyButtons();
        EXPECT_FALSE(s_ownerVisibleInside);
        EXPECT_TRUE(owner.IsVisible());
    }
}

TEST_F(CommandDialogTest, TheInheritedDoModalShowsNothing)
{
    CProbeDialog dialog;
    // Set again because an earlier test may have left it false. This dialog has no owner, so
    // opening it would write false; finding true afterwards proves that Open did not run.
    s_ownerVisibleInside = true;
    Build(dialog);
    CQorvuDialog& base = dialog;
    EXPECT_EQ(base.DoModal(), 0);
    EXPECT_TRUE(s_ownerVisibleInside) << "never opened";
    dialog.DestroyButtons();
}

} // namespace

// Every kind of narrated control says why it is disabled, the number inputs too; enabled, it says
// nothing of it.
TEST(EnableWithNarrationTest, EachNarratedControlKeepsItsReasonWhileDisabled)
{
    CQorvuStrNarButton text;
    CQorvuNarButton picture;
    CAbacusInput number;
    const char* const reasons[] = {"兵がいません。", "援軍を呼べません。", "予備兵に回せる兵がいません。"};
    CView* views[] = {&text, &picture, &number};
    // These pointers are taken once, before any narration is set, and read again after each
    // change. That works only while the controls rewrite their text in place.
    const char* disabled[] = {text.m_disabledNarration, picture.m_disabledNarration, number.m_disabledNarration};
    for (int i = 0; i < 3; ++i) {
        EnableWithNarration(views[i], false, reasons[i]);
        EXPECT_FALSE(views[i]->HasFlags(ViewFlags::kEnabled)) << i;
        EXPECT_STREQ(disabled[i], reasons[i]) << i;
        EnableWithNarration(views[i], true, reasons[i]);
        EXPECT_TRUE(views[i]->HasFlags(ViewFlags::kEnabled)) << i;
        EXPECT_STREQ(disabled[i], "") << i;
    }
}

TEST(ViewStyleForWidthTest, AValueStaysInsideItsView)
{
    for (const int width : {120, 160, 200, 236, 240, 241, 300, 660}) {
        for (const bool labelled : {true, false}) {
            SCOPED_TRACE(std::to_string(width) + (labelled ? " labelled" : " bare"));
            const ParamViewStyle style = ViewStyleForWidth(width, labelled);
            EXPECT_GT(style.valueWidth, 0);
            EXPECT_LE(style.valueX + style.valueWidth, width);
        }
    }
}
