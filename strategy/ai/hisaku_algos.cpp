// The two secret-strategy decisions: switching a held strategy on, and developing a new one.
#include <algorithm>
#include <array>
#include <vector>

#include "strategy/ai/decision_algos.h"
#include "strategy/ai/hisaku_targets.h"
#include "strategy/ai/strategy_algo_manager.h"
#include "strategy/commands/hisaku_kaihatsu.h"
#include "strategy/commands/hisaku_use.h"
#include "strategy/commands/travel_orders.h"
#include "world/action_unit.h"
#include "world/adjust_param.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/game_data.h"
#include "world/person.h"
#include "world/reference_tables.h"
#include "world/rules/city_distance.h"
#include "world/rules/command_rules.h"
#include "world/rules/hisaku_staffing.h"
#include "world/rules/items_growth.h"
#include "world/rules/negotiation.h"
#include "world/rules/recruitment.h"
#include "world/sort.h"

namespace {

constexpr int kUseGoldFloor = 3000;
constexpr int kRecruitPlan = 1;
constexpr int kTakenOut = 4;
// The initialisers of members, order and pick spell out three entries for this size. With a larger
// value the extra entries would start at 0 instead of -1 or their own index.
constexpr int kGroupSlots = 3;

int P(int n)
{
    return GetAdjustParamValue(n);
}

int Elapsed()
{
    return GetGameData()->GetElapsedMonths();
}

// ---- Use.

bool CanUseHisakuNow(const CStrategyBaseAlgo* algo, std::array<int, kHisakuCount>& held)
{
    // All gates are tested before held is written, so a false result leaves the caller's array as
    // it was. On success held is a mask indexed by strategy: slots holding 4, -1 and 9 give ones
    // at 4 and 9 and zeros elsewhere, which is the form ListUsableHisaku reads.
    const CForce* force = algo->GetForce();
    if (force == nullptr || algo->IsPlayerCorps() || !algo->HasElapsedScaledMonths(P(112)) ||
        !algo->IsActiveMonthByDifficulty() || !algo->IsActiveMonthByRulerGrade() || !algo->HasGold(kUseGoldFloor) ||
        !algo->HasGoldWithBalance(nullptr, kUseGoldFloor) || force->GetHisakuUseState(0) != 0) {
        return false;
    }
    held.fill(0);
    for (int s = 0; s < 3; ++s) {
        const int h = force->GetHisakuSlot(s);
        // The range test keeps a slot value such as -1 from being used as an array index.
        if (h >= 0 && h < kHisakuCount) {
            held[size_t(h)] = 1;
        }
    }
    return true;
}

// Strategy 8 answers a player who is developing a strategic plan and borders us.
bool IsPlayerDevelopingBeside()
{
    const CForce* player = GetPlayerForce();
    if (player == nullptr || player->CountFlaggedHisaku() < 1) {
        return false;
    }
    const CActionUnit* unit = GetActionUnit(player->GetDevelopmentLink());
    // A plan with one month or less to run is no longer answered; with two months left it still
    // is.
    if (unit == nullptr || unit->GetMonthsRemaining() <= 1) {
        return false;
    }
    const SituationTables& t = GetSituationTables();
    // The border table describes a single force, so the answer is right only while the situation
    // tables are those of the force being planned.
    for (int c = 0; c < kCityCount; ++c) {
        const CCity* city = GetCity(c);
        if (city != nullptr && t.hostileBorder[size_t(c)] != 0 && city->GetForceIndex() == player->GetIndex()) {
            return true;
        }
    }
    return false;
}

// Returns the first strategy in list order that passes its own test, so the ordering made by
// ListUsableHisaku decides between several that would pass. An empty list, or one where nothing
// passes, gives -1.
int ChooseHisakuToUse(const CStrategyBaseAlgo* algo, const int* list, int count)
{
    const CDistrict* d = algo->GetDistrict();
    const CForce* force = algo->GetForce();
    const SituationTables& t = GetSituationTables();
    for (int i = 0; i < count; ++i) {
        bool pass = false;
        switch (list[i]) {
        case 0:
            pass = HasRecruitableTalentAround(GetPerson(force->GetRulerId()), d) != 0;
            break;
        case 1:
            pass = IsRecruitPlanMonth(d) != 0;
            break;
        case 2:
            // The final 1 turns on the strength condition: the corps' total troops must be at
            // least those of the player's whole force.
            pass = HasPlayerProductionTarget(d, t.hostileFacilityReach, t.hostileBorder, 1) != 0;
            break;
        case 5:
            pass = d->GetGold() >= P(137);
            break;
        case 8:
            pass = IsPlayerDevelopingBeside();
            break;
        case 9:
            pass = HasFame(force) != 0;
            break;
        default:
            break; // the others are switched on by the decisions that need them
        }
        if (pass) {
            return list[i];
        }
    }
    return -1;
}

void UseChosenHisaku(int hisaku, const CForce* force, MainScreenHolder* screen)
{
    HisakuUseSelection selection;
    selection.hisaku = hisaku;
    selection.force = force->GetIndex();
    selection.reserved1 = -1;
    CarryOutHisaku(selection, screen);
}

// ---- Development.

struct DevelopmentPlan {
    // Indexes of the corps' cities that are due to act, packed from the front. Entries past
    // cityCount stay 0, which is itself a city index, so loops must stop at cityCount.
    std::array<int, kCityCount> cities{};
    int cityCount = 0;
    // Zero marks a strategy that may be developed and any other value rules it out;
    // ChooseHisakuTarget turns this into its mask.
    std::array<int, kHisakuCount> codes{};
    // The strategy to drop for the new one, set only when all three slots are taken; -1 means
    // nothing is given up.
    int giveUp = -1;
    int hisaku = -1;
    // Ordered by the strategy's skill slots, not by the order in which the search found them; the
    // first member's city is the starting point for the meeting place.
    std::array<int, kGroupSlots> members{-1, -1, -1};
    int memberCount = 0;
    int meeting = -1;
};

int RemainingTurns(int person)
{
    return GetRemainingCommandTurns(GetPerson(person));
}

bool CanDevelopHisaku(const CStrategyBaseAlgo* algo, DevelopmentPlan& plan)
{
    const CForce* force = algo->GetForce();
    const CDistrict* d = algo->GetDistrict();
    // No strategy is picked yet, so only the reserve P(119) is asked for here.
    // ChooseHisakuToDevelop asks again with the strategy's cost on top.
    if (force == nullptr || algo->IsPlayerCorps() || !algo->HasElapsedScaledMonths(P(113)) || !algo->HasGold(P(119)) ||
        !algo->HasGoldWithBalance(nullptr, P(119)) || force->IsDevelopingHisaku() ||
        force->HasHostileHisakuFacilityNearby(-1) || !algo->HasDevelopmentMargin()) {
        return false;
    }
    // What can be developed is judged over all the corps' cities, while plan.cities keeps the due
    // ones alone, and developers are drawn from those.
    std::array<int, kCityCount> all{};
    for (int i = 0; i < d->GetCityCount(); ++i) {
        const CCity* city = d->GetCities()[i];
        all[size_t(i)] = city->GetIndex();
        if (IsCityActionDue(city)) {
            plan.cities[size_t(plan.cityCount++)] = city->GetIndex();
        }
    }
    if (plan.cityCount == 0 || CountDevelopableHisaku(all.data(), plan.codes.data(), d->GetCityCount(), 0, 1) < 1) {
        return false;
    }
    // The recruit plan is ruled out for weaker rulers on the two lowest difficulties: difficulty 1
    // with grade 2 drops it, with grade 3 keeps it. At difficulty 0 a neighbouring player drops it
    // whatever the grade. A code that is already non-zero is left alone.
    if (plan.codes[kRecruitPlan] == 0) {
        const int grade = GetForceRulerGrade(force->GetIndex());
        bool playerNext = false;
        if (GetDifficulty() == 0) {
            std::array<int, kForceCount> neighbours{};
            int n = 0;
            CollectNeighbourForces(force, neighbours.data(), &n, 1);
            const CForce* player = GetPlayerForce();
            // The search stops at n because the rest of the array is zero-filled, and 0 is a force
            // index too.
            playerNext = player != nullptr && std::find(neighbours.begin(), neighbours.begin() + n,
                                                        player->GetIndex()) != neighbours.begin() + n;
        }
        if ((GetDifficulty() < 2 && grade < 3) || playerNext) {
            plan.codes[kRecruitPlan] = kTakenOut;
        }
    }
    return true;
}

bool ChooseHisakuToDevelop(const CStrategyBaseAlgo* algo, DevelopmentPlan& plan)
{
    const CForce* force = algo->GetForce();
    std::array<int, kHisakuCount> list{};
    int count = 0;
    if (ChooseHisakuTarget(algo->GetDistrict(), plan.codes.data(), list.data(), &count) == 0) {
        return false;
    }
    count = std::min(count, kHisakuTargetMax);
    // With a free slot giveUp stays -1; with all three filled, slot 0 is the one that makes room.
    if (force->GetHisakuSlot(0) != -1 && force->GetHisakuSlot(1) != -1 && force->GetHisakuSlot(2) != -1) {
        plan.giveUp = force->GetHisakuSlot(0);
    }
    for (int i = 0; i < count; ++i) {
        const CHisaku* h = GetHisakuTable()->GetHisaku(list[size_t(i)]);
        if (h == nullptr || force->HasHisaku(list[size_t(i)])) {
            continue;
        }
        // The reserve must survive the purchase: if P(119) were 2000 and the cost 1500, the corps
        // would need 3500. A strategy that is too dear is passed over, so a cheaper one further
        // down the list can still be chosen.
        const int cost = P(119) + h->GetCost();
        if (algo->HasGold(cost) && algo->HasGoldWithBalance(nullptr, cost)) {
            plan.hisaku = list[size_t(i)];
            return true;
        }
    }
    return false;
}

// Rates a group 2, 1 or 0 by comparing the sum of intelligence with three times each threshold,
// which avoids dividing. A member without a person record adds nothing but the threshold stays: if
// P(336) were 80, a pair of 90 and 90 gives 180 and misses the 240 needed for class 2.
int GroupClass(const int* members)
{
    int sum = 0;
    for (int k = 0; k < kGroupSlots; ++k) {
        const CPerson* p = GetPerson(members[k]);
        sum += p == nullptr ? 0 : p->GetIntelligence();
    }
    return sum >= 3 * P(336) ? 2 : (sum >= 3 * P(337) ? 1 : 0);
}

bool CityReaches(const CCity* from, int person)
{
    const CPerson* p = GetPerson(person);
    // A negative hop count means the person's city can't be reached through the force's own
    // cities.
    return from != nullptr && p != nullptr && from->GetOwnForceHops(p->GetCityIndex()) >= 0;
}

// Builds one list of qualified officers per skill slot, searches for a first valid combination,
// then improves it by single swaps. The plan's members are written only at the end, so a failure
// leaves them at -1.
bool BuildDeveloperGroup(DevelopmentPlan& plan)
{
    const CHisaku* h = GetHisakuTable()->GetHisaku(plan.hisaku);
    const int developers = h == nullptr ? 0 : h->GetExtraRequirement();
    if (developers == 0 || (developers & 0x10) != 0) {
        return false;
    }
    const int slots = std::min(developers, kGroupSlots);
    std::vector<int> persons;
    for (int i = 0; i < plan.cityCount; ++i) {
        const CCity* city = GetCity(plan.cities[size_t(i)]);
        for (int k = 0; k < city->GetPersonCount(kCityListServing); ++k) {
            persons.push_back(city->GetPersonList(kCityListServing)[k]->GetId());
        }
    }
    constexpr int kKeys[2] = {kPersonKeyIntelligence, kPersonKeyId};
    constexpr int kOrders[2] = {0, 0};
    // Sorting once up front gives each skill list the same order, and that order decides which
    // combination the search meets first.
    SortPersonIds(int(persons.size()), persons.data(), kKeys, kOrders, 2, -1, nullptr);
    std::array<std::vector<int>, kGroupSlots> lists;
    for (int s = 0; s < slots; ++s) {
        const int skill = h->GetSkill(s);
        for (int id : persons) {
            // A skill of -1 asks for nothing, so everyone qualifies for that slot.
            if (skill == -1 || GetPerson(id)->HasSkill(skill)) {
                lists[size_t(s)].push_back(id);
            }
        }
        if (lists[size_t(s)].empty()) {
            return false;
        }
    }
    std::array<int, kGroupSlots> order{0, 1, 2};
    // The slot with the fewest qualified officers is filled first, so dead ends show early. List
    // sizes 5, 1 and 3 give the order 1, 2, 0, and pick[0] then belongs to skill slot 1. Ties keep
    // slot order because the sort is stable.
    std::stable_sort(order.begin(), order.begin() + slots,
                     [&](int a, int b) { return lists[size_t(a)].size() < lists[size_t(b)].size(); });
    // The first combination in list order of different persons the first member's city reaches.
    std::array<int, kGroupSlots> pick{-1, -1, -1};
    // Depth-first search with backtracking: pick holds a valid partial group below depth, and an
    // entry is put back to -1 when its list runs out. The lambda receives itself as an argument
    // because it can't refer to its own name while being defined.
    auto search = [&](auto&& self, int depth) -> bool {
        if (depth == slots) {
            return true;
        }
        const std::vector<int>& list = lists[size_t(order[size_t(depth)])];
        for (int id : list) {
            if (std::find(pick.begin(), pick.begin() + depth, id) != pick.begin() + depth) {
                continue;
            }
            // The first pick has no reach condition; his city becomes the anchor that the others
            // must be reachable from.
            if (depth > 0 && !CityReaches(GetPerson(pick[0])->GetCity(), id)) {
                continue;
            }
            pick[size_t(depth)] = id;
            if (self(self, depth + 1)) {
                return true;
            }
        }
        pick[size_t(depth)] = -1;
        return false;
    };
    if (!search(search, 0)) {
        return false;
    }
    const CCity* home = GetPerson(pick[0])->GetCity();
    // Starts at 1 because home comes from pick[0]; swapping the first member would invalidate the
    // reach tests already made for the others.
    for (int depth = 1; depth < slots; ++depth) {
        for (int id : lists[size_t(order[size_t(depth)])]) {
            if (std::find(pick.begin(), pick.begin() + slots, id) != pick.begin() + slots || !CityReaches(home, id)) {
                continue;
            }
            std::array<int, kGroupSlots> with = pick;
            with[size_t(depth)] = id;
            // A swap is taken when remaining turns minus group class gets no worse. A member with
            // 3 turns in a class 1 group scores 2, and a newcomer with 2 turns that lowers the
            // class to 0 also scores 2, so he replaces him: on a tie the later candidate wins.
            if (RemainingTurns(pick[size_t(depth)]) - GroupClass(pick.data()) >=
                RemainingTurns(id) - GroupClass(with.data())) {
                pick = with;
            }
        }
    }
    // Turns search order back into skill slot order.
    for (int depth = 0; depth < slots; ++depth) {
        plan.members[size_t(order[size_t(depth)])] = pick[size_t(depth)];
    }
    plan.memberCount = slots;
    return true;
}

// The group can start only when its slowest member is there: with one needing 2 turns of travel
// plus 1 of his present task, and another on the spot but busy for 4, the result is 4.
int LongestArrival(const DevelopmentPlan& plan, int city)
{
    int longest = 0;
    for (int k = 0; k < plan.memberCount; ++k) {
        const CPerson* p = GetPerson(plan.members[size_t(k)]);
        const int travel = p->GetCityIndex() == city ? 0 : GetTransportTurns(city, p->GetCityIndex());
        longest = std::max(longest, travel + RemainingTurns(p->GetId()));
    }
    return longest;
}

void ChooseMeetingCity(DevelopmentPlan& plan)
{
    plan.meeting = GetPerson(plan.members[0])->GetCityIndex();
    // Starts from the first member's city and moves only for a strictly shorter wait, so a tie
    // keeps the city already chosen. Reach is measured from the current choice, which may have
    // moved during the loop.
    for (int i = plan.cityCount - 1; i >= 0; --i) {
        const int c = plan.cities[size_t(i)];
        const CCity* current = GetCity(plan.meeting);
        if (current == nullptr || current->GetOwnForceHops(c) < 0) {
            continue;
        }
        bool spare = true;
        for (int k = 0; k < plan.memberCount; ++k) {
            const CPerson* p = GetPerson(plan.members[size_t(k)]);
            // A city qualifies only if each member is already there or his present city can spare
            // an officer; otherwise he could not be summoned.
            spare = spare && (p->GetCityIndex() == c || (p->GetCity() != nullptr && p->GetCity()->CanSpareOfficer()));
        }
        if (spare && LongestArrival(plan, c) < LongestArrival(plan, plan.meeting)) {
            plan.meeting = c;
        }
    }
}

bool IssueDevelopment(const DevelopmentPlan& plan)
{
    // All members are checked before the order is filled in, so either the whole group starts or
    // nothing is issued.
    for (int k = 0; k < plan.memberCount; ++k) {
        const CPerson* p = GetPerson(plan.members[size_t(k)]);
        if (p->GetCityIndex() != plan.meeting || IsPersonAtHand(p->GetId(), 0, 0) == 0) {
            return false;
        }
    }
    HisakuKaihatsuOrder order;
    order.hisaku = plan.hisaku;
    order.giveUp = plan.giveUp;
    std::copy(plan.members.begin(), plan.members.begin() + plan.memberCount, order.developers);
    order.count = plan.memberCount;
    // The duration depends on the average intelligence of the filled members; passing memberCount
    // keeps unused -1 entries out.
    order.months = GetHisakuDevelopMonths(plan.hisaku, GetAverageIntelligence(plan.members.data(), plan.memberCount));
    order.city = plan.meeting;
    IssueHisakuKaihatsu(order);
    return true;
}

void SummonDeveloperGroup(const DevelopmentPlan& plan)
{
    for (int k = 0; k < plan.memberCount; ++k) {
        const CPerson* p = GetPerson(plan.members[size_t(k)]);
        const CCity* home = p->GetCity();
        if (p->GetCityIndex() == plan.meeting || IsPersonAtHand(p->GetId(), 0, 0) == 0 || home == nullptr ||
            !home->CanSpareOfficer()) {
            continue;
        }
        YobiyoseRequest request;
        request.officers[0] = p->GetId();
        request.count = 1;
        // Travel time differs by home city, which is why each officer gets a request of his own.
        request.reserved = GetTransportTurns(plan.meeting, home->GetIndex());
        request.targetCity = plan.meeting;
        IssueYobiyose(request);
    }
    // At elapsed month 40 this sets 41. It is done even when the loop skipped each member, for
    // instance because they are all still busy.
    SetCityNextActionMonth(GetCity(plan.meeting), Elapsed() + 1);
}

} // namespace

