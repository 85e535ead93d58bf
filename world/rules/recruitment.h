#pragma once

#include "world/person.h"

// Recruitment, captives offered to a new ruler, persons at hand and a force's strategist.

int IsHistoricallyBoundToForce(int force, int personId);
int IsPersonAtHand(int personId, int allowBusy, int excludeSpecial);
// The city's serving persons at hand, in list order; ids may be null.
void CollectCityAvailablePersons(int city, int* ids, int* count, int allowBusy, int excludeSpecial);
// The same into a caller's array of `capacity` ids: never writes past it; the count written.
int CollectCityAvailablePersonsUpTo(int city, int* ids, int capacity, int allowBusy, int excludeSpecial);
void CollectCityHisakuDevelopers(int city, int* ids, int* count);
void CollectAvailablePersonsOfDistrict(int district, int* count, int* ids);
int GetDistrictAdvisor(int district);
int GetForceAdvisorId(int force);
// 1 on success; score -255 never, 255 always. design -1 for none.
int CheckRecruitSuccess(int target, int recruiter, int* score, int design, int captiveRule);
int CollectRecruitCandidates(int cityIndex, int* out, int recruitingForce, int withNeighbours, int strict);
int CollectCityWithOwnNeighbours(int cityIndex, int* out, int withNeighbours);
void CalcCityGuardBonus(int cityIndex, int* guard, int* insight);
// After a city is taken: its captives are offered to the new ruler. The player's choice comes
// from the player port (the chosen ones first, their count out); none: nobody is chosen.
void OfferCaptivesToJoin(int cityIndex);
