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

// A view that is one drawn surface of its own, placed among a window's children: dialogs draw
// their tables and plates into it.
class CStageCanvas : public CView {
public:
    CStageCanvas() = default;
    ~CStageCanvas() override;

    // 0 when the surface cannot be made.
    int Create(uint32_t priority, ovgl::IMemoryAllocator* allocator, CView* parent, const Rect& rect);
    void ReleaseSprite() override;
    void SetVisible(int flag) override;
    CQorvuSurface* Surface() const { return m_sprite.GetOwnSurface(); }

private:
    CImageSprite m_sprite;
};
