/*
 * Decides whether a city may send an envoy and turns a finished order into a command record.
 * CheckGaikouAvailable leaves its refusal text in a shared buffer that GetGaikouReason hands out.
 * IssueGaikou does not repeat that check: it needs only a valid envoy and a free record.
 */
#include "strategy/commands/gaikou.h"

#include "sound/person_voice.h"
#include "sound/sound_front.h"
#include "strategy/commands/command_exec.h"
#include "strategy/commands/command_reason.h"
#include "ui/message/message_request.h"
#include "ui/widget/message_window.h"
#include "world/action_unit.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/person.h"
#include "world/rules/items_growth.h"
#include "world/rules/recruitment.h"
#include "world/world_links.h"

namespace {

CommandReasonText s_reason;

int Refuse(int messageId)
{
    MessageRequest request;
    MakeMessageRequest(messageId, &request);
    SetCommandReason(GetMessageText(&request), &s_reason);
    return 0;
}

} // namespace

CommandReasonText* GetGaikouReason()
{
    return &s_reason;
}

// The tests run from place to people to force, and the first failure sets the text. A return of 1
// leaves the earlier text as it was, so the reason is worth reading only after a 0. The refusal
// for a city outside the player's own corps does not write noOfficers, so the caller should give
// it a value beforehand.
int CheckGaikouAvailable(int cityIndex, int* noOfficers)
{
    const CCity* city = GetCity(cityIndex);
    const CDistrict* corps = GetPlayerRulerDistrict();
    if (city == nullptr || corps == nullptr || city->GetDistrictIndex() != corps->GetIndex()) {
        return Refuse(10167);
    }
    int count = 0;
    CollectCityAvailablePersons(cityIndex, nullptr, &count, 0, 0);
    if (count == 0) {
        if (noOfficers != nullptr) {
            *noOfficers = 1;
        }
        return Refuse(10233);
    }
    const CForce* force = GetForce(city->GetForceIndex());
    if (force == nullptr) {
        if (noOfficers != nullptr) {
            *noOfficers = 0;
        }
        return Refuse(10234);
    }
    return 1;
}

CActionUnit* IssueGaikou(const GaikouOrder& order)
{
    CPerson* envoy = GetPerson(order.envoy);
    if (envoy == nullptr) {
        return nullptr;
    }
    const CDistrict* corps = GetDistrict(envoy->GetDistrictIndex());
    const bool player = corps != nullptr && corps->IsPlayerDistrict();
    // The sound, the voice and the envoy's words come before a record is sought, so they are also
    // played when the function then returns null. Other forces' envoys leave silently.
    if (player) {
        PlaySoundById(18);
        PlayPersonVoice(envoy, 3);
        MessageRequest request;
        MakeMessageRequest(10236, &request);
        SetMessagePersonArg(&request, 0, envoy);
        SetMessagePersonArg(&request, 1, GetPerson(envoy->GetRulerId()));
        SetMessageForceArg(&request, 0, GetForce(order.targetForce));
        ShowPersonMessage(envoy, GetMessageText(&request));
    }
    CActionUnit* record = TakeFreeActionUnit();
    if (record == nullptr) {
        return nullptr;
    }
    // An envoy travels alone, so the other four member places are -1. In the call below, the -1
    // before the intent is the facility slot, which this command does not use.
    const int members[5] = {order.envoy, -1, -1, -1, -1};
    // The player's envoys go without an intent: the player proposes in person on arrival.
    const int intent = player ? kIntentNone : order.intent;
    record->FillWithFacility(kActionGaikou, members, envoy->GetDistrictIndex(), order.city, order.targetForce,
                             order.turns, false, 0, 0, 0, false, -1, intent, order.targetCity);
    return record;
}
