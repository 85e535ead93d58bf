// The advisor over the small world of the world fixture: force 0 is the player's, ruler 0.
#include "game/advisor.h"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/game.h"
#include "game/game_options.h"
#include "game/game_ports.h"
#include "game/main_screen.h"
#include "game/main_screen_control.h"
#include "game/tests/game_fixture.h"
#include "game/tests/scripted_game_ports.h"
#include "world/adjust_param.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/game_data.h"
#include "world/house.h"
#include "world/person.h"
#include "world/person_tables.h"
#include "world/reference_tables.h"
#include "world/rules/guide_faces.h"
#include "world/rules/negotiation.h"
#include "world/rules/recruitment.h"
#include "world/tests/scripted_player_port.h"
#include "world/tests/world_fixture.h"
#include "world/world_links.h"

namespace {

// Message ids in the order they reach the player: person notices, questions and plain world
// notices all land here. Tests with several steps clear it between them, since the comparisons are
// against the whole list.
std::vector<int> s_lines;
int s_answer = 1;
// These three pointers redirect or duplicate what the scripted player hears. They own nothing;
// null means no recording, and SetUp nulls them so that a list from an earlier test is not written
// to.
std::vector<WorldNotice>* s_spokenInto = nullptr;
std::vector<int>* s_speakersInto = nullptr;
std::vector<std::string>* s_guidanceInto = nullptr;

// The player as these tests script him: every spoken line into s_lines (or into the list a test
// points at), his yes or no from s_answer; guidance lines spoken as notices unless recorded.
class CAdvisorPlayer final : public CScriptedPlayerFlow {
public:
    void ShowPersonNotice(int speaker, const WorldNotice& n) override
    {
        // While this list is set, a spoken notice goes there alone, so neither s_lines nor the
        // speaker list sees it. Questions do not pass through here and still land in s_lines.
        if (s_spokenInto != nullptr) {
            s_spokenInto->push_back(n);
            return;
        }
        // Speakers are kept for notices only. A question adds a line without a speaker, so the two
        // lists match index by index only while no question is asked.
        if (s_speakersInto != nullptr) {
            s_speakersInto->push_back(speaker);
        }
        s_lines.push_back(n.messageId);
    }
    bool AskPersonYesNo(int, const WorldNotice& n) override
    {
        s_lines.push_back(n.messageId);
        return s_answer != 0;
    }
    void ShowGuideNotice(int speaker, int, const WorldNotice& n) override
    {
        if (s_guidanceInto != nullptr) {
            s_guidanceInto->push_back(std::to_string(n.messageId));
        } else {
            // Unrecorded guidance takes the same path as any person's notice, so the redirections
            // above apply to it too.
            ShowPersonNotice(speaker, n);
        }
    }
    void EndGuidance() override
    {
        if (s_guidanceInto != nullptr) {
            s_guidanceInto->push_back("e");
        }
    }
};

// The player flow is registered by address in SetUp, so this object has static lifetime and
// outlives each fixture.
CAdvisorPlayer s_player;

// The world's notices, as the advisor's lines reach the player.
class CLinePort : public CScriptedPlayerPort {
public:
    void ShowNotice(const WorldNotice& n) override { s_lines.push_back(n.messageId); }
};

class AdvisorTest : public GameTest {
protected:
    CLinePort m_lines;
    void SetUp() override
    {
        GameTest::SetUp();
        BuildSmallWorld();
        // Added after the small world is built, and again by the test that rebuilds the world.
        // This is the aide who speaks when the ruler himself is the envoy.
        FixturePerson(kNoAdvisorId, "語", "部", kStatusFree, -1, -1, 50);
        // 0 turns the guidance on and 1 turns it off.
        GetGameOptions().SetAdvisorSetting(0);
        s_lines.clear();
        s_answer = 1;
        s_spokenInto = nullptr;
        s_speakersInto = nullptr;
        s_guidanceInto = nullptr;
        SetPlayerFlow(&s_player);
        for (int p = 448; p <= 453; ++p) {
            SetParam(p, 0); // every proposal with a threshold stays silent
        }
    }

