#include "battle/stage/fate_directions.h"

#include <cstring>
#include <iterator>

#include "battle/sim/battle_camera.h"
#include "battle/sim/battle_hud.h"
#include "battle/sim/battle_setup.h"
#include "battle/sim/battle_sound.h"
#include "battle/sim/battle_state.h"
#include "battle/sim/pooled_list.h"
#include "battle/sim/secret_plans.h"
#include "battle/sim/unit_formation.h"
#include "battle/stage/battle_windows.h"
#include "battle/stage/direction_manager.h"
#include "battle/stage/direction_picture.h"
#include "battle/stage/officer_card.h"
#include "battle/stage/framing_directions.h"
#include "battle/stage/simple_directions.h"
#include "sound/hisaku_gate_window.h"
#include "sound/person_voice.h"
#include "ui/image/image_set_cache.h"
#include "ui/sprite/effect_anime.h"
#include "world/adjust_param.h"
#include "world/game_data.h"
#include "world/person.h"
#include "world/reference_tables.h"

namespace {

constexpr int kParamPlanIntelligence = 201;
constexpr int kSkillPlanner = 18;
constexpr int kEffectRout = 5;

// clang-format off
constexpr DirectionPhase kArrestPhases[] = {
    {1, 300, -1}, {2, 700, 113}, {11, 1100, -1}, {13, 1800, -1}, {14, 2080, -1}, {16, 2680, 115},
    {19, 3280, -1},
};
constexpr DirectionPhase kDeathPhases[] = {
    {1, 300, -1}, {2, 650, 113}, {11, 950, -1}, {13, 1650, -1}, {3, 2450, -1}, {7, 2750, -1},
    {8, 3150, -1}, {14, 3650, -1}, {19, 4250, 116},
};
// clang-format on

enum : int32_t {
    kArrestSet = 130,
    kArrestBand = 440,
    kArrestStamp = 1906,
    kDeathSet = 129,
    kDeathBand = 1905,
    kDeathCaption = 1902,
};
constexpr uint32_t kArrestStampPriority = 0x7fffffff;

void LeaderVoice(const CUnitFormation* unit, int line)
{
    if (unit != nullptr && unit->entry.IsBound()) {
        if (const CPerson* p = GetPerson(unit->entry.GetLeaderId())) {
            PlayPersonVoiceLine(line, p);
        }
    }
}

void LockCamera(int locked)
{
    GetBattleCamera().locked = locked;
}

} // namespace

// Arrest.

CBtlDirectionArrest::CBtlDirectionArrest() : CBtlPhasedDirection(kArrestPhases, int(std::size(kArrestPhases))) {}

void CBtlDirectionArrest::Start(const DirectionRequest& r)
{
    CBtlDirectionBase::Start(r);
    m_unitIndex = r.p[0];
    m_unit = FindActiveBattleUnit(m_unitIndex, GetBattleUnitManager());
    m_phase = 1;
}

int CBtlDirectionArrest::Step(uint32_t elapsedMs)
{
    return m_unit != nullptr ? CBtlPhasedDirection::Step(elapsedMs) : 0;
}

int CBtlDirectionArrest::EnterPhase(int32_t phase)
{
    CBtlPhasedDirection::EnterPhase(phase);
    switch (phase) {
    case 1:
        LoadImageSet(kArrestSet);
        ShowDirectionPicture(0, kArrestBand | kDirectionArchivePicture, m_heap);
        ShowDirectionPicture(1, kArrestStamp, m_heap, kArrestStampPriority);
        SetDirectionPictureAlpha(0, -1);
        SetDirectionPictureAlpha(1, -1);
        BuildUnitOfficerCard(this, *m_unit);
        m_holdsResources = 1;
        break;
    case 2:
        SetDirectionPictureAlpha(0, 255);
        break;
    case 11:
        PlaceOfficerCard(this, (GetDirectionScreenHeight() - 448) / 2);
        SetCardAlpha(this, 0);
        break;
    case 13:
        LeaderVoice(m_unit, 3);
        break;
    case 14:
        SetDirectionPictureAlpha(1, 0);
        break;
    default:
        break;
    }
    return 1;
}

void CBtlDirectionArrest::AnimatePhase(int32_t phase, int32_t t)
{
    if (phase == 11) {
        SetCardAlpha(this, AlphaBetween(t, 700, 400));
    } else if (phase == 14) {
        SetDirectionPictureAlpha(1, AlphaBetween(t, 1800, 280));
    }
}

int CBtlDirectionArrest::Close()
{
    Finish();
    LockCamera(0);
    CancelCameraMove(GetBattleCamera());
    ResumeScene();
    return 0;
}

