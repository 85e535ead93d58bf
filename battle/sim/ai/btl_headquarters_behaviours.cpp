// The behaviours that keep the headquarters defended and the reserve in place.
#include <algorithm>

#include "battle/sim/ai/battle_ai.h"
#include "battle/sim/ai/btl_ai_helpers.h"
#include "battle/sim/ai/btl_algo_common.h"
#include "battle/sim/ai/btl_algo_map_info.h"
#include "battle/sim/battle_field.h"
#include "battle/sim/battle_setup.h"
#include "battle/sim/battle_state.h"
#include "battle/sim/map/battle_grid.h"
#include "battle/sim/unit_figures.h"
#include "battle/sim/unit_formation.h"
#include "world/adjust_param.h"

namespace {

// Index of the adjust parameter that ReserveNeed divides by, so a larger value makes the same
// damage ask for a smaller reserve.
constexpr int kParamHeadquartersDamage = 174;
constexpr int32_t kGuardNeedCap = 70'000;
constexpr int kUnitsPerArmyGroup = 8;

// Tests one bit, which works because the group size is a power of two: slots 0-7 and 16-23 pass,
// slots 8-15 and 24-31 do not.
bool IsMainArmySlot(int slot)
{
    return (slot & kUnitsPerArmyGroup) == 0;
}

// Callers compare this with the number of units they are about to send home, so that a side does
// not pull back all it has.
int ActiveCount(int side)
{
    int n = 0;
    for (const PooledNode* e = GetSideUnitList(side)->First(); e != nullptr; e = e->next) {
        n += NodeUnit(e)->IsActive() ? 1 : 0;
    }
    return n;
}

// The side's reserve less what its units waiting at home would take back to their full strength.
int64_t FreeReserve(int side)
{
    int64_t waiting = 0;
    for (const PooledNode* e = GetSideUnitList(side)->First(); e != nullptr; e = e->next) {
        if (IsUnitInState6(*NodeUnit(e))) {
            waiting += NodeUnit(e)->maximumTroops;
        }
    }
    // The result can be negative when the waiting units' maximum strength exceeds the reserve.
    // HoldMainArmyAtHeadquarters clamps it to 0, while SelectHeadquartersGuards uses it as it is
    // and takes it as a shortage.
    return GetBattleState()->reserveTroops[side] - waiting;
}

// Damage the other side's units in sight could do to the headquarters they reach.
int64_t HeadquartersThreat(int side, IBtlFocusableObj* hq, CUnitFormation** units, int* count)
{
    int64_t sum = 0;
    int n = 0;
    for (const PooledNode* e = GetSideUnitList(1 - side)->First(); e != nullptr; e = e->next) {
        CUnitFormation* u = NodeUnit(e);
        if (u->IsActive() && (u->flags & kUnitInSight) != 0 && u->reachList.Find(hq) != nullptr) {
            // The sum takes in every matching unit, but the array stops at kAiListUnits entries,
            // so a caller that needs the full damage must use the return value and not add up the
            // array. With a null array the count comes out as 0.
            sum += ComputeHeadquartersDamage(*u);
            if (units != nullptr && n < kAiListUnits) {
                units[n++] = u;
            }
        }
    }
    if (count != nullptr) {
        *count = n;
    }
    return sum;
}

// The reserve the side wants kept: the larger of its share of troops and what the threat asks.
int32_t ReserveNeed(int side, int divisor, int64_t damage)
{
    const BattleState* state = GetBattleState();
    const int32_t param = GetAdjustParamValue(kParamHeadquartersDamage);
    // A parameter of 0 would divide by zero: the threat then asks nothing.
    const int64_t threat = param > 0 ? int64_t(uint64_t(damage) * 15'000u / uint32_t(param)) : 0;
    // The share is capped by the side's base reserve. With 90,000 troops, a divisor of 3 and a
    // base of 20,000 it is 20,000; a threat of 25,000 would then set the need.
    const int64_t share = MinInt(state->totalTroops[side] / divisor, GetBattleAIRecord()->reserveBase[side]);
    const int64_t need = share > threat ? share : threat;
    return need > INT32_MAX ? INT32_MAX : int32_t(need);
}

} // namespace

// Takes badly reduced units out of the AI's hands and sends them home. It settles kAiWithdrawing
// afresh for each unit in aiUnits, and those that carry it leave the list, so behaviours run later
// on the same list no longer see them.
void CBtlAlgoCommon::SendWeakToHeadquarters(int side)
{
    const BattleState* state = GetBattleState();
    IBtlFocusableObj* hq = GetSideHeadquarters(side);
    // The average spreads the reserve over the main army too. A reserve of 10,000 with two usable
    // main units of 6,000 and 4,000 gives 20,000 / 2 = 10,000. With no usable main unit the
    // divisor becomes 1 and the average is the reserve alone.
    int64_t mainTroops = state->reserveTroops[side & 1];
    int mainCount = 0;
    for (const PooledNode* e = GetUnitGroupList(side * 2)->First(); e != nullptr; e = e->next) {
        const CUnitFormation* u = NodeUnit(e);
        if (u->IsActive() && !IsUnitOutOfAction(*u)) {
            mainTroops += u->troops;
            ++mainCount;
        }
    }
    const int64_t average = mainTroops / MaxInt(1, mainCount);
    const bool attacked = IsHeadquartersAttacked(side) != 0;
    for (int i = 0; i < aiUnits.count;) {
        CUnitFormation& u = *aiUnits.items[i];
        BattleUnitAI& ai = GetUnitAI(u.slot);
        int64_t reference = u.referenceTroops;
        // Units outside the main army are measured against the lower of their own reference and
        // the main army's average, so they count as weak later when the whole army is worn down.
        if (!IsMainArmySlot(u.slot) && average < reference) {
            reference = average;
        }
        // Weak means under an eighth of the reference: with a reference of 8,000, a unit of 999
        // troops is weak and one of 1,000 is not. The reserve must also hold at least as many
        // troops as the unit has left.
        bool weak =
            !IsUnitInState6(u) && u.troops <= state->reserveTroops[side & 1] && int64_t(u.troops) * 8 < reference;
        if (weak && side == 1) {
            // A defender leaves only the point it was given where it stands, and not a point
            // held to the last.
            const CBtlAlgoMapInfo* info = GetBattleAIRecord()->mapInfo;
            const int point = ai.routePoint;
            const bool holds = info != nullptr && point >= 0 && point < kAiRoutePoints &&
                               (info->points[point].flags & kPointNoWithdrawal) != 0;
            weak = ai.pointObject == ai.orderObject && !holds;
        }
        // While the headquarters is under attack nobody is sent there to recover, and a withdrawal
        // begun earlier loses its flag, which returns the unit to the other behaviours.
        if (weak && !attacked) {
            ai.flags |= kAiWithdrawing;
        } else {
            ai.flags &= ~uint32_t(kAiWithdrawing);
        }
        if ((ai.flags & kAiWithdrawing) == 0) {
            ++i;
            continue;
        }
        ai.orderObject = hq;
        // A unit that is already holding gets no second order, but it still has its order object
        // set and still leaves the list below.
        if ((ai.flags & kAiHolding) == 0) {
            ai.holdTime = kHoldWithdraw;
            if (IsMainArmySlot(u.slot)) {
                IssueMoveOrder(1u << u.slot, side, PositionOf(hq));
            } else {
                IssueGoalOrder(1u << u.slot, hq, side, 0);
            }
        }
        // The index stays where it is, because after the removal another unit stands at i and has
        // not been looked at yet.
        aiUnits.RemoveAt(i);
    }
}

// Calls units back when enemies have the headquarters as their target. Units are added in order of
// distance until the defence reaches twice the strength of those enemies, and the defender flag
// keeps the chosen ones on this duty in later calls until the threat is gone.
void CBtlAlgoCommon::GuardHeadquarters(int side)
{
    CUnitFormation* targets[kAiListUnits];
    // The count is cut to the size of the array, so the loop below stays inside it even if more
    // targets are reported.
    const int n = MinInt(GetHeadquartersTargets(side, targets, kAiListUnits), kAiListUnits);
    int threat = 0;
    for (int k = 0; k < n; ++k) {
        threat += UnitStrength(targets[k]);
    }
    if (threat == 0) {
        for (int i = 0; i < aiUnits.count; ++i) {
            GetUnitAI(aiUnits.items[i]->slot).flags &= ~uint32_t(kAiHeadquartersDefender);
        }
        return;
    }
    IBtlFocusableObj* hq = GetSideHeadquarters(side);
    PooledList near;
    near.Init();
    int own = CountUnitsNearHeadquarters(GetBattleAIRecord()->mapInfo, side, 0, &near);
    AiUnitList ranked;
    for (int i = 0; i < aiUnits.count; ++i) {
        CUnitFormation& u = *aiUnits.items[i];
        BattleUnitAI& ai = GetUnitAI(u.slot);
        // Defenders from an earlier call are only pointed at the headquarters again. They are not
        // ranked, so they cannot be given a second goal here.
        if ((ai.flags & kAiHeadquartersDefender) != 0) {
            ai.orderObject = hq;
            ai.routeKey = 0;
            continue;
        }
        if (ai.goal == nullptr && (ai.flags & (kAiFightingAtHeadquarters | kAiHeadquartersGuard)) == 0) {
            // Distance sits above speed in the key, so speed only decides between equal distances.
            // A distance byte of 40 and a speed of 100 give 4 * 256 + 155 = 1179; a faster unit
            // gets a smaller low byte, and speeds over 255 all count as 255.
            const int distance = AiRegionDistanceByte(u.Position(), PositionOf(hq)) / 10;
            ranked.Add(&u, distance * 256 + MaxInt(0, 255 - MinInt(u.speed, 255)));
        }
    }
    ranked.Sort(true);
    for (int k = 0; k < ranked.count && own < 2 * threat; ++k) {
        CUnitFormation& u = *ranked.items[k];
        BattleUnitAI& ai = GetUnitAI(u.slot);
        ai.orderObject = hq;
        // Units found near the headquarters were already part of the count that own started from.
        // They take the flags without a new goal, and adding their strength again would end the
        // call-up too early.
        if (near.Find(&u) == nullptr) {
            GiveGoal(u, hq, kHoldLong);
            own += UnitStrength(&u);
        }
        ai.flags |= kAiHeadquartersDefender | kAiAlone;
    }
    near.Clear();
}

// Picks guards against enemies the side cannot fully see. It first decides whether guards are
// wanted at all, then ranks the free units and flags a few of them; the flag makes
// AssignRoutePoints pass over them.
void CBtlAlgoCommon::SelectHeadquartersGuards(int side)
{
    if (side != 0 && side != 1) {
        return;
    }
    const BattleState* state = GetBattleState();
    const BattleAIRecord* record = GetBattleAIRecord();
    const int other = 1 - side;
    IBtlFocusableObj* hq = GetSideHeadquarters(side);
    const uint32_t seen = GetBattleUnitManager()->visibilityMasks[side];
    int count[2] = {};
    int64_t troops[2] = {};
    bool allInSight = true;
    bool anyHidden = false;
    int hiddenStrength = 0;
    for (const PooledNode* e = GetBattleUnitManager()->allUnits.First(); e != nullptr; e = e->next) {
        const CUnitFormation& u = *NodeUnit(e);
        if (!u.IsActive()) {
            continue;
        }
        const bool visible = ((seen >> u.slot) & 1u) != 0;
        // A unit the side cannot see always counts. One it can see counts only when it stands on a
        // sealed cell, is not out of action and is not withdrawing.
        const bool counted = !visible || (!IsUnitOutOfAction(u) && (GetUnitAI(u.slot).flags & kAiWithdrawing) == 0 &&
                                          (AiCellFlags(u.Position()) & kCellSealed) != 0);
        if (!counted) {
            continue;
        }
        ++count[u.side & 1];
        troops[u.side & 1] += u.troops;
        if (u.side == other) {
            if ((u.flags & kUnitInSight) == 0) {
                allInSight = false;
                hiddenStrength += UnitStrength(&u);
            }
            anyHidden = anyHidden || (u.flags & kUnitHidden) != 0;
        }
    }
    // Two thirds of the counted enemy troops, up to the cap: 90,000 enemies make 60,000 enough,
    // while 120,000 would make 80,000 and are cut to 70,000.
    const int64_t enough = MinInt(int(troops[other] * 2 / 3), kGuardNeedCap);
    const int64_t reserve = FreeReserve(side);
    // The tests from here on overrule one another, so their order matters. A hidden enemy makes
    // side 1 want guards even after the map flag or full sight had refused them, but a
    // headquarters that is already a target refuses them in the end.
    bool wanted = reserve <= enough;
    if (record->mapInfo != nullptr && (record->mapInfo->mapFlags & kAiMapNoGuardsWhileHolding) != 0 &&
        record->strategy[side] == kStrategyDefenceAssult && count[side] >= record->mapInfo->lineCount) {
        wanted = false;
    }
    if (allInSight) {
        wanted = false;
    }
    if (side == 1 && anyHidden) {
        wanted = true;
    }
    if (GetHeadquartersTargets(side, nullptr, 0) > 0) {
        wanted = false;
    }
    if (!wanted) {
        return;
    }
    AiUnitList candidates;
    const bool playerSide = ((state->playerSideMask >> side) & 1u) != 0;
    const int commander = state->setup != nullptr ? state->setup->GetCommander(side) : -1;
    for (int i = 0; i < aiUnits.count; ++i) {
        CUnitFormation& u = *aiUnits.items[i];
        BattleUnitAI& ai = GetUnitAI(u.slot);
        if (u.ActionCode() == kActionStateLeaving || (ai.flags & kAiFightingAtHeadquarters) != 0) {
            continue;
        }
        if (playerSide && !IsPlayerArmy(state, u.armyNumber)) {
            continue;
        }
        // The old guard flag goes before the new choice. This point is reached only when guards
        // are wanted; on the earlier return the previous guards keep their flag.
        ai.flags &= ~uint32_t(kAiHeadquartersGuard);
        const int lead = u.unitType >= 3 ? 127 : MinInt(u.GetLeadership() / 20, 127);
        const int near = MinInt(AiRegionDistanceByte(u.Position(), PositionOf(hq)) / 10, 255);
        const int typeKey = u.unitType == 0 ? 0 : (u.unitType == 2 ? 1 : 2);
        const int isCommander = commander >= 0 && u.entry.IsBound() && u.GetLeaderPersonId() == commander ? 1 : 0;
        // The key packs leadership, distance, type and commander from the top byte down. The limit
        // of 127 on the first part keeps the sum within a signed 32-bit value: the largest
        // possible key is 2,147,418,625.
        candidates.Add(&u, lead * 16'777'216 + near * 65'536 + typeKey * 256 + isCommander);
    }
    // With a single candidate no guard is chosen, so the only free unit is not tied to the
    // headquarters.
    if (candidates.count < 2) {
        return;
    }
    candidates.Sort(true);
    int strength = 0;
    const int total = candidates.count;
    // At least one guard is taken, and more follow while three times their strength does not
    // exceed the hidden strength. The step of 3 also limits them to a third of the candidates,
    // rounded up: seven candidates give k = 0, 3, 6, so at most three guards.
    for (int k = 0; (strength == 0 || 3 * strength <= hiddenStrength) && k < total && candidates.count > 0; k += 3) {
        int pick = 0;
        for (int c = 0; c < candidates.count; ++c) {
            const CUnitFormation& u = *candidates.items[c];
            // The first unit in sorted order that is neither attacked nor has a target in sight is
            // preferred; if all are engaged, the first in the list goes anyway.
            if (u.attackers.IsEmpty() && u.targetsInSight.IsEmpty()) {
                pick = c;
                break;
            }
        }
        CUnitFormation& g = *candidates.items[pick];
        BattleUnitAI& ai = GetUnitAI(g.slot);
        ai.flags |= kAiHeadquartersGuard | (IsMainArmySlot(g.slot) ? kAiMainGuard : 0u);
        ai.orderObject = hq;
        ai.goal = hq;
        ai.routeKey = 0;
        strength += UnitStrength(&g);
        candidates.RemoveAt(pick);
    }
}

// Sends part of the main army home when the reserve should not be left uncovered. It gathers the
// units that could stay, estimates the threat, and then drops units from the list until the
// reserve that remains meets the need.
void CBtlAlgoCommon::HoldMainArmyAtHeadquarters(int side)
{
    if (side != 0 && side != 1) {
        return;
    }
    const BattleState* state = GetBattleState();
    const BattleAIRecord* record = GetBattleAIRecord();
    IBtlFocusableObj* hq = GetSideHeadquarters(side);
    const BattlePoint hqPosition = PositionOf(hq);
    AiUnitList held;
    int activeMain = 0;
    bool mainWithdrawing = false;
    for (const PooledNode* e = GetSideUnitList(side)->First(); e != nullptr; e = e->next) {
        CUnitFormation& u = *NodeUnit(e);
        if (!u.IsActive()) {
            continue;
        }
        const BattleUnitAI& ai = GetUnitAI(u.slot);
        if (IsMainArmySlot(u.slot)) {
            ++activeMain;
            mainWithdrawing = mainWithdrawing || (ai.flags & kAiWithdrawing) != 0 || u.withdrawalValue > 0;
            if (!IsUnitOutOfAction(u)) {
                held.Add(&u, AiRegionDistance(u.Position(), hqPosition));
                continue;
            }
        }
        if (IsUnitInState6(u) && (ai.flags & kAiHeadquartersGuard) == 0) {
            held.Add(&u, u.GetLeadership());
        }
    }
    // Holding every active unit would leave nobody in the field, so the one with the largest key
    // is released. On equal keys the later entry goes.
    if (held.count > 0 && held.count >= ActiveCount(side)) {
        int largest = 0;
        for (int k = 1; k < held.count; ++k) {
            if (held.keys[k] >= held.keys[largest]) {
                largest = k;
            }
        }
        held.RemoveAt(largest);
    }
    CUnitFormation* threats[kAiListUnits];
    int threatCount = 0;
    HeadquartersThreat(side, hq, threats, &threatCount);
    AiUnitList byStrength;
    for (int k = 0; k < threatCount; ++k) {
        byStrength.Add(threats[k], UnitStrength(threats[k]));
    }
    byStrength.Sort(false);
    int64_t damage = 0;
    // The held units are taken to deal with some of the attackers, so the first held / 2 - 1
    // entries of the sorted list are left out of the damage. With six held, two are left out; with
    // three or fewer, none.
    for (int k = MaxInt(0, held.count / 2 - 1); k < byStrength.count; ++k) {
        damage += ComputeHeadquartersDamage(*byStrength.items[k]);
    }
    const int32_t need = ReserveNeed(side, 3, damage);
    const bool hqTargeted = GetHeadquartersTargets(side, nullptr, 0) > 0;
    if (state->activePlan[1 - side] == 16 || held.count == 0) {
        return;
    }
    // Side 0 keeps its army home only for a reason. With five active main units MinInt(3, 1) is 1,
    // so a single held unit is not enough; with two the limit is 0 and only a withdrawing main
    // unit can end the method here.
    if (side != 1 && record->strategy[side] != kStrategyOffenceWait &&
        (held.count <= MinInt(activeMain - 2, 1) || mainWithdrawing) && !hqTargeted) {
        return;
    }
    held.Sort(true);
    // The men the units waiting at home will take back when they sortie are not the reserve's
    // to spare: counted, they would keep the army at home as long as its guards wait there.
    const int64_t reserve = std::max<int64_t>(0, FreeReserve(side));
    // The reserve is halved once for each held unit. With 30,000 in reserve and a need of 5,000,
    // three units give 3,750 and one is dropped; two give 7,500 and stay. From 31 units on the
    // result is taken as 0, without a shift.
    while (held.count > 0 && (held.count >= 31 ? 0 : reserve >> held.count) < need) {
        held.RemoveAt(0);
    }
    // Only the units sent home leave the AI's units: a side whose main army is all it has
    // would otherwise stand idle.
    for (int k = 0; k < held.count; ++k) {
        RemoveFromAiUnits(held.items[k]);
        IssueMoveOrder(1u << held.items[k]->slot, side, GetBattleField().GetPlacement(side, 0));
    }
}

// Sends main-army units from the given list home until their troops and the reserve together cover
// the need. Those sent are removed from the list, so the caller goes on with the rest.
void CBtlAlgoCommon::KeepReserve(int side, AiUnitList& list)
{
    if (side != 0 && side != 1) {
        return;
    }
    IBtlFocusableObj* hq = GetSideHeadquarters(side);
    const BattlePoint hqPosition = PositionOf(hq);
    AiUnitList candidates;
    for (int i = 0; i < list.count; ++i) {
        CUnitFormation& u = *list.items[i];
        if (IsMainArmySlot(u.slot)) {
            const int near = AiRegionDistanceByte(u.Position(), hqPosition) / 10;
            candidates.Add(&u, near * 256 + MaxInt(0, 255 - MinInt(u.speed, 255)));
        }
    }
    candidates.Sort(true);
    const int64_t damage = HeadquartersThreat(side, hq, nullptr, nullptr);
    const int32_t need = ReserveNeed(side, 4, damage);
    int64_t reserve = GetBattleState()->reserveTroops[side];
    AiUnitList taken;
    // Each unit taken counts with its present troops. With a reserve of 3,000 and a need of 8,000,
    // units of 2,000 and 4,000 bring it to 5,000 and then 9,000, and the loop ends.
    while (candidates.count > 0 && reserve < need) {
        taken.Add(candidates.items[0], candidates.keys[0]);
        reserve += candidates.items[0]->troops;
        candidates.RemoveAt(0);
    }
    if (taken.count > 0 && taken.count >= ActiveCount(side)) {
        int largest = 0;
        for (int k = 1; k < taken.count; ++k) {
            if (taken.keys[k] >= taken.keys[largest]) {
                largest = k;
            }
        }
        // The unit released here stays in the caller's list and is pointed at the enemy
        // headquarters, so the side keeps one unit in the field.
        GetUnitAI(taken.items[largest]->slot).orderObject = GetSideHeadquarters(1 - side);
        taken.RemoveAt(largest);
    }
    for (int k = 0; k < taken.count; ++k) {
        CUnitFormation& u = *taken.items[k];
        BattleUnitAI& ai = GetUnitAI(u.slot);
        ai.flags |= kAiMainGuard | kAiAlone;
        ai.orderObject = hq;
        GiveGoal(u, hq, kHoldLong);
        list.Remove(&u);
    }
}
