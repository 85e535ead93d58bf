/*
 * Raises the armies that answer an attack: help for the attacker, the attacked city's own defence,
 * and help for the defender. Each entry point sets the army id to -1, checks the records it was
 * given, fills a SortieOrder and then takes one of two paths. A corps led by the player gets the
 * sortie dialog; for others a budget is computed from troops, food and threat, and the order is
 * filled automatically. Both paths end in IssueShutsujin, which receives the army id pointer, so
 * an id still at -1 tells the caller that no army came. The ForFlow functions wrap the entry
 * points and return that id.
 */
#include "strategy/commands/sortie_responses.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <tuple>

#include "info/pick_state.h"
#include "platform/err_log_file.h"
#include "strategy/commands/command_picks.h"
#include "strategy/commands/sortie.h"
#include "strategy/commands/sortie_dialog.h"
#include "strategy/commands/sortie_organisation.h"
#include "ui/message/message_request.h"
#include "ui/widget/message_window.h"
#include "world/adjust_param.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/gunzei.h"
#include "world/person.h"
#include "world/record_bits.h"
#include "world/rules/command_rules.h"
#include "world/rules/items_growth.h"
#include "world/sort.h"
#include "world/table_counts.h"

namespace {

// These are indices into the adjust parameters, not amounts; the value is read through Param at
// each use.
constexpr int kParamLeastTroops = 31;
constexpr int kParamArmyUnits = 52;
constexpr int kParamSortieOfficers = 53;
constexpr int kParamTroopsPerOfficer = 96;
constexpr int kParamThreatAdd = 106;
constexpr int kParamThreatPercent = 107;
constexpr int kParamFoodShare = 108;
constexpr int kParamRefusalFame = 304;
constexpr int kParamDefenceDivisor = 427;

constexpr int kMessageOfficerLimit = 10575;
constexpr int kMessageDecline = 10553;
constexpr int kSortieDialogId = 5;
constexpr int kAllyPickDialogId = 6;
constexpr int kCancelLookRefuse = 3;
constexpr int kMessageOtherCorpsCity = 10576;
constexpr int kMessageRefuseAttackHelp = 10577;
constexpr int kMessageRefuseDefenceHelp = 10811;
constexpr int kAllyPickRounds = 64; // a pick that is never answered cannot hold the turn for ever

// The difference between the last two steers the callers: kCancelled brings an ally's player back
// to the city pick, while kDeclined ends the matter without an army.
enum OrganiseResult { kIssued = 0, kCancelled = 1, kDeclined = 2 };

int Param(int index)
{
    return GetAdjustParamValue(index);
}

// Guards divisors that come from parameters or upkeep rates, where a 0 would otherwise divide by
// zero.
int AtLeastOne(int value)
{
    return std::max(value, 1);
}

// An id that names no army counts as 0 units, so the full unit limit stays open to the caller.
int ArmyUnits(int army)
{
    const CGunzei* gunzei = GetGunzei(army);
    return gunzei != nullptr ? gunzei->CountButai() : 0;
}

int ArmyTroops(int army)
{
    const CGunzei* gunzei = GetGunzei(army);
    return gunzei != nullptr ? gunzei->GetTotalTroops() : 0;
}

bool IsPlayerRuler(const CDistrict* district)
{
    return district != nullptr && district->IsPlayerRulerDistrict();
}

void ShowNumberMessage(int messageId, int number)
{
    MessageRequest request;
    MakeMessageRequest(messageId, &request);
    SetMessageNumberArg(&request, 0, number);
    ShowMessage(GetMessageText(&request), nullptr, 1, 0);
}

bool AskMessage(int messageId)
{
    MessageRequest request;
    MakeMessageRequest(messageId, &request);
    return AskYesNo(GetMessageText(&request)) != 0;
}

// Fills the order's slots and reserve automatically; the number of officers chosen.
int FillOrderAutomatically(SortieOrder* order, int mode, int count, int budget, int candidateType)
{
    // The buffer is static and shared by all calls, so its contents hold only until the next call;
    // the slots below are copied out of it before returning.
    static int candidates[kPersonCount];
    const int candidateCount = CollectSortieCandidates(order->sourceCity, candidateType, candidates);
    // OrganiseSortieAutomatically writes all kSortieOrganisationSlots entries of both arrays,
    // whatever the count, so kSortieSlots must not be smaller than that.
    int types[kSortieSlots] = {};
    int troops[kSortieSlots] = {};
    int reserve = 0;
    // The count goes in as the number wanted and comes back as the number who received troops,
    // which is why the slots are filled up to it afterwards.
    OrganiseSortieAutomatically(mode, &count, GetCity(order->sourceCity), GetCity(order->targetCity), candidates,
                                candidateCount, budget, types, troops, &reserve);
    for (int slot = 0; slot < kSortieSlots; ++slot) {
        order->slots[slot] =
            slot < count ? SortieSlot{candidates[slot], types[slot], troops[slot], 0} : SortieSlot{-1, 0, 0, 0};
    }
    order->reserveTroops = reserve;
    return count;
}

// The tightest limit wins: with a limit of 6, 4 candidates, an officer parameter of 5 and a budget
// of 25000 at 3000 per officer (8), the answer is 4. It never falls below 1, even without
// candidates; the organiser cuts the wish down to the candidates there are.
int WantedOfficers(int limit, int candidates, int budget)
{
    return std::max(1, std::min({limit, candidates, Param(kParamSortieOfficers),
                                 budget / AtLeastOne(Param(kParamTroopsPerOfficer))}));
}

int CountCandidates(int city, int type)
{
    static int candidates[kPersonCount];
    return CollectSortieCandidates(city, type, candidates);
}

// The candidate city with the most troops; on equal troops the later one.
int StrongestCandidate(const int* cities, int count)
{
    int best = -1;
    for (int i = 0; i < count; ++i) {
        // Cities are dereferenced without a test, so the list may hold only ids of existing
        // cities, as CollectAllyCandidates delivers them. An empty list gives -1.
        if (best < 0 || GetCity(cities[i])->GetTroops() >= GetCity(best)->GetTroops()) {
            best = cities[i];
        }
    }
    return best;
}

// The cities next to cityA of the force that can sortie against the enemy.
int CollectAllyCandidates(int cityA, int force, int enemy, int* out)
{
    const CCity* city = GetCity(cityA);
    if (city == nullptr) {
        return 0;
    }
    int adjacent[kCityCount] = {};
    const int n = city->GetAdjacentCities(adjacent, force);
    int count = 0;
    for (int i = 0; i < n; ++i) {
        const CCity* near = GetCity(adjacent[i]);
        int reason = 0;
        // The reason for a refusal is asked for because the call takes it, but it is dropped: a
        // city that cannot sortie is simply left out. out needs room for kCityCount entries.
        if (near != nullptr && near->GetForceIndex() == force &&
            CanSortieFromCity(enemy, adjacent[i], &reason, 1) != 0) {
            out[count++] = adjacent[i];
        }
    }
    return count;
}

// The player's force helps an ally: he picks the sending city on the map. Leaving the pick
// refuses the help after a question (the army id stays -1); a city of another corps needs a yes;
// the organisation's cancel comes back to the pick with nothing chosen.
template <class Organise>
void RunPlayerAllyPick(const int* candidates, int count, int aroundCity, int refuseMessage, Organise organise)
{
    int32_t cities[kCityCount] = {};
    for (int i = 0; i < count && i < kCityCount; ++i) {
        cities[i] = candidates[i];
    }
    // The count is cut to what was copied, so an index accepted below always lies inside cities.
    count = std::min(count, kCityCount);
    for (int round = 0; round < kAllyPickRounds; ++round) {
        int32_t selected[kCityCount] = {};
        PushDialogId(kAllyPickDialogId);
        const int chosen = PickCityAmong(nullptr, kPickModeMap, aroundCity, kCityPickAlone, cities, nullptr, selected,
                                         count, CityPickNarration{});
        RemoveDialogId(kAllyPickDialogId);
        // An index outside the list is treated as leaving the pick. Answering no to the question
        // uses up a round and opens the map again.
        if (chosen < 0 || chosen >= count) {
            MessageRequest request;
            MakeMessageRequest(refuseMessage, &request);
            // The amount is shown without its sign, whichever way the parameter is stored.
            SetMessageNumberArg(&request, 0, std::abs(Param(kParamRefusalFame)));
            if (AskYesNo(GetMessageText(&request)) != 0) {
                return;
            }
            continue;
        }
        CCity* city = GetCity(cities[chosen]);
        // Past this point the city is either in the player's own corps or has been confirmed, so
        // organise runs only for an accepted city.
        if (!IsPlayerRuler(GetDistrict(city->GetDistrictIndex()))) {
            MessageRequest request;
            MakeMessageRequest(kMessageOtherCorpsCity, &request);
            SetMessageCityArg(&request, 0, city);
            if (AskYesNo(GetMessageText(&request)) == 0) {
                continue;
            }
        }
        // organise gets the chosen city and must return an OrganiseResult. kCancelled falls
        // through to the next round, so the player can choose another city.
        const int result = organise(cities[chosen]);
        if (result == kIssued || result == kDeclined) {
            return;
        }
    }
    LogLine("sortie: the ally's pick of a sending city was never answered; no help is sent");
}

// decline tells what Cancel means. When it is not 0, Cancel is a refusal that needs a yes, and a
// no opens the dialog again; when it is 0, Cancel returns kCancelled at once and the caller
// decides. The order's source city must be set before the call, since the corps, the candidates
// and the budget all come from it.
int OrganiseAttackReinforcement(int* armyId, int attackingArmy, int decline, SortieOrder* order)
{
    CCity* source = GetCity(order->sourceCity);
    CDistrict* district = source != nullptr ? GetDistrict(source->GetDistrictIndex()) : nullptr;
    if (district == nullptr) {
        return kDeclined;
    }
    const int limit = Param(kParamArmyUnits) - ArmyUnits(attackingArmy);
    if (IsPlayerRuler(district)) {
        while (true) {
            // Each round edits a fresh copy, so changes made before a cancel do not show up in the
            // next dialog.
            SortieOrder edited = *order;
            if (RunShutsujinDialog(&edited, nullptr, nullptr, limit, kSortieDialogId,
                                   decline != 0 ? kCancelLookRefuse : 0) == 1) {
                IssueShutsujin(&edited, armyId);
                return kIssued;
            }
            if (decline == 0) {
                return kCancelled;
            }
            if (AskMessage(kMessageDecline)) {
                return kDeclined;
            }
        }
    }
    // Help for an army of the player's corps is capped at that army's own troops, so the helper
    // does not outnumber it through the budget; -1 means no cap.
    const CGunzei* army = GetGunzei(attackingArmy);
    const int cap =
        army != nullptr && IsPlayerRuler(GetDistrict(army->GetDistrictIndex())) ? ArmyTroops(attackingArmy) : -1;
    const int64_t budget = CalcAttackReinforcementBudget(source->GetTroops(), district->GetFood(),
                                                         GetFoodUpkeepRate(district->GetForceIndex(), 0, 0), cap);
    // The candidate type must be the same here and in the filling below, or the count would
    // describe a different set of officers. Type 1 goes with attack help, 2 with a defence and 3
    // with defence help.
    const int count = WantedOfficers(limit, CountCandidates(order->sourceCity, 1), int(budget));
    FillOrderAutomatically(order, kOrganiseAttackReinforcement, count, int(budget), 1);
    IssueShutsujin(order, armyId);
    return kIssued;
}

// Differs from the attack version in that the question after a refusal is left to the caller.
// Cancel gives kDeclined for a city of the defender's own force and kCancelled for an ally, whose
// player then returns to the map pick.
int OrganiseDefenceReinforcement(int* armyId, int defendingArmy, int attackingArmy, CForce* defendingForce,
                                 const int* listed, int listedCount, SortieOrder* order)
{
    CCity* source = GetCity(order->sourceCity);
    CDistrict* district = source != nullptr ? GetDistrict(source->GetDistrictIndex()) : nullptr;
    CForce* force = district != nullptr ? GetForce(district->GetForceIndex()) : nullptr;
    if (force == nullptr) {
        return kDeclined;
    }
    const int limit = Param(kParamArmyUnits) - ArmyUnits(defendingArmy);
    if (IsPlayerRuler(district)) {
        SortieOrder edited = *order;
        if (RunShutsujinDialog(&edited, nullptr, nullptr, limit, kSortieDialogId,
                               force == defendingForce ? kCancelLookRefuse : 0) == 1) {
            IssueShutsujin(&edited, armyId);
            return kIssued;
        }
        return force == defendingForce ? kDeclined : kCancelled;
    }
    // The threat is the whole attacking side: the main army plus the listed armies.
    const int64_t budget = CalcDefenceReinforcementBudget(
        source->GetTroops(), district->GetFood(), GetFoodUpkeepRate(force->GetIndex(), 1, 0),
        int64_t(SumArmyTroops(listed, listedCount)) + ArmyTroops(attackingArmy));
    const int count = WantedOfficers(limit, CountCandidates(order->sourceCity, 3), int(budget));
    // With nobody served there is no army to send, so the order is not issued and the help counts
    // as declined.
    if (FillOrderAutomatically(order, kOrganiseDefenceReinforcement, count, int(budget), 3) < 1) {
        return kDeclined;
    }
    IssueShutsujin(order, armyId);
    return kIssued;
}

} // namespace

