#pragma once

#include <cstdint>

#include "battle/sim/battle_math.h"

class CUnitFormation;
class CUnitSoldier;
struct GridCell;
struct UnitRoute;

constexpr int kTerrainKinds = 32;
constexpr int kTerrainColumns = 11;

int GetTroopBracket(int troops);
// Factor in tenths of a terrain kind (low byte) for a column; 10 out of range.
int GetTerrainSpeedFactor(int terrainKind, int column);
int32_t GetRowSpacing(int type, int mode);

int32_t ComputeMarchSpeed(CUnitFormation& unit);
int32_t GetLinkedSpeed(const CUnitFormation& unit);
void FollowRoute(CUnitFormation& unit);
void StepUnit(CUnitFormation& unit);
// A soldier's speed this tick: his cell's terrain at the unit's speed; catching up (far from his
// step target, on his own route or lunging; the unit not pushed) at least 15 units, else at most
// the limit.
int32_t GetSoldierSpeed(const CUnitFormation& unit, const CUnitSoldier& soldier, int32_t limit, bool unlimited);
// One tick of a soldier's steering toward a target at speed n; answers the new position before the
// obstacle test (the previous position is where he stood). A lunging soldier runs at full speed.
BattlePoint SteerSoldier(CUnitSoldier& soldier, BattlePoint target, int32_t n);
int PushBack(CUnitFormation& unit);
// One unit per side per phase steps aside from a crowd of its own; 1 when it stepped.
int SideStep(CUnitFormation& unit, int toggle);
// Searches the unit's route to the goal and makes the move pending: the move point is the goal the
// search used (the goal itself when none was found: the unit walks straight as far as it may),
// and a unit standing still turns to its new way at once. 1 when a route was found.
int OrderMoveTo(CUnitFormation* unit, uint32_t options, BattlePoint goal);
// A route searched at once from `from` to `to` (through the pending waypoints): with slowFirst the
// options with slow cells blocking are tried first, and options other than 0 that find nothing are
// tried once more without any. 1 when a route was found. A route without cells to walk keeps `to`
// as its end point: the unit walks straight to it where the line is open.
int RequestRoute(CUnitFormation& unit, BattlePoint from, BattlePoint to, uint32_t options, int slowFirst);
// Turns a standing unit along its new route: it starts at the first node it may stand on and faces
// the next nodes (without a route: toward p).
void PlaceAtRouteStart(GridCell* cell, BattlePoint p, CUnitFormation& unit);
// Walking back from the current leg's end, the node the unit holds becomes the current node; a
// change stops the unit where it stands.
void FindCurrentWaypoint(CUnitFormation& unit);
// 1 when the unit or one of its soldiers stands where it may not walk.
int IsOnBlockedGround(const CUnitFormation& unit);
void PlaceUnit(CUnitFormation& unit, BattlePoint position, BattlePoint heading);
void ResetRowsBehindLeader(CUnitFormation& unit);
void LayOutFormation(int mode, CUnitFormation& unit, int bracket);
BattlePoint GetFormationSlotOffset(const CUnitFormation& unit, BattlePoint heading, int row, int column);
BattlePoint GetFormationSlotPosition(int column, int row, BattlePoint base, const CUnitFormation& unit,
                                     BattlePoint heading);
BattlePoint GetRowSlotGoal(const CUnitFormation& unit, int column, int row);
void SendOutSoldiers(CUnitFormation& unit, int n);
void BringInSoldiers(CUnitFormation& unit, int n);
void LayOutRowTargets(CUnitFormation& unit);
// A soldier standing on a fort tells it that a unit of its side is there.
// Every tick: the soldiers' cells and the lines from the leader to the front corners in the grid's
// occupancy (words 0 and 1).
void MarkFormationLine(CUnitFormation& unit);
void NotifyObjectsOfPresence(CUnitFormation& unit);
void CollectContacts(CUnitFormation& unit);

// Waypoint lists: each holds at most 10 nodes; a full list takes no more.
void ClearPendingWaypoints(CUnitFormation& unit);
void AddPendingWaypoint(CUnitFormation& unit, BattlePoint position);
void ClearPlayerRoute(CUnitFormation& unit);
void AddPlayerRouteNode(BattlePoint position, CUnitFormation& unit);
// The unit lets go of its target, goal and routes and marches to home, facing it.
void RecallUnitTo(CUnitFormation& unit, BattlePoint home);

// The unit's own route cache: RememberRoute keeps a reference at the ring's position;
// RestoreRecentRoute copies the first remembered route from firstCell to lastCell (1 when found).
void RememberRoute(int ring, CUnitFormation& unit, UnitRoute& route);
int RestoreRecentRoute(int ring, CUnitFormation& unit, UnitRoute& route, const GridCell* firstCell,
                       const GridCell* lastCell);
