/*
 * Turns pointer positions into unit selection and battle orders. UpdateHover picks the unit under
 * the pointer, and the click handlers then either change the selection or hand the point and the
 * hovered unit to IssueOrderToSelected. The selection itself lives as flag bits in the units.
 * IssueOrderToSelected rebuilds the manager's selectedList from those bits, and OrderSelectedTo or
 * AddWaypointForSelected reads that list, so the list has to be filled before either runs. Orders
 * leave through IssueBattleOrder as small integer arrays, mostly unit masks with one bit per slot,
 * together with the side and the paused state.
 */
#include "battle/sim/player_orders.h"

#include "battle/sim/battle_field.h"
#include "battle/sim/battle_looks.h"
#include "battle/sim/battle_guidance.h"
#include "battle/sim/battle_order.h"
#include "battle/sim/battle_sound.h"
#include "battle/sim/battle_state.h"
#include "battle/sim/map/battle_grid.h"
#include "battle/sim/map/battle_map_layers.h"
#include "battle/sim/map/battle_map_view.h"
#include "battle/sim/map/line_walk.h"
#include "battle/sim/map/map_objects.h"
#include "battle/sim/map/obj_manager.h"
#include "battle/sim/map/path_list.h"
#include "battle/sim/tactic_effects.h"
#include "battle/sim/unit_formation.h"
#include "battle/sim/unit_movement.h"
#include "battle/stage/command_window.h"

namespace {

// While the opposing side's active plan has this value, withdrawn units are left out of an order.
constexpr int kPlanNoSortie = 16;
constexpr int kSelectSound = 1;
constexpr int kDeselectSound = 3;

// The cast is unchecked, so use it only on lists that hold nothing but units.
CUnitFormation* AsUnit(PooledNode* n)
{
    return static_cast<CUnitFormation*>(n->object);
}

// One bit per side, so both sides can be controlled at once. With a mask of 2, side 1 gives true
// and side 0 false.
bool IsControlledSide(int side)
{
    return ((GetBattleState()->playerSideMask >> (side & 1)) & 1u) != 0;
}

// A stand point for the unit at the point; the plain field stands anywhere.
BattlePoint StandPointFor(const CUnitFormation& u, BattlePoint p)
{
    if (GetBattleGrid() == nullptr) {
        return p;
    }
    // Callers read a negative coordinate as "no stand point" and then issue no order, which is why
    // the result starts out at -1.
    BattlePoint out{-1, -1};
    FindStandCell(&u, out, p);
    return out;
}

// Headquarters and gates always count as alive here; a unit has to be active, and other kinds
// never qualify as attack targets.
bool IsAliveObject(const IBtlFocusableObj* o)
{
    if (o->GetKind() == kBtlObjUnit) {
        return static_cast<const CUnitFormation*>(o)->IsActive();
    }
    return o->GetKind() == kBtlObjHeadquarters || o->GetKind() == kBtlObjGate;
}

} // namespace

void UpdateHover(FieldPoint point)
{
    BattleUnitManager* m = GetBattleUnitManager();
    const BattleState* s = GetBattleState();
    if (m->units == nullptr) {
        return;
    }
    // Kept so that the end of the function can tell a newly hovered unit from one that was already
    // hovered.
    CUnitFormation* before = m->hoveredUnit;
    m->hoveredUnit = nullptr;
    m->focusedTarget = nullptr;
    // Over the command window the labels beneath it are not picked.
    const CBtlCommandWindow* window = GetBattleCommandWindow(GetViewingSide(s));
    const int labels = window != nullptr && window->IsVisible() && window->ContainsPoint(point) != 0 ? 0 : 1;
    CUnitFormation* hovered = nullptr;
    int bestKey = 0;
    // The walk never stops at a hit, because each unit must lose its hover and focus bits from the
    // previous call.
    for (PooledNode* n = m->allUnits.First(); n != nullptr; n = n->next) {
        CUnitFormation& u = *AsUnit(n);
        u.interfaceFlags &= ~uint32_t(kUiHovered);
        u.flags &= ~uint32_t(kUnitTargetedByFocus);
        const int key = HitTestUnit(point, u, labels);
        // Key 0 is a miss. On equal keys the unit met first in the list stays, since only a
        // greater key replaces it.
        if (key != 0 && (hovered == nullptr || key > bestKey)) {
            hovered = &u;
            bestKey = key;
        }
    }
    if (hovered == nullptr) {
        return;
    }
    hovered->interfaceFlags |= kUiHovered;
    m->hoveredUnit = hovered;
    IBtlFocusableObj* target = hovered->GetFoughtObject();
    m->focusedTarget = target;
    if (target != nullptr && target->GetKind() == kBtlObjUnit) {
        static_cast<CUnitFormation*>(target)->flags |= kUnitTargetedByFocus;
    }
    // The pulse restarts only when the hover moves to another unit; restarting it on every call
    // would hold it at 0 while the pointer rests on one unit.
    if (hovered != before) {
        hovered->pulseValue = 0;
        hovered->pulseRising = 1;
    }
}

