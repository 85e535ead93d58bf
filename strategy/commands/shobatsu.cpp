/*
 * Finds whom a force can punish or let go, and carries the choice out on the world.
 * CheckShobatsuAvailable asks CollectShobatsuTargets whether anyone qualifies and, when nobody
 * does, leaves a text in s_reason for GetShobatsuReason to hand out. CarryOutShobatsu works in a
 * fixed sequence: it notes who is a captive, shows the messages, changes the fame, moves items,
 * clears recruitment targets and only then kills, returns or frees the persons. The acting force
 * is found through a city, and the target arrays need room for kShobatsuCapacity entries.
 */
#include "strategy/commands/shobatsu.h"

#include "sound/person_voice.h"
#include "sound/sound_front.h"
#include "strategy/commands/command_reason.h"
#include "ui/message/message_request.h"
#include "ui/widget/message_window.h"
#include "world/action_unit.h"
#include "world/adjust_param.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/house.h"
#include "world/person.h"
#include "world/reference_tables.h"
#include "world/rules/items_growth.h"
#include "world/rules/recruitment.h"
#include "world/rules/succession.h"
#include "world/sort.h"
#include "world/world_links.h"

namespace {

constexpr int kMessageNoTargets = 10487;
constexpr int kInspectionKind = 7;
// CarryOutShobatsu changes the fame by parameters 50 and 51, and the dialog previews it through
// its own constants with the same numbers. Change both places together, or the preview no longer
// fits the outcome.
constexpr int kParamExecutionFame = 50;
constexpr int kParamReleaseFame = 51;
constexpr int kParamInspectionFame = 387;
constexpr int kItemSlots = 300;

// One shared text: the pointer from GetShobatsuReason stays the same, and the content lasts until
// the next check that finds no targets.
CommandReasonText s_reason;

CForce* ForceOfCity(int cityIndex)
{
    const CCity* city = GetCity(cityIndex);
    return city == nullptr ? nullptr : GetForce(city->GetForceIndex());
}

void Show(const MessageRequest& request)
{
    ShowMessage(GetMessageText(&request), nullptr, 1, 0);
}

// Recruitment commands aimed at a person who is gone from the force's reach lose their target.
void ClearRecruitTargets(int force, const int* persons, int count)
{
    // Units of other forces aimed at the same person keep their target. The first match ends the
    // inner loop, since a unit has a single target.
    for (int r = 0; r < kActionUnitCount; ++r) {
        CActionUnit* unit = GetActionUnit(r);
        if (unit == nullptr || unit->GetType() != kActionRecruit || unit->GetForceIndex() != force) {
            continue;
        }
        for (int i = 0; i < count; ++i) {
            if (unit->GetTarget() == persons[i]) {
                unit->SetTarget(-1);
                unit->SetSecondFlag(false);
                break;
            }
        }
    }
}

void TakeItemsOf(int personId, int force)
{
    // The holder is compared slot by slot, so a person with several items gives up all of them in
    // one pass.
    for (int i = 0; i < kItemSlots; ++i) {
        const CItem* item = GetItem(i);
        if (item != nullptr && item->IsValid() && item->GetHolderId() == personId) {
            TransferItem(i, force, -1, 0);
        }
    }
}

} // namespace

CommandReasonText* GetShobatsuReason()
{
    return &s_reason;
}

void CollectShobatsuTargets(int cityIndex, int* captives, int* captiveCount, int* subordinates, int* subordinateCount)
{
    // Without a force neither the lists nor the counts are written, so callers must set both
    // counts to 0 beforehand.
    const CForce* force = ForceOfCity(cityIndex);
    if (force == nullptr) {
        return;
    }
    int cities[kCityCount];
    const int cityCount = force->CollectCities(cities);
    int nc = 0;
    int ns = 0;
    for (int c = 0; c < cityCount; ++c) {
        const CCity* city = GetCity(cities[c]);
        // Captives and subordinates are capped separately, so a full captive list does not cut the
        // subordinates short.
        for (int i = 0; i < city->GetPersonCount(kCityListCaptive) && nc < kShobatsuCapacity; ++i) {
            const CPerson* person = city->GetPersonList(kCityListCaptive)[i];
            if (person != nullptr && person->IsCaptive()) {
                captives[nc++] = person->GetId();
            }
        }
        int atHand[kCityListCapacity];
        int n = 0;
        CollectCityAvailablePersons(city->GetIndex(), atHand, &n, 0, 0);
        for (int i = 0; i < n && ns < kShobatsuCapacity; ++i) {
            const CPerson* person = GetPerson(atHand[i]);
            // Only the success of CalcDeservedSalary counts here; the amount is dropped. District
            // commanders are left out before it is asked.
            int salary = 0;
            if (person == nullptr || person->IsDistrictCommander() ||
                !person->CalcDeservedSalary(&salary, force->GetIndex(), false)) {
                continue;
            }
            subordinates[ns++] = person->GetId();
        }
    }
    // Order 0 sorts a key downwards and 1 upwards. Captives with a district and totals of 300 and
    // 250 and one without a district and a total of 200 come out as 250, 300, 200. The id settles
    // ties, so the order is the same each time.
    static constexpr int kCaptiveKeys[] = {kPersonKeyHasDistrict, kPersonKeyAbilityTotal, kPersonKeyId};
    static constexpr int kCaptiveOrders[] = {0, 1, 1};
    SortPersonIds(nc, captives, kCaptiveKeys, kCaptiveOrders, 3, -1, nullptr);
    static constexpr int kSubordinateKeys[] = {kPersonKeyAbilityTotal, kPersonKeyId};
    static constexpr int kSubordinateOrders[] = {0, 1};
    SortPersonIds(ns, subordinates, kSubordinateKeys, kSubordinateOrders, 2, -1, nullptr);
    *captiveCount = nc;
    *subordinateCount = ns;
}

