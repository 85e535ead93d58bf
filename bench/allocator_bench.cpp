// Alloc/free pairs of the engine heap against the C heap, on the same sizes.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <benchmark/benchmark.h>

#include "ovgl/memory_allocator.h"
#include "ovgl/system.h"

namespace {

// A power of two, so it is a multiple of the 64-byte alignment, as std::aligned_alloc expects of
// its size.
constexpr size_t kRegion = 64u << 20;

// Block sizes from 16 to 2015 bytes out of a fixed-seed generator, so both mixed benchmarks get
// the same list on each run. The first step turns state 1 into 1103527590; shifted right by 8 that
// is 4310654, modulo 2000 it is 654, and the first size is 670.
std::vector<size_t> Sizes()
{
    std::vector<size_t> sizes(4096);
    uint32_t state = 1;
    for (size_t& s : sizes) {
        // The unsigned product wraps modulo 2^32, which the generator relies on. The shift on the
        // next line drops the low bits, which repeat with short periods.
        state = state * 1103515245u + 12345u;
        s = 16 + (state >> 8) % 2000;
    }
    return sizes;
}

void BM_EngineHeapPairs(benchmark::State& state)
{
    void* region = std::aligned_alloc(64, kRegion);
    ovgl::CMemoryAllocator heap;
    heap.Initialize(region, kRegion, 4, 4, 16);
    size_t size = size_t(state.range(0));
    for (auto _ : state) {
        void* p = heap.Alloc(size, &ovgl::kProgramRecord);
        benchmark::DoNotOptimize(p);
        // Freed before the next Alloc, so at most one block is live and the heap meets the same
        // state in each iteration.
        heap.Free(p);
    }
    std::free(region);
}

void BM_CHeapPairs(benchmark::State& state)
{
    size_t size = size_t(state.range(0));
    for (auto _ : state) {
        void* p = std::malloc(size);
        // Without this the compiler may remove the malloc and free pair, since nothing else uses
        // the pointer.
        benchmark::DoNotOptimize(p);
        std::free(p);
    }
}

// Many live blocks of mixed sizes, freed in a scattered order: the merges and bins at work.
void BM_EngineHeapMixed(benchmark::State& state)
{
    void* region = std::aligned_alloc(64, kRegion);
    ovgl::CMemoryAllocator heap;
    heap.Initialize(region, kRegion, 4, 4, 16);
    std::vector<size_t> sizes = Sizes();
    // Made outside the timed loop, so the C heap's work for this array is not counted.
    std::vector<void*> live(sizes.size());
    for (auto _ : state) {
        for (size_t i = 0; i < sizes.size(); ++i) {
            // At most 4096 blocks of 2015 bytes are live, about 8 MB of requested memory, far
            // below the 64 MiB region.
            live[i] = heap.Alloc(sizes[i], &ovgl::kProgramRecord);
        }
        for (size_t i = 0; i < sizes.size(); ++i) {
            // The multiplier is odd and the count, 4096, is a power of two, so the index visits
            // each slot exactly once: 0, 2481, 866, 3347 and so on. Another count from Sizes()
            // could break this and free a block twice.
            heap.Free(live[(i * 2654435761u) % sizes.size()]);
        }
    }
    // One item is an allocation together with its free.
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(sizes.size()));
    std::free(region);
}

void BM_CHeapMixed(benchmark::State& state)
{
    std::vector<size_t> sizes = Sizes();
    std::vector<void*> live(sizes.size());
    for (auto _ : state) {
        for (size_t i = 0; i < sizes.size(); ++i) {
            live[i] = std::malloc(sizes[i]);
        }
        for (size_t i = 0; i < sizes.size(); ++i) {
            // The same order as in BM_EngineHeapMixed; change both together or the two results
            // stop being comparable.
            std::free(live[(i * 2654435761u) % sizes.size()]);
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(sizes.size()));
}

// The locked heap the program uses everywhere.
void BM_SafeHeapPairs(benchmark::State& state)
{
    void* region = std::aligned_alloc(64, kRegion);
    ovgl::CSafeMemoryAllocator heap;
    heap.Initialize(region, kRegion, 4, 4, 16);
    size_t size = size_t(state.range(0));
    for (auto _ : state) {
        void* p = heap.Alloc(size, &ovgl::kProgramRecord);
        benchmark::DoNotOptimize(p);
        heap.Free(p);
    }
    std::free(region);
}

// operator new and delete of the game: the root heap of a system, read under the allocator lock.
void BM_GlobalAllocPairs(benchmark::State& state)
{
    void* block = std::aligned_alloc(64, kRegion);
    const ovgl::SystemConfig noFiles{0, 1, 0, 0, 0, 0, nullptr};
    ovgl::CDX9System* system = ovgl::CreateSystem(block, kRegion, &noFiles);
    size_t size = size_t(state.range(0));
    for (auto _ : state) {
        void* p = ovgl::GlobalAlloc(size);
        benchmark::DoNotOptimize(p);
        ovgl::GlobalFree(p);
    }
    // The system was created over block, so it is released before the block goes back to the C
    // heap.
    system->ReleaseRef();
    std::free(block);
}

} // namespace

BENCHMARK(BM_EngineHeapPairs)->Arg(16)->Arg(256)->Arg(4096)->Arg(1 << 20);
BENCHMARK(BM_CHeapPairs)->Arg(16)->Arg(256)->Arg(4096)->Arg(1 << 20);
BENCHMARK(BM_SafeHeapPairs)->Arg(16)->Arg(256)->Arg(4096);
BENCHMARK(BM_GlobalAllocPairs)->Arg(16)->Arg(256);
// The mixed runs take no Arg, since their sizes come from Sizes().
BENCHMARK(BM_EngineHeapMixed);
BENCHMARK(BM_CHeapMixed);
