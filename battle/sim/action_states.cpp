/*
 * Drives what a unit does through a stack of action records whose top is the current action.
 * RunDecision calls the decision function for the top code, which pushes or pops records, and
 * RunStep calls the step function for it, which does recurring work such as asking for routes.
 * Orders lie low on the stack and push the walking, approaching or fighting they need; once that
 * pops, the order below is decided again. Both kinds of function talk to each other through the
 * unit's order flags, target lists and move point. Init must have succeeded first, since pushes
 * and runs do nothing while there are no records.
 */
#include "battle/sim/action_states.h"

#include <new>

#include "battle/sim/battle_field.h"
#include "battle/sim/battle_setup.h"
#include "battle/sim/battle_sound.h"
#include "battle/sim/battle_state.h"
#include "battle/sim/map/battle_grid.h"
#include "battle/sim/map/map_objects.h"
#include "battle/sim/map/unit_route.h"
#include "battle/sim/tactic_effects.h"
#include "battle/sim/unit_formation.h"
#include "battle/sim/unit_movement.h"
#include "ovgl/memory_allocator.h"
#include "sound/person_voice.h"
#include "world/person.h"

namespace {

constexpr int kSoundWithdrawn = 157;
constexpr int kVoiceDefeated = 6;
constexpr int kPlanHoldsHeadquarters = 19; // the enemy's plan that keeps a side from withdrawing
// A unit standing still on such a cell neither replans its walk nor counts toward the next replan.
constexpr uint32_t kCellNoReplan = 0x20;
constexpr uint32_t kCellOnWall = 0x4000;
// These intervals count runs of a state's step function, so they only pass while that state is on
// top.
constexpr int32_t kApproachInterval = 20;
constexpr int32_t kApproachLastLegInterval = 40;
constexpr int32_t kWalkReplanTicks = 20;
constexpr int32_t kBlockerReplanTicks = 50;
constexpr int32_t kRetreatInterval = 30;
constexpr int kChaseNodes = 5;
// Wide routes keep off cells near the target and near own units.
constexpr uint32_t kRouteWideOptions = kRouteTargetNearSlow | kRouteOwnNearSlow;
// Stands in for the route's earlier options on a retreat, while the wide options are added to
// them.
constexpr uint32_t kRouteRetreatOptions = kRouteGateTest | kRouteOrthogonal | kRouteEnemyNearSlow;

using Decision = void (*)(CUnitFormation&, ActionState&);
using Step = void (*)(CUnitFormation&, ActionState&);

BattlePoint PositionOf(const IBtlFocusableObj* o)
{
    BattlePoint p;
    o->GetPosition(&p);
    return p;
}

bool IsBrokenGate(const IBtlFocusableObj* o)
{
    return o != nullptr && o->GetKind() == kBtlObjGate && static_cast<const CBtlObjDoor*>(o)->m_durability <= 0;
}

// The object goes from all four contact lists under whatever key it was filed. targetsInSight is
// not touched, so a caller that wants it gone from there too must remove it itself.
void DropObject(CUnitFormation& u, IBtlFocusableObj* o)
{
    u.reachList.Remove(kPooledKeyAny, o);
    u.meleeList.Remove(kPooledKeyAny, o);
    u.rangedList.Remove(kPooledKeyAny, o);
    u.attackers.Remove(kPooledKeyAny, o);
}

void TakeNextTarget(CUnitFormation& u)
{
    if (u.target != nullptr) {
        // The old target must leave the list first, or the search for the smallest key below could
        // return it again.
        u.targetsInSight.Remove(kPooledKeyAny, u.target);
    }
    u.flags &= ~uint32_t(kUnitHasOrderGoal);
    u.target = nullptr;
    if (PooledNode* n = u.targetsInSight.MinByKey()) {
        u.target = n->object;
        u.flags |= kUnitHasOrderGoal;
    }
}

bool IsAt(const CUnitFormation& u, BattlePoint p)
{
    return u.position == p;
}

uint32_t UnitRouteOptions(const CUnitFormation& u)
{
    // A new request inherits the options of the route it replaces; a unit without a route starts
    // from none.
    return u.route != nullptr ? u.route->options : 0;
}

// A route searched to p, which the unit walks (straight where no route was found). It is no move
// order: the move point and the pending order stay the player's or the computer's.
void RouteTo(CUnitFormation& u, BattlePoint p, uint32_t options, int slowFirst)
{
    RequestRoute(u, u.Position(), p, options, slowFirst);
}

void RouteTo(CUnitFormation& u, BattlePoint p)
{
    RouteTo(u, p, UnitRouteOptions(u), 0);
}

bool HasRouteInProgress(const CUnitFormation& u)
{
    return u.route != nullptr && u.route->cells.count > 0;
}

bool RouteAtLastNode(const CUnitFormation& u)
{
    // Needs a route, so callers test HasRouteInProgress first. No current node counts as the last
    // leg, which lets a new search begin.
    return u.route->current == nullptr || u.route->current->next == nullptr;
}

// A unit of the contact mask met in melee stands in the way: the first one in the list's order.
IBtlFocusableObj* FindBlockingContact(const CUnitFormation& u)
{
    for (PooledNode* n = u.meleeList.First(); n != nullptr; n = n->next) {
        const CUnitFormation* v = AsUnit(n->object);
        // The mask has one bit per unit slot: the unit in slot 5 blocks when bit 5, value 0x20, is
        // set.
        if (v != nullptr && ((u.contactMask >> v->slot) & 1u) != 0) {
            return n->object;
        }
    }
    return nullptr;
}

bool IsInMelee(const CUnitFormation& u, const IBtlFocusableObj* o)
{
    return o != nullptr && u.meleeList.Find(o) != nullptr;
}

bool LeaderOnCell(const IBtlFocusableObj* o, uint32_t cellFlag)
{
    return (GetBattleField().GetCellFlags(PositionOf(o)) & cellFlag) != 0;
}

// Units of these two types approach an assigned target even on a kCellOnWall cell; for the others
// StepAssignedTarget takes over in that case.
bool IsOpenFieldType(const CUnitFormation& u)
{
    return u.unitType == 0 || u.unitType == 2;
}

// At most one record is pushed, a unit in contact before a blocking object. DecideApproach relies
// on this and compares the depth before and after.
void FightWhatBlocks(CUnitFormation& u, ActionStateStack& stack)
{
    if (IBtlFocusableObj* contact = FindBlockingContact(u)) {
        stack.Push(kActionClearBlocker, nullptr, nullptr, contact);
    } else if (IsInMelee(u, u.blockingObject)) {
        stack.Push(kActionStrikeInReach, nullptr, nullptr, u.blockingObject);
    }
}

// The order of the tests is the priority of the jobs: defeat, a leader left alone, the assigned
// target, the ordered target, the pending move, and last an enemy that happens to be in reach. One
// job at most is pushed, and the idle record stays beneath it.
void DecideIdle(CUnitFormation& u, ActionState&)
{
    ActionStateStack& s = u.actionStates;
    if ((u.flags & kUnitOutOfBattle) != 0) {
        s.Push(kActionDefeated);
        EndAllTacticEffects(u);
        u.flags &= ~uint32_t(kUnitConfused);
        // With no countdown left, DecideDefeated can go on to the withdrawn state in the same
        // decision, unless a fate flag is still set.
        u.defeatCountdown = 0;
        return;
    }
    if (u.IsLeaderOnly()) {
        s.Push(kActionRetreat);
        return;
    }
    if (u.assignedTarget != nullptr) {
        s.Push(kActionAssignedTarget, u.assignedTarget);
        return;
    }
    if (u.target != nullptr) {
        const int kind = u.target->GetKind();
        if (kind == kBtlObjUnit) {
            s.Push(kActionAttackUnitOrder, u.target);
            return;
        }
        if (kind == kBtlObjHeadquarters || kind == kBtlObjGate) {
            s.Push(kActionAttackObjectOrder, u.target);
            return;
        }
    }
    if ((u.flags & kUnitMovePending) != 0 && !IsAt(u, u.movePoint)) {
        // Only even army numbers withdraw by walking home: army 10 sent to its own headquarters
        // gets the withdraw order, army 11 an ordinary move.
        const bool home = GetBattleField().HeadquartersContains(u.side, u.movePoint) && (u.armyNumber & 1) == 0;
        s.Push(home ? kActionWithdrawOrder : kActionMoveOrder, nullptr, &u.movePoint);
        return;
    }
    // A hidden unit does not start a fight by itself; it needs a target or an order.
    if (!u.reachList.IsEmpty() && (u.flags & kUnitHidden) == 0) {
        s.Push(kActionEngageNearest, u.reachList.MinByKey()->object);
    }
}

// The order lasts as long as its pending flag. Arrival clears the flag and pops; a flag already
// cleared elsewhere ends the order without any arrival.
void DecideMoveOrder(CUnitFormation& u, ActionState& a)
{
    const bool pending = (u.flags & kUnitMovePending) != 0;
    if (pending && IsAt(u, a.point)) {
        u.flags &= ~uint32_t(kUnitMovePending | kUnitHasOrderGoal);
        u.actionStates.Pop();
    } else if (pending) {
        const BattlePoint p = a.point;
        u.actionStates.Push(kActionWalkToPoint, nullptr, &p);
    } else {
        u.actionStates.Pop();
    }
}

void DecideAttackUnitOrder(CUnitFormation& u, ActionState& a)
{
    IBtlFocusableObj* t = a.pursued;
    if (IsTargetGone(t) == 0) {
        // The approach pops as soon as the target is in reach, and this function then runs again
        // and pushes the fight.
        if (u.IsInReach(t) == 0) {
            u.actionStates.Push(kActionApproach, t);
        } else {
            u.actionStates.Push(kActionFightUnit, nullptr, nullptr, t);
            FindCurrentWaypoint(u);
            ClearUnitMove(u);
        }
        return;
    }
    DropObject(u, t);
    // The next target is chosen before the pop, so that DecideIdle, next to run in the same
    // decision, already finds it and can push the new attack.
    TakeNextTarget(u);
    u.actionStates.Pop();
}

// Where a unit sent at an object walks: a gate is met at its marker point before its face.
BattlePoint ApproachPoint(const CUnitFormation& u, const IBtlFocusableObj* t)
{
    if (t == nullptr) {
        // With no object the unit is told to go where it already stands.
        return u.position;
    }
    if (t->GetKind() == kBtlObjGate) {
        return static_cast<const CBtlObjDoor*>(t)->GetMarkerPoint();
    }
    return PositionOf(t);
}

// Only a broken gate ends this order here. A headquarters never counts as broken, so an attack on
// it stays on the stack until something else clears it.
void DecideAttackObjectOrder(CUnitFormation& u, ActionState& a)
{
    IBtlFocusableObj* t = a.pursued;
    if (IsBrokenGate(t)) {
        DropObject(u, t);
        // Needed besides TakeNextTarget, which removes u.target, and that need not be the object
        // of this record.
        u.targetsInSight.Remove(kPooledKeyAny, t);
        TakeNextTarget(u);
        u.actionStates.Pop();
    } else if (u.IsInReach(t) != 0) {
        u.actionStates.Push(kActionStrikeInReach, nullptr, nullptr, t);
    } else {
        const BattlePoint p = ApproachPoint(u, t);
        // The object goes along as the pursued one, so the walk can turn into a strike once it is
        // in reach, even before the point is met.
        u.actionStates.Push(kActionWalkToPoint, t, &p);
    }
}

// Home with the order: the unit's men join the side's reserve and the unit leaves the field.
void WithdrawIntoReserve(CUnitFormation& u)
{
    u.flags &= ~uint32_t(kUnitMovePending | kUnitHasOrderGoal);
    // The men are credited to the side before the unit's own numbers are set to zero; the other
    // way round they would be lost.
    AddReserveTroops(u.side, u.troops);
    AddFieldBonus(u.side, u.wounded);
    u.troops = 0;
    u.wounded = 0;
    PlayUnitSound(u, kSoundWithdrawn, 1);
    PutUnitAtHeadquarters(u);
    // The withdrawn code has no decision function, so the stack rests here until it is cleared.
    u.actionStates.Push(kActionWithdrawn);
}

// The unit goes into reserve only with the order pending, no waypoint left, its destination inside
// its own headquarters and the enemy not on the plan that forbids it. If one of these fails, a
// pending order walks on and an ended one pops.
void DecideWithdrawOrder(CUnitFormation& u, ActionState& a)
{
    const bool pending = (u.flags & kUnitMovePending) != 0;
    const bool legsLeft = u.pendingWaypoints != nullptr && u.pendingWaypoints->count > 0;
    if (pending && !legsLeft) {
        // Sides are 0 and 1, so side 0 looks at plan 1 and side 1 at plan 0.
        const int enemy = 1 - (u.side & 1);
        if (GetBattleField().HeadquartersContains(u.side, u.destination) &&
            GetBattleState()->activePlan[enemy] != kPlanHoldsHeadquarters) {
            WithdrawIntoReserve(u);
            return;
        }
    }
    if (pending) {
        const BattlePoint p = a.point;
        u.actionStates.Push(kActionWalkToPoint, nullptr, &p);
    } else {
        u.actionStates.Pop();
    }
}

// Arrival is tested first, then the pursued object, and only then what stands in the way, so a
// unit at its point does not open a new fight from this state.
void DecideWalkToPoint(CUnitFormation& u, ActionState& a)
{
    if (IsAt(u, a.point)) {
        u.actionStates.Pop();
    } else if (a.pursued != nullptr && u.IsInReach(a.pursued) != 0) {
        u.actionStates.Push(kActionStrikeInReach, nullptr, nullptr, a.pursued);
    } else {
        FightWhatBlocks(u, u.actionStates);
    }
}

void DecideApproach(CUnitFormation& u, ActionState& a)
{
    IBtlFocusableObj* t = a.pursued;
    ActionStateStack& s = u.actionStates;
    if (IsTargetGone(t) != 0) {
        DropObject(u, t);
        FindCurrentWaypoint(u);
        s.Pop();
        return;
    }
    if (u.IsInReach(t) != 0) {
        s.Pop();
        return;
    }
    // Push returns nothing, so a changed depth is the sign that a fight with a blocker has begun.
    const int before = s.top;
    FightWhatBlocks(u, s);
    if (s.top != before) {
        return;
    }
    // A target inside its own camp is fought through the camp.
    const int side = t->GetSide() & 1;
    IBtlFocusableObj* hq = GetBattleField().GetHeadquartersObject(side);
    if (LeaderOnCell(t, side == 0 ? kCellHeadquarters0 : kCellHeadquarters1) && IsInMelee(u, hq)) {
        s.Push(kActionStrikeInReach, nullptr, nullptr, hq);
    }
}

// The unit fights what it can reach but does not chase it: an enemy out of reach just pops the
// state, and DecideIdle looks at the reach list again.
void DecideEngageNearest(CUnitFormation& u, ActionState& a)
{
    IBtlFocusableObj* p = a.pursued;
    if (p != nullptr && p->GetKind() == kBtlObjUnit && IsTargetGone(p) != 0) {
        DropObject(u, p);
        u.actionStates.Pop();
    } else if (u.IsInReach(p) != 0) {
        u.actionStates.Push(p->GetKind() == kBtlObjUnit ? kActionFightUnit : kActionStrikeInReach, nullptr, nullptr, p);
    } else {
        u.actionStates.Pop();
    }
}

void Disengage(CUnitFormation& u)
{
    u.actionStates.Pop();
    // A delay already running is left alone, so that repeated breaks from combat do not start it
    // anew.
    if (u.disengageTime == 0) {
        u.disengageTime = kDisengageDelay;
    }
}

// A lost target ends the fight and resets the engagement time. One merely out of reach leads to
// Disengage, except during a charge, when the fight goes on.
void DecideFightUnit(CUnitFormation& u, ActionState& a)
{
    if (IsTargetGone(a.fought) != 0) {
        DropObject(u, a.fought);
        u.actionStates.Pop();
        u.engagementTime = 0;
    } else if (u.IsInReach(a.fought) == 0 && (u.flags & kUnitCharging) == 0) {
        Disengage(u);
    }
}

void DecideStrikeInReach(CUnitFormation& u, ActionState& a)
{
    IBtlFocusableObj* fought = a.fought;
    if (IsBrokenGate(fought)) {
        u.reachList.Remove(kPooledKeyAny, fought);
        u.meleeList.Remove(kPooledKeyAny, fought);
        u.rangedList.Remove(kPooledKeyAny, fought);
        u.actionStates.Pop();
        u.engagementTime = 0;
    }
    // An enemy unit at close quarters comes before the object.
    if (PooledNode* n = u.attackers.MinByKey()) {
        const CUnitFormation* v = AsUnit(n->object);
        if (v != nullptr && (v->flags & kUnitShooting) == 0 && IsInMelee(u, n->object)) {
            u.actionStates.Push(kActionFightUnit, nullptr, nullptr, n->object);
            return;
        }
    }
    if (u.IsInReach(fought) == 0) {
        u.actionStates.Pop();
    }
}

// A blocker still in melee but out of reach is dropped without delay. One that has left the melee
// goes through Disengage, which starts the delay.
void DecideClearBlocker(CUnitFormation& u, ActionState& a)
{
    if (IsTargetGone(a.fought) != 0) {
        DropObject(u, a.fought);
        u.actionStates.Pop();
        u.engagementTime = 0;
    } else if (IsInMelee(u, a.fought)) {
        if (u.IsInReach(a.fought) == 0) {
            u.actionStates.Pop();
        }
    } else {
        Disengage(u);
    }
}

void DecideDefeated(CUnitFormation& u, ActionState&)
{
    // The unit stays in this state until its fate flags are gone and StepDefeatCountdown has
    // brought the countdown to zero.
    if ((u.flags & kUnitFateMask) != 0 || u.defeatCountdown > 0) {
        return;
    }
    u.actionStates.Push(kActionWithdrawn);
    // Left set, this flag would make DecideIdle push the defeat again after the stack is cleared.
    u.flags &= ~uint32_t(kUnitOutOfBattle);
    const BattleState* state = GetBattleState();
    // The voice line needs a player-controlled unit, a reserve that still holds men and a bound
    // leader entry; the sound below is played in any case.
    if (state->unattendedNow == 0 && (u.interfaceFlags & kUiPlayerControlled) != 0 &&
        state->reserveTroops[u.side & 1] > 0 && u.entry.IsBound()) {
        if (const CPerson* leader = GetPerson(u.GetLeaderPersonId())) {
            PlayPersonVoiceLine(kVoiceDefeated, leader);
        }
    }
    PlayUnitSound(u, kSoundWithdrawn, 1);
}

void DecideAssignedTarget(CUnitFormation& u, ActionState& a)
{
    IBtlFocusableObj* t = a.pursued;
    if (IsTargetGone(t) != 0) {
        DropObject(u, t);
        // DecideIdle pushes this state whenever assignedTarget is set, so a target that is gone
        // must be forgotten before the pop.
        u.assignedTarget = nullptr;
        u.actionStates.Pop();
    } else if (u.IsInReach(t) != 0) {
        u.actionStates.Push(kActionFightUnit, nullptr, nullptr, t);
        FindCurrentWaypoint(u);
        ClearUnitMove(u);
    } else if (IsOpenFieldType(u) || !LeaderOnCell(t, kCellOnWall)) {
        u.actionStates.Push(kActionApproach, t);
    }
}

void StepClearInterfaceMark(CUnitFormation& u, ActionState& a)
{
    // The counter makes this a one-time step. Push and Pop zero it, so the mark is cleared once
    // more each time the state comes back to the top.
    if (a.counter == 0) {
        a.counter = 1;
        u.interfaceFlags &= ~uint32_t(kUiPlayerOrdered);
    }
}

bool TakeReplanRequest(CUnitFormation& u)
{
    const bool asked = (u.flags & kUnitSideStepped) != 0;
    // The request is used up here; left set, it would bring a new plan on every following step.
    u.flags &= ~uint32_t(kUnitSideStepped);
    return asked;
}

void StepWalkToPoint(CUnitFormation& u, ActionState& a)
{
    // The counter measures steps spent standing still, so a moving unit sets it back to zero.
    if ((u.flags & kUnitMoving) != 0) {
        a.counter = 0;
        return;
    }
    if ((GetBattleField().GetCellFlags(u.Position()) & kCellNoReplan) != 0) {
        return;
    }
    // From a fresh state the counter reaches 20 after twenty still steps and the next one replans.
    // It then leaves with 1, so later replans come twenty steps apart. A side step brings the
    // replan forward.
    if (a.counter >= kWalkReplanTicks || (u.flags & kUnitSideStepped) != 0) {
        TakeReplanRequest(u);
        a.counter = 0;
        ReplanMoveTo(u, a.point);
    }
    ++a.counter;
}

bool PlansWide(const CUnitFormation& u)
{
    return (u.flags & kUnitDetour) != 0;
}

// A retreating unit is cut off on its own way home: of the next nodes of its route, the first whose
// cell the chaser's soldiers are already making for, else the last looked at.
BattlePoint CutOffPoint(const CUnitFormation& chaser, const CUnitFormation& target)
{
    const UnitRoute* route = target.route;
    if (route == nullptr || route->cells.count == 0) {
        // Without a route there is no way to cut off, and the chaser heads straight for the
        // target.
        return PositionOf(&target);
    }
    const PathNode* n = route->current != nullptr ? route->current : FirstPathNode(route->cells);
    const PathNode* aim = n;
    // At most five nodes are looked at, the current one included. On a route with three nodes left
    // and none of them occupied, the third becomes the aim.
    for (int looked = 0; n != nullptr && looked < kChaseNodes; ++looked, n = n->next) {
        aim = n;
        if (TestCellOccupancy(*n->cell, 1, chaser.slot) != 0) {
            break;
        }
    }
    return CellCentrePosition(*aim->cell);
}

void StepApproach(CUnitFormation& u, ActionState& a)
{
    // The counter runs down here, unlike in StepWalkToPoint, and a side step overrides it.
    if (a.counter > 0 && (u.flags & kUnitSideStepped) == 0) {
        --a.counter;
        return;
    }
    TakeReplanRequest(u);
    IBtlFocusableObj* t = a.pursued;
    if (t == nullptr || u.IsInReach(t) != 0) {
        return;
    }
    // With no route at all one is asked for at once, and the next look comes after 20 steps.
    if (!HasRouteInProgress(u)) {
        RouteTo(u, PositionOf(t));
        a.counter = kApproachInterval;
        return;
    }
    // A route with further legs is left alone. The counter stays at zero, so each step tests again
    // until the last leg is reached.
    if (!RouteAtLastNode(u)) {
        return;
    }
    const CUnitFormation* fleeing = AsUnit(t);
    if (PlansWide(u)) {
        RouteTo(u, PositionOf(t), UnitRouteOptions(u) | kRouteWideOptions, 1);
    } else if (fleeing != nullptr && fleeing->IsLeaderOnly() && IsComputerSideOffline(u.side) != 0) {
        RouteTo(u, CutOffPoint(u, *fleeing), UnitRouteOptions(u) | kRouteEnemyNearSlow, 1);
    } else {
        RouteTo(u, PositionOf(t));
    }
    a.counter = kApproachLastLegInterval;
}

void StepStartCounter(CUnitFormation&, ActionState& a)
{
    // Marks that the fight has had its first step; a Pop back to this record sets it to zero
    // again.
    if (a.counter == 0) {
        a.counter = 1;
    }
}

void StepClearBlocker(CUnitFormation& u, ActionState& a)
{
    // Only a unit under a move order looks for a way round its blocker, and it plans to the
    // order's own point, as this record carries none.
    if ((u.flags & kUnitMovePending) == 0) {
        return;
    }
    if (a.counter >= kBlockerReplanTicks || (u.flags & kUnitSideStepped) != 0) {
        TakeReplanRequest(u);
        a.counter = 0;
        ReplanMoveTo(u, u.movePoint);
    }
    ++a.counter;
}

// An enemy the unit's side sees on a cell of the route still ahead.
bool SeesEnemyOnRoute(const CUnitFormation& u)
{
    // The other side's unit bits, cut down to those this side can see, so a hidden enemy on the
    // route does not turn the unit aside. The caller must have checked that there is a route.
    const uint32_t seen = GetBattleUnitManager()->visibilityMasks[u.side & 1] & SideUnitBits(1 - (u.side & 1));
    for (const PathNode* n = u.route->current != nullptr ? u.route->current : FirstPathNode(u.route->cells);
         n != nullptr; n = n->next) {
        if ((n->cell->occupancy->words[0] & seen) != 0) {
            return true;
        }
    }
    return false;
}

void StepRetreat(CUnitFormation& u, ActionState& a)
{
    if (a.counter > 0) {
        --a.counter;
        return;
    }
    // Set before the course is judged, so a unit that keeps its course waits too: thirty steps
    // count down and the next one looks again.
    a.counter = kRetreatInterval;
    const BattlePoint home = PositionOf(GetBattleField().GetHeadquartersObject(u.side & 1));
    // Under way home the unit keeps its course until an enemy shows up on it, then goes round.
    if (HasRouteInProgress(u) && (u.flags & kUnitMoving) != 0 && !SeesEnemyOnRoute(u)) {
        return;
    }
    RouteTo(u, home, kRouteRetreatOptions, 1);
}

void StepDefeatCountdown(CUnitFormation& u, ActionState&)
{
    u.defeatCountdown = MaxInt(0, u.defeatCountdown - 1);
}

// Handles the case DecideAssignedTarget leaves without a push: the unit makes for the enemy's
// headquarters instead of the target on the wall.
void StepAssignedTarget(CUnitFormation& u, ActionState& a)
{
    if (IsOpenFieldType(u) || a.pursued == nullptr || !LeaderOnCell(a.pursued, kCellOnWall)) {
        return;
    }
    if (a.counter == 0) {
        TakeReplanRequest(u);
        ReplanMoveTo(u, PositionOf(GetBattleField().GetHeadquartersObject(1 - (u.side & 1))));
    } else {
        --a.counter;
    }
}

// Indexed by action code, so the order must follow ActionStateCode. A null entry ends the
// decision: retreat, for instance, is left only when the stack is cleared from outside.
constexpr Decision kDecisions[kActionCodeCount] = {
    nullptr,
    DecideIdle,
    DecideMoveOrder,
    DecideAttackUnitOrder,
    DecideAttackObjectOrder,
    DecideWithdrawOrder,
    nullptr,
    DecideWalkToPoint,
    DecideApproach,
    DecideEngageNearest,
    DecideFightUnit,
    DecideStrikeInReach,
    DecideClearBlocker,
    nullptr,
    DecideDefeated,
    nullptr,
    DecideAssignedTarget,
    nullptr,
    nullptr,
};

// Same indexing as kDecisions; a null entry means the state has no recurring work.
constexpr Step kSteps[kActionCodeCount] = {
    nullptr,
    StepClearInterfaceMark,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    StepClearInterfaceMark,
    StepWalkToPoint,
    StepApproach,
    nullptr,
    StepStartCounter,
    nullptr,
    StepClearBlocker,
    StepRetreat,
    StepDefeatCountdown,
    nullptr,
    StepAssignedTarget,
    nullptr,
    nullptr,
};

bool IsValidCode(int code)
{
    // As unsigned, a negative code becomes a huge number, so one comparison covers both ends of
    // the range.
    return unsigned(code) < unsigned(kActionCodeCount);
}

} // namespace

