/*
 * Checks whether officers can cover the skills a plan needs, estimates durations, rates and costs,
 * and picks up to three officers for a force's active plan. The skill check is a backtracking
 * search that leaves its findings in a SkillCoverState, which the missing-skill listing runs
 * through twice. Picking gathers the available persons of a district's cities, ranks them, gives
 * each a role and then rates them, in that order, because the rating depends on the role.
 * Thresholds come from the adjust parameters, and a plan that is absent or invalid ends a
 * calculation early.
 */
#include "world/rules/hisaku_staffing.h"

#include <algorithm>
#include <array>
#include <vector>

#include "world/adjust_param.h"
#include "world/game_data.h"
#include "world/hisaku_ids.h"
#include "world/person.h"
#include "world/random.h"
#include "world/rules/force_end.h"
#include "world/rules/negotiation.h"
#include "world/rules/recruitment.h"
#include "world/sort.h"

namespace {

int P(int index)
{
    return GetAdjustParamValue(index);
}

// Folds an absent plan and an invalid one into null, so callers need a single test.
const CHisaku* Plan(int plan)
{
    const CHisaku* h = GetGameData()->GetHisaku(plan);
    return h != nullptr && h->IsValid() ? h : nullptr;
}

CRecordView View(const CObject* object)
{
    return CRecordView(object->GetRecord());
}

// Words 18 to 20 each name one skill, with -1 for an unused slot. Duplicates are kept: a plan
// naming the same skill twice needs two officers who have it.
std::vector<int> RequiredSkills(const CHisaku* h)
{
    std::vector<int> skills;
    for (int w = 18; w <= 20; ++w) {
        const int s = int(View(h).Word(w));
        if (s != -1) {
            skills.push_back(s);
        }
    }
    return skills;
}

// The unsigned comparison also rejects negative skill numbers, so a skill outside 0-19 counts as
// not held.
bool HasSkill(int officer, int skill)
{
    const CPerson* p = GetPerson(officer);
    return p != nullptr && unsigned(skill) < 20u && p->HasSkill(skill);
}

// Tries to give each remaining skill to a different officer, starting at index i with a officers
// left. An officer covers at most one skill. The result is true as soon as nothing remains, and
// the state's skillCount must be set before the first call.
bool Search(SkillCoverState& st, const std::vector<int>& officers, size_t i, int a, std::vector<int> remaining)
{
    const int r = int(remaining.size());
    // With flags exactly 1 a branch with fewer officers than skills is dropped at once. The passes
    // with flags 5 and 3 must not take this shortcut, because they need to visit incomplete
    // branches.
    if (st.flags == 1 && a < r) {
        return false;
    }
    if ((st.flags & 4) != 0) {
        st.bestCoverage = std::max(st.bestCoverage, st.skillCount - r);
    }
    if (a > 0) {
        if (remaining.empty()) {
            return true;
        }
        for (size_t k = 0; k < remaining.size(); ++k) {
            if (!HasSkill(officers[i], remaining[k])) {
                continue;
            }
            // The copy keeps this level's list intact for the next try. Erasing by position
            // removes one occurrence, so a duplicate of the skill stays open.
            std::vector<int> rest = remaining;
            rest.erase(rest.begin() + long(k));
            if (Search(st, officers, i + 1, a - 1, rest)) {
                // Pairs are stored while the recursion unwinds, so the last officer used comes
                // first in the list.
                if (st.assignmentCount < 20) {
                    st.assignments[st.assignmentCount][0] = officers[i];
                    st.assignments[st.assignmentCount][1] = remaining[k];
                    ++st.assignmentCount;
                }
                return true;
            }
        }
        // Reached when no skill given to this officer led to full cover; the officer is left idle
        // and the rest are tried.
        return Search(st, officers, i + 1, a - 1, remaining);
    }
    if (remaining.empty()) {
        return true;
    }
    // Records what is missing in the best incomplete assignments. With skills 2 and 5 and one
    // officer who has both, the best coverage is 1: giving him 2 leaves 5 open and giving him 5
    // leaves 2 open, so both are flagged. Leaving him idle covers 0 and is ignored.
    if ((st.flags & 2) != 0 && st.skillCount - r == st.bestCoverage) {
        int set[20] = {};
        for (int s : remaining) {
            if (unsigned(s) < 20u) {
                st.missingFlags[s] = 1;
                ++set[s];
            }
        }
        bool known = false;
        for (int m = 0; m < st.missingSetCount; ++m) {
            known = known || std::equal(set, set + 20, st.missingSets[m]);
        }
        // At most four distinct sets are kept, while missingFlags goes on gathering skills from
        // further ones.
        if (!known && st.missingSetCount < 4) {
            std::copy(set, set + 20, st.missingSets[st.missingSetCount++]);
        }
    }
    return false;
}

} // namespace

