// The commands as the game flow reaches them: a computer force's month turn runs its records, its
// strategy AI sends an army, and the army arrives through the flow's arrivals.
#include <gtest/gtest.h>

#include "game/game.h"
#include "game/game_ports.h"
#include "game/month_turns.h"
#include "game/tests/scripted_game_ports.h"
#include "strategy/commands/command_exec.h"
#include "strategy/commands/sortie.h"
#include "world/action_unit.h"
#include "world/city.h"
#include "world/force.h"
#include "world/game_data.h"
#include "world/gunzei.h"
#include "world/person.h"
#include "world/tests/world_fixture.h"
#include "world/world_links.h"

namespace {

int s_sentArmy = -1;
int s_aiTurns = 0;

class CommandFlowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BuildSmallWorld();
        ResetGameForTests();
        ResetGamePorts();
        ResetCommandExec();
        // Force 1 alone takes turns; its city 3 also borders the ownerless city 5 and its own
        // new city 6.
        GetGameData()->ClearTurnOrder();
        GetGameData()->SetTurnOrderEntry(0, fixture::kForceB);
        FixtureCity(6, 2, "北浜");
        FixtureLink(3, 5);
        FixtureLink(3, 6);
        RebuildWorldLinks();
        s_sentArmy = -1;
        s_aiTurns = 0;
        SetStrategyFlow(&m_flow);
    }
    // The commands carried out as the game does; the AI of force B sends one army in its second turn.
    struct Flow final : CScriptedStrategyFlow {
        void ExecuteForceCommands(int force, MainScreenHolder* holder) override
        {
            ::ExecuteForceCommands(force, holder);
        }
        void ExecuteDistrictCommands(int force, MainScreenHolder* holder) override
        {
            ::ExecuteDistrictCommands(force, holder);
        }
        void RunStrategyAi(int force, MainScreenHolder*) override
        {
            if (force != fixture::kForceB || s_aiTurns++ != 1) {
                return;
            }
            SortieOrder order;
            InitSortieOrder(&order);
            order.sourceCity = 3;
            order.targetCity = 5;
            order.announce = 0;
            order.slots[0] = {10, 0, 4000, 0};
            IssueShutsujin(&order, &s_sentArmy);
        }
    } m_flow;
    void TearDown() override { ResetGamePorts(); }
};

TEST_F(CommandFlowTest, AMoveArrivesInALaterTurnAndAnArmySentByTheAiTakesItsTarget)
{
    ASSERT_NE(CreateIdouRecord({11, 2, 3, 6, 2}), nullptr);

    ASSERT_EQ(RunMonthTurns(0, 0), 1);
    EXPECT_TRUE(GetPerson(11)->IsInActionUnit()) << "one month of two on the road";
    EXPECT_EQ(s_sentArmy, -1);

    ASSERT_EQ(RunMonthTurns(0, 0), 1);
    EXPECT_FALSE(GetPerson(11)->IsInActionUnit());
    EXPECT_EQ(GetPerson(11)->GetCityIndex(), 6);
    ASSERT_NE(s_sentArmy, -1) << "the AI sent its army in the second month";
    EXPECT_EQ(GetCity(5)->GetForceIndex(), fixture::kForceB) << "the army took the ownerless city";
}

} // namespace
