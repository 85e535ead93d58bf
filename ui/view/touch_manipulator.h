#pragma once

#include <cstdint>

#include "host/events.h"

namespace host {
struct TouchPoint;
}
namespace ovgl {
class IMemoryAllocator;
}
struct InputMessage;

// One-finger touch as a pan: the active contact's moves give translation deltas, and the lift
// starts an inertia run that decelerates the last velocity, stepped by a 10 ms window timer.
class TouchManipulator {
public:
    // The window timer of the inertia steps.
    static constexpr uintptr_t kInertiaTimerId = 0x51A7;
    static constexpr float kDeceleration = 0.003f; // pixels per ms²

    TouchManipulator(host::WindowHandle window, ovgl::IMemoryAllocator* allocator);
    // Scales from the window's pixel density. 1 or 0.
    int Initialize();
    // Down, move or up of one contact; the result is 4 (pan) with the delta in the message, or 0.
    int ProcessTouchPoint(const host::TouchPoint& contact, InputMessage& message, int result);
    // While inertia runs: one step, result 4 with flags 2 (6 when it ends); else the result unchanged.
    int StepInertia(InputMessage& message, int result);

    int32_t m_activeContact = -1;
    float m_scaleX = 1.0f, m_scaleY = 1.0f;
    int32_t m_contactCount = 0;
    host::WindowHandle m_window = nullptr;
    ovgl::IMemoryAllocator* m_allocator = nullptr;

    int32_t m_inertiaRunning = 0;
    float m_lastX = 0.0f, m_lastY = 0.0f;
    float m_deltaX = 0.0f, m_deltaY = 0.0f;
    float m_velocityX = 0.0f, m_velocityY = 0.0f; // pixels per ms
    uint32_t m_lastTime = 0;

private:
    void StartInertia();
    void StopInertia();
};
