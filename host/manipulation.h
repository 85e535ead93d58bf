#pragma once

#include <cstdint>
#include <vector>

// The manipulation and inertia processors the host puts in place of the system's: contacts in,
// translation out through a sink. Times are TimeGetTime milliseconds, positions pixels, velocities
// pixels per millisecond and the deceleration pixels per millisecond squared.
namespace host {

struct ManipulationDelta {
    float x = 0, y = 0;                                 // the manipulation's point now
    float translationDeltaX = 0, translationDeltaY = 0; // since the previous delta
    float cumulativeTranslationX = 0, cumulativeTranslationY = 0;
    float scaleDelta = 1.0f, rotationDelta = 0.0f; // the host's processors only translate
};

class IManipulationEvents {
public:
    virtual ~IManipulationEvents() = default;
    virtual void ManipulationStarted(float x, float y) = 0;
    virtual void ManipulationDelta(const ManipulationDelta& delta) = 0;
    virtual void ManipulationCompleted(float x, float y, float cumulativeTranslationX,
                                       float cumulativeTranslationY) = 0;
};

// Follows the contacts given to it; its point is their centre. Started comes with the first
// contact down, a delta with every move that changes the centre, completed when the last contact
// is up. The sink is not owned and may be null.
class ManipulationProcessor {
public:
    void SetSink(IManipulationEvents* sink) { m_sink = sink; }
    // false for a contact already down (down) or not down (move, up).
    bool ProcessDownWithTime(uint32_t contactId, float x, float y, uint32_t time);
    bool ProcessMoveWithTime(uint32_t contactId, float x, float y, uint32_t time);
    bool ProcessUpWithTime(uint32_t contactId, float x, float y, uint32_t time);
    // Velocity of the centre over the last 100 ms of moves, pixels per ms.
    float GetVelocityX() const;
    float GetVelocityY() const;
    int ContactCount() const { return int(m_contacts.size()); }
    // Ends a running manipulation without an event.
    void CompleteManipulation();

private:
    struct Contact {
        uint32_t id = 0;
        float x = 0, y = 0;
    };
    struct Sample {
        float x = 0, y = 0;
        uint32_t time = 0;
    };
    void Centre(float* x, float* y) const;
    void AfterChange(uint32_t time, bool contactsChanged);

    IManipulationEvents* m_sink = nullptr;
    std::vector<Contact> m_contacts;
    std::vector<Sample> m_samples;
    float m_lastX = 0, m_lastY = 0;   // centre at the last event
    float m_startX = 0, m_startY = 0; // for the cumulative translation
    float m_cumulativeX = 0, m_cumulativeY = 0;
};

// Coasts from an origin at an initial velocity, slowing at the desired deceleration; each Process
// reports the step since the previous one. Started comes with the first Process, completed when
// the speed reaches 0 (Process then says completed).
class InertiaProcessor {
public:
    void SetSink(IManipulationEvents* sink) { m_sink = sink; }
    // false for a negative or non-finite value.
    bool put_DesiredDeceleration(float deceleration);
    bool put_InitialOriginX(float x);
    bool put_InitialOriginY(float y);
    bool put_InitialVelocityX(float v);
    bool put_InitialVelocityY(float v);
    // Steps to the clock now (TimeGetTime); false when nothing is set to run.
    bool Process(bool* completed);
    bool ProcessTime(uint32_t time, bool* completed);
    // Stops at once (completed is reported).
    void Complete();
    bool Running() const { return m_state == State::kRunning; }

private:
    enum class State { kReady, kRunning, kDone };
    void Position(uint32_t elapsed, float* x, float* y) const;

    IManipulationEvents* m_sink = nullptr;
    float m_deceleration = 0.003f;
    float m_originX = 0, m_originY = 0, m_velocityX = 0, m_velocityY = 0;
    State m_state = State::kReady;
    uint32_t m_startTime = 0;
    float m_lastX = 0, m_lastY = 0;
};

} // namespace host
