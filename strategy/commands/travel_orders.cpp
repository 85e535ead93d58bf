/*
 * Decides whether a city may move, summon or transport, and turns a confirmed request into action
 * records. The three availability checks return 1 or 0, and on 0 they store a message in the
 * command's own reason text, which the matching getter hands out. The issuing functions first try
 * to make the records and only then play sounds and show messages, which are kept for the player's
 * ruler corps. Moves and summons share one kind of record, one per officer; a transport makes a
 * single record and also takes goods from the city and food from its district.
 */
#include "strategy/commands/travel_orders.h"

#include <algorithm>
#include <vector>

#include "platform/err_log_file.h"
#include "sound/person_voice.h"
#include "sound/sound_front.h"
#include "strategy/commands/command_exec.h"
#include "strategy/commands/command_messages.h"
#include "strategy/commands/command_reason.h"
#include "world/action_unit.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/gunzei.h"
#include "world/person.h"
#include "world/rules/city_distance.h"
#include "world/rules/recruitment.h"
#include "world/sort.h"

namespace {

constexpr int kFoodCap = 10'000'000;
constexpr int kFastTransportHisaku = 4;
constexpr int kTroopCap = 1'000'000;
constexpr int kWeaponCap = 500;
constexpr int kVoiceSent = 3;
constexpr int kSoundMove = 18;
constexpr int kSoundTransport = 19;
constexpr int kMessageNoOfficer = 10225;
constexpr int kMessageNoDestination = 10226;
constexpr int kMessageMoveSent = 10228;
constexpr int kMessageNothingReachable = 10231;
constexpr int kMessageNobodyToSummon = 10232;
constexpr int kMessageTransportNoOfficer = 10422;
constexpr int kMessageTransportNoTarget = 10423;
constexpr int kMessageTransportNoGoods = 10424;
constexpr int kMessageTransportSent = 10427;

// One text per command, so a check of one command cannot overwrite the reason of another. A
// successful check leaves its text as it was, so read it only after the check has returned 0.
CommandReasonText s_idouReason;
CommandReasonText s_yobiyoseReason;
CommandReasonText s_yusouReason;

// The route entry of the destination for the starting city: above 0 is a journey.
int RouteDistance(int fromCity, int toCity)
{
    const CCity* to = GetCity(toCity);
    // An unknown city on either side gives -1. Callers test for above 0, so a bad index is treated
    // just like a city without a route, and a result above 0 also proves that both cities exist.
    return to == nullptr || GetCity(fromCity) == nullptr ? -1 : to->GetOwnForceHops(fromCity);
}

int CollectAtHand(int city, int* ids)
{
    int count = 0;
    CollectCityAvailablePersons(city, ids, &count, 0, 0);
    return count;
}

// The speaker is dereferenced without a check; both callers return early when there is none.
void AnnounceSent(CPerson* speaker, int targetCity, int count)
{
    PlayPersonVoice(speaker, kVoiceSent);
    PlaySoundById(kSoundMove);
    CCommandMessage(kMessageMoveSent)
        .Person(0, speaker)
        .PersonId(1, speaker->GetRulerId())
        .City(0, targetCity)
        .Number(0, count)
        .ShowBy(speaker);
}

CActionUnit* CreateYusouRecord(const YusouRequest& r)
{
    const CPerson* leader = GetPerson(r.leader);
    const CCity* source = GetCity(r.sourceCity);
    // Leader and both cities are checked before a record is taken, so a bad request does not use
    // one up. Null therefore means either a bad request or no free record. After success the
    // source city is known to exist, which IssueYusou relies on.
    if (leader == nullptr || source == nullptr || GetCity(r.targetCity) == nullptr) {
        return nullptr;
    }
    CActionUnit* record = TakeFreeActionUnit();
    if (record == nullptr) {
        return nullptr;
    }
    // The leader travels alone in the first of five member places; -1 marks the others as empty.
    const int members[5] = {r.leader, -1, -1, -1, -1};
    record->Fill(kActionTransport, members, source->GetDistrictIndex(), r.sourceCity, r.targetCity, r.turns,
                 r.returnFlag != 0, r.troops, r.rams, r.catapults, false, nullptr, 0, -1);
    return record;
}

} // namespace

