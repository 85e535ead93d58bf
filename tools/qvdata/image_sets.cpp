#include "tools/qvdata/image_sets.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>

#include "battle/stage/victory_strokes.h"
#include "event/ev_map_view.h"
#include "frontend/editor/officer_edit_pages.h"
#include "frontend/startup/startup_titles.h"
#include "host/bytes.h"
#include "tools/qvdata/force_map_pictures.h"
#include "tools/qvdata/gt4v_writer.h"
#include "tools/qvdata/lettering.h"
#include "tools/qvdata/online_pictures.h"
#include "tools/qvdata/region_map_pictures.h"
#include "tools/qvdata/sjis_text.h"
#include "tools/qvdata/start_menu_pictures.h"
#include "tools/qvdata/tie_in_pictures.h"
#include "tools/qvdata/version_pictures.h"
#include "tools/qvdata/world_sources.h"
#include "ui/draw/draw_utils.h"
#include "world/table_counts.h"

namespace qvtool {

namespace {

struct Rect {
    int x, y, w, h;
};

// Where each city's area lies on the city selection map (the map view's own table).
// clang-format off
constexpr Rect kCityAreas[kCityCount] = {
    {256, 3, 52, 60}, {214, 17, 52, 48}, {171, 29, 44, 40}, {186, 61, 52, 36}, {171, 66, 48, 64}, {137, 52, 40, 
    76}, {199, 80, 48, 36}, {235, 77, 64, 40}, {255, 112, 40, 68}, {233, 122, 36, 56}, {205, 107, 56, 32}, {176, 
    115, 64, 36}, {163, 144, 56, 32}, {176, 143, 64, 56}, {134, 105, 52, 48}, {77, 113, 64, 44}, {18, 99, 100, 44}, 
    {15, 55, 60, 56}, {208, 165, 68, 32}, {194, 195, 44, 32}, {231, 175, 48, 44}, {261, 175, 44, 48}, {230, 202, 
    76, 48}, {187, 214, 56, 40}, {124, 148, 52, 32}, {147, 173, 40, 40}, {121, 176, 40, 48}, {158, 190, 40, 40}, 
    {95, 153, 44, 48}, {118, 213, 72, 40}, {143, 232, 52, 32}, {96, 238, 48, 40}, {166, 257, 36, 44}, {135, 255, 
    36, 36}, {86, 190, 40, 56}, {41, 133, 60, 48}, {34, 153, 52, 36}, {62, 170, 52, 84}, {5, 182, 64, 44}, {21, 
    239, 92, 72}
};
// clang-format on

constexpr int kMapSize = 320;
constexpr int kSheetWidth = 512;

uint32_t Blend(uint32_t under, uint32_t over)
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

// The cities at their sites over land and sea; a sheet larger than the sites only adds sea.
Gt4vImage DrawCityMap(const WorldSources& w, int width, int height)
{
    Gt4vImage map(width, height);
    struct Site {
        int x, y;
    };
    std::vector<Site> sites;
    for (const SourceRow& row : w.cities.rows) {
        sites.push_back({int(w.cities.Int(row, "x")), int(w.cities.Int(row, "y"))});
    }
    // Each site's land reaches 24 px, less near the sheet's edges, so that the coast and a strip of
    // sea stay inside the picture (the land of a site near an edge was cut off there).
    constexpr int kLand = 24, kShore = 3, kSeaRim = 2;
    std::vector<int> reach;
    for (const Site& s : sites) {
        const int room = std::min({s.x, width - 1 - s.x, s.y, height - 1 - s.y}) - kShore - kSeaRim;
        reach.push_back(std::clamp(room, 4, kLand));
    }
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // How far inside (negative) or outside the nearest coast the pixel lies.
            double d = 1e9;
            for (size_t i = 0; i < sites.size(); ++i) {
                const Site& s = sites[i];
                d = std::min(d, std::sqrt(double((s.x - x) * (s.x - x) + (s.y - y) * (s.y - y))) - reach[i]);
            }
            uint32_t c = 0xFF2A4A6A; // sea
            if (d < 0) {
                c = 0xFF6A7A4A; // land
            } else if (d < kShore) {
                c = 0xFFB8B088; // shore
            }
            // A light ripple over the land so it does not look flat.
            if (d < 0 && ((x * 7 + y * 13) % 23) == 0) {
                c = 0xFF5E6E42;
            }
            map.At(x, y) = c;
        }
    }
    // Roads along the links, then the city sites.
    for (const SourceRow& row : w.cities.rows) {
        const int ax = int(w.cities.Int(row, "x"));
        const int ay = int(w.cities.Int(row, "y"));
        for (int64_t to : w.cities.List(row, "links")) {
            const SourceRow& other = *w.cities.Find(to);
            const int bx = int(w.cities.Int(other, "x"));
            const int by = int(w.cities.Int(other, "y"));
            const int steps = std::max(std::abs(bx - ax), std::abs(by - ay));
            for (int k = 0; k <= steps; ++k) {
                const int x = ax + (bx - ax) * k / std::max(steps, 1);
                const int y = ay + (by - ay) * k / std::max(steps, 1);
                if (x >= 0 && y >= 0 && x < width && y < height) {
                    map.At(x, y) = Blend(map.At(x, y), 0xC0C8B078);
                }
            }
        }
    }
    for (const Site& s : sites) {
        for (int dy = -3; dy <= 3; ++dy) {
            for (int dx = -3; dx <= 3; ++dx) {
                const int x = s.x + dx;
                const int y = s.y + dy;
                if (x >= 0 && y >= 0 && x < width && y < height && dx * dx + dy * dy <= 9) {
                    map.At(x, y) = dx * dx + dy * dy >= 7 ? 0xFF2A1E14 : 0xFFE8D8B0;
                }
            }
        }
    }
    return map;
}

// A soft oval filling the rectangle: tinted by the screen with the owner's colour.
Gt4vImage DrawOval(int w, int h, uint32_t rgb, int alpha)
{
    Gt4vImage image(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const double u = (x + 0.5) / w * 2 - 1;
            const double v = (y + 0.5) / h * 2 - 1;
            const double r = u * u + v * v;
            if (r <= 1.0) {
                const int a = int(alpha * (r > 0.8 ? (1.0 - r) / 0.2 : 1.0));
                image.At(x, y) = uint32_t(a) << 24 | (rgb & 0xFFFFFF);
            }
        }
    }
    return image;
}

Gt4vImage DrawRing(int size, double radius, uint32_t colour)
{
    Gt4vImage image(size, size);
    const double c = (size - 1) / 2.0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double d = std::hypot(x - c, y - c);
            if (std::abs(d - radius) < 1.0) {
                image.At(x, y) = colour;
            }
        }
    }
    return image;
}

// A grey head-and-shoulders outline on a dark panel, shown while a face is missing.
Gt4vImage DrawFacePlaceholder(int w, int h)
{
    Gt4vImage image(w, h, 0xFF282420);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const double u = (x + 0.5) / w;
            const double v = (y + 0.5) / h;
            const double hx = (u - 0.5) / 0.22;
            const double hy = (v - 0.42) / 0.24;
            const double sx = (u - 0.5) / 0.5;
            const double sy = (v - 1.05) / 0.3;
            if (hx * hx + hy * hy <= 1.0 || sx * sx + sy * sy <= 1.0) {
                image.At(x, y) = 0xFF5A5650;
            }
        }
    }
    return image;
}

// "LOADING" in 5 x 7 block letters, one row of bits a line, high bit left.
constexpr uint8_t kLoadingLetters[7][7] = {
    {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}, // L
    {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}, // O
    {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}, // A
    {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E}, // D
    {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}, // I
    {0x11, 0x19, 0x15, 0x13, 0x11, 0x11, 0x11}, // N
    {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}, // G
};
constexpr int kLetterCell = 6;  // pixels per letter dot
constexpr int kLetterStep = 38; // 5 dots and a gap

// Whether the title's letter dot covers the pixel (the word is centred in 280 x 80).
bool IsTitleDot(int x, int y)
{
    const int left = (280 - (7 * kLetterStep - 8)) / 2;
    const int top = (80 - 7 * kLetterCell) / 2;
    const int lx = x - left;
    const int ly = y - top;
    if (lx < 0 || ly < 0 || ly >= 7 * kLetterCell) {
        return false;
    }
    const int letter = lx / kLetterStep;
    const int col = (lx % kLetterStep) / kLetterCell;
    if (letter >= 7 || col >= 5) {
        return false;
    }
    return (kLoadingLetters[letter][ly / kLetterCell] >> (4 - col) & 1) != 0;
}

// Pale parchment letters, lighter at the top, with a dark edge so they read on the band glow.
Gt4vImage DrawLoadingTitle()
{
    Gt4vImage image(280, 80);
    for (int y = 0; y < 80; ++y) {
        for (int x = 0; x < 280; ++x) {
            if (IsTitleDot(x, y)) {
                const int shade = 255 - (y - 19) * 2;
                image.At(x, y) =
                    0xFF000000u | uint32_t(shade) << 16 | uint32_t(shade * 9 / 10) << 8 | uint32_t(shade * 7 / 10);
            } else if (IsTitleDot(x - 1, y - 1) || IsTitleDot(x + 1, y + 1) || IsTitleDot(x - 1, y + 1) ||
                       IsTitleDot(x + 1, y - 1)) {
                image.At(x, y) = 0xC0201408u;
            }
        }
    }
    return image;
}

// A warm haze around the letters: the alpha falls off with the distance to the nearest dot.
Gt4vImage DrawLoadingTitleGlow()
{
    Gt4vImage image(280, 80);
    constexpr int kReach = 6;
    for (int y = 0; y < 80; ++y) {
        for (int x = 0; x < 280; ++x) {
            int best = kReach * kReach + 1;
            for (int dy = -kReach; dy <= kReach; ++dy) {
                for (int dx = -kReach; dx <= kReach; ++dx) {
                    if (dx * dx + dy * dy < best && IsTitleDot(x + dx, y + dy)) {
                        best = dx * dx + dy * dy;
                    }
                }
            }
            if (best <= kReach * kReach) {
                const int a = 255 - best * 255 / (kReach * kReach + 1);
                image.At(x, y) = uint32_t(a) << 24 | 0xFFC060u;
            }
        }
    }
    return image;
}

// A soft diagonal streak of light, brightest along the square's rising diagonal.
Gt4vImage DrawLoadingHighlight()
{
    Gt4vImage image(188, 188);
    for (int y = 0; y < 188; ++y) {
        for (int x = 0; x < 188; ++x) {
            const double d = std::abs((x - 94) + (y - 94)) / std::sqrt(2.0); // from the streak's axis
            const double along = std::hypot(x - 94.0, y - 94.0) / 133.0;
            const double a = std::max(0.0, 1.0 - d / 24.0) * std::max(0.0, 1.0 - along);
            if (a > 0) {
                image.At(x, y) = uint32_t(a * 200) << 24 | 0xFFF0D0u;
            }
        }
    }
    return image;
}

// A band of amber light behind the title, fading toward its ends and edges.
Gt4vImage DrawLoadingBandGlow()
{
    Gt4vImage image(584, 92);
    for (int y = 0; y < 92; ++y) {
        for (int x = 0; x < 584; ++x) {
            const double u = (x + 0.5) / 584 * 2 - 1;
            const double v = (y + 0.5) / 92 * 2 - 1;
            const double a = std::max(0.0, 1.0 - u * u) * std::max(0.0, 1.0 - v * v * v * v);
            image.At(x, y) = uint32_t(a * 230) << 24 | 0xD08A30u;
        }
    }
    return image;
}

// A bevelled plate: light top-left edge, dark bottom-right edge, 1-pixel dark outline.
Gt4vImage DrawPlate(int w, int h, uint32_t face, uint32_t light, uint32_t dark)
{
    Gt4vImage image(w, h, face);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (x == 0 || y == 0 || x == w - 1 || y == h - 1) {
                image.At(x, y) = 0xFF1A120C;
            } else if (x == 1 || y == 1) {
                image.At(x, y) = light;
            } else if (x == w - 2 || y == h - 2) {
                image.At(x, y) = dark;
            }
        }
    }
    return image;
}

// A piece of a horizontal band: edged above and below only, so that pieces side by side join.
Gt4vImage DrawBandSegment(int w, int h, uint32_t face, uint32_t light, uint32_t dark)
{
    Gt4vImage image(w, h, face);
    for (int x = 0; x < w; ++x) {
        image.At(x, 0) = 0xFF1A120C;
        image.At(x, 1) = light;
        image.At(x, h - 2) = dark;
        image.At(x, h - 1) = 0xFF1A120C;
    }
    return image;
}

// The route arrows' strip: eight 24 x 24 cells, an arrow in each pointing east, south-east,
// south, south-west, west, north-west, north and north-east in turn (screen y grows down): a
// gold head and shaft with a dark rim, 4 x 4 samples a pixel for smooth edges.
Gt4vImage DrawRouteArrowStrip()
{
    constexpr int kCell = 24;
    constexpr double kPi = 3.14159265358979323846;
    // The arrow pointing east about the cell's centre, in cell units.
    const double shape[][2] = {{-8, -2.5}, {1, -2.5}, {1, -7}, {9, 0}, {1, 7}, {1, 2.5}, {-8, 2.5}};
    constexpr int kPoints = 7;
    auto inside = [&](double x, double y, double grow) {
        // Grown outward by `grow` through its distance to the nearest edge.
        bool in = false;
        double nearest = 1e9;
        for (int i = 0, j = kPoints - 1; i < kPoints; j = i++) {
            const double ax = shape[i][0], ay = shape[i][1], bx = shape[j][0], by = shape[j][1];
            if ((ay > y) != (by > y) && x < (bx - ax) * (y - ay) / (by - ay) + ax) {
                in = !in;
            }
            const double ex = bx - ax, ey = by - ay;
            const double h = std::clamp(((x - ax) * ex + (y - ay) * ey) / (ex * ex + ey * ey), 0.0, 1.0);
            nearest = std::min(nearest, std::hypot(x - ax - ex * h, y - ay - ey * h));
        }
        return in || nearest <= grow;
    };
    Gt4vImage strip(kCell * 8, kCell);
    for (int k = 0; k < 8; ++k) {
        const double angle = k * kPi / 4; // clockwise on screen
        const double c = std::cos(angle), sn = std::sin(angle);
        for (int y = 0; y < kCell; ++y) {
            for (int x = 0; x < kCell; ++x) {
                int body = 0, rim = 0;
                for (int sy = 0; sy < 4; ++sy) {
                    for (int sx = 0; sx < 4; ++sx) {
                        const double px = x + (sx + 0.5) / 4 - kCell / 2.0;
                        const double py = y + (sy + 0.5) / 4 - kCell / 2.0;
                        // Back into the east-pointing arrow's frame.
                        const double u = px * c + py * sn, v = -px * sn + py * c;
                        body += inside(u, v, 0) ? 1 : 0;
                        rim += inside(u, v, 1.4) ? 1 : 0;
                    }
                }
                if (rim == 0) {
                    continue;
                }
                // Gold where the arrow is, its dark rim around; lighter toward the head.
                const double t = double(body) / 16;
                const int r = int(0x30 + (0xF8 - 0x30) * t), g = int(0x20 + (0xD0 - 0x20) * t),
                          b = int(0x10 + (0x40 - 0x10) * t);
                const int a = std::min(255, rim * 230 / 16 + body);
                strip.At(k * kCell + x, y) = uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
            }
        }
    }
    return strip;
}

// A secret strategy's card: a bevelled board tinted by the kind, an emblem of nested diamonds
// (as many rings as the kind's group) in its picture window, and a dark band for the texts.
Gt4vImage DrawHisakuCard(int kind)
{
    constexpr uint32_t kBoards[5] = {0xFF5A2A1C, 0xFF1C3A4A, 0xFF3A3418, 0xFF2E1C44, 0xFF1E3A22};
    const uint32_t board = kBoards[kind % 5];
    Gt4vImage image = DrawPlate(246, 330, board, 0xFFC8A870, 0xFF120A04);
    const int rings = 1 + kind / 5;
    for (int y = 13; y < 230; ++y) {
        for (int x = 13; x < 233; ++x) {
            const int d = std::abs(x - 123) + std::abs(y - 121);
            const int band = d / 18;
            uint32_t c = 0xFFE8D8B0; // parchment
            if (band < 2 * rings && band % 2 == 0) {
                c = board | 0xFF000000u;
            } else if (band < 2 * rings) {
                c = 0xFFC0A060;
            }
            image.At(x, y) = c;
        }
    }
    for (int y = 236; y < 326; ++y) {
        for (int x = 6; x < 240; ++x) {
            image.At(x, y) = 0xFF1A140E;
        }
    }
    return image;
}

// The looks of the dialog buttons: normal, hover, down, disabled.
struct ButtonLook {
    uint32_t face, light, dark, mark;
};
constexpr ButtonLook kButtonLooks[4] = {
    {0xFF6A4A2C, 0xFFA08058, 0xFF3A2816, 0xFFF0E4C8},
    {0xFF86603A, 0xFFC0A070, 0xFF4A3420, 0xFFFFF6DC},
    {0xFF4A3420, 0xFF2A1C10, 0xFF80603C, 0xFFE0D0B0},
    {0xFF4C4844, 0xFF6C6864, 0xFF302C28, 0xFF8C8884},
};

enum class ButtonMark { Ring, Cross, Query };

// A dialog button: the plate with its mark (a ring accepts, a cross cancels, a ring and a dot asks for
// help); pressed looks are drawn one pixel lower and to the right.
Gt4vImage DrawMarkedButton(int w, int h, const ButtonLook& look, ButtonMark mark, int shift)
{
    Gt4vImage image = DrawPlate(w, h, look.face, look.light, look.dark);
    const double cx = (w - 1) / 2.0 + shift;
    const double cy = (h - 1) / 2.0 + shift;
    const double r = std::min(w, h) * 0.28;
    for (int y = 2; y < h - 2; ++y) {
        for (int x = 2; x < w - 2; ++x) {
            const double dx = x - cx;
            const double dy = y - cy;
            const double d = std::hypot(dx, dy);
            bool on = false;
            if (mark == ButtonMark::Cross) {
                on = std::abs(dx) <= r && (std::abs(dx - dy) < 2.0 || std::abs(dx + dy) < 2.0);
            } else {
                on = std::abs(d - r) < 1.5 || (mark == ButtonMark::Query && d < 2.5);
            }
            if (on) {
                image.At(x, y) = look.mark;
            }
        }
    }
    return image;
}

// The pictures by global index. Two drawings of one index would leave whichever came first, so a
// second one is kept aside and fails the build.
struct DrawnPictures : std::map<int, Gt4vImage> {
    std::vector<int> twice;
    void emplace(int index, Gt4vImage image)
    {
        if (!std::map<int, Gt4vImage>::emplace(index, std::move(image)).second) {
            twice.push_back(index);
        }
    }
};

// The nine pieces of the plate frame behind text buttons, 8 x 8 each: corners, edges and the middle.
void DrawPlateFramePieces(DrawnPictures& drawn, int first)
{
    constexpr int kPiece = 8;
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            Gt4vImage piece(kPiece, kPiece, 0xFF3C2A1A);
            for (int y = 0; y < kPiece; ++y) {
                for (int x = 0; x < kPiece; ++x) {
                    const bool edgeTop = row == 0 && y < 2;
                    const bool edgeBottom = row == 2 && y >= kPiece - 2;
                    const bool edgeLeft = col == 0 && x < 2;
                    const bool edgeRight = col == 2 && x >= kPiece - 2;
                    if (edgeTop || edgeLeft) {
                        piece.At(x, y) = 0xFF8C6A44;
                    } else if (edgeBottom || edgeRight) {
                        piece.At(x, y) = 0xFF1A120C;
                    }
                }
            }
            drawn.emplace(first + row * 3 + col, std::move(piece));
        }
    }
}

// A text button's state frame over the plate: left end, stretched middle, right end (a row of three).
void DrawTextButtonFrame(DrawnPictures& drawn, int first, uint32_t colour, int kHeight = 32, uint32_t fillAlpha = 0x40)
{
    for (int k = 0; k < 3; ++k) {
        Gt4vImage piece(k == 1 ? 8 : 4, kHeight);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < piece.width; ++x) {
                const bool rim = y < 2 || y >= kHeight - 2 || (k == 0 && x < 2) || (k == 2 && x >= 2);
                piece.At(x, y) = rim ? colour : (colour & 0x00FFFFFF) | fillAlpha << 24;
            }
        }
        drawn.emplace(first + k, std::move(piece));
    }
}

// A choice of a row of side-by-side choices: the first has its rounded end on the left, the last on
// the right, the middle ones are square; the three pieces are left end, stretched middle, right end.
// States: normal, hover, chosen (down) and disabled.
void DrawChoiceButtonPieces(DrawnPictures& drawn, int first, bool roundLeft, bool roundRight)
{
    constexpr int kHeight = 36;
    struct Look {
        uint32_t rim, fill;
    };
    constexpr Look kLooks[4] = {
        {0xFF5A4428, 0xF09C8460}, {0xFFE0C080, 0xF0C0A878}, {0xFFFFF0C0, 0xFFE8C070}, {0xFF403A34, 0xC0605A54}};
    for (int state = 0; state < 4; ++state) {
        for (int k = 0; k < 3; ++k) {
            const int w = k == 1 ? 8 : 6;
            Gt4vImage piece(w, kHeight);
            for (int y = 0; y < kHeight; ++y) {
                for (int x = 0; x < w; ++x) {
                    const bool edge = y < 2 || y >= kHeight - 2 || (k == 0 && x < 2) || (k == 2 && x >= w - 2);
                    // A rounded end cuts its two outer corner pixels of each rim row.
                    const bool cut = ((k == 0 && roundLeft && x == 0) || (k == 2 && roundRight && x == w - 1)) &&
                                     (y < 2 || y >= kHeight - 2);
                    // The square ends of inner choices leave a dark seam so neighbours stay apart.
                    const bool seam = (k == 0 && !roundLeft && x == 0) || (k == 2 && !roundRight && x == w - 1);
                    uint32_t c = edge ? kLooks[state].rim : kLooks[state].fill;
                    if (seam) {
                        c = 0xFF140C06;
                    }
                    piece.At(x, y) = cut ? 0 : c;
                }
            }
            drawn.emplace(first + 3 * state + k, std::move(piece));
        }
    }
}

