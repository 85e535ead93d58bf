/*
 * Keeps track of open windows, the active window and view timers for the display manager, and
 * finds the view that input belongs to. Opening, closing and activating go through SendActivation,
 * so the window losing the role hears of it before the next one gains it. The open-window list has
 * no gaps and keeps the order of opening; its first slot supplies the next active window after a
 * close. FindTargetView starts at the input root or active window and descends through FindViewAt
 * and FindViewInChildren. The manager holds plain view pointers, which ForgetView clears.
 */
#include "ui/view/window_stack.h"

#include <cstdlib>

#include "host/clock.h"
#include "ui/view/display_manager.h"
#include "ui/view/view.h"

namespace {

void SendActivation(CView* view, int32_t code)
{
    ViewEvent event;
    event.code = code;
    event.time = host::TimeGetTime();
    DispatchViewEvent(view, event);
}

} // namespace

// A default ViewTimer stands for a free slot; the timer functions recognise one by the id -1.
void CQorvuDisplayManager::InitViewState()
{
    m_activeWindow = nullptr;
    m_inputRoot = nullptr;
    m_hoverView = nullptr;
    m_pressedView = nullptr;
    m_gestureView = nullptr;
    m_gestureArgument = 0;
    m_gestureAnchor = FieldPoint();
    m_gesturePoint = FieldPoint();
    for (CView*& slot : m_openWindows) {
        slot = nullptr;
    }
    for (ViewTimer& timer : m_viewTimers) {
        timer = ViewTimer();
    }
    m_lastInput = InputMessage();
    m_lastAnimateTime = 0;
    m_lastTouchUpTime = 0;
    m_inputFlags = 0;
}

void CQorvuDisplayManager::OpenWindow(CView* view)
{
    if (view == nullptr) {
        return;
    }
    if (m_activeWindow != nullptr) {
        SendActivation(m_activeWindow, kEventDeactivated);
    }
    m_activeWindow = view;
    view->AttachSprites();
    // Takes the first free slot, which is the end of the list because removal closes gaps. When
    // the list is full the window still becomes active but is not entered, so AnimateWindows does
    // not reach it.
    for (CView*& slot : m_openWindows) {
        if (slot == nullptr) {
            slot = view;
            break;
        }
    }
    SendActivation(view, kEventActivated);
    view->Refresh();
}

void CQorvuDisplayManager::CloseWindow(CView* view)
{
    if (view == nullptr) {
        return;
    }
    if (view == m_activeWindow) {
        SendActivation(view, kEventDeactivated);
        m_activeWindow = nullptr;
    }
    // Removed before a successor is chosen, so the closing window cannot be picked again. With A,
    // B and C open and C active, closing C leaves A, B and activates A.
    RemoveOpenWindow(view);
    view->DetachSprites();
    if (m_activeWindow == nullptr && m_openWindows[0] != nullptr) {
        m_activeWindow = m_openWindows[0];
        SendActivation(m_activeWindow, kEventActivated);
    }
}

void CQorvuDisplayManager::ActivateWindow(CView* view)
{
    if (view == m_activeWindow) {
        return;
    }
    if (m_activeWindow != nullptr) {
        SendActivation(m_activeWindow, kEventDeactivated);
    }
    m_activeWindow = view;
    if (view != nullptr) {
        SendActivation(view, kEventActivated);
        view->Refresh();
    }
}

// Returns the slot the view was in, or kOpenWindowSlots when it is not listed. Later entries move
// down one place, so an empty first slot means that no window is listed.
int CQorvuDisplayManager::RemoveOpenWindow(CView* view)
{
    for (int i = 0; i < kOpenWindowSlots; ++i) {
        if (m_openWindows[i] == view) {
            for (int j = i; j + 1 < kOpenWindowSlots; ++j) {
                m_openWindows[j] = m_openWindows[j + 1];
            }
            m_openWindows[kOpenWindowSlots - 1] = nullptr;
            return i;
        }
    }
    return kOpenWindowSlots;
}

void CQorvuDisplayManager::AnimateWindows()
{
    const uint32_t now = host::TimeGetTime();
    // The first call has no earlier time to measure from and passes 0 seconds; afterwards a gap of
    // 33 ms gives 0.033. The unsigned difference stays right when the millisecond clock wraps.
    const float seconds = m_lastAnimateTime == 0 ? 0.0f : float(double(now - m_lastAnimateTime) / 1000.0);
    for (int i = 0; i < kOpenWindowSlots; ++i) {
        // Read each time: a window may close another while it animates.
        if (CView* window = m_openWindows[i]) {
            window->Animate(seconds);
        }
    }
    m_lastAnimateTime = now;
}

