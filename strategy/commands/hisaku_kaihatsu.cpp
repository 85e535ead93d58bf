/*
 * Checks whether a city can develop a strategy and turns a filled order into a running
 * development. IssueHisakuKaihatsu finds the force through the first developer's district,
 * announces the work, calls off a development already running, makes the action record and then
 * settles the cost and the strategy given up. The force's development link ties the steps
 * together, since it names the record that a later order has to cancel. The reason text of a
 * failed check is shared static state.
 */
#include "strategy/commands/hisaku_kaihatsu.h"

#include "game/advisor.h"
#include "platform/err_log_file.h"
#include "platform/ring_string_buffer.h"
#include "sound/person_voice.h"
#include "sound/sound_front.h"
#include "strategy/commands/command_exec.h"
#include "strategy/commands/command_messages.h"
#include "strategy/commands/command_reason.h"
#include "world/action_unit.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/game_data.h"
#include "world/hisaku_ids.h"
#include "world/person.h"
#include "world/reference_tables.h"
#include "world/rules/command_rules.h"
#include "world/rules/items_growth.h"
#include "world/rules/negotiation.h"

namespace {

constexpr int kAdvisorProposalHisaku = 10;
constexpr int kMessageNobodyQualified = 10206;
constexpr int kMessageCannotPay = 10208;
constexpr int kMessageStarted = 10242;
constexpr int kMessageReported = 10243;
constexpr int kMessageRumour = 10244;
constexpr int kNarratorWarning = 48;
constexpr int kVoiceDevelop = 4;
constexpr int kSoundRumour = 13;
constexpr int kRecordMembers = 5;
constexpr int kMonthCap = 31;

// Rewritten when the check finds a force but nothing to develop. A 0 for a missing city or force
// leaves the earlier text standing.
CommandReasonText s_reason;

const CHisaku* Hisaku(int index)
{
    return index >= 0 && index < kHisakuCount ? GetHisakuTable()->GetHisaku(index) : nullptr;
}

// Strategies whose effect reaches other forces: a hostile neighbour hears of their development.
bool IsHisakuAffectingOthers(int hisaku)
{
    return hisaku == 0 || hisaku == 1 || hisaku == 2 || hisaku == 6 || hisaku == 8;
}

// Picks one of three audiences. In a player district the developer speaks and nothing else
// follows; otherwise a hostile neighbour of the developing force gets a warning, and the remaining
// cases end in a rumour.
void Announce(const HisakuKaihatsuOrder& order, CPerson* developer, const CDistrict* district, const CForce* force)
{
    CPerson* ruler = GetPerson(force->GetRulerId());
    const bool known = Hisaku(order.hisaku) != nullptr;
    if (district->IsPlayerDistrict()) {
        PlayPersonVoice(developer, kVoiceDevelop);
        if (ruler != nullptr && known) {
            CCommandMessage(kMessageStarted)
                .Person(0, developer)
                .Person(1, ruler)
                .Hisaku(0, order.hisaku)
                .ShowBy(developer);
        }
        return;
    }
    if (ruler == nullptr || !known || GetCity(order.city) == nullptr) {
        return;
    }
    const CForce* player = GetPlayerForce();
    // All three conditions must hold for the warning: a strategy outside the set above is a mere
    // rumour even when a hostile neighbour develops it.
    if (player != nullptr && AreForcesAdjacent(player->GetIndex(), force->GetIndex()) &&
        player->IsHostileTo(force->GetIndex()) && IsHisakuAffectingOthers(order.hisaku)) {
        CPerson* reporter = GetPerson(kNoAdvisorId);
        PlayNarratorVoice(kNarratorWarning);
        CCommandMessage(kMessageReported)
            .Person(0, reporter)
            .Person(1, ruler)
            .City(0, order.city)
            .Hisaku(0, order.hisaku)
            .ShowBy(reporter);
        return;
    }
    PlaySoundById(kSoundRumour);
    CCommandMessage(kMessageRumour).Person(0, ruler).City(0, order.city).Hisaku(0, order.hisaku).Show();
}

} // namespace

CommandReasonText* GetHisakuKaihatsuReason()
{
    return &s_reason;
}