// The rate is food per 100 men, so food x 100 / rate is the number of men the corps can feed. With
// 20000 troops, 30000 food, a rate of 200 and a least of 1000, the limits are 19000 and 15000 -
// 1000 = 14000, so the budget is 14000, or 12000 under a cap of 12000. The least is applied last
// and is returned even when the city has fewer troops.
int64_t CalcAttackReinforcementBudget(int troops, int food, int rate, int cap)
{
    const int least = Param(kParamLeastTroops);
    int64_t budget = std::min<int64_t>(troops - least, int64_t(food) * 100 / AtLeastOne(rate) - least);
    if (cap >= 0) {
        budget = std::min<int64_t>(budget, cap);
    }
    return std::max<int64_t>(budget, least);
}

// Aims at an army that outweighs the threat, or at a share of the men the food can carry if that
// is more, but never beyond the troops present or fed. If parameters 106, 107, 108 and 427 were
// 2000, 150, 4 and 100, a threat of 10000 would weigh 15000; with 30000 troops and food for 20000
// men the budget is 15000. Unlike the reinforcement budgets it has no lower floor, so a corps
// without food gets 0.
int64_t CalcDefenceBudget(int troops, int food, int rate, int64_t threat)
{
    const int64_t weighed = std::max<int64_t>(
        threat + Param(kParamThreatAdd), threat * Param(kParamThreatPercent) / AtLeastOne(Param(kParamDefenceDivisor)));
    const int64_t fed = int64_t(food) * 100 / AtLeastOne(rate);
    return std::min<int64_t>({troops, fed, std::max<int64_t>(fed / AtLeastOne(Param(kParamFoodShare)), weighed)});
}

