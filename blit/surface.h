#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "blit/blit_types.h"
#include "blit/rect.h"

namespace ovgl {
class IMemoryAllocator;
}

// Where the blocks of allocator-backed surfaces come from. Engine start-up installs calls into
// ovgl::IMemoryAllocator (Alloc with tag 37, Free into the allocator that made the block); until then, and
// after ResetSurfaceAllocatorCalls, blocks come from host pixel memory and the allocator pointer only
// records ownership.
struct SurfaceAllocatorCalls {
    void* (*alloc)(ovgl::IMemoryAllocator* allocator, size_t bytes) = nullptr;
    void (*free)(ovgl::IMemoryAllocator* allocator, void* block) = nullptr;
};
void InstallSurfaceAllocatorCalls(const SurfaceAllocatorCalls& calls);
void ResetSurfaceAllocatorCalls();
void* AllocSurfaceBlock(ovgl::IMemoryAllocator* allocator, size_t bytes);
void FreeSurfaceBlock(ovgl::IMemoryAllocator* allocator, void* block);

// A plane of 32-bit 0xAARRGGBB pixels with straight alpha, optionally followed in the same block by a
// depth plane of the same size. Rows are Pitch() pixels apart; the pitch is the width rounded up to a
// multiple of 4. Without a colour plane every drawing operation on the surface does nothing.
class CQorvuSurface {
public:
    CQorvuSurface();
    virtual ~CQorvuSurface();
    CQorvuSurface(const CQorvuSurface&) = delete;
    CQorvuSurface& operator=(const CQorvuSurface&) = delete;

    // The empty state: no planes, neutral staging (alpha 255, tint 0x40404040). Size fields are kept.
    void ResetFields();
    // Planes from the allocator (not cleared). Refused for a non-positive size, a null allocator, a
    // surface that still holds a plane, or a size whose block would not fit in memory.
    bool AllocPlanes(int32_t width, int32_t height, bool withDepth, ovgl::IMemoryAllocator* allocator);
    // Planes from host pixel memory, cleared, that the presentation can show (the back buffer's kind).
    // The allocator is recorded for DeleteSurface; it may be null here.
    bool AllocDibPlanes(int32_t width, int32_t height, bool withDepth, ovgl::IMemoryAllocator* allocator);
    // AllocPlanes without depth, then Clear.
    bool Create(int32_t width, int32_t height, ovgl::IMemoryAllocator* allocator);
    void Release();
    // New planes of the same kind and depth choice; content not kept. {0, 0} fails; the same size succeeds
    // at once. The result is 1 also when the new planes could not be made (the surface is then empty).
    bool Resize(Size size);

    // mode 0 stores the colour, mode 2 blends it by its own alpha; other modes do nothing.
    void FillRect(const Rect& rect, int mode, uint32_t colour);
    void Clear();

    void Darken(int level);
    void Lighten(int level);
    void Desaturate(int amount);
    void SepiaTone(int amount);
    void PremultiplyAlpha();
    void RecolorHueRange(int saturationDelta, int hueLow, int hueHigh, int hueShift, int valueDelta);
    // Smallest {w, h} that holds every non-zero pixel; {0, 0} for an all-zero surface.
    Size* GetUsedExtent(Size* out) const;

    uint16_t Flags() const { return m_flags; }
    void SetFlags(uint16_t flags) { m_flags = flags; }
    // Planes the caller may write: taking them counts as a change of the content.
    uint32_t* Pixels() const
    {
        MarkChanged();
        return m_pixels;
    }
    uint32_t* DepthPlane() const
    {
        MarkChanged();
        return m_depthPixels;
    }
    // For readers that write nothing (a blit's source, a comparison): no change counted.
    const uint32_t* ReadPixels() const { return m_pixels; }
    const uint32_t* ReadDepthPlane() const { return m_depthPixels; }
    // Differs after every possible write of the planes: Pixels, DepthPlane, a blit into the surface,
    // its own drawing operations, new planes. A picture composed from the surface is stale once its
    // generation moved. Never repeats for one object, and objects start far apart.
    uint64_t Generation() const { return m_generation.load(std::memory_order_relaxed); }
    // A load and a store, not a locked add: a lost count under a race still moves the value.
    void MarkChanged() const { m_generation.store(Generation() + 1, std::memory_order_relaxed); }
    bool HasDepth() const { return m_hasDepth != 0; }
    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }
    int32_t Pitch() const { return m_pitch; }
    int32_t Rows() const { return m_rows; }
    bool IsDib() const { return m_isDib != 0; }
    ovgl::IMemoryAllocator* Allocator() const { return m_allocator; }
    bool IsDestroyed() const { return m_destroyed != 0; }

    // The staging block: filled by BlitDispatch, read by the kernels.
    const BlitJob& Job() const { return m_job; }
    BlitJob& MutableJob() { return m_job; }

private:
    friend void DeleteSurface(CQorvuSurface* surface);
    friend CQorvuSurface* NewSurface(ovgl::IMemoryAllocator* allocator);
    bool TakeBlock(int32_t width, int32_t height, bool withDepth, ovgl::IMemoryAllocator* allocator, bool dib);

    uint16_t m_flags = 0; // bit 0: content mark, cleared by every blit whose kernel runs
    uint32_t* m_pixels = nullptr;
    uint32_t* m_depthPixels = nullptr;
    int32_t m_hasDepth = 0;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_pitch = 0;
    int32_t m_rows = 0;
    int32_t m_isDib = 0;
    BlitJob m_job;
    ovgl::IMemoryAllocator* m_allocator = nullptr;
    int32_t m_destroyed = 0;
    mutable std::atomic<uint64_t> m_generation;
};

// A heap surface whose object block comes from the allocator; null when it cannot be made.
CQorvuSurface* NewSurface(ovgl::IMemoryAllocator* allocator);
// Releases a heap surface and frees its object block once. Null is ignored.
void DeleteSurface(CQorvuSurface* surface);
// For arrays whose block came from the first surface's allocator: destroys each surface, frees the block,
// nulls the pointer; the count becomes 0 whenever the pointer was set.
void FreeSurfaceArray(CQorvuSurface** array, int* count);
// Copies source.h rows of source.w pixels; 0 without copying for a null buffer or a destination too small.
bool CopyPixelBlock(Size sourceSize, uint32_t* destination, Size destinationSize, int32_t sourcePitch,
                    const uint32_t* source);

// Blit wrappers: each fills a BlitDesc and calls BlitDispatch; a null source does nothing.
void BlitSurface(const Rect& dstRect, const Rect& srcRect, CQorvuSurface* dst, CQorvuSurface* src, uint32_t alpha,
                 uint32_t tint, BlitFilter filter, BlitOp op);
void BlitCopy(const Rect& srcRect, CQorvuSurface* src, CQorvuSurface* dst, int32_t x, int32_t y);
void BlitCopyScaled(const Rect& dstRect, const Rect& srcRect, CQorvuSurface* dst, CQorvuSurface* src);
void BlitBlendScaled(const Rect& dstRect, const Rect& srcRect, CQorvuSurface* dst, CQorvuSurface* src, uint32_t alpha);
void BlitTiled(const Rect& srcRect, CQorvuSurface* dst, CQorvuSurface* src, const Rect& dstRect);
