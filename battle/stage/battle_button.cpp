/*
 * Gives the battle windows image buttons that own their state surfaces, and lets a unit's face be
 * dragged from one slot to another. A button is created with cleared surfaces, which its window or
 * CreateBtlImageButton then fills. The draggable kind shares one drag state, s_drag: the press
 * asks the command window for a slot and a face, moves carry the sprite, and the release or
 * DropFace hands the slot back to that window.
 */
#include "battle/stage/battle_button.h"

#include "battle/stage/battle_move_window.h"
#include "battle/stage/command_window.h"
#include "battle/stage/focus_window.h"
#include "battle/stage/minimap_window.h"
#include "blit/surface.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/image_set_cache.h"
#include "ui/sprite/sprite.h"
#include "ui/sprite/sprite_manager.h"
#include "ui/view/view.h"
#include "ui/view/view_event.h"

namespace {

constexpr uint32_t kDragPriority = 0x2FF10;

// There is one drag at a time for all buttons. The window is only borrowed, and slot and window
// mean something only while running is nonzero; grab is where in the face the cursor took hold.
struct FaceDrag {
    int running = 0;
    int slot = -1;
    CBtlCommandWindow* window = nullptr;
    FieldPoint grab;
    CQorvuSprite sprite;
};

FaceDrag s_drag;

void EndFaceDrag()
{
    s_drag.sprite.RemoveFromManager();
    s_drag.sprite.ResetState();
    s_drag.running = 0;
    s_drag.slot = -1;
    s_drag.window = nullptr;
}

} // namespace

int IsFaceDragRunning()
{
    return s_drag.running;
}

void ResetFaceDrag()
{
    EndFaceDrag();
}

void DropFace()
{
    if (s_drag.running == 0) {
        return;
    }
    // Window and slot are copied out because EndFaceDrag clears them, and the drag is already over
    // when DropSlot runs.
    CBtlCommandWindow* window = s_drag.window;
    const int slot = s_drag.slot;
    EndFaceDrag();
    if (window != nullptr) {
        const FieldPoint at = GetCursorClientPos();
        window->DropSlot(slot, at.x, at.y);
    }
}

int CBtlButton::Create(int32_t id, const Rect& rect, CView* parent, ovgl::IMemoryAllocator* allocator)
{
    if (allocator == nullptr || rect.w <= 0 || rect.h <= 0) {
        return 0;
    }
    // A child gets a priority one above its parent's; a button without a parent gets 0.
    PlaceView(this, allocator, id, parent != nullptr ? parent->m_priority + 1 : 0, parent, rect);
    m_flags |= ViewFlags::kOwnsStateSurfaces;
    for (int k = 0; k < kStateCount; ++k) {
        CQorvuSurface* s = NewSurface(allocator);
        if (s == nullptr || !s->Create(rect.w, rect.h, allocator)) {
            DeleteSurface(s);
            return 0;
        }
        s->Clear();
        s->SetFlags(uint16_t(s->Flags() | 0x2)); // the pictures carry alpha
        m_stateSurfaces[k] = s;
        m_stateRects[k] = Rect{0, 0, rect.w, rect.h};
    }
    m_flags |= ViewFlags::kVisible | ViewFlags::kAlphaHitTest;
    SetEnabled(1);
    SetInputEnabled(1);
    // The button joins its parent only after all state surfaces exist, so a failed creation adds
    // no child.
    if (parent != nullptr) {
        parent->AddChild(this);
    }
    Refresh();
    return 1;
}

void CBtlButton::ReleaseSprite()
{
    if (CView* parent = GetParentView()) {
        parent->RemoveChild(this);
    }
    if (IsPlain()) {
        m_flags &= ~(ViewFlags::kPressed | ViewFlags::kLatched);
    }
    m_flags &= ~(ViewFlags::kEnabled | ViewFlags::kVisible);
    CQorvuButton::ReleaseSprite();
}

void CBtlButton::SetEnabledLook(int enabled)
{
    // Read before SetEnabled changes the flag, since the redraw below depends on the old state.
    const bool was = (m_flags & ViewFlags::kEnabled) != 0;
    if (enabled == 0 && IsPlain()) {
        m_flags &= ~(ViewFlags::kPressed | ViewFlags::kLatched);
    }
    SetEnabled(enabled);
    SetInputEnabled(enabled);
    if (was != (enabled != 0)) {
        Refresh();
    }
}

