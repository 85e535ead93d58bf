/*
 * Checks the yes/no questions asked about an action unit's kind and first member, and the clearing
 * of a house's posted person. Each test gets a small world built before it and cleared after it.
 * The unit tests refill one record case by case, while the house test writes a person id and reads
 * it back.
 */
#include "ui/widget/game_data_predicates.h"

#include <gtest/gtest.h>

#include "world/action_unit.h"
#include "world/house.h"
#include "world/tests/world_fixture.h"

namespace {

class GameDataPredicatesTest : public ::testing::Test {
protected:
    void SetUp() override { BuildSmallWorld(); }
    void TearDown() override { ClearWorld(); }

    // Refills record 0 on every call, so a unit returned earlier changes with the next call and
    // must be checked before it. A first member of -1 gives a unit with no members.
    CActionUnit* Unit(int kind, int firstMember)
    {
        CActionUnit* unit = GetActionUnit(0);
        const int members[5] = {firstMember, -1, -1, -1, -1};
        unit->Fill(kind, members, 0, 0, -1, 1, false, 0, 0, 0, false, nullptr, 0, -1);
        return unit;
    }
};

TEST_F(GameDataPredicatesTest, KindTestsReadTheSignedKind)
{
    struct Case {
        int kind;
        int tenTo13, twoTo9, threeFiveSix, posting;
    };
    // The groups overlap without nesting: 5 is in 2 to 9 but is no posting kind, while 3 and 6 are
    // both.
    const Case cases[] = {
        {2, 0, 1, 0, 1}, {3, 0, 1, 1, 1},  {5, 0, 1, 1, 0},  {6, 0, 1, 1, 1},
        {9, 0, 1, 0, 1}, {10, 1, 0, 0, 0}, {13, 1, 0, 0, 0}, {14, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const CActionUnit* unit = Unit(c.kind, 0);
        EXPECT_EQ(IsActionUnitKind10To13(unit), c.tenTo13) << c.kind;
        EXPECT_EQ(IsActionUnitKind2To9(unit), c.twoTo9) << c.kind;
        EXPECT_EQ(IsActionUnitKind3Or5Or6(unit), c.threeFiveSix) << c.kind;
        EXPECT_EQ(IsPostingActionUnitKind(c.kind), c.posting) << c.kind;
    }
    CActionUnit* free = GetActionUnit(1);
    free->Init();
    EXPECT_EQ(IsActionUnitKind2To9(free), 0) << "a free record reads -1";
    EXPECT_EQ(IsActionUnitKind10To13(nullptr), 0);
    EXPECT_EQ(IsPostingActionUnitKind(-1), 0);
}

TEST_F(GameDataPredicatesTest, MemberTestsFollowTheFirstMembersDistrict)
{
    const CActionUnit* ofForce = Unit(2, 0); // person 0: district 0 of the player's force
    EXPECT_EQ(IsFirstMemberFreeOrOfForce(ofForce, fixture::kPlayerForce), 1);
    EXPECT_EQ(IsFirstMemberFreeOrOfForce(ofForce, fixture::kForceB), 0);
    EXPECT_EQ(IsFirstMemberInDistrict(ofForce, 0), 1);
    const CActionUnit* free = Unit(2, fixture::kFreePerson); // no district: any force
    EXPECT_EQ(IsFirstMemberFreeOrOfForce(free, fixture::kForceC), 1);
    EXPECT_EQ(IsFirstMemberInDistrict(free, 0), 0);
    // District -1 matches a member without a district, yet the empty unit below fails the same
    // question: a member must exist first.
    EXPECT_EQ(IsFirstMemberInDistrict(free, -1), 1);
    const CActionUnit* empty = Unit(2, -1);
    EXPECT_EQ(IsFirstMemberFreeOrOfForce(empty, fixture::kPlayerForce), 0);
    EXPECT_EQ(IsFirstMemberInDistrict(empty, -1), 0);
}

TEST_F(GameDataPredicatesTest, ClearingAPostedPersonNeedsASlot)
{
    GetHouse(7)->SetPostedPersonId(3);
    EXPECT_EQ(ClearHousePostedPerson(7), GetHouse(7));
    EXPECT_EQ(GetHouse(7)->GetPostedPersonId(), -1);
    EXPECT_EQ(ClearHousePostedPerson(480), nullptr);
    EXPECT_EQ(ClearHousePostedPerson(-1), nullptr);
}

} // namespace
