/*
 * Checks the rules around giving and cancelling commands: refunds, sorties, research and the
 * recovery of wounded. Cancelling runs on action units filled by hand, and the tests compare the
 * district's gold before and after. The checks that can refuse a command report why through a
 * reason or a code per technology, and the order of those checks decides which reason is seen.
 */
#include "world/rules/command_rules.h"

#include "world/rules/tests/rules_fixture.h"

namespace {

TEST_F(WorldRulesTest, CancellingResearchRefundsAndOnlyThePlayerHearsOfIt)
{
    for (int force : {0, 1}) {
        SCOPED_TRACE(force);
        BuildSmallWorld();
        m_port.notices.clear();
        // Each pass uses a city, district and officer of the force under test. Force 0 is the
        // player's, so only its pass expects notice 5040.
        const int city = force == 0 ? 0 : 3;
        const int district = force == 0 ? 0 : 2;
        const int member = force == 0 ? 0 : 10;
        CActionUnit* unit = GetActionUnit(5);
        const int members[5] = {member, -1, -1, -1, -1};
        unit->Fill(kActionResearch, members, district, city, 2, 3, false, 0, 0, 0, false, nullptr, 1, -1);
        const int gold = GetDistrict(district)->GetGold();
        const int cost = GetCity(city)->GetResearchCost(2);
        CancelActionUnit(5, 0);
        EXPECT_TRUE(unit->IsFree());
        EXPECT_EQ(GetPerson(member)->GetLocation(), city);
        // The expected gold treats a negative cost as no refund and stops at the ceiling of
        // 10,000,000.
        EXPECT_EQ(GetDistrict(district)->GetGold(), std::min(gold + std::max(cost, 0), 10'000'000));
        EXPECT_EQ(Has(m_port.notices, 5040), force == 0);
    }
    // Quiet: no notice for the player either.
    CActionUnit* unit = GetActionUnit(6);
    const int members[5] = {2, -1, -1, -1, -1};
    unit->Fill(kActionResearch, members, 0, 1, 2, 3, false, 0, 0, 0, false, nullptr, 1, -1);
    m_port.notices.clear();
    CancelActionUnit(6, 1);
    EXPECT_TRUE(m_port.notices.empty());
}

TEST_F(WorldRulesTest, SiegeCommandWithoutWeaponsIsCancelledSilentlyWithTheRefundByTarget)
{
    SetParam(305, 200);
    SetParam(306, 400);
    int ram = 0;
    int catapult = 0;
    GetSiegeWeaponCosts(0, &ram, &catapult);
    // With the parameters at 200 and 400 this makes 230 for a ram and 460 for a catapult, far
    // enough apart to show which one is refunded.
    EXPECT_EQ(ram, 23 * 200 / 20);
    EXPECT_EQ(catapult, 23 * 400 / 20);
    CActionUnit* unit = GetActionUnit(8);
    const int members[5] = {3, -1, -1, -1, -1};
    // The unit's target is 4, and with it the catapult's 460 comes back and not the ram's 230.
    unit->Fill(3, members, 0, 1, 4, 2, false, 0, 0, 0, false, nullptr, 1, -1);
    const int gold = GetDistrict(0)->GetGold();
    CancelActionUnit(8, 0);
    EXPECT_EQ(GetDistrict(0)->GetGold(), gold + catapult);
    EXPECT_TRUE(m_port.notices.empty());
}

TEST_F(WorldRulesTest, SortieWithoutTargetsFailsBeforeOfficersAreCounted)
{
    int reason = -1;
    // City 0 borders only its own city 1.
    EXPECT_EQ(CanSortieFromCity(1, 0, &reason, 0), 0);
    EXPECT_EQ(reason, 1);
    // City 2 borders hostile city 3; with no food the sortie fails on reason 3.
    SetParam(31, 100);
    GetDistrict(1)->SetFood(0);
    EXPECT_EQ(CanSortieFromCity(1, 2, &reason, 0), 0);
    EXPECT_EQ(reason, 3);
    GetDistrict(1)->SetFood(1'000'000);
    EXPECT_EQ(CanSortieFromCity(1, 2, &reason, 0), 1);
    int out[kPersonCount];
    EXPECT_EQ(CollectSortieCandidates(2, 0, out), 1);
    EXPECT_EQ(out[0], 1);
}

TEST_F(WorldRulesTest, ResearchCodes)
{
    // Technology 4 has a cap of 0 and gives code 1. Technology 6 has reached its cap of 2 and
    // gives code 2. Technology 5 still has room, so the check gets as far as the officers.
    GetForce(0)->SetTechnologyCap(4, 0);
    GetForce(0)->SetTechnologyCap(5, 3);
    GetForce(0)->SetTechnologyCap(6, 2);
    GetForce(0)->SetTechnologyLevel(6, 2);
    int codes[22];
    const int city[1] = {2};
    CheckResearchableTechnologies(codes, city, 0, 1, 0);
    EXPECT_EQ(codes[4], 1);
    EXPECT_EQ(codes[6], 2);
    EXPECT_EQ(codes[5], 3); // one officer cannot research alone
    // City 3 belongs to force 1, so force 0 can research nothing there.
    const int foreign[1] = {3};
    EXPECT_EQ(CheckResearchableTechnologies(codes, foreign, 0, 1, 0), 0);
}

TEST_F(WorldRulesTest, WoundedRecoveryNeverExceedsTheWounded)
{
    SetParam(21, 50);
    SetParam(20, 1000);
    GetCity(0)->SetWounded(300);
    // Parameter 21 is a percentage: half of 4000 is 2000. Of 300 wounded half would be only 150,
    // yet all 300 recover, and the 1000 in parameter 20 cannot push the result past them.
    EXPECT_EQ(CalcWoundedRecovery(0), 300);
    GetCity(0)->SetWounded(4000);
    EXPECT_EQ(CalcWoundedRecovery(0), 2000);
}

} // namespace
