/*
 * Draws the region map's pictures in code, from the city layout table and a little arithmetic. One
 * ownership grid, built on first use, says which city or sea each pixel belongs to; the map
 * picture and the area pictures are both painted from it, which is why their outlines agree. The
 * ring, arrow, icons and discs are drawn from plain geometry and do not use the grid.
 * DrawRegionMapPictures calls the painters and files each result under its picture number.
 */
#include "tools/qvdata/region_map_pictures.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "strategy/commands/middle_map_layout.h"

namespace qvtool {

namespace {

// Must stay outside the city numbers, which start at 0, and must fit the grid's int8_t cells.
constexpr int kSea = -1;
constexpr int kW = kRegionMapPictureWidth;
constexpr int kH = kRegionMapPictureHeight;

// A fixed mix of the coordinates in wrapping 32-bit arithmetic: the same cell always gets the same
// value, so the grain does not change from one run to the next.
uint32_t Hash(uint32_t x, uint32_t y)
{
    uint32_t h = x * 374761393u + y * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

uint32_t Argb(int a, int r, int g, int b)
{
    // Callers add noise and highlights without limiting them; clamping here keeps a channel from
    // spilling into its neighbour.
    auto clamp = [](int v) { return uint32_t(v < 0 ? 0 : (v > 255 ? 255 : v)); };
    return clamp(a) << 24 | clamp(r) << 16 | clamp(g) << 8 | clamp(b);
}

// Every pixel of the map belongs to the nearest city mark among the cities whose area holds it;
// pixels in no area are sea. Area pictures and the map's borders come from this one grid, so a
// city's button covers exactly its land and the irregular areas touch without overlapping.
const std::vector<int8_t>& Owners()
{
    // Built once, on the first call, and shared afterwards: the scan tries every city for every
    // pixel, while the painters look pixels up many times over.
    static const std::vector<int8_t> grid = [] {
        std::vector<int8_t> g(size_t(kW) * kH, kSea);
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                int best = kSea;
                int bestD = INT32_MAX;
                for (int c = 0; c < kCityCount; ++c) {
                    const Rect& a = kRegionMapCityLayout[c].area;
                    // The area's right and bottom edges are exclusive, so an area with x 10 and w
                    // 5 holds columns 10 to 14.
                    if (x < a.x || y < a.y || x >= a.x + a.w || y >= a.y + a.h) {
                        continue;
                    }
                    const int dx = x - kRegionMapCityLayout[c].mark.x;
                    const int dy = y - kRegionMapCityLayout[c].mark.y;
                    // Squared distances order the same as real ones. The strict comparison gives a
                    // pixel equally near two marks to the lower city number.
                    if (dx * dx + dy * dy < bestD) {
                        bestD = dx * dx + dy * dy;
                        best = c;
                    }
                }
                g[size_t(y) * kW + size_t(x)] = int8_t(best);
            }
        }
        return g;
    }();
    return grid;
}

// Anything outside the picture counts as sea, so neighbour lookups need no bounds checks and land
// touching the picture's border is drawn as coast.
int OwnerAt(int x, int y)
{
    if (x < 0 || y < 0 || x >= kW || y >= kH) {
        return kSea;
    }
    return Owners()[size_t(y) * kW + size_t(x)];
}

// A pixel is an edge when one of its four direct neighbours has another owner; diagonal neighbours
// do not count. Both sides of a border qualify, so borders come out two pixels wide.
bool IsEdge(int x, int y)
{
    const int o = OwnerAt(x, y);
    return OwnerAt(x + 1, y) != o || OwnerAt(x - 1, y) != o || OwnerAt(x, y + 1) != o || OwnerAt(x, y - 1) != o;
}

// Distance to the nearest land in pixels, capped: the shallows are lighter near the coast.
int CoastDistance(int x, int y, int cap)
{
    // Looks only straight left, right, up and down, one step further each round. With cap 12, land
    // three pixels to the left gives 3, and no land within twelve gives 13.
    for (int d = 1; d <= cap; ++d) {
        if (OwnerAt(x - d, y) != kSea || OwnerAt(x + d, y) != kSea || OwnerAt(x, y - d) != kSea ||
            OwnerAt(x, y + d) != kSea) {
            return d;
        }
    }
    return cap + 1;
}

Gt4vImage DrawMapPicture()
{
    Gt4vImage map(kW, kH);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            // One value from -4 to 4 for each 3 x 3 block of pixels.
            const int noise = int(Hash(uint32_t(x / 3), uint32_t(y / 3)) % 9) - 4;
            if (OwnerAt(x, y) == kSea) {
                // Runs from 11 beside the coast to -1 in open sea, so green before noise goes from
                // 44 + 44 = 88 down to 40.
                const int shallow = 12 - CoastDistance(x, y, 12);
                // Sparse lighter dots: every 23rd pixel of every seventh row, each such row
                // shifted two pixels left of the one before.
                const bool wave = (x + 2 * (y / 7)) % 23 == 0 && (y % 7) == 0;
                map.At(x, y) = Argb(255, 22 + 2 * shallow + noise, 44 + 4 * shallow + noise,
                                    72 + 4 * shallow + noise + (wave ? 40 : 0));
            } else if (IsEdge(x, y)) {
                // Coast darker than the borders between cities.
                const bool coast = OwnerAt(x + 1, y) == kSea || OwnerAt(x - 1, y) == kSea ||
                                   OwnerAt(x, y + 1) == kSea || OwnerAt(x, y - 1) == kSea;
                map.At(x, y) = coast ? Argb(255, 48, 40, 26) : Argb(255, 112, 96, 66);
            } else {
                const int hill = int(Hash(uint32_t(x / 11), uint32_t(y / 11)) % 17);
                map.At(x, y) = Argb(255, 150 + noise + hill / 2, 140 + noise + hill / 3, 100 + noise);
            }
        }
    }
    return map;
}

