/*
 * Runs the battle's directions: camera moves and zooms, waits, messages, effects, arrows, sounds,
 * banners, the draw and end captions and the gate movie. Start copies the request's p values into
 * fields, and Step calls the base Step first, then returns 1 while the direction goes on and 0
 * once it is over. Timed directions compare m_elapsed with their durations, and longer ones walk
 * through m_phase, doing one phase's work per Step. They share the camera's lock flag, the
 * direction pictures and the image sets, so a direction that takes one of these has to give it
 * back before it ends.
 */
#include "battle/stage/simple_directions.h"

#include <cstring>

#include "battle/sim/battle_guidance.h"
#include "battle/sim/battle_setup.h"
#include "battle/sim/battle_sound.h"
#include "battle/sim/battle_state.h"
#include "battle/stage/battle_camera.h"
#include "battle/stage/battle_scene.h"
#include "battle/stage/battle_windows.h"
#include "battle/stage/direction_manager.h"
#include "battle/stage/direction_picture.h"
#include "battle/stage/framing_directions.h"
#include "host/clock.h"
#include "sound/hisaku_gate_window.h"
#include "sound/sound_front.h"
#include "ui/image/image_set_cache.h"
#include "ui/message/world_messages.h"
#include "ui/sprite/effect_anime.h"
#include "ui/widget/guide_overlay.h"
#include "ui/widget/message_window.h"
#include "world/person.h"
#include "world/rules/guide_faces.h"

namespace {

// While this is null, PlayDirectionMovie runs the gate window itself.
DirectionMovie s_movie = nullptr;
// The captions, banners and the battle windows' pictures.
constexpr int32_t kCaptionSet = 155;

// Sets a plain flag, not a count: one unlock frees the camera however many times it was locked. A
// direction may therefore lock on every step and unlock once.
void LockCamera(int locked)
{
    GetBattleCamera().locked = locked;
}

// Maps a part of a span to an alpha of 0 to 255, rounding down: 125 of 250 gives 31875 / 250 =
// 127. A span of 0 or less counts as complete and gives 255. The clamp covers a late frame whose
// time lies past the span. The product is an int, so times must stay below about 8.4 million ms.
int ScaleAlpha(int numerator, int denominator)
{
    if (denominator <= 0) {
        return 255;
    }
    const int a = numerator * 255 / denominator;
    return a < 0 ? 0 : (a > 255 ? 255 : a);
}

// clang-format off
constexpr int kArrowEffectKinds[9] = {39, 32, 33, 38, 39, 34, 37, 36, 35};
// Indexed by the end reason, 0 to 6.
constexpr int kEndReasonImages[7] = {2549, 2550, 2551, 2552, 2553, 2554, 2555};
// clang-format on

bool EffectPlays(const CEffectAnime* e)
{
    return e != nullptr && e->m_active != 0;
}

// Takes the pointer by reference and clears it, so that later EffectPlays tests see no effect.
// Stop is called only on an effect that is still active; one that has ended by itself is just let
// go.
void StopEffect(CEffectAnime*& e)
{
    if (EffectPlays(e)) {
        e->Stop();
    }
    e = nullptr;
}

} // namespace

// Cells count row by row from the top left of a 3 x 3 screen grid. The unsigned cast turns a
// negative cell into a huge number, so one test covers both ends of the range.
int GetArrowEffectKind(int cell)
{
    return unsigned(cell) < 9u ? kArrowEffectKinds[cell] : kArrowEffectKinds[0];
}

// Reason 2 gives 2551. A reason outside 0 to 6 gives -1, which the end reason direction takes as
// having no caption.
int GetEndReasonImage(int reason)
{
    return unsigned(reason) < 7u ? kEndReasonImages[reason] : -1;
}

// Puts another player in place of the gate window; null brings the window back.
void SetDirectionMovie(DirectionMovie movie)
{
    s_movie = movie;
}

bool PlayDirectionMovie(const HisakuGateParams& params)
{
    return s_movie != nullptr ? s_movie(params) : RunHisakuGateWindow(params);
}