// A page tab: a raised card with a gilt top edge, rounded top corners and an open bottom; the chosen
// tab is lighter and joins the page under it.
Gt4vImage DrawPageTab(int w, int h, bool chosen)
{
    Gt4vImage image(w, h);
    const uint32_t face = chosen ? 0xF0A07C44 : 0xF0705438;
    const uint32_t rim = chosen ? 0xFFFFE0A0 : 0xFFA08058;
    constexpr int kCorner = 6;
    for (int y = 4; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int cx = std::clamp(x, kCorner, w - 1 - kCorner);
            const int cy = std::max(y, 4 + kCorner);
            const double d = std::hypot(double(x - cx), double(y - cy));
            if (d > kCorner) {
                continue;
            }
            const bool outline = d > kCorner - 2 || x < 2 || x >= w - 2;
            const bool bottom = !chosen && y >= h - 2;
            image.At(x, y) = outline || bottom ? rim : face;
        }
    }
    return image;
}

// The nine pieces of the popup menu's frame, 12 x 12 each: a dark outline, a gilt rim and a dark
// panel, the middle piece all panel.
void DrawMenuFramePieces(DrawnPictures& drawn, int first)
{
    constexpr int kPiece = 12;
    constexpr uint32_t kPanel = 0xF0281C12;
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            Gt4vImage piece(kPiece, kPiece, kPanel);
            for (int y = 0; y < kPiece; ++y) {
                for (int x = 0; x < kPiece; ++x) {
                    // Distance into the panel from the nearest outer edge this piece has.
                    int d = kPiece;
                    if (row == 0) {
                        d = std::min(d, y);
                    } else if (row == 2) {
                        d = std::min(d, kPiece - 1 - y);
                    }
                    if (col == 0) {
                        d = std::min(d, x);
                    } else if (col == 2) {
                        d = std::min(d, kPiece - 1 - x);
                    }
                    if (d == 0) {
                        piece.At(x, y) = 0xFF100A06;
                    } else if (d <= 2) {
                        piece.At(x, y) = d == 1 ? 0xFFE0C080 : 0xFFA07C48;
                    } else if (d == 3) {
                        piece.At(x, y) = 0xFF140E08;
                    }
                }
            }
            drawn.emplace(first + row * 3 + col, std::move(piece));
        }
    }
}

// The stratagem window's frame: 32-pixel pieces, a gold double rim around a lacquered ground that
// the movie and the caption sit on; the middle piece is the ground alone.
void DrawStratagemFramePieces(DrawnPictures& drawn, int first)
{
    constexpr int kPiece = 32;
    constexpr uint32_t kGround = 0xF0140C0A;
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            Gt4vImage piece(kPiece, kPiece, kGround);
            for (int y = 0; y < kPiece; ++y) {
                for (int x = 0; x < kPiece; ++x) {
                    int d = kPiece;
                    if (row == 0) {
                        d = std::min(d, y);
                    } else if (row == 2) {
                        d = std::min(d, kPiece - 1 - y);
                    }
                    if (col == 0) {
                        d = std::min(d, x);
                    } else if (col == 2) {
                        d = std::min(d, kPiece - 1 - x);
                    }
                    if (d == 0) {
                        piece.At(x, y) = 0xFF080404;
                    } else if (d <= 3) {
                        piece.At(x, y) = d == 2 ? 0xFFF0D890 : 0xFFB08840; // the outer gold line
                    } else if (d == 4 || d == 5) {
                        piece.At(x, y) = 0xFF3A1410; // a band of deep red
                    } else if (d == 6) {
                        piece.At(x, y) = 0xFFC09850; // the inner gold line
                    }
                }
            }
            if (row != 1 && col != 1) { // a stud at each corner
                const int cx = col == 0 ? 14 : kPiece - 15, cy = row == 0 ? 14 : kPiece - 15;
                for (int y = -3; y <= 3; ++y) {
                    for (int x = -3; x <= 3; ++x) {
                        if (x * x + y * y <= 9) {
                            piece.At(cx + x, cy + y) = x + y < 0 ? 0xFFF8E8B0 : 0xFFA07830;
                        }
                    }
                }
            }
            drawn.emplace(first + row * 3 + col, std::move(piece));
        }
    }
}

// A nine-piece frame, 8 x 8 pieces: a rim of light above and left, dark below and right, around a
// ground of the given colour (its alpha is the frame's see-through).
void DrawFramePieces(DrawnPictures& drawn, int first, uint32_t ground, uint32_t light, uint32_t dark)
{
    constexpr int kPiece = 8;
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            Gt4vImage piece(kPiece, kPiece, ground);
            for (int y = 0; y < kPiece; ++y) {
                for (int x = 0; x < kPiece; ++x) {
                    const bool outer = (row == 0 && y == 0) || (row == 2 && y == kPiece - 1) || (col == 0 && x == 0) ||
                                       (col == 2 && x == kPiece - 1);
                    const bool top = (row == 0 && y == 1) || (col == 0 && x == 1);
                    const bool bottom = (row == 2 && y == kPiece - 2) || (col == 2 && x == kPiece - 2);
                    if (outer) {
                        piece.At(x, y) = 0xFF140C06;
                    } else if (top) {
                        piece.At(x, y) = light;
                    } else if (bottom) {
                        piece.At(x, y) = dark;
                    }
                }
            }
            drawn.emplace(first + row * 3 + col, std::move(piece));
        }
    }
}

// A three-piece bar of the given height: rounded ends and a middle that repeats.
void DrawBarPieces(DrawnPictures& drawn, int first, int h, uint32_t ground, uint32_t rim)
{
    for (int k = 0; k < 3; ++k) {
        const int w = k == 1 ? 8 : 6;
        Gt4vImage piece(w, h);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const bool edge = y == 0 || y == h - 1 || (k == 0 && x == 0) || (k == 2 && x == w - 1);
                const bool corner =
                    (k == 0 && x == 0 && (y == 0 || y == h - 1)) || (k == 2 && x == w - 1 && (y == 0 || y == h - 1));
                piece.At(x, y) = corner ? 0 : (edge ? rim : ground);
            }
        }
        drawn.emplace(first + k, std::move(piece));
    }
}

// The details dialogs' plates and marks, and the image lists' frame.
void DrawDetailsPictures(DrawnPictures& drawn)
{
    DrawBarPieces(drawn, kImageDetailsTitlePlate, 32, 0xF03A2814, 0xFFE0C080);
    for (int k = 0; k < 3; ++k) {
        const int h = k == 1 ? 8 : 4;
        Gt4vImage piece(8, h);
        for (int y = 0; y < h; ++y) {
            piece.At(3, y) = 0xFF806040;
            piece.At(4, y) = 0xFF2A1E14;
        }
        drawn.emplace(kImageDetailsColumnSeparator + k, std::move(piece));
    }
    DrawFramePieces(drawn, kImageImageListFrame, 0xC0201810, 0xFFB09060, 0xFF0C0804);
    DrawFramePieces(drawn, kImageListCardGround, 0xFF080604, 0xFF604830, 0xFF040302);
    // The state frames leave the card's middle clear; a chosen card's rim is gilt.
    const uint32_t stateRims[4][2] = {
        {0xFF907050, 0xFF2A1E14}, {0xFFE0C080, 0xFF604830}, {0xFFFFC040, 0xFFB07010}, {0xFFFFE8A0, 0xFFE0A030}};
    for (int s = 0; s < 4; ++s) {
        DrawFramePieces(drawn, kImageListCardStateFrames + 9 * s, 0x00000000, stateRims[s][0], stateRims[s][1]);
    }
    // A disabled card's rim is grey.
    DrawFramePieces(drawn, kImageListCardStateFrames + 36, 0x00000000, 0xFF605850, 0xFF201C18);
    // The colour mark is light so the force colour's tint shows through it.
    drawn.emplace(kImageForceColourMark, DrawPlate(20, 20, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFB0B0B0));
    struct Swatch {
        int fill, rim, pattern; // 0 plain, 1 striped, 2 dotted
    };
    for (const Swatch& w : {Swatch{kImageLegendPlainFill, kImageLegendPlainRim, 0},
                            Swatch{kImageLegendStripedFill, kImageLegendStripedRim, 1},
                            Swatch{kImageLegendDottedFill, kImageLegendDottedRim, 2}}) {
        Gt4vImage fill(20, 20);
        Gt4vImage rim(20, 20);
        for (int y = 0; y < 20; ++y) {
            for (int x = 0; x < 20; ++x) {
                const bool edge = x < 2 || y < 2 || x > 17 || y > 17;
                const bool mark = w.pattern == 1 ? (x + y) % 6 < 2 : w.pattern == 2 ? x % 5 == 2 && y % 5 == 2 : false;
                fill.At(x, y) = edge ? 0 : mark ? 0xFF9A9A9A : 0xFFFFFFFF;
                rim.At(x, y) = !edge ? 0 : (x + y) % 2 == 0 ? 0xFFFFFFFF : 0xFFC8C8C8;
            }
        }
        drawn.emplace(w.fill, std::move(fill));
        drawn.emplace(w.rim, std::move(rim));
    }
    Gt4vImage frame(24, 24);
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 24; ++x) {
            const bool rim = x < 2 || y < 2 || x > 21 || y > 21;
            frame.At(x, y) = rim ? ((x + y) % 2 == 0 ? 0xFFE0C080 : 0xFF806040) : 0;
        }
    }
    drawn.emplace(kImageForceMarkFrame, std::move(frame));
    drawn.emplace(kImageTechnologyPlates, DrawPlate(140, 44, 0xFF5A2A1C, 0xFFC08060, 0xFF200C06));
    drawn.emplace(kImageTechnologyPlates + 1, DrawPlate(140, 44, 0xFF1C3A4A, 0xFF70A0C0, 0xFF06141C));
    drawn.emplace(kImageTechnologyPlates + 2, DrawPlate(140, 44, 0xFF3A3418, 0xFFC0B070, 0xFF141006));
    // The details dialogs' action buttons under the pages (their words are written over them):
    // normal, hover, down and disabled plates.
    for (int k = 0; k < 4; ++k) {
        drawn.emplace(kImageDetailsActionButton + k,
                      DrawPlate(64, 36, kButtonLooks[k].face, kButtonLooks[k].light, kButtonLooks[k].dark));
    }
    for (int kind = 0; kind < 20; ++kind) {
        drawn.emplace(kImageHisakuCards + kind, DrawHisakuCard(kind));
    }
    // The research dialog's technology cards: military, statecraft and the force's own grounds
    // (a shade darker towards the foot, so the texts read), and the up and down arrows its texts use.
    const uint32_t kCardFaces[3][3] = {{0xF0482418u, 0xFFC08060u, 0xFF1A0A04u},
                                       {0xF0183040u, 0xFF70A0C0u, 0xFF040C14u},
                                       {0xF0302A14u, 0xFFC0B070u, 0xFF100C04u}};
    for (int k = 0; k < 3; ++k) {
        Gt4vImage card = DrawPlate(210, 68, kCardFaces[k][0], kCardFaces[k][1], kCardFaces[k][2]);
        for (int y = 34; y < 66; ++y) {
            for (int x = 2; x < 208; ++x) {
                uint32_t& p = card.At(x, y);
                const uint32_t shade = uint32_t(y - 34) / 3;
                const auto dim = [&](int shift) {
                    const uint32_t c = p >> shift & 0xFF;
                    return (c > shade ? c - shade : 0) << shift;
                };
                p = (p & 0xFF000000u) | dim(16) | dim(8) | dim(0);
            }
        }
        drawn.emplace(1499 + k, std::move(card));
    }
    for (int down = 0; down < 2; ++down) {
        Gt4vImage arrow(12, 16);
        const uint32_t colour = down != 0 ? 0xFF70B0F0u : 0xFFF07050u;
        for (int y = 0; y < 16; ++y) {
            const int row = down != 0 ? 15 - y : y; // the point's row counts from the tip
            const int half = row < 7 ? row * 6 / 7 : 2;
            for (int x = 0; x < 12; ++x) {
                if (std::abs(2 * x - 11) <= 2 * half + 1) {
                    arrow.At(x, y) = colour;
                }
            }
        }
        drawn.emplace(1430 + down, std::move(arrow));
    }
    drawn.emplace(kImageTechnologyPipReachable, DrawOval(24, 16, 0x807060, 160));
    drawn.emplace(kImageTechnologyPipReached, DrawOval(24, 16, 0xFFD060, 255));
}

// A round mark of size x size: a ring, filled in the middle when chosen.
// The result board of an event: dark lacquer with a gold rule, a title band and an inset sheet for
// the lines.
// The victory title written in 24 pieces, the cut-in's frame and streaks, the death's falling
// banner and rising wisps.
void DrawDirectionPieces(DrawnPictures& drawn, const std::string& fontPath)
{
    // The tactic banner of an online battle: the viewing side's frame in lacquer and gold, the
    // other side's in indigo and silver, and the face's thin frame.
    DrawFramePieces(drawn, 1844, 0xE0301808, 0xFFD0A860, 0xFF100804);
    DrawFramePieces(drawn, 1853, 0xE0101830, 0xFFA0B0D0, 0xFF040810);
    DrawFramePieces(drawn, 1862, 0x00000000, 0xFFE0C080, 0xFF302010);
    // The whole title on clear ground; each stroke is the part of it inside the stroke's place
    // on the title canvas, so the pieces written one by one build the title up.
    Gt4vImage title(560, 280);
    DrawCentredLettering(title, fontPath, U"勝利", 240, 0xFFE070);
    for (int i = 0; i < kVictoryStrokeCount; ++i) {
        const VictoryStroke& k = kVictoryStrokes[i];
        Gt4vImage piece(k.w, k.h);
        for (int y = 0; y < k.h; ++y) {
            for (int x = 0; x < k.w; ++x) {
                const int tx = k.x - kVictoryStrokeOriginX + x, ty = k.y - kVictoryStrokeOriginY + y;
                if (tx >= 0 && ty >= 0 && tx < title.width && ty < title.height) {
                    piece.At(x, y) = title.At(tx, ty);
                }
            }
        }
        drawn.emplace(1873 + i, std::move(piece));
    }
    drawn.emplace(1872, std::move(title));
    // The cut-in's frame, stretched over the band: black inside (the picture is added onto it),
    // gold rules along both edges.
    Gt4vImage frame(128, 64, 0xFF000000);
    for (int x = 0; x < frame.width; ++x) {
        for (int r = 0; r < 4; ++r) {
            const uint32_t gold = r == 0 ? 0xFF605020 : 0xFFC8A050;
            frame.At(x, r) = gold;
            frame.At(x, frame.height - 1 - r) = gold;
        }
    }
    drawn.emplace(1900, std::move(frame));
    // The streaks that sweep across the band: thin slanted light strokes on clear ground, laid
    // side by side, so the picture wraps at its edges.
    Gt4vImage streaks(1280, 448);
    uint32_t h = 1901u * 2654435761u;
    for (int i = 0; i < 90; ++i) {
        h = h * 1664525u + 1013904223u;
        const int x0 = int(h % 1280u);
        const int y0 = int((h >> 11) % 448u);
        const int length = 80 + int((h >> 20) % 260);
        const uint32_t a = 90u + (h >> 5) % 120u;
        for (int t = 0; t < length; ++t) {
            const int y = y0 - t / 6;
            if (y < 0) {
                break;
            }
            for (int k = 0; k < 2; ++k) {
                streaks.At((x0 + t) % 1280, y) = a << 24 | 0xFFF4D8;
                streaks.At((x0 + t + 1) % 1280, y) = (a / 2) << 24 | 0xFFF4D8;
            }
        }
    }
    drawn.emplace(1901, std::move(streaks));
    // The fallen leader's banner: a torn crimson cloth on a snapped pole.
    Gt4vImage banner(150, 230);
    for (int y = 0; y < 230; ++y) {
        for (int x = 12; x < 20; ++x) {
            banner.At(x, y) = 0xFF4A3018; // the pole
        }
    }
    for (int y = 14; y < 170; ++y) {
        const int width = 124 - (y * 37) % 19 - std::max(0, y - 130);
        for (int x = 20; x < 20 + width && x < 150; ++x) {
            banner.At(x, y) = y < 18 || x > 16 + width ? 0xFFC8A050 : 0xFF8C1C14;
        }
    }
    DrawLettering(banner, fontPath, U"将", 64, 44, 50, 0xF0E0C0);
    drawn.emplace(1903, std::move(banner));
    // A pale wisp rising from the field.
    drawn.emplace(1904, DrawOval(96, 140, 0xDCE4FF, 150));
}

// The battle presentation's captions and the delegation menu: plates with their words.
void DrawBattleStagePictures(DrawnPictures& drawn, const std::string& fontPath)
{
    struct Caption {
        int index, w, h;
        const char32_t* text;
        int cell;
        uint32_t colour;
    };
    constexpr Caption kCaptions[] = {
        {2770, 560, 112, U"戦闘再開", 72, 0xFFF0C8},   {2766, 420, 104, U"一時停止", 72, 0xFFF0C8},
        {2549, 640, 112, U"兵力尽きる", 72, 0xFFE0A0}, {2550, 640, 112, U"本陣陥落", 72, 0xFFE0A0},
        {2551, 640, 112, U"時間切れ", 72, 0xFFE0A0},   {2552, 640, 112, U"全軍撤退", 72, 0xFFE0A0},
        {2553, 640, 112, U"敵軍撤退", 72, 0xFFE0A0},   {2554, 640, 112, U"通信途絶", 72, 0xFFE0A0},
        {2555, 640, 112, U"相手退出", 72, 0xFFE0A0},   {2285, 640, 160, U"引き分け", 104, 0xF0F0F0},
        {1897, 560, 200, U"敗北", 150, 0xC8D8FF},      {1907, 600, 160, U"出陣", 120, 0xFFFFFF},
        {1908, 200, 200, U"撤", 150, 0xFFFFFF},        {1909, 200, 200, U"退", 150, 0xFFFFFF},
        {1906, 280, 280, U"捕縛", 110, 0xFF5040},      {1902, 520, 180, U"討死", 140, 0xE0E0E0},
    };
    for (const Caption& c : kCaptions) {
        Gt4vImage plate = DrawPlate(c.w, c.h, 0xC0201408, 0xFFB08A50, 0xFF0C0804);
        DrawCentredLettering(plate, fontPath, c.text, c.cell, c.colour);
        drawn.emplace(c.index, std::move(plate));
    }
    // The officer card's name frames (set 134): the viewing side's warm lacquer, the other side's
    // cold; the army's name sits on the tab at the top, the officer's below it.
    for (int other = 0; other < 2; ++other) {
        Gt4vImage frame(430, 80);
        Gt4vImage tab =
            DrawPlate(168, 24, other != 0 ? 0xE0182030 : 0xE0301808, other != 0 ? 0xFF7088B0 : 0xFFC09050, 0xFF080404);
        Gt4vImage plate =
            DrawPlate(300, 54, other != 0 ? 0xD0101828 : 0xD0281408, other != 0 ? 0xFF6080A8 : 0xFFB08A50, 0xFF080404);
        for (int y = 0; y < tab.height; ++y) {
            for (int x = 0; x < tab.width; ++x) {
                frame.At(63 + x, y) = tab.At(x, y);
            }
        }
        for (int y = 0; y < plate.height; ++y) {
            for (int x = 0; x < plate.width; ++x) {
                frame.At(21 + x, 23 + y) = plate.At(x, y);
            }
        }
        drawn.emplace(2286 + other, std::move(frame));
    }
    DrawDirectionPieces(drawn, fontPath);
    // The bands the retreat and the death scroll their pictures in.
    // The retreat's band: dust-brown cloth with strokes trailing to the left, gold rules along its
    // edges; the death's: a dark crimson veil, thick at its top and thinning towards its foot, that
    // is drawn again lower each frame, so it pours down the screen.
    Gt4vImage retreat(1280, 448);
    Gt4vImage veil(1280, 448);
    uint32_t h = 1910u * 2654435761u;
    for (int y = 0; y < 448; ++y) {
        const int light = 200 - std::abs(2 * y - 447) * 120 / 448;
        for (int x = 0; x < 1280; ++x) {
            retreat.At(x, y) = 0xE8000000u | uint32_t(0x70 * light / 255) << 16 | uint32_t(0x58 * light / 255) << 8 |
                               uint32_t(0x30 * light / 255);
            veil.At(x, y) = uint32_t(0xE8 - y * 0xB0 / 448) << 24 | 0x2A0406u;
        }
    }
    for (int i = 0; i < 60; ++i) {
        h = h * 1664525u + 1013904223u;
        const int x0 = int(h % 1280u), y0 = 20 + int((h >> 11) % 408u), length = 100 + int((h >> 20) % 300);
        for (int t = 0; t < length; ++t) {
            retreat.At((x0 + t) % 1280, y0) = 0xF0A08050u;
            retreat.At((x0 + t) % 1280, y0 + 1) = 0xC0806040u;
        }
        // The veil's runs: darker drips hanging from its top.
        const int drip = 60 + int((h >> 7) % 380);
        for (int y = 0; y < drip; ++y) {
            for (int k = 0; k < 3; ++k) {
                veil.At((x0 + k) % 1280, y) = uint32_t(0xF0 - y * 0x90 / drip) << 24 | 0x140204u;
            }
        }
    }
    for (int x = 0; x < 1280; ++x) {
        for (int r = 0; r < 3; ++r) {
            retreat.At(x, 6 + r) = 0xFFC8A050u;
            retreat.At(x, 439 - r) = 0xFFC8A050u;
        }
    }
    drawn.emplace(1910, std::move(retreat));
    drawn.emplace(1905, std::move(veil));
    // The delegation menu: its four groups, whose buttons sit at the right of each row.
    Gt4vImage menu = DrawPlate(280, 204, 0xE0281C12, 0xFF9C7A48, 0xFF120A04);
    constexpr const char32_t* kGroups[4] = {U"移動", U"戦法", U"秘策", U"一騎討"};
    for (int g = 0; g < 4; ++g) {
        DrawLettering(menu, fontPath, kGroups[g], 20, 14, 20 + 39 * g, 0xF0E0C0);
    }
    drawn.emplace(2771, std::move(menu));

    // The command windows' frames (the player's and the other side's) and their buttons: next page
    // and delegation in normal, hover, on, on with hover and disabled looks; the plan plates.
    drawn.emplace(2748, DrawPlate(536, 125, 0xD0241810, 0xFF9C7A48, 0xFF0E0804));
    drawn.emplace(2749, DrawPlate(512, 108, 0xC0201418, 0xFF7A6A88, 0xFF0A0810));
    // Next page: normal, hover, on with hover, disabled; delegation: normal, hover, on, on with
    // hover, disabled.
    constexpr int kNextLooks[4] = {0, 1, 2, 3};
    constexpr int kDelegationLooks[5] = {0, 1, 2, 2, 3};
    for (int k = 0; k < 5; ++k) {
        for (int kind = 0; kind < 2; ++kind) {
            if (kind == 0 && k == 4) {
                continue;
            }
            const int lookIndex = kind == 0 ? kNextLooks[k] : kDelegationLooks[k];
            const ButtonLook& look = kButtonLooks[lookIndex];
            Gt4vImage button = DrawPlate(40, 40, look.face, look.light, look.dark);
            DrawCentredLettering(button, fontPath, kind == 0 ? U"次" : U"委", 26, lookIndex == 3 ? 0x908070 : 0xF8ECD0);
            drawn.emplace((kind == 0 ? 2571 : 2591) + k, std::move(button));
        }
    }
    // The battle plans' buttons (plans 10-19): normal, hover, on, disabled; the plan's name is in
    // its balloon.
    for (int plan = 10; plan < 20; ++plan) {
        for (int k = 0; k < 4; ++k) {
            const ButtonLook& look = kButtonLooks[k];
            Gt4vImage button = DrawPlate(120, 108, look.face, look.light, look.dark);
            DrawCentredLettering(button, fontPath, U"秘策", 34, k == 3 ? 0x908070 : 0xF8ECD0);
            drawn.emplace(2195 + 4 * (plan - 10) + k, std::move(button));
        }
    }
    // The war council's plan choice: normal, hover, on, disabled.
    for (int k = 0; k < 4; ++k) {
        const ButtonLook& look = kButtonLooks[k];
        Gt4vImage button = DrawPlate(180, 40, look.face, look.light, look.dark);
        DrawCentredLettering(button, fontPath, U"秘策選択", 22, k == 3 ? 0x908070 : 0xF8ECD0);
        drawn.emplace(2575 + k, std::move(button));
    }
    // The war council's plates: the officer panels, the map area, an officer's seat (seen where
    // a side has fewer than six), the plate under the terrain and the plan, the online
    // countdown's and the army tabs' grounds.
    drawn.emplace(2696, DrawPlate(316, 255, 0xB0101820, 0xFF6A5A40, 0xFF0A0806));
    drawn.emplace(2697, DrawPlate(312, 316, 0xC0182418, 0xFF6A7A50, 0xFF080C06));
    Gt4vImage seat = DrawPlate(90, 112, 0x90080808, 0xFF403428, 0xFF040302);
    DrawCentredLettering(seat, fontPath, U"空席", 24, 0x5A4A38);
    drawn.emplace(2698, std::move(seat));
    drawn.emplace(2699, DrawPlate(312, 30, 0xD0281C12, 0xFF9C7A48, 0xFF0C0804));
    drawn.emplace(2700, DrawPlate(84, 30, 0xE0281C12, 0xFFC09050, 0xFF0C0804));
    drawn.emplace(2701, DrawPlate(168, 32, 0xA0100C08, 0xFF5A4A38, 0xFF060402));
    // The council tile's troop plate, the count written at its right beside the mark.
    Gt4vImage councilTroops = DrawPlate(90, 20, 0xD0181410, 0xFF9C7A48, 0xFF0C0804);
    Gt4vImage councilTroopMark = DrawPlate(20, 20, 0xFF603818, 0xFFE0B070, 0xFF100804);
    DrawCentredLettering(councilTroopMark, fontPath, U"兵", 14, 0xFFF0D0);
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x) {
            councilTroops.At(x, y) = councilTroopMark.At(x, y);
        }
    }
    drawn.emplace(2750, std::move(councilTroops));
    Gt4vImage noPlan = DrawPlate(120, 108, 0xC0181410, 0xFF605040, 0xFF080604);
    DrawCentredLettering(noPlan, fontPath, U"秘策なし", 24, 0xA09078);
    drawn.emplace(2586, std::move(noPlan));
    Gt4vImage otherPlan = DrawPlate(92, 84, 0xC0201418, 0xFF7A6A88, 0xFF0A0810);
    DrawCentredLettering(otherPlan, fontPath, U"秘策", 30, 0xE0D8F0);
    drawn.emplace(2704, std::move(otherPlan));
    // A running plan's charge over the disabled looks: the ground, then the bar, whose top and
    // bottom 7 rows are its rim (player window 2756/2757, other window 2758/2759).
    constexpr Size kChargeSizes[2] = {{120, 108}, {92, 84}};
    for (int w = 0; w < 2; ++w) {
        const Size size = kChargeSizes[w];
        Gt4vImage ground = DrawPlate(size.w, size.h, 0xE0140E0A, 0xFF5A4A38, 0xFF060402);
        DrawCentredLettering(ground, fontPath, U"発動中", w == 0 ? 22 : 18, 0x8C7C64);
        drawn.emplace(2756 + 2 * w, std::move(ground));
        Gt4vImage bar(size.w, size.h);
        for (int y = 7; y < size.h - 7; ++y) {
            // Brighter towards the leading edge, so the charge reads as it fills.
            const uint32_t lift = uint32_t((y - 7) * 60 / (size.h - 14));
            for (int x = 6; x < size.w - 6; ++x) {
                bar.At(x, y) = 0x90000000u | (0xB0u + lift / 2) << 16 | (0x70u + lift) << 8 | 0x20u;
            }
        }
        drawn.emplace(2757 + 2 * w, std::move(bar));
    }
}

