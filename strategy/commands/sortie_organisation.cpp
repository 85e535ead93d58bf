/*
 * Builds an army from a list of candidate officers: it picks the commanders, gives them troop
 * types, then deals the troop budget among them. OrganiseSortieAutomatically runs these steps in
 * that order, because types and shares are indexed by the places the choice leaves in the
 * candidate array. That array is sorted in place, with each officer's score parked in a per-person
 * sort value that the sort reads back. Officers who end up without troops are moved behind the
 * served ones, so a caller reads just the first *wanted places. Thresholds and weights come from
 * the adjust parameters by number.
 */
#include "strategy/commands/sortie_organisation.h"

#include <algorithm>
#include <array>

#include "world/adjust_param.h"
#include "world/city.h"
#include "world/person.h"
#include "world/person_tables.h"
#include "world/sort.h"

namespace {

constexpr int kReserveCap = 500'000;
constexpr int kTroopStep = 100;
constexpr int kTroopTypeRam = 3;
constexpr int kTroopTypeCatapult = 4;

int P(int n)
{
    return GetAdjustParamValue(n);
}

bool IsAssaultTactic(int t)
{
    return t == 55 || (t >= 57 && t <= 64) || t == 66;
}

// Takes the two numbers that IsAssaultTactic leaves out of 55 to 66, so a tactic never counts as
// both.
bool IsWallTactic(int t)
{
    return t == 56 || t == 65;
}

struct TacticView {
    bool exists = false;
    int index = -1;
    int wallByte = 0; // signed byte 102
    int kindBits = 0; // word 20 bits 9-11
};

TacticView TacticOf(const CPerson* p)
{
    TacticView v;
    const CTactics* t = p == nullptr ? nullptr : GetTacticsTable()->GetTactics(p->GetTacticsIndex());
    if (t == nullptr) {
        return v;
    }
    v.exists = true;
    v.index = p->GetTacticsIndex();
    v.wallByte = t->GetSiegeModifier();
    v.kindBits = t->GetTarget();
    return v;
}

// The roles the army still lacks. A pick who fills one switches it off, so the next seat is scored
// without that bonus and a different strength can win it.
struct Roles {
    bool wallDefence = false;
    bool wallDefenceTactic = false;
    bool siegeNeed = false;
    bool assaultA = false;
    bool assaultB = false;
};

int ChooseSortieOfficers(int mode, int wanted, const CCity* source, const CCity* target, int* candidates, int count)
{
    const bool attack = mode == kOrganiseAttack || mode == kOrganiseAttackReinforcement;
    const bool defence = mode == kOrganiseDefence || mode == kOrganiseDefenceReinforcement;
    // A missing target counts as strongly walled, so the wall roles stay open.
    const bool strongWalls = target == nullptr || target->GetDefenseRate() >= P(95);
    const bool siegeStock = source->GetRams() > 0 || source->GetCatapults() > 0;
    Roles roles;
    roles.wallDefence = defence && strongWalls;
    roles.wallDefenceTactic = defence;
    roles.siegeNeed = attack && strongWalls && siegeStock && wanted > 1;
    roles.assaultA = attack && strongWalls;
    roles.assaultB = attack && strongWalls;
    wanted = std::min(wanted, count);
    for (int i = 0; i < wanted; ++i) {
        const bool last = i == wanted - 1;
        for (int j = i; j < count; ++j) {
            const CPerson* p = GetPerson(candidates[j]);
            const TacticView t = TacticOf(p);
            int value = 0;
            if (p != nullptr && t.exists) {
                int bonus = 0;
                bonus += roles.wallDefence && t.wallByte < 0 ? 32 : 0;
                bonus += roles.wallDefenceTactic && IsWallTactic(t.index) ? 16 : 0;
                bonus += roles.siegeNeed && last && p->HasSkill(16) ? 8 : 0;
                bonus += roles.assaultA && t.kindBits == 0 && t.wallByte > 0 ? 4 : 0;
                bonus += IsAssaultTactic(t.index) ? 2 : 0;
                bonus += roles.assaultB && t.wallByte > 0 ? 1 : 0;
                // The bonuses are powers of two times 400, so one higher role outweighs all lower
                // ones together: 32 against 16+8+4+2+1 = 31. Ability decides between equal roles
                // as long as it stays below 400: an assault tactic with ability 80 scores 2 x 400
                // + 80 = 880 and beats ability 100 without one. An officer without a tactic keeps
                // the value 0.
                value = std::max(p->GetWarPower(), p->GetLeadership()) + (p->HasSkill(10) ? 10 : 0) +
                        (defence && p->HasSkill(19) ? 10 : 0) + (attack && strongWalls && p->HasSkill(15) ? 10 : 0) +
                        400 * bonus;
            }
            SetPersonSortValue(value, candidates[j]);
        }
        const int keys[2] = {kPersonKeyCustomValue, kPersonKeyId};
        const int orders[2] = {0, 1};
        // Sorts just the places from i on, so officers picked in earlier rounds keep their seats;
        // the id breaks ties.
        SortPersonIds(count - i, candidates + i, keys, orders, 2, -1, nullptr);
        const CPerson* pick = GetPerson(candidates[i]);
        const TacticView t = TacticOf(pick);
        if (t.exists) {
            roles.wallDefence = roles.wallDefence && !(t.wallByte < 0);
            roles.wallDefenceTactic = roles.wallDefenceTactic && !IsWallTactic(t.index);
            roles.assaultA = roles.assaultA && !(t.kindBits == 0 && t.wallByte > 0);
            roles.assaultB = roles.assaultB && !(t.wallByte > 0);
        }
        if (last && pick != nullptr && pick->HasSkill(16)) {
            roles.siegeNeed = false;
        }
    }
    return std::max(0, wanted);
}

void AssignSortieTroopTypes(int mode, int chosen, const CCity* source, const CCity* target, const int* officers,
                            int* troopTypes)
{
    for (int k = 0; k < kSortieOrganisationSlots; ++k) {
        const CPerson* p = k < chosen ? GetPerson(officers[k]) : nullptr;
        troopTypes[k] = p == nullptr ? -1 : p->GetHeikaIndex();
    }
    const bool siegeStock = source->GetRams() > 0 || source->GetCatapults() > 0;
    // Engines go to the main attack army alone, and only with two or more officers, so that
    // somebody still leads his own troop type. A missing target passes the wall test here too.
    if (mode != kOrganiseAttack || !siegeStock || chosen < 2 ||
        (target != nullptr && target->GetDefenseRate() < P(95))) {
        return;
    }
    std::array<int, kSortieOrganisationSlots> order{};
    const int n = std::min(chosen, kSortieOrganisationSlots);
    std::copy(officers, officers + n, order.begin());
    // Works on a copy, because officers and troopTypes must stay aligned by index. Holders of
    // skill 16 come first, then the lower war power, so the engines cost the army its weaker
    // fighter.
    const int keys[3] = {kPersonKeyHasSkill16, kPersonKeyWarPower, kPersonKeyId};
    const int orders[3] = {0, 1, 1};
    SortPersonIds(n, order.data(), keys, orders, 3, -1, nullptr);
    for (int k = 0; k < n; ++k) {
        if (officers[k] == order[0]) {
            troopTypes[k] = source->GetCatapults() > 0 ? kTroopTypeCatapult : kTroopTypeRam;
        }
    }
}

// Serves the officers their shares; returns how many were served, troops per chosen slot.
int ShareSortieTroops(int* budget, int holdBack, int chosen, const int* officers, bool attack, int* troops)
{
    std::array<int, kSortieOrganisationSlots> weight{};
    std::array<bool, kSortieOrganisationSlots> served{};
    for (int k = 0; k < chosen; ++k) {
        weight[size_t(k)] = RateSortieWeight(officers[k], attack);
        troops[k] = 0;
    }
    int count = 0;
    // Serves one officer per round and works out the other shares again from what is left, so
    // troops a capped officer cannot take pass to the rest. With 20000 troops, 2000 held back,
    // weights 100 and 200 and a cap of 5000 on the first, he is due 6000 and gets 5000; the second
    // then gets 15000 - 2000 = 13000.
    for (int round = 0; round < chosen; ++round) {
        int64_t w = 0;
        for (int k = 0; k < chosen; ++k) {
            w += served[size_t(k)] ? 0 : weight[size_t(k)];
        }
        int pick = -1;
        bool pickCapped = false;
        int pickShare = 0;
        for (int k = 0; k < chosen; ++k) {
            if (served[size_t(k)]) {
                continue;
            }
            const CPerson* p = GetPerson(officers[k]);
            const int cap = p == nullptr ? 0 : std::max(0, p->GetMaxCommandTroops());
            int share = w == 0 ? 0 : int(int64_t(weight[size_t(k)]) * (*budget - holdBack) / w);
            const bool capped = share > cap;
            share = std::min(share, cap);
            // Served last of the order: a capped officer first, the smallest weight, the smallest id.
            const bool better =
                pick == -1 || (capped && !pickCapped) ||
                (capped == pickCapped && (weight[size_t(k)] < weight[size_t(pick)] ||
                                          (weight[size_t(k)] == weight[size_t(pick)] && officers[k] < officers[pick])));
            if (better) {
                pick = k;
                pickCapped = capped;
                pickShare = share;
            }
        }
        const CPerson* p = GetPerson(officers[pick]);
        const int cap = p == nullptr ? 0 : std::max(0, p->GetMaxCommandTroops());
        // The floor of parameter 31 is applied last, so it wins over the rounding and the cap, and
        // it may be paid out of the held-back troops.
        const int amount = std::max(std::min(pickShare / kTroopStep * kTroopStep, cap), P(31));
        *budget -= amount;
        served[size_t(pick)] = true;
        // The share cannot be paid, so it is given back; this officer and those not yet served
        // stay at 0 troops.
        if (*budget < 0) {
            *budget += amount;
            break;
        }
        troops[pick] = amount;
        ++count;
    }
    return count;
}

} // namespace

