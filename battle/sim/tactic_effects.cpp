/*
 * Carries a tactic from its use to its end and settles what becomes of units that lose their men
 * or morale. UseUnitTactic rebuilds the target list, asks CanUseTactic, pays the cost and sends
 * each target through ApplyTacticEffect into a slot; TickTacticEffects counts slots down and
 * EndTacticEffectSlot undoes them. RunMoraleStep sends emptied units home and passes broken
 * leaders to DecideLeaderFate, while RefillFromReserve gives men to units waiting at headquarters.
 * The parts meet in the unit's flags and effect slots and in BattleState.
 */
#include "battle/sim/tactic_effects.h"

#include <climits>
#include <utility>

#include "battle/sim/battle_face.h"
#include "battle/sim/battle_field.h"
#include "battle/sim/battle_guidance.h"
#include "battle/sim/battle_run.h"
#include "battle/sim/battle_sound.h"
#include "battle/sim/battle_state.h"
#include "battle/sim/battle_tallies.h"
#include "battle/sim/map/battle_coords.h"
#include "battle/sim/map/battle_grid.h"
#include "battle/sim/map/unit_route.h"
#include "battle/sim/unit_figures.h"
#include "battle/sim/unit_formation.h"
#include "battle/sim/unit_movement.h"
#include "world/adjust_param.h"
#include "world/city.h"
#include "world/force.h"
#include "world/game_data.h"
#include "world/person.h"
#include "world/random.h"
#include "world/record_bits.h"
#include "world/reference_tables.h"
#include "world/rules/recruitment.h"

namespace {

enum : int {
    kParamReturnMorale = 206,
    kParamFateChanceStep = 207,
    kParamPressedFate = 208,
    kParamCaptureBase = 209,
    kParamForcedFate = 224,
    kParamFateConfusion = 182,
};
constexpr int kEffectConfusion = 6;
constexpr int kEffectLeaderLeaves = 25;

constexpr uint32_t kWallCell = 0x4000;
constexpr int kSoundAbility = 159;   // a strong leader's own effect takes hold
constexpr int kEffectLowTroops = 55; // the alarm of a great leader whose unit is nearly gone
constexpr int kSoundBackHome = 157;  // a leader alone reaches his camp and waits for men
constexpr uint32_t kAbilityEffectDepth = 4096;
constexpr int kTacticConfusedOnly = 31; // strikes confused or tied units only
constexpr int kPlanNoTactics = 10;      // the enemy's plan bars every tactic
constexpr int kPlanKeepsLeaders = 19;   // the enemy's plan: leaders cannot withdraw home
constexpr int kPlanWholeSight = 11;
constexpr int kPlanBuffed = 17;
constexpr int kPlanNoRefill = 16;

bool SameZone(BattlePoint a, BattlePoint b)
{
    BattleGrid* grid = GetBattleGrid();
    if (grid == nullptr) {
        return true; // the plain field is one zone
    }
    GridCell* ca = GetGridCellAtPosition(a, *grid);
    GridCell* cb = GetGridCellAtPosition(b, *grid);
    // A missing cell or zone counts as the same zone, so incomplete map data does not rule a
    // target out.
    return ca == nullptr || cb == nullptr || ca->zone == nullptr || cb->zone == nullptr || *ca->zone == *cb->zone;
}

int32_t AddClamped(int32_t a, int32_t b)
{
    // The sum is widened first; adding in 32 bits could overflow before the limits were tested.
    const int64_t v = int64_t(a) + b;
    return int32_t(v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : v));
}

bool IsOutOfAction(const CUnitFormation& u)
{
    return u.ActionCode() == kActionWithdrawn || u.ActionCode() == kActionDefeated;
}

// Tactics that a unit of tactic level 3 shrugs off.
bool IsLevelThreeProof(int tactic)
{
    return tactic == 32 || tactic == 33 || tactic == 34 || tactic == 44;
}

TacticUnitInfo InfoOf(const CUnitFormation& u)
{
    TacticUnitInfo i;
    i.war = u.GetWar();
    i.intelligence = u.GetIntelligence();
    i.side = u.side;
    i.troops = u.troops;
    i.stateFlags = u.flags;
    return i;
}

CTactics* TacticRecord(int tactic)
{
    CGameData* data = GetGameData();
    return data != nullptr && tactic >= 0 ? data->GetTactics(tactic) : nullptr;
}

// A factor in tenths; a record that leaves it 0 leaves the figure unchanged.
int32_t Factor(int v)
{
    return v != 0 ? v : 10;
}

// Takes back both halves of a tie, the partner and its entry in the sight list. The action states
// are restarted even when there was no partner, which the cure in ApplyTacticEffectToSlot relies
// on for a merely confused unit.
void DropChargeTie(CUnitFormation& u)
{
    if (u.chargePartner != nullptr) {
        u.targetsInSight.Remove(kPooledKeyAny, u.chargePartner);
        u.chargePartner = nullptr;
    }
    RestartActionStates(u);
}

// Membership is held on both sides, so the unit's bit is removed from each partner before its own
// mask is cleared. If slot 2 leaves a group with slot 5, unit 5 loses bit 2; the remaining members
// stay grouped with each other.
void DropOrderGroup(CUnitFormation& u)
{
    BattleUnitManager* m = GetBattleUnitManager();
    for (int slot = 0; slot < kBattleUnitSlots; ++slot) {
        if ((u.orderGroupMask >> slot) & 1u) {
            if (CUnitFormation* v = FindActiveBattleUnit(slot, m)) {
                v->orderGroupMask &= ~(1u << u.slot);
            }
        }
    }
    u.orderGroupMask = 0;
    u.interfaceFlags &= ~uint32_t(kUiPendingSelection | kUiSelected);
}

} // namespace

