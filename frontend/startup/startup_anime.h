#pragma once

#include <cstdint>

// An integer (as a rule an alpha byte) tweened from one value to another over wall-clock milliseconds.
class CStartupAnimeManager {
public:
    virtual ~CStartupAnimeManager() = default;

    void Clear();
    // A negative duration is taken as 0 (a tween that never runs).
    void Init(int32_t duration, int32_t to, int32_t from);
    void ResetForward();
    void ResetReverse();
    void Finish();
    // Only starts the clock: a tween that was not reset keeps its direction and its state.
    void Start();
    // 1 when it computed a value; the update on which the time runs out yields the end value, the
    // next one marks the tween finished and yields it once more, then it returns 0.
    int Update();
    void SetTag(int32_t tag) { m_tag = tag; }
    int IsRunning() const { return m_running; }

    int32_t m_from = 0, m_to = 0, m_duration = 0;
    int32_t m_storedFrom = 0, m_storedTo = 0, m_storedDuration = 0;
    int32_t m_running = 0, m_finished = 0, m_current = 0, m_elapsed = 0;
    uint32_t m_startTime = 0;
    int32_t m_tag = -1;
};

// A point tweened over 250 ms, with one integer value beside it that lags one update behind.
class CStartupAnimePointManager {
public:
    virtual ~CStartupAnimePointManager() = default;

    void Clear();
    void Init(int32_t toX, int32_t toY, int32_t fromX, int32_t fromY);
    void SetValueRange();
    void ResetForward();
    void ResetReverse();
    void Start();
    int Update();

    int32_t m_fromX = 0, m_fromY = 0, m_toX = 0, m_toY = 0, m_duration = 0;
    int32_t m_storedFromX = 0, m_storedFromY = 0, m_storedToX = 0, m_storedToY = 0, m_storedDuration = 0;
    int32_t m_running = 0, m_finished = 0, m_curX = 0, m_curY = 0, m_elapsed = 0;
    uint32_t m_startTime = 0;
    int32_t m_valueFrom = 0, m_valueTo = 0, m_value = 0;
};

int32_t StartupAnimeLerp(int32_t duration, int32_t elapsed, int32_t from, int32_t to);
