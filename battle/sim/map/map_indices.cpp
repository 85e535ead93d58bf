/*
 * Sorts a map index into field, special or city and turns it into the numbers of the resources
 * that hold the map's data. GetMapClass decides first, and the number getters return -1 outside
 * their own class, which also keeps the tables from being read out of bounds. GetMapResourceIds
 * then adds those numbers to fixed bases per class.
 */
#include "battle/sim/map/map_indices.h"

namespace {

// clang-format off
constexpr int kFieldTable[kBattleFieldMapCount] = {
    2, 3, 7, 10, 4, 20, 5, 6, 12, 1, 9, 11, 16, 10, 14, 15, 3, 7, 12, 13, 17, 11, 5, 6, 10, 8, 4, 1, 19, 13, 9, 6, 3,
    5, 8, 21, 22, 9, 18, 23, 24, 25, 26, 27, 2,
};
constexpr int kPictureTable[kBattleFieldMapCount] = {
    1, 2, 6, 9, 3, 19, 4, 5, 11, 0, 8, 10, 15, 36, 13, 14, 29, 33, 38, 39, 16, 37, 41, 42, 44, 7, 30, 27, 18, 12, 35,
    32, 40, 31, 34, 20, 21, 43, 17, 22, 23, 24, 25, 26, 28,
};
constexpr int kCityTable[kCityMapCycle] = {
    2, 1, 2, 1, 0, 2, 1, 6, 5, 6, 5, 5, 4, 5, 3, 7, 8, 8, 11, 11, 9, 10, 10, 11, 14, 15, 12, 13, 15, 14, 13, 13, 15,
    15, 18, 18, 17, 17, 16, 19,
};
// clang-format on

} // namespace

MapClass GetMapClass(int mapIndex)
{
    if (mapIndex < 0) {
        return MapClass::None;
    }
    if (mapIndex < kFirstSpecialMap) {
        return MapClass::Field;
    }
    if (mapIndex < kFirstCityMap) {
        return MapClass::Special;
    }
    return MapClass::City;
}

int GetFieldNumber(int mapIndex)
{
    return GetMapClass(mapIndex) == MapClass::Field ? kFieldTable[mapIndex] : -1;
}

int GetSpecialNumber(int mapIndex)
{
    return GetMapClass(mapIndex) == MapClass::Special ? mapIndex - kFirstSpecialMap + 1 : -1;
}

int GetCityPictureNumber(int mapIndex)
{
    // Map indices from 48 up have no upper limit and repeat every 40: 48 and 88 both read entry 0,
    // picture 2.
    return GetMapClass(mapIndex) == MapClass::City ? kCityTable[(mapIndex - kFirstCityMap) % kCityMapCycle] : -1;
}

int GetPictureNumber(int mapIndex)
{
    return GetMapClass(mapIndex) == MapClass::Field ? kPictureTable[mapIndex] : -1;
}

MapResourceIds GetMapResourceIds(int mapIndex)
{
    MapResourceIds ids{{-1, -1, -1}, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    switch (GetMapClass(mapIndex)) {
    case MapClass::Field: {
        const int f = GetFieldNumber(mapIndex);
        const int p = GetPictureNumber(mapIndex);
        // The values follow the member order of MapResourceIds, so reordering that struct shifts
        // them silently. Map 0 has f = 2 and p = 1, hence projections 788, 815 and 842, terrain
        // 914 and picture 545.
        ids = {{787 + f - 1, 814 + f - 1, 841 + f - 1},
               759 + f,
               516 + f,
               912 + f,
               678 + f,
               544 + p,
               634 + p,
               589 + p,
               868 + p,
               732 + f,
               705 + f,
               f - 1};
        break;
    }
    case MapClass::Special: {
        const int s = GetSpecialNumber(mapIndex);
        ids = {{72 + s - 1, 75 + s - 1, 78 + s - 1},
               68 + s,
               50 + s,
               83 + s,
               86 + s,
               53 + s,
               59 + s,
               56 + s,
               80 + s,
               65 + s,
               62 + s,
               kFieldCount + s - 1};
        break;
    }
    case MapClass::City: {
        const int c = GetCityPictureNumber(mapIndex);
        ids = {{1041 + c, 1041 + c, 1041 + c}, 1021 + c, -1, 940 + c, -1, 960 + c, 980 + c, -1, 0, 1061 + c, 1000, -1};
        break;
    }
    case MapClass::None:
        break;
    }
    return ids;
}