// Here the wish is at least one officer's troops (parameter 96), and the threat counts by its
// percentage alone, without the fixed addition of CalcDefenceBudget. One least is kept out of both
// the troops and the fed men, yet the result itself never drops below the least.
int64_t CalcDefenceReinforcementBudget(int troops, int food, int rate, int64_t threat)
{
    const int least = Param(kParamLeastTroops);
    const int64_t fed = int64_t(food) * 100 / AtLeastOne(rate);
    const int64_t wanted =
        std::max<int64_t>({fed / AtLeastOne(Param(kParamFoodShare)), Param(kParamTroopsPerOfficer),
                           threat * Param(kParamThreatPercent) / AtLeastOne(Param(kParamDefenceDivisor))});
    return std::max<int64_t>(least, std::min<int64_t>({troops - least, fed - least, wanted}));
}

// A null list gives 0, and an id that names no army adds nothing.
int SumArmyTroops(const int* armies, int count)
{
    int total = 0;
    for (int i = 0; armies != nullptr && i < count; ++i) {
        total += ArmyTroops(armies[i]);
    }
    return total;
}

// Looks at the neighbours of cityA on behalf of the force that owns sourceCity. Cities of that
// force always count. Allied ones count when ownSide is set, or else only while their force has a
// running request addressed to this force with cityA as its target. At most kSortieSlots cities
// are found, so out needs that much room; a null out just counts. The return value is always 1 and
// the number goes to *count.
int CollectReinforcementCities(int sourceCity, int cityA, int ownSide, int* out, int* count)
{
    int n = 0;
    const CCity* source = GetCity(sourceCity);
    const CCity* around = GetCity(cityA);
    const int force = source != nullptr ? source->GetForceIndex() : -1;
    if (around != nullptr && GetForce(force) != nullptr) {
        int adjacent[kCityCount] = {};
        const int k = around->GetAdjacentCities(adjacent, -1);
        for (int i = 0; i < k && n < kSortieSlots; ++i) {
            const CCity* near = GetCity(adjacent[i]);
            CForce* nearForce = near != nullptr ? GetForce(near->GetForceIndex()) : nullptr;
            // The asking city cannot reinforce itself, and a city without a force has nobody to
            // send.
            if (adjacent[i] == sourceCity || nearForce == nullptr) {
                continue;
            }
            bool counts = nearForce->GetIndex() == force;
            if (!counts && nearForce->GetAllianceMonths(force) > 0) {
                counts = ownSide != 0 || (nearForce->GetRequestAddressee() == force &&
                                          nearForce->GetRequestMonths() > 0 && nearForce->GetRequestTarget() == cityA);
            }
            if (counts) {
                if (out != nullptr) {
                    out[n] = adjacent[i];
                }
                ++n;
            }
        }
    }
    if (count != nullptr) {
        *count = n;
    }
    return 1;
}

