/*
 * Draws the guide pictures from code and stores each as bare pixel bytes under its resource
 * number. MakeGuidePictureResources walks the picture table, gets the number from
 * GuidePictureResourceId, and has DrawGuidePicture paint parchment, caption band, motif, frames
 * and lettering in that order, later paint covering earlier. DrawMotif composes each scene from
 * the Sketch shapes, which all end in the clipped Put. The scenes use fixed pixel coordinates, so
 * they do not follow a change of picture size.
 */
#include "tools/qvdata/guide_pictures.h"

#include <algorithm>
#include <cstdlib>

#include "host/bytes.h"
#include "tools/qvdata/gt4v_writer.h"
#include "tools/qvdata/lettering.h"

namespace qvtool {
namespace {

constexpr int kW = kGuidePictureWidth;
constexpr int kH = kGuidePictureHeight;
constexpr int kBandHeight = 56; // the caption band across the top
constexpr int kCaptionCell = 28;

constexpr uint32_t kInk = 0xFF3A2A1A;
constexpr uint32_t kGold = 0xFFC8A050;
// Most scenes index this directly, up to entry 4, and DrawMap wraps by 5, so it must keep at least
// five colours.
constexpr uint32_t kForceColours[] = {0xFFB03028, 0xFF2858B0, 0xFF30904A, 0xFFC09A28, 0xFF7A3A9A};

// a toward b by t / n, per channel.
uint32_t Mix(uint32_t a, uint32_t b, int t, int n)
{
    // Works in signed int because b's channel may be the smaller one. t must stay within 0 to n,
    // or a channel leaves its byte and spoils its neighbours. Red 0xB0 toward 0xC8 by 2 / 5 is 176
    // + 48 / 5 = 185.
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int ca = int((a >> shift) & 0xFF), cb = int((b >> shift) & 0xFF);
        out |= uint32_t(ca + (cb - ca) * t / n) << shift;
    }
    return out;
}

// Everything the sketches need: rectangles, discs, rings and thick lines.
struct Sketch {
    Gt4vImage image{kW, kH};