int CheckHisakuStaffing(int plan, SkillCoverState* state, const int* officers, int count)
{
    const CHisaku* h = Plan(plan);
    if (h == nullptr || state == nullptr) {
        return 0;
    }
    const std::vector<int> skills = RequiredSkills(h);
    // Officers without a needed skill are left out of the search, which keeps the recursion small,
    // but they still count towards the minimum number below. A plan without skills is covered at
    // once and depends on that minimum alone.
    std::vector<int> holders;
    for (int i = 0; i < count; ++i) {
        bool any = false;
        for (int s : skills) {
            any = any || HasSkill(officers[i], s);
        }
        if (any) {
            holders.push_back(officers[i]);
        }
    }
    state->officerCount = int(holders.size());
    state->skillCount = int(skills.size());
    // The search adds to the assignments and missing sets already in the state, so a caller that
    // reuses a state must clear them first.
    const bool covered = Search(*state, holders, 0, int(holders.size()), skills);
    const int minimum = int(View(h).Bits(21, 0, 5));
    return covered && count >= minimum ? 1 : 0;
}

int CanStaffHisaku(const int* officers, int count, int plan)
{
    SkillCoverState state;
    state.flags = 1;
    return CheckHisakuStaffing(plan, &state, officers, count);
}

void ListMissingHisakuSkills(SkillCoverState* state, int* outCount, int* outSkills, const int* officers, int count,
                             int plan)
{
    *state = SkillCoverState();
    // The first pass finds the best coverage. The second compares against it, so bestCoverage is
    // kept while the assignments and missing sets are cleared in between.
    state->flags = 5;
    CheckHisakuStaffing(plan, state, officers, count);
    state->assignmentCount = 0;
    state->missingSetCount = 0;
    std::fill(&state->missingSets[0][0], &state->missingSets[0][0] + 80, 0);
    state->flags = 3;
    CheckHisakuStaffing(plan, state, officers, count);
    // Skills come out in ascending order, each once. When the officers cover the whole plan, the
    // second pass flags nothing, even if there are too few officers for the plan's minimum.
    int n = 0;
    for (int s = 0; s < 20; ++s) {
        if (state->missingFlags[s] != 0) {
            outSkills[n++] = s;
        }
    }
    *outCount = n;
}

void CountHisakuSkillNeeds(int* counts, int plan)
{
    // counts needs 20 slots and is cleared first, so an invalid plan yields zeros. Skills 3, 3 and
    // 7 give counts[3] = 2 and counts[7] = 1.
    std::fill(counts, counts + 20, 0);
    if (const CHisaku* h = Plan(plan); h != nullptr) {
        for (int s : RequiredSkills(h)) {
            if (unsigned(s) < 20u) {
                ++counts[s];
            }
        }
    }
}

int GetHisakuDevelopMonths(int plan, int ability)
{
    const CHisaku* h = Plan(plan);
    if (h == nullptr) {
        return 0;
    }
    // Ability shifts the plan's base by one month: a base of 6 becomes 5 from P(336) upwards, 7
    // below P(337), and stays 6 in between.
    const int m = int(View(h).Bits(17, 17, 7));
    if (ability >= P(336)) {
        return m - 1;
    }
    return ability < P(337) ? m + 1 : m;
}

// Persons that cannot be found are left out of both the sum and the divisor: 70, 81 and an unknown
// id give 151 / 2 = 75. With nobody found the result is 0 instead of a division by zero.
int GetAverageIntelligence(const int* persons, int count)
{
    int sum = 0;
    int n = 0;
    for (int i = 0; i < count; ++i) {
        if (const CPerson* p = GetPerson(persons[i]); p != nullptr) {
            sum += p->GetIntelligence();
            ++n;
        }
    }
    return n == 0 ? 0 : sum / n;
}

