#pragma once

// Glyph rendering: one 4-bit glyph into ARGB pixels in one colour or a gradient, and the shared
// work surfaces through which shadows, outlines and underlines are composed.

#include <cstdint>

#include "blit/blit_types.h"
#include "blit/rect.h"

class CQorvuSurface;
namespace ovgl {
class IMemoryAllocator;
}

constexpr int kGlyphWorkSize = 72;
constexpr int kGlyphWorkSurfaceCount = 4;

extern const uint8_t kLinearCoverage[16];
extern const uint8_t kCurvedCoverage[16];

using GlyphRenderer = void (*)(const Rect& glyphRect, const uint8_t* bitmap, CQorvuSurface* surface, uint32_t colorA,
                               uint32_t colorB, uint8_t alpha, const uint8_t* coverage);

void RenderGlyphSolid(const Rect& glyphRect, const uint8_t* bitmap, CQorvuSurface* surface, uint32_t colorA,
                      uint32_t colorB, uint8_t alpha, const uint8_t* coverage);
void RenderGlyphVerticalGradient(const Rect& glyphRect, const uint8_t* bitmap, CQorvuSurface* surface, uint32_t colorA,
                                 uint32_t colorB, uint8_t alpha, const uint8_t* coverage);
void RenderGlyphHorizontalGradient(const Rect& glyphRect, const uint8_t* bitmap, CQorvuSurface* surface,
                                   uint32_t colorA, uint32_t colorB, uint8_t alpha, const uint8_t* coverage);

uint32_t LerpColor(uint32_t a, uint32_t b, int t, int n);

void BlitGlyphLayer(int srcX, int srcY, Size size, CQorvuSurface* target, CQorvuSurface* source, int dstX, int dstY,
                    uint8_t alpha, BlitOp op);

// Made once by the display start-up; making them again first deletes the old ones.
void CreateGlyphWorkSurfaces(ovgl::IMemoryAllocator* allocator);
void ReleaseGlyphWorkSurfaces();
CQorvuSurface* GetGlyphWorkSurface(int index);
