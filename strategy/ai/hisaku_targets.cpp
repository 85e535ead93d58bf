/*
 * Decides which strategies suit the present situation, for use and for development.
 * ListUsableHisaku takes a mask and orders the allowed strategies by AI priority; for development,
 * ChooseHisakuTarget inverts the caller's codes into that mask and then filters the result with
 * one situational test per strategy. City tables are flags indexed by city. The border and
 * real-front flags come from shared situation tables, which must already describe the right force:
 * ChooseHisakuTargetsForDistrict has them built when a manager exists, while ChooseHisakuTarget
 * relies on its caller.
 */
#include "strategy/ai/hisaku_targets.h"

#include <algorithm>
#include <array>

#include "platform/err_log_file.h"
#include "strategy/ai/strategy_base_algo.h"
#include "world/adjust_param.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/game_data.h"
#include "world/gunzei.h"
#include "world/hisaku_ids.h"
#include "world/house.h"
#include "world/person.h"
#include "world/record_bits.h"
#include "world/reference_tables.h"
#include "world/rules/items_growth.h"
#include "world/rules/negotiation.h"
#include "world/rules/recruitment.h"
#include "world/sort.h"

namespace {

constexpr int kTechnologyKinds = 22;
constexpr int kSearchSkill = 6;

int P(int n)
{
    return GetAdjustParamValue(n);
}

int Elapsed()
{
    return GetGameData()->GetElapsedMonths();
}

int Seed()
{
    return GetGameData()->GetGameSeed();
}

int Mod(int64_t v, int d)
{
    // The % operator keeps the sign of the dividend, so -1 with d = 5 gives -1; adding d and
    // reducing again gives 4. The divisor must be positive, which CycleOf ensures.
    return int(((v % d) + d) % d);
}

int CycleOf(const CForce* force, int param)
{
    // Better rulers get shorter cycles: with a parameter of 3, grade 1 gives 9 months and grade 3
    // gives 3. The lower bound of 1 covers a product of zero or less, which would break the
    // modulo.
    return std::max(1, P(param) * (4 - GetForceRulerGrade(force->GetIndex())));
}

bool IsPlayerCity(const CCity* city)
{
    const CForce* player = GetPlayerForce();
    return city != nullptr && player != nullptr && city->GetForceIndex() == player->GetIndex();
}

bool HasSchemeStaff(const CCity* city)
{
    return CollectAtHand(city, nullptr, 0, 1) > 0 && city->CountFacilitiesOfKind(4, false, false, nullptr) > 0;
}

bool HasFinishedStaffedProduction(const CCity* city)
{
    for (int s = 0; s < city->GetHouseSlotCount(); ++s) {
        // Houses lie in one global table with a fixed block per city, so the slot is an offset
        // from the start of the city's block.
        const CHouse* house = GetHouse(city->GetIndex() * kHouseSlotsPerCity + s);
        if (house != nullptr && !house->IsEmpty() && house->GetKind() >= 0 && house->GetKind() <= 2 &&
            IsHouseFinished(house) && house->GetPostedPerson() != nullptr) {
            return true;
        }
    }
    return false;
}

// The corps' cities and, from those where an officer can search, their neighbours.
void MarkCorpsReach(CityTable& marks, const CDistrict* district)
{
    marks.fill(0);
    for (int i = 0; i < district->GetCityCount(); ++i) {
        const CCity* city = district->GetCities()[i];
        marks[size_t(city->GetIndex())] = 1;
        bool searcher = false;
        for (CPerson* const* p = city->GetPersonList(kCityListServing); *p != nullptr && !searcher; ++p) {
            searcher = (*p)->HasSkill(kSearchSkill);
        }
        // Without a searcher the loop never runs and the city marks only itself.
        for (int s = 0; s < 6 && searcher; ++s) {
            if (const CCity* n = GetCity(city->GetAdjacentId(s)); n != nullptr) {
                marks[size_t(n->GetIndex())] = 1;
            }
        }
    }
}

int HeldPlans(const CForce* force)
{
    int n = 0;
    for (int s = 0; s < 3; ++s) {
        const CHisaku* h = GetHisakuTable()->GetHisaku(force->GetHisakuSlot(s));
        // Slots without a strategy record and flagged strategies don't count towards the P(135)
        // limit.
        n += h != nullptr && !h->IsFlagged() ? 1 : 0;
    }
    return n;
}

bool HasStrongCity(const CForce* force)
{
    for (int c = 0; c < kCityCount; ++c) {
        const CCity* city = GetCity(c);
        if (city != nullptr && city->GetForceIndex() == force->GetIndex() && city->GetTroops() >= P(136)) {
            return true;
        }
    }
    return false;
}

bool IsRealFront(const CCity* city)
{
    return GetSituationTables().realFrontLine[size_t(city->GetIndex())] != 0;
}

// Strategy 3: a real-front city with troops to spare that outweighs its strongest enemy by a quarter.
bool HasOverwhelmingFront(const CDistrict* district)
{
    for (int i = 0; i < district->GetCityCount(); ++i) {
        const CCity* city = district->GetCities()[i];
        if (!IsRealFront(city) || !HasSpareTroops(city)) {
            continue;
        }
        int strongest = -1;
        city->FindStrongestHostileNeighbor(&strongest, -1);
        const CCity* s = GetCity(strongest);
        // The factors 4 and 5 express the quarter without fractions: strength 12,500 against
        // 10,000 troops gives 50,000 on both sides and passes, 12,499 fails. The 64-bit products
        // can't overflow.
        if (s != nullptr && int64_t(city->GetStrength()) * 4 >= int64_t(s->GetTroops()) * 5) {
            return true;
        }
    }
    return false;
}

// Strategy 6: a real-front city at least as strong as its strongest enemy, who could be reinforced.
bool HasReinforceableEnemy(const CDistrict* district)
{
    for (int i = 0; i < district->GetCityCount(); ++i) {
        const CCity* city = district->GetCities()[i];
        if (!IsRealFront(city)) {
            continue;
        }
        int strongest = -1;
        // The call returns the neighbour's strength and writes its city index through the pointer.
        // If no such city is found, the index stays without a city and the owner test below skips
        // this one.
        const int strength = city->FindStrongestHostileNeighbor(&strongest, -1);
        const CCity* s = GetCity(strongest);
        const CForce* sf = s == nullptr ? nullptr : s->GetForce();
        if (sf == nullptr || city->GetStrength() < strength) {
            continue;
        }
        for (int k = 0; k < 6; ++k) {
            const CCity* n = GetCity(s->GetAdjacentId(k));
            const int nf = n == nullptr ? -1 : n->GetForceIndex();
            // Help may come from the enemy's own neighbouring city or from one whose owner still
            // has alliance months with him. Unowned neighbours are excluded first, so -1 is not
            // used for the alliance lookup.
            if (nf != -1 && (nf == sf->GetIndex() || sf->GetAllianceMonths(nf) > 0)) {
                return true;
            }
        }
    }
    return false;
}

// Strategy 7: its month of the cycle, not active, and a technology another force is ahead in.
bool IsTechnologyBehind(const CForce* force)
{
    const int d = CycleOf(force, 134);
    // Each force gets one month per cycle, shifted by its index and the game seed. With d = 9,
    // index 4 and seed 100 the remainder is 5, so elapsed months 5, 14 and 23 match.
    if (Mod(Elapsed(), d) != Mod(int64_t(force->GetIndex()) + Seed(), d) || force->GetActiveHisaku() == kHisakuTrade) {
        return false;
    }
    for (int i = 0; i < kTechnologyKinds; ++i) {
        const int level = force->GetTechnologyLevel(i);
        if (level >= force->GetTechnologyCap(i)) {
            continue;
        }
        for (int f = 0; f < kForceCount; ++f) {
            const CForce* other = GetForce(f);
            // Being behind is not enough; the level must also be at least two below the other
            // force's cap. At level 3 against a rival at 4, a rival cap of 5 passes and a cap of 4
            // does not.
            if (f != force->GetIndex() && other != nullptr && other->IsValid() &&
                other->GetTechnologyLevel(i) > level && level < other->GetTechnologyCap(i) - 1) {
                return true;
            }
        }
    }
    return false;
}

bool PassesTargetTest(int plan, const CDistrict* district, const CForce* force, int held, const CityTable& reach,
                      const CityTable& border)
{
    switch (plan) {
    case kHisakuSummonWorthies:
        return HasRecruitableTalentAround(GetPerson(force->GetRulerId()), district) != 0;
    case kHisakuPoach:
        return IsRecruitPlanMonth(district) != 0;
    case kHisakuBreach:
        return HasPlayerProductionTarget(district, reach, border, 1) != 0;
    case kHisakuMobilise:
        return HasOverwhelmingFront(district);
    case kHisakuGrainShift: {
        const int upkeep = std::max(1, GetFoodUpkeepRate(force->GetIndex(), 0, 0));
        // Passes when the troops are many for the food in store: 5,000 food at a rate of 50 gives
        // a limit of 10,000 troops. The rate is raised to at least 1 above so the division can't
        // be by zero.
        return district->GetGold() >= P(137) &&
               int64_t(district->GetTotalTroops(false)) >= int64_t(district->GetFood()) * 100 / upkeep;
    }
    case kHisakuStronghold:
        return HasReinforceableEnemy(district);
    case kHisakuTrade:
        return IsTechnologyBehind(force);
    case kHisakuObstruct:
        return HasPlayerCityInReach(reach, border) != 0;
    case kHisakuUnity:
        return HasFame(force) != 0;
    case kHisakuSealPlans:
    case kHisakuAmbush:
    case kHisakuSiege:
    case kHisakuStarve:
    case kHisakuRally:
    case kHisakuPinDown:
    case kHisakuCutRetreat:
        // These strategies have no test of the situation; they are wanted as long as few unflagged
        // ones are held.
        return held < P(135);
    case kHisakuReinforce:
    case kHisakuRetreat:
        return held < P(135) && HasStrongCity(force);
    default:
        return false; // 4 and 11 are used by other decisions, never chosen here
    }
}

} // namespace

