#pragma once

#include <cstdint>

constexpr int kForceColorCount = 64;
constexpr int kForceColorVariants = 3;

// The force colour table: three 0xAARRGGBB colours per colour index (the force's own, a lighter and
// a darker one). 0 for an index or variant outside the table.
uint32_t GetForceColor(int colorIndex, int variant);
// The force colour as a tint (each byte x 64 / 255); neutral for a colour outside the table.
unsigned int GetForceColorTint(int colorIndex, int variant);
