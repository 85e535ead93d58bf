#pragma once

#include <cstdint>

constexpr int kTallyUnitRows = 36;
constexpr int kTallyRowBytes = 16;

// What each unit and side achieved during the battle (one global block).
struct BattleTallies {
    uint8_t unitRows[kTallyUnitRows][kTallyRowBytes];
    int32_t plansStarted[2];
    uint8_t sideRows[2][kTallyRowBytes];
    int32_t pointHolding[6][2];
    int32_t firstBlood;
    int32_t gameAbandoned;
    int32_t switchedToAutomatic;
    int32_t mainArmyWithdrew;
    int32_t timeLeftAtEnd;
    int32_t timeLimit;
};

BattleTallies& GetBattleTallies();
void ResetBattleTallies();
void FillTallyPersons();

// The 16-byte unit row (side x 16 + row), none out of range.
uint8_t* GetTallyRow(int side, int row);
int GetTallyPerson(int side, int row);
int GetTallyTroopsLost(int side, int row);
int GetTallyDamage(int side, int row);
int GetTallyCounter1(int side, int row);
int GetTallyCounter2(int side, int row);
int GetTallyCounter3(int side, int row);
int GetPointHoldingShare(int side);
void AddPointHoldingTime();

// Increments by battle unit slot (0-31); counters stop at 255.
void AddTallyTroopsLost(int slot, int n);
void AddTallyTroopsKilled(int slot, int n);
void AddTallyUnitsWiped(int slot);
void AddTallyUnitsRouted(int slot);
void AddTallyTacticUsed(int slot);
// Side rows.
void AddTallyHeadquartersLoss(int side, int n);
void AddTallySiegeKills(int side, int n);
void AddTallyBesiegersWiped(int side);
int GetTallySiegeKills(int side);
int GetTallyBesiegersWiped(int side);
int GetTallyHeadquartersLoss(int side);
