/*
 * Builds the battle grid from terrain types, map objects and the map's grid data, and answers
 * movement questions about its cells. A grid is installed first, then built: terrain sets flags
 * and levels, neighbour passes add marks, and the parsed data completes the tables. During battle,
 * occupancy is cleared, marked in words 0 and 1, and spread into words 2 and 3, which the slow and
 * blocked tests read. The functions share one grid pointer, and many of them return 0 or do
 * nothing while it is null.
 */
#include "battle/sim/map/battle_grid.h"

#include <cstring>
#include <new>
#include <vector>

#include "battle/sim/map/battle_map_layers.h"
#include "battle/sim/map/grid_unit.h"
#include "battle/sim/map/map_indices.h"
#include "battle/sim/map/map_objects.h"
#include "battle/sim/map/obj_manager.h"
#include "battle/sim/map/path_list.h"
#include "ovgl/memory_allocator.h"
#include "platform/err_log_file.h"

namespace {

// The installed grid, held by pointer only: InstallBattleGrid neither builds the new one nor frees
// what the former one holds.
BattleGrid* s_grid = nullptr;

// clang-format off
constexpr TerrainClass kTerrainClasses[32] = {
    {kCellImpassable | kCellBlocksLines | kCellSealed, 0, 0}, // 0
    {0, 0, 0}, {0, 0, 0},                                   // 1, 2: headquarters ground
    {kCellFort, 0, 0},                                      // 3
    {0, 0, 0}, {0, 0, 0},                                   // 4, 5
    {kCellGroup2000, 0, 0},                                 // 6
    {kCellGroup1000, 0, 0},                                 // 7
    {kCellImpassable | kCellSealed, 0, 0},                  // 8
    {kCellWall | kCellRaised, 2, 4},                        // 9
    {kCellCostly, 0, 0},                                    // 10
    {kCellGate | kCellRaised, 0, 0},                        // 11
    {kCellGate | kCellImpassable | kCellSealed, 0, 0},      // 12
    {kCellWall | kCellGroup10000 | kCellRaised, 1, 3},      // 13
    {kCellGroup10000 | kCellRaised, 1, 1},                  // 14
    {kCellGroup10000 | kCellRaised, 1, 2},                  // 15
    {kCellGroup40000 | kCellRaised, 2, 1},                  // 16
    {kCellGroup40000 | kCellRaised, 2, 2},                  // 17
    {kCellClimb | kCellRampHead, 0, 0},                     // 18
    {kCellImpassable | kCellSealed, 0, 0},                  // 19
    {kCellClimb | kCellRampFoot, 0, 0},                     // 20
    {kCellGroup80000 | kCellRaised, 2, 2},                  // 21
    {kCellGroup80000 | kCellRaised, 2, 1},                  // 22
    {kCellCostly | kCellGroup2000, 0, 0},                   // 23
    {kCellCostly | kCellGroup1000, 0, 0},                   // 24
    {kCellClimb | kCellImpassable | kCellSealed, 0, 0},     // 25
    {kCellImpassable | kCellSealed, 0, 0},                  // 26
    {kCellWall | kCellRaised, 2, 4},                        // 27
    {0, 0, 3}, {0, 0, 2}, {0, 0, 1},                        // 28..30
    {kCellCostly | kCellWall | kCellRaised, 2, 4},          // 31
};
// clang-format on

uint32_t SideHalf(int side)
{
    return SideUnitBits(side);
}

// The half-word of the side opposite to the unit's.
uint32_t OppositeHalf(int side)
{
    return SideUnitBits(side == 0 ? 1 : 0);
}

GridCell& CellAt(BattleGrid& grid, int x, int y)
{
    // No bounds check here: callers pass indices 0..127, which is why the neighbour loops stop
    // short of the border.
    return grid.cells[x * kGridSize + y];
}

const GridCell& CellAtPosition(const BattleGrid& grid, BattlePoint position)
{
    const CellPoint index = ClampGridPoint(PosToWorldCell(position));
    return grid.cells[index.x * kGridSize + index.y];
}

// A gate cell with no gate object lets every side pass.
int GateLetsSidePass(const GridCell& cell, int side)
{
    if (cell.owner == kOwnerNone) {
        return 1;
    }
    // An owner index with no gate object behind it counts as an open passage, like a cell without
    // an owner.
    const CBtlObjDoor* gate = GetGateByIndex(cell.owner);
    return gate == nullptr ? 1 : gate->LetsPass(side);
}

// Ties a headquarters, fort or gate cell to the object that contains it, so the map objects have
// to be in the manager before the grid is classified. When no object contains the cell, its owner
// stays as it was, and headquarters ground gets no side flag.
void ClassifyCellOwner(GridCell& cell, int terrainType)
{
    CBtlObjManager* manager = GetBtlObjManager();
    if (manager == nullptr) {
        return;
    }
    const CellPoint world = {cell.x + kFieldFirstWorldCell, cell.y + kFieldFirstWorldCell};
    if (terrainType == 1 || terrainType == 2) {
        // Side 0 is tried first and the search ends at the first hit, so a cell gets one side's
        // flag at most.
        for (int side = 0; side < 2; ++side) {
            const CBtlObjHeadQuarters* hq = manager->m_headquarters[side];
            if (hq != nullptr && hq->ContainsCell(world)) {
                cell.flags |= side == 0 ? kCellHeadquarters0 : kCellHeadquarters1;
                cell.owner = side;
                return;
            }
        }
    } else if (terrainType == 3) {
        for (int i = 0; i < kFortCapacity; ++i) {
            const CBtlObjFort* fort = manager->m_forts[i];
            if (fort != nullptr && fort->ContainsCell(world)) {
                cell.owner = i;
                return;
            }
        }
    } else if (terrainType == 11) {
        for (int i = 0; i < kGateCapacity; ++i) {
            const CBtlObjDoor* gate = manager->m_gates[i];
            if (gate != nullptr && gate->ContainsCell(world)) {
                cell.owner = i;
                return;
            }
        }
    }
}

void BindRegionCells(BattleGrid& grid)
{
    for (int r = 0; r < kRegionCount; ++r) {
        const uint16_t word = grid.regionWords[r];
        // The low byte is x and the high byte y: 0x0503 is the cell (3, 5). Bit 7 set in either
        // byte means that the region has no cell.
        grid.regionCells[r] = (word & 0x8080u) != 0 ? nullptr : &CellAt(grid, word & 0x7F, (word >> 8) & 0x7F);
    }
}

} // namespace

