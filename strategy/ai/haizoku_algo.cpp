/*
 * Assigns the officers at hand in each city to its finished facilities. The officers are first
 * collected into a shared table, then PlanPostings plans all given cities, and repeats the
 * planning while money is still short and no city has raised the done flag. Within a city a fixed
 * chain of steps runs from the most urgent work to the least, each step rating the remaining
 * officers, sorting them and posting from the end of the list. Officers and facilities used by one
 * step are gone for the next, so the order of the steps is the order of priority.
 */
#include "strategy/ai/haizoku_algo.h"

#include <algorithm>
#include <array>

#include "strategy/ai/decision_algos.h"
#include "strategy/commands/facility_orders.h"
#include "world/adjust_param.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/hisaku_ids.h"
#include "world/house.h"
#include "world/person.h"
#include "world/sort.h"

namespace {

constexpr int kPlanRuns = 10;
// Indexed by the list constants below: entry 0 feeds kListGold, entry 3 feeds kListSchemes. Both
// must change together.
constexpr int kPostedKinds[5] = {0, 1, 2, 4, 7};
enum : int { kListGold, kListFood, kListConscription, kListSchemes, kListInspection, kListCount };

// Officers at hand per city: far too large for a stack, kept here and refilled by every run.
struct AtHand {
    // One row per city index; only the first counts[city] ids of a row belong to the current
    // collection.
    std::array<std::array<int, kAtHandCapacity>, kCityCount> ids{};
    std::array<int, kCityCount> counts{};
};
AtHand s_atHand;

int P(int n)
{
    return GetAdjustParamValue(n);
}

// Used as a stack: the best facility sits at the end and is removed by lowering count. The entries
// are house indexes over all cities, not slot numbers within one city.
struct FacilityList {
    std::array<int, kHouseSlotsPerCity> slots{};
    int count = 0;
    bool Empty() const { return count <= 0; }
};

struct CityPlan {
    CStrategyBaseAlgo* algo = nullptr;
    const CCity* city = nullptr;
    // Points into the city's row of s_atHand, so sorting the officers reorders the shared table
    // itself.
    int* officers = nullptr;
    // Officers not yet posted in this planning. It is a copy of the table's count, so lowering it
    // leaves the table's count alone.
    int count = 0;
    FacilityList lists[kListCount];
    bool front = false;
    int captives = 0;
    int defence = 0;
    int wounded = 0;
    bool allLoyal = true;
    bool specialist = false;
    bool counterNeed = false;
};

// kStop from a step ends the chain for the city, kGoOn lets the next step try with whatever
// officers are left.
enum StepResult : int { kStop = 0, kGoOn = 1 };

int RateGoldWork(const CPerson* p)
{
    const int politics = p->GetPolitics();
    // Squaring widens the gap between good and middling officers: politics 90 gives 81, politics
    // 60 only 36, before the skill bonus.
    return politics * politics / 100 + (p->HasSkill(0) ? P(316) : 0);
}

int RateSchemeWork(const CPerson* p)
{
    return p->GetIntelligence() + (p->HasSkill(19) ? P(83) : 0) + (p->HasSkill(18) ? P(83) : 0);
}

// Sorts the city's houses into the five lists by kind. Empty slots and houses in state 0 are
// passed over, so they never receive an officer.
void CollectFinishedFacilitiesByKind(CityPlan& plan)
{
    const int base = plan.city->GetIndex() * kHouseSlotsPerCity;
    for (FacilityList& list : plan.lists) {
        list.count = 0;
    }
    for (int s = 0; s < plan.city->GetHouseSlotCount(); ++s) {
        const CHouse* house = GetHouse(base + s);
        if (house == nullptr || house->IsEmpty() || house->GetState() == 0) {
            continue;
        }
        for (int k = 0; k < kListCount; ++k) {
            if (house->GetKind() == kPostedKinds[k]) {
                plan.lists[k].slots[size_t(plan.lists[k].count++)] = base + s;
            }
        }
    }
    // Highest level last; among equal levels the lowest slot number.
    const int keys[2] = {5, 0};
    const int orders[2] = {1, 0};
    for (FacilityList& list : plan.lists) {
        SortHouseIndexes(list.count, list.slots.data(), keys, orders, 2);
    }
}

// True when an unposted officer has skill 19 and a hostile neighbour gives him something to
// counter: either a kind 4 house staffed by a person with skill 18, or rams or catapults in the
// city. Neighbours without an owner do not count.
bool HasCounterNeed(const CityPlan& plan)
{
    const CForce* force = plan.algo->GetForce();
    if (force == nullptr || !AnyPersonHasSkill(19, plan.officers, plan.count)) {
        return false;
    }
    for (int s = 0; s < 6; ++s) {
        const CCity* n = GetCity(plan.city->GetAdjacentId(s));
        if (n == nullptr || n->GetForceIndex() == -1 || !force->IsHostileTo(n->GetForceIndex())) {
            continue;
        }
        const int base = n->GetIndex() * kHouseSlotsPerCity;
        for (int h = 0; h < kHouseSlotsPerCity; ++h) {
            const CHouse* house = GetHouse(base + h);
            const CPerson* posted = house == nullptr ? nullptr : house->GetPostedPerson();
            if (house != nullptr && house->GetKind() == 4 && posted != nullptr && posted->HasSkill(18)) {
                return true;
            }
        }
        if (n->GetRams() > 0 || n->GetCatapults() > 0) {
            return true;
        }
    }
    return false;
}

// Takes a snapshot of the city before any posting. It needs plan.officers and plan.count to be set
// already, because the counter need is judged on them.
void ComputeCityFlags(CityPlan& plan)
{
    int front = 0;
    plan.city->GetFrontLineState(&front, nullptr);
    plan.front = front != 0;
    plan.captives = plan.city->GetPersonCount(kCityListCaptive);
    plan.defence = plan.city->GetDefenseRate();
    plan.wounded = plan.city->GetWounded();
    plan.allLoyal = true;
    for (int i = 0; i < plan.city->GetPersonCount(kCityListServing); ++i) {
        const CPerson* p = plan.city->GetPersonList(kCityListServing)[i];
        const int loyalty = p == nullptr ? -1 : p->GetLoyalty();
        // A loyalty of -1, which also stands for a null entry, does not spoil the flag; 99 does. A
        // city with nobody serving counts as all loyal.
        plan.allLoyal = plan.allLoyal && (loyalty == -1 || loyalty >= 100);
    }
    std::array<int, kAtHandCapacity> all{};
    // This collection is made with other arguments than the one in CollectCityOfficers, so the
    // specialist found here need not be among plan.officers.
    const int n = CollectAtHand(plan.city, all.data(), 0, 0);
    plan.specialist = AnyPersonHasSkill(18, all.data(), n) != 0;
    plan.counterNeed = HasCounterNeed(plan);
}

// Issues an order only when it changes something, so repeated plannings that reach the same result
// do not order the same posting again.
void Post(int house, int officer)
{
    const CHouse* h = GetHouse(house);
    if (h != nullptr && h->GetPostedPersonId() == officer && h->GetPostedActionUnit() != nullptr) {
        return; // already his post
    }
    HaizokuOrder order;
    order.house = house;
    order.officer = officer;
    // Hands over the unit now posted at the house, or null when there is none.
    order.posted = h == nullptr ? nullptr : h->GetPostedActionUnit();
    IssueHaizoku(order);
}

// Writes each officer's score into his sort value and sorts by it, overwriting the scores of the
// previous step. With scoreOrder 1 the highest score ends up last, with 0 the lowest; PostLast
// then takes that one. Among equal scores the lowest id comes last and so goes first.
template <typename Score> void RateAndSort(CityPlan& plan, Score score, int scoreOrder)
{
    for (int i = 0; i < plan.count; ++i) {
        const CPerson* p = GetPerson(plan.officers[i]);
        SetPersonSortValue(p == nullptr ? 0 : score(p), plan.officers[i]);
    }
    const int keys[2] = {kPersonKeyCustomValue, kPersonKeyId};
    const int orders[2] = {scoreOrder, 0};
    SortPersonIds(plan.count, plan.officers, keys, orders, 2, -1, nullptr);
}

// The last officer takes the last facility of the list; both leave their lists.
StepResult PostLast(CityPlan& plan, FacilityList& list)
{
    if (plan.count <= 0 || list.Empty()) {
        return kStop;
    }
    const int officer = plan.officers[plan.count - 1];
    const int house = list.slots[size_t(list.count - 1)];
    // An unknown officer or house stops the step with both lists unchanged.
    if (GetPerson(officer) == nullptr || GetHouse(house) == nullptr) {
        return kStop;
    }
    Post(house, officer);
    --plan.count;
    --list.count;
    return kGoOn;
}

// Rates once and then pairs from the ends, so the best officer gets the highest facility, the
// second best the next. Running out of officers still yields kGoOn; later steps check the count
// themselves.
template <typename Score> StepResult PostingLoop(CityPlan& plan, FacilityList& list, Score score)
{
    RateAndSort(plan, score, 1);
    while (plan.count > 0 && !list.Empty()) {
        if (PostLast(plan, list) == kStop) {
            return kStop;
        }
    }
    return kGoOn;
}

FacilityList& L(CityPlan& plan, int k)
{
    return plan.lists[k];
}

// Comes first in the chain: when money is short, the best gold workers fill all gold facilities
// before any other work can claim them. The done flag then tells PlanPostings that no further run
// is needed.
StepResult PostGoldWorkWhenBroke(CityPlan& plan, bool& done)
{
    if (L(plan, kListGold).Empty() || plan.algo->HasGoldWithBalance(nullptr, 1)) {
        return kGoOn;
    }
    done = true;
    return PostingLoop(plan, L(plan, kListGold), RateGoldWork);
}

// While the force pursues kHisakuPoach, a front-line city fills every schemes facility with its
// best scheme workers.
StepResult PostSchemeWorkForPlan1(CityPlan& plan)
{
    const CForce* force = plan.algo->GetForce();
    if (!plan.front || L(plan, kListSchemes).Empty() || force == nullptr || force->GetActiveHisaku() != kHisakuPoach) {
        return kGoOn;
    }
    if (plan.count <= 0) {
        return kStop;
    }
    return PostingLoop(plan, L(plan, kListSchemes), RateSchemeWork);
}

// Under plans 2, 6 and 8 a single officer is posted to the best schemes facility, and the ranking
// is reversed so that the cheapest one goes.
StepResult PostSchemeGuardForPlans(CityPlan& plan)
{
    const CForce* force = plan.algo->GetForce();
    const int active = force == nullptr ? -1 : force->GetActiveHisaku();
    if (!plan.front || L(plan, kListSchemes).Empty() || (active != 2 && active != 6 && active != 8)) {
        return kGoOn;
    }
    if (plan.count <= 0) {
        return kStop;
    }
    RateAndSort(
        plan,
        [](const CPerson* p) {
            // Lowest score wins. A holder of skill 18 whose best ability is 80 scores 80, while
            // someone without it and a best of 30 scores 1030, so the holder is taken. Without any
            // holder the officer with the weakest best ability goes.
            return (p->HasSkill(18) ? 0 : 1000) + std::max({p->GetPolitics(), p->GetWarPower(), p->GetLeadership()});
        },
        0);
    return PostLast(plan, L(plan, kListSchemes));
}

// Needs a front-line city and either a specialist or a counter need; otherwise the schemes
// facilities are left to the last step.
StepResult PostSchemeWorkOnFrontLine(CityPlan& plan)
{
    if (!plan.front || L(plan, kListSchemes).Empty() || !(plan.specialist || plan.counterNeed)) {
        return kGoOn;
    }
    if (plan.count <= 0) {
        return kStop;
    }
    // These flags are taken before the loop and tell the rating which other kinds of work still
    // compete for the officer.
    const bool gold = !L(plan, kListGold).Empty();
    const bool food = !L(plan, kListFood).Empty();
    const bool conscription = !L(plan, kListConscription).Empty();
    const bool inspection = !L(plan, kListInspection).Empty();
    const bool counter = plan.counterNeed;
    return PostingLoop(plan, L(plan, kListSchemes), [=](const CPerson* p) {
        // Under a counter need skill 19 outweighs skill 18, and an officer with both gets 3000.
        return (p->HasSkill(18) ? 1000 : 0) + (counter && p->HasSkill(19) ? 2000 : 0) +
               p->RateIntelligenceDuty(gold, food, conscription, inspection);
    });
}

StepResult PostInspectionWork(CityPlan& plan)
{
    const int c = plan.captives;
    const int d = plan.defence;
    // Work is due with captives to hold or a defence rate below 100; a city with neither keeps its
    // officers for production.
    if (L(plan, kListInspection).Empty() || !(c > 0 || d < 100)) {
        return kGoOn;
    }
    if (plan.count <= 0) {
        return kStop;
    }
    return PostingLoop(plan, L(plan, kListInspection), [=](const CPerson* p) {
        int bonus = 0;
        // Captives and worn walls together: the watchman's worth is twice the mender's, as in
        // the single needs below (4000 and 2000); an officer with both skills counts both.
        if (c > 0 && d >= 0 && d <= 99) {
            bonus += (p->HasSkill(7) ? 16000 : 0) + (p->HasSkill(8) ? 8000 : 0);
        }
        // The three cases exclude each other, so at most one of them adds a bonus. When none
        // applies, the war duty rating alone decides.
        if (c > 0 && (d < 0 || d == 100) && p->HasSkill(7)) {
            bonus += 4000;
        }
        if (c == 0 && d >= 0 && d <= 99 && p->HasSkill(8)) {
            bonus += 2000;
        }
        return bonus + p->RateWarDuty();
    });
}

enum ProductionState : int { kStateGold, kStateConscription, kStateFood, kStateEnd };

// Deals officers out in turns, gold, conscription, food and round again, one posting per turn, so
// that no kind of work takes all the good officers. Everyone left is rated afresh each turn,
// because the ratings depend on which lists still have room. A kind with no facility left passes
// its turn on as long as another has some.
StepResult PostProductionWork(CityPlan& plan)
{
    FacilityList& gold = L(plan, kListGold);
    FacilityList& food = L(plan, kListFood);
    FacilityList& conscription = L(plan, kListConscription);
    if ((gold.Empty() && food.Empty() && conscription.Empty()) || plan.count <= 0) {
        return kStop;
    }
    const bool schemes = !L(plan, kListSchemes).Empty();
    const bool inspection = !L(plan, kListInspection).Empty();
    const int wounded = plan.wounded;
    int state = kStateGold;
    while (state != kStateEnd) {
        if (state == kStateGold) {
            if (gold.Empty()) {
                state = !food.Empty() || !conscription.Empty() ? kStateConscription : kStateEnd;
                continue;
            }
            const bool hasConscription = !conscription.Empty();
            const bool hasFood = !food.Empty();
            RateAndSort(
                plan,
                [=](const CPerson* p) {
                    // While there are wounded and conscription still has room, officers with skill
                    // 3 miss this bonus and are thereby held back for the conscription turn.
                    return (hasConscription && wounded > 0 && !p->HasSkill(3) ? 40000 : 0) +
                           p->RateCommerceDuty(hasFood, hasConscription, schemes, inspection);
                },
                1);
            if (PostLast(plan, gold) == kStop) {
                break;
            }
            state = (!gold.Empty() || !food.Empty() || !conscription.Empty()) && plan.count > 0 ? kStateConscription
                                                                                                : kStateEnd;
        } else if (state == kStateConscription) {
            if (conscription.Empty()) {
                state = !food.Empty() || !gold.Empty() ? kStateFood : kStateEnd;
                continue;
            }
            const bool hasGold = !gold.Empty();
            const bool hasFood = !food.Empty();
            RateAndSort(
                plan,
                [=](const CPerson* p) {
                    // The bonuses are staggered so that 40000 beats the other two together. With
                    // wounded, and gold and food open, an officer with only skills 3 and 0 gets
                    // 40000 + 0 + 10000 = 50000, and one with only skill 4 gets 20000 + 10000 =
                    // 30000. Holders of skill 0 or 1 without skill 4 lose a bonus, which saves
                    // them for gold or food.
                    return (wounded > 0 && p->HasSkill(3) ? 40000 : 0) +
                           (hasGold && (p->HasSkill(4) || !p->HasSkill(0)) ? 20000 : 0) +
                           (hasFood && (p->HasSkill(4) || !p->HasSkill(1)) ? 10000 : 0) +
                           p->RateTrainingDuty(hasGold, hasFood, schemes, inspection);
                },
                1);
            if (PostLast(plan, conscription) == kStop) {
                break;
            }
            state =
                (!conscription.Empty() || !food.Empty() || !gold.Empty()) && plan.count > 0 ? kStateFood : kStateEnd;
        } else {
            if (food.Empty()) {
                state = !gold.Empty() || !conscription.Empty() ? kStateGold : kStateEnd;
                continue;
            }
            const bool hasGold = !gold.Empty();
            const bool hasConscription = !conscription.Empty();
            RateAndSort(
                plan,
                [=](const CPerson* p) {
                    // Mirrors the conscription turn: skill 1 belongs here, while holders of skills
                    // 3, 0 and 4 are held back as long as their own work has room.
                    return (hasConscription && wounded > 0 && !p->HasSkill(3) ? 40000 : 0) +
                           (hasGold && (p->HasSkill(1) || !p->HasSkill(0)) ? 20000 : 0) +
                           (hasConscription && (p->HasSkill(1) || !p->HasSkill(4)) ? 10000 : 0) +
                           p->RateFarmingDuty(hasGold, hasConscription, schemes, inspection);
                },
                1);
            if (PostLast(plan, food) == kStop) {
                break;
            }
            state =
                (!food.Empty() || !gold.Empty() || !conscription.Empty()) && plan.count > 0 ? kStateGold : kStateEnd;
        }
        if (plan.count <= 0) {
            break;
        }
    }
    // However the loop ended, the chain goes on, so officers left over can still take inspection
    // or schemes work.
    return kGoOn;
}

// Hands out what is left in alternating turns, inspection first. With two inspection facilities,
// one schemes facility and four officers on a front line with disloyal men, the order is
// inspection, schemes, inspection, and one officer stays without a post.
StepResult PostRemainingInspectionAndSchemes(CityPlan& plan)
{
    FacilityList& inspection = L(plan, kListInspection);
    FacilityList& schemes = L(plan, kListSchemes);
    if (inspection.Empty() && schemes.Empty()) {
        return kGoOn;
    }
    if (plan.count <= 0) {
        return kStop;
    }
    bool inspectionTurn = true;
    while (plan.count > 0) {
        if (inspectionTurn) {
            if (inspection.Empty()) {
                if (schemes.Empty()) {
                    break;
                }
                inspectionTurn = false;
                continue;
            }
            const bool withSchemes = !schemes.Empty();
            RateAndSort(
                plan, [=](const CPerson* p) { return p->RateWarDutyOver(withSchemes); }, 1);
            if (PostLast(plan, inspection) == kStop) {
                break;
            }
            if (!(!inspection.Empty() || !schemes.Empty())) {
                break;
            }
            inspectionTurn = false;
        } else {
            if (!plan.front || plan.allLoyal) {
                // Emptying the list lets the branch below give the turn back to inspection, which
                // then takes all further turns.
                schemes.count = 0; // no schemes work behind the lines or among loyal officers
            }
            if (schemes.Empty()) {
                if (inspection.Empty()) {
                    break;
                }
                inspectionTurn = true;
                continue;
            }
            const bool withInspection = !inspection.Empty();
            RateAndSort(
                plan, [=](const CPerson* p) { return p->RateIntelligenceDutyOver(withInspection); }, 1);
            if (PostLast(plan, schemes) == kStop) {
                break;
            }
            if (!(!schemes.Empty() || !inspection.Empty())) {
                break;
            }
            inspectionTurn = true;
        }
    }
    return kGoOn;
}

// The conditions are evaluated from left to right and each call posts officers, so reordering them
// changes who gets which work.
void RunChain(CityPlan& plan, bool& done)
{
    if (PostGoldWorkWhenBroke(plan, done) == kStop || PostSchemeWorkForPlan1(plan) == kStop) {
        return;
    }
    if (PostSchemeGuardForPlans(plan) == kStop || PostSchemeWorkOnFrontLine(plan) == kStop ||
        PostInspectionWork(plan) == kStop || PostProductionWork(plan) == kStop) {
        return;
    }
    PostRemainingInspectionAndSchemes(plan);
}

// One planning over the cities; true when the done flag was set.
bool PlanCities(CStrategyBaseAlgo* algo, int* cities, int count)
{
    const int keys[2] = {kCityKeyNotOnFrontLine, kCityKeyIndex};
    const int orders[2] = {1, 0};
    // The sort reorders the caller's array, and the walk below starts from its end. Among cities
    // with an equal first key the lowest index is planned first.
    SortCityIndexes(count, cities, keys, orders, 2);
    bool done = false;
    for (int i = count - 1; i >= 0; --i) {
        CityPlan plan;
        plan.algo = algo;
        plan.city = GetCity(cities[i]);
        if (plan.city == nullptr) {
            break;
        }
        plan.officers = s_atHand.ids[size_t(cities[i])].data();
        plan.count = s_atHand.counts[size_t(cities[i])];
        CollectFinishedFacilitiesByKind(plan);
        bool any = false;
        for (const FacilityList& list : plan.lists) {
            any = any || !list.Empty();
        }
        if (!any) {
            continue;
        }
        ComputeCityFlags(plan);
        // A city with facilities but no gold facility sets the flag too, since planning it again
        // could not bring in more gold workers.
        if (plan.lists[kListGold].Empty()) {
            done = true;
        }
        RunChain(plan, done);
    }
    return done;
}

// Counts over the whole district, even when only one city is planned.
int CountFinishedGoldFacilities(const CDistrict* district)
{
    int n = 0;
    for (int i = 0; i < district->GetCityCount(); ++i) {
        const CCity* city = district->GetCities()[i];
        for (int s = 0; s < city->GetHouseSlotCount(); ++s) {
            const CHouse* house = GetHouse(city->GetIndex() * kHouseSlotsPerCity + s);
            n += house != nullptr && house->GetKind() == 0 && house->GetState() != 0 ? 1 : 0;
        }
    }
    return n;
}

// Has to run for a city before PlanPostings does, as the planning reads its officers only from
// this table.
int CollectCityOfficers(int city)
{
    const int n = CollectAtHand(GetCity(city), s_atHand.ids[size_t(city)].data(), 0, 1);
    s_atHand.counts[size_t(city)] = n;
    return n;
}

} // namespace