int CollectDefenceReinforcementCities(int budget, int attackedCity, int* out, int attackingForce)
{
    int cities[kSortieSlots] = {};
    int n = 0;
    // The attacked city is both the asker and the centre, and ownSide is 1, so allies qualify
    // without a request.
    CollectReinforcementCities(attackedCity, attackedCity, 1, cities, &n);
    const CCity* attacked = GetCity(attackedCity);
    int count = 0;
    for (int i = 0; i < n; ++i) {
        const CCity* city = GetCity(cities[i]);
        int reason = 0;
        if (CanSortieFromCity(attackingForce, cities[i], &reason, 3) == 0) {
            continue;
        }
        // A city of another corps brings its own food. One of the same corps draws on the stock
        // the defence already uses, so that stock must feed the defence budget plus one more
        // officer's troops: at a rate of 200, a budget of 10000 and 3000 per officer it takes 200
        // x 13000 / 100 = 26000 food.
        bool keep = attacked == nullptr || city->GetDistrictIndex() != attacked->GetDistrictIndex();
        if (!keep) {
            const CDistrict* district = GetDistrict(city->GetDistrictIndex());
            const int rate = district != nullptr ? GetFoodUpkeepRate(district->GetForceIndex(), 1, 0) : 0;
            keep =
                district != nullptr && int64_t(district->GetFood()) >=
                                           int64_t(AtLeastOne(rate)) * (budget + Param(kParamTroopsPerOfficer)) / 100;
        }
        if (keep && out != nullptr) {
            out[count] = cities[i];
        }
        count += keep ? 1 : 0;
    }
    return count;
}

