/*
 * Rasterises one line of text into a coverage buffer, then composites it twice onto an ARGB image:
 * first as a dark shadow, then in the letter colour. The centred variant only works out the top
 * left corner and hands over.
 */
#include "tools/qvdata/lettering.h"

#include <vector>

#include "tools/fontgen/glyph_font.h"

namespace qvtool {
uint32_t BlendPixelOver(uint32_t under, uint32_t colour, int alpha)
{
    const int ua = int(under >> 24);
    // Opaque ground stays opaque: alpha 128 over 255 gives 128 + 255 * 127 / 255 = 255.
    const int oa = alpha + ua * (255 - alpha) / 255;
    // Nothing visible on either side; leaving here also keeps mix from dividing by zero.
    if (oa == 0) {
        return 0;
    }
    auto mix = [&](int shift) {
        const int u = int(under >> shift & 0xFF), c = int(colour >> shift & 0xFF);
        return uint32_t((c * alpha + u * ua * (255 - alpha) / 255) / oa) << shift;
    };
    return uint32_t(oa) << 24 | mix(16) | mix(8) | mix(0);
}

bool DrawLettering(Gt4vImage& image, const std::string& fontPath, const std::u32string& text, int cell, int left,
                   int top, uint32_t colour)
{
    std::vector<uint8_t> coverage;
    std::string error;
    if (fontPath.empty() || !RenderTextCells(fontPath, text, cell, cell, coverage, error)) {
        return false;
    }
    const int width = cell * int(text.size());
    // The shadow, one pixel right and down at three quarters strength, must go first so the
    // letters cover it.
    for (int pass = 0; pass < 2; ++pass) {
        for (int y = 0; y < cell; ++y) {
            for (int x = 0; x < width; ++x) {
                const int a = coverage[size_t(y) * size_t(width) + size_t(x)];
                const int px = left + x + (pass == 0 ? 1 : 0), py = top + y + (pass == 0 ? 1 : 0);
                // Clipping each pixel lets text start at a negative corner, as centred text wider
                // than the picture does.
                if (a == 0 || px < 0 || py < 0 || px >= image.width || py >= image.height) {
                    continue;
                }
                image.At(px, py) =
                    BlendPixelOver(image.At(px, py), pass == 0 ? 0x000000u : colour, pass == 0 ? a * 3 / 4 : a);
            }
        }
    }
    return true;
}

bool DrawCentredLettering(Gt4vImage& image, const std::string& fontPath, const std::u32string& text, int cell,
                          uint32_t colour, int shift)
{
    const int width = cell * int(text.size());
    return DrawLettering(image, fontPath, text, cell, (image.width - width) / 2 + shift,
                         (image.height - cell) / 2 + shift, colour);
}

} // namespace qvtool
