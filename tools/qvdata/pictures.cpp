#include "tools/qvdata/pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "event/ev_map_view.h"
#include "frontend/startup/logo_sequence.h"
#include "host/bytes.h"
#include "tools/fontgen/glyph_font.h"
#include "tools/qvdata/gt4v_writer.h"
#include "tools/qvdata/lettering.h"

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

// Strips 2 and 4 have 12-wide cells but are laid at a step of 7 or 8 (the battle's troop, morale,
// cost and gauge figures): each digit keeps to its cell's first seven columns, so a run of five
// stays on its card, and is edged in black, as it stands over a face.
bool IsPackedDigitStrip(int n)
{
    return n == 2 || n == 4;
}

void PackDigitsLeft(std::vector<uint8_t>& coverage, int cellW, int cellH)
{
    const int stride = cellW * 10;
    for (int d = 0; d < 10; ++d) {
        int first = cellW;
        int last = -1;
        for (int y = 0; y < cellH; ++y) {
            for (int x = 0; x < cellW; ++x) {
                if (coverage[size_t(y) * size_t(stride) + size_t(d * cellW + x)] != 0) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
            }
        }
        // One column left free for the edge on either side, unless the digit is too wide for both.
        const int start = std::clamp(5 - (last - first), 0, 1);
        const int shift = first - start;
        if (first == cellW || shift <= 0) {
            continue;
        }
        for (int y = 0; y < cellH; ++y) {
            uint8_t* row = coverage.data() + size_t(y) * size_t(stride) + size_t(d * cellW);
            for (int x = 0; x < cellW; ++x) {
                row[x] = x + shift < cellW ? row[x + shift] : 0;
            }
        }
    }
}

void OutlineDigits(Gt4vImage& image, int cellW, int cellH)
{
    Gt4vImage inked = image; // the ink before any edge is laid
    const int stripWidth = cellW * 10;
    for (int y = 0; y < cellH; ++y) {
        for (int x = 0; x < stripWidth; ++x) {
            if (inked.At(x, y) >> 24 >= 0x80) {
                continue;
            }
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy) {
                for (int dx = -1; dx <= 1 && !near; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    // Within the digit's own cell: an edge never spills into the next.
                    near = nx >= 0 && ny >= 0 && nx < stripWidth && ny < cellH && nx / cellW == x / cellW &&
                           inked.At(nx, ny) >> 24 >= 0x80;
                }
            }
            if (near) {
                image.At(x, y) = 0xFF100808;
            }
        }
    }
}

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

// The city screen's bird: eight frames of 36 x 36 in one row, the wings beating once over them.
Gt4vImage DrawBirdStrip()
{
    constexpr int kFrame = 36;
    constexpr int kFrames = 8;
    const double pi = std::acos(-1.0);
    Gt4vImage strip(NextPowerOfTwo(kFrame * kFrames), NextPowerOfTwo(kFrame));
    for (int f = 0; f < kFrames; ++f) {
        const double lift = std::sin(2 * pi * f / kFrames) * 0.7; // wing angle, radians
        for (int y = 0; y < kFrame; ++y) {
            for (int x = 0; x < kFrame; ++x) {
                const double dx = x - 17.5, dy = y - 17.5;
                bool on = (dx * dx) / 20.0 + (dy * dy) / 4.0 <= 1.0;           // the body
                on = on || (dx > 3.5 && dx < 7.5 && std::abs(dy + 0.5) < 1.5); // the head, flying right
                for (int side = -1; side <= 1; side += 2) {
                    // A wing from the body's middle, bent at its tip.
                    const double along = -dy * side;
                    if (along < 1.0 || along > 14.0) {
                        continue;
                    }
                    const double axisX = -along * std::sin(lift) * 0.9 - (along > 9.0 ? (along - 9.0) * 0.6 : 0.0);
                    const double half = 2.2 - along * 0.12;
                    on = on || std::abs(dx - axisX) < half;
                }
                if (on) {
                    strip.At(f * kFrame + x, y) = 0xF0282420u;
                }
            }
        }
    }
    return strip;
}

// A soft oval of light laid additively over a unit's plate, reaching a little past its ends:
// brightest in the middle, fading to nothing at the oval's edge.
Gt4vImage DrawLabelHighlight(uint32_t rgb)
{
    constexpr int kW = 256, kH = 64;
    Gt4vImage image(kW, kH);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const double u = (x + 0.5) / kW * 2 - 1;
            const double v = (y + 0.5) / kH * 2 - 1;
            const double k = 1.0 - (u * u + v * v);
            if (k <= 0) {
                continue;
            }
            const uint32_t a = uint32_t(k * 200.0);
            image.At(x, y) = a << 24 | Lerp(0, rgb & 0xFFFFFF, int(a), 255);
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
    stored[kBirdStripResourceId] = MakeGt4v({DrawBirdStrip()});

    std::vector<Gt4vImage> strips;
    for (int n = 0; n < 10; ++n) {
        const DigitStripSize size = kDigitStripSizes[n];
        std::vector<uint8_t> coverage;
        if (!RenderTextCells(fontPath, U"0123456789", size.cellWidth, size.cellHeight, coverage, error)) {
            return false;
        }
        const int stripWidth = size.cellWidth * 10;
        if (IsPackedDigitStrip(n)) {
            PackDigitsLeft(coverage, size.cellWidth, size.cellHeight);
        }
        Gt4vImage image(NextPowerOfTwo(stripWidth), NextPowerOfTwo(size.cellHeight));
        for (int y = 0; y < size.cellHeight; ++y) {
            for (int x = 0; x < stripWidth; ++x) {
                const uint8_t a = coverage[size_t(y) * size_t(stripWidth) + size_t(x)];
                image.At(x, y) = a == 0 ? 0 : (kDigitColours[n] & 0xFFFFFF) | uint32_t(a) << 24;
            }
        }
        if (IsPackedDigitStrip(n)) {
            OutlineDigits(image, size.cellWidth, size.cellHeight);
        }
        strips.push_back(std::move(image));
    }
    stored[kDigitStripResourceId] = MakeGt4v(strips);
    // Own main army, own allies, enemy main army, enemy allies, and the fifth.
    constexpr uint32_t kHighlightColours[5] = {0x60A0FF, 0x70E0FF, 0xFF6050, 0xFFB060, 0xFFE8A0};
    std::vector<Gt4vImage> highlights;
    for (uint32_t c : kHighlightColours) {
        highlights.push_back(DrawLabelHighlight(c));
    }
    stored[kLabelHighlightResourceId] = MakeGt4v(highlights);
    return true;
}

