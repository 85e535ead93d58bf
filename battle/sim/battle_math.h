#pragma once

#include <cstdint>

// Small arithmetic shared by the battle code. Positions are 1/1024 battle units; headings are
// vectors of length 32768.
struct BattlePoint {
    int32_t x = 0;
    int32_t y = 0;
    friend bool operator==(const BattlePoint&, const BattlePoint&) = default;
};

constexpr int32_t kHeadingLength = 32768;

inline int MaxInt(int a, int b)
{
    return a > b ? a : b;
}
inline int MinInt(int a, int b)
{
    return a < b ? a : b;
}

// Number of set bits.
int CountBits(uint32_t word);

// Length without 64-bit or floating-point arithmetic: both components are halved while either
// is above 32,766, then IntSqrt of the sum of squares is shifted back by the halvings.
int32_t VectorLength(BattlePoint v);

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
