/*
 * Builds sprites that show either a rectangle of a cached image sheet, which they merely point to,
 * or a surface of their own, which they delete. Creating a sprite drops any surface it owned,
 * resets it through Init and then sets the source and its rectangle. Changing the image skips
 * Init, so the sprite keeps its layer, op and alpha.
 */
#include "ui/sprite/image_sprite.h"

#include "blit/surface.h"
#include "ui/image/image_set_cache.h"

CImageSprite::~CImageSprite()
{
    Release();
}

void CImageSprite::DeleteOwnSurface()
{
    if (m_ownSurface != nullptr) {
        // The sprite must not go on showing a surface that is gone.
        if (m_desc.source == m_ownSurface) {
            m_desc.source = nullptr;
        }
        DeleteSurface(m_ownSurface);
        m_ownSurface = nullptr;
    }
}

int CImageSprite::CreateOwn(ovgl::IMemoryAllocator* allocator, const FieldPoint& position, uint32_t priority,
                            const Size& size, CField* parent, bool alphaFlag, BlitOp op)
{
    DeleteOwnSurface();
    m_allocator = allocator;
    CQorvuSurface* surface = NewSurface(allocator);
    if (surface == nullptr) {
        return 0;
    }
    if (!surface->Create(size.w, size.h, allocator)) {
        DeleteSurface(surface);
        return 0;
    }
    // Only bit 1 changes: flags 0x5 become 0x7 with alpha, and 0x7 become 0x5 without.
    surface->SetFlags(uint16_t(alphaFlag ? surface->Flags() | kSurfaceHasAlpha : surface->Flags() & ~kSurfaceHasAlpha));
    m_ownSurface = surface;
    Init(priority, Rect{position.x, position.y, size.w, size.h}, parent, int32_t(op));
    // Has to follow Init, whose reset nulls the source.
    m_desc.source = surface;
    SetSourceRect(Rect{0, 0, size.w, size.h});
    return 1;
}

int CImageSprite::Create(ovgl::IMemoryAllocator* allocator, const FieldPoint& position, uint32_t priority,
                         const Size& size, CField* parent, int alphaFlag)
{
    const int created = CreateOwn(allocator, position, priority, size, parent, alphaFlag != 0, BlitOp::Blend);
    if (created != 0) {
        m_ownSurface->Clear(); // a second clear, as the surface was cleared when made
    }
    return created;
}

int CImageSprite::CreateFromImage(const FieldPoint& position, uint32_t priority, int imageIndex, CField* parent,
                                  ovgl::IMemoryAllocator* allocator)
{
    DeleteOwnSurface();
    m_allocator = allocator;
    Rect image;
    CQorvuSurface* sheet = FindImageRect(imageIndex, &image);
    if (sheet == nullptr) {
        return 0;
    }
    Init(priority, Rect{position.x, position.y, image.w, image.h}, parent, int32_t(BlitOp::Blend));
    m_desc.source = sheet;
    SetSourceRect(image);
    return 1;
}

CQorvuSurface* CImageSprite::SetImage(int imageIndex)
{
    // Gone even when the lookup below fails: a sprite that showed its own surface is then left
    // without a source and draws nothing.
    DeleteOwnSurface();
    Rect image;
    CQorvuSurface* sheet = FindImageRect(imageIndex, &image);
    if (sheet == nullptr) {
        return nullptr;
    }
    m_w = image.w;
    m_h = image.h;
    m_desc.source = sheet;
    SetSourceRect(image);
    return sheet;
}

void CImageSprite::Release()
{
    DeleteOwnSurface();
    // Must come before ResetState, which nulls the manager pointer and would leave the sprite
    // linked in its layer.
    RemoveFromManager();
    ResetState();
}

int CFontSprite::Create(ovgl::IMemoryAllocator* allocator, const FieldPoint& position, uint32_t priority,
                        const Size& size, CField* parent)
{
    // Unlike the base Create, this makes no second clear.
    return CreateOwn(allocator, position, priority, size, parent, true, BlitOp::BlendMaxAlpha);
}
