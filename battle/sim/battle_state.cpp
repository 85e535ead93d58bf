#include "battle/sim/battle_state.h"

#include <climits>

#include "battle/sim/battle_face.h"
#include "battle/sim/battle_field.h"
#include "battle/sim/battle_online.h"
#include "battle/sim/battle_sound.h"
#include "battle/sim/battle_tallies.h"
#include "battle/sim/map/battle_map_view.h"
#include "battle/sim/map/map_object_port.h"
#include "battle/sim/map/map_objects.h"
#include "battle/sim/map/obj_manager.h"
#include "battle/sim/secret_plans.h"
#include "battle/sim/unit_formation.h"
#include "battle/sim/units_tick.h"
#include "game/game.h"
#include "game/game_options.h"
#include "game/system_data.h"
#include "host/clock.h"
#include "platform/main_window.h"
#include "sound/sound_front.h"
#include "world/adjust_param.h"
#include "world/city.h"
#include "world/game_data.h"
#include "world/person_tables.h"

namespace {

BattleState s_state;
int s_singleCombatMarker = 0;
ovgl::IMemoryAllocator* s_battleHeap = nullptr;

enum : int {
    kParamGaugePeriod = 161,
    kParamGaugeGain = 162,
    kParamPointGaugePeriod = 163,
    kParamPointGaugeGain = 164,
};

enum : int {
    kTrackDefending = 20,
    kTrackCityBase = 14,
    kTrackPlanBranch9 = 38,
    kTrackPlanBranch7 = 39,
    kFirstSpecialMap = 45,
};

constexpr int32_t kTimeLimitArmy = 900'000;
constexpr int32_t kTimeLimitOther = 500'000;
// Odd: every bit of the sum reaches the checksum.
constexpr uint32_t kChecksumMultiplier = 0x9E3779B1u;

int32_t SatAdd(int32_t a, int32_t b)
{
    const int64_t v = int64_t(a) + b;
    return v > INT32_MAX ? INT32_MAX : (v < 0 ? 0 : int32_t(v));
}

void RecountTroops(BattleState* s)
{
    BattleUnitManager* m = GetBattleUnitManager();
    for (int side = 0; side < 2; ++side) {
        s->fieldTroops[side] = 0;
        s->woundedSums[side] = 0;
    }
    for (int slot = 0; slot < kBattleUnitSlots; ++slot) {
        const CUnitFormation* u = FindActiveBattleUnit(slot, m);
        if (u != nullptr && (u->flags & kUnitGoneMask) == 0) {
            s->fieldTroops[u->side] = SatAdd(s->fieldTroops[u->side], u->troops);
            s->woundedSums[u->side] = SatAdd(s->woundedSums[u->side], u->wounded);
        }
    }
    for (int side = 0; side < 2; ++side) {
        s->woundedSums[side] = SatAdd(s->woundedSums[side], s->fieldBonus[side]);
        s->totalTroops[side] = SatAdd(s->reserveTroops[side], s->fieldTroops[side]);
    }
}

// The held points are the map's forts (its first six objects), owned by a side or by nobody.
void CountHeldPoints(BattleState* s)
{
    s->heldPoints[0] = 0;
    s->heldPoints[1] = 0;
    for (int n = 0; n < kHeldPointObjects; ++n) {
        const CBtlObjFort* fort = GetFortByIndex(n);
        const int side = fort != nullptr ? fort->GetSide() : kSideNobody;
        if (side == 0 || side == 1) {
            ++s->heldPoints[side];
        }
    }
}

void StepGauges(BattleState* s)
{
    const int period = MaxInt(1, GetAdjustParamValue(kParamGaugePeriod));
    const int pointPeriod = MaxInt(1, GetAdjustParamValue(kParamPointGaugePeriod));
    for (int k = 0; k < kBattleGauges; ++k) {
        const int64_t p = int64_t(period) * (k == 0 || k == 10 ? 1 : 2);
        if (s->timeLeft % p == 0) {
            s->gauges[size_t(k)] =
                MinInt(kGaugeMaximum, SatAdd(s->gauges[size_t(k)], GetAdjustParamValue(kParamGaugeGain)));
        }
    }
    for (int k = 0; k < kBattleGauges; ++k) {
        const int64_t p = int64_t(pointPeriod) * (k == 0 || k == 10 ? 1 : 2);
        if (s->timeLeft % p == 0) {
            const int64_t gain = int64_t(s->heldPoints[k / 10]) * GetAdjustParamValue(kParamPointGaugeGain);
            s->gauges[size_t(k)] =
                MinInt(kGaugeMaximum, SatAdd(s->gauges[size_t(k)], int32_t(gain > INT32_MAX ? INT32_MAX : gain)));
        }
    }
}

// A unit stands on the enemy camp when it is in it or its men are at its cells hand to hand: the
// camp's cells are closed to every enemy, so its men at the edge are as far as anyone comes. A
// unit shooting from its stance takes no camp.
bool SideReachedHeadquarters(int side)
{
    BattleField& field = GetBattleField();
    const IBtlFocusableObj* hq = field.GetHeadquartersObject(1 - side);
    PooledList* list = GetSideUnitList(side);
    for (PooledNode* n = list->First(); n != nullptr; n = n->next) {
        const CUnitFormation* u = static_cast<const CUnitFormation*>(n->object);
        if (!u->IsActive() || (u->flags & kUnitShooting) != 0) {
            continue;
        }
        const int code = u->ActionCode();
        const bool onTheField = code != kActionWithdrawn && code != kActionDefeated;
        if (field.HeadquartersContains(1 - side, u->position) ||
            (onTheField && hq != nullptr && u->meleeList.Find(hq) != nullptr)) {
            return true;
        }
    }
    return false;
}

bool MainArmyRouted(int side)
{
    PooledList* list = GetUnitArmyList(side * 10);
    for (PooledNode* n = list->First(); n != nullptr; n = n->next) {
        if ((static_cast<const CUnitFormation*>(n->object)->flags & kUnitGoneMask) == 0) {
            return false;
        }
    }
    return true;
}

// The scene queue as the face shows it; none without a stage.
int AreScenesPending()
{
    IBattleFace* face = GetBattleFace();
    return face != nullptr ? face->AreScenesPending() : 0;
}

int RunningSceneKind()
{
    IBattleFace* face = GetBattleFace();
    return face != nullptr ? face->RunningSceneKind() : -1;
}

void RefreshSpeedButtons()
{
    if (IBattleFace* face = GetBattleFace()) {
        face->RefreshSpeedButtons();
    }
}

// Without the result directions the decided battle ends at once.
void DecideBattle(BattleState* s, bool win0, bool win1, int reason)
{
    if (win0 && win1) {
        if (s->mode == kBattleModeArmy) {
            win0 = false;
        } else {
            win0 = win1 = false; // a draw
        }
    }
    s->sideWon[0] = win0 ? 1 : 0;
    s->sideWon[1] = win1 ? 1 : 0;
    s->flags &= ~uint32_t(kBattleEndChecksArmed);
    if (s->automatic != 0) {
        s->endReason = reason;
    }
    s->resultQueued = 1;
    // The result direction ends the battle; without the directions it ends now.
    IBattleFace* face = GetBattleFace();
    if (face == nullptr || face->QueueResultScenes(win0 ? 0 : (win1 ? 1 : -1), reason) == 0) {
        // The fates met in the last tick still count in the results.
        FinishPendingScenes();
        s->flags |= kBattleEnded;
    }
    s->flagsCopy = s->flags;
}

void RunEndChecks(BattleState* s)
{
    if ((s->flags & kBattleEndChecksArmed) == 0) {
        return;
    }
    const bool reached0 = SideReachedHeadquarters(0);
    const bool reached1 = SideReachedHeadquarters(1);
    bool w0 = reached0 && s->reserveTroops[1] == 0;
    bool w1 = reached1 && s->reserveTroops[0] == 0;
    if (w0 || w1) {
        return DecideBattle(s, w0, w1, 1);
    }
    w0 = s->totalTroops[1] < 1;
    w1 = s->totalTroops[0] < 1;
    if (w0 || w1) {
        return DecideBattle(s, w0, w1, 0);
    }
    w0 = MainArmyRouted(1);
    w1 = MainArmyRouted(0);
    if (w0 || w1) {
        return DecideBattle(s, w0, w1, 0);
    }
    if (s->timeLeft <= 0) {
        if (s->mode == kBattleModeArmy) {
            return DecideBattle(s, false, true, 2);
        }
        w0 = s->totalTroops[0] > s->totalTroops[1];
        w1 = s->totalTroops[1] > s->totalTroops[0];
        return DecideBattle(s, w0, w1, 2);
    }
}

// A direction on the scene pauses the battle as its own; when the last one ends, its pause ends
// with it, while a pause the player had stays.
void TakeDirectionPause(BattleState* s, int wasRunning)
{
    const bool holds = RunningSceneKind() >= 0;
    if (!holds) {
        if (wasRunning != 0 && AreScenesPending() == 0) {
            if (s->pauseOwnedByPlayer == 0) {
                s->paused = 0;
                s->pauseOwnedByPlayer = 1;
            }
            RefreshSpeedButtons();
        }
    } else if (s->paused == 0 && s->pauseRequest == 0) {
        s->paused = 1;
        s->pauseOwnedByPlayer = 0;
        RefreshSpeedButtons();
    }
    s->directionRunning = holds || AreScenesPending() != 0 ? 1 : 0;
}

bool PlayerUnitSelected(const BattleState* s)
{
    if (s->playerSideMask == 0) {
        return false;
    }
    PooledList* list = GetSideUnitList(GetViewingSide(s) & 1);
    for (PooledNode* n = list != nullptr ? list->First() : nullptr; n != nullptr; n = n->next) {
        if ((static_cast<const CUnitFormation*>(n->object)->interfaceFlags & kUiSelected) != 0) {
            return true;
        }
    }
    return false;
}

// The battle stands still while the player has a unit selected, and goes back to how it was once
// nothing is selected.
void StepAutoPause(BattleState* s)
{
    const bool selected = s->autoPauseOption != 0 && PlayerUnitSelected(s);
    if (selected) {
        if (s->autoPauseActive == 0) {
            s->autoPauseActive = 1;
            s->savedPause = s->paused;
            if (s->paused == 0) {
                TogglePause(s);
            }
        }
        return;
    }
    if (s->autoPauseActive == 0) {
        return;
    }
    s->autoPauseActive = 0;
    if (s->paused != 0) {
        s->paused = s->savedPause;
        s->pausePictureFlag = s->savedPause;
    } else if (s->savedPause == 0) {
        // Let go before the pause took hold: its request must not pause the battle afterwards.
        s->pauseRequest = 0;
        s->pausePictureFlag = 0;
    }
    if (s->paused == 0 && s->pauseRequest == 0) {
        ResumeBgm();
    }
    RefreshSpeedButtons();
}

} // namespace

