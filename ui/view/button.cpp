/*
 * Turns mouse, touch and timer input into a button's pressed or latched state and into clicks. A
 * left press takes the display manager's pressed-view role and remembers the earlier holder; moves
 * with the button held adjust the down state, and the release hands the role back before CView
 * sees the event. Touch goes through OnGestureNotify, which sets a one-shot mute that the left
 * press following it uses up. Sounds and looks leave through PlayButtonSound and ApplyStateLook,
 * so the code here deals in flags, the role and timers.
 */
#include "ui/view/button.h"

#include "platform/main_window.h"
#include "ui/view/display_manager.h"
#include "ui/view/view_input.h"

CButton::CButton()
{
    SetEnabled(1);
}

CButton::~CButton()
{
    CQorvuDisplayManager* display = GetDisplayManager();
    if (display == nullptr) {
        return;
    }
    // The manager refers to this view as pressed view, hover view and timer owner, so all three
    // links are cut before the object goes.
    GivePressedRoleBack();
    if (display->GetHoverView() == this) {
        CView::OnMouseLeave();
        display->SetHoverView(nullptr);
    }
    display->KillViewTimers(this);
}

int CButton::IsDown() const
{
    // A plain button is down only while held, but a toggle or group button stays down after
    // release, so each kind reads its own bit.
    const uint32_t bit = IsPlain() ? ViewFlags::kPressed : ViewFlags::kLatched;
    return (m_flags & bit) != 0 ? 1 : 0;
}

void CButton::TakePressedRole()
{
    CQorvuDisplayManager* display = GetDisplayManager();
    // A second take by the current holder must not run: it would store this button as its own
    // predecessor, and giving the role back would then change nothing.
    if (display != nullptr && display->GetPressedView() != this) {
        m_previousPressed = display->GetPressedView();
        display->SetPressedView(this);
    }
}

void CButton::GivePressedRoleBack()
{
    CQorvuDisplayManager* display = GetDisplayManager();
    // A button that has already lost the role leaves the present holder alone.
    if (display != nullptr && display->GetPressedView() == this) {
        display->SetPressedView(m_previousPressed);
        m_previousPressed = nullptr;
    }
}

bool CButton::AcceptsPressAt(const FieldPoint& point) const
{
    return IsVisible() && TakesInput() && (m_flags & ViewFlags::kEnabled) != 0 && HitTest(point) != 0 &&
           IsCovered(point) == 0;
}

void CButton::PlayUnlessMuted(int32_t soundId)
{
    if ((m_flags & ViewFlags::kMuteNextPress) == 0 && soundId != -1) {
        PlayButtonSound(soundId);
    }
    // One press uses up the mute, even when the sound id is -1, so it cannot silence a later
    // press.
    m_flags &= ~ViewFlags::kMuteNextPress;
}

void CButton::SetInputEnabled(int flag)
{
    if (flag == 0) {
        // The role goes back first, so a button that no longer takes input does not stay the
        // pressed view. A toggle or group button keeps its latch, since that is its chosen state
        // and not a press in progress.
        GivePressedRoleBack();
        if (IsPlain()) {
            m_flags &= ~(ViewFlags::kPressed | ViewFlags::kLatched);
        }
        CView::SetInputEnabled(0); // passes the gesture view on and clears bit 1
        return;
    }
    CView::SetInputEnabled(1);
}

void CButton::OnMouseMove(const InputMessage& message)
{
    CQorvuDisplayManager* display = GetDisplayManager();
    if (display != nullptr && display->GetPressedView() == this) {
        const int wasDown = IsDown();
        // A move without MK_LBUTTON means the release went elsewhere, so the role is given up
        // here. While the button is held, a plain button comes up when the cursor leaves it and
        // goes down again when it returns.
        if ((message.wParam & MK_LBUTTON) != 0) {
            if (HitTest(FieldPoint{message.x, message.y}) != 0) {
                if (IsPlain() && TakesInput()) {
                    m_flags |= ViewFlags::kPressed;
                }
            } else if (IsPlain()) {
                m_flags &= ~(ViewFlags::kHovered | ViewFlags::kPressed | ViewFlags::kLatched);
            }
        } else {
            GivePressedRoleBack();
        }
        if (IsDown() != wasDown) {
            Refresh();
        }
    }
    CView::OnMouseMove(message);
}

