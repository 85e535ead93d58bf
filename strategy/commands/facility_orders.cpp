/*
 * Carries out facility orders that have already been decided: postings, siege weapon manufacture,
 * upgrades and new construction. A posting goes through ReleaseForPosting, which frees the slot's
 * old officer and then the new one, before a work record is made for the new officer. Whether the
 * player hears of it is settled once at the start and passed along. Money leaves the corps through
 * ChargeGold, which does not refuse a price that is too high, so an order that must be paid in
 * full has to compare the gold beforehand.
 */
#include "strategy/commands/facility_orders.h"

#include <algorithm>

#include "platform/err_log_file.h"
#include "sound/person_voice.h"
#include "strategy/commands/command_exec.h"
#include "strategy/commands/seizou_dialog.h"
#include "ui/message/message_request.h"
#include "ui/widget/message_window.h"
#include "world/action_unit.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/house.h"
#include "world/person.h"
#include "world/reference_tables.h"
#include "world/rules/command_rules.h"

namespace {

constexpr int kGoldCap = 10'000'000;
constexpr int kWeaponRam = 3;
constexpr int kWeaponCatapult = 4;
constexpr int kUpgradeTurnsCap = 12;

enum FacilityKind : int {
    kKindGold = 0,
    kKindFood = 1,
    kKindConscription = 2,
    kKindSchemes = 4,
    kKindInspection = 7,
};

constexpr int kMessageAssignmentReport = 10463;
constexpr int kMessagePostVacated = 10479;
constexpr int kVoicePosted = 0;
constexpr int kWorkTextBytes = 128;
constexpr int kReportManufacture = 7;

// The report codes of the plain postings without and with the kind's skill (-1: no skill test).
struct KindReport {
    // One row per facility kind. For kind 1 an officer with skill 1 gets report 4 and one without
    // it report 3. A kind without a row gives -1 in GetPostingReportCode.
    int kind, plain, skilled, skill;
};
constexpr KindReport kKindReports[] = {
    {kKindGold, 1, 2, 0},     {kKindFood, 3, 4, 1},          {kKindConscription, 5, 6, 4},
    {kKindSchemes, 8, 9, 18}, {kKindInspection, 14, 14, -1},
};

void ShowPlainText(const char* text)
{
    ShowMessage(text, nullptr, 1, 0);
}

CDistrict* HouseDistrict(const CHouse* house)
{
    return GetDistrict(house->GetDistrictIndex());
}

// The lower bound keeps the stock from going negative: 300 gold charged with 500 becomes 0. A
// missing corps is charged nothing.
void ChargeGold(CDistrict* district, int cost)
{
    if (district != nullptr) {
        district->SetGold(std::clamp(district->GetGold() - cost, 0, kGoldCap));
    }
}

CActionUnit* CreateKeiryakuRecord(int person, int house)
{
    const CPerson* officer = GetPerson(person);
    CActionUnit* record = officer == nullptr ? nullptr : FindFreeActionUnit(GetActionUnitTable());
    if (record == nullptr) {
        return nullptr;
    }
    // Read before Reset and put back after it, so the record keeps its own place in the table
    // whatever Reset does to the field.
    const int index = record->GetIndex();
    record->Reset();
    record->SetIndex(index);
    // The record takes five member ids; a scheme has one officer, and -1 marks the other places as
    // unused.
    const int members[5] = {person, -1, -1, -1, -1};
    record->FillWithFacility(kActionKeiryaku, members, officer->GetDistrictIndex(), officer->GetCityIndex(), -1, 0,
                             false, 0, 0, 0, false, house, 0, -1);
    return record;
}

// Steps shared by the postings: the slot's old officer and the new officer leave their work; told
// to the player, a long work that stops is announced and a vacated post named.
CHouse* ReleaseForPosting(int houseIndex, int officer, bool tell)
{
    CHouse* house = GetHouse(houseIndex);
    if (house == nullptr) {
        return nullptr;
    }
    const CommandActionTable table = InitCommandActions();
    char text[kWorkTextBytes] = {};
    // The slot is cleared first. Only one notice can appear for the old officer: a stopped long
    // work goes before the vacated post, and the latter is told only when the order names no new
    // officer. An officer who is simply replaced in a short work leaves without a word.
    if (const CActionUnit* old = house->GetPostedActionUnit(); old != nullptr) {
        CPerson* posted = house->GetPostedPerson();
        if (tell && IsLongWorkCommandType(old->GetType())) {
            ShowPlainText(MakeWorkInterruptedText(house->GetCityIndex(), text, old));
        } else if (tell && GetPerson(officer) == nullptr && posted != nullptr) {
            const CHouseDesign* design = house->GetDesign();
            MessageRequest request;
            ShowPlainText(GetMessageText(MakePersonStringMessage(kMessagePostVacated, &request, posted,
                                                                 design != nullptr ? design->GetName() : "")));
        }
        ReleasePersonFromCommands(house->GetPostedPersonId(), table);
    }
    // Looked up after the first release, so when the new officer is the one who already held this
    // slot, his work is seen as that release left it and not as it was before.
    if (const CPerson* o = GetPerson(officer); o != nullptr && o->GetActionUnit() != nullptr) {
        const CActionUnit* work = o->GetActionUnit();
        if (tell && IsLongWorkCommandType(work->GetType())) {
            // The buffer may still hold the old officer's notice, so it is emptied before it is
            // used for the second text.
            text[0] = '\0';
            ShowPlainText(MakeWorkInterruptedText(o->GetCityIndex(), text, work));
        }
        ReleasePersonFromCommands(officer, table);
    }
    return house;
}

} // namespace

