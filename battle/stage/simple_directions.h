#pragma once

#include <cstdint>

#include "battle/stage/direction_base.h"

class CEffectAnime;

// Kind 12: a scripted camera move to a point, the camera locked meanwhile.
class CBtlDirectionCameraMove : public CBtlDirectionBase {
public:
    int Prepare(ovgl::IMemoryAllocator* heap) override;
    void Start(const DirectionRequest& request) override;
    int Step(uint32_t elapsedMs) override;
    void Finish() override;

    int32_t m_targetX = 0;
    int32_t m_targetY = 0;
    int32_t m_duration = 0;
};

// Kind 13: the view mode p0.
class CBtlDirectionCameraZoom : public CBtlDirectionBase {
public:
    void Start(const DirectionRequest& request) override;
    int Step(uint32_t elapsedMs) override;
};

// Kind 21: p0 milliseconds with the camera held.
class CBtlDirectionWait : public CBtlDirectionBase {
public:
    void Start(const DirectionRequest& request) override;
    int Step(uint32_t elapsedMs) override;

    int32_t m_duration = 0;
};

// Kind 16: message p0 in the message window, waiting for the click.
class CBtlDirectionMsg : public CBtlDirectionBase {
public:
    void Start(const DirectionRequest& request) override;
    int Step(uint32_t elapsedMs) override;

    int32_t m_messageId = 0;
};

// Kind 17: the advisor's guide message p0; p1 names the player's army, p2 the guide picture.
class CBtlDirectionMsgAdvice : public CBtlDirectionMsg {
public:
    void Start(const DirectionRequest& request) override;
    int Step(uint32_t elapsedMs) override;

    int32_t m_nameFlag = 0;
    int32_t m_guideImage = 0;
};

// Kind 14: one effect animation at a battle or screen position.
class CBtlDirectionEffect : public CBtlDirectionBase {
public:
    static constexpr int32_t kNoEffect = 57;

    int Prepare(ovgl::IMemoryAllocator* heap) override;
    void Start(const DirectionRequest& request) override;
    int Step(uint32_t elapsedMs) override;

    int32_t m_effectKind = kNoEffect;
    int32_t m_x = 0;
    int32_t m_y = 0;
    int32_t m_screenCoordinates = 0;
    int32_t m_playOption = 0;
    int32_t m_waitForEnd = 0;
    int32_t m_duration = 0;
    CEffectAnime* m_effect = nullptr;
};

// Kind 15: up to two arrows pointing at targets, following them while the view moves.
class CBtlDirectionEffectArrow : public CBtlDirectionEffect {
public:
    void Start(const DirectionRequest& request) override;
    int Step(uint32_t elapsedMs) override;

    int32_t m_targets[2][2] = {};
    CEffectAnime* m_arrows[2] = {};
    uint8_t m_screenBits = 0;
};

// Kind 18: sound p0.
class CBtlDirection2DSE : public CBtlDirectionBase {
public:
    void Start(const DirectionRequest& request) override;
    int Step(uint32_t elapsedMs) override;
};

// Kind 19: a picture faded in, held with a sound, and faded out.
class CBtlDirectionImage : public CBtlDirectionBase {
public:
    void Start(const DirectionRequest& request) override;
    int Step(uint32_t elapsedMs) override;
    void Finish() override;

    int32_t m_image = 0;
    int32_t m_soundId = -1;
    int32_t m_fadeIn = 0;
    int32_t m_hold = 0;
    int32_t m_fadeOut = 0;
    int32_t m_soundStarted = 0;
    int32_t m_alpha = 0;
    int32_t m_shown = 0;
};

// Kind 20: the banner telling that the battle resumes.
class CBtlDirectionResumption : public CBtlDirectionImage {
public:
    static constexpr int32_t kBannerImage = 2770;
    static constexpr int32_t kBannerSound = 22;

    void Start(const DirectionRequest& request) override;
};

// Kind 7: the draw screen; its close ends the battle.
class CBtlDirectionDraw : public CBtlDirectionBase {
public:
    void Start(const DirectionRequest& request) override;
    int Step(uint32_t elapsedMs) override;
    void Finish() override;
    void ResumeScene() override { ResumeSceneWithoutHud(); }

    int32_t m_alphaA = 0;
    int32_t m_alphaB = 0;
};

// Kind 8: the caption of why the battle ended, while its sound plays (5 s at most).
class CBtlDirectionEndReason : public CBtlDirectionBase {
public:
    static constexpr int32_t kMaximumMs = 5000;
    static constexpr int32_t kCaptionSound = 121;

    int Prepare(ovgl::IMemoryAllocator* heap) override;
    void Start(const DirectionRequest& request) override;
    int Step(uint32_t elapsedMs) override;
    void ResumeScene() override { ResumeSceneWithoutHud(); }

    int32_t m_maximum = 0;
    int32_t m_reason = 0;
    int32_t m_caption = -1;
    int32_t m_soundChannel = -1;
};

// The caption image of an end reason 0-6; -1 outside.
int GetEndReasonImage(int reason);

// Kind 11: the gate-break movie.
class CBtlDirectionGateBroken : public CBtlDirectionBase {
public:
    void Start(const DirectionRequest& request) override;
    int Step(uint32_t elapsedMs) override;

    int32_t m_side = 0;
};

// The arrow effect kind of the screen third a point lies in (3 x 3 cells, row by row).
int GetArrowEffectKind(int cell);
// The modal window of the gate break and the secret plans; tests put a recorder in its place
// (null: the real window).
struct HisakuGateParams;
using DirectionMovie = bool (*)(const HisakuGateParams& params);
void SetDirectionMovie(DirectionMovie movie);
bool PlayDirectionMovie(const HisakuGateParams& params);
// The stratagem window's close hook: time spent on the movie is not battle time.
void RestartBattleClockAfterMovie();