BattleGrid* GetBattleGrid()
{
    return s_grid;
}

void InstallBattleGrid(BattleGrid* grid)
{
    s_grid = grid;
}

TerrainClass GetTerrainClass(int terrainType)
{
    // The mask keeps the index inside the 32 entries, so type 33 reads entry 1.
    return kTerrainClasses[terrainType & 31];
}

// Expects a freshly reset cell whose x and y are set: the flags are added to those already there,
// and the owner search works out the world cell from x and y.
void ClassifyTerrainCell(GridCell& cell, int terrainType)
{
    const TerrainClass c = GetTerrainClass(terrainType);
    cell.terrainType = uint8_t(terrainType & 31);
    cell.flags |= c.flags;
    cell.kind = c.kind;
    cell.level = c.level;
    ClassifyCellOwner(cell, terrainType & 31);
}

int IsImpassableAt(CellPoint worldCell, const BattleGrid& grid)
{
    const CellPoint index = ClampGridPoint(worldCell);
    return (grid.cells[index.x * kGridSize + index.y].flags & kCellImpassable) != 0 ? 1 : 0;
}

int IsZoneSubset(BattlePoint a, BattlePoint b)
{
    if (s_grid == nullptr) {
        return 0;
    }
    const uint8_t za = *CellAtPosition(*s_grid, a).zone;
    const uint8_t zb = *CellAtPosition(*s_grid, b).zone;
    // 1 when b's zone bits are a proper subset of a's: zones 3 and 1 give 1, zones 1 and 3 give 0,
    // and equal zones give 0. A zone of 0 is a subset of any other.
    return za != zb && (zb & ~za) == 0 ? 1 : 0;
}

CBtlObjHeadQuarters* GetHeadquarters(int side)
{
    CBtlObjManager* manager = GetBtlObjManager();
    if (manager == nullptr || side < 0 || side > 1) {
        return nullptr;
    }
    return manager->m_headquarters[side];
}

// The unit number is reduced to a bit 0..31, so unit 35 would share bit 3. Marks in words 0 and 1
// reach the movement tests only after SpreadOccupancy.
void MarkCellOccupancy(GridCell& cell, int word, int unit)
{
    cell.occupancy->words[word] |= 1u << (unit & 31);
}

int TestCellOccupancy(const GridCell& cell, int word, int unit)
{
    return (cell.occupancy->words[word] >> (unit & 31)) & 1u;
}

