#pragma once

// The travel phase's reports of the player's ruler corps: every move, return and transport that
// arrived or turned back is added, and each block becomes one message at the phase's end.

constexpr int kSummaryListedCities = 4;
constexpr int kSummaryBlocks = 4;

struct SummaryBlock {
    int used = 0;
    int cityFlags[40] = {};
    int cities[kSummaryListedCities] = {-1, -1, -1, -1};
    int counts[kSummaryListedCities] = {};
    int firstOfficer = -1;
    int cityCount = 0; // distinct destinations, also beyond the four listed
    int total = 0;
    int sums[3] = {}; // transports: troops, rams, catapults
};

// Blocks: 0 the ruler's party arrived, 1 others arrived, 2 the ruler's party turned back, 3 others
// turned back.
struct MoveSummary {
    int reporter = -1; // the ruler; -1 while nothing was added
    SummaryBlock blocks[kSummaryBlocks];
};

MoveSummary& GetMoveSummary();
MoveSummary& GetTransportSummary();
void ResetTravelSummaries();
void AddMoveSummary(int person, int city, int turnedBack);
void AddTransportSummary(int person, int city, int troops, int rams, int catapults, int turnedBack);
// One message per used block; nothing when nothing was added.
void FlushMoveSummary();
void FlushTransportSummary();
