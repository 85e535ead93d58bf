#pragma once

#include <cstdint>

struct BattleUnitManager;
class CUnitFormation;
class PooledList;

void RunUnitsTick(BattleUnitManager* manager, int passive, int runOrders);
void UpdateUnitsFrame(BattleUnitManager* manager);
void EngagementScan(int fullRebuild);
void UpdateSideVisibility();
void LinkUnits();
void UnitStep(CUnitFormation& unit);
// After a direction: the units see the field afresh (a full scan and the sides' sight), and their
// morale, fate and figures are brought up to date before the battle goes on.
void StartUnitsAfterDirection();
void UnitAttackStep(CUnitFormation& unit);
// Of selected units sent to one goal point only the first keeps its goal unmarked; the others
// get the shared-goal flag (their goal markers are not drawn twice).
void MarkSharedGoals(const PooledList& selected);
uint32_t ComputeUnitChecksum(const CUnitFormation& unit);
uint32_t ComputeUnitsChecksum();
// value, maximum and direction of a pulse; time in ms.
void StepPulse(int32_t* value, int32_t maximum, int32_t* rising, int32_t time);
// The plain orders of the sides until the battle AI takes them: engage the nearest enemy in
// sight, else march on the enemy headquarters; leaders without troops make for their own.
void IssueDefaultOrders(int side);
