// Goods negotiation: a computer force asks another for what it lacks, through an envoy.
#include <algorithm>
#include <array>

#include "strategy/ai/decision_algos.h"
#include "strategy/ai/strategy_algo_manager.h"
#include "strategy/commands/gaikou.h"
#include "strategy/commands/negotiation_proposal.h"
#include "world/adjust_param.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/person.h"
#include "world/person_tables.h"
#include "world/reference_tables.h"
#include "world/rules/negotiation.h"
#include "world/sort.h"
#include "world/world_links.h"

namespace {

constexpr int kWidenedTradeHisaku = 7;
constexpr int kItemCount = 300;
constexpr int kPlanKinds = 20;
constexpr int kProbeEnvoy = 174; // the fixed envoy the food and gold rows rank partners with

int P(int n)
{
    return GetAdjustParamValue(n);
}

// One run's working set. Entries past the counts stay -1, and CollectTradePartners appends to
// partners, so it needs a freshly built plan.
struct TradePlan {
    std::array<int, kForceCount> partners;
    int partnerCount = 0;
    std::array<int, kAtHandCapacity> officers;
    int officerCount = 0;
    TradePlan()
    {
        partners.fill(-1);
        officers.fill(-1);
    }
};

// What the Request functions share. It borrows the partner array from the TradePlan, which must
// outlive it.
struct Request {
    const CForce* force = nullptr;
    int envoy = -1;
    const int* partners = nullptr;
    int partnerCount = 0;
    bool IsPartner(int f) const
    {
        // Ids arrive here straight from lookups that give -1 for no holder, so -1 is turned away
        // before the search.
        return f != -1 && std::find(partners, partners + partnerCount, f) != partners + partnerCount;
    }
};

// Returns 1 when there is at least one force to ask and one officer to send. The timing and
// diplomacy tests come first, so nothing is gathered in a month when the force may not act.
int CollectTradePartners(const CStrategyBaseAlgo* algo, TradePlan& plan, const CForce* force)
{
    if (algo->IsPlayerCorps() || !algo->HasElapsedScaledMonths(P(124)) || !algo->IsActiveMonthByDifficulty() ||
        !algo->IsActiveMonthByRulerGrade() || HasDiplomacyUnderWay(force, nullptr)) {
        return 0;
    }
    const CPerson* ruler = GetPerson(force->GetRulerId());
    if (ruler == nullptr) {
        return 0;
    }
    for (int f = 0; f < kForceCount; ++f) {
        const CForce* other = GetForce(f);
        // A missing force abandons the whole search, whereas an invalid one is merely skipped
        // further down.
        if (other == nullptr) {
            return 0;
        }
        int reason = 0;
        // The ruler stands in as the speaker for the opening test, since no envoy has been picked
        // yet. A player's force is passed over while our refusal months are still running, and so
        // is a ruler ours dislikes.
        if (f == force->GetIndex() || !other->IsValid() ||
            CanOpenNegotiation(force->GetIndex(), f, ruler->GetId(), &reason) == 0 ||
            (other->IsPlayer() && force->GetRefusalMonths() > 0) || ruler->DislikesPerson(other->GetRulerId())) {
            continue;
        }
        plan.partners[size_t(plan.partnerCount++)] = f;
    }
    if (plan.partnerCount == 0) {
        return 0;
    }
    CollectSpareOfficers(force, &plan.officerCount, plan.officers.data());
    return plan.officerCount > 0 ? 1 : 0;
}

// Ranks a possible partner. The alliance, ceasefire and coalition bonuses add up when several
// apply, and a missing ruler on either side gives 0.
int CalcRelationScore(const CForce* force, const CForce* other)
{
    const CPerson* a = force == nullptr ? nullptr : GetPerson(force->GetRulerId());
    const CPerson* b = other == nullptr ? nullptr : GetPerson(other->GetRulerId());
    if (a == nullptr || b == nullptr) {
        return 0;
    }
    const int o = other->GetIndex();
    return a->GetCompatibilityDistance(b) + other->GetImpression(force->GetIndex()) +
           (force->GetAllianceMonths(o) > 0 ? P(359) : 0) + (force->GetCeasefireMonths(o) > 0 ? P(357) : 0) +
           (force->IsCoalitionMember() && other->IsCoalitionMember() ? P(358) : 0) + RateForceFame(o);
}

// The listed forces with their sort values: the highest value, ties to the lowest id; -1 none.
int BestPartner(int* list, int count)
{
    if (count <= 0) {
        return -1;
    }
    // Order 1 sorts upwards and order 0 downwards, so the wanted entry ends up last. Forces 3, 8
    // and 5 with values 40, 55 and 55 come out as 3, 8, 5, and 5 is taken. The caller's list is
    // reordered in place.
    const int keys[2] = {kForceKeyCustomValue, kForceKeyIndex};
    const int orders[2] = {1, 0};
    SortForceIndexes(count, list, keys, orders, 2);
    return list[count - 1];
}

// Tries out a bid without sending anything: the return is the target when a proposal can be built
// and -1 otherwise. The bid's value is handed back on success alone, so callers set their variable
// beforehand.
int Propose(const Request& r, int partner, int kind, const int* candidates, int candidateCount, int* value)
{
    const CForce* p = GetForce(partner);
    if (p == nullptr || !p->IsValid()) {
        return -1;
    }
    NegotiationBid bid;
    int target = partner;
    if (BuildNegotiationProposal(nullptr, candidateCount > 0 ? candidates : nullptr, r.force->GetIndex(), r.envoy, kind,
                                 candidateCount > 0 ? candidateCount : 0, &target, nullptr, 0, &bid) == 0) {
        return -1;
    }
    if (value != nullptr) {
        *value = bid.requestValue;
    }
    return target;
}

// Finds who holds a person through the city he is in; no city gives -1, which IsPartner rejects.
int HolderForceOfPerson(int person)
{
    const CCity* city = GetCity(GetLivingPersonCityIndex(person));
    return city == nullptr ? -1 : city->GetForceIndex();
}

int RequestOwnCaptives(const Request& r)
{
    std::array<int, kPersonCount> all{};
    const int n = CollectCaptivesOfForce(-1, all.data(), r.force->GetIndex());
    std::array<int, kPersonCount> kept{};
    int k = 0;
    for (int i = 0; i < n; ++i) {
        if (r.IsPartner(HolderForceOfPerson(all[size_t(i)]))) {
            kept[size_t(k++)] = all[size_t(i)];
        }
    }
    // The first captive kept decides which force is asked, while the full kept list goes along as
    // candidates.
    return k == 0 ? -1 : Propose(r, HolderForceOfPerson(kept[0]), kNegoCaptive, kept.data(), k, nullptr);
}

int RequestHisaku(const Request& r)
{
    std::array<int, kPlanKinds> plans{};
    const int n = CollectDemandableHisaku(plans.data(), r.force->GetIndex(), -1);
    std::array<int, kForceCount> list{};
    int count = 0;
    for (int i = 0; i < r.partnerCount; ++i) {
        const CForce* p = GetForce(r.partners[i]);
        if (p == nullptr) {
            return -1;
        }
        for (int k = 0; k < n; ++k) {
            if (p->HasHisaku(plans[size_t(k)])) {
                // The place in the list adds 20 down to 1, less than one step of the relation
                // score, so it settles ties alone: score 10 at k = 19 gives 211 and still beats
                // score 9 at k = 0, which gives 209.
                SetForceSortValue(21 * CalcRelationScore(r.force, p) + (20 - k), p->GetIndex());
                list[size_t(count++)] = p->GetIndex();
                // One match is enough; going on would list the same force twice and could overrun
                // the array.
                break;
            }
        }
    }
    const int partner = BestPartner(list.data(), count);
    return partner == -1 ? -1 : Propose(r, partner, kNegoHisaku, plans.data(), n, nullptr);
}

int RequestTroops(const Request& r)
{
    if (!CanDemandTroops(r.force->GetIndex())) {
        return -1;
    }
    const SituationTables& t = GetSituationTables();
    std::array<int, kForceCount> list{};
    int count = 0;
    for (int i = 0; i < r.partnerCount; ++i) {
        const int f = r.partners[i];
        if (GetForce(f) == nullptr) {
            return -1;
        }
        // A partner qualifies with more than 12 months of alliance left, or when the tables do not
        // mark it as holding a border city.
        if (r.force->GetAllianceMonths(f) > 12 || t.holdsBorderCity[size_t(f)] == 0) {
            SetForceSortValue(CalcRelationScore(r.force, GetForce(f)), f);
            list[size_t(count++)] = f;
        }
    }
    int value = 0;
    const int partner = BestPartner(list.data(), count);
    const int found = partner == -1 ? -1 : Propose(r, partner, kNegoTroops, nullptr, 0, &value);
    // A proposal that can be built is still dropped when its value falls short of the parameter,
    // and the caller goes on to the next kind of request.
    return found != -1 && value >= P(481) ? found : -1;
}

int RequestTechniques(const Request& r)
{
    bool offered = false;
    std::array<int, kForceCount> list{};
    std::array<int, 22> kinds{};
    for (int i = 0; i < r.partnerCount; ++i) {
        // Once one partner has something to offer the remaining calls are skipped, so kinds holds
        // no usable list after this loop and is filled again for the chosen partner.
        offered = offered || CollectDemandableTechniques(kinds.data(), r.force->GetIndex(), r.partners[i]) > 0;
    }
    if (!offered) {
        return -1;
    }
    for (int i = 0; i < r.partnerCount; ++i) {
        // The factor is the same for each partner and leaves the ranking to the relation score.
        SetForceSortValue(23 * CalcRelationScore(r.force, GetForce(r.partners[i])), r.partners[i]);
        list[size_t(i)] = r.partners[i];
    }
    const int partner = BestPartner(list.data(), r.partnerCount);
    if (GetForce(partner) == nullptr) {
        return -1;
    }
    const int n = CollectDemandableTechniques(kinds.data(), r.force->GetIndex(), partner);
    return n == 0 ? -1 : Propose(r, partner, kNegoTechnique, kinds.data(), n, nullptr);
}

// Shared by food and gold. Partners are ranked by the chance a fixed envoy would have, so the
// ranking does not depend on r.envoy, though the trial proposal does. floorParam is the number of
// a parameter, not an amount.
int RequestGoods(const Request& r, int kind, int floorParam)
{
    std::array<int, kForceCount> list{};
    for (int i = 0; i < r.partnerCount; ++i) {
        SetForceSortValue(
            CalcNegotiationChance(r.force->GetIndex(), kProbeEnvoy, r.partners[i], 1, 10, 2, 50, nullptr, nullptr),
            r.partners[i]);
        list[size_t(i)] = r.partners[i];
    }
    int value = 0;
    const int partner = BestPartner(list.data(), r.partnerCount);
    const int found = partner == -1 ? -1 : Propose(r, partner, kind, nullptr, 0, &value);
    return found != -1 && value >= P(floorParam) ? found : -1;
}

int RequestItems(const Request& r)
{
    std::array<int, kItemCount> all{};
    const int n = CollectDemandableItems(r.force->GetIndex(), -1, all.data());
    std::array<int, kItemCount> kept{};
    int k = 0;
    for (int i = 0; i < n; ++i) {
        const CItem* item = GetItem(all[size_t(i)]);
        if (item != nullptr && r.IsPartner(item->GetOwnerForce())) {
            kept[size_t(k++)] = all[size_t(i)];
        }
    }
    // The lookup needs no null test here, because kept takes in only items that were found above.
    return k == 0 ? -1 : Propose(r, GetItem(kept[0])->GetOwnerForce(), kNegoTreasure, kept.data(), k, nullptr);
}

// Tries the requests in a fixed order and stops at the first that yields a partner, so a later
// kind is reached only when the earlier ones fail. Food and gold also require a shortage of our
// own. The sort values belong to the forces, not to a list, so each ranking sets them afresh
// before it sorts.
int ChooseTradeRequest(const CForce* force, int envoy, const TradePlan& plan)
{
    Request r;
    r.force = force;
    r.envoy = envoy;
    r.partners = plan.partners.data();
    r.partnerCount = plan.partnerCount;
    int partner = RequestOwnCaptives(r);
    if (partner == -1) {
        partner = RequestHisaku(r);
    }
    if (partner == -1) {
        partner = RequestTroops(r);
    }
    if (partner == -1) {
        partner = RequestTechniques(r);
    }
    if (partner == -1 && IsForceShortOfFood(force->GetIndex())) {
        partner = RequestGoods(r, kNegoFood, 480);
    }
    if (partner == -1 && IsForceShortOfGold(force->GetIndex())) {
        partner = RequestGoods(r, kNegoGold, 479);
    }
    if (partner == -1) {
        partner = RequestItems(r);
    }
    return partner;
}

} // namespace

