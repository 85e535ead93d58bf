#include "battle/sim/battle_math.h"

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
    // (-60, -30, 0, 30 and 60 degrees). Direction c faces 30 c - 135 degrees counter-clockwise
    // from east, y growing downward; a heading on a boundary takes the lower direction of the two.
    static constexpr int64_t kSlopeBounds[5] = {-1732, -577, 0, 577, 1732};
    if (v.x == 0) {
        // Straight up lies between 7 and 8, straight down between 1 and 2.
        return v.y < 0 ? 7 : (v.y > 0 ? 1 : 0);
    }
    const int64_t s = int64_t(v.y) * 1000 / v.x;
    int i = 0;
    while (i < 5 && s >= kSlopeBounds[i]) {
        ++i;
    }
    // The steepest sector of each half-plane is 2 or 8 like the others (it read 0 or 6, so two
    // of the twelve facings never showed and two sectors shared one).
    const int c = 7 - i;
    return v.x < 0 ? (c + 6) % 12 : c;
}
