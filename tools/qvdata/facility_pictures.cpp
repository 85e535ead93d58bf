#include "tools/qvdata/facility_pictures.h"

#include <algorithm>
#include <cmath>

namespace qvtool {

namespace {

constexpr int kGroundTop = 24; // the lot's footprint starts below the room left for roofs

uint32_t Shade(uint32_t c, int delta)
{
    auto ch = [&](int shift) {
        const int v = int((c >> shift) & 0xFF) + delta;
        return uint32_t(std::clamp(v, 0, 255)) << shift;
    };
    return (c & 0xFF000000u) | ch(16) | ch(8) | ch(0);
}

class Canvas {
public:
    Canvas(int w, int h) : w(w), h(h), pixels(size_t(w) * h, 0) {}

    void Set(int x, int y, uint32_t c)
    {
        if (x < 0 || y < 0 || x >= w || y >= h) {
            return;
        }
        uint32_t& p = pixels[size_t(y) * w + x];
        const uint32_t a = c >> 24;
        if (a == 0xFF || p == 0) {
            p = c;
            return;
        }
        // Over a drawn pixel a translucent colour mixes in.
        auto mix = [&](int shift) {
            const uint32_t s = (c >> shift) & 0xFF, d = (p >> shift) & 0xFF;
            return ((s * a + d * (255 - a)) / 255) << shift;
        };
        p = 0xFF000000u | mix(16) | mix(8) | mix(0);
    }
    void Fill(int x0, int y0, int x1, int y1, uint32_t c)
    {
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                Set(x, y, c);
            }
        }
    }
    // A hipped roof over [x0, x1], from its ridge at top down to its eaves at bottom.
    void Roof(int x0, int x1, int top, int bottom, int inset, uint32_t c)
    {
        for (int y = top; y <= bottom; ++y) {
            const int in = inset * (bottom - y) / std::max(1, bottom - top);
            for (int x = x0 + in; x <= x1 - in; ++x) {
                const bool tile = (y - top) % 3 == 0;
                const bool edge = x <= x0 + in + 1 || x >= x1 - in - 1;
                Set(x, y, tile ? Shade(c, -26) : (edge ? Shade(c, -14) : c));
            }
        }
        Fill(x0 + inset, top, x1 - inset, top, Shade(c, 30)); // the ridge catches the light
    }
    void Disc(int cx, int cy, int r, uint32_t c)
    {
        for (int y = -r; y <= r; ++y) {
            for (int x = -r; x <= r; ++x) {
                if (x * x + y * y <= r * r) {
                    Set(cx + x, cy + y, c);
                }
            }
        }
    }

    int w, h;
    std::vector<uint32_t> pixels;
};

struct Style {
    uint32_t wall;
    uint32_t roof;
    int width;  // of the main building, in pixels
    int height; // of its front wall
};

// Market, farm, barracks, workshop, spy house, (unused), academy, hall of talents, shrine.
constexpr Style kStyles[9] = {
    {0xFFD8C8A8u, 0xFF8A3A2Au, 56, 14}, {0xFFC8B088u, 0xFFB89A50u, 46, 12}, {0xFFB8B0A0u, 0xFF4A4A58u, 70, 12},
    {0xFFA89070u, 0xFF5A4030u, 54, 15}, {0xFF7A7068u, 0xFF2A2A30u, 40, 12}, {0xFFD0C8B0u, 0xFF6A6A6Au, 50, 12},
    {0xFFE0D8C0u, 0xFF2E5A6Au, 60, 16}, {0xFFD8C8B0u, 0xFF9A2A20u, 58, 14}, {0xFFE8E0D0u, 0xFF3A6A3Au, 52, 16},
};

void DrawLot(Canvas& c, bool fence)
{
    c.Fill(3, kGroundTop + 6, c.w - 4, c.h - 3, 0xFFC4B088u);
    for (int x = 3; x < c.w - 3; x += 7) {
        for (int y = kGroundTop + 9; y < c.h - 4; y += 9) {
            c.Set(x + (y / 9) % 3, y, 0xFFB09C74u); // pebbles
        }
    }
    if (fence) {
        for (int x = 3; x < c.w - 3; x += 6) {
            c.Fill(x, c.h - 9, x + 1, c.h - 3, 0xFF7A5A3Au);
            c.Fill(x, kGroundTop + 2, x + 1, kGroundTop + 7, 0xFF7A5A3Au);
        }
        c.Fill(3, c.h - 7, c.w - 4, c.h - 7, 0xFF8A6A44u);
        c.Fill(3, kGroundTop + 4, c.w - 4, kGroundTop + 4, 0xFF8A6A44u);
        c.Fill(c.w / 2 - 1, kGroundTop + 14, c.w / 2, kGroundTop + 26, 0xFF6A4A2Au); // a sign post
        c.Fill(c.w / 2 - 8, kGroundTop + 12, c.w / 2 + 7, kGroundTop + 18, 0xFFE8DCC0u);
    }
}

void DrawScaffold(Canvas& c, int x0, int x1, int top, int bottom)
{
    constexpr uint32_t kPole = 0xFF9A7A4Au;
    for (int x = x0; x <= x1; x += 9) {
        c.Fill(x, top, x + 1, bottom, kPole);
    }
    for (int y = top; y <= bottom; y += 8) {
        c.Fill(x0, y, x1 + 1, y, kPole);
    }
    for (int i = 0; i <= x1 - x0; ++i) {
        c.Set(x0 + i, bottom - i * (bottom - top) / std::max(1, x1 - x0), Shade(kPole, -20)); // a brace
    }
}

