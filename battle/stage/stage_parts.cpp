#include "battle/stage/stage_parts.h"

#include "ui/sprite/sprite_manager.h"

bool IsPartPresent(const CQorvuSprite& s)
{
    return s.GetManager() != nullptr;
}

void ShowPart(CQorvuSprite& s, bool on)
{
    if (IsPartPresent(s)) {
        s.SetVisible(on ? 1 : 0);
    }
}

void SetSpritePriority(CQorvuSprite& s, uint32_t priority)
{
    if (!IsPartPresent(s) || s.m_priority == priority) {
        return;
    }
    s.m_priority = priority;
    s.GetManager()->RepositionSprite(&s);
}

int LinkPart(CImageSprite& s)
{
    if (AddSpriteToTopScreen(&s) == 0) {
        s.Release();
        return 0;
    }
    return 1;
}

int MakeImagePart(CImageSprite& s, const FieldPoint& at, uint32_t priority, int image, CField* parent,
                  ovgl::IMemoryAllocator* allocator)
{
    return s.CreateFromImage(at, priority, image, parent, allocator) != 0 ? LinkPart(s) : 0;
}

int MakeOwnPart(CImageSprite& s, const FieldPoint& at, uint32_t priority, const Size& size, CField* parent,
                ovgl::IMemoryAllocator* allocator)
{
    return s.Create(allocator, at, priority, size, parent, 1) != 0 ? LinkPart(s) : 0;
}

CStageCanvas::~CStageCanvas()
{
    CStageCanvas::ReleaseSprite();
}

int CStageCanvas::Create(uint32_t priority, ovgl::IMemoryAllocator* allocator, CView* parent, const Rect& rect)
{
    m_allocator = allocator;
    Place(rect);
    if (parent != nullptr) {
        parent->AddChild(this);
    }
    if (MakeOwnPart(m_sprite, FieldPoint{0, 0}, priority, Size{rect.w, rect.h}, this, allocator) == 0) {
        return 0;
    }
    ShowPart(m_sprite, IsVisible()); // a new sprite starts hidden
    return 1;
}

void CStageCanvas::ReleaseSprite()
{
    m_sprite.Release();
}

void CStageCanvas::SetVisible(int flag)
{
    CView::SetVisible(flag);
    ShowPart(m_sprite, flag != 0);
}
