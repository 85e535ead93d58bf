#pragma once

#include <cstdint>

#include "battle/sim/map/battle_coords.h"

// Small arithmetic shared by the battle code over the battle positions (1/1024 battle units);
// headings are vectors of length 32768.
constexpr int32_t kHeadingLength = 32768;

// Number of set bits.
int CountBits(uint32_t word);

// out = v x a / b with 64-bit intermediates; a copy when b is 0.
void ScaleVector(BattlePoint* out, BattlePoint v, int32_t a, int32_t b);
// out = v scaled to length a.
void SetVectorLength(BattlePoint v, BattlePoint* out, int32_t a);

// One of the 12 directions (0-11) of a heading.
int GetDirectionIndex12(BattlePoint v);

inline BattlePoint operator+(BattlePoint a, BattlePoint b)
{
    return {int32_t(uint32_t(a.x) + uint32_t(b.x)), int32_t(uint32_t(a.y) + uint32_t(b.y))};
}
inline BattlePoint operator-(BattlePoint a, BattlePoint b)
{
    return {int32_t(uint32_t(a.x) - uint32_t(b.x)), int32_t(uint32_t(a.y) - uint32_t(b.y))};
}
