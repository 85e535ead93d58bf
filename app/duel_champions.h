#pragma once

#include <string>

struct BattleOrderQueue;

// The checks' champions: the own one is sent at the other's, as a player sends him, so that the two
// meet and fight a single combat. champions holds the two slots (-1 before they are chosen): each
// side's boldest officer in the field, chosen on the first call. Returns the duel results so far.
int SendChampionAtRival(int ownSide, int champions[2]);

// The records of one kind in a ring, one line each.
std::string RingRecords(const BattleOrderQueue* q, int ring, int kind);
// The challenges of both rings and the duel results, as the battle's queues hold them now.
std::string DuelRecordsText();
