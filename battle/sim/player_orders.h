#pragma once

#include <cstdint>

#include "battle/sim/map/battle_coords.h"
#include "ui/view/field.h"

struct BattleUnitManager;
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

// The pointer on the battlefield (screen points). Each does nothing while the battle's input is
// blocked. The map pick: the unit under the point, else the map object under it.
IBtlFocusableObj* PickAtPoint(FieldPoint point);
// Which unit the point is on: the hovered unit (its action target the focused target).
void UpdateHover(FieldPoint point);
// 0 when the point misses the unit, else a key: labels (when allowed) over figures, the figure
// lower on screen over the one behind it.
int32_t HitTestUnit(FieldPoint point, CUnitFormation& unit, int labels);
int RectTestUnit(CUnitFormation& unit, const Rect& rect);
void PressSelect(FieldPoint point);
void DragSelect(FieldPoint point, int active);
void ReleaseSelect(FieldPoint point);
void SelectAllOnScreen(FieldPoint point);
void RightClick(FieldPoint point);

// The target id an attack order names for an object, -1 for none.
int GetOrderTargetId(const IBtlFocusableObj* object);
