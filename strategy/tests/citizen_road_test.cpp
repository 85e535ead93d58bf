// The townspeople's road network: the default designs' layout tables against their pictures,
// building and releasing a city's network, the corridor tests, the blocker search and heights.
#include "strategy/screen/citizen_road.h"

#include <gtest/gtest.h>

#include "strategy/screen/citizen.h"
#include "strategy/screen/city_road_tables.h"

namespace {

constexpr int32_t Px(int32_t pixels)
{
    return pixels << kMapUnitShift;
}

RoadPoint At(int32_t x, int32_t y)
{
    return RoadPoint{Px(x), Px(y)};
}

TEST(CityRoadTablesTest, EveryDesignsStreetsLieOnItsPicture)
{
    EXPECT_EQ(GetCityDesign(0), 2);
    EXPECT_EQ(GetCityDesign(39), 19);
    EXPECT_EQ(GetCityDesign(40), -1);
    EXPECT_EQ(GetCityPointTable(20), nullptr);
    for (int design = 0; design < kCityDesignCount; ++design) {
        const CityPointEntry* points = GetCityPointTable(design);
        const CityRoadEntry* roads = GetCityRoadTable(design);
        ASSERT_NE(points, nullptr);
        int count = 0;
        while (count < kCityPointCap && points[count].x != -1) {
            // Inside the town wall (cells 72-183), on a street's centre line.
            const int32_t x = points[count].x >> kMapUnitShift, y = points[count].y >> kMapUnitShift;
            EXPECT_GT(x, 73 * kTerrainCellPixels) << design;
            EXPECT_LT(x, 182 * kTerrainCellPixels) << design;
            EXPECT_EQ((x / kTerrainCellPixels - 75) % 10, 0) << design;
            EXPECT_EQ((y / kTerrainCellPixels - 75) % 10, 0) << design;
            ++count;
        }
        EXPECT_GE(count, 30) << design;
        for (int r = 0; r < kCityRoadCap && roads[r].a != -1; ++r) {
            ASSERT_LT(roads[r].a, count) << design;
            ASSERT_LT(roads[r].b, count) << design;
            const int32_t ax = points[roads[r].a].x >> kMapUnitShift, bx = points[roads[r].b].x >> kMapUnitShift;
            // A bridge is exactly a road over the river's cells 126-131.
            const bool crosses = ax < 126 * kTerrainCellPixels && bx > 132 * kTerrainCellPixels;
            EXPECT_EQ(roads[r].arch == 1, crosses && (design == 0 || design == 4 || design == 7 || design == 9 ||
                                                      design == 12 || design == 15 || design == 17))
                << design << " road " << r;
        }
        // Each bridge humps: one horizontal shaping run over its row of vertices, and nothing else.
        int bridges = 0;
        for (int r = 0; r < kCityRoadCap && roads[r].a != -1; ++r) {
            bridges += roads[r].arch;
        }
        int runs = 0;
        for (const TerrainShapingEntry* e = GetTerrainShapingTable(design); runs < kCityShapingCap && e->sx0 != -1;
             ++e, ++runs) {
            EXPECT_EQ(e->sy0, e->sy1) << design;
            EXPECT_EQ(e->sx0, 124) << design; // bank to bank over cells 126-131
            EXPECT_EQ(e->sx1, 134) << design;
            EXPECT_GT(e->arch, 0) << design;
        }
        EXPECT_EQ(runs, bridges) << design;
        // Only design 4 has a standing obstacle: a well by road 19.
        EXPECT_EQ(GetCityObstacleTable(design)[0].road, design == 4 ? 19 : -1) << design;
    }
    // A lake design keeps clear of the lake: fewer points than the full 6 x 6 lattice.
    int lakePoints = 0;
    while (GetCityPointTable(2)[lakePoints].x != -1) {
        ++lakePoints;
    }
    EXPECT_LT(lakePoints, 36);
}

TEST(CityRoadNetworkTest, BuildPlacesPointsAndRoadsAndReleaseUnlinksThem)
{
    static CCityRoadNetwork network;
    ASSERT_EQ(network.Build(1, nullptr, 0, 0), 1);
    EXPECT_EQ(network.m_pointCount, 36);
    EXPECT_EQ(network.m_roadCount, 60);
    // A point is as wide as its widest road: the corners join only the lanes along the wall.
    EXPECT_EQ(network.m_points[0].m_width, Px(30));
    EXPECT_EQ(network.m_points[7].m_width, Px(45));
    for (int r = 0; r < network.m_roadCount; ++r) {
        const CCitizenRoad& road = network.m_roads[r];
        ASSERT_EQ(road.m_active, 1);
        bool linked = false;
        for (int i = 0; i < kRoadNodeLinks; ++i) {
            linked |= road.GetEnd(0)->GetLinkedRoad(i) == &road;
        }
        EXPECT_TRUE(linked) << r;
    }
    network.Release();
    EXPECT_EQ(network.m_points[7].m_active, 0);
    EXPECT_EQ(network.m_roads[0].m_active, 0);
    for (int i = 0; i < kRoadNodeLinks; ++i) {
        EXPECT_EQ(network.m_points[7].GetLinkedRoad(i), nullptr);
    }
    EXPECT_EQ(network.Build(20, nullptr, 0, 0), 0);
}

TEST(CitizenRoadTest, FifthRoadAtAPointStaysPlacedButUnlinkedThere)
{
    CCitizenInterSection hub;
    CCitizenInterSection ends[5];
    CCitizenRoad roads[5];
    hub.PlaceOnTerrain(At(500, 500), nullptr, 0, 0);
    for (int i = 0; i < 5; ++i) {
        ends[i].PlaceOnTerrain(At(100 * i, 0), nullptr, 0, 0);
        EXPECT_EQ(roads[i].Connect(&hub, &ends[i], Px(20 + i), 1), i < 4 ? 1 : 0) << i;
    }
    EXPECT_EQ(roads[4].m_active, 1);
    EXPECT_EQ(roads[4].GetEnd(0), &hub);
    EXPECT_EQ(roads[4].m_arch, 0); // arch only on success
    for (int i = 0; i < kRoadNodeLinks; ++i) {
        EXPECT_NE(ends[4].GetLinkedRoad(i), &roads[4]); // end 1 never reached
    }
    EXPECT_EQ(hub.m_width, Px(23));
    EXPECT_EQ(roads[1].GetOtherEnd(&ends[1]), &hub);
    EXPECT_EQ(roads[1].GetOtherEnd(&ends[2]), nullptr);
    EXPECT_EQ(roads[1].GetVectorFrom(&ends[2]).x, 0);
    EXPECT_EQ(roads[0].Connect(nullptr, &hub, Px(10), 0), 0);
}

struct CorridorCase {
    int32_t x, y;
    bool strip, entryFromFar1;
};

TEST(CitizenRoadTest, StripAndEntryCorridors)
{
    // A road from (0, 0) to (100, 0), width 10: |cross| <= L·w and the ends extended by w.
    CCitizenInterSection p, q;
    p.PlaceOnTerrain(At(0, 0), nullptr, 0, 0);
    q.PlaceOnTerrain(At(100, 0), nullptr, 0, 0);
    CCitizenRoad road;
    ASSERT_EQ(road.Connect(&p, &q, Px(10), 0), 1);
    const CorridorCase cases[] = {
        {50, 10, true, true},   {50, 11, false, false}, {-10, 0, true, false},
        {-11, 0, false, false}, {110, 0, true, true},   {111, 0, false, true},
        {0, 0, true, true},     {-1, 3, true, false},   {150, -10, false, true}, // entry has no far limit
    };
    for (const CorridorCase& c : cases) {
        EXPECT_EQ(road.IsInStrip(At(c.x, c.y)), c.strip) << c.x << ", " << c.y;
        EXPECT_EQ(road.IsInEntry(At(c.x, c.y), &q), c.entryFromFar1) << c.x << ", " << c.y;
    }
    CCitizenInterSection stranger;
    stranger.PlaceOnTerrain(At(50, 0), nullptr, 0, 0);
    EXPECT_FALSE(road.IsInEntry(At(50, 0), &stranger)); // far must be an end
    // A road of length 0: only the cross product remains, and it is 0.
    CCitizenRoad point;
    ASSERT_EQ(point.Connect(&p, &p, Px(10), 0), 1);
    EXPECT_TRUE(point.IsInStrip(At(500, 500)));
}

struct ReachCase {
    int32_t px, py, dx, dy, s;
    bool reached;
};

TEST(CitizenRoadTest, ReachingAPointUsesTheWholeDirection)
{
    // (P - T)·d >= |d|·s with P - T in pixels and d at its 16384 scale. Dropping d to pixels too
    // turned (11585, 11585) into (11, 11) of length 15 and stopped a diagonal walker short.
    const ReachCase cases[] = {
        {-5, 0, kDirectionLength, 0, -10, true}, {-15, 0, kDirectionLength, 0, -10, false},
        {-14, -14, 11585, 11585, -20, true},     {-15, -15, 11585, 11585, -20, false},
        {300, -5, -100, 16383, -20, true},       {0, -21, 0, kDirectionLength, -20, false},
        {0, 40, 0, kDirectionLength, -20, true}, // past the point
    };
    for (const ReachCase& c : cases) {
        EXPECT_EQ(HasReachedPoint(At(100 + c.px, 100 + c.py), At(100, 100), RoadPoint{c.dx, c.dy}, c.s), c.reached)
            << c.px << ", " << c.py << " along " << c.dx << ", " << c.dy;
    }
}

void PlaceCitizen(CCitizenBaseObj& c, int32_t x, int32_t y, int32_t radius)
{
    c.m_position = At(x, y);
    c.m_radius = Px(radius);
}

TEST(CitizenRoadTest, BlockerAheadIsTheNodesOwnNearestBeforeTheNeighbours)
{
    CCitizenInterSection p, q;
    p.PlaceOnTerrain(At(0, 0), nullptr, 0, 0);
    q.PlaceOnTerrain(At(200, 0), nullptr, 0, 0);
    CCitizenRoad road;
    ASSERT_EQ(road.Connect(&p, &q, Px(20), 0), 1);
    CCitizenBaseObj walker, far, near, behind, beside;
    PlaceCitizen(walker, 50, 0, 5);
    PlaceCitizen(far, 120, 0, 5);    // on the road, 70 ahead
    PlaceCitizen(near, 60, 0, 5);    // in end 1's list, only 10 ahead
    PlaceCitizen(behind, 40, 0, 5);  // behind: never
    PlaceCitizen(beside, 60, 10, 5); // sideways 10: not below the radii's sum
    road.AddOccupant(&walker);
    road.AddOccupant(&behind);
    road.AddOccupant(&beside);
    road.AddOccupant(&far);
    q.AddOccupant(&near);
    const RoadPoint east{kDirectionLength, 0};
    // Factor 8, R twice the radius: reach 80 pixels, ahead below 8 x 10.
    EXPECT_EQ(road.FindBlocker(&walker, east, 8, Px(10)), &far);
    road.RemoveOccupant(&far);
    EXPECT_EQ(road.FindBlocker(&walker, east, 8, Px(10)), &near);
    EXPECT_EQ(road.FindBlocker(&walker, RoadPoint{-kDirectionLength, 0}, 8, Px(10)), &behind);
    // Factor 2, R the radius: nothing within 10 pixels ahead.
    EXPECT_EQ(road.FindBlocker(&walker, east, 2, Px(5)), nullptr);
    // 32 occupants fill a node.
    CCitizenBaseObj crowd[kRoadNodeOccupants];
    CCitizenInterSection full;
    full.PlaceOnTerrain(At(0, 0), nullptr, 0, 0);
    for (CCitizenBaseObj& c : crowd) {
        EXPECT_TRUE(full.HasFreeOccupantSlot());
        full.AddOccupant(&c);
    }
    EXPECT_FALSE(full.HasFreeOccupantSlot());
    full.RemoveOccupant(&crowd[3]);
    EXPECT_TRUE(full.HasFreeOccupantSlot());
}

TEST(CitizenRoadTest, HeightsAlongFlatAndArchedRoads)
{
    // Ground heights from the terrain cell under each point: (0, 0) and (4, 0).
    int32_t heights[2 * 8] = {};
    heights[0] = 0;
    heights[4] = 100;
    CCitizenInterSection p, q, r;
    p.PlaceOnTerrain(At(10, 10), heights, 8, 2);
    q.PlaceOnTerrain(At(210, 10), heights, 8, 2);
    r.PlaceOnTerrain(At(210, 210), heights, 8, 2);
    EXPECT_EQ(q.m_groundHeight, 100);
    CCitizenRoad bridge, flat;
    ASSERT_EQ(bridge.Connect(&p, &q, Px(20), 1), 1);
    ASSERT_EQ(flat.Connect(&q, &r, Px(20), 0), 1);
    EXPECT_EQ(bridge.GetHeight(At(10, 10)), 0);   // t = -256: no bump
    EXPECT_EQ(bridge.GetHeight(At(110, 10)), 87); // 50 + 49152 x 50 / 65536
    EXPECT_EQ(bridge.GetHeight(At(210, 10)), 100);
    EXPECT_EQ(bridge.GetSurfaceHeight(At(110, 10)), 87);
    EXPECT_EQ(flat.GetSurfaceHeight(At(210, 110)), 0);
    EXPECT_EQ(q.GetSurfaceHeight(At(200, 10)), bridge.GetHeight(At(200, 10))); // on the bridge's strip
    EXPECT_EQ(r.GetSurfaceHeight(At(210, 200)), 0);                            // only a flat road there
    // Below the zero level the highest covering arch still counts, not a floor of 0.
    int32_t low[2 * 8] = {};
    low[0] = low[4] = -200;
    CCitizenInterSection a, b;
    a.PlaceOnTerrain(At(10, 10), low, 8, 2);
    b.PlaceOnTerrain(At(210, 10), low, 8, 2);
    CCitizenRoad sunken;
    ASSERT_EQ(sunken.Connect(&a, &b, Px(20), 1), 1);
    EXPECT_EQ(sunken.GetHeight(At(110, 10)), -163); // -200 + 37
    EXPECT_EQ(b.GetSurfaceHeight(At(200, 10)), -200);
}

} // namespace