// This is the first sort key in RankForPlan; skill 18 adds P(513) to the intelligence.
int GetHisakuAptitude(int personId)
{
    const CPerson* p = GetPerson(personId);
    return p == nullptr ? 0 : p->GetIntelligence() + (p->HasSkill(18) ? P(513) : 0);
}

int GetHisakuSuccessRate(int personId)
{
    const CPerson* p = GetPerson(personId);
    if (p == nullptr) {
        return 0;
    }
    // Intelligence below 69 counts as 69, which gives 69 * 69 / 95 = 50 before the skill bonus. At
    // 96 the sum is 97 + 1 = 98, and at 97 it is 99 + 2 = 101, capped at 100.
    const int i = std::max(p->GetIntelligence(), 69);
    const int rate = (p->HasSkill(18) ? P(513) : 0) + std::max(i - 95, 0) + i * i / 95;
    return std::min(rate, 100);
}

int GetForceRequiredAbility(int technology, int force)
{
    return GetForceRequiredAbility(GetGameData()->GetTechnology(technology), GetForce(force));
}

int GetForceRequiredAbility(const CTechnology* t, const CForce* f)
{
    if (t == nullptr || f == nullptr) {
        return 0;
    }
    const int level = f->GetTechnologyLevel(t->GetKind());
    const int base = t->GetRequirementThreshold(0);
    // Levels 0 to 4 select the surcharge P(311) to P(315), so level 2 adds P(313). Any other level
    // leaves the base threshold.
    return level >= 0 && level <= 4 ? base + P(311 + level) : base;
}

// researchers must hold two ids, and both persons must exist. On failure the result is 0 and the
// three outputs are not written.
int EstimateResearch(int* months, int* ok, int* threshold, const int* researchers, int city, int technology)
{
    const CCity* c = GetCity(city);
    const CForce* force = c == nullptr ? nullptr : c->GetForce();
    const CTechnology* t = GetGameData()->GetTechnology(technology);
    const CPerson* a = GetPerson(researchers[0]);
    const CPerson* b = GetPerson(researchers[1]);
    if (force == nullptr || t == nullptr || a == nullptr || b == nullptr) {
        return 0;
    }
    const int kind = t->GetRequirementAbility(0);
    const int avg = (a->GetAbility(kind) + b->GetAbility(kind)) / 2;
    const int need = P(34) + GetForceRequiredAbility(technology, force->GetIndex());
    // Reaching the threshold saves one month. Abilities 81 and 84 average 82 after rounding down;
    // against a need of 82, 8 months become 7.
    const int good = avg >= need ? 1 : 0;
    const int m = c->GetResearchMonths(technology) - good;
    *months = m;
    *ok = good;
    *threshold = need;
    return m;
}

// Gives the officer's rate and cost in a role for the force's active plan. A role outside 0-2,
// such as the -1 of an unassigned officer, returns 0 and writes no output.
int RateHisakuOfficer(int force, int officer, int role, int* turns, int* rate, int* cost)
{
    const CForce* f = GetForce(force);
    const CPerson* p = GetPerson(officer);
    const CHisaku* h = f == nullptr ? nullptr : Plan(f->GetActiveHisaku());
    if (p == nullptr || h == nullptr) {
        return 0;
    }
    const int kind = int(View(h).Bits(0, 0, 7));
    const int planCost = h->GetCost();
    int r = GetHisakuSuccessRate(officer);
    int c = 0;
    // The plan's kind changes the rate in role 0 alone: a success rate of 90 becomes 60 for kinds
    // 1 and 8, 100 for 2 and 5, and 45 for 3 and 7.
    if (role == 0) {
        if (kind == 1 || kind == 8) {
            r = r * 2 / 3;
        } else if (kind == 2 || kind == 5) {
            r = std::min(r * 3 / 2, 100);
        } else if (kind == 3 || kind == 7) {
            r = r / 2;
        }
        // Dividing before multiplying rounds the cost down to whole hundreds, with 100 as the
        // least. A rate of 90 and a plan cost of 1500 give 135000 / 10000 = 13, so 1300.
        c = std::max(r * planCost / 10000 * 100, 100);
    } else if (role == 1 || role == 2) {
        if (role == 1 && turns != nullptr) {
            if (kind == 6) {
                *turns = 1;
            } else {
                // The plan's months are divided by P(40) and shifted by one either way, by
                // intelligence. 12 months with a divisor of 3 give 3, 4 or 5; the outer max keeps
                // at least 1.
                const int i = p->GetIntelligence();
                const int d = i < P(41) ? -1 : (i >= P(42) ? 1 : 0);
                *turns = std::max(int(View(h).Bits(17, 17, 7)) / std::max(P(40), 1) + d, 1);
            }
        }
        // The plan cost is split by P(43) before the rate applies. The inner max prevents a
        // division by zero.
        c = std::max(r * (planCost / std::max(P(43), 1)) / 10000 * 100, 100);
    } else {
        return 0;
    }
    if (rate != nullptr) {
        *rate = r;
    }
    if (cost != nullptr) {
        *cost = c;
    }
    return c;
}

