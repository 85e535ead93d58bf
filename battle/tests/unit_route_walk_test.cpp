#include <algorithm>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "battle/sim/battle_field.h"
#include "battle/sim/battle_state.h"
#include "battle/sim/map/battle_grid.h"
#include "battle/sim/map/map_objects.h"
#include "battle/sim/map/obj_manager.h"
#include "battle/sim/map/path_list.h"
#include "battle/sim/map/unit_route.h"
#include "battle/sim/tactic_effects.h"
#include "battle/sim/unit_formation.h"
#include "battle/sim/unit_movement.h"
#include "battle/sim/units_tick.h"
#include "battle/tests/battle_fixture.h"
#include "battle/tests/map_fixture.h"

namespace {

class UnitRouteWalkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallTestBattleWorld();
        InstallBattleField(GetGridBattleField());
        state = GetBattleState();
        setup.Clear();
        ResetBattleSetup(&setup);
        FillBattleUnitEntryFromPerson(0, setup.Entry(0), 1, 2000);
        FillBattleUnitEntryFromPerson(10, setup.Entry(60), 0, 100);
    }
    void TearDown() override
    {
        ReleaseBattleScene();
        InstallBattleField(nullptr);
    }
    // The painted map built and a battle set up on it.
    void StartBattle()
    {
        ASSERT_TRUE(map.Build());
        ASSERT_EQ(InitBattleState(state, &setup, -1, 1, -1, 0, 0), 1);
        ASSERT_EQ(SetupBattle(&setup, &heaps.heaps.map, &heaps.heaps.second, &heaps.heaps.third), 1);
    }
    MapFixture map;
    BattleState* state = nullptr;
    BattleSetup setup;
    TestBattleHeaps heaps;
};

} // namespace

TEST_F(UnitRouteWalkTest, AUnitWalksAroundAWallToItsGoal)
{
    map.PaintRect(40, 20, 40, 100, 8); // impassable across x = 40, rows 20..100
    ASSERT_NO_FATAL_FAILURE(StartBattle());
    CUnitFormation& u = GetBattleUnitManager()->units[0];
    u.interfaceFlags |= kUiPlayerControlled; // the player's: no orders but the test's
    // The enemy stays far away at the other corner.
    PlaceUnit(GetBattleUnitManager()->units[16], MapFixture::Centre(120, 5), {-32768, 0});
    PlaceUnit(u, MapFixture::Centre(30, 60), {32768, 0});
    const BattlePoint goal = MapFixture::Centre(50, 60);
    ASSERT_EQ(OrderMoveTo(&u, 0, goal), 1);
    bool crossedWall = false;
    for (int tick = 0; tick < 600 && !(u.position == goal); ++tick) {
        state->timeLeft = 900'000;
        RunOneUnattendedTick(state);
        const CellPoint c = PosToWorldCell(u.position);
        crossedWall = crossedWall || (c.x - 64 == 40 && c.y - 64 >= 20 && c.y - 64 <= 100);
    }
    EXPECT_FALSE(crossedWall);
    EXPECT_EQ(u.position, goal);
}

TEST_F(UnitRouteWalkTest, AnEnclosedGoalStopsTheUnit)
{
    map.PaintRect(50, 50, 60, 50, 8);
    map.PaintRect(50, 60, 60, 60, 8);
    map.PaintRect(50, 50, 50, 60, 8);
    map.PaintRect(60, 50, 60, 60, 8);
    ASSERT_NO_FATAL_FAILURE(StartBattle());
    CUnitFormation& u = GetBattleUnitManager()->units[0];
    u.interfaceFlags |= kUiPlayerControlled; // the player's: no orders but the test's
    PlaceUnit(GetBattleUnitManager()->units[16], MapFixture::Centre(120, 5), {-32768, 0});
    PlaceUnit(u, MapFixture::Centre(45, 55), {32768, 0});
    OrderMoveTo(&u, 0, MapFixture::Centre(55, 55));
    for (int tick = 0; tick < 100; ++tick) {
        state->timeLeft = 900'000;
        RunOneUnattendedTick(state);
    }
    const CellPoint c = PosToWorldCell(u.position);
    EXPECT_LT(c.x - 64, 50) << "never inside the walls";
    EXPECT_EQ(u.flags & kUnitMovePending, 0u);
}

TEST_F(UnitRouteWalkTest, WaypointListsHoldTenNodes)
{
    ASSERT_NO_FATAL_FAILURE(StartBattle());
    CUnitFormation& u = GetBattleUnitManager()->units[0];
    for (int i = 0; i < 14; ++i) {
        AddPlayerRouteNode(MapFixture::Centre(10 + i, 10), u);
        AddPendingWaypoint(u, MapFixture::Centre(10, 10 + i));
    }
    EXPECT_EQ(u.playerRoute->count, 10);
    EXPECT_EQ(u.pendingWaypoints->count, 10);
    EXPECT_NE(u.flags & kUnitHasPlayerRoute, 0u);
    ClearPlayerRoute(u);
    ClearPendingWaypoints(u);
    EXPECT_EQ(u.playerRoute->count, 0);
    EXPECT_EQ(u.flags & kUnitHasPlayerRoute, 0u);
}

TEST_F(UnitRouteWalkTest, PendingWaypointsAreVisitedOnTheWay)
{
    map.PaintRect(40, 20, 40, 100, 8);
    ASSERT_NO_FATAL_FAILURE(StartBattle());
    CUnitFormation& u = GetBattleUnitManager()->units[0];
    u.interfaceFlags |= kUiPlayerControlled;
    PlaceUnit(GetBattleUnitManager()->units[16], MapFixture::Centre(120, 5), {-32768, 0});
    PlaceUnit(u, MapFixture::Centre(30, 60), {32768, 0});
    const BattlePoint via = MapFixture::Centre(30, 110); // round the far end of the wall
    AddPendingWaypoint(u, via);
    const BattlePoint goal = MapFixture::Centre(50, 60);
    OrderMoveTo(&u, 0, goal);
    bool passedVia = false;
    for (int tick = 0; tick < 1200 && !(u.position == goal); ++tick) {
        state->timeLeft = 900'000;
        RunOneUnattendedTick(state);
        passedVia = passedVia || VectorLength(u.position - via) < 3 * 51'200;
    }
    EXPECT_TRUE(passedVia);
    EXPECT_EQ(u.position, goal);
}