// reinforcementCity names the helper asked. If its force is the attacking force, that city itself
// sends the army and its player may refuse after a question. Otherwise the force is an ally, and
// any of its cities next to the target that can sortie may send it: the player picks one, or the
// strongest is taken.
void RunAttackReinforcement(int targetCity, ovgl::IMemoryAllocator* allocator, int* armyId, int attackingForce,
                            int reinforcementCity, int attackingArmy)
{
    (void)allocator;
    // A caller may pass no army id; the local stands in so that the code below can write through
    // the pointer without testing it.
    int ignored = -1;
    armyId = armyId != nullptr ? armyId : &ignored;
    *armyId = -1;
    CCity* city = GetCity(reinforcementCity);
    CDistrict* district = city != nullptr ? GetDistrict(city->GetDistrictIndex()) : nullptr;
    CForce* force = district != nullptr ? GetForce(district->GetForceIndex()) : nullptr;
    const CGunzei* army = GetGunzei(attackingArmy);
    if (force == nullptr || army == nullptr) {
        return;
    }
    // The new units join the attacking army's side in battle, so only the room left under the unit
    // limit can be filled. A full army gets no help.
    const int limit = std::min(Param(kParamSortieOfficers), Param(kParamArmyUnits) - ArmyUnits(attackingArmy));
    if (limit < 1) {
        return;
    }
    const bool own = force->GetIndex() == attackingForce;
    if ((!own && force->IsPlayer()) || IsPlayerRuler(district)) {
        ShowNumberMessage(kMessageOfficerLimit, limit);
    }
    SortieOrder order;
    InitSortieOrder(&order);
    order.kind = kSortieAttackReinforcement;
    order.attackingArmy = attackingArmy;
    order.targetCity = targetCity;
    order.sourceCity = reinforcementCity;
    // An ally's order carries the attacking army's home city in this field; help from the own
    // force replaces it with the sending city just below.
    order.reinforcementCity = army->GetHomeCityIndex();
    if (own) {
        order.reinforcementCity = reinforcementCity;
        OrganiseAttackReinforcement(armyId, attackingArmy, 1, &order);
        return;
    }
    const CCity* target = GetCity(targetCity);
    int candidates[kCityCount] = {};
    const int n = CollectAllyCandidates(targetCity, force->GetIndex(), target != nullptr ? target->GetForceIndex() : -1,
                                        candidates);
    if (n == 0) {
        return;
    }
    if (force->IsPlayer()) {
        RunPlayerAllyPick(candidates, n, targetCity, kMessageRefuseAttackHelp, [&](int source) {
            // The shared order stays untouched, so a cancelled attempt leaves nothing behind for
            // the next city picked.
            SortieOrder attempt = order;
            attempt.sourceCity = source;
            return OrganiseAttackReinforcement(armyId, attackingArmy, 0, &attempt);
        });
        return;
    }
    order.sourceCity = StrongestCandidate(candidates, n);
    OrganiseAttackReinforcement(armyId, attackingArmy, 0, &order);
}

