/*
 * Makes the player's advisor speak: a briefing in month 0, at most one of thirteen proposals per
 * turn afterwards, and guidance sequences that are shown once each. RunAdvisorTurn drives the
 * first two and some sequences, while the small Show functions start others from menus and
 * commands. Each talk passes OpenTalk, which admits only the player's own force. What was said is
 * remembered in the game block: a next month and sometimes a last object per proposal, and a flag
 * word per sequence. A proposal reads the world, speaks and returns true, and RunAdvisorProposals
 * then sets its rest.
 */
#include "game/advisor.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "game/game.h"
#include "game/game_options.h"
#include "game/game_ports.h"
#include "game/spoken_notice.h"
#include "world/action_unit.h"
#include "world/adjust_param.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/game_data.h"
#include "world/gunzei.h"
#include "world/house.h"
#include "world/person.h"
#include "world/person_tables.h"
#include "world/random.h"
#include "world/record_bits.h"
#include "world/reference_tables.h"
#include "world/rules/command_rules.h"
#include "world/rules/guide_faces.h"
#include "world/rules/items_growth.h"
#include "world/rules/negotiation.h"
#include "world/rules/recruitment.h"
#include "world/sort.h"
#include "world/world_notice.h"

namespace {

// Upper limit of a stored month, which fits the 16-bit fields. It is also the answer for a
// proposal number out of range, so such a number does not become eligible in any ordinary month.
constexpr int kMonthCap = 32767;
constexpr int kEmperorKingdom = 36;
constexpr int kOfficeFacilityKind = 6;
constexpr int kNoPicture = -1;
constexpr int kFinalSequence = 15;
constexpr int kDiplomacySequence = 9;
constexpr int kKazouSequence = 10;
constexpr int kSortieSequence = 12;
constexpr int kFacilityMenuSequence = 3;
constexpr int kMilitaryMenuSequence = 5;
constexpr int kCorpsMenuSequence = 6;
constexpr int kHisakuCommandSequence = 8;
constexpr int kResearchSequence = 11;
constexpr int kSearchCommand = 7;
constexpr int kItemSearchSkill = 5;
constexpr int kActionUnitMembers = 5;

// A field of the game block: word, first bit, width.
struct BlockField {
    int word, shift, width;
};

// Next month of proposals 1-13 (16-bit fields at their byte offsets, or packed in words 92-96).
constexpr BlockField kNextMonth[kProposalCount] = {
    {94, 0, 16},  {95, 0, 16}, {96, 8, 16},  {97, 16, 16}, {97, 0, 16}, {88, 0, 16}, {93, 7, 16},
    {92, 12, 16}, {89, 0, 16}, {94, 16, 16}, {95, 16, 16}, {90, 0, 16}, {91, 0, 16},
};

// The object each proposal named last (width 0: it remembers none); persons take 12 bits.
constexpr BlockField kLastObject[kProposalCount] = {
    {93, 23, 7}, {0, 0, 0},    {0, 0, 0}, {0, 0, 0}, {0, 0, 0},   {88, 16, 7}, {93, 0, 7},
    {92, 0, 12}, {89, 16, 12}, {0, 0, 0}, {0, 0, 0}, {90, 16, 7}, {91, 16, 7},
};

// Proposals 10 and 11 rest three times as long.
constexpr int kRestMonths[kProposalCount] = {6, 6, 6, 6, 6, 6, 6, 6, 6, 18, 18, 6, 6};

// The second sequence fills all seven places; a longer one needs a larger value here, or the table
// no longer compiles.
constexpr int kMaxGuideLines = 7;

struct GuidanceLine {
    // The picture number goes to ShowGuideNotice unchanged, -1 included.
    int message, picture;
};

struct GuidanceSequence {
    // The word of the game block that becomes 1 once the sequence was shown. It has to be looked
    // up here and not computed from the sequence number, because the last two are crossed:
    // sequence 14 uses word 82 and sequence 15 uses word 81.
    int flagWord;
    // Bounds the loop over the lines: unused places are zero-filled, so a count that is too high
    // would show message 0.
    int lineCount;
    GuidanceLine lines[kMaxGuideLines];
};

// clang-format off
constexpr GuidanceSequence kSequences[kGuidanceSequenceCount] = {
    {68, 4, {{10971, -1}, {10972, 0}, {10973, 1}, {10974, 22}}},
    {69, 7, {{10975, 5}, {10976, -1}, {10977, 2}, {10978, -1}, {10979, 3}, {10980, -1}, {10981, 4}}},
    {70, 3, {{10982, -1}, {10983, 6}, {10984, 7}}},
    {71, 4, {{10985, -1}, {10986, 8}, {10987, 9}, {10988, 23}}},
    {72, 4, {{10989, -1}, {10990, 10}, {10991, -1}, {10992, 21}}},
    {73, 4, {{10993, -1}, {10994, 11}, {10995, -1}, {10996, 12}}},
    {74, 3, {{10997, -1}, {10998, 13}, {10999, -1}}},
    {75, 1, {{11000, -1}}},
    {76, 3, {{11001, -1}, {11002, 14}, {11003, 15}}},
    {77, 3, {{11005, -1}, {11006, 16}, {11007, -1}}},
    {78, 1, {{11008, -1}}},
    {79, 4, {{11009, -1}, {11010, 17}, {11011, 18}, {11012, 19}}},
    {80, 2, {{11016, -1}, {11017, 22}}},
    {82, 2, {{11018, -1}, {11019, 24}}},
    {81, 3, {{11013, -1}, {11014, 20}, {11015, -1}}},
};
// clang-format on

// Sequence 15 waits for these flags.
constexpr int kFinalPrerequisites[] = {68, 69, 70, 71, 72, 73, 77, 78, 80, 82};

CRecordView Game()
{
    // The view is returned by value, yet the setters below write through such a temporary to
    // change the game block.
    return GetGameData()->Game();
}

int Elapsed()
{
    return GetGameData()->GetElapsedMonths();
}

int Param(int n)
{
    return GetAdjustParamValue(n);
}

bool AdvisorOptionOn()
{
    // The setting counts the other way round from what one may expect: 0 is on, any other value is
    // off.
    return GetGameOptions().GetAdvisorSetting() == 0;
}

CForce* ExistingForce(int index)
{
    CForce* force = GetForce(index);
    // A record can exist without being in use, so both cases come back as null and callers need
    // one test only.
    return force != nullptr && force->IsValid() ? force : nullptr;
}

CPerson* ValidPerson(int id)
{
    CPerson* person = GetPerson(id);
    return person != nullptr && person->IsValid() ? person : nullptr;
}

// The common frame of every talk: the player's force, its ruler and its advisor.
struct Talk {
    CForce* force = nullptr;
    CPerson* ruler = nullptr;
    CPerson* advisor = nullptr;
};

bool OpenTalk(int forceIndex, Talk* talk)
{
    // For a force that is not the player's the talk is refused, so callers may pass any force
    // whose turn it is. On false the talk may be partly filled and must not be used; on true the
    // force, the ruler and the advisor are all set.
    CForce* player = GetPlayerForce();
    if (player == nullptr || player->GetIndex() != forceIndex) {
        return false;
    }
    talk->force = player;
    talk->ruler = ValidPerson(player->GetRulerId());
    talk->advisor = GetPerson(GetForceAdvisorId(forceIndex));
    return talk->ruler != nullptr && talk->advisor != nullptr && talk->advisor->IsValid();
}

void Say(const Talk& talk, int messageId, std::initializer_list<CObject*> objects,
         std::initializer_list<int> numbers = {})
{
    // Every call in this file lists the advisor first and the ruler second, then whatever the
    // message names, so new messages should number their objects the same way.
    ShowSpokenNotice(talk.advisor, messageId, objects, numbers);
}

bool IsEligible(int proposal)
{
    // The stored month itself already counts: a proposal resting until month 16 may speak in month
    // 16. A stored 0 means it may speak at once.
    return Elapsed() >= GetProposalMonth(proposal);
}

void MarkProposed(int proposal)
{
    // Proposal 3 made in month 10 rests until month 16, and proposal 10 made in the same month
    // until month 28. The table starts at proposal 1, hence the minus one.
    SetProposalMonth(proposal, Elapsed() + kRestMonths[proposal - 1]);
}

// The candidate list shuffled in place by the seeded draws; the first is taken.
int SeededPick(std::vector<int>& list, const CForce* force)
{
    // The list must not be empty: front() has nothing to return then, and every caller leaves
    // before this point when it found no candidate.
    const int n = int(list.size());
    for (int j = 0; j < n; ++j) {
        // The bound is the last valid index, as the draw is used directly as a position. The
        // arguments depend only on the list's size, the force's fame and the step, so the order in
        // which a caller collects its candidates has a part in who is chosen.
        const int k = SeededRandom(uint32_t(n - 1), force->GetFame(), j, 0, 0);
        std::swap(list[size_t(j)], list[size_t(k)]);
    }
    return list.front();
}

CDistrict* RulerDistrict(const Talk& talk)
{
    // Can be null, for example when the ruler belongs to no district; callers test it or hand it
    // to DistrictCities, which accepts null.
    return GetDistrict(talk.ruler->GetDistrictIndex());
}

std::vector<CCity*> DistrictCities(const CDistrict* district)
{
    // A null district gives an empty list and null entries are dropped, so callers can use each
    // pointer without a test. The order is the district's own, not the city index.
    std::vector<CCity*> cities;
    for (int i = 0; district != nullptr && i < district->GetCityCount(); ++i) {
        if (district->GetCities()[i] != nullptr) {
            cities.push_back(district->GetCities()[i]);
        }
    }
    return cities;
}

bool HasStaffedOfficeFacility(const CCity* city)
{
    for (int n = 0; n < city->GetHouseSlotCount(); ++n) {
        // Houses of all cities share one table, with kHouseSlotsPerCity entries per city: slot 2
        // of city 3 is entry 3 * kHouseSlotsPerCity + 2. A posted person of -1 means that nobody
        // works there, and such a facility does not count.
        const CHouse* house = GetHouse(city->GetIndex() * kHouseSlotsPerCity + n);
        if (house != nullptr && !house->IsEmpty() && house->GetKind() == kOfficeFacilityKind &&
            house->GetPostedPersonId() != -1) {
            return true;
        }
    }
    return false;
}

// ---- The proposals; each returns whether it spoke.

bool ProposeDistrictBudgets(const Talk& talk)
{
    // Collects the force's player-run districts whose gold balance is negative. Districts of the
    // same force that are not player districts are left out.
    std::vector<CDistrict*> short_;
    for (int d = 0; d < kDistrictCount; ++d) {
        CDistrict* district = GetDistrict(d);
        if (district != nullptr && district->GetForceIndex() == talk.force->GetIndex() &&
            district->IsPlayerDistrict() && district->GetGoldBalance() < 0) {
            short_.push_back(district);
        }
    }
    if (short_.empty()) {
        return false;
    }
    // The message always receives three districts, so missing places repeat the first: with A and
    // B short of gold it gets A, B, A.
    CDistrict* shown[3];
    for (int i = 0; i < 3; ++i) {
        shown[i] = short_[i < int(short_.size()) ? size_t(i) : 0];
    }
    // The number is capped at 4, which is enough to tell the message that there are more districts
    // than the three it can name: six short districts pass 4.
    Say(talk, 10877, {talk.advisor, talk.ruler, shown[0], shown[1], shown[2]}, {std::min(int(short_.size()), 4)});
    return true;
}

bool ProposeFood(const Talk& talk)
{
    const CDistrict* district = RulerDistrict(talk);
    // Both the stock and the income must be under their limits; a full store or a good income
    // alone keeps the advisor silent.
    if (district == nullptr || district->GetFood() >= Param(448) || district->GetFoodIncome() >= Param(449)) {
        return false;
    }
    Say(talk, 10883, {talk.advisor, talk.ruler});
    return true;
}

bool ProposeOfficerPosting(const Talk& talk)
{
    const CDistrict* district = RulerDistrict(talk);
    const std::vector<CCity*> cities = DistrictCities(district);
    if (cities.empty()) {
        return false;
    }
    // The division drops the remainder: 11 active officers in 4 cities count as 2 per city, which
    // is then held against the limit.
    const int perCity = district->CountActiveOfficers() / std::max(int(cities.size()), 1);
    if (perCity >= Param(450)) {
        return false;
    }
    int withOffice = 0;
    CCity* best = nullptr;
    // Cities without serving officers are passed over completely, so they neither count as having
    // an office nor can be suggested. Among the others without an office, the one with the most
    // officers wins, and the earlier city keeps its place on a tie.
    for (CCity* city : cities) {
        const int officers = city->GetPersonCount(kCityListServing);
        if (officers == 0) {
            continue;
        }
        if (city->CountFacilitiesOfKind(kOfficeFacilityKind, false, false, nullptr) > 0) {
            ++withOffice;
        } else if (best == nullptr || officers > best->GetPersonCount(kCityListServing)) {
            best = city;
        }
    }
    // One city with an office still allows the advice; two or more end it, as does the lack of a
    // city to name.
    if (withOffice > 1 || best == nullptr) {
        return false;
    }
    Say(talk, 10884, {talk.advisor, talk.ruler, best});
    return true;
}

bool ProposeRecruitingTroops(const Talk& talk)
{
    const CDistrict* district = RulerDistrict(talk);
    if (district == nullptr) {
        return false;
    }
    // First reason to speak: the ruler's district has both few troops and a low income of type 2.
    // Only if this fails is the whole force compared with its rivals.
    bool needed = district->GetTotalTroops(false) < Param(451) && district->GetIncome(2) < Param(452);
    if (!needed) {
        // -1 marks that no other force was seen yet. If that stays so, the max below turns it into
        // 0, and since a troop total is not below 0 the comparison cannot succeed.
        int smallest = -1;
        for (int f = 0; f < kForceCount; ++f) {
            const CForce* other = ExistingForce(f);
            if (other != nullptr && f != talk.force->GetIndex()) {
                smallest = smallest == -1 ? other->GetTotalTroops() : std::min(smallest, other->GetTotalTroops());
            }
        }
        const int perCity = talk.force->GetRecruitIncome() / std::max(talk.force->CountCities(), 1);
        // Second reason: the force has fewer troops than the weakest other force, and its recruit
        // income per city is under the limit too.
        needed = talk.force->GetTotalTroops() < std::max(smallest, 0) && perCity < Param(453);
    }
    if (!needed) {
        return false;
    }
    Say(talk, 10885, {talk.advisor, talk.ruler});
    return true;
}

bool ProposeReward(const Talk& talk)
{
    const CDistrict* district = RulerDistrict(talk);
    if (district == nullptr || district->GetGoldBalance() <= 500) {
        return false;
    }
    std::vector<int> candidates;
    for (const CCity* city : DistrictCities(district)) {
        int frontLine = 0, effective = 0;
        city->GetFrontLineState(&frontLine, &effective);
        // The front-line test sits in the loop condition, so a city away from the front
        // contributes nobody.
        for (int i = 0; frontLine != 0 && i < city->GetPersonCount(kCityListServing); ++i) {
            const CPerson* p = city->GetPersonList(kCityListServing)[i];
            int steps = 0;
            // Leaves out the advisor, anyone with loyalty of 95 or more or salary of 5000 or more,
            // and the person named last time. If that person is the only one who qualifies, the
            // proposal stays silent and the memory is unchanged.
            if (p == nullptr || p == talk.advisor || p->GetLoyaltyField() > 94 || p->GetSalaryField() >= 5000 ||
                p->GetId() == GetProposalLastObject(8)) {
                continue;
            }
            const int level = p->GetTreatmentLevel(&steps);
            // Only treatment levels 1 and 2 call for a reward; the step count the call also fills
            // in is not used.
            if (level == 1 || level == 2) {
                candidates.push_back(p->GetId());
            }
        }
    }
    if (candidates.empty()) {
        return false;
    }
    CPerson* chosen = GetPerson(SeededPick(candidates, talk.force));
    SetProposalLastObject(8, chosen->GetId());
    Say(talk, 10868, {talk.advisor, talk.ruler, chosen});
    return true;
}

bool ProposeSurrenderAdvice(const Talk& talk)
{
    const int player = talk.force->GetIndex();
    const int ruler = talk.ruler->GetId();
    std::vector<int> candidates;
    for (int f = 0; f < kForceCount; ++f) {
        int reason = 0;
        // The tests run from left to right, so the acceptance is calculated only for an existing
        // rival that was not named last time and that both rule checks allow. An acceptance of 50
        // is just enough. The reason codes are required by the calls but not read.
        if (ExistingForce(f) == nullptr || f == player || f == GetProposalLastObject(6) ||
            CanAdviseSurrender(player, f, &reason) == 0 || CanOpenNegotiation(player, f, ruler, &reason) == 0 ||
            CalcSurrenderAcceptance(ruler, f) < 50) {
            continue;
        }
        candidates.push_back(f);
    }
    if (candidates.empty()) {
        return false;
    }
    const int chosen = SeededPick(candidates, talk.force);
    SetProposalLastObject(6, chosen);
    Say(talk, 10864, {talk.advisor, talk.ruler, GetForce(chosen)});
    return true;
}

// A search command (type 7) in the city with a member who has the item-search skill.
bool IsItemSearchUnderWay(int city)
{
    // Looks through every action unit, since a city keeps no list of its commands here. A search
    // without a skilled member does not count, so the advisor may still suggest sending one who
    // has the skill.
    for (int r = 0; r < kActionUnitCount; ++r) {
        const CActionUnit* unit = GetActionUnit(r);
        if (unit == nullptr || unit->GetType() != kSearchCommand || unit->GetCityIndex() != city) {
            continue;
        }
        for (int slot = 0; slot < kActionUnitMembers; ++slot) {
            const CPerson* member = GetPerson(unit->GetMemberId(slot));
            if (member != nullptr && member->HasSkill(kItemSearchSkill)) {
                return true;
            }
        }
    }
    return false;
}

bool ProposeItemSearch(const Talk& talk)
{
    const CDistrict* district = RulerDistrict(talk);
    const std::vector<CCity*> cities = DistrictCities(district);
    bool searcher = false;
    for (const CCity* city : cities) {
        // Once one skilled officer is found the flag stops this loop for all further cities as
        // well; who it is does not matter, only that the district has somebody to send.
        for (int i = 0; i < city->GetPersonCount(kCityListServing) && !searcher; ++i) {
            const CPerson* p = city->GetPersonList(kCityListServing)[i];
            searcher = p != nullptr && p->HasSkill(kItemSearchSkill);
        }
    }
    if (!searcher) {
        return false;
    }
    std::vector<int> candidates;
    for (const CCity* city : cities) {
        const int c = city->GetIndex();
        if (c == GetProposalLastObject(13) || IsItemSearchUnderWay(c)) {
            continue;
        }
        for (int item = 0; item < kItemCount; ++item) {
            const CItem* it = GetItem(item);
            // Only items in state 0 that lie in this city count.
            if (it != nullptr && it->IsValid() && it->GetCityIndex() == c && it->GetState() == 0) {
                candidates.push_back(c);
                // One item is enough: the city enters the list once, so a city with five items is
                // no likelier to be drawn than a city with one.
                break;
            }
        }
    }
    if (candidates.empty()) {
        return false;
    }
    const int chosen = SeededPick(candidates, talk.force);
    SetProposalLastObject(13, chosen);
    Say(talk, 10867, {talk.advisor, talk.ruler, GetCity(chosen)});
    return true;
}

// ---- Proposal 11: research.

constexpr int kResearchTechnologies = 22;
// Gold that must remain after paying: research costing 3000 is suggested from 8000 gold upwards.
constexpr int kResearchReserve = 5000;

bool ProposeResearch(const Talk& talk)
{
    const CDistrict* district = RulerDistrict(talk);
    // Silent during the first twelve months, 0 to 11, and while the force's research link leads to
    // an action unit, which means that research is already under way.
    if (district == nullptr || Elapsed() < 12 || GetActionUnit(talk.force->GetResearchLink()) != nullptr) {
        return false;
    }
    std::vector<int> cities;
    int mostFacilities = 0;
    for (const CCity* city : DistrictCities(district)) {
        cities.push_back(city->GetIndex());
        // The highest number of kind 5 facilities in any single city, not the district's total; it
        // is passed to the message as its number.
        mostFacilities = std::max(mostFacilities, city->CountFacilitiesOfKind(5, false, false, nullptr));
    }
    if (cities.empty()) {
        return false;
    }
    int codes[kResearchTechnologies] = {};
    // Fills one code per technology for these cities; 0 means that it can be researched, and every
    // other code rules it out below.
    CheckResearchableTechnologies(codes, cities.data(), talk.force->GetIndex(), int(cities.size()), 0);
    std::vector<int> open;
    for (int t = 0; t < kResearchTechnologies; ++t) {
        if (codes[t] != 0) {
            continue;
        }
        // The cost depends on the city, so the cheapest city decides whether the district can pay.
        // The list of cities is not empty here, so -1 does not survive the loop.
        int cheapest = -1;
        for (int c : cities) {
            const int cost = GetCity(c)->GetResearchCost(t);
            cheapest = cheapest == -1 ? cost : std::min(cheapest, cost);
        }
        if (cheapest <= district->GetGold() - kResearchReserve) {
            open.push_back(t);
        }
    }
    if (open.empty()) {
        return false;
    }
    // Must come before the message, which names the first entry: this call puts the open
    // technologies in order within the same array.
    OrderResearchTechnologies(open.data(), int(open.size()), talk.force->GetIndex());
    Say(talk, 10870, {talk.advisor, talk.ruler, GetTechnologyTable()->GetTechnology(open.front())}, {mostFacilities});
    return true;
}

// ---- Proposal 10: a secret plan.

constexpr int kPlanKinds = 20;
constexpr int kPlanGoldFloor = 15'000;

bool ProposeHisaku(const Talk& talk)
{
    const CDistrict* district = RulerDistrict(talk);
    // Speaks from month 12 on, when no plan is being developed (-1), the force holds fewer than
    // three, and the district has at least 15,000 gold.
    if (district == nullptr || Elapsed() <= 11 || talk.force->GetDevelopingHisaku() != -1 ||
        talk.force->CountHisaku() >= 3 || district->GetGold() < kPlanGoldFloor) {
        return false;
    }
    std::vector<int> cities;
    for (const CCity* city : DistrictCities(district)) {
        cities.push_back(city->GetIndex());
    }
    int codes[kPlanKinds] = {};
    // The call also fills the codes that ChooseHisakuTargets reads below, so it cannot be dropped
    // even though its result serves only as a test. The empty list is tested first, so the call is
    // not made without cities.
    if (cities.empty() || CountDevelopableHisaku(cities.data(), codes, int(cities.size()), 0, 0) < 1) {
        return false;
    }
    int plans[kPlanKinds] = {};
    // No more than two plans are used, because the message has room for two.
    const int count = std::min(GetStrategyFlow().ChooseHisakuTargets(district->GetIndex(), codes, plans), 2);
    CHisaku* first = count < 1 ? nullptr : GetHisakuTable()->GetHisaku(plans[0]);
    // The plan's own cost, when it is above the floor, must be in the coffers too.
    if (first == nullptr || district->GetGold() < GetHisakuCost(plans[0])) {
        return false;
    }
    CHisaku* second = count > 1 ? GetHisakuTable()->GetHisaku(plans[1]) : nullptr;
    // With a single plan, the first fills both places and the number 1 tells the message so; with
    // two plans the number is 2.
    Say(talk, 10873, {talk.advisor, talk.ruler, first, second != nullptr ? second : first},
        {second != nullptr ? 2 : 1});
    return true;
}

// ---- Estimates of proposals 1 and 7.

constexpr int kWeakDefence = 1000;
constexpr int kWeakWithNeighbours = 5000;
constexpr int kSortieBestOfficers = 6;

// The smallest of the city's troops, what its best six sortie officers may lead, and what the
// ruler's district can feed.
int EstimateCityDefence(const CCity* city)
{
    // No city or no owner gives 0, which callers treat as the weakest possible defence.
    const CForce* force = city == nullptr ? nullptr : city->GetForce();
    if (force == nullptr) {
        return 0;
    }
    // Room for every person, as the collector writes through a plain pointer and cannot be told a
    // limit here.
    std::vector<int> ids(size_t(kPersonCount), -1);
    const int n = CollectSortieCandidates(city->GetIndex(), 0, ids.data());
    const int keys[1] = {kPersonKeyMaxCommandTroops};
    const int orders[1] = {0};
    // The loop below takes the first six entries, so the sort by command troops has to come before
    // it; unsorted, any six candidates would be added up.
    SortPersonIds(n, ids.data(), keys, orders, 1, -1, nullptr);
    int64_t command = 0;
    for (int i = 0; i < std::min(n, kSortieBestOfficers); ++i) {
        command += std::max(0, GetPerson(ids[size_t(i)])->GetMaxCommandTroops());
    }
    const CDistrict* rulerDistrict = GetDistrict(force->GetRulerDistrictIndex());
    // Food times 100 may exceed 32 bits, hence the wide type, and a rate of 0 is raised to 1 to
    // avoid dividing by zero. With 30,000 food and a rate of 10, the district can feed 300,000
    // troops.
    const int64_t food = rulerDistrict == nullptr ? 0
                                                  : int64_t(rulerDistrict->GetFood()) * 100 /
                                                        std::max(1, GetFoodUpkeepRate(force->GetIndex(), 0, 0));
    // The scarcest of the three decides: 12,000 troops, command for 9000 and food for 300,000 give
    // 9000. The result is no larger than the city's own troops, so it fits an int at the upper
    // end.
    return int(std::min<int64_t>({city->GetTroops(), command, food}));
}

int GetStrongestNeighbourTroops(const CCity* city)
{
    const CForce* force = city->GetForce();
    int best = 0;
    // Takes the largest single garrison among the six neighbours and does not add them up. Only
    // cities of the same force or of a force with alliance months left count; with none of these
    // the answer is 0.
    for (int s = 0; s < 6; ++s) {
        const CCity* n = GetCity(city->GetAdjacentId(s));
        const int nf = n == nullptr ? -1 : n->GetForceIndex();
        if (n != nullptr && force != nullptr &&
            (nf == force->GetIndex() || (nf != -1 && force->GetAllianceMonths(nf) > 0))) {
            best = std::max(best, n->GetTroops());
        }
    }
    return best;
}

bool IsCityTargeted(const CCity* city)
{
    for (int f = 0; f < kForceCount; ++f) {
        const CForce* g = ExistingForce(f);
        // A request counts only while its months run, its target is this very city and the force
        // it was addressed to still exists.
        if (g == nullptr || g->GetRequestMonths() <= 0 || g->GetRequestTarget() != city->GetIndex() ||
            ExistingForce(g->GetRequestAddressee()) == nullptr) {
            continue;
        }
        // Both the asking force and the one it asked must border the city; a request between
        // distant forces is no threat yet.
        if (city->IsNeighborOfForce(f) && city->IsNeighborOfForce(g->GetRequestAddressee())) {
            return true;
        }
    }
    return false;
}

bool HasTroopShortage(const CCity* city, int anyNeighbour)
{
    const CForce* force = city->GetForce();
    if (force == nullptr || city->GetTroops() >= Param(429)) {
        return false;
    }
    // The limit is a percentage of the city's own troops, the larger of two settings. At 150
    // percent, a city with 8000 troops is short of them once a neighbour has 12,000. The wide type
    // keeps the product from overflowing.
    const int64_t needed = int64_t(city->GetTroops()) * std::max(Param(87) + Param(88), Param(428)) / 100;
    for (int s = 0; s < 6; ++s) {
        const CCity* n = GetCity(city->GetAdjacentId(s));
        const int nf = n == nullptr ? -1 : n->GetForceIndex();
        if (n == nullptr || ExistingForce(nf) == nullptr || nf == force->GetIndex()) {
            continue;
        }
        // With 0 only openly hostile neighbours count; any other value also takes in those whose
        // treaty is ending.
        const bool hostile = anyNeighbour == 0 ? force->IsHostileTo(nf) : force->IsHostileOrTreatyEnding(nf);
        const CDistrict* d = n->GetDistrict();
        // A neighbour is a danger only if it could march: 10,000 troops or more, at least two
        // serving officers and 20,000 food or more in its district, besides reaching the limit
        // above.
        if (hostile && n->GetTroops() >= 10'000 && n->GetPersonCount(kCityListServing) > 1 && d != nullptr &&
            d->GetFood() > 19'999 && n->GetTroops() >= needed) {
            return true;
        }
    }
    return false;
}

// The first city of the first group that has one, with its message.
bool ProposeCityDefence(const Talk& talk)
{
    const CDistrict* district = RulerDistrict(talk);
    // Two lists from the two results of GetFrontLineState; a city may be in both. The first three
    // tests use the front list, the last one the other.
    std::vector<const CCity*> front;
    std::vector<const CCity*> real;
    for (const CCity* city : DistrictCities(district)) {
        int frontLine = 0, effective = 0;
        city->GetFrontLineState(&frontLine, &effective);
        if (frontLine != 0) {
            front.push_back(city);
        }
        if (effective != 0) {
            real.push_back(city);
        }
    }
    const auto byIndex = [](const CCity* a, const CCity* b) { return a->GetIndex() < b->GetIndex(); };
    // DistrictCities keeps the district's order, so sorting is what makes the first match the city
    // with the lowest index.
    std::sort(front.begin(), front.end(), byIndex);
    std::sort(real.begin(), real.end(), byIndex);
    struct Group {
        int message;
        const std::vector<const CCity*>* cities;
        bool (*test)(const CCity*);
    };
    // The order is the priority: all cities are tried for one message before the next message is
    // considered, so a weakly held city 30 comes before a targeted city 2. The lambdas capture
    // nothing, which lets them be stored as plain function pointers.
    const Group groups[] = {
        {10886, &front, [](const CCity* c) { return EstimateCityDefence(c) < kWeakDefence; }},
        {10887, &front, [](const CCity* c) { return IsCityTargeted(c); }},
        {10888, &front, [](const CCity* c) { return HasTroopShortage(c, 0); }},
        {10889, &real, [](const CCity* c) { return HasTroopShortage(c, 1); }},
    };
    for (const Group& g : groups) {
        for (const CCity* city : *g.cities) {
            if (g.test(city)) {
                SetProposalLastObject(1, city->GetIndex());
                // The district is not null here: without one both lists are empty and no group
                // reaches this line.
                Say(talk, g.message, {talk.advisor, talk.ruler, GetCity(city->GetIndex())}, {district->GetFood()});
                return true;
            }
        }
    }
    return false;
}

bool IsWeakTarget(const CCity* target, int estimate)
{
    // Three ways to be weak: under 1000 outright; up to 5000 with a hostile facility near it; or
    // up to 5000 together with its strongest friendly neighbour. An estimate of 4000 with a
    // neighbour of 1000 passes, while with a neighbour of 2000 it needs the facility.
    return estimate < kWeakDefence || (estimate <= kWeakWithNeighbours && target->HasHostileHisakuFacilityNearby()) ||
           estimate + GetStrongestNeighbourTroops(target) <= kWeakWithNeighbours;
}

bool ProposeAttack(const Talk& talk)
{
    const CDistrict* district = RulerDistrict(talk);
    if (district == nullptr || district->GetFood() <= 30'000) {
        return false;
    }
    const int player = talk.force->GetIndex();
    // A request counts while its months run (0 or less: none, whatever the stored city).
    const int requestTarget = talk.force->GetRequestMonths() > 0 ? talk.force->GetRequestTarget() : -1;
    int best = -1;
    int bestEstimate = 0;
    for (const CCity* city : DistrictCities(district)) {
        int frontLine = 0, effective = 0;
        city->GetFrontLineState(&frontLine, &effective);
        // An own city can start the attack only from the front line, with more than 20,000 troops,
        // at least five serving officers and no hostile facility near it. Cities next to the
        // target of a running request are left out too.
        if (frontLine == 0 || city->GetTroops() <= 20'000 || city->GetPersonCount(kCityListServing) <= 4 ||
            city->HasHostileHisakuFacilityNearby() || (requestTarget != -1 && city->IsAdjacentTo(requestTarget))) {
            continue;
        }
        for (int s = 0; s < 6; ++s) {
            const CCity* n = GetCity(city->GetAdjacentId(s));
            const int nf = n == nullptr ? -1 : n->GetForceIndex();
            if (n == nullptr || ExistingForce(nf) == nullptr || nf == player || !talk.force->IsHostileTo(nf) ||
                n->GetIndex() == GetProposalLastObject(7)) {
                continue;
            }
            const int estimate = EstimateCityDefence(n);
            // Keeps the lowest estimate and, on a tie, the lowest city index, so the result does
            // not depend on the order of the district's cities. A target that borders two of them
            // is simply judged twice.
            if (IsWeakTarget(n, estimate) &&
                (best == -1 || estimate < bestEstimate || (estimate == bestEstimate && n->GetIndex() < best))) {
                best = n->GetIndex();
                bestEstimate = estimate;
            }
        }
    }
    if (best == -1) {
        return false;
    }
    SetProposalLastObject(7, best);
    Say(talk, 10869, {talk.advisor, talk.ruler, GetCity(best)});
    return true;
}

// ---- Proposals 9 and 12: persons worth recruiting.

constexpr int kRecruitCommand = 8;
constexpr int kRecruitScoreWanted = 20;

// The ruler's district recruits through its commander.
int DistrictRecruiter(const CDistrict* district)
{
    return district == nullptr ? -1 : district->GetCommanderId();
}

bool IsRecruitTarget(const CDistrict* district, int person)
{
    // Only recruiting by this same district counts; a unit of another district after the same
    // person does not stop the proposal.
    for (int r = 0; r < kActionUnitCount; ++r) {
        const CActionUnit* unit = GetActionUnit(r);
        if (unit != nullptr && unit->GetType() == kRecruitCommand && unit->GetTarget() == person &&
            unit->GetDistrictIndex() == district->GetIndex()) {
            return true;
        }
    }
    return false;
}

bool ProposeRecruitingOfficer(const Talk& talk)
{
    const CDistrict* district = RulerDistrict(talk);
    if (district == nullptr || district->GetGoldBalance() <= 1000) {
        return false;
    }
    const int recruiter = DistrictRecruiter(district);
    std::vector<int> candidates;
    for (int c = 0; c < kCityCount; ++c) {
        const CCity* city = GetCity(c);
        const int owner = city == nullptr ? -1 : city->GetForceIndex();
        // Looks at cities of existing hostile forces that border the ruler's district; a friendly
        // or distant city offers no candidates.
        if (city == nullptr || ExistingForce(owner) == nullptr || owner == talk.force->GetIndex() ||
            !talk.force->IsHostileTo(owner) || !city->IsNeighborOfDistrict(district->GetIndex())) {
            continue;
        }
        const int theirRuler = GetForce(owner)->GetRulerId();
        for (int i = 0; i < city->GetPersonCount(kCityListServing); ++i) {
            const CPerson* p = city->GetPersonList(kCityListServing)[i];
            int score = 0;
            // Rulers and the close family or sworn brothers of their ruler are left out, and so is
            // anyone with loyalty of 100 or more. Those the district does not want or is already
            // recruiting are dropped as well, before the score is calculated.
            if (p == nullptr || p == talk.advisor || p->IsRuler() || p->IsParentOrChildOf(theirRuler) ||
                p->IsSwornBrotherOf(theirRuler) || p->IsSpouseOf(theirRuler) || p->GetLoyaltyField() > 99 ||
                !district->IsDesirablePerson(p->GetId()) || IsRecruitTarget(district, p->GetId())) {
                continue;
            }
            // Only the score written through the pointer is used, not the returned result. It is
            // set to 0 for each person, so no score carries over from the one before.
            CheckRecruitSuccess(p->GetId(), recruiter, &score, -1, 0);
            if (score >= kRecruitScoreWanted) {
                candidates.push_back(p->GetId());
            }
        }
    }
    if (candidates.empty()) {
        return false;
    }
    CPerson* chosen = GetPerson(SeededPick(candidates, talk.force));
    SetProposalLastObject(9, chosen->GetId());
    Say(talk, 10865, {talk.advisor, talk.ruler, chosen});
    return true;
}

bool IsSearchUnderWay(int city)
{
    // Broader than IsItemSearchUnderWay: any search in the city counts, whoever takes part in it.
    for (int r = 0; r < kActionUnitCount; ++r) {
        const CActionUnit* unit = GetActionUnit(r);
        if (unit != nullptr && unit->GetType() == kSearchCommand && unit->GetCityIndex() == city) {
            return true;
        }
    }
    return false;
}

bool ProposeSearch(const Talk& talk)
{
    const CDistrict* district = RulerDistrict(talk);
    if (district == nullptr || district->GetExpense(0) <= 1000) {
        return false;
    }
    const int recruiter = DistrictRecruiter(district);
    std::vector<int> candidates;
    for (const CCity* city : DistrictCities(district)) {
        const int c = city->GetIndex();
        // A city named last time or already being searched is skipped, so the advice moves on to
        // another city or is not given.
        if (c == GetProposalLastObject(12) || IsSearchUnderWay(c)) {
            continue;
        }
        for (int i = 0; i < city->GetPersonCount(kCityListUndiscovered); ++i) {
            const CPerson* p = city->GetPersonList(kCityListUndiscovered)[i];
            int score = 0;
            if (p != nullptr && district->IsDesirablePerson(p->GetId())) {
                CheckRecruitSuccess(p->GetId(), recruiter, &score, -1, 0);
                // Any score above 0 is enough here, while proposal 9 asks for 20. The city is
                // listed once, however many persons it hides.
                if (score > 0) {
                    candidates.push_back(c);
                    break;
                }
            }
        }
    }
    if (candidates.empty()) {
        return false;
    }
    const int chosen = SeededPick(candidates, talk.force);
    SetProposalLastObject(12, chosen);
    // Names the city only; the person who made it a candidate is still undiscovered and is not
    // passed to the message.
    Say(talk, 10866, {talk.advisor, talk.ruler, GetCity(chosen)});
    return true;
}

using Proposal = bool (*)(const Talk& talk);

// The thirteen in their order.
// clang-format off
constexpr Proposal kProposals[kProposalCount] = {
    &ProposeCityDefence,     // 1
    &ProposeDistrictBudgets, // 2
    &ProposeFood,            // 3
    &ProposeOfficerPosting,  // 4
    &ProposeRecruitingTroops, // 5
    &ProposeSurrenderAdvice, // 6
    &ProposeAttack,          // 7
    &ProposeReward,          // 8
    &ProposeRecruitingOfficer, // 9
    &ProposeHisaku,          // 10
    &ProposeResearch,        // 11
    &ProposeSearch,          // 12
    &ProposeItemSearch,      // 13
};
// clang-format on

} // namespace

