/*
 * Turns the pointer's input on the battlefield into selection flags on units and into battle
 * orders. Press and drag mark units pending, and release turns the pending ones into the
 * selection. A right click, or a tap in touch operation, gathers the selected units of each
 * commanded side in the manager's selectedList, which the order functions then read. Orders go out
 * through IssueBattleOrder with unit masks built from slot numbers, while goals and routes are
 * also noted on the units themselves. The manager's hoveredUnit, refreshed by picking, tells a
 * unit under the pointer from a map object.
 */
#include "battle/stage/player_orders.h"

#include "battle/sim/battle_face.h"
#include "battle/sim/battle_field.h"
#include "battle/sim/battle_guidance.h"
#include "battle/sim/battle_order.h"
#include "battle/sim/battle_sound.h"
#include "battle/sim/battle_state.h"
#include "battle/sim/map/battle_grid.h"
#include "battle/sim/map/battle_map_view.h"
#include "battle/sim/map/line_walk.h"
#include "battle/sim/map/map_objects.h"
#include "battle/sim/map/obj_manager.h"
#include "battle/sim/map/path_list.h"
#include "battle/sim/map/screen_place.h"
#include "battle/sim/secret_plans.h"
#include "battle/sim/tactic_effects.h"
#include "battle/sim/unit_formation.h"
#include "battle/sim/unit_movement.h"
#include "battle/stage/battle_looks.h"
#include "battle/stage/minimap_window.h"
#include "battle/stage/soldier_figures.h"
#include "host/events.h"
#include "sound/person_voice.h"
#include "ui/sprite/effect_anime.h"
#include "ui/ui_port.h"
#include "ui/view/display_manager.h"
#include "ui/view/view_input.h"
#include "world/person.h"
#include "world/person_tables.h"

namespace {

constexpr int kOrderMarkEffect = 40;

// The mask holds one bit per side: 2 means that just side 1 is commanded, 3 means both. The lowest
// bit of side alone counts here.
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
    // Starts negative, which the callers take as no place to stand, so an order is dropped if the
    // search fills nothing in.
    BattlePoint out{-1, -1};
    FindStandCell(&u, out, p);
    return out;
}

// A unit counts while it is active, a headquarters or gate at any time. Other kinds, forts among
// them, do not count, so OrderSelectedTo takes a fort as a place to move to instead of a target.
bool IsAliveObject(const IBtlFocusableObj* o)
{
    if (o->GetKind() == kBtlObjUnit) {
        return static_cast<const CUnitFormation*>(o)->IsActive();
    }
    return o->GetKind() == kBtlObjHeadquarters || o->GetKind() == kBtlObjGate;
}

// A headquarters, fort or gate under the pointer stands for its own point.
BattlePoint ObjectPointOr(const IBtlFocusableObj* o, BattlePoint p)
{
    if (o != nullptr &&
        (o->GetKind() == kBtlObjHeadquarters || o->GetKind() == kBtlObjFort || o->GetKind() == kBtlObjGate)) {
        o->GetPosition(&p);
    }
    return p;
}

// The place an order marks: effect 40 on the field and a flash on the minimap.
void MarkOrderAt(BattlePoint p)
{
    if (GetBattleState()->unattendedNow != 0) {
        return;
    }
    StartEffectAnime(kOrderMarkEffect, BattlePosToScreen(p).point, 0, 0, 0);
    GetBattleMiniMapWindow()->ShowPointEffect(p);
}

bool KeyHeld(int vk)
{
    // Held is read from the sign of the key state, so a positive value does not count as held.
    return IsKeyDown(vk) < 0;
}

// The pointer's selection and orders are the player's commands: none before the battle has started
// or while a direction or dialog holds it.
bool CommandsBlocked()
{
    return IsPlayerCommandBlocked(GetBattleState()) != 0;
}

void RestartPulse(CUnitFormation& u)
{
    u.pulseValue = 0;
    u.pulseRising = 1;
}

void MakePending(CUnitFormation& u)
{
    // The pulse restarts just for a unit not yet pending; marking it a second time leaves the
    // running pulse alone.
    if ((u.interfaceFlags & kUiPendingSelection) == 0) {
        RestartPulse(u);
    }
    u.interfaceFlags |= kUiPendingSelection;
}

