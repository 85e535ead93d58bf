#include "strategy/ai/decision_algos.h"
#include "strategy/commands/kensaku.h"
#include "world/adjust_param.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/person.h"
#include "world/random.h"
#include "world/record_bits.h"
#include "world/reference_tables.h"
#include "world/rules/hisaku_staffing.h"

namespace {

constexpr int kLoyaltyStrategy = 9;
constexpr int kNoStrengthenStrategy = 3;
constexpr int kWaveringLoyalty = 94;

struct Candidates {
    int officers[kKensakuCandidates] = {-1, -1, -1};
    int states[kKensakuCandidates] = {-1, -1, -1};
    int amounts[kKensakuCandidates] = {};
    int chances[kKensakuCandidates] = {};
    int costs[kKensakuCandidates] = {};
    int count = 0;
};

int CollectProposalCandidates(const CStrategyBaseAlgo* algo, Candidates& c)
{
    const CForce* force = algo->GetForce();
    if (force == nullptr || algo->IsPlayerCorps() || !algo->HasElapsedScaledMonths(GetAdjustParamValue(112)) ||
        !algo->IsActiveMonthByDifficulty() || !algo->IsActiveMonthByRulerGrade() || force->GetActiveHisaku() < 0 ||
        force->GetActiveHisakuMonths() <= 0 || force->IsActiveHisakuFlag()) {
        return 0;
    }
    PickHisakuOfficers(algo->GetDistrict()->GetIndex(), c.states, SeededRandom(65535, 0, 0, 0, 0), &c.count, c.officers,
                       c.amounts, c.chances, c.costs);
    return c.count > 0 ? 1 : 0;
}

// Higher chance, then (with the amount key) higher amount, then the later service start, then
// the lower id.
bool IsBetterHisakuCandidate(int i, int best, const Candidates& c, bool useAmount)
{
    const CPerson* a = GetPerson(c.officers[i]);
    const CPerson* b = GetPerson(c.officers[best]);
    if (a == nullptr || b == nullptr) {
        return false;
    }
    if (c.chances[i] != c.chances[best]) {
        return c.chances[i] > c.chances[best];
    }
    if (useAmount && c.amounts[i] != c.amounts[best]) {
        return c.amounts[i] > c.amounts[best];
    }
    if (a->GetJoinYear() != b->GetJoinYear()) {
        return a->GetJoinYear() > b->GetJoinYear();
    }
    return a->GetId() < b->GetId();
}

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

bool DistrictHasHisakuSkill(const CStrategyBaseAlgo* algo, int strategy)
{
    const CHisaku* h = GetHisakuTable()->GetHisaku(strategy);
    if (h == nullptr) {
        return false;
    }
    const int skill = int(CRecordView(h->GetRecord()).Bits(21, 7, 5));
    const CDistrict* d = algo->GetDistrict();
    for (int i = 0; i < d->GetCityCount(); ++i) {
        for (CPerson* const* p = d->GetCities()[i]->GetPersonList(kCityListServing); *p != nullptr; ++p) {
            if ((*p)->HasSkill(skill)) {
                return true;
            }
        }
    }
    return false;
}

int BestOfState(const Candidates& c, int state, int gold, bool useAmount, bool (*qualifies)(const void*),
                const void* context)
{
    int best = -1;
    for (int i = 0; i < c.count; ++i) {
        if (c.states[i] != state || c.costs[i] > gold || (qualifies != nullptr && !qualifies(context))) {
            continue;
        }
        if (best == -1 || IsBetterHisakuCandidate(i, best, c, useAmount)) {
            best = i;
        }
    }
    return best;
}

int ChooseProposalCandidate(const CStrategyBaseAlgo* algo, const Candidates& c)
{
    const CForce* force = algo->GetForce();
    const int strategy = force->GetActiveHisaku();
    const int gold = algo->GetDistrict()->GetGold();
    auto wavering = [](const void* a) { return HasWaveringFrontOfficer(static_cast<const CStrategyBaseAlgo*>(a)); };
    int best = BestOfState(c, kKensakuCarryOut, gold, false, strategy == kLoyaltyStrategy ? +wavering : nullptr, algo);
    if (best != -1) {
        return best;
    }
    if (strategy == kLoyaltyStrategy && DistrictHasHisakuSkill(algo, strategy) && HasWaveringFrontOfficer(algo) &&
        force->GetActiveHisakuMonths() > 1) {
        return -1;
    }
    if (strategy != kNoStrengthenStrategy) {
        best = BestOfState(c, kKensakuStrengthen, gold, false, nullptr, nullptr);
    }
    if (best == -1) {
        best = BestOfState(c, kKensakuProlong, gold, true, nullptr, nullptr);
    }
    return best;
}

void IssueHisakuProposal(const Candidates& c, int i)
{
    const CPerson* officer = GetPerson(c.officers[i]);
    if (officer == nullptr) {
        return;
    }
    HisakuProposal proposal;
    proposal.city = officer->GetCityIndex();
    proposal.seed = SeededRandom(65535, 0, 0, 0, 0);
    proposal.chosen = 0;
    proposal.officers[0] = officer->GetId();
    proposal.count = 1;
    proposal.states[0] = c.states[i];
    proposal.costs[0] = c.costs[i];
    proposal.chances[0] = c.chances[i];
    proposal.amounts[0] = c.amounts[i];
    CarryOutKensaku(proposal);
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
    IssueHisakuProposal(c, chosen);
    return 1;
}
