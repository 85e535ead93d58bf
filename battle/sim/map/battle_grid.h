#pragma once

#include <cstdint>

#include "battle/sim/map/battle_coords.h"

namespace ovgl {
class IMemoryAllocator;
}

class IBtlGridUnit;
class CBtlObjHeadQuarters;
struct PathNodePool;
struct UnitRoute;

// Cell flags.
enum GridCellFlag : uint32_t {
    kCellOpen = 0x1,
    kCellClosed = 0x2,
    kCellImpassable = 0x4,
    kCellCostly = 0x8,
    kCellRaised = 0x20,
    kCellHeadquarters0 = 0x40,
    kCellHeadquarters1 = 0x80,
    kCellRampFoot = 0x100,
    kCellRampHead = 0x200,
    kCellBesideRampFoot = 0x400,
    kCellBesideRampHead = 0x800,
    kCellGroup1000 = 0x1000,
    kCellGroup2000 = 0x2000,
    kCellWall = 0x4000,
    kCellGate = 0x8000,
    kCellGroup10000 = 0x10000,
    kCellClimb = 0x20000,
    kCellGroup40000 = 0x40000,
    kCellGroup80000 = 0x80000,
    kCellFort = 0x100000,
    kCellCheckZoneA = 0x200000,
    kCellCheckZoneB = 0x400000,
    kCellBlocksLines = 0x800000,
    kCellSealed = 0x1000000,
};
constexpr uint32_t kCellCheckZone = kCellCheckZoneA | kCellCheckZoneB;

// Option bits of the passability tests and the route search.
enum RouteOptions : uint32_t {
    kRouteRaisedSlow = 0x1,
    kRouteEnemyNearSlow = 0x2,
    kRouteTargetNearSlow = 0x4,
    kRouteOwnNearSlow = 0x8,
    kRouteSlowBlocks = 0x10,
    kRouteStraightFirst = 0x20,
    kRouteHeightTest = 0x40,
    kRouteOrthogonal = 0x80,
    kRouteGateTest = 0x100,
    kRouteEnemyHereBlocks = 0x200,
    kRouteWidenTarget = 0x400,
    kRouteNoClimb = 0x800,
    kRouteClimbNeedsProperty = 0x1000,
    kRouteClosedGateSlow = 0x2000,
    kRouteClosedGateCostly = 0x4000,
};
constexpr uint32_t kRouteUnitMove = 0x1140;
constexpr uint32_t kRouteSoldierMove = 0x11c0;

constexpr int kOwnerNone = 255;
constexpr int kRegionCount = 1024; // 32 x 32
constexpr int kRegionsAcross = 32;
constexpr int kRouteCacheGroups = 2;
constexpr int kRouteCacheEntries = 32;
constexpr int32_t kRegionDistanceUnit = 61'440; // 60 battle units

// Bit n = battle unit n; the low half-word is side 0, the high half-word side 1.
struct CellOccupancy {
    uint32_t words[5];
};

struct GridCell {
    int32_t x = 0;
    int32_t y = 0;
    uint32_t flags = 0;
    int32_t owner = kOwnerNone;
    int32_t kind = 0;
    int32_t level = 0;
    int32_t stepCost = 0;
    uint32_t costSoFar = 0;
    uint32_t estimate = 0;
    CellOccupancy* occupancy = nullptr;
    uint8_t* zone = nullptr;
    uint8_t terrainType = 0;
    GridCell* next = nullptr;
    GridCell* parent = nullptr;
    // The route search that last touched this cell; its search fields are stale otherwise.
    uint32_t searchMark = 0;
};

struct BattleGrid {
    GridCell cells[kGridCellCount];
    CellOccupancy occupancy[kGridCellCount];
    GridCell* regionCells[kRegionCount];
    uint16_t regionWords[kRegionCount];
    uint8_t cellRegions[kGridCellCount][2]; // region row, region column
    uint8_t regionDistances[kRegionCount * kRegionCount];
    uint8_t zones[kGridCellCount];
    uint16_t gateStateMasks[kGridCellCount];
    PathNodePool* pathNodePool = nullptr;
    UnitRoute* routeCache[kRouteCacheGroups][kRouteCacheEntries] = {};
    int32_t routeCacheCursors[kRouteCacheGroups] = {};
    // Counts the route searches: a cell whose mark differs has not been touched by this one, so no
    // search clears the whole grid first.
    uint32_t searchGeneration = 0;
    ovgl::IMemoryAllocator* allocator = nullptr;
};

// The one grid of the run: made at start-up (InstallBattleGrid), reached here.
BattleGrid* GetBattleGrid();
void InstallBattleGrid(BattleGrid* grid);

// Terrain classification: flags, kind and level of a terrain type (0..31), before the
// headquarters, fort and gate owners are looked up.
struct TerrainClass {
    uint32_t flags;
    int32_t kind;
    int32_t level;
};
TerrainClass GetTerrainClass(int terrainType);
void ClassifyTerrainCell(GridCell& cell, int terrainType);

// Coordinates and cells.
int IsImpassableAt(CellPoint worldCell, const BattleGrid& grid);
int IsZoneSubset(BattlePoint a, BattlePoint b);
CBtlObjHeadQuarters* GetHeadquarters(int side);

// Occupancy. Unit bits: slots 0-15 are side 0's, 16-31 side 1's.
constexpr uint32_t SideUnitBits(int side)
{
    return side == 0 ? 0x0000FFFFu : 0xFFFF0000u;
}
void MarkCellOccupancy(GridCell& cell, int word, int unit);
int TestCellOccupancy(const GridCell& cell, int word, int unit);
int TestCellSideOccupancy(const GridCell& cell, int word, int side);
int TestOtherOwnUnit(int side, const GridCell& cell, int unitIndex);
void ClearOccupancy();
void SpreadOccupancy();

// Regions.
int RegionDistanceRaw(CellPoint gridA, CellPoint gridB);
int32_t RegionDistance(CellPoint gridA, CellPoint gridB);
int RegionDistanceByteAt(BattlePoint a, BattlePoint b);
int32_t RegionDistanceAt(BattlePoint a, BattlePoint b);

// Life cycle.
void ResetBattleGrid();
// Builds the grid for the loaded map and objects; 0 without an allocator or when the node pool
// cannot be made.
[[nodiscard]] int BuildBattleGrid(ovgl::IMemoryAllocator* allocator);
// The same over grid data already in memory (the resource's bytes).
[[nodiscard]] int BuildBattleGridFrom(ovgl::IMemoryAllocator* allocator, const uint8_t* gridData, uint32_t size);
void FreeBattleGrid();
void UpdateSealedCells(BattleGrid& grid);

// Passability.
int IsCellBlocked(const IBtlGridUnit* unit, const GridCell& cell, uint32_t options, int referenceLevel);
int IsSlowCell(const IBtlGridUnit* unit, const GridCell& cell, uint32_t options);
int IsCostlyCell(const IBtlGridUnit* unit, const GridCell& cell, uint32_t options);