// The command windows' unit slots, side gauges and group tabs, and the unit-type icons they share
// with the battlefield.
// The map war panel (image set 139): each side's frame round the commander's portrait with its
// name plate (drawn for the left side, the right mirrors it), the emblem of clashing blades the
// flashes light up, and the plate under the battle's title.
void DrawMapWarPictures(DrawnPictures& drawn, const std::string& fontPath)
{
    Gt4vImage side(364, 375);
    const auto put = [](Gt4vImage& image, int x, int y, uint32_t c) {
        if (x >= 0 && y >= 0 && x < image.width && y < image.height) {
            image.At(x, y) = c;
        }
    };
    // The portrait window (40, 0, 240, 342) stays clear; a gilded rim of four rows round it, and
    // the two banners on poles beside it.
    for (int t = 0; t < 4; ++t) {
        const uint32_t c = t == 0 || t == 3 ? 0xFF3A2410 : 0xFFD8B060;
        for (int x = 36 - t; x < 284 + t; ++x) {
            put(side, x, 3 - t + 0, t == 0 ? 0xFF3A2410 : c);
        }
        for (int y = 0; y < 342; ++y) {
            put(side, 39 - t, y, c);
            put(side, 280 + t, y, c);
        }
    }
    for (int y = 10; y < 300; ++y) {
        put(side, 14, y, 0xFF4A3018);
        put(side, 15, y, 0xFF4A3018);
        put(side, 306, y, 0xFF4A3018);
        put(side, 307, y, 0xFF4A3018);
    }
    for (int y = 14; y < 140; ++y) {
        const int w = 18 - std::max(0, (y - 120) / 2);
        for (int x = 0; x < w; ++x) {
            put(side, 17 + x, y, 0xE0A02818);
            put(side, 308 + x, y, 0xE0A02818);
        }
    }
    Gt4vImage plate = DrawPlate(364, 60, 0xE8281810, 0xFFD8B060, 0xFF140A04);
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 364; ++x) {
            side.At(x, 315 + y) = plate.At(x, y);
        }
    }
    drawn.emplace(2281, std::move(side));
    // The emblem: two blades crossed over a bright ring, on clear ground.
    Gt4vImage emblem(131, 127);
    const double cx = 65.0, cy = 63.0;
    for (int y = 0; y < 127; ++y) {
        for (int x = 0; x < 131; ++x) {
            const double dx = x - cx, dy = y - cy, d = std::sqrt(dx * dx + dy * dy);
            if (d > 40 && d < 48) {
                emblem.At(x, y) = 0xE0F0C060;
            } else if (d <= 40) {
                emblem.At(x, y) = uint32_t(std::max(0.0, 150 - d * 3)) << 24 | 0xFFE8A0;
            }
            const double along1 = std::abs(dx - dy) / 1.414, along2 = std::abs(dx + dy) / 1.414;
            if ((along1 < 3 || along2 < 3) && d < 58) {
                emblem.At(x, y) = d < 12 ? 0xFF806040 : 0xFFE8ECF4;
            }
        }
    }
    drawn.emplace(2282, std::move(emblem));
    // The title plate: a dark board with gold rims and a lettered seal at each end.
    Gt4vImage title = DrawPlate(304, 76, 0xE8201408, 0xFFE0B868, 0xFF100804);
    for (int x = 6; x < 298; ++x) {
        title.At(x, 6) = title.At(x, 69) = 0xFFB08A40;
    }
    for (int end = 0; end < 2; ++end) {
        Gt4vImage seal = DrawPlate(30, 30, 0xFF902014, 0xFFE07050, 0xFF400804);
        DrawCentredLettering(seal, fontPath, U"戦", 22, 0xFFF0D0);
        for (int y = 0; y < 30; ++y) {
            for (int x = 0; x < 30; ++x) {
                title.At((end == 0 ? 12 : 262) + x, 23 + y) = seal.At(x, y);
            }
        }
    }
    drawn.emplace(2284, std::move(title));
}

void DrawBattleWindowPictures(DrawnPictures& drawn, const std::string& fontPath)
{
    const auto fill = [](Gt4vImage& image, int x0, int y0, int w, int h, uint32_t c) {
        for (int y = y0; y < y0 + h && y < image.height; ++y) {
            for (int x = x0; x < x0 + w && x < image.width; ++x) {
                image.At(x, y) = c;
            }
        }
    };
    // The card behind a face, and the pulsing frame of a selected one.
    drawn.emplace(2753, DrawPlate(56, 72, 0xE0201810, 0xFF806040, 0xFF0C0804));
    Gt4vImage frame(56, 72);
    for (int y = 0; y < 72; ++y) {
        for (int x = 0; x < 56; ++x) {
            if (x < 3 || y < 3 || x > 52 || y > 68) {
                frame.At(x, y) = 0xFFFFE060;
            }
        }
    }
    drawn.emplace(2663, std::move(frame));
    // What a unit does, over its face in the command window: attacking a camp or a gate (gold for
    // a side the player commands, red for the other), fighting, a leader alone, back in the camp,
    // on the move, set upon while it waits.
    struct ActionIcon {
        int index;
        const char32_t* text;
        uint32_t ground;
    };
    constexpr ActionIcon kActionIcons[] = {
        {2712, U"陣", 0xFF806018}, {2716, U"陣", 0xFF802418}, {2713, U"門", 0xFF806018},
        {2717, U"門", 0xFF802418}, {2723, U"戦", 0xFF903020}, {2720, U"将", 0xFF504060},
        {2714, U"退", 0xFF404848}, {2718, U"進", 0xFF305830}, {2715, U"守", 0xFF304878},
    };
    for (const ActionIcon& i : kActionIcons) {
        Gt4vImage icon = DrawPlate(18, 16, i.ground, 0xFFE0D0B0, 0xFF100804);
        DrawCentredLettering(icon, fontPath, i.text, 12, 0xFFFFFF);
        drawn.emplace(i.index, std::move(icon));
    }
    Gt4vImage reserve = DrawPlate(38, 16, 0xE0302418, 0xFFB08A50, 0xFF100804);
    DrawCentredLettering(reserve, fontPath, U"控え", 14, 0xFFE8C0);
    drawn.emplace(2707, std::move(reserve));
    Gt4vImage moraleMark = DrawPlate(12, 14, 0xF0602010, 0xFFE08040, 0xFF200804);
    DrawCentredLettering(moraleMark, fontPath, U"気", 11, 0xFFF0D0);
    drawn.emplace(2710, std::move(moraleMark));
    // Side plates: own main army, own allies, enemy main army, enemy allies.
    constexpr uint32_t kPlateColours[4] = {0xFF3060C0, 0xFF40A0D0, 0xFFC03030, 0xFFD08040};
    for (int k = 0; k < 4; ++k) {
        drawn.emplace(2807 + k, DrawPlate(60, 6, kPlateColours[k], 0xFFFFFFFF, 0xFF101010));
    }
    // Unit-type icons by army category (the base of each category) and type, plain and marked; 20
    // square, the place the battle label gives them (the card's figure, edged, reads beside it).
    constexpr int kCategoryBase[4] = {2680, 2672, 2664, 2688};
    constexpr const char32_t* kTypeMarks[4] = {U"歩", U"騎", U"弓", U"衝"};
    for (int c = 0; c < 4; ++c) {
        for (int kind = 0; kind < 4; ++kind) {
            for (int flag = 0; flag < 2; ++flag) {
                Gt4vImage icon = DrawPlate(20, 20, kPlateColours[c], flag != 0 ? 0xFFFFFFFF : 0xFFC0C0C0, 0xFF101010);
                DrawCentredLettering(icon, fontPath, kTypeMarks[kind], 16, 0xFFFFFF);
                drawn.emplace(kCategoryBase[c] + kind * 2 + flag, std::move(icon));
            }
        }
    }
    // The tactic button's plates (normal, hover, on, disabled) and the sheet of tactic icons: 40 x 32
    // cells, 32 to a column, one cell per tactic of the data.
    for (int k = 0; k < 4; ++k) {
        drawn.emplace(2650 + k, DrawPlate(64, 40, kButtonLooks[k].face, kButtonLooks[k].light, kButtonLooks[k].dark));
    }
    constexpr const char32_t* kTacticMarks[12] = {U"突", U"射", U"鼓", U"挑", U"乱", U"火",
                                                  U"落", U"壁", U"奇", U"伏", U"治", U"斉"};
    // Only the first column is drawn: the data's tactics are fewer than 32, and a full-height sheet
    // would make the set too large for the work arena it is read into.
    Gt4vImage sheet(40, 32 * 12);
    for (int t = 0; t < 12; ++t) {
        Gt4vImage cell = DrawOval(30, 30, 0x201408, 220);
        DrawCentredLettering(cell, fontPath, kTacticMarks[t % 12], 22, 0xFFF0C0);
        const int left = (t / 32) * 40 + 5, top = (t % 32) * 32 + 1;
        for (int y = 0; y < cell.height; ++y) {
            for (int x = 0; x < cell.width; ++x) {
                sheet.At(left + x, top + y) = cell.At(x, y);
            }
        }
    }
    drawn.emplace(2816, std::move(sheet));
    // The side gauge: its strip, the pips of the gauge (plain, then the flash looks of a falling and
    // a rising count), the held-point pips (the player's half left, the other's right), the glows
    // and the sparks of a flash.
    Gt4vImage strip = DrawPlate(336, 30, 0xD0180E08, 0xFF9C7A48, 0xFF0C0804);
    fill(strip, 4, 14, 58, 12, 0xFF080604);
    drawn.emplace(2556, std::move(strip));
    drawn.emplace(2557, DrawPlate(20, 10, 0xFFE0B040, 0xFFFFF0A0, 0xFF604010));
    for (int r = 0; r < 2; ++r) {
        for (int k = 0; k < 4; ++k) {
            const uint32_t lit = r != 0 ? 0xFF80E0FF - uint32_t(k) * 0x101000 : 0xFFFF8060 - uint32_t(k) * 0x100800;
            drawn.emplace(2561 + 5 * r + k, DrawPlate(20, 10, lit, 0xFFFFFFFF, 0xFF303030));
        }
    }
    Gt4vImage pointPip(16, 10);
    fill(pointPip, 0, 0, 8, 10, 0xFF4080FF);
    fill(pointPip, 8, 0, 8, 10, 0xFFFF4040);
    drawn.emplace(2565, std::move(pointPip));
    for (int k = 0; k < 3; ++k) {
        drawn.emplace(2558 + k, DrawOval(18 + 18 * k, 12, 0xFFFFC0, 110 + 40 * k));
    }
    for (int r = 0; r < 2; ++r) {
        for (int k = 0; k < 16; ++k) {
            const int size = 8 + (k % 6) * 3;
            drawn.emplace(2772 + 16 * r + k, DrawOval(size, size, r != 0 ? 0xA0F0FF : 0xFFD080, 230 - (k % 6) * 25));
        }
    }
    // The totals window: its frames (mode 0 with the speed controls, other modes without), the two
    // troop bars, and the speed, pause and step buttons in their looks.
    // 404 wide: the troop bars run 174 pixels from x 216, to 390.
    Gt4vImage totals = DrawPlate(404, 148, 0xD0201810, 0xFF9C7A48, 0xFF0E0804);
    fill(totals, 8, 8, 120, 100, 0x60000000);
    DrawLettering(totals, fontPath, U"残り時間", 11, 42, 5, 0xE0D0B0);
    // Beside each side's reserve figure, clear of the troop bars.
    DrawLettering(totals, fontPath, U"控え", 10, 368, 41, 0xE0D0B0);
    DrawLettering(totals, fontPath, U"控え", 10, 368, 83, 0xE0D0B0);
    drawn.emplace(2760, std::move(totals));
    Gt4vImage totalsOther = DrawPlate(404, 110, 0xD0201818, 0xFF7A6A88, 0xFF0A0810);
    DrawLettering(totalsOther, fontPath, U"残り時間", 11, 42, 5, 0xE0D8F0);
    drawn.emplace(2832, std::move(totalsOther));
    // The troop bars' segments join into one band: the troop figures stand on it, and ticks
    // between the segments would cut through their digits.
    drawn.emplace(2811, DrawBandSegment(6, 14, 0xFF22509C, 0xFF6A98D8, 0xFF0C1838));
    drawn.emplace(2813, DrawBandSegment(6, 14, 0xFF9C2C20, 0xFFD87868, 0xFF380C06));
    // The gauges over the field: a gate's durability segment in stone grey-gold, the plates behind
    // a camp's reserve and a gate's durability (120 x 22, the bar left, the figures right), the
    // route arrows' strip.
    drawn.emplace(2812, DrawPlate(6, 14, 0xFFD0A840, 0xFFFFE8A0, 0xFF584010));
    Gt4vImage reservePlate = DrawPlate(120, 22, 0xC0141008, 0xFF9C7A48, 0xFF0C0804);
    fill(reservePlate, 5, 3, 68, 16, 0xE0080604);
    drawn.emplace(2814, std::move(reservePlate));
    Gt4vImage gatePlate = DrawPlate(120, 22, 0xC0181410, 0xFF8C8C80, 0xFF101010);
    fill(gatePlate, 5, 3, 68, 16, 0xE0080808);
    drawn.emplace(2815, std::move(gatePlate));
    drawn.emplace(2658, DrawRouteArrowStrip());
    struct SpeedButton {
        int first;
        const char32_t* text;
        int looks[6];
    };
    // Looks as the window reads them: normal, hover, on, disabled (when a fourth exists).
    constexpr SpeedButton kSpeedButtons[] = {
        {2596, U"停止", {0, 1, 2, -1}},    {2619, U"等速", {0, 1, 2, -1}}, {2604, U"倍速", {0, 1, 2, -1}},
        {2622, U"三倍", {0, 1, 2, -1}},    {2611, U"速", {0, 1, 2, 3}},    {2600, U"遅", {0, 1, 2, 3}},
        {2615, U"一時停止", {0, 1, 2, 3}},
    };
    for (const SpeedButton& b : kSpeedButtons) {
        const bool wide = b.first == 2596 || b.first == 2619 || b.first == 2604 || b.first == 2622;
        // The state buttons stay clear of the time-left digits below them.
        const int w = wide ? 100 : (b.first == 2615 ? 76 : 36), h = wide ? 28 : 24;
        for (int k = 0; k < 4 && b.looks[k] >= 0; ++k) {
            const ButtonLook& look = kButtonLooks[b.looks[k]];
            Gt4vImage button = DrawPlate(w, h, look.face, look.light, look.dark);
            DrawCentredLettering(button, fontPath, b.text, wide ? 20 : (b.first == 2615 ? 17 : 18),
                                 look.mark & 0xFFFFFF, k == 2 ? 1 : 0);
            drawn.emplace(b.first + k, std::move(button));
        }
    }
    // The focused-unit card's status icons: hidden, tied to a partner, confused, weakened, strengthened.
    struct StatusIcon {
        int index;
        const char32_t* text;
        uint32_t ground;
    };
    constexpr StatusIcon kStatusIcons[] = {{2711, U"隠", 0xFF304050},
                                           {2719, U"連", 0xFF504020},
                                           {2722, U"乱", 0xFF602060},
                                           {2724, U"弱", 0xFF203060},
                                           {2721, U"強", 0xFF803010}};
    for (const StatusIcon& i : kStatusIcons) {
        Gt4vImage icon = DrawPlate(20, 16, i.ground, 0xFFE0D0B0, 0xFF100804);
        DrawCentredLettering(icon, fontPath, i.text, 12, 0xFFFFFF);
        drawn.emplace(i.index, std::move(icon));
    }
    // The plates floating over the units (2819-2822, 106 x 40): own main army, own allies, enemy
    // main army, enemy allies. Laid out for the label's pieces: a well for the 32 x 32 face at
    // (4, 4), a seat for the 20 x 20 type icon at (37, 10), the numbers' field from x 58 to the
    // right edge (the digits stand at (58, 13) and (78, 13), the number plates under them) with the
    // side's colour under it, and a row of pale studs along the top whose one at (64, 4) gives the
    // dotted line its dot.
    for (int k = 0; k < 4; ++k) {
        Gt4vImage plate = DrawPlate(106, 40, 0xC0181410, kPlateColours[k], 0xFF0C0804);
        fill(plate, 3, 3, 34, 34, 0xE00A0806);
        fill(plate, 36, 9, 22, 22, 0xE0100C08);
        fill(plate, 58, 31, 46, 3, kPlateColours[k]);
        for (int x = 58; x <= 100; x += 6) {
            fill(plate, x, 4, 2, 2, 0xFFC8C8C8);
        }
        drawn.emplace(2819 + k, std::move(plate));
    }
    // The label's other pieces: the selection frame (2823, 64 x 64, a lit ring, clear inside), the
    // frame round the leader's face (2762, 32 x 32, clear inside), the troop plate strip (2764,
    // 120 x 16, its last 20 pixels the band the label stretches under the troops: rims above and
    // below, even along, so it stretches cleanly) and the morale plate (2754, 32 x 32, a round seal
    // under a leader alone's morale, with a small 気 over its top).
    Gt4vImage selection(64, 64);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const int edge = std::min(std::min(x, y), std::min(63 - x, 63 - y));
            if (edge < 4) {
                selection.At(x, y) = edge == 1 || edge == 2 ? 0xFFFFE8A0 : 0xC0B08030;
            }
        }
    }
    drawn.emplace(2823, std::move(selection));
    Gt4vImage faceFrame(32, 32);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const int edge = std::min(std::min(x, y), std::min(31 - x, 31 - y));
            if (edge < 2) {
                faceFrame.At(x, y) = edge == 0 ? 0xFF0C0804 : 0xFFC8A060;
            }
        }
    }
    drawn.emplace(2762, std::move(faceFrame));
    Gt4vImage troopPlate = DrawPlate(120, 16, 0xC0181410, 0xFF9C7A48, 0xFF0C0804);
    for (int y = 0; y < 16; ++y) {
        const uint32_t row =
            y == 0 || y == 15 ? 0xFF0C0804 : (y == 1 ? 0xFF9C7A48 : (y == 14 ? 0xFF5A4428 : 0xE0060402));
        fill(troopPlate, 100, y, 20, 1, row);
    }
    drawn.emplace(2764, std::move(troopPlate));
    Gt4vImage moralePlate = DrawOval(32, 32, 0x501810, 230);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const double dx = x + 0.5 - 16, dy = y + 0.5 - 16;
            const double r = std::sqrt(dx * dx + dy * dy);
            if (r >= 13.5 && r < 15.5) {
                moralePlate.At(x, y) = 0xFFE0B070;
            }
        }
    }
    DrawLettering(moralePlate, fontPath, U"気", 8, 12, 0, 0xFFF0D0);
    drawn.emplace(2754, std::move(moralePlate));
    // The markers of a selected unit's order (54 x 80, standing on their point at (27, 74)): the goal
    // (2817, two looks side by side: a gold pennant for a plain point, a red one for a camp or gate
    // it is sent against) and each turn of its way (2818, a small pale stake).
    Gt4vImage goalMarker(108, 80);
    for (int look = 0; look < 2; ++look) {
        const int left = look * 54;
        const uint32_t cloth = look == 0 ? 0xF0E8B840 : 0xF0D03828;
        fill(goalMarker, left + 26, 22, 2, 53, 0xFF2A1A0C); // the pole
        for (int y = 22; y < 40; ++y) {                     // the pennant, narrowing to its tip
            const int w = 22 - (y < 31 ? 31 - y : y - 31) * 22 / 9;
            fill(goalMarker, left + 28, y, std::max(w, 1), 1, cloth);
        }
        for (int y = 71; y < 78; ++y) { // the foot: a flat ring on the ground
            for (int x = 15; x < 40; ++x) {
                const int dx = x - 27;
                const int dy = (y - 74) * 3;
                const int d2 = dx * dx + dy * dy;
                if (d2 <= 144 && d2 >= 64) {
                    goalMarker.At(left + x, y) = cloth;
                }
            }
        }
    }
    drawn.emplace(2817, std::move(goalMarker));
    Gt4vImage routeMarker(54, 80);
    fill(routeMarker, 26, 62, 2, 13, 0xFF3A2A18);
    for (int y = 56; y < 64; ++y) { // a diamond head on the stake
        const int w = 4 - std::abs(y - 60);
        fill(routeMarker, 27 - w, y, 2 * w, 1, 0xF0F0E0A8);
    }
    drawn.emplace(2818, std::move(routeMarker));
    // The status markers over a unit (2725-2744): each figure a tactic raises (even, a green plate
    // with an arrow up) or lowers (odd, a red plate with an arrow down), marked with its letter, in
    // the markers' order: attack, defence, siege, speed, war, intelligence, sight, leadership,
    // range and the interval between strikes.
    constexpr const char32_t* kFigureMarks[10] = {U"攻", U"防", U"城", U"速", U"武", U"知", U"視", U"統", U"射", U"間"};
    for (int k = 0; k < 20; ++k) {
        const bool raised = k % 2 == 0;
        Gt4vImage marker =
            DrawPlate(30, 16, raised ? 0xE0206030 : 0xE0702020, raised ? 0xFF80E090 : 0xFFFF9080, 0xFF100804);
        DrawLettering(marker, fontPath, kFigureMarks[k / 2], 12, 3, 2, 0xFFFFFF);
        for (int i = 0; i < 5; ++i) { // the arrow: a stem and a head of widening rows
            const int y = raised ? 3 + i : 12 - i;
            fill(marker, 22 - i / 2 - 1, y, 2 + (i / 2) * 2, 1, 0xFFFFF0A0);
        }
        fill(marker, 22, raised ? 8 : 4, 1, 4, 0xFFFFF0A0);
        drawn.emplace(2725 + k, std::move(marker));
    }
    // The flags over a fort that changed hands (2745 taken by the player's side, 2746 lost by it):
    // a pennant on its pole with the news lettered on the cloth.
    struct FortFlag {
        int index;
        const char32_t* text;
        uint32_t cloth, rim;
    };
    constexpr FortFlag kFortFlags[2] = {{2745, U"拠点奪取", 0xF02050B0, 0xFFA0C8FF},
                                        {2746, U"拠点陥落", 0xF0902018, 0xFFFFA080}};
    for (const FortFlag& f : kFortFlags) {
        Gt4vImage flag(96, 40);
        fill(flag, 2, 0, 3, 40, 0xFF3A2814); // the pole
        Gt4vImage cloth = DrawPlate(88, 26, f.cloth, f.rim, 0xFF100804);
        DrawCentredLettering(cloth, fontPath, f.text, 18, 0xFFFFF0);
        for (int y = 0; y < cloth.height; ++y) {
            for (int x = 0; x < cloth.width; ++x) {
                flag.At(6 + x, 2 + y) = cloth.At(x, y);
            }
        }
        drawn.emplace(f.index, std::move(flag));
    }
    // The minimap's marks: headquarters and forts (20 x 20 pieces: camps blue, red, then towers
    // blue, red and grey), the unit dots (5 x 5 at 0, 8, 16 and 24: own main army, enemy main army,
    // own allies, enemy allies) and the four 12 x 12 corners of the main view's frame.
    Gt4vImage marks(100, 20);
    constexpr uint32_t kMarkColours[5] = {0xFF3060E0, 0xFFE03030, 0xFF3060E0, 0xFFE03030, 0xFFA0A0A0};
    for (int k = 0; k < 5; ++k) {
        const int x0 = 20 * k;
        if (k < 2) {
            fill(marks, x0 + 2, 6, 16, 11, 0xFF101010); // a camp: a tent with its flag
            fill(marks, x0 + 3, 7, 14, 9, kMarkColours[k]);
            fill(marks, x0 + 9, 1, 2, 6, 0xFF101010);
            fill(marks, x0 + 11, 1, 5, 3, 0xFFFFFFFF);
        } else {
            fill(marks, x0 + 4, 3, 13, 14, 0xFF101010); // a tower with battlements
            fill(marks, x0 + 5, 4, 11, 12, kMarkColours[k]);
            fill(marks, x0 + 7, 3, 2, 2, 0);
            fill(marks, x0 + 12, 3, 2, 2, 0);
        }
    }
    drawn.emplace(2708, std::move(marks));
    Gt4vImage dots(29, 5);
    constexpr uint32_t kDotColours[4] = {0xFF40A0FF, 0xFFFF4040, 0xFFA0E0FF, 0xFFFFB040};
    for (int k = 0; k < 4; ++k) {
        fill(dots, 8 * k, 0, 5, 5, 0xFF000000);
        fill(dots, 8 * k + 1, 1, 3, 3, kDotColours[k]);
    }
    drawn.emplace(2709, std::move(dots));
    Gt4vImage corners(36, 36);
    for (int i = 0; i < 12; ++i) {
        for (int t = 0; t < 2; ++t) {
            corners.At(i, t) = corners.At(t, i) = 0xFFFFF0A0;                     // top left
            corners.At(24 + i, t) = corners.At(35 - t, i) = 0xFFFFF0A0;           // top right
            corners.At(i, 35 - t) = corners.At(t, 24 + i) = 0xFFFFF0A0;           // bottom left
            corners.At(24 + i, 35 - t) = corners.At(35 - t, 24 + i) = 0xFFFFF0A0; // bottom right
        }
    }
    drawn.emplace(2806, std::move(corners));
    // The minimap window: its frame around the 192 x 192 map and its buttons (normal, hover, on,
    // disabled): zoom in and out, the council map's pair, general retreat, skip, back and the menu.
    Gt4vImage minimapFrame = DrawPlate(260, 280, 0xD0201810, 0xFF9C7A48, 0xFF0E0804);
    fill(minimapFrame, 40, 25, 200, 200, 0xFF0C0804);
    DrawLettering(minimapFrame, fontPath, U"戦況図", 14, 44, 6, 0xF0E0C0);
    drawn.emplace(2761, std::move(minimapFrame));
    struct MinimapButton {
        int first;
        const char32_t* text;
    };
    constexpr MinimapButton kMinimapButtons[] = {
        {2654, U"拡大"},   {2630, U"縮小"},   {2828, U"拡大"}, {2824, U"縮小"},
        {2638, U"総退却"}, {2646, U"飛ばす"}, {2642, U"戻る"}, {2579, U"機能"},
    };
    for (const MinimapButton& b : kMinimapButtons) {
        for (int k = 0; k < 4; ++k) {
            const ButtonLook& look = kButtonLooks[k];
            Gt4vImage button = DrawPlate(64, 40, look.face, look.light, look.dark);
            DrawCentredLettering(button, fontPath, b.text, std::char_traits<char32_t>::length(b.text) > 2 ? 18 : 22,
                                 look.mark & 0xFFFFFF, k == 2 ? 1 : 0);
            drawn.emplace(b.first + k, std::move(button));
        }
    }
    // The group tabs in three looks: caps 32 wide and a middle piece of 58, and the numbers of the
    // six groups.
    constexpr uint32_t kTabFaces[3] = {0xB0402C18, 0xC0604020, 0xD0806030};
    for (int k = 0; k < 3; ++k) {
        Gt4vImage tab(122, 104);
        fill(tab, 0, 0, 122, 22, kTabFaces[k]);
        fill(tab, 0, 0, 122, 2, 0xFFD0A860);
        fill(tab, 0, 0, 2, 104, 0xFFD0A860);
        fill(tab, 120, 0, 2, 104, 0xFFD0A860);
        fill(tab, 0, 102, 122, 2, 0xFFD0A860);
        drawn.emplace(2583 + k, std::move(tab));
    }
    Gt4vImage labels(120, 16);
    constexpr const char32_t* kGroupNumbers[6] = {U"一", U"二", U"三", U"四", U"五", U"六"};
    for (int g = 0; g < 6; ++g) {
        DrawLettering(labels, fontPath, kGroupNumbers[g], 14, 20 * g + 3, 1, 0xFFF0D0);
    }
    drawn.emplace(2755, std::move(labels));
}

