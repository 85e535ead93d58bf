/*
 * Decides whether a reward can be given, works out what it would do, and applies it. A caller puts
 * the recipient and the item lists into an order, PreviewHoubi writes the gain and loyalty change
 * into the same order, and CarryOutHoubi uses those two numbers without working them out again.
 * The preview therefore has to run after the last change to the lists. A failed availability check
 * may leave its text in one shared buffer, which the next failure overwrites.
 */
#include "strategy/commands/houbi_command.h"

#include <algorithm>

#include "sound/person_voice.h"
#include "sound/sound_front.h"
#include "strategy/commands/command_messages.h"
#include "strategy/commands/command_reason.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/person.h"
#include "world/reference_tables.h"
#include "world/rules/items_growth.h"

namespace {

constexpr int kMessageNothingToReward = 10501;
constexpr int kMessageNobodyToReward = 10502;
constexpr int kMessageGained = 10506;
constexpr int kMessageUnmoved = 10509;
constexpr int kMessageResented = 10512;
constexpr int kSoundRuler = 13;
constexpr int kSoundOfficer = 14;
constexpr int kSoundBad = 17;
constexpr int kVoiceReward = 7;
// Limit of the loyalty value carried out; the dialog's panel stops at 100, so a result may be
// higher than the one shown.
constexpr int kLoyaltyCap = 255;

CommandReasonText s_reason;

// An index without an item counts as 0, so the -1 entries of an empty order add nothing to a sum.
int ItemValue(int index)
{
    const CItem* item = GetItem(index);
    return item == nullptr ? 0 : item->GetValue();
}

} // namespace

void InitHoubiOrder(HoubiOrder* order)
{
    order->recipient = -1;
    for (int i = 0; i < kHoubiItemCapacity; ++i) {
        order->granted[i] = -1;
        order->confiscated[i] = -1;
    }
    order->grantedCount = 0;
    order->confiscatedCount = 0;
    order->loyaltyChange = 0;
    order->gain = 0;
    order->force = -1;
}

// Granted items worth 10 and 5 with one confiscated item worth 8 go into the calculation as value
// 15, count 1 and penalty 8.
void PreviewHoubi(HoubiOrder* order)
{
    // The counts are clamped to the array size, so a count out of range cannot read past the
    // lists.
    const int granted = std::clamp(order->grantedCount, 0, kHoubiItemCapacity);
    const int confiscated = std::clamp(order->confiscatedCount, 0, kHoubiItemCapacity);
    int value = 0;
    int penalty = 0;
    for (int i = 0; i < granted; ++i) {
        value += ItemValue(order->granted[i]);
    }
    for (int i = 0; i < confiscated; ++i) {
        penalty += ItemValue(order->confiscated[i]);
    }
    // The gain is worked out for everyone (it picks the message); only an officer who draws a
    // salary has his loyalty changed.
    CalcItemRewardLoyaltyGain(order->recipient, value, confiscated, penalty, &order->gain, 1);
    CalcItemRewardLoyaltyGain(order->recipient, value, confiscated, penalty, &order->loyaltyChange, 0);
}

int PreviewHoubiAbility(const HoubiOrder& order, int kind, int* before)
{
    const CPerson* recipient = GetPerson(order.recipient);
    // The unsigned comparison turns away negative kinds as well; before is left untouched on this
    // path.
    if (recipient == nullptr || unsigned(kind) > 3u) {
        return -1;
    }
    const int now = recipient->GetAbility(kind);
    if (before != nullptr) {
        *before = now;
    }
    const int confiscated = std::clamp(order.confiscatedCount, 0, kHoubiItemCapacity);
    const int granted = std::clamp(order.grantedCount, 0, kHoubiItemCapacity);
    auto listed = [](const int* list, int count, int item) {
        return std::find(list, list + count, item) != list + count;
    };
    // As the ability takes only the best bonus of a kind, the best over the items he would hold.
    bool found = false;
    int best = 0;
    for (int i = 0; i < kItemCount; ++i) {
        const CItem* item = GetItem(i);
        if (item == nullptr || item->GetAbilityKind() != kind) {
            continue;
        }
        // An item on the confiscated list no longer counts as held, but it still counts if it is
        // on the granted list too.
        const bool holds = item->GetHolderId() == recipient->GetId() && !listed(order.confiscated, confiscated, i);
        if (!holds && !listed(order.granted, granted, i)) {
            continue;
        }
        // The found flag lets the first matching item in whatever its bonus, even 0 or less.
        if (!found || item->GetBonusValue() > best) {
            best = item->GetBonusValue();
            found = true;
        }
    }
    // The present best bonus is taken out and the new one put in. An ability of 85 with a best
    // bonus of 5 becomes 88 when an 8 is granted, and 80 when the only item is confiscated.
    return now - recipient->GetBestItemBonus(kind) + (found ? best : 0);
}