// Both stamps move to the present, so the time spent in the movie is not counted as battle time on
// the next tick or frame. Without a battle it does nothing.
void RestartBattleClockAfterMovie()
{
    if (BattleState* s = GetBattleState()) {
        s->lastTickTime = s->lastFrameTime = host::TimeGetTime(); // the elapsed-time timer starts again
    }
}

// Camera move.

int CBtlDirectionCameraMove::Prepare(ovgl::IMemoryAllocator* heap)
{
    m_targetX = 0;
    m_targetY = 0;
    m_duration = 0;
    return CBtlDirectionBase::Prepare(heap);
}

void CBtlDirectionCameraMove::Start(const DirectionRequest& r)
{
    CBtlDirectionBase::Start(r);
    m_targetX = r.p[0];
    m_targetY = r.p[1];
    m_duration = r.p[2];
    BattleCamera& c = GetBattleCamera();
    CameraMove move;
    move.kind = kCameraMoveLinear;
    move.fromX = c.x;
    move.fromY = c.y;
    // The move takes a distance, not a target: from 100 to 400 the delta is 300.
    move.deltaX = m_targetX - c.x;
    move.deltaY = m_targetY - c.y;
    // A request of 0 or less becomes 1, so the camera never gets a move without length.
    move.duration = m_duration > 0 ? m_duration : 1;
    move.ease = 0;
    StartCameraMove(move);
    LockCamera(1);
}

int CBtlDirectionCameraMove::Step(uint32_t elapsedMs)
{
    CBtlDirectionBase::Step(elapsedMs);
    const BattleCamera& c = GetBattleCamera();
    const bool atTarget = c.x == m_targetX && c.y == m_targetY;
    // Ends on whichever comes first, the target or the time limit, so a move that falls short of
    // its target cannot hold up the scene. A camera already at the target ends on the first step.
    // A negative duration is raised to 0 before the unsigned comparison, where it would otherwise
    // become a huge limit.
    if (m_elapsed < uint32_t(m_duration > 0 ? m_duration : 0) && !atTarget) {
        return 1;
    }
    Finish();
    ResumeScene();
    return 0;
}

void CBtlDirectionCameraMove::Finish()
{
    LockCamera(0);
}

// Camera zoom.

void CBtlDirectionCameraZoom::Start(const DirectionRequest& r)
{
    CBtlDirectionBase::Start(r);
    BattleState* s = GetBattleState();
    // The call below only toggles, so the mode is compared first; a request for the mode already
    // shown must leave it alone.
    if (s->viewMode != r.p[0]) {
        ToggleBattleViewMode(s);
    }
}

int CBtlDirectionCameraZoom::Step(uint32_t elapsedMs)
{
    CBtlDirectionBase::Step(elapsedMs);
    return 0;
}

// Wait.

void CBtlDirectionWait::Start(const DirectionRequest& r)
{
    CBtlDirectionBase::Start(r);
    m_duration = r.p[0];
}

int CBtlDirectionWait::Step(uint32_t elapsedMs)
{
    CBtlDirectionBase::Step(elapsedMs);
    // Both sides are widened so that a negative duration stays negative and ends the wait at once.
    // As an unsigned 32-bit number, -1 would be 4294967295 ms.
    if (int64_t(m_elapsed) < int64_t(m_duration)) {
        LockCamera(1);
        return 1;
    }
    LockCamera(0);
    return 0;
}

// Message.

void CBtlDirectionMsg::Start(const DirectionRequest& r)
{
    CBtlDirectionBase::Start(r);
    m_messageId = r.p[0];
}

int CBtlDirectionMsg::Step(uint32_t elapsedMs)
{
    CBtlDirectionBase::Step(elapsedMs);
    const char* text = GetWorldMessageText(m_messageId);
    ShowMessage(text != nullptr ? text : "", nullptr, 1, 0);
    return 0;
}

void CBtlDirectionMsgAdvice::Start(const DirectionRequest& r)
{
    CBtlDirectionMsg::Start(r);
    m_nameFlag = r.p[1];
    m_guideImage = r.p[2];
}

