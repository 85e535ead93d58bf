// The computer's secret strategies: which it aims at, when it switches one on, how it develops
// one, and who carries the active one out, over small worlds from the fixture.
#include <array>
#include <vector>

#include <gtest/gtest.h>

#include "game/game.h"
#include "game/game_ports.h"
#include "host/events.h"
#include "host/window.h"
#include "ovgl/system.h"
#include "strategy/ai/decision_algos.h"
#include "strategy/ai/hisaku_moves.h"
#include "strategy/ai/hisaku_targets.h"
#include "strategy/ai/strategy_algo_manager.h"
#include "strategy/commands/command_exec.h"
#include "strategy/commands/hisaku_use.h"
#include "ui/tests/display_fixture.h"
#include "ui/text/text_utils.h"
#include "ui/widget/balloon_info.h"
#include "world/action_unit.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/game_data.h"
#include "world/house.h"
#include "world/person.h"
#include "world/person_tables.h"
#include "world/record_bits.h"
#include "world/reference_tables.h"
#include "world/rules/city_distance.h"
#include "world/rules/command_rules.h"
#include "world/rules/negotiation.h"
#include "world/tests/world_fixture.h"
#include "world/world_links.h"

namespace {

constexpr int kCorps = 2; // force 1, city 3, persons 10 (ruler) and 11
constexpr int kCity = 3;
constexpr int kServing = 3;

// Scans the whole pool of action units, whichever force they belong to, so a count of 1 also means
// that no other force has a record of that type.
int CountRecords(int type)
{
    int n = 0;
    for (int r = 0; r < kActionUnitCount; ++r) {
        n += GetActionUnit(r)->GetType() == type ? 1 : 0;
    }
    return n;
}

// The smaller number comes first and 0 keeps a plan off the list. The second value replaces the
// first while the force is under serious threat.
void SetPriorities(int hisaku, int normal, int threat)
{
    GetHisakuTable()->GetHisaku(hisaku)->SetAiPriority(normal);
    GetHisakuTable()->GetHisaku(hisaku)->SetAiThreatPriority(threat);
}

// Each test sets priorities, held plans and gold for force 1, then either runs a whole decision
// through RunAlgo or calls a rule directly. SetUp leaves the plans as alike as possible, so that
// what a test changes is what decides.
class HisakuDecisionTest : public DisplayTest {
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        MakeDisplay();
        BuildSmallWorld();
        ResetGameForTests();
        ResetGamePorts();
        ResetCommandExec();
        host::PostQuitMessage(0);                   // every modal wait ends at once
        GetGameData()->Game().SetBits(0, 16, 3, 2); // advanced: the computer acts every month
        // Twenty strategic plans anyone may develop alone, none with a priority yet.
        GetHisakuTable()->SetCount(20);
        for (int h = 0; h < 20; ++h) {
            CRecordView record(GetHisakuTable()->RecordBytes(h));
            record.SetWord(0, uint32_t(h));
            record.SetWord(1, 1);
            record.SetWord(18, 0xFFFFFFFFu);
            record.SetWord(19, 0xFFFFFFFFu);
            record.SetWord(20, 0xFFFFFFFFu);
            // The low five bits of word 21 are the number of developers a plan needs. One person
            // is enough by default; the test with two cities raises it to 2.
            record.SetBits(21, 0, 5, 1);
            CHisaku* plan = GetHisakuTable()->GetHisaku(h);
            plan->SetFlagged(true);
            plan->SetEffectMonths(6);
            plan->SetDevelopMonths(4);
            plan->SetCost(100);
        }
        SetParam(119, 1000); // development's gold floor
        SetParam(135, 3);    // held plans below which the general plans are worth having
        SetParam(336, 80);
        SetParam(337, 60);
        // Ample gold and food, so that no plan fails for lack of means unless a test lowers them.
        GetDistrict(kCorps)->SetGold(100'000);
        GetDistrict(kCorps)->SetFood(100'000);
        GetCity(kCity)->SetTroops(500'000); // not under the player's threat unless a test says so
        ASSERT_TRUE(CreateStrategyAlgoManager());
        // The manager has to exist before it can be fetched, and its algorithms have to be bound
        // before GetAlgo is of use to a test.
        m_manager = GetStrategyAlgoManager();
        m_manager->BindStrategyAlgos();
    }
    // The manager goes first, while the world its algorithms were pointed at is still there.
    void TearDown() override
    {
        DestroyStrategyAlgoManager();
        ResetHisakuUse();
        ResetGamePorts();
        DisplayTest::TearDown();
    }

    // The decisions read tables built for one force, so both are rebuilt for the district's force
    // just before the run. A change to cities, links or facilities counts only from the next call
    // on.
    int RunAlgo(int index, int district = kCorps)
    {
        m_manager->BuildSituationTables(GetDistrict(district)->GetForce());
        m_manager->MarkHostileFacilityReach(GetDistrict(district)->GetForce());
        return m_manager->GetAlgo(index)->RunForDistrict(GetDistrict(district), nullptr);
    }

    // Empties all three slots of force 1 before adding, so the plans held are exactly those given.
    // They are added in the order given, which matters where the first slot is the one given up.
    static void Hold(std::initializer_list<int> plans)
    {
        CForce* force = GetForce(1);
        for (int s = 0; s < 3; ++s) {
            force->SetHisakuSlot(s, -1);
        }
        for (int h : plans) {
            force->AddHisaku(h);
        }
    }

    // In this array an entry of 0 is a plan still in play and 1 one that is taken out. That is the
    // opposite of the mask for ListUsableHisaku, where 1 lets a plan in.
    static std::vector<int> Chosen(const int* candidates)
    {
        std::array<int, kHisakuCount> list{};
        int count = 0;
        ChooseHisakuTarget(GetDistrict(kCorps), candidates, list.data(), &count);
        return {list.begin(), list.begin() + count};
    }

    // Not owned by the fixture: it is fetched again in each SetUp, and TearDown destroys the
    // object it points to.
    CStrategyAlgoManager* m_manager = nullptr;
};

// ---- Target choice.

TEST_F(HisakuDecisionTest, UsablePlansFollowTheirPriorityAndUnderThreatTheThreatPriority)
{
    // By the normal values 4 and 7 share 3 and plan 2 has 5, so the order is 4, 7, 2. By the
    // threat values 1, 2 and 9 it becomes 2, 4, 7.
    SetPriorities(2, 5, 1);
    SetPriorities(7, 3, 9);
    SetPriorities(4, 3, 2);
    SetPriorities(9, 0, 0); // no priority: never listed
    std::array<int, kHisakuCount> mask{};
    for (int h : {2, 4, 7, 9}) {
        mask[size_t(h)] = 1;
    }
    std::array<int, kHisakuCount> list{};
    int count = 0;
    ASSERT_EQ(ListUsableHisaku(GetForce(1), &count, mask.data(), list.data()), 1);
    EXPECT_EQ(std::vector<int>(list.begin(), list.begin() + count), (std::vector<int>{4, 7, 2}))
        << "lowest value first, ties by index";

    GetGameData()->SetCoalitionTarget(1); // the coalition's target is under serious threat
    ASSERT_EQ(ListUsableHisaku(GetForce(1), &count, mask.data(), list.data()), 1);
    EXPECT_EQ(std::vector<int>(list.begin(), list.begin() + count), (std::vector<int>{2, 4, 7}));

    // The count still holds 3 from the call before, so reading 0 afterwards shows that the
    // function writes it even when it lists nothing.
    mask.fill(0);
    EXPECT_EQ(ListUsableHisaku(GetForce(1), &count, mask.data(), list.data()), 0);
    EXPECT_EQ(count, 0);
}

// A strategy table that ends before the twentieth record lists nothing: the list is not taken from
// the records that happen to come before the gap.
TEST_F(HisakuDecisionTest, AMissingStrategyRecordListsNothing)
{
    SetPriorities(2, 5, 1);
    SetPriorities(4, 3, 2);
    std::array<int, kHisakuCount> mask{};
    mask.fill(1);
    std::array<int, kHisakuCount> list{};
    int count = 0;
    ASSERT_EQ(ListUsableHisaku(GetForce(1), &count, mask.data(), list.data()), 1);
    EXPECT_GE(count, 2);
    // Plans 2 and 4 lie below 12 and still have their records and priorities. The list comes out
    // empty all the same, because the table as a whole is too short.
    GetHisakuTable()->SetCount(12);
    EXPECT_EQ(ListUsableHisaku(GetForce(1), &count, mask.data(), list.data()), 0);
    EXPECT_EQ(count, 0);
    std::array<int, kHisakuCount> candidates{};
    // Starts at -1 so that the 0 found afterwards must have been written by the call.
    int chosen = -1;
    EXPECT_EQ(ChooseHisakuTarget(GetDistrict(2), candidates.data(), list.data(), &chosen), 0);
    EXPECT_EQ(chosen, 0);
}

TEST_F(HisakuDecisionTest, TheFirstThreePassingCandidatesAreChosenAndSomeKindsNever)
{
    std::array<int, kHisakuCount> candidates{};
    candidates.fill(1);
    int priority = 1;
    // The priorities run from 1 to 6 in this order, so 4 and 11 would come first if they were
    // allowed. They are passed over, 10, 12 and 13 fill the three places, and 16 is left out.
    for (int h : {4, 11, 10, 12, 13, 16}) {
        SetPriorities(h, priority++, 0);
        candidates[size_t(h)] = 0;
    }
    RunAlgo(kAlgoHisakuKaihatsu); // builds the situation tables the tests read
    EXPECT_EQ(Chosen(candidates.data()), (std::vector<int>{10, 12, 13})) << "4 and 11 never, at most three";

    // Three plans are held and parameter 135 is 3, so the number held is no longer below it. The
    // candidates are the ones that were chosen a moment ago; what changed is what the force holds.
    Hold({0, 1, 2}); // three general plans held: no more of them is worth having
    for (int h : {0, 1, 2}) {
        GetHisakuTable()->GetHisaku(h)->SetFlagged(false);
    }
    EXPECT_TRUE(Chosen(candidates.data()).empty());

    candidates.fill(1); // every entry taken out
    EXPECT_TRUE(Chosen(candidates.data()).empty());
}

// Strategy 8 aims at a player city on the force's border within reach of a schemes facility; the
// border table it reads was left empty once, so it could never be chosen.
TEST_F(HisakuDecisionTest, TheSchemesPlanIsChosenOnceAFacilityReachesAPlayerCityOnTheBorder)
{
    std::array<int, kHisakuCount> candidates{};
    candidates.fill(1);
    candidates[8] = 0;
    SetPriorities(8, 1, 0);
    RunAlgo(kAlgoHisakuKaihatsu);
    EXPECT_TRUE(Chosen(candidates.data()).empty()) << "no schemes facility: no city in reach";
    // Design 20 becomes kind 4, since 20 / 5 = 4, and it is the first level of that kind.
    for (int d = 0; d < kHouseDesignCount; ++d) {
        GetHouseDesign(d)->SetKind(d / 5); // five levels a kind
    }
    // The city needs open slots before a house can stand in one. The index 3 * kHouseSlotsPerCity
    // is the first slot of city 3.
    GetCity(kCity)->SetHouseSlotCount(4);
    GetHouse(kCity * kHouseSlotsPerCity)->SetDesign(20); // kind 4 in city 3: cities 2 and 4 in reach
    // The reach of the facility is kept in the situation tables, so they have to be rebuilt after
    // the house was placed; without this run Chosen would still see the old reach.
    RunAlgo(kAlgoHisakuKaihatsu);
    EXPECT_EQ(Chosen(candidates.data()), (std::vector<int>{8})) << "the player's city 2 borders city 3";
}

TEST_F(HisakuDecisionTest, TheTechnologyPlanComesInItsMonthOfTheCycleAndNeverWhileActive)
{
    SetParam(134, 1);
    SetPriorities(7, 1, 1);
    std::array<int, kHisakuCount> candidates{};
    candidates.fill(1);
    candidates[7] = 0;
    // Force 1 stands at level 0 with room up to 3, and force 2 is ahead at level 2. That gives the
    // plan a purpose, so the month of the cycle is all that decides below.
    GetForce(1)->SetTechnologyLevel(0, 0);
    GetForce(1)->SetTechnologyCap(0, 3);
    GetForce(2)->SetTechnologyLevel(0, 2); // ahead, with its cap above our level + 1
    GetForce(2)->SetTechnologyCap(0, 3);
    // A better ruler grade gives a longer or shorter cycle through 4 minus the grade, but never
    // one under a month. With grade 1 and seed 0, d is 3 and slot is (1 + 0) % 3 = 1, so the plan
    // comes in months 1 and 4 of the six that are tried.
    const int d = std::max(1, 4 - GetForceRulerGrade(1));
    const int slot = (1 + GetGameData()->GetGameSeed()) % d;
    for (int month = 0; month < 2 * d; ++month) {
        GetGameData()->SetElapsedMonths(month);
        EXPECT_EQ(Chosen(candidates.data()).size(), month % d == slot ? 1u : 0u) << "month " << month;
        if (month % d == slot) {
            // Checked in the very month that just allowed the plan, so the active strategy is the
            // one thing that can have stopped it. It is switched off again for the second cycle.
            GetForce(1)->SetActiveHisaku(7, 3, false);
            EXPECT_TRUE(Chosen(candidates.data()).empty()) << "while strategy 7 is active";
            GetForce(1)->SetActiveHisaku(-1, 0, false);
        }
    }
}

// ---- Use.

TEST_F(HisakuDecisionTest, OnlyTheKindsThisDecisionKnowsAreSwitchedOn)
{
    SetParam(137, 5000);
    // The values are 7, 6 and 5, so plan 5 comes first. In the second case it is thus reached
    // ahead of 3 and 4, and in the first those two are all there is.
    for (int h : {3, 4, 5}) {
        SetPriorities(h, 10 - h, 10 - h);
    }
    struct UseCase {
        std::initializer_list<int> held;
        int gold;
        int district;
        int active;
        const char* why;
    };
    const UseCase kCases[] = {
        {{3, 4}, 100'000, kCorps, -1, "3 and 4 are used by the sortie and transport decisions"},
        {{3, 4, 5}, 100'000, kCorps, 5, "5 wants gold of parameter 137"},
        {{5}, 4999, kCorps, -1, "below parameter 137"},
        {{5}, 2999, kCorps, -1, "below the 3,000 floor"},
    };
    for (const UseCase& c : kCases) {
        // An earlier case may have left plan 5 active, which would spoil the expected -1 of the
        // next one.
        GetForce(1)->SetActiveHisaku(-1, 0, false);
        Hold(c.held);
        GetDistrict(kCorps)->SetGold(c.gold);
        RunAlgo(kAlgoHisakuHatsudou, c.district);
        EXPECT_EQ(GetForce(1)->GetActiveHisaku(), c.active) << c.why;
    }
}

TEST_F(HisakuDecisionTest, APlayerCorpsNeverSwitchesAStrategyOnThroughTheDecisions)
{
    // With parameter 137 at 0 and plenty of gold, means cannot be what holds the player's corps
    // back.
    SetParam(137, 0);
    SetPriorities(5, 1, 1);
    GetForce(0)->AddHisaku(5);
    GetDistrict(0)->SetGold(100'000);
    RunAlgo(kAlgoHisakuHatsudou, 0);
    EXPECT_EQ(GetForce(0)->GetActiveHisaku(), -1);
    // The same algorithm is used for both corps, and SetDistrict tells it for whom it acts. The
    // direct call to TryUseHisaku shows that the refusal does not depend on the decision that
    // normally leads there.
    m_manager->GetAlgo(kAlgoYusou)->SetDistrict(GetDistrict(0));
    m_manager->GetAlgo(kAlgoYusou)->TryUseHisaku(5);
    EXPECT_EQ(GetForce(0)->GetActiveHisaku(), -1);
    m_manager->GetAlgo(kAlgoYusou)->SetDistrict(GetDistrict(kCorps));
    GetForce(1)->AddHisaku(5);
    m_manager->GetAlgo(kAlgoYusou)->TryUseHisaku(5);
    EXPECT_EQ(GetForce(1)->GetActiveHisaku(), 5) << "a computer corps does";
}

// ---- Development.

TEST_F(HisakuDecisionTest, AFullForceGivesUpItsFirstSlotForTheNewStrategy)
{
    // The only plan with a priority, so it is the only one the decision can choose. The three held
    // plans fill every slot, which forces one of them out.
    SetPriorities(12, 1, 1);
    Hold({15, 16, 17});
    RunAlgo(kAlgoHisakuKaihatsu);
    ASSERT_EQ(CountRecords(kActionHisakuDevelopment), 1);
    EXPECT_EQ(GetForce(1)->GetDevelopingHisaku(), 12);
    EXPECT_FALSE(GetForce(1)->HasHisaku(15)) << "the first slot is given up";
    EXPECT_TRUE(GetForce(1)->HasHisaku(16));
    EXPECT_LT(GetDistrict(kCorps)->GetGold(), 100'000) << "the development is paid";
    RunAlgo(kAlgoHisakuKaihatsu);
    EXPECT_EQ(CountRecords(kActionHisakuDevelopment), 1) << "one development at a time";
}

TEST_F(HisakuDecisionTest, ACandidateBeyondTheGoldIsPassedOverForTheNext)
{
    SetPriorities(12, 1, 1);
    SetPriorities(13, 2, 2);
    GetHisakuTable()->GetHisaku(12)->SetCost(60'000);
    // Plan 12 would leave 60,500 - 60,000 = 500, under the floor of 1,000. Plan 13 costs 100 and
    // leaves 60,400.
    GetDistrict(kCorps)->SetGold(60'500); // pays 13, not 12 with the 1,000 floor
    RunAlgo(kAlgoHisakuKaihatsu);
    EXPECT_EQ(GetForce(1)->GetDevelopingHisaku(), 13);
}

TEST_F(HisakuDecisionTest, DevelopersInTwoCitiesAreCalledTogetherFirstAndDevelopOnceAssembled)
{
    FixtureCity(5, kCorps, "南郷");
    FixtureLink(3, 5);
    GetPerson(30)->SetStatusField(0);
    FixturePerson(12, "試", "験", kServing, kCorps, 5, 30);
    // Person 11 now stands in city 5 while person 10 stays in city 3, so the two best minds of the
    // corps are apart. Links and hop tables both have to be rebuilt before the new city can be
    // reached.
    GetPerson(11)->SetLocation(5);
    RebuildWorldLinks();
    RefreshCityHopTables();
    SetPriorities(12, 1, 1);
    CRecordView(GetHisakuTable()->RecordBytes(12)).SetBits(21, 0, 5, 2);
    GetPerson(10)->SetBaseIntelligence(90);
    GetPerson(11)->SetBaseIntelligence(80);
    GetPerson(12)->SetBaseIntelligence(10);
    SetParam(337, 50); // 10 and 11 make a class-1 group, 10 and 12 do not: 12 never replaces 11
    RunAlgo(kAlgoHisakuKaihatsu);
    EXPECT_EQ(CountRecords(kActionHisakuDevelopment), 0) << "the group is not assembled yet";
    // The call shows as an action unit on person 11 alone. Person 10 is the first member, whose
    // city is the meeting place, and he gets no order.
    const CActionUnit* move = GetPerson(11)->GetActionUnit();
    ASSERT_NE(move, nullptr) << "the developer away is called to the first member's city";
    EXPECT_EQ(GetPerson(10)->GetActionUnit(), nullptr);
    EXPECT_FALSE(IsCityActionDue(GetCity(kCity))) << "the meeting city waits a month";

    // He arrives: the next month the two develop.
    CancelActionUnit(GetPerson(11)->GetActionUnit()->GetIndex(), 1);
    GetPerson(11)->SetLocation(kCity);
    RebuildWorldLinks();
    GetGameData()->SetElapsedMonths(GetGameData()->GetElapsedMonths() + 1);
    RunAlgo(kAlgoHisakuKaihatsu);
    ASSERT_EQ(CountRecords(kActionHisakuDevelopment), 1);
    const CActionUnit* record = GetPerson(10)->GetActionUnit();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetType(), kActionHisakuDevelopment);
    // Both developers point to one and the same record; there is not one development for each of
    // them.
    EXPECT_EQ(GetPerson(11)->GetActionUnit(), record);
}

// ---- Carrying the active strategy out.

TEST_F(HisakuDecisionTest, TheBetterCandidateHasTheChanceThenTheAmountThenTheLaterServiceThenTheLowerId)
{
    // Officers 1 and 3 share the year 185 so that only their ids can separate them, while officer
    // 2 with 180 loses to 3 on service.
    GetPerson(2)->SetJoinYear(180);
    GetPerson(3)->SetJoinYear(185);
    GetPerson(1)->SetJoinYear(185);
    struct BetterCase {
        int chanceI, chanceBest, amountI, amountBest, officerI, officerBest;
        bool useAmount, wins;
        const char* why;
    };
    constexpr BetterCase kCases[] = {
        {60, 50, 0, 9, 2, 3, false, true, "higher chance"},
        {50, 50, 9, 1, 2, 3, true, true, "same chance, higher amount"},
        {50, 50, 9, 1, 2, 3, false, false, "amount not asked: the later service (3) wins"},
        {50, 50, 5, 5, 3, 1, false, false, "same year: the lower id (1) wins"},
        {50, 50, 5, 5, 1, 3, false, true, "same year: the lower id wins"},
        {90, 10, 5, 5, -1, 3, false, false, "an officer who does not exist never wins"},
    };
    // Candidate 0 is the challenger and candidate 1 the best so far. The comparison goes on to the
    // next criterion only on a tie, and the amounts take part only when useAmount is set.
    for (const BetterCase& c : kCases) {
        HisakuCandidates k;
        k.count = 2;
        k.officers[0] = c.officerI;
        k.officers[1] = c.officerBest;
        k.chances[0] = c.chanceI;
        k.chances[1] = c.chanceBest;
        k.amounts[0] = c.amountI;
        k.amounts[1] = c.amountBest;
        EXPECT_EQ(IsBetterHisakuCandidate(0, 1, k, c.useAmount), c.wins) << c.why;
    }
    HisakuCandidates k;
    k.count = 3;
    k.officers[0] = 1;
    k.officers[1] = 2;
    k.officers[2] = 3;
    k.states[0] = kKensakuStrengthen;
    k.states[1] = kKensakuStrengthen;
    k.states[2] = kKensakuStrengthen;
    EXPECT_EQ(BestHisakuCandidate(k, kKensakuCarryOut, 1000, false), -1) << "no state-0 candidate";
    EXPECT_EQ(BestHisakuCandidate(k, kKensakuProlong, 1000, true), -1) << "nor a state-1 one";
    k.states[1] = kKensakuCarryOut;
    // One above the 1,000 of gold is too dear, and exactly 1,001 is enough. The 1 that comes back
    // is the candidate's index; the officer there is number 2.
    k.costs[1] = 1001;
    EXPECT_EQ(BestHisakuCandidate(k, kKensakuCarryOut, 1000, false), -1) << "beyond the gold";
    EXPECT_EQ(BestHisakuCandidate(k, kKensakuCarryOut, 1001, false), 1);
}

TEST_F(HisakuDecisionTest, AnActiveStrategyIsCarriedOutOnlyByTheDecisionThatNamesIt)
{
    GetHisakuTable()->GetHisaku(4)->SetCost(300);
    GetPerson(11)->SetBaseIntelligence(90);
    struct ProposeCase {
        int active;
        bool carriedOut;
        int named;
        bool paid;
    };
    constexpr ProposeCase kCases[] = {
        {4, false, 4, true},
        {4, false, 7, false}, // another strategy is active
        {4, true, 4, false},  // already carried out this activation
        {-1, false, 4, false},
    };
    for (const ProposeCase& c : kCases) {
        // Gold, active plan and flag are all set anew, because a case that pays changes the gold
        // that the next one is measured by.
        GetDistrict(kCorps)->SetGold(100'000);
        GetForce(1)->SetActiveHisaku(c.active, 6, false);
        GetForce(1)->SetHisakuCarriedOut(c.carriedOut);
        CStrategyBaseAlgo* algo = m_manager->GetAlgo(kAlgoYusou);
        algo->SetDistrict(GetDistrict(kCorps));
        algo->ProposeActiveHisaku(c.named);
        // The payment is taken as the sign that the plan was carried out, so any fall below
        // 100,000 counts and the exact cost does not matter.
        EXPECT_EQ(GetDistrict(kCorps)->GetGold() < 100'000, c.paid)
            << "active " << c.active << " named " << c.named << " carried out " << c.carriedOut;
    }
}

// The key skill fills bits 5-11 of word 21; "none" is nobody's skill, not skill 0.
TEST_F(HisakuDecisionTest, TheCorpsHasTheKeySkillOnlyWhenAnOfficerHoldsThatVerySkill)
{
    // A first argument of 0 takes the skill away. Both officers lose skills 0 to 19, and person 11
    // then gets skill 0 back, so a key wrongly read as 0 would be found in the corps.
    for (int n = 0; n < 20; ++n) {
        GetPerson(10)->SetSkill(0, n);
        GetPerson(11)->SetSkill(0, n);
    }
    GetPerson(11)->SetSkill(1, 0);
    struct KeyCase {
        int key;
        int held; // a second skill of person 11, -1 none
        bool has;
    };
    // Key 1 sets only bit 5 of the word. Read from bit 7 upwards it would come out as 0, a skill
    // that person 11 does hold, and the second case would wrongly be true.
    constexpr KeyCase kCases[] = {
        {0, -1, true}, {1, -1, false}, // 1 read from bits 7-11 would be 0
        {1, 1, true},  {12, -1, false}, {12, 12, true}, {-1, -1, false}, {-1, 19, false},
    };
    for (const KeyCase& c : kCases) {
        GetHisakuTable()->GetHisaku(9)->SetKeySkill(c.key);
        if (c.held >= 0) {
            GetPerson(11)->SetSkill(1, c.held);
        }
        EXPECT_EQ(DistrictHasHisakuSkill(GetDistrict(kCorps), 9), c.has) << "key " << c.key << " held " << c.held;
        // Takes the extra skill away again so that it cannot answer for the next case. Skill 0
        // stays throughout, as the cases rely on it.
        if (c.held > 0) {
            GetPerson(11)->SetSkill(0, c.held);
        }
    }
    // The table has 20 records, so 25 lies past its end. That and a null district both answer
    // false.
    EXPECT_FALSE(DistrictHasHisakuSkill(GetDistrict(kCorps), 25)) << "no such strategy";
    EXPECT_FALSE(DistrictHasHisakuSkill(nullptr, 9));
}

// A watched computer turn leaves no tooltip standing over the map.
TEST_F(HisakuDecisionTest, AWatchedComputerTurnHidesTheTooltip)
{
    host::SendMessage(m_window, WM_ACTIVATE, WA_ACTIVE, 0);
    CreateBalloonTooltip(ResetBalloonHolder(), ovgl::GetRootAllocator());
    ASSERT_NE(GetBalloonTooltip(), nullptr);
    // The turn without a spectator is the counter-check: the tooltip has to survive it, so the
    // hiding in the second pass comes from the spectator mode and not from the turn itself.
    for (const int spectating : {0, 1}) {
        ShowBalloonTooltip(Rect{100, 100, 40, 20}, 0, 0, 0, "情報");
        ASSERT_TRUE(GetBalloonTooltip()->IsVisible());
        SetSpectatorMode(spectating);
        m_manager->RunStrategyAI(GetForce(1), nullptr);
        EXPECT_EQ(GetBalloonTooltip()->IsVisible(), spectating == 0) << "spectating " << spectating;
    }
    // The mode is global, so it is put back before another test runs a turn. The tooltip was
    // created by this test and is freed by it too.
    SetSpectatorMode(0);
    FreeBalloonTooltip(GetBalloonHolder());
}

} // namespace

// ---- The sortie's strategies and requests.

class SortieHisakuTest : public HisakuDecisionTest {
protected:
    // Builds on the base world and then replaces its troops: 60,000 in the source city face 100 in
    // city 4 and 90,000 in the player's city 2. That leaves one weak neighbour as a target and a
    // source with troops to spare.
    void SetUp() override
    {
        HisakuDecisionTest::SetUp();
        GetGameData()->Game().SetBits(1, 6, 2, 1); // the storyline leaves every city open
        GetGameData()->SetElapsedMonths(12);
        SetParam(286, 10); // food per 100 troops
        SetParam(31, 500);
        SetParam(94, 1000);
        GetCity(kCity)->SetTroops(60'000);
        GetCity(4)->SetTroops(100); // a weak neighbour of force 2
        GetCity(2)->SetTroops(90'000);
        GetDistrict(kCorps)->SetFood(1'000'000);
    }

    // Goes by the home city and not by where an army stands, so it still counts those that have
    // marched off. Free slots are skipped before their home city is read.
    static int ArmiesFrom(int city)
    {
        int armies = 0;
        for (int a = 0; a < kGunzeiCount; ++a) {
            armies += !GetGunzei(a)->IsFree() && GetGunzei(a)->GetHomeCityIndex() == city ? 1 : 0;
        }
        return armies;
    }
};

TEST_F(SortieHisakuTest, ASourceWithTroopsToSpareSwitchesTheMobilisationOnBeforeItMarches)
{
    struct MobiliseCase {
        int active;   // before the sortie
        int expected; // after it
        int district;
        const char* why;
    };
    constexpr MobiliseCase kCases[] = {
        {-1, 3, kCorps, "held and the source has troops to spare"},
        {9, 3, kCorps, "another active strategy is ended for it"},
        {6, 6, kCorps, "strategy 6 is never ended for it"},
    };
    for (const MobiliseCase& c : kCases) {
        // A sortie changes troops, armies and the active plan, so each case gets a new world. The
        // first pass clears the one the framework had set up, and the framework's own TearDown
        // takes down the last.
        TearDown();
        SetUp();
        GetForce(1)->SetActiveHisaku(c.active, 4, false);
        Hold({3});
        RunAlgo(kAlgoShutsujin, c.district);
        EXPECT_EQ(GetForce(1)->GetActiveHisaku(), c.expected) << c.why;
        // The armies are checked in each case, also where strategy 6 stays on: the mobilisation
        // helps the sortie but is not a condition for it.
        EXPECT_GT(ArmiesFrom(kCity), 0) << c.why;
    }
}
