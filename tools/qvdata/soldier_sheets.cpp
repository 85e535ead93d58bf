#include "tools/qvdata/soldier_sheets.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "host/bytes.h"
#include "tools/qvdata/gt4v_writer.h"

namespace qvtool {

namespace {

const double kPi = std::acos(-1.0);

// The clothing: magenta shades, which the game's key test finds and paints in the camp's colour.
constexpr uint32_t kKeyLight = 0xFFF070F0u;
constexpr uint32_t kKey = 0xFFC048C0u;
constexpr uint32_t kKeyDark = 0xFF902C90u;
constexpr uint32_t kSkin = 0xFFE0B890u;
constexpr uint32_t kIron = 0xFF707880u;
constexpr uint32_t kIronLight = 0xFFA8B0B8u;
constexpr uint32_t kWood = 0xFF6A4A2Au;
constexpr uint32_t kWoodDark = 0xFF4A321Au;
constexpr uint32_t kHorse = 0xFF7A5434u;
constexpr uint32_t kHorseDark = 0xFF4E3420u;
constexpr uint32_t kBlack = 0xFF181818u;
constexpr uint32_t kGold = 0xFFE0C040u;

enum Row : int { kStand, kWalk, kRun, kAttack, kPose, kWalkAlt, kShoot, kFall };

void PutFloat(std::vector<uint8_t>& out, float f)
{
    host::AppendLE32(out, std::bit_cast<uint32_t>(f));
}

// One frame cell of a sheet, drawn with a few shapes.
class Cell {
public:
    Cell(std::vector<uint32_t>& pixels, int pitch, int x0, int y0, int w, int h)
        : m_pixels(pixels), m_pitch(pitch), m_x0(x0), m_y0(y0), m_w(w), m_h(h)
    {
    }
    void Set(int x, int y, uint32_t c)
    {
        if (x >= 0 && x < m_w && y >= 0 && y < m_h) {
            m_pixels[size_t(m_y0 + y) * size_t(m_pitch) + size_t(m_x0 + x)] = c;
        }
    }
    void Disc(double cx, double cy, double rx, double ry, uint32_t c)
    {
        for (int y = 0; y < m_h; ++y) {
            for (int x = 0; x < m_w; ++x) {
                const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
                if (dx * dx + dy * dy <= 1.0) {
                    Set(x, y, c);
                }
            }
        }
    }
    void Line(double x0, double y0, double x1, double y1, uint32_t c)
    {
        const int n = int(std::max(std::abs(x1 - x0), std::abs(y1 - y0)) * 2) + 1;
        for (int i = 0; i <= n; ++i) {
            Set(int(std::floor(x0 + (x1 - x0) * i / n)), int(std::floor(y0 + (y1 - y0) * i / n)), c);
        }
    }
    void Box(double x0, double y0, double x1, double y1, uint32_t c)
    {
        for (int y = int(std::floor(y0)); y <= int(std::floor(y1)); ++y) {
            for (int x = int(std::floor(x0)); x <= int(std::floor(x1)); ++x) {
                Set(x, y, c);
            }
        }
    }

private:
    std::vector<uint32_t>& m_pixels;
    int m_pitch, m_x0, m_y0, m_w, m_h;
};

// The facing of animation column c: the soldier's direction c, counter-clockwise from east by
// 30 c - 135 degrees; on the picture y grows downward.
void Facing(int column, double& dx, double& dy)
{
    const double a = (30.0 * column - 135.0) * kPi / 180.0;
    dx = std::cos(a);
    dy = -std::sin(a);
}

// The phase of frame f in a row: the stride, the swing of an arm.
double Swing(int row, int f)
{
    switch (row) {
    case kWalk:
    case kWalkAlt:
        return std::sin(f * kPi / 2) * 2.0;
    case kRun:
        return std::sin(f * kPi / 2) * 3.5;
    default:
        return 0.0;
    }
}

// A man on foot; weapon 0 spear, 1 bow. The feet stand at the anchor.
void DrawFootman(Cell& c, int row, int f, double dx, double dy, int weapon, bool leader)
{
    const double ax = kSoldierAnchorX, ay = kSoldierAnchorY;
    if (row == kFall) {
        // Falls away from his facing, lying flat by the last frame.
        const double t = std::min(1.0, f / 2.0);
        const double hx = ax - dx * 7 * t, hy = ay - 14 * (1 - t) - 2;
        c.Line(ax, ay - 1, hx, hy + 3, kKeyDark);
        c.Line(ax + 1, ay - 1, hx + 1, hy + 3, kKey);
        c.Disc(hx, hy, 2.6, 2.6, kSkin);
        c.Disc(hx, hy - 1, 2.6, 1.6, kIron);
        return;
    }
    const double stride = Swing(row, f) * std::max(0.3, std::abs(dx));
    const double bob = (row == kRun && (f % 2) == 1) ? -1.0 : 0.0;
    c.Line(ax - 2 - stride, ay - 8 + bob, ax - 2 - stride * 1.3, ay, kBlack);
    c.Line(ax + 1 + stride, ay - 8 + bob, ax + 1 + stride * 1.3, ay, kBlack);
    // The coat, lit from the upper left, in the camp's colour.
    for (int y = 0; y < 11; ++y) {
        const double half = 3.0 + y * 0.18;
        for (int x = -5; x <= 5; ++x) {
            if (std::abs(x + 0.5) <= half) {
                const uint32_t col = x < -1 ? kKeyLight : (x > 1 ? kKeyDark : kKey);
                c.Set(int(ax) + x, int(ay - 18 + y + bob), col);
            }
        }
    }
    c.Line(ax - 3, ay - 12 + bob, ax + 3, ay - 12 + bob, kBlack); // the belt
    const double hx = ax + dx * 0.8, hy = ay - 21 + bob;
    c.Disc(hx, hy, 2.8, 3.0, dy < -0.6 ? kBlack : kSkin);
    // Helmet; a leader's has a crest of gold.
    c.Disc(hx, hy - 1.6, 3.2, 2.0, leader ? kGold : kIron);
    if (leader) {
        c.Line(hx - 2, hy - 4, hx + 2, hy - 5, kGold);
    }
    const double sx = ax + dx * 4, sy = ay - 14 + dy * 2 + bob; // the weapon hand
    if (weapon == 0) {
        // The spear: upright when standing, levelled to thrust.
        double reach = 0;
        if (row == kAttack || row == kShoot) {
            reach = f == 1 ? 6 : (f == 2 ? 9 : 2);
            c.Line(sx - dx * 6, sy - dy * 3, sx + dx * (6 + reach), sy + dy * (3 + reach / 2) - 1, kWood);
            c.Set(int(sx + dx * (7 + reach)), int(sy + dy * (3.5 + reach / 2) - 1), kIronLight);
        } else if (row == kPose) {
            c.Line(sx, sy + 6, sx + dx * 2, sy - 13, kWood);
            c.Disc(sx + dx * 2, sy - 14, 1.0, 1.6, kIronLight);
        } else {
            c.Line(sx, sy + 6, sx, sy - 12, kWood);
            c.Disc(sx, sy - 13, 0.9, 1.6, kIronLight);
        }
    } else {
        // The bow in the leading hand; drawn back on shooting.
        const double pull = (row == kShoot || row == kAttack) ? (f == 0 ? 1 : (f == 1 ? 3 : (f == 2 ? 4 : 0))) : 0;
        const double bx = ax + dx * 5, by = ay - 15 + dy * 2 + bob;
        c.Line(bx - dy * 4, by - 5, bx + dx * 1.5, by, kWoodDark);
        c.Line(bx + dx * 1.5, by, bx + dy * 4, by + 5, kWoodDark);
        c.Line(bx - dy * 4, by - 5, bx - dx * pull, by, 0xFFD8D0C0u);
        c.Line(bx - dx * pull, by, bx + dy * 4, by + 5, 0xFFD8D0C0u);
        // The quiver on the back.
        c.Line(ax - dx * 3 + 1, ay - 20 + bob, ax - dx * 3 - 1, ay - 12 + bob, kWood);
    }
}

// A horseman: the horse along the facing, the rider on it; a leader's horse is darker.
void DrawHorseman(Cell& c, int row, int f, double dx, double dy, bool leader)
{
    const double ax = kSoldierAnchorX, ay = kSoldierAnchorY;
    const uint32_t coat = leader ? kHorseDark : kHorse;
    if (row == kFall) {
        const double t = std::min(1.0, f / 2.0);
        c.Disc(ax, ay - 5 + 2 * t, 8, 3.5 - t, coat);
        c.Disc(ax + dx * 6, ay - 4 - 4 * (1 - t), 2.5, 2.5, kKeyDark);
        return;
    }
    const double gallop = Swing(row == kWalkAlt ? kWalk : row, f);
    const double bob = row == kRun ? std::abs(std::sin(f * kPi / 2)) * -1.5 : 0.0;
    const double len = 4 + 3 * std::abs(dx);
    // Legs, then the barrel of the body, the neck and head toward the facing.
    for (int k = -1; k <= 1; k += 2) {
        const double lx = ax + dx * len * 0.6 * k;
        c.Line(lx, ay - 6 + bob, lx + gallop * k * 0.6, ay, coat);
        c.Line(lx + 1, ay - 6 + bob, lx + 1 - gallop * k * 0.6, ay, kHorseDark);
    }
    c.Disc(ax, ay - 8 + bob, len + 1.5, 3.4, coat);
    c.Line(ax + dx * len, ay - 9 + bob, ax + dx * (len + 3), ay - 14 + bob + dy, coat);
    c.Disc(ax + dx * (len + 3.5), ay - 14.5 + bob + dy, 2.0, 1.6, coat);
    c.Line(ax - dx * (len + 1), ay - 9 + bob, ax - dx * (len + 3), ay - 5 + bob, kBlack); // tail
    // The rider.
    const double rx = ax - dx * 0.5, ry = ay - 12 + bob;
    c.Box(rx - 2.5, ry - 7, rx + 2.5, ry, kKey);
    c.Box(rx - 2.5, ry - 7, rx - 1.5, ry, kKeyLight);
    c.Box(rx + 1.5, ry - 7, rx + 2.5, ry, kKeyDark);
    c.Disc(rx + dx * 0.6, ry - 10, 2.6, 2.8, dy < -0.6 ? kBlack : kSkin);
    c.Disc(rx + dx * 0.6, ry - 11.5, 3.0, 1.8, leader ? kGold : kIron);
    const double reach = (row == kAttack || row == kShoot) ? (f == 1 ? 5 : (f == 2 ? 8 : 1)) : 0;
    c.Line(rx - dx * 5, ry - 4 - dy * 2, rx + dx * (7 + reach), ry - 6 + dy * (2 + reach / 2), kWood);
    c.Set(int(rx + dx * (8 + reach)), int(ry - 6 + dy * (2.5 + reach / 2)), kIronLight);
}

// Siege engines: 3 a covered ram on wheels, 4 a throwing engine; crews in the camp's colour.
void DrawEngine(Cell& c, int row, int f, double dx, double dy, int type)
{
    const double ax = kSoldierAnchorX, ay = kSoldierAnchorY;
    const double len = 4 + 4 * std::abs(dx), depth = 2 + 2 * std::abs(dy);
    if (row == kFall) {
        c.Box(ax - len, ay - 3, ax + len, ay - 1, kWoodDark);
        c.Disc(ax - 2, ay - 5, 2.5, 1.5 + f * 0.3, 0xA0383838u);
        return;
    }
    const double roll = (row == kWalk || row == kRun || row == kWalkAlt) ? (f % 2) : 0;
    for (int k = -1; k <= 1; k += 2) {
        c.Disc(ax + dx * len * 0.7 * k, ay - 2.5, 2.5, 2.5, kWoodDark);
        c.Set(int(ax + dx * len * 0.7 * k + roll), int(ay - 3), kIronLight);
    }
    if (type == 3) {
        c.Box(ax - len, ay - 11 - depth, ax + len, ay - 4, kWood);
        c.Box(ax - len, ay - 13 - depth, ax + len, ay - 11 - depth, kKey); // the hide roof
        c.Box(ax - len, ay - 13 - depth, ax - len + 2, ay - 11 - depth, kKeyLight);
        const double push = (row == kAttack || row == kShoot) ? (f == 1 ? 3 : (f == 2 ? 5 : 0)) : 0;
        c.Line(ax, ay - 7, ax + dx * (len + 2 + push), ay - 7 + dy * (2 + push / 2), kIron);
        c.Disc(ax + dx * (len + 2 + push), ay - 7 + dy * (2 + push / 2), 1.6, 1.6, kIronLight);
    } else {
        c.Box(ax - len, ay - 8, ax + len, ay - 4, kWood);
        const double arm = (row == kShoot || row == kAttack) ? (f == 0 ? -0.9 : (f == 1 ? 0.2 : 0.9)) : -0.9;
        const double tx = ax - dx * 3 * arm, ty = ay - 8 - 14 * std::cos(arm * 0.9);
        c.Line(ax, ay - 8, tx, ty, kWoodDark);
        c.Disc(tx, ty, 1.8, 1.8, kBlack);
        c.Box(ax - 3, ay - 12, ax + 3, ay - 8, kKey); // the frame's cloth
    }
    // A crewman beside the engine.
    const double mx = ax - dy * 7, my = ay - 1;
    c.Box(mx - 1.5, my - 9, mx + 1.5, my - 3, kKey);
    c.Line(mx - 1, my - 3, mx - 1, my, kBlack);
    c.Line(mx + 1, my - 3, mx + 1, my, kBlack);
    c.Disc(mx, my - 11, 2.0, 2.0, kSkin);
}

// The shared table: a cell is a row of four frames; anchors at the feet.
std::vector<uint8_t> Aimg(int rows, int columns, int frames, int frameW, int frameH, int sheetW, int sheetH,
                          int anchorX, int anchorY, int framesAcross)
{
    std::vector<uint8_t> out = {'A', 'I', 'M', 'G', '0', '0', '0', '1'};
    host::AppendLE32(out, uint32_t(rows));
    host::AppendLE32(out, uint32_t(columns));
    for (int c = 0; c < rows * columns; ++c) {
        host::AppendLE32(out, uint32_t(c % columns)); // the cell's word: its direction
        host::AppendLE32(out, uint32_t(frames));
    }
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            for (int f = 0; f < frames; ++f) {
                const int slot = (r * columns + c) * frames + f;
                const int x = (slot % framesAcross) * frameW, y = (slot / framesAcross) * frameH;
                host::AppendLE32(out, uint32_t(f));
                PutFloat(out, float(x) / float(sheetW));
                PutFloat(out, float(y) / float(sheetH));
                PutFloat(out, float(x + frameW) / float(sheetW));
                PutFloat(out, float(y + frameH) / float(sheetH));
                PutFloat(out, float(x + anchorX) / float(sheetW));
                PutFloat(out, float(y + anchorY) / float(sheetH));
            }
        }
    }
    return out;
}

