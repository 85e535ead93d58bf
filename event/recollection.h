#pragma once

// The recollection at the game's end: up to eight milestones of the player's reign, chosen from
// the world's recollection records and shown oldest first.
constexpr int kRecollectionEntries = 8;
constexpr int kRecollectionMusic = 33;
constexpr int kRecollectionFirstMessage = 5081; // + the kind's category

bool IsRecollectionEligible(int record);
bool IsRecollectionSuperseded(int record);
// -1 when the record's kind is missing or not in use.
int ScoreRecollection(int record);
// The shown list, oldest first; -1 past the count. The count.
int ChooseRecollections(int* out8);
// The year a record's time stands for.
int GetRecollectionYear(int record);
// Chooses and shows the entries; fewer than two show nothing.
void PlayRecollection();
