#pragma once

#include <cstdint>

#include "blit/rect.h"
#include "ui/image/image_set_table.h"

class CQorvuSurface;

namespace ovgl {
class IMemoryAllocator;
}

// The loaded image sets, made once at start-up. A set is loaded exactly when its sheet array is set.
struct ImageSetCache {
    int32_t sheetCounts[kImageSetCount];
    CQorvuSurface* sheetArrays[kImageSetCount];
    uint8_t imageRects[kGlobalImageCount][12]; // x, y, w, h (u16 each), sheet number (u32)
    int32_t referenceCounts[kImageSetCount];
    ovgl::IMemoryAllocator* sheetAllocator;
};

// The arena that holds every image-set sheet.
constexpr int kImageSetArena = 3;

// From the general allocator; 0 (and no cache) when it cannot be had.
int CreateImageSetCache();
// Sheets from the image-set arena, no references.
int InitImageSetCache();
ImageSetCache* GetImageSetCache();
// Tests: frees every loaded set and the cache record; the next CreateImageSetCache makes a new one.
void ResetImageSetCache();
// Tests: the cache over a caller's record and sheet allocator (no general allocator needed).
void UseImageSetCache(ImageSetCache* cache, ovgl::IMemoryAllocator* sheetAllocator);

// A loaded set gains a reference; otherwise its archive is read (one log line and 0 on bad input).
int LoadImageSet(int set);
// Drops a reference; the sheets are freed at 0. Nothing for a set not loaded.
void ReleaseImageSet(int set);
bool IsImageSetLoaded(int set);
// The set whose range holds a global image index, -1 for none.
int FindImageSetOf(int imageIndex);
int GetImageSetReferenceCount(int set);
// The sheet holding global image index (first loaded set in table order wins) and, with out, its
// rectangle; null (out untouched) when no loaded set holds it.
CQorvuSurface* FindImageRect(int imageIndex, Rect* out);
