/*
 * Chooses a technology for a computer corps to research and takes the next step towards it.
 * ChooseResearchTechnology fills the shared work area with the cities due to act, and the later
 * steps add researchers and research cities to it and then cut the researchers down to one pair.
 * If no due city is listed for research, facilities are built instead; if the pair is not yet in
 * the chosen city, its members are called there, and otherwise the order is issued. The steps must
 * run in this sequence because each reads what the one before left behind.
 */
#include <algorithm>
#include <array>

#include "strategy/ai/decision_algos.h"
#include "strategy/ai/house_replacement.h"
#include "strategy/commands/facility_orders.h"
#include "strategy/commands/kenkyuu.h"
#include "strategy/commands/travel_orders.h"
#include "world/action_unit.h"
#include "world/adjust_param.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/game_data.h"
#include "world/house.h"
#include "world/person.h"
#include "world/person_tables.h"
#include "world/rules/city_distance.h"
#include "world/rules/command_rules.h"
#include "world/rules/hisaku_staffing.h"
#include "world/rules/negotiation.h"
#include "world/rules/recruitment.h"
#include "world/sort.h"
#include "world/world_links.h"

namespace {

constexpr int kTechnologyCount = 22;
constexpr int kReadyCityCapacity = 80;
// Research cities past the tenth are dropped, so the pair search stays bounded.
constexpr int kResearchCityCapacity = 10;
constexpr int kResearchKind = 5;
constexpr int kResearchDesign = 25;

int P(int n)
{
    return GetAdjustParamValue(n);
}

// The persons array has two uses: CollectResearchers fills it with the capable officers, and
// ChooseResearchPair then overwrites the first two entries with its choice and sets the count to
// 2.
struct ResearchWork {
    std::array<int, kReadyCityCapacity> ready{};
    int readyCount = 0;
    std::array<int, kAtHandCapacity> persons{};
    int personCount = 0;
    std::array<int, kResearchCityCapacity> cities{};
    int cityCount = 0;
};

// Too large for a thread's stack; one run at a time uses it.
ResearchWork s_work;

// The amount must pass both the plain gold test and the one that takes the balance into account.
bool BothGoldTests(const CStrategyBaseAlgo* algo, int amount)
{
    return algo->HasGold(amount) && algo->HasGoldWithBalance(nullptr, amount);
}

int ResearchAbility(const CPerson* person, const CTechnology* technology)
{
    const int kind = technology->GetRequirementAbility(0);
    // An ability number outside 0 to 3 names nothing an officer has, and counts as 0.
    return kind < 0 || kind > 3 ? 0 : person->GetAbility(kind);
}

int CountResearchFacilities(const CCity* city, bool finishedOnly)
{
    return city->CountFacilitiesOfKind(kResearchKind, finishedOnly, false, nullptr);
}

// A mark of 0 means the technology is open. The open ones are ordered in place and the first is
// taken; -1 means there are none.
int PickResearchTechnology(const int* marks, const CForce* force)
{
    std::array<int, kTechnologyCount> open{};
    int n = 0;
    for (int t = 0; t < kTechnologyCount; ++t) {
        if (marks[t] == 0) {
            open[size_t(n++)] = t;
        }
    }
    if (n == 0) {
        return -1;
    }
    OrderResearchTechnologies(open.data(), n, force->GetIndex());
    return open[0];
}

int ChooseResearchTechnology(const CStrategyBaseAlgo* algo, ResearchWork& w)
{
    const CForce* force = algo->GetForce();
    const CDistrict* d = algo->GetDistrict();
    if (algo->IsPlayerCorps() || !algo->HasElapsedScaledMonths(P(114)) || !BothGoldTests(algo, P(120))) {
        return -1;
    }
    // Ruler grades above 1 must first hold a minimum number of cities; lower grades skip this
    // test.
    if (GetForceRulerGrade(force->GetIndex()) > 1 && d->GetCityCount() < P(115)) {
        return -1;
    }
    // A force researches one technology at a time, so any research under way ends the decision.
    for (int t = 0; t < kTechnologyCount; ++t) {
        if (force->IsResearchingTechnology(t)) {
            return -1;
        }
    }
    if (!algo->HasDevelopmentMargin()) {
        return -1;
    }
    w.readyCount = 0;
    // Cities that are not due to act are left out here, and with them their officers and
    // facilities for the rest of the run.
    for (int i = 0; i < d->GetCityCount() && w.readyCount < kReadyCityCapacity; ++i) {
        const CCity* city = d->GetCities()[i];
        if (IsCityActionDue(city)) {
            w.ready[size_t(w.readyCount++)] = city->GetIndex();
        }
    }
    if (w.readyCount == 0) {
        return -1;
    }
    // Only the researchers are asked of the cities here: the facilities and the money are the
    // decision's own tests, so a corps without a research city can still go on to build one.
    std::array<int, kTechnologyCount> marks{};
    if (CheckResearchableTechnologies(marks.data(), w.ready.data(), force->GetIndex(), w.readyCount, 1) == 0) {
        return -1;
    }
    return PickResearchTechnology(marks.data(), force);
}

void CollectResearchers(ResearchWork& w, int technology)
{
    w.personCount = 0;
    for (int i = 0; i < w.readyCount; ++i) {
        const CCity* city = GetCity(w.ready[size_t(i)]);
        // The list ends with a null pointer, not a count.
        for (CPerson* const* p = city->GetPersonList(kCityListServing); *p != nullptr; ++p) {
            if ((*p)->CanResearchTechnology(technology) && w.personCount < kAtHandCapacity) {
                w.persons[size_t(w.personCount++)] = (*p)->GetId();
            }
        }
    }
    const int keys[2] = {kPersonKeyIntelligence, kPersonKeyId};
    const int orders[2] = {0, 0};
    // The pair search takes its candidates in this order and swaps on strictly shorter times
    // alone, so the more intelligent have an advantage when times are equal.
    SortPersonIds(w.personCount, w.persons.data(), keys, orders, 2, -1, nullptr);
}

void ListResearchCities(CStrategyBaseAlgo* algo, ResearchWork& w)
{
    std::array<int, kCityCount> listed{};
    int n = 0;
    ListCitiesByResearchFacilities(listed.data(), algo, &n);
    w.cityCount = 0;
    for (int i = 0; i < n && w.cityCount < kResearchCityCapacity; ++i) {
        const int c = listed[size_t(i)];
        // The listing can name cities that are not due this month; the survivors keep its order,
        // which later decides between equally quick cities.
        if (std::find(w.ready.begin(), w.ready.begin() + w.readyCount, c) != w.ready.begin() + w.readyCount) {
            w.cities[size_t(w.cityCount++)] = c;
        }
    }
}

struct Candidate {
    int person;
    int time;
};

// The two quickest come forward, each later strictly quicker one swapped in at once.
void BringQuickestForward(Candidate* c, int n)
{
    // The two shortest times end in the first two places and the rest stay unordered. Times 4, 3,
    // 1 become 3, 4, 1, then 1, 4, 3, and the second pass gives 1, 3, 4.
    for (int pos = 0; pos < 2 && pos < n; ++pos) {
        for (int k = pos + 1; k < n; ++k) {
            if (c[k].time < c[pos].time) {
                std::swap(c[k], c[pos]);
            }
        }
    }
}

// Looks in each research city for the two officers who can be there soonest and returns the city
// with the best pair, leaving the pair in w.persons. It gives -1 when no city can gather two.
int ChooseResearchPair(ResearchWork& w, int technology, const CForce* force)
{
    const CTechnology* tech = GetGameData()->GetTechnology(technology);
    if (force == nullptr || tech == nullptr) {
        return -1;
    }
    const int need = P(34) + GetForceRequiredAbility(technology, force->GetIndex());
    int pair[2] = {-1, -1};
    int best = 0;
    int chosen = -1;
    bool any = false;
    auto offer = [&](const Candidate* c, int city) {
        // Work can begin when the slower of the two arrives, so the pair counts by its longer
        // time. A tie keeps the earlier city.
        const int t = std::max(c[0].time, c[1].time);
        if (!any || t < best) {
            pair[0] = c[0].person;
            pair[1] = c[1].person;
            best = t;
            chosen = city;
            any = true;
        }
    };
    // Being static, the buffer is shared between calls, so like s_work it allows one run at a
    // time.
    static std::array<Candidate, kAtHandCapacity> candidates;
    for (int i = 0; i < w.cityCount; ++i) {
        const int r = w.cities[size_t(i)];
        const CCity* research = GetCity(r);
        if (research == nullptr) {
            return -1;
        }
        int n = 0;
        for (int k = 0; k < w.personCount; ++k) {
            const CPerson* p = GetPerson(w.persons[size_t(k)]);
            if (p == nullptr) {
                continue;
            }
            const int home = p->GetCityIndex();
            const CCity* city = GetCity(home);
            if (city == nullptr) {
                return -1;
            }
            // An officer already in the city counts as no wait; the busy turns are added for those
            // who must travel.
            if (home == r) {
                candidates[size_t(n++)] = {p->GetId(), 0};
            } else if (research->GetOwnForceHops(home) >= 0 && city->CanSpareOfficer()) {
                candidates[size_t(n++)] = {p->GetId(), GetRemainingCommandTurns(p) + GetCommandTurns(home, r)};
            }
        }
        if (n < 2) {
            continue;
        }
        BringQuickestForward(candidates.data(), n);
        offer(candidates.data(), r);
        // Second round with officers who meet the ability need, each credited one turn. They are
        // packed to the front of the same array, where able never passes k, so no entry is lost
        // before it is read.
        int able = 0;
        for (int k = 0; k < n; ++k) {
            if (ResearchAbility(GetPerson(candidates[size_t(k)].person), tech) >= need) {
                candidates[size_t(able++)] = {candidates[size_t(k)].person, candidates[size_t(k)].time - 1};
            }
        }
        // The first offer has already set best, so the comparison is valid. A plain pair with
        // times 2 and 3 stands at 3; two able officers at 3 and 3 count as 2 and replace it.
        if (able >= 2 && std::max(candidates[0].time, candidates[1].time) < best) {
            offer(candidates.data(), r);
        }
    }
    if (!any || pair[0] == pair[1]) {
        w.persons[0] = -1;
        w.personCount = 0;
        return -1;
    }
    w.persons[0] = pair[0];
    w.persons[1] = pair[1];
    w.personCount = 2;
    return chosen;
}

// The gold must cover the research on top of the reserve P(120), and the city needs two finished
// research facilities, as an order takes up two houses.
int CanAffordResearch(int technology, const CStrategyBaseAlgo* algo, const CCity* city)
{
    return BothGoldTests(algo, P(120) + city->GetResearchCost(technology)) && CountResearchFacilities(city, true) > 1
               ? 1
               : 0;
}

// Returns 1 when an officer is elsewhere or not at hand, which tells Run to summon the pair; 0
// means the order went out or could not be made.
int IssueResearchAt(int cityIndex, int technology, const int* persons)
{
    for (int i = 0; i < 2; ++i) {
        const CPerson* p = GetPerson(persons[i]);
        if (p == nullptr) {
            return 0;
        }
        if (p->GetCityIndex() != cityIndex || IsPersonAtHand(p->GetId(), 0, 0) == 0) {
            return 1;
        }
    }
    const CCity* city = GetCity(cityIndex);
    std::array<int, kHouseSlotsPerCity> houses{};
    int n = 0;
    for (int s = 0; s < city->GetHouseSlotCount(); ++s) {
        // House indexes run through the cities in blocks of kHouseSlotsPerCity, so the slot is an
        // offset into this city's block.
        const int index = cityIndex * kHouseSlotsPerCity + s;
        const CHouse* house = GetHouse(index);
        if (house != nullptr && !house->IsEmpty() && house->GetKind() == kResearchKind && house->GetState() == 1) {
            houses[size_t(n++)] = index;
        }
    }
    if (n < 2) {
        return 0;
    }
    const int keys[2] = {3, 0};
    const int orders[2] = {0, 1};
    SortHouseIndexes(n, houses.data(), keys, orders, 2);
    KenkyuuOrder order;
    order.city = cityIndex;
    order.technology = technology;
    order.officers[0] = persons[0];
    order.officers[1] = persons[1];
    order.houses[0] = houses[0];
    order.houses[1] = houses[1];
    int ok = 0;
    int threshold = 0;
    // The estimate writes the duration into the order and therefore has to come before it is
    // issued.
    EstimateResearch(&order.months, &ok, &threshold, persons, cityIndex, technology);
    IssueKenkyuu(order);
    return 0;
}

// Calls in whichever of the pair is not yet in the city, then puts the city's next action off to
// the following month.
void SummonResearchers(int cityIndex, const int* persons, int count)
{
    std::array<int, 2> away{};
    int n = 0;
    for (int i = 0; i < count && i < 2; ++i) {
        const CPerson* p = GetPerson(persons[i]);
        if (p != nullptr && p->GetCityIndex() != cityIndex) {
            away[size_t(n++)] = p->GetId();
        }
    }
    for (int i = n - 1; i >= 0; --i) {
        const CPerson* p = GetPerson(away[size_t(i)]);
        const CCity* home = p == nullptr ? nullptr : GetCity(p->GetCityIndex());
        if (home == nullptr) {
            return;
        }
        // An officer who is busy or cannot be spared is passed over, and the other may still be
        // called.
        if (IsPersonAtHand(p->GetId(), 0, 0) != 0 && home->CanSpareOfficer()) {
            YobiyoseRequest request;
            request.officers[0] = p->GetId();
            request.count = 1;
            request.reserved = GetCommandTurns(cityIndex, home->GetIndex());
            request.targetCity = cityIndex;
            IssueYobiyose(request);
        }
    }
    const int elapsed = GetGameData()->GetElapsedMonths();
    // The month is capped at 2047: 2045 elapsed gives 2046, while 2046 and anything later give
    // 2047. It is set even when no summons was issued.
    SetCityNextActionMonth(GetCity(cityIndex), elapsed >= 2046 ? 2047 : elapsed + 1);
}

// Starts research facilities, working on one city until it has two before turning to the next, and
// stops as soon as the money or the reserves run short.
int BuildResearchFacility(CStrategyBaseAlgo* algo, const ResearchWork& w)
{
    std::array<int, kReadyCityCapacity> cities{};
    std::copy(w.ready.begin(), w.ready.begin() + w.readyCount, cities.begin());
    for (int i = 0; i < w.readyCount; ++i) {
        const CCity* c = GetCity(cities[size_t(i)]);
        // The number of facilities outweighs the city type: one facility gives 4, while a type 4
        // city without any gives 1. Cities nearest to a usable pair are therefore tried first,
        // from the end of the sorted list.
        SetCitySortValue(4 * CountResearchFacilities(c, false) + (c->GetCityType() == 4 ? 1 : 0), c->GetIndex());
    }
    const int keys[3] = {kCityKeyCustomValue, kCityKeyKind5Facilities, kCityKeyIndex};
    const int orders[3] = {1, 1, 0};
    SortCityIndexes(w.readyCount, cities.data(), keys, orders, 3);
    const CHouseDesign* design = GetHouseDesign(kResearchDesign);
    if (design == nullptr) {
        return -1;
    }
    const CDistrict* d = algo->GetDistrict();
    const CCity* last = nullptr;
    for (int i = w.readyCount - 1; i >= 0; --i) {
        const CCity* c = GetCity(cities[size_t(i)]);
        // The reserves are looked at again before each building, since the one before has changed
        // the corps' funds.
        while (d->CalcGoldReserveNeed(nullptr) < 1 && d->CalcFoodReserveNeed(nullptr) < 1) {
            if (last != nullptr && CountResearchFacilities(last, false) >= 2) {
                return 1;
            }
            int slot = -1;
            int first = 0;
            const int r = ChooseFacilityToReplace(c, algo, kResearchKind, &slot, &first, nullptr);
            const int research = CountResearchFacilities(c, false);
            // The city must have room for two research facilities in total. With 6 slots all built
            // on, one of them research, a result r of 1 gives 6 + 1 + 1 - 6 = 2 and passes; with r
            // at 0 the city is left.
            if (c->GetHouseSlotCount() + r + research - c->CountFacilities(false) < 2) {
                break;
            }
            // A city without a research facility needs two, so the price of both must be at hand
            // before the first is begun.
            const int cost = design->GetCost() * (research == 0 ? 2 : 1) + P(120);
            if (!BothGoldTests(algo, cost)) {
                // Lack of gold ends the whole search, as another city would not change the corps'
                // funds.
                return 0;
            }
            // An empty slot takes precedence over the replacement picked above, so nothing is torn
            // down while there is room.
            const int free = c->HasEmptyFacilitySlot() ? FindFreeFacilitySlot(c) : -1;
            if (free != -1) {
                slot = free;
            }
            if (slot == -1) {
                break;
            }
            StartHouseConstruction({0, slot, kResearchDesign});
            last = c;
            if (d->CalcGoldReserveNeed(nullptr) > 0) {
                break;
            }
        }
        // The same test as inside the loop, needed for a second facility started just before a
        // break.
        if (last != nullptr && CountResearchFacilities(last, false) >= 2) {
            return 1;
        }
    }
    return 1;
}

} // namespace

int CStrategyGihouKenkyuuAlgo::Run(MainScreenHolder*)
{
    const CForce* force = GetForce();
    if (GetDistrict() == nullptr || force == nullptr) {
        return 0;
    }
    ResearchWork& w = s_work;
    const int technology = ChooseResearchTechnology(this, w);
    if (technology == -1) {
        return 0;
    }
    CollectResearchers(w, technology);
    ListResearchCities(this, w);
    // Without a research city there is nowhere to place a pair, so this month goes into building
    // and the research itself waits for a later run.
    if (w.cityCount == 0) {
        BuildResearchFacility(this, w);
        return 1;
    }
    const int city = ChooseResearchPair(w, technology, force);
    if (city == -1) {
        return 0;
    }
    // The order is tried only when it can be paid for, and the summons follows only the answer 1,
    // so researchers are not moved for work the corps cannot afford.
    if (CanAffordResearch(technology, this, GetCity(city)) &&
        IssueResearchAt(city, technology, w.persons.data()) == 1) {
        SummonResearchers(city, w.persons.data(), w.personCount);
    }
    return 1;
}
