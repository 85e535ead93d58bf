/*
 * Drives a battle scene through keys, wheel events and frame steps, then checks the battle state,
 * the orders, the music and the queued directions that result. The fixture builds a test world
 * with one unit on each side, and Start opens a battle from it. Start does not release the battle
 * before it, so a test that fights several battles calls ReleaseBattleScene in between. Timed
 * tests pair AdvanceClock with BattleFrameStep, so battle time moves in known steps. Directions
 * and game options lie outside the fixture, and the tests that touch them put them back or destroy
 * them themselves.
 */
#include "battle/stage/battle_scene.h"

#include <gtest/gtest.h>

#include "battle/sim/battle_order.h"
#include "battle/sim/battle_run.h"
#include "battle/sim/battle_state.h"
#include "battle/sim/unit_formation.h"
#include "battle/stage/battle_camera.h"
#include "battle/stage/direction_base.h"
#include "battle/stage/direction_manager.h"
#include "battle/tests/battle_fixture.h"
#include "game/game.h"
#include "game/game_options.h"
#include "host/clock.h"
#include "host/events.h"
#include "host/headless/headless.h"
#include "platform/main_window.h"
#include "ui/view/view_event.h"
#include "world/city.h"
#include "world/record_bits.h"
#include "world/tests/world_fixture.h"

namespace {

// The setup is a member, so whatever a test writes into it, such as a commander, carries over to
// each later Start in that test until it is overwritten.
class BattleSceneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallTestBattleWorld();
        scene = CreateBattleSceneManager();
        setup.Clear();
        ResetBattleSetup(&setup);
        // The fills come after ResetBattleSetup, which frees every entry. Entry 0 gives army 0 its
        // unit and entry 60 gives the other side person 10; the opening test counts on both.
        FillBattleUnitEntryFromPerson(0, setup.Entry(0), 0, 3000);
        FillBattleUnitEntryFromPerson(10, setup.Entry(60), 0, 3000);
    }
    // Several tests have already released their last battle when this runs, so ReleaseBattleScene
    // must also cope with being called when no battle is open.
    void TearDown() override
    {
        ReleaseBattleScene();
        DestroyBattleSceneManager();
    }
    // A failed ASSERT here returns from Start only, and the calling test goes on. A playerArmy of
    // -1 opens a battle in which the player has no army.
    void Start(int mode, int playerArmy)
    {
        setup.SetMode(mode);
        setup.SetSecretPlan(0, 12);
        ASSERT_EQ(InitBattleState(&scene->State(), &setup, playerArmy, 0, -1, 0, 0), 1);
        ASSERT_EQ(SetupBattle(&setup, &heaps.heaps.map, &heaps.heaps.second, &heaps.heaps.third), 1);
        // Plan 12 goes into the running state as well as the setup; the Enter test expects this
        // number back in the order's second argument.
        scene->State().secretPlan[0] = 12;
    }
    // Hands the key straight to the scene's OnEvent, so any blocking the tests see happens at or
    // below that call and not in the window's message handling.
    void Key(int vk)
    {
        ViewEvent e;
        e.code = kEventKeyDown;
        e.id = vk;
        scene->OnEvent(e);
    }
    CBtlSceneManager* scene = nullptr;
    BattleSetup setup;
    TestBattleHeaps heaps;
};

} // namespace

TEST_F(BattleSceneTest, PauseAndSpeedKeysOnlyInArmyBattles)
{
    struct Case {
        int mode;
        int pauseRequested, speed;
    };
    constexpr Case kCases[] = {{kBattleModeArmy, 1, 2}, {kBattleModeSample, 0, 0}, {kBattleModeOnline1, 0, 0}};
    for (const Case& c : kCases) {
        Start(c.mode, 0);
        Key(VK_SPACE);
        Key(VK_ADD);
        Key(VK_ADD);
        Key(VK_ADD); // clamped to 2
        EXPECT_EQ(scene->State().pauseRequest, c.pauseRequested) << c.mode;
        EXPECT_EQ(scene->State().speed, c.speed) << c.mode;
        // One step down takes the army battle from 2 to 1; in the other modes the speed is 0 and
        // must not drop below it.
        Key(VK_SUBTRACT);
        EXPECT_EQ(scene->State().speed, c.speed == 0 ? 0 : 1);
        // The army battle ends at speed 1, yet the rows after it expect 0, so the speed of one
        // battle must not show up in the sample or online modes.
        ReleaseBattleScene();
    }
}

