/*
 * Carries out steps of a force's turn: paying the income of its active secret strategy, rolling
 * for events among officers posted at facilities, warning of hostile plans, cancelling orders that
 * can no longer be met, promoting the ruler and resetting records. The functions keep no state of
 * their own between calls; they look records up through the table getters and write results
 * straight back to forces, districts, cities and persons. The three facility events share one
 * path: WorkingPostCandidates gathers officers, a seeded roll decides whether anything happens and
 * a second one picks the officer. Steps that don't apply return early without changing anything.
 */
#include "game/force_turn_steps.h"

#include <vector>

#include "game/game_ports.h"
#include "game/main_screen_control.h"
#include "game/spoken_notice.h"
#include "world/action_unit.h"
#include "world/adjust_param.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/game_data.h"
#include "world/house.h"
#include "world/person.h"
#include "world/person_tables.h"
#include "world/random.h"
#include "world/record_bits.h"
#include "world/reference_tables.h"
#include "world/rules/city_capture.h"
#include "world/rules/force_end.h"
#include "world/rules/items_growth.h"
#include "world/rules/rule_notice.h"

namespace {

// The action unit type that DropRecruitsAlreadyServing looks for.
constexpr int kRecruitCommand = 8;
// Fills the mark table and also serves as the test for a city not yet counted, so it must stay
// different from kThreatMark; otherwise a city with several hostile neighbours would be counted
// more than once.
constexpr int kNoMark = 0x01000000;
constexpr int kThreatMark = 0x40301810;

CHisaku* HisakuOf(int id)
{
    return GetHisakuTable()->GetHisaku(id);
}

int Param(int n)
{
    return GetAdjustParamValue(n);
}

// Null never counts as the player's force, even if there is no player force. RunFacilityFinds,
// RunFameGainEvent and CheckDelegatedOrders rely on this as their only null check on the force.
bool IsPlayerForce(const CForce* force)
{
    return force != nullptr && force == GetPlayerForce();
}

// The force must not be null, but the result can be, so the facility events test it before use.
CDistrict* RulerDistrict(const CForce* force)
{
    return GetDistrict(force->GetRulerDistrictIndex());
}

// Working posts are facilities of kinds 0, 1, 2, 4, 6 and 7.
bool IsWorkingPostKind(int kind)
{
    return kind == 0 || kind == 1 || kind == 2 || kind == 4 || kind == 6 || kind == 7;
}

// Serving officers posted at a working post, district list, then city list, then serving list.
std::vector<CPerson*> WorkingPostCandidates(const CForce* force, int minPolitics, bool needsGrowth)
{
    // The order of this list matters: callers pick an entry by a seeded index, so visiting cities
    // or officers in another order would give the event to someone else.
    std::vector<CPerson*> out;
    int districtCount = 0;
    CDistrict* const* districts = force->GetDistricts(&districtCount);
    for (int d = 0; d < districtCount; ++d) {
        const CDistrict* district = districts[d];
        if (district == nullptr) {
            continue;
        }
        for (int c = 0; c < district->GetCityCount(); ++c) {
            const CCity* city = district->GetCities()[c];
            if (city == nullptr) {
                continue;
            }
            for (int i = 0; i < city->GetPersonCount(kCityListServing); ++i) {
                CPerson* person = city->GetPersonList(kCityListServing)[i];
                // A missing person and an officer without a facility both end up as a null house,
                // so the one test below drops either.
                const CHouse* house = person != nullptr ? GetHouse(person->GetWorkHouseIndex()) : nullptr;
                if (house == nullptr || house->IsEmpty() || !IsWorkingPostKind(house->GetKind())) {
                    continue;
                }
                if (person->GetPolitics() < minPolitics) {
                    continue;
                }
                // Used by training only: keeps officers whose ability of the kind the facility's
                // design trains can still grow, so that a pick is not wasted on someone at the
                // limit.
                if (needsGrowth) {
                    const CHouseDesign* design = house->GetDesign();
                    if (design == nullptr || !person->CanGrowAbility(design->GetAbilityKind())) {
                        continue;
                    }
                }
                out.push_back(person);
            }
        }
    }
    return out;
}

int MinInt(int a, int b)
{
    return a < b ? a : b;
}

// A find of a stock: nothing when the stock is already high.
bool FindStock(int stock, int cap, int param, int key2, int* amount)
{
    // On refusal *amount is left untouched, so callers read it only after a true result. With a
    // cap of 500,000 and a parameter of 1,000, a stock above 998,000 finds nothing; otherwise the
    // find is 1,000 plus a seeded roll bounded by 500.
    if (stock > 2 * (cap - Param(param))) {
        return false;
    }
    *amount = Param(param) + SeededRandom(uint32_t(Param(param) / 2), stock, key2, 0, 0);
    return true;
}

} // namespace