namespace {

constexpr int kEventMapResourceId = 1101;

struct RawPictureLayout {
    int id, width, height;
    uint32_t top, bottom; // vertical gradient, 0xAARRGGBB
};

// Fictional backdrops: dusk over a plain, a night sky, two bands of a town wall, the title's two
// skies and the plain backdrop of the start-up pages.
constexpr RawPictureLayout kRawPictures[] = {
    {300, 1920, 968, 0xFF2A3550, 0xFF6B5A3A},
    {301, 1920, 968, 0xFF101828, 0xFF30283A},
    // The city screen's edge bands: the top one fades out downwards, the bottom one fades in.
    {1085, 4, 128, 0xFF5A6470, 0x008A8678},
    // The title: a tall sky over the plain, and the start menu's dawn backdrop that rises into place.
    {359, 1920, 1924, 0xFF0C1430, 0xFF8A6A40},
    {355, 1920, 1200, 0xFF3A2A20, 0xFF1A2438},
    {498, 1920, 1200, 0xFF202C40, 0xFF5A4A30},
    {1086, 4, 128, 0x008A8678, 0xFF4A4236},
};

struct HallLook {
    uint32_t wallTop, wallBottom, pillar, floor, trim;
};

// A hall 1920 x 1440 seen from its door: the back wall, a row of pillars, the dais with its
// screen in the middle, the floor boards running toward the viewer.
std::vector<uint8_t> MakeNegotiationHall(const HallLook& look)
{
    constexpr int kW = 1920;
    constexpr int kH = 1440;
    constexpr int kFloorTop = 1000;
    std::vector<uint8_t> bytes(size_t(kW) * kH * 4);
    for (int y = 0; y < kH; ++y) {
        uint8_t* row = bytes.data() + size_t(y) * kW * 4;
        for (int x = 0; x < kW; ++x) {
            uint32_t c = Lerp(look.wallTop, look.wallBottom, std::min(y, kFloorTop), kFloorTop);
            if (y >= kFloorTop) {
                c = Lerp(look.floor, look.wallBottom, y - kFloorTop, kH - kFloorTop);
                if ((y - kFloorTop) % 56 < 3) {
                    c = Lerp(c, 0xFF000000u, 1, 4); // the gaps between the boards
                }
            } else if (y > 120 && y < 150) {
                c = look.trim; // the lintel
            } else if (x % 320 >= 40 && x % 320 < 100) {
                c = Lerp(look.pillar, look.wallTop, std::abs(x % 320 - 70), 60); // a round pillar
            } else if (x > 700 && x < 1220 && y > 420 && y < 900) {
                // The folding screen behind the dais, its panels edged in the trim colour.
                c = (x - 700) % 104 < 6 || y < 432 || y > 888 ? look.trim : Lerp(look.wallBottom, look.trim, 1, 3);
            }
            if (y >= 900 && y < kFloorTop && x > 560 && x < 1360) {
                c = Lerp(look.pillar, look.floor, y - 900, 100); // the dais
            }
            host::WriteLE32(row + x * 4, c);
        }
    }
    return bytes;
}

std::vector<uint8_t> MakeRawGradient(const RawPictureLayout& layout)
{
    std::vector<uint8_t> bytes(size_t(layout.width) * size_t(layout.height) * 4);
    for (int y = 0; y < layout.height; ++y) {
        const uint32_t c = Lerp(layout.top, layout.bottom, y, layout.height - 1);
        uint8_t* row = bytes.data() + size_t(y) * size_t(layout.width) * 4;
        for (int x = 0; x < layout.width; ++x) {
            host::WriteLE32(row + x * 4, c); // B, G, R, A
        }
    }
    return bytes;
}

} // namespace

