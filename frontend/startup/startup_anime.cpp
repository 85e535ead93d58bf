/*
 * Tweens an integer or a point over wall-clock time. Init stores the end points and the duration,
 * the resets copy them back into the working fields in either direction, Start stamps the clock,
 * and each Update derives the current value from the time elapsed since then.
 */
#include "frontend/startup/startup_anime.h"

#include <algorithm>

#include "host/clock.h"

int32_t StartupAnimeLerp(int32_t duration, int32_t elapsed, int32_t from, int32_t to)
{
    // The product is taken in 64 bits so that it cannot overflow before the division. From 0 to
    // 255 over 250 ms, 100 ms gives 25500 / 250 = 102.
    if (elapsed < duration && duration > 0) {
        return from + int32_t(int64_t(to - from) * elapsed / duration);
    }
    return to;
}

void CStartupAnimeManager::Clear()
{
    *this = CStartupAnimeManager();
}

void CStartupAnimeManager::Init(int32_t duration, int32_t to, int32_t from)
{
    Clear();
    m_from = m_storedFrom = from;
    m_to = m_storedTo = to;
    m_duration = m_storedDuration = std::max(duration, 0);
}

void CStartupAnimeManager::ResetForward()
{
    m_from = m_storedFrom;
    m_to = m_storedTo;
    m_duration = m_storedDuration;
    m_running = m_finished = m_current = m_elapsed = 0;
}

void CStartupAnimeManager::ResetReverse()
{
    ResetForward();
    // Taken from the stored end points, so calling this twice still gives the reverse direction.
    m_from = m_storedTo;
    m_to = m_storedFrom;
}

void CStartupAnimeManager::Finish()
{
    m_running = 0;
    m_finished = 1;
    m_current = m_to;
    m_elapsed = m_duration;
}

void CStartupAnimeManager::Start()
{
    // With a duration of 0 the tween does not run and m_finished is left unset; only Finish brings
    // it to its end value.
    m_running = m_duration > 0 ? 1 : 0;
    m_startTime = host::TimeGetTime();
}

int CStartupAnimeManager::Update()
{
    if (m_running == 0 || m_duration == 0) {
        return 0;
    }
    if (m_elapsed >= m_duration) {
        m_running = 0;
        m_finished = 1;
    }
    m_elapsed = int32_t(host::TimeGetTime() - m_startTime);
    m_current = StartupAnimeLerp(m_duration, m_elapsed, m_from, m_to);
    return 1;
}

void CStartupAnimePointManager::Clear()
{
    *this = CStartupAnimePointManager();
}

void CStartupAnimePointManager::Init(int32_t toX, int32_t toY, int32_t fromX, int32_t fromY)
{
    Clear();
    m_fromX = m_storedFromX = fromX;
    m_fromY = m_storedFromY = fromY;
    m_toX = m_storedToX = toX;
    m_toY = m_storedToY = toY;
    m_duration = m_storedDuration = 250;
}

// Has to follow Init, whose Clear zeroes the range. The resets leave it alone, so the value also
// climbs from 0 to 255 when the point runs in reverse.
void CStartupAnimePointManager::SetValueRange()
{
    m_valueFrom = 0;
    m_valueTo = 255;
}

void CStartupAnimePointManager::ResetForward()
{
    m_fromX = m_storedFromX;
    m_fromY = m_storedFromY;
    m_toX = m_storedToX;
    m_toY = m_storedToY;
    m_duration = m_storedDuration;
    m_running = m_finished = m_curX = m_curY = m_elapsed = m_value = 0;
}

void CStartupAnimePointManager::ResetReverse()
{
    ResetForward();
    std::swap(m_fromX, m_toX);
    std::swap(m_fromY, m_toY);
    m_startTime = 0;
}

void CStartupAnimePointManager::Start()
{
    m_running = m_duration > 0 ? 1 : 0;
    m_startTime = host::TimeGetTime();
}

int CStartupAnimePointManager::Update()
{
    if (m_running == 0 || m_duration <= 0) {
        return 0;
    }
    m_value = StartupAnimeLerp(m_duration, m_elapsed, m_valueFrom, m_valueTo);
    if (m_elapsed >= m_duration) {
        m_curX = m_toX;
        m_curY = m_toY;
        m_running = 0;
        m_finished = 1;
        return 1;
    }
    // Capping at the duration keeps the point from overshooting and lets the next update take the
    // finishing branch.
    m_elapsed = std::min(int32_t(host::TimeGetTime() - m_startTime), m_duration);
    m_curX = m_fromX + int32_t(int64_t(m_elapsed) * (m_toX - m_fromX) / m_duration);
    m_curY = m_fromY + int32_t(int64_t(m_elapsed) * (m_toY - m_fromY) / m_duration);
    return 1;
}
