// Effect pictures drawn from a few shapes (rings, puffs, bursts, sparks, flames), each kind in its
// own colour, so a player sees dust, fire and flashes rather than flat squares.
#include "tools/qvdata/effects.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "host/bytes.h"
#include "tools/qvdata/soldier_sheets.h"

namespace qvtool {

namespace {

constexpr double kPi = 3.14159265358979323846;

void PutFloat(std::vector<uint8_t>& out, float f)
{
    host::AppendLE32(out, std::bit_cast<uint32_t>(f));
}

// Pixels as B, G, R, A bytes.
void PutPixels(std::vector<uint8_t>& out, const std::vector<uint32_t>& pixels)
{
    for (uint32_t p : pixels) {
        host::AppendLE32(out, p);
    }
}

uint32_t Hash(uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return x;
}

uint32_t Argb(double a, uint32_t rgb)
{
    const int alpha = std::clamp(int(a * 255.0 + 0.5), 0, 255);
    return alpha == 0 ? 0 : uint32_t(alpha) << 24 | (rgb & 0xFFFFFF);
}

// clang-format off
constexpr uint32_t kKindColours[8] = {
    0xC8B8A0, // dust
    0xFF9030, // fire
    0xFFF0B0, // flash
    0x6AB0FF, // water
    0x90FF90, // spirit
    0xFF5050, // blood-red banner flash
    0xE0E0E0, // smoke
    0xFFD040, // gold spark
};
// clang-format on

// Coverage of shape `family` at a point of the unit cell (-1..1) at progress t (0..1).
double Shape(int family, double u, double v, double t, uint32_t seed)
{
    const double d = std::hypot(u, v);
    const double angle = std::atan2(v, u);
    switch (family) {
    case 0: { // expanding ring
        const double r = 0.15 + 0.75 * t;
        return std::max(0.0, 1.0 - std::abs(d - r) / 0.09) * (1.0 - t);
    }
    case 1: { // soft puff with a lumpy edge
        const double r = 0.25 + 0.6 * t + 0.08 * std::sin(angle * 5 + double(seed % 7));
        return d < r ? (1.0 - d / r * 0.6) * (1.0 - t * 0.9) : 0.0;
    }
    case 2: { // burst of rays
        const double rays = std::pow(std::abs(std::cos(angle * 4 + t * 2)), 6.0);
        const double reach = 0.2 + 0.8 * t;
        return d < reach ? rays * (1.0 - d / reach) * (1.0 - t * 0.7) + (d < 0.2 * (1 - t) ? 1.0 : 0.0) : 0.0;
    }
    case 3: { // sparks scattered on a growing circle
        double c = 0;
        for (int s = 0; s < 6; ++s) {
            const double a = kPi * 2 * s / 6 + double(seed % 5);
            const double r = 0.1 + 0.75 * t;
            const double sx = std::cos(a) * r;
            const double sy = std::sin(a) * r;
            c = std::max(c, 1.0 - std::hypot(u - sx, v - sy) / 0.12);
        }
        return std::max(0.0, c) * (1.0 - t * 0.8);
    }
    default: { // flame: a tongue rising and flickering
        const double sway = 0.15 * std::sin(v * 6 + t * 12);
        const double width = 0.45 * (1.0 - (v + 1) / 2 * 0.2) * (0.6 + 0.4 * std::sin(t * kPi));
        const double w = std::abs(u - sway * (1 - v) / 2);
        return v > -0.9 + 0.3 * t && w < width ? (1.0 - w / width) * (1.0 - (1 - v) / 2.5) : 0.0;
    }
    }
}

// A row of kEffectFrames cells, frame i at progress (i + 0.5) / kEffectFrames.
EffectPicture DrawKind(int kind)
{
    EffectPicture picture;
    picture.width = kEffectCell * kEffectFrames;
    picture.height = kEffectCell;
    picture.pixels.assign(size_t(picture.width) * size_t(picture.height), 0);
    const int family = kind % 5;
    const uint32_t colour = kKindColours[(kind / 5 + kind) % 8];
    for (int f = 0; f < kEffectFrames; ++f) {
        const double t = (f + 0.5) / kEffectFrames;
        for (int y = 0; y < kEffectCell; ++y) {
            for (int x = 0; x < kEffectCell; ++x) {
                const double u = (x + 0.5) / kEffectCell * 2 - 1;
                const double v = (y + 0.5) / kEffectCell * 2 - 1;
                double c = std::clamp(Shape(family, u, v, t, uint32_t(kind)), 0.0, 1.0);
                // A little grain so the shapes are not flat.
                c *= 0.85 + 0.15 * double(Hash(uint32_t(kind * 131071 + f * 4099 + y * 64 + x)) % 100) / 100.0;
                picture.pixels[size_t(y) * size_t(picture.width) + size_t(f * kEffectCell + x)] = Argb(c, colour);
            }
        }
    }
    return picture;
}

std::vector<uint8_t> KindResource(int kind)
{
    std::vector<uint8_t> out;
    const uint32_t flags = EffectKindFlags(kind);
    host::AppendLE32(out, kEffectFrames);
    PutFloat(out, 12.0f + float(kind % 4) * 4.0f); // frames per second
    PutFloat(out, 0.5f);                           // the scaled copy: half size
    host::AppendLE32(out, flags);
    const float cell = 1.0f / kEffectFrames;
    for (int f = 0; f < kEffectFrames; ++f) {
        PutFloat(out, f * cell);
        PutFloat(out, 0.0f);
        PutFloat(out, cell);
        PutFloat(out, 1.0f);
        PutFloat(out, cell / 2); // the pivot: the cell's centre
        PutFloat(out, 0.5f);
    }
    const EffectPicture picture = DrawKind(kind);
    host::AppendLE32(out, uint32_t(picture.width));
    host::AppendLE32(out, uint32_t(picture.height));
    PutPixels(out, picture.pixels);
    return out;
}

// Group 1: arrows, glints and dust, four 32 x 32 frames; coloured warm so the hue presets shift them.
std::vector<uint32_t> DrawGlints(int variant, int& width, int& height)
{
    width = 128;
    height = 32;
    std::vector<uint32_t> pixels(size_t(width) * size_t(height), 0);
    const uint32_t colour = kKindColours[(variant + 1) % 8];
    for (int f = 0; f < 4; ++f) {
        const double t = (f + 0.5) / 4;
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                const double u = (x + 0.5) / 16 - 1;
                const double v = (y + 0.5) / 16 - 1;
                const double c = Shape(variant % 5, u, v, t, uint32_t(variant));
                pixels[size_t(y) * size_t(width) + size_t(f * 32 + x)] = Argb(std::clamp(c, 0.0, 1.0), colour);
            }
        }
    }
    return pixels;
}