// Undoes the view's scroll and zoom, then scales to battle units of 1/1024: a world point of (3,
// 5) becomes (3072, 5120).
BattlePoint ScreenToBattlePos(FieldPoint point)
{
    const PicturePoint origin = GetViewOrigin();
    const BattlePoint w =
        PictureToWorld(PicturePoint{point.x - origin.x, point.y - origin.y}, GetBattleMapView().zoomLevel);
    return BattlePoint{w.x * 1024, w.y * 1024};
}

namespace {

bool AnySelected()
{
    return GetSelectedMask(0) != 0 || GetSelectedMask(1) != 0;
}

// Each controlled side with a selection gets its own order, since an order carries a single side.
// The target is the stored hoveredUnit, so UpdateHover must have run for the same point.
void OrderSelectedOfPlayerSides(FieldPoint point, int ctrl)
{
    BattleUnitManager* m = GetBattleUnitManager();
    const BattlePoint at = ScreenToBattlePos(point);
    for (int side = 0; side < 2; ++side) {
        if (IsControlledSide(side) && GetSelectedMask(side) != 0) {
            IssueOrderToSelected(m, at, m->hoveredUnit, side, ctrl);
        }
    }
}

} // namespace

void ClickOnBattle(FieldPoint point, int ctrl)
{
    // Must come first: both the pick below and a later order read hoveredUnit.
    UpdateHover(point);
    CUnitFormation* picked = GetBattleUnitManager()->hoveredUnit;
    const bool had = AnySelected();
    if (picked != nullptr && CanPlayerSelect(*picked) != 0) {
        const uint32_t before = GetSelectedMask(picked->side);
        // ctrl serves as both add and toggle: a plain click replaces the selection, a ctrl click
        // flips this unit and leaves the others alone.
        SelectUnit(*picked, ctrl, ctrl);
        // The select sound needs a newly set bit. If slot 2 was selected (mask 4) and a plain
        // click takes slot 1 (mask 2), 2 & ~4 is 2 and it plays; a ctrl click that removes slot 2
        // leaves 0 and plays the other.
        PlayBattleSoundById(GetSelectedMask(picked->side) & ~before ? kSelectSound : kDeselectSound);
        return;
    }
    // In touch operation a tap that hits no selectable unit is the order itself, so it must be
    // tested before the branch that clears the selection.
    if (GetBattleState()->touchOperation != 0 && had) {
        OrderSelectedOfPlayerSides(point, ctrl);
        return;
    }
    // With ctrl held, a click that misses keeps the selection, so a slip does not undo a group
    // being gathered.
    if (ctrl == 0 && had) {
        DeselectAllUnits();
        DropUnusedWaypoints(GetBattleUnitManager());
        PlayBattleSoundById(kDeselectSound);
    }
}

// The counterpart of ClickOnBattle: without touch operation this button gives the orders, with it
// the button clears the selection.
void RightClickOnBattle(FieldPoint point, int ctrl)
{
    UpdateHover(point);
    if (GetBattleState()->touchOperation == 0) {
        OrderSelectedOfPlayerSides(point, ctrl);
        return;
    }
    if (AnySelected()) {
        DeselectAllUnits();
        PlayBattleSoundById(kDeselectSound);
    }
}