int CBtlDirectionMsgAdvice::Step(uint32_t elapsedMs)
{
    // Calls the base Step and not the message's, which would show the plain world message as well.
    CBtlDirectionBase::Step(elapsedMs);
    // The formatted text may lie in this local buffer, so it has to be used before Step returns.
    char buffer[512] = {};
    const char* text = FormatAdviceText(GetBattleState(), m_messageId, m_nameFlag, buffer, int(sizeof(buffer)));
    // The guide picture stands beside the line on the shared overlay sprite until it is read.
    ShowGuideNoticeLine(GetBattleAdvisor(), m_guideImage, text);
    EndGuideOverlay();
    Finish();
    return 0;
}

// Effect.

int CBtlDirectionEffect::Prepare(ovgl::IMemoryAllocator* heap)
{
    m_effectKind = kNoEffect;
    m_x = m_y = m_screenCoordinates = m_playOption = m_waitForEnd = m_duration = 0;
    m_effect = nullptr;
    return CBtlDirectionBase::Prepare(heap);
}

void CBtlDirectionEffect::Start(const DirectionRequest& r)
{
    CBtlDirectionBase::Start(r);
    m_effectKind = r.p[0];
    m_x = r.p[1];
    m_y = r.p[2];
    m_screenCoordinates = r.p[3];
    // Waiting for the end takes precedence over the play option: when both are requested, the
    // option is passed as 0.
    m_playOption = r.p[4] != 0 && r.p[5] != 0 ? 0 : r.p[4];
    m_waitForEnd = r.p[5];
    m_duration = r.p[6];
    m_effect = nullptr;
}

int CBtlDirectionEffect::Step(uint32_t elapsedMs)
{
    CBtlDirectionBase::Step(elapsedMs);
    // The effect starts here and not in Start, so the battlefield position is turned into a screen
    // place when the direction first steps.
    if (FirstStepOfPhase()) {
        const ScreenPlace at = BattleToScreenPlace(m_x, m_y, m_screenCoordinates != 0);
        m_effect = StartEffectAnime(m_effectKind, at.point, at.depth, m_playOption, 0);
        LockCamera(1);
    }
    // Two ways to end: with m_waitForEnd the effect's own end decides and the duration is ignored,
    // otherwise the time decides and an effect still playing is cut off. An effect that could not
    // be started counts as ended, so the waiting form finishes on its first step.
    const bool goOn = m_waitForEnd != 0 ? EffectPlays(m_effect) : int64_t(m_elapsed) < int64_t(m_duration);
    if (goOn) {
        return 1;
    }
    StopEffect(m_effect);
    LockCamera(0);
    return 0;
}

// Arrow.

void CBtlDirectionEffectArrow::Start(const DirectionRequest& r)
{
    CBtlDirectionBase::Start(r);
    m_targets[0][0] = r.p[0];
    m_targets[0][1] = r.p[1];
    m_targets[1][0] = r.p[2];
    m_targets[1][1] = r.p[3];
    // Bit i tells whether target i is in screen coordinates: 2 means battlefield for the first and
    // screen for the second.
    m_screenBits = uint8_t(r.p[4]);
    m_playOption = r.p[5] != 0 && r.p[6] != 0 ? 0 : r.p[5];
    m_waitForEnd = r.p[6];
    m_duration = r.p[7];
    m_arrows[0] = m_arrows[1] = nullptr;
}