// Plans at least once. Another run follows only while no city set the flag, money is still short
// and the district has a gold facility to staff; kPlanRuns caps the repeats. Count must not exceed
// kCityCount, the size of the working copy.
void PlanPostings(CStrategyBaseAlgo* algo, int* cities, int count)
{
    const CDistrict* district = algo == nullptr ? nullptr : algo->GetDistrict();
    if (district == nullptr || count <= 0) {
        return;
    }
    const int goldFacilities = CountFinishedGoldFacilities(district);
    const std::array<int, kCityCount> counts = s_atHand.counts;
    for (int run = 0; run < kPlanRuns; ++run) {
        s_atHand.counts = counts; // the lists are reused, each run with all its officers
        std::array<int, kCityCount> order{};
        // Copied for each run because PlanCities sorts the array it is given.
        std::copy(cities, cities + count, order.begin());
        if (PlanCities(algo, order.data(), count) || algo->HasGoldWithBalance(nullptr, 1) || goldFacilities == 0) {
            return;
        }
    }
}

int CStrategyHaizokuAlgo::Run(MainScreenHolder*)
{
    const CDistrict* district = GetDistrict();
    if (district == nullptr) {
        return 0;
    }
    std::array<int, kCityCount> cities{};
    int count = 0;
    for (int i = 0; i < district->GetCityCount() && count < kCityCount; ++i) {
        const int c = district->GetCities()[i]->GetIndex();
        // Cities with nobody at hand are left out and receive no orders.
        if (CollectCityOfficers(c) > 0) {
            cities[size_t(count++)] = c;
        }
    }
    PlanPostings(this, cities.data(), count);
    return 1;
}

// Plans a single city with the same rules as a full run. The algo is pointed at the city's
// district first, since PlanPostings takes the district from it, and it keeps that district
// afterwards.
void AutoHaizokuForCity(CStrategyBaseAlgo* algo, int city)
{
    const CCity* c = GetCity(city);
    if (algo == nullptr || c == nullptr || GetDistrict(c->GetDistrictIndex()) == nullptr) {
        return;
    }
    algo->SetDistrict(GetDistrict(c->GetDistrictIndex()));
    int one = city;
    if (CollectCityOfficers(city) > 0) {
        PlanPostings(algo, &one, 1);
    }
}