int CanPlayerSelect(const CUnitFormation& u)
{
    return u.IsActive() && (u.interfaceFlags & kUiPlayerControlled) != 0 && IsControlledSide(u.side) &&
                   (u.flags & (kUnitLeaderOnly | kUnitOutOfBattle)) == 0
               ? 1
               : 0;
}

void SelectUnit(CUnitFormation& u, int add, int toggle)
{
    // Clearing comes before the check below, so a call without add empties the selection even when
    // the unit cannot be selected. It also means that toggle can only switch a unit off when add
    // is set.
    if (add == 0) {
        DeselectAllUnits();
    }
    if (CanPlayerSelect(u) == 0) {
        return;
    }
    if (toggle != 0 && (u.interfaceFlags & kUiSelected) != 0) {
        u.interfaceFlags &= ~uint32_t(kUiSelected | kUiPendingSelection);
    } else {
        u.interfaceFlags |= kUiSelected;
    }
    // Waypoints still pending belong to the earlier selection, so they go whenever a selectable
    // unit is switched on or off.
    DropUnusedWaypoints(GetBattleUnitManager());
}

void DeselectAllUnits()
{
    for (PooledNode* n = GetBattleUnitManager()->allUnits.First(); n != nullptr; n = n->next) {
        AsUnit(n)->interfaceFlags &= ~uint32_t(kUiSelected | kUiPendingSelection);
    }
}

int SelectAllOfSides()
{
    int count = 0;
    for (PooledNode* n = GetBattleUnitManager()->allUnits.First(); n != nullptr; n = n->next) {
        CUnitFormation& u = *AsUnit(n);
        // Cleared before the test, so a unit that is no longer selectable drops out of the
        // selection here.
        u.interfaceFlags &= ~uint32_t(kUiSelected);
        if (CanPlayerSelect(u) != 0) {
            u.interfaceFlags |= kUiSelected;
            ++count;
        }
    }
    return count;
}

// Bit n stands for slot n: slots 0 and 3 give 9. Inactive units are skipped even if their selected
// bit is still set, and slots must stay below 32 for the shift.
uint32_t GetSelectedMask(int side)
{
    uint32_t mask = 0;
    for (PooledNode* n = GetSideUnitList(side & 1)->First(); n != nullptr; n = n->next) {
        const CUnitFormation& u = *AsUnit(n);
        if (u.IsActive() && (u.interfaceFlags & kUiSelected) != 0) {
            mask |= 1u << u.slot;
        }
    }
    return mask;
}

// Builds the list of units that will obey, then passes it on. Units with a charge partner are left
// out, and withdrawn ones join only as far as the other side's plan and the own reserves allow.
void IssueOrderToSelected(BattleUnitManager* m, BattlePoint point, IBtlFocusableObj* target, int side, int add)
{
    BattleState* s = GetBattleState();
    // The unsigned compare turns away negative sides as well.
    if (m == nullptr || unsigned(side) > 1u) {
        return;
    }
    m->selectedList.Clear();
    int waiting = 0;
    for (PooledNode* n = GetSideUnitList(side)->First(); n != nullptr; n = n->next) {
        CUnitFormation& u = *AsUnit(n);
        if (!u.IsActive() || (u.interfaceFlags & kUiSelected) == 0) {
            continue;
        }
        if (u.ActionCode() == kActionWithdrawn) {
            if (s->activePlan[1 - side] != kPlanNoSortie) {
                // Key -1 marks a waiting unit, the others get 0. The ascending sort below relies
                // on this to bring the waiting ones to the front.
                m->selectedList.Add(&u, -1, true);
                ++waiting;
            }
        } else if (u.chargePartner == nullptr) {
            m->selectedList.Add(&u, 0, true);
        }
    }
    // Fewer reserve troops than waiting units: the surplus stays at home.
    if (s->reserveTroops[side] < waiting) {
        // After sorting, removal from the front hits the waiting units first. With 3 waiting and 1
        // reserve troop, 2 are dropped and units already in the field keep their place.
        m->selectedList.Sort(true);
        int drop = waiting - s->reserveTroops[side];
        while (drop-- > 0 && m->selectedList.First() != nullptr) {
            m->selectedList.Remove(kPooledKeyAny, m->selectedList.First()->object);
        }
    }
    if (m->selectedList.IsEmpty()) {
        return;
    }
    m->orderPoint = point;
    if (add != 0) {
        AddWaypointForSelected(point, side);
    } else {
        OrderSelectedTo(point, target, side);
    }
}