int TestCellSideOccupancy(const GridCell& cell, int word, int side)
{
    return (cell.occupancy->words[word] & SideHalf(side)) != 0 ? 1 : 0;
}

int TestOtherOwnUnit(int side, const GridCell& cell, int unitIndex)
{
    // Word 2 holds the units standing near, so the answer is about the neighbourhood and is
    // current only after SpreadOccupancy. The unit's own bit is taken out, since it marks its own
    // surroundings too.
    const uint32_t others = cell.occupancy->words[2] & SideHalf(side) & ~(1u << (unitIndex & 31));
    return others != 0 ? 1 : 0;
}

void ClearOccupancy()
{
    if (s_grid != nullptr) {
        std::memset(s_grid->occupancy, 0, sizeof(s_grid->occupancy));
    }
}

// Derives the near word (2) and the here word (3) from the marks in words 0 and 1. It only adds
// bits, so without ClearOccupancy beforehand units would remain at places they have left.
void SpreadOccupancy()
{
    if (s_grid == nullptr) {
        return;
    }
    BattleGrid& grid = *s_grid;
    // The border of two cells is left out so that x + dx and y + dy stay within 0..127; marks in
    // that border are not spread.
    for (int x = 2; x <= kGridSize - 3; ++x) {
        for (int y = 2; y <= kGridSize - 3; ++y) {
            GridCell& cell = CellAt(grid, x, y);
            const uint32_t here = cell.occupancy->words[0] | cell.occupancy->words[1];
            if (here == 0) {
                continue;
            }
            for (int dx = -2; dx <= 2; ++dx) {
                for (int dy = -2; dy <= 2; ++dy) {
                    GridCell& near = CellAt(grid, x + dx, y + dy);
                    // Nearness counts only on the same level: a unit on a wall top is not near the
                    // ground cells below it.
                    if (near.level == cell.level) {
                        near.occupancy->words[2] |= here;
                    }
                }
            }
            cell.occupancy->words[3] |= here;
        }
    }
}

int RegionDistanceRaw(CellPoint gridA, CellPoint gridB)
{
    if (s_grid == nullptr) {
        return 0;
    }
    auto regionOf = [](CellPoint p) {
        const int x = p.x < 0 ? 0 : (p.x > kGridSize - 1 ? kGridSize - 1 : p.x);
        const int y = p.y < 0 ? 0 : (p.y > kGridSize - 1 ? kGridSize - 1 : p.y);
        const uint8_t* pair = s_grid->cellRegions[x * kGridSize + y];
        // The loader refuses rows and columns of 32 and above.
        return (pair[0] & 31) * kRegionsAcross + (pair[1] & 31);
    };
    // Row is A's region and column B's, so swapping the points reads another entry. The 0 returned
    // without a grid cannot be told from a stored distance of 0.
    return s_grid->regionDistances[regionOf(gridA) * kRegionCount + regionOf(gridB)];
}

int32_t RegionDistance(CellPoint gridA, CellPoint gridB)
{
    return RegionDistanceRaw(gridA, gridB) * kRegionDistanceUnit;
}

int RegionDistanceByteAt(BattlePoint a, BattlePoint b)
{
    // Region lookups take grid indices, so positions are first turned into world cells and then
    // moved down by 64 with clamping.
    return RegionDistanceRaw(ClampGridPoint(PosToWorldCell(a)), ClampGridPoint(PosToWorldCell(b)));
}

int32_t RegionDistanceAt(BattlePoint a, BattlePoint b)
{
    return RegionDistanceByteAt(a, b) * kRegionDistanceUnit;
}

void ResetBattleGrid()
{
    if (s_grid == nullptr) {
        return;
    }
    BattleGrid& grid = *s_grid;
    for (int i = 0; i < kGridCellCount; ++i) {
        grid.cells[i] = GridCell();
        // Assigning a new GridCell wipes these pointers, so they are bound again to the entries
        // with the same index in the grid's own arrays.
        grid.cells[i].occupancy = &grid.occupancy[i];
        grid.cells[i].zone = &grid.zones[i];
    }
    std::memset(grid.occupancy, 0, sizeof(grid.occupancy));
    std::memset(grid.regionCells, 0, sizeof(grid.regionCells));
    std::memset(grid.regionWords, 0, sizeof(grid.regionWords));
    std::memset(grid.cellRegions, 0, sizeof(grid.cellRegions));
    std::memset(grid.regionDistances, 0, sizeof(grid.regionDistances));
    std::memset(grid.zones, 0, sizeof(grid.zones));
    std::memset(grid.gateStateMasks, 0, sizeof(grid.gateStateMasks));
    // The pool is forgotten, not freed, and the allocator with it; FreeBattleGrid needs both
    // pointers and can release nothing after this.
    grid.pathNodePool = nullptr;
    std::memset(grid.routeCache, 0, sizeof(grid.routeCache));
    grid.routeCacheCursors[0] = grid.routeCacheCursors[1] = 0;
    grid.allocator = nullptr;
}