// ---- State.

int GetProposalMonth(int proposal)
{
    if (proposal < 1 || proposal > kProposalCount) {
        // The highest month makes an unknown number look like a proposal that is still resting.
        return kMonthCap;
    }
    const BlockField& f = kNextMonth[proposal - 1];
    // Fields share words, so the shift and width matter: in word 92 the person of proposal 8 takes
    // bits 0 to 11 and its month bits 12 to 27.
    return int(Game().Bits(f.word, f.shift, f.width));
}

void SetProposalMonth(int proposal, int month)
{
    if (proposal < 1 || proposal > kProposalCount) {
        return;
    }
    const BlockField& f = kNextMonth[proposal - 1];
    // A negative month is stored as 0, which makes the proposal eligible at once; a month above
    // the cap is stored as 32767.
    Game().SetBits(f.word, f.shift, f.width, uint32_t(ClampRange(month, 0, kMonthCap)));
}

int GetProposalLastObject(int proposal)
{
    // Proposals without a memory have width 0 and answer -1, the same as a number out of range.
    if (proposal < 1 || proposal > kProposalCount || kLastObject[proposal - 1].width == 0) {
        return -1;
    }
    const BlockField& f = kLastObject[proposal - 1];
    // Person fields are read as signed so that twelve set bits come back as -1. The highest id,
    // 1499, is below 2048 and stays positive. City and force fields are unsigned.
    return f.width == 12 ? Game().Signed(f.word, f.shift, f.width) : int(Game().Bits(f.word, f.shift, f.width));
}