int CBtlDirectionEffectArrow::Step(uint32_t elapsedMs)
{
    CBtlDirectionBase::Step(elapsedMs);
    if (FirstStepOfPhase()) {
        ShowBattleHud(1);
        const int w = GetDirectionScreenWidth();
        const int h = GetDirectionScreenHeight();
        for (int i = 0; i < 2; ++i) {
            // A negative coordinate means that this arrow is not wanted. Its pointer stays null,
            // which the later steps and the closing code treat as an effect that does not play.
            if (m_targets[i][0] < 0 || m_targets[i][1] < 0) {
                continue;
            }
            const ScreenPlace place =
                BattleToScreenPlace(m_targets[i][0], m_targets[i][1], ((m_screenBits >> i) & 1) != 0);
            const FieldPoint at = place.point;
            // The grid cell picks the arrow's kind. On a 1920 x 1080 screen a cell is 640 x 360,
            // so the point (1300, 100) lies in column 2, row 0, cell 2, kind 33. The minimum of 1
            // prevents a division by zero on a tiny screen. A row or column outside 0 to 2 falls
            // back to cell 0, whose kind 39 is also that of the centre.
            const int cw = w / 3 > 0 ? w / 3 : 1;
            const int ch = h / 3 > 0 ? h / 3 : 1;
            const int col = at.x / cw;
            const int row = at.y / ch;
            const int cell = col >= 0 && col < 3 && row >= 0 && row < 3 ? row * 3 + col : 0;
            m_arrows[i] = StartEffectAnime(GetArrowEffectKind(cell), at, place.depth, m_playOption, 0);
            if (m_arrows[i] != nullptr) {
                PlayBattleSoundById(22);
            }
        }
        LockCamera(1);
    } else {
        // The place is worked out anew on each later step, so an arrow on a battlefield point
        // follows it while the view changes. The arrow's kind stays as chosen on the first step.
        for (int i = 0; i < 2; ++i) {
            if (EffectPlays(m_arrows[i])) {
                m_arrows[i]->SetPosition(
                    BattleToScreenPoint(m_targets[i][0], m_targets[i][1], ((m_screenBits >> i) & 1) != 0));
            }
        }
    }
    // When waiting for the end, the direction lasts until both arrows have stopped; a skipped
    // arrow does not delay it.
    const bool goOn = m_waitForEnd != 0 ? EffectPlays(m_arrows[0]) || EffectPlays(m_arrows[1])
                                        : int64_t(m_elapsed) < int64_t(m_duration);
    if (goOn) {
        return 1;
    }
    StopEffect(m_arrows[0]);
    StopEffect(m_arrows[1]);
    LockCamera(0);
    return 0;
}

// 2D sound.

void CBtlDirection2DSE::Start(const DirectionRequest& r)
{
    CBtlDirectionBase::Start(r);
    PlayBattleSoundById(r.p[0]);
}

int CBtlDirection2DSE::Step(uint32_t elapsedMs)
{
    CBtlDirectionBase::Step(elapsedMs);
    return 0;
}

// Image.

void CBtlDirectionImage::Start(const DirectionRequest& r)
{
    CBtlDirectionBase::Start(r);
    m_image = r.p[0];
    m_soundId = r.p[1];
    m_fadeIn = r.p[2];
    m_hold = r.p[3];
    m_fadeOut = r.p[4];
    m_soundStarted = 0;
    m_alpha = 0;
    m_shown = 0;
}

int CBtlDirectionImage::Step(uint32_t elapsedMs)
{
    CBtlDirectionBase::Step(elapsedMs);
    if (FirstStepOfPhase()) {
        LoadImageSet(kCaptionSet);
        if (ShowDirectionPicture(0, m_image, m_heap) == 0) {
            // m_holdsResources is not set yet, so Finish would not release the set; it has to be
            // released here.
            ReleaseImageSet(kCaptionSet);
            return 0; // no sprite: the banner is left out
        }
        m_shown = 1;
        m_holdsResources = 1;
        LockCamera(1);
        // Time starts once the picture is up, so the fade in begins at 0 however long the loading
        // took.
        m_elapsed = 0;
    }
    const int t = int(m_elapsed);
    if (t < m_fadeIn) {
        m_alpha = ScaleAlpha(t, m_fadeIn);
    } else if (t < m_fadeIn + m_hold) {
        // A sound that fails to start leaves m_soundStarted at 0 and is tried again on each step
        // of the hold. A sound id of -1 means a silent banner.
        if (m_soundStarted == 0 && m_soundId != -1) {
            m_soundStarted = PlayBattleSoundById(m_soundId) != 0 ? 1 : 0;
        }
    } else if (t < m_fadeIn + m_hold + m_fadeOut) {
        // With the resumption banner's times of 250, 1500 and 250, t = 1875 is 125 ms into the
        // fade out: 255 - 127 = 128.
        m_alpha = 255 - ScaleAlpha(t - m_fadeIn - m_hold, m_fadeOut);
    } else {
        LockCamera(0);
        Finish();
        return 0;
    }
    SetDirectionPictureAlpha(0, m_alpha);
    return 1;
}