// Units are named by their slot, headquarters and gates by ranges that start at their own
// constants.
int GetOrderTargetId(const IBtlFocusableObj* o)
{
    if (o == nullptr) {
        return -1;
    }
    if (o->GetKind() == kBtlObjUnit) {
        return static_cast<const CUnitFormation*>(o)->slot;
    }
    for (int side = 0; side < 2; ++side) {
        if (GetBattleField().GetHeadquartersObject(side) == o) {
            return kTargetFirstHeadquarters + side;
        }
    }
    for (int g = 0; g < kOrderTargetGates; ++g) {
        // o is not null here, so a gate lookup that yields null cannot match.
        if (static_cast<const IBtlFocusableObj*>(GetGateByIndex(g)) == o) {
            return kTargetFirstGate + g;
        }
    }
    return -1;
}

// Needs a filled selectedList, as its first node is read without a check. An enemy object that is
// alive and has a target id is attacked; everything else becomes a move.
void OrderSelectedTo(BattlePoint point, IBtlFocusableObj* target, int side)
{
    BattleUnitManager* m = GetBattleUnitManager();
    PooledList& list = m->selectedList;
    if (target != nullptr && target->GetSide() != side && IsAliveObject(target) && GetOrderTargetId(target) >= 0) {
        const int32_t args[2] = {int32_t(list.GetUnitMask()), GetOrderTargetId(target)};
        IssueBattleOrder(kOrderPlayerAttack, args, 2, side, GetBattleState()->paused);
        for (PooledNode* n = list.First(); n != nullptr; n = n->next) {
            AsUnit(n)->flags |= kUnitHasOrderGoal;
            AsUnit(n)->orderGoalObject = target;
        }
    } else {
        // A headquarters or gate that is not attacked is approached at its own position; with a
        // unit as target the clicked point stands.
        if (target != nullptr && target->GetKind() != kBtlObjUnit) {
            target->GetPosition(&point);
        }
        if (GetBattleField().HeadquartersContains(side, point)) {
            // Units waiting at home stay there when the order is to go home.
            for (PooledNode* n = list.First(); n != nullptr;) {
                // Read before Remove, which sets the next pointer of a freed node to null.
                PooledNode* next = n->next;
                if (AsUnit(n)->ActionCode() == kActionWithdrawn) {
                    list.Remove(kPooledKeyAny, n->object);
                }
                n = next;
            }
            if (list.IsEmpty()) {
                return;
            }
        }
        // One stand point, found for the first unit in the list, serves the whole group.
        const BattlePoint stand = StandPointFor(*AsUnit(list.First()), point);
        if (stand.x < 0 || stand.y < 0) {
            return;
        }
        const int32_t args[3] = {int32_t(list.GetUnitMask()), stand.x, stand.y};
        IssueBattleOrder(kOrderPlayerMove, args, 3, side, GetBattleState()->paused);
        for (PooledNode* n = list.First(); n != nullptr; n = n->next) {
            AsUnit(n)->flags |= kUnitHasOrderGoal;
            AsUnit(n)->orderGoalPoint = stand;
            // Drops the goal of an earlier attack order, which would otherwise remain beside the
            // new point.
            AsUnit(n)->orderGoalObject = nullptr;
        }
        // The first move order of the sample battle brings the advice on moving.
        RunFirstMoveGuidance(GetBattleState(), AsUnit(list.First())->Position());
    }
    // Units of an order group that were left out keep the group of those that stay.
    const uint32_t ordered = list.GetUnitMask();
    uint32_t waiting = 0;
    for (PooledNode* n = list.First(); n != nullptr; n = n->next) {
        if (AsUnit(n)->ActionCode() == kActionWithdrawn) {
            waiting |= 1u << AsUnit(n)->slot;
        }
    }
    for (PooledNode* n = GetSideUnitList(side)->First(); n != nullptr; n = n->next) {
        CUnitFormation& u = *AsUnit(n);
        if (!u.IsActive() || ((ordered >> u.slot) & 1u) != 0 || (u.orderGroupMask & ordered) == 0) {
            continue;
        }
        // Takes the ordered units out of the old group and makes sure the unit itself is in it.
        // With group 7 and ordered 1, the unit in slot 1 gets (7 & ~1) | 2 = 6.
        const int32_t args[2] = {u.slot, int32_t(((u.orderGroupMask & ~ordered) | (1u << u.slot)))};
        IssueBattleOrder(kOrderRegroup, args, 2, side, GetBattleState()->paused);
    }
    // Withdrawn units also need to leave home, so their sortie follows the attack or move order
    // that gave them a goal.
    if (waiting != 0) {
        const int32_t args[2] = {side, int32_t(waiting)};
        IssueBattleOrder(kOrderSortie, args, 2, side, GetBattleState()->paused);
    }
}