    // Gt4vImage::At does not check its arguments, so this test is what lets the other shapes run
    // over the edge of the picture.
    void Put(int x, int y, uint32_t c)
    {
        if (x >= 0 && y >= 0 && x < kW && y < kH) {
            image.At(x, y) = c;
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
    // The border grows inward: all t pixels lie inside the w x h rectangle.
    void Frame(int x0, int y0, int w, int h, int t, uint32_t c)
    {
        Fill(x0, y0, w, t, c);
        Fill(x0, y0 + h - t, w, t, c);
        Fill(x0, y0, t, h, c);
        Fill(x0 + w - t, y0, t, h, c);
    }
    // Spans 2 * r + 1 pixels each way around the centre; radius 0 is a single pixel.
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
    // The outer radius is included and the inner one is not: radius 10 with thickness 2 paints
    // squared distances 65 to 100 and leaves the middle as it was.
    void Ring(int cx, int cy, int r, int t, uint32_t c)
    {
        for (int y = -r; y <= r; ++y) {
            for (int x = -r; x <= r; ++x) {
                const int d = x * x + y * y;
                if (d <= r * r && d > (r - t) * (r - t)) {
                    Put(cx + x, cy + y, c);
                }
            }
        }
    }
    // Stamps discs along the longer axis, so neighbouring centres are at most one pixel apart on
    // each axis and no gaps appear. The floor of 1 step keeps a zero-length line from dividing by
    // zero. Thickness is 2 * (t / 2) + 1, so t = 4 draws 5 pixels wide.
    void Line(int x0, int y0, int x1, int y1, int t, uint32_t c)
    {
        const int steps = std::max({std::abs(x1 - x0), std::abs(y1 - y0), 1});
        for (int i = 0; i <= steps; ++i) {
            Disc(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps, t / 2, c);
        }
    }
    // An arrow from (x0, y0) to (x1, y1) with its head at the end.
    void Arrow(int x0, int y0, int x1, int y1, uint32_t c)
    {
        Line(x0, y0, x1, y1, 8, c);
        const int dx = x1 - x0, dy = y1 - y0;
        // This is the sum of both distances, not the true length, so the head is full size on
        // level and upright arrows and smaller on slanted ones. From (180, 260) to (360, 260) the
        // barbs end at (336, 274) and (336, 246).
        const int len = std::max(std::abs(dx) + std::abs(dy), 1);
        const int bx = x1 - dx * 24 / len, by = y1 - dy * 24 / len;
        Line(x1, y1, bx - dy * 14 / len, by + dx * 14 / len, 8, c);
        Line(x1, y1, bx + dy * 14 / len, by - dx * 14 / len, 8, c);
    }
    // x is the middle and foot the row just below the figure. The head takes the top two sevenths
    // and the body widens downward: at height 70 the head radius is 10 and the half width runs
    // from 5 to 14.
    void Person(int x, int foot, int height, uint32_t c)
    {
        const int head = height / 7;
        Disc(x, foot - height + head, head, c);
        for (int y = foot - height + 2 * head; y < foot; ++y) {
            const int half = head / 2 + (y - (foot - height + 2 * head)) * head / std::max(height - 2 * head, 1);
            Fill(x - half, y, 2 * half + 1, 1, c);
        }
    }
    // x is the left wall and foot the row below the house. The roof adds h / 2 rows above the
    // walls, so h = 40 needs 60 rows.
    void House(int x, int foot, int w, int h, uint32_t wall, uint32_t roof)
    {
        Fill(x, foot - h, w, h, wall);
        for (int i = 0; i < h / 2; ++i) { // the roof, wider than the walls
            Fill(x - 8 + i, foot - h - h / 2 + i, w + 16 - 2 * i, 1, roof);
        }
        Fill(x + w / 2 - w / 8, foot - h / 2, w / 4, h / 2, 0xFF2A1C10);
    }
    void Banner(int x, int foot, int height, uint32_t cloth)
    {
        Fill(x, foot - height, 4, height, 0xFF2A1C10);
        Fill(x + 4, foot - height + 4, 40, height / 2, cloth);
    }
};

enum class Motif {
    Map,
    SelectCity,
    OfficerList,
    FacilityList,
    ReturnMark,
    CityView,
    Office,
    MarketField,
    Barracks,
    Corps,
    Policy,
    Scroll,
    Talks,
    Scales,
    Coins,
    Target,
    TroopBars,
    Food,
    Final,
    March,
    Advance,
    Assign,
    Petition,
    Units,
    Touch,
    Sighted,
    Select,
    TouchMarch,
    Tactic,
    Plan,
    Gate,
    CommandWindow,
    Overview,
    Council,
};

// An entry's place in the table below decides its resource number, so entries cannot be reordered
// or inserted freely. DrawMotif reads touch for Units and Select alone; TouchMarch draws the
// finger whatever the flag says.
struct GuidePicture {
    const char32_t* caption;
    Motif motif;
    bool touch; // the finger instead of the pointer
};

// clang-format off
const GuidePicture kGuidePictures[kGuidePictureCount] = {
    {U"天下の地図", Motif::Map, false},          {U"都市を選ぶ", Motif::SelectCity, false},
    {U"家臣の一覧", Motif::OfficerList, false},  {U"施設の一覧", Motif::FacilityList, false},
    {U"地図へ戻る", Motif::ReturnMark, false},   {U"都市の画面", Motif::CityView, false},
    {U"施設の命令", Motif::FacilityList, false}, {U"施設を建てる", Motif::Office, false},
    {U"政庁", Motif::Office, false},             {U"市場と田畑", Motif::MarketField, false},
    {U"兵舎", Motif::Barracks, false},           {U"軍団を分ける", Motif::Corps, false},
    {U"軍団の方針", Motif::Policy, false},       {U"秘策", Motif::Scroll, false},
    {U"交渉の種類", Motif::Talks, false},        {U"交渉の成否", Motif::Scales, false},
    {U"家臣の俸禄", Motif::Coins, false},        {U"攻める都市", Motif::Target, false},
    {U"兵の割り振り", Motif::TroopBars, false},  {U"兵糧", Motif::Food, false},
    {U"天下統一へ", Motif::Final, false},        {U"出陣", Motif::March, false},
    {U"月を進める", Motif::Advance, false},      {U"家臣を配する", Motif::Assign, false},
    {U"家臣の願い出", Motif::Petition, false},   {U"部隊を動かす", Motif::Units, false},
    {U"部隊を動かす", Motif::Units, true},       {U"敵を見つけた", Motif::Sighted, false},
    {U"部隊を選ぶ", Motif::Select, false},       {U"部隊を選ぶ", Motif::Select, true},
    {U"行き先を示す", Motif::TouchMarch, true},  {U"戦法", Motif::Tactic, false},
    {U"作戦", Motif::Plan, false},               {U"城門と本陣", Motif::Gate, false},
    {U"命令の窓", Motif::CommandWindow, false},  {U"戦況を見る", Motif::Overview, false},
    {U"軍議", Motif::Council, false},
};
// clang-format on

// The country in five territories with their cities and roads.
void DrawMap(Sketch& s, int highlight)
{
    s.Fill(40, 76, 452, 300, 0xFF8AB0C8); // the sea
    const int sites[10][2] = {{110, 140}, {190, 120}, {270, 150}, {360, 120}, {430, 170},
                              {130, 250}, {220, 230}, {310, 260}, {400, 270}, {250, 330}};
    for (int i = 0; i < 10; ++i) { // the land under each city, in its owner's colour
        s.Disc(sites[i][0], sites[i][1], 52, 0xFFC8B888);
    }
    // A second pass, because the land discs overlap their neighbours: cities 0 and 1 are about 82
    // pixels apart, and land drawn in the same pass would cut into the territory painted before
    // it.
    for (int i = 0; i < 10; ++i) {
        s.Disc(sites[i][0], sites[i][1], 40, Mix(kForceColours[i % 5], 0xFFC8B888, 2, 5));
    }
    for (int i = 0; i + 1 < 10; ++i) {
        s.Line(sites[i][0], sites[i][1], sites[i + 1][0], sites[i + 1][1], 4, 0xFF6A5030);
    }
    // City marks come after the roads so that the road ends stay hidden beneath them.
    for (int i = 0; i < 10; ++i) {
        s.Disc(sites[i][0], sites[i][1], 10, i == highlight ? 0xFFFFF0A0 : 0xFFF0E8D0);
        s.Ring(sites[i][0], sites[i][1], 10, 2, kInk);
    }
    if (highlight >= 0) {
        s.Ring(sites[highlight][0], sites[highlight][1], 28, 5, 0xFFFFE040);
    }
}

// (x, y) is the point being shown: the tip of the arrow, or the centre of the ripple with the
// finger below and to the right of it.
void DrawPointer(Sketch& s, int x, int y, bool touch)
{
    if (touch) { // a fingertip pressing the screen, with its ripple
        s.Ring(x, y, 22, 3, 0xFFFFFFFF);
        s.Disc(x + 10, y + 26, 12, 0xFFE8C0A0);
        s.Fill(x + 2, y + 30, 18, 40, 0xFFE8C0A0);
        return;
    }
    for (int i = 0; i < 34; ++i) { // the arrow pointer
        s.Fill(x, y + i, i * 2 / 3 + 1, 1, i > 30 ? kInk : 0xFFFFFFFF);
        s.Put(x, y + i, kInk);
        s.Put(x + i * 2 / 3, y + i, kInk);
    }
}

void DrawUnits(Sketch& s, int x, int y, uint32_t colour, int count)
{
    // Units stand 56 pixels apart. A block is 44 wide and its banner reaches 48 pixels from the
    // block's left edge, so neighbours stay clear of each other.
    for (int i = 0; i < count; ++i) {
        s.Fill(x + i * 56, y, 44, 28, colour);
        s.Frame(x + i * 56, y, 44, 28, 2, kInk);
        s.Banner(x + i * 56 + 4, y, 30, colour);
    }
}

void DrawMotif(Sketch& s, const GuidePicture& p)
{
    // There is no default case, so a compiler that checks enum switches can point out a motif left
    // without a drawing.
    switch (p.motif) {
    case Motif::Map:
        DrawMap(s, -1);
        break;
    case Motif::SelectCity:
        DrawMap(s, 2);
        s.Banner(262, 140, 60, kForceColours[0]);
        DrawPointer(s, 290, 166, false);
        break;
    case Motif::Target:
        // City 7 lies at (310, 260), where both hair lines cross and the ring is centred.
        DrawMap(s, 7);
        s.Line(310, 200, 310, 320, 4, 0xFFC02018);
        s.Line(250, 260, 370, 260, 4, 0xFFC02018);
        s.Ring(310, 260, 44, 5, 0xFFC02018);
        break;
    case Motif::OfficerList:
    case Motif::Policy:
    case Motif::CommandWindow: {
        // The list indexes kForceColours by row, so it cannot have more than five rows. Five rows
        // are 52 pixels apart, three are 86.
        const int rows = p.motif == Motif::Policy ? 3 : 5;
        s.Fill(60, 80, 412, 290, 0xFF2A2018);
        s.Frame(60, 80, 412, 290, 4, kGold);
        for (int r = 0; r < rows; ++r) {
            const int y = 100 + r * (260 / rows);
            if (p.motif == Motif::OfficerList) {
                s.Disc(100, y + 18, 18, 0xFFD8B890);
                s.Fill(136, y + 8, 120, 8, 0xFFE8E0D0);
                s.Fill(136, y + 24, 60 + r * 40, 10, kForceColours[r]);
            } else {
                s.Fill(90, y, 352, 60, r == 1 ? 0xFF8A6A30 : 0xFF4A3A28);
                s.Frame(90, y, 352, 60, 3, kGold);
            }
        }
        if (p.motif == Motif::CommandWindow) {
            // The second row, the highlighted one, starts at 100 + 52 = 152, so the pointer's tip
            // at y 200 falls on it.
            DrawPointer(s, 300, 200, false);
        }
        break;
    }
    case Motif::FacilityList:
        for (int i = 0; i < 6; ++i) {
            // Three columns by two rows, 130 pixels apart: lot 4 lands at (210, 230).
            const int x = 80 + (i % 3) * 130, y = 100 + (i / 3) * 130;
            s.Fill(x, y, 110, 110, i == 5 ? 0xFFE0D4B8 : 0xFF6A5038);
            s.Frame(x, y, 110, 110, 3, kInk);
            if (i == 5) { // the empty lot, ready for a new building
                s.Fill(x + 50, y + 25, 10, 60, kInk);
                s.Fill(x + 25, y + 50, 60, 10, kInk);
            } else {
                s.House(x + 25, y + 95, 60, 40, 0xFFE8DCC0, 0xFF3A3A48);
            }
        }
        break;
    case Motif::ReturnMark:
        s.Ring(266, 230, 110, 14, 0xFF2858B0);
        s.Fill(140, 220, 130, 140, 0xFFE8DCC0); // open the ring into a returning arc
        // Drawn after the rectangle, which would otherwise wipe it out.
        s.Arrow(200, 250, 160, 200, 0xFF2858B0);
        break;
    case Motif::CityView:
    case Motif::Office:
    case Motif::Assign:
        s.Fill(40, 300, 452, 80, 0xFF8A9A60);
        if (p.motif == Motif::CityView) {
            for (int i = 0; i < 4; ++i) {
                s.House(70 + i * 110, 320, 80, 60 + (i % 2) * 20, 0xFFE8DCC0, 0xFF3A3A48);
            }
        } else {
            s.House(90, 330, 170, 120, 0xFFE8DCC0, 0xFF5A2A20);
            s.Person(p.motif == Motif::Office ? 175 : 400, 330, 90, 0xFF2A1C30);
            if (p.motif == Motif::Assign) {
                s.Arrow(360, 280, 280, 280, 0xFFC02018);
            }
        }
        break;
    case Motif::MarketField:
        for (int i = 0; i < 5; ++i) { // coins on the left, rows of rice on the right
            s.Disc(130, 320 - i * 26, 50, 0xFFD8B040);
            s.Ring(130, 320 - i * 26, 50, 3, 0xFF8A6A20);
        }
        for (int r = 0; r < 6; ++r) {
            s.Fill(270, 110 + r * 44, 210, 24, 0xFF5A9A40);
        }
        break;
    case Motif::Barracks:
        for (int r = 0; r < 3; ++r) {
            for (int i = 0; i < 7; ++i) {
                // The middle rank is shifted by 30, half the spacing, so its men stand between
                // those of the other two.
                const int x = 80 + i * 60 + (r % 2) * 30, foot = 180 + r * 90;
                s.Person(x, foot, 70, 0xFF3A2A20);
                s.Line(x + 14, foot - 80, x + 14, foot, 3, 0xFF6A5030); // the spear
            }
        }
        break;
    case Motif::Corps:
        s.Disc(266, 120, 34, kForceColours[0]);
        for (int i = 0; i < 3; ++i) {
            // The discs follow their lines and cover the line ends; the three lower ones use force
            // colours 1 to 3.
            s.Line(266, 150, 120 + i * 146, 290, 6, kInk);
            s.Disc(120 + i * 146, 300, 30, kForceColours[i + 1]);
        }
        break;
    case Motif::Scroll:
    case Motif::Plan:
        s.Fill(110, 130, 312, 200, 0xFFF4ECD8);
        s.Fill(96, 120, 20, 220, 0xFF7A4A20);
        s.Fill(416, 120, 20, 220, 0xFF7A4A20);
        for (int r = 0; r < 5; ++r) {
            s.Fill(140, 150 + r * 34, 252 - (r % 2) * 60, 8, kInk);
        }
        if (p.motif == Motif::Plan) {
            s.Arrow(160, 300, 360, 180, 0xFFC02018);
        }
        break;
    case Motif::Talks:
    case Motif::Council:
        s.Fill(150, 250, 232, 30, 0xFF6A4A28); // the table
        s.Person(110, 330, 150, kForceColours[0]);
        s.Person(422, 330, 150, kForceColours[1]);
        if (p.motif == Motif::Council) {
            s.Person(266, 240, 110, kForceColours[0]);
            // Painted after the middle figure, whose feet end at row 240, so the sheet hides the
            // lowest part of it.
            s.Fill(200, 230, 132, 16, 0xFFF4ECD8); // the map spread on it
        }
        break;
    case Motif::Scales:
        s.Fill(262, 110, 8, 240, kInk);
        s.Line(130, 170, 402, 140, 6, kInk);
        // Each pan hangs 30 pixels below its end of the tilted beam, so changing the tilt means
        // moving the pans as well.
        s.Disc(130, 200, 44, 0xFFD8B040);
        s.Disc(402, 170, 44, 0xFF8AB0C8);
        s.Fill(200, 350, 132, 16, kInk);
        break;
    case Motif::Coins:
        for (int i = 0; i < 6; ++i) {
            s.Disc(160 + (i % 2) * 30, 330 - i * 24, 46, 0xFFD8B040);
            s.Ring(160 + (i % 2) * 30, 330 - i * 24, 46, 3, 0xFF8A6A20);
        }
        s.Person(380, 360, 200, 0xFF2A3A5A);
        break;
    case Motif::TroopBars:
        for (int r = 0; r < 5; ++r) {
            s.Disc(90, 110 + r * 56, 20, 0xFFD8B890);
            // The product modulo 5 shuffles the lengths into 80, 200, 320, 140 and 260, all
            // shorter than the 340 pixel frame.
            s.Fill(124, 98 + r * 56, 80 + ((r * 7) % 5) * 60, 26, kForceColours[r]);
            s.Frame(124, 98 + r * 56, 340, 26, 2, kInk);
        }
        break;
    case Motif::Food:
        for (int i = 0; i < 6; ++i) {
            const int x = 130 + (i % 3) * 130, y = 320 - (i / 3) * 100;
            s.Disc(x, y, 50, 0xFFC8A870);
            s.Fill(x - 14, y - 62, 28, 20, 0xFF8A6A40);
        }
        break;
    case Motif::Final:
        // The largest disc goes first and each smaller, brighter one lands on top. Ten steps never
        // take a channel below zero, so subtracting from the whole colour word borrows nothing
        // between channels: the outermost disc is 0xFFAF4050.
        for (int r = 120; r > 0; r -= 12) {
            s.Disc(266, 300, r, 0xFFFFE0A0 - uint32_t(r / 12) * 0x00081008u);
        }
        // The ground starts at the discs' centre row and covers their lower half.
        s.Fill(40, 300, 452, 88, 0xFF3A2A2A);
        s.House(196, 320, 140, 90, 0xFFE8DCC0, 0xFF2A2A38);
        break;
    case Motif::Touch:
        DrawMap(s, -1);
        DrawPointer(s, 266, 200, true);
        break;
    case Motif::March:
    case Motif::TouchMarch:
        s.House(60, 330, 100, 70, 0xFFE8DCC0, kForceColours[1]);
        s.House(380, 330, 100, 70, 0xFFE8DCC0, kForceColours[0]);
        s.Arrow(180, 260, 360, 260, 0xFFC02018);
        DrawUnits(s, 190, 290, kForceColours[1], 3);
        if (p.motif == Motif::TouchMarch) {
            DrawPointer(s, 420, 200, true);
        }
        break;
    case Motif::Advance:
        s.Fill(150, 90, 232, 270, 0xFFF4ECD8);
        s.Frame(150, 90, 232, 270, 4, kInk);
        s.Fill(150, 90, 232, 50, 0xFFB03028);
        s.Arrow(400, 230, 480, 230, 0xFFC02018);
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 5; ++c) {
                s.Fill(170 + c * 40, 160 + r * 46, 28, 28, 0xFFD0C098);
            }
        }
        break;
    case Motif::Petition:
        s.Fill(130, 110, 272, 240, 0xFFF4ECD8);
        // Both fold lines meet at x = 130 + 272 / 2 = 266, the middle of the sheet.
        s.Line(130, 110, 266, 220, 4, kInk);
        s.Line(402, 110, 266, 220, 4, kInk);
        s.Frame(130, 110, 272, 240, 4, kInk);
        s.Disc(266, 280, 26, 0xFFB03028); // the seal
        break;
    case Motif::Units:
    case Motif::Overview:
        // The field has to be painted first, since it fills nearly the whole scene.
        s.Fill(40, 76, 452, 300, 0xFF7A9A58);
        DrawUnits(s, 80, 300, kForceColours[1], 3);
        DrawUnits(s, 280, 120, kForceColours[0], 3);
        if (p.motif == Motif::Units) {
            s.Arrow(130, 290, 240, 190, 0xFFFFFFFF);
            DrawPointer(s, 250, 180, p.touch);
        }
        break;
    case Motif::Sighted:
        s.Fill(40, 76, 452, 300, 0xFF7A9A58);
        DrawUnits(s, 300, 130, kForceColours[0], 2);
        s.Disc(160, 280, 60, 0xFFF4ECD8); // the eye
        s.Disc(160, 280, 26, 0xFF2A1C10);
        s.Ring(360, 144, 70, 5, 0xFFC02018);
        break;
    case Motif::Select:
        s.Fill(40, 76, 452, 300, 0xFF7A9A58);
        DrawUnits(s, 120, 200, kForceColours[1], 3);
        // Dashes are 12 pixels long with gaps of 12; the last starts at 288 and ends flush with
        // the right side at 299. The pointer sits at the lower right corner, where such a drag
        // would end.
        for (int x = 96; x < 300; x += 24) { // the dashed box drawn around them
            s.Fill(x, 170, 12, 4, 0xFFFFFFFF);
            s.Fill(x, 256, 12, 4, 0xFFFFFFFF);
        }
        s.Fill(96, 170, 4, 90, 0xFFFFFFFF);
        s.Fill(296, 170, 4, 90, 0xFFFFFFFF);
        DrawPointer(s, 300, 260, p.touch);
        break;
    case Motif::Tactic:
        s.Fill(40, 76, 452, 300, 0xFF7A9A58);
        for (int i = 0; i < 12; ++i) { // the burst of a tactic
            // Twelve directions 30 degrees apart at radius 100, rounded to whole pixels: (87, 50)
            // is 30 degrees. The disc drawn afterwards covers the inner 40 pixels of each ray.
            static const int kDx[12] = {100, 87, 50, 0, -50, -87, -100, -87, -50, 0, 50, 87};
            static const int kDy[12] = {0, 50, 87, 100, 87, 50, 0, -50, -87, -100, -87, -50};
            s.Line(266, 226, 266 + kDx[i], 226 + kDy[i], 10, 0xFFFFD040);
        }
        s.Disc(266, 226, 40, 0xFFFFF0C0);
        break;
    case Motif::Gate:
        s.Fill(40, 160, 452, 216, 0xFF6A6058);
        s.Fill(196, 220, 140, 156, 0xFF1A140E);
        s.Fill(180, 130, 172, 30, 0xFF2A2220);
        s.Arrow(100, 340, 190, 290, 0xFFC02018);
        break;
    }
}

Gt4vImage DrawGuidePicture(const GuidePicture& p, const std::string& fontPath)
{
    Sketch s;
    for (int y = 0; y < kH; ++y) { // parchment, darker toward the foot
        // Runs from 0 at the top to 39 at the foot, below the smallest base channel 0xC0, so the
        // unsigned subtractions cannot wrap.
        const uint32_t shade = uint32_t(y * 40 / kH);
        const uint32_t c = 0xFF000000u | (0xE8u - shade) << 16 | (0xDCu - shade) << 8 | (0xC0u - shade);
        s.Fill(0, y, kW, 1, c);
    }
    s.Fill(0, 0, kW, kBandHeight, 0xFF2A1C12);
    s.Fill(0, kBandHeight - 3, kW, 3, kGold);
    DrawMotif(s, p);
    // The frames follow the motif so that no scene can paint over the border.
    s.Frame(0, 0, kW, kH, 4, 0xFF1E140C);
    s.Frame(4, 4, kW - 8, kH - 8, 2, kGold);
    std::u32string caption(p.caption);
    // Centring counts one full cell per character, which holds because the caption is UTF-32: five
    // characters take 140 pixels.
    const int width = kCaptionCell * int(caption.size());
    DrawLettering(s.image, fontPath, caption, kCaptionCell, (kW - width) / 2, (kBandHeight - kCaptionCell) / 2,
                  0xF8ECD0);
    return s.image;
}

} // namespace

