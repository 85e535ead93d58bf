#pragma once

// The standard image groups that give image and text buttons their six state looks, and the composed
// state images of face and picture buttons.

#include <cstdint>

#include "blit/rect.h"
#include "ui/view/field.h"

namespace ovgl {
class IMemoryAllocator;
}

class CQorvuButton;
class CQorvuSurface;

// Six state images of image-button group n; 0 (out untouched) for a group not in the table.
int GetButtonImageGroup(int group, int images[6]);
// Six state images and the piece count of text-button group n; 0 for a group not in the table.
int GetStrButtonImageGroup(int group, int images[6], int* count);
// Nothing for a null button or an unknown group.
void ApplyButtonImageSet(int group, CQorvuButton* button);
void ApplyStrButtonImageSet(int group, CQorvuButton* button);

// Composes up to six state images of a picture button into the existing state surfaces: a face (id >= 0)
// or a placeholder (id < 0) set into the button plate and framed by the state frames.
void BuildPictureButtonImages(int markImage, CQorvuSurface** states, int faceId, int sizeKind,
                              CQorvuSurface* extraPicture, ovgl::IMemoryAllocator* allocator, int stateCount,
                              int placeholderChoice, int placeholderSetChoice, const Rect& fullRect,
                              const Rect& innerRect, const Rect& extraRect, FieldPoint markPosition);
void DrawFaceButtonSurfaces(int faceId, const Rect& fullRect, const Rect& innerRect, CQorvuSurface** states,
                            ovgl::IMemoryAllocator* allocator);
// The size-kind-1 portrait, cropped to rect's proportions, blended scaled into rect.
void BlendFaceIntoRect(CQorvuSurface* surface, int faceId, const Rect& rect);
// The same with the given size kind and op Copy; kind 0 is flattened onto black first.
void CopyFaceIntoRect(int faceId, ovgl::IMemoryAllocator* allocator, CQorvuSurface* surface, int sizeKind,
                      const Rect& rect);
// The source rectangle shrunk in height or width so that scaled it fills a target of size target.
Rect CropToAspect(const Rect& source, Size target);
