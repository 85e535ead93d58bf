/*
 * Turns the text sources of the battlefields into the resources a battle map uses. Parsing gives a
 * list of shapes and objects; PaintBattleMap lays them on a grid of terrain types and derives
 * zones and corner heights from it; the Make functions then write tables and pictures from that
 * layout without changing it. MakeBattleMapResources runs the whole path: it reads, paints and
 * checks every field first, then builds the fields on a few threads and stores the results under
 * one lock. The city maps come last, after the threads have ended.
 */
#include "tools/qvdata/battle_maps.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <queue>
#include <sstream>
#include <thread>

#include "battle/sim/map/battle_grid.h"
#include "battle/sim/map/battle_map_format.h"
#include "battle/sim/map/map_indices.h"
#include "host/bytes.h"
#include "tools/pack/resource_compressor.h"
#include "tools/qvdata/city_maps.h"
#include "tools/qvdata/gt4v_writer.h"
#include "tools/qvdata/source_table.h"

namespace fs = std::filesystem;

namespace qvtool {

namespace {

// The playable field is the 128 x 128 block of world cells from 64 to 191, inside a world of 258 x
// 256. Grid coordinates are world coordinates less 64.
constexpr int kFirst = 64;
constexpr int kLast = 191;
constexpr int kPxPerCellX = 24; // 3072 / 128
constexpr int kPxPerCellY = 21; // 2688 / 128
constexpr int kLevelRise = 6;   // picture pixels per projection level
// Heights are in picture pixels as well: a wall top at level 4 has height 40 and is drawn 40
// pixels higher than flat ground.
constexpr int kHeightPerLevel = 10;
// A flight of steps from its top (beside the wall top, level 4) down to its foot: levels 3, 2, 1.
constexpr int kStepTypes[3] = {13, 15, 14};
constexpr int kStepFlightDepth = 3;
constexpr int kStepFlightMaxWidth = 8;
// The ways up of a flight, as the route points' facings: +x, -x, +y, -y.
constexpr int kWayUp[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};

// Writes the low byte first whatever the host's byte order: 0x0A0B becomes 0B 0A 00 00.
void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) {
        out.push_back(uint8_t(v >> (8 * i)));
    }
}

void PutMagic(std::vector<uint8_t>& out, const uint8_t (&tag)[4])
{
    out.insert(out.end(), kBattleDataMagic, kBattleDataMagic + 4);
    out.insert(out.end(), tag, tag + 4);
}

int Clamp(int v, int lo, int hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

// Cells outside the world are dropped without an error, so a disc or a thick line may hang over
// the edge.
void SetType(BattleMapLayout& layout, int x, int y, int type)
{
    if (x >= 0 && x < 258 && y >= 0 && y < 256) {
        layout.types[x][y] = uint8_t(type);
    }
}

// Reads beyond the world give the nearest edge cell, so callers can look at neighbours without
// testing bounds.
int TypeAt(const BattleMapLayout& layout, int x, int y)
{
    return layout.types[Clamp(x, 0, 257)][Clamp(y, 0, 255)];
}

int LevelOf(int type)
{
    return GetTerrainClass(type).level;
}

bool Impassable(int type)
{
    return (GetTerrainClass(type).flags & kCellImpassable) != 0;
}

// A ground unit's view: walls and impassable cells stop it; gates stop it unless open.
bool Walkable(int type, bool gatesOpen)
{
    const uint32_t flags = GetTerrainClass(type).flags;
    if ((flags & kCellImpassable) != 0 || (flags & kCellWall) != 0) {
        return false;
    }
    return gatesOpen || (flags & kCellGate) == 0;
}

// Stamps a disc at points about half a cell apart, so no gap can open between stamps. The width is
// a radius: 0 paints one cell, 2 a band five cells across. The extra 1 in steps keeps a line of
// zero length from dividing by zero.
void PaintLine(BattleMapLayout& layout, int type, int width, int x0, int y0, int x1, int y1)
{
    const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0)) * 2 + 1;
    for (int i = 0; i <= steps; ++i) {
        const double t = double(i) / steps;
        const double cx = x0 + (x1 - x0) * t, cy = y0 + (y1 - y0) * t;
        for (int dx = -width; dx <= width; ++dx) {
            for (int dy = -width; dy <= width; ++dy) {
                if (dx * dx + dy * dy <= width * width) {
                    SetType(layout, int(std::lround(cx)) + dx, int(std::lround(cy)) + dy, type);
                }
            }
        }
    }
}

// Side 0's headquarters in load order: the lower one on the picture attacks.
int AttackerSlot(const BattleMapLayout& layout)
{
    return AttackerSlot(layout.source, layout.reversed);
}

