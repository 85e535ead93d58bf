/*
 * Draws walking and standing townspeople as sprite sheets and builds the frame table that locates
 * each sprite. For each set a look (colours, hat, spear, pack) is painted frame by frame through a
 * clipping window onto one shared pixel buffer. Sheet and table are laid out separately but from
 * the same constants, in row, column, frame order, so a change to one layout must be made in the
 * other. The last function stores both under consecutive ids, the sheet in one map and the table
 * in the other.
 */
#include "tools/qvdata/townspeople.h"

#include <cmath>
#include <cstring>

#include "host/bytes.h"
#include "strategy/screen/townspeople_sprites.h"

namespace qvtool {

namespace {

constexpr int kW = kTownspeopleFrameWidth;
constexpr int kH = kTownspeopleFrameHeight;
// One cell holds all frames of a facing side by side, 4 x 16 = 64 pixels, so twelve facings make a
// sheet 768 wide; four rows of 28 make it 112 high.
constexpr int kCellW = kW * kTownspeopleFrames;
constexpr int kSheetW = kCellW * kTownspeopleColumns;
constexpr int kSheetH = kH * kTownspeopleRows;

enum class Hat { None, Straw, Brim, Helmet, Cap, Scarf };

struct Look {
    uint32_t robe;
    uint32_t trim;
    Hat hat;
    bool spear;
    bool pack; // a bundle on the back
};

// Sets 1-9: two merchants, the artisan, the farmer, the traveller, two soldiers, two officials.
constexpr Look kLooks[kTownspeopleSetCount] = {
    {0xFF4A6C8Cu, 0xFFD8D0B8u, Hat::None, false, true},   {0xFF8C5A3Au, 0xFFE0C890u, Hat::Scarf, false, true},
    {0xFF2E3F6Eu, 0xFFB8A070u, Hat::Scarf, false, false}, {0xFF7A8A4Au, 0xFFC8B070u, Hat::Straw, false, false},
    {0xFF6A5A48u, 0xFF9A8A70u, Hat::Brim, false, true},   {0xFF9A2A24u, 0xFF5A5A5Au, Hat::Helmet, true, false},
    {0xFF2A4A8Au, 0xFF5A5A5Au, Hat::Helmet, true, false}, {0xFF202428u, 0xFF8A7A5Au, Hat::Cap, false, false},
    {0xFF5A3A7Au, 0xFFC0A860u, Hat::Cap, false, false},
};

constexpr uint32_t kSkin = 0xFFE2C29Au;
constexpr uint32_t kHair = 0xFF2A2220u;
constexpr uint32_t kShadow = 0x50000000u;
constexpr uint32_t kLegs = 0xFF3A3028u;

// Adds delta to red, green and blue, held within 0..255 so that no channel carries into the next;
// alpha is kept. 0xFF9A2A24 with -28 becomes 0xFF7E0E08.
uint32_t Shade(uint32_t c, int delta)
{
    auto ch = [&](int shift) {
        const int v = int((c >> shift) & 0xFF) + delta;
        return uint32_t(v < 0 ? 0 : (v > 255 ? 255 : v)) << shift;
    };
    return (c & 0xFF000000u) | ch(16) | ch(8) | ch(0);
}

// A window of one frame on the sheet, with coordinates relative to its top left corner. It keeps a
// reference, so the sheet must outlive it and keep its full size.
class Frame {
public:
    Frame(std::vector<uint32_t>& sheet, int x0, int y0) : m_sheet(sheet), m_x0(x0), m_y0(y0) {}
    void Set(int x, int y, uint32_t c)
    {
        // Clipping here keeps hats, spears and shadows from spilling into the neighbouring frame;
        // the painters below rely on it and pass any coordinates.
        if (x >= 0 && x < kW && y >= 0 && y < kH) {
            uint32_t& p = m_sheet[size_t(m_y0 + y) * kSheetW + size_t(m_x0 + x)];
            // Opaque colours overwrite, while translucent ones land only on untouched pixels and
            // are never blended. That needs a sheet that starts as all zeros.
            if ((c >> 24) == 0xFF || p == 0) {
                p = c;
            }
        }
    }
    void Disc(double cx, double cy, double rx, double ry, uint32_t c)
    {
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                // Tests the pixel's centre, hence the 0.5, against an ellipse with radii rx and
                // ry.
                const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
                if (dx * dx + dy * dy <= 1.0) {
                    Set(x, y, c);
                }
            }
        }
    }
    void Line(double x0, double y0, double x1, double y1, uint32_t c)
    {
        // At least 1, so the division below is defined even for a single point, and large enough
        // that no step exceeds one pixel and the line has no gaps.
        const int n = int(std::max(std::abs(x1 - x0), std::abs(y1 - y0))) + 1;
        for (int i = 0; i <= n; ++i) {
            // floor sends -0.5 to -1, which is clipped; a plain cast would pull it into column 0.
            Set(int(std::floor(x0 + (x1 - x0) * i / n)), int(std::floor(y0 + (y1 - y0) * i / n)), c);
        }
    }

private:
    std::vector<uint32_t>& m_sheet;
    int m_x0, m_y0;
};