TEST_F(UnitRouteWalkTest, AHiddenEnemyOnTheRouteIsMetAndSpringsItsAmbush)
{
    map.PaintRect(40, 20, 40, 100, 8);
    ASSERT_NO_FATAL_FAILURE(StartBattle());
    CUnitFormation& u = GetBattleUnitManager()->units[0];
    CUnitFormation& ambusher = GetBattleUnitManager()->units[16];
    u.interfaceFlags |= kUiPlayerControlled;
    ambusher.interfaceFlags |= kUiPlayerControlled;
    // Round the wall's south end, where the enemy lies hidden across the way.
    PlaceUnit(ambusher, MapFixture::Centre(40, 102), {0, -32768});
    ambusher.flags |= kUnitHidden;
    PlaceUnit(u, MapFixture::Centre(30, 90), {32768, 0});
    ASSERT_EQ(OrderMoveTo(&u, 0, MapFixture::Centre(50, 90)), 1);
    bool confused = false;
    int closest = 1 << 30;
    for (int tick = 0; tick < 300 && (ambusher.flags & kUnitHidden) != 0; ++tick) {
        state->timeLeft = 900'000;
        RunOneUnattendedTick(state);
        confused = confused || (u.flags & kUnitConfused) != 0;
        closest = std::min(closest, VectorLength(u.position - ambusher.position));
    }
    EXPECT_EQ(ambusher.flags & kUnitHidden, 0u) << "met on the way, the ambush is sprung";
    EXPECT_TRUE(confused) << "the walker is confused by it";
    EXPECT_NE(u.contactMask & (1u << 16), 0u);
    EXPECT_GE(closest, 51'200) << "the walker stops before the enemy's cell";
}

TEST_F(UnitRouteWalkTest, AUnitsOwnRouteCacheServesASearchBetweenTheSameCells)
{
    map.PaintRect(40, 20, 40, 100, 8);
    ASSERT_NO_FATAL_FAILURE(StartBattle());
    CUnitFormation& u = GetBattleUnitManager()->units[0];
    BattleGrid& grid = map.Grid();
    const BattlePoint from = MapFixture::Centre(30, 60);
    const BattlePoint to = MapFixture::Centre(50, 60);
    UnitRoute found;
    ASSERT_EQ(FindRoute(from, grid, found, to, &u, 0, 0, 1), 1);
    EXPECT_EQ(u.recentRoutes[1][0], &found) << "remembered in the search's ring";
    EXPECT_EQ(u.recentRoutePositions[1], 1);
    ForgetCachedRoute(grid, found); // only the unit's own ring still knows it
    UnitRoute again;
    const uint32_t searches = grid.searchGeneration; // a fresh search counts one more
    ASSERT_EQ(FindRoute(from, grid, again, to, &u, 0, 0, 1), 1);
    EXPECT_EQ(grid.searchGeneration, searches) << "copied, not searched";
    EXPECT_EQ(again.cells.count, found.cells.count);
    UnitRoute other;
    EXPECT_EQ(RestoreRecentRoute(0, u, other, FirstPathNode(found.cells)->cell, found.cells.last->cell), 0)
        << "the other ring is empty";
    EXPECT_EQ(RestoreRecentRoute(2, u, other, nullptr, nullptr), 0) << "no third ring";
    // Once the unit has walked on (its first cell gone) the remembered route no longer fits.
    RemovePathCell(found.cells, FirstPathNode(found.cells)->cell);
    ClearUnitRoute(again);
    ForgetCachedRoute(grid, again);
    EXPECT_EQ(RestoreRecentRoute(1, u, again, GetGridCell(PosToWorldCell(from)), GetGridCell(PosToWorldCell(to))), 0);
    for (UnitRoute* r : {&found, &again, &other}) {
        ForgetCachedRoute(grid, *r);
        ClearUnitRoute(*r);
    }
    u.recentRoutes[1][0] = nullptr;
}

namespace {

struct MapBattle {
    std::vector<uint32_t> hashes;
    int won[2] = {};
};

MapBattle RunMapBattle()
{
    MapBattle r;
    InstallTestBattleWorld();
    InstallBattleField(GetGridBattleField());
    MapFixture map;
    map.PaintRect(64, 0, 64, 50, 8); // a wall across the middle with a gap at rows 51..77
    map.PaintRect(64, 78, 64, 127, 8);
    EXPECT_TRUE(map.Build());
    BattleSetup setup;
    setup.Clear();
    ResetBattleSetup(&setup);
    setup.SetReserveTroops(0, 2000);
    setup.SetReserveTroops(1, 2000);
    FillBattleUnitEntryFromPerson(0, setup.Entry(0), 1, 6000);
    FillBattleUnitEntryFromPerson(1, setup.Entry(1), 0, 5000);
    FillBattleUnitEntryFromPerson(10, setup.Entry(60), 0, 5000);
    FillBattleUnitEntryFromPerson(11, setup.Entry(61), 2, 4000);
    TestBattleHeaps heaps;
    BattleState* state = GetBattleState();
    EXPECT_EQ(InitBattleState(state, &setup, -1, 1, -1, 0, 0), 1);
    EXPECT_EQ(SetupBattle(&setup, &heaps.heaps.map, &heaps.heaps.second, &heaps.heaps.third), 1);
    while ((state->flags & kBattleEnded) == 0 && state->tickCount < 9000) {
        RunOneUnattendedTick(state);
        uint32_t h = 2166136261u;
        for (int slot = 0; slot < kBattleUnitSlots; ++slot) {
            if (const CUnitFormation* u = FindActiveBattleUnit(slot, GetBattleUnitManager())) {
                EXPECT_EQ(map.Cell(PosToWorldCell(u->position).x - 64, PosToWorldCell(u->position).y - 64).flags &
                              kCellImpassable,
                          0u)
                    << "unit " << slot << " on the wall at tick " << state->tickCount;
                for (uint32_t v : {uint32_t(u->position.x), uint32_t(u->position.y), uint32_t(u->troops)}) {
                    h = (h ^ v) * 16777619u;
                }
            }
        }
        r.hashes.push_back(h);
    }
    r.won[0] = state->sideWon[0];
    r.won[1] = state->sideWon[1];
    ReleaseBattleScene();
    InstallBattleField(nullptr);
    return r;
}

} // namespace

TEST(MapBattleTest, ABattleThroughAGapInAWallIsDecidedTheSameTwice)
{
    const MapBattle a = RunMapBattle();
    const MapBattle b = RunMapBattle();
    EXPECT_EQ(a.hashes, b.hashes);
    EXPECT_EQ(a.won[0] + a.won[1], 1);
    EXPECT_EQ(a.won[0], b.won[0]);
    EXPECT_LT(a.hashes.size(), 9000u);
}

// The enemy's camp across the way round a wall's end stops the unit before it, the camp its
// blocker to strike; without the camp the same walk reaches its goal.
TEST_F(UnitRouteWalkTest, TheEnemyCampOnTheWayStopsTheUnitBeforeIt)
{
    for (const bool withCamp : {true, false}) {
        SCOPED_TRACE(withCamp ? "camp" : "no camp");
        map.PaintRect(40, 20, 40, 100, 8);
        ASSERT_TRUE(map.Build());
        ASSERT_EQ(InitBattleState(state, &setup, -1, 1, -1, 0, 0), 1);
        ASSERT_EQ(SetupBattle(&setup, &heaps.heaps.map, &heaps.heaps.second, &heaps.heaps.third), 1);
        // The bare field has no objects: the camp is the only one.
        auto manager = std::make_unique<CBtlObjManager>();
        InstallBtlObjManager(manager.get());
        CBtlObjHeadQuarters camp;
        camp.Place({64 + 37, 64 + 101}); // cells 37..44 x 101..108, round the wall's end
        camp.SetSide(1);
        if (withCamp) {
            manager->m_headquarters[1] = &camp;
        }
        CUnitFormation& u = GetBattleUnitManager()->units[0];
        u.interfaceFlags |= kUiPlayerControlled;
        PlaceUnit(GetBattleUnitManager()->units[16], MapFixture::Centre(120, 5), {-32768, 0});
        PlaceUnit(u, MapFixture::Centre(30, 80), {32768, 0}); // the wall's south end is the nearer
        const BattlePoint goal = MapFixture::Centre(50, 80);
        ASSERT_EQ(OrderMoveTo(&u, 0, goal), 1);
        bool walkedIn = false;
        bool blocked = false;
        int32_t nearest = INT32_MAX; // the leader's least distance from the camp's square
        for (int tick = 0; tick < 600 && !(u.position == goal); ++tick) {
            state->timeLeft = 900'000;
            RunOneUnattendedTick(state);
            walkedIn = walkedIn || camp.ContainsCell(PosToWorldCell(u.position)) != 0;
            blocked = blocked || u.blockingObject == &camp;
            const int32_t x0 = camp.m_cellX * kPositionUnitsPerCell;
            const int32_t y0 = camp.m_cellY * kPositionUnitsPerCell;
            const int32_t dx = std::max({x0 - u.position.x, 0, u.position.x - (x0 + 8 * kPositionUnitsPerCell - 1)});
            const int32_t dy = std::max({y0 - u.position.y, 0, u.position.y - (y0 + 8 * kPositionUnitsPerCell - 1)});
            nearest = std::min(nearest, std::max(dx, dy));
        }
        EXPECT_EQ(u.position == goal, !withCamp);
        EXPECT_EQ(blocked, withCamp);
        if (withCamp) {
            EXPECT_FALSE(walkedIn) << "stopped before the camp";
            // Up to its edge, not half a cell off it: its men strike only within a few units.
            EXPECT_LE(nearest, 1024);
        }
        InstallBtlObjManager(nullptr);
        ReleaseBattleScene();
    }
}

// The way round a wall's end runs through the unit's own camp, whose corner touches the wall's
// end: the unit walks through its camp round the corner and on to its goal, never stalling.
TEST_F(UnitRouteWalkTest, AUnitRoundAWallCornerThroughItsOwnCampReachesItsGoal)
{
    map.PaintRect(40, 20, 40, 100, 8);
    map.PaintRect(41, 101, 48, 108, 1);
    ASSERT_NO_FATAL_FAILURE(StartBattle());
    // The bare field has no objects: the camp is the only one, its cells marked by a new grid.
    auto manager = std::make_unique<CBtlObjManager>();
    InstallBtlObjManager(manager.get());
    CBtlObjHeadQuarters camp;
    camp.Place({64 + 41, 64 + 101}); // cells 41..48 x 101..108, its corner at the wall's end
    camp.SetSide(0);
    manager->m_headquarters[0] = &camp;
    ASSERT_TRUE(map.Build());
    ASSERT_NE(map.Cell(41, 101).flags & kCellHeadquarters0, 0u);
    CUnitFormation& u = GetBattleUnitManager()->units[0];
    u.interfaceFlags |= kUiPlayerControlled;
    PlaceUnit(GetBattleUnitManager()->units[16], MapFixture::Centre(120, 5), {-32768, 0});
    PlaceUnit(u, MapFixture::Centre(30, 95), {32768, 0});
    const BattlePoint goal = MapFixture::Centre(50, 95);
    ASSERT_EQ(OrderMoveTo(&u, 0, goal), 1);
    bool throughCamp = false;
    int still = 0;
    int longestStill = 0;
    for (int tick = 0; tick < 600 && !(u.position == goal); ++tick) {
        state->timeLeft = 900'000;
        RunOneUnattendedTick(state);
        throughCamp = throughCamp || camp.ContainsCell(PosToWorldCell(u.position)) != 0;
        still = u.position == u.previousPosition ? still + 1 : 0;
        longestStill = std::max(longestStill, still);
    }
    EXPECT_TRUE(throughCamp);
    EXPECT_EQ(u.position, goal);
    EXPECT_LT(longestStill, 10) << "never stands for a second on the way";
    InstallBtlObjManager(nullptr);
}

// Beside an obstacle (the side's deployment zone) a step is tried axis by axis: at a wall's end
// the axis that would enter the wall keeps its coordinate, and the unit slides along the wall;
// on open ground the same diagonal step moves both coordinates.
TEST_F(UnitRouteWalkTest, TheDeploymentZoneStepKeepsTheBlockedAxis)
{
    map.PaintRect(40, 20, 40, 100, 8);
    ASSERT_NO_FATAL_FAILURE(StartBattle());
    CUnitFormation& u = GetBattleUnitManager()->units[0];
    struct Case {
        const char* name;
        int x, y; // the unit's cell; it stands near its lower right corner
        bool zone;
        bool xMoves;
    };
    const Case cases[] = {
        {"beside the wall's end", 39, 100, true, false},
        {"open ground", 20, 50, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ((map.Cell(c.x, c.y).flags & kCellCheckZoneA) != 0, c.zone);
        const BattlePoint start = MapFixture::Centre(c.x, c.y) + BattlePoint{23 * 1024, 23 * 1024};
        PlaceUnit(u, start, {32768, 0});
        u.speed = 8 * 1024; // 4 units a step on open ground
        u.marchSpeed = 4 * 1024;
        u.flags |= kUnitMovePending;
        u.movePoint = MapFixture::Centre(c.x + 1, c.y + 1);
        UnitRoute& route = *u.route;
        ClearUnitRoute(route);
        PushPathBack(route.cells, &map.Cell(c.x, c.y), u.movePoint);
        PushPathBack(route.cells, &map.Cell(c.x + 1, c.y + 1), u.movePoint);
        route.legEnds[0] = route.cells.last;
        route.current = FirstPathNode(route.cells);
        MarkCellOccupancy(map.Cell(c.x, c.y), 0, u.slot);
        FollowRoute(u);
        EXPECT_GT(u.destination.y, start.y);
        EXPECT_EQ(u.destination.x != start.x, c.xMoves);
        EXPECT_EQ(map.Cell(PosToWorldCell(u.destination).x - 64, PosToWorldCell(u.destination).y - 64).flags &
                      kCellImpassable,
                  0u);
        ClearUnitRoute(route);
        map.Cell(c.x, c.y).occupancy->words[0] = 0;
    }
}

// Soldiers whose straight way to their slots runs into the wall take their own routes round it
// (searched through the unit's and the side's caches), and none ever stands in the wall.
TEST_F(UnitRouteWalkTest, SoldiersTakeTheirOwnRoutesRoundAWall)
{
    map.PaintRect(40, 20, 40, 100, 8);
    ASSERT_NO_FATAL_FAILURE(StartBattle());
    CUnitFormation& u = GetBattleUnitManager()->units[0];
    u.interfaceFlags |= kUiPlayerControlled;
    PlaceUnit(GetBattleUnitManager()->units[16], MapFixture::Centre(120, 5), {-32768, 0});
    PlaceUnit(u, MapFixture::Centre(30, 90), {32768, 0});
    const BattlePoint goal = MapFixture::Centre(50, 90);
    ASSERT_EQ(OrderMoveTo(&u, 0, goal), 1);
    int onRoute = 0;
    int inWall = 0;
    for (int tick = 0; tick < 600; ++tick) {
        state->timeLeft = 900'000;
        RunOneUnattendedTick(state);
        for (PooledNode* n = u.activeSoldiers.First(); n != nullptr; n = n->next) {
            const CUnitSoldier& s = *static_cast<const CUnitSoldier*>(n->object);
            onRoute += (s.flags & kSoldierOnRoute) != 0 ? 1 : 0;
            const CellPoint c = PosToWorldCell(s.position);
            inWall += (map.Cell(c.x - 64, c.y - 64).flags & kCellImpassable) != 0 ? 1 : 0;
            EXPECT_EQ(s.flags & kSoldierRouteGroup1, 0u) << "side 0 searches in group 0";
        }
    }
    EXPECT_GT(onRoute, 0) << "some soldier went round by its own route";
    EXPECT_EQ(inWall, 0);
    EXPECT_NE(u.recentRoutes[0][0], nullptr) << "the unit remembers its soldiers' searches";
    EXPECT_EQ(u.recentRoutes[1][0], nullptr);
    EXPECT_EQ(u.position, goal);
}

// A soldier left more than 500 units behind his formation does not walk the way back: he jumps
// to it at the next tick (and his look fades in there); one just inside the limit walks.
TEST_F(UnitRouteWalkTest, ASoldierFarFromHisFormationJumpsBackToIt)
{
    ASSERT_NO_FATAL_FAILURE(StartBattle());
    CUnitFormation& u = GetBattleUnitManager()->units[0];
    PlaceUnit(GetBattleUnitManager()->units[16], MapFixture::Centre(120, 5), {-32768, 0});
    PlaceUnit(u, MapFixture::Centre(30, 60), {32768, 0});
    ASSERT_NE(u.activeSoldiers.First(), nullptr);
    CUnitSoldier& far = *static_cast<CUnitSoldier*>(u.activeSoldiers.First()->object);
    ASSERT_NE(u.activeSoldiers.First()->next, nullptr);
    CUnitSoldier& near = *static_cast<CUnitSoldier*>(u.activeSoldiers.First()->next->object);
    far.position = u.position + BattlePoint{501 * 1024, 0};
    near.position = u.position + BattlePoint{0, 499 * 1024};
    const BattlePoint nearBefore = near.position;
    state->timeLeft = 900'000;
    RunOneUnattendedTick(state);
    EXPECT_EQ(far.position, u.position);
    EXPECT_EQ(far.previousPosition, u.position);
    EXPECT_NE(far.flags & kSoldierJumped, 0u) << "his look fades in anew";
    EXPECT_NE(near.position, u.position) << "within the limit he walks";
    EXPECT_LT(VectorLength(near.position - u.position), VectorLength(nearBefore - u.position));
}

// Enemies holding still in the way stop a unit at them, to fight them; a leader without troops
// never would, and walks on.
TEST_F(UnitRouteWalkTest, ALeaderWithoutTroopsWalksOnPastEnemiesThatStopAUnit)
{
    ASSERT_NO_FATAL_FAILURE(StartBattle());
    CUnitFormation& u = GetBattleUnitManager()->units[0];
    for (const bool leaderOnly : {false, true}) {
        SCOPED_TRACE(leaderOnly ? "leader only" : "with troops");
        PlaceUnit(u, MapFixture::Centre(30, 60), {32768, 0});
        u.speed = 8 * 1024; // 4 units a step on open ground
        u.marchSpeed = 4 * 1024;
        u.flags = (u.flags & ~uint32_t(kUnitLeaderOnly)) | (leaderOnly ? uint32_t(kUnitLeaderOnly) : 0u);
        ASSERT_EQ(OrderMoveTo(&u, 0, MapFixture::Centre(40, 60)), 1);
        ASSERT_EQ(FindRouteVia(u.position, *u.route, u.movePoint, &u, 0, nullptr), 1);
        u.route->current = FirstPathNode(u.route->cells);
        // Enemy unit 16 stands across the way a cell ahead.
        for (int x = 31; x <= 33; ++x) {
            for (int y = 55; y <= 65; ++y) {
                map.Cell(x, y).occupancy->words[3] = 1u << 16;
            }
        }
        MarkCellOccupancy(map.Cell(30, 60), 0, u.slot);
        FollowRoute(u);
        // A unit closes up to the first cell the enemy holds, never past it; a leader walks on.
        ASSERT_NE(u.route->current, nullptr);
        const int reachedX = CellWorldPoint(*u.route->current->cell).x - 64;
        if (leaderOnly) {
            EXPECT_GT(reachedX, 31) << "the leader walks on";
        } else {
            EXPECT_EQ(reachedX, 31) << "the unit makes for the enemy's first cell";
        }
        EXPECT_LE(VectorLength(u.destination - u.position), u.marchSpeed) << "a step at most";
        EXPECT_NE(u.contactMask & (1u << 16), 0u) << "both touch the enemy";
        for (GridCell& c : map.Grid().cells) {
            c.occupancy->words[0] = c.occupancy->words[3] = 0;
        }
        ClearUnitRoute(*u.route);
    }
}

namespace {

PathNode* NodeAfter(PathNode* n, int steps)
{
    for (int i = 0; i < steps && n != nullptr && n->next != nullptr; ++i) {
        n = n->next;
    }
    return n;
}

// The chaser's route has reached its last node: the approach looks again at once.
void StartApproach(CUnitFormation& u, CUnitFormation& target)
{
    RestartActionStates(u);
    u.target = &target;
    RestartActionStates(u);
    ASSERT_EQ(u.ActionCode(), kActionApproach);
    ASSERT_EQ(RequestRoute(u, u.Position(), MapFixture::Centre(32, 60), 0, 0), 1);
    u.route->current = u.route->cells.last;
}

} // namespace

TEST_F(UnitRouteWalkTest, AComputerChaserCutsOffARetreatingUnitOnItsWayHome)
{
    ASSERT_NO_FATAL_FAILURE(StartBattle());
    CUnitFormation& u = GetBattleUnitManager()->units[0];
    CUnitFormation& t = GetBattleUnitManager()->units[16];
    PlaceUnit(u, MapFixture::Centre(30, 60), {32768, 0});
    PlaceUnit(t, MapFixture::Centre(60, 60), {-32768, 0});
    // The target flees north along its route.
    ASSERT_EQ(RequestRoute(t, t.Position(), MapFixture::Centre(60, 20), 0, 0), 1);
    t.flags |= kUnitLeaderOnly;
    PathNode* fleeFrom = FirstPathNode(t.route->cells)->next;
    t.route->current = fleeFrom;
    state->mode = kBattleModeArmy;

    struct Case {
        const char* name;
        unsigned playerSides;
        int markedNode; // of the target's route, where the chaser's men make for; -1 none
        bool wide;
        int aimNode; // -1: the target's leader
        uint32_t options;
    };
    const Case cases[] = {
        {"the computer heads where its men already go", 2, 2, false, 2, kRouteEnemyNearSlow},
        {"none there: the fifth node ahead", 2, -1, false, 4, kRouteEnemyNearSlow},
        {"a mark past the fifth node is not seen", 2, 6, false, 4, kRouteEnemyNearSlow},
        {"the player's unit chases the leader", 1, 2, false, -1, 0},
        {"a wide route goes before the cut-off", 2, 2, true, -1, kRouteTargetNearSlow | kRouteOwnNearSlow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state->playerSideMask = c.playerSides;
        ClearOccupancy();
        if (c.markedNode >= 0) {
            MarkCellOccupancy(*NodeAfter(fleeFrom, c.markedNode)->cell, 1, u.slot);
        }
        u.flags = c.wide ? (u.flags | kUnitDetour) : (u.flags & ~kUnitDetour);
        StartApproach(u, t);
        u.actionStates.RunStep(u);
        const BattlePoint aim =
            c.aimNode < 0 ? t.Position() : CellCentrePosition(*NodeAfter(fleeFrom, c.aimNode)->cell);
        EXPECT_EQ(u.route->aim, aim);
        EXPECT_EQ(u.flags & kUnitMovePending, 0u) << "a chase is no move order";
        EXPECT_EQ(u.actionStates.Top()->counter, 40);
        if (c.options != 0) {
            ASSERT_GT(u.route->cells.count, 0) << "searched at once";
            EXPECT_EQ(u.route->options & c.options, c.options);
            EXPECT_NE(u.route->options & kRouteSlowBlocks, 0u) << "slow cells blocking, tried first, do";
        }
    }
    // A wide walk re-plans with the wider options too.
    u.flags |= kUnitDetour;
    u.target = nullptr;
    RestartActionStates(u);
    ASSERT_EQ(OrderMoveTo(&u, 0, MapFixture::Centre(40, 80)), 1);
    RestartActionStates(u);
    ASSERT_EQ(u.ActionCode(), kActionWalkToPoint);
    u.route->current = u.route->cells.last; // re-planned only once the route is walked to its end
    for (int i = 0; i <= 20; ++i) {
        u.actionStates.RunStep(u);
    }
    ASSERT_GT(u.route->cells.count, 0);
    EXPECT_EQ(u.route->options & (kRouteTargetNearSlow | kRouteOwnNearSlow), kRouteTargetNearSlow | kRouteOwnNearSlow);
}

TEST_F(UnitRouteWalkTest, ARetreatingUnitKeepsItsCourseHomeUntilItSeesAnEnemyOnIt)
{
    ASSERT_NO_FATAL_FAILURE(StartBattle());
    CUnitFormation& u = GetBattleUnitManager()->units[0];
    PlaceUnit(u, MapFixture::Centre(60, 20), {32768, 0});
    BattlePoint home;
    GetBattleField().GetHeadquartersObject(0)->GetPosition(&home);
    u.flags |= kUnitLeaderOnly;
    RestartActionStates(u);
    ASSERT_EQ(u.ActionCode(), kActionRetreat);
    u.actionStates.RunStep(u);
    EXPECT_EQ(u.route->aim, home);
    ASSERT_GT(u.route->cells.count, 2) << "searched home at once";
    EXPECT_EQ(u.route->options & 0x182u, 0x182u) << "orthogonal, gates tested, cells near enemies dear";
    GridCell& ahead = *NodeAfter(FirstPathNode(u.route->cells), 2)->cell;

    BattleUnitManager* m = GetBattleUnitManager();
    struct Case {
        const char* name;
        bool moving, enemyThere, seen;
        bool searches;
    };
    const Case cases[] = {
        {"under way, nothing on the route", true, false, false, false},
        {"under way, an enemy unseen on the route", true, true, false, false},
        {"under way, an enemy seen on the route", true, true, true, true},
        {"standing: it searches anew", false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearOccupancy();
        if (c.enemyThere) {
            MarkCellOccupancy(ahead, 0, 16);
        }
        m->visibilityMasks[0] = c.seen ? (m->visibilityMasks[0] | (1u << 16)) : (m->visibilityMasks[0] & ~(1u << 16));
        u.flags = c.moving ? (u.flags | kUnitMoving) : (u.flags & ~kUnitMoving);
        // A fresh search sets the route's options again; the next look comes 30 ticks after the last.
        u.route->options = 0;
        for (int i = 0; i < 31; ++i) {
            u.actionStates.RunStep(u);
        }
        ASSERT_GT(u.route->cells.count, 0);
        EXPECT_EQ(u.route->options != 0, c.searches);
        EXPECT_EQ(u.route->aim, home);
    }
}

// The soldiers mark their cells, and the lines from the leader to the two front corners of the
// formation (the left file's front, the right file's front) close what lies between them.
TEST_F(UnitRouteWalkTest, AFormationMarksTheLinesFromItsLeaderToItsFrontCorners)
{
    ASSERT_NO_FATAL_FAILURE(StartBattle());
    CUnitFormation& u = GetBattleUnitManager()->units[0];
    PlaceUnit(u, MapFixture::Centre(60, 60), {32768, 0});
    std::vector<CUnitSoldier*> others;
    for (PooledNode* n = u.activeSoldiers.First(); n != nullptr; n = n->next) {
        CUnitSoldier* s = static_cast<CUnitSoldier*>(n->object);
        if (s != u.leaderSoldier) {
            others.push_back(s);
        }
    }
    ASSERT_GE(others.size(), 3u);
    CUnitSoldier& leader = *u.leaderSoldier;
    leader.position = leader.previousPosition = leader.goal = MapFixture::Centre(60, 60);
    for (CUnitSoldier* s : others) { // the middle files, out of the count
        s->column = 0;
        s->row = 2;
        s->position = s->previousPosition = s->goal = leader.goal;
    }
    CUnitSoldier& left = *others[0];
    CUnitSoldier& right = *others[1];
    left.column = -8;
    left.row = 1;
    right.column = 8;
    right.row = 1;
    left.goal = MapFixture::Centre(60, 50);              // ten cells up
    right.goal = MapFixture::Centre(60, 70);             // ten cells down
    left.previousPosition = MapFixture::Centre(50, 60);  // ten cells left
    right.previousPosition = MapFixture::Centre(70, 60); // ten cells right
    left.position = left.goal;
    right.position = right.goal;
    ClearOccupancy();
    MarkFormationLine(u);
    const auto marked = [&](int x, int y, int word) { return TestCellOccupancy(map.Cell(x, y), word, u.slot) != 0; };
    for (int k = 1; k < 10; ++k) {
        EXPECT_TRUE(marked(60, 60 - k, 1)) << "to the left corner's goal, " << k;
        EXPECT_TRUE(marked(60, 60 + k, 1)) << "to the right corner's goal, " << k;
        EXPECT_TRUE(marked(60 - k, 60, 0)) << "to where the left corner stood, " << k;
        EXPECT_TRUE(marked(60 + k, 60, 0)) << "to where the right corner stood, " << k;
    }
    EXPECT_FALSE(marked(60, 55, 0)) << "the goals' line is in word 1 only";
    EXPECT_FALSE(marked(55, 60, 1)) << "the previous positions' line is in word 0 only";
    // A soldier of the middle files is no corner: nothing runs from the leader to him.
    others[2]->goal = MapFixture::Centre(50, 50);
    ClearOccupancy();
    MarkFormationLine(u);
    EXPECT_FALSE(marked(55, 55, 1));
    EXPECT_TRUE(marked(50, 50, 1)) << "his own cell";
}

// When a direction ends the units look round at once: who sees whom does not wait for the next
// scan of the ticks.
TEST_F(UnitRouteWalkTest, AfterADirectionTheUnitsSeeTheFieldAfresh)
{
    ASSERT_NO_FATAL_FAILURE(StartBattle());
    CUnitFormation& u = GetBattleUnitManager()->units[0];
    CUnitFormation& enemy = GetBattleUnitManager()->units[16];
    PlaceUnit(u, MapFixture::Centre(60, 60), {32768, 0});
    PlaceUnit(enemy, MapFixture::Centre(64, 60), {-32768, 0});
    u.targetsInSight.Clear();
    GetBattleUnitManager()->visibilityMasks[0] &= ~(1u << 16);
    u.power = 0;               // stale figures
    state->activePlan[0] = 11; // side 0 sees the whole field
    StartUnitsAfterDirection();
    EXPECT_NE(u.targetsInSight.Find(&enemy), nullptr);
    EXPECT_NE(GetBattleUnitManager()->visibilityMasks[0] & (1u << 16), 0u);
    EXPECT_GE(u.power, 1) << "the figures are worked out again";
}

// The step turns the unit only along a route; narrow ground under a row closes it into column
// order while it moves, and open ground opens it again.
TEST_F(UnitRouteWalkTest, TheStepTurnsTheUnitOnlyAlongItsRouteAndNarrowGroundClosesIt)
{
    map.PaintRect(60, 0, 70, 127, 14); // a raised, narrow strip across the field
    ASSERT_NO_FATAL_FAILURE(StartBattle());
    CUnitFormation& u = GetBattleUnitManager()->units[0];
    struct Case {
        const char* name;
        int x;          // where the unit stands, facing north
        bool withRoute; // a route east is in progress
        int wantedMode; // the formation's order after the step
        bool turnsEast;
    };
    const Case cases[] = {
        {"open ground, no route: the heading stays", 30, false, 0, false},
        {"open ground along a route: it turns", 30, true, 0, true},
        {"on the narrow strip: column order", 65, true, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlaceUnit(u, MapFixture::Centre(c.x, 60), {0, -32768});
        u.formationMode = 1 - c.wantedMode;
        u.marchSpeed = 10 * 1024;
        u.linkedMask = 0;
        ClearUnitRoute(*u.route);
        if (c.withRoute) {
            ASSERT_EQ(FindRouteVia(u.position, *u.route, MapFixture::Centre(c.x + 10, 60), &u, 0, nullptr), 1);
        }
        u.destination = u.position + BattlePoint{100 * 1024, 0};
        const BattlePoint from = u.position;
        StepUnit(u);
        EXPECT_EQ(u.position, (from + BattlePoint{10 * 1024, 0})) << "one step of the march speed";
        EXPECT_NE(u.flags & kUnitMoving, 0u);
        EXPECT_EQ(u.heading == (BattlePoint{32768, 0}), c.turnsEast);
        EXPECT_EQ(u.formationMode, c.wantedMode);
    }
}

// Without a route the unit makes for the end point at once where the line is open; toward a goal
// no route reaches and no open line leads to, the move ends where the unit stands.
TEST_F(UnitRouteWalkTest, WithoutARouteTheUnitMakesStraightForItsEndPoint)
{
    map.PaintRect(40, 20, 40, 100, 8);
    ASSERT_NO_FATAL_FAILURE(StartBattle());
    CUnitFormation& u = GetBattleUnitManager()->units[0];
    struct Case {
        const char* name;
        int fromX;
        int toX;
        bool stillMoves; // toward the end point itself
    };
    const Case cases[] = {
        {"an open line: the end point at once", 20, 30, true},
        {"the wall between, ground open before it: the move ends", 30, 50, false},
        {"against the wall: the move ends", 39, 50, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlaceUnit(u, MapFixture::Centre(c.fromX, 60), {32768, 0});
        u.speed = 20 * 1024; // 10 units a step on open ground
        u.marchSpeed = 10 * 1024;
        u.linkedMask = 0;
        u.actionStates.Clear();
        ClearUnitRoute(*u.route);
        const BattlePoint end = MapFixture::Centre(c.toX, 60);
        u.route->endPoint = end;
        u.flags |= kUnitMovePending;
        if (c.fromX == 39) {
            u.position = u.position + BattlePoint{24 * 1024, 0}; // at the cell's edge by the wall
        }
        FollowRoute(u);
        if (c.stillMoves) {
            EXPECT_EQ(u.destination, end);
            EXPECT_EQ(u.route->endPoint, (BattlePoint{})) << "the route is cleared";
        }
        EXPECT_EQ((u.flags & kUnitMovePending) != 0, c.stillMoves);
        if (!c.stillMoves) {
            EXPECT_EQ(u.destination, u.position);
        }
    }
}

// An order turns a standing unit to its new route at once, and the move point is the goal the
// search used: a goal inside a block is the nearest point the unit may reach.
TEST_F(UnitRouteWalkTest, AnOrderTurnsAStandingUnitToItsRouteAndAimsAtTheGoalTheSearchUsed)
{
    map.PaintRect(50, 50, 55, 70, 8);
    ASSERT_NO_FATAL_FAILURE(StartBattle());
    CUnitFormation& u = GetBattleUnitManager()->units[0];
    PlaceUnit(u, MapFixture::Centre(30, 60), {-32768, 0}); // facing away
    const BattlePoint inside = MapFixture::Centre(53, 60);
    ASSERT_EQ(OrderMoveTo(&u, 0, inside), 1);
    EXPECT_GT(u.heading.x, 30000) << "turned east along the route";
    EXPECT_NE(u.movePoint, inside);
    const CellPoint goal = PosToWorldCell(u.movePoint);
    EXPECT_EQ(map.Cell(goal.x - 64, goal.y - 64).flags & kCellImpassable, 0u);
    EXPECT_LT(goal.x - 64, 50) << "short of the block, on the way from the unit";
    EXPECT_NE(u.flags & kUnitMovePending, 0u);
    for (int k = 0; k < kFormationRows; ++k) {
        EXPECT_EQ(u.rowHeadings[size_t(k)], u.heading) << "rows reset behind it, row " << k;
    }
    // A unit on the march keeps its course: the route is searched, the unit not turned.
    u.flags |= kUnitMoving;
    const BattlePoint heading = u.heading;
    ASSERT_EQ(OrderMoveTo(&u, 0, MapFixture::Centre(30, 20)), 1);
    EXPECT_EQ(u.heading, heading);
    EXPECT_GT(u.route->cells.count, 0);
}

// Rows reset behind the leader and soldiers' slots that fall inside a block stand at its edge.
TEST_F(UnitRouteWalkTest, RowsAndSlotsStopAtTheEdgeOfABlock)
{
    map.PaintRect(10, 0, 28, 127, 8); // a block from one and a half cells behind the unit
    ASSERT_NO_FATAL_FAILURE(StartBattle());
    CUnitFormation& u = GetBattleUnitManager()->units[0];
    PlaceUnit(u, MapFixture::Centre(30, 60), {32768, 0});
    for (int k = 0; k < kFormationRows; ++k) {
        const CellPoint c = PosToWorldCell(u.rowPoints[size_t(k)]);
        EXPECT_GT(c.x - 64, 28) << "row " << k << " stays out of the block";
    }
    EXPECT_EQ(u.rowPoints[0], u.position);
    // A slot inside the block (a wide column offset along a north heading) is pulled back.
    u.heading = {0, -32768};
    ResetRowsBehindLeader(u);
    const BattlePoint slot = GetRowSlotGoal(u, -8, 0);
    EXPECT_GT(PosToWorldCell(slot).x - 64, 28);
    const BattlePoint open = GetRowSlotGoal(u, 8, 0);
    EXPECT_EQ(open, u.rowPoints[0] + GetFormationSlotOffset(u, u.heading, 0, 8)) << "open ground: the slot itself";
}

// Fighting, the unit only keeps track of the node it holds: a new one stops it where it stands.
TEST_F(UnitRouteWalkTest, AFightingUnitOnlyFindsTheNodeItHolds)
{
    ASSERT_NO_FATAL_FAILURE(StartBattle());
    CUnitFormation& u = GetBattleUnitManager()->units[0];
    CUnitFormation& e = GetBattleUnitManager()->units[16];
    PlaceUnit(e, MapFixture::Centre(60, 80), {-32768, 0});
    PlaceUnit(u, MapFixture::Centre(30, 60), {32768, 0});
    ASSERT_EQ(FindRouteVia(u.position, *u.route, MapFixture::Centre(40, 60), &u, 0, nullptr), 1);
    u.route->current = FirstPathNode(u.route->cells);
    PathNode* third = u.route->current->next->next;
    MarkCellOccupancy(*third->cell, 0, u.slot);
    u.actionStates.Clear();
    u.actionStates.Push(kActionFightUnit, nullptr, nullptr, &e);
    u.destination = MapFixture::Centre(33, 60);
    FollowRoute(u);
    EXPECT_EQ(u.route->current, third);
    EXPECT_EQ(u.destination, u.position) << "stopped where it stands";
    // A fleeing leader without troops is chased on.
    e.flags |= kUnitLeaderOnly;
    FollowRoute(u);
    EXPECT_NE(u.destination, u.position);
    for (GridCell& c : map.Grid().cells) {
        c.occupancy->words[0] = 0;
    }
}

// A leader alone on his way home who gets men again gives the way up where he stands: the node he
// holds is found, he stops there and his route is dropped.
TEST_F(UnitRouteWalkTest, ALeaderAloneGivenMenAgainStopsWhereHeStands)
{
    ASSERT_NO_FATAL_FAILURE(StartBattle());
    CUnitFormation& u = GetBattleUnitManager()->units[0];
    PlaceUnit(GetBattleUnitManager()->units[16], MapFixture::Centre(120, 5), {-32768, 0});
    PlaceUnit(u, MapFixture::Centre(30, 60), {32768, 0});
    ASSERT_EQ(FindRouteVia(u.position, *u.route, MapFixture::Centre(40, 60), &u, 0, nullptr), 1);
    u.route->current = FirstPathNode(u.route->cells);
    MarkCellOccupancy(*u.route->current->next->next->cell, 0, u.slot);
    u.flags |= kUnitLeaderOnly | kUnitMovePending;
    u.destination = MapFixture::Centre(33, 60);
    ASSERT_GT(u.troops, 0);
    RunMoraleStep(u);
    EXPECT_EQ(u.flags & (kUnitLeaderOnly | kUnitMovePending), 0u);
    EXPECT_EQ(u.destination, u.position) << "no step on toward home";
    EXPECT_EQ(u.route->cells.count, 0);
    for (GridCell& c : map.Grid().cells) {
        c.occupancy->words[0] = 0;
    }
}

// Wide route planning lasts while the straight way to the goal is shut: an open way or a goal that
// walks off ends it, and the wide route goes with it; with nothing left to go for only the flag goes.
TEST_F(UnitRouteWalkTest, AWideRouteEndsOnceTheWayToTheGoalIsOpen)
{
    map.PaintRect(40, 20, 40, 100, 8);
    ASSERT_NO_FATAL_FAILURE(StartBattle());
    CUnitFormation& u = GetBattleUnitManager()->units[0];
    CUnitFormation& e = GetBattleUnitManager()->units[16];
    struct Case {
        const char* what;
        BattlePoint goal; // the move point (a move order pending), or none
        bool enemyTarget; // without a move order: the enemy unit is the goal
        bool enemyMoving;
        bool ends;
        bool dropsRoute;
    };
    const Case kCases[] = {
        {"a move behind the wall", MapFixture::Centre(50, 60), false, false, false, false},
        {"a move in the open", MapFixture::Centre(30, 90), false, false, true, true},
        {"an enemy behind the wall, standing", {}, true, false, false, false},
        {"an enemy behind the wall, walking", {}, true, true, true, true},
        {"nothing to go for: only the flag goes", {}, false, false, true, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        PlaceUnit(e, MapFixture::Centre(50, 60), {-32768, 0});
        PlaceUnit(u, MapFixture::Centre(30, 60), {32768, 0});
        ASSERT_EQ(FindRouteVia(u.position, *u.route, MapFixture::Centre(50, 60), &u, 0, nullptr), 1);
        u.flags |= kUnitDetour;
        u.flags &= ~uint32_t(kUnitMovePending);
        u.target = c.enemyTarget ? &e : nullptr;
        e.flags = c.enemyMoving ? (e.flags | kUnitMoving) : (e.flags & ~uint32_t(kUnitMoving));
        if (c.goal != BattlePoint{}) {
            u.movePoint = c.goal;
            u.flags |= kUnitMovePending;
        }
        EndDetourWhenClear(u);
        EXPECT_EQ((u.flags & kUnitDetour) == 0, c.ends);
        EXPECT_EQ(u.route->cells.count == 0, c.dropsRoute) << "the wide route dropped with the flag";
    }
    u.target = nullptr;
}

// A chaser whose target falls finds again the node of its route it stands on and stops there: it
// walks no further toward where the target was.
TEST_F(UnitRouteWalkTest, AChaserWhoseTargetFallsFindsItsWaypointAgainAndStops)
{
    ASSERT_NO_FATAL_FAILURE(StartBattle());
    CUnitFormation& u = GetBattleUnitManager()->units[0];
    CUnitFormation& t = GetBattleUnitManager()->units[16];
    PlaceUnit(u, MapFixture::Centre(30, 60), {32768, 0});
    PlaceUnit(t, MapFixture::Centre(60, 60), {-32768, 0});
    ASSERT_NO_FATAL_FAILURE(StartApproach(u, t));
    PathNode* first = FirstPathNode(u.route->cells);
    ASSERT_NE(first, u.route->current);
    MarkCellOccupancy(*first->cell, 0, u.slot);
    const BattlePoint stale = u.position + BattlePoint{40 * 1024, 0};
    u.destination = stale;
    t.actionStates.Push(kActionDefeated);
    u.actionStates.RunDecision(u);
    EXPECT_NE(u.ActionCode(), kActionApproach);
    EXPECT_EQ(u.route->current, first) << "the node it holds";
    EXPECT_EQ(u.destination, u.position) << "no further toward where the target was";
}

// Chasing an enemy searches routes toward him but gives the unit no move order: when he falls, a
// unit that had no order stays, and one that had an order takes it up again, to its own point.
TEST_F(UnitRouteWalkTest, AChaseGivesNoMoveOrderSoAChaserWhoseTargetFallsKeepsItsOwn)
{
    struct Case {
        const char* name;
        bool ordered;
    };
    constexpr Case kCases[] = {{"no order of its own", false}, {"ordered to a point of its own", true}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(StartBattle());
        CUnitFormation& u = GetBattleUnitManager()->units[0];
        CUnitFormation& t = GetBattleUnitManager()->units[16];
        PlaceUnit(u, MapFixture::Centre(30, 60), {32768, 0});
        PlaceUnit(t, MapFixture::Centre(60, 60), {-32768, 0});
        const BattlePoint own = MapFixture::Centre(30, 80);
        if (c.ordered) {
            ASSERT_EQ(OrderMoveTo(&u, 0, own), 1);
        }
        const BattlePoint ordered = u.movePoint;
        RestartActionStates(u);
        u.target = &t;
        RestartActionStates(u);
        ASSERT_EQ(u.ActionCode(), kActionApproach);
        u.route->current = u.route->cells.last; // the way walked: the chase looks again
        u.actionStates.RunStep(u);
        EXPECT_EQ(u.route->aim, t.Position()) << "the chase searched toward him";
        EXPECT_EQ((u.flags & kUnitMovePending) != 0, c.ordered);
        t.actionStates.Push(kActionDefeated);
        u.actionStates.RunDecision(u);
        EXPECT_EQ(u.movePoint, ordered);
        if (c.ordered) {
            EXPECT_EQ(u.ActionCode(), kActionWalkToPoint) << "back to its own point";
        } else {
            EXPECT_EQ(u.ActionCode(), kActionIdle) << "nowhere to go";
        }
        ReleaseBattleScene();
    }
}
