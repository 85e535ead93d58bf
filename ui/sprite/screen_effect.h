#pragma once

#include <cstdint>
#include <functional>

#include "ui/sprite/sprite.h"

// A full-screen colour effect in its layer's priority order: it never blits, it darkens,
// whitens, desaturates or sepia-tones the back buffer as drawn so far, with timed transitions.
class CQorvuScreenEffect : public CQorvuSprite {
public:
    static constexpr int32_t kInactive = 4;

    // Starts a transition to the level (0..255); nested begins only count.
    int Begin(uint32_t duration, uint32_t priority, int32_t targetLevel, int32_t kind);
    // Back to level 0 once the last begin is ended (or at once with force), then hidden.
    int End(uint32_t duration, int force);
    void Draw() override;
    bool DrawsItsPictureOnly() const override { return false; }
    // Holding its target level after the transition: (kind + 1) << 8 | level.
    uint32_t GetSteadyRecolour() const override;

    int32_t m_kind = kInactive; // 0 Darken, 1 Lighten, 2 Desaturate, 3 SepiaTone
    uint32_t m_startOffset = 0;
    uint32_t m_duration = 0;
    uint32_t m_elapsed = 0;
    int32_t m_hold = 0;
    int32_t m_startLevel = 0;
    int32_t m_level = 0;
    int32_t m_targetLevel = 0;
    uint32_t m_startTime = 0; // ms since the display manager's base time
    int32_t m_nesting = 0;
};

// How a wait steps the game and reads the clock: the frame step (nonzero asks to quit) and the
// milliseconds; the running game's by default, a presenter's own where it has them.
struct ScreenEffectWaitSteps {
    std::function<int()> frameStep;
    std::function<uint32_t()> clockMs;
};
ScreenEffectWaitSteps GameScreenEffectWaitSteps();

// Frame steps while the top screen's effect index rises to its target level (rising) or falls back to 0,
// bounded by the effect's duration and a second more, so a stalled clock or an effect begun more
// than once cannot hold the game. False when a frame step asked to quit.
bool WaitForScreenEffect(int index, bool rising, uint32_t ms,
                         const ScreenEffectWaitSteps& steps = GameScreenEffectWaitSteps());