namespace {

constexpr int kStillW = 1024, kStillH = 576;

struct StillCanvas {
    int w = kStillW, h = kStillH;
    std::vector<uint32_t> px = std::vector<uint32_t>(size_t(w) * size_t(h));
    StillCanvas() = default;
    StillCanvas(int width, int height) : w(width), h(height), px(size_t(width) * size_t(height)) {}
    void Put(int x, int y, uint32_t c)
    {
        if (x >= 0 && y >= 0 && x < w && y < h) {
            px[size_t(y) * size_t(w) + size_t(x)] = c;
        }
    }
    void Fill(int x0, int y0, int w, int h, uint32_t c)
    {
        for (int y = y0; y < y0 + h; ++y) {
            for (int x = x0; x < x0 + w; ++x) {
                Put(x, y, c);
            }
        }
    }
    void Disc(int cx, int cy, int r, uint32_t c)
    {
        for (int y = -r; y <= r; ++y) {
            for (int x = -r; x <= r; ++x) {
                if (x * x + y * y <= r * r) {
                    Put(cx + x, cy + y, c);
                }
            }
        }
    }
};

uint32_t StillHash(uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    return x ^ (x >> 16);
}

// A ridge of hills across the picture, filled down to the bottom edge.
void Ridge(StillCanvas& c, uint32_t seed, int base, int amplitude, uint32_t colour)
{
    const double p1 = double(StillHash(seed) % 628) / 100.0, p2 = double(StillHash(seed + 1) % 628) / 100.0;
    for (int x = 0; x < c.w; ++x) {
        const double t = double(x) / c.w;
        const int top = base - int(amplitude * (0.6 * std::sin(t * 7.0 + p1) + 0.4 * std::sin(t * 17.0 + p2)));
        for (int y = std::max(top, 0); y < c.h; ++y) {
            c.Put(x, y, colour);
        }
    }
}

// Dusk, night and dawn skies; each stratagem takes its own.
struct StillSky {
    uint32_t top, bottom, light, far, near;
};
constexpr StillSky kStillSkies[] = {
    {0xFF101830, 0xFF6A4A3A, 0xFFF0D8A0, 0xFF3A3040, 0xFF1A1418}, // dusk
    {0xFF060A18, 0xFF202848, 0xFFE8E8F0, 0xFF182030, 0xFF0A0E18}, // moonlit night
    {0xFF2A3A60, 0xFFD09060, 0xFFFFE0B0, 0xFF4A3A40, 0xFF201820}, // dawn
    {0xFF203018, 0xFF708050, 0xFFE0E0C0, 0xFF304028, 0xFF141C10}, // misty forest
    {0xFF301010, 0xFFA04020, 0xFFFFC060, 0xFF401818, 0xFF180808}, // fire on the plain
};

void StillBackdrop(StillCanvas& c, const StillSky& sky, uint32_t seed)
{
    for (int y = 0; y < c.h; ++y) {
        const uint32_t row = Lerp(sky.top, sky.bottom, y, c.h - 1);
        for (int x = 0; x < c.w; ++x) {
            c.px[size_t(y) * size_t(c.w) + size_t(x)] = row;
        }
    }
    // Laid out on the stratagem's 1024 x 576 and stretched to other sizes.
    const auto sx = [&](int x) { return x * c.w / kStillW; };
    const auto sy = [&](int y) { return y * c.h / kStillH; };
    for (int i = 0; i < 60; ++i) { // stars, faint near the horizon
        const uint32_t h = StillHash(seed * 131 + uint32_t(i));
        const int y = sy(int(h % 260));
        c.Put(int((h >> 9) % uint32_t(c.w)), y, Lerp(0xFFFFFFF0, sky.top, y, sy(300)));
    }
    c.Disc(sx(200 + int(StillHash(seed) % 600)), sy(90 + int(StillHash(seed + 7) % 60)), sy(34), sky.light);
    Ridge(c, seed, sy(360), sy(50), sky.far);
    Ridge(c, seed + 3, sy(440), sy(30), sky.near);
}

// A banner on its pole, the cloth rippling; the stratagem's own scene stands them on the ridge.
void Banner(StillCanvas& c, int x, int foot, int height, uint32_t cloth, double phase)
{
    c.Fill(x, foot - height, 4, height, 0xFF2A1C10);
    for (int y = 0; y < height / 2; ++y) {
        const int ripple = int(6.0 * std::sin(double(y) / 9.0 + phase));
        c.Fill(x + 4, foot - height + 6 + y, 46 + ripple, 1, Lerp(cloth, 0xFF000000, y, height * 2));
    }
}

// A walled gate: the wall, its roof and the gate's opening, its doors shut or broken in.
void CastleGate(StillCanvas& c, bool broken)
{
    c.Fill(0, 300, kStillW, 200, 0xFF5A5048);
    for (int x = 0; x < kStillW; x += 64) { // courses of stone
        c.Fill(x, 300, 2, 200, 0xFF463E38);
    }
    c.Fill(352, 230, 320, 70, 0xFF3A2A22);  // the gatehouse
    c.Fill(330, 218, 364, 14, 0xFF22201E);  // its roof
    c.Fill(412, 330, 200, 170, 0xFF120E0C); // the opening
    if (broken) {
        c.Fill(380, 430, 120, 26, 0xFF6A4A2A); // a door thrown down
        c.Fill(560, 420, 80, 22, 0xFF5A3E24);
        for (int i = 0; i < 40; ++i) { // sparks and smoke
            const uint32_t h = StillHash(uint32_t(i) + 480);
            c.Disc(420 + int(h % 180), 250 + int((h >> 8) % 120), 3 + int((h >> 16) % 6), 0xFFE08030);
        }
    } else {
        c.Fill(416, 334, 94, 166, 0xFF5A3A20);
        c.Fill(514, 334, 94, 166, 0xFF5A3A20);
        c.Fill(416, 400, 192, 10, 0xFF2A2A2A); // the bar
    }
    Ridge(c, 7, 520, 8, 0xFF201A14);
}

std::vector<uint8_t> StillBytes(const StillCanvas& c)
{
    std::vector<uint8_t> out;
    out.reserve(c.px.size() * 4);
    for (uint32_t p : c.px) {
        host::AppendLE32(out, p);
    }
    return out;
}

constexpr uint32_t kBannerColours[] = {0xFFB02020, 0xFF2050B0, 0xFF20A050, 0xFFC0A020, 0xFF8030A0,
                                       0xFFD06020, 0xFF208090, 0xFFE0E0E0, 0xFF602010, 0xFF4060C0};

} // namespace

bool MakeStillPictureResources(std::map<int, std::vector<uint8_t>>& compressed,
                               const std::map<int, std::vector<uint8_t>>& stored, std::string& error)
{
    auto add = [&](int id, const StillCanvas& c) {
        if (compressed.count(id) != 0 || stored.count(id) != 0) {
            error = "still picture " + std::to_string(id) + ": the resource id is taken";
            return false;
        }
        compressed[id] = StillBytes(c);
        return true;
    };
    // The common scenes: a council under the night sky (468), the war camp at dusk (1302).
    for (int k = 0; k < 2; ++k) {
        StillCanvas c;
        StillBackdrop(c, kStillSkies[k == 0 ? 1 : 0], 900u + uint32_t(k));
        for (int i = 0; i < 7; ++i) {
            Banner(c, 120 + i * 130, 470, 150 + (i % 3) * 20, k == 0 ? 0xFF6A6A80 : 0xFFA03020, i * 0.8);
        }
        c.Disc(512, 520, 26, 0xFFE0A040); // the fire at the centre of the camp
        if (!add(k == 0 ? 468 : 1302, c)) {
            return false;
        }
    }
    // One scene per stratagem: its own sky and its banners on the ridge.
    for (int n = 0; n < 20; ++n) {
        StillCanvas c;
        StillBackdrop(c, kStillSkies[n % 5], uint32_t(n) * 17u + 3u);
        const int count = 2 + n % 4;
        for (int i = 0; i < count; ++i) {
            Banner(c, 180 + i * (640 / count), 450 - (i % 2) * 20, 190, kBannerColours[(n + i) % 10], n + i);
        }
        if (!add(n < 10 ? 1303 + n : 469 + (n - 10), c)) {
            return false;
        }
    }
    for (int broken = 0; broken < 2; ++broken) {
        StillCanvas c;
        StillBackdrop(c, kStillSkies[broken != 0 ? 4 : 0], 479u + uint32_t(broken));
        CastleGate(c, broken != 0);
        if (!add(broken != 0 ? 480 : 479, c)) {
            return false;
        }
    }
    return true;
}