void CButton::OnLButtonDown(const InputMessage& message)
{
    if (!AcceptsPressAt(FieldPoint{message.x, message.y})) {
        PlayUnlessMuted(m_refusedSound);
        return;
    }
    TakePressedRole();
    // A toggle that is already latched still takes the role, so its release can unlatch it, but
    // needs no new look and starts no repeat.
    if ((m_flags & ViewFlags::kToggle) != 0 && IsDown() != 0) {
        PlayUnlessMuted(m_pressSound);
        return;
    }
    m_flags |= ViewFlags::kPressed;
    Refresh();
    PlayUnlessMuted(m_pressSound);
    if ((m_flags & ViewFlags::kAutoRepeat) != 0) {
        StartAutoRepeat();
    }
}

void CButton::OnLButtonUp(const InputMessage& message)
{
    CQorvuDisplayManager* display = GetDisplayManager();
    const bool wasPressedView = display != nullptr && display->GetPressedView() == this;
    // The role is returned before CView::OnLButtonUp runs, so whatever the click sets off finds
    // the earlier holder back in place.
    if (wasPressedView) {
        GivePressedRoleBack();
    }
    if (display != nullptr) {
        // This also ends a running auto-repeat, whether or not the release is accepted below.
        display->KillViewTimers(this);
    }
    const FieldPoint p{message.x, message.y};
    if (!AcceptsPressAt(p)) {
        if (IsPlain()) {
            m_flags &= ~(ViewFlags::kPressed | ViewFlags::kLatched);
        }
        Refresh();
        return;
    }
    // Read before the flags change, so the last test redraws only on a real change. A toggle
    // released over itself goes from latch 0 to 1, IsDown differs and Refresh runs; a release
    // outside leaves the latch as it was.
    const int wasDown = IsDown();
    if (wasPressedView) {
        const bool overIt = IsHoverView(this) != 0 && HitTest(p) != 0;
        if (!IsPlain()) {
            if (overIt) {
                m_flags ^= ViewFlags::kLatched;
            } else if ((m_flags & ViewFlags::kLatched) == 0) {
                m_flags &= ~(ViewFlags::kPressed | ViewFlags::kLatched);
            }
        } else if (overIt) {
            m_flags &= ~(ViewFlags::kPressed | ViewFlags::kLatched);
        }
        CView::OnLButtonUp(message);
    } else if (IsPlain()) {
        m_flags &= ~(ViewFlags::kPressed | ViewFlags::kLatched);
    }
    if (IsDown() != wasDown) {
        Refresh();
    }
}

void CButton::ClickAtCursor()
{
    // Tests the cursor's present place, because a click from the repeat timer carries no message
    // point.
    if (IsVisible() && TakesInput() && (m_flags & ViewFlags::kEnabled) != 0 && HitTest(GetCursorClientPos()) != 0) {
        CView::ClickAtCursor();
    }
}

void CButton::OnLButtonDblClk(const InputMessage& message)
{
    if (IsVisible() && TakesInput() && (m_flags & ViewFlags::kEnabled) != 0 && HitTest(GetCursorClientPos()) != 0) {
        CView::OnLButtonDblClk(message);
    }
}

