/*
 * Paints colours, soft-edged shapes and text coverage into an ARGB buffer that the caller supplies
 * and the canvas neither allocates nor frees. Each shape clips its bounding box to the frame,
 * works out how much of a pixel it covers, turns that into an alpha and hands it to Blend. Clear,
 * Gradient, opaque rectangles and Fade write their pixels directly instead. There is no depth, so
 * the order of calls is the order of layers. Lettering keeps its coverage apart from any canvas,
 * so one made line can be drawn many times in different colours and stages of reveal.
 */
#include "tools/sound/movie_canvas.h"

#include <algorithm>
#include <cmath>

#include "tools/fontgen/glyph_font.h"

namespace qvsound {

float Clamp01(float v)
{
    return std::clamp(v, 0.0f, 1.0f);
}

float Ease(float t)
{
    t = Clamp01(t);
    return t * t * (3 - 2 * t);
}

// Half a sine wave over a..b. An empty interval (a equal to b) always meets the first test, so the
// division never sees zero.
float Bump(float t, float a, float b)
{
    return t <= a || t >= b ? 0.0f : std::sin(kPi * (t - a) / (b - a));
}

// Multiplies each colour channel and holds it to 0..255, so a factor above 1 brightens without
// spilling into the next channel: 200 at 1.5 gives 255, not 300. The input's alpha is dropped and
// the result is opaque.
uint32_t Scale(uint32_t colour, float f)
{
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8) {
        out |= uint32_t(std::clamp(float((colour >> shift) & 0xFF) * f, 0.0f, 255.0f)) << shift;
    }
    return out;
}

uint32_t Mix(uint32_t a, uint32_t b, float f)
{
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8) {
        const float x = float((a >> shift) & 0xFF), y = float((b >> shift) & 0xFF);
        // Adding 0.5 rounds to the nearest step: halfway from 0 to 255 is 127.5 and comes out as
        // 128.
        out |= uint32_t(x + (y - x) * Clamp01(f) + 0.5f) << shift;
    }
    return out;
}

// The bounds test makes it legal to pass pixels outside the frame, which Lettering::Draw relies on
// because it does no clipping. The stored pixel is always opaque; the alpha byte of the colour is
// ignored and only the alpha argument counts.
void Canvas::Blend(int x, int y, uint32_t colour, float alpha)
{
    if (x < 0 || y < 0 || x >= width || y >= height || alpha <= 0) {
        return;
    }
    uint32_t& p = argb[size_t(y) * size_t(width) + size_t(x)];
    const float a = std::min(alpha, 1.0f);
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8) {
        const float src = float((colour >> shift) & 0xFF);
        const float dst = float((p >> shift) & 0xFF);
        out |= uint32_t(dst + (src - dst) * a + 0.5f) << shift;
    }
    p = out;
}

void Canvas::Clear(uint32_t colour)
{
    std::fill(argb, argb + size_t(width) * size_t(height), colour | 0xFF000000u);
}

void Canvas::Gradient(float y0, float y1, uint32_t top, uint32_t bottom)
{
    const int a = std::max(0, int(y0)), b = std::min(height, int(std::ceil(y1)));
    for (int y = a; y < b; ++y) {
        // The divisor is at least 1, so a band of no height cannot divide by zero. Mix clamps the
        // fraction, so a first row that begins slightly above y0 simply takes the top colour.
        const uint32_t colour = Mix(top, bottom, (float(y) - y0) / std::max(1.0f, y1 - y0));
        std::fill(argb + size_t(y) * size_t(width), argb + size_t(y + 1) * size_t(width), colour);
    }
}

void Canvas::Rect(float x0, float y0, float x1, float y1, uint32_t colour, float alpha)
{
    // Corners may come in either order. Edges are rounded to whole pixels, so rectangles sharing a
    // coordinate meet without a gap or an overlap.
    const int xa = std::max(0, int(std::lround(std::min(x0, x1)))),
              xb = std::min(width, int(std::lround(std::max(x0, x1))));
    const int ya = std::max(0, int(std::lround(std::min(y0, y1)))),
              yb = std::min(height, int(std::lround(std::max(y0, y1))));
    // Needed before the fill below: a rectangle wholly beside the frame would give std::fill an
    // end before its start.
    if (xa >= xb) {
        return;
    }
    for (int y = ya; y < yb; ++y) {
        if (alpha >= 1) {
            std::fill(argb + size_t(y) * size_t(width) + size_t(xa), argb + size_t(y) * size_t(width) + size_t(xb),
                      colour | 0xFF000000u);
            continue;
        }
        for (int x = xa; x < xb; ++x) {
            Blend(x, y, colour, alpha);
        }
    }
}