void CBtlDirectionImage::Finish()
{
    // The flag pairs each load with one release, so a second Finish does not release the set
    // again.
    if (m_holdsResources != 0) {
        HideDirectionPictures();
        ReleaseImageSet(kCaptionSet);
        m_holdsResources = 0;
    }
    m_shown = 0;
}

void CBtlDirectionResumption::Start(const DirectionRequest& r)
{
    // The request is constant, so a copy carries the fixed banner values to the image direction,
    // which does all the rest. The banner lasts 250 + 1500 + 250 = 2000 ms.
    DirectionRequest banner = r;
    banner.p[0] = kBannerImage;
    banner.p[1] = kBannerSound;
    banner.p[2] = 250;
    banner.p[3] = 1500;
    banner.p[4] = 250;
    CBtlDirectionImage::Start(banner);
}

// Draw.

namespace {

// The values do not follow the running order, which is build, band in, title in, hold, fade out,
// release. Compare phases only for equality, not by size.
enum DrawPhase : int32_t {
    kDrawBuild = 1,
    kDrawBandIn = 2,
    kDrawTitleIn = 14,
    kDrawHold = 9,
    kDrawFadeOut = 15,
    kDrawRelease = 19,
};
constexpr int32_t kDrawSet = 133;
constexpr int32_t kDrawBandPicture = 443;
constexpr int32_t kDrawTitleImage = 2285;

} // namespace

void CBtlDirectionDraw::Start(const DirectionRequest& r)
{
    CBtlDirectionBase::Start(r);
    GetBattleState()->flags |= kBattleDrawShown;
    m_alphaA = m_alphaB = 0;
    m_phase = kDrawBuild;
}

// The limits in all phases count from the build step, not from the start of each phase: the band
// appears from 120 to 370 ms, the title to 1370, both hold to 5370, fade to 6370 and are released
// after 6489. Changing one length means shifting every later limit. A step passes at most one
// phase, so after a long frame the remaining phases still run one by one.
int CBtlDirectionDraw::Step(uint32_t elapsedMs)
{
    CBtlDirectionBase::Step(elapsedMs);
    const int t = int(m_elapsed);
    const bool first = FirstStepOfPhase();
    switch (m_phase) {
    case kDrawBuild:
        if (first) {
            // Without its pictures the draw still runs its time: its close ends the battle.
            LoadImageSet(kDrawSet);
            ShowDirectionPicture(0, kDrawBandPicture | kDirectionArchivePicture, m_heap);
            ShowDirectionPicture(1, kDrawTitleImage, m_heap);
            SetDirectionPictureAlpha(0, -1);
            SetDirectionPictureAlpha(1, -1);
            m_holdsResources = 1;
            m_elapsed = 0;
        } else if (t > 119) {
            GoToPhase(kDrawBandIn);
        }
        return 1;
    case kDrawBandIn:
        m_alphaA = t < 370 ? ScaleAlpha(t - 120, 250) : 255;
        SetDirectionPictureAlpha(0, m_alphaA);
        if (t >= 370) {
            GoToPhase(kDrawTitleIn);
        }
        return 1;
    case kDrawTitleIn:
        m_alphaB = t < 1370 ? ScaleAlpha(t - 370, 1000) : 255;
        SetDirectionPictureAlpha(1, m_alphaB);
        if (t >= 1370) {
            GoToPhase(kDrawHold);
        }
        return 1;
    case kDrawHold:
        if (t > 5369) {
            GoToPhase(kDrawFadeOut);
        }
        return 1;
    case kDrawFadeOut:
        if (t < 6370) {
            // Both pictures fade together: at t = 5870, 500 of 1000 ms are left and the alpha is
            // 127.
            m_alphaA = m_alphaB = ScaleAlpha(6370 - t, 1000);
        } else {
            m_alphaB = 0;
            GoToPhase(kDrawRelease);
        }
        SetDirectionPictureAlpha(0, m_alphaA);
        SetDirectionPictureAlpha(1, m_alphaB);
        return 1;
    case kDrawRelease:
        if (t > 6489) {
            HideDirectionPictures();
            ReleaseImageSet(kDrawSet);
            m_holdsResources = 0;
            GoToPhase(kDirectionClosingPhase);
        }
        return 1;
    default:
        // Reached in the closing phase. Finish marks the battle as ended before the scene resumes.
        Finish();
        ResumeScene();
        return 0;
    }
}

