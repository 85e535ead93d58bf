/*
 * Chooses and shows what is said at each talk in a city: a posted officer's report, a visitor's
 * comment, an idle officer's remark or a hint. PlanCityTalk decides from the caller's counter
 * without showing anything; CityTalk carries the plan out and raises the counter. The draws are
 * seeded by city and list position, not by the counter, so successive talks can take successive
 * entries of one shuffled order.
 */
#include "strategy/screen/city_talk.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "game/game.h"
#include "game/game_options.h"
#include "ui/message/message_request.h"
#include "ui/widget/message_window.h"
#include "world/action_unit.h"
#include "world/adjust_param.h"
#include "world/city.h"
#include "world/force.h"
#include "world/game_data.h"
#include "world/hisaku_ids.h"
#include "world/house.h"
#include "world/person.h"
#include "world/person_tables.h"
#include "world/random.h"
#include "world/rules/items_growth.h"
#include "world/rules/recruitment.h"

namespace {

constexpr int kHousesPerCity = 12;
constexpr int kParamFirstReportChance = 430;
constexpr int kParamSecondReportChance = 431;
constexpr int kParamHintThreshold = 424;
// The plan takes entries 0, 1 or 2 of the shuffled list, so at least three ids are needed here,
// and each needs its row in CityTalkVisitor.
constexpr int kVisitors[5] = {1356, 1357, 1358, 1359, 1352};
constexpr int kHisakuHintSpeaker = 1358;
constexpr int kAchievementHintSpeaker = 1359;
constexpr int kUnlockablePersons[3] = {1162, 1163, 1164};
constexpr int kMsgHisakuHint = 10890;
constexpr int kMsgAchievementHint = 10891;
constexpr int kMsgTalentedRemark = 10964;
constexpr int kMsgPlainRemark = 10970;
constexpr int kCommandRecruitment = 8;
constexpr int kSiegeRam = 3;

// A message with the arguments every talk shares: the speaker as person 0, the ruler as person 1
// and the city. Further arguments must be set on request before Text() is called.
struct Talk {
    MessageRequest request;
    explicit Talk(int id, CPerson* speaker, CPerson* ruler, CCity* city)
    {
        MakeMessageRequest(id, &request);
        SetMessagePersonArg(&request, 0, speaker);
        SetMessagePersonArg(&request, 1, ruler);
        if (city != nullptr) {
            SetMessageObjectArg(city, 0, &request);
        }
    }
    const char* Text()
    {
        const char* text = GetMessageText(&request);
        // The windows are handed an empty string rather than null when there is no text.
        return text != nullptr ? text : "";
    }
};

CPerson* ExistingPerson(int id)
{
    // Folds an unknown id and an invalid person into null, so callers have one case to test.
    CPerson* p = GetPerson(id);
    return p != nullptr && p->IsValid() ? p : nullptr;
}

bool AllUnlocked()
{
    const GameOptionsRecord& options = GetGameOptions();
    return std::all_of(std::begin(kUnlockablePersons), std::end(kUnlockablePersons),
                       [&](int id) { return options.IsSpecialPersonUnlocked(id) != 0; });
}

// Entry i swaps with entry SeededRandom(n - 1, i, c, 0, 0): the same order all month in a city.
template <typename T> void ShuffleForMonth(std::vector<T>& list, int cityIndex)
{
    // For an empty list size() - 1 would wrap round to a huge bound; a single entry has nothing to
    // swap with.
    if (list.size() < 2) {
        return;
    }
    const uint32_t last = uint32_t(list.size() - 1);
    for (size_t i = 0; i < list.size(); ++i) {
        // The bound is the last index, not the size. The order also depends on the list's length
        // and starting order, so if postings change between two talks, the second may name the
        // same slot again.
        std::swap(list[i], list[size_t(SeededRandom(last, int(i), cityIndex, 0, 0))]);
    }
}

std::vector<int> EligibleSlots(const CCity* city, const CPerson* ruler)
{
    std::vector<int> slots;
    // The results are indexes into all houses, not positions in the city: slot 2 of city 3 is 38.
    const int first = city->GetIndex() * kHousesPerCity;
    for (int n = 0; n < city->GetHouseSlotCount(); ++n) {
        const CHouse* house = GetHouse(first + n);
        const CPerson* posted = house != nullptr ? house->GetPostedPerson() : nullptr;
        if (posted != nullptr && posted != ruler) {
            slots.push_back(first + n);
        }
    }
    return slots;
}

// The officers at hand worth a remark: not rulers, without a workplace, outstanding or plain.
std::vector<CPerson*> RemarkCandidates(int cityIndex)
{
    // The collecting call is given no size, so the buffer must have the full list capacity.
    std::vector<int> ids(kCityListCapacity);
    int count = 0;
    CollectCityAvailablePersons(cityIndex, ids.data(), &count, 0, 0);
    std::vector<CPerson*> out;
    for (int i = 0; i < count; ++i) {
        CPerson* p = ExistingPerson(ids[size_t(i)]);
        if (p != nullptr && !p->IsRuler() && p->GetWorkHouseIndex() == -1 &&
            (IsTalentedPerson(p) != 0 || IsWeakPerson(p) != 0)) {
            out.push_back(p);
        }
    }
    return out;
}

int DevelopedHisakuCount()
{
    const GameOptionsRecord& options = GetGameOptions();
    int developed = 0;
    for (int i = 0; i < kHisakuCount; ++i) {
        developed += options.IsHisakuDeveloped(i) != 0 ? 1 : 0;
    }
    return developed;
}

// 1-4 for the strongest of the four base abilities; the earlier wins a tie.
int StrongestAbility(const CPerson* p)
{
    // Counts from 0 while comparing: abilities 80, 92, 92, 60 leave best at 1, and the result is
    // 2.
    int best = 0;
    for (int k = 1; k < 4; ++k) {
        best = p->GetBaseAbility(k) > p->GetBaseAbility(best) ? k : best;
    }
    return best + 1;
}

} // namespace

