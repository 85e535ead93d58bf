// Whole-surface colour effects: straight loops through the pitch, two channels at a time where the
// arithmetic allows it.
#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "blit/surface.h"

namespace {

// Visits only the visible width; the padding pixels between width and pitch are neither read nor
// written.
template <class PixelFn> void ForEachPixel(uint32_t* pixels, int32_t width, int32_t height, int32_t pitch, PixelFn fn)
{
    if (pixels == nullptr) {
        return;
    }
    for (int32_t y = 0; y < height; ++y) {
        uint32_t* row = pixels + size_t(y) * pitch;
        for (int32_t x = 0; x < width; ++x) {
            row[x] = fn(row[x]);
        }
    }
}

// c' = (c * (256 - a) + t * (a + 1)) >> 8 on all four channels.
uint32_t MixToward(uint32_t c, uint32_t t, uint32_t a)
{
    // The weights sum to 257, so a channel peaks at 65535 and stays in its half for a from 0 to
    // 255. At a = 0 the result is c, at 255 it is t; c = 200, t = 100, a = 127 gives 38600 >> 8 =
    // 150.
    const uint32_t lo = (((c & 0x00FF00FFu) * (256 - a) + (t & 0x00FF00FFu) * (a + 1)) >> 8) & 0x00FF00FFu;
    const uint32_t hi = (((c >> 8) & 0x00FF00FFu) * (256 - a) + ((t >> 8) & 0x00FF00FFu) * (a + 1)) & 0xFF00FF00u;
    return lo | hi;
}

uint32_t Luma16(uint32_t c)
{
    // The weights sum to 65535, so the result is luma times almost 65536, and white shifted down
    // by 16 gives 254.
    return ((c >> 16) & 0xFF) * 19595 + ((c >> 8) & 0xFF) * 38469 + (c & 0xFF) * 7471;
}

int Clamp(int v, int lo, int hi)
{
    return std::min(std::max(v, lo), hi);
}

} // namespace

namespace {

uint32_t DarkenPixel(uint32_t c, uint32_t keep)
{
    const uint32_t lo = (((c & 0x00FF00FFu) * keep) >> 8) & 0x00FF00FFu;
    const uint32_t hi = (((c >> 8) & 0x00FF00FFu) * keep) & 0xFF00FF00u;
    return lo | hi;
}

} // namespace

void CQorvuSurface::Darken(int level)
{
    MarkChanged();
    // Level 0 keeps 256/256 and changes nothing; level 64 turns 200 into 200 * 192 >> 8 = 150.
    // Alpha is scaled like the colours.
    const uint32_t keep = uint32_t(256 - level);
#if defined(__SSE2__)
    // Four pixels at a time in 16-bit lanes: a byte times keep (at most 256) stays below 65,536,
    // so the low half of the product is the whole of it and the bytes come out as the loop's.
    if (m_pixels != nullptr && keep <= 256) {
        const __m128i zero = _mm_setzero_si128();
        const __m128i factor = _mm_set1_epi16(int16_t(keep));
        for (int32_t y = 0; y < m_height; ++y) {
            uint32_t* row = m_pixels + size_t(y) * m_pitch;
            int32_t x = 0;
            for (; x + 4 <= m_width; x += 4) {
                const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
                const __m128i lo = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(c, zero), factor), 8);
                const __m128i hi = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(c, zero), factor), 8);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), _mm_packus_epi16(lo, hi));
            }
            // Finishes the last one to three pixels of a row whose width is not a multiple of 4,
            // leaving the padding alone.
            for (; x < m_width; ++x) {
                row[x] = DarkenPixel(row[x], keep);
            }
        }
        return;
    }
#endif
    ForEachPixel(m_pixels, m_width, m_height, m_pitch, [keep](uint32_t c) { return DarkenPixel(c, keep); });
}

void CQorvuSurface::Lighten(int level)
{
    MarkChanged();
    const uint32_t keep = uint32_t(256 - level);
    // This is MixToward with a target of 255 in every channel, alpha included. At level 64, 100
    // becomes (100 * 192 + 16575) >> 8 = 139.
    const uint32_t add = uint32_t(255 * level + 255);
    const uint32_t addPair = add | (add << 16);
    ForEachPixel(m_pixels, m_width, m_height, m_pitch, [keep, addPair](uint32_t c) {
        // Each half stays below 65536: 255 * (256 - a) + 255 * a + 255 = 65535.
        const uint32_t lo = (((c & 0x00FF00FFu) * keep + addPair) >> 8) & 0x00FF00FFu;
        const uint32_t hi = (((c >> 8) & 0x00FF00FFu) * keep + addPair) & 0xFF00FF00u;
        return lo | hi;
    });
}

void CQorvuSurface::Desaturate(int amount)
{
    MarkChanged();
    const uint32_t a = uint32_t(amount);
    ForEachPixel(m_pixels, m_width, m_height, m_pitch, [a](uint32_t c) {
        const uint32_t g = Luma16(c) >> 16;
        // The target carries the pixel's own alpha, and mixing a value with itself returns it, so
        // alpha is unchanged.
        const uint32_t target = (c & 0xFF000000u) | g << 16 | g << 8 | g;
        return MixToward(c, target, a);
    });
}

