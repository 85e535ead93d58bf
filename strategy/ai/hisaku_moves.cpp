/*
 * Ranks the officers who could work on the active strategy and hands one of them to the council's
 * carry-out. Listing fills a record of parallel arrays, choosing returns an index into it, and
 * proposing copies that entry into a one-officer proposal. An index means something only for the
 * record it was chosen from, so these calls must share the same one.
 */
#include "strategy/ai/hisaku_moves.h"

#include "world/city.h"
#include "world/district.h"
#include "world/person.h"
#include "world/random.h"
#include "world/reference_tables.h"
#include "world/rules/hisaku_staffing.h"

int ListHisakuCandidates(const CDistrict* district, HisakuCandidates& c)
{
    // Clearing first means a missing district yields an empty list, not the previous one.
    c = HisakuCandidates();
    if (district == nullptr) {
        return 0;
    }
    PickHisakuOfficers(district->GetIndex(), c.states, SeededRandom(65535, 0, 0, 0, 0), &c.count, c.officers, c.amounts,
                       c.chances, c.costs);
    // A count outside the arrays is treated as no candidates, which keeps later loops within
    // bounds.
    if (c.count < 0 || c.count > kKensakuCandidates) {
        c.count = 0;
    }
    return c.count;
}

bool DistrictHasHisakuSkill(const CDistrict* district, int strategy)
{
    const CHisaku* h = GetHisakuTable()->GetHisaku(strategy);
    const int skill = h != nullptr ? h->GetKeySkill() : -1;
    if (district == nullptr || skill < 0) {
        return false;
    }
    for (int i = 0; i < district->GetCityCount(); ++i) {
        // The list ends with a null pointer, so no count is needed.
        for (CPerson* const* p = district->GetCities()[i]->GetPersonList(kCityListServing); *p != nullptr; ++p) {
            if ((*p)->HasSkill(skill)) {
                return true;
            }
        }
    }
    return false;
}

bool IsBetterHisakuCandidate(int i, int best, const HisakuCandidates& c, bool useAmount)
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

int BestHisakuCandidate(const HisakuCandidates& c, int state, int gold, bool useAmount)
{
    int best = -1;
    for (int i = 0; i < c.count; ++i) {
        // A cost equal to the gold still qualifies.
        if (c.states[i] != state || c.costs[i] > gold) {
            continue;
        }
        if (best == -1 || IsBetterHisakuCandidate(i, best, c, useAmount)) {
            best = i;
        }
    }
    return best;
}

void ProposeHisakuCandidate(const HisakuCandidates& c, int i)
{
    // The -1 that BestHisakuCandidate returns for no match ends here without a proposal.
    const CPerson* officer = i < 0 || i >= c.count ? nullptr : GetPerson(c.officers[i]);
    if (officer == nullptr) {
        return;
    }
    HisakuProposal proposal;
    proposal.city = officer->GetCityIndex();
    // The seed takes the same arguments as in ListHisakuCandidates.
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
