// The blit kernels at both levels (portable and SSE2), in pixels per second, beside memcpy of the same bytes
// and pixman's SRC, OVER and ADD composites of the same size, in one run. Copy, Blend and Add run at the sizes
// a game blits (32x32, 64x64, 256x256) and at full HD; AddBlend, Sub and the bilinear Blend at full HD only.
// Compare the ratios within one run: the machine may be shared.
#include <cstdlib>
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>
#include <pixman.h>

#include "blit/blit_dispatch.h"
#include "blit/surface.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// Blocks from host pixel memory; the allocator pointer only records ownership.
ovgl::IMemoryAllocator* BenchAllocator()
{
    static char tag;
    return reinterpret_cast<ovgl::IMemoryAllocator*>(&tag);
}

void FillPattern(CQorvuSurface& s, uint32_t seed)
{
    uint32_t x = seed;
    for (int i = 0; i < s.Pitch() * s.Height(); ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        s.Pixels()[i] = x;
    }
}

// Source and destination planes of one size, made and filled the same way for every blit and its anchor.
void MakePatternedPair(CQorvuSurface& src, CQorvuSurface& dst, int w, int h)
{
    src.Create(w, h, BenchAllocator());
    dst.Create(w, h, BenchAllocator());
    FillPattern(src, 1);
    FillPattern(dst, 2);
}

enum class Level { Portable, Sse2 };

void UseLevel(Level level)
{
    ForcePortableKernels(level == Level::Portable);
    if (level == Level::Sse2) {
        DetectSimdLevel();
    } else {
        ResetSimdLevel();
    }
}

int64_t Pixels(const benchmark::State& state)
{
    return state.range(0) * state.range(1);
}

// range(0) x range(1) pixels, source and destination surfaces of that size.
void BM_Blit(benchmark::State& state, BlitOp op, uint32_t alpha, Level level)
{
    UseLevel(level);
    if (level == Level::Sse2 && GetSimdLevel() != SimdLevel::Sse2) {
        state.SkipWithError("no SSE2");
        return;
    }
    const int w = int(state.range(0)), h = int(state.range(1));
    CQorvuSurface src, dst;
    MakePatternedPair(src, dst, w, h);
    BlitDesc desc;
    desc.source = &src;
    desc.srcW = desc.dstW = w;
    desc.srcH = desc.dstH = h;
    desc.op = int32_t(op);
    desc.alpha = alpha;
    for (auto _ : state) {
        BlitDispatch(desc, &dst);
        benchmark::DoNotOptimize(dst.Pixels());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * Pixels(state));
    ForcePortableKernels(false);
    ResetSimdLevel();
}

// A range(0) x range(0) picture out of a 1024 x 1024 sheet onto a 1024 x 1024 surface, off any 16-byte
// boundary: rows apart in both planes, as when a sprite is drawn from an image set.
void BM_BlitFromSheet(benchmark::State& state, BlitOp op, Level level)
{
    UseLevel(level);
    if (level == Level::Sse2 && GetSimdLevel() != SimdLevel::Sse2) {
        state.SkipWithError("no SSE2");
        return;
    }
    constexpr int kSheet = 1024;
    const int w = int(state.range(0));
    CQorvuSurface src, dst;
    MakePatternedPair(src, dst, kSheet, kSheet);
    BlitDesc desc;
    desc.source = &src;
    desc.srcX = 3 * w + 1;
    desc.srcY = w;
    desc.dstX = 101;
    desc.dstY = 7;
    desc.srcW = desc.dstW = w;
    desc.srcH = desc.dstH = w;
    desc.op = int32_t(op);
    for (auto _ : state) {
        BlitDispatch(desc, &dst);
        benchmark::DoNotOptimize(dst.Pixels());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(w) * w);
    ForcePortableKernels(false);
    ResetSimdLevel();
}

