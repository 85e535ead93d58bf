/*
 * Sends troops, rams and catapults from a corps' cities to front-line cities of the same force, or
 * to one fixed target. CollectTransportCities fills the shared s_lists with sources, the persons
 * at hand there and destinations; PlanTransports then marks cities with need flags, takes the
 * sources from the back of a sorted list and orders at most one transport for each. The collecting
 * step must come first and succeed, because planning relies on its counts and lists. Having one
 * static list also means that two runs must not overlap.
 */
#include <algorithm>
#include <array>

#include "strategy/ai/decision_algos.h"
#include "strategy/ai/shutsujin_algo.h"
#include "strategy/ai/strategy_algo_manager.h"
#include "strategy/commands/travel_orders.h"
#include "world/adjust_param.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/gunzei.h"
#include "world/person.h"
#include "world/reference_tables.h"
#include "world/rules/city_distance.h"
#include "world/sort.h"

namespace {

constexpr int kDestinationCapacity = 80;
constexpr int kFoodFloor = 10'000;
constexpr int kTroopCap = 1'000'000;
constexpr int kFastTransportHisaku = 4;
// Bits in rising order of urgency. Combined values are compared too: a need above 7 means that
// kNeedShort or kNeedReconnection is set.
enum Need : int {
    kNeedTargetNeighbour = 1,
    kNeedPlayerNeighbour = 2,
    kNeedPolicy = 4,
    kNeedShort = 8,
    kNeedReconnection = 0x10,
};

int P(int n)
{
    return GetAdjustParamValue(n);
}

// Sources and destinations are packed lists, while atHand is indexed by city. Entries of cities
// skipped in this run may be left from an earlier one, so read only those of sources.
struct TransportLists {
    std::array<int, kCityCount> sources{};
    int sourceCount = 0;
    std::array<int, kDestinationCapacity> destinations{};
    int destinationCount = 0;
    std::array<std::array<int, kAtHandCapacity>, kCityCount> atHand{};
    std::array<int, kCityCount> atHandCount{};
};

// Too large for a thread's stack; one run at a time uses it.
TransportLists s_lists;

int CalcSourceSpare(int city)
{
    const CCity* c = GetCity(city);
    if (c == nullptr) {
        return 0;
    }
    return c->GetTroops() - GetSituationTables().hostileNeighbourStrength[size_t(city)];
}

// Positive means short; zero or less means the city's strength covers its hostile neighbours.
int CalcCityDeficit(int city)
{
    const CCity* c = GetCity(city);
    if (c == nullptr) {
        return 0;
    }
    return GetSituationTables().hostileNeighbourStrength[size_t(city)] - c->GetStrength();
}

bool IsDestination(const TransportLists& l, int city)
{
    return std::find(l.destinations.begin(), l.destinations.begin() + l.destinationCount, city) !=
           l.destinations.begin() + l.destinationCount;
}

bool CollectTransportCities(CStrategyBaseAlgo* algo, TransportLists& l)
{
    const CDistrict* d = algo->GetDistrict();
    const CForce* force = algo->GetForce();
    // The lists outlive the run, so the counts must be cleared before the first return.
    l.sourceCount = 0;
    l.destinationCount = 0;
    if (d == nullptr || force == nullptr) {
        return false;
    }
    if (d->IsPlayerDistrict() && !algo->MatchesDelegatedPolicy(0) && !algo->MatchesDelegatedPolicy(1)) {
        return false;
    }
    if (!algo->HasElapsedScaledMonths(P(123)) || !algo->IsActiveMonthByDifficulty() ||
        !algo->IsActiveMonthByRulerGrade() || d->GetCityCount() <= 1) {
        return false;
    }
    if (force->GetDevelopingHisaku() == kFastTransportHisaku && force->GetActiveHisaku() != kFastTransportHisaku) {
        return false;
    }
    const SituationTables& t = GetSituationTables();
    for (int i = 0; i < d->GetCityCount(); ++i) {
        const CCity* c = d->GetCities()[i];
        const int ci = c->GetIndex();
        // A front city that does not exceed the hostile strength around it keeps its troops: 5,000
        // against 5,000 is left out, 5,001 passes.
        if (t.realFrontLine[size_t(ci)] != 0 && c->GetStrength() <= t.hostileNeighbourStrength[size_t(ci)]) {
            continue;
        }
        l.atHandCount[size_t(ci)] = CollectAtHand(c, l.atHand[size_t(ci)].data(), 0, 0);
        if (IsCityActionDue(c) && l.atHandCount[size_t(ci)] > 0) {
            l.sources[size_t(l.sourceCount++)] = ci;
        }
    }
    if (l.sourceCount == 0) {
        return false;
    }
    int corpsCount = 0;
    // Destinations come from all corps of the force, so troops can leave this corps. Policy 1
    // narrows them to a single target.
    CDistrict* const* corps = force->GetDistricts(&corpsCount);
    for (int k = 0; k < corpsCount; ++k) {
        for (int i = 0; i < corps[k]->GetCityCount() && l.destinationCount < kDestinationCapacity; ++i) {
            const int ci = corps[k]->GetCities()[i]->GetIndex();
            const bool wanted =
                d->GetTransportPolicy() == 1 ? ci == d->GetTransportTarget() : t.realFrontLine[size_t(ci)] != 0;
            if (wanted) {
                l.destinations[size_t(l.destinationCount++)] = ci;
            }
        }
    }
    return l.destinationCount > 0;
}

// Marks the neighbours of the city, not the city itself; a null city marks nothing.
void MarkAround(std::array<int, kCityCount>& need, int city, int flag)
{
    const CCity* c = GetCity(city);
    for (int s = 0; c != nullptr && s < 6; ++s) {
        const CCity* n = GetCity(c->GetAdjacentId(s));
        if (n != nullptr) {
            need[size_t(n->GetIndex())] |= flag;
        }
    }
}

int PickLeader(const TransportLists& l, int city)
{
    std::array<int, kAtHandCapacity> ids = l.atHand[size_t(city)];
    const int n = l.atHandCount[size_t(city)];
    // Highest command first, then lowest id; a copy is sorted, so the shared list keeps its order.
    const int keys[2] = {kPersonKeyMaxCommandTroops, kPersonKeyId};
    const int orders[2] = {0, 1};
    SortPersonIds(n, ids.data(), keys, orders, 2, -1, nullptr);
    return n > 0 ? ids[0] : -1;
}

void PlanTransports(CStrategyBaseAlgo* algo, TransportLists& l)
{
    const CDistrict* d = algo->GetDistrict();
    const CForce* force = algo->GetForce();
    const int own = force->GetIndex();
    const SituationTables& t = GetSituationTables();
    // Sources are taken from the back: first those off the real front line, then the most troops,
    // then the lowest index.
    const int keys[3] = {kCityKeyNotOnRealFrontLine, kCityKeyTroops, kCityKeyIndex};
    const int orders[3] = {1, 1, 0};
    SortCityIndexes(l.sourceCount, l.sources.data(), keys, orders, 3);
    const bool fast = force->GetActiveHisaku() == kFastTransportHisaku && force->IsHisakuStrengthened();
    std::array<int, kCityCount> need{};
    std::array<int, kReconnectionCapacity> reconnect{};
    const int reconnectCount = FindReconnectionTargets(force, reconnect.data());
    for (int r = 0; r < reconnectCount; ++r) {
        MarkAround(need, reconnect[size_t(r)], kNeedReconnection);
    }
    // A force aiming at all of the land (target mode 0) has no target cities of its own to feed.
    if (d->IsPlayerDistrict() && IsStorylineOpen(0) == 0 && force->GetTargetMode() != 0) {
        std::array<int, kCityCount> targets{};
        int count = 0;
        CollectTargetCities(force, &count, targets.data());
        for (int i = 0; i < count; ++i) {
            if (GetCity(targets[size_t(i)]) == nullptr) {
                return;
            }
            MarkAround(need, targets[size_t(i)], kNeedTargetNeighbour);
        }
    }
    const int policy = d->GetAttackPolicy();
    for (int c = 0; c < kCityCount; ++c) {
        const CCity* city = GetCity(c);
        if (city == nullptr) {
            continue;
        }
        if (CalcCityDeficit(c) > 0) {
            need[size_t(c)] |= kNeedShort;
        }
        const bool ours = city->GetDistrictIndex() == d->GetIndex();
        const CCity* conquest = GetCity(d->GetAttackTarget());
        // Policy 2 favours cities outside this corps, 0 its own, and 1 those next to the attack
        // target.
        if ((policy == 2 && !ours) || (policy == 0 && ours) ||
            (policy == 1 && conquest != nullptr && city->IsAdjacentTo(conquest->GetIndex()))) {
            need[size_t(c)] |= kNeedPolicy;
        }
        if (city->IsPlayerCity()) {
            MarkAround(need, c, kNeedPlayerNeighbour);
        }
    }
    int top = 0;
    for (int c = 0; c < kCityCount; ++c) {
        // Finds the highest flag set on any city, destination or not. Needs of 12 and 3 give 8.
        for (int flag = kNeedReconnection; flag >= 1; flag >>= 1) {
            if ((need[size_t(c)] & flag) != 0) {
                top = std::max(top, flag);
                break;
            }
        }
    }
    const int upkeepMove = std::max(1, GetFoodUpkeepRate(own, 0, 1));
    const int upkeepStay = GetFoodUpkeepRate(own, 1, 0);
    while (l.sourceCount > 0) {
        const int s = l.sources[size_t(--l.sourceCount)];
        CCity* source = GetCity(s);
        // Food belongs to the corps, so too little ends the pass for the remaining sources as
        // well.
        if (!fast && d->GetFood() < kFoodFloor) {
            return;
        }
        const bool strategy4 = force->GetActiveHisaku() == kFastTransportHisaku &&
                               (force->GetActiveHisakuMonths() == 1 || force->IsHisakuStrengthened());
        const int minimum = P(31) + (strategy4 ? P(148) : P(149));
        if (source->GetTroops() < minimum && source->GetRams() == 0 && source->GetCatapults() == 0) {
            continue;
        }
        const bool sourceReal = t.realFrontLine[size_t(s)] != 0;
        // The source's own need counts only if it shares the top flag and is itself a destination.
        const int n = (need[size_t(s)] & top) != 0 && top != 0 && IsDestination(l, s) ? need[size_t(s)] : 0;
        int cls = 0;
        if (sourceReal) {
            if (n > 7) {
                continue;
            }
            cls = n == 0 ? 1 : 8;
        }
        // Copied because the order is worked out afresh for each source.
        std::array<int, kDestinationCapacity> dest = l.destinations;
        const int dn = l.destinationCount;
        int m = 0;
        for (int i = 0; i < dn; ++i) {
            const int ci = dest[size_t(i)];
            int value = need[size_t(ci)];
            if (cls > 0) {
                value = need[size_t(ci)] >= cls ? 1 : 0;
            }
            // With cls 1, needs of 8, 0 and 4 become 1, 0 and 1, and m is 2. With cls 0 each
            // destination counts, so m is the whole list.
            m += cls > 0 ? value : 1;
            SetCitySortValue(value, ci);
        }
        // Matches move to the front, so the second sort can order the first m by deficit, largest
        // first, and leave the rest behind them.
        const int byValue[1] = {kCityKeyCustomValue};
        const int desc[1] = {0};
        SortCityIndexes(dn, dest.data(), byValue, desc, 1);
        for (int i = 0; i < m; ++i) {
            SetCitySortValue(CalcCityDeficit(dest[size_t(i)]), dest[size_t(i)]);
        }
        const int deficitKeys[2] = {kCityKeyCustomValue, kCityKeyIndex};
        const int deficitOrders[2] = {0, 1};
        SortCityIndexes(m, dest.data(), deficitKeys, deficitOrders, 2);
        // The walk covers dn, not m, so destinations without a match are still tried after the
        // others.
        for (int i = 0; i < dn; ++i) {
            const int di = dest[size_t(i)];
            const int turns = GetTransportTurns(di, s);
            if (di == s || turns < 1) {
                continue;
            }
            const int leader = PickLeader(l, s);
            const CCity* target = GetCity(di);
            if (leader == -1) {
                return;
            }
            // Troops the food can carry, less a reserve for those who stay; 64 bits keep the
            // products from overflowing. With food 50,000, 2 turns and a rate of 10: 50,000 * 100
            // / 20 = 250,000. With parameter 93 at 50, a stay rate of 10 and 40,000 troops, the
            // reserve is 4,000 * 50 / 100 = 2,000, leaving 248,000.
            const int64_t food =
                fast ? kTroopCap
                     : int64_t(d->GetFood()) * 100 / std::max(1, turns * upkeepMove) -
                           int64_t(P(93)) *
                               (int64_t(upkeepStay) *
                                std::min(t.frontLineTroops[size_t(own)], t.borderTroops[size_t(own)]) / 100) /
                               100;
            // A front source offers only what it has above the hostile strength, and no more than
            // a smaller deficit needs: spare 8,000 and deficit 3,000 send at most 3,000.
            int h = sourceReal ? CalcSourceSpare(s) : source->GetTroops();
            if (sourceReal && CalcCityDeficit(di) > 0 && CalcCityDeficit(di) < h) {
                h = CalcCityDeficit(di);
            }
            int limitTroops = 0;
            int limitRams = 0;
            int limitCatapults = 0;
            source->CalcTransportLimits(target, GetPerson(leader), &limitTroops, &limitRams, &limitCatapults);
            int stockRams = 0;
            int stockCatapults = 0;
            source->GetSiegeWeapons(&stockRams, &stockCatapults);
            // The tightest limit wins, and a negative one becomes 0. The source keeps parameter 31
            // in troops and the target is filled to 1,000,000 at most: with 12,000 troops,
            // parameter 31 at 2,000 and a target at 990,500, the room of 9,500 beats the 10,000 on
            // offer.
            const int troops = int(std::max<int64_t>(
                0, std::min<int64_t>({int64_t(source->GetTroops()) - P(31), std::min<int64_t>(food, h),
                                      std::min<int64_t>(kTroopCap - target->GetStrength(), limitTroops)})));
            const int front = t.realFrontLine[size_t(s)];
            const int ramAllowance = source->GetRams() == front ? 0 : P(147);
            const int rams =
                std::max(0, std::min({source->GetRams(), P(147) - stockRams, std::min(ramAllowance, limitRams)}));
            const int catapultAllowance = source->GetCatapults() == front ? 0 : P(147);
            const int catapults = std::max(0, std::min({source->GetCatapults(), P(147) - stockCatapults,
                                                        std::min(catapultAllowance, limitCatapults)}));
            if (troops < 1 && rams < 1 && catapults < 1) {
                // Nothing to send ends this source without a look at further destinations.
                break;
            }
            if (GetHisakuTable()->GetHisaku(kFastTransportHisaku) == nullptr) {
                return;
            }
            algo->TryUseHisaku(kFastTransportHisaku);
            algo->ProposeActiveHisaku(kFastTransportHisaku);
            YusouRequest request;
            request.leader = leader;
            request.sourceCity = s;
            request.targetCity = di;
            request.troops = troops;
            request.rams = rams;
            request.catapults = catapults;
            request.turns = turns;
            request.food = CalcTransportFood(troops, s, di);
            request.returnFlag = 1;
            IssueYusou(request);
            break;
        }
    }
}

} // namespace

// Returns 1 once planning has run, even if no transport was ordered.
int CStrategyYusouAlgo::Run(MainScreenHolder*)
{
    if (GetDistrict() == nullptr || !CollectTransportCities(this, s_lists)) {
        return 0;
    }
    PlanTransports(this, s_lists);
    return 1;
}
