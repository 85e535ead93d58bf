/*
 * Runs one think pass for a side and turns its decisions into battle orders. Collect lists the
 * units the AI may command, the strategy's ChooseTargets and DecideMoves fill per-unit records
 * (order object, route key, goal), and IssueOrders reads those records, a goal before a route and
 * a route before an order object. The records are kept by unit slot, while aiUnits is rebuilt for
 * movement and again for tactics. Hold times must be updated before the first Collect, which
 * derives the holding flag from them.
 */
#include "battle/sim/ai/btl_algo_common.h"

#include <cstddef>

#include "battle/sim/ai/battle_ai.h"
#include "battle/sim/ai/btl_ai_helpers.h"
#include "battle/sim/ai/btl_algo_map_info.h"
#include "battle/sim/battle_field.h"
#include "battle/sim/battle_order.h"
#include "battle/sim/battle_state.h"
#include "battle/sim/map/battle_grid.h"
#include "battle/sim/map/line_walk.h"
#include "battle/sim/map/map_objects.h"
#include "battle/sim/map/obj_manager.h"
#include "battle/sim/unit_formation.h"

namespace {

constexpr int32_t kGroupDistance = 204'800;
constexpr int32_t kWaitMarchTimeLeft = 300'000;
constexpr int32_t kWaitMarchStraggle = 409'600;
constexpr int32_t kGateApproach = 409'600;
constexpr int kPlacementOfMap8 = 4;
constexpr int kMapNumberWithSecondPlacement = 8;
constexpr int kGateDurabilityForPoints = 100;
constexpr int kArmiesPerSide = 10;
constexpr int kDelegationPlans = 2;
constexpr int kAiGates = 4;

// Unit masks carry one bit per slot, so slot 5 gives 0x20; the slot has to lie in 0 to 31.
uint32_t Bit(const CUnitFormation& u)
{
    return 1u << u.slot;
}

} // namespace

IBtlFocusableObj* GetCurrentTarget(const CUnitFormation& u)
{
    if (u.GetFoughtObject() != nullptr) {
        return u.GetFoughtObject();
    }
    // A pursued unit that is no longer active counts as no target. Other kinds of object are
    // returned without this test.
    if (u.target != nullptr && u.target->GetKind() == kBtlObjUnit &&
        !static_cast<const CUnitFormation*>(u.target)->IsActive()) {
        return nullptr;
    }
    return u.target;
}

// The goal is replaced even on a holding unit, but the time is set just when the holding flag is
// clear, so a new goal cannot prolong a running hold. The next Collect raises the flag. With
// 10,000 ms and 1000 ms taken off per pass, a busy and unattacked unit holds for nine passes and
// is free in the tenth.
void GiveGoal(CUnitFormation& u, IBtlFocusableObj* goal, int32_t hold)
{
    BattleUnitAI& ai = GetUnitAI(u.slot);
    ai.goal = goal;
    if ((ai.flags & kAiHolding) == 0) {
        ai.holdTime = hold;
    }
}

// Needs at least one candidate, since index 0 is taken as the first best without a look at the
// count. Keys 5, 9, 9 pick index 1.
void GiveBestCandidateGoal(CUnitFormation& u, const AiObjectList& candidates, bool exclusive, AiObjectList& taken)
{
    int best = 0;
    for (int k = 1; k < candidates.count; ++k) {
        if (candidates.keys[k] > candidates.keys[best]) {
            best = k;
        }
    }
    GiveGoal(u, candidates.items[best], kHoldGoal);
    if (exclusive) {
        taken.Remove(candidates.items[best]);
    }
}

// Cuts the mask down to active units of the side that can take a move to the point, then sends one
// order for those left. An empty result sends nothing.
void IssueMoveOrder(uint32_t mask, int side, BattlePoint to)
{
    uint32_t accepted = 0;
    for (int slot = 0; slot < kBattleUnitSlots; ++slot) {
        CUnitFormation* u = (mask >> slot) & 1u ? FindActiveBattleUnit(slot, GetBattleUnitManager()) : nullptr;
        if (u != nullptr && u->side == side && CanUnitTakeMoveOrder(to, u) != 0) {
            accepted |= 1u << slot;
        }
    }
    if (accepted == 0) {
        return;
    }
    const int32_t args[3] = {int32_t(accepted), to.x, to.y};
    IssueBattleOrder(kOrderAiMove, args, 3, side, 1);
}

