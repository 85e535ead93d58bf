#pragma once

#include <cstdint>

#include "blit/rect.h"

namespace ovgl {
class IMemoryAllocator;
}

class CQorvuSurface;

constexpr int kSharedSurfaceCount = 3;

// The lending record of the three shared decode surfaces; surface 0 doubles as the city screen's
// backdrop while backdropFlag is set.
struct SharedSurfacePool {
    uint32_t reserved = 0;
    uint32_t inUse[kSharedSurfaceCount] = {};
    uint32_t backdropFlag = 0;
    Rect bandSource{0, 0, 0, 0};
    Rect bandTarget{0, 0, 0, 0};
    uint32_t kept[2] = {};
};

SharedSurfacePool& GetSharedSurfacePool();

// The three surfaces from their arena, cleared (each just before it is first handed out, so that
// untouched pages stay untouched): surface 0 of firstSize, 1 and 2 of otherSize. 1 when
// all three were made.
int CreateSharedDecodeSurfaces(ovgl::IMemoryAllocator* allocator, Size firstSize = Size{1920, 1440},
                               Size otherSize = Size{1920, 968});
// Tests: deletes the surfaces and empties the pool.
void DestroySharedDecodeSurfaces();
CQorvuSurface* GetSharedDecodeSurface(int index);
// A raw w x h picture into the top-left of surface 0; null when it does not fit or cannot be read.
CQorvuSurface* DecodeArchivePictureToSharedSurface(Size size, int resourceId);
CQorvuSurface* DecodePictureToSharedSurface(int surfaceNumber, Size size, int resourceId);

void ResetSharedSurfacePool();
// The first free surface in the order 2, 1, 0 (preferHigh) or 1, 2, 0; null with *slot -1 when all
// three are lent.
CQorvuSurface* AcquireSharedSurface(int* slot, SharedSurfacePool& pool, int preferHigh);
// Slot 0 while the backdrop flag is set paints the backdrop again; slot becomes -1. Other slot
// values change nothing.
void ReleaseSharedSurface(SharedSurfacePool& pool, int* slot);
// 1 when both bands were painted into surface 0.
int RestoreCityBackdrop(SharedSurfacePool& pool);
// The rectangle of the screen dialogs are centred in, from the display size.
Rect ComputeDialogArea();
Rect ComputeDialogAreaFor(int width, int height);
// Tests: the arena RestoreCityBackdrop takes its short-lived surfaces from (the root allocator
// when none is set).
void SetSharedSurfaceWorkArena(ovgl::IMemoryAllocator* allocator);
