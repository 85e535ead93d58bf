#pragma once

#include <cstdint>

#include "blit/rect.h"

namespace ovgl {
class IMemoryAllocator;
}
class CQorvuSprite;
class CQorvuSurface;

// The sprites the battle and city maps show their pictures and objects by. The map holds them as
// handles and moves them through this; the stage implements it and app/ installs it. Without one
// (a run with no presentation) no sprite is made and every operation on a null sprite is nothing.
class IMapLooks {
public:
    virtual ~IMapLooks() = default;

    // One of the program's kMapPictureSprites picture tiles, made once and never freed; null
    // when the looks make no sprites.
    virtual CQorvuSprite* PictureSprite(int k) = 0;
    // A hidden, unlinked sprite from `allocator`; null when it has no memory.
    virtual CQorvuSprite* MakeSprite(ovgl::IMemoryAllocator* allocator) = 0;
    // Out of its layer and back to the allocator it came from.
    virtual void FreeSprite(CQorvuSprite* sprite, ovgl::IMemoryAllocator* allocator) = 0;

    virtual void SetVisible(CQorvuSprite* sprite, bool visible) = 0;
    virtual bool IsVisible(const CQorvuSprite* sprite) = 0;
    // Into the top screen layer (none without a display: the sprite stays unlinked).
    virtual void Link(CQorvuSprite* sprite) = 0;
    virtual void Unlink(CQorvuSprite* sprite) = 0;
    virtual bool IsLinked(const CQorvuSprite* sprite) = 0;
    // No layer, no picture; the rectangle stays.
    virtual void Reset(CQorvuSprite* sprite) = 0;

    // Shows the whole of `picture` with the blit op, at the priority, not linked anywhere.
    virtual void SetPicture(CQorvuSprite* sprite, CQorvuSurface* picture, uint32_t priority, int32_t op) = 0;
    virtual CQorvuSurface* GetPicture(const CQorvuSprite* sprite) = 0;
    virtual void SetSourceRect(CQorvuSprite* sprite, const Rect& part) = 0;
    virtual void SetTint(CQorvuSprite* sprite, uint32_t tint) = 0;
    // The ground writes the depth the figures test against.
    virtual void SetDepthWrite(CQorvuSprite* sprite) = 0;
    // Writes only a rectangle that differs from the one held.
    virtual void Place(CQorvuSprite* sprite, const Rect& rect) = 0;
    virtual void Move(CQorvuSprite* sprite, int32_t x, int32_t y) = 0;
};

IMapLooks& GetMapLooks();
// null: the none looks.
void SetMapLooks(IMapLooks* looks);
