/*
 * Decides which facilities a corps builds, in three passes: against threats, for gold and food
 * reserves, and finally by city type. All passes go through one Builder, which tests the money,
 * finds a slot or a facility to replace, and holds balance figures taken at the start. They draw
 * on the same gold, so an earlier pass has first claim. Cities are sorted with the most important
 * last and worked from the end.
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
#include "world/person.h"
#include "world/reference_tables.h"
#include "world/rules/negotiation.h"
#include "world/sort.h"

namespace {

constexpr int kMoneyFloor = 3000;
// The kinds counted in this code are these numbers divided by 5: a schemes facility is design 20
// and kind 4, inspection design 35 and kind 7.
enum Design : int {
    kDesignGold = 0,
    kDesignFood = 5,
    kDesignBarracks = 10,
    kDesignWorkshop = 15,
    kDesignSchemes = 20,
    kDesignResearch = 25,
    kDesignInspection = 35,
};
// Entries for BaseCost, not designs or kinds; Cost takes a design instead, so the two must not be
// mixed.
enum BaseCostEntry : int { kCostGold = 0, kCostBarracks = 2, kCostSchemes = 3, kCostInspection = 4, kCostWorkshop = 5 };

int P(int n)
{
    return GetAdjustParamValue(n);
}

// The corps' balance, taken once and renewed when a gold or food building is replaced.
struct Balance {
    int goldBalance = 0;
    int goldIncome = 0;
    int foodIncome = 0;
};

struct Builder {
    CStrategyBaseAlgo* algo;
    CDistrict* d;
    Balance b;

    // The gold must cover the cost both now and after the balance is added: 4000 gold with a
    // balance of -1500 leaves 2500 and fails a cost of 3000. The sum is taken in 64 bits so that
    // it cannot overflow.
    bool Money(int cost) const { return algo->HasGold(cost) && int64_t(d->GetGold()) + b.goldBalance >= cost; }
    bool GoldShort() const { return d->CalcGoldReserveNeed(&b.goldIncome) > 0; }
    bool FoodShort() const { return d->CalcFoodReserveNeed(&b.foodIncome) > 0; }
    int Cost(int design) const
    {
        const CHouseDesign* h = GetHouseDesign(design);
        return h == nullptr ? 0 : h->GetCost();
    }
    int BaseCost(int entry) const { return algo->GetManager()->GetBaseBuildCost(entry); }

    // Uses a free slot if there is one, otherwise the facility best given up. Returns false when
    // neither is found, and callers use that to stop trying this city. need, if given, is lowered
    // by what the new building is expected to contribute.
    bool BuildFacility(int* need, const CCity* city, int design)
    {
        const CHouseDesign* h = GetHouseDesign(design);
        if (h == nullptr || city == nullptr) {
            return false;
        }
        int slot = -1;
        if (city->HasEmptyFacilitySlot()) {
            slot = FindFreeFacilitySlot(city);
        } else {
            int first = 0;
            // Points at the Builder's own figures so that they are not computed again for each
            // replacement.
            const CorpsFigures figures{&b.goldBalance, &b.goldIncome, &b.foodIncome};
            ChooseFacilityToReplace(city, algo, h->GetKind(), &slot, &first, &figures);
        }
        const CHouse* house = GetHouse(slot);
        if (house == nullptr) {
            return false;
        }
        // Read before construction starts, because the slot then belongs to the new building.
        const int replaced = house->GetKind();
        StartHouseConstruction({0, slot, design});
        if (need != nullptr && design == kDesignGold) {
            const CCityType* type = GetCityTypeTable()->GetCityType(city->GetCityType());
            // The city type's bonus is a percentage: with a base of 200 and a bonus of 50, the
            // need falls by 200 * 150 / 100 = 300.
            const int bonus = type == nullptr ? 0 : type->GetOutputBonus(0);
            *need -= P(73) * (bonus + 100) / 100;
        } else if (need != nullptr && design == kDesignBarracks) {
            *need -= 1;
        }
        // Giving up a gold building changes both balance and income, giving up a food building
        // only the food income; other kinds leave the figures valid.
        if (replaced == 0) {
            b.goldBalance = d->GetGoldBalance();
            b.goldIncome = d->GetIncome(0);
        } else if (replaced == 1) {
            b.foodIncome = d->GetIncome(1);
        }
        return true;
    }

    // Builds the design while it can be paid; 1 when the city's type does not match.
    int BuildWhileAffordable(const CCity* city, int design, int type)
    {
        // Type -1 accepts any city. A matching city gives 0 even if nothing could be built, and
        // PlanGeneralBuilds takes that as the end of the city's turn.
        if (type != -1 && city->GetCityType() != type) {
            return 1;
        }
        // A design without data costs 0 and would always be affordable, but BuildFacility refuses
        // it, so the loop still ends.
        while (Money(Cost(design)) && BuildFacility(nullptr, city, design)) {
        }
        return 0;
    }

    bool MoneyFloor() const
    {
        return algo->HasGold(kMoneyFloor) && int64_t(d->GetGold()) + b.goldBalance >= kMoneyFloor;
    }
};

int CountKind(const CCity* city, int kind)
{
    return city->CountFacilitiesOfKind(kind, false, false, nullptr);
}

void SortCities(int* ids, int count, std::initializer_list<int> keys, std::initializer_list<int> orders)
{
    SortCityIndexes(count, ids, keys.begin(), orders.begin(), int(keys.size()));
}

int CityList(const CDistrict* d, int* out)
{
    int n = 0;
    for (int i = 0; i < d->GetCityCount() && n < kCityCount; ++i) {
        out[n++] = d->GetCities()[i]->GetIndex();
    }
    return n;
}

// True if at least one of the listed strategies is held, active or being developed.
bool HasPlan(const CForce* force, std::initializer_list<int> plans)
{
    for (int p : plans) {
        if (HasHisakuInAnyForm(force, p)) {
            return true;
        }
    }
    return false;
}

bool CityPersonsHaveSkill(const CCity* city, int skill)
{
    for (int i = 0; i < city->GetPersonCount(kCityListServing); ++i) {
        if (city->GetPersonList(kCityListServing)[i]->HasSkill(skill)) {
            return true;
        }
    }
    return false;
}

// Rules 1 to 5 for one city; false ends the city's chain.
bool RunThreatRules(Builder& bd, const CCity* c)
{
    // In rules 1 to 4 the building attempt is the last part of the condition, so it happens only
    // if all else holds. The chain breaks off only when a facility was wanted and could not be
    // placed; a rule that does not apply lets the next one run.
    const SituationTables& t = GetSituationTables();
    const int ci = c->GetIndex();
    const CForce* force = bd.algo->GetForce();
    // 1: barracks on the real front.
    if (bd.Money(bd.BaseCost(kCostBarracks)) && bd.algo->IsCommandDelegated(kGroupConscription) &&
        t.realFrontLine[size_t(ci)] != 0 && CountKind(c, 2) == 0 && !bd.BuildFacility(nullptr, c, kDesignBarracks)) {
        return false;
    }
    // 2: schemes facilities for the scheme plans.
    if (bd.Money(bd.BaseCost(kCostSchemes)) && t.frontLine[size_t(ci)] != 0 && HasPlan(force, {1, 2, 8, 6})) {
        // Strategy 1 calls for two schemes facilities, the others for one. At most one is added
        // per run.
        const int wanted = HasHisakuInAnyForm(force, 1) ? 2 : 1;
        if (CountKind(c, 4) < wanted && !bd.GoldShort() && !bd.FoodShort() &&
            !bd.BuildFacility(nullptr, c, kDesignSchemes)) {
            return false;
        }
    }
    // 3: inspection where captives or damaged walls call for it.
    if (bd.Money(bd.BaseCost(kCostInspection)) && bd.algo->IsCommandDelegated(kGroupFame) && CountKind(c, 7) == 0) {
        // Either reason needs a serving officer with the matching skill: 7 for captives, 8 for a
        // defense rate other than 100 or -1.
        const bool wanted = (c->GetPersonCount(kCityListCaptive) > 0 && CityPersonsHaveSkill(c, 7)) ||
                            (c->GetDefenseRate() != 100 && c->GetDefenseRate() != -1 && CityPersonsHaveSkill(c, 8));
        if (wanted && !bd.GoldShort() && !bd.FoodShort() && !bd.BuildFacility(nullptr, c, kDesignInspection)) {
            return false;
        }
    }
    // 4: a workshop on the front.
    if (bd.Money(bd.BaseCost(kCostWorkshop) + P(121)) &&
        (bd.algo->IsCommandDelegated(kGroupRams) || bd.algo->IsCommandDelegated(kGroupCatapults)) &&
        t.frontLine[size_t(ci)] != 0 && CountKind(c, 3) == 0 && force->GetTechnologyLevel(9) > 0 &&
        t.weakestHostileNeighbourTroops[size_t(ci)] < c->GetTroops() && !bd.GoldShort() && !bd.FoodShort() &&
        !bd.BuildFacility(nullptr, c, kDesignWorkshop)) {
        return false;
    }
    // 5: research in a type-4 city near the front.
    if (bd.d->IsPlayerDistrict() || c->GetCityType() != 4 ||
        (t.frontLine[size_t(ci)] == 0 && t.besideForeignFrontLine[size_t(ci)] == 0)) {
        return true;
    }
    // A ruler of grade above 1 waits with research until the corps has enough cities.
    if (GetForceRulerGrade(force->GetIndex()) > 1 && bd.d->GetCityCount() < P(115)) {
        return true;
    }
    // Evaluated anew for each attempt. The first research facility needs money for two, so the
    // city is not left with a single one for want of gold: with a margin of 1000 and a cost of
    // 500, the first requires 2000 and the second 1500.
    auto budget = [&] { return P(120) + bd.Cost(kDesignResearch) * (CountKind(c, 5) == 0 ? 2 : 1); };
    while (bd.Money(budget()) && CountKind(c, 5) <= 1) {
        int slot = -1;
        int first = 0;
        // Only the returned count is used; BuildFacility picks the slot itself.
        const int replaceable = ChooseFacilityToReplace(c, bd.algo, 5, &slot, &first, nullptr);
        // Free slots, existing research and replaceable facilities must together allow two
        // research facilities. A full city of 6 with no research and one replaceable facility
        // gives 6 + 0 + 1 - 6 = 1 and is passed over.
        if (c->GetHouseSlotCount() + CountKind(c, 5) + replaceable - c->CountFacilities(false) < 2 || bd.GoldShort() ||
            bd.FoodShort() || !bd.BuildFacility(nullptr, c, kDesignResearch)) {
            break;
        }
    }
    return true;
}

void PlanThreatBuilds(Builder& bd)
{
    if (!bd.Money(bd.BaseCost(kCostGold))) {
        return;
    }
    std::array<int, kCityCount> cities{};
    const int n = CityList(bd.d, cities.data());
    // Read from the end, the real-front cities come first, lower indexes before higher.
    SortCities(cities.data(), n, {kCityKeyNotOnRealFrontLine, kCityKeyIndex}, {0, 0});
    for (int i = n - 1; i >= 0 && bd.MoneyFloor(); --i) {
        // The result is not needed: a broken chain ends this city only, and the next one is tried.
        RunThreatRules(bd, GetCity(cities[size_t(i)]));
    }
}

// The gold part runs first, and a corps that cannot pay for one gold building skips the food part
// as well.
void PlanEconomyBuilds(Builder& bd)
{
    std::array<int, kCityCount> cities{};
    int n = CityList(bd.d, cities.data());
    if (!bd.algo->HasGold(bd.Cost(kDesignGold)) || n == 0) {
        return;
    }
    if (bd.algo->IsCommandDelegated(kGroupGold)) {
        // Read from the end: cities with an empty slot, then type 2, then those off the real
        // front, then those with the most available persons.
        SortCities(cities.data(), n,
                   {kCityKeyHasEmptyFacilitySlot, kCityKeyIsType2, kCityKeyNotOnRealFrontLine, kCityKeyAvailablePersons,
                    kCityKeyIndex},
                   {1, 1, 1, 1, 0});
        int need = bd.d->CalcGoldReserveNeed(&bd.b.goldIncome);
        // Tests only the gold in hand, not the balance, so a corps running at a loss can still
        // build what earns gold. It stops once the gold reaches the upper mark or the need is
        // covered. The same city is used until it can take no more.
        while (n > 0 && bd.algo->HasGold(bd.Cost(kDesignGold)) && !bd.algo->HasGold(P(66)) && need > 0) {
            if (!bd.BuildFacility(&need, GetCity(cities[size_t(n - 1)]), kDesignGold)) {
                --n;
            }
        }
    }
    // The gold loop shortened and reordered the list, so the food part starts from a full one.
    n = CityList(bd.d, cities.data());
    if (bd.algo->IsCommandDelegated(kGroupFood)) {
        SortCities(cities.data(), n,
                   {kCityKeyHasEmptyFacilitySlot, kCityKeyIsType1, kCityKeyNotOnRealFrontLine, kCityKeyAvailablePersons,
                    kCityKeyIndex},
                   {1, 1, 1, 1, 0});
        while (n > 0 && bd.Money(bd.Cost(kDesignFood)) && bd.d->GetFood() < P(67) && bd.FoodShort()) {
            if (!bd.BuildFacility(nullptr, GetCity(cities[size_t(n - 1)]), kDesignFood)) {
                --n;
            }
        }
    }
}

// Rules 6 and 7 for a real-front city; false ends the city's turn.
bool RunRealFrontRules(Builder& bd, const CCity* c)
{
    const SituationTables& t = GetSituationTables();
    const CForce* force = bd.algo->GetForce();
    const bool player = bd.d->IsPlayerDistrict();
    if (bd.algo->IsCommandDelegated(kGroupConscription) && (player || GetForceRulerGrade(force->GetIndex()) > 1)) {
        // The computer's limit grows with difficulty: 2 barracks at 0, 4 at 1, 6 at 2. A player's
        // corps has a fixed 6.
        const int limit = player ? 6 : 2 * GetDifficulty() + 2;
        while (bd.Money(bd.BaseCost(kCostBarracks)) && CountKind(c, 2) < limit && c->GetTroops() < P(69) &&
               !bd.FoodShort()) {
            if (!bd.BuildFacility(nullptr, c, kDesignBarracks)) {
                return false;
            }
        }
    }
    if (t.frontLine[size_t(c->GetIndex())] != 0) {
        // One schemes facility for each specialist officer, and none beyond that.
        while (bd.Money(bd.BaseCost(kCostSchemes)) && CountKind(c, 4) < CountSpecialistOfficers(c)) {
            if (!bd.BuildFacility(nullptr, c, kDesignSchemes)) {
                return false;
            }
        }
    }
    return true;
}

void PlanGeneralBuilds(Builder& bd)
{
    std::array<int, kCityCount> cities{};
    const int n = CityList(bd.d, cities.data());
    if (!bd.Money(kMoneyFloor) || n == 0) {
        return;
    }
    // Read from the end: real-front cities, then types 2, 1 and 0, then the rest.
    SortCities(cities.data(), n,
               {kCityKeyNotOnRealFrontLine, kCityKeyIsType2, kCityKeyIsType1, kCityKeyIsType0, kCityKeyIndex},
               {0, 1, 1, 1, 0});
    const SituationTables& t = GetSituationTables();
    const CForce* force = bd.algo->GetForce();
    for (int i = n - 1; i >= 0 && bd.MoneyFloor(); --i) {
        const CCity* c = GetCity(cities[size_t(i)]);
        const bool real = t.realFrontLine[size_t(c->GetIndex())] != 0;
        if (real && !RunRealFrontRules(bd, c)) {
            continue;
        }
        // A type 2 city builds gold and a type 1 city food, and its turn ends there. Only a type
        // mismatch leads on to the next choice.
        if (bd.BuildWhileAffordable(c, kDesignGold, 2) == 0 || bd.BuildWhileAffordable(c, kDesignFood, 1) == 0) {
            continue;
        }
        // On the real front a weaker setting, grade 1 or less or difficulty 0, makes a type 0 city
        // build gold; otherwise it falls through to barracks.
        const bool frontGold =
            real && !bd.d->IsPlayerDistrict() && (GetForceRulerGrade(force->GetIndex()) <= 1 || GetDifficulty() == 0);
        if (frontGold && bd.BuildWhileAffordable(c, kDesignGold, 0) == 0) {
            continue;
        }
        if (bd.BuildWhileAffordable(c, kDesignBarracks, 0) == 0) {
            continue;
        }
        // Reached only by cities of types other than 0, 1 and 2.
        bd.BuildWhileAffordable(c, kDesignInspection, -1);
    }
}

} // namespace

int CStrategyKensetsuAlgo::Run(MainScreenHolder*)
{
    CDistrict* d = GetDistrict();
    if (d == nullptr || GetForce() == nullptr || GetManager() == nullptr) {
        return 0;
    }
    // The figures are taken before any building starts, and all three passes share them.
    Builder bd{this, d, {d->GetGoldBalance(), d->GetIncome(0), d->GetIncome(1)}};
    PlanThreatBuilds(bd);
    PlanEconomyBuilds(bd);
    PlanGeneralBuilds(bd);
    return 1;
}
