/*
 * Works out what two forces can ask of or offer each other, how likely the other side is to agree,
 * and what a treaty changes once made. The Collect and Can functions set the limits that
 * CheckNegotiationTerm applies to one chosen term. CalcNegotiationChance prices both halves of a
 * deal, turns the difference into a balance and adds fame, envoy and relations, and
 * RollNegotiationSuccess rolls against that. The Conclude and Cancel functions write the month
 * counters on both sides, then drop the requests and orders that clash. The order of giver and
 * receiver parameters differs between functions, so check it at each call.
 */
#include "world/rules/negotiation.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

#include "platform/err_log_file.h"
#include "world/adjust_param.h"
#include "world/game_data.h"
#include "world/hisaku_ids.h"
#include "world/random.h"
#include "world/rules/city_capture.h"
#include "world/rules/command_rules.h"
#include "world/rules/rule_notice.h"
#include "world/rules/succession.h"
#include "world/sort.h"
#include "world/world_links.h"

namespace {

int P(int index)
{
    return GetAdjustParamValue(index);
}

// Folds a missing and an invalid force into one null result, so callers have a single pointer to
// test.
CForce* ValidForce(int index)
{
    CForce* f = GetForce(index);
    return f != nullptr && f->IsValid() ? f : nullptr;
}

// Takes null so that a ValidForce result can be passed straight in. A non-null district therefore
// also proves the force is non-null, and several callers below rely on this by testing the
// district alone.
CDistrict* RulerDistrict(const CForce* f)
{
    return f == nullptr ? nullptr : GetDistrict(f->GetRulerDistrictIndex());
}

// The -1 test keeps "no force" from matching a city whose force index is also -1. A city that
// GetCity cannot find counts as not owned.
bool OwnsCity(int force, int city)
{
    const CCity* c = GetCity(city);
    return c != nullptr && force != -1 && c->GetForceIndex() == force;
}

int CountCitiesOf(int force)
{
    const CForce* f = ValidForce(force);
    return f == nullptr ? 0 : f->CountCities();
}

std::vector<int> CitiesOf(int force)
{
    std::vector<int> cities;
    for (int c = 0; c < kCityCount; ++c) {
        if (OwnsCity(force, c)) {
            cities.push_back(c);
        }
    }
    return cities;
}

// A captive keeps the index of its own force (owner) while staying in a city of the holder, so
// both are tested. The function works in one direction; ConcludeAlliance calls it twice with the
// sides swapped.
void SendCaptivesHome(int owner, int holder)
{
    for (int id = 0; id < kPersonCount; ++id) {
        const CPerson* p = GetPerson(id);
        if (p != nullptr && p->IsCaptive() && p->GetForceIndex() == owner &&
            OwnsCity(holder, GetLivingPersonCityIndex(id))) {
            ReturnPersonToForce(id, 0);
        }
    }
}

// Closes the requests that ask one side to take a city of the other; the asked force pays fame.
void CloseCrossRequests(int a, int b)
{
    for (int f = 0; f < kForceCount; ++f) {
        CForce* requester = ValidForce(f);
        if (requester == nullptr) {
            continue;
        }
        const int asked = requester->GetRequestAddressee();
        const int target = requester->GetRequestTarget();
        // Both directions count: a was asked to take a city of b, or b was asked to take a city of
        // a. The requester may be a third force.
        if (!((asked == a && OwnsCity(b, target)) || (asked == b && OwnsCity(a, target)))) {
            continue;
        }
        requester->CloseRequest(0, false);
        CForce* askedForce = GetForce(asked);
        if (askedForce == nullptr) {
            continue;
        }
        // The loss is measured from the fame before and after instead of being read from the
        // parameter, so the notice shows the real drop and stays silent when fame did not fall.
        const int before = askedForce->GetFame();
        const int after = askedForce->AddFame(P(303), false);
        if (after < before) {
            PlayRuleSe(askedForce->IsPlayer() ? 16 : 13);
            ShowRuleNotice(10788, {askedForce, requester}, {before - after});
        }
    }
}

// Covers the requests the two sides made themselves: one is closed when its target is a city of
// the other side, whoever it was addressed to. CloseCrossRequests looks at the addressee instead.
void CloseOwnRequests(int a, int b, int quiet)
{
    CForce* fa = GetForce(a);
    CForce* fb = GetForce(b);
    if (fa != nullptr && OwnsCity(b, fa->GetRequestTarget())) {
        fa->CloseRequest(0, quiet == 0);
    }
    if (fb != nullptr && OwnsCity(a, fb->GetRequestTarget())) {
        fb->CloseRequest(0, quiet == 0);
    }
}

// One call for each direction: the cities of one side, with the other force as the single target.
// The reason is 1 when an alliance is made and 2 for a ceasefire.
void CancelOrdersBetween(int a, int b, int reason, int quiet)
{
    const std::vector<int> citiesA = CitiesOf(a);
    const std::vector<int> citiesB = CitiesOf(b);
    CancelDistrictOrders(citiesA.data(), int(citiesA.size()), &b, 1, reason, quiet);
    CancelDistrictOrders(citiesB.data(), int(citiesB.size()), &a, 1, reason, quiet);
}

// The gap lowers the negotiation chance, so the 0 returned for a missing person means no penalty.
int Compat(int a, int b)
{
    const CPerson* pa = GetPerson(a);
    const CPerson* pb = GetPerson(b);
    return pa == nullptr || pb == nullptr ? 0 : GetCompatibilityGap(pa->GetCompatibility(), pb->GetCompatibility());
}

} // namespace

// Rates a force's fame against the average of the valid forces, in steps of their mean absolute
// deviation, within 25 to 75. With fames 100, 200 and 300 the mean is 200 and the spread 200 / 3 =
// 66, so the force with 300 gets 50 + 1000 / 66 = 65 and the one with 100 gets 35.
int RateForceFame(int force)
{
    long long sum = 0;
    int n = 0;
    for (int f = 0; f < kForceCount; ++f) {
        if (ValidForce(f) != nullptr) {
            sum += GetForce(f)->GetFame();
            ++n;
        }
    }
    if (n == 0) {
        return 0;
    }
    const CForce* own = ValidForce(force);
    if (own == nullptr) {
        return 25;
    }
    const long long mean = sum / n;
    long long spread = 0;
    for (int f = 0; f < kForceCount; ++f) {
        if (ValidForce(f) != nullptr) {
            spread += std::llabs(GetForce(f)->GetFame() - mean);
        }
    }
    spread /= n;
    // Guards the division below. The spread is 0 when the fames are equal, and also when the
    // deviations add up to less than the number of forces.
    if (spread == 0) {
        return 50;
    }
    const long long rate = 50 + (5 * own->GetFame() - 5 * mean) * 2 / spread;
    return int(std::clamp<long long>(rate, 25, 75));
}