// The single-combat window's pictures (image set 87): the field behind the duel, the tray under
// the hands, the balance bar's frame, the emblem between the plays, the two side plates, the three
// card types in their looks and faces, the two specials, the card back, the matchup marks, the
// bout markers. Card values and the banner's words are drawn by the window itself.
void DrawDuelPictures(DrawnPictures& drawn, const std::string& fontPath)
{
    constexpr int w = 1024, h = 576;
    Gt4vImage field(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Dusk over a trampled plain: warm above, dark earth below the horizon at 300.
            const uint32_t t = uint32_t(y < 300 ? y * 60 / 300 : 60 + (y - 300) * 40 / 276);
            const uint32_t r = y < 300 ? 0x70 - t / 2 : 0x3A - (t - 60) / 2;
            const uint32_t g = y < 300 ? 0x40 - t / 3 : 0x2A - (t - 60) / 3;
            const uint32_t b = y < 300 ? 0x30 + t / 4 : 0x18;
            field.At(x, y) = 0xF0000000u | r << 16 | g << 8 | b;
        }
    }
    for (int x = 0; x < w; ++x) {
        for (int k = 0; k < 3; ++k) {
            field.At(x, k) = field.At(x, h - 1 - k) = 0xFFC8A050;
        }
    }
    drawn.emplace(1177, std::move(field));
    drawn.emplace(1178, DrawPlate(1024, 120, 0xC0140C06, 0xFF8A6A3A, 0xFF080402));
    drawn.emplace(1179, DrawPlate(632, 42, 0xD0201208, 0xFFC8A050, 0xFF100804));
    Gt4vImage emblem = DrawPlate(72, 72, 0xE0401810, 0xFFE0B050, 0xFF140804);
    DrawCentredLettering(emblem, fontPath, U"対", 44, 0xFFE8C0);
    drawn.emplace(1180, std::move(emblem));
    constexpr const char32_t* kSides[2] = {U"自軍", U"敵軍"};
    constexpr uint32_t kSideFaces[2] = {0xE0203A6A, 0xE06A2018};
    for (int k = 0; k < 2; ++k) {
        Gt4vImage plate = DrawPlate(180, 28, kSideFaces[k], 0xFFC8A050, 0xFF100804);
        DrawCentredLettering(plate, fontPath, kSides[k], 18, 0xFFF0D0);
        drawn.emplace(1211 + k, std::move(plate));
    }
    constexpr const char32_t* kTypes[3] = {U"剛", U"技", U"迅"};
    constexpr uint32_t kFaces[3] = {0xFF8A2C20, 0xFF24488A, 0xFF2C7438};
    constexpr uint32_t kLights[3] = {0xFFE08060, 0xFF80A8E0, 0xFF80D090};
    for (int t = 0; t < 3; ++t) {
        const int first = 1181 + 5 * t;
        for (int look = 0; look < 4; ++look) {
            const uint32_t face = look == 3 ? 0xFF404040 : (look == 0 ? kFaces[t] : kLights[t] & 0xFFC0C0C0);
            Gt4vImage card = DrawPlate(60, 76, face, look == 2 ? 0xFFFFF0C0 : kLights[t], 0xFF100806);
            DrawLettering(card, fontPath, kTypes[t], 18, 21, 4, look == 3 ? 0x909090 : 0xFFF8E8);
            drawn.emplace(first + look, std::move(card));
        }
        Gt4vImage big = DrawPlate(90, 116, kFaces[t], 0xFFFFF0C0, 0xFF100806);
        DrawLettering(big, fontPath, kTypes[t], 28, 31, 6, 0xFFF8E8);
        drawn.emplace(first + 4, std::move(big));
    }
    constexpr const char32_t* kSpecials[2] = {U"強撃", U"反撃"};
    // Each special's looks: pointed at, chosen, chosen and pointed at, plain, the opponent's.
    for (int s = 0; s < 2; ++s) {
        const int first = 1196 + 5 * s;
        for (int look = 0; look < 5; ++look) {
            const bool other = look == 4;
            const bool chosen = look == 1 || look == 2;
            const bool pointed = look == 0 || look == 2;
            Gt4vImage plate = DrawPlate(64, 58, other ? 0xFF503020 : (chosen ? 0xFFC08830 : 0xFF6A4424),
                                        pointed ? 0xFFFFE0A0 : 0xFFD0A060, 0xFF140A04);
            DrawCentredLettering(plate, fontPath, kSpecials[s], 16, 0xFFF0C0);
            drawn.emplace(first + look, std::move(plate));
        }
    }
    // The bars: me's share, its backing and the online countdown.
    drawn.emplace(1174, DrawPlate(600, 22, 0xFF3070D0, 0xFF90C0FF, 0xFF102040));
    drawn.emplace(1175, DrawPlate(600, 22, 0xFF802418, 0xFFD07050, 0xFF300804));
    drawn.emplace(1176, DrawPlate(400, 10, 0xFFE0B040, 0xFFFFF0A0, 0xFF604010));
    Gt4vImage back = DrawPlate(60, 76, 0xFF3A2816, 0xFFC8A050, 0xFF100806);
    DrawCentredLettering(back, fontPath, U"◆", 20, 0xC8A050);
    drawn.emplace(1206, std::move(back));
    // Over an opponent's card: wins, no better than even, loses, wins with weight.
    constexpr const char32_t* kMarks[4] = {U"○", U"△", U"×", U"◎"};
    for (int k = 0; k < 4; ++k) {
        Gt4vImage mark = DrawPlate(20, 20, 0xE0201810, 0xFF806040, 0xFF080402);
        DrawCentredLettering(mark, fontPath, kMarks[k], 14, 0xFFF0C0);
        drawn.emplace(1207 + k, std::move(mark));
    }
    constexpr const char32_t* kBouts[5] = {U"第一合", U"第二合", U"第三合", U"第四合", U"第五合"};
    for (int b = 0; b < 5; ++b) {
        Gt4vImage marker = DrawPlate(200, 30, 0xE0301E10, 0xFFB08A50, 0xFF140C06);
        DrawCentredLettering(marker, fontPath, kBouts[b], 18, 0xFFF0C8);
        drawn.emplace(1213 + b, std::move(marker));
    }
}

// The focused-unit card's pictures (image set 135): the value labels, the ten battle skills lit and
// unlit, and each tactic's name plate and description, lettered from the data's own texts.
void DrawFocusCardPictures(DrawnPictures& drawn, const WorldSources& world, const std::string& fontPath)
{
    constexpr const char32_t* kLabels[8] = {U"武", U"統", U"知", U"攻", U"防", U"城", U"戦法値", U"目標"};
    constexpr int kLabelWidths[8] = {28, 28, 28, 28, 28, 28, 56, 32};
    for (int i = 0; i < 8; ++i) {
        Gt4vImage label(kLabelWidths[i], 16);
        DrawCentredLettering(label, fontPath, kLabels[i], 12, 0xE8D8B0);
        drawn.emplace(2288 + i, std::move(label));
    }
    // The battle plans' pictures in their balloon (2286 + plan, plans 10-19): the plan's
    // description on two lines.
    for (int plan = 10; plan < 20; ++plan) {
        const SourceRow* row = world.secretStrategies.Find(plan);
        std::u32string description;
        if (row != nullptr) {
            SjisToUtf32(world.secretStrategies.Text(*row, "description"), description);
        }
        Gt4vImage picture = DrawPlate(154, 32, 0xC0201810, 0xFF705838, 0xFF0C0804);
        std::u32string first, second;
        for (size_t i = 0; i < description.size() && i < 24; ++i) {
            (i < 12 ? first : second).push_back(description[i]);
        }
        DrawLettering(picture, fontPath, first, 12, 5, 2, 0xF0E4C8);
        DrawLettering(picture, fontPath, second, 12, 5, 17, 0xF0E4C8);
        drawn.emplace(2286 + plan, std::move(picture));
    }
    const int nameColumn = world.skills.Column("name");
    for (int j = 0; j < 10; ++j) {
        const SourceRow* row = world.skills.Find(10 + j);
        std::u32string name;
        const bool named = row != nullptr && nameColumn >= 0 && SjisToUtf32(world.skills.Text(*row, "name"), name);
        if (!named || name.empty()) {
            name.assign(1, U'技');
        }
        for (int lit = 0; lit < 2; ++lit) {
            Gt4vImage icon =
                DrawPlate(36, 16, lit == 0 ? 0xFF6A4A2C : 0xFF302820, lit == 0 ? 0xFFC0A070 : 0xFF504840, 0xFF100C08);
            DrawCentredLettering(icon, fontPath, name, 12, lit == 0 ? 0xFFF0C0 : 0x807060);
            drawn.emplace(2306 + 2 * j + lit, std::move(icon));
        }
    }
    for (const SourceRow& row : world.tactics.rows) {
        const int64_t t = world.tactics.Int(row, "id");
        if (t < 0 || 2326 + t > 2392) {
            continue;
        }
        std::u32string name, description;
        SjisToUtf32(world.tactics.Text(row, "name"), name);
        SjisToUtf32(world.tactics.Text(row, "description"), description);
        Gt4vImage plate = DrawPlate(76, 16, 0xFF402C18, 0xFFD0A860, 0xFF180E06);
        DrawCentredLettering(plate, fontPath, name, 12, 0xFFF0C8);
        drawn.emplace(int(2326 + t), std::move(plate));
        Gt4vImage text(168, 32);
        // Two lines of fourteen characters.
        std::u32string first, second;
        for (size_t i = 0; i < description.size() && i < 28; ++i) {
            (i < 14 ? first : second).push_back(description[i]);
        }
        DrawLettering(text, fontPath, first, 12, 0, 2, 0xE0D8C8);
        DrawLettering(text, fontPath, second, 12, 0, 17, 0xE0D8C8);
        drawn.emplace(int(2393 + t), std::move(text));
    }
}

Gt4vImage DrawEventResultPlate()
{
    constexpr int w = 524, h = 508;
    Gt4vImage image = DrawPlate(w, h, 0xF0241A14, 0xFF5A4030, 0xFF100A06);
    const auto fill = [&](int x0, int y0, int fw, int fh, uint32_t c) {
        for (int y = y0; y < y0 + fh; ++y) {
            for (int x = x0; x < x0 + fw; ++x) {
                image.At(x, y) = c;
            }
        }
    };
    const auto rule = [&](int x0, int y0, int fw, int fh, uint32_t c) {
        fill(x0, y0, fw, 2, c);
        fill(x0, y0 + fh - 2, fw, 2, c);
        fill(x0, y0, 2, fh, c);
        fill(x0 + fw - 2, y0, 2, fh, c);
    };
    rule(10, 10, w - 20, h - 20, 0xFFC8A050);
    fill(141, 36, 240, 36, 0xFF3A2416); // the title band
    rule(141, 36, 240, 36, 0xFFC8A050);
    for (int y = 110; y < 390; ++y) { // the inset sheet for the light lines, darker towards its foot
        for (int x = 49; x < 475; ++x) {
            const uint32_t d = uint32_t((y - 110) * 16 / 280);
            image.At(x, y) = 0xFF000000u | (0x3Au - d) << 16 | (0x2Cu - d) << 8 | (0x22u - d);
        }
    }
    rule(47, 108, 430, 284, 0xFF7A5A30);
    return image;
}