void CBtlDirectionDraw::Finish()
{
    // The release phase clears this flag after giving the pictures back, so they are released here
    // only when the draw is finished before that phase.
    if (m_holdsResources != 0) {
        HideDirectionPictures();
        ReleaseImageSet(kDrawSet);
        m_holdsResources = 0;
    }
    BattleState* s = GetBattleState();
    // The shown mark is cleared and the ended mark set in one step; the other flags are kept.
    s->flags = (s->flags & ~uint32_t(kBattleDrawShown)) | kBattleEnded;
}

// End reason.

int CBtlDirectionEndReason::Prepare(ovgl::IMemoryAllocator* heap)
{
    m_maximum = 0;
    m_reason = 0;
    m_caption = -1;
    m_soundChannel = -1;
    return CBtlDirectionBase::Prepare(heap);
}

void CBtlDirectionEndReason::Start(const DirectionRequest& r)
{
    CBtlDirectionBase::Start(r);
    m_phase = 1;
    m_maximum = kMaximumMs;
    m_reason = r.p[0];
    m_caption = -1;
    m_soundChannel = -1;
}

int CBtlDirectionEndReason::Step(uint32_t elapsedMs)
{
    CBtlDirectionBase::Step(elapsedMs);
    switch (m_phase) {
    case 1:
        StopBgm();
        LoadImageSet(kCaptionSet);
        m_holdsResources = 1;
        m_phase = 2;
        return 1;
    case 2: {
        const int image = GetEndReasonImage(m_reason);
        // Without its caption the direction still waits its time.
        if (image >= 0 && ShowDirectionPicture(0, image, m_heap) != 0) {
            m_caption = image;
        }
        // The caption sound is played only when the battle is neither automatic nor unattended.
        if (GetBattleState()->automatic == 0 && GetBattleState()->unattendedNow == 0) {
            m_soundChannel = PlaySoundById(kCaptionSound);
        }
        m_phase = 9;
        return 1;
    }
    case 9: {
        // With kNoSoundChannel there is no sound to wait for, so only the time limit ends the
        // caption. Otherwise the caption closes as soon as the sound stops, or at the limit if the
        // sound runs longer.
        const bool soundPlays = m_soundChannel == kNoSoundChannel || IsSoundChannelPlaying(m_soundChannel);
        if (int64_t(m_elapsed) < m_maximum && soundPlays) {
            return 1;
        }
        HideDirectionPictures();
        ReleaseImageSet(kCaptionSet);
        m_holdsResources = 0;
        m_caption = -1;
        // The scene resumes on the next step, after the picture and its set have been given back.
        m_phase = kDirectionClosingPhase;
        return 1;
    }
    default:
        ResumeScene();
        return 0;
    }
}

// Gate broken.

void CBtlDirectionGateBroken::Start(const DirectionRequest& r)
{
    CBtlDirectionBase::Start(r);
    m_phase = 1;
    m_side = r.p[0];
}

int CBtlDirectionGateBroken::Step(uint32_t elapsedMs)
{
    CBtlDirectionBase::Step(elapsedMs);
    if (m_phase == 1) {
        LockCamera(1);
        ShowBattleHud(0);
        const BattleState* s = GetBattleState();
        HisakuGateParams params;
        params.stratagem = -1;
        params.forceName = nullptr;
        // The variant depends on whether the request's side is the one being viewed.
        params.gateVariant = IsViewingSide(m_side) != 0;
        // The movie cannot be skipped in the two online modes.
        params.skippable = s->mode != kBattleModeOnline1 && s->mode != kBattleModeOnline2;
        params.longTimings = s->mode != kBattleModeArmy;
        // The battle clock is reset when the movie closes, so its running time does not reach the
        // simulation as one long tick.
        params.onClose = &RestartBattleClockAfterMovie;
        PlayDirectionMovie(params);
        ShowBattleHud(1);
        m_phase = kDirectionClosingPhase;
        return 1;
    }
    LockCamera(0);
    ResumeScene();
    return 0;
}
