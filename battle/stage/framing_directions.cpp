#include "battle/stage/framing_directions.h"

#include <iterator>

#include "battle/sim/battle_camera.h"
#include "battle/sim/battle_guidance.h"
#include "battle/sim/battle_sound.h"
#include "battle/sim/battle_state.h"
#include "battle/sim/pooled_list.h"
#include "battle/sim/tactic_effects.h"
#include "battle/sim/unit_formation.h"
#include "battle/stage/battle_windows.h"
#include "battle/stage/direction_manager.h"
#include "battle/stage/direction_picture.h"
#include "battle/stage/officer_card.h"
#include "sound/person_voice.h"
#include "sound/sound_front.h"
#include "ui/image/image_set_cache.h"
#include "ui/sprite/effect_anime.h"
#include "world/adjust_param.h"
#include "world/person.h"

namespace {

constexpr int kParamFateConfusion = 182;
constexpr int kEffectConfusion = 6;
constexpr int kEffectLeaderLeaves = 25;

// clang-format off
constexpr DirectionPhase kOpeningPhases[] = {
    {1, 300, 111}, {2, 550, -1}, {4, 950, -1}, {11, 1950, -1}, {13, 4950, -1}, {6, 5750, 118},
    {14, 6550, -1}, {15, 7550, -1}, {19, 9050, -1},
};
constexpr DirectionPhase kWinPhases[] = {
    {1, 300, 103}, {17, 500, -1}, {13, 1900, -1}, {12, 2100, -1}, {14, 4100, -1}, {16, 4900, -1},
    {0, 5700, -1}, {18, 5900, -1},
};
constexpr DirectionPhase kLosePhases[] = {
    {1, 120, -1}, {2, 370, -1}, {14, 1170, 104}, {9, 8170, -1}, {15, 8770, -1},
};
constexpr DirectionPhase kTettaiPhases[] = {
    {1, 300, -1}, {2, 600, 113}, {3, 1100, -1}, {13, 1600, -1}, {14, 2200, -1}, {19, 2700, 117},
};
constexpr int kStrokeTimes[CBtlDirectionWin::kStrokes] = {
    0, 82, 164, 205, 246, 287, 328, 410, 492, 574, 656, 738,
    820, 902, 984, 1066, 1189, 1312, 1394, 1476, 1517, 1599, 1681, 1763,
};
// clang-format on

enum : int32_t {
    kOpeningSet = 131,
    kOpeningBand = 446,
    kOpeningTitle = 1907,
    kWinSet = 126,
    kWinBand = 444,
    kWinTitle = 1872,
    kLoseSet = 127,
    kLoseBand = 442,
    kLoseTitle = 1897,
    kTettaiSet = 132,
    kTettaiBand = 1910,
    kTettaiTitleLeft = 1908,
    kTettaiTitleRight = 1909,
};
constexpr uint32_t kOpeningTitlePriority = 0x80000; // above the card

// The top of the 448-pixel band the cards stand on, centred on the screen.
int BandTop()
{
    return (GetDirectionScreenHeight() - 448) / 2;
}

void VoiceOf(int person, int line)
{
    if (const CPerson* p = GetPerson(person)) {
        PlayPersonVoiceLine(line, p);
    }
}

} // namespace

int GetVictoryStrokeTime(int stroke)
{
    return unsigned(stroke) < unsigned(CBtlDirectionWin::kStrokes) ? kStrokeTimes[stroke] : -1;
}

void ApplyLeaderFate(CUnitFormation& unit, uint32_t fateFlag)
{
    for (PooledNode* n = GetSideUnitList(unit.side)->First(); n != nullptr; n = n->next) {
        CUnitFormation& other = *static_cast<CUnitFormation*>(n->object);
        if (&other == &unit || other.armyNumber != unit.armyNumber || other.ActionCode() == kActionWithdrawn ||
            other.ActionCode() == kActionDefeated) {
            continue;
        }
        if (other.IsActive()) {
            StartEffectAnime(kEffectConfusion, BattleToScreenPoint(other.position.x, other.position.y, false), 0, 0,
                             4096);
        }
        other.flags |= kUnitConfused;
        other.confusionTime = GetAdjustParamValue(kParamFateConfusion);
    }
    if (unit.IsActive()) {
        StartEffectAnime(kEffectLeaderLeaves, BattleToScreenPoint(unit.position.x, unit.position.y, false), 0, 0, 0);
    }
    WithdrawToHeadquarters(unit, 0);
    unit.flags |= fateFlag;
    // The advisor may have been the leader who left: the guidance picks again among those still
    // leading, then goes on with what this finishing direction brings up.
    BattleState* s = GetBattleState();
    if (IsGuidanceOn(s) != 0 && ((s->playerSideMask >> (unit.side & 1)) & 1u) != 0) {
        PickBattleAdvisor(s, 1);
    }
    RunAfterDirectionGuidance(s);
}

