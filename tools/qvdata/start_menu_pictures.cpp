#include "tools/qvdata/start_menu_pictures.h"

#include <algorithm>
#include <cmath>

#include "tools/qvdata/lettering.h"

namespace qvtool {
namespace {

uint32_t Mix(uint32_t a, uint32_t b, int t, int n)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int ca = int((a >> shift) & 0xFF), cb = int((b >> shift) & 0xFF);
        out |= uint32_t(ca + (cb - ca) * std::clamp(t, 0, std::max(n, 1)) / std::max(n, 1)) << shift;
    }
    return out;
}

uint32_t WithAlpha(uint32_t c, int alpha)
{
    return (c & 0xFFFFFFu) | uint32_t(std::clamp(alpha, 0, 255)) << 24;
}

// The caller's ARGB colour over the pixel, by the colour's own alpha.
void Over(Gt4vImage& image, int x, int y, uint32_t c)
{
    if (x < 0 || y < 0 || x >= image.width || y >= image.height) {
        return;
    }
    const int a = int(c >> 24);
    uint32_t& p = image.At(x, y);
    const int pa = int(p >> 24);
    const int outA = a + pa * (255 - a) / 255;
    if (outA == 0) {
        return;
    }
    uint32_t out = uint32_t(outA) << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        const int cc = int((c >> shift) & 0xFF), pc = int((p >> shift) & 0xFF);
        out |= uint32_t((cc * a + pc * pa * (255 - a) / 255) / outA) << shift;
    }
    p = out;
}

// Soft-edged flat clouds bunched towards the picture's outer top corner (left or right), clear
// elsewhere, so the panels under the corners still read.
void Clouds(Gt4vImage& image, int seed, bool right, uint32_t body, uint32_t rim)
{
    uint32_t state = uint32_t(seed) * 2654435761u + 1u;
    auto next = [&state](int n) {
        state = state * 1664525u + 1013904223u;
        return int((state >> 8) % uint32_t(std::max(n, 1)));
    };
    const int w = image.width, h = image.height;
    const int lobes = 9 + next(4);
    for (int l = 0; l < lobes; ++l) {
        const int along = next(w * 11 / 20);
        const int cx = right ? w - 1 - along : along, cy = h / 8 + next(h * 2 / 5);
        const int rx = std::max(16, w / 12 + next(w / 14)), ry = std::max(10, rx * 9 / 20);
        for (int y = std::max(0, cy - ry); y < std::min(h, cy + ry); ++y) {
            for (int x = std::max(0, cx - rx); x < std::min(w, cx + rx); ++x) {
                const double d = std::hypot(double(x - cx) / rx, double(y - cy) / ry);
                if (d < 0.94) {
                    Over(image, x, y, WithAlpha(Mix(0xFFFFFFFFu, body, y - cy + ry, 2 * ry), 150));
                } else if (d < 1.0) {
                    Over(image, x, y, rim);
                }
            }
        }
        // A curl inside the lobe.
        for (int a = 0; a < 540; ++a) {
            const double t = a * 3.14159265 / 180.0, k = 0.15 + 0.35 * a / 540.0;
            Over(image, cx + int(rx * k * std::cos(t)), cy + int(ry * k * std::sin(t)), rim);
        }
    }
}

// A picture's edges fade to clear over fade pixels.
void FadeEdges(Gt4vImage& image, int fade)
{
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const int edge = std::min({x, y, image.width - 1 - x, image.height - 1 - y});
            if (edge < fade) {
                uint32_t& c = image.At(x, y);
                c = WithAlpha(c, int((c >> 24) * uint32_t(edge) / uint32_t(fade)));
            }
        }
    }
}

void Fill(Gt4vImage& image, int x0, int y0, int x1, int y1, uint32_t c)
{
    for (int y = std::max(y0, 0); y < std::min(y1, image.height); ++y) {
        for (int x = std::max(x0, 0); x < std::min(x1, image.width); ++x) {
            Over(image, x, y, c);
        }
    }
}

void Disc(Gt4vImage& image, int cx, int cy, int r, uint32_t c)
{
    for (int y = cy - r; y <= cy + r; ++y) {
        for (int x = cx - r; x <= cx + r; ++x) {
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) {
                Over(image, x, y, c);
            }
        }
    }
}

