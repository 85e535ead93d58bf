/*
 * Keeps a single sprite with the title picture behind the start-up pages. Showing it clears the
 * back surface, loads the image sets, holds the picture and builds the sprite; hiding destroys the
 * sprite and lets the picture go. The shown flag and the sprite pointer are separate state: a
 * failed build leaves the flag set with no sprite, and a later show or rebuild tries again.
 */
#include "frontend/startup/menu_background.h"

#include <new>

#include "blit/surface.h"
#include "frontend/startup/startup_base_dialog.h"
#include "frontend/startup/title_backdrop_cache.h"
#include "ovgl/memory_allocator.h"
#include "ovgl/system.h"
#include "platform/err_log_file.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/image_set_cache.h"
#include "ui/sprite/image_sprite.h"
#include "ui/sprite/sprite_manager.h"
#include "ui/view/display_manager.h"
#include "ui/view/view_objects.h"

namespace {

constexpr Size kPictureSize = kTitleBackdropSize;
constexpr int kPlateImageSet = 83, kFrameImageSet = 88;

CImageSprite* s_sprite = nullptr;
bool s_shown = false;

void ClearBackSurface()
{
    if (CQorvuDisplayManager* display = GetDisplayManager()) {
        CQorvuSurface* back = display->GetBackBuffer();
        back->FillRect(Rect{0, 0, back->Width(), back->Height()}, 0, 0);
    }
}

// Overwrites s_sprite, so callers make sure it is null first. A failure is logged and leaves it
// null.
void BuildMenuBackground()
{
    const Rect area = CalcStartupScreenArea(ScreenWidth(), ScreenHeight());
    ovgl::IMemoryAllocator* arena = ovgl::GetGeneralArenaOrRoot();
    void* block = arena != nullptr
                      ? arena->AllocAligned(sizeof(CImageSprite), alignof(CImageSprite), &ovgl::kProgramRecord)
                      : nullptr;
    if (block == nullptr) {
        LogLine("menu background: no memory for its sprite\n");
        return;
    }
    s_sprite = new (block) CImageSprite();
    if (s_sprite->Create(arena, FieldPoint{area.x, area.y}, 0, Size{area.w, area.h}, nullptr, 0) == 0) {
        s_sprite->~CImageSprite();
        arena->Free(s_sprite);
        s_sprite = nullptr;
        LogLine("menu background: no surface for the design area\n");
        return;
    }
    // A smaller design area shows the picture's centre; an unreadable picture leaves it black.
    CQorvuSurface* holder = s_sprite->GetOwnSurface();
    const int w = area.w < kPictureSize.w ? area.w : kPictureSize.w;
    const int h = area.h < kPictureSize.h ? area.h : kPictureSize.h;
    // Source and target have the same size, so nothing is scaled: were the picture 1920 wide over
    // an area of 1600, the source would start at x 160.
    DrawTitleBackdrop(&holder, arena, Rect{(kPictureSize.w - w) / 2, (kPictureSize.h - h) / 2, w, h}, Rect{0, 0, w, h});
    s_sprite->SetAlpha(255);
    s_sprite->SetVisible(1);
    AddSpriteToTopScreen(s_sprite);
}

void DestroyMenuBackground()
{
    if (s_sprite != nullptr) {
        if (CQorvuSpriteManager* manager = s_sprite->GetManager()) {
            manager->RemoveSprite(s_sprite);
        }
        // Read before the destructor runs, as the sprite cannot be asked for its allocator
        // afterwards.
        ovgl::IMemoryAllocator* arena =
            s_sprite->GetAllocator() != nullptr ? s_sprite->GetAllocator() : ovgl::GetGeneralArenaOrRoot();
        s_sprite->~CImageSprite();
        arena->Free(s_sprite);
        s_sprite = nullptr;
    }
    ClearBackSurface();
}

} // namespace

void ShowMenuBackground()
{
    ClearBackSurface();
    if (!IsImageSetLoaded(kPlateImageSet)) {
        LoadImageSet(kPlateImageSet);
    }
    if (!IsImageSetLoaded(kFrameImageSet)) {
        LoadImageSet(kFrameImageSet);
    }
    if (!s_shown) {
        CacheTitleBackdropPicture(); // held while shown, so a rebuild copies instead of decoding
    }
    if (s_sprite == nullptr) {
        BuildMenuBackground();
    }
    s_shown = true;
}

void HideMenuBackground()
{
    DestroyMenuBackground();
    // Balances the hold taken when the flag went from hidden to shown, so a repeated hide does not
    // release twice.
    if (s_shown) {
        ReleaseTitleBackdropPicture();
    }
    s_shown = false;
}

void RebuildMenuBackground()
{
    if (s_shown) {
        // The sprite's surface has the size of the old design area, so it is replaced rather than
        // moved; the picture hold is left alone.
        DestroyMenuBackground();
        BuildMenuBackground();
    }
}

bool IsMenuBackgroundShown()
{
    return s_shown;
}

CImageSprite* GetMenuBackgroundSprite()
{
    return s_sprite;
}
