/*
 * Paints the pictures of the force map and the main screen pixel by pixel from shapes, colour
 * mixes and a hash, with no stored artwork. A grid that gives each map cell an owning city, or
 * sea, is built on first use and shared by the region pieces, the background and the save dialog's
 * small map, so their coasts and borders agree. The background adds roads from the world's city
 * links and comes back as raw bytes. The other pictures come back in a map keyed by picture
 * number. The same input gives the same pixels on each run, since nothing here draws on a random
 * source.
 */
#include "tools/qvdata/force_map_pictures.h"

#include <algorithm>
#include <cmath>

#include "host/bytes.h"
#include "strategy/commands/force_map_geometry.h"
#include "tools/qvdata/image_sets.h"
#include "tools/qvdata/world_sources.h"

namespace qvtool {

namespace {

// Must stay outside the city indices, which start at 0, because both share the owner grid.
constexpr int kSea = -1;
// The land is worked out at half the picture's size; region pictures are stored at that size and
// scaled up by the map like every other picture.
constexpr int kCell = 2;
constexpr int kGridW = kForceMapReferenceWidth / kCell;
constexpr int kGridH = kForceMapReferenceHeight / kCell;

// One owner per cell, row by row: a city index or kSea. The entries are int8_t, so city indices
// above 127 would not fit.
struct LandGrid {
    std::vector<int8_t> owner = std::vector<int8_t>(size_t(kGridW) * kGridH, kSea);
    int At(int gx, int gy) const
    {
        // Cells beyond the grid read as sea. Callers can therefore ask for neighbours without
        // bounds checks, and land at the picture's edge counts as coast and border.
        if (gx < 0 || gy < 0 || gx >= kGridW || gy >= kGridH) {
            return kSea;
        }
        return owner[size_t(gy) * kGridW + size_t(gx)];
    }
};

// Scatters a coordinate pair into a repeatable number. The arithmetic is unsigned, so overflow
// simply wraps.
uint32_t Hash(uint32_t x, uint32_t y)
{
    uint32_t h = x * 374761393u + y * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

// A rough edge: each rectangle's border wanders by a few pixels so the coast is not straight.
bool InsideRough(const Rect& r, int x, int y)
{
    // The wobble runs from -6 to 6 and is constant within a 24 x 24 pixel block. It does not
    // depend on the rectangle, so all rectangles grow or shrink together there. With a wobble of
    // 6, a rectangle at x 100 and 50 wide covers x 94 to 155; with -6 it covers 106 to 143.
    const int wobble = int(Hash(uint32_t(x / 24), uint32_t(y / 24)) % 13) - 6;
    return x >= r.x - wobble && y >= r.y - wobble && x < r.x + r.w + wobble && y < r.y + r.h + wobble;
}

// Gives each cell to the nearest city mark among the cities whose roughened rectangle holds it; a
// cell in no rectangle stays sea. The work grows with cells times cities, so the grid is kept in a
// static and later calls just return it.
const LandGrid& Land()
{
    static const LandGrid grid = [] {
        LandGrid g;
        for (int gy = 0; gy < kGridH; ++gy) {
            for (int gx = 0; gx < kGridW; ++gx) {
                // Tests the middle of the cell, in full-size map pixels: cell 10 is tested at x
                // 21.
                const int x = gx * kCell + kCell / 2;
                const int y = gy * kCell + kCell / 2;
                int best = kSea;
                int64_t bestD = INT64_MAX;
                for (int c = 0; c < kCityCount; ++c) {
                    if (!InsideRough(kRegionPieceRects[c], x, y)) {
                        continue;
                    }
                    const int64_t dx = x - kCityMarkPoints[c].x;
                    const int64_t dy = y - kCityMarkPoints[c].y;
                    const int64_t d = dx * dx + dy * dy;
                    // The strict comparison leaves a tie with the lower city index.
                    if (d < bestD) {
                        bestD = d;
                        best = c;
                    }
                }
                g.owner[size_t(gy) * kGridW + size_t(gx)] = int8_t(best);
            }
        }
        return g;
    }();
    return grid;
}

// True when one of the four direct neighbours has another owner; diagonal ones do not count. Both
// sides of a frontier qualify, so a border line is two cells thick.
bool IsBorder(const LandGrid& g, int gx, int gy)
{
    const int o = g.At(gx, gy);
    return g.At(gx + 1, gy) != o || g.At(gx - 1, gy) != o || g.At(gx, gy + 1) != o || g.At(gx, gy - 1) != o;
}

// Goes from a (t = 0) to b (t = n) in all four channels, alpha included. Keep t within 0 to n, or
// a channel can spill into its neighbour. The division truncates, so results lean towards a: 0x1C
// to 0x2E at 1 of 2 gives 28 + 18 / 2 = 37.
uint32_t Mix(uint32_t a, uint32_t b, int t, int n)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int ca = int((a >> shift) & 0xFF);
        const int cb = int((b >> shift) & 0xFF);
        // The channels are signed here because cb - ca may be negative; max keeps an n of 0 from
        // dividing by zero.
        out |= uint32_t(ca + (cb - ca) * t / std::max(n, 1)) << shift;
    }
    return out;
}

// Lays a translucent colour over an opaque one. The result is opaque whatever alpha the lower
// colour had, and the 127 rounds to nearest: 64 at alpha 96 over 200 gives 38071 / 255 = 149.
uint32_t Over(uint32_t under, uint32_t over)
{
    const uint32_t a = over >> 24;
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t u = (under >> shift) & 0xFF;
        const uint32_t o = (over >> shift) & 0xFF;
        out |= ((o * a + u * (255 - a) + 127) / 255) << shift;
    }
    return out;
}