// Parchment with a darker rim and faint fibres.
void Parchment(Gt4vImage& image, uint32_t light, uint32_t dark)
{
    const int w = image.width, h = image.height;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int edge = std::min({x, y, w - 1 - x, h - 1 - y});
            const int fibre = int(6 * std::sin(x * 0.013 + y * 0.071) + 4 * std::sin(x * 0.051 - y * 0.017));
            image.At(x, y) = Mix(dark, light, std::min(edge, 120) + fibre, 120);
        }
    }
}

// The land of the new game: sea, a coast, rivers, mountains and forty castle marks.
Gt4vImage DrawRealm(int w, int h)
{
    Gt4vImage image(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const double u = double(x) / w, v = double(y) / h;
            const double coast = 0.82 - 0.12 * std::sin(v * 7.0 + 0.5) - 0.05 * std::sin(v * 19.0);
            const double north = 0.10 + 0.05 * std::sin(u * 11.0);
            if (u > coast || v < north) {
                image.At(x, y) = Mix(0xFF20405Au, 0xFF10243Au, int(v * 100), 100);
            } else {
                const int tone = int(20 * std::sin(u * 23.0) * std::sin(v * 17.0));
                image.At(x, y) = Mix(0xFFD8C89Au, 0xFFA89060u, 50 + tone, 100);
            }
        }
    }
    // Rivers: two meandering blue lines from the hills to the sea.
    for (int r = 0; r < 2; ++r) {
        for (int x = int(w * 0.15); x < int(w * 0.85); ++x) {
            const double u = double(x) / w;
            const int y = int(h * (0.35 + 0.3 * r + 0.06 * std::sin(u * 13.0 + r * 2.0)));
            Fill(image, x, y - 2, x + 1, y + 3, 0xFF3A6A8Au);
        }
    }
    // Mountain ranges: dark triangles with light ridges.
    for (int m = 0; m < 18; ++m) {
        const int cx = int(w * (0.12 + 0.035 * m)), cy = int(h * (0.25 + 0.08 * std::sin(m * 1.7)));
        const int size = h / 14 + (m % 3) * h / 40;
        for (int y = 0; y < size; ++y) {
            Fill(image, cx - y, cy + y, cx + y, cy + y + 1, 0xFF6A5A40u);
            Over(image, cx - y, cy + y, 0xFFF0E8D0u);
        }
    }
    // Castle marks.
    uint32_t state = 40;
    for (int c = 0; c < 40; ++c) {
        state = state * 1664525u + 1013904223u;
        const int x = int(w * (0.10 + 0.62 * double((state >> 8) % 1000) / 1000.0));
        state = state * 1664525u + 1013904223u;
        const int y = int(h * (0.18 + 0.72 * double((state >> 8) % 1000) / 1000.0));
        Disc(image, x, y, 9, 0xFF401810u);
        Disc(image, x, y, 6, 0xFFC83020u);
    }
    return image;
}

Gt4vImage Cut(const Gt4vImage& whole, int x0, int y0, int w, int h)
{
    Gt4vImage out(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            out.At(x, y) = whole.pixels[size_t(y0 + y) * size_t(whole.width) + size_t(x0 + x)];
        }
    }
    return out;
}

// One line of lettering centred across the picture, its top at y plus a fixed margin below the
// decorations that cover the panel's top.
void DrawCentredLine(Gt4vImage& image, const std::string& fontPath, const std::u32string& text, int cell, int y,
                     uint32_t colour)
{
    DrawLettering(image, fontPath, text, cell, (image.width - int(text.size()) * cell) / 2, y + 150, colour);
}

