/*
 * Declares the rules that create, merge and dissolve districts, remove forces, give up cities and
 * change stocks. Cities, forces, districts and armies are passed as plain int indices, and
 * StockDelta bundles the amounts for the three functions that add stocks.
 */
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

// Each amount starts at zero, so a caller sets just the stocks it wants to change. The fields are
// signed and can hold a reduction.
struct StockDelta {
    int gold = 0, food = 0, troops = 0, wounded = 0, rams = 0, catapults = 0;
};
void AddDistrictStocks(const StockDelta& delta, int district);
void AddCityStocks(const StockDelta& delta, int city);
void AddFacilityCityStocks(const StockDelta& delta, int facilityIndex);
void SpendFromFacilityCity(int gold, int facilityIndex);
void FinishDistrictConstructions(int district);
// No capacity is passed, so the caller's buffer must be large enough; PlanHasTarget hands over
// kCityCount slots and uses just the returned count.
int CollectHostileBorderCities(int* out, int forceIndex);
int CollectHostileBorderCitiesWithTroops(int* out, int forceIndex);

// The fall announcement and the unification sequence belong to the presentation (the player
// port).
void RaiseIndependentForce(int cityIndex, int personId, int forceIndex, int gold, int food, int troops);
