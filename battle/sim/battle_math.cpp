#include "battle/sim/battle_math.h"

#include <climits>

#include "world/random.h"

int CountBits(uint32_t word)
{
    int n = 0;
    for (; word != 0; word &= word - 1) {
        ++n;
    }
    return n;
}

// VectorLength, MaxInt and MinInt are declared with the battle coordinates; their definitions
// live here until the coordinates' own source holds them.
int MaxInt(int a, int b)
{
    return a > b ? a : b;
}

int MinInt(int a, int b)
{
    return a < b ? a : b;
}

// Without 64-bit or floating-point arithmetic in the sum: both components are halved while
// either is above 32,766, then IntSqrt of the sum of squares is shifted back by the halvings.
int32_t VectorLength(BattlePoint v)
{
    // Magnitudes in 64 bits so INT_MIN has one.
    int64_t x = v.x < 0 ? -int64_t(v.x) : int64_t(v.x);
    int64_t y = v.y < 0 ? -int64_t(v.y) : int64_t(v.y);
    int shift = 0;
    while (x > 32766 || y > 32766) {
        x >>= 1;
        y >>= 1;
        ++shift;
    }
    // Both at most 32,766: the sum of squares fits in int32. The length of the smallest value
    // shifted back would not fit: it stops at the largest.
    const int64_t length = int64_t(IntSqrt(int(x * x + y * y))) << shift;
    return length > INT_MAX ? INT_MAX : int32_t(length);
}

void ScaleVector(BattlePoint* out, BattlePoint v, int32_t a, int32_t b)
{
    if (b == 0) {
        *out = v;
        return;
    }
    out->x = int32_t(int64_t(v.x) * a / b);
    out->y = int32_t(int64_t(v.y) * a / b);
}

void SetVectorLength(BattlePoint v, BattlePoint* out, int32_t a)
{
    ScaleVector(out, v, a, VectorLength(v));
}

int GetDirectionIndex12(BattlePoint v)
{
    // Slopes (y / x x 1000) of the boundaries between the six directions of a half-plane
    // (-60, -30, 0, 30 and 60 degrees).
    static constexpr int64_t kSlopeBounds[5] = {-1732, -577, 0, 577, 1732};
    int64_t s;
    if (v.x == 0) {
        // INT_MAX + 1 wraps to the smallest value: straight down the y axis is direction 7.
        s = v.y > 0 ? int64_t(INT_MIN) : int64_t(INT_MAX);
    } else {
        s = int64_t(v.y) * 1000 / v.x;
    }
    int i = 0;
    while (i < 5 && s >= kSlopeBounds[i]) {
        ++i;
    }
    if (i == 5) {
        return v.x < 0 ? 6 : 0;
    }
    const int c = ((7 - i) % 12 + 12) % 12;
    return v.x < 0 ? (c + 6) % 12 : c;
}
