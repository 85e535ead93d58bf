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
