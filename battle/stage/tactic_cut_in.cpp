/*
 * Plays the full-screen scene of a leader's tactic and then applies the tactic itself. Start picks
 * the unit and its targets and decides whether the scene may run; entering phase 1 builds the band
 * and the officer card, and later phases place and redraw them from the time passed. Close lets
 * the pictures go, waits for the light to return, plays the effects on the targets and ends in
 * Finish, which uses the tactic. Skip reaches Finish without the scene and shows a small banner
 * instead. m_presentable gates all of this and is cleared when the tactic is applied, so that
 * happens once.
 */
#include "battle/stage/tactic_cut_in.h"

#include <iterator>

#include "battle/sim/battle_sound.h"
#include "battle/sim/battle_state.h"
#include "battle/sim/pooled_list.h"
#include "battle/sim/tactic_effects.h"
#include "battle/sim/unit_formation.h"
#include "battle/stage/battle_camera.h"
#include "battle/stage/battle_looks.h"
#include "battle/stage/battle_windows.h"
#include "battle/stage/direction_manager.h"
#include "battle/stage/direction_picture.h"
#include "battle/stage/officer_card.h"
#include "battle/stage/tactic_banner.h"
#include "blit/surface.h"
#include "platform/frame_step.h"
#include "sound/person_voice.h"
#include "ui/draw/shared_surfaces.h"
#include "ui/image/image_set_cache.h"
#include "ui/sprite/effect_anime.h"
#include "ui/sprite/image_sprite.h"
#include "ui/sprite/sprite_manager.h"
#include "ui/view/view_objects.h"
#include "ui/view/window.h"
#include "world/adjust_param.h"
#include "world/game_data.h"
#include "world/person.h"

namespace {

constexpr int kParamSharpMindGauge = 159;
// The raised-intelligence marker.
constexpr int kSharpMindMarker = 10;
constexpr int kTacticKindHiding = 28;
constexpr uint32_t kBattleTacticFlag = 0x20;
constexpr int32_t kCutInSet = 128;
// Half of the height, 224, is also built into the numbers of GrowingBandHalf and
// ShrinkingBandHalf, so a new height needs new formulas there.
constexpr Size kBandSize{1280, 448};
constexpr int32_t kCutInFrame = 1900;
constexpr int32_t kCutInStreaks = 1901;
constexpr Size kBandNameSize{384, 64};
constexpr Size kBandTextSize{527, 24};

// clang-format off
constexpr DirectionPhase kSenpouPhases[] = {
    {1, 150, 113}, {11, 430, -1}, {10, 710, -1}, {2, 830, -1}, {4, 1030, 114}, {17, 1270, -1},
    {9, 3270, -1}, {5, 3390, -1}, {19, 3490, -1},
};
constexpr int kClassEffects[10] = {1, 1, 1, 3, 3, 28, 29, 1, 3, 30};
// clang-format on

CTactics* TacticOf(int tactic)
{
    // A negative index means no tactic and gives null, which callers test for.
    return tactic >= 0 ? GetGameData()->GetTactics(tactic) : nullptr;
}

int TacticKind(int tactic)
{
    CTactics* t = TacticOf(tactic);
    return t != nullptr ? t->GetIndexByte() : -1;
}

// The leader shouts the tactic he uses (his own when none is named).
void PlayTacticVoice(const CUnitFormation& unit, int tactic)
{
    if (unit.entry.IsBound()) {
        if (const CPerson* p = GetPerson(unit.GetLeaderPersonId())) {
            PlayPersonTacticShout(TacticOf(tactic), p);
        }
    }
}

bool IsOnScreen(const FieldPoint& p)
{
    // The outermost row and column of pixels count as off the screen: at a width of 1280, x has to
    // lie in 1 to 1278.
    return p.x >= 1 && p.x < GetDirectionScreenWidth() - 1 && p.y >= 1 && p.y < GetDirectionScreenHeight() - 1;
}

// Where a unit's leader stands on the screen (the unit's own place when it has no leader soldier).
ScreenPlace LeaderPlace(const CUnitFormation& u)
{
    const BattlePoint at = u.leaderSoldier != nullptr ? u.leaderSoldier->position : u.position;
    return BattleToScreenPlace(at.x, at.y, false);
}

void MarkAllUnits(uint32_t flag, bool on)
{
    BattleUnitManager* m = GetBattleUnitManager();
    // Without a unit manager the loop has nothing to walk and the call does nothing.
    for (PooledNode* n = m != nullptr ? m->allUnits.First() : nullptr; n != nullptr; n = n->next) {
        CUnitFormation& u = *static_cast<CUnitFormation*>(n->object);
        u.flags = on ? (u.flags | flag) : (u.flags & ~flag);
    }
}

} // namespace

