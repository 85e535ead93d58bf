/*
 * Decides whether a house can be raised a level, asks the player, and starts or cancels the raise.
 * CheckHouseUpgrade leaves a refusal's text in the file-wide s_reason, which GetHouseUpgradeReason
 * hands out, so it is to be read right after a refused check. ConfirmHouseUpgrade does not repeat
 * the checks on gold and state; it shows the figures and issues the order on a yes.
 * CancelHouseUpgrade clears the months remaining and pays the cost back to the district.
 */
#include "strategy/commands/house_upgrade_command.h"

#include "sound/sound_front.h"
#include "strategy/commands/command_messages.h"
#include "strategy/commands/command_reason.h"
#include "strategy/commands/facility_orders.h"
#include "world/adjust_param.h"
#include "world/city.h"
#include "world/district.h"
#include "world/house.h"

namespace {

constexpr int kMessageCancelUpgrade = 10387;
constexpr int kMessageNoGold = 10190;
constexpr int kMessageUnfinished = 10191;
constexpr int kMessageUpgrading = 10192;
constexpr int kMessageTopLevel = 10193;
constexpr int kMessageEmpty = 10196;
constexpr int kSoundUpgrade = 26;

CommandReasonText s_reason;

CDistrict* HouseCorps(const CHouse* house)
{
    return house == nullptr ? nullptr : GetDistrict(house->GetDistrictIndex());
}

int Yield(const CHouse* house, int design)
{
    const CHouseDesign* d = GetHouseDesign(design);
    return d == nullptr ? 0 : CalcDesignYield(house->GetCity(), d, d->GetOutputType());
}

} // namespace

// The tests run from the house's own state to the district's gold, and the first that fails
// supplies the reason. Without a house or district the answer is 0 and s_reason stays as the last
// refusal set it.
int CheckHouseUpgrade(int houseIndex)
{
    const CHouse* house = GetHouse(houseIndex);
    const CDistrict* corps = HouseCorps(house);
    if (corps == nullptr) {
        return 0;
    }
    if (house->IsEmpty()) {
        SetReasonMessage(kMessageEmpty, &s_reason);
    } else if (house->GetState() == 0) {
        SetReasonMessage(kMessageUnfinished, &s_reason);
    } else if (house->GetMonthsRemaining() > 0) {
        // A negative cost counts as top level in the next test, which keeps it away from the gold
        // comparison, where it would pass as affordable.
        SetReasonMessage(kMessageUpgrading, &s_reason);
    } else if (house->IsMaxLevel() || house->GetUpgradeCost() < 0) {
        SetReasonMessage(kMessageTopLevel, &s_reason);
    } else if (corps->GetGold() < house->GetUpgradeCost()) {
        SetReasonMessage(kMessageNoGold, &s_reason);
    } else {
        return 1;
    }
    return 0;
}

CommandReasonText* GetHouseUpgradeReason()
{
    return &s_reason;
}

void ConfirmHouseUpgrade(int houseIndex)
{
    const CHouse* house = GetHouse(houseIndex);
    if (house == nullptr || house->IsEmpty()) {
        return;
    }
    const int cost = house->GetUpgradeCost();
    const int time = house->GetUpgradeTime();
    const int design = house->GetDesignIndex();
    // At the top level the next design is the present one, so the message shows the same yield
    // twice.
    const int next = house->IsMaxLevel() ? design : design + 1;
    const int fame = GetAdjustParamValue(387);
    int messageId = 10393;
    int numbers[4] = {cost, time, 0, 0};
    int used = 2;
    switch (house->GetKind()) {
    case 0:
    case 1:
    case 2:
        messageId = house->GetKind() == 2 ? 10389 : 10388;
        numbers[2] = Yield(house, design);
        numbers[3] = Yield(house, next);
        used = 4;
        break;
    case 6:
        messageId = 10390;
        break;
    case 3:
    case 5:
        messageId = 10391;
        break;
    case 7:
        messageId = 10392;
        // With a parameter value of 10, a level 2 house shows 20 now and 30 after; at the top
        // level both figures are equal.
        numbers[2] = house->GetLevel() * fame;
        numbers[3] = (house->IsMaxLevel() ? house->GetLevel() : house->GetLevel() + 1) * fame;
        used = 4;
        break;
    default:
        break;
    }
    CCommandMessage message(messageId);
    for (int i = 0; i < used; ++i) {
        message.Number(i, numbers[i]);
    }
    message.Text(0, house->GetName());
    if (message.Ask() != 0) {
        IssueHouseUpgrade(houseIndex);
        PlaySoundById(kSoundUpgrade);
    }
}

int CancelHouseUpgrade(int houseIndex)
{
    CHouse* house = GetHouse(houseIndex);
    CDistrict* corps = HouseCorps(house);
    if (corps == nullptr) {
        return 0;
    }
    const int cost = house->GetUpgradeCost();
    if (CCommandMessage(kMessageCancelUpgrade).Number(0, cost).Text(0, house->GetName()).Ask() == 0) {
        return 0;
    }
    house->SetMonthsRemaining(0);
    // A negative cost pays nothing back instead of taking gold away.
    corps->AddGold(cost < 0 ? 0 : cost);
    return 1;
}
