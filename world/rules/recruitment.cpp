/*
 * Finds who is free to act, who advises a force, whom a city can try to recruit and whether an
 * attempt succeeds. The collectors filter a city's serving list through IsPersonAtHand, and the
 * advisor is the best scorer among those it leaves in the ruler's district. CheckRecruitSuccess
 * settles the clear cases first and otherwise compares a roll with a score that the target city's
 * guards can lower. OfferCaptivesToJoin puts each captive of a city through that check, lets a
 * player choose among those who agree, and transfers the chosen.
 */
#include "world/rules/recruitment.h"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/err_log_file.h"
#include "platform/text_format.h"
#include "world/adjust_param.h"
#include "world/game_data.h"
#include "world/hisaku_ids.h"
#include "world/player_port.h"
#include "world/random.h"
#include "world/rules/items_growth.h"
#include "world/rules/rule_notice.h"
#include "world/rules/succession.h"
#include "world/world_links.h"

namespace {

// Reads one tuning value; the formulas below take their limits and weights from these.
int P(int index)
{
    return GetAdjustParamValue(index);
}

// One person and the two forces he is bound to; both fields hold the same force when there is only
// one.
struct BoundRow {
    int person, a, b;
};

// Read as {person, a, b}: {194, 1, 1} binds person 194 to force 1 alone, {405, 6, 1} binds 405 to
// forces 6 and 1. The row of -1 ends the search and must stay last.
constexpr BoundRow kBound[] = {
    {194, 1, 1}, {251, 1, 1},  {165, 2, 2},  {442, 2, 2},   {807, 1, 1},  {405, 6, 1},  {222, 0, 0},   {116, 2, 2},
    {67, 1, 1},  {273, 1, 1},  {83, 2, 2},   {298, 0, 0},   {79, 2, 2},   {196, 1, 0},  {267, 2, 2},   {107, 2, 2},
    {210, 2, 2}, {150, 6, 6},  {413, 6, 6},  {60, 0, 0},    {54, 0, 0},   {826, 1, 1},  {14, 7, 7},    {11, 7, 7},
    {201, 7, 7}, {102, 7, 7},  {422, 0, 0},  {174, 0, 0},   {87, 7, 7},   {354, 7, 7},  {223, 10, 10}, {228, 1, 1},
    {237, 2, 8}, {17, 5, 5},   {399, 5, 5},  {398, 5, 5},   {437, 30, 5}, {125, 6, 6},  {65, 5, 5},    {302, 2, 2},
    {217, 0, 0}, {189, 5, 5},  {224, 29, 5}, {418, 29, 29}, {12, 29, 29}, {10, 29, 29}, {312, 29, 29}, {138, 29, 29},
    {417, 4, 4}, {-1, -1, -1},
};

// Asks whether the force is hostile to the owner, not the reverse. An unowned city and the force's
// own city are never hostile.
bool HostileTo(int owner, int force)
{
    const CForce* f = GetForce(force);
    return owner != -1 && owner != force && f != nullptr && f->IsHostileTo(owner);
}

} // namespace

int IsHistoricallyBoundToForce(int force, int personId)
{
    // No person counts as bound, and this is decided before the game setting is looked at.
    if (personId == -1) {
        return 1;
    }
    // With this setting at 1 the table is ignored and nobody in it is bound.
    if (GetGameData()->Game().Bits(1, 6, 2) == 1) {
        return 0;
    }
    for (const BoundRow& row : kBound) {
        if (row.person == -1) {
            break;
        }
        if (row.person == personId && (row.a == force || row.b == force || row.a == -1)) {
            return 1;
        }
    }
    return 0;
}