// Turns a goal into a move or an attack by its kind and side. Own objects are marched to, while
// units, headquarters and gates of another side are attacked; other kinds, such as forts, are
// marched to.
void IssueGoalOrder(uint32_t mask, IBtlFocusableObj* goal, int side, int guard)
{
    if (goal == nullptr || mask == 0) {
        return;
    }
    const int kind = goal->GetKind();
    // An enemy unit engaged with a headquarters is met by a march to its position, not by an
    // attack order.
    if (kind == kBtlObjUnit && goal->GetSide() != side) {
        const CUnitFormation* enemy = static_cast<const CUnitFormation*>(goal);
        const IBtlFocusableObj* its = GetCurrentTarget(*enemy);
        if (its != nullptr && its->GetKind() == kBtlObjHeadquarters) {
            IssueMoveOrder(mask, side, enemy->Position());
            return;
        }
    }
    if (goal->GetSide() == side) {
        // Without the guard argument, units bound for their own headquarters go to a placement
        // point: entry 4 on map number 8, entry 0 elsewhere. Guards go to the position of the
        // headquarters itself.
        if (kind == kBtlObjHeadquarters && guard == 0) {
            const CBtlAlgoMapInfo* info = GetBattleAIRecord()->mapInfo;
            const bool second = info != nullptr && GetAIMapNumber(info->mapId) == kMapNumberWithSecondPlacement;
            IssueMoveOrder(mask, side, GetBattleField().GetPlacement(side, second ? kPlacementOfMap8 : 0));
            return;
        }
        if (kind == kBtlObjHeadquarters) {
            // Stays true when the mask's active units are in state 6, and also when it holds no
            // active unit; in both cases nobody is sent.
            bool allRetreated = true;
            for (int slot = 0; slot < kBattleUnitSlots; ++slot) {
                const CUnitFormation* u =
                    (mask >> slot) & 1u ? FindActiveBattleUnit(slot, GetBattleUnitManager()) : nullptr;
                if (u != nullptr && !IsUnitInState6(*u)) {
                    allRetreated = false;
                }
            }
            if (allRetreated) {
                return;
            }
        }
        BattlePoint p = PositionOf(goal);
        if (kind == kBtlObjGate) {
            // In front of the own gate, on its inner side.
            static constexpr BattlePoint kFacing[4] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
            const int facing = static_cast<const CBtlObjDoor*>(goal)->m_orientation & 3;
            const BattlePoint wanted{p.x + kFacing[facing].x * kGateApproach, p.y + kFacing[facing].y * kGateApproach};
            BattlePoint out = wanted;
            if (BattleGrid* grid = GetBattleGrid()) {
                FindPassableNearTarget(*grid, out, wanted, p, nullptr, 0);
                // A point whose zone byte has bit 6 or 7 set is given up for one half as far from
                // the gate: with facing 2 the y offset drops from 409,600 to 204,800.
                if ((AiZoneByte(out) & 0xc0) != 0) {
                    out = {p.x + kFacing[facing].x * kGateApproach / 2, p.y + kFacing[facing].y * kGateApproach / 2};
                }
            }
            p = out;
        }
        IssueMoveOrder(mask, side, p);
        return;
    }
    const int32_t id = GetAttackTargetId(goal);
    if (kind == kBtlObjUnit || kind == kBtlObjHeadquarters || kind == kBtlObjGate) {
        // Without a target id (-1), or when no unit of the mask can attack the object, no order
        // goes out. Unlike a move, the attack carries the whole mask.
        if (id >= 0 && CanAnyUnitAttack(mask, goal) != 0) {
            const int32_t args[2] = {int32_t(mask), id};
            IssueBattleOrder(kOrderAiAttack, args, 2, side, 1);
        }
        return;
    }
    IssueMoveOrder(mask, side, PositionOf(goal));
}