// Returns the strongest undiscovered person close enough to the ruler's compatibility who does not
// dislike the ruler and has not refused this force, or -1.
int FindCompatibleUndiscoveredPerson(int force)
{
    const CForce* f = GetForce(force);
    const CPerson* ruler = f == nullptr ? nullptr : GetPerson(f->GetRulerId());
    if (ruler == nullptr) {
        return -1;
    }
    std::vector<int> found;
    for (int id = 0; id < kOfficerCount; ++id) {
        const CPerson* p = GetPerson(id);
        if (p != nullptr && p->IsUndiscovered() && p->GetCompatibilityDistance(ruler) <= P(375) &&
            !p->DislikesPerson(ruler->GetId()) && p->GetRefusedForce() != force) {
            found.push_back(id);
        }
    }
    if (found.empty()) {
        return -1;
    }
    // The highest single ability decides, then the ability total, then the lower id, so equal
    // candidates give the same result on each call.
    std::stable_sort(found.begin(), found.end(), [](int a, int b) {
        const CPerson* pa = GetPerson(a);
        const CPerson* pb = GetPerson(b);
        if (pa->GetMaxAbility() != pb->GetMaxAbility()) {
            return pa->GetMaxAbility() > pb->GetMaxAbility();
        }
        if (pa->GetAbilityTotal() != pb->GetAbilityTotal()) {
            return pa->GetAbilityTotal() > pb->GetAbilityTotal();
        }
        return a < b;
    });
    return found[0];
}

// Gathers the recruit candidates of the force's cities and keeps serving officers of hostile
// forces with low sense of duty and loyalty of at most 99. Returns one of the strongest, or -1.
int FindLurableEnemyOfficer(int force)
{
    const CForce* f = GetForce(force);
    if (f == nullptr || !f->IsValid()) {
        return -1;
    }
    std::array<int, kCityCount> cities{};
    const int n = f->CollectCities(cities.data());
    std::vector<int> found;
    std::vector<int> buffer(kPersonCount);
    for (int i = 0; i < n; ++i) {
        const int m = CollectRecruitCandidates(cities[size_t(i)], buffer.data(), -1, 0, 0);
        for (int k = 0; k < m; ++k) {
            const CPerson* p = GetPerson(buffer[size_t(k)]);
            if (p->IsServing() && f->IsHostileTo(p->GetForceIndex()) && p->GetSenseOfDuty() < P(330) &&
                p->GetLoyalty() <= 99) {
                found.push_back(p->GetId());
            }
        }
    }
    if (found.empty()) {
        return -1;
    }
    std::stable_sort(found.begin(), found.end(), [](int a, int b) {
        const int va = GetPerson(a)->GetMaxAbility();
        const int vb = GetPerson(b)->GetMaxAbility();
        return va != vb ? va > vb : a < b;
    });
    // The random bound is the last index within the ten best: 3 for four candidates, 9 for
    // twenty-five.
    const int last = std::min(int(found.size()) - 1, 9);
    return found[size_t(SeededRandom(uint32_t(last), 0, 0, 0, 0))];
}