// The selectable units waiting at the headquarters (state 6) of the side it names become pending.
void MarkWaitingAtHeadquarters(const IBtlFocusableObj* object)
{
    for (int side = 0; side < 2; ++side) {
        // The null test keeps an empty pick from matching a side that has no headquarters object.
        // Any object that is not a headquarters matches neither side and marks nothing.
        if (object == nullptr || GetBattleField().GetHeadquartersObject(side) != object) {
            continue;
        }
        for (PooledNode* n = GetSideUnitList(side)->First(); n != nullptr; n = n->next) {
            CUnitFormation& u = *NodeUnit(n);
            if (u.ActionCode() == kActionWithdrawn && CanPlayerSelect(u) != 0) {
                MakePending(u);
            }
        }
    }
}

int CountSelected()
{
    int count = 0;
    for (PooledNode* n = GetBattleUnitManager()->allUnits.First(); n != nullptr; n = n->next) {
        count += (NodeUnit(n)->interfaceFlags & kUiSelected) != 0 ? 1 : 0;
    }
    return count;
}

// One bit per slot, so slot 5 sets 0x20. ReleaseSelect compares two of these masks, because the
// count alone would miss one unit being exchanged for another.
uint32_t SelectedMaskOfAll()
{
    uint32_t mask = 0;
    for (PooledNode* n = GetBattleUnitManager()->allUnits.First(); n != nullptr; n = n->next) {
        mask |= (NodeUnit(n)->interfaceFlags & kUiSelected) != 0 ? 1u << (NodeUnit(n)->slot & 31) : 0u;
    }
    return mask;
}

// The selected units of every side the player commands get an order to the point.
void OrderSelectedAt(FieldPoint point, IBtlFocusableObj* target, int addWaypoint)
{
    BattleUnitManager* m = GetBattleUnitManager();
    const BattlePoint at = ScreenToBattlePos(point);
    // Set even if no unit ends up ordered; IssueOrderToSelected sets it again once it has units in
    // its list.
    m->orderPoint = at;
    // Both sides share selectedList, which is rebuilt for each, so the order for one side is
    // complete before the next side begins.
    for (int side = 0; side < 2; ++side) {
        if (IsControlledSide(side)) {
            IssueOrderToSelected(m, at, target, side, addWaypoint);
        }
    }
}

// Where the map view stands on the screen: the drag rectangle is kept relative to it.
FieldPoint MapViewOrigin()
{
    // Without an owner the origin is 0, 0, and view and screen coordinates are then the same.
    const CField* owner = GetBattleMapView().owner;
    return owner != nullptr ? GetAbsolutePosition(owner) : FieldPoint{};
}

constexpr int kVoiceAcknowledge = 1;

} // namespace

void PlaySelectionVoice(PooledList& list)
{
    if (GetBattleState()->unattendedNow != 0) {
        return;
    }
    const CPerson* speaker = nullptr;
    int32_t best = 0;
    for (PooledNode* n = list.First(); n != nullptr; n = n->next) {
        const CUnitFormation& u = *NodeUnit(n);
        const CPerson* leader = u.entry.IsBound() ? GetPerson(u.GetLeaderPersonId()) : nullptr;
        if (leader == nullptr || !leader->IsBound()) {
            continue;
        }
        // The rank in the top byte (none, -1, lowest), then the grade, then the earlier person.
        const uint32_t rank = uint32_t(leader->GetRankIndex()) << 24;
        const uint32_t grade = uint32_t(leader->GetGrade()) << 16;
        // Compared as a signed number: rank -1 fills the top byte with ones and makes the key
        // negative, below every leader with a rank of 0 or more. Rank 2 with grade 3 gives
        // 0x02030000, with the person part in the low bits, where a smaller id gives the larger
        // value.
        const int32_t key = int32_t(uint32_t(kPersonCount - leader->GetId()) | grade | rank);
        // The null test lets the first leader in even with a negative key, which could not beat
        // the starting 0. The strict comparison keeps the earlier leader when keys are equal.
        if (speaker == nullptr || key > best) {
            speaker = leader;
            best = key;
        }
    }
    if (speaker != nullptr) {
        PlayPersonVoiceLine(kVoiceAcknowledge, speaker);
    }
}

