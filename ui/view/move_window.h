#pragma once

#include "ui/view/window.h"

// A popup window the player drags by its own area (not its buttons): the press takes the
// pressed-view role, so every move and the release reach it wherever the cursor goes.
class CMoveWindow : public CWindow {
public:
    CMoveWindow() = default;
    ~CMoveWindow() override;

    void OnMouseMove(const InputMessage& message) override;
    void OnLButtonDown(const InputMessage& message) override;
    void OnLButtonUp(const InputMessage& message) override;
    // Subclasses keep the window on the screen.
    virtual void DragTo(const InputMessage& message);

    CView* m_previousPressed = nullptr;
    int32_t m_grabX = 0, m_grabY = 0; // -1 after a release

protected:
    void GivePressedRoleBack();
};
