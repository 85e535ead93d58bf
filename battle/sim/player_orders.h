#pragma once

#include <cstdint>

#include "battle/sim/map/battle_coords.h"
#include "ui/view/field.h"

struct BattleUnitManager;
class CUnitFormation;
class IBtlFocusableObj;

// The pointer moved over the battle: the unit under it (its label, or the figure nearest the
// viewer) becomes the hovered unit, and what it fights the focused target.
void UpdateHover(FieldPoint point);
// A left click on the battle (with Ctrl: add): the player's unit under the pointer is selected (or
// with Ctrl flipped); elsewhere, in touch operation the selected units are ordered there, else
// the selection is dropped (kept with Ctrl).
void ClickOnBattle(FieldPoint point, int ctrl);
// A right click on the battle: the selected units are ordered to the point or against the enemy
// under the pointer (with Ctrl: a waypoint is added); in touch operation the selection is dropped.
void RightClickOnBattle(FieldPoint point, int ctrl);
// The battle position under a screen point of the battle view.
BattlePoint ScreenToBattlePos(FieldPoint point);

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

// The target id an attack order names for an object, -1 for none.
int GetOrderTargetId(const IBtlFocusableObj* object);
