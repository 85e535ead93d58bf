/*
 * Shows full pictures for the directions in a fixed set of slots and gives them canvases, surfaces
 * and image drawing. ShowDirectionPicture fills a slot and centres its sprite; the other slot
 * functions then change or read it, and do nothing or return a neutral value for a bad or empty
 * slot. HideDirectionPictures empties them all. Canvases and surfaces belong to the caller, who
 * must free them with the heap they came from.
 */
#include "battle/stage/direction_picture.h"

#include "battle/sim/map/battle_coords.h"
#include "battle/sim/map/battle_map_view.h"
#include "battle/stage/soldier_figures.h"
#include "blit/blit_types.h"
#include "blit/surface.h"
#include "platform/shell_display.h"
#include "ui/draw/shared_surfaces.h"
#include "ui/image/image_set_cache.h"
#include "ui/sprite/image_sprite.h"
#include "ui/sprite/sprite.h"
#include "ui/sprite/sprite_manager.h"
#include "ui/view/view_objects.h"

namespace {

// Archive pictures are decoded at this size; images from a sheet bring their own rect.
constexpr Size kBandSize{1280, 448};

struct PictureSlot {
    CQorvuSprite sprite;
    Rect whole{0, 0, 0, 0}; // the picture's place on its surface
    // -1 means hidden, though the slot may still be in use; otherwise 0 to 255.
    int32_t alpha = -1;
    bool used = false;
};

PictureSlot s_slots[kDirectionPictureSlots];

} // namespace

int GetDirectionScreenWidth()
{
    // Without a display, or while it reports no size, 1024 x 768 is assumed.
    IShellDisplay* d = GetShellDisplay();
    return d != nullptr && d->GetScreenWidth() > 0 ? d->GetScreenWidth() : 1024;
}

int GetDirectionScreenHeight()
{
    IShellDisplay* d = GetShellDisplay();
    return d != nullptr && d->GetScreenHeight() > 0 ? d->GetScreenHeight() : 768;
}

// Replaces whatever the slot showed. The old sprite is removed first, so a failed call leaves the
// slot empty rather than with the former picture.
int ShowDirectionPicture(int slot, int32_t image, ovgl::IMemoryAllocator*, uint32_t priority)
{
    if (unsigned(slot) >= unsigned(kDirectionPictureSlots)) {
        return 0;
    }
    PictureSlot& s = s_slots[slot];
    if (s.used) {
        s.sprite.RemoveFromManager();
        s.used = false;
    }
    CQorvuSurface* surface = nullptr;
    Rect source{0, 0, kBandSize.w, kBandSize.h};
    if ((image & kDirectionArchivePicture) != 0) {
        surface = DecodeArchivePictureToSharedSurface(kBandSize, image & ~kDirectionArchivePicture);
    } else {
        surface = FindImageRect(image, &source);
    }
    if (surface == nullptr) {
        return 0;
    }
    s.sprite.ResetState();
    // Priority 0 asks for the default, which rises with the slot number so that the slots keep a
    // fixed order among themselves.
    s.sprite.SetSurface(surface, priority != 0 ? priority : kDirectionPicturePriority + uint32_t(slot), nullptr,
                        int32_t(BlitOp::Blend));
    s.sprite.SetSourceRect(source);
    s.whole = source;
    if (AddSpriteToTopScreen(&s.sprite) == 0) {
        return 0;
    }
    s.sprite.ResizeWH(source.w, source.h);
    // A picture larger than the screen hangs over equally on both sides: a 1280 x 448 band on 1024
    // x 768 is placed at x = -128, y = 160.
    s.sprite.MoveXY((GetDirectionScreenWidth() - source.w) / 2, (GetDirectionScreenHeight() - source.h) / 2);
    s.sprite.SetVisible(1);
    s.alpha = 255;
    s.used = true;
    return 1;
}

void SetDirectionPictureAlpha(int slot, int alpha)
{
    if (unsigned(slot) >= unsigned(kDirectionPictureSlots) || !s_slots[slot].used) {
        return;
    }
    PictureSlot& s = s_slots[slot];
    // A negative value hides the picture but keeps the slot, so a later value can show it again.
    // 300 becomes 255, and 0 still counts as shown.
    s.alpha = alpha < 0 ? -1 : (alpha > 255 ? 255 : alpha);
    s.sprite.SetVisible(s.alpha >= 0 ? 1 : 0);
    if (s.alpha >= 0) {
        s.sprite.SetAlpha(uint8_t(s.alpha));
    }
}

void MoveDirectionPicture(int slot, int x, int y)
{
    if (unsigned(slot) < unsigned(kDirectionPictureSlots) && s_slots[slot].used) {
        s_slots[slot].sprite.MoveXY(x, y);
    }
}

int GetDirectionPictureAlpha(int slot)
{
    return unsigned(slot) < unsigned(kDirectionPictureSlots) && s_slots[slot].used ? s_slots[slot].alpha : -1;
}

Rect GetDirectionPictureRect(int slot)
{
    if (unsigned(slot) >= unsigned(kDirectionPictureSlots) || !s_slots[slot].used) {
        return Rect{0, 0, 0, 0};
    }
    const CQorvuSprite& s = s_slots[slot].sprite;
    return Rect{s.m_x, s.m_y, s.m_w, s.m_h};
}

int IsDirectionPictureShown(int slot)
{
    return GetDirectionPictureAlpha(slot) >= 0 ? 1 : 0;
}

