/*
 * Dismisses officers when the district's money cannot carry them. Run passes one shared work
 * record through four steps: gather candidates from the force, measure the shortfall, pick who
 * goes, and issue the release order. The steps must keep that order, since each one works on the
 * list, count, need and excess left by the one before, and a zero from any of the first three ends
 * the run. Items are taken back during the picking, before the release order goes out.
 */
#include <algorithm>
#include <array>

#include "strategy/ai/decision_algos.h"
#include "strategy/commands/houbi_command.h"
#include "strategy/commands/shobatsu.h"
#include "world/adjust_param.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/house.h"
#include "world/person.h"
#include "world/reference_tables.h"
#include "world/rules/recruitment.h"
#include "world/sort.h"

namespace {

constexpr int kGoldFacilityKind = 0;
constexpr int kDispensableAbility = 60;

struct DismissalWork {
    std::array<int, kAtHandCapacity> list{};
    int count = 0;
    // Money balance of the run: a negative value is a shortfall, and the salary of each chosen
    // officer is added to it.
    int need = 0;
    // How many officers may still go; the picking stops once it reaches zero.
    int excess = 0;
};

DismissalWork s_work;

bool IsCloseKin(const CPerson* person, int ruler)
{
    return person->IsSwornBrotherOf(ruler) || person->IsSpouseOf(ruler) || person->IsParentOrChildOf(ruler);
}

int CollectDismissalCandidates(const CStrategyBaseAlgo* algo, DismissalWork& w, const CForce* force)
{
    const CDistrict* d = algo->GetDistrict();
    if (force == nullptr || d->IsPlayerDistrict() || !algo->HasElapsedScaledMonths(GetAdjustParamValue(109)) ||
        !algo->IsActiveMonthByDifficulty() || !algo->IsActiveMonthByRulerGrade()) {
        return 0;
    }
    const int g = d->GetGold() / 10;
    // Both sums must be positive to call the dismissal off. With gold 5000, a balance of -200 and
    // a reserve need of 400 they are 300 and 100, so nobody goes; a reserve need of 600 makes the
    // second -100 and the search continues.
    if (g + d->GetGoldBalance() > 0 && g - d->CalcGoldReserveNeed(nullptr) > 0) {
        return 0;
    }
    const CPerson* ruler = GetPerson(force->GetRulerId());
    if (ruler == nullptr) {
        return 0;
    }
    w.count = 0;
    int corpsCount = 0;
    CDistrict* const* corps = force->GetDistricts(&corpsCount);
    // The search covers all districts of the force, not just the one whose gold was tested.
    // Persons beyond the capacity of the array are left out.
    for (int k = 0; k < corpsCount; ++k) {
        for (int i = 0; i < corps[k]->GetCityCount(); ++i) {
            for (CPerson* const* p = corps[k]->GetCities()[i]->GetPersonList(kCityListServing); *p != nullptr; ++p) {
                if ((*p)->GetId() != ruler->GetId() && !IsCloseKin(*p, ruler->GetId()) && w.count < kAtHandCapacity) {
                    w.list[size_t(w.count++)] = (*p)->GetId();
                }
            }
        }
    }
    return w.count > 0 ? 1 : 0;
}

bool IsPostedAtGoldFacility(const CPerson* person)
{
    const CHouse* house = GetHouse(person->GetWorkHouseIndex());
    return house != nullptr && !house->IsEmpty() && house->GetKind() == kGoldFacilityKind;
}

// Compacts the list in place: kept never passes i, so no unread id is overwritten. An unknown id
// ends the scan and drops everything after it.
int FilterDispensableOfficers(const CPerson* ruler, int* list, int count)
{
    if (ruler == nullptr) {
        return 0;
    }
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        const CPerson* p = GetPerson(list[i]);
        if (p == nullptr) {
            break;
        }
        // A best base ability of 59 can qualify, 60 cannot.
        if (!ruler->LikesPerson(p->GetId()) && p->GetMaxBaseAbility() < kDispensableAbility &&
            IsHistoricallyBoundToForce(p->GetForceIndex(), p->GetId()) == 0) {
            list[kept++] = p->GetId();
        }
    }
    return kept;
}

