#pragma once

struct MainScreenHolder;
class CForce;

// Battle set-up: 20 army slots, the attacker's side in 0-9 and the defender's in 10-19 (lead army
// first, slot 11 the defender's partner); -1 empty.
constexpr int kBattleSlots = 20;
constexpr int kDefenderSlot = 10;
constexpr int kDefenderPartnerSlot = 11;

enum : int {
    kBattleModeNone = 0,
    kBattleModeResultOnly = 1,
    kBattleModeShown = 2,
};

// At the end of a force's turn each of its armies reaches its target.
void ResolveArmyArrivals(MainScreenHolder* holder, CForce* force);
int CheckArmyTarget(int targetCity, CForce* force, int army);
void RunPartnerSortie(int* extraArmy, int* joined, CForce* force, int army, int targetCity, MainScreenHolder* holder);
void RunDefenderSortie(int* defendingArmy, CForce* force, int army, int targetCity, int attackerReinforcement);
void RunDefenderPartnerSortie(int defendingArmy, int* partnerArmy, int army, int targetCity, MainScreenHolder* holder,
                              int attackerReinforcement);
int DecideBattleMode(MainScreenHolder* holder, int targetCity, const int* setup, int option);
void ShowCityCaptured(int force, int city, MainScreenHolder* holder);
