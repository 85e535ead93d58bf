/*
 * Tests the route search over a painted 128 x 128 grid, together with the path lists it fills and
 * the line walks that share its idea of a blocked cell. A test paints cells first, then builds the
 * map, then searches or walks between cell centres; painting has to come before the build that the
 * queries read. Routes draw their nodes from a pool belonging to the grid, so lists are cleared
 * while the map still exists. Most checks read the route back as cell coordinates, and some look
 * at its legs, its cache or the occupancy marks.
 */
#include "battle/sim/map/unit_route.h"

#include <memory>

#include <gtest/gtest.h>

#include "battle/sim/map/battle_grid.h"
#include "battle/sim/map/line_walk.h"
#include "battle/sim/map/map_object_port.h"
#include "battle/sim/map/obj_manager.h"
#include "battle/tests/map_fixture.h"

namespace {

// Gives each test its own map, object manager, route and unit. The manager is installed by address
// for the rest of the program to find, so it is taken out again before the member is destroyed.
class UnitRouteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetMapObjectFacts();
        SetMapObjectPort(nullptr);
        InstallBtlObjManager(&m_manager);
    }
    void TearDown() override
    {
        // Hands the nodes back to the grid's pool, which must happen before m_map goes.
        ClearUnitRoute(m_route);
        InstallBtlObjManager(nullptr);
    }

    // Cells of the route in walking order.
    std::vector<std::pair<int, int>> RouteCells() const
    {
        std::vector<std::pair<int, int>> cells;
        for (const PathNode* n = FirstPathNode(m_route.cells); n != nullptr; n = n->next) {
            cells.emplace_back(n->cell->x, n->cell->y);
        }
        return cells;
    }

    MapFixture m_map;
    CBtlObjManager m_manager;
    UnitRoute m_route;
    TestUnit m_unit;
};

TEST_F(UnitRouteTest, PathListsPushAppendAndRemove)
{
    ASSERT_TRUE(m_map.Build());
    PathList a, b;
    PushPathBack(a, &m_map.Cell(1, 1), {1, 1});
    PushPathFront(a, &m_map.Cell(0, 0), {2, 2});
    // Only a position is given here: the list works out cell (3, 4) from it and keeps the exact
    // point as well. The order is now (0, 0), (1, 1), (3, 4).
    PushPathPosition(a, MapFixture::Centre(3, 4), {3, 3});
    ASSERT_EQ(a.count, 3);
    EXPECT_EQ(FirstPathNode(a)->cell, &m_map.Cell(0, 0));
    EXPECT_EQ(a.last->cell, &m_map.Cell(3, 4));
    EXPECT_EQ(a.last->position, MapFixture::Centre(3, 4));
    AppendPathList(b, a);
    EXPECT_EQ(b.count, 3);
    EXPECT_EQ(RemovePathCell(b, &m_map.Cell(3, 4)), 1);
    EXPECT_EQ(b.count, 2);
    // Removing the tail must move the last pointer back to (1, 1), or the next push would be
    // linked behind a node no longer in the list.
    EXPECT_EQ(b.last->cell, &m_map.Cell(1, 1));
    PushPathBack(b, &m_map.Cell(5, 5), {});
    EXPECT_EQ(b.last->cell, &m_map.Cell(5, 5)); // the tail stays linked after a removal
    EXPECT_EQ(RemovePathCell(b, &m_map.Cell(9, 9)), 0);
    ClearPathList(a);
    ClearPathList(b);
    EXPECT_EQ(a.count, 0);
    EXPECT_EQ(FirstPathNode(a), nullptr);
}

TEST_F(UnitRouteTest, AnExhaustedPoolMakesPushesDoNothing)
{
    ASSERT_TRUE(m_map.Build());
    PathList list;
    for (int i = 0; i < kPathNodePoolSize; ++i) {
        PushPathBack(list, &m_map.Cell(0, 0), {});
    }
    EXPECT_EQ(list.count, kPathNodePoolSize);
    // With the pool empty a push at either end is dropped without an error, so the count is the
    // only sign a caller gets.
    PushPathBack(list, &m_map.Cell(1, 0), {});
    PushPathFront(list, &m_map.Cell(1, 0), {});
    EXPECT_EQ(list.count, kPathNodePoolSize);
    ClearPathList(list);
    // Clearing the list returned its nodes, so the pool can serve again.
    EXPECT_NE(AllocPathNode(*m_map.Grid().pathNodePool), nullptr);
}

