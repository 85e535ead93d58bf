#pragma once

#include <cstdint>

#include "blit/rect.h"

class CHouse;

constexpr int kCityLayoutCount = 20;
constexpr int kObjectsPerFacility = 40;
constexpr int kFacilityWorkFlagCount = 480; // city x 12 + slot position
constexpr int kFirstCityTerrain = 48;       // terrain of city c: 48 + c

struct CityCell {
    int32_t x = 0;
    int32_t y = 0;
};

// The city picture layout of a city (0-19), -1 for no city.
int GetCityLayout(int city);
// The cell where the talk button stands on the city's picture.
CityCell GetCityLayoutAnchor(int city);

// The image variant of a slot's building: 0 none or a building site, else by kind and state.
int GetFacilityObjectVariant(const CHouse* house);
// The map object of facility position i (its 40 objects start at i x 40).
int GetFacilityObjectId(int position, const CHouse* house, int slotCount);
inline int GetFacilityIndexOfObject(int object)
{
    return object / kObjectsPerFacility;
}

// The city view for the display: 4:3 at full height, or at full width.
Size CalcCityViewSize(int32_t displayWidth, int32_t displayHeight);
// The city picture for a loaded terrain: 1920 x 1680 below 48, else scaled with the view.
Size CalcCityPictureSize(int terrain, int32_t displayWidth, int32_t displayHeight);

// The facility windows' detail panels at the left edge of the screen.
Rect GetOfficerPanelRectFor(int32_t displayWidth, int32_t displayHeight);
Rect GetConstructionPanelRectFor(int32_t displayWidth, int32_t displayHeight);
void GetOfficerPanelRect(Rect* out);
void GetConstructionPanelRect(Rect* out);

// A construction or upgrade under way on the slot.
bool IsSlotUnderWork(const CHouse* house);
// Every slot of every city as it stands now; after each force's turn.
void RecordFacilityWorkFlags();
int GetFacilityWorkFlag(int index);
void SetFacilityWorkFlag(int index, int value);
// After a load the flags are forgotten; tests too.
void ClearFacilityWorkFlags();
