/*
 * Paints the pictures of the option and tie-in pages pixel by pixel and gathers them by id. A few
 * shared painters (a colour blend, a rounded plate, a night landscape, an edge fade) are layered
 * by one function per picture, ground first and lettering last, because later steps paint over
 * earlier ones. Plate and ground colours carry alpha in the top byte, while lettering colours are
 * written without one. One entry point returns the images as drawn; the other packs its pictures
 * as resources and leaves the caller's map alone when an id is taken.
 */
#include "tools/qvdata/tie_in_pictures.h"

#include <algorithm>
#include <cmath>

#include "tools/qvdata/lettering.h"

namespace qvtool {
namespace {

// Blends two colours byte by byte, alpha included, at t parts of n: t 0 gives a and t n gives b.
// Keep t within 0..n, or a channel can leave 0..255 and spill into its neighbour. From 0x4A to
// 0x1E at 50 of 100 a channel becomes 74 - 22 = 52.
uint32_t Mix(uint32_t a, uint32_t b, int t, int n)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int ca = int((a >> shift) & 0xFF), cb = int((b >> shift) & 0xFF);
        // The max keeps a one-row gradient (n 0) from dividing by zero.
        out |= uint32_t(ca + (cb - ca) * t / std::max(n, 1)) << shift;
    }
    return out;
}

// A rounded plate inset by margin: a vertical gradient, a gold rim and a dark outline.
void Plate(Gt4vImage& image, int w, int h, int margin, uint32_t top, uint32_t bottom, uint32_t rim)
{
    // Top and bottom lose only half the margin: a 164 x 116 card with margin 12 fills x 12..151
    // and y 6..109.
    const int x0 = margin, y0 = margin / 2, x1 = w - margin, y1 = h - margin / 2;
    const int radius = 10;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            // Distances outside the rectangle shrunk by the radius. Away from the corners one of
            // them is 0 and the other at most 10, so only corner pixels can fail the circle test:
            // at the very corner 100 + 100 exceeds 100 and the pixel is left as it was.
            const int dx = std::max({x0 + radius - x, 0, x - (x1 - 1 - radius)});
            const int dy = std::max({y0 + radius - y, 0, y - (y1 - 1 - radius)});
            if (dx * dx + dy * dy > radius * radius) {
                continue;
            }
            const int edge = std::min({x - x0, x1 - 1 - x, y - y0, y1 - 1 - y});
            uint32_t c = Mix(top, bottom, y - y0, y1 - y0 - 1);
            // The edge distance knows only the straight sides; the second test carries the dark
            // outline round the corners, between radius 9 and 10.
            if (edge == 0 || dx * dx + dy * dy > (radius - 1) * (radius - 1)) {
                c = 0xFF100804;
            } else if (edge <= 2) {
                c = rim;
            }
            image.At(x, y) = c;
        }
    }
}

// The colours of one card state. The shift moves the lettering right and down and also widens the
// plate's margin, so with shift 2 the plate shrinks to x 14..149 while its text sinks.
struct CardLook {
    uint32_t top, bottom, rim, letter;
    int shift;
};
constexpr CardLook kCardLooks[4] = {
    {0xFF4A3018, 0xFF1E120A, 0xFFC8A060, 0xF8E8C0, 0},
    {0xFF6A4820, 0xFF2E1C0C, 0xFFF0D080, 0xFFF4D8, 0},
    {0xFF3A2410, 0xFF140C06, 0xFFE0B870, 0xF0D8A8, 2},
    {0xFF3A3632, 0xFF1C1A18, 0xFF6C6660, 0x908880, 0},
};

// A card owns three consecutive ids from first on, one per look, so the first ids must lie at
// least 3 apart.
struct Card {
    int first;
    const char32_t* name;
    const char32_t* sub;
};
constexpr Card kCards[] = {
    {1308, U"実績", U"戦績の記録"},     {1284, U"連動", U"ペラゴン"},     {1296, U"書籍", U"物語集"},
    {1288, U"携帯", U"ポケットラーク"}, {1300, U"設定", U"遊び方と画面"},
};

Gt4vImage DrawCard(const Card& card, const CardLook& look, const std::string& fontPath)
{
    Gt4vImage image(164, 116);
    Plate(image, 164, 116, 12 + look.shift, look.top, look.bottom, look.rim);
    // One char32_t is one character here, so len counts characters. At 14 pixels each, five of
    // them start at 82 - 35 = 47, centred on the card's middle. The name's fixed start suits
    // exactly two characters of 36.
    const int len = int(std::u32string(card.sub).size());
    DrawLettering(image, fontPath, card.name, 36, 82 - 36 + look.shift, 20 + look.shift, look.letter);
    DrawLettering(image, fontPath, card.sub, 14, 82 - len * 7 + look.shift, 72 + look.shift, look.letter);
    return image;
}

