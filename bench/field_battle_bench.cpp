// Battles over the default data's fields as a player waits for them: one tick of twenty engaged
// units on the open field 9 and on the walled castle of field 14, and a whole unattended siege.
// Run from anywhere after `make data`; QV_DATA_DIR names the built set.
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "battle/sim/battle_field.h"
#include "battle/sim/battle_setup.h"
#include "battle/sim/battle_state.h"
#include "battle/sim/map/map_object_port.h"
#include "battle/sim/map/obj_manager.h"
#include "battle/sim/unit_formation.h"
#include "battle/tests/battle_fixture.h"

namespace {

constexpr int kOpenField = 9;
constexpr int kCastle = 14;
constexpr int kTickBound = 20'000;
// Ticks run before timing a single tick: the two sides have met by then.
constexpr int kWarmUpTicks = 300;

struct DataSet {
    std::vector<uint8_t> arenas[3];
    CBtlObjManager manager;
    DataSet()
    {
        OpenDataSetForBattle(std::string(QV_DATA_DIR) + "/", arenas);
        ResetMapObjectFacts();
        SetMapObjectPort(nullptr);
        InstallBtlObjManager(&manager);
        InstallTestBattleWorld();
        (void)LoadFormationTables();
    }
};

DataSet& GetDataSet()
{
    static DataSet s_set;
    return s_set;
}

// Ten units a side, one an army slot, the officers of the small world taken in turn.
void BuildTwentyUnits(BattleSetup& setup, int mapId)
{
    setup.Clear();
    ResetBattleSetup(&setup);
    setup.SetStamp(kBattleSetupStamp);
    setup.SetMode(kBattleModeArmy);
    setup.SetMapId(mapId);
    setup.SetCommander(0, 0);
    setup.SetCommander(1, 10);
    setup.SetReserveTroops(0, 2000);
    setup.SetReserveTroops(1, 1500);
    for (int g = 0; g < 3; ++g) {
        setup.SetGateDurability(g, 300);
    }
    setup.SetOtherDurability(600);
    static constexpr int kPersons[] = {0, 1, 2, 3, 10, 11, 20, 21};
    for (int army = 0; army < kBattleArmySlots; ++army) {
        const int person = kPersons[army % 8];
        (void)FillBattleUnitEntryFromPerson(person, setup.Entry(army * kBattleEntriesPerArmy), army % 3,
                                            3000 + 250 * (army % 5));
    }
}

class Battle {
public:
    explicit Battle(int mapId)
    {
        GetDataSet();
        BuildTwentyUnits(m_setup, mapId);
        ResetBattleState(GetBattleState());
        ResetBattleRun();
        m_state = GetBattleState();
        m_ok = InitBattleState(m_state, &m_setup, -1, 1, -1, 0, 0) == 1 &&
               SetupBattle(&m_setup, &m_heaps.heaps.map, &m_heaps.heaps.second, &m_heaps.heaps.third) == 1;
    }
    ~Battle() { ReleaseBattleScene(); }
    bool Ok() const { return m_ok; }
    bool Running() const { return (m_state->flags & kBattleEnded) == 0 && m_state->tickCount < kTickBound; }
    void Tick() { RunOneUnattendedTick(m_state); }
    int Ticks() const { return m_state->tickCount; }

private:
    BattleSetup m_setup;
    TestBattleHeaps m_heaps;
    BattleState* m_state = nullptr;
    bool m_ok = false;
};

// One tick of a battle under way; a battle that ends is set up afresh outside the timing.
void FieldTick(benchmark::State& state, int mapId)
{
    auto battle = std::make_unique<Battle>(mapId);
    auto warm = [&] {
        for (int i = 0; i < kWarmUpTicks && battle->Running(); ++i) {
            battle->Tick();
        }
    };
    warm();
    for (auto _ : state) {
        if (!battle->Ok()) {
            state.SkipWithError("the battle did not set up (run make data first)");
            break;
        }
        if (!battle->Running()) {
            state.PauseTiming();
            battle.reset();
            battle = std::make_unique<Battle>(mapId);
            warm();
            state.ResumeTiming();
        }
        battle->Tick();
    }
}

void BM_OpenFieldTick20(benchmark::State& state)
{
    FieldTick(state, kOpenField);
}

void BM_CastleTick20(benchmark::State& state)
{
    FieldTick(state, kCastle);
}

// A whole battle run unattended to its result, as the computer's battles are.
void WholeBattle(benchmark::State& state, int mapId)
{
    int ticks = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto battle = std::make_unique<Battle>(mapId);
        state.ResumeTiming();
        if (!battle->Ok()) {
            state.SkipWithError("the battle did not set up (run make data first)");
            break;
        }
        while (battle->Running()) {
            battle->Tick();
        }
        ticks = battle->Ticks();
        state.PauseTiming();
        battle.reset();
        state.ResumeTiming();
    }
    state.counters["ticks"] = ticks;
}

void BM_UnattendedSiege(benchmark::State& state)
{
    WholeBattle(state, kCastle);
}

void BM_UnattendedOpenField(benchmark::State& state)
{
    WholeBattle(state, kOpenField);
}

} // namespace

BENCHMARK(BM_OpenFieldTick20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CastleTick20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UnattendedOpenField)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnattendedSiege)->Unit(benchmark::kMillisecond);
