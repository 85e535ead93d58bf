#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qvsound {

// Drawing for the movie writers: ARGB frames (width * height), soft-edged shapes, colour
// helpers and lettering from the tools' outline font.

constexpr float kPi = 3.14159265f;

float Clamp01(float v);
float Ease(float t);                   // 0..1 smoothed at both ends
float Bump(float t, float a, float b); // 0 outside [a, b], rising to 1 in its middle
uint32_t Scale(uint32_t colour, float f);
uint32_t Mix(uint32_t a, uint32_t b, float f);

struct Canvas {
    int width;
    int height;
    uint32_t* argb;

    float W() const { return float(width); }
    float H() const { return float(height); }
    void Blend(int x, int y, uint32_t colour, float alpha);
    void Clear(uint32_t colour);
    // Rows from y0 to y1 (frame pixels) fading from top to bottom colour.
    void Gradient(float y0, float y1, uint32_t top, uint32_t bottom);
    void Rect(float x0, float y0, float x1, float y1, uint32_t colour, float alpha = 1);
    void Ellipse(float cx, float cy, float rx, float ry, uint32_t colour, float alpha = 1);
    // A stroke of the width between two points, with round ends.
    void Stroke(float x0, float y0, float x1, float y1, float w, uint32_t colour, float alpha = 1);
    // A filled polygon (even-odd), points as x, y pairs.
    void Polygon(const std::vector<float>& points, uint32_t colour, float alpha = 1);
    // A soft round glow, brightest in the middle.
    void Glow(float cx, float cy, float r, uint32_t colour, float alpha);
    // The whole frame darkened towards black (0 untouched, 1 black) or washed towards a colour.
    void Fade(uint32_t colour, float amount);
};

// One line of text as coverage, each character centred in a cell (the em the cell's height);
// empty when the font is missing.
struct Lettering {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> coverage;

    // Latin text takes narrow cells, Japanese square ones.
    static Lettering Make(const std::string& fontPath, const std::u32string& text, int cell, bool narrow = false);
    // Drawn with its top-left at (x, y), with a soft dark edge; only the part left of
    // reveal * width shows (a brush writing it in).
    void Draw(Canvas& c, float x, float y, uint32_t colour, float alpha, float reveal = 1, bool edge = true) const;
    void DrawCentred(Canvas& c, float cx, float cy, uint32_t colour, float alpha, float reveal = 1,
                     bool edge = true) const;
};

} // namespace qvsound