// Opening.

CBtlDirectionOpening::CBtlDirectionOpening() : CBtlPhasedDirection(kOpeningPhases, int(std::size(kOpeningPhases))) {}

int CBtlDirectionOpening::Prepare(ovgl::IMemoryAllocator* heap)
{
    m_person = m_side = m_face = -1;
    return CBtlDirectionBase::Prepare(heap);
}

void CBtlDirectionOpening::Start(const DirectionRequest& r)
{
    CBtlDirectionBase::Start(r);
    m_person = r.p[0];
    m_face = r.p[1];
    m_side = r.p[2];
    m_phase = m_person == -1 || m_face == -1 || m_side == -1 ? kDirectionClosingPhase : 1;
    GetBattleState()->flags |= kBattleOpeningShown;
}

int CBtlDirectionOpening::EnterPhase(int32_t phase)
{
    CBtlPhasedDirection::EnterPhase(phase);
    switch (phase) {
    case 1:
        LoadImageSet(kOpeningSet);
        ShowDirectionPicture(0, kOpeningBand | kDirectionArchivePicture, m_heap);
        ShowDirectionPicture(1, kOpeningTitle, m_heap, kOpeningTitlePriority);
        SetDirectionPictureAlpha(0, -1);
        SetDirectionPictureAlpha(1, -1);
        BuildPersonOfficerCard(this, m_side, m_person, m_face);
        m_holdsResources = 1;
        break;
    case 2:
        SetDirectionPictureAlpha(0, 255);
        break;
    case 11:
        PlaceOfficerCard(this, BandTop());
        SetCardAlpha(this, 0);
        break;
    case 13:
        VoiceOf(m_person, 0);
        break;
    case 14:
        SetDirectionPictureAlpha(1, 0);
        break;
    default:
        break;
    }
    return 1;
}

void CBtlDirectionOpening::AnimatePhase(int32_t phase, int32_t t)
{
    if (phase == 11) {
        SetCardAlpha(this, AlphaBetween(t, 950, 1000));
    } else if (phase == 14) {
        SetDirectionPictureAlpha(1, AlphaBetween(t, 5750, 800));
    } else if (phase == 19) {
        SetDirectionPictureAlpha(0, t < 8050 ? 255 - AlphaBetween(t, 7550, 500) : -1);
        SetDirectionPictureAlpha(1, t < 8050 ? 255 - AlphaBetween(t, 7550, 500) : -1);
        SetCardAlpha(this, t < 8050 ? 255 - AlphaBetween(t, 7550, 500) : -1);
    }
}

int CBtlDirectionOpening::Close()
{
    if (m_holdsResources != 0) {
        HideDirectionPictures();
        ReleaseOfficerCard(this);
        ReleaseImageSet(kOpeningSet);
        m_holdsResources = 0;
    }
    Finish();
    ResumeScene();
    return 0;
}

void CBtlDirectionOpening::Finish()
{
    if (m_holdsResources != 0) {
        HideDirectionPictures();
        ReleaseOfficerCard(this);
        ReleaseImageSet(kOpeningSet);
        m_holdsResources = 0;
    }
    ShowBattleHud(1);
    GetBattleState()->flags &= ~uint32_t(kBattleOpeningShown);
}

// Victory.

CBtlDirectionWin::CBtlDirectionWin() : CBtlPhasedDirection(kWinPhases, int(std::size(kWinPhases))) {}

int CBtlDirectionWin::Prepare(ovgl::IMemoryAllocator* heap)
{
    m_person = m_side = m_face = -1;
    return CBtlDirectionBase::Prepare(heap);
}

void CBtlDirectionWin::Start(const DirectionRequest& r)
{
    CBtlDirectionBase::Start(r);
    m_person = r.p[0];
    m_face = r.p[1];
    m_side = r.p[2];
    GetBattleState()->flags |= kBattleVictoryShown;
    m_stroke = 0;
    m_phase = 1;
}

