/*
 * Plays out an envoy's visit to another force, from admission through rounds of proposals to
 * treaties, traded goods or surrender. ExecuteDiplomacy drives it: a round's proposal comes from
 * the player's callbacks or ChooseAiNegotiationTerms, the target answers, and accepted terms other
 * than a surrender go to ApplyNegotiationTerms. Refused terms collect in two lists that steer the
 * computer's next choice. The record's count field carries the envoy's intent and turns to goods
 * trading after an agreement or when a treaty is ruled out. The player's callbacks sit in one
 * shared structure that must be set before the visit.
 */
#include "strategy/commands/diplomacy_exec.h"

#include <algorithm>
#include <array>

#include "blit/surface.h"
#include "game/main_screen.h"
#include "game/main_screen_control.h"
#include "ovgl/system.h"
#include "platform/err_log_file.h"
#include "platform/ring_string_buffer.h"
#include "sound/person_voice.h"
#include "sound/sound_front.h"
#include "strategy/commands/command_exec.h"
#include "strategy/commands/gaikou.h"
#include "strategy/commands/gaikou_dialog.h"
#include "strategy/commands/negotiation_proposal.h"
#include "ui/draw/draw_utils.h"
#include "ui/message/message_request.h"
#include "ui/sprite/sprite_manager.h"
#include "ui/view/view_objects.h"
#include "ui/widget/message_window.h"
#include "world/action_unit.h"
#include "world/adjust_param.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/force_colors.h"
#include "world/person.h"
#include "world/person_tables.h"
#include "world/random.h"
#include "world/reference_tables.h"
#include "world/rules/city_capture.h"
#include "world/rules/force_end.h"
#include "world/rules/items_growth.h"
#include "world/rules/negotiation.h"
#include "world/rules/succession.h"
#include "world/sort.h"
#include "world/world_links.h"

