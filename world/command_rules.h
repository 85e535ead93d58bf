#pragma once

// Aborts a command: notices (player, not quiet), refunds its costs, returns its members to its
// city and frees the record.
void CancelActionUnit(int commandIndex, int quiet);

void GetSiegeWeaponCosts(int facilityLevel, int* ramCost, int* catapultCost);
void GetSiegeWeaponMonths(int* ramMonths, int* catapultMonths, int personId);

int CollectAttackableCities(int cityIndex, int* out);
int CollectForceAttackTargets(int force, int* out);
int CollectArmyTargetCities(int cityIndex, int* out);

// The watched cities of a district: its own, and the neighbours of those where someone watches.
void CollectWatchedCities(int district, int* flags);

int CalcWoundedRecovery(int cityIndex);
int CalcLevelCost(int level);