// As large as a card picture, but with margin 8 its plate reaches 4 pixels further out at each
// side than a card's at rest. The ground is translucent, the rim opaque.
Gt4vImage DrawSocket()
{
    Gt4vImage image(164, 116);
    Plate(image, 164, 116, 8, 0xC0080604, 0xC0201810, 0xFF4A3A24);
    return image;
}

// A night landscape: sky gradient, two ridges of hills and a moon.
void Landscape(Gt4vImage& image, int w, int h, uint32_t skyTop, uint32_t skyBottom, uint32_t far, uint32_t near)
{
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            image.At(x, y) = Mix(skyTop, skyBottom, y, h - 1);
        }
    }
    // Sized by the height alone, so the moon stays round in any format. Its lowest point, 0.38 of
    // the height, lies above the highest possible far ridge at 0.45, so the hills never cut into
    // it.
    const double moonX = w * 0.78, moonY = h * 0.28, moonR = h * 0.1;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (std::hypot(x - moonX, y - moonY) < moonR) {
                image.At(x, y) = 0xFFF0E4C0;
            }
        }
    }
    for (int x = 0; x < w; ++x) {
        // Running t from 0 to 1 over the width gives the ridges the same shape at any size. The
        // sines keep the far ridge between 0.45 and 0.79 of the height and the near one between
        // 0.68 and 0.92.
        const double t = double(x) / w;
        const int farTop = int(h * (0.62 - 0.12 * std::sin(t * 9.0 + 1.3) - 0.05 * std::sin(t * 23.0)));
        const int nearTop = int(h * (0.80 - 0.08 * std::sin(t * 5.0 + 0.4) - 0.04 * std::sin(t * 17.0 + 2.0)));
        for (int y = std::max(farTop, 0); y < h; ++y) {
            image.At(x, y) = y >= nearTop ? near : far;
        }
    }
}

// The edges of a picture fade to clear over fade pixels.
void FadeEdges(Gt4vImage& image, int w, int h, int fade)
{
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int edge = std::min({x, y, w - 1 - x, h - 1 - y});
            if (edge < fade) {
                const uint32_t c = image.At(x, y);
                // Scales the alpha the pixel already has and keeps its colour: with fade 60 an
                // opaque pixel 15 from the edge gets 255 * 15 / 60 = 63, and the outermost one
                // gets 0.
                const uint32_t a = ((c >> 24) * uint32_t(edge)) / uint32_t(fade);
                image.At(x, y) = (c & 0xFFFFFF) | a << 24;
            }
        }
    }
}

Gt4vImage DrawMark(bool obtained, const std::string& fontPath)
{
    Gt4vImage image(56, 56);
    for (int y = 0; y < 56; ++y) {
        for (int x = 0; x < 56; ++x) {
            // 27.5 is the middle of pixels 0..55, which keeps the ring symmetric. Pixels 26 or
            // more away stay unpainted.
            const double d = std::hypot(x - 27.5, y - 27.5);
            if (d < 26 && d > 22) {
                image.At(x, y) = obtained ? 0xFFC83020 : 0xFF5A5650;
            } else if (d <= 22 && obtained) {
                image.At(x, y) = 0xE0A02818;
            } else if (d <= 22) {
                image.At(x, y) = 0x60302C28;
            }
        }
    }
    DrawLettering(image, fontPath, obtained ? U"済" : U"未", 28, 14, 14, obtained ? 0xFFF0D0 : 0x908880);
    return image;
}

Gt4vImage DrawColumnPicture(int kind, const std::string& fontPath)
{
    Gt4vImage image(64, 64);
    Plate(image, 64, 64, 2, kind == 0 ? 0xFF284868 : 0xFF683828, 0xFF101820, 0xFFC8A060);
    DrawLettering(image, fontPath, kind == 0 ? U"公" : U"贈", 36, 14, 12, 0xF8E8C0);
    return image;
}

