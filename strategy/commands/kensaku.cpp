/*
 * Decides whether a force may act on its active strategy from a city, then carries out the chosen
 * proposal. CheckKensakuAvailable refills one shared proposal with candidate officers, costs,
 * chances and amounts, and leaves a reason text for one kind of refusal. CarryOutKensaku takes a
 * proposal with a slot chosen, charges the district, rolls once, and strengthens, prolongs or
 * applies the strategy through ApplyEffect. Messages appear only where the player is concerned,
 * while the changes to the world are made for every force alike.
 */
#include "strategy/commands/kensaku.h"

#include <algorithm>

#include "sound/person_voice.h"
#include "sound/sound_front.h"
#include "strategy/commands/command_reason.h"
#include "strategy/commands/hisaku_use.h"
#include "ui/message/message_request.h"
#include "ui/widget/message_window.h"
#include "world/adjust_param.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/game_data.h"
#include "world/hisaku_ids.h"
#include "world/person.h"
#include "world/random.h"
#include "world/reference_tables.h"
#include "world/rules/command_rules.h"
#include "world/rules/hisaku_staffing.h"
#include "world/rules/items_growth.h"
#include "world/rules/recruitment.h"
#include "world/rules/succession.h"
#include "world/world_links.h"

namespace {

constexpr int kMonthsCap = 12;
constexpr int kCertain = 100;
// These are indices for GetAdjustParamValue, not the percentages themselves; the figures are
// looked up at each use.
constexpr int kParamDefenceCut = 325;
constexpr int kParamGoldToFood = 326;
constexpr int kParamTroopCut = 327;
constexpr int kParamLoyaltyBase = 328;
constexpr int kParamLoyaltyShare = 329;

// One instance serves every caller, so each check overwrites the proposal and the reason of the
// one before.
HisakuProposal s_shared;
CommandReasonText s_reason;

// What one carrying out needs, gathered once by CarryOutKensaku, which has already turned away a
// null officer, force or district. The player flag comes from the paying district, not from the
// force.
struct Council {
    CPerson* officer;
    CPerson* ruler;
    CForce* force;
    CDistrict* district;
    bool player;
};

// Silent for other forces, so callers need no test of their own. A negative sound plays nothing,
// and the optional persons and city are handed on as null when the message has none.
void Speak(const Council& c, int sound, int messageId, CPerson* third = nullptr, CPerson* fourth = nullptr,
           CCity* city = nullptr)
{
    if (!c.player) {
        return;
    }
    if (sound >= 0) {
        PlaySoundById(sound);
    }
    MessageRequest request;
    MakeMessageRequest(messageId, &request);
    SetMessagePersonArg(&request, 0, c.officer);
    SetMessagePersonArg(&request, 1, c.ruler);
    SetMessagePersonArg(&request, 2, third);
    SetMessagePersonArg(&request, 3, fourth);
    SetMessageCityArg(&request, 0, city);
    ShowPersonMessage(c.officer, GetMessageText(&request));
}

// The one won over greets his new lord (the player's case only).
void GreetNewLord(const Council& c, CPerson* newcomer)
{
    if (!c.player || newcomer == nullptr || c.ruler == nullptr) {
        return;
    }
    PlayPersonVoiceToPerson(newcomer, c.ruler, 11);
    MessageRequest request;
    MakeMessageRequest(10127, &request);
    SetMessagePersonArg(&request, 0, newcomer);
    SetMessagePersonArg(&request, 1, c.ruler);
    ShowPersonMessage(newcomer, GetMessageText(&request));
}

// The player's advisor warns the player of another force's strategy.
void WarnPlayer(const Council& c, int messageId)
{
    // Nothing is said when there is no player force, when the player is the one acting, or when
    // his force has no advisor to speak.
    CForce* player = GetPlayerForce();
    if (player == nullptr || player == c.force) {
        return;
    }
    CPerson* advisor = GetPerson(GetForceAdvisorId(player->GetIndex()));
    if (advisor == nullptr) {
        return;
    }
    PlaySoundById(16);
    MessageRequest request;
    MakeMessageRequest(messageId, &request);
    SetMessagePersonArg(&request, 0, advisor);
    SetMessagePersonArg(&request, 1, GetPerson(player->GetRulerId()));
    SetMessagePersonArg(&request, 2, c.officer);
    SetMessageForceArg(&request, 0, c.force);
    ShowPersonMessage(advisor, GetMessageText(&request));
}

void JoinDistrict(const Council& c, int target, int location)
{
    TransferPersonToDistrict(kStatusServing, target, c.district->GetIndex(), location, 1, 1, 1);
}

void ApplyEffect(const Council& c, int hisaku, bool success)
{
    int reach[kCityCount];
    switch (hisaku) {
    case kHisakuSummonWorthies: {
        // The search runs before the success test because the failure message names the person
        // too. A success that finds nobody changes nothing and says nothing.
        CPerson* target = GetPerson(FindCompatibleUndiscoveredPerson(c.force->GetIndex()));
        // The city he was found in, named before he moves to the ruler's.
        CCity* found = target != nullptr ? GetCity(target->GetCityIndex()) : nullptr;
        if (!success) {
            Speak(c, 16, 10362, target, nullptr, found);
        } else if (target != nullptr && found != nullptr) {
            JoinDistrict(c, target->GetId(), GetLivingPersonCityIndex(c.ruler->GetId()));
            Speak(c, 15, 10361, target, nullptr, found);
            GreetNewLord(c, target);
        }
        break;
    }
    case kHisakuPoach: {
        CPerson* target = GetPerson(FindLurableEnemyOfficer(c.force->GetIndex()));
        // His present ruler is fetched before JoinDistrict moves him, since the success message
        // names the lord he left.
        CPerson* former = target == nullptr ? nullptr : GetPerson(target->GetRulerId());
        if (!success) {
            Speak(c, -1, 10364, target);
        } else if (target != nullptr && former != nullptr) {
            JoinDistrict(c, target->GetId(), GetLivingPersonCityIndex(c.ruler->GetId()));
            Speak(c, 15, 10363, target, former);
            GreetNewLord(c, target);
        }
        break;
    }
    case kHisakuBreach:
    case kHisakuStronghold: {
        const bool defences = hisaku == kHisakuBreach;
        if (!success) {
            Speak(c, -1, defences ? 10367 : 10374);
            break;
        }
        // Every hostile city beside the force's own, with something to lower.
        const int count = defences ? CollectHostileCitiesWithDefences(c.force->GetIndex(), reach)
                                   : CollectHostileCitiesWithTroops(c.force->GetIndex(), reach);
        // Gathered over the whole loop so that the player is warned once, however many of his
        // cities were hit. The two strategies use different tests: the owning force for defences,
        // the ruler's district for troops.
        bool player = false;
        for (int i = 0; i < count; ++i) {
            CCity* city = GetCity(reach[i]);
            if (city == nullptr) {
                continue;
            }
            const CForce* owner = GetForce(city->GetForceIndex());
            if (defences) {
                // A negative value is written back as -1 and not reduced, so that mark survives.
                // The gates below keep their -1 in the same way.
                city->SetPassDefense(city->GetPassDefense() < 0 ? -1 : ReduceDefenceValue(city->GetPassDefense()));
                for (int g = 0; g < 3; ++g) {
                    const int v = city->GetGateDefense(g);
                    city->SetGateDefense(g, v == -1 ? -1 : ReduceDefenceValue(v));
                }
                player = player || (owner != nullptr && owner->IsPlayer());
            } else {
                // The cut is rounded down, and the product is worked out in 64 bits. With 12345
                // troops and a cut of 30 percent, 3703 are lost and 8642 remain.
                const long long troops = city->GetTroops();
                city->SetTroops(int(troops - troops * GetAdjustParamValue(kParamTroopCut) / 100));
                player = player || city->IsInPlayerRulerDistrict();
            }
        }
        Speak(c, 14, defences ? 10365 : 10373);
        if (player) {
            WarnPlayer(c, defences ? 10366 : 10375);
        }
        break;
    }
    case kHisakuMobilise:
        if (!success) {
            Speak(c, -1, 10370);
            break;
        }
        for (int i = 0; i < kCityCount; ++i) {
            CCity* city = GetCity(i);
            if (city != nullptr && city->GetForceIndex() == c.force->GetIndex()) {
                const int wounded = city->GetWounded();
                // Wounded return to the ranks only up to 1,000,000 troops. With 999,500 troops and
                // 800 wounded, 500 return and 300 stay wounded; a city at or over the limit gets
                // 0, not a negative number.
                const int room = 1'000'000 - city->GetTroops();
                const int healed = std::min(wounded, std::max(room, 0));
                city->AddTroops(healed);
                city->AddWounded(-healed);
            }
        }
        Speak(c, 14, 10368);
        // The player hears of it only if he is hostile to the acting force and also borders it.
        if (CForce* player = GetPlayerForce(); player != nullptr && player != c.force &&
                                               player->IsHostileTo(c.force->GetIndex()) &&
                                               DoForcesBorder(player->GetIndex(), c.force->GetIndex())) {
            WarnPlayer(c, 10369);
        }
        break;
    case kHisakuSwiftRoads:
        if (success) {
            c.force->SetHisakuStrengthened(true);
        }
        Speak(c, success ? 14 : -1, success ? 10350 : 10352);
        break;
    case kHisakuGrainShift: {
        if (!success) {
            Speak(c, -1, 10372);
            break;
        }
        // The same amount enters the food and leaves the gold, so the percentage sets how much of
        // the gold is exchanged, not a rate between the two.
        const int n = GetGoldToFoodAmount(c.district, 0); // the cost is already paid
        c.district->AddFood(n);
        c.district->AddGold(-n);
        Speak(c, 14, 10371);
        break;
    }
    case kHisakuTrade:
        if (success) {
            for (int f = 0; f < kForceCount; ++f) {
                CForce* other = GetForce(f);
                if (other != nullptr && other != c.force && other->IsValid()) {
                    // One direction only: the others' impression of the acting force is set, while
                    // its own impression of them is untouched.
                    other->SetImpression(c.force->GetIndex(), 100);
                }
            }
        }
        Speak(c, success ? 14 : -1, success ? 10376 : 10377);
        break;
    case kHisakuObstruct: {
        if (!success) {
            Speak(c, -1, 10380);
            break;
        }
        bool player = false;
        for (int f = 0; f < kForceCount; ++f) {
            CForce* other = GetForce(f);
            if (other == nullptr || other == c.force || !other->IsValid() ||
                !other->HasHostileHisakuFacilityNearby(c.force->GetIndex())) {
                continue;
            }
            // A link of -1 means there is nothing to cancel. Such a force still counts for the
            // player's warning below.
            if (other->GetDevelopmentLink() != -1) {
                CancelActionUnit(other->GetDevelopmentLink(), 1);
            }
            player = player || other->IsPlayer();
        }
        Speak(c, 14, 10378);
        if (player) {
            WarnPlayer(c, 10379);
        }
        break;
    }
    case kHisakuUnity:
        if (success) {
            for (int id = 0; id < kOfficerCount; ++id) {
                CPerson* person = GetPerson(id);
                if (person != nullptr && person->GetForceIndex() == c.force->GetIndex()) {
                    // The gain depends on the loyalty before the change, so both reads come ahead
                    // of the write. No upper limit is applied here.
                    person->SetLoyalty(person->GetLoyaltyField() + CalcRaisedLoyaltyGain(person->GetLoyaltyField()));
                }
            }
        }
        Speak(c, success ? 14 : -1, success ? 10381 : 10382);
        break;
    default:
        break;
    }
}

} // namespace

