#include "strategy/commands/facility_orders.h"

#include <algorithm>

#include "platform/err_log_file.h"
#include "strategy/commands/command_exec.h"
#include "world/action_unit.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/house.h"
#include "world/person.h"
#include "world/rules/command_rules.h"

namespace {

constexpr int kGoldCap = 10'000'000;
constexpr int kWeaponRam = 3;
constexpr int kUpgradeTurnsCap = 12;

enum FacilityKind : int {
    kKindGold = 0,
    kKindFood = 1,
    kKindConscription = 2,
    kKindSchemes = 4,
    kKindInspection = 7,
};

CDistrict* HouseDistrict(const CHouse* house)
{
    return GetDistrict(house->GetDistrictIndex());
}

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
    const int index = record->GetIndex();
    record->Reset();
    record->SetIndex(index);
    const int members[5] = {person, -1, -1, -1, -1};
    record->FillWithFacility(4, members, officer->GetDistrictIndex(), officer->GetCityIndex(), -1, 0, false, 0, 0, 0,
                             false, house, 0, -1);
    return record;
}

// Steps shared by the postings: the slot's old officer and the new officer leave their work.
CHouse* ReleaseForPosting(int houseIndex, int officer)
{
    CHouse* house = GetHouse(houseIndex);
    if (house == nullptr) {
        return nullptr;
    }
    const CommandActionTable table = InitCommandActions();
    if (house->GetPostedActionUnit() != nullptr) {
        ReleasePersonFromCommands(house->GetPostedPersonId(), table);
    }
    if (const CPerson* o = GetPerson(officer); o != nullptr && o->GetActionUnit() != nullptr) {
        ReleasePersonFromCommands(officer, table);
    }
    return house;
}

} // namespace

void IssueHaizoku(const HaizokuOrder& order)
{
    const CHouse* house = ReleaseForPosting(order.house, order.officer);
    if (house == nullptr || GetPerson(order.officer) == nullptr || GetHouseDesign(house->GetDesignIndex()) == nullptr) {
        return;
    }
    const PostRequest request{order.officer, order.house};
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
        break; // workshops, research and talent offices have their own commands
    }
}

void IssueSeizou(const SeizouOrder& order)
{
    const CHouse* house = ReleaseForPosting(order.house, order.officer);
    if (house == nullptr || GetPerson(order.officer) == nullptr) {
        return;
    }
    CActionUnit* record = CreateSeizouRecord(order.officer, order.weaponKind, order.house);
    if (record == nullptr) {
        return;
    }
    record->SetTarget(order.weaponKind);
    int ramMonths = 0;
    int catapultMonths = 0;
    GetSiegeWeaponMonths(&ramMonths, &catapultMonths, order.officer);
    record->SetMonthsRemaining(std::max(0, order.weaponKind == kWeaponRam ? ramMonths : catapultMonths));
    if (CDistrict* district = HouseDistrict(house); district != nullptr) {
        int ramCost = 0;
        int catapultCost = 0;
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
    if (cost < 0 || time < 0) {
        LogLine("facility upgrade: the slot has no next level");
        return;
    }
    if (district->GetGold() < cost) {
        // Charged without the gold the corps would get the level for what it has.
        LogLine("facility upgrade: the corps lacks the gold");
        return;
    }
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
    if (CActionUnit* unit = house->GetPostedActionUnit(); unit != nullptr) {
        CancelActionUnitOfType(unit, InitCommandActions());
    }
    house->SetMonthsRemaining(0);
    house->SetState(0);
    house->SetDesign(order.design);
    house->SetPostedPersonId(-1);
    ChargeGold(HouseDistrict(house), CHouseDesign::GetBuildCost(GetForce(house->GetForceIndex()), design));
}
