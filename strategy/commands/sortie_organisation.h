#pragma once

class CCity;

constexpr int kSortieOrganisationSlots = 6;

enum SortieOrganisationMode : int {
    kOrganiseAttack = 0,
    kOrganiseAttackReinforcement = 1,
    kOrganiseDefence = 3,
    kOrganiseDefenceReinforcement = 4,
};

// Composes an army from the candidates: up to *wanted commanders chosen greedily with role
// bonuses, their troop types and shares of the budget, and the reserve. The candidates are
// reordered with the chosen first; *wanted becomes the number who received troops. Nothing at
// all without a source city.
void OrganiseSortieAutomatically(int mode, int* wanted, const CCity* source, const CCity* target, int* candidates,
                                 int candidateCount, int budget, int* troopTypes, int* troops, int* reserve);

int CalcSortieHoldBack(int budget, int mode);
int RateSortieWeight(int person, bool attack);
