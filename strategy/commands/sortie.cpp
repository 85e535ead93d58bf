/*
 * Checks whether a city can send a sortie and turns a filled SortieOrder into a marching army.
 * IssueShutsujin makes every refusal before it changes a record; it then closes an answered
 * request, seats the officers who can join, charges the city and its district, and announces the
 * departure. The figures charged come from the officers really taken, not from the order as
 * written. CheckShutsujinAvailable leaves its refusal in one shared reason text, which the next
 * refusal with a message overwrites.
 */
#include "strategy/commands/sortie.h"

#include <algorithm>

#include "platform/err_log_file.h"
#include "sound/person_voice.h"
#include "sound/sound_front.h"
#include "strategy/commands/command_messages.h"
#include "strategy/commands/command_reason.h"
#include "ui/message/message_request.h"
#include "ui/widget/message_window.h"
#include "world/action_unit.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/gunzei.h"
#include "world/person.h"
#include "world/record_bits.h"
#include "world/reference_tables.h"
#include "world/rules/command_rules.h"
#include "world/world_links.h"

namespace {

constexpr int kTroopTypeRam = 3;
constexpr int kTroopTypeCatapult = 4;
constexpr int kVoiceSortie = 1;
constexpr int kSoundSortie = 21;
constexpr int kRequestAnswered = 2;

// The codes do not follow SortieKind: attack is 0, defence 1, attack reinforcement 2 (by the
// default) and defence reinforcement 3. Storing the kind itself would swap the two middle codes.
int MissionCode(int kind)
{
    switch (kind) {
    case kSortieAttack:
        return 0;
    case kSortieDefence:
        return 1;
    case kSortieDefenceReinforcement:
        return 3;
    default:
        return 2;
    }
}

// An officer in a running command whose record cannot be found is skipped, and so is one who
// already marches in an army: taking him again would leave him in two armies.
bool CanJoin(const CPerson* person)
{
    if (person == nullptr) {
        return false;
    }
    const int location = person->GetLocation();
    if (location >= kLocationArmyBase) {
        return false;
    }
    // An officer outside the running-command range passes without his action unit being looked up;
    // one inside it passes only when that unit is found.
    const bool inCommand = location >= kLocationActionUnitBase && location < kLocationActionUnitBase + kActionUnitCount;
    return !inCommand || person->GetActionUnit() != nullptr;
}

CommandReasonText s_shutsujinReason;

// The commander reports the departure, when the player's ruler's corps sends the army.
void AnnounceSortie(const SortieOrder& order, CGunzei* army, const CDistrict* district)
{
    CPerson* commander = GetPerson(army->GetCommanderId());
    if (order.announce == 0 || !district->IsPlayerRulerDistrict() || commander == nullptr) {
        return;
    }
    PlayPersonVoice(commander, kVoiceSortie);
    PlaySoundById(kSoundSortie);
    static const int kMessages[] = {10554, 10557, 10558, 10561};
    // The message table has four entries in the order of SortieKind, so an unknown kind falls back
    // to the attack instead of reading past the table.
    const int kind = order.kind >= 0 && order.kind <= 3 ? order.kind : kSortieAttack;
    MessageRequest request;
    MakeMessageRequest(kMessages[kind], &request);
    SetMessagePersonArg(&request, 0, commander);
    SetMessagePersonArg(&request, 1, GetPerson(commander->GetRulerId()));
    if (kind == kSortieAttack || kind == kSortieAttackReinforcement) {
        SetMessageCityArg(&request, 0, GetCity(order.targetCity));
    } else {
        SetMessageForceArg(&request, 0, GetForce(order.attackingForce));
        SetMessageArmyArg(&request, 0, GetGunzei(order.defendingArmy));
    }
    ShowPersonMessage(commander, GetMessageText(&request));
}

// The sortie answers the request another force made to the source city's force: the request is
// closed as answered, its fame change told when the force is the player's.
void CloseAnsweredRequest(const SortieOrder& order, const CDistrict* district)
{
    CForce* force = GetForce(district->GetForceIndex());
    if (order.fulfilsRequest == 0 || force == nullptr) {
        return;
    }
    // Both the addressee and the target city must still exist; otherwise the request is left as it
    // stands.
    if (GetForce(force->GetRequestAddressee()) != nullptr && GetCity(force->GetRequestTarget()) != nullptr) {
        force->CloseRequest(kRequestAnswered, force->IsPlayer());
    }
}

} // namespace

CommandReasonText* GetShutsujinReason()
{
    return &s_shutsujinReason;
}

int CollectSortieTargets(int city, int* out)
{
    return CollectAttackableCities(city, out);
}

int CheckShutsujinAvailable(int cityIndex)
{
    const CCity* city = GetCity(cityIndex);
    if (city == nullptr || city->GetDistrict() == nullptr) {
        return 0;
    }
    int reason = 0;
    if (CanSortieFromCity(-1, cityIndex, &reason, 0) == 1) {
        return 1;
    }
    MessageRequest request;
    switch (reason) {
    case 1:
        MakeMessageRequest(10528, &request);
        break;
    case 2:
        MakeMessageRequest(10529, &request);
        break;
    case 3:
        MakeMessageRequest(10530, &request);
        // The message quotes the food 1,000 men would need on a sortie that is not a defence, the
        // same number of men that reason 4 names.
        SetMessageNumberArg(&request, 0, CalcFoodUpkeep(false, 1000, city->GetForceIndex(), 0));
        break;
    case 4:
        MakeMessageRequest(10531, &request);
        SetMessageNumberArg(&request, 0, 1000);
        break;
    case 6:
        MakeMessageRequest(10532, &request);
        SetMessageHisakuArg(&request, 0, GetHisakuTable()->GetHisaku(6));
        break;
    default:
        // A reason without a message of its own, such as 5, gives 0 and leaves the earlier text
        // standing.
        return 0;
    }
    SetCommandReason(GetMessageText(&request), &s_shutsujinReason);
    return 0;
}