// A preview panel: a picture ground, a title and a line under it.
Gt4vImage DrawPreview(int w, int h, int kind, const std::string& fontPath)
{
    Gt4vImage image(w, h);
    switch (kind) {
    case 0: { // the officer editor: parchment with three officers' silhouettes
        // The editor's pages lay this picture under their title plate and their choice buttons: the
        // lines stand below the plate at every size class, the silhouettes between the lines and the
        // buttons, and no crest reaches into the lower line.
        Parchment(image, 0xFFE8DCB8u, 0xFF8A7048u);
        for (int o = 0; o < 3; ++o) {
            const int cx = w / 2 + (o - 1) * w / 6, base = h - 150;
            const int r = h / 28 + (o == 1 ? h / 80 : 0);
            Fill(image, cx - r * 2, base - r * 3, cx + r * 2, base, 0xE0302418u); // shoulders
            Disc(image, cx, base - r * 4, r, 0xE0302418u);                        // head
            for (int y = 0; y < r; ++y) {                                         // helmet crest
                Fill(image, cx - r + y, base - r * 5 - y, cx + r - y, base - r * 5 - y + 1, 0xE0806020u);
            }
        }
        // Both the new officers and the faces: the face-edit menu stands on this picture too.
        DrawCentredLine(image, fontPath, U"武将編集", 96, 130, 0x402010);
        DrawCentredLine(image, fontPath, U"自分だけの武将を創り、武将の顔を選び直す", 40, 238, 0x503820);
        break;
    }
    case 1: { // online mode: a night map with lit links between far cities
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                image.At(x, y) = Mix(0xFF0A1430u, 0xFF1C2A50u, y, h);
            }
        }
        const int points[6][2] = {{200, 520}, {460, 300}, {760, 560}, {1020, 280}, {1240, 500}, {620, 420}};
        for (int a = 0; a < 6; ++a) {
            for (int b = a + 1; b < 6; b += 2) {
                const int steps = 400;
                for (int s = 0; s <= steps; ++s) {
                    const int x = points[a][0] + (points[b][0] - points[a][0]) * s / steps;
                    const int y = points[a][1] + (points[b][1] - points[a][1]) * s / steps;
                    Disc(image, x * w / 1426, y * h / 732, 2, 0xA0F0C060u);
                }
            }
            Disc(image, points[a][0] * w / 1426, points[a][1] * h / 732, 18, 0x60F0D080u);
            Disc(image, points[a][0] * w / 1426, points[a][1] * h / 732, 9, 0xFFFFF0C0u);
        }
        DrawCentredLine(image, fontPath, U"オンラインモード", 88, 50, 0xF8ECC8);
        DrawCentredLine(image, fontPath, U"遠く離れた君主と天下を競う", 40, 160, 0xE0C890);
        break;
    }
    default: { // saved games: a desk with a stack of record books
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                image.At(x, y) = Mix(0xFF4A2C18u, 0xFF20120Au, y + int(8 * std::sin(x * 0.02)), h);
            }
        }
        for (int b = 0; b < 6; ++b) {
            const int x0 = w / 2 - 260 + (b % 2) * 24, y0 = h - 110 - b * 62;
            Fill(image, x0, y0, x0 + 520, y0 + 56, 0xFF1C3048u + uint32_t(b) * 0x00060402u);
            Fill(image, x0, y0 + 4, x0 + 520, y0 + 8, 0xFFE0C890u);
            Fill(image, x0 + 60, y0 + 14, x0 + 100, y0 + 46, 0xFFF0E4C0u); // the title slip
        }
        DrawCentredLine(image, fontPath, U"続きから", 96, 50, 0xF8ECC8);
        DrawCentredLine(image, fontPath, U"書き留めた記録から戦いを再開する", 40, 170, 0xE0C890);
        break;
    }
    }
    FadeEdges(image, 48);
    return image;
}

struct EntryLook {
    uint32_t face, rim, letter;
    int shift, glow;
};
constexpr EntryLook kEntryLooks[3] = {
    {0xFF6A1C14u, 0xFFC8A060u, 0xF8E8C0, 0, 0},
    {0xFF8A2A1Cu, 0xFFF0D080u, 0xFFF8E0, 0, 1},
    {0xFF4A140Eu, 0xFFE0B870u, 0xF0D8A8, 2, 0},
};

struct Entry {
    int group;
    const char32_t* caption;
    int cell;
};
constexpr Entry kEntries[6] = {
    {1243, U"続きから", 16},   {1227, U"新しく始める", 13}, {1231, U"オンライン", 14},
    {1223, U"新武将登録", 14}, {1235, U"オプション", 14},   {1239, U"終了", 22},
};