// Three number ranges: 0 to 24 give 1313 to 1337, 25 to 35 give 481 to 491, and 36 gives 511. An
// index outside the table gives -1.
int GuidePictureResourceId(int index)
{
    if (index < 0 || index >= kGuidePictureCount) {
        return -1;
    }
    return index <= 24 ? 1313 + index : index <= 35 ? 481 + (index - 25) : 511;
}

// Stops at the first number already present in either map and names it in error; pictures added
// before that stay in stored. Since finished pictures go into stored too, two indexes sharing a
// number would also be caught.
bool MakeGuidePictureResources(const std::map<int, std::vector<uint8_t>>& compressed,
                               std::map<int, std::vector<uint8_t>>& stored, const std::string& fontPath,
                               std::string& error)
{
    for (int index = 0; index < kGuidePictureCount; ++index) {
        const int id = GuidePictureResourceId(index);
        if (compressed.count(id) != 0 || stored.count(id) != 0) {
            error = "guide picture " + std::to_string(index) + ": resource " + std::to_string(id) + " is taken";
            return false;
        }
        const Gt4vImage image = DrawGuidePicture(kGuidePictures[index], fontPath);
        // The bytes are B, G, R, A for each pixel, rows top-down, with no header, so the size is
        // not recorded in the resource.
        std::vector<uint8_t>& out = stored[id];
        out.reserve(image.pixels.size() * 4);
        for (uint32_t px : image.pixels) {
            host::AppendLE32(out, px);
        }
    }
    return true;
}

} // namespace qvtool
