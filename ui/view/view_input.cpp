/*
 * Turns window messages into calls on views for the display manager. HandleInputMessage fills an
 * InputMessage, decodes gestures, touches and inertia timer ticks into it, gets the receiving view
 * from FindTargetView, sends leave and enter calls when that view changes, and hands the message
 * to DispatchInput. Gestures and touches span several messages, so the gesture view, the anchor,
 * the last argument and the two-finger bit in m_inputFlags carry over between them. The other
 * functions set up what the window receives: gesture configuration, touch registration, the pen
 * service property and the touch manipulator.
 */
#include "ui/view/view_input.h"

#include <cmath>
#include <new>

#include "host/clock.h"
#include "host/events.h"
#include "host/input.h"
#include "host/window.h"
#include "ovgl/memory_allocator.h"
#include "platform/main_window.h"
#include "platform/shell_port.h"
#include "ui/view/display_manager.h"
#include "ui/view/touch_manipulator.h"
#include "ui/view/view.h"

namespace {

constexpr uint32_t kGestureZoom = GID_ZOOM, kGesturePan = GID_PAN, kGestureRotate = GID_ROTATE,
                   kGestureTwoFingerTap = GID_TWOFINGERTAP, kGesturePressAndTap = GID_PRESSANDTAP;
// Results of the touch path, which DispatchInput turns into OnGesturePan or OnTwoFingerTouch. For
// WM_GESTURE the same r holds a gesture id, so its value has a meaning only together with the
// message number.
constexpr int kDecodedTouchPan = 4;
constexpr int kDecodedTwoFingerTouch = 8;
// The rotate argument that stands for no rotation (angle 0).
constexpr uint32_t kNoRotationArgument = 32768;
// Mouse moves this long after a touch-made release are the cursor jumping, not the user.
constexpr uint32_t kTouchMoveQuietMs = 500;
// A bound on the cursor display count loops.
constexpr int kMaxCursorSteps = 64;

// Maps an argument of 0 to 65535 linearly onto about -2 pi to 2 pi radians: 0 gives -6.283, 49151
// gives about 3.14, and 32768 lands within 0.0001 of zero.
double RotationAngle(uint32_t argument)
{
    return double(argument) / 65535.0 * 4.0 * 3.14159265 - 6.2831853;
}

FieldPoint ToClient(host::Point screen)
{
    host::ScreenToClient(GetMainWindow(), &screen);
    return FieldPoint{screen.x, screen.y};
}

// The signature of pen and touch input sits in the upper 24 bits of the extra info; the low byte
// varies and is masked out.
bool IsFromTouch()
{
    return (host::GetMessageExtraInfo() & 0xFFFFFF00u) == kTouchMessageSignature;
}

// ShowCursor moves a display count by one per call, and the cursor shows while it is 0 or more.
// Hiding from a count of 2 thus takes three calls (1, 0, -1). The step bound ends the loop if the
// count does not get there.
void ShowCursorUntil(bool show)
{
    for (int i = 0; i < kMaxCursorSteps; ++i) {
        const int count = host::ShowCursor(show);
        if (show ? count >= 0 : count < 0) {
            return;
        }
    }
}

} // namespace

int IsKeyDown(int code)
{
    return ShellIsKeyDown(code);
}

int IsAnyKeyDown()
{
    return ShellIsAnyKeyDown();
}

// The casts to int16_t keep the sign, which matters on monitors left of or above the primary one:
// 0x0064FFF6 is the screen point (-10, 100), not (65526, 100).
FieldPoint ScreenPointsToClient(uint32_t packed)
{
    return ToClient(host::Point{int16_t(packed & 0xFFFF), int16_t(packed >> 16)});
}