HisakuProposal* GetSharedHisakuProposal()
{
    return &s_shared;
}

CommandReasonText* GetKensakuReason()
{
    return &s_reason;
}

void ResetKensaku()
{
    s_shared = HisakuProposal();
    s_reason = CommandReasonText();
}

int ReduceDefenceValue(int v)
{
    if (v <= 0) {
        return v;
    }
    // At least 1 is taken, and a positive value never falls below 1. At 20 percent, 500 becomes
    // 400, 3 becomes 2 because its share rounds to 0, and 1 stays 1.
    const int r = v - std::max(v * GetAdjustParamValue(kParamDefenceCut) / 100, 1);
    return r <= 0 ? 1 : r;
}

int GetGoldToFoodAmount(const CDistrict* district, int cost)
{
    if (district == nullptr) {
        return 0;
    }
    // Cost is what is still to be paid; pass 0 once it has been charged. With 3000 gold, a cost of
    // 500 and 50 percent the result is 1250, or 1000 if the food has room for only 1000.
    const long long gold = std::max(district->GetGold() - cost, 0);
    const long long room = kResourceCap - district->GetFood();
    return int(std::max<long long>(std::min<long long>(room, gold * GetAdjustParamValue(kParamGoldToFood) / 100), 0));
}

int CalcRaisedLoyaltyGain(int loyalty)
{
    // The share is taken last: a share below 100 percent must not round the whole gain to 0.
    const int base = GetAdjustParamValue(kParamLoyaltyBase) + (100 - std::min(loyalty, 100)) / 10;
    return base * GetAdjustParamValue(kParamLoyaltyShare) / 100;
}