int GetPostingReportCode(int kind, int person)
{
    const CPerson* officer = GetPerson(person);
    for (const KindReport& r : kKindReports) {
        if (r.kind == kind) {
            return r.skill >= 0 && officer != nullptr && officer->HasSkill(r.skill) ? r.skilled : r.plain;
        }
    }
    return -1;
}

bool TellsPlayerOfPosting(int houseIndex, int notify)
{
    const CHouse* house = GetHouse(houseIndex);
    const CDistrict* district = house != nullptr ? GetDistrict(house->GetDistrictIndex()) : nullptr;
    // The notify flag must be exactly 1; other non-zero values keep the posting silent.
    return notify == 1 && district != nullptr && district->IsPlayerRulerDistrict();
}

MessageRequest* MakePersonStringMessage(int messageId, MessageRequest* request, CPerson* person, const char* text)
{
    MakeMessageRequest(messageId, request);
    SetMessagePersonArg(request, 0, person);
    SetMessageStringArg(request, 0, text != nullptr ? text : "");
    return request;
}

MessageRequest* MakeAssignmentReportMessage(MessageRequest* request, CPerson* officer, CPerson* ruler, CPerson* other,
                                            int code, const char* text)
{
    MakeMessageRequest(kMessageAssignmentReport, request);
    SetMessagePersonArg(request, 0, officer);
    SetMessagePersonArg(request, 1, ruler);
    SetMessagePersonArg(request, 4, other);
    SetMessageNumberArg(request, 0, code);
    SetMessageStringArg(request, 0, text != nullptr ? text : "");
    return request;
}

void ShowAssignmentReport(int officerId, int otherId, int code, const char* text)
{
    CPerson* officer = GetPerson(officerId);
    if (officer == nullptr) {
        return;
    }
    CPerson* other = GetPerson(otherId) != nullptr ? GetPerson(otherId) : officer;
    // Played ahead of the ruler lookup, so an officer without a ruler still speaks although no
    // window follows.
    PlayPersonVoice(officer, kVoicePosted);
    CPerson* ruler = GetPerson(officer->GetRulerId());
    if (ruler == nullptr) {
        return;
    }
    MessageRequest request;
    ShowPersonMessage(officer,
                      GetMessageText(MakeAssignmentReportMessage(&request, officer, ruler, other, code, text)));
}

void IssueHaizoku(const HaizokuOrder& order)
{
    const bool tell = TellsPlayerOfPosting(order.house, order.notify);
    const CHouse* house = ReleaseForPosting(order.house, order.officer, tell);
    // An order without an officer ends here with its work done: the release above has already
    // vacated the slot. A slot without a valid design also stops here, since its kind decides
    // which record is made.
    if (house == nullptr || GetPerson(order.officer) == nullptr || GetHouseDesign(house->GetDesignIndex()) == nullptr) {
        return;
    }
    const PostRequest request{order.officer, order.house};
    // Both officers are already free at this point. An order for a kind outside these five
    // therefore still empties the slot, but makes no record and gives no report.
    switch (house->GetKind()) {
    case kKindGold:
        CreateMoneyRecord(request);
        break;
    case kKindFood:
        CreateFoodRecord(request);
        break;
    case kKindConscription:
        CreateBoheiRecord(request);
        break;
    case kKindSchemes:
        CreateKeiryakuRecord(order.officer, order.house);
        break;
    case kKindInspection:
        CreateJyunsatsuRecord(request);
        break;
    default:
        return; // workshops, research and talent offices have their own commands
    }
    // Reported even when no free record was left: the officer was released all the same.
    if (tell) {
        ShowAssignmentReport(order.officer, -1, GetPostingReportCode(house->GetKind(), order.officer), nullptr);
    }
}

