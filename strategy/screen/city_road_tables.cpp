#include "strategy/screen/city_road_tables.h"

#include <array>
#include <cstddef>

#include "strategy/screen/citizen_road.h"

namespace {

// clang-format off
constexpr int kCityDesignTable[kCityCount] = {
    2, 1, 2, 1, 0, 2, 1, 6, 5, 6, 5, 5, 4, 5, 3, 7, 8, 8, 11, 11,
    9, 10, 10, 11, 14, 15, 12, 13, 15, 14, 13, 13, 15, 15, 18, 18, 17, 17, 16, 19,
};
// clang-format on

// The city pictures' water, as the data builder draws it: streets every ten cells inside the town
// wall, a river over cells 126-131 that the streets bridge, or a lake of radius 24 around (176, 176)
// that they keep clear of.
enum class Water { None, River, Lake };
constexpr Water kDesignWater[kCityDesignCount] = {
    Water::River, Water::None,  Water::Lake,  Water::None,  Water::River, Water::None,  Water::Lake,
    Water::River, Water::None,  Water::River, Water::Lake,  Water::None,  Water::River, Water::None,
    Water::Lake,  Water::River, Water::None,  Water::River, Water::Lake,  Water::None,
};
constexpr int kStreetCells[] = {74, 94, 114, 134, 154, 174}; // the street's first cell; it is two wide
constexpr int kStreetCount = int(std::size(kStreetCells));
constexpr int32_t kMainWidth = 45;  // half the two-cell street, in pixels
constexpr int32_t kLaneWidth = 30;  // the outermost streets along the wall
constexpr int32_t kBridgeArch = 12; // picture pixels the bridges rise in their middle
constexpr int kWellDesign = 4;
constexpr int kWellRoad = 19;
constexpr int32_t kWellOffset = 20; // pixels below the street's centre line
constexpr int32_t kWellRadius = 24;
constexpr int kRiverFirstCell = 126;
constexpr int kRiverLastCell = 131;

int32_t StreetCentre(int i)
{
    return (kStreetCells[i] + 1) * kTerrainCellPixels; // pixels, between the street's two cells
}

bool InLake(int32_t px, int32_t py)
{
    const int32_t dx = px - 176 * kTerrainCellPixels - kTerrainCellPixels / 2;
    const int32_t dy = py - 176 * kTerrainCellPixels - kTerrainCellPixels / 2;
    const int32_t r = 24 * kTerrainCellPixels + kMainWidth;
    return dx * dx + dy * dy < r * r;
}

struct DesignTables {
    std::array<TerrainShapingEntry, kCityShapingCap> shaping;
    std::array<CityPointEntry, kCityPointCap> points;
    std::array<CityRoadEntry, kCityRoadCap> roads;
    std::array<CityObstacleEntry, kCityObstacleCap> obstacles;
};

DesignTables MakeDesign(int design)
{
    DesignTables t;
    t.shaping.fill(TerrainShapingEntry{-1, -1, -1, -1, -1, -1, -1, -1, -1});
    t.points.fill(CityPointEntry{-1, -1, 0});
    t.roads.fill(CityRoadEntry{-1, -1, -1, -1});
    t.obstacles.fill(CityObstacleEntry{-1, -1, -1, -1});
    const Water water = kDesignWater[design];
    int index[kStreetCount][kStreetCount];
    int points = 0;
    for (int j = 0; j < kStreetCount; ++j) {
        for (int i = 0; i < kStreetCount; ++i) {
            index[j][i] = -1;
            const int32_t px = StreetCentre(i);
            const int32_t py = StreetCentre(j);
            if (water == Water::Lake && InLake(px, py)) {
                continue;
            }
            index[j][i] = points;
            t.points[std::size_t(points++)] = CityPointEntry{px << kMapUnitShift, py << kMapUnitShift, 0};
        }
    }
    int roads = 0;
    int shapings = 0;
    const auto add = [&](int a, int b, bool outer, bool bridge) {
        if (a == -1 || b == -1) {
            return;
        }
        const CityPointEntry& pa = t.points[std::size_t(a)];
        const CityPointEntry& pb = t.points[std::size_t(b)];
        if (water == Water::Lake &&
            InLake(((pa.x + pb.x) / 2) >> kMapUnitShift, ((pa.y + pb.y) / 2) >> kMapUnitShift)) {
            return;
        }
        t.roads[std::size_t(roads++)] = CityRoadEntry{a, b, outer ? kLaneWidth : kMainWidth, bridge ? 1 : 0};
    };
    for (int j = 0; j < kStreetCount; ++j) {
        for (int i = 0; i + 1 < kStreetCount; ++i) {
            // Along a row: the street crossing the river is a bridge.
            const bool bridge =
                water == Water::River && kStreetCells[i] < kRiverFirstCell && kStreetCells[i + 1] > kRiverLastCell;
            add(index[j][i], index[j][i + 1], j == 0 || j == kStreetCount - 1, bridge);
            if (bridge && shapings < kCityShapingCap) {
                // The bridge humps over the river: its row of vertices from bank to bank is laid again
                // with an arch, highest over the middle of the water.
                const int32_t y = kStreetCells[j] + 1;
                const int32_t x0 = kRiverFirstCell - 2;
                const int32_t x1 = kRiverLastCell + 3;
                t.shaping[std::size_t(shapings++)] = TerrainShapingEntry{x0, y, x1, y, x0, y, x1, y, kBridgeArch};
            }
        }
    }
    for (int i = 0; i < kStreetCount; ++i) {
        for (int j = 0; j + 1 < kStreetCount; ++j) {
            add(index[j][i], index[j + 1][i], i == 0 || i == kStreetCount - 1, false);
        }
    }
    if (design == kWellDesign && roads > kWellRoad) {
        // A well beside the middle of one street: the walkers step round it.
        const CityRoadEntry& r = t.roads[std::size_t(kWellRoad)];
        const CityPointEntry& a = t.points[std::size_t(r.a)];
        const CityPointEntry& b = t.points[std::size_t(r.b)];
        t.obstacles[0] = CityObstacleEntry{kWellRoad, (a.x + b.x) / 2, (a.y + b.y) / 2 + (kWellOffset << kMapUnitShift),
                                           kWellRadius << kMapUnitShift};
    }
    return t;
}

const DesignTables& Tables(int design)
{
    static const std::array<DesignTables, kCityDesignCount> all = [] {
        std::array<DesignTables, kCityDesignCount> a{};
        for (int d = 0; d < kCityDesignCount; ++d) {
            a[std::size_t(d)] = MakeDesign(d);
        }
        return a;
    }();
    return all[std::size_t(design)];
}

bool IsDesign(int design)
{
    return unsigned(design) < unsigned(kCityDesignCount);
}

} // namespace

int GetCityDesign(int city)
{
    return unsigned(city) < unsigned(kCityCount) ? kCityDesignTable[city] : -1;
}

const TerrainShapingEntry* GetTerrainShapingTable(int design)
{
    return IsDesign(design) ? Tables(design).shaping.data() : nullptr;
}

const CityPointEntry* GetCityPointTable(int design)
{
    return IsDesign(design) ? Tables(design).points.data() : nullptr;
}

const CityRoadEntry* GetCityRoadTable(int design)
{
    return IsDesign(design) ? Tables(design).roads.data() : nullptr;
}

const CityObstacleEntry* GetCityObstacleTable(int design)
{
    return IsDesign(design) ? Tables(design).obstacles.data() : nullptr;
}
