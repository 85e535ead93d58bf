#pragma once

#include "blit/rect.h"

class CQorvuSurface;
namespace ovgl {
class IMemoryAllocator;
}

// Picture 355, the start-up pages' backdrop, decoded once and held while the start menu and the
// menu background need it; every page, rebuild and repaint copies from it instead of decoding
// 9 MB of pixels again.
constexpr int kTitleBackdropPicture = 355;
constexpr Size kTitleBackdropSize{1920, 1200};

// Each call adds a hold; the first decodes the picture. 0 when it could not be decoded.
int CacheTitleBackdropPicture();
// Drops a hold; the last frees the picture.
void ReleaseTitleBackdropPicture();
// The decoded picture, or null when not cached.
CQorvuSurface* GetTitleBackdropPicture();
// Copies src of the backdrop to dst of the holder's surface (made when the holder is empty): from
// the cache when it is loaded, else decoded from the resource pack. 0 on failure.
int DrawTitleBackdrop(CQorvuSurface** holder, ovgl::IMemoryAllocator* allocator, const Rect& src, const Rect& dst);
// How many times the picture was decoded since the last reset; for the checks.
int GetTitleBackdropDecodeCount();
void ResetTitleBackdropCache(); // tests