// Goes from the city to the force that holds it; a missing city or one without a force gives
// neither sound nor notice.
void ShowTurnStartMessage(int cityIndex)
{
    CCity* city = GetCity(cityIndex);
    CForce* force = city != nullptr ? GetForce(city->GetForceIndex()) : nullptr;
    if (force == nullptr) {
        return;
    }
    PlayRuleSe(22);
    ShowRuleNotice(10074, {force});
}

// Branches on the number of the active strategy: 2 draws on the facilities of hostile neighbours,
// 5 turns officers' salaries into food, and 9 pays the ruler's district and city by fame. Other
// numbers pay nothing. The goods are added for whichever force is passed, while the notice is for
// the player's force only.
void ApplyActiveHisakuIncome(CForce* force)
{
    if (force == nullptr) {
        return;
    }
    const int s = force->GetActiveHisaku();
    const int self = force->GetIndex();
    CPerson* ruler = GetPerson(force->GetRulerId());
    CHisaku* hisaku = HisakuOf(s);
    if (s == 2) {
        int totalGold = 0, totalFood = 0, totalTroops = 0;
        for (int c = 0; c < kCityCount; ++c) {
            const CCity* city = GetCity(c);
            const CForce* owner = city != nullptr ? GetForce(city->GetForceIndex()) : nullptr;
            // Only cities of another valid, hostile force count; the adjacency test below then
            // drops those with no neighbouring city of this force.
            if (owner == nullptr || !owner->IsValid() || owner == force || !force->IsHostileTo(owner->GetIndex())) {
                continue;
            }
            int adjacent[kCityCount];
            if (city->GetAdjacentCities(adjacent, self) <= 0) {
                continue;
            }
            int g = 0, f = 0, t = 0;
            for (int slot = 0; slot < city->GetHouseSlotCount(); ++slot) {
                // Facilities of all cities share one table in blocks of kHouseSlotsPerCity, so the
                // city's block start plus the slot gives the index.
                const CHouse* house = GetHouse(c * kHouseSlotsPerCity + slot);
                if (house == nullptr || house->IsEmpty()) {
                    continue;
                }
                // The share of the facility's own yield the strategy takes, by what the facility makes.
                int out = 0;
                if (house->GetHostileHisakuPenalty(s, &out, self) == 0) {
                    continue;
                }
                // The facility kind decides the stock: 0 gold, 1 food, 2 troops. Shares from other
                // kinds are dropped.
                switch (house->GetKind()) {
                case 0:
                    g += out;
                    break;
                case 1:
                    f += out;
                    break;
                case 2:
                    t += out;
                    break;
                default:
                    break;
                }
            }
            // The percentage is taken per city and rounded down before it joins the totals, so the
            // notice shows the sum of the amounts really added. At 50 percent, two cities with 301
            // gold each give 150 + 150 = 300, not 301.
            const int p = Param(62);
            const int gold = p * g / 100, food = p * f / 100, troops = p * t / 100;
            totalGold += gold;
            totalFood += food;
            totalTroops += troops;
            // Gold and food belong to a district and troops to a city, so the takings are split
            // between the ruler's district and the city he is in.
            CDistrict* district = ruler != nullptr ? GetDistrict(ruler->GetDistrictIndex()) : nullptr;
            if (district != nullptr) {
                district->AddGold(gold);
                district->AddFood(food);
                if (CCity* rulerCity = GetCity(ruler->GetCityIndex())) {
                    rulerCity->AddTroops(troops);
                }
            }
        }
        if (IsPlayerForce(force)) {
            ShowRuleNotice(10075, {RulerDistrict(force), hisaku}, {totalGold, totalFood, totalTroops});
        }
    } else if (s == 5) {
        const int e = Param(54);
        int total = 0;
        for (int id = 0; id < kOfficerCount; ++id) {
            const CPerson* person = GetPerson(id);
            int salary = 0;
            if (person == nullptr || !person->IsValid() || person->GetForceIndex() != self || !person->IsServing()) {
                continue;
            }
            person->GetSalary(&salary);
            // Food goes to the district of each officer, not to the ruler's. An officer without a
            // district adds nothing to the total either. With a parameter of 3 and a salary of 20,
            // his district gains 60.
            if (CDistrict* district = GetDistrict(person->GetDistrictIndex())) {
                district->AddFood(e * salary);
                total += e * salary;
            }
        }
        if (IsPlayerForce(force)) {
            ShowRuleNotice(10076, {force, hisaku}, {total});
        }
    } else if (s == 9) {
        CDistrict* district = ruler != nullptr ? GetDistrict(ruler->GetDistrictIndex()) : nullptr;
        CCity* city = ruler != nullptr ? GetCity(ruler->GetCityIndex()) : nullptr;
        if (district == nullptr || city == nullptr) {
            return;
        }
        const int fame = force->GetFame();
        // Fame above 5000 counts for a tenth, but at least 1 point: 8000 becomes 5300 and 5005
        // becomes 5001. Up to 5000 it counts in full.
        const int e = fame <= 5000 ? fame : 5000 + (((fame - 5000) / 10) > 1 ? (fame - 5000) / 10 : 1);
        const int a = force->IsHisakuStrengthened() ? Param(58) : Param(59);
        const int w = force->GetTechnologyLevel(21);
        const int b = Param(60) * w * w;
        // A parameter of zero is replaced by 1, since it divides the fame below.
        const int c = Param(61) == 0 ? 1 : Param(61);
        // A percentage built from fame, the square of technology 21's level and a flat part that
        // depends on whether the strategy is strengthened. With e 1000, c 100, level 2, Param(60)
        // 5 and a 30 it is 10 + 20 + 30 = 60.
        const int base = e / c + b + a;
        const int half = e / 2, fifth = e / 5;
        // Continuing with e 1000 and base 60, a Param(55) of 500 gives 200 + (500 + 500) * 60 /
        // 100 = 800 gold plus the roll. Food and troops follow the same formula with their own
        // parameter and a different seed, so the three rolls are drawn separately.
        const int gold = fifth + SeededRandom(50, district->GetIndex(), 0, 0, 0) + (half + Param(55)) * base / 100;
        const int food = fifth + SeededRandom(50, ruler->GetId(), 0, 0, 0) + (Param(56) + half) * base / 100;
        const int troops = fifth + SeededRandom(50, city->GetIndex(), 0, 0, 0) + (Param(57) + half) * base / 100;
        district->AddGold(gold);
        district->AddFood(food);
        city->AddTroops(troops);
        if (IsPlayerForce(force)) {
            ShowRuleNotice(10077, {RulerDistrict(force), hisaku}, {gold, food, troops});
        }
    }
}

