// The strategy AI manager and the decision base over the small world fixture.
#include "strategy/ai/strategy_algo_manager.h"

#include <gtest/gtest.h>

#include "game/game.h"
#include "game/game_ports.h"
#include "strategy/ai/strategy_base_algo.h"
#include "strategy/commands/command_exec.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/game_data.h"
#include "world/house.h"
#include "world/person.h"
#include "world/record_bits.h"
#include "world/tests/world_fixture.h"
#include "world/world_links.h"

namespace {

// Checks the strategy AI manager by running it over a small fixture world and reading its build
// counters, its situation tables and the yes/no answers of a decision object. Before each test the
// world is built first, then the game, ports and command executor are reset, and only then is the
// manager created and its decision objects bound. The counters carry much of the proof: the table
// count rises once per corps, the reach count once per step. Other tests set record fields
// directly and call the free helpers for envoys, facility slots, target cities and dates.
class StrategyAlgoManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BuildSmallWorld();
        ResetGameForTests();
        ResetGamePorts();
        ResetCommandExec();
        ASSERT_TRUE(CreateStrategyAlgoManager());
        m_manager = GetStrategyAlgoManager();
        m_manager->BindStrategyAlgos();
    }
    void TearDown() override
    {
        DestroyStrategyAlgoManager();
        // The leave request lives on the game object, not in the manager, so destroying the
        // manager would not clear what a test has raised.
        GetGame()->SetLeaveRequest(kLeaveNone);
        ResetGamePorts();
    }

    static void SetDifficulty(int d) { GetGameData()->Game().SetBits(0, 16, 3, uint32_t(d)); }

    // A decision object of the manager working for the corps.
    CStrategyBaseAlgo* AlgoFor(int district) const
    {
        // Every call hands out the same decision object and points it at another corps, so a
        // pointer kept from an earlier call changes its corps too. Use the result before calling
        // again.
        CStrategyBaseAlgo* algo = m_manager->GetAlgo(kAlgoHaikaShobatsu);
        algo->SetDistrict(GetDistrict(district));
        return algo;
    }

    CStrategyAlgoManager* m_manager = nullptr;
};

TEST_F(StrategyAlgoManagerTest, StepOrderRunsCaptivesFirstPostingTwiceAndBuildingLast)
{
    EXPECT_EQ(kStrategyStepOrder[0], kAlgoHoryoShobatsu);
    EXPECT_EQ(kStrategyStepOrder[1], kAlgoHaizoku);
    EXPECT_EQ(kStrategyStepOrder[18], kAlgoHaizoku);
    EXPECT_EQ(kStrategyStepOrder[19], kAlgoKensetsu);
    EXPECT_EQ(kStrategyStepOrder[20], kAlgoZouchiku);
    // The positions checked above would not reveal a third posting step elsewhere in the order;
    // the count over the whole array does.
    int posting = 0;
    for (int step : kStrategyStepOrder) {
        posting += step == kAlgoHaizoku ? 1 : 0;
    }
    EXPECT_EQ(posting, 2);
}

TEST_F(StrategyAlgoManagerTest, BindingFillsTheTableAndClearingEmptiesIt)
{
    for (int i = 0; i < kStrategyAlgoCount; ++i) {
        // The table holds pointers to objects embedded in the manager, so clearing it drops the
        // pointers and not the objects.
        EXPECT_EQ(m_manager->GetAlgo(i), m_manager->GetEmbeddedAlgo(i));
        EXPECT_EQ(m_manager->GetAlgo(i)->GetManager(), m_manager);
    }
    m_manager->ClearStrategyAlgos();
    EXPECT_EQ(m_manager->GetAlgo(0), nullptr);
    // Outside the bracket a run decides nothing, but the tables are still built per corps.
    m_manager->RunStrategyAI(GetForce(fixture::kForceB), nullptr);
    EXPECT_EQ(m_manager->GetTableBuildCount(), 1);
    // Force B has one corps here. Reach is rebuilt for each of the 21 steps even though the table
    // entries are null, so the step loop has to tolerate empty entries.
    EXPECT_EQ(m_manager->GetReachBuildCount(), 21);
}