void CBtlButton::SetVisible(int flag)
{
    // Only the step from shown to hidden saves the input flag; hiding a second time would
    // otherwise store the 0 set here and the button would come back deaf.
    if (flag == 0 && IsVisible()) {
        m_inputWhenShown = (m_flags & ViewFlags::kTakesInput) != 0 ? 1 : 0;
        CQorvuButton::SetInputEnabled(0);
    }
    const bool wasHidden = !IsVisible();
    CQorvuButton::SetVisible(flag);
    // Showing a button that is already visible leaves its input alone, because the stored value
    // may be out of date.
    if (flag != 0 && wasHidden) {
        CQorvuButton::SetInputEnabled(m_inputWhenShown);
    }
}

void CBtlButton::SetInputEnabled(int flag)
{
    // The other of a zoom pair shares a hidden button's place: a hidden one must stay deaf.
    if (!IsVisible()) {
        m_inputWhenShown = flag != 0 ? 1 : 0;
        CQorvuButton::SetInputEnabled(0);
        return;
    }
    CQorvuButton::SetInputEnabled(flag);
}

void CBtlButton::OnMouseMove(const InputMessage& message)
{
    CQorvuButton::OnMouseMove(message);
    PassBattlefieldMove(message);
}

void CBtlButton::OnRButtonUp(const InputMessage&)
{
    // Only the council map closes on a right click over a battle button.
    CBtlMiniMapWindow* minimap = GetBattleMiniMapWindow();
    if (minimap != nullptr && minimap->IsCouncilMap() != 0) {
        minimap->CloseCouncilMap();
        if (CBtlUnitFocusWindow* focus = GetBattleFocusWindow(); focus != nullptr && focus->IsBuilt() != 0) {
            focus->SetVisible(0);
        }
    }
}

void CBtlDruggableButton::OnLButtonDown(const InputMessage& message)
{
    auto* window = dynamic_cast<CBtlCommandWindow*>(GetParentView());
    if (window != nullptr && s_drag.running == 0) {
        CQorvuSurface* face = nullptr;
        FieldPoint grab;
        // The window decides whether this button's slot can be dragged; a negative slot or no face
        // leaves the press an ordinary click.
        const int slot = window->BeginSlotDrag(this, message.x, message.y, &face, &grab);
        if (slot >= 0 && face != nullptr) {
            s_drag.running = 1;
            s_drag.slot = slot;
            s_drag.window = window;
            s_drag.grab = grab;
            s_drag.sprite.SetSurface(face, kDragPriority, nullptr, int32_t(BlitOp::Blend));
            // Subtracting the grab point keeps the face under the cursor as it was taken: a press
            // at (210, 110) with grab (10, 10) puts the sprite at (200, 100).
            s_drag.sprite.MoveXY(message.x - grab.x, message.y - grab.y);
            s_drag.sprite.SetVisible(0); // shown once the cursor leaves the face
            AddSpriteToTopScreen(&s_drag.sprite);
        }
    }
    // The press reaches the button even when a drag begins, so that a release on the face can
    // still count as a click.
    CBtlButton::OnLButtonDown(message);
}

void CBtlDruggableButton::OnMouseMove(const InputMessage& message)
{
    CBtlButton::OnMouseMove(message);
    if (s_drag.running != 0) {
        s_drag.sprite.MoveXY(message.x - s_drag.grab.x, message.y - s_drag.grab.y);
        s_drag.sprite.SetVisible(ContainsPoint(FieldPoint{message.x, message.y}) ? 0 : 1);
    }
}

void CBtlDruggableButton::OnLButtonUp(const InputMessage& message)
{
    // Worked out before the base handler, so that nothing done there can change the answer.
    const bool moved = s_drag.running != 0 && !ContainsPoint(FieldPoint{message.x, message.y});
    CButton::OnLButtonUp(message);
    // Tested again because the drag may have been reset during the handler above.
    if (s_drag.running != 0) {
        CBtlCommandWindow* window = s_drag.window;
        const int slot = s_drag.slot;
        EndFaceDrag();
        // A release on the face itself is a click, not a drop.
        if (moved && window != nullptr) {
            window->DropSlot(slot, message.x, message.y);
        }
    }
}

int CreateBtlImageButton(CBtlButton* button, uint32_t priority, const Rect& rect, int32_t id, CView* parent,
                         ovgl::IMemoryAllocator* allocator, const int images[6])
{
    if (button == nullptr || allocator == nullptr || button->Create(id, rect, parent, allocator) == 0) {
        return 0;
    }
    // images must hold an entry for each state. Create has already refreshed the button with blank
    // surfaces, so it is refreshed again once they are filled.
    for (int k = 0; k < CQorvuButton::kStateCount; ++k) {
        BlitImageToRect(Rect{0, 0, rect.w, rect.h}, images[k], button->StateSurface(k), BlitOp::Copy,
                        BlitFilter::Bilinear);
    }
    button->SetPriority(priority);
    button->Refresh();
    return 1;
}
