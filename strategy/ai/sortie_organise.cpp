/*
 * Turns a list of candidate officers and a troop budget into a ready army: who marches, with which
 * troop type and how many men, and what stays in reserve. Officers are picked first, one at a time
 * against a shrinking set of open roles; troop types are then set for those picked, and the budget
 * is divided by officer weight. The order matters, because the later steps index the candidate
 * array as the selection left it. A last pass moves officers who got no troops to the back and
 * carries types and shares along with them.
 */
#include "strategy/ai/sortie_organise.h"

#include <algorithm>
#include <cstdint>

#include "strategy/commands/sortie.h"
#include "world/adjust_param.h"
#include "world/city.h"
#include "world/person.h"
#include "world/person_tables.h"
#include "world/record_bits.h"
#include "world/sort.h"

namespace {

constexpr int kParamLeastTroops = 31;
constexpr int kParamStrongWalls = 95;
constexpr int kParamTroopsPerOfficer = 96;
constexpr int kParamHoldBackLeast = 97;
constexpr int kParamHoldBackPercent = 98;
constexpr int kParamWeightLeadership = 99; // 99-105: the weight terms
// Upper bound on the reserve reported to the caller; troops left beyond it are not reported.
constexpr int kReserveCap = 500'000;

constexpr int kSkillDefender = 10;
constexpr int kSkillSiege = 15;
constexpr int kSkillEngineer = 16;
constexpr int kSkillGuard = 19;

constexpr int kSortCustomValue = 47;
constexpr int kSortPersonId = 0;

constexpr int kTroopTypeRam = 3;
constexpr int kTroopTypeCatapult = 4;

bool IsAttack(int mode)
{
    return mode == kOrganiseAttack || mode == kOrganiseAttackReinforcement;
}

// The mode values are 0, 1, 3 and 4, so a mode of 2 counts as neither attack nor defence.
bool IsDefence(int mode)
{
    return mode == kOrganiseDefence || mode == kOrganiseDefenceReinforcement;
}

// The tactics that suit any battle: 55, 57 to 64 and 66.
bool IsAllRoundTactic(int tactic)
{
    return tactic == 55 || (tactic >= 57 && tactic <= 64) || tactic == 66;
}

// These two numbers are the gaps in the all-round range, so no tactic belongs to both groups.
bool IsWallTactic(int tactic)
{
    return tactic == 56 || tactic == 65;
}

// The defaults double as the answer for a missing person or tactic. Since word20Bits9 is 0 by
// default, tests on it are paired with a test on byte102, which a missing tactic fails.
struct TacticTraits {
    bool exists = false;
    int byte102 = 0;
    int word20Bits9 = 0;
};

TacticTraits ReadTactic(const CPerson* person)
{
    TacticTraits traits;
    const CTactics* tactic = person != nullptr ? GetTacticsTable()->GetTactics(person->GetTacticsIndex()) : nullptr;
    if (tactic != nullptr) {
        CRecordView record(tactic->GetRecord());
        traits.exists = true;
        traits.byte102 = record.SignedByte(102);
        traits.word20Bits9 = int(record.Bits(20, 9, 3));
    }
    return traits;
}

// Needs of the army that are still open. A flag starts true only if the mode and the target call
// for it, and is cleared once a picked officer meets it, so that the next pick is valued for what
// is still lacking.
struct Roles {
    bool wallDefence = false;
    bool wallTactic = false;
    bool siegeNeed = false;
    bool assaultA = false;
    bool assaultB = false;
};

// Open roles are worth powers of two, so one higher role outweighs all lower ones together (16
// against 8+4+2+1). The factor of 400 puts roles ahead of ability as long as ability stays below
// 400. With wallTactic open, a wall-tactic officer of ability 70 rates 16 * 400 + 70 = 6,470,
// while an all-round one of ability 95 gets 2 * 400 + 95 = 895.
int RateCandidate(const CPerson* person, const Roles& roles, bool attack, bool defence, bool strongWalls, bool lastPick)
{
    const TacticTraits tactic = ReadTactic(person);
    if (person == nullptr || !tactic.exists) {
        return 0;
    }
    const int tacticIndex = person->GetTacticsIndex();
    int bonus = 0;
    if (roles.wallDefence && tactic.byte102 < 0) {
        bonus += 32;
    }
    if (roles.wallTactic && IsWallTactic(tacticIndex)) {
        bonus += 16;
    }
    // Engineers earn this bonus only on the final pick, so the earlier places go by the other
    // roles.
    if (roles.siegeNeed && lastPick && person->HasSkill(kSkillEngineer)) {
        bonus += 8;
    }
    if (roles.assaultA && tactic.word20Bits9 == 0 && tactic.byte102 > 0) {
        bonus += 4;
    }
    // Tied to no role flag, so this bonus applies on every pick and is never used up.
    if (IsAllRoundTactic(tacticIndex)) {
        bonus += 2;
    }
    if (roles.assaultB && tactic.byte102 > 0) {
        bonus += 1;
    }
    int rating = std::max(person->GetWarPower(), person->GetLeadership());
    rating += person->HasSkill(kSkillDefender) ? 10 : 0;
    rating += defence && person->HasSkill(kSkillGuard) ? 10 : 0;
    rating += attack && strongWalls && person->HasSkill(kSkillSiege) ? 10 : 0;
    return rating + 400 * bonus;
}

// Mirrors the conditions in RateCandidate; a changed role test has to be changed in both places.
// One officer can fill several roles at once.
void DropFilledRoles(const CPerson* person, Roles* roles, bool lastPick)
{
    const TacticTraits tactic = ReadTactic(person);
    const int tacticIndex = person != nullptr ? person->GetTacticsIndex() : -1;
    if (tactic.byte102 < 0) {
        roles->wallDefence = false;
    }
    if (IsWallTactic(tacticIndex)) {
        roles->wallTactic = false;
    }
    if (lastPick && person != nullptr && person->HasSkill(kSkillEngineer)) {
        roles->siegeNeed = false;
    }
    if (tactic.word20Bits9 == 0 && tactic.byte102 > 0) {
        roles->assaultA = false;
    }
    if (tactic.byte102 > 0) {
        roles->assaultB = false;
    }
}

int ChooseSortieOfficers(int mode, int wanted, const CCity* source, const CCity* target, int* candidates, int count)
{
    const bool attack = IsAttack(mode);
    const bool defence = IsDefence(mode);
    // An unknown target is treated as strongly walled, here and in AssignSortieTroopTypes alike.
    const bool strongWalls = target == nullptr || target->GetDefenseRate() >= GetAdjustParamValue(kParamStrongWalls);
    const bool siegeStock = source->GetRams() > 0 || source->GetCatapults() > 0;
    Roles roles;
    roles.wallDefence = defence && strongWalls;
    roles.wallTactic = defence;
    roles.siegeNeed = attack && strongWalls && siegeStock && wanted > 1;
    roles.assaultA = attack && strongWalls;
    roles.assaultB = attack && strongWalls;
    wanted = std::min(wanted, count);
    static const int kKeys[] = {kSortCustomValue, kSortPersonId};
    static const int kOrders[] = {0, 1};
    for (int i = 0; i < wanted; ++i) {
        const bool lastPick = i == wanted - 1;
        // Ratings are computed afresh in each round because the previous pick may have closed
        // roles. Only the tail from i is rated and sorted, so officers already picked keep their
        // places.
        for (int j = i; j < count; ++j) {
            const CPerson* person = GetPerson(candidates[j]);
            const int rating = RateCandidate(person, roles, attack, defence, strongWalls, lastPick);
            if (person != nullptr) {
                SetPersonSortValue(rating, candidates[j]);
            }
        }
        SortPersonIds(count - i, candidates + i, kKeys, kOrders, 2, -1, nullptr);
        DropFilledRoles(GetPerson(candidates[i]), &roles, lastPick);
    }
    return std::max(wanted, 0);
}

void AssignSortieTroopTypes(int mode, int chosen, const CCity* source, const CCity* target, const int* officers,
                            int* troopTypes)
{
    // Slots past the chosen officers are set to -1, as are those whose person is missing.
    for (int k = 0; k < kSortieSlots; ++k) {
        const CPerson* person = k < chosen ? GetPerson(officers[k]) : nullptr;
        troopTypes[k] = person != nullptr ? person->GetHeikaIndex() : -1;
    }
    const bool siegeStock = source->GetRams() > 0 || source->GetCatapults() > 0;
    const bool weakTarget = target != nullptr && target->GetDefenseRate() < GetAdjustParamValue(kParamStrongWalls);
    // Only the main attack brings a siege engine, and only with at least two officers, so one is
    // never sent with the engine alone.
    if (mode != kOrganiseAttack || !siegeStock || chosen < 2 || weakTarget) {
        return;
    }
    // The siege engine goes to an engineer first, then to the one with the least war.
    int best = -1;
    // With engineers of war 80 and 60 and another officer of war 30, the engineer of war 60 gets
    // the engine. Equal war falls to the smaller id.
    for (int k = 0; k < chosen; ++k) {
        const CPerson* person = GetPerson(officers[k]);
        if (person == nullptr) {
            continue;
        }
        const CPerson* current = best >= 0 ? GetPerson(officers[best]) : nullptr;
        if (current == nullptr) {
            best = k;
            continue;
        }
        const bool engineer = person->HasSkill(kSkillEngineer);
        const bool currentEngineer = current->HasSkill(kSkillEngineer);
        if (engineer != currentEngineer) {
            best = engineer ? k : best;
        } else if (person->GetWarPower() != current->GetWarPower()) {
            best = person->GetWarPower() < current->GetWarPower() ? k : best;
        } else if (officers[k] < officers[best]) {
            best = k;
        }
    }
    if (best >= 0) {
        troopTypes[best] = source->GetCatapults() > 0 ? kTroopTypeCatapult : kTroopTypeRam;
    }
}

// Troops kept out of the sharing. The outer minimum protects the army: with 5,000 per officer, a
// least of 3,000 and 10 percent, a budget of 20,000 holds back 3,000, but one of 6,000 holds back
// only 1,000. Reinforcement modes have no least amount, just the percentage.
int CalcSortieHoldBack(int budget, int mode)
{
    const int least =
        mode == kOrganiseAttack || mode == kOrganiseDefence ? GetAdjustParamValue(kParamHoldBackLeast) : 0;
    // Widened to 64 bits because budget times percent can exceed an int before the division.
    const int percent = int(int64_t(budget) * GetAdjustParamValue(kParamHoldBackPercent) / 100);
    return std::min(std::max(0, budget - GetAdjustParamValue(kParamTroopsPerOfficer)), std::max(percent, least));
}

// Serves the officers one by one; returns the budget left, the number served in *served.
int ShareSortieTroops(int budget, int holdBack, int chosen, const int* officers, int* troops, bool attack, int* served)
{
    int weights[kSortieSlots] = {};
    bool done[kSortieSlots] = {};
    for (int k = 0; k < chosen; ++k) {
        weights[k] = RateSortieWeight(officers[k], attack);
        troops[k] = 0;
    }
    const int least = GetAdjustParamValue(kParamLeastTroops);
    *served = 0;
    // Shares are recalculated each round from the remaining budget and the remaining weights.
    // Serving capped officers first lets their surplus flow to the rest: with 10,000 to share, no
    // hold-back, weights 100 and 300 and a maximum of 5,000 for the second, he takes 5,000 instead
    // of 7,500 and the first then gets 5,000 instead of 2,500.
    for (int round = 0; round < chosen; ++round) {
        int64_t total = 0;
        for (int k = 0; k < chosen; ++k) {
            total += done[k] ? 0 : weights[k];
        }
        int pick = -1;
        bool pickCapped = false;
        int64_t pickShare = 0;
        for (int k = 0; k < chosen; ++k) {
            if (done[k]) {
                continue;
            }
            // If the remaining weights add up to zero, the share is 0 and the officer is given the
            // least amount.
            const int64_t share = total != 0 ? int64_t(weights[k]) * (budget - holdBack) / total : 0;
            const CPerson* person = GetPerson(officers[k]);
            const int maximum = person != nullptr ? person->GetMaxCommandTroops() : 0;
            const bool capped = share > maximum;
            // The capped first; among equals the smallest weight, then the smallest id.
            bool better = pick < 0;
            if (!better && capped != pickCapped) {
                better = capped;
            } else if (!better && weights[k] != weights[pick]) {
                better = weights[k] < weights[pick];
            } else if (!better) {
                better = officers[k] < officers[pick];
            }
            if (better) {
                pick = k;
                pickCapped = capped;
                pickShare = share;
            }
        }
        const CPerson* person = GetPerson(officers[pick]);
        const int maximum = person != nullptr ? person->GetMaxCommandTroops() : 0;
        // Rounded down to full hundreds, so 2,750 becomes 2,700; the remainder stays in the budget
        // for later rounds.
        int amount = int(std::min<int64_t>(pickShare / 100 * 100, maximum));
        amount = std::max(amount, least);
        done[pick] = true;
        // Tested against the whole budget, so least amounts may draw on the hold-back. The first
        // officer who can't be paid ends the sharing for everyone still waiting.
        if (budget - amount < 0) {
            break;
        }
        budget -= amount;
        troops[pick] = amount;
        ++*served;
    }
    return budget;
}

} // namespace

