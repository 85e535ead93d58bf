#pragma once

#include <cstdint>

// The image sets: each an archive resource holding one container of sheets and the rectangles of
// a range of global image indices. Shared by the cache and the data builder.
struct ImageSetRow {
    int32_t resourceId;
    int32_t first; // global image indices, inclusive
    int32_t last;
};

constexpr int kImageSetCount = 156;
constexpr int kGlobalImageCount = 2833; // indices 0..2832

extern const ImageSetRow kImageSetTable[kImageSetCount];
