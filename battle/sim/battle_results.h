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
constexpr int kOnlineResultBytes = 288;
// Fills the caller's online result record (two side blocks of 128 bytes and a tail) from the
// tallies and the state; bytes it does not name keep what the caller put there. Nothing in mode 0
// or without a record. The sending belongs to the online layer.
void FillOnlineBattleResult(uint8_t* record);

// Mode 0: every battle unit's troops, wounded, morale, kind and fate go back into its unit
// record; armies, reserves and the city's gates are written back.
void ReturnBattleTroops(const int* armyIds);