void SetProposalLastObject(int proposal, int id)
{
    if (proposal < 1 || proposal > kProposalCount || kLastObject[proposal - 1].width == 0) {
        return;
    }
    const BlockField& f = kLastObject[proposal - 1];
    // A person is -1 (all ones) or 0-1499; a city or force 0-39.
    const uint32_t value = f.width == 12 ? (id == -1 ? 0xFFFu : uint32_t(ClampRange(id, 0, 1499)))
                                         : uint32_t(ClampRange(id, 0, kCityCount - 1));
    // The range check above must match the width: 1499 fits 12 bits, and the largest city index
    // fits the 7 bits of the others. City and force fields have no value for nobody, as -1 is
    // clamped to 0.
    Game().SetBits(f.word, f.shift, f.width, value);
}

void SetProposal12Month(int month)
{
    SetProposalMonth(12, month);
}

void SetProposal8Person(int person)
{
    SetProposalLastObject(8, person);
}

void SetProposal8Month(int month)
{
    SetProposalMonth(8, month);
}

void SetProposal1Month(int month)
{
    SetProposalMonth(1, month);
}

void SetProposal3Month(int month)
{
    SetProposalMonth(3, month);
}

void SetProposal4Month(int month)
{
    SetProposalMonth(4, month);
}

int IsGuidanceShown(int sequence)
{
    if (sequence < 1 || sequence > kGuidanceSequenceCount) {
        return 0;
    }
    // Any value other than 0 counts as shown, and the result is always 0 or 1. A number out of
    // range counts as not shown.
    return Game().Word(kSequences[sequence - 1].flagWord) != 0 ? 1 : 0;
}

