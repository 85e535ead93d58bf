// Decompression of a picture-like resource against copying the same number of bytes.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include <benchmark/benchmark.h>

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
    // The fixed seed gives the same picture on each call, so the decompress, copy and compress
    // benchmarks work on equal bytes.
    uint32_t state = 12345;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint16_t pixel;
            if (x < 24 || x >= w - 24) {
                pixel = 0; // transparent margin
            } else if (y < 64) {
                // The value steps once per 16 pixels, from 0x7C01 at x = 24 to 0x7C1E at x = 487,
                // which leaves short runs of equal pixels.
                pixel = uint16_t(0x7C00 | (x >> 4)); // gradient
            } else if (y < 160) {
                // Squares of 32 x 32 alternate like a chessboard: x = 40, y = 64 gives 1 + 2 = 3,
                // odd, so 0x4210; x = 64 gives 2 + 2 = 4, so 0x2108.
                pixel = uint16_t(((x / 32 + y / 32) & 1) ? 0x4210 : 0x2108); // panels
            } else {
                // Unsigned arithmetic wraps at 32 bits. The top four bits pick one of 16 values,
                // 0x3000 to 0x300F.
                state = state * 1664525u + 1013904223u;
                pixel = uint16_t(0x3000 | (state >> 28)); // dithered, little structure
            }
            // Low byte first, making 262,144 bytes in all.
            out.push_back(uint8_t(pixel));
            out.push_back(uint8_t(pixel >> 8));
        }
    }
    return out;
}

void BM_DecompressResource(benchmark::State& state)
{
    const std::vector<uint8_t> input = PictureResource();
    // Compressed once before the loop, so the timing holds decompression alone.
    const std::vector<uint8_t> stored = qvpack::CompressResource(input);
    std::vector<uint8_t> out(input.size());
    for (auto _ : state) {
        int64_t n = DecompressResource(stored, out);
        benchmark::DoNotOptimize(n);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(input.size()));
    // Stored size over plain size: 0.25 would mean a quarter of the bytes remain.
    state.counters["ratio"] = double(stored.size()) / double(input.size());
}
BENCHMARK(BM_DecompressResource);

// The stored resources of the built packs, in pack order, until 32 MB of pictures come out: the
// mix start-up decompresses. Run after the data target has built the packs.
struct DefaultResources {
    // The two lists run in parallel: out[i] is the decompressed form of stored[i], and bytes is
    // the sum of the out sizes.
    std::vector<std::vector<uint8_t>> stored, out;
    int64_t bytes = 0;
};

const DefaultResources& Defaults()
{
    // The packs are read once, on the first call, and both pack benchmarks then share the same
    // set. It is const, so they decompress or copy into buffers of their own.
    static const DefaultResources d = [] {
        DefaultResources r;
        // The limit is tested before each resource, so the total can pass it by part of the last
        // one taken.
        constexpr int64_t kEnough = 32 << 20;
        for (int pack = 0; pack <= 5 && r.bytes < kEnough; ++pack) {
            std::filesystem::path path =
                std::filesystem::path(QV_BINARY_DIR) / "data" / ("resfiles_0" + std::to_string(pack) + ".bin");
            std::ifstream in(path, std::ios::binary);
            // A pack that cannot be opened leaves p empty; word then yields 0, the count is 0 and
            // the pack adds nothing.
            std::vector<uint8_t> p((std::istreambuf_iterator<char>(in)), {});
            // Reads a little-endian 32-bit value, or 0 where it would run past the end of the
            // file.
            auto word = [&p](size_t at) {
                return at + 4 <= p.size() ? uint32_t(p[at]) | uint32_t(p[at + 1]) << 8 | uint32_t(p[at + 2]) << 16 |
                                                uint32_t(p[at + 3]) << 24
                                          : 0u;
            };
            const uint32_t count = word(4), unit = word(8);
            for (uint32_t i = 0; i < count && r.bytes < kEnough; ++i) {
                // Entries take 8 bytes from byte 16: an offset counted in units, then a size in
                // bytes. Entry 2 has them at bytes 32 and 36. The product is 64-bit because
                // 0x200000 units of 2048 bytes would wrap to 0 in 32 bits.
                const uint64_t offset = uint64_t(word(16 + 8 * size_t(i))) * unit;
                const uint32_t size = word(16 + 8 * size_t(i) + 4);
                if (offset + size > p.size() || size < kStoredResourceHeaderSize) {
                    continue;
                }
                std::vector<uint8_t> stored(p.begin() + std::ptrdiff_t(offset),
                                            p.begin() + std::ptrdiff_t(offset + size));
                std::vector<uint8_t> out(GetStoredResourceSize(stored));
                // A trial decompression keeps just the resources that yield their full stated
                // size. Its output also serves as the source for BM_CopyDefaultPacks.
                if (out.empty() || DecompressResource(stored, out) != int64_t(out.size())) {
                    continue;
                }
                r.bytes += int64_t(out.size());
                r.stored.push_back(std::move(stored));
                r.out.push_back(std::move(out));
            }
        }
        return r;
    }();
    return d;
}

void BM_DecompressDefaultPacks(benchmark::State& state)
{
    const DefaultResources& d = Defaults();
    if (d.stored.empty()) {
        state.SkipWithError("no resource packs: build the data target");
        return;
    }
    // Copying the expected output gives buffers of the right sizes, allocated before the clock
    // starts.
    std::vector<std::vector<uint8_t>> out = d.out;
    for (auto _ : state) {
        for (size_t i = 0; i < d.stored.size(); ++i) {
            benchmark::DoNotOptimize(DecompressResource(d.stored[i], out[i]));
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * d.bytes);
}
BENCHMARK(BM_DecompressDefaultPacks);

// The yardstick for BM_DecompressDefaultPacks: the same byte total in the same pieces, moved by
// memcpy.
void BM_CopyDefaultPacks(benchmark::State& state)
{
    const DefaultResources& d = Defaults();
    std::vector<std::vector<uint8_t>> out = d.out;
    for (auto _ : state) {
        for (size_t i = 0; i < d.out.size(); ++i) {
            std::memcpy(out[i].data(), d.out[i].data(), d.out[i].size());
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * d.bytes);
}
BENCHMARK(BM_CopyDefaultPacks);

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
    // The rate counts plain input bytes, not stored ones, so it compares directly with the
    // decompress and copy figures.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(input.size()));
}
BENCHMARK(BM_CompressResource);

} // namespace
