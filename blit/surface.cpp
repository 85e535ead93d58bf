/*
 * Makes, resizes, fills, measures and frees pixel surfaces, and holds the switch that decides
 * where allocator-backed memory comes from. Plane requests end in TakeBlock, which has BlockBytes
 * check the size, takes one block for colour and optional depth, and sets the fields only once
 * that block exists. Release gives the block back by the route it came from, so the kind flag and
 * the allocator must stay as TakeBlock left them while planes are held. Resize builds a second
 * surface and takes over its block. FillRect, TakeBlock and Release move the generation so that
 * pictures composed from a surface can be seen as stale.
 */
#include "blit/surface.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "host/pixel_memory.h"

namespace {

// Allocation and freeing look only at the calls installed at that moment, so a block must be freed
// under the same calls that made it, and both pointers belong together.
SurfaceAllocatorCalls s_allocatorCalls;

// Width rounded up to 4 pixels, or -1 when that or the block size would not fit.
int64_t PitchFor(int32_t width)
{
    // Widths 5 to 8 all give 8. The sum is formed in 64 bits, so a width near the int32_t limit
    // cannot overflow before BlockBytes tests it.
    return (int64_t(width) + 3) & ~int64_t(3);
}

bool BlockBytes(int32_t width, int32_t height, bool withDepth, size_t* bytes)
{
    const int64_t pitch = PitchFor(width);
    const int64_t rows = withDepth ? int64_t(height) * 2 : int64_t(height);
    // Pitch and rows must each fit their int32_t fields: width 2147483647 rounds up to 2147483648
    // and is refused here. The limits also keep the product below within 64 bits.
    if (pitch > std::numeric_limits<int32_t>::max() || rows > std::numeric_limits<int32_t>::max()) {
        return false;
    }
    // Pixel indices are formed in 64 bits by the kernels, but keep the block addressable by 32-bit rows.
    const uint64_t count = uint64_t(pitch) * uint64_t(rows);
    // The cap is 2^38 pixels, or 2^40 bytes. On refusal the output value is left untouched.
    if (count > (uint64_t(1) << 40) / 4) {
        return false;
    }
    *bytes = size_t(count * 4);
    return true;
}

} // namespace

void InstallSurfaceAllocatorCalls(const SurfaceAllocatorCalls& calls)
{
    s_allocatorCalls = calls;
}

void ResetSurfaceAllocatorCalls()
{
    s_allocatorCalls = SurfaceAllocatorCalls();
}

void* AllocSurfaceBlock(ovgl::IMemoryAllocator* allocator, size_t bytes)
{
    if (s_allocatorCalls.alloc != nullptr) {
        return s_allocatorCalls.alloc(allocator, bytes);
    }
    return host::AllocPixelMemory(bytes);
}

void FreeSurfaceBlock(ovgl::IMemoryAllocator* allocator, void* block)
{
    if (s_allocatorCalls.free != nullptr) {
        s_allocatorCalls.free(allocator, block);
        return;
    }
    host::FreePixelMemory(block);
}

namespace {
// Each object's generations start in a range of their own: one that reuses the memory of a dead
// surface never meets the old numbers.
std::atomic<uint64_t> s_surfaceSerial{0};
} // namespace

CQorvuSurface::CQorvuSurface() : m_generation(s_surfaceSerial.fetch_add(1, std::memory_order_relaxed) << 32)
{
    // ResetFields does not touch m_generation, so the start value set above survives it, both here
    // and in Release.
    ResetFields();
}

CQorvuSurface::~CQorvuSurface()
{
    Release();
}

void CQorvuSurface::ResetFields()
{
    m_flags = 0;
    m_pixels = nullptr;
    m_depthPixels = nullptr;
    m_hasDepth = 0;
    m_isDib = 0;
    m_job = BlitJob();
    m_job.alpha = 0xFF;
    m_job.tint = kNeutralTint;
    m_allocator = nullptr;
    m_destroyed = 0;
}

