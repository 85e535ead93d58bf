/*
 * Decides whether a computer force seeks an alliance this month, and with whom.
 * CollectAllianceTargets applies the timing and size limits and fills an AlliancePlan with
 * neighbours, acceptable targets and spare officers. ChooseAllianceTarget narrows the targets by
 * how the player's force stands, ranks them and returns the best for which a proposal can be
 * built. Run then picks the envoy for that target and issues the mission; a step that finds
 * nothing ends the run with 0.
 */
#include <algorithm>
#include <array>

#include "strategy/ai/decision_algos.h"
#include "strategy/commands/gaikou.h"
#include "strategy/commands/hisaku_use.h"
#include "strategy/commands/negotiation_proposal.h"
#include "world/adjust_param.h"
#include "world/district.h"
#include "world/force.h"
#include "world/person.h"
#include "world/reference_tables.h"
#include "world/rules/negotiation.h"
#include "world/sort.h"

namespace {

constexpr int kWidenedTradeHisaku = 7;
constexpr int kAllianceCityLimit = 20;

// The neighbours are kept beside the targets because the ranking later asks whether the player is
// among them, even when he is no possible target himself. Unused entries stay -1.
struct AlliancePlan {
    std::array<int, kForceCount> neighbours;
    int neighbourCount = 0;
    std::array<int, kForceCount> targets;
    int targetCount = 0;
    std::array<int, kAtHandCapacity> officers;
    int officerCount = 0;
    AlliancePlan()
    {
        neighbours.fill(-1);
        targets.fill(-1);
        officers.fill(-1);
    }
};

int CountCities(const CForce* force)
{
    int corpsCount = 0;
    CDistrict* const* corps = force->GetDistricts(&corpsCount);
    int n = 0;
    for (int d = 0; d < corpsCount; ++d) {
        n += corps[d]->GetCityCount();
    }
    return n;
}

// One running alliance with a valid force, neighbour or not, is enough to keep this force from
// seeking another.
bool HasAnyAlliance(const CForce* force)
{
    for (int f = 0; f < kForceCount; ++f) {
        const CForce* other = GetForce(f);
        if (other != nullptr && f != force->GetIndex() && other->IsValid() &&
            other->GetAllianceMonths(force->GetIndex()) > 0) {
            return true;
        }
    }
    return false;
}

// Bordering the player or a ruler ours likes is motive enough; failing both, a ruler grade other
// than 3 suffices. A neighbour that cannot be found ends the test with 0, even if a later one
// would have given a motive.
int HasAllianceMotive(const int* neighbours, int count, const CForce* force)
{
    const CPerson* ruler = force == nullptr ? nullptr : GetPerson(force->GetRulerId());
    if (ruler == nullptr) {
        return 0;
    }
    for (int i = 0; i < count; ++i) {
        const CForce* n = GetForce(neighbours[i]);
        if (n == nullptr) {
            return 0;
        }
        if (n->IsValid() && (n->IsPlayer() || ruler->LikesPerson(n->GetRulerId()))) {
            return 1;
        }
    }
    return GetForceRulerGrade(force->GetIndex()) != 3 ? 1 : 0;
}

int CollectAllianceTargets(const CStrategyBaseAlgo* algo, AlliancePlan& plan, const CForce* force)
{
    // The city limit is exclusive: a force with 19 cities may still ask, one with 20 may not.
    if (algo->IsPlayerCorps() || !algo->HasElapsedScaledMonths(GetAdjustParamValue(124)) ||
        !algo->IsActiveMonthByDifficulty() || !algo->IsActiveMonthByRulerGrade() ||
        HasDiplomacyUnderWay(force, nullptr) || HasAnyAlliance(force) || CountCities(force) >= kAllianceCityLimit) {
        return 0;
    }
    const CPerson* ruler = GetPerson(force->GetRulerId());
    if (ruler == nullptr) {
        return 0;
    }
    CollectNeighbourForces(force, plan.neighbours.data(), &plan.neighbourCount, 1);
    // A single neighbour is not enough, so at least two must be listed before an alliance is
    // considered.
    if (plan.neighbourCount <= 1 || IsStorylineOpen(0) == 0 ||
        HasAllianceMotive(plan.neighbours.data(), plan.neighbourCount, force) == 0) {
        return 0;
    }
    for (int i = 0; i < plan.neighbourCount; ++i) {
        const CForce* n = GetForce(plan.neighbours[size_t(i)]);
        if (n == nullptr) {
            return 0;
        }
        int reason = 0;
        // A neighbour becomes a target if it is not yet allied, our ruler could open talks, and he
        // does not dislike theirs. The player's force must also find our refusal months at zero.
        if (n->IsValid() && force->GetAllianceMonths(n->GetIndex()) <= 0 &&
            CanOpenNegotiation(force->GetIndex(), n->GetIndex(), ruler->GetId(), &reason) != 0 &&
            (!n->IsPlayer() || force->GetRefusalMonths() == 0) && !ruler->DislikesPerson(n->GetRulerId())) {
            plan.targets[size_t(plan.targetCount++)] = n->GetIndex();
        }
    }
    if (plan.targetCount == 0) {
        return 0;
    }
    CollectSpareOfficers(force, &plan.officerCount, plan.officers.data());
    return plan.officerCount > 0 ? 1 : 0;
}

bool HasPlayerAsHostileNeighbour(const CForce* force)
{
    int list[kForceCount];
    int count = 0;
    CollectNeighbourForces(force, list, &count, 1);
    for (int i = 0; i < count; ++i) {
        const CForce* f = GetForce(list[i]);
        if (f != nullptr && f->IsPlayer()) {
            return true;
        }
    }
    return false;
}

} // namespace