// Either test is enough, and so it is for IsWeakPerson, so the two overlap: a best of 90 with a
// total of 210 passes both. A best of 75 with a total of 260 passes neither and earns no remark.
int IsTalentedPerson(const CPerson* person)
{
    return person != nullptr && (person->GetMaxBaseAbility() >= 85 || person->GetBaseAbilityTotal() >= 320) ? 1 : 0;
}

int IsWeakPerson(const CPerson* person)
{
    return person != nullptr && (person->GetMaxBaseAbility() < 70 || person->GetBaseAbilityTotal() < 220) ? 1 : 0;
}

// The slot is an index into all houses, as EligibleSlots returns it. Nothing is shown when nobody
// is posted there any more.
void CityTalkFacility(int slot, CPerson* ruler, int cityIndex)
{
    CHouse* house = GetHouse(slot);
    CPerson* posted = house != nullptr ? house->GetPostedPerson() : nullptr;
    if (posted == nullptr) {
        return;
    }
    const CActionUnit* unit = house->GetPostedActionUnit();
    CCity* city = GetCity(cityIndex);
    struct Report {
        int message;
        bool personWindow;
    };
    // Indexed by the house's kind, so the order of rows matters and the range check below must
    // match their number. The flag picks which of the two message windows shows the text.
    constexpr Report kReports[8] = {{10898, false}, {10892, false}, {10904, false}, {10910, false},
                                    {10914, false}, {10920, false}, {10924, true},  {10938, true}};
    const int kind = house->GetKind();
    if (kind < 0 || kind >= 8) {
        return;
    }
    Talk talk(kReports[kind].message, posted, ruler, city);
    switch (kind) {
    case 3: // the siege workshop names what it builds
        // Any other target, or no unit at all, is named as the second weapon.
        SetMessageStringArg(&talk.request, 0, unit != nullptr && unit->GetTarget() == kSiegeRam ? "衝車" : "投石");
        break;
    case 5: {
        CTechnologyElement* table = GetTechnologyTable();
        // Without a unit or with a negative target no technology is set, but the officer's ability
        // for this house is still passed.
        CTechnology* technology = unit != nullptr && table != nullptr && unit->GetTarget() >= 0
                                      ? table->GetTechnology(unit->GetTarget())
                                      : nullptr;
        if (technology != nullptr) {
            SetMessageObjectArg(technology, 0, &talk.request);
        }
        SetMessageNumberArg(&talk.request, 0, GetFacilityAbility(posted, house->GetDesign()));
        break;
    }
    case 6: {
        CPerson* sought = unit != nullptr ? ExistingPerson(unit->GetTarget()) : nullptr;
        if (sought != nullptr) {
            SetMessagePersonArg(&talk.request, 2, sought);
        }
        const bool recruiting = unit != nullptr && unit->GetType() == kCommandRecruitment;
        // 0 when the unit is not recruiting, 1 when it recruits a person who exists, 2 when it
        // recruits without one. The person found is passed in all cases, even when the number is
        // 0.
        SetMessageNumberArg(&talk.request, 0, !recruiting ? 0 : sought != nullptr ? 1 : 2);
        break;
    }
    default:
        break;
    }
    if (kReports[kind].personWindow) {
        ShowPersonMessage(posted, talk.Text());
    } else {
        ShowSpeakerMessage(posted->GetId(), talk.Text());
    }
}

