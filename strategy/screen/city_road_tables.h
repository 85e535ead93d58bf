#pragma once

#include <cstdint>

#include "world/table_counts.h"

// The layout tables of the city pictures' road networks, by design (picture) number. Each list
// ends at its first entry holding -1 in a field, as the network reads them.
constexpr int kCityDesignCount = 20;
constexpr int kCityPointCap = 128;
constexpr int kCityRoadCap = 128;
constexpr int kCityShapingCap = 32;
constexpr int kCityObstacleCap = 16;

struct TerrainShapingEntry {
    int32_t sx0, sy0, sx1, sy1, tx0, ty0, tx1, ty1, arch;
};
struct CityPointEntry {
    int32_t x, y; // map units
    int32_t flag;
};
struct CityRoadEntry {
    int32_t a, b;  // point indexes
    int32_t width; // pixels
    int32_t arch;
};
struct CityObstacleEntry {
    int32_t road, x, y, radius; // map units
};

// The design of each city's picture; -1 for a city id outside 0-39.
int GetCityDesign(int city);
// Null for a design outside 0-19.
const TerrainShapingEntry* GetTerrainShapingTable(int design);
const CityPointEntry* GetCityPointTable(int design);
const CityRoadEntry* GetCityRoadTable(int design);
const CityObstacleEntry* GetCityObstacleTable(int design);