namespace {

// The most gold or food a corps may hold after a transfer; kTroopCap does the same for the troops
// of a city.
constexpr int kResourceCap = 10'000'000;
constexpr int kTroopCap = 1'000'000;
constexpr int kTechLevelCap = 5;
constexpr int kAllianceMonths = 24;
constexpr int kCeaseFireMonths = 6;
constexpr int kRequestMonths = 6;
// This and kParamEnvoyGrowth are indexes for GetAdjustParamValue, not months or percentages
// themselves.
constexpr int kParamRefusalMonths = 340;
constexpr int kParamEnvoyGrowth = 473;
constexpr int kHisakuSlots = 3;
// Strategy sort keys for the computer's choice of a strategy to give up.

NegotiationProposal BreakOff(int, CPerson*, int)
{
    // An empty proposal is how the player's side ends the talks; ExecuteDiplomacy then sends the
    // envoy home.
    return {};
}

int RefuseRequest(int, CPerson*, const NegotiationProposal&, int)
{
    return kAnswerRefuseRequest;
}

// The aide asks whether the player receives the envoy.
int AskToReceive(CPerson* envoy)
{
    CPerson* aide = GetPerson(kNoAdvisorId);
    const CForce* force = envoy == nullptr ? nullptr : GetForce(envoy->GetForceIndex());
    MessageRequest request;
    MakeMessageRequest(10606, &request);
    SetMessagePersonArg(&request, 0, aide);
    SetMessagePersonArg(&request, 1, envoy);
    SetMessagePersonArg(&request, 2, force == nullptr ? nullptr : GetPerson(force->GetRulerId()));
    return AskPersonYesNo(aide, GetMessageText(&request));
}

int DeclineHisaku(int, int, int)
{
    // MakeRoomForHisaku reads -1 as a refusal to give up a strategy, so the agreement that needed
    // the room fails.
    return -1;
}

// Until the dialogs set their own functions, a player's envoy breaks off at once, proposals to a
// player are refused and no strategy is given up. The order must match the structure's fields.
DiplomacyPlayerSide s_player = {&BreakOff, &RefuseRequest, &AskToReceive, &DeclineHisaku};

constexpr int kSoundGiftTaken = 14;
constexpr int kSoundProposalTaken = 15;
constexpr int kSurrenderRollFirm = 70;
constexpr int kSurrenderFadeSteps = 5;

// The envoy puts the proposal: what he asks for, then what he gives.
void AnnounceProposal(CPerson* envoy, CPerson* targetRuler, const NegotiationProposal& q)
{
    for (const bool offer : {false, true}) {
        MessageRequest request;
        // The answer is -1 for an empty term or for an object that cannot be found. That half is
        // passed over, so a pure gift takes one message and not two.
        if (MakeProposalMessage(offer, q, envoy, targetRuler, &request) != -1) {
            ShowPersonMessage(envoy, GetMessageText(&request));
        }
    }
}

// A refusal spoken with its request kind and two more figures.
void SpeakRefusal(CPerson* speaker, int id, CPerson* envoy, int requestKind, int reason, int tone)
{
    MessageRequest request;
    MakeMessageRequest(id, &request);
    SetMessagePersonArg(&request, 0, speaker);
    SetMessagePersonArg(&request, 1, envoy);
    SetMessageNumberArg(&request, 0, requestKind);
    SetMessageNumberArg(&request, 1, reason);
    SetMessageNumberArg(&request, 2, tone);
    ShowPersonMessage(speaker, GetMessageText(&request));
}

// The parties of an agreement, looked up once.
struct Parties {
    // The pointers are borrowed from the world's tables and serve for one agreement. After
    // FindParties has returned true none of them is null, and the functions below rely on that.
    CForce* source = nullptr;
    CForce* target = nullptr;
    CPerson* sourceRuler = nullptr;
    CPerson* targetRuler = nullptr;
    CDistrict* sourceCorps = nullptr; // the envoy's corps
    CDistrict* targetCorps = nullptr; // the corps the target's ruler commands
    CCity* sourceCity = nullptr;      // where each ruler stays
    CCity* targetCity = nullptr;
    // True when either side is a player. Announce keeps silent without it unless it is told to
    // speak always, as for alliances, cease-fires and strategies.
    bool announced = false;
};

bool FindParties(CActionUnit* record, int targetForce, Parties* p)
{
    // The envoy's corps comes from the record, while the target's corps and both cities are found
    // through the rulers. On false, p may be partly filled and must not be used.
    p->source = record == nullptr ? nullptr : record->GetForce();
    p->target = GetForce(targetForce);
    if (p->source == nullptr || p->target == nullptr) {
        return false;
    }
    p->sourceRuler = GetPerson(p->source->GetRulerId());
    p->targetRuler = GetPerson(p->target->GetRulerId());
    p->sourceCorps = GetDistrict(record->GetDistrictIndex());
    p->targetCorps = p->targetRuler == nullptr ? nullptr : GetDistrict(p->targetRuler->GetDistrictIndex());
    p->sourceCity = p->sourceRuler == nullptr ? nullptr : GetCity(GetLivingPersonCityIndex(p->sourceRuler->GetId()));
    p->targetCity = p->targetRuler == nullptr ? nullptr : GetCity(GetLivingPersonCityIndex(p->targetRuler->GetId()));
    p->announced = p->source->IsPlayer() || p->target->IsPlayer();
    return p->sourceRuler != nullptr && p->targetRuler != nullptr && p->sourceCorps != nullptr &&
           p->targetCorps != nullptr && p->sourceCity != nullptr && p->targetCity != nullptr;
}

// The bind function adds the one argument in which the messages differ, such as an amount or an
// item. It runs after the rulers and forces are set; null means there is nothing more to add.
void Announce(const Parties& p, int messageId, bool always, void (*bind)(MessageRequest*, int), int value)
{
    if (!p.announced && !always) {
        return;
    }
    PlaySoundById(13);
    MessageRequest request;
    MakeMessageRequest(messageId, &request);
    SetMessagePersonArg(&request, 0, p.sourceRuler);
    SetMessagePersonArg(&request, 1, p.targetRuler);
    SetMessageForceArg(&request, 0, p.source);
    SetMessageForceArg(&request, 1, p.target);
    if (bind != nullptr) {
        bind(&request, value);
    }
    ShowMessage(GetMessageText(&request), nullptr, 1, 0);
}

void BindNumber(MessageRequest* r, int v)
{
    SetMessageNumberArg(r, 0, v);
}
void BindItem(MessageRequest* r, int v)
{
    SetMessageItemArg(r, 0, GetItem(v));
}
void BindCaptive(MessageRequest* r, int v)
{
    // Person arguments 0 and 1 already hold the two rulers, so the captive takes number 2.
    SetMessagePersonArg(r, 2, GetPerson(v));
}
void BindTechnology(MessageRequest* r, int v)
{
    SetMessageTechnologyArg(r, 0, GetTechnologyTable()->GetTechnology(v));
}
void BindHisaku(MessageRequest* r, int v)
{
    SetMessageHisakuArg(r, 0, GetHisakuTable()->GetHisaku(v));
}
void BindCity(MessageRequest* r, int v)
{
    SetMessageCityArg(r, 0, GetCity(v));
}

// What can pass between the two sides: never more than the giver has or the taker can hold.
int TransferableAmount(int value, int stock, int takerStock, int cap)
{
    // Asked for 5,000 gold from a giver with 3,000, with a taker holding 9,999,000, the smallest
    // of 5,000, 3,000 and 1,000 passes, so 1,000. A negative result becomes 0, so nothing flows
    // backwards.
    return std::max(0, std::min({value, stock, cap - takerStock}));
}

// Whether a goods term can be carried out now, as one whole. giverIsSource: the offer.
bool IsTermPossible(const Parties& p, int kind, int value, bool giverIsSource)
{
    const CForce* giver = giverIsSource ? p.source : p.target;
    switch (kind) {
    case kNegoNone:
    case kNegoGold:
    case kNegoFood:
    case kNegoTroops:
        // Amounts are always possible because TransferableAmount cuts them when they move, down to
        // nothing if need be.
        return true;
    case kNegoTreasure: {
        const CItem* item = GetItem(value);
        return item != nullptr && item->IsValid();
    }
    case kNegoCaptive: {
        const CPerson* captive = GetPerson(value);
        return captive != nullptr && captive->IsCaptive();
    }
    case kNegoTechnique:
        return GetTechnologyTable()->GetTechnology(value) != nullptr;
    case kNegoHisaku:
        // The giver must still hold the strategy at this moment. The giver is the source for an
        // offer and the target for a request.
        return GetHisakuTable()->GetHisaku(value) != nullptr && giver->HasHisaku(value);
    case kNegoAlliance:
    case kNegoAttackRequest:
    case kNegoCeaseFire:
        // A treaty can be asked for but not offered as payment. Surrender falls to the default and
        // is refused, since ExecuteDiplomacy settles it by AbsorbForce.
        return !giverIsSource;
    default:
        return false;
    }
}

void RaiseTechnology(CForce* force, int technology)
{
    const CTechnology* tech = GetTechnologyTable()->GetTechnology(technology);
    if (tech == nullptr) {
        return;
    }
    const int kind = tech->GetKind();
    // The level of the technology's kind goes up by one step, whichever technology of that kind
    // was named: 3 becomes 4, and 5 stays 5. The giver loses nothing.
    force->SetTechnologyLevel(kind, std::min(force->GetTechnologyLevel(kind) + 1, kTechLevelCap));
}

// A goods transfer from giver to taker; request: the target gives.
void TransferGoods(const Parties& p, int kind, int value, bool request)
{
    // The same code serves both halves of a deal, and request turns the direction round. Gold and
    // food pass between corps, but troops pass between the cities where the rulers stay.
    CForce* giver = request ? p.target : p.source;
    CForce* taker = request ? p.source : p.target;
    CDistrict* giverCorps = request ? p.targetCorps : p.sourceCorps;
    CDistrict* takerCorps = request ? p.sourceCorps : p.targetCorps;
    CCity* giverCity = request ? p.targetCity : p.sourceCity;
    CCity* takerCity = request ? p.sourceCity : p.targetCity;
    const int base = request ? 10789 : 10801; // gold, food, item, captive, technology, troops, strategy
    switch (kind) {
    case kNegoGold: {
        // The amount is worked out once, before either side changes, and used for both. Taken
        // again after the first AddGold it could differ, and gold would appear or vanish.
        const int n = TransferableAmount(value, giverCorps->GetGold(), takerCorps->GetGold(), kResourceCap);
        giverCorps->AddGold(-n);
        takerCorps->AddGold(n);
        Announce(p, base, false, &BindNumber, n);
        break;
    }
    case kNegoFood: {
        const int n = TransferableAmount(value, giverCorps->GetFood(), takerCorps->GetFood(), kResourceCap);
        giverCorps->AddFood(-n);
        takerCorps->AddFood(n);
        Announce(p, base + 1, false, &BindNumber, n);
        break;
    }
    case kNegoTreasure:
        TransferItem(value, taker->GetIndex(), -1, 0);
        Announce(p, base + 2, false, &BindItem, value);
        break;
    case kNegoCaptive:
        ReturnPersonToForce(value, p.announced ? 0 : 1);
        Announce(p, base + 3, false, &BindCaptive, value);
        break;
    case kNegoTechnique:
        RaiseTechnology(taker, value);
        Announce(p, base + 4, false, &BindTechnology, value);
        break;
    case kNegoTroops: {
        const int n = TransferableAmount(value, giverCity->GetTroops(), takerCity->GetTroops(), kTroopCap);
        giverCity->AddTroops(-n);
        takerCity->AddTroops(n);
        Announce(p, base + 5, false, &BindNumber, n);
        break;
    }
    case kNegoHisaku:
        // Room was made before anything moved.
        giver->RemoveHisaku(value);
        taker->AddHisaku(value);
        Announce(p, base + 6, true, &BindHisaku, value);
        break;
    // Reached by kNegoNone, the missing half of a gift or of a request without payment: nothing
    // moves and nothing is said.
    default:
        break;
    }
}

void ApplyTreaty(const Parties& p, int kind, int value)
{
    const int s = p.source->GetIndex();
    const int t = p.target->GetIndex();
    switch (kind) {
    case kNegoAlliance: {
        Announce(p, 10796, true, nullptr, 0);
        ConcludeAlliance(kAllianceMonths, s, t, p.announced ? 0 : 1);
        UpdateCutOffCities();
        int held[kPersonCount];
        // Only whether there are captives matters here; the list itself is not read. The buffer
        // has room for everyone the call could collect.
        if (p.announced && CollectCaptivesHeldBy(t, s, held) > 0) {
            Announce(p, 10808, false, nullptr, 0);
        }
        if (p.announced && CollectCaptivesHeldBy(s, t, held) > 0) {
            Announce(p, 10809, false, nullptr, 0);
        }
        break;
    }
    case kNegoAttackRequest:
        // The request is stored on the target, the force that is to attack: whom it serves, which
        // city is meant and for how long.
        p.target->SetRequestAddressee(s);
        p.target->SetRequestTarget(value);
        p.target->SetRequestMonths(kRequestMonths);
        Announce(p, 10797, false, &BindCity, value);
        // An alliance shorter than the request is lengthened on both sides so that it lasts as
        // long: 2 months become 6, while 10 stay 10.
        if (p.source->GetAllianceMonths(t) < kRequestMonths) {
            p.source->SetAllianceMonths(t, kRequestMonths);
            p.target->SetAllianceMonths(s, kRequestMonths);
            Announce(p, 10798, false, nullptr, 0);
        }
        break;
    case kNegoCeaseFire:
        ConcludeCeaseFire(kCeaseFireMonths, s, t, p.announced ? 0 : 1);
        UpdateCutOffCities();
        Announce(p, 10799, true, nullptr, 0);
        break;
    default:
        break;
    }
}

int Impression(const CForce* of, int towards)
{
    const int v = of->GetImpression(towards);
    // A negative impression counts as 0, so changes are added to a figure that starts at 0 or
    // above.
    return v < 0 ? 0 : v;
}

} // namespace