int CheckHoubiAvailable(int city)
{
    const CCity* c = GetCity(city);
    const CForce* force = c == nullptr ? nullptr : c->GetForce();
    if (force == nullptr) {
        return 0;
    }
    int store[kItemCount];
    const int storeCount = CollectForceItems(force->GetIndex(), store);
    int held = 0;
    for (int i = 0; i < kItemCount; ++i) {
        const CItem* item = GetItem(i);
        if (item == nullptr) {
            return 0;
        }
        // An item nobody holds is in a store or lying somewhere: it is simply not held.
        const CPerson* holder = item->IsValid() ? GetPerson(item->GetHolderId()) : nullptr;
        if (holder != nullptr && holder->GetForceIndex() == force->GetIndex()) {
            ++held;
        }
    }
    // With items to give, one serving officer in any city of the force is enough; the city asked
    // about only names the force.
    if (storeCount > 0) {
        for (int i = 0; i < kCityCount; ++i) {
            const CCity* own = GetCity(i);
            if (own != nullptr && own->GetForceIndex() == force->GetIndex() &&
                own->GetPersonCount(kCityListServing) > 0) {
                return 1;
            }
        }
        SetReasonMessage(kMessageNobodyToReward, &s_reason);
        return 0;
    }
    // Nothing to give, but an officer of the force holds an item, so the command can still
    // confiscate.
    if (held > 0) {
        return 1;
    }
    SetReasonMessage(kMessageNothingToReward, &s_reason);
    return 0;
}

CommandReasonText* GetHoubiReason()
{
    return &s_reason;
}

void CarryOutHoubi(const HoubiOrder& order)
{
    CPerson* recipient = GetPerson(order.recipient);
    const CDistrict* corps = recipient == nullptr ? nullptr : GetDistrict(recipient->GetDistrictIndex());
    const CForce* force = corps == nullptr ? nullptr : corps->GetForce();
    CPerson* ruler = force == nullptr ? nullptr : GetPerson(force->GetRulerId());
    // A recipient whose district, force or ruler cannot be found ends the order here, with no item
    // moved. Past this point corps is known to be non-null.
    if (ruler == nullptr) {
        return;
    }
    if (corps->IsPlayerRulerDistrict()) {
        int messageId = kMessageUnmoved;
        int sound = kSoundRuler;
        if (order.gain > 0) {
            messageId = kMessageGained;
            sound = recipient->IsRuler() ? kSoundRuler : kSoundOfficer;
        } else if (order.loyaltyChange < 0 && recipient->GetLoyaltyField() + order.loyaltyChange < 100) {
            // The message is chosen before the loyalty is changed, so the sum is the coming value.
            // A change of -10 is resented from 105 (95) but leaves an officer at 120 (110)
            // unmoved.
            messageId = kMessageResented;
            sound = kSoundBad;
        }
        PlaySoundById(sound);
        if (order.gain > 0) {
            PlayPersonVoice(recipient, kVoiceReward);
        }
        CCommandMessage(messageId).Person(0, recipient).Person(1, ruler).ShowBy(recipient);
    }
    recipient->SetLoyalty(std::clamp(recipient->GetLoyaltyField() + order.loyaltyChange, 0, kLoyaltyCap));
    for (int i = 0; i < std::clamp(order.grantedCount, 0, kHoubiItemCapacity); ++i) {
        // The first index without an item ends the whole list, not just its own turn.
        if (GetItem(order.granted[i]) == nullptr) {
            break;
        }
        TransferItem(order.granted[i], -1, recipient->GetId(), 0);
    }
    for (int i = 0; i < std::clamp(order.confiscatedCount, 0, kHoubiItemCapacity); ++i) {
        if (GetItem(order.confiscated[i]) == nullptr) {
            break;
        }
        // Confiscated items go to the force named in the order, with -1 as the person; a grant
        // passes the two the other way round.
        TransferItem(order.confiscated[i], order.force, -1, 0);
    }
}
