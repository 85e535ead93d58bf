/*
 * Keeps the battle's orders in two rings and carries them out when their turn comes. RecordOrder
 * appends a record with its turn, RunQueuedOrders takes the due ones in the order written, and
 * DispatchOrder picks the handler by the record's kind. The handlers act on the shared battle
 * state, unit manager and field; the move and attack handlers first ask CanUnitTakeMoveOrder or
 * CanUnitAttack for each unit named in the record's slot mask. Tactics, secret plans and duels go
 * through the battle's face or the duel launcher, and a duel's outcome comes back as an order of
 * its own. The rings must be set up by InitOrderQueue before anything is recorded; without them,
 * recording and running do nothing.
 */
#include "battle/sim/battle_order.h"

#include <climits>

#include "battle/sim/battle_face.h"
#include "battle/sim/battle_field.h"
#include "battle/sim/battle_online.h"
#include "battle/sim/battle_state.h"
#include "battle/sim/battle_withdrawal.h"
#include "battle/sim/duel_rules.h"
#include "battle/sim/map/battle_grid.h"
#include "battle/sim/map/map_objects.h"
#include "battle/sim/map/obj_manager.h"
#include "battle/sim/map/unit_route.h"
#include "battle/sim/secret_plans.h"
#include "battle/sim/tactic_effects.h"
#include "battle/sim/unit_formation.h"
#include "battle/sim/unit_movement.h"
#include "battle/sim/units_tick.h"
#include "host/bytes.h"
#include "ovgl/memory_allocator.h"
#include "platform/err_log_file.h"

// Returns 1 only when both rings are allocated, 0 for a null argument or a failed allocation. The
// queue is overwritten with defaults first, so one that still owns rings has to go through
// FreeOrderQueue before it is set up again.
int InitOrderQueue(BattleOrderQueue* queue, ovgl::IMemoryAllocator* allocator)
{
    if (queue == nullptr || allocator == nullptr) {
        return 0;
    }
    *queue = BattleOrderQueue();
    for (int r = 0; r < 2; ++r) {
        void* block = allocator->Alloc(sizeof(BattleOrder) * kOrderRingSize, &ovgl::kProgramRecord);
        if (block == nullptr) {
            FreeOrderQueue(queue);
            return 0;
        }
        queue->rings[r] = static_cast<BattleOrder*>(block);
        // The allocator hands back raw memory, so each record is given its default values before
        // the ring is used.
        for (int i = 0; i < kOrderRingSize; ++i) {
            queue->rings[r][i] = BattleOrder();
        }
    }
    queue->allocator = allocator;
    return 1;
}

// Resets the ring pointers, allocator and indices together and releases nothing; rings that are
// still allocated must go through FreeOrderQueue beforehand.
void ClearOrderQueue(BattleOrderQueue* queue)
{
    *queue = BattleOrderQueue();
}

void FreeOrderQueue(BattleOrderQueue* queue)
{
    if (queue == nullptr) {
        return;
    }
    for (BattleOrder*& ring : queue->rings) {
        if (ring != nullptr && queue->allocator != nullptr) {
            queue->allocator->Free(ring);
        }
        // Cleared so that a second call finds nothing to release and RecordOrder and
        // RunQueuedOrders turn the queue down.
        ring = nullptr;
    }
}

// Writes the next record of the ring and returns a pointer into the ring itself, which stays
// meaningful only until the place is reused. At most three arguments are taken; a null argument
// array stores zeros for the places counted. Returns null for a ring other than 0 or 1 or one that
// is not allocated.
BattleOrder* RecordOrder(int turn, int ring, BattleOrderQueue* queue, int kind, const int32_t* arguments, int count)
{
    if (queue == nullptr || unsigned(ring) >= 2u || queue->rings[ring] == nullptr) {
        return nullptr;
    }
    const BattleState* state = GetBattleState();
    // An order given while paused is marked for the after pass of RunQueuedOrders. Online orders
    // keep the plain turn number even when the paused flag is set, because the exchange with the
    // peer goes by turn.
    if (state->paused && state->mode != kBattleModeOnline1 && state->mode != kBattleModeOnline2) {
        turn |= kOrderPausedBit;
    }
    BattleOrder& o = queue->rings[ring][queue->writeIndex[ring] & (kOrderRingSize - 1)];
    o.kind = kind;
    o.turn = turn;
    for (int i = 0; i < count && i < 3; ++i) {
        o.arguments[i] = arguments != nullptr ? arguments[i] : 0;
    }
    // The mask wraps the index to 0 after the last place, which needs the ring size to be a power
    // of two.
    queue->writeIndex[ring] = (queue->writeIndex[ring] + 1) & (kOrderRingSize - 1);
    // Unlike the write index, this total does not wrap: it stops at INT32_MAX.
    queue->written[ring] = queue->written[ring] < INT32_MAX ? queue->written[ring] + 1 : INT32_MAX;
    return &o;
}

