/*
 * Proposes what to do with the force's active strategy: carry it out, strengthen it or prolong it.
 * Run collects the possible candidates once, and the choice goes through the three options in that
 * order, taking the first that yields a candidate within the corps' gold. Strategy 9 has its own
 * condition, tied to the loyalty of officers in front cities.
 */
#include "strategy/ai/decision_algos.h"
#include "strategy/ai/hisaku_moves.h"
#include "strategy/commands/kensaku.h"
#include "world/adjust_param.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/person.h"
#include "world/random.h"
#include "world/rules/hisaku_staffing.h"

namespace {

constexpr int kLoyaltyStrategy = 9;
constexpr int kNoStrengthenStrategy = 3;
constexpr int kWaveringLoyalty = 94;

using Candidates = HisakuCandidates;

// Goes on only while a strategy is active with months remaining and its flag is not set.
int CollectProposalCandidates(const CStrategyBaseAlgo* algo, Candidates& c)
{
    const CForce* force = algo->GetForce();
    if (force == nullptr || algo->IsPlayerCorps() || !algo->HasElapsedScaledMonths(GetAdjustParamValue(112)) ||
        !algo->IsActiveMonthByDifficulty() || !algo->IsActiveMonthByRulerGrade() || force->GetActiveHisaku() < 0 ||
        force->GetActiveHisakuMonths() <= 0 || force->IsActiveHisakuFlag()) {
        return 0;
    }
    ListHisakuCandidates(algo->GetDistrict(), c);
    return c.count > 0 ? 1 : 0;
}

// True when a front city has a serving officer with loyalty of 94 or less whom the corps finds
// desirable. Any front city counts, not just the real front.
bool HasWaveringFrontOfficer(const CStrategyBaseAlgo* algo)
{
    const CDistrict* d = algo->GetDistrict();
    for (int i = 0; i < d->GetCityCount(); ++i) {
        const CCity* city = d->GetCities()[i];
        int front = 0;
        city->GetFrontLineState(&front, nullptr);
        if (front == 0) {
            continue;
        }
        for (CPerson* const* p = city->GetPersonList(kCityListServing); *p != nullptr; ++p) {
            if ((*p)->GetLoyaltyField() <= kWaveringLoyalty && d->IsDesirablePerson((*p)->GetId())) {
                return true;
            }
        }
    }
    return false;
}

int ChooseProposalCandidate(const CStrategyBaseAlgo* algo, const Candidates& c)
{
    const CForce* force = algo->GetForce();
    const int strategy = force->GetActiveHisaku();
    const int gold = algo->GetDistrict()->GetGold();
    // Strategy 9 is carried out only while some front officer wavers.
    int best = strategy != kLoyaltyStrategy || HasWaveringFrontOfficer(algo)
                   ? BestHisakuCandidate(c, kKensakuCarryOut, gold, false)
                   : -1;
    if (best != -1) {
        return best;
    }
    // With the skill at hand and an officer wavering, strategy 9 waits for a later chance instead
    // of being strengthened. With 3 months left nothing is proposed; with 1 left the code goes on
    // to strengthen or prolong.
    if (strategy == kLoyaltyStrategy && DistrictHasHisakuSkill(algo->GetDistrict(), strategy) &&
        HasWaveringFrontOfficer(algo) && force->GetActiveHisakuMonths() > 1) {
        return -1;
    }
    // Strategy 3 is never strengthened and goes straight to prolonging.
    if (strategy != kNoStrengthenStrategy) {
        best = BestHisakuCandidate(c, kKensakuStrengthen, gold, false);
    }
    if (best == -1) {
        best = BestHisakuCandidate(c, kKensakuProlong, gold, true);
    }
    return best;
}

} // namespace

int CStrategyKensakuAlgo::Run(MainScreenHolder*)
{
    if (GetDistrict() == nullptr || GetForce() == nullptr) {
        return 0;
    }
    Candidates c;
    if (CollectProposalCandidates(this, c) == 0) {
        return 0;
    }
    const int chosen = ChooseProposalCandidate(this, c);
    if (chosen == -1) {
        return 0;
    }
    ProposeHisakuCandidate(c, chosen);
    return 1;
}