std::vector<uint8_t> RawPicture(int width, int height, const std::vector<uint32_t>& pixels)
{
    std::vector<uint8_t> out;
    host::AppendLE32(out, uint32_t(width));
    host::AppendLE32(out, uint32_t(height));
    PutPixels(out, pixels);
    return out;
}

// R rows of C cells, each cell the four frames of its picture; anchors at the foot of the pole.
std::vector<uint8_t> Aimg(int rows, int columns, float anchorX, float anchorY)
{
    std::vector<uint8_t> out = {'A', 'I', 'M', 'G', '0', '0', '0', '1'};
    host::AppendLE32(out, uint32_t(rows));
    host::AppendLE32(out, uint32_t(columns));
    for (int c = 0; c < rows * columns; ++c) {
        host::AppendLE32(out, uint32_t(c)); // the cell's word: its direction for the battle code
        host::AppendLE32(out, 4);
    }
    for (int c = 0; c < rows * columns; ++c) {
        for (int f = 0; f < 4; ++f) {
            host::AppendLE32(out, uint32_t(f));
            PutFloat(out, f / 4.0f);
            PutFloat(out, 0.0f);
            PutFloat(out, (f + 1) / 4.0f);
            PutFloat(out, 1.0f);
            PutFloat(out, f / 4.0f + anchorX);
            PutFloat(out, anchorY);
        }
    }
    return out;
}

} // namespace

int EffectKindResourceId(int kind)
{
    return kind < 52 ? 90 + kind : 144 + (kind - 52);
}

constexpr int kMinimapPointKind = 53;

uint32_t EffectKindFlags(int kind)
{
    // Fire and flashes add light, smoke takes it away; a few stay on screen or sit on top.
    static constexpr uint32_t kFlags[8] = {0x00, 0x08, 0x08, 0x00, 0x01, 0x10, 0x02, 0x84};
    // The minimap's flash over a taken point lights the window, not the scrolling map.
    if (kind == kMinimapPointKind) {
        return 0x0E;
    }
    return kFlags[kind % 8];
}

EffectPicture DrawEffectKindPicture(int kind)
{
    return DrawKind(kind);
}

void MakeEffectResources(std::map<int, std::vector<uint8_t>>& stored, std::map<int, std::vector<uint8_t>>& compressed)
{
    for (int k = 0; k < kEffectKinds; ++k) {
        compressed[EffectKindResourceId(k)] = KindResource(k);
    }
    // Group 0, the soldiers (9-14 and their tables 22-27).
    MakeSoldierSheetResources(stored, compressed);
    // Group 1: seven pictures (15-21) read in place; tables 28-34.
    for (int r = 0; r < 7; ++r) {
        int w = 0;
        int h = 0;
        const std::vector<uint32_t> pixels = DrawGlints(r, w, h);
        stored[15 + r] = RawPicture(w, h, pixels);
        stored[28 + r] = Aimg(1, 1, 16.0f / 128, 0.5f);
    }
}

} // namespace qvtool
