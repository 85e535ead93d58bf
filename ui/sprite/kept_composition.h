#pragma once

#include <cstdint>

class CQorvuSprite;
class CQorvuSpriteManager;
class CQorvuSurface;

// What one sprite's Draw reads, as it stood at its layer's last frame: equal keys draw equal pixels
// over an equal back buffer.
struct SpriteDrawKey {
    const CQorvuSurface* source = nullptr;
    uint64_t generation = 0; // the source's content
    int32_t srcX = 0, srcY = 0, srcW = 0, srcH = 0;
    int32_t dstX = 0, dstY = 0, dstW = 0, dstH = 0; // absolute, as Draw places it
    uint32_t alpha = 0, tint = 0, constDepth = 0;
    int32_t depthTest = 0, depthWrite = 0, filter = 0, op = 0;
    uint32_t kernel = 0;   // the dispatcher's index: the SIMD level and the depth planes in it
    uint32_t recolour = 0; // a steady recolouring of the back buffer in place of a blit
    int32_t draws = 0;     // 0: Draw returns before blitting (hidden, no source, no target ...)

    bool operator==(const SpriteDrawKey&) const = default;
};

struct KeptCompositionStats {
    int restores = 0;   // frames that began from the kept picture
    int keeps = 0;      // pictures taken after the lower sprites
    int mismatches = 0; // checked frames whose drawn sprites differed from the kept picture
};

// The lower sprites of the drawn layer that stand as they did at the last frame are kept composed
// in one picture of the back buffer's size, and a frame starts by copying it instead of drawing them.
// Kept only where that is exact: the first sprite that draws is an opaque copy over a region that
// holds every later kept sprite (so the picture owes nothing to what the back buffer held before),
// and no kept sprite reads or writes depth. A screen effect holding its level is kept as well: it
// recolours the same way every frame. Any change of a kept sprite or of its picture's content,
// another layer drawing, a new back buffer: the picture is dropped and taken again.
void DrawSpritesKeepingComposition(CQorvuSpriteManager* layer);
// The layer is going: a picture of it is dropped.
void ForgetKeptComposition(const CQorvuSpriteManager* layer);

// Tests and measures: off draws every sprite every frame. On by default.
void EnableKeptComposition(bool on);
// Tests: a frame that would start from the kept picture draws its sprites all the same and counts
// a mismatch where the picture would have left a pixel different.
void CheckKeptComposition(bool on);
KeptCompositionStats GetKeptCompositionStats();
// Tests: no picture, no keys, counts 0, enabled, unchecked.
void ResetKeptComposition();