int CBtlAlgoCommon::Init(int, ovgl::IMemoryAllocator* heap)
{
    if (heap == nullptr) {
        return 0;
    }
    allocator = heap;
    aiUnits.Clear();
    workListA.Clear();
    workListB.Clear();
    return 1;
}

void CBtlAlgoCommon::Release()
{
    aiUnits.Clear();
    workListA.Clear();
    workListB.Clear();
}

// A hold lasts while the unit is busy and unattacked. Idle or attacked, it loses the remaining
// time and the flag at once, so this same pass can give it new orders.
void CBtlAlgoCommon::UpdateHoldTimes(int side)
{
    for (const PooledNode* n = GetSideUnitList(side)->First(); n != nullptr; n = n->next) {
        const CUnitFormation& u = *NodeUnit(n);
        BattleUnitAI& ai = GetUnitAI(u.slot);
        const bool busy = GetCurrentTarget(u) != nullptr || (u.flags & kUnitMoving) != 0;
        if (u.attackers.IsEmpty() && busy) {
            ai.holdTime = MaxInt(0, ai.holdTime - kThinkPassMs);
        } else {
            ai.flags &= ~uint32_t(kAiHolding);
            ai.holdTime = 0;
        }
    }
}

// Phase 0 gathers units for movement, phase 1 for tactics. The phase is also the index into the
// army's delegation settings, so the two can be handed over separately. Records are reset in phase
// 0 alone.
void CBtlAlgoCommon::Collect(int side, int phase)
{
    const BattleState* state = GetBattleState();
    aiUnits.Clear();
    for (const PooledNode* n = GetSideUnitList(side)->First(); n != nullptr; n = n->next) {
        CUnitFormation& u = *NodeUnit(n);
        BattleUnitAI& ai = GetUnitAI(u.slot);
        if (phase == 0) {
            ai.flags = ai.holdTime > 0 ? (ai.flags | kAiHolding) : (ai.flags & ~uint32_t(kAiHolding));
            // The reset also covers units that are then left out of the list.
            // kAiFightingAtHeadquarters is not among the cleared flags, so it carries over from
            // pass to pass.
            ai.flags &= ~uint32_t(kAiWithdrawing | kAiHeadquartersGuard | kAiMainGuard | kAiAlone);
            ai.orderObject = nullptr;
            ai.goal = nullptr;
            ai.routeKey = 0;
            ai.assignedPoint = kNoRoutePoint;
            const IBtlFocusableObj* t = GetCurrentTarget(u);
            if (t != nullptr && t->GetKind() == kBtlObjHeadquarters) {
                ai.flags |= kAiFightingAtHeadquarters;
            }
        }
        if (!u.IsActive() || u.ActionCode() == kActionStateLeaving || u.IsLeaderOnly()) {
            ai.flags &= ~uint32_t(kAiFightingAtHeadquarters);
            continue;
        }
        const int army = u.armyNumber;
        // Guards the array index. A unit whose army number is outside the table counts as neither
        // manual nor player-ordered.
        const bool known = army >= 0 && army < kBattleArmySlots;
        const bool manual = known && state->delegation[std::size_t(army)][std::size_t(phase)] != 0;
        if (manual && (u.interfaceFlags & kUiPlayerControlled) != 0) {
            continue;
        }
        // Handed to the computer, a unit the player has just sent somewhere still goes there: its
        // movement is left alone until it is idle again.
        if (known && !manual && phase == 0 && (u.interfaceFlags & kUiPlayerOrdered) != 0) {
            continue;
        }
        // Ranked by the leadership the officer came with: a tactic that raises it does not reorder.
        aiUnits.Add(&u, EntryLeadership(u));
    }
    aiUnits.Sort(true);
}