int CheckKensakuAvailable(int cityIndex, int forceIndex)
{
    // The city is kept across the reset, so a call with an unknown force leaves the earlier city
    // in place.
    const int city = s_shared.city;
    s_shared = HisakuProposal();
    s_shared.city = city;
    // A refusal without a reason must not show the reason of an earlier one.
    s_reason = CommandReasonText();
    const CForce* force = GetForce(forceIndex);
    if (force == nullptr) {
        return 0;
    }
    // Drawn once and stored in the proposal, so the seed used to pick the officers stays with the
    // result.
    s_shared.seed = SeededRandom(65535, 0, 0, 0, 0);
    s_shared.city = cityIndex;
    const CCity* c = GetCity(cityIndex);
    if (c == nullptr || c->GetForceIndex() != forceIndex || force->GetActiveHisakuMonths() <= 0) {
        return 0;
    }
    // Of the refusals here, only this one writes a reason; the others leave the text cleared.
    if (force->IsActiveHisakuFlag()) {
        MessageRequest request;
        MakeMessageRequest(10170, &request);
        SetCommandReason(GetMessageText(&request), &s_reason);
        return 0;
    }
    PickHisakuOfficers(c->GetDistrictIndex(), s_shared.states, s_shared.seed, &s_shared.count, s_shared.officers,
                       s_shared.amounts, s_shared.chances, s_shared.costs);
    return s_shared.count > 0 ? 1 : 0;
}