void ClearUnitMove(CUnitFormation& u)
{
    if (u.route != nullptr) {
        ClearUnitRoute(*u.route);
    }
    for (PooledNode* n = u.activeSoldiers.First(); n != nullptr; n = n->next) {
        // The cast holds only while activeSoldiers contains nothing but soldiers.
        static_cast<CUnitSoldier*>(n->object)->flags &= ~uint32_t(kSoldierOnRoute);
    }
}

int ActionStateStack::Init(ovgl::IMemoryAllocator* heap)
{
    if (heap == nullptr) {
        return 0;
    }
    void* block = heap->Alloc(sizeof(ActionState) * kActionStateRecords, &ovgl::kProgramRecord);
    if (block == nullptr) {
        return 0;
    }
    records = static_cast<ActionState*>(block);
    for (int i = 0; i < kActionStateRecords; ++i) {
        // Alloc returns raw memory, so each record is constructed in place before its first use.
        new (&records[i]) ActionState();
    }
    top = 0;
    ticksInState = 0;
    allocator = heap;
    // The idle record is written directly, not pushed, and Pop refuses to go below it, so the
    // stack has a valid top from here on.
    records[0].active = 1;
    records[0].code = kActionIdle;
    return 1;
}

void ActionStateStack::Free()
{
    if (allocator != nullptr && records != nullptr) {
        allocator->Free(records);
    }
    records = nullptr;
    allocator = nullptr;
    top = 0;
    ticksInState = 0;
}