void CBtlDirectionArrest::Finish()
{
    if (m_holdsResources != 0) {
        HideDirectionPictures();
        ReleaseOfficerCard(this);
        ReleaseImageSet(kArrestSet);
        m_holdsResources = 0;
    }
    if (m_unit != nullptr) {
        ApplyLeaderFate(*m_unit, kUnitLeaderCaptured);
    }
}

void CBtlDirectionArrest::Skip()
{
    LeaderVoice(m_unit, 3);
    PlayBattleSoundById(115);
    Finish();
}

// Death.

CBtlDirectionDeath::CBtlDirectionDeath() : CBtlPhasedDirection(kDeathPhases, int(std::size(kDeathPhases))) {}

void CBtlDirectionDeath::Start(const DirectionRequest& r)
{
    CBtlDirectionBase::Start(r);
    m_unitIndex = r.p[0];
    m_unit = FindActiveBattleUnit(m_unitIndex, GetBattleUnitManager());
    m_savedCameraX = GetBattleCamera().x;
    m_savedCameraY = GetBattleCamera().y;
    m_phase = 1;
}

int CBtlDirectionDeath::Step(uint32_t elapsedMs)
{
    return m_unit != nullptr ? CBtlPhasedDirection::Step(elapsedMs) : 0;
}

int CBtlDirectionDeath::EnterPhase(int32_t phase)
{
    CBtlPhasedDirection::EnterPhase(phase);
    switch (phase) {
    case 1:
        LoadImageSet(kDeathSet);
        ShowDirectionPicture(0, kDeathBand, m_heap);
        ShowDirectionPicture(1, kDeathCaption, m_heap);
        SetDirectionPictureAlpha(0, -1);
        SetDirectionPictureAlpha(1, -1);
        BuildUnitOfficerCard(this, *m_unit);
        m_holdsResources = 1;
        break;
    case 2:
        SetDirectionPictureAlpha(0, 255);
        break;
    case 11:
        PlaceOfficerCard(this, (GetDirectionScreenHeight() - 448) / 2);
        SetCardAlpha(this, 0);
        break;
    case 13:
        LeaderVoice(m_unit, 4);
        break;
    case 14:
        SetDirectionPictureAlpha(1, 255);
        break;
    default:
        break;
    }
    return 1;
}

void CBtlDirectionDeath::AnimatePhase(int32_t phase, int32_t t)
{
    if (phase == 11) {
        SetCardAlpha(this, AlphaBetween(t, 650, 300));
    } else if (phase == 3) {
        // The card fades while the band pours down over it.
        SetCardAlpha(this, t < 2450 ? 255 * (2450 - t) / 600 : -1);
    }
}

int CBtlDirectionDeath::Close()
{
    if (m_holdsResources != 0) {
        HideDirectionPictures();
        ReleaseOfficerCard(this);
        ReleaseImageSet(kDeathSet);
        m_holdsResources = 0;
    }
    // The camera glides back to where it stood before the death.
    BattleCamera& c = GetBattleCamera();
    LockCamera(0);
    CameraMove move;
    move.kind = kCameraMoveLinear;
    move.fromX = c.x;
    move.fromY = c.y;
    move.deltaX = m_savedCameraX - c.x;
    move.deltaY = m_savedCameraY - c.y;
    move.duration = 400;
    StartCameraMove(move);
    Finish();
    ResumeScene();
    return 0;
}

void CBtlDirectionDeath::Finish()
{
    if (m_holdsResources != 0) {
        HideDirectionPictures();
        ReleaseOfficerCard(this);
        ReleaseImageSet(kDeathSet);
        m_holdsResources = 0;
    }
    if (m_unit != nullptr) {
        ApplyLeaderFate(*m_unit, kUnitLeaderKilled);
    }
}

void CBtlDirectionDeath::Skip()
{
    LeaderVoice(m_unit, 4);
    PlayBattleSoundById(116);
    Finish();
}

// Secret plan.

int GetSecretPlanDuration(int side, int plan)
{
    CHisaku* h = GetGameData()->GetHisaku(plan);
    if (h == nullptr) {
        return 0;
    }
    int duration = h->GetEffectMonths(); // a battle plan's length is in milliseconds
    if (duration <= 0) {
        return duration;
    }
    int64_t planners = 0;
    for (PooledNode* n = GetSideUnitList(side)->First(); n != nullptr; n = n->next) {
        const CUnitFormation& u = *static_cast<const CUnitFormation*>(n->object);
        if (u.IsInUse() && u.entry.IsBound() && u.entry.HasSkill(kSkillPlanner) != 0) {
            planners += u.GetIntelligence();
        }
    }
    int b = GetAdjustParamValue(kParamPlanIntelligence);
    if (b <= 0) {
        b = 1;
    }
    const int64_t d = int64_t(duration) + planners * 1000 / b;
    return d > INT32_MAX ? INT32_MAX : int(d);
}

