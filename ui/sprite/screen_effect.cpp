/*
 * Fades a full-screen recolouring in and out by the clock. Begin and End record the start level,
 * target level and start time; each Draw turns the elapsed time into a level and applies it to
 * display surface 0. Once a held effect has settled, GetSteadyRecolour lets the kept composition
 * store its result instead of drawing it again. WaitForScreenEffect relies on its frame steps to
 * draw the effect, since the level advances in Draw.
 */
#include "ui/sprite/screen_effect.h"

#include "blit/surface.h"
#include "host/clock.h"
#include "platform/frame_step.h"
#include "ui/sprite/sprite_manager.h"
#include "ui/sprite/sprite_screen.h"
#include "ui/view/display_manager.h"

namespace {

constexpr uint32_t kEffectWaitSlackMs = 1000;
constexpr uint32_t kEffectWaitSleepMs = 10;

uint32_t EffectClock()
{
    return host::TimeGetTime() - GetDisplayBaseTime();
}

} // namespace

int CQorvuScreenEffect::Begin(uint32_t duration, uint32_t priority, int32_t targetLevel, int32_t kind)
{
    // A nested Begin ignores its arguments, so the running effect keeps its kind, target and
    // timing; two Begins need two plain Ends.
    if (m_nesting > 0) {
        ++m_nesting;
        return 1;
    }
    SetVisible(1);
    m_kind = kind;
    if (priority != m_priority) {
        m_priority = priority;
        if (CQorvuSpriteManager* manager = GetManager()) {
            manager->RepositionSprite(this);
        }
    }
    // Starting from the current level lets a Begin in the middle of a fade-out carry on without a
    // jump.
    m_startLevel = m_level;
    m_targetLevel = targetLevel;
    m_startTime = EffectClock();
    m_duration = duration;
    m_startOffset = 0;
    m_elapsed = 0;
    m_hold = 1;
    m_nesting = 1;
    return 1;
}

int CQorvuScreenEffect::End(uint32_t duration, int force)
{
    // With three begins open, a plain End leaves two and changes nothing else; the last one, or
    // force, starts the fade.
    m_nesting = force != 0 || m_nesting <= 1 ? 0 : m_nesting - 1;
    if (m_nesting > 0) {
        return 1;
    }
    SetVisible(1);
    m_startLevel = m_level;
    m_targetLevel = 0;
    m_startTime = EffectClock();
    m_duration = duration;
    m_startOffset = 0;
    m_elapsed = 0;
    m_hold = 0;
    return 1;
}

void CQorvuScreenEffect::Draw()
{
    if (m_kind >= kInactive) {
        SetVisible(0);
        return;
    }
    if (!IsVisible() || m_kind < 0) {
        return;
    }
    // At least 1, as it is a divisor below; with duration 0 both span and progress are 1, which
    // gives the target level at once.
    const uint32_t span = m_startOffset < m_duration ? m_duration - m_startOffset : 1;
    uint32_t progress = 1;
    if (m_elapsed < m_startOffset) {
        progress = 0;
    } else if (m_startOffset < m_duration) {
        // Measured from the time the previous Draw stored: going from 0 to 200 over 400 ms, a
        // stored 100 gives 200 * 100 / 400 = 50.
        progress = m_elapsed - m_startOffset;
    }
    const uint32_t now = EffectClock() - m_startTime;
    const bool finished = m_duration < now;
    if (!finished) {
        m_elapsed = now;
    } else if (m_hold != 0) {
        m_elapsed = m_duration;
    } else {
        m_elapsed = 0;
        m_startOffset = 0;
        m_duration = 0;
        // Takes effect from the next frame; this Draw still goes on to apply the target level.
        SetVisible(0);
    }
    if (finished) {
        m_level = m_targetLevel;
    } else {
        const int64_t delta = int64_t(m_targetLevel) - int64_t(m_startLevel);
        m_level = int32_t(uint32_t(delta * int64_t(progress) / int64_t(span) + m_startLevel) & 0xFFu);
    }
    CQorvuSurface* back = GetDisplaySurface(0);
    if (back == nullptr) {
        return;
    }
    switch (m_kind) {
    case 0:
        back->Darken(m_level);
        break;
    case 1:
        back->Lighten(m_level);
        break;
    case 2:
        back->Desaturate(m_level);
        break;
    case 3:
        back->SepiaTone(m_level);
        break;
    default:
        break;
    }
}

uint32_t CQorvuScreenEffect::GetSteadyRecolour() const
{
    // Draw then stores what it already holds and applies the target level.
    const bool holding =
        m_hold != 0 && m_elapsed == m_duration && m_level == m_targetLevel && m_duration < EffectClock() - m_startTime;
    if (!IsVisible() || m_kind < 0 || m_kind >= kInactive || !holding) {
        return 0;
    }
    // Kind 0 at level 128 gives 0x180; the added 1 keeps 0 free to mean not steady.
    return uint32_t(m_kind + 1) << 8 | (uint32_t(m_level) & 0xFFu);
}

ScreenEffectWaitSteps GameScreenEffectWaitSteps()
{
    // A short sleep per pass: the fade is timed by the clock, and the wait need not spin the processor.
    return {[] {
                const int quit = FrameStep();
                host::TimeSleep(kEffectWaitSleepMs);
                return quit;
            },
            [] { return host::TimeGetTime(); }};
}

bool WaitForScreenEffect(int index, bool rising, uint32_t ms, const ScreenEffectWaitSteps& steps)
{
    CQorvuSpriteScreen* top = GetTopScreen();
    if (top == nullptr) {
        return true;
    }
    const CQorvuScreenEffect& effect = top->GetScreenEffect(index);
    const uint32_t start = steps.clockMs();
    // With ms 500 no new step starts once 1500 ms have passed, and running out of time also
    // returns true.
    while ((rising ? effect.m_level < effect.m_targetLevel : effect.m_level > 0) &&
           steps.clockMs() - start < ms + kEffectWaitSlackMs) {
        if (steps.frameStep() != 0) {
            return false;
        }
    }
    return true;
}