void MarkFacilityReach(CityTable& reach)
{
    // The table covers all forces at once: a city is marked when some force hostile to its owner
    // has a staffed scheme facility next door. It does not say whose, which is why the tests read
    // it together with the border table.
    reach.fill(0);
    for (int c = 0; c < kCityCount; ++c) {
        const CCity* city = GetCity(c);
        const CForce* owner = city == nullptr ? nullptr : GetForce(city->GetForceIndex());
        if (owner == nullptr || !HasSchemeStaff(city)) {
            continue;
        }
        for (int s = 0; s < 6; ++s) {
            const CCity* n = GetCity(city->GetAdjacentId(s));
            if (n != nullptr && owner->IsHostileTo(n->GetForceIndex())) {
                reach[size_t(n->GetIndex())] = 1;
            }
        }
    }
}

int ListUsableHisaku(const CForce* force, int* count, const int* mask, int* list)
{
    *count = 0;
    // The list must have room for kHisakuCount entries, because filtering happens only afterwards.
    if (force == nullptr) {
        return 0;
    }
    const bool threat = force->IsThreatened();
    for (int h = 0; h < kHisakuCount; ++h) {
        const CHisaku* plan = GetHisakuTable()->GetHisaku(h);
        if (plan == nullptr) {
            // A table short of its twenty records is not half used.
            LogLine("hisaku targets: strategy record missing");
            *count = 0;
            return 0;
        }
        // A threatened force reads a different priority column, so the same mask can produce
        // another order or another set of strategies.
        const int value = mask[h] == 0 ? 0 : (threat ? plan->GetAiThreatPriority() : plan->GetAiPriority());
        // The sort value is kept outside this function, where the sort below reads it. Writing it
        // for masked strategies as well leaves no value from an earlier call.
        SetHisakuSortValue(value, h);
        // A priority of zero or less keeps a strategy off the list even when the mask allows it.
        if (value > 0) {
            list[(*count)++] = h;
        }
    }
    constexpr int kKeys[2] = {kHisakuKeyCustomValue, kHisakuKeyIndex};
    constexpr int kOrders[2] = {1, 1};
    // Equal priorities are settled by strategy index, so the order does not depend on the sort.
    SortHisakuIndexes(*count, list, kKeys, kOrders, 2);
    return *count > 0 ? 1 : 0;
}

