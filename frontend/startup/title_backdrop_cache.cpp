/*
 * Holds a single decoded copy of the backdrop behind a hold count, with all state in file-level
 * variables. CacheTitleBackdropPicture and ReleaseTitleBackdropPicture are called in pairs; the
 * surface is freed when the count returns to zero. DrawTitleBackdrop copies from that surface
 * while it exists and otherwise decodes just the requested rectangle, so callers draw the same way
 * in both cases.
 */
#include "frontend/startup/title_backdrop_cache.h"

#include "blit/surface.h"
#include "ovgl/memory_allocator.h"
#include "ovgl/system.h"
#include "platform/err_log_file.h"
#include "ui/draw/draw_utils.h"

namespace {

CQorvuSurface* s_picture = nullptr;
int s_holds = 0;
int s_decodes = 0;

void FreePicture()
{
    if (s_picture != nullptr) {
        DeleteSurface(s_picture);
        s_picture = nullptr;
    }
}

} // namespace

int CacheTitleBackdropPicture()
{
    // The hold is taken before decoding and stays after a failure, so a call that returned 0 still
    // needs its release. A later call then tries the decode again.
    ++s_holds;
    if (s_picture != nullptr) {
        return 1;
    }
    ovgl::IMemoryAllocator* arena = ovgl::GetGeneralArenaOrRoot();
    CQorvuSurface* holder = nullptr;
    ++s_decodes;
    const Rect whole{0, 0, kTitleBackdropSize.w, kTitleBackdropSize.h};
    if (arena == nullptr ||
        LoadRawPictureResource(kTitleBackdropPicture, &holder, arena, kTitleBackdropSize, whole, whole) == 0 ||
        holder == nullptr || holder->Pixels() == nullptr) {
        // The pages then decode the rectangles they need themselves.
        LogLine("title backdrop: picture 355 could not be cached\n");
        if (holder != nullptr) {
            DeleteSurface(holder);
        }
        return 0;
    }
    s_picture = holder;
    return 1;
}

void ReleaseTitleBackdropPicture()
{
    // A release without a hold is ignored, so the count stays at zero or above.
    if (s_holds > 0 && --s_holds == 0) {
        FreePicture();
    }
}

CQorvuSurface* GetTitleBackdropPicture()
{
    return s_picture;
}

int DrawTitleBackdrop(CQorvuSurface** holder, ovgl::IMemoryAllocator* allocator, const Rect& src, const Rect& dst)
{
    if (holder == nullptr) {
        return 0;
    }
    if (s_picture == nullptr) {
        ++s_decodes;
        return LoadRawPictureResource(kTitleBackdropPicture, holder, allocator, kTitleBackdropSize, src, dst);
    }
    // The copy does not scale, so both sizes must match. A source with x 1000 and w 920 ends at
    // 1920 and passes; w 921 is refused.
    if (src.x < 0 || src.y < 0 || src.w != dst.w || src.h != dst.h || src.x + src.w > kTitleBackdropSize.w ||
        src.y + src.h > kTitleBackdropSize.h) {
        return 0; // the decoder refuses the same rectangles
    }
    if (*holder == nullptr) {
        CQorvuSurface* surface = allocator != nullptr ? NewSurface(allocator) : nullptr;
        if (surface == nullptr) {
            return 0;
        }
        surface->Create(dst.w, dst.h, allocator);
        *holder = surface;
    }
    BlitCopy(src, s_picture, *holder, dst.x, dst.y);
    return 1;
}

int GetTitleBackdropDecodeCount()
{
    return s_decodes;
}

void ResetTitleBackdropCache()
{
    FreePicture();
    s_holds = 0;
    s_decodes = 0;
}
