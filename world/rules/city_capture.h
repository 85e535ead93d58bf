#pragma once

// Refreshed with slot 66 = -1 after a change on the map; the strategy map installs it.
class IRuleMapView {
public:
    virtual ~IRuleMapView() = default;
    virtual void RefreshSlot(int slot, int value) = 0;
};

// The one operation that puts a city under another district (or none: -1).
void AssignCityToDistrict(int cityIndex, int districtIndex, int quiet, int keepPersons, int noCutOffUpdate,
                          IRuleMapView* mapView);
void ReturnAlliedPersonsFromCity(int cityIndex, int newForceIndex, int quiet);
void CaptureEmperorCity(int cityIndex, int quiet);
void CancelDistrictOrders(const int* cities, int cityCount, const int* forces, int forceCount, int reason, int quiet);
void UpdateCutOffCities();
int RecordHouseResult(int facilityIndex, int outcome, int value, int value2);
// Every facility slot in use of the city records how it stands (its result record), as when the
// city changes hands.
void RecordCityFacilityResults(int cityIndex);