int CheckHisakuKaihatsuAvailable(int cityIndex)
{
    const CCity* city = GetCity(cityIndex);
    if (city == nullptr || GetForce(city->GetForceIndex()) == nullptr) {
        return 0;
    }
    int codes[kHisakuCount] = {};
    const int cities[1] = {cityIndex};
    if (CountDevelopableHisaku(cities, codes, 1, 0, 0) > 0) {
        return 1;
    }
    bool affordableElsewhere = false;
    // A single code of 1 among the strategies is enough to choose the message about the cost;
    // without one the message says that nobody qualifies.
    for (int code : codes) {
        affordableElsewhere = affordableElsewhere || code == 1;
    }
    SetReasonMessage(affordableElsewhere ? kMessageCannotPay : kMessageNobodyQualified, &s_reason);
    return 0;
}

CActionUnit* CreateHisakuKaihatsuRecord(const HisakuKaihatsuOrder& order)
{
    CPerson* first = GetPerson(order.developers[0]);
    CDistrict* district = first != nullptr ? GetDistrict(first->GetDistrictIndex()) : nullptr;
    CForce* force = district != nullptr ? district->GetForce() : nullptr;
    if (force == nullptr) {
        return nullptr;
    }
    CActionUnit* record = TakeFreeActionUnit();
    if (record == nullptr) {
        return nullptr;
    }
    int members[kRecordMembers] = {-1, -1, -1, -1, -1};
    for (int m = 0; m < kRecordMembers; ++m) {
        // A developer who does not exist leaves -1 at his own position, and the later ones do not
        // move up. The sixth developer onwards has no place in the record.
        members[m] = GetPerson(order.developers[m]) != nullptr ? order.developers[m] : -1;
    }
    const int houses[kRecordMembers] = {-1, -1, -1, -1, -1};
    // The months are clamped to 0..31: -2 becomes 0 and 40 becomes 31.
    const int months = order.months < 0 ? 0 : (order.months > kMonthCap ? kMonthCap : order.months);
    record->Fill(kActionHisakuDevelopment, members, district->GetIndex(), order.city, order.hisaku, months, false, 0, 0,
                 0, false, houses, 0, -1);
    force->SetDevelopmentLink(record->GetIndex());
    return record;
}

int IssueHisakuKaihatsu(const HisakuKaihatsuOrder& order)
{
    CPerson* developer = GetPerson(order.developers[0]);
    CDistrict* district = developer != nullptr ? GetDistrict(developer->GetDistrictIndex()) : nullptr;
    CForce* force = district != nullptr ? district->GetForce() : nullptr;
    if (force == nullptr) {
        LogLine("secret-strategy development: the order has no developer of a force\n");
        return 0;
    }
    if (Hisaku(order.hisaku) == nullptr) {
        // The running development would be called off for a record that can never finish.
        LogLine("secret-strategy development: the order names no secret strategy\n");
        return 0;
    }
    Announce(order, developer, district, force);
    // The old development is cancelled before the new record is made, because making it overwrites
    // the link through which the old one is found.
    if (force->IsDevelopingHisaku()) {
        CancelActionUnit(force->GetDevelopmentLink(), 0);
    }
    if (CreateHisakuKaihatsuRecord(order) == nullptr) {
        return 0;
    }
    const CHisaku* hisaku = Hisaku(order.hisaku);
    const CCity* city = GetCity(order.city);
    // The district of the order's city pays, while the record is filed under the first developer's
    // district.
    CDistrict* payer = city != nullptr ? GetDistrict(city->GetDistrictIndex()) : nullptr;
    if (hisaku != nullptr && payer != nullptr) {
        payer->AddGoldAndFood(-hisaku->GetCost(), 0);
    }
    if (order.giveUp != -1) {
        force->RemoveHisaku(order.giveUp);
    }
    if (district->IsPlayerRulerDistrict()) {
        // Counted from now: issued in elapsed month 30, the order keeps the advisor quiet until
        // month 48. Developments outside the player ruler's district leave the month alone.
        SetHisakuAdviceMonth(GetGameData()->GetElapsedMonths() + 18);
    }
    return 1;
}

void SetHisakuAdviceMonth(int month)
{
    SetProposalMonth(kAdvisorProposalHisaku, month);
}

int GetHisakuAdviceMonth()
{
    return GetProposalMonth(kAdvisorProposalHisaku);
}
