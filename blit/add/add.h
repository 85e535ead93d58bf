#pragma once

// The portable kernels of Add, AddMaxAlpha, AddBlend and AddBlendMaxAlpha. All four start from the saturating
// sum T of destination and sample; they differ in what decides whether, and how far, the pixel moves to T.

#include <algorithm>
#include <cstdint>

#include "blit/frame/pixel.h"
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

// d = T; a pixel behind the destination is skipped whole.
struct AddOp {
    static constexpr bool kHiddenPixelsSkip = true;
    static constexpr bool kPlainCopy = false;
    template <bool kGlobalAlpha, bool kDepthFactor>
    static QV_BLIT_INLINE bool Combine(uint32_t s, uint32_t* d, uint32_t, uint32_t)
    {
        *d = SaturatingAdd(*d, s);
        return true;
    }
};

// T wherever its alpha, gated by the see-through factor, is not 0; the alpha the larger of T's and d's
// (always T's: the sum never lowers a byte).
struct AddMaxAlphaOp {
    static constexpr bool kHiddenPixelsSkip = false;
    static constexpr bool kPlainCopy = false;
    template <bool kGlobalAlpha, bool kDepthFactor>
    static QV_BLIT_INLINE bool Combine(uint32_t s, uint32_t* d, uint32_t k, uint32_t)
    {
        const uint32_t dv = *d;
        const uint32_t t = SaturatingAdd(dv, s);
        if (blit_frame::EffectiveAlpha<false, kDepthFactor>(t >> 24, k, 255) == 0) {
            return false;
        }
        *d = (t & 0x00FFFFFFu) | std::max(t & 0xFF000000u, dv & 0xFF000000u);
        return true;
    }
};

// d moves toward T by T's own alpha, scaled by global alpha and see-through in one product; all four bytes.
struct AddBlendOp {
    static constexpr bool kHiddenPixelsSkip = false;
    static constexpr bool kPlainCopy = false;
    template <bool kGlobalAlpha, bool kDepthFactor>
    static QV_BLIT_INLINE bool Combine(uint32_t s, uint32_t* d, uint32_t k, uint32_t g)
    {
        const uint32_t dv = *d;
        const uint32_t t = SaturatingAdd(dv, s);
        const uint32_t w = blit_frame::EffectiveAlpha<kGlobalAlpha, kDepthFactor>(t >> 24, k, g);
        *d = blit_frame::LerpPixel(t, dv, w);
        return w != 0;
    }
};

// Colours as AddBlend; where drawn the alpha is the larger of T's and d's, else d stays whole.
struct AddBlendMaxAlphaOp {
    static constexpr bool kHiddenPixelsSkip = false;
    static constexpr bool kPlainCopy = false;
    template <bool kGlobalAlpha, bool kDepthFactor>
    static QV_BLIT_INLINE bool Combine(uint32_t s, uint32_t* d, uint32_t k, uint32_t g)
    {
        const uint32_t dv = *d;
        const uint32_t t = SaturatingAdd(dv, s);
        const uint32_t w = blit_frame::EffectiveAlpha<kGlobalAlpha, kDepthFactor>(t >> 24, k, g);
        const uint32_t da = dv >> 24;
        const uint32_t alpha = w == 0 ? da : std::max(t >> 24, da);
        *d = blit_frame::LerpColour(t, dv, w) | alpha << 24;
        return w != 0;
    }
};

template <BlitOp kOp> struct OpOf;
template <> struct OpOf<BlitOp::Add> {
    using Type = AddOp;
};
template <> struct OpOf<BlitOp::AddMaxAlpha> {
    using Type = AddMaxAlphaOp;
};
template <> struct OpOf<BlitOp::AddBlend> {
    using Type = AddBlendOp;
};
template <> struct OpOf<BlitOp::AddBlendMaxAlpha> {
    using Type = AddBlendMaxAlphaOp;
};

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
        blit_frame::PortableKernel<Rules, typename OpOf<V.op>::Type, V>(dst);
    }
};

} // namespace add