// Image 1240 is the event window's proclamation banner: the quit entry takes 1241 and 1242 for its
// hover and down looks instead.
int QuitEntryLook(int group, int look)
{
    return group == 1239 && look > 0 ? group + 1 + look : group + look;
}

// A medallion over a clear ground: only its pixels take the mouse. Drawn at 5/8 of the button's
// 256 x 168 and scaled up, so the eighteen looks fit the image set's sheet.
Gt4vImage DrawEntry(const Entry& entry, const EntryLook& look, const std::string& fontPath)
{
    Gt4vImage image(160, 105);
    const int cx = 80 + look.shift, cy = 55 + look.shift, r = 44;
    for (int y = 0; y < 105; ++y) {
        for (int x = 0; x < 160; ++x) {
            const double d = std::hypot((x - cx) * 0.9, y - cy);
            if (look.glow != 0 && d >= r && d < r + 7) {
                Over(image, x, y, WithAlpha(0xFFE0A0u, int(160 * (r + 7 - d) / 7)));
            } else if (d < r - 4) {
                image.At(x, y) = Mix(look.face, 0xFF1A0806u, int(d), r);
            } else if (d < r - 1) {
                image.At(x, y) = look.rim;
            } else if (d < r) {
                image.At(x, y) = 0xFF100804u;
            }
        }
    }
    const int len = int(std::u32string(entry.caption).size());
    DrawLettering(image, fontPath, entry.caption, entry.cell, cx - len * entry.cell / 2, cy - entry.cell / 2,
                  look.letter);
    return image;
}

// The hover frame: a gold outline glowing inwards, clear in the middle; half the frame's 256 x 292
// (it scales up smoothly).
Gt4vImage DrawHighlightFrame()
{
    Gt4vImage image(128, 146);
    for (int y = 0; y < 146; ++y) {
        for (int x = 0; x < 128; ++x) {
            const int edge = std::min({x, y, 127 - x, 145 - y});
            if (edge < 2) {
                image.At(x, y) = 0xFFF0D080u;
            } else if (edge < 10) {
                image.At(x, y) = WithAlpha(0xFFE8B060u, 150 * (10 - edge) / 8);
            }
        }
    }
    return image;
}

Gt4vImage DrawEntryPlate()
{
    Gt4vImage image(132, 100);
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 132; ++x) {
            const double d = std::hypot((x - 65.5) * 0.76, y - 49.5);
            if (d < 46) {
                image.At(x, y) = d > 43 ? 0xFF4A3A24u : Mix(0xC0201810u, 0xC0080604u, int(d), 46);
            }
        }
    }
    return image;
}

struct ButtonLook {
    uint32_t top, bottom, rim;
};
constexpr ButtonLook kButtonLooks[4] = {
    {0xFF4A3018u, 0xFF1E120Au, 0xFFC8A060u},
    {0xFF6A4820u, 0xFF2E1C0Cu, 0xFFF0D080u},
    {0xFF3A2410u, 0xFF140C06u, 0xFFE0B870u},
    {0xFF3A3632u, 0xFF1C1A18u, 0xFF6C6660u},
};

// A rounded plate: a gradient, a rim and a dark outline.
void Plate(Gt4vImage& image, int marginX, int marginY, const ButtonLook& look)
{
    const int w = image.width, h = image.height, radius = 10;
    const int x0 = marginX, y0 = marginY, x1 = w - marginX, y1 = h - marginY;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const int dx = std::max({x0 + radius - x, 0, x - (x1 - 1 - radius)});
            const int dy = std::max({y0 + radius - y, 0, y - (y1 - 1 - radius)});
            if (dx * dx + dy * dy > radius * radius) {
                continue;
            }
            const int edge = std::min({x - x0, x1 - 1 - x, y - y0, y1 - 1 - y});
            uint32_t c = Mix(look.top, look.bottom, y - y0, y1 - y0 - 1);
            if (edge == 0 || dx * dx + dy * dy > (radius - 1) * (radius - 1)) {
                c = 0xFF100804u;
            } else if (edge <= 2) {
                c = look.rim;
            }
            image.At(x, y) = c;
        }
    }
}

void Plate(Gt4vImage& image, int margin, const ButtonLook& look)
{
    Plate(image, margin, margin, look);
}