void CBtlDirectionHisaku::Start(const DirectionRequest& r)
{
    CBtlDirectionBase::Start(r);
    const BattleState* s = GetBattleState();
    m_side = r.p[0];
    m_plan = r.p[1];
    const int side = unsigned(m_side) < 2u ? m_side : 0;
    m_commander = s->setup != nullptr ? s->setup->GetCommander(side) : -1;
    m_phase = 1;
    m_active =
        unsigned(m_side) < 2u && s->planUsed[side] == 0 && m_plan != -1 && s->activePlan[1 - side] != kPlanNoCounter
            ? 1
            : 0;
    m_caption[0] = 0;
}

int CBtlDirectionHisaku::Step(uint32_t elapsedMs)
{
    CBtlDirectionBase::Step(elapsedMs);
    if (m_active == 0) {
        return 0;
    }
    BattleState* s = GetBattleState();
    switch (m_phase) {
    case 1:
        LockCamera(1);
        PlayBattleSoundById(112);
        SetBgmBranch(s, IsViewingSide(m_side) != 0 ? 9 : 7);
        m_phase = 9;
        return 1;
    case 9: {
        ShowBattleHud(0);
        const char* army = s->setup != nullptr ? s->setup->GetArmyName(m_side * 10) : "";
        std::strncpy(m_caption, army != nullptr ? army : "", sizeof(m_caption) - 1);
        HisakuGateParams params;
        params.stratagem = m_plan;
        params.forceName = m_caption;
        params.variant = s->mode != kBattleModeArmy ? 1 : 0;
        params.skippable = s->mode != kBattleModeOnline1 && s->mode != kBattleModeOnline2;
        params.longTimings = s->mode != kBattleModeArmy;
        params.onClose = &RestartBattleClockAfterMovie;
        PlayDirectionMovie(params);
        ShowBattleHud(1);
        m_phase = kDirectionClosingPhase;
        return 1;
    }
    default:
        LockCamera(0);
        Finish();
        ResumeScene();
        return 0;
    }
}

void CBtlDirectionHisaku::Finish()
{
    if (m_active == 0) {
        return;
    }
    m_active = 0; // applied once
    StartSecretPlan(m_side, GetSecretPlanDuration(m_side, m_plan));
}

// Rout.

void CBtlDirectionKaisou::Start(const DirectionRequest& r)
{
    CBtlDirectionBase::Start(r);
    m_unit = FindActiveBattleUnit(r.p[0], GetBattleUnitManager());
    m_moveTime = 250;
    m_holdTime = 800;
    m_thirdTime = 250;
    m_phase = 1;
}

int CBtlDirectionKaisou::Step(uint32_t elapsedMs)
{
    CBtlDirectionBase::Step(elapsedMs);
    const int32_t t = int32_t(m_elapsed);
    if (m_unit != nullptr && m_phase == 1) {
        if (FirstStepOfPhase()) {
            LockCamera(1);
        }
        if (t >= m_moveTime) {
            GoToPhase(9);
        }
        return 1;
    }
    if (m_unit != nullptr && m_phase == 9) {
        if (FirstStepOfPhase()) {
            StartEffectAnime(kEffectRout, BattleToScreenPoint(m_unit->position.x, m_unit->position.y, false), 0, 0, 0);
            PlayBattleSoundById(128);
            LeaderVoice(m_unit, 2);
        }
        if (t >= m_moveTime + m_holdTime) {
            GoToPhase(19);
        }
        return 1;
    }
    LockCamera(0);
    Finish();
    ResumeScene();
    return 0;
}

void CBtlDirectionKaisou::Skip()
{
    if (m_unit != nullptr) {
        StartEffectAnime(kEffectRout, BattleToScreenPoint(m_unit->position.x, m_unit->position.y, false), 0, 0, 0);
        // Among other queued directions the rout keeps quiet.
        const DirectionManager* m = GetDirectionManager();
        if (m != nullptr && m->count == 0) {
            PlayBattleSoundById(128);
            LeaderVoice(m_unit, 2);
        }
    }
    Finish();
}

void CBtlDirectionKaisou::Finish()
{
    if (m_unit != nullptr && (m_unit->unitType == 3 || m_unit->unitType == 4) && m_unit->entry.IsBound()) {
        m_unit->unitType = m_unit->entry.GetOwnTroopType();
    }
}
