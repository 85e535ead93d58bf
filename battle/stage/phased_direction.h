#pragma once

#include <cstdint>

#include "battle/stage/direction_base.h"

// One phase of a timed direction: it moves on to the next row when the elapsed time reaches
// `until`; the last row moves on to the closing phase 20. A sound (not -1) plays when it begins.
struct DirectionPhase {
    int32_t phase;
    int32_t until;
    int32_t sound;
};

// A direction whose phases run on elapsed time; the kind builds and lights its pictures as each
// phase begins and closes in phase 20.
class CBtlPhasedDirection : public CBtlDirectionBase {
public:
    int Step(uint32_t elapsedMs) override;

protected:
    CBtlPhasedDirection(const DirectionPhase* phases, int count) : m_phases(phases), m_phaseCount(count) {}
    // First step of a phase; 0 keeps the phase and tries again on the next frame.
    virtual int EnterPhase(int32_t phase);
    // Every step of a phase with its time.
    virtual void AnimatePhase(int32_t, int32_t) {}
    // Phase 20: 0 when done.
    virtual int Close() = 0;
    int FindPhaseRow(int32_t phase) const;

    const DirectionPhase* m_phases;
    int m_phaseCount;
};

// The officer card and band most directions share, on the direction picture slots.
int AlphaBetween(int32_t t, int32_t from, int32_t span);