// Joins units bound for the same object or for nearby points, as a slot mask on each unit. It
// reads orderObject, so it has to follow ChooseTargets.
void CBtlAlgoCommon::GroupUnits()
{
    BattlePoint reference[kAiListUnits];
    const IBtlFocusableObj* object[kAiListUnits];
    for (int i = 0; i < aiUnits.count; ++i) {
        const CUnitFormation& u = *aiUnits.items[i];
        BattleUnitAI& ai = GetUnitAI(u.slot);
        ai.groupMask = Bit(u);
        object[i] = ai.orderObject;
        reference[i] = ai.orderObject != nullptr ? PositionOf(ai.orderObject) : u.destination;
        // A unit in contact is judged by its previous position, not its destination, and without
        // its object, so closeness alone can link it.
        if (!u.targetsInSight.IsEmpty() || !u.attackers.IsEmpty()) {
            reference[i] = u.previousPosition;
            object[i] = nullptr;
        }
    }
    for (int a = 0; a < aiUnits.count; ++a) {
        const CUnitFormation& ua = *aiUnits.items[a];
        if ((ua.flags & kUnitOutOfBattle) != 0) {
            continue;
        }
        for (int b = 0; b < aiUnits.count; ++b) {
            const bool sameObject = object[a] != nullptr && object[a] == object[b];
            if (sameObject || AiRegionDistance(reference[a], reference[b]) <= kGroupDistance) {
                GetUnitAI(ua.slot).groupMask |= Bit(*aiUnits.items[b]);
            }
        }
    }
    // Spreads links until nothing changes, so membership passes along a chain. With slot 1 near 2
    // and 2 near 3, the masks 0x06, 0x0E and 0x0C become 0x0E. Masks gain bits and lose none, so
    // the loop ends.
    for (bool changed = true; changed;) {
        changed = false;
        for (int a = 0; a < aiUnits.count; ++a) {
            BattleUnitAI& ai = GetUnitAI(aiUnits.items[a]->slot);
            for (int b = 0; b < aiUnits.count; ++b) {
                if ((ai.groupMask & Bit(*aiUnits.items[b])) != 0) {
                    const uint32_t merged = ai.groupMask | GetUnitAI(aiUnits.items[b]->slot).groupMask;
                    if (merged != ai.groupMask) {
                        ai.groupMask = merged;
                        changed = true;
                    }
                }
            }
        }
    }
}

// Keeps side 0's units together by calling those with a common destination to the one nearest to
// it. Despite its name, waitReleased must be nonzero for this to run; clearing it ends the
// gathering.
void CBtlAlgoCommon::WaitMarch()
{
    BattleAIRecord* record = GetBattleAIRecord();
    const BattleState* state = GetBattleState();
    if (record->waitReleased == 0 || state->timeLeft < kWaitMarchTimeLeft) {
        return;
    }
    for (const PooledNode* n = GetSideUnitList(0)->First(); n != nullptr; n = n->next) {
        if (GetCurrentTarget(*NodeUnit(n)) != nullptr) {
            record->waitReleased = 0;
            return;
        }
    }
    IBtlFocusableObj* enemyHq = GetSideHeadquarters(1);
    IBtlFocusableObj* destination[kAiListUnits];
    for (int i = 0; i < aiUnits.count; ++i) {
        const BattleUnitAI& ai = GetUnitAI(aiUnits.items[i]->slot);
        // Same precedence as in IssueOrders. A unit on a route is taken to be bound for the enemy
        // headquarters.
        destination[i] = ai.goal != nullptr ? ai.goal : (ai.routeKey != 0 ? enemyHq : ai.orderObject);
        if (destination[i] != nullptr && destination[i]->GetKind() == kBtlObjHeadquarters &&
            destination[i]->GetSide() == 0) {
            destination[i] = nullptr;
        }
    }
    bool formed = false;
    bool straggling = false;
    uint32_t done = 0;
    for (int i = 0; i < aiUnits.count; ++i) {
        if (destination[i] == nullptr || ((done >> i) & 1u) != 0) {
            continue;
        }
        AiUnitList group;
        const BattlePoint goal = PositionOf(destination[i]);
        for (int k = i; k < aiUnits.count; ++k) {
            if (destination[k] == destination[i]) {
                done |= 1u << k;
                group.Add(aiUnits.items[k], VectorLength(aiUnits.items[k]->Position() - goal));
            }
        }
        if (group.count < 2) {
            continue;
        }
        group.Sort(true);
        formed = true;
        uint32_t mask = 0;
        for (int k = 0; k < group.count; ++k) {
            mask |= Bit(*group.items[k]);
            // Compares distances to the destination: a head at 300,000 and a tail at 720,000
            // differ by 420,000, past the limit of 409,600.
            if (group.keys[k] - group.keys[0] > kWaitMarchStraggle) {
                straggling = true;
            }
        }
        IssueMoveOrder(mask, 0, group.items[0]->Position());
    }
    if (straggling) {
        for (int i = 0; i < aiUnits.count; ++i) {
            IssueMoveOrder(Bit(*aiUnits.items[i]), 0, aiUnits.items[i]->Position());
        }
    }
    if (!formed) {
        record->waitReleased = 0;
    }
}