// Gives the ruler's own grade, but lifts a grade below 1 to 1 when someone serving the force holds
// rank index 3. The loop condition skips the scan for higher grades and ends it at the first such
// person.
int GetForceRulerGrade(int force)
{
    const CForce* f = ValidForce(force);
    const CPerson* ruler = f == nullptr ? nullptr : GetPerson(f->GetRulerId());
    if (ruler == nullptr) {
        return 0;
    }
    int grade = ruler->GetGrade();
    for (int id = 0; id < kPersonCount && grade < 1; ++id) {
        const CPerson* p = GetPerson(id);
        if (p != nullptr && p->IsServing() && p->GetForceIndex() == force && p->GetRankIndex() == 3) {
            grade = 1;
        }
    }
    return grade;
}

// Tests whether talks can start at all, before a term is chosen. The first failed test sets the
// reason, so the order of the tests decides which refusal is reported when several apply. The
// reason pointer must not be null here, unlike in CheckNegotiationTerm.
int CanOpenNegotiation(int us, int them, int envoyId, int* reason)
{
    const CForce* ours = GetForce(us);
    const CForce* theirs = GetForce(them);
    auto fail = [&](int code) {
        *reason = code;
        return 0;
    };
    if (ours == nullptr || theirs == nullptr) {
        return fail(1);
    }
    const CPerson* theirRuler = GetPerson(theirs->GetRulerId());
    if (theirRuler != nullptr && theirRuler->DislikesPerson(ours->GetRulerId())) {
        return fail(1);
    }
    // An envoy of -1 skips this test, so the check can run before an envoy is picked.
    if (theirRuler != nullptr && envoyId != -1 && theirRuler->DislikesPerson(envoyId)) {
        return fail(15);
    }
    // The refusal months count down at every month start: the force refuses while any are left.
    if (ours->IsPlayer() && theirs->GetRefusalMonths() > 0) {
        return fail(2);
    }
    if (OwnsCity(them, ours->GetRequestTarget())) {
        return fail(5);
    }
    // The previous test covered our own request against them. This one covers requests addressed
    // to us by other forces that aim at one of their cities.
    for (int f = 0; f < kForceCount; ++f) {
        const CForce* other = ValidForce(f);
        if (other != nullptr && other->GetRequestAddressee() == us && OwnsCity(them, other->GetRequestTarget())) {
            return fail(6);
        }
    }
    // Talks are closed between the coalition's target and a member of the coalition, whichever of
    // the two is proposing.
    const int target = GetGameData()->GetCoalitionTarget();
    if (target == us && theirs->IsCoalitionMember()) {
        return fail(7);
    }
    if (target == them && ours->IsCoalitionMember()) {
        return fail(8);
    }
    *reason = 0;
    return 1;
}

// The giver's ruler district keeps a reserve, a percentage of the rest can be demanded, and an
// alliance between the two switches to a different percentage. The result is cut to steps of 500:
// with a rate of 50 and 3300 gold above the reserve, 1650 becomes 1500. Gold below the reserve
// gives 0.
int CollectDemandableGold(int giver, int receiver)
{
    const CForce* g = ValidForce(giver);
    const CDistrict* d = RulerDistrict(g);
    if (d == nullptr) {
        return 0;
    }
    const CForce* r = GetForce(receiver);
    const long long rate = P(r != nullptr && r->GetAllianceMonths(giver) > 0 ? 366 : 365);
    const long long amount = rate * (d->GetGold() - P(362)) / 100 / 500 * 500;
    return int(std::max<long long>(amount, 0));
}

// Like the gold version, but the reserve is a percentage of the force's food upkeep, so it grows
// with its troops.
int CollectDemandableFood(int giver, int receiver)
{
    const CForce* g = ValidForce(giver);
    const CDistrict* d = RulerDistrict(g);
    if (d == nullptr) {
        return 0;
    }
    const CForce* r = GetForce(receiver);
    const long long rate = P(r != nullptr && r->GetAllianceMonths(giver) > 0 ? 366 : 365);
    const long long upkeep = static_cast<long long>(g->GetTotalTroops()) * GetFoodUpkeepRate(giver, 0, 0) / 100;
    const long long spare = d->GetFood() - P(367) * upkeep / 100;
    // One division does both the percentage and the cut to steps of 500: 33000 spare at a rate of
    // 50 gives 1650000 / 50000 = 33, so 16500.
    return int(std::max<long long>(spare, 0) * rate / 50000 * 500);
}

// Lists the people of owner held in the holder's cities, in id order. A null out just counts them;
// otherwise it needs room for kPersonCount ids.
int CollectCaptivesHeldBy(int owner, int holder, int* out)
{
    int n = 0;
    for (int id = 0; id < kPersonCount; ++id) {
        const CPerson* p = GetPerson(id);
        if (p != nullptr && p->IsCaptive() && p->GetForceIndex() == owner && owner != -1 &&
            OwnsCity(holder, GetLivingPersonCityIndex(id))) {
            if (out != nullptr) {
                out[n] = id;
            }
            ++n;
        }
    }
    return n;
}

// Items that cannot be looked up are entered as -1 and counted, so the result may exceed the
// number of items owned. Callers have to skip those entries, as the treasure case of
// CheckNegotiationTerm does.
int CollectItemsOwnedByForce(int* out, int force)
{
    int n = 0;
    for (int i = 0; i < 300; ++i) {
        const CItem* item = GetItem(i);
        if (item == nullptr) {
            if (out != nullptr) {
                out[n] = -1;
            }
            ++n;
        } else if (item->IsValid() && item->IsOwnedByForce(force)) {
            if (out != nullptr) {
                out[n] = i;
            }
            ++n;
        }
    }
    return n;
}

