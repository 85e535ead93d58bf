// The city screen's townspeople over a full city (twelve finished facilities, every walker pool
// full) on the headless host: laying out the network, one frame's step, and a minute of walking.
#include <cstdint>
#include <cstdlib>

#include <benchmark/benchmark.h>

#include "battle/sim/map/battle_map_layers.h"
#include "blit/surface.h"
#include "host/display.h"
#include "host/headless/headless.h"
#include "ovgl/system.h"
#include "platform/display_checks.h"
#include "platform/main_window.h"
#include "platform/shell_display.h"
#include "strategy/screen/citizen_manager.h"
#include "strategy/screen/townspeople_sprites.h"
#include "ui/sprite/anime.h"
#include "ui/view/display_manager.h"
#include "world/adjust_param.h"
#include "world/city.h"
#include "world/house.h"
#include "world/tests/world_fixture.h"

namespace {

// Before the first host call picks the backend.
const bool s_headless = setenv("QORVU_HOST", "headless", 0) == 0;

constexpr int kCity = 1;
constexpr int kSlots = 12;
constexpr uint32_t kFrameMs = 16;
alignas(64) uint8_t s_systemBlock[96u << 20];

// One 16 x 28 frame in every cell of the townspeople's 4 x 12 grid.
struct TownspeopleSheets {
    CQorvuSurface sheet;
    CQorvuAnime anime;
    AnimeIndexCell index[kTownspeopleRows * kTownspeopleColumns];
    AnimePixelFrame frames[kTownspeopleRows * kTownspeopleColumns];
};

CHouse* s_facilities[kSlots] = {};

// The display, the world and the sprite sets, once for the program; false when the host is not
// the headless one.
bool SetUpFullCity()
{
    static const bool ready = [] {
        if (!s_headless || !host::headless::IsActive()) {
            return false;
        }
        if (ovgl::GetSystem() == nullptr &&
            ovgl::CreateSystem(s_systemBlock, sizeof(s_systemBlock), &ovgl::kEngineSystemConfig) == nullptr) {
            return false;
        }
        host::headless::FakeMonitor monitor;
        monitor.rect = host::Rect{0, 0, 1920, 1080};
        monitor.modes = {{1920, 1080, 32, 60}};
        host::headless::SetMonitors({monitor});
        host::headless::SetIdleClockStep(0);
        SelectMonitor();
        SetStartColorDepth(host::GetScreenBitsPerPixel());
        if (CreateFrameWindow(0, nullptr, 1920, 1080) == 0) {
            return false;
        }
        SetShellDisplay(CreateDisplayManager(nullptr, 1920, 1080));
        static TownspeopleSheets sets;
        if (!sets.sheet.AllocDibPlanes(192, 112, false, nullptr)) {
            return false;
        }
        sets.sheet.FillRect(Rect{0, 0, 192, 112}, 0, 0xFF806040u);
        for (int i = 0; i < kTownspeopleRows * kTownspeopleColumns; ++i) {
            sets.index[i] = AnimeIndexCell{uint32_t(i), 1};
            sets.frames[i] = AnimePixelFrame{0, 0, 0, 16, 28, 8, 27};
        }
        sets.anime.m_rows = kTownspeopleRows;
        sets.anime.m_columns = kTownspeopleColumns;
        sets.anime.m_index = sets.index;
        sets.anime.m_pixelFrames = sets.frames;
        sets.anime.m_frameTotal = kTownspeopleRows * kTownspeopleColumns;
        for (int s = 1; s <= kTownspeopleSetCount; ++s) {
            InstallTownspeopleSpriteSet(s, &sets.sheet, &sets.anime);
        }
        ClearWorld();
        BuildSmallWorld();
        ResetMapLayers();
        ConstructCitizenManager();
        for (int d = 0; d < kHouseDesignCount; ++d) {
            GetHouseDesign(d)->SetIndex(d);
            GetHouseDesign(d)->SetKind(d / 5);
            GetHouseDesign(d)->SetLevel(d % 5 + 1);
        }
        // More walkers than the pools hold: every pool fills.
        GetAdjustParamTable()->GetAdjustParam(434)->SetValue(1000);
        GetAdjustParamTable()->GetAdjustParam(435)->SetValue(100);
        GetAdjustParamTable()->GetAdjustParam(436)->SetValue(100);
        GetCity(kCity)->SetHouseSlotCount(kSlots);
        for (int k = 0; k < kSlots; ++k) {
            CHouse* h = GetHouse(kCity * kHouseSlotsPerCity + k);
            h->SetDesign(5 * (k % 8) + 4); // every kind at level 5, finished
            h->SetState(1);
            s_facilities[k] = h;
        }
        return true;
    }();
    return ready;
}

int ActiveWalkers()
{
    int n = 0;
    for (int kind = 0; kind < kCitizenObstacle; ++kind) {
        n += CountActiveCitizens(kind);
    }
    return n;
}

// The allocator is handed on but never called by the layout.
ovgl::IMemoryAllocator* StandInAllocator()
{
    static int standIn = 0;
    return reinterpret_cast<ovgl::IMemoryAllocator*>(&standIn);
}

void BM_BuildFullCityNetwork(benchmark::State& state)
{
    if (!SetUpFullCity()) {
        state.SkipWithError("run with QORVU_HOST=headless");
        return;
    }
    for (auto _ : state) {
        BuildCityRoadNetwork(kCity, s_facilities, kSlots, StandInAllocator());
        state.PauseTiming();
        ReleaseCityRoadNetwork();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuildFullCityNetwork)->Unit(benchmark::kMicrosecond);

// One frame of every walker and resident moving and animating.
void BM_CitizensFrame(benchmark::State& state)
{
    if (!SetUpFullCity() || BuildCityRoadNetwork(kCity, s_facilities, kSlots, StandInAllocator()) == 0) {
        state.SkipWithError("no full city");
        return;
    }
    uint32_t now = GetCitizenManager().lastUpdate;
    for (auto _ : state) {
        now += kFrameMs;
        UpdateCitizensAt(now);
    }
    state.counters["walkers"] = ActiveWalkers();
    ReleaseCityRoadNetwork();
}
BENCHMARK(BM_CitizensFrame)->Unit(benchmark::kMicrosecond);

// A minute on the screen at 60 frames a second, from a freshly laid city.
void BM_CitizensMinute(benchmark::State& state)
{
    if (!SetUpFullCity()) {
        state.SkipWithError("run with QORVU_HOST=headless");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        BuildCityRoadNetwork(kCity, s_facilities, kSlots, StandInAllocator());
        uint32_t now = GetCitizenManager().lastUpdate;
        state.ResumeTiming();
        for (int frame = 0; frame < 60 * 60; ++frame) {
            now += kFrameMs;
            UpdateCitizensAt(now);
        }
        state.PauseTiming();
        state.counters["walkers"] = ActiveWalkers();
        ReleaseCityRoadNetwork();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CitizensMinute)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