bool NegotiationTermList::HasKind(int kind) const
{
    for (int i = 0; i < count; ++i) {
        if (kinds[i] == kind) {
            return true;
        }
    }
    return false;
}

bool NegotiationTermList::Has(int kind, int value) const
{
    // Compares kind and value together, so one refused captive leaves the others open. HasKind
    // rules out a whole kind, which suits amounts that have no fixed value yet.
    for (int i = 0; i < count; ++i) {
        if (kinds[i] == kind && values[i] == value) {
            return true;
        }
    }
    return false;
}

void NegotiationTermList::Add(int kind, int value)
{
    // A full list drops further terms without notice, and duplicates are not looked for.
    if (count < kNegotiationTermCapacity) {
        kinds[count] = kind;
        values[count] = value;
        ++count;
    }
}

DiplomacyPlayerSide& GetDiplomacyPlayerSide()
{
    // Hands out the shared structure itself, so what a caller writes stays in force until it is
    // overwritten or ResetDiplomacyExec runs.
    return s_player;
}

void ResetDiplomacyExec()
{
    s_player = {&BreakOff, &RefuseRequest, &AskToReceive, &DeclineHisaku};
}

// The result tells how far the deal leans to the target: ApplyNegotiationTerms adds it to the
// target's impression of the source and takes it from the source's impression of the target.
int RateProposalBalance(int source, int target, const NegotiationProposal& q, bool giftRaise)
{
    // The worth of the request (with none: of the offer as a gift) against the worth of the offer.
    const int requestWorth =
        EvaluateNegotiationSubject(source, target, q.requestKind, q.requestValue, q.offerKind, q.offerValue);
    // A request without an offer is weighed against 1, not against an evaluated term.
    const int offerWorth =
        q.offerKind == kNegoNone ? 1 : EvaluateNegotiationTerm(source, target, q.offerKind, q.offerValue);
    int k = CalcOfferBalance(source, target, q.requestKind, requestWorth, offerWorth);
    const CForce* t = GetForce(target);
    // Applies when the balance already favours a computer target. If the offer is worth more as a
    // pure gift than the request, the balance is taken again with that higher worth and kept at 1
    // or more.
    if (giftRaise && k >= 1 && t != nullptr && !t->IsPlayer()) {
        const int gift = EvaluateNegotiationSubject(source, target, kNegoNone, 0, q.offerKind, q.offerValue);
        if (requestWorth < gift) {
            k = std::max(CalcOfferBalance(source, target, q.requestKind, gift, offerWorth), 1);
        }
    }
    return k;
}