// Piecewise linear and in whole pixels: 0 before 150 ms, then a jump to 100, quickly on to 280 at
// 710 ms, then a slow drift to 330 at 3270 ms, where it stays. The jump is not seen, since the
// portrait is only made visible, at alpha 0, on entering phase 11. The pieces meet at 710: (50 *
// 710 + 681300) / 2560 = 280.
int CardSlideOffset(int32_t t)
{
    if (t < 150) {
        return 0;
    }
    if (t < 710) {
        return (180 * t + 29000) / 560;
    }
    if (t < 3270) {
        return (50 * t + 681300) / 2560;
    }
    return 330;
}

int GetTacticClassPicture(int tacticClass, int ownSide)
{
    // The pictures come in pairs, the own side's first: class 3 gives 426 for the own side and 427
    // for the other.
    return 420 + 2 * tacticClass + (ownSide != 0 ? 0 : 1);
}

int GetTacticEffectKind(int tacticClass)
{
    // The unsigned cast turns a negative class into a huge number, so one test sends both ends of
    // the bad range to the first entry.
    return unsigned(tacticClass) < 10u ? kClassEffects[tacticClass] : kClassEffects[0];
}

CBtlDirectionSenpou::CBtlDirectionSenpou() : CBtlPhasedDirection(kSenpouPhases, int(std::size(kSenpouPhases))) {}

bool CBtlDirectionSenpou::AnyTargetOnScreen() const
{
    if (m_unit == nullptr) {
        return false;
    }
    for (PooledNode* n = m_unit->tacticTargets.First(); n != nullptr; n = n->next) {
        const CUnitFormation& t = *static_cast<const CUnitFormation*>(n->object);
        if (IsOnScreen(LeaderPlace(t).point)) {
            return true;
        }
    }
    return false;
}

void CBtlDirectionSenpou::Start(const DirectionRequest& r)
{
    CBtlDirectionBase::Start(r);
    m_unit = FindActiveBattleUnit(r.p[0], GetBattleUnitManager());
    m_tactic = m_unit != nullptr ? m_unit->GetLeaderTactic() : -1;
    m_ownSide = m_unit != nullptr ? IsViewingSide(m_unit->side) : 0;
    m_presentable = 0;
    // Set as if the effects had already played; only a target found on the screen further down
    // clears it, so a tactic without one gets no effects from Close or Skip.
    m_effectsStarted = 1;
    m_dimLiftedAt = -1;
    CTactics* t = TacticOf(m_tactic);
    if (m_unit == nullptr || t == nullptr) {
        return;
    }
    m_tacticClass = t->GetTacticClass();
    m_phase = 1;
    // Has to come before AnyTargetOnScreen, which reads the unit's target list.
    FindTacticTargets(*m_unit);
    m_presentable = CanUseTactic(*m_unit) != 0 && (GetBattleState()->flags & kBattleEnded) == 0 ? 1 : 0;
    if (AnyTargetOnScreen()) {
        m_effectsStarted = 0;
    }
}

int CBtlDirectionSenpou::Step(uint32_t elapsedMs)
{
    // Also ends the stepping after Finish, which clears the flag.
    if (m_presentable == 0) {
        return 0;
    }
    return CBtlPhasedDirection::Step(elapsedMs);
}