// ---- Talks.

void RunAdvisorTurn(int force, int isLoadedGame)
{
    // Called every turn, but the sequence shows itself only in month 0 and only once.
    ShowGuidanceSequence(1, force);
    // A loaded game skips both talks. Otherwise only one of them can speak in a given turn, since
    // the briefing needs month 0 and the proposals need a later one.
    if (isLoadedGame == 0) {
        RunAdvisorBriefing(force);
        RunAdvisorProposals(force);
    }
    ShowGuidanceSequence(4, force);
    // These sequences are tied to one month each. Calling again in that month does no harm,
    // because the flag word stops a second showing.
    const int month = Elapsed();
    if (month == 3) {
        ShowGuidanceSequence(5, force);
    } else if (month == 8) {
        ShowGuidanceSequence(6, force);
    } else if (month == 5) {
        ShowGuidanceSequence(13, force);
    }
}

void RunAdvisorBriefing(int forceIndex)
{
    Talk talk;
    if (Elapsed() != 0 || !OpenTalk(forceIndex, &talk)) {
        return;
    }
    // The player may decline, and a 0 then ends the briefing before anything is worked out.
    if (AskSpokenYesNo(talk.advisor, 10851, {talk.advisor, talk.ruler}) == 0) {
        return;
    }
    const int player = talk.force->GetIndex();
    int counts[kForceCount] = {};
    int largest = 0;
    int largestForce = -1;
    std::vector<int> allies;
    for (int f = 0; f < kForceCount; ++f) {
        const CForce* force = ExistingForce(f);
        if (force == nullptr) {
            continue;
        }
        counts[f] = force->CountCities();
        // Besides the local count, each force's city count is stored as its sort value, which
        // outlasts this function.
        SetForceSortValue(counts[f], f);
        if (largestForce == -1 || counts[f] > largest) {
            largest = counts[f];
            largestForce = f; // the first force with the largest count
        }
        if (f != player && talk.force->GetAllianceMonths(f) > 0) {
            allies.push_back(f);
        }
    }
    // Allies with the most cities come first. The stable sort keeps equal ones in order of force
    // index, so the ally named later is predictable.
    std::stable_sort(allies.begin(), allies.end(), [&](int a, int b) { return counts[a] > counts[b]; });
    const int balance = talk.force->GetGoldBalance();
    // Nothing is said when the balance reaches the limit. A negative balance has its own message
    // and is passed as a positive amount: -300 becomes 300.
    if (balance < Param(374)) {
        if (balance < 0) {
            Say(talk, 10853, {talk.advisor, talk.ruler}, {-balance});
        } else {
            Say(talk, 10852, {talk.advisor, talk.ruler}, {balance});
        }
    }
    const int rank = talk.ruler->GetRankIndex();
    // Rank 0 gives no remark. The emperor's case is tested first, so it wins over any rank, and
    // ranks 57 to 68 match no branch and are passed over.
    if (rank != 0) {
        if (talk.force->GetKingdomIndex() == kEmperorKingdom && GetGameData()->GetEmperorId() != -1) {
            Say(talk, 10857, {talk.advisor, talk.ruler});
        } else if (rank == 69) {
            Say(talk, 10855, {talk.advisor, talk.ruler});
        } else if (rank >= 1 && rank <= 56) {
            Say(talk, 10854, {talk.advisor, talk.ruler});
        } else if (rank == -1) {
            Say(talk, 10856, {talk.advisor, talk.ruler});
        }
    }
    std::vector<CForce*> threats;
    for (int f = 0; f < kForceCount; ++f) {
        CForce* force = ExistingForce(f);
        // Hostile and adjacent is not enough: the force must also be linked to the player by its
        // event or list one of the player's cities.
        if (force != nullptr && f != player && force->IsHostileTo(player) && AreForcesAdjacent(f, player) &&
            (force->GetEventLinkedId() == player || force->ListsCityOfForce(player))) {
            threats.push_back(force);
        }
    }
    const int scenario = GetGameData()->GetScenarioNumber();
    if (!threats.empty()) {
        // The message takes two forces, so a single threat fills both places; the number beside
        // the scenario is the full count, even above two.
        Say(talk, 10858, {talk.advisor, talk.ruler, threats[0], threats.size() > 1 ? threats[1] : threats[0]},
            {scenario, int(threats.size())});
    }
    const int coalitionTarget = GetGameData()->GetCoalitionTarget();
    CForce* firstAlly = allies.empty() ? nullptr : GetForce(allies.front());
    CForce* biggest = GetForce(largestForce);
    // The order decides: a coalition comes before any comparison of size. If nobody has 8 cities,
    // no leader is named. The player level with the largest force counts as the largest, so 9
    // cities against 9 gives message 10860.
    if (talk.force->IsCoalitionMember() || coalitionTarget == player) {
        Say(talk, 10859, {talk.advisor, talk.ruler, GetForce(coalitionTarget)});
    } else if (largest < 8) {
        Say(talk, 10863, {talk.advisor, talk.ruler});
    } else if (counts[player] == largest) {
        Say(talk, 10860, {talk.advisor, talk.ruler});
    } else {
        // Under 4 cities the player gets a message of its own. The ally may be null here, and the
        // ally count of 0 goes with it.
        Say(talk, counts[player] < 4 ? 10862 : 10861, {talk.advisor, talk.ruler, firstAlly, biggest},
            {scenario, int(allies.size())});
    }
}