// Serves the units that are not holding in three rounds: goals, routes, then order objects. marked
// collects the slots already served, so a later round passes them over.
void CBtlAlgoCommon::IssueOrders(int side)
{
    uint32_t marked = 0;
    AiUnitList open;
    for (int i = 0; i < aiUnits.count; ++i) {
        if ((GetUnitAI(aiUnits.items[i]->slot).flags & kAiHolding) == 0) {
            open.Add(aiUnits.items[i], 0);
        }
    }
    // Gathers unserved units whose given field points to the same object. The main-guard flag has
    // to match because one guard argument goes out for the whole mask, and IssueGoalOrder uses it
    // to choose between headquarters and placement point.
    auto groupOf = [&](int i, IBtlFocusableObj* BattleUnitAI::*field) {
        const CUnitFormation& u = *open.items[i];
        const BattleUnitAI& ai = GetUnitAI(u.slot);
        uint32_t mask = Bit(u);
        if ((ai.flags & kAiAlone) == 0) {
            for (int k = 0; k < open.count; ++k) {
                const BattleUnitAI& other = GetUnitAI(open.items[k]->slot);
                if ((marked & Bit(*open.items[k])) == 0 && other.*field == ai.*field &&
                    (other.flags & kAiMainGuard) == (ai.flags & kAiMainGuard) && (other.flags & kAiAlone) == 0) {
                    mask |= Bit(*open.items[k]);
                }
            }
        }
        return mask;
    };
    for (int i = 0; i < open.count; ++i) {
        const BattleUnitAI& ai = GetUnitAI(open.items[i]->slot);
        if ((marked & Bit(*open.items[i])) != 0 || ai.goal == nullptr) {
            continue;
        }
        const uint32_t mask = groupOf(i, &BattleUnitAI::goal);
        marked |= mask;
        IssueGoalOrder(mask, ai.goal, side, (ai.flags & kAiMainGuard) != 0 ? 1 : 0);
    }
    IssueRouteOrders(open, marked, side);
    for (int i = 0; i < open.count; ++i) {
        const CUnitFormation& u = *open.items[i];
        const BattleUnitAI& ai = GetUnitAI(u.slot);
        if ((marked & Bit(u)) != 0 || ai.orderObject == nullptr) {
            continue;
        }
        const uint32_t mask = groupOf(i, &BattleUnitAI::orderObject);
        marked |= mask;
        const IBtlFocusableObj* o = ai.orderObject;
        // An own gate with durability above 100 has its gate points manned; at 100 or less
        // IssueGoalOrder sends the units to its inner side.
        if (o->GetKind() == kBtlObjGate && o->GetSide() == side &&
            static_cast<const CBtlObjDoor*>(o)->m_durability > kGateDurabilityForPoints) {
            SendToGatePoints(mask, side);
            continue;
        }
        IssueGoalOrder(mask, ai.orderObject, side, (ai.flags & kAiMainGuard) != 0 ? 1 : 0);
    }
}