// Copies a tactic's record into plain values. It returns false for a negative number, missing game
// data, an unbound record or a null out, and then out is left untouched because the values are
// gathered in a local first.
bool ReadTacticFacts(int tactic, TacticFacts* out)
{
    CTactics* t = TacticRecord(tactic);
    if (t == nullptr || !t->IsBound() || out == nullptr) {
        return false;
    }
    TacticFacts f;
    f.kind = t->GetIndexByte();
    f.cost = t->GetCommandCost();
    f.targetKind = t->GetTarget();
    f.tacticClass = t->GetTacticClass();
    f.byIntelligence = t->GetEffectAbility() != 0;
    f.reach = t->GetAreaWidth(); // the area's length along the facing
    f.leadershipDelta = t->GetLeadershipModifier();
    f.warDelta = t->GetWarModifier();
    f.intelligenceDelta = t->GetIntelligenceModifier();
    f.powerBonus = t->GetPowerModifier();
    f.attackBonus = t->GetAttackModifier();
    f.defenceBonus = t->GetDefenceModifier();
    f.speedFactor = t->GetMobilityModifier();
    f.siegeBonus = t->GetSiegeModifier();
    f.rangeFactor = t->GetRangeModifier();
    f.sightFactor = t->GetSightModifier();
    f.intervalDelta = t->GetIntervalModifier();
    f.amountCoefficient = t->GetDamageFactor();
    f.confuses = t->Confuses();
    f.cures = t->CuresConfusion();
    f.hides = t->HidesTheUnit();
    f.ties = t->TiesTheTarget();
    f.level = t->GetEffectLevel();
    f.everyTick = t->IsContinuous();
    for (int k = 0; k < 5; ++k) {
        f.typeAllowed[k] = t->MayTargetUnitType(k);
    }
    *out = f;
    return true;
}

int GetTacticDuration(const CUnitFormation& s, int tactic, const CUnitFormation& t)
{
    return CTactics::CalcEffect(InfoOf(s), TacticRecord(tactic), InfoOf(t));
}

int GetTacticLastingAmount(const CUnitFormation& s, int tactic, const CUnitFormation& t)
{
    return CTactics::CalcDamage(InfoOf(s), TacticRecord(tactic), InfoOf(t));
}

// Puts a tactic on unit t, cast by s. A tactic already present is extended in its slot, so one
// tactic never takes two slots this way; otherwise the first free slot is used. With all slots
// taken the result is -1 and nothing happens. The returned slot may already be free again if the
// effect had no duration.
int ApplyTacticEffect(CUnitFormation& t, CUnitFormation& s, int tactic)
{
    for (int i = 0; i < kTacticEffectSlots; ++i) {
        if (t.tacticEffects[size_t(i)].tactic == tactic) {
            ApplyTacticEffectToSlot(i, t, s, tactic, 1);
            return i;
        }
    }
    for (int i = 0; i < kTacticEffectSlots; ++i) {
        if (t.tacticEffects[size_t(i)].IsFree()) {
            // The slot is reset so that nothing of its former effect remains if the tactic's facts
            // cannot be read.
            t.tacticEffects[size_t(i)] = TacticEffectSlot();
            ApplyTacticEffectToSlot(i, t, s, tactic, 0);
            return i;
        }
    }
    return -1;
}

void ApplyTacticEffectToSlot(int i, CUnitFormation& t, CUnitFormation& s, int tactic, int extend)
{
    TacticFacts f;
    if (unsigned(i) >= unsigned(kTacticEffectSlots) || !ReadTacticFacts(tactic, &f)) {
        return;
    }
    TacticEffectSlot& e = t.tacticEffects[size_t(i)];
    const int duration = GetTacticDuration(s, tactic, t);
    e.tactic = tactic;
    e.appliedBy = s.slot;
    // Only the time accumulates: 3000 left plus a new 5000 gives 8000. The bonuses and factors
    // below are overwritten, so repeating a tactic does not stack its strength.
    e.timeLeft = extend != 0 ? AddClamped(e.timeLeft, duration) : duration;
    e.leadershipDelta = f.leadershipDelta;
    e.warDelta = f.warDelta;
    e.intelligenceDelta = f.intelligenceDelta;
    e.powerBonus = f.powerBonus;
    e.attackBonus = f.attackBonus;
    e.defenceBonus = f.defenceBonus;
    e.speedFactor = Factor(f.speedFactor);
    e.siegeBonus = f.siegeBonus;
    e.rangeFactor = Factor(f.rangeFactor);
    e.sightFactor = Factor(f.sightFactor);
    e.intervalDelta = f.intervalDelta;
    e.lastingAmount = GetTacticLastingAmount(s, tactic, t);
    // A hostile tactic uncovers its target, whatever else it does.
    if (s.side != t.side) {
        EndHidden(t);
    }
    // A tactic that works on each tick gets its amount from TickTacticEffects instead and does
    // nothing extra on arrival.
    if (!f.everyTick) {
        ApplyTacticAmount(tactic, t, s);
    }
    if (IBattleFace* face = GetBattleFace()) {
        face->ShowTacticMarkers(t, s, f);
    }
    // Cures and hiding take hold only between units of one side, confusion and ties only between
    // opponents; the same tactic record can therefore act differently by target.
    if (s.side == t.side) {
        if (f.cures) {
            t.confusionTime = 0;
            t.flags &= ~uint32_t(kUnitConfused);
            DropChargeTie(t);
        }
        if (f.hides) {
            t.flags |= kUnitHidden;
        }
    } else {
        if (f.confuses) {
            t.flags |= kUnitConfused;
            // The longer confusion wins: a new 4000 against 6000 still to run leaves 6000.
            t.confusionTime = MaxInt(duration, t.confusionTime);
        }
        if (f.ties) {
            // Tying a target gives the caster away. He is marked as seen, loses his own hiding and
            // enters the target's sight list, so that the target has him as its charge partner and
            // walks toward him.
            s.flags |= kUnitInSight;
            EndHidden(s);
            t.targetsInSight.Add(&s, 0, false);
            t.chargePartner = &s;
            // The order first: states rebuilt before it would walk the unit's old way.
            OrderMoveTo(&t, 12, s.Position());
            RestartActionStates(t);
        }
    }
    // An effect without duration has already delivered its amount, cure or confusion above. Ending
    // it here frees the slot, and also takes back a hiding or a tie that this slot had just set.
    if (e.timeLeft <= 0) {
        EndTacticEffectSlot(i, t);
    }
}

