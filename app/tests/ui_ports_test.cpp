// The framework's, the shell's and the event scenes' ports as the game
// installs them, and what each gives when nothing is installed.
#include "app/ui_ports.h"

#include <vector>

#include <gtest/gtest.h>

#include "battle/sim/battle_state.h"
#include "event/event_port.h"
#include "frontend/startup/startup_base_dialog.h"
#include "host/events.h"
#include "platform/shell_port.h"
#include "ui/sprite/sprite.h"
#include "ui/tests/display_fixture.h"
#include "ui/ui_port.h"
#include "ui/view/view_event.h"

namespace {

class UiPortsTest : public DisplayTest {
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        InstallUiPorts();
    }
    void TearDown() override
    {
        SetUiPort(nullptr);
        SetShellPort(nullptr);
        SetEventPresenter(nullptr);
        DisplayTest::TearDown();
    }
};

TEST_F(UiPortsTest, WithoutABattleTheMapHasNoSizeNoOriginNoDragAndEffectsRun)
{
    ASSERT_EQ(GetBattleHeap(), nullptr);
    IUiPort& ui = GetUiPort();
    EXPECT_EQ(ui.GetBattleMapWidth(0), 0);
    EXPECT_EQ(ui.GetBattleMapHeight(1), 0);
    int32_t x = 7, y = 7;
    ui.GetBattleMapOrigin(&x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_FALSE(ui.IsBattleMapDragging());
    EXPECT_FALSE(ui.AreEffectsSuppressed());
    // A move passed on after the battle screen went: dropped with a line, no call through nothing.
    InputMessage move;
    move.message = WM_MOUSEMOVE;
    ui.ForwardBattleMapMouse(move);
}

TEST_F(UiPortsTest, TheStartUpBannersAndHelpPlateAreTheStartUpPagesOwn)
{
    ASSERT_NE(MakeDisplay(), nullptr);
    const Rect dialog{128, 144, 1024, 432};
    for (int index : {0, 1}) {
        const Rect got = GetUiPort().GetStartupBannerRect(index, dialog);
        const Rect want = GetStartupFrameRect(index, &dialog);
        EXPECT_EQ(got.x, want.x) << index;
        EXPECT_EQ(got.y, want.y) << index;
        EXPECT_EQ(got.w, 360) << index;
        EXPECT_EQ(got.h, 88) << index;
    }
    const Rect help = GetUiPort().PickStartupLayoutRect();
    EXPECT_EQ(help.w, 80);
    EXPECT_EQ(help.h, 60);
}

TEST_F(UiPortsTest, TheShellEndsTheProcessForReal)
{
    EXPECT_EXIT(GetShellPort().EndProcess(3), ::testing::ExitedWithCode(3), "");
}

// With nothing installed every operation gives its none answer; none calls through a null.
TEST(NoPortsTest, EachPortAnswersNoneWhenNothingIsInstalled)
{
    SetUiPort(nullptr);
    SetEventPresenter(nullptr);
    EXPECT_EQ(GetUiPort().GetBattleMapWidth(0), 0);
    EXPECT_EQ(GetUiPort().RunInGameSettings(nullptr), 0);
    EXPECT_EQ(GetUiPort().FindListColumn(0, "x"), nullptr);
    EXPECT_EQ(GetUiPort().UnitLeaderFullName(nullptr), nullptr);
    CQorvuSprite sprite;
    GetUiPort().FadeOutOverlaySprite(&sprite); // an unlinked sprite: nothing to do
    EXPECT_EQ(GetEventPresenter().AskYesNo("?"), 0);
    const char* texts[3] = {"?", "a", "b"};
    EXPECT_EQ(GetEventPresenter().Choose(texts, 3), 0);
    EXPECT_FALSE(GetShellPort().IsOnlineNetworkStarted());
}

} // namespace