// Tells whether a person can be given a task. Without an action unit he can, unless he is in an
// army. With one the type decides: 10 to 13 always rule him out, 3, 5 and 6 only when allowBusy is
// 0, 7 and 8 only when excludeSpecial is set, and other types leave him at hand.
int IsPersonAtHand(int personId, int allowBusy, int excludeSpecial)
{
    const CPerson* p = GetPerson(personId);
    if (p == nullptr || p->IsInArmy()) {
        return 0;
    }
    const CActionUnit* unit = p->GetActionUnit();
    if (unit == nullptr) {
        return 1;
    }
    const int type = unit->GetType();
    if ((type == 3 || type == 5 || type == 6) && allowBusy == 0) {
        return 0;
    }
    if (type >= 10 && type <= 13) {
        return 0;
    }
    if ((type == 7 || type == 8) && excludeSpecial != 0) {
        return 0;
    }
    return 1;
}

// Either output may be null, so a caller can just count. The size of ids is not checked: it must
// have room for the city's whole serving list.
void CollectCityAvailablePersons(int city, int* ids, int* count, int allowBusy, int excludeSpecial)
{
    const CCity* c = GetCity(city);
    int n = 0;
    for (int i = 0; c != nullptr && i < c->GetPersonCount(kCityListServing); ++i) {
        const int id = c->GetPersonList(kCityListServing)[i]->GetId();
        if (IsPersonAtHand(id, allowBusy, excludeSpecial) != 0) {
            if (ids != nullptr) {
                ids[n] = id;
            }
            ++n;
        }
    }
    if (count != nullptr) {
        *count = n;
    }
}

// The bounded form: ids must be given, and no more than capacity entries are written.
int CollectCityAvailablePersonsUpTo(int city, int* ids, int capacity, int allowBusy, int excludeSpecial)
{
    const CCity* c = GetCity(city);
    int n = 0;
    bool cut = false;
    for (int i = 0; c != nullptr && i < c->GetPersonCount(kCityListServing); ++i) {
        const int id = c->GetPersonList(kCityListServing)[i]->GetId();
        if (IsPersonAtHand(id, allowBusy, excludeSpecial) == 0) {
            continue;
        }
        // Reached only when one more available person turns up, so exactly capacity persons fill
        // the list without a log line.
        if (n >= capacity) {
            cut = true;
            break;
        }
        ids[n++] = id;
    }
    if (cut) {
        LogLine("city persons: more at hand than the list holds; the rest are left out\n");
    }
    return n;
}

void CollectCityHisakuDevelopers(int city, int* ids, int* count)
{
    const CCity* c = GetCity(city);
    int n = 0;
    for (int i = 0; c != nullptr && i < c->GetPersonCount(kCityListServing); ++i) {
        const CPerson* p = c->GetPersonList(kCityListServing)[i];
        const CActionUnit* unit = p->GetActionUnit();
        // These persons are picked by their running action, not by being at hand.
        if (unit != nullptr && unit->GetType() == kActionHisakuDevelopment) {
            if (ids != nullptr) {
                ids[n] = p->GetId();
            }
            ++n;
        }
    }
    if (count != nullptr) {
        *count = n;
    }
}

void CollectAvailablePersonsOfDistrict(int district, int* count, int* ids)
{
    const CDistrict* d = GetDistrict(district);
    int n = 0;
    for (int i = 0; d != nullptr && i < d->GetCityCount(); ++i) {
        int m = 0;
        // Each city writes behind the previous one's entries, so ids needs room for the whole
        // district; a null ids stays null and only counts.
        CollectCityAvailablePersons(d->GetCities()[i]->GetIndex(), ids == nullptr ? nullptr : ids + n, &m, 0, 0);
        n += m;
    }
    if (count != nullptr) {
        *count = n;
    }
}