Gt4vImage DrawAreaPicture(int city)
{
    const Rect& a = kRegionMapCityLayout[city].area;
    Gt4vImage area(a.w, a.h);
    for (int y = 0; y < a.h; ++y) {
        for (int x = 0; x < a.w; ++x) {
            // Ownership and grain are looked up in map coordinates, so the area's outline falls
            // exactly on the map's borders when it is laid at the area's corner.
            const int mx = a.x + x;
            const int my = a.y + y;
            if (OwnerAt(mx, my) != city) {
                continue;
            }
            // White with a faint grain, so the tint gives the colour; the edge a shade darker.
            const int grain = int(Hash(uint32_t(mx / 2), uint32_t(my / 2)) % 13);
            area.At(x, y) =
                IsEdge(mx, my) ? Argb(255, 150, 150, 150) : Argb(255, 236 - grain, 236 - grain, 236 - grain);
        }
    }
    return area;
}

// Fills up to 1.2 pixels inside the radius, then draws the rim, then fades the fill colour
// outwards over glow pixels. With glow 0 the last band is empty, so the division by glow is never
// reached.
Gt4vImage DrawDisc(int size, double radius, uint32_t fill, uint32_t edge, double glow)
{
    Gt4vImage disc(size, size);
    const double c = (size - 1) / 2.0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double d = std::hypot(x - c, y - c);
            if (d <= radius - 1.2) {
                disc.At(x, y) = fill;
            } else if (d <= radius) {
                disc.At(x, y) = edge;
            } else if (d <= radius + glow) {
                const int alpha = int(160 * (1.0 - (d - radius) / glow));
                disc.At(x, y) = uint32_t(alpha) << 24 | (fill & 0xFFFFFF);
            }
        }
    }
    return disc;
}

