#pragma once

class CCity;
class CHouse;
class CPerson;

// What the construction panel forecasts when `design` (-1 empty) stood on the facility's slot
// without an officer, every other slot as it is. Computed without writing into the slot.
struct FacilityForecast {
    int fame = 0;
    int output[3] = {}; // gold, food, recruits; never below 0
};
FacilityForecast CalcFacilityForecast(const CHouse* facility, const CCity* city, int design);

// The monthly figure of the officer panel for the facility with `officer` (null: nobody posted).
// Fame facilities (kind 7) give their fame gain and, staffed, the fame they hold.
struct OfficerYield {
    int value = 0;     // gold, food, recruits or fame gain; 0 for kinds 3 to 6
    int heldFame = -1; // kind 7 with an officer: level x the fame per level, else -1
};
OfficerYield CalcOfficerYield(const CHouse* facility, const CPerson* officer);