int CBtlDirectionSenpou::EnterPhase(int32_t phase)
{
    switch (phase) {
    case 1:
        ShowBattleHud(0);
        // Phase 1 may be entered again after a failed build; this flag keeps the set, the band and
        // the card from being taken twice.
        if (m_holdsResources == 0) {
            if (m_ownLayer == 0) {
                FrameStep(); // the still beneath shows the battle without its windows
                OpenOwnLayer();
            }
            LoadImageSet(kCutInSet);
            if (BuildBand() == 0) {
                ReleaseBand();
                ReleaseImageSet(kCutInSet);
                // Leaves before the base class's EnterPhase runs, with the band and the image set
                // given back, so the retry starts from nothing but the layer, which is kept.
                return 0; // tried again on the next frame
            }
            if (m_unit != nullptr) {
                BuildUnitOfficerCard(this, *m_unit);
            }
            DimScreenForCard();
            m_holdsResources = 1;
        }
        break;
    case 11:
        if (m_cardPortrait != nullptr) {
            // The height is fixed here, 38 pixels above the centre; SlideCard changes only x
            // afterwards and fades the portrait in from 0.
            m_cardPortrait->MoveXY((GetDirectionScreenWidth() - m_cardPortrait->m_w) / 2,
                                   (GetDirectionScreenHeight() - m_cardPortrait->m_h) / 2 - 38);
            m_cardPortrait->SetAlpha(0);
            m_cardPortrait->SetVisible(1);
        }
        break;
    case 10:
        if (m_cardFrame != nullptr) {
            const int w = GetDirectionScreenWidth();
            // Mirrored about the centre with a gap of 156: on a 1280 wide screen a 300 wide frame
            // stands at 184 for the own side and at 796 for the other.
            const int x = m_ownSide != 0 ? w / 2 - m_cardFrame->m_w - 156 : w / 2 + 156;
            m_cardFrame->MoveXY(x, GetDirectionScreenHeight() / 2 + 125);
            m_cardFrame->SetAlpha(0);
            m_cardFrame->SetVisible(1);
        }
        break;
    case 4:
        if (m_unit != nullptr) {
            PlayTacticVoice(*m_unit, m_tactic);
        }
        break;
    default:
        break;
    }
    CBtlPhasedDirection::EnterPhase(phase);
    return 1;
}

int GrowingBandHalf(int32_t t)
{
    // A straight line from 5 at 830 ms to 224, the full half height, at 1030 ms: (1030 * 219 -
    // 180770) / 200 = 224. Times outside are held at the ends.
    return t <= 830 ? 5 : ((t < 1030 ? t : 1030) * 219 - 180770) / 200;
}

int ShrinkingBandHalf(int32_t t)
{
    // The way back in 120 ms: 224 up to 3270, and 600 / 120 = 5 at 3390. There is no lower limit
    // here, so later times go below zero; PlaceBand holds the value at 1 or more.
    return (743010 - (t > 3270 ? t : 3270) * 219) / 120;
}

int StreakScroll(int32_t t)
{
    // Moves left 18 pixels per ms and stays within -1280 to 1279. The second addition of 2560 is
    // needed because the remainder of a negative number is negative in C++, which happens from t =
    // 3391 on. At 830 ms the result is -1280, at 840 ms it is 1100.
    return ((61020 - 18 * t) % 2560 + 2560) % 2560 - 1280;
}

void CBtlDirectionSenpou::PlaceBand(int32_t half, int x)
{
    if (m_band == nullptr) {
        return;
    }
    // Kept within 1 to 224 so that the shown part is never empty and never reaches outside the
    // canvas. A half of 5 shows the ten rows from 219, centred on the screen.
    half = half < 1 ? 1 : (half > kBandSize.h / 2 ? kBandSize.h / 2 : half);
    m_bandHalf = half;
    ShowSpritePart(m_band, Rect{0, kBandSize.h / 2 - half, kBandSize.w, 2 * half});
    m_band->MoveXY(x, (GetDirectionScreenHeight() - 2 * half) / 2);
}

