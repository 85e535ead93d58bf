#pragma once

#include "ui/view/view.h"

// A view that is opened and closed: opening registers it with the display manager's open windows,
// shows it and lets it take input. Mouse, wheel, key and gesture input on an open window first makes
// it the active window.
class CWindow : public CView {
public:
    CWindow() = default;
    using CView::CView;
    ~CWindow() override;

    int IsWindow() override;
    void OnMouseWheel(const InputMessage& message) override;
    void OnLButtonDown(const InputMessage& message) override;
    void OnRButtonDown(const InputMessage& message) override;
    void OnKeyDown(const InputMessage& message) override;
    void OnSysKeyDown(const InputMessage& message) override;
    void OnGestureZoom(const InputMessage& message) override;
    void OnGesturePan(const InputMessage& message) override;
    void OnGestureRotate(const InputMessage& message) override;
    void OnGestureTwoFingerTap(const InputMessage& message) override;
    void OnGesturePressAndTap(const InputMessage& message) override;
    // An open window is only activated.
    virtual void Open();
    // A closed window: nothing.
    virtual void Close();

    bool IsOpen() const { return (m_flags & ViewFlags::kWindowOpen) != 0; }

protected:
    void ActivateIfOpen();
};

// Frees a window's work surface and clears the pointer; nothing without one.
void ReleaseWindowSurface(CQorvuSurface*& surface);