int CheckShobatsuAvailable(int cityIndex)
{
    // An unknown city gives 0 and leaves s_reason as it was, whereas a city without a force passes
    // through with both counts at 0 and gets the text.
    if (GetCity(cityIndex) == nullptr) {
        return 0;
    }
    // Scratch lists, since only the counts matter here. They are static and so shared between
    // calls: the function must not be entered again while it runs.
    static int captives[kShobatsuCapacity];
    static int subordinates[kShobatsuCapacity];
    int nc = 0;
    int ns = 0;
    CollectShobatsuTargets(cityIndex, captives, &nc, subordinates, &ns);
    if (nc > 0 || ns > 0) {
        return 1;
    }
    MessageRequest request;
    MakeMessageRequest(kMessageNoTargets, &request);
    SetCommandReason(GetMessageText(&request), &s_reason);
    return 0;
}

// Gives the level of the person's work house times the parameter, provided the house is in state 1
// and of the inspection kind; otherwise 0. With a parameter value of 10, a level 3 house gives 30.
// The dialog subtracts this from its previews for subordinates.
int GetPostedFame(int personId)
{
    const CPerson* person = GetPerson(personId);
    if (person == nullptr) {
        return 0;
    }
    const CHouse* house = GetHouse(person->GetWorkHouseIndex());
    if (house == nullptr || house->IsEmpty() || house->GetState() != 1 || house->GetKind() != kInspectionKind) {
        return 0;
    }
    return GetAdjustParamValue(kParamInspectionFame) * house->GetLevel();
}