int BuildBattleGrid(ovgl::IMemoryAllocator* allocator)
{
    const int id = GetMapResourceIds(GetLoadedMapIndex()).gridData;
    std::vector<uint8_t> bytes;
    if (id < 0 || !ReadMapResource(id, bytes)) {
        LogLine("battle grid: no grid data for the map\n");
        return 0;
    }
    return BuildBattleGridFrom(allocator, bytes.data(), uint32_t(bytes.size()));
}

// Rebuilds the installed grid and returns 1, or logs or cleans up and returns 0. The grid's pool
// pointer must already be null or valid, because the old pool is freed first; ResetBattleGrid
// gives a new grid that state.
int BuildBattleGridFrom(ovgl::IMemoryAllocator* allocator, const uint8_t* gridData, uint32_t size)
{
    if (s_grid == nullptr || allocator == nullptr) {
        LogLine("battle grid: no grid or no allocator\n");
        return 0;
    }
    BattleGrid& grid = *s_grid;
    // Comes before the new allocator is stored, because the old pool has to go back to the
    // allocator it came from, and this call also sets the field to null.
    FreeBattleGrid();
    grid.allocator = allocator;
    std::memset(grid.occupancy, 0, sizeof(grid.occupancy));
    std::memset(grid.regionCells, 0, sizeof(grid.regionCells));
    std::memset(grid.regionWords, 0, sizeof(grid.regionWords));
    std::memset(grid.cellRegions, 0, sizeof(grid.cellRegions));
    std::memset(grid.regionDistances, 0, sizeof(grid.regionDistances));
    std::memset(grid.routeCache, 0, sizeof(grid.routeCache));
    grid.routeCacheCursors[0] = grid.routeCacheCursors[1] = 0;

    void* block = allocator->Alloc(sizeof(PathNodePool), &ovgl::kProgramRecord);
    if (block == nullptr) {
        LogLine("battle grid: no memory for the path-node pool\n");
        grid.allocator = nullptr;
        return 0;
    }
    PathNodePool* pool = new (block) PathNodePool();
    if (!InitPathNodePool(*pool, allocator)) {
        allocator->Free(block);
        grid.allocator = nullptr;
        return 0;
    }
    // Stored only once initialised, so FreeBattleGrid does not meet a half-built pool; the failure
    // paths above release the block themselves.
    grid.pathNodePool = pool;

    for (int x = 0; x < kGridSize; ++x) {
        for (int y = 0; y < kGridSize; ++y) {
            GridCell& cell = CellAt(grid, x, y);
            cell = GridCell();
            cell.x = x;
            cell.y = y;
            cell.occupancy = &grid.occupancy[x * kGridSize + y];
            cell.zone = &grid.zones[x * kGridSize + y];
        }
    }
    for (int x = 0; x < kGridSize; ++x) {
        for (int y = 0; y < kGridSize; ++y) {
            GridCell& cell = CellAt(grid, x, y);
            ClassifyTerrainCell(cell, GetTerrainType(x + kFieldFirstWorldCell, y + kFieldFirstWorldCell));
            // The impassable entries of the terrain table carry the sealed flag already; this
            // keeps the rule for an entry that has only the impassable one.
            if ((cell.flags & kCellImpassable) != 0) {
                cell.flags |= kCellSealed;
            }
        }
    }
    // Runs after every cell is classified, since it reads the ramp flags of neighbours that may
    // come later in the order. Ramp cells themselves get no mark, while a cell beside both a foot
    // and a head gets both.
    for (int x = 1; x <= kGridSize - 2; ++x) {
        for (int y = 1; y <= kGridSize - 2; ++y) {
            const uint32_t flags = CellAt(grid, x, y).flags;
            uint32_t mark = 0;
            if ((flags & kCellRampFoot) != 0) {
                mark = kCellBesideRampFoot;
            } else if ((flags & kCellRampHead) != 0) {
                mark = kCellBesideRampHead;
            }
            if (mark == 0) {
                continue;
            }
            for (int dx = -1; dx <= 1; ++dx) {
                for (int dy = -1; dy <= 1; ++dy) {
                    GridCell& near = CellAt(grid, x + dx, y + dy);
                    if ((near.flags & (kCellRampFoot | kCellRampHead)) == 0) {
                        near.flags |= mark;
                    }
                }
            }
        }
    }
    constexpr uint32_t kSpecial =
        kCellImpassable | kCellRaised | kCellHeadquarters0 | kCellHeadquarters1 | kCellGate | kCellClimb;
    // Marks the surroundings of cells that need closer tests, so that IsCellBlocked can leave
    // early on plain ground.
    for (int x = 1; x <= kGridSize - 2; ++x) {
        for (int y = 1; y <= kGridSize - 2; ++y) {
            const GridCell& cell = CellAt(grid, x, y);
            const bool special = (cell.flags & kSpecial) != 0;
            const uint32_t zone = special && (cell.flags & kCellHeadquarters0) != 0 ? kCellCheckZoneB : kCellCheckZone;
            for (int dx = -1; dx <= 1; ++dx) {
                for (int dy = -1; dy <= 1; ++dy) {
                    GridCell& near = CellAt(grid, x + dx, y + dy);
                    if (special) {
                        // The centre cell is included (dx and dy both 0), so a special cell marks
                        // itself as well.
                        near.flags |= zone;
                    } else if (near.level - cell.level > 1 || cell.level - near.level > 1) {
                        near.flags |= kCellCheckZone;
                    }
                }
            }
        }
    }
    if (!ParseGridData(gridData, size)) {
        LogLine("battle grid: bad grid data\n");
        FreeBattleGrid();
        return 0;
    }
    // The region words were zeroed earlier in the build, and a zero word means cell (0, 0), so
    // binding before the parse would point every region there.
    BindRegionCells(grid);
    UpdateSealedCells(grid);
    return 1;
}