// Scores the available persons of the district by intelligence, less a capped penalty for poor
// compatibility with the ruler, plus 5 each for skill 18 and for being his sworn brother. Gives
// kNoAdvisorId when there is no ruler or nobody qualifies.
int GetDistrictAdvisor(int district)
{
    const CDistrict* d = GetDistrict(district);
    const CForce* force = d == nullptr ? nullptr : d->GetForce();
    const CPerson* ruler = force == nullptr ? nullptr : GetPerson(force->GetRulerId());
    if (ruler == nullptr) {
        return kNoAdvisorId;
    }
    const int r = ruler->GetId();
    // Sized for every person in the game, because the collector does not check for room.
    std::vector<int> candidates(kPersonCount);
    int n = 0;
    CollectAvailablePersonsOfDistrict(district, &n, candidates.data());
    // For ruler 237, person 165 takes the post whenever he is available, whatever the scores say.
    if (r == 237 && std::find(candidates.begin(), candidates.begin() + n, 165) != candidates.begin() + n) {
        return 165;
    }
    int best = kNoAdvisorId;
    long long bestScore = 0;
    for (int i = 0; i < n; ++i) {
        const CPerson* c = GetPerson(candidates[size_t(i)]);
        // The ruler cannot advise himself, and those who would speak down to him or have speech
        // style 15 are passed over.
        if (c->GetId() == r || speech::SpeaksDownTo(c->GetId(), r) || c->GetSpeechStyle() == 15) {
            continue;
        }
        // The lower bound of 1 keeps a zero setting from dividing by zero.
        const int gap = c->GetCompatibilityDistance(ruler) / std::max(P(377), 1);
        int s = c->GetIntelligence() - std::min(P(376), gap);
        s += c->HasSkill(18) ? 5 : 0;
        s += c->IsSwornBrotherOf(r) ? 5 : 0;
        const int rank = c->GetRankIndex();
        // Rank only breaks ties, being worth 82 at most: 80 points with rank 10 give 80072, below
        // the 81000 of 81 points without a valid rank. On equal scores the earlier candidate
        // stays.
        const long long score = static_cast<long long>(s) * 1000 + (rank >= 0 && rank <= 81 ? 82 - rank : 0);
        if (best == kNoAdvisorId || score > bestScore) {
            best = c->GetId();
            bestScore = score;
        }
    }
    return best;
}

int GetForceAdvisorId(int force)
{
    const CForce* f = GetForce(force);
    return f == nullptr ? kNoAdvisorId : GetDistrictAdvisor(f->GetRulerDistrictIndex());
}

// Sums what the staffed houses of kind 4 add to the city's protection; a missing city gives 0 for
// both. Either output may be null.
void CalcCityGuardBonus(int cityIndex, int* guard, int* insight)
{
    int g = 0;
    int in = 0;
    const CCity* city = GetCity(cityIndex);
    for (int s = 0; city != nullptr && s < city->GetHouseSlotCount(); ++s) {
        // Houses lie in one table with a fixed number of slots for each city, so the city index
        // gives the first one.
        const CHouse* house = GetHouse(cityIndex * kHouseSlotsPerCity + s);
        const CPerson* staff = house->GetPostedPerson();
        if (house->IsEmpty() || house->GetKind() != 4 || house->GetState() != 1 || staff == nullptr ||
            staff->GetActionUnit() == nullptr) {
            continue;
        }
        const int v = GetDesignAbility(staff, house->GetDesign());
        // Ability 80 in a level 2 house adds 80 * 3 / 80 = 3; a weak officer still adds 1. With
        // skill 19 the same officer adds 80 + 40 = 120 to the insight.
        g += std::max(v * (house->GetLevel() + 1) / 80, 1);
        if (staff->HasSkill(19)) {
            in += v + 20 * house->GetLevel();
        }
    }
    if (guard != nullptr) {
        *guard = g;
    }
    if (insight != nullptr) {
        *insight = in;
    }
}