TEST_F(BattleSceneTest, WheelTowardTheShownModeDoesNothing)
{
    Start(kBattleModeArmy, 0);
    ViewEvent e;
    e.code = kEventWheel;
    e.value = 1; // toward mode 1 from mode 0: nothing
    scene->OnEvent(e);
    EXPECT_EQ(scene->State().viewMode, 0);
    // From mode 0, the close view, a value of -1 leads to mode 1, the wide view.
    e.value = -1;
    scene->OnEvent(e);
    EXPECT_EQ(scene->State().viewMode, 1);
    Key(VK_NEXT); // page down only from mode 0
    EXPECT_EQ(scene->State().viewMode, 1);
    Key(VK_PRIOR);
    EXPECT_EQ(scene->State().viewMode, 0);
}

TEST_F(BattleSceneTest, EnterUsesThePlanOnlyWhenCommandsAreAllowed)
{
    Start(kBattleModeArmy, -1); // no player army
    Key(VK_RETURN);
    EXPECT_EQ(GetBattleUnitManager()->immediateQueue->writeIndex[0], 0);
    ReleaseBattleScene();
    Start(kBattleModeArmy, 0);
    scene->State().notStarted = 1;
    Key(VK_RETURN);
    EXPECT_EQ(GetBattleUnitManager()->immediateQueue->writeIndex[0], 0);
    scene->State().notStarted = 0;
    // Index 1 is the side opposing the player's army 0. The value -1, set again below, means that
    // no plan is active there.
    scene->State().activePlan[1] = 10; // not against plan 10
    Key(VK_RETURN);
    EXPECT_EQ(GetBattleUnitManager()->immediateQueue->writeIndex[0], 0);
    scene->State().activePlan[1] = -1;
    // The delayed index must be exactly 1 after this press, which also shows that the two refused
    // presses in this battle left nothing in that queue.
    Key(VK_RETURN);
    // Running, the plan order is delayed like any other; paused, it goes to the immediate queue.
    ASSERT_EQ(GetBattleUnitManager()->delayedQueue->writeIndex[0], 1);
    const BattleOrder& o = GetBattleUnitManager()->delayedQueue->rings[0][0];
    EXPECT_EQ(o.kind, kOrderSecretPlan);
    EXPECT_EQ(o.arguments[1], 12);
    scene->State().paused = 1;
    Key(VK_RETURN);
    EXPECT_EQ(GetBattleUnitManager()->immediateQueue->writeIndex[0], 1);
}

TEST_F(BattleSceneTest, InputIsIgnoredWhileBlocked)
{
    Start(kBattleModeArmy, 0);
    // The flag is set by hand with no direction queued, so the test covers the input check alone.
    scene->State().directionRunning = 1;
    Key(VK_SPACE);
    EXPECT_EQ(scene->State().pauseRequest, 0);
    EXPECT_EQ(IsPlayerCommandBlocked(&scene->State()), 1);
    // Unlike the player's commands, the switch to automatic must still work while a direction is
    // running.
    SwitchBattleToAutomatic(&scene->State());
    EXPECT_EQ(scene->State().automatic, 1);
}

TEST_F(BattleSceneTest, InputIsIgnoredWhileAnotherProgramIsActive)
{
    Start(kBattleModeArmy, 0);
    // A zero wParam in WM_ACTIVATEAPP means the application is being deactivated.
    GameWindowProc(GetMainWindow(), WM_ACTIVATEAPP, 0, 0); // the desktop goes to another program
    EXPECT_EQ(IsBattleInputBlocked(&scene->State()), 1);
    Key(VK_SPACE);
    Key(VK_ADD);
    EXPECT_EQ(scene->State().pauseRequest, 0);
    EXPECT_EQ(scene->State().speed, 0);
    ResetMainWindowState(); // and the game has it again
    EXPECT_EQ(IsBattleInputBlocked(&scene->State()), 0);
    Key(VK_SPACE);
    EXPECT_EQ(scene->State().pauseRequest, 1);
}