int GetTravelRouteDistance(int fromCity, int toCity)
{
    return RouteDistance(fromCity, toCity);
}

// Makes one record for each officer that exists, all with the request's destination and turns but
// each with his own district and present city. Unknown ids are skipped, and the clamp keeps a
// wrong count from reading past the request's array. Whether the player is told depends on the
// speaker's district, while IssueYobiyose asks the destination's.
void IssueIdou(const IdouRequest& request)
{
    const int count = std::clamp(request.count, 0, kIdouRequestCapacity);
    int made = 0;
    for (int i = 0; i < count; ++i) {
        const CPerson* officer = GetPerson(request.officers[i]);
        if (officer == nullptr) {
            continue;
        }
        if (CreateIdouRecord({officer->GetId(), officer->GetDistrictIndex(), officer->GetCityIndex(),
                              request.targetCity, request.turns}) != nullptr) {
            ++made;
        }
    }
    CPerson* speaker = PickGroupSpeaker(request.officers, count);
    // A missing speaker leaves corps null, so the single corps test below also guards the speaker
    // passed to AnnounceSent.
    const CDistrict* corps = speaker == nullptr ? nullptr : GetDistrict(speaker->GetDistrictIndex());
    // A report of a move that no record carries would tell of nothing.
    if (made == 0 || corps == nullptr || !corps->IsPlayerRulerDistrict() || request.quiet != 0) {
        return;
    }
    AnnounceSent(speaker, request.targetCity, count);
}

int CheckIdouAvailable(int city)
{
    int ids[kCityListCapacity];
    const int count = CollectAtHand(city, ids);
    if (count == 0) {
        SetReasonMessage(kMessageNoOfficer, &s_idouReason);
        return 0;
    }
    const CCity* source = GetCity(city);
    bool anyDestination = false;
    bool ownCorpsDestination = false;
    for (int c = 0; c < kCityCount; ++c) {
        if (c != city && RouteDistance(city, c) > 0) {
            anyDestination = true;
            // Both cities can be dereferenced here because the route test above 0 has already
            // shown that they exist.
            ownCorpsDestination = ownCorpsDestination || GetCity(c)->GetDistrictIndex() == source->GetDistrictIndex();
        }
    }
    if (!anyDestination) {
        SetReasonMessage(kMessageNoDestination, &s_idouReason);
        return 0;
    }
    // A lone corps commander may go only within his corps.
    if (count == 1 && GetPerson(ids[0])->IsDistrictCommander() && !ownCorpsDestination) {
        SetReasonMessage(kMessageNoDestination, &s_idouReason);
        return 0;
    }
    return 1;
}

CommandReasonText* GetIdouReason()
{
    return &s_idouReason;
}

// Counts the officers and, when ids is not null, also writes them from index 0 without gaps.
// Passing null gives the number alone, as CheckYobiyoseAvailable does.
int CollectSummonable(int city, int summoningCity, int* ids)
{
    const CCity* from = GetCity(city);
    const CCity* to = GetCity(summoningCity);
    if (from == nullptr || to == nullptr) {
        return 0;
    }
    int atHand[kCityListCapacity];
    const int count = CollectAtHand(city, atHand);
    // Null when both cities belong to the same district, so the commander is left out only across
    // districts. With commander 12 and officers 12, 15 and 20 at hand, a city of another district
    // gets 15 and 20, and one of the same district gets all three.
    const CDistrict* otherCorps = from->GetDistrictIndex() != to->GetDistrictIndex() ? from->GetDistrict() : nullptr;
    int n = 0;
    for (int i = 0; i < count; ++i) {
        if (otherCorps != nullptr && atHand[i] == otherCorps->GetCommanderId()) {
            continue;
        }
        if (ids != nullptr) {
            ids[n] = atHand[i];
        }
        ++n;
    }
    return n;
}