bool CQorvuSurface::TakeBlock(int32_t width, int32_t height, bool withDepth, ovgl::IMemoryAllocator* allocator,
                              bool dib)
{
    // A surface that still holds a plane is refused rather than reallocated, because overwriting
    // m_pixels would lose the old block.
    if (width <= 0 || height <= 0 || m_pixels != nullptr || m_depthPixels != nullptr) {
        return false;
    }
    if (!dib && allocator == nullptr) {
        return false;
    }
    size_t bytes = 0;
    if (!BlockBytes(width, height, withDepth, &bytes)) {
        return false;
    }
    void* block = dib ? host::AllocPixelMemory(bytes) : AllocSurfaceBlock(allocator, bytes);
    if (block == nullptr) {
        return false;
    }
    m_pitch = int32_t(PitchFor(width));
    m_width = width;
    m_height = height;
    m_rows = withDepth ? height * 2 : height;
    m_pixels = static_cast<uint32_t*>(block);
    // For 5 x 3 with depth the pitch is 8 and m_rows is 6, the block takes 192 bytes, and the
    // depth plane starts at pixel 24.
    m_depthPixels = withDepth ? m_pixels + size_t(m_pitch) * size_t(height) : nullptr;
    m_hasDepth = withDepth ? 1 : 0;
    m_isDib = dib ? 1 : 0;
    m_allocator = allocator;
    MarkChanged();
    return true;
}

bool CQorvuSurface::AllocPlanes(int32_t width, int32_t height, bool withDepth, ovgl::IMemoryAllocator* allocator)
{
    return TakeBlock(width, height, withDepth, allocator, false);
}

bool CQorvuSurface::AllocDibPlanes(int32_t width, int32_t height, bool withDepth, ovgl::IMemoryAllocator* allocator)
{
    return TakeBlock(width, height, withDepth, allocator, true);
}

bool CQorvuSurface::Create(int32_t width, int32_t height, ovgl::IMemoryAllocator* allocator)
{
    if (!AllocPlanes(width, height, false, allocator)) {
        return false;
    }
    Clear();
    return true;
}

void CQorvuSurface::Release()
{
    if (m_pixels != nullptr) {
        // A DIB block came from host memory even if an allocator was recorded, so the kind is
        // tested before the allocator. This must run before ResetFields, which clears everything
        // the choice depends on.
        if (m_isDib != 0) {
            host::FreePixelMemory(m_pixels);
        } else if (m_allocator != nullptr && int64_t(m_pitch) * m_rows != 0) {
            FreeSurfaceBlock(m_allocator, m_pixels);
        }
    }
    ResetFields();
    MarkChanged();
}

bool CQorvuSurface::Resize(Size size)
{
    if (size.w == 0 && size.h == 0) {
        return false;
    }
    // The pointer test matters because a released surface keeps its old size; without it, asking
    // for that size again would succeed with no planes.
    if (m_pixels != nullptr && size.w == m_width && size.h == m_height) {
        return true;
    }
    const bool dib = m_isDib != 0;
    const bool withDepth = m_hasDepth != 0;
    ovgl::IMemoryAllocator* allocator = m_allocator;
    const uint16_t flags = m_flags;
    // The new planes are made while the old ones still exist, so both blocks are held for a
    // moment. Release wipes the kind, flags and allocator, hence the copies taken above.
    CQorvuSurface fresh;
    const bool made = dib ? fresh.AllocDibPlanes(size.w, size.h, withDepth, allocator)
                          : fresh.AllocPlanes(size.w, size.h, withDepth, allocator);
    Release();
    m_flags = flags;
    m_allocator = allocator;
    if (made) {
        m_pixels = fresh.m_pixels;
        m_depthPixels = fresh.m_depthPixels;
        m_hasDepth = fresh.m_hasDepth;
        m_width = fresh.m_width;
        m_height = fresh.m_height;
        m_pitch = fresh.m_pitch;
        m_rows = fresh.m_rows;
        m_isDib = fresh.m_isDib;
        // Without this reset, the destructor of fresh would free the block just taken over.
        fresh.ResetFields(); // the block now belongs to this surface
    }
    return true;
}