// Advances the unit's effects by one step of 100 and rebuilds its tactic level from nothing: 1
// with skill 10, else 0, raised to the highest level among its effects. A level therefore
// disappears by itself once the effect behind it is gone.
void TickTacticEffects(CUnitFormation& u)
{
    u.tacticLevel = u.entry.IsBound() && u.entry.HasSkill(10) != 0 ? 1 : 0;
    for (int i = 0; i < kTacticEffectSlots; ++i) {
        TacticEffectSlot& e = u.tacticEffects[size_t(i)];
        if (e.IsFree()) {
            continue;
        }
        TacticFacts f;
        const bool known = ReadTacticFacts(e.tactic, &f);
        e.timeLeft -= 100;
        if (known) {
            // An effect that runs out in this very step still counts toward the level until the
            // next one.
            u.tacticLevel = MaxInt(u.tacticLevel, f.level);
        }
        // The end is tested before the amount, so the last step brings none. An effect of 300 acts
        // at 200 and 100 left and ends at 0.
        if (e.timeLeft < 1) {
            EndTacticEffectSlot(i, u);
        } else if (known && f.everyTick) {
            CUnitFormation* source = FindActiveBattleUnit(e.appliedBy, GetBattleUnitManager());
            ApplyTacticAmount(e.tactic, u, source != nullptr ? *source : u);
        }
    }
}

// Undoes what a slot did to the unit and then frees it. Bonuses need no undoing, as they live in
// the slot itself, but the hidden flag and the charge partner are stored on the unit. A slot whose
// tactic cannot be read is still freed.
void EndTacticEffectSlot(int i, CUnitFormation& u)
{
    if (unsigned(i) >= unsigned(kTacticEffectSlots)) {
        return;
    }
    TacticEffectSlot& e = u.tacticEffects[size_t(i)];
    TacticFacts f;
    if (!e.IsFree() && ReadTacticFacts(e.tactic, &f)) {
        if (f.hides) {
            // The hidden flag is shared by several sources. It goes only when no other slot hides
            // the unit and its leader lacks the hiding skill.
            bool stillHidden = false;
            for (int j = 0; j < kTacticEffectSlots; ++j) {
                TacticFacts g;
                const TacticEffectSlot& o = u.tacticEffects[size_t(j)];
                if (j != i && !o.IsFree() && ReadTacticFacts(o.tactic, &g) && g.hides) {
                    stillHidden = true;
                }
            }
            if (!stillHidden && !(u.entry.IsBound() && u.entry.HasSkill(kSkillHidden) != 0)) {
                u.flags &= ~uint32_t(kUnitHidden);
            }
        }
        // The tie is released only if the partner is the unit that cast this effect; a partner
        // gained from someone else stays.
        if (f.ties && u.chargePartner != nullptr && u.chargePartner->slot == e.appliedBy) {
            u.chargePartner = nullptr;
            RestartActionStates(u);
        }
    }
    e = TacticEffectSlot();
}

void EndAllTacticEffects(CUnitFormation& u)
{
    for (int i = 0; i < kTacticEffectSlots; ++i) {
        EndTacticEffectSlot(i, u);
    }
}

void EndTacticEffectsOfKind(CUnitFormation& u, int kind)
{
    for (int i = 0; i < kTacticEffectSlots; ++i) {
        TacticFacts f;
        const TacticEffectSlot& e = u.tacticEffects[size_t(i)];
        // The comparison is with the kind from the tactic's record and not with the tactic number,
        // so different tactics of one kind end together.
        if (!e.IsFree() && ReadTacticFacts(e.tactic, &f) && f.kind == kind) {
            EndTacticEffectSlot(i, u);
        }
    }
}

void EndHidden(CUnitFormation& u)
{
    // The flag is cleared directly because EndTacticEffectSlot leaves it on a unit whose leader
    // has the hiding skill. Here such a unit is uncovered too.
    u.flags &= ~uint32_t(kUnitHidden);
    EndTacticEffectsOfKind(u, kEffectKindHiding);
}

int HasTacticEffect(const CUnitFormation& u, int tactic)
{
    for (const TacticEffectSlot& e : u.tacticEffects) {
        if (!e.IsFree() && e.tactic == tactic) {
            return 1;
        }
    }
    return 0;
}

// Applies a tactic's men figure: healing when caster and target share a side, a loss otherwise. A
// coefficient of 0 means the tactic has no such figure, and a negative result is held at 0 so that
// healing cannot harm nor damage heal.
void ApplyTacticAmount(int tactic, CUnitFormation& t, CUnitFormation& s)
{
    TacticFacts f;
    if (!ReadTacticFacts(tactic, &f) || f.amountCoefficient == 0) {
        return;
    }
    const int a = MaxInt(0, GetTacticLastingAmount(s, tactic, t));
    if (s.side == t.side) {
        HealUnit(t, a);
        return;
    }
    const int before = t.troops;
    const int lost = ApplyTroopLoss(a, t);
    AddTallyTroopsKilled(s.slot, lost);
    // The unit counts as wiped out only on the blow that takes its last man; later blows on an
    // empty unit add nothing to the tally.
    if (before > 0 && t.troops == 0) {
        AddTallyUnitsWiped(s.slot);
    }
    if (IBattleFace* face = GetBattleFace()) {
        // The number shown is the full calculated amount, while the tally above takes the men
        // ApplyTroopLoss reported.
        face->ShowDamageNumber(t, a, 0);
    }
}