namespace {

// Tells whether a plan of this kind would have anything to act on. AssignHisakuRole asks this
// before giving out role 0; a kind without its own case needs just an existing force.
bool PlanHasTarget(int kind, int district, int force, int cost)
{
    const CForce* f = GetForce(force);
    const CDistrict* d = GetDistrict(district);
    std::array<int, kCityCount> cities{};
    switch (kind) {
    case kHisakuSummonWorthies:
        return FindCompatibleUndiscoveredPerson(force) != -1;
    case kHisakuPoach:
        return FindLurableEnemyOfficer(force) != -1;
    case kHisakuBreach:
        return CollectHostileBorderCities(cities.data(), force) > 0;
    case kHisakuMobilise:
        for (int c = 0; c < kCityCount; ++c) {
            const CCity* city = GetCity(c);
            if (city->GetForceIndex() == force && city->GetWounded() > 0 && city->GetTroops() < 1'000'000) {
                return true;
            }
        }
        return false;
    case kHisakuSwiftRoads:
        return true;
    case kHisakuGrainShift:
        // The district must hold twice the cost plus a reserve of 10,000: a cost of 3,000 needs
        // 16,000 gold.
        return d != nullptr && d->GetGold() >= 2 * cost + 10'000 && d->GetFood() < 10'000'000;
    case kHisakuStronghold:
        return CollectHostileBorderCitiesWithTroops(cities.data(), force) > 0;
    case kHisakuTrade:
        for (int o = 0; o < kForceCount; ++o) {
            const CForce* other = GetForce(o);
            if (o != force && other->IsValid() && other->GetImpression(force) < 9999) {
                return true;
            }
        }
        return false;
    case kHisakuObstruct:
        for (int o = 0; o < kForceCount; ++o) {
            if (o != force && GetForce(o)->IsValid() && AreForcesAdjacent(force, o) &&
                GetForce(o)->IsDevelopingHisaku()) {
                return true;
            }
        }
        return false;
    case kHisakuUnity:
        for (int id = 0; id < kOfficerCount; ++id) {
            const CPerson* p = GetPerson(id);
            // Loyalty must be 1 to 99; officers at 0 or at 100 and above do not count as a target.
            if (p != nullptr && p->IsServing() && p->GetForceIndex() == force && p->GetLoyalty() > 0 &&
                p->GetLoyalty() < 100) {
                return true;
            }
        }
        return false;
    default:
        return f != nullptr;
    }
}

int KeySkillOf(const CHisaku* h)
{
    return h->GetKeySkill();
}

// Sorts by aptitude, with the compatibility gap to the ruler and then the id as tie breakers.
void RankForPlan(std::vector<int>& list, int rulerCompatibility)
{
    if (list.size() < 2) {
        return;
    }
    // The callback is state shared with the sort module, so it is set before the sort and cleared
    // afterwards; otherwise it would remain set for later sorts.
    SetSortPersonValueCallback([](const CPerson* p) { return GetHisakuAptitude(p->GetId()); });
    const int keys[3] = {kPersonKeyCallbackValue, kPersonKeyCompatibilityGap, kPersonKeyId};
    const int orders[3] = {0, 1, 1};
    const int params[3] = {0, rulerCompatibility, 0};
    SortPersonIds(int(list.size()), list.data(), keys, orders, 3, -1, params);
    SetSortPersonValueCallback(nullptr);
}

} // namespace

// Tries role 0, then 1 or 2, for one officer. Without an active plan, or when no free role fits,
// *role keeps its value, so the caller presets -1 to notice this.
void AssignHisakuRole(const int* roles, int officer, int district, int force, int* role, int mode)
{
    const CPerson* p = GetPerson(officer);
    if (p == nullptr) {
        *role = -1;
        return;
    }
    const CForce* f = GetForce(force);
    const CHisaku* h = f == nullptr ? nullptr : Plan(f->GetActiveHisaku());
    if (h == nullptr) {
        return;
    }
    bool taken[3] = {};
    // In mode 0 roles must hold three readable entries, where values outside 0-2 count as
    // unassigned. In any other mode nothing is marked as taken, so a role can be given twice.
    for (int i = 0; mode == 0 && i < 3; ++i) {
        if (unsigned(roles[i]) < 3u) {
            taken[roles[i]] = true;
        }
    }
    const int key = KeySkillOf(h);
    const int kind = int(View(h).Bits(0, 0, 7));
    if (key != -1 && !taken[0] && p->HasSkill(key) && PlanHasTarget(kind, district, force, h->GetCost())) {
        *role = 0;
        return;
    }
    const bool assistant = h->UsesAssistant();
    if (!taken[1] && p->HasSkill(18)) {
        *role = 1;
    } else if (assistant && !taken[2] && (p->HasSkill(19) || SeededRandom(100, f->GetRulerId(), 0, 0, 0) < 50)) {
        *role = 2;
    } else if (!taken[1]) {
        *role = 1;
    }
}

