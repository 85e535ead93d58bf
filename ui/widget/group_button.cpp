/*
 * Keeps one choice among a group of buttons. Create only records the allocator and capacity; the
 * first AddButton takes a zeroed slot array, which members fill from the front without gaps, and
 * CountMembers and the lookups built on it rely on that. A click reaches OnEvent, which finds the
 * member by id and hands it to Select, while code calls Select or ClearSelection directly. The
 * latch lives in the members' flags and the choice in m_current, so those two methods change both
 * together.
 */
#include "ui/widget/group_button.h"

#include "ovgl/memory_allocator.h"
#include "ui/view/button.h"

CGroupButton::CGroupButton() = default;

CGroupButton::~CGroupButton()
{
    FreeMembers();
}

// Frees the slot array only; the buttons themselves are not deleted. Both pointers become null, so
// the destructor's call after ReleaseSprite frees nothing twice.
void CGroupButton::FreeMembers()
{
    if (m_members != nullptr && m_allocator != nullptr) {
        m_allocator->Free(m_members);
    }
    m_members = nullptr;
    m_current = nullptr;
}

void CGroupButton::ReleaseSprite()
{
    FreeMembers();
    CView::ReleaseSprite();
}

void CGroupButton::Create(ovgl::IMemoryAllocator* allocator, int32_t capacity, uint32_t priority, const Rect& rect,
                          CView* parent)
{
    m_allocator = allocator;
    m_capacity = capacity > 0 ? capacity : 0;
    m_priority = priority;
    SetParent(parent);
    Place(rect);
    m_id = 0;
}

void CGroupButton::AddButton(CButton* button)
{
    if (button == nullptr) {
        return;
    }
    if (m_members == nullptr && m_allocator != nullptr && m_capacity > 0) {
        m_members = static_cast<CButton**>(m_allocator->AllocAlignedZeroed(sizeof(CButton*) * size_t(m_capacity),
                                                                           alignof(CButton*), &ovgl::kProgramRecord));
    }
    button->m_flags |= ViewFlags::kToggle;
    AddChild(button);
    if (m_members == nullptr) {
        return;
    }
    for (int i = 0; i < m_capacity; ++i) {
        if (m_members[i] == nullptr) {
            m_members[i] = button;
            return;
        }
    }
}

void CGroupButton::RemoveButton(CButton* button)
{
    if (button == nullptr) {
        return;
    }
    if (m_current == button) {
        m_current = nullptr;
    }
    RemoveChild(button);
    const int index = IndexOf(button);
    if (index < 0) {
        return;
    }
    // Closing the gap keeps the members packed: removing B from A, B, C leaves A, C and a null,
    // where a hole would make CountMembers stop at 1.
    for (int i = index; i + 1 < m_capacity; ++i) {
        m_members[i] = m_members[i + 1];
    }
    m_members[m_capacity - 1] = nullptr;
}

void CGroupButton::Select(CButton* button, int fromClick)
{
    if (button == nullptr) {
        return;
    }
    const int wasDown = button->IsDown();
    if (button != m_current) {
        // Whether the member was latched by a click or comes from code, the previous choice is let go:
        // two members latched at once would read as two choices.
        if (m_current != nullptr) {
            m_current->m_flags &= ~(ViewFlags::kPressed | ViewFlags::kLatched);
            m_current->Refresh();
        }
        // A button already down after a click is left as it is; from code the latch is set
        // whatever IsDown says.
        if (fromClick == 0 || wasDown == 0) {
            button->m_flags |= ViewFlags::kLatched;
        }
        m_current = button;
    } else if (wasDown == 0) {
        // A click on the chosen member unlatched it: the choice stays.
        button->m_flags |= ViewFlags::kLatched;
    }
    if (button->IsDown() != wasDown) {
        button->Refresh();
    }
}

int CGroupButton::ClearSelection()
{
    m_current = nullptr;
    const int n = CountMembers();
    for (int i = 0; i < n; ++i) {
        m_members[i]->m_flags &= ~(ViewFlags::kPressed | ViewFlags::kLatched);
        m_members[i]->Refresh();
    }
    return n;
}

CButton* CGroupButton::GetButton(int index) const
{
    return index >= 0 && index < CountMembers() ? m_members[index] : nullptr;
}

int CGroupButton::IndexOf(const CButton* button) const
{
    const int n = CountMembers();
    for (int i = 0; i < n; ++i) {
        if (m_members[i] == button) {
            return i;
        }
    }
    return -1;
}

int CGroupButton::CountMembers() const
{
    int n = 0;
    while (m_members != nullptr && n < m_capacity && m_members[n] != nullptr) {
        ++n;
    }
    return n;
}

CButton* CGroupButton::FindById(int32_t id) const
{
    const int n = CountMembers();
    for (int i = 0; i < n; ++i) {
        if (m_members[i]->m_id == id) {
            return m_members[i];
        }
    }
    return nullptr;
}

void CGroupButton::OnEvent(ViewEvent& event)
{
    if (event.code != kEventClick) {
        return;
    }
    // An id that no member has is ignored, and the choice stays.
    if (CButton* member = FindById(event.id)) {
        Select(member, 1);
    }
}