namespace {

// One 1280 x 448 band of the battle's directions: a dark cloth across the screen, lighter towards
// its middle row, with slanted strokes of its colour running through it.
StillCanvas DirectionBand(uint32_t colour, uint32_t seed, int slant)
{
    constexpr int kW = 1280, kH = 448;
    StillCanvas c(kW, kH);
    const int r = int((colour >> 16) & 0xFF), g = int((colour >> 8) & 0xFF), b = int(colour & 0xFF);
    for (int y = 0; y < kH; ++y) {
        const int fromMiddle = std::abs(2 * y - kH + 1);
        const int light = 255 - fromMiddle * 160 / kH; // the middle row is the brightest
        for (int x = 0; x < kW; ++x) {
            c.Put(x, y,
                  0xE8000000u | uint32_t(r * light / 512) << 16 | uint32_t(g * light / 512) << 8 |
                      uint32_t(b * light / 512));
        }
    }
    uint32_t h = seed * 2654435761u + 7u;
    for (int i = 0; i < 48; ++i) {
        h = h * 1664525u + 1013904223u;
        const int x0 = int(h % uint32_t(kW + 400)) - 200;
        const int y0 = int((h >> 11) % uint32_t(kH));
        const int length = 120 + int((h >> 20) % 360);
        const int width = 2 + int((h >> 7) % 6);
        const uint32_t stroke = 0xF0000000u | uint32_t(std::min(255, r + 60)) << 16 |
                                uint32_t(std::min(255, g + 60)) << 8 | uint32_t(std::min(255, b + 60));
        for (int t = 0; t < length; ++t) {
            for (int k = 0; k < width; ++k) {
                c.Put(x0 + t, y0 + (t * slant) / 8 + k, stroke);
            }
        }
    }
    // Gold rules along both edges.
    c.Fill(0, 6, kW, 3, 0xFFC8A050);
    c.Fill(0, kH - 9, kW, 3, 0xFFC8A050);
    return c;
}

} // namespace

bool MakeDirectionBandResources(std::map<int, std::vector<uint8_t>>& compressed,
                                const std::map<int, std::vector<uint8_t>>& stored, std::string& error)
{
    auto add = [&](int id, const StillCanvas& c) {
        if (compressed.count(id) != 0 || stored.count(id) != 0) {
            error = "direction band " + std::to_string(id) + ": the resource id is taken";
            return false;
        }
        compressed[id] = StillBytes(c);
        return true;
    };
    // The tactic classes' bands: the own side's strokes rise to the right, the other side's fall.
    for (int tacticClass = 0; tacticClass < 10; ++tacticClass) {
        for (int other = 0; other < 2; ++other) {
            const uint32_t colour = kBannerColours[tacticClass];
            if (!add(420 + 2 * tacticClass + other,
                     DirectionBand(colour, uint32_t(420 + 2 * tacticClass + other), other != 0 ? 2 : -2))) {
                return false;
            }
        }
    }
    struct Band {
        int id;
        uint32_t colour;
        int slant;
    };
    // The arrest (red-brown), the defeat (deep blue), the draw (grey), the victory (gold), the
    // opening (crimson).
    constexpr Band kBands[] = {
        {440, 0xFF903828, 1}, {442, 0xFF283C78, 0}, {443, 0xFF606060, 0}, {444, 0xFFC09030, -1}, {446, 0xFFA02020, -1},
    };
    for (const Band& band : kBands) {
        if (!add(band.id, DirectionBand(band.colour, uint32_t(band.id), band.slant))) {
            return false;
        }
    }
    return true;
}

bool MakeDuelBannerResources(std::map<int, std::vector<uint8_t>>& compressed,
                             const std::map<int, std::vector<uint8_t>>& stored, const std::string& fontPath,
                             std::string& error)
{
    constexpr int kW = 480, kH = 72;
    // Plum for a woman, indigo for a man; the left half is the challenger's, the right the
    // other's. pair: 0 woman and woman, 1 woman and man, 2 man and woman, 3 man and man.
    constexpr uint32_t kGround[2][2] = {{0xF0501028, 0xF0200810}, {0xF0142C60, 0xF0081430}};
    constexpr uint32_t kSealColour[2] = {0xFFC04868, 0xFF4878C0};
    constexpr const char32_t* kSeal[2] = {U"姫", U"将"};
    constexpr const char32_t* kTitle[4] = {U"一騎討ち", U"敗北", U"勝利", U"引き分け"};
    constexpr uint32_t kTitleColour[4] = {0xF0E0C0, 0xA0B0D0, 0xFFD870, 0xD8D0C0};
    for (int pair = 0; pair < 4; ++pair) {
        const int sexes[2] = {pair >> 1 & 1, pair & 1};
        for (int kind = 0; kind < 4; ++kind) {
            const int id = 452 + 4 * pair + kind;
            if (compressed.count(id) != 0 || stored.count(id) != 0) {
                error = "duel banner " + std::to_string(id) + ": the resource id is taken";
                return false;
            }
            Gt4vImage b(kW, kH);
            for (int y = 0; y < kH; ++y) {
                for (int x = 0; x < kW; ++x) {
                    const int half = x < kW / 2 ? 0 : 1;
                    // Each half darkens towards the middle, where the two grounds meet.
                    const int toMiddle = half == 0 ? kW / 2 - x : x - kW / 2;
                    b.At(x, y) = Lerp(kGround[sexes[half]][1], kGround[sexes[half]][0], toMiddle, kW / 2);
                }
            }
            // The outcome shades the ground: the loser's half dims, a draw dims both a little.
            for (int y = 0; y < kH; ++y) {
                for (int x = 0; x < kW; ++x) {
                    const int half = x < kW / 2 ? 0 : 1;
                    const bool dim = (kind == 1 && half == 0) || (kind == 2 && half == 1);
                    if (dim || kind == 3) {
                        b.At(x, y) = Lerp(b.At(x, y), 0xF0101010, dim ? 3 : 1, 5);
                    }
                }
            }
            for (int x = 0; x < kW; ++x) { // gold rules along both edges
                for (int r = 0; r < 2; ++r) {
                    b.At(x, 3 + r) = 0xFFC8A050;
                    b.At(x, kH - 4 - r) = 0xFFC8A050;
                }
            }
            for (int y = 0; y < kH; ++y) {
                b.At(0, y) = b.At(kW - 1, y) = 0xFF100804;
            }
            // A round seal at each end telling the fighter's kind.
            for (int side = 0; side < 2; ++side) {
                const int cx = side == 0 ? 40 : kW - 40, cy = kH / 2;
                for (int y = -26; y <= 26; ++y) {
                    for (int x = -26; x <= 26; ++x) {
                        const int d = x * x + y * y;
                        if (d <= 26 * 26) {
                            b.At(cx + x, cy + y) = d >= 23 * 23 ? 0xFFE0C080 : kSealColour[sexes[side]];
                        }
                    }
                }
                DrawLettering(b, fontPath, kSeal[sexes[side]], 32, cx - 16, cy - 16, 0xFFF4E0);
            }
            const std::u32string title = kTitle[kind];
            const int cell = 44;
            DrawLettering(b, fontPath, title, cell, (kW - cell * int(title.size())) / 2, (kH - cell) / 2,
                          kTitleColour[kind]);
            StillCanvas c(kW, kH);
            c.px = std::move(b.pixels);
            compressed[id] = StillBytes(c);
        }
    }
    return true;
}

