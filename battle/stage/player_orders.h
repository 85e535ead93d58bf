#pragma once

#include <cstdint>

#include "battle/sim/map/battle_coords.h"
#include "blit/rect.h"

struct BattleUnitManager;
class PooledList;
class CUnitFormation;
class IBtlFocusableObj;

// Selection by the player: units that can take his orders and are neither leader-only nor out.
int CanPlayerSelect(const CUnitFormation& unit);
// Selects (or with toggle flips) the unit; without add every other selection is cleared first.
void SelectUnit(CUnitFormation& unit, int add, int toggle);
void DeselectAllUnits();
// Every selectable unit of the player's sides; the count selected.
int SelectAllOfSides();
uint32_t GetSelectedMask(int side);

// The object under the cursor decides the order: an enemy object is attacked, anything else is
// a point to go to. target may be none.
void IssueOrderToSelected(BattleUnitManager* manager, BattlePoint point, IBtlFocusableObj* target, int side,
                          int addWaypoint);
void OrderSelectedTo(BattlePoint point, IBtlFocusableObj* target, int side);
void AddWaypointForSelected(BattlePoint point, int side);
void DropUnusedWaypoints(BattleUnitManager* manager);

// The command window's buttons: the leader's tactic and the army's withdrawal.
int OrderUnitTactic(CUnitFormation& unit);
void OrderArmyWithdraw(int armySlot);

// The pointer on the battlefield (screen points). The selection and the orders do nothing before
// the battle has started or while its input is blocked, the hover only while it is blocked. The map
// pick: the unit under the point, else the map object under it.
IBtlFocusableObj* PickAtPoint(FieldPoint point);
// Which unit the point is on (its label, or the figure nearest the viewer): the hovered unit, and
// what it fights the focused target.
void UpdateHover(FieldPoint point);
// Left button down: the own unit under the pointer, or the units waiting in the headquarters
// under it, become pending.
void PressSelect(FieldPoint point);
// The drag from the press: while active (and not a touch drag that scrolls) the rectangle from the
// drag start to the point marks the own units it meets, and those waiting in a headquarters in it.
void DragSelect(FieldPoint point, int active);
// Left button up: the pending units and the unit under the pointer become the selection (Ctrl
// adds or takes away); in touch operation a tap beside the own units orders the selected there.
void ReleaseSelect(FieldPoint point);
// Double click on an own unit: every own unit whose leader is on screen.
void SelectAllOnScreen(FieldPoint point);
// Right button: the selected units are ordered to the point or against what lies under it (Ctrl:
// a waypoint); in touch operation the selection is let go.
void RightClick(FieldPoint point);
// The leader who answers for the units sent: by a fixed key over his record, the first of equals.
void PlaySelectionVoice(PooledList& list);

// The target id an attack order names for an object, -1 for none.
int GetOrderTargetId(const IBtlFocusableObj* object);