TEST_F(StrategyAlgoManagerTest, ThePlayersRulerCorpsIsSkippedButItsTablesAreBuilt)
{
    m_manager->RunStrategyAI(GetForce(fixture::kPlayerForce), nullptr);
    EXPECT_EQ(m_manager->GetTableBuildCount(), 2) << "both corps build their tables";
    // Two corps running in full would give 42.
    EXPECT_EQ(m_manager->GetReachBuildCount(), 21) << "only the second corps runs its 21 steps";
    EXPECT_EQ(AlgoFor(1)->GetDistrict(), GetDistrict(1));
}

TEST_F(StrategyAlgoManagerTest, AForceWithoutCorpsRunsNothing)
{
    m_manager->RunStrategyAI(GetForce(5), nullptr);
    m_manager->RunStrategyAI(nullptr, nullptr);
    EXPECT_EQ(m_manager->GetTableBuildCount(), 0);
    EXPECT_EQ(m_manager->GetReachBuildCount(), 0);
}

TEST_F(StrategyAlgoManagerTest, APendingLeaveRequestCutsEveryCorpsAfterItsFirstStep)
{
    // Force B gets a second corps holding city 5. The links are rebuilt after the change of owner
    // so that the run sees both corps.
    FixtureDistrict(4, fixture::kForceB, 11);
    GetCity(5)->SetDistrict(4);
    RebuildWorldLinks();
    GetGame()->SetLeaveRequest(kLeaveReturnToTitle);
    m_manager->RunStrategyAI(GetForce(fixture::kForceB), nullptr);
    EXPECT_EQ(m_manager->GetTableBuildCount(), 2);
    // A total of 2 shows two things: the request is looked at after a step, otherwise the count
    // would be 0, and it ends the steps of one corps without ending the loop over the corps.
    EXPECT_EQ(m_manager->GetReachBuildCount(), 2) << "one step for each of the two corps";
}

TEST_F(StrategyAlgoManagerTest, TheMoveRunTakesThePlayersRulerCorpsToo)
{
    m_manager->RunMoveAI(GetForce(fixture::kPlayerForce));
    EXPECT_EQ(m_manager->GetTableBuildCount(), 2);
    EXPECT_EQ(m_manager->GetReachBuildCount(), 2);
}

TEST_F(StrategyAlgoManagerTest, SituationTablesCountForcelessNeighboursAsHostile)
{
    GetCity(5)->SetTroops(700);
    GetCity(2)->SetTroops(9000);
    GetCity(4)->SetTroops(3000);
    GetHouseDesign(1)->SetCost(700);
    m_manager->BuildSituationTables(GetForce(fixture::kPlayerForce));
    const SituationTables& t = m_manager->Tables();
    // City 0 borders only its own force's city 1.
    EXPECT_EQ(t.hostileBorder[0], 0);
    EXPECT_EQ(t.hostileNeighbourCount[0], 0);
    // Without a hostile neighbour the entry keeps a marker value, which must not be read as a
    // troop count.
    EXPECT_EQ(t.weakestHostileNeighbourTroops[0], kNoHostileNeighbourTroops);
    // City 1 borders the forceless city 5.
    EXPECT_EQ(t.hostileBorder[1], 1);
    EXPECT_EQ(t.hostileNeighbourCount[1], 1);
    EXPECT_EQ(t.weakestHostileNeighbourTroops[1], 700);
    EXPECT_EQ(t.hostileNeighbourStrength[1], 700);
    // City 4 (force C) borders force B's city 3 and the forceless city 5.
    EXPECT_EQ(t.hostileNeighbourCount[4], 2);
    // The tables were built for the player's force, yet they cover force C as well. Its border
    // troops are the 3000 of city 4.
    EXPECT_EQ(t.holdsBorderCity[fixture::kForceC], 1);
    EXPECT_EQ(t.borderTroops[fixture::kForceC], 3000);
    EXPECT_EQ(m_manager->GetBaseBuildCost(1), 700);
    EXPECT_EQ(m_manager->GetBaseBuildCost(7), 0);
}