namespace {

// A translucent ribbon that fades out towards both ends, a gold rule along its foot.
Gt4vImage DuelRibbon(int w, int h, uint32_t ground)
{
    Gt4vImage r(w, h);
    const int fade = std::min(40, w / 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int edge = std::min(x, w - 1 - x);
            const uint32_t a = (ground >> 24) * uint32_t(std::min(edge, fade)) / uint32_t(fade);
            r.At(x, y) = (ground & 0xFFFFFFu) | a << 24;
        }
    }
    for (int x = 0; x < w; ++x) {
        const int edge = std::min(x, w - 1 - x);
        const uint32_t a = 0xFFu * uint32_t(std::min(edge, fade)) / uint32_t(fade);
        r.At(x, h - 2) = 0xC8A050u | a << 24;
    }
    return r;
}

} // namespace

bool MakeDuelPlateResources(std::map<int, std::vector<uint8_t>>& compressed,
                            const std::map<int, std::vector<uint8_t>>& stored, const std::string& fontPath,
                            std::string& error)
{
    auto add = [&](int id, Gt4vImage& image) {
        if (compressed.count(id) != 0 || stored.count(id) != 0) {
            error = "duel plate " + std::to_string(id) + ": the resource id is taken";
            return false;
        }
        StillCanvas c(image.width, image.height);
        c.px = std::move(image.pixels);
        compressed[id] = StillBytes(c);
        return true;
    };
    // The portraits' frames: a dark outline, a gold rim lined inside with the side's colour (indigo
    // for the challenger, crimson for the other), a lozenge at each corner; open in the middle.
    constexpr uint32_t kLining[2] = {0xFF3A5AA0, 0xFFA03A2A};
    for (int side = 0; side < 2; ++side) {
        constexpr int kW = 180, kH = 256;
        Gt4vImage f(kW, kH);
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                const int edge = std::min(std::min(x, kW - 1 - x), std::min(y, kH - 1 - y));
                uint32_t c = 0;
                if (edge == 0) {
                    c = 0xFF100804;
                } else if (edge <= 3) {
                    c = Lerp(0xFFF0D080, 0xFF8A6028, edge - 1, 2);
                } else if (edge == 4) {
                    c = kLining[side];
                } else if (edge == 5) {
                    c = 0x80100804;
                }
                f.At(x, y) = c;
            }
        }
        const int corners[4][2] = {{0, 0}, {kW - 1, 0}, {0, kH - 1}, {kW - 1, kH - 1}};
        for (const auto& corner : corners) {
            const int cx = corner[0] == 0 ? 8 : kW - 9, cy = corner[1] == 0 ? 8 : kH - 9;
            for (int dy = -7; dy <= 7; ++dy) {
                for (int dx = -7; dx <= 7; ++dx) {
                    const int d = std::abs(dx) + std::abs(dy);
                    if (d <= 7) {
                        f.At(cx + dx, cy + dy) = d == 7 ? 0xFF100804 : (d <= 2 ? kLining[side] : 0xFFE8C070);
                    }
                }
            }
        }
        if (!add(kDuelPortraitFrameResource + side, f)) {
            return false;
        }
    }
    // The captions over each hand and over each side's specials.
    struct Caption {
        int id, w;
        const char32_t* text;
    };
    constexpr Caption kCaptions[4] = {{kDuelHandCaptionResource, 300, U"手札"},
                                      {kDuelHandCaptionResource + 1, 300, U"相手の手札"},
                                      {kDuelSpecialCaptionResource, 108, U"奥義"},
                                      {kDuelSpecialCaptionResource + 1, 108, U"相手の奥義"}};
    for (const Caption& c : kCaptions) {
        Gt4vImage r = DuelRibbon(c.w, 24, 0xC0140C06);
        const std::u32string text = c.text;
        const int cell = std::min(18, (c.w - 16) / int(text.size()));
        DrawLettering(r, fontPath, text, cell, (c.w - cell * int(text.size())) / 2, (22 - cell) / 2, 0xF0D8A0);
        if (!add(c.id, r)) {
            return false;
        }
    }
    // The online countdown's frame: its caption on the left, the groove the bar runs in on the
    // right (the bar's 400 x 10 at (76, 8)).
    {
        constexpr int kW = 480, kH = 26;
        Gt4vImage f(kW, kH);
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                const int edge = std::min(std::min(x, kW - 1 - x), std::min(y, kH - 1 - y));
                f.At(x, y) = edge == 0 ? 0xFF100804 : (edge <= 2 ? 0xFFC8A050 : Lerp(0xE0301E10, 0xE0140C06, y, kH));
            }
        }
        for (int y = 6; y < 20; ++y) {
            for (int x = 74; x < 478; ++x) {
                const bool rim = y == 6 || y == 19 || x == 74 || x == 477;
                f.At(x, y) = rim ? 0xFF604010 : 0xFF080402;
            }
        }
        DrawLettering(f, fontPath, U"残り時間", 16, 6, 5, 0xF0D8A0);
        if (!add(kDuelCountdownFrameResource, f)) {
            return false;
        }
    }
    return true;
}

