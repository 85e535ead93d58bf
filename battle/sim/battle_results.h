#pragma once

#include <cstdint>

class BattleSetup;

// Where each entry of the setup came from: the strategy unit id, -1 for none.
void SetEntryButaiId(int entry, int unitId);
int GetEntryButaiId(int entry);
void ResetEntryButaiIds();

// Mode 0: the losing side's leaders meet their fate, the winner's engaged units stand down and
// its allies withdraw. Other modes report to the online layer (not part of the simulation).
void ApplyBattleResults(const int* armyIds, int showMessages, int runFailed);
// Mode 0: every battle unit's troops, wounded, morale, kind and fate go back into its unit
// record; armies, reserves and the city's gates are written back.
void ReturnBattleTroops(const int* armyIds);
