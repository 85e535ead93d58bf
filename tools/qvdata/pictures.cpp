#include "tools/qvdata/pictures.h"

#include <algorithm>

#include "host/bytes.h"
#include "tools/fontgen/glyph_font.h"
#include "tools/qvdata/gt4v_writer.h"

namespace qvtool {

const DigitStripSize kDigitStripSizes[10] = {
    {7, 16}, {10, 16}, {12, 12}, {10, 16}, {12, 12}, {18, 12}, {18, 12}, {8, 14}, {32, 32}, {12, 16},
};

namespace {

struct Rect {
    int x, y, w, h;
};

struct FrameLayout {
    int id;
    Rect slices[9];
    int count;
};

// The slice rectangles the screens cut these pictures into; the picture covers them all.
// clang-format off
const FrameLayout kFrameLayouts[] = {
    {168, {{0, 0, 152, 44}, {152, 0, 8, 44}, {160, 0, 32, 44}}, 3},
    {169, {{0, 0, 152, 44}, {152, 0, 8, 44}, {160, 0, 32, 44}}, 3},
    {170, {{0, 0, 152, 44}, {152, 0, 8, 44}, {160, 0, 32, 44}}, 3},
    {171, {{0, 0, 36, 12}, {36, 0, 8, 12}, {44, 0, 12, 12}, {0, 12, 36, 8}, {36, 12, 8, 8}, {44, 12, 12, 8},
           {0, 20, 36, 12}, {36, 20, 8, 12}, {44, 20, 12, 12}}, 9},
    {172, {{0, 0, 40, 32}, {40, 0, 8, 32}, {48, 0, 8, 32}}, 3},
    {173, {{0, 0, 8, 32}, {8, 0, 8, 32}, {16, 0, 40, 32}}, 3},
    {175, {{0, 0, 52, 8}, {52, 0, 52, 8}, {104, 0, 52, 8}}, 3},
    {176, {{0, 0, 28, 8}, {28, 0, 8, 8}, {36, 0, 28, 8}}, 3},
    {177, {{0, 0, 8, 8}, {0, 8, 8, 8}, {0, 16, 8, 8}}, 3},
    {179, {{0, 0, 8, 24}, {8, 0, 4, 24}, {12, 0, 20, 24}}, 3},
    {180, {{0, 0, 16, 8}, {0, 8, 16, 8}, {0, 16, 16, 8}}, 3},
    {191, {{0, 0, 12, 32}, {12, 0, 64, 32}, {76, 0, 72, 32}, {0, 32, 12, 64}, {12, 32, 64, 64}, {76, 32, 72, 64},
           {0, 96, 12, 12}, {12, 96, 64, 12}, {76, 96, 72, 12}}, 9},
    {194, {{0, 0, 76, 8}, {76, 0, 8, 8}, {84, 0, 40, 8}, {0, 8, 76, 8}, {76, 8, 8, 8}, {84, 8, 40, 8},
           {0, 16, 76, 8}, {76, 16, 8, 8}, {84, 16, 40, 8}}, 9},
};

// Text colours of the digit strips.
const uint32_t kDigitColours[10] = {
    0xFFFFFFFF, 0xFFF6E59F, 0xFFFF5D38, 0xFFB6F2FF, 0xFF96DCAF,
    0xFFFFFFFF, 0xFFFF9C60, 0xFFEFDFCE, 0xFFF7F74F, 0xFFFFDFBF,
};
// clang-format on

uint32_t Lerp(uint32_t a, uint32_t b, int t, int n)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int ca = int((a >> shift) & 0xFF);
        const int cb = int((b >> shift) & 0xFF);
        out |= uint32_t(ca + (cb - ca) * t / std::max(n, 1)) << shift;
    }
    return out;
}