bool MakeRoomForHisaku(CForce* taker, int incoming, bool offered)
{
    const int held = taker->CountHisaku();
    // A strategy under development needs a slot of its own. With three slots, two held and one in
    // development leave no room, while two held and none in development leave one.
    const bool full = held >= kHisakuSlots || (held == kHisakuSlots - 1 && taker->IsDevelopingHisaku());
    if (!full) {
        return true;
    }
    if (taker->IsPlayer()) {
        if (offered) {
            MessageRequest request;
            MakeMessageRequest(10250, &request);
            SetMessageHisakuArg(&request, 0, GetHisakuTable()->GetHisaku(incoming));
            ShowMessage(GetMessageText(&request), nullptr, 1, 0);
        }
        const int chosen = s_player.chooseHisakuToDiscard(taker->GetIndex(), incoming, offered ? 15 : 11);
        // The callback's choice is checked against what the force holds; a strategy it does not
        // have counts as declining.
        if (chosen == -1 || !taker->HasHisaku(chosen)) {
            return false; // declined: nobody loses a strategy
        }
        MessageRequest request;
        MakeMessageRequest(10252, &request);
        SetMessageHisakuArg(&request, 0, GetHisakuTable()->GetHisaku(chosen));
        ShowMessage(GetMessageText(&request), nullptr, 1, 0);
        taker->RemoveHisaku(chosen);
        return true;
    }
    // A computer force is not asked. Slots without a known strategy are left out, so n can be
    // smaller than the number of slots.
    int list[kHisakuSlots];
    int n = 0;
    for (int s = 0; s < kHisakuSlots; ++s) {
        if (GetHisakuTable()->GetHisaku(taker->GetHisakuSlot(s)) != nullptr) {
            list[n++] = taker->GetHisakuSlot(s);
        }
    }
    if (n == 0) {
        return true;
    }
    for (int i = 0; i < n; ++i) {
        // The check above guarantees n is at least 1, so n - 1 is the highest index and cannot
        // wrap round when it becomes unsigned.
        std::swap(list[i], list[SeededRandom(uint32_t(n - 1), i, incoming, 0, 0)]);
    }
    static constexpr int kKeys[] = {kHisakuKeyCost, kHisakuKeyListOrder};
    static constexpr int kOrders[] = {1, 1};
    // Cost is compared first and the list order settles equal costs. Whatever the sort puts in
    // front is the strategy given up.
    SortHisakuIndexes(n, list, kKeys, kOrders, 2);
    taker->RemoveHisaku(list[0]);
    return true;
}

// Mind the order of the arguments: offerValue comes second and offerKind last, and since they are
// plain integers a mix-up compiles. Returns 1 when the terms were carried out, else 0.
int ApplyNegotiationTerms(CActionUnit* record, int offerValue, int targetForce, int requestKind, int requestValue,
                          int offerKind)
{
    Parties p;
    if (!FindParties(record, targetForce, &p)) {
        return 0;
    }
    // Every object is checked before anything moves, so the terms pass whole or not at all.
    if (!IsTermPossible(p, requestKind, requestValue, false) || !IsTermPossible(p, offerKind, offerValue, true) ||
        (offerKind > kNegoHisaku)) {
        return 0;
    }
    // A requested strategy goes to the source and an offered one to the target, so it is the
    // receiver who must have a free slot.
    if (requestKind == kNegoHisaku && !MakeRoomForHisaku(p.source, requestValue, false)) {
        return 0;
    }
    if (offerKind == kNegoHisaku && !MakeRoomForHisaku(p.target, offerValue, true)) {
        return 0;
    }
    const int s = p.source->GetIndex();
    const int t = p.target->GetIndex();
    if (p.target->IsValid()) {
        const NegotiationProposal q{requestKind, requestValue, offerKind, offerValue};
        // The deal is rated while both sides still hold what they are about to exchange; rated
        // after the transfers, it would be weighed on changed stocks.
        const int change = RateProposalBalance(s, t, q, true);
        // With a change of 8, a source impression of 40 falls to 32, while a target impression of
        // 95 stops at 100 and does not reach 103.
        p.source->SetImpression(t, std::clamp(Impression(p.source, t) - change, 0, 100));
        p.target->SetImpression(s, std::clamp(Impression(p.target, s) + change, 0, 100));
    }
    // Depends on the order of the kinds: from kNegoAlliance on they are treaties, below it goods.
    // A new kind has to be put on the right side.
    if (requestKind >= kNegoAlliance) {
        ApplyTreaty(p, requestKind, requestValue);
    } else {
        TransferGoods(p, requestKind, requestValue, true);
    }
    TransferGoods(p, offerKind, offerValue, false);
    return 1;
}