int CBtlDirectionSenpou::BuildBand()
{
    m_band = CreateDirectionCanvas(m_heap, kBandSize, kDirectionPicturePriority);
    m_classPicture = CreateDirectionSurface(m_heap, kBandSize);
    m_scratch = CreateDirectionSurface(m_heap, kBandSize);
    // These three are required. The name and text surfaces below are not: failing to get them does
    // not fail the build.
    if (m_band == nullptr || m_classPicture == nullptr || m_scratch == nullptr) {
        return 0;
    }
    // The shared decode surface is lent to others between frames: the class picture is kept.
    const Rect whole{0, 0, kBandSize.w, kBandSize.h};
    if (CQorvuSurface* decoded =
            DecodeArchivePictureToSharedSurface(kBandSize, GetTacticClassPicture(m_tacticClass, m_ownSide))) {
        BlitSurface(whole, whole, m_classPicture, decoded, 255, kNeutralTint, BlitFilter::None, BlitOp::Copy);
    }
    BlitSurface(whole, whole, m_band->GetOwnSurface(), m_classPicture, 255, kNeutralTint, BlitFilter::None,
                BlitOp::Copy);
    if (CTactics* tactic = TacticOf(m_tactic)) {
        m_nameSurface = CreateDirectionSurface(m_heap, kBandNameSize);
        m_textSurface = CreateDirectionSurface(m_heap, kBandTextSize);
        if (m_nameSurface != nullptr) {
            PutScaledText(m_nameSurface, Rect{0, 0, kBandNameSize.w, kBandNameSize.h}, kBandNameSize, tactic->GetName(),
                          2, m_heap, true);
        }
        if (m_textSurface != nullptr) {
            PutScaledText(m_textSurface, Rect{0, 0, kBandTextSize.w, kBandTextSize.h}, kBandTextSize,
                          tactic->GetDescription(), 0, m_heap, true);
        }
    }
    // Starts just beyond the right edge, which is where the slide of phase 2 begins at 710 ms.
    PlaceBand(5, GetDirectionScreenWidth());
    m_band->SetVisible(1);
    return 1;
}

void CBtlDirectionSenpou::ReleaseBand()
{
    // Also runs after a BuildBand that gave up halfway, so some of these pointers can still be
    // null.
    FreeDirectionCanvas(m_heap, m_band);
    for (CQorvuSurface** s : {&m_classPicture, &m_scratch, &m_nameSurface, &m_textSurface}) {
        ReleaseWindowSurface(*s);
    }
    m_bandHalf = 0;
}

void CBtlDirectionSenpou::ComposeBand(int32_t phase, int32_t t)
{
    if (m_band == nullptr || m_scratch == nullptr) {
        return;
    }
    const Rect whole{0, 0, kBandSize.w, kBandSize.h};
    // The scratch surface starts afresh from the kept class picture every time; otherwise the
    // half-transparent streaks and texts would pile up from frame to frame.
    BlitSurface(whole, whole, m_scratch, m_classPicture, 255, kNeutralTint, BlitFilter::None, BlitOp::Copy);
    // The streaks, two copies side by side, wrapping every 1280 pixels.
    const int scroll = m_ownSide != 0 ? -StreakScroll(t) : StreakScroll(t);
    // Brings the scroll into 0 to 1279, so the copies at x0 - 1280 and x0 cover the width
    // together. At 840 ms the other side has x0 = 1100, with copies at -180 and 1100; the own side
    // has 180, with copies at -1100 and 180.
    const int x0 = (scroll % kBandSize.w + kBandSize.w) % kBandSize.w;
    const Size streak = GetDirectionImageSize(kCutInStreaks);
    for (int x : {x0 - kBandSize.w, x0}) {
        DrawDirectionImage(m_scratch, kCutInStreaks, Rect{x, 0, streak.w, streak.h}, 128, BlitOp::Blend);
    }
    if (phase == 17 || phase == 9 || phase == 5) {
        const uint32_t alpha = uint32_t(TextFadeAlpha(t));
        // The texts stand on the half the portrait leaves free: right for the own side, whose
        // portrait slides left, and left for the other.
        const Rect nameRect{m_ownSide != 0 ? 650 : 246, 337, kBandNameSize.w, kBandNameSize.h};
        const Rect textRect{m_ownSide != 0 ? 578 : 175, 405, kBandTextSize.w, kBandTextSize.h};
        BlitSurface(nameRect, Rect{0, 0, kBandNameSize.w, kBandNameSize.h}, m_scratch, m_nameSurface, alpha,
                    kNeutralTint, BlitFilter::None, BlitOp::Blend);
        BlitSurface(textRect, Rect{0, 0, kBandTextSize.w, kBandTextSize.h}, m_scratch, m_textSurface, alpha,
                    kNeutralTint, BlitFilter::None, BlitOp::Blend);
    }
    // The frame over the band's shown rows, then the picture added onto it.
    const int half = phase == 4 || phase == 5 ? m_bandHalf : kBandSize.h / 2;
    CQorvuSurface* band = m_band->GetOwnSurface();
    DrawDirectionImage(band, kCutInFrame, Rect{0, kBandSize.h / 2 - half, kBandSize.w, 2 * half}, 255, BlitOp::Copy);
    BlitSurface(whole, whole, band, m_scratch, 255, kNeutralTint, BlitFilter::None, BlitOp::AddBlend);
}