TEST_F(UnitRouteTest, SameCellSucceedsWithoutTouchingTheRoute)
{
    ASSERT_TRUE(m_map.Build());
    const BattlePoint p = MapFixture::Centre(10, 10);
    // A point 100 off the centre on both axes is still in cell (10, 10). The result is 1 although
    // no node is added, so success does not promise a first node to follow.
    EXPECT_EQ(FindRoute(p, m_map.Grid(), m_route, {p.x + 100, p.y + 100}, &m_unit, kRouteUnitMove, 0, -1), 1);
    EXPECT_EQ(m_route.cells.count, 0);
    BattlePoint target = {p.x + 100, p.y};
    // For the same situation the straight-first search answers 0, not 1: the two results cannot be
    // read alike.
    EXPECT_EQ(FindRouteStraightFirst(m_map.Grid(), m_route, p, target, &m_unit, kRouteUnitMove, 0), 0);
}

TEST_F(UnitRouteTest, RouteGoesAroundAWallWithoutCuttingCorners)
{
    m_map.PaintRect(20, 5, 20, 30, 8); // an impassable line across x = 20, rows 5..30
    ASSERT_TRUE(m_map.Build());
    const BattlePoint start = MapFixture::Centre(15, 20);
    const BattlePoint target = MapFixture::Centre(25, 20);
    ASSERT_EQ(FindRoute(start, m_map.Grid(), m_route, target, &m_unit, kRouteUnitMove, 0, -1), 1);
    const auto cells = RouteCells();
    ASSERT_GE(cells.size(), 2u);
    EXPECT_EQ(cells.front(), std::make_pair(15, 20));
    EXPECT_EQ(cells.back(), std::make_pair(25, 20));
    bool passedAround = false;
    for (size_t i = 0; i < cells.size(); ++i) {
        const auto [x, y] = cells[i];
        EXPECT_FALSE(x == 20 && y >= 5 && y <= 30) << x << "," << y;
        passedAround = passedAround || (x == 20 && (y < 5 || y > 30));
        if (i > 0) {
            const int dx = x - cells[i - 1].first, dy = y - cells[i - 1].second;
            // The squared length is 1 for a straight step and 2 for a diagonal one; a skipped cell
            // would give 4 or more.
            ASSERT_LE(dx * dx + dy * dy, 2);
            // A step from (19, 30) to (20, 31), for instance, would brush the wall's end at (20,
            // 30) and must not appear.
            if (dx != 0 && dy != 0) {
                // A diagonal step is never taken beside a blocked cell.
                EXPECT_EQ(m_map.Cell(cells[i - 1].first + dx, cells[i - 1].second).flags & kCellImpassable, 0u);
                EXPECT_EQ(m_map.Cell(cells[i - 1].first, cells[i - 1].second + dy).flags & kCellImpassable, 0u);
            }
        }
    }
    EXPECT_TRUE(passedAround);
    // One search makes one leg. The leg tables must agree with the node list: the leg ends at the
    // last node, and walking starts at the first.
    EXPECT_EQ(m_route.legs.count, 1);
    EXPECT_EQ(m_route.legTargets[0], target);
    EXPECT_EQ(m_route.legEnds[0], m_route.cells.last);
    EXPECT_EQ(m_route.current, FirstPathNode(m_route.cells));
    EXPECT_EQ(m_route.endPoint, target);
}

// Two ways of equal cost: the cell opened last goes first, so the step the neighbour order
// tries later wins (a first-opened-first rule would take the other).
TEST_F(UnitRouteTest, AmongEqualCostsTheCellOpenedLastIsExpandedFirst)
{
    ASSERT_TRUE(m_map.Build());
    struct TieCase {
        int goalX, goalY;
        int viaX, viaY;
    };
    // Each goal is one diagonal and one straight step away, in either order. From (10, 10) to (12,
    // 11) the middle cell could be (11, 10) or (11, 11), and the diagonal comes first; for (12, 9)
    // and (8, 11) the straight step does.
    constexpr TieCase kCases[] = {{12, 11, 11, 11}, {12, 9, 11, 10}, {8, 11, 9, 10}};
    for (const TieCase& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.goalX << "," << c.goalY);
        ClearUnitRoute(m_route);
        ASSERT_EQ(FindRoute(MapFixture::Centre(10, 10), m_map.Grid(), m_route, MapFixture::Centre(c.goalX, c.goalY),
                            &m_unit, kRouteUnitMove, 0, -1),
                  1);
        const std::vector<std::pair<int, int>> expected = {{10, 10}, {c.viaX, c.viaY}, {c.goalX, c.goalY}};
        EXPECT_EQ(RouteCells(), expected);
    }
}

