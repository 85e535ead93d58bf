/*
 * Decides which cities of a corps march, against which neighbour and with how many troops, and
 * issues the sorties. GatherSortieSources fills the context and lists source cities with their
 * candidate targets; DecideSorties then takes the sources one at a time, ranks the targets, finds
 * supporters on both sides, judges the odds, may use a strategy and sends the army. The plan
 * shrinks with each decision, so one corps does not pick the same target twice in a run.
 * FindReconnectionTargets is a separate route search that tells which hostile cities lie between
 * the ruler's city and cut-off cities.
 */
#include "strategy/ai/shutsujin_algo.h"

#include <algorithm>
#include <array>

#include "strategy/ai/decision_algos.h"
#include "strategy/ai/hisaku_moves.h"
#include "strategy/ai/hisaku_targets.h"
#include "strategy/ai/strategy_algo_manager.h"
#include "strategy/commands/gaikou.h"
#include "strategy/commands/hisaku_use.h"
#include "strategy/commands/negotiation_proposal.h"
#include "strategy/commands/sortie.h"
#include "strategy/commands/sortie_organisation.h"
#include "world/adjust_param.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/game_data.h"
#include "world/gunzei.h"
#include "world/house.h"
#include "world/person.h"
#include "world/rules/items_growth.h"
#include "world/rules/negotiation.h"
#include "world/sort.h"

namespace {

// Every loop over a city's neighbours runs to this number, and it also sizes a candidate row, so a
// row cannot overflow with one entry per slot.
constexpr int kNeighbourSlots = 6;
constexpr int kHostileRouteCost = 100;
constexpr int kSortieFoodFloor = 20'000;
// Limits what the target's own force is counted with in JudgeSortie; an ally's reinforcement is
// added after the limit.
constexpr int kDefenderCap = 500'000;
// Start cost in the route search. It must stay above any real route's sum, since a city at this
// cost is never expanded.
constexpr int kUnreached = 1 << 30;
constexpr int kSchemeKind = 4;
constexpr int kSpareTroopsHisaku = 3;
constexpr int kCutOffHisaku = 6;

int P(int n)
{
    return GetAdjustParamValue(n);
}

int Elapsed()
{
    return GetGameData()->GetElapsedMonths();
}

// Candidate rows and their counts go by city index, whereas sources is a packed list used from its
// end. Entries past a count are kept at -1 by the constructor and both remove methods.
struct SortiePlan {
    int sourceCount = 0;
    std::array<std::array<int, kNeighbourSlots>, kCityCount> candidates{};
    std::array<int, kCityCount> sources{};
    std::array<int, kCityCount> candidateCounts{};

