/*
 * Drags a popup window by keeping the cursor at a fixed offset from its corner. The press takes
 * the display manager's pressed role and stores that offset, moves with the left button held go to
 * DragTo, and the release or the destructor hands the role back. A press on a visible,
 * input-taking child of higher priority counts as covered and starts no drag.
 */
#include "ui/view/move_window.h"

#include "ui/view/display_manager.h"

CMoveWindow::~CMoveWindow()
{
    GivePressedRoleBack();
    DestroySprite();
}

void CMoveWindow::GivePressedRoleBack()
{
    CQorvuDisplayManager* display = GetDisplayManager();
    if (display != nullptr && display->GetPressedView() == this) {
        display->SetPressedView(m_previousPressed);
        m_previousPressed = nullptr;
    }
}

void CMoveWindow::OnLButtonDown(const InputMessage& message)
{
    const FieldPoint p{message.x, message.y};
    if (!TakesInput() || !IsVisible() || HitTest(p) == 0 || IsCovered(p) != 0) {
        return;
    }
    CQorvuDisplayManager* display = GetDisplayManager();
    if (display != nullptr && display->GetPressedView() != this) {
        m_previousPressed = display->GetPressedView();
        display->SetPressedView(this);
    }
    // A press at (130, 60) on a window at (100, 50) stores (30, 10); a move to (200, 90) then asks
    // for (170, 80).
    const FieldPoint at = GetAbsolutePosition();
    m_grabX = p.x - at.x;
    m_grabY = p.y - at.y;
    if (display != nullptr && IsOpen()) {
        display->ActivateWindow(this);
    }
}

void CMoveWindow::OnMouseMove(const InputMessage& message)
{
    CQorvuDisplayManager* display = GetDisplayManager();
    if (display != nullptr && display->GetPressedView() == this && (message.wParam & MK_LBUTTON) != 0) {
        DragTo(message);
    }
    CView::OnMouseMove(message);
}

void CMoveWindow::DragTo(const InputMessage& message)
{
    Move(FieldPoint{message.x - m_grabX, message.y - m_grabY});
}

void CMoveWindow::OnLButtonUp(const InputMessage& message)
{
    // The role goes back before the base class sends its click event, so handlers of that event
    // already see the previous holder.
    GivePressedRoleBack();
    m_grabX = -1;
    m_grabY = -1;
    CView::OnLButtonUp(message);
}
