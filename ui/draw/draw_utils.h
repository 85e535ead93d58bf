#pragma once

#include <cstdint>

#include "blit/blit_types.h"
#include "blit/rect.h"

class CQorvuSurface;

namespace ovgl {
class IMemoryAllocator;
}

// Draws the images first..last as a frame filling rect of the holder's surface (a new one of
// rect.w x rect.h from allocator when the holder is empty): 1 image scaled, 3 pieces in a row or a
// column, 6 as two rows, 9 as a grid; other counts draw nothing. 0 for an empty range or when the
// surface object cannot be made. The flag is not read.
int DrawImageFrame(int first, int last, CQorvuSurface** holder, const Rect& rect, int flag,
                   ovgl::IMemoryAllocator* allocator, BlitOp op);
