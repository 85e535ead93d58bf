/*
 * Implements the base view: a node in a tree of siblings sorted by priority, with an optional
 * sprite that it owns. Visibility, animation, refresh and sprite attachment run down the tree,
 * while events run up it through DispatchViewEvent until a view takes no input or does not pass
 * events on. Hit tests use absolute positions, and IsCovered searches from the root for a view of
 * higher priority at the point. Setting a parent does not put a view in that parent's child list;
 * only AddChild does. The display manager holds roles such as pressed and gesture view, so a view
 * must give them up when it dies or stops taking input.
 */
#include "ui/view/view.h"

#include <new>

#include "blit/surface.h"
#include "host/clock.h"
#include "host/window.h"
#include "ovgl/memory_allocator.h"
#include "platform/main_window.h"
#include "ui/sprite/sprite.h"
#include "ui/sprite/sprite_manager.h"
#include "ui/view/display_manager.h"

namespace {

// A parent chain is a tree; the bound only keeps a mistaken cycle from hanging the frame.
constexpr int kMaxDepth = 4096;

} // namespace

CView::CView()
{
    m_flags = ViewFlags::kNewView;
}

// The parent is only recorded here. Until the parent's AddChild runs, the view gets no animation,
// refresh or hit test from it.
CView::CView(const Rect& rect, uint32_t priority, CView* parent, ovgl::IMemoryAllocator* allocator)
{
    m_x = rect.x;
    m_y = rect.y;
    m_w = rect.w;
    m_h = rect.h;
    m_priority = priority;
    m_parent = parent;
    m_allocator = allocator;
    m_flags = ViewFlags::kTakesInput | ViewFlags::kPassEvents;
    SetVisible(1);
}

CView::~CView()
{
    if (CQorvuDisplayManager* display = GetDisplayManager()) {
        // Not only the hover role: a timer or a role left on a dead view would call into freed memory.
        display->ForgetView(this);
    }
    // Out of the tree both ways: a parent that still listed a dead child would animate, draw and
    // hit-test freed memory, and a child left behind must not reach back into this one.
    if (CView* parent = GetParentView()) {
        parent->RemoveChild(this);
    }
    // Children are unlinked, not deleted; whoever owns them must still free them. The next pointer
    // is saved first because the loop clears the links.
    for (CView* c = m_firstChild; c != nullptr;) {
        CView* next = c->m_nextSibling;
        c->CField::SetParent(nullptr);
        c->m_previousSibling = c->m_nextSibling = nullptr;
        c = next;
    }
    m_firstChild = m_lastChild = nullptr;
    DestroySprite();
}

// The sprite was built in a raw block by CreateSprite, so it needs an explicit destructor call
// before the block is freed. m_allocator must still be the allocator that supplied the block.
// Calling this twice is harmless, as the pointer is cleared.
void CView::DestroySprite()
{
    if (m_sprite != nullptr && m_allocator != nullptr) {
        m_sprite->~CQorvuSprite();
        m_allocator->Free(m_sprite);
        m_sprite = nullptr;
    }
}

void CView::Place(const Rect& rect)
{
    if (m_sprite != nullptr) {
        // The sprite has this view as its parent, so it stays at (0, 0) and takes only the new
        // size; the view's own position moves it.
        m_sprite->Place(Rect{0, 0, rect.w, rect.h});
    }
    CField::Place(rect);
}

void CView::Resize(const Size& size)
{
    if (m_sprite != nullptr) {
        m_sprite->Resize(size);
    }
    CField::Resize(size);
}

void CView::ReleaseSprite()
{
    DestroySprite();
}

void CView::Animate(float seconds)
{
    // The next link is read after the child has run, so a child must not be removed or destroyed
    // inside its own Animate.
    for (CView* c = m_firstChild; c != nullptr; c = c->m_nextSibling) {
        c->Animate(seconds);
    }
}

// The flag overwrites the state of the whole subtree: showing a parent also shows a child that had
// been hidden on its own.
void CView::SetVisible(int flag)
{
    if (flag != 0) {
        m_flags |= ViewFlags::kVisible;
    } else {
        m_flags &= ~ViewFlags::kVisible;
    }
    if (m_sprite != nullptr) {
        m_sprite->SetVisible(flag);
    }
    for (CView* c = m_firstChild; c != nullptr; c = c->m_nextSibling) {
        c->SetVisible(flag);
    }
}

