#pragma once

struct CommandReasonText;

int CheckNewCorpsAvailable(int force);
CommandReasonText* GetNewCorpsReason();
int CheckCorpsSettingsAvailable(int force);
CommandReasonText* GetCorpsSettingsReason();
// The cities a new corps may be formed of (the ruler's corps for the player, every corps for
// the others): no governor, or one who commands no corps. ids may be null.
int CollectNewCorpsCandidates(int force, int* ids);
// The city leaves its corps' list and joins the given corps' list.
void MoveCityToCorps(int corps, int city);
// The first corps slot owned by no force, set up empty for the force (no commander, no supplies,
// free conquest, no transport, every permission); -1 when all 40 slots are owned.
int TakeScratchCorps(int force);
