/*
 * Works out which commands a city, district or force can give, what they cost and whom they can
 * reach, cancels commands, and moves building works forward. The collectors write indexes into
 * arrays the caller owns and return a count, so the caller must bring room for the largest
 * possible result. The checks build on one another: the sortie check runs the target and candidate
 * collectors, and the demand ordering runs the research check. Answers are read afresh from the
 * world tables and nothing is cached. Only the cancelling of a command and the advance of
 * constructions change the world.
 */
#include "world/rules/command_rules.h"

#include <algorithm>
#include <array>
#include <vector>

#include "world/adjust_param.h"
#include "world/game_data.h"
#include "world/rules/force_end.h"
#include "world/rules/hisaku_staffing.h"
#include "world/rules/recruitment.h"
#include "world/rules/rule_notice.h"
#include "world/table_counts.h"

namespace {

// The parameter is fetched on each call and not kept, so a rule uses the value in force at the
// moment it runs.
int P(int index)
{
    return GetAdjustParamValue(index);
}

// A city with no owner, or with an owner record that is not valid, counts as open before the
// asking force is even looked up. With a valid owner, the asking force must exist and be hostile
// to it. The city is dereferenced at once and must not be null.
bool IsHostileOrOwnerless(const CCity* city, int force)
{
    const CForce* owner = city->GetForce();
    if (owner == nullptr || !owner->IsValid()) {
        return true;
    }
    const CForce* f = GetForce(force);
    return f != nullptr && f->IsHostileTo(owner->GetIndex());
}

} // namespace

void GetSiegeWeaponCosts(int level, int* ramCost, int* catapultCost)
{
    // Each level takes three twentieths off the factor: level 0 pays 23/20 of the parameter, level
    // 1 20/20, level 2 17/20. With a parameter of 100 that makes 115, 100 and 85. The
    // multiplication comes before the division, so rounding down happens once, at the end. Either
    // output may be null when just one price is wanted.
    const int k = 23 - 3 * level;
    if (ramCost != nullptr) {
        *ramCost = k * P(305) / 20;
    }
    if (catapultCost != nullptr) {
        *catapultCost = k * P(306) / 20;
    }
}

void GetSiegeWeaponMonths(int* ramMonths, int* catapultMonths, int personId)
{
    // One threshold decides for both weapons: an ability of at least P(309) saves exactly one
    // month, and a higher one saves no more.
    const int s = GetDesignAbility(GetPerson(personId), GetHouseDesign(15)) >= P(309) ? 1 : 0;
    if (ramMonths != nullptr) {
        *ramMonths = P(307) - s;
    }
    if (catapultMonths != nullptr) {
        *catapultMonths = P(308) - s;
    }
}

