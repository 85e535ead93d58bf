#include "ui/view/touch_manipulator.h"

#include <algorithm>
#include <cmath>

#include "host/clock.h"
#include "host/pending_gesture_input.h"
#include "ui/view/view_event.h"

namespace {

constexpr uint32_t kTouchMove = 1, kTouchDown = 2, kTouchUp = 4;
constexpr uint32_t kInertiaStepMs = 10;

} // namespace

TouchManipulator::TouchManipulator(host::WindowHandle window, ovgl::IMemoryAllocator* allocator)
    : m_window(window), m_allocator(allocator)
{
}

int TouchManipulator::Initialize()
{
    if (m_window == nullptr) {
        return 0;
    }
    m_scaleX = 96.0f / float(std::max(host::GetLogicalDpiX(m_window), 1));
    m_scaleY = 96.0f / float(std::max(host::GetLogicalDpiY(m_window), 1));
    return 1;
}

void TouchManipulator::StopInertia()
{
    if (m_inertiaRunning != 0) {
        host::KillTimer(m_window, kInertiaTimerId);
    }
    m_inertiaRunning = 0;
}

void TouchManipulator::StartInertia()
{
    m_inertiaRunning = 1;
    m_lastTime = host::TimeGetTime();
    host::SetTimer(m_window, kInertiaTimerId, kInertiaStepMs);
}

int TouchManipulator::ProcessTouchPoint(const host::TouchPoint& contact, InputMessage& message, int result)
{
    result = 0;
    if ((contact.flags & kTouchDown) != 0) {
        ++m_contactCount;
    }
    if (m_contactCount == 0) {
        return result;
    }
    if ((contact.flags & kTouchUp) != 0) {
        --m_contactCount;
    }
    const float sx = std::trunc(m_scaleX * float(contact.x));
    const float sy = std::trunc(m_scaleY * float(contact.y));
    const uint32_t now = contact.time != 0 ? contact.time : host::TimeGetTime();
    if ((contact.flags & kTouchDown) != 0) {
        StopInertia(); // a new touch catches the sliding view
        m_activeContact = int32_t(contact.id);
        m_lastX = sx;
        m_lastY = sy;
        m_deltaX = m_deltaY = 0.0f;
        m_velocityX = m_velocityY = 0.0f;
        m_lastTime = now;
        message.flags = kGestureBegin;
    } else if (int32_t(contact.id) == m_activeContact && (contact.flags & (kTouchMove | kTouchUp)) != 0) {
        m_deltaX = sx - m_lastX;
        m_deltaY = sy - m_lastY;
        m_lastX = sx;
        m_lastY = sy;
        const uint32_t dt = now - m_lastTime;
        if (dt > 0) {
            m_velocityX = m_deltaX / float(dt);
            m_velocityY = m_deltaY / float(dt);
        }
        m_lastTime = now;
        if ((contact.flags & kTouchUp) != 0) {
            m_activeContact = -1;
            message.flags = kGestureEnd;
            StartInertia();
        } else {
            message.flags = 0;
        }
    }
    message.x = int32_t(m_deltaX);
    message.y = int32_t(m_deltaY);
    return 4;
}

int TouchManipulator::StepInertia(InputMessage& message, int result)
{
    if (m_inertiaRunning == 0) {
        return result;
    }
    const uint32_t now = host::TimeGetTime();
    const float dt = float(now - m_lastTime);
    m_lastTime = now;
    const float speed = std::sqrt(m_velocityX * m_velocityX + m_velocityY * m_velocityY);
    const float slowed = std::max(speed - kDeceleration * dt, 0.0f);
    const float factor = speed > 0.0f ? slowed / speed : 0.0f;
    // Distance under constant deceleration: the mean of the old and new speed.
    m_deltaX = m_velocityX * (1.0f + factor) / 2.0f * dt;
    m_deltaY = m_velocityY * (1.0f + factor) / 2.0f * dt;
    m_velocityX *= factor;
    m_velocityY *= factor;
    const bool completed = slowed <= 0.0f;
    if (completed) {
        StopInertia();
    }
    message.flags = completed ? (kGestureInertia | kGestureEnd) : kGestureInertia;
    message.x = int32_t(m_deltaX);
    message.y = int32_t(m_deltaY);
    return 4;
}
