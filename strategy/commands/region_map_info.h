#pragma once

#include <cstdint>

// The information panel beside the region map: label/value rows in fixed blocks, one block per
// mode, filled for the city under the cursor; and the legend boxes that explain the map's colours.
constexpr int kRegionMapRowCount = 67;
constexpr int kRegionMapLegendRowCap = 4;
constexpr int kRegionMapOverviewIconCount = 7;
constexpr int kRegionMapFirstIconRow = 55;

enum RegionMapMode : int {
    kRegionMapForces = 0,
    kRegionMapCorps = 1,
    kRegionMapDiplomacy = 2,
    kRegionMapCities = 3,
    kRegionMapOrganisation = 4,
    kRegionMapHisakuArea = 6,
    kRegionMapOverview = 7,
};

struct RegionMapRow {
    char label[64] = {};
    char value[96] = {};
};

// The badges under the city rows (modes 3 and 4).
struct RegionMapBadges {
    bool capital = false;
    bool frontLine = false;
    bool cutOff = false;
    bool emperor = false;
};

struct RegionMapPanel {
    RegionMapRow rows[kRegionMapRowCount];
    char heading[96] = {};
    RegionMapBadges badges;
    // The overview's icons on rows 55 to 61: the force whose strategy each row names, -1 hidden.
    int iconForce[kRegionMapOverviewIconCount] = {-1, -1, -1, -1, -1, -1, -1};
};

// The first and last row of the mode's block (mode 7: tab 0 cities, 1 forces); 0 for a mode without.
int GetRegionMapRowBlock(int mode, int tab, int* first, int* last);
// The rows of the mode with their labels and empty values (the heading of mode 6 names the shown
// secret strategy).
void InitRegionMapPanel(RegionMapPanel* panel, int mode, int tab, int shownHisaku);
// Clears the values and refills them for the city (-1: none); pickedCity is the city last picked on
// the map (the diplomacy view looks from its force).
void FillRegionMapPanel(RegionMapPanel* panel, int mode, int tab, int city, int pickedCity);
// The overview's rows 55 to 61 from the map's marks (the ruler cities of the forces whose active
// strategy reaches the city under the cursor): a row per strategy, the seventh a count of the rest.
void FillOverviewStrategyRows(RegionMapPanel* panel, const int32_t* markedCities);

struct RegionMapLegendRow {
    char label[64] = {};
    int firstImage = 0;
    int secondImage = 0;
    uint32_t colour = 0;
};
struct RegionMapLegend {
    char title[32] = {};
    RegionMapLegendRow rows[kRegionMapLegendRowCap];
    int rowCount = 0;
    int separators = 0; // drawn below rows
    int width = 0;
    int height = 0;
};
// The legend of the mode (corps of the player's force, diplomacy, effects); 0 for a mode without.
int BuildRegionMapLegend(int mode, RegionMapLegend* legend);
