/*
 * Builds a trade between two forces: what the requester asks of the target and what it gives in
 * return. BuildNegotiationProposal settles the target and the first request value, then passes the
 * values to TryRequestValue, which collects possible offers, ranks them by worth against the
 * request and rolls them one at a time until one succeeds. The caller's bid is written as the
 * search goes, so it holds a proposal only when the result is 1. The room functions limit goods by
 * what the receiving force can still hold and serve both directions of the trade.
 */
#include "strategy/commands/negotiation_proposal.h"

#include <algorithm>
#include <array>
#include <memory>

#include "platform/err_log_file.h"
#include "world/adjust_param.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/gunzei.h"
#include "world/person.h"
#include "world/reference_tables.h"
#include "world/rules/negotiation.h"

namespace {

// The values are tunable, so the places below that divide by one guard against zero first.
int P(int n)
{
    return GetAdjustParamValue(n);
}

// Gold and food are measured on this one district, not on the whole force. Null means the force or
// its district was not found, and callers must test for it.
const CDistrict* RulerCorps(int force)
{
    const CForce* f = GetForce(force);
    return f == nullptr ? nullptr : GetDistrict(f->GetRulerDistrictIndex());
}

struct Offer {
    int kind = 0;
    int value = 0;
    // Stays 0 in the collected list; TryRequestValue rates its own copy.
    int worth = 0;
};

// The acceptable and the other offers, each group bounded as the stack lists are.
struct OfferGroups {
    std::array<Offer, kNegotiationOfferGroupCapacity> acceptable;
    int acceptableCount = 0;
    std::array<Offer, kNegotiationOfferGroupCapacity> others;
    int otherCount = 0;
};

struct OfferList {
    std::array<Offer, kNegotiationOfferCapacity + 1> offers;
    int count = 0;
    // Borrowed parallel arrays: entry i of both together names one refused offer, so the same
    // value under another kind is still allowed.
    const int* refusedKinds = nullptr;
    const int* refusedValues = nullptr;
    int refusedCount = 0;
    // One past the capacity is kept so that an overfull list can be told apart.
    void Add(int kind, int value)
    {
        // The test lets count reach the capacity plus one and no further, so the write below stays
        // inside the array. TryRequestValue reads that extra entry as overflow. Refused pairs are
        // dropped here and take up no room.
        if (ContainsPair(refusedValues, refusedCount, kind, value, refusedKinds) || count > kNegotiationOfferCapacity) {
            return;
        }
        offers[size_t(count++)] = {kind, value, 0};
    }
};

// The receiving side goes first: requester then target for the request, target then requester for
// an offer. Swapping them rates the term for the wrong force.
int Worth(int kind, int value, int forceA, int forceB)
{
    return EvaluateNegotiationTerm(forceA, forceB, kind, value);
}

// Gold, food and troops: what the giver can spare, the taker can hold, and the request is worth.
int GoodsAmount(int spare, int room, int requestWorth)
{
    return std::min({spare, room, requestWorth});
}

void CollectOffers(OfferList& list, int requester, int target, int requestKind, int requestValue)
{
    const int g = Worth(requestKind, requestValue, requester, target);
    // A kind is never offered in return for itself, here and in each block below.
    if (requestKind != kNegoGold) {
        const int amount =
            GoodsAmount(CollectDemandableGold(requester, target), GetGoldRoom(target), int(int64_t(g) * P(457) / 10));
        if (amount > 0) {
            list.Add(kNegoGold, amount);
        }
    }
    if (requestKind != kNegoFood) {
        // The request's worth is first converted into food at a rate in tenths, then scaled like
        // gold. With g = 200, a rate of 5 and P(457) = 12, that gives 400 and then 480 food.
        const int worth = int(int64_t(g) * 10 / std::max(1, P(343)));
        const int amount = GoodsAmount(CollectDemandableFood(requester, target), GetFoodRoom(target),
                                       int(int64_t(worth) * P(457) / 10));
        if (amount > 0) {
            list.Add(kNegoFood, amount);
        }
    }
    if (requestKind != kNegoTroops) {
        const int worth = int(int64_t(g) * 10 / std::max(1, P(347)));
        // The giver is the second argument here, while the gold and food collectors take it first.
        const int amount = GoodsAmount(CollectDemandableTroops(target, requester), GetTroopsRoom(target),
                                       int(int64_t(worth) * P(457) / 10));
        if (amount > 0) {
            list.Add(kNegoTroops, amount);
        }
    }
    // Shared by the item, technique and strategy collectors, so each result must be added before
    // the next call overwrites it.
    std::array<int, kItemCount> ids{};
    if (requestKind != kNegoTreasure) {
        const int n = CollectGiftableItems(requester, ids.data());
        for (int i = 0; i < n; ++i) {
            list.Add(kNegoTreasure, ids[size_t(i)]);
        }
    }
    if (requestKind != kNegoCaptive) {
        auto captives = std::make_unique<std::array<int, kPersonCount>>();
        const int n = CollectCaptivesHeldBy(target, requester, captives->data());
        for (int i = 0; i < n; ++i) {
            list.Add(kNegoCaptive, (*captives)[size_t(i)]);
        }
    }
    const CForce* t = GetForce(target);
    if (requestKind != kNegoTechnique) {
        const int n = CollectTeachableTechniqueKinds(target, requester, ids.data());
        for (int i = 0; i < n; ++i) {
            list.Add(kNegoTechnique, ids[size_t(i)]);
        }
    }
    if (requestKind != kNegoHisaku) {
        const int n = CollectGiftableHisaku(target, requester, ids.data());
        for (int i = 0; i < n; ++i) {
            if (t != nullptr && !t->HasHisaku(ids[size_t(i)])) {
                list.Add(kNegoHisaku, ids[size_t(i)]);
            }
        }
    }
}

// The request's first value and whether it is too small to pursue; false: no proposal at all.
bool SetRequestValue(int kind, const int* candidates, int requester, int target, int* value, bool* tooSmall)
{
    const CDistrict* corps = RulerCorps(requester);
    *tooSmall = false;
    *value = 0;
    switch (kind) {
    case kNegoGold:
    case kNegoFood:
    case kNegoTroops: {
        if (corps == nullptr) {
            return false;
        }
        int amount = 0;
        int floor = 0;
        if (kind == kNegoGold) {
            // The request is also limited to a multiple of what the requester's own district
            // holds. The product is formed in 64 bits and capped before it is narrowed to int.
            amount = std::min({CollectDemandableGold(target, requester), GetGoldRoom(requester),
                               int(std::min<int64_t>(int64_t(P(454)) * corps->GetGold(), kResourceCap))});
            floor = P(476);
        } else if (kind == kNegoFood) {
            amount = std::min({CollectDemandableFood(target, requester), GetFoodRoom(requester),
                               int(std::min<int64_t>(int64_t(P(455)) * corps->GetFood(), kResourceCap))});
            floor = P(477);
        } else {
            amount = std::min({CollectDemandableTroops(requester, target), GetTroopsRoom(requester),
                               int(std::min<int64_t>(int64_t(corps->GetTotalTroops(false)) * P(456), kResourceCap))});
            floor = P(478);
        }
        // Nothing to ask for ends the whole proposal, while an amount below the floor is only
        // marked. With a floor of 1000, an amount of 600 returns true with tooSmall set.
        if (amount < 1) {
            return false;
        }
        *value = amount;
        *tooSmall = amount < floor;
        return true;
    }
    case kNegoAttackRequest: {
        int reason = 0;
        *value = candidates != nullptr ? candidates[0] : -1;
        *tooSmall = candidates == nullptr || CanRequestAttackSupport(target, &reason, requester, *value) == 0;
        return true;
    }
    case kNegoTreasure:
    case kNegoCaptive:
    case kNegoTechnique:
    case kNegoHisaku:
        *value = candidates != nullptr ? candidates[0] : -1;
        *tooSmall = candidates == nullptr;
        return true;
    // Other kinds go on with value 0 and are not marked too small.
    default:
        return true;
    }
}

// Only the first candidate decides, and only treasure and captives can name a target: the item's
// owner, or the force holding the city the captive is in. Other kinds give -1, so their caller
// must supply the target.
int DeriveTarget(int kind, const int* candidates)
{
    if (candidates == nullptr) {
        return -1;
    }
    if (kind == kNegoTreasure) {
        const CItem* item = GetItem(candidates[0]);
        return item == nullptr ? -1 : item->GetOwnerForce();
    }
    if (kind == kNegoCaptive) {
        const CPerson* captive = GetPerson(candidates[0]);
        const CCity* city = captive == nullptr ? nullptr : GetCity(captive->GetCityIndex());
        return city == nullptr ? -1 : city->GetForceIndex();
    }
    return -1;
}

// 1 found, 0 none for this value, -1 give up (no offer, or a list beyond its bounds).
int TryRequestValue(int requester, int target, int envoy, int kind, int value, const int* refusedKinds,
                    const int* refusedValues, int refusedCount, const int ratings[2], NegotiationBid* out)
{
    auto list = std::make_unique<OfferList>();
    list->refusedKinds = refusedKinds;
    list->refusedValues = refusedValues;
    list->refusedCount = refusedCount;
    CollectOffers(*list, requester, target, kind, value);
    if (list->count == 0 || list->count > kNegotiationOfferCapacity) {
        return -1;
    }
    auto groups = std::make_unique<OfferGroups>();
    // A percentage that divides the threshold below: for a request worth 300, a scale of 150
    // accepts offers from 200 up, and a scale of 50 from 600 up.
    const int scale = P(355) == 0 ? 1 : P(355);
    const int v = Worth(kind, value, requester, target);
    for (int i = 0; i < list->count; ++i) {
        Offer offer = list->offers[size_t(i)];
        offer.worth = Worth(offer.kind, offer.value, target, requester);
        const bool acceptable = int64_t(offer.worth) >= int64_t(v) * 100 / scale;
        int& n = acceptable ? groups->acceptableCount : groups->otherCount;
        if (n >= kNegotiationOfferGroupCapacity) {
            LogLine("negotiation proposal: too many offers; none is made");
            return -1;
        }
        (acceptable ? groups->acceptable : groups->others)[size_t(n++)] = offer;
    }
    auto byWorth = [](bool ascending) {
        return
            [ascending](const Offer& a, const Offer& b) { return ascending ? a.worth < b.worth : a.worth > b.worth; };
    };
    // Acceptable offers are tried from the lowest worth up, the others from the highest down, so
    // both start nearest the threshold. The stable sort keeps equal offers in the order they were
    // collected.
    std::stable_sort(groups->acceptable.begin(), groups->acceptable.begin() + groups->acceptableCount, byWorth(true));
    std::stable_sort(groups->others.begin(), groups->others.begin() + groups->otherCount, byWorth(false));
    const int rounds = CalcNegotiationRounds(envoy);
    for (int g = 0; g < 2; ++g) {
        const Offer* offers = g == 0 ? groups->acceptable.data() : groups->others.data();
        const int n = g == 0 ? groups->acceptableCount : groups->otherCount;
        for (int i = 0; i < n; ++i) {
            // Written before the roll, so a success leaves the winning offer in place and a
            // failure leaves the last one tried.
            out->offerKind = offers[i].kind;
            out->offerValue = offers[i].value;
            if (RollNegotiationSuccess(requester, envoy, target, kind, value, offers[i].kind, offers[i].value,
                                       &ratings[0], &ratings[1], rounds) != 0) {
                return 1;
            }
        }
    }
    return 0;
}

} // namespace

