#pragma once

// Aborts a command: notices (player, not quiet), refunds its costs, returns its members to its
// city and frees the record.
void CancelActionUnit(int commandIndex, int quiet);

void GetSiegeWeaponCosts(int facilityLevel, int* ramCost, int* catapultCost);
void GetSiegeWeaponMonths(int* ramMonths, int* catapultMonths, int personId);

int CollectAttackableCities(int cityIndex, int* out);
int CollectForceAttackTargets(int force, int* out);
// The cities of forces hostile to the force, beside one of its cities, that have a pass or gate
// defence above 0 / troops above 0, ascending; their number, -1 without the force.
int CollectHostileCitiesWithDefences(int force, int* out);
int CollectHostileCitiesWithTroops(int force, int* out);
// The cities other than this one that a used army of its force marches on, ascending; their number.
int CollectTargetedCities(int cityIndex, int* out);

// The watched cities of a district: its own, and the neighbours of those where someone watches.
void CollectWatchedCities(int district, int* flags);

int CalcWoundedRecovery(int cityIndex);
int CalcLevelCost(int level);

int CollectSortieCandidates(int cityIndex, int type, int* out);
int CanSortieFromCity(int force, int cityIndex, int* reason, int type);
// codes[20] per plan: 0 developable, 1 short of gold, 3 nobody qualified.
int CountDevelopableHisaku(const int* cities, int* codes, int count, int ignoreGold, int allPersons);
int CanForceDevelopHisaku(int force, int plan);
int GetHisakuReadiness(int force, int ignoreActive);
// codes[22]: 0 researchable, 1 no cap, 2 at cap, 3 too few researchers, 4 no facility, 5 no gold.
int CheckResearchableTechnologies(int* codes, const int* cities, int force, int cityCount, int personsOnly);
// The order in which a force takes up technologies: its least developed first, the lower index
// among equals. The computer's research and the advisor both pick the first.
void OrderResearchTechnologies(int* technologies, int count, int force);
void SortTechniqueKindsForDemand(int force, int* kinds, int count);
int CollectTeachableTechnologies(int teacherFirst, int a, int b, int* out);
// The main view marks cities (flags[kCityCount]) after works complete; the strategy screen installs it.
using ConstructionMarkHook = void (*)(const int* cityFlags);
void AdvanceDistrictConstructions(int district, ConstructionMarkHook mainView);
