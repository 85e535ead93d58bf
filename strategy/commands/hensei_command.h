#pragma once

#include <cstdint>

struct CommandReasonText;

constexpr int kOrganisationSlots = 4;

// The force's cities and corps as the organisation dialog edits them and the region map reads
// them in its organisation mode (90 words): per city its old and new corps slot (both -1 for a
// city of another force), per slot its corps (-1 once merged away) and commander's city, the slot
// the ruler commands and the slot clicked cities go to.
struct OrganisationCitySlots {
    int32_t oldSlot = -1;
    int32_t newSlot = -1;
};
struct OrganisationBlock {
    OrganisationCitySlots cities[40];
    int32_t corps[kOrganisationSlots] = {-1, -1, -1, -1};
    int32_t commanderCity[kOrganisationSlots] = {-1, -1, -1, -1};
    int32_t rulerSlot = 0;
    int32_t selectedSlot = 0;
};
static_assert(sizeof(OrganisationBlock) == 90 * sizeof(int32_t));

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
