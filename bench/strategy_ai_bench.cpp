// One month of the strategy AI for every force of the default data, all of them the computer's.
#include <cstdlib>

#include <benchmark/benchmark.h>

#include "game/game.h"
#include "game/game_paths.h"
#include "game/game_ports.h"
#include "game/headless_run.h"
#include "game/lnk_file.h"
#include "game/new_game.h"
#include "ovgl/system.h"
#include "strategy/ai/strategy_algo_manager.h"
#include "strategy/screen/strategy_flow.h"
#include "world/district.h"
#include "world/force.h"
#include "world/game_data.h"

namespace {

constexpr size_t kBlockSize = 64u << 20;

bool StartComputerGame()
{
    static void* s_block = std::malloc(kBlockSize);
    if (ovgl::GetSystem() == nullptr &&
        ovgl::CreateSystem(s_block, kBlockSize, &ovgl::kEngineSystemConfig) == nullptr) {
        return false;
    }
    SetModuleFolderOverride(QV_DATA_DIR);
    InstallGameWorldHooks();
    if (LoadAdjustParamFile() == 0 || LoadScenarioIntoWorld(1) == 0 || !CreateStrategyAlgoManager()) {
        return false;
    }
    FixGameClock(0);             // a fixed game seed
    static CStrategyFlow s_flow; // the new game's facility postings by the strategy AI
    SetStrategyFlow(&s_flow);
    if (StartNewGame(1, 2) != 1) {
        return false;
    }
    GetForce(2)->SetPlayer(false);
    return true;
}

// The AI runs of all forces in one month (the month start and the records' execution excluded).
void BM_OneMonthOfAiTurns(benchmark::State& state)
{
    if (!StartComputerGame()) {
        state.SkipWithError("the default data set is not built");
        return;
    }
    HeadlessRunScript script;
    script.scenario = 1;
    script.force = 2;
    script.monthLimit = 1 << 30;
    InstallHeadlessRun(script);
    CStrategyAlgoManager* manager = GetStrategyAlgoManager();
    int corps = 0;
    for (auto _ : state) {
        state.PauseTiming();
        RunBasicMonthStart();
        state.ResumeTiming();
        corps = 0;
        for (int f = 0; f < kForceCount; ++f) {
            CForce* force = GetForce(f);
            if (force->IsValid()) {
                corps += force->GetDistrictCount();
                RunStrategyAiForForce(f, nullptr);
            }
        }
    }
    state.counters["corps"] = double(corps);
    // Once per corps and run, and the facility reach once per step: never more.
    state.counters["tableBuildsPerMonth"] = double(manager->GetTableBuildCount()) / double(state.iterations());
    state.counters["reachBuildsPerMonth"] = double(manager->GetReachBuildCount()) / double(state.iterations());
}
BENCHMARK(BM_OneMonthOfAiTurns)->Unit(benchmark::kMicrosecond);

} // namespace