// The giver must have no running alliance, not even with the receiver, and must then also meet the
// conditions for a ceasefire. Note that the two functions take giver and receiver in opposite
// order.
int CanConcludeAllianceWith(int receiver, int giver, int* reason)
{
    const CForce* g = ValidForce(giver);
    if (g == nullptr) {
        return 1;
    }
    for (int f = 0; f < kForceCount; ++f) {
        if (f != giver && g->GetAllianceMonths(f) > 0) {
            *reason = 3;
            return 0;
        }
    }
    return CanConcludeCeaseFireWith(giver, receiver, reason);
}

// The giver agrees to peace with the receiver if it still borders some other hostile force, and if
// no open request ties it to an attack on the receiver's cities.
int CanConcludeCeaseFireWith(int giver, int receiver, int* reason)
{
    const CForce* g = ValidForce(giver);
    if (g == nullptr) {
        return 1;
    }
    bool hostileNeighbour = false;
    for (int f = 0; f < kForceCount && !hostileNeighbour; ++f) {
        hostileNeighbour = f != receiver && f != giver && ValidForce(f) != nullptr && AreForcesAdjacent(f, giver) &&
                           AreForcesHostileEitherWay(f, giver);
    }
    if (!hostileNeighbour) {
        *reason = 4;
        return 0;
    }
    // When both request conflicts apply, reason 6 is reported here, while CanOpenNegotiation
    // reports 5, because the two functions test them in opposite order.
    for (int f = 0; f < kForceCount; ++f) {
        const CForce* other = ValidForce(f);
        if (other != nullptr && other->GetRequestAddressee() == giver &&
            OwnsCity(receiver, other->GetRequestTarget())) {
            *reason = 6;
            return 0;
        }
    }
    if (OwnsCity(receiver, g->GetRequestTarget())) {
        *reason = 5;
        return 0;
    }
    *reason = 0;
    return 1;
}

// The adviser needs strictly more fame than the target and enough troops, wounded included, in its
// cities that border the target. An alliance or ceasefire between them blocks the advice with the
// same reason as too few troops.
int CanAdviseSurrender(int adviser, int target, int* reason)
{
    const CForce* v = ValidForce(adviser);
    const CForce* t = ValidForce(target);
    if (v == nullptr || t == nullptr) {
        return 1;
    }
    if (t->GetFame() >= v->GetFame()) {
        *reason = 12;
        return 0;
    }
    long long near = 0;
    for (int c = 0; c < kCityCount; ++c) {
        const CCity* city = GetCity(c);
        if (city->GetForceIndex() == adviser && city->IsNeighborOfForce(target)) {
            near += city->GetTroops() + city->GetWounded();
        }
    }
    // A target with 8000 troops must be faced by 40000 at ruler grade 0 and by 56000 at grade 1.
    // The floor of 5000 keeps the need at 25000 or more for grade 0, however weak the target is.
    const long long need =
        static_cast<long long>(std::max(t->GetTotalTroops(), 5000)) * (2 * GetForceRulerGrade(target) + 5);
    if (near < need || v->GetAllianceMonths(target) > 0 || v->GetCeasefireMonths(target) > 0) {
        *reason = 13;
        return 0;
    }
    *reason = 0;
    return 1;
}

// The verdict goes to ok, while the return value tells how much or how many could be given, or 0
// for terms without an amount. The goods cases leave the reason untouched on success, so read it
// when ok is 0. A null reason is allowed.
int CheckNegotiationTerm(int giver, int kind, int* ok, int receiver, int x, int* reason)
{
    *ok = 1;
    int dummy = 0;
    int* why = reason == nullptr ? &dummy : reason;
    // The available amount is returned even when x exceeds it, so the caller still learns the
    // limit.
    auto amountCheck = [&](int available) {
        if (available < x) {
            *ok = 0;
            *why = 14;
        }
        return available;
    };
    switch (kind) {
    case kNegoNone:
        return 0; // nothing asked: a gift is always possible
    case kNegoGold:
        return amountCheck(CollectDemandableGold(giver, receiver));
    case kNegoFood:
        return amountCheck(CollectDemandableFood(giver, receiver));
    // Item 178 and the -1 entries are neither counted nor accepted, so n is the number of items
    // that can be traded.
    case kNegoTreasure: {
        std::array<int, 300> items{};
        int n = 0;
        bool found = false;
        const int total = CollectItemsOwnedByForce(items.data(), giver);
        for (int i = 0; i < total; ++i) {
            if (items[size_t(i)] != 178 && items[size_t(i)] != -1) {
                ++n;
                found = found || items[size_t(i)] == x;
            }
        }
        if (!found) {
            *ok = 0;
            *why = 14;
        }
        return n;
    }
    // The owner is the receiver and the holder is the giver: a force can ask for its own people
    // back, not for captives taken from a third force.
    case kNegoCaptive: {
        std::vector<int> ids(kPersonCount);
        const int n = CollectCaptivesHeldBy(receiver, giver, ids.data());
        if (std::find(ids.begin(), ids.begin() + n, x) == ids.begin() + n) {
            *ok = 0;
            *why = 14;
        }
        return n;
    }
    case kNegoAlliance:
        *ok = CanConcludeAllianceWith(receiver, giver, why);
        return 0;
    case kNegoCeaseFire:
        *ok = CanConcludeCeaseFireWith(giver, receiver, why);
        return 0;
    // The receiver acts as the adviser, and the giver is the force that would surrender.
    case kNegoSurrender:
        *ok = CanAdviseSurrender(receiver, giver, why);
        return 0;
    case kNegoTroops:
        return amountCheck(CollectDemandableTroops(receiver, giver));
    case kNegoTechnique:
    case kNegoHisaku: {
        // The list holds either up to 22 technique kinds or up to 20 plans, so 40 entries are
        // enough for both.
        std::array<int, 40> list{};
        const int n = kind == kNegoTechnique ? CollectTeachableTechniqueKinds(receiver, giver, list.data())
                                             : CollectGiftableHisaku(receiver, giver, list.data());
        if (std::find(list.begin(), list.begin() + n, x) == list.begin() + n) {
            *ok = 0;
            *why = 14;
        }
        return n;
    }
    case kNegoAttackRequest:
        *ok = CanRequestAttackSupport(giver, why, receiver, x);
        return 0;
    default:
        LogLine("negotiation: unknown term kind refused\n");
        *ok = 0;
        *why = 14;
        return 0;
    }
}