int ChooseAiDemand(int source, int target, const NegotiationTermList& refused, NegotiationTermList* candidates)
{
    // Adds the values that have not been refused and returns the kind, or 0 when nothing new was
    // left. A 0 from a list lets the search go on to the next kind of goods.
    auto add = [&](int kind, const int* values, int n) {
        int added = 0;
        for (int i = 0; i < n && candidates->count < kNegotiationTermCapacity; ++i) {
            if (!refused.Has(kind, values[i])) {
                candidates->Add(kind, values[i]);
                ++added;
            }
        }
        return added > 0 ? kind : 0;
    };
    // Stands as the value for food, gold and troops, because their amount is fixed later by the
    // proposal builder.
    const int zero = 0;
    // The demands are tried in order of need: food, gold, captives, troops, strategies,
    // techniques, items. The first that yields a candidate ends the search, and a need already
    // refused falls through to the next.
    if (IsForceShortOfFood(source) && !refused.HasKind(kNegoFood)) {
        return add(kNegoFood, &zero, 1);
    }
    if (IsForceShortOfGold(source) && !refused.HasKind(kNegoGold)) {
        return add(kNegoGold, &zero, 1);
    }
    // One buffer serves each collection in turn and is shared between calls. add copies the values
    // into candidates before the next collection overwrites them.
    static int list[kPersonCount];
    int n = CollectCaptivesOfForce(target, list, source);
    if (n > 0 && add(kNegoCaptive, list, n) != 0) {
        return kNegoCaptive;
    }
    if (CanDemandTroops(source) && !refused.HasKind(kNegoTroops)) {
        return add(kNegoTroops, &zero, 1);
    }
    n = CollectDemandableHisaku(list, source, target);
    if (n > 0 && add(kNegoHisaku, list, n) != 0) {
        return kNegoHisaku;
    }
    n = CollectDemandableTechniques(list, source, target);
    if (n > 0 && add(kNegoTechnique, list, n) != 0) {
        return kNegoTechnique;
    }
    n = CollectDemandableItems(source, target, list);
    if (n > 0 && add(kNegoTreasure, list, n) != 0) {
        return kNegoTreasure;
    }
    return 0;
}

// The request the record's intent asks for, with its candidate values; 0 when nothing is asked.
int ChooseAiRequest(int intent, int source, CActionUnit* record, int target, const NegotiationTermList& refusedRequests,
                    NegotiationTermList* candidates)
{
    int reason = 0;
    switch (intent) {
    case kIntentAlliance:
        // Here -1 says that the treaty is ruled out and makes the caller switch the record to
        // goods, while 0 from ChooseAiDemand says that there is nothing left to demand.
        return CanConcludeAllianceWith(target, source, &reason) != 0 ? kNegoAlliance : -1;
    case kIntentCeaseFire:
        return CanConcludeCeaseFireWith(target, source, &reason) != 0 ? kNegoCeaseFire : -1;
    case kIntentAttackRequest:
        if (CanRequestAttackSupport(target, &reason, source, record->GetExtraIndex()) == 0) {
            return -1;
        }
        // The city to attack is the single candidate, taken from the record and not chosen here.
        candidates->Add(kNegoAttackRequest, record->GetExtraIndex());
        return kNegoAttackRequest;
    case kIntentGoods:
        return ChooseAiDemand(source, target, refusedRequests, candidates);
    default:
        return kNegoNone; // no intent: nothing to ask for
    }
}

int ChooseAiNegotiationTerms(const NegotiationTermList& refusedOffers, int source, CActionUnit* record, int target,
                             const NegotiationTermList& refusedRequests, NegotiationProposal* out)
{
    *out = NegotiationProposal();
    if (record == nullptr) {
        return 0;
    }
    // The count field holds the intent, not a number of members. A surrender needs no pricing, so
    // it is returned at once without the builder.
    switch (record->GetCount()) {
    case kIntentSurrenderOffered:
        out->offerKind = kNegoSurrender;
        return 1;
    case kIntentSurrender:
        out->requestKind = kNegoSurrender;
        return 1;
    default:
        break;
    }
    const CPerson* envoy = record->GetFirstMember();
    bool asGoods = false;
    // The first pass follows the record's intent. If that cannot be asked for, or no proposal can
    // be built from it, the second tries goods, and a goods pass that fails ends the search with
    // an empty proposal.
    for (int pass = 0; pass < 3; ++pass) {
        const int intent = asGoods ? kIntentGoods : record->GetCount();
        NegotiationTermList candidates;
        const int kind = ChooseAiRequest(intent, source, record, target, refusedRequests, &candidates);
        if (kind == -1) {
            // The treaty or the attack cannot be asked for: the envoy trades goods instead.
            record->SetCount(kIntentGoods);
            continue;
        }
        if (kind == 0 && intent == kIntentGoods) {
            return 0;
        }
        // Goods amounts are priced by the builder; items, captives, techniques, strategies and a
        // city are asked for from the candidates (at most 30 of them).
        const bool listed = kind == kNegoTreasure || kind == kNegoCaptive || kind == kNegoTechnique ||
                            kind == kNegoHisaku || kind == kNegoAttackRequest;
        std::array<int, 30> values{};
        int count = 0;
        // The builder gets the values of the chosen kind alone. Amounts and treaties skip the loop
        // and go in with no values.
        for (int i = 0; listed && i < candidates.count && count < int(values.size()); ++i) {
            if (candidates.kinds[i] == kind) {
                values[size_t(count++)] = candidates.values[i];
            }
        }
        int to = target;
        NegotiationBid bid;
        // A listed kind without a candidate must not reach the builder, which would be given a
        // null list for a demand that needs an object.
        if (envoy != nullptr && (!listed || count > 0) &&
            BuildNegotiationProposal(refusedOffers.values, count > 0 ? values.data() : nullptr, source, envoy->GetId(),
                                     kind, count, &to, refusedOffers.kinds, refusedOffers.count, &bid) != 0) {
            *out = NegotiationProposal{bid.requestKind, bid.requestValue, bid.offerKind, bid.offerValue};
            return 1;
        }
        if (intent == kIntentGoods) {
            break;
        }
        asGoods = true; // the record keeps its intent
    }
    *out = NegotiationProposal();
    return 0;
}