// The anchor of BM_BlitFromSheet: memcpy of each of its rows, at the same places in planes of the same shape.
void BM_MemcpySheetRows(benchmark::State& state)
{
    constexpr int kSheet = 1024;
    const int w = int(state.range(0));
    CQorvuSurface src, dst;
    src.Create(kSheet, kSheet, BenchAllocator());
    dst.Create(kSheet, kSheet, BenchAllocator());
    const uint32_t* s = src.Pixels() + int64_t(w) * kSheet + 3 * w + 1;
    uint32_t* d = dst.Pixels() + 7 * kSheet + 101;
    for (auto _ : state) {
        for (int j = 0; j < w; ++j) {
            std::memcpy(d + int64_t(j) * kSheet, s + int64_t(j) * kSheet, size_t(w) * 4);
        }
        benchmark::DoNotOptimize(dst.Pixels());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(w) * w);
}

// Half-size source enlarged onto the whole surface.
void BM_BlendBilinear(benchmark::State& state)
{
    ForcePortableKernels(true);
    CQorvuSurface src, dst;
    src.Create(kWidth / 2, kHeight / 2, BenchAllocator());
    dst.Create(kWidth, kHeight, BenchAllocator());
    FillPattern(src, 1);
    FillPattern(dst, 2);
    BlitDesc desc;
    desc.source = &src;
    desc.srcW = kWidth / 2;
    desc.srcH = kHeight / 2;
    desc.dstW = kWidth;
    desc.dstH = kHeight;
    desc.op = int32_t(BlitOp::Blend);
    desc.filter = int32_t(BlitFilter::Bilinear);
    for (auto _ : state) {
        BlitDispatch(desc, &dst);
        benchmark::DoNotOptimize(dst.Pixels());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kWidth) * kHeight);
    ForcePortableKernels(false);
}

// Two planes of the given size in one block, each on a page boundary. Where the C heap puts two vectors
// depends on what ran before (its mmap threshold moves): a destination 16 bytes past the source
// modulo 4 KiB makes memcpy's loads wait on its stores, and the anchor's time nearly doubles.
struct PagePlanes {
    explicit PagePlanes(size_t bytes) : stride((bytes + 4095) & ~size_t(4095))
    {
        block = static_cast<uint8_t*>(std::aligned_alloc(4096, 2 * stride));
        std::memset(block, 0x12, stride);
        std::memset(block + stride, 0, stride);
    }
    ~PagePlanes() { std::free(block); }
    PagePlanes(const PagePlanes&) = delete;
    PagePlanes& operator=(const PagePlanes&) = delete;
    const uint8_t* Source() const { return block; }
    uint8_t* Destination() { return block + stride; }
    size_t stride;
    uint8_t* block;
};

// The same bytes as the blit of range(0) x range(1) pixels, in one call, between page-aligned planes.
void BM_Memcpy(benchmark::State& state)
{
    const size_t bytes = size_t(Pixels(state)) * 4;
    PagePlanes planes(bytes);
    for (auto _ : state) {
        std::memcpy(planes.Destination(), planes.Source(), bytes);
        benchmark::DoNotOptimize(planes.Destination());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * Pixels(state));
}

// The same bytes between two surfaces made as BM_Blit makes them (the pixel memory's alignment and
// placement): the blit's own cost is what it takes beyond this.
void BM_MemcpySurfaces(benchmark::State& state)
{
    const int w = int(state.range(0)), h = int(state.range(1));
    CQorvuSurface src, dst;
    MakePatternedPair(src, dst, w, h);
    const size_t bytes = size_t(src.Pitch()) * size_t(h) * 4;
    for (auto _ : state) {
        std::memcpy(dst.Pixels(), src.Pixels(), bytes);
        benchmark::DoNotOptimize(dst.Pixels());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * Pixels(state));
}

void RunPixman(benchmark::State& state, pixman_op_t op)
{
    const int w = int(state.range(0)), h = int(state.range(1));
    CQorvuSurface src, dst;
    MakePatternedPair(src, dst, w, h);
    // Our pixels are straight alpha and pixman's premultiplied; the timing does not depend on it.
    pixman_image_t* s = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, src.Pixels(), src.Pitch() * 4);
    pixman_image_t* d = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, dst.Pixels(), dst.Pitch() * 4);
    for (auto _ : state) {
        pixman_image_composite32(op, s, nullptr, d, 0, 0, 0, 0, 0, 0, w, h);
        benchmark::DoNotOptimize(dst.Pixels());
        benchmark::ClobberMemory();
    }
    pixman_image_unref(s);
    pixman_image_unref(d);
    state.SetItemsProcessed(state.iterations() * Pixels(state));
}

