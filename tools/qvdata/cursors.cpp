// Cursor art from distance fields: every shape is a signed distance to its edge, so edges come
// out smooth at cursor size and each shape gets a dark rim that reads on any ground.
#include "tools/qvdata/cursors.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace qvtool {

namespace {

struct P {
    double x, y;
};

using Field = std::function<double(P)>;

double Length(P a)
{
    return std::hypot(a.x, a.y);
}

Field Circle(P c, double r)
{
    return [=](P p) { return Length(P{p.x - c.x, p.y - c.y}) - r; };
}

// A stroke from a to b with round ends.
Field Capsule(P a, P b, double r)
{
    return [=](P p) {
        const P pa{p.x - a.x, p.y - a.y};
        const P ba{b.x - a.x, b.y - a.y};
        const double h = std::clamp((pa.x * ba.x + pa.y * ba.y) / (ba.x * ba.x + ba.y * ba.y), 0.0, 1.0);
        return Length(P{pa.x - ba.x * h, pa.y - ba.y * h}) - r;
    };
}

// Any simple polygon: the distance to the nearest edge, negative inside (even-odd).
Field Polygon(std::vector<P> v)
{
    return [v](P p) {
        double d = 1e9;
        bool inside = false;
        for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
            const P e{v[j].x - v[i].x, v[j].y - v[i].y};
            const P w{p.x - v[i].x, p.y - v[i].y};
            const double h = std::clamp((w.x * e.x + w.y * e.y) / (e.x * e.x + e.y * e.y), 0.0, 1.0);
            d = std::min(d, Length(P{w.x - e.x * h, w.y - e.y * h}));
            if ((v[i].y > p.y) != (v[j].y > p.y) &&
                p.x < (v[j].x - v[i].x) * (p.y - v[i].y) / (v[j].y - v[i].y) + v[i].x) {
                inside = !inside;
            }
        }
        return inside ? -d : d;
    };
}

Field Union(Field a, Field b)
{
    return [=](P p) { return std::min(a(p), b(p)); };
}

struct Rgba {
    double r = 0, g = 0, b = 0, a = 0;
};

// Premultiplied canvas, one sample at each pixel's centre with a one-pixel soft edge.
class Canvas {
public:
    Canvas() : m_pixels(size_t(kCursorSide) * kCursorSide) {}

    // The shape in its colour over a rim of rimWidth pixels in the rim colour.
    void Draw(const Field& f, uint32_t fill, double rimWidth = 1.2, uint32_t rim = 0x101010)
    {
        for (int y = 0; y < kCursorSide; ++y) {
            for (int x = 0; x < kCursorSide; ++x) {
                const double d = f(P{x + 0.5, y + 0.5});
                if (rimWidth > 0) {
                    Over(x, y, rim, std::clamp(0.5 - (d - rimWidth), 0.0, 1.0));
                }
                Over(x, y, fill, std::clamp(0.5 - d, 0.0, 1.0));
            }
        }
    }

    std::vector<uint32_t> Pixels() const
    {
        std::vector<uint32_t> out;
        out.reserve(m_pixels.size());
        for (const Rgba& c : m_pixels) {
            const int a = int(std::lround(c.a * 255));
            if (a == 0) {
                out.push_back(0);
                continue;
            }
            auto channel = [&](double v) { return uint32_t(std::clamp(std::lround(v / c.a * 255), 0L, 255L)); };
            out.push_back(uint32_t(a) << 24 | channel(c.r) << 16 | channel(c.g) << 8 | channel(c.b));
        }
        return out;
    }

private:
    void Over(int x, int y, uint32_t rgb, double alpha)
    {
        if (alpha <= 0) {
            return;
        }
        Rgba& c = m_pixels[size_t(y) * kCursorSide + size_t(x)];
        const double k = 1.0 - alpha;
        c.r = double((rgb >> 16) & 0xFF) / 255 * alpha + c.r * k;
        c.g = double((rgb >> 8) & 0xFF) / 255 * alpha + c.g * k;
        c.b = double(rgb & 0xFF) / 255 * alpha + c.b * k;
        c.a = alpha + c.a * k;
    }

    std::vector<Rgba> m_pixels;
};

// The pointer: tip at (1, 1), scaled about the tip.
Field Arrow(double scale)
{
    const P kPoints[] = {{0, 0}, {0, 19}, {4.5, 14.8}, {8, 22.5}, {11.2, 21}, {7.8, 13.6}, {13.6, 13.6}};
    std::vector<P> v;
    for (P q : kPoints) {
        v.push_back(P{1.2 + q.x * scale, 1.2 + q.y * scale});
    }
    return Polygon(v);
}

constexpr P kBadge{22.5, 22.5};
constexpr double kBadgeRadius = 9.0;
constexpr uint32_t kWhite = 0xF8F8F0;

void DrawBadge(Canvas& c, uint32_t colour)
{
    c.Draw(Circle(kBadge, kBadgeRadius), colour, 1.0);
}

// Two crossed blades, points up, each with its guard and grip.
void DrawSwords(Canvas& c)
{
    const Field blades = Union(Capsule(P{27.6, 16.8}, P{19.8, 24.6}, 1.1), Capsule(P{17.4, 16.8}, P{25.2, 24.6}, 1.1));
    const Field guards = Union(Capsule(P{17.6, 23.4}, P{21.0, 26.8}, 0.9), Capsule(P{27.4, 23.4}, P{24.0, 26.8}, 0.9));
    const Field grips = Union(Capsule(P{19.3, 25.1}, P{17.2, 27.2}, 0.9), Capsule(P{25.7, 25.1}, P{27.8, 27.2}, 0.9));
    c.Draw(blades, kWhite, 0.8);
    c.Draw(grips, 0x804020, 0.7);
    c.Draw(guards, 0xE8C040, 0.7);
}

