#pragma once

// The frame of the portable kernels: clipping of both walks (64-bit, once per blit), the samplers and the
// kernel template that drives a family's pixel step. Nothing here tests an option per pixel: every option
// is a template parameter of the kernel.

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "blit/blit_types.h"
#include "blit/frame/pixel.h"
#include "blit/kernel_variant.h"
#include "blit/surface.h"

namespace blit_frame {

// How the scaled walk turns the source's leading overhang (source pixels) into skipped destination pixels.
enum class SourceLeadRule {
    ScaledToDestination, // trunc(overhang * destination extent / source extent)
    OneForOne,           // one destination pixel per source pixel of overhang
};

// What a scaled blit does with a negative destination extent.
enum class NegativeScaledDestination {
    DrawNothing,
};

// A family's frame rules. A family may pick them per variant (add/ does: its members follow two lead rules).
template <SourceLeadRule kLeadRule,
          NegativeScaledDestination kNegativeDestination = NegativeScaledDestination::DrawNothing>
struct FrameRules {
    static constexpr SourceLeadRule kSourceLead = kLeadRule;
    static constexpr NegativeScaledDestination kNegativeScaledDestination = kNegativeDestination;
};

// How far a start p lies outside [0, n).
constexpr int64_t Lead(int64_t p, int64_t n)
{
    return std::max({int64_t(0), -p, p - n + 1});
}

// How far the far end of the span from p with signed extent e lies outside [0, n).
constexpr int64_t Trail(int64_t p, int64_t e, int64_t n)
{
    return std::max({int64_t(0), p + e - n, -1 - p - e});
}

// trunc(a * b / c) without overflow, held to +-2^62 (beyond any extent).
constexpr int64_t MulDiv(int64_t a, int64_t b, int64_t c)
{
    const __int128 q = __int128(a) * b / c;
    constexpr __int128 kLimit = __int128(1) << 62;
    return int64_t(q > kLimit ? kLimit : q < -kLimit ? -kLimit : q);
}

struct UnscaledPlan {
    int64_t i0 = 0, i1 = 0; // kept columns of the run [i0, i1)
    int64_t j0 = 0, j1 = 0; // kept rows
    int32_t sdx = 1, sdy = 1, ddx = 1, ddy = 1;
};

// The unscaled walk: the smaller extent on each axis, each rectangle walked by the sign of its own extent,
// kept where both pixels lie inside their surfaces (the pitch bounds x). False when nothing is kept.
inline bool PlanUnscaled(const BlitJob& job, int64_t srcPitch, int64_t srcHeight, int64_t dstPitch, int64_t dstHeight,
                         UnscaledPlan* plan)
{
    const int64_t w = std::min(std::abs(int64_t(job.srcW)), std::abs(int64_t(job.dstW)));
    const int64_t h = std::min(std::abs(int64_t(job.srcH)), std::abs(int64_t(job.dstH)));
    plan->sdx = job.srcW > 0 ? 1 : -1;
    plan->sdy = job.srcH > 0 ? 1 : -1;
    plan->ddx = job.dstW > 0 ? 1 : -1;
    plan->ddy = job.dstH > 0 ? 1 : -1;
    plan->i0 = std::max(Lead(job.srcX, srcPitch), Lead(job.dstX, dstPitch));
    plan->i1 = w - std::max(Trail(job.srcX, plan->sdx * w, srcPitch), Trail(job.dstX, plan->ddx * w, dstPitch));
    plan->j0 = std::max(Lead(job.srcY, srcHeight), Lead(job.dstY, dstHeight));
    plan->j1 = h - std::max(Trail(job.srcY, plan->sdy * h, srcHeight), Trail(job.dstY, plan->ddy * h, dstHeight));
    return plan->i0 < plan->i1 && plan->j0 < plan->j1;
}

struct ScaledPlan {
    int64_t c0 = 0, c1 = 0; // drawn destination columns [c0, c1), counted from the rectangle's corner
    int64_t r0 = 0, r1 = 0;
    int64_t xs = 0, ys = 0; // 16.16 steps
};

// 16.16 step: one source pixel when the extents are equal, else the truncated quotient.
constexpr int64_t ScaledStep(int64_t srcExtent, int64_t dstExtent)
{
    return srcExtent == dstExtent ? 65536 : srcExtent * 65536 / dstExtent;
}

// 16.16 sample position of destination pixel i: its centre in the source, less half a source pixel.
constexpr int64_t SamplePosition(int64_t start, int64_t i, int64_t step)
{
    return start * 65536 + i * step + (step >> 1) - 32768;
}

template <SourceLeadRule kLead>
constexpr void PlanScaledAxis(int64_t d, int64_t de, int64_t dn, int64_t s, int64_t se, int64_t sn, int64_t* first,
                              int64_t* end)
{
    const int64_t sourceLead = kLead == SourceLeadRule::OneForOne ? Lead(s, sn) : MulDiv(Lead(s, sn), de, se);
    *first = std::max(Lead(d, dn), sourceLead);
    *end = de - std::max(Trail(d, de, dn), MulDiv(Trail(s, se, sn), de, se));
}

// The scaled walk's drawn rectangle. False when nothing is drawn.
template <class Rules>
bool PlanScaled(const BlitJob& job, int64_t srcPitch, int64_t srcHeight, int64_t dstPitch, int64_t dstHeight,
                ScaledPlan* plan)
{
    static_assert(Rules::kNegativeScaledDestination == NegativeScaledDestination::DrawNothing);
    if (job.dstW <= 0 || job.dstH <= 0) {
        return false;
    }
    plan->xs = ScaledStep(job.srcW, job.dstW);
    plan->ys = ScaledStep(job.srcH, job.dstH);
    PlanScaledAxis<Rules::kSourceLead>(job.dstX, job.dstW, dstPitch, job.srcX, job.srcW, srcPitch, &plan->c0,
                                       &plan->c1);
    PlanScaledAxis<Rules::kSourceLead>(job.dstY, job.dstH, dstHeight, job.srcY, job.srcH, srcHeight, &plan->r0,
                                       &plan->r1);
    return plan->c0 < plan->c1 && plan->r0 < plan->r1;
}

constexpr int64_t ClampIndex(int64_t v, int64_t last)
{
    return v <= 0 ? 0 : v >= last ? last : v;
}

// One source pixel per destination pixel: the floor of the position, clamped to the surface.
template <bool kDepth> class NearestSampler {
public:
    NearestSampler(const CQorvuSurface& src)
        : m_pixels(src.ReadPixels()), m_depth(src.ReadDepthPlane()), m_lastX(src.Pitch() - 1),
          m_lastY(src.Height() - 1), m_pitch(src.Pitch())
    {
    }
    QV_BLIT_INLINE void Row(int64_t fy) { m_row = ClampIndex(fy >> 16, m_lastY) * m_pitch; }
    QV_BLIT_INLINE uint32_t Sample(int64_t fx, uint32_t* z) const
    {
        const int64_t index = m_row + ClampIndex(fx >> 16, m_lastX);
        if constexpr (kDepth) {
            *z = m_depth[index];
        }
        return m_pixels[index];
    }

private:
    const uint32_t* m_pixels;
    const uint32_t* m_depth;
    int64_t m_lastX, m_lastY, m_pitch;
    int64_t m_row = 0;
};

// Four taps with 7-bit weights, clamped to the surface; each byte (Σ w * byte) >> 14.
template <bool kDepth> class BilinearSampler {
public:
    BilinearSampler(const CQorvuSurface& src)
        : m_pixels(src.ReadPixels()), m_depth(src.ReadDepthPlane()), m_lastX(src.Pitch() - 1),
          m_lastY(src.Height() - 1), m_pitch(src.Pitch())
    {
    }
    QV_BLIT_INLINE void Row(int64_t fy)
    {
        const int64_t y0 = fy >> 16;
        m_rowA = ClampIndex(y0, m_lastY) * m_pitch;
        m_rowB = ClampIndex(y0 + 1, m_lastY) * m_pitch;
        m_wy = uint32_t((fy >> 9) & 127);
    }
    QV_BLIT_INLINE uint32_t Sample(int64_t fx, uint32_t* z) const
    {
        const int64_t x0 = fx >> 16;
        const int64_t xa = ClampIndex(x0, m_lastX);
        const int64_t xb = ClampIndex(x0 + 1, m_lastX);
        const uint32_t wx = uint32_t((fx >> 9) & 127);
        const uint32_t w00 = (128 - wx) * (128 - m_wy);
        const uint32_t w10 = wx * (128 - m_wy);
        const uint32_t w01 = (128 - wx) * m_wy;
        const uint32_t w11 = wx * m_wy;
        const int64_t i00 = m_rowA + xa, i10 = m_rowA + xb, i01 = m_rowB + xa, i11 = m_rowB + xb;
        // Bytes spread into 32-bit lanes of a 64-bit word: B and R, then G and A; each lane's sum stays
        // below 2^22.
        uint64_t lo = Spread(m_pixels[i00]) * w00 + Spread(m_pixels[i10]) * w10 + Spread(m_pixels[i01]) * w01 +
                      Spread(m_pixels[i11]) * w11;
        uint64_t hi = Spread(m_pixels[i00] >> 8) * w00 + Spread(m_pixels[i10] >> 8) * w10 +
                      Spread(m_pixels[i01] >> 8) * w01 + Spread(m_pixels[i11] >> 8) * w11;
        lo = (lo >> 14) & 0x000000FF000000FFull;
        hi = (hi >> 14) & 0x000000FF000000FFull;
        if constexpr (kDepth) {
            const uint32_t z00 = m_depth[i00], z10 = m_depth[i10], z01 = m_depth[i01], z11 = m_depth[i11];
            const uint32_t depth = (w00 * ((z00 >> 8) & 0xFFFF) + w10 * ((z10 >> 8) & 0xFFFF) +
                                    w01 * ((z01 >> 8) & 0xFFFF) + w11 * ((z11 >> 8) & 0xFFFF)) >>
                                   6;
            const uint32_t top = (w00 * (z00 >> 24) + w10 * (z10 >> 24) + w01 * (z01 >> 24) + w11 * (z11 >> 24)) >> 14;
            *z = top << 24 | depth;
        }
        return uint32_t(lo) | uint32_t(lo >> 16) | uint32_t(hi) << 8 | uint32_t(hi >> 8);
    }

private:
    static QV_BLIT_INLINE uint64_t Spread(uint32_t p) { return uint64_t(p & 0xFF) | uint64_t(p & 0xFF0000) << 16; }

    const uint32_t* m_pixels;
    const uint32_t* m_depth;
    int64_t m_lastX, m_lastY, m_pitch;
    int64_t m_rowA = 0, m_rowB = 0;
    uint32_t m_wy = 0;
};

// The steps of one pixel, fixed by the variant: tint, depth test, the operation, depth write.
// An operation's traits provide
//   static constexpr bool kHiddenPixelsSkip;  // a failing test skips the pixel (else: see-through factor)
//   static constexpr bool kPlainCopy;         // the plain variant may copy whole rows
//   template <bool kGlobalAlpha, bool kDepthFactor>
//   static bool Combine(uint32_t s, uint32_t* d, uint32_t k, uint32_t g); // true when drawn
template <class Op, KernelVariant V> struct PixelStep {
    static constexpr bool kTest = TestsDepth(V.depth);
    static constexpr bool kWrite = WritesDepth(V.depth);
    static constexpr bool kDestDepth = kTest || kWrite;
    static constexpr bool kSourceDepth = kDestDepth && !UsesConstDepth(V.depth);

    uint32_t tint = kNeutralTint;
    uint32_t alpha = 255;
    uint32_t constDepth = 0;

    explicit PixelStep(const BlitJob& job) : tint(job.tint), alpha(job.AlphaByte()), constDepth(job.constDepth) {}

    QV_BLIT_INLINE void Run(uint32_t s, uint32_t zs, uint32_t* d, uint32_t* zd) const
    {
        if constexpr (V.tint) {
            s = TintPixel(s, tint);
        }
        if constexpr (!kSourceDepth) {
            zs = constDepth;
        }
        uint32_t k = 255;
        if constexpr (kTest) {
            const uint32_t z = *zd;
            if (!DepthPasses(zs, z)) {
                if constexpr (Op::kHiddenPixelsSkip) {
                    return;
                } else {
                    k = z >> 24;
                }
            }
        }
        const bool drawn = Op::template Combine < V.globalAlpha, kTest && !Op::kHiddenPixelsSkip > (s, d, k, alpha);
        if constexpr (kWrite) {
            if (drawn) {
                *zd = zs;
            }
        }
    }
};

// Rows of plain 32-bit words between distinct surfaces, which never overlap: each row is one block move, and
// rows that lie end to end in both planes (whole-surface copies) are one move. Gives the bytes of the
// pixel-by-pixel walk.
inline void MoveRows(const uint32_t* s, uint32_t* d, int64_t n, int64_t rows, int64_t sRowStep, int64_t dRowStep)
{
    if (sRowStep == n && dRowStep == n) {
        std::memcpy(d, s, size_t(n * rows) * 4);
        return;
    }
    for (int64_t j = 0; j < rows; ++j, s += sRowStep, d += dRowStep) {
        std::memcpy(d, s, size_t(n) * 4);
    }
}

template <class Op, KernelVariant V> void UnscaledKernel(CQorvuSurface& dst)
{
    using Step = PixelStep<Op, V>;
    const BlitJob& job = dst.Job();
    const CQorvuSurface& src = *job.src;
    UnscaledPlan plan;
    if (!PlanUnscaled(job, src.Pitch(), src.Height(), dst.Pitch(), dst.Height(), &plan)) {
        return;
    }
    const Step step(job);
    const int64_t sp = src.Pitch(), dp = dst.Pitch();
    const int64_t srcStart = (job.srcY + plan.sdy * plan.j0) * sp + job.srcX + plan.sdx * plan.i0;
    const int64_t dstStart = (job.dstY + plan.ddy * plan.j0) * dp + job.dstX + plan.ddx * plan.i0;
    const int64_t n = plan.i1 - plan.i0;
    const uint32_t* sRow = src.ReadPixels() + srcStart;
    uint32_t* dRow = dst.Pixels() + dstStart;
    const int64_t sRowStep = plan.sdy * sp, dRowStep = plan.ddy * dp;

    if constexpr (Op::kPlainCopy && !V.tint && V.depth == DepthMode::None) {
        // Distinct surfaces never overlap, so forward rows may move as blocks; one surface keeps the
        // pixel-by-pixel order, in which later pairs read what earlier pairs wrote.
        if (&src != &dst && plan.sdx == 1 && plan.ddx == 1) {
            MoveRows(sRow, dRow, n, plan.j1 - plan.j0, sRowStep, dRowStep);
            return;
        }
    }

    const uint32_t* sDepthRow = nullptr;
    uint32_t* dDepthRow = nullptr;
    if constexpr (Step::kSourceDepth) {
        sDepthRow = src.ReadDepthPlane() + srcStart;
    }
    if constexpr (Step::kDestDepth) {
        dDepthRow = dst.DepthPlane() + dstStart;
    }
    const int64_t sdx = plan.sdx, ddx = plan.ddx;
    for (int64_t j = plan.j0; j < plan.j1; ++j) {
        const uint32_t* s = sRow;
        uint32_t* d = dRow;
        const uint32_t* zs = sDepthRow;
        uint32_t* zd = dDepthRow;
        for (int64_t i = 0; i < n; ++i) {
            uint32_t sourceDepth = 0;
            if constexpr (Step::kSourceDepth) {
                sourceDepth = *zs;
                zs += sdx;
            }
            step.Run(*s, sourceDepth, d, zd);
            s += sdx;
            d += ddx;
            if constexpr (Step::kDestDepth) {
                zd += ddx;
            }
        }
        sRow += sRowStep;
        dRow += dRowStep;
        if constexpr (Step::kSourceDepth) {
            sDepthRow += sRowStep;
        }
        if constexpr (Step::kDestDepth) {
            dDepthRow += dRowStep;
        }
    }
}

// One pixel at a time over the drawn rectangle of a scaled blit, each sample read just before its store:
// store(s, sourceDepth, d, zd), zd null unless the step keeps the destination's depth.
template <class Rules, bool kDestDepth, class Sampler, class Store>
QV_BLIT_INLINE void WalkScaled(CQorvuSurface& dst, const Store& store)
{
    const BlitJob& job = dst.Job();
    const CQorvuSurface& src = *job.src;
    ScaledPlan plan;
    if (!PlanScaled<Rules>(job, src.Pitch(), src.Height(), dst.Pitch(), dst.Height(), &plan)) {
        return;
    }
    Sampler sampler(src);
    const int64_t dp = dst.Pitch();
    const int64_t fxStart = SamplePosition(job.srcX, plan.c0, plan.xs);
    int64_t fy = SamplePosition(job.srcY, plan.r0, plan.ys);
    const int64_t n = plan.c1 - plan.c0;
    for (int64_t j = plan.r0; j < plan.r1; ++j, fy += plan.ys) {
        sampler.Row(fy);
        const int64_t rowStart = (job.dstY + j) * dp + job.dstX + plan.c0;
        uint32_t* d = dst.Pixels() + rowStart;
        uint32_t* zd = nullptr;
        if constexpr (kDestDepth) {
            zd = dst.DepthPlane() + rowStart;
        }
        int64_t fx = fxStart;
        for (int64_t i = 0; i < n; ++i, fx += plan.xs) {
            uint32_t sourceDepth = 0;
            const uint32_t s = sampler.Sample(fx, &sourceDepth);
            store(s, sourceDepth, d + i, kDestDepth ? zd + i : nullptr);
        }
    }
}

template <class Rules, class Op, KernelVariant V, class Sampler> void ScaledKernelWith(CQorvuSurface& dst)
{
    using Step = PixelStep<Op, V>;
    const Step step(dst.Job());
    WalkScaled<Rules, Step::kDestDepth, Sampler>(
        dst, [&step](uint32_t s, uint32_t sourceDepth, uint32_t* d, uint32_t* zd) { step.Run(s, sourceDepth, d, zd); });
}

// The kernel of one variant of a portable family.
template <class Rules, class Op, KernelVariant V> void PortableKernel(CQorvuSurface& dst)
{
    constexpr bool kSourceDepth = PixelStep<Op, V>::kSourceDepth;
    if constexpr (V.filter == BlitFilter::None) {
        UnscaledKernel<Op, V>(dst);
    } else if constexpr (V.filter == BlitFilter::Nearest) {
        ScaledKernelWith<Rules, Op, V, NearestSampler<kSourceDepth>>(dst);
    } else {
        ScaledKernelWith<Rules, Op, V, BilinearSampler<kSourceDepth>>(dst);
    }
}

} // namespace blit_frame