int CBtlDirectionWin::EnterPhase(int32_t phase)
{
    CBtlPhasedDirection::EnterPhase(phase);
    switch (phase) {
    case 1:
        LoadImageSet(kWinSet);
        ShowDirectionPicture(0, kWinBand | kDirectionArchivePicture, m_heap);
        SetDirectionPictureAlpha(0, -1);
        BuildPersonOfficerCard(this, m_side, m_person, m_face);
        FadeOutBgm(300);
        m_holdsResources = 1;
        break;
    case 17:
        SetDirectionPictureAlpha(0, 0);
        PlaceOfficerCard(this, BandTop());
        SetCardAlpha(this, 0);
        break;
    case 13:
        VoiceOf(m_person, 7);
        break;
    default:
        break;
    }
    return 1;
}

void CBtlDirectionWin::AnimatePhase(int32_t phase, int32_t t)
{
    if (phase == 17) {
        SetDirectionPictureAlpha(0, AlphaBetween(t, 300, 200));
        SetCardAlpha(this, AlphaBetween(t, 300, 200));
    } else if (phase == 12) {
        SetCardAlpha(this, t < 2100 ? 255 - AlphaBetween(t, 1900, 200) : -1);
    } else if (phase == 14) {
        // At most one stroke a frame: on a slow frame rate they trail, the whole title catches up.
        if (m_stroke < kStrokes && t > 2100 + kStrokeTimes[m_stroke]) {
            ++m_stroke;
        }
        if (m_stroke >= kStrokes && t >= 4100) {
            ShowDirectionPicture(1, kWinTitle, m_heap);
        }
    } else if (phase == 18) {
        const int a = t < 5900 ? (5900 - t) * 255 / 200 : 0;
        SetDirectionPictureAlpha(0, a);
        SetDirectionPictureAlpha(1, a);
    }
}

int CBtlDirectionWin::Close()
{
    if (m_holdsResources != 0) {
        HideDirectionPictures();
        ReleaseOfficerCard(this);
        ReleaseImageSet(kWinSet);
        m_holdsResources = 0;
        Finish();
        ResumeScene();
    }
    // Attended, the direction stays current: the battle ends through the flag Finish set.
    return GetBattleState()->automatic != 0 ? 0 : 1;
}

void CBtlDirectionWin::Finish()
{
    if (m_holdsResources != 0) {
        HideDirectionPictures();
        ReleaseOfficerCard(this);
        ReleaseImageSet(kWinSet);
        m_holdsResources = 0;
    }
    BattleState* s = GetBattleState();
    s->flags = (s->flags & ~uint32_t(kBattleVictoryShown)) | kBattleEnded;
}

// Defeat.

CBtlDirectionLose::CBtlDirectionLose() : CBtlPhasedDirection(kLosePhases, int(std::size(kLosePhases))) {}

void CBtlDirectionLose::Start(const DirectionRequest& r)
{
    CBtlDirectionBase::Start(r);
    m_phase = 1;
    GetBattleState()->flags |= kBattleDefeatShown;
}

int CBtlDirectionLose::EnterPhase(int32_t phase)
{
    switch (phase) {
    case 1:
        LoadImageSet(kLoseSet);
        ShowDirectionPicture(0, kLoseBand | kDirectionArchivePicture, m_heap);
        ShowDirectionPicture(1, kLoseTitle, m_heap);
        SetDirectionPictureAlpha(0, -1);
        SetDirectionPictureAlpha(1, -1);
        m_holdsResources = 1;
        break;
    case 2:
        SetDirectionPictureAlpha(0, 0);
        break;
    case 14:
        FadeOutBgm(300);
        SetDirectionPictureAlpha(1, 0);
        break;
    default:
        break;
    }
    CBtlPhasedDirection::EnterPhase(phase);
    return 1;
}

void CBtlDirectionLose::AnimatePhase(int32_t phase, int32_t t)
{
    if (phase == 2) {
        SetDirectionPictureAlpha(0, AlphaBetween(t, 120, 250));
    } else if (phase == 14) {
        SetDirectionPictureAlpha(1, AlphaBetween(t, 370, 800));
        const int y = (GetDirectionScreenHeight() - 448) / 2 - (t < 1170 ? (1170 - t) * 80 / 800 : 0);
        MoveDirectionPicture(1, (GetDirectionScreenWidth() - 1280) / 2, y);
    } else if (phase == 15) {
        const int a = t < 8770 ? (8770 - t) * 255 / 600 : 0;
        SetDirectionPictureAlpha(0, a);
        SetDirectionPictureAlpha(1, a);
    }
}

int CBtlDirectionLose::Close()
{
    if (m_holdsResources != 0) {
        HideDirectionPictures();
        ReleaseOfficerCard(this);
        ReleaseImageSet(kLoseSet);
        m_holdsResources = 0;
    }
    // In an automatic battle the map war effect shows the result and ends the battle.
    if (GetBattleState()->automatic == 0) {
        Finish();
        ResumeScene();
    }
    return 0;
}

