#pragma once

#include <string>

struct BattleOrderQueue;

// The checks' champions: the own one is sent at the other's, as a player sends him, so that the two
// meet and fight a single combat. champions holds the two slots (-1 before they are chosen). Each
// returns the duel results so far.
//
// SendChampionAtRival chooses each side's boldest officer in the field, on the first call.
int SendChampionAtRival(int ownSide, int champions[2]);
// SendChampionsWhereTheyMeet waits for two units whose leaders may duel and are bold enough to, one
// of them sent at the other (the lowest such pair by slot, so both ends of a match choose alike on
// the same tick), and keeps those two at each other; a champion that leaves the field before a duel
// is chosen again.
int SendChampionsWhereTheyMeet(int ownSide, int champions[2]);

// The records of one kind in a ring, one line each.
std::string RingRecords(const BattleOrderQueue* q, int ring, int kind);
// The challenges of both rings and the duel results, as the battle's queues hold them now.
std::string DuelRecordsText();
