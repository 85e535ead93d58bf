#include "battle/sim/battle_scene.h"

#include <gtest/gtest.h>

#include "battle/sim/battle_order.h"
#include "battle/sim/battle_state.h"
#include "battle/sim/unit_formation.h"
#include "battle/tests/battle_fixture.h"
#include "host/events.h"
#include "ui/view/view_event.h"
#include "world/city.h"
#include "world/record_bits.h"
#include "world/tests/world_fixture.h"

namespace {

class BattleSceneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallTestBattleWorld();
        scene = CreateBattleSceneManager();
        setup.Clear();
        ResetBattleSetup(&setup);
        FillBattleUnitEntryFromPerson(0, setup.Entry(0), 0, 3000);
        FillBattleUnitEntryFromPerson(10, setup.Entry(60), 0, 3000);
    }
    void TearDown() override
    {
        ReleaseBattleScene();
        DestroyBattleSceneManager();
    }
    void Start(int mode, int playerArmy)
    {
        setup.SetMode(mode);
        setup.SetSecretPlan(0, 12);
        ASSERT_EQ(InitBattleState(&scene->State(), &setup, playerArmy, 0, -1, 0, 0), 1);
        ASSERT_EQ(SetupBattle(&setup, &heaps.heaps.map, &heaps.heaps.second, &heaps.heaps.third), 1);
        scene->State().secretPlan[0] = 12;
    }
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
        Key(VK_SUBTRACT);
        EXPECT_EQ(scene->State().speed, c.speed == 0 ? 0 : 1);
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
    scene->State().activePlan[1] = 10; // not against plan 10
    Key(VK_RETURN);
    EXPECT_EQ(GetBattleUnitManager()->immediateQueue->writeIndex[0], 0);
    scene->State().activePlan[1] = -1;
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
    scene->State().directionRunning = 1;
    Key(VK_SPACE);
    EXPECT_EQ(scene->State().pauseRequest, 0);
    EXPECT_EQ(IsPlayerCommandBlocked(&scene->State()), 1);
    SwitchBattleToAutomatic(&scene->State());
    EXPECT_EQ(scene->State().automatic, 1);
}

TEST_F(BattleSceneTest, MusicByBranchSideAndMap)
{
    Start(kBattleModeArmy, 0);
    BattleState& s = scene->State();
    const CRecordView city(GetCity(2)->GetRecord());
    city.SetBits(13, 9, 8, 7);
    city.SetBits(6, 0, 4, 3);
    struct Case {
        int branch, playerArmy, mapId, track;
    };
    constexpr Case kCases[] = {
        {9, 0, 7, 38},   {7, 0, 7, 39},  {-1, 10, 7, 20}, {-1, 0, 45, 15},
        {-1, 0, 47, 19}, {-1, 0, 7, 17}, {-1, 0, 44, 14}, // no city names map 44
    };
    for (const Case& c : kCases) {
        s.musicBranchKey = c.branch;
        s.playerSideMask = c.playerArmy >= 10 ? 2 : 1;
        s.mapId = c.mapId;
        EXPECT_EQ(ChooseBattleBgm(&s), c.track) << c.branch << " " << c.mapId;
    }
}