void CView::SetInputEnabled(int flag)
{
    if (flag != 0) {
        m_flags |= ViewFlags::kTakesInput;
        return;
    }
    m_flags &= ~ViewFlags::kTakesInput;
    CQorvuDisplayManager* display = GetDisplayManager();
    if (display != nullptr && display->GetGestureView() == this) {
        // The gesture role must not stay with a view that ignores input. It moves to the parent if
        // this view passes events on, and otherwise to nobody.
        display->SetGestureView((m_flags & ViewFlags::kPassEvents) != 0 ? GetParentView() : nullptr);
    }
}

// Here 0 hides and 1 restores; other values do nothing. The mark is set only if the view was
// visible, so restoring does not reveal a view that was already hidden for another reason.
void CView::HideTemporarily(int flag)
{
    if (flag == 0) {
        if (IsVisible()) {
            SetVisible(0);
            m_flags |= ViewFlags::kHiddenTemporarily;
        }
    } else if (flag == 1) {
        if ((m_flags & ViewFlags::kHiddenTemporarily) != 0) {
            SetVisible(1);
            m_flags &= ~ViewFlags::kHiddenTemporarily;
        }
    }
}

void CView::Reparent(CField* parent)
{
    SetParent(parent);
}

int CView::AnswerOne()
{
    return 1;
}

int CView::IsWindow()
{
    return 0;
}

// Only passes the value down; this version leaves the view's own sprite unchanged.
void CView::SetAlpha(uint8_t alpha)
{
    for (CView* c = m_firstChild; c != nullptr; c = c->m_nextSibling) {
        c->SetAlpha(alpha);
    }
}

// The question climbs to the topmost view, where the display manager's input flags decide. An
// ancestor that overrides this method answers for everything below it. Without a display manager
// the answer is 0.
int CView::WantsGestures(const FieldPoint& point)
{
    if (CView* parent = GetParentView()) {
        return parent->WantsGestures(point);
    }
    CQorvuDisplayManager* display = GetDisplayManager();
    return display != nullptr && (display->InputFlags() & InputFlagBits::kViewsTakeGestures) != 0 ? 1 : 0;
}

void CView::SendEvent(int32_t code, int32_t x, int32_t y, int32_t value)
{
    if (!TakesInput()) {
        return;
    }
    ViewEvent event;
    event.code = code;
    event.id = m_id;
    event.time = host::TimeGetTime();
    event.x = x;
    event.y = y;
    event.value = value;
    DispatchViewEvent(this, event);
}

void CView::SendMessageEvent(int32_t code, const InputMessage& message)
{
    SendEvent(code, message.x, message.y);
}

void CView::OnMouseEnter()
{
    if (!TakesInput()) {
        return;
    }
    m_flags |= ViewFlags::kHovered;
    CQorvuDisplayManager* display = GetDisplayManager();
    // This call carries no message, so the position comes from the last input the display manager
    // saw, or from a default message when there is no manager.
    const InputMessage last = display != nullptr ? display->GetLastInput() : InputMessage();
    SendEvent(kEventMouseEnter, last.x, last.y);
}

void CView::OnMouseLeave()
{
    // The hover flag is cleared before the input test, so a view disabled while hovered does not
    // keep it.
    m_flags &= ~ViewFlags::kHovered;
    if (!TakesInput()) {
        return;
    }
    CQorvuDisplayManager* display = GetDisplayManager();
    const InputMessage last = display != nullptr ? display->GetLastInput() : InputMessage();
    SendEvent(kEventMouseLeave, last.x, last.y);
}

void CView::OnMouseMove(const InputMessage& message)
{
    SendEvent(kEventMouseMove, message.x, message.y, message.flags);
}

void CView::OnMouseWheel(const InputMessage& message)
{
    if (!TakesInput()) {
        return;
    }
    const FieldPoint cursor = GetCursorClientPos();
    ViewEvent event;
    event.code = kEventWheel;
    event.id = kEventNoSenderId;
    event.time = host::TimeGetTime();
    event.x = cursor.x;
    event.y = cursor.y;
    // WHEEL_DELTA is 120, so a delta of 240 gives 2, -120 gives -1, and a small step of -60 gives
    // 0.
    event.value = GET_WHEEL_DELTA_WPARAM(message.wParam) / WHEEL_DELTA; // truncated toward zero
    DispatchViewEvent(this, event);
}

