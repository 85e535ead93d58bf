#pragma once

#include "ui/view/window.h"

namespace ovgl {
class IMemoryAllocator;
}

class CEvSkipView;

// The invisible full-screen window that owns the screen while a main script runs: a click, right
// click or key anywhere advances the message on screen.
class CEventSoleWindow : public CWindow {
public:
    // allocator null: the root allocator.
    explicit CEventSoleWindow(ovgl::IMemoryAllocator* allocator);
    ~CEventSoleWindow() override;

    void OnMouseMove(const InputMessage& message) override;
    void OnGestureNotify(const InputMessage& message) override;
    void OnEvent(ViewEvent& event) override;
};

// The window and its skip button for one main script: made before it runs and gone after it;
// nothing without a display. The display's input root is given back on close.
void OpenEventSoleWindow();
void CloseEventSoleWindow();
CEventSoleWindow* GetEventSoleWindow();
CEvSkipView* GetEventSkipView();
