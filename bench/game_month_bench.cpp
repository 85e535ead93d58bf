// One month of every force on the default data: the month start and the turns, without drawing.
#include <cstdlib>
#include <string>

#include <benchmark/benchmark.h>

#include "game/game.h"
#include "game/game_paths.h"
#include "game/game_ports.h"
#include "game/headless_run.h"
#include "game/lnk_file.h"
#include "game/month_turns.h"
#include "game/new_game.h"
#include "ovgl/system.h"
#include "world/game_data.h"

namespace {

constexpr size_t kBlockSize = 64u << 20;

bool StartDefaultGame()
{
    static void* s_block = std::malloc(kBlockSize);
    if (ovgl::GetSystem() == nullptr &&
        ovgl::CreateSystem(s_block, kBlockSize, &ovgl::kEngineSystemConfig) == nullptr) {
        return false;
    }
    SetModuleFolderOverride(QV_DATA_DIR);
    InstallGameWorldHooks();
    if (LoadAdjustParamFile() == 0 || LoadScenarioIntoWorld(1) == 0) {
        return false;
    }
    FixGameClock(0); // a fixed game seed
    return StartNewGame(1, 2) == 1;
}

// The player's force is delegated; forces 0 and 3 send an army each in the first month.
constexpr HeadlessSortie kSorties[] = {{1, 0}, {1, 3}};

void BM_OneMonthOfAllForces(benchmark::State& state)
{
    if (!StartDefaultGame()) {
        state.SkipWithError("the default data set is not built");
        return;
    }
    HeadlessRunScript script;
    script.scenario = 1;
    script.force = 2;
    script.monthLimit = 1 << 30;
    script.sorties = kSorties;
    script.sortieCount = 2;
    InstallHeadlessRun(script);
    for (auto _ : state) {
        RunBasicMonthStart();
        benchmark::DoNotOptimize(RunMonthTurns(0, 0));
    }
    state.counters["months"] = double(GetGameData()->GetElapsedMonths());
}
BENCHMARK(BM_OneMonthOfAllForces)->Unit(benchmark::kMicrosecond);

} // namespace