void FilterHisakuTargets(const CDistrict* district, int* list, int* count, const CForce* force)
{
    if (district == nullptr || force == nullptr) {
        *count = 0;
        return;
    }
    const int held = HeldPlans(force);
    CityTable reach{};
    MarkFacilityReach(reach);
    // The second table of strategies 2 and 8 is the running force's hostile border, as the
    // decisions that test them one by one take it; left empty they could never be chosen.
    const CityTable& border = GetSituationTables().hostileBorder;
    int kept = 0;
    // Filters in place: kept never exceeds i, so a write can't overtake the read. Since the list
    // arrives in priority order, stopping at kHisakuTargetMax keeps the foremost passing
    // strategies.
    for (int i = 0; i < *count && kept < kHisakuTargetMax; ++i) {
        if (PassesTargetTest(list[i], district, force, held, reach, border)) {
            list[kept++] = list[i];
        }
    }
    *count = kept;
}

int ChooseHisakuTarget(const CDistrict* district, const int* candidates, int* list, int* count)
{
    *count = 0;
    const CForce* force = district == nullptr ? nullptr : district->GetForce();
    if (force == nullptr) {
        return 0;
    }
    std::array<int, kHisakuCount> mask{};
    for (int h = 0; h < kHisakuCount; ++h) {
        // The meaning flips here: codes of 0, 4, 0 become a mask of 1, 0, 1.
        mask[size_t(h)] = candidates[h] == 0 ? 1 : 0;
    }
    if (ListUsableHisaku(force, count, mask.data(), list) == 0) {
        return 0;
    }
    FilterHisakuTargets(district, list, count, force);
    return *count > 0 ? 1 : 0;
}