void CView::OnLButtonDown(const InputMessage&) {}

void CView::OnLButtonUp(const InputMessage& message)
{
    SendEvent(kEventClick, message.x, message.y, message.flags);
}

void CView::ClickAtCursor()
{
    const FieldPoint cursor = GetCursorClientPos();
    SendEvent(kEventClick, cursor.x, cursor.y);
}

void CView::OnLButtonDblClk(const InputMessage& message)
{
    SendMessageEvent(kEventDoubleClick, message);
}

void CView::OnRButtonDown(const InputMessage&) {}

void CView::OnRButtonUp(const InputMessage& message)
{
    CQorvuDisplayManager* display = GetDisplayManager();
    // While this view holds the pressed role, for example during a drag, a right click on it sends
    // no event.
    if (display != nullptr && display->GetPressedView() == this) {
        return;
    }
    SendMessageEvent(kEventRightClick, message);
}

void CView::OnRButtonDblClk(const InputMessage& message)
{
    CQorvuDisplayManager* display = GetDisplayManager();
    if (display != nullptr && display->GetPressedView() == this) {
        return;
    }
    SendMessageEvent(kEventRightDoubleClick, message);
}

void CView::OnKeyDown(const InputMessage& message)
{
    if (!TakesInput()) {
        return;
    }
    const FieldPoint cursor = GetCursorClientPos();
    ViewEvent event;
    event.code = kEventKeyDown;
    // For key events the id carries the key code from wParam, not the view's m_id as in SendEvent.
    event.id = int32_t(message.wParam);
    event.time = host::TimeGetTime();
    event.x = cursor.x;
    event.y = cursor.y;
    DispatchViewEvent(this, event);
}

void CView::OnKeyUp(const InputMessage&) {}

void CView::OnChar(const InputMessage&) {}

void CView::OnSysKeyDown(const InputMessage& message)
{
    // The qualified call always runs the base version, so a subclass that overrides OnKeyDown does
    // not see system keys through it.
    CView::OnKeyDown(message);
}

void CView::OnSysKeyUp(const InputMessage&) {}

void CView::OnGestureNotify(const InputMessage& message)
{
    if (!TakesInput()) {
        return;
    }
    ViewEvent event;
    event.code = kEventGestureNotify;
    event.id = kEventNoSenderId;
    event.time = host::TimeGetTime();
    event.x = message.x;
    event.y = message.y;
    DispatchViewEvent(this, event);
}

namespace {

void SendGestureEvent(CView* view, int32_t code, const InputMessage& message)
{
    if (!view->TakesInput()) {
        return;
    }
    ViewEvent event;
    event.code = code;
    // The id holds the message's gesture flags, such as begin, end or inertia, so a handler can
    // tell the phase. The second point and the real value are filled only for the codes that use
    // them below.
    event.id = message.flags;
    event.time = host::TimeGetTime();
    event.x = message.x;
    event.y = message.y;
    if (code == kEventTwoFingerTouch) {
        event.x2 = message.x2;
        event.y2 = message.y2;
    }
    if (code == kEventZoom || code == kEventRotate) {
        event.real = message.real;
    }
    DispatchViewEvent(view, event);
}

} // namespace

void CView::OnGestureZoom(const InputMessage& message)
{
    SendGestureEvent(this, kEventZoom, message);
}

void CView::OnGesturePan(const InputMessage& message)
{
    SendGestureEvent(this, kEventPan, message);
}

void CView::OnGestureRotate(const InputMessage& message)
{
    SendGestureEvent(this, kEventRotate, message);
}

void CView::OnGestureTwoFingerTap(const InputMessage& message)
{
    SendGestureEvent(this, kEventTwoFingerTap, message);
}

void CView::OnGesturePressAndTap(const InputMessage& message)
{
    SendGestureEvent(this, kEventPressAndTap, message);
}

void CView::OnTwoFingerTouch(const InputMessage& message)
{
    SendGestureEvent(this, kEventTwoFingerTouch, message);
}