void DrawBuilding(Canvas& c, int kind, bool top)
{
    const Style& s = kStyles[kind];
    const int width = s.width + (top ? 10 : 0);
    const int x0 = (c.w - width) / 2;
    const int x1 = x0 + width - 1;
    const int base = c.h - 12;
    const int wallTop = base - s.height;
    // Side yards that tell the kinds apart before the roofs do.
    switch (kind) {
    case 0: // stalls with striped awnings in front
        for (int i = 0; i < 3; ++i) {
            const int sx = 8 + i * 26;
            for (int x = sx; x < sx + 18; ++x) {
                c.Fill(x, base + 2, x, base + 5, (x / 3) % 2 ? 0xFFE8E0D0u : 0xFFB83A30u);
            }
            c.Fill(sx + 2, base + 6, sx + 15, base + 8, 0xFF8A6A44u);
        }
        break;
    case 1: // furrows of the fields beside the barn
        for (int y = kGroundTop + 8; y < c.h - 4; y += 3) {
            c.Fill(4, y, 18, y, 0xFF5A8A3Au);
            c.Fill(c.w - 19, y, c.w - 5, y, 0xFF6A9A44u);
        }
        break;
    case 2: // a drill yard and a banner
        c.Fill(x1 + 2, kGroundTop - 10, x1 + 3, base, 0xFF5A4A3Au);
        c.Fill(x1 + 4, kGroundTop - 10, x1 + 12, kGroundTop - 3, 0xFFC0302Au);
        break;
    case 4: // a high fence
        c.Fill(x0 - 6, wallTop - 4, x0 - 4, base + 4, 0xFF4A4038u);
        c.Fill(x1 + 4, wallTop - 4, x1 + 6, base + 4, 0xFF4A4038u);
        break;
    case 8: // stone lanterns by the steps
        c.Fill(x0 - 8, base - 10, x0 - 4, base, 0xFFA8A8A0u);
        c.Fill(x1 + 4, base - 10, x1 + 8, base, 0xFFA8A8A0u);
        break;
    default:
        break;
    }
    // The front wall, posts and doors.
    c.Fill(x0, wallTop, x1, base, s.wall);
    c.Fill(x0, base - 1, x1, base, Shade(s.wall, -50));
    for (int x = x0; x <= x1; x += 8) {
        c.Fill(x, wallTop, x + 1, base, Shade(s.wall, -70));
    }
    const int door = (x0 + x1) / 2;
    c.Fill(door - 4, base - s.height * 2 / 3, door + 3, base, 0xFF4A3424u);
    c.Fill(x0 + 5, wallTop + 3, x0 + 10, wallTop + 6, 0xFF3A3A40u); // windows
    c.Fill(x1 - 10, wallTop + 3, x1 - 5, wallTop + 6, 0xFF3A3A40u);
    // The roof, with a second tier at the top level or for the academy and the shrine.
    const int roofTop = std::max(2, wallTop - 20);
    c.Roof(x0 - 5, x1 + 5, roofTop + 8, wallTop, 8, s.roof);
    if (top || kind == 6 || kind == 8) {
        c.Fill(x0 + 10, roofTop + 2, x1 - 10, roofTop + 8, Shade(s.wall, -10));
        c.Roof(x0 + 4, x1 - 4, roofTop - 6 > 0 ? roofTop - 6 : 0, roofTop + 3, 6, s.roof);
    }
    if (top) {
        c.Fill(x0 + 12, roofTop - 6 > 0 ? roofTop - 6 : 0, x1 - 12, roofTop - 5 > 0 ? roofTop - 5 : 1,
               0xFFE8C050u); // a gilded ridge
        c.Fill(x0, base - 3, x1, base - 2, 0xFFE8C050u);
    }
    if (kind == 3) { // the workshop's chimney and its smoke
        c.Fill(x1 - 12, roofTop - 2, x1 - 8, roofTop + 10, 0xFF6A5A50u);
        for (int i = 0; i < 3; ++i) {
            c.Disc(x1 - 10 + i * 3, roofTop - 5 - i * 5, 3 + i, 0x80B8B8B8u);
        }
    }
    if (kind == 7) { // the hall of talents stands behind a lacquered gate
        c.Fill(door - 16, base - 22, door - 13, base + 6, 0xFFA8302Au);
        c.Fill(door + 12, base - 22, door + 15, base + 6, 0xFFA8302Au);
        c.Fill(door - 19, base - 24, door + 18, base - 21, 0xFF8A2420u);
    }
}

} // namespace

std::vector<uint32_t> DrawFacilityPicture(int variant, int width, int height)
{
    Canvas c(width, height);
    // Variants 2-10, 12-20 and 22-30 hold the nine picture kinds at their three stages.
    const int tier = variant >= 2 ? (variant - 2) / 10 : -1;
    const int picture = variant >= 2 ? (variant - 2) % 10 : -1;
    if (variant == 1) {
        DrawLot(c, false);
        DrawScaffold(c, 20, c.w - 22, c.h - 40, c.h - 12);
        for (int i = 0; i < 4; ++i) { // timber stacked for the builders
            c.Fill(8, c.h - 10 - i * 3, 30, c.h - 9 - i * 3, i % 2 ? 0xFFB8925Au : 0xFFA07A44u);
        }
    } else if (tier >= 0 && tier <= 2 && picture <= 8 && picture != 5) {
        DrawLot(c, false);
        DrawBuilding(c, picture, tier == 1);
        if (tier == 2) {
            const Style& s = kStyles[picture];
            const int x0 = (c.w - s.width) / 2;
            DrawScaffold(c, x0 - 2, x0 + s.width + 2, c.h - 12 - s.height - 22, c.h - 12);
        }
    } else {
        DrawLot(c, true);
    }
    return c.pixels;
}

} // namespace qvtool
