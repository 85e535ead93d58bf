#pragma once

#include <cstdint>

#include "blit/rect.h"
#include "ui/view/field.h"
#include "ui/view/view_event.h"

namespace ovgl {
class IMemoryAllocator;
}

class CQorvuSprite;
class CQorvuSurface;

// A node of the view tree: every screen, dialog, window, widget and sprite holder. Children are kept
// in ascending priority order and are not owned; the own sprite is owned and comes from the view's
// allocator. A view's parent is always a view.
class CView : public CField {
public:
    // A plain view: every field zero, flags 0x13, no allocator.
    CView();
    CView(const Rect& rect, uint32_t priority, CView* parent, ovgl::IMemoryAllocator* allocator);
    // Leaves the display manager's roles and timers; frees only the own sprite.
    ~CView() override;

    void Place(const Rect& rect) override;
    void Resize(const Size& size) override;

    virtual void ReleaseSprite();
    virtual void Animate(float seconds);
    virtual void SetVisible(int flag);
    virtual void SetInputEnabled(int flag);
    virtual void HideTemporarily(int flag);
    virtual void Reparent(CField* parent);
    virtual int AnswerOne();
    virtual int IsWindow();
    virtual void SetAlpha(uint8_t alpha);
    virtual int WantsGestures(const FieldPoint& point);
    virtual void OnMouseEnter();
    virtual void OnMouseLeave();
    virtual void OnMouseMove(const InputMessage& message);
    virtual void OnMouseWheel(const InputMessage& message);
    virtual void OnLButtonDown(const InputMessage& message);
    virtual void OnLButtonUp(const InputMessage& message);
    virtual void ClickAtCursor();
    virtual void OnLButtonDblClk(const InputMessage& message);
    virtual void OnRButtonDown(const InputMessage& message);
    virtual void OnRButtonUp(const InputMessage& message);
    virtual void OnRButtonDblClk(const InputMessage& message);
    virtual void OnKeyDown(const InputMessage& message);
    virtual void OnKeyUp(const InputMessage& message);
    virtual void OnChar(const InputMessage& message);
    virtual void OnSysKeyDown(const InputMessage& message);
    virtual void OnSysKeyUp(const InputMessage& message);
    virtual void OnGestureNotify(const InputMessage& message);
    virtual void OnGestureZoom(const InputMessage& message);
    virtual void OnGesturePan(const InputMessage& message);
    virtual void OnGestureRotate(const InputMessage& message);
    virtual void OnGestureTwoFingerTap(const InputMessage& message);
    virtual void OnGesturePressAndTap(const InputMessage& message);
    virtual void OnTwoFingerTouch(const InputMessage& message);
    // Handlers may rewrite the event on its way up (the id, for one).
    virtual void OnEvent(ViewEvent& event);
    virtual void OnTimer(int id, uint32_t periods);
    virtual void Refresh();
    // Own sprite, then the children's, into the top screen layer; 1 when all succeeded.
    virtual int AttachSprites();
    // The children's, then the own sprite; 1 when all succeeded.
    virtual int DetachSprites();
    virtual void ShowNarration(const char* text);

    // Null child: nothing. The child must be in no list (RemoveChild it from its old parent first).
    void AddChild(CView* child);
    // Clears the child's parent and sibling links even when it is not in the list.
    void RemoveChild(CView* child);
    // Out of this view's list when it is in it, and in again at its priority's place, so that a
    // second attach does not link it twice; null: nothing.
    void ReinsertChild(CView* child);
    int HitTest(const FieldPoint& point) const;
    // 1 when a visible, input-taking view of higher priority anywhere in the tree lies on the point.
    int IsCovered(const FieldPoint& point) const;
    // The topmost node of the parent chain; none without a parent.
    CView* GetRoot() const;
    // Replaces the own sprite by a new one from the allocator; none when that fails or there is no
    // allocator.
    void CreateSprite(const Rect& rect);
    // Writes only when it differs; returns the own sprite.
    CQorvuSprite* SetSpriteSourceRect(const Rect& rect);
    void SetPriority(uint32_t priority);
    void SetEnabled(int flag);
    void PlaceWithSprite(ovgl::IMemoryAllocator* allocator, int32_t id, uint32_t priority, CView* parent,
                         const Rect& rect);
    FieldPoint GetAbsolutePosition() const { return ::GetAbsolutePosition(this); }
    Rect GetAbsoluteRect() const;
    // 1 when w and h are non-zero and the point lies in the absolute rectangle.
    int ContainsPoint(const FieldPoint& point) const;

    CView* GetParentView() const { return static_cast<CView*>(m_parent); }
    bool HasFlags(uint32_t bits) const { return (m_flags & bits) == bits; }
    bool TakesInput() const { return (m_flags & ViewFlags::kTakesInput) != 0; }
    bool IsVisible() const { return (m_flags & ViewFlags::kVisible) != 0; }

    int32_t m_id = 0;
    CView* m_firstChild = nullptr;
    CView* m_lastChild = nullptr;
    CView* m_previousSibling = nullptr;
    CView* m_nextSibling = nullptr;
    CQorvuSprite* m_sprite = nullptr;
    ovgl::IMemoryAllocator* m_allocator = nullptr;

protected:
    // Builds the event {code, the view's id, now, point} and dispatches it, when the view takes input.
    void SendEvent(int32_t code, int32_t x, int32_t y, int32_t value = 0);
    void SendMessageEvent(int32_t code, const InputMessage& message);
    void DestroySprite();

private:
    int HasHigherViewAt(const FieldPoint& point, const CView* view, uint32_t priority) const;
};

// OnEvent of the view, then of each parent while the sender passes events on; a view that does not
// take input stops the chain without handling it.
void DispatchViewEvent(CView* view, ViewEvent& event);
// 1 when the surface has no pixel there, has no colour plane, or the pixel's alpha is 0.
int IsTransparentAt(const CQorvuSurface* surface, const FieldPoint& point);
// The cursor in client coordinates of the main window; (-1, -1) when it cannot be read.
FieldPoint GetCursorClientPos();