int CStrategyHisakuHatsudouAlgo::Run(MainScreenHolder*)
{
    std::array<int, kHisakuCount> held{};
    // The district test comes first because ChooseHisakuToUse reads the district without checking
    // it.
    if (GetDistrict() == nullptr || !CanUseHisakuNow(this, held)) {
        return 0;
    }
    std::array<int, kHisakuCount> list{};
    int count = 0;
    if (ListUsableHisaku(GetForce(), &count, held.data(), list.data()) == 0) {
        return 0;
    }
    const int chosen = ChooseHisakuToUse(this, list.data(), count);
    if (chosen == -1) {
        return 0;
    }
    UseChosenHisaku(chosen, GetForce(), GetScreen());
    return 1;
}

int CStrategyHisakuKaihatsuAlgo::Run(MainScreenHolder*)
{
    DevelopmentPlan plan;
    // The order matters: each step reads what the one before stored in the plan, from codes to the
    // chosen strategy to its members. Short-circuiting stops at the first failure, before any
    // order is issued.
    if (GetDistrict() == nullptr || !CanDevelopHisaku(this, plan) || !ChooseHisakuToDevelop(this, plan) ||
        !BuildDeveloperGroup(plan)) {
        return 0;
    }
    ChooseMeetingCity(plan);
    // Summoning also counts as having acted, so the result is 1 although development has not
    // begun. The plan is local, so a later run chooses strategy and group afresh.
    if (!IssueDevelopment(plan)) {
        SummonDeveloperGroup(plan);
    }
    return 1;
}