// The rim lies inside the radius, so a wider rim shrinks the fill and not the disc. Pixels beyond
// the radius are not written. A fill of 0 makes a ring.
Gt4vImage Disc(int size, double radius, uint32_t fill, uint32_t rim, double rimWidth)
{
    Gt4vImage image(size, size);
    // For an even size the centre falls between two pixels, 10.5 for 22, which keeps the disc
    // symmetrical.
    const double c = (size - 1) / 2.0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double d = std::hypot(x - c, y - c);
            if (d <= radius - rimWidth) {
                image.At(x, y) = fill;
            } else if (d <= radius) {
                image.At(x, y) = rim;
            }
        }
    }
    return image;
}

// A framed plate with a clear middle: the face frame and the cursor.
Gt4vImage Frame(int w, int h, int thickness, uint32_t colour, uint32_t edge)
{
    Gt4vImage image(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Distance to the nearest edge, so one test serves all four sides.
            const int d = std::min({x, y, w - 1 - x, h - 1 - y});
            if (d < thickness) {
                image.At(x, y) = d == 0 || d == thickness - 1 ? edge : colour;
            }
        }
    }
    return image;
}

// The region piece of one city: a white wash over its land, brighter along its border, so that
// the owner's tint colours it.
Gt4vImage DrawRegion(int city)
{
    const LandGrid& g = Land();
    const Rect& r = kRegionPieceRects[city];
    const int w = std::max(1, r.w / kCell);
    const int h = std::max(1, r.h / kCell);
    Gt4vImage image(w, h);
    for (int py = 0; py < h; ++py) {
        for (int px = 0; px < w; ++px) {
            // Starts from the rectangle's corner in grid cells, so the piece lines up with the
            // land in the background.
            const int gx = r.x / kCell + px;
            const int gy = r.y / kCell + py;
            // Another city's land, or sea, inside this rectangle is left unpainted, so overlapping
            // rectangles do not tint a cell twice.
            if (g.At(gx, gy) != city) {
                continue;
            }
            image.At(px, py) = IsBorder(g, gx, gy) ? 0xD0FFFFFFu : 0x68FFFFFFu;
        }
    }
    return image;
}

// The cursor: a ring of four corner brackets that breathes over eight frames.
Gt4vImage DrawCursorFrame(int frame)
{
    constexpr int kW = 68;
    constexpr int kH = 64;
    Gt4vImage image(kW, kH);
    // The inset over the eight frames is 0, 1, 2, 3, 4, 3, 2, 1, so the last frame leads smoothly
    // back to the first. The colour follows it and is pure white at 4.
    const int inset = frame < 4 ? frame : 8 - frame;
    const uint32_t colour = Mix(0xFFFFE080u, 0xFFFFFFFFu, inset, 4);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            // Folding the picture onto its nearest corner lets one bracket test draw all four.
            // Each arm is 16 long and 3 thick, with its outermost line dark.
            const int ex = std::min(x, kW - 1 - x) - inset;
            const int ey = std::min(y, kH - 1 - y) - inset;
            const bool arm = (ex >= 0 && ex < 3 && ey >= 0 && ey < 16) || (ey >= 0 && ey < 3 && ex >= 0 && ex < 16);
            if (arm) {
                image.At(x, y) = ex == 0 || ey == 0 ? 0xFF402810u : colour;
            }
        }
    }
    return image;
}

