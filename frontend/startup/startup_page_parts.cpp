/*
 * Makes and owns the still sprites of a page view, so that the view can show, fade, link and free
 * them as one group. Each adder makes a sprite under the parent given to Init, draws into it and
 * hands it to Keep, which answers the index the view uses later. Init must come before the adders
 * because they take the allocator and parent from it. Release frees the sprites with that same
 * allocator.
 */
#include "frontend/startup/startup_page_parts.h"

#include <algorithm>

#include "blit/surface.h"
#include "platform/resources/frame_picture.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/image_set_cache.h"
#include "ui/sprite/image_sprite.h"
#include "ui/sprite/sprite_manager.h"
#include "ui/view/view_objects.h"

namespace {

// The rect's corner places the sprite and its size sets the sprite's surface, so callers draw from
// 0, 0 and not from the rect's corner.
CImageSprite* MakeOwnSprite(ovgl::IMemoryAllocator* allocator, const Rect& rect, uint32_t priority, CField* parent)
{
    CImageSprite* sprite = NewViewObject<CImageSprite>(allocator);
    if (sprite != nullptr &&
        sprite->Create(allocator, FieldPoint{rect.x, rect.y}, priority, Size{rect.w, rect.h}, parent, 1) == 0) {
        DeleteViewObject(allocator, sprite);
    }
    return sprite;
}

} // namespace

CStartupPageParts::~CStartupPageParts()
{
    Release();
}

void CStartupPageParts::Init(ovgl::IMemoryAllocator* allocator, CField* parent)
{
    // The old parts must go before the allocator is replaced, since they are freed with the one
    // that made them.
    Release();
    m_allocator = allocator;
    m_parent = parent;
}

// Takes over the sprite in every case: with the table full it is released and deleted here, so
// callers have nothing to clean up. Null passes through as -1. Otherwise the answer is the slot,
// counted in order of adding from 0.
int CStartupPageParts::Keep(CImageSprite* sprite)
{
    if (sprite == nullptr) {
        return -1;
    }
    if (m_count >= kCapacity) {
        sprite->Release();
        DeleteViewObject(m_allocator, sprite);
        return -1;
    }
    m_parts[m_count] = sprite;
    return m_count++;
}

int CStartupPageParts::AddFrame(const Rect& rect, uint32_t priority, int set, int first, int last)
{
    CImageSprite* sprite = MakeOwnSprite(m_allocator, rect, priority, m_parent);
    if (sprite == nullptr) {
        return -1;
    }
    // The set is needed just while drawing; the pixels end up in the sprite's own surface.
    LoadImageSet(set);
    CQorvuSurface* holder = sprite->GetOwnSurface();
    DrawImageFrame(first, last, &holder, Rect{0, 0, rect.w, rect.h}, 0, m_allocator, BlitOp::Copy);
    ReleaseImageSet(set);
    return Keep(sprite);
}

int CStartupPageParts::AddImage(int x, int y, uint32_t priority, int set, int image)
{
    LoadImageSet(set);
    Rect source{0, 0, 0, 0};
    CQorvuSurface* sheet = FindImageRect(image, &source);
    CImageSprite* sprite = nullptr;
    // An unknown or empty image makes no sprite, and Keep turns the null into -1.
    if (sheet != nullptr && source.w > 0 && source.h > 0) {
        sprite = MakeOwnSprite(m_allocator, Rect{x, y, source.w, source.h}, priority, m_parent);
        if (sprite != nullptr) {
            BlitRectAlpha(Rect{0, 0, source.w, source.h}, source, sprite->GetOwnSurface(), sheet, 255, BlitFilter::None,
                          BlitOp::Copy);
        }
    }
    ReleaseImageSet(set);
    return Keep(sprite);
}

int CStartupPageParts::AddPicture(const Rect& rect, uint32_t priority, int resourceId)
{
    CImageSprite* sprite = MakeOwnSprite(m_allocator, rect, priority, m_parent);
    if (sprite == nullptr) {
        return -1;
    }
    CQorvuSurface* picture = nullptr;
    // A missing picture leaves the part empty.
    if (LoadPictureResource(resourceId, &picture, m_allocator) != 0 && picture != nullptr) {
        // The picture is cut and not scaled: a 128 x 256 picture in a 128 x 128 rect shows its top
        // 128 rows, and a smaller picture leaves the rest of the rect unpainted.
        const Rect source{0, 0, std::min(picture->Width(), rect.w), std::min(picture->Height(), rect.h)};
        BlitRectAlpha(Rect{0, 0, source.w, source.h}, source, sprite->GetOwnSurface(), picture, 255,
                      BlitFilter::Bilinear, BlitOp::Blend);
    }
    ReleasePicture(&picture);
    return Keep(sprite);
}

int CStartupPageParts::AddText(const Rect& rect, uint32_t priority, const char* text, int alignment, int style)
{
    CFontSprite* sprite = NewViewObject<CFontSprite>(m_allocator);
    if (sprite == nullptr) {
        return -1;
    }
    if (sprite->Create(m_allocator, FieldPoint{rect.x, rect.y}, priority, Size{rect.w, rect.h}, m_parent) == 0) {
        DeleteViewObject(m_allocator, sprite);
        return -1;
    }
    SpriteTextSpec spec;
    spec.alignment = alignment;
    spec.style = style;
    DrawSpriteTextStyled(spec, sprite, text != nullptr ? text : "");
    return Keep(sprite);
}

// Accepts the -1 of a failed adder and answers null, so views can store an adder's result without
// testing it.
CImageSprite* CStartupPageParts::At(int index) const
{
    return index >= 0 && index < m_count ? m_parts[index] : nullptr;
}

void CStartupPageParts::SetVisible(int flag)
{
    for (int i = 0; i < m_count; ++i) {
        m_parts[i]->SetVisible(flag);
    }
}

void CStartupPageParts::SetPartVisible(int index, int flag)
{
    if (CImageSprite* sprite = At(index)) {
        sprite->SetVisible(flag);
    }
}

void CStartupPageParts::SetAlpha(uint8_t alpha)
{
    for (int i = 0; i < m_count; ++i) {
        m_parts[i]->SetAlpha(alpha);
    }
}

void CStartupPageParts::Attach()
{
    for (int i = 0; i < m_count; ++i) {
        // Parts that already have a manager are passed over, so Attach can be called repeatedly
        // without linking a sprite twice.
        if (m_parts[i]->GetManager() == nullptr) {
            AddSpriteToTopScreen(m_parts[i]);
        }
    }
}

void CStartupPageParts::Release()
{
    for (int i = 0; i < m_count; ++i) {
        m_parts[i]->Release();
        DeleteViewObject(m_allocator, m_parts[i]);
    }
    // Empties the table, which makes a second Release do nothing; indexes handed out before no
    // longer name a part.
    m_count = 0;
}