    SortiePlan()
    {
        for (auto& c : candidates) {
            c.fill(-1);
        }
        sources.fill(-1);
    }
    // Takes the target out of every source's row, not just the current one. A row may become empty
    // while its source stays listed; RankSortieTargets then returns -1 and DecideSorties drops
    // that source.
    void RemoveCandidate(int target)
    {
        for (int c = 0; c < kCityCount; ++c) {
            auto& list = candidates[size_t(c)];
            int& n = candidateCounts[size_t(c)];
            const auto end = std::remove(list.begin(), list.begin() + n, target);
            const int kept = int(end - list.begin());
            std::fill(list.begin() + kept, list.end(), -1);
            n = kept;
        }
    }
    // std::remove keeps the order of the rest, so the sort made in DecideSorties still holds
    // afterwards. A city that is not listed changes nothing.
    void RemoveSource(int city)
    {
        const auto end = std::remove(sources.begin(), sources.begin() + sourceCount, city);
        sourceCount = int(end - sources.begin());
        std::fill(sources.begin() + sourceCount, sources.end(), -1);
    }
};

// Filled in steps: Run sets the corps, GatherSortieSources everything up to the allowed cities,
// and DecideSorties the joint table. The value -1 in directive or requestTarget means that there
// is none.
struct SortieContext {
    CStrategyBaseAlgo* algo = nullptr;
    CDistrict* district = nullptr;
    CForce* force = nullptr;
    bool playerDistrict = false;
    bool anyCutOff = false;
    std::array<int, kReconnectionCapacity> reconnect{};
    int reconnectCount = 0;
    int directive = -1;
    int requestTarget = -1;
    std::array<int, kCityCount> allowed{};
    int allowedCount = 0;
    std::array<int, kCityCount> joint{}; // per city: the request target it is marked for, -1 none
};

bool Contains(const int* list, int n, int v)
{
    return std::find(list, list + n, v) != list + n;
}

bool IsReconnectionTarget(const SortieContext& ctx, int city)
{
    return Contains(ctx.reconnect.data(), ctx.reconnectCount, city);
}

bool HasFinishedSchemeHouse(const CCity* city)
{
    return city != nullptr && city->CountFacilitiesOfKind(kSchemeKind, true, false, nullptr) > 0;
}

int ActiveOfficers(const CCity* city)
{
    return city == nullptr ? 0 : city->GetPersonCount(kCityListServing);
}

bool HasArmyTargeting(int force, int city)
{
    for (int a = 0; a < kGunzeiCount; ++a) {
        const CGunzei* army = GetGunzei(a);
        if (army != nullptr && !army->IsFree() && army->GetForceIndex() == force &&
            army->GetTargetCityIndex() == city) {
            return true;
        }
    }
    return false;
}

// Applies the vetoes in turn, and a city with no owner skips the diplomatic ones at the end. The
// nearRoute flag belongs to the source: a source that touches no reconnection city keeps its other
// neighbours even while a city is cut off.
bool IsNeighbourCandidate(const SortieContext& ctx, const CCity* source, const CCity* e, bool nearRoute)
{
    if (e == nullptr) {
        return false;
    }
    const int ec = e->GetIndex();
    const int ef = e->GetForceIndex();
    const CForce* player = GetPlayerForce();
    const bool ofPlayer = player != nullptr && ef == player->GetIndex();
    const bool beginner = GetDifficulty() == 0;
    // With a directive only that one city passes, and only until an army of the force is already
    // heading for it.
    if (ctx.directive != -1 && (ec != ctx.directive || HasArmyTargeting(ctx.force->GetIndex(), ctx.directive))) {
        return false;
    }
    // At difficulty 0 the player's city is left alone until more than one month after its stamp:
    // with a stamp of 10, month 11 is refused and month 12 passes.
    if (beginner && ofPlayer && Elapsed() <= GetCityMonthStamp(e) + 1) {
        return false;
    }
    // A neighbour on the way back to a cut-off city is taken; the others wait until it is.
    if (ctx.anyCutOff && nearRoute && !IsReconnectionTarget(ctx, ec)) {
        return false;
    }
    // For a corps not run by the player the target must be among the collected target cities, but
    // the player's cities pass without being listed.
    if (!ctx.playerDistrict && !Contains(ctx.allowed.data(), ctx.allowedCount, ec) && !ofPlayer) {
        return false;
    }
    // At difficulty 0 the player's last city is spared, unless this corps has a cut-off city.
    if (beginner && !ctx.anyCutOff && ofPlayer && player->CountCities() == 1) {
        return false;
    }
    if (ef != -1 && GetForce(ef) != nullptr) {
        const int target = GetGameData()->GetCoalitionTarget();
        // A coalition member may attack only the coalition's target among the owned cities. The
        // city of the force's own running request is also left out.
        if (!ctx.force->IsHostileTo(ef) || (ctx.force->IsCoalitionMember() && ef != target) ||
            ec == ctx.requestTarget) {
            return false;
        }
    }
    (void)source;
    return true;
}

int GatherSortieSources(SortiePlan& plan, SortieContext& ctx)
{
    // Has to come first, as the reconnection search, the grade and the request below all read the
    // force.
    ctx.force = ctx.district->GetForce();
    if (ctx.force == nullptr) {
        return 0;
    }
    for (int i = 0; i < ctx.district->GetCityCount(); ++i) {
        ctx.anyCutOff = ctx.anyCutOff || ctx.district->GetCities()[i]->IsIsolated();
    }
    ctx.reconnectCount = FindReconnectionTargets(ctx.force, ctx.reconnect.data());
    ctx.playerDistrict = ctx.district->IsPlayerDistrict();
    if (ctx.playerDistrict && !ctx.algo->MatchesSortiePolicy(1)) {
        return 0;
    }
    const int grade = GetForceRulerGrade(ctx.force->GetIndex());
    // The wait grows as the grade falls below 3 and as the difficulty rises. Grade 1 at difficulty
    // 2 adds (3 - 1) * (2 + 1) = 6 months to P(111), while grade 3 adds nothing.
    if (!ctx.algo->HasElapsedScaledMonths(P(111) + (3 - grade) * (GetDifficulty() + 1)) ||
        ctx.district->GetFood() < kSortieFoodFloor) {
        return 0;
    }
    // Only a player's corps under policy 0 has a directive; elsewhere a stored attack target is
    // ignored.
    ctx.directive = ctx.playerDistrict && ctx.algo->MatchesSortiePolicy(0) ? ctx.district->GetAttackTarget() : -1;
    // A request counts while its months run (0 or less: none, whatever the stored city).
    ctx.requestTarget = ctx.force->GetRequestMonths() > 0 ? ctx.force->GetRequestTarget() : -1;
    CollectTargetCities(ctx.force, &ctx.allowedCount, ctx.allowed.data());
    for (int i = 0; i < ctx.district->GetCityCount(); ++i) {
        const CCity* c = ctx.district->GetCities()[i];
        bool nearRoute = false;
        for (int r = 0; r < ctx.reconnectCount; ++r) {
            nearRoute = nearRoute || c->IsAdjacentTo(ctx.reconnect[size_t(r)]);
        }
        int front = 0;
        int real = 0;
        c->GetFrontLineState(&front, &real);
        // Two serving officers are the least, because JudgeSortie and SizeAndIssue both count with
        // one fewer than the city has. A city next to the running request's target is not used as
        // a source at all, whatever its other neighbours are.
        if (c->GetTroops() < P(94) || ActiveOfficers(c) < 2 || real == 0 || c->HasHostileHisakuFacilityNearby() ||
            (ctx.requestTarget != -1 && c->IsAdjacentTo(ctx.requestTarget))) {
            continue;
        }
        const int ci = c->GetIndex();
        for (int s = 0; s < kNeighbourSlots; ++s) {
            const CCity* e = GetCity(c->GetAdjacentId(s));
            if (IsNeighbourCandidate(ctx, c, e, nearRoute)) {
                plan.candidates[size_t(ci)][size_t(plan.candidateCounts[size_t(ci)]++)] = e->GetIndex();
            }
        }
        if (plan.candidateCounts[size_t(ci)] > 0) {
            plan.sources[size_t(plan.sourceCount++)] = ci;
        }
    }
    return plan.sourceCount > 0 ? 1 : 0;
}

void FillJointAttackTable(SortieContext& ctx)
{
    // The array starts out as zeros, and 0 is a valid city index. Without this fill,
    // JointPartnerFor would report partners for city 0 that nobody marked.
    ctx.joint.fill(-1);
    for (int f = 0; f < kForceCount; ++f) {
        const CForce* g = GetForce(f);
        // Reads the running requests of other forces whose addressee is our force.
        if (g == nullptr || !g->IsValid() || g->GetRequestMonths() <= 0 ||
            g->GetRequestAddressee() != ctx.force->GetIndex()) {
            continue;
        }
        const CCity* target = GetCity(g->GetRequestTarget());
        if (target == nullptr) {
            continue;
        }
        for (int s = 0; s < kNeighbourSlots; ++s) {
            const CCity* n = GetCity(target->GetAdjacentId(s));
            if (n != nullptr && n->GetForceIndex() == f && !n->HasHostileHisakuFacilityNearby()) {
                // The marked city belongs to force f, and a force holds one request, so no later
                // pass can overwrite it with a different target.
                ctx.joint[size_t(n->GetIndex())] = target->GetIndex();
            }
        }
    }
}

// Returns the lowest city index marked for the target, or -1.
int JointPartnerFor(const SortieContext& ctx, int target)
{
    for (int c = 0; c < kCityCount; ++c) {
        if (ctx.joint[size_t(c)] == target) {
            return c;
        }
    }
    return -1;
}

// The lowest value wins: first targets with a joint partner, then those without a hostile city
// beside them, then the fewest troops. A target with 30,000 troops, a hostile neighbour and no
// partner scores 3,030,003 and loses to one with 80,000 troops, a partner and no such neighbour at
// 80,000. Works on a copy, so the plan's row keeps its order.
int RankSortieTargets(SortiePlan& plan, const SortieContext& ctx, int source)
{
    const int n = plan.candidateCounts[size_t(source)];
    if (n <= 0) {
        return -1;
    }
    std::array<int, kNeighbourSlots> list{};
    std::copy(plan.candidates[size_t(source)].begin(), plan.candidates[size_t(source)].begin() + n, list.begin());
    for (int i = 0; i < n; ++i) {
        const CCity* t = GetCity(list[size_t(i)]);
        bool enemyNext = false;
        for (int s = 0; s < kNeighbourSlots && t != nullptr; ++s) {
            const CCity* m = GetCity(t->GetAdjacentId(s));
            enemyNext =
                enemyNext || (m != nullptr && m->GetForceIndex() != -1 && m->GetForceIndex() != ctx.force->GetIndex() &&
                              ctx.force->IsHostileTo(m->GetForceIndex()));
        }
        const int64_t value = int64_t(t == nullptr ? 0 : t->GetTroops()) + (enemyNext ? 1'000'001 : 0) +
                              (JointPartnerFor(ctx, list[size_t(i)]) == -1 ? 2'000'002 : 0);
        SetCitySortValue(int(value), list[size_t(i)]);
    }
    const int keys[2] = {kCityKeyCustomValue, kCityKeyIndex};
    const int orders[2] = {0, 0};
    SortCityIndexes(n, list.data(), keys, orders, 2);
    return list[size_t(n - 1)];
}

struct Support {
    int supportCity = -1;
    int supportStrength = 0;
    int reinforcementCity = -1;
    int reinforcementStrength = 0;
    int secondCity = -1;
};

// Looks only at the target's neighbours. Own cities other than the source compete as support;
// cities of the target's force or its allies compete as reinforcement. Without a target force
// nobody reinforces.
Support FindSupportCities(const SortieContext& ctx, const CCity* source, const CCity* target)
{
    Support s;
    const int own = ctx.force->GetIndex();
    const int upkeep = std::max(1, GetFoodUpkeepRate(own, 0, 0));
    const int targetForce = target->GetForceIndex();
    const CForce* tf = GetForce(targetForce);
    // Strategy 6 at hand keeps the target's neighbours from joining in.
    const bool blocked =
        target->HasHostileHisakuFacilityNearby() ||
        (ctx.force->HasHisaku(kCutOffHisaku) && ctx.force->GetHisakuUseState(0) == 0 && HasFinishedSchemeHouse(source));
    // Leaves out strategy 6, unlike the flag above. That way secondCity still names a
    // reinforcement the strategy could cut, which is what UsePreWarHisaku asks about.
    const bool targetThreatened = target->HasHostileHisakuFacilityNearby();
    int bestSupport = -1;
    int bestReinforcement = -1;
    int bestSecond = -1;
    for (int k = 0; k < kNeighbourSlots; ++k) {
        const CCity* n = GetCity(target->GetAdjacentId(k));
        if (n == nullptr || n->GetTroops() < 5000 || n->GetTroops() < GetFoodUpkeepRate(own, 0, 0) * 50 ||
            ActiveOfficers(n) < 1 || n->HasHostileHisakuFacilityNearby()) {
            continue;
        }
        const int nf = n->GetForceIndex();
        const int strength = n->GetFieldableTroops();
        if (nf == own && n != source) {
            int value = strength;
            if (n->GetDistrictIndex() != ctx.district->GetIndex()) {
                // For a supporter from another corps the food limit only affects the ranking;
                // supportStrength keeps the full fieldable number.
                value = int(std::min<int64_t>(value, int64_t(ctx.district->GetFood()) * 100 / upkeep));
            }
            if (value > bestSupport) {
                bestSupport = value;
                s.supportCity = n->GetIndex();
                s.supportStrength = strength;
            }
        } else if (nf != -1 && tf != nullptr && (nf == targetForce || tf->GetAllianceMonths(nf) > 0)) {
            if (!blocked && strength > bestReinforcement) {
                bestReinforcement = strength;
                s.reinforcementCity = n->GetIndex();
                s.reinforcementStrength = strength;
            }
            if (!targetThreatened && strength > bestSecond) {
                bestSecond = strength;
                s.secondCity = n->GetIndex();
            }
        }
    }
    return s;
}

// Troops to leave at home, measured by the strongest hostile neighbour apart from the target,
// since the target is the one being attacked. With no such neighbour the flat P(31) is enough.
int CalcSortieReserve(const SortieContext& ctx, const CCity* source, int target)
{
    std::array<int, kNeighbourSlots> hostile{};
    const int n = source->CollectHostileNeighbors(hostile.data(), -1);
    int strongest = -1;
    for (int i = 0; i < n; ++i) {
        const CCity* c = GetCity(hostile[size_t(i)]);
        if (c != nullptr && hostile[size_t(i)] != target &&
            (strongest == -1 || c->GetTroops() >= GetCity(strongest)->GetTroops())) {
            strongest = hostile[size_t(i)];
        }
    }
    if (strongest == -1) {
        return P(31);
    }
    const int grade = GetForceRulerGrade(ctx.force->GetIndex());
    // Weaker defences keep more troops back: a defence rate of 60 adds (100 - 60) / 4 = 10 points,
    // 0 or less adds 25, and 120 takes 5 off.
    const int percent = P(85) * grade + P(84) + (100 - std::max(0, source->GetDefenseRate())) / 4;
    return std::max(P(86), int(int64_t(GetCity(strongest)->GetTroops()) * percent / 100));
}

// Adds up how many troops the n best commanders among the serving officers can lead. A negative
// capacity counts as 0, and the 64-bit sum is cut to 1 << 30 so that it fits the return type.
int SumTopCommandTroops(const CCity* city, int n)
{
    if (city == nullptr || n < 1) {
        return 0;
    }
    const int count = city->GetPersonCount(kCityListServing);
    std::array<int, kCityListCapacity> ids{};
    for (int i = 0; i < count; ++i) {
        ids[size_t(i)] = city->GetPersonList(kCityListServing)[i]->GetId();
    }
    const int keys[1] = {kPersonKeyMaxCommandTroops};
    const int orders[1] = {0};
    SortPersonIds(count, ids.data(), keys, orders, 1, -1, nullptr);
    int64_t sum = 0;
    for (int i = 0; i < std::min(n, count); ++i) {
        sum += std::max(0, GetPerson(ids[size_t(i)])->GetMaxCommandTroops());
    }
    return int(std::min<int64_t>(sum, 1 << 30));
}

int CountTroopTypes02(const CCity* city)
{
    int n = 0;
    for (int i = 0; city != nullptr && i < city->GetPersonCount(kCityListServing); ++i) {
        const int type = city->GetPersonList(kCityListServing)[i]->GetHeikaIndex();
        n += type == 0 || type == 2 ? 1 : 0;
    }
    return n;
}

// Asks an ally to attack the target alongside us, through an envoy of the corps.
void RequestJointAttack(const SortieContext& ctx, const CCity* target)
{
    const int own = ctx.force->GetIndex();
    const int city = target->GetIndex();
    const CPerson* ruler = GetPerson(ctx.force->GetRulerId());
    if (ctx.playerDistrict || ruler == nullptr) {
        return;
    }
    // Stops if a running request addressed to our force already names this city. These are the
    // same requests that FillJointAttackTable reads.
    for (int f = 0; f < kForceCount; ++f) {
        const CForce* g = GetForce(f);
        if (g != nullptr && g->IsValid() && g->GetRequestMonths() > 0 && g->GetRequestAddressee() == own &&
            g->GetRequestTarget() == city) {
            return; // already asked
        }
    }
    std::array<int, kForceCount> allies{};
    int allyCount = 0;
    for (int f = 0; f < kForceCount; ++f) {
        const CForce* g = GetForce(f);
        int reason = 0;
        if (f == own || g == nullptr || !g->IsValid() || ctx.force->GetAllianceMonths(f) <= 0 ||
            CanOpenNegotiation(own, f, ruler->GetId(), &reason) == 0 ||
            CanRequestAttackSupport(f, &reason, own, city) == 0) {
            continue;
        }
        allies[size_t(allyCount++)] = f;
    }
    // One diplomatic action at a time: with another under way no request is sent.
    if (allyCount == 0 || HasDiplomacyUnderWay(ctx.force, nullptr)) {
        return;
    }
    std::array<int, kAtHandCapacity> envoys{};
    int envoyCount = 0;
    for (int i = 0; i < ctx.district->GetCityCount(); ++i) {
        const CCity* c = ctx.district->GetCities()[i];
        if (IsCityActionDue(c) && c->CanSpareOfficer() && envoyCount < kAtHandCapacity) {
            std::array<int, kAtHandCapacity> here{};
            // The free space is computed before copying, because officers from several cities
            // share one fixed array.
            const int n = std::min(CollectAtHand(c, here.data(), 0, 0), kAtHandCapacity - envoyCount);
            std::copy(here.begin(), here.begin() + n, envoys.begin() + envoyCount);
            envoyCount += n;
        }
    }
    if (envoyCount == 0) {
        return;
    }
    // The list is sorted twice for two uses. The proposal is built with the officer of highest
    // leadership, while the envoy who travels is chosen by politics further down.
    const int byLeadership[1] = {kPersonKeyLeadership};
    const int desc[1] = {0};
    SortPersonIds(envoyCount, envoys.data(), byLeadership, desc, 1, -1, nullptr);
    // The player's force first, then the higher index.
    std::sort(allies.begin(), allies.begin() + allyCount, [](int a, int b) {
        const bool pa = GetForce(a)->IsPlayer();
        const bool pb = GetForce(b)->IsPlayer();
        return pa != pb ? pa : a > b;
    });
    int ally = allies[0];
    int targetCity = city;
    NegotiationBid bid;
    if (BuildNegotiationProposal(nullptr, &targetCity, own, envoys[0], kNegoAttackRequest, 1, &ally, nullptr, 0,
                                 &bid) == 0) {
        return;
    }
    // Ascending politics read from the back gives the highest politics first, and the lower id on
    // a tie.
    const int byPolitics[2] = {kPersonKeyPolitics, kPersonKeyId};
    const int politicsOrders[2] = {1, 0};
    SortPersonIds(envoyCount, envoys.data(), byPolitics, politicsOrders, 2, -1, nullptr);
    const CForce* allyForce = GetForce(ally);
    const CPerson* allyRuler = allyForce == nullptr ? nullptr : GetPerson(allyForce->GetRulerId());
    for (int i = envoyCount - 1; i >= 0 && allyRuler != nullptr; --i) {
        const CPerson* envoy = GetPerson(envoys[size_t(i)]);
        // An envoy the ally's ruler dislikes is passed over; if that leaves nobody, no request
        // goes out.
        if (envoy == nullptr || allyRuler->DislikesPerson(envoy->GetId())) {
            continue;
        }
        GaikouOrder order;
        order.envoy = envoy->GetId();
        order.city = envoy->GetCityIndex();
        order.targetForce = ally;
        order.turns = GetTurnsFromRulerCity(allyForce, envoy->GetCityIndex());
        order.intent = kIntentAttackRequest;
        order.targetCity = city;
        IssueGaikou(order);
        return;
    }
}

void EndActiveHisaku(CForce* force)
{
    if (force->GetActiveHisaku() != -1) {
        // The strategy and its strengthened mark are passed back unchanged with only the middle
        // value set to 1. This must come before the update call, which works on the new state.
        force->SetActiveHisaku(force->GetActiveHisaku(), 1, force->IsHisakuStrengthened());
        force->UpdateActiveHisaku();
    }
}

// The running strategy is ended first, since a force has only one active at a time.
void SwitchOnHisaku(CForce* force, int hisaku, MainScreenHolder* screen)
{
    EndActiveHisaku(force);
    HisakuUseSelection selection;
    selection.hisaku = hisaku;
    selection.force = force->GetIndex();
    selection.reserved1 = -1;
    CarryOutHisaku(selection, screen);
}

// Strategy 6 from a scheme city beside the target cuts its reinforcements; strategy 3 puts a
// source's surplus troops to use.
void UsePreWarHisaku(const SortieContext& ctx, const CCity* source, const CCity* target, const Support& support)
{
    CForce* force = ctx.force;
    if (ctx.playerDistrict || force->GetHisakuUseState(1) != 0) {
        return;
    }
    // Strategy 6 is worth switching on only if the target has a possible reinforcement and is not
    // already under a hostile strategy facility.
    if (force->HasHisaku(kCutOffHisaku) && force->GetActiveHisaku() != kCutOffHisaku && support.secondCity != -1 &&
        !target->HasHostileHisakuFacilityNearby()) {
        for (int s = 0; s < kNeighbourSlots; ++s) {
            const CCity* n = GetCity(target->GetAdjacentId(s));
            if (n != nullptr && n->GetForceIndex() == force->GetIndex() && HasFinishedSchemeHouse(n)) {
                SwitchOnHisaku(force, kCutOffHisaku, ctx.algo != nullptr ? ctx.algo->GetScreen() : nullptr);
                // Without the break, a second scheme city beside the target would end the strategy
                // and switch it on again.
                break;
            }
        }
    }
    // Read again here because the block above may just have switched strategy 6 on, and strategy 3
    // must not replace it.
    const int active = force->GetActiveHisaku();
    if (force->HasHisaku(kSpareTroopsHisaku) && active != kCutOffHisaku && active != kSpareTroopsHisaku &&
        HasSpareTroops(source)) {
        SwitchOnHisaku(force, kSpareTroopsHisaku, ctx.algo != nullptr ? ctx.algo->GetScreen() : nullptr);
    }
}

void ExecuteActiveHisakuForSortie(const SortieContext& ctx, const CCity* source)
{
    const int active = ctx.force->GetActiveHisaku();
    if ((active != kCutOffHisaku && active != kSpareTroopsHisaku) || ctx.force->IsActiveHisakuFlag()) {
        return;
    }
    HisakuCandidates c;
    if (ListHisakuCandidates(ctx.district, c) == 0) {
        return;
    }
    const int gold = ctx.district->GetGold();
    int best = -1;
    if (active == kCutOffHisaku) {
        best = BestHisakuCandidate(c, kKensakuCarryOut, gold, false);
    } else {
        // The wounded must reach the city's troop number, held between 2,000 and 10,000: 1,500
        // troops need 2,000 wounded, 6,000 need 6,000 and 50,000 need 10,000.
        if (source->GetWounded() >= std::clamp(source->GetTroops(), 2000, 10'000)) {
            best = BestHisakuCandidate(c, kKensakuCarryOut, gold, false);
        }
        // Strengthening is only the second choice, tried when no carry-out candidate was found.
        if (best == -1 && HasSpareTroops(source)) {
            best = BestHisakuCandidate(c, kKensakuStrengthen, gold, false);
        }
    }
    ProposeHisakuCandidate(c, best);
}

// The partner is set only for joint and supported attacks. ownPart is the source's own share
// without support, and SizeAndIssue builds the army from it.
struct Judgement {
    int result = kJudgeNoSortie;
    int partner = -1;
    int ownPart = 0;
};

// Tests run from the easiest win to the hardest: empty city, barely defended city, joint attack,
// supported attack. The first that fits returns. Falling through to the end leaves the result at
// no sortie, perhaps after a request to an ally.
Judgement JudgeSortie(const SortieContext& ctx, const CCity* source, const CCity* target, const Support& support)
{
    Judgement j;
    const int own = ctx.force->GetIndex();
    const int upkeep0 = std::max(1, GetFoodUpkeepRate(own, 0, 0));
    const int upkeep1 = GetFoodUpkeepRate(own, 1, 0);
    const SituationTables& t = GetSituationTables();
    const int a = support.supportCity == -1 ? 0 : support.supportStrength;
    const int reserve = CalcSortieReserve(ctx, source, target->GetIndex());
    // Troops the corps's food can feed, less a share set by P(93) for those standing at the front
    // or border, whichever number is smaller.
    const int64_t foodLimit =
        int64_t(ctx.district->GetFood()) * 100 / upkeep0 -
        int64_t(P(93)) *
            (int64_t(upkeep1) * std::min(t.frontLineTroops[size_t(own)], t.borderTroops[size_t(own)]) / 100) / 100;
    // Own troops less the reserve plus support, capped by food. With 40,000 troops, a reserve of
    // 10,000 and support of 15,000, c is 45,000 and d 30,000. A food limit of 35,000 makes c
    // 35,000 and d 20,000, so the shortage falls on the own part alone.
    const int c = int(std::clamp<int64_t>(std::min<int64_t>(int64_t(source->GetTroops()) - reserve + a, foodLimit),
                                          -(1 << 30), 1 << 30));
    const int d = c - a;
    j.ownPart = d;
    // Comes before every other test, so even an empty city is not taken with too small an own
    // part.
    if (d < P(94)) {
        return j;
    }
    const CForce* tf = target->GetForce();
    if (tf == nullptr) {
        j.result = kJudgeEmptyCity;
        return j;
    }
    const CDistrict* td = target->GetDistrict();
    const int tFood = td == nullptr ? 0 : td->GetFood();
    if (target->GetTroops() < P(31) ||
        int64_t(tFood) < int64_t(GetFoodUpkeepRate(tf->GetIndex(), 1, 0)) * P(31) / 100) {
        j.result = kJudgeAlone;
        return j;
    }
    if (target->GetPersonCount(kCityListServing) == 0 || CollectAtHand(target, nullptr, 1, 0) == 0) {
        j.result = kJudgeAlone;
        return j;
    }
    const CCity* reinforcement = GetCity(support.reinforcementCity);
    const int rs = reinforcement == nullptr ? 0 : support.reinforcementStrength;
    const bool reinforcementOwn = reinforcement != nullptr && reinforcement->GetForceIndex() == tf->GetIndex();
    // The divisor is raised to 1 because an upkeep rate of 0 would divide by zero.
    const int64_t defenderFood = int64_t(tFood) * 100 / std::max(1, upkeep1);
    const int64_t dsum = int64_t(target->GetTroops()) + (reinforcementOwn ? rs : 0);
    // Reinforcement from the target's own force shares its food and the cap; an ally's does not.
    // With 30,000 in the city, 20,000 coming and food for 40,000, e is 40,000 if the helper is of
    // the same force, but 30,000 + 20,000 = 50,000 if it is an ally.
    const int e = int(std::min<int64_t>({dsum, defenderFood, kDefenderCap}) +
                      (reinforcement != nullptr && !reinforcementOwn ? rs : 0));
    const int p94 = P(94);
    // A joint attack needs only 60 percent of the defenders from us: 30,000 against 50,000.
    if (d >= std::max(e * 6 / 10, p94)) {
        if (const int x = JointPartnerFor(ctx, target->GetIndex()); x != -1) {
            j.result = kJudgeJointAttack;
            j.partner = x;
            return j;
        }
    }
    const int grade = GetForceRulerGrade(own);
    const int tDefence = std::max(0, target->GetDefenseRate());
    int k = P(87) + P(88) * tDefence * grade / 100;
    // Against the coalition's target a member uses the flat P(89), whatever the grade and
    // defences.
    if (ctx.force->IsCoalitionMember() && tf->GetIndex() == GetGameData()->GetCoalitionTarget()) {
        k = P(89);
    }
    const int64_t f = int64_t(e) * k / 100;
    // The margin over the defenders is held to 100,000. At k = 150, 300,000 defenders would ask
    // for 450,000 but the threshold is 400,000; for 50,000 it stays at 75,000.
    const int64_t threshold = f > p94 ? std::min<int64_t>(f, int64_t(e) + 100'000) : p94;
    if (c >= threshold) {
        // Siege weapons in the source, or a defence rate above P(90), skip the comparison of
        // officers and field strength below.
        if (source->GetRams() > 0 || source->GetCatapults() > 0 || target->GetDefenseRate() > P(90)) {
            j.result = kJudgeWithSupport;
            j.partner = support.supportCity;
            return j;
        }
        const CCity* sc = GetCity(support.supportCity);
        // One officer is left out as the one who stays. The support city may only fill what
        // remains of the total P(52).
        const int jj = std::min(ActiveOfficers(source) - 1, P(53));
        const int bigJ = sc == nullptr ? 0 : std::min({ActiveOfficers(sc), P(53), P(52) - jj});
        const int i = std::min(CountTroopTypes02(target), P(53));
        const int r = reinforcement == nullptr ? 0 : std::min({CountTroopTypes02(reinforcement), P(53), P(52) - i});
        const int64_t ours = std::min<int64_t>(d, SumTopCommandTroops(source, jj)) + a;
        const int64_t field =
            std::min<int64_t>(rs, int64_t(SumTopCommandTroops(target, i)) + SumTopCommandTroops(reinforcement, r));
        // Guards the division below: it needs at least one unit on our side.
        if (jj + bigJ > 0) {
            // Scales the field strength by the ratio of units. With 6 units against our 4, a field
            // of 20,000 and a factor of 100 percent, theirs is 6 * 20,000 / 4 = 30,000.
            const int64_t theirs = int64_t(i + r) * (field * (P(91) + grade * P(92) + tDefence) / 100) / (jj + bigJ);
            if (ours >= theirs) {
                j.result = kJudgeWithSupport;
                j.partner = support.supportCity;
                return j;
            }
        }
    }
    // Too weak to go alone but at 70 percent of the defenders, 35,000 against 50,000, the corps
    // looks for an ally. This turn's result is still no sortie.
    if (d >= std::max(e * 7 / 10, p94)) {
        RequestJointAttack(ctx, target);
    }
    return j;
}

bool AreAllOfficersAtHand(const CCity* source)
{
    return CollectAtHand(source, nullptr, 0, 0) >= ActiveOfficers(source);
}

// A city without an owner, index -1, counts as hostile here.
bool IsHostileOrEnding(const CForce* force, int other)
{
    return other == -1 || force->IsHostileOrTreatyEnding(other);
}

void SizeAndIssue(SortiePlan& plan, const SortieContext& ctx, CCity* source, const CCity* target, const Judgement& j)
{
    std::array<int, kAtHandCapacity> persons{};
    const int g = CollectAtHand(source, persons.data(), 0, 1);
    bool openSide = false;
    bool friendlyRing = false;
    bool noEnemyNext = false;
    // The three flags are worked out only for empty or barely defended targets. Otherwise they
    // stay false and put no limit on the army.
    if (j.result == kJudgeEmptyCity || j.result == kJudgeAlone) {
        for (int s = 0; s < kNeighbourSlots; ++s) {
            const CCity* n = GetCity(source->GetAdjacentId(s));
            openSide = openSide || (n != nullptr && n->GetForceIndex() == -1 && n != target);
        }
        friendlyRing = true;
        noEnemyNext = true;
        for (int s = 0; s < kNeighbourSlots; ++s) {
            const CCity* n = GetCity(target->GetAdjacentId(s));
            if (n == nullptr) {
                continue;
            }
            const int nf = n->GetForceIndex();
            // The target's whole surroundings are checked: one neighbour that is hostile, unowned
            // or near the end of its treaty clears the ring.
            if (IsHostileOrEnding(ctx.force, nf)) {
                friendlyRing = false;
                openSide = false;
            }
            if (nf == -1 || ctx.force->IsHostileTo(nf)) {
                noEnemyNext = false;
            }
        }
    }
    const int own = j.ownPart;
    // Here 1'000'000 stands for no limit. A friendly ring puts 0 into the minimum, so just the
    // floor P(96) + P(97) is sent; without it the own part decides.
    const int troops = std::max(
        P(96) + P(97), std::min({openSide ? source->GetTroops() / 2 : 1'000'000, friendlyRing ? 0 : 1'000'000, own}));
    const int m = std::max(1, P(96));
    // With m at 5,000, own and troops at 30,000 and 5 officers at hand, the bounds are 6, 6, 4 and
    // P(53), so at most 4 units go. With no enemy beside the target one unit is enough.
    int wanted = std::max(1, std::min({own / m, troops / m, g - 1, noEnemyNext ? 1 : P(53)}));
    std::array<int, kSortieOrganisationSlots> types{};
    std::array<int, kSortieOrganisationSlots> shares{};
    int reserve = 0;
    OrganiseSortieAutomatically(kOrganiseAttack, &wanted, source, target, persons.data(), g, troops, types.data(),
                                shares.data(), &reserve);
    // The organiser may lower wanted to 0. Returning here leaves the plan untouched, and
    // DecideSorties recognises that by the unchanged source count.
    if (wanted <= 0) {
        return;
    }
    int partner = -1;
    if (j.result == kJudgeJointAttack || j.result == kJudgeWithSupport) {
        partner = j.partner;
    }
    SortieOrder order;
    InitSortieOrder(&order);
    // The order has only kSortieSlots places, so the count is cut to them as well as to the
    // officers at hand.
    const int n = std::min({wanted, g, kSortieSlots});
    for (int k = 0; k < n; ++k) {
        if (GetPerson(persons[size_t(k)]) != nullptr) {
            order.slots[k] = {persons[size_t(k)], types[size_t(k)], shares[size_t(k)], 0};
        }
    }
    order.sourceCity = source->GetIndex();
    order.targetCity = target->GetIndex();
    order.reinforcementCity = partner;
    order.armyToUse = -1;
    order.reserveTroops = reserve;
    order.announce = 0;
    order.kind = kSortieAttack;
    int army = -1;
    IssueShutsujin(&order, &army);
    SetCityNextActionMonth(source, Elapsed());
    plan.RemoveSource(source->GetIndex());
    const CCity* p = GetCity(partner);
    // A supporter from this corps is now committed and must not start a sortie of its own. One
    // from elsewhere is not in the source list.
    if (p != nullptr && p->GetDistrictIndex() == ctx.district->GetIndex()) {
        plan.RemoveSource(partner);
    }
    plan.RemoveCandidate(target->GetIndex());
}

// Takes sources from the end: fewest hostile neighbours first, then most troops, then the lowest
// index. The loop ends because each pass removes at least one source or returns.
void DecideSorties(SortiePlan& plan, SortieContext& ctx)
{
    const int keys[3] = {kCityKeyHostileNeighbours, kCityKeyTroops, kCityKeyIndex};
    const int orders[3] = {0, 1, 0};
    SortCityIndexes(plan.sourceCount, plan.sources.data(), keys, orders, 3);
    FillJointAttackTable(ctx);
    while (plan.sourceCount > 0) {
        CCity* source = GetCity(plan.sources[size_t(plan.sourceCount - 1)]);
        if (source == nullptr) {
            return;
        }
        const CCity* target = GetCity(RankSortieTargets(plan, ctx, source->GetIndex()));
        if (target == nullptr) {
            plan.RemoveSource(source->GetIndex());
            continue;
        }
        const Support support = FindSupportCities(ctx, source, target);
        const Judgement j = JudgeSortie(ctx, source, target, support);
        // Only the best ranked target is judged; when it fails, the source's other candidates are
        // not tried.
        if (j.result == kJudgeNoSortie) {
            plan.RemoveSource(source->GetIndex());
            continue;
        }
        // Some officers are away, so the city is put off by stamping it two months ahead. Its
        // target is withdrawn from the other sources too.
        if (!AreAllOfficersAtHand(source)) {
            SetCityNextActionMonth(source, Elapsed() + 2);
            plan.RemoveCandidate(target->GetIndex());
            plan.RemoveSource(source->GetIndex());
            continue;
        }
        // Strategies come after the judgement but before the army is sized, so SizeAndIssue reads
        // the city's troops and officers as they stand after the strategy.
        UsePreWarHisaku(ctx, source, target, support);
        ExecuteActiveHisakuForSortie(ctx, source);
        const int before = plan.sourceCount;
        SizeAndIssue(plan, ctx, source, target, j);
        if (plan.sourceCount == before) {
            plan.RemoveSource(source->GetIndex()); // nobody could be sent: the source is done
        }
    }
}

} // namespace

// Shortest-path search from the ruler's city over all cities, then a walk back from each cut-off
// city of the force. The out array must hold kReconnectionCapacity entries; further finds are
// dropped. A null force leaves home at -1 and returns 0 before the force is used.
int FindReconnectionTargets(const CForce* force, int* out)
{
    const CPerson* ruler = force == nullptr ? nullptr : GetPerson(force->GetRulerId());
    const int home = ruler == nullptr ? -1 : ruler->GetCityIndex();
    if (GetCity(home) == nullptr) {
        return 0;
    }
    std::array<int, kCityCount> cost{};
    std::array<int, kCityCount> via{};
    std::array<bool, kCityCount> done{};
    cost.fill(kUnreached);
    via.fill(-1);
    cost[size_t(home)] = 0;
    for (int round = 0; round < kCityCount; ++round) {
        int u = -1;
        for (int c = 0; c < kCityCount; ++c) {
            // Picks the cheapest open city by a plain scan; on equal cost the lower index wins.
            if (!done[size_t(c)] && cost[size_t(c)] < kUnreached && (u == -1 || cost[size_t(c)] < cost[size_t(u)])) {
                u = c;
            }
        }
        if (u == -1) {
            break;
        }
        done[size_t(u)] = true;
        for (int s = 0; s < kNeighbourSlots; ++s) {
            const CCity* n = GetCity(GetCity(u)->GetAdjacentId(s));
            if (n == nullptr) {
                continue;
            }
            const int v = n->GetIndex();
            // Entering a hostile city costs 100 and any other 1, so the route prefers a long
            // detour to one more hostile city. Home, a friendly city, a hostile one and the
            // cut-off city cost 1 + 100 + 1 = 102.
            const int step = force->IsHostileTo(n->GetForceIndex()) ? kHostileRouteCost : 1;
            if (cost[size_t(u)] + step < cost[size_t(v)]) {
                cost[size_t(v)] = cost[size_t(u)] + step;
                via[size_t(v)] = u;
            }
        }
    }
    int count = 0;
    for (int c = 0; c < kCityCount; ++c) {
        const CCity* city = GetCity(c);
        if (city == nullptr || city->GetForceIndex() != force->GetIndex() || !city->IsIsolated()) {
            continue;
        }
        // Follows the predecessors towards home and keeps only the hostile cities. Routes can
        // share cities, hence the check for duplicates. A city that was never reached has via -1
        // and adds nothing.
        for (int v = via[size_t(c)]; v != -1 && v != home; v = via[size_t(v)]) {
            if (force->IsHostileTo(GetCity(v)->GetForceIndex()) && !Contains(out, count, v) &&
                count < kReconnectionCapacity) {
                out[count++] = v;
            }
        }
    }
    return count;
}

// Returns 1 once there was at least one source to decide on, even if no army was sent in the end.
int CStrategyShutsujinAlgo::Run(MainScreenHolder*)
{
    if (GetDistrict() == nullptr) {
        return 0;
    }
    SortiePlan plan;
    SortieContext ctx;
    ctx.algo = this;
    ctx.district = GetDistrict();
    if (GatherSortieSources(plan, ctx) == 0) {
        return 0;
    }
    DecideSorties(plan, ctx);
    return 1;
}