void CQorvuDisplayManager::SetViewTimer(CView* view, int32_t id, int32_t interval)
{
    if (view == nullptr) {
        return; // firing it would have no view to call
    }
    // An existing timer keeps its due time; the new interval counts from its next firing. For a
    // new timer without a free slot nothing is set.
    if (ViewTimer* timer = FindViewTimer(view, id)) {
        timer->interval = interval;
        return;
    }
    for (ViewTimer& timer : m_viewTimers) {
        if (timer.id == -1) {
            timer.id = id;
            timer.interval = interval;
            timer.due = host::TimeGetTime() + uint32_t(interval);
            timer.view = view;
            return;
        }
    }
}

void CQorvuDisplayManager::KillViewTimer(CView* view, int32_t id)
{
    if (view == nullptr) {
        return;
    }
    for (ViewTimer& timer : m_viewTimers) {
        // An id of -1 asks for all timers of the view.
        if (timer.id != -1 && timer.view == view && (id == -1 || timer.id == id)) {
            timer = ViewTimer();
        }
    }
}

ViewTimer* CQorvuDisplayManager::FindViewTimer(CView* view, int32_t id)
{
    if (view == nullptr || id == -1) {
        return nullptr;
    }
    for (ViewTimer& timer : m_viewTimers) {
        if (timer.id == id && timer.view == view) {
            return &timer;
        }
    }
    return nullptr;
}

void CQorvuDisplayManager::FireViewTimers()
{
    for (ViewTimer& timer : m_viewTimers) {
        if (timer.id == -1 || timer.view == nullptr) {
            continue;
        }
        const uint32_t now = host::TimeGetTime();
        if (timer.due >= now) {
            continue;
        }
        // Intervals of 1 or less divide by 1, which rules out a division by zero.
        const uint32_t d = timer.interval <= 1 ? 1u : uint32_t(timer.interval);
        // Missed periods are reported in one call: due at 1000 with interval 100, a call at 1250
        // passes 250 / 100 + 1 = 3 periods, and the next due time becomes 1300, still on the
        // original grid.
        const uint32_t periods = (now - timer.due) / d + 1;
        const int32_t id = timer.id;
        CView* view = timer.view;
        const uint32_t due = timer.due;
        view->OnTimer(id, periods);
        // The interval is read again, so a handler that changed it moves its own next due time. A slot
        // the handler killed or filled anew keeps what the handler left in it.
        if (timer.id == id && timer.view == view && timer.due == due) {
            timer.due = due + uint32_t(timer.interval) * periods;
        }
    }
}

void CQorvuDisplayManager::OpenScreenLayer()
{
    if (m_activeWindow != nullptr) {
        SendActivation(m_activeWindow, kEventDeactivated);
        m_activeWindow = nullptr;
    }
    PushScreenLayer();
}

void CQorvuDisplayManager::CloseScreenLayer()
{
    // Clearing the active window matters for the last step: ActivateWindow returns early for the
    // window that is already active, so the first open window would otherwise get no activated
    // event.
    if (m_activeWindow != nullptr) {
        SendActivation(m_activeWindow, kEventDeactivated);
        m_activeWindow = nullptr;
    }
    PopScreenLayer();
    ActivateWindow(m_openWindows[0]);
}

void CQorvuDisplayManager::ForgetView(CView* view)
{
    // The check also protects the loop below: RemoveOpenWindow would keep finding a null in the
    // emptied last slot, and the loop would not end.
    if (view == nullptr) {
        return;
    }
    if (m_hoverView == view) {
        m_hoverView = nullptr;
    }
    if (m_pressedView == view) {
        m_pressedView = nullptr;
    }
    if (m_gestureView == view) {
        m_gestureView = nullptr;
    }
    if (m_inputRoot == view) {
        m_inputRoot = nullptr;
    }
    // Unlike CloseWindow, this sends no event and picks no successor.
    if (m_activeWindow == view) {
        m_activeWindow = nullptr;
    }
    if (m_startupDialog == view) {
        m_startupDialog = nullptr;
    }
    // Repeats because OpenWindow does not check whether a view is already listed, so it may occupy
    // several slots.
    while (RemoveOpenWindow(view) != kOpenWindowSlots) {
    }
    KillViewTimers(view);
}

