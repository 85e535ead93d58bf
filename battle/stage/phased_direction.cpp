/*
 * Runs a timed direction row by row: a phase is entered once, animated on every step, and left for
 * the next row when its time is up. After the last row, or for a phase without a row, it goes to
 * the closing phase, where Close alone gives the result.
 */
#include "battle/stage/phased_direction.h"

#include "battle/sim/battle_sound.h"

// A span of zero or less counts as finished, which also keeps the division from zero. With from
// 200 and span 400, t 300 gives 100 * 255 / 400 = 63.
int AlphaBetween(int32_t t, int32_t from, int32_t span)
{
    if (span <= 0 || t >= from + span) {
        return 255;
    }
    if (t <= from) {
        return 0;
    }
    return (t - from) * 255 / span;
}

int CBtlPhasedDirection::FindPhaseRow(int32_t phase) const
{
    for (int i = 0; i < m_phaseCount; ++i) {
        if (m_phases[i].phase == phase) {
            return i;
        }
    }
    return -1;
}

int CBtlPhasedDirection::EnterPhase(int32_t phase)
{
    const int row = FindPhaseRow(phase);
    if (row >= 0 && m_phases[row].sound >= 0) {
        PlayBattleSoundById(m_phases[row].sound);
    }
    return 1;
}

int CBtlPhasedDirection::Step(uint32_t elapsedMs)
{
    CBtlDirectionBase::Step(elapsedMs);
    if (m_phase == kDirectionClosingPhase) {
        m_phaseEntered = 0;
        return Close();
    }
    const int row = FindPhaseRow(m_phase);
    if (row < 0) {
        GoToPhase(kDirectionClosingPhase);
        return 1;
    }
    if (m_phaseEntered == 0) {
        if (EnterPhase(m_phase) == 0) {
            return 1;
        }
        m_phaseEntered = 1;
        if (row == 0) {
            m_elapsed = 0; // the first phase's build is not part of the timings
        }
    }
    const int32_t t = int32_t(m_elapsed);
    AnimatePhase(m_phase, t);
    if (t >= m_phases[row].until) {
        GoToPhase(row + 1 < m_phaseCount ? m_phases[row + 1].phase : kDirectionClosingPhase);
    }
    return 1;
}