// The refund needs the command's district. Without one, the notices and refunds are passed over,
// but the members still go back and the record is still freed. A null or already free record is
// ignored, so cancelling twice does no harm.
void CancelActionUnit(int commandIndex, int quiet)
{
    CActionUnit* unit = GetActionUnit(commandIndex);
    if (unit == nullptr || unit->IsFree()) {
        return;
    }
    const int cityIndex = unit->GetCityIndex();
    CCity* city = GetCity(cityIndex);
    CDistrict* district = GetDistrict(unit->GetDistrictIndex());
    const int type = unit->GetType();
    const int target = unit->GetTarget();
    if (district != nullptr) {
        const CForce* force = district->GetForce();
        // quiet holds back the notice alone; the refund and the release below happen either way.
        if (quiet == 0 && force != nullptr && force->IsPlayer()) {
            if (type == kActionSeizou) {
                // The amounts name the product, slot 1 before slot 2. With both at 0 there is no
                // name to show and no notice appears.
                const char* what = unit->GetAmount(1) > 0 ? "衝車" : (unit->GetAmount(2) > 0 ? "投石" : nullptr);
                if (what != nullptr) {
                    ShowRuleNotice(5038, {city}, {}, what);
                }
            } else if (type == kActionHisakuDevelopment) {
                ShowRuleNotice(5039, {city, GetGameData()->GetHisaku(target)});
            } else if (type == kActionResearch) {
                ShowRuleNotice(5040, {city, GetGameData()->GetTechnology(target)});
            }
        }
        if (type == kActionSeizou) {
            // The price is computed again from the present level of the first member's work
            // facility, not read from the order. Without such a member or facility, level 0 is
            // used, which gives the factor 23/20.
            int ram = 0;
            int catapult = 0;
            const CPerson* first = unit->GetFirstMember();
            const CHouse* house = first == nullptr ? nullptr : GetHouse(first->GetWorkHouseIndex());
            GetSiegeWeaponCosts(house == nullptr ? 0 : house->GetLevel(), &ram, &catapult);
            // Targets 3 and 4 stand for ram and catapult, the same numbers that
            // DisbandArmyIntoCity tests as unit types.
            if (target == 3) {
                district->AddGold(ram);
            } else if (target == 4) {
                district->AddGold(catapult);
            }
        } else if (type == kActionHisakuDevelopment) {
            // The floor of 0 keeps a negative cost from taking gold away from the district.
            district->AddGold(std::max(GetHisakuCost(target), 0));
        } else if (type == kActionResearch) {
            if (city != nullptr) {
                district->AddGold(std::max(city->GetResearchCost(target), 0));
            }
        } else if ((type == kActionTransport || type == kActionReturn) && city != nullptr) {
            // Here the refund is in goods and goes to the city, not to the district: amounts 0, 1
            // and 2 are troops, rams and catapults. A negative amount counts as 0.
            city->AddTroops(std::max(unit->GetAmount(0), 0));
            city->AddRams(std::max(unit->GetAmount(1), 0));
            city->AddCatapults(std::max(unit->GetAmount(2), 0));
        }
    }
    // Members return whether or not anything was refunded. A negative city index is stored as
    // location -1; any other is held within the range given to ClampRange.
    for (int s = 0; s < 5; ++s) {
        if (CPerson* member = unit->GetMember(s); member != nullptr) {
            member->SetLocation(cityIndex < 0 ? -1 : ClampRange(cityIndex, 0, 2304));
        }
    }
    // Released last, because the loop above still reads the member slots of the record.
    unit->Release();
}

// Lists, in ascending order, the adjacent cities that are hostile or ownerless and that no army of
// the same force is marching on yet. A missing or ownerless starting city gives 0. The result can
// reach kCityCount entries in principle, and callers here size their arrays by that.
int CollectAttackableCities(int cityIndex, int* out)
{
    const CCity* city = GetCity(cityIndex);
    const int force = city == nullptr ? -1 : city->GetForceIndex();
    if (force == -1) {
        return 0;
    }
    std::array<bool, kCityCount> targeted{};
    for (int a = 0; a < kGunzeiCount; ++a) {
        const CGunzei* army = GetGunzei(a);
        // The unsigned comparison rejects both ends at once: -1 turns into the largest unsigned
        // value and fails just like an index that is too large.
        if (!army->IsFree() && army->GetForceIndex() == force &&
            unsigned(army->GetTargetCityIndex()) < unsigned(kCityCount)) {
            targeted[size_t(army->GetTargetCityIndex())] = true;
        }
    }
    int n = 0;
    for (int c = 0; c < kCityCount; ++c) {
        const CCity* other = GetCity(c);
        if (c == cityIndex || targeted[size_t(c)] || !city->IsAdjacentTo(c) || !IsHostileOrOwnerless(other, force)) {
            continue;
        }
        out[n++] = c;
    }
    return n;
}

