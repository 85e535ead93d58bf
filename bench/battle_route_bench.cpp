// Route search across a whole battlefield built by the map builder: corner to corner over open
// ground, around a walled town through its broken gate, and a search with no way through (it
// explores every reachable cell). Then a soldier's own short way round the town's wall corner,
// searched afresh and answered from the grid's shared cache.
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "battle/sim/map/battle_grid.h"
#include "battle/sim/map/battle_map_layers.h"
#include "battle/sim/map/grid_unit.h"
#include "battle/sim/map/map_object_port.h"
#include "battle/sim/map/map_objects.h"
#include "battle/sim/map/obj_manager.h"
#include "battle/sim/map/unit_route.h"
#include "ovgl/memory_allocator.h"
#include "tools/qvdata/battle_maps.h"

namespace {

// The points given to Centre below are chosen against this map: moving the walls or the gate
// changes what the searches measure.
constexpr char kTown[] = "hq 124 176\nhq 124 80\nwalls 9 96 72 160 150\ngate 127 149 0\nfort 104 100\n"
                         "disc 6 80 170 8\nline 0 2 64 160 100 162 150 158 191 163\nrect 4 125 155 132 168\n";

// Answers the grid's questions about the searching unit with constants. Its position is the zero
// point and it has no cell; the real start of a search is passed to FindRoute as a point.
class Unit : public IBtlGridUnit {
public:
    int GetGridSide() const override { return 0; }
    int GetGridUnitIndex() const override { return 0; }
    int GetGridUnitKind() const override { return 1; }
    uint32_t GetGridProperties() const override { return 0; }
    uint32_t GetGridTargetMask() const override { return 0; }
    int GetGridReach() const override { return 0; }
    BattlePoint GetGridPosition() const override { return {}; }
    GridCell* GetGridCellRef() const override { return nullptr; }
};

// Owns the whole battlefield and the memory under it. The region is declared before the heap that
// is laid over it, so it is destroyed after it. The grid and the manager are installed by raw
// pointer, so a Field has to stay in place while searches run.
struct Field {
    std::vector<uint8_t> region = std::vector<uint8_t>(16u << 20);
    ovgl::CMemoryAllocator heap;
    std::unique_ptr<BattleGrid> grid = std::make_unique<BattleGrid>();
    CBtlObjManager manager;

    Field()
    {
        heap.Initialize(region.data(), region.size(), 4, 4, 16);
        InstallBattleGrid(grid.get());
        InstallBtlObjManager(&manager);
        ResetBattleGrid();
        ResetMapObjectFacts();
        SetMapObjectPort(nullptr);
        qvtool::BattleMapSource source;
        std::string error;
        (void)qvtool::ParseBattleMapSource(kTown, "town", source, error);
        auto layout = std::make_unique<qvtool::BattleMapLayout>();
        // The terrain, the object records and the grid data are all made from this one layout, so
        // they describe the same map.
        qvtool::PaintBattleMap(source, *layout);
        const std::vector<uint8_t> terrain = qvtool::MakeTerrainLayer(*layout);
        (void)ParseTerrainLayer(terrain.data(), uint32_t(terrain.size()));
        const std::vector<uint8_t> records = qvtool::MakeObjectRecordResource(*layout);
        (void)manager.ParseRecords(records.data(), uint32_t(records.size()));
        // The allocator and the map index are set before CreateObjects runs on the parsed records.
        manager.m_allocator = &heap;
        manager.m_mapIndex = 0;
        (void)manager.CreateObjects();
        // This local hides the member of the same name: in the call below, grid means these bytes,
        // not the BattleGrid.
        const std::vector<uint8_t> grid = qvtool::MakeGridDataResource(*layout);
        (void)BuildBattleGridFrom(&heap, grid.data(), uint32_t(grid.size()));
    }
};

Field& GetField()
{
    // Built on the first call and shared by all route benchmarks, so the gate's durability and the
    // route cache carry over from one to the next.
    static Field s_field;
    return s_field;
}

// The middle of a square 50 units wide, scaled by 1024. For worldX 90 that is (4500 + 25) * 1024 =
// 4633600.
BattlePoint Centre(int worldX, int worldY)
{
    return {(worldX * 50 + 25) * 1024, (worldY * 50 + 25) * 1024};
}

void Search(benchmark::State& state, BattlePoint from, BattlePoint to, bool gateBroken)
{
    Field& field = GetField();
    // Set on each run, because an earlier benchmark may have left the shared gate in the other
    // state.
    field.manager.m_gates[0]->m_durability = gateBroken ? 0 : 100;
    Unit unit;
    UnitRoute route;
    int found = 0;
    for (auto _ : state) {
        found += FindRoute(from, *field.grid, route, to, &unit, kRouteUnitMove | kRouteGateTest, 0, -1);
        benchmark::DoNotOptimize(route.cells.count);
        // Empties the route inside the loop, so the next search does not start with the cells of
        // the last one.
        ClearUnitRoute(route);
    }
    // The mean of FindRoute's results, to be read beside the time: a search that fails early would
    // otherwise look like a fast one.
    state.counters["found"] = double(found) / double(state.iterations());
}

void BM_RouteCornerToCorner(benchmark::State& state)
{
    Search(state, Centre(66, 190), Centre(190, 66), true);
}
BENCHMARK(BM_RouteCornerToCorner);

void BM_RouteIntoTheTownThroughTheGate(benchmark::State& state)
{
    Search(state, Centre(128, 180), Centre(128, 84), true);
}
BENCHMARK(BM_RouteIntoTheTownThroughTheGate);

void BM_RouteWithNoWayThrough(benchmark::State& state)
{
    // The gate keeps durability 100 here, where the run above sets it to 0. The goal lies inside
    // the walls and the start outside.
    Search(state, Centre(128, 180), Centre(128, 100), false);
}
BENCHMARK(BM_RouteWithNoWayThrough);

// A soldier west of the walls whose unit stands south of them: the way round the corner.
void SoldierSearch(benchmark::State& state, bool cached)
{
    Field& field = GetField();
    // Search may have left the gate at 0, so the state is fixed here too and does not depend on
    // which benchmarks ran before.
    field.manager.m_gates[0]->m_durability = 100;
    Unit unit;
    UnitRoute route;
    const BattlePoint from = Centre(90, 130);
    const BattlePoint to = Centre(110, 156);
    int found = 0;
    for (auto _ : state) {
        found += FindRoute(from, *field.grid, route, to, &unit, kRouteSoldierMove, 0, 0);
        benchmark::DoNotOptimize(route.cells.count);
        if (!cached) {
            // Takes the route as its argument, so it comes before ClearUnitRoute. Without it,
            // later iterations could be answered from the cache. It runs inside the timed loop, so
            // the uncached figure includes its cost.
            ForgetCachedRoute(*field.grid, route);
        }
        ClearUnitRoute(route);
    }
    state.counters["found"] = double(found) / double(state.iterations());
}

void BM_SoldierRouteRoundTheWall(benchmark::State& state)
{
    SoldierSearch(state, false);
}
BENCHMARK(BM_SoldierRouteRoundTheWall);

void BM_SoldierRouteFromTheSharedCache(benchmark::State& state)
{
    // Nothing is forgotten between iterations, so a route stored by one search can serve the
    // following ones.
    SoldierSearch(state, true);
}
BENCHMARK(BM_SoldierRouteFromTheSharedCache);

} // namespace