void InitSortieOrder(SortieOrder* order)
{
    if (order != nullptr) {
        *order = SortieOrder();
    }
}

CGunzei* IssueShutsujin(const SortieOrder* order, int* armyId)
{
    if (order == nullptr) {
        return nullptr;
    }
    int freeIndex = -1;
    CGunzei* army = order->armyToUse == -1 ? FindFreeGunzei(&freeIndex) : GetGunzei(order->armyToUse);
    if (army == nullptr) {
        return nullptr;
    }
    CCity* source = GetCity(order->sourceCity);
    CDistrict* district = source == nullptr ? nullptr : source->GetDistrict();
    if (district == nullptr) {
        LogLine("Sortie refused: the source city or its corps does not exist");
        return nullptr;
    }
    // A sortie without one officer who can join changes nothing, not even the army's fields.
    bool anyOfficer = false;
    for (const SortieSlot& slot : order->slots) {
        anyOfficer = anyOfficer || CanJoin(GetPerson(slot.officer));
    }
    if (!anyOfficer) {
        return nullptr;
    }

    // The last refusal is behind us here. Closing the request any earlier would lose it for a
    // sortie that then does not march.
    CloseAnsweredRequest(*order, district);
    army->Reset();
    army->SetHomeCity(order->sourceCity);
    army->SetTargetCity(order->targetCity);
    army->SetDistrict(source->GetDistrictIndex());
    army->SetCityField(order->reinforcementCity);
    army->SetReserveWounded(0);
    army->SetSpareValue(0, MissionCode(order->kind));
    army->SetSpareValue(1, 7);

    int officers[kSortieSlots];
    int count = 0;
    int unitTroops = 0;
    int ramsUsed = 0;
    int catapultsUsed = 0;
    for (const SortieSlot& slot : order->slots) {
        CPerson* person = GetPerson(slot.officer);
        if (!CanJoin(person)) {
            continue;
        }
        // An officer taken from a running command ends that command only for a main attack; for
        // the other three kinds the command is put on hold.
        if (CActionUnit* command = person->GetActionUnit(); command != nullptr) {
            if (order->kind == kSortieAttack) {
                CancelActionUnit(command->GetIndex(), 1);
            } else {
                command->SetWaiting(true);
            }
        }
        // Negative troops count as 0, so a bad slot cannot lower the total that the city is
        // charged.
        const int troops = std::max(slot.troops, 0);
        // Slots may have gaps or officers who cannot join, so those taken are packed together for
        // the choice of the commander.
        officers[count++] = person->GetId();
        person->SetupUnit(slot.troopType, troops);
        if (CButai* unit = GetButai(person->GetId()); unit != nullptr) {
            unit->SetLeader(person->GetId()); // a unit's index is its leader's id
        }
        army->AddButai(person->GetId());
        if (order->kind == kSortieAttackReinforcement || order->kind == kSortieDefenceReinforcement) {
            person->SetActed(true);
        }
        unitTroops += troops;
        ramsUsed += slot.troopType == kTroopTypeRam ? 1 : 0;
        catapultsUsed += slot.troopType == kTroopTypeCatapult ? 1 : 0;
    }
    // The reserve is cut to what the army can hold, so the city is never charged for troops the
    // army would not carry.
    const int reserve = std::clamp(order->reserveTroops, 0, std::max(kArmyTroopCap - unitTroops, 0));
    // With 780,000 men in the units and 50,000 asked for, the reserve becomes 20,000. Units of
    // 810,000 leave a reserve of 0, and the total below is then cut to 800,000.
    army->SetReserveSoldiers(reserve);
    const int total = std::min(unitTroops + reserve, kArmyTroopCap);
    army->SetTotalTroops(total);
    const CPerson* commander = PickGroupSpeaker(officers, count);
    army->SetCommander(commander != nullptr ? commander->GetId() : -1);

    const bool defending = order->kind == kSortieDefence || order->kind == kSortieDefenceReinforcement;
    // Food is charged for the whole total, reserve included, with the defence flag set for both
    // defence kinds. The dialog uses the same call for the food it shows, so the two must change
    // together.
    district->SetFood(district->GetFood() - CalcFoodUpkeep(false, total, district->GetForceIndex(), defending ? 1 : 0));
    source->AddTroops(-total);
    source->AddCatapults(-catapultsUsed);
    source->AddRams(-ramsUsed);
    RebuildCityPersonLists();
    // This comes last because the announcement reads the commander from the army, which is set
    // only after all the officers are known.
    AnnounceSortie(*order, army, district);
    // The table position, not the record's id field: a table whose records were never numbered
    // would otherwise name army 0 for every sortie.
    if (armyId != nullptr) {
        *armyId = order->armyToUse == -1 ? freeIndex : order->armyToUse;
    }
    return army;
}