void BM_PixmanSrc(benchmark::State& state)
{
    RunPixman(state, PIXMAN_OP_SRC);
}

void BM_PixmanOver(benchmark::State& state)
{
    RunPixman(state, PIXMAN_OP_OVER);
}

void BM_PixmanAdd(benchmark::State& state)
{
    RunPixman(state, PIXMAN_OP_ADD);
}

// The sizes a game blits most (icons, faces, panels) and a whole frame.
void Sizes(benchmark::internal::Benchmark* b)
{
    b->Args({32, 32})->Args({64, 64})->Args({256, 256})->Args({kWidth, kHeight});
}

void FullHd(benchmark::internal::Benchmark* b)
{
    b->Args({kWidth, kHeight});
}

} // namespace

// The screen effect's darken over a whole frame, level 128.
void BM_SurfaceDarken(benchmark::State& state)
{
    const int w = int(state.range(0)), h = int(state.range(1));
    CQorvuSurface s;
    s.Create(w, h, BenchAllocator());
    FillPattern(s, 3);
    for (auto _ : state) {
        s.Darken(128);
        benchmark::DoNotOptimize(s.Pixels());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * Pixels(state));
}

BENCHMARK(BM_Memcpy)->Apply(Sizes);
BENCHMARK(BM_MemcpySurfaces)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Blit, Copy, BlitOp::Copy, 255, Level::Portable)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Blit, CopySse2, BlitOp::Copy, 255, Level::Sse2)->Apply(Sizes);
BENCHMARK(BM_PixmanSrc)->Apply(Sizes);
BENCHMARK(BM_MemcpySheetRows)->Arg(32)->Arg(64)->Arg(256);
BENCHMARK_CAPTURE(BM_BlitFromSheet, CopySse2, BlitOp::Copy, Level::Sse2)->Arg(32)->Arg(64)->Arg(256);
BENCHMARK_CAPTURE(BM_BlitFromSheet, BlendSse2, BlitOp::Blend, Level::Sse2)->Arg(32)->Arg(64)->Arg(256);
BENCHMARK_CAPTURE(BM_Blit, Blend, BlitOp::Blend, 255, Level::Portable)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Blit, BlendSse2, BlitOp::Blend, 255, Level::Sse2)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Blit, BlendGlobalAlpha, BlitOp::Blend, 128, Level::Portable)->Apply(FullHd);
BENCHMARK_CAPTURE(BM_Blit, BlendGlobalAlphaSse2, BlitOp::Blend, 128, Level::Sse2)->Apply(FullHd);
BENCHMARK(BM_PixmanOver)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Blit, Add, BlitOp::Add, 255, Level::Portable)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Blit, AddSse2, BlitOp::Add, 255, Level::Sse2)->Apply(Sizes);
BENCHMARK(BM_PixmanAdd)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Blit, Sub, BlitOp::Sub, 255, Level::Portable)->Apply(FullHd);
BENCHMARK_CAPTURE(BM_Blit, SubSse2, BlitOp::Sub, 255, Level::Sse2)->Apply(FullHd);
BENCHMARK(BM_BlendBilinear);
BENCHMARK(BM_SurfaceDarken)->Apply(FullHd);
BENCHMARK_CAPTURE(BM_Blit, AddBlend, BlitOp::AddBlend, 255, Level::Portable)->Apply(FullHd);
BENCHMARK_CAPTURE(BM_Blit, AddBlendSse2, BlitOp::AddBlend, 255, Level::Sse2)->Apply(FullHd);
BENCHMARK_CAPTURE(BM_Blit, AddBlendGlobalAlpha, BlitOp::AddBlend, 128, Level::Portable)->Apply(FullHd);
BENCHMARK_CAPTURE(BM_Blit, AddBlendGlobalAlphaSse2, BlitOp::AddBlend, 128, Level::Sse2)->Apply(FullHd);
