/*
 * Gives a corps's idle workshops orders for rams or catapults, and starts a new workshop where a
 * front city has none built. Run checks the corps's gates, fixes one weapon kind for the whole
 * run, lists the front cities short of weapons, then serves them one by one while both gold tests
 * pass. A city uses its own idle workshop first, otherwise the nearest idle one in an off-front
 * city of the corps. The lists live in one static object that CollectManufactureCities must fill
 * before RunManufacturePlan uses it up.
 */
#include <algorithm>
#include <array>

#include "strategy/ai/decision_algos.h"
#include "strategy/ai/house_replacement.h"
#include "strategy/ai/strategy_algo_manager.h"
#include "strategy/commands/facility_orders.h"
#include "world/adjust_param.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/house.h"
#include "world/rules/city_distance.h"
#include "world/sort.h"

namespace {

constexpr int kKindRam = 3;
constexpr int kKindCatapult = 4;
constexpr int kWorkshopKind = 3;
constexpr int kWorkshopDesign = 15;
constexpr int kSiegeTechnology = 9;

int P(int n)
{
    return GetAdjustParamValue(n);
}

struct ManufactureLists {
    std::array<int, kCityCount> cities{};
    int count = 0;
    // Rows here and in atHandCount go by city index, while cities is a packed list of count
    // entries. Only count is reset per run, so a row may be read only for a city taken from
    // cities; other rows can hold older values.
    std::array<std::array<int, kAtHandCapacity>, kCityCount> atHand{};
    std::array<int, kCityCount> atHandCount{};
};

// Too large for a thread's stack; one run at a time uses it.
ManufactureLists s_lists;

bool BothGoldTests(const CStrategyBaseAlgo* algo, int amount)
{
    return algo->HasGold(amount) && algo->HasGoldWithBalance(nullptr, amount);
}

// P(121) alone is only the first gold gate. ChooseWeaponKind and RunManufacturePlan ask again for
// the kind's own amount with P(121) on top.
bool CanPlanManufacture(const CStrategyBaseAlgo* algo)
{
    return (algo->IsCommandDelegated(kGroupRams) || algo->IsCommandDelegated(kGroupCatapults)) &&
           algo->HasElapsedScaledMonths(P(113)) && algo->IsActiveMonthByDifficulty() &&
           algo->IsActiveMonthByRulerGrade() && BothGoldTests(algo, P(121));
}

// The technology level alone picks the kind: 1 or 2 gives rams, 3 and up catapults, 0 nothing. A
// corps at level 3 with only rams delegated therefore also gets -1.
int ChooseWeaponKind(const CStrategyBaseAlgo* algo)
{
    const int t = algo->GetForce()->GetTechnologyLevel(kSiegeTechnology);
    if (t > 2 && algo->IsCommandDelegated(kGroupCatapults) && BothGoldTests(algo, P(306) + P(121))) {
        return kKindCatapult;
    }
    if (t > 2) {
        return -1; // a catapult maker that cannot afford them makes no rams either
    }
    if ((t == 1 || t == 2) && algo->IsCommandDelegated(kGroupRams) && BothGoldTests(algo, P(305) + P(121))) {
        return kKindRam;
    }
    return -1;
}

void CollectManufactureCities(const CStrategyBaseAlgo* algo, ManufactureLists& l, int kind)
{
    const SituationTables& t = GetSituationTables();
    l.count = 0;
    const CDistrict* d = algo->GetDistrict();
    for (int i = 0; i < d->GetCityCount(); ++i) {
        const CCity* c = d->GetCities()[i];
        const int ci = c->GetIndex();
        // A catapult plan counts catapults alone, a ram plan both weapons. With 2 rams and 3
        // catapults the city shows a stock of 3 to the first and 5 to the second, and drops out
        // once that reaches P(147).
        const int stock = kind == kKindCatapult ? c->GetCatapults() : c->GetRams() + c->GetCatapults();
        // The city must also hold more troops than its weakest hostile neighbour; equal numbers do
        // not qualify.
        if (!IsCityActionDue(c) || t.frontLine[size_t(ci)] == 0 || stock >= P(147) ||
            c->GetTroops() <= t.weakestHostileNeighbourTroops[size_t(ci)]) {
            continue;
        }
        l.atHandCount[size_t(ci)] = CollectAtHand(c, l.atHand[size_t(ci)].data(), 0, 0);
        if (l.atHandCount[size_t(ci)] > 0) {
            l.cities[size_t(l.count++)] = ci;
        }
    }
}

// Idle workshops of the city; hasWorkshop tells whether any workshop (also under construction) is there.
int CollectIdleWorkshops(const CCity* city, int* out, bool* anyBuilt, bool* anyAtAll)
{
    // The flags are only ever raised here, so callers must pass them in as false. A workshop in
    // state 0 raises anyAtAll but not anyBuilt.
    int n = 0;
    for (int s = 0; s < kHouseSlotsPerCity; ++s) {
        const int index = city->GetIndex() * kHouseSlotsPerCity + s;
        const CHouse* house = GetHouse(index);
        if (house == nullptr || house->GetKind() != kWorkshopKind) {
            continue;
        }
        *anyAtAll = true;
        if (house->GetState() == 0) {
            continue;
        }
        *anyBuilt = true;
        if (IsHouseFinishedAndIdle(house)) {
            out[n++] = index;
        }
    }
    return n;
}

// Sorts both arrays in place and uses the first entry of each, so one call issues at most one
// order. Officers whose intelligence reaches the parameter come first, and among them the one with
// the lowest best ability, then the lowest id, which leaves abler people free.
void OrderManufacture(int* persons, int personCount, int kind, int* idle, int idleCount)
{
    if (personCount <= 0 || idleCount <= 0) {
        return;
    }
    const int keys[3] = {kPersonKeyIntelligenceReachesParam309, kPersonKeyMaxBaseAbility, kPersonKeyId};
    const int orders[3] = {0, 1, 1};
    SortPersonIds(personCount, persons, keys, orders, 3, -1, nullptr);
    const int houseKeys[2] = {5, 0};
    const int houseOrders[2] = {0, 1};
    SortHouseIndexes(idleCount, idle, houseKeys, houseOrders, 2);
    SeizouOrder order;
    order.house = idle[0];
    order.officer = persons[0];
    order.weaponKind = kind;
    order.posted = GetHouse(idle[0])->GetPostedActionUnit();
    IssueSeizou(order);
}

// A turn count below 1 means there is no route.
bool Reachable(int from, int to)
{
    return GetTransportTurns(to, from) >= 1;
}

// Sorts the farthest first, so callers take the nearest from the end of the array. On equal hops
// the lower index ends up nearer the end, unless the type 4 key decides first. The per-city sort
// values are shared and are overwritten here.
void SortByDistanceFrom(int from, int* cities, int count)
{
    const CCity* c = GetCity(from);
    for (int i = 0; i < count; ++i) {
        SetCitySortValue(c == nullptr ? 0 : c->GetAllCityHops(cities[i]), cities[i]);
    }
    const int keys[3] = {kCityKeyCustomValue, kCityKeyIsType4, kCityKeyIndex};
    const int orders[3] = {0, 1, 0};
    SortCityIndexes(count, cities, keys, orders, 3);
}

// Tries the city itself and the off-front cities it can reach, nearest first, and starts at most
// one workshop. A candidate must have no workshop yet and at least one serving officer. When
// neither an empty slot nor a facility to replace is found, slot stays -1 and the next farther
// city is tried.
void PlanWorkshopConstruction(CStrategyBaseAlgo* algo, int city)
{
    const SituationTables& t = GetSituationTables();
    const CDistrict* d = algo->GetDistrict();
    std::array<int, kCityCount> candidates{};
    int n = 0;
    for (int i = 0; i < d->GetCityCount(); ++i) {
        const CCity* c = d->GetCities()[i];
        const int ci = c->GetIndex();
        if (ci != city && (t.frontLine[size_t(ci)] != 0 || !Reachable(city, ci))) {
            continue;
        }
        if (c->CountFacilitiesOfKind(kWorkshopKind, false, false, nullptr) == 0 &&
            c->GetPersonCount(kCityListServing) >= 1) {
            candidates[size_t(n++)] = ci;
        }
    }
    SortByDistanceFrom(city, candidates.data(), n);
    for (int i = n - 1; i >= 0; --i) {
        const CCity* c = GetCity(candidates[size_t(i)]);
        int slot = -1;
        if (c->HasEmptyFacilitySlot()) {
            slot = FindFreeFacilitySlot(c);
        } else {
            int first = 0;
            ChooseFacilityToReplace(c, algo, kWorkshopKind, &slot, &first, nullptr);
        }
        if (slot != -1) {
            StartHouseConstruction({0, slot, kWorkshopDesign});
            return;
        }
    }
}

void RunManufacturePlan(CStrategyBaseAlgo* algo, ManufactureLists& l, int kind)
{
    for (int i = 0; i < l.count; ++i) {
        const CCity* c = GetCity(l.cities[size_t(i)]);
        // The sort value must be set just before the sort. The later distance sorts overwrite it,
        // which no longer matters because this list is ordered only once.
        SetCitySortValue(c->GetRams() + c->GetCatapults(), l.cities[size_t(i)]);
    }
    const int keys[2] = {kCityKeyCustomValue, kCityKeyIndex};
    const int orders[2] = {0, 0};
    SortCityIndexes(l.count, l.cities.data(), keys, orders, 2);
    const int budget = (kind == kKindRam ? P(305) : P(306)) + P(121);
    const SituationTables& t = GetSituationTables();
    const CDistrict* d = algo->GetDistrict();
    // Cities are taken from the end, fewest weapons first, and the gold is tested again before
    // each one.
    while (l.count > 0 && BothGoldTests(algo, budget)) {
        const int ci = l.cities[size_t(--l.count)];
        const CCity* c = GetCity(ci);
        std::array<int, kHouseSlotsPerCity> idle{};
        bool built = false;
        bool any = false;
        const int idleCount = CollectIdleWorkshops(c, idle.data(), &built, &any);
        if (idleCount > 0) {
            OrderManufacture(l.atHand[size_t(ci)].data(), l.atHandCount[size_t(ci)], kind, idle.data(), idleCount);
            continue;
        }
        // A built but busy workshop is waited for: no other city's workshop is used and none is
        // started.
        if (built) {
            continue;
        }
        std::array<int, kCityCount> withIdle{};
        int withIdleCount = 0;
        bool anyWorkshop = false;
        for (int k = 0; k < d->GetCityCount(); ++k) {
            const CCity* other = d->GetCities()[k];
            const int oi = other->GetIndex();
            if (oi == ci || t.frontLine[size_t(oi)] != 0 || !Reachable(ci, oi)) {
                continue;
            }
            std::array<int, kHouseSlotsPerCity> otherIdle{};
            bool otherBuilt = false;
            bool otherAny = false;
            if (CollectIdleWorkshops(other, otherIdle.data(), &otherBuilt, &otherAny) > 0) {
                withIdle[size_t(withIdleCount++)] = oi;
            }
            anyWorkshop = anyWorkshop || otherAny;
        }
        if (withIdleCount > 0) {
            SortByDistanceFrom(ci, withIdle.data(), withIdleCount);
            const CCity* nearest = GetCity(withIdle[size_t(withIdleCount - 1)]);
            std::array<int, kHouseSlotsPerCity> nearestIdle{};
            bool b = false;
            bool a = false;
            // The idle list gathered in the loop above was local to each pass, so the chosen
            // city's workshops are collected again.
            const int nearestCount = CollectIdleWorkshops(nearest, nearestIdle.data(), &b, &a);
            // The workshop city's own officers do the work: an off-front city is not in the
            // front-line lists, so its persons are collected here.
            std::array<int, kAtHandCapacity> persons{};
            const int personCount = CollectAtHand(nearest, persons.data(), 0, 0);
            OrderManufacture(persons.data(), personCount, kind, nearestIdle.data(), nearestCount);
            PlanWorkshopConstruction(algo, ci);
        } else if (!anyWorkshop) {
            // Reached only when no other city looked at has a workshop of any state. One that is
            // busy or under construction there is enough to hold back a new one.
            PlanWorkshopConstruction(algo, ci);
        }
    }
}

} // namespace

int CStrategySeizouAlgo::Run(MainScreenHolder*)
{
    if (GetDistrict() == nullptr || GetForce() == nullptr || !CanPlanManufacture(this)) {
        return 0;
    }
    const int kind = ChooseWeaponKind(this);
    if (kind == -1) {
        return 0;
    }
    CollectManufactureCities(this, s_lists, kind);
    RunManufacturePlan(this, s_lists, kind);
    return 1;
}