TEST_F(BattleSceneTest, WhatThePlayerSetInABattleHoldsForTheNext)
{
    GameOptionsRecord& options = GetGameOptions();
    // A copy is needed because options refers to the live record, which releasing a battle writes
    // to.
    const GameOptionsRecord saved = options;
    options.SetBattleCloseViewSetting(0); // the wide view
    options.SetInt(kOptOperationType, 1); // touch
    Start(kBattleModeArmy, 0);
    EXPECT_EQ(scene->State().viewMode, 1);
    EXPECT_EQ(scene->State().touchOperation, 1);
    Key(VK_PRIOR); // to the close view
    Key(VK_ADD);
    scene->State().delegation[0][2] = 0; // the player hands group 2 to the computer
    scene->State().delegation[5][1] = 0; // not his army: not his preference
    ReleaseBattleScene();
    EXPECT_EQ(options.GetBattleCloseViewSetting(), 1);
    EXPECT_EQ(options.GetBattleSpeedSetting(), 1);
    // The preference is stored the other way round from the state: a delegation of 0 becomes a
    // preference of 1. Group 1 was changed only for army 5, so its preference stays 0.
    EXPECT_EQ(options.GetDelegationPreference(2), 1);
    EXPECT_EQ(options.GetDelegationPreference(1), 0);

    // The next battle opens so; an army not the player's decides for itself.
    Start(kBattleModeArmy, 0);
    const BattleState& s = scene->State();
    EXPECT_EQ(s.viewMode, 0);
    EXPECT_EQ(s.speed, 1);
    EXPECT_EQ(s.delegation[0][2], 0);
    EXPECT_EQ(s.delegation[0][1], 1);
    // If group 2's stored preference were applied to every army, this would be 0 as it is for army
    // 0.
    EXPECT_EQ(s.delegation[5][2], 1);
    ReleaseBattleScene();
    // An online match runs at its own speed and leaves the stored one alone.
    Start(kBattleModeOnline1, 0);
    EXPECT_EQ(scene->State().speed, 0);
    ReleaseBattleScene();
    EXPECT_EQ(options.GetBattleSpeedSetting(), 1);
    // All checks in this body are EXPECTs, so a failed one still reaches this restore.
    options = saved;
}

TEST_F(BattleSceneTest, MusicByBranchSideAndMap)
{
    Start(kBattleModeArmy, 0);
    BattleState& s = scene->State();
    CCity* city = GetCity(2);
    // Ties map 7 to city 2 for the rows below and passes the approach map back unchanged.
    city->SetBattleMaps(7, city->GetApproachMap());
    city->SetRegion(3);
    struct Case {
        int branch, playerArmy, mapId, track;
    };
    // The first two rows share side and map, so the branch key alone makes the difference between
    // 38 and 39. With a key of -1 the side and map decide: map 7 gives 20 for army 10 but 17 for
    // army 0.
    constexpr Case kCases[] = {
        {9, 0, 7, 38},   {7, 0, 7, 39},  {-1, 10, 7, 20}, {-1, 0, 45, 15},
        {-1, 0, 47, 19}, {-1, 0, 7, 17}, {-1, 0, 44, 14}, // no city names map 44
    };
    for (const Case& c : kCases) {
        s.musicBranchKey = c.branch;
        // The mask has one bit per side: armies below 10 give 1, those from 10 on give 2.
        s.playerSideMask = c.playerArmy >= 10 ? 2 : 1;
        s.mapId = c.mapId;
        EXPECT_EQ(ChooseBattleBgm(&s), c.track) << c.branch << " " << c.mapId;
    }
}