void CarryOutShobatsu(const ShobatsuOrder& order)
{
    const CCity* city = GetCity(order.city);
    CDistrict* district = city == nullptr ? nullptr : GetDistrict(city->GetDistrictIndex());
    CForce* force = ForceOfCity(order.city);
    if (district == nullptr || force == nullptr || !force->IsValid()) {
        return;
    }
    // A negative count becomes 0 and one beyond the array is cut to kShobatsuCapacity. With 0
    // there is no first person, and the order ends below without effect.
    const int count = order.count < 0 ? 0 : (order.count > kShobatsuCapacity ? kShobatsuCapacity : order.count);
    static int persons[kShobatsuCapacity];
    for (int i = 0; i < count; ++i) {
        persons[i] = order.persons[i];
    }
    // The order is const, so its copy is sorted. Whoever comes first after the sort by grade and
    // then id is the one named in the shared messages.
    static constexpr int kKeys[] = {kPersonKeyGrade, kPersonKeyId};
    static constexpr int kOrders[] = {1, 1};
    SortPersonIds(count, persons, kKeys, kOrders, 2, -1, nullptr);
    CPerson* first = count > 0 ? GetPerson(persons[0]) : nullptr;
    if (first == nullptr) {
        return;
    }
    // Kept from before any change, so that the notice at the end can show the whole loss, whatever
    // caused it.
    const int fameBefore = force->GetFame();
    CPerson* ruler = GetPerson(force->GetRulerId());
    // These two flags choose the messages: playerCorps when the acting city lies in the player
    // ruler's district, firstIsPlayers when the first person belongs to a player's force. When
    // neither holds, the executions or releases run without sound or text.
    const bool playerCorps = district->IsPlayerRulerDistrict();
    CForce* firstOwn = GetForce(first->GetForceIndex());
    const bool firstIsPlayers = firstOwn != nullptr && firstOwn->IsPlayer();
    // Whether each was a captive is read before anyone is moved.
    static bool wasCaptive[kShobatsuCapacity];
    for (int i = 0; i < count; ++i) {
        const CPerson* p = GetPerson(persons[i]);
        wasCaptive[i] = p != nullptr && p->IsCaptive();
    }
    if (order.mode == kShobatsuExecute) {
        if (playerCorps) {
            PlaySoundById(20);
            PlayPersonVoiceToPerson(first, ruler, firstIsPlayers ? 14 : 13);
            MessageRequest request;
            MakeMessageRequest(10489, &request);
            SetMessagePersonArg(&request, 0, first);
            SetMessagePersonArg(&request, 1, ruler);
            ShowPersonMessage(first, GetMessageText(&request));
            MakeMessageRequest(10492, &request);
            SetMessagePersonArg(&request, 0, first);
            SetMessageForceArg(&request, 0, force);
            SetMessageNumberArg(&request, 0, count);
            Show(request);
        } else if (firstIsPlayers) {
            PlaySoundById(20);
            for (int i = 0; i < count; ++i) {
                MessageRequest request;
                MakeMessageRequest(10493, &request);
                SetMessagePersonArg(&request, 0, GetPerson(persons[i]));
                SetMessageForceArg(&request, 0, force);
                Show(request);
            }
        }
        // Only executed subordinates change the fame, once per person. An order of three
        // subordinates calls AddFame three times, an order of captives not at all.
        for (int i = 0; i < count; ++i) {
            if (GetPerson(persons[i]) != nullptr && !wasCaptive[i]) {
                force->AddFame(GetAdjustParamValue(kParamExecutionFame), false);
            }
        }
        // The grudge and the items are settled while the persons are still alive; KillPerson comes
        // last.
        for (int i = 0; i < count; ++i) {
            if (GetPerson(persons[i]) != nullptr) {
                SetKinGrudge(force->GetRulerId(), persons[i]);
                TakeItemsOf(persons[i], force->GetIndex());
            }
        }
        ClearRecruitTargets(force->GetIndex(), persons, count);
        for (int i = 0; i < count; ++i) {
            if (GetPerson(persons[i]) != nullptr) {
                KillPerson(persons[i], -1, 1, 0);
            }
        }
    } else {
        if (playerCorps) {
            PlaySoundById(18);
            MessageRequest request;
            MakeMessageRequest(10495, &request);
            SetMessagePersonArg(&request, 0, first);
            SetMessagePersonArg(&request, 1, ruler);
            ShowPersonMessage(first, GetMessageText(&request));
            MakeMessageRequest(10499, &request);
            SetMessagePersonArg(&request, 0, first);
            SetMessageForceArg(&request, 0, force);
            SetMessageNumberArg(&request, 0, count);
            Show(request);
        } else if (firstIsPlayers) {
            PlaySoundById(15);
            MessageRequest request;
            MakeMessageRequest(10500, &request);
            SetMessagePersonArg(&request, 0, first);
            SetMessageForceArg(&request, 0, force);
            SetMessageNumberArg(&request, 0, count);
            Show(request);
        }
        // The reverse of execution: here captives change the fame and banished subordinates do
        // not.
        for (int i = 0; i < count; ++i) {
            if (GetPerson(persons[i]) != nullptr && wasCaptive[i]) {
                force->AddFame(GetAdjustParamValue(kParamReleaseFame), force->IsPlayer());
            }
        }
        // Captives go home with their items; only subordinates hand theirs over before they leave.
        for (int i = 0; i < count; ++i) {
            if (GetPerson(persons[i]) != nullptr && !wasCaptive[i]) {
                TakeItemsOf(persons[i], force->GetIndex());
            }
        }
        ClearRecruitTargets(force->GetIndex(), persons, count);
        // The state noted at the start decides the way out. A captive goes back to a force, while
        // a subordinate is made free only if still serving by now.
        for (int i = 0; i < count; ++i) {
            CPerson* person = GetPerson(persons[i]);
            if (person == nullptr) {
                continue;
            }
            if (wasCaptive[i]) {
                ReturnPersonToForce(persons[i], 1);
            } else if (person->IsServing()) {
                MakePersonFree(person, force->GetIndex(), true);
            }
        }
    }
    // Only a player's force is told, and only of a loss: a fall from 1200 to 1150 reports 50, a
    // rise reports nothing.
    if (force->IsPlayer()) {
        const int fame = force->GetFame();
        if (fame < fameBefore) {
            MessageRequest request;
            MakeMessageRequest(5036, &request);
            SetMessageForceArg(&request, 0, force);
            SetMessageNumberArg(&request, 0, fameBefore - fame);
            Show(request);
        }
    }
}
