#pragma once

#include <cstdint>

#include "blit/rect.h"
#include "ui/view/view.h"

class CButton;

// An invisible view that makes its member buttons one choice: exactly one member is latched, a click
// on another moves the choice there, a click on the chosen one keeps it. Members are children; they
// belong to the screen, not to the group.
class CGroupButton : public CView {
public:
    CGroupButton();
    ~CGroupButton() override;

    void ReleaseSprite() override;
    void OnEvent(ViewEvent& event) override;

    // No sprite; the member slots are taken at the first AddButton.
    void Create(ovgl::IMemoryAllocator* allocator, int32_t capacity, uint32_t priority, const Rect& rect,
                CView* parent);
    // Flags the button as toggle and makes it a child; it is a member only while a slot is free.
    void AddButton(CButton* button);
    void RemoveButton(CButton* button);
    // From code (fromClick 0) the chosen member ends up the only one latched.
    void Select(CButton* button, int fromClick);
    // Returns the number of members.
    int ClearSelection();
    CButton* GetButton(int index) const;
    int IndexOf(const CButton* button) const;
    int CountMembers() const;
    CButton* FindById(int32_t id) const;
    void SetCurrent(CButton* button) { m_current = button; }
    CButton* GetCurrent() const { return m_current; }

    CButton** m_members = nullptr;
    int32_t m_capacity = 0;
    CButton* m_current = nullptr;

private:
    void FreeMembers();
};