// The attacked city must have a corps and a force, and the attacker a valid force, or no defence
// is raised. listed holds further attacking armies: all of them add to the threat, but the order
// carries only the first.
void RunDefence(int attackingArmy, ovgl::IMemoryAllocator* allocator, int* armyId, int attackedCity, const int* listed,
                int listedCount)
{
    (void)allocator;
    int ignored = -1;
    armyId = armyId != nullptr ? armyId : &ignored;
    *armyId = -1;
    CCity* city = GetCity(attackedCity);
    CDistrict* district = city != nullptr ? GetDistrict(city->GetDistrictIndex()) : nullptr;
    CForce* force = district != nullptr ? GetForce(district->GetForceIndex()) : nullptr;
    const CGunzei* army = GetGunzei(attackingArmy);
    if (force == nullptr || army == nullptr || GetForce(army->GetForceIndex()) == nullptr) {
        return;
    }
    SortieOrder order;
    InitSortieOrder(&order);
    order.kind = kSortieDefence;
    order.sourceCity = attackedCity;
    order.targetCity = -1;
    order.attackingArmy = attackingArmy;
    order.attackingForce = army->GetForceIndex();
    order.attackerReinforcementArmy = listedCount > 0 && listed != nullptr ? listed[0] : -1;
    if (IsPlayerRuler(district)) {
        // No cancel: the dialog can only end with an order, so the city always answers.
        if (RunShutsujinDialog(&order, nullptr, nullptr, 0, kSortieDialogId) == 1) {
            IssueShutsujin(&order, armyId);
        }
        return;
    }
    const int64_t budget =
        CalcDefenceBudget(city->GetTroops(), district->GetFood(), GetFoodUpkeepRate(force->GetIndex(), 1, 0),
                          int64_t(SumArmyTroops(listed, listedCount)) + ArmyTroops(attackingArmy));
    // A defence starts a new army, so the limit is the number of slots rather than the room left
    // in an existing one.
    const int count = WantedOfficers(kSortieSlots, CountCandidates(attackedCity, 2), int(budget));
    FillOrderAutomatically(&order, kOrganiseDefence, count, int(budget), 2);
    order.reinforcementCity = -1;
    // Help is only named in the order here, not raised. A hostile facility nearby keeps the city
    // from naming anyone, and the field stays at -1.
    if (!city->HasHostileHisakuFacilityNearby()) {
        int cities[kSortieSlots] = {};
        const int n = CollectDefenceReinforcementCities(int(budget), attackedCity, cities, order.attackingForce);
        if (n > 0) {
            const int player = GetPlayerForceIndex();
            const int own = force->GetIndex();
            std::stable_sort(cities, cities + n, [player, own](int a, int b) {
                const CCity* ca = GetCity(a);
                const CCity* cb = GetCity(b);
                // Compared from left to right, larger first: more than 10000 troops, then the
                // player's force, then the defender's own force, then the number of troops. A
                // player's city with 12000 thus comes before an own city with 15000, but an own
                // city with 9000 comes after any with 11000. Equal keys go to the smaller city id.
                const auto key = [&](const CCity* c) {
                    return std::make_tuple(c->GetTroops() > 10'000, c->GetForceIndex() == player,
                                           c->GetForceIndex() == own, c->GetTroops());
                };
                return key(ca) != key(cb) ? key(ca) > key(cb) : a < b;
            });
            order.reinforcementCity = cities[0];
        }
    }
    IssueShutsujin(&order, armyId);
}

