/*
 * Turns finger positions into translation events, and a starting velocity into a slowing glide
 * reported through the same sink interface. ManipulationProcessor keeps the contacts and a short
 * history of their centre; AfterChange decides whether a shift of the centre counts as movement.
 * InertiaProcessor has no timer: its setters arm it, and the caller steps it with Process until
 * completed is true. Velocities read from the first fit the second, as both use pixels per
 * millisecond.
 */
#include "host/manipulation.h"

#include <algorithm>
#include <cmath>

#include "host/clock.h"

namespace host {
namespace {

// The velocity is taken over the moves of the last span.
constexpr uint32_t kVelocitySpan = 100;
constexpr size_t kMaxSamples = 64;

} // namespace

void ManipulationProcessor::Centre(float* x, float* y) const
{
    float sx = 0, sy = 0;
    for (const Contact& c : m_contacts) {
        sx += c.x;
        sy += c.y;
    }
    float n = m_contacts.empty() ? 1.0f : float(m_contacts.size());
    *x = sx / n;
    *y = sy / n;
}

void ManipulationProcessor::AfterChange(uint32_t time, bool contactsChanged)
{
    float x = 0, y = 0;
    Centre(&x, &y);
    if (contactsChanged) {
        // A finger landing or lifting moves the centre without moving the content.
        m_lastX = x;
        m_lastY = y;
        m_samples.clear();
        m_samples.push_back({x, y, time});
        return;
    }
    float dx = x - m_lastX, dy = y - m_lastY;
    // Stored even when the centre stands still, so a finger that rests before lifting brings the
    // velocity down.
    m_samples.push_back({x, y, time});
    if (m_samples.size() > kMaxSamples) {
        m_samples.erase(m_samples.begin());
    }
    if (dx == 0 && dy == 0) {
        return;
    }
    m_cumulativeX += dx;
    m_cumulativeY += dy;
    m_lastX = x;
    m_lastY = y;
    if (m_sink != nullptr) {
        ManipulationDelta d;
        d.x = x;
        d.y = y;
        d.translationDeltaX = dx;
        d.translationDeltaY = dy;
        d.cumulativeTranslationX = m_cumulativeX;
        d.cumulativeTranslationY = m_cumulativeY;
        m_sink->ManipulationDelta(d);
    }
}

bool ManipulationProcessor::ProcessDownWithTime(uint32_t contactId, float x, float y, uint32_t time)
{
    if (!std::isfinite(x) || !std::isfinite(y) ||
        std::any_of(m_contacts.begin(), m_contacts.end(), [&](const Contact& c) { return c.id == contactId; })) {
        return false;
    }
    bool first = m_contacts.empty();
    m_contacts.push_back({contactId, x, y});
    AfterChange(time, true);
    if (first) {
        m_startX = x;
        m_startY = y;
        m_cumulativeX = m_cumulativeY = 0;
        if (m_sink != nullptr) {
            m_sink->ManipulationStarted(x, y);
        }
    }
    return true;
}

bool ManipulationProcessor::ProcessMoveWithTime(uint32_t contactId, float x, float y, uint32_t time)
{
    auto it = std::find_if(m_contacts.begin(), m_contacts.end(), [&](const Contact& c) { return c.id == contactId; });
    // A NaN stored here would spread to the centre and the cumulative translation.
    if (it == m_contacts.end() || !std::isfinite(x) || !std::isfinite(y)) {
        return false;
    }
    it->x = x;
    it->y = y;
    AfterChange(time, false);
    return true;
}

bool ManipulationProcessor::ProcessUpWithTime(uint32_t contactId, float x, float y, uint32_t time)
{
    // The lifting position counts as a move first, so a delta can come just before the completed
    // event.
    if (!ProcessMoveWithTime(contactId, x, y, time)) {
        return false;
    }
    m_contacts.erase(
        std::find_if(m_contacts.begin(), m_contacts.end(), [&](const Contact& c) { return c.id == contactId; }));
    if (!m_contacts.empty()) {
        std::vector<Sample> kept = m_samples; // the lift speed survives a finger leaving
        // Takes the remaining centre as the new base without a delta: with fingers at x 100 and
        // 300 the centre drops from 200 to 100 when the second lifts, though nothing moved.
        AfterChange(time, true);
        m_samples = kept;
        return true;
    }
    if (m_sink != nullptr) {
        // Uses the last point stored by the move, since Centre would give 0, 0 now that the list
        // is empty. The samples stay, so the sink can still read the velocity.
        m_sink->ManipulationCompleted(m_lastX, m_lastY, m_cumulativeX, m_cumulativeY);
    }
    return true;
}

float ManipulationProcessor::GetVelocityX() const
{
    if (m_samples.size() < 2) {
        return 0;
    }
    const Sample& last = m_samples.back();
    // Takes the oldest sample no more than 100 ms before the newest. With x 0, 10, 45 at 0, 50,
    // 120 ms the first is too old, and the result is (45 - 10) / 70 = 0.5. Samples with the newest
    // time are passed over to avoid dividing by 0. The unsigned difference stays right when the
    // clock wraps.
    for (const Sample& s : m_samples) {
        if (last.time - s.time <= kVelocitySpan && last.time != s.time) {
            return (last.x - s.x) / float(last.time - s.time);
        }
    }
    return 0;
}

float ManipulationProcessor::GetVelocityY() const
{
    if (m_samples.size() < 2) {
        return 0;
    }
    const Sample& last = m_samples.back();
    // Picks the same sample as GetVelocityX, so both parts describe one stretch of movement.
    for (const Sample& s : m_samples) {
        if (last.time - s.time <= kVelocitySpan && last.time != s.time) {
            return (last.y - s.y) / float(last.time - s.time);
        }
    }
    return 0;
}

void ManipulationProcessor::CompleteManipulation()
{
    // Later moves and lifts of these fingers return false until they go down again.
    m_contacts.clear();
    m_samples.clear();
}

bool InertiaProcessor::put_DesiredDeceleration(float deceleration)
{
    if (!std::isfinite(deceleration) || deceleration < 0) {
        return false;
    }
    m_deceleration = deceleration;
    // Each setter rearms the processor, even in mid-run: the next step sends Started again and
    // counts time from there.
    m_state = State::kReady;
    return true;
}

bool InertiaProcessor::put_InitialOriginX(float x)
{
    if (!std::isfinite(x)) {
        return false;
    }
    m_originX = x;
    m_state = State::kReady;
    return true;
}

bool InertiaProcessor::put_InitialOriginY(float y)
{
    if (!std::isfinite(y)) {
        return false;
    }
    m_originY = y;
    m_state = State::kReady;
    return true;
}

bool InertiaProcessor::put_InitialVelocityX(float v)
{
    if (!std::isfinite(v)) {
        return false;
    }
    m_velocityX = v;
    m_state = State::kReady;
    return true;
}

bool InertiaProcessor::put_InitialVelocityY(float v)
{
    if (!std::isfinite(v)) {
        return false;
    }
    m_velocityY = v;
    m_state = State::kReady;
    return true;
}

void InertiaProcessor::Position(uint32_t elapsed, float* x, float* y) const
{
    float speed = std::sqrt(m_velocityX * m_velocityX + m_velocityY * m_velocityY);
    if (speed <= 0) {
        *x = m_originX;
        *y = m_originY;
        return;
    }
    float e = float(elapsed);
    // Distance along the direction of the velocity. With velocity (0.6, 0.8), deceleration 0.01
    // and 50 ms it is 50 - 12.5 = 37.5, so x gains 22.5 and y 30. Past the stopping time the
    // formula would run backwards, so ProcessTime limits elapsed.
    float travelled = speed * e - 0.5f * m_deceleration * e * e;
    *x = m_originX + m_velocityX / speed * travelled;
    *y = m_originY + m_velocityY / speed * travelled;
}

bool InertiaProcessor::Process(bool* completed)
{
    return ProcessTime(TimeGetTime(), completed);
}

bool InertiaProcessor::ProcessTime(uint32_t time, bool* completed)
{
    if (completed != nullptr) {
        *completed = m_state == State::kDone;
    }
    if (m_state == State::kDone) {
        return true;
    }
    // Time runs from this first step, which therefore has elapsed 0 and reports no movement.
    if (m_state == State::kReady) {
        m_state = State::kRunning;
        m_startTime = time;
        m_lastX = m_originX;
        m_lastY = m_originY;
        if (m_sink != nullptr) {
            m_sink->ManipulationStarted(m_originX, m_originY);
        }
    }
    float speed = std::sqrt(m_velocityX * m_velocityX + m_velocityY * m_velocityY);
    // Without a deceleration the coasting would never end: it stops where it starts.
    uint32_t stop = m_deceleration > 0 ? uint32_t(std::ceil(speed / m_deceleration)) : 0;
    // Speed 1 with deceleration 0.003 stops after 334 ms, 333.3 rounded up. The limit makes a late
    // step end at the same point as a punctual one.
    uint32_t elapsed = std::min(time - m_startTime, stop);
    float x = 0, y = 0;
    Position(elapsed, &x, &y);
    if ((x != m_lastX || y != m_lastY) && m_sink != nullptr) {
        ManipulationDelta d;
        d.x = x;
        d.y = y;
        d.translationDeltaX = x - m_lastX;
        d.translationDeltaY = y - m_lastY;
        d.cumulativeTranslationX = x - m_originX;
        d.cumulativeTranslationY = y - m_originY;
        m_sink->ManipulationDelta(d);
    }
    m_lastX = x;
    m_lastY = y;
    if (elapsed >= stop) {
        Complete();
        if (completed != nullptr) {
            *completed = true;
        }
    }
    return true;
}

void InertiaProcessor::Complete()
{
    if (m_state == State::kDone) {
        return;
    }
    // A processor that was armed but never stepped sent no Started, so it ends without an event.
    bool wasRunning = m_state == State::kRunning;
    // Set before the sink is called, so a call to Complete from inside the event returns at once.
    m_state = State::kDone;
    if (wasRunning && m_sink != nullptr) {
        m_sink->ManipulationCompleted(m_lastX, m_lastY, m_lastX - m_originX, m_lastY - m_originY);
    }
}

} // namespace host