void CityTalkVisitor(int cityIndex, int visitorId, CPerson* ruler)
{
    constexpr std::pair<int, int> kComments[] = {
        {1356, 10944}, {1357, 10949}, {1358, 10950}, {1359, 10957}, {1352, 10958}};
    for (const auto& [id, message] : kComments) {
        if (id != visitorId) {
            continue;
        }
        CPerson* visitor = ExistingPerson(id);
        // A visitor who does not exist ends the talk silently; no other visitor takes the place.
        if (visitor == nullptr) {
            return;
        }
        Talk talk(message, visitor, ruler, GetCity(cityIndex));
        ShowPersonMessage(visitor, talk.Text());
        return;
    }
}

// Fills at most one kind of talk in the plan. A missing ruler or city gives the plan as it was
// constructed.
CityTalkPlan PlanCityTalk(int cityIndex, int counter)
{
    CityTalkPlan plan;
    CForce* force = GetPlayerForce();
    CPerson* ruler = force != nullptr ? ExistingPerson(force->GetRulerId()) : nullptr;
    CCity* city = GetCity(cityIndex);
    if (ruler == nullptr || city == nullptr) {
        return plan;
    }
    int facility = -1, visitor = -1;
    bool hint = false;
    std::vector<CPerson*> candidates;
    const int developed = DevelopedHisakuCount();
    // In a city that is not the player's, slots stay empty and no remark or hint is chosen, so
    // every talk there falls to a visitor.
    const bool own = city->IsPlayerCity();
    std::vector<int> slots = own ? EligibleSlots(city, ruler) : std::vector<int>();
    // One roll serves both chances and does not depend on the counter. With a roll of 45, a first
    // chance of 60 gives a report, and a second chance of 30 then turns to the remarks.
    const int roll = SeededRandom(100, cityIndex, 0, 0, 0);
    if (counter == 0) {
        if (GetAdjustParamValue(kParamFirstReportChance) >= roll && own && !slots.empty()) {
            facility = 0;
        } else {
            visitor = 0;
        }
    } else if (counter == 1) {
        // Two slots are needed because this report takes entry 1 of the order whose entry 0
        // belongs to the first talk.
        if (GetAdjustParamValue(kParamSecondReportChance) >= roll && own && slots.size() >= 2) {
            facility = 1;
        } else {
            candidates = own ? RemarkCandidates(cityIndex) : std::vector<CPerson*>();
            // With no officer worth a remark, the second visitor steps in.
            if (candidates.empty()) {
                visitor = 1;
            }
        }
    } else if (own && !(developed == kHisakuCount && AllUnlocked())) {
        // From the third talk on, the player's own city gives hints until every hisaku is
        // developed and all three persons are unlocked.
        hint = true;
    } else {
        visitor = 2;
    }
    if (facility >= 0) {
        ShuffleForMonth(slots, cityIndex);
        plan.facilitySlot = slots[size_t(facility)];
    }
    if (visitor >= 0) {
        std::vector<int> visitors(std::begin(kVisitors), std::end(kVisitors));
        // The list is the same five ids each time, so with the same seeds entries 0, 1 and 2 are
        // different visitors.
        ShuffleForMonth(visitors, cityIndex);
        plan.visitorId = visitors[size_t(visitor)];
    }
    if (!candidates.empty()) {
        plan.remarked = candidates[size_t(SeededRandom(uint32_t(candidates.size() - 1), cityIndex, 0, 0, 0))];
    }
    if (hint) {
        // 1 stands for the hisaku hint, 2 for the achievement hint. When one goal is complete the
        // other is hinted at; with both open the draw decides. Both complete cannot occur here, as
        // hint would be false.
        const int k = AllUnlocked() ? 1 : developed == kHisakuCount ? 2 : SeededRandom(1, cityIndex, 0, 0, 0) + 1;
        plan.hintMessage = k == 2 ? kMsgAchievementHint : kMsgHisakuHint;
    }
    return plan;
}