void SetDirectionPictureSource(int slot, const Rect& source)
{
    if (unsigned(slot) < unsigned(kDirectionPictureSlots) && s_slots[slot].used) {
        const Rect& whole = s_slots[slot].whole;
        // The source is counted from the picture's own corner, not the surface's. With the picture
        // at (100, 200), a source at (10, 20) is read from (110, 220). The sprite takes the part's
        // size, so it is not stretched.
        ShowSpritePart(&s_slots[slot].sprite, Rect{whole.x + source.x, whole.y + source.y, source.w, source.h});
    }
}

// Returns the place on the surface, with the picture's corner already included, so it cannot be
// passed back to SetDirectionPictureSource as it is.
Rect GetDirectionPictureSource(int slot)
{
    if (unsigned(slot) >= unsigned(kDirectionPictureSlots) || !s_slots[slot].used) {
        return Rect{0, 0, 0, 0};
    }
    const BlitDesc& d = s_slots[slot].sprite.m_desc;
    return Rect{d.srcX, d.srcY, d.srcW, d.srcH};
}

void SetDirectionPictureTint(int slot, uint32_t tint)
{
    if (unsigned(slot) < unsigned(kDirectionPictureSlots) && s_slots[slot].used) {
        s_slots[slot].sprite.m_desc.tint = tint;
    }
}

uint32_t GetDirectionPictureTint(int slot)
{
    return unsigned(slot) < unsigned(kDirectionPictureSlots) && s_slots[slot].used ? s_slots[slot].sprite.m_desc.tint
                                                                                   : kNeutralTint;
}

void HideDirectionPictures()
{
    for (PictureSlot& s : s_slots) {
        if (s.used) {
            s.sprite.SetVisible(0);
            s.sprite.RemoveFromManager();
        }
        s.used = false;
        s.alpha = -1;
    }
}

ScreenPlace BattleToScreenPlace(int32_t x, int32_t y, bool screenCoordinates)
{
    if (screenCoordinates) {
        return ScreenPlace{FieldPoint{x, y}, 0};
    }
    // Through the map view's projection, as the soldiers are drawn.
    return BattlePosToScreen(BattlePoint{x, y});
}

FieldPoint BattleToScreenPoint(int32_t x, int32_t y, bool screenCoordinates)
{
    return BattleToScreenPlace(x, y, screenCoordinates).point;
}

// The canvas starts hidden and goes onto the screen on top at that moment, so a direction that
// wants it on its own layer must open the layer first.
CImageSprite* CreateDirectionCanvas(ovgl::IMemoryAllocator* heap, const Size& size, uint32_t priority)
{
    if (heap == nullptr) {
        return nullptr;
    }
    CImageSprite* canvas = NewViewObject<CImageSprite>(heap);
    if (canvas == nullptr || canvas->Create(heap, FieldPoint{0, 0}, priority, size, nullptr, 1) == 0) {
        DeleteViewObject(heap, canvas);
        return nullptr;
    }
    canvas->SetVisible(0);
    AddSpriteToTopScreen(canvas);
    return canvas;
}

// The sprite leaves its manager before its memory goes, so no freed sprite stays listed. The
// caller's pointer is nulled, which makes a second call harmless.
void FreeDirectionCanvas(ovgl::IMemoryAllocator* heap, CImageSprite*& canvas)
{
    if (canvas == nullptr) {
        return;
    }
    canvas->RemoveFromManager();
    canvas->Release();
    DeleteViewObject(heap, canvas);
    canvas = nullptr;
}

CQorvuSurface* CreateDirectionSurface(ovgl::IMemoryAllocator* heap, const Size& size)
{
    CQorvuSurface* surface = heap != nullptr ? NewSurface(heap) : nullptr;
    if (surface != nullptr && !surface->Create(size.w, size.h, heap)) {
        DeleteSurface(surface);
        return nullptr;
    }
    return surface;
}

int DrawDirectionImage(CQorvuSurface* target, int32_t image, const Rect& dst, uint32_t alpha, BlitOp op, uint32_t tint)
{
    Rect source;
    CQorvuSurface* sheet = target != nullptr ? FindImageRect(image, &source) : nullptr;
    if (sheet == nullptr) {
        return 0;
    }
    // Filtering is used only when the size changes; an image drawn at its own size is copied
    // without it.
    const bool scaled = dst.w != source.w || dst.h != source.h;
    BlitSurface(dst, source, target, sheet, alpha, tint, scaled ? BlitFilter::Bilinear : BlitFilter::None, op);
    return 1;
}

Size GetDirectionImageSize(int32_t image)
{
    Rect source;
    return FindImageRect(image, &source) != nullptr ? Size{source.w, source.h} : Size{0, 0};
}

void ShowSpritePart(CQorvuSprite* sprite, const Rect& source)
{
    if (sprite != nullptr) {
        sprite->SetSourceRect(source);
        sprite->ResizeWH(source.w, source.h);
    }
}

// Straight line that gives s at x = a and b at x = c. With a = 0, s = 100, c = 10, b = 200 and x =
// 5 it is (0 - 500 - 1000) / -10 = 150. x is not clamped, so 15 gives 250. The products are
// unsigned so that they wrap instead of overflowing, and the division drops the fraction.
int32_t InterpolateAt(int32_t a, int32_t b, int32_t c, int32_t s, int32_t x)
{
    // Both ends at the same x would divide by zero.
    if (a == c) {
        return 0;
    }
    return int32_t(uint32_t(b) * uint32_t(a) + uint32_t(x) * uint32_t(s - b) - uint32_t(s) * uint32_t(c)) / (a - c);
}