void CView::OnEvent(ViewEvent&) {}

void CView::OnTimer(int, uint32_t) {}

void CView::Refresh()
{
    for (CView* c = m_firstChild; c != nullptr; c = c->m_nextSibling) {
        c->Refresh();
    }
}

// Attaches this view's sprite and then those of its children. A failure does not stop the walk:
// the rest are still attached, and the result is 0 if any one failed. A view without a sprite
// counts as a success.
int CView::AttachSprites()
{
    int ok = 1;
    if (m_sprite != nullptr) {
        CQorvuSpriteScreen* top = GetTopScreen();
        if (top == nullptr) {
            ok = 0;
        } else {
            m_sprite->SetManager(top);
            if (top->InsertSprite(m_sprite) == 0) {
                ok = 0;
            }
        }
    }
    for (CView* c = m_firstChild; c != nullptr; c = c->m_nextSibling) {
        if (c->AttachSprites() == 0) {
            ok = 0;
        }
    }
    return ok;
}

// Runs in the opposite order to AttachSprites, children before their parent, and also carries on
// after a failure.
int CView::DetachSprites()
{
    int ok = 1;
    for (CView* c = m_firstChild; c != nullptr; c = c->m_nextSibling) {
        if (c->DetachSprites() == 0) {
            ok = 0;
        }
    }
    if (m_sprite != nullptr && DetachSprite(m_sprite) == 0) {
        ok = 0;
    }
    return ok;
}

// The base version only hands the text upwards. It is dropped at a view that takes no input, does
// not pass events on or has no parent, unless an override on the way handles it.
void CView::ShowNarration(const char* text)
{
    if (TakesInput() && (m_flags & ViewFlags::kPassEvents) != 0 && m_parent != nullptr) {
        GetParentView()->ShowNarration(text);
    }
}

// Keeps the list in ascending priority, with equals in order of insertion: adding 20 to 10, 20, 30
// puts it after the existing 20. The child must not be in any list when it arrives, because its
// old sibling links are not cleared here and would corrupt this one.
void CView::AddChild(CView* child)
{
    if (child == nullptr) {
        return;
    }
    child->SetParent(this);
    if (m_firstChild == nullptr) {
        m_firstChild = child;
        m_lastChild = child;
        return;
    }
    if (child->m_priority < m_firstChild->m_priority) {
        child->m_nextSibling = m_firstChild;
        m_firstChild->m_previousSibling = child;
        m_firstChild = child;
        return;
    }
    CView* node = m_firstChild;
    while (node->m_nextSibling != nullptr && !(child->m_priority < node->m_nextSibling->m_priority)) {
        node = node->m_nextSibling;
    }
    child->m_previousSibling = node;
    child->m_nextSibling = node->m_nextSibling;
    if (node->m_nextSibling != nullptr) {
        node->m_nextSibling->m_previousSibling = child;
    } else {
        m_lastChild = child;
    }
    node->m_nextSibling = child;
}

// Puts a child back in its place after its priority has changed, since SetPriority does not
// reorder the parent's list. A child that names this view as parent but was never listed is
// handled too. One listed under another parent must be removed there first.
void CView::ReinsertChild(CView* child)
{
    if (child == nullptr) {
        return;
    }
    if (child->m_parent == this) {
        RemoveChild(child);
    }
    AddChild(child);
}

// The child must belong to this view: its parent and sibling links are cleared at the end even if
// the search does not find it. An only child is both first and last, so both ends become null.
void CView::RemoveChild(CView* child)
{
    if (child == nullptr || m_firstChild == nullptr) {
        return;
    }
    bool found = false;
    if (child == m_lastChild) {
        m_lastChild = child->m_previousSibling;
        found = true;
    }
    if (child == m_firstChild) {
        m_firstChild = child->m_nextSibling;
        if (m_firstChild != nullptr) {
            m_firstChild->m_previousSibling = nullptr;
        }
        found = true;
    }
    if (found) {
        // The last child's previous sibling is now the last one: nothing may follow it.
        if (m_lastChild != nullptr) {
            m_lastChild->m_nextSibling = nullptr;
        }
    } else {
        for (CView* node = m_firstChild; node != nullptr; node = node->m_nextSibling) {
            if (node->m_nextSibling == child) {
                node->m_nextSibling = child->m_nextSibling;
                if (child->m_nextSibling != nullptr) {
                    child->m_nextSibling->m_previousSibling = node;
                }
                break;
            }
        }
    }
    child->SetParent(nullptr);
    child->m_previousSibling = nullptr;
    child->m_nextSibling = nullptr;
}

