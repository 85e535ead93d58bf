/*
 * Checks which officers can staff a secret plan, how long it takes, how likely it is to succeed
 * and whom a district sends. MakePlan first writes the plan's skills and months into the shared
 * world, and the staffing functions then find it there by its index.
 */
#include "world/rules/hisaku_staffing.h"

#include "world/rules/tests/rules_fixture.h"

namespace {

TEST_F(WorldRulesTest, OneOfficerCoversOneSkillOfAPlan)
{
    ASSERT_NE(MakePlan(2, 4, 8, 6), nullptr);
    // The first argument of SetSkill switches the skill on or off, so both officers end up with
    // skills 4 and 8. Officer 2 still fails alone although he has both, since each needed skill
    // takes a person of its own.
    for (int id : {2, 3}) {
        GetPerson(id)->SetSkill(1, 4);
        GetPerson(id)->SetSkill(1, 8);
    }
    const int one[1] = {2};
    const int two[2] = {2, 3};
    EXPECT_EQ(CanStaffHisaku(one, 1, 2), 0);
    EXPECT_EQ(CanStaffHisaku(two, 2, 2), 1);
    GetPerson(2)->SetSkill(0, 8);
    SkillCoverState state;
    int count = 0;
    int skills[20];
    ListMissingHisakuSkills(&state, &count, skills, one, 1, 2);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(skills[0], 8);
}

TEST_F(WorldRulesTest, DevelopmentMonthsAndSuccessRates)
{
    ASSERT_NE(MakePlan(3, 1, -1, 6), nullptr);
    SetParam(336, 80);
    SetParam(337, 40);
    // The plan's 6 months become 5 once the value reaches parameter 336 and 7 when it is below
    // parameter 337. Exactly 80 already shortens it, and exactly 40 is not yet late.
    EXPECT_EQ(GetHisakuDevelopMonths(3, 80), 5);
    EXPECT_EQ(GetHisakuDevelopMonths(3, 39), 7);
    EXPECT_EQ(GetHisakuDevelopMonths(3, 40), 6);
    GetPerson(2)->SetBaseIntelligence(50);
    EXPECT_EQ(GetHisakuSuccessRate(2), 50);
    GetPerson(2)->SetBaseIntelligence(100);
    EXPECT_EQ(GetHisakuSuccessRate(2), 100);
}

TEST_F(WorldRulesTest, ADistrictWithOneOfficerSendsOnlyTheExecutor)
{
    ASSERT_NE(MakePlan(4, 1, -1, 6), nullptr);
    GetForce(0)->SetActiveHisaku(4, 3, false);
    int roles[3] = {-1, -1, -1};
    int ids[3] = {-1, -1, -1};
    int turns[3] = {};
    int rates[3] = {};
    int costs[3] = {};
    int count = -1;
    PickHisakuOfficers(1, roles, 7, &count, ids, turns, rates, costs);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(ids[0], 1);
    EXPECT_EQ(roles[0], 1);
    EXPECT_GE(costs[0], 100);
    // District 0 has three officers at hand: all three are sent, each once.
    PickHisakuOfficers(0, roles, 7, &count, ids, turns, rates, costs);
    ASSERT_EQ(count, 3);
    EXPECT_NE(ids[0], ids[1]);
    EXPECT_NE(ids[1], ids[2]);
    EXPECT_NE(ids[0], ids[2]);
}

} // namespace
