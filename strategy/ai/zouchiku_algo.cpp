/*
 * Upgrades a corps' standing facilities in up to three passes: gold while the reserve is short,
 * then economy and research, then fame and front-line kinds. Each pass has ListUpgrades collect
 * the slots that meet its test, and IssueFacilityUpgrades sorts them and orders from the back of
 * the list. After each order KeepAffordableUpgrades drops what the gold no longer covers. The
 * passes run in turn for the same corps, so the earlier ones have first call on its gold.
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
#include "world/house.h"
#include "world/sort.h"

namespace {

constexpr int kResearchLevelLimit = 3;
constexpr int kLevelLimit = 5;
constexpr int kGoldPassLevelLimit = 3;

int P(int n)
{
    return GetAdjustParamValue(n);
}

struct UpgradeList {
    std::array<int, kHouseCount> slots{};
    int count = 0;
};

bool CanExtend(const CHouse* house)
{
    return house != nullptr && !house->IsEmpty() && house->GetState() != 0 && house->GetMonthsRemaining() <= 0 &&
           IsHouseWorking(house);
}

// The price the upgrade command charges (with the force's reductions), not the bare design field.
int UpgradeCost(const CHouse* house)
{
    // Callers must test for a negative value before adding a margin, which could lift -1 above
    // zero and make it look affordable.
    return house == nullptr ? -1 : house->GetUpgradeCost();
}

bool Affordable(const CStrategyBaseAlgo* algo, int cost, const int* balance)
{
    return algo->HasGold(cost) && algo->HasGoldWithBalance(balance, cost);
}

// Walks the corps' usable slots; false when a slot object is missing (the pass issues nothing).
template <typename Test> bool ListUpgrades(const CDistrict* d, UpgradeList& list, Test test)
{
    list.count = 0;
    for (int i = 0; i < d->GetCityCount(); ++i) {
        const CCity* city = d->GetCities()[i];
        for (int s = 0; s < city->GetHouseSlotCount(); ++s) {
            const int index = city->GetIndex() * kHouseSlotsPerCity + s;
            const CHouse* house = GetHouse(index);
            if (house == nullptr) {
                // The list is left half filled here, so callers must ignore it on false.
                return false;
            }
            if (CanExtend(house) && test(house, city)) {
                list.slots[size_t(list.count++)] = index;
            }
        }
    }
    return true;
}

// Pairs kinds with city types: 0 with 2, 1 with 1, 2 with 0 and 7 with 4. Other kinds, 5 included,
// never match.
bool MatchesCityType(const CHouse* house, const CCity* city)
{
    const int kind = house->GetKind();
    const int type = city->GetCityType();
    return (kind == 0 && type == 2) || (kind == 1 && type == 1) || (kind == 2 && type == 0) || (kind == 7 && type == 4);
}

void KeepAffordableUpgrades(const CStrategyBaseAlgo* algo, UpgradeList& list, int mode, int balance)
{
    // Compacted into a copy: a facility without a next design leaves the list exactly as it was
    // (compacting in place would have left an entry twice, to be upgraded twice).
    UpgradeList kept;
    for (int i = 0; i < list.count; ++i) {
        const CHouse* house = GetHouse(list.slots[size_t(i)]);
        const int cost = UpgradeCost(house);
        if (cost < 0) {
            return;
        }
        // The margin must be covered on top of the price: cost 800 with a margin of 500 needs
        // 1,300.
        const int margin = mode == 1 && house->GetKind() == 0 ? P(125) : P(126);
        if (Affordable(algo, cost + margin, &balance)) {
            kept.slots[size_t(kept.count++)] = list.slots[size_t(i)];
        }
    }
    list = kept;
}

void IssueFacilityUpgrades(const CStrategyBaseAlgo* algo, UpgradeList& list, int mode)
{
    if (list.count < 1) {
        return;
    }
    const CDistrict* d = algo->GetDistrict();
    int leading = -1;
    // A food shortage puts key 7 first, no shortage at all key 8; if gold alone is short, there is
    // no leading key.
    if (d->CalcFoodReserveNeed(nullptr) > 0) {
        leading = 7;
    } else if (d->CalcGoldReserveNeed(nullptr) <= 0) {
        leading = 8;
    }
    for (int i = 0; i < list.count; ++i) {
        const CHouse* house = GetHouse(list.slots[size_t(i)]);
        const CCity* city = house->GetCity();
        if (city != nullptr) {
            SetHouseSortValue(MatchesCityType(house, city) ? 1 : 0, list.slots[size_t(i)]);
        }
    }
    std::array<int, 7> keys{};
    std::array<int, 7> orders{};
    int n = 0;
    if (leading != -1) {
        keys[size_t(n)] = leading;
        orders[size_t(n++)] = 1;
    }
    for (int k : {11, 9, 10}) {
        keys[size_t(n)] = k;
        orders[size_t(n++)] = 1;
    }
    keys[size_t(n)] = 5;
    orders[size_t(n++)] = 0;
    keys[size_t(n)] = 0;
    orders[size_t(n++)] = 0;
    // Upgrades are taken from the back, so order 1 favours high values and order 0 low ones.
    SortHouseIndexes(list.count, list.slots.data(), keys.data(), orders.data(), n);
    // Read once before the first order, so each recheck works from this same figure.
    const int balance = d->GetGoldBalance();
    while (list.count > 0) {
        // Lowering count first takes the ordered facility out of the recheck, and the recheck can
        // only keep or shrink the list, so the loop ends.
        IssueHouseUpgrade(list.slots[size_t(--list.count)]);
        KeepAffordableUpgrades(algo, list, mode, balance);
    }
}

} // namespace

int CStrategyZouchikuAlgo::Run(MainScreenHolder*)
{
    const CDistrict* d = GetDistrict();
    if (d == nullptr || GetManager() == nullptr) {
        return 0;
    }
    // The larger value applies to gold in hand; the balance is tested against parameter 125 alone.
    const int floor = std::max(P(125), GetManager()->GetBaseBuildCost(1));
    if (!IsActiveMonthByDifficulty() || !IsActiveMonthByRulerGrade() || !HasGold(floor) ||
        !HasGoldWithBalance(nullptr, P(125))) {
        return 0;
    }
    UpgradeList list;
    // Gold pass, while the corps is short of gold.
    if (IsCommandDelegated(kGroupGold) && d->CalcGoldReserveNeed(nullptr) > 0) {
        const bool whole = ListUpgrades(d, list, [this](const CHouse* house, const CCity*) {
            const int cost = UpgradeCost(house);
            return house->GetKind() == 0 && house->GetLevel() < kGoldPassLevelLimit && cost >= 0 &&
                   Affordable(this, cost + P(125), nullptr);
        });
        if (whole) {
            IssueFacilityUpgrades(this, list, 1);
        }
    }
    // Either test is enough here, unlike the gates around it, which need both; a player corps
    // counts as wealthy regardless.
    const bool wealthy = d->IsPlayerDistrict() || HasGold(P(127)) || HasGoldWithBalance(nullptr, P(127));
    // Economic pass.
    if (!HasGold(P(126)) || !HasGoldWithBalance(nullptr, P(126))) {
        // The result is 1 although the later passes are skipped, since the gold pass may already
        // have issued orders.
        return 1;
    }
    const bool gold = IsCommandDelegated(kGroupGold) != 0;
    const bool food = IsCommandDelegated(kGroupFood) != 0;
    const bool conscription = IsCommandDelegated(kGroupConscription) != 0;
    std::array<int, kCityCount> research{};
    int researchCount = 0;
    ListCitiesByResearchFacilities(research.data(), this, &researchCount);
    std::array<bool, kCityCount> researchCity{};
    for (int i = 0; i < researchCount; ++i) {
        researchCity[size_t(research[size_t(i)])] = true;
    }
    // Research facilities have no delegation of their own here, so kind 5 is skipped too when none
    // of the three is granted.
    if (gold || food || conscription) {
        const bool whole = ListUpgrades(d, list, [&](const CHouse* house, const CCity* city) {
            const int kind = house->GetKind();
            const int type = city->GetCityType();
            if (house->GetLevel() >= (kind == 5 ? kResearchLevelLimit : kLevelLimit)) {
                return false;
            }
            // A wealthy corps upgrades a delegated kind in any city, others only where the city
            // type fits: kind 1 in a city of type 2 is then refused.
            return (kind == 0 && gold && (wealthy || type == 2)) || (kind == 1 && food && (wealthy || type == 1)) ||
                   (kind == 2 && conscription && (wealthy || type == 0)) ||
                   (kind == 5 && researchCity[size_t(city->GetIndex())]);
        });
        if (whole) {
            IssueFacilityUpgrades(this, list, 0);
        }
    }
    // Military and fame pass.
    if (!HasGold(P(127)) || !HasGoldWithBalance(nullptr, P(127))) {
        return 1;
    }
    const bool fame = IsCommandDelegated(kGroupFame) != 0;
    const SituationTables& t = GetSituationTables();
    const bool whole = ListUpgrades(d, list, [&](const CHouse* house, const CCity* city) {
        const int kind = house->GetKind();
        const bool front = t.frontLine[size_t(city->GetIndex())] != 0;
        // Kinds 4 and 6 depend on the front line, not on delegation; kind 7 needs the fame group.
        return house->GetLevel() < kLevelLimit &&
               ((kind == 7 && fame && (wealthy || city->GetCityType() == 4)) || ((kind == 4 || kind == 6) && front));
    });
    if (whole) {
        IssueFacilityUpgrades(this, list, 0);
    }
    return 1;
}
