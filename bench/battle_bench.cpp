// One battle tick with twenty armies in the field, engaged.
#include <benchmark/benchmark.h>

#include "battle/sim/battle_setup.h"
#include "battle/sim/battle_state.h"
#include "battle/sim/unit_formation.h"
#include "battle/tests/battle_fixture.h"

namespace {

void BuildTwentyArmies(BattleSetup* s)
{
    s->Clear();
    ResetBattleSetup(s);
    s->SetMode(kBattleModeArmy);
    s->SetReserveTroops(0, 50'000);
    s->SetReserveTroops(1, 50'000);
    // Two units for each main army, one for every other: the 32 unit slots full.
    static constexpr int kPersons[] = {0, 1, 2, 3, 10, 11, 20};
    // Counts units across all armies, so the seven persons are dealt out in turn and recur: the
    // first and the eighth unit both get person 0.
    int n = 0;
    for (int army = 0; army < kBattleArmySlots; ++army) {
        const int units = army % 10 == 0 ? 2 : 1;
        for (int j = 0; j < units; ++j) {
            const int person = kPersons[n++ % 7];
            // Entries are grouped by army. The second unit of army 0 goes to entry 1, with (0 + 1)
            // % 3 = 1 and 8500 as its last two values.
            FillBattleUnitEntryFromPerson(person, s->Entry(army * kBattleEntriesPerArmy + j), (army + j) % 3,
                                          8000 + 500 * j);
        }
    }
}

void BM_BattleTickTwentyArmies(benchmark::State& st)
{
    InstallTestBattleWorld();
    BattleSetup setup;
    BuildTwentyArmies(&setup);
    // SetupBattle gets pointers into these heaps, so they are declared outside the lambda and
    // outlive each restart.
    TestBattleHeaps heaps;
    BattleState* state = GetBattleState();
    auto start = [&] {
        ReleaseBattleScene();
        InitBattleState(state, &setup, -1, 1, -1, 0, 0);
        SetupBattle(&setup, &heaps.heaps.map, &heaps.heaps.second, &heaps.heaps.third);
        // March until the lines meet.
        for (int i = 0; i < 60; ++i) {
            RunOneUnattendedTick(state);
        }
    };
    // The first setup and its 60 ticks run before the timed loop.
    start();
    for (auto _ : st) {
        // Checked before the tick, so a battle flagged as ended is replaced rather than ticked on;
        // the pause keeps the rebuild out of the result.
        if ((state->flags & kBattleEnded) != 0) {
            st.PauseTiming();
            start();
            st.ResumeTiming();
        }
        RunOneUnattendedTick(state);
    }
    ReleaseBattleScene();
}

} // namespace

BENCHMARK(BM_BattleTickTwentyArmies);