// A gold ring with a bright arc that turns one sixth each frame.
Gt4vImage DrawRingFrame(int frame)
{
    constexpr int kSize = 36;
    Gt4vImage ring(kSize, kSize);
    const double c = (kSize - 1) / 2.0;
    const double pi = std::acos(-1.0);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const double d = std::hypot(x - c, y - c);
            if (d < 12.0 || d > 16.5) {
                continue;
            }
            // The angle becomes a fraction of a full turn, less the frame's share, and floor wraps
            // it into 0 to 1. With six frames, frame 3 subtracts 0.5, so a pixel at 0.1 becomes
            // -0.4 and wraps to 0.6, outside the bright 0.3.
            double angle = std::atan2(y - c, x - c) / (2 * pi) - frame / double(kRegionMapRingFrames);
            angle -= std::floor(angle);
            const double bright = angle < 0.3 ? 1.0 - angle / 0.3 : 0.0;
            // The outermost and innermost parts of the band drop to alpha 175, which softens both
            // rims.
            const int edge = d < 13.0 || d > 15.5 ? 80 : 0;
            ring.At(x, y) = Argb(255 - edge, 200 + int(55 * bright), 150 + int(100 * bright), 40 + int(160 * bright));
        }
    }
    return ring;
}

// A downward arrow that bobs over the eight frames.
Gt4vImage DrawSubjectFrame(int frame)
{
    constexpr int kWidth = 20;
    constexpr int kHeight = 28;
    Gt4vImage arrow(kWidth, kHeight);
    const double pi = std::acos(-1.0);
    // One full sine wave over the frames, rounded to -3 to 3 pixels; the top row thus lies between
    // 1 and 7 and the 18 rows fit the height of 28.
    const int lift = int(std::lround(3.0 * std::sin(frame * 2 * pi / kRegionMapSubjectFrames)));
    const int top = 4 + lift;
    for (int y = 0; y < 18; ++y) {
        // Narrows by a pixel on each side every two rows: 18 pixels wide at the top, 2 at the tip.
        const int half = 9 - y / 2;
        for (int x = 10 - half; x < 10 + half; ++x) {
            const bool edge = x == 10 - half || x == 9 + half || y == 0;
            const int py = top + y;
            if (py >= 0 && py < kHeight) {
                arrow.At(x, py) = edge ? Argb(255, 80, 10, 10) : Argb(255, 240, 60 + 6 * y, 40);
            }
        }
    }
    return arrow;
}

// The coalition target's crossed blades and the member's pennant, white for the tint.
Gt4vImage DrawCoalitionIcon(bool target)
{
    constexpr int kSize = 14;
    Gt4vImage icon(kSize, kSize);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            bool on = false;
            if (target) {
                // Two diagonals, each three pixels thick.
                on = std::abs(x - y) <= 1 || std::abs(x + y - (kSize - 1)) <= 1;
            } else {
                // A two-pixel pole, and a cloth that shortens downwards: to column 11 in row 1, to
                // column 5 in row 7.
                on = (x >= 2 && x <= 3) || (x > 3 && y >= 1 && y <= 7 && x - 3 <= 9 - y);
            }
            if (on) {
                const bool rim = x == 0 || y == 0 || x == kSize - 1 || y == kSize - 1;
                icon.At(x, y) = rim ? 0xFFB0B0B0u : 0xFFFFFFFFu;
            }
        }
    }
    return icon;
}

} // namespace

std::map<int, Gt4vImage> DrawRegionMapPictures()
{
    std::map<int, Gt4vImage> out;
    out.emplace(kRegionMapPicture, DrawMapPicture());
    for (int c = 0; c < kCityCount; ++c) {
        out.emplace(kRegionMapAreaFirst + c, DrawAreaPicture(c));
    }
    for (int f = 0; f < kRegionMapRingFrames; ++f) {
        out.emplace(kRegionMapRingFirst + f, DrawRingFrame(f));
    }
    for (int f = 0; f < kRegionMapSubjectFrames; ++f) {
        out.emplace(kRegionMapSubjectFirst + f, DrawSubjectFrame(f));
    }
    out.emplace(kRegionMapCoalitionTarget, DrawCoalitionIcon(true));
    out.emplace(kRegionMapCoalitionMember, DrawCoalitionIcon(false));
    out.emplace(kRegionMapCityMark, DrawDisc(12, 5.0, 0xFFFFFFFFu, 0xFF404040u, 0.0));
    out.emplace(kRegionMapCityMarkHover, DrawDisc(16, 5.5, 0xFFFFFFFFu, 0xFF606060u, 2.5));
    return out;
}

} // namespace qvtool
