#pragma once

#include <cstdint>

#include "ui/sprite/sprite.h"

class CField;
class CQorvuSurface;

namespace ovgl {
class IMemoryAllocator;
}

// A sprite showing either a picture of the image-set cache or a work surface it owns.
class CImageSprite : public CQorvuSprite {
public:
    CImageSprite() = default;
    // As Release.
    ~CImageSprite() override;

    // A cleared own surface of size from allocator (bit 1 of its flags = alpha flag), shown whole
    // with op Blend; visible, not yet in a layer. 0 when the surface cannot be made.
    int Create(ovgl::IMemoryAllocator* allocator, const FieldPoint& position, uint32_t priority, const Size& size,
               CField* parent, int alphaFlag);
    // Shows global image index from its sheet; 0 when no loaded set holds it.
    int CreateFromImage(const FieldPoint& position, uint32_t priority, int imageIndex, CField* parent,
                        ovgl::IMemoryAllocator* allocator);
    // Keeps the position, takes the image's size; the sheet, or null (the sprite then unchanged
    // apart from losing its own surface).
    CQorvuSurface* SetImage(int imageIndex);
    // Own surface deleted, out of its layer, sprite state reset; ready for another Create.
    void Release();

    CQorvuSurface* GetOwnSurface() const { return m_ownSurface; }
    ovgl::IMemoryAllocator* GetAllocator() const { return m_allocator; }

protected:
    void DeleteOwnSurface();
    // The shared body of Create: surface flags bit 1 from alphaFlag, op as given.
    int CreateOwn(ovgl::IMemoryAllocator* allocator, const FieldPoint& position, uint32_t priority, const Size& size,
                  CField* parent, bool alphaFlag, BlitOp op);

    CQorvuSurface* m_ownSurface = nullptr;
    ovgl::IMemoryAllocator* m_allocator = nullptr;
};

// A sprite that owns a surface text is rendered into; drawn keeping the higher alpha.
class CFontSprite : public CImageSprite {
public:
    CFontSprite() = default;
    ~CFontSprite() override = default;

    int Create(ovgl::IMemoryAllocator* allocator, const FieldPoint& position, uint32_t priority, const Size& size,
               CField* parent);
};

// Bit 1 of a surface's flags: its pixels carry alpha.
constexpr uint16_t kSurfaceHasAlpha = 0x2;
