/*
 * Redistributes the ranks of a force among its officers. Run gathers the serving officers of all
 * the force's corps except the ruler, notes who holds which rank, and has a new plan drawn up.
 * Appointments and removals then go out together in one change list.
 */
#include <algorithm>
#include <array>

#include "strategy/ai/decision_algos.h"
#include "strategy/commands/kanshaku_command.h"
#include "world/adjust_param.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/person.h"
#include "world/rules/items_growth.h"

namespace {

constexpr int kRankCount = 82;

int CollectRankCandidates(const CStrategyBaseAlgo* algo, std::array<int, kAtHandCapacity>& ids, int* count)
{
    *count = 0;
    const CForce* force = algo->GetForce();
    if (algo->IsPlayerCorps() || !algo->HasElapsedScaledMonths(GetAdjustParamValue(109)) ||
        !algo->IsActiveMonthByDifficulty() || !algo->IsActiveMonthByRulerGrade() || force == nullptr) {
        return 0;
    }
    // Only whether there is anything to grant matters here; the flags themselves are not used
    // further.
    bool grantable[kRankCount];
    if (force->GetGrantableRanks(grantable, false) == 0) {
        return 0;
    }
    int corpsCount = 0;
    CDistrict* const* corps = force->GetDistricts(&corpsCount);
    for (int d = 0; d < corpsCount; ++d) {
        for (int i = 0; i < corps[d]->GetCityCount(); ++i) {
            for (CPerson* const* p = corps[d]->GetCities()[i]->GetPersonList(kCityListServing); *p != nullptr; ++p) {
                if ((*p)->GetId() != force->GetRulerId() && *count < kAtHandCapacity) {
                    ids[size_t((*count)++)] = (*p)->GetId();
                }
            }
        }
    }
    return *count > 0 ? 1 : 0;
}

// holders and plan are both indexed by rank and hold a person id or -1. If the plan moves A from
// rank 5 to rank 3 and leaves out B, who held 3, the list gets A with 3 and B with -1.
void BuildRankAssignments(const CStrategyBaseAlgo* algo, const std::array<int, kAtHandCapacity>& ids, int count)
{
    std::array<int, kRankCount> holders;
    holders.fill(-1);
    for (int i = 0; i < count; ++i) {
        const CPerson* person = GetPerson(ids[size_t(i)]);
        const int rank = person == nullptr ? -1 : person->GetRankIndex();
        if (rank >= 0 && rank < kRankCount) {
            holders[size_t(rank)] = person->GetId();
        }
    }
    std::array<int, kRankCount> plan;
    plan.fill(-1);
    PlanRankAppointments(algo->GetDistrict()->GetIndex(), 1, plan.data());

    RankChangeList list;
    for (int m = 0; m < kRankCount; ++m) {
        if (plan[size_t(m)] != -1) {
            list.persons[list.count] = plan[size_t(m)];
            list.ranks[list.count++] = m;
        }
    }
    // A holder loses his rank only if he appears nowhere in the plan; one who merely changes rank
    // is already listed above. Both loops together can add up to 164 entries.
    for (int m = 0; m < kRankCount; ++m) {
        const int holder = holders[size_t(m)];
        if (holder != -1 && std::find(plan.begin(), plan.end(), holder) == plan.end()) {
            list.persons[list.count] = holder;
            list.ranks[list.count++] = -1;
        }
    }
    IssueKanshaku(&list);
}

} // namespace

int CStrategyKanshakuAlgo::Run(MainScreenHolder*)
{
    // Checked here because the steps below use the district without testing it.
    if (GetDistrict() == nullptr) {
        return 0;
    }
    std::array<int, kAtHandCapacity> ids;
    ids.fill(-1);
    int count = 0;
    if (CollectRankCandidates(this, ids, &count) == 0) {
        return 0;
    }
    BuildRankAssignments(this, ids, count);
    return 1;
}
