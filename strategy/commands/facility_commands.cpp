/*
 * Answers whether a facility slot can take an officer or be upgraded, carries out upgrades and
 * cancellations, and supplies the officer cards with figures, marks and order. The two checks
 * leave their refusal text in module-wide buffers, one for postings and one for upgrades, so a
 * caller runs the check first and then reads the matching reason. StartHouseUpgrade repeats its
 * check before asking the player. The cancelling functions take the price from the slot, ask, and
 * pay the corps back through one capped refund.
 */
#include "strategy/commands/facility_commands.h"

#include <algorithm>
#include <vector>

#include "info/image_list.h"
#include "strategy/commands/facility_orders.h"
#include "strategy/commands/house_upgrade_command.h"
#include "ui/message/message_request.h"
#include "ui/widget/message_window.h"
#include "world/action_unit.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/house.h"
#include "world/person.h"
#include "world/rules/recruitment.h"
#include "world/sort.h"

namespace {

constexpr int kGoldCap = 10'000'000;

enum FacilityMessage : int {
    kMessageHaizokuUnderConstruction = 10194,
    kMessageHaizokuEmpty = 10195,
    kMessageNoFacility = 10196,
    kMessageNoOfficerAtHand = 10202,
    kMessageCancelConstruction = 10215,
    kMessageCancelUpgrade = 10387,
};

// Shared by all callers: each check clears its own text at the start, so a returned pointer shows
// the latest check and not the one the caller may have had in mind.
CommandReasonText s_haizokuReason;
CommandReasonText s_upgradeReason;

// The fixed 0 lets a check set its reason and fail in one statement, as in "return Refuse(...)". A
// message without text leaves an empty reason.
int Refuse(int messageId, CommandReasonText* reason)
{
    MessageRequest request;
    MakeMessageRequest(messageId, &request);
    const char* text = GetMessageText(&request);
    SetCommandReason(text != nullptr ? text : "", reason);
    return 0;
}

const char* NumberText(int messageId, int number)
{
    MessageRequest request;
    MakeMessageRequest(messageId, &request);
    SetMessageNumberArg(&request, 0, number);
    return GetMessageText(&request);
}

CDistrict* HouseDistrict(const CHouse* house)
{
    return GetDistrict(house->GetDistrictIndex());
}

void Refund(const CHouse* house, int amount)
{
    if (CDistrict* district = HouseDistrict(house); district != nullptr && amount > 0) {
        // The cap can swallow part of a refund: with 9,999,500 gold, 800 paid back gives
        // 10,000,000 and 300 is lost. Amounts of 0 or less never reach this line.
        district->SetGold(std::clamp(district->GetGold() + amount, 0, kGoldCap));
    }
}

} // namespace

int CheckHaizokuSlot(int slot)
{
    const CHouse* house = GetHouse(slot);
    SetCommandReason("", &s_haizokuReason);
    // A slot that no force holds, or whose city is gone, is no slot to post at: no reason.
    if (house == nullptr || house->GetForceIndex() == -1 || GetCity(house->GetCityIndex()) == nullptr) {
        return 0;
    }
    if (house->IsEmpty()) {
        return Refuse(kMessageHaizokuEmpty, &s_haizokuReason);
    }
    if (house->GetState() == 0) {
        return Refuse(kMessageHaizokuUnderConstruction, &s_haizokuReason);
    }
    // Only the number of officers matters here, so no id buffer is passed.
    int count = 0;
    CollectCityAvailablePersons(house->GetCityIndex(), nullptr, &count, 0, 0);
    // The officer already posted there counts: he can be taken off again.
    if (count == 0 && house->GetPostedPerson() == nullptr) {
        return Refuse(kMessageNoOfficerAtHand, &s_haizokuReason);
    }
    return 1;
}

const CommandReasonText* GetHaizokuReason()
{
    return &s_haizokuReason;
}

int CanUpgradeHouse(const CHouse* house)
{
    SetCommandReason("", &s_upgradeReason);
    if (house == nullptr || house->IsEmpty()) {
        return Refuse(kMessageNoFacility, &s_upgradeReason);
    }
    // The upgrade command's own check decides; the city screen shows its reason.
    SetCommandReason("", GetHouseUpgradeReason());
    if (CheckHouseUpgrade(house->GetIndex()) != 0) {
        return 1;
    }
    // Copied into this module's own text, so GetUpgradeReason keeps its answer even when the
    // upgrade command's reason is later cleared or replaced.
    SetCommandReason(GetHouseUpgradeReason()->text, &s_upgradeReason);
    return 0;
}

const CommandReasonText* GetUpgradeReason()
{
    return &s_upgradeReason;
}

int StartHouseUpgrade(CHouse* house)
{
    if (CanUpgradeHouse(house) == 0) {
        return 0;
    }
    ConfirmHouseUpgrade(house->GetIndex()); // the player's yes starts it
    // The confirmation's own result is not used. Whether the upgrade began is read from the slot:
    // months left above 0 mean it is running, and a player who declined leaves them at 0.
    return house->GetMonthsRemaining() > 0 ? 1 : 0;
}