TEST_F(BattleSceneTest, SelectingAUnitPausesTheBattleUntilNothingIsSelected)
{
    struct Case {
        int pausedBefore;
        int letGoBeforeTheTurn;
        int pausedWhileSelected, pausedAfter;
        const char* why;
    };
    constexpr Case kCases[] = {
        {0, 0, 1, 0, "the battle stops while a unit is selected and runs on afterwards"},
        {1, 0, 1, 1, "the player's own pause outlasts the selection"},
        {0, 1, 0, 0, "a selection let go before the pause took hold leaves no pause behind"},
    };
    GameOptionsRecord& options = GetGameOptions();
    // Must be set before Start, as the battle's autoPauseOption is already expected to be 1 right
    // after it.
    options.SetPauseWhileSelectingSetting(1);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.why);
        Start(kBattleModeArmy, 0);
        BattleState& s = scene->State();
        ASSERT_EQ(s.autoPauseOption, 1);
        s.paused = c.pausedBefore;
        // Restarts the clocks from the present time, so that a frame step without AdvanceClock
        // finds no tick due.
        ResetBattleClocks(&s);
        CUnitFormation& unit = GetBattleUnitManager()->units[0];
        unit.interfaceFlags |= kUiSelected;
        if (c.letGoBeforeTheTurn != 0) {
            BattleFrameStep(0); // no tick falls due yet: the request waits for the turn
            EXPECT_EQ(s.pauseRequest, 1);
            unit.interfaceFlags &= ~uint32_t(kUiSelected);
        }
        // Three frames of 100 give the turn time to come round and act on the request. In the
        // first row paused goes from 0 to 1 here, and back to 0 in the second loop once the flag
        // is cleared.
        for (int frame = 0; frame < 3; ++frame) {
            host::headless::AdvanceClock(100);
            BattleFrameStep(0);
        }
        EXPECT_EQ(s.paused, c.pausedWhileSelected);
        unit.interfaceFlags &= ~uint32_t(kUiSelected);
        for (int frame = 0; frame < 3; ++frame) {
            host::headless::AdvanceClock(100);
            BattleFrameStep(0);
        }
        EXPECT_EQ(s.paused, c.pausedAfter);
        // The pause picture goes with the player's own pause, so it is left on in the second row
        // only.
        EXPECT_EQ(s.pausePictureFlag, c.pausedAfter);
        ReleaseBattleScene();
    }
    options.SetPauseWhileSelectingSetting(0);
}

TEST_F(BattleSceneTest, AFrameThatCountsNoTickRunsNoBattleTime)
{
    // Frames under a direction count no tick; the units' tick and the clock of the time limit
    // must not run in them either, also in the frame where the direction ends.
    CreateDirections();
    Start(kBattleModeArmy, 0);
    BattleState& s = scene->State();
    s.notStarted = 0;
    const int left = s.timeLeft;
    ResetBattleClocks(&s);
    ASSERT_EQ(QueueDirection(kDirectionWait, 0, 300, 0, 0), 1);
    for (int frame = 0; frame < 12; ++frame) {
        host::headless::AdvanceClock(100);
        BattleFrameStep(0);
        // Each counted tick costs 100 of the time limit: with no tick timeLeft still equals left,
        // after three it is left - 300. Checking every frame catches a clock that runs in the very
        // frame where the wait ends.
        EXPECT_EQ(s.timeLeft, left - 100 * s.tickCount) << "frame " << frame;
    }
    // Without this the loop above would also pass if no tick were ever counted.
    EXPECT_GT(s.tickCount, 0) << "the battle runs on after the wait";
    ReleaseBattleScene();
    DestroyDirections();
}