void RewardEnvoy(CPerson* envoy, int source, int agreements)
{
    const CForce* force = GetForce(source);
    if (envoy == nullptr || force == nullptr) {
        return;
    }
    // Takes part in the test below as a draw from 0 to 99: with a parameter of 30 the draws 0 to
    // 29 succeed. Without an agreement the ability does not grow, whatever the draw.
    const int roll = SeededRandom(99, source, force->GetFame(), envoy->GetId(), 0);
    if (agreements > 0 && envoy->CanGrowAbility(2) && roll < GetAdjustParamValue(kParamEnvoyGrowth)) {
        // Growth is reported for a player's envoy and passes without notice for the others.
        const int notice = force->IsPlayer() ? 1 : 0;
        GrowPersonAbility(2, 5, envoy->GetId(), 1, -1, notice, notice);
    }
}

int NegotiationBackground::Show(int picture)
{
    // An earlier picture is released first, so Show can be called again to change it. If the
    // sprite cannot be made the background is left hidden.
    Hide();
    const int w = ScreenWidth();
    const int h = ScreenHeight();
    if (w <= 0 || h <= 0 ||
        m_sprite.Create(ovgl::GetRootAllocator(), FieldPoint{0, 0}, kPriority, Size{w, h}, nullptr, 0) == 0) {
        return 0;
    }
    // The picture's middle; a screen larger than it keeps the rest dark.
    const int cw = std::min(w, kPictureWidth);
    const int ch = std::min(h, kPictureHeight);
    CQorvuSurface* holder = m_sprite.GetOwnSurface();
    // Painted opaque black before loading, so the borders are dark and a missing picture still
    // leaves a covered screen. In that case Show logs it and returns 1.
    holder->FillRect(Rect{0, 0, w, h}, 0, 0xFF000000u);
    if (LoadRawPictureResource(picture, &holder, nullptr, Size{kPictureWidth, kPictureHeight},
                               Rect{(kPictureWidth - cw) / 2, (kPictureHeight - ch) / 2, cw, ch},
                               Rect{(w - cw) / 2, (h - ch) / 2, cw, ch}) == 0) {
        LogLine(FormatScratchString(GetScratchRing(), "diplomacy: negotiation background %d missing\n", picture));
    }
    AddSpriteToTopScreen(&m_sprite);
    m_shown = 1;
    m_picture = picture;
    return 1;
}

void NegotiationBackground::Hide()
{
    // The flag keeps the sprite from being released twice, so Hide can be called when nothing is
    // shown, as Show itself does.
    if (m_shown != 0) {
        m_sprite.Release();
    }
    m_shown = 0;
    m_picture = -1;
}

int MakeProposalMessage(bool offer, const NegotiationProposal& q, CPerson* envoy, CPerson* targetRuler,
                        MessageRequest* request)
{
    const int kind = offer ? q.offerKind : q.requestKind;
    const int value = offer ? q.offerValue : q.requestValue;
    // The request is emptied first, so a caller that gets -1 does not hold arguments from an
    // earlier message.
    InitEmptyMessageRequest(request);
    if (kind == kNegoNone) {
        return -1;
    }
    int id = offer ? 10641 : 10619;
    if (kind == kNegoTreasure) {
        CItem* item = GetItem(value);
        if (item == nullptr || !item->IsValid()) {
            return -1;
        }
        id = offer ? 10632 : 10616;
        MakeMessageRequest(id, request);
        SetMessageItemArg(request, 0, item);
    } else if (kind == kNegoHisaku) {
        CHisaku* hisaku = GetHisakuTable()->GetHisaku(value);
        if (hisaku == nullptr) {
            return -1;
        }
        id = offer ? 10635 : 10617;
        MakeMessageRequest(id, request);
        SetMessageHisakuArg(request, 0, hisaku);
    } else if (kind == kNegoTechnique) {
        CTechnology* technology = GetTechnologyTable()->GetTechnology(value);
        if (technology == nullptr) {
            return -1;
        }
        id = offer ? 10638 : 10618;
        MakeMessageRequest(id, request);
        SetMessageTechnologyArg(request, 0, technology);
    } else {
        // The remaining kinds share one text each for request and offer, filled with the term's
        // name.
        MakeMessageRequest(id, request);
        SetMessageStringArg(request, 0, GetNegotiationTermName(kind));
    }
    // These come after MakeMessageRequest, which sets up the request for its id; arguments set
    // earlier could be lost.
    SetMessagePersonArg(request, 0, envoy);
    SetMessagePersonArg(request, 1, targetRuler);
    // The captives of both halves are given whichever half is being spoken, so the text of the
    // offer can also name the person asked for.
    SetMessagePersonArg(request, 2, q.requestKind == kNegoCaptive ? GetPerson(q.requestValue) : nullptr);
    SetMessagePersonArg(request, 3, q.offerKind == kNegoCaptive ? GetPerson(q.offerValue) : nullptr);
    SetMessageCityArg(request, 0, q.requestKind == kNegoAttackRequest ? GetCity(q.requestValue) : nullptr);
    SetMessageNumberArg(request, 0, kind);
    SetMessageNumberArg(request, 1, value);
    if (offer) {
        // Tells the offer's text whether it accompanies a request (0) or is a pure gift (1).
        SetMessageNumberArg(request, 2, q.requestKind == kNegoNone ? 1 : 0);
    }
    return id;
}

int NegotiationBackgroundPicture(const CPerson* targetRuler)
{
    // A ruler's rank field other than 0 receives the envoy in the great hall.
    return targetRuler != nullptr && targetRuler->GetRankIndex() != 0 ? NegotiationBackground::kRankedRulerPicture
                                                                      : NegotiationBackground::kPlainRulerPicture;
}

namespace {

// The submitting force's cities take the colour of the force they submit to.
void FadeToSourceColour(MainScreenHolder* screen, int target, int sourceColour)
{
    uint32_t pairs[kCityCount][2] = {};
    for (int c = 0; c < kCityCount; ++c) {
        const CCity* city = GetCity(c);
        // The cities are found by the force they still belong to, so the fade has to run before
        // AbsorbForce. Cities of other forces keep a pair of zeros.
        if (city != nullptr && city->GetForceIndex() == target) {
            pairs[c][0] = GetForceColorTint(sourceColour, 0);
            pairs[c][1] = GetForceColorTint(sourceColour, 2);
        }
    }
    GetMainScreen().FadeCityTints(screen, pairs, kSurrenderFadeSteps);
}

} // namespace