// The ornament: a compass rose in the top-right corner.
Gt4vImage DrawOrnament()
{
    constexpr int kSize = 240;
    Gt4vImage image(kSize, kSize);
    const double c = kSize / 2.0;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const double dx = x - c;
            const double dy = y - c;
            const double d = std::hypot(dx, dy);
            const double a = std::atan2(dy, dx);
            // Eight points, the four main ones longer.
            const double star =
                std::pow(std::abs(std::cos(2 * a)), 8.0) * 0.6 + std::pow(std::abs(std::cos(4 * a)), 12.0) * 0.3 + 0.1;
            uint32_t p = 0;
            // The four points along the axes reach 100 pixels (0.6 + 0.3 + 0.1), the diagonal ones
            // 40 (0.3 + 0.1), and the hollows between them about 14.
            if (d < star * 100) {
                // The tone flips on crossing an axis or a diagonal, which splits each point
                // lengthwise into a light and a dark half.
                p = (dx * dy > 0) != (std::abs(dx) > std::abs(dy)) ? 0xE0D8C090u : 0xE0806030u;
            }
            // The two rings come after the star and replace its pixels, so the long points pass
            // beneath them.
            if (std::abs(d - 88) < 2.0 || std::abs(d - 96) < 1.0) {
                p = 0xD0C8A060u;
            }
            image.At(x, y) = p;
        }
    }
    return image;
}

// The type indexes the colour table unchecked and must be 0 to 4.
Gt4vImage DrawCityTypeMark(int type)
{
    // Castle, town, port, pass and capital: five shapes on a small plate 44 x 20.
    const uint32_t colours[5] = {0xFFB04030u, 0xFF608040u, 0xFF3060A0u, 0xFF806040u, 0xFFC0A030u};
    Gt4vImage image(44, 20);
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 44; ++x) {
            const int d = std::min({x, y, 43 - x, 19 - y});
            image.At(x, y) = d == 0 ? 0xFF201008u : (d == 1 ? 0xFFE0C890u : Mix(colours[type], 0xFF100804u, y, 40));
        }
    }
    return image;
}

} // namespace

// Draws the digits 0 to 9 side by side in seven-segment form, so a digit's value is also its cell
// number. With glyphW above 0 the glyph starts at column 1 and is that wide, cut to the cell.
Gt4vImage DrawDigitStrip(int cellW, int cellH, uint32_t colour, int glyphW)
{
    // Segments a-g of each digit.
    constexpr uint8_t kSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
    Gt4vImage image(cellW * 10, cellH);
    const int t = std::max(2, cellW / 6);
    // By default the glyph stands in the cell's middle, a stroke's width from either side.
    const int l = glyphW > 0 ? 1 : t;
    // l, r, top, mid and bottom are the left or upper edges of strokes t thick. A 14 x 24 cell
    // gives t 2, l 2 and r 10, so the glyph fills columns 2 to 11.
    const int r = glyphW > 0 ? std::min(cellW, 1 + glyphW) - t : cellW - 2 * t;
    const int top = t;
    const int mid = cellH / 2 - t / 2;
    const int bottom = cellH - 2 * t;
    for (int d = 0; d < 10; ++d) {
        auto bar = [&](int x0, int y0, int w, int h) {
            // Clipping at the cell's right edge keeps a stroke out of the next digit.
            for (int y = y0; y < y0 + h && y < cellH; ++y) {
                for (int x = x0; x < x0 + w && x < cellW; ++x) {
                    image.At(d * cellW + x, y) = colour;
                }
            }
        };
        const uint8_t m = kSegments[d];
        const int w = r - l + t;
        // Upright strokes run through the full thickness of the middle bar, so the corners close
        // without gaps.
        const int hTop = mid - top + t;
        const int hBottom = bottom - mid + t;
        if (m & 0x01)
            bar(l, top, w, t);
        if (m & 0x02)
            bar(r, top, t, hTop);
        if (m & 0x04)
            bar(r, mid, t, hBottom);
        if (m & 0x08)
            bar(l, bottom, w, t);
        if (m & 0x10)
            bar(l, mid, t, hBottom);
        if (m & 0x20)
            bar(l, top, t, hTop);
        if (m & 0x40)
            bar(l, mid, w, t);
    }
    return image;
}