// Joins the targets of each city the force holds and keeps the first sight of each. The order
// follows the force's own city list, not the city index: if two own cities yield 4, 9 and 2, 4,
// the result is 4, 9, 2.
int CollectForceAttackTargets(int force, int* out)
{
    const CForce* f = GetForce(force);
    if (f == nullptr || !f->IsValid()) {
        return 0;
    }
    std::array<int, kCityCount> cities{};
    const int count = f->CollectCities(cities.data());
    std::array<bool, kCityCount> seen{};
    int n = 0;
    for (int i = 0; i < count; ++i) {
        std::array<int, kCityCount> targets{};
        const int m = CollectAttackableCities(cities[size_t(i)], targets.data());
        for (int j = 0; j < m; ++j) {
            if (!seen[size_t(targets[size_t(j)])]) {
                seen[size_t(targets[size_t(j)])] = true;
                out[n++] = targets[size_t(j)];
            }
        }
    }
    return n;
}

namespace {

// The cities of forces hostile to the force that border one of its cities and pass keep(city),
// ascending; their number, -1 without the force.
template <typename Keep> int CollectHostileNeighbourCities(int forceIndex, int* out, Keep keep)
{
    const CForce* force = GetForce(forceIndex);
    if (force == nullptr || !force->IsValid()) {
        return -1;
    }
    // Neighbours are marked from the force's own side first. A city touching three own cities
    // still has one mark, so the second pass lists it once and in index order.
    std::array<bool, kCityCount> near{};
    for (int c = 0; c < kCityCount; ++c) {
        const CCity* own = GetCity(c);
        if (own == nullptr || own->GetForceIndex() != forceIndex) {
            continue;
        }
        for (int s = 0; s < 6; ++s) {
            const int other = own->GetAdjacentId(s);
            if (unsigned(other) < unsigned(kCityCount)) {
                near[size_t(other)] = true;
            }
        }
    }
    int n = 0;
    for (int c = 0; c < kCityCount; ++c) {
        const CCity* city = GetCity(c);
        const int owner = city != nullptr ? city->GetForceIndex() : -1;
        // Ownerless cities drop out here, unlike in CollectAttackableCities. keep must stay the
        // last test: a null city has owner -1 and has failed before it would be dereferenced.
        if (near[size_t(c)] && owner != -1 && owner != forceIndex && force->IsHostileTo(owner) && keep(*city)) {
            out[n++] = c;
        }
    }
    return n;
}

} // namespace

// One standing gate is enough, even with the pass at 0. The -1 for an unknown force is handed on
// unchanged, so a caller has to tell it apart from an empty result.
int CollectHostileCitiesWithDefences(int forceIndex, int* out)
{
    return CollectHostileNeighbourCities(forceIndex, out, [](const CCity& city) {
        bool gate = false;
        for (int g = 0; g < 3; ++g) {
            gate = gate || city.GetGateDefense(g) > 0;
        }
        return city.GetPassDefense() > 0 || gate;
    });
}

// Differs from the function above in the filter alone, so a change to what counts as a hostile
// neighbour reaches both.
int CollectHostileCitiesWithTroops(int forceIndex, int* out)
{
    return CollectHostileNeighbourCities(forceIndex, out, [](const CCity& city) { return city.GetTroops() > 0; });
}

// Asks for neither adjacency nor hostility: a target counts however far away it is and whoever
// owns it. Marking before listing turns several armies bound for one city into a single entry.
int CollectTargetedCities(int cityIndex, int* out)
{
    const CCity* city = GetCity(cityIndex);
    const int force = city == nullptr ? -1 : city->GetForceIndex();
    if (force == -1) {
        return 0;
    }
    std::array<bool, kCityCount> targeted{};
    for (int a = 0; a < kGunzeiCount; ++a) {
        const CGunzei* army = GetGunzei(a);
        const int t = army->GetTargetCityIndex();
        if (!army->IsFree() && army->GetForceIndex() == force && unsigned(t) < unsigned(kCityCount)) {
            targeted[size_t(t)] = true;
        }
    }
    int n = 0;
    for (int c = 0; c < kCityCount; ++c) {
        if (c != cityIndex && targeted[size_t(c)]) {
            out[n++] = c;
        }
    }
    return n;
}

