#pragma once

// The four operations the add and subtract families share. Each starts from T, the family's saturating
// per-byte result of destination and sample; they differ in what decides whether, and how far, the pixel
// moves to T. A family is its word operation plugged in here.

#include <algorithm>
#include <cstdint>
#include <tuple>

#include "blit/frame/pixel.h"

namespace blit_frame {

using SaturatingWordOp = uint32_t (*)(uint32_t d, uint32_t s);

// d = T; a pixel behind the destination is skipped whole.
template <SaturatingWordOp kWordOp> struct SaturatingOp {
    static constexpr bool kHiddenPixelsSkip = true;
    static constexpr bool kPlainCopy = false;
    template <bool kGlobalAlpha, bool kDepthFactor>
    static QV_BLIT_INLINE bool Combine(uint32_t s, uint32_t* d, uint32_t, uint32_t)
    {
        *d = kWordOp(*d, s);
        return true;
    }
};

// T's colours, whole, wherever T's alpha gated by the see-through factor is not 0; the alpha the larger of
// T's and d's.
template <SaturatingWordOp kWordOp> struct SaturatingMaxAlphaOp {
    static constexpr bool kHiddenPixelsSkip = false;
    static constexpr bool kPlainCopy = false;
    template <bool kGlobalAlpha, bool kDepthFactor>
    static QV_BLIT_INLINE bool Combine(uint32_t s, uint32_t* d, uint32_t k, uint32_t)
    {
        const uint32_t dv = *d;
        const uint32_t t = kWordOp(dv, s);
        if (EffectiveAlpha<false, kDepthFactor>(t >> 24, k, 255) == 0) {
            return false;
        }
        *d = (t & 0x00FFFFFFu) | std::max(t & 0xFF000000u, dv & 0xFF000000u);
        return true;
    }
};

// d moves toward T by T's own alpha, scaled by global alpha and see-through in one product; all four bytes.
template <SaturatingWordOp kWordOp> struct SaturatingBlendOp {
    static constexpr bool kHiddenPixelsSkip = false;
    static constexpr bool kPlainCopy = false;
    template <bool kGlobalAlpha, bool kDepthFactor>
    static QV_BLIT_INLINE bool Combine(uint32_t s, uint32_t* d, uint32_t k, uint32_t g)
    {
        const uint32_t dv = *d;
        const uint32_t t = kWordOp(dv, s);
        const uint32_t w = EffectiveAlpha<kGlobalAlpha, kDepthFactor>(t >> 24, k, g);
        *d = LerpPixel(t, dv, w);
        return w != 0;
    }
};

// Colours as the blend; where drawn the alpha is the larger of T's and d's, else d stays whole.
template <SaturatingWordOp kWordOp> struct SaturatingBlendMaxAlphaOp {
    static constexpr bool kHiddenPixelsSkip = false;
    static constexpr bool kPlainCopy = false;
    template <bool kGlobalAlpha, bool kDepthFactor>
    static QV_BLIT_INLINE bool Combine(uint32_t s, uint32_t* d, uint32_t k, uint32_t g)
    {
        const uint32_t dv = *d;
        const uint32_t t = kWordOp(dv, s);
        const uint32_t w = EffectiveAlpha<kGlobalAlpha, kDepthFactor>(t >> 24, k, g);
        const uint32_t da = dv >> 24;
        const uint32_t alpha = w == 0 ? da : std::max(t >> 24, da);
        *d = LerpColour(t, dv, w) | alpha << 24;
        return w != 0;
    }
};

// The family's operation at kIndex in their op-word order: plain, max-alpha, blend, blend max-alpha.
template <SaturatingWordOp kWordOp, int kIndex>
using SaturatingOpAt =
    std::tuple_element_t<kIndex, std::tuple<SaturatingOp<kWordOp>, SaturatingMaxAlphaOp<kWordOp>,
                                            SaturatingBlendOp<kWordOp>, SaturatingBlendMaxAlphaOp<kWordOp>>>;

} // namespace blit_frame
