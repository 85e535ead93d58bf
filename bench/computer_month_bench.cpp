// The computer's month at full scale: the month start and every force's turn, all forces the
// computer's, on the default data and on the same map split into forty forces with every free
// person slot filled by a copy of a serving officer. Each month is timed on its own: the counters
// give the median and the worst month over all samples.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include <benchmark/benchmark.h>

#include "game/game.h"
#include "game/game_paths.h"
#include "game/game_ports.h"
#include "game/headless_run.h"
#include "game/lnk_file.h"
#include "game/month_turns.h"
#include "game/new_game.h"
#include "ovgl/system.h"
#include "strategy/ai/strategy_algo_manager.h"
#include "strategy/screen/strategy_flow.h"
#include "world/city.h"
#include "world/force.h"
#include "world/game_data.h"
#include "world/person.h"
#include "world/reference_tables.h"
#include "world/rules/force_end.h"
#include "world/world_links.h"

namespace {

constexpr size_t kBlockSize = 64u << 20;
constexpr int kPlayerForce = 2;

bool StartComputerGame(int scenario)
{
    static void* s_block = std::malloc(kBlockSize);
    if (ovgl::GetSystem() == nullptr &&
        ovgl::CreateSystem(s_block, kBlockSize, &ovgl::kEngineSystemConfig) == nullptr) {
        return false;
    }
    SetModuleFolderOverride(QV_DATA_DIR);
    InstallGameWorldHooks();
    if (!HasStrategyAlgoManager() && !CreateStrategyAlgoManager()) {
        return false;
    }
    if (LoadAdjustParamFile() == 0 || LoadScenarioIntoWorld(scenario) == 0) {
        return false;
    }
    FixGameClock(0);
    // The headless run answers the questions and fights the battles; the strategy AI is the
    // game's own, not the run's scripted sorties.
    static HeadlessRunScript s_script;
    s_script.scenario = scenario;
    s_script.force = kPlayerForce;
    s_script.monthLimit = 1 << 30;
    InstallHeadlessRun(s_script);
    static CStrategyFlow s_flow;
    SetStrategyFlow(&s_flow);
    if (StartNewGame(scenario, kPlayerForce) != 1) {
        return false;
    }
    GetForce(kPlayerForce)->SetPlayer(false);
    return true;
}

int CountForces()
{
    int n = 0;
    for (int f = 0; f < kForceCount; ++f) {
        n += GetForce(f)->IsValid() ? 1 : 0;
    }
    return n;
}

int ServingCount(const CCity* city)
{
    CPerson* const* list = city->GetPersonList(kCityListServing);
    int n = 0;
    while (list[n] != nullptr) {
        ++n;
    }
    return n;
}

// An officer who rules nothing, from the city itself or else from a city that keeps another.
int FindOfficerFor(const CCity* city)
{
    for (int pass = 0; pass < 2; ++pass) {
        for (int c = 0; c < kCityCount; ++c) {
            const CCity* from = pass == 0 ? city : GetCity(c);
            if (from == nullptr || (pass == 1 && ServingCount(from) < 2)) {
                continue;
            }
            CPerson* const* list = from->GetPersonList(kCityListServing);
            for (int k = 0; list[k] != nullptr; ++k) {
                if (!list[k]->IsRuler() && !list[k]->IsDistrictCommander()) {
                    return list[k]->GetId();
                }
            }
            if (pass == 0) {
                break;
            }
        }
    }
    return -1;
}

// A vacant city, or one of a force that holds others and not its ruler, and an officer to rule it.
bool FindCityToRaise(int* cityOut, int* personOut)
{
    for (int c = 0; c < kCityCount; ++c) {
        CCity* city = GetCity(c);
        CForce* owner = city == nullptr ? nullptr : city->GetForce();
        if (city == nullptr ||
            (owner != nullptr && (owner->CountCities() < 2 || GetLivingPersonCityIndex(owner->GetRulerId()) == c))) {
            continue;
        }
        const int person = FindOfficerFor(city);
        if (person != -1) {
            *cityOut = c;
            *personOut = person;
            return true;
        }
    }
    return false;
}

// Raises independent forces in the free slots until every slot holds one or no city is left: on
// the second scenario every city becomes a force of its own.
void SplitIntoForces()
{
    for (int f = 0; f < kForceCount; ++f) {
        if (GetForce(f)->IsValid()) {
            continue;
        }
        int city = -1;
        int person = -1;
        if (!FindCityToRaise(&city, &person)) {
            return;
        }
        RaiseIndependentForce(city, person, f, 3000, 3000, 3000);
        GetForce(f)->SetPlayer(false);
    }
}

// Fills every free person slot outside the new and special officers with a copy of a serving
// officer, round the forces' officers in turn, serving in the same city: the person table a long
// game with many registered officers holds. Answers the valid persons.
int FillPersonSlots()
{
    std::vector<int> serving;
    for (int id = 0; id < kPersonCount; ++id) {
        const CPerson* p = GetPerson(id);
        if (p->IsValid() && p->IsServing() && !p->IsRuler() && !p->IsDistrictCommander()) {
            serving.push_back(id);
        }
    }
    // The table's records copied out, copied within, and back: the whole block at once.
    CPersonElement* table = GetPersonTable();
    std::vector<uint8_t> block(CPersonElement::kBlockBytes);
    table->CopyRecordsOut(block.data());
    std::vector<int> filled;
    size_t next = 0;
    for (int id = 0; id <= kLastAlwaysKnownPerson && !serving.empty(); ++id) {
        if ((id >= kFirstNewOfficer && id <= 1164) || GetPerson(id)->IsValid()) {
            continue;
        }
        const int from = serving[next++ % serving.size()];
        std::memcpy(block.data() + size_t(id) * kPersonRecordBytes, block.data() + size_t(from) * kPersonRecordBytes,
                    kPersonRecordBytes);
        filled.push_back(id);
    }
    table->CopyRecordsIn(block.data());
    for (int id : filled) {
        GetPerson(id)->SetId(id);
    }
    RebuildWorldLinks();
    int valid = 0;
    for (int id = 0; id < kPersonCount; ++id) {
        valid += GetPerson(id)->IsValid() ? 1 : 0;
    }
    return valid;
}

// <chrono> does not build under the narrow CP932 literals; the C clock serves.
double NowMs()
{
    std::timespec t{};
    std::timespec_get(&t, TIME_UTC);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

// Each sample starts the game afresh and times its first year, a month at a time: the months a
// player meets first, not a world long settled.
constexpr int kMonthsPerSample = 12;

void RunMonths(benchmark::State& state, int scenario, bool split)
{
    int forces = 0;
    int persons = 0;
    std::vector<double> months;
    for (auto _ : state) {
        state.PauseTiming();
        if (!StartComputerGame(scenario)) {
            state.SkipWithError("the default data set is not built");
            return;
        }
        if (split) {
            SplitIntoForces();
            persons = FillPersonSlots();
        } else {
            persons = 0;
            for (int id = 0; id < kPersonCount; ++id) {
                persons += GetPerson(id)->IsValid() ? 1 : 0;
            }
        }
        forces = CountForces();
        state.ResumeTiming();
        for (int m = 0; m < kMonthsPerSample; ++m) {
            const double start = NowMs();
            RunBasicMonthStart();
            benchmark::DoNotOptimize(RunMonthTurns(0, 0));
            months.push_back(NowMs() - start);
        }
    }
    std::sort(months.begin(), months.end());
    state.counters["forces"] = double(forces);
    state.counters["persons"] = double(persons);
    state.counters["month_ms_median"] = months.empty() ? 0.0 : months[months.size() / 2];
    state.counters["month_ms_worst"] = months.empty() ? 0.0 : months.back();
}

void BM_DefaultMonth(benchmark::State& state)
{
    RunMonths(state, 1, false);
}
BENCHMARK(BM_DefaultMonth)->Unit(benchmark::kMillisecond);

void BM_Month40Forces(benchmark::State& state)
{
    RunMonths(state, 2, true);
}
BENCHMARK(BM_Month40Forces)->Unit(benchmark::kMillisecond);

// The item bonus of every person's four abilities, as the month's rules read it: through the
// holders' index, and by the scan of all 300 items it replaced (kept here as the measure).
int ScannedItemBonus(const CPerson& person, int kind)
{
    const int id = person.GetId();
    int best = 0;
    bool found = false;
    for (int i = 0; i < kItemCount; ++i) {
        const CItem* item = GetItem(i);
        if (item->GetHolderId() != id || id == -1 || item->GetAbilityKind() != kind) {
            continue;
        }
        if (!found || item->GetBonusValue() > best) {
            best = item->GetBonusValue();
            found = true;
        }
    }
    return best;
}

void ItemBonusReads(benchmark::State& state, bool indexed)
{
    if (!StartComputerGame(1)) {
        state.SkipWithError("the default data set is not built");
        return;
    }
    for (auto _ : state) {
        int sum = 0;
        for (int id = 0; id < kPersonCount; ++id) {
            const CPerson* person = GetPerson(id);
            for (int kind = 0; kind < 4; ++kind) {
                sum += indexed ? person->GetBestItemBonus(kind) : ScannedItemBonus(*person, kind);
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["reads"] = double(kPersonCount) * 4;
}

void BM_ItemBonusIndexed(benchmark::State& state)
{
    ItemBonusReads(state, true);
}
BENCHMARK(BM_ItemBonusIndexed)->Unit(benchmark::kMicrosecond);

void BM_ItemBonusScanned(benchmark::State& state)
{
    ItemBonusReads(state, false);
}
BENCHMARK(BM_ItemBonusScanned)->Unit(benchmark::kMicrosecond);

} // namespace