// What the map objects read of the running battle: before they tick, and before they are made
// (the forts' owner follows the mode).
void UpdateMapObjectFacts(const BattleState* s)
{
    MapObjectFacts& f = GetMapObjectFacts();
    f.tickDue = s->tickDue;
    f.tickCount = uint32_t(s->tickCount);
    f.frameTimeMs = s->frameTime;
    f.unattended = s->unattendedNow;
    f.paused = s->paused;
    f.mode = s->mode;
    f.sampleBattle = s->sampleFlag;
    f.viewMask = s->viewMask;
    f.playerSideMask = s->playerSideMask;
    // Forts and headquarters take their colours from the side's main army as the viewer sees it.
    f.sideCategory[0] = s->armyCategories[0];
    f.sideCategory[1] = s->armyCategories[2];
    // Sounds of objects off the map view are let go; before the view is set up, the screen's size.
    const BattleMapView& view = GetBattleMapView();
    int32_t clientWidth = f.viewWidth;
    int32_t clientHeight = f.viewHeight;
    if (IBattleFace* face = GetBattleFace(); face == nullptr || face->GetClientSize(&clientWidth, &clientHeight) == 0) {
        clientWidth = f.viewWidth;
        clientHeight = f.viewHeight;
    }
    f.viewWidth = view.viewWidth > 0 ? view.viewWidth : clientWidth;
    f.viewHeight = view.viewHeight > 0 ? view.viewHeight : clientHeight;
}

