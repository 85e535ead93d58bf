// Speed of the world's hot paths: the seeded draw, the person sort and the save round trip.
#include <numeric>
#include <vector>

#include <benchmark/benchmark.h>

#include "world/game_data.h"
#include "world/random.h"
#include "world/sort.h"
#include "world/tests/world_fixture.h"

namespace {

void BM_SeededRandom(benchmark::State& state)
{
    int k = 0;
    for (auto _ : state) {
        // The last four arguments move with k, so successive passes do not repeat one and the same
        // draw.
        benchmark::DoNotOptimize(SeededRandomWith(1234, 17, 99, k, k + 1, k + 2, k + 3));
        ++k;
    }
}
BENCHMARK(BM_SeededRandom);

void BM_SortAllPersonsByLeadership(benchmark::State& state)
{
    BuildSmallWorld();
    for (int id = 0; id < kPersonCount; ++id) {
        // Gives values from 1 to 100 in scattered order: ids 0, 1, 2 and 3 get 1, 38, 75 and 12.
        // As 37 and 100 share no factor, 100 consecutive ids never repeat a value.
        GetPerson(id)->SetBaseLeadership(1 + id * 37 % 100);
    }
    std::vector<int> ids(kPersonCount);
    const int keys[] = {9, 0};
    const int orders[] = {0, 1};
    for (auto _ : state) {
        // Refilled in each pass, since the sort would otherwise start from the order the last one
        // left.
        std::iota(ids.begin(), ids.end(), 0);
        SortPersonIds(kPersonCount, ids.data(), keys, orders, 2, -1, nullptr);
        benchmark::DoNotOptimize(ids.data());
    }
}
BENCHMARK(BM_SortAllPersonsByLeadership);

void BM_SaveRoundTrip(benchmark::State& state)
{
    BuildSmallWorld();
    for (auto _ : state) {
        // The buffer is new in each pass, so its allocation is part of the measured time.
        std::vector<uint8_t> saved = GetGameData()->WriteSaveBuffer();
        benchmark::DoNotOptimize(GetGameData()->ReadSaveBuffer(saved));
    }
}
BENCHMARK(BM_SaveRoundTrip);

} // namespace