int RateSortieWeight(int personId, bool attack)
{
    const CPerson* person = GetPerson(personId);
    if (person == nullptr) {
        return 0;
    }
    int weight = person->GetLeadership() * GetAdjustParamValue(kParamWeightLeadership) +
                 person->GetWarPower() * GetAdjustParamValue(100) +
                 person->GetIntelligence() * GetAdjustParamValue(101);
    weight += IsAllRoundTactic(person->GetTacticsIndex()) ? GetAdjustParamValue(102) : 0;
    weight += person->HasSkill(kSkillDefender) ? GetAdjustParamValue(103) : 0;
    weight += person->HasSkill(kSkillGuard) ? GetAdjustParamValue(104) : 0;
    weight += attack && person->HasSkill(kSkillSiege) ? GetAdjustParamValue(105) : 0;
    return weight;
}

void OrganiseSortieAutomatically(int mode, int* wanted, int sourceCity, int targetCity, int* candidates,
                                 int candidateCount, int budget, int* troopTypes, int* troops, int* reserve)
{
    const CCity* source = GetCity(sourceCity);
    if (source == nullptr || wanted == nullptr || candidates == nullptr) {
        return;
    }
    const CCity* target = GetCity(targetCity);
    const int chosen = std::min(
        ChooseSortieOfficers(mode, std::min(*wanted, kSortieSlots), source, target, candidates, candidateCount),
        kSortieSlots);
    AssignSortieTroopTypes(mode, chosen, source, target, candidates, troopTypes);
    const int holdBack = CalcSortieHoldBack(budget, mode);
    int shares[kSortieSlots] = {};
    int served = 0;
    const int left = ShareSortieTroops(budget, holdBack, chosen, candidates, shares, IsAttack(mode), &served);
    // Officers left without troops (the budget ran out) move behind the served ones, so the first
    // *wanted slots are exactly the officers who march.
    int order[kSortieSlots] = {};
    int n = 0;
    // The slot is always written, but n advances only for a served officer, so the next one
    // overwrites an unserved entry. Shares of 3,000, 0 and 2,000 give the order 0, 2, then 1 from
    // the second loop.
    for (int k = 0; k < chosen; ++k) {
        order[n] = k;
        n += shares[k] > 0 ? 1 : 0;
    }
    for (int k = 0; k < chosen; ++k) {
        if (shares[k] <= 0) {
            order[n++] = k;
        }
    }
    int officers[kSortieSlots] = {};
    int types[kSortieSlots] = {};
    // Copied out first, since reordering candidates and troopTypes in place would overwrite
    // entries still to be read.
    for (int k = 0; k < chosen; ++k) {
        officers[k] = candidates[order[k]];
        types[k] = troopTypes[order[k]];
    }
    for (int k = 0; k < chosen; ++k) {
        candidates[k] = officers[k];
    }
    for (int k = 0; k < kSortieSlots; ++k) {
        troopTypes[k] = k < served ? types[k] : -1;
        troops[k] = k < served ? shares[order[k]] : 0;
    }
    *wanted = served;
    if (reserve != nullptr) {
        *reserve = mode == kOrganiseAttack || mode == kOrganiseDefence ? std::min(std::max(left, 0), kReserveCap) : 0;
    }
}