// Gives 1 when the target joins. The score, if wanted, is -255 for a certain refusal and 255 for a
// certain success; otherwise it is the number the roll had to stay below.
int CheckRecruitSuccess(int target, int recruiter, int* score, int design, int captiveRule)
{
    int dummy = 0;
    int& out = score == nullptr ? dummy : *score;
    const CPerson* t = GetPerson(target);
    const CPerson* r = GetPerson(recruiter);
    const CForce* force = r == nullptr ? nullptr : GetForce(r->GetForceIndex());
    if (t == nullptr || force == nullptr || !force->IsValid()) {
        out = -255;
        return 0;
    }
    const int rulerId = force->GetRulerId();
    const CPerson* ruler = GetPerson(rulerId);
    const CForce* own = GetForce(t->GetForceIndex());
    const int fame = force->GetFame();
    const int dR = t->GetCompatibilityDistance(ruler);
    // Refusals come before the ties below, so a target who dislikes the ruler refuses even as his
    // kin. A serving officer refuses once loyalty and sense of duty reach 100 together, such as 90
    // and 10.
    if (t->DislikesPerson(rulerId) || t->GetRefusedForce() == force->GetIndex() ||
        (own != nullptr && t->LikesPerson(own->GetRulerId())) || (t->IsFree() && dR >= P(294) && fame < P(295)) ||
        (t->IsServing() && t->GetLoyalty() + t->GetSenseOfDuty() >= 100)) {
        out = -255;
        return 0;
    }
    const int kin = GetKinshipDegree(target, rulerId, 0);
    // Liking the ruler, or kinship of degree 2 to 4 with him, wins the target without a roll.
    if (t->LikesPerson(rulerId) || kin == 2 || kin == 3 || kin == 4) {
        out = 255;
        return 1;
    }
    const CHouseDesign* given = GetHouseDesign(design);
    int m = GetDesignAbility(r, given != nullptr ? given : GetHouseDesign(30));
    // Lifts a weak recruiter: a ruler counts as at least 70, person 417 as at least 100.
    m = std::max(m, recruiter == 417 ? 100 : (r->IsRuler() ? 70 : 0));
    // Without a given design the level comes from the recruiter's work house, and stays 1 if he
    // has none.
    int level = 1;
    if (given != nullptr) {
        level = given->GetLevel();
    } else if (const CHouse* house = GetHouse(r->GetWorkHouseIndex()); house != nullptr) {
        level = house->GetLevel();
    }
    const CPerson* ownRuler = own == nullptr ? nullptr : GetPerson(own->GetRulerId());
    const int dT = ownRuler == nullptr ? 0 : t->GetCompatibilityDistance(ownRuler);
    int guard = 0;
    CalcCityGuardBonus(GetLivingPersonCityIndex(target), &guard, nullptr);
    const CCity* city = GetCity(GetLivingPersonCityIndex(target));
    // How heavily distance from the ruler weighs, in percent, for targets who are not serving: 100
    // in the recruiting force's own city, tuned values otherwise.
    const int c =
        captiveRule != 0 ? P(370) : (city != nullptr && city->GetForceIndex() == force->GetIndex() ? 100 : P(389));
    // Keyed by the target and the recruiter's district, not by the recruiter himself.
    const int roll = SeededRandom(99, target, r->GetDistrictIndex(), 0, 0);
    int s;
    if (t->IsServing()) {
        const int duty = t->GetSenseOfDuty();
        // Loyalty pulls down, and more so with a strong sense of duty. With dT 50, dR 15, duty 10,
        // loyalty 80, m 90, guard 3 and level 2 this is 5 - 87 + 54 - 3 + 2 + 30 = 1.
        s = (std::min(dT, 50) - std::min(dR, 50)) / 7 - ((3 * duty - 12) / 2 + 100) * t->GetLoyalty() / 100 +
            std::max(m, 30) * 3 / 5 - guard + level + 30;
    } else {
        // Guards do not count here. With m 70, c 100, dR 30, fame 500 and level 1 this is 55 - 30
        // + 10 + 1 = 36, and a captive gets 10 more.
        s = (3 * m - 99) / 2 - c * dR / 100 + std::min(fame / 50, 20) + level;
    }
    s += t->IsCaptive() ? 10 : 0;
    out = s;
    return roll < s ? 1 : 0;
}