int JudgePlayerThreat(const CForce* force, const int* targets, int count)
{
    bool playerAmong = false;
    for (int i = 0; i < count; ++i) {
        const CForce* p = GetForce(targets[i]);
        if (p == nullptr) {
            return 0;
        }
        if (!p->IsValid() || !p->IsPlayer()) {
            continue;
        }
        playerAmong = true;
        // Equal strength does not count as weaker, so only a player with strictly more troops goes
        // on to the comparison with his neighbours.
        if (force->GetTotalTroops() >= p->GetTotalTroops()) {
            continue;
        }
        int list[kForceCount];
        int n = 0;
        CollectNeighbourForces(p, list, &n, 1);
        // Stays true when the player has no neighbour besides this force, which then also leads to
        // the answer 2.
        bool allStronger = true;
        for (int k = 0; k < n; ++k) {
            const CForce* o = GetForce(list[k]);
            if (o == nullptr) {
                return 0;
            }
            // A tie counts against it: with 5000 troops of our own, neighbours of the player at
            // 6000 and 5000 clear the flag because of the second.
            if (o->GetIndex() != force->GetIndex() && o->GetTotalTroops() <= force->GetTotalTroops()) {
                allStronger = false;
            }
        }
        if (allStronger) {
            return 2;
        }
    }
    if (!playerAmong) {
        return 0;
    }
    return GetDifficulty() != 0 ? 3 : 1;
}

// Returns the chosen force or -1. The targets array is compacted and then sorted in place, so the
// caller's list is no longer the one it passed in.
int ChooseAllianceTarget(const CForce* force, int* targets, const int* neighbours, int neighbourCount, int targetCount,
                         int envoy)
{
    if (force == nullptr || GetPerson(envoy) == nullptr) {
        return -1;
    }
    const int threat = JudgePlayerThreat(force, targets, targetCount);
    int kept = 0;
    for (int i = 0; i < targetCount; ++i) {
        const CForce* t = GetForce(targets[i]);
        const bool valid = t != nullptr && t->IsValid();
        // Answer 2 keeps the player's force and 3 drops it; with 0 or 1 the entries stay as they
        // are. Writing at kept is sound because kept cannot overtake i.
        if ((threat == 2 && valid && t->IsPlayer()) || (threat == 3 && valid && !t->IsPlayer()) ||
            (threat != 2 && threat != 3)) {
            targets[kept++] = targets[i];
        }
    }
    if (kept == 0) {
        return -1;
    }
    bool playerNeighbour = false;
    for (int i = 0; i < neighbourCount; ++i) {
        const CForce* n = GetForce(neighbours[i]);
        playerNeighbour = playerNeighbour || (n != nullptr && n->IsPlayer());
    }
    for (int i = 0; i < kept; ++i) {
        const CForce* t = GetForce(targets[i]);
        // A target scores 1 when the player borders both it and us, otherwise 0; without the
        // player on our own border the targets all score 0.
        const bool value = playerNeighbour && t != nullptr && HasPlayerAsHostileNeighbour(t);
        SetForceSortValue(value ? 1 : 0, targets[i]);
    }
    // Keys 5 and 6 weigh the targets' rulers as our own ruler sees them.
    SetSortReferencePerson(GetPerson(force->GetRulerId()));
    const int keys[4] = {4, 5, 6, 0};
    const int orders[4] = {1, 1, 0, 0};
    SortForceIndexes(kept, targets, keys, orders, 4);
    // The best target is last after the sort, so the walk runs backwards. The id is copied and the
    // bid made anew each time, so a failed attempt leaves no trace in the list or the next bid.
    for (int i = kept - 1; i >= 0; --i) {
        int target = targets[i];
        NegotiationBid bid;
        if (BuildNegotiationProposal(nullptr, nullptr, force->GetIndex(), envoy, kNegoAlliance, 0, &target, nullptr, 0,
                                     &bid) != 0) {
            return target;
        }
    }
    return -1;
}

int CStrategyDoumeiAlgo::Run(MainScreenHolder*)
{
    const CForce* force = GetForce();
    if (GetDistrict() == nullptr || force == nullptr) {
        return 0;
    }
    AlliancePlan plan;
    if (CollectAllianceTargets(this, plan, force) == 0) {
        return 0;
    }
    if (GetHisakuTable()->GetHisaku(kWidenedTradeHisaku) == nullptr) {
        return 0;
    }
    TryUseHisaku(kWidenedTradeHisaku);
    ProposeActiveHisaku(kWidenedTradeHisaku);
    const int negotiator = PickAdviceEnvoy(plan.officerCount, plan.officers.data());
    if (negotiator == -1) {
        return 0;
    }
    // The negotiator is used to test proposals; PickEnvoy chooses the traveller afterwards, since
    // that choice depends on the target. The :: reaches the global lookup, which the member of the
    // same name hides.
    const CForce* target = ::GetForce(ChooseAllianceTarget(force, plan.targets.data(), plan.neighbours.data(),
                                                           plan.neighbourCount, plan.targetCount, negotiator));
    if (target == nullptr) {
        return 0;
    }
    const int envoy = PickEnvoy(target, &plan.officerCount, plan.officers.data());
    const CPerson* person = GetPerson(envoy);
    if (person == nullptr) {
        return 0;
    }
    return IssueEnvoy(envoy, target, kIntentAlliance, GetTurnsFromRulerCity(target, person->GetCityIndex()));
}