void ActionStateStack::Push(int code, IBtlFocusableObj* pursued, const BattlePoint* point, IBtlFocusableObj* fought)
{
    // A full stack drops the push without a word. With 16 records the highest top is 15, which
    // leaves room for 15 states above idle.
    if (records == nullptr || top + 1 >= kActionStateRecords) {
        return;
    }
    ActionState& r = records[++top];
    r.active = 1;
    r.code = code;
    r.counter = 0;
    if (point != nullptr) {
        r.point = *point;
    }
    r.pursued = pursued;
    r.fought = fought;
    ticksInState = 0;
}

void ActionStateStack::Pop()
{
    if (records == nullptr || top <= 0) {
        return;
    }
    ActionState& r = records[top];
    r.active = 0;
    r.code = kActionNone;
    r.point = BattlePoint{};
    r.pursued = nullptr;
    r.fought = nullptr;
    --top;
    // The uncovered state starts its timing afresh: an approach resumed after a blocker is gone
    // may plan at once instead of waiting out its old interval.
    records[top].counter = 0;
    ticksInState = 0;
}

void ActionStateStack::Clear()
{
    while (records != nullptr && top > 0) {
        Pop();
    }
}

int ActionStateStack::ContainsBelowTop(int code) const
{
    // The current action itself is left out; only what waits beneath it is searched.
    for (int i = 0; records != nullptr && i < top; ++i) {
        if (records[i].code == code) {
            return 1;
        }
    }
    return 0;
}

