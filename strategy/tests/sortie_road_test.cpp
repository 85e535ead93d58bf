// The sortie by mouse on the headless host: on the player's turn the main screen's sortie opens the
// dialog, "自動編制" and OK are clicked, and the army sets out and takes its target when the turn
// ends, through the game flow's arrivals. The target is chosen in a scripted city pick.
#include <vector>

#include <gtest/gtest.h>

#include "frontend/startup/pick_state.h"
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
#include "strategy/commands/command_hooks.h"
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

// The city pick as the player makes it: each call takes the next of choices (an index into the
// offered cities, -1 leaves), and records what was offered and where from.
struct PickScript {
    std::vector<int> choices;
    int calls = 0;
    std::vector<int> offered;
    CObject* subject = nullptr;
    int topDialog = -1;
};
PickScript s_pick;

int32_t ScriptedCityPick(CView*, int32_t, int32_t type, CObject* const* objects, const int32_t*, int32_t* selected,
                         int32_t count, int32_t)
{
    const int call = s_pick.calls++;
    s_pick.offered.clear();
    for (int i = 0; i < count; ++i) {
        s_pick.offered.push_back(type == kCommandPickCities ? static_cast<CCity*>(objects[i])->GetIndex() : -1);
    }
    s_pick.subject = GetSelectionContext().contextObject;
    s_pick.topDialog = GetTopDialogId();
    const int chosen = call < int(s_pick.choices.size()) ? s_pick.choices[size_t(call)] : -1;
    if (chosen >= 0 && chosen < count) {
        selected[chosen] = 1;
    }
    return chosen;
}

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

// A second target for city 1: force 1's city 3 beside it.
void AddSecondTarget()
{
    GetCity(1)->SetAdjacentId(5, 3);
    GetCity(3)->SetAdjacentId(5, 1);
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
        s_pick = PickScript();
        s_pick.choices = {0};
        InitSelectionContext();
        ResetCommandPickHooks();
        GetCommandPickHooks().pick = &ScriptedCityPick;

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
        ResetCommandPickHooks();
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

// The main screen's sortie from city 1 with two targets (3, then 5), the pick scripted by
// choices; the dialogs run by the clicks queued before. The target of the army sent, or -1.
int RunPickedSortie(std::vector<int> choices)
{
    AddSecondTarget();
    int targets[kCityCount] = {};
    EXPECT_EQ(CollectSortieTargets(1, targets), 2);
    EXPECT_EQ(targets[0], 3);
    EXPECT_EQ(targets[1], 5);
    s_pick = PickScript();
    s_pick.choices = std::move(choices);
    RunShutsujin(nullptr, 1, nullptr);

    EXPECT_EQ(s_pick.offered, (std::vector<int>{3, 5}));
    EXPECT_EQ(s_pick.subject, GetCity(1)) << "the map marks the source city";
    EXPECT_EQ(s_pick.topDialog, 4);
    EXPECT_NE(GetTopDialogId(), 4) << "the pick's dialog id is withdrawn";
    EXPECT_EQ(GetSelectionContext().contextObject, nullptr);
    int target = -1;
    for (int a = 0; a < kGunzeiCount; ++a) {
        const CGunzei* army = GetGunzei(a);
        if (army != nullptr && !army->IsFree()) {
            EXPECT_EQ(target, -1) << "one army only";
            target = army->GetTargetCityIndex();
        }
    }
    return target;
}

// "自動編制" and OK in the dialog opened from at on; a right click later ends it should one miss.
void QueueOrganiseAndOk(uint32_t at)
{
    FieldPoint organise, ok;
    FindButtons(&organise, &ok);
    ClickAt(organise.x, organise.y, at + 100);
    ClickAt(ok.x, ok.y, at + 400);
    host::headless::PushMouse(WM_RBUTTONDOWN, 10, 10, 0, at + 3000);
    host::headless::PushMouse(WM_RBUTTONUP, 10, 10, 0, at + 3002);
}

TEST_F(SortieRoadTest, TheArmyMarchesOnTheCityPickedNotOnTheFirstTarget)
{
    QueueOrganiseAndOk(host::TimeGetTime());
    const int before = GetCity(1)->GetTroops();
    EXPECT_EQ(RunPickedSortie({1}), 5);
    EXPECT_EQ(s_pick.calls, 1);
    EXPECT_LT(GetCity(1)->GetTroops(), before);
}

TEST_F(SortieRoadTest, LeavingTheTargetPickOrdersNothing)
{
    const int before = GetCity(1)->GetTroops();
    EXPECT_EQ(RunPickedSortie({-1}), -1);
    EXPECT_EQ(s_pick.calls, 1);
    EXPECT_EQ(GetCity(1)->GetTroops(), before);
}

TEST_F(SortieRoadTest, CancellingTheDialogGoesBackToTheTargetPick)
{
    const uint32_t now = host::TimeGetTime();
    host::headless::PushMouse(WM_RBUTTONDOWN, 10, 10, 0, now + 200);
    host::headless::PushMouse(WM_RBUTTONUP, 10, 10, 0, now + 202);
    QueueOrganiseAndOk(now + 1000);
    // City 5 again: city 3 has a force, and the question of a reinforcement would wait for an answer.
    EXPECT_EQ(RunPickedSortie({1, 1}), 5);
    EXPECT_EQ(s_pick.calls, 2);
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
