/*
 * Paints a leader's banner pixel by pixel and answers the small questions around it: the colour
 * pair, the animation column and the waving time. The composer walks the flag sheet, reads from
 * the uv map which cloth coordinate each pixel shows, and samples the colouring, highlight and
 * name pictures there, so these need not share the sheet's size. Nothing is kept between calls;
 * the caller provides the output buffer.
 */
#include "battle/sim/unit_banners.h"

#include <algorithm>

#include "platform/err_log_file.h"
#include "platform/ring_string_buffer.h"

namespace {

constexpr uint32_t L = kBannerTextLight;
constexpr uint32_t D = kBannerTextDark;

constexpr BannerColour kColours[kBannerColourCount] = {
    {0xFF2828E8, L}, {0xFF387800, L}, {0xFFD00028, L}, {0xFF8C6529, L}, {0xFF200070, L}, {0xFF5A5A5A, L},
    {0xFF20DEDF, D}, {0xFFE9E448, D}, {0xFFF59BB1, D}, {0xFF90D387, D}, {0xFF363636, L}, {0xFFF25E0C, L},
    {0xFFA285AC, D}, {0xFF5B1646, L}, {0xFF8F0017, L}, {0xFF89C731, D}, {0xFFC4437A, L}, {0xFF8591B9, D},
    {0xFFC5FF81, D}, {0xFF009979, D}, {0xFF463900, L}, {0xFF423A80, L}, {0xFF9C9C9C, D}, {0xFF736441, L},
    {0xFF005B9D, L}, {0xFFAA2B4F, D}, {0xFFF25151, L}, {0xFFC8A826, D}, {0xFFE68B19, D}, {0xFFC2A054, D},
    {0xFF932B77, L}, {0xFF770094, L}, {0xFF86461E, L}, {0xFF007150, L}, {0xFFF69964, D}, {0xFF12495C, L},
    {0xFF866BB7, D}, {0xFF008EC3, L}, {0xFF00A53C, L}, {0xFFEF344F, L}, {0xFFFFCD80, D}, {0xFFD8FF00, D},
    {0xFF70B577, D}, {0xFF005A48, L}, {0xFF7FA5CB, D}, {0xFF006FA8, L}, {0xFFB3801D, L}, {0xFF6EB7A6, L},
    {0xFF32FF32, D}, {0xFFF425F3, L}, {0xFF89810D, L}, {0xFF25F42C, L}, {0xFFBD8CAD, D}, {0xFFF89B88, D},
    {0xFFE5BC75, D}, {0xFFA5FF17, D}, {0xFF71FFFB, D}, {0xFFB34230, D}, {0xFFFF876F, D}, {0xFFAE86FF, D},
};

bool Usable(const BannerPixels& p)
{
    return p.pixels != nullptr && p.width > 0 && p.height > 0;
}

// The pixel at a cloth coordinate (0 to 65535 across the picture), truncated.
uint32_t SampleUv(const BannerPixels& p, uint32_t u, uint32_t v)
{
    return p.At(int(uint64_t(u) * uint32_t(p.width) / 65535), int(uint64_t(v) * uint32_t(p.height) / 65535));
}

int Channel(uint32_t c, int shift)
{
    return int((c >> shift) & 0xFF);
}

} // namespace

BannerColour GetBannerColour(int index)
{
    if (index < 0 || index >= kBannerColourCount) {
        LogLine(FormatScratchString(GetScratchRing(), "battle: banner colour %d is outside the table\n", index));
        return kColours[0];
    }
    return kColours[index];
}

int BannerColumnForDirection(int direction)
{
    // Half a turn of the twelve directions. The second +12 brings a negative remainder back into
    // 0-11: direction -7 gives -1, then 11.
    return ((direction + 6) % 12 + 12) % 12;
}

int32_t AdvanceBannerTime(int32_t time, int32_t ms, int32_t end)
{
    if (end <= 0) {
        return 0;
    }
    // Added in 64 bits so a long step cannot wrap. The time past the end is dropped: 950 plus 100
    // with an end of 1000 gives 0, not 50.
    int64_t t = int64_t(time) + std::max(ms, 0);
    return t >= end ? 0 : int32_t(t);
}

uint32_t BannerPixels::At(int x, int y) const
{
    // A coordinate of 65535 lands one past the edge: keep it on the picture.
    x = std::clamp(x, 0, width - 1);
    y = std::clamp(y, 0, height - 1);
    return pixels[size_t(y) * size_t(width) + size_t(x)];
}

int ComposeBanner(const BannerSources& src, int design, uint32_t bannerColour, uint32_t textColour, uint32_t* out)
{
    // Everything is checked before the first write, so out stays untouched on failure. The
    // highlight is demanded for design 0 alone because no other design samples it.
    if (out == nullptr || !Usable(src.sheet) || !Usable(src.uvMap) || !Usable(src.colouring) || !Usable(src.name) ||
        (design == 0 && !Usable(src.highlight))) {
        LogLine(FormatScratchString(GetScratchRing(), "battle: banner pictures missing for design %d\n", design));
        return 0;
    }
    const int w = src.sheet.width;
    const int h = src.sheet.height;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint32_t px = src.sheet.At(x, y);
            uint32_t uv = src.uvMap.At(int(int64_t(x) * src.uvMap.width / w), int(int64_t(y) * src.uvMap.height / h));
            uint32_t u = uv & 0xFFFF;
            uint32_t v = uv >> 16;
            int c[3] = {Channel(px, 16), Channel(px, 8), Channel(px, 0)};
            // The highlight wins over the colouring: a pixel under both loses its blue but is not
            // tinted.
            if (design == 0 && Channel(SampleUv(src.highlight, u, v), 16) != 0) {
                c[2] = 0;
            } else if (Channel(SampleUv(src.colouring, u, v), 16) != 0) {
                for (int i = 0; i < 3; ++i) {
                    // Multiplying keeps the sheet's shading: a channel of 200 under a banner
                    // channel of 40 becomes 31.
                    c[i] = c[i] * Channel(bannerColour, 16 - 8 * i) / 255;
                }
            }
            int a = Channel(SampleUv(src.name, u, v), 24);
            if (a != 0) {
                for (int i = 0; i < 3; ++i) {
                    // The name's alpha mixes the text colour over the cloth; at 255 the text
                    // replaces it.
                    c[i] = (c[i] * (255 - a) + Channel(textColour, 16 - 8 * i) * a) / 255;
                }
            }
            // The sheet's own alpha is kept, so the cloth's outline does not change.
            out[size_t(y) * size_t(w) + size_t(x)] = (px & 0xFF000000u) | uint32_t(std::min(c[0], 255)) << 16 |
                                                     uint32_t(std::min(c[1], 255)) << 8 | uint32_t(std::min(c[2], 255));
        }
    }
    return 1;
}