void CQorvuDisplayManager::HandleInputMessage(uint32_t number, uintptr_t wParam, intptr_t lParam)
{
    InputMessage message;
    message.message = number;
    message.wParam = wParam;
    message.lParam = lParam;
    int pointFlag = 0;
    // Move and button messages carry client coordinates in lParam. The wheel message lies just
    // above this range and carries screen coordinates, so pointFlag stays 0 for it and
    // FindTargetView reads the cursor instead.
    if (number >= WM_MOUSEMOVE && number <= WM_MBUTTONDBLCLK) {
        message.x = GET_X_LPARAM(lParam);
        message.y = GET_Y_LPARAM(lParam);
        pointFlag = 1;
    } else if (number == WM_GESTURENOTIFY) {
        if (const auto* notify = reinterpret_cast<const host::GESTURENOTIFYSTRUCT*>(lParam)) {
            const FieldPoint p = ToClient(host::Point{notify->ptsLocation.x, notify->ptsLocation.y});
            message.x = p.x;
            message.y = p.y;
        }
        pointFlag = 1;
    }
    int r = 0;
    if (number == WM_GESTURE) {
        r = DecodeGesture(message);

        // The first message of a zoom, pan or rotation decodes to 0 and ends here, after choosing
        // the view at the cursor as gesture view. Later steps go to that view even when the
        // fingers have left it. If no view is found, the earlier choice stays.
        if (r == 0) {
            if (CView* v = FindTargetView(message, pointFlag)) {
                m_gestureView = v;
            }
            return;
        }
    } else if (number == WM_TOUCH) {
        r = DecodeTouch(message);
        if (r == 0) {
            return;
        }
    } else if (number == WM_TIMER) {
        if (m_touchManipulator == nullptr) {
            return;
        }
        r = m_touchManipulator->StepInertia(message, 0);
        if (r == 0) {
            return;
        }
    }
    // Stored after decoding, so it holds the decoded values; messages that returned above leave
    // the previous input in place.
    m_lastInput = message;
    CView* v = FindTargetView(message, pointFlag);
    if (v != m_hoverView) {
        // The old view is still the hover view during OnMouseLeave, and the new one already is
        // during OnMouseEnter, so IsHoverView answers 1 for the view being called in both.
        if (CView* old = m_hoverView) {
            old->OnMouseLeave();
        }
        m_hoverView = v;
        if (v != nullptr) {
            v->OnMouseEnter();
        }
    }
    // Also runs with a null view: ConfigureGestures then falls back on a setting in m_inputFlags.
    if (number == WM_GESTURENOTIFY) {
        ConfigureGestures(v, message);
    }
    // FindTargetView can return the pressed view or the root without looking at kTakesInput, so
    // the flag is tested here.
    if (v != nullptr && v->TakesInput()) {
        DispatchInput(v, message, number, r);
    }
}