// The helper asked is the force of reinforcementCity. In the defender's own force that very city
// sends the army; an ally sends from one of its cities next to the attacked one, picked by its
// player or taken as the strongest. The defending army must exist already, because its units set
// the limit and its force decides which case applies.
void RunDefenceReinforcement(int reinforcementCity, int attackingArmy, ovgl::IMemoryAllocator* allocator, int* armyId,
                             int defendingArmy, int attackedCity, const int* listed, int listedCount)
{
    (void)allocator;
    int ignored = -1;
    armyId = armyId != nullptr ? armyId : &ignored;
    *armyId = -1;
    const CGunzei* defender = GetGunzei(defendingArmy);
    CForce* defendingForce = defender != nullptr ? GetForce(defender->GetForceIndex()) : nullptr;
    CCity* city = GetCity(reinforcementCity);
    CDistrict* district = city != nullptr ? GetDistrict(city->GetDistrictIndex()) : nullptr;
    CForce* force = district != nullptr ? GetForce(district->GetForceIndex()) : nullptr;
    const CGunzei* attacker = GetGunzei(attackingArmy);
    if (defendingForce == nullptr || force == nullptr || attacker == nullptr) {
        return;
    }
    const int limit = std::min(Param(kParamSortieOfficers), Param(kParamArmyUnits) - ArmyUnits(defendingArmy));
    // A full defending army takes no more units: the reinforcement would pass the battle's limit.
    if (limit < 1) {
        return;
    }
    const bool own = force == defendingForce;
    // The limit is announced before any dialog or pick, and only when the player is the one who
    // will organise the help.
    if ((!own && force->IsPlayer()) || IsPlayerRuler(district)) {
        ShowNumberMessage(kMessageOfficerLimit, limit);
    }
    SortieOrder order;
    InitSortieOrder(&order);
    order.kind = kSortieDefenceReinforcement;
    order.defendingArmy = defendingArmy;
    order.targetCity = attackedCity;
    order.attackingArmy = attackingArmy;
    order.attackingForce = attacker->GetForceIndex();
    order.attackerReinforcementArmy = listedCount > 0 && listed != nullptr ? listed[0] : -1;
    if (!own) {
        int candidates[kCityCount] = {};
        // The enemy is taken from the attacking army, since the attacked city belongs to the side
        // being helped.
        const int n = CollectAllyCandidates(attackedCity, force->GetIndex(), order.attackingForce, candidates);
        if (n == 0) {
            return;
        }
        if (force->IsPlayer()) {
            RunPlayerAllyPick(candidates, n, attackedCity, kMessageRefuseDefenceHelp, [&](int source) {
                SortieOrder attempt = order;
                attempt.sourceCity = source;
                return OrganiseDefenceReinforcement(armyId, defendingArmy, attackingArmy, defendingForce, listed,
                                                    listedCount, &attempt);
            });
            return;
        }
        order.sourceCity = StrongestCandidate(candidates, n);
        OrganiseDefenceReinforcement(armyId, defendingArmy, attackingArmy, defendingForce, listed, listedCount, &order);
        return;
    }
    order.sourceCity = reinforcementCity;
    // The player's own city may decline only after a question; a bounded number of rounds keeps a
    // dialog that cannot be confirmed from holding the turn for ever.
    for (int round = 0; round < 64; ++round) {
        SortieOrder attempt = order;
        const int result = OrganiseDefenceReinforcement(armyId, defendingArmy, attackingArmy, defendingForce, listed,
                                                        listedCount, &attempt);
        if (result == kIssued) {
            return;
        }
        // The corps test comes first, so a corps the player does not lead ends here without a
        // question. For the player a no starts another round with a fresh copy of the order; when
        // the rounds run out the army id is still -1.
        if (result == kDeclined && (!IsPlayerRuler(district) || AskMessage(kMessageDecline))) {
            return;
        }
    }
}

