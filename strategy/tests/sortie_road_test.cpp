// The sortie by mouse on the headless host: on the player's turn the main screen's sortie opens the
// dialog, "自動編制" and OK are clicked, and the army sets out and takes its target when the turn
// ends, through the game flow's arrivals.
#include <gtest/gtest.h>

#include "game/game.h"
#include "game/game_hooks.h"
#include "game/headless_run.h"
#include "game/main_screen_control.h"
#include "game/month_turns.h"
#include "host/clock.h"
#include "host/display.h"
#include "host/events.h"
#include "host/headless/headless.h"
#include "host/window.h"
#include "ovgl/system.h"
#include "platform/display_checks.h"
#include "platform/main_window.h"
#include "platform/message_pump.h"
#include "platform/shell_display.h"
#include "strategy/commands/command_exec.h"
#include "strategy/commands/sortie_dialog.h"
#include "strategy/commands/sortie_responses.h"
#include "ui/draw/shared_surfaces.h"
#include "ui/tests/display_fixture.h"
#include "ui/ui_hooks.h"
#include "ui/view/display_manager.h"
#include "ui/view/modal_loop.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/game_data.h"
#include "world/gunzei.h"
#include "world/person.h"
#include "world/rules/command_rules.h"
#include "world/rules/world_rules.h"
#include "world/tests/world_fixture.h"
#include "world/world_hooks.h"
#include "world/world_links.h"

namespace {

struct Seen {
    int turns = 0;
    int army = -1;
    int armyTarget = -1;
    int cityTroopsBefore = 0;
    int cityTroopsAfter = 0;
    int targetOwnerWhileMarching = -2;
};
Seen s_seen;

void ClickAt(int x, int y, uint32_t at)
{
    host::headless::PushMouse(WM_MOUSEMOVE, x, y, 0, at);
    host::headless::PushMouse(WM_LBUTTONDOWN, x, y, 0, at + 2);
    host::headless::PushMouse(WM_LBUTTONUP, x, y, 0, at + 4);
}

// Where the dialog's "自動編制" and OK buttons lie on the screen.
void FindButtons(FieldPoint* organise, FieldPoint* ok)
{
    CShutsujinCmdDialog probe;
    DialogSetup setup;
    InitDialogSetup(&setup);
    setup.allocator = ovgl::GetRootAllocator();
    probe.Setup(setup);
    const Rect area = probe.m_areaRect;
    const Rect dialog = probe.m_dialogRect;
    *organise = FieldPoint{area.x + dialog.x + 64 + 70, area.y + dialog.y + 140 + 18};
    const Rect lower = GetBannerRectBelow(dialog, 0);
    *ok = FieldPoint{area.x + lower.x + 107 + 38, area.y + lower.y + 7 + 28}; // OK beside Cancel
}

// The player's turn in the main screen's place: its sortie command from city 1.
void PlayerTurn(int)
{
    if (s_seen.turns++ != 0) {
        return;
    }
    FieldPoint organise, ok;
    FindButtons(&organise, &ok);
    const uint32_t now = host::TimeGetTime();
    ClickAt(organise.x, organise.y, now + 100);
    ClickAt(ok.x, ok.y, now + 400);
    // Should a click miss, a right click cancels rather than leaving the dialog up for ever.
    host::headless::PushMouse(WM_RBUTTONDOWN, 10, 10, 0, now + 3000);
    host::headless::PushMouse(WM_RBUTTONUP, 10, 10, 0, now + 3002);
    s_seen.cityTroopsBefore = GetCity(1)->GetTroops();
    RunShutsujin(nullptr, 1, nullptr);
    s_seen.cityTroopsAfter = GetCity(1)->GetTroops();
    for (int a = 0; a < kGunzeiCount; ++a) {
        const CGunzei* army = GetGunzei(a);
        if (army != nullptr && !army->IsFree()) {
            s_seen.army = a;
            s_seen.armyTarget = army->GetTargetCityIndex();
        }
    }
    s_seen.targetOwnerWhileMarching = GetCity(5)->GetForceIndex();
}

class SortieRoadTest : public DisplayTest {
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        ResetDisplayManager();
        SetShellDisplay(nullptr);
        host::headless::Reset();
        ResetMainWindowState();
        ResetMessagePumpState();
        ResetDisplayChecks();
        host::headless::FakeMonitor monitor;
        monitor.rect = host::Rect{0, 0, 1920, 1200};
        monitor.modes = {{1280, 800, 32, 60}, {1920, 1200, 32, 60}};
        host::headless::SetMonitors({monitor});
        host::headless::SetIdleClockStep(16);
        SelectMonitor();
        SetStartColorDepth(host::GetScreenBitsPerPixel());
        ASSERT_NE(CreateFrameWindow(0, nullptr, 1280, 800), 0);
        m_window = GetMainWindow();
        host::Rect client;
        host::GetClientRect(m_window, &client);
        m_display = CreateDisplayManager(nullptr, client.Width(), client.Height());
        ASSERT_NE(m_display, nullptr);
        SetShellDisplay(m_display);
        host::SendMessage(m_window, WM_ACTIVATE, WA_ACTIVE, 0);
        ResetModalLoops();
        ResetUiHooks();
        ResetSharedSurfacePool();
        ASSERT_EQ(CreateSharedDecodeSurfaces(ovgl::GetRootAllocator(), Size{1280, 800}, Size{1280, 800}), 1);