void CollectWatchedCities(int district, int* flags)
{
    // All kCityCount flags are zeroed before the district is looked up, so an unknown district
    // yields zeros and not the values of an earlier call.
    for (int c = 0; c < kCityCount; ++c) {
        flags[c] = 0;
    }
    const CDistrict* d = GetDistrict(district);
    if (d == nullptr) {
        return;
    }
    for (int i = 0; i < d->GetCityCount(); ++i) {
        const CCity* city = d->GetCities()[i];
        flags[city->GetIndex()] = 1;
        // One serving person with skill 6 opens all neighbours of the city, and a second adds
        // nothing. Neighbours are flagged whoever owns them, but the watch goes no further than
        // one step, since the outer loop visits the district's own cities only.
        bool watcher = false;
        for (int k = 0; k < city->GetPersonCount(kCityListServing); ++k) {
            watcher = watcher || city->GetPersonList(kCityListServing)[k]->HasSkill(6);
        }
        if (watcher) {
            for (int s = 0; s < 6; ++s) {
                const int next = city->GetAdjacentId(s);
                if (unsigned(next) < unsigned(kCityCount)) {
                    flags[next] = 1;
                }
            }
        }
    }
}

// A percentage of the wounded, raised to a minimum, then increased by technology and staffed
// facilities, and never more than the wounded present. Suppose P(21) is 10, P(20) is 50 and the
// bonuses add 30: 1000 wounded give max(100, 50) = 100, then 130. With 30 wounded the base is 50,
// the result 65, and the cap brings it to 30.
int CalcWoundedRecovery(int cityIndex)
{
    const CCity* city = GetCity(cityIndex);
    if (city == nullptr) {
        return 0;
    }
    const int w = city->GetWounded();
    int k = 0;
    for (int s = 0; s < city->GetHouseSlotCount(); ++s) {
        // The facilities of a city lie in one block of the house table, so the city index times
        // the block size plus the slot finds each of them.
        const CHouse* house = GetHouse(cityIndex * kHouseSlotsPerCity + s);
        const CPerson* staff = house == nullptr ? nullptr : house->GetPostedPerson();
        // A facility adds to the bonus only when it is of kind 2 and the person posted there has
        // skill 3; an unstaffed one adds nothing.
        if (house != nullptr && house->GetKind() == 2 && staff != nullptr && staff->HasSkill(3)) {
            ++k;
        }
    }
    const CForce* force = city->GetForce();
    const int h = force == nullptr ? 0 : force->GetTechnologyLevel(11);
    // Widened to long long before multiplying, because a large wounded count times a percentage
    // could leave the int range. The final minimum with w makes the result fit into int again.
    const long long base = std::max(P(21) * static_cast<long long>(w) / 100, static_cast<long long>(P(20)));
    const long long recovery = base * (P(323) * h + P(319) * k + 100) / 100;
    return int(std::min<long long>(recovery, w));
}

int CalcLevelCost(int level)
{
    // Grows with the square of the next level: levels 0, 1 and 2 cost 1, 4 and 9 times P(300).
    return (level + 1) * (level + 1) * P(300);
}