// The receiver must have kHisakuTrade active, and a neighbouring giver must have at least 12
// months of alliance left. The troops come from the city where the giver's ruler is.
int CollectDemandableTroops(int receiver, int giver)
{
    const CForce* r = ValidForce(receiver);
    const CForce* g = ValidForce(giver);
    if (r == nullptr || g == nullptr || r->GetActiveHisaku() != kHisakuTrade) {
        return 0;
    }
    if (AreForcesAdjacent(receiver, giver) && r->GetAllianceMonths(giver) < 12) {
        return 0;
    }
    const CCity* city = GetCity(GetLivingPersonCityIndex(g->GetRulerId()));
    if (city == nullptr) {
        return 0;
    }
    // The ruler's city keeps as many troops as the strongest adjacent city that is not the giver's
    // own. With 30000 troops against 12300 next door, 17700 are spare, which gives 17500 if the
    // cap allows it.
    int most = 0;
    for (int s = 0; s < 6; ++s) {
        const CCity* next = GetCity(city->GetAdjacentId(s));
        if (next != nullptr && next->GetForceIndex() != giver) {
            most = std::max(most, next->GetTroops());
        }
    }
    const int spare = std::min(city->GetTroops() - most, P(364));
    return std::max(spare, 0) / 500 * 500;
}

// Leaves out item 178, as the treasure term does, so out needs room for at most 299 ids.
int CollectGiftableItems(int giver, int* out)
{
    int n = 0;
    for (int i = 0; i < 300; ++i) {
        const CItem* item = GetItem(i);
        if (i != 178 && item->IsValid() && item->IsOwnedByForce(giver)) {
            out[n++] = i;
        }
    }
    return n;
}

int CollectTeachableTechniqueKinds(int receiver, int giver, int* out)
{
    const CForce* r = ValidForce(receiver);
    const CForce* g = ValidForce(giver);
    if (r == nullptr || g == nullptr || r->GetActiveHisaku() != kHisakuTrade) {
        return 0;
    }
    int n = 0;
    for (int k = 0; k < 22; ++k) {
        const int level = r->GetTechnologyLevel(k);
        // The level the receiver would reach must lie below the giver's own cap. With the receiver
        // at 2 and the giver at 3, the kind qualifies if the giver's cap is 4 but not if it is 3.
        if (level < r->GetTechnologyCap(k) && level < g->GetTechnologyLevel(k) && level < g->GetTechnologyCap(k) - 1) {
            out[n++] = k;
        }
    }
    return n;
}

int CollectGiftableHisaku(int receiver, int giver, int* out)
{
    const CForce* r = ValidForce(receiver);
    const CForce* g = ValidForce(giver);
    if (r == nullptr || g == nullptr || r->GetActiveHisaku() != kHisakuTrade) {
        return 0;
    }
    // The same condition as in CollectDemandableTroops, written the other way round: a neighbour
    // needs 12 or more months of alliance, a distant force needs none.
    if (!(r->GetAllianceMonths(giver) > 11 || !AreForcesAdjacent(receiver, giver))) {
        return 0;
    }
    int n = 0;
    for (int plan = 0; plan < 20; ++plan) {
        if (g->HasHisaku(plan) && CanForceDevelopHisaku(giver, plan) != 0) {
            out[n++] = plan;
        }
    }
    return n;
}

// Tests in turn the asked force's food, its ties to another requester, its ability to reach the
// city, and whether the city is already the target of a request. As elsewhere, the first failure
// gives the reason.
int CanRequestAttackSupport(int asked, int* reason, int requester, int city)
{
    const CForce* a = ValidForce(asked);
    const CForce* q = ValidForce(requester);
    if (a == nullptr || q == nullptr) {
        return 1;
    }
    const CDistrict* d = RulerDistrict(a);
    if (d == nullptr || d->GetFood() <= 9999) {
        *reason = 9;
        return 0;
    }
    if (a->GetRequestAddressee() != -1 && a->GetRequestAddressee() != requester) {
        *reason = 10;
        return 0;
    }
    // Without an alliance, or when the requester owns the city, able stays false. Otherwise one
    // city of the asked force is enough, if it has two or more serving persons, at least 10000
    // troops, no hostile facility nearby, and the target within its attack range.
    bool able = false;
    if (a->GetAllianceMonths(requester) > 0 && !OwnsCity(requester, city)) {
        for (int c = 0; c < kCityCount && !able; ++c) {
            const CCity* from = GetCity(c);
            if (!OwnsCity(asked, c) || from->HasHostileHisakuFacilityNearby() ||
                from->GetPersonCount(kCityListServing) <= 1 || from->GetTroops() <= 9999) {
                continue;
            }
            std::array<int, kCityCount> targets{};
            const int n = CollectAttackableCities(c, targets.data());
            able = std::find(targets.begin(), targets.begin() + n, city) != targets.begin() + n;
        }
    }
    if (!able) {
        *reason = 11;
        return 0;
    }
    for (int f = 0; f < kForceCount; ++f) {
        const CForce* other = ValidForce(f);
        if (other != nullptr && other->GetRequestAddressee() == asked && other->GetRequestTarget() == city) {
            *reason = 5;
            return 0;
        }
    }
    // The requester's own running request blocks the city too, even when it was addressed to a
    // different force.
    if (q->GetRequestTarget() == city) {
        *reason = 5;
        return 0;
    }
    *reason = 0;
    return 1;
}

// Needs at least one of the three slots to be free (-1). The plan now being developed is left out,
// and while a development runs the list stops after its first entry.
int CollectDevelopableHisakuOfForce(int force, int* out)
{
    const CForce* f = ValidForce(force);
    if (f == nullptr) {
        return 0;
    }
    bool freeSlot = false;
    for (int s = 0; s < 3; ++s) {
        freeSlot = freeSlot || f->GetHisakuSlot(s) == -1;
    }
    if (!freeSlot) {
        return 0;
    }
    const CActionUnit* development = GetActionUnit(f->GetDevelopmentLink());
    const int developing = development == nullptr ? -1 : development->GetTarget();
    int n = 0;
    for (int plan = 0; plan < 20; ++plan) {
        if (!f->HasHisaku(plan) && plan != developing) {
            out[n++] = plan;
            if (development != nullptr) {
                break;
            }
        }
    }
    return n;
}