Gt4vImage DrawSiblingBanner(const std::string& fontPath)
{
    Gt4vImage image(1016, 80);
    Plate(image, 1016, 80, 0, 0xFF30406A, 0xFF141C30, 0xFFC8A060);
    // Thirteen characters of 36 pixels, so half the text is 13 * 18 and the line is centred on
    // 508. Change the count along with the text.
    DrawLettering(image, fontPath, U"姉妹作『ペラゴン』連動企画", 36, 508 - 13 * 18, 20, 0xF8ECC8);
    return image;
}

Gt4vImage DrawBookBanner(const std::string& fontPath)
{
    Gt4vImage image(640, 288);
    Landscape(image, 640, 288, 0xFF0C1024, 0xFF3A3050, 0xFF1C1828, 0xFF0C0A12);
    // A castle on the near hill: walls, a keep under two roofs, lit windows.
    auto fill = [&image](int x0, int y0, int x1, int y1, uint32_t c) {
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                image.At(x, y) = c;
            }
        }
    };
    fill(420, 206, 600, 250, 0xFF080610);
    fill(470, 150, 550, 206, 0xFF0A0814);
    for (int y = 0; y < 24; ++y) { // the roofs, wider at their eaves
        // This roof fills rows 126..149, its widest row resting on the keep's top at 150. The
        // upper roof advances at y / 2, so it fills only rows 100..111, each painted twice.
        fill(460 - y / 2, 126 + y, 560 + y / 2, 127 + y, 0xFF120C1C);
        fill(490 - y / 3, 100 + y / 2, 530 + y / 3, 101 + y / 2, 0xFF120C1C);
    }
    for (int w = 0; w < 4; ++w) {
        fill(482 + w * 16, 166, 490 + w * 16, 178, 0xFFF0C060);
    }
    DrawLettering(image, fontPath, U"ハロウディープ", 48, 60, 60, 0xF8ECC8);
    DrawLettering(image, fontPath, U"四十城群雄伝", 28, 64, 130, 0xE0C080);
    DrawLettering(image, fontPath, U"書き下ろし物語集", 20, 66, 176, 0xD0C8B0);
    return image;
}

// A lacquered post or beam: dark red wood, gold edges and a band of cloud scrolls.
Gt4vImage DrawTimber(int w, int h, uint32_t wood, int seed)
{
    Gt4vImage image(w, h);
    const bool upright = h > w;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Measuring across and along the timber lets the same formulas serve posts and beams.
            const int across = upright ? x : y, span = upright ? w : h;
            const int along = upright ? y : x;
            // Full wood colour in the middle, darkest at both sides: with span 140, across 70
            // gives 0 of 140 and across 0 gives 140 of 140.
            uint32_t c = Mix(wood, 0xFF0C0604, std::abs(across * 2 - span), span);
            // The seed shifts the wave, so pieces of equal size and wood differ in grain. At most
            // 8 parts of 40 go to black.
            const int grain = int(8 * std::sin(along * 0.05 + across * 0.3 + seed));
            c = Mix(c, 0xFF000000, std::abs(grain), 40);
            const int edge = std::min(across, span - 1 - across);
            if (edge < 3) {
                c = 0xFFC8A060;
            } else if (edge < 5) {
                c = 0xFF604020;
            }
            // Cloud scrolls every 120 pixels along the timber.
            const int cx = upright ? w / 2 : (along / 120) * 120 + 60, cy = upright ? (along / 120) * 120 + 60 : h / 2;
            const double r = std::hypot(x - cx, y - cy);
            // Capped at 36, so each ring stays inside its own 120 pixel section even on wide
            // timber.
            const double ring = std::min(span, 120) * 0.3;
            if (std::abs(r - ring) < 2.0) {
                c = 0xFFD8B070;
            }
            image.At(x, y) = c;
        }
    }
    // The outermost pixel turns clear and the next gets alpha 127, which leaves one of the three
    // gold edge pixels fully opaque.
    FadeEdges(image, w, h, 2);
    return image;
}

Gt4vImage DrawBottomBand()
{
    Gt4vImage image(1920, 324);
    for (int y = 0; y < 324; ++y) {
        // Opacity grows downward from the top and is full from row 108 on, where 40 + 216 passes
        // 255. The gold line takes this alpha too, so it is faint.
        const uint32_t alpha = uint32_t(std::min(255, 40 + y * 2));
        for (int x = 0; x < 1920; ++x) {
            uint32_t c = Mix(0xFF2A1C10, 0xFF0A0604, y, 323);
            if (y >= 4 && y < 7) {
                c = 0xFFC8A060;
            }
            image.At(x, y) = (c & 0xFFFFFF) | (y < 4 ? 0 : alpha) << 24;
        }
    }
    return image;
}

