// The command records' executor over the small world fixture.
#include "strategy/commands/command_exec.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/game.h"
#include "game/game_ports.h"
#include "game/tests/scripted_game_ports.h"
#include "strategy/ai/strategy_algo_manager.h"
#include "strategy/commands/command_reason.h"
#include "world/action_unit.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/house.h"
#include "world/person.h"
#include "world/person_tables.h"
#include "world/random.h"
#include "world/record_bits.h"
#include "world/reference_tables.h"
#include "world/rules/city_distance.h"
#include "world/tests/world_fixture.h"
#include "world/world_links.h"

namespace {

// Exercises command records from creation to release: moves, postings, manufacture, searches,
// conscriptions and schemes over a small world. Tests create a record, run it through a force's
// turn, a phase or a single call, then read the outcome from persons, cities, houses and the
// result table. Records, world, game and ports are global state, so SetUp rebuilds them for each
// test, and it resets the executor before fetching the action table that direct calls need. A
// record ends by completing, which applies its effect, or by being cancelled, which sends its
// members back; both leave it free.
class CommandExecTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BuildSmallWorld();
        ResetGameForTests();
        ResetGamePorts();
        RefreshCityHopTables(); // the journeys follow the routes
        ResetCommandExec();
        GetForce(fixture::kPlayerForce)->SetPlayer(false); // the travel report would wait for a click
        m_table = InitCommandActions();
    }
    void TearDown() override { ResetGamePorts(); }

    // Person 2 (force 0, city 1) moves to city 2 over the given months.
    CActionUnit* Move(int months) { return CreateIdouRecord({2, 0, 1, 2, months}); }

    CommandActionTable m_table = nullptr;
};

TEST_F(CommandExecTest, TheTableHoldsAnActionForTypesZeroToThirteenOnly)
{
    // The comparison checks both directions at once: a slot below the type count must be filled,
    // and one at or above it must be null.
    for (int type = 0; type < kCommandActionSlots; ++type) {
        EXPECT_EQ(m_table[type] != nullptr, type < kCommandTypeCount) << type;
    }
}

TEST_F(CommandExecTest, AMoveCountsDownThenItsOfficerJoinsTheTargetCity)
{
    CActionUnit* record = Move(2);
    ASSERT_NE(record, nullptr);
    // The record is looked up by index after each pass, since the second pass frees it. The months
    // go 2, 1, then arrival: the last month's pass moves the officer and clears his link in the
    // same run.
    const int index = record->GetIndex();
    EXPECT_EQ(GetPerson(2)->GetActionUnit(), record);

    ExecuteForceCommands(fixture::kPlayerForce, nullptr);
    EXPECT_EQ(GetActionUnit(index)->GetType(), 12);
    EXPECT_EQ(GetActionUnit(index)->GetMonthsRemaining(), 1);

    ExecuteForceCommands(fixture::kPlayerForce, nullptr);
    EXPECT_TRUE(GetActionUnit(index)->IsFree());
    EXPECT_EQ(GetPerson(2)->GetCityIndex(), 2);
    EXPECT_EQ(GetPerson(2)->GetActionUnit(), nullptr);
}

TEST_F(CommandExecTest, AnotherForcesTurnLeavesTheRecordAlone)
{
    CActionUnit* record = Move(2);
    // The record belongs to force 0, so a pass for force B must not use up one of its months.
    ExecuteForceCommands(fixture::kForceB, nullptr);
    EXPECT_EQ(record->GetMonthsRemaining(), 2);
}

TEST_F(CommandExecTest, CancellingPutsTheMembersBackInTheRecordsCity)
{
    CActionUnit* record = Move(3);
    CancelActionUnitOfType(record, m_table);
    EXPECT_TRUE(record->IsFree());
    // City 1 is where the move began; city 2, its target, would mean that cancelling had completed
    // the journey.
    EXPECT_EQ(GetPerson(2)->GetLocation(), 1);
}

TEST_F(CommandExecTest, ReleasingAPersonCancelsHisRecord)
{
    CActionUnit* record = Move(3);
    // The caller names only the person; his record is found through him, so no record index is
    // needed.
    ReleasePersonFromCommands(2, m_table);
    EXPECT_TRUE(record->IsFree());
    EXPECT_FALSE(GetPerson(2)->IsInActionUnit());
    ReleasePersonFromCommands(2, m_table); // nothing left: returns at once
    ReleasePersonFromCommands(-5, m_table);
}