namespace {

Gt4vImage DrawBar(int w, int h, uint32_t topColour, uint32_t bottomColour)
{
    Gt4vImage image(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The last row is at h - 1 of h, so it stops just short of bottomColour.
            image.At(x, y) = Mix(topColour, bottomColour, y, h);
        }
    }
    return image;
}

} // namespace

// Returns the map at reference size, four bytes a pixel, rows top-down and without a header. The
// land is painted first because the roads blend over finished pixels.
std::vector<uint8_t> MakeForceMapBackground(const WorldSources& world)
{
    const LandGrid& g = Land();
    const int w = kForceMapReferenceWidth;
    const int h = kForceMapReferenceHeight;
    std::vector<uint32_t> pixels(size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int gx = x / kCell;
            const int gy = y / kCell;
            const int owner = g.At(gx, gy);
            const uint32_t noise = Hash(uint32_t(x), uint32_t(y)) % 9;
            uint32_t c;
            if (owner == kSea) {
                // Deep sea far from the land, lighter near it, with faint ripples.
                bool nearLand = false;
                // Looks along the four axes for up to 6 cells, or 12 pixels. Past the grid's edge
                // is sea, so the frame itself does not lighten the water.
                for (int k = 1; k <= 6 && !nearLand; ++k) {
                    nearLand = g.At(gx + k, gy) != kSea || g.At(gx - k, gy) != kSea || g.At(gx, gy + k) != kSea ||
                               g.At(gx, gy - k) != kSea;
                }
                c = Mix(0xFF1C3450u, 0xFF2E5272u, y, h);
                if (nearLand) {
                    c = Mix(c, 0xFF5A8AA0u, 1, 3);
                }
                // One pixel in 41 on every ninth row, moved 3 to the left from one such row to the
                // next so the ripples do not line up in columns.
                if (((x + 3 * (y / 9)) % 41) == 0 && (y % 9) == 0) {
                    c = Mix(c, 0xFF90B8C8u, 1, 2);
                }
            } else {
                const bool coast = g.At(gx + 1, gy) == kSea || g.At(gx - 1, gy) == kSea || g.At(gx, gy + 1) == kSea ||
                                   g.At(gx, gy - 1) == kSea;
                // Greener in the north, drier towards the south.
                c = Mix(0xFF6E8050u, 0xFF9C8A58u, y, h);
                // The noise is 0 to 8, so at most 8 / 30 of the darker green is mixed in.
                c = Mix(c, 0xFF4E6038u, int(noise), 30);
                // Coast comes before border because a coastal cell passes both tests.
                if (coast) {
                    c = 0xFFD8CCA0u;
                } else if (IsBorder(g, gx, gy)) {
                    c = Mix(c, 0xFF302418u, 1, 2);
                }
            }
            pixels[size_t(y) * w + size_t(x)] = c;
        }
    }
    // Roads between linked cities, drawn once for each pair.
    for (const SourceRow& row : world.cities.rows) {
        const int a = int(world.cities.Int(row, "id"));
        if (a < 0 || a >= kCityCount) {
            continue;
        }
        for (int64_t to : world.cities.List(row, "links")) {
            const int b = int(to);
            // A link is drawn from the row of its lower id: 3 to 7 comes from row 3 and is skipped
            // in row 7. This also drops negative ids and links of a city to itself.
            if (b <= a || b >= kCityCount) {
                continue;
            }
            const FieldPoint pa = kCityMarkPoints[a];
            const FieldPoint pb = kCityMarkPoints[b];
            // Stepping along the longer axis leaves no gaps. From (10, 10) to (16, 13) there are 6
            // steps, and step 3 lands on (13, 11).
            const int steps = std::max(std::abs(pb.x - pa.x), std::abs(pb.y - pa.y));
            for (int k = 0; k <= steps; ++k) {
                const int x = pa.x + (pb.x - pa.x) * k / std::max(steps, 1);
                const int y = pa.y + (pb.y - pa.y) * k / std::max(steps, 1);
                for (int t = -1; t <= 1; ++t) {
                    const int yy = y + t;
                    // Dashes the road, 12 steps drawn and 6 left out; the bounds test also covers
                    // the rows above and below the middle line.
                    if (x >= 0 && yy >= 0 && x < w && yy < h && (k / 6) % 3 != 2) {
                        uint32_t& p = pixels[size_t(yy) * w + size_t(x)];
                        p = Over(p, t == 0 ? 0xD0E8D8A8u : 0x60402810u);
                    }
                }
            }
        }
    }
    std::vector<uint8_t> bytes(pixels.size() * 4);
    for (size_t i = 0; i < pixels.size(); ++i) {
        // Stored lowest byte first, so 0xFF1C3450 becomes 50 34 1C FF.
        host::WriteLE32(bytes.data() + i * 4, pixels[i]);
    }
    return bytes;
}