void UpdateHover(FieldPoint point)
{
    BattleUnitManager* m = GetBattleUnitManager();
    const BattleState* s = GetBattleState();
    // Leaving here keeps the last hover as it was. Past this point hover and focus are rebuilt
    // from nothing, so a pointer over open ground ends with both null.
    if (m->units == nullptr || IsBattleInputBlocked(s) != 0) {
        return;
    }
    // Kept so that the pulse restarts when the pointer moves onto another unit; resting on the
    // same one leaves its pulse running.
    CUnitFormation* before = m->hoveredUnit;
    m->hoveredUnit = nullptr;
    m->focusedTarget = nullptr;
    // Over the command window the labels beneath it are not picked.
    IBattleFace* face = GetBattleFace();
    const int labels = face != nullptr && face->IsOnCommandWindow(GetViewingSide(s), point) != 0 ? 0 : 1;
    CUnitFormation* hovered = nullptr;
    int bestKey = 0;
    for (PooledNode* n = m->allUnits.First(); n != nullptr; n = n->next) {
        CUnitFormation& u = *NodeUnit(n);
        u.interfaceFlags &= ~uint32_t(kUiHovered);
        // The old focus mark must be gone from all units before a new one is set below, since the
        // new target can stand anywhere in the list.
        u.flags &= ~uint32_t(kUnitTargetedByFocus);
        const int key = HitTestUnit(point, u, labels);
        // Key 0 is a miss. Among overlapping units the highest key wins, and with equal keys the
        // one earlier in the list.
        if (key != 0 && (hovered == nullptr || key > bestKey)) {
            hovered = &u;
            bestKey = key;
        }
    }
    // While a rectangle is dragged nothing is hovered.
    if (hovered == nullptr || (s->dragRect[2] > 0 && s->dragRect[3] > 0)) {
        return;
    }
    hovered->interfaceFlags |= kUiHovered;
    m->hoveredUnit = hovered;
    IBtlFocusableObj* target = hovered->GetFoughtObject();
    m->focusedTarget = target;
    if (target != nullptr && target->GetKind() == kBtlObjUnit) {
        static_cast<CUnitFormation*>(target)->flags |= kUnitTargetedByFocus;
    }
    if (hovered != before) {
        RestartPulse(*hovered);
    }
}

// The hover is refreshed first, because callers compare the returned object with hoveredUnit to
// learn whether it is a unit. A hovered unit hides any map object beneath it.
IBtlFocusableObj* PickAtPoint(FieldPoint point)
{
    UpdateHover(point);
    if (CUnitFormation* u = GetBattleUnitManager()->hoveredUnit) {
        return u;
    }
    UpdateHoveredRecord(BattlePoint{point.x, point.y});
    return GetHoveredObject();
}

void PressSelect(FieldPoint point)
{
    if (CommandsBlocked() || GetBattleUnitManager()->units == nullptr) {
        return;
    }
    IBtlFocusableObj* picked = PickAtPoint(point);
    CUnitFormation* hovered = GetBattleUnitManager()->hoveredUnit;
    // A unit under the pointer ends the press here even when it cannot be selected, so a
    // headquarters behind it is not reached. A unit already selected gets no pending mark.
    if (picked != nullptr && picked == hovered) {
        if (CanPlayerSelect(*hovered) != 0 && (hovered->interfaceFlags & kUiSelected) == 0) {
            hovered->interfaceFlags |= kUiPendingSelection;
            RestartPulse(*hovered);
        }
        return;
    }
    MarkWaitingAtHeadquarters(picked);
}