BattleState* GetBattleState()
{
    return &s_state;
}

ovgl::IMemoryAllocator* GetBattleHeap()
{
    return s_battleHeap;
}

void SetBattleHeap(ovgl::IMemoryAllocator* heap)
{
    s_battleHeap = heap;
}

void ResetBattleState(BattleState* state)
{
    *state = BattleState();
    ResetBattleScenes();
    s_battleHeap = nullptr;
    if (IBattleFace* face = GetBattleFace()) {
        face->ResetPointer(); // nothing held over from the last battle
    }
}

int InitBattleState(BattleState* s, BattleSetup* setup, int playerArmy, int unattended, int secondPlayerArmy,
                    int playerSide, int sampleFlag)
{
    ResetBattleState(s);
    s->flags = kBattleEndChecksArmed;
    s->flagsCopy = s->flags;
    s->setup = setup;
    s->mode = setup != nullptr ? setup->GetMode() : 0;
    s->modeCopy = s->mode;
    s->timeLeft = s->mode == kBattleModeArmy ? kTimeLimitArmy : kTimeLimitOther;
    s->automatic = unattended != 0 ? 1 : 0;
    s->unattendedNow = s->automatic;
    s->mapId = setup != nullptr ? setup->GetMapId() : -1;
    // The battle opens in the view the player left the last one in.
    s->viewMode = GetGameOptions().GetBattleCloseViewSetting() != 0 ? 0 : 1;
    s->sampleFlag = sampleFlag;
    for (int side = 0; side < 2 && setup != nullptr; ++side) {
        // The plan each side brought; a value outside the plan table is no plan.
        const int plan = setup->GetSecretPlan(side);
        s->secretPlan[side] = plan >= 0 && plan < kSecretPlanIds ? plan : -1;
    }
    ApplyBattleOptions(s);
    s->playerArmy = unsigned(playerArmy) < 20u ? playerArmy : -1;
    s->secondPlayerArmy = unsigned(secondPlayerArmy) < 20u ? secondPlayerArmy : -1;
    s->sideParameter = playerSide;
    s->playerSideMask = s->playerArmy < 0 ? 0 : (s->playerArmy < 10 ? 1 : 2);
    s->viewMask = s->playerArmy < 0 ? 3 : s->playerSideMask;
    const int view = GetViewingSide(s) & 1;
    s->armyCategories[0] = view == 0 ? 0 : 2;
    s->armyCategories[1] = view == 0 ? 1 : 3;
    s->armyCategories[2] = view == 1 ? 0 : 2;
    s->armyCategories[3] = view == 1 ? 1 : 3;
    return 1;
}

