#pragma once

#include <cstdint>

#include "ui/view/field.h"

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
// Every slot unlinked and emptied.
void HideDirectionPictures();

int GetDirectionScreenWidth();
int GetDirectionScreenHeight();
// A battle position on the screen; screen coordinates pass unchanged.
FieldPoint BattleToScreenPoint(int32_t x, int32_t y, bool screenCoordinates);
