#pragma once

// The SSE2 kernels of Copy, Blend, Add, AddBlend, Sub and SubBlend, every filter and variant.
//
// One pixel step per operation and variant works on blocks of 1, 2 or 4 pixels held in 128-bit registers,
// all reads of a block before its stores, no branch on pixel data. Three walks drive it:
//   - forward 1:1 rows: the row program of row_program.h, 16-byte aligned stores for blocks of 4; the plain
//     Copy between distinct surfaces moves its rows whole instead (the same bytes);
//   - mirrored or leftward 1:1 rows: one pixel at a time in each rectangle's own direction;
//   - scaled blits: one pixel at a time over the portable frame's clipped rectangle and samplers.
// Clipping is the portable frame's (64-bit sums, once per blit).
//
// Two kinds of operation:
//   - replacing (Copy, Add, Sub): a failing depth test keeps the destination colour and depth word; these
//     give exactly the bytes of their portable twins;
//   - weighted (Blend, AddBlend, SubBlend): the weight w is the alpha byte of the operation's value,
//     scaled by the global alpha and then by the depth factor, each product shifted right by 8 on its own;
//     the result is (value * w + d * (256 - w)) >> 8 per byte with no special case at 0 or 255; depth is
//     written where w is not 0 and, with a test, only where the test passed.

#include <cstdint>
#include <type_traits>

#include <emmintrin.h>

#include "blit/frame/walk.h"
#include "blit/kernel_variant.h"
#include "blit/sse2/row_program.h"
#include "blit/surface.h"

namespace sse2 {

template <int kPixels> QV_BLIT_INLINE __m128i Load(const uint32_t* p)
{
    if constexpr (kPixels == 1) {
        return _mm_cvtsi32_si128(int32_t(*p));
    } else if constexpr (kPixels == 2) {
        return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
    } else {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    }
}

// Destination blocks of 4 are 16-byte aligned by the row program.
template <int kPixels> QV_BLIT_INLINE __m128i LoadAligned(const uint32_t* p)
{
    if constexpr (kPixels == 4) {
        return _mm_load_si128(reinterpret_cast<const __m128i*>(p));
    } else {
        return Load<kPixels>(p);
    }
}

template <int kPixels> QV_BLIT_INLINE void Store(uint32_t* p, __m128i v)
{
    if constexpr (kPixels == 1) {
        *p = uint32_t(_mm_cvtsi128_si32(v));
    } else if constexpr (kPixels == 2) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v);
    } else {
        _mm_store_si128(reinterpret_cast<__m128i*>(p), v);
    }
}

QV_BLIT_INLINE __m128i Select(__m128i mask, __m128i ifSet, __m128i ifClear)
{
    return _mm_or_si128(_mm_and_si128(mask, ifSet), _mm_andnot_si128(mask, ifClear));
}

QV_BLIT_INLINE __m128i Low24(__m128i z)
{
    return _mm_srli_epi32(_mm_slli_epi32(z, 8), 8);
}

// Two pixels of 16-bit lanes: the low half of c * t, doubled twice with saturation, >> 8.
QV_BLIT_INLINE __m128i TintLanes(__m128i lanes, __m128i tint)
{
    __m128i p = _mm_mullo_epi16(lanes, tint);
    p = _mm_adds_epu16(p, p);
    p = _mm_adds_epu16(p, p);
    return _mm_srli_epi16(p, 8);
}

template <int kPixels> QV_BLIT_INLINE __m128i Tint(__m128i s, __m128i tint)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i lo = TintLanes(_mm_unpacklo_epi8(s, zero), tint);
    if constexpr (kPixels == 4) {
        return _mm_packus_epi16(lo, TintLanes(_mm_unpackhi_epi8(s, zero), tint));
    } else {
        return _mm_packus_epi16(lo, zero);
    }
}

// Operation traits: Value(s', d) is what replaces d (replacing kinds) or what d moves toward (weighted).
struct CopyValue {
    static QV_BLIT_INLINE __m128i Value(__m128i s, __m128i) { return s; }
};
struct AddValue {
    static QV_BLIT_INLINE __m128i Value(__m128i s, __m128i d) { return _mm_adds_epu8(s, d); }
};
struct SubValue {
    static QV_BLIT_INLINE __m128i Value(__m128i s, __m128i d) { return _mm_subs_epu8(d, s); }
};
template <class V, bool kWeightedOp, bool kReadsDestinationOp> struct LaneOp : V {
    static constexpr bool kWeighted = kWeightedOp;
    static constexpr bool kReadsDestination = kReadsDestinationOp;
};
using CopyOp = LaneOp<CopyValue, false, false>;
using AddOp = LaneOp<AddValue, false, true>;
using SubOp = LaneOp<SubValue, false, true>;
using BlendOp = LaneOp<CopyValue, true, true>;
using AddBlendOp = LaneOp<AddValue, true, true>;
using SubBlendOp = LaneOp<SubValue, true, true>;