TEST_F(CommandExecTest, NothingRunsWhileTheGameIsBeingLeft)
{
    CActionUnit* record = Move(2);
    // Both kinds of leaving stop the run before the countdown, so the same record can serve for
    // each and still has its 2 months afterwards.
    for (int leave : {kLeaveReturnToTitle, kLeaveGameEnd}) {
        GetGame()->SetLeaveRequest(leave);
        EXPECT_EQ(RunActionUnit(record, m_table, nullptr), kExecAborted);
        EXPECT_EQ(record->GetMonthsRemaining(), 2);
    }
    GetGame()->SetLeaveRequest(kLeaveNone);
    EXPECT_EQ(RunActionUnit(record, m_table, nullptr), kExecContinues);
    // A null record and an unused one give the same answer. The last record is unused here because
    // only one has been taken.
    EXPECT_EQ(RunActionUnit(nullptr, m_table, nullptr), kExecNoMember);
    EXPECT_EQ(RunActionUnit(GetActionUnit(kActionUnitCount - 1), m_table, nullptr), kExecNoMember);
}

TEST_F(CommandExecTest, ARunLeavesTheGeneratorSeededFromTheDateTypeAndMembers)
{
    CActionUnit* record = Move(3);
    RunActionUnit(record, m_table, nullptr);
    // The generator's state is compared indirectly: one draw follows the run, the same draw
    // follows a reference call given type 12 and member 2, and the two must agree.
    const int after = SeededRandom(1000, 1, 2, 3, 4);
    SeededRandom(100, 12, 2, 0, 0);
    EXPECT_EQ(SeededRandom(1000, 1, 2, 3, 4), after);
}

TEST_F(CommandExecTest, APostedOfficerWhoseFacilityWasEmptiedIsSentBack)
{
    PostRequest request{0, 0}; // person 0 in city 0, slot 0 empty in the fixture
    ASSERT_TRUE(GetHouse(0)->IsEmpty());
    CActionUnit* record = CreateMoneyRecord(request);
    ASSERT_NE(record, nullptr);
    // A posting normally stays in use month after month; it is freed here only because its
    // facility is empty.
    ExecuteMoneyRecords(m_table);
    EXPECT_TRUE(record->IsFree());
    EXPECT_EQ(GetPerson(0)->GetLocation(), 0);
}

