/*
 * Evens out a corps' officers among its cities, one person per order, favouring cities on the real
 * front. The census ranks the serving persons strongest first; a split then assigns the first f of
 * that ranking to the front and the remaining o to the rear. Rear officers go to rear cities first
 * and are then struck from the at-hand lists, so the last pass can draw on front officers only.
 * Both passes work on one shared Census and must keep its at-hand counts and movable flags current
 * after each order, which is why their sequence in Run matters.
 */
#include <algorithm>
#include <array>

#include "strategy/ai/decision_algos.h"
#include "strategy/commands/travel_orders.h"
#include "world/adjust_param.h"
#include "world/city.h"
#include "world/district.h"
#include "world/house.h"
#include "world/person.h"
#include "world/rules/city_distance.h"
#include "world/sort.h"

namespace {

constexpr int kSlotTargetLow = 8;
constexpr int kSlotTargetHigh = 12;
// Added to the deficit of a destination that has received nobody yet: an unserved city short of 1
// scores 1501 and goes before a served one short of 5, which scores 5.
constexpr int kFreshDestinationBonus = 1500;

// cities is filled by position, while the other per-city arrays are indexed by city index. p
// counts the persons gathered; r and n count the cities on and off the real front, and sr and sn
// add up the house slots of each group. real decides how officers are split, front only whether
// one officer at hand must stay behind.
struct Census {
    std::array<int, kCityCount> cities{};
    int cityCount = 0;
    std::array<std::array<int, kAtHandCapacity>, kCityCount> atHand{};
    std::array<int, kCityCount> atHandCount{};
    std::array<bool, kCityCount> movable{};
    int movableCount = 0;
    std::array<int, kAtHandCapacity> persons{};
    int p = 0;
    int r = 0;
    int n = 0;
    int sr = 0;
    int sn = 0;
    std::array<bool, kCityCount> real{};
    std::array<bool, kCityCount> front{};
};

// Too large for a thread's stack; one run at a time uses it.
Census s_census;

int P(int n)
{
    return GetAdjustParamValue(n);
}

// Rounds up, so Ceil(7, 3) is 3. A divisor below 1 becomes 1, which covers a corps without cities
// of the kind being divided over.
int Ceil(int x, int y)
{
    y = std::max(y, 1);
    return (x + y - 1) / y;
}

// Only the keys are counted, so orders must be just as long. Order 0 puts the highest value first
// and order 1 the lowest.
void SortIds(int* ids, int count, std::initializer_list<int> keys, std::initializer_list<int> orders)
{
    SortPersonIds(count, ids, keys.begin(), orders.begin(), int(keys.size()), -1, nullptr);
}

// Returns false when the months have not elapsed, the corps has fewer than two cities, or no city
// can give anyone up. Persons beyond kAtHandCapacity are left out of the ranking, so p never
// exceeds it.
bool TakeOfficerCensus(CStrategyBaseAlgo* algo, Census& c)
{
    const CDistrict* d = algo->GetDistrict();
    c = Census();
    if (d == nullptr || !algo->HasElapsedScaledMonths(P(122)) || d->GetCityCount() < 2) {
        return false;
    }
    for (int i = 0; i < d->GetCityCount() && i < kCityCount; ++i) {
        const CCity* city = d->GetCities()[i];
        const int ci = city->GetIndex();
        c.cities[size_t(c.cityCount++)] = ci;
        int front = 0;
        int real = 0;
        city->GetFrontLineState(&front, &real);
        c.real[size_t(ci)] = real != 0;
        c.front[size_t(ci)] = front != 0;
        (real != 0 ? c.r : c.n) += 1;
        (real != 0 ? c.sr : c.sn) += city->GetHouseSlotCount();
        for (int k = 0; k < city->GetPersonCount(kCityListServing) && c.p < kAtHandCapacity; ++k) {
            c.persons[size_t(c.p++)] = city->GetPersonList(kCityListServing)[k]->GetId();
        }
        // A city that is not due or cannot spare an officer keeps an at-hand count of 0 and
        // therefore never becomes movable.
        if (IsCityActionDue(city) && city->CanSpareOfficer()) {
            c.atHandCount[size_t(ci)] = CollectAtHand(city, c.atHand[size_t(ci)].data(), 0, 0);
        }
        // A front city must keep one officer at hand, so it needs at least two to be movable;
        // elsewhere one is enough. TakeFromCity applies the same threshold after each departure.
        if (c.atHandCount[size_t(ci)] > (front != 0 ? 1 : 0)) {
            c.movable[size_t(ci)] = true;
            ++c.movableCount;
        }
    }
    if (c.movableCount == 0) {
        return false;
    }
    // The ranking is by the best of leadership, war and politics, with the lower id first among
    // equals. Everything later that speaks of the first f persons depends on this order.
    SortIds(c.persons.data(), c.p, {kPersonKeyMaxBaseLeadershipWarPolitics, kPersonKeyId}, {0, 1});
    return true;
}

// Returns how many of the p persons belong to the front. With r 1, n 2, sr 5 and sn 6, three cases
// show the steps: 6 persons give 6 - 2 = 4, one left for each rear city; 8 persons give 5, the
// front slots filled and 3 left for the rear; 14 persons exceed all 11 slots and give 14 - 6 = 8.
// When there are no more persons than cities, the front cities get one each as far as they go.
int SplitOfficersForFront(int r, int n, int sr, int sn, int p)
{
    // With only one kind of city there is nothing to split: everyone counts as front, o becomes 0,
    // and the later passes treat the whole corps as one group.
    if (r == 0 || n == 0) {
        return p;
    }
    if (r + n < p) {
        if (sr + n >= p) {
            return p - n;
        }
        return sr + sn < p ? p - sn : sr;
    }
    return std::min(r, p);
}

// Shares the group's officers evenly over its cities, rounded up, so the targets together may
// exceed the officers there are. With no real front, 20 persons in 3 cities give a target of 7,
// which stands; 25 persons give 9, which lies between 8 and 12 and is replaced by the city's own
// slot count. The result is at least 1, so no city is planned empty.
int GetCityOfficerTarget(const CCity* city, int p, int r, int n, int o, int cityCount, int f, bool real)
{
    int target = 0;
    if (r == 0) {
        target = Ceil(p, cityCount);
    } else if (real) {
        target = Ceil(f, r);
    } else {
        target = Ceil(p - f == o ? p - f : 0, n);
    }
    if (target >= kSlotTargetLow && target <= kSlotTargetHigh) {
        target = city->GetHouseSlotCount();
    }
    return std::max(target, 1);
}

// Sorts the candidates so that the one best suited to the city's facilities comes first. The kinds
// are tried in a fixed order, 0 or 1, then 6, 2 and 7, and the first one present decides alone: a
// city with kinds 2 and 7 asks for leadership, not war power. Without a usable facility the lowest
// id comes first.
void OrderMoversForCity(const CCity* city, int* list, int count)
{
    bool k01 = false;
    bool k6 = false;
    bool k2 = false;
    bool k7 = false;
    for (int s = 0; s < kHouseSlotsPerCity; ++s) {
        const CHouse* house = GetHouse(city->GetIndex() * kHouseSlotsPerCity + s);
        // Facilities still being built or already busy have no say in which ability is wanted.
        if (!IsHouseFinishedAndIdle(house)) {
            continue;
        }
        const int kind = house->GetKind();
        k01 = k01 || kind == 0 || kind == 1;
        k6 = k6 || kind == 6;
        k2 = k2 || kind == 2;
        k7 = k7 || kind == 7;
    }
    const int key = k01  ? kPersonKeyBasePolitics
                    : k6 ? kPersonKeyBaseIntelligence
                    : k2 ? kPersonKeyBaseLeadership
                    : k7 ? kPersonKeyBaseWarPower
                         : -1;
    if (key == -1) {
        SortIds(list, count, {kPersonKeyId}, {1});
    } else {
        SortIds(list, count, {key, kPersonKeyId}, {0, 1});
    }
}

bool Reachable(int from, int to)
{
    return GetTransportTurns(to, from) >= 1;
}

void Move(int person, int from, int to)
{
    IdouRequest request;
    request.officers[0] = person;
    request.count = 1;
    request.turns = GetTransportTurns(to, from);
    request.targetCity = to;
    request.quiet = 1;
    IssueIdou(request);
}

int CityOf(int person)
{
    const CPerson* p = GetPerson(person);
    return p == nullptr ? -1 : p->GetCityIndex();
}

// The person leaves his city's persons at hand; the city may stop being movable.
void TakeFromCity(Census& c, int city, int person)
{
    // Removing a person who is not listed leaves the count as it was, so callers need not check
    // first.
    auto& list = c.atHand[size_t(city)];
    int& count = c.atHandCount[size_t(city)];
    const auto end = std::remove(list.begin(), list.begin() + count, person);
    count = int(end - list.begin());
    // The flag is tested before it is cleared, so movableCount drops once per city. The loops of
    // both passes rely on this bookkeeping to stop.
    if (c.movable[size_t(city)] && count <= (c.front[size_t(city)] ? 1 : 0)) {
        c.movable[size_t(city)] = false;
        --c.movableCount;
    }
}

struct CityNeeds {
    std::array<int, kCityCount> target{};
    std::array<int, kCityCount> current{};
};

// Sends rear officers to rear cities that are short of them. Called only when the corps has cities
// of both kinds, and before the rear officers are released from the at-hand lists.
void MoveSpareOfficersBack(Census& c, int f, int o)
{
    CityNeeds needs;
    for (int i = 0; i < c.cityCount; ++i) {
        const int ci = c.cities[size_t(i)];
        needs.target[size_t(ci)] =
            GetCityOfficerTarget(GetCity(ci), c.p, c.r, c.n, o, c.cityCount, f, c.real[size_t(ci)]);
    }
    // Only the rear group is counted here; front officers who happen to be in a rear city do not
    // fill its target.
    for (int k = f; k < f + o; ++k) {
        const int ci = CityOf(c.persons[size_t(k)]);
        if (ci >= 0 && ci < kCityCount) {
            ++needs.current[size_t(ci)];
        }
    }
    std::array<int, kCityCount> surplus{};
    std::array<int, kCityCount> deficit{};
    for (int ci = 0; ci < kCityCount; ++ci) {
        surplus[size_t(ci)] = needs.current[size_t(ci)] - needs.target[size_t(ci)];
        deficit[size_t(ci)] = needs.target[size_t(ci)] - needs.current[size_t(ci)];
    }
    std::array<int, kAtHandCapacity> movers{};
    int moverCount = 0;
    for (int k = f; k < f + o; ++k) {
        const int person = c.persons[size_t(k)];
        const int ci = CityOf(person);
        if (ci < 0 || ci >= kCityCount) {
            continue;
        }
        const auto& list = c.atHand[size_t(ci)];
        const bool atHand = std::find(list.begin(), list.begin() + c.atHandCount[size_t(ci)], person) !=
                            list.begin() + c.atHandCount[size_t(ci)];
        // A rear officer in a real-front city may always leave, whatever the count there; one in a
        // rear city only if that city has more than its target.
        if (atHand && (c.real[size_t(ci)] || surplus[size_t(ci)] > 0)) {
            movers[size_t(moverCount++)] = person;
        }
    }
    std::array<int, kCityCount> dest{};
    int destCount = 0;
    for (int i = 0; i < c.cityCount; ++i) {
        const int ci = c.cities[size_t(i)];
        if (!c.real[size_t(ci)] && deficit[size_t(ci)] > 0) {
            dest[size_t(destCount++)] = ci;
        }
    }
    if (moverCount == 0 || destCount == 0) {
        return;
    }
    for (int i = 0; i < destCount; ++i) {
        SetCitySortValue(needs.current[size_t(dest[size_t(i)])], dest[size_t(i)]);
    }
    // Highest first, so the city with the fewest rear officers ends up last, where the loop below
    // takes it.
    const int keys[1] = {kCityKeyCustomValue};
    const int orders[1] = {0};
    SortCityIndexes(destCount, dest.data(), keys, orders, 1);
    // Each round either drops a destination or uses up a mover, so the loop ends.
    while (destCount > 0 && moverCount > 0 && c.movableCount > 0) {
        const int d = dest[size_t(destCount - 1)];
        // Sorted again each round because each destination asks for a different ability.
        OrderMoversForCity(GetCity(d), movers.data(), moverCount);
        int pick = -1;
        for (int m = 0; m < moverCount && pick == -1; ++m) {
            const int from = CityOf(movers[size_t(m)]);
            if (from >= 0 && from < kCityCount && c.movable[size_t(from)] && from != d && Reachable(d, from)) {
                pick = m;
            }
        }
        if (pick == -1) {
            --destCount;
            continue;
        }
        const int person = movers[size_t(pick)];
        // Read before the order is issued, so the bookkeeping below uses the city the person left.
        const int from = CityOf(person);
        Move(person, from, d);
        // Once a rear city is down to its target, its other officers are dropped as movers. The
        // person just sent stays in the list until the common removal at the end of the round.
        if (!c.real[size_t(from)] && --surplus[size_t(from)] <= 0) {
            int kept = 0;
            for (int m = 0; m < moverCount; ++m) {
                if (CityOf(movers[size_t(m)]) != from || movers[size_t(m)] == person) {
                    movers[size_t(kept++)] = movers[size_t(m)];
                }
            }
            moverCount = kept;
        }
        TakeFromCity(c, from, person);
        if (--deficit[size_t(d)] <= 0) {
            --destCount;
        }
        const auto end = std::remove(movers.begin(), movers.begin() + moverCount, person);
        moverCount = int(end - movers.begin());
    }
}

// Takes the rear group out of the at-hand lists, which may also end a city's being movable. With o
// 0 nothing is removed and everyone remains available to the next pass.
void ReleaseDesignatedOfficers(Census& c, int f, int o)
{
    for (int k = f; k < f + o; ++k) {
        const int ci = CityOf(c.persons[size_t(k)]);
        if (ci >= 0 && ci < kCityCount) {
            TakeFromCity(c, ci, c.persons[size_t(k)]);
        }
    }
}

// Fills cities below their target from those that can give. Unlike the first pass it counts all
// persons in each city, not one group.
void MoveOfficersToShortCities(Census& c, int f, int o)
{
    std::array<int, kCityCount> current{};
    for (int k = 0; k < c.p; ++k) {
        const int ci = CityOf(c.persons[size_t(k)]);
        if (ci >= 0 && ci < kCityCount) {
            ++current[size_t(ci)];
        }
    }
    std::array<int, kCityCount> surplus{};
    std::array<int, kCityCount> deficit{};
    std::array<int, kCityCount> dest{};
    std::array<int, kCityCount> sources{};
    std::array<bool, kCityCount> served{};
    int destCount = 0;
    int sourceCount = 0;
    const bool both = c.r > 0 && c.n > 0;
    for (int i = 0; i < c.cityCount; ++i) {
        const int ci = c.cities[size_t(i)];
        const int target = GetCityOfficerTarget(GetCity(ci), c.p, c.r, c.n, o, c.cityCount, f, c.real[size_t(ci)]);
        surplus[size_t(ci)] = current[size_t(ci)] - target;
        deficit[size_t(ci)] = target - current[size_t(ci)];
        // With both kinds of city only the real front is supplied here; the rear had its turn
        // before.
        if (deficit[size_t(ci)] >= 1 && (!both || c.real[size_t(ci)])) {
            dest[size_t(destCount++)] = ci;
        }
        // When there is a real front, a movable rear city gives even without a surplus, because
        // the persons still at hand there belong to the front group.
        if (c.movable[size_t(ci)] && ((c.r >= 1 && !c.real[size_t(ci)]) || surplus[size_t(ci)] > 0)) {
            sources[size_t(sourceCount++)] = ci;
        }
    }
    if (destCount == 0 || sourceCount == 0) {
        return;
    }
    for (int i = 0; i < sourceCount; ++i) {
        SetCitySortValue(surplus[size_t(sources[size_t(i)])], sources[size_t(i)]);
    }
    // Read from the end: rear cities first, then the largest surplus, then the lowest index.
    const int sourceKeys[3] = {kCityKeyNotOnRealFrontLine, kCityKeyCustomValue, kCityKeyIndex};
    const int sourceOrders[3] = {1, 1, 0};
    SortCityIndexes(sourceCount, sources.data(), sourceKeys, sourceOrders, 3);
    while (destCount > 0 && sourceCount > 0) {
        // Scores change with each move, so they are set and sorted anew each round; the neediest
        // unserved city then stands last.
        for (int i = 0; i < destCount; ++i) {
            const int ci = dest[size_t(i)];
            SetCitySortValue((served[size_t(ci)] ? 0 : kFreshDestinationBonus) + deficit[size_t(ci)], ci);
        }
        const int keys[1] = {kCityKeyCustomValue};
        const int orders[1] = {1};
        SortCityIndexes(destCount, dest.data(), keys, orders, 1);
        const int d = dest[size_t(destCount - 1)];
        int from = -1;
        for (int s = sourceCount - 1; s >= 0 && from == -1; --s) {
            if (sources[size_t(s)] != d && Reachable(d, sources[size_t(s)])) {
                from = sources[size_t(s)];
            }
        }
        if (from == -1) {
            --destCount;
            continue;
        }
        auto& list = c.atHand[size_t(from)];
        const int count = c.atHandCount[size_t(from)];
        // A destination off the real front occurs here only when the corps has no real front at
        // all; then its facilities decide who is sent.
        if (c.real[size_t(d)]) {
            SortIds(list.data(), count, {kPersonKeyMaxBaseLeadershipWarPolitics, kPersonKeyId}, {1, 1});
        } else {
            OrderMoversForCity(GetCity(d), list.data(), count);
        }
        if (count <= 0) {
            const auto end = std::remove(sources.begin(), sources.begin() + sourceCount, from);
            sourceCount = int(end - sources.begin());
            continue;
        }
        const int person = list[0];
        Move(person, from, d);
        served[size_t(d)] = true;
        if (--deficit[size_t(d)] <= 0) {
            const auto end = std::remove(dest.begin(), dest.begin() + destCount, d);
            destCount = int(end - dest.begin());
        }
        TakeFromCity(c, from, person);
        // The test is for exactly 0. A city starting with a surplus of 2 stops after two
        // departures, while a rear city that starts at or below its target goes on giving until it
        // is no longer movable.
        if (!c.movable[size_t(from)] || --surplus[size_t(from)] == 0) {
            const auto end = std::remove(sources.begin(), sources.begin() + sourceCount, from);
            sourceCount = int(end - sources.begin());
        }
    }
}

} // namespace

int CStrategyIdouAlgo::Run(MainScreenHolder*)
{
    Census& c = s_census;
    if (!TakeOfficerCensus(this, c)) {
        return 0;
    }
    const int f = SplitOfficersForFront(c.r, c.n, c.sr, c.sn, c.p);
    const int o = c.p - f;
    if (c.r > 0 && c.n > 0) {
        MoveSpareOfficersBack(c, f, o);
    }
    ReleaseDesignatedOfficers(c, f, o);
    if (c.movableCount > 0) {
        MoveOfficersToShortCities(c, f, o);
    }
    // Reports a completed run even if no order was issued.
    return 1;
}
