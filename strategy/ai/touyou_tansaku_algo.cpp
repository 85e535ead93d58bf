// Recruitment and search: the corps' talent offices are staffed for recruiting, finding persons
// and finding treasures, built where a job is due, and emptied where nothing is to be done.
#include <algorithm>
#include <array>
#include <vector>

#include "strategy/ai/decision_algos.h"
#include "strategy/ai/house_replacement.h"
#include "strategy/ai/strategy_algo_manager.h"
#include "strategy/commands/facility_orders.h"
#include "strategy/commands/zinzai_dialog.h"
#include "world/adjust_param.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/house.h"
#include "world/person.h"
#include "world/reference_tables.h"
#include "world/rules/items_growth.h"
#include "world/rules/recruitment.h"
#include "world/skill_ids.h"
#include "world/sort.h"

namespace {

constexpr int kTalentOfficeKind = 6;
constexpr int kTalentOfficeDesign = 30;
constexpr int kTalentOfficeCostEntry = 6;
constexpr int kItemCapacity = 300;

struct CityPersons {
    int city = -1;
    std::vector<int> persons;
};

// Working state of one Run. The offices list is refilled for each city, while wanted keeps its
// answers across cities: -1 not asked yet, 0 no, 1 yes.
struct RecruitRun {
    CStrategyBaseAlgo* algo = nullptr;
    const CDistrict* district = nullptr;
    const CForce* force = nullptr;
    std::vector<CityPersons> cities;
    std::array<int, kPersonCount> wanted{};
    std::vector<int> offices;
};

bool HasActiveHisaku(const CForce* force)
{
    return GetHisakuTable()->GetHisaku(force->GetActiveHisaku()) != nullptr;
}

// Gathers the cities with someone at hand, and returns false if the month, the delegation or a
// lack of persons rules the run out.
bool CollectRecruitCities(RecruitRun& run)
{
    if (!run.algo->IsActiveMonthByDifficulty() || !run.algo->IsActiveMonthByRulerGrade() ||
        !run.algo->IsCommandDelegated(kGroupRecruit)) {
        return false;
    }
    std::vector<int> buffer(kPersonCount);
    for (int i = 0; i < run.district->GetCityCount(); ++i) {
        const CCity* city = run.district->GetCities()[i];
        const int n = CollectAtHand(city, buffer.data(), 0, 0);
        if (n > 0) {
            run.cities.push_back({city->GetIndex(), std::vector<int>(buffer.begin(), buffer.begin() + n)});
        }
    }
    return !run.cities.empty();
}

// Highest level last, among equal levels the lowest slot.
bool ListTalentOffices(const CCity* city, std::vector<int>& offices)
{
    offices.clear();
    for (int s = 0; s < city->GetHouseSlotCount(); ++s) {
        const CHouse* house = GetHouse(city->GetIndex() * kHouseSlotsPerCity + s);
        // A missing slot leaves the list half filled, so the caller must drop the city on false.
        if (house == nullptr) {
            return false;
        }
        if (!house->IsEmpty() && house->GetKind() == kTalentOfficeKind && house->GetState() != 0) {
            offices.push_back(house->GetIndex());
        }
    }
    // Order 1 sorts ascending and 0 descending, so back() is the best office. Level 2 in slots 3
    // and 5 and level 1 in slot 4 come out as 4, 5, 3.
    const int keys[2] = {kHouseKeyLevel, kHouseKeyIndex};
    const int orders[2] = {1, 0};
    SortHouseIndexes(int(offices.size()), offices.data(), keys, orders, 2);
    return true;
}

bool IsRecruitingSuspended(const CCity* city, const CForce* force)
{
    return city != nullptr && force != nullptr && HasActiveHisaku(force) &&
           city->GetPersonCount(kCityListServing) >= GetAdjustParamValue(150);
}

// False has two meanings, so callers that care must look at missing. The walk stops at the first
// holder, so a bad id behind a holder goes unnoticed.
bool AnyHasSkill(const std::vector<int>& persons, int skill, bool* missing)
{
    *missing = false;
    for (int id : persons) {
        const CPerson* p = GetPerson(id);
        if (p == nullptr) {
            *missing = true;
            return false;
        }
        if (p->HasSkill(skill)) {
            return true;
        }
    }
    return false;
}

// Pairs the best person with the best office. Both vectors come by value because they are consumed
// from the back.
void PostTalentOfficers(int goAhead, std::vector<int> persons, std::vector<int> offices, bool ability, bool skill6,
                        bool skill5)
{
    persons.erase(std::remove_if(persons.begin(), persons.end(), [](int id) { return GetPerson(id) == nullptr; }),
                  persons.end());
    for (int id : persons) {
        const CPerson* p = GetPerson(id);
        // The lowest value wins. With ability alone set, a Collecting holder of ability 70 ends at
        // 4 * 70 + 3 = 283 and a non-holder of ability 60 at 4 * 460 + 3 = 1843, so holders come
        // first and, among them, those with the lowest maximum ability.
        int value = ability ? 4 * (p->GetMaxAbility() + (p->HasSkill(kSkillCollecting) ? 0 : 400)) : 0;
        // Connections outweighs Collecting: with both flags set, holding both adds 0, Connections
        // alone 1, Collecting alone 2, neither 3. A flag that is off adds the same amount for
        // everyone and so does not affect the order.
        value += skill6 && p->HasSkill(kSkillConnections) ? 0 : 2;
        value += skill5 && p->HasSkill(kSkillCollecting) ? 0 : 1;
        SetPersonSortValue(value, id);
    }
    // Descending value, ascending intelligence and descending id put the lowest value, then the
    // highest intelligence, then the lowest id at the back.
    const int keys[3] = {kPersonKeyCustomValue, kPersonKeyStrategistIntelligence, kPersonKeyId};
    const int orders[3] = {0, 1, 0};
    SortPersonIds(int(persons.size()), persons.data(), keys, orders, 3, -1, nullptr);
    // goAhead is not counted down: 1 or more goes on until persons or offices run out, 0 makes a
    // single pairing.
    do {
        if (persons.empty() || offices.empty()) {
            return;
        }
        const int person = persons.back();
        const CHouse* office = GetHouse(offices.back());
        // Someone already in the right office gets no new order, yet the pair is still used up
        // below.
        if (office != nullptr && office->GetPostedPersonId() != person) {
            ZinzaiOrder order;
            order.house = office->GetIndex();
            order.officer = person;
            order.mode = kZinzaiFree;
            order.target = -1;
            order.notify = 0;
            IssueZinzai(order);
        }
        persons.pop_back();
        offices.pop_back();
    } while (goAhead >= 1);
}

// Returns 1 when construction is ordered, 0 when gold is short and -1 when no slot can be had. The
// city is used unchecked; PlanTalentOffices has already turned away a null one.
int BuildTalentOffice(RecruitRun& run, const CCity* city)
{
    const CStrategyAlgoManager* manager = run.algo->GetManager();
    const int cost = manager == nullptr ? 0 : manager->GetBaseBuildCost(kTalentOfficeCostEntry);
    if (!run.algo->HasGold(cost) || !run.algo->HasGoldWithBalance(nullptr, cost)) {
        return 0;
    }
    int slot = city->HasEmptyFacilitySlot() ? FindFreeFacilitySlot(city) : -1;
    if (slot == -1) {
        int first = 0;
        ChooseFacilityToReplace(city, run.algo, kTalentOfficeKind, &slot, &first, nullptr);
        if (slot == -1) {
            return -1;
        }
    }
    StartHouseConstruction({0, slot, kTalentOfficeDesign});
    return 1;
}

// Posts through the offices the city has, or builds one; either way the option has acted.
bool PostOrBuild(RecruitRun& run, const CityPersons& c, int goAhead, bool ability, bool skill6, bool skill5)
{
    if (!run.offices.empty()) {
        PostTalentOfficers(goAhead, c.persons, run.offices, ability, skill6, skill5);
    } else {
        BuildTalentOffice(run, GetCity(c.city));
    }
    // Even a build that fails for want of gold counts as acted, so the later options are not tried
    // for this city.
    return true;
}

bool TryRecruitPosting(RecruitRun& run, const CityPersons& c)
{
    bool missing = false;
    const bool wide = AnyHasSkill(c.persons, kSkillConnections, &missing);
    if (missing) {
        return false;
    }
    std::vector<int> targets(kPersonCount);
    // A negative count is raised to 0, since the cast to size_t below would turn it into a huge
    // size.
    const int n = std::max(0, CollectRecruitCandidates(c.city, targets.data(), run.force->GetIndex(), wide ? 1 : 0, 0));
    targets.resize(size_t(n));
    targets.erase(std::remove_if(targets.begin(), targets.end(),
                                 [&](int id) {
                                     if (id < 0 || id >= kPersonCount) {
                                         return true;
                                     }
                                     int& w = run.wanted[size_t(id)];
                                     // WantsPerson is asked at most once per person and run, even
                                     // if several cities list the same candidate.
                                     if (w == -1) {
                                         w = run.district->WantsPerson(id) ? 1 : 0;
                                     }
                                     return w == 0;
                                 }),
                  targets.end());
    if (targets.empty()) {
        return false;
    }
    std::vector<int> recruiters = c.persons;
    const CPerson* recruiter = GetPerson(PickBestIntelligence(recruiters.data(), int(recruiters.size())));
    const CHouse* top = run.offices.empty() ? nullptr : GetHouse(run.offices.back());
    // Without an office the odds are worked out for design 30, the one BuildTalentOffice would put
    // up.
    const int design = top != nullptr ? top->GetDesignIndex() : kTalentOfficeDesign;
    if (recruiter == nullptr || GetHouseDesign(design) == nullptr) {
        return false;
    }
    int kept = 0;
    bool freeElsewhere = false;
    for (int id : targets) {
        const CPerson* t = GetPerson(id);
        if (t == nullptr) {
            return false;
        }
        int score = 0;
        if (CheckRecruitSuccess(id, recruiter->GetId(), &score, design, 0) != 0) {
            ++kept;
            freeElsewhere = freeElsewhere || (t->IsFree() && t->GetCityIndex() != c.city);
        }
    }
    if (kept == 0) {
        return false;
    }
    // kept is at least 1 here, so as many offices as possible are staffed. Connections counts only
    // if a free person in another city passed the check and a hisaku is active; otherwise
    // intelligence decides.
    return PostOrBuild(run, c, kept, false, freeElsewhere && HasActiveHisaku(run.force), false);
}

// One collected city with undiscovered persons is enough. With goAhead 0 and no flags, the most
// intelligent person goes to the best office.
bool TryPersonSearchPosting(RecruitRun& run, const CityPersons& c)
{
    bool missing = false;
    const bool wide = AnyHasSkill(c.persons, kSkillConnections, &missing);
    if (missing) {
        return false;
    }
    std::array<int, kCityCount> cities{};
    const int n = CollectCityWithOwnNeighbours(c.city, cities.data(), wide ? 1 : 0);
    for (int i = 0; i < n; ++i) {
        const CCity* city = GetCity(cities[size_t(i)]);
        if (city == nullptr) {
            return false;
        }
        if (city->GetPersonCount(kCityListUndiscovered) > 0) {
            return PostOrBuild(run, c, 0, false, false, false);
        }
    }
    return false;
}

bool TryTreasureSearchPosting(RecruitRun& run, const CityPersons& c)
{
    bool missing = false;
    if (!AnyHasSkill(c.persons, kSkillCollecting, &missing)) {
        return false;
    }
    std::array<int, kItemCapacity> items{};
    if (CollectUnownedItemsInCity(items.data(), c.city) < 1) {
        return false;
    }
    // Holders score 2 and others 3, so a Collecting holder takes the post.
    return PostOrBuild(run, c, 0, false, false, true);
}

// Last resort, which uses an existing office and never builds: it seats the Collecting holder with
// the lowest maximum ability.
bool TrySearcherPosting(RecruitRun& run, const CityPersons& c)
{
    bool missing = false;
    if (run.offices.empty() || c.persons.empty() || !AnyHasSkill(c.persons, kSkillCollecting, &missing)) {
        return false;
    }
    PostTalentOfficers(0, c.persons, run.offices, true, false, false);
    return true;
}

void VacateBusyTalentOffices(const std::vector<int>& offices)
{
    for (int index : offices) {
        const CHouse* office = GetHouse(index);
        if (office == nullptr) {
            return;
        }
        if (IsHouseWorking(office)) {
            ZinzaiOrder order;
            order.house = index;
            order.officer = -1;
            order.mode = kZinzaiFree;
            order.target = -1;
            order.notify = 0;
            IssueZinzai(order);
        }
    }
}

void PlanTalentOffices(RecruitRun& run)
{
    // Cities are taken last to first. A null city ends the whole pass, while a failed office list
    // skips just that city.
    for (auto it = run.cities.rbegin(); it != run.cities.rend(); ++it) {
        const CCity* city = GetCity(it->city);
        if (city == nullptr || it->persons.empty()) {
            return;
        }
        if (!ListTalentOffices(city, run.offices)) {
            continue;
        }
        if (IsRecruitingSuspended(city, run.force)) {
            VacateBusyTalentOffices(run.offices);
            continue;
        }
        // Short-circuiting makes this a priority list: the first option to act ends it, and
        // offices are vacated only if all four decline.
        if (!TryRecruitPosting(run, *it) && !TryPersonSearchPosting(run, *it) && !TryTreasureSearchPosting(run, *it) &&
            !TrySearcherPosting(run, *it)) {
            VacateBusyTalentOffices(run.offices);
        }
    }
}

} // namespace

int CStrategyTouyouTansakuAlgo::Run(MainScreenHolder*)
{
    if (GetDistrict() == nullptr || GetForce() == nullptr) {
        return 0;
    }
    RecruitRun run;
    run.algo = this;
    run.district = GetDistrict();
    run.force = GetForce();
    // The array starts as zeros, which would read as unwanted for everyone, so it must be set to
    // -1 before planning.
    run.wanted.fill(-1);
    if (!CollectRecruitCities(run)) {
        return 0;
    }
    PlanTalentOffices(run);
    return 1;
}