int CStrategyBusshiKoushouAlgo::Run(MainScreenHolder*)
{
    const CForce* force = GetForce();
    if (GetDistrict() == nullptr || force == nullptr) {
        return 0;
    }
    TradePlan plan;
    if (CollectTradePartners(this, plan, force) == 0) {
        return 0;
    }
    if (GetHisakuTable()->GetHisaku(kWidenedTradeHisaku) == nullptr) {
        return 0;
    }
    TryUseHisaku(kWidenedTradeHisaku);
    ProposeActiveHisaku(kWidenedTradeHisaku);
    // This officer serves for the trial proposals; the one who travels is picked below, once the
    // partner is known, and may be someone else.
    const int negotiator = PickAdviceEnvoy(plan.officerCount, plan.officers.data());
    if (negotiator == -1) {
        return 0;
    }
    // The leading :: is needed because the member GetForce hides the global lookup by index.
    const CForce* partner = ::GetForce(ChooseTradeRequest(force, negotiator, plan));
    if (partner == nullptr) {
        return 0;
    }
    const int envoy = PickEnvoy(partner, &plan.officerCount, plan.officers.data());
    const CPerson* person = GetPerson(envoy);
    const CPerson* theirRuler = GetPerson(partner->GetRulerId());
    // The envoy's city feeds the travel time, so nothing is issued unless both cities can be
    // found.
    if (person == nullptr || theirRuler == nullptr || GetCity(person->GetCityIndex()) == nullptr ||
        GetCity(theirRuler->GetCityIndex()) == nullptr) {
        return 0;
    }
    return IssueEnvoy(envoy, partner, kIntentGoods, GetTurnsFromRulerCity(partner, person->GetCityIndex()));
}
