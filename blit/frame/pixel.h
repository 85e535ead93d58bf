#pragma once

// Per-pixel arithmetic shared by the portable kernels.

#include <cstdint>

#if defined(__GNUC__)
#define QV_BLIT_INLINE inline __attribute__((always_inline))
#else
#define QV_BLIT_INLINE inline
#endif

namespace blit_frame {

// Each byte c scaled by the tint byte t at its position: min(255, (c * t) >> 6).
QV_BLIT_INLINE uint32_t TintPixel(uint32_t s, uint32_t tint)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t p = ((s >> shift) & 0xFF) * ((tint >> shift) & 0xFF);
        out |= (p >= 16320 ? 255u : p >> 6) << shift;
    }
    return out;
}

// Every channel, alpha included: (s * (a + 1) + d * (256 - a)) >> 8, two channels per product.
QV_BLIT_INLINE uint32_t LerpPixel(uint32_t s, uint32_t d, uint32_t a)
{
    const uint32_t ws = a + 1;
    const uint32_t wd = 256 - a;
    const uint32_t rb = (((s & 0x00FF00FFu) * ws + (d & 0x00FF00FFu) * wd) >> 8) & 0x00FF00FFu;
    const uint32_t ag = (((s >> 8) & 0x00FF00FFu) * ws + ((d >> 8) & 0x00FF00FFu) * wd) & 0xFF00FF00u;
    return rb | ag;
}

// Red, green and blue as LerpPixel; the alpha byte left 0.
QV_BLIT_INLINE uint32_t LerpColour(uint32_t s, uint32_t d, uint32_t a)
{
    const uint32_t ws = a + 1;
    const uint32_t wd = 256 - a;
    const uint32_t rb = (((s & 0x00FF00FFu) * ws + (d & 0x00FF00FFu) * wd) >> 8) & 0x00FF00FFu;
    const uint32_t g = (((s & 0x0000FF00u) * ws + (d & 0x0000FF00u) * wd) >> 8) & 0x0000FF00u;
    return rb | g;
}

// A weight with one truncation: (a * (k + 1) * (g + 1)) >> 16, folded to the factors the variant has (k the
// depth factor, g the global alpha; a missing factor counts as 255).
template <bool kGlobalAlpha, bool kDepthFactor>
QV_BLIT_INLINE uint32_t EffectiveAlpha(uint32_t a, uint32_t k, uint32_t g)
{
    if constexpr (kGlobalAlpha && kDepthFactor) {
        return (a * (k + 1) * (g + 1)) >> 16;
    } else if constexpr (kGlobalAlpha) {
        return (a * (g + 1)) >> 8;
    } else if constexpr (kDepthFactor) {
        return (a * (k + 1)) >> 8;
    } else {
        return a;
    }
}

// A source is in front when its 24-bit depth is not greater than the destination's.
QV_BLIT_INLINE bool DepthPasses(uint32_t zs, uint32_t zd)
{
    return (zs & 0xFFFFFFu) <= (zd & 0xFFFFFFu);
}

} // namespace blit_frame