bool MakeEventPictureResources(const std::map<int, std::vector<uint8_t>>& compressed,
                               std::map<int, std::vector<uint8_t>>& stored, std::string& error)
{
    // Stored, not compressed: the raw picture reader takes them in place from the pack.
    auto add = [&](int id, const StillCanvas& c) {
        if (compressed.count(id) != 0 || stored.count(id) != 0) {
            error = "event picture " + std::to_string(id) + ": the resource id is taken";
            return false;
        }
        stored[id] = StillBytes(c);
        return true;
    };
    // Background 66: dawn over the misty continent, a walled town on the far ridge.
    StillCanvas land(1280, 960);
    StillBackdrop(land, kStillSkies[2], 66);
    for (int i = 0; i < 9; ++i) { // the town's roofs and its keep
        land.Fill(760 + i * 34, 560 - (i % 3) * 10, 28, 40 + (i % 3) * 10, 0xFF2A2026);
    }
    land.Fill(880, 480, 60, 90, 0xFF241C22);
    land.Fill(868, 470, 84, 12, 0xFF181216);
    for (int y = 620; y < 760; ++y) { // the mist lying in the valley
        for (int x = 0; x < land.w; ++x) {
            const uint32_t below = land.px[size_t(y) * size_t(land.w) + size_t(x)];
            const int fog = 255 - std::abs(y - 690) * 3;
            land.px[size_t(y) * size_t(land.w) + size_t(x)] = Lerp(below, 0xFFC8C0B8, fog, 512);
        }
    }
    if (!add(1127, land)) {
        return false;
    }
    // Picture 151 and the plain officer pictures: the new lord's banners raised on the hill at dusk.
    StillCanvas hill(576, 432);
    StillBackdrop(hill, kStillSkies[0], 151);
    for (int i = 0; i < 5; ++i) {
        Banner(hill, 90 + i * 90, 350 - (i % 2) * 14, 170 - (i == 2 ? 0 : 30), kBannerColours[i == 2 ? 0 : 3], i * 0.9);
    }
    hill.Fill(0, 404, hill.w, 28, 0xFF100C0A);
    return add(1105, hill);
}

namespace {

// A standing person seen from afar: head, shoulders and a robe widening to the ground.
void Figure(StillCanvas& c, int x, int foot, int height, uint32_t colour)
{
    const int head = height / 9;
    c.Disc(x, foot - height + head, head, colour);
    for (int y = foot - height + 2 * head; y < foot; ++y) {
        const int half = head + (y - (foot - height + 2 * head)) * head / std::max(height - 2 * head, 1) * 2;
        c.Fill(x - half, y, 2 * half + 1, 1, colour);
    }
}

// The caption along the picture's foot, on a dark band, in large letters.
void Caption(StillCanvas& c, const std::string& fontPath, const std::u32string& text, uint32_t colour)
{
    constexpr int kCell = 44;
    c.Fill(0, c.h - 72, c.w, 72, 0xE0100C0A);
    c.Fill(0, c.h - 72, c.w, 2, 0xFFB89858);
    Gt4vImage image(c.w, c.h);
    image.pixels = c.px;
    const int width = kCell * int(text.size());
    DrawLettering(image, fontPath, text, kCell, (c.w - width) / 2, c.h - 60, colour);
    c.px = std::move(image.pixels);
}

// A mourning scene: night, a single lamp, the banner furled; petals for a lady.
StillCanvas MourningPicture(const std::string& fontPath, bool lady, uint32_t seed)
{
    StillCanvas c(576, 432);
    StillBackdrop(c, kStillSkies[1], seed);
    c.Fill(300, 150, 4, 210, 0xFF2A1C10); // the furled banner's pole
    c.Fill(304, 156, 12, 120, 0xFF3C3C44);
    c.Fill(170, 300, 80, 60, 0xFF1A1418); // the lamp's stand and its light
    for (int r = 40; r > 0; r -= 8) {
        c.Disc(210, 280, r, Lerp(0xFF302418, 0xFFFFE0A0, 40 - r, 40));
    }
    for (int i = 0; lady && i < 30; ++i) {
        const uint32_t h = StillHash(seed * 7 + uint32_t(i));
        c.Disc(int(h % 576), 40 + int((h >> 10) % 260), 3, 0xFFE8B0C0);
    }
    Caption(c, fontPath, U"訃報", 0xE8E0F0);
    return c;
}

} // namespace

