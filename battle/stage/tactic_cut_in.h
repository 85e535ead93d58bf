#pragma once

#include <cstdint>

#include "battle/stage/phased_direction.h"

class CUnitFormation;

// Kind 2: the full-screen cut-in of a leader's tactic (p0 unit index); the tactic takes effect
// when it closes.
class CImageSprite;
class CQorvuSurface;

class CBtlDirectionSenpou : public CBtlPhasedDirection {
public:
    CBtlDirectionSenpou();
    void Start(const DirectionRequest& request) override;
    int Step(uint32_t elapsedMs) override;
    int IsApplicable() override { return m_presentable; }
    void Finish() override;
    void Skip() override;
    int IsSkippable() override { return 1; }

    CUnitFormation* m_unit = nullptr;
    int32_t m_tactic = -1;
    int32_t m_tacticClass = 0;
    int32_t m_ownSide = 0;
    int32_t m_effectsStarted = 0;
    int32_t m_presentable = 0;
    // The elapsed time when the close let the card's dim go; -1 before.
    int32_t m_dimLiftedAt = -1;
    // The band composed each frame from the class picture, the streaks, the texts and the frame.
    CImageSprite* m_band = nullptr;
    CQorvuSurface* m_classPicture = nullptr;
    CQorvuSurface* m_scratch = nullptr;
    // The tactic's name and its second text, drawn once, laid onto the band from phase 17 on.
    CQorvuSurface* m_nameSurface = nullptr;
    CQorvuSurface* m_textSurface = nullptr;
    // The band's half height now (its shown rows are 224 - b to 224 + b).
    int32_t m_bandHalf = 0;

protected:
    int EnterPhase(int32_t phase) override;
    void AnimatePhase(int32_t phase, int32_t t) override;
    int Close() override;

private:
    int BuildBand();
    void ReleaseBand();
    void ComposeBand(int32_t phase, int32_t t);
    // The band sprite shows rows 224 - half to 224 + half, centred vertically at x.
    void PlaceBand(int32_t half, int x);
    void SlideCard(int32_t phase, int32_t t);
    void StartTacticEffects();
    bool AnyTargetOnScreen() const;
};

// The card's slide: how far the portrait has moved from the centre at time t.
int CardSlideOffset(int32_t t);
// The opacity of the tactic's texts on the band at time t: in over 1030-1270 ms.
int TextFadeAlpha(int32_t t);
// The band's half height while it grows (phase 4, t up to 1030) and while it shrinks (phase 5).
int GrowingBandHalf(int32_t t);
int ShrinkingBandHalf(int32_t t);
// How far the streaks are scrolled at time t (the other side's way; the own side's is negated).
int StreakScroll(int32_t t);
// The class picture of tactic class c for the own side or the other.
int GetTacticClassPicture(int tacticClass, int ownSide);
// The effect animation of a tactic class 0-9.
int GetTacticEffectKind(int tacticClass);