void CityTalk(int cityIndex, int& counter)
{
    CForce* force = GetPlayerForce();
    CPerson* ruler = force != nullptr ? ExistingPerson(force->GetRulerId()) : nullptr;
    CCity* city = GetCity(cityIndex);
    if (ruler == nullptr || city == nullptr) {
        return;
    }
    // The plan is made with the counter as it stands; it is raised only at the end.
    const CityTalkPlan plan = PlanCityTalk(cityIndex, counter);
    if (plan.facilitySlot >= 0) {
        CityTalkFacility(plan.facilitySlot, ruler, cityIndex);
    }
    if (plan.visitorId >= 0) {
        CityTalkVisitor(cityIndex, plan.visitorId, ruler);
    }
    if (CPerson* p = plan.remarked) {
        // Tested before weakness, so an officer who passes both tests gets the talented remark,
        // and only that message takes the ability number.
        const bool talented = IsTalentedPerson(p) != 0;
        Talk talk(talented ? kMsgTalentedRemark : kMsgPlainRemark, p, ruler, city);
        if (talented) {
            SetMessageNumberArg(&talk.request, 0, StrongestAbility(p));
        }
        ShowPersonMessage(p, talk.Text());
    }
    if (plan.hintMessage == kMsgAchievementHint) {
        CPerson* speaker = ExistingPerson(kAchievementHintSpeaker);
        Talk talk(kMsgAchievementHint, speaker, ruler, city);
        const int h = GetGameData()->Game().Signed(130, 0, 13);
        const int threshold = GetAdjustParamValue(kParamHintThreshold);
        SetMessageNumberArg(&talk.request, 0, h);
        // What is still lacking, never less than 1: with a threshold of 10, an h of 4 gives 6,
        // while 9 or 12 gives 1.
        SetMessageNumberArg(&talk.request, 1, h < threshold - 1 ? threshold - h : 1);
        if (speaker != nullptr) {
            ShowPersonMessage(speaker, talk.Text());
        }
    } else if (plan.hintMessage == kMsgHisakuHint) {
        CPerson* speaker = ExistingPerson(kHisakuHintSpeaker);
        Talk talk(kMsgHisakuHint, speaker, ruler, city);
        SetMessageNumberArg(&talk.request, 0, DevelopedHisakuCount());
        if (speaker != nullptr) {
            ShowPersonMessage(speaker, talk.Text());
        }
    }
    // Raised even when no window was shown, but not when the ruler or city is missing. Counters
    // from 2 upward share one branch, so later talks stay at the third stage.
    ++counter;
}
