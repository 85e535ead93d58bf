/*
 * Picks the facility a city should give up so that one of another kind can take its place. A first
 * pass looks for facilities the city can spare in any case; only if it finds none does a second
 * pass weigh gold and food needs, plans and the kind wanted. The candidates are then ranked by a
 * bit key, and the first after sorting is the answer. Slots are passed around as global house
 * indexes, and sort values are stored per city or house before the sort runs.
 */
#include "strategy/ai/house_replacement.h"

#include <algorithm>
#include <array>

#include "strategy/ai/strategy_algo_manager.h"
#include "strategy/ai/strategy_base_algo.h"
#include "world/adjust_param.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/house.h"
#include "world/person.h"
#include "world/rules/negotiation.h"
#include "world/sort.h"

namespace {

constexpr int kFameForInspection = 9000;
constexpr int kKinds = 8;

int P(int n)
{
    return GetAdjustParamValue(n);
}

struct KindCounts {
    int idleTalent = 0; // K0: finished talent offices with no running action
    std::array<int, kKinds> k{};
};

// Kinds 0 and 1 are not counted, so their entries stay 0. Running and unfinished facilities count
// as well; only idleTalent looks at the state.
KindCounts CountKinds(const CCity* city)
{
    KindCounts c;
    for (int s = 0; s < city->GetHouseSlotCount(); ++s) {
        const CHouse* house = GetHouse(city->GetIndex() * kHouseSlotsPerCity + s);
        const int kind = house == nullptr ? -1 : house->GetKind();
        if (kind >= 2 && kind < kKinds) {
            ++c.k[size_t(kind)];
        }
        if (kind == 6 && IsHouseFinished(house) && !IsHouseWorking(house)) {
            ++c.idleTalent;
        }
    }
    return c;
}

bool AnyAtHandHasSkill(const CCity* city, int skill)
{
    std::array<int, kAtHandCapacity> ids{};
    const int n = CollectAtHand(city, ids.data(), 0, 1);
    return AnyPersonHasSkill(skill, ids.data(), n) != 0;
}

bool IsResearchCity(const int* list, int count, int city)
{
    return std::find(list, list + count, city) != list + count;
}

} // namespace

// Accepts a strategy that is owned, active or still in development, unlike schemePlan further
// down, which looks at the active one alone. A null force has none.
bool HasHisakuInAnyForm(const CForce* force, int hisaku)
{
    return force != nullptr &&
           (force->HasHisaku(hisaku) || force->GetActiveHisaku() == hisaku || force->GetDevelopingHisaku() == hisaku);
}

int CountSpecialistOfficers(const CCity* city)
{
    std::array<int, kAtHandCapacity> ids{};
    const int n = CollectAtHand(city, ids.data(), 0, 1);
    int count = 0;
    for (int i = 0; i < n; ++i) {
        const CPerson* p = GetPerson(ids[size_t(i)]);
        // An officer with both skills still counts once.
        count += p != nullptr && (p->HasSkill(18) || p->HasSkill(19)) ? 1 : 0;
    }
    return count;
}

// Lists the district's cities with at least two facilities of kind 5, finished or not. The array
// needs room for every city of the district. The count is zeroed first, so a missing district
// leaves an empty list.
void ListCitiesByResearchFacilities(int* out, CStrategyBaseAlgo* algo, int* count)
{
    *count = 0;
    const CDistrict* d = algo == nullptr ? nullptr : algo->GetDistrict();
    if (d == nullptr) {
        return;
    }
    const SituationTables& t = GetSituationTables();
    for (int i = 0; i < d->GetCityCount(); ++i) {
        const CCity* city = d->GetCities()[i];
        int research = 0;
        int finished = 0;
        for (int s = 0; s < city->GetHouseSlotCount(); ++s) {
            const CHouse* house = GetHouse(city->GetIndex() * kHouseSlotsPerCity + s);
            if (house != nullptr && house->GetKind() == 5) {
                ++research;
                finished += IsHouseFinished(house) ? 1 : 0;
            }
        }
        if (research < 2) {
            continue;
        }
        const int c = city->GetIndex();
        const bool front = t.frontLine[size_t(c)] != 0 || t.besideForeignFrontLine[size_t(c)] != 0;
        // Values run from 0 to 3: two finished facilities (2) outweigh a place on the front line
        // or beside a foreign one (1), and both together give 3.
        SetCitySortValue((finished > 1 ? 2 : 0) + (front ? 1 : 0), c);
        out[(*count)++] = c;
    }
    const int keys[3] = {kCityKeyCustomValue, kCityKeyIsType4, kCityKeyIndex};
    const int orders[3] = {0, 0, 1};
    SortCityIndexes(*count, out, keys, orders, 3);
}

