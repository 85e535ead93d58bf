/*
 * Raises the salaries of officers who are underpaid or whose loyalty wavers, as long as the corps
 * can keep its gold reserve. Candidates are collected over the corps' cities and sorted so that
 * the most pressing stand last. ApplyRaises then works back from the end and gives each at most
 * one raise per run.
 */
#include <algorithm>
#include <array>

#include "strategy/ai/decision_algos.h"
#include "strategy/commands/kazou.h"
#include "world/adjust_param.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/person.h"
#include "world/sort.h"

namespace {

constexpr int kRaiseReserve = 3'000;
constexpr int kLoyalEnough = 100;
constexpr int kWaveringLoyalty = 94;
constexpr int kSalaryCeiling = 5'000;

struct RaiseList {
    std::array<int, kAtHandCapacity> ids;
    int count = 0;
    RaiseList() { ids.fill(-1); }
};

bool IsCloseKin(const CPerson* person, int ruler)
{
    return person->IsSwornBrotherOf(ruler) || person->IsSpouseOf(ruler) || person->IsParentOrChildOf(ruler);
}

// Leaves out the ruler, his close kin, anyone with loyalty of 100 or more and anyone already at
// the salary ceiling. Returns 0 when nobody remains.
int CollectRaiseCandidates(const CStrategyBaseAlgo* algo, RaiseList& list)
{
    if (algo->IsPlayerCorps() || !algo->HasElapsedScaledMonths(GetAdjustParamValue(110)) ||
        !algo->IsActiveMonthByDifficulty() || !algo->IsActiveMonthByRulerGrade() ||
        !algo->HasGoldWithBalance(nullptr, kRaiseReserve)) {
        return 0;
    }
    const CForce* force = algo->GetForce();
    const CPerson* ruler = force == nullptr ? nullptr : GetPerson(force->GetRulerId());
    if (ruler == nullptr) {
        return 0;
    }
    const CDistrict* d = algo->GetDistrict();
    for (int i = 0; i < d->GetCityCount(); ++i) {
        for (CPerson* const* p = d->GetCities()[i]->GetPersonList(kCityListServing); *p != nullptr; ++p) {
            const CPerson* person = *p;
            if (person->GetId() == ruler->GetId() || person->GetLoyaltyField() >= kLoyalEnough ||
                IsCloseKin(person, ruler->GetId()) || person->GetSalaryField() >= kSalaryCeiling) {
                continue;
            }
            if (list.count < kAtHandCapacity) {
                list.ids[size_t(list.count++)] = person->GetId();
            }
        }
    }
    if (list.count == 0) {
        return 0;
    }
    const int keys[3] = {kPersonKeyPaidAtMostDeserved, kPersonKeyLoyalty, kPersonKeyId};
    const int orders[3] = {1, 0, 0};
    SortPersonIds(list.count, list.ids.data(), keys, orders, 3, -1, nullptr);
    return 1;
}

// Worked from the end: the underpaid first, the least loyal among them first.
void ApplyRaises(RaiseList& list, const CStrategyBaseAlgo* algo)
{
    const int step = GetAdjustParamValue(291);
    while (list.count > 0) {
        const CPerson* person = GetPerson(list.ids[size_t(list.count - 1)]);
        // The reserve is tested again before each person; once it falls short, everyone left in
        // the list goes without.
        if (!algo->HasGoldWithBalance(nullptr, kRaiseReserve) || person == nullptr) {
            return;
        }
        int deserved = 0;
        person->CalcDeservedSalary(&deserved, -1, false);
        const int salary = person->GetSalaryField();
        const int loyalty = person->GetLoyaltyField();
        const int ability = person->GetMaxBaseAbility();
        // Someone paid above his due is considered only at loyalty 94 or less.
        if (deserved >= salary || loyalty <= kWaveringLoyalty) {
            // Better officers may be paid further above their due, but one step is the least
            // allowance. Taking a step of 100 and a due of 500, ability 85 gives 500 + 100 * 2 =
            // 700, while ability 65 gives 0 steps and falls back to 600. A salary of 650 is thus
            // raised in the first case and left alone in the second.
            const int ceiling = std::max(deserved + step * ((ability - 60) / 10), deserved + step);
            if (salary < ceiling) {
                KazouOrder order;
                order.persons[0] = person->GetId();
                order.count = 1;
                order.corps = algo->GetDistrict()->GetIndex();
                ApplyKazou(order);
            }
        }
        // Taken off whether or not a raise was given, so the loop always advances.
        --list.count;
    }
}

} // namespace

int CStrategyKazouAlgo::Run(MainScreenHolder*)
{
    if (GetDistrict() == nullptr || GetForce() == nullptr) {
        return 0;
    }
    RaiseList list;
    if (CollectRaiseCandidates(this, list) == 0) {
        return 0;
    }
    ApplyRaises(list, this);
    return 1;
}