// out may be null when only the number matters, as in CanSortieFromCity. Type 4 gathers persons
// from all cities of the force, the other types from this city alone.
int CollectSortieCandidates(int cityIndex, int type, int* out)
{
    const CCity* city = GetCity(cityIndex);
    if (city == nullptr) {
        return 0;
    }
    // The collector is given no capacity, so the buffer is sized for the whole person table.
    std::vector<int> ids(kPersonCount);
    int n = 0;
    if (type == 4) {
        std::array<int, kCityCount> cities{};
        const int count = CollectForceCities(cities.data(), city->GetForceIndex());
        for (int i = 0; i < count; ++i) {
            // m starts again for each city while n moves the write position, so the lists are laid
            // end to end and do not overwrite one another.
            int m = 0;
            CollectCityAvailablePersons(cities[size_t(i)], ids.data() + n, &m, 0, 0);
            n += m;
        }
    } else {
        CollectCityAvailablePersons(cityIndex, ids.data(), &n, type != 0 ? 1 : 0, 0);
    }
    int kept = 0;
    for (int i = 0; i < n; ++i) {
        // Types 0 and 2 keep persons who have already acted; the other types leave them out.
        if (type == 0 || type == 2 || !GetPerson(ids[size_t(i)])->HasActed()) {
            if (out != nullptr) {
                out[kept] = ids[size_t(i)];
            }
            ++kept;
        }
    }
    return kept;
}

// The tests run in a fixed order and the first failure decides the reason. Reason 0 comes with
// success but also with a missing city or district, so the return value has to be read first.
// reason must not be null, since each path writes it.
int CanSortieFromCity(int force, int cityIndex, int* reason, int type)
{
    const CCity* city = GetCity(cityIndex);
    const CDistrict* district = city == nullptr ? nullptr : city->GetDistrict();
    auto fail = [&](int code) {
        *reason = code;
        return 0;
    };
    if (district == nullptr) {
        return fail(0);
    }
    if (type != 2 && city->HasHostileHisakuFacilityNearby()) {
        return fail(6);
    }
    std::array<int, kCityCount> targets{};
    // Just type 0 needs a target within reach. The list is thrown away; only whether it is empty
    // matters.
    if (type == 0 && CollectAttackableCities(cityIndex, targets.data()) == 0) {
        return fail(1);
    }
    if (CollectSortieCandidates(cityIndex, type, nullptr) == 0) {
        return fail(2);
    }
    // The food asked for is the upkeep of P(31) troops, the same minimum the next test demands.
    // Food is looked for in the district and troops in the city, so a rich district does not help
    // a city without soldiers.
    const int food = CalcFoodUpkeep(false, P(31), city->GetForceIndex(), type == 2 || type == 3 ? 1 : 0);
    if (district->GetFood() < food) {
        return fail(3);
    }
    if (city->GetTroops() < P(31)) {
        return fail(4);
    }
    // Types 1 and 3 concern another force, and the city's owner must be hostile to it. If either
    // force is unknown the test is passed over and does not fail.
    if ((type == 1 || type == 3) && GetForce(force) != nullptr && city->GetForce() != nullptr &&
        !city->GetForce()->IsHostileTo(force)) {
        return fail(5);
    }
    *reason = 0;
    return 1;
}

// Gold is taken from the district of the first city alone, so the cities should belong to one
// district, as CanForceDevelopHisaku passes them. Without that district the result is 0 and codes
// is left untouched.
int CountDevelopableHisaku(const int* cities, int* codes, int count, int ignoreGold, int allPersons)
{
    const CCity* first = count > 0 ? GetCity(cities[0]) : nullptr;
    const CDistrict* district = first == nullptr ? nullptr : first->GetDistrict();
    if (district == nullptr) {
        return 0;
    }
    // Each plan starts as 3; staffing lowers it to 1 and sufficient gold to 0.
    std::fill(codes, codes + 20, 3);
    std::vector<int> persons;
    for (int i = 0; i < count; ++i) {
        const CCity* city = GetCity(cities[i]);
        for (int k = 0; city != nullptr && k < city->GetPersonCount(kCityListServing); ++k) {
            const CPerson* p = city->GetPersonList(kCityListServing)[k];
            const CActionUnit* unit = p->GetActionUnit();
            // Persons already developing a plan count as if they were at hand. ignoreGold widens
            // the choice as well as lifting the price: like allPersons, it takes in all who serve
            // in these cities.
            if (allPersons != 0 || ignoreGold != 0 || IsPersonAtHand(p->GetId(), 0, 0) != 0 ||
                (unit != nullptr && unit->GetType() == kActionHisakuDevelopment)) {
                persons.push_back(p->GetId());
            }
        }
    }
    int n = 0;
    for (int plan = 0; plan < 20; ++plan) {
        if (CanStaffHisaku(persons.data(), int(persons.size()), plan) != 0) {
            codes[plan] = ignoreGold != 0 ? 0 : 1;
        }
        // Gold equal to the cost is enough: a plan costing 300 passes with 300 in the district.
        if (ignoreGold == 0 && codes[plan] == 1 && GetHisakuCost(plan) <= district->GetGold()) {
            codes[plan] = 0;
        }
        n += codes[plan] == 0 ? 1 : 0;
    }
    return n;
}

