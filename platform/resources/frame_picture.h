#pragma once

#include <cstdint>

class CQorvuSurface;

namespace ovgl {
class IMemoryAllocator;
}

struct FrameRect {
    int32_t x, y, w, h;
};

// How a small picture resource is stretched into a frame: kind 0 three slices side by side,
// 1 three slices stacked, 2 nine slices (corners fixed, edges and centre stretched).
struct FramePictureLayout {
    int32_t kind;
    int32_t unused;
    FrameRect slices[9];
};

// Fills layout for a resource id that has one and returns 1; else 0 with kind 0.
int GetFramePictureLayout(FramePictureLayout* layout, int id);

struct FramePiece {
    FrameRect source;
    FrameRect destination;
};

// The pieces that draw resource id into rectangle, in drawing order; returns their count (1..9).
// Pieces may come out with a size of zero or below when the target is smaller than the fixed
// parts; the blit refuses those.
int ComputeFramePieces(int id, const FrameRect& rectangle, FramePiece pieces[9]);

// Draws the pieces of resource id from picture onto target (pieces without room are skipped);
// returns the number of pieces.
int DrawFramePicture(CQorvuSurface* target, CQorvuSurface* picture, int id, const FrameRect& rectangle);

// Loads a one-picture resource into holder (an array of one surface from allocator); 1 or 0.
int LoadPictureResource(int id, CQorvuSurface** holder, ovgl::IMemoryAllocator* allocator);
// Frees the holder's surface and clears the holder.
void ReleasePicture(CQorvuSurface** holder);

// Draws resource id stretched into rectangle of the target holder's surface. Unless useExisting,
// the target first gets a new surface of the rectangle's size from allocator (null when that
// fails; the blits onto it are then refused and the call still returns 1). 0 when the picture
// cannot be loaded, or with useExisting when the target holds no surface.
int DrawNineSlicePicture(CQorvuSurface** target, int id, const FrameRect& rectangle, ovgl::IMemoryAllocator* allocator,
                         int useExisting);
