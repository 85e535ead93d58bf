// The battle map resources of a battlefield: the first input byte picks the reader (terrain layer,
// projection level, depth layer, screen-to-world lookup, grid data, object records), the rest is the
// resource. After a load the lookups that read the layers run over the whole field.
#include <memory>

#include "battle/sim/map/battle_grid.h"
#include "battle/sim/map/battle_map_layers.h"
#include "battle/sim/map/map_indices.h"
#include "battle/sim/map/map_object_port.h"
#include "battle/sim/map/obj_manager.h"
#include "fuzz/fuzz_support.h"
#include "ovgl/memory_allocator.h"

namespace {

// The order is part of the input format: the value is the tag byte of a seed, the case in
// LLVMFuzzerTestOneInput and the index into s_ids in Seeds. kReaderCount stays last because it is
// the modulus that turns any first byte into a reader.
enum Reader : uint8_t { kTerrain, kProjection, kDepth, kLookup, kGridData, kRecords, kReaderCount };

// The heap works inside region, so region must outlive every use of it and must not be resized
// after Start has handed its address over.
struct State {
    std::unique_ptr<BattleGrid> grid = std::make_unique<BattleGrid>();
    std::unique_ptr<CBtlObjManager> manager = std::make_unique<CBtlObjManager>();
    std::vector<uint8_t> region = std::vector<uint8_t>(8u << 20);
    ovgl::CMemoryAllocator heap;
};

State& Start()
{
    // Built once and never deleted, because the grid and the manager are installed by raw pointer
    // and have to stay valid for every later input.
    static State* s_state = [] {
        qv_fuzz::StartEngine();
        State* state = new State();
        state->heap.Initialize(state->region.data(), state->region.size(), 4, 4, 16);
        InstallBattleGrid(state->grid.get());
        InstallBtlObjManager(state->manager.get());
        ResetBattleGrid();
        return state;
    }();
    return *s_state;
}

// Puts in front the byte that LLVMFuzzerTestOneInput takes off again; a tag below kReaderCount
// survives the modulo unchanged, so a seed reaches the reader it was taken for.
qv_fuzz::Bytes Tagged(Reader reader, const qv_fuzz::Bytes& bytes)
{
    qv_fuzz::Bytes out;
    out.push_back(reader);
    out.insert(out.end(), bytes.begin(), bytes.end());
    return out;
}

// Every lookup that reads a layer, over the whole field and beyond it.
void ReadEverything()
{
    uint32_t sum = 0;
    // Steps of 3 from -2 end at 259, so 88 values on each axis are tried, the first of them
    // negative.
    for (int x = -2; x <= 260; x += 3) {
        for (int y = -2; y <= 260; y += 3) {
            const PicturePoint p = WorldToPicture(y % 3, x & 1, x * 50 + 7, y * 50 + 31);
            sum += uint32_t(p.x) + uint32_t(p.y) + uint32_t(DepthAtWorld({x * 50, y * 50}, 0, 0));
            sum += uint32_t(GetTerrainType(x, y)) + uint32_t(GetTerrainHeight(x, y));
            sum += uint32_t(RegionDistanceRaw({x / 2, y / 2}, {y / 2, x / 2}));
            const BattlePoint w = PictureToWorld({x * 12, y * 11}, 0);
            sum += uint32_t(w.x + w.y);
        }
    }
    // The sum is handed on so that the lookups have a used result and cannot be optimised away.
    qv_fuzz::Keep(sum);
}

} // namespace

std::vector<qv_fuzz::Bytes> qv_fuzz::Seeds()
{
    Start();
    const MapResourceIds ids = GetMapResourceIds(9); // field 1
    static int s_ids[6];
    s_ids[0] = ids.terrain;
    s_ids[1] = ids.projection[0];
    s_ids[2] = ids.depthLayer;
    s_ids[3] = ids.screenToWorld;
    s_ids[4] = ids.gridData;
    s_ids[5] = ids.objectRecords;
    std::vector<Bytes> seeds;
    for (int r = 0; r < kReaderCount; ++r) {
        // DefaultResources takes a plain function pointer, which a capturing lambda cannot become;
        // a static can be read without a capture.
        static int s_wanted;
        s_wanted = s_ids[r];
        for (const Bytes& b : DefaultResources([](int id, const Bytes&) { return id == s_wanted; }, 1)) {
            seeds.push_back(Tagged(Reader(r), b));
        }
    }
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    State& state = Start();
    // Without a first byte there is no reader to pick, and size - 1 below would wrap.
    if (size == 0) {
        return 0;
    }
    const uint8_t* body = data + 1;
    const uint32_t n = uint32_t(size - 1);
    switch (data[0] % kReaderCount) {
    case kTerrain:
        (void)ParseTerrainLayer(body, n);
        break;
    // The quotient of the first byte picks the level: 13 gives 13 % 6 = 1, this reader, and 13 / 6
    // % 3 = 2, level 2.
    case kProjection:
        (void)ParseProjectionLevel(data[0] / kReaderCount % 3, body, n);
        break;
    case kDepth:
        (void)ParseDepthLayer(body, n);
        break;
    case kLookup:
        (void)ParseScreenToWorld(body, n);
        break;
    case kGridData:
        if (BuildBattleGridFrom(&state.heap, body, n)) {
            FreeBattleGrid();
        }
        // Checked after a refused build too, so a build that fails halfway must also have returned
        // its blocks.
        if (state.heap.GetUsedSize() != 0) {
            qv_fuzz::Fail("battle_map", "the grid build left blocks allocated");
        }
        break;
    case kRecords:
        // Set before ParseRecords, so that the used size checked below is that of the heap the
        // manager was given.
        state.manager->m_allocator = &state.heap;
        if (state.manager->ParseRecords(body, n)) {
            state.manager->ComputeReducedRecords(1920);
            (void)state.manager->CreateObjects();
            state.manager->DeleteObjects();
        }
        if (state.heap.GetUsedSize() != 0) {
            qv_fuzz::Fail("battle_map", "the objects were not all given back");
        }
        break;
    }
    // Reached after a refused resource as well, so the lookups must cope with whatever a failed
    // load leaves behind.
    ReadEverything();
    return 0;
}