void FindTacticTargets(CUnitFormation& u)
{
    // Clearing first makes each early return below mean no targets, which CanUseTactic then
    // answers with 0.
    u.tacticTargets.Clear();
    TacticFacts f;
    if (!u.IsActive() || IsOutOfAction(u) || (u.flags & kUnitTacticBarred) != 0 || u.IsLeaderOnly() ||
        !ReadTacticFacts(u.GetLeaderTactic(), &f)) {
        return;
    }
    // A tactic for the unit itself skips distance and zone and only asks whether the unit's type
    // is allowed.
    if (f.targetKind == kTacticTargetSelf) {
        if (unsigned(u.unitType) < 5u && f.typeAllowed[u.unitType]) {
            u.tacticTargets.Add(&u, -1, false);
        }
        return;
    }
    const int tactic = u.GetLeaderTactic();
    BattleField& field = GetBattleField();
    const BattlePoint p = u.Position();
    // The reach is in whole units and positions are in 1024ths, so a reach of 200 becomes 204800.
    // The test below is strict: a unit exactly at that distance is not reached.
    const int64_t reach = int64_t(f.reach) * 1024;
    BattleUnitManager* m = GetBattleUnitManager();
    for (PooledNode* n = m->allUnits.First(); n != nullptr; n = n->next) {
        CUnitFormation& v = *static_cast<CUnitFormation*>(n->object);
        const bool own = v.side == u.side;
        if ((f.targetKind == kTacticTargetOwnSide && !own) || (f.targetKind == kTacticTargetEnemySide && own)) {
            continue;
        }
        if (!v.IsActive() || IsOutOfAction(v) || v.IsLeaderOnly()) {
            continue;
        }
        const BattlePoint q = v.Position();
        // Different zones block a tactic only when neither unit stands on a wall cell; from or
        // onto a wall it works across the zone border.
        if ((field.GetCellFlags(p) & kWallCell) == 0 && (field.GetCellFlags(q) & kWallCell) == 0 && !SameZone(p, q)) {
            continue;
        }
        // The type guards the lookup into the five entries of typeAllowed; a unit with a type
        // outside them is not a target.
        if (unsigned(v.unitType) >= 5u || !f.typeAllowed[v.unitType]) {
            continue;
        }
        if (tactic == kTacticConfusedOnly && (v.flags & kUnitConfused) == 0 && v.chargePartner == nullptr) {
            continue;
        }
        if (v.tacticLevel == 3 && IsLevelThreeProof(tactic)) {
            continue;
        }
        if (VectorLength(q - p) < reach) {
            u.tacticTargets.Add(&v, -1, false);
        }
    }
}

// Answers from the target list as it stands, so FindTacticTargets must have run recently;
// UseUnitTactic calls it immediately before. A gauge that exactly equals the cost is enough.
int CanUseTactic(const CUnitFormation& u)
{
    TacticFacts f;
    const BattleState* s = GetBattleState();
    if (u.tacticTargets.IsEmpty() || (u.flags & kUnitTacticBarred) != 0 || u.ActionCode() == kActionWithdrawn ||
        u.IsLeaderOnly() || (u.flags & kUnitOutOfBattle) != 0 || !ReadTacticFacts(u.GetLeaderTactic(), &f)) {
        return 0;
    }
    if (unsigned(u.armyNumber) >= unsigned(kBattleGauges) || s->gauges[size_t(u.armyNumber)] < f.cost) {
        return 0;
    }
    // It is the opponent's running plan that forbids tactics, hence the index of the other side.
    return s->activePlan[1 - (u.side & 1)] != kPlanNoTactics ? 1 : 0;
}

int UseUnitTactic(CUnitFormation& u)
{
    FindTacticTargets(u);
    TacticFacts f;
    if (CanUseTactic(u) == 0 || !ReadTacticFacts(u.GetLeaderTactic(), &f)) {
        return 0;
    }
    // The cost is paid once from the army's gauge, however many targets the list holds.
    SubGauge(u.armyNumber, f.cost);
    AddTallyTacticUsed(u.slot);
    for (PooledNode* n = u.tacticTargets.First(); n != nullptr; n = n->next) {
        ApplyTacticEffect(*static_cast<CUnitFormation*>(n->object), u, u.GetLeaderTactic());
    }
    return 1;
}

// Keeps the ability flags in step with the leader's current leadership, war and intelligence. The
// three plain flags follow their thresholds up and down, whereas the two abilities backed by a
// tactic effect are granted only early in the battle.
void ApplyAbilityEffects(CUnitFormation& u, int)
{
    const int L = u.GetLeadership();
    const int W = u.GetWar();
    const int I = u.GetIntelligence();
    const int ticks = GetBattleState()->tickCount;
    // The alarm needs fewer than a quarter of the reference troops: with a reference of 4000 it
    // starts at 999 men and not at 1000. The multiplication is done in 64 bits to avoid overflow.
    if (L >= 100 && int64_t(u.troops) * 4 < u.referenceTroops && u.troops > 0 && !u.IsLeaderOnly() &&
        !IsOutOfAction(u)) {
        // Effect and sound play only when the flag goes up, so a unit that stays low does not
        // repeat them at each call.
        if ((u.abilityFlags & kAbilityLowTroops) == 0) {
            if (IBattleFace* face = GetBattleFace()) {
                face->ShowLeaderEffect(u, kEffectLowTroops, kAbilityEffectDepth, kLeaderEffectSideTint);
            }
            PlayUnitSound(u, kSoundAbility, 0);
        }
        u.abilityFlags |= kAbilityLowTroops;
    } else {
        u.abilityFlags &= ~uint32_t(kAbilityLowTroops);
    }
    if (L >= 90) {
        // The effect is granted only in the first 50 ticks. A leader who rises to 90 later gets
        // nothing, and since the flag is not cleared here when leadership falls again, this
        // function does not grant it twice.
        if ((u.abilityFlags & kAbilityLeadership) == 0 && ticks < 50) {
            u.abilityFlags |= kAbilityLeadership;
            ApplyTacticEffect(u, u, kTacticLeadership);
            PlayUnitSound(u, kSoundAbility, 0);
        }
    } else if ((u.abilityFlags & kAbilityLeadership) != 0) {
        EndTacticEffectsOfKind(u, kTacticLeadership);
    }
    u.abilityFlags = W >= 100 ? (u.abilityFlags | kAbilityWar100) : (u.abilityFlags & ~uint32_t(kAbilityWar100));
    u.abilityFlags = W >= 90 ? (u.abilityFlags | kAbilityWar90) : (u.abilityFlags & ~uint32_t(kAbilityWar90));
    u.abilityFlags =
        I >= 100 ? (u.abilityFlags | kAbilityIntelligence100) : (u.abilityFlags & ~uint32_t(kAbilityIntelligence100));
    if (I >= 90) {
        if ((u.abilityFlags & kAbilityIntelligence) == 0 && ticks < 50) {
            u.abilityFlags |= kAbilityIntelligence;
            ApplyTacticEffect(u, u, kTacticIntelligence);
            PlayUnitSound(u, kSoundAbility, 0);
        }
    } else if ((u.abilityFlags & kAbilityIntelligence) != 0) {
        EndTacticEffectsOfKind(u, kTacticIntelligence);
    }
}

