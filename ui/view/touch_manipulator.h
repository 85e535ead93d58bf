#pragma once

#include <cstdint>

#include "host/events.h"
#include "host/manipulation.h"

namespace host {
struct TOUCHINPUT;
}
namespace ovgl {
class IMemoryAllocator;
}
struct InputMessage;

// The last manipulation delta and the running sums, kept by the sinks.
struct ManipulationState {
    host::WindowHandle window = nullptr;
    float x = 0, y = 0;             // last reported manipulation point
    float originX = 0, originY = 0; // cumulative position
    float nextX = 0, nextY = 0;
    float deltaX = 0, deltaY = 0; // translation of the last delta
};

class TouchManipulator;

// The sink of one processor: the manipulation processor's starts the inertia run when the finger
// lifts, the inertia processor's ends it.
class CManipulationEventSink final : public host::IManipulationEvents {
public:
    CManipulationEventSink(TouchManipulator* owner, int isInertia) : m_owner(owner), m_isInertia(isInertia) {}
    void ManipulationStarted(float x, float y) override;
    void ManipulationDelta(const host::ManipulationDelta& delta) override;
    void ManipulationCompleted(float x, float y, float cumulativeX, float cumulativeY) override;

private:
    TouchManipulator* m_owner;
    int m_isInertia;
};

// One-finger touch as a pan: the active contact drives the manipulation processor, whose
// translation deltas become pan deltas; the lift starts the inertia processor, stepped by a 10 ms
// window timer until it comes to rest.
class TouchManipulator {
public:
    static constexpr uintptr_t kInertiaTimerId = 0x51A7; // unique within the main window
    static constexpr uint32_t kInertiaStepMs = 10;
    static constexpr float kDeceleration = 0.003f;

    TouchManipulator(host::WindowHandle window, ovgl::IMemoryAllocator* allocator);
    // Scales from the window's pixel density. 1 or 0.
    int Initialize();
    // One contact of a WM_TOUCH (client pixels); the result is 4 with the pan delta in the message,
    // or 0 when no contact is down.
    int ProcessTouchPoint(const host::TOUCHINPUT& contact, InputMessage& message, int result);
    // While inertia runs: one step, result 4 with flags 2 (6 when it comes to rest); else unchanged.
    int StepInertia(InputMessage& message, int result);
    // The sinks' work.
    void OnStarted();
    void OnDelta(const host::ManipulationDelta& delta);
    void OnCompleted(int isInertia);

    int32_t m_activeContact = -1;
    float m_scaleX = 1.0f, m_scaleY = 1.0f;
    int32_t m_contactCount = 0;
    host::WindowHandle m_window = nullptr;
    ovgl::IMemoryAllocator* m_allocator = nullptr;
    int32_t m_inertiaRunning = 0;
    ManipulationState m_state;

private:
    int StartInertia();

    host::ManipulationProcessor m_manipulation;
    host::InertiaProcessor m_inertia;
    CManipulationEventSink m_manipulationSink{this, 0};
    CManipulationEventSink m_inertiaSink{this, 1};
};

// A pan vector on one axis: the smaller component becomes 0 when the larger is more than ten times it.
void SnapPanToAxis(int32_t* dx, int32_t* dy);