// The grid cells (x-major) a ground unit walks to from the attacker's camp while exactly the gates
// of pattern broken (gate i = bit i) lie open; walls, impassable ground and the closed gates stop it.
std::vector<uint8_t> GroundOpenToAttacker(const BattleMapLayout& layout, int broken)
{
    // A flood fill over grid cells numbered gx * 128 + gy, the same x-major order the zones use.
    auto type = [&layout](int gx, int gy) { return int(layout.types[gx + kFirst][gy + kFirst]); };
    const int gateCount = int(layout.source.gates.size());
    const int slot = AttackerSlot(layout);
    // The fill starts at the middle of the 8 x 8 camp, not at its corner.
    const int sx = layout.source.hq[slot][0] - kFirst + 4, sy = layout.source.hq[slot][1] - kFirst + 4;
    std::vector<uint8_t> seen(16'384, 0);
    auto open = [&](int gx, int gy) {
        const int t = type(gx, gy);
        // A gate cell is traced back to its gate by position to find its bit; with broken = 2,
        // gate 1 is open and gate 0 shut. A gate-type cell that belongs to no listed gate counts
        // as open.
        if ((GetTerrainClass(t).flags & kCellGate) != 0) {
            for (int g = 0; g < gateCount; ++g) {
                const auto& gate = layout.source.gates[size_t(g)];
                if (gx + kFirst >= gate.x && gx + kFirst < gate.x + 2 && gy + kFirst >= gate.y &&
                    gy + kFirst < gate.y + 2) {
                    return ((broken >> g) & 1) != 0;
                }
            }
            return true;
        }
        return Walkable(t, true);
    };
    std::queue<int> q;
    if (open(sx, sy)) {
        seen[size_t(sx * 128 + sy)] = 1;
        q.push(sx * 128 + sy);
    }
    while (!q.empty()) {
        const int c = q.front();
        q.pop();
        const int cx = c / 128, cy = c % 128;
        static constexpr int kSteps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        // Four directions only: diagonal steps would let the fill slip between two wall cells that
        // touch at a corner.
        for (const auto& s : kSteps) {
            const int nx = cx + s[0], ny = cy + s[1];
            // The bounds are tested before seen is indexed, or a step off one edge would read a
            // cell of another column.
            if (nx < 0 || ny < 0 || nx > 127 || ny > 127 || seen[size_t(nx * 128 + ny)] || !open(nx, ny)) {
                continue;
            }
            // Marked when queued, not when taken out, so a cell enters the queue once.
            seen[size_t(nx * 128 + ny)] = 1;
            q.push(nx * 128 + ny);
        }
    }
    return seen;
}

// Picture y of a corner at a level: the ground's height and the level lift it.
int CornerPictureY(const BattleMapLayout& layout, int x, int y, int level)
{
    (void)x;
    // Corner y 74 with height 40 at level 2 gives 10 * 21 - 40 - 12 = 158. Corners above the
    // field's first row come out negative.
    return (y - kFirst) * kPxPerCellY - layout.heights[Clamp(x, 0, 256)][Clamp(y, 0, 256)] - level * kLevelRise;
}

// The world row whose ground the picture shows at picture row py of column cx: ground that stands
// up covers what lies above it on the picture, up to three rows nearer.
int VisibleCellY(const BattleMapLayout& layout, int cx, int py)
{
    const int cy0 = kFirst + py / kPxPerCellY;
    int cy = cy0;
    for (int up = 1; up <= 3; ++up) {
        const int c = Clamp(cy0 + up, kFirst, kLast);
        // The thresholds for one, two and three rows are 10, 21 and 31 pixels, about half of the
        // rows to be covered. A wall 40 high hides three rows behind it, ground 10 high one. The
        // last hit wins, so the nearest row is shown.
        if (layout.heights[cx][c] >= up * kPxPerCellY / 2) {
            cy = c;
        }
    }
    return cy;
}

// The depth of the ground at world row y: the figures' depth test passes where a figure is nearer,
// that is smaller, so the bottom of the picture (nearer the eye) is smallest and raised ground a
// little nearer still.
uint32_t NearnessDepth(int y, int height)
{
    // One row is worth 256, so a height below 256 never outweighs a row: row 100 at height 40
    // gives 156 * 256 - 40 = 39896. The floor of 1 keeps the result from going negative and
    // wrapping to a huge unsigned depth.
    return uint32_t(std::max(1, (256 - y) * 256 - height));
}

uint16_t To565(uint32_t rgb)
{
    const uint32_t r = (rgb >> 16) & 255, g = (rgb >> 8) & 255, b = rgb & 255;
    // Keeps the top 5, 6 and 5 bits of the channels: 0xC2B280 becomes 24, 44, 16, packed as
    // 0xC590.
    return uint16_t((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
}

// Mixes the bits by a fixed rule with no state, so the same place gets the same value on each run
// and in whichever thread draws it.
uint32_t Hash(uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

// Value noise over a 64-pixel lattice, bilinear between its points: -6..6.
int SmoothNoise(int px, int py)
{
    // Expects coordinates from 0 up, since a negative remainder would give a negative weight.
    // Neighbouring squares share their corner values, so no seam shows. Halfway between corners of
    // 6 and -2, with both rows alike, the result is 2.
    const int gx = px / 64, gy = py / 64, fx = px % 64, fy = py % 64;
    auto at = [](int x, int y) { return int(Hash(uint32_t(x) * 31u + uint32_t(y) * 977u + 7u) % 13) - 6; };
    const int top = at(gx, gy) * (64 - fx) + at(gx + 1, gy) * fx;
    const int bottom = at(gx, gy + 1) * (64 - fx) + at(gx + 1, gy + 1) * fx;
    return (top * (64 - fy) + bottom * fy) / (64 * 64);
}

// Each channel is clamped by itself, so a large delta cannot carry into the next one. The top byte
// is lost; the drawing code sets it again.
uint32_t Shade(uint32_t rgb, int delta)
{
    const int r = Clamp(int((rgb >> 16) & 255) + delta, 0, 255);
    const int g = Clamp(int((rgb >> 8) & 255) + delta, 0, 255);
    const int b = Clamp(int(rgb & 255) + delta, 0, 255);
    return uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

bool IsStepType(int type)
{
    return type == kStepTypes[0] || type == kStepTypes[1] || type == kStepTypes[2];
}

// A step cell drawn as three treads across its way up (toward the neighbour a level higher), each
// lit toward its nosing with a dark riser below it, so the flight reads as stairs on the picture.
int StepShade(const BattleMapLayout& layout, int cx, int cy, int fx, int fy)
{
    // The way up is not stored with the cell; it is found again as the first neighbour exactly one
    // level higher, which for the top row is the wall beyond it only if that stands at level 4.
    const int level = LevelOf(TypeAt(layout, cx, cy));
    for (const auto& up : kWayUp) {
        if (LevelOf(TypeAt(layout, cx + up[0], cy + up[1])) != level + 1) {
            continue;
        }
        const int span = up[0] != 0 ? kPxPerCellX : kPxPerCellY;
        // Measures from the low edge of the cell toward the way up, so the shading turns with the
        // flight.
        const int at = up[0] > 0 ? fx : up[0] < 0 ? kPxPerCellX - 1 - fx : up[1] > 0 ? fy : kPxPerCellY - 1 - fy;
        const int tread = span / 3;
        const int t = at % tread;
        // Across a tread of 8 pixels the shade goes -36, -18, then climbs from -1 to 8.
        return t == 0 ? -36 : t == 1 ? -18 : t * 14 / tread - 4;
    }
    // With no higher neighbour the cell is left unshaded.
    return 0;
}

// Pixels are stored row by row as 0xAARRGGBB. An alpha of 0 means nothing is drawn there, and the
// masks are made from that.
struct Image {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
};

// The object pictures: headquarters camps, forts and gates in their looks, and a tree.
enum BaseImage {
    // The order is part of the data: the values are indices into the image bank and are written
    // into the object records. The three states of a gate must stay next to each other, as they
    // are reached by adding 0, 1 or 2, and camps and forts must come before the gates for the test
    // in MakeRecords.
    kHqOwn,
    kHqEnemy,
    kFortOwn,
    kFortEnemy,
    kFortNobody,
    kGateClosed,
    kGateHalf,
    kGateOpen,
    kGate2Closed,
    kGate2Half,
    kGate2Open,
    kTree,
    kBaseImageCount
};

// A camp of 8 cells gives 192 x 208 pixels: the footprint of 168 rows and 40 more above it for the
// banner and what stands up. MakeRecords lifts the picture by the same 40, so the two have to
// change together.
Image DrawCamp(uint32_t banner, int cells)
{
    Image im;
    im.width = cells * kPxPerCellX;
    im.height = cells * kPxPerCellY + 40;
    im.pixels.assign(size_t(im.width) * im.height, 0);
    // Clips to the picture and sets full alpha; pixels that are not put stay transparent.
    auto put = [&im](int x, int y, uint32_t c) {
        if (x >= 0 && y >= 0 && x < im.width && y < im.height) {
            im.pixels[size_t(y) * im.width + x] = 0xFF000000u | c;
        }
    };
    // Palisade ring, tents and a banner pole.
    const int top = 40;
    for (int x = 0; x < im.width; ++x) {
        for (int t = 0; t < 6; ++t) {
            put(x, top + t, 0x6A4A2A);
            put(x, im.height - 1 - t, 0x5C3F22);
        }
    }
    for (int y = top; y < im.height; ++y) {
        for (int t = 0; t < 6; ++t) {
            put(t, y, 0x6A4A2A);
            put(im.width - 1 - t, y, 0x6A4A2A);
        }
    }
    // Three triangles at a quarter, half and three quarters of the width, one pixel wider on each
    // side with every row; the left half is darker.
    for (int k = 0; k < 3; ++k) {
        const int cx = im.width * (k + 1) / 4, base = top + (im.height - top) * 2 / 3;
        for (int y = 0; y < 40; ++y) {
            for (int x = -y; x <= y; ++x) {
                put(cx + x, base - 40 + y, Shade(0xE8E0C8, -(x < 0 ? 20 : 0)));
            }
        }
    }
    // Drawn after the tents so that the pole and banner lie over the middle one.
    const int px = im.width / 2;
    for (int y = 0; y < top + 30; ++y) {
        put(px, y, 0x3A2A1A);
        put(px + 1, y, 0x3A2A1A);
    }
    for (int y = 2; y < 26; ++y) {
        for (int x = 2; x < 40; ++x) {
            put(px + x, y, Shade(banner, (x + y) % 12 < 6 ? 0 : -18));
        }
    }
    return im;
}

// Gives 144 x 174 pixels, of which 48 rows stand above the 6 x 6 footprint; MakeRecords uses the
// same 48 as the rise.
Image DrawFort(uint32_t roof)
{
    Image im;
    im.width = 6 * kPxPerCellX;
    im.height = 6 * kPxPerCellY + 48;
    im.pixels.assign(size_t(im.width) * im.height, 0);
    auto put = [&im](int x, int y, uint32_t c) {
        if (x >= 0 && y >= 0 && x < im.width && y < im.height) {
            im.pixels[size_t(y) * im.width + x] = 0xFF000000u | c;
        }
    };
    // Stone base, timber tower, tiled roof.
    for (int y = 60; y < im.height; ++y) {
        for (int x = 10; x < im.width - 10; ++x) {
            put(x, y, Shade(0x8A847A, ((x / 12 + y / 8) % 2) ? -10 : 6));
        }
    }
    for (int y = 24; y < 60; ++y) {
        for (int x = 36; x < im.width - 36; ++x) {
            put(x, y, Shade(0x7A5634, (x % 10) < 2 ? -25 : 0));
        }
    }
    // The roof widens by one pixel on each side per row. It covers rows 4 to 29 and is drawn last,
    // hiding the top of the tower, which starts at row 24.
    for (int y = 0; y < 26; ++y) {
        for (int x = 26 - y; x < im.width - 26 + y; ++x) {
            if (x >= 26 - y && x >= 0) {
                put(x, y + 4, Shade(roof, (y % 6) < 2 ? -20 : 0));
            }
        }
    }
    return im;
}

Image DrawGate(int state, bool across)
{
    Image im;
    // A gate occupies 2 x 2 cells, but its picture is one cell longer in one direction: 72 x 78
    // pixels when across, 48 x 99 otherwise. The 36 extra rows are its rise in MakeRecords.
    im.width = (across ? 3 : 2) * kPxPerCellX;
    im.height = (across ? 2 : 3) * kPxPerCellY + 36;
    im.pixels.assign(size_t(im.width) * im.height, 0);
    auto put = [&im](int x, int y, uint32_t c) {
        if (x >= 0 && y >= 0 && x < im.width && y < im.height) {
            im.pixels[size_t(y) * im.width + x] = 0xFF000000u | c;
        }
    };
    // Gatehouse roof over two leaves; the leaves swing in as the gate opens.
    for (int y = 0; y < 18; ++y) {
        for (int x = 0; x < im.width; ++x) {
            put(x, y, Shade(0x4A4E58, (y % 6) < 2 ? -15 : 0));
        }
    }
    const int doorTop = 18, doorBottom = im.height;
    const int open = state * im.width / 6; // 0, a third, two thirds
    for (int y = doorTop; y < doorBottom; ++y) {
        for (int x = 0; x < im.width; ++x) {
            const bool pillar = x < 6 || x >= im.width - 6;
            // In state 0 the gap is empty, as no x is both at or past the middle and before it. In
            // the other states its pixels are left transparent, so the ground shows through the
            // opening.
            const bool gap = x >= im.width / 2 - open && x < im.width / 2 + open;
            if (pillar) {
                put(x, y, 0x7E7A74);
            } else if (!gap) {
                put(x, y, Shade(0x6E4B2A, (x % 8) < 2 ? -20 : ((y % 14) < 2 ? -30 : 0)));
            }
        }
    }
    return im;
}

Image DrawTree()
{
    Image im;
    im.width = 40;
    im.height = 56;
    im.pixels.assign(size_t(im.width) * im.height, 0);
    for (int y = 0; y < im.height; ++y) {
        for (int x = 0; x < im.width; ++x) {
            const int dx = x - 20, dy = y - 22;
            // The crown is tested before the trunk, so the trunk shows only below it.
            if (dx * dx + dy * dy < 18 * 18) {
                im.pixels[size_t(y) * im.width + x] = 0xFF000000u | Shade(0x2F5A2A, (dx + dy) < 0 ? 18 : -8);
            } else if (y >= 38 && x >= 18 && x < 23) {
                im.pixels[size_t(y) * im.width + x] = 0xFF5A3A1E;
            }
        }
    }
    return im;
}

// Fills the slots by their enum value. The drawing takes no input, so each call gives the same
// pictures, and MakeRecords and MakeObjectImageBank can each make their own set and still agree.
std::vector<Image> BaseImages()
{
    std::vector<Image> images(kBaseImageCount);
    images[kHqOwn] = DrawCamp(0x2A56C8, 8);
    images[kHqEnemy] = DrawCamp(0xC8322A, 8);
    images[kFortOwn] = DrawFort(0x2E4E9A);
    images[kFortEnemy] = DrawFort(0x9A2E2E);
    images[kFortNobody] = DrawFort(0x6E6A62);
    for (int s = 0; s < 3; ++s) {
        images[kGateClosed + s] = DrawGate(s, false);
        images[kGate2Closed + s] = DrawGate(s, true);
    }
    images[kTree] = DrawTree();
    return images;
}

// mask is the record's own number among the masks, base the picture it shows; several records can
// share a base but not a mask.
struct Record {
    int mask, kind, cellX, cellY, imageX, imageY, width, height, base;
};

// Lists one record for each look of an object, all looks at the same place, so a camp takes two
// records, a fort or gate three, a tree one. The order of the calls fixes the record numbers.
std::vector<Record> MakeRecords(const BattleMapLayout& layout)
{
    const std::vector<Image> images = BaseImages();
    std::vector<Record> records;
    auto add = [&](int kind, int cx, int cy, int base) {
        const Image& im = images[size_t(base)];
        // The part that stands above the footprint is drawn above the top-left corner.
        const int rise = base == kHqOwn || base == kHqEnemy ? 40
                         : base <= kFortNobody              ? 48
                         : base == kTree                    ? im.height - kPxPerCellY
                                                            : 36;
        // The record number doubles as the mask number, which holds because MakeObjectImageBank
        // writes the masks in this same order.
        const int k = int(records.size());
        // A camp at 100,150 on ground of height 0 lands at x = 36 * 24 = 864 and y = 86 * 21 - 12
        // - 40 = 1754. The 12 is the lift of projection level 2.
        records.push_back({k, kind, cx, cy, (cx - kFirst) * kPxPerCellX, CornerPictureY(layout, cx, cy, 2) - rise,
                           im.width, im.height, base});
    };
    const BattleMapSource& s = layout.source;
    add(0, s.hq[0][0], s.hq[0][1], kHqOwn);
    add(1, s.hq[0][0], s.hq[0][1], kHqEnemy);
    add(8, s.hq[1][0], s.hq[1][1], kHqOwn);
    add(9, s.hq[1][0], s.hq[1][1], kHqEnemy);
    for (const auto& f : s.forts) {
        add(2, f[0], f[1], kFortOwn);
        add(3, f[0], f[1], kFortEnemy);
        add(4, f[0], f[1], kFortNobody);
    }
    for (const auto& g : s.gates) {
        // Kinds 22 to 24 are the three states of a gate with orientation 0, 25 to 27 those with
        // orientation 2; the pictures switch along with them.
        const int first = g.orientation == 2 ? 25 : 22;
        const int base = g.orientation == 2 ? kGate2Closed : kGateClosed;
        for (int st = 0; st < 3; ++st) {
            add(first + st, g.x, g.y, base + st);
        }
    }
    for (const auto& t : s.trees) {
        add(40, t[0], t[1], kTree);
    }
    return records;
}

} // namespace

bool ParseBattleMapSource(const std::string& text, const std::string& fileName, BattleMapSource& out,
                          std::string& error)
{
    // Clears what an earlier parse left. After a failure out may hold the part read so far, so it
    // should not be used then.
    out = BattleMapSource();
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    int hqCount = 0;
    auto fail = [&](const std::string& what) {
        error = fileName + ":" + std::to_string(lineNo) + ": " + what;
        return false;
    };
    auto inField = [](int v) { return v >= kFirst && v <= kLast; };
    while (std::getline(in, line)) {
        ++lineNo;
        const size_t hash = line.find('#');
        if (hash != std::string::npos) {
            line.erase(hash);
        }
        std::istringstream words(line);
        std::string key;
        if (!(words >> key)) {
            continue;
        }
        // The name takes the rest of the line with its spaces, so it is handled before the words
        // are read as numbers.
        if (key == "name") {
            std::getline(words >> std::ws, out.name);
            continue;
        }
        std::vector<int> v;
        int n;
        while (words >> n) {
            v.push_back(n);
        }
        // The loop ends either at the end of the line or at a word that is no number; only the
        // first sets eof.
        if (!words.eof()) {
            return fail("'" + key + "': numbers expected");
        }
        // A known key with the wrong count of numbers fits no branch and ends in the last else; a
        // third hq line does the same.
        auto need = [&](size_t count) { return v.size() == count; };
        if (key == "ground" && need(1)) {
            out.ground = v[0];
        } else if (key == "hq" && need(2) && hqCount < 2) {
            // Both the corner and the cell 7 further on must lie inside, so a corner runs from 64
            // to 184.
            if (!inField(v[0]) || !inField(v[1] + 7) || !inField(v[1]) || !inField(v[0] + 7)) {
                return fail("headquarters outside the field");
            }
            out.hq[hqCount][0] = v[0];
            out.hq[hqCount][1] = v[1];
            ++hqCount;
        } else if (key == "facing" && need(2)) {
            if (v[0] < 0 || v[0] > 8 || v[1] < 0 || v[1] > 8) {
                return fail("facings are direction numbers 0..8");
            }
            out.facings[0] = v[0];
            out.facings[1] = v[1];
        } else if (key == "fort" && need(2)) {
            if (out.forts.size() >= 6 || !inField(v[0]) || !inField(v[1] + 5) || !inField(v[0] + 5)) {
                return fail("at most 6 forts, inside the field");
            }
            out.forts.push_back({v[0], v[1]});
        } else if (key == "gate" && need(3)) {
            // Four gates give 16 patterns of open and shut gates, which just fit the 16-bit masks
            // in MakeGridDataResource; a fifth would need wider masks there.
            if (out.gates.size() >= 4 || (v[2] != 0 && v[2] != 2) || !inField(v[0]) || !inField(v[1] + 1)) {
                return fail("at most 4 gates, orientation 0 or 2, inside the field");
            }
            out.gates.push_back({v[0], v[1], v[2]});
        } else if (key == "tree" && need(2)) {
            out.trees.push_back({v[0], v[1]});
        } else if (key == "steps" && need(5)) {
            // Way up 0 or 1 runs along x, so depth is counted in x and width in y; 2 and 3 swap
            // them. The line "steps 100 90 102 94 0" is three deep and five wide.
            const bool alongX = v[4] == 0 || v[4] == 1;
            const int depth = alongX ? v[2] - v[0] + 1 : v[3] - v[1] + 1;
            const int width = alongX ? v[3] - v[1] + 1 : v[2] - v[0] + 1;
            // The depth must be exactly three because PaintBattleMap uses the row number as an
            // index into kStepTypes.
            if (v[4] < 0 || v[4] > 3 || !inField(v[0]) || !inField(v[1]) || !inField(v[2]) || !inField(v[3]) ||
                depth != kStepFlightDepth || width < 1 || width > kStepFlightMaxWidth) {
                return fail("steps: a flight inside the field, three cells deep along its way up (0..3), at most "
                            "eight wide");
            }
            // The type is -1 because each row of a flight takes a type of its own.
            out.shapes.push_back({BattleMapSource::Shape::Steps, -1, v});
        } else if ((key == "rect" && need(5)) || (key == "disc" && need(4)) ||
                   (key == "line" && v.size() >= 6 && v.size() % 2 == 0) || (key == "walls" && need(5))) {
            // The colour table has 32 entries, one for each type allowed here. A line needs a
            // type, a width and two points, six numbers in all, and two more for each further
            // point, hence the even count.
            if (v[0] < 0 || v[0] > 31) {
                return fail("terrain types are 0..31");
            }
            BattleMapSource::Shape shape;
            shape.kind = key == "rect"   ? BattleMapSource::Shape::Rect
                         : key == "disc" ? BattleMapSource::Shape::Disc
                         : key == "line" ? BattleMapSource::Shape::Line
                                         : BattleMapSource::Shape::Walls;
            shape.type = v[0];
            // The type is split off, so the painting code finds the first coordinate, or a line's
            // width, at values[0].
            shape.values.assign(v.begin() + 1, v.end());
            out.shapes.push_back(shape);
        } else {
            return fail("unknown or malformed line '" + key + "'");
        }
    }
    if (hqCount != 2) {
        error = fileName + ": two headquarters needed";
        return false;
    }
    return true;
}

// The order of the steps decides the result: ground, shapes in source order with later ones over
// earlier, then camps, forts and gates, then the water around the field. The heights come last,
// since they are read from the finished types. The reversed flag is left for the caller to set.
void PaintBattleMap(const BattleMapSource& source, BattleMapLayout& layout)
{
    layout.source = source;
    for (int x = 0; x < 258; ++x) {
        for (int y = 0; y < 256; ++y) {
            layout.types[x][y] = uint8_t(source.ground);
        }
    }
    // Bit 0 is set for the whole field, so inside an enclosure a cell has this bit and the
    // enclosure's own.
    std::fill(std::begin(layout.zones), std::end(layout.zones), uint8_t(1));
    int wallZone = 0;
    for (const BattleMapSource::Shape& s : source.shapes) {
        const std::vector<int>& v = s.values;
        switch (s.kind) {
        case BattleMapSource::Shape::Rect:
            // Both corners are included. If they are given the wrong way round, nothing is
            // painted.
            for (int x = v[0]; x <= v[2]; ++x) {
                for (int y = v[1]; y <= v[3]; ++y) {
                    SetType(layout, x, y, s.type);
                }
            }
            break;
        case BattleMapSource::Shape::Disc:
            for (int x = v[0] - v[2]; x <= v[0] + v[2]; ++x) {
                for (int y = v[1] - v[2]; y <= v[1] + v[2]; ++y) {
                    if ((x - v[0]) * (x - v[0]) + (y - v[1]) * (y - v[1]) <= v[2] * v[2]) {
                        SetType(layout, x, y, s.type);
                    }
                }
            }
            break;
        case BattleMapSource::Shape::Line:
            // Joins each point to the next. With a width and three points v has 7 values, so i
            // takes 1 and 3 and two segments are painted.
            for (size_t i = 1; i + 3 < v.size(); i += 2) {
                PaintLine(layout, s.type, v[0], v[i], v[i + 1], v[i + 2], v[i + 3]);
            }
            break;
        case BattleMapSource::Shape::Walls: {
            // An enclosure: its ring of wall cells and everything inside get a zone bit of their own.
            const uint8_t bit = uint8_t(2u << (wallZone < 6 ? wallZone : 6));
            // The first six enclosures get the bits 2 to 64; the seventh and all later ones share
            // 128, as a zone is one byte.
            ++wallZone;
            for (int x = v[0]; x <= v[2]; ++x) {
                for (int y = v[1]; y <= v[3]; ++y) {
                    // Two cells thick, so a 2 x 2 gate fills a gap in it.
                    const bool ring = x <= v[0] + 1 || x >= v[2] - 1 || y <= v[1] + 1 || y >= v[3] - 1;
                    if (ring) {
                        SetType(layout, x, y, s.type);
                    }
                    // The zone covers the inside as well as the ring, but is cut to the field,
                    // because the zone table has no cells beyond it.
                    if (x >= kFirst && x <= kLast && y >= kFirst && y <= kLast) {
                        layout.zones[(x - kFirst) * 128 + (y - kFirst)] |= bit;
                    }
                }
            }
            break;
        }
        case BattleMapSource::Shape::Steps:
            for (int x = v[0]; x <= v[2]; ++x) {
                for (int y = v[1]; y <= v[3]; ++y) {
                    // Rows counted from the top, the one beside the wall.
                    const int row = v[4] == 0 ? v[2] - x : v[4] == 1 ? x - v[0] : v[4] == 2 ? v[3] - y : y - v[1];
                    // With way up 0 and x from 100 to 102, x = 102 is row 0 and gets type 13, x =
                    // 100 is row 2 and gets type 14.
                    SetType(layout, x, y, kStepTypes[row]);
                }
            }
            break;
        }
    }
    // Objects last: their squares take their own ground.
    for (int slot = 0; slot < 2; ++slot) {
        for (int x = 0; x < 8; ++x) {
            for (int y = 0; y < 8; ++y) {
                SetType(layout, source.hq[slot][0] + x, source.hq[slot][1] + y, 1);
            }
        }
    }
    for (const auto& f : source.forts) {
        for (int x = 0; x < 6; ++x) {
            for (int y = 0; y < 6; ++y) {
                SetType(layout, f[0] + x, f[1] + y, 3);
            }
        }
    }
    for (const auto& g : source.gates) {
        // Painting the gate after the walls is what opens a gap for it in their ring.
        for (int x = 0; x < 2; ++x) {
            for (int y = 0; y < 2; ++y) {
                SetType(layout, g.x + x, g.y + y, 11);
            }
        }
    }
    // Outside the field: deep water, so nothing walks off it.
    for (int x = 0; x < 258; ++x) {
        for (int y = 0; y < 256; ++y) {
            if (x < kFirst || x > kLast || y < kFirst || y > kLast) {
                layout.types[x][y] = 0;
            }
        }
    }
    for (int x = 0; x < 257; ++x) {
        for (int y = 0; y < 257; ++y) {
            int level = 0;
            for (int dx = -1; dx <= 0; ++dx) {
                for (int dy = -1; dy <= 0; ++dy) {
                    // A corner takes the highest level of the four cells that meet there, so a
                    // wall cell is raised at all its corners and has a flat top, while the slope
                    // falls in the cell beside it.
                    level = std::max(level, LevelOf(TypeAt(layout, x + dx, y + dy)));
                }
            }
            layout.heights[x][y] = level * kHeightPerLevel;
        }
    }
}

// Tests each flight on the painted map rather than the source, because later shapes and objects
// may have changed the cells in or around it.
bool CheckStepFlights(const BattleMapLayout& layout, std::string& error)
{
    // Pattern 0 means every listed gate is shut: this is the ground the attacker reaches before a
    // gate is broken.
    const std::vector<uint8_t> outside = GroundOpenToAttacker(layout, 0);
    for (const BattleMapSource::Shape& s : layout.source.shapes) {
        if (s.kind != BattleMapSource::Shape::Steps) {
            continue;
        }
        const std::vector<int>& v = s.values;
        const int ux = kWayUp[v[4]][0], uy = kWayUp[v[4]][1];
        const std::string where = "the steps at " + std::to_string(v[0]) + "," + std::to_string(v[1]);
        auto fail = [&](const char* what) {
            error = layout.source.name + ": " + where + " " + what;
            return false;
        };
        for (int x = v[0]; x <= v[2]; ++x) {
            for (int y = v[1]; y <= v[3]; ++y) {
                // The whole flight is tested first, so that one cut by a later shape is reported
                // as built over and not as leading nowhere.
                if (!IsStepType(TypeAt(layout, x, y))) {
                    return fail("are built over");
                }
            }
        }
        for (int x = v[0]; x <= v[2]; ++x) {
            for (int y = v[1]; y <= v[3]; ++y) {
                // The top row is the one farthest along the way up, the foot the opposite one.
                // Only cells next to these rows need a test.
                const bool top =
                    (ux > 0 && x == v[2]) || (ux < 0 && x == v[0]) || (uy > 0 && y == v[3]) || (uy < 0 && y == v[1]);
                const bool foot =
                    (ux > 0 && x == v[0]) || (ux < 0 && x == v[2]) || (uy > 0 && y == v[1]) || (uy < 0 && y == v[3]);
                if (top) {
                    // The flight itself reaches level 3, so the wall beyond must be at level 4 for
                    // the last step to be one level.
                    const int wall = TypeAt(layout, x + ux, y + uy);
                    if ((GetTerrainClass(wall).flags & kCellWall) == 0 || LevelOf(wall) != 4) {
                        return fail("do not lead up onto a wall top");
                    }
                }
                if (foot) {
                    const int gx = x - ux, gy = y - uy;
                    const int ground = TypeAt(layout, gx, gy);
                    // Gates count as shut here, so a flight may not start on a gate cell either.
                    if (!Walkable(ground, false) || LevelOf(ground) != 0) {
                        return fail("do not start on open ground");
                    }
                    // Ground reached with the gates shut lies outside, so a flight from there
                    // would lead the attacker over the wall without breaking a gate.
                    if (outside[size_t((gx - kFirst) * 128 + (gy - kFirst))] != 0) {
                        return fail("start outside the walls: the attacker would climb them");
                    }
                }
            }
        }
    }
    return true;
}

// After the 8 bytes of magic and tag come two blocks, each with its two dimensions: corner heights
// in 32-bit words, then four bytes for each cell with the type third and the diagonal fourth. Both
// run x-major. The total is 528412 bytes.
std::vector<uint8_t> MakeTerrainLayer(const BattleMapLayout& layout)
{
    std::vector<uint8_t> out;
    PutMagic(out, kBattleDataTag2002);
    Put32(out, 257);
    Put32(out, 257);
    for (int x = 0; x < 257; ++x) {
        for (int y = 0; y < 257; ++y) {
            Put32(out, uint32_t(layout.heights[x][y]));
        }
    }
    Put32(out, 258);
    Put32(out, 256);
    for (int x = 0; x < 258; ++x) {
        for (int y = 0; y < 256; ++y) {
            out.push_back(0);
            out.push_back(0);
            out.push_back(layout.types[x][y]);
            out.push_back(layout.diagonal[x][y]);
        }
    }
    return out;
}

// One pair of picture coordinates for each world corner, x-major. Corners outside the field get
// coordinates off the picture: x = 0 gives -64 * 24 = -1536, stored in two's complement.
std::vector<uint8_t> MakeProjectionLevel(const BattleMapLayout& layout, int level)
{
    std::vector<uint8_t> out;
    Put32(out, 257);
    Put32(out, 257);
    for (int x = 0; x < 257; ++x) {
        for (int y = 0; y < 257; ++y) {
            Put32(out, uint32_t((x - kFirst) * kPxPerCellX));
            Put32(out, uint32_t(CornerPictureY(layout, x, y, level)));
        }
    }
    return out;
}

std::vector<uint8_t> MakeDepthLayerResource(const BattleMapLayout& layout)
{
    std::vector<uint8_t> out;
    Put32(out, 256);
    Put32(out, 256);
    // This table runs row by row with x innermost, unlike the terrain layer, which runs column by
    // column.
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            Put32(out, NearnessDepth(y, layout.heights[x][y]));
        }
    }
    return out;
}

std::vector<uint8_t> MakeScreenToWorld(const BattleMapLayout& layout)
{
    // Each block's middle goes to the ground drawn there by the projection: along the block's world
    // column, the nearest point whose ground stands at or above that picture row, so a click on a
    // wall lands on its top and not on the ground behind it.
    std::vector<uint8_t> out;
    PutMagic(out, kBattleDataTag1002);
    Put32(out, kLookupBlocksAcross);
    Put32(out, kLookupBlocksDown);
    // A cell is 50 world units across, so the field reaches from 3200 to 9599 and row below has
    // one entry for each of the 6400 units.
    constexpr int kNear = (kLast + 1) * 50 - 1, kFar = kFirst * 50;
    std::vector<int> row(static_cast<size_t>(kNear - kFar + 1));
    std::vector<int> shown(static_cast<size_t>(kLookupBlocksDown));
    for (int bx = 0; bx < kLookupBlocksAcross; ++bx) {
        // Uses the middle of the 8-pixel block: bx = 0 gives pixel 4, which is 8 units into the
        // field, so wx is 3208.
        const int wx = Clamp(kFar + (bx * 8 + 4) * 50 / kPxPerCellX, kFar, kNear);
        const int cx = wx / 50, fx = wx % 50;
        for (int wy = kFar; wy <= kNear; ++wy) {
            const int cy = wy / 50, fy = wy % 50;
            auto h = [&layout](int x, int y) { return layout.heights[Clamp(x, 0, 256)][Clamp(y, 0, 256)]; };
            // Interpolates between the four corners of the cell: first along x on its far and near
            // edges, then along y. The weights add up to 50 * 50 = 2500.
            const int far = h(cx, cy) * (50 - fx) + h(cx + 1, cy) * fx;
            const int near = h(cx, cy + 1) * (50 - fx) + h(cx + 1, cy + 1) * fx;
            const int height = (far * (50 - fy) + near * fy) / 2500;
            // The picture row where this ground is drawn, at projection level 0: 500 units in,
            // with height 40, gives 500 * 21 / 50 - 40 = 170.
            row[size_t(wy - kFar)] = (wy - kFar) * kPxPerCellY / 50 - height;
        }
        // From the near edge back: a point is shown on every row between its own and the highest
        // row a nearer point already covers.
        std::fill(shown.begin(), shown.end(), -1);
        int covered = kLookupBlocksDown * 8; // the picture rows from here down are taken
        for (int wy = kNear; wy >= kFar; --wy) {
            const int y = std::max(row[size_t(wy - kFar)], 0);
            // Nearer ground already covers this row, so the point is hidden and must not take a
            // block.
            if (y >= covered) {
                continue;
            }
            // Blocks whose middle row (by * 8 + 4) lies in [y, covered).
            for (int by = std::max(0, (y + 3) / 8); by < kLookupBlocksDown && by * 8 + 4 < covered; ++by) {
                // Blocks are taken by the first point that shows there, coming from the near side.
                // For y = 13 the search starts at block 2, whose middle is row 20, since block 1
                // has its middle at 12.
                if (by * 8 + 4 >= y && shown[size_t(by)] < 0) {
                    shown[size_t(by)] = wy;
                }
            }
            covered = y;
        }
        for (int by = 0; by < kLookupBlocksDown; ++by) {
            // Rows above the far edge's ground read the far edge; rows below the near edge, the near.
            const int py = by * 8 + 4;
            const int wy = shown[size_t(by)] >= 0 ? shown[size_t(by)] : (py < row.front() ? kFar : kNear);
            // The largest coordinate, 9599, fits in 16 bits. Pairs are written low byte first, one
            // column of blocks after another.
            out.push_back(uint8_t(wx));
            out.push_back(uint8_t(wx >> 8));
            out.push_back(uint8_t(wy));
            out.push_back(uint8_t(wy >> 8));
        }
    }
    return out;
}

// Writes five tables one after another with no header: a cell for each region, the region of each
// cell, the distances between regions, the zones and the gate masks. A region is a block of 4 x 4
// cells, and there are 32 x 32 of them.
std::vector<uint8_t> MakeGridDataResource(const BattleMapLayout& layout)
{
    auto type = [&layout](int gx, int gy) { return int(layout.types[gx + kFirst][gy + kFirst]); };
    std::vector<uint8_t> out;
    out.reserve(kGridDataSize);
    // Region words: the region's middle cell, else its first open cell, else none. Row = y / 4.
    bool regionOpen[1024] = {};
    for (int r = 0; r < 1024; ++r) {
        const int row = r / 32, column = r % 32;
        int cx = -1, cy = -1;
        // Region 33 is row 1, column 1, so its middle cell is 6,6.
        if (!Impassable(type(column * 4 + 2, row * 4 + 2))) {
            cx = column * 4 + 2;
            cy = row * 4 + 2;
        }
        // Runs only while no cell is found, so it stops at the first open one, searching in
        // x-major order.
        for (int i = 0; i < 16 && cx < 0; ++i) {
            if (!Impassable(type(column * 4 + i / 4, row * 4 + i % 4))) {
                cx = column * 4 + i / 4;
                cy = row * 4 + i % 4;
            }
        }
        regionOpen[r] = cx >= 0;
        // Cells go up to 127, so 0x80 cannot be mistaken for a real coordinate.
        out.push_back(cx >= 0 ? uint8_t(cx) : 0x80);
        out.push_back(cy >= 0 ? uint8_t(cy) : 0x80);
    }
    for (int x = 0; x < 128; ++x) {
        for (int y = 0; y < 128; ++y) {
            // The row comes before the column here, although the cells themselves are walked
            // x-major.
            out.push_back(uint8_t(y / 4));
            out.push_back(uint8_t(x / 4));
        }
    }
    // Distances between regions over open regions, in 60 battle units (a region is 200 across).
    for (int p = 0; p < 1024; ++p) {
        // A shortest-path search from region p over its eight neighbours. The start is not tested,
        // so a closed region still has distance 0 to itself and distances to the open regions it
        // can reach.
        std::vector<int> dist(1024, INT32_MAX);
        using Item = std::pair<int, int>;
        std::priority_queue<Item, std::vector<Item>, std::greater<Item>> queue;
        dist[size_t(p)] = 0;
        queue.push({0, p});
        while (!queue.empty()) {
            const auto [d, q] = queue.top();
            queue.pop();
            // A region can be queued again when a shorter way is found; the older, longer entries
            // are dropped here.
            if (d != dist[size_t(q)]) {
                continue;
            }
            for (int dr = -1; dr <= 1; ++dr) {
                for (int dc = -1; dc <= 1; ++dc) {
                    const int row = q / 32 + dr, column = q % 32 + dc;
                    if ((dr == 0 && dc == 0) || row < 0 || row > 31 || column < 0 || column > 31) {
                        continue;
                    }
                    const int n = row * 32 + column;
                    if (!regionOpen[n]) {
                        continue;
                    }
                    // A diagonal step costs 200 times the square root of 2, rounded to 283.
                    const int nd = d + (dr != 0 && dc != 0 ? 283 : 200);
                    if (nd < dist[size_t(n)]) {
                        dist[size_t(n)] = nd;
                        queue.push({nd, n});
                    }
                }
            }
        }
        for (int q = 0; q < 1024; ++q) {
            // Rounds to the nearest unit: 200 becomes 3 and 283 becomes 5. The value 255 stands
            // both for unreachable and for any distance too long for a byte.
            out.push_back(dist[size_t(q)] == INT32_MAX ? 255 : uint8_t(std::min(255, (dist[size_t(q)] + 30) / 60)));
        }
    }
    out.insert(out.end(), std::begin(layout.zones), std::end(layout.zones));
    // Gate-state masks: bit k when the cell lies open to the attacker's camp by ground while exactly
    // the gates of pattern k are broken. The grid marks those cells (with the impassable ones) and the
    // engagement scan sees only units standing on them or on the walls, so a garrison behind closed
    // gates stays out of sight.
    std::vector<uint16_t> masks(16'384, 0);
    const int gateCount = int(layout.source.gates.size());
    // Runs through the patterns the gates allow: with two gates k goes from 0 to 3, with none only
    // pattern 0 is made. Bits of patterns that cannot occur stay 0.
    for (int k = 0; k < 16 && (k >> gateCount) == 0; ++k) {
        const std::vector<uint8_t> seen = GroundOpenToAttacker(layout, k);
        for (int c = 0; c < 16'384; ++c) {
            if (seen[size_t(c)] != 0) {
                masks[size_t(c)] = uint16_t(masks[size_t(c)] | 1u << k);
            }
        }
    }
    for (uint16_t m : masks) {
        out.push_back(uint8_t(m));
        out.push_back(uint8_t(m >> 8));
    }
    return out;
}

// After the tag and the count each record takes 16 words, 64 bytes. The width is word 8, the
// height word 10 and the base picture word 12; the unused words between them are written as 0.
std::vector<uint8_t> MakeObjectRecordResource(const BattleMapLayout& layout)
{
    const std::vector<Record> records = MakeRecords(layout);
    std::vector<uint8_t> out;
    PutMagic(out, kBattleDataTag1002);
    Put32(out, uint32_t(records.size()));
    for (const Record& r : records) {
        const int32_t words[16] = {r.mask,  r.kind, r.cellX,  r.cellY, r.imageX, r.imageY, 0, 0,
                                   r.width, 0,      r.height, 0,       r.base,   0,        0, 0};
        for (int32_t w : words) {
            Put32(out, uint32_t(w));
        }
    }
    return out;
}

std::vector<uint8_t> MakeObjectImageBank(const BattleMapLayout& layout)
{
    const std::vector<Image> images = BaseImages();
    const std::vector<Record> records = MakeRecords(layout);
    std::vector<uint8_t> out;
    // Counts the base pictures only. The masks follow without a count of their own; there is one
    // for each object record.
    Put32(out, uint32_t(images.size()));
    auto putImage = [&out](const Image& im) {
        Put32(out, uint32_t(im.width));
        Put32(out, uint32_t(im.height));
        for (uint32_t p : im.pixels) {
            Put32(out, p);
        }
    };
    for (const Image& im : images) {
        putImage(im);
    }
    // The masks: each record's own picture's shape.
    for (const Record& r : records) {
        // Works on a copy, as several records can share one base picture.
        Image mask = images[size_t(r.base)];
        for (uint32_t& p : mask.pixels) {
            // Any pixel that is drawn becomes solid white, the rest 0, so the mask has the exact
            // outline and size of its picture.
            p = (p >> 24) != 0 ? 0xFFFFFFFFu : 0;
        }
        putImage(mask);
    }
    return out;
}

std::vector<uint8_t> MakeFieldPicture(const BattleMapLayout& layout, const TerrainColours& colours)
{
    std::vector<uint8_t> out(size_t(kFieldPictureWidth) * kFieldPictureHeight * 2);
    for (int py = 0; py < kFieldPictureHeight; ++py) {
        for (int px = 0; px < kFieldPictureWidth; ++px) {
            const int cx = kFirst + px / kPxPerCellX;
            // The column follows straight from px, but the row is searched, so that raised ground
            // is painted over what lies behind it.
            const int cy = VisibleCellY(layout, cx, py);
            const int type = TypeAt(layout, cx, cy);
            // The mask keeps the index inside the 32 colours.
            uint32_t colour = colours[size_t(type) & 31];
            // Blocks of 4 x 4 pixels share one hash, which gives a grain of -3 to 3 that is coarse
            // enough to see. The type is mixed in, so the grain differs between terrains.
            const uint32_t h = Hash(uint32_t(px / 4) * 7919u + uint32_t(py / 4) * 104'729u + uint32_t(type));
            int delta = int(h % 7) - 3;
            // Broad patches of lighter and darker ground, so the field does not look printed.
            delta += SmoothNoise(px, py);
            const int fx = px % kPxPerCellX, fy = py % kPxPerCellY;
            // Looks for water inside the field only; the water painted around it would otherwise
            // put a strip of sand along all four edges.
            auto water = [&layout](int x, int y) {
                return x >= kFirst && x <= kLast && y >= kFirst && y <= kLast && TypeAt(layout, x, y) == 0;
            };
            const bool shore =
                type != 0 && (water(cx + 1, cy) || water(cx - 1, cy) || water(cx, cy + 1) || water(cx, cy - 1));
            // A wall beside water keeps its stone colour.
            if (shore && (GetTerrainClass(type).flags & kCellWall) == 0) {
                colour = 0xC2B280; // sand along the water
            }
            // The first matching branch decides the pattern, so water and forest are settled by
            // type before the wall flag is looked at, and steps are drawn as steps whatever their
            // flags.
            if (type == 0) {
                delta += ((px + py / 2) / 6 % 5 == 0) ? 18 : 0; // ripples
            } else if (type == 6 || type == 23) {
                const uint32_t t = Hash(uint32_t(cx * 131 + cy));
                // The hash of the cell sets the crown's middle, x from 6 to 17 and y from 5 to 14,
                // so the pixels of a cell agree on one crown while its place varies from cell to
                // cell.
                const int dx = fx - 6 - int(t % 12), dy = fy - 5 - int((t >> 8) % 10);
                delta += dx * dx + dy * dy < 30 ? -26 : 0; // crowns
            } else if (IsStepType(type)) {
                colour = 0xA69E90;
                delta += StepShade(layout, cx, cy, fx, fy);
            } else if ((GetTerrainClass(type).flags & kCellWall) != 0) {
                delta += (fy % 7 == 0 || (fx + (fy / 7) * 4) % 12 == 0) ? -30 : 6; // coursed stone
            } else if (type == 11 || type == 12) {
                delta += (fx % 6) < 1 ? -30 : 0;
            } else if (type == 1 || type == 3) {
                delta += (fx + fy) % 9 == 0 ? -12 : 0; // trodden ground
            }
            // Light from the top: ground that rises toward the viewer is lit, the far side shaded.
            const int slope = layout.heights[cx][Clamp(cy - 1, 0, 256)] - layout.heights[cx][Clamp(cy + 1, 0, 256)];
            // The limits keep a wall edge, which can differ by 40, from turning white or black.
            delta += Clamp(slope, -16, 12);
            // The effects are summed first and applied once, so clamping a channel does not lose
            // part of one effect before the next is added.
            const uint16_t p = To565(Shade(colour, delta));
            const size_t at = (size_t(py) * kFieldPictureWidth + px) * 2;
            out[at] = uint8_t(p);
            out[at + 1] = uint8_t(p >> 8);
        }
    }
    return out;
}

// Shrinks the finished 16-bit picture, so it has to run before the caller lets go of the raw
// pixels.
std::vector<uint8_t> MakeMinimapPicture(const std::vector<uint8_t>& fieldPicture)
{
    // The part of the full-size picture the minimap covers, (304, 580) and 2508 x 1653, each
    // minimap pixel the mean of the picture pixels it covers (sampled every other pixel).
    constexpr int kSide = 192;
    Gt4vImage image(256, 256);
    // A picture that is too small gives an empty result instead of reads past its end.
    if (fieldPicture.size() < size_t(kFieldPictureWidth) * kFieldPictureHeight * 2) {
        return {};
    }
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            // The end of one pixel's block is the start of the next, so the blocks meet without
            // gaps although 2508 / 192 is not whole. The first covers x 304 to 316 and y 580 to
            // 587, sampled at 7 x 4 points.
            const int x0 = 304 + x * 2508 / kSide, x1 = 304 + (x + 1) * 2508 / kSide;
            const int y0 = 580 + y * 1653 / kSide, y1 = 580 + (y + 1) * 1653 / kSide;
            uint32_t r = 0, g = 0, b = 0, n = 0;
            for (int py = y0; py < y1; py += 2) {
                for (int px = x0; px < x1; px += 2) {
                    const size_t at = (size_t(py) * kFieldPictureWidth + size_t(px)) * 2;
                    const uint32_t p = uint32_t(fieldPicture[at]) | uint32_t(fieldPicture[at + 1]) << 8;
                    // Spreads 5 or 6 bits over the full range, so 31 and 63 both become 255 and
                    // white stays white.
                    r += ((p >> 11) & 31) * 255 / 31;
                    g += ((p >> 5) & 63) * 255 / 63;
                    b += (p & 31) * 255 / 31;
                    ++n;
                }
            }
            // Keeps the division valid even if a block held no sample.
            n = std::max(n, 1u);
            image.At(x, y) = 0xFF000000u | (r / n) << 16 | (g / n) << 8 | (b / n);
        }
    }
    return MakeGt4v({image});
}

// Works at half the picture's resolution, each value standing for 2 x 2 picture pixels. The row is
// taken straight from y, without the search in VisibleCellY, so raised ground changes the depth by
// its height but does not move to another row.
std::vector<uint8_t> MakeFieldDepthImage(const BattleMapLayout& layout)
{
    std::vector<uint8_t> out;
    out.reserve(size_t(kFieldDepthImageWidth) * kFieldDepthImageHeight * 4);
    for (int y = 0; y < kFieldDepthImageHeight; ++y) {
        for (int x = 0; x < kFieldDepthImageWidth; ++x) {
            const int cx = kFirst + x * 2 / kPxPerCellX;
            const int cy = kFirst + y * 2 / kPxPerCellY;
            Put32(out, NearnessDepth(cy, layout.heights[cx][cy]));
        }
    }
    return out;
}

std::vector<uint8_t> MakeFieldOverlayImage(const BattleMapLayout& layout)
{
    // Tree crowns over the forest edges; clear elsewhere.
    std::vector<uint8_t> out(size_t(kFieldDepthImageWidth) * kFieldDepthImageHeight * 4, 0);
    for (int y = 0; y < kFieldDepthImageHeight; ++y) {
        for (int x = 0; x < kFieldDepthImageWidth; ++x) {
            const int cx = kFirst + x * 2 / kPxPerCellX;
            const int cy = kFirst + y * 2 / kPxPerCellY;
            const int type = TypeAt(layout, cx, cy);
            // Decides by blocks of 5 x 5 pixels, about one in four, on the same two types that get
            // crowns in MakeFieldPicture. The colour has an alpha of 0x80, so the ground shows
            // through.
            if ((type == 6 || type == 23) && Hash(uint32_t(x / 5 * 977 + y / 5)) % 4 == 0) {
                host::WriteLE32(out.data() + (size_t(y) * kFieldDepthImageWidth + x) * 4, 0x80305A28u);
            }
        }
    }
    return out;
}

// Writes a fixed number of pairs whatever the number of fields; entries past the list, or with a
// null layout, get the facings 6 and 2.
std::vector<uint8_t> MakeHeadquartersFacings(const std::vector<BattleMapLayout*>& fields)
{
    std::vector<uint8_t> out;
    for (int i = 0; i < kHeadquartersFacingEntries; ++i) {
        const BattleMapLayout* layout = i < int(fields.size()) ? fields[size_t(i)] : nullptr;
        Put32(out, layout != nullptr ? uint32_t(layout->source.facings[0]) : 6u);
        Put32(out, layout != nullptr ? uint32_t(layout->source.facings[1]) : 2u);
    }
    return out;
}

int AttackerSlot(const BattleMapSource& source, bool reversed)
{
    // A larger y is lower on the picture. With camps at y 70 and 180 slot 1 attacks, or slot 0 if
    // the field is reversed; at equal y it is slot 0.
    const int slot = source.hq[0][1] < source.hq[1][1] ? 1 : 0;
    return reversed ? 1 - slot : slot;
}

bool ReadBattleFieldSources(const std::string& sourceDir, std::map<int, BattleFieldSource>& fields, std::string& error)
{
    // fields.txt: one line per field (1..27) and special field (s1..s3): number and map source.
    const fs::path folder = fs::path(sourceDir) / "battle";
    std::ifstream list(folder / "fields.txt");
    if (!list) {
        error = (folder / "fields.txt").string() + ": missing";
        return false;
    }
    std::string line;
    int lineNo = 0;
    while (std::getline(list, line)) {
        ++lineNo;
        if (line.find('#') != std::string::npos) {
            line.erase(line.find('#'));
        }
        std::istringstream words(line);
        std::string number, file;
        if (!(words >> number)) {
            continue;
        }
        words >> file;
        // The special fields follow the ordinary ones in one numbering, so s2 becomes kFieldCount
        // + 2. A word that is no number reads as 0 and is refused by the test for n < 1.
        const bool special = !number.empty() && number[0] == 's';
        const int n = std::atoi(number.c_str() + (special ? 1 : 0));
        const int slot = special ? kFieldCount + n : n;
        // The test for a repeat has to come before fields[slot] below, which creates the entry.
        if (n < 1 || (special ? n > kSpecialFieldCount : n > kFieldCount) || file.empty() || fields.count(slot)) {
            error = (folder / "fields.txt").string() + ":" + std::to_string(lineNo) + ": bad or repeated field";
            return false;
        }
        std::ifstream in(folder / file);
        if (!in) {
            error = (folder / file).string() + ": missing";
            return false;
        }
        std::stringstream text;
        text << in.rdbuf();
        BattleFieldSource& field = fields[slot];
        field.number = number;
        field.text = text.str();
        if (!ParseBattleMapSource(field.text, (folder / file).string(), field.source, error)) {
            return false;
        }
        // Only the ordinary field used by map 36 has its sides swapped.
        field.reversed = !special && n == GetFieldNumber(36);
    }
    // Callers go through every slot without asking whether it is there, so a gap is refused here.
    // The message gives the slot number, which for a special field is above kFieldCount.
    for (int slot = 1; slot <= kFieldCount + kSpecialFieldCount; ++slot) {
        if (!fields.count(slot)) {
            error = (folder / "fields.txt").string() + ": field " + std::to_string(slot) + " has no map";
            return false;
        }
    }
    return true;
}

bool ReadTerrainColours(const std::string& sourceDir, TerrainColours& colours, std::string& error)
{
    // The table keeps a pointer to its schema.
    static const TableSchema schema{
        "terrain_colours", {Int("id", 0, 31), Int("colour", 0, 0xFFFFFF), Text("name", 24, false)}, 31, true};
    CSourceTable table;
    SourceError sourceError;
    if (!LoadSourceTable((fs::path(sourceDir) / "battle").string(), schema, table, sourceError)) {
        error = sourceError.Text();
        return false;
    }
    for (const SourceRow& row : table.rows) {
        // A type without a row keeps the colour it had; MakeBattleMapResources passes in a table
        // of zeros.
        colours[size_t(table.Int(row, "id"))] = uint32_t(table.Int(row, "colour"));
    }
    return true;
}

bool MakeBattleMapResources(const std::string& sourceDir, std::map<int, std::vector<uint8_t>>& stored,
                            std::map<int, std::vector<uint8_t>>& compressed, std::string& error, bool withPictures,
                            const std::function<bool()>& afterEachField)
{
    std::map<int, BattleFieldSource> fields;
    TerrainColours colours{};
    // The colours are needed for the field picture alone, so without pictures their table need not
    // even exist.
    if (!ReadBattleFieldSources(sourceDir, fields, error) ||
        (withPictures && !ReadTerrainColours(sourceDir, colours, error))) {
        return false;
    }
    std::map<int, std::unique_ptr<BattleMapLayout>> layouts; // 1..27 fields, 28..30 special fields
    for (const auto& [slot, field] : fields) {
        auto layout = std::make_unique<BattleMapLayout>();
        // Has to be set before CheckStepFlights, which uses it to find the camp the attacker
        // starts from.
        layout->reversed = field.reversed;
        PaintBattleMap(field.source, *layout);
        if (!CheckStepFlights(*layout, error)) {
            error = "field " + field.number + ", " + error;
            return false;
        }
        layouts[slot] = std::move(layout);
    }
    std::vector<BattleMapLayout*> facingOrder;
    for (int slot = 1; slot <= kFieldCount + kSpecialFieldCount; ++slot) {
        // Slot 1 becomes entry 0, so the facings are stored in slot order.
        facingOrder.push_back(layouts[slot].get());
    }
    stored[kHeadquartersFacingResource] = MakeHeadquartersFacings(facingOrder);

    // Each field's resources once, made on a few threads; maps sharing a field share its pictures.
    // Pictures and image banks are compressed here, so a picture several maps use is compressed once.
    // A field's resources go to the maps that use it as soon as they are made, and are dropped: the
    // fields together are most of a gigabyte. Every resource id belongs to one field (or one map's
    // picture number), so the order the fields finish in does not change what is stored.
    struct Built {
        std::vector<uint8_t> terrain, projection[3], depth, lookup, grid, records, bank, picture, depthImage, overlay,
            minimap;
    };
    std::vector<std::vector<int>> mapsOfSlot(size_t(kFieldCount + kSpecialFieldCount + 1));
    for (int m = 0; m < kFirstCityMap; ++m) {
        // Slots count from 1, as in the sources, so element 0 stays empty. Special maps are placed
        // after the ordinary fields, matching ReadBattleFieldSources.
        const bool special = GetMapClass(m) == MapClass::Special;
        mapsOfSlot[size_t(special ? kFieldCount + GetSpecialNumber(m) : GetFieldNumber(m))].push_back(m);
    }
    (void)compressed; // every battle map resource is stored in its final form
    // Guards stored, the stopped flag and the callback; the layouts and colours are only read by
    // the threads.
    std::mutex storeLock;
    bool stopped = false;
    std::atomic<int> next{1};
    auto work = [&] {
        // The atomic counter hands each slot to exactly one thread, and a thread that finishes
        // early takes the next one, so slow fields do not hold up the rest.
        for (int slot = next++; slot <= kFieldCount + kSpecialFieldCount; slot = next++) {
            if (mapsOfSlot[size_t(slot)].empty()) {
                continue;
            }
            const BattleMapLayout& layout = *layouts[slot];
            Built b;
            b.terrain = MakeTerrainLayer(layout);
            for (int level = 0; level < 3; ++level) {
                b.projection[level] = MakeProjectionLevel(layout, level);
            }
            b.depth = MakeDepthLayerResource(layout);
            b.lookup = MakeScreenToWorld(layout);
            b.grid = MakeGridDataResource(layout);
            b.records = MakeObjectRecordResource(layout);
            b.bank = qvpack::CompressResource(MakeObjectImageBank(layout));
            if (withPictures) {
                // The raw picture is needed twice, for the minimap and for its own compression,
                // and is released at the end of this block.
                const std::vector<uint8_t> picture = MakeFieldPicture(layout, colours);
                b.minimap = MakeMinimapPicture(picture);
                b.picture = qvpack::CompressResource(picture);
                b.depthImage = qvpack::CompressResource(MakeFieldDepthImage(layout));
                b.overlay = qvpack::CompressResource(MakeFieldOverlayImage(layout));
            }
            // Taken only after the slow work is done, so threads wait for each other just while
            // storing.
            std::lock_guard<std::mutex> lock(storeLock);
            // Another thread may have been told to stop while this field was being made; its
            // results are then dropped.
            if (stopped) {
                return;
            }
            for (const int m : mapsOfSlot[size_t(slot)]) {
                const MapResourceIds ids = GetMapResourceIds(m);
                stored[ids.terrain] = b.terrain;
                for (int level = 0; level < 3; ++level) {
                    stored[ids.projection[level]] = b.projection[level];
                }
                stored[ids.depthLayer] = b.depth;
                stored[ids.screenToWorld] = b.lookup;
                stored[ids.gridData] = b.grid;
                stored[ids.objectRecords] = b.records;
                stored[ids.objectImages] = b.bank;
                if (withPictures) {
                    stored[ids.picture] = b.picture;
                    stored[ids.depthImage] = b.depthImage;
                    stored[ids.overlayImage] = b.overlay;
                    stored[ids.minimap] = b.minimap;
                }
            }
            // Called with the lock held, after the field's resources are in stored, so calls do
            // not overlap and the callback may take entries out of the map. It must not wait for
            // another field to be stored, which needs the same lock.
            if (afterEachField && !afterEachField()) {
                stopped = true;
                return;
            }
        }
    };
    // The system may report 0 when it does not know the number of cores; at least one thread is
    // started and at most four, which also bounds how many fields are in memory at once.
    const unsigned threads = std::max(1u, std::min(4u, std::thread::hardware_concurrency()));
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t) {
        pool.emplace_back(work);
    }
    // The threads use local variables by reference, so they must have ended before the function
    // returns.
    for (std::thread& t : pool) {
        t.join();
    }
    // A stop by the callback returns false without writing to error, unlike the failures above.
    if (stopped) {
        return false;
    }
    // Runs when no worker is left, so it can write to stored without the lock.
    return MakeCityMapResources(sourceDir, stored, error);
}

} // namespace qvtool