// Each district is judged by itself, so persons of two districts are not combined to staff one
// plan. Gold is ignored, which also lets busy persons count.
int CanForceDevelopHisaku(int force, int plan)
{
    for (int d = 0; d < kDistrictCount; ++d) {
        const CDistrict* district = GetDistrict(d);
        // The test for -1 matters because unused districts carry -1 as their force and would match
        // it. A plan outside 0 to 19 skips each district and ends in 0.
        if (district->GetForceIndex() != force || force == -1 || district->GetCityCount() == 0 ||
            unsigned(plan) >= 20u) {
            continue;
        }
        std::array<int, kCityCount> cities{};
        for (int i = 0; i < district->GetCityCount(); ++i) {
            cities[size_t(i)] = district->GetCities()[i]->GetIndex();
        }
        std::array<int, 20> codes{};
        CountDevelopableHisaku(cities.data(), codes.data(), district->GetCityCount(), 1, 0);
        if (codes[size_t(plan)] == 0) {
            return 1;
        }
    }
    return 0;
}

// Returns 4 without a valid force, 1 when none of the three slots holds a flagged plan, 2 while a
// plan is active, 3 with a hostile facility nearby, and 0 when nothing stands in the way. An
// active plan hides the facility test unless ignoreActive is set.
int GetHisakuReadiness(int force, int ignoreActive)
{
    const CForce* f = GetForce(force);
    if (f == nullptr || !f->IsValid()) {
        return 4;
    }
    bool flagged = false;
    for (int s = 0; s < 3; ++s) {
        const CHisaku* plan = GetGameData()->GetHisaku(f->GetHisakuSlot(s));
        flagged = flagged || (plan != nullptr && plan->IsFlagged());
    }
    if (!flagged) {
        return 1;
    }
    if (ignoreActive != 0 || f->GetActiveHisaku() == -1) {
        return f->HasHostileHisakuFacilityNearby(-1) ? 3 : 0;
    }
    return 2;
}

