/*
 * Gives at most one item from a force's store to one officer per run. The run gathers the items
 * that no person holds and the serving officers of every corps, then tries the rules in order of
 * priority. Each rule narrows both lists, and the first item and officer that fit each other end
 * the search and become an order with a single grant. The rule number links the rule table, the
 * officer filter, the sorting and the matching.
 */
#include <algorithm>
#include <array>

#include "strategy/ai/decision_algos.h"
#include "strategy/ai/strategy_algo_manager.h"
#include "strategy/commands/houbi_command.h"
#include "world/adjust_param.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/game_data.h"
#include "world/person.h"
#include "world/reference_tables.h"
#include "world/rules/items_growth.h"
#include "world/skill_ids.h"
#include "world/sort.h"

namespace {

constexpr int kNoItemSkill = 511;
constexpr int kRuleCount = 8;
constexpr int kLifespanCategory = 6;

int P(int n)
{
    return GetAdjustParamValue(n);
}

struct HoubiLists {
    std::array<int, kAtHandCapacity> officers;
    int officerCount = 0;
    std::array<int, kItemCount> items;
    int itemCount = 0;
    HoubiLists()
    {
        officers.fill(-1);
        items.fill(-1);
    }
};

// Returns 1 only when there is both an item to give and an officer to receive it. The month tests
// come first, so nothing is scanned in a month without action.
int CollectHoubiCandidates(const CStrategyBaseAlgo* algo, HoubiLists& lists)
{
    const CForce* force = algo->GetForce();
    if (force == nullptr || algo->IsPlayerCorps() || !algo->HasElapsedScaledMonths(P(109)) ||
        !algo->IsActiveMonthByDifficulty() || !algo->IsActiveMonthByRulerGrade()) {
        return 0;
    }
    const int owned = std::min(CollectForceItems(force->GetIndex(), lists.items.data()), kItemCount);
    // Only the store gives: an item an officer holds is never handed on to another.
    lists.itemCount = 0;
    // Compacts the list in place: the write position never passes the read position, so no unread
    // id is overwritten.
    for (int i = 0; i < owned; ++i) {
        const CItem* item = GetItem(lists.items[size_t(i)]);
        if (item != nullptr && GetPerson(item->GetHolderId()) == nullptr) {
            lists.items[size_t(lists.itemCount++)] = lists.items[size_t(i)];
        }
    }
    if (lists.itemCount <= 0) {
        return 0;
    }
    int corpsCount = 0;
    CDistrict* const* corps = force->GetDistricts(&corpsCount);
    for (int d = 0; d < corpsCount; ++d) {
        for (int i = 0; i < corps[d]->GetCityCount(); ++i) {
            for (CPerson* const* p = corps[d]->GetCities()[i]->GetPersonList(kCityListServing); *p != nullptr; ++p) {
                if (lists.officerCount < kAtHandCapacity) {
                    lists.officers[size_t(lists.officerCount++)] = (*p)->GetId();
                }
            }
        }
    }
    return lists.officerCount > 0 ? 1 : 0;
}

// Walks the whole item table, because items in officers' hands have been dropped from the
// candidate list. Rules 0 to 5 use it to keep an officer from getting a second item of the same
// category.
bool HoldsItemOfCategory(int person, int category)
{
    for (int i = 0; i < kItemCount; ++i) {
        const CItem* item = GetItem(i);
        if (item != nullptr && item->IsValid() && item->GetHolderId() == person && item->GetAbilityKind() == category) {
            return true;
        }
    }
    return false;
}

// The base ability an item's skill goes with: 0 leadership, 1 war, 2 intelligence, 3 politics.
int AbilityOfSkill(int skill)
{
    switch (skill) {
    case kSkillCommerce:
    case kSkillFarming:
    case kSkillNotable:
    case kSkillEloquence:
        return 3;
    case kSkillCollecting:
    case kSkillConnections:
        return 2;
    case kSkillWatch:
    case kSkillRepair:
    case kSkillValour:
    case kSkillSingleCombat:
    case kSkillLongShot:
        return 1;
    case kSkillSoldiersHearts:
    case kSkillDrill:
    case kSkillSwiftness:
    case kSkillWatercraft:
    case kSkillSiegecraft:
    case kSkillEngines:
    case kSkillComposure:
    case kSkillStrategist:
    case kSkillCunning:
        return 0;
    default:
        // Without a matching ability, IsEligibleForItemSkill asks for no minimum and SortOfficers
        // leaves the ability key out.
        return -1;
    }
}

// A nonzero high picks the threshold P(140) instead of P(139), which happens under rule 6 only. An
// officer who already has the skill is turned down whatever his abilities.
int IsEligibleForItemSkill(const CPerson* officer, int skill, int high)
{
    if (officer == nullptr || officer->HasSkill(skill)) {
        return 0;
    }
    const int need = P(high != 0 ? 140 : 139);
    // Three skills leave the common threshold aside: long shot asks only for heika index 2, while
    // strategist and cunning ask for leadership and intelligence together, each with its own
    // minimum.
    if (skill == kSkillLongShot) {
        return officer->GetHeikaIndex() == 2 ? 1 : 0;
    }
    if (skill == kSkillStrategist || skill == kSkillCunning) {
        return officer->GetBaseLeadership() >= P(141) && officer->GetBaseIntelligence() >= P(142) ? 1 : 0;
    }
    const int ability = AbilityOfSkill(skill);
    return ability == -1 || officer->GetBaseAbility(ability) >= need ? 1 : 0;
}

struct Rule {
    int category; // -1: any
    int skillled; // 1 with a linked skill only, 0 without one only, -1 either
};

// The index is the rule number and the position its priority. PassesOfficerFilter, SortOfficers
// and MatchItemToOfficer test these numbers directly, so moving or inserting an entry means
// changing them too. Rules 0 to 5 take one category each; rules 6 and 7 take items of any
// category, with and without a linked skill.
constexpr Rule kRules[kRuleCount] = {{6, -1}, {4, -1}, {0, -1}, {1, -1}, {2, -1}, {3, -1}, {-1, 1}, {-1, 0}};

bool PassesOfficerFilter(int rule, const CPerson* p, const CStrategyBaseAlgo* algo)
{
    const int year = GetGameData()->GetYear();
    const int ruler = p->GetRulerId();
    switch (rule) {
    case 0:
        // In year 200 a death year of 205 still passes and 206 does not.
        return p->GetGrade() == 3 && p->GetDeathYear() - year <= 5 && !HoldsItemOfCategory(p->GetId(), 6);
    case 1:
        return p->GetGrade() == 3 && !HoldsItemOfCategory(p->GetId(), 4);
    case 2:
        return p->GetBaseLeadership() >= P(143) && !HoldsItemOfCategory(p->GetId(), 0);
    case 3:
        return p->GetBaseWarPower() >= P(145) && !HoldsItemOfCategory(p->GetId(), 1);
    case 4:
        return p->GetBaseIntelligence() >= P(143) && !HoldsItemOfCategory(p->GetId(), 2);
    case 5:
        return p->GetBasePolitics() >= P(143) && !HoldsItemOfCategory(p->GetId(), 3);
    case 6:
        // Everyone passes, since for this rule the skill test in MatchItemToOfficer makes the
        // choice.
        return true;
    default: {
        const CCity* city = p->GetCity();
        return !p->IsRuler() && p->GetLoyaltyField() < 90 && city != nullptr &&
               GetSituationTables().frontLine[size_t(city->GetIndex())] != 0 && !p->IsSwornBrotherOf(ruler) &&
               !p->IsSpouseOf(ruler) && !p->IsParentOrChildOf(ruler) &&
               algo->GetDistrict()->IsExceptionalPerson(p->GetId());
    }
    }
}

// Called anew for each item, because under rule 6 the ability that counts depends on the item's
// skill. The id is the last key, so officers equal in the others still get a fixed order. Rule 0
// can fill all four key places.
void SortOfficers(int rule, int skill, int* ids, int count)
{
    static constexpr int kAbilityKey[4] = {kPersonKeyBaseLeadership, kPersonKeyBaseWarPower, kPersonKeyBaseIntelligence,
                                           kPersonKeyBasePolitics};
    int keys[4];
    int orders[4];
    int n = 0;
    if (rule == 7) {
        return; // list order
    }
    if (rule == 0) {
        keys[n] = kPersonKeyDeathYear;
        orders[n++] = 0;
    }
    keys[n] = kPersonKeyIsRuler;
    orders[n++] = 1;
    const int ability = rule == 0 || rule == 1 || rule == 2 ? 0
                        : rule == 3                         ? 1
                        : rule == 4                         ? 2
                        : rule == 5                         ? 3
                                                            : AbilityOfSkill(skill);
    if (ability != -1) {
        keys[n] = kAbilityKey[ability];
        orders[n++] = 1;
    }
    keys[n] = kPersonKeyId;
    orders[n++] = 0;
    SortPersonIds(count, ids, keys, orders, n, -1, nullptr);
}

// Walks the items from the highest value and the officers from the end of their order.
bool MatchItemToOfficer(int rule, const int* items, int itemCount, int* officers, int officerCount, int* item,
                        int* officer)
{
    const int year = GetGameData()->GetYear();
    for (int i = itemCount - 1; i >= 0; --i) {
        const CItem* it = GetItem(items[i]);
        if (it == nullptr || !it->IsValid()) {
            continue;
        }
        const int skill = int(it->GetSkill());
        SortOfficers(rule, skill, officers, officerCount);
        for (int k = officerCount - 1; k >= 0; --k) {
            const CPerson* p = GetPerson(officers[k]);
            if (p == nullptr) {
                continue;
            }
            if (rule == 3 && skill != kSkillLongShot && p->GetBaseWarPower() < P(144)) {
                continue;
            }
            // The item's value must fit into the loyalty still missing: at loyalty 70 a value of
            // 30 passes and 31 does not.
            if (rule == 7 && it->GetValue() > 100 - p->GetLoyaltyField()) {
                continue;
            }
            // Rule 0 waives the skill test close to the death year: in year 200, an officer with
            // death year 201 gets the item even if he already has the skill or falls short of its
            // ability.
            if (skill != kNoItemSkill && IsEligibleForItemSkill(p, skill, rule == 6 ? 1 : 0) == 0 &&
                !(rule == 0 && p->GetDeathYear() - year < 2)) {
                continue;
            }
            *item = it->GetIndex();
            *officer = p->GetId();
            return true;
        }
    }
    // No pair fits, and item and officer keep the values the caller gave them.
    return false;
}

// Returns the number of the rule that matched, or kRuleCount for none. A rule with both lists
// filled but no fitting pair also gives way to the next one.
int ChooseHoubiRule(const CStrategyBaseAlgo* algo, const HoubiLists& lists, int* item, int* officer)
{
    for (int rule = 0; rule < kRuleCount; ++rule) {
        if (rule == 0 && GetGameData()->Game().Bits(0, 19, 3) == 2) {
            continue;
        }
        std::array<int, kItemCount> items{};
        int itemCount = 0;
        for (int i = 0; i < lists.itemCount; ++i) {
            const CItem* it = GetItem(lists.items[size_t(i)]);
            if (it == nullptr) {
                continue;
            }
            const bool linked = it->GetSkill() != kNoItemSkill;
            const Rule& r = kRules[rule];
            if ((r.category == -1 || it->GetAbilityKind() == r.category) &&
                (r.skillled == -1 || linked == (r.skillled == 1))) {
                items[size_t(itemCount++)] = lists.items[size_t(i)];
            }
        }
        std::array<int, kAtHandCapacity> officers{};
        int officerCount = 0;
        for (int k = 0; k < lists.officerCount; ++k) {
            const CPerson* p = GetPerson(lists.officers[size_t(k)]);
            if (p != nullptr && PassesOfficerFilter(rule, p, algo)) {
                officers[size_t(officerCount++)] = p->GetId();
            } else if (p != nullptr && rule == 7 && p->GetCity() == nullptr) {
                // Rule 7 is the last, so clearing the count makes the whole search end without a
                // match.
                officerCount = 0; // an officer nowhere to be found ends the rule
                break;
            }
        }
        if (itemCount == 0 || officerCount == 0) {
            continue;
        }
        // Value ascending, index descending: the walk from the end takes the most valuable first.
        std::stable_sort(items.begin(), items.begin() + itemCount, [](int a, int b) {
            // No null test is needed here, as ids without an item were left out when the list was
            // built.
            const int va = GetItem(a)->GetValue();
            const int vb = GetItem(b)->GetValue();
            // Items 3 and 7 of equal value are ordered 7, 3, so the walk from the end tries 3
            // first.
            return va != vb ? va < vb : a > b;
        });
        if (MatchItemToOfficer(rule, items.data(), itemCount, officers.data(), officerCount, item, officer)) {
            return rule;
        }
    }
    return kRuleCount;
}

void GrantHoubiItem(int officer, int item, const CStrategyBaseAlgo* algo)
{
    const CItem* it = GetItem(item);
    if (it == nullptr || GetPerson(officer) == nullptr) {
        return;
    }
    HoubiOrder order;
    order.recipient = officer;
    order.granted[0] = item;
    order.grantedCount = 1;
    order.confiscatedCount = 0;
    PreviewHoubi(&order); // the loyalty change, 0 for an officer who draws no salary
    // Set after the preview, which gets the order by pointer, so the order is carried out with a
    // gain of 0 whatever the preview left there.
    order.gain = 0;
    order.force = algo->GetForce()->GetIndex();
    CarryOutHoubi(order);
}

} // namespace

int CStrategyHoubiAlgo::Run(MainScreenHolder*)
{
    if (GetDistrict() == nullptr) {
        return 0;
    }
    HoubiLists lists;
    if (CollectHoubiCandidates(this, lists) == 0) {
        return 0;
    }
    int item = -1;
    int officer = -1;
    if (ChooseHoubiRule(this, lists, &item, &officer) == kRuleCount) {
        return 0;
    }
    GrantHoubiItem(officer, item, this);
    return 1;
}