// The first limit leaves parameter 96 troops to deal whenever the budget has them. If parameters
// 96, 97 and 98 were 3000, 1000 and 20, a budget of 10000 would hold back 2000, and one of 3500
// only 500.
int CalcSortieHoldBack(int budget, int mode)
{
    const int floor = mode == kOrganiseAttack || mode == kOrganiseDefence ? P(97) : 0;
    return std::min(std::max(0, budget - P(96)), std::max(int(int64_t(budget) * P(98) / 100), floor));
}

int RateSortieWeight(int person, bool attack)
{
    const CPerson* p = GetPerson(person);
    if (p == nullptr) {
        return 0;
    }
    return p->GetLeadership() * P(99) + p->GetWarPower() * P(100) + p->GetIntelligence() * P(101) +
           (IsAssaultTactic(p->GetTacticsIndex()) ? P(102) : 0) + (p->HasSkill(10) ? P(103) : 0) +
           (p->HasSkill(19) ? P(104) : 0) + (attack && p->HasSkill(15) ? P(105) : 0);
}

void OrganiseSortieAutomatically(int mode, int* wanted, const CCity* source, const CCity* target, int* candidates,
                                 int candidateCount, int budget, int* troopTypes, int* troops, int* reserve)
{
    if (source == nullptr || wanted == nullptr) {
        return;
    }
    const bool attack = mode == kOrganiseAttack || mode == kOrganiseAttackReinforcement;
    // The work arrays have six places, so a larger wish is cut here before anything indexes them.
    const int want = std::min(*wanted, kSortieOrganisationSlots);
    const int chosen = want < 1 ? 0 : ChooseSortieOfficers(mode, want, source, target, candidates, candidateCount);
    AssignSortieTroopTypes(mode, chosen, source, target, candidates, troopTypes);
    const int holdBack = CalcSortieHoldBack(budget, mode);
    int remaining = budget;
    std::array<int, kSortieOrganisationSlots> shares{};
    ShareSortieTroops(&remaining, holdBack, chosen, candidates, attack, shares.data());
    // The served officers keep their places at the front, in the order they were chosen.
    int served = 0;
    // Officers and types are swapped together to stay paired. Shares of 3000, 0 and 2000 move the
    // third officer to place 1, and *wanted becomes 2.
    for (int k = 0; k < chosen; ++k) {
        if (shares[size_t(k)] <= 0) {
            continue;
        }
        std::swap(candidates[served], candidates[k]);
        std::swap(troopTypes[served], troopTypes[k]);
        troops[served] = shares[size_t(k)];
        ++served;
    }
    for (int k = served; k < kSortieOrganisationSlots; ++k) {
        troops[k] = 0;
        troopTypes[k] = -1;
    }
    *wanted = served;
    // Only the main armies keep the undealt troops as a reserve; a reinforcement reports 0 and its
    // remainder is not handed back here.
    if (reserve != nullptr) {
        *reserve = mode == kOrganiseAttack || mode == kOrganiseDefence ? std::min(remaining, kReserveCap) : 0;
    }
}