int MayRunDuelChallenge(const BattleOrderQueue* queue, int ring, int turn)
{
    const BattleState* s = GetBattleState();
    const auto online = [](int mode) { return mode == kBattleModeOnline1 || mode == kBattleModeOnline2; };
    // The copy of the mode is tested too, so a match that has left the online modes still goes
    // through the ring test below and its challenge does not run once for each ring.
    if (!online(s->mode) && !online(s->modeCopy)) {
        return 1;
    }
    // Online both machines write the challenge; it runs once, from ring 0, when the peer's ring
    // holds its own of this turn (or the match has gone over to the computer).
    if (ring != 0) {
        return 0;
    }
    if (!online(s->mode)) {
        return 1;
    }
    const BattleOrder* peer = queue->rings[1];
    for (int i = 0; peer != nullptr && i < queue->writeIndex[1]; ++i) {
        if (peer[i].kind == kOrderDuelChallenge && peer[i].turn == turn) {
            return 1;
        }
    }
    return 0;
}

// Runs the records of one ring that are due by the turn. The loop stops at the first record not
// yet due, so a later record waits behind it even if its own turn has come.
void RunQueuedOrders(BattleOrderQueue* queue, int ring, int turn, int after)
{
    if (queue == nullptr || unsigned(ring) >= 2u || queue->rings[ring] == nullptr || turn < 0) {
        return;
    }
    // Records run in the order written; the read index passes every record due by this turn. A
    // record issued while paused carries bit 28, so it waits for the after pass.
    while (queue->readIndex[ring] != queue->writeIndex[ring]) {
        const BattleOrder& o = queue->rings[ring][queue->readIndex[ring] & (kOrderRingSize - 1)];
        // With the paused bit, turn 100 is stored as 268435556, which is above any ordinary turn,
        // so the normal pass stops there. The after pass strips the bit, gets 100 and runs the
        // record.
        const int32_t due = after != 0 ? (o.turn & ~kOrderPausedBit) : o.turn;
        if (due > turn) {
            break;
        }
        // Moved on before the handler runs: a duel challenge may run frames while it waits for the
        // peer, and a nested pass over this ring must not take the same record again. A challenge
        // that may not run is thereby used up as well, not retried.
        queue->readIndex[ring] = (queue->readIndex[ring] + 1) & (kOrderRingSize - 1);
        if (o.kind != kOrderDuelChallenge || MayRunDuelChallenge(queue, ring, turn) != 0) {
            DispatchOrder(o);
        }
        // In the after pass the units get a tick after each record, so the next one meets the
        // state the previous one left.
        if (after != 0) {
            RunUnitsTick(GetBattleUnitManager(), 1, 0);
        }
    }
}