void CQorvuDisplayManager::DispatchInput(CView* target, InputMessage& message, uint32_t number, int r)
{
    // Held input is dropped, not queued. Hover changes and gesture configuration have already
    // happened by now.
    if ((m_inputFlags & InputFlagBits::kInputHeld) != 0) {
        return;
    }
    switch (number) {
    case WM_KEYDOWN:
        target->OnKeyDown(message);
        break;
    case WM_KEYUP:
        target->OnKeyUp(message);
        break;
    case WM_CHAR:
        target->OnChar(message);
        break;
    case WM_SYSKEYDOWN:
        target->OnSysKeyDown(message);
        break;
    case WM_SYSKEYUP:
        target->OnSysKeyUp(message);
        break;
    case WM_TIMER:
    case WM_TOUCH:
        if (r == kDecodedTouchPan) {
            target->OnGesturePan(message);
        } else if (r == kDecodedTwoFingerTouch) {
            target->OnTwoFingerTouch(message);
        }
        break;
    case WM_GESTURE:
        // The gesture view receives the step, not target; target merely had to exist and take
        // input for control to get here.
        if (CView* g = m_gestureView) {
            switch (uint32_t(r)) {
            case kGestureZoom:
                g->OnGestureZoom(message);
                break;
            case kGesturePan:
                g->OnGesturePan(message);
                break;
            case kGestureRotate:
                g->OnGestureRotate(message);
                break;
            case kGestureTwoFingerTap:
                g->OnGestureTwoFingerTap(message);
                break;
            case kGesturePressAndTap:
                g->OnGesturePressAndTap(message);
                break;
            default:
                break;
            }
        }
        // Press-and-tap is reported on its begin message, so its gesture view is released at once
        // rather than on an end flag.
        if ((message.flags & kGestureEnd) != 0 || uint32_t(r) == kGesturePressAndTap) {
            m_gestureView = nullptr;
        }
        break;
    case WM_GESTURENOTIFY:
        target->OnGestureNotify(message);
        break;
    case WM_MOUSEMOVE:
        message.flags = IsFromTouch() ? 1 : 0;
        // With a touch release at 10000, moves are dropped up to 10499 and delivered from 10500
        // on. The hover view has been updated even for a dropped move.
        if (host::TimeGetTime() < m_lastTouchUpTime + kTouchMoveQuietMs) {
            break;
        }
        target->OnMouseMove(message);
        break;
    case WM_LBUTTONDOWN:
        message.flags = IsFromTouch() ? 1 : 0;
        target->OnLButtonDown(message);
        break;
    case WM_LBUTTONUP:
        message.flags = IsFromTouch() ? 1 : 0;
        target->OnLButtonUp(message);
        // The clock is read after the handler returns, so a slow handler does not use up the quiet
        // time.
        if (message.flags != 0) {
            m_lastTouchUpTime = host::TimeGetTime();
        }
        break;
    case WM_LBUTTONDBLCLK:
        target->OnLButtonDblClk(message);
        break;
    case WM_RBUTTONDOWN:
        target->OnRButtonDown(message);
        break;
    case WM_RBUTTONUP:
        target->OnRButtonUp(message);
        break;
    case WM_RBUTTONDBLCLK:
        target->OnRButtonDblClk(message);
        break;
    case WM_MOUSEWHEEL:
        target->OnMouseWheel(message);
        break;
    default:
        break;
    }
}

// Called for the notification that precedes a gesture, so the choice can depend on the view under
// the fingers and applies to the gesture about to start.
void CQorvuDisplayManager::ConfigureGestures(CView* target, const InputMessage& message)
{
    const FieldPoint p{message.x, message.y};
    const int wants = target != nullptr ? target->WantsGestures(p)
                                        : ((m_inputFlags & InputFlagBits::kViewsTakeGestures) != 0 ? 1 : 0);
    const bool inside = GetScreenWidth() > 0 && GetScreenHeight() > 0 && p.x >= 0 && p.y >= 0 &&
                        p.x <= GetScreenWidth() - 1 && p.y <= GetScreenHeight() - 1;
    if (wants != 0 && inside) {
        // Id 0 with GC_ALLGESTURES is the single-entry form that enables the whole set of
        // gestures.
        const host::GESTURECONFIG all{0, GC_ALLGESTURES, 0};
        host::SetGestureConfig(GetMainWindow(), 0, 1, &all, sizeof(host::GESTURECONFIG));
        return;
    }
    // Over a view that takes no gestures a one-finger drag stays mouse input.
    const host::GESTURECONFIG entries[] = {
        {GID_ZOOM, 1, 0}, {GID_PAN, 0, 1}, {GID_ROTATE, 1, 0}, {GID_PRESSANDTAP, 1, 0}, {GID_TWOFINGERTAP, 1, 0},
    };
    host::SetGestureConfig(GetMainWindow(), 0, 5, entries, sizeof(host::GESTURECONFIG));
}