int GetGoldRoom(int force)
{
    const CDistrict* corps = RulerCorps(force);
    if (corps == nullptr) {
        return 0;
    }
    // Rounded down to whole steps of 500: space for 1730 gives 1500, and below 500 gives 0.
    return std::max(0, P(363) - corps->GetGold()) / 500 * 500;
}

int GetFoodRoom(int force)
{
    const CForce* f = GetForce(force);
    const CDistrict* corps = RulerCorps(force);
    if (f == nullptr || corps == nullptr) {
        return 0;
    }
    // The cap follows the upkeep of all the force's troops, but the food counted against it is the
    // ruler's district's alone. The result can be negative when the stock exceeds the cap; callers
    // here drop amounts below 1.
    const int64_t upkeep = int64_t(f->GetTotalTroops()) * GetFoodUpkeepRate(force, 0, 0) / 100;
    const int64_t cap = std::min<int64_t>(P(67), int64_t(P(368)) * upkeep / 100);
    return int((cap - corps->GetFood()) / 500 * 500);
}

int GetTroopsRoom(int force)
{
    const CForce* f = GetForce(force);
    return f == nullptr ? 0 : std::max(0, 1'000'000 - f->GetTotalTroops()) / 500 * 500;
}

int ContainsPair(const int* values, int count, int kind, int value, const int* kinds)
{
    if (values == nullptr || kinds == nullptr) {
        return 0;
    }
    for (int i = 0; i < count; ++i) {
        if (kinds[i] == kind && values[i] == value) {
            return 1;
        }
    }
    return 0;
}