void RunAdvisorProposals(int forceIndex)
{
    Talk talk;
    // Month 0 belongs to the briefing.
    if (Elapsed() == 0 || !OpenTalk(forceIndex, &talk)) {
        return;
    }
    for (int i = 0; i < kProposalCount; ++i) {
        if (kProposals[i] == nullptr || !IsEligible(i + 1)) {
            continue;
        }
        // The table order is the priority, and the first proposal that speaks ends the turn's
        // advice. One that finds nothing to say is not marked, so it is tried again on the next
        // call instead of resting for months.
        if (kProposals[i](talk)) {
            MarkProposed(i + 1);
            return;
        }
    }
}

void ShowGuidanceSequence(int sequence, int forceIndex, int envoy)
{
    Talk talk;
    // A sequence is refused when the advisor option is off, when it was shown before, or when the
    // force is not the player's. Nothing is stored then, so an unseen sequence can still come
    // later.
    if (sequence < 1 || sequence > kGuidanceSequenceCount || !AdvisorOptionOn() || IsGuidanceShown(sequence) != 0 ||
        !OpenTalk(forceIndex, &talk)) {
        return;
    }
    if (sequence == 1 && Elapsed() != 0) {
        return;
    }
    if (sequence == kFinalSequence) {
        // The list holds flag words, not sequence numbers: sequences 1 to 6, 10, 11, 13 and 14
        // must have been shown, while 7, 8, 9 and 12 are not needed.
        for (int word : kFinalPrerequisites) {
            if (Game().Word(word) == 0) {
                return;
            }
        }
    }
    const CPerson* speaker = talk.advisor;
    if (sequence == kDiplomacySequence && envoy != -1) {
        const CPerson* e = ValidPerson(envoy);
        // The order protects the later tests from a null envoy. The envoy speaks unless missing, a
        // ruler, of speech style 15, or someone who speaks down to the ruler; in those cases the
        // person kNoAdvisorId speaks instead.
        const bool narrator = e == nullptr || e->IsRuler() || speech::SpeaksDownTo(envoy, talk.ruler->GetId()) ||
                              e->GetSpeechStyle() == 15;
        speaker = narrator ? GetPerson(kNoAdvisorId) : e;
    }
    IPlayerFlow& flow = GetPlayerFlow();
    const GuidanceSequence& s = kSequences[sequence - 1];
    // The dim held for the whole sequence: each line only nests in it, so the screen stays dark
    // between the lines instead of coming back after each one.
    HideGuideImage();
    for (int i = 0; i < s.lineCount; ++i) {
        WorldNotice notice;
        notice.messageId = s.lines[i].message;
        // The speaker takes the first place, which may be the envoy and not the advisor. The cast
        // is needed because the notice holds non-const objects.
        notice.objects[notice.objectCount++] = const_cast<CPerson*>(speaker);
        notice.objects[notice.objectCount++] = talk.ruler;
        // Sequence 14 alone passes a number to its messages.
        if (sequence == 14) {
            notice.numbers[notice.numberCount++] = Param(442);
        }
        flow.ShowGuideNotice(speaker->GetId(), s.lines[i].picture, notice);
    }
    flow.EndGuidance();
    // Set before the final sequence is tried, because this flag may be the last one that sequence
    // waits for.
    Game().SetWord(s.flagWord, 1);
    // Every finished sequence tries the final one, which returns at once while a flag is missing.
    // The test keeps the final one from calling itself, so the calls nest only one deep.
    if (sequence != kFinalSequence) {
        ShowGuidanceSequence(kFinalSequence, forceIndex);
    }
}