// Returns the gesture's id when there is a step to deliver, otherwise 0. A begin message just
// records the starting point or argument, against which the next step is measured.
int CQorvuDisplayManager::DecodeGesture(InputMessage& message)
{
    host::GESTUREINFO info;
    if (!host::GetGestureInfo(message.lParam, &info)) {
        return 0;
    }
    const FieldPoint p = ToClient(host::Point{info.ptsLocation.x, info.ptsLocation.y});
    const uint32_t a = uint32_t(info.ullArguments & 0xFFFFFFFFu);
    const int32_t flags = int32_t(info.dwFlags);
    host::WindowHandle window = GetMainWindow();
    int result = 0;
    switch (info.dwID) {
    case kGestureZoom:
        if (flags == kGestureBegin) {
            m_gestureArgument = a;
            m_gestureAnchor = p;
            break;
        }
        m_gesturePoint = p;
        // The zoom centre is the midpoint between the previous gesture point and the current one.
        message.x = (m_gestureAnchor.x + p.x) / 2;
        message.y = (m_gestureAnchor.y + p.y) / 2;
        // The factor is relative to the previous step because the argument is replaced below:
        // distances 200, 300, 330 give 1.5, then 1.1. A stored 0 would divide by zero and counts
        // as no zoom.
        message.real = m_gestureArgument != 0 ? float(a) / float(m_gestureArgument) : 1.0f;
        message.flags = flags;
        host::InvalidateRect(window, nullptr, true);
        m_gestureAnchor = p;
        m_gestureArgument = a;
        result = int(kGestureZoom);
        break;
    case kGesturePan:
        if (flags == kGestureBegin) {
            m_gestureAnchor = p;
            break;
        }
        m_gesturePoint = p;
        // A delta, not a position: from (100, 100) to (110, 95) gives (10, -5). The anchor then
        // moves along, so handlers can add up the deltas.
        message.x = p.x - m_gestureAnchor.x;
        message.y = p.y - m_gestureAnchor.y;
        // The cursor is hidden while the finger drags and comes back once inertia starts or the
        // pan ends.
        ShowCursorUntil((flags & (kGestureInertia | kGestureEnd)) != 0);
        message.flags = flags;
        m_gestureAnchor = p;
        result = int(kGesturePan);
        break;
    case kGestureRotate:
        if (flags == kGestureBegin) {
            // From no rotation: a zero here would make the first change a whole turn too large.
            m_gestureArgument = kNoRotationArgument;
            break;
        }
        message.x = p.x;
        message.y = p.y;
        message.real = float(RotationAngle(a) - RotationAngle(m_gestureArgument));
        message.flags = flags;
        host::InvalidateRect(window, nullptr, true);
        m_gestureArgument = a;
        result = int(kGestureRotate);
        break;
    case kGestureTwoFingerTap:
        host::InvalidateRect(window, nullptr, true);
        message.flags = flags;
        result = int(kGestureTwoFingerTap);
        break;
    case kGesturePressAndTap:
        if ((flags & kGestureBegin) != 0) {
            host::InvalidateRect(window, nullptr, true);
            result = int(kGesturePressAndTap);
        }
        message.flags = flags;
        break;
    default:
        break;
    }
    // The cases leave by break rather than return so that the gesture handle is closed on the way
    // out, also for ids not handled above.
    host::CloseGestureInfoHandle(message.lParam);
    return result;
}

