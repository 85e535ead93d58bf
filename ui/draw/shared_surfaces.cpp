/*
 * Owns three large surfaces that screens borrow for decoding pictures, and keeps the record of
 * which are lent. CreateSharedDecodeSurfaces must run first; until then lookups yield null.
 * Screens borrow with AcquireSharedSurface and give back with ReleaseSharedSurface, which repaints
 * the city backdrop when surface 0 comes back while the backdrop flag is set. The decode functions
 * write straight into a surface and do not consult the lending record. The dialog area functions
 * are separate and only compute a rectangle from the screen size.
 */
#include "ui/draw/shared_surfaces.h"

#include <algorithm>

#include "blit/surface.h"
#include "ovgl/memory_allocator.h"
#include "ovgl/system.h"
#include "platform/resources/resource_streams.h"
#include "ui/draw/draw_utils.h"
#include "ui/view/display_manager.h"

namespace {

constexpr int kBackdropBandA = 1085;
constexpr int kBackdropBandB = 1086;

SharedSurfacePool s_pool;
CQorvuSurface* s_surfaces[kSharedSurfaceCount] = {};
// Made at start-up, cleared when first handed out: 26 MB that many runs never draw into.
bool s_cleared[kSharedSurfaceCount] = {};
ovgl::IMemoryAllocator* s_workArena = nullptr;

// Every way to a shared surface goes through here, so none is seen before its clear.
CQorvuSurface* Surface(int index)
{
    CQorvuSurface* surface = s_surfaces[index];
    if (surface != nullptr && !s_cleared[index]) {
        surface->Clear();
        s_cleared[index] = true;
    }
    return surface;
}

// Falls back to the root allocator at each call, so a later SetSharedSurfaceWorkArena takes effect
// at the next repaint.
ovgl::IMemoryAllocator* WorkArena()
{
    return s_workArena != nullptr ? s_workArena : ovgl::GetRootAllocator();
}

} // namespace

SharedSurfacePool& GetSharedSurfacePool()
{
    return s_pool;
}

int CreateSharedDecodeSurfaces(ovgl::IMemoryAllocator* allocator, Size firstSize, Size otherSize)
{
    int made = 0;
    for (int i = 0; i < kSharedSurfaceCount; ++i) {
        // A surface that already exists is counted and keeps its size, so calling again after a
        // partial failure makes only the missing ones.
        if (s_surfaces[i] != nullptr) {
            ++made;
            continue;
        }
        const Size size = i == 0 ? firstSize : otherSize;
        CQorvuSurface* surface = NewSurface(allocator);
        if (surface != nullptr && surface->AllocPlanes(size.w, size.h, false, allocator)) {
            s_surfaces[i] = surface;
            s_cleared[i] = false;
            ++made;
        } else {
            DeleteSurface(surface);
        }
    }
    return made == kSharedSurfaceCount ? 1 : 0;
}

void DestroySharedDecodeSurfaces()
{
    // s_cleared needs no reset here, because creation sets it to false for each new surface.
    for (CQorvuSurface*& surface : s_surfaces) {
        DeleteSurface(surface);
        surface = nullptr;
    }
    s_pool = SharedSurfacePool();
}

CQorvuSurface* GetSharedDecodeSurface(int index)
{
    return index >= 0 && index < kSharedSurfaceCount ? Surface(index) : nullptr;
}

CQorvuSurface* DecodeArchivePictureToSharedSurface(Size size, int resourceId)
{
    CQorvuSurface* surface = Surface(0);
    // The picture is decoded unscaled, so it must fit: with surface 0 at 1920 x 1440, a picture
    // 1921 wide is refused before the stream is opened.
    if (surface == nullptr || size.w > surface->Width() || size.h > surface->Height()) {
        return nullptr;
    }
    CArchiveInputStream stream;
    if (stream.OpenResource(resourceId) == 0) {
        return nullptr;
    }
    CQorvuSurface* holder = surface;
    const int ok =
        CopyRawPictureRect(&stream, &holder, nullptr, size, Rect{0, 0, size.w, size.h}, Rect{0, 0, size.w, size.h});
    stream.Close();
    return ok != 0 ? surface : nullptr;
}

CQorvuSurface* DecodePictureToSharedSurface(int surfaceNumber, Size size, int resourceId)
{
    CQorvuSurface* surface = GetSharedDecodeSurface(surfaceNumber);
    if (surface == nullptr || size.w > surface->Width() || size.h > surface->Height()) {
        return nullptr;
    }
    // The loader takes a pointer to a surface pointer. Here it gets an existing surface and no
    // allocator, while RestoreCityBackdrop passes a null pointer together with an arena.
    CQorvuSurface* holder = surface;
    if (LoadRawPictureResource(resourceId, &holder, nullptr, size, Rect{0, 0, size.w, size.h},
                               Rect{0, 0, size.w, size.h}) == 0) {
        return nullptr;
    }
    return surface;
}

