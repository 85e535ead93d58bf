/*
 * Intersects two rectangles axis by axis, from the larger start to the smaller end.
 */
#include "blit/rect.h"

#include <algorithm>

Rect IntersectRect(const Rect& a, const Rect& b)
{
    // 64-bit ends: x + w may leave the 32-bit range.
    const int64_t left = std::max<int64_t>(a.x, b.x);
    const int64_t top = std::max<int64_t>(a.y, b.y);
    const int64_t right = std::min<int64_t>(int64_t(a.x) + a.w, int64_t(b.x) + b.w);
    const int64_t bottom = std::min<int64_t>(int64_t(a.y) + a.h, int64_t(b.y) + b.h);
    // Edges that only touch give right == left and count as empty.
    if (right <= left || bottom <= top) {
        return Rect{};
    }
    // These fit 32 bits: each extent is at most the smaller input's.
    return Rect{int32_t(left), int32_t(top), int32_t(right - left), int32_t(bottom - top)};
}