void CBtlDirectionSenpou::AnimatePhase(int32_t phase, int32_t t)
{
    const int w = GetDirectionScreenWidth();
    const int e = (w - kBandSize.w) / 2;
    SlideCard(phase, t);
    switch (phase) {
    case 2:
        // The thin band slides in from the right edge.
        PlaceBand(5, t < 830 ? ((e - w) * t + w * 830 - e * 710) / 120 : e);
        break;
    case 4:
        PlaceBand(GrowingBandHalf(t), e);
        ComposeBand(phase, t);
        break;
    case 17:
    case 9:
        // The band is not placed again here; it keeps the size and position phase 4 gave it last.
        ComposeBand(phase, t);
        break;
    case 5:
        if (t < 3390) {
            PlaceBand(ShrinkingBandHalf(t), e);
            ComposeBand(phase, t);
        } else if (m_band != nullptr) {
            m_band->SetVisible(0); // closed to nothing
        }
        break;
    default:
        break;
    }
}

int TextFadeAlpha(int32_t t)
{
    // Halfway, at 1150 ms, this gives 120 * 255 / 240 = 127.
    return t < 1030 ? 0 : t < 1270 ? (t - 1030) * 255 / 240 : 255;
}

void CBtlDirectionSenpou::SlideCard(int32_t phase, int32_t t)
{
    // The portrait slides off the centre towards its side's edge while the band crosses.
    if (m_cardPortrait == nullptr || phase == 1) {
        return;
    }
    // Holds the slide at the end of the phase should t run past it: in phase 2 the offset stops at
    // 282, its value at 830 ms. Phases without a limit of their own stop at 3270, an offset of
    // 330.
    const int limit = phase == 2 ? 830 : phase == 4 ? 1030 : phase == 17 ? 1270 : 3270;
    const int offset = CardSlideOffset(t < limit ? t : limit);
    const int centre = (GetDirectionScreenWidth() - m_cardPortrait->m_w) / 2;
    m_cardPortrait->MoveXY(m_ownSide != 0 ? centre - offset : centre + offset, m_cardPortrait->m_y);
    if (phase == 11) {
        // 150 is when phase 11 starts and 280 how long it lasts; the card's frame below uses the
        // same length from 430, the start of phase 10.
        m_cardPortrait->SetAlpha(uint8_t(AlphaBetween(t, 150, 280)));
    } else if (phase == 10 && m_cardFrame != nullptr) {
        m_cardFrame->SetAlpha(uint8_t(AlphaBetween(t, 430, 280)));
    }
}

void CBtlDirectionSenpou::StartTacticEffects()
{
    m_effectsStarted = 1;
    if (m_unit == nullptr) {
        return;
    }
    for (PooledNode* n = m_unit->tacticTargets.First(); n != nullptr; n = n->next) {
        const CUnitFormation& t = *static_cast<const CUnitFormation*>(n->object);
        if (t.IsActive()) {
            // Just in front of the target's leader where the battle draws him.
            const ScreenPlace at = LeaderPlace(t);
            // Two steps of depth nearer than the leader, but not below 0. Every active target gets
            // an effect, including those off the screen.
            StartEffectAnime(GetTacticEffectKind(m_tacticClass), at.point, at.depth > 2 ? at.depth - 2 : 0, 0, 4096);
        }
    }
    PlayUnitSound(*m_unit, 158 + m_tacticClass, 1);
}

