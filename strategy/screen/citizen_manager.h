#pragma once

#include <cstdint>

#include "strategy/screen/citizen.h"
#include "strategy/screen/citizen_road.h"
#include "ui/view/field.h"

namespace ovgl {
class IMemoryAllocator;
}

class CCity;
class CHouse;

constexpr int kCitizenWalkersPerKind = 64;
constexpr int kCitizenObstacleCount = 16;
constexpr int kCitizenHouseCount = kCityHouseCap;
constexpr int kTerrainHeightSide = 258;

// Everything that walks or stands on the city screen: the road network's nodes and a fixed pool of
// citizens of seven kinds. One for the run; nothing is allocated per screen or per frame.
struct CitizenManager {
    CCityRoadNetwork network; // houses 0-11 are the city's facility slots
    CCitizenShouninObj merchants[kCitizenWalkersPerKind];
    CCitizenShokuninObj artisans[kCitizenWalkersPerKind];
    CCitizenNouminObj farmers[kCitizenWalkersPerKind];
    CCitizenTabibitoObj travellers[kCitizenWalkersPerKind];
    CCitizenHeishiObj soldiers[kCitizenWalkersPerKind];
    CCitizenBunkanObj officials[kCitizenWalkersPerKind];
    CCitizenPillerObj obstacles[kCitizenObstacleCount];
    int32_t cursors[kCitizenKindCount] = {};
    uint32_t lastUpdate = 0;
    CCity* city = nullptr;
    ovgl::IMemoryAllocator* allocator = nullptr;
    // Where the city picture's point (0, 0) falls on the screen, and the picture's width.
    FieldPoint screenOffset{};
    int32_t pictureWidth = 1920;
    int32_t heights[kTerrainHeightSide * kTerrainHeightSide] = {}; // [y][x], the cells' ground
};

CitizenManager& GetCitizenManager();
// Start-up, and tests: every node and citizen inactive, cursors and clocks zero.
void ConstructCitizenManager();

// Lays out the city's network, places its houses and walkers; 0 without handles or allocator, or for
// a city id that names no city.
int BuildCityRoadNetwork(int city, CHouse* const* facilities, int facilityCount, ovgl::IMemoryAllocator* allocator);
void UpdateCitizens();
// The same with an explicit clock (tests).
void UpdateCitizensAt(uint32_t now);
void ReleaseCityRoadNetwork();
void HitTestCitizens(FieldPoint point);
CCitizenBaseObj* TakeFreeCitizen(int kind);
CCitizenBaseObj* SpawnRoadCitizen(int kind, int32_t along, int32_t period, CCitizenRoad* road);
CCitizenBaseObj* SpawnHouseResident(int kind, CCitizenHouse* house, RoadPoint offset, int facing);
int IsAmbienceCityPlayers();
// The screen point and depth of a map position on the city picture.
void ProjectCitizenPoint(RoadPoint position, FieldPoint* screen, uint32_t* depth);
void SetCitizenScreenPlacement(FieldPoint offset, int32_t pictureWidth);

// The number of walkers a city's screen shows.
int CountCityWalkers(const CCity* city);
// The residents' mode of a facility: 0 finished, 1 finished at the top level, 2 upgrading, 3 none.
int GetHouseResidentMode(const CHouse* facility);
// Counts of active citizens by kind (tests, the screen check).
int CountActiveCitizens(int kind);

struct TerrainShapingEntry;
// The city's terrain shaping by design: re-lays runs of the projection's vertices between two source
// vertices, raised by an arch in the middle, with their heights. The list ends at a -1 corner.
void ApplyTerrainShaping(int design);
void ApplyTerrainShapingEntries(const TerrainShapingEntry* table, int count);