// A kind already under research is left out, so CalcNegotiationChance returns 0 when that kind is
// offered.
int CollectResearchableTechniqueKinds(int* out, int force)
{
    const CForce* f = ValidForce(force);
    if (f == nullptr) {
        return 0;
    }
    int n = 0;
    for (int k = 0; k < 22; ++k) {
        if (f->GetTechnologyLevel(k) < f->GetTechnologyCap(k) && !f->IsResearchingTechnology(k)) {
            out[n++] = k;
        }
    }
    return n;
}

// Lists cities that border both forces and belong to neither, at most 40, so out needs that much
// room. The source's current target is skipped while its request still has months to run.
int CollectRequestCities(int source, int target, int* out)
{
    const CForce* s = ValidForce(source);
    if (s == nullptr || ValidForce(target) == nullptr || out == nullptr) {
        return 0;
    }
    const int running = s->GetRequestMonths() > 0 ? s->GetRequestTarget() : -1;
    int n = 0;
    for (int c = 0; c < kCityCount && n < 40; ++c) {
        const CCity* city = GetCity(c);
        if (city == nullptr || city->GetDistrict() == nullptr || c == running) {
            continue;
        }
        const int owner = city->GetForceIndex();
        if (owner != source && owner != target && city->IsNeighborOfForce(source) && city->IsNeighborOfForce(target)) {
            out[n++] = c;
        }
    }
    return n;
}

bool CanDemandTroops(int force)
{
    const CForce* f = ValidForce(force);
    const CDistrict* d = RulerDistrict(f);
    const CCity* city = f == nullptr ? nullptr : GetCity(GetLivingPersonCityIndex(f->GetRulerId()));
    if (d == nullptr || city == nullptr || f->GetActiveHisaku() != kHisakuTrade) {
        return false;
    }
    const int upkeep = CalcFoodUpkeep(false, f->GetTotalTroops(), force, 0);
    // The ruler district's food must exceed the upkeep, and the ruler's city must have room for
    // P(481) more troops below the limit of 1000000.
    return d->GetFood() > upkeep && city->GetTroops() <= 1'000'000 - P(481);
}

// Compares the upkeep with the income of the force's districts over P(360) periods plus the food
// in stock. Income is summed over its districts, but the stock counted is that of the ruler's
// district.
bool IsForceShortOfFood(int force)
{
    const CForce* f = ValidForce(force);
    const CDistrict* d = RulerDistrict(f);
    if (d == nullptr || f->GetActiveHisaku() != kHisakuTrade) {
        return false;
    }
    long long income = 0;
    int count = 0;
    CDistrict* const* list = f->GetDistricts(&count);
    for (int i = 0; i < count; ++i) {
        income += list[i]->GetFoodIncome();
    }
    const long long need = static_cast<long long>(f->GetTotalTroops()) * GetFoodUpkeepRate(force, 0, 0) / 100;
    return need - income * P(360) - d->GetFood() > 0;
}

bool IsForceShortOfGold(int force)
{
    const CForce* f = ValidForce(force);
    const CDistrict* d = RulerDistrict(f);
    if (d == nullptr || f->GetActiveHisaku() != kHisakuTrade) {
        return false;
    }
    // The same comparison as for food, with a fixed need instead of the upkeep. A negative balance
    // makes the shortage larger.
    return P(361) - static_cast<long long>(f->GetGoldBalance()) * P(360) - d->GetGold() > 0;
}

// Turns a term into one scale on which gold counts one to one, so that unlike goods can be weighed
// against each other in CalcOfferBalance.
int EvaluateNegotiationTerm(int proposer, int other, int kind, int x)
{
    const CForce* p = GetForce(proposer);
    const CForce* o = GetForce(other);
    switch (kind) {
    case kNegoGold:
        return x;
    case kNegoFood:
        return x * P(343) / 10;
    case kNegoTroops:
        return x * P(347) / 10;
    case kNegoTreasure: {
        const CItem* item = GetItem(x);
        const int v = item == nullptr ? 0 : item->GetWorth();
        // Worth counts squared, so an item of worth 20 is valued four times as high as one of
        // worth 10.
        return v * v * P(344);
    }
    case kNegoCaptive: {
        const CPerson* c = GetPerson(x);
        if (c == nullptr) {
            return 0;
        }
        // Kinship is measured to the ruler of the other force. A captive with an ability total of
        // 300, degree 3 and a best ability of 95 scores 300 + 200 + 150 = 650 before the weight.
        const int ruler = o == nullptr ? -1 : o->GetRulerId();
        int total = c->GetAbilityTotal();
        const int degree = GetKinshipDegree(x, ruler, 1);
        total += degree == 3 || degree == 4 ? 200 : 0;
        total += c->GetMaxAbility() > 90 ? 150 : 0;
        total += degree == 2 ? 180 : 0;
        return total * P(345);
    }
    case kNegoTechnique: {
        const int level = p == nullptr ? 0 : p->GetTechnologyLevel(x);
        // The level is that of the proposer, and the division truncates: level 3 gives 9 / 2 + 1 =
        // 5, and level 0 still gives 1.
        return P(346) * (level * level / 2 + 1);
    }
    case kNegoHisaku:
        return P(348) * GetHisakuCost(x);
    case kNegoAlliance: {
        // The city difference is squared but keeps its sign: three more cities on the other side
        // add 9 times P(350), three fewer take off the same. The result cannot fall below half of
        // P(349).
        const int d = CountCitiesOf(other) - CountCitiesOf(proposer);
        return std::max(P(349) + P(350) * d * std::abs(d), P(349) / 2);
    }
    case kNegoAttackRequest:
        return GetCity(x) != nullptr ? P(351) : 0;
    case kNegoCeaseFire:
        return P(353) + CountCitiesOf(other) * P(354);
    default:
        return 1;
    }
}