Gt4vImage DrawChoiceMark(int size, bool chosen)
{
    Gt4vImage image(size, size);
    const double c = (size - 1) / 2.0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double d = std::hypot(x - c, y - c);
            if (d <= c - 0.5 && d >= c - 2.5) {
                image.At(x, y) = 0xFFE8D8B0;
            } else if (d < c - 2.5) {
                image.At(x, y) = chosen && d < c - 4.5 ? 0xFFE04030 : 0xFF2A1E14;
            }
        }
    }
    return image;
}

// A small icon button: the plate with a bar (switch) or a cross (cancel) in the look's mark colour.
Gt4vImage DrawIconButton(const ButtonLook& look, bool cross, int shift)
{
    Gt4vImage image = DrawPlate(28, 28, look.face, look.light, look.dark);
    for (int d = -6; d <= 6; ++d) {
        for (int t = -1; t <= 1; ++t) {
            if (cross) {
                image.At(14 + d + shift, 14 + d + t + shift) = look.mark;
                image.At(14 + d + shift, 14 - d + t + shift) = look.mark;
            } else {
                image.At(14 + d + shift, 10 + t + shift) = look.mark;
                image.At(14 + d + shift, 18 + t + shift) = look.mark;
            }
        }
    }
    return image;
}

// A page arrow, 40 x 36: one triangle (a page) or two (to the end), pointing left or right; pressed
// looks one pixel lower and to the right.
Gt4vImage DrawPageArrow(const ButtonLook& look, bool right, bool toTheEnd, int shift)
{
    constexpr int kW = 40, kH = 36;
    Gt4vImage image = DrawPlate(kW, kH, look.face, look.light, look.dark);
    const int count = toTheEnd ? 2 : 1;
    const int span = 9; // the triangle's depth
    const int startX = (kW - count * span - (count - 1) * 2) / 2 + shift;
    for (int t = 0; t < count; ++t) {
        for (int a = 0; a < span; ++a) { // from the base to the tip
            const int x = startX + t * (span + 2) + (right ? a : span - 1 - a);
            const int half = (span - 1 - a) * 11 / (span - 1);
            for (int b = -half; b <= half; ++b) {
                image.At(x, kH / 2 + shift + b) = look.mark;
            }
        }
    }
    return image;
}

// The customize scene's colour swatch, 44 x 44: the plate with a disk of the colour; the disabled
// look greys the colour.
Gt4vImage DrawColourSwatch(const ButtonLook& look, uint32_t colour, bool disabled, int shift)
{
    constexpr int kSize = 44;
    Gt4vImage image = DrawPlate(kSize, kSize, look.face, look.light, look.dark);
    uint32_t fill = colour & 0xFFFFFF;
    if (disabled) {
        const uint32_t grey = (((fill >> 16) & 255) + ((fill >> 8) & 255) + (fill & 255)) / 3;
        fill = grey << 16 | grey << 8 | grey;
    }
    const double c = (kSize - 1) / 2.0 + shift;
    for (int y = 2; y < kSize - 2; ++y) {
        for (int x = 2; x < kSize - 2; ++x) {
            const double d = std::hypot(x - c, y - c);
            if (d < 13.0) {
                image.At(x, y) = 0xFF000000u | fill;
            } else if (d < 15.0) {
                image.At(x, y) = look.mark;
            }
        }
    }
    return image;
}

void DrawOnlineSmallButtons(DrawnPictures& drawn, const std::string& fontPath)
{
    // 若草, 空, 山吹, 白, 墨, 夕映え, 藤, 土: the colours the backgrounds are sorted by.
    constexpr uint32_t kSwatches[8] = {0x6AB048, 0x4A8AD8, 0xE0B030, 0xF0ECE0, 0x383430, 0xE06030, 0x9A60C0, 0x8A6A40};
    for (int k = 0; k < 4; ++k) {
        const int shift = k == 2 ? 1 : 0;
        Gt4vImage search = DrawPlate(90, 36, kButtonLooks[k].face, kButtonLooks[k].light, kButtonLooks[k].dark);
        if (!DrawCentredLettering(search, fontPath, U"検索", 20, kButtonLooks[k].mark & 0xFFFFFF, shift)) {
            search = DrawMarkedButton(90, 36, kButtonLooks[k], ButtonMark::Ring, shift);
        }
        drawn.emplace(kImageOnlineSearchButton + k, std::move(search));
        drawn.emplace(kImageOnlineFirstPage + k, DrawPageArrow(kButtonLooks[k], false, true, shift));
        drawn.emplace(kImageOnlineLastPage + k, DrawPageArrow(kButtonLooks[k], true, true, shift));
        drawn.emplace(kImageOnlinePreviousPage + k, DrawPageArrow(kButtonLooks[k], false, false, shift));
        drawn.emplace(kImageOnlineNextPage + k, DrawPageArrow(kButtonLooks[k], true, false, shift));
    }
    // A colour button is a text button whose states draw three consecutive pictures as a frame, the
    // last one over the others: state s of group n shows n + s + 2 whole, with n + s + 4 as a strip
    // at its right edge. So n + 2 and n + 3 are the plain and hovered swatches, and n and n + 1 the
    // narrow strips the group before shows beside its own swatch when chosen (gold) or disabled.
    for (int colour = 0; colour < 8; ++colour) {
        const int n = kImageOnlineColourButtons[colour];
        drawn.emplace(n + 2, DrawColourSwatch(kButtonLooks[0], kSwatches[colour], false, 0));
        drawn.emplace(n + 3, DrawColourSwatch(kButtonLooks[1], kSwatches[colour], false, 0));
        drawn.emplace(n, DrawPlate(kColourStripWidth, 44, 0xFFE8C050, 0xFFFFF0A0, 0xFF8A6A20));
        drawn.emplace(n + 1, DrawPlate(kColourStripWidth, 44, 0xFF6C6864, 0xFF8C8884, 0xFF302C28));
        if (n == kImageOnlineColourButtons[2]) {
            const int run = kImageOnlineLastColourRun;
            drawn.emplace(run, DrawColourSwatch(kButtonLooks[0], kSwatches[colour], false, 0));
            drawn.emplace(run + 1, DrawColourSwatch(kButtonLooks[1], kSwatches[colour], false, 0));
            drawn.emplace(run + 2, DrawPlate(kColourStripWidth, 44, 0xFFE8C050, 0xFFFFF0A0, 0xFF8A6A20));
            drawn.emplace(run + 3, DrawPlate(kColourStripWidth, 44, 0xFF6C6864, 0xFF8C8884, 0xFF302C28));
        }
    }
}

// A scroll arrow, 16 x 16: the plate with a triangle pointing up (0), down (1), left (2) or right (3).
Gt4vImage DrawScrollArrow(const ButtonLook& look, int direction)
{
    Gt4vImage image = DrawPlate(16, 16, look.face, look.light, look.dark);
    for (int a = 0; a < 5; ++a) {       // along the arrow, tip first
        for (int b = -a; b <= a; ++b) { // across it
            const int along = 5 + a;
            const int across = 8 + b;
            const int x = direction < 2 ? across : (direction == 2 ? along : 15 - along);
            const int y = direction < 2 ? (direction == 0 ? along : 15 - along) : across;
            image.At(std::min(x, 14), std::min(y, 14)) = look.mark;
        }
    }
    return image;
}

// The three pieces of a scroll track or thumb, 16 across the bar: first cap, middle, last cap.
void DrawScrollPieces(DrawnPictures& drawn, int first, bool vertical, uint32_t face, uint32_t rim)
{
    for (int k = 0; k < 3; ++k) {
        const int w = vertical ? 16 : (k == 1 ? 8 : 4);
        const int h = vertical ? (k == 1 ? 8 : 4) : 16;
        Gt4vImage piece(w, h, face);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const int side = vertical ? x : y;
                const int end = vertical ? (k == 0 ? y : h - 1 - y) : (k == 0 ? x : w - 1 - x);
                if (side == 0 || side == 15 || (k != 1 && end == 0)) {
                    piece.At(x, y) = rim;
                }
            }
        }
        drawn.emplace(first + k, std::move(piece));
    }
}

// The nine pieces of the list row highlight, 8 x 8 each: a rim of the colour around a clear middle.
void DrawHighlightPieces(DrawnPictures& drawn, int first, uint32_t colour)
{
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            Gt4vImage piece(8, 8, 0);
            for (int y = 0; y < 8; ++y) {
                for (int x = 0; x < 8; ++x) {
                    // A 3-pixel line just outside the row: the inner side of each outer piece.
                    const bool lineY = row == 1 || (row == 0 ? y >= 5 : y < 3);
                    const bool lineX = col == 1 || (col == 0 ? x >= 5 : x < 3);
                    const bool rim = (row != 1 || col != 1) && lineY && lineX;
                    if (rim) {
                        piece.At(x, y) = colour;
                    }
                }
            }
            drawn.emplace(first + row * 3 + col, std::move(piece));
        }
    }
}

// A portrait for a post without anyone: a dark ground under a faded head-and-shoulders shape
// (lightness 0x58 at full, less for a dimmer look), scaled to the picture's size.
Gt4vImage DrawEmptyPortrait(int w, int h, uint32_t ground, int lightness, uint32_t rim)
{
    Gt4vImage image(w, h, ground);
    const auto inEllipse = [](int x, int y, double cx, double cy, double rx, double ry) {
        const double dx = (x - cx) / rx, dy = (y - cy) / ry;
        return dx * dx + dy * dy <= 1.0;
    };
    const double sx = w / 90.0, sy = h / 128.0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const bool head = inEllipse(x, y, 45 * sx, 46 * sy, 19 * sx, 24 * sy);
            const bool shoulders = y >= 76 * sy && inEllipse(x, y, 45 * sx, 122 * sy, 40 * sx, 44 * sy);
            if (head || shoulders) {
                // Lighter towards the top, so the shape reads as lit from above.
                const uint32_t v = uint32_t(std::max(8, lightness - int(y / (6 * sy))));
                image.At(x, y) = 0xFF000000u | v << 16 | v << 8 | (v - 4);
            }
            if (x == 0 || y == 0 || x == w - 1 || y == h - 1) {
                image.At(x, y) = rim;
            }
        }
    }
    return image;
}

Gt4vImage DrawNoCommanderPortrait()
{
    return DrawEmptyPortrait(90, 128, 0xFF1C1814, 0x58, 0xFF604830);
}

// A header bar of three pieces (6, 8 and 6 wide, 32 high): a ground darkening downwards under a
// light top line, a rim at both ends and a dark foot line.
void DrawHeaderBarPieces(DrawnPictures& drawn, int first, uint32_t top, uint32_t foot, uint32_t rim)
{
    const auto channel = [](uint32_t c, int shift) { return int((c >> shift) & 0xFF); };
    for (int k = 0; k < 3; ++k) {
        const int w = k == 1 ? 8 : 6;
        Gt4vImage piece(w, 32, 0);
        for (int y = 0; y < 32; ++y) {
            uint32_t ground = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                const int v = channel(top, shift) + (channel(foot, shift) - channel(top, shift)) * y / 31;
                ground |= uint32_t(v) << shift;
            }
            for (int x = 0; x < w; ++x) {
                const bool end = (k == 0 && x < 2) || (k == 2 && x >= w - 2);
                const bool line = y == 1 || y == 30;
                const bool corner = end && (y == 0 || y == 31);
                piece.At(x, y) = corner ? 0 : (end || line ? rim : (y == 31 ? 0xFF100A06u : ground));
            }
        }
        drawn.emplace(first + k, std::move(piece));
    }
}

// The lists' check boxes (empty for an enabled row, ticked for a selected one, greyed for a disabled
// one), the check column's title (a ticked box) and the sort marks, a triangle down and one up.
void DrawListMarks(DrawnPictures& drawn)
{
    const auto box = [](uint32_t face, uint32_t rim, bool tick) {
        Gt4vImage image(20, 20, 0);
        for (int y = 2; y < 18; ++y) {
            for (int x = 2; x < 18; ++x) {
                const bool edge = x < 4 || x >= 16 || y < 4 || y >= 16;
                image.At(x, y) = edge ? rim : face;
            }
        }
        if (tick) {
            // A tick from the lower middle up to the right corner, two pixels thick.
            for (int i = 0; i < 4; ++i) {
                for (int t = 0; t < 2; ++t) {
                    image.At(6 + i, 9 + i + t) = 0xFFFFE8A0;
                }
            }
            for (int i = 0; i < 7; ++i) {
                for (int t = 0; t < 2; ++t) {
                    image.At(9 + i, 12 - i + t) = 0xFFFFE8A0;
                }
            }
        }
        return image;
    };
    drawn.emplace(kImageListCheckFirst, box(0xFF2A1E14, 0xFFB08C50, false));
    drawn.emplace(kImageListCheckFirst + 1, box(0xFF4A3420, 0xFFE0C080, true));
    drawn.emplace(kImageListCheckFirst + 2, box(0xFF3A3632, 0xFF6C6864, false));
    drawn.emplace(kImageListCheckTitle, box(0xFF4A3622, 0xFFF0E4C8, true));
    // A page's edge: a thin gold line with a bright core, fading in at the top and out at the foot,
    // in three pieces (the details dialogs' page-edge bars stretch it over 274 rows). Two of them,
    // stepped in height, read as the edges of further pages; a rod read as a second scroll bar and
    // a column of beads as a stray pattern where a short list has no bar.
    const auto pageEdge = [](int h, bool fadeTop, bool fadeFoot) {
        Gt4vImage piece(8, h, 0);
        for (int y = 0; y < h; ++y) {
            int alpha = 0xC0;
            if (fadeTop) {
                alpha = alpha * y / h;
            } else if (fadeFoot) {
                alpha = alpha * (h - 1 - y) / h;
            }
            piece.At(3, y) = uint32_t(alpha) << 24 | 0xFFE8A0u;
            piece.At(4, y) = uint32_t(alpha / 2) << 24 | 0xB08C50u;
        }
        return piece;
    };
    drawn.emplace(kImageListPageStrip, pageEdge(16, true, false));
    drawn.emplace(kImageListPageStrip + 1, pageEdge(8, false, false));
    drawn.emplace(kImageListPageStrip + 2, pageEdge(16, false, true));
    for (int up = 0; up < 2; ++up) {
        Gt4vImage mark(12, 12, 0);
        for (int y = 0; y < 10; ++y) {
            const int half = (up != 0 ? y : 9 - y) * 6 / 10 + 1;
            for (int x = 6 - half; x < 6 + half; ++x) {
                mark.At(x, y + 1) = 0xFFF0D080;
            }
        }
        drawn.emplace(up != 0 ? kImageSortMarkUp : kImageSortMarkDown, std::move(mark));
    }
}

// The message window: its frame (a dark lacquered panel with a gold rim), the
// waiting cursor's four cells (a bobbing arrow), the fast-forward button's four looks (normal,
// hover, on, on and hover) and the frames of its two choice buttons (four states of three pieces).
void DrawMessageWindowPictures(DrawnPictures& drawn)
{
    constexpr int kW = 972;
    constexpr int kH = 212;
    constexpr Rect kPanel{90, 40, 792, 164};
    constexpr int kCorner = 12;
    Gt4vImage frame(kW, kH, 0);
    // Distance inside the rounded panel: < 0 outside.
    auto inside = [](int x, int y, const Rect& r, int corner) {
        const int cx = std::clamp(x, r.x + corner, r.x + r.w - 1 - corner);
        const int cy = std::clamp(y, r.y + corner, r.y + r.h - 1 - corner);
        const double d = std::hypot(double(x - cx), double(y - cy));
        const double toCorner = corner - d;
        const double toEdge = std::min({x - r.x, r.x + r.w - 1 - x, y - r.y, r.y + r.h - 1 - y}) + 0.0;
        return (cx == x && cy == y) ? toEdge : std::min(toCorner, toEdge);
    };
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const double d = inside(x, y, kPanel, kCorner);
            if (d < 0) {
                continue;
            }
            // Opaque: the window lies over dialogs, and their plates showed through a see-through panel.
            uint32_t c = 0xFF1C140C; // lacquer
            if (((x + y * 3) % 17) == 0) {
                c = 0xFF241A10; // a faint grain
            }
            if (d < 2) {
                c = 0xFFC8A060; // gold rim
            } else if (d < 3) {
                c = 0xFF3A2A18;
            } else if (d >= 5 && d < 6) {
                c = 0xFF6A5030; // inner line
            }
            frame.At(x, y) = c;
        }
    }
    // Nothing is drawn where the speaker's name goes, neither a plate nor a rule beside the text: the
    // window hides only the name itself for a text without a speaker, and either stood there bare.
    drawn.emplace(kImageMessageFrame, std::move(frame));

    for (int cell = 0; cell < 4; ++cell) {
        constexpr int kBob[4] = {0, 1, 2, 1};
        Gt4vImage arrow(24, 20, 0);
        for (int y = 0; y < 12; ++y) {
            for (int x = 0; x < 24; ++x) {
                const int half = 9 - y * 9 / 11;
                const int dx = x - 12;
                if (dx >= -half && dx < half) {
                    const bool edge = dx == -half || dx == half - 1 || y == 0;
                    arrow.At(x, y + 3 + kBob[cell]) = edge ? 0xFF6A4A20 : 0xFFF0D080;
                }
            }
        }
        drawn.emplace(kImageMessageCursor + cell, std::move(arrow));
    }

    const int looks[4] = {0, 1, 2, 2};
    for (int k = 0; k < 4; ++k) {
        const ButtonLook& look = kButtonLooks[looks[k]];
        Gt4vImage button = DrawPlate(104, 36, look.face, look.light, look.dark);
        const int shift = k >= 2 ? 1 : 0;
        for (int t = 0; t < 2; ++t) {
            const int left = 38 + t * 16 + shift;
            for (int y = 0; y < 16; ++y) {
                const int span = y < 8 ? y : 15 - y;
                for (int x = 0; x <= span; ++x) {
                    button.At(left + x, 10 + y + shift) = k == 3 ? 0xFFFFF0B0 : look.mark;
                }
            }
        }
        drawn.emplace(kImageFastForward + k, std::move(button));
    }
    const uint32_t choiceColours[4] = {0xFFC8A870, 0xFFF0D898, 0xFFFFF0C0, 0xFF706860};
    for (int k = 0; k < 4; ++k) {
        // A nearly opaque parchment: the captions' dark text reads on it over the dark panel.
        DrawTextButtonFrame(drawn, kImageMenuRowFrames + 3 * k, choiceColours[k], 36, 0xD8);
    }
    // The filter pull-downs a shade of sage beside the parchment of the sort pull-down, under
    // captions as dark.
    const uint32_t filterColours[4] = {0xFFB0B898, 0xFFD4DCB8, 0xFFF0F4D8, 0xFF68706A};
    for (int k = 0; k < 4; ++k) {
        DrawTextButtonFrame(drawn, kImageFilterPullDownFrames + 3 * k, filterColours[k], 36, 0xD8);
    }
}

struct Placed {
    int index;
    Rect rect;
};

using PictureOrder = std::vector<std::pair<int, const Gt4vImage*>>;

// Shelves top-down, left to right; the height used.
int PlaceOnShelves(const PictureOrder& order, int sheetWidth, std::vector<Placed>& placed)
{
    int x = 0;
    int y = 0;
    int shelf = 0;
    for (const auto& [index, image] : order) {
        if (x + image->width > sheetWidth) {
            x = 0;
            y += shelf;
            shelf = 0;
        }
        placed.push_back({index, {x, y, image->width, image->height}});
        x += image->width;
        shelf = std::max(shelf, image->height);
    }
    return y + shelf;
}

// Each picture as high as it will go over the pictures already placed (leftmost of the lowest
// spots): it fills the room a shelf leaves under its shorter pictures. The height used.
int PlaceOnSkyline(const PictureOrder& order, int sheetWidth, std::vector<Placed>& placed)
{
    std::vector<int> top(size_t(sheetWidth), 0);
    int used = 0;
    for (const auto& [index, image] : order) {
        const int w = std::min(image->width, sheetWidth);
        int bestX = 0;
        int bestY = -1;
        for (int x = 0; x + w <= sheetWidth; ++x) {
            if (x > 0 && top[size_t(x)] == top[size_t(x - 1)]) {
                continue; // only the left edges of the skyline's steps
            }
            const int y = *std::max_element(top.begin() + x, top.begin() + x + w);
            if (bestY < 0 || y < bestY) {
                bestX = x;
                bestY = y;
            }
        }
        bestY = std::max(bestY, 0);
        std::fill(top.begin() + bestX, top.begin() + bestX + w, bestY + image->height);
        placed.push_back({index, {bestX, bestY, image->width, image->height}});
        used = std::max(used, bestY + image->height);
    }
    return used;
}

// The three pieces of the vertical bars (top, middle repeated, foot): the frame drawing reads pieces
// that stand side by side on their sheet as a row, so these must stand in a column.
constexpr int kColumnPieceGroups[] = {kImageListPageStrip, kImageDetailsColumnSeparator, kImageScrollTrackV,
                                      kImageScrollThumbV};

// The pieces of each column group present in pictures as one picture, by the group's first index.
std::map<int, Gt4vImage> JoinColumnGroups(const std::map<int, Gt4vImage>& pictures)
{
    std::map<int, Gt4vImage> columns;
    for (int first : kColumnPieceGroups) {
        if (!pictures.count(first) || !pictures.count(first + 1) || !pictures.count(first + 2)) {
            continue;
        }
        int w = 0;
        int h = 0;
        for (int k = 0; k < 3; ++k) {
            w = std::max(w, pictures.at(first + k).width);
            h += pictures.at(first + k).height;
        }
        Gt4vImage column(w, h, 0);
        int y = 0;
        for (int k = 0; k < 3; ++k) {
            const Gt4vImage& piece = pictures.at(first + k);
            for (int py = 0; py < piece.height; ++py) {
                for (int px = 0; px < piece.width; ++px) {
                    column.At(px, y + py) = piece.pixels[size_t(py) * size_t(piece.width) + size_t(px)];
                }
            }
            y += piece.height;
        }
        columns.emplace(first, std::move(column));
    }
    return columns;
}