std::vector<uint8_t> RawPicture(int width, int height, const std::vector<uint32_t>& pixels)
{
    std::vector<uint8_t> out;
    host::AppendLE32(out, uint32_t(width));
    host::AppendLE32(out, uint32_t(height));
    for (uint32_t p : pixels) {
        host::AppendLE32(out, p);
    }
    return out;
}

constexpr int kSheetFramesAcross = kSoldierSheetColumns * kSoldierSheetFrames;

} // namespace

std::vector<uint32_t> DrawSoldierSheet(int type, int& width, int& height)
{
    width = kSheetFramesAcross * kSoldierFrameWidth;
    height = kSoldierSheetRows * kSoldierFrameHeight;
    std::vector<uint32_t> pixels(size_t(width) * size_t(height), 0);
    for (int row = 0; row < kSoldierSheetRows; ++row) {
        for (int column = 0; column < kSoldierSheetColumns; ++column) {
            double dx = 0, dy = 0;
            Facing(column, dx, dy);
            for (int f = 0; f < kSoldierSheetFrames; ++f) {
                Cell cell(pixels, width, (column * kSoldierSheetFrames + f) * kSoldierFrameWidth,
                          row * kSoldierFrameHeight, kSoldierFrameWidth, kSoldierFrameHeight);
                switch (type) {
                case 0:
                    DrawFootman(cell, row, f, dx, dy, 0, false);
                    break;
                case 2:
                    DrawFootman(cell, row, f, dx, dy, 1, false);
                    break;
                case 1:
                    DrawHorseman(cell, row, f, dx, dy, false);
                    break;
                case 5:
                    DrawHorseman(cell, row, f, dx, dy, true);
                    break;
                default:
                    DrawEngine(cell, row, f, dx, dy, type);
                    break;
                }
            }
        }
    }
    return pixels;
}