// Returns the id of the army raised, or -1 when no help came, so the caller needs no pointer.
int RunPartnerSortieForFlow(int targetCity, int force, int partnerCity, int army)
{
    int out = -1;
    RunAttackReinforcement(targetCity, nullptr, &out, force, partnerCity, army);
    return out;
}

int RunDefenderSortieForFlow(int army, int targetCity, int attackerReinforcement)
{
    int out = -1;
    const int listed[1] = {attackerReinforcement};
    // The list is passed with length 0 when the id names no army, which keeps an invalid id out of
    // the order and the threat.
    RunDefence(army, nullptr, &out, targetCity, listed, GetGunzei(attackerReinforcement) != nullptr ? 1 : 0);
    return out;
}

// The attacking and defending armies change places between this parameter list and the call below.
// All of them are plain ints, so the compiler would not notice a mix-up.
int RunDefencePartnerSortieForFlow(int partnerCity, int defendingArmy, int targetCity, int attackingArmy,
                                   int attackerReinforcement)
{
    int out = -1;
    const int listed[1] = {attackerReinforcement};
    RunDefenceReinforcement(partnerCity, attackingArmy, nullptr, &out, defendingArmy, targetCity, listed,
                            GetGunzei(attackerReinforcement) != nullptr ? 1 : 0);
    return out;
}