TEST_F(UnitRouteTest, ATargetInsideAnObstacleMovesToTheFirstPassableCellBack)
{
    m_map.PaintRect(30, 10, 40, 30, 0);
    ASSERT_TRUE(m_map.Build());
    BattlePoint out{};
    // The target is passed before the start here, the reverse of FindRoute. Going back west from
    // (35, 20), cells 34 down to 30 are blocked, so 29 is the first that will do, and its corner
    // is returned, not its centre.
    FindPassableNearTarget(m_map.Grid(), out, MapFixture::Centre(35, 20), MapFixture::Centre(20, 20), &m_unit,
                           kRouteUnitMove);
    EXPECT_EQ(out, CellCornerPosition(m_map.Cell(29, 20)));
    ASSERT_EQ(FindRoute(MapFixture::Centre(20, 20), m_map.Grid(), m_route, MapFixture::Centre(35, 20), &m_unit,
                        kRouteUnitMove, 0, -1),
              1);
    EXPECT_EQ(RouteCells().back(), std::make_pair(29, 20));
}

TEST_F(UnitRouteTest, AnEnclosedTargetFailsAndClearsTheRoute)
{
    // Four sides close a ring from 50 to 60 on both axes. The goal (55, 55) itself stays
    // unpainted, so it is the way there that fails, not the target cell.
    m_map.PaintRect(50, 50, 60, 50, 8);
    m_map.PaintRect(50, 60, 60, 60, 8);
    m_map.PaintRect(50, 50, 50, 60, 8);
    m_map.PaintRect(60, 50, 60, 60, 8);
    ASSERT_TRUE(m_map.Build());
    // A node put in beforehand shows whether a failed search clears or extends the route.
    PushPathBack(m_route.cells, &m_map.Cell(1, 1), {});
    EXPECT_EQ(FindRoute(MapFixture::Centre(10, 10), m_map.Grid(), m_route, MapFixture::Centre(55, 55), &m_unit,
                        kRouteUnitMove, 1, -1),
              0);
    EXPECT_EQ(m_route.cells.count, 1); // left as it was
}

TEST_F(UnitRouteTest, CostlyCellsAreAvoidedWhenCheap)
{
    // Going round by row 41 takes at least 42 steps against 10 straight across, so the band must
    // cost more than that difference.
    m_map.PaintRect(20, 0, 20, 40, 10); // costly band, open at y > 40
    ASSERT_TRUE(m_map.Build());
    ASSERT_EQ(FindRoute(MapFixture::Centre(15, 20), m_map.Grid(), m_route, MapFixture::Centre(25, 20), &m_unit,
                        kRouteUnitMove, 0, -1),
              1);
    for (const auto& [x, y] : RouteCells()) {
        EXPECT_FALSE(x == 20 && y <= 40) << y;
    }
}

TEST_F(UnitRouteTest, CachedRoutesAreReusedOnlyWhileTheyStillFit)
{
    ASSERT_TRUE(m_map.Build());
    const BattlePoint start = MapFixture::Centre(10, 10);
    const BattlePoint target = MapFixture::Centre(30, 12);
    // The last argument, -1 in the other tests, names a cache group here, which lets the second
    // search find this route.
    ASSERT_EQ(FindRoute(start, m_map.Grid(), m_route, target, &m_unit, kRouteUnitMove, 0, 0), 1);
    UnitRoute other;
    const uint32_t searches = m_map.Grid().searchGeneration; // a fresh search counts one more
    ASSERT_EQ(FindRoute(start, m_map.Grid(), other, target, &m_unit, kRouteUnitMove, 0, 0), 1);
    EXPECT_EQ(m_map.Grid().searchGeneration, searches); // copied from the cache, no search
    EXPECT_EQ(other.cells.count, m_route.cells.count);
    ClearUnitRoute(other);
    // The cached unit moved on: its first cell is gone, so the cache is not trusted.
    RemovePathCell(m_route.cells, FirstPathNode(m_route.cells)->cell);
    ASSERT_EQ(FindRoute(start, m_map.Grid(), other, target, &m_unit, kRouteUnitMove, 0, 0), 1);
    EXPECT_EQ(m_map.Grid().searchGeneration, searches + 1);
    // The cache refers to the routes themselves, and other is a local: both are forgotten before
    // they are cleared or destroyed, so that no later search reads a dead route.
    ForgetCachedRoute(m_map.Grid(), other);
    ForgetCachedRoute(m_map.Grid(), m_route);
    ClearUnitRoute(other);
}

