/*
 * Checks whether a city's force can start a research and turns a finished order into a running
 * action record. A refused check returns 0 and leaves its text in the shared s_reason, which the
 * next refusal overwrites, so a caller reads it straight away. Issuing resolves the order's city,
 * technology, officers and houses first, lets one officer speak if the force is a player's, then
 * releases both from other commands, fills a record, links it to the force and charges the corps.
 */
#include "strategy/commands/kenkyuu.h"

#include "sound/person_voice.h"
#include "strategy/commands/command_exec.h"
#include "strategy/commands/command_reason.h"
#include "ui/message/message_request.h"
#include "ui/widget/message_window.h"
#include "world/action_unit.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/house.h"
#include "world/person.h"
#include "world/person_tables.h"
#include "world/rules/command_rules.h"
#include "world/world_links.h"

namespace {

constexpr int kTechnologyCount = 22;

CommandReasonText s_reason;

// Returns 0 so that a check can end with the refusal itself as its result.
int Refuse(int messageId)
{
    MessageRequest request;
    MakeMessageRequest(messageId, &request);
    SetCommandReason(GetMessageText(&request), &s_reason);
    return 0;
}

// The research ability of an officer for the technology: its first requirement's ability.
int ResearchAbility(const CPerson* person, const CTechnology* technology)
{
    const int kind = technology->GetRequirementAbility(0);
    // A missing officer or an ability index outside 0 to 3 counts as 0, so the speaker comparison
    // needs no tests of its own.
    return person == nullptr || kind < 0 || kind > 3 ? 0 : person->GetAbility(kind);
}

} // namespace

CommandReasonText* GetKenkyuuReason()
{
    return &s_reason;
}

int CheckKenkyuuAvailable(int cityIndex, int ignoreRunning)
{
    const CCity* city = GetCity(cityIndex);
    const CForce* force = city == nullptr ? nullptr : GetForce(city->GetForceIndex());
    if (force == nullptr) {
        return 0;
    }
    if (ignoreRunning == 0) {
        for (int t = 0; t < kTechnologyCount; ++t) {
            if (force->IsResearchingTechnology(t)) {
                return Refuse(10200);
            }
        }
    }
    int codes[kTechnologyCount] = {};
    const int cities[1] = {cityIndex};
    CheckResearchableTechnologies(codes, cities, force->GetIndex(), 1, 0);
    int worst = 0;
    // One technology coded outside 1 to 5 is enough to allow the command. Otherwise the highest
    // code picks the text: 1, 3, 2 gives 3 and message 10202, while nothing above 2 gives 10201.
    for (int code : codes) {
        if (code <= 0 || code > 5) {
            return 1;
        }
        worst = code > worst ? code : worst;
    }
    return Refuse(worst <= 2 ? 10201 : (worst == 3 ? 10202 : (worst == 4 ? 10203 : 10204)));
}

int IssueKenkyuu(const KenkyuuOrder& order)
{
    CCity* city = GetCity(order.city);
    const CTechnology* technology = GetTechnologyTable()->GetTechnology(order.technology);
    CDistrict* corps = city == nullptr ? nullptr : GetDistrict(city->GetDistrictIndex());
    CForce* force = city == nullptr ? nullptr : GetForce(city->GetForceIndex());
    if (technology == nullptr || corps == nullptr || force == nullptr) {
        return 0;
    }
    CPerson* first = GetPerson(order.officers[0]);
    CPerson* second = GetPerson(order.officers[1]);
    CHouse* houses[2] = {GetHouse(order.houses[0]), GetHouse(order.houses[1])};
    // Everything is looked up before anything changes: a failed issue costs nothing.
    if (first == nullptr || second == nullptr || houses[0] == nullptr || houses[1] == nullptr || houses[0]->IsEmpty() ||
        houses[1]->IsEmpty()) {
        return 0;
    }
    if (force->IsPlayer()) {
        // The abler officer speaks, and a tie goes to the lower id: with 80 each, officer 7 speaks
        // before officer 12.
        CPerson* speaker = ResearchAbility(second, technology) > ResearchAbility(first, technology) ||
                                   (ResearchAbility(second, technology) == ResearchAbility(first, technology) &&
                                    second->GetId() < first->GetId())
                               ? second
                               : first;
        PlayPersonVoice(speaker, 5);
        MessageRequest request;
        MakeMessageRequest(10850, &request);
        SetMessagePersonArg(&request, 0, speaker);
        ShowPersonMessage(speaker, GetMessageText(&request));
    }
    CommandActionTable table = InitCommandActions();
    ReleasePersonFromCommands(first->GetId(), table);
    ReleasePersonFromCommands(second->GetId(), table);
    CActionUnit* record = TakeFreeActionUnit();
    if (record == nullptr) {
        return 0;
    }
    // Members and posts run in parallel: the officer at index 0 works in the house at index 0.
    // Unused places hold -1.
    const int members[5] = {first->GetId(), second->GetId(), -1, -1, -1};
    const int posts[5] = {order.houses[0], order.houses[1], -1, -1, -1};
    record->Fill(kActionResearch, members, corps->GetIndex(), order.city, order.technology, order.months, false, 0, 0,
                 0, false, posts, 0, -1);
    // Reached only with a filled record, whose index is what the force keeps as its link.
    force->SetResearchLink(record->GetIndex());
    corps->AddGold(-city->GetResearchCost(order.technology));
    return 1;
}