Gt4vImage DrawCentrePanel(const std::string& fontPath)
{
    Gt4vImage image(1726, 832);
    Landscape(image, 1726, 832, 0xFF182848, 0xFF8A6A48, 0xFF3A3A4A, 0xFF1C1A20);
    FadeEdges(image, 1726, 832, 60);
    // Below the page's title plate, which stands over the panel's top from y 178 to 264.
    DrawLettering(image, fontPath, U"設定と連動", 72, 863 - 5 * 36, 290, 0xF8ECC8);
    return image;
}

// The panel indexes both tables unchecked and must be 0..3.
Gt4vImage DrawPanelPicture(int panel, const std::string& fontPath)
{
    static constexpr uint32_t kGrounds[4] = {0xFF3A5A78, 0xFF5A4A30, 0xFF6A2A20, 0xFF3A4A30};
    static constexpr const char32_t* kSigns[4] = {U"便", U"城", U"戦", U"史"};
    Gt4vImage image(128, 128);
    Plate(image, 128, 128, 2, kGrounds[panel], 0xFF100C08, 0xFFC8A060);
    DrawLettering(image, fontPath, kSigns[panel], 72, 28, 24, 0xF8ECC8);
    return image;
}

} // namespace

std::map<int, Gt4vImage> DrawTieInImages(const std::string& fontPath)
{
    std::map<int, Gt4vImage> drawn;
    drawn.emplace(1278, DrawSocket());
    // Normal, hover and down: the cards are never disabled, and image set 88 must stay one sheet of
    // 1024 x 1024 for the arenas that load it.
    for (const Card& card : kCards) {
        // k picks both the look and the id: card 1308 in look 1 becomes image 1309. emplace keeps
        // the first image of an id, so an overlapping id would silently lose the later one.
        for (int k = 0; k < 3; ++k) {
            drawn.emplace(card.first + k, DrawCard(card, kCardLooks[k], fontPath));
        }
    }
    drawn.emplace(1316, DrawSiblingBanner(fontPath));
    drawn.emplace(1319, DrawBookBanner(fontPath));
    drawn.emplace(2497, DrawMark(false, fontPath));
    drawn.emplace(2501, DrawMark(true, fontPath));
    drawn.emplace(2499, DrawColumnPicture(0, fontPath));
    drawn.emplace(2500, DrawColumnPicture(1, fontPath));
    return drawn;
}

// Works in two passes: everything is drawn into a local map and every id is checked before the
// first write, so on false stored is unchanged and error names the lowest taken id.
bool MakeTieInPictureResources(const std::string& fontPath, std::map<int, std::vector<uint8_t>>& stored,
                               std::string& error)
{
    std::map<int, Gt4vImage> pictures;
    // Side pieces at the large layout's sizes: the outer and inner posts, the top beams, the brackets
    // and the two low blocks beside the bottom band.
    struct Piece {
        int id, w, h;
        uint32_t wood;
    };
    constexpr Piece kPieces[] = {
        {311, 140, 968, 0xFF6A1C14}, {312, 192, 968, 0xFF501810}, {313, 868, 224, 0xFF5A1A12},
        {314, 208, 148, 0xFF7A3018}, {329, 192, 116, 0xFF4A1A10}, {315, 140, 968, 0xFF6A1C14},
        {316, 192, 968, 0xFF501810}, {317, 868, 224, 0xFF5A1A12}, {318, 188, 148, 0xFF7A3018},
        {330, 336, 116, 0xFF4A1A10},
    };
    int seed = 0;
    for (const Piece& piece : kPieces) {
        // Seeds follow the table's order, so inserting a piece changes the grain of all pieces
        // after it.
        pictures.emplace(piece.id, DrawTimber(piece.w, piece.h, piece.wood, seed++));
    }
    pictures.emplace(328, DrawBottomBand());
    pictures.emplace(345, DrawCentrePanel(fontPath));
    for (int panel = 0; panel < 4; ++panel) {
        pictures.emplace(351 + panel, DrawPanelPicture(panel, fontPath));
    }
    for (const auto& [id, picture] : pictures) {
        if (stored.count(id) != 0) {
            error = "tie-in pictures: resource " + std::to_string(id) + " is taken";
            return false; // nothing written
        }
    }
    for (const auto& [id, picture] : pictures) {
        stored[id] = MakeGt4v({PaddedToPowersOfTwo(picture)});
    }
    return true;
}

} // namespace qvtool