void CarryOutKensaku(const HisakuProposal& proposal)
{
    // The chosen slot indexes all the proposal's parallel arrays, so it is checked before any of
    // them is read.
    if (proposal.chosen < 0 || proposal.chosen >= kKensakuCandidates) {
        return;
    }
    const CCity* city = GetCity(proposal.city);
    CForce* force = city == nullptr ? nullptr : GetForce(city->GetForceIndex());
    CPerson* officer = GetPerson(proposal.officers[proposal.chosen]);
    CDistrict* district = city == nullptr ? nullptr : GetDistrict(city->GetDistrictIndex());
    if (force == nullptr || officer == nullptr || district == nullptr ||
        GetHisakuTable()->GetHisaku(force->GetActiveHisaku()) == nullptr) {
        return;
    }
    const Council c{officer, GetPerson(force->GetRulerId()), force, district, district->IsPlayerRulerDistrict()};
    // The mark and the payment come before the roll, so a failed attempt uses up both. The grain
    // exchange also relies on the gold being already reduced.
    force->SetHisakuCarriedOut(true);
    district->AddGold(-std::max(proposal.costs[proposal.chosen], 0));
    const int chance = proposal.chances[proposal.chosen];
    // The roll runs 0..100: a sure proposal must not fail on the top roll.
    const bool success = chance >= kCertain || chance > SeededRandom(100, officer->GetId(), 0, 0, 0);
    switch (proposal.states[proposal.chosen]) {
    case kKensakuStrengthen:
        if (success) {
            force->SetHisakuStrengthened(true);
        }
        Speak(c, success ? 14 : 16, success ? 10358 : 10360);
        break;
    case kKensakuProlong:
        if (success) {
            // The total stops at 12 months: 10 left and 4 more give 12, not 14. The strategy and
            // its strengthened state are passed back unchanged.
            force->SetActiveHisaku(
                force->GetActiveHisaku(),
                std::min(force->GetActiveHisakuMonths() + proposal.amounts[proposal.chosen], kMonthsCap),
                force->IsHisakuStrengthened());
            // Set again after SetActiveHisaku, so the mark holds whatever that call does to it.
            force->SetHisakuCarriedOut(true);
        }
        Speak(c, success ? 14 : 16, success ? 10354 : 10356);
        break;
    case kKensakuCarryOut:
        ApplyEffect(c, force->GetActiveHisaku(), success);
        break;
    default:
        break;
    }
}
