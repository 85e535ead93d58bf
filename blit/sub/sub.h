#pragma once

// The portable kernels of Sub, SubMaxAlpha, SubBlend and SubBlendMaxAlpha. All four start from the saturating
// difference X = d - s; X's alpha is never above d's, so the keep-higher-alpha operations never change it.

#include <cstdint>

#include "blit/frame/pixel.h"
#include "blit/frame/saturating_ops.h"
#include "blit/frame/walk.h"
#include "blit/kernel_variant.h"

namespace sub {

// Per byte max(0, d - s), on the whole word: the halved sum of d and 255 - s has bit 7 set exactly where
// d > s; that bit becomes a byte mask, and adding 0xFF in the other bytes keeps every byte of d - s from
// borrowing before the mask clears them.
QV_BLIT_INLINE uint32_t SaturatingSubtract(uint32_t d, uint32_t s)
{
    const uint32_t ns = ~s;
    const uint32_t half = (((ns ^ d) >> 1) & 0x7F7F7F7Fu) + (ns & d);
    const uint32_t greater = (half >> 7) & 0x01010101u;
    const uint32_t mask = (greater + 0x7F7F7F7Fu) ^ 0x7F7F7F7Fu;
    return (d - s + ~mask) & mask;
}

// Op words Sub, SubMaxAlpha, SubBlend and SubBlendMaxAlpha follow one another.
template <BlitOp kOp> using OpOf = blit_frame::SaturatingOpAt<SaturatingSubtract, int(kOp) - int(BlitOp::Sub)>;

// The scaled walks count a source's leading overhang one destination pixel per source pixel.
using Rules = blit_frame::FrameRules<blit_frame::SourceLeadRule::OneForOne>;

// Operations 8 to 11 at the portable level; the two keep-higher-alpha operations have 1:1 kernels only, so
// their scaled slots stay empty.
struct Family {
    static constexpr bool Serves(const KernelVariant& v)
    {
        const int32_t op = int32_t(v.op);
        const bool unscaledOnly = v.op == BlitOp::SubMaxAlpha || v.op == BlitOp::SubBlendMaxAlpha;
        return v.level == SimdLevel::Portable && op >= 8 && op <= 11 && (!unscaledOnly || v.filter == BlitFilter::None);
    }

    template <KernelVariant V> static void Kernel(CQorvuSurface& dst)
    {
        blit_frame::PortableKernel<Rules, OpOf<V.op>, V>(dst);
    }
};

} // namespace sub