namespace {

// The face, when its stage has the scene queue.
IBattleFace* SceneFace()
{
    IBattleFace* face = GetBattleFace();
    return face != nullptr && face->HasSceneQueue() != 0 ? face : nullptr;
}

// 0 when the queue is full (logged): the caller then carries out the order at once, so the order
// is not lost with its scene.
int QueueScene(IBattleFace& face, int kind, int immediate, int32_t p0, int32_t p1)
{
    DirectionRequest r;
    r.kind = kind;
    r.immediate = immediate;
    r.p[0] = p0;
    r.p[1] = p1;
    if (face.QueueScene(r) != 0) {
        return 1;
    }
    LogLine("battle: the scene queue is full, the order takes effect at once\n");
    return 0;
}

void ShowNewRoute()
{
    if (IBattleFace* face = GetBattleFace()) {
        face->ResetRouteArrows();
    }
}

constexpr uint32_t kWallCell = 0x4000;
constexpr int kRegionUnconnected = 255;

bool IsOnlineMode(int mode)
{
    return mode == kBattleModeOnline1 || mode == kBattleModeOnline2;
}

uint32_t HeadquartersCellFlag(int side)
{
    return side == 0 ? 0x40u : 0x80u;
}

int RouteLegCount(const CUnitFormation& u)
{
    return u.route != nullptr ? u.route->legs.count : 0;
}

int PendingWaypointCount(const CUnitFormation& u)
{
    return u.pendingWaypoints != nullptr ? u.pendingWaypoints->count : 0;
}

// The part of the reset that move and attack orders share: waypoints, the drawn route, detour and
// contact belong to the old order and are dropped. The target is left alone, which the attack
// handler relies on.
void ResetUnitForOrder(CUnitFormation& u, int ai)
{
    ClearPendingWaypoints(u);
    ClearPlayerRoute(u);
    u.flags &= ~kUnitDetour;
    u.blockingObject = nullptr;
    u.contactMask = 0;
    // A countdown already running is kept, so giving order after order does not start the delay
    // afresh.
    if (u.disengageTime == 0) {
        u.disengageTime = kDisengageDelay;
    }
    // Only orders of the player mark the unit as ordered by him; the computer's leave the flag as
    // it was.
    if (ai == 0) {
        u.interfaceFlags |= kUiPlayerOrdered;
    }
}

// A move also ends any attack, so the target and the goal object go before the shared reset.
void ResetUnitForMove(CUnitFormation& u, int ai)
{
    u.target = nullptr;
    u.orderGoalObject = nullptr;
    ResetUnitForOrder(u, ai);
}

// The route follower of these units walks while the move flag is set, so an attack keeps it.
void ResetUnitForAttack(CUnitFormation& u, int ai)
{
    ResetUnitForOrder(u, ai);
}

// The stand-in of the chase state: a unit already after the target follows where it went.
void FollowTarget(CUnitFormation& u, IBtlFocusableObj* target, BattlePoint at)
{
    // CanUnitAttack refuses a unit that already has this target and a simple route, so a repeated
    // attack order lands here and only renews the route to the target's present position. Units in
    // a fight, reduced to their leader or inactive are left as they are.
    if (u.target == target && u.GetFoughtObject() == nullptr && !u.IsLeaderOnly() && u.IsActive()) {
        OrderMoveTo(&u, 0, at);
    }
}

// Stores the units ordered together with this one, without its own bit: mask 0x0B for the unit in
// slot 1 becomes 0x09.
void SetOrderGroup(CUnitFormation& u, uint32_t mask)
{
    u.orderGroupMask = mask & ~(1u << u.slot);
}

// Arguments are the slot mask and the goal's x and y. The mask RefillFromReserve returns is used
// from here on, not the one in the record.
void HandleMove(const BattleOrder& o, int ai)
{
    const uint32_t mask = RefillFromReserve(uint32_t(o.arguments[0]));
    const BattlePoint p{o.arguments[1], o.arguments[2]};
    bool selectedOrdered = false;
    for (PooledNode* n = GetBattleUnitManager()->allUnits.First(); n != nullptr; n = n->next) {
        CUnitFormation& u = *NodeUnit(n);
        // The mask has to be tested first: CanUnitTakeMoveOrder can hand a unit's troops back to
        // the reserve, which must not happen to a unit the order does not name.
        if (((mask >> u.slot) & 1u) == 0 || CanUnitTakeMoveOrder(p, &u) == 0) {
            continue;
        }
        if (ai == 0 && (u.interfaceFlags & kUiPlayerControlled) != 0) {
            u.orderGoalPoint = p;
            u.flags |= kUnitHasOrderGoal;
            u.orderGoalObject = nullptr;
            selectedOrdered = selectedOrdered || (u.interfaceFlags & kUiSelected) != 0;
        }
        uint32_t options = 0;
        if (ai != 0) {
            options = 0x4000;
            // 0xC0 covers the headquarters cells of both sides (0x40 and 0x80), so the extra
            // option applies whichever headquarters the computer's unit is sent to, unless the
            // battle is automatic.
            const bool inHeadquarters = (GetBattleField().GetCellFlags(p) & 0xC0u) != 0;
            if (inHeadquarters && GetBattleState()->automatic == 0) {
                options |= 0x2;
            }
        }
        OrderMoveTo(&u, options, p); // the unit heads for the goal the search used
        ResetUnitForMove(u, ai);
        SetOrderGroup(u, mask);
        RestartActionStates(u); // a unit waiting at home sorties
    }
    if (selectedOrdered) {
        ShowNewRoute(); // the new route shows at once
    }
}

// Arguments are the slot mask and a target id for ResolveOrderTarget. The reserve is refilled
// before the target is looked up, so that step takes place even when the target is gone and the
// order ends there.
void HandleAttack(const BattleOrder& o, int ai)
{
    const uint32_t mask = RefillFromReserve(uint32_t(o.arguments[0]));
    IBtlFocusableObj* target = ResolveOrderTarget(o.arguments[1]);
    if (target == nullptr) {
        return;
    }
    BattlePoint at;
    target->GetPosition(&at);
    uint32_t base = 0;
    // Only a unit standing on a wall cell gets this option; a gate or headquarters does not.
    if (target->GetKind() == kBtlObjUnit && (GetBattleField().GetCellFlags(at) & kWallCell) != 0) {
        base = 0x20; // straight line first
    }
    bool selectedOrdered = false;
    for (PooledNode* n = GetBattleUnitManager()->allUnits.First(); n != nullptr; n = n->next) {
        CUnitFormation& u = *NodeUnit(n);
        if (((mask >> u.slot) & 1u) == 0) {
            continue;
        }
        if (CanUnitAttack(&u, target) == 0) {
            FollowTarget(u, target, at);
            continue;
        }
        uint32_t options = base;
        if (ai == 0 && (u.interfaceFlags & kUiPlayerControlled) != 0) {
            u.flags |= kUnitHasOrderGoal;
            u.orderGoalObject = target;
            selectedOrdered = selectedOrdered || (u.interfaceFlags & kUiSelected) != 0;
        }
        if (ai != 0) {
            options |= 0x4000;
        }
        // Unit type 0 loses the straight-line option again. For a computer's order against a unit
        // on a wall, the options go from 0x20 to 0x4020 and, for type 0, to 0x4000.
        if (u.unitType == 0) {
            options &= ~0x20u;
        }
        // The target changes only when the move was accepted; otherwise the unit keeps its former
        // one, though the resets below still apply. The target set here survives them because
        // ResetUnitForAttack does not touch it.
        if (OrderMoveTo(&u, options, at) != 0) {
            u.target = target;
        }
        ResetUnitForAttack(u, ai);
        SetOrderGroup(u, mask);
        RestartActionStates(u);
    }
    if (selectedOrdered) {
        ShowNewRoute();
    }
}

void HandlePlayerMoveOrder(const BattleOrder& o)
{
    HandleMove(o, 0);
}

void HandleAiMoveOrder(const BattleOrder& o)
{
    HandleMove(o, 1);
}

// Adds the point to each named unit's waypoints without touching its current target or refilling
// from the reserve. Units reduced to their leader or out of the battle are passed over.
void HandleAddWaypointOrder(const BattleOrder& o)
{
    const uint32_t mask = uint32_t(o.arguments[0]);
    for (PooledNode* n = GetBattleUnitManager()->allUnits.First(); n != nullptr; n = n->next) {
        CUnitFormation& u = *NodeUnit(n);
        if (((mask >> u.slot) & 1u) != 0 && (u.flags & (kUnitLeaderOnly | kUnitOutOfBattle)) == 0) {
            AddPendingWaypoint(u, BattlePoint{o.arguments[1], o.arguments[2]});
        }
    }
}

void HandleDropWaypointsOrder(const BattleOrder& o)
{
    const uint32_t mask = uint32_t(o.arguments[0]);
    for (PooledNode* n = GetBattleUnitManager()->allUnits.First(); n != nullptr; n = n->next) {
        CUnitFormation& u = *NodeUnit(n);
        if (((mask >> u.slot) & 1u) != 0) {
            ClearPendingWaypoints(u);
            ClearPlayerRoute(u);
        }
    }
}

void HandlePlayerAttackOrder(const BattleOrder& o)
{
    HandleAttack(o, 0);
}

void HandleAiAttackOrder(const BattleOrder& o)
{
    HandleAttack(o, 1);
}

// Argument 0 is one unit's slot, argument 1 the mask of its new group. The mask is rebuilt from
// units in use on the same side, so bits of empty slots or of the enemy fall away.
void HandleRegroupOrder(const BattleOrder& o)
{
    CUnitFormation* u = FindActiveBattleUnit(o.arguments[0], GetBattleUnitManager());
    if (u == nullptr) {
        return;
    }
    uint32_t mask = 0;
    for (PooledNode* n = GetSideUnitList(u->side)->First(); n != nullptr; n = n->next) {
        const CUnitFormation& v = *NodeUnit(n);
        if (v.IsInUse() && ((uint32_t(o.arguments[1]) >> v.slot) & 1u) != 0) {
            mask |= 1u << v.slot;
        }
    }
    SetOrderGroup(*u, mask);
}

void HandleSortieOrder(const BattleOrder& o)
{
    // The mask is argument 1 here, not argument 0 as in the move and attack orders.
    RefillFromReserve(uint32_t(o.arguments[1]));
}

// True while the online stop flag is set and the tick count is still short of the stop turn.
// During that time tactics and plans are applied at once and duel challenges are skipped.
bool IsCatchingUp(const BattleState* s)
{
    return s->onlineStopFlag != 0 && s->tickCount < s->onlineStopTurn;
}

// Takes one of three ways: applied at once when unattended or catching up, queued as a scene, or
// carried out directly when there is no scene queue or it is full. Each way must end the function,
// or the tactic would take effect twice.
void HandleTacticOrder(const BattleOrder& o)
{
    IBattleFace* face = SceneFace();
    const BattleState* s = GetBattleState();
    if (face != nullptr && (s->unattendedNow != 0 || IsCatchingUp(s))) {
        // Unattended, the cut-in is applied in the order's own tick.
        face->RunSceneAtOnce(kDirectionSenpou, o.arguments[0], 0);
        return;
    }
    if (face != nullptr &&
        QueueScene(*face, kDirectionSenpou, s->mode != kBattleModeArmy ? 1 : 0, o.arguments[0], 0) != 0) {
        return;
    }
    // Without the directions the tactic takes effect at once.
    if (CUnitFormation* u = FindActiveBattleUnit(o.arguments[0], GetBattleUnitManager())) {
        UseUnitTactic(*u);
    }
}

void HandleSecretPlanOrder(const BattleOrder& o)
{
    BattleState* s = GetBattleState();
    const int side = o.arguments[0];
    // The side is checked before it indexes the plan table, and the plan must be the one that side
    // holds now; any other record is ignored.
    if (unsigned(side) > 1u || o.arguments[1] != s->secretPlan[side]) {
        return;
    }
    IBattleFace* face = SceneFace();
    if (face != nullptr && (s->unattendedNow != 0 || IsCatchingUp(s))) {
        face->RunSceneAtOnce(kDirectionHisaku, side, o.arguments[1]);
    } else if (face == nullptr || QueueScene(*face, kDirectionHisaku, 0, side, o.arguments[1]) == 0) {
        // Without the directions the plan starts at once.
        StartSecretPlan(side, kPlanStandInDuration);
    }
}

// Runs a challenge between the units in arguments 0 and 1 from the checks through the duel itself.
// The ways out that find the challenge impossible cool the duel gate down, so that it is not left
// held.
void HandleDuelChallengeOrder(const BattleOrder& o)
{
    BattleState* s = GetBattleState();
    if (IsCatchingUp(s)) {
        return;
    }
    BattleUnitManager* m = GetBattleUnitManager();
    CUnitFormation* a = FindActiveBattleUnit(o.arguments[0], m);
    CUnitFormation* b = FindActiveBattleUnit(o.arguments[1], m);
    if (a == nullptr || b == nullptr || a->side == b->side) {
        // A challenger fell before it was carried out: nothing is pending any more.
        CoolDownDuelGate(s);
        return;
    }
    if (IsOnlineMode(s->mode)) {
        // The duel's plays follow on the match stream: the peer's records of the turn must be read
        // first. A peer that never sends them ends the battle through the stall limits.
        if (WaitForPeerTurn(s, s->turnCount - GetLockstepDelay(s) + 1) == 0) {
            return;
        }
    }
    // Ordered by side, not by who challenged: entry 0 is the unit of side 0. The units are known
    // to be of different sides, so both entries get filled.
    CUnitFormation* pair[2] = {};
    pair[a->side & 1] = a;
    pair[b->side & 1] = b;
    SetSingleCombatMarker(0);
    s->duelGateFlag = 0; // this challenge's own hold on the gate ends here
    if (CheckDuelChallenge(pair, 0) == 0) {
        CoolDownDuelGate(s);
        return;
    }
    // Winner's slot, loser's slot and the strength of the strike, in the order
    // HandleDuelResultOrder reads them; the fourth value is not sent with the order.
    int32_t result[4] = {-1, -1, INT32_MAX, 0};
    LaunchSingleCombat(pair, result);
    // A duel broken off and played on against the computer is decided by the bouts fought.
    if ((s->flags & kBattleEnded) == 0) {
        IssueBattleOrder(kOrderDuelResult, result, 3, 0, 1);
    }
}

// Leaves a strike pending on both units instead of applying the damage here. A strength of 0 means
// the duel has no effect, and the record is dropped if either unit is no longer active or both are
// on one side.
void HandleDuelResultOrder(const BattleOrder& o)
{
    if (o.arguments[2] == 0) {
        return;
    }
    BattleUnitManager* m = GetBattleUnitManager();
    CUnitFormation* winner = FindActiveBattleUnit(o.arguments[0], m);
    CUnitFormation* loser = FindActiveBattleUnit(o.arguments[1], m);
    if (winner == nullptr || loser == nullptr || winner->side == loser->side) {
        return;
    }
    for (CUnitFormation* u : {winner, loser}) {
        PendingStrike* strike = u->GetPendingStrike();
        strike->attackerSlot = o.arguments[0];
        strike->targetSlot = o.arguments[1];
        strike->strength = o.arguments[2];
        // The leader's fate is decided for the loser alone: the test on the left keeps
        // DecideLeaderFate from being called for the winner.
        strike->zero = u == loser && DecideLeaderFate(*loser, 1, 0) == kFateCaptured ? 1 : 0;
    }
}

// Has no effect in either online mode.
void HandleWithdrawOrder(const BattleOrder& o)
{
    if (!IsOnlineMode(GetBattleState()->mode)) {
        WithdrawArmy(o.arguments[0]);
    }
}

// Has no effect in the army mode; the online modes do allow it, unlike a withdrawal.
void HandleSurrenderOrder(const BattleOrder& o)
{
    if (GetBattleState()->mode != kBattleModeArmy) {
        SurrenderSide(o.arguments[0]);
    }
}

// Fills the table places of kinds 0 and 13, so that DispatchOrder can call any entry without a
// null test.
void HandleNothing(const BattleOrder&) {}

using OrderHandler = void (*)(const BattleOrder&);

// Indexed by the order kind.
constexpr OrderHandler kOrderHandlers[kOrderHandlerCount] = {
    &HandleNothing,
    &HandlePlayerMoveOrder,
    &HandleAiMoveOrder,
    &HandleAddWaypointOrder,
    &HandleDropWaypointsOrder,
    &HandlePlayerAttackOrder,
    &HandleAiAttackOrder,
    &HandleRegroupOrder,
    &HandleSortieOrder,
    &HandleTacticOrder,
    &HandleSecretPlanOrder,
    &HandleDuelChallengeOrder,
    &HandleDuelResultOrder,
    &HandleNothing,
    &HandleWithdrawOrder,
    &HandleSurrenderOrder,
};

} // namespace