// Returns a sum of weights rather than a number of slots, and 0 with slot -1 when nothing may go.
// Both outputs are reset before the checks, so they are set on every return. A corps of the player
// is handled only where command 0 is delegated.
int ChooseFacilityToReplace(const CCity* city, CStrategyBaseAlgo* algo, int kind, int* slot, int* firstPass,
                            const CorpsFigures* figures)
{
    *slot = -1;
    *firstPass = 0;
    const CDistrict* d = algo == nullptr ? nullptr : algo->GetDistrict();
    const CForce* force = algo == nullptr ? nullptr : algo->GetForce();
    if (city == nullptr || d == nullptr || force == nullptr ||
        (d->IsPlayerDistrict() && algo->IsCommandDelegated(0) == 0)) {
        return 0;
    }
    const SituationTables& t = GetSituationTables();
    const int c = city->GetIndex();
    const bool real = t.realFrontLine[size_t(c)] != 0;
    const bool front = t.frontLine[size_t(c)] != 0;
    const KindCounts kc = CountKinds(city);
    const auto K = [&kc](int k) { return kc.k[size_t(k)]; };
    const int captives = city->GetPersonCount(kCityListCaptive);
    const int defence = city->GetDefenseRate();
    const bool playerCity = city->IsPlayerCity();
    std::array<int, kHouseSlotsPerCity> candidates{};
    int candidateCount = 0;
    int replaceable = 0;
    // The weight is 2 where the kind has room to lose a second facility, otherwise 1. It is added
    // for every accepted facility, so three idle ones of kind 3 give 3 * 2 = 6. Each slot is
    // accepted at most once, which keeps the array from overflowing.
    auto accept = [&](int s, int adds) {
        candidates[size_t(candidateCount++)] = s;
        replaceable += adds;
    };
    std::array<int, kHouseSlotsPerCity> slots{};
    int slotCount = 0;
    for (int s = 0; s < city->GetHouseSlotCount(); ++s) {
        const int index = c * kHouseSlotsPerCity + s;
        const CHouse* house = GetHouse(index);
        // A facility is never given up for another of its own kind.
        if (house != nullptr && !house->IsEmpty() && house->GetKind() != kind) {
            slots[size_t(slotCount++)] = index;
        }
    }
    for (int i = 0; i < slotCount; ++i) {
        const CHouse* house = GetHouse(slots[size_t(i)]);
        const bool running = IsHouseWorking(house);
        switch (house->GetKind()) {
        case 3:
            if (!running && K(3) >= 2) {
                accept(slots[size_t(i)], K(3) >= 3 ? 2 : 1);
            }
            break;
        case 4:
            if (!real) {
                accept(slots[size_t(i)], K(4) >= 2 ? 2 : 1);
            }
            break;
        case 5:
            if (!running) {
                // In a player city or a small corps any idle facility of kind 5 may go; elsewhere
                // three are needed, so that two remain after a replacement.
                const bool smallCorps = GetForceRulerGrade(force->GetIndex()) >= 2 && d->GetCityCount() < P(115);
                if (playerCity || smallCorps) {
                    accept(slots[size_t(i)], K(5) >= 2 ? 2 : 1);
                } else if (K(5) >= 3) {
                    accept(slots[size_t(i)], K(5) >= 4 ? 2 : 1);
                }
            }
            break;
        case 6:
            if (K(6) >= 2) {
                accept(slots[size_t(i)], K(6) >= 3 ? 2 : 1);
            }
            break;
        case 7:
            if (force->GetFame() >= kFameForInspection && captives == 0 && defence >= 100) {
                accept(slots[size_t(i)], K(7) >= 2 ? 2 : 1);
            }
            break;
        default:
            break;
        }
    }
    std::array<int, kCityCount> researchCities{};
    int researchCount = 0;
    ListCitiesByResearchFacilities(researchCities.data(), algo, &researchCount);
    if (candidateCount > 0) {
        *firstPass = 1;
    } else {
        // A balance handed in by the caller replaces the district's own, and the reserve
        // calculations below receive the caller's income figures too. The sum is made in 64 bits
        // so that two large values cannot overflow.
        const int balance =
            figures != nullptr && figures->goldBalance != nullptr ? *figures->goldBalance : d->GetGoldBalance();
        const bool broke = kind == 0 && int64_t(balance) + d->GetGold() < 0;
        // The larger of plan1 and plan268 is the number of kind 4 facilities the plans justify: 2
        // with strategy 1, 1 with only strategy 2, 6 or 8, and 0 without them.
        const int plan1 = HasHisakuInAnyForm(force, 1) ? 2 : 0;
        const int plan268 =
            HasHisakuInAnyForm(force, 2) || HasHisakuInAnyForm(force, 6) || HasHisakuInAnyForm(force, 8) ? 1 : 0;
        const int a = d->IsPlayerDistrict() ? 6 : GetDifficulty() * 2 + 2;
        const int g = d->CalcGoldReserveNeed(figures != nullptr ? figures->goldIncome : nullptr);
        const int f = d->CalcFoodReserveNeed(figures != nullptr ? figures->foodIncome : nullptr);
        // Kind 7 counts as needed only where the city has none and someone at hand has the skill
        // that goes with the captives or with a defence other than 100; a defence of -1 is ruled
        // out.
        const bool inspectionTest = K(7) == 0 && ((captives > 0 && AnyAtHandHasSkill(city, 7)) ||
                                                  (defence != 100 && defence != -1 && AnyAtHandHasSkill(city, 8)));
        const int o = d->GetCityCount();
        const int n = std::max(1, force->CountCities());
        const int j = kind == 2 ? P(75) : 0;
        const int perCity = P(78) * j / 10;
        const int spread = o * perCity / n;
        // With one of two cities and a perCity of 5, spread is 5 / 2 = 2 while spread2 is 10 / 2 =
        // 5. Both are 0 unless kind 2 is wanted.
        const int spread2 = 2 * o * perCity / n; // doubled before the division, not after
        for (int i = 0; i < slotCount; ++i) {
            const CHouse* house = GetHouse(slots[size_t(i)]);
            const bool running = IsHouseWorking(house);
            const int s = slots[size_t(i)];
            switch (house->GetKind()) {
            case 0:
                // The need must be negative enough to cover the margin: with P(81) at 100, a need
                // of -50 keeps the facility, -150 accepts it with weight 1 and -200 with weight 2.
                if (g + P(81) <= 0) {
                    accept(s, g + 2 * P(81) < 1 ? 2 : 1);
                }
                break;
            case 1:
                if (broke || P(82) + f + spread <= 0) {
                    accept(s, f + 2 * P(82) + spread2 < 1 ? 2 : 1);
                }
                break;
            case 2: {
                // A city on the real front line does not give up its only facility of kind 2.
                if (real && K(2) < 2) {
                    break;
                }
                bool ok = true;
                // Kinds 0, 1, 4 and 7 must be needed to push out a facility of kind 2; for the
                // other kinds ok stays true.
                if (kind == 0) {
                    ok = g > 0;
                } else if (kind == 1) {
                    ok = f > 0;
                } else if (kind == 4) {
                    ok = (plan1 != 0 || plan268 != 0) && (K(4) < 1 || (plan1 != 0 && K(4) < 2));
                } else if (kind == 7) {
                    ok = inspectionTest;
                }
                if (ok) {
                    accept(s, 1);
                }
                break;
            }
            case 3:
                // The house is itself of kind 3, so the left side of the comparison is 1: unless
                // broke, the force may have at most one front line city, and it must not be this
                // one.
                if (!running &&
                    (broke || ((K(3) > 0 ? 1 : 0) >= t.frontLineCityCount[size_t(force->GetIndex())] && !front))) {
                    accept(s, K(3) >= 2 ? 2 : 1);
                }
                break;
            case 4:
                if (broke || (kind == 2 && K(2) < 1) || std::max(plan1, plan268) < K(4)) {
                    bool ok = true;
                    if (kind == 0) {
                        ok = g >= 1;
                    } else if (kind == 1) {
                        ok = f >= 1;
                    } else if (kind == 2) {
                        ok = K(2) - a < 0;
                    } else if (kind == 7) {
                        ok = inspectionTest;
                    }
                    // A failed test is overruled when these facilities outnumber the specialists:
                    // with K(4) at 3 and two such officers, 3 - 2 = 1 lets the facility go.
                    if (ok || K(4) - CountSpecialistOfficers(city) >= 1) {
                        accept(s, 1);
                    }
                }
                break;
            case 5:
                // Unless broke, the only listed research city keeps its facilities. With two or
                // more cities listed, each may give up an idle one.
                if (!running &&
                    (broke || !(IsResearchCity(researchCities.data(), researchCount, c) && researchCount < 2))) {
                    accept(s, K(5) >= 2 ? 2 : 1);
                }
                break;
            case 6:
                if (broke || kc.idleTalent >= 1) {
                    accept(s, K(6) >= 2 ? 2 : 1);
                }
                break;
            case 7:
                if (broke || (captives == 0 && defence >= 100) || K(7) >= 2) {
                    // While captives are held or the defence differs from 100, weight 2 takes
                    // three facilities of this kind instead of two.
                    if (!broke && (captives > 0 || defence != 100)) {
                        accept(s, K(7) >= 3 ? 2 : 1);
                    } else {
                        accept(s, K(7) >= 2 ? 2 : 1);
                    }
                }
                break;
            default:
                break;
            }
        }
        if (candidateCount == 0) {
            return 0;
        }
    }
    const int active = force->GetActiveHisaku();
    const bool schemePlan = active == 1 || active == 2 || active == 6 || active == 8;
    const int type = city->GetCityType();
    for (int i = 0; i < candidateCount; ++i) {
        const CHouse* house = GetHouse(candidates[size_t(i)]);
        const int k = house->GetKind();
        // Each bit outweighs all lower ones together, so the tests count in the order written:
        // everything below 0x4000 adds up to 0x3fff at most. A new test has to go in at the place
        // that matches its importance.
        int key = 0;
        key += k == 5 && IsResearchCity(researchCities.data(), researchCount, c) ? 0 : 0x10000;
        key += k == 5 ? 0x8000 : 0;
        key += k == 4 && schemePlan ? 0 : 0x4000;
        key += k != 2 ? 0x2000 : 0;
        key += k != 4 ? 0x1000 : 0;
        key += k != 0 ? 0x800 : 0;
        key += k != 1 ? 0x400 : 0;
        key += k != 6 ? 0x200 : 0;
        key += k != 7 ? 0x100 : 0;
        key += k == 3 ? 0x80 : 0;
        key += k == 0 && type == 2 ? 0 : 64;
        key += k == 1 && type == 1 ? 0 : 32;
        key += k == 2 && type == 0 ? 0 : 16;
        key += k == 2 && real ? 0 : 8;
        key += front && k != 3 ? 0 : 4;
        key += t.besideForeignFrontLine[size_t(c)] != 0 && k != 3 ? 0 : 2;
        key += k == 7 || type != 4 ? 1 : 0;
        SetHouseSortValue(key, candidates[size_t(i)]);
    }
    const int keys[4] = {11, 5, 2, 0};
    const int orders[4] = {0, 1, 1, 1};
    SortHouseIndexes(candidateCount, candidates.data(), keys, orders, 4);
    *slot = candidates[0];
    return replaceable;
}
