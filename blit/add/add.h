#pragma once

// The portable kernels of Add, AddMaxAlpha, AddBlend and AddBlendMaxAlpha. All four start from the saturating
// sum T of destination and sample; they differ in what decides whether, and how far, the pixel moves to T.

#include <cstdint>

#include "blit/frame/pixel.h"
#include "blit/frame/saturating_ops.h"
#include "blit/frame/walk.h"
#include "blit/kernel_variant.h"

namespace add {

// Per byte min(255, d + s), on the whole word: the halved sum never carries, its bit 7 is each byte's
// overflow, and the overflow turns into a byte mask that removes the carry and saturates the byte.
QV_BLIT_INLINE uint32_t SaturatingAdd(uint32_t d, uint32_t s)
{
    const uint32_t half = (((d ^ s) >> 1) & 0x7F7F7F7Fu) + (d & s);
    const uint32_t carry = (half >> 7) & 0x01010101u;
    const uint32_t mask = (carry + 0x7F7F7F7Fu) ^ 0x7F7F7F7Fu;
    return ((d + s) - mask) | mask;
}

// Op words Add, AddMaxAlpha, AddBlend and AddBlendMaxAlpha follow one another.
template <BlitOp kOp> using OpOf = blit_frame::SaturatingOpAt<SaturatingAdd, int(kOp) - int(BlitOp::Add)>;

// Two lead rules within one family: Add and the bilinear AddBlend count a scaled source's leading overhang
// one destination pixel per source pixel; the nearest AddBlend and the scaled AddBlendMaxAlpha convert it by
// the scale, as copy and blend do.
constexpr blit_frame::SourceLeadRule LeadRuleOf(BlitOp op, BlitFilter filter)
{
    const bool converts = (op == BlitOp::AddBlend && filter == BlitFilter::Nearest) || op == BlitOp::AddBlendMaxAlpha;
    return converts ? blit_frame::SourceLeadRule::ScaledToDestination : blit_frame::SourceLeadRule::OneForOne;
}

// Operations 4 to 7 at the portable level; AddMaxAlpha has 1:1 kernels only, so its scaled slots stay empty.
struct Family {
    static constexpr bool Serves(const KernelVariant& v)
    {
        const int32_t op = int32_t(v.op);
        return v.level == SimdLevel::Portable && op >= 4 && op <= 7 &&
               (v.op != BlitOp::AddMaxAlpha || v.filter == BlitFilter::None);
    }

    template <KernelVariant V> static void Kernel(CQorvuSurface& dst)
    {
        using Rules = blit_frame::FrameRules<LeadRuleOf(V.op, V.filter)>;
        blit_frame::PortableKernel<Rules, OpOf<V.op>, V>(dst);
    }
};

} // namespace add