// Turns the target id of an attack order into an object: unit slots first, then the two
// headquarters, then the gates. The unsigned comparison keeps negative ids out of the unit range.
// Null means an unknown id or a unit that is no longer active, and callers must expect it.
IBtlFocusableObj* ResolveOrderTarget(int id)
{
    if (unsigned(id) < unsigned(kBattleUnitSlots)) {
        return FindActiveBattleUnit(id, GetBattleUnitManager());
    }
    if (id == kTargetFirstHeadquarters || id == kTargetFirstHeadquarters + 1) {
        return GetBattleField().GetHeadquartersObject(id - kTargetFirstHeadquarters);
    }
    if (id >= kTargetFirstGate && id < kTargetFirstGate + kOrderTargetGates) {
        return GetGateByIndex(id - kTargetFirstGate);
    }
    return nullptr;
}

int SamePoint(BattlePoint p, BattlePoint q)
{
    return p.x == q.x && p.y == q.y ? 1 : 0;
}

// Tells whether a move to the point would change anything for the unit. It is not a pure question:
// for a unit waiting at home it can move troops to the reserve, so call it only when the order is
// really being carried out.
int CanUnitTakeMoveOrder(BattlePoint p, CUnitFormation* u)
{
    if (u == nullptr || !u->IsActive() || (u->flags & (kUnitLeaderOnly | kUnitOutOfBattle)) != 0) {
        return 0;
    }
    // Reachability is measured from the leader's last position, and from the unit's own position
    // only when it has no leader soldier.
    const BattlePoint leader = u->leaderSoldier != nullptr ? u->leaderSoldier->previousPosition : u->Position();
    if (RegionDistanceByteAt(leader, p) == kRegionUnconnected) {
        return 0;
    }
    // Only the unit's own headquarters counts here. The branch returns before the tests for a
    // repeated goal, so an order home is accepted even if the unit is already on its way there.
    if ((GetBattleField().GetCellFlags(p) & HeadquartersCellFlag(u->side)) != 0) {
        if (u->ActionCode() != kActionWithdrawn) {
            return 1;
        }
        // A unit waiting at home and ordered home again gives its troops back.
        AddReserveTroops(u->side, u->troops);
        // Set to 0 right after the troops went to the reserve, so a second order home adds nothing
        // more.
        u->troops = 0;
        return 0;
    }
    // The unit is already heading straight for this point. With waypoints pending or more than one
    // leg left, the same point is accepted, since the order then replaces the longer route.
    if (PendingWaypointCount(*u) == 0 && RouteLegCount(*u) <= 1 && (u->flags & kUnitMovePending) != 0 &&
        SamePoint(p, u->movePoint) != 0) {
        return 0;
    }
    return SamePoint(p, u->previousPosition) != 0 ? 0 : 1;
}