int IsBattleInputBlocked(const BattleState* s)
{
    // While another program has the desktop, what reaches the battle is not the player's doing.
    return s->directionRunning != 0 || s->unattendedNow != 0 || s->singleCombatRunning != 0 || GetAppActive() == 0 ||
                   s->modalFlag != 0
               ? 1
               : 0;
}

int IsPlayerCommandBlocked(const BattleState* s)
{
    return IsBattleInputBlocked(s) != 0 || s->notStarted != 0 || s->playerArmy < 0 ? 1 : 0;
}

void SwitchBattleToAutomatic(BattleState* s)
{
    s->automatic = 1;
    s->unattendedNow = 1;
    GetBattleTallies().switchedToAutomatic = 1;
}

int ChooseBattleBgm(const BattleState* s)
{
    if (s->musicBranchKey == 9) {
        return kTrackPlanBranch9;
    }
    if (s->musicBranchKey == 7) {
        return kTrackPlanBranch7;
    }
    if (GetViewingSide(s) == 1) {
        return kTrackDefending;
    }
    if (s->mapId >= kFirstSpecialMap && s->mapId <= kFirstSpecialMap + 2) {
        return 15 + 2 * (s->mapId - kFirstSpecialMap);
    }
    if (const CCity* city = FindBattleMapCity(s->mapId)) {
        const int k = city->GetRegion();
        return kTrackCityBase + (k > 5 ? 5 : k);
    }
    return kTrackCityBase;
}

void SetSingleCombatMarker(int value)
{
    s_singleCombatMarker = value;
}

int GetSingleCombatMarker()
{
    return s_singleCombatMarker;
}

int IsDuelGateOpen(const BattleState* s)
{
    return s->duelGateFlag == 0 && (s->duelGateTick == 0 || s->tickCount >= s->duelGateTick) ? 1 : 0;
}

void CoolDownDuelGate(BattleState* s)
{
    // Long enough that the same two leaders, still at it, do not challenge at their next blows.
    constexpr int32_t kDuelCooldownTicks = 50;
    s->duelGateFlag = 0;
    s->duelGateTick = s->tickCount + kDuelCooldownTicks;
}