// One unknown or foreign city ends the check with 0 before any code is written, so codes is valid
// only after a full run. With no cities at all there are no researchers, and a technology still
// below its cap gets 3.
int CheckResearchableTechnologies(int* codes, const int* cities, int force, int cityCount, int personsOnly)
{
    const CForce* f = GetForce(force);
    for (int i = 0; i < cityCount; ++i) {
        if (f == nullptr || GetCity(cities[i]) == nullptr || GetCity(cities[i])->GetForceIndex() != force) {
            return 0;
        }
    }
    if (f == nullptr) {
        return 0;
    }
    std::vector<const CPerson*> researchers;
    bool facility = false;
    for (int i = 0; i < cityCount; ++i) {
        const CCity* city = GetCity(cities[i]);
        // One city must hold two facilities of kind 5 by itself; two cities with one each do not
        // satisfy this.
        facility = facility || city->CountFacilitiesOfKind(5, true, false, nullptr) >= 2;
        for (int k = 0; k < city->GetPersonCount(kCityListServing); ++k) {
            const CPerson* p = city->GetPersonList(kCityListServing)[k];
            const CActionUnit* unit = p->GetActionUnit();
            if (personsOnly != 0 || IsPersonAtHand(p->GetId(), 0, 0) != 0 ||
                (unit != nullptr && unit->GetType() == kActionResearch)) {
                researchers.push_back(p);
            }
        }
    }
    int n = 0;
    for (int t = 0; t < 22; ++t) {
        int able = 0;
        for (const CPerson* p : researchers) {
            able += p->CanResearchTechnology(t) ? 1 : 0;
        }
        int code = 5;
        // The first obstacle wins. A cap of 0 has to be tested before the level, since level 0
        // would also satisfy level >= cap and be reported as 2. personsOnly ends the chain before
        // facility and gold are asked about.
        if (f->GetTechnologyCap(t) == 0) {
            code = 1;
        } else if (f->GetTechnologyLevel(t) >= f->GetTechnologyCap(t)) {
            code = 2;
        } else if (able < 2) {
            code = 3;
        } else if (personsOnly != 0) {
            code = 0;
        } else if (!facility) {
            code = 4;
        } else {
            // Gold is not pooled: a single city whose district can pay that city's price is
            // enough. If none can, the initial 5 stands.
            for (int i = 0; i < cityCount; ++i) {
                const CCity* city = GetCity(cities[i]);
                const CDistrict* d = city->GetDistrict();
                if (d != nullptr && d->GetGold() >= city->GetResearchCost(t)) {
                    code = 0;
                    break;
                }
            }
        }
        codes[t] = code;
        n += code == 0 ? 1 : 0;
    }
    return n;
}

void OrderResearchTechnologies(int* technologies, int count, int force)
{
    const CForce* f = GetForce(force);
    if (f == nullptr || count <= 1) {
        return;
    }
    // Levels 2, 0 and 0 for technologies 3, 8 and 5 give the order 5, 8, 3. The index settles
    // ties, so the result does not depend on the order of the input.
    std::stable_sort(technologies, technologies + count, [f](int a, int b) {
        return f->GetTechnologyLevel(a) != f->GetTechnologyLevel(b)
                   ? f->GetTechnologyLevel(a) < f->GetTechnologyLevel(b)
                   : a < b;
    });
}

// Sorts in place by four keys: kinds the force could not research with its own persons come first,
// then the demand group, then the lower level, then the higher index.
void SortTechniqueKindsForDemand(int force, int* kinds, int count)
{
    const CForce* f = GetForce(force);
    if (f == nullptr || count <= 1) {
        return;
    }
    std::array<int, kCityCount> cities{};
    const int n = f->CollectCities(cities.data());
    std::array<int, 22> codes{};
    CheckResearchableTechnologies(codes.data(), cities.data(), force, n, 1);
    // A kind's rank is the position of the list that holds it; the order within a list has no
    // effect. A kind found in none ranks behind all groups.
    static const std::vector<std::vector<int>> kCalm = {
        {2, 9, 14, 21, 1, 4, 7, 10, 12, 13, 15, 18, 20, 17}, {0, 3, 6, 11, 19}, {5, 8, 16}};
    static const std::vector<std::vector<int>> kThreatened = {
        {0, 6, 14, 21, 10, 12, 13, 15, 18, 20, 19}, {1, 4, 7, 8}, {2, 3, 9, 17}, {5, 11, 16}};
    const auto& groups = f->IsThreatened() ? kThreatened : kCalm;
    auto group = [&](int kind) {
        for (size_t g = 0; g < groups.size(); ++g) {
            if (std::find(groups[g].begin(), groups[g].end(), kind) != groups[g].end()) {
                return int(g);
            }
        }
        return int(groups.size());
    };
    auto before = [&](int a, int b) {
        // The range test protects codes, which has 22 entries. A kind of 22 or more therefore
        // counts as not researchable and goes to the front part.
        const bool ownA = unsigned(a) < 22u && codes[size_t(a)] == 0;
        const bool ownB = unsigned(b) < 22u && codes[size_t(b)] == 0;
        if (ownA != ownB) {
            return !ownA;
        }
        if (group(a) != group(b)) {
            return group(a) < group(b);
        }
        if (f->GetTechnologyLevel(a) != f->GetTechnologyLevel(b)) {
            return f->GetTechnologyLevel(a) < f->GetTechnologyLevel(b);
        }
        return a > b;
    };
    // Selection sort: each round swaps the best remaining kind into place i.
    for (int i = 0; i < count; ++i) {
        int best = i;
        for (int j = i + 1; j < count; ++j) {
            if (before(kinds[j], kinds[best])) {
                best = j;
            }
        }
        std::swap(kinds[i], kinds[best]);
    }
}