CView* CQorvuDisplayManager::FindTargetView(const InputMessage& message, int pointFlag)
{
    CView* root = m_inputRoot != nullptr ? m_inputRoot : m_activeWindow;
    if (root == nullptr) {
        return nullptr;
    }
    // While a view is pressed it receives the input wherever the point is, for example when a drag
    // leaves it.
    if (m_pressedView != nullptr) {
        return m_pressedView;
    }
    const FieldPoint p = pointFlag == 1 ? FieldPoint{message.x, message.y} : GetCursorClientPos();
    if (p.x >= 0 && p.y >= 0 && p.x < GetScreenWidth() && p.y < GetScreenHeight()) {
        CView* v = FindViewAt(root, p);
        if (v != nullptr) {
            return v;
        }
        // Keys and other messages without a point of their own go to the root when no view lies
        // under the cursor. A click that hits nothing gets there only through the kCatchesInput
        // test below.
        if (pointFlag != 1) {
            return root;
        }
    }
    if (root->IsWindow() != 0 && (root->m_flags & ViewFlags::kCatchesInput) != 0) {
        return root;
    }
    return nullptr;
}

CView* FindViewAt(CView* view, const FieldPoint& point)
{
    if (view == nullptr || !view->TakesInput()) {
        return nullptr;
    }
    if (view->m_firstChild == nullptr) {
        return view->HitTest(point) != 0 ? view : nullptr;
    }
    // Not pruned by the view's own hit test: a view tested by its picture's alpha is not hit where the
    // picture is clear, but its children have tests of their own, and a button over a clear pixel of
    // its window must still take the click. FindViewInChildren keeps to the view's rectangle and
    // counts the view itself only where it is hit.
    return FindViewInChildren(view, point);
}

CView* FindViewInChildren(CView* view, const FieldPoint& point)
{
    if (view->ContainsPoint(point) == 0) {
        return nullptr;
    }
    CQorvuDisplayManager* display = GetDisplayManager();
    CView* pressed = display != nullptr ? display->GetPressedView() : nullptr;
    // A hit inside a child's subtree is above the view itself, whatever their priorities: a screen
    // of a high priority must not swallow the clicks of a window it holds. Subtrees compete by priority.
    CView* self = view->HitTest(point) != 0 ? view : nullptr;
    CView* best = nullptr;
    // Children are in ascending priority order, so walking back from the last one tests the
    // highest priority first.
    for (CView* child = view->m_lastChild; child != nullptr; child = child->m_previousSibling) {
        if (!child->TakesInput()) {
            continue;
        }
        if (child->m_firstChild != nullptr) {
            CView* r = FindViewInChildren(child, point);
            if (r != nullptr && r == pressed) {
                return r;
            }
            // Compares the priorities of the views that were hit, not of the children holding
            // them. On a tie the later one visited, which is the earlier sibling, wins.
            if (r != nullptr && (best == nullptr || !(best->m_priority > r->m_priority))) {
                best = r;
            }
        } else if (child->HitTest(point) != 0) {
            return child;
        }
    }
    return best != nullptr ? best : self;
}

// Straightens a nearly horizontal or vertical pan by dropping the smaller part when the other is
// more than ten times as large: (50, 4) becomes (50, 0), while (50, 5) stays as it is.
FieldPoint SnapPanDelta(const FieldPoint& delta)
{
    FieldPoint out = delta;
    const uint32_t ax = uint32_t(std::abs(delta.x));
    const uint32_t ay = uint32_t(std::abs(delta.y));
    if (ax > 10 * ay) {
        out.y = 0;
    } else if (ay > 10 * ax) {
        out.x = 0;
    }
    return out;
}

int IsHoverView(const CView* view)
{
    CQorvuDisplayManager* display = GetDisplayManager();
    return display != nullptr && view != nullptr && display->GetHoverView() == view ? 1 : 0;
}

// Without an input root nothing is modal and the answer is 0. Otherwise the parent chain is
// searched for the root; the root itself counts as inside, and a null view as outside.
int IsOutsideModalView(const CView* view)
{
    CQorvuDisplayManager* display = GetDisplayManager();
    const CView* root = display != nullptr ? display->GetInputRoot() : nullptr;
    if (root == nullptr) {
        return 0;
    }
    for (const CView* v = view; v != nullptr; v = v->GetParentView()) {
        if (v == root) {
            return 0;
        }
    }
    return 1;
}