int GetViewingSide(const BattleState* s)
{
    if ((s->playerSideMask & 1) != 0) {
        return 0;
    }
    if ((s->playerSideMask & 2) != 0) {
        return 1;
    }
    return s->sideParameter;
}

int GetOtherSide(const BattleState* s)
{
    const int v = GetViewingSide(s);
    return v == 0 ? 1 : (v == 2 ? 2 : 0);
}

void ApplyBattleOptions(BattleState* s)
{
    // Speed and auto-pause are the player's only in an army battle.
    const GameOptionsRecord& options = GetGameOptions();
    const bool army = s->mode == kBattleModeArmy;
    s->autoPauseOption = army ? (options.GetPauseWhileSelectingSetting() != 0 ? 1 : 0) : 0;
    s->speed = army ? MinInt(MaxInt(options.GetBattleSpeedSetting(), 0), 2) : 0;
    s->messageSpeed = MinInt(MaxInt(options.GetMessageSpeedSetting(), 0), 2);
    s->touchOperation = options.GetInt(kOptOperationType) == 1 ? 1 : 0;
    if (IBattleFace* face = GetBattleFace()) {
        face->SetTouchOperation(s->touchOperation);
    }
    // The advisor explains the sample battle while the battle commentary option is on.
    s->tutorialSwitch = s->sampleFlag != 0 && options.GetBattleCommentarySetting() != 0 ? 1 : 0;
}

void ApplyBattleOptionsAndRefresh(BattleState* s)
{
    ApplyBattleOptions(s);
    RefreshSpeedButtons();
}

int SaveBattleOptions(const BattleState* s)
{
    if (s->setup == nullptr) {
        return 0; // no battle: nothing the player set
    }
    GameOptionsRecord& options = GetGameOptions();
    const GameOptionsRecord before = options;
    options.SetBattleCloseViewSetting(s->viewMode == 0 ? 1 : 0);
    if (s->mode == kBattleModeArmy) {
        options.SetBattleSpeedSetting(MinInt(MaxInt(s->speed, 0), 2));
    }
    // The groups the player handed to the computer in his own army; the sample battle's are its own.
    if (unsigned(s->playerArmy) < unsigned(kBattleArmySlots) && s->sampleFlag == 0) {
        for (int group = 0; group < 4; ++group) {
            options.SetDelegationPreference(group, s->delegation[size_t(s->playerArmy)][size_t(group)] == 0 ? 1 : 0);
        }
    }
    if (options == before) {
        return 1;
    }
    return SaveSystemData() ? 1 : 0;
}

void SetBattleSpeed(BattleState* s, int v)
{
    s->speed = MinInt(MaxInt(v, 0), 2);
}

void TogglePause(BattleState* s)
{
    if (s->paused != 0) {
        s->paused = 0;
        s->pauseRequest = 0;
    } else {
        s->pauseRequest = 1;
        // The officers' voices do not talk on into the pause; the music waits for the battle.
        StopVoiceChannels(0);
        PauseBgm();
    }
    if (s->pauseRequest == 0) {
        ResumeBgm();
    }
    RefreshSpeedButtons();
    s->pausePictureFlag = s->pauseRequest;
}

void ResetBattleClocks(BattleState* s)
{
    s->lastTickTime = s->lastFrameTime = host::TimeGetTime();
}

int GetTurnPeriod(const BattleState* s)
{
    return s->mode == kBattleModeArmy ? 1 : 2;
}

int GetLockstepDelay(const BattleState* s)
{
    return s->mode == kBattleModeArmy ? 0 : 2;
}

void AddReserveTroops(int side, int n)
{
    if (unsigned(side) < 2u) {
        s_state.reserveTroops[side] = SatAdd(s_state.reserveTroops[side], MaxInt(n, 0));
    }
}

void SubReserveTroops(int side, int n)
{
    if (unsigned(side) < 2u) {
        s_state.reserveTroops[side] = MaxInt(0, s_state.reserveTroops[side] - MaxInt(n, 0));
    }
}

void AddFieldBonus(int side, int n)
{
    if (unsigned(side) < 2u) {
        s_state.fieldBonus[side] = SatAdd(s_state.fieldBonus[side], MaxInt(n, 0));
    }
}