// Tells whether an attack order on the object would be a new and possible one for the unit:
// reachable, hostile and not already under way.
int CanUnitAttack(CUnitFormation* u, IBtlFocusableObj* o)
{
    if (u == nullptr || o == nullptr || !u->IsActive() || (u->flags & (kUnitLeaderOnly | kUnitOutOfBattle)) != 0) {
        return 0;
    }
    BattlePoint at;
    o->GetPosition(&at);
    const BattlePoint leader = u->leaderSoldier != nullptr ? u->leaderSoldier->previousPosition : u->Position();
    if (RegionDistanceByteAt(leader, at) == kRegionUnconnected) {
        return 0;
    }
    // Already attacking this object by a simple route, so a repeated order must not reset the
    // unit; HandleAttack renews its route through FollowTarget instead. With waypoints or several
    // legs the order is accepted and cuts them short.
    if (PendingWaypointCount(*u) == 0 && RouteLegCount(*u) <= 1 && u->target == o) {
        return 0;
    }
    if (o->GetSide() == u->side) {
        return 0;
    }
    // A gate or headquarters needs to pass only the tests above; the cast below is valid because
    // the object is known to be a unit.
    if (o->GetKind() != kBtlObjUnit) {
        return 1;
    }
    const CUnitFormation* v = static_cast<const CUnitFormation*>(o);
    // A unit that has withdrawn to its headquarters or is defeated cannot be attacked even while
    // it still counts as active.
    return v->IsActive() && v->ActionCode() != kActionWithdrawn && v->ActionCode() != kActionDefeated ? 1 : 0;
}