// Builds the whole set on each call. emplace keeps the first picture under a number, so the number
// ranges must not overlap or a later picture is silently dropped.
std::map<int, Gt4vImage> DrawMainScreenPictures()
{
    std::map<int, Gt4vImage> out;
    for (int c = 0; c < kCityCount; ++c) {
        out.emplace(kImageMapRegionFirst + c, DrawRegion(c));
    }
    // City icon: normal, hover, on. White so the owner's tint shows.
    out.emplace(kImageMapCityIcon, Disc(22, 10.0, 0xFFF0F0F0u, 0xFF201408u, 2.0));
    out.emplace(kImageMapCityIcon + 1, Disc(22, 10.5, 0xFFFFFFFFu, 0xFFFFE070u, 2.5));
    out.emplace(kImageMapCityIcon + 2, Disc(22, 10.5, 0xFFFFF0C0u, 0xFFFF9020u, 3.0));
    // Badges: other cities, the ruler's city, the cities of the ruler's corps; normal, hover, on.
    const uint32_t badgeRims[3] = {0xFFE0E0E0u, 0xFFFFD040u, 0xFF80C0FFu};
    for (int family = 0; family < 3; ++family) {
        for (int look = 0; look < 3; ++look) {
            // Hover is one third and on is two thirds of the way to white. Numbers run by family,
            // then look: family 1, look 2 is the sixth badge.
            const uint32_t rim = look == 0 ? badgeRims[family] : Mix(badgeRims[family], 0xFFFFFFFFu, look, 3);
            Gt4vImage ring = Disc(36, 17.0, 0x00000000u, rim, family == 1 ? 4.0 : 2.5);
            if (family == 1) {
                // The ruler's city also wears a small crown of points.
                for (int k = 0; k < 5; ++k) {
                    // Five bars two pixels wide, at x 10, 14, 18, 22 and 26, reach 3, 4, 5, 4 and
                    // 3 rows down from the top edge.
                    const int x = 10 + 4 * k;
                    for (int y = 0; y < 5 - std::abs(k - 2); ++y) {
                        ring.At(x, y) = rim;
                        ring.At(x + 1, y) = rim;
                    }
                }
            }
            out.emplace(kImageMapBadgeFirst + 3 * family + look, std::move(ring));
        }
    }
    out.emplace(kImageMapSwatchBack, Disc(24, 11.5, 0xFF201408u, 0xFFC8A060u, 2.0));
    // Same picture size as the back, so both share a centre; the smaller radius leaves the back's
    // rim showing.
    out.emplace(kImageMapSwatchColour, Disc(24, 8.5, 0xFFFFFFFFu, 0xFFE0E0E0u, 1.0));
    out.emplace(kImageMapOrnament, DrawOrnament());
    for (int k = 0; k < 8; ++k) {
        out.emplace(kImageMapCursorFirst + k, DrawCursorFrame(k));
    }
    // The save dialog's small map: the same land at a twelfth of the size, coast and borders dark;
    // its dot is white so the owner's tint shows.
    constexpr int kMiniScale = 12;
    const LandGrid& land = Land();
    Gt4vImage mini(kForceMapReferenceWidth / kMiniScale, kForceMapReferenceHeight / kMiniScale);
    const auto ownerAt = [&](int x, int y) {
        // Samples the middle of each 12 x 12 block: small-map x 1 is map x 18, grid cell 9.
        return land.At((x * kMiniScale + kMiniScale / 2) / kCell, (y * kMiniScale + kMiniScale / 2) / kCell);
    };
    for (int y = 0; y < mini.height; ++y) {
        for (int x = 0; x < mini.width; ++x) {
            const int o = ownerAt(x, y);
            // Compares with the right and lower neighbours alone, so a line is one pixel thick and
            // not two.
            const bool edge = ownerAt(x + 1, y) != o || ownerAt(x, y + 1) != o;
            // About a third of the pixels are slightly lighter. The step is small enough not to
            // carry between channels: 0x8C7C4C becomes 0x908050.
            const uint32_t shade = Hash(uint32_t(x), uint32_t(y)) % 3 == 0 ? 1u : 0u;
            mini.At(x, y) = o == kSea ? (edge ? 0xFF4A3A20u : 0xFF1E3C5Cu + shade * 0x030303u)
                                      : (edge ? 0xFF4A3A20u : 0xFF8C7C4Cu + shade * 0x040404u);
        }
    }
    out.emplace(kImageSaveMiniMap, std::move(mini));
    out.emplace(kImageSaveMiniMapDot, Disc(7, 3.4, 0xFFFFFFFFu, 0xFFD0D0D0u, 1.0));
    out.emplace(kImageMainFaceFrame, Frame(92, 128, 4, 0xFFA07840u, 0xFF201408u));
    for (int t = 0; t < 5; ++t) {
        out.emplace(kImageMainCityTypeFirst + t, DrawCityTypeMark(t));
    }
    Gt4vImage cutOff(44, 20);
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 44; ++x) {
            const int d = std::min({x, y, 43 - x, 19 - y});
            // Diagonal stripes, three pixels of each colour.
            cutOff.At(x, y) = d == 0 ? 0xFF200808u : ((x + y) % 6 < 3 ? 0xE0C02020u : 0xE0301010u);
        }
    }
    out.emplace(kImageMainCutOff, std::move(cutOff));
    // Button 9 with a strategy in effect: the gauge of its elapsed time (three looks), the overlay
    // it runs under, the icon strips (ten cells of 20) and the months-left digits; button 11's
    // development digits.
    const uint32_t gaugeTops[3] = {0xC0C06020u, 0xD0E08030u, 0xD0FFA040u};
    for (int k = 0; k < 3; ++k) {
        out.emplace(kImageMainHisakuGaugeFirst + k, DrawBar(120, 81, gaugeTops[k], 0xC0502010u));
        out.emplace(kImageMainHisakuOverlayFirst + k, DrawBar(120, 81, 0x60000000u, 0xA0100804u));
        Gt4vImage icons(20 * 10, 20);
        for (int cell = 0; cell < 10; ++cell) {
            // Dividing by 9 gives the first and last of the ten cells the two end colours exactly.
            const Gt4vImage disc = Disc(20, 8.5, Mix(0xFFE0C060u, 0xFF60A0E0u, cell, 9), 0xFF201008u, 1.5);
            for (int y = 0; y < 20; ++y) {
                for (int x = 0; x < 20; ++x) {
                    // Copies the disc into its cell by row and column; the 20 is the disc's width
                    // and must match it.
                    icons.At(cell * 20 + x, y) = disc.pixels[size_t(y) * 20 + size_t(x)];
                }
            }
        }
        out.emplace(kImageMainHisakuIconsFirst + k, std::move(icons));
        out.emplace(kImageMainHisakuDigitsFirst + k, DrawDigitStrip(14, 24, k == 0 ? 0xFFF0E0C0u : 0xFFFFFFFFu));
    }
    for (int k = 0; k < 4; ++k) {
        out.emplace(kImageMainKaihatsuDigitsFirst + k, DrawDigitStrip(14, 24, k == 3 ? 0xFF808080u : 0xFFFFE8A0u));
    }
    return out;
}

} // namespace qvtool