// The city itself always comes first. With neighbours, out needs room for seven entries.
int CollectCityWithOwnNeighbours(int cityIndex, int* out, int withNeighbours)
{
    const CCity* city = GetCity(cityIndex);
    if (city == nullptr) {
        return 0;
    }
    int n = 0;
    out[n++] = cityIndex;
    for (int s = 0; withNeighbours != 0 && s < 6; ++s) {
        const CCity* next = GetCity(city->GetAdjacentId(s));
        // Unowned neighbours count along with those of the same owner.
        if (next != nullptr && (next->GetForceIndex() == -1 || next->GetForceIndex() == city->GetForceIndex())) {
            out[n++] = next->GetIndex();
        }
    }
    return n;
}

// Gathers ids in three steps (free persons, captives, officers of hostile neighbours), then drops
// repeats and those not worth trying. A city without a force gives 0. The size of out is not
// checked.
int CollectRecruitCandidates(int cityIndex, int* out, int recruitingForce, int withNeighbours, int strict)
{
    const CCity* city = GetCity(cityIndex);
    const CForce* f = city == nullptr ? nullptr : city->GetForce();
    if (f == nullptr) {
        return 0;
    }
    const int fi = f->GetIndex();
    std::vector<int> found;
    auto addList = [&](const CCity* c, int list) {
        for (int i = 0; c != nullptr && i < c->GetPersonCount(list); ++i) {
            found.push_back(c->GetPersonList(list)[i]->GetId());
        }
    };
    auto neighbours = [&](auto fn) {
        for (int s = 0; s < 6; ++s) {
            if (const CCity* next = GetCity(city->GetAdjacentId(s)); next != nullptr) {
                fn(next);
            }
        }
    };
    // While this plan is active, free persons of all cities can be reached, whatever
    // withNeighbours says.
    if (f->GetActiveHisaku() == kHisakuSummonWorthies) {
        for (int c = 0; c < kCityCount; ++c) {
            addList(GetCity(c), kCityListFree);
        }
    } else {
        addList(city, kCityListFree);
        if (withNeighbours != 0) {
            neighbours([&](const CCity* next) { addList(next, kCityListFree); });
        }
    }
    addList(city, kCityListCaptive);
    if (withNeighbours != 0) {
        neighbours([&](const CCity* next) {
            // Captives next door count only when the same force holds them.
            if (next->GetForceIndex() == fi) {
                addList(next, kCityListCaptive);
            }
        });
    }
    // Hostile neighbours are searched even without withNeighbours; their rulers and officers in
    // armies are left out.
    neighbours([&](const CCity* next) {
        if (!HostileTo(next->GetForceIndex(), fi)) {
            return;
        }
        for (int i = 0; i < next->GetPersonCount(kCityListServing); ++i) {
            const CPerson* p = next->GetPersonList(kCityListServing)[i];
            if (!p->IsRuler() && !p->IsInArmy()) {
                found.push_back(p->GetId());
            }
        }
    });
    int n = 0;
    std::vector<bool> seen(kPersonCount, false);
    for (int id : found) {
        // Keeps the first occurrence of each id, so out holds no duplicates.
        if (seen[size_t(id)]) {
            continue;
        }
        seen[size_t(id)] = true;
        const CPerson* p = GetPerson(id);
        // Persons without a force skip the filter, as does everyone when no recruiting force is
        // given.
        if (recruitingForce != -1 && p->GetForceIndex() != -1) {
            const CForce* own = GetForce(p->GetForceIndex());
            const int ruler = own == nullptr ? -1 : own->GetRulerId();
            const CPerson* r = GetPerson(ruler);
            const int kin = GetKinshipDegree(id, ruler, 0);
            // Rulers, close kin of their own ruler and members of the recruiting force are dropped
            // either way. Strict also drops a high sense of duty and shared blood with the ruler;
            // the loose form drops serving officers with loyalty of 100 or more instead.
            const bool drop =
                (strict != 0 && (p->GetSenseOfDuty() >= P(447) || (r != nullptr && p->GetBloodKinId() != -1 &&
                                                                   p->GetBloodKinId() == r->GetBloodKinId()))) ||
                p->IsRuler() || kin == 2 || kin == 3 || kin == 4 ||
                (strict == 0 && p->IsServing() && p->GetLoyalty() >= 100) || p->GetForceIndex() == recruitingForce;
            if (drop) {
                continue;
            }
        }
        out[n++] = id;
    }
    return n;
}

