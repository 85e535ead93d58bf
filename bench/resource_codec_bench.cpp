// Decompression of a picture-like resource against copying the same number of bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform/resources/resource_codec.h"
#include "tools/pack/resource_compressor.h"

namespace {

// A 512 x 256 16-bit picture: flat panels, gradients, a dithered area and transparent margins,
// the mix the packs' pictures have.
std::vector<uint8_t> PictureResource()
{
    const int w = 512, h = 256;
    std::vector<uint8_t> out;
    out.reserve(size_t(w) * h * 2);
    uint32_t state = 12345;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint16_t pixel;
            if (x < 24 || x >= w - 24) {
                pixel = 0; // transparent margin
            } else if (y < 64) {
                pixel = uint16_t(0x7C00 | (x >> 4)); // gradient
            } else if (y < 160) {
                pixel = uint16_t(((x / 32 + y / 32) & 1) ? 0x4210 : 0x2108); // panels
            } else {
                state = state * 1664525u + 1013904223u;
                pixel = uint16_t(0x3000 | (state >> 28)); // dithered, little structure
            }
            out.push_back(uint8_t(pixel));
            out.push_back(uint8_t(pixel >> 8));
        }
    }
    return out;
}

void BM_DecompressResource(benchmark::State& state)
{
    const std::vector<uint8_t> input = PictureResource();
    const std::vector<uint8_t> stored = qvpack::CompressResource(input);
    std::vector<uint8_t> out(input.size());
    for (auto _ : state) {
        int64_t n = DecompressResource(stored, out);
        benchmark::DoNotOptimize(n);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(input.size()));
    state.counters["ratio"] = double(stored.size()) / double(input.size());
}
BENCHMARK(BM_DecompressResource);

void BM_CopyResource(benchmark::State& state)
{
    const std::vector<uint8_t> input = PictureResource();
    std::vector<uint8_t> out(input.size());
    for (auto _ : state) {
        std::memcpy(out.data(), input.data(), input.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(input.size()));
}
BENCHMARK(BM_CopyResource);

void BM_CompressResource(benchmark::State& state)
{
    const std::vector<uint8_t> input = PictureResource();
    for (auto _ : state) {
        std::vector<uint8_t> stored = qvpack::CompressResource(input);
        benchmark::DoNotOptimize(stored.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(input.size()));
}
BENCHMARK(BM_CompressResource);

} // namespace