// Carries out a leader's capture, death or escape. The remaining units of his army are thrown into
// confusion, then he receives the flag of his fate and his unit is taken off the field.
void ApplyLeaderFate(CUnitFormation& unit, uint32_t fateFlag)
{
    IBattleFace* face = GetBattleFace();
    for (PooledNode* n = GetSideUnitList(unit.side)->First(); n != nullptr; n = n->next) {
        CUnitFormation& other = *static_cast<CUnitFormation*>(n->object);
        if (&other == &unit || other.armyNumber != unit.armyNumber || other.ActionCode() == kActionWithdrawn ||
            other.ActionCode() == kActionDefeated) {
            continue;
        }
        if (other.IsActive() && face != nullptr) {
            face->ShowLeaderEffect(other, kEffectConfusion, kAbilityEffectDepth, kLeaderEffectInFront);
        }
        // Confusion is also set on a unit that is not active at the moment; only the picture
        // effect above needs an active one.
        other.flags |= kUnitConfused;
        other.confusionTime = GetAdjustParamValue(kParamFateConfusion);
    }
    if (unit.IsActive() && face != nullptr) {
        face->ShowLeaderEffect(unit, kEffectLeaderLeaves, 0, 0);
    }
    // The fate first: it is what keeps the withdrawn unit out of the battle.
    unit.flags |= fateFlag;
    WithdrawToHeadquarters(unit, 0);
    // The advisor may have been the leader who left: the guidance picks again among those still
    // leading, then goes on with what this finishing direction brings up.
    BattleState* s = GetBattleState();
    if (IsGuidanceOn(s) != 0 && ((s->playerSideMask >> (unit.side & 1)) & 1u) != 0) {
        PickBattleAdvisor(s, 1);
    }
    RunAfterDirectionGuidance(s);
}

void QueueLeaderFateScene(CUnitFormation& u, int fate)
{
    const int kind =
        fate == kFateCaptured ? kDirectionArrest : (fate == kFateKilled ? kDirectionDeath : kDirectionTettai);
    // Online the death is shown at once, without its cut-in.
    const int immediate = kind == kDirectionDeath && GetBattleState()->mode != 0 ? 1 : 0;
    // When QueueBattleScene returns 0 there is no scene to wait for, and the fate is applied at
    // once.
    if (QueueBattleScene(kind, immediate, u.slot, 0) == 0) {
        ApplyLeaderFate(u, uint32_t(fate == kFateCaptured
                                        ? kUnitLeaderCaptured
                                        : (fate == kFateKilled ? kUnitLeaderKilled : kUnitLeaderEscaped)));
    }
}

void FinishRout(CUnitFormation& u)
{
    // Units of type 3 or 4 go back to their leader's own troop type once their men are gone.
    if (u.unitType == 3 || u.unitType == 4) {
        RevertUnitType(u);
    }
}

// Checks one unit for the turning points of a battle and then redraws its marks. Broken morale
// decides the leader's fate, a leader alone who reaches headquarters is taken in, a unit without
// men becomes a leader alone, and one that has men again resumes fighting. The first two cases
// return early, so marks and detour are not touched for them.
void RunMoraleStep(CUnitFormation& u)
{
    BattleState* s = GetBattleState();
    const int e = 1 - (u.side & 1);
    BattleField& field = GetBattleField();
    if ((u.flags & kUnitOutOfBattle) == 0 && u.IsInUse()) {
        if (u.morale < 1) {
            // The flag is set before the fate is settled and bars this branch from then on, so a
            // unit breaks only once.
            u.flags |= kUnitOutOfBattle;
            const int fate = DecideLeaderFate(u, 0, 0);
            QueueLeaderFateScene(u, fate);
            // The victor is credited with the unit only if its leader was captured or killed. The
            // link is cleared in either case.
            if (u.routedBy != nullptr && fate != kFateEscaped) {
                u.routedBy->routedUnits.Add(&u, u.slot, false);
            }
            u.routedBy = nullptr;
            RunUnitBrokenGuidance(s);
            return;
        }
        // The homecoming is barred while the opponent's plan keeps leaders on the field.
        if (u.IsLeaderOnly() && s->activePlan[e] != kPlanKeepsLeaders &&
            field.HeadquartersContains(u.side, u.position)) {
            // A leader from an odd-numbered army leaves the battle as escaped. One from an
            // even-numbered army is put back at headquarters, where RefillFromReserve may give him
            // men.
            if ((u.armyNumber & 1) != 0) {
                u.flags |= kUnitOutOfBattle;
                QueueLeaderFateScene(u, kFateEscaped);
                return;
            }
            WithdrawToHeadquarters(u, GetAdjustParamValue(kParamReturnMorale) / 100);
            // Morale comes from the leader's own value in tenths of a percent: 80 becomes 800, and
            // an unbound entry gives 1000. The floor of 1 keeps the next step from treating the
            // returned unit as broken.
            u.morale = MaxInt(1, (u.entry.IsBound() ? u.entry.GetMorale() : 100) * 1000 / 100);
            // The wounded are handed over as a bonus and then zeroed, so that the same men are not
            // counted again on a later return.
            AddFieldBonus(u.side, u.wounded);
            u.wounded = 0;
            PlayUnitSound(u, kSoundBackHome, 0);
            return;
        }
    }
    if (u.ActionCode() != kActionWithdrawn && u.IsActive() && !u.IsLeaderOnly() && u.troops <= 0) {
        // This flag closes the branch for the following steps; without it the unit would be sent
        // home and its scene queued each time.
        u.flags |= kUnitLeaderOnly;
        field.GetHeadquartersObject(u.side)->GetPosition(&u.movePoint);
        u.flags |= kUnitMovePending;
        OrderMoveTo(&u, 258, u.movePoint);
        RestartActionStates(u);
        u.flags &= ~uint32_t(kUnitHasOrderGoal);
        u.target = nullptr;
        u.orderGoalObject = nullptr;
        DropOrderGroup(u);
        // Without a queued scene the change of type has to be finished here.
        if (QueueBattleScene(kDirectionKaisou, 1, u.slot, 0) == 0) {
            FinishRout(u);
        }
        RunLeaderOnlyGuidance(s, u.Position());
    } else if (u.IsLeaderOnly() && u.troops > 0 && u.IsActive()) {
        // Men again: the way home is given up where he stands.
        u.flags &= ~uint32_t(kUnitLeaderOnly);
        RestartActionStates(u);
        FindCurrentWaypoint(u);
        ClearUnitMove(u);
        u.flags &= ~uint32_t(kUnitMovePending | kUnitHasOrderGoal);
        u.target = nullptr;
        u.orderGoalObject = nullptr;
    }
    // Marks and their animations: the plans first, then the strongest tactic effect.
    u.flags &= ~uint32_t(kUnitBuffMark | kUnitDebuffMark | kUnitBuffAnimation | kUnitDebuffAnimation);
    if (s->activePlan[u.side & 1] == kPlanBuffed || s->activePlan[u.side & 1] == kPlanWholeSight) {
        u.flags |= kUnitBuffMark | kUnitBuffAnimation;
    }
    const int ep = s->activePlan[e];
    if (ep == kPlanNoTactics || ep == 18 || ep == kPlanKeepsLeaders) {
        u.flags |= kUnitDebuffMark;
        // Both marks may stand together, but only one animation runs; the side's own plan takes it
        // before the opponent's.
        if ((u.flags & kUnitBuffAnimation) == 0) {
            u.flags |= kUnitDebuffAnimation;
        }
    }
    int best = -1;
    int bestPriority = INT32_MIN;
    for (int i = 0; i < kTacticEffectSlots; ++i) {
        const TacticEffectSlot& slot = u.tacticEffects[size_t(i)];
        TacticFacts f;
        if (slot.IsFree() || !ReadTacticFacts(slot.tactic, &f)) {
            continue;
        }
        // An effect overshadowed by a related one is passed over, for example kind 1 while tactic
        // 5 is also on the unit, and so are the four kinds that a tactic level of 3 resists.
        if ((f.kind == 1 && HasTacticEffect(u, 5)) || (f.kind == 7 && HasTacticEffect(u, 11)) ||
            (f.kind == 16 && HasTacticEffect(u, 17)) ||
            (u.tacticLevel == 3 && (f.kind == 32 || f.kind == 33 || f.kind == 34 || f.kind == 44))) {
            continue;
        }
        // The tactic's cost serves as its rank. Because equal cost also replaces, the later slot
        // wins a tie.
        if (f.cost >= bestPriority) {
            bestPriority = f.cost;
            best = f.targetKind;
        }
    }
    if (best >= 0) {
        u.flags |= best == kTacticTargetEnemySide ? kUnitDebuffMark : kUnitBuffMark;
    }
    // Effects get the animation only when no plan has claimed it, and the low-troops alarm only
    // when no effect has either.
    if ((u.flags & (kUnitBuffAnimation | kUnitDebuffAnimation)) == 0) {
        if (best >= 0) {
            u.flags |= best == kTacticTargetEnemySide ? kUnitDebuffAnimation : kUnitBuffAnimation;
        } else if ((u.abilityFlags & kAbilityLowTroops) != 0) {
            u.flags |= kUnitBuffAnimation;
        }
    }
    if ((u.abilityFlags & kAbilityLowTroops) != 0) {
        u.flags |= kUnitBuffMark;
    }
    EndDetourWhenClear(u);
}