// One townsperson facing f (0 east, then clockwise by 30 degrees), in step s of the walk.
void DrawPerson(Frame& f, const Look& look, int facing, int step, bool walking)
{
    const double pi = std::acos(-1.0);
    // y grows downward, so facing 3 has dy 1 and looks at the viewer, and facing 9 shows the back.
    const double dx = std::cos(facing * pi / 6), dy = std::sin(facing * pi / 6);
    // Over walking steps 0..3 the swing is 0, 2.2, 0, -2.2, so the legs part on the odd steps, the
    // same ones that lift the body.
    const double swing = walking ? std::sin(step * pi / 2) * 2.2 : 0.0;
    const double bob = walking && (step % 2) == 1 ? -0.5 : 0.0;
    // The shadow comes first, and the opaque parts then cover it.
    f.Disc(8, 26, 5.5, 1.8, kShadow);
    // Legs stride along the facing; seen from the side they part most.
    const double stride = swing * std::abs(dx);
    f.Line(7 - stride, 19, 7 - stride * 1.2, 26, kLegs);
    f.Line(9 + stride, 19, 9 + stride * 1.2, 26, kLegs);
    // The robe, wider at the hem, lit from the upper left.
    for (int y = 9; y <= 20; ++y) {
        // Half the robe's width grows from 3.0 at row 9 to 5.42 at row 20. In row 9 columns 5 and
        // 6 are light, 7 to 9 plain and 10 dark.
        const double half = 3.0 + (y - 9) * 0.22;
        for (int x = 0; x < kW; ++x) {
            const double u = x + 0.5 - 8;
            if (std::abs(u) <= half) {
                // The cast turns 9 - 0.5 into 8, so the half pixel bob lifts the robe by one whole
                // row.
                f.Set(x, int(y + bob),
                      u < -half / 3 ? Shade(look.robe, 24) : (u > half / 2 ? Shade(look.robe, -28) : look.robe));
            }
        }
    }
    f.Line(8 - 3.4, 15 + bob, 8 + 3.4, 15 + bob, look.trim); // the sash
    if (look.pack) {
        // Placed opposite the facing: looking east (dx 1) the bundle's centre is at x 4.5.
        const double px = 8 - dx * 3.5, py = 12 - dy * 1.5 + bob;
        f.Disc(px, py, 2.6, 2.6, Shade(look.trim, -40));
    }
    // Arms swing against the legs.
    f.Line(4.5, 11 + bob, 4.5 + swing * 0.6 * std::abs(dx), 17 + bob, Shade(look.robe, -12));
    f.Line(11.5, 11 + bob, 11.5 - swing * 0.6 * std::abs(dx), 17 + bob, Shade(look.robe, -12));
    // The head: the face toward the facing, hair behind; from behind only hair.
    const double hx = 8, hy = 6 + bob;
    // Only facings 8 to 10 have dy below -0.6 and show bare hair. The eyes need dy above 0.2,
    // which facings 1 to 5 have.
    f.Disc(hx, hy, 3.2, 3.4, dy < -0.6 ? kHair : kSkin);
    if (dy >= -0.6) {
        f.Disc(hx - dx * 1.6, hy - 1.8, 2.8, 1.8, kHair);
        if (dy > 0.2) {
            f.Set(int(hx + dx * 1.2 - 1), int(hy + 0.5), kHair); // the eyes
            f.Set(int(hx + dx * 1.2 + 1), int(hy + 0.5), kHair);
        }
    }
    switch (look.hat) {
    case Hat::Straw:
        f.Disc(hx, hy - 2, 6.5, 2.0, 0xFFD8C078u);
        f.Disc(hx, hy - 3, 2.5, 1.5, 0xFFC0A860u);
        break;
    case Hat::Brim:
        f.Disc(hx, hy - 2.5, 5.0, 1.6, 0xFF4A3A2Au);
        f.Disc(hx, hy - 3.5, 2.6, 1.6, 0xFF3A2A1Au);
        break;
    case Hat::Helmet:
        f.Disc(hx, hy - 2, 3.8, 2.6, 0xFF6A6A70u);
        f.Line(hx - 4, hy - 1, hx + 4, hy - 1, 0xFF8A8A90u);
        break;
    case Hat::Cap:
        f.Disc(hx, hy - 4, 2.4, 2.4, 0xFF181818u);
        break;
    case Hat::Scarf:
        f.Disc(hx, hy - 2.2, 3.4, 1.8, look.trim);
        break;
    case Hat::None:
        break;
    }
    if (look.spear) {
        // The spear stands at x 13 or x 3, on the side the person faces, and is drawn last so that
        // it covers robe and hat.
        const double sx = 8 + (dx >= 0 ? 5 : -5);
        f.Line(sx, 1, sx, 25, 0xFF6A4A2Au);
        f.Line(sx, 0, sx, 2, 0xFFC8C8D0u);
    }
}

