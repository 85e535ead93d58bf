#pragma once

#include <cstdint>

#include "battle/stage/soldier_figures.h"
#include "blit/blit_types.h"
#include "ui/view/field.h"

class CImageSprite;
class CQorvuSprite;
class CQorvuSurface;
namespace ovgl {
class IMemoryAllocator;
}

// An image number with this bit is an archive picture decoded at 1280 x 448 (the bands).
constexpr int32_t kDirectionArchivePicture = 0x40000000;
constexpr int kDirectionPictureSlots = 4;
constexpr uint32_t kDirectionPicturePriority = 0x30000;

// The pictures a direction shows, centred on the top screen layer: slot s at priority 0x30000 + s.
// Images are read from the loaded image sets (image set held by the caller). 0 when the picture
// cannot be had; the slot stays empty.
// A priority other than 0 puts the picture there instead (titles and stamps above the card).
int ShowDirectionPicture(int slot, int32_t image, ovgl::IMemoryAllocator* heap, uint32_t priority = 0);
// -1 hides; 0-255 shows with that opacity.
void SetDirectionPictureAlpha(int slot, int alpha);
void MoveDirectionPicture(int slot, int x, int y);
int GetDirectionPictureAlpha(int slot); // -1 when hidden or empty
// The picture's place on the screen; empty for an empty slot.
Rect GetDirectionPictureRect(int slot);
int IsDirectionPictureShown(int slot);
// The part of the picture the slot shows (in the picture's own coordinates); the sprite takes its
// size and keeps its place.
void SetDirectionPictureSource(int slot, const Rect& source);
// The part of its surface the slot shows; empty for an empty slot.
Rect GetDirectionPictureSource(int slot);
// Tint in the sprite scale (0x40 a channel neutral) with its alpha byte.
void SetDirectionPictureTint(int slot, uint32_t tint);
uint32_t GetDirectionPictureTint(int slot); // neutral for an empty slot
// Every slot unlinked and emptied.
void HideDirectionPictures();

int GetDirectionScreenWidth();
int GetDirectionScreenHeight();
// A battle position on the screen, where the battle draws it (with its depth there); screen
// coordinates pass unchanged.
ScreenPlace BattleToScreenPlace(int32_t x, int32_t y, bool screenCoordinates);
FieldPoint BattleToScreenPoint(int32_t x, int32_t y, bool screenCoordinates);

// A work canvas of the direction: a sprite with a cleared surface of its own from the heap, on the
// top screen layer, hidden. Null when it cannot be made.
CImageSprite* CreateDirectionCanvas(ovgl::IMemoryAllocator* heap, const Size& size, uint32_t priority);
// Off the layer, its surface released, freed into the heap; the pointer nulled.
void FreeDirectionCanvas(ovgl::IMemoryAllocator* heap, CImageSprite*& canvas);
// A plain work surface of the heap, cleared; null when it cannot be made.
CQorvuSurface* CreateDirectionSurface(ovgl::IMemoryAllocator* heap, const Size& size);
// Freed with ReleaseWindowSurface (ui/view/window.h).
// A loaded image drawn into the surface over dst (scaled to it); 0 when no loaded set holds it.
int DrawDirectionImage(CQorvuSurface* target, int32_t image, const Rect& dst, uint32_t alpha, BlitOp op,
                       uint32_t tint = 0x40404040u);
// The loaded image's size; {0, 0} when no loaded set holds it.
Size GetDirectionImageSize(int32_t image);
// The sprite shows that part of its surface at that size, keeping its place.
void ShowSpritePart(CQorvuSprite* sprite, const Rect& source);
// The value at x of the straight line through (c, b) and (a, s), in 32-bit integers, the division
// truncating; 0 when a = c.
int32_t InterpolateAt(int32_t a, int32_t b, int32_t c, int32_t s, int32_t x);
