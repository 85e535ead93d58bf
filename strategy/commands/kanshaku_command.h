#pragma once

#include "world/person.h"

struct CommandReasonText;

constexpr int kRankChangeCapacity = kPersonCount;

// Officers paired with their new ranks (-1 none): entry i gives rank i to person i.
struct RankChangeList {
    int persons[kRankChangeCapacity];
    int ranks[kRankChangeCapacity];
    int count = 0;
};

// The loyalty a change of rank brings: parameter 292 per level gained (a missing rank is level
// 0); 0 for an officer who draws no salary unless unconditional.
int CalcRankLoyaltyChange(int newRank, int oldRank, int officer, int unconditional);
// The non-ruler officers in the force's cities outside armies: mode 0 those with a rank, mode 1
// all (with unrankedOnly, those without one). ids may be null.
int CountRankCandidates(int force, int mode, int* ids, int unrankedOnly);
int CheckKanshakuAvailable(int district);
CommandReasonText* GetKanshakuReason();
// Carries the list out: the player hears one message that sums it up, then every officer's
// loyalty moves and his rank is set. Ids that name nobody are skipped.
void IssueKanshaku(const RankChangeList* list);
