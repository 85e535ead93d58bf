/*
 * Gives a button a picture for each of six states and keeps its sprite on the one that fits its
 * flags. ButtonStateOf turns the flags and the down state into an index, and ShowStateImage points
 * the sprite at the surface and source rectangle stored under it. That table is filled from image
 * numbers or from surfaces handed in; with kOwnsStateSurfaces set, the button destroys the
 * surfaces it holds. Two further buttons add text under the pointer: one sends a narration line to
 * its parent view, the other shows a balloon.
 */
#include "ui/widget/image_button.h"

#include <cstring>

#include "blit/surface.h"
#include "host/bytes.h"
#include "ovgl/system.h"
#include "ui/image/image_set_cache.h"
#include "ui/sprite/sprite.h"
#include "ui/ui_port.h"
#include "ui/widget/balloon_info.h"

CQorvuButton::CQorvuButton()
{
    m_pressSound = kConfirmSound;
    m_refusedSound = 5;
}

CQorvuButton::~CQorvuButton()
{
    // After an earlier ReleaseSprite the owned slots are already null, so this second pass
    // destroys nothing twice.
    CQorvuButton::ReleaseSprite();
}

void CQorvuButton::FreeOwnedStateSurfaces()
{
    if ((m_flags & ViewFlags::kOwnsStateSurfaces) == 0) {
        return;
    }
    // A surface may stand in more than one state; each is destroyed once.
    for (int i = 0; i < kStateCount; ++i) {
        CQorvuSurface* s = m_stateSurfaces[i];
        if (s == nullptr) {
            continue;
        }
        // Starting at i empties this slot as well: with one surface in states 2 and 3, i = 2
        // clears both and i = 3 finds null.
        for (int j = i; j < kStateCount; ++j) {
            if (m_stateSurfaces[j] == s) {
                m_stateSurfaces[j] = nullptr;
            }
        }
        if (m_shownSurface == s) {
            m_shownSurface = nullptr;
        }
        DeleteSurface(s);
    }
}

void CQorvuButton::ReleaseSprite()
{
    FreeOwnedStateSurfaces();
    CView::ReleaseSprite();
}

void CQorvuButton::SetAlpha(uint8_t alpha)
{
    if (m_sprite != nullptr) {
        m_sprite->SetAlpha(alpha);
    }
}

void CQorvuButton::OnMouseEnter()
{
    CView::OnMouseEnter();
    if (TakesInput()) {
        Refresh();
    }
}

void CQorvuButton::OnMouseLeave()
{
    CView::OnMouseLeave();
    // Not tied to TakesInput, unlike on entry, so a button whose input was turned off under the
    // pointer is still redrawn.
    Refresh();
}

void CQorvuButton::PlayButtonSound(int32_t soundId)
{
    GetUiPort().PlaySoundById(soundId);
}

// Each look has two indices, the odd one for hover: enabled, down and hovered gives 2 * 1 + 1 = 3,
// while disabled and hovered gives 2 * 2 + 1 = 5 whatever down is.
int ButtonStateOf(uint32_t flags, int down)
{
    const int hovered = (flags & ViewFlags::kHovered) != 0 ? 1 : 0;
    return 2 * ((flags & ViewFlags::kEnabled) != 0 ? (down != 0 ? 1 : 0) : 2) + hovered;
}

int CQorvuButton::StateFor(int down) const
{
    return ButtonStateOf(m_flags, down);
}

void CQorvuButton::ShowStateImage(int state)
{
    // The unsigned cast turns a negative state into a huge number, so one test catches both ends.
    if (uint32_t(state) >= uint32_t(kStateCount)) {
        return;
    }
    m_shownSurface = m_stateSurfaces[state];
    m_shownRect = m_stateRects[state];
    if (m_sprite == nullptr) {
        return;
    }
    if (m_sprite->m_desc.source != m_shownSurface) {
        m_sprite->m_desc.source = m_shownSurface;
    }
    SetSpriteSourceRect(m_shownRect);
}

void CQorvuButton::ApplyStateLook(int down)
{
    ShowStateImage(StateFor(down));
}

void CQorvuButton::SetStateImages(const int images[kStateCount], int)
{
    const bool owns = (m_flags & ViewFlags::kOwnsStateSurfaces) != 0;
    for (int i = 0; i < kStateCount; ++i) {
        // An owned surface keeps its slot: overwriting the pointer here would drop the surface
        // without destroying it.
        if (owns && m_stateSurfaces[i] != nullptr) {
            continue;
        }
        Rect r{0, 0, 0, 0};
        m_stateSurfaces[i] = FindImageRect(images[i], &r);
        m_stateRects[i] = m_stateSurfaces[i] != nullptr ? r : Rect{0, 0, 0, 0};
    }
}

void CopyNarration(char* out, const char* text)
{
    // A longer text (a check's reason is up to 128 bytes) is cut before a character that does
    // not fit whole, never through the middle of a two-byte one.
    size_t n = 0;
    if (text != nullptr) {
        const size_t limit = CQorvuNarButton::kNarrationBytes - 1;
        while (text[n] != '\0') {
            // A lead byte right before the terminator counts as one byte, so the step does not
            // jump past the end of the text.
            const size_t width = host::IsSjisLeadByte(uint8_t(text[n])) && text[n + 1] != '\0' ? 2 : 1;
            if (n + width > limit) {
                break;
            }
            n += width;
        }
        std::memcpy(out, text, n);
    }
    out[n] = '\0';
}