// A panel over the used area: dark outline, a gold rim, a shaded body; corners cut by one pixel.
Gt4vImage DrawPanel(const FrameLayout& layout)
{
    int w = 0;
    int h = 0;
    for (int i = 0; i < layout.count; ++i) {
        w = std::max(w, layout.slices[i].x + layout.slices[i].w);
        h = std::max(h, layout.slices[i].y + layout.slices[i].h);
    }
    // Each of the three plain bars gets its own tint.
    const uint32_t tints[3] = {0xF0463220, 0xF0243446, 0xF0263C26};
    const uint32_t top = layout.id >= 168 && layout.id <= 170 ? tints[layout.id - 168] : tints[0];
    const uint32_t bottom = Lerp(top, 0xF0100C08, 1, 2);
    Gt4vImage image(NextPowerOfTwo(w), NextPowerOfTwo(h));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int d = std::min({x, y, w - 1 - x, h - 1 - y});
            const bool corner = (x == 0 || x == w - 1) && (y == 0 || y == h - 1);
            uint32_t p = Lerp(top, bottom, y, h - 1);
            if (corner) {
                p = 0;
            } else if (d == 0) {
                p = 0xFF1E140C;
            } else if (d == 1) {
                p = 0xFFC8A060;
            } else if (d == 2) {
                p = 0xFF6A4A2A;
            }
            image.At(x, y) = p;
        }
    }
    return image;
}

} // namespace

bool MakePictureResources(const std::string& fontPath, std::map<int, std::vector<uint8_t>>& stored, std::string& error)
{
    for (const FrameLayout& layout : kFrameLayouts) {
        stored[layout.id] = MakeGt4v({DrawPanel(layout)});
    }

    std::vector<Gt4vImage> strips;
    for (int n = 0; n < 10; ++n) {
        const DigitStripSize size = kDigitStripSizes[n];
        std::vector<uint8_t> coverage;
        if (!RenderTextCells(fontPath, U"0123456789", size.cellWidth, size.cellHeight, coverage, error)) {
            return false;
        }
        const int stripWidth = size.cellWidth * 10;
        Gt4vImage image(NextPowerOfTwo(stripWidth), NextPowerOfTwo(size.cellHeight));
        for (int y = 0; y < size.cellHeight; ++y) {
            for (int x = 0; x < stripWidth; ++x) {
                const uint8_t a = coverage[size_t(y) * size_t(stripWidth) + size_t(x)];
                image.At(x, y) = a == 0 ? 0 : (kDigitColours[n] & 0xFFFFFF) | uint32_t(a) << 24;
            }
        }
        strips.push_back(std::move(image));
    }
    stored[kDigitStripResourceId] = MakeGt4v(strips);
    return true;
}

namespace {

struct RawPictureLayout {
    int id, width, height;
    uint32_t top, bottom; // vertical gradient, 0xAARRGGBB
};

// Fictional backdrops: dusk over a plain, a night sky, a tall parchment, two bands of a town wall,
// the title's two skies and the plain backdrop of the start-up pages.
constexpr RawPictureLayout kRawPictures[] = {
    {300, 1920, 968, 0xFF2A3550, 0xFF6B5A3A},  {301, 1920, 968, 0xFF101828, 0xFF30283A},
    {302, 1920, 1440, 0xFF6E6048, 0xFFB8A47C}, {1085, 4, 128, 0xFF5A6470, 0xFF8A8678},
    // The title: a tall sky over the plain, and the start menu's dawn backdrop that rises into place.
    {359, 1920, 1924, 0xFF0C1430, 0xFF8A6A40},  {355, 1920, 1200, 0xFF3A2A20, 0xFF1A2438},
    {498, 1920, 1200, 0xFF202C40, 0xFF5A4A30},
    {1086, 4, 128, 0xFF8A8678, 0xFF4A4236},
};

std::vector<uint8_t> MakeRawGradient(const RawPictureLayout& spec)
{
    std::vector<uint8_t> bytes(size_t(spec.width) * size_t(spec.height) * 4);
    for (int y = 0; y < spec.height; ++y) {
        const uint32_t c = Lerp(spec.top, spec.bottom, y, spec.height - 1);
        uint8_t* row = bytes.data() + size_t(y) * size_t(spec.width) * 4;
        for (int x = 0; x < spec.width; ++x) {
            host::WriteLE32(row + x * 4, c); // B, G, R, A
        }
    }
    return bytes;
}

} // namespace

void MakeRawPictureResources(std::map<int, std::vector<uint8_t>>& stored)
{
    // Stored, not compressed: the readers take their rows in place from the pack.
    for (const RawPictureLayout& spec : kRawPictures) {
        stored[spec.id] = MakeRawGradient(spec);
    }
}

} // namespace qvtool
