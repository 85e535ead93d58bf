/*
 * Settles what happens to the captives of a force that is not led by the player. A run gathers the
 * captives held in the cities of all its corps, sorts them into an execution list and a release
 * list, and turns each list that is not empty into one order issued from the ruler's city. A step
 * that finds nothing ends the run with 0 before any order is made. A captive on neither list stays
 * held.
 */
#include <algorithm>
#include <array>

#include "strategy/ai/decision_algos.h"
#include "strategy/commands/shobatsu.h"
#include "world/adjust_param.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/game_data.h"
#include "world/person.h"
#include "world/random.h"
#include "world/sort.h"

namespace {

// These ids are passed over only while IsLateStoryPhase is nonzero; at other times they are
// treated like any other captive.
constexpr int kProtectedCaptives[] = {67, 807, 826};

struct PersonList {
    std::array<int, kAtHandCapacity> ids;
    int count = 0;
    PersonList() { ids.fill(-1); }
    // Ids past the capacity are dropped silently. Executions and releases cannot lose any this
    // way, since each captive goes to at most one of them.
    void Add(int id)
    {
        if (count < kAtHandCapacity) {
            ids[size_t(count++)] = id;
        }
    }
};

bool IsCloseKin(const CPerson* person, int ruler)
{
    return person->IsSwornBrotherOf(ruler) || person->IsSpouseOf(ruler) || person->IsParentOrChildOf(ruler);
}

// Captives whom the ruler likes or is close kin to are left out here, so the later steps can
// neither execute nor release them. Returns 1 when at least one captive is left to judge.
int CollectCaptives(const CForce* force, const CStrategyBaseAlgo* algo, PersonList& list)
{
    if (algo->IsPlayerCorps() || !algo->IsActiveMonthByDifficulty() || !algo->IsActiveMonthByRulerGrade()) {
        return 0;
    }
    const CPerson* ruler = GetPerson(force->GetRulerId());
    if (ruler == nullptr) {
        return 0;
    }
    const bool story = IsLateStoryPhase() != 0;
    int corpsCount = 0;
    CDistrict* const* corps = force->GetDistricts(&corpsCount);
    for (int d = 0; d < corpsCount; ++d) {
        for (int i = 0; i < corps[d]->GetCityCount(); ++i) {
            for (CPerson* const* p = corps[d]->GetCities()[i]->GetPersonList(kCityListCaptive); *p != nullptr; ++p) {
                const int id = (*p)->GetId();
                if (ruler->LikesPerson(id) || IsCloseKin(*p, ruler->GetId()) ||
                    (story && std::find(std::begin(kProtectedCaptives), std::end(kProtectedCaptives), id) !=
                                  std::end(kProtectedCaptives))) {
                    continue;
                }
                list.Add(id);
            }
        }
    }
    return list.count > 0 ? 1 : 0;
}

// True when the captive has refused this force, dislikes its ruler, or is tied to his own ruler by
// liking or kinship. For a captive who is himself a ruler only the first two tests count.
bool IsBoundToUs(const CPerson* captive, const CForce* force, int ruler)
{
    if (captive->GetRefusedForce() == force->GetIndex() || captive->DislikesPerson(ruler)) {
        return true;
    }
    const int own = captive->GetRulerId();
    return own != -1 && own != captive->GetId() &&
           (captive->LikesPerson(own) || captive->IsSwornBrotherOf(own) || captive->IsSpouseOf(own) ||
            captive->IsParentOrChildOf(own));
}

int SortOutCaptives(const CStrategyBaseAlgo* algo, PersonList& captives, PersonList& executions, PersonList& releases,
                    const CForce* force)
{
    const int keys[2] = {kPersonKeyMaxBaseAbility, kPersonKeyId};
    const int orders[2] = {1, 1};
    SortPersonIds(captives.count, captives.ids.data(), keys, orders, 2, -1, nullptr);
    const int months = GetGameData()->GetElapsedMonths();
    const int grace = GetAdjustParamValue(138);
    const int difficulty = GetDifficulty();
    const int ruler = force->GetRulerId();
    for (int i = 0; i < captives.count; ++i) {
        const CPerson* captive = GetPerson(captives.ids[size_t(i)]);
        if (captive == nullptr) {
            continue;
        }
        const int id = captive->GetId();
        const int taken = captive->GetStatusStamp();
        const int hisForce = captive->GetForceIndex();
        // With a grace of 6, a captive without a force taken in month 20 is wanted through month
        // 25, and from month 26 only if the district finds him desirable.
        const bool wanted = algo->GetDistrict()->IsDesirablePerson(id) || (hisForce == -1 && months < grace + taken);
        if (!wanted) {
            releases.Add(id);
            continue;
        }
        if (force->IsCoalitionMember() && captive->IsCoalitionTargetRulerKin(force->GetIndex())) {
            executions.Add(id);
            continue;
        }
        // Difficulty shortens the wait and raises the threshold: with grace 12, difficulty 2 and a
        // best ability of 80, the captive is at risk after 12 / 2 = 6 months, against 80 * 2 / 4 =
        // 40. The max keeps difficulty 0 from dividing by zero.
        if (captive->IsPlayerDistrictMember() && months >= grace / std::max(1, difficulty) + taken &&
            SeededRandom(99, id, 0, 0, 0) < captive->GetMaxBaseAbility() * difficulty / 4) {
            executions.Add(id);
            continue;
        }
        // A captive without a force need not wait out the grace, and testing for -1 first keeps
        // that value from reaching GetForce.
        const bool freeToGo =
            hisForce == -1 || (months >= grace + taken && HasDiplomacyUnderWay(force, ::GetForce(hisForce)) != 0);
        if (IsBoundToUs(captive, force, ruler) && freeToGo) {
            releases.Add(id);
        }
    }
    return executions.count > 0 || releases.count > 0 ? 1 : 0;
}

// The order holds fewer persons than a list can: the rest wait for the next month's run.
void IssueOne(const PersonList& list, int mode, int city)
{
    if (list.count == 0) {
        return;
    }
    ShobatsuOrder order;
    order.count = std::min(list.count, kShobatsuCapacity);
    std::copy_n(list.ids.begin(), order.count, order.persons);
    order.mode = mode;
    order.city = city;
    CarryOutShobatsu(order);
}

void IssueCaptiveDisposal(const PersonList& executions, const PersonList& releases, const CForce* force)
{
    const CPerson* ruler = GetPerson(force->GetRulerId());
    if (ruler == nullptr) {
        return;
    }
    IssueOne(executions, kShobatsuExecute, ruler->GetCityIndex());
    IssueOne(releases, kShobatsuRelease, ruler->GetCityIndex());
}

} // namespace

int CStrategyHoryoShobatsuAlgo::Run(MainScreenHolder*)
{
    const CForce* force = GetForce();
    if (GetDistrict() == nullptr || force == nullptr) {
        return 0;
    }
    PersonList captives;
    if (CollectCaptives(force, this, captives) == 0) {
        return 0;
    }
    PersonList executions;
    PersonList releases;
    if (SortOutCaptives(this, captives, executions, releases, force) == 0) {
        return 0;
    }
    IssueCaptiveDisposal(executions, releases, force);
    return 1;
}
