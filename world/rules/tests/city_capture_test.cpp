/*
 * Runs a city's change of hands through AssignCityToDistrict and checks what follows for its
 * officers, its old district and force, and neighbouring cities. The fixture's small world
 * supplies the start, and most results are read back from the world tables. Notices and sounds
 * come from the recording port m_port instead. Losing a city can cascade: a district without
 * cities is merged away, and a force without cities ends.
 */
#include "world/rules/city_capture.h"

#include "world/rules/tests/rules_fixture.h"

namespace {

TEST_F(WorldRulesTest, OfficersFleeToTheBestRefugeOnMoveCommands)
{
    // City 2 goes to district 2. Person 1 keeps serving but is put on a one-month return command
    // to city 1, so his flight is an action unit and not an instant move.
    AssignCityToDistrict(2, 2, 1, 0, 0, nullptr);
    EXPECT_EQ(GetCity(2)->GetDistrictIndex(), 2);
    const CPerson* officer = GetPerson(1);
    EXPECT_EQ(officer->GetStatus(), kStatusServing);
    const CActionUnit* move = officer->GetActionUnit();
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->GetType(), kActionReturn);
    EXPECT_EQ(move->GetCityIndex(), 1);
    EXPECT_EQ(move->GetTarget(), 1);
    EXPECT_EQ(move->GetMonthsRemaining(), 1);
    // District 1 lost its last city and was merged into the ruler's district.
    EXPECT_EQ(GetDistrict(1)->GetForceIndex(), -1);
    EXPECT_EQ(officer->GetDistrictIndex(), 0);
    EXPECT_TRUE(GetForce(0)->IsValid());
    EXPECT_TRUE(m_port.notices.empty());
}

TEST_F(WorldRulesTest, OfficersWithoutRefugeAreCapturedAndTheLastCityEndsTheForce)
{
    // City 4 is the last one of force 2, so its ruler has nowhere to flee: he is held in city 4
    // and belongs to no district.
    AssignCityToDistrict(4, 0, 1, 0, 0, nullptr);
    const CPerson* ruler = GetPerson(20);
    EXPECT_EQ(ruler->GetStatus(), kStatusCaptive);
    EXPECT_EQ(GetLivingPersonCityIndex(20), 4);
    EXPECT_TRUE(InList(4, kCityListCaptive, 20));
    EXPECT_FALSE(GetForce(2)->IsValid());
    EXPECT_EQ(GetDistrict(3)->GetForceIndex(), -1);
    EXPECT_EQ(ruler->GetDistrictIndex(), -1);
    EXPECT_TRUE(Has(m_port.notices, 5068));
    EXPECT_EQ(Leave(), kLeaveNone);
}

TEST_F(WorldRulesTest, KeepPersonsMovesTheOfficersWithTheCity)
{
    AssignCityToDistrict(3, 0, 1, 1, 1, nullptr);
    for (int id : {10, 11}) {
        EXPECT_EQ(GetPerson(id)->GetStatus(), kStatusServing);
        EXPECT_EQ(GetPerson(id)->GetDistrictIndex(), 0);
        EXPECT_EQ(GetLivingPersonCityIndex(id), 3);
    }
    EXPECT_FALSE(GetForce(1)->IsValid());
}

TEST_F(WorldRulesTest, ACutOffCityLosesThreeTenthsOfItsTroops)
{
    struct Case {
        int troops, loss;
    } cases[] = {{10, 3}, {1, 1}, {0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.troops);
        // The world is rebuilt for each row because the capture changes owners and troops for
        // good. The loss is three tenths but at least one man while there are troops: 10 loses 3,
        // 1 loses 1, 0 loses nothing.
        BuildSmallWorld();
        m_port.notices.clear();
        GetCity(2)->SetTroops(c.troops);
        AssignCityToDistrict(1, 2, 1, 0, 0, nullptr);
        EXPECT_TRUE(GetCity(2)->IsIsolated());
        EXPECT_EQ(GetCity(2)->GetTroops(), c.troops - c.loss);
        EXPECT_TRUE(Has(m_port.notices, 5073));
        // The officers of the taken city fled to the ruler's city, the best refuge.
        EXPECT_EQ(GetPerson(2)->GetActionUnit()->GetCityIndex(), 0);
    }
}

TEST_F(WorldRulesTest, TakingTheEmperorsCityByKingdom36EndsHim)
{
    GetPerson(40)->SetStatusField(kStatusEmperor);
    GetPerson(40)->SetLocation(4);
    // The emperor's id is kept in the game record apart from the person's own status, so the setup
    // writes both.
    GetGameData()->Game().SetBits(66, 0, 12, 40);
    GetForce(0)->SetKingdom(36);
    AssignCityToDistrict(4, 0, 0, 0, 0, nullptr);
    EXPECT_EQ(GetGameData()->GetEmperorId(), -1);
    EXPECT_EQ(GetPerson(40)->GetStatus(), kStatusDead);
    EXPECT_TRUE(Has(m_port.notices, 5075));
    EXPECT_TRUE(Has(m_port.sounds, 13));
}

} // namespace