// A unit planning its routes wide goes back to plain routes once the straight way to its goal is
// open, or when the goal walks off itself.
void EndDetourWhenClear(CUnitFormation& u)
{
    constexpr uint32_t kDetourLineOptions = 0x15c;
    if ((u.flags & kUnitDetour) == 0) {
        return;
    }
    const bool moving = (u.flags & kUnitMovePending) != 0;
    // With neither a pending move nor a target there is nothing left to go around, so the detour
    // simply ends.
    if (!moving && u.target == nullptr) {
        u.flags &= ~kUnitDetour;
        u.moveGoal = nullptr;
        return;
    }
    // A pending move takes precedence over the target as the goal; the target's position is asked
    // for only without one.
    BattlePoint goal = u.movePoint;
    const CUnitFormation* walker = nullptr;
    if (!moving) {
        u.target->GetPosition(&goal);
        walker = u.target->GetKind() == kBtlObjUnit ? static_cast<const CUnitFormation*>(u.target) : nullptr;
    }
    const bool goalMoves = walker != nullptr && (walker->flags & kUnitMoving) != 0;
    // A target unit that is itself moving ends the detour without the line test, since the way
    // planned to its old place is of no more use.
    if (!goalMoves && GetBattleField().IsLineBlocked(u.position, goal, &u, kDetourLineOptions)) {
        return;
    }
    u.flags &= ~kUnitDetour;
    u.moveGoal = nullptr;
    // The stored route was planned wide and is discarded together with the flag.
    if (u.route != nullptr) {
        ClearUnitRoute(*u.route);
    }
}

// Follows the side's commander to his force. Each link may be missing, and a missing setup, person
// or valid force gives null, which DecideLeaderFate answers with an escape.
CForce* GetBattleSideForce(int side)
{
    const BattleState* s = GetBattleState();
    const CPerson* commander = s->setup != nullptr ? GetPerson(s->setup->GetCommander(side & 1)) : nullptr;
    CForce* force = commander != nullptr ? GetForce(commander->GetForceIndex()) : nullptr;
    return force != nullptr && force->IsValid() ? force : nullptr;
}

