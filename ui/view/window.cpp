/*
 * Implements windows as views that can be open, closed and active. Open and Close keep the
 * kWindowOpen flag, visibility and input in step with the display manager's list of open windows.
 * The input handlers activate an open window first, and most then pass the message to CView.
 */
#include "ui/view/window.h"

#include "blit/surface.h"
#include "ui/view/display_manager.h"

CWindow::~CWindow()
{
    DestroySprite();
}

int CWindow::IsWindow()
{
    return 1;
}

void CWindow::ActivateIfOpen()
{
    CQorvuDisplayManager* display = GetDisplayManager();
    if (display != nullptr && IsOpen()) {
        display->ActivateWindow(this);
    }
}

void CWindow::OnMouseWheel(const InputMessage& message)
{
    ActivateIfOpen();
    CView::OnMouseWheel(message);
}

// CView's handler is not called: a press on the window itself just activates it.
void CWindow::OnLButtonDown(const InputMessage&)
{
    ActivateIfOpen();
}

void CWindow::OnRButtonDown(const InputMessage& message)
{
    // The qualified call runs this class's version even when a derived window overrides
    // OnLButtonDown.
    CWindow::OnLButtonDown(message);
}

void CWindow::OnKeyDown(const InputMessage& message)
{
    ActivateIfOpen();
    CView::OnKeyDown(message);
}

void CWindow::OnSysKeyDown(const InputMessage& message)
{
    ActivateIfOpen();
    CView::OnSysKeyDown(message);
}

void CWindow::OnGestureZoom(const InputMessage& message)
{
    ActivateIfOpen();
    CView::OnGestureZoom(message);
}

void CWindow::OnGesturePan(const InputMessage& message)
{
    ActivateIfOpen();
    CView::OnGesturePan(message);
}

void CWindow::OnGestureRotate(const InputMessage& message)
{
    ActivateIfOpen();
    CView::OnGestureRotate(message);
}

void CWindow::OnGestureTwoFingerTap(const InputMessage& message)
{
    ActivateIfOpen();
    CView::OnGestureTwoFingerTap(message);
}

void CWindow::OnGesturePressAndTap(const InputMessage& message)
{
    ActivateIfOpen();
    CView::OnGesturePressAndTap(message);
}

void CWindow::Open()
{
    CQorvuDisplayManager* display = GetDisplayManager();
    if (IsOpen()) {
        if (display != nullptr) {
            display->ActivateWindow(this);
        }
        return;
    }
    // Flag, visibility and input are set before OpenWindow, which sends the activated event; a
    // view that takes no input would not handle it.
    m_flags |= ViewFlags::kWindowOpen;
    SetVisible(1);
    SetInputEnabled(1);
    if (display != nullptr) {
        display->OpenWindow(this);
    }
}

void CWindow::Close()
{
    if (!IsOpen()) {
        return;
    }
    // Runs while the window still takes input, so that the deactivated event can reach it.
    if (CQorvuDisplayManager* display = GetDisplayManager()) {
        display->CloseWindow(this);
    }
    SetVisible(0);
    SetInputEnabled(0);
    m_flags &= ~ViewFlags::kWindowOpen;
}

void ReleaseWindowSurface(CQorvuSurface*& surface)
{
    if (surface != nullptr) {
        DeleteSurface(surface);
        surface = nullptr;
    }
}
