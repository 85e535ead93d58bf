/*
 * Paints the frames and renders the soundtracks of nine short movies, numbered 0 to 8, from simple
 * shapes, the world's names and the time. DrawFrame wraps the caller's pixels in a Canvas and
 * passes it by movie index to a scene painter, which layers sky, ridges, figures and lettering
 * from back to front. Painters work from the time they are given and not from the previous frame;
 * what is kept between frames is the cache of rendered text. Movies 4 to 6 take their cuts from
 * GetStratagemSegments, which length, picture and sound all consult, so the three stay in step.
 */
#include "tools/sound/story_movies.h"

#include <algorithm>
#include <cmath>

#include "sound/movie_player.h"

namespace qvsound {

namespace {

constexpr int64_t kTailMs = 500; // past the last segment, so its end is always in the file
// The two sides' armour, as the duel movie has them, and the lords' gold.
constexpr uint32_t kRed = 0xFFB83830, kBlue = 0xFF3858B8, kGold = 0xFFF0D070;

// A repeatable pseudo-random value in [0, 1) for an integer.
float Hash(uint32_t n)
{
    // Mixes the bits with shifts and multiplications in uint32_t, where overflow wraps. There is
    // no state, so a star or a blade of grass numbered n gets the same place in every frame. The
    // last step keeps 24 bits, which a float holds exactly, so the result stays below 1.
    n = (n ^ 61u) ^ (n >> 16);
    n *= 9u;
    n ^= n >> 4;
    n *= 0x27D4EB2Du;
    n ^= n >> 15;
    return float(n & 0xFFFFFF) / float(0x1000000);
}

// Fades in over `in` seconds from 0 and out over `out` seconds before `end`.
float InOut(float s, float in, float out, float end)
{
    // Takes both ramps and lets the lower one win. With in and out 0.5 and end 7, s = 0.25 gives
    // 0.5, s = 3 gives 1 and s = 6.75 gives 0.5. Times before 0 or after end give 0, so callers
    // can pass a time shifted by a caption's start. Neither ramp may be 0 long.
    return Clamp01(std::min(s / in, (end - s) / out));
}

// A ridge of hills or mountains filled down to the frame's foot; u is shifted by `pan`.
void Ridge(Canvas& c, float baseY, float amp, float seed, uint32_t colour, float pan = 0, float sharp = 1)
{
    // Finds one height per column. The three sines add at most 0.5 either way to the middle value
    // of 0.5, and a sharp above 1 lowers the middle heights so that the peaks stand out: 0.5 with
    // sharp 2 becomes 0.25.
    for (int x = 0; x < c.width; ++x) {
        const float u = float(x) / c.W() + pan;
        float v = 0.5f + 0.25f * std::sin(u * 7.0f + seed) + 0.15f * std::sin(u * 17.0f + seed * 2.3f) +
                  0.1f * std::sin(u * 41.0f + seed * 0.7f);
        v = std::pow(Clamp01(v), sharp);
        // Clamped at the top edge, since the rows below index the pixels directly.
        const int top = std::max(0, int(baseY - amp * v));
        for (int y = top; y < c.height; ++y) {
            // Overwrites the pixel without blending, down to the foot of the frame. Distant ridges
            // must therefore be drawn before near ones, and figures after both.
            c.argb[size_t(y) * size_t(c.width) + size_t(x)] = colour | 0xFF000000u;
        }
    }
}

void Sky(Canvas& c, float horizon, uint32_t top, uint32_t glow)
{
    // Paints down to the horizon and leaves the rest of the frame as it was, so the caller has to
    // cover the part below with a ridge or the ground.
    c.Gradient(0, horizon, top, glow);
}

void Ground(Canvas& c, float y, uint32_t near, uint32_t far)
{
    // The far colour goes at the upper edge, because the ground there is the most distant.
    c.Gradient(y, c.H(), far, near);
}

// A tiered castle keep on a stone base; s is its height in pixels.
void Castle(Canvas& c, float cx, float gy, float s, uint32_t plaster, uint32_t roof, float lit = 0)
{
    // Measures are fractions of s taken from the foot at (cx, gy), so one drawing serves both the
    // tiny map marks and the large keep.
    const uint32_t stone = 0xFF5A5650;
    c.Polygon({cx - 0.56f * s, gy, cx + 0.56f * s, gy, cx + 0.44f * s, gy - 0.26f * s, cx - 0.44f * s, gy - 0.26f * s},
              stone);
    // Side walls with their parapets.
    c.Rect(cx - 1.2f * s, gy - 0.16f * s, cx + 1.2f * s, gy, Scale(stone, 0.85f));
    // 23 parapet teeth, 0.1 s apart, reaching 1.1 s to either side and so staying on the wall,
    // which ends at 1.2 s.
    for (int k = -11; k <= 11; ++k) {
        const float x = cx + float(k) * 0.1f * s;
        c.Rect(x - 0.03f * s, gy - 0.2f * s, x + 0.03f * s, gy - 0.15f * s, Scale(stone, 0.85f));
    }
    const float tiers[3][4] = {// half width of the wall, its top, half width of the roof's eaves, roof top
                               {0.36f, 0.46f, 0.5f, 0.56f},
                               {0.25f, 0.66f, 0.36f, 0.76f},
                               {0.15f, 0.86f, 0.24f, 1.0f}};
    // Height at which the current tier's wall starts, first the top of the stone base.
    float base = 0.26f;
    for (int i = 0; i < 3; ++i) {
        const float* t = tiers[i];
        c.Rect(cx - t[0] * s, gy - t[1] * s, cx + t[0] * s, gy - base * s, plaster);
        for (int w = -1; w <= 1; ++w) { // windows, glowing at night
            const float wx = cx + float(w) * t[0] * 0.55f * s;
            c.Rect(wx - 0.025f * s, gy - (base + 0.11f) * s, wx + 0.025f * s, gy - (base + 0.05f) * s,
                   Mix(0xFF2A2420, 0xFFFFD070, lit));
            // A castle drawn with lit at 0 skips the glows and has plain dark windows.
            if (lit > 0) {
                c.Glow(wx, gy - (base + 0.08f) * s, 0.08f * s, 0xFFFFC060, 0.5f * lit);
            }
        }
        // The two lower roofs are cut off flat at 0.7 of their wall's half width so that the next
        // tier can stand on them: 0.36 becomes 0.252, just wider than the 0.25 of the tier above.
        // The top roof runs to a point.
        if (i < 2) {
            c.Polygon({cx - t[2] * s, gy - t[1] * s, cx + t[2] * s, gy - t[1] * s, cx + t[0] * 0.7f * s, gy - t[3] * s,
                       cx - t[0] * 0.7f * s, gy - t[3] * s},
                      roof);
        } else {
            c.Polygon({cx - t[2] * s, gy - t[1] * s, cx + t[2] * s, gy - t[1] * s, cx, gy - t[3] * s}, roof);
        }
        // The next wall starts at the roof top of this tier. These two numbers repeat the last
        // column of the table and must change with it.
        base = i == 0 ? 0.56f : 0.76f;
    }
    c.Stroke(cx - 0.05f * s, gy - 1.0f * s, cx - 0.09f * s, gy - 1.05f * s, 0.02f * s, 0xFFD8B040); // roof ornaments
    c.Stroke(cx + 0.05f * s, gy - 1.0f * s, cx + 0.09f * s, gy - 1.05f * s, 0.02f * s, 0xFFD8B040);
}

// A tall narrow war banner on its pole, waving.
void Banner(Canvas& c, float x, float gy, float h, uint32_t colour, float wave)
{
    // The pole keeps at least 1.5 pixels so that it does not vanish in small frames.
    c.Stroke(x, gy, x, gy - h, std::max(1.5f, h * 0.025f), 0xFF3A2A1A);
    const float w = h * 0.16f;
    const float top = gy - h * 0.96f, bottom = gy - h * 0.45f;
    // The two free corners follow the same wave 1.3 radians apart, so the cloth ripples instead of
    // swinging as a stiff board. The edge at the pole stays put.
    const float sway = std::sin(wave) * w * 0.25f, sway2 = std::sin(wave + 1.3f) * w * 0.3f;
    c.Polygon({x, top, x + w + sway, top + h * 0.02f, x + w + sway2, bottom, x, bottom}, colour);
    c.Stroke(x, top, x + w + sway, top + h * 0.02f, std::max(1.0f, h * 0.02f), 0xFF3A2A1A);
    // The crest sits halfway along the cloth, so it moves by half the mean sway of the two
    // corners, hence the quarter of their sum.
    c.Ellipse(x + w * 0.5f + (sway + sway2) * 0.25f, (top + bottom) / 2, w * 0.22f, w * 0.22f, Scale(colour, 1.6f));
}

// A foot soldier (s his height) with a spear, striding with the phase; robed figures carry none.
void Soldier(Canvas& c, float x, float gy, float s, uint32_t colour, float phase, float facing = 1, bool robed = false,
             float alpha = 1)
{
    // The legs swing to opposite sides by up to 0.18 s. A phase of 0 puts the feet together, which
    // is how callers draw a man standing still. Multiplying offsets by facing mirrors the figure
    // when it is -1.
    const float swing = std::sin(phase) * 0.18f * s;
    const float hipY = gy - 0.46f * s;
    const uint32_t dark = Scale(colour, 0.6f);
    if (robed) {
        c.Polygon({x - 0.16f * s, gy, x + 0.16f * s, gy, x + 0.07f * s, gy - 0.78f * s, x - 0.07f * s, gy - 0.78f * s},
                  colour, alpha);
    } else {
        c.Stroke(x, hipY, x + swing, gy, 0.09f * s, dark, alpha);
        c.Stroke(x, hipY, x - swing, gy, 0.09f * s, dark, alpha);
        c.Stroke(x, hipY, x + facing * 0.02f * s, gy - 0.78f * s, 0.2f * s, colour, alpha);
    }
    c.Ellipse(x + facing * 0.02f * s, gy - 0.88f * s, 0.085f * s, 0.085f * s, 0xFFE0C098, alpha);
    if (robed) { // a travelling scholar: a sash, a staff and a wide straw hat
        c.Stroke(x - 0.07f * s, gy - 0.5f * s, x + 0.07f * s, gy - 0.5f * s, 0.04f * s, 0xFFE0D0A0, alpha);
        c.Stroke(x, gy - 0.72f * s, x + facing * 0.16f * s, gy - 0.55f * s, 0.08f * s, Scale(colour, 0.8f), alpha);
        c.Stroke(x + facing * 0.18f * s, gy, x + facing * 0.2f * s - std::sin(phase) * 0.04f * s, gy - 0.95f * s,
                 0.03f * s, 0xFF6A4828, alpha);
        c.Polygon({x - 0.17f * s, gy - 0.93f * s, x + 0.2f * s, gy - 0.93f * s, x + 0.02f * s, gy - 1.06f * s},
                  0xFFC8B078, alpha);
        // The helmet and the spear below belong to soldiers, so a robed figure ends here.
        return;
    }
    c.Ellipse(x + facing * 0.02f * s, gy - 0.93f * s, 0.1f * s, 0.05f * s, 0xFF303038, alpha); // helmet
    const float handX = x + facing * 0.12f * s, handY = gy - 0.6f * s;
    c.Stroke(handX - facing * 0.1f * s, handY + 0.3f * s, handX + facing * 0.15f * s, handY - 0.75f * s, 0.035f * s,
             0xFF6A4828, alpha);
    // The blade carries on from the end of the shaft, so both strokes have to share that point.
    c.Stroke(handX + facing * 0.15f * s, handY - 0.75f * s, handX + facing * 0.18f * s, handY - 0.9f * s, 0.05f * s,
             0xFFD0D0D8, alpha);
}

// A rider at the gallop (s the height to his head), a small banner on his back.
void Horseman(Canvas& c, float x, float gy, float s, uint32_t colour, float phase, float facing = 1)
{
    const uint32_t horse = 0xFF4A3424, dark = 0xFF2E2018;
    const float swing = std::sin(phase) * 0.4f;
    const float legTop = gy - 0.34f * s;
    // Each leg has its place along the body and the sign of its swing. The sign also picks the
    // colour, so the two legs swinging the other way are darker and read as those on the far side.
    const float legs[4][2] = {{0.22f, 1}, {0.14f, -1}, {-0.18f, -1}, {-0.26f, 1}};
    for (const auto& leg : legs) {
        // The leg turns by up to 0.4 radians around its top at a fixed length of 0.34 s. The top
        // is 0.34 s above the ground, so a straight leg just touches it and a swung one lifts.
        const float a = swing * leg[1];
        const float x0 = x + facing * leg[0] * s;
        c.Stroke(x0, legTop, x0 + facing * std::sin(a) * 0.34f * s, legTop + std::cos(a) * 0.34f * s, 0.06f * s,
                 leg[1] > 0 ? horse : dark);
    }
    c.Ellipse(x, gy - 0.44f * s, 0.34f * s, 0.14f * s, horse);
    c.Stroke(x - facing * 0.3f * s, gy - 0.48f * s, x - facing * 0.46f * s, gy - 0.3f * s, 0.06f * s, dark); // tail
    const float headX = x + facing * 0.46f * s, headY = gy - 0.72f * s;
    c.Stroke(x + facing * 0.24f * s, gy - 0.48f * s, headX, headY, 0.13f * s, horse);
    c.Ellipse(headX + facing * 0.06f * s, headY + 0.03f * s, 0.11f * s, 0.055f * s, horse);
    const float hipX = x - facing * 0.02f * s, hipY = gy - 0.58f * s;
    const float shX = hipX + facing * 0.08f * s, shY = gy - 0.9f * s;
    c.Stroke(hipX, hipY, shX, shY, 0.15f * s, colour);
    c.Ellipse(shX + facing * 0.02f * s, shY - 0.09f * s, 0.07f * s, 0.07f * s, 0xFFE0C098);
    c.Ellipse(shX + facing * 0.02f * s, shY - 0.12f * s, 0.08f * s, 0.045f * s, 0xFF303038);
    c.Stroke(hipX - facing * 0.06f * s, hipY, hipX - facing * 0.06f * s, shY - 0.4f * s, 0.02f * s, 0xFF3A2A1A);
    c.Rect(hipX - facing * 0.06f * s, shY - 0.4f * s, hipX - facing * 0.2f * s, shY - 0.12f * s, Scale(colour, 1.4f));
    c.Stroke(shX, shY + 0.05f * s, shX + facing * 0.7f * s, shY - 0.25f * s, 0.025f * s, 0xFF6A4828); // spear
}

void Arrow(Canvas& c, float x0, float y0, float x1, float y1, float w, uint32_t colour, float alpha = 1)
{
    // The floor on the length avoids a division by 0 when both ends coincide, as happens when an
    // arrow has just begun to grow.
    const float dx = x1 - x0, dy = y1 - y0, len = std::max(1e-3f, std::hypot(dx, dy));
    const float ux = dx / len, uy = dy / len;
    const float head = w * 2.8f;
    // The shaft stops 0.8 of a head short of the tip, so its blunt end is hidden under the head
    // drawn next.
    c.Stroke(x0, y0, x1 - ux * head * 0.8f, y1 - uy * head * 0.8f, w, colour, alpha);
    // The barbs lie one head length behind the tip and 0.7 of it to either side, along the
    // perpendicular (-uy, ux).
    c.Polygon({x1, y1, x1 - ux * head - uy * head * 0.7f, y1 - uy * head + ux * head * 0.7f,
               x1 - ux * head + uy * head * 0.7f, y1 - uy * head - ux * head * 0.7f},
              colour, alpha);
}

// A paper scroll opened to `open` (0 rolled up, 1 fully open) of width w, with lines of writing.
void Scroll(Canvas& c, float cx, float cy, float w, float h, float open, uint32_t ink)
{
    // Even rolled up, the scroll keeps 4% of its width, so there is a strip of paper between the
    // rods.
    const float half = w * 0.5f * std::max(0.04f, open);
    c.Rect(cx - half, cy - h / 2, cx + half, cy + h / 2, 0xFFEAD9B0);
    for (int k = 0; k < 9; ++k) { // columns of writing, right to left
        const float x = cx + w * 0.42f - float(k) * w * 0.1f;
        // A column appears once the paper has uncovered it with a small margin. At open 0.5 the
        // limit is 0.21 w, which lets four of the nine through, those with k from 3 to 6.
        if (std::fabs(x - cx) < half - w * 0.04f) {
            c.Stroke(x, cy - h * 0.38f, x, cy + h * (0.1f + 0.25f * Hash(uint32_t(k) + 7)), h * 0.035f, ink, 0.85f);
        }
    }
    // The rods come last because they cover the edges of the paper.
    for (float side : {-1.0f, 1.0f}) {
        c.Stroke(cx + side * half, cy - h * 0.58f, cx + side * half, cy + h * 0.58f, h * 0.09f, 0xFF6A3A1E);
    }
}

// A square red seal with one character on it.
void Seal(Canvas& c, const Lettering& mark, float cx, float cy, float size, float alpha)
{
    // The two squares scale with size but the mark does not: its cell was fixed when the caller
    // made the lettering, so the two have to be chosen together.
    c.Rect(cx - size / 2, cy - size / 2, cx + size / 2, cy + size / 2, 0xFFB02018, alpha);
    c.Rect(cx - size * 0.42f, cy - size * 0.42f, cx + size * 0.42f, cy + size * 0.42f, 0xFFC83020, alpha);
    mark.DrawCentred(c, cx, cy, 0xFFF8E8D0, alpha, 1, false);
}

// A ring expanding from a point, fading as it grows.
void ShockRing(Canvas& c, float cx, float cy, float r, float width, uint32_t colour, float alpha)
{
    constexpr int kSteps = 48;
    // The circle is made of 48 short strokes. The ring keeps no time of its own; callers make it
    // spread by passing a growing r and a falling alpha.
    for (int k = 0; k < kSteps; ++k) {
        const float a0 = float(k) * 2 * kPi / kSteps, a1 = float(k + 1) * 2 * kPi / kSteps;
        c.Stroke(cx + std::cos(a0) * r, cy + std::sin(a0) * r, cx + std::cos(a1) * r, cy + std::sin(a1) * r, width,
                 colour, alpha);
    }
}

void Cart(Canvas& c, float x, float gy, float s, float turn, uint32_t load)
{
    c.Rect(x - 0.5f * s, gy - 0.55f * s, x + 0.5f * s, gy - 0.3f * s, 0xFF6A4A2A);
    c.Ellipse(x - 0.2f * s, gy - 0.62f * s, 0.22f * s, 0.12f * s, load);
    c.Ellipse(x + 0.18f * s, gy - 0.62f * s, 0.22f * s, 0.12f * s, load);
    for (float wx : {-0.3f, 0.3f}) {
        c.Ellipse(x + wx * s, gy - 0.18f * s, 0.18f * s, 0.18f * s, 0xFF3A2818);
        // One stroke through the hub serves as two opposite spokes, and turn is its angle in
        // radians.
        c.Stroke(x + wx * s - std::cos(turn) * 0.15f * s, gy - 0.18f * s - std::sin(turn) * 0.15f * s,
                 x + wx * s + std::cos(turn) * 0.15f * s, gy - 0.18f * s + std::sin(turn) * 0.15f * s, 0.03f * s,
                 0xFF8A6A4A);
    }
}

void RiceBale(Canvas& c, float cx, float cy, float s)
{
    // The larger dark ellipse goes first and shows as a rim 0.03 s wide around the lighter one.
    c.Ellipse(cx, cy, 0.53f * s, 0.35f * s, 0xFF6A5028);
    c.Ellipse(cx, cy, 0.5f * s, 0.32f * s, 0xFFD8C088);
    c.Ellipse(cx - 0.1f * s, cy - 0.08f * s, 0.25f * s, 0.12f * s, 0xFFE8D8A8);
    c.Stroke(cx - 0.22f * s, cy - 0.28f * s, cx - 0.22f * s, cy + 0.28f * s, 0.05f * s, 0xFF8A6A38);
    c.Stroke(cx + 0.22f * s, cy - 0.28f * s, cx + 0.22f * s, cy + 0.28f * s, 0.05f * s, 0xFF8A6A38);
}

void Coin(Canvas& c, float cx, float cy, float s, float alpha = 1)
{
    c.Ellipse(cx, cy, s, s * 0.8f, 0xFFE8C040, alpha);
    c.Rect(cx - s * 0.25f, cy - s * 0.22f, cx + s * 0.25f, cy + s * 0.22f, 0xFF806010, alpha);
}

// A wooden two-door gate with iron bands in an opening from x0 to x1 (frame pixels); the doors
// swing in as `open` grows, and `cracks` (0..1) splits them.
void GateDoors(Canvas& c, float x0, float x1, float top, float gy, float open, float cracks, uint32_t wood,
               uint32_t behind)
{
    // The opening is filled first, and the doors then cover whatever part they still hide.
    c.Rect(x0, top, x1, gy, behind);
    const float mid = (x0 + x1) / 2, half = mid - x0;
    for (int side = 0; side < 2; ++side) {
        const float edge = side == 0 ? x0 : x1;
        const float dir = side == 0 ? 1.0f : -1.0f;
        // With a half width of 100 pixels a door reaches 100 when shut, 57.5 at open 0.5 and 15
        // when fully open, so a strip of it stays visible at the hinge.
        const float reach = half * (1 - 0.85f * open); // the door turned away from us looks narrower
        const float far = edge + dir * reach;
        const float sag = open * (gy - top) * 0.06f;
        const uint32_t shade = Scale(wood, 1 - 0.35f * open);
        c.Polygon({edge, top, far, top + sag, far, gy - sag * 0.3f, edge, gy}, shade);
        for (int band = 1; band <= 3; ++band) {
            const float y = top + (gy - top) * float(band) / 4.2f;
            c.Stroke(edge, y, far, y + sag * 0.5f, (gy - top) * 0.03f, 0xFF2A2A2E);
            for (int k = 1; k < 5; ++k) {
                c.Ellipse(edge + (far - edge) * float(k) / 5, y + sag * 0.5f * float(k) / 5, (gy - top) * 0.012f,
                          (gy - top) * 0.012f, 0xFFA0A0A8);
            }
        }
        if (cracks > 0) { // splits running out from where the ram strikes
            for (int k = 0; k < 5; ++k) {
                // The hashed numbers depend on k and side and not on time, so a split keeps its
                // direction while cracks lengthens it; a changing seed would make the splits
                // flicker.
                const float a = -0.9f + 1.8f * Hash(uint32_t(k * 3 + side));
                const float len = half * (0.3f + 0.6f * Hash(uint32_t(k + 20 + side))) * cracks;
                // Splits start just on this door's own side of the middle and run towards its
                // hinge. The factor with open shortens them as the door turns away.
                const float sx = mid - dir * half * 0.05f, sy = top + (gy - top) * 0.55f;
                c.Stroke(sx, sy, sx - dir * std::cos(a) * len * (1 - 0.85f * open), sy + std::sin(a) * len,
                         std::max(1.0f, (gy - top) * 0.01f), 0xFF140C08);
            }
        }
    }
}

// An eye drawn open to `open`, looking around.
void Eye(Canvas& c, float cx, float cy, float w, float open, float look)
{
    // Half the height of the opening. At open 0 the outline collapses to a line.
    const float h = w * 0.32f * open;
    std::vector<float> lid;
    for (int k = 0; k <= 24; ++k) {
        const float u = float(k) / 24;
        lid.push_back(cx - w / 2 + w * u);
        lid.push_back(cy - h * std::sin(kPi * u));
    }
    // Runs back from right to left along the lower lid, so that the points form one closed
    // outline.
    for (int k = 24; k >= 0; --k) {
        const float u = float(k) / 24;
        lid.push_back(cx - w / 2 + w * u);
        lid.push_back(cy + h * std::sin(kPi * u));
    }
    c.Polygon(lid, 0xFFF0ECE0);
    // The iris is held off until the lids are far enough apart; its height follows h so that it
    // does not spill over them.
    if (open > 0.2f) {
        c.Ellipse(cx + look * w * 0.18f, cy, w * 0.15f * std::min(1.0f, open * 1.5f), h * 0.95f, 0xFF4A7A9A);
        c.Ellipse(cx + look * w * 0.18f, cy, w * 0.07f, std::min(w * 0.07f, h * 0.6f), 0xFF101010);
        c.Ellipse(cx + look * w * 0.18f - w * 0.04f, cy - h * 0.3f, w * 0.025f, w * 0.025f, 0xFFFFFFFF);
    }
    c.Stroke(cx - w / 2, cy, cx + w / 2, cy, w * 0.015f, 0xFF201810);
}

// The timeline has blows at 1, 2 and 3 s and the doors giving way from 3.05 s. MakeSound places
// its drums and its crash at the same times, so the two must be changed together.
void DrawGate(Canvas& c, bool night, float s, float end)
{
    // The gate breaking: a ram against the doors, three blows, then they burst inwards.
    const float w = c.W(), h = c.H();
    // A fast tremor that is switched on for a quarter of a second after the first two blows and
    // runs longer and 1.6 times as strong after the third. It is added to the heights of the wall
    // and the gatehouse, while the ground and the ram stay still.
    const float shake =
        (Bump(s, 1.0f, 1.25f) + Bump(s, 2.0f, 2.25f) + 1.6f * Bump(s, 3.0f, 3.35f)) * std::sin(s * 90.0f) * h * 0.008f;
    const float gy = h * 0.8f;
    Sky(c, h * 0.3f, night ? 0xFF0A0E20 : 0xFF7AA0C8, night ? 0xFF402A30 : 0xFFF0ECE0); // down to the wall
    if (!night) {
        c.Glow(w * 0.15f, h * 0.08f, h * 0.2f, 0xFFFFF8E0, 0.6f);
    }
    if (night) {
        c.Ellipse(w * 0.82f, h * 0.12f, h * 0.05f, h * 0.05f, 0xFFF0F0E0);
    }
    Ridge(c, gy, h * 0.3f, 2.0f, night ? 0xFF141828 : 0xFF7A8494, 0, 1.2f);
    Ground(c, gy, night ? 0xFF140E0A : 0xFF4A3A28, night ? 0xFF2A1E14 : 0xFF6A5438);
    // The wall and its gatehouse, shaken by the blows.
    const uint32_t stone = night ? 0xFF38363A : 0xFF8A8478;
    const float wallTop = h * 0.3f;
    c.Rect(0, wallTop + shake, w, gy, stone);
    for (int k = 0; k < 24; ++k) { // the stones' courses
        const float y = wallTop + (gy - wallTop) * float(k % 8) / 8 + shake;
        c.Stroke(0, y, w, y, std::max(1.0f, h * 0.003f), Scale(stone, 0.8f));
    }
    for (int k = 0; k < 16; ++k) {
        const float x = w * float(k) / 15;
        c.Rect(x - w * 0.02f, wallTop - h * 0.05f + shake, x + w * 0.02f, wallTop + shake, stone);
    }
    const float gx0 = w * 0.38f, gx1 = w * 0.62f, gTop = h * 0.42f + shake;
    c.Rect(gx0 - w * 0.04f, h * 0.2f + shake, gx1 + w * 0.04f, gTop, Scale(stone, 0.9f));
    c.Polygon({gx0 - w * 0.08f, h * 0.2f + shake, gx1 + w * 0.08f, h * 0.2f + shake, gx1 + w * 0.01f, h * 0.1f + shake,
               gx0 - w * 0.01f, h * 0.1f + shake},
              night ? 0xFF1E2430 : 0xFF3A4450);
    // The doors swing between 3.05 and 3.55 s, just after the third blow lands.
    const float open = Ease((s - 3.05f) / 0.5f);
    // Each blow adds its share within a third of a second: 0.35 after the first, 0.7 after the
    // second and 1 after the third.
    const float cracks = std::min(1.0f, Clamp01((s - 1.05f) * 3) * 0.35f + Clamp01((s - 2.05f) * 3) * 0.35f +
                                            Clamp01((s - 3.0f) * 3) * 0.3f);
    const uint32_t behind = Mix(0xFF100C08, night ? 0xFFFFA040 : 0xFFFFF0C8, open);
    GateDoors(c, gx0, gx1, gTop, gy + shake * 0.3f, open, cracks, night ? 0xFF4A2C18 : 0xFF6A4424, behind);
    if (open > 0) {
        c.Glow((gx0 + gx1) / 2, gy - h * 0.15f, h * 0.4f * open, night ? 0xFFFF9030 : 0xFFFFF4D8, 0.6f * open);
    }
    if (night) { // fires along the wall top and on the gate once it gives way
        for (int k = 0; k < 6; ++k) {
            const float fx = w * (0.08f + 0.17f * float(k)), flick = 0.7f + 0.3f * std::sin(s * 13 + float(k));
            c.Glow(fx, wallTop - h * 0.04f, h * 0.09f * flick, 0xFFFF8020, 0.8f);
            c.Ellipse(fx, wallTop - h * 0.05f, h * 0.018f * flick, h * 0.035f * flick, 0xFFFFE8A0);
        }
        for (int k = 0; k < 14; ++k) { // arrows arcing over
            // Each arrow repeats its flight about every 1.4 s. The hashed offset staggers them, so
            // they do not fly as one volley.
            const float p = std::fmod(s * 0.7f + Hash(uint32_t(k)), 1.0f);
            const float ax = w * (0.1f + 0.8f * Hash(uint32_t(k + 50))) + p * w * 0.15f;
            const float ay = h * (0.05f + 0.4f * p);
            c.Stroke(ax, ay, ax - w * 0.025f, ay - h * 0.03f, std::max(1.0f, h * 0.003f), 0xFFC0B090, 0.8f);
        }
    }
    // The ram: a log on the shoulders of six men, drawn back and driven at the gate.
    float ramX;
    if (s < 3.0f) {
        // A one-second cycle: drawn back by a tenth of the width in 0.6 s, then driven forward in
        // 0.4 s, so the head meets the doors exactly on the full second.
        const float beat = std::fmod(s, 1.0f);
        ramX = beat < 0.6f ? -0.1f * Ease(beat / 0.6f) : -0.1f + 0.1f * Ease((beat - 0.6f) / 0.4f);
    } else {
        // After the third blow the log breaks through quickly by 0.05 of the width, then is
        // carried on through the opening until 5 s.
        ramX = 0.05f * Ease((s - 3.0f) / 0.4f) + 0.25f * Clamp01((s - 3.4f) / 1.6f);
    }
    const float ramHead = gx0 + w * 0.02f + ramX * w;
    const float ramY = gy - h * 0.17f;
    for (int k = 0; k < 6; ++k) {
        // The men are placed from the ram's head, so they move back and forth with it.
        const float x = ramHead - w * (0.05f + 0.045f * float(k));
        Soldier(c, x, gy + h * 0.01f * float(k % 2), h * 0.2f, night ? 0xFF5A2A28 : kRed, s * 9 + float(k), 1);
    }
    c.Stroke(ramHead - w * 0.32f, ramY + h * 0.01f, ramHead, ramY, h * 0.045f, 0xFF5A3A1E);
    c.Ellipse(ramHead, ramY, h * 0.028f, h * 0.028f, 0xFF3A3A40);
    // After the break: splinters and dust fly, the attackers pour in under their banners.
    if (s > 3.0f) {
        // Seconds since the doors broke, the clock for the splinters, the dust and the charge.
        const float f = s - 3.0f;
        for (int k = 0; k < 30; ++k) {
            // Every splinter gets a fixed starting speed from its number: up to a quarter of the
            // width per second sideways and 0.2 to 0.7 of the height per second upwards.
            const float vx = (Hash(uint32_t(k)) - 0.5f) * w * 0.5f, vy = -h * (0.2f + 0.5f * Hash(uint32_t(k + 9)));
            // Position is computed directly from the elapsed time, with the squared term as
            // gravity, so no splinter has to be remembered between frames.
            const float x = (gx0 + gx1) / 2 + vx * f, y = gTop + (gy - gTop) * 0.5f + vy * f + h * 0.9f * f * f;
            // A splinter that has fallen to the ground is no longer drawn.
            if (y < gy) {
                c.Stroke(x, y, x + h * 0.02f * std::cos(f * 8 + float(k)), y + h * 0.02f * std::sin(f * 8 + float(k)),
                         std::max(1.5f, h * 0.008f), 0xFF8A5A30);
            }
        }
        for (int k = 0; k < 8; ++k) {
            const float r = h * (0.05f + 0.18f * Clamp01(f * 0.8f)) * (0.6f + 0.4f * Hash(uint32_t(k + 70)));
            c.Glow(gx0 + (gx1 - gx0) * Hash(uint32_t(k + 90)), gy - r * 0.4f, r, night ? 0xFF3A2A20 : 0xFFB0A080,
                   0.5f * Clamp01(1.5f - f * 0.5f));
        }
        for (int k = 0; k < 8; ++k) {
            // The first man sets off 0.4 s after the break and the others follow 0.15 s apart.
            // They cover 0.45 of the width per second and are dropped from the picture at the far
            // side of the gate.
            const float x = -w * 0.1f + (f - 0.4f - 0.15f * float(k)) * w * 0.45f;
            if (x > -w * 0.1f && x < gx1) {
                Soldier(c, x, gy, h * 0.2f, night ? 0xFF5A2A28 : kRed, s * 12 + float(k), 1);
                if (k % 3 == 0) {
                    Banner(c, x - h * 0.03f, gy, h * 0.36f, kRed, s * 5 + float(k));
                }
            }
        }
    }
    c.Fade(0xFF000000, 1 - InOut(s, 0.3f, 0.4f, end));
}

// Colours of one backdrop. StratagemPalette works on a copy, so darkening it for the night leaves
// the table untouched.
struct Palette {
    uint32_t top, glow, far, near, ground;
};

Palette StratagemPalette(int stratagem, int style)
{
    // Each stratagem its own time of day; the night variant darkens them all.
    static constexpr Palette kPalettes[5] = {
        {0xFF2A3A6A, 0xFFE8C890, 0xFF4A4A68, 0xFF2A2A3A, 0xFF3A3424}, // dusk
        {0xFF4878B0, 0xFFD8E4E8, 0xFF6A7A8A, 0xFF3E4A3E, 0xFF5A5A38}, // day
        {0xFF3A1E2A, 0xFFF0A060, 0xFF5A3038, 0xFF301C20, 0xFF3A2A20}, // red dawn
        {0xFF1E3A3A, 0xFFB8D8B0, 0xFF3A5A4A, 0xFF203A2A, 0xFF34402A}, // misty green
        {0xFF3A3050, 0xFFE8D0E8, 0xFF5A4A6A, 0xFF2E2840, 0xFF3A3440}, // violet evening
    };
    // Ids that are five apart share a row: 3 and 13 both get the misty green. The id must not be
    // negative.
    Palette p = kPalettes[stratagem % 5];
    if (style == 2) {
        p.top = Scale(p.top, 0.45f);
        // The horizon is mixed towards a cool blue instead of being scaled like the others, so
        // that it still glows a little at night.
        p.glow = Mix(p.glow, 0xFF304060, 0.6f);
        p.far = Scale(p.far, 0.6f);
        p.near = Scale(p.near, 0.6f);
        p.ground = Scale(p.ground, 0.6f);
    }
    return p;
}

} // namespace

// End of the part that comes before the segments, or 0 when the movie has none. It is read from
// the row of the first stratagem listed.
int64_t GetStratagemCommonEnd(int movieIndex)
{
    const std::vector<StratagemSegment> segments = GetStratagemSegments(movieIndex);
    if (segments.empty()) {
        return 0;
    }
    HisakuMovieTimes t;
    const bool segmented = movieIndex != 4;
    // The flag and the variant must be derived as in GetStratagemSegments. The result needs no
    // check, since the same call has already succeeded there for this stratagem.
    GetHisakuMovieTimes(segments[0].stratagem, segmented, movieIndex == 6 ? 1 : 0, &t);
    return t.commonEnd;
}

// Segments come out in the order of their stratagem ids. A movie index outside the stratagem
// movies gives an empty list, which the callers here handle.
std::vector<StratagemSegment> GetStratagemSegments(int movieIndex)
{
    // The strategy map's movie carries the strategic stratagems (0..9) on the unsegmented row;
    // the battle's two carry the battle plans (10..19), the second on variant 1's row.
    std::vector<StratagemSegment> out;
    if (movieIndex < kFirstStratagemMovie || movieIndex > kLastStratagemMovie) {
        return out;
    }
    const bool segmented = movieIndex != 4;
    const int first = segmented ? 10 : 0;
    const int variant = movieIndex == 6 ? 1 : 0;
    for (int f = first; f < first + 10; ++f) {
        HisakuMovieTimes t;
        // Ids without times are left out, so the list can be shorter than ten.
        if (GetHisakuMovieTimes(f, segmented, variant, &t)) {
            out.push_back({f, t.segmentStart, t.segmentEnd});
        }
    }
    return out;
}

int GetStratagemShownAt(int movieIndex, int64_t ms)
{
    for (const StratagemSegment& s : GetStratagemSegments(movieIndex)) {
        // The end is excluded, so where one segment ends as the next starts, that instant belongs
        // to the later one. The council, gaps and the tail give -1.
        if (ms >= s.start && ms < s.end) {
            return s.stratagem;
        }
    }
    return -1;
}

int64_t GetStoryMovieLengthMs(int movieIndex)
{
    // The painters of movies 0 and 1 repeat their lengths, 3.0 and 2.5 s, in their closing fades,
    // and the opening and the ending have fixed cut times, so a length changed here has to be
    // carried over there.
    switch (movieIndex) {
    case 0:
        return 3000;
    case 1:
        return 2500;
    case 2:
        return 32000;
    case 3:
        return 30000;
    case 4:
    case 5:
    case 6: {
        const std::vector<StratagemSegment> segments = GetStratagemSegments(movieIndex);
        // The last element is the highest stratagem id, so this relies on the times rising with
        // the ids. Without segments the movie still gets 3 s, which DrawStratagemMovie leaves
        // black.
        return segments.empty() ? 3000 : segments.back().end + kTailMs;
    }
    case 7:
    case 8:
        return 5000;
    default:
        // An index that names no movie has length 0.
        return 0;
    }
}

CStoryMovie::CStoryMovie(int movieIndex, const MovieWorld& world, int width, int height)
    : m_index(movieIndex), m_world(world), m_width(width), m_height(height)
{
}

// Renders a text once per string, size and width style and hands out the cached result afterwards.
// It can add to m_text while drawing, so one object must not draw on two threads at once.
const Lettering& CStoryMovie::Text(const std::u32string& text, float cellHeights, bool narrow)
{
    // Sizes are given as a fraction of the frame height, so the layout holds at any resolution:
    // 0.05 of 720 rows is a cell of 36 pixels. Very small frames still get 8.
    const int cell = std::max(8, int(cellHeights * float(m_height)));
    // The control character marks narrow lettering, so the same words in both styles do not share
    // an entry. The font is the same for the whole object and needs no place in the key.
    const auto key = std::make_pair(text + (narrow ? U"\x1" : U""), cell);
    auto it = m_text.find(key);
    if (it == m_text.end()) {
        it = m_text.emplace(key, Lettering::Make(m_world.fontPath, text, cell, narrow)).first;
    }
    return it->second;
}

std::u32string CStoryMovie::StratagemName(int id) const
{
    // An id outside the list and an empty name are treated alike, so the title card has something
    // to show in both cases.
    const bool named =
        id >= 0 && size_t(id) < m_world.stratagemNames.size() && !m_world.stratagemNames[size_t(id)].empty();
    return named ? m_world.stratagemNames[size_t(id)] : U"秘策";
}

std::u32string CStoryMovie::StratagemLine(int id) const
{
    // An unknown id gives an empty line, which DrawStratagemSegment takes as a sign to leave out
    // the caption and its dark band.
    return id >= 0 && size_t(id) < m_world.stratagemLines.size() ? m_world.stratagemLines[size_t(id)] : U"";
}

// Paints one frame into the caller's buffer, which must hold m_width times m_height pixels. The
// time counts from the start of the movie.
void CStoryMovie::DrawFrame(int64_t ms, uint32_t* argb)
{
    Canvas c{m_width, m_height, argb};
    const float s = float(ms) / 1000.0f;
    switch (m_index) {
    case 0:
        DrawCompanyLogo(c, s);
        break;
    case 1:
        DrawSeriesLogo(c, s);
        break;
    case 2:
        DrawOpening(c, s);
        break;
    case 3:
        DrawEnding(c, s);
        break;
    case 4:
    case 5:
    case 6:
        DrawStratagemMovie(c, ms);
        break;
    default:
        // Both gate movies end up here and differ in the night flag, set for index 8.
        DrawGate(c, m_index == 8, s, float(GetLengthMs()) / 1000);
        break;
    }
}

void CStoryMovie::DrawCompanyLogo(Canvas& c, float s)
{
    // A streak of light opens the dark; the studio's mark, a falcon in a ring, draws itself in
    // and the name comes up under it.
    const float w = c.W(), h = c.H();
    c.Gradient(0, h, 0xFF060810, 0xFF101828);
    // The streak widens from the centre during the first 0.7 s to 0.9 of the frame, then fades
    // between 0.8 and 1.4 s while the ring is being drawn.
    const float streak = Ease(s / 0.7f);
    c.Glow(w / 2, h * 0.42f, h * 0.35f * streak, 0xFF90A8E0, 0.35f);
    c.Rect(w / 2 - w * 0.45f * streak, h * 0.42f - h * 0.012f, w / 2 + w * 0.45f * streak, h * 0.42f + h * 0.012f,
           0xFFF0F4FF, 1 - Clamp01((s - 0.8f) / 0.6f));
    const float cx = w / 2, cy = h * 0.42f, r = h * 0.2f;
    const float ring = Ease((s - 0.3f) / 0.9f);
    constexpr int kSteps = 90;
    // The ring grows piece by piece from the top, clockwise as y points down: at ring 0.5, 45 of
    // the 90 strokes are drawn.
    for (int k = 0; k < int(float(kSteps) * ring); ++k) {
        const float a0 = -kPi / 2 + float(k) * 2 * kPi / kSteps, a1 = a0 + 2 * kPi / kSteps;
        c.Stroke(cx + std::cos(a0) * r, cy + std::sin(a0) * r, cx + std::cos(a1) * r, cy + std::sin(a1) * r, h * 0.018f,
                 0xFFE8C860);
    }
    // The falcon: wings raised with their feathers spread, a fanned tail and a hooked beak, in
    // gold; it settles into the ring as it appears.
    const float bird = Ease((s - 0.9f) / 0.6f);
    if (bird > 0) {
        const uint32_t gold = 0xFFF0D080, shade = 0xFFC89A48;
        // The bird starts 3% of the height too low and rises into place as it becomes opaque.
        const float y0 = cy + (1 - bird) * h * 0.03f;
        for (float side : {-1.0f, 1.0f}) {
            // One closed outline: it starts at the shoulder, zigzags between five outer tips and
            // the notches beside them, and returns to the body below. The side factor mirrors it
            // for the other wing.
            std::vector<float> wing{cx + side * r * 0.08f, y0 - r * 0.08f};
            for (int k = 0; k < 5; ++k) { // the feather tips, stepping down from the top
                const float u = float(k) / 4;
                wing.push_back(cx + side * r * (0.78f - 0.14f * u));
                wing.push_back(y0 - r * (0.62f - 0.5f * u));
                wing.push_back(cx + side * r * (0.66f - 0.14f * u));
                wing.push_back(y0 - r * (0.5f - 0.5f * u));
            }
            wing.push_back(cx + side * r * 0.14f);
            wing.push_back(y0 + r * 0.12f);
            c.Polygon(wing, gold, bird);
            c.Stroke(cx + side * r * 0.14f, y0 - r * 0.02f, cx + side * r * 0.62f, y0 - r * 0.5f, r * 0.03f, shade,
                     bird);
        }
        c.Polygon({cx - r * 0.07f, y0 + r * 0.3f, cx + r * 0.07f, y0 + r * 0.3f, cx + r * 0.2f, y0 + r * 0.62f,
                   cx - r * 0.2f, y0 + r * 0.62f},
                  gold, bird); // the tail
        c.Ellipse(cx, y0 + r * 0.08f, r * 0.15f, r * 0.28f, gold, bird);
        c.Ellipse(cx + r * 0.03f, y0 - r * 0.26f, r * 0.11f, r * 0.1f, gold, bird);
        c.Polygon({cx + r * 0.11f, y0 - r * 0.3f, cx + r * 0.25f, y0 - r * 0.24f, cx + r * 0.12f, y0 - r * 0.18f},
                  shade, bird); // the beak
        c.Ellipse(cx + r * 0.06f, y0 - r * 0.28f, r * 0.022f, r * 0.022f, 0xFF101828, bird);
    }
    const float name = Clamp01((s - 1.2f) / 0.6f);
    // The factor 1.4 lets the lettering finish its sweep before it has reached full opacity.
    Text(U"VARNIK OSTREL", 0.085f, true).DrawCentred(c, w / 2, h * 0.74f, 0xFFF0F0F0, name, Ease(name * 1.4f));
    Text(U"ヴァルニク・オストレル", 0.042f).DrawCentred(c, w / 2, h * 0.84f, 0xFFB8C4E0, Clamp01((s - 1.6f) / 0.5f));
    c.Fade(0xFF000000, 1 - Clamp01((3.0f - s) / 0.45f));
}

void CStoryMovie::DrawSeriesLogo(Canvas& c, float s)
{
    // Dawn over dark peaks; the series title is brushed on in gold, its subtitle below.
    const float w = c.W(), h = c.H();
    // Backdrop, ridges and title use the same colours and proportions as the last scene of
    // DrawOpening, so that scene recalls this card. A change here should be repeated there.
    Sky(c, h * 0.72f, 0xFF1A1020, 0xFFF0D8A0);
    c.Glow(w / 2, h * 0.72f, h * 0.5f, 0xFFFFE0A0, 0.6f);
    // The two ridges drift in opposite directions, the nearer one twice as fast, which gives depth
    // to a still picture.
    Ridge(c, h * 0.74f, h * 0.22f, 0.8f, 0xFF3A2A34, s * 0.004f, 1.4f);
    Ridge(c, h * 0.86f, h * 0.16f, 3.1f, 0xFF1A1218, -s * 0.008f, 1.1f);
    const float glint = Clamp01(s / 1.2f);
    // The glint crosses from 0.2 to 0.8 of the width in the same 1.2 s in which the title is
    // brushed in, so the light seems to draw it; it then dies away by 1.4 s.
    c.Glow(w * (0.2f + 0.6f * glint), h * 0.38f, h * 0.12f, 0xFFFFF0C0, 0.7f * (1 - Clamp01((s - 1.0f) / 0.4f)));
    Text(m_world.title, 0.16f).DrawCentred(c, w / 2, h * 0.38f, 0xFFF8D890, 1, Ease(s / 1.2f));
    Text(m_world.subtitle, 0.06f).DrawCentred(c, w / 2, h * 0.56f, 0xFFF0E4CC, Clamp01((s - 1.1f) / 0.5f));
    c.Fade(0xFF000000, 1 - Clamp01((2.5f - s) / 0.4f));
}

// Fills the whole frame, so it hides whatever was painted before. The opening raises reveal over
// time, while the stratagem of the envoys passes 1 to get the finished map.
void CStoryMovie::DrawLandMap(Canvas& c, float reveal)
{
    // Parchment with the land's coast, its rivers, the realms' sites and their names.
    const float w = c.W(), h = c.H();
    c.Gradient(0, h, 0xFFE8D8B0, 0xFFC8B088);
    std::vector<float> coast;
    for (int k = 0; k < 64; ++k) {
        const float a = float(k) * 2 * kPi / 64;
        // The sines use whole multiples of the angle, so the radius after a full turn equals the
        // one at the start and the coast closes without a step.
        const float r = 0.34f + 0.05f * std::sin(a * 3 + 1) + 0.03f * std::sin(a * 7 + 2) + 0.015f * std::sin(a * 13);
        // Both axes are scaled by the height, so the land keeps its shape in frames of another
        // aspect ratio.
        coast.push_back(w * 0.5f + std::cos(a) * r * h * 1.35f);
        coast.push_back(h * 0.5f + std::sin(a) * r * h);
    }
    c.Polygon(coast, 0xFFB8C890);
    for (int k = 0; k < 6; ++k) { // mountain marks in the north
        const float x = w * (0.36f + 0.05f * float(k)), y = h * (0.24f + 0.03f * float(k % 2));
        c.Polygon({x - h * 0.03f, y + h * 0.03f, x, y - h * 0.02f, x + h * 0.03f, y + h * 0.03f}, 0xFF7A6A50);
    }
    // The three strokes of the river share their end points, so it runs unbroken from the
    // north-west to the south.
    c.Stroke(w * 0.3f, h * 0.3f, w * 0.45f, h * 0.5f, h * 0.008f, 0xFF6A90B0);
    c.Stroke(w * 0.45f, h * 0.5f, w * 0.62f, h * 0.62f, h * 0.008f, 0xFF6A90B0);
    c.Stroke(w * 0.62f, h * 0.62f, w * 0.72f, h * 0.82f, h * 0.008f, 0xFF6A90B0);
    // Where each realm lies, as the kingdoms' own descriptions place them.
    static constexpr float kSites[8][2] = {{0.42f, 0.28f}, {0.6f, 0.24f},  {0.5f, 0.5f},   {0.7f, 0.45f},
                                           {0.56f, 0.76f}, {0.34f, 0.68f}, {0.32f, 0.46f}, {0.68f, 0.66f}};
    static constexpr uint32_t kColours[8] = {0xFF3A8A5A, 0xFF5A7AB8, 0xFFC8A040, 0xFFD07060,
                                             0xFF8A6AB0, 0xFF4AA0B0, 0xFFB84A3A, 0xFF6A9A3A};
    // There are eight sites and colours; further kingdoms are not drawn, and fewer leave the
    // remaining sites empty.
    const size_t count = std::min<size_t>(8, m_world.kingdoms.size());
    for (size_t k = 0; k < count; ++k) {
        // Realm k fades in while reveal runs from k/9 to (k+1)/9. The eighth is complete at 8/9,
        // which leaves a moment with the full map.
        const float appear = Clamp01(reveal * 9 - float(k));
        if (appear <= 0) {
            continue;
        }
        // The second term pushes sites outwards from the middle in proportion to their distance,
        // so the names have more room.
        const float x = w * kSites[k][0] + (kSites[k][0] - 0.5f) * h * 0.35f, y = h * kSites[k][1];
        c.Glow(x, y, h * 0.09f, kColours[k], 0.5f * appear);
        c.Ellipse(x, y, h * 0.014f, h * 0.014f, 0xFF302010, appear);
        // The castle takes no opacity and stands there at once, while the glow, the dot and the
        // name fade in around it.
        Castle(c, x, y - h * 0.012f, h * 0.05f, 0xFFF0ECE0, Scale(kColours[k], 0.7f));
        Text(m_world.kingdoms[k], 0.05f).DrawCentred(c, x, y + h * 0.045f, 0xFF302010, appear, 1, false);
    }
}

void CStoryMovie::DrawOpening(Canvas& c, float s)
{
    const float w = c.W(), h = c.H();
    const float end = float(GetLengthMs()) / 1000;
    // The cuts at 7, 14, 21 and 27.5 s are shared with MakeSound, whose drums begin at 14, quicken
    // in pitch and weight at 21 and stop for the title. Later scenes count time from their own
    // cut.
    if (s < 7.0f) {
        // Dawn over the mountains; the year and the state of the realm.
        Sky(c, h * 0.7f, Mix(0xFF080A18, 0xFF2A3A6A, s / 7), Mix(0xFFF0D0A0, 0xFFF8E4B8, s / 7));
        c.Glow(w * 0.6f, h * 0.72f, h * (0.3f + 0.04f * s), 0xFFFFE8B0, 0.7f);
        Ridge(c, h * 0.7f, h * 0.28f, 1.4f, 0xFF4A4A64, s * 0.003f, 1.5f);
        const float sunY = h * (0.5f - 0.012f * s); // the sun comes up between the far peaks
        c.Glow(w * 0.6f, sunY, h * 0.22f, 0xFFFFE8B0, 0.7f);
        c.Ellipse(w * 0.6f, sunY, h * 0.065f, h * 0.065f, 0xFFFFF0D0);
        Ridge(c, h * 0.8f, h * 0.2f, 4.2f, 0xFF2A2A3A, s * 0.006f, 1.1f);
        Ridge(c, h * 0.92f, h * 0.12f, 2.2f, 0xFF16141C, s * 0.012f, 1.0f);
        Text(U"二〇〇年――", 0.08f).DrawCentred(c, w / 2, h * 0.16f, 0xFFF8F0E0, InOut(s, 0.8f, 0.8f, 3.6f));
        // This line and the next appear 0.4 s apart but leave together, both gone at 6.9 s: 3.4 +
        // 3.5 and 3.8 + 3.1.
        Text(U"朝廷の威光は地に落ち", 0.065f)
            .DrawCentred(c, w / 2, h * 0.12f, 0xFFF8F0E0, InOut(s - 3.4f, 0.6f, 0.6f, 3.5f));
        Text(U"群雄が天下を競う", 0.065f)
            .DrawCentred(c, w / 2, h * 0.22f, 0xFFF8F0E0, InOut(s - 3.8f, 0.6f, 0.6f, 3.1f));
        // Opens from black but has no closing fade; the cut at 7 s lands on the map, which itself
        // starts black.
        c.Fade(0xFF000000, 1 - Clamp01(s / 0.4f));
    } else if (s < 14.0f) {
        // The land: its realms come up on the map one by one.
        const float t = s - 7.0f;
        // Divided by 6 and not by the scene's 7 s, so that all the realms are up at about 5.3 s,
        // before the scene fades.
        DrawLandMap(c, t / 6.0f);
        Text(U"四十の城を群雄が奪い合う", 0.06f)
            .DrawCentred(c, w / 2, h * 0.09f, 0xFF402818, InOut(t - 0.5f, 0.6f, 0.6f, 6.2f), 1, false);
        c.Fade(0xFF000000, 1 - InOut(t, 0.5f, 0.5f, 7.0f));
    } else if (s < 21.0f) {
        // A castle on its hill at dusk, its banners in the wind.
        const float t = s - 14.0f;
        Sky(c, h * 0.75f, 0xFF2A2A50, 0xFFE8A870);
        c.Glow(w * 0.25f, h * 0.72f, h * 0.35f, 0xFFFFD090, 0.7f);
        Ridge(c, h * 0.72f, h * 0.18f, 0.3f, 0xFF4A3A50, t * 0.004f, 1.3f);
        // Grows from 1 to 1.28 over the scene and is applied to hill and castle alike, which reads
        // as a slow approach.
        const float zoom = 1 + 0.04f * t;
        Ridge(c, h * 0.9f, h * 0.22f * zoom, 5.0f, 0xFF2A2028, 0.0f, 2.0f);
        Castle(c, w * 0.58f, h * 0.72f, h * 0.42f * zoom, 0xFFE8E0D0, 0xFF2A3440, Clamp01((t - 3) / 3));
        for (int k = 0; k < 5; ++k) {
            // From the third banner on they move a further tenth of the width to the right, which
            // leaves a gap where the castle stands.
            Banner(c, w * (0.34f + 0.12f * float(k)) + (k > 1 ? w * 0.1f : 0), h * 0.9f, h * 0.28f,
                   k % 2 ? kRed : kBlue, s * 3 + float(k));
        }
        Text(U"城を奪い 国を興せ", 0.065f)
            .DrawCentred(c, w / 2, h * 0.12f, 0xFFF8F0E0, InOut(t - 1.0f, 0.6f, 0.6f, 5.5f));
        c.Fade(0xFF000000, 1 - InOut(t, 0.5f, 0.5f, 7.0f));
    } else if (s < 27.5f) {
        // Riders across the plain, the hills sliding past.
        const float t = s - 21.0f;
        Sky(c, h * 0.68f, 0xFF3A5A8A, 0xFFE8E4D0);
        Ridge(c, h * 0.68f, h * 0.16f, 2.7f, 0xFF7A8496, t * 0.01f, 1.2f);
        Ridge(c, h * 0.74f, h * 0.08f, 5.1f, 0xFF4A5A48, t * 0.03f, 1.0f);
        Ground(c, h * 0.74f, 0xFF4A4228, 0xFF6A6A40);
        for (int k = 0; k < 40; ++k) { // grass rushing past
            // Blades move left and wrap within a strip 1.2 widths wide that starts a tenth outside
            // the frame, so they jump back unseen. The added 10 w keeps the value positive, as
            // fmod keeps the sign of its first operand; by the end of the scene t has taken off
            // 3.9 w.
            const float x = std::fmod(Hash(uint32_t(k)) * w * 1.2f - t * w * 0.6f + w * 10, w * 1.2f) - w * 0.1f;
            const float y = h * (0.76f + 0.22f * Hash(uint32_t(k + 100)));
            c.Stroke(x, y, x + h * 0.01f, y - h * 0.03f, std::max(1.0f, h * 0.004f), 0xFF7A8048);
        }
        for (int k = 0; k < 7; ++k) {
            // The riders only sway a little around fixed places; the speed comes from the grass
            // and hills passing them.
            const float x = w * (0.1f + 0.13f * float(k)) + std::sin(t * 1.3f + float(k)) * w * 0.02f;
            // Three lanes: a rider lower in the frame is also drawn larger, so he seems nearer.
            const float gy = h * (0.84f + 0.05f * float(k % 3));
            c.Glow(x - h * 0.12f, gy, h * 0.07f, 0xFFB0A080, 0.4f); // dust
            Horseman(c, x, gy, h * (0.2f + 0.02f * float(k % 3)), k % 2 ? kBlue : kRed, t * 14 + float(k) * 1.7f);
        }
        Text(U"乱世を駆けよ", 0.08f).DrawCentred(c, w / 2, h * 0.2f, 0xFFFFFFFF, InOut(t - 1.5f, 0.5f, 0.6f, 4.5f));
        c.Fade(0xFF000000, 1 - InOut(t, 0.4f, 0.5f, 6.5f));
    } else {
        // The title.
        const float t = s - 27.5f;
        Sky(c, h * 0.72f, 0xFF1A1020, 0xFFF0D8A0);
        c.Glow(w / 2, h * 0.72f, h * 0.5f, 0xFFFFE0A0, 0.6f);
        Ridge(c, h * 0.74f, h * 0.22f, 0.8f, 0xFF3A2A34, t * 0.004f, 1.4f);
        Ridge(c, h * 0.86f, h * 0.16f, 3.1f, 0xFF1A1218, -t * 0.008f, 1.1f);
        Text(m_world.title, 0.16f).DrawCentred(c, w / 2, h * 0.38f, 0xFFF8D890, 1, Ease(t / 1.4f));
        Text(m_world.subtitle, 0.06f).DrawCentred(c, w / 2, h * 0.56f, 0xFFF0E4CC, Clamp01((t - 1.4f) / 0.6f));
        // The closing fade is tied to the movie's real length: with 32 s this scene lasts 4.5 s.
        c.Fade(0xFF000000, 1 - InOut(t, 0.3f, 0.8f, end - 27.5f));
    }
}

void CStoryMovie::DrawEnding(Canvas& c, float s)
{
    const float w = c.W(), h = c.H();
    const float end = float(GetLengthMs()) / 1000;
    // Scenes are cut at 9 and 17 s. MakeSound rings bells at 9.5 and 17 s to go with them.
    if (s < 9.0f) {
        // Sunset over a castle at peace, its windows lighting up.
        Sky(c, h * 0.74f, 0xFF3A2A5A, 0xFFF8C880);
        // The sun sinks by a hundredth of the height per second and is drawn before the ridge,
        // which hides its lower part.
        c.Ellipse(w * 0.3f, h * (0.6f + 0.01f * s), h * 0.07f, h * 0.07f, 0xFFFFE8B0);
        c.Glow(w * 0.3f, h * 0.62f, h * 0.4f, 0xFFFFC070, 0.6f);
        Ridge(c, h * 0.74f, h * 0.16f, 1.9f, 0xFF5A3A4A, 0, 1.3f);
        Castle(c, w * 0.66f, h * 0.8f, h * 0.44f, 0xFFE8D8C8, 0xFF2A2A3A, Clamp01((s - 2) / 4));
        Ground(c, h * 0.8f, 0xFF1A1410, 0xFF3A2A20);
        for (int k = 0; k < 5; ++k) { // birds going home
            const float x = w * (0.1f + 0.1f * float(k)) + s * w * 0.03f, y = h * (0.2f + 0.04f * float(k % 3));
            const float flap = std::sin(s * 6 + float(k)) * h * 0.01f;
            // Both wing tips share the same offset, so the two strokes beat together.
            c.Stroke(x - h * 0.02f, y - flap, x, y, std::max(1.0f, h * 0.004f), 0xFF201818);
            c.Stroke(x, y, x + h * 0.02f, y - flap, std::max(1.0f, h * 0.004f), 0xFF201818);
        }
        Text(U"戦乱の世は終わり", 0.065f)
            .DrawCentred(c, w / 2, h * 0.14f, 0xFFFFF4E0, InOut(s - 1.0f, 0.7f, 0.7f, 3.4f));
        Text(U"天下はひとつになった", 0.065f)
            .DrawCentred(c, w / 2, h * 0.14f, 0xFFFFF4E0, InOut(s - 4.8f, 0.7f, 0.7f, 3.6f));
        c.Fade(0xFF000000, 1 - InOut(s, 0.4f, 0.6f, 9.0f));
    } else if (s < 17.0f) {
        // The riders come home at a walk under lowered banners.
        const float t = s - 9.0f;
        Sky(c, h * 0.7f, 0xFF2A3050, 0xFFE8B890);
        Ridge(c, h * 0.7f, h * 0.12f, 3.3f, 0xFF5A4A58, t * 0.004f, 1.2f);
        Ground(c, h * 0.74f, 0xFF2A2418, 0xFF4A4030);
        c.Rect(0, h * 0.7f, w, h * 0.745f, 0xFF4A4030);
        for (int k = 0; k < 6; ++k) {
            // The line enters stretched from the right edge inwards and moves left at a twentieth
            // of the width per second. Facing is -1 to match, and the step rate is about a third
            // of the gallop's.
            const float x = w * (1.05f - 0.15f * float(k)) - t * w * 0.05f;
            Horseman(c, x, h * 0.86f, h * 0.22f, k % 2 ? kBlue : kRed, t * 5 + float(k), -1);
        }
        Text(U"人々は田畑へ帰っていく", 0.06f)
            .DrawCentred(c, w / 2, h * 0.16f, 0xFFFFF4E0, InOut(t - 1.0f, 0.7f, 0.7f, 5.5f));
        c.Fade(0xFF000000, 1 - InOut(t, 0.6f, 0.6f, 8.0f));
    } else {
        // The closing lines, rising over a night sky.
        const float t = s - 17.0f;
        c.Gradient(0, h, 0xFF060814, 0xFF182038);
        for (int k = 0; k < 80; ++k) {
            const float tw = 0.5f + 0.5f * std::sin(s * 2 + float(k));
            // Hash stays below 1, so the star falls inside the frame. Its place depends on k
            // alone, and the time changes its brightness.
            c.Blend(int(Hash(uint32_t(k)) * w), int(Hash(uint32_t(k + 300)) * h * 0.7f), 0xFFFFFFFF, 0.4f + 0.5f * tw);
        }
        Ridge(c, h * 0.9f, h * 0.1f, 1.2f, 0xFF0A0C14, 0, 1.0f);
        struct Line {
            const char32_t* text;
            float cell;
            uint32_t colour;
        };
        // Empty entries are spacers: they draw nothing but still take up their cell height.
        static constexpr Line kLines[] = {
            {U"クォルヴ戦記", 0.09f, 0xFFF8D890},
            {U"", 0.04f, 0},
            {U"企画・制作", 0.04f, 0xFFB0B8D0},
            {U"ヴァルニク・オストレル", 0.06f, 0xFFF0F0F0},
            {U"", 0.04f, 0},
            {U"音楽・効果音", 0.04f, 0xFFB0B8D0},
            {U"オストレル音響室", 0.055f, 0xFFF0F0F0},
            {U"", 0.04f, 0},
            {U"この物語はフィクションです", 0.04f, 0xFFB0B8D0},
        };
        // The first line moves from 1.05 to -0.8 of the height in 9.5 s. The nine lines put the
        // last one 0.645 lower, so it ends at -0.155, out of the frame, before the closing
        // character fades in at 9.8 s. Adding lines means raising the 1.85.
        float y = h * (1.05f - 1.85f * std::min(1.0f, t / 9.5f)); // rising until the last line has gone
        for (const Line& line : kLines) {
            std::u32string text = line.text;
            // The first entry holds the place of the world's own title, so size and colour come
            // from the table and the words from the world.
            if (text == U"クォルヴ戦記") {
                text = m_world.title;
            }
            if (!text.empty()) {
                Text(text, line.cell).DrawCentred(c, w / 2, y, line.colour, 1);
            }
            y += h * (line.cell + 0.03f);
        }
        Text(U"完", 0.14f).DrawCentred(c, w / 2, h * 0.45f, 0xFFF8F0E0, Clamp01((t - 9.8f) / 1.0f));
        c.Fade(0xFF000000, 1 - InOut(t, 0.5f, 0.8f, end - 17.0f));
    }
}

void CStoryMovie::DrawCouncil(Canvas& c, int style, float s, float length)
{
    // The strategist at the map table among the officers, lamplight flickering; at the end of
    // the council he lifts his fan and the plan is set in motion.
    const float w = c.W(), h = c.H();
    // Indexed directly by style, which must be 0, 1 or 2.
    const uint32_t cloth[3] = {0xFF3A2018, 0xFF2A2018, 0xFF141A2E}; // camp tent, hall, night camp
    c.Gradient(0, h * 0.7f, Scale(cloth[style], 0.7f), cloth[style]);
    for (int k = 0; k < 9; ++k) { // the folds of the tent, or the hall's pillars
        const float x = w * (0.05f + 0.113f * float(k));
        if (style == 1) {
            c.Rect(x - w * 0.015f, 0, x + w * 0.015f, h * 0.7f, 0xFF4A3020);
        } else {
            c.Stroke(x, 0, x + w * 0.02f, h * 0.7f, w * 0.01f, Scale(cloth[style], 0.6f), 0.7f);
        }
    }
    c.Gradient(h * 0.7f, h, 0xFF2A2016, 0xFF140E0A);
    // Two sines of unrelated speed keep the light between 0.7 and 1 without an obvious repeat.
    const float flicker = 0.85f + 0.1f * std::sin(s * 11) + 0.05f * std::sin(s * 23);
    for (float lx : {0.12f, 0.88f}) {
        c.Stroke(w * lx, h * 0.7f, w * lx, h * 0.4f, h * 0.012f, 0xFF3A2A1A);
        c.Glow(w * lx, h * 0.36f, h * 0.3f * flicker, 0xFFFFB060, 0.55f);
        c.Ellipse(w * lx, h * 0.36f, h * 0.03f, h * 0.045f, 0xFFFFE8B0);
    }
    // Officers either side, the strategist in the middle behind the table.
    for (int side = 0; side < 2; ++side) {
        for (int k = 0; k < 2; ++k) {
            const float x = side == 0 ? w * (0.22f + 0.08f * float(k)) : w * (0.78f - 0.08f * float(k));
            // Phase 0 makes the officers stand still, and the two sides face each other across the
            // table.
            Soldier(c, x, h * 0.78f, h * 0.36f, side == 0 ? kBlue : Scale(kRed, 0.8f), 0, side == 0 ? 1.0f : -1.0f);
        }
    }
    const float cx = w / 2, gy = h * 0.74f;
    c.Polygon({cx - h * 0.13f, gy, cx + h * 0.13f, gy, cx + h * 0.07f, gy - h * 0.33f, cx - h * 0.07f, gy - h * 0.33f},
              0xFFE8E4D8); // the white robe
    c.Stroke(cx, gy - h * 0.33f, cx, gy - h * 0.1f, h * 0.012f, 0xFF4A6A9A);
    c.Ellipse(cx, gy - h * 0.38f, h * 0.045f, h * 0.05f, 0xFFE8C8A0);
    c.Rect(cx - h * 0.03f, gy - h * 0.48f, cx + h * 0.03f, gy - h * 0.41f, 0xFF181410); // his cap
    c.Stroke(cx - h * 0.05f, gy - h * 0.41f, cx + h * 0.05f, gy - h * 0.41f, h * 0.012f, 0xFF181410);
    // The council's action runs on fractions of its length, since that length comes from the
    // movie's time table. The plan is drawn from 0.25 to 0.65 and the fan rises from 0.7 to 0.85.
    const float t = s / length;
    const float lift = Ease((t - 0.7f) / 0.15f);
    // The idle waving dies out as the arm goes up, so the raised fan is held still.
    const float wave = std::sin(s * 2.2f) * 0.25f * (1 - lift);
    const float handX = cx + h * 0.1f, handY = gy - h * (0.22f + 0.18f * lift);
    c.Stroke(cx + h * 0.05f, gy - h * 0.28f, handX, handY, h * 0.04f, 0xFFE8E4D8);
    const float fanA = -kPi / 2 + wave + lift * 0.4f;
    // A sector with the hand as its point and nine points along an arc of 1.2 radians, centred on
    // fanA. An angle of -pi/2 points straight up, as y grows downwards.
    std::vector<float> fan{handX, handY};
    for (int k = 0; k <= 8; ++k) {
        const float a = fanA - 0.6f + 1.2f * float(k) / 8;
        fan.push_back(handX + std::cos(a) * h * 0.13f);
        fan.push_back(handY + std::sin(a) * h * 0.13f);
    }
    c.Polygon(fan, 0xFFF4F0E8);
    // The table and the map on it: tokens of both sides, arrows drawn in as the plan forms.
    c.Rect(w * 0.3f, h * 0.72f, w * 0.7f, h * 0.8f, 0xFF5A3A22);
    c.Rect(w * 0.32f, h * 0.8f, w * 0.34f, h * 0.95f, 0xFF3A2414);
    c.Rect(w * 0.66f, h * 0.8f, w * 0.68f, h * 0.95f, 0xFF3A2414);
    c.Polygon({w * 0.34f, h * 0.74f, w * 0.66f, h * 0.74f, w * 0.68f, h * 0.79f, w * 0.32f, h * 0.79f}, 0xFFE8D8B0);
    c.Stroke(w * 0.4f, h * 0.75f, w * 0.55f, h * 0.785f, h * 0.004f, 0xFF6A90B0);
    const float tokens[4][2] = {{0.4f, 0.765f}, {0.46f, 0.755f}, {0.58f, 0.77f}, {0.62f, 0.755f}};
    for (int k = 0; k < 4; ++k) {
        c.Ellipse(w * tokens[k][0], h * tokens[k][1], h * 0.01f, h * 0.006f, k < 2 ? kBlue : kRed);
    }
    const float plan = Clamp01((t - 0.25f) / 0.4f);
    if (plan > 0) {
        // The arrows have a fixed start and a moving tip, and so grow across the map. The test
        // above keeps them from being drawn with no length.
        Arrow(c, w * 0.42f, h * 0.765f, w * (0.42f + 0.15f * plan), h * (0.765f - 0.004f * plan), h * 0.005f, kBlue);
        Arrow(c, w * 0.47f, h * 0.752f, w * (0.47f + 0.13f * plan), h * (0.752f + 0.002f * plan), h * 0.005f, kBlue);
    }
    if (lift > 0) {
        c.Glow(handX, handY - h * 0.1f, h * 0.5f * lift, 0xFFFFF0C0, 0.6f * lift);
        Text(U"策", 0.2f).DrawCentred(c, cx - h * 0.3f, h * 0.2f, 0xFFFFE8A0, lift);
    }
    // The tint goes over the finished picture, lamps included.
    if (style == 2) { // the night camp: cool light through the tent
        c.Fade(0xFF101830, 0.15f);
    }
}

// Draws one stratagem's clip: the backdrop, its own scene and the title on top. t runs from 0 to 1
// over the segment and drives the action, so a scene fits a segment of any length; waves, steps
// and flames use s so that their pace stays the same.
void CStoryMovie::DrawStratagemSegment(Canvas& c, int stratagem, float t, float seconds, int style)
{
    const float w = c.W(), h = c.H();
    const Palette p = StratagemPalette(stratagem, style);
    const float gy = h * 0.8f;
    Sky(c, gy, p.top, p.glow);
    if (style == 2) { // the night battle's moon
        c.Glow(w * 0.85f, h * 0.36f, h * 0.12f, 0xFFD0D8F0, 0.5f);
        c.Ellipse(w * 0.85f, h * 0.36f, h * 0.04f, h * 0.04f, 0xFFF0F0E0);
    }
    // The id shifts the ridge's pattern, so stratagems with the same palette still get different
    // hills.
    Ridge(c, gy, h * 0.2f, float(stratagem) * 0.9f, p.far, t * 0.02f, 1.3f);
    Ground(c, gy, Scale(p.ground, 0.6f), p.ground);
    const float s = t * seconds; // seconds into the segment
    const float phase = s * 8;
    switch (stratagem) {
    case 0: { // talent from the wilds walks to the lord's hall
        Castle(c, w * 0.75f, gy, h * 0.4f, 0xFFE8E0D0, 0xFF2A3440, 0.3f);
        c.Glow(w * 0.75f, gy - h * 0.05f, h * 0.2f, 0xFFFFE0A0, 0.5f * Ease(t * 2));
        for (int k = 0; k < 3; ++k) {
            // The three set off one after another, 0.12 apart in eased time, and keep a gap of
            // 0.06 of the width, so they do not merge when they arrive.
            const float x = w * (0.05f + 0.5f * Ease(t * 1.3f - float(k) * 0.12f)) - float(k) * w * 0.06f;
            static constexpr uint32_t kRobes[3] = {0xFF3A5A8A, 0xFF6A4A2A, 0xFF4A6A3A}; // scholars in travelling robes
            Soldier(c, x, gy, h * 0.26f, kRobes[k], phase + float(k), 1, true);
        }
        break;
    }
    case 1: { // an enemy officer crosses from their banners to ours
        for (int k = 0; k < 3; ++k) {
            Banner(c, w * (0.08f + 0.07f * float(k)), gy, h * 0.4f, kRed, s * 3 + float(k));
            Banner(c, w * (0.78f + 0.07f * float(k)), gy, h * 0.4f, kBlue, s * 3 + float(k));
        }
        // He crosses between t = 0.15 and 0.75. His coat changes from red to blue from 0.3 to 0.7,
        // and at 0.75 the phase drops to 0 so that he stands still.
        const float x = w * (0.3f + 0.4f * Ease((t - 0.15f) / 0.6f));
        c.Stroke(x + h * 0.02f, gy - h * 0.2f, w * 0.78f, gy - h * 0.3f, h * 0.006f, kGold,
                 0.7f * Bump(t, 0.05f, 0.9f));
        Soldier(c, x, gy, h * 0.3f, Mix(kRed, kBlue, Ease((t - 0.3f) / 0.4f)), t < 0.75f ? phase : 0, 1);
        break;
    }
    case 2:
    case 13: { // a gate cracked and battered
        c.Rect(0, h * 0.4f, w, gy, 0xFF7A7468);
        // Both stratagems crack the gate, fully by t = 0.71, but the doors give way only for 13,
        // between 0.75 and 0.9.
        GateDoors(c, w * 0.4f, w * 0.6f, h * 0.48f, gy, stratagem == 13 ? Ease((t - 0.75f) / 0.15f) : 0,
                  Clamp01(t * 1.4f), 0xFF6A4424, 0xFFFFE8C0);
        const float beat = std::fmod(s, 1.2f) / 1.2f;
        // The same stroke as in DrawGate on a beat of 1.2 s: 70% drawing back, 30% driving
        // forward. The dust below puffs at the end of the beat, when the ram lands.
        const float ram = beat < 0.7f ? -0.08f * Ease(beat / 0.7f) : -0.08f + 0.08f * Ease((beat - 0.7f) / 0.3f);
        if (stratagem == 13) {
            for (int k = 0; k < 4; ++k) {
                Soldier(c, w * (0.34f - 0.05f * float(k) + ram), gy, h * 0.2f, kBlue, phase + float(k), 1);
            }
            c.Stroke(w * (0.14f + ram), gy - h * 0.15f, w * (0.4f + ram), gy - h * 0.16f, h * 0.04f, 0xFF5A3A1E);
        }
        c.Glow(w / 2, gy - h * 0.15f, h * 0.2f, 0xFFB0A080,
               0.5f * Bump(beat, 0.95f, 1.0f) + 0.3f * Bump(t, 0.7f, 1.0f));
        break;
    }
    case 3:
    case 14: { // the ranks fill and double
        // Stratagem 3 grows from 3 to 12 columns, full at t = 0.77. Stratagem 14 has 12 from the
        // start and moves the last six in from outside.
        const int columns = stratagem == 3 ? 3 + int(9 * Ease(t * 1.3f)) : 12;
        for (int row = 0; row < 3; ++row) {
            for (int k = 0; k < columns; ++k) {
                float x = w * (0.08f + 0.075f * float(k)) + float(row) * w * 0.02f;
                if (stratagem == 14 && k >= 6) { // reinforcements running in from the right
                    // Each later column starts 0.08 behind the one before: column 6 is in place at
                    // t = 0.625, column 11 at 0.875.
                    x += w * 0.7f * (1 - Ease(t * 1.6f - float(k - 6) * 0.08f));
                }
                // Later rows are lower and larger and cover the earlier ones, so they look nearer.
                Soldier(c, x, gy + h * 0.05f * float(row), h * (0.18f + 0.02f * float(row)),
                        row == 1 ? kBlue : Scale(kBlue, 0.8f), phase * 0.5f + float(k), 1);
            }
        }
        break;
    }
    case 4: { // wagons racing along the road between two castles
        Castle(c, w * 0.12f, gy - h * 0.02f, h * 0.25f, 0xFFE8E0D0, 0xFF2A3440);
        Castle(c, w * 0.88f, gy - h * 0.02f, h * 0.25f, 0xFFE8E0D0, 0xFF2A3440);
        c.Rect(0, gy - h * 0.01f, w, gy + h * 0.04f, 0xFF8A7A58);
        for (int k = 0; k < 3; ++k) {
            // The wagons are a third of the road apart and wrap round, making 2.2 trips in the
            // segment.
            const float x = w * (0.2f + 0.6f * std::fmod(t * 2.2f + float(k) * 0.33f, 1.0f));
            for (int l = 1; l < 5; ++l) {
                c.Stroke(x - h * 0.1f - float(l) * h * 0.05f, gy - h * 0.02f * float(l), x - h * 0.1f,
                         gy - h * 0.02f * float(l), std::max(1.0f, h * 0.004f), 0xFFF0F0E0, 0.6f);
            }
            Horseman(c, x + h * 0.1f, gy + h * 0.03f, h * 0.14f, kBlue, phase * 2 + float(k));
            Cart(c, x - h * 0.05f, gy + h * 0.03f, h * 0.12f, s * 20, 0xFFD8C088);
        }
        break;
    }
    case 5: { // gold from the treasury turned into rice
        for (int k = 0; k < 12; ++k) {
            // Coin k starts to fade from the pile 0.05 later than the one before it.
            const float left = 1 - Clamp01(t * 1.4f - float(k) * 0.05f);
            Coin(c, w * (0.18f + 0.04f * float(k % 4)), gy - h * 0.03f - h * 0.04f * float(k / 4), h * 0.03f, left);
            // The flight takes a third of the time the fading does. The strict bounds below show
            // the coin only while it is in the air, along a half sine.
            const float fly = Clamp01((t * 1.4f - float(k) * 0.05f) * 3);
            if (fly > 0 && fly < 1) {
                const float x = w * (0.25f + 0.45f * fly), y = gy - h * 0.1f - std::sin(kPi * fly) * h * 0.35f;
                Coin(c, x, y, h * 0.025f);
                c.Glow(x, y, h * 0.05f, kGold, 0.4f);
            }
        }
        // Rounded down, so bales appear whole: t = 0.5 gives 5, and all 10 are there from about t
        // = 0.82.
        const int bales = int(10 * Clamp01(t * 1.4f - 0.15f));
        for (int k = 0; k < bales; ++k) {
            // Rows of four, with odd rows shifted by half the spacing like stacked bales.
            RiceBale(c, w * (0.7f + 0.07f * float(k % 4) - 0.035f * float(k / 4 % 2)),
                     gy - h * 0.04f - h * 0.06f * float(k / 4), h * 0.12f);
        }
        break;
    }
    case 6: { // a ring of stakes closes around the enemy castle
        Castle(c, w / 2, gy - h * 0.05f, h * 0.36f, 0xFFD8D0C0, 0xFF5A2020);
        const int stakes = int(24 * Ease(t * 1.3f));
        for (int k = 0; k < stakes; ++k) {
            // 24 stakes leave 23 gaps, so the first and the last stand exactly at the two ends of
            // the half circle. The flattened arc bulges towards the viewer, in front of the
            // castle.
            const float a = kPi + float(k) * kPi / 23;
            const float x = w / 2 + std::cos(a) * h * 0.55f, y = gy + h * 0.02f + std::sin(a + kPi) * h * 0.05f;
            c.Stroke(x, y, x, y - h * 0.12f, h * 0.018f, 0xFF4A3018);
            c.Polygon({x - h * 0.01f, y - h * 0.12f, x + h * 0.01f, y - h * 0.12f, x, y - h * 0.15f}, 0xFF4A3018);
        }
        if (t > 0.6f) {
            Seal(c, Text(U"封", 0.12f), w / 2, h * 0.35f, h * 0.18f, Ease((t - 0.6f) / 0.1f));
        }
        break;
    }
    case 7: { // envoys ride between the realms and the map's links light up
        DrawLandMap(c, 1);
        const float sites[3][2] = {{0.36f, 0.55f}, {0.55f, 0.3f}, {0.7f, 0.6f}};
        for (int k = 0; k < 3; ++k) {
            const float* a = sites[k];
            const float* b = sites[(k + 1) % 3];
            // The links are drawn one after another, a third of the segment each. At t = 0.5 the
            // first is complete and the second half done; the remainder in the index above closes
            // the triangle.
            const float f = Clamp01(t * 3 - float(k));
            if (f > 0) {
                c.Stroke(w * a[0], h * a[1], w * (a[0] + (b[0] - a[0]) * f), h * (a[1] + (b[1] - a[1]) * f), h * 0.012f,
                         kGold, 0.9f);
            }
        }
        break;
    }
    case 8:
    case 10: { // the enemy's plan sealed, or cut through
        const float open = Ease(t * 3);
        Scroll(c, w / 2, h * 0.52f, w * 0.5f, h * 0.34f, open, 0xFF302018);
        if (stratagem == 8) {
            // The first cut sweeps across from 0.4 to 0.5; the second is already at full length
            // when its opacity starts to rise at 0.5.
            const float cut = Ease((t - 0.4f) / 0.1f);
            c.Stroke(w * 0.28f, h * 0.3f, w * (0.28f + 0.44f * cut), h * (0.3f + 0.44f * cut), h * 0.025f, 0xFFE02820);
            c.Stroke(w * 0.72f, h * 0.3f, w * (0.72f - 0.44f * cut), h * (0.3f + 0.44f * cut), h * 0.025f, 0xFFE02820,
                     Clamp01((t - 0.5f) * 10));
        } else {
            const float stamp = Ease((t - 0.4f) / 0.08f);
            if (stamp > 0) {
                // The seal comes down from 1.6 times its size to its final one while it fades in,
                // like a stamp being pressed. The ring starts to spread at 0.48, when it has
                // landed.
                Seal(c, Text(U"封", 0.15f), w / 2, h * 0.52f, h * 0.22f * (1.6f - 0.6f * stamp), stamp);
                ShockRing(c, w / 2, h * 0.52f, h * (0.15f + 0.4f * Clamp01((t - 0.48f) * 3)), h * 0.01f, 0xFFFFF0D0,
                          1 - Clamp01((t - 0.48f) * 3));
            }
        }
        break;
    }
    case 9:
    case 17: { // banners gather around the lord's, or the war drum rouses the ranks
        if (stratagem == 9) {
            Banner(c, w / 2, gy, h * 0.6f, kGold, s * 2);
            for (int k = 0; k < 8; ++k) {
                const float a = float(k) * 2 * kPi / 8 + s * 0.2f;
                // The circle of banners tightens from 0.6 to 0.35 of the height by about t = 0.67.
                // The small vertical share flattens it to a ring lying on the ground.
                const float r = h * (0.6f - 0.25f * Ease(t * 1.5f));
                Banner(c, w / 2 + std::cos(a) * r * 1.2f, gy + std::sin(a) * h * 0.05f, h * 0.35f, kBlue,
                       s * 3 + float(k));
            }
            c.Glow(w / 2, gy - h * 0.3f, h * 0.45f * Ease(t * 1.5f), 0xFFFFF0C0, 0.4f);
        } else {
            const float beat = std::fmod(s, 0.8f) / 0.8f;
            for (int k = 0; k < 10; ++k) {
                Soldier(c, w * (0.05f + 0.1f * float(k)), gy + h * 0.08f, h * 0.2f, kBlue, 0, 1);
            }
            // The ring restarts with the drum beat, every 0.8 s, and has faded to nothing when the
            // next begins.
            ShockRing(c, w / 2, gy - h * 0.25f, h * (0.15f + 0.4f * beat), h * 0.012f, 0xFFFFE0A0, 1 - beat);
            c.Ellipse(w / 2, gy - h * 0.22f, h * 0.16f, h * 0.14f, 0xFF8A3A20);
            c.Ellipse(w / 2 - h * 0.04f, gy - h * 0.24f, h * 0.1f, h * 0.12f, 0xFFE8D8B8);
            // The stick rests on the skin for the first 15% of the beat and is raised for the
            // remainder, so the blow and the new ring coincide.
            const float stick = beat < 0.15f ? 0 : 0.6f;
            c.Stroke(w / 2 + h * 0.2f, gy - h * 0.5f, w / 2 + h * (0.02f + stick * 0.15f),
                     gy - h * (0.28f + stick * 0.1f), h * 0.02f, 0xFF3A2414);
        }
        break;
    }
    case 11: { // an eye over the field sees every enemy unit
        Eye(c, w / 2, h * 0.45f, h * 0.45f, Ease(t * 3), std::sin(s * 1.5f));
        for (int k = 0; k < 9; ++k) {
            const float x = w * (0.12f + 0.09f * float(k)), y = gy + h * 0.06f * float(k % 2);
            // The units are picked out from left to right; the ninth is fully seen at t of about
            // 0.71. Unseen ones keep an opacity of 0.2, so the field is not empty before.
            const float seen = Clamp01((t * 1.5f - 0.2f) * 3 - float(k) * 0.2f);
            c.Rect(x - h * 0.04f, y - h * 0.03f, x + h * 0.04f, y + h * 0.03f, kRed, 0.2f + 0.8f * seen);
            if (seen > 0) {
                c.Stroke(w / 2, h * 0.45f, x, y, std::max(1.0f, h * 0.003f), 0xFFFFF0C0, 0.3f * seen);
            }
        }
        break;
    }
    case 12: { // the main body sinks into the tall grass
        const float hide = Ease((t - 0.2f) / 0.5f);
        // The men fade to 0.15 and not to 0, so a trace of them remains behind the grass drawn
        // over them.
        for (int k = 0; k < 8; ++k) {
            Soldier(c, w * (0.1f + 0.11f * float(k)), gy + h * 0.05f, h * 0.26f, kBlue, 0, 1, false, 1 - 0.85f * hide);
        }
        for (int k = 0; k < 140; ++k) {
            // Place, height and colour are hashed from different offsets, so that they do not vary
            // together across the blades.
            const float x = Hash(uint32_t(k)) * w, y = gy + h * (0.02f + 0.16f * Hash(uint32_t(k + 500)));
            const float sway = std::sin(s * 1.5f + float(k)) * h * 0.01f;
            c.Stroke(x, y, x + sway, y - h * (0.12f + 0.12f * Hash(uint32_t(k + 900))), std::max(1.5f, h * 0.006f),
                     Mix(0xFF4A6A30, 0xFF8AA050, Hash(uint32_t(k + 77))));
        }
        break;
    }
    case 15: { // every unit turns back to the camp
        Banner(c, w * 0.1f, gy, h * 0.5f, kGold, s * 2);
        c.Polygon({w * 0.02f, gy, w * 0.18f, gy, w * 0.1f, gy - h * 0.18f}, 0xFFE0D8C0);
        for (int k = 0; k < 7; ++k) {
            // They turn round at t = 0.2, shortly before they start moving left at 0.25, so nobody
            // walks backwards.
            const float turn = t > 0.2f ? -1.0f : 1.0f;
            const float x = w * (0.35f + 0.09f * float(k)) - w * 0.25f * Ease((t - 0.25f) / 0.7f);
            Soldier(c, x, gy + h * 0.04f * float(k % 2), h * 0.22f, kBlue, phase + float(k), turn);
        }
        if (t > 0.2f) {
            Arrow(c, w * 0.85f, h * 0.35f, w * 0.3f, h * 0.35f, h * 0.03f, 0xFFF0E8D0, Clamp01((t - 0.2f) * 5));
        }
        break;
    }
    case 16: { // the enemy's supply carts stop short of a cut road
        c.Rect(0, gy - h * 0.01f, w, gy + h * 0.04f, 0xFF8A7A58);
        c.Rect(w * 0.45f, gy - h * 0.01f, w * 0.55f, gy + h * 0.06f, 0xFF201810);
        for (int k = 0; k < 3; ++k) {
            const float x = w * (0.95f - 0.35f * Ease(t * 1.6f) + 0.15f * float(k));
            // The carts would run on to 0.6 of the width, and the limit stops each at 0.62 plus
            // its own spacing. They halt in line, short of the gap that ends at 0.55.
            Cart(c, std::max(x, w * 0.62f + float(k) * w * 0.15f), gy + h * 0.03f, h * 0.14f, s * 6 * (1 - t),
                 0xFFD8C088);
        }
        for (int k = 0; k < 5; ++k) {
            const float flick = 0.7f + 0.3f * std::sin(s * 14 + float(k) * 2);
            c.Glow(w * (0.46f + 0.02f * float(k)), gy - h * 0.03f, h * 0.08f * flick, 0xFFFF8020,
                   0.8f * Clamp01(t * 4));
        }
        // The product is rounded down before it is subtracted: t = 0.25 takes away 1 and leaves 5,
        // and from t = 0.84 a single bale is left.
        const int bales = 6 - int(5 * Clamp01(t * 1.2f)); // the enemy's store dwindles
        for (int k = 0; k < bales; ++k) {
            RiceBale(c, w * (0.1f + 0.07f * float(k % 3)), gy - h * 0.05f - h * 0.06f * float(k / 3), h * 0.12f);
        }
        break;
    }
    case 18: { // the enemy bogged down in mud
        c.Rect(0, gy - h * 0.02f, w, h, 0xFF4A3420);
        for (int k = 0; k < 7; ++k) {
            const float slow = 1 - Ease(t * 1.5f);
            const float x = w * (0.9f - 0.1f * float(k)) - w * 0.12f * (1 - slow) - w * 0.05f * t;
            Soldier(c, x, gy + h * 0.06f, h * 0.26f, kRed, phase * (0.2f + slow), -1);
            // Drawn after the soldier, so that the mud covers his feet.
            c.Ellipse(x, gy + h * 0.06f, h * 0.07f, h * 0.02f, 0xFF3A2614);
        }
        for (int k = 0; k < 12; ++k) {
            c.Ellipse(Hash(uint32_t(k + 40)) * w, gy + h * (0.1f + 0.08f * Hash(uint32_t(k))), h * 0.04f, h * 0.01f,
                      0xFF2A1C10);
        }
        break;
    }
    case 19: { // the bridge behind the enemy falls in flames
        // The river behind them and the bridge over it, burning and then falling in.
        const float deck = gy - h * 0.08f;
        c.Rect(w * 0.55f, deck - h * 0.02f, w, h * 0.87f, 0xFF3A5A7A);
        for (int k = 0; k < 6; ++k) {
            const float y = deck + h * 0.03f * float(k), x = w * (0.6f + 0.06f * float(k));
            c.Stroke(x, y, x + w * 0.05f, y, std::max(1.0f, h * 0.004f), 0xFF8AB0D0, 0.6f);
        }
        const float fall = Ease((t - 0.35f) / 0.3f);
        for (float px : {0.66f, 0.8f, 0.94f}) {
            c.Stroke(w * px, deck, w * px, deck + h * 0.1f, h * 0.02f, 0xFF3A2414);
        }
        // The left end of the deck stays where it is and the right end drops by up to 0.15 of the
        // height between t = 0.35 and 0.65, so the bridge tilts into the river.
        c.Polygon({w * 0.56f, deck - h * 0.03f, w * 0.98f, deck - h * 0.03f + fall * h * 0.15f, w * 0.98f,
                   deck + fall * h * 0.15f, w * 0.56f, deck},
                  0xFF6A4424);
        for (int k = 0; k < 6; ++k) {
            const float flick = 0.7f + 0.3f * std::sin(s * 15 + float(k) * 1.7f);
            const float x = w * (0.6f + 0.07f * float(k));
            // The flames sink in proportion to their place along the bridge, so they stay on the
            // sloping deck.
            c.Glow(x, deck - h * 0.04f + fall * h * 0.15f * float(k) / 6, h * 0.1f * flick, 0xFFFF8020,
                   0.8f * Clamp01(t * 3));
            c.Ellipse(x, deck - h * 0.05f + fall * h * 0.15f * float(k) / 6, h * 0.012f * flick, h * 0.03f * flick,
                      0xFFFFE8A0, Clamp01(t * 3));
        }
        for (int k = 0; k < 6; ++k) {
            Soldier(c, w * (0.1f + 0.07f * float(k)), gy + h * 0.03f, h * 0.24f, kRed, 0, 1);
        }
        break;
    }
    default:
        break;
    }
    // The stratagem's own name brushed in, its line under the picture.
    const float in = Clamp01(t * seconds / 1.0f);
    c.Rect(0, h * 0.05f, w, h * 0.27f, 0xFF000000, 0.35f * Ease(in * 2));
    Text(StratagemName(stratagem), 0.17f).DrawCentred(c, w / 2, h * 0.16f, 0xFFFFF0C8, 1, Ease(in));
    const std::u32string line = StratagemLine(stratagem);
    if (!line.empty()) {
        // Caption and band come up together from 0.8 to 1.2 s, after the opening flash has gone.
        c.Rect(0, h * 0.88f, w, h * 0.98f, 0xFF000000, 0.45f * Clamp01((s - 0.8f) / 0.4f));
        Text(line, 0.055f).DrawCentred(c, w / 2, h * 0.93f, 0xFFF0F0F0, Clamp01((s - 0.8f) / 0.4f));
    }
    // A flash as it opens, a fade as it closes (its player leaves 300 ms before the end).
    c.Fade(0xFFFFFFFF, 1 - Clamp01(s / 0.35f));
    // In a segment of 6 s the fade runs from 5.2 to 5.7 s, so the picture is black when the player
    // leaves.
    c.Fade(0xFF000000, Clamp01((s - (seconds - 0.8f)) / 0.5f));
}

void CStoryMovie::DrawStratagemMovie(Canvas& c, int64_t ms)
{
    // Picks the setting for the council and the palette: hall for movie 4, camp for 5, night for
    // 6.
    const int style = m_index == 4 ? 1 : m_index == 5 ? 0 : 2;
    const int64_t commonEnd = GetStratagemCommonEnd(m_index);
    // Segments are tried before the council, so where the times overlap the segment is shown.
    for (const StratagemSegment& seg : GetStratagemSegments(m_index)) {
        if (ms >= seg.start && ms < seg.end) {
            const float seconds = float(seg.end - seg.start) / 1000;
            DrawStratagemSegment(c, seg.stratagem, float(ms - seg.start) / float(seg.end - seg.start), seconds, style);
            return;
        }
    }
    // Reached when no segment covers the time. A gap between two segments after the council also
    // falls through to black.
    if (ms < commonEnd) {
        const float s = float(ms) / 1000, length = float(commonEnd) / 1000;
        DrawCouncil(c, style, s, length);
        c.Fade(0xFF000000, 1 - Clamp01(s / 0.4f));
        return;
    }
    c.Clear(0xFF000000); // the tail after the last segment
}

namespace {

// Sound pieces laid into a track.
void AddDrum(std::vector<float>& out, int rate, float at, float gain, float pitch = 70)
{
    // Starts before 0 are moved to 0. The loop also stops at the end of the track, so a piece that
    // begins late is cut short and does not grow the vector.
    const size_t start = size_t(std::max(0.0f, at) * float(rate));
    const size_t n = size_t(0.45f * float(rate));
    double phase = 0;
    for (size_t i = 0; i < n && start + i < out.size(); ++i) {
        const float t = float(i) / float(rate);
        // The pitch drops quickly from 2.5 times its base: a 70 Hz drum starts at 175 Hz.
        const float f = pitch * (1 + 1.5f * std::exp(-t * 30));
        // The phase is summed sample by sample because the frequency changes; multiplying the
        // current frequency by the time would bend the sweep.
        phase += 2 * M_PI * double(f) / rate;
        const float noise = Hash(uint32_t(start + i)) * 2 - 1;
        // Added to what is there, so pieces may overlap. The noise is the short click of the
        // stroke and dies much sooner than the tone.
        out[start + i] += gain * (float(std::sin(phase)) * std::exp(-t * 7) + 0.3f * noise * std::exp(-t * 40));
    }
}

void AddBell(std::vector<float>& out, int rate, float at, float gain, float freq, float decay = 2.5f)
{
    // Frequency ratio and strength of each partial. The uneven ratios give the metallic sound, and
    // the higher ones die away faster because the ratio is also in the decay.
    static constexpr float kPartials[4][2] = {{1, 1}, {2.76f, 0.5f}, {5.4f, 0.25f}, {0.5f, 0.4f}};
    const size_t start = size_t(std::max(0.0f, at) * float(rate));
    // Long enough for the main partial to fall to e^-4, about 2% of its start.
    const size_t n = size_t(decay * 1.6f * float(rate));
    for (size_t i = 0; i < n && start + i < out.size(); ++i) {
        const float t = float(i) / float(rate);
        float v = 0;
        for (const auto& p : kPartials) {
            v += p[1] * std::sin(2 * kPi * freq * p[0] * t) * std::exp(-t * 2.5f / decay * p[0]);
        }
        // A rise over 5 ms avoids a click.
        out[start + i] += gain * v * std::min(1.0f, t * 200);
    }
}

void AddCrash(std::vector<float>& out, int rate, float at, float gain)
{
    const size_t start = size_t(std::max(0.0f, at) * float(rate));
    const size_t n = size_t(1.5f * float(rate));
    float low = 0;
    for (size_t i = 0; i < n && start + i < out.size(); ++i) {
        const float t = float(i) / float(rate);
        // Follows the noise by 15% of the difference per sample, a simple low-pass that turns hiss
        // into a rumble; the factor 2.5 makes up for the level this costs.
        low += (Hash(uint32_t(start + i) * 7u) * 2 - 1 - low) * 0.15f;
        out[start + i] += gain * low * 2.5f * std::exp(-t * 3);
    }
}

// A soft chord held under the whole movie, fading in and out.
void AddDrone(std::vector<float>& out, int rate, float from, float to, const std::vector<float>& freqs, float gain,
              float rise = 1.5f)
{
    const size_t a = size_t(std::max(0.0f, from) * float(rate)), b = std::min(out.size(), size_t(to * float(rate)));
    for (size_t i = a; i < b; ++i) {
        const float t = float(i - a) / float(rate), left = float(b - i) / float(rate);
        // The lowest of the limits wins: a rise of `rise` seconds and a fall during the last
        // second.
        const float env = std::min({1.0f, t / rise, left / 1.0f});
        float v = 0;
        for (float f : freqs) {
            // The sine runs on the track's own clock and not on t, so two drones holding the same
            // note stay in phase. Each voice also swells slowly between 0.6 and 1, out of step
            // with the others.
            v += std::sin(2 * kPi * f * float(i) / float(rate)) * (0.8f + 0.2f * std::sin(t * 1.3f + f));
        }
        // Divided by the number of voices, so a fuller chord is not louder. The list must not be
        // empty.
        out[i] += gain * env * v / float(freqs.size());
    }
}

} // namespace

// Mixes one channel at the given rate by laying the pieces into a silent track, at times that
// mirror the cuts and blows of the painters.
std::vector<float> CStoryMovie::MakeSound(int rate) const
{
    const float length = float(GetLengthMs()) / 1000;
    // One second longer than the picture, so that late bells can ring out.
    std::vector<float> out(size_t(length * float(rate)) + size_t(rate), 0.0f);
    switch (m_index) {
    case 0:
        AddDrone(out, rate, 0, length, {220, 330}, 0.06f);
        AddBell(out, rate, 0.3f, 0.18f, 880, 1.5f);
        AddBell(out, rate, 1.2f, 0.2f, 1320, 1.5f);
        break;
    case 1:
        AddDrone(out, rate, 0, length, {110, 165, 220}, 0.08f);
        AddDrum(out, rate, 0.1f, 0.5f);
        AddBell(out, rate, 0.6f, 0.25f, 196, 2.5f);
        break;
    case 2:
        AddDrone(out, rate, 0, 14, {110, 165}, 0.08f);
        // Begins a second before the first drone ends, so one chord rises while the other falls.
        AddDrone(out, rate, 13, length, {98, 147, 196}, 0.08f);
        // Steps of 0.5 are exact in a float, so the last beat is at 27 s and the one at 27.5 is
        // left to the title's deeper drum.
        for (float at = 14; at < 27.5f; at += 0.5f) { // the march, then the gallop
            AddDrum(out, rate, at, at < 21 ? 0.25f : 0.35f, at < 21 ? 65 : 80);
        }
        AddBell(out, rate, 27.6f, 0.3f, 196, 3);
        AddDrum(out, rate, 27.5f, 0.6f, 55);
        break;
    case 3:
        AddDrone(out, rate, 0, length, {131, 196, 262}, 0.07f, 0.3f); // steady from the first moments
        for (float at : {5.0f, 9.5f, 13.0f, 17.0f, 26.5f}) {
            AddBell(out, rate, at, 0.15f, 523, 2);
        }
        AddBell(out, rate, 26.6f, 0.25f, 196, 3);
        break;
    case 4:
    case 5:
    case 6: {
        const float common = float(GetStratagemCommonEnd(m_index)) / 1000;
        AddDrone(out, rate, 0, common, {98, 147}, 0.07f);
        for (float at = 0.6f; at < common - 0.5f; at += 1.2f) {
            AddDrum(out, rate, at, 0.2f, 60);
        }
        for (const StratagemSegment& seg : GetStratagemSegments(m_index)) {
            const float a = float(seg.start) / 1000, b = float(seg.end) / 1000;
            // The bell's pitch follows the last digit of the id, from 147 Hz for 0 to 246 Hz for
            // 9, so neighbouring segments sound different.
            AddBell(out, rate, a, 0.3f, 147 + 11 * float(seg.stratagem % 10), 2.5f);
            AddDrum(out, rate, a, 0.5f, 55);
            AddDrone(out, rate, a, b - 0.2f, {110 + 5 * float(seg.stratagem % 4), 165}, 0.06f);
            // The beat keeps a second clear at both ends of the segment, leaving room for the
            // opening bell and the closing fade.
            for (float at = a + 1.0f; at < b - 1.0f; at += 0.6f) {
                AddDrum(out, rate, at, 0.18f, 75);
            }
        }
        break;
    }
    default:
        AddDrone(out, rate, 0, length, {73, 110}, 0.08f);
        // The three blows of the ram in DrawGate; the crash below falls on the moment the doors
        // begin to open.
        for (float at : {1.0f, 2.0f, 3.0f}) {
            AddDrum(out, rate, at, 0.7f, 50);
        }
        AddCrash(out, rate, 3.05f, 0.6f);
        for (float at = 3.4f; at < length; at += 0.3f) {
            AddDrum(out, rate, at, 0.15f, 90);
        }
        break;
    }
    for (float& v : out) {
        // However many pieces overlap, the result stays within 0.8 either way, while quiet
        // passages pass almost unchanged at 0.96 of their level.
        v = std::tanh(v * 1.2f) * 0.8f; // a soft limit where the pieces pile up
    }
    return out;
}

} // namespace qvsound