// Settles a lost leader's fate by a fixed order of tests: battle mode, missing forces, chance of
// death, a city without refuge, a charm or lack of hostility, and at last the chance of capture.
// The first test that applies decides, so the order is part of the rule.
int DecideLeaderFate(CUnitFormation& u, int pressed, int forced)
{
    const BattleState* s = GetBattleState();
    if (s->sampleFlag != 0 && s->mode != kBattleModeOnline1 && s->mode != kBattleModeOnline2) {
        return kFateCaptured;
    }
    if (s->mode != kBattleModeArmy) {
        return kFateKilled;
    }
    const CForce* own = GetBattleSideForce(u.side);
    const CForce* enemy = GetBattleSideForce(1 - u.side);
    if (own == nullptr || enemy == nullptr) {
        return kFateEscaped;
    }
    const int personId = u.GetLeaderPersonId();
    CPerson* person = GetPerson(personId);
    // A leader with a charm of kind 0 always gets away.
    bool charmed = false;
    for (int i = 0; i < kItemCount && person != nullptr && !charmed; ++i) {
        const CItem* item = GetItem(i);
        charmed = item != nullptr && item->IsValid() && item->GetHolderId() == personId && item->GetKind() == 0;
    }
    // One draw from tick and person serves both the death test and the capture test below, so the
    // two outcomes are not independent.
    const int c = SeededRandom(99, s->tickCount, personId, 0, 0);
    const CRecordView settings = GetGameData()->Game();
    const int difficulty = settings.Signed(0, 16, 3);
    const bool ownIsPlayer = own->IsPlayer();
    const int wounded = person != nullptr ? person->GetHealth() : 0;
    if (forced == 0 && !charmed && person != nullptr && !person->IsRuler()) {
        // Deaths in battle: 0 none, higher settings let a fallen leader die more often.
        const int deaths = settings.Signed(0, 22, 3);
        const int grade = person->GetGrade();
        // Difficulty counts only when no player is involved; otherwise the leading factor is 2.
        // With a player, a deaths setting of 2, grade 1, health value 0 and a step of 10, the
        // chance is 2 * (3 * 10) * 2 / 2 = 60. A setting of 0 makes it 0.
        const int z = ownIsPlayer || enemy->IsPlayer() ? 1 : 0;
        int64_t chance = int64_t(2 - (1 - z) * difficulty) *
                         ((deaths - grade + 2) * GetAdjustParamValue(kParamFateChanceStep) + (wounded != 0 ? 100 : 0)) *
                         deaths / 2;
        chance = chance > 100 ? 100 : chance;
        // The bond to the force cuts the already capped chance to a fifth, so 60 becomes 12.
        if (IsHistoricallyBoundToForce(own->GetIndex(), personId) != 0) {
            chance /= 5;
        }
        // Being pressed raises the value compared with the chance and so makes this outcome rarer.
        // Bravery then separates death from capture.
        if (c + (pressed != 0 ? GetAdjustParamValue(kParamPressedFate) : 0) < chance) {
            return person->GetBravery() != 0 ? kFateKilled : kFateCaptured;
        }
    }
    if (u.side == 1 && u.slot >= 16 && u.slot <= 23) {
        // The defenders of a city with nowhere of their own to fall back to are taken.
        const CCity* city = FindBattleMapCity(s->mapId);
        if (city == nullptr || !city->HasOwnForceRefuge()) {
            return kFateCaptured;
        }
    }
    if (charmed || !own->IsHostileTo(enemy->GetIndex())) {
        return kFateEscaped;
    }
    const int start = wounded != 0 ? 10 : 0;
    int g = start;
    // A higher figure favours capture. At difficulty 0 the player's leaders get 10 less and others
    // 10 more, at 1 it is the reverse, and higher settings leave it alone.
    if (difficulty == 0) {
        g = ownIsPlayer ? g - 10 : start + 10;
    } else if (difficulty == 1) {
        g = ownIsPlayer ? start + 10 : g - 10;
    }
    const int war = u.entry.IsBound() ? u.entry.GetWar() : 0;
    // Without pressure the two tens cancel, and war works against capture. With a base of 50, no
    // adjustment and a war of 30, the limit is 50 - 10 + 10 - 30 = 20, and a draw below 20 means
    // capture.
    const int e = GetAdjustParamValue(kParamCaptureBase) + g - (pressed != 0 ? 0 : 10) + 10 -
                  (forced != 0 ? GetAdjustParamValue(kParamForcedFate) : 0) - war;
    return c < MinInt(e, 100) ? kFateCaptured : kFateEscaped;
}

// Estimates how many periods like the last one the unit could survive. With 100 lost and 1900 men
// left the sample is 20. A single sample below 30, or an average below 40, makes the unit waver; a
// period without loss scores 32767.
void TakeLossSample(CUnitFormation& u)
{
    const int sample =
        u.damageTaken > 0 ? int(MinInt(32767, int((int64_t(u.damageTaken) + u.troops) / u.damageTaken))) : 32767;
    // Masking the index works as a wrap only while kLossSamples is a power of two.
    u.lossSamples[size_t(u.sampleIndex & (kLossSamples - 1))] = sample;
    int64_t sum = 0;
    for (int32_t v : u.lossSamples) {
        sum += v;
    }
    u.wavering = sample < 30 ? 1 : (sum / kLossSamples < 40 ? 1 : 0);
    u.sampleIndex = (u.sampleIndex + 1) % kLossSamples;
    u.damageTaken = 0;
}

// Takes a unit off the field without deciding why. Its figures return to the spares, goals and
// group are dropped, and each stored position is set to headquarters so that no old order draws it
// back.
void PutUnitAtHeadquarters(CUnitFormation& u)
{
    // The figures go back to the spares, so that a refilled unit has them to show again.
    for (PooledNode* n = u.activeSoldiers.First(); n != nullptr; n = n->next) {
        CUnitSoldier& soldier = *static_cast<CUnitSoldier*>(n->object);
        // The leader's figure is neither marked spare nor hidden, and its key of -1 sets it apart
        // from the men, who keep their own order.
        if ((soldier.flags & kSoldierLeader) == 0) {
            soldier.flags |= kSoldierSpare | kSoldierHidden;
        }
        u.spareSoldiers.Add(&soldier, (soldier.flags & kSoldierLeader) != 0 ? -1 : soldier.order, true);
    }
    // The list is emptied in one go after the walk, so the loop never removes the node it stands
    // on.
    u.activeSoldiers.Clear();
    u.activeSoldierCount = 0;
    u.troopBracket = 9;
    u.flags &= ~uint32_t(kUnitLeaderOnly | kUnitMovePending | kUnitHasOrderGoal);
    u.target = nullptr;
    u.orderGoalObject = nullptr;
    DropOrderGroup(u);
    BattlePoint h;
    GetBattleField().GetHeadquartersObject(u.side)->GetPosition(&h);
    PlaceUnit(u, h, u.heading);
    u.destination = h;
    u.movePoint = h;
    u.orderOrigin = h;
    u.orderHeading = u.heading;
}

void WithdrawToHeadquarters(CUnitFormation& u, int value)
{
    PutUnitAtHeadquarters(u);
    u.withdrawalValue = value;
    u.flags |= kUnitOutOfBattle;
    // Out of the battle the unit stands defeated; unless its leader's fate holds it there, it is at
    // once back at home waiting for a refill, and in the battle again.
    RestartActionStates(u);
}

