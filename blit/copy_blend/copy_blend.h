#pragma once

// The portable kernels of Copy, CopyMaxAlpha, Blend and BlendMaxAlpha, every filter.

#include <algorithm>
#include <cstdint>

#include "blit/frame/pixel.h"
#include "blit/frame/walk.h"
#include "blit/kernel_variant.h"

namespace copy_blend {

// The scaled walk converts the source's leading overhang into destination pixels.
using Rules = blit_frame::FrameRules<blit_frame::SourceLeadRule::ScaledToDestination>;

using blit_frame::EffectiveAlpha;

// d = s, all 32 bits; a pixel behind the destination is skipped whole.
struct CopyOp {
    static constexpr bool kHiddenPixelsSkip = true;
    static constexpr bool kPlainCopy = true;
    template <bool kGlobalAlpha, bool kDepthFactor>
    static QV_BLIT_INLINE bool Combine(uint32_t s, uint32_t* d, uint32_t, uint32_t)
    {
        *d = s;
        return true;
    }
};

// Where the (see-through gated) coverage is non-zero: colour from s, alpha max(s.A, d.A).
struct CopyMaxAlphaOp {
    static constexpr bool kHiddenPixelsSkip = false;
    static constexpr bool kPlainCopy = false;
    template <bool kGlobalAlpha, bool kDepthFactor>
    static QV_BLIT_INLINE bool Combine(uint32_t s, uint32_t* d, uint32_t k, uint32_t)
    {
        const uint32_t a = s >> 24;
        if (EffectiveAlpha<false, kDepthFactor>(a, k, 255) == 0) {
            return false;
        }
        *d = (s & 0xFFFFFFu) | std::max(a, *d >> 24) << 24;
        return true;
    }
};

// Lerp d toward s by the effective alpha, all four channels. The lerp itself keeps d at e = 0 and gives s at
// e = 255, so no case needs a branch.
struct BlendOp {
    static constexpr bool kHiddenPixelsSkip = false;
    static constexpr bool kPlainCopy = false;
    template <bool kGlobalAlpha, bool kDepthFactor>
    static QV_BLIT_INLINE bool Combine(uint32_t s, uint32_t* d, uint32_t k, uint32_t g)
    {
        const uint32_t e = EffectiveAlpha<kGlobalAlpha, kDepthFactor>(s >> 24, k, g);
        *d = blit_frame::LerpPixel(s, *d, e);
        return e != 0;
    }
};

// Colours as Blend; alpha the larger of the tinted source alpha and the destination's, where drawn.
struct BlendMaxAlphaOp {
    static constexpr bool kHiddenPixelsSkip = false;
    static constexpr bool kPlainCopy = false;
    template <bool kGlobalAlpha, bool kDepthFactor>
    static QV_BLIT_INLINE bool Combine(uint32_t s, uint32_t* d, uint32_t k, uint32_t g)
    {
        const uint32_t a = s >> 24;
        const uint32_t e = EffectiveAlpha<kGlobalAlpha, kDepthFactor>(a, k, g);
        const uint32_t dv = *d;
        const uint32_t da = dv >> 24;
        const uint32_t alpha = e == 0 ? da : std::max(a, da);
        *d = blit_frame::LerpColour(s, dv, e) | alpha << 24;
        return e != 0;
    }
};

template <BlitOp kOp> struct OpOf;
template <> struct OpOf<BlitOp::Copy> {
    using Type = CopyOp;
};
template <> struct OpOf<BlitOp::CopyMaxAlpha> {
    using Type = CopyMaxAlphaOp;
};
template <> struct OpOf<BlitOp::Blend> {
    using Type = BlendOp;
};
template <> struct OpOf<BlitOp::BlendMaxAlpha> {
    using Type = BlendMaxAlphaOp;
};

// The family as the kernel table registers it: operations 0 to 3, every filter, the portable level.
struct Family {
    static constexpr bool Serves(const KernelVariant& v)
    {
        return v.level == SimdLevel::Portable && int32_t(v.op) >= 0 && int32_t(v.op) <= 3;
    }

    template <KernelVariant V> static void Kernel(CQorvuSurface& dst)
    {
        blit_frame::PortableKernel<Rules, typename OpOf<V.op>::Type, V>(dst);
    }
};

} // namespace copy_blend
