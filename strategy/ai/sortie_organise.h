#pragma once

// Modes of the automatic organisation: which side the army fights for.
enum SortieOrganiseMode : int {
    kOrganiseAttack = 0,
    kOrganiseAttackReinforcement = 1,
    kOrganiseDefence = 3,
    kOrganiseDefenceReinforcement = 4,
};

// Chooses up to *wanted officers from the candidates (reordered in place, the chosen first), gives
// each a troop type and a share of the budget, and names the reserve. troopTypes and troops hold six
// entries; on return *wanted is the number of officers who received troops. Nothing at all happens
// without a source city.
void OrganiseSortieAutomatically(int mode, int* wanted, int sourceCity, int targetCity, int* candidates,
                                 int candidateCount, int budget, int* troopTypes, int* troops, int* reserve);

// An officer's weight in the share of the troops; 0 for no person.
int RateSortieWeight(int person, bool attack);