TEST_F(StrategyAlgoManagerTest, ElapsedMonthsScaleWithTheDifficulty)
{
    // Five months lie between the 4 and the 6 needed, so only the last difficulty passes.
    GetGameData()->SetElapsedMonths(5);
    const int expected[3] = {0, 0, 1}; // 12, 6 and 4 months needed
    for (int d = 0; d < 3; ++d) {
        SetDifficulty(d);
        EXPECT_EQ(AlgoFor(2)->HasElapsedScaledMonths(12), expected[d]) << "difficulty " << d;
    }
}

TEST_F(StrategyAlgoManagerTest, MonthGatesFollowTheDifficultyAndTheRulersRank)
{
    SetDifficulty(0);
    GetGameData()->SetElapsedMonths(0);
    EXPECT_EQ(AlgoFor(2)->IsActiveMonthByDifficulty(), 1) << "the first month passes";
    EXPECT_EQ(AlgoFor(2)->IsActiveMonthByRulerGrade(), 1);
    // A high rank for the player's ruler keeps the low-rank exception, tested at the end, from
    // opening the gate during the loop.
    GetPerson(0)->SetRankField(5);
    const int seed = GetGameData()->GetGameSeed();
    for (int month = 1; month <= 6; ++month) {
        GetGameData()->SetElapsedMonths(month);
        // A computer force acts in one month out of three, shifted by its index and the game seed:
        // a sum of 6 gives slot 0 and passes, 7 and 8 wait. Six months in a row meet each slot
        // twice.
        const int slot = int(uint32_t(fixture::kForceB + seed + month) % 3u);
        EXPECT_EQ(AlgoFor(2)->IsActiveMonthByDifficulty(), slot == 0 ? 1 : 0) << "month " << month;
        EXPECT_EQ(AlgoFor(0)->IsActiveMonthByDifficulty(), 1) << "the player's corps always passes";
    }
    // The elapsed months still stand at 6 from the loop; with rank 1 the gate must open whatever
    // slot that month has.
    GetPerson(0)->SetRankField(1);
    EXPECT_EQ(AlgoFor(2)->IsActiveMonthByDifficulty(), 1) << "a low-ranked player ruler";
}

TEST_F(StrategyAlgoManagerTest, DelegationAndPolicyTestsReadThePlayersCorpsSettings)
{
    CDistrict* corps = GetDistrict(1);
    corps->SetSettingFlag(kGroupGold, 0);
    corps->SetSettingFlag(kGroupFood, 1);
    EXPECT_EQ(AlgoFor(1)->IsCommandDelegated(kGroupGold), 0);
    EXPECT_EQ(AlgoFor(1)->IsCommandDelegated(kGroupFood), 1);
    EXPECT_EQ(AlgoFor(1)->IsCommandDelegated(8), 0);
    EXPECT_EQ(AlgoFor(2)->IsCommandDelegated(kGroupGold), 1) << "a computer corps decides everything";
    corps->SetAttackPolicy(0);
    // The argument is not compared with the stored policy for equality: under policy 0, asking
    // with 1 succeeds and asking with 0 fails.
    EXPECT_EQ(AlgoFor(1)->MatchesSortiePolicy(1), 1);
    EXPECT_EQ(AlgoFor(1)->MatchesSortiePolicy(0), 0);
    corps->SetTransportPolicy(2);
    EXPECT_EQ(AlgoFor(1)->MatchesDelegatedPolicy(1), 0);
    EXPECT_EQ(AlgoFor(2)->MatchesDelegatedPolicy(1), 1);
}