        BuildSmallWorld();
        ResetGameForTests();
        ResetGameHooks();
        ResetWorldHooks();
        InstallWorldRules();
        ResetCommandExec();
        ResetFlowState();
        SetParam(31, 1000);
        SetParam(52, 10);
        SetParam(53, 6);
        SetParam(96, 5000);
        SetParam(99, 1);
        GetCity(1)->SetTroops(50'000);
        GetDistrict(0)->SetFood(1'000'000);
        GetGameData()->ClearTurnOrder();
        GetGameData()->SetTurnOrderEntry(0, fixture::kPlayerForce);
        s_seen = Seen();

        HeadlessRunScript script;
        script.onPlayerTurn = &PlayerTurn;
        InstallHeadlessRun(script);
        FlowHooks& flow = GetGameHooks().flow;
        flow.executeForceCommands = &ExecuteForceCommands;
        flow.executeDistrictCommands = &ExecuteDistrictCommands;
        flow.canSortieFromCity = &CanSortieFromCity;
        flow.runPartnerSortieDialog = &RunPartnerSortieForFlow;
        flow.runDefenderSortieDialog = &RunDefenderSortieForFlow;
        flow.runDefencePartnerSortieDialog = &RunDefencePartnerSortieForFlow;
    }
    void TearDown() override
    {
        ResetWorldHooks();
        ResetGameHooks();
        ResetFlowState();
        DestroySharedDecodeSurfaces();
        ResetUiHooks();
        ResetModalLoops();
        DisplayTest::TearDown();
    }

    CQorvuDisplayManager* m_display = nullptr;
};

TEST_F(SortieRoadTest, AnArmyOrganisedByClicksMarchesAndTakesItsTargetThroughTheArrivals)
{
    ASSERT_EQ(GetCity(5)->GetForceIndex(), -1) << "the ownerless neighbour of city 1";
    ASSERT_EQ(RunMonthTurns(0, 0), 1);
    ASSERT_EQ(s_seen.turns, 1);
    ASSERT_NE(s_seen.army, -1) << "the dialog confirmed an order";
    EXPECT_EQ(s_seen.armyTarget, 5);
    EXPECT_EQ(s_seen.targetOwnerWhileMarching, -1) << "not taken while the turn runs";
    const int sent = s_seen.cityTroopsBefore - s_seen.cityTroopsAfter;
    EXPECT_GT(sent, 0);
    EXPECT_LE(sent, 49'000) << "the least troops stay home";

    EXPECT_EQ(GetCity(5)->GetForceIndex(), fixture::kPlayerForce) << "the army arrived when the turn ended";
    EXPECT_TRUE(GetGunzei(s_seen.army)->IsFree()) << "and went into the city";
    EXPECT_GT(GetCity(5)->GetTroops(), 0);
}

TEST_F(SortieRoadTest, ADefenceThatCannotBeOrderedCanStillBeLeft)
{
    // City 5 holds no officer: without a way out the defence dialog would never end.
    SortieOrder order;
    InitSortieOrder(&order);
    order.kind = kSortieDefence;
    order.sourceCity = 5;
    const uint32_t now = host::TimeGetTime();
    host::headless::PushMouse(WM_RBUTTONDOWN, 10, 10, 0, now + 200);
    host::headless::PushMouse(WM_RBUTTONUP, 10, 10, 0, now + 202);
    EXPECT_EQ(RunShutsujinDialog(&order, nullptr, nullptr, 0, 5), 0);
}

} // namespace