int ChooseHisakuTargetsForDistrict(int districtIndex, const int* codes, int* list)
{
    const CDistrict* district = GetDistrict(districtIndex);
    if (district == nullptr || district->GetForce() == nullptr) {
        return 0;
    }
    // The tables must be built before the tests read them. They are shared, so they go on
    // describing this district's force after the return.
    if (CStrategyAlgoManager* manager = GetStrategyAlgoManager(); manager != nullptr) {
        manager->BuildSituationTables(district->GetForce());
    }
    // At most kHisakuTargetMax entries of the list are meaningful afterwards, but the caller's
    // array is also the work space for the unfiltered list and needs kHisakuCount places.
    int count = 0;
    ChooseHisakuTarget(district, codes, list, &count);
    return count;
}

int HasRecruitableTalentAround(const CPerson* ruler, const CDistrict* district)
{
    if (ruler == nullptr || district == nullptr) {
        return 0;
    }
    CityTable marks{};
    MarkCorpsReach(marks, district);
    auto wanted = [&](const CPerson* p, bool closeEnough) {
        return closeEnough && !p->DislikesPerson(ruler->GetId()) && district->IsExceptionalPerson(p->GetId());
    };
    for (int c = 0; c < kCityCount; ++c) {
        const CCity* city = GetCity(c);
        // Marked cities are skipped: the talent sought lies beyond the corps' own cities and its
        // searchers' neighbours.
        if (city == nullptr || marks[size_t(c)] != 0) {
            continue;
        }
        for (CPerson* const* p = city->GetPersonList(kCityListUndiscovered); *p != nullptr; ++p) {
            // Undiscovered persons count in any city left, but only within the compatibility
            // distance P(375) of the ruler.
            if (wanted(*p, (*p)->GetCompatibilityDistance(ruler) <= P(375))) {
                return 1;
            }
        }
        // Free persons count only in cities without an owner, and there the distance does not
        // matter; dislike of the ruler still rules a person out.
        if (city->GetForceIndex() != -1) {
            continue;
        }
        for (CPerson* const* p = city->GetPersonList(kCityListFree); *p != nullptr; ++p) {
            if (wanted(*p, true)) {
                return 1;
            }
        }
    }
    return 0;
}