// For the player's force only, in four months of the year and not before six months have passed.
// One officer at a working post with politics of at least 100 may find an unowned item, troops,
// food or gold.
void RunFacilityFinds(CForce* force)
{
    CGameData* world = GetGameData();
    const int month = world->GetMonthIndex();
    if (!IsPlayerForce(force) || world->GetElapsedMonths() < 6 ||
        (month != 1 && month != 4 && month != 7 && month != 10)) {
        return;
    }
    const std::vector<CPerson*> candidates = WorkingPostCandidates(force, 100, false);
    const int n = int(candidates.size());
    CDistrict* district = RulerDistrict(force);
    CPerson* ruler = GetPerson(force->GetRulerId());
    // The chance in percent grows with the number of candidates up to the cap in Param(459). With
    // 4 candidates, 5 percent each and a cap of 15, the roll must be below 15. Testing n first
    // also protects the pick below, where n - 1 would wrap around to a huge unsigned number.
    if (n <= 0 ||
        SeededRandom(99, force->GetIndex(), force->GetFameBase(), 0, 0) >= MinInt(n * Param(458), Param(459)) ||
        district == nullptr || ruler == nullptr) {
        return;
    }
    CPerson* finder =
        candidates[size_t(SeededRandom(uint32_t(n - 1), force->GetFameBase(), district->GetGold(), 0, 0))];
    // One roll is compared with the thresholds in turn, so they act as cumulative limits. With 10,
    // 40 and 70, a roll of 25 means troops, 55 food and 85 gold.
    const int r = SeededRandom(99, finder->GetId(), 0, 0, 0);
    CCity* city = finder->GetCity();
    if (city == nullptr) {
        return;
    }
    int items[kItemCount];
    // The city is searched for items only when the roll is under the first threshold. If it has
    // none, k stays 0 and the same low roll goes on to the next tests, normally ending as a troop
    // find.
    const int k = r < Param(460) ? CollectUnownedItemsInCity(items, city->GetIndex()) : 0;
    int amount = 0;
    if (k > 0) {
        const int item = items[SeededRandom(uint32_t(k - 1), finder->GetId(), 0, 0, 0)];
        TransferItem(item, force->GetIndex(), -1, 0);
        PlayRuleSe(15);
        ShowSpokenNotice(finder, 10066, {finder, ruler, GetItem(item)});
    } else if (r < Param(461)) {
        // A stock that is already too high ends the event without a find; the roll does not move
        // on to another kind of goods.
        if (FindStock(city->GetTroops(), 500'000, 462, finder->GetId(), &amount)) {
            city->AddTroops(amount);
            PlayRuleSe(15);
            ShowSpokenNotice(finder, 10067, {finder, ruler}, {amount});
        }
    } else if (r < Param(463)) {
        if (FindStock(district->GetFood(), 5'000'000, 464, finder->GetId(), &amount)) {
            district->AddFood(amount);
            PlayRuleSe(15);
            ShowSpokenNotice(finder, 10068, {finder, ruler}, {amount});
        }
    } else if (FindStock(district->GetGold(), 5'000'000, 465, finder->GetId(), &amount)) {
        district->AddGold(amount);
        PlayRuleSe(15);
        ShowSpokenNotice(finder, 10069, {finder, ruler}, {amount});
    }
}

// The sister of RunFacilityFinds, with a politics minimum of 90 and its own months, so both never
// act in the same month.
void RunFameGainEvent(CForce* force)
{
    CGameData* world = GetGameData();
    const int month = world->GetMonthIndex();
    // Stops early enough that the gain cannot carry the present fame past 9999: with a gain of
    // 100, a fame of 9899 still qualifies and 9900 does not. The limit is tested on the fame,
    // while the gain is added to the fame base.
    if (!IsPlayerForce(force) || force->GetFame() > 9999 - Param(466) || world->GetElapsedMonths() < 6 ||
        (month != 2 && month != 5 && month != 8 && month != 11)) {
        return;
    }
    const std::vector<CPerson*> candidates = WorkingPostCandidates(force, 90, false);
    const int n = int(candidates.size());
    if (n <= 0 ||
        SeededRandom(99, force->GetIndex(), force->GetFameBase(), 0, 0) >= MinInt(n * Param(467), Param(468))) {
        return;
    }
    CPerson* gainer = candidates[size_t(SeededRandom(uint32_t(n - 1), force->GetFameBase(), 0, 0, 0))];
    force->SetFameBase(force->GetFameBase() + Param(466));
    // The fame is already granted here; a missing ruler only suppresses the sound and notices.
    if (CPerson* ruler = GetPerson(force->GetRulerId())) {
        PlayRuleSe(15);
        ShowSpokenNotice(gainer, 10060, {gainer, ruler});
        ShowRuleNotice(10065, {gainer}, {Param(466)});
    }
}

// Unlike the other two facility events this one works for any force and in any month once six have
// passed. It picks one officer and raises the ability his facility trains.
void RunFacilityTraining(CForce* force)
{
    if (force == nullptr || GetGameData()->GetElapsedMonths() < 6) {
        return;
    }
    // The very low minimum switches the politics test off, so that only the ability's room to grow
    // decides who is a candidate.
    const std::vector<CPerson*> candidates = WorkingPostCandidates(force, -0x7FFFFFFF, true);
    const int n = int(candidates.size());
    const CDistrict* district = RulerDistrict(force);
    // Each candidate adds one percent to the chance, up to Param(446): with 7 candidates and a cap
    // of 5, the roll must be below 5.
    if (n <= 0 || SeededRandom(99, force->GetIndex(), force->GetFameBase(), 0, 0) >= MinInt(n, Param(446)) ||
        district == nullptr || GetPerson(force->GetRulerId()) == nullptr) {
        return;
    }
    CPerson* pick = candidates[size_t(SeededRandom(uint32_t(n - 1), force->GetFameBase(), district->GetGold(), 0, 0))];
    const CHouse* house = GetHouse(pick->GetWorkHouseIndex());
    const CHouseDesign* design = house != nullptr ? house->GetDesign() : nullptr;
    if (design == nullptr) {
        return;
    }
    const int mine = IsPlayerForce(force) ? 1 : 0;
    GrowPersonAbility(design->GetAbilityKind(), 6, pick->GetId(), 1, -1, mine, mine);
}

void AddIdleFacilityRecruits(int forceIndex)
{
    for (int c = 0; c < kCityCount; ++c) {
        CCity* city = GetCity(c);
        // Index -1 is refused explicitly, because it would otherwise match cities whose own force
        // index is -1.
        if (city != nullptr && forceIndex != -1 && city->GetForceIndex() == forceIndex) {
            city->SetTroops(city->GetTroops() + city->CalcIdleFacilityYield(2, true));
        }
    }
}

// Looks from each city of the force at its neighbours for hostile forces running strategy 1 or 2
// with a busy kind 4 facility there. Findings are gathered first and shown per strategy
// afterwards, so each strategy gets at most one notice however many cities are concerned. Nothing
// is done without a main screen.
void ReportHostilePlans(CForce* force, MainScreenHolder* holder)
{
    if (force == nullptr || !HasMainScreen(holder)) {
        return;
    }
    // One record per strategy, strategy s in entry s - 1. The marks belong to the threatened
    // cities of this force, while the flags and the strongest force describe those who threaten
    // them.
    struct Threat {
        uint32_t marks[kCityCount];
        int cityCount = 0;
        int forceCount = 0;
        bool flagged[kForceCount] = {};
        CForce* strongest = nullptr;
        int strongestTroops = 0;
    } threats[2];
    for (Threat& t : threats) {
        for (uint32_t& m : t.marks) {
            m = kNoMark;
        }
    }
    int districtCount = 0;
    CDistrict* const* districts = force->GetDistricts(&districtCount);
    for (int d = 0; d < districtCount; ++d) {
        const CDistrict* district = districts[d];
        for (int c = 0; district != nullptr && c < district->GetCityCount(); ++c) {
            const CCity* city = district->GetCities()[c];
            for (int slot = 0; city != nullptr && slot < 6; ++slot) {
                const CCity* neighbour = GetCity(city->GetAdjacentId(slot));
                CForce* other = neighbour != nullptr ? GetForce(neighbour->GetForceIndex()) : nullptr;
                // This also covers a missing neighbour, since other is then null; the code below
                // can use neighbour without a further test.
                if (other == nullptr || !other->IsValid() || !force->IsHostileTo(other->GetIndex())) {
                    continue;
                }
                const int s = other->GetActiveHisaku();
                if ((s != 1 && s != 2) || !neighbour->HasBusyKind4Facility()) {
                    continue;
                }
                Threat& t = threats[s - 1];
                if (t.marks[city->GetIndex()] == uint32_t(kNoMark)) {
                    ++t.cityCount;
                    t.marks[city->GetIndex()] = uint32_t(kThreatMark);
                }
                // A force bordering on several cities is counted once, which keeps forceCount
                // right and its troops summed up only once.
                if (!t.flagged[other->GetIndex()]) {
                    t.flagged[other->GetIndex()] = true;
                    ++t.forceCount;
                    const int troops = other->GetTotalTroops();
                    // The notice names the force with the most troops; on equal numbers the lower
                    // index wins, so the choice does not depend on the order in which cities are
                    // visited.
                    if (t.strongest == nullptr || troops > t.strongestTroops ||
                        (troops == t.strongestTroops && other->GetIndex() < t.strongest->GetIndex())) {
                        t.strongest = other;
                        t.strongestTroops = troops;
                    }
                }
            }
        }
    }
    for (int s = 1; s <= 2; ++s) {
        const Threat& t = threats[s - 1];
        if (t.cityCount <= 0 || t.strongest == nullptr) {
            continue;
        }
        GetMainScreen().ShowCityMarks(holder, t.marks);
        const bool one = t.forceCount == 1;
        // The message depends on the strategy and on whether one force or several are involved;
        // only the message for several takes the number of forces.
        const int id = s == 1 ? (one ? 10078 : 10079) : (one ? 10080 : 10081);
        if (one) {
            ShowRuleNotice(id, {force, t.strongest, HisakuOf(s)});
        } else {
            ShowRuleNotice(id, {force, t.strongest, HisakuOf(s)}, {t.forceCount});
        }
        RefreshTerritories(holder, force->GetIndex());
    }
}

// Checks the attack and transport orders in those districts of the player's force whose commander
// is not the ruler. An order that can no longer be carried out is reported and withdrawn.
void CheckDelegatedOrders(CForce* force)
{
    if (!IsPlayerForce(force)) {
        return;
    }
    int districtCount = 0;
    CDistrict* const* districts = force->GetDistricts(&districtCount);
    for (int d = 0; d < districtCount; ++d) {
        CDistrict* district = districts[d];
        if (district == nullptr || district->GetCommanderId() == district->GetRulerId()) {
            continue;
        }
        // True as soon as one city of the district passes the test. A district without cities
        // passes none, so its order is withdrawn.
        const auto touches = [district](auto test) {
            for (int c = 0; c < district->GetCityCount(); ++c) {
                if (district->GetCities()[c] != nullptr && test(district->GetCities()[c])) {
                    return true;
                }
            }
            return false;
        };
        if (district->GetAttackPolicy() == 1) {
            CCity* target = GetCity(district->GetAttackTarget());
            // The target must still exist, belong to a hostile force and border on the district.
            // The null test has to come first, as the later parts use the target.
            const bool valid = target != nullptr && GetForce(target->GetForceIndex()) != nullptr &&
                               force->IsHostileTo(target->GetForceIndex()) &&
                               touches([target](const CCity* c) { return c->IsAdjacentTo(target->GetIndex()); });
            if (!valid) {
                // The notice comes before the reset because the order's target is cleared right
                // after it. Policy 2 with target -1 leaves no order that this check would pick up
                // again next time.
                ShowRuleNotice(10070, {district, target});
                district->SetAttackPolicy(2);
                district->SetAttackTarget(-1);
            }
        }
        if (district->GetTransportPolicy() == 1) {
            CCity* target = GetCity(district->GetTransportTarget());
            // Here the target must be the force's own city, with a positive hop count from at
            // least one city of the district.
            const bool valid = target != nullptr && target->GetForceIndex() == force->GetIndex() &&
                               touches([target](const CCity* c) { return target->GetOwnForceHops(c->GetIndex()) > 0; });
            if (!valid) {
                ShowRuleNotice(10071, {district, target});
                district->SetTransportPolicy(2);
                district->SetTransportTarget(-1);
            }
        }
    }
}

// Chooses at most one new rank per call, in fixed order: the two titles with their own rules (69,
// then 56), then ranks 1 and 2 by fame, then a search of the table for the next grade. It then
// settles the emperor, the rewards and the rank itself.
void PromoteRulerRank(CForce* force)
{
    if (force == nullptr) {
        return;
    }
    CGameData* world = GetGameData();
    const int fame = force->GetFame();
    CPerson* ruler = GetPerson(force->GetRulerId());
    if (ruler == nullptr) {
        return;
    }
    const int cur = ruler->GetRankIndex();
    const auto level = [](const CRank* rank) { return rank != nullptr ? rank->GetGrade() : 0; };
    const auto needs = [](const CRank* rank) { return rank->GetFameRequired(); };
    const int curLevel = level(GetRank(cur));
    if (GetRank(56) == nullptr || GetRank(69) == nullptr) {
        return;
    }
    CPerson* emperor = GetPerson(world->GetEmperorId());
    // An emperor whose record is no longer valid is treated as none, which eases the conditions
    // for rank 0 and changes the message below.
    if (emperor != nullptr && !emperor->IsValid()) {
        emperor = nullptr;
    }
    // Rank 0 has nothing above it. Force 28 gets no promotion as long as there is a valid emperor.
    if ((force->GetIndex() == 28 && emperor != nullptr) || cur == 0) {
        return;
    }
    int next = -1;
    if (CanRulerTakeHigherTitle(force->GetIndex()) != 0) {
        next = 69;
    } else if (CanRulerTakeImperialTitle(force->GetIndex()) != 0) {
        next = 56;
    } else if (cur == 2) {
        const CRank* rank1 = GetRank(1);
        if (rank1 == nullptr) {
            return;
        }
        if (fame >= needs(rank1)) {
            next = 1;
        }
    }
    // Rank 2 is tried only from outside ranks 1 and 2, so a holder of rank 1 is not moved back to
    // it. A ruler at rank 2 who lacks the fame for rank 1 goes on to the table search.
    if (next == -1 && cur != 1 && cur != 2) {
        const CRank* rank2 = GetRank(2);
        if (rank2 == nullptr) {
            return;
        }
        if (fame >= needs(rank2)) {
            next = 2;
        }
    }
    if (next == -1) {
        int holders[82] = {};
        for (int f = 0; f < kForceCount; ++f) {
            const CForce* other = GetForce(f);
            const CPerson* otherRuler = other != nullptr && other->IsValid() ? GetPerson(other->GetRulerId()) : nullptr;
            if (otherRuler != nullptr && GetRank(otherRuler->GetRankIndex()) != nullptr) {
                ++holders[otherRuler->GetRankIndex()];
            }
        }
        // The search is open only to rulers who have at least the grade of rank 56; lower ones
        // must come up through the steps above.
        if (curLevel < level(GetRank(56))) {
            return;
        }
        int firstFree = -1, first = -1;
        for (int r = 0; r < 82; ++r) {
            const CRank* rank = GetRank(r);
            // Only the grade directly above the present one qualifies, so no grade is skipped.
            // Ranks 1 and 2 are left out because they were dealt with above.
            if (r == 1 || r == 2 || rank == nullptr || level(rank) != curLevel + 1 || fame < needs(rank)) {
                continue;
            }
            // Rank 0 has extra conditions. Item 178 must be valid, or the whole promotion ends.
            // While there is an emperor, he must be in a city of this force and the force must own
            // the item. Three existing holders also close the rank.
            if (r == 0) {
                const CItem* seal = GetItem(178);
                if (seal == nullptr || !seal->IsValid()) {
                    return;
                }
                if (emperor != nullptr) {
                    const CCity* city = emperor->GetCity();
                    if (city == nullptr || city->GetForceIndex() != force->GetIndex() ||
                        !seal->IsOwnedByForce(force->GetIndex())) {
                        continue;
                    }
                }
                if (holders[0] > 2 || (emperor != nullptr && ruler->GetId() == 417)) {
                    continue;
                }
            }
            if (first == -1) {
                first = r;
            }
            if (firstFree == -1 && holders[r] == 0) {
                firstFree = r;
            }
        }
        // A rank no ruler holds yet is preferred; if all fitting ones are taken, the first fitting
        // one is shared.
        next = firstFree != -1 ? firstFree : first;
        if (next == -1) {
            return;
        }
    }
    // 2 means there is no emperor, 1 that there is one and the ruler takes a rank other than 0,
    // and 0 that he takes rank 0 while there is an emperor.
    const int msgKind = emperor == nullptr ? 2 : (next != 0 ? 1 : 0);
    int handled = 0;
    if (IsPlayerForce(force) || next == 0) {
        // The event runs before the emperor, fame and rank are changed, so it still meets the old
        // state. A nonzero result suppresses the plain notice at the end.
        handled = GetEventsAndSound().RunEventTrigger(8, force->GetIndex(), next, msgKind);
    }
    if (msgKind == 0) {
        world->SetEmperorId(-1);
        force->AddFame(Param(433), false);
    }
    // Ranks 0, 1 and 2 bring a reward: serving officers in the force's cities are lifted to a
    // loyalty of 100, those already there or above keep theirs, and the ruler's city gains 30,000
    // troops.
    if (next <= 2) {
        int cities[kCityCount];
        const int count = CollectForceCities(cities, force->GetIndex());
        for (int i = 0; i < count; ++i) {
            const CCity* city = GetCity(cities[i]);
            for (int p = 0; p < city->GetPersonCount(kCityListServing); ++p) {
                CPerson* officer = city->GetPersonList(kCityListServing)[p];
                if (officer != nullptr && officer->GetLoyaltyField() < 100) {
                    officer->SetLoyalty(100);
                }
            }
        }
        if (CCity* city = GetCity(ruler->GetCityIndex())) {
            city->AddTroops(30'000);
        }
    }
    ruler->SetRank(next, false);
    if (handled == 0 && msgKind != 0) {
        PlayRuleSe(13);
        ShowRuleNotice(msgKind == 1 ? 10072 : 10073, {ruler});
    }
}

// Clears the target of this force's recruit orders when that person already belongs to the force,
// as there is no one left to win over. The action unit itself stays in the table with target -1.
void DropRecruitsAlreadyServing(CForce* force)
{
    if (force == nullptr) {
        return;
    }
    for (int r = 0; r < kActionUnitCount; ++r) {
        CActionUnit* record = GetActionUnit(r);
        if (record == nullptr || record->GetType() != kRecruitCommand || record->GetForceIndex() != force->GetIndex()) {
            continue;
        }
        const CPerson* target = GetPerson(record->GetTarget());
        if (target != nullptr && target->IsValid() && target->GetForceIndex() == force->GetIndex()) {
            record->SetTarget(-1);
            record->SetSecondFlag(false);
        }
    }
}

// Goes through all officers by id instead of through the cities, so those outside the cities'
// lists are reset as well.
void ClearActedFlags(CForce* force)
{
    if (force == nullptr) {
        return;
    }
    for (int id = 0; id < kOfficerCount; ++id) {
        CPerson* person = GetPerson(id);
        if (person != nullptr && person->IsValid() && person->GetForceIndex() == force->GetIndex()) {
            person->SetActed(false);
        }
    }
}

// Takes the list of the force's cities first, then has the results of each city's facilities
// recorded; a force without cities records nothing.
void RecordFacilityStates(CForce* force)
{
    if (force == nullptr) {
        return;
    }
    int cities[kCityCount];
    const int count = CollectForceCities(cities, force->GetIndex());
    for (int i = 0; i < count; ++i) {
        RecordCityFacilityResults(cities[i]);
    }
}