void DragSelect(FieldPoint point, int active)
{
    BattleState* s = GetBattleState();
    BattleUnitManager* m = GetBattleUnitManager();
    if (CommandsBlocked() || m->units == nullptr) {
        return;
    }
    // What the last rectangle marked is marked again by this one; a unit newly met pulses.
    uint32_t wasPending = 0;
    for (PooledNode* n = m->allUnits.First(); n != nullptr; n = n->next) {
        CUnitFormation& u = *NodeUnit(n);
        if (IsControlledSide(u.side)) {
            wasPending |= (u.interfaceFlags & kUiPendingSelection) != 0 ? 1u << (u.slot & 31) : 0u;
            u.interfaceFlags &= ~uint32_t(kUiPendingSelection);
        }
    }
    // In touch operation a drag draws a rectangle just with the second selection or Shift on. The
    // pending marks are already cleared by now, so a drag that is not open also takes back what an
    // earlier rectangle marked.
    const bool open = active != 0 && (s->touchOperation == 0 || s->secondSelection != 0 || KeyHeld(VK_SHIFT));
    if (!open) {
        s->dragRect[0] = s->dragRect[1] = s->dragRect[2] = s->dragRect[3] = 0;
        return;
    }
    const FieldPoint o = MapViewOrigin();
    const int32_t px = point.x - o.x;
    const int32_t py = point.y - o.y;
    // Taking the smaller and larger of start and pointer keeps the size from going negative
    // whichever way the drag runs: start 300 and pointer 120 give left 120 and width 180.
    s->dragRect[0] = MinInt(s->dragStart[0], px);
    s->dragRect[1] = MinInt(s->dragStart[1], py);
    s->dragRect[2] = MaxInt(s->dragStart[0], px) - s->dragRect[0];
    s->dragRect[3] = MaxInt(s->dragStart[1], py) - s->dragRect[1];
    // The figures and the records stand at screen points.
    const int32_t onScreen[4] = {s->dragRect[0] + o.x, s->dragRect[1] + o.y, s->dragRect[2], s->dragRect[3]};
    const Rect r{onScreen[0], onScreen[1], onScreen[2], onScreen[3]};
    for (PooledNode* n = m->allUnits.First(); n != nullptr; n = n->next) {
        CUnitFormation& u = *NodeUnit(n);
        if (IsControlledSide(u.side) && RectTestUnit(u, r) != 0 && CanPlayerSelect(u) != 0) {
            // Drag steps come again and again while the pointer moves. Without the remembered mask
            // a unit that stays inside the rectangle would have its pulse set back to 0 on each of
            // them.
            if (((wasPending >> (u.slot & 31)) & 1u) == 0) {
                RestartPulse(u);
            }
            u.interfaceFlags |= kUiPendingSelection;
        }
    }
    // Each object found in the rectangle is handed on, and MarkWaitingAtHeadquarters passes over
    // those that are not a headquarters.
    CollectObjectsInRect([](IBtlFocusableObj* object, void*) { MarkWaitingAtHeadquarters(object); }, nullptr, onScreen);
}