bool MakeAnnouncementPictureResources(const std::map<int, std::vector<uint8_t>>& compressed,
                                      std::map<int, std::vector<uint8_t>>& stored, const std::string& fontPath,
                                      std::string& error)
{
    auto add = [&](int id, const StillCanvas& c) {
        if (compressed.count(id) != 0 || stored.count(id) != 0) {
            error = "announcement picture " + std::to_string(id) + ": the resource id is taken";
            return false;
        }
        stored[id] = StillBytes(c);
        return true;
    };
    // Pictures 0 and 1: an officer has died (a man, a lady).
    if (!add(1154, MourningPicture(fontPath, false, 1154)) || !add(1155, MourningPicture(fontPath, true, 1155))) {
        return false;
    }
    // Picture 2: the ruler has died: the house's great banner lowered against a red dusk.
    StillCanvas ruler(576, 432);
    StillBackdrop(ruler, kStillSkies[4], 1156);
    ruler.Fill(140, 90, 6, 300, 0xFF20140C);
    for (int y = 0; y < 110; ++y) { // the banner hangs limp at half height
        ruler.Fill(146, 200 + y, 70 - y / 4, 1, Lerp(0xFF301020, 0xFF100408, y, 110));
    }
    Figure(ruler, 380, 380, 120, 0xFF0C0808);
    Figure(ruler, 440, 384, 104, 0xFF0C0808);
    Caption(ruler, fontPath, U"君主逝去", 0xF0D0B0);
    if (!add(1156, ruler)) {
        return false;
    }
    // Pictures 3 and 4: a newcomer arrives at the gate at dawn (a man, a lady with blossoms).
    for (int lady = 0; lady < 2; ++lady) {
        StillCanvas c(576, 432);
        StillBackdrop(c, kStillSkies[2], 1159u + uint32_t(lady));
        c.Fill(60, 170, 200, 190, 0xFF3A2A22); // the gatehouse and its open gate
        c.Fill(48, 158, 224, 14, 0xFF22201E);
        c.Fill(120, 240, 80, 120, 0xFFE8C890);
        Figure(c, 380, 372, 110, lady != 0 ? 0xFF402030 : 0xFF201820);
        for (int i = 0; lady != 0 && i < 36; ++i) {
            const uint32_t h = StillHash(4000u + uint32_t(i));
            c.Disc(300 + int(h % 260), 60 + int((h >> 10) % 200), 4, 0xFFF4C0D0);
        }
        Caption(c, fontPath, U"新たな家臣", 0xFFF0C8);
        if (!add(1159 + lady, c)) {
            return false;
        }
    }
    // Picture 5: an officer leaves: a lone figure walking off down the road at dusk.
    StillCanvas away(576, 432);
    StillBackdrop(away, kStillSkies[0], 1161);
    for (int y = 250; y < 432; ++y) { // the road narrowing to the horizon
        const int half = 10 + (y - 250) * 3 / 2;
        away.Fill(288 - half, y, 2 * half, 1, 0xFF5A4838);
    }
    Figure(away, 300, 300, 60, 0xFF100C0A);
    Caption(away, fontPath, U"出奔", 0xE0D8C8);
    if (!add(1161, away)) {
        return false;
    }
    // Picture 6: a house is destroyed: its castle burning, the gate broken.
    StillCanvas fall(576, 432);
    StillBackdrop(fall, kStillSkies[4], 1152);
    fall.Fill(200, 150, 176, 220, 0xFF1A1010);
    fall.Fill(180, 136, 216, 18, 0xFF0C0808);
    fall.Fill(236, 90, 104, 50, 0xFF140C0C);
    for (int i = 0; i < 60; ++i) { // the flames
        const uint32_t h = StillHash(1152u * 3u + uint32_t(i));
        fall.Disc(190 + int(h % 200), 90 + int((h >> 8) % 240), 4 + int((h >> 16) % 10),
                  Lerp(0xFFC03010, 0xFFFFD060, int((h >> 20) % 8), 8));
    }
    Caption(fall, fontPath, U"滅亡", 0xFFC0A0);
    if (!add(1152, fall)) {
        return false;
    }
    // Picture 7, research done: the scholars' tower at night, its top window lit, scrolls below.
    StillCanvas study(576, 432);
    StillBackdrop(study, kStillSkies[1], 1167);
    study.Fill(238, 150, 100, 254, 0xFF1C1A24);
    study.Fill(226, 138, 124, 16, 0xFF121018);
    study.Fill(270, 176, 36, 44, 0xFFF0C060);
    study.Disc(288, 198, 10, 0xFFFFE8A0);
    for (int i = 0; i < 6; ++i) { // the scrolls stacked at the tower's foot
        study.Fill(150 + i * 46, 380 - (i % 2) * 8, 40, 12, 0xFFD8C8A0);
        study.Disc(150 + i * 46, 386 - (i % 2) * 8, 6, 0xFF8A6A40);
    }
    study.Fill(0, 404, study.w, 28, 0xFF0A0810);
    if (!add(1167, study)) {
        return false;
    }
    // Picture 8, a great technique mastered: the workshop's furnace blazing at dawn.
    StillCanvas forge(576, 432);
    StillBackdrop(forge, kStillSkies[2], 1169);
    forge.Fill(180, 220, 216, 184, 0xFF2A2024);
    forge.Fill(168, 206, 240, 18, 0xFF1A1418);
    forge.Fill(260, 120, 40, 100, 0xFF241C20); // the chimney
    for (int r = 60; r > 0; r -= 12) {         // the furnace's glow, brightest at its heart
        forge.Disc(288, 330, r, Lerp(0xFFC04010, 0xFFFFF0A0, 60 - r, 60));
    }
    forge.Fill(0, 404, forge.w, 28, 0xFF100C0A);
    return add(1169, forge);
}

bool MakeCaptureTitleResource(const std::map<int, std::vector<uint8_t>>& compressed,
                              std::map<int, std::vector<uint8_t>>& stored, const std::string& fontPath,
                              std::string& error)
{
    constexpr int kW = 588, kH = 296;
    if (compressed.count(kCaptureTitleResource) != 0 || stored.count(kCaptureTitleResource) != 0) {
        error = "capture title " + std::to_string(kCaptureTitleResource) + ": the resource id is taken";
        return false;
    }
    Gt4vImage t(kW, kH);
    // The plaque: deep red lacquer, darker towards its edges, on a clear ground that lets the band
    // show around it.
    constexpr int kLeft = 24, kTop = 36, kRight = kW - 24, kBottom = kH - 36;
    for (int y = kTop; y < kBottom; ++y) {
        for (int x = kLeft; x < kRight; ++x) {
            const int edge = std::min({x - kLeft, kRight - 1 - x, y - kTop, kBottom - 1 - y});
            t.At(x, y) = Lerp(0xF0300808, 0xF0701818, std::min(edge, 60), 60);
        }
    }
    for (int r = 0; r < 4; ++r) { // the gold edge, a dark line inside it
        const uint32_t c = r == 3 ? 0xFF200404 : 0xFFD0A850;
        for (int x = kLeft + r; x < kRight - r; ++x) {
            t.At(x, kTop + r) = t.At(x, kBottom - 1 - r) = c;
        }
        for (int y = kTop + r; y < kBottom - r; ++y) {
            t.At(kLeft + r, y) = t.At(kRight - 1 - r, y) = c;
        }
    }
    // The castle's roofline above the plaque: the keep's two curved roofs and its pennant.
    auto roof = [&](int cx, int top, int half, int height) {
        for (int y = 0; y < height; ++y) {
            const int reach = half * (y + 1) / height + (y * y) / (height * 4);
            for (int x = cx - reach; x <= cx + reach; ++x) {
                if (x >= 0 && x < kW && top + y >= 0 && top + y < kH) {
                    t.At(x, top + y) = y == height - 1 ? 0xFFD0A850 : 0xFF181010;
                }
            }
        }
    };
    roof(kW / 2, 4, 70, 18);
    roof(kW / 2, 18, 110, 20);
    for (int y = 0; y < 14; ++y) {
        t.At(kW / 2, y) = 0xFF181010;
        for (int x = 1; x < 12 - y * 12 / 14; ++x) {
            t.At(kW / 2 + x, y) = 0xFFC02020;
        }
    }
    constexpr int kWordCell = 120;
    DrawLettering(t, fontPath, U"攻略", kWordCell, (kW - 2 * kWordCell) / 2, kTop + 26, 0xFFE8B0);
    const std::u32string line = U"城を落とす";
    constexpr int kLineCell = 30;
    DrawLettering(t, fontPath, line, kLineCell, (kW - kLineCell * int(line.size())) / 2, kBottom - 52, 0xE8D8B8);
    StillCanvas c(kW, kH);
    c.px = std::move(t.pixels);
    stored[kCaptureTitleResource] = StillBytes(c);
    return true;
}

