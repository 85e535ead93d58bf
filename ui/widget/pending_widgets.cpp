// The seam the widgets issue fills: stand-ins for the image buttons, their state images, the placing
// of plain views and the balloon tooltip, with just enough behaviour for the dialog base and the
// button images: sounds and narrations work, no state image is set, no balloon shows. The widgets'
// own implementations replace this whole file.
#include <cstring>

#include "ovgl/system.h"
#include "ui/ui_hooks.h"
#include "ui/widget/balloon_info.h"
#include "ui/widget/image_button.h"

CQorvuButton::CQorvuButton()
{
    m_pressSound = 1;
    m_refusedSound = 5;
}

CQorvuButton::~CQorvuButton() = default;

void CQorvuButton::PlayButtonSound(int32_t soundId)
{
    GetUiHooks().playSoundById(soundId);
}

CQorvuNarButton::CQorvuNarButton() = default;

CQorvuNarButton::~CQorvuNarButton() = default;

void CQorvuNarButton::SetNarrations(const char* enabledText, const char* disabledText)
{
    m_narration[0] = '\0';
    m_disabledNarration[0] = '\0';
    if (enabledText != nullptr) {
        std::strncpy(m_narration, enabledText, kNarrationBytes - 1);
    }
    if (disabledText != nullptr) {
        std::strncpy(m_disabledNarration, disabledText, kNarrationBytes - 1);
    }
}

void CQorvuNarButton::OnMouseEnter()
{
    const char* text = TakesInput() && (m_flags & ViewFlags::kEnabled) != 0 ? m_narration : m_disabledNarration;
    if (TakesInput() && (m_flags & ViewFlags::kPassEvents) != 0 && m_parent != nullptr) {
        GetParentView()->ShowNarration(text);
    }
    CButton::OnMouseEnter();
}

void CQorvuNarButton::OnMouseLeave()
{
    if (TakesInput() && (m_flags & ViewFlags::kPassEvents) != 0 && m_parent != nullptr) {
        GetParentView()->ShowNarration("");
    }
    CButton::OnMouseLeave();
}

void PlaceView(CView* view, ovgl::IMemoryAllocator* allocator, int32_t id, uint32_t priority, CView* parent,
               const Rect& rect)
{
    if (view == nullptr) {
        return;
    }
    view->PlaceWithSprite(allocator != nullptr ? allocator : ovgl::GetRootAllocator(), id, priority, parent, rect);
}

void HideBalloonTooltip() {}

void SetButtonStateImages(CQorvuButton*, int, int, int, int, int, int) {}

void SetButtonStateImagesN(CQorvuButton*, int, int, int, int, int, int, int) {}
