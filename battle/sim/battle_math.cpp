#include "battle/sim/battle_math.h"

#include <climits>

int CountBits(uint32_t word)
{
    int n = 0;
    for (; word != 0; word &= word - 1) {
        ++n;
    }
    return n;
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