namespace {

std::vector<uint8_t> RawBytes(const Gt4vImage& image)
{
    std::vector<uint8_t> out(image.pixels.size() * 4);
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        host::WriteLE32(out.data() + i * 4, image.pixels[i]);
    }
    return out;
}

// The maker's seal, an eagle's sign in a gilt ring, over its name, on the sequence's grey plate.
Gt4vImage DrawMakerLogo(const std::string& fontPath)
{
    Gt4vImage t(kMakerLogoWidth, kMakerLogoHeight, kLogoGreyPlate);
    constexpr double kCx = 170.0, kCy = 98.0, kRadius = 78.0;
    for (int y = 0; y < t.height; ++y) {
        for (int x = 0; x < t.width; ++x) {
            const double d = std::hypot(x - kCx, y - kCy);
            if (d <= kRadius - 6) {
                t.At(x, y) = Lerp(0xFF3A3430, 0xFF1E1A18, int(d), int(kRadius));
            } else if (d <= kRadius) {
                t.At(x, y) = 0xFF9A7A44;
            } else if (d <= kRadius + 1.5) {
                t.At(x, y) = Lerp(0xFF9A7A44, kLogoGreyPlate, 1, 2); // a soft outer edge
            }
        }
    }
    constexpr int kSignCell = 88;
    DrawLettering(t, fontPath, U"鷲", kSignCell, int(kCx) - kSignCell / 2, int(kCy) - kSignCell / 2, 0xF0D8A0);
    const std::u32string name = U"ヴァルニク・オストレル";
    constexpr int kNameCell = 28;
    DrawLettering(t, fontPath, name, kNameCell, (t.width - kNameCell * int(name.size())) / 2, 196, 0x3A3430);
    for (int x = 44; x < t.width - 44; ++x) {
        t.At(x, 238) = t.At(x, 239) = 0xFF9A7A44;
    }
    return t;
}

// The series' name in red over a gold stroke, its number and its line, on white.
Gt4vImage DrawSeriesLogo(const std::string& fontPath)
{
    Gt4vImage t(kSeriesLogoWidth, kSeriesLogoHeight, kLogoWhitePlate);
    const std::u32string name = U"テルドラヴィン";
    constexpr int kNameCell = 56;
    DrawLettering(t, fontPath, name, kNameCell, (t.width - kNameCell * int(name.size())) / 2, 24, 0x8A1E14);
    for (int y = 92; y < 99; ++y) {
        for (int x = 40; x < t.width - 40; ++x) {
            // A brush stroke: full in the middle, thinning towards both ends.
            const int reach = std::min(x - 40, t.width - 41 - x);
            if (reach > (y - 92) * 6) {
                t.At(x, y) = Lerp(0xFFB08040, 0xFFFFFFFF, std::max(0, 40 - reach), 60);
            }
        }
    }
    constexpr int kNumberCell = 40;
    DrawLettering(t, fontPath, U"十二", kNumberCell, t.width / 2 - kNumberCell, 110, 0x8A6A3A);
    const std::u32string line = U"群雄割拠の四十城";
    constexpr int kLineCell = 20;
    DrawLettering(t, fontPath, line, kLineCell, (t.width - kLineCell * int(line.size())) / 2, 170, 0x504840);
    return t;
}

} // namespace

bool MakeLogoPictureResources(const std::map<int, std::vector<uint8_t>>& compressed,
                              std::map<int, std::vector<uint8_t>>& stored, const std::string& fontPath,
                              std::string& error)
{
    for (int id : {kMakerLogoPicture, kSeriesLogoPicture}) {
        if (compressed.count(id) != 0 || stored.count(id) != 0) {
            error = "logo picture " + std::to_string(id) + ": the resource id is taken";
            return false;
        }
    }
    stored[kMakerLogoPicture] = RawBytes(DrawMakerLogo(fontPath));
    stored[kSeriesLogoPicture] = RawBytes(DrawSeriesLogo(fontPath));
    return true;
}

namespace {

// The event map (resource 1101): a dark sea with a land of soft hills around the cities' label
// points, their coasts lit, and a faint grid of old survey lines.
std::vector<uint8_t> MakeEventMapPicture()
{
    const int w = kEvMapSize.w, h = kEvMapSize.h;
    std::vector<uint8_t> bytes(size_t(w) * size_t(h) * 4);
    constexpr double kReach = 118.0;
    for (int y = 0; y < h; ++y) {
        uint8_t* row = bytes.data() + size_t(y) * size_t(w) * 4;
        for (int x = 0; x < w; ++x) {
            double land = 0.0;
            for (const EvMapCityPlace& c : kEvMapCityPlaces) {
                const double d = std::hypot(double(x - c.labelX), double(y - c.labelY)) / kReach;
                land = std::max(land, 1.0 - d);
            }
            uint32_t colour = Lerp(0xFF0E1C2C, 0xFF1C3448, y, h - 1); // sea
            if (land > 0.0) {
                const int t = int(std::min(land * 3.0, 1.0) * 255.0);
                colour = Lerp(0xFF5C6A44, 0xFF8C8A5A, t, 255);
                if (land < 0.06) {
                    colour = 0xFFC8B88A; // the coast
                }
            }
            if ((x % 160 == 0 || y % 160 == 0) && land < 0.5) {
                colour = Lerp(colour, 0xFF6A7A88, 1, 4);
            }
            host::WriteLE32(row + x * 4, colour); // B, G, R, A
        }
    }
    return bytes;
}

} // namespace

void MakeRawPictureResources(std::map<int, std::vector<uint8_t>>& stored)
{
    // Stored, not compressed: the readers take their rows in place from the pack.
    for (const RawPictureLayout& layout : kRawPictures) {
        stored[layout.id] = MakeRawGradient(layout);
    }
    stored[kEventMapResourceId] = MakeEventMapPicture();
    // The negotiation's halls: a ranked ruler's great hall (302) and a plain audience room (303).
    stored[302] = MakeNegotiationHall(HallLook{0xFF3A1E18, 0xFF7A4A30, 0xFF9A2A20, 0xFF5A3A22, 0xFFD0A040});
    stored[303] = MakeNegotiationHall(HallLook{0xFF2E2A22, 0xFF6A5A40, 0xFF6A4A2A, 0xFF4A3A26, 0xFFB0A080});
}

} // namespace qvtool
