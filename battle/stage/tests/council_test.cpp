/*
 * Checks the choices made around a battle council: which of a force's plans can be offered, which
 * one the computer picks, which one the council opens on, and how the officer lists of the
 * after-battle dialog are joined. HoldPlans rewrites the shared plan table and the three plan
 * slots of force 0 before each query, so the cases do not depend on each other. The start plan and
 * the after-battle lists are worked out from their arguments.
 */
#include <gtest/gtest.h>

#include "battle/stage/after_battle_dialog.h"
#include "battle/stage/council_scene.h"
#include "battle/tests/battle_fixture.h"
#include "world/adjust_param.h"
#include "world/force.h"
#include "world/game_data.h"
#include "world/person.h"
#include "world/record_bits.h"
#include "world/reference_tables.h"

namespace {

constexpr int kForce = 0;

// Force 0 holds the given plans in its three slots; every plan record valid, 10 flagged.
void HoldPlans(int a, int b, int c)
{
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_TRUE(GetHisakuTable()->SetCount(20));
    for (int i = 0; i < 20; ++i) {
        CHisaku* h = GetHisakuTable()->GetHisaku(i);
        ASSERT_NE(h, nullptr);
        h->SetName("策");
        h->SetFlagged(i == 10);
    }
    CForce* force = GetForce(kForce);
    force->SetHisakuSlot(0, a);
    force->SetHisakuSlot(1, b);
    force->SetHisakuSlot(2, c);
}

class CouncilTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallTestBattleWorld();
        // The strength limit of the pick cases: 2000 lies below 3000 and counts as weak, 4000 as
        // strong.
        GetAdjustParamTable()->GetAdjustParam(218)->SetValue(3000);
        ASSERT_TRUE(GetForce(kForce)->IsValid());
    }
};

TEST_F(CouncilTest, OnlyUnflaggedPlansOfTheForceAreOffered)
{
    HoldPlans(12, 10, 5);
    int32_t out[3];
    // The result keeps slot order (12 before 5), not id order, and the unused end of the array is
    // filled with -1.
    EXPECT_EQ(CollectBattleHisaku(kForce, out), 2);
    EXPECT_EQ(out[0], 12);
    EXPECT_EQ(out[1], 5); // 10 is a strategic plan
    EXPECT_EQ(out[2], -1);
    // Empty slots are skipped, and so is 25, which lies past the 20 records of the table.
    HoldPlans(-1, -1, 25);
    EXPECT_EQ(CollectBattleHisaku(kForce, out), 0);
    EXPECT_EQ(CollectBattleHisaku(-1, out), 0);
}

struct PickCase {
    int held[3];
    // Side 0 attacks and 1 defends. A pick of -1 means no plan.
    int strength, side, pick;
    const char* what;
};

TEST_F(CouncilTest, TheComputerTakesTheFirstPreferredPlanItHolds)
{
    const PickCase kCases[] = {
        {{14, 15, -1}, 2000, 0, 15, "a weak attacker skips 14 and takes 15 at its first place"},
        {{14, 15, -1}, 4000, 0, 14, "a strong attacker takes 14"},
        {{15, -1, -1}, 4000, 0, 15, "15's second place has no condition"},
        {{11, 18, 12}, 0, 0, 12, "12 comes before 18 for the attacker"},
        {{11, 18, 12}, 0, 1, 18, "18 comes before 12 for the defender"},
        {{11, -1, -1}, 0, 1, -1, "11 is no defender's plan"},
        {{-1, -1, -1}, 0, 0, -1, "nothing held"},
    };
    for (const PickCase& c : kCases) {
        HoldPlans(c.held[0], c.held[1], c.held[2]);
        EXPECT_EQ(ChooseComputerHisaku(kForce, c.strength, c.side), c.pick) << c.what;
    }
}

struct StartCase {
    int handedIn;
    int32_t offered[3];
    // A set advice flag gives 17 whatever is offered, and a set keep flag returns the plan handed
    // in even when a smaller one is offered: 8 stays although 2 is there.
    int advice, keep, plan;
    const char* what;
};

TEST_F(CouncilTest, TheCouncilOpensWithTheSmallestPlan)
{
    const StartCase kCases[] = {
        {-1, {12, 5, -1}, 0, 0, 5, "offered 12 and 5"},
        {3, {12, 5, -1}, 0, 0, 3, "the plan handed in is smaller"},
        {-1, {-1, -1, -1}, 0, 0, -1, "nothing to offer: the plan handed in"},
        {40, {12, -1, -1}, 0, 0, 12, "a plan outside 0-19 never wins"},
        {-1, {12, 5, -1}, 1, 0, 17, "advice battles use plan 17"},
        {8, {2, -1, -1}, 0, 1, 8, "not the player's side to command"},
    };
    for (const StartCase& c : kCases) {
        EXPECT_EQ(ChooseCouncilStartPlan(c.handedIn, c.offered, c.advice, c.keep), c.plan) << c.what;
    }
}

TEST_F(CouncilTest, TheAfterBattleListsJoinTheArmiesInOrderAndStopAtAnUnknownOfficer)
{
    const int32_t capturedMain[] = {3, 4};
    const int32_t capturedOther[] = {12};
    // The 99999 belongs to no person, so the 8 behind it is never reached and the count is 1.
    const int32_t killed[] = {7, 99999, 8};
    AfterBattleResult r;
    // Slot 2 is filled before slot 0 to show that the output follows the slot number.
    r.captured[2] = capturedOther;
    r.capturedCount[2] = 1;
    r.captured[0] = capturedMain;
    r.capturedCount[0] = 2;
    r.killed[1] = killed;
    r.killedCount[1] = 3;
    int32_t out[8] = {};
    ASSERT_EQ(GatherAfterBattleOfficers(r, 0, out, 8), 3);
    EXPECT_EQ(out[0], 3);
    EXPECT_EQ(out[1], 4);
    EXPECT_EQ(out[2], 12); // army slot 0 first
    EXPECT_EQ(GatherAfterBattleOfficers(r, 1, out, 8), 1) << "the list ends at the id of no person";
    EXPECT_EQ(out[0], 7);
    EXPECT_EQ(GatherAfterBattleOfficers(AfterBattleResult(), 0, out, 8), 0);
}

} // namespace
