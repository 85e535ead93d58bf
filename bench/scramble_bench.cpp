// The scrambler over the largest save block (the person table) and over a whole save.
#include <vector>

#include <benchmark/benchmark.h>

#include "game/scramble.h"
#include "world/game_data.h"

namespace {

// Times ScrambleBuffer with the save file key, first over one 396,000-byte block and then over the
// blocks that GetSaveBlocks lists. Both work in place, so a pass takes the previous pass's output
// as its input.
void BM_ScramblePersonBlock(benchmark::State& state)
{
    std::vector<uint8_t> block(396'000, 0x5A);
    for (auto _ : state) {
        ScrambleBuffer(uint32_t(block.size()), block.data(), kScrambleFileKey);
        benchmark::DoNotOptimize(block.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(block.size()));
}
BENCHMARK(BM_ScramblePersonBlock);

void BM_ScrambleWholeSave(benchmark::State& state)
{
    CGameData* world = GetGameData();
    std::vector<std::span<uint8_t>> blocks = world->GetSaveBlocks();
    size_t total = 0;
    for (auto _ : state) {
        // Restarted on each pass, so that total ends as the size of one save; the iteration count
        // multiplies it below.
        total = 0;
        for (std::span<uint8_t> block : blocks) {
            ScrambleBuffer(uint32_t(block.size()), block.data(), kScrambleFileKey);
            total += block.size();
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(total));
}
BENCHMARK(BM_ScrambleWholeSave);

} // namespace