// Sets need and excess by one of two routes. When gold plus balance is negative, everyone not
// posted at a gold facility stays a candidate, liked or not, and excess equals their number.
// Otherwise the officers above capacity and a tenth of the gold decide, and the list is filtered
// down to dispensable officers.
int AssessDismissalNeed(const CStrategyBaseAlgo* algo, DismissalWork& w)
{
    const CDistrict* d = algo->GetDistrict();
    const int a = d->GetGold() + d->GetGoldBalance();
    w.need = a;
    std::array<int, kAtHandCapacity> spared{};
    int n = 0;
    for (int i = 0; i < w.count; ++i) {
        const CPerson* p = GetPerson(w.list[size_t(i)]);
        if (p != nullptr && !IsPostedAtGoldFacility(p)) {
            spared[size_t(n++)] = p->GetId();
        }
    }
    if (a < 0 && n > 0) {
        std::copy(spared.begin(), spared.begin() + n, w.list.begin());
        w.count = n;
        w.excess = n;
        return 1;
    }
    int slots = 0;
    d->GetOfficerCapacity(&slots, nullptr);
    w.excess = d->CountActiveOfficers() - slots;
    w.need = d->GetGold() / 10 - d->CalcGoldReserveNeed(nullptr);
    w.count = FilterDispensableOfficers(GetPerson(d->GetRulerId()), w.list.data(), w.count);
    return w.excess > 0 && w.need < 0 && w.count > 0 ? 1 : 0;
}

// Sort key for SelectDismissals, where lower values go first. It matters most on the negative gold
// route, whose list was not filtered for these ties.
int DismissalProtectionValue(const CPerson* person)
{
    if (person == nullptr) {
        return 0;
    }
    const CPerson* ruler = GetPerson(person->GetRulerId());
    if (ruler != nullptr && ruler->LikesPerson(person->GetId())) {
        return 4;
    }
    return IsHistoricallyBoundToForce(person->GetForceIndex(), person->GetId()) != 0 ? 2 : 0;
}

// Takes back every item he holds into the force's store; false when an item is missing.
bool TakeBackItems(const CPerson* person, int force)
{
    for (int i = 0; i < kItemCount; ++i) {
        const CItem* item = GetItem(i);
        if (item == nullptr) {
            return false;
        }
        if (!item->IsValid() || item->GetHolderId() != person->GetId()) {
            continue;
        }
        HoubiOrder order;
        InitHoubiOrder(&order);
        order.recipient = person->GetId();
        order.confiscated[0] = i;
        order.confiscatedCount = 1;
        order.force = force;
        CarryOutHoubi(order);
    }
    return true;
}

int SelectDismissals(DismissalWork& w, const CForce* force)
{
    if (force == nullptr) {
        return 0;
    }
    // The callback has to be set while the sort reads its first key, and is cleared right after so
    // that it does not linger for other sorts.
    SetSortPersonValueCallback(&DismissalProtectionValue);
    const int keys[3] = {kPersonKeyCallbackValue, kPersonKeyWorthAgainstSalary, kPersonKeyId};
    const int orders[3] = {1, 1, 1};
    SortPersonIds(w.count, w.list.data(), keys, orders, 3, -1, nullptr);
    SetSortPersonValueCallback(nullptr);
    int chosen = 0;
    // With need -50, excess 3 and salaries of 30, two officers are chosen: need goes to -20, then
    // 10, and the loop ends with excess 1.
    while (chosen < w.count && w.need < 0 && w.excess > 0) {
        const CPerson* p = GetPerson(w.list[size_t(chosen)]);
        if (p == nullptr) {
            return 0;
        }
        // A failed return of items gives zero, so Run issues no release order.
        if (IsPersonAtHand(p->GetId(), 0, 0) != 0 && !TakeBackItems(p, force->GetIndex())) {
            return 0;
        }
        --w.excess;
        w.need += p->GetSalaryField();
        ++chosen;
    }
    w.count = chosen;
    return chosen > 0 ? 1 : 0;
}

void IssueDismissals(const DismissalWork& w, const CForce* force)
{
    const CPerson* ruler = GetPerson(force->GetRulerId());
    if (ruler == nullptr) {
        return;
    }
    // Keeps its contents between calls, so count, mode and city are set anew each time; entries of
    // persons past count may be left from an earlier order.
    static ShobatsuOrder order;
    // The order holds fewer persons than a force may list: the first of them go this time.
    order.count = std::min(w.count, kShobatsuCapacity);
    std::copy(w.list.begin(), w.list.begin() + order.count, order.persons);
    order.mode = kShobatsuRelease;
    order.city = ruler->GetCityIndex();
    CarryOutShobatsu(order);
}

} // namespace

int CStrategyHaikaShobatsuAlgo::Run(MainScreenHolder*)
{
    const CForce* force = GetForce();
    if (GetDistrict() == nullptr || force == nullptr) {
        return 0;
    }
    DismissalWork& w = s_work;
    // The record outlives the call, so it is cleared before the steps fill it.
    w = DismissalWork{};
    if (CollectDismissalCandidates(this, w, force) == 0 || AssessDismissalNeed(this, w) == 0 ||
        SelectDismissals(w, force) == 0) {
        return 0;
    }
    IssueDismissals(w, force);
    return 1;
}