TEST_F(UnitRouteTest, RoutesHoldAtMostTwentyOneLegs)
{
    ASSERT_TRUE(m_map.Build());
    PathList waypoints;
    for (int i = 0; i < 20; ++i) {
        // Neighbouring points lie in different cells, (10, 10), (12, 13), (14, 10) and so on,
        // since a search within one cell leaves the route untouched. Twenty waypoints and the
        // final goal make 21 legs.
        PushPathPosition(waypoints, MapFixture::Centre(10 + 2 * i, 10 + (i & 1) * 3), {});
    }
    EXPECT_EQ(FindRouteVia(MapFixture::Centre(5, 5), m_route, MapFixture::Centre(100, 100), &m_unit, kRouteUnitMove,
                           &waypoints),
              1);
    EXPECT_EQ(m_route.legs.count, 21);
    EXPECT_EQ(m_route.options, kRouteUnitMove);
    // One more leg is refused instead of writing past the leg tables.
    EXPECT_EQ(FindRoute(MapFixture::Centre(100, 100), m_map.Grid(), m_route, MapFixture::Centre(110, 110), &m_unit,
                        kRouteUnitMove, 1, -1),
              0);
    // The 21st waypoint would need a 22nd leg, so the whole request fails.
    PushPathPosition(waypoints, MapFixture::Centre(60, 60), {});
    EXPECT_EQ(FindRouteVia(MapFixture::Centre(5, 5), m_route, MapFixture::Centre(100, 100), &m_unit, kRouteUnitMove,
                           &waypoints),
              0);
    ClearPathList(waypoints);
}

TEST_F(UnitRouteTest, StraightFirstFallsBackAroundObstacles)
{
    m_map.PaintRect(40, 0, 40, 60, 8);
    ASSERT_TRUE(m_map.Build());
    BattlePoint clearTarget = MapFixture::Centre(30, 10);
    ASSERT_EQ(FindRouteStraightFirst(m_map.Grid(), m_route, MapFixture::Centre(10, 10), clearTarget, &m_unit,
                                     kRouteUnitMove, 0),
              1);
    EXPECT_EQ(RouteCells().back(), std::make_pair(30, 10));
    ClearUnitRoute(m_route);
    // The wall starts at row 0 and crosses the straight line at (40, 10), so the only way round is
    // below row 60.
    BattlePoint target = MapFixture::Centre(50, 10);
    ASSERT_EQ(
        FindRouteStraightFirst(m_map.Grid(), m_route, MapFixture::Centre(10, 10), target, &m_unit, kRouteUnitMove, 0),
        1);
    const auto cells = RouteCells();
    EXPECT_EQ(cells.back(), std::make_pair(50, 10));
    for (const auto& [x, y] : cells) {
        EXPECT_FALSE(x == 40 && y <= 60);
    }
}

TEST_F(UnitRouteTest, LineWalksStopAtTheFirstBlockedCell)
{
    m_map.PaintRect(20, 0, 20, 127, 8);
    ASSERT_TRUE(m_map.Build());
    BattlePoint out{};
    // A walk returns 1 when it is blocked and 0 when it is clear, unlike the searches, where 1 is
    // success. Blocked, the output is the corner of the cell that stopped it; clear, it is the
    // exact end point.
    EXPECT_EQ(
        WalkLine(MapFixture::Centre(10, 10), m_map.Grid(), MapFixture::Centre(30, 10), out, &m_unit, kRouteUnitMove),
        1);
    EXPECT_EQ(out, CellCornerPosition(m_map.Cell(20, 10)));
    EXPECT_EQ(
        WalkLine(MapFixture::Centre(10, 10), m_map.Grid(), MapFixture::Centre(15, 20), out, &m_unit, kRouteUnitMove),
        0);
    EXPECT_EQ(out, MapFixture::Centre(15, 20));
    ReachOnLine(out, MapFixture::Centre(10, 10), MapFixture::Centre(25, 10), &m_unit);
    // The answer lies on the second point's side of the wall: (21, 10) is the clear cell next to
    // it, not (19, 10) on the first point's side.
    EXPECT_EQ(out, CellCornerPosition(m_map.Cell(21, 10)));
    EXPECT_EQ(IsStepBlocked(MapFixture::Centre(19, 10), MapFixture::Centre(20, 10), &m_unit), 1);
    EXPECT_EQ(IsStepBlocked(MapFixture::Centre(19, 10), MapFixture::Centre(19, 11), &m_unit), 0);
    FindStandCell(&m_unit, out, MapFixture::Centre(20, 10));
    EXPECT_NE(out, (BattlePoint{-1, -1}));
    // The wall fills column 20 from edge to edge, so any other column will do; (-1, -1) is taken
    // as no answer.
    EXPECT_NE(GetGridCellAtPosition(out, m_map.Grid())->x, 20);
}

