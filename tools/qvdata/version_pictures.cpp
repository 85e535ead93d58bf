/*
 * Draws four small pictures pixel by pixel and hands them back in a map keyed by picture id. Two
 * of them start from a bevelled plate, and the other two put their lettering straight on the new
 * image. Shapes are painted before the lettering, because later drawing covers earlier pixels.
 * Text is centred by hand from the glyph count and size, so changing a string means changing its
 * count or x as well.
 */
#include "tools/qvdata/version_pictures.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "tools/qvdata/lettering.h"

namespace qvtool {
namespace {

constexpr int kCrest = 1148;
constexpr int kEmblem = 1147;
constexpr int kServiceCaption = 1146;
constexpr int kClosingLine = 1145;

// A plate with a bevelled gold edge, fading to transparent corners.
void Plate(Gt4vImage& image, uint32_t top, uint32_t bottom, uint32_t edge)
{
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            // The max avoids a division by zero for a plate one row high. With 152 rows, t is 0 at
            // row 0, 126 at row 75 and 255 at row 151.
            const int t = y * 255 / std::max(1, image.height - 1);
            auto lerp = [&](int shift) {
                return uint32_t(((int(top >> shift & 0xFF) * (255 - t)) + int(bottom >> shift & 0xFF) * t) / 255)
                       << shift;
            };
            // Alpha is always full here; the alpha bytes of top and bottom are ignored.
            uint32_t c = 0xFF000000u | lerp(16) | lerp(8) | lerp(0);
            // Distance to the nearest side, 0 on the outermost pixels: 0 and 1 take the plain edge
            // colour, 2 and 3 a blend of it.
            const int border = std::min(std::min(x, image.width - 1 - x), std::min(y, image.height - 1 - y));
            if (border < 2) {
                c = edge;
            } else if (border < 4) {
                c = BlendPixelOver(c, edge, 110);
            }
            image.At(x, y) = c;
        }
    }
}

Gt4vImage DrawCrest(const std::string& fontPath)
{
    Gt4vImage image(300, 152);
    Plate(image, 0xFF3A2614, 0xFF1A0E06, 0xFFC8A060);
    // A sun disc behind the name, the realm's old banner sign.
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const double d = std::hypot(x - 150.0, y - 70.0);
            if (d < 58) {
                // The weight falls from 90 at the centre to 32 at the rim, so the disc still ends
                // in a visible edge.
                image.At(x, y) = BlendPixelOver(image.At(x, y), 0xA03020, int(std::max(0.0, 90 - d)));
            }
        }
    }
    // Seven glyphs of 38 take 266 pixels, so the name starts at x 17 and is centred on 150.
    DrawLettering(image, fontPath, U"テルドラヴィン", 38, 150 - 7 * 38 / 2, 30, 0xF8E8C0);
    DrawLettering(image, fontPath, U"十二", 28, 150 - 28, 84, 0xE0B860);
    DrawLettering(image, fontPath, U"群雄割拠の四十城", 16, 150 - 8 * 16 / 2, 124, 0xD0C8B0);
    return image;
}

// The maker's eagle seal over its name in two lines.
Gt4vImage DrawEmblem(const std::string& fontPath)
{
    Gt4vImage image(124, 80);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const double d = std::hypot(x - 62.0, y - 15.0);
            // A ring between radius 12 and 15 around a filled disc; pixels further out are not
            // touched.
            if (d < 15 && d > 12) {
                image.At(x, y) = 0xFFC8A060;
            } else if (d <= 12) {
                image.At(x, y) = 0xFF402818;
            }
        }
    }
    // The link line runs under the picture's last rows: the lettering ends above it.
    DrawLettering(image, fontPath, U"鷲", 16, 54, 7, 0xF0D8A0);
    // Five glyphs of 16 take 80 pixels, so x 22 centres both lines on 62, the middle of the seal.
    DrawLettering(image, fontPath, U"ヴァルニク", 16, 22, 32, 0xF0E0C0);
    DrawLettering(image, fontPath, U"オストレル", 16, 22, 50, 0xF0E0C0);
    return image;
}

Gt4vImage DrawServiceCaption(const std::string& fontPath)
{
    Gt4vImage image(241, 32);
    Plate(image, 0xFF30402C, 0xFF18241A, 0xFF90B070);
    // Eleven glyphs of 20 leave 21 pixels, and integer division puts the start at x 10.
    DrawLettering(image, fontPath, U"オンライン対戦のご案内", 20, (241 - 11 * 20) / 2, 6, 0xF0F0E0);
    return image;
}

Gt4vImage DrawClosingLine(const std::string& fontPath)
{
    Gt4vImage image(456, 24);
    // Fifteen glyphs of 20 take 300 of 456 pixels, so the line starts at x 78.
    DrawLettering(image, fontPath, U"この物語はすべて架空のものです", 20, (456 - 15 * 20) / 2, 2, 0xE8E0D0);
    return image;
}

} // namespace

std::map<int, Gt4vImage> DrawVersionPictures(const std::string& fontPath)
{
    std::map<int, Gt4vImage> out;
    out.emplace(kCrest, DrawCrest(fontPath));
    out.emplace(kEmblem, DrawEmblem(fontPath));
    out.emplace(kServiceCaption, DrawServiceCaption(fontPath));
    out.emplace(kClosingLine, DrawClosingLine(fontPath));
    return out;
}

} // namespace qvtool