// The pixel step of one variant, its lane constants set once per blit.
template <class Op, KernelVariant V> class Step {
public:
    static constexpr bool kTest = TestsDepth(V.depth);
    static constexpr bool kWrite = WritesDepth(V.depth);
    static constexpr bool kDestDepth = kTest || kWrite;
    static constexpr bool kSourceDepth = kDestDepth && !UsesConstDepth(V.depth);
    static constexpr bool kConst = UsesConstDepth(V.depth);
    static constexpr bool kGlobalAlpha = V.globalAlpha && Op::kWeighted;
    // The tint and the weight work in 16-bit lanes, two pixels to a register.
    static constexpr int kWidest = Op::kWeighted || V.tint ? 2 : 4;

    explicit Step(const BlitJob& job)
        : m_tint(_mm_unpacklo_epi8(_mm_set1_epi32(int32_t(job.tint)), _mm_setzero_si128())),
          m_alpha1(_mm_set1_epi16(int16_t(job.AlphaByte() + 1))), m_constDepth(_mm_set1_epi32(int32_t(job.constDepth))),
          m_constDepth24(Low24(m_constDepth))
    {
    }

    // kPixels may exceed kWidest where source and destination are distinct surfaces: there no block can
    // read what another wrote, so wider blocks give the same bytes.
    template <int kPixels>
    QV_BLIT_INLINE void Run(const uint32_t* s, const uint32_t* zs, uint32_t* d, uint32_t* zd) const
    {
        __m128i sv = Load<kPixels>(s);
        if constexpr (V.tint) {
            sv = Tint<kPixels>(sv, m_tint);
        }
        __m128i dv = _mm_setzero_si128();
        if constexpr (Op::kReadsDestination || kTest) {
            dv = LoadAligned<kPixels>(d);
        }
        __m128i zsv = m_constDepth;
        if constexpr (kSourceDepth) {
            zsv = Load<kPixels>(zs);
        }
        __m128i zdv = _mm_setzero_si128();
        if constexpr (kTest || (kWrite && Op::kWeighted)) {
            zdv = LoadAligned<kPixels>(zd);
        }
        __m128i z = zsv;
        Store<kPixels>(d, Compute(sv, dv, zsv, zdv, &z));
        if constexpr (kWrite) {
            Store<kPixels>(zd, z);
        }
    }

    // Sixteen pixels of distinct surfaces: every load of the group before its stores.
    QV_BLIT_INLINE void Run16(const uint32_t* s, const uint32_t* zs, uint32_t* d, uint32_t* zd) const
    {
        __m128i sv[4], dv[4], zsv[4], zdv[4];
        for (int b = 0; b < 4; ++b) {
            sv[b] = Load<4>(s + 4 * b);
            dv[b] = _mm_setzero_si128();
            zsv[b] = m_constDepth;
            zdv[b] = _mm_setzero_si128();
            if constexpr (Op::kReadsDestination || kTest) {
                dv[b] = LoadAligned<4>(d + 4 * b);
            }
            if constexpr (kSourceDepth) {
                zsv[b] = Load<4>(zs + 4 * b);
            }
            if constexpr (kTest || (kWrite && Op::kWeighted)) {
                zdv[b] = LoadAligned<4>(zd + 4 * b);
            }
        }
        for (int b = 0; b < 4; ++b) {
            if constexpr (V.tint) {
                sv[b] = Tint<4>(sv[b], m_tint);
            }
            __m128i z = zsv[b];
            Store<4>(d + 4 * b, Compute(sv[b], dv[b], zsv[b], zdv[b], &z));
            if constexpr (kWrite) {
                Store<4>(zd + 4 * b, z);
            }
        }
    }

    // Up to four pixels in 32-bit lanes: the new colour words and, through *z, the depth words to store.
    QV_BLIT_INLINE __m128i Compute(__m128i sv, __m128i dv, __m128i zsv, __m128i zdv, __m128i* z) const
    {
        __m128i fail = _mm_setzero_si128(); // lanes whose source lies behind
        if constexpr (kTest) {
            fail = _mm_cmpgt_epi32(kConst ? m_constDepth24 : Low24(zsv), Low24(zdv));
        }
        const __m128i x = Op::Value(sv, dv);
        if constexpr (!Op::kWeighted) {
            if constexpr (kTest) {
                *z = Select(fail, zdv, zsv);
                return Select(fail, dv, x);
            } else {
                return x;
            }
        } else {
            const __m128i zero = _mm_setzero_si128();
            const __m128i xga = _mm_srli_epi16(x, 8); // green and alpha of each pixel in 16-bit lanes
            __m128i ws;                               // w in both 16-bit halves of each pixel's lane
            if constexpr (!kTest) {
                ws = _mm_shufflehi_epi16(_mm_shufflelo_epi16(xga, 0xF5), 0xF5);
                if constexpr (kGlobalAlpha) {
                    ws = _mm_srli_epi16(_mm_mullo_epi16(ws, m_alpha1), 8);
                }
            } else {
                __m128i w = _mm_srli_epi32(x, 24);
                if constexpr (kGlobalAlpha) {
                    w = _mm_srli_epi16(_mm_mullo_epi16(w, m_alpha1), 8);
                }
                __m128i factor = Select(fail, _mm_srli_epi32(zdv, 24), _mm_set1_epi32(0x00FF00FF));
                factor = _mm_adds_epu16(factor, _mm_set1_epi16(1));
                w = _mm_srli_epi16(_mm_mullo_epi16(w, factor), 8);
                ws = _mm_or_si128(w, _mm_slli_epi32(w, 16));
            }
            if constexpr (kWrite) {
                __m128i keep = _mm_cmpeq_epi32(ws, zero);
                if constexpr (kTest) {
                    keep = _mm_or_si128(keep, fail);
                }
                *z = Select(keep, zdv, zsv);
            }
            return Weigh(x, xga, dv, ws);
        }
    }

    // Per byte (x * w + d * (256 - w)) >> 8, formed as ((x - d) * w + d * 256) >> 8: the product wraps in its
    // 16-bit lane, the sum (at most 255 * 256) does not. Blue with red and green with alpha share 16-bit lanes;
    // xga is x >> 8 per 16-bit lane, ws each pixel's w in both halves of its 32-bit lane.
    static QV_BLIT_INLINE __m128i Weigh(__m128i x, __m128i xga, __m128i d, __m128i ws)
    {
        const __m128i low = _mm_set1_epi32(0x00FF00FF);
        const __m128i drb = _mm_and_si128(d, low);
        const __m128i rb =
            _mm_add_epi16(_mm_mullo_epi16(_mm_sub_epi16(_mm_and_si128(x, low), drb), ws), _mm_slli_epi16(drb, 8));
        const __m128i ga =
            _mm_add_epi16(_mm_mullo_epi16(_mm_sub_epi16(xga, _mm_srli_epi16(d, 8)), ws), _mm_andnot_si128(low, d));
        return _mm_or_si128(_mm_srli_epi16(rb, 8), _mm_andnot_si128(low, ga));
    }

private:
    __m128i m_tint;
    __m128i m_alpha1;
    __m128i m_constDepth;
    __m128i m_constDepth24;
};

