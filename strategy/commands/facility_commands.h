#pragma once

#include "strategy/commands/command_reason.h"

class CHouse;

// The facility checks and operations of the city screen. Every check fills its reason text with
// its refusal message and returns 0, or returns 1.

// A finished facility whose city has an officer at hand.
int CheckHaizokuSlot(int slot);
const CommandReasonText* GetHaizokuReason();
// Finished, not upgrading, below the top level, and its corps' gold covers the upgrade.
int CanUpgradeHouse(const CHouse* house);
const CommandReasonText* GetUpgradeReason();
// Checks, asks the player (the cost, the time and what the next level brings), then starts the
// next level charged to the corps. 1 when it started.
int StartHouseUpgrade(CHouse* house);
// Without noQuestion asks first; on yes (or with it) refunds the build cost and empties the slot.
// 1 when cancelled.
int CancelHouseConstruction(CHouse* house, int noQuestion);
// Asks, then stops the upgrade and refunds its cost. 1 when cancelled.
int CancelHouseUpgrade(CHouse* house);

// Tests: the refusal reasons cleared.
void ResetFacilityCommands();

class CHouseDesign;
struct ImageListColumnSpec;
// The kind (0-7) of the facility at which the person works in a running command, -1 none; the
// officer cards mark it with picture 1483 + kind.
int GetFacilityWorkKind(int person);
constexpr int kFacilityWorkMarks = 1483;
// The officer cards of a facility's candidates: the column of the design's governing ability, and
// the marks of its two skills (-1 none).
ImageListColumnSpec FacilityAbilityColumns(const CHouseDesign* design);
ImageListColumnSpec FacilitySkillColumns(const CHouseDesign* design);
// Reorders the ids in place: the pinned officer first (-1: none), then the ability of the type
// descending (0 leadership, 1 war power, 2 intelligence, 3 politics, 4-6 the person sort keys 17-19,
// others politics), then the weighted count of the design's skills he has, then the id ascending.
void SortHaizokuCandidates(int pinned, int* ids, int abilityType, int count, const CHouseDesign* design);