int IsRecruitPlanMonth(const CDistrict* district)
{
    const CForce* force = district == nullptr ? nullptr : district->GetForce();
    if (force == nullptr) {
        return 0;
    }
    const int d = CycleOf(force, 133);
    const int month = Mod(Elapsed(), d);
    const int64_t base = int64_t(force->GetIndex()) + Seed();
    // The window is three months long and wraps round the cycle: with d = 9 and a base of 107 the
    // months are 8, 0 and 1. A cycle of three or less is always open.
    if (month != Mod(base, d) && month != Mod(base + 1, d) && month != Mod(base + 2, d)) {
        return 0;
    }
    std::array<int, kPersonCount> candidates{};
    for (int i = 0; i < district->GetCityCount(); ++i) {
        const CCity* city = district->GetCities()[i];
        // Only cities that could carry out a scheme themselves are asked for candidates.
        if (!HasSchemeStaff(city)) {
            continue;
        }
        const int n = CollectRecruitCandidates(city->GetIndex(), candidates.data(), force->GetIndex(), 0, 0);
        for (int k = 0; k < n; ++k) {
            if (district->IsExceptionalPerson(candidates[size_t(k)])) {
                return 1;
            }
        }
    }
    return 0;
}

int HasPlayerProductionTarget(const CDistrict* district, const CityTable& reach, const CityTable& border, int weaker)
{
    if (district == nullptr) {
        return 0;
    }
    for (int c = 0; c < kCityCount; ++c) {
        const CCity* city = GetCity(c);
        if (city == nullptr) {
            return 0;
        }
        const CForce* f = city->GetForce();
        if (f == nullptr || border[size_t(c)] == 0 || reach[size_t(c)] == 0 || !IsPlayerCity(city)) {
            continue;
        }
        // Compares this one corps with the player's entire force; equal numbers pass.
        if (weaker != 0 && district->GetTotalTroops(false) < f->GetTotalTroops()) {
            continue;
        }
        if (HasFinishedStaffedProduction(city)) {
            return 1;
        }
    }
    return 0;
}

int HasSpareTroops(const CCity* city)
{
    if (city == nullptr) {
        return 0;
    }
    const int n = city->GetPersonCount(kCityListServing);
    std::array<int, kCityListCapacity> ids{};
    for (int i = 0; i < n; ++i) {
        ids[size_t(i)] = city->GetPersonList(kCityListServing)[i]->GetId();
    }
    constexpr int kKeys[2] = {kPersonKeyMaxCommandTroops, kPersonKeyId};
    constexpr int kOrders[2] = {0, 1};
    SortPersonIds(n, ids.data(), kKeys, kOrders, 2, -1, nullptr);
    int64_t sum = 0;
    // Sums the command limits of the first six officers after sorting on that limit, or of all if
    // there are fewer. Six at 5,000 make 30,000, so the city needs 40,000 troops; a city with no
    // officers needs 10,000.
    for (int i = 0; i < std::min(n, 6); ++i) {
        sum += GetPerson(ids[size_t(i)])->GetMaxCommandTroops();
    }
    return int64_t(city->GetTroops()) >= sum + 10'000 ? 1 : 0;
}

int HasFame(const CForce* force)
{
    return force != nullptr && force->GetFame() > 0 ? 1 : 0;
}

int HasHisakuInAnyForm(int hisaku, const CForce* force, int always)
{
    if (force == nullptr) {
        return 0;
    }
    // A non-zero always gives 1 for any force that exists, whatever it holds or develops.
    if (force->GetDevelopingHisaku() == hisaku || force->HasHisaku(hisaku) || always != 0) {
        return 1;
    }
    return force->GetActiveHisaku() == hisaku ? 1 : 0;
}

int HasPlayerCityInReach(const CityTable& reach, const CityTable& border)
{
    for (int c = 0; c < kCityCount; ++c) {
        const CCity* city = GetCity(c);
        // IsPlayerCity comes first because it also rejects a missing city, which the last
        // condition would dereference.
        if (IsPlayerCity(city) && border[size_t(c)] != 0 && reach[size_t(c)] != 0 &&
            HasHisakuInAnyForm(6, city->GetForce(), 1) != 0) {
            return 1;
        }
    }
    return 0;
}