TEST_F(UnitRouteTest, OccupancyOnLinesIsMarkedAndCounted)
{
    ASSERT_TRUE(m_map.Build());
    MarkOccupancyOnLine(MapFixture::Centre(10, 10), MapFixture::Centre(14, 10), 1, 3);
    // Half-cell steps from i = 1: the first step still falls in the start cell.
    for (int x = 10; x <= 14; ++x) {
        EXPECT_EQ(TestCellOccupancy(m_map.Cell(x, 10), 1, 3), 1) << x;
    }
    EXPECT_EQ(TestCellOccupancy(m_map.Cell(15, 10), 1, 3), 0);
    m_unit.index = 5;
    // Seven cells lie on the line and five of them, x = 10 to 14, carry the mark of 3. Another
    // unit counts all five, but unit 3 does not count its own marks.
    EXPECT_EQ(CountOccupiedOnLine(MapFixture::Centre(10, 10), MapFixture::Centre(16, 10), 0, &m_unit), 5);
    m_unit.index = 3;
    EXPECT_EQ(CountOccupiedOnLine(MapFixture::Centre(10, 10), MapFixture::Centre(16, 10), 0, &m_unit), 0);
    EXPECT_EQ(CountOccupiedOnLine(MapFixture::Centre(10, 10), MapFixture::Centre(16, 10), 1, nullptr), 0);
}

TEST_F(UnitRouteTest, LineOfFireAcrossZonesAndWalls)
{
    m_map.Paint(30, 10, 9); // a wall cell
    std::vector<uint8_t> data(kGridDataSize, 0);
    // The zone bytes come after three other tables in the grid data and run column by column: cell
    // (30, 10) is at 30 * 128 + 10 = 3850.
    uint8_t* zones = data.data() + kGridRegionWordsSize + kGridCellRegionsSize + kGridRegionDistancesSize;
    for (int x = 30; x < 128; ++x) {
        for (int y = 0; y < 128; ++y) {
            zones[x * 128 + y] = 1;
        }
    }
    ASSERT_TRUE(m_map.Build(data));
    int32_t bonus = 0;
    // The shot crosses from zone 0 into zone 1 and is allowed because its target is a wall cell,
    // which also sets the bonus. Shooting from the wall is allowed too, but leaves the bonus at
    // the 0 set before the call.
    EXPECT_EQ(HasLineOfFire(m_map.Grid(), m_map.Cell(20, 10), m_map.Cell(30, 10), &bonus), 1);
    EXPECT_EQ(bonus, kWallRangeBonus);
    bonus = 0;
    EXPECT_EQ(HasLineOfFire(m_map.Grid(), m_map.Cell(30, 10), m_map.Cell(20, 10), &bonus), 1);
    EXPECT_EQ(bonus, 0);
    // Neither end is a wall cell and the zones differ, so the line is refused; the next pair lies
    // wholly in zone 1 and passes.
    EXPECT_EQ(HasLineOfFire(m_map.Grid(), m_map.Cell(20, 20), m_map.Cell(40, 20), &bonus), 0);
    EXPECT_EQ(HasLineOfFire(m_map.Grid(), m_map.Cell(40, 20), m_map.Cell(40, 40), &bonus), 1);
}

TEST_F(UnitRouteTest, UnitsMeetOnlyWithinOneLevel)
{
    m_map.Paint(40, 40, 29); // level 2
    m_map.Paint(41, 40, 30); // level 1
    ASSERT_TRUE(m_map.Build());
    TestUnit a, b;
    a.cell = &m_map.Cell(39, 40);
    b.cell = &m_map.Cell(40, 40);
    // The level decides, not the distance: the neighbour at (40, 40) is two levels up and refused,
    // while (41, 40), two cells away but one level up, is accepted.
    EXPECT_EQ(CanUnitsMeet(a, b), 0);
    b.cell = &m_map.Cell(41, 40);
    EXPECT_EQ(CanUnitsMeet(a, b), 1);
    b.cell = a.cell;
    EXPECT_EQ(CanUnitsMeet(a, b), 1);
}

} // namespace