void AddGauge(int army, int n)
{
    if (unsigned(army) < unsigned(kBattleGauges)) {
        s_state.gauges[size_t(army)] = MinInt(kGaugeMaximum, MaxInt(0, SatAdd(s_state.gauges[size_t(army)], n)));
    }
}

void SubGauge(int army, int n)
{
    if (unsigned(army) < unsigned(kBattleGauges)) {
        s_state.gauges[size_t(army)] = MinInt(kGaugeMaximum, MaxInt(0, s_state.gauges[size_t(army)] - MaxInt(n, 0)));
    }
}

int GetTechnologyBonus(int side, int technology)
{
    if (technology < 0 || s_state.setup == nullptr) {
        return 0;
    }
    CTechnology* t = GetGameData()->GetTechnology(technology);
    if (t == nullptr) {
        return 0;
    }
    const int level = s_state.setup->GetTechnologyLevel(unsigned(side) < 2u ? side : 0, t->GetKind());
    if (level <= 0) {
        return 0;
    }
    const int64_t base = t->GetBonusBase();
    const int64_t step = t->GetShownValue();
    // A level read from a save is not bounded: the product is taken in 64 bits.
    const int64_t bonus = base + (int64_t(level) - 1) * step;
    return bonus < 0 ? 0 : (bonus > INT32_MAX ? INT32_MAX : int(bonus));
}

void BattleTick()
{
    BattleState* s = &s_state;
    if ((s->flags & kBattleEnded) != 0) {
        return;
    }
    // Directions hold the scene while they run: the battle is paused on their behalf (a pause of
    // the player's stays his) and the units are only redrawn. A watched frame that began under a
    // direction counted no tick, so its units do not tick either.
    const int wasRunning = s->directionRunning;
    RunUnshownSceneRules();
    if (AreScenesPending() != 0) {
        GetBattleFace()->RunScenes(uint32_t(s->unattendedNow != 0 ? kBattleTickMs : MaxInt(s->frameTime, 0)));
        if (s->unattendedNow == 0) {
            TakeDirectionPause(s, wasRunning);
        }
        if (AreScenesPending() != 0 || (s->flags & kBattleEnded) != 0 || s->unattendedNow == 0) {
            UpdateUnitsFrame(GetBattleUnitManager());
            return;
        }
    }
    RunUnitsTick(GetBattleUnitManager(), s->paused, 1);
    UpdateUnitsFrame(GetBattleUnitManager());
    UpdateMapObjectFacts(s);
    TickMapObjects();
    if (s->tickDue != 0) {
        RecountTroops(s);
    }
    if (s->tickDue != 0 && s->paused == 0) {
        TickSecretPlans(s);
        if (s->playerArmy != 0 && s->playerArmy != 10) {
            // The side's plan is the main army's to use; the player leads no main army.
            if (IBattleFace* face = GetBattleFace()) {
                face->DisablePlanButton(GetViewingSide(s) & 1);
            }
        }
        s->timeLeft -= 100;
        CountHeldPoints(s);
        StepGauges(s);
        AddPointHoldingTime();
    }
    if (s->tickDue != 0) {
        RunEndChecks(s);
    }
}