void CBtlDirectionLose::Finish()
{
    if (m_holdsResources != 0) {
        HideDirectionPictures();
        ReleaseOfficerCard(this);
        ReleaseImageSet(kLoseSet);
        m_holdsResources = 0;
    }
    BattleState* s = GetBattleState();
    s->flags = (s->flags & ~uint32_t(kBattleDefeatShown)) | kBattleEnded;
}

// Retreat.

CBtlDirectionTettai::CBtlDirectionTettai() : CBtlPhasedDirection(kTettaiPhases, int(std::size(kTettaiPhases))) {}

void CBtlDirectionTettai::Start(const DirectionRequest& r)
{
    CBtlDirectionBase::Start(r);
    m_unitIndex = r.p[0];
    m_unit = FindActiveBattleUnit(m_unitIndex, GetBattleUnitManager());
    m_phase = 1;
}

int CBtlDirectionTettai::Step(uint32_t elapsedMs)
{
    if (m_unit == nullptr) {
        return 0; // no such unit: nothing to show
    }
    return CBtlPhasedDirection::Step(elapsedMs);
}

int CBtlDirectionTettai::EnterPhase(int32_t phase)
{
    CBtlPhasedDirection::EnterPhase(phase);
    switch (phase) {
    case 1:
        LoadImageSet(kTettaiSet);
        ShowDirectionPicture(0, kTettaiBand, m_heap);
        // The two halves of the title close over the card's portrait.
        ShowDirectionPicture(1, kTettaiTitleLeft, m_heap, kOpeningTitlePriority);
        ShowDirectionPicture(2, kTettaiTitleRight, m_heap, kOpeningTitlePriority + 1);
        for (int slot = 0; slot < 3; ++slot) {
            SetDirectionPictureAlpha(slot, -1);
        }
        BuildUnitOfficerCard(this, *m_unit);
        m_holdsResources = 1;
        break;
    case 2:
        SetDirectionPictureAlpha(0, 255);
        break;
    case 3:
        PlaceOfficerCard(this, BandTop());
        SetCardAlpha(this, 0);
        break;
    case 13:
        if (m_unit->entry.IsBound()) {
            VoiceOf(m_unit->entry.GetLeaderId(), 5);
        }
        break;
    case 14:
        SetDirectionPictureAlpha(1, 0);
        SetDirectionPictureAlpha(2, 0);
        break;
    default:
        break;
    }
    return 1;
}

void CBtlDirectionTettai::AnimatePhase(int32_t phase, int32_t t)
{
    if (phase == 3) {
        SetCardAlpha(this, AlphaBetween(t, 600, 500));
    } else if (phase == 14) {
        SetDirectionPictureAlpha(1, AlphaBetween(t, 1600, 600));
        SetDirectionPictureAlpha(2, AlphaBetween(t, 1600, 600));
        // The halves close in from 120 pixels apart onto the middle of the screen.
        const int apart = t < 2200 ? (2200 - t) * 120 / 600 : 0;
        const int middle = GetDirectionScreenWidth() / 2;
        const Rect left = GetDirectionPictureRect(1);
        const Rect right = GetDirectionPictureRect(2);
        MoveDirectionPicture(1, middle - left.w - apart, BandTop() + (448 - left.h) / 2);
        MoveDirectionPicture(2, middle + apart, BandTop() + (448 - right.h) / 2);
    }
}

int CBtlDirectionTettai::Close()
{
    if (m_holdsResources != 0) {
        HideDirectionPictures();
        ReleaseOfficerCard(this);
        ReleaseImageSet(kTettaiSet);
        m_holdsResources = 0;
        GetBattleCamera().locked = 0;
    }
    Finish();
    ResumeScene();
    return 0;
}

void CBtlDirectionTettai::Finish()
{
    if (m_holdsResources != 0) {
        HideDirectionPictures();
        ReleaseOfficerCard(this);
        ReleaseImageSet(kTettaiSet);
        m_holdsResources = 0;
    }
    if (m_unit != nullptr) {
        ApplyLeaderFate(*m_unit, kUnitLeaderEscaped);
    }
}

void CBtlDirectionTettai::Skip()
{
    if (m_unit != nullptr && m_unit->entry.IsBound()) {
        VoiceOf(m_unit->entry.GetLeaderId(), 5);
    }
    PlayBattleSoundById(117);
    Finish();
}
