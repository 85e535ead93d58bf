#pragma once

#include <cstdint>

class CQorvuSurface;

namespace ovgl {
class IInputStream;
class IMemoryAllocator;
} // namespace ovgl

// The header of a "GT4V" picture container as read.
struct Gt4vHeader {
    int32_t version = 0;        // 200, 300, 400, 500 or 600 (the four digits)
    uint32_t reserved = 0;      // bytes 8-11, not used
    uint32_t headerSize = 0;    // where the offset table starts
    int32_t imageCount = 0;     // positive in a valid container
    uint32_t extension[2] = {}; // bytes 20-27 of "0500" and "0600", kept and not used; 0 for older versions
};

// Reads a whole container into a new array of surfaces from allocator, one per image, which the
// caller frees with FreeSurfaceArray. array must be null and count 0 on entry. On failure (one log
// line) nothing stays allocated: the array is null and the count 0.
int LoadGt4vSurfaces(ovgl::IInputStream* stream, CQorvuSurface** array, int* count, ovgl::IMemoryAllocator* allocator);
// Reads a one-image container into a surface that already has its colour plane: the surface's own
// width x height pixels are read, whatever size the image claims.
int ReadGt4vIntoSurface(ovgl::IInputStream* stream, CQorvuSurface* surface);

// The steps of the two above, for callers that read containers piece by piece.
// The header, then skips to the offset table.
int ReadGt4vHeader(Gt4vHeader* header, ovgl::IInputStream* stream);
// After the offset table: every image, each into a new surface. Same ownership as LoadGt4vSurfaces.
int ReadGt4vImages(ovgl::IInputStream* stream, const Gt4vHeader& header, CQorvuSurface** array, int* count,
                   ovgl::IMemoryAllocator* allocator);
// After the offset table of a one-image container: that image into a surface that has its plane.
int ReadGt4vSingleImage(CQorvuSurface* surface, ovgl::IInputStream* stream, const Gt4vHeader& header);
// Width x height pixels, stored row after row, into the colour plane in one read; rows then move
// to their pitch. 0 without a colour plane or when fewer bytes came.
int ReadSurfacePixels(CQorvuSurface* surface, ovgl::IInputStream* stream);