void CButton::OnGestureNotify(const InputMessage& message)
{
    if (!AcceptsPressAt(FieldPoint{message.x, message.y})) {
        if (m_refusedSound != -1) {
            PlayButtonSound(m_refusedSound);
        }
        // The refusal has been heard already, so the left press that follows stays silent.
        m_flags |= ViewFlags::kMuteNextPress;
        return;
    }
    if ((m_flags & ViewFlags::kToggle) != 0 && IsDown() != 0) {
        return;
    }
    // Draws the down look without setting kPressed. The hold timer later calls Refresh, which
    // draws the look again from the real flags.
    ApplyStateLook(1);
    if (m_pressSound != -1) {
        PlayButtonSound(m_pressSound);
    }
    CView::OnGestureNotify(message);
    // The left-button press made from the same touch then plays no second sound.
    m_flags |= ViewFlags::kMuteNextPress;
    StartHoldTimer();
}

void CButton::OnEvent(ViewEvent& event)
{
    if (event.code < kEventZoom || event.code > kEventTwoFingerTouch) {
        return;
    }
    CQorvuDisplayManager* display = GetDisplayManager();
    // On a touch window, a pan with the cursor still over the button does not cancel the press.
    if (display != nullptr && (display->InputFlags() & InputFlagBits::kTouchWindow) != 0 && event.code == kEventPan &&
        HitTest(GetCursorClientPos()) != 0) {
        return;
    }
    const int wasDown = IsDown();
    // A gesture cancels a press in progress but keeps the latch of a toggle or group button.
    if (IsPlain() || (m_flags & ViewFlags::kLatched) == 0) {
        m_flags &= ~(ViewFlags::kPressed | ViewFlags::kLatched);
    }
    if (IsDown() != wasDown) {
        Refresh();
    }
    GivePressedRoleBack();
    if (display != nullptr) {
        display->KillViewTimers(this);
    }
}

void CButton::OnTimer(int id, uint32_t)
{
    CQorvuDisplayManager* display = GetDisplayManager();
    if (id == kAutoRepeatTimerId) {
        if (display == nullptr || display->GetHoverView() != this) {
            return;
        }
        if (GetWindowActive() != 0 && IsKeyDown(VK_LBUTTON) != 0) {
            ClickAtCursor(); // once per firing, however many periods passed
        }
        // Looked up after the click, since code run by the click may change the timers. The first
        // firing comes after 333 ms and later ones every 120 ms.
        if (ViewTimer* timer = display->FindViewTimer(this, kAutoRepeatTimerId)) {
            timer->interval = kRepeatMs;
        } else {
            display->SetViewTimer(this, kAutoRepeatTimerId, kRepeatMs);
        }
    } else if (id == kHoldTimerId) {
        Refresh();
        StopHoldTimer();
    }
}

void CButton::Refresh()
{
    ApplyStateLook(IsDown());
}

void CButton::ApplyStateLook(int) {}

void CButton::StartAutoRepeat()
{
    CQorvuDisplayManager* display = GetDisplayManager();
    if (display == nullptr) {
        return;
    }
    // A timer that is still running is set back to the long first delay, so a new press does not
    // begin at the fast rate.
    if (ViewTimer* timer = display->FindViewTimer(this, kAutoRepeatTimerId)) {
        timer->interval = kFirstRepeatMs;
    } else {
        display->SetViewTimer(this, kAutoRepeatTimerId, kFirstRepeatMs);
    }
}

void CButton::StopAutoRepeat()
{
    if (CQorvuDisplayManager* display = GetDisplayManager()) {
        display->KillViewTimer(this, kAutoRepeatTimerId);
    }
}

void CButton::StartHoldTimer()
{
    CQorvuDisplayManager* display = GetDisplayManager();
    // A hold timer that is already running is left alone, so a second touch does not lengthen the
    // 1000 ms.
    if (display != nullptr && display->FindViewTimer(this, kHoldTimerId) == nullptr) {
        display->SetViewTimer(this, kHoldTimerId, kHoldLookMs);
    }
}

void CButton::StopHoldTimer()
{
    if (CQorvuDisplayManager* display = GetDisplayManager()) {
        display->KillViewTimer(this, kHoldTimerId);
    }
}
