#pragma once

#include "strategy/commands/kensaku.h"

class CDistrict;

// The officers a council would put on the force's active strategy, as `PickHisakuOfficers` lists
// them for a corps: who, how he would carry it (kKensakuCarryOut, Prolong, Strengthen), its chance,
// amount and gold.
struct HisakuCandidates {
    int officers[kKensakuCandidates] = {-1, -1, -1};
    int states[kKensakuCandidates] = {-1, -1, -1};
    int amounts[kKensakuCandidates] = {};
    int chances[kKensakuCandidates] = {};
    int costs[kKensakuCandidates] = {};
    int count = 0;
};

// Lists the corps' candidates (seeded with the month's draw); their number.
int ListHisakuCandidates(const CDistrict* district, HisakuCandidates& c);
// Higher chance, then (with the amount key) higher amount, then the later service start, then the
// lower id; a missing officer never wins.
bool IsBetterHisakuCandidate(int i, int best, const HisakuCandidates& c, bool useAmount);
// The best candidate of the state whose cost is within the gold; -1 none.
int BestHisakuCandidate(const HisakuCandidates& c, int state, int gold, bool useAmount);
// Whether some officer serving in the corps' cities holds the strategy's key skill; never for a
// strategy without one (or without a record).
bool DistrictHasHisakuSkill(const CDistrict* district, int strategy);
// Hands candidate i to the council's carry-out; nothing when his officer is missing.
void ProposeHisakuCandidate(const HisakuCandidates& c, int i);