    void TearDown() override
    {
        // The ports go back first, so the base fixture is torn down without this file's scripted
        // player registered.
        ResetGamePorts();
        GameTest::TearDown();
    }
};

TEST_F(AdvisorTest, TheBriefingRunsInTheFirstMonthOnlyAndStopsOnNo)
{
    // With the answer no, the opening question 10851 is the only line. With yes, the same question
    // is followed by remarks, so the front of the list stays 10851 and the back is the closing
    // remark.
    s_answer = 0;
    RunAdvisorBriefing(fixture::kPlayerForce);
    EXPECT_EQ(s_lines, std::vector<int>({10851}));
    s_lines.clear();
    s_answer = 1;
    RunAdvisorBriefing(fixture::kPlayerForce);
    ASSERT_GE(s_lines.size(), 2u);
    EXPECT_EQ(s_lines.front(), 10851);
    EXPECT_EQ(s_lines.back(), 10863) << "no force holds 8 cities";
    s_lines.clear();
    // One elapsed month is enough to silence the briefing, even its question.
    GetGameData()->SetElapsedMonths(1);
    RunAdvisorBriefing(fixture::kPlayerForce);
    EXPECT_TRUE(s_lines.empty());
    RunAdvisorBriefing(fixture::kForceB); // not the player's
    EXPECT_TRUE(s_lines.empty());
}

std::vector<WorldNotice> s_spoken; // the briefing's lines with their arguments

// The briefing's lines of the given messages, in order.
std::vector<int> SpokenAmong(std::initializer_list<int> ids)
{
    std::vector<int> out;
    for (const WorldNotice& n : s_spoken) {
        if (std::find(ids.begin(), ids.end(), n.messageId) != ids.end()) {
            out.push_back(n.messageId);
        }
    }
    return out;
}

// Relies on s_answer being 1, as SetUp leaves it, because a no would end the briefing at its
// question. The question itself goes to s_lines, so s_spoken holds only the remarks, complete with
// their objects and numbers.
void RunBriefingRecorded()
{
    s_spoken.clear();
    s_spokenInto = &s_spoken;
    RunAdvisorBriefing(fixture::kPlayerForce);
    s_spokenInto = nullptr;
}

TEST_F(AdvisorTest, TheBriefingsRankRemarkFollowsTheRankAndTheDynasty)
{
    struct Case {
        int rank, kingdom, emperor;
        int message; // -1: no remark
    };
    // Ranks 1 and 56 both give 10854 while 57 gives nothing, which pins the upper end of that
    // range. Kingdom 36 brings 10857 for rank 5 with emperor 40, but rank 69 without an emperor
    // still gets 10855.
    constexpr Case kCases[] = {
        {0, 0, -1, -1},     {1, 0, -1, 10854},  {56, 0, -1, 10854},  {57, 0, -1, -1}, {69, 0, -1, 10855},
        {-1, 0, -1, 10856}, {5, 36, 40, 10857}, {69, 36, -1, 10855}, {0, 36, 40, -1}, // no rank, no remark, whatever
                                                                                      // the dynasty
    };
    for (const Case& c : kCases) {
        GetPerson(0)->SetRankField(c.rank);
        GetForce(0)->SetKingdom(c.kingdom);
        GetGameData()->SetEmperorId(c.emperor);
        RunBriefingRecorded();
        EXPECT_EQ(SpokenAmong({10854, 10855, 10856, 10857}),
                  c.message == -1 ? std::vector<int>() : std::vector<int>({c.message}))
            << "rank " << c.rank << " kingdom " << c.kingdom;
    }
}

TEST_F(AdvisorTest, TheBriefingsGoldRemarkComesBelowTheThreshold)
{
    // Read from the fixture rather than fixed, so the threshold can be placed exactly on it. The
    // comparison is strict: a threshold equal to the balance brings no remark, and one unit higher
    // brings it.
    const int balance = GetForce(0)->GetGoldBalance();
    SetParam(374, balance);
    RunBriefingRecorded();
    EXPECT_TRUE(SpokenAmong({10852, 10853}).empty()) << "a balance at the threshold";
    SetParam(374, balance + 1);
    RunBriefingRecorded();
    const int expected = balance < 0 ? 10853 : 10852;
    ASSERT_EQ(SpokenAmong({10852, 10853}), std::vector<int>({expected}));
    for (const WorldNotice& n : s_spoken) {
        if (n.messageId == expected) {
            ASSERT_GE(n.numberCount, 1);
            // The amount is passed without its sign, because the message id already tells debt
            // from credit: a balance of -300 would arrive as 300 with message 10853.
            EXPECT_EQ(n.numbers[0], balance < 0 ? -balance : balance);
        }
    }
}

TEST_F(AdvisorTest, TheBriefingsLastRemarkFollowsTheCoalitionAndTheCityCounts)
{
    // The player holds cities 0-2 and force B city 3; more cities come from index 6 on.
    struct Case {
        int playerExtra, forceBExtra;
        bool coalitionMember, coalitionAgainstPlayer;
        int message;
    };
    // The extras bring one side to 8 cities: 3 + 5 for the player, 1 + 7 for force B. One extra
    // city lifts the player from 3 to 4 and turns 10862 into 10861. The last two rows repeat
    // earlier counts with a coalition, whose remark 10859 takes precedence over 10860 and 10862.
    constexpr Case kCases[] = {
        {0, 0, false, false, 10863}, // nobody holds 8
        {5, 0, false, false, 10860}, // the player holds the most
        {0, 7, false, false, 10862}, // force B larger, the player below 4
        {1, 7, false, false, 10861}, // force B larger, the player at 4
        {5, 0, true, false, 10859},  {0, 7, false, true, 10859},
    };
    for (const Case& c : kCases) {
        // Each case starts from a new world, since the cities added by the case before would
        // otherwise count too. The aide has to be added again with it.
        BuildSmallWorld();
        FixturePerson(kNoAdvisorId, "語", "部", kStatusFree, -1, -1, 50);
        GetGameData()->SetScenarioNumber(3);
        int next = 6;
        for (int i = 0; i < c.playerExtra; ++i) {
            FixtureCity(next++, 0, "新田");
        }
        for (int i = 0; i < c.forceBExtra; ++i) {
            // The second argument is a district, not a force: district 2 belongs to force B, which
            // is force 1, while force 2 is force C.
            FixtureCity(next++, 2, "新田");
        }
        GetForce(0)->SetAllianceMonths(2, 12); // force C is the player's ally
        GetForce(0)->SetCoalitionMember(c.coalitionMember);
        // The first four cases also set target 1 and still get no coalition remark. A target other
        // than the player matters only when the player is a member.
        GetGameData()->SetCoalitionTarget(c.coalitionAgainstPlayer ? 0 : 1);
        RebuildWorldLinks();
        RunBriefingRecorded();
        ASSERT_FALSE(s_spoken.empty());
        const WorldNotice& last = s_spoken.back();
        EXPECT_EQ(last.messageId, c.message) << "player +" << c.playerExtra << " B +" << c.forceBExtra;
        if (c.message == 10861 || c.message == 10862) {
            ASSERT_EQ(last.objectCount, 4);
            EXPECT_EQ(last.objects[2], GetForce(2)) << "the first ally";
            EXPECT_EQ(last.objects[3], GetForce(1)) << "the largest force";
            ASSERT_EQ(last.numberCount, 2);
            // The same 3 is expected for 10861 and 10862, although the player holds 4 cities in
            // one and 3 in the other, so it is not his city count.
            EXPECT_EQ(last.numbers[0], 3);
            EXPECT_EQ(last.numbers[1], 1);
        }
        if (c.message == 10859) {
            ASSERT_EQ(last.objectCount, 3);
            EXPECT_EQ(last.objects[2], GetForce(c.coalitionAgainstPlayer ? 0 : 1));
        }
    }
}

TEST_F(AdvisorTest, AProposalRestsSixMonthsAndNothingIsProposedInMonthZero)
{
    SetParam(448, 1'000'000); // the district's food is short
    SetParam(449, 1'000'000);
    // A proposal is silent until its stored month is reached, so 1000 mutes it for the whole test.
    // The other tests use the same value for the same purpose.
    SetProposalMonth(2, 1000); // the fixture's district budgets are short too: not this time
    RunAdvisorProposals(fixture::kPlayerForce);
    EXPECT_TRUE(s_lines.empty()) << "month 0";
    GetGameData()->SetElapsedMonths(10);
    RunAdvisorProposals(fixture::kPlayerForce);
    EXPECT_EQ(s_lines, std::vector<int>({10883}));
    // Month 10 plus a rest of 6. The stored value is the first month in which the proposal may
    // speak again, so month 15 is silent and month 16 is not.
    EXPECT_EQ(GetProposalMonth(3), 16);
    for (int month : {15, 16}) {
        s_lines.clear();
        GetGameData()->SetElapsedMonths(month);
        RunAdvisorProposals(fixture::kPlayerForce);
        EXPECT_EQ(!s_lines.empty(), month == 16) << "month " << month;
    }
}

TEST_F(AdvisorTest, OnlyTheFirstEligibleProposalSpeaks)
{
    // Month 0 would silence every proposal, so one month must have passed before the count of
    // lines means anything.
    GetGameData()->SetElapsedMonths(1);
    GetDistrict(0)->SetGold(0);
    // Several thresholds are raised far out of reach and the gold is gone, so more than one
    // proposal has a reason to speak. The single line shows that the run stops at the first.
    SetParam(448, 1'000'000);
    SetParam(449, 1'000'000);
    SetParam(451, 1'000'000);
    SetParam(452, 1'000'000);
    RunAdvisorProposals(fixture::kPlayerForce);
    ASSERT_EQ(s_lines.size(), 1u);
}

TEST_F(AdvisorTest, AnUnownedItemInADistrictCityBringsTheItemSearchProposal)
{
    GetGameData()->SetElapsedMonths(4);
    SetProposalMonth(2, 1000); // the fixture's district budgets are short
    SetProposalMonth(6, 1000);
    RunAdvisorProposals(fixture::kPlayerForce);
    EXPECT_TRUE(s_lines.empty()) << "no officer with the skill";
    GetPerson(2)->SetSkill(1, 5);
    CItem* item = GetItem(7);
    item->SetIndex(7);
    item->SetName("翠玉");
    // Holder and owner force -1 leave the item to nobody, and city 1 lies in the ruler's district.
    // State and index are set as well because the table entry is filled by hand.
    item->SetHolder(-1);
    item->SetOwnerForce(-1);
    item->SetCityIndex(1);
    item->SetState(0);
    RunAdvisorProposals(fixture::kPlayerForce);
    EXPECT_EQ(s_lines, std::vector<int>({10867}));
    // Proposal 13 remembers the city, 1, and not the item, 7. Its rest is six months: 4 + 6 = 10.
    EXPECT_EQ(GetProposalLastObject(13), 1);
    EXPECT_EQ(GetProposalMonth(13), 10);
}

TEST_F(AdvisorTest, AnAffordableTechnologyBringsTheResearchProposalEighteenMonthsApart)
{
    for (int p = 1; p <= 13; ++p) {
        // Leaves proposal 11 alone able to speak, so an empty list means that the research itself
        // was turned down.
        SetProposalMonth(p, p == 11 ? 0 : 1000);
    }
    GetHouseDesign(25)->SetKind(5);
    for (int slot : {0, 1}) {
        // Houses lie in one flat table with a fixed number of slots per city, so city 1's first
        // two are found at 1 * kHouseSlotsPerCity + 0 and + 1.
        GetHouse(1 * kHouseSlotsPerCity + slot)->SetDesign(25);
        GetHouse(1 * kHouseSlotsPerCity + slot)->SetState(1);
    }
    GetCity(1)->SetHouseSlotCount(2);
    CTechnology* technology = GetTechnologyTable()->GetTechnology(3);
    technology->SetValid(true);
    // The entry is made valid and every requirement is set to -1, meaning none, so that gold is
    // the only condition left to test.
    technology->SetRequirementAbility(0, -1);
    technology->SetRequirementAbility(1, -1);
    technology->SetRequiredHeika(-1);
    GetForce(fixture::kPlayerForce)->SetTechnologyCap(3, 2);
    SetParam(300, 1000);
    // Asked of the city after parameter 300 is set, so the test holds no price of its own. With
    // cost + 4,999 gold, 4,999 would remain and the proposal is silent; with cost + 5,000 it
    // speaks.
    const int cost = GetCity(1)->GetResearchCost(3);
    GetDistrict(0)->SetGold(cost + 5000 - 1);
    GetGameData()->SetElapsedMonths(12);
    RunAdvisorProposals(fixture::kPlayerForce);
    EXPECT_TRUE(s_lines.empty()) << "the research would leave less than 5,000";
    GetDistrict(0)->SetGold(cost + 5000);
    RunAdvisorProposals(fixture::kPlayerForce);
    EXPECT_EQ(s_lines, std::vector<int>({10870}));
    // Research rests 18 months instead of the usual 6: 12 + 18 = 30.
    EXPECT_EQ(GetProposalMonth(11), 30);
}

TEST_F(AdvisorTest, AWeakOrThreatenedFrontCityBringsTheDefenceProposal)
{
    // City 5 joins force B: city 1 of the ruler's district is on its front line.
    GetCity(5)->SetDistrict(2);
    // The officers move with the city so that force B has people there. The links are rebuilt
    // afterwards because district and location were both changed directly.
    for (int id : {10, 11}) {
        GetPerson(id)->SetLocation(5);
    }
    RebuildWorldLinks();
    GetGameData()->SetElapsedMonths(3);
    GetDistrict(0)->SetFood(100'000);
    GetDistrict(2)->SetFood(100'000);
    SetParam(286, 10);
    SetParam(429, 100'000);
    SetParam(428, 100);
    struct DefenceCase {
        int troops, neighbourTroops, message;
    };
    constexpr DefenceCase kCases[] = {
        {500, 60'000, 10886},    // fewer troops than 1000
        {50'000, 60'000, 10888}, // a hostile neighbour as strong as the city
        {50'000, 20'000, 0},     // nothing to fear
    };
    for (const DefenceCase& c : kCases) {
        s_lines.clear();
        // The proposal of the case before would rest until month 9 while the game stays in month
        // 3, so its month is cleared. The remembered city is not, and city 1 is still proposed
        // twice running: unlike proposals 7 and 12, this one may repeat its city.
        SetProposalMonth(1, 0);
        SetProposalMonth(2, 1000); // the fixture's district budgets are short: not this time
        SetProposalMonth(6, 1000);
        GetCity(1)->SetTroops(c.troops);
        GetCity(5)->SetTroops(c.neighbourTroops);
        RunAdvisorProposals(fixture::kPlayerForce);
        if (c.message == 0) {
            EXPECT_TRUE(s_lines.empty()) << "troops " << c.troops;
        } else {
            EXPECT_EQ(s_lines, std::vector<int>({c.message})) << "troops " << c.troops;
            EXPECT_EQ(GetProposalLastObject(1), 1);
        }
    }
}

TEST_F(AdvisorTest, AWeakHostileNeighbourOfAStrongFrontCityBringsTheAttackProposal)
{
    GetCity(5)->SetDistrict(2);
    for (int id : {4, 5, 6}) {
        // Three serving officers of force 0 in city 1, added before the links are rebuilt so that
        // the city counts them.
        FixturePerson(id, "攻", "手", kStatusServing, 0, 1, 60);
    }
    RebuildWorldLinks();
    GetGameData()->SetElapsedMonths(3);
    GetDistrict(0)->SetFood(100'000);
    SetParam(286, 10);
    GetCity(1)->SetTroops(30'000);
    GetCity(5)->SetTroops(500);
    SetProposalMonth(2, 1000);
    SetProposalMonth(6, 1000);
    RunAdvisorProposals(fixture::kPlayerForce);
    EXPECT_EQ(s_lines, std::vector<int>({10869}));
    // The remembered object is the city to attack, 5, not city 1 from which the attack would
    // start.
    EXPECT_EQ(GetProposalLastObject(7), 5);
    // The city just proposed is not proposed again.
    s_lines.clear();
    // Clearing the rest leaves the remembered city as the only thing that can silence the second
    // run.
    SetProposalMonth(7, 0);
    RunAdvisorProposals(fixture::kPlayerForce);
    EXPECT_TRUE(s_lines.empty());
}

TEST_F(AdvisorTest, ProposalStateIsClampedWhenStored)
{
    // Out-of-range values are cut to the nearest end instead of being refused or wrapped: 40,000
    // becomes 32,767, -5 becomes 0, person 5000 becomes 1499 and city 77 becomes 39. For proposal
    // 8's person, -1 is kept and means nobody.
    SetProposalMonth(10, 40'000);
    EXPECT_EQ(GetProposalMonth(10), 32767);
    SetProposalMonth(2, -5);
    EXPECT_EQ(GetProposalMonth(2), 0);
    SetProposal8Person(-1);
    EXPECT_EQ(GetProposalLastObject(8), -1);
    SetProposal8Person(5000);
    EXPECT_EQ(GetProposalLastObject(8), 1499);
    SetProposalLastObject(7, 77);
    EXPECT_EQ(GetProposalLastObject(7), 39);
    SetProposal8Month(9);
    SetProposal1Month(1);
    EXPECT_EQ(GetProposalMonth(8), 9);
    EXPECT_EQ(GetProposalLastObject(8), 1499) << "the neighbouring field is kept";
    EXPECT_EQ(GetProposalMonth(1), 1);
}

TEST_F(AdvisorTest, AGuidanceSequenceIsShownOnceAndOnlyWithTheOptionOn)
{
    // A sequence suppressed by the option must not be marked as shown, otherwise it would stay
    // silent after the option is turned back on below.
    GetGameOptions().SetAdvisorSetting(1);
    ShowGuidanceSequence(3, fixture::kPlayerForce);
    EXPECT_TRUE(s_lines.empty());
    GetGameOptions().SetAdvisorSetting(0);
    ShowGuidanceSequence(3, fixture::kPlayerForce);
    EXPECT_EQ(s_lines, std::vector<int>({10982, 10983, 10984}));
    EXPECT_EQ(IsGuidanceShown(3), 1);
    s_lines.clear();
    ShowGuidanceSequence(3, fixture::kPlayerForce);
    EXPECT_TRUE(s_lines.empty());
    // Uses sequence 1, not yet shown, so the silence can only come from the force and not from the
    // once-only flag.
    ShowGuidanceSequence(1, fixture::kForceB);
    EXPECT_TRUE(s_lines.empty()) << "only for the player's force";
}

TEST_F(AdvisorTest, AGuidanceSequenceDimsTheScreenOnceBeforeItsFirstLineAndEndsTheDimAfterItsLast)
{
    // "b": the dim begun (level 128, 1000 ms, under the guide picture), "w": the window opened,
    // a number: a line, "e": the guide ended.
    static std::vector<std::string> s_steps;
    // A local class cannot use the automatic variables of its enclosing function, so the list is
    // static. It therefore outlives a run and has to be emptied here.
    s_steps.clear();
    class CGuidePort : public CScriptedPlayerPort {
    public:
        bool HasTopScreen() override { return true; }
        void BeginScreenEffect(int kind, int level, uint32_t ms, uint32_t priority) override
        {
            // A call with wrong arguments is recorded as "b?" instead of being dropped, so the
            // comparison shows that the dim came but with other values.
            s_steps.push_back(kind == 0 && level == 128 && ms == 1000 && priority == 0x10000ffeu ? "b" : "b?");
        }
        void BeginGuideMessage(uint32_t) override { s_steps.push_back("w"); }
    } guide;
    // Sends the spoken lines into the same list as the port's calls. Only a shared list can prove
    // that the dim and the window come before the first line and the end after the last.
    s_guidanceInto = &s_steps;
    ShowGuidanceSequence(3, fixture::kPlayerForce);
    s_guidanceInto = nullptr;
    EXPECT_EQ(s_steps, std::vector<std::string>({"b", "w", "10982", "10983", "10984", "e"}));
}

TEST_F(AdvisorTest, TheMarkersFollowTheFlagsAndTheOption)
{
    // Sequence 1 puts the mark on the map, and showing sequence 3 moves it on to the buildings.
    // Sequence 2 is never shown here, so the city's mark stays off throughout.
    ShowGuidanceSequence(1, fixture::kPlayerForce);
    EXPECT_EQ(IsMapGuidancePending(), 1);
    EXPECT_EQ(IsCityGuidancePending(), 0);
    GetGameOptions().SetAdvisorSetting(1);
    EXPECT_EQ(IsMapGuidancePending(), 0) << "the option hides the markers";
    GetGameOptions().SetAdvisorSetting(0);
    ShowGuidanceSequence(3, fixture::kPlayerForce);
    EXPECT_EQ(IsMapGuidancePending(), 0);
    EXPECT_EQ(IsBuildingGuidancePending(), 1);
}

TEST_F(AdvisorTest, TheClosingSequenceFollowsTheLastOfItsPrerequisites)
{
    // Sequences 7, 8, 9 and 12 are left out on purpose: the closing sequence 15 does not wait for
    // them. After this loop only 14 is missing.
    for (int sequence : {1, 2, 3, 4, 5, 6, 10, 11, 13}) {
        ShowGuidanceSequence(sequence, fixture::kPlayerForce);
    }
    EXPECT_EQ(IsGuidanceShown(15), 0);
    s_lines.clear();
    ShowGuidanceSequence(14, fixture::kPlayerForce);
    // A single call speaks the lines of sequence 14 and then those of the closing sequence, which
    // has no call of its own here.
    EXPECT_EQ(s_lines, std::vector<int>({11018, 11019, 11013, 11014, 11015}));
    EXPECT_EQ(IsGuidanceShown(15), 1);
}

TEST_F(AdvisorTest, TheCommandsGuidanceIsSpokenOnceEachTheDiplomacysByTheEnvoyOrTheAide)
{
    static std::vector<int> s_speakers;
    s_speakers.clear();
    s_speakersInto = &s_speakers;
    const int advisor = GetForceAdvisorId(fixture::kPlayerForce);
    ShowKazouGuidance(fixture::kPlayerForce);
    ShowKazouGuidance(fixture::kPlayerForce);
    EXPECT_EQ(s_lines, std::vector<int>({11005, 11006, 11007})) << "once a game";
    // Two calls but only three speakers, so the second call said nothing at all. All three lines
    // come from the advisor.
    EXPECT_EQ(s_speakers, std::vector<int>(3, advisor));
    s_lines.clear();
    ShowAdvisorSortieGuide(fixture::kForceB);
    EXPECT_TRUE(s_lines.empty()) << "only for the player's force";
    ShowAdvisorSortieGuide(fixture::kPlayerForce);
    EXPECT_EQ(s_lines, std::vector<int>({11009, 11010, 11011, 11012}));

    // The ruler as envoy: the aide speaks; an officer of the force speaks himself.
    s_lines.clear();
    s_speakers.clear();
    ShowDiplomacyGuidance(0, fixture::kPlayerForce);
    EXPECT_EQ(s_lines, std::vector<int>({11001, 11002, 11003}));
    EXPECT_EQ(s_speakers, std::vector<int>(3, kNoAdvisorId));
    ShowDiplomacyGuidance(-1, fixture::kPlayerForce);
    EXPECT_EQ(s_lines.size(), 3u) << "once a game";
    // Word 76 of the game block holds the once-a-game mark of this guidance. Clearing it lets the
    // lines be spoken again, this time with envoy -1, which stands for no envoy.
    GetGameData()->Game().SetWord(76, 0);
    s_speakers.clear();
    ShowDiplomacyGuidance(-1, fixture::kPlayerForce);
    EXPECT_EQ(s_speakers, std::vector<int>(3, advisor)) << "no envoy: the advisor";
}

TEST_F(AdvisorTest, TheMenusAndCommandsGuidanceShowsItsSequenceOnceForThePlayersForceOnly)
{
    const int rulerCity = GetLivingPersonCityIndex(GetForce(fixture::kPlayerForce)->GetRulerId());
    ASSERT_NE(GetCity(rulerCity), nullptr);
    struct Case {
        const char* name;
        // Gives functions with different parameters one shape. The lambdas capture nothing, so
        // they convert to plain function pointers; only the corps menu's uses the ruler's city.
        void (*show)(int force, int rulerCity);
        int sequence;
        std::vector<int> lines;
    };
    const Case cases[] = {
        {"facility menu", [](int f, int) { ShowFacilityMenuGuidance(f); }, 3, {10982, 10983, 10984}},
        {"military menu", [](int f, int) { ShowMilitaryMenuGuidance(f); }, 5, {10989, 10990, 10991, 10992}},
        {"corps menu", [](int f, int c) { ShowCorpsMenuGuidance(f, c); }, 6, {10993, 10994, 10995, 10996}},
        {"secret strategies", [](int f, int) { ShowHisakuGuidance(f); }, 8, {11000}},
        {"research", [](int f, int) { ShowResearchGuidance(f); }, 11, {11008}},
    };
    for (const Case& c : cases) {
        s_lines.clear();
        // Force B goes first because its call must also leave the once-a-game mark unset. If it
        // used the mark up, the player's call below would be silent.
        c.show(fixture::kForceB, rulerCity);
        EXPECT_TRUE(s_lines.empty()) << c.name << ": only for the player's force";
        c.show(fixture::kPlayerForce, rulerCity);
        EXPECT_EQ(s_lines, c.lines) << c.name;
        EXPECT_EQ(IsGuidanceShown(c.sequence), 1) << c.name;
        s_lines.clear();
        c.show(fixture::kPlayerForce, rulerCity);
        EXPECT_TRUE(s_lines.empty()) << c.name << ": once a game";
    }
    // Clears the mark of the corps menu's guidance, so the silence that follows comes from the
    // missing city, -1, and not from having been shown before.
    GetGameData()->Game().SetWord(73, 0);
    ShowCorpsMenuGuidance(fixture::kPlayerForce, -1);
    EXPECT_TRUE(s_lines.empty()) << "the corps menu's guidance needs the ruler's city";
}

// The facility menu's guidance ends the guide marks of the map and the city screen, and with the
// research's the closing sequence can follow: every one it waits for has a caller.
TEST_F(AdvisorTest, TheFacilityMenusAndTheResearchsGuidanceLeadToTheClosingSequence)
{
    for (int sequence : {1, 2}) {
        ShowGuidanceSequence(sequence, fixture::kPlayerForce);
    }
    EXPECT_EQ(IsCityGuidancePending(), 1);
    ShowFacilityMenuGuidance(fixture::kPlayerForce);
    EXPECT_EQ(IsMapGuidancePending(), 0);
    EXPECT_EQ(IsCityGuidancePending(), 0);
    // Together with 1, 2 and the facility menu's sequence 3, this leaves only the research's
    // sequence 11 outstanding, so the closing sequence has to appear exactly at the next call.
    for (int sequence : {4, 5, 6, 10, 13, 14}) {
        ShowGuidanceSequence(sequence, fixture::kPlayerForce);
    }
    EXPECT_EQ(IsGuidanceShown(15), 0);
    ShowResearchGuidance(fixture::kPlayerForce);
    EXPECT_EQ(IsGuidanceShown(15), 1);
}

// The main screen's own loop: a city screen of the ruler's corps brings the city screen's guidance,
// a secret strategy shown on the map the secret strategies' one.
TEST_F(AdvisorTest, TheMainScreenLoopShowsTheCityScreensAndTheShownStrategysGuidance)
{
    const int rulerCity = GetLivingPersonCityIndex(GetForce(fixture::kPlayerForce)->GetRulerId());
    ASSERT_NE(GetCity(rulerCity), nullptr);
    ASSERT_TRUE(GetCity(rulerCity)->GetDistrict()->IsPlayerRulerDistrict());
    CScriptedMainScreen screen;
    SetMainScreen(&screen);
    // The loop must start on a city other than the ruler's; otherwise the first result would name
    // the city already shown and not open its city screen.
    const int other = rulerCity == 0 ? 1 : 0;
    MainScreenResult toCity;
    toCity.targetCity = rulerCity; // another city than the one shown: its city screen
    MainScreenResult strategyShown;
    strategyShown.targetCity = rulerCity; // the same city again, back to the map with a strategy
    strategyShown.hisakuToShow = 0;
    MainScreenResult endTurn; // -1: the turn ends
    // The scripted screen's results in the order the loop takes them: into the city, back to the
    // map with strategy 0, then the default result that ends the turn and with it the loop.
    screen.results = {toCity, strategyShown, endTurn};
    MainScreenHolder holder;
    ASSERT_TRUE(CreateMainScreen(&holder, 0, other, 1));
    RunMainScreen(other, &holder);
    EXPECT_EQ(IsGuidanceShown(2), 1) << "the city screen's";
    EXPECT_EQ(IsGuidanceShown(7), 1) << "the shown strategy's";
    // Searched for rather than compared with a whole list, because the test makes no claim about
    // what else the loop speaks.
    EXPECT_NE(std::find(s_lines.begin(), s_lines.end(), 10975), s_lines.end());
    EXPECT_NE(std::find(s_lines.begin(), s_lines.end(), 10997), s_lines.end());
    DestroyMainScreen(&holder);
    // The scripted screen is a local object, so its registration is removed before it goes out of
    // scope, and after the holder has been destroyed through it.
    SetMainScreen(nullptr);
}

TEST_F(AdvisorTest, WithoutARulerOrAnAdvisorNothingIsShown)
{
    // A person without surname and given name does not count as present, so emptying both takes
    // the ruler away without touching the force.
    GetPerson(0)->SetSurname("");
    GetPerson(0)->SetGivenName("");
    RunAdvisorBriefing(fixture::kPlayerForce);
    ShowGuidanceSequence(3, fixture::kPlayerForce);
    EXPECT_TRUE(s_lines.empty());
}

} // namespace

namespace {

// Only proposal p may speak.
void OnlyProposal(int p)
{
    for (int q = 1; q <= kProposalCount; ++q) {
        // Month 1000 lies beyond any month these tests reach. Proposal p gets 0, which also ends a
        // rest left by the case before. The remembered objects are not touched; a test that
        // depends on one sets it itself.
        SetProposalMonth(q, q == p ? 0 : 1000);
    }
}

std::vector<int> s_aiPlans;
std::vector<int> s_codesSeen;

// The strategy AI's choice of plans: the test's list, the codes it was given kept.
class CPlanChoosingAi final : public CScriptedStrategyFlow {
public:
    int ChooseHisakuTargets(int, const int* codes, int* list) override
    {
        // Copies exactly 20 codes, which matches the table count of 20 set by the test using this
        // class; a smaller table would need a smaller copy.
        s_codesSeen.assign(codes, codes + 20);
        for (size_t i = 0; i < s_aiPlans.size(); ++i) {
            list[i] = s_aiPlans[i];
        }
        // The number of entries written to the list; 0 means that no plan was chosen.
        return int(s_aiPlans.size());
    }
};

} // namespace

// Proposal 6: a force less famous than ours, beside troops of ours that outweigh it, which would
// yield to our ruler as envoy and is not the one proposed last.
TEST_F(AdvisorTest, AWeakerForceBesideUsThatWouldYieldBringsTheSurrenderProposal)
{
    struct SurrenderCase {
        int theirFame;
        int ourTroopsBeside; // city 2, beside force 1's city 3 (1,000 troops: 5,000 x 5 are needed)
        int ceasefire;
        int lastProposed;
        bool proposed;
        const char* why;
    };
    // The first row meets every condition and each later row breaks one of them. Its last proposed
    // force is 0, the player himself, so it cannot be mistaken for force B.
    constexpr SurrenderCase kCases[] = {
        {0, 30'000, 0, 0, true, "less famous, outweighed, no pact"},
        {6000, 30'000, 0, 0, false, "as famous as we are or more"},
        {0, 20'000, 0, 0, false, "our troops beside it fall short of 25,000"},
        {0, 30'000, 3, 0, false, "a ceasefire stands between us"},
        {0, 30'000, 0, 1, false, "the force proposed last"},
    };
    GetForce(fixture::kPlayerForce)->SetFameBase(5000);
    GetCity(3)->SetTroops(1000);
    for (const SurrenderCase& c : kCases) {
        SCOPED_TRACE(c.why);
        s_lines.clear();
        OnlyProposal(6);
        SetProposalLastObject(6, c.lastProposed);
        GetGameData()->SetElapsedMonths(3);
        GetForce(fixture::kForceB)->SetFameBase(c.theirFame);
        GetCity(2)->SetTroops(c.ourTroopsBeside);
        GetForce(fixture::kPlayerForce)->SetCeasefireMonths(fixture::kForceB, c.ceasefire);
        // Each force keeps its own count of ceasefire months for the other, so both sides are set
        // to keep the pact consistent.
        GetForce(fixture::kForceB)->SetCeasefireMonths(fixture::kPlayerForce, c.ceasefire);
        // Checked in every case, the refused ones included: force B would always yield, so a
        // silent case is not explained by its unwillingness.
        ASSERT_EQ(CalcSurrenderAcceptance(0, fixture::kForceB), 100);
        RunAdvisorProposals(fixture::kPlayerForce);
        EXPECT_EQ(s_lines == std::vector<int>({10864}), c.proposed);
        // A proposal that stays silent leaves both its remembered force and its month as they
        // were. One that speaks stores force B and rests until 3 + 6 = 9.
        EXPECT_EQ(GetProposalLastObject(6), c.proposed ? fixture::kForceB : c.lastProposed);
        EXPECT_EQ(GetProposalMonth(6), c.proposed ? 9 : 0);
    }
}

TEST_F(AdvisorTest, AnAbleEnemyOfficerNextDoorBringsTheRecruitProposal)
{
    // The link makes city 3, and with it officer 11, a neighbour of the ruler's district; the
    // links are rebuilt at once so that the border is known.
    FixtureLink(1, 3); // city 3 of force 1 borders the ruler's district
    RebuildWorldLinks();
    SetParam(2, 100'000); // the district earns well above its salaries
    SetParam(285, 1);
    GetPerson(11)->SetBaseLeadership(75); // desirable
    GetPerson(11)->SetLikedId(0, 0);      // likes our ruler: the best recruit score
    struct RecruitCase {
        int loyalty;
        int leadership;
        int income;
        bool proposed;
        const char* why;
    };
    // Each row after the first changes one value of it: loyalty from 80 to 100, leadership from 75
    // to 40, or the income parameter from 100,000 to 0.
    constexpr RecruitCase kCases[] = {
        {80, 75, 100'000, true, "able, wavering and fond of our ruler"},
        {100, 75, 100'000, false, "loyalty above 99"},
        {80, 40, 100'000, false, "not worth having"},
        {80, 75, 0, false, "the district's balance is not above 1,000"},
    };
    for (const RecruitCase& c : kCases) {
        s_lines.clear();
        OnlyProposal(9);
        GetGameData()->SetElapsedMonths(3);
        GetPerson(11)->SetLoyalty(c.loyalty);
        GetPerson(11)->SetBaseLeadership(c.leadership);
        SetParam(2, c.income);
        RunAdvisorProposals(fixture::kPlayerForce);
        EXPECT_EQ(s_lines == std::vector<int>({10865}), c.proposed) << c.why;
        if (c.proposed) {
            EXPECT_EQ(GetProposalLastObject(9), 11) << c.why;
        }
    }
}

TEST_F(AdvisorTest, UndiscoveredTalentInADistrictCityBringsTheSearchProposalOncePerCity)
{
    FixturePerson(41, "隠", "者", kStatusUndiscovered, -1, 1, 85);
    GetPerson(41)->SetLikedId(0, 0);
    RebuildWorldLinks();
    for (int p : {0, 2, 3}) {
        // Three people get 600, but the ruler's share is not paid, so the district pays 2 * 600 =
        // 1,200, above the limit of 1,000.
        GetPerson(p)->SetSalary(600); // the district pays 1,200 a month (the ruler draws none)
    }
    OnlyProposal(12);
    GetGameData()->SetElapsedMonths(3);
    RunAdvisorProposals(fixture::kPlayerForce);
    EXPECT_EQ(s_lines, std::vector<int>({10866}));
    EXPECT_EQ(GetProposalLastObject(12), 1);
    EXPECT_EQ(GetProposalMonth(12), 9);

    s_lines.clear();
    // Ends the rest until month 9, leaving the remembered city 1 as the reason for silence.
    OnlyProposal(12);
    RunAdvisorProposals(fixture::kPlayerForce);
    EXPECT_TRUE(s_lines.empty()) << "the city proposed last is not proposed again";

    // Forgets city 1, and the month is still 0 because the run before was silent. Only the
    // salaries, now 0, can hold the proposal back.
    SetProposalLastObject(12, 0);
    for (int p : {0, 2, 3}) {
        GetPerson(p)->SetSalary(0);
    }
    RunAdvisorProposals(fixture::kPlayerForce);
    EXPECT_TRUE(s_lines.empty()) << "a district paying at most 1,000 is not asked to search";
}

TEST_F(AdvisorTest, TheComputersPlanChoiceBringsTheSecretPlanProposal)
{
    GetHisakuTable()->SetCount(20);
    for (int h = 0; h < 20; ++h) {
        CRecordView record(GetHisakuTable()->RecordBytes(h));
        record.SetWord(0, uint32_t(h));
        record.SetWord(1, 1);
        record.SetWord(18, 0xFFFFFFFFu);
        record.SetWord(19, 0xFFFFFFFFu);
        record.SetWord(20, 0xFFFFFFFFu);
        record.SetBits(21, 0, 5, 1);
        // Plan 19 costs more than the 20,000 gold of the cases, and the others cost 1,000, so
        // exactly one plan is out of reach.
        GetHisakuTable()->GetHisaku(h)->SetCost(h == 19 ? 30'000 : 1000);
    }
    static CPlanChoosingAi s_ai;
    SetStrategyFlow(&s_ai);
    struct PlanCase {
        int month;
        int gold;
        std::vector<int> plans;
        int held;
        bool proposed;
        const char* why;
    };
    // Month 11 and 14,999 gold each lie one below their limits. In the row naming plan 19, the
    // scripted choice returns it although its code rules it out, so the advisor has to turn it
    // down itself.
    const PlanCase kCases[] = {
        {12, 20'000, {4}, 0, true, "one plan named"},
        {12, 20'000, {4, 7, 9}, 0, true, "at most two are named"},
        {11, 20'000, {4}, 0, false, "not before month 12"},
        {12, 14'999, {4}, 0, false, "below 15,000 gold"},
        {12, 20'000, {19}, 0, false, "the plan costs more than the district holds"},
        {12, 20'000, {}, 0, false, "the computer names none"},
        {12, 20'000, {4}, 3, false, "three plans held"},
    };
    for (const PlanCase& c : kCases) {
        s_lines.clear();
        OnlyProposal(10);
        GetGameData()->SetElapsedMonths(c.month);
        GetDistrict(0)->SetGold(c.gold);
        s_aiPlans = c.plans;
        for (int s = 0; s < 3; ++s) {
            // Fills the first slots with plans 10, 11 and 12 and empties the rest with -1. Every
            // slot is written in each case, so none keeps a plan from the case before.
            GetForce(0)->SetHisakuSlot(s, s < c.held ? 10 + s : -1);
        }
        RunAdvisorProposals(fixture::kPlayerForce);
        EXPECT_EQ(s_lines == std::vector<int>({10873}), c.proposed) << c.why;
        if (c.proposed) {
            EXPECT_EQ(GetProposalMonth(10), c.month + 18) << c.why;
            ASSERT_EQ(s_codesSeen.size(), 20u);
            // A code of 0 marks a plan the AI may choose, and any other value rules it out: plan
            // 19 for its cost here, while plan 4 is open.
            EXPECT_NE(s_codesSeen[19], 0) << "a plan the district cannot pay is no candidate";
            EXPECT_EQ(s_codesSeen[4], 0);
        }
    }
}
