#pragma once

#include <cstdint>

#include "battle/sim/map/battle_coords.h"

class CUnitFormation;
class IBtlFocusableObj;
class PooledList;
struct BattleState;

// Action states the AI tests.
constexpr int kActionStateRetreated = 6;
constexpr int kActionStateLeaving = 14;

// A unit's fighting strength, 1..255 (1 for no unit).
int UnitStrength(const CUnitFormation* unit);
// a x b / 56,250, 1..255.
int ScaledStrength(int32_t a, int32_t b);
// Over the units of a pooled list.
int SumUnitStrength(const PooledList& list);
int IsSampleBattle(const BattleState* state);
int IsPlayerArmy(const BattleState* state, int army);
int IsUnitInState6(const CUnitFormation& unit);
int IsUnitOutOfAction(const CUnitFormation& unit);

// Distance by the grid's regions; on a field without grid the straight distance stands in, so
// that the AI measures the plain field too.
int32_t AiRegionDistance(BattlePoint a, BattlePoint b);
int AiRegionDistanceByte(BattlePoint a, BattlePoint b);
uint32_t AiCellFlags(BattlePoint p);
int AiZoneByte(BattlePoint p);

BattlePoint PositionOf(const IBtlFocusableObj* object);
IBtlFocusableObj* GetSideHeadquarters(int side);
// The headquarters' attack mark: struck since the mark was last cleared.
int IsHeadquartersAttacked(int side);
// The enemy units in the side's headquarters' range (its target list); the count when out is none.
int GetHeadquartersTargets(int side, CUnitFormation** out, int capacity);
// Some unit of the other side has the side's headquarters among its targets in sight.
int IsHeadquartersSeen(int side);
// Cavalry, and archers of speed 18,432 or more: the units of the sorties and the last stand.
bool IsFastUnit(const CUnitFormation& unit);
// The leadership the unit's officer came with; tactics that raise it now do not count.
int EntryLeadership(const CUnitFormation& unit);
// The leader's tactic is of the checks that mark a last-stand unit (7 and 13).
bool HasLastStandTactic(const CUnitFormation& unit);
// The tactic value of a unit's leader tactic (word 20 bits 0-8, signed); false without a tactic.
bool LeaderTacticValue(const CUnitFormation& unit, int* value);
// Attack target id of an object: unit slot, 32 + headquarters side, 34 + gate number; -1 none.
int32_t GetAttackTargetId(const IBtlFocusableObj* object);