int BuildNegotiationProposal(const int* refusedValues, const int* candidates, int requester, int envoy, int requestKind,
                             int candidateCount, int* target, const int* refusedKinds, int refusedCount,
                             NegotiationBid* out)
{
    const CForce* r = GetForce(requester);
    // Candidates must be null exactly when their count is 0, which makes reading the first one
    // valid later. A negative count with a list would pass that comparison, hence its own test.
    if (out == nullptr || target == nullptr || r == nullptr || !r->IsValid() || GetPerson(envoy) == nullptr ||
        (candidates == nullptr) != (candidateCount == 0) || candidateCount < 0 ||
        (refusedCount > 0 && (refusedKinds == nullptr || refusedValues == nullptr))) {
        return 0;
    }
    // A valid target from the caller is kept. A derived one is written back and stays there even
    // if no proposal follows.
    if (GetForce(*target) == nullptr) {
        *target = DeriveTarget(requestKind, candidates);
    }
    const CForce* t = GetForce(*target);
    if (t == nullptr || !t->IsValid()) {
        return 0;
    }
    out->requestKind = requestKind;
    bool tooSmall = false;
    if (!SetRequestValue(requestKind, candidates, requester, *target, &out->requestValue, &tooSmall)) {
        return 0;
    }
    const int ratings[2] = {RateForceFame(requester), RateForceFame(*target)};
    // Without candidates there is still one pass, using the value SetRequestValue chose.
    const int values = std::max(1, candidateCount);
    for (int i = 0; i < values; ++i) {
        if (i > 0) {
            out->requestValue = candidates[i];
            // The mark belongs to the first value only; left set, it would skip every later
            // candidate.
            tooSmall = false;
        }
        if (tooSmall) {
            continue;
        }
        const int found = TryRequestValue(requester, *target, envoy, requestKind, out->requestValue, refusedKinds,
                                          refusedValues, refusedCount, ratings, out);
        if (found == 1) {
            return 1;
        }
        // Giving up is final even with candidates left, whereas 0 moves on to the next value.
        if (found == -1) {
            return 0;
        }
    }
    out->requestValue = -1;
    return 0;
}