int CheckYobiyoseAvailable(int city)
{
    bool reachable = false;
    bool candidates = false;
    // The scan ends once both answers are yes. Candidates are looked for only in reachable cities,
    // so the two failures stay apart: no city in reach, or cities in reach with nobody to call.
    for (int c = 0; c < kCityCount && !(reachable && candidates); ++c) {
        if (c == city || RouteDistance(city, c) <= 0) {
            continue;
        }
        reachable = true;
        candidates = candidates || CollectSummonable(c, city, nullptr) > 0;
    }
    if (!reachable) {
        SetReasonMessage(kMessageNothingReachable, &s_yobiyoseReason);
        return 0;
    }
    if (!candidates) {
        SetReasonMessage(kMessageNobodyToSummon, &s_yobiyoseReason);
        return 0;
    }
    return 1;
}

CommandReasonText* GetYobiyoseReason()
{
    return &s_yobiyoseReason;
}

int PickLeadingOfficer(const int* officers, int count)
{
    // The ids are copied because sorting reorders them in place and the caller's list must keep
    // its order. Unknown ids drop out here, and an empty remainder gives -1.
    std::vector<int> ids;
    for (int i = 0; i < std::clamp(count, 0, kIdouRequestCapacity); ++i) {
        if (GetPerson(officers[i]) != nullptr) {
            ids.push_back(officers[i]);
        }
    }
    if (ids.empty()) {
        return -1;
    }
    const int keys[4] = {kPersonKeyIsDistrictCommander, kPersonKeyIsCityGovernor, kPersonKeyGrade, kPersonKeyId};
    // Order 0 puts the larger key first and 1 the smaller, so the id decides only between officers
    // equal in post and grade.
    const int orders[4] = {0, 0, 0, 1};
    SortPersonIds(int(ids.size()), ids.data(), keys, orders, 4, -1, nullptr);
    return ids.front();
}

void IssueYobiyose(const YobiyoseRequest& request)
{
    const int count = std::clamp(request.count, 0, kIdouRequestCapacity);
    int made = 0;
    for (int i = 0; i < count; ++i) {
        const CPerson* officer = GetPerson(request.officers[i]);
        // An officer who is in no city has no starting point for a journey and is skipped.
        if (officer == nullptr || officer->GetCityIndex() == -1) {
            continue;
        }
        const int from = officer->GetCityIndex();
        // The turns are worked out per officer from his own city, so officers called by one
        // request can arrive at different times.
        if (CreateIdouRecord({officer->GetId(), officer->GetDistrictIndex(), from, request.targetCity,
                              GetCommandTurns(request.targetCity, from)}) != nullptr) {
            ++made;
        }
    }
    CPerson* speaker = GetPerson(PickLeadingOfficer(request.officers, count));
    const CCity* target = GetCity(request.targetCity);
    const CDistrict* corps = target == nullptr ? nullptr : target->GetDistrict();
    if (made == 0 || speaker == nullptr || corps == nullptr || !corps->IsPlayerRulerDistrict()) {
        return;
    }
    AnnounceSent(speaker, request.targetCity, count);
}