// Stops at the first unit of the mask that passes the test HandleAttack uses; an empty mask or a
// null object gives 0.
int CanAnyUnitAttack(uint32_t mask, IBtlFocusableObj* o)
{
    for (PooledNode* n = GetBattleUnitManager()->allUnits.First(); n != nullptr; n = n->next) {
        if (((mask >> NodeUnit(n)->slot) & 1u) != 0 && CanUnitAttack(NodeUnit(n), o) != 0) {
            return 1;
        }
    }
    return 0;
}

void DispatchOrder(const BattleOrder& o)
{
    // A negative kind becomes a large unsigned number, so it is ignored like one beyond the table.
    if (unsigned(o.kind) < unsigned(kOrderHandlerCount)) {
        kOrderHandlers[o.kind](o);
    }
}

// Lays the record out as five little-endian 32-bit values, so out must hold 20 bytes, the record
// size the lockstep block counts with. Negative values go out as two's complement: an argument of
// -1 becomes four bytes of 0xFF.
void WriteOrderBytes(const BattleOrder& order, uint8_t* out)
{
    host::WriteLE32(out + 0, uint32_t(order.kind));
    host::WriteLE32(out + 4, uint32_t(order.turn));
    host::WriteLE32(out + 8, uint32_t(order.arguments[0]));
    host::WriteLE32(out + 12, uint32_t(order.arguments[1]));
    host::WriteLE32(out + 16, uint32_t(order.arguments[2]));
}