// The face is as wide as the plate under it (128): the new-officer menu sets its seven buttons
// 130 pixels apart.
Gt4vImage DrawMenuButton(int k)
{
    Gt4vImage image(164, 116);
    const int pressed = k == 2 ? 2 : 0;
    Plate(image, 18 + pressed, 8 + pressed, kButtonLooks[k]);
    return image;
}

Gt4vImage DrawChipFrame(int k)
{
    Gt4vImage image(52, 52);
    Plate(image, 2, kButtonLooks[k]);
    return image;
}

Gt4vImage DrawHeading()
{
    Gt4vImage image(556, 48);
    Plate(image, 0, ButtonLook{0xF0402C18u, 0xF0201408u, 0xFFD0A860u});
    return image;
}

} // namespace

std::map<int, Gt4vImage> DrawStartMenuImages(const std::string& fontPath)
{
    std::map<int, Gt4vImage> drawn;
    // Normal, hover and down: the entries are never disabled, and image set 88 must stay within the
    // sheet the arenas that load it can hold.
    for (const Entry& entry : kEntries) {
        for (int k = 0; k < 3; ++k) {
            drawn.emplace(QuitEntryLook(entry.group, k), DrawEntry(entry, kEntryLooks[k], fontPath));
        }
    }
    // The large menu buttons (normal, hover, down, disabled), the new-force heading, the colour
    // swatch and the colour chips' four frames.
    for (int k = 0; k < 4; ++k) {
        drawn.emplace(1251 + k, DrawMenuButton(k));
        drawn.emplace(1256 + k, DrawChipFrame(k));
    }
    drawn.emplace(1255, Gt4vImage(32, 32, 0xFFFFFFFFu));
    drawn.emplace(1270, DrawHeading());
    drawn.emplace(1220, DrawHighlightFrame());
    drawn.emplace(1276, DrawEntryPlate());
    return drawn;
}

bool MakeStartMenuPictureResources(const std::string& fontPath, std::map<int, std::vector<uint8_t>>& stored,
                                   std::string& error)
{
    std::map<int, Gt4vImage> pictures;
    // The corners at the large layout's sizes; each its own cloud bank.
    constexpr int kCorners[4][2] = {{972, 604}, {472, 272}, {948, 604}, {552, 380}};
    for (int j = 0; j < 4; ++j) {
        Gt4vImage corner(kCorners[j][0], kCorners[j][1]);
        Clouds(corner, 11 + j, j >= 2, j % 2 == 0 ? 0xFFB89868u : 0xFFD8C090u, 0xC0F0D080u);
        FadeEdges(corner, 24);
        pictures.emplace(319 + j, std::move(corner));
    }
    // The collage: one realm cut into four, with the entry's words in its top left corner, where
    // the scenario page (which lays its map, texts and cards over the collage) leaves it clear.
    // Only the realm's outer edges fade, so the quarters meet without a seam.
    Gt4vImage realm = DrawRealm(1728, 832);
    DrawLettering(realm, fontPath, U"新しく始める", 80, 60, 20, 0x402010);
    DrawLettering(realm, fontPath, U"勢力を選び、四十の城を巡る戦いへ", 28, 64, 112, 0x503820);
    FadeEdges(realm, 6);
    const int cuts[4][4] = {{0, 0, 864, 280}, {864, 0, 864, 280}, {0, 280, 864, 552}, {864, 280, 864, 552}};
    for (int n = 0; n < 4; ++n) {
        pictures.emplace(334 + n, Cut(realm, cuts[n][0], cuts[n][1], cuts[n][2], cuts[n][3]));
    }
    pictures.emplace(338, DrawPreview(1726, 832, 0, fontPath));
    pictures.emplace(343, DrawPreview(1426, 732, 1, fontPath));
    pictures.emplace(346, DrawPreview(1426, 732, 2, fontPath));
    for (const auto& [id, picture] : pictures) {
        if (stored.count(id) != 0) {
            error = "start menu pictures: resource " + std::to_string(id) + " is taken";
            return false; // nothing written
        }
    }
    for (const auto& [id, picture] : pictures) {
        stored[id] = MakeGt4v({PaddedToPowersOfTwo(picture)});
    }
    return true;
}

} // namespace qvtool
