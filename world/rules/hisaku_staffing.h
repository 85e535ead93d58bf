/*
 * Declares the rules for staffing secret plans, rating the officers who carry them out and
 * estimating research. Persons, forces, plans and cities are passed as plain int indexes, and most
 * calls with several results write them through pointers the caller supplies. SkillCoverState is
 * the working record shared by the staffing check and the listing of missing skills.
 */
#pragma once

class CForce;
class CTechnology;

// Secret plan staffing (which officers can develop a plan), execution ratings and research
// estimates.
struct SkillCoverState {
    int flags = 0; // 1 feasibility, 2 record missing sets, 4 track best coverage
    int officerCount = 0;
    int skillCount = 0;
    int assignmentCount = 0;
    // Room for 20 pairs, so assignmentCount must stay within 0 to 20.
    int assignments[20][2] = {};
    int bestCoverage = 0;
    int missingSetCount = 0;
    // Holds at most 4 sets of 20 entries; missingSetCount may not pass 4.
    int missingSets[4][20] = {};
    int missingFlags[20] = {};
};

int CanStaffHisaku(const int* officers, int count, int plan);
int CheckHisakuStaffing(int plan, SkillCoverState* state, const int* officers, int count);
void ListMissingHisakuSkills(SkillCoverState* state, int* outCount, int* outSkills, const int* officers, int count,
                             int plan);
void CountHisakuSkillNeeds(int* counts, int plan);
int GetHisakuDevelopMonths(int plan, int ability);
int GetAverageIntelligence(const int* persons, int count);
int GetHisakuAptitude(int personId);
int GetHisakuSuccessRate(int personId);
int EstimateResearch(int* months, int* ok, int* threshold, const int* researchers, int city, int technology);
int GetForceRequiredAbility(int technology, int force);
// The same for the objects; 0 when either is missing.
int GetForceRequiredAbility(const CTechnology* technology, const CForce* force);
int RateHisakuOfficer(int force, int officer, int role, int* turns, int* rate, int* cost);
int FindCompatibleUndiscoveredPerson(int force);
int FindLurableEnemyOfficer(int force);
void AssignHisakuRole(const int* roles, int officer, int district, int force, int* role, int mode);
void PickHisakuOfficers(int district, int* roles, int choiceKey, int* count, int* ids, int* turns, int* rates,
                        int* costs);