void ActionStateStack::RunDecision(CUnitFormation& unit)
{
    for (int run = 0; records != nullptr && run < kActionDecisionRuns; ++run) {
        const int before = top;
        const int code = records[top].code;
        const Decision decide = IsValidCode(code) ? kDecisions[code] : nullptr;
        if (decide == nullptr) {
            return;
        }
        // The reference stays valid across a push, because the block never moves, but a Pop wipes
        // the fields of the record it points to.
        decide(unit, records[top]);
        // An unchanged depth means the state has settled. Otherwise the new top is decided at
        // once, so an order can lead to its walk or fight within one call.
        if (top == before) {
            return;
        }
    }
}

void ActionStateStack::RunStep(CUnitFormation& unit)
{
    if (records == nullptr) {
        return;
    }
    const int code = records[top].code;
    if (const Step step = IsValidCode(code) ? kSteps[code] : nullptr) {
        step(unit, records[top]);
    }
    // Counts for states without a step function too; Push and Pop set it back to zero.
    ++ticksInState;
}

void RestartActionStates(CUnitFormation& unit)
{
    unit.actionStates.Clear();
    // Deciding at once puts the unit into the state its new order asks for, without a spell of
    // idling.
    unit.actionStates.RunDecision(unit);
}

void ReplanMoveTo(CUnitFormation& u, BattlePoint p)
{
    if (HasRouteInProgress(u) && !RouteAtLastNode(u)) {
        return;
    }
    if (PlansWide(u)) {
        RouteTo(u, p, UnitRouteOptions(u) | kRouteWideOptions, 1);
    } else {
        RouteTo(u, p);
    }
}

int IsComputerSideOffline(int side)
{
    const BattleState* s = GetBattleState();
    const bool online = s->mode == kBattleModeOnline1 || s->mode == kBattleModeOnline2;
    // With a playerSideMask of 1 in an offline battle, side 0 gives 0 and side 1 gives 1.
    return !online && ((s->playerSideMask >> (side & 1)) & 1u) == 0 ? 1 : 0;
}

int IsTargetGone(const IBtlFocusableObj* object)
{
    if (object == nullptr) {
        return 1;
    }
    // Gates and headquarters are never gone by this test; a broken gate has to be asked for with
    // IsBrokenGate.
    if (object->GetKind() != kBtlObjUnit) {
        return 0;
    }
    const CUnitFormation& v = *static_cast<const CUnitFormation*>(object);
    const int code = v.ActionCode();
    return !v.IsActive() || code == kActionDefeated || code == kActionWithdrawn ? 1 : 0;
}
