// Copy, Blend, Add, AddBlend and Sub 1:1 on a full-HD surface at both kernel levels (portable and SSE2), in
// pixels per second, beside memcpy of the same bytes and beside pixman's SRC, OVER and ADD composites of the
// same size.
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>
#include <pixman.h>

#include "blit/blit_dispatch.h"
#include "blit/surface.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int64_t kPixels = int64_t(kWidth) * kHeight;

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

void RunBlit(benchmark::State& state, BlitOp op, uint32_t alpha, Level level)
{
    UseLevel(level);
    if (level == Level::Sse2 && GetSimdLevel() != SimdLevel::Sse2) {
        state.SkipWithError("no SSE2");
        return;
    }
    CQorvuSurface src, dst;
    src.Create(kWidth, kHeight, BenchAllocator());
    dst.Create(kWidth, kHeight, BenchAllocator());
    FillPattern(src, 1);
    FillPattern(dst, 2);
    BlitDesc desc;
    desc.source = &src;
    desc.srcW = desc.dstW = kWidth;
    desc.srcH = desc.dstH = kHeight;
    desc.op = int32_t(op);
    desc.alpha = alpha;
    for (auto _ : state) {
        BlitDispatch(desc, &dst);
        benchmark::DoNotOptimize(dst.Pixels());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
    ForcePortableKernels(false);
    ResetSimdLevel();
}

void BM_Blit(benchmark::State& state, BlitOp op, uint32_t alpha, Level level)
{
    RunBlit(state, op, alpha, level);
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
    state.SetItemsProcessed(state.iterations() * kPixels);
    ForcePortableKernels(false);
}

void BM_Memcpy(benchmark::State& state)
{
    std::vector<uint32_t> src(size_t(kPixels), 0x12345678u);
    std::vector<uint32_t> dst(size_t(kPixels), 0u);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), size_t(kPixels) * 4);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}

void RunPixman(benchmark::State& state, pixman_op_t op)
{
    CQorvuSurface src, dst;
    src.Create(kWidth, kHeight, BenchAllocator());
    dst.Create(kWidth, kHeight, BenchAllocator());
    FillPattern(src, 1);
    FillPattern(dst, 2);
    // Our pixels are straight alpha and pixman's premultiplied; the timing does not depend on it.
    pixman_image_t* s = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, src.Pixels(), src.Pitch() * 4);
    pixman_image_t* d = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, dst.Pixels(), dst.Pitch() * 4);
    for (auto _ : state) {
        pixman_image_composite32(op, s, nullptr, d, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
        benchmark::DoNotOptimize(dst.Pixels());
        benchmark::ClobberMemory();
    }
    pixman_image_unref(s);
    pixman_image_unref(d);
    state.SetItemsProcessed(state.iterations() * kPixels);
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

} // namespace

BENCHMARK_CAPTURE(BM_Blit, Copy, BlitOp::Copy, 255, Level::Portable);
BENCHMARK_CAPTURE(BM_Blit, CopySse2, BlitOp::Copy, 255, Level::Sse2);
BENCHMARK(BM_Memcpy);
BENCHMARK(BM_PixmanSrc);
BENCHMARK_CAPTURE(BM_Blit, Blend, BlitOp::Blend, 255, Level::Portable);
BENCHMARK_CAPTURE(BM_Blit, BlendSse2, BlitOp::Blend, 255, Level::Sse2);
BENCHMARK_CAPTURE(BM_Blit, BlendGlobalAlpha, BlitOp::Blend, 128, Level::Portable);
BENCHMARK_CAPTURE(BM_Blit, BlendGlobalAlphaSse2, BlitOp::Blend, 128, Level::Sse2);
BENCHMARK(BM_PixmanOver);
BENCHMARK_CAPTURE(BM_Blit, Add, BlitOp::Add, 255, Level::Portable);
BENCHMARK_CAPTURE(BM_Blit, AddSse2, BlitOp::Add, 255, Level::Sse2);
BENCHMARK_CAPTURE(BM_Blit, Sub, BlitOp::Sub, 255, Level::Portable);
BENCHMARK_CAPTURE(BM_Blit, SubSse2, BlitOp::Sub, 255, Level::Sse2);
BENCHMARK(BM_BlendBilinear);
BENCHMARK_CAPTURE(BM_Blit, AddBlend, BlitOp::AddBlend, 255, Level::Portable);
BENCHMARK_CAPTURE(BM_Blit, AddBlendSse2, BlitOp::AddBlend, 255, Level::Sse2);
BENCHMARK_CAPTURE(BM_Blit, AddBlendGlobalAlpha, BlitOp::AddBlend, 128, Level::Portable);
BENCHMARK_CAPTURE(BM_Blit, AddBlendGlobalAlphaSse2, BlitOp::AddBlend, 128, Level::Sse2);
BENCHMARK(BM_PixmanAdd);
