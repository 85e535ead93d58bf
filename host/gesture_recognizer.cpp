/*
 * Turns raw touch contacts into gesture, mouse and notify outputs through a state machine held in
 * m_mode. Touch feeds in downs, moves and lifts. The first finger's down leaves the mode
 * undecided, and later moves, lifts or elapsed time settle it as a pan, mouse drag, zoom, rotation
 * or tap. Tick must be called as time passes, because the press-and-hold and the coasting after a
 * pan advance only there. Outputs are appended to the caller's vector, and the gesture outputs are
 * bracketed by a begin and an end that m_sequenceOpen keeps paired. Contacts stay in the order
 * they landed, and the first two alone steer the gestures.
 */
#include "host/gesture_recognizer.h"

#include <algorithm>
#include <cmath>

namespace host {
namespace {

constexpr double kPi = 3.14159265358979;
// The lift speed is taken over the last moves of this span.
constexpr uint32_t kSpeedSpan = 100;

// Squares are taken in double so that large deltas cannot overflow int. The result is rounded to
// the nearest whole unit: (3, 4) gives 5 and (1, 1) gives 1.
int Length(int dx, int dy)
{
    return int(std::lround(std::sqrt(double(dx) * dx + double(dy) * dy)));
}

// Compares the rounded length, so a threshold of 10 is already met by (4, 9), whose length is
// about 9.85.
bool Moved(Point a, Point b, int threshold)
{
    return Length(b.x - a.x, b.y - a.y) >= threshold;
}

// An angle difference folded into -pi .. pi.
double Fold(double a)
{
    // Two atan2 results can differ by nearly a full turn when the line between the fingers crosses
    // the pi boundary. From 3.0 to -3.0 the raw difference is -6.0, which folds to about 0.28, the
    // small turn really made.
    while (a > kPi) {
        a -= 2 * kPi;
    }
    while (a < -kPi) {
        a += 2 * kPi;
    }
    return a;
}

// Puts dx in the low 16 bits and dy in the next 16, each as a signed 16-bit value. The step
// through uint16_t keeps the sign bits of a negative dx from spilling over dy: (5, -2) gives
// 0xFFFE0005. Deltas outside -32768..32767 lose their high bits.
uint64_t PackPoints(int dx, int dy)
{
    return uint64_t(uint16_t(int16_t(dx))) | uint64_t(uint16_t(int16_t(dy))) << 16;
}

// Want wins when a bit is in both masks; a bit in neither leaves the flag as it was.
void SetWant(bool* flag, uint32_t want, uint32_t block, uint32_t bit)
{
    if ((want & bit) != 0) {
        *flag = true;
    } else if ((block & bit) != 0) {
        *flag = false;
    }
}

} // namespace

// Entries are applied in order on top of the current flags, so a later entry overrides an earlier
// one: an entry with id 0 wanting all gestures, followed by a GID_PAN entry blocking GC_PAN,
// leaves everything but panning on.
void GestureRecognizer::Configure(const GESTURECONFIG* configs, unsigned count)
{
    if (configs == nullptr) {
        return;
    }
    for (unsigned i = 0; i < count; ++i) {
        const GESTURECONFIG& c = configs[i];
        switch (c.dwID) {
        case 0:
            // Id 0 addresses the five gesture flags together; m_wantInertia changes only through a
            // GID_PAN entry.
            for (bool* f : {&m_wantZoom, &m_wantPan, &m_wantRotate, &m_wantTwoFingerTap, &m_wantPressAndTap}) {
                SetWant(f, c.dwWant, c.dwBlock, GC_ALLGESTURES);
            }
            break;
        case GID_ZOOM:
            SetWant(&m_wantZoom, c.dwWant, c.dwBlock, GC_ZOOM);
            break;
        case GID_PAN:
            SetWant(&m_wantPan, c.dwWant, c.dwBlock, GC_PAN);
            SetWant(&m_wantInertia, c.dwWant, c.dwBlock, GC_PAN_WITH_INERTIA);
            break;
        case GID_ROTATE:
            SetWant(&m_wantRotate, c.dwWant, c.dwBlock, GC_ROTATE);
            break;
        case GID_TWOFINGERTAP:
            SetWant(&m_wantTwoFingerTap, c.dwWant, c.dwBlock, GC_TWOFINGERTAP);
            break;
        case GID_PRESSANDTAP:
            SetWant(&m_wantPressAndTap, c.dwWant, c.dwBlock, GC_PRESSANDTAP);
            break;
        default:
            break;
        }
    }
}

bool GestureRecognizer::Wants(uint32_t gestureId) const
{
    switch (gestureId) {
    case GID_ZOOM:
        return m_wantZoom;
    case GID_PAN:
        return m_wantPan;
    case GID_ROTATE:
        return m_wantRotate;
    case GID_TWOFINGERTAP:
        return m_wantTwoFingerTap;
    case GID_PRESSANDTAP:
        return m_wantPressAndTap;
    default:
        return false;
    }
}

// The pointer leads into m_contacts and is good only until a contact is added or erased.
GestureRecognizer::Contact* GestureRecognizer::Find(uint32_t id)
{
    for (Contact& c : m_contacts) {
        if (c.id == id) {
            return &c;
        }
    }
    return nullptr;
}

// With a null out the output is dropped, but the callers' state still advances as usual.
void GestureRecognizer::Emit(std::vector<GestureOutput>* out, GestureOutput::Kind kind, uint32_t id, uint32_t flags,
                             Point p, uint64_t arguments, uint32_t time)
{
    if (out == nullptr) {
        return;
    }
    GestureOutput g;
    g.kind = kind;
    g.id = id;
    g.flags = flags;
    g.point = p;
    g.arguments = arguments;
    g.time = time;
    out->push_back(g);
}

void GestureRecognizer::Gesture(std::vector<GestureOutput>* out, uint32_t id, uint32_t flags, Point p,
                                uint64_t arguments, uint32_t time)
{
    Emit(out, GestureOutput::Kind::kGesture, id, flags, p, arguments, time);
}

void GestureRecognizer::BeginSequence(std::vector<GestureOutput>* out, Point p, uint32_t time)
{
    Gesture(out, GID_BEGIN, GF_BEGIN, p, 0, time);
    m_sequenceOpen = true;
}

// Does nothing when no sequence is open, so an end is never sent twice for one begin.
void GestureRecognizer::EndSequence(std::vector<GestureOutput>* out, Point p, uint32_t time)
{
    if (m_sequenceOpen) {
        Gesture(out, GID_END, GF_END, p, 0, time);
        m_sequenceOpen = false;
    }
}

// The midpoint of the first two contacts, in integer division. With one contact it is that
// finger's position, and with none a default Point.
Point GestureRecognizer::Centre() const
{
    if (m_contacts.size() < 2) {
        return m_contacts.empty() ? Point() : m_contacts[0].now;
    }
    const Point a = m_contacts[0].now, b = m_contacts[1].now;
    return {(a.x + b.x) / 2, (a.y + b.y) / 2};
}

int GestureRecognizer::Distance() const
{
    if (m_contacts.size() < 2) {
        return 0;
    }
    return Length(m_contacts[1].now.x - m_contacts[0].now.x, m_contacts[1].now.y - m_contacts[0].now.y);
}

// Direction from the first contact to the second in radians. It depends on the order of
// m_contacts, so swapping the two would shift it by half a turn.
double GestureRecognizer::Angle() const
{
    if (m_contacts.size() < 2) {
        return 0.0;
    }
    return std::atan2(double(m_contacts[1].now.y - m_contacts[0].now.y),
                      double(m_contacts[1].now.x - m_contacts[0].now.x));
}

void GestureRecognizer::Touch(TouchPhase phase, uint32_t contactId, Point point, uint32_t time,
                              std::vector<GestureOutput>* out)
{
    switch (phase) {
    case TouchPhase::kDown: {
        // A repeated down for a contact already held is ignored, keeping its original start point
        // and time.
        if (Find(contactId) != nullptr) {
            return;
        }
        Contact c;
        c.id = contactId;
        c.start = c.now = point;
        c.downTime = time;
        if (m_contacts.empty()) {
            if (m_mode == Mode::kInertia) {
                // A finger stops the coasting where it is.
                Point p{int(std::lround(m_inertiaX)), int(std::lround(m_inertiaY))};
                // The coasting pan still has its sequence open, so it is closed here before the
                // new finger starts afresh.
                Gesture(out, GID_PAN, GF_INERTIA | GF_END, p, 0, time);
                EndSequence(out, p, time);
            }
            m_contacts.push_back(c);
            m_mode = Mode::kUndecided;
            m_wasTwoFinger = false;
            m_secondMoved = false;
            // Samples of an earlier touch must not count towards this finger's lift speed.
            m_samples.assign(1, {point, time});
            Emit(out, GestureOutput::Kind::kNotify, 0, 0, point, 0, time);
            return;
        }
        m_contacts.push_back(c);
        if (m_contacts.size() != 2) {
            return; // a third finger changes nothing
        }
        // A second finger ends the pan at the last point reported, without inertia, and the pair
        // may then become another gesture.
        if (m_mode == Mode::kPan) {
            Gesture(out, GID_PAN, GF_END, m_panLast, 0, time);
            EndSequence(out, m_panLast, time);
            m_mode = Mode::kTwoUndecided;
            m_secondMoved = true; // no tap after a pan
        } else if (m_mode == Mode::kUndecided) {
            m_mode = Mode::kTwoUndecided;
        } else {
            return; // the mouse drag keeps going; a lifted pair stays spent
        }
        m_wasTwoFinger = true;
        // Tap time for the pair runs from the first finger's landing, not the second's.
        m_twoFingerStart = m_contacts[0].downTime;
        // These start values are the reference for every later decision on the pair: distance for
        // zoom, angle for rotation and centre for a two-finger pan.
        m_startDistance = Distance();
        m_startAngle = Angle();
        m_twoStartCentre = Centre();
        m_tapCentre = m_twoStartCentre;
        m_tapDistance = m_startDistance;
        return;
    }
    case TouchPhase::kMove: {
        Contact* c = Find(contactId);
        if (c == nullptr) {
            return;
        }
        c->now = point;
        // Once set, moved stays set, so a finger that wanders off and returns to its start no
        // longer counts as still.
        if (Moved(c->start, point, kMoveThreshold)) {
            c->moved = true;
        }
        bool primary = c == &m_contacts[0];
        if (primary) {
            m_samples.push_back({point, time});
            // Drops samples older than the span but keeps at least two, so an old one can remain
            // at the front; LiftPan checks the age again.
            while (m_samples.size() > 2 && time - m_samples.front().time > kSpeedSpan) {
                m_samples.erase(m_samples.begin());
            }
        }
        if (m_contacts.size() >= 2 && (c == &m_contacts[0] || c == &m_contacts[1])) {
            TwoFingersMoved(out, time);
        } else if (primary) {
            OneFingerMoved(out, time);
        }
        return;
    }
    case TouchPhase::kUp: {
        Contact* c = Find(contactId);
        if (c == nullptr) {
            return;
        }
        // The lift point is stored first so that Centre, Distance and Angle below include it.
        c->now = point;
        size_t index = size_t(c - m_contacts.data());
        Contact lifted = *c;
        switch (m_mode) {
        case Mode::kUndecided:
            if (index == 0) {
                // A tap: the click comes whole when the finger lifts.
                Emit(out, GestureOutput::Kind::kMouseMove, 0, 0, lifted.start, 0, time);
                Emit(out, GestureOutput::Kind::kMouseDown, 0, 0, lifted.start, 0, time);
                Emit(out, GestureOutput::Kind::kMouseUp, 0, 0, lifted.start, 0, time);
            }
            break;
        case Mode::kMouse:
            if (index == 0) {
                Emit(out, GestureOutput::Kind::kMouseUp, 0, 0, point, 0, time);
                m_mode = Mode::kSpent;
            }
            break;
        case Mode::kPan:
            if (index == 0) {
                LiftPan(out, point, time);
            }
            break;
        case Mode::kTwoUndecided:
            if (index <= 1) {
                LiftFromPair(out, index, lifted, time);
            }
            break;
        case Mode::kZoom:
        case Mode::kRotate:
        case Mode::kTwoPan:
            if (index <= 1) {
                Point p = Centre();
                uint32_t id = m_mode == Mode::kZoom ? GID_ZOOM : m_mode == Mode::kRotate ? GID_ROTATE : GID_PAN;
                // Rotation ends with the angle turned since the pair landed; zoom and two-finger
                // pan end with the finger distance.
                uint64_t a = m_mode == Mode::kRotate ? GID_ROTATE_ANGLE_TO_ARGUMENT(Fold(Angle() - m_startAngle))
                                                     : uint64_t(Distance());
                Gesture(out, id, GF_END, p, a, time);
                EndSequence(out, p, time);
                m_mode = Mode::kSpent;
            }
            break;
        default:
            break;
        }
        // Erased only after the mode is handled, because the pair's final centre and distance need
        // both contacts. Erasing moves later contacts down one index.
        m_contacts.erase(m_contacts.begin() + std::ptrdiff_t(index));
        // Coasting outlives its finger, so kInertia must survive the last lift; Tick or the next
        // touch ends it.
        if (m_contacts.empty() && m_mode != Mode::kInertia) {
            m_mode = Mode::kIdle;
        }
        return;
    }
    }
}

void GestureRecognizer::OneFingerMoved(std::vector<GestureOutput>* out, uint32_t time)
{
    const Contact& c = m_contacts[0];
    switch (m_mode) {
    case Mode::kUndecided:
        if (!c.moved) {
            return;
        }
        if (m_wantPan) {
            m_mode = Mode::kPan;
            // The pan begins where the finger landed and then jumps to where it is now, so the
            // distance used up in passing the threshold is not lost.
            BeginSequence(out, c.start, time);
            Gesture(out, GID_PAN, GF_BEGIN, c.start, 0, time);
            Gesture(out, GID_PAN, 0, c.now, 0, time);
        } else {
            // Where panning is not wanted a drag is the mouse's.
            m_mode = Mode::kMouse;
            Emit(out, GestureOutput::Kind::kMouseMove, 0, 0, c.start, 0, time);
            Emit(out, GestureOutput::Kind::kMouseDown, 0, 0, c.start, 0, time);
            Emit(out, GestureOutput::Kind::kMouseMove, 0, 0, c.now, 0, time);
        }
        m_panLast = c.now;
        return;
    case Mode::kMouse:
        Emit(out, GestureOutput::Kind::kMouseMove, 0, 0, c.now, 0, time);
        return;
    case Mode::kPan:
        // Moves that leave the position unchanged are not reported.
        if (c.now.x != m_panLast.x || c.now.y != m_panLast.y) {
            Gesture(out, GID_PAN, 0, c.now, 0, time);
            m_panLast = c.now;
        }
        return;
    default:
        return;
    }
}

void GestureRecognizer::TwoFingersMoved(std::vector<GestureOutput>* out, uint32_t time)
{
    Point centre = Centre();
    int distance = Distance();
    double turned = Fold(Angle() - m_startAngle);
    // Movement by either finger is remembered here and rules out both kinds of tap, even if the
    // gesture is never decided.
    if (m_contacts[0].moved || m_contacts[1].moved) {
        m_secondMoved = true;
    }
    switch (m_mode) {
    case Mode::kTwoUndecided:
        // The tests run in the order zoom, rotate, pan, and the first to pass fixes the mode until
        // a finger of the pair lifts. A motion that passes several at once is therefore a zoom if
        // zoom is wanted.
        if (m_wantZoom && std::abs(distance - m_startDistance) >= kMoveThreshold) {
            m_mode = Mode::kZoom;
            BeginSequence(out, m_twoStartCentre, time);
            // The begin carries the starting distance and the next output the current one, so
            // fingers going from 100 to 150 apart show up as a ratio of 1.5.
            Gesture(out, GID_ZOOM, GF_BEGIN, m_twoStartCentre, uint64_t(m_startDistance), time);
            Gesture(out, GID_ZOOM, 0, centre, uint64_t(distance), time);
        } else if (m_wantRotate && std::abs(turned) >= kRotateThreshold) {
            m_mode = Mode::kRotate;
            BeginSequence(out, m_twoStartCentre, time);
            Gesture(out, GID_ROTATE, GF_BEGIN, m_twoStartCentre, GID_ROTATE_ANGLE_TO_ARGUMENT(0.0), time);
            Gesture(out, GID_ROTATE, 0, centre, GID_ROTATE_ANGLE_TO_ARGUMENT(turned), time);
        } else if (m_wantPan && Moved(m_twoStartCentre, centre, kMoveThreshold)) {
            m_mode = Mode::kTwoPan;
            BeginSequence(out, m_twoStartCentre, time);
            Gesture(out, GID_PAN, GF_BEGIN, m_twoStartCentre, uint64_t(distance), time);
            Gesture(out, GID_PAN, 0, centre, uint64_t(distance), time);
        }
        return;
    case Mode::kZoom:
        Gesture(out, GID_ZOOM, 0, centre, uint64_t(distance), time);
        return;
    case Mode::kRotate:
        Gesture(out, GID_ROTATE, 0, centre, GID_ROTATE_ANGLE_TO_ARGUMENT(turned), time);
        return;
    case Mode::kTwoPan:
        Gesture(out, GID_PAN, 0, centre, uint64_t(distance), time);
        return;
    default:
        return;
    }
}

void GestureRecognizer::LiftPan(std::vector<GestureOutput>* out, Point point, uint32_t time)
{
    // The speed over the last moves before the lift; a finger that stopped first has none.
    double vx = 0, vy = 0;
    // The lift counts as a sample too. If the finger rested longer than the span, it is the only
    // recent one, and the speed stays zero.
    m_samples.push_back({point, time});
    const Sample& b = m_samples.back();
    // Samples run from oldest to newest, so the first one inside the span gives the longest usable
    // baseline. With x = 0 at time 0, x = 30 at 60 and a lift at x = 120 at 150, the first is too
    // old and the speed is 90 / 90 = 1 per time unit.
    for (const Sample& a : m_samples) {
        if (b.time - a.time <= kSpeedSpan) {
            if (b.time != a.time) {
                vx = double(b.point.x - a.point.x) / (b.time - a.time);
                vy = double(b.point.y - a.point.y) / (b.time - a.time);
            }
            break;
        }
    }
    double speed = std::sqrt(vx * vx + vy * vy);
    // No end is sent when coasting starts: the pan and its sequence stay open for Tick to
    // continue.
    if (m_wantInertia && speed >= kMinInertiaSpeed) {
        m_mode = Mode::kInertia;
        m_inertiaOrigin = point;
        m_inertiaX = point.x;
        m_inertiaY = point.y;
        m_velocityX = vx;
        m_velocityY = vy;
        m_inertiaStart = time;
        m_inertiaNext = time + kInertiaStep;
        // Under constant deceleration the speed reaches zero after speed / kDeceleration time
        // units, rounded up to a whole one.
        m_inertiaStop = time + uint32_t(std::ceil(speed / kDeceleration));
        return;
    }
    Gesture(out, GID_PAN, GF_END, point, 0, time);
    EndSequence(out, point, time);
    m_mode = Mode::kSpent;
}

// Called once for each finger of an undecided pair, before that finger is erased. The first call
// sees two contacts, where press and tap is settled or the pair's tap data stored; the second sees
// one and may report the two-finger tap.
void GestureRecognizer::LiftFromPair(std::vector<GestureOutput>* out, size_t index, const Contact& lifted,
                                     uint32_t time)
{
    if (m_contacts.size() == 2) {
        const Contact& held = m_contacts[1 - index];
        // Press and tap: the first finger held still, the second tapping beside it.
        if (index == 1 && m_wantPressAndTap && !m_secondMoved && time - lifted.downTime <= kTapTime &&
            lifted.downTime - held.downTime >= kPressBeforeTap) {
            uint64_t a = PackPoints(lifted.now.x - held.now.x, lifted.now.y - held.now.y);
            BeginSequence(out, held.now, time);
            Gesture(out, GID_PRESSANDTAP, GF_BEGIN, held.now, a, time);
            Gesture(out, GID_PRESSANDTAP, GF_END, held.now, a, time);
            EndSequence(out, held.now, time);
            m_mode = Mode::kSpent;
            return;
        }
        if (m_secondMoved || time - m_twoFingerStart > kTapTime) {
            m_mode = Mode::kSpent;
        }
        // Stored now because the remaining finger alone no longer gives a centre or distance for
        // the pair.
        m_tapCentre = Centre();
        m_tapDistance = Distance();
        return; // a two-finger tap is told when the other finger lifts too
    }
    // lifted.moved is tested as well because m_secondMoved is not updated once a single finger
    // remains.
    if (m_contacts.size() == 1 && m_wasTwoFinger && m_wantTwoFingerTap && !m_secondMoved && !lifted.moved &&
        time - m_twoFingerStart <= kTapTime) {
        BeginSequence(out, m_tapCentre, time);
        Gesture(out, GID_TWOFINGERTAP, GF_BEGIN | GF_END, m_tapCentre, uint64_t(m_tapDistance), time);
        EndSequence(out, m_tapCentre, time);
    }
    m_mode = Mode::kSpent;
}

void GestureRecognizer::Tick(uint32_t time, std::vector<GestureOutput>* out)
{
    // Unsigned subtraction gives the right elapsed time even when the clock wraps past zero.
    if (m_mode == Mode::kUndecided && m_contacts.size() == 1 && time - m_contacts[0].downTime >= kHoldTime) {
        // Held still: the finger is the button held down, for drags that are not pans.
        const Contact& c = m_contacts[0];
        m_mode = Mode::kMouse;
        Emit(out, GestureOutput::Kind::kMouseMove, 0, 0, c.start, 0, time);
        Emit(out, GestureOutput::Kind::kMouseDown, 0, 0, c.start, 0, time);
        return;
    }
    // The signed difference keeps the order right across a clock wrap: time 5 against a next step
    // of 0xFFFFFFFB gives 10, so the step is due.
    if (m_mode != Mode::kInertia || int32_t(time - m_inertiaNext) < 0) {
        return;
    }
    // Late steps are not made up: one step to now.
    uint32_t t = int32_t(time - m_inertiaStop) >= 0 ? m_inertiaStop : time;
    double e = double(t - m_inertiaStart);
    double speed = std::sqrt(m_velocityX * m_velocityX + m_velocityY * m_velocityY);
    // Computed from the lift each time rather than added up step by step, so late or uneven ticks
    // do not alter the path. With speed 1 and a deceleration of 0.005, it would stop after 200
    // time units, having travelled 200 - 100 = 100.
    double travelled = speed * e - 0.5 * kDeceleration * e * e; // along the lift direction
    // Velocity divided by speed is the unit direction. The position is kept unrounded, and only
    // the reported point is rounded.
    m_inertiaX = m_inertiaOrigin.x + m_velocityX / speed * travelled;
    m_inertiaY = m_inertiaOrigin.y + m_velocityY / speed * travelled;
    Point p{int(std::lround(m_inertiaX)), int(std::lround(m_inertiaY))};
    if (t == m_inertiaStop) {
        Gesture(out, GID_PAN, GF_INERTIA | GF_END, p, 0, time);
        EndSequence(out, p, time);
        m_mode = m_contacts.empty() ? Mode::kIdle : Mode::kSpent;
        return;
    }
    Gesture(out, GID_PAN, GF_INERTIA, p, 0, time);
    // Counted from now rather than from the step that was due, so a delay does not cause a burst
    // of catch-up steps.
    m_inertiaNext = time + kInertiaStep;
}

// While this is false Tick has nothing to do: a hold needs a contact, and coasting has its own
// mode.
bool GestureRecognizer::Busy() const
{
    return !m_contacts.empty() || m_mode == Mode::kInertia;
}

// Drops all contacts and any coasting without emitting an end or a mouse up. The configured
// gesture flags are kept.
void GestureRecognizer::Cancel()
{
    m_contacts.clear();
    m_samples.clear();
    m_mode = Mode::kIdle;
    m_sequenceOpen = false;
}

// Unlike Cancel, this also returns the configured gesture flags to their defaults.
void GestureRecognizer::Reset()
{
    *this = GestureRecognizer();
}

} // namespace host
