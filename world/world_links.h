#pragma once

// Derived links: never saved, rebuilt from the records after every scenario load, reset and
// save load.
void RebuildWorldLinks();
void RebuildCityPersonLists();
void RebuildDistrictCityLists();
void RebuildDistrictCaptiveLists();
void RebuildForceDistrictLists();
void RebuildHousePostings();
void RebuildReservedSums();

// City of a living person (through his command record or army); -1 when none or dead.
int GetLivingPersonCityIndex(int personId);

// The event system starts again after a world reset (through the player port).
void RunEventRestartHook();