// Points outside the surface, and surfaces that are missing or empty, count as transparent, so
// callers need no range check of their own.
int IsTransparentAt(const CQorvuSurface* surface, const FieldPoint& point)
{
    if (surface == nullptr || surface->Width() == 0 || surface->Height() == 0 || point.x < 0 || point.y < 0 ||
        point.x > surface->Width() - 1 || point.y > surface->Height() - 1) {
        return 1;
    }
    // A surface with a size but no colour plane has nothing to show there.
    const uint32_t* pixels = surface->Pixels();
    if (pixels == nullptr) {
        return 1;
    }
    // The pitch counts pixels, not bytes, because the pointer is to 32-bit values: (3, 2) with a
    // pitch of 64 reads index 131.
    const uint32_t pixel = pixels[size_t(point.x) + size_t(point.y) * size_t(surface->Pitch())];
    // Alpha is the top byte, and only 0 counts as transparent: 0x00FFFFFF gives 1, while the
    // barely visible 0x01000000 gives 0.
    return (pixel >> 24) == 0 ? 1 : 0;
}

int CView::HitTest(const FieldPoint& point) const
{
    if ((m_flags & ViewFlags::kAlphaHitTest) != 0 && m_sprite != nullptr && m_sprite->m_desc.source != nullptr) {
        // The rectangle is tested first, so the picture is read only for points inside the view.
        if (ContainsPoint(point) == 0) {
            return 0;
        }
        const FieldPoint at = ::GetAbsolutePosition(m_sprite);
        // A picture drawn scaled into the sprite is read at the point's place in the picture.
        const BlitDesc& d = m_sprite->m_desc;
        const int32_t dx = point.x - at.x, dy = point.y - at.y;
        // With srcX 10, srcW 50 and a sprite 100 wide, a point 40 from the left reads column 10 +
        // 40 * 50 / 100 = 30. If either width is 0 or less, the offset is used unscaled, which
        // also avoids dividing by zero; the height works the same way.
        const FieldPoint local{d.srcW > 0 && m_sprite->m_w > 0 ? d.srcX + dx * d.srcW / m_sprite->m_w : d.srcX + dx,
                               d.srcH > 0 && m_sprite->m_h > 0 ? d.srcY + dy * d.srcH / m_sprite->m_h : d.srcY + dy};
        return IsTransparentAt(m_sprite->m_desc.source, local) == 0 ? 1 : 0;
    }
    return ContainsPoint(point);
}

// Searches the subtree for a view that lies above the given priority at the point. A child of
// higher priority answers by its own hit test alone. A child of equal or lower priority does not
// cover anything itself, but its descendants may. With priority 20, a sibling of 30 is hit-tested,
// while a sibling of 10 is only searched for children above 20. Hidden views and views without
// input are skipped with their whole subtree.
int CView::HasHigherViewAt(const FieldPoint& point, const CView* view, uint32_t priority) const
{
    for (const CView* c = m_firstChild; c != nullptr; c = c->m_nextSibling) {
        if (!c->TakesInput() || !c->IsVisible()) {
            continue;
        }
        int answer;
        if (c == view || !(priority < c->m_priority)) {
            answer = c->HasHigherViewAt(point, view, priority);
        } else {
            answer = c->HitTest(point);
        }
        if (answer != 0) {
            return 1;
        }
    }
    return 0;
}

// The search includes this view's own children, so a point on a child of higher priority counts as
// covered. A view without a parent is never covered.
int CView::IsCovered(const FieldPoint& point) const
{
    const CView* root = GetRoot();
    if (root == nullptr) {
        return 0;
    }
    return root->HasHigherViewAt(point, this, m_priority);
}

// A view without a parent gets null, not itself, so callers must check the result.
CView* CView::GetRoot() const
{
    if (m_parent == nullptr) {
        return nullptr;
    }
    CView* node = GetParentView();
    for (int depth = 0; node->m_parent != nullptr && depth < kMaxDepth; ++depth) {
        node = node->GetParentView();
    }
    return node;
}

