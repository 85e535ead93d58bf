// The trigger tests of the battle secret plans 10-19 (entries 21-30 of the built-in table) and
// the rule by which a computer side fires its plan.
#include <algorithm>

#include "battle/sim/ai/battle_ai.h"
#include "battle/sim/ai/btl_ai_helpers.h"
#include "battle/sim/ai/btl_algo_common.h"
#include "battle/sim/ai/btl_algo_map_info.h"
#include "battle/sim/ai/btl_builtins.h"
#include "battle/sim/battle_order.h"
#include "battle/sim/battle_setup.h"
#include "battle/sim/battle_state.h"
#include "battle/sim/map/map_objects.h"
#include "battle/sim/unit_formation.h"
#include "world/adjust_param.h"

namespace {

// These two bounds must match kTriggers, since CallPlanTrigger checks the plan against them and
// then indexes the table with plan - 10.
constexpr int kFirstTriggeredPlan = 10;
constexpr int kPlanTriggers = 10;
constexpr int kArmiesPerSide = 10;
// The test is "greater than", so a gauge of 60 is the first that passes, while kTacticValueHigh is
// itself a passing value.
constexpr int kGaugeHigh = 59;
constexpr int kTacticValueHigh = 60;
constexpr int kTicksForPlan10 = 2000;
constexpr int kTicksForPlan11 = 30;
constexpr int kPlanAmbush = 11;
constexpr int32_t kLowMorale = 250;
constexpr int32_t kFarFromHeadquarters = 2'048'000;
constexpr int32_t kLowReserve = 1500;
constexpr int32_t kStillStrong = 2000;
constexpr int kParamReserveForPlan14 = 218;
constexpr int kParamPlanStartTicks = 232;
constexpr int kPersonsForPlan16[] = {437, 165};

// Applies the predicate to units in use only, so the predicates need not test for that. A side
// other than 0 or 1 counts as having no units.
template <class F> int CountUnits(int side, F pred)
{
    if (side != 0 && side != 1) {
        return 0;
    }
    int n = 0;
    for (const PooledNode* e = GetSideUnitList(side)->First(); e != nullptr; e = e->next) {
        const CUnitFormation& u = *static_cast<const CUnitFormation*>(e->object);
        n += u.IsInUse() && pred(u) ? 1 : 0;
    }
    return n;
}

template <class F> bool AnyUnit(int side, F pred)
{
    return CountUnits(side, pred) > 0;
}

int UnitCount(int side)
{
    return CountUnits(side, [](const CUnitFormation&) { return true; });
}

bool UnderAttack(const CUnitFormation& u)
{
    return !u.attackers.IsEmpty();
}

bool TargetsAUnit(const CUnitFormation& u)
{
    const IBtlFocusableObj* t = GetCurrentTarget(u);
    return t != nullptr && t->GetKind() == kBtlObjUnit;
}

bool IsRetreatedOrLeaving(const CUnitFormation& u)
{
    return u.ActionCode() == kActionStateRetreated || u.ActionCode() == kActionStateLeaving;
}

bool LeaderOnlyWavering(const CUnitFormation& u)
{
    return u.IsLeaderOnly() && u.morale < kLowMorale;
}

// Army numbers outside the table read as an empty gauge, so a unit without a valid army cannot
// pass the gauge test.
int Gauge(int army)
{
    return army >= 0 && army < kBattleGauges ? GetBattleState()->gauges[size_t(army)] : 0;
}

int32_t RegionFromHeadquarters(const CUnitFormation& u, int side)
{
    return AiRegionDistance(u.Position(), PositionOf(GetSideHeadquarters(side)));
}

// Plan 10: a strong enemy tactician is about while the side fights.
int TriggerPlan10(int s, int o)
{
    if (GetBattleState()->tickCount < kTicksForPlan10) {
        return 0;
    }
    const bool tactician = AnyUnit(o, [o](const CUnitFormation& u) {
        int value = 0;
        // Each side owns ten army numbers, 0-9 for side 0 and 10-19 for side 1, and a unit with a
        // number from the other range does not qualify. The value is compared only after
        // LeaderTacticValue has reported success.
        return u.armyNumber >= o * kArmiesPerSide && u.armyNumber < (o + 1) * kArmiesPerSide &&
               Gauge(u.armyNumber) > kGaugeHigh && LeaderTacticValue(u, &value) && value >= kTacticValueHigh;
    });
    return tactician && AnyUnit(s, [](const CUnitFormation& u) { return UnderAttack(u) || TargetsAUnit(u); }) ? 1 : 0;
}

// Fires from tick 30 on whenever the enemy has at least as many troops in total; equal totals are
// enough.
int TriggerPlan11(int s, int o)
{
    const BattleState* state = GetBattleState();
    return state->tickCount >= kTicksForPlan11 && state->totalTroops[o] >= state->totalTroops[s] ? 1 : 0;
}

int TriggerPlan12(int s, int o)
{
    const CBtlAlgoMapInfo* info = GetBattleAIRecord()->mapInfo;
    // Both conditions are needed before any of the three reasons below is looked at: the enemy's
    // front must be open, and none of the side's own units may be hidden.
    if (!IsFrontOpen(info, o) || AnyUnit(s, [](const CUnitFormation& u) { return (u.flags & kUnitHidden) != 0; })) {
        return 0;
    }
    const bool withdrawingStruck = AnyUnit(
        s, [](const CUnitFormation& u) { return (GetUnitAI(u.slot).flags & kAiWithdrawing) != 0 && UnderAttack(u); });
    // True only while the earlier count is 0 and the present one is not, so it marks the change
    // from unseen to seen and not lasting sight.
    const bool firstSighting = info != nullptr && info->previousSightings[o] == 0 && info->sightings[o] > 0;
    return withdrawingStruck || GetBattleState()->activePlan[o] == kPlanAmbush || firstSighting ? 1 : 0;
}

// One enemy unit whose current target is a gate or a headquarters is enough, whatever its
// distance.
int TriggerPlan13(int, int o)
{
    return AnyUnit(o,
                   [](const CUnitFormation& u) {
                       const IBtlFocusableObj* t = GetCurrentTarget(u);
                       return t != nullptr && (t->GetKind() == kBtlObjGate || t->GetKind() == kBtlObjHeadquarters);
                   })
               ? 1
               : 0;
}

int TriggerPlan14(int s, int)
{
    const BattleState* state = GetBattleState();
    // The plan is ruled out while the headquarters is attacked or targeted, or while the reserve
    // is below the parameter. These tests come first, so even a wavering leader cannot fire it
    // then.
    if (IsHeadquartersAttacked(s) || GetHeadquartersTargets(s, nullptr, 0) > 0 ||
        state->reserveTroops[s] < GetAdjustParamValue(kParamReserveForPlan14)) {
        return 0;
    }
    if (AnyUnit(s, LeaderOnlyWavering)) {
        return 1;
    }
    int64_t reference = 0;
    int64_t lost = 0;
    for (const PooledNode* e = GetSideUnitList(s)->First(); e != nullptr; e = e->next) {
        const CUnitFormation& u = *static_cast<const CUnitFormation*>(e->object);
        // A unit that has retreated or is leaving does not count as fighting through its target,
        // but it still counts if something is attacking it.
        const bool fighting = GetCurrentTarget(u) != nullptr && !IsRetreatedOrLeaving(u);
        if (u.IsInUse() && (fighting || UnderAttack(u))) {
            reference += u.referenceTroops;
            lost += u.referenceTroops - u.troops;
        }
    }
    // Fires when the fighting units have lost at least a quarter of their reference strength and
    // the reserve is at most five times that reference. With a reference of 8,000, a loss of 2,000
    // is just enough, provided the reserve is 40,000 or less.
    return state->reserveTroops[s] <= 5 * reference && reference <= 4 * lost ? 1 : 0;
}

int TriggerPlan15(int s, int o)
{
    const BattleState* state = GetBattleState();
    if (!IsHeadquartersAttacked(s)) {
        return 0;
    }
    // A reserve under 1,500 with more than 2,000 troops in total means the strength is out in the
    // field, which settles the matter without weighing positions.
    if (state->reserveTroops[s] < kLowReserve && state->totalTroops[s] > kStillStrong) {
        return 1;
    }
    // Strength in sight of the enemy near the headquarters' zone and away from it.
    int64_t nearHq[2] = {};
    int64_t farHq[2] = {};
    const BattlePoint hq = PositionOf(GetSideHeadquarters(s));
    const int hqZone = AiZoneByte(hq);
    for (int side = 0; side < 2; ++side) {
        for (const PooledNode* e = GetSideUnitList(side)->First(); e != nullptr; e = e->next) {
            const CUnitFormation* u = static_cast<const CUnitFormation*>(e->object);
            if (!u->IsActive() || (u->flags & kUnitInSight) == 0) {
                continue;
            }
            // Near needs both the same zone and a short distance; a unit close by but in another
            // zone is counted as far.
            const bool near =
                AiZoneByte(u->Position()) == hqZone && AiRegionDistance(u->Position(), hq) < kFarFromHeadquarters;
            (near ? nearHq : farHq)[side] += UnitStrength(u);
        }
    }
    // The enemy must be stronger near the headquarters, and the side must also have more strength
    // away than near. A side that is merely outnumbered at home, with little elsewhere, does not
    // fire here.
    if (nearHq[s] < nearHq[o] && nearHq[s] < farHq[s]) {
        return 1;
    }
    return AnyUnit(s, LeaderOnlyWavering) ? 1 : 0;
}

int TriggerPlan16(int, int o)
{
    if (!IsHeadquartersSeen(o)) {
        return 0;
    }
    const int retreated = CountUnits(o, IsUnitInState6);
    const bool named = AnyUnit(o, [](const CUnitFormation& u) {
        return IsUnitInState6(u) && std::find(std::begin(kPersonsForPlan16), std::end(kPersonsForPlan16),
                                              u.GetLeaderPersonId()) != std::end(kPersonsForPlan16);
    });
    // Two enemy units in state 6 are enough, or one when the enemy has a single unit in use. A
    // listed leader in that state is enough alone.
    return retreated >= std::min(UnitCount(o), 2) || named ? 1 : 0;
}

int TriggerPlan17(int s, int)
{
    // Behind closed walls only once some unit stands in a zone of its own.
    if (s == 1 && !IsFrontOpen(GetBattleAIRecord()->mapInfo, 1) &&
        !AnyUnit(1, [](const CUnitFormation& u) { return AiZoneByte(u.Position()) != 0; })) {
        return 0;
    }
    // A unit that is attacked and also has a unit as its target counts once. Two engaged units are
    // needed, or one if the side has no more.
    const int engaged = CountUnits(s, [](const CUnitFormation& u) { return UnderAttack(u) || TargetsAUnit(u); });
    return engaged >= std::min(UnitCount(s), 2) ? 1 : 0;
}

int TriggerPlan18(int s, int o)
{
    // In this mode side 1 is judged by a test of its own and returns at once: one enemy in sight
    // standing in zone 0 fires the plan, and the tests below do not apply.
    if (GetBattleState()->mode == kBattleModeArmy && s != 0) {
        return AnyUnit(o,
                       [](const CUnitFormation& u) {
                           return u.IsActive() && (u.flags & kUnitInSight) != 0 && AiZoneByte(u.Position()) == 0;
                       })
                   ? 1
                   : 0;
    }
    if (AnyUnit(s, [](const CUnitFormation& u) { return u.IsLeaderOnly() && UnderAttack(u); })) {
        return 1;
    }
    return AnyUnit(o,
                   [s](const CUnitFormation& u) {
                       // An enemy qualifies when it is attacked, far from this side's headquarters
                       // and under a fifth of its full strength: of 10,000 men, fewer than 2,000
                       // are left.
                       return UnderAttack(u) && RegionFromHeadquarters(u, s) > kFarFromHeadquarters &&
                              int64_t(u.troops) * 5 < u.maximumTroops;
                   })
               ? 1
               : 0;
}

int TriggerPlan19(int, int o)
{
    const auto atHome = [o](const CUnitFormation& u) { return RegionFromHeadquarters(u, o) <= kFarFromHeadquarters; };
    if (AnyUnit(o, [&](const CUnitFormation& u) { return atHome(u) && u.IsLeaderOnly(); })) {
        return 1;
    }
    const int weak = CountUnits(o, [&](const CUnitFormation& u) {
        // Weak here is just under three tenths of full strength. With a maximum of 10,000, 3,000
        // troops give exactly 10,000 and fail, while 2,999 give 9,996 and pass. The product is
        // formed in 64 bits so that it cannot overflow.
        return atHome(u) && (u.flags & kUnitInSight) != 0 && int64_t(u.troops) * 10 / 3 < u.maximumTroops;
    });
    return weak >= std::min(UnitCount(o), 2) ? 1 : 0;
}

using Trigger = int (*)(int s, int o);
// The position in the table is the plan number less 10, so the entries must stay in plan order.
constexpr Trigger kTriggers[kPlanTriggers] = {TriggerPlan10, TriggerPlan11, TriggerPlan12, TriggerPlan13,
                                              TriggerPlan14, TriggerPlan15, TriggerPlan16, TriggerPlan17,
                                              TriggerPlan18, TriggerPlan19};

} // namespace