std::vector<uint8_t> MakeSoldierAimg()
{
    const int w = kSheetFramesAcross * kSoldierFrameWidth;
    const int h = kSoldierSheetRows * kSoldierFrameHeight;
    return Aimg(kSoldierSheetRows, kSoldierSheetColumns, kSoldierSheetFrames, kSoldierFrameWidth, kSoldierFrameHeight,
                w, h, kSoldierAnchorX, kSoldierAnchorY, kSheetFramesAcross);
}

void MakeSoldierSheetResources(std::map<int, std::vector<uint8_t>>& stored,
                               std::map<int, std::vector<uint8_t>>& compressed)
{
    // Type t's picture is 9 + t; the readers take the tables in the order 22, 24, 23, 25, 26, 27,
    // and every sheet has the same layout, so every table is the same.
    for (int t = 0; t < kSoldierSheetTypes; ++t) {
        int w = 0;
        int h = 0;
        const std::vector<uint32_t> pixels = DrawSoldierSheet(t, w, h);
        compressed[9 + t] = RawPicture(w, h, pixels);
        stored[22 + t] = MakeSoldierAimg();
    }
}

// --- Banners ----------------------------------------------------------------------------------

namespace {

constexpr int kBannerFramesAcross = kBannerSheetWidth / kBannerFrameWidth;
constexpr int kBannerColumns = 12;
constexpr int kBannerFrames = 4;

// The cloth of design d in column c, frame f: the flag streams away from where its bearer faces,
// the pole upright. Each cloth pixel also gets its (u, v) across the cloth.
void DrawBannerFrame(Gt4vImage& sheet, Gt4vImage& uv, int design, int column, int f)
{
    const int slot = column * kBannerFrames + f;
    const int x0 = (slot % kBannerFramesAcross) * kBannerFrameWidth;
    const int y0 = (slot / kBannerFramesAcross) * kBannerFrameHeight;
    // Column c shows soldier direction (c + 6) mod 12; the cloth trails behind it.
    double dx = 0, dy = 0;
    Facing((column + 6) % 12, dx, dy);
    const double across = -dx; // on the picture the cloth reaches left or right of the pole
    const double foreshorten = 0.35 + 0.65 * std::abs(across);
    const double sign = across < 0 ? -1.0 : 1.0;
    const int clothW = int(13 * foreshorten) + 2;
    const int clothH = design == 1 ? 20 : 14;
    const int top = 4;
    const int px = kBannerAnchorX;
    for (int y = 2; y <= kBannerAnchorY; ++y) {
        sheet.At(x0 + px, y0 + y) = y < 4 ? kGold : kWoodDark; // the pole and its finial
    }
    for (int i = 0; i < clothW; ++i) {
        const double u = double(i) / (clothW - 1);
        const double wave = std::sin(u * kPi * 2 + f * kPi / 2) * 1.6 * u;
        // Design 2 is a swallow-tailed pennant that narrows toward its end.
        const double h = design == 2 ? clothH * (1.0 - 0.45 * u) : clothH;
        for (int j = 0; j < int(h); ++j) {
            const double v = double(j) / std::max(1.0, h - 1);
            if (design == 2 && u > 0.8 && std::abs(v - 0.5) < (u - 0.8) * 2.0) {
                continue;
            }
            const int x = px + int(sign * (i + 1));
            const int y = top + j + int(std::lround(wave));
            if (x < 0 || x >= kBannerFrameWidth || y < 0 || y >= kBannerFrameHeight) {
                continue;
            }
            const bool edge = j == 0 || j == int(h) - 1 || i == clothW - 1;
            const int shade = 200 + int(40 * std::sin(u * kPi * 2 + f * kPi / 2));
            sheet.At(x0 + x, y0 + y) =
                edge ? 0xFF302820u : 0xFF000000u | uint32_t(shade) << 16 | uint32_t(shade) << 8 | uint32_t(shade);
            const uint32_t uu = uint32_t(std::lround((sign < 0 ? 1.0 - u : u) * 65535));
            const uint32_t vv = uint32_t(std::lround(v * 65535));
            uv.At(x0 + x, y0 + y) = vv << 16 | uu;
        }
    }
}

} // namespace