int CQorvuDisplayManager::DecodeTouch(InputMessage& message)
{
    if (m_touchManipulator == nullptr || m_rootAllocator == nullptr) {
        return 0;
    }
    const int n = LOWORD(message.wParam);
    if (n <= 0) {
        host::CloseTouchInputHandle(message.lParam);
        return 0;
    }
    void* block = m_rootAllocator->AllocAligned(sizeof(host::TOUCHINPUT) * size_t(n), alignof(host::TOUCHINPUT),
                                                &ovgl::kProgramRecord);
    if (block == nullptr) {
        return 0;
    }
    host::TOUCHINPUT* points = new (block) host::TOUCHINPUT[size_t(n)];
    if (!host::GetTouchInputInfo(message.lParam, unsigned(n), points, int(sizeof(host::TOUCHINPUT)))) {
        m_rootAllocator->Free(block);
        return 0;
    }
    // Touch coordinates are hundredths of a screen pixel: 64050 becomes pixel 640 before the
    // conversion to client coordinates.
    auto toClient = [](const host::TOUCHINPUT& t) { return ToClient(host::Point{t.x / 100, t.y / 100}); };
    int r = 0;
    if (n == 1) {
        // One contact left after a two-finger touch ends that touch instead of starting a pan. The
        // remaining finger reaches the manipulator from the next message on, once the bit is
        // cleared.
        if ((m_inputFlags & InputFlagBits::kTwoFingerTouch) != 0) {
            message.flags = kGestureEnd;
            m_inputFlags &= ~InputFlagBits::kTwoFingerTouch;
            r = kDecodedTwoFingerTouch;
        } else {
            // Works on a copy, so the manipulator gets whole client pixels in place of hundredths
            // of screen pixels.
            host::TOUCHINPUT contact = points[0];
            const FieldPoint p = toClient(contact);
            contact.x = p.x;
            contact.y = p.y;
            r = m_touchManipulator->ProcessTouchPoint(contact, message, r);
        }
        r = m_touchManipulator->StepInertia(message, r);
    } else {
        const FieldPoint first = toClient(points[0]);
        const FieldPoint second = toClient(points[1]);
        // Flags run 1 for the first two-finger message, 0 for the following ones and kGestureEnd
        // when one contact remains. Contacts beyond the second are ignored.
        message.flags = (m_inputFlags & InputFlagBits::kTwoFingerTouch) == 0 ? 1 : 0;
        message.x = first.x;
        message.y = first.y;
        message.x2 = second.x;
        message.y2 = second.y;
        m_inputFlags |= InputFlagBits::kTwoFingerTouch;
        r = kDecodedTwoFingerTouch;
    }
    host::CloseTouchInputHandle(message.lParam);
    m_rootAllocator->Free(block);
    return r;
}

void CQorvuDisplayManager::ApplyTouchRegistration()
{
    host::WindowHandle window = GetMainWindow();
    if ((m_inputFlags & InputFlagBits::kTouchWindow) == 0) {
        host::UnregisterTouchWindow(window);
        return;
    }
    // On failure the bit is cleared, so m_inputFlags tells whether the window really is registered
    // for touch.
    if (!host::RegisterTouchWindow(window, 0)) {
        m_inputFlags &= ~InputFlagBits::kTouchWindow;
        host::UnregisterTouchWindow(window);
    }
}

void CQorvuDisplayManager::ApplyPenServiceProperty()
{
    // The property's bits switch features off, while the flags allow them, hence the inverted
    // tests: with neither allowed the value is 0x00010001, with both allowed 0.
    uintptr_t value = 0;
    if ((m_inputFlags & InputFlagBits::kPressAndHoldAllowed) == 0) {
        value |= 0x00000001; // press-and-hold off
    }
    if ((m_inputFlags & InputFlagBits::kFlicksAllowed) == 0) {
        value |= 0x00010000; // flicks off
    }
    host::SetProp(GetMainWindow(), "MicrosoftTabletPenServiceProperty", value);
}

// Returns 1 when a manipulator exists afterwards, so a repeated call keeps the present one.
// Without the root allocator it returns 0.
int CQorvuDisplayManager::CreateTouchManipulator()
{
    if (m_touchManipulator != nullptr || m_rootAllocator == nullptr) {
        return m_touchManipulator != nullptr ? 1 : 0;
    }
    void* block =
        m_rootAllocator->AllocAligned(sizeof(TouchManipulator), alignof(TouchManipulator), &ovgl::kProgramRecord);
    if (block == nullptr) {
        return 0;
    }
    m_touchManipulator = new (block) TouchManipulator(GetMainWindow(), m_rootAllocator);
    if (m_touchManipulator->Initialize() == 0) {
        // Without it one-finger touch panning is off, nothing else.
        DestroyTouchManipulator();
        return 0;
    }
    return 1;
}

void CQorvuDisplayManager::DestroyTouchManipulator()
{
    if (m_touchManipulator == nullptr) {
        return;
    }
    // Built by placement new in an allocator block, so the destructor is called by hand before the
    // block goes back to m_rootAllocator, which must still exist here.
    m_touchManipulator->~TouchManipulator();
    m_rootAllocator->Free(m_touchManipulator);
    m_touchManipulator = nullptr;
}