// The four pointers of a walk; those the variant does not use stay null and never move.
template <bool kSourceDepth, bool kDestDepth> struct Cursor {
    const uint32_t* s;
    const uint32_t* zs;
    uint32_t* d;
    uint32_t* zd;

    QV_BLIT_INLINE void Move(int64_t sourceStep, int64_t destStep)
    {
        s += sourceStep;
        d += destStep;
        if constexpr (kSourceDepth) {
            zs += sourceStep;
        }
        if constexpr (kDestDepth) {
            zd += destStep;
        }
    }
};

template <class S, int kWidest, int kPixels, class C> QV_BLIT_INLINE void Block(const S& step, C& c)
{
    if constexpr (kPixels == 4 && kWidest < 4) {
        Block<S, kWidest, 2>(step, c);
        Block<S, kWidest, 2>(step, c);
    } else {
        step.template Run<kPixels>(c.s, c.zs, c.d, c.zd);
        c.Move(kPixels, kPixels);
    }
}

// The forward rows of one blit, each by the same row program. Distinct surfaces (kApart) load each pass of
// the loop whole before storing it; within one surface every block reads before it stores, block by block.
template <class S, int kWidest, bool kApart, class C>
void ProgramRows(const S& step, const RowProgram& p, C row, int64_t rows, int64_t sRowStep, int64_t dRowStep)
{
    for (int64_t j = 0; j < rows; ++j, row.Move(sRowStep, dRowStep)) {
        C c = row;
        if (p.head1 != 0) {
            Block<S, kWidest, 1>(step, c);
        }
        if (p.head2 != 0) {
            Block<S, kWidest, 2>(step, c);
        }
        for (int32_t b = 0; b < p.pre4; ++b) {
            Block<S, kWidest, 4>(step, c);
        }
        for (int64_t l = 0; l < p.loops; ++l) {
            if constexpr (kApart) {
                step.Run16(c.s, c.zs, c.d, c.zd);
                c.Move(16, 16);
            } else {
                Block<S, kWidest, 4>(step, c);
                Block<S, kWidest, 4>(step, c);
                Block<S, kWidest, 4>(step, c);
                Block<S, kWidest, 4>(step, c);
            }
        }
        for (int32_t b = 0; b < p.post4; ++b) {
            Block<S, kWidest, 4>(step, c);
        }
        if (p.tail2 != 0) {
            Block<S, kWidest, 2>(step, c);
        }
        if (p.tail1 != 0) {
            Block<S, kWidest, 1>(step, c);
        }
    }
}