void IssueSeizou(const SeizouOrder& order)
{
    if (order.weaponKind != kWeaponRam && order.weaponKind != kWeaponCatapult) {
        // Any other kind would be made and charged as a catapult.
        LogLine("manufacture: the order names no siege weapon; nothing is made");
        return;
    }
    // Asked after the weapon test above, so an order with a wrong weapon kind releases nobody and
    // plays no voice.
    const bool tell = TellsPlayerOfPosting(order.house, order.notify);
    const CHouse* house = ReleaseForPosting(order.house, order.officer, tell);
    if (house == nullptr || GetPerson(order.officer) == nullptr) {
        return;
    }
    if (tell) {
        // The officer answers first; the report, when the weapon has its record, speaks again.
        PlayPersonVoice(GetPerson(order.officer), kVoicePosted);
        if (const CHeika* weapon = GetHeikaTable()->GetHeika(order.weaponKind); weapon != nullptr) {
            ShowAssignmentReport(order.officer, -1, kReportManufacture, weapon->GetName());
        }
    }
    // Without a free record the function stops before any gold is taken. The release of the
    // officers and the spoken report have happened by then and are not undone.
    CActionUnit* record = CreateSeizouRecord(order.officer, order.weaponKind, order.house);
    if (record == nullptr) {
        return;
    }
    record->SetTarget(order.weaponKind);
    int ramMonths = 0;
    int catapultMonths = 0;
    // Both durations are worked out for this officer and the one for the ordered weapon is kept; a
    // negative one counts as 0 months.
    GetSiegeWeaponMonths(&ramMonths, &catapultMonths, order.officer);
    record->SetMonthsRemaining(std::max(0, order.weaponKind == kWeaponRam ? ramMonths : catapultMonths));
    if (CDistrict* district = HouseDistrict(house); district != nullptr) {
        int ramCost = 0;
        int catapultCost = 0;
        // The price depends on the workshop's level, while the time above depends on the officer.
        GetSiegeWeaponCosts(house->GetLevel(), &ramCost, &catapultCost);
        ChargeGold(district, order.weaponKind == kWeaponRam ? ramCost : catapultCost);
    }
}

void IssueHouseUpgrade(int houseIndex)
{
    CHouse* house = GetHouse(houseIndex);
    CDistrict* district = house == nullptr ? nullptr : HouseDistrict(house);
    if (district == nullptr) {
        return;
    }
    const int cost = house->GetUpgradeCost();
    const int time = house->GetUpgradeTime();
    // A negative cost or time marks a slot without a next level. The test must come before the
    // gold comparison, which a negative cost would pass.
    if (cost < 0 || time < 0) {
        LogLine("facility upgrade: the slot has no next level");
        return;
    }
    // Exactly enough gold is accepted: 500 in stock pays a cost of 500 and leaves 0.
    if (district->GetGold() < cost) {
        // Charged without the gold the corps would get the level for what it has.
        LogLine("facility upgrade: the corps lacks the gold");
        return;
    }
    // A time of 15 becomes 12, and 5 stays 5. This count is also what marks the upgrade as
    // running: CancelHouseUpgrade refuses a slot whose count is 0.
    house->SetMonthsRemaining(std::clamp(time, 0, kUpgradeTurnsCap));
    ChargeGold(district, cost);
}

void StartHouseConstruction(const HouseConstructionOrder& order)
{
    CHouse* house = GetHouse(order.house);
    const CHouseDesign* design = GetHouseDesign(order.design);
    if (house == nullptr || design == nullptr) {
        return;
    }
    // The officer's work is cancelled while the slot still names him. Once the posted id is set to
    // -1 below, his record could no longer be reached through the house.
    if (CActionUnit* unit = house->GetPostedActionUnit(); unit != nullptr) {
        CancelActionUnitOfType(unit, InitCommandActions());
    }
    house->SetMonthsRemaining(0);
    // State 0 is what CheckHaizokuSlot reads as under construction and what
    // CancelHouseConstruction requires before it gives the price back.
    house->SetState(0);
    house->SetDesign(order.design);
    house->SetPostedPersonId(-1);
    ChargeGold(HouseDistrict(house), CHouseDesign::GetBuildCost(GetForce(house->GetForceIndex()), design));
}