void ResetSharedSurfacePool()
{
    s_pool.reserved = 0;
    for (uint32_t& used : s_pool.inUse) {
        used = 0;
    }
    s_pool.backdropFlag = 0;
    s_pool.kept[0] = 0;
    s_pool.kept[1] = 0;
}

CQorvuSurface* AcquireSharedSurface(int* slot, SharedSurfacePool& pool, int preferHigh)
{
    *slot = -1;
    static constexpr int kHighFirst[] = {2, 1, 0};
    static constexpr int kMiddleFirst[] = {1, 2, 0};
    // Surface 0 comes last in both orders because lending it can cost a backdrop repaint on
    // release.
    for (int index : preferHigh != 0 ? kHighFirst : kMiddleFirst) {
        if (pool.inUse[index] == 0) {
            pool.inUse[index] = 1;
            *slot = index;
            return Surface(index);
        }
    }
    return nullptr;
}

void ReleaseSharedSurface(SharedSurfacePool& pool, int* slot)
{
    if (*slot < 0 || *slot >= kSharedSurfaceCount) {
        return;
    }
    // The slot is freed before the repaint, and *slot becomes -1 afterwards, so a second release
    // through the same variable does nothing.
    pool.inUse[*slot] = 0;
    if (*slot == 0 && pool.backdropFlag != 0) {
        RestoreCityBackdrop(pool);
    }
    *slot = -1;
}

int RestoreCityBackdrop(SharedSurfacePool& pool)
{
    CQorvuSurface* target = Surface(0);
    ovgl::IMemoryAllocator* arena = WorkArena();
    if (target == nullptr || arena == nullptr) {
        return 0;
    }
    const Rect& src = pool.bandSource;
    const Rect& dst = pool.bandTarget;
    const Size size{src.w, src.h};
    CQorvuSurface* band = nullptr;
    if (LoadRawPictureResource(kBackdropBandA, &band, arena, size, Rect{0, 0, size.w, size.h},
                               Rect{0, 0, size.w, size.h}) != 0) {
        // Each band gives up one row: with src.h = 100 this one uses the first 99 rows of the
        // source rectangle and the second band uses the last 99.
        BlitSurface(dst, Rect{src.x, src.y, src.w, src.h - 1}, target, band, 255, kNeutralTint, BlitFilter::Bilinear,
                    BlitOp::Copy);
    }
    DeleteSurface(band);
    // Back to null, so that the second load starts with no surface, as the first did.
    band = nullptr;
    int painted = 0;
    if (LoadRawPictureResource(kBackdropBandB, &band, arena, size, Rect{0, 0, size.w, size.h},
                               Rect{0, 0, size.w, size.h}) != 0) {
        BlitSurface(Rect{0, dst.h, dst.w, dst.h}, Rect{src.x, src.y + 1, src.w, src.h - 1}, target, band, 255,
                    kNeutralTint, BlitFilter::Bilinear, BlitOp::Copy);
        painted = 1;
    }
    DeleteSurface(band);
    return painted;
}

// The area is the full height up to 886 and shorter above that. At height 1080 the margin is 180 -
// 96 = 84 and base is 180 + 631 = 811, so the area is min(983, 1080) - 84 = 899 high and starts at
// (1080 - 899) / 2 = 90.
Rect ComputeDialogAreaFor(int width, int height)
{
    int margin = 0;
    if (height >= 720 && (height - 720) / 2 - 96 > 0) {
        margin = (height - 720) / 2 - 96;
    }
    int base;
    // The branches meet without a jump: 586 - 89 = 497 and 720 - 89 = 631.
    if (height < 586) {
        base = 497;
    } else if (height < 720) {
        base = height - 89;
    } else {
        base = (height - 720) / 2 + 631;
    }
    const int areaHeight = std::min(base + 172, height) - margin;
    return Rect{0, (height - areaHeight) / 2, width, areaHeight};
}

Rect ComputeDialogArea()
{
    CQorvuDisplayManager* display = GetDisplayManager();
    if (display == nullptr) {
        return Rect{0, 0, 0, 0};
    }
    return ComputeDialogAreaFor(display->GetScreenWidth(), display->GetScreenHeight());
}

void SetSharedSurfaceWorkArena(ovgl::IMemoryAllocator* allocator)
{
    s_workArena = allocator;
}
