#pragma once

#include <cstdint>

namespace ovgl {
class IMemoryAllocator;
}

// When an army reaches its target, both sides may add armies to the battle: the attacker's
// reinforcement, the defence of the city, the defender's reinforcement. Each writes the issued army
// into *armyId (-1 when none, or when the player refused a request to send one).
void RunAttackReinforcement(int targetCity, ovgl::IMemoryAllocator* allocator, int* armyId, int attackingForce,
                            int reinforcementCity, int attackingArmy);
void RunDefence(int attackingArmy, ovgl::IMemoryAllocator* allocator, int* armyId, int attackedCity,
                const int* attackerReinforcements, int attackerReinforcementCount);
void RunDefenceReinforcement(int reinforcementCity, int attackingArmy, ovgl::IMemoryAllocator* allocator, int* armyId,
                             int defendingArmy, int attackedCity, const int* attackerReinforcements,
                             int attackerReinforcementCount);

// Sum of the total troops of the listed armies that exist; 0 for a count of 0 or less.
int SumArmyTroops(const int* armies, int count);
// The neighbours of city a (other than the source) that may send a reinforcement for the source
// city's side: its own force's cities and allied ones; without the own-side flag an ally counts only
// when its request from the source's force names city a. Writes up to six cities; returns 1.
int CollectReinforcementCities(int sourceCity, int cityA, int ownSide, int* out, int* count);
int CollectDefenceReinforcementCities(int budget, int attackedCity, int* out, int attackingForce);

// The troops an automatic order may take. Food feeds food x 100 / rate troops; threat is the troops
// that come (the attacking army and its reinforcement). The attack reinforcement's cap is the
// attacking army's troops when it is the player's ruler corps' army, else -1 (none).
int64_t CalcAttackReinforcementBudget(int troops, int food, int rate, int cap);
int64_t CalcDefenceBudget(int troops, int food, int rate, int64_t threat);
int64_t CalcDefenceReinforcementBudget(int troops, int food, int rate, int64_t threat);

// The game flow's sortie services over the functions above.
int RunPartnerSortieForFlow(int targetCity, int force, int partnerCity, int army);
int RunDefenderSortieForFlow(int army, int targetCity, int attackerReinforcement);
int RunDefencePartnerSortieForFlow(int partnerCity, int defendingArmy, int targetCity, int attackingArmy,
                                   int attackerReinforcement);