int EvaluateNegotiationSubject(int proposer, int other, int kind, int x, int termKind, int termAmount)
{
    if (kind != kNegoNone) {
        return EvaluateNegotiationTerm(proposer, other, kind, x);
    }
    // Nothing asked: the term is priced as a demand on `other` (the force that answers, as in the
    // chance: proposer first, then the other side), limited by what its ruler district could
    // give, and scaled by the proposer's technique 16 like the offer balance.
    const CForce* p = GetForce(proposer);
    const CDistrict* od = RulerDistrict(GetForce(other));
    const long long w = p == nullptr ? 0 : p->GetTechnologyLevel(16);
    long long h = 0;
    const int v = termAmount;
    switch (termKind) {
    case kNegoGold:
        // An amount above P(379) percent of the gold in the other ruler's district adds nothing
        // more. Food and troops below are limited in the same way.
        h = od == nullptr ? 0 : std::min<long long>(v, static_cast<long long>(P(379)) * od->GetGold() / 100);
        break;
    case kNegoFood:
        h = od == nullptr ? 0
                          : std::min<long long>(v, static_cast<long long>(P(380)) * od->GetFood() / 100) * P(343) / 10;
        break;
    case kNegoTreasure: {
        const CItem* item = GetItem(v);
        // The share is taken before squaring, so it weighs twice: at 50 percent an item of worth
        // 20 counts as 10, which gives 100 instead of 400 before the weight.
        const long long t = item == nullptr ? 0 : P(381) * item->GetWorth() / 100;
        h = t * t * P(344);
        break;
    }
    case kNegoCaptive: {
        const CPerson* c = GetPerson(v);
        if (c != nullptr) {
            const CForce* o = GetForce(other);
            const int degree = GetKinshipDegree(v, o == nullptr ? -1 : o->GetRulerId(), 1);
            long long total = c->GetAbilityTotal();
            total += degree == 3 || degree == 4 ? 200 : 0;
            total += c->GetMaxAbility() >= 90 ? 150 : 0;
            total += degree == 2 ? 180 : 0;
            h = total * P(345) * P(382) / 100; // the plain worth, then its share
        }
        break;
    }
    case kNegoTechnique: {
        const long long level = p == nullptr ? 0 : p->GetTechnologyLevel(v);
        h = static_cast<long long>(P(383)) * P(346) * (level * level / 2 + 1) / 100;
        break;
    }
    case kNegoTroops:
        h = od == nullptr ? 0
                          : std::min<long long>(v, static_cast<long long>(P(384)) * od->GetTotalTroops(false) / 100) *
                                P(347) / 10;
        break;
    case kNegoHisaku:
        h = static_cast<long long>(P(385)) * P(348) * GetHisakuCost(v) / 100;
        break;
    default: // treaties and requests are not goods the other side could be short of
        h = 0;
        break;
    }
    // Technique 16 at level 2 leaves the worth unchanged, since (2 + 8) / 10 is 1; level 0 takes a
    // fifth off. P(355) then applies as a percentage.
    return int(static_cast<long long>(P(355)) * (h * (w + 8) / 10) / 100);
}

// Here s is the worth of what we ask and t the worth of what we offer. The gap is taken relative
// to the scaled offer and limited to -100 to 100.
int CalcOfferBalance(int ourForce, int theirForce, int subject, int s, int t)
{
    (void)theirForce;
    const CForce* p = GetForce(ourForce);
    const long long w = p == nullptr ? 0 : p->GetTechnologyLevel(16);
    long long tp = (w + 8) * t / 10 * P(355) / 100;
    // An offer of -1 would make the divisor tp + 1 zero.
    if (tp == -1) {
        tp = 1;
    }
    const long long k = subject != 0 ? P(356) : P(482);
    // The factor of a million keeps precision through the integer division. With a scaled offer of
    // 199, an asked worth of 99 and k at 100, the balance is 100 * 100 / 200 = 50. With no offer
    // the divisor is 1, so the balance soon drops to -100.
    long long balance = (tp - s) * k * 1'000'000 / (tp + 1 == 0 ? 1 : tp + 1) / 1'000'000;
    balance = std::clamp<long long>(balance, -100, 100);
    // When nothing is asked, the balance is at least 1, so a gift cannot count against the giver.
    if (subject == 0) {
        balance = std::max<long long>(balance, 1);
    }
    return int(balance);
}

// Returns a percentage from 0 to 100. Nothing asked and nothing offered gives 0, a plain gift
// gives 100, and the remaining cases are weighed. Null ratings are computed here with
// RateForceFame.
int CalcNegotiationChance(int ourForce, int envoyId, int theirForce, int subject, int subjectAmount, int termKind,
                          int termAmount, const int* ourRating, const int* theirRating)
{
    const CPerson* envoy = GetPerson(envoyId);
    const CForce* p = ValidForce(ourForce);
    const CForce* o = ValidForce(theirForce);
    if (envoy == nullptr || p == nullptr || o == nullptr) {
        return 0;
    }
    if (subject == 0 && termKind == 0) {
        return 0;
    }
    if (subject == 0) {
        return 100;
    }
    // A plan or technique counts as an offer if the other force could develop or research it now;
    // otherwise the whole proposal fails.
    if (termKind == kNegoHisaku || termKind == kNegoTechnique) {
        std::array<int, 22> list{};
        const int n = termKind == kNegoHisaku ? CollectDevelopableHisakuOfForce(theirForce, list.data())
                                              : CollectResearchableTechniqueKinds(list.data(), theirForce);
        if (std::find(list.begin(), list.begin() + n, termAmount) == list.begin() + n) {
            return 0;
        }
    }
    const int rP = ourRating != nullptr ? *ourRating : RateForceFame(ourForce);
    const int rO = theirRating != nullptr ? *theirRating : RateForceFame(theirForce);
    // Technique 21 adds 4 points per level, and the raised rating stops at 85. Ratings of 50 with
    // level 3 against 40 give (62 - 40) / 2 = 11.
    const int fame = (std::min(rP + 4 * p->GetTechnologyLevel(21), 85) - rO) / 2;
    // Politics counts squared: 80 gives 64 - 40 = 24, while 50 gives 25 - 40 = -15.
    const int politics = envoy->GetPolitics() * envoy->GetPolitics() / 100 - 40;
    const int compat = Compat(p->GetRulerId(), o->GetRulerId());
    int bonus = 0;
    bonus += p->GetCeasefireMonths(theirForce) > 0 ? P(357) : 0;
    bonus += p->IsCoalitionMember() && o->IsCoalitionMember() ? P(358) : 0;
    bonus += p->GetAllianceMonths(theirForce) > 0 ? P(359) : 0;
    const CDistrict* od = RulerDistrict(o);
    // The offer is cut to what the other side still needs, in steps of 500, before it is priced
    // below. If it lacks 2300 gold, an offer of 5000 counts as 2000.
    if (termKind == kNegoGold && od != nullptr) {
        termAmount = std::min(termAmount, std::max(P(363) - od->GetGold(), 0) / 500 * 500);
    } else if (termKind == kNegoFood && od != nullptr) {
        const long long upkeep =
            static_cast<long long>(o->GetTotalTroops()) * GetFoodUpkeepRate(theirForce, 0, 0) / 100;
        const long long room = (std::min<long long>(P(67), P(368) * upkeep / 100) - od->GetFood()) / 500 * 500;
        termAmount = int(std::min<long long>(termAmount, room));
    } else if (termKind == kNegoTroops) {
        termAmount = std::min(termAmount, (1'000'000 - o->GetTotalTroops()) / 500 * 500);
    }
    const int s = EvaluateNegotiationSubject(ourForce, theirForce, subject, subjectAmount, termKind, termAmount);
    // No term is worth 0 here; EvaluateNegotiationTerm would return its default of 1 for it.
    const int t = termKind == 0 ? 0 : EvaluateNegotiationTerm(ourForce, theirForce, termKind, termAmount);
    const int impression = o->GetImpression(ourForce);
    // An impression of 50 is neutral, and 70 adds 10. Half of the compatibility gap between the
    // two rulers is taken off.
    const int chance = CalcOfferBalance(ourForce, theirForce, subject, s, t) + (impression - 50) / 2 + bonus +
                       politics + fame - compat / 2;
    return chance > 0 ? std::min(chance, 100) : 0;
}