void ExecuteDiplomacy(CActionUnit* record, CForce* source, CForce* target, MainScreenHolder* screen)
{
    if (record == nullptr || source == nullptr || target == nullptr) {
        return;
    }
    CPerson* envoy = record->GetFirstMember();
    CPerson* sourceRuler = GetPerson(source->GetRulerId());
    CPerson* targetRuler = GetPerson(target->GetRulerId());
    // The target ruler's corps and city are needed later by FindParties. Checking them here ends
    // the visit before a word is spoken, not in the middle of the talks.
    if (envoy == nullptr || sourceRuler == nullptr || targetRuler == nullptr ||
        GetDistrict(targetRuler->GetDistrictIndex()) == nullptr ||
        GetCity(GetLivingPersonCityIndex(targetRuler->GetId())) == nullptr) {
        return;
    }
    const int s = source->GetIndex();
    const int t = target->GetIndex();
    const bool withPlayer = source->IsPlayer() || target->IsPlayer();
    int reason = 0;
    auto speak = [](CPerson* speaker, int id, CPerson* a, CPerson* b, int number) {
        MessageRequest request;
        MakeMessageRequest(id, &request);
        SetMessagePersonArg(&request, 0, a);
        SetMessagePersonArg(&request, 1, b);
        SetMessageNumberArg(&request, 0, number);
        ShowPersonMessage(speaker, GetMessageText(&request));
    };
    // A player's envoy explains why a computer force will not receive him. For a computer's envoy
    // the same check further down ends the visit silently, and a player target is asked in person.
    if (source->IsPlayer() && !target->IsPlayer() && CanOpenNegotiation(s, t, envoy->GetId(), &reason) == 0) {
        MessageRequest request;
        MakeMessageRequest(10590, &request);
        SetMessagePersonArg(&request, 0, envoy);
        SetMessagePersonArg(&request, 1, sourceRuler);
        SetMessagePersonArg(&request, 2, targetRuler);
        SetMessageNumberArg(&request, 0, reason);
        ShowPersonMessage(envoy, GetMessageText(&request));
        return;
    }
    NegotiationTermList refusedOffers;
    NegotiationTermList refusedRequests;
    NegotiationProposal first;
    // The computer chooses its first proposal before the visit opens, so an envoy with nothing to
    // say never appears. It is kept for the first round.
    if (!source->IsPlayer() && ChooseAiNegotiationTerms(refusedOffers, s, record, t, refusedRequests, &first) == 0) {
        return;
    }
    if (target->IsPlayer()) {
        CPerson* aide = GetPerson(kNoAdvisorId);
        PlayPersonVoice(aide, 19);
        if (s_player.receiveEnvoy(envoy) == 0) {
            MessageRequest request;
            MakeMessageRequest(10607, &request);
            SetMessagePersonArg(&request, 0, aide);
            SetMessagePersonArg(&request, 1, envoy);
            SetMessagePersonArg(&request, 2, sourceRuler);
            ShowPersonMessage(aide, GetMessageText(&request));
            source->SetRefusalMonths(GetAdjustParamValue(kParamRefusalMonths));
            return;
        }
    } else if (CanOpenNegotiation(s, t, envoy->GetId(), &reason) == 0) {
        return;
    }
    // The number of rounds depends on the envoy. An accepted proposal uses up a round just like a
    // refused one.
    const int attempts = CalcNegotiationRounds(envoy->GetId());
    int left = attempts;
    int agreements = 0;
    bool surrendered = false;
    if (source->IsPlayer()) {
        PlayPersonVoice(envoy, 6);
        speak(envoy, 10608, envoy, targetRuler, 0);
    }
    NegotiationBackground background; // hidden on every way out
    if (withPlayer) {
        background.Show(NegotiationBackgroundPicture(targetRuler));
        PlayBgm(13);
        speak(envoy, 10609, envoy, targetRuler, 0);
        speak(targetRuler, 10610, targetRuler, envoy, 0);
    }
    // Each pass lowers left, sets it to 0 on a surrender or leaves the function, so the talks come
    // to an end.
    while (left > 0) {
        NegotiationProposal q;
        if (source->IsPlayer()) {
            q = s_player.propose(t, envoy, left);
        } else if (left == attempts) {
            q = first;
        } else {
            // Chosen afresh each round, with what has been refused so far and the intent the
            // record now has. An empty result ends the talks just below when a player is involved.
            ChooseAiNegotiationTerms(refusedOffers, s, record, t, refusedRequests, &q);
        }
        if (q.requestKind == kNegoNone && q.offerKind == kNegoNone && withPlayer) {
            // The number picks the parting words: 0 when the envoy leaves without having proposed
            // anything, 1 after refusals alone, 2 after at least one agreement.
            speak(envoy, 10611, envoy, targetRuler, left == attempts ? 0 : (agreements == 0 ? 1 : 2));
            if (target->IsPlayer() && agreements == 0) {
                source->SetRefusalMonths(GetAdjustParamValue(kParamRefusalMonths));
            }
            RewardEnvoy(envoy, s, agreements);
            background.Hide();
            PlayStrategyBgm();
            return;
        }
        if (withPlayer) {
            AnnounceProposal(envoy, targetRuler, q);
        }
        bool accepted = false;
        int answer = kAnswerAccept;
        int surrenderRoll = 0;
        reason = 0;
        if (target->IsPlayer()) {
            answer = s_player.answer(s, envoy, q, left);
            accepted = answer == kAnswerAccept;
        } else {
            int ok = 0;
            // A term that cannot be granted is refused without a roll, and reason is kept for the
            // words of the refusal.
            CheckNegotiationTerm(t, q.requestKind, &ok, s, q.requestValue, &reason);
            if (ok != 0 && q.requestKind == kNegoSurrender) {
                surrenderRoll = SeededRandom(99, left, envoy->GetId(), t, 0);
                // Accepted when the roll is below the chance: a chance of 25 takes the rolls 0 to
                // 24.
                accepted = surrenderRoll < CalcSurrenderAcceptance(envoy->GetId(), t);
            } else if (ok != 0) {
                accepted = RollNegotiationSuccess(s, envoy->GetId(), t, q.requestKind, q.requestValue, q.offerKind,
                                                  q.offerValue, nullptr, nullptr, left) != 0;
            }
        }
        if (accepted) {
            if (q.requestKind == kNegoSurrender) {
                surrendered = true;
                if (withPlayer) {
                    PlaySoundById(kSoundProposalTaken);
                    speak(targetRuler, 10693, targetRuler, envoy, 0);
                }
                // Ends the rounds at once. The force is absorbed only after the loop, when the
                // background is gone and the map can show the change of colour.
                left = 0;
            } else {
                if (withPlayer && q.requestKind == kNegoNone) {
                    // A gift: taken with thanks, a returned captive named.
                    PlaySoundById(kSoundGiftTaken);
                    MessageRequest request;
                    MakeMessageRequest(q.offerKind == kNegoCaptive ? 10694 : 10695, &request);
                    SetMessagePersonArg(&request, 0, targetRuler);
                    SetMessagePersonArg(&request, 1, envoy);
                    SetMessagePersonArg(&request, 2, q.offerKind == kNegoCaptive ? GetPerson(q.offerValue) : nullptr);
                    ShowPersonMessage(targetRuler, GetMessageText(&request));
                } else if (withPlayer && source->IsPlayer()) {
                    // The player's proposal taken: the sound before the balance is weighed and again after.
                    PlaySoundById(kSoundProposalTaken);
                    // Rated before ApplyNegotiationTerms moves the goods, so that the ruler
                    // comments on the deal as proposed. The raise for gifts is left out here.
                    const int k = RateProposalBalance(s, t, q, false);
                    PlaySoundById(kSoundProposalTaken);
                    // A balance of 10 or more gives 1, -10 or less gives 2 and anything between
                    // gives 3: 12 gives 1, -10 gives 2 and 0 gives 3.
                    speak(targetRuler, 10696, targetRuler, envoy, k >= 10 ? 1 : (k <= -10 ? 2 : 3));
                } else if (withPlayer) {
                    PlaySoundById(13);
                    speak(targetRuler, 10699, targetRuler, envoy, q.requestKind);
                }
                ApplyNegotiationTerms(record, q.offerValue, t, q.requestKind, q.requestValue, q.offerKind);
                --left;
            }
            // After an agreement the computer's envoy turns to goods, so the same treaty is not
            // asked for again in the next round.
            record->SetCount(kIntentGoods);
            ++agreements;
        } else {
            // Between two computer forces a refusal costs a round and nothing more; no words are
            // spoken and no term is noted.
            if (source->IsPlayer()) {
                PlaySoundById(17);
                PlaySoundById(17);
                // A surrender refused on a roll of 70 or more is answered in tone 1. Lower rolls,
                // and refusals without a surrender roll, where the figure is still 0, use tone 3.
                SpeakRefusal(targetRuler, 10661, envoy, q.requestKind, reason,
                             surrenderRoll >= kSurrenderRollFirm ? 1 : 3);
                speak(envoy, 10691, envoy, targetRuler, 0);
            } else if (target->IsPlayer()) {
                PlaySoundById(16);
                // A player gives no reason, so it is 0. The tone tells whether the request (1) or
                // the offer (2) was turned down.
                SpeakRefusal(targetRuler, 10687, envoy, q.requestKind, 0, answer == kAnswerRefuseRequest ? 1 : 2);
                speak(envoy, 10691, envoy, targetRuler, 0);
                if (answer == kAnswerRefuseRequest) {
                    // Refusing a treaty turns the envoy to goods without noting the treaty. Once
                    // he is trading goods, the refused request is noted so that ChooseAiDemand
                    // passes over it.
                    if (record->GetCount() == kIntentGoods) {
                        refusedRequests.Add(q.requestKind, q.requestValue);
                    } else {
                        record->SetCount(kIntentGoods);
                    }
                    // The offers were refused as the price of the old request; for a new request
                    // they may be put forward again.
                    refusedOffers.Clear();
                } else {
                    // Here the request itself was not turned down, so it stays open and the next
                    // round can pair it with another offer.
                    refusedOffers.Add(q.offerKind, q.offerValue);
                }
            }
            --left;
        }
    }
    if (withPlayer) {
        // A surrender has had its own words already; otherwise both sides take their leave, and
        // the envoy's number tells whether anything was agreed.
        if (!surrendered) {
            speak(targetRuler, 10700, targetRuler, envoy, 0);
            speak(envoy, 10701, envoy, targetRuler, agreements > 0 ? 1 : 0);
        }
        background.Hide();
        PlayStrategyBgm();
    }
    if (surrendered) {
        // When the player is leaving the game the fade and the message are skipped, but the force
        // is absorbed all the same.
        if (!IsLeaveRequested()) {
            PlaySoundById(13);
            FadeToSourceColour(screen, t, source->GetColorIndex());
            MessageRequest request;
            MakeMessageRequest(10800, &request);
            SetMessagePersonArg(&request, 0, sourceRuler);
            SetMessagePersonArg(&request, 1, targetRuler);
            ShowMessage(GetMessageText(&request), nullptr, 1, 0);
        }
        AbsorbForce(t, s, withPlayer ? 0 : 1, 1);
    }
    RewardEnvoy(envoy, s, agreements);
    if (target->IsPlayer() && agreements == 0) {
        source->SetRefusalMonths(source->GetRefusalMonths() - GetAdjustParamValue(kParamRefusalMonths));
    }
}