// A mallet: a wide head over a short haft.
void DrawMallet(Canvas& c)
{
    c.Draw(Capsule(P{20.0, 20.0}, P{27.0, 27.5}, 1.2), 0xC89050, 0.8);
    c.Draw(Polygon({{15.5, 21.0}, {21.0, 15.5}, {24.5, 19.0}, {19.0, 24.5}}), kWhite, 0.8);
}

// A pole with a pennant flying to the right.
void DrawPennant(Canvas& c)
{
    c.Draw(Capsule(P{18.5, 16.0}, P{18.5, 29.0}, 0.9), kWhite, 0.8);
    c.Draw(Polygon({{19.3, 16.0}, {28.5, 19.0}, {19.3, 22.5}}), 0xF0C830, 0.8);
}

// A camp tent with its door.
void DrawTent(Canvas& c)
{
    c.Draw(Polygon({{22.5, 15.5}, {29.5, 28.0}, {15.5, 28.0}}), kWhite, 0.8);
    c.Draw(Polygon({{22.5, 21.0}, {25.0, 28.0}, {20.0, 28.0}}), 0x3050A0, 0);
}

// A flat ring on the ground with an arrow coming down into it.
void DrawDestination(Canvas& c)
{
    const Field ring = [](P p) {
        const P q{p.x - 22.5, (p.y - 26.0) * 2.0};
        return (std::abs(Length(q) - 5.0) - 1.4) / 1.6;
    };
    c.Draw(ring, kWhite, 0.7);
    c.Draw(Union(Capsule(P{22.5, 15.0}, P{22.5, 20.0}, 1.3), Polygon({{18.5, 19.5}, {26.5, 19.5}, {22.5, 25.0}})),
           kWhite, 0.7);
}

// The move cursor over a popup window that can be dragged: four arrowheads about a centre dot,
// the hot spot in the middle.
void DrawMoveCross(Canvas& c)
{
    constexpr double kMid = 15.5, kReach = 14.0, kHead = 5.0, kStem = 1.2;
    Field cross = Union(Capsule(P{kMid, kMid - kReach + kHead}, P{kMid, kMid + kReach - kHead}, kStem),
                        Capsule(P{kMid - kReach + kHead, kMid}, P{kMid + kReach - kHead, kMid}, kStem));
    cross = Union(
        cross,
        Polygon({{kMid, kMid - kReach}, {kMid + kHead, kMid - kReach + kHead}, {kMid - kHead, kMid - kReach + kHead}}));
    cross = Union(
        cross,
        Polygon({{kMid, kMid + kReach}, {kMid - kHead, kMid + kReach - kHead}, {kMid + kHead, kMid + kReach - kHead}}));
    cross = Union(
        cross,
        Polygon({{kMid - kReach, kMid}, {kMid - kReach + kHead, kMid - kHead}, {kMid - kReach + kHead, kMid + kHead}}));
    cross = Union(
        cross,
        Polygon({{kMid + kReach, kMid}, {kMid + kReach - kHead, kMid + kHead}, {kMid + kReach - kHead, kMid - kHead}}));
    c.Draw(cross, kWhite, 1.3);
    c.Draw(Circle(P{kMid, kMid}, 2.4), 0x3050A0, 0.8);
}

struct Shape {
    int resource;
    uint32_t badge;
    void (*emblem)(Canvas&);
};

constexpr Shape kShapes[] = {
    {138, 0xC02828, DrawSwords},      // an enemy unit: attack
    {134, 0xD07018, DrawMallet},      // an enemy gate: break it
    {135, 0x902040, DrawPennant},     // the enemy's camp: take it
    {136, 0x2858C0, DrawTent},        // the own camp: go back into it
    {137, 0x2A9040, DrawDestination}, // open ground of the own camp: march in
};

} // namespace

CursorPicture DrawCursorPicture(int resource)
{
    CursorPicture picture;
    picture.resource = resource;
    picture.width = kCursorSide;
    picture.height = kCursorSide;
    picture.hotX = 1;
    picture.hotY = 1;
    Canvas c;
    if (resource == kMoveCursor) {
        picture.hotX = 15;
        picture.hotY = 15;
        DrawMoveCross(c);
        picture.pixels = c.Pixels();
        return picture;
    }
    const Shape* shape = nullptr;
    for (const Shape& s : kShapes) {
        shape = s.resource == resource ? &s : shape;
    }
    if (shape == nullptr) {
        c.Draw(Arrow(1.0), kWhite, 1.3);
    } else {
        DrawBadge(c, shape->badge);
        shape->emblem(c);
        c.Draw(Arrow(0.78), kWhite, 1.3);
    }
    picture.pixels = c.Pixels();
    return picture;
}

std::vector<uint8_t> MakeCursorFile()
{
    std::vector<CursorPicture> pictures{DrawCursorPicture(129), DrawCursorPicture(kMoveCursor)};
    for (const Shape& s : kShapes) {
        pictures.push_back(DrawCursorPicture(s.resource));
    }
    return WriteCursorFile(pictures);
}

} // namespace qvtool
