/*
 * Checks how districts and forces come to an end, and how a new force arises. Merging, dissolving
 * and abandoning change the world tables, while the end of the game or a return to the title is
 * only requested through the leave state. That state and the port's records are separate from the
 * world, so tests that loop clear them as well as rebuilding it.
 */
#include "world/rules/force_end.h"

#include "world/rules/tests/rules_fixture.h"

namespace {

TEST_F(WorldRulesTest, MergingKeepsTheRulersDistrict)
{
    // District 0 survives with all three cities and both treasuries, 10,001 gold in all, and the
    // officers of district 1 move over with them.
    EXPECT_EQ(MergeDistricts(0, 1), 1);
    EXPECT_EQ(GetDistrict(0)->GetForceIndex(), 0);
    EXPECT_EQ(GetDistrict(1)->GetForceIndex(), -1);
    EXPECT_EQ(GetCity(2)->GetDistrictIndex(), 0);
    EXPECT_EQ(GetDistrict(0)->GetCityCount(), 3);
    EXPECT_EQ(GetDistrict(0)->GetGold(), 5000 + 5001);
    EXPECT_EQ(GetPerson(1)->GetDistrictIndex(), 0);
    // A force's only district has nothing to merge into.
    EXPECT_EQ(MergeDistricts(2, -1), 0);
    EXPECT_EQ(GetDistrict(2)->GetForceIndex(), 1);
}

TEST_F(WorldRulesTest, GameEndCodes)
{
    struct Case {
        const char* name;
        std::vector<int> destroyed;
        int code, leave;
    } cases[] = {
        {"player alone", {1, 2}, 0, kLeaveGameEnd},
        {"computer alone", {0, 2}, 1, kLeaveGameEnd},
        {"nobody", {0, 1, 2}, 2, kLeaveGameEnd},
        {"two left", {2}, 0, kLeaveNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearLeave();
        BuildSmallWorld();
        for (int f : c.destroyed) {
            // A force without a ruler counts as destroyed, which is enough here without touching
            // its cities.
            GetForce(f)->SetRuler(-1);
            GetForce(f)->SetPlayer(false);
        }
        CheckGameEnd();
        EXPECT_EQ(Leave(), c.leave);
        if (c.leave == kLeaveGameEnd) {
            EXPECT_EQ(EndCode(), c.code);
        }
    }
}

TEST_F(WorldRulesTest, DestroyingThePlayersForceReturnsToTitleUnlessQuiet)
{
    for (int quiet : {0, 1}) {
        SCOPED_TRACE(quiet);
        ClearLeave();
        BuildSmallWorld();
        m_port.notices.clear();
        DestroyForceByEvent(0, 0);
        // The event destroys quietly.
        EXPECT_FALSE(GetForce(0)->IsValid());
        EXPECT_TRUE(m_port.notices.empty());
        EXPECT_EQ(Leave(), kLeaveNone);
        ClearLeave();
        BuildSmallWorld();
        // Force 0 is reduced to one district without cities first, so dissolving that district
        // takes the whole force with it.
        MergeDistricts(1, 0);
        std::vector<int> cities = {0, 1, 2};
        AbandonCities(cities.data(), 3);
        m_port.forceFalls.clear();
        m_port.notices.clear();
        DissolveDistrict(0, quiet, nullptr);
        EXPECT_FALSE(GetForce(0)->IsValid());
        // The fall is presented with its announcement unless quiet.
        EXPECT_EQ(m_port.forceFalls, quiet == 0 ? std::vector<int>{0} : std::vector<int>{});
        EXPECT_EQ(Has(m_port.notices, 5068), quiet == 0);
        EXPECT_EQ(Leave() == kLeaveReturnToTitle, quiet == 0);
    }
}

TEST_F(WorldRulesTest, AbandonedCityFreesOfficersSendsCaptivesHomeAndLosesStocks)
{
    GetPerson(20)->SetStatusField(kStatusCaptive);
    // SetStatusField changes only the field. The rebuild files person 20 in the captive list of
    // city 4, so lists and status agree before the real status change below.
    RebuildWorldLinks();
    ASSERT_TRUE(InList(4, kCityListCaptive, 20));
    ChangePersonStatus(20, kStatusCaptive, 1, 1);
    AbandonCity(1);
    for (int id : {2, 3}) {
        EXPECT_EQ(GetPerson(id)->GetStatus(), kStatusFree);
        EXPECT_EQ(GetPerson(id)->GetDistrictIndex(), -1);
        EXPECT_TRUE(InList(1, kCityListFree, id));
    }
    // The city's troops are lost with it and it belongs to no district, while its own officers
    // stay there as free persons.
    EXPECT_EQ(GetCity(1)->GetTroops(), 0);
    EXPECT_EQ(GetCity(1)->GetDistrictIndex(), -1);
    EXPECT_EQ(GetPerson(20)->GetStatus(), kStatusServing);
}

TEST_F(WorldRulesTest, AnIndependentForceRisesInACity)
{
    // Person 3 becomes ruler of force 5 in city 1 and commander of its new district, which starts
    // with 2000 gold. The city's troops are set to 4000.
    RaiseIndependentForce(1, 3, 5, 2000, 3000, 4000);
    const CForce* force = GetForce(5);
    EXPECT_EQ(force->GetRulerId(), 3);
    const CDistrict* d = GetCity(1)->GetDistrict();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->GetForceIndex(), 5);
    EXPECT_EQ(d->GetCommanderId(), 3);
    EXPECT_EQ(d->GetGold(), 2000);
    EXPECT_EQ(GetCity(1)->GetTroops(), 4000);
    EXPECT_EQ(GetPerson(3)->GetLoyaltyField(), 100);
    EXPECT_EQ(GetPerson(3)->GetForceIndex(), 5);
    // The other officer of the city went to his ruler.
    EXPECT_EQ(GetLivingPersonCityIndex(2), 0);
    EXPECT_EQ(GetForce(0)->GetImpression(5), 50);
    // City 2 is now cut off from the ruler of force 0.
    EXPECT_TRUE(GetCity(2)->IsIsolated());
}

} // namespace