// One sheet of kSheetWidth (or the widest picture), in shelves; where the skyline needs a smaller
// sheet it is used instead, so the set fits the arenas that load it.
Gt4vImage PackSheet(std::map<int, Gt4vImage>& pictures, std::vector<Placed>& placed)
{
    // A picture wider than the usual sheet widens its sheet.
    int sheetWidth = kSheetWidth;
    for (auto& [index, image] : pictures) {
        sheetWidth = std::max(sheetWidth, int(NextPowerOfTwo(image.width)));
    }
    std::map<int, Gt4vImage> columns = JoinColumnGroups(pictures);
    const auto inColumn = [&columns](int index) {
        for (int k = 0; k < 3; ++k) {
            if (columns.count(index - k)) {
                return true;
            }
        }
        return false;
    };
    // Tallest first, so each shelf is filled with pictures of like height and the sheet stays small
    // enough for the arenas that load it; the rectangles are stored by index, so order is free.
    PictureOrder order;
    for (auto& [index, image] : pictures) {
        if (!inColumn(index)) {
            order.emplace_back(index, &image);
        }
    }
    for (auto& [first, column] : columns) {
        order.emplace_back(first, &column);
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.second->height > b.second->height; });
    if (pictures.empty()) {
        return Gt4vImage(1, 1);
    }
    int height = int(NextPowerOfTwo(std::max(PlaceOnShelves(order, sheetWidth, placed), 1)));
    std::vector<Placed> skyline;
    const int skylineHeight = int(NextPowerOfTwo(std::max(PlaceOnSkyline(order, sheetWidth, skyline), 1)));
    if (skylineHeight < height) {
        placed = std::move(skyline);
        height = skylineHeight;
    }
    Gt4vImage sheet(sheetWidth, height);
    for (size_t k = 0; k < order.size(); ++k) {
        const Gt4vImage& image = *order[k].second;
        const Rect& r = placed[k].rect;
        for (int py = 0; py < image.height; ++py) {
            for (int px = 0; px < image.width; ++px) {
                sheet.At(r.x + px, r.y + py) = image.pixels[size_t(py) * size_t(image.width) + size_t(px)];
            }
        }
    }
    // A column group's place is its three pieces', one under the other.
    std::vector<Placed> pieces;
    for (const Placed& p : placed) {
        if (!columns.count(p.index)) {
            pieces.push_back(p);
            continue;
        }
        int y = p.rect.y;
        for (int k = 0; k < 3; ++k) {
            const Gt4vImage& piece = pictures.at(p.index + k);
            pieces.push_back({p.index + k, {p.rect.x, y, piece.width, piece.height}});
            y += piece.height;
        }
    }
    placed = std::move(pieces);
    return sheet;
}

// Header, one sheet container offset, the rectangles of the set's indices, then the sheet.
std::vector<uint8_t> MakeArchive(const ImageSetRow& set, const std::vector<Placed>& placed, const Gt4vImage& sheet)
{
    const uint32_t n = uint32_t(set.last - set.first + 1);
    const size_t table1 = 32;
    const size_t table2 = table1 + 8;
    std::vector<uint8_t> out(table2 + 12 * size_t(n), 0);
    out[0] = 'L';
    out[1] = 'I';
    out[2] = 'N';
    out[3] = 'K';
    host::WriteLE32(out.data() + 4, 1);
    host::WriteLE32(out.data() + 8, uint32_t(table1));
    host::WriteLE32(out.data() + 12, n);
    host::WriteLE32(out.data() + 16, uint32_t(table2));
    host::WriteLE32(out.data() + table1, uint32_t(out.size()));
    for (const Placed& p : placed) {
        const size_t at = table2 + 12 * size_t(p.index - set.first);
        const int values[4] = {p.rect.x, p.rect.y, p.rect.w, p.rect.h};
        for (int k = 0; k < 4; ++k) {
            host::WriteLE16(out.data() + at + 2 * size_t(k), uint32_t(values[k]));
        }
    }
    const std::vector<uint8_t> gt4v = MakeGt4v({sheet});
    out.insert(out.end(), gt4v.begin(), gt4v.end());
    return out;
}

// Copies one cell of a digit strip into a picture at (left, top).
void PutDigit(Gt4vImage& image, const Gt4vImage& strip, int cellW, int digit, int left, int top)
{
    for (int y = 0; y < strip.height && top + y < image.height; ++y) {
        for (int x = 0; x < cellW && left + x < image.width; ++x) {
            const uint32_t p = strip.pixels[size_t(y) * size_t(strip.width) + size_t(digit * cellW + x)];
            if (p != 0) {
                image.At(left + x, top + y) = p;
            }
        }
    }
}

// The city screen's facility buttons (image set 0): frames, busy plate, level digits, kind names,
// ability icons and digits, the work counter, the face mask and the label's upgrade progress; and
// the design skills' icons, lit and grey (image set 97).
// A facility kind's picture (88 x 88): a house of the kind's colour under a sky, its mark large in
// the middle; the texts of the cards and buttons lie above and below it.
Gt4vImage DrawFacilityKindPicture(int kind, const std::string& fontPath)
{
    struct KindLook {
        uint32_t wall, roof;
        const char32_t* mark;
    };
    constexpr KindLook kLooks[8] = {{0xFFB08040, 0xFF803018, U"市"}, {0xFF90A040, 0xFF506820, U"農"},
                                    {0xFF906050, 0xFF502020, U"兵"}, {0xFF807060, 0xFF403830, U"工"},
                                    {0xFF605070, 0xFF302038, U"密"}, {0xFF5080A0, 0xFF204060, U"学"},
                                    {0xFFA07090, 0xFF603050, U"招"}, {0xFFC0A050, 0xFF806020, U"祭"}};
    const KindLook& look = kLooks[kind & 7];
    Gt4vImage image(88, 88);
    for (int y = 0; y < 88; ++y) {
        for (int x = 0; x < 88; ++x) {
            const int roofTop = 22 + std::abs(x - 44) * 14 / 36; // a gable from x 8 to 80
            if (x >= 8 && x < 80 && y >= roofTop && y < 38) {
                image.At(x, y) = y < roofTop + 2 ? 0xFF1A120C : look.roof;
            } else if (x >= 14 && x < 74 && y >= 38 && y < 70) {
                image.At(x, y) = x < 16 || x >= 72 || y >= 68 ? 0xFF1A120C : look.wall;
            } else if (y >= 70 && y < 80 && x >= 4 && x < 84) {
                image.At(x, y) = 0xFF3A3020; // the ground it stands on
            }
        }
    }
    DrawLettering(image, fontPath, look.mark, 26, 31, 40, 0xFFF6E0);
    return image;
}

// A city type's picture (96 x 96), the city as the city screen shows it seen from high above: grass
// lots between sandy roads, filled as the type is; the name plate covers the lowest 27 rows.
Gt4vImage DrawCityKindPicture(int kind)
{
    constexpr uint32_t kGrass = 0xFF73AA52, kRoad = 0xFFB5A27B, kRoadEdge = 0xFF8C7A58, kWater = 0xFF2E5986;
    constexpr uint32_t kShadow = 0x60101008, kWall = 0xFF9A958C, kTree = 0xFF3E6E30;
    Gt4vImage image(96, 96, kGrass);
    const auto fill = [&image](int x0, int y0, int w, int h, uint32_t c) {
        for (int y = std::max(y0, 0); y < std::min(y0 + h, 96); ++y) {
            for (int x = std::max(x0, 0); x < std::min(x0 + w, 96); ++x) {
                image.At(x, y) = (c >> 24) == 0xFF ? c : Blend(image.At(x, y), c);
            }
        }
    };
    // A roof seen from above: its two slopes, the ridge between them, a shadow to the lower right.
    const auto house = [&fill](int x, int y, int w, int h, uint32_t roof) {
        fill(x + 2, y + 2, w, h, kShadow);
        fill(x, y, w, h, roof);
        const uint32_t dark = 0xFF000000u | ((roof & 0xFEFEFE) >> 1);
        fill(x, y + h / 2, w, h - h / 2, Blend(roof, 0x50000000u | (dark & 0xFFFFFF)));
        fill(x, y + h / 2 - 1, w, 1, dark);
    };
    const auto tree = [&image](int cx, int cy, int r) {
        for (int y = cy - r; y <= cy + r; ++y) {
            for (int x = cx - r; x <= cx + r; ++x) {
                if (x >= 0 && x < 96 && y >= 0 && y < 96 && (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) {
                    image.At(x, y) = (x - cx) + (y - cy) < 0 ? 0xFF5A8C40 : kTree;
                }
            }
        }
    };
    if (kind == 2) {
        // The trading town's harbour along its southern side, a boat at the quay.
        fill(0, 74, 96, 22, kWater);
        fill(0, 72, 96, 2, kRoadEdge);
        fill(58, 80, 18, 6, 0xFF6A4A2A);
        fill(64, 76, 2, 5, 0xFFE8E0C8);
    }
    const int roadsY = kind == 2 ? 1 : 2;
    for (int k = 0; k < 2; ++k) {
        const int at = 28 + 36 * k;
        fill(at, 0, 6, kind == 2 ? 72 : 96, kRoad);
        fill(at - 1, 0, 1, kind == 2 ? 72 : 96, kRoadEdge);
        if (k < roadsY) {
            fill(0, at, 96, 6, kRoad);
            fill(0, at + 6, 96, 1, kRoadEdge);
        }
    }
    // The blocks between the roads: x 0-27, 34-63, 70-95; y the same.
    switch (kind) {
    case 0: // the great city: a walled keep in the middle, close-set roofs all round
        fill(36, 36, 26, 26, kWall);
        fill(38, 38, 22, 22, 0xFFE8E4DA);
        house(42, 41, 14, 16, 0xFF3A3C48);
        for (int bx : {2, 14, 72, 84}) {
            for (int by : {3, 15, 40, 52, 72, 84}) {
                house(bx, by, 10, 8, (bx + by) % 3 == 0 ? 0xFF984030 : 0xFF6A6460);
            }
        }
        for (int bx : {36, 50}) {
            for (int by : {3, 15, 72, 84}) {
                house(bx, by, 11, 8, by % 2 == 0 ? 0xFF984030 : 0xFF7A5A40);
            }
        }
        break;
    case 1: // the farming town: striped fields in every block, farmhouses between them
        for (int bx : {0, 35, 71}) {
            for (int by : {0, 35, 71}) {
                for (int row = 0; row < 26; row += 4) {
                    fill(bx + 2, by + 2 + row, 22, 2, (row / 4 + bx / 35) % 2 == 0 ? 0xFFC8B45A : 0xFF8CA848);
                }
            }
        }
        house(40, 40, 12, 9, 0xFFA08050);
        house(8, 44, 10, 8, 0xFFA08050);
        house(76, 8, 10, 8, 0xFFA08050);
        break;
    case 2: // the trading town: stalls under coloured awnings along its roads, warehouses at the quay
        for (int bx : {2, 38, 74}) {
            for (int by : {2, 14}) {
                house(bx, by, 8, 8, 0xFFC04030);
                house(bx + 11, by, 8, 8, 0xFF3070A8);
            }
        }
        for (int bx : {2, 38, 74}) {
            house(bx, 40, 18, 10, 0xFF7A5A40);
            house(bx, 54, 18, 10, 0xFF6A6460);
        }
        break;
    case 3: // the seat of learning: a great hall with its court, a tower, trees about it
        fill(36, 36, 26, 26, 0xFFD8D0B8);
        house(38, 38, 22, 14, 0xFF2E4E78);
        house(6, 6, 14, 14, 0xFF2E4E78);
        fill(10, 10, 6, 6, 0xFFE0C060); // the tower's bell
        for (int t = 0; t < 6; ++t) {
            tree(76 + (t % 3) * 7, 6 + (t / 3) * 9, 3);
            tree(8 + (t % 3) * 7, 42 + (t / 3) * 9, 3);
        }
        house(74, 40, 16, 10, 0xFF6A6460);
        house(40, 72, 18, 9, 0xFF6A6460);
        break;
    default: // a plain town: a few houses among green lots
        house(6, 6, 12, 9, 0xFF984030);
        house(40, 10, 12, 9, 0xFF6A6460);
        house(76, 42, 12, 9, 0xFF984030);
        house(42, 44, 12, 9, 0xFF7A5A40);
        house(8, 76, 12, 9, 0xFF6A6460);
        tree(20, 46, 4);
        tree(82, 12, 4);
        tree(54, 80, 4);
        break;
    }
    return image;
}

void DrawFacilityPanelPictures(DrawnPictures& drawn, const std::string& fontPath)
{
    // The facility kinds' pictures: the construction window's action buttons (set 0, 208 unused) and
    // the design cards (set 88).
    constexpr int kKindPictures[8] = {203, 204, 205, 206, 207, 209, 210, 211};
    for (int kind = 0; kind < 8; ++kind) {
        drawn.emplace(kKindPictures[kind], DrawFacilityKindPicture(kind, fontPath));
        drawn.emplace(1403 + kind, DrawFacilityKindPicture(kind, fontPath));
    }
    // The city types' pictures of the city lists (set 97): types 0-4 are 1398, 1400, 1399, 1401, 1402.
    constexpr int kCityKindPictures[5] = {1398, 1400, 1399, 1401, 1402};
    for (int kind = 0; kind < 5; ++kind) {
        drawn.emplace(kCityKindPictures[kind], DrawCityKindPicture(kind));
    }
    // The construction window's socket behind the action button (set 153).
    DrawBarPieces(drawn, 2545, 112, 0xC0100A06, 0xFFB08A50);
    const Gt4vImage levelDigits = DrawDigitStrip(6, 8, 0xFFFFF0C0u);
    for (int level = 1; level <= 5; ++level) {
        Gt4vImage image(44, 8);
        for (int k = 0; k < level; ++k) { // one pip a level after the digit
            for (int y = 2; y < 6; ++y) {
                for (int x = 0; x < 4; ++x) {
                    image.At(12 + 6 * k + x, y) = 0xFFE0B050u;
                }
            }
        }
        PutDigit(image, levelDigits, 6, level, 2, 0);
        drawn.emplace(149 + level, std::move(image));
    }
    drawn.emplace(159, DrawOval(20, 20, 0xC07030, 230)); // a workshop's work
    drawn.emplace(160, DrawOval(20, 20, 0x3080C0, 230)); // research
    drawn.emplace(161, DrawDigitStrip(12, 16, 0xFFFFFFFFu));
    drawn.emplace(162, DrawOval(20, 20, 0xE0C040, 230)); // an upgrade under way
    drawn.emplace(163, DrawPlate(52, 14, 0xC0100804, 0xFFB08A50, 0xFF080402));
    drawn.emplace(164, DrawPlate(48, 4, 0xFF60D060, 0xFFA0FFA0, 0xFF206020));
    drawn.emplace(201, DrawDigitStrip(12, 20, 0xFFFFE8A0u));
    // The officer panel's level pips (set 97), one a level, and the two panels' grounds (sets 106, 107).
    for (int level = 0; level < 5; ++level) {
        Gt4vImage pip(32, 8);
        for (int y = 1; y < 7; ++y) {
            for (int x = 2; x < 30; ++x) {
                pip.At(x, y) = y == 1 || y == 6 ? 0xFF806020u : 0xFFE0B050u;
            }
        }
        drawn.emplace(1494 + level, std::move(pip));
    }
    // The city windows' strip along the bottom of the screen (set 104).
    DrawFramePieces(drawn, 1584, 0xE0181008, 0xFFB08A50, 0xFF0C0804);
    drawn.emplace(1594, DrawPlate(188, 422, 0xFF140E08, 0xFFB08A50, 0xFF080402));
    drawn.emplace(1595, DrawPlate(188, 400, 0xFF140E08, 0xFFB08A50, 0xFF080402));
    // Plain facilities and the own-command kinds (workshop, research, talent office), each at level 5.
    drawn.emplace(190, DrawPlate(72, 28, 0xE0302418, 0xFF9C7A48, 0xFF120A04));
    drawn.emplace(191, DrawPlate(72, 28, 0xE0403010, 0xFFE0C060, 0xFF201004));
    drawn.emplace(192, DrawPlate(72, 28, 0xE0182430, 0xFF6A8AA8, 0xFF040A12));
    drawn.emplace(193, DrawPlate(72, 28, 0xE0283448, 0xFFB0D0F0, 0xFF080C18));
    drawn.emplace(194, DrawPlate(52, 40, 0xE0201810, 0xFFB08A50, 0xFF0C0804));
    drawn.emplace(195, DrawPlate(52, 40, 0xE0302010, 0xFFF0D080, 0xFF100804));
    // One 18-pixel row per kind at the rows the buttons read; the last row is the empty lot's.
    struct KindRow {
        int row;
        const char32_t* name;
    };
    const KindRow kKindRows[] = {{0, U"市場"}, {1, U"農園"},   {2, U"兵舎"}, {3, U"工房"},   {4, U"密偵"},
                                 {6, U"学舎"}, {7, U"人材所"}, {9, U"祭殿"}, {10, U"空き地"}};
    for (int k = 0; k < 2; ++k) {
        Gt4vImage names(48, 198);
        for (const KindRow& r : kKindRows) {
            const std::u32string name = r.name;
            const int cell = name.size() > 2 ? 14 : 16;
            DrawLettering(names, fontPath, name, cell, (48 - cell * int(name.size())) / 2, 18 * r.row + 1,
                          k == 0 ? 0xFFF0D8 : 0xD8D0C0);
        }
        drawn.emplace(196 + k, std::move(names));
    }
    // Leadership, war power, intelligence and politics, stacked.
    Gt4vImage abilities(32, 64);
    const char32_t* kAbilities[4] = {U"統", U"武", U"知", U"政"};
    const uint32_t kAbilityColours[4] = {0xE0A04020u, 0xE0B02020u, 0xE02060B0u, 0xE020A050u};
    for (int t = 0; t < 4; ++t) {
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                abilities.At(x, 16 * t + y) = kAbilityColours[t];
            }
        }
        DrawLettering(abilities, fontPath, kAbilities[t], 14, 1, 16 * t + 1, 0xFFFFFF);
    }
    drawn.emplace(198, std::move(abilities));
    // The buttons put the ability's digits 8 pixels apart in their 12-wide cells: 6-wide glyphs.
    drawn.emplace(199, DrawDigitStrip(12, 16, 0xFFFFE8A0u, 6));
    drawn.emplace(200, DrawOval(32, 32, 0xFFFFFF, 255));
    // Skill icons: 1438 an unknown skill, then twenty lit and twenty grey (12 and 13 share one).
    const char32_t* kSkills[20] = {U"商", U"耕", U"名", U"兵", U"練", U"収", U"脈", U"監", U"補", U"弁",
                                   U"豪", U"騎", U"速", U"水", U"射", U"城", U"器", U"冷", U"師", U"謀"};
    drawn.emplace(1438, DrawPlate(32, 16, 0xC0202020, 0xFF606060, 0xFF000000));
    for (int lit = 0; lit < 2; ++lit) {
        for (int skill = 0; skill < 20; ++skill) {
            if (skill == 13) {
                continue; // drawn with 12
            }
            const int index = (lit != 0 ? 1439 : 1458) + (skill <= 12 ? skill : skill - 1);
            Gt4vImage icon = lit != 0 ? DrawPlate(32, 16, 0xE0604010, 0xFFF0C060, 0xFF201004)
                                      : DrawPlate(32, 16, 0xC0303030, 0xFF808080, 0xFF101010);
            const std::u32string mark = skill == 12 ? std::u32string(U"速水") : std::u32string(kSkills[skill]);
            DrawLettering(icon, fontPath, mark, 14, (32 - 14 * int(mark.size())) / 2, 1,
                          lit != 0 ? 0xFFF0C0 : 0xA0A0A0);
            drawn.emplace(index, std::move(icon));
        }
    }
}

// The marks an officer card shows at its top right (set 97): the relation of his force to the
// force the card is shown to (1477-1482) and how he takes his treatment (1491, 1492).
void DrawOfficerCardMarks(DrawnPictures& drawn, const std::string& fontPath)
{
    struct Mark {
        int image;
        const char32_t* text;
        uint32_t face, light;
    };
    const Mark kMarks[] = {
        {1477, U"同盟", 0xE0184A20, 0xFF80D090}, {1478, U"要請", 0xE0403A10, 0xFFE0D070},
        {1479, U"停戦", 0xE0183A50, 0xFF80B0E0}, {1480, U"連合", 0xE0402050, 0xFFC090E0},
        {1481, U"標的", 0xE0501010, 0xFFF08070}, {1482, U"討伐", 0xE0502A10, 0xFFF0A060},
        {1491, U"感謝", 0xE0184A20, 0xFF80D090}, {1492, U"不満", 0xE0501010, 0xFFF08070},
    };
    for (const Mark& mark : kMarks) {
        Gt4vImage badge = DrawPlate(50, 18, mark.face, mark.light, 0xFF100804);
        DrawCentredLettering(badge, fontPath, mark.text, 14, 0xFFFFF4E0);
        drawn.emplace(mark.image, std::move(badge));
    }
}

// The sortie dialog's officer slot (set 97): the three troop-type buttons in four looks (the
// officer's own type 48 x 36, ram 42 x 36, catapult 48 x 36), the type marks laid on them, and the
// marks of an officer busy at a facility, one per facility kind.
void DrawSortieSlotPictures(DrawnPictures& drawn, const std::string& fontPath)
{
    constexpr int kTypeButtons[3] = {1413, 1417, 1421};
    constexpr int kTypeButtonWidths[3] = {48, 42, 48};
    for (int b = 0; b < 3; ++b) {
        for (int k = 0; k < 4; ++k) {
            const ButtonLook& look = kButtonLooks[k];
            drawn.emplace(kTypeButtons[b] + k, DrawPlate(kTypeButtonWidths[b], 36, look.face, look.light, look.dark));
        }
    }
    // 1433-1435 the own types (foot, horse, bow), 1436 the ram, 1437 the catapult.
    const char32_t* kTypeMarks[5] = {U"歩", U"騎", U"弓", U"衝", U"投"};
    const uint32_t kTypeColours[5] = {0xF0E4C8, 0xFFD890, 0xC8F0B0, 0xF0B090, 0xB0D0F0};
    for (int t = 0; t < 5; ++t) {
        Gt4vImage mark(28, 28);
        for (int y = 0; y < 28; ++y) {
            for (int x = 0; x < 28; ++x) {
                const int dx = 2 * x - 27, dy = 2 * y - 27;
                if (dx * dx + dy * dy <= 27 * 27) {
                    mark.At(x, y) = 0xA0180E06u; // a dark disc so the mark reads on every look
                }
            }
        }
        DrawCentredLettering(mark, fontPath, kTypeMarks[t], 20, kTypeColours[t]);
        drawn.emplace(1433 + t, std::move(mark));
    }
    // 1411 the face of an empty slot, 1412 its look while the slot takes no officer.
    drawn.emplace(1411, DrawEmptySlotPortrait(fontPath));
    drawn.emplace(1412, DrawEmptyPortrait(124, 136, 0xFF141210, 0x34, 0xFF403428));
    const char32_t* kKindNames[8] = {U"市場", U"農園", U"兵舎", U"工房", U"密偵", U"学舎", U"人材", U"祭殿"};
    for (int kind = 0; kind < 8; ++kind) {
        Gt4vImage badge = DrawPlate(44, 22, 0xE0601810, 0xFFE0A060, 0xFF200804);
        DrawCentredLettering(badge, fontPath, kKindNames[kind], 16, 0xFFF0D8);
        drawn.emplace(1483 + kind, std::move(badge));
    }
}

} // namespace