void Canvas::Ellipse(float cx, float cy, float rx, float ry, uint32_t colour, float alpha)
{
    if (rx <= 0 || ry <= 0) {
        return;
    }
    for (int y = std::max(0, int(cy - ry) - 1); y <= std::min(height - 1, int(cy + ry) + 1); ++y) {
        for (int x = std::max(0, int(cx - rx) - 1); x <= std::min(width - 1, int(cx + rx) + 1); ++x) {
            const float dx = (float(x) + 0.5f - cx) / rx, dy = (float(y) + 0.5f - cy) / ry;
            // Distance from the centre in units of the radius, 1 on the rim. Multiplied by the
            // smaller radius it becomes roughly pixels: on a circle of radius 10, d = 0.95 is half
            // a pixel inside and fully covered, d = 1 is half covered and d = 1.05 is clear.
            const float d = std::sqrt(dx * dx + dy * dy);
            Blend(x, y, colour, alpha * Clamp01((1 - d) * std::min(rx, ry) + 0.5f)); // a soft rim
        }
    }
}

void Canvas::Stroke(float x0, float y0, float x1, float y1, float w, uint32_t colour, float alpha)
{
    const float r = w / 2;
    const float vx = x1 - x0, vy = y1 - y0;
    // The floor keeps a stroke whose ends coincide from dividing by zero; it becomes a round dot.
    const float len2 = std::max(vx * vx + vy * vy, 1e-6f);
    const int ya = std::max(0, int(std::min(y0, y1) - r) - 1), yb = std::min(height - 1, int(std::max(y0, y1) + r) + 1);
    const int xa = std::max(0, int(std::min(x0, x1) - r) - 1), xb = std::min(width - 1, int(std::max(x0, x1) + r) + 1);
    for (int y = ya; y <= yb; ++y) {
        for (int x = xa; x <= xb; ++x) {
            const float px = float(x) + 0.5f - x0, py = float(y) + 0.5f - y0;
            // Position of the nearest point along the segment, 0 at the first end and 1 at the
            // second. Clamping it makes pixels beyond an end measure to that end, which gives the
            // round caps.
            const float u = std::clamp((px * vx + py * vy) / len2, 0.0f, 1.0f);
            const float dx = px - u * vx, dy = py - u * vy;
            Blend(x, y, colour, alpha * Clamp01(r - std::sqrt(dx * dx + dy * dy) + 0.5f));
        }
    }
}

void Canvas::Polygon(const std::vector<float>& points, uint32_t colour, float alpha)
{
    const size_t n = points.size() / 2;
    if (n < 3) {
        return;
    }
    float top = points[1], bottom = points[1];
    for (size_t i = 0; i < n; ++i) {
        top = std::min(top, points[2 * i + 1]);
        bottom = std::max(bottom, points[2 * i + 1]);
    }
    std::vector<float> crossings;
    for (int y = std::max(0, int(top)); y <= std::min(height - 1, int(bottom)); ++y) {
        // Rows are sampled at their middle, so the top and bottom edges are not softened as the
        // sides are.
        const float sy = float(y) + 0.5f;
        crossings.clear();
        for (size_t i = 0; i < n; ++i) {
            const float ax = points[2 * i], ay = points[2 * i + 1];
            const float bx = points[2 * ((i + 1) % n)], by = points[2 * ((i + 1) % n) + 1];
            // Each edge includes its upper end and excludes its lower one, so a corner lying
            // exactly on the sample line is not counted twice and the crossings stay in pairs.
            // Level edges never pass the test, which also keeps by - ay from being zero.
            if ((ay <= sy && by > sy) || (by <= sy && ay > sy)) {
                crossings.push_back(ax + (sy - ay) / (by - ay) * (bx - ax));
            }
        }
        std::sort(crossings.begin(), crossings.end());
        for (size_t k = 0; k + 1 < crossings.size(); k += 2) {
            const float l = crossings[k], r = crossings[k + 1];
            for (int x = std::max(0, int(l)); x <= std::min(width - 1, int(r)); ++x) {
                // Partial cover at both ends keeps the edges smooth across a row.
                const float cover = Clamp01(std::min(float(x) + 1 - l, r - float(x)));
                Blend(x, y, colour, alpha * cover);
            }
        }
    }
}