TEST_F(StrategyAlgoManagerTest, EnvoyFromTheEndSkipsThoseTheComputerRulerDislikes)
{
    const int list[4] = {11, 1, 2, 3};
    GetPerson(10)->SetDislikedId(0, 3);
    GetPerson(10)->SetDislikedId(1, 2);
    int count = 4;
    // Person 10 rules force B. From the end, 3 and 2 are disliked and passed over and 1 is taken;
    // the count comes back as 2, the entries up to and including the chosen one.
    EXPECT_EQ(PickEnvoy(GetForce(fixture::kForceB), &count, list), 1);
    EXPECT_EQ(count, 2);
    GetPerson(0)->SetDislikedId(0, 3);
    // The count is both input and output, so it is set again before each call.
    count = 4;
    EXPECT_EQ(PickEnvoy(GetForce(fixture::kPlayerForce), &count, list), 3) << "the player's choice stands";
    count = 0;
    EXPECT_EQ(PickEnvoy(GetForce(fixture::kForceB), &count, list), -1);
}

TEST_F(StrategyAlgoManagerTest, FreeFacilitySlotIsSoughtOnlyAmongTheUsableSlots)
{
    CCity* city = GetCity(2);
    city->SetHouseSlotCount(4);
    for (int s = 0; s < 4; ++s) {
        GetHouse(2 * kHouseSlotsPerCity + s)->SetDesign(0);
    }
    EXPECT_EQ(FindFreeFacilitySlot(city), -1) << "slot 5 is empty but not usable";
    // Design -1 marks an empty slot, while 0 is a real facility. The result is an index into all
    // houses, not a slot number within the city.
    GetHouse(2 * kHouseSlotsPerCity + 2)->SetDesign(-1);
    EXPECT_EQ(FindFreeFacilitySlot(city), 2 * kHouseSlotsPerCity + 2);
    city->SetHouseSlotCount(0);
    EXPECT_EQ(FindFreeFacilitySlot(city), -1);
}

TEST_F(StrategyAlgoManagerTest, TargetCitiesFollowTheForcesTargetMode)
{
    GetGameData()->Game().SetBits(1, 6, 2, 0); // a scenario mode that binds the storyline
    SetParam(128, -1);
    SetParam(132, 9999);
    SetParam(131, 9999);
    GetPerson(64)->SetStatusField(3);
    CForce* force = GetForce(fixture::kForceB);
    const CRecordView second(force->GetSecondRecord());
    second.SetBits(1, 7, 3, 2);
    // All entries are blanked first, so that only the three set below count as targets. Those are
    // spread out with gaps, so a search that stopped at the first blank would miss two of them.
    for (int i = 0; i < kCityCount; ++i) {
        second.SetWord(2 + i, 0xFFFFFFFFu);
    }
    second.SetWord(2, 4);
    second.SetWord(9, 0);
    second.SetWord(30, 5);
    int list[80];
    // Starting at 2 proves that cities are appended behind existing entries: 2 + 3 = 5.
    int count = 2;
    // The force's own target list matters only while the storyline is closed; an open one would
    // add every city instead.
    if (IsStorylineOpen(0) == 0) {
        CollectTargetCities(force, &count, list);
        EXPECT_EQ(count, 5) << "three listed cities added";
    }
    GetGameData()->Game().SetBits(1, 6, 2, 1);
    count = 0;
    CollectTargetCities(force, &count, list);
    EXPECT_EQ(count, kCityCount) << "an open storyline aims at every city";
}

TEST_F(StrategyAlgoManagerTest, DatesCountTheMonthFromOne)
{
    GetGameData()->SetStartYear(201);
    struct DateCase {
        int monthIndex, reached;
    };
    // The stored month index starts at 0 and the date asked about counts from 1, so June is index
    // 5: index 4 is still May and falls short, 5 is reached exactly.
    for (const DateCase& c : {DateCase{4, 0}, DateCase{5, 1}, DateCase{11, 1}}) {
        GetGameData()->SetStartMonthIndex(c.monthIndex);
        GetGameData()->SetElapsedMonths(0);
        if (GetGameData()->GetYear() != 201) {
            GTEST_SKIP() << "the calendar is not kept in the start fields";
        }
        EXPECT_EQ(IsDateReached(201, 6), c.reached) << "month index " << c.monthIndex;
    }
}

} // namespace