// Works in stages across several calls, returning 1 while it still has to wait and 0 once the
// tactic is applied. The flags m_holdsResources, m_dimLiftedAt and m_effectsStarted record which
// stages are done, so each one runs once.
int CBtlDirectionSenpou::Close()
{
    if (m_holdsResources != 0) {
        ReleaseOfficerCard(this);
        ReleaseBand();
        ReleaseImageSet(kCutInSet);
        m_holdsResources = 0;
        // The targets' effects play in the light again, on the live battle.
        LiftCardDim();
        m_dimLiftedAt = int32_t(m_elapsed);
        if (m_ownLayer != 0) {
            CloseOwnLayer();
            FrameStep();
            FrameStep();
        }
    }
    if (m_dimLiftedAt >= 0) {
        if (IsScreenStillDimmed(m_elapsed - uint32_t(m_dimLiftedAt)) != 0) {
            return 1; // the effects show once the battle is in the light again
        }
        // Cleared before m_elapsed goes back to 0 below; with the old time still set, the unsigned
        // subtraction above would wrap to a huge number on the next call.
        m_dimLiftedAt = -1;
    }
    if (AnyTargetOnScreen()) {
        if (m_effectsStarted == 0) {
            // The effects play on a field without labels, and start no status animations.
            MarkAllUnits(kUnitNoStatusAnimation, true);
            SetAllUnitLabelModes(0);
            StartTacticEffects();
            // Restarts the clock so that the 1000 ms below count from the start of the effects,
            // not of the scene.
            m_elapsed = 0;
            return 1;
        }
        if (m_elapsed < 1000) {
            return 1; // the effects play on the targets
        }
    }
    Finish();
    ResumeScene();
    GetBattleCamera().locked = 0;
    return 0;
}

// Reached from Close with the pictures already gone, or from Skip, possibly in the middle of the
// scene, so whatever is still held is released here. The cleanup runs before the test for a usable
// tactic, so it happens even when nothing is applied.
void CBtlDirectionSenpou::Finish()
{
    MarkAllUnits(kUnitNoStatusAnimation, false);
    SetAllUnitLabelModes(1);
    if (m_holdsResources != 0) {
        ReleaseOfficerCard(this);
        ReleaseBand();
        ReleaseImageSet(kCutInSet);
        m_holdsResources = 0;
    }
    CloseOwnLayer();
    if (m_presentable == 0 || m_unit == nullptr || TacticOf(m_tactic) == nullptr) {
        return;
    }
    m_presentable = 0; // applied once
    if (TacticKind(m_tactic) != kTacticKindHiding) {
        // Using a tactic ends the unit's hiding, before the tactic acts; the kind excepted here is
        // the hiding tactic.
        EndHidden(*m_unit);
    }
    // The gauge is given back only when the tactic was really used, so a refused one brings
    // nothing.
    if (UseUnitTactic(*m_unit) != 0 && (m_unit->abilityFlags & kAbilityIntelligence100) != 0) {
        // A sharp mind wins back part of the cost: its insight shows over the leader.
        ShowUnitStatusMarker(*m_unit, kSharpMindMarker);
        AddGauge(m_unit->armyNumber, GetAdjustParamValue(kParamSharpMindGauge));
    }
    GetBattleState()->flags &= ~kBattleTacticFlag;
}

// Does at once what the scene would have spread out: the shout, the effects if a target was on the
// screen and they have not played, and the tactic itself. After a Finish that applied the tactic
// it does nothing, as m_presentable is 0.
void CBtlDirectionSenpou::Skip()
{
    if (m_presentable == 0 || m_unit == nullptr || TacticOf(m_tactic) == nullptr) {
        return;
    }
    // Read before Finish applies the tactic, so the banner does not depend on the unit's state
    // afterwards.
    const int slot = m_unit->slot;
    PlayTacticVoice(*m_unit, m_tactic);
    if (m_effectsStarted == 0) {
        StartTacticEffects();
    }
    Finish();
    ShowTacticBanner(slot);
}