void ReleaseSelect(FieldPoint point)
{
    BattleState* s = GetBattleState();
    BattleUnitManager* m = GetBattleUnitManager();
    if (CommandsBlocked() || m->units == nullptr) {
        return;
    }
    IBtlFocusableObj* picked = PickAtPoint(point);
    // Null when the pick is a map object or nothing; such a release counts below as one beside the
    // own units.
    CUnitFormation* unit = picked != nullptr && picked == m->hoveredUnit ? m->hoveredUnit : nullptr;
    const bool ctrl = KeyHeld(VK_CONTROL);
    const bool selectable = unit != nullptr && CanPlayerSelect(*unit) != 0;
    const int before = CountSelected();
    const uint32_t beforeMask = SelectedMaskOfAll();
    // This takes the selected flag from the clicked unit too. Its pending mark is left alone, and
    // the loop at the end selects it again through that mark.
    auto clearOthers = [m]() {
        for (PooledNode* n = m->allUnits.First(); n != nullptr; n = n->next) {
            NodeUnit(n)->interfaceFlags &= ~uint32_t(kUiSelected);
        }
    };
    auto toggle = [](CUnitFormation& u) {
        if ((u.interfaceFlags & kUiSelected) != 0) {
            // Both flags go, since a pending mark left behind would select the unit again in the
            // loop at the end.
            u.interfaceFlags &= ~uint32_t(kUiSelected | kUiPendingSelection);
        } else {
            u.interfaceFlags |= kUiPendingSelection;
        }
    };
    // The same condition that lets DragSelect open a rectangle. Pending units from a drag are
    // therefore taken up here, while a plain touch goes to the two tap cases below.
    if (s->touchOperation == 0 || s->secondSelection != 0 || KeyHeld(VK_SHIFT)) {
        // A click selects (a drag's rectangle marked its units pending); without Ctrl it starts
        // the selection anew, so a click on open ground lets go of every unit.
        if (selectable && ctrl) {
            toggle(*unit);
        } else if (selectable) {
            unit->interfaceFlags |= kUiPendingSelection;
        }
        if (!ctrl) {
            clearOthers();
        }
    } else if (!selectable) {
        // A tap beside the own units orders the selected ones there.
        OrderSelectedAt(point, picked, ctrl ? 1 : 0);
    } else {
        if (!ctrl) {
            clearOthers();
        }
        if (ctrl) {
            toggle(*unit);
        } else {
            unit->interfaceFlags |= kUiPendingSelection;
        }
    }
    // Clicks, taps and drags all become a selection here. The pending mark is removed from
    // leader-only units as well, but those are not selected.
    for (PooledNode* n = m->allUnits.First(); n != nullptr; n = n->next) {
        CUnitFormation& u = *NodeUnit(n);
        if ((u.interfaceFlags & kUiPendingSelection) != 0) {
            u.interfaceFlags &= ~uint32_t(kUiPendingSelection);
            if ((u.flags & kUnitLeaderOnly) == 0) {
                u.interfaceFlags |= kUiSelected;
            }
        }
    }
    // The masks are compared, not the counts: exchanging the unit in slot 3 for the one in slot 5
    // leaves the count at 1 but changes the mask from 0x08 to 0x20. Waypoints begun for the old
    // selection are then given up.
    if (SelectedMaskOfAll() != beforeMask) {
        DropUnusedWaypoints(m);
        const int after = CountSelected();
        // The confirm sound needs more selected units than before. An equal or smaller count, as
        // after exchanging one unit for another, plays the cancel sound.
        PlayBattleSoundById(after > 0 && (before == 0 || after > before) ? kConfirmSound : kCancelSound);
    }
}

void SelectAllOnScreen(FieldPoint point)
{
    BattleUnitManager* m = GetBattleUnitManager();
    if (CommandsBlocked() || m->units == nullptr) {
        return;
    }
    IBtlFocusableObj* picked = PickAtPoint(point);
    // The double click must hit a unit of a commanded side; otherwise the selection stays
    // untouched and no sound plays.
    if (picked == nullptr || picked != m->hoveredUnit || !IsControlledSide(m->hoveredUnit->side)) {
        return;
    }
    CQorvuDisplayManager* display = GetDisplayManager();
    // Without a display the size is 0 by 0, so no position passes the test below.
    const int w = display != nullptr ? display->GetScreenWidth() : 0;
    const int h = display != nullptr ? display->GetScreenHeight() : 0;
    for (PooledNode* n = m->allUnits.First(); n != nullptr; n = n->next) {
        CUnitFormation& u = *NodeUnit(n);
        u.interfaceFlags &= ~uint32_t(kUiSelected);
        if (CanPlayerSelect(u) == 0) {
            continue;
        }
        // The leader's own figure decides where there is one, so a unit whose leader stands
        // outside the screen is left out even if other soldiers are visible.
        const FieldPoint at =
            BattlePosToScreen(u.leaderSoldier != nullptr ? u.leaderSoldier->position : u.position).point;
        // The right and bottom edges are outside: at width 800 the last x that counts is 799.
        if (at.x >= 0 && at.y >= 0 && at.x < w && at.y < h) {
            u.interfaceFlags |= kUiSelected;
        }
    }
    PlayBattleSoundById(kConfirmSound);
}