void CView::CreateSprite(const Rect& rect)
{
    // The old sprite goes first, while m_allocator is still at hand to take its block back. If the
    // new allocation then fails, m_sprite is null, so users of the sprite must test it.
    DestroySprite();
    if (m_allocator == nullptr) {
        return; // the sprite would have nowhere to go back to
    }
    void* block = m_allocator->AllocAligned(sizeof(CQorvuSprite), alignof(CQorvuSprite), &ovgl::kProgramRecord);
    if (block == nullptr) {
        return;
    }
    m_sprite = new (block) CQorvuSprite();
    m_sprite->Init(m_priority, rect, this, int32_t(BlitOp::Blend));
}

CQorvuSprite* CView::SetSpriteSourceRect(const Rect& rect)
{
    if (m_sprite == nullptr) {
        return nullptr;
    }
    return m_sprite->SetSourceRect(rect);
}

void CView::SetPriority(uint32_t priority)
{
    m_priority = priority;
    if (m_sprite != nullptr && m_sprite->m_priority != priority) {
        m_sprite->m_priority = priority;
        if (CQorvuSpriteManager* manager = m_sprite->GetManager()) {
            // The sprite's new priority is stored before the manager is asked to move it, so the
            // manager can sort by the current value.
            manager->RepositionSprite(m_sprite);
        }
    }
}

void CView::SetEnabled(int flag)
{
    const uint32_t before = m_flags;
    if (flag != 0) {
        m_flags |= ViewFlags::kEnabled;
    } else {
        m_flags &= ~ViewFlags::kEnabled;
    }
    // Setting the state it already has changes nothing and causes no redraw.
    if (before == m_flags) {
        return;
    }
    // A plain button loses its pressed and latched state on any change, whether enabled or
    // disabled. Toggles and group members keep theirs, since for them it is a lasting choice.
    if ((m_flags & (ViewFlags::kToggle | ViewFlags::kGroupMember)) == 0) {
        m_flags &= ~(ViewFlags::kPressed | ViewFlags::kLatched);
    }
    Refresh();
}

void CView::PlaceWithSprite(ovgl::IMemoryAllocator* allocator, int32_t id, uint32_t priority, CView* parent,
                            const Rect& rect)
{
    // Allocator and priority are set before CreateSprite, which reads both. The parent link is
    // set, but the view is not added to the parent's child list.
    m_allocator = allocator;
    m_id = id;
    m_priority = priority;
    SetParent(parent);
    Place(rect);
    CreateSprite(Rect{0, 0, rect.w, rect.h});
}

Rect CView::GetAbsoluteRect() const
{
    const FieldPoint at = GetAbsolutePosition();
    return Rect{at.x, at.y, m_w, m_h};
}

int CView::ContainsPoint(const FieldPoint& point) const
{
    if (m_w == 0 || m_h == 0) {
        return 0;
    }
    const FieldPoint at = GetAbsolutePosition();
    // Both edges are inclusive: a view at x 10 with width 5 covers 10 to 14.
    return point.x >= at.x && point.x <= at.x + m_w - 1 && point.y >= at.y && point.y <= at.y + m_h - 1 ? 1 : 0;
}

// Offers the event to the view and then to its ancestors. All of them get the same object, so a
// change made by one handler is seen by the next. The view's parent and flags are read after
// OnEvent returns, so a handler must not destroy the view it runs on.
void DispatchViewEvent(CView* view, ViewEvent& event)
{
    for (int depth = 0; view != nullptr && view->TakesInput() && depth < kMaxDepth; ++depth) {
        view->OnEvent(event);
        if (view->m_parent == nullptr || (view->m_flags & ViewFlags::kPassEvents) == 0) {
            return;
        }
        view = view->GetParentView();
    }
}

FieldPoint GetCursorClientPos()
{
    host::Point p;
    if (!host::GetCursorPos(&p)) {
        // A failed query gives (-1, -1), but a cursor just outside the client area can give the
        // same values, so they are no sure sign of failure.
        return FieldPoint{-1, -1};
    }
    host::ScreenToClient(GetMainWindow(), &p);
    return FieldPoint{p.x, p.y};
}