// The subject and the term are not passed to the roll; they affect the outcome through the chance
// alone.
int RollNegotiationSuccess(int ourForce, int envoyId, int theirForce, int subject, int subjectAmount, int termKind,
                           int termAmount, const int* ourRating, const int* theirRating, int key)
{
    const int chance = CalcNegotiationChance(ourForce, envoyId, theirForce, subject, subjectAmount, termKind,
                                             termAmount, ourRating, theirRating);
    return SeededRandom(99, key, envoyId, theirForce, 0) < chance ? 1 : 0;
}

int CalcNegotiationRounds(int envoyId)
{
    const CPerson* envoy = GetPerson(envoyId);
    if (envoy == nullptr) {
        return 1;
    }
    const int r = envoy->GetPolitics() / 10 - P(373);
    // Gives 1 round below the threshold, then one more for each 10 points of politics, up to 4. If
    // P(373) were 6, politics of 87 would give 8 - 6 = 2 and so 3 rounds. Skill 9 adds one on top,
    // so 5 is the highest result.
    int rounds = r < 0 ? 1 : (r <= 3 ? r + 1 : 4);
    rounds += envoy->HasSkill(9) ? 1 : 0;
    return rounds;
}

int CalcSurrenderAcceptance(int envoyId, int targetForce)
{
    const CPerson* envoy = GetPerson(envoyId);
    const CForce* t = ValidForce(targetForce);
    if (envoy == nullptr || t == nullptr) {
        return 0;
    }
    const int g = GetForceRulerGrade(targetForce);
    const int k = GetCompatibilityClass(envoyId, t->GetRulerId());
    // Politics of 90, ratings of 70 and 40, grade 0 and compatibility class 2 give 90 + 70 - 40 -
    // 2 * (1 + 10) = 98. With grade 2 the same case gives 82.
    int c = envoy->GetPolitics() + RateForceFame(envoy->GetForceIndex()) - RateForceFame(targetForce) -
            2 * ((g + 1) * (g + 1) + 5 * k);
    c = std::clamp(c, 0, 100);
    // The score is not used as a percentage: above the threshold acceptance is certain, otherwise
    // it is ruled out.
    return c > P(441) ? 100 : 0;
}

// Each side keeps its own counter, so both must be written together. Unlike a ceasefire, an
// alliance also sends home the captives the two sides hold from each other.
void ConcludeAlliance(int months, int a, int b, int quiet)
{
    CForce* fa = GetForce(a);
    CForce* fb = GetForce(b);
    if (fa == nullptr || fb == nullptr) {
        return;
    }
    fa->SetAllianceMonths(b, months);
    fb->SetAllianceMonths(a, months);
    // The alliance replaces a running ceasefire, except between two coalition members, whose
    // ceasefire months are kept.
    if (!(fa->IsCoalitionMember() && fb->IsCoalitionMember())) {
        fa->SetCeasefireMonths(b, 0);
        fb->SetCeasefireMonths(a, 0);
    }
    CloseOwnRequests(a, b, quiet);
    SendCaptivesHome(a, b);
    SendCaptivesHome(b, a);
    CloseCrossRequests(a, b);
    CancelOrdersBetween(a, b, 1, quiet);
}

// Leaves alliance months and captives alone, but settles requests and orders as an alliance does,
// with reason 2.
void ConcludeCeaseFire(int months, int a, int b, int quiet)
{
    CForce* fa = GetForce(a);
    CForce* fb = GetForce(b);
    if (fa == nullptr || fb == nullptr) {
        return;
    }
    fa->SetCeasefireMonths(b, months);
    fb->SetCeasefireMonths(a, months);
    CloseOwnRequests(a, b, quiet);
    CloseCrossRequests(a, b);
    CancelOrdersBetween(a, b, 2, quiet);
}

void CancelAlliance(int a, int b, int quiet)
{
    CForce* fa = GetForce(a);
    CForce* fb = GetForce(b);
    if (fa == nullptr || fb == nullptr) {
        return;
    }
    fa->SetAllianceMonths(b, 0);
    fb->SetAllianceMonths(a, 0);
    CloseOwnRequests(a, b, quiet);
    const int forces[2] = {a, b};
    // No city list is passed here; both forces are named as targets instead, with the same reason
    // 1 that ConcludeAlliance uses.
    CancelDistrictOrders(nullptr, 0, forces, 2, 1, quiet);
}