int CollectTeachableTechnologies(int teacherFirst, int a, int b, int* out)
{
    const CForce* teacher = GetForce(teacherFirst != 0 ? a : b);
    const CForce* learner = GetForce(teacherFirst != 0 ? b : a);
    if (teacher == nullptr || learner == nullptr) {
        return 0;
    }
    int n = 0;
    for (int k = 0; k < 35; ++k) {
        const int level = teacher->GetTechnologyLevel(k);
        // A teacher at 3 can teach a learner at 1 with a cap of 2; a learner already at 2 with
        // that cap is passed over. Technologies the learner is researching are left out too. Up to
        // 35 entries can be written to out.
        if (level > 0 && level > learner->GetTechnologyLevel(k) && learner->GetTechnologyCap(k) != 0 &&
            learner->GetTechnologyCap(k) > learner->GetTechnologyLevel(k) && !learner->IsResearchingTechnology(k)) {
            out[n++] = k;
        }
    }
    return n;
}

// Moves the district's running works one step on. For any district but the player's ruler district
// it ends there; for that one, finished works are also gathered by city, so one notice covers them
// all.
void AdvanceDistrictConstructions(int district, ConstructionMarkHook mainView)
{
    const CDistrict* d = GetDistrict(district);
    if (d == nullptr) {
        return;
    }
    const bool player = d->IsPlayerRulerDistrict();
    std::array<int, kCityCount> done{};
    std::array<int, kCityCount> topLevel{};
    bool anyDone = false;
    bool anyTop = false;
    for (int h = 0; h < kHouseCount; ++h) {
        CHouse* house = GetHouse(h);
        // Zero months means that no work is running, so the countdown is not applied to idle
        // facilities.
        if (house->GetDistrictIndex() != district || house->GetMonthsRemaining() == 0) {
            continue;
        }
        house->CountDownWork();
        if (!player || house->GetMonthsRemaining() != 0 || house->IsEmpty()) {
            continue;
        }
        const int city = house->GetCityIndex();
        done[size_t(city)] = 1;
        anyDone = true;
        if (house->IsMaxLevel()) {
            // The count includes the finished facility itself, so exactly 1 means that no other
            // slot of the city has the same design. Only then does reaching the top level earn its
            // own notice.
            int same = 0;
            for (int s = 0; s < kHouseSlotsPerCity; ++s) {
                const CHouse* other = GetHouse(city * kHouseSlotsPerCity + s);
                same += other->GetDesignIndex() == house->GetDesignIndex() ? 1 : 0;
            }
            if (same == 1) {
                topLevel[size_t(city)] = 1;
                anyTop = true;
            }
        }
    }
    // Told once after the whole pass, however many works ended. Without a mainView hook the
    // marking is skipped, while sound and notice remain.
    if (anyDone) {
        PlayRuleSe(15);
        if (mainView != nullptr) {
            mainView(done.data());
        }
        ShowRuleNotice(10143, {});
    }
    if (anyTop) {
        if (mainView != nullptr) {
            mainView(topLevel.data());
        }
        ShowRuleNotice(10142, {});
    }
}