void OfferCaptivesToJoin(int cityIndex)
{
    CCity* city = GetCity(cityIndex);
    CForce* force = city == nullptr ? nullptr : city->GetForce();
    if (force == nullptr) {
        return;
    }
    const int ruler = force->GetRulerId();
    std::vector<int> candidates;
    for (int i = 0; i < city->GetPersonCount(kCityListCaptive); ++i) {
        const int id = city->GetPersonList(kCityListCaptive)[i]->GetId();
        // The ruler himself makes the attempt, with no design given; only captives who pass are
        // offered.
        if (CheckRecruitSuccess(id, ruler, nullptr, -1, 0) != 0) {
            candidates.push_back(id);
        }
    }
    if (candidates.empty()) {
        return;
    }
    int chosen = 0;
    if (force->IsPlayer()) {
        CPerson* advisor = GetPerson(GetForceAdvisorId(force->GetIndex()));
        ShowSpokenRuleNotice(advisor, 5136, {advisor, GetPerson(ruler), city});
        // The pick is offered again until the player confirms what he chose (nobody included).
        for (;;) {
            // The answer is a count: the first chosen entries of candidates are the ones picked.
            // The clamp keeps it within the list.
            chosen = std::clamp(GetPlayerPort().PickCaptives(cityIndex, candidates), 0, int(candidates.size()));
            if (chosen == 0) {
                if (AskRuleQuestion(5138, {})) {
                    break;
                }
                continue;
            }
            const CDistrict* d = city->GetDistrict();
            // Shows what would be left after paying the new men: a balance of 500 with salaries of
            // 120 and 80 gives 300. It can go below zero, and the player may still accept.
            int balance = d == nullptr ? 0 : d->GetGoldBalance();
            for (int i = 0; i < chosen; ++i) {
                int salary = 0;
                GetPerson(candidates[size_t(i)])->CalcDeservedSalary(&salary, force->GetIndex(), true);
                balance -= salary;
            }
            char text[16];
            FormatTextBounded(text, int(sizeof text), "%d", balance);
            if (AskRuleQuestion(5137, {}, {chosen, d == nullptr ? 0 : d->GetGold()}, text)) {
                break;
            }
        }
    } else {
        std::stable_sort(candidates.begin(), candidates.end(), [](int a, int b) {
            const int va = GetPerson(a)->GetMaxAbility();
            const int vb = GetPerson(b)->GetMaxAbility();
            return va != vb ? va > vb : a < b;
        });
        // Other forces take everyone who agreed.
        chosen = int(candidates.size());
    }
    if (chosen == 0) {
        return;
    }
    // Cuts off those not picked, so this must come before the sort mixes the order.
    candidates.resize(size_t(chosen));
    // Players' own men come first, then notable persons, then higher ability. The id settles what
    // is left, so the order does not depend on how they were picked.
    std::stable_sort(candidates.begin(), candidates.end(), [](int a, int b) {
        const CPerson* pa = GetPerson(a);
        const CPerson* pb = GetPerson(b);
        const bool playerA = pa->IsPlayerForceMember();
        const bool playerB = pb->IsPlayerForceMember();
        if (playerA != playerB) {
            return playerA;
        }
        if (pa->IsNotable() != pb->IsNotable()) {
            return pa->IsNotable();
        }
        if (pa->GetMaxAbility() != pb->GetMaxAbility()) {
            return pa->GetMaxAbility() > pb->GetMaxAbility();
        }
        return a < b;
    });
    // Names only the first in that order and gives the number of all who join.
    ShowRuleNotice(5139, {GetPerson(candidates[0]), force, city}, {chosen});
    // Each joins as a serving officer in the district that holds this city.
    for (int id : candidates) {
        TransferPersonToDistrict(kStatusServing, id, city->GetDistrictIndex(), cityIndex, 0, 1, 0);
    }
}