TEST_F(CommandExecTest, TheMonthStartsMoneyPassRecordsThePostedOfficersYield)
{
    CHouseDesign* market = GetHouseDesign(0); // a gold facility
    market->SetKind(0);
    market->SetOutputType(0);
    market->SetBaseOutput(300);
    market->SetAbilityKind(0);
    CHouse* house = GetHouse(0); // city 0's first slot
    house->SetDesign(0);
    house->MarkBuilt();
    // A posting is linked from both sides, the house naming the person and the person naming the
    // house; the record alone does not set up the yield.
    house->SetPostedPersonId(0);
    GetPerson(0)->SetWorkHouseIndex(0);
    CActionUnit* record = CreateMoneyRecord({0, 0});
    ASSERT_NE(record, nullptr);
    const int yield = house->GetNetYield(house->GetOutputKind());
    // With a yield of nothing, a recorded result could not be told from one never written.
    ASSERT_GT(yield, 0);
    CActionUnit* move = Move(3);
    const int moveMonths = move->GetMonthsRemaining();

    RunCollectMoneyAction(move->GetIndex()); // not a posting: left alone
    // These are the indices just outside the table at either end; both must return without
    // touching a record.
    RunCollectMoneyAction(-1);
    RunCollectMoneyAction(kActionUnitCount);
    EXPECT_EQ(move->GetMonthsRemaining(), moveMonths);
    RunCollectMoneyAction(record->GetIndex());

    const CResult* result = GetResultTable()->GetResult(0);
    // A yield of 300 is recorded as 300, while one of 12,000 would be recorded as 10,000.
    EXPECT_EQ(result->GetValue(), std::min(yield, 10'000)); // a result holds at most 10,000
    EXPECT_EQ(result->GetDistrictIndex(), GetCity(0)->GetDistrictIndex());
    EXPECT_EQ(result->GetPersonId(), 0);
    EXPECT_FALSE(record->IsFree()) << "a posting yields every month";
}

TEST_F(CommandExecTest, TheForcesMoneyStepRecordsGoldAndLeavesTroopsAndOtherForcesAlone)
{
    for (int design : {0, 1}) { // 0 yields gold, 1 troops
        CHouseDesign* d = GetHouseDesign(design);
        d->SetKind(design == 0 ? 0 : 2);
        d->SetOutputType(design == 0 ? 0 : 2);
        d->SetBaseOutput(300);
        d->SetAbilityKind(0);
    }
    struct Post {
        int person, house, design;
    };
    // Person 0 at a gold facility of city 0, person 2 at a troops facility of city 1 (both the
    // player's), person 10 at a gold facility of force B's city 3.
    constexpr Post kPosts[] = {{0, 0, 0}, {2, kHouseSlotsPerCity, 1}, {10, 3 * kHouseSlotsPerCity, 0}};
    for (const Post& p : kPosts) {
        CHouse* house = GetHouse(p.house);
        house->SetDesign(p.design);
        house->MarkBuilt();
        house->SetPostedPersonId(p.person);
        GetPerson(p.person)->SetWorkHouseIndex(p.house);
        ASSERT_NE(CreateMoneyRecord({p.person, p.house}), nullptr) << p.person;
    }
    ASSERT_GT(GetHouse(0)->GetNetYield(0), 0);
    ASSERT_EQ(GetHouse(kHouseSlotsPerCity)->GetOutputKind(), 2);
    // The troops facility must really yield something, or the unchanged troop count below would
    // prove nothing.
    ASSERT_GT(GetHouse(kHouseSlotsPerCity)->GetNetYield(2), 0);
    const int troops = GetCity(1)->GetTroops();

    RunForceMoneyAction(fixture::kPlayerForce);

    EXPECT_EQ(GetResultTable()->GetResult(0)->GetPersonId(), 0);
    EXPECT_EQ(GetResultTable()->GetResult(0)->GetValue(), std::min(GetHouse(0)->GetNetYield(0), 10'000));
    EXPECT_EQ(GetCity(1)->GetTroops(), troops) << "a troops yield is added at once: not a second time";
    EXPECT_NE(GetResultTable()->GetResult(kHouseSlotsPerCity)->GetPersonId(), 2);
    EXPECT_NE(GetResultTable()->GetResult(3 * kHouseSlotsPerCity)->GetPersonId(), 10);
    // Force numbers just outside the range are accepted and do nothing.
    RunForceMoneyAction(-1);
    RunForceMoneyAction(kForceCount);
}

TEST_F(CommandExecTest, ImmediateMovesCancelTheRulersAndCompleteTheOthers)
{
    CActionUnit* others = Move(5);
    CActionUnit* rulers = CreateIdouRecord({0, 0, 0, 1, 5});
    ASSERT_NE(rulers, nullptr);
    // Both moves have 5 months left, yet neither record survives the call. Since both end up free,
    // only the officers' cities tell the outcomes apart: person 2 has arrived in city 2, while
    // person 0, the ruler, is still in city 0 and not in city 1.
    ExecuteForceMovesNow(m_table, fixture::kPlayerForce);
    EXPECT_TRUE(others->IsFree());
    EXPECT_TRUE(rulers->IsFree());
    EXPECT_EQ(GetPerson(2)->GetCityIndex(), 2);
    EXPECT_EQ(GetPerson(0)->GetCityIndex(), 0);
}

TEST_F(CommandExecTest, ManufactureAddsOneWeaponToTheCityWhenDone)
{
    GetForce(fixture::kPlayerForce)->SetPlayer(false); // no announcement to wait on
    const int rams = GetCity(1)->GetRams();
    const int catapults = GetCity(1)->GetCatapults();
    // Each record needs a workshop of its own that is already built; state 1 is what a site
    // reaches when the work phase finishes it.
    for (int slot : {0, 1}) {
        GetHouse(kHouseSlotsPerCity + slot)->SetDesign(0);
        GetHouse(kHouseSlotsPerCity + slot)->SetState(1);
    }
    // The second argument picks the weapon: 3 adds a ram and 4 a catapult. Both are finished by a
    // single pass, and each raises only its own count by one.
    CActionUnit* ram = CreateSeizouRecord(2, 3, kHouseSlotsPerCity);
    CActionUnit* catapult = CreateSeizouRecord(3, 4, kHouseSlotsPerCity + 1);
    ASSERT_NE(ram, nullptr);
    ASSERT_NE(catapult, nullptr);
    ExecuteDistrictCommands(fixture::kPlayerForce, nullptr);
    EXPECT_EQ(GetCity(1)->GetRams(), rams + 1);
    EXPECT_EQ(GetCity(1)->GetCatapults(), catapults + 1);
    EXPECT_TRUE(ram->IsFree());
}

TEST_F(CommandExecTest, TheWorkPhaseFinishesTheForcesBuildingSitesOnly)
{
    // A site in city 1 (force 0's corps 0) and one in city 3 (force 1).
    for (int slot : {kHouseSlotsPerCity, 3 * kHouseSlotsPerCity}) {
        GetHouse(slot)->SetDesign(0);
        // State 0 with a design set is a site under construction, unlike an empty slot, which has
        // no design to finish. The pass changes the state to 1 and keeps the design.
        GetHouse(slot)->SetState(0);
    }
    ExecuteDistrictCommands(fixture::kPlayerForce, nullptr);
    EXPECT_EQ(GetHouse(kHouseSlotsPerCity)->GetState(), 1);
    EXPECT_EQ(GetHouse(kHouseSlotsPerCity)->GetDesignIndex(), 0);
    EXPECT_EQ(GetHouse(3 * kHouseSlotsPerCity)->GetState(), 0) << "another force's site waits for its turn";
    EXPECT_TRUE(GetHouse(2 * kHouseSlotsPerCity)->IsEmpty()) << "an empty slot stays empty";
}

// The player's finished constructions are marked on the window the work phase runs over; a
// computer force's, and a player's whose works still run, are not.
TEST_F(CommandExecTest, ThePlayersFinishedConstructionsBlinkOnTheMainScreen)
{
    CScriptedMainScreen screen;
    ScriptedGamePorts::Install(&screen, nullptr, nullptr, nullptr, nullptr, nullptr);
    // Undoes the fixture's setting, because only a player's works are shown on the main screen.
    GetForce(fixture::kPlayerForce)->SetPlayer(true);
    ASSERT_TRUE(GetDistrict(0)->IsPlayerRulerDistrict());
    CHouse* upgrade = GetHouse(kHouseSlotsPerCity); // city 1, corps 0
    upgrade->SetDesign(0);
    upgrade->SetState(1);
    // Two months take two passes: the first leaves 1 and marks nothing, the second reaches 0 and
    // marks the city once.
    upgrade->SetMonthsRemaining(2);
    MainScreenHolder holder;
    holder.standIn = true;
    ExecuteDistrictCommands(fixture::kPlayerForce, &holder);
    EXPECT_EQ(screen.Count("BlinkMarkedCities"), 0) << "a month still to run";
    ExecuteDistrictCommands(fixture::kPlayerForce, &holder);
    EXPECT_EQ(upgrade->GetMonthsRemaining(), 0);
    ASSERT_EQ(screen.Count("BlinkMarkedCities"), 1);
    // The scripted screen logs each call as text with its arguments, so the exact string checks
    // what was passed as well as that the call was made.
    EXPECT_NE(std::find(screen.calls.begin(), screen.calls.end(), "BlinkMarkedCities 1 1"), screen.calls.end());

    CHouse* other = GetHouse(3 * kHouseSlotsPerCity); // force 1's
    other->SetDesign(0);
    other->SetState(1);
    // One month is enough for this work to finish in the next pass, so the count staying at 1 is
    // due to the force and not to unfinished work.
    other->SetMonthsRemaining(1);
    ExecuteDistrictCommands(fixture::kForceB, &holder);
    EXPECT_EQ(screen.Count("BlinkMarkedCities"), 1) << "another force's works are not shown";
    // The ports still point at the local screen, which is destroyed when the test body ends,
    // before TearDown runs. They must be reset here.
    ResetGamePorts();
}

TEST_F(CommandExecTest, AManufactureWithoutItsWorkshopIsFreedAndItsWorkerComesBack)
{
    // House -1 stands for no workshop. The record is still created; it is the work phase that
    // finds the workshop lacking, frees the record and builds no ram.
    CActionUnit* record = CreateSeizouRecord(2, 3, -1);
    ASSERT_NE(record, nullptr);
    ExecuteDistrictCommands(fixture::kPlayerForce, nullptr);
    EXPECT_TRUE(record->IsFree());
    EXPECT_EQ(GetCity(1)->GetRams(), 0);
    EXPECT_EQ(GetPerson(2)->GetLocation(), 1);
}

// Records the order in which the work phase runs its records.
std::vector<int> s_ran;
// Takes the place of a real action in the table and logs the record's index. It changes nothing in
// the world, so the order seen is the phase's own choice.
class CRecordingAction : public CCmdActionBase {
public:
    int Execute(CActionUnit* record, MainScreenHolder*) override
    {
        s_ran.push_back(record->GetIndex());
        return kExecContinues;
    }
};

TEST_F(CommandExecTest, TheWorkPhaseRunsSearchesByCityAndBestWorkerAndConscriptionsByCity)
{
    CHouseDesign* office = GetHouseDesign(1);
    office->SetAbilityKind(0); // leadership
    // Officers of corps 0 (force 0): leadership 50 and 80 in city 1, 10 in city 0, two more.
    FixturePerson(5, "甲", "一", kStatusServing, 0, 1, 50);
    FixturePerson(6, "乙", "二", kStatusServing, 0, 1, 80);
    FixturePerson(7, "丙", "三", kStatusServing, 0, 0, 10);
    FixturePerson(8, "丁", "四", kStatusServing, 0, 1, 60);
    FixturePerson(9, "戊", "五", kStatusServing, 0, 0, 60);
    // The new officers must be linked into their cities before records are made for them.
    RebuildWorldLinks();
    struct Post {
        int type, person, city, house;
    };
    // Listed against the expected order on purpose: city 1 comes before city 0, and the weaker
    // worker before the better one. Running the records in the order of creation would give 0, 1,
    // 2, 3, 4.
    const Post posts[] = {
        {7, 5, 1, kHouseSlotsPerCity},
        {7, 6, 1, kHouseSlotsPerCity + 1},
        {7, 7, 0, 0},
        {2, 8, 1, kHouseSlotsPerCity + 2},
        {2, 9, 0, 1},
    };
    for (const Post& p : posts) {
        GetHouse(p.house)->SetDesign(1);
        GetHouse(p.house)->MarkBuilt();
        CActionUnit* record = TakeFreeActionUnit();
        ASSERT_NE(record, nullptr);
        // A record has five member places, and -1 marks an unused one.
        const int members[5] = {p.person, -1, -1, -1, -1};
        record->FillWithFacility(p.type, members, 0, p.city, -1, 0, false, 0, 0, 0, false, p.house, 0, -1);
    }
    CRecordingAction recorder;
    // Only types 2 and 7 get an action; all other slots stay null.
    CCmdActionBase* table[kCommandActionSlots] = {};
    table[2] = &recorder;
    table[7] = &recorder;
    // The log outlives a single test, so entries from an earlier run must go first.
    s_ran.clear();
    ExecuteWorkPhase(fixture::kPlayerForce, nullptr, table);
    // Searches first (city 0, then city 1's best worker), then conscriptions by city.
    EXPECT_EQ(s_ran, (std::vector<int>{2, 1, 0, 4, 3}));
}

TEST_F(CommandExecTest, SchemesLowerLoyaltyByTheirPointsOverTheDivisorOnceAtThePhasesEnd)
{
    // This parameter is the divisor. With 10, 3 points give 0, raised to 1; 25 give 2; 500 give
    // 50, held to 10. A loyalty of 4 less 10 stops at 0.
    SetParam(65, 10);
    GetHisakuTable()->SetCount(20);
    CForce* schemer = GetForce(fixture::kForceB);
    PlotLoyaltyTally& tally = GetPlotLoyaltyTally();
    struct Case {
        int points;
        int loyalty;
        int after;
    };
    // Three points lose one, not none; 500 lose ten; never below nothing.
    const Case cases[] = {{3, 80, 79}, {25, 80, 78}, {500, 80, 70}, {500, 4, 0}};
    for (const Case& c : cases) {
        GetPerson(2)->SetLoyalty(c.loyalty);
        schemer->SetActiveHisaku(1, 3, false);
        // Begin clears the points of the case before; the tally is one shared object, not a copy
        // for each force.
        tally.Begin(fixture::kForceB);
        tally.Add(2, c.points);
        tally.Add(1500, 99); // beyond the persons: ignored
        EXPECT_EQ(tally.total, c.points);
        EXPECT_EQ(GetPerson(2)->GetLoyaltyField(), c.loyalty) << "applied only at the end";
        tally.Apply();
        EXPECT_EQ(GetPerson(2)->GetLoyaltyField(), c.after) << c.points;
    }
    // Without an active strategy the points come to nothing.
    GetPerson(2)->SetLoyalty(80);
    // The strategy is looked at when the points are applied: 500 points would otherwise take 10.
    schemer->SetActiveHisaku(-1, 0, false);
    tally.Begin(fixture::kForceB);
    tally.Add(2, 500);
    tally.Apply();
    EXPECT_EQ(GetPerson(2)->GetLoyaltyField(), 80);
    // The work phase begins its own tally.
    schemer->SetActiveHisaku(1, 3, false);
    // Left over from outside the phase. Had the phase kept these points, loyalty would fall from
    // 80 to 70; it starts from zero instead, and the total is 0 when it ends.
    tally.Add(2, 500);
    ExecuteDistrictCommands(fixture::kForceB, nullptr);
    EXPECT_EQ(tally.total, 0);
    EXPECT_EQ(GetPerson(2)->GetLoyaltyField(), 80);
}

TEST_F(CommandExecTest, NoFreeRecordCreatesNothing)
{
    for (int i = 0; i < kActionUnitCount; ++i) {
        GetActionUnit(i)->SetMonthsRemaining(0);
        GetActionUnit(i)->SetType(7); // in use
    }
    EXPECT_EQ(Move(2), nullptr);
    // A failed creation must leave the officer untouched, still in city 1 and not half sent off.
    EXPECT_EQ(GetPerson(2)->GetLocation(), 1);
}

TEST(CommandReasonTest, CutsAfter128BytesKeepingTwoByteCharactersWhole)
{
    struct Case {
        std::string text;
        size_t kept;
    };
    const std::string wide = "出陣"; // two characters, two bytes each
    const Case cases[] = {
        {std::string(128, 'a'), 128},        {std::string(129, 'a'), 128},
        {std::string(127, 'a') + wide, 127}, // the first character would be split: dropped whole
        {std::string(126, 'a') + wide, 128}, {"", 0},
    };
    for (const Case& c : cases) {
        CommandReasonText reason;
        SetCommandReason(c.text.c_str(), &reason);
        EXPECT_EQ(std::string(reason.text), c.text.substr(0, c.kept));
    }
    CommandReasonText reason;
    // A null text clears the reason to an empty string, and a null destination is accepted and
    // ignored.
    SetCommandReason(nullptr, &reason);
    EXPECT_STREQ(reason.text, "");
    SetCommandReason("x", nullptr);
}

// An event's redistribution of a force: without a strategy AI nothing runs; with it the money
// step re-records the ruler's posting.
TEST_F(CommandExecTest, RedistributionRunsTheMoneyStepOnlyWithTheStrategyAi)
{
    // The ruler posted at a gold facility of city 0: his posting's month is re-recorded.
    CHouseDesign* market = GetHouseDesign(0);
    market->SetKind(0);
    market->SetOutputType(0);
    market->SetBaseOutput(300);
    market->SetAbilityKind(0);
    CHouse* house = GetHouse(0);
    house->SetDesign(0);
    house->MarkBuilt();
    house->SetPostedPersonId(0);
    GetPerson(0)->SetWorkHouseIndex(0);
    ASSERT_NE(CreateMoneyRecord({0, 0}), nullptr);
    ASSERT_GT(house->GetNetYield(0), 0);
    // Clears the result's person, so that finding person 0 there later can come only from the
    // redistribution.
    GetResultTable()->GetResult(0)->SetPerson(-1);

    RunForceRedistribution(0);
    EXPECT_NE(GetResultTable()->GetResult(0)->GetPersonId(), 0);

    // The manager is created only for the second run, so the two calls differ in nothing else. It
    // is global and is destroyed straight afterwards, or later tests would run with a strategy AI.
    ASSERT_TRUE(CreateStrategyAlgoManager());
    RunForceRedistribution(0);
    DestroyStrategyAlgoManager();
    EXPECT_EQ(GetResultTable()->GetResult(0)->GetPersonId(), 0);
    EXPECT_GT(GetResultTable()->GetResult(0)->GetValue(), 0);
    EXPECT_EQ(GetPerson(0)->GetCityIndex(), 0) << "the ruler stays where he is";
}

} // namespace