// Lettered above the foot: the new-force dialog lays its name plate over the lowest eighth of the
// ruler button the picture fills, and a word at the foot was half under it.
Gt4vImage DrawEmptySlotPortrait(const std::string& fontPath)
{
    Gt4vImage empty = DrawEmptyPortrait(124, 136, 0xFF201A14, 0x60, 0xFF806040);
    if (!fontPath.empty()) {
        DrawLettering(empty, fontPath, U"未配置", 18, (124 - 18 * 3) / 2, 136 - 48, 0xE8D8B0);
    }
    return empty;
}

// The event scene's own pictures: the map's label plate, its nine-frame marker strip and city
// areas, the skip button, a burst of light and the banner of a proclamation.
void DrawEventScenePictures(DrawnPictures& drawn, const std::string& fontPath)
{
    drawn.emplace(2236, DrawPlate(84, 44, 0xD0201810, 0xFFB08A50, 0xFF0C0804));
    Gt4vImage strip(44 * 9, 36);
    for (int f = 0; f < 9; ++f) {
        const double radius = 4.0 + 1.6 * f;
        const int alpha = 255 - 20 * f;
        for (int y = 0; y < 36; ++y) {
            for (int x = 0; x < 44; ++x) {
                const double d = std::hypot(x - 21.5, y - 17.5);
                if (d < 3.5) {
                    strip.At(f * 44 + x, y) = 0xFFFFE070;
                } else if (std::abs(d - radius) < 1.2) {
                    strip.At(f * 44 + x, y) = uint32_t(alpha) << 24 | 0xFFC040;
                }
            }
        }
    }
    drawn.emplace(2237, std::move(strip));
    const ButtonLook& look = kButtonLooks[0];
    // A mark, not the word: the button's balloon names it, and a worded plate under a worded
    // balloon read as two skip buttons.
    Gt4vImage skip = DrawPlate(84, 36, look.face, look.light, look.dark);
    constexpr int kSpan = 10;
    const int startX = (84 - (2 * kSpan + 2 + 4)) / 2;
    for (int t = 0; t < 2; ++t) {
        for (int a = 0; a < kSpan; ++a) {
            const int half = (kSpan - 1 - a) * 10 / (kSpan - 1);
            for (int b = -half; b <= half; ++b) {
                skip.At(startX + t * (kSpan + 1) + a, 18 + b) = look.mark;
            }
        }
    }
    for (int y = 8; y <= 28; ++y) {
        for (int x = startX + 2 * kSpan + 2; x < startX + 2 * kSpan + 5; ++x) {
            skip.At(x, y) = look.mark;
        }
    }
    drawn.emplace(2238, std::move(skip));
    for (int i = 0; i < kCityCount; ++i) {
        drawn.emplace(2241 + i, DrawOval(kEvMapCityPicture.w, kEvMapCityPicture.h, 0xFFFFFF, 0xB0));
    }
    // Type 4: a burst of light, rays from the centre.
    Gt4vImage burst(512, 512);
    for (int y = 0; y < 512; ++y) {
        for (int x = 0; x < 512; ++x) {
            const double dx = x - 255.5, dy = y - 255.5;
            const double r = std::hypot(dx, dy) / 256.0;
            if (r >= 1.0) {
                continue;
            }
            const double ray = 0.5 + 0.5 * std::cos(std::atan2(dy, dx) * 12.0);
            const double a = (1.0 - r) * (0.35 + 0.65 * ray);
            burst.At(x, y) = uint32_t(std::clamp(int(a * 255.0), 0, 255)) << 24 | 0xFFF0C0;
        }
    }
    drawn.emplace(1226, std::move(burst));
    // Types 10 and 17: the proclamation's banner.
    Gt4vImage banner = DrawPlate(834, 270, 0xE0281408, 0xFFD0A050, 0xFF100804);
    DrawCentredLettering(banner, fontPath, U"天下布告", 96, 0xFFF0D8A0);
    drawn.emplace(1240, std::move(banner));
}

Gt4vImage DrawStartupMap(const WorldSources& world)
{
    return DrawCityMap(world, kStartupMapPictureSize[0], kStartupMapPictureSize[1]);
}

std::vector<uint8_t> MakeStartupMapPicture(const WorldSources& world)
{
    return MakeGt4v({PaddedToPowersOfTwo(DrawStartupMap(world))});
}

bool MakeImageSets(const WorldSources& world, std::map<int, std::vector<uint8_t>>& archives, std::string& error,
                   const std::string& fontPath)
{
    const auto keep = [&](int resourceId, std::vector<uint8_t> archive) {
        archives[resourceId] = std::move(archive);
        return true;
    };
    return MakeImageSets(world, keep, error, fontPath);
}

