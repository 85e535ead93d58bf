#pragma once

// Map indices: 0..44 battle fields (field number F 1..27 and picture number P), 45..47 the special
// fields S 1..3, 48 and above the city pictures C 0..19.

constexpr int kBattleFieldMapCount = 45;
constexpr int kFieldCount = 27;
constexpr int kSpecialFieldCount = 3;
constexpr int kFirstSpecialMap = 45;
constexpr int kFirstCityMap = 48;
constexpr int kCityMapCycle = 40;
constexpr int kCityPictureCount = 20;
constexpr int kFieldPictureCount = 45;

enum class MapClass { Field, Special, City, None };

MapClass GetMapClass(int mapIndex);
int GetFieldNumber(int mapIndex);       // F 1..27 for maps 0..44, else -1
int GetSpecialNumber(int mapIndex);     // S 1..3 for maps 45..47, else -1
int GetCityPictureNumber(int mapIndex); // C 0..19 for maps 48 and above, else -1
int GetPictureNumber(int mapIndex);     // P 0..44 for maps 0..44, else -1

// Resource numbers of a map's data; -1 where the map has none.
struct MapResourceIds {
    int projection[3];
    int depthLayer;
    int screenToWorld;
    int terrain;
    int gridData;
    int picture;
    int depthImage;
    int overlayImage;
    int minimap;
    int objectRecords;
    int objectImages;
    int facingEntry; // entry of the headquarters facings (resource 50)
};
MapResourceIds GetMapResourceIds(int mapIndex);

constexpr int kHeadquartersFacingResource = 50;
constexpr int kHeadquartersFacingEntries = 30;
