#pragma once

#include "strategy/ai/strategy_algo_manager.h"
#include "world/hisaku_ids.h"

class CCity;
class CDistrict;
class CForce;
class CPerson;

constexpr int kHisakuTargetMax = 3;

// The strategies whose mask entry is set, by the priority of their records (the threat one while
// the force is under serious threat), lowest value first; 1 when any is listed.
int ListUsableHisaku(const CForce* force, int* count, const int* mask, int* list);
// Keeps, in list order, at most three strategies whose situational test passes.
void FilterHisakuTargets(const CDistrict* district, int* list, int* count, const CForce* force);
// Up to three strategies worth developing among those whose candidate entry is 0; 1 when any.
int ChooseHisakuTarget(const CDistrict* district, const int* candidates, int* list, int* count);

// The advisor's question about a corps of the player: the tables are built for its force first.
int ChooseHisakuTargetsForDistrict(int district, const int* codes, int* list);

// Marks the cities next to a city of a hostile force that has a scheme facility and officers at
// hand, over all forces.
void MarkFacilityReach(CityTable& reach);

// The tests of single strategies, shared with the decisions.
int HasRecruitableTalentAround(const CPerson* ruler, const CDistrict* district);
int IsRecruitPlanMonth(const CDistrict* district);
int HasPlayerProductionTarget(const CDistrict* district, const CityTable& reach, const CityTable& border, int weaker);
int HasSpareTroops(const CCity* city);
int HasFame(const CForce* force);
int HasHisakuInAnyForm(int hisaku, const CForce* force, int always);
// The strategy-8 test: a player city on the given border within the reach.
int HasPlayerCityInReach(const CityTable& reach, const CityTable& border);