void FreeBattleGrid()
{
    if (s_grid == nullptr) {
        return;
    }
    BattleGrid& grid = *s_grid;
    if (grid.pathNodePool != nullptr) {
        // The pool's contents go first, while the block that describes them still exists. A later
        // call finds a null pool and skips this part.
        FreePathNodePool(*grid.pathNodePool);
        if (grid.allocator != nullptr) {
            grid.allocator->Free(grid.pathNodePool);
        }
        grid.pathNodePool = nullptr;
    }
    std::memset(grid.routeCache, 0, sizeof(grid.routeCache));
    grid.allocator = nullptr;
}

// Adds the sealed flag to cells according to which gates are broken (durability 0). It never
// removes the flag, so a cell sealed in an earlier state stays sealed until the grid is built
// again.
void UpdateSealedCells(BattleGrid& grid)
{
    uint32_t broken = 0;
    CBtlObjManager* manager = GetBtlObjManager();
    if (manager != nullptr) {
        for (int i = 0; i < manager->m_gateCount && i < kGateCapacity; ++i) {
            const CBtlObjDoor* gate = manager->m_gates[i];
            if (gate != nullptr && gate->m_durability == 0) {
                broken |= 1u << i;
            }
        }
    }
    for (int i = 0; i < kGridCellCount; ++i) {
        // Each cell's mask is a table with one bit per combination of broken gates, and the
        // combination is the bit number. With gates 0 and 2 broken, broken is 1 + 4 = 5 and bit 5
        // is read. One more gate doubles the number of bits needed.
        if (((grid.gateStateMasks[i] >> broken) & 1u) != 0) {
            grid.cells[i].flags |= kCellSealed;
        }
    }
}