void CQorvuSurface::SepiaTone(int amount)
{
    MarkChanged();
    const uint32_t a = uint32_t(amount);
    ForEachPixel(m_pixels, m_width, m_height, m_pitch, [a](uint32_t c) {
        const uint32_t y = Luma16(c);
        // The offsets are in luma's 16-bit fixed point. Each comparison comes before the result is
        // used, capping red at 255 and keeping green and blue from wrapping below 0. Grey 100
        // gives the target 120, 97, 58.
        const uint32_t r = y + 1311375 >= 0xFF0000u ? 255 : (y + 1311375) >> 16;
        const uint32_t g = y > 161218 ? (y - 161218) >> 16 : 0;
        const uint32_t b = y > 2705326 ? (y - 2705326) >> 16 : 0;
        const uint32_t target = (c & 0xFF000000u) | r << 16 | g << 8 | b;
        return MixToward(c, target, a);
    });
}

void CQorvuSurface::PremultiplyAlpha()
{
    MarkChanged();
    ForEachPixel(m_pixels, m_width, m_height, m_pitch, [](uint32_t c) {
        // Alpha 255 multiplies by 256 and keeps the colour; alpha 127 turns 200 into 100. As the
        // stored alpha is 0, a second run would turn every pixel to 0.
        const uint32_t b = (c >> 24) + 1;
        const uint32_t lo = (((c & 0x00FF00FFu) * b) >> 8) & 0x00FF00FFu;
        const uint32_t g = (((c & 0x0000FF00u) * b) >> 8) & 0x0000FF00u;
        return lo | g; // the alpha byte becomes 0
    });
}

void CQorvuSurface::RecolorHueRange(int saturationDelta, int hueLow, int hueHigh, int hueShift, int valueDelta)
{
    MarkChanged();
    const int sd = Clamp(saturationDelta, -256, 256);
    const int vd = Clamp(valueDelta, -255, 255);
    // Brings any shift into 1 to 719, so later remainders are never negative: -30 becomes 330.
    const int hs = hueShift % 360 + 360;
    static constexpr int kSector[8] = {0, 2, 4, 3, 0, 1, 5, 0};
    ForEachPixel(m_pixels, m_width, m_height, m_pitch, [=](uint32_t c) {
        const int ch[3] = {int((c >> 16) & 0xFF), int((c >> 8) & 0xFF), int(c & 0xFF)}; // R, G, B
        // Three comparisons give the order of the channels, and kSector maps it to a 60-degree
        // sector whose number yields the indices of the largest, smallest and difference channels.
        // 7 cannot occur, since it would need B < R < G < B.
        const int k = 4 * (ch[2] < ch[0]) + 2 * (ch[1] < ch[2]) + (ch[0] < ch[1]);
        const int m = kSector[k];
        const int maxIndex = ((m + 1) / 2) % 3;
        const int hi = ch[maxIndex];
        const int lo = ch[((m + 4) / 2) % 3];
        const int diff = ch[((m + 3) / 2) % 3] - ch[((m + 5) / 2) % 3];
        // The added 3 * 120 keeps the sum positive when diff is negative. Orange (255, 128, 0)
        // gives 30 + 360, hue 30. A grey has no hue of its own and is tested with the shift as its
        // hue.
        const int rawHue = hi == lo ? hs : diff * 60 / (hi - lo) + (maxIndex + 3) * 120;
        const int hue = rawHue % 360;
        // A low bound above the high one means a range through 0: 330 to 30 selects the reds.
        const bool inRange = hueLow <= hueHigh ? (hueLow <= hue && hue <= hueHigh) : (hue >= hueLow || hue <= hueHigh);
        if (!inRange) {
            return c;
        }
        const int h = (hi == lo ? hs : rawHue + hs) % 360;
        const int s = Clamp(hi == 0 ? sd : (hi - lo) * 256 / hi + sd, 0, 256);
        const int v = Clamp(hi + vd, 0, 255);
        const int i = h / 60;
        // The position inside the sector in 256ths: hue 90 gives sector 1 and 128.
        const int f = h * 256 / 60 - i * 256;
        const int e = f * s / 256;
        const int p = (256 - s) * v / 256;
        const int q = (256 - e) * v / 256;
        const int t = (e - s + 256) * v / 256;
        // Offsets 0, 4 and 2 read red, green and blue for the sector from one list. Orange shifted
        // by 90 lands on hue 120, sector 2, and becomes (0, 255, 0). Integer rounding applies even
        // with zero deltas: (255, 128, 0) comes back as (255, 127, 0).
        const int list[10] = {v, q, p, p, t, v, v, q, p, p};
        return (c & 0xFF000000u) | uint32_t(list[i]) << 16 | uint32_t(list[i + 4]) << 8 | uint32_t(list[i + 2]);
    });
}
