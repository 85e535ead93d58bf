#pragma once

#include <cstdint>

// A rectangle {x, y, w, h}; positions use x and y only, sizes w and h.
struct Rect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t w = 0;
    int32_t h = 0;
};

// A point in the same coordinates.
struct FieldPoint {
    int32_t x = 0;
    int32_t y = 0;
};

struct Size {
    int32_t w = 0;
    int32_t h = 0;
};

// The common part of two rectangles; {0, 0, 0, 0} when they do not meet (or either is empty).
Rect IntersectRect(const Rect& a, const Rect& b);
