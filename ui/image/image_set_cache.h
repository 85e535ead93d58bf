#pragma once

#include "blit/rect.h"

class CQorvuSurface;

// The reference-counted image-set cache (declared here for the dialog base; the cache is built
// beside the sprite kinds).
// 1 when the set is loaded (a loaded set only gains a reference).
int LoadImageSet(int set);
// One reference less; the sheets go at 0.
void ReleaseImageSet(int set);
// The sheet that holds a global image index, and the image's rectangle in it; null when no loaded
// set holds it.
CQorvuSurface* FindImageRect(int imageIndex, Rect* out);
