/*
 * Lets a computer-run corps send an envoy urging a neighbouring force to surrender. Run first
 * checks timing and pending diplomacy, then fills a SurrenderPlan with eligible targets and spare
 * officers. An adviser picked from those officers tests the last target on the list, and only if
 * that succeeds is an envoy chosen from the same officers and the order issued. One target at most
 * is tried per run.
 */
#include <array>

#include "strategy/ai/decision_algos.h"
#include "strategy/commands/gaikou.h"
#include "world/adjust_param.h"
#include "world/force.h"
#include "world/person.h"
#include "world/rules/negotiation.h"
#include "world/sort.h"

namespace {

struct SurrenderPlan {
    std::array<int, kForceCount> targets;
    int targetCount = 0;
    std::array<int, kAtHandCapacity> envoys;
    int envoyCount = 0;
    SurrenderPlan()
    {
        targets.fill(-1);
        envoys.fill(-1);
    }
};

// Returns 1 only when there is both a target and an officer to send. Officers are gathered last,
// so that work is skipped when no target qualifies.
int CollectSurrenderTargets(const CForce* force, SurrenderPlan& plan)
{
    const CPerson* ruler = GetPerson(force->GetRulerId());
    if (ruler == nullptr) {
        return 0;
    }
    int found[kForceCount];
    int count = 0;
    CollectNeighbourForces(force, found, &count, 0);
    for (int i = 0; i < count; ++i) {
        const CForce* t = GetForce(found[i]);
        int reason = 0;
        // A player's force is also passed over while this force still has refusal months to run.
        if (t == nullptr || !t->IsValid() ||
            CanOpenNegotiation(force->GetIndex(), t->GetIndex(), ruler->GetId(), &reason) == 0 ||
            (t->IsPlayer() && force->GetRefusalMonths() > 0) ||
            CanAdviseSurrender(force->GetIndex(), t->GetIndex(), &reason) == 0) {
            continue;
        }
        plan.targets[size_t(plan.targetCount++)] = t->GetIndex();
    }
    if (plan.targetCount == 0) {
        return 0;
    }
    CollectSpareOfficers(force, &plan.envoyCount, plan.envoys.data());
    return plan.envoyCount > 0 ? 1 : 0;
}

// Looks at the last target only; a failed roll gives -1 and no other target is tried.
int ChooseAdviceTarget(const SurrenderPlan& plan, int envoy, const CForce* force)
{
    const CForce* t = GetForce(plan.targets[size_t(plan.targetCount - 1)]);
    if (t == nullptr) {
        return -1;
    }
    if (t->IsPlayer()) {
        return t->GetIndex(); // the player answers for himself
    }
    const int rounds = CalcNegotiationRounds(envoy);
    return RollNegotiationSuccess(force->GetIndex(), envoy, t->GetIndex(), kNegoSurrender, 0, kNegoNone, 0, nullptr,
                                  nullptr, rounds) != 0
               ? t->GetIndex()
               : -1;
}

} // namespace

// Returns the officer with the highest politics, the lowest id among equals, or -1 for an empty
// list or a failed sort. The caller's array is reordered in place.
int PickAdviceEnvoy(int count, int* list)
{
    if (count <= 0 || list == nullptr) {
        return -1;
    }
    const int keys[2] = {kPersonKeyPolitics, kPersonKeyId};
    const int orders[2] = {1, 0};
    if (SortPersonIds(count, list, keys, orders, 2, -1, nullptr) == 0) {
        return -1;
    }
    return list[count - 1];
}

// Returns 1 only if the order was really created. The envoy must be in a city, since that city is
// the order's starting point.
int IssueEnvoy(int envoy, const CForce* target, int intent, int turns)
{
    const CPerson* person = GetPerson(envoy);
    if (person == nullptr || target == nullptr || person->GetCity() == nullptr) {
        return 0;
    }
    GaikouOrder order;
    order.envoy = envoy;
    order.city = person->GetCityIndex();
    order.targetForce = target->GetIndex();
    order.turns = turns;
    order.intent = intent;
    order.targetCity = -1;
    return IssueGaikou(order) != nullptr ? 1 : 0;
}

int CStrategyKankokuAlgo::Run(MainScreenHolder*)
{
    const CForce* force = GetForce();
    if (GetDistrict() == nullptr || force == nullptr || IsPlayerCorps() ||
        !HasElapsedScaledMonths(GetAdjustParamValue(124)) || !IsActiveMonthByDifficulty() ||
        !IsActiveMonthByRulerGrade() || HasDiplomacyUnderWay(force, nullptr)) {
        return 0;
    }
    SurrenderPlan plan;
    if (CollectSurrenderTargets(force, plan) == 0) {
        return 0;
    }
    const int adviser = PickAdviceEnvoy(plan.envoyCount, plan.envoys.data());
    if (adviser == -1) {
        return 0;
    }
    // The global lookup needs the leading colons, as the member GetForce hides it. It also
    // receives the -1 of a failed roll, and the null test below depends on that giving no force.
    const CForce* target = ::GetForce(ChooseAdviceTarget(plan, adviser, force));
    if (target == nullptr) {
        return 0;
    }
    // The adviser only judged the chances; the envoy who travels is picked separately and may be
    // someone else.
    const int envoy = PickEnvoy(target, &plan.envoyCount, plan.envoys.data());
    const CPerson* person = GetPerson(envoy);
    if (person == nullptr) {
        return 0;
    }
    return IssueEnvoy(envoy, target, kIntentSurrender, GetTurnsFromRulerCity(target, person->GetCityIndex()));
}