void RightClick(FieldPoint point)
{
    BattleState* s = GetBattleState();
    BattleUnitManager* m = GetBattleUnitManager();
    if (CommandsBlocked() || m->units == nullptr) {
        return;
    }
    // With the mouse the right button gives orders. In touch operation a tap gives them, in
    // ReleaseSelect, and the right button lets the selection go instead.
    if (s->touchOperation == 0) {
        IBtlFocusableObj* picked = PickAtPoint(point);
        OrderSelectedAt(point, picked, KeyHeld(VK_CONTROL) ? 1 : 0);
        return;
    }
    bool any = false;
    for (PooledNode* n = m->allUnits.First(); n != nullptr; n = n->next) {
        CUnitFormation& u = *NodeUnit(n);
        if (IsControlledSide(u.side)) {
            any = any || (u.interfaceFlags & kUiSelected) != 0;
            u.interfaceFlags &= ~uint32_t(kUiSelected | kUiPendingSelection);
        }
    }
    // Pending marks are cleared too, but the sound plays just if something was really selected.
    if (any) {
        PlayBattleSoundById(kCancelSound);
    }
}

int CanPlayerSelect(const CUnitFormation& u)
{
    // The unit's own control flag and the side mask must both agree, so a unit on a commanded side
    // can still be outside the player's command.
    return u.IsActive() && (u.interfaceFlags & kUiPlayerControlled) != 0 && IsControlledSide(u.side) &&
                   (u.flags & (kUnitLeaderOnly | kUnitOutOfBattle)) == 0
               ? 1
               : 0;
}

void SelectUnit(CUnitFormation& u, int add, int toggle)
{
    // The clearing comes before the test, so a unit that cannot be selected still ends the old
    // selection. It also means that toggle can take a unit away just together with add: without
    // add the unit is already unselected here and becomes selected.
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
    DropUnusedWaypoints(GetBattleUnitManager());
}

void DeselectAllUnits()
{
    for (PooledNode* n = GetBattleUnitManager()->allUnits.First(); n != nullptr; n = n->next) {
        NodeUnit(n)->interfaceFlags &= ~uint32_t(kUiSelected | kUiPendingSelection);
    }
}

int SelectAllOfSides()
{
    int count = 0;
    for (PooledNode* n = GetBattleUnitManager()->allUnits.First(); n != nullptr; n = n->next) {
        CUnitFormation& u = *NodeUnit(n);
        u.interfaceFlags &= ~uint32_t(kUiSelected);
        if (CanPlayerSelect(u) != 0) {
            u.interfaceFlags |= kUiSelected;
            ++count;
        }
    }
    return count;
}

// Inactive units are left out even if their selected flag is still set, unlike in
// SelectedMaskOfAll. Slots 0 and 3 give 0x09.
uint32_t GetSelectedMask(int side)
{
    uint32_t mask = 0;
    for (PooledNode* n = GetSideUnitList(side & 1)->First(); n != nullptr; n = n->next) {
        const CUnitFormation& u = *NodeUnit(n);
        if (u.IsActive() && (u.interfaceFlags & kUiSelected) != 0) {
            mask |= 1u << u.slot;
        }
    }
    return mask;
}

void IssueOrderToSelected(BattleUnitManager* m, BattlePoint point, IBtlFocusableObj* target, int side, int add)
{
    BattleState* s = GetBattleState();
    if (m == nullptr || unsigned(side) > 1u) {
        return;
    }
    // The list belongs to this one order and side; what an earlier order left in it must not be
    // sent again.
    m->selectedList.Clear();
    int waiting = 0;
    for (PooledNode* n = GetSideUnitList(side)->First(); n != nullptr; n = n->next) {
        CUnitFormation& u = *NodeUnit(n);
        if (!u.IsActive() || (u.interfaceFlags & kUiSelected) == 0) {
            continue;
        }
        if (u.ActionCode() == kActionWithdrawn) {
            // The plan that counts is that of the opposing side: while it is the no-sortie plan,
            // units waiting at the headquarters are passed over and the others still go.
            if (s->activePlan[1 - side] != kPlanNoSortie) {
                m->selectedList.Add(&u, -1, true);
                ++waiting;
            }
        } else if (u.chargePartner == nullptr) {
            // A unit with a charge partner is left out, so the order does not reach it while it is
            // bound to that partner.
            m->selectedList.Add(&u, 0, true);
        }
    }
    // Fewer reserve troops than waiting units: the surplus stays at home.
    if (s->reserveTroops[side] < waiting) {
        // The keys given above, -1 for waiting units and 0 for the others, set the two apart for
        // the sort. The surplus is then taken from the front: 4 waiting units with 1 reserve troop
        // remove 3.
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

// One number range covers all targets: a unit is its slot, the headquarters of side 1 is
// kTargetFirstHeadquarters + 1, gate 2 is kTargetFirstGate + 2. An object found in none of these
// gives -1, which makes OrderSelectedTo treat it as a place to go to.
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
        // A gate index without a gate cannot match, since the object is known not to be null here.
        // The cast makes both sides pointers to the same base, so that the addresses can be
        // compared.
        if (static_cast<const IBtlFocusableObj*>(GetGateByIndex(g)) == o) {
            return kTargetFirstGate + g;
        }
    }
    return -1;
}