// Writes the qualifying city indices in ascending order and returns their number; a null out only
// counts. At most kCityCount - 1 entries are written, as the source is left out, so a buffer of
// kCityCount is enough.
int ListTransportTargets(int sourceCity, int* out)
{
    const CCity* source = GetCity(sourceCity);
    if (source == nullptr) {
        return 0;
    }
    int n = 0;
    for (int c = 0; c < kCityCount; ++c) {
        const CCity* target = GetCity(c);
        if (c == sourceCity || target == nullptr || RouteDistance(sourceCity, c) <= 0) {
            continue;
        }
        // Holding and room must meet in the same kind. A source with 20 rams and nothing else can
        // send to a city with 499 rams but not to one with 500, however few troops that city has.
        const bool troops = source->GetTroops() > 0 && target->GetTroops() < kTroopCap;
        const bool rams = source->GetRams() > 0 && target->GetRams() < kWeaponCap;
        const bool catapults = source->GetCatapults() > 0 && target->GetCatapults() < kWeaponCap;
        if (troops || rams || catapults) {
            if (out != nullptr) {
                out[n] = c;
            }
            ++n;
        }
    }
    return n;
}

int CheckYusouAvailable(int city)
{
    const CCity* source = GetCity(city);
    // The first failing test decides the message: officers, then goods, then destinations. Only
    // the number of officers matters, so no id buffer is passed.
    if (source == nullptr || CollectAtHand(city, nullptr) == 0) {
        SetReasonMessage(kMessageTransportNoOfficer, &s_yusouReason);
        return 0;
    }
    if (source->GetTroops() <= 0 && source->GetRams() <= 0 && source->GetCatapults() <= 0) {
        SetReasonMessage(kMessageTransportNoGoods, &s_yusouReason);
        return 0;
    }
    if (ListTransportTargets(city, nullptr) == 0) {
        SetReasonMessage(kMessageTransportNoTarget, &s_yusouReason);
        return 0;
    }
    return 1;
}

CommandReasonText* GetYusouReason()
{
    return &s_yusouReason;
}

int CalcTransportFood(int troops, int sourceCity, int targetCity)
{
    const CCity* source = GetCity(sourceCity);
    if (source == nullptr || GetCity(targetCity) == nullptr || troops < 1) {
        return 0;
    }
    const CForce* force = source->GetForce();
    int turns = GetTransportTurns(targetCity, sourceCity);
    if (force != nullptr && force->HasActiveHisaku(kFastTransportHisaku)) {
        // While this hisaku is active the journey is charged as a single turn whatever the
        // distance. At an upkeep of 200 a turn, a journey of 3 turns costs 600 without it and 200
        // with it.
        turns = 1;
    }
    const int forceIndex = force == nullptr ? -1 : force->GetIndex();
    return std::max(0, turns) * CalcFoodUpkeep(true, troops, forceIndex, 0);
}

void IssueYusou(const YusouRequest& request)
{
    if (CreateYusouRecord(request) == nullptr) {
        return;
    }
    CCity* source = GetCity(request.sourceCity);
    CDistrict* district = source->GetDistrict();
    if (district == nullptr) {
        return;
    }
    if (CPerson* leader = GetPerson(request.leader); leader != nullptr && district->IsPlayerRulerDistrict()) {
        PlaySoundById(kSoundTransport);
        PlayPersonVoice(leader, kVoiceSent);
        CCommandMessage(kMessageTransportSent)
            .Person(0, leader)
            .PersonId(1, leader->GetRulerId())
            .City(0, request.targetCity)
            .ShowBy(leader);
    }
    // Food belongs to the district, not the city, and stops at 0: with 500 in store, a cost of 800
    // leaves 0.
    district->SetFood(std::clamp(district->GetFood() - request.food, 0, kFoodCap));
    // Negative amounts count as 0, so a request can never add to the stocks. Nothing here stops
    // the subtraction at 0, so the amounts have to lie within what the city holds.
    source->SetTroops(source->GetTroops() - std::max(0, request.troops));
    source->SetRams(source->GetRams() - std::max(0, request.rams));
    source->SetCatapults(source->GetCatapults() - std::max(0, request.catapults));
    // The same amounts that leave the stocks are entered as reserved; change both together.
    source->AddReserved(std::max(0, request.troops), std::max(0, request.rams), std::max(0, request.catapults));
}