// Gives a unit back the troop type of its leader's entry and adapts speed column, figures and
// layout to it. A unit without a bound entry is left as it is.
void RevertUnitType(CUnitFormation& u)
{
    if (!u.entry.IsBound()) {
        return;
    }
    u.flags |= kUnitTypeChanged;
    const int own = u.entry.GetOwnTroopType();
    u.unitType = own >= 0 && own < kTroopTypes ? own : 0;
    // Each type has a second column five further on for leaders with the skill, so type 2 uses
    // column 2 or 7.
    u.terrainColumn = u.unitType + (u.entry.HasSkill(kSkillTerrainColumn) != 0 ? 5 : 0);
    if (IBattleFace* face = GetBattleFace()) {
        face->RefreshUnitType(u);
    }
    const int bracket = GetTroopBracket(u.maximumTroops);
    const int count = GetFormationTables().soldierCounts[u.unitType][bracket];
    // The siege crew's place is gone with its engine; men past the new kind's count go to the spares
    // unhurt (the last in order first).
    int kept = 0;
    for (PooledNode* n = u.activeSoldiers.First(); n != nullptr;) {
        CUnitSoldier& soldier = *static_cast<CUnitSoldier*>(n->object);
        // The next node is fetched before the soldier may be removed from the list being walked.
        n = n->next;
        if ((soldier.flags & kSoldierLeader) != 0) {
            continue;
        }
        if ((soldier.flags & kSoldierSiege) == 0 && kept < count) {
            ++kept;
            continue;
        }
        u.activeSoldiers.Remove(kPooledKeyAny, &soldier);
        soldier.flags |= kSoldierSpare | kSoldierHidden;
        u.spareSoldiers.Add(&soldier, soldier.order, true);
        --u.activeSoldierCount;
    }
    u.siegeSoldier = nullptr;
    u.shownSoldierCount = count;
    // The layout comes last because it needs the new type and the trimmed set of soldiers.
    LayOutFormation(u.formationMode, u, bracket);
}

// Refills withdrawn units named by a mask of slots, all of one side. An empty mask or one that
// mixes sides comes back unchanged; otherwise the result is the mask without the units that were
// refused.
uint32_t RefillFromReserve(uint32_t mask)
{
    BattleUnitManager* m = GetBattleUnitManager();
    BattleState* s = GetBattleState();
    int side = -1;
    for (int slot = 0; slot < kBattleUnitSlots; ++slot) {
        if ((mask >> slot) & 1u) {
            // Slots 0 to 15 belong to side 0 and 16 to 31 to side 1.
            const int sd = slot / 16;
            if (side >= 0 && sd != side) {
                return mask;
            }
            side = sd;
        }
    }
    if (side < 0) {
        return mask;
    }
    CUnitFormation* candidates[16];
    int k = 0;
    int64_t total = 0;
    for (int slot = side * 16; slot < side * 16 + 16; ++slot) {
        CUnitFormation* u = (mask >> slot) & 1u ? FindActiveBattleUnit(slot, m) : nullptr;
        if (u != nullptr && u->ActionCode() == kActionWithdrawn) {
            candidates[k++] = u;
            total += MaxInt(0, u->maximumTroops - u->troops);
        }
    }
    if (k == 0) {
        return mask;
    }
    int64_t R = s->reserveTroops[side];
    // The share held back shrinks as more units ask: of 8000 men one unit may draw on 4000, three
    // on 7000.
    R -= R >> k; // a share is always kept
    uint32_t refused = 0;
    // With less than one man per unit, or under the opponent's plan against refills, the withdrawn
    // units are struck from the mask and nobody receives any men.
    if (R < k || s->activePlan[1 - side] == kPlanNoRefill) {
        for (int i = 0; i < k; ++i) {
            refused |= 1u << candidates[i]->slot;
        }
        return mask & ~refused;
    }
    if (R >= total) {
        for (int i = 0; i < k; ++i) {
            candidates[i]->troops = candidates[i]->maximumTroops;
        }
        SubReserveTroops(side, int(total));
    } else {
        // Equal shares of the smallest need first, so that small gaps are closed whole.
        int n = k;
        int32_t need[16];
        for (int i = 0; i < k; ++i) {
            need[i] = MaxInt(0, candidates[i]->maximumTroops - candidates[i]->troops);
        }
        for (int i = 1; i < n; ++i) { // stable insertion sort by need, ascending
            // The strict comparison leaves units of equal need in slot order.
            for (int j = i; j > 0 && need[j] < need[j - 1]; --j) {
                std::swap(need[j], need[j - 1]);
                std::swap(candidates[j], candidates[j - 1]);
            }
        }
        int first = 0;
        while (R > 0 && first < n) {
            const int left = n - first;
            const int64_t c = need[first];
            // Each round gives all open units the smallest need, until the men no longer cover it.
            // With 700 men and needs of 100, 500 and 600, the first round uses 300, and the
            // remaining 400 are split as 200 each.
            if (R < left * c) {
                SubReserveTroops(side, int(R));
                const int64_t share = R / left;
                for (int i = first; i < n; ++i) {
                    candidates[i]->troops =
                        int32_t(MinInt(candidates[i]->maximumTroops, int(candidates[i]->troops + share)));
                }
                int64_t rest = R - left * share;
                // Men left over by the division go out singly from the end of the list, to the
                // units with the greatest need.
                for (int i = n - 1; i >= first && rest > 0; --i, --rest) {
                    candidates[i]->troops = MinInt(candidates[i]->maximumTroops, candidates[i]->troops + 1);
                }
                break;
            }
            SubReserveTroops(side, int(left * c));
            for (int i = first; i < n; ++i) {
                candidates[i]->troops = MinInt(candidates[i]->maximumTroops, int(candidates[i]->troops + c));
                // The needs shrink by the amount just given, so the next entry holds what is still
                // missing and not the original gap.
                need[i] -= int32_t(c);
            }
            R -= left * c;
            ++first;
        }
    }
    for (int i = 0; i < k; ++i) {
        // The refilled strength becomes the new reference that ApplyAbilityEffects measures losses
        // against; a unit still at 0 keeps its old one.
        if (candidates[i]->troops != 0) {
            candidates[i]->referenceTroops = candidates[i]->troops;
        }
    }
    return mask;
}