// Each condition counts only when its option is set. The raised and gate tests come before the
// null check, so they also work without a unit, which then counts as side 0.
int IsSlowCell(const IBtlGridUnit* unit, const GridCell& cell, uint32_t options)
{
    if ((options & kRouteRaisedSlow) != 0 && (cell.flags & kCellRaised) != 0) {
        return 1;
    }
    const int side = unit != nullptr ? unit->GetGridSide() : 0;
    if ((options & kRouteClosedGateSlow) != 0 && (cell.flags & kCellGate) != 0 && !GateLetsSidePass(cell, side)) {
        return 1;
    }
    if (unit == nullptr) {
        return 0;
    }
    const uint32_t word2 = cell.occupancy->words[2];
    if (word2 == 0) {
        return 0;
    }
    // Only existing units mark cells, so the opposite half-word holds the enemies standing near.
    if ((options & kRouteEnemyNearSlow) != 0 && (word2 & OppositeHalf(side)) != 0) {
        return 1;
    }
    // The unit's own bit is removed, otherwise it would be slowed by its own mark.
    const uint32_t otherOwn = word2 & SideHalf(side) & ~(1u << (unit->GetGridUnitIndex() & 31));
    const uint32_t targets = word2 & unit->GetGridTargetMask();
    const uint32_t near = options & (kRouteTargetNearSlow | kRouteOwnNearSlow);
    // With both options, another own unit nearby slows the cell whether or not a target is there.
    // With the target option alone only targets matter; with the own option alone, own units slow
    // it only while no target is near.
    if (near == (kRouteTargetNearSlow | kRouteOwnNearSlow)) {
        return otherOwn != 0 ? 1 : 0;
    }
    if (near == kRouteTargetNearSlow) {
        return targets != 0 ? 1 : 0;
    }
    if (near == kRouteOwnNearSlow) {
        return otherOwn != 0 && targets == 0 ? 1 : 0;
    }
    return 0;
}

int IsCostlyCell(const IBtlGridUnit* unit, const GridCell& cell, uint32_t options)
{
    if ((options & kRouteClosedGateCostly) != 0 && (cell.flags & kCellGate) != 0 && cell.owner != kOwnerNone) {
        const int side = unit != nullptr ? unit->GetGridSide() : 0;
        if (!GateLetsSidePass(cell, side)) {
            return 1;
        }
    }
    // A gate that lets the side pass can still be costly through its terrain flag, which counts
    // whatever the options are.
    return (cell.flags & kCellCostly) != 0 ? 1 : 0;
}

// Tests run from general to specific: impassable ground, units on or near the cell, then the
// terrain rules of marked cells. Without a unit, the tests on occupancy, kind, climbing and
// headquarters drop out, and the gate is judged for side 0.
int IsCellBlocked(const IBtlGridUnit* unit, const GridCell& cell, uint32_t options, int referenceLevel)
{
    if ((cell.flags & kCellImpassable) != 0) {
        return 1;
    }
    // Only existing units mark cells: an enemy standing here blocks.
    if ((options & kRouteEnemyHereBlocks) != 0 && unit != nullptr &&
        (cell.occupancy->words[3] & OppositeHalf(unit->GetGridSide())) != 0) {
        return 1;
    }
    // The same options are passed on, so only the slow conditions chosen there can block; this
    // option alone blocks nothing.
    if ((options & kRouteSlowBlocks) != 0 && IsSlowCell(unit, cell, options)) {
        return 1;
    }
    // Must stay below the occupancy tests: units move and can stand on unmarked ground, whereas
    // the tests that follow depend on terrain marked during the build.
    if ((cell.flags & kCellCheckZone) == 0) {
        return 0;
    }
    const int side = unit != nullptr ? unit->GetGridSide() : 0;
    if ((options & kRouteGateTest) != 0 && (cell.flags & kCellGate) != 0 && !GateLetsSidePass(cell, side)) {
        return 1;
    }
    // With a reference level of 2, levels 1 to 3 pass and 0 or 4 block.
    if ((options & kRouteHeightTest) != 0 && (cell.level < referenceLevel - 1 || cell.level > referenceLevel + 1)) {
        return 1;
    }
    if (unit == nullptr) {
        return 0;
    }
    const int kind = unit->GetGridUnitKind();
    // Units of kinds 1, 3 and 4 cannot enter wall cells, whatever the options.
    if ((cell.flags & kCellWall) != 0 && (kind == 1 || kind == 3 || kind == 4)) {
        return 1;
    }
    if ((cell.flags & (kCellRampFoot | kCellRampHead | kCellClimb)) != 0) {
        // Comes before the property test, so this option stops climbing units as well.
        if ((options & kRouteNoClimb) != 0) {
            return 1;
        }
        if ((options & kRouteClimbNeedsProperty) != 0 && (unit->GetGridProperties() & kGridUnitClimbing) == 0) {
            return 1;
        }
    }
    // Headquarters ground admits only units of its own side, and no option lifts this.
    if ((cell.flags & kCellHeadquarters0) != 0 && side != 0) {
        return 1;
    }
    if ((cell.flags & kCellHeadquarters1) != 0 && side != 1) {
        return 1;
    }
    return 0;
}