void MakeBannerResources(std::map<int, std::vector<uint8_t>>& stored)
{
    std::vector<Gt4vImage> images;
    for (int d = 0; d < 3; ++d) {
        Gt4vImage sheet(kBannerSheetWidth, kBannerSheetHeight);
        Gt4vImage uv(kBannerSheetWidth, kBannerSheetHeight);
        for (int c = 0; c < kBannerColumns; ++c) {
            for (int f = 0; f < kBannerFrames; ++f) {
                DrawBannerFrame(sheet, uv, d, c, f);
            }
        }
        images.push_back(std::move(sheet));
        images.push_back(std::move(uv));
    }
    // The cloth mask: all of the cloth takes the unit's colour but a border band at the top.
    Gt4vImage cloth(64, 64);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            cloth.At(x, y) = y >= 6 ? 0xFFFF0000u : 0xFF000000u;
        }
    }
    images.push_back(std::move(cloth));
    // Design 0's highlight: a yellow stripe down the cloth's far edge.
    Gt4vImage highlight(64, 64);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            highlight.At(x, y) = x >= 56 ? 0xFFFF0000u : 0xFF000000u;
        }
    }
    images.push_back(std::move(highlight));
    stored[218] = MakeGt4v(images);
    for (int d = 0; d < 3; ++d) {
        stored[215 + d] =
            Aimg(1, kBannerColumns, kBannerFrames, kBannerFrameWidth, kBannerFrameHeight, kBannerSheetWidth,
                 kBannerSheetHeight, kBannerAnchorX, kBannerAnchorY, kBannerFramesAcross);
    }
}

} // namespace qvtool