// Orders go out unit by unit, since each unit has its own next waypoint. marked belongs to
// IssueOrders, whose last round skips whoever was served here.
void CBtlAlgoCommon::IssueRouteOrders(const AiUnitList& open, uint32_t& marked, int side)
{
    const CBtlAlgoMapInfo* info = GetBattleAIRecord()->mapInfo;
    for (int i = 0; i < open.count; ++i) {
        const CUnitFormation& u = *open.items[i];
        const BattleUnitAI& ai = GetUnitAI(u.slot);
        if ((marked & Bit(u)) != 0 || ai.routeKey == 0) {
            continue;
        }
        marked |= Bit(u);
        const BattlePoint next = GetNextWaypoint(info, u);
        CBtlObjDoor* gate = nullptr;
        if (side == 0) {
            const CellPoint cell = PosToWorldCell(next);
            for (int n = 0; n < kAiGates && gate == nullptr; ++n) {
                CBtlObjDoor* g = GetGateByIndex(n);
                if (g != nullptr && g->m_durability >= 1 && g->ContainsCell(cell) != 0) {
                    gate = g;
                }
            }
        }
        if (gate != nullptr) {
            IssueGoalOrder(Bit(u), gate, 0, 0);
        } else {
            IssueMoveOrder(Bit(u), side, next);
        }
        // The units of one line march as one order group.
        uint32_t sharing = 0;
        for (int k = 0; k < open.count; ++k) {
            if (GetUnitAI(open.items[k]->slot).routeKey == ai.routeKey) {
                sharing |= Bit(*open.items[k]);
            }
        }
        // Sent just when the membership changed. The own bit is left out of the comparison but
        // sent in the order: slots 2 and 5 on one line give 0x24, and slot 2 compares 0x20.
        if ((sharing & ~Bit(u)) != u.orderGroupMask) {
            const int32_t args[2] = {u.slot, int32_t(sharing)};
            IssueBattleOrder(kOrderRegroup, args, 2, side, GetBattleState()->paused);
        }
    }
}

void CBtlAlgoCommon::Think(int side)
{
    Prepare(side);
    UpdateHoldTimes(side);
    Collect(side, 0);
    if (aiUnits.count > 0) {
        ChooseTargets(side);
        GroupUnits();
        DecideMoves(side);
        if (side == 0) {
            WaitMarch();
        }
        IssueOrders(side);
    }
    AfterOrders(side);
    // A player's army fires its plan itself while its plans are delegated to it.
    const BattleState* state = GetBattleState();
    const int army = side * kArmiesPerSide;
    if (!(IsPlayerArmy(state, army) && state->delegation[std::size_t(army)][kDelegationPlans] != 0)) {
        CheckSecretPlanTrigger(side);
    }
    Collect(side, 1);
    if (aiUnits.count > 0) {
        UseTactics(side);
    }
}

void CBtlAlgoCommon::AfterOrders(int) {}

void CBtlAlgoCommon::ListWithoutGoal(AiUnitList& out) const
{
    out.Clear();
    for (int i = 0; i < aiUnits.count; ++i) {
        if (GetUnitAI(aiUnits.items[i]->slot).goal == nullptr) {
            out.Add(aiUnits.items[i], aiUnits.keys[i]);
        }
    }
}

// Side 2 maps to itself and leaves the list empty; sides 0 and 1 face each other.
void CBtlAlgoCommon::EnemiesInSight(int side, AiUnitList& out)
{
    out.Clear();
    const int other = side == 2 ? 2 : 1 - side;
    if (other != 0 && other != 1) {
        return;
    }
    for (const PooledNode* n = GetSideUnitList(other)->First(); n != nullptr; n = n->next) {
        CUnitFormation* u = NodeUnit(n);
        if (u->IsActive() && (u->flags & kUnitInSight) != 0) {
            out.Add(u, 0);
        }
    }
}

void CBtlAlgoCommon::RemoveFromAiUnits(const CUnitFormation* u)
{
    aiUnits.Remove(u);
}
