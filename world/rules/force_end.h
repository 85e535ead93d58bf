#pragma once

class IRuleMapView;

// Districts, the end of forces and the end of the game.
int CreateDistrict(int forceIndex, int commanderId, const int* cities, int cityCount);
int MergeDistricts(int from, int into);
void DissolveDistrict(int district, int quiet, IRuleMapView* mapView);
void AbandonCities(const int* cities, int count);
void AbandonCity(int cityIndex);
void AbsorbForce(int from, int into, int quiet, int quietCities);
void DestroyForceByEvent(int forceIndex, int districtIndex);
void MoveCityGarrison(int fromCity, int toCity);
void DisbandArmyIntoCity(int armyIndex, int cityIndex, int quiet);
void SettleWaitingCommands(int cityIndex);
void CheckGameEnd();
int GetSoleForce();
int CollectForceCities(int* out, int force);

struct StockDelta {
    int gold = 0, food = 0, troops = 0, wounded = 0, rams = 0, catapults = 0;
};
void AddDistrictStocks(const StockDelta& delta, int district);
void AddCityStocks(const StockDelta& delta, int city);
void AddFacilityCityStocks(const StockDelta& delta, int facilityIndex);
void SpendFromFacilityCity(int gold, int facilityIndex);
void FinishDistrictConstructions(int district);
int CollectHostileBorderCities(int* out, int forceIndex);
int CollectHostileBorderCitiesWithTroops(int* out, int forceIndex);

// The fall announcement (music fade, sound 105, picture 6) belongs to the presentation; it
// installs the sequence, which receives the message to show. Without it only the message shows.
using ForceFallPresenter = void (*)(int forceIndex);
void InstallForceFallPresenter(ForceFallPresenter presenter);
// The player's unification sequence (music 37, the ruler speaking); without it only the message.
using UnificationPresenter = void (*)(int forceIndex);
void InstallUnificationPresenter(UnificationPresenter presenter);
// Marks the current scenario cleared (the game flow installs it).
using ScenarioClearedHook = void (*)();
void InstallScenarioClearedHook(ScenarioClearedHook hook);
void RaiseIndependentForce(int cityIndex, int personId, int forceIndex, int gold, int food, int troops);