void Canvas::Glow(float cx, float cy, float r, uint32_t colour, float alpha)
{
    if (r <= 0 || alpha <= 0) {
        return;
    }
    for (int y = std::max(0, int(cy - r)); y <= std::min(height - 1, int(cy + r)); ++y) {
        for (int x = std::max(0, int(cx - r)); x <= std::min(width - 1, int(cx + r)); ++x) {
            const float d = std::hypot(float(x) - cx, float(y) - cy) / r;
            if (d < 1) {
                Blend(x, y, colour, alpha * (1 - d) * (1 - d));
            }
        }
    }
}

void Canvas::Fade(uint32_t colour, float amount)
{
    amount = Clamp01(amount);
    if (amount <= 0) {
        return;
    }
    // Fixed-point weight out of 256, so that amount 1 gives exactly the target colour. At 0.5 the
    // weight is 128 and a channel of 200 fading to black becomes 100.
    const uint32_t k = uint32_t(amount * 256);
    const uint32_t cr = (colour >> 16) & 0xFF, cg = (colour >> 8) & 0xFF, cb = colour & 0xFF;
    for (size_t i = 0, n = size_t(width) * size_t(height); i < n; ++i) {
        const uint32_t p = argb[i];
        const uint32_t r = (((p >> 16) & 0xFF) * (256 - k) + cr * k) >> 8;
        const uint32_t g = (((p >> 8) & 0xFF) * (256 - k) + cg * k) >> 8;
        const uint32_t b = ((p & 0xFF) * (256 - k) + cb * k) >> 8;
        argb[i] = 0xFF000000u | r << 16 | g << 8 | b;
    }
}

// Any failure returns an object of zero width, which Draw skips, so callers need no check of their
// own. A narrow cell is 62 percent of the height: a cell of 48 is 29 wide, and five characters
// take 145.
Lettering Lettering::Make(const std::string& fontPath, const std::u32string& text, int cell, bool narrow)
{
    Lettering out;
    const int cellWidth = narrow ? std::max(1, cell * 62 / 100) : cell;
    std::string error;
    if (fontPath.empty() || text.empty() ||
        !qvtool::RenderTextCells(fontPath, text, cellWidth, cell, out.coverage, error)) {
        return {};
    }
    out.width = cellWidth * int(text.size());
    out.height = cell;
    return out;
}

void Lettering::Draw(Canvas& c, float x, float y, uint32_t colour, float alpha, float reveal, bool edge) const
{
    if (width == 0 || alpha <= 0) {
        return;
    }
    const int left = int(std::lround(x)), top = int(std::lround(y));
    const float shown = reveal * float(width);
    // The shadow of the whole line goes down first, shifted right and down, and the letters
    // follow. Doing both letter by letter would let a shadow darken the neighbour already drawn.
    for (int pass = edge ? 0 : 1; pass < 2; ++pass) {
        const int off = pass == 0 ? std::max(1, height / 24) : 0;
        for (int yy = 0; yy < height; ++yy) {
            for (int xx = 0; xx < width && float(xx) < shown; ++xx) {
                const int a = coverage[size_t(yy) * size_t(width) + size_t(xx)];
                if (a == 0) {
                    continue;
                }
                // The brush's leading edge thins out over a few pixels.
                const float lead = Clamp01((shown - float(xx)) / std::max(1.0f, float(height) * 0.3f));
                // A complete line ignores the thinning, or its last columns would stay faint for
                // good. While writing, with a height of 40 the thinning spans 12 pixels, so a
                // column 6 pixels behind the edge has half strength.
                const float k = alpha * float(a) / 255.0f * (reveal >= 1 ? 1.0f : lead);
                c.Blend(left + xx + off, top + yy + off, pass == 0 ? 0xFF000000u : colour, pass == 0 ? k * 0.75f : k);
            }
        }
    }
}

void Lettering::DrawCentred(Canvas& c, float cx, float cy, uint32_t colour, float alpha, float reveal, bool edge) const
{
    Draw(c, cx - float(width) / 2, cy - float(height) / 2, colour, alpha, reveal, edge);
}

} // namespace qvsound