void ShowDiplomacyGuidance(int person, int forceIndex)
{
    // The person becomes the envoy and normally speaks the lines; -1 leaves them to the advisor.
    ShowGuidanceSequence(kDiplomacySequence, forceIndex, person);
}

void ShowKazouGuidance(int forceIndex)
{
    ShowGuidanceSequence(kKazouSequence, forceIndex);
}

void ShowAdvisorSortieGuide(int forceIndex)
{
    ShowGuidanceSequence(kSortieSequence, forceIndex);
}

void ShowFacilityMenuGuidance(int forceIndex)
{
    ShowGuidanceSequence(kFacilityMenuSequence, forceIndex);
}

void ShowResearchGuidance(int forceIndex)
{
    ShowGuidanceSequence(kResearchSequence, forceIndex);
}

void ShowMilitaryMenuGuidance(int forceIndex)
{
    ShowGuidanceSequence(kMilitaryMenuSequence, forceIndex);
}

void ShowCorpsMenuGuidance(int forceIndex, int rulerCity)
{
    // Without a valid city nothing is shown and the flag stays clear, so the guidance can still
    // appear the next time.
    if (GetCity(rulerCity) == nullptr) {
        return;
    }
    ShowGuidanceSequence(kCorpsMenuSequence, forceIndex);
}

void ShowHisakuGuidance(int forceIndex)
{
    ShowGuidanceSequence(kHisakuCommandSequence, forceIndex);
}

int IsMapGuidancePending()
{
    // True from the showing of sequence 1 until sequence 3 is shown. Sequence 2 does not end it,
    // so this and IsCityGuidancePending can both be true.
    return AdvisorOptionOn() && IsGuidanceShown(1) && !IsGuidanceShown(3) ? 1 : 0;
}

int IsCityGuidancePending()
{
    return AdvisorOptionOn() && IsGuidanceShown(2) && !IsGuidanceShown(3) ? 1 : 0;
}

int IsBuildingGuidancePending()
{
    // Applies only between sequences 3 and 4.
    if (!AdvisorOptionOn() || !IsGuidanceShown(3) || IsGuidanceShown(4)) {
        return 0;
    }
    // One staffed office in any city of the ruler's district ends the wait. With no such district
    // the list is empty and the guidance stays pending.
    for (const CCity* city : DistrictCities(GetPlayerRulerDistrict())) {
        if (HasStaffedOfficeFacility(city)) {
            return 0;
        }
    }
    return 1;
}
