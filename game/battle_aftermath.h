#pragma once

struct MainScreenHolder;

// The ruler lists of a battle: entry i a captured ruler, the same entry of the captors his captor.
struct CapturedRulers {
    int rulers[20];
    int captors[20];
    void Clear();
};

void ApplyBattleResult(const int* setup, int city, int mode, MainScreenHolder* holder);
void ConsumeBattleHisaku(int attackingForce, int defendingForce, const int* strategies);
int PickRefugeCity(int city);
void MoveCityStocksToRefuge(int refuge, int city);
// captives may be null (then count too).
void TakeCityDefenders(int attackingForce, int* captives, int refuge, int city, const int* setup, int showMessage,
                       int* captiveCount, CapturedRulers* lists);
void SettleBattleArmies(CapturedRulers* lists, const int* setup, int city, int attackerLost, int* captives,
                        int captiveCount, int watched);
void AwardBattleMerit(const int* setup, int side);
void ShowBattleOutcome(int defendingForce, int refuge, int city, int attackingForce, int attackerLost);
void ApplyBattleFame(const int* setup, int side);
void DisbandBattleArmies(const int* setup, int freeArmy, int attackerArmy, int refuge, int city, int attackerLost,
                         int defendingArmy, MainScreenHolder* holder);
void ApplyBattleRelations(int defendingForce, int partnerForce, int attackingForce);
void DamageCityFacilities(int city, int report);
void DecideCapturedRulers(const CapturedRulers& lists);

// The battle's results the aftermath reads (written by the battle run): the facility-damage flags
// and the per-side merit of the units. Cleared after each arrival.
void SetBattleFacilityDamage(int flag, int second);
void SetBattleMerit(int side, int unitSlot, int merit);
// The battle's two counters that size the armies' food shares.
void SetBattleCounters(int first, int second);
// Clears them (the strategies chosen stay) before each battle.
void ClearBattleAftermath();
// The secret strategy each side chose for the coming battle (-1 none).
int* GetBattleStrategies();