namespace {

// Showing and clearing share this test, so a button that may not send a line does not wipe the
// parent's either.
bool SendsNarration(const CButton* button)
{
    return button->TakesInput() && (button->m_flags & ViewFlags::kPassEvents) != 0 && button->m_parent != nullptr;
}

} // namespace

void ShowButtonNarration(CButton* button, const char* enabledText, const char* disabledText)
{
    const char* text =
        button->TakesInput() && (button->m_flags & ViewFlags::kEnabled) != 0 ? enabledText : disabledText;
    if (SendsNarration(button)) {
        button->GetParentView()->ShowNarration(text);
    }
}

void ClearButtonNarration(CButton* button)
{
    if (SendsNarration(button)) {
        button->GetParentView()->ShowNarration("");
    }
}

CQorvuNarButton::CQorvuNarButton() = default;

CQorvuNarButton::~CQorvuNarButton() = default;

void CQorvuNarButton::SetNarrations(const char* enabledText, const char* disabledText)
{
    CopyNarration(m_narration, enabledText);
    CopyNarration(m_disabledNarration, disabledText);
}

void CQorvuNarButton::SetDisabledNarration(const char* text)
{
    CopyNarration(m_disabledNarration, text);
}

void CQorvuNarButton::OnMouseEnter()
{
    ShowButtonNarration(this, m_narration, m_disabledNarration);
    CQorvuButton::OnMouseEnter();
}

void CQorvuNarButton::OnMouseLeave()
{
    ClearButtonNarration(this);
    CQorvuButton::OnMouseLeave();
}

void CQorvuBalloonButton::OnMouseLeave()
{
    HideBalloonTooltip();
    CQorvuButton::OnMouseLeave();
}

void CQorvuBalloonButton::OnMouseMove(const InputMessage& message)
{
    if (IsVisible() && TakesInput()) {
        ShowBalloonTooltip(GetAbsoluteRect(), m_balloonOffsetX, m_balloonOffsetY, m_balloonSide, m_balloonText);
    }
    CButton::OnMouseMove(message);
}

void CQorvuBalloonButton::SetBalloonText(const char* text)
{
    // Null keeps the text set before; an empty string replaces it.
    if (text == nullptr) {
        return;
    }
    std::strncpy(m_balloonText, text, kBalloonBytes - 1);
    // strncpy adds no terminator when the text fills the given length, so the last byte is set by
    // hand.
    m_balloonText[kBalloonBytes - 1] = '\0';
}

void PlaceView(CView* view, ovgl::IMemoryAllocator* allocator, int32_t id, uint32_t priority, CView* parent,
               const Rect& rect)
{
    if (view == nullptr) {
        return;
    }
    view->PlaceWithSprite(allocator != nullptr ? allocator : ovgl::GetRootAllocator(), id, priority, parent, rect);
}

void SetButtonStateImages(CQorvuButton* button, int image0, int image1, int image2, int image3, int image4, int image5)
{
    SetButtonStateImagesN(button, -1, image0, image1, image2, image3, image4, image5);
}

void SetButtonStateImagesN(CQorvuButton* button, int count, int image0, int image1, int image2, int image3, int image4,
                           int image5)
{
    if (button == nullptr) {
        return;
    }
    const int images[CQorvuButton::kStateCount] = {image0, image1, image2, image3, image4, image5};
    button->SetStateImages(images, count);
}

// Changes only the table: the sprite keeps its picture until ShowStateImage next runs. A slot
// holding an owned surface is left alone, and a null rect stands for the whole surface.
void SetButtonStateSurface(CQorvuButton* button, int state, CQorvuSurface* surface, const Rect* rect)
{
    if (button == nullptr || uint32_t(state) >= uint32_t(CQorvuButton::kStateCount)) {
        return;
    }
    if ((button->m_flags & ViewFlags::kOwnsStateSurfaces) != 0 && button->m_stateSurfaces[state] != nullptr) {
        return;
    }
    if (rect == nullptr && surface == nullptr) {
        return; // a null surface must come with a rectangle
    }
    button->m_stateSurfaces[state] = surface;
    button->m_stateRects[state] = rect != nullptr ? *rect : Rect{0, 0, surface->Width(), surface->Height()};
}

void SetButtonStateSurfaces(CQorvuButton* button, CQorvuSurface* const surfaces[6], const Rect* const rects[6])
{
    // Both arrays need six entries; a state refused by SetButtonStateSurface does not stop the
    // ones after it.
    for (int i = 0; i < CQorvuButton::kStateCount; ++i) {
        SetButtonStateSurface(button, i, surfaces[i], rects[i]);
    }
}

CQorvuSurface* GetButtonStateSurface(const CQorvuButton* button, int state)
{
    if (button == nullptr || uint32_t(state) >= uint32_t(CQorvuButton::kStateCount)) {
        return nullptr;
    }
    return button->m_stateSurfaces[state];
}