void CQorvuSurface::FillRect(const Rect& rect, int mode, uint32_t colour)
{
    if (m_pixels == nullptr || (mode != 0 && mode != 2)) {
        return;
    }
    // Clipping works in 64 bits so that x + w cannot overflow. With x = -3 and w = 10 the columns
    // filled are 0 to 6.
    const int64_t left = std::max<int64_t>(rect.x, 0);
    const int64_t top = std::max<int64_t>(rect.y, 0);
    const int64_t right = std::min<int64_t>(int64_t(rect.x) + rect.w, m_width);
    const int64_t bottom = std::min<int64_t>(int64_t(rect.y) + rect.h, m_height);
    if (right <= left || bottom <= top) {
        return;
    }
    MarkChanged();
    const uint32_t a = colour >> 24;
    // Red and blue share one word, alpha and green the other. The weights a + 1 and 256 - a add up
    // to 257, so a channel reaches at most 255 * 257 = 65535 and never carries into its neighbour.
    // White at alpha 128 over 0 gives 255 * 129 >> 8 = 128.
    const uint32_t rb = (colour & 0x00FF00FFu) * (a + 1);
    const uint32_t ag = ((colour >> 8) & 0x00FF00FFu) * (a + 1);
    for (int64_t y = top; y < bottom; ++y) {
        uint32_t* row = m_pixels + y * m_pitch;
        if (mode == 0) {
            std::fill(row + left, row + right, colour);
            continue;
        }
        for (int64_t x = left; x < right; ++x) {
            const uint32_t d = row[x];
            const uint32_t lo = ((rb + (d & 0x00FF00FFu) * (256 - a)) >> 8) & 0x00FF00FFu;
            const uint32_t hi = (ag + ((d >> 8) & 0x00FF00FFu) * (256 - a)) & 0xFF00FF00u;
            row[x] = lo | hi;
        }
    }
}

void CQorvuSurface::Clear()
{
    FillRect(Rect{0, 0, m_width, m_height}, 0, 0);
}

Size* CQorvuSurface::GetUsedExtent(Size* out) const
{
    *out = Size{};
    if (m_pixels == nullptr) {
        return out;
    }
    // One index walks down both axes, and each axis stops at its first non-zero hit. In an 8 x 4
    // surface whose only non-zero pixel is at (5, 2), i = 5 sets w to 6 and i = 2 sets h to 3.
    for (int32_t i = std::max(m_width, m_height) - 1; i >= 0 && (out->w == 0 || out->h == 0); --i) {
        if (out->w == 0 && i < m_width) {
            for (int32_t y = 0; y < m_height; ++y) {
                if (m_pixels[size_t(y) * m_pitch + i] != 0) {
                    out->w = i + 1;
                    break;
                }
            }
        }
        if (out->h == 0 && i < m_height) {
            const uint32_t* row = m_pixels + size_t(i) * m_pitch;
            for (int32_t x = 0; x < m_width; ++x) {
                if (row[x] != 0) {
                    out->h = i + 1;
                    break;
                }
            }
        }
    }
    return out;
}

CQorvuSurface* NewSurface(ovgl::IMemoryAllocator* allocator)
{
    if (allocator == nullptr) {
        return nullptr;
    }
    void* block = AllocSurfaceBlock(allocator, sizeof(CQorvuSurface));
    if (block == nullptr) {
        return nullptr;
    }
    auto* surface = new (block) CQorvuSurface();
    surface->m_allocator = allocator;
    return surface;
}

void DeleteSurface(CQorvuSurface* surface)
{
    if (surface == nullptr) {
        return;
    }
    // Both values are read first, because the destructor clears the allocator through Release and
    // the object may not be read after it.
    ovgl::IMemoryAllocator* allocator = surface->m_allocator;
    const bool wasDestroyed = surface->m_destroyed != 0;
    surface->~CQorvuSurface();
    if (!wasDestroyed && allocator != nullptr) {
        FreeSurfaceBlock(allocator, surface);
    }
}

void FreeSurfaceArray(CQorvuSurface** array, int* count)
{
    if (*array == nullptr) {
        return;
    }
    if (*count > 0 && (*array)[0].Allocator() != nullptr) {
        ovgl::IMemoryAllocator* allocator = (*array)[0].Allocator();
        for (int i = 0; i < *count; ++i) {
            (*array)[i].~CQorvuSurface();
        }
        FreeSurfaceBlock(allocator, *array);
        *array = nullptr;
    }
    *count = 0;
}

bool CopyPixelBlock(Size source, uint32_t* destination, Size destinationSize, int32_t sourcePitch,
                    const uint32_t* sourcePixels)
{
    if (destination == nullptr || sourcePixels == nullptr || destinationSize.w < source.w ||
        destinationSize.h < source.h) {
        return false;
    }
    // Destination rows lie exactly destinationSize.w pixels apart, with no rounding to 4, while
    // source rows follow sourcePitch. The two blocks must not overlap.
    for (int32_t y = 0; y < source.h; ++y) {
        if (source.w > 0) {
            std::memcpy(destination + size_t(y) * destinationSize.w, sourcePixels + int64_t(y) * sourcePitch,
                        size_t(source.w) * 4);
        }
    }
    return true;
}
