#pragma once

#include <cstdint>

#include "blit/rect.h"
#include "ui/sprite/image_sprite.h"
#include "ui/view/view.h"

namespace ovgl {
class IMemoryAllocator;
}

class CField;
class CQorvuSprite;

// The battle windows' sprite parts: each lives in the top screen once made, and every operation
// leaves a part that could not be made alone.
bool IsPartPresent(const CQorvuSprite& s);
void ShowPart(CQorvuSprite& s, bool on);
void SetSpritePriority(CQorvuSprite& s, uint32_t priority);
// Into the top screen; a part that cannot go there is released. 0 then.
int LinkPart(CImageSprite& s);
int MakeImagePart(CImageSprite& s, const FieldPoint& at, uint32_t priority, int image, CField* parent,
                  ovgl::IMemoryAllocator* allocator);
int MakeOwnPart(CImageSprite& s, const FieldPoint& at, uint32_t priority, const Size& size, CField* parent,
                ovgl::IMemoryAllocator* allocator);

// A view that is one drawn surface, placed among a window's children: dialogs draw their tables
// and plates into it. The surface is borrowed from the shared pool when one is free (a window-sized
// surface of its own seldom fits in the root allocator during a battle), else made.
class CStageCanvas : public CView {
public:
    CStageCanvas() = default;
    ~CStageCanvas() override;

    // 0 when no surface can be had; drawing then only finds no Surface(). With borrow 0 the
    // canvas never takes a shared surface (one a picture shown over it would be decoded into).
    int Create(uint32_t priority, ovgl::IMemoryAllocator* allocator, CView* parent, const Rect& rect, int borrow = 1);
    void ReleaseSprite() override;
    void SetVisible(int flag) override;
    // The top-left m_w x m_h of it is shown.
    CQorvuSurface* Surface() const { return m_borrowed != nullptr ? m_borrowed : m_sprite.GetOwnSurface(); }
    const CImageSprite& Sprite() const { return m_sprite; }

private:
    CImageSprite m_sprite;
    CQorvuSurface* m_borrowed = nullptr;
    int m_sharedSlot = -1;
};

// Text into a rectangle of a canvas surface, through a scratch surface so the canvas keeps the
// pixels around it; nothing for an empty text. alpha 255 draws it whole.
void PutCanvasText(CQorvuSurface* canvas, const Rect& rect, const char* text, int alignment,
                   ovgl::IMemoryAllocator* allocator, uint32_t alpha = 255);
// The large portrait of a face id scaled into a rectangle of a canvas; 0 when it has none.
int PutCanvasFace(CQorvuSurface* canvas, const Rect& rect, int faceId, uint32_t alpha = 255);