int CancelHouseConstruction(CHouse* house, int noQuestion)
{
    if (house == nullptr || house->IsEmpty() || house->GetState() != 0) {
        return 0;
    }
    const CHouseDesign* design = house->GetDesign();
    // Worked out before anything changes, because the design that sets the price is wiped from the
    // slot further down. A slot without a design costs 0, and Refund then pays nothing.
    const int cost = design != nullptr ? CHouseDesign::GetBuildCost(GetForce(house->GetForceIndex()), design) : 0;
    if (noQuestion == 0 && AskYesNo(NumberText(kMessageCancelConstruction, cost)) == 0) {
        return 0;
    }
    Refund(house, cost);
    house->SetDesign(-1);
    house->SetState(-1);
    house->SetMonthsRemaining(0);
    return 1;
}

int CancelHouseUpgrade(CHouse* house)
{
    if (house == nullptr || house->IsEmpty() || house->GetMonthsRemaining() <= 0) {
        return 0;
    }
    const int refund = std::max(house->GetUpgradeCost(), 0);
    if (AskYesNo(NumberText(kMessageCancelUpgrade, refund)) == 0) {
        return 0;
    }
    house->SetMonthsRemaining(0);
    Refund(house, refund);
    return 1;
}

void ResetFacilityCommands()
{
    s_haizokuReason = CommandReasonText();
    s_upgradeReason = CommandReasonText();
}

namespace {

// Indexed by skill id. The weights at 9 to 17 are 0, so such a skill adds nothing to the score; a
// design with skills 0 and 2 gives an officer who has both 2 + 1 = 3.
constexpr int kSkillWeights[20] = {2, 2, 1, 1, 2, 1, 2, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2};

int AbilityOfType(const CPerson* p, int type)
{
    switch (type) {
    case 0:
        return p->GetLeadership();
    case 1:
        return p->GetWarPower();
    case 2:
        return p->GetIntelligence();
    case 4:
    case 5:
    case 6:
        return GetPersonSortKey(type + 13, 0, p);
    default:
        return p->GetPolitics();
    }
}

int SkillScore(const CPerson* p, const CHouseDesign* design)
{
    int score = 0;
    for (int j = 0; design != nullptr && j < 2; ++j) {
        const int skill = design->GetSkill(j);
        if (skill >= 0 && skill < 20 && p->HasSkill(skill)) {
            score += kSkillWeights[skill];
        }
    }
    return score;
}

} // namespace

int GetFacilityWorkKind(int person)
{
    const CPerson* officer = GetPerson(person);
    const CActionUnit* record = officer != nullptr ? officer->GetActionUnit() : nullptr;
    if (record == nullptr || record->GetType() < 0) {
        return -1;
    }
    int houses[kHouseSlotsPerCity] = {};
    // The reported count is cut to the size of the array, so the loop below stays inside it. The
    // first house with a kind from 0 to 7 decides, and later ones are not looked at.
    const int count = std::min(record->GetWorkHouses(houses), kHouseSlotsPerCity);
    for (int i = 0; i < count; ++i) {
        const CHouse* house = GetHouse(houses[i]);
        const int kind = house != nullptr ? house->GetKind() : -1;
        if (kind >= 0 && kind < 8) {
            return kind;
        }
    }
    return -1;
}

// The cards' figure: the officer list column of the design's ability type (-1 none).
ImageListColumnSpec FacilityAbilityColumns(const CHouseDesign* design)
{
    constexpr int kByType[8] = {15, 16, 17, 18, 56, -1, 23, 24};
    const int type = design != nullptr ? design->GetAbilityKind() : -1;
    return ImageListColumnSpec{type >= 0 && type < 8 ? kByType[type] : -1, -1};
}

// The cards' marks for the design's two skills (-1 none).
ImageListColumnSpec FacilitySkillColumns(const CHouseDesign* design)
{
    const int a = design != nullptr ? design->GetSkill(0) : -1;
    const int b = design != nullptr ? design->GetSkill(1) : -1;
    return ImageListColumnSpec{a >= 0 ? 116 + a : -1, b >= 0 ? 116 + b : -1};
}

// Each id gets its sort keys once, then the keys are sorted and the ids written back. Take 12
// (ability 80, skills 2), 7 (80, 2) and 30 (85, 0): with 7 pinned the order is 7, 30, 12; with
// nobody pinned it is 30, 7, 12, the id settling the tie. An id without a person stays in the list
// with ability and skills of 0.
void SortHaizokuCandidates(int pinned, int* ids, int abilityType, int count, const CHouseDesign* design)
{
    if (ids == nullptr || count <= 1) {
        return;
    }
    struct Key {
        int id, pinnedFirst, ability, skills;
    };
    std::vector<Key> keys;
    keys.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        const CPerson* p = GetPerson(ids[i]);
        keys.push_back({ids[i], pinned != -1 && ids[i] == pinned ? 1 : 0,
                        p != nullptr ? AbilityOfType(p, abilityType) : 0, p != nullptr ? SkillScore(p, design) : 0});
    }
    std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        if (a.pinnedFirst != b.pinnedFirst) {
            return a.pinnedFirst > b.pinnedFirst;
        }
        if (a.ability != b.ability) {
            return a.ability > b.ability;
        }
        if (a.skills != b.skills) {
            return a.skills > b.skills;
        }
        return a.id < b.id;
    });
    for (int i = 0; i < count; ++i) {
        ids[i] = keys[size_t(i)].id;
    }
}
