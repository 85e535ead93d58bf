#pragma once

#include <cstdint>

#include "blit/rect.h"
#include "ui/sprite/image_sprite.h"

namespace ovgl {
class IMemoryAllocator;
}

class CField;
class CQorvuSprite;

// The battle windows' sprite parts: each lives in the top screen once made, and every operation
// leaves a part that could not be made alone.
bool IsPartPresent(const CQorvuSprite& s);
void ShowPart(CQorvuSprite& s, bool on);
void SetSpritePriority(CQorvuSprite& s, uint32_t priority);
// Into the top screen; a part that cannot go there is released. 0 then.
int LinkPart(CImageSprite& s);
int MakeImagePart(CImageSprite& s, const FieldPoint& at, uint32_t priority, int image, CField* parent,
                  ovgl::IMemoryAllocator* allocator);
int MakeOwnPart(CImageSprite& s, const FieldPoint& at, uint32_t priority, const Size& size, CField* parent,
                ovgl::IMemoryAllocator* allocator);