// The order and the units' own route nodes take the same stand point, found for the first unit, so
// the two agree.
void AddWaypointForSelected(BattlePoint point, int side)
{
    PooledList& list = GetBattleUnitManager()->selectedList;
    if (list.IsEmpty()) {
        return;
    }
    const BattlePoint stand = StandPointFor(*AsUnit(list.First()), point);
    if (stand.x < 0 || stand.y < 0) {
        return;
    }
    const int32_t args[3] = {int32_t(list.GetUnitMask()), stand.x, stand.y};
    IssueBattleOrder(kOrderAddWaypoint, args, 3, side, GetBattleState()->paused);
    for (PooledNode* n = list.First(); n != nullptr; n = n->next) {
        AddPlayerRouteNode(stand, *AsUnit(n));
        AsUnit(n)->flags |= kUnitHasPlayerRoute;
    }
}

// Clears the player routes of the controlled sides, for all units and not just the selected ones.
void DropUnusedWaypoints(BattleUnitManager* m)
{
    if (m == nullptr) {
        return;
    }
    for (int side = 0; side < 2; ++side) {
        if (!IsControlledSide(side)) {
            continue;
        }
        uint32_t mask = 0;
        for (PooledNode* n = GetSideUnitList(side)->First(); n != nullptr; n = n->next) {
            CUnitFormation& u = *AsUnit(n);
            // Only units with pending points enter the mask, so a selection click without any
            // route issues no order.
            if (u.pendingWaypoints != nullptr && u.pendingWaypoints->count > 0) {
                mask |= 1u << u.slot;
            }
            ClearPlayerRoute(u);
            u.flags &= ~uint32_t(kUnitHasPlayerRoute);
        }
        if (mask != 0) {
            const int32_t args[1] = {int32_t(mask)};
            IssueBattleOrder(kOrderDropWaypoints, args, 1, side, GetBattleState()->paused);
        }
    }
}

// Targets are searched anew on each call. A result of 1 says that the order was issued, not that
// the tactic took effect.
int OrderUnitTactic(CUnitFormation& u)
{
    FindTacticTargets(u);
    if (CanUseTactic(u) == 0) {
        return 0;
    }
    const int32_t args[1] = {u.slot};
    IssueBattleOrder(kOrderTactic, args, 1, u.side, GetBattleState()->paused);
    return 1;
}

void OrderArmyWithdraw(int armySlot)
{
    if (unsigned(armySlot) >= unsigned(kBattleArmySlots)) {
        return;
    }
    const int32_t args[1] = {armySlot};
    // Each side owns ten army slots, so the tens digit is the side: slot 7 belongs to side 0, slot
    // 13 to side 1.
    IssueBattleOrder(kOrderWithdraw, args, 1, armySlot / 10, GetBattleState()->paused);
}