template <class Op, KernelVariant V> void UnscaledKernel(CQorvuSurface& dst)
{
    using S = Step<Op, V>;
    using C = Cursor<S::kSourceDepth, S::kDestDepth>;
    const BlitJob& job = dst.Job();
    const CQorvuSurface& src = *job.src;
    blit_frame::UnscaledPlan plan;
    if (!blit_frame::PlanUnscaled(job, src.Pitch(), src.Height(), dst.Pitch(), dst.Height(), &plan)) {
        return;
    }
    const S step(job);
    const int64_t sp = src.Pitch(), dp = dst.Pitch();
    const int64_t srcStart = (job.srcY + plan.sdy * plan.j0) * sp + job.srcX + plan.sdx * plan.i0;
    const int64_t dstStart = (job.dstY + plan.ddy * plan.j0) * dp + job.dstX + plan.ddx * plan.i0;
    const int64_t n = plan.i1 - plan.i0;
    const int64_t rows = plan.j1 - plan.j0;
    C row{src.ReadPixels() + srcStart, nullptr, dst.Pixels() + dstStart, nullptr};
    if constexpr (S::kSourceDepth) {
        row.zs = src.ReadDepthPlane() + srcStart;
    }
    if constexpr (S::kDestDepth) {
        row.zd = dst.DepthPlane() + dstStart;
    }
    const int64_t sRowStep = plan.sdy * sp, dRowStep = plan.ddy * dp;

    if constexpr (std::is_same_v<Op, CopyOp> && !V.tint && V.depth == DepthMode::None) {
        // The plain copy between distinct surfaces moves whole rows: 16-byte blocks would give the same bytes
        // at a fraction of the library move's speed on short rows.
        if (&src != &dst && plan.sdx == 1 && plan.ddx == 1) {
            if (n >= 4 && reinterpret_cast<uintptr_t>(row.d) % 4 != 0) {
                return; // as the blocked walk
            }
            blit_frame::MoveRows(row.s, row.d, n, rows, sRowStep, dRowStep);
            return;
        }
    }
    if (plan.sdx < 0 || plan.ddx < 0) {
        for (int64_t j = 0; j < rows; ++j, row.Move(sRowStep, dRowStep)) {
            C c = row;
            for (int64_t i = 0; i < n; ++i) {
                step.template Run<1>(c.s, c.zs, c.d, c.zd);
                c.Move(plan.sdx, plan.ddx);
            }
        }
        return;
    }
    if (n < 4) {
        for (int64_t j = 0; j < rows; ++j, row.Move(sRowStep, dRowStep)) {
            C c = row;
            if (n != 2) {
                Block<S, 2, 1>(step, c);
            }
            if (n >= 2) {
                Block<S, 2, 2>(step, c);
            }
        }
        return;
    }
    const uintptr_t address = reinterpret_cast<uintptr_t>(row.d);
    if (address % 4 != 0) {
        return;
    }
    const RowProgram p = RowProgramOf(n, uint32_t(address % 16));
    if (&src != &dst) {
        ProgramRows<S, 4, true>(step, p, row, rows, sRowStep, dRowStep);
    } else {
        ProgramRows<S, S::kWidest, false>(step, p, row, rows, sRowStep, dRowStep);
    }
}

// One pixel at a time over the portable frame's drawn rectangle, each sample read just before its store.
template <class Rules, class Op, KernelVariant V, class Sampler> void ScaledKernel(CQorvuSurface& dst)
{
    using S = Step<Op, V>;
    const S step(dst.Job());
    blit_frame::WalkScaled<Rules, S::kDestDepth, Sampler>(
        dst, [&step](uint32_t s, uint32_t sourceDepth, uint32_t* d, uint32_t* zd) {
            step.template Run<1>(&s, &sourceDepth, d, zd);
        });
}

template <class Rules, class Op, KernelVariant V> void Kernel(CQorvuSurface& dst)
{
    constexpr bool kSourceDepth = Step<Op, V>::kSourceDepth;
    if constexpr (V.filter == BlitFilter::None) {
        UnscaledKernel<Op, V>(dst);
    } else if constexpr (V.filter == BlitFilter::Nearest) {
        ScaledKernel<Rules, Op, V, blit_frame::NearestSampler<kSourceDepth>>(dst);
    } else {
        ScaledKernel<Rules, Op, V, blit_frame::BilinearSampler<kSourceDepth>>(dst);
    }
}

} // namespace sse2
