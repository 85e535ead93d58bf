#pragma once

#include <cstdint>

class CQorvuSurface;

namespace ovgl {
class IMemoryAllocator;
}

constexpr int kDigitStripCount = 10;
constexpr int kDigitStripResource = 2;

// One strip: the digits 0 to 9 side by side, each cellWidth wide.
struct DigitStrip {
    CQorvuSurface* surface;
    int32_t cellWidth;
    int32_t cellHeight;
};

// The ten digit strips of the battle screens (resource 2).
struct DigitStrips {
    CQorvuSurface* surfaces;
    int32_t surfaceCount;
    DigitStrip strips[kDigitStripCount];
    ovgl::IMemoryAllocator* allocator;
    int32_t loaded;
};

// The allocator the strips will be read with; LoadDigitStrips needs it.
void SetDigitStripAllocator(ovgl::IMemoryAllocator* allocator);
// Needs the allocator and the strips not loaded; 0 unless the container has exactly ten pictures,
// each wide and high enough for its ten cells (one log line).
int LoadDigitStrips();
// Forgets allocator and loaded flag (the surfaces are not freed).
void ClearDigitStrips();
void FreeDigitStrips();
// Entry n; an empty strip for n outside 0..9.
DigitStrip GetDigitStrip(int n);
