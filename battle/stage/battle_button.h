#pragma once

#include <cstdint>

#include "ui/widget/image_button.h"

namespace ovgl {
class IMemoryAllocator;
}

// The battle screen's image button: six state surfaces of its own, drawn by the window that owns
// it, so faces and tactic icons can be composed into them.
class CBtlButton : public CQorvuButton {
public:
    CBtlButton() = default;
    ~CBtlButton() override = default;

    void ReleaseSprite() override;
    // A left press that began on the battlefield goes on to it while the pointer crosses the button.
    void OnMouseMove(const InputMessage& message) override;
    void OnRButtonUp(const InputMessage& message) override;
    // A hidden button takes no input: what it would take is kept and given back when it is shown.
    void SetVisible(int flag) override;
    void SetInputEnabled(int flag) override;

    // Placed on the parent with its six cleared w x h surfaces; 0 without an allocator or a surface.
    int Create(int32_t id, const Rect& rect, CView* parent, ovgl::IMemoryAllocator* allocator);
    CQorvuSurface* StateSurface(int state) const
    {
        return unsigned(state) < unsigned(kStateCount) ? m_stateSurfaces[state] : nullptr;
    }
    // Sets enabled and input together; the look follows only when the state changed.
    void SetEnabledLook(int enabled);

private:
    int m_inputWhenShown = 0;
};

// A unit's face in a command window: a drag that starts on it moves the unit in the window's
// order instead of scrolling the battlefield.
class CBtlDruggableButton : public CBtlButton {
public:
    void OnMouseMove(const InputMessage& message) override;
    void OnLButtonDown(const InputMessage& message) override;
    void OnLButtonUp(const InputMessage& message) override;
    void OnGestureNotify(const InputMessage&) override {}
    void OnGesturePan(const InputMessage&) override {}
};

// Each state surface k gets image k scaled to the button's size; 0 when the button or the
// allocator is missing or its creation fails.
int CreateBtlImageButton(CBtlButton* button, uint32_t priority, const Rect& rect, int32_t id, CView* parent,
                         ovgl::IMemoryAllocator* allocator, const int images[6]);

// The running face drag of the command windows: the drag picture follows the cursor.
int IsFaceDragRunning();
void ResetFaceDrag();
// The dragged face is let go where the cursor stands (a slot there takes it), and the drag ends.
void DropFace();