int BattleFrameStep(int skipTime)
{
    BattleState* s = &s_state;
    const uint32_t now = host::TimeGetTime();
    const uint32_t scaled = (now - s->lastTickTime) << (s->speed & 3);
    const uint32_t oldGameTime = s->gameTime;
    if (skipTime != 0) {
        s->tickDue = 0;
        s->turnDue = 0;
        s->worldFrameTime = 0;
        s->frameTime = int32_t(now - s->lastFrameTime);
        s->lastFrameTime = now;
        s->lastTickTime = now;
    } else {
        StepAutoPause(s);
        const int period = GetTurnPeriod(s);
        s->tickDue = s->paused != 0 ? 1 : (scaled > 99u ? 1 : 0);
        s->frameTime = int32_t(now - s->lastFrameTime);
        s->lastFrameTime = now;
        s->turnDue = s->paused != 0 ? 1 : (s->tickDue != 0 && s->tickCount % period == period - 1 ? 1 : 0);
        bool stalled = false;
        if ((s->mode == kBattleModeOnline1 || s->mode == kBattleModeOnline2) &&
            (s->onlineStopFlag == 0 || s->tickCount >= s->onlineStopTurn) && s->turnDue != 0 && s->paused == 0) {
            if (RunLockstepExchange(s) == 0) {
                // The peer's records of the turn are missing: the frame waits for them.
                s->tickDue = 0;
                s->turnDue = 0;
                WaitForPeer(s);
                stalled = true;
            }
        }
        // The time a direction holds the scene is not battle time.
        if (s->paused == 0 && !stalled && AreScenesPending() == 0) {
            if (s->tickDue != 0) {
                // The remainder carries in scaled units.
                s->lastTickTime = now - (scaled % 100u);
                ++s->tickCount;
                s->subTick = 0;
            } else {
                s->subTick = int32_t(scaled * 256u / 100u);
            }
            s->turnCount = s->tickCount / period;
            s->worldFrameTime = s->frameTime;
        } else {
            s->worldFrameTime = 0;
            s->lastTickTime = now;
        }
    }
    s->gameTime = uint32_t(s->tickCount) * 100u + uint32_t(s->subTick) * 100u / 256u;
    s->gameTimeStep = int32_t(s->gameTime - oldGameTime);
    // Before the tick: the cursor at the screen's edge, the camera's step (the map view follows
    // it), the map objects placed at the view.
    IBattleFace* face = GetBattleFace();
    if (face != nullptr) {
        face->FrameBeforeTick(s->unattendedNow == 0 && IsBattleInputBlocked(s) == 0 ? 1 : 0,
                              s->unattendedNow == 0 ? 1 : 0);
    }
    BattleTick();
    if (s->unattendedNow == 0) {
        if (face != nullptr) {
            face->FrameAfterTick();
        }
        UpdateBattleSounds(GetBattleSoundManager(), MaxInt(s->frameTime, 0));
    }
    if (s->pauseRequest != 0 && s->turnDue != 0) {
        s->pauseRequest = 0;
        s->paused = 1;
        RefreshSpeedButtons();
    }
    if (s->unattendedNow == 0) {
        // The HUD shows the tick's outcome and the pause; the command windows live in battle time.
        if (face != nullptr) {
            face->RefreshWindows(s->frameTime, MaxInt(s->worldFrameTime, 0));
        }
    }
    if ((s->flags & kBattleEnded) != 0) {
        // The surrender question has nothing left to ask about.
        if (face != nullptr) {
            face->EndSurrenderQuestion();
        }
        return 0;
    }
    return 1;
}

void RunOneUnattendedTick(BattleState* s)
{
    const int period = GetTurnPeriod(s);
    s->tickDue = 1;
    s->frameTime = 100;
    s->subTick = 0;
    s->worldFrameTime = 100;
    s->gameTimeStep = 100;
    s->turnDue = s->tickCount % period == period - 1 ? 1 : 0;
    ++s->tickCount;
    s->turnCount = s->tickCount / period;
    s->gameTime = uint32_t(s->tickCount) * 100u;
    BattleTick();
}

uint32_t ComputeBattleChecksum(const BattleState* s)
{
    CGameData* g = GetGameData();
    const uint32_t base = ComputeUnitsChecksum() + uint32_t(g->GetGameSeed()) + (g->Game().Word(0) & 0xFFFFu);
    uint32_t sum = base;
    const uint32_t word = (uint32_t(s->turnCount) + base) % 16u;
    sum += host::ReadLE32(s->onlineNameBlock.data() + 4 * word);
    sum += uint32_t(s->activePlan[0]);
    const uint32_t side1 = uint32_t(s->activePlan[1]) + uint32_t(s->heldPoints[1]) + uint32_t(s->gauges[1]) +
                           uint32_t(s->woundedSums[1]) + uint32_t(s->fieldTroops[1]) + uint32_t(s->fieldBonus[1]) +
                           uint32_t(s->totalTroops[1]);
    sum += 2u * side1;
    sum += uint32_t(s->heldPoints[0]) + uint32_t(s->gauges[0]) + uint32_t(s->woundedSums[0]) +
           uint32_t(s->fieldTroops[0]) + uint32_t(s->fieldBonus[0]) + uint32_t(s->totalTroops[0]);
    const int view = GetViewingSide(s) & 1;
    sum += (s->viewMask >> view) & 1u;
    sum += (s->viewMask >> (1 - view)) & 1u;
    sum += 2u;
    for (int i = 0; i < kAdjustParamCount; ++i) {
        sum += uint32_t(GetAdjustParamValue(i));
    }
    return sum * kChecksumMultiplier;
}