// Unlike CancelAlliance, this leaves open requests untouched.
void CancelCeaseFire(int a, int b, int quiet)
{
    CForce* fa = GetForce(a);
    CForce* fb = GetForce(b);
    if (fa == nullptr || fb == nullptr) {
        return;
    }
    fa->SetCeasefireMonths(b, 0);
    fb->SetCeasefireMonths(a, 0);
    const int forces[2] = {a, b};
    CancelDistrictOrders(nullptr, 0, forces, 2, 2, quiet);
}

bool AreForcesAdjacent(int a, int b)
{
    for (int c = 0; c < kCityCount; ++c) {
        if (OwnsCity(a, c) && GetCity(c)->IsNeighborOfForce(b)) {
            return true;
        }
    }
    return false;
}

// If a is valid, its answer alone decides; b is asked when a is missing or invalid.
bool AreForcesHostileEitherWay(int a, int b)
{
    if (const CForce* fa = GetForce(a); fa != nullptr && fa->IsValid()) {
        return fa->IsHostileTo(b);
    }
    const CForce* fb = GetForce(b);
    return fb != nullptr && fb->IsHostileTo(a);
}

// A holder of -1 accepts captives wherever they are held. CollectCaptivesHeldBy applies similar
// tests but keeps id order, while this list is sorted.
int CollectCaptivesOfForce(int holder, int* out, int owner)
{
    std::vector<int> ids;
    for (int id = 0; id < kPersonCount; ++id) {
        const CPerson* p = GetPerson(id);
        if (p == nullptr || !p->IsCaptive() || p->GetForceIndex() != owner || owner == -1) {
            continue;
        }
        if (holder == -1 || OwnsCity(holder, GetLivingPersonCityIndex(id))) {
            ids.push_back(id);
        }
    }
    if (ids.size() > 1) {
        const CForce* h = GetForce(holder);
        // The first sort key reads this shared reference district, so it must be set before the
        // sort. It is cleared afterwards so that later sorts do not pick it up. The id as last key
        // settles ties.
        SetSortReferenceDistrict(h == nullptr ? nullptr : RulerDistrict(h));
        const int keys[4] = {kPersonKeyDesirableToReferenceDistrict, kPersonKeyHoldsItem, kPersonKeyMaxAbility,
                             kPersonKeyId};
        const int orders[4] = {0, 0, 0, 1};
        SortPersonIds(int(ids.size()), ids.data(), keys, orders, 4, -1, nullptr);
        SetSortReferenceDistrict(nullptr);
    }
    std::copy(ids.begin(), ids.end(), out);
    return int(ids.size());
}

// Starts from what the force could develop now, so without a free slot the list is empty. A plan
// stays if another force has it (or just the given one, when other is not -1) and its weight is
// above 0.
int CollectDemandableHisaku(int* list, int force, int other)
{
    const CForce* f = ValidForce(force);
    if (f == nullptr || f->GetActiveHisaku() != kHisakuTrade) {
        return 0;
    }
    std::array<int, 20> plans{};
    const int n = CollectDevelopableHisakuOfForce(force, plans.data());
    const bool threatened = f->IsThreatened();
    int kept = 0;
    for (int i = 0; i < n; ++i) {
        const int plan = plans[size_t(i)];
        bool held = false;
        for (int o = 0; o < kForceCount && !held; ++o) {
            const CForce* g = ValidForce(o);
            held = g != nullptr && o != force && (other == -1 || o == other) && g->HasHisaku(plan);
        }
        const CHisaku* h = GetGameData()->GetHisaku(plan);
        // A threatened force reads a different weight field. The sort key chosen below has to stay
        // in step with this choice.
        const int weight = h == nullptr ? 0 : int(CRecordView(h->GetRecord()).Bits(23, threatened ? 21 : 14, 7));
        if (held && weight > 0) {
            list[kept++] = plan;
        }
    }
    if (kept > 1) {
        // Heaviest weight first (the same weight the filter read), then plan index.
        const int keys[2] = {threatened ? 3 : 2, 0};
        const int orders[2] = {0, 1};
        SortHisakuIndexes(kept, list, keys, orders, 2);
    }
    return kept;
}

int CollectDemandableTechniques(int* out, int force, int other)
{
    const CForce* f = ValidForce(force);
    const CForce* o = GetForce(other);
    if (f == nullptr || f->GetActiveHisaku() != kHisakuTrade) {
        return 0;
    }
    int n = 0;
    for (int k = 0; k < 22; ++k) {
        const int level = f->GetTechnologyLevel(k);
        // When other is no existing force, the comparison with its level is dropped and the
        // force's own cap is the one limit.
        if (level < f->GetTechnologyCap(k) && (o == nullptr || level < o->GetTechnologyLevel(k))) {
            out[n++] = k;
        }
    }
    SortTechniqueKindsForDemand(force, out, n);
    return n;
}

int CollectDemandableItems(int force, int other, int* out)
{
    const CForce* f = ValidForce(force);
    if (f == nullptr || f->GetActiveHisaku() != kHisakuTrade) {
        return 0;
    }
    // Scans the 300 items on each call, and the sort below calls it twice per comparison.
    // Ownership does not change during the sort, so the answers stay consistent.
    auto heldKind = [&](int kind) {
        for (int i = 0; i < 300; ++i) {
            const CItem* item = GetItem(i);
            if (item->IsValid() && item->GetKind() == kind && item->IsOwnedByForce(force)) {
                return true;
            }
        }
        return false;
    };
    std::vector<int> items;
    for (int i = 0; i < 300; ++i) {
        const CItem* item = GetItem(i);
        const int owner = item->GetOwnerForce();
        if (i != 178 && item->IsValid() && item->GetState() == 1 && owner != -1 && owner != force &&
            (other == -1 || owner == other)) {
            items.push_back(i);
        }
    }
    // Kinds the force does not hold yet come first, then higher value, then lower id. If it holds
    // kind 2 but not kind 3, an item of kind 3 worth 10 goes ahead of one of kind 2 worth 40.
    std::stable_sort(items.begin(), items.end(), [&](int a, int b) {
        const bool ha = heldKind(GetItem(a)->GetKind());
        const bool hb = heldKind(GetItem(b)->GetKind());
        if (ha != hb) {
            return !ha;
        }
        if (GetItem(a)->GetValue() != GetItem(b)->GetValue()) {
            return GetItem(a)->GetValue() > GetItem(b)->GetValue();
        }
        return a < b;
    });
    std::copy(items.begin(), items.end(), out);
    return int(items.size());
}
