#pragma once

#include <cstdint>

class BattleSetup;

// Where each entry of the setup came from: the strategy unit id, -1 for none.
void SetEntryButaiId(int entry, int unitId);
int GetEntryButaiId(int entry);
void ResetEntryButaiIds();

// The messages of the battle's outcome (the leaders' fates, the routed and the victors) with their
// two arguments (either may be none); the default shows them through the battle's face in the
// message window, tests install their own.
class CObject;
using BattleNotice = void (*)(int messageId, CObject* first, CObject* second);
void InstallBattleNotice(BattleNotice show); // none: the message window

// A leader who leaves the field (forced out) meets his fate: captured, killed or escaped, with the
// unit's fate bit; a captured or killed leader joins the captor unit's routed list.
class CUnitFormation;
void MeetLeaderFate(CUnitFormation& unit, CUnitFormation* captor, int showMessage);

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