TEST_F(BattleSceneTest, ADirectionPausesTheBattleForItselfAndLeavesThePlayersPauseHis)
{
    CreateDirections();
    for (const int playerPaused : {0, 1}) {
        SCOPED_TRACE(playerPaused);
        Start(kBattleModeArmy, 0);
        BattleState& s = scene->State();
        s.notStarted = 0;
        s.paused = playerPaused;
        ResetBattleClocks(&s);
        const int32_t ticks = s.tickCount;
        const int32_t timeLeft = s.timeLeft;
        ASSERT_EQ(QueueDirection(kDirectionWait, 0, 300, 0, 0), 1);
        host::headless::AdvanceClock(100);
        BattleFrameStep(0);
        EXPECT_EQ(s.paused, 1) << "paused while the wait holds the scene";
        EXPECT_EQ(s.pauseOwnedByPlayer, playerPaused) << "the pause is the direction's unless the player had one";
        EXPECT_EQ(s.directionRunning, 1);
        host::headless::AdvanceClock(100);
        BattleFrameStep(0);
        // Ticks and turns still fall due under the direction; what must stand still is tickCount,
        // checked at the end.
        EXPECT_EQ(s.tickDue, 1);
        EXPECT_EQ(s.turnDue, 1);
        // The limit of 10 frames makes a wait that never ends fail the next check instead of
        // hanging the test.
        for (int frame = 0; frame < 10 && AreDirectionsPending() != 0; ++frame) {
            host::headless::AdvanceClock(100);
            BattleFrameStep(0);
        }
        EXPECT_EQ(AreDirectionsPending(), 0);
        EXPECT_EQ(s.paused, playerPaused) << "the direction's pause ends with it";
        // Ownership returns to 1 in both rounds, even when no pause is left.
        EXPECT_EQ(s.pauseOwnedByPlayer, 1);
        EXPECT_EQ(s.directionRunning, 0);
        // The loop stops with the frame that ended the wait, so that frame must not have counted a
        // tick either.
        EXPECT_EQ(s.tickCount, ticks) << "no battle time passed under the direction";
        EXPECT_EQ(s.timeLeft, timeLeft);
        ReleaseBattleScene();
    }
    DestroyDirections();
}

TEST_F(BattleSceneTest, TheOpeningShowsTheCommanderOfflineAndTheFirstUnitOtherwise)
{
    DirectionManager* m = CreateDirections();
    struct Case {
        int mode, playerArmy, commander;
        int person, side;
        const char* why;
    };
    // The card match has commander -1 and still shows person 0, taken from entry 0. The army
    // battle without a commander does not fall back on that unit and shows -1.
    const Case kCases[] = {
        {kBattleModeArmy, 0, 0, 0, 0, "an army battle opens with the side's commander"},
        {kBattleModeArmy, -1, -1, -1, 0, "no commander: a bare opening, so the battle still begins"},
        {kBattleModeCpuMatch, 0, -1, 0, 0, "a card match opens with the side's first unit"},
        {kBattleModeOnline2, 10, -1, 10, 1, "the defender's own first unit"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.why);
        setup.SetCommander(0, c.commander);
        setup.SetCommander(1, c.commander);
        Start(c.mode, c.playerArmy);
        // Drops whatever Start may have queued, so that a count of 1 means the opening alone.
        ResetDirectionQueue();
        QueueBattleOpening(&scene->State());
        ASSERT_EQ(m->count, 1);
        const DirectionRequest& r = m->requests[m->head];
        EXPECT_EQ(r.kind, kDirectionOpening);
        EXPECT_EQ(r.p[0], c.person);
        EXPECT_EQ(r.p[2], c.side);
        ResetDirectionQueue();
        ReleaseBattleScene();
    }
    DestroyDirections();
}

TEST_F(BattleSceneTest, ATakenCampIsShownBeforeTheEndIsTold)
{
    DirectionManager* m = CreateDirections();
    struct Case {
        int winner, reason;
        bool camera;
    };
    // The camera moves only for reason 1 with a real winner. A winner of -1 has no losing side to
    // show, since 1 - winner would give 2.
    constexpr Case kCases[] = {{0, 1, true}, {1, 1, true}, {-1, 1, false}, {0, 0, false}, {1, 2, false}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.winner << " " << c.reason);
        Start(kBattleModeArmy, 0);
        ResetDirectionQueue();
        ASSERT_EQ(PushBattleResultDirections(c.winner, c.reason), 1);
        const DirectionRequest& first = m->requests[m->head];
        EXPECT_EQ(first.kind, c.camera ? kDirectionCameraMove : kDirectionWait);
        if (c.camera) {
            int32_t x = 0, y = 0;
            // 1 - winner is the losing side: winner 0 leads to the headquarters of side 1.
            ASSERT_TRUE(SideHeadquartersCameraPoint(1 - c.winner, &x, &y));
            EXPECT_EQ(first.p[0], x) << "at the loser's camp";
            EXPECT_EQ(first.p[1], y);
        }
        ResetDirectionQueue();
        ReleaseBattleScene();
    }
    DestroyDirections();
}
