// The travel phase's reports of the player's ruler corps: which block an officer joins, what it
// counts, and that the moves and transports add to them. Flushing shows messages that wait for a
// click, so the cases read the gathered blocks.
#include "strategy/commands/travel_summary.h"

#include <gtest/gtest.h>

#include "game/game.h"
#include "game/game_ports.h"
#include "strategy/commands/command_exec.h"
#include "strategy/commands/travel_actions.h"
#include "world/action_unit.h"
#include "world/force.h"
#include "world/person.h"
#include "world/rules/city_distance.h"
#include "world/tests/world_fixture.h"

namespace {

class TravelSummaryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BuildSmallWorld();
        ResetGameForTests();
        ResetGamePorts();
        RefreshCityHopTables();
        ResetCommandExec();
    }
    void TearDown() override
    {
        ResetTravelSummaries();
        ResetGamePorts();
    }
};

TEST_F(TravelSummaryTest, EachOfficerJoinsTheBlockOfHisPartyAndItsCities)
{
    struct Add {
        int person, city, turnedBack;
    };
    // The ruler (0) leads; an officer to his first city joins him; others get their own block.
    const Add adds[] = {{0, 1, 0}, {2, 1, 0}, {3, 2, 0}, {3, 3, 0}, {3, 4, 0},
                        {3, 5, 0}, {3, 0, 0}, {3, 0, 0}, {2, 4, 1}};
    for (const Add& a : adds) {
        AddMoveSummary(a.person, a.city, a.turnedBack);
    }
    const MoveSummary& s = GetMoveSummary();
    EXPECT_EQ(s.reporter, 0);
    EXPECT_EQ(s.blocks[0].total, 2);
    EXPECT_EQ(s.blocks[0].counts[0], 2);
    EXPECT_EQ(s.blocks[0].firstOfficer, 0);
    const SummaryBlock& others = s.blocks[1];
    EXPECT_EQ(others.firstOfficer, 3);
    EXPECT_EQ(others.cities[3], 5) << "four cities listed";
    EXPECT_EQ(others.total, 6);
    EXPECT_EQ(others.cityCount, 5) << "the fifth city is counted once, not listed";
    EXPECT_EQ(s.blocks[2].used, 0) << "the ruler's party never turned back";
    EXPECT_EQ(s.blocks[3].total, 1);
    EXPECT_EQ(s.blocks[3].cities[0], 4);
}

TEST_F(TravelSummaryTest, TransportsSumTheirGoodsPerBlock)
{
    AddTransportSummary(2, 0, 500, 1, 0, 0);
    AddTransportSummary(3, 0, 300, 0, 2, 0);
    AddTransportSummary(-1, 0, 900, 9, 9, 0); // nobody: nothing added
    const SummaryBlock& b = GetTransportSummary().blocks[1];
    EXPECT_EQ(b.total, 2);
    EXPECT_EQ(b.sums[0], 800);
    EXPECT_EQ(b.sums[1], 1);
    EXPECT_EQ(b.sums[2], 2);
    EXPECT_EQ(GetMoveSummary().reporter, -1) << "the move report is apart";
}

TEST_F(TravelSummaryTest, MovesOfThePlayersRulerCorpsAreReportedAndOthersAreNot)
{
    CStraegyIdouCmdAction action;
    CActionUnit* own = CreateIdouRecord({3, 0, 1, 0, 1});
    ASSERT_NE(own, nullptr);
    action.Execute(own, nullptr);
    EXPECT_EQ(GetMoveSummary().blocks[1].firstOfficer, 3);

    ResetTravelSummaries();
    CActionUnit* other = CreateIdouRecord({11, 2, 3, 4, 1}); // force B's move
    ASSERT_NE(other, nullptr);
    action.Execute(other, nullptr);
    EXPECT_EQ(GetMoveSummary().reporter, -1);
}

} // namespace
