/*
 * Loads ten pictures of digits from one resource and hands out each with its cell size.
 * SetDigitStripAllocator must come before LoadDigitStrips, which checks every picture before it
 * stores anything in s_strips. GetDigitStrip then returns small records that point into the one
 * loaded surface array, so they are valid only until FreeDigitStrips.
 */
#include "ui/image/digit_strips.h"

#include <cstdio>

#include "blit/surface.h"
#include "platform/err_log_file.h"
#include "platform/resources/gt4v_reader.h"
#include "platform/resources/resource_streams.h"

namespace {

struct CellSize {
    int32_t w, h;
};

constexpr CellSize kCellSizes[kDigitStripCount] = {
    {7, 16}, {10, 16}, {12, 12}, {10, 16}, {12, 12}, {18, 12}, {18, 12}, {8, 14}, {32, 32}, {12, 16},
};

DigitStrips s_strips = {};

void LogStripFailure(const char* reason)
{
    char line[128];
    std::snprintf(line, sizeof line, "digit strips: %s\n", reason);
    LogLine(line);
}

} // namespace

void SetDigitStripAllocator(ovgl::IMemoryAllocator* allocator)
{
    s_strips.allocator = allocator;
}

int LoadDigitStrips()
{
    // Strips that are already loaded also give 0, so 0 does not always mean that there are none.
    if (s_strips.allocator == nullptr || s_strips.loaded != 0) {
        return 0;
    }
    CResManFileInputStream stream;
    if (stream.Open(kDigitStripResource) == 0) {
        LogStripFailure("resource 2 cannot be opened");
        return 0;
    }
    CQorvuSurface* surfaces = nullptr;
    int count = 0;
    const int read = LoadGt4vSurfaces(&stream, &surfaces, &count, s_strips.allocator);
    stream.Close();
    if (read == 0) {
        return 0;
    }
    const char* refused = count != kDigitStripCount ? "not ten strips" : nullptr;
    // The count is checked first, so n stays inside kCellSizes. Strip 0 must be at least 70 x 16
    // and strip 8 at least 320 x 32.
    for (int n = 0; refused == nullptr && n < count; ++n) {
        // A strip narrower than its ten cells would make the digit copies read beside it.
        if (surfaces[n].Width() < 10 * kCellSizes[n].w || surfaces[n].Height() < kCellSizes[n].h) {
            refused = "a strip is smaller than its ten cells";
        }
    }
    if (refused != nullptr) {
        LogStripFailure(refused);
        FreeSurfaceArray(&surfaces, &count);
        return 0;
    }
    s_strips.surfaces = surfaces;
    s_strips.surfaceCount = count;
    for (int n = 0; n < kDigitStripCount; ++n) {
        s_strips.strips[n] = DigitStrip{&surfaces[n], kCellSizes[n].w, kCellSizes[n].h};
    }
    s_strips.loaded = 1;
    return 1;
}

void ClearDigitStrips()
{
    s_strips.allocator = nullptr;
    s_strips.loaded = 0;
}

void FreeDigitStrips()
{
    if (s_strips.surfaces != nullptr) {
        FreeSurfaceArray(&s_strips.surfaces, &s_strips.surfaceCount);
    }
    // This drops the allocator as well, so it must be set again before the next load.
    s_strips = DigitStrips{};
}

DigitStrip GetDigitStrip(int n)
{
    if (n < 0 || n >= kDigitStripCount || s_strips.loaded == 0) {
        return DigitStrip{nullptr, 0, 0};
    }
    return s_strips.strips[n];
}
