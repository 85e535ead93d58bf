/*
 * Turns touch contacts into pan messages and lets the pan slide on after the finger lifts.
 * ProcessTouchPoint feeds the manipulation processor, whose sink writes the translation into
 * m_state, and the same call then copies it into the message. When that processor completes,
 * OnCompleted hands its velocity to the inertia processor and starts a timer, and StepInertia
 * reports the slide step by step in the same way. Initialize must succeed first, since it connects
 * the sinks that carry the deltas.
 */
#include "ui/view/touch_manipulator.h"

#include <algorithm>
#include <cmath>

#include "host/input.h"
#include "host/window.h"
#include "ui/view/view_event.h"

void CManipulationEventSink::ManipulationStarted(float, float)
{
    // The inertia run reports its own start on its first step; that must not stop it.
    if (m_isInertia == 0) {
        m_owner->OnStarted();
    }
}

void CManipulationEventSink::ManipulationDelta(const host::ManipulationDelta& delta)
{
    m_owner->OnDelta(delta);
}

void CManipulationEventSink::ManipulationCompleted(float, float, float, float)
{
    m_owner->OnCompleted(m_isInertia);
}

TouchManipulator::TouchManipulator(host::WindowHandle window, ovgl::IMemoryAllocator* allocator)
    : m_window(window), m_allocator(allocator)
{
    m_state.window = window;
}

int TouchManipulator::Initialize()
{
    if (m_window == nullptr) {
        return 0;
    }
    // The lower bound of 1 keeps the division defined. At 192 dpi the scale is 0.5, so a contact
    // at x 301 becomes 150.5 and is cut to 150.
    const float dpi = float(std::max(host::GetWindowDpi(m_window), 1));
    m_scaleX = 96.0f / dpi;
    m_scaleY = 96.0f / dpi;
    m_manipulation.SetSink(&m_manipulationSink);
    m_inertia.SetSink(&m_inertiaSink);
    m_inertiaRunning = 0;
    return 1;
}

// A new touch stops a slide that is still running; otherwise its timer steps would go on moving
// the view under the finger.
void TouchManipulator::OnStarted()
{
    m_inertiaRunning = 0;
    host::KillTimer(m_window, kInertiaTimerId);
    m_state.originX = m_state.nextX;
    m_state.originY = m_state.nextY;
}

void TouchManipulator::OnDelta(const host::ManipulationDelta& delta)
{
    m_state.x = delta.x;
    m_state.y = delta.y;
    m_state.deltaX = delta.translationDeltaX;
    m_state.deltaY = delta.translationDeltaY;
    // Deltas add up: from an origin of 100, a delta of 5 gives 105, which is the origin for the
    // next delta and the starting point of the inertia run.
    m_state.nextX = m_state.originX + m_state.deltaX;
    m_state.nextY = m_state.originY + m_state.deltaY;
    m_state.originX = m_state.nextX;
    m_state.originY = m_state.nextY;
}

void TouchManipulator::OnCompleted(int isInertia)
{
    if (isInertia == 0) {
        StartInertia();
        m_inertiaRunning = 1;
        host::SetTimer(m_window, kInertiaTimerId, kInertiaStepMs);
        return;
    }
    m_inertiaRunning = 0;
    host::KillTimer(m_window, kInertiaTimerId);
}

int TouchManipulator::StartInertia()
{
    // The chain stops at the first value the processor refuses. The velocities are those the
    // manipulation processor holds as the finger lifts.
    const bool ok = m_inertia.put_DesiredDeceleration(kDeceleration) && m_inertia.put_InitialOriginX(m_state.originX) &&
                    m_inertia.put_InitialOriginY(m_state.originY) &&
                    m_inertia.put_InitialVelocityX(m_manipulation.GetVelocityX()) &&
                    m_inertia.put_InitialVelocityY(m_manipulation.GetVelocityY());
    return ok ? 1 : 0;
}

int TouchManipulator::ProcessTouchPoint(const host::TOUCHINPUT& contact, InputMessage& message, int result)
{
    result = 0;
    if ((contact.dwFlags & TOUCHEVENTF_DOWN) != 0) {
        ++m_contactCount;
    }
    // The count rises before this test and falls after it, so the last lift is still processed
    // while a move or lift with no contact down is ignored.
    if (m_contactCount == 0) {
        return result;
    }
    if ((contact.dwFlags & TOUCHEVENTF_UP) != 0) {
        --m_contactCount;
    }
    const float sx = std::trunc(m_scaleX * float(contact.x));
    const float sy = std::trunc(m_scaleY * float(contact.y));
    // The sink fills these during the Process calls below. Without the reset, a second finger's
    // move would repeat the previous pan.
    m_state.deltaX = m_state.deltaY = 0.0f; // a contact that makes no delta moves nothing
    if ((contact.dwFlags & TOUCHEVENTF_DOWN) != 0) {
        if (m_manipulation.ProcessDownWithTime(contact.dwID, sx, sy, contact.dwTime)) {
            m_activeContact = int32_t(contact.dwID);
        }
        message.flags = kGestureBegin;
    } else if ((contact.dwFlags & TOUCHEVENTF_MOVE) != 0 && int32_t(contact.dwID) == m_activeContact) {
        m_manipulation.ProcessMoveWithTime(contact.dwID, sx, sy, contact.dwTime);
        message.flags = 0;
    } else if ((contact.dwFlags & TOUCHEVENTF_UP) != 0 && int32_t(contact.dwID) == m_activeContact) {
        if (m_manipulation.ProcessUpWithTime(contact.dwID, sx, sy, contact.dwTime)) {
            m_activeContact = -1;
        }
        message.flags = kGestureEnd;
    }
    message.x = int32_t(m_state.deltaX);
    message.y = int32_t(m_state.deltaY);
    return 4;
}

int TouchManipulator::StepInertia(InputMessage& message, int result)
{
    if (m_inertiaRunning != 1) {
        return result;
    }
    m_state.deltaX = m_state.deltaY = 0.0f;
    bool completed = false;
    if (!m_inertia.Process(&completed)) {
        completed = true; // nothing to run: end the slide rather than step it forever
        // The failed step cannot be relied on to report completion, so the flag and the timer are
        // cleared directly.
        OnCompleted(1);
    }
    message.flags = completed ? (kGestureInertia | kGestureEnd) : kGestureInertia;
    message.x = int32_t(m_state.deltaX);
    message.y = int32_t(m_state.deltaY);
    return 4;
}

void SnapPanToAxis(int32_t* dx, int32_t* dy)
{
    // 64 bits hold both the negated lowest int32_t and the product with ten.
    const int64_t ax = *dx < 0 ? -int64_t(*dx) : *dx, ay = *dy < 0 ? -int64_t(*dy) : *dy;
    // The comparison is strict: (50, 4) becomes (50, 0), while (50, 5) keeps both parts.
    if (ay * 10 < ax) {
        *dy = 0;
    } else if (ax * 10 < ay) {
        *dx = 0;
    }
}
