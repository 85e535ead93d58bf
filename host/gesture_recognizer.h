#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/input.h"

// The gesture engine the host puts in place of the system's: fed with touch contacts and times,
// it says which gesture messages (and which mouse messages promoted from the first finger) a
// window that is not a touch window gets. It knows nothing of windows or queues, so it is tested
// on scripted touches alone. Points are screen pixels.
namespace host {

enum class TouchPhase { kDown, kMove, kUp };

struct GestureOutput {
    enum class Kind {
        kNotify,    // the first finger landed: WM_GESTURENOTIFY at point
        kGesture,   // WM_GESTURE with id, flags, point, arguments
        kMouseMove, // promoted from the first finger, at point
        kMouseDown,
        kMouseUp,
    };
    Kind kind = Kind::kGesture;
    uint32_t id = 0;    // GID_*
    uint32_t flags = 0; // GF_*
    Point point;
    uint64_t arguments = 0;
    uint32_t time = 0;
};

class GestureRecognizer {
public:
    // Movement of a finger before it pans, or of the fingers' distance before they zoom.
    static constexpr int kMoveThreshold = 8;
    // Turn of two fingers before they rotate, in radians.
    static constexpr double kRotateThreshold = 0.15;
    // A finger held still this long becomes the mouse button held down.
    static constexpr uint32_t kHoldTime = 500;
    // A tap lasts at most this long (two-finger tap, the tap of press and tap).
    static constexpr uint32_t kTapTime = 300;
    // Press and tap: the first finger was down at least this long before the second.
    static constexpr uint32_t kPressBeforeTap = 150;
    // Inertia of a pan: steps every 15 ms, slowing by 0.003 px/ms^2, from a lift faster than
    // 0.1 px/ms.
    static constexpr uint32_t kInertiaStep = 15;
    static constexpr double kDeceleration = 0.003, kMinInertiaSpeed = 0.1;

    // SetGestureConfig: the ids given change, the others keep theirs.
    void Configure(const GESTURECONFIG* configs, unsigned count);
    bool Wants(uint32_t gestureId) const;

    void Touch(TouchPhase phase, uint32_t contactId, Point point, uint32_t time, std::vector<GestureOutput>* out);
    // Time passing: hold time-outs and inertia steps that fell due.
    void Tick(uint32_t time, std::vector<GestureOutput>* out);
    // Contacts down or inertia running.
    bool Busy() const;
    // Forgets the contacts and the running gesture; the configuration stays.
    void Cancel();
    void Reset();

private:
    enum class Mode { kIdle, kUndecided, kMouse, kPan, kTwoUndecided, kZoom, kRotate, kTwoPan, kSpent, kInertia };
    struct Contact {
        uint32_t id = 0;
        Point start, now;
        uint32_t downTime = 0;
        bool moved = false;
    };
    struct Sample {
        Point point;
        uint32_t time = 0;
    };

    Contact* Find(uint32_t id);
    void Emit(std::vector<GestureOutput>* out, GestureOutput::Kind kind, uint32_t id, uint32_t flags, Point p,
              uint64_t arguments, uint32_t time);
    void Gesture(std::vector<GestureOutput>* out, uint32_t id, uint32_t flags, Point p, uint64_t arguments,
                 uint32_t time);
    void BeginSequence(std::vector<GestureOutput>* out, Point p, uint32_t time);
    void EndSequence(std::vector<GestureOutput>* out, Point p, uint32_t time);
    void OneFingerMoved(std::vector<GestureOutput>* out, uint32_t time);
    void TwoFingersMoved(std::vector<GestureOutput>* out, uint32_t time);
    void LiftPan(std::vector<GestureOutput>* out, Point point, uint32_t time);
    void LiftFromPair(std::vector<GestureOutput>* out, size_t index, const Contact& lifted, uint32_t time);
    Point Centre() const;
    int Distance() const;
    double Angle() const;

    bool m_wantZoom = true, m_wantPan = true, m_wantRotate = true, m_wantTwoFingerTap = true, m_wantPressAndTap = true,
         m_wantInertia = true;
    Mode m_mode = Mode::kIdle;
    std::vector<Contact> m_contacts; // in landing order; the first is the primary
    bool m_sequenceOpen = false;
    bool m_wasTwoFinger = false;
    bool m_secondMoved = false;
    uint32_t m_twoFingerStart = 0;
    int m_startDistance = 0;
    double m_startAngle = 0.0;
    Point m_twoStartCentre, m_tapCentre;
    int m_tapDistance = 0;
    Point m_panLast;
    std::vector<Sample> m_samples; // recent primary points, for the lift speed
    // Inertia
    double m_inertiaX = 0, m_inertiaY = 0, m_velocityX = 0, m_velocityY = 0;
    uint32_t m_inertiaStart = 0, m_inertiaNext = 0, m_inertiaStop = 0;
    Point m_inertiaOrigin;
};

} // namespace host
