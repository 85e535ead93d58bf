#pragma once

struct CommandReasonText;

constexpr int kOrganisationSlots = 4;

// The force's cities and corps as the organisation dialog edits them: per city its old and new
// corps slot (-1 for a city of another force), per slot its corps and commander's city.
struct OrganisationBlock {
    int oldSlot[40];
    int newSlot[40];
    int corps[kOrganisationSlots];
    int commanderCity[kOrganisationSlots];
    int rulerSlot = 0;
    int selectedSlot = 0;
};

int CheckHenseiAvailable(int city);
CommandReasonText* GetHenseiReason();
// The block of the city's force, unchanged; 0 when the city or its force is missing.
int FillOrganisationBlock(int city, OrganisationBlock* block);
int IsOrganisationChanged(const OrganisationBlock& block);
// Moves city c into the selected slot (a commander's city brings its whole corps along and
// marks that corps merged away); the ruler corps' commander city never moves.
void MoveCityToSelectedSlot(OrganisationBlock* block, int city);
// The facility results of the moved cities follow them into their new corps.
void MoveCityResults(const OrganisationBlock& block);
// Carries the block out. A city or corps that vanished is skipped, so the rest is still carried
// out and the corps list is always rebuilt.
void ApplyOrganisation(const OrganisationBlock& block);