void PutFloat(std::vector<uint8_t>& out, float v)
{
    uint32_t bits = 0;
    // Copies the float's bit pattern unchanged, so the table holds the float itself and not a
    // rounded integer.
    std::memcpy(&bits, &v, sizeof bits);
    host::AppendLE32(out, bits);
}

// Four frames a cell, left to right; the anchor at the feet, two pixels above the frame's foot.
std::vector<uint8_t> TownspeopleTable()
{
    // A tag, the row and column counts, then a pair (column, frame count) for each cell, then 28
    // bytes for each frame: its index, the left, top, right and bottom edges and the anchor, as
    // fractions of the sheet.
    std::vector<uint8_t> out = {'A', 'I', 'M', 'G', '0', '0', '0', '1'};
    host::AppendLE32(out, uint32_t(kTownspeopleRows));
    host::AppendLE32(out, uint32_t(kTownspeopleColumns));
    for (int row = 0; row < kTownspeopleRows; ++row) {
        for (int column = 0; column < kTownspeopleColumns; ++column) {
            host::AppendLE32(out, uint32_t(column));
            host::AppendLE32(out, uint32_t(kTownspeopleFrames));
        }
    }
    for (int row = 0; row < kTownspeopleRows; ++row) {
        for (int column = 0; column < kTownspeopleColumns; ++column) {
            for (int f = 0; f < kTownspeopleFrames; ++f) {
                // Row 1, column 2, frame 3 starts at x 2 * 64 + 3 * 16 = 176 and y 28, giving left
                // 176 / 768 and top 0.25. The anchor's row 26 within the frame is where DrawPerson
                // ends the legs and centres the shadow.
                const int x = column * kCellW + f * kW;
                const int y = row * kH;
                host::AppendLE32(out, uint32_t(f));
                PutFloat(out, float(x) / kSheetW);
                PutFloat(out, float(y) / kSheetH);
                PutFloat(out, float(x + kW) / kSheetW);
                PutFloat(out, float(y + kH) / kSheetH);
                PutFloat(out, float(x + kW / 2) / kSheetW);
                PutFloat(out, float(y + kH - 2) / kSheetH);
            }
        }
    }
    return out;
}

} // namespace

// Sets count from 1, and numbers past the last wrap round to the first looks. Width and height are
// outputs only.
std::vector<uint32_t> DrawTownspeopleSheet(int set, int& width, int& height)
{
    width = kSheetW;
    height = kSheetH;
    std::vector<uint32_t> sheet(size_t(kSheetW) * kSheetH, 0);
    const Look& look = kLooks[(set - 1) % kTownspeopleSetCount];
    for (int row = 0; row < kTownspeopleRows; ++row) {
        for (int column = 0; column < kTownspeopleColumns; ++column) {
            for (int f = 0; f < kTownspeopleFrames; ++f) {
                Frame frame(sheet, column * kCellW + f * kW, row * kH);
                // Rows 0 and 1 walk, 2 and 3 stand (3 breathes: a bob every other frame).
                DrawPerson(frame, look, column, row == 3 ? (f / 2) * 2 : f, row <= 1);
            }
        }
    }
    return sheet;
}

// Ids are checked set by set, just before each set is written. On false the sets before the
// clashing one are already in both maps, so the caller must not take the maps as unchanged.
bool MakeTownspeopleResources(std::map<int, std::vector<uint8_t>>& stored,
                              std::map<int, std::vector<uint8_t>>& compressed, std::string& error)
{
    for (int s = 1; s <= kTownspeopleSetCount; ++s) {
        const int sheetId = kTownspeopleSheetResource + s - 1;
        const int tableId = kTownspeopleAnimeResource + s - 1;
        for (int id : {sheetId, tableId}) {
            // An id counts as taken when either map has it, though each new resource goes into
            // just one of them.
            if (stored.count(id) != 0 || compressed.count(id) != 0) {
                error = "townspeople: resource " + std::to_string(id) + " is already taken";
                return false;
            }
        }
        int w = 0;
        int h = 0;
        const std::vector<uint32_t> pixels = DrawTownspeopleSheet(s, w, h);
        // The raw picture is width, height and then the pixels, each lowest byte first, so blue
        // comes first and alpha last. No packing happens here, whatever the map's name.
        std::vector<uint8_t> raw;
        host::AppendLE32(raw, uint32_t(w));
        host::AppendLE32(raw, uint32_t(h));
        for (uint32_t p : pixels) {
            host::AppendLE32(raw, p);
        }
        compressed[sheetId] = std::move(raw);
        // The table does not depend on the set; each set gets an equal copy under its own id.
        stored[tableId] = TownspeopleTable();
    }
    return true;
}

} // namespace qvtool