// Works on selectedList, not on the selected flags, so the list must hold at least one unit of
// this side: the move branch reads its first entry. IssueOrderToSelected fills it and leaves early
// when it is empty.
void OrderSelectedTo(BattlePoint point, IBtlFocusableObj* target, int side)
{
    BattleUnitManager* m = GetBattleUnitManager();
    PooledList& list = m->selectedList;
    // An attack needs an object of another side that still counts as alive and has a target id. If
    // any of these fails, the order becomes a move to the object's point or to the point clicked.
    if (target != nullptr && target->GetSide() != side && IsAliveObject(target) && GetOrderTargetId(target) >= 0) {
        const int32_t args[2] = {int32_t(list.GetUnitMask()), GetOrderTargetId(target)};
        IssueBattleOrder(kOrderPlayerAttack, args, 2, side, GetBattleState()->paused);
        for (PooledNode* n = list.First(); n != nullptr; n = n->next) {
            NodeUnit(n)->flags |= kUnitHasOrderGoal;
            NodeUnit(n)->orderGoalObject = target;
        }
        BattlePoint at;
        target->GetPosition(&at);
        MarkOrderAt(at);
    } else {
        point = ObjectPointOr(target, point);
        // Tested with the object's own point, so a click anywhere on the own headquarters counts
        // as the order to go home.
        if (GetBattleField().HeadquartersContains(side, point)) {
            // Units waiting at home stay there when the order is to go home.
            for (PooledNode* n = list.First(); n != nullptr;) {
                // Read before the removal, because the removed node can no longer be relied on to
                // lead to the next one.
                PooledNode* next = n->next;
                if (NodeUnit(n)->ActionCode() == kActionWithdrawn) {
                    list.Remove(kPooledKeyAny, n->object);
                }
                n = next;
            }
            if (list.IsEmpty()) {
                return;
            }
        }
        // The first unit in the list finds the place, and all units of the order share it as their
        // goal.
        const BattlePoint stand = StandPointFor(*NodeUnit(list.First()), point);
        // With no place to stand nothing is sent at all, and the regrouping and the sortie below
        // are skipped too.
        if (stand.x < 0 || stand.y < 0) {
            return;
        }
        const int32_t args[3] = {int32_t(list.GetUnitMask()), stand.x, stand.y};
        IssueBattleOrder(kOrderPlayerMove, args, 3, side, GetBattleState()->paused);
        for (PooledNode* n = list.First(); n != nullptr; n = n->next) {
            NodeUnit(n)->flags |= kUnitHasOrderGoal;
            NodeUnit(n)->orderGoalPoint = stand;
            NodeUnit(n)->orderGoalObject = nullptr;
        }
        PlaySelectionVoice(list);
        // The mark shows the point asked for, which can differ from the stand point that the units
        // were given.
        MarkOrderAt(point);
        // The first move order of the sample battle brings the advice on moving.
        RunFirstMoveGuidance(GetBattleState(), NodeUnit(list.First())->Position());
    }
    // Units of an order group that were left out keep the group of those that stay.
    const uint32_t ordered = list.GetUnitMask();
    // Gathered from the list as it is now, after an order home has taken the waiting units out, so
    // such an order sends no sortie.
    uint32_t waiting = 0;
    for (PooledNode* n = list.First(); n != nullptr; n = n->next) {
        if (NodeUnit(n)->ActionCode() == kActionWithdrawn) {
            waiting |= 1u << NodeUnit(n)->slot;
        }
    }
    for (PooledNode* n = GetSideUnitList(side)->First(); n != nullptr; n = n->next) {
        CUnitFormation& u = *NodeUnit(n);
        if (!u.IsActive() || ((ordered >> u.slot) & 1u) != 0 || (u.orderGroupMask & ordered) == 0) {
            continue;
        }
        // The unit keeps its group without those just ordered, and its own bit is set in any case.
        // In slot 1 with group 0x0E (slots 1, 2, 3) and slot 3 ordered, the new group is 0x06.
        const int32_t args[2] = {u.slot, int32_t(((u.orderGroupMask & ~ordered) | (1u << u.slot)))};
        IssueBattleOrder(kOrderRegroup, args, 2, side, GetBattleState()->paused);
    }
    // Waiting units have their move or attack order by now; this further order brings them out of
    // the headquarters.
    if (waiting != 0) {
        const int32_t args[2] = {side, int32_t(waiting)};
        IssueBattleOrder(kOrderSortie, args, 2, side, GetBattleState()->paused);
    }
}