bool MakeImageSets(const WorldSources& world, const ImageSetSink& sink, std::string& error, const std::string& fontPath)
{
    DrawnPictures drawn;
    drawn.emplace(kImageCityMap, DrawCityMap(world, kMapSize, kMapSize));
    drawn.emplace(kImageDotSheet, DrawOval(8, 8, 0xFFFFFF, 255));
    drawn.emplace(kImageCityHover, DrawRing(16, 6.5, 0xFFFFF6D0));
    for (int k = 0; k < 7; ++k) {
        drawn.emplace(kImageFirstMarker + k, DrawRing(16, 2.0 + k, uint32_t(255 - 30 * k) << 24 | 0xFFD040));
    }
    for (int i = 0; i < kCityCount; ++i) {
        drawn.emplace(kImageFirstCityArea + i, DrawOval(kCityAreas[i].w, kCityAreas[i].h, 0xFFFFFF, 0x90));
    }
    drawn.emplace(kImageSmallFacePlaceholder, DrawFacePlaceholder(90, 128));
    drawn.emplace(kImageLargeFacePlaceholder, DrawFacePlaceholder(360, 512));
    drawn.emplace(kImageEventResultPlate, DrawEventResultPlate());
    DrawEventScenePictures(drawn, fontPath);
    drawn.emplace(kImageLoadingTitle, DrawLoadingTitle());
    drawn.emplace(kImageLoadingTitleGlow, DrawLoadingTitleGlow());
    drawn.emplace(kImageLoadingHighlight, DrawLoadingHighlight());
    drawn.emplace(kImageLoadingBandGlow, DrawLoadingBandGlow());
    DrawPlateFramePieces(drawn, kImagePlateFrameFirst);
    DrawFacilityPanelPictures(drawn, fontPath);
    DrawSortieSlotPictures(drawn, fontPath);
    DrawOfficerCardMarks(drawn, fontPath);
    DrawStratagemFramePieces(drawn, kImageStratagemFrame);
    const uint32_t frameColours[4] = {0xFFC8A870, 0xFFF0D898, 0xFFFFF0C0, 0xFF706860};
    for (int k = 0; k < 4; ++k) {
        DrawTextButtonFrame(drawn, kImageTextButtonFrames + 3 * k, frameColours[k]);
        const int shift = k == 2 ? 1 : 0;
        drawn.emplace(kImageOkButton + k, DrawMarkedButton(76, 56, kButtonLooks[k], ButtonMark::Ring, shift));
        drawn.emplace(kImageNestedOkButton + k, DrawMarkedButton(76, 56, kButtonLooks[k], ButtonMark::Ring, shift));
        drawn.emplace(kImageCancelButton + k, DrawMarkedButton(76, 56, kButtonLooks[k], ButtonMark::Cross, shift));
        drawn.emplace(kImageCloseButtonLook1 + k, DrawMarkedButton(76, 56, kButtonLooks[k], ButtonMark::Cross, shift));
        struct Lettered {
            int base;
            const char32_t* text;
            ButtonMark mark;
            int w = 76, h = 56, size = 22;
        };
        for (const Lettered& l : {Lettered{kImageProposeButton, U"提案", ButtonMark::Ring},
                                  Lettered{kImageBreakOffButton, U"打切", ButtonMark::Cross},
                                  Lettered{kImageAcceptButton, U"受諾", ButtonMark::Ring},
                                  Lettered{kImageRefuseRequestButton, U"拒否", ButtonMark::Cross},
                                  Lettered{kImageRefuseOfferButton, U"辞退", ButtonMark::Cross},
                                  Lettered{kImageCarryOutButton, U"実行", ButtonMark::Ring},
                                  Lettered{kImageBanishButton, U"追放", ButtonMark::Cross},
                                  Lettered{kImageTakeOnButton, U"登用", ButtonMark::Ring},
                                  Lettered{kImageDeclineVisitorButton, U"謝絶", ButtonMark::Cross},
                                  Lettered{kImageJudgeButton, U"処断", ButtonMark::Cross},
                                  Lettered{kImageListPlaceButton, U"配置", ButtonMark::Ring},
                                  Lettered{kImageListMapButton, U"地図", ButtonMark::Ring, 64, 36, 18},
                                  Lettered{kImageListPickButton, U"一覧", ButtonMark::Ring, 64, 36, 18},
                                  Lettered{kImageReinforcementPickButton, U"援軍", ButtonMark::Ring, 64, 36, 18},
                                  Lettered{kImageListSelectAllButton, U"全選択", ButtonMark::Ring, 64, 36, 16},
                                  Lettered{kImageListSelectNoneButton, U"全解除", ButtonMark::Cross, 64, 36, 16}}) {
            Gt4vImage button = DrawPlate(l.w, l.h, kButtonLooks[k].face, kButtonLooks[k].light, kButtonLooks[k].dark);
            if (!DrawCentredLettering(button, fontPath, l.text, l.size, kButtonLooks[k].mark & 0xFFFFFF, shift)) {
                button = DrawMarkedButton(l.w, l.h, kButtonLooks[k], l.mark, shift); // no font: the plain mark
            }
            drawn.emplace(l.base + k, std::move(button));
        }
        if (k < 3) {
            drawn.emplace(kImageHelpButton + k, DrawMarkedButton(48, 48, kButtonLooks[k], ButtonMark::Query, shift));
        }
        // The online log-in form's cancel button.
        drawn.emplace(kImageCertifyCancel + k, DrawMarkedButton(76, 56, kButtonLooks[k], ButtonMark::Cross, shift));
    }
    // Lettered marks: the emperor's badge on the region map, a main army still in the field after a
    // battle and one broken. Without the font they stay plain plates.
    struct Mark {
        int index;
        const char32_t* text;
        int w, h, size;
        uint32_t face, light, dark, ink;
    };
    for (const Mark& m :
         {Mark{kImageEmperorBadge, U"皇帝", 48, 28, 16, 0xFF6A1810, 0xFFE8C060, 0xFF2A0804, 0xFFFFE8A0},
          Mark{kImageArmyStandsMark, U"健在", 64, 40, 24, 0xF0502010, 0xFFFFD070, 0xFF200804, 0xFFFFE080},
          Mark{kImageArmyBrokenMark, U"壊滅", 64, 40, 24, 0xF0242830, 0xFF8890A0, 0xFF080A10, 0xFFB8C0D0}}) {
        Gt4vImage mark = DrawPlate(m.w, m.h, m.face, m.light, m.dark);
        DrawCentredLettering(mark, fontPath, m.text, m.size, m.ink & 0xFFFFFF);
        drawn.emplace(m.index, std::move(mark));
    }
    drawn.emplace(kImageNoCommander, DrawNoCommanderPortrait());
    // The online log-in form: its board, and the save check box unticked and ticked.
    drawn.emplace(kImageCertifyPlate, DrawPlate(512, 568, 0xF0201812, 0xFFB08A50, 0xFF100A06));
    for (int ticked = 0; ticked < 2; ++ticked) {
        Gt4vImage box = DrawPlate(36, 36, 0xFF2A1E14, 0xFFB08C50, 0xFF120A04);
        for (int i = 0; ticked != 0 && i < 16; ++i) {
            // A tick: a short stroke down, then a long one up.
            const int x = 9 + i, y = i < 6 ? 17 + i : 22 - (i - 5);
            for (int t = 0; t < 3; ++t) {
                box.At(x, y + t) = 0xFFFFE8A0;
            }
        }
        drawn.emplace(kImageCertifySaveBox + ticked, box);
    }

    // The yes/no and notice popups: their plates, Yes (ring) and No (cross) in three looks, OK in four.
    drawn.emplace(kImageYesNoPlate, DrawPopupPlate());
    drawn.emplace(kImageNoticePlate, DrawPopupPlate());
    for (int k = 0; k < 4; ++k) {
        const int shift = k == 2 ? 1 : 0;
        drawn.emplace(kImageNoticeOkButton + k, DrawMarkedButton(76, 56, kButtonLooks[k], ButtonMark::Ring, shift));
        if (k < 3) {
            drawn.emplace(kImageYesButton + k, DrawMarkedButton(76, 56, kButtonLooks[k], ButtonMark::Ring, shift));
            drawn.emplace(kImageNoButton + k, DrawMarkedButton(76, 56, kButtonLooks[k], ButtonMark::Cross, shift));
        }
    }
    // The sub-command menu's frame; its rows use text-button group 362, drawn with the message
    // window's choices.
    DrawMenuFramePieces(drawn, kImageMenuFrame);
    DrawMessageWindowPictures(drawn);
    DrawBattleStagePictures(drawn, fontPath);
    DrawBattleWindowPictures(drawn, fontPath);
    DrawMapWarPictures(drawn, fontPath);
    DrawFocusCardPictures(drawn, world, fontPath);
    DrawDuelPictures(drawn, fontPath);
    // Scroll bars: the four arrows in six states (normal, hover, on, disabled), tracks and thumbs.
    const int arrowFirst[4] = {kImageScrollUp, kImageScrollDown, kImageScrollLeft, kImageScrollRight};
    constexpr int kArrowDirection[4] = {0, 1, 2, 3};
    for (int a = 0; a < 4; ++a) {
        for (int i = 0; i < 4; ++i) {
            drawn.emplace(arrowFirst[a] + i, DrawScrollArrow(kButtonLooks[i], kArrowDirection[a]));
        }
    }
    DrawScrollPieces(drawn, kImageScrollTrackV, true, 0xFF2A1E14, 0xFF140E08);
    DrawScrollPieces(drawn, kImageScrollThumbV, true, 0xFF9C7A50, 0xFF3A2816);
    DrawScrollPieces(drawn, kImageScrollTrackH, false, 0xFF2A1E14, 0xFF140E08);
    DrawScrollPieces(drawn, kImageScrollThumbH, false, 0xFF9C7A50, 0xFF3A2816);
    // The slider: minus and plus in four looks, the fill, the thumb and the track's three pieces.
    for (int i = 0; i < 4; ++i) {
        const ButtonLook& look = kButtonLooks[i];
        for (int plus = 0; plus < 2; ++plus) {
            Gt4vImage button = DrawPlate(32, 36, look.face, look.light, look.dark);
            for (int d = -7; d <= 7; ++d) {
                for (int t = -1; t <= 1; ++t) {
                    button.At(16 + d, 18 + t) = look.mark;
                    if (plus != 0) {
                        button.At(16 + t, 18 + d) = look.mark;
                    }
                }
            }
            drawn.emplace((plus != 0 ? kImageSliderPlus : kImageSliderMinus) + i, std::move(button));
        }
    }
    drawn.emplace(kImageSliderFill, DrawPlate(24, 36, 0xFFB08850, 0xFFD8B070, 0xFF705030));
    drawn.emplace(kImageSliderThumb, DrawPlate(20, 36, 0xFFE8D8B0, 0xFFFFF4DC, 0xFF8C7A58));
    for (int k = 0; k < 3; ++k) {
        drawn.emplace(kImageSliderTrack + k, DrawPlate(k == 1 ? 8 : 6, 36, 0xFF2A1E14, 0xFF140E08, 0xFF4A3A28));
    }
    DrawChoiceButtonPieces(drawn, kImageChoiceFirst, true, false);
    DrawChoiceButtonPieces(drawn, kImageChoiceMiddle, false, false);
    DrawChoiceButtonPieces(drawn, kImageChoiceLast, false, true);
    for (int chosen = 0; chosen < 2; ++chosen) {
        drawn.emplace(kImagePageTab + chosen, DrawPageTab(104, 48, chosen != 0));
        drawn.emplace(kImageWidePageTab + chosen, DrawPageTab(208, 48, chosen != 0));
    }
    // The load dialog's slots: a dark sheet for an empty slot, parchment for a saved one.
    const uint32_t slotColours[4] = {0xFFC8A870, 0xFFF0D898, 0xFFFFF0C0, 0xFF5C5650};
    const uint32_t slotFills[4] = {0xD8, 0xE0, 0xF0, 0x60};
    for (int k = 0; k < 4; ++k) {
        DrawTextButtonFrame(drawn, kImageSaveSlotFrames + 3 * k, slotColours[k], 64, slotFills[k]);
    }
    DrawHighlightPieces(drawn, kImageRowHighlight, 0xFFFFE8A0);
    DrawHighlightPieces(drawn, kImageRowHighlightPressed, 0xFFFFB040);
    DrawHighlightPieces(drawn, kImageRowHighlightMarked, 0xFF88D0F0);
    DrawListMarks(drawn);
    DrawHeaderBarPieces(drawn, kImageListHeaderLeftBlock, 0xFF5A4430, 0xFF2E2014, 0xFFB08C50);
    DrawHeaderBarPieces(drawn, kImageListHeaderRightBlock, 0xFF4A3622, 0xFF241810, 0xFF806040);
    // The lit titles' plates are pale, so the titles' lit colours read on them.
    DrawHeaderBarPieces(drawn, kImageListHeaderHover, 0xF0F0E4C0, 0xE8D8C498, 0xFFFFE8A0);
    DrawHeaderBarPieces(drawn, kImageListHeaderPressed, 0xF0D8C090, 0xF0B89860, 0xFFE0A030);
    // The main screen's command buttons in four looks (normal, hover, down, disabled) and its
    // sub-menu frame.
    // The bottom panel's layout reaches 9 pixels past the screen's foot, the council and development
    // buttons overlap each other by 15 pixels and the strategy ring by 42: their plates are drawn
    // inside clear margins (the drawn part {x, y, w, h}) so that nothing is cut or covered.
    struct MainButtonGroup {
        int first, last, w, h;
        int looks = 4;          // the talk buttons have no disabled look
        Rect drawn{0, 0, 0, 0}; // empty: the whole picture
    };
    constexpr MainButtonGroup kMainButtons[] = {
        {kImageMainSubCommandFirst, kImageMainSubCommandLast, 56, 36},
        {kImageMainCommandFirst, kImageMainCommandLast, 80, 64},
        {kImageMainCouncil, kImageMainKaihatsuLast, 200, 56, 4, Rect{0, 6, 158, 40}},
        {kImageMainHisaku, kImageMainHisaku, 120, 108, 4, Rect{0, 0, 120, 96}},
        {kImageMainEndTurn, kImageMainEndTurn, 104, 88},
        {kImageMainBackToMap, kImageMainBackToMap, 68, 48},
        {kImageMainRightFirst, kImageMainRightLast, 64, 44, 4, Rect{0, 0, 64, 42}},
        {kImageMainTalkFirst, kImageMainTalkLast, 54, 40, 3},
    };
    // Each command's button carries its name; a button without one (or without a font) its ring.
    struct MainButtonCaption {
        int base;
        const char32_t* text;
        int cell;
    };
    constexpr MainButtonCaption kMainCaptions[] = {
        {133, U"武将", 22},
        {137, U"情報", 22},
        {141, U"機能", 22},
        {129, U"状況", 22},
        {145, U"委任", 22},
        {125, U"全図", 22},
        {89, U"評定", 32},
        {93, U"秘策開発", 32},
        {76, U"軍事", 28},
        {80, U"移動", 28},
        {68, U"外交", 28},
        {84, U"人事", 28},
        {72, U"軍団", 28},
        {114, U"終了", 36},
        {32, U"移動", 20},
        {12, U"呼寄", 20},
        {8, U"出陣", 20},
        {16, U"輸送", 20},
        {0, U"新設", 20},
        {20, U"編成", 20},
        {28, U"再編", 20},
        {52, U"鍛錬", 20},
        {24, U"褒美", 20},
        {36, U"官職", 20},
        {4, U"捕虜", 20},
        {178, U"会話", 18},
        {181, U"会話", 18},
        {184, U"陳情", 18},
        {187, U"陳情", 18},
        // The city screen's facility sub-menu: use the facility, build on its slot, upgrade it.
        {56, U"使用", 20},
        {60, U"建設", 20},
        {64, U"増築", 20},
    };
    for (const MainButtonGroup& group : kMainButtons) {
        for (int base = group.first; base <= group.last; base += group.looks) {
            const MainButtonCaption* caption = nullptr;
            for (const MainButtonCaption& c : kMainCaptions) {
                caption = c.base == base ? &c : caption;
            }
            for (int k = 0; k < group.looks; ++k) {
                const ButtonLook& look = kButtonLooks[k];
                const int shift = k == 2 ? 1 : 0;
                const Rect part = group.drawn.w > 0 ? group.drawn : Rect{0, 0, group.w, group.h};
                Gt4vImage button = DrawPlate(part.w, part.h, look.face, look.light, look.dark);
                if (caption == nullptr || !DrawCentredLettering(button, fontPath, caption->text, caption->cell,
                                                                look.mark & 0xFFFFFF, shift)) {
                    button = DrawMarkedButton(part.w, part.h, look, ButtonMark::Ring, shift);
                }
                if (group.drawn.w > 0) {
                    Gt4vImage whole(group.w, group.h);
                    for (int y = 0; y < part.h; ++y) {
                        for (int x = 0; x < part.w; ++x) {
                            whole.At(part.x + x, part.y + y) = button.At(x, y);
                        }
                    }
                    button = std::move(whole);
                }
                drawn.emplace(base + k, std::move(button));
            }
        }
    }
    drawn.emplace(kImageMainSubMenuFrame, DrawPlate(64, 40, 0xE0302418, 0xFF806040, 0xFF140C06));
    // The main screen's panels and the strategic map's pictures.
    drawn.emplace(kImageMainBottomPanel, DrawPlate(820, 116, 0xE0281C12, 0xFF9C7A48, 0xFF120A04));
    {
        // The panel's own labels: the screen draws only the figures beside them (the officer
        // counts to the right of the face, the facility counts under the name plate).
        Gt4vImage cityPanel = DrawPlate(186, 440, 0xE0241810, 0xFFB08A50, 0xFF120A04);
        struct PanelLabel {
            const char32_t* text;
            int left, top;
        };
        constexpr PanelLabel kCityPanelLabels[] = {
            {U"武将", 134, 63}, {U"在野", 134, 107}, {U"捕虜", 134, 150},
            {U"実行", 20, 197}, {U"使用", 78, 197},  {U"区画", 136, 197},
        };
        for (const PanelLabel& l : kCityPanelLabels) {
            DrawLettering(cityPanel, fontPath, l.text, 14, l.left, l.top, 0xE8C890);
        }
        drawn.emplace(kImageMainCityPanel, std::move(cityPanel));
    }
    drawn.emplace(kImageMainNamePlate, DrawPlate(96, 32, 0xF0402C18, 0xFFD0A860, 0xFF180E06));
    drawn.emplace(kImageMainForceBar, DrawPlate(795, 41, 0xE0201810, 0xFFB08A50, 0xFF0C0804));
    DrawFramePieces(drawn, kImageKinouFrameFirst, 0xF0281C12, 0xFFB09060, 0xFF120A04);
    DrawFramePieces(drawn, kImageVersionPanelFirst, 0xC0140C06, 0xFF806040, 0xFF080402);
    for (auto& [index, picture] : DrawVersionPictures(fontPath)) {
        drawn.emplace(index, std::move(picture));
    }
    for (auto& [index, picture] : DrawTieInImages(fontPath)) {
        drawn.emplace(index, std::move(picture));
    }
    for (auto& [index, picture] : DrawOnlineScenePictures(fontPath)) {
        drawn.emplace(index, std::move(picture));
    }
    DrawOnlineSmallButtons(drawn, fontPath);
    DrawFramePieces(drawn, kImageEmptyCardFrameFirst, 0xC0181008, 0xFF806040, 0xFF080402);
    DrawHighlightPieces(drawn, kImageCardHoverFrameFirst, 0xFFF0D070);
    DrawBarPieces(drawn, kImageComposeHeaderFirst, 36, 0xE02A1A0C, 0xFFC8A060);
    for (auto& [index, picture] : DrawStartMenuImages(fontPath)) {
        drawn.emplace(index, std::move(picture));
    }
    for (auto& [index, picture] : DrawMainScreenPictures()) {
        drawn.emplace(index, std::move(picture));
    }
    drawn.emplace(kImageMainSidePanel, DrawMainSidePanel(drawn.at(kImageSaveMiniMap)));
    for (auto& [index, picture] : DrawRegionMapPictures()) {
        drawn.emplace(index, std::move(picture));
    }
    // The city screen's drifting mist (image set 149): three soft white puffs, mostly clear.
    constexpr int kDriftingSizes[3][2] = {{160, 96}, {128, 72}, {96, 64}};
    for (int k = 0; k < 3; ++k) {
        const int w = kDriftingSizes[k][0], h = kDriftingSizes[k][1];
        Gt4vImage puff(w, h);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                double density = 0;
                for (int lobe = 0; lobe < 4; ++lobe) {
                    const double cx = w * (0.25 + 0.17 * lobe), cy = h * (0.55 - 0.08 * ((lobe + k) % 3));
                    const double rx = w * 0.24, ry = h * 0.3;
                    const double d = ((x - cx) * (x - cx)) / (rx * rx) + ((y - cy) * (y - cy)) / (ry * ry);
                    density = std::max(density, 1.0 - d);
                }
                if (density > 0) {
                    puff.At(x, y) = uint32_t(std::min(110.0, density * 160.0)) << 24 | 0xF4F0E8u;
                }
            }
        }
        drawn.emplace(2502 + k, std::move(puff));
    }

    // The start-up pages' plates, sockets, help plate and narration bars.
    for (int k = 0; k < 3; ++k) {
        drawn.emplace(kImageStartupButtonPlateFirst + k, DrawStartupButtonPlate());
    }
    drawn.emplace(kImageStartupTitlePlate, DrawStartupTitlePlate());
    for (int k = 0; k < 2; ++k) {
        drawn.emplace(kImageStartupSocketFirst + k, DrawPlate(76, 56, 0xC0140E08, 0xFF3A2A18, 0xFF605038));
    }
    drawn.emplace(kImageStartupHelpPlate, DrawPlate(80, 60, 0xE0281C12, 0xFF9C7A48, 0xFF120A04));
    drawn.emplace(kImageStartupNarrationBar, DrawNarrationBar(kNarrationBarClearLeft));
    drawn.emplace(kImageStartupNarrationBarWide, DrawNarrationBar(kNarrationBarWideClearLeft));
    // The start-up pages' title pictures (image sets 84 and 90), lettered on clear ground: the title
    // plate under them is drawn by the pages.
    struct TitleText {
        int title;
        const char32_t* text;
    };
    constexpr TitleText kTitleTexts[] = {
        {startup_title::kLoad, U"ロード"},
        {startup_title::kSettings, U"環境設定"},
        {startup_title::kScenario, U"シナリオ選択"},
        {startup_title::kForce, U"勢力選択"},
        {startup_title::kConfirmation, U"ゲーム開始"},
        {startup_title::kNewOfficerPlacement, U"新武将登場"},
        {startup_title::kNewForce, U"新勢力作成"},
        {startup_title::kNewOfficerMenu, U"新武将登録"},
        {startup_title::kNewOfficerEdit, U"新武将編集"},
        {startup_title::kFaceEdit, U"顔編集"},
        {startup_title::kBirthYearEdit, U"生年一括編集"},
        {startup_title::kMobileTieIn, U"モバイル連動"},
        {startup_title::kOfficerMenu, U"武将編集"},
        {startup_title::kOptionMenu, U"オプション"},
        {startup_title::kFaceEditMenu, U"武将顔編集"},
        {startup_title::kAchievements, U"実績"},
        {startup_title::kDictionary, U"武将事典"},
        {startup_title::kSiblingTieIn, U"コラボ企画"},
        {startup_title::kBookTieIn, U"書籍のご案内"},
    };
    for (const TitleText& t : kTitleTexts) {
        Gt4vImage picture(startup_title::kTextW, startup_title::kTextH);
        const int length = int(std::char_traits<char32_t>::length(t.text));
        DrawCentredLettering(picture, fontPath, t.text, std::min(36, (startup_title::kTextW - 8) / length), 0xFFE8B0);
        drawn.emplace(startup_title::PictureOf(t.title), std::move(picture));
    }
    // The other dialogs' title pictures, by dialog id (232 x 40, drawn scaled into the plate of
    // the dialog's painted background).
    constexpr TitleText kDialogTitleTexts[] = {
        {0, U"製造"},      {1, U"人材探索"},  {2, U"献策"},          {3, U"登用"},        {4, U"出陣"},
        {5, U"出陣"},      {6, U"援軍"},      {7, U"輸送"},          {9, U"移動"},        {10, U"召集"},
        {11, U"秘策開発"}, {12, U"秘策"},     {13, U"研究"},         {14, U"外交"},       {15, U"秘策"},
        {16, U"交渉"},     {17, U"加増"},     {19, U"官職"},         {20, U"官職任命"},   {21, U"解任"},
        {22, U"捕虜処遇"}, {23, U"軍団新設"}, {24, U"軍団設定"},     {25, U"秘策状況"},   {26, U"施設実績"},
        {27, U"外交"},     {28, U"勢力一覧"}, {29, U"軍団"},         {30, U"都市"},       {31, U"武将一覧"},
        {32, U"宝物"},     {33, U"官爵"},     {34, U"兵科"},         {35, U"戦法"},       {36, U"秘策"},
        {37, U"セーブ"},   {40, U"ヘルプ"},   {41, U"登用"},         {43, U"後継者"},     {45, U"軍議"},
        {46, U"秘策"},     {47, U"戦果"},     {48, U"部隊編成"},     {49, U"捕縛武将"},   {50, U"討死武将"},
        {52, U"来訪"},     {53, U"嘆願"},     {59, U"登場武将"},     {61, U"君主選択"},   {62, U"本拠選択"},
        {63, U"所領選択"}, {64, U"武将配置"}, {65, U"配置済み武将"}, {83, U"インポート"}, {84, U"前作インポート"},
        {93, U"秘策一覧"},
    };
    // The officer editor's pickers, whose lists show them too.
    constexpr TitleText kEditorPickTitleTexts[] = {
        {kTacticPickDialogId, U"戦法"},
        {kSkillPickDialogId, U"特技"},
        {kFirstKinPickDialogId + kKinFather, U"父親"},
        {kFirstKinPickDialogId + kKinMother, U"母親"},
        {kFirstKinPickDialogId + kKinSpouse, U"配偶者"},
        {kFirstKinPickDialogId + kKinSworn, U"義兄弟"},
        {kFirstKinPickDialogId + kKinCompatibility, U"相性"},
        {kFirstKinPickDialogId + kKinLiked, U"親愛武将"},
        {kFirstKinPickDialogId + kKinDisliked, U"嫌悪武将"},
        // The new-officer menu's pickers: change, delete, the birth years' reference officer, export.
        {78, U"新武将変更"},
        {79, U"新武将削除"},
        {81, U"基準武将選択"},
        {82, U"新武将データ出力"},
    };
    constexpr int kDialogTitleW = 232, kDialogTitleH = 40;
    std::vector<TitleText> dialogTitles(std::begin(kDialogTitleTexts), std::end(kDialogTitleTexts));
    dialogTitles.insert(dialogTitles.end(), std::begin(kEditorPickTitleTexts), std::end(kEditorPickTitleTexts));
    for (const TitleText& t : dialogTitles) {
        const int index = GetTitleImageIndex(t.title);
        if (index < 0 || drawn.count(index) != 0) {
            continue; // a start-up page's own picture stands
        }
        Gt4vImage picture(kDialogTitleW, kDialogTitleH);
        const int length = int(std::char_traits<char32_t>::length(t.text));
        DrawCentredLettering(picture, fontPath, t.text, std::min(30, (kDialogTitleW - 8) / length), 0xFFE8B0);
        drawn.emplace(index, std::move(picture));
    }
    // The title screen (image set 88): the logo with its subtitle, the line at its foot and the
    // prompt that pulses between them, all lettered on clear ground over the tall backdrop. They
    // are stored no wider than the set's sheet (the screen scales them to their boxes): a wider
    // picture doubles the sheet past what the start-up pages' arenas hold.
    {
        Gt4vImage logo(kTitleLogoSize.w, kTitleLogoSize.h);
        const int w = kTitleLogoSize.w, h = kTitleLogoSize.h;
        // A faint dark haze behind the letters so they read on the backdrop's bright sky.
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const double dx = (x - w / 2.0) / (w * 0.48), dy = (y - h * 0.47) / (h * 0.41);
                const double d = dx * dx + dy * dy;
                if (d < 1.0) {
                    logo.At(x, y) = uint32_t((1.0 - d) * 96.0) << 24 | 0x100804u;
                }
            }
        }
        const int big = w * 116 / 820, small = w * 40 / 820;
        DrawLettering(logo, fontPath, U"クォルヴ戦記", big, (w - 6 * big) / 2, h * 40 / 320, 0xF8D890);
        DrawLettering(logo, fontPath, U"―天下の章―", small, (w - 6 * small) / 2, h * 196 / 320, 0xF0E4CC);
        drawn.emplace(kImageTitleLogo, std::move(logo));
        Gt4vImage foot(kTitleFootSize.w, kTitleFootSize.h);
        DrawCentredLettering(foot, fontPath, U"この物語はフィクションです。実在の人物・団体とは関係ありません。",
                             kTitleFootSize.w * 19 / 664, 0xE0D8C8);
        drawn.emplace(kImageTitleFoot, std::move(foot));
        Gt4vImage prompt(kTitlePromptSize.w, kTitlePromptSize.h);
        DrawCentredLettering(prompt, fontPath, U"画面をクリックしてください", 30, 0xFFF0D0);
        drawn.emplace(kImageTitlePrompt, std::move(prompt));
    }
    // Widgets II (the balloon's frame is the popup frame above): the balloon's separator, boxes and panel; the marker
    // styles; the number and text fields; the keypad and slider windows; the pull-down list; radio marks and corners.
    DrawBarPieces(drawn, kImageBalloonSeparator, 8, 0x00000000, 0xFFB09060);
    DrawBarPieces(drawn, kImageBalloonBox, 20, 0xC0504030, 0xFF806040);
    DrawFramePieces(drawn, kImageBalloonPanel, 0xA0181008, 0xFF604830, 0xFF0C0804);
    const uint32_t markGrounds[11] = {0xFF704828, 0xFF305070, 0xFF307040, 0xFF705030, 0xFF603070, 0xFF306868,
                                      0xFF806020, 0xFF505050, 0xFF702838, 0xFFB0A890, 0xFF8A6A30};
    for (int style = 0; style < 11; ++style) {
        DrawFramePieces(drawn, kImageFirstMarkStyle + 9 * style, markGrounds[style], 0xFFE0D0A8, 0xFF201408);
    }
    DrawFramePieces(drawn, kImageInputFrame, 0xFF1C140C, 0xFF3A2A1A, 0xFFA08058);
    drawn.emplace(kImageNumberInputMarker, DrawOval(16, 24, 0xE0C080, 255));
    drawn.emplace(kImageTextInputMarker, DrawOval(16, 24, 0x90B0E0, 255));
    DrawFramePieces(drawn, kImageWindowFrame, 0xF0382818, 0xFFB09060, 0xFF1A120C);
    DrawFramePieces(drawn, kImageStartupPanelFrame, 0xE0201810, 0xFFC8A060, 0xFF0C0804);
    DrawFramePieces(drawn, kImageValueBox, 0xFF0C0806, 0xFF3A2A1A, 0xFF806040);
    DrawFramePieces(drawn, kImageDetailsListFrame, 0xE0201810, 0xFFB09060, 0xFF0C0804);
    DrawBarPieces(drawn, kImageDetailsRowBar, 8, 0x00000000, 0xFF806040);
    DrawFramePieces(drawn, kImageHelpPanel, 0xE8281C12, 0xFFC8A060, 0xFFC8A060); // gold all round
    DrawFramePieces(drawn, kImageHelpTitlePlate, 0xFF3A2814, 0xFFE0C080, 0xFF140C06);
    DrawBarPieces(drawn, kImageNumberTrack, 10, 0xFF2A1E14, 0xFF806040);
    // Opaque: the list covers the figures under it.
    DrawFramePieces(drawn, kImagePullDownFrame, 0xFF302418, 0xFF907050, 0xFF140C06);
    DrawFramePieces(drawn, kImageColourChooserFrame, 0xE8201810, 0xFFC8A060, 0xFF0C0804);
    for (int k = 0; k < 3; ++k) {
        drawn.emplace(kImageColourChooserDivider + k, DrawRowSeparatorPiece(k));
    }
    DrawDetailsPictures(drawn);
    // The row bars are blended onto a cleared row, so they are opaque to keep their own shade.
    DrawBarPieces(drawn, kImagePullDownHover, 32, 0xFF5C4630, 0xFFE0C080);
    DrawBarPieces(drawn, kImagePullDownDown, 32, 0xFF7A5A36, 0xFFFFE0A0);
    drawn.emplace(kImageRadioUnchosen, DrawChoiceMark(20, false));
    drawn.emplace(kImageRadioChosen, DrawChoiceMark(20, true));
    drawn.emplace(kImageChoiceButtonMarker, DrawChoiceMark(20, true));
    drawn.emplace(kImageRadioLeftCorner, DrawOval(24, 24, 0xC0A070, 200));
    drawn.emplace(kImageRadioRightCorner, DrawOval(24, 24, 0xC0A070, 200));
    for (int k = 0; k < 4; ++k) {
        const int shift = k == 2 ? 1 : 0;
        drawn.emplace(kImagePlatedAccept + k,
                      DrawPlate(62, 78, kButtonLooks[k].face, kButtonLooks[k].light, kButtonLooks[k].dark));
        drawn.emplace(kImageCloseButton + k, DrawIconButton(kButtonLooks[k], true, shift));
        if (k < 3) {
            drawn.emplace(kImageSwitchToKeypad + k, DrawIconButton(kButtonLooks[k], false, shift));
            drawn.emplace(kImageSwitchToSlider + k, DrawIconButton(kButtonLooks[k], false, shift));
        }
    }

    if (!drawn.twice.empty()) {
        error = "image sets: picture " + std::to_string(drawn.twice.front()) + " is drawn twice";
        return false;
    }
    // A set's pictures leave the drawn ones as its sheet is packed (the sets' ranges do not meet),
    // and its archive goes to the sink at once: only one set's sheet is held at a time.
    for (const ImageSetRow& set : kImageSets) {
        std::map<int, Gt4vImage> pictures;
        for (auto at = drawn.lower_bound(set.first); at != drawn.end() && at->first <= set.last;) {
            pictures.insert(drawn.extract(at++));
        }
        std::vector<Placed> placed;
        const Gt4vImage sheet = PackSheet(pictures, placed);
        pictures.clear();
        if (!sink(set.resourceId, MakeArchive(set, placed, sheet))) {
            return false;
        }
    }
    return true;
}

std::vector<std::array<uint32_t, 5>> ReadImageSetRects(const std::vector<uint8_t>& a, const ImageSetRow& set)
{
    std::vector<std::array<uint32_t, 5>> rects;
    const uint32_t n = uint32_t(set.last - set.first + 1);
    if (a.size() < 32 || std::string(a.begin(), a.begin() + 4) != "LINK" || host::ReadLE32(a.data() + 12) < n) {
        return rects;
    }
    size_t r = host::ReadLE32(a.data() + 16) + 12 * size_t(host::ReadLE32(a.data() + 12) - n);
    if (r + 12 * size_t(n) > a.size()) {
        return rects;
    }
    for (uint32_t k = 0; k < n; ++k, r += 12) {
        const uint8_t* p = a.data() + r;
        rects.push_back({host::ReadLE16(p), host::ReadLE16(p + 2), host::ReadLE16(p + 4), host::ReadLE16(p + 6),
                         host::ReadLE32(p + 8)});
    }
    return rects;
}

// The plates of a list or page drawn over a dialog's own: opaque, or the title and buttons of the
// dialog beneath showed through them.
Gt4vImage DrawNarrationBar(int clearLeft)
{
    // The dialogs' bar stands at the lower banner's x + 242, over the end of the cancel button
    // (x + 177 to + 253; with three buttons + 212 to + 288): it is painted only right of it.
    Gt4vImage plate = DrawPlate(484 - clearLeft, 40, 0xC0100C08, 0xFF6A5232, 0xFF080604);
    Gt4vImage bar(484, 40);
    for (int y = 0; y < bar.height; ++y) {
        for (int x = 0; x < plate.width; ++x) {
            bar.At(clearLeft + x, y) = plate.At(x, y);
        }
    }
    return bar;
}

Gt4vImage DrawStartupTitlePlate()
{
    return DrawPlate(360, 88, 0xFF301E10, 0xFFB08A50, 0xFF140C06);
}

Gt4vImage DrawStartupButtonPlate()
{
    return DrawPlate(360, 88, 0xFF281C12, 0xFF9C7A48, 0xFF120A04);
}

// The lists draw these pieces under every row, and the colour chooser above its back button: one
// gilt rule with its shadow, fading out at both ends (an outlined bar read as a frame round each row).
Gt4vImage DrawRowSeparatorPiece(int k)
{
    const int w = k == 1 ? 8 : 6;
    Gt4vImage piece(w, 8);
    for (int x = 0; x < w; ++x) {
        const int fromEnd = k == 0 ? x : (k == 2 ? w - 1 - x : w);
        const uint32_t alpha = fromEnd >= w ? 0xFFu : uint32_t(0x40 + 0xBF * fromEnd / w);
        piece.At(x, 3) = alpha << 24 | 0xB09060u;
        piece.At(x, 4) = alpha << 24 | 0x2A1E14u;
    }
    return piece;
}

Gt4vImage DrawPopupPlate()
{
    // The popups may hang 64 pixels past the left edge, 76 past the right and 22 below the foot, so
    // the plate keeps to the part that always stays on screen, centred on the buttons (x 180).
    constexpr Rect kPlate{76, 0, 208, 66};
    Gt4vImage picture(360, 88, 0);
    const Gt4vImage plate =
        DrawPlate(kPlate.w, kPlate.h, 0xFF302418, 0xFF806040, 0xFF140C06); // opaque: no rim shows through
    for (int y = 0; y < kPlate.h; ++y) {
        for (int x = 0; x < kPlate.w; ++x) {
            picture.At(kPlate.x + x, kPlate.y + y) = plate.pixels[size_t(y) * size_t(kPlate.w) + size_t(x)];
        }
    }
    return picture;
}

// The map screen's right panel: the land in small on a plate (a bare plate stood there as an
// empty dark box). The screen shows only the plate's top 151 rows, and the buttons of the panel
// stand from row 106 down: the map keeps above them.
Gt4vImage DrawMainSidePanel(Gt4vImage miniMap)
{
    constexpr int kW = 257, kH = 178, kTop = 8, kRoomH = 92;
    Gt4vImage panel = DrawPlate(kW, kH, 0xFF281C12, 0xFF9C7A48, 0xFF120A04);
    if (miniMap.width <= 0 || miniMap.height <= 0) {
        return panel;
    }
    // Kept in proportion, centred across.
    int h = kRoomH, w = kRoomH * miniMap.width / miniMap.height;
    if (w > kW - 16) {
        w = kW - 16;
        h = w * miniMap.height / miniMap.width;
    }
    const int x0 = (kW - w) / 2;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            panel.At(x0 + x, kTop + y) = miniMap.At(x * miniMap.width / w, y * miniMap.height / h);
        }
    }
    return panel;
}

Gt4vImage DrawMessageWindowFrame()
{
    DrawnPictures drawn;
    DrawMessageWindowPictures(drawn);
    return drawn[kImageMessageFrame];
}

} // namespace qvtool
