#pragma once

// The drawing functions the dialog base uses (declared here; the drawing utilities are built in
// their own folder).

#include <cstdint>

#include "blit/blit_types.h"
#include "blit/rect.h"
#include "ui/view/field.h"

namespace ovgl {
class IMemoryAllocator;
} // namespace ovgl

class CQorvuSprite;
class CQorvuSurface;

// A text shown by a sprite. Alignment 0 left, 1 right, 2 centred; style is a text colour id (0..82);
// effects are written over the text area's glyph effect bits.
struct SpriteTextSpec {
    const char* text = nullptr;
    int32_t alignment = 0;
    int32_t style = 0;
    int32_t effects = 0;
};

void BlitRectAlpha(const Rect& dstRect, const Rect& srcRect, CQorvuSurface* dst, CQorvuSurface* src, uint32_t alpha,
                   BlitFilter filter, BlitOp op);
int DrawImageFrame(int first, int last, CQorvuSurface** holder, const Rect& rect, int flag,
                   ovgl::IMemoryAllocator* allocator, BlitOp op);
void DrawSpriteText(const SpriteTextSpec& spec, CQorvuSprite* sprite);
void DrawSpriteTextStyled(const SpriteTextSpec& spec, CQorvuSprite* sprite, const char* text);
int LoadRawPictureResource(int resourceId, CQorvuSurface** holder, ovgl::IMemoryAllocator* allocator, Size pictureSize,
                           const Rect& srcRect, const Rect& dstRect);
void DrawDialogTitleImage(int titleNumber, CQorvuSurface* surface, ovgl::IMemoryAllocator* allocator, int x, int y);
namespace ovgl {
class IInputStream;
}
int CopyRawPictureRect(ovgl::IInputStream* stream, CQorvuSurface** holder, ovgl::IMemoryAllocator* allocator,
                       Size pictureSize, const Rect& srcRect, const Rect& dstRect);