void AddWaypointForSelected(BattlePoint point, int side)
{
    BattleUnitManager* m = GetBattleUnitManager();
    PooledList& list = m->selectedList;
    if (list.IsEmpty()) {
        return;
    }
    // With a unit hovered the clicked point stands. Otherwise a headquarters, fort or gate found
    // by the last pick gives its own point, as it does for a move.
    if (m->hoveredUnit == nullptr) {
        point = ObjectPointOr(GetHoveredObject(), point);
    }
    const BattlePoint stand = StandPointFor(*NodeUnit(list.First()), point);
    if (stand.x < 0 || stand.y < 0) {
        return;
    }
    const int32_t args[3] = {int32_t(list.GetUnitMask()), stand.x, stand.y};
    IssueBattleOrder(kOrderAddWaypoint, args, 3, side, GetBattleState()->paused);
    // The route is noted on each unit besides the order, and the flag marks that it has one until
    // DropUnusedWaypoints clears both.
    for (PooledNode* n = list.First(); n != nullptr; n = n->next) {
        AddPlayerRouteNode(stand, *NodeUnit(n));
        NodeUnit(n)->flags |= kUnitHasPlayerRoute;
    }
}

void DropUnusedWaypoints(BattleUnitManager* m)
{
    if (m == nullptr) {
        return;
    }
    for (int side = 0; side < 2; ++side) {
        if (!IsControlledSide(side)) {
            continue;
        }
        // Just units with waypoints pending go into the order, while the route and its flag are
        // cleared on every unit in the side's list.
        uint32_t mask = 0;
        for (PooledNode* n = GetSideUnitList(side)->First(); n != nullptr; n = n->next) {
            CUnitFormation& u = *NodeUnit(n);
            if (u.pendingWaypoints != nullptr && u.pendingWaypoints->count > 0) {
                mask |= 1u << u.slot;
            }
            ClearPlayerRoute(u);
            u.flags &= ~uint32_t(kUnitHasPlayerRoute);
        }
        // An empty mask sends no order, so calling this after each change of selection costs
        // nothing when no waypoints were set.
        if (mask != 0) {
            const int32_t args[1] = {int32_t(mask)};
            IssueBattleOrder(kOrderDropWaypoints, args, 1, side, GetBattleState()->paused);
        }
    }
}

int OrderUnitTactic(CUnitFormation& u)
{
    // The search for targets runs before the test, and a unit that fails the test gets no order; 0
    // tells the caller so.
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
    // As an unsigned number a negative slot becomes very large, so one comparison rejects both
    // ends of the range.
    if (unsigned(armySlot) >= unsigned(kBattleArmySlots)) {
        return;
    }
    const int32_t args[1] = {armySlot};
    // The army slots are counted in tens per side: slot 3 belongs to side 0 and slot 13 to side 1.
    IssueBattleOrder(kOrderWithdraw, args, 1, armySlot / 10, GetBattleState()->paused);
}