int CallPlanTrigger(int plan, int side)
{
    // Only plans 10-19 have triggers; the others are the player's alone.
    if (plan < kFirstTriggeredPlan || plan >= kFirstTriggeredPlan + kPlanTriggers || (side != 0 && side != 1)) {
        return 0;
    }
    return kTriggers[plan - kFirstTriggeredPlan](side, 1 - side);
}

// Fires the side's plan once its time has come and its trigger holds. The state is only read here:
// the plan goes out as a battle order, and planUsed is what keeps a further call from ordering it
// again.
void CBtlAlgoCommon::CheckSecretPlanTrigger(int side)
{
    const BattleState* state = GetBattleState();
    if (side != 0 && side != 1) {
        return;
    }
    const int plan = state->secretPlan[side];
    // The parameter is in hundredths of a tick and is rounded down, so 550 means 5 ticks. A
    // negative tick count is raised to 0 first, because as an unsigned number it would look very
    // large and pass the test.
    const uint32_t startTicks = uint32_t(GetAdjustParamValue(kParamPlanStartTicks)) / 100u;
    if (plan == -1 || state->planUsed[side] != 0 || uint32_t(std::max(0, state->tickCount)) < startTicks) {
        return;
    }
    if (CallPlanTrigger(plan, side) != 0) {
        const int32_t args[2] = {side, plan};
        IssueBattleOrder(kOrderSecretPlan, args, 2, side, 1);
    }
}
