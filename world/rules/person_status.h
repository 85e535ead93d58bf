#pragma once

class CCity;

// The one place a person's status changes: keeps the city person lists, the district captive
// lists, the governors and the person's items in step. newStatus 0-5; location -1 keeps it.
void ChangePersonStatus(int personId, int newStatus, int location, int quiet);

void UpdateCityServingList(int cityIndex, const int* added, int addedCount, const int* removed, int removedCount,
                           int quiet);
void AddToCityServingList(int personId, int quiet, int cityIndex);
void RemoveFromCityServingList(int personId, int quiet, int cityIndex);

void RefreshCityGovernor(int cityIndex);
void RefreshForceGovernors(int forceIndex);
void RefreshGovernorsOfForces36To39();

void SetPersonFreeInCity(CCity* city, int personId);
int GetEmperorCityIndex();
void ReplaceEmperor(int personId);
void MovePersonToCity(int personId, int cityIndex);