// Fills the output arrays with up to three officers, so they need room for three. *count is zeroed
// first and stays 0 when the ruler, the plan or available persons are missing.
void PickHisakuOfficers(int district, int* roles, int a, int* count, int* ids, int* turns, int* rates, int* costs)
{
    *count = 0;
    const CDistrict* d = GetDistrict(district);
    const CForce* f = d == nullptr ? nullptr : d->GetForce();
    const CPerson* ruler = f == nullptr ? nullptr : GetPerson(f->GetRulerId());
    const CHisaku* h = f == nullptr ? nullptr : Plan(f->GetActiveHisaku());
    if (ruler == nullptr || h == nullptr) {
        return;
    }
    std::vector<int> list;
    for (int i = 0; i < d->GetCityCount(); ++i) {
        std::vector<int> buffer(kPersonCount);
        int n = 0;
        CollectCityAvailablePersons(d->GetCities()[i]->GetIndex(), buffer.data(), &n, 1, 0);
        list.insert(list.end(), buffer.begin(), buffer.begin() + n);
    }
    if (list.empty()) {
        return;
    }
    const int compat = ruler->GetCompatibility();
    const int choice = std::max(a, 0);
    std::vector<int> chosen;
    // The id is passed by value, because erasing shifts the list it was read from. It must still
    // be in list, which also ensures that nobody is chosen twice.
    auto take = [&](std::vector<int>& from, int id) {
        chosen.push_back(id);
        list.erase(std::find(list.begin(), list.end(), id));
        (void)from;
    };
    RankForPlan(list, compat);
    // The first officer is the head of the ranking, whatever a is; a affects the later picks.
    take(list, list[0]);
    const int key = KeySkillOf(h);
    if (SeededRandom(100, 0, 0, 0, 0) != 100 && key != -1) {
        std::vector<int> k;
        for (int id : list) {
            if (GetPerson(id)->HasSkill(key)) {
                k.push_back(id);
            }
        }
        if (!k.empty()) {
            RankForPlan(k, compat);
            // The modulo limits the pick to the first 11 entries: a choice of 13 takes index 3 of
            // five holders, or index 2 of twenty.
            take(k, k[size_t(choice % std::min<int>(int(k.size()), 11))]);
        }
    }
    // Fills the open places with persons above the intelligence limit P(514). The candidates are
    // rebuilt each round because take shrinks list, and the loop stops when none qualify.
    while (!list.empty() && chosen.size() < 3) {
        std::vector<int> k;
        for (int id : list) {
            if (GetPerson(id)->GetIntelligence() > P(514)) {
                k.push_back(id);
            }
        }
        if (k.empty()) {
            break;
        }
        RankForPlan(k, compat);
        take(k, k[size_t(choice % std::min<int>(int(k.size()), 9))]);
    }
    // Any places still open go to the remaining persons regardless of intelligence, until three
    // are chosen or list is empty.
    while (!list.empty() && chosen.size() < 3) {
        RankForPlan(list, compat);
        take(list, list[size_t(choice % std::min<int>(int(list.size()), 11))]);
    }
    *count = int(chosen.size());
    for (size_t j = 0; j < chosen.size(); ++j) {
        ids[j] = chosen[j];
        roles[j] = -1;
    }
    // Officers are served in the order chosen, and each sees the roles given before. If no free
    // role fits, the second call in mode 1 ignores taken roles and gives one anyway.
    for (size_t j = 0; j < chosen.size(); ++j) {
        AssignHisakuRole(roles, chosen[j], district, f->GetIndex(), &roles[j], 0);
        if (roles[j] == -1) {
            AssignHisakuRole(roles, chosen[j], district, f->GetIndex(), &roles[j], 1);
        }
    }
    // Runs after the roles are settled, since rate and cost depend on them. turns is written for
    // role 1 alone; other entries keep the caller's value.
    for (size_t j = 0; j < chosen.size(); ++j) {
        RateHisakuOfficer(f->GetIndex(), chosen[j], roles[j], turns + j, rates + j, costs + j);
    }
}
