#include <algorithm>

#include <gtest/gtest.h>

#include "world/adjust_param.h"
#include "world/game_data.h"
#include "world/tests/world_fixture.h"
#include "world/world_links.h"

namespace {

class LinksTest : public ::testing::Test {
protected:
    void SetUp() override { BuildSmallWorld(); }
};

TEST_F(LinksTest, IsolationFollowsTheRulersHopTable)
{
    RebuildWorldLinks(); // the rules' own-force hop tables
    EXPECT_FALSE(GetCity(0)->IsIsolated());
    EXPECT_FALSE(GetCity(2)->IsIsolated());
    // Cut city 2 off from the ruler's city.
    GetCity(0)->SetOwnForceHops(2, -1);
    GetForce(0)->UpdateIsolatedCities();
    EXPECT_TRUE(GetCity(2)->IsIsolated());
    EXPECT_FALSE(GetCity(1)->IsIsolated());
}

TEST_F(LinksTest, PostingsAndReservedSumsAreRebuiltFromTheCommandRecords)
{
    const int members[5] = {2, -1, -1, -1, -1};
    GetActionUnit(3)->FillWithFacility(2, members, 0, 1, -1, 3, false, 0, 0, 0, false, 13, -1, -1);
    const int carriers[5] = {3, -1, -1, -1, -1};
    GetActionUnit(4)->FillWithFacility(kActionTransport, carriers, 0, 1, 0, 3, false, 900, 4, -1, false, -1, -1, -1);
    GetHouse(13)->SetPostedPersonId(-1);
    RebuildWorldLinks();
    EXPECT_EQ(GetHouse(13)->GetPostedPersonId(), 2);
    EXPECT_EQ(GetCity(1)->GetReservedTroops(), 900);
    EXPECT_EQ(GetCity(1)->GetReservedRams(), 4);
    EXPECT_EQ(GetCity(1)->GetReservedCatapults(), 0); // a none amount carries nothing
}

TEST_F(LinksTest, LivingCityOfAPerson)
{
    EXPECT_EQ(GetLivingPersonCityIndex(2), 1);
    GetPerson(2)->SetStatusField(kStatusDead);
    EXPECT_EQ(GetLivingPersonCityIndex(2), -1);
    EXPECT_EQ(GetLivingPersonCityIndex(1500), -1);
}

TEST_F(LinksTest, SupportCitiesCountOwnAndRequestedAllies)
{
    // City 2 (force 0) supporting an attack on city 3 (force 1) from city 1: city 3's neighbours
    // are 2 and 4 (force 2).
    int out[6];
    int count = -1;
    GetCity(1)->CollectSupportCities(3, false, out, &count);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(out[0], 2);
    GetForce(2)->SetAllianceMonths(0, 5);
    GetCity(1)->CollectSupportCities(3, true, out, &count);
    EXPECT_EQ(count, 2);
    GetCity(1)->CollectSupportCities(3, false, out, &count);
    EXPECT_EQ(count, 1); // without a request naming force 0 and city 3
    GetForce(2)->SetRequestAddressee(0);
    GetForce(2)->SetRequestTarget(3);
    GetCity(1)->CollectSupportCities(3, false, out, &count);
    EXPECT_EQ(count, 2);
}

TEST_F(LinksTest, GrantableRanksLieBelowTheRulersGrade)
{
    for (int r = 0; r < 5; ++r) {
        CRecordView rank(GetRank(r)->GetRecord());
        rank.SetWord(1, 1);
        rank.SetBits(8, 16, 5, uint32_t(r));
    }
    CRecordView(GetRank(1)->GetRecord()).SetBits(8, 21, 1, 1); // not grantable
    GetPerson(0)->SetRankField(4);
    GetPerson(2)->SetRankField(2);
    bool out[82];
    EXPECT_EQ(GetForce(0)->GetGrantableRanks(out, true), 3); // 0, 2, 3
    EXPECT_TRUE(out[0]);
    EXPECT_FALSE(out[1]);
    EXPECT_EQ(GetForce(0)->GetGrantableRanks(out, false), 2); // rank 2 is held
    EXPECT_FALSE(out[2]);
    GetPerson(0)->SetRankField(-1);
    EXPECT_EQ(GetForce(0)->GetGrantableRanks(out, true), 0);
}

// The salary parameters the worked values below use.
void SetSalaryParams()
{
    constexpr int kParams[][2] = {{287, 10}, {288, 2}, {289, 30}, {290, 50}, {291, 10}, {293, 5000}};
    for (const auto& p : kParams) {
        SetParam(p[0], p[1]);
    }
}

TEST_F(LinksTest, DeservedSalaryAndTreatment)
{
    SetSalaryParams();
    CPerson* person = GetPerson(2); // best base ability 60, joined 185, year 190: 6 years; force 0: 3 cities
    int deserved = 0;
    ASSERT_TRUE(person->CalcDeservedSalary(&deserved, -1, false));
    // min(2 x 6, 30 x 3) / 10 + 10 = 11; 11 x 60 / 50 = 13; x 10 = 130.
    EXPECT_EQ(deserved, 130);
    person->SetSalary(100);
    int steps = -1;
    EXPECT_EQ(person->GetTreatmentLevel(&steps), 2);
    EXPECT_EQ(steps, 3);
    person->SetSalary(130);
    EXPECT_EQ(person->GetTreatmentLevel(&steps), 1);
    EXPECT_FALSE(GetPerson(0)->CalcDeservedSalary(&deserved, -1, false)); // the ruler is not paid
    EXPECT_EQ(deserved, 0);
    EXPECT_TRUE(GetPerson(0)->CalcDeservedSalary(&deserved, -1, true) == false);
    EXPECT_GT(deserved, 0); // always-pay still prices him
    EXPECT_EQ(GetPerson(30)->GetTreatmentLevel(&steps), -1);
    EXPECT_EQ(steps, 0);
}

// The price of a person for a force other than his own, or for a force when he has none, counts
// only the cities of his own force (1 without force); the cap and the floor hold in every case.
TEST_F(LinksTest, DeservedSalaryForAnotherForceCapAndFloor)
{
    SetSalaryParams();
    CPerson* free = GetPerson(30);
    const int freeBest = free->GetMaxBaseAbility();
    struct Case {
        const char* what;
        int person, force, p293, p287;
        int deserved;
    } const cases[] = {
        {"his own force named", 2, 0, 5000, 10, 130},
        {"another force: 30 x 3 / 10 + 10 = 19; 19 x 60 / 50 = 22", 2, 1, 5000, 10, 220},
        {"capped", 2, -1, 120, 10, 120},
        {"the floor of 1 before the step", 2, -1, 5000, -100, 10},
        {"no force: 30 x 1 / 10 + 10 = 13", 30, 0, 5000, 10, std::max(13 * freeBest / 50, 1) * 10},
    };
    for (const Case& c : cases) {
        SetParam(293, c.p293);
        SetParam(287, c.p287);
        int deserved = -1;
        EXPECT_TRUE(GetPerson(c.person)->CalcDeservedSalary(&deserved, c.force, false)) << c.what;
        EXPECT_EQ(deserved, c.deserved) << c.what;
    }
}

TEST_F(LinksTest, LoyaltyOnJoining)
{
    CPerson* person = GetPerson(30); // free, no district
    GetPerson(10)->SetCompatibility(person->GetCompatibility());
    person->SetLoyalty(0);
    person->InitLoyaltyForDistrict(2);
    EXPECT_EQ(person->GetLoyaltyField(), 100); // gap 0: (75 - 0) / 3 + 75
    person->SetLikedId(0, 20);
    person->InitLoyaltyForDistrict(3);
    EXPECT_EQ(person->GetLoyaltyField(), 100);
    person->SetLoyalty(33);
    person->InitLoyaltyForDistrict(39); // no force: unchanged
    EXPECT_EQ(person->GetLoyaltyField(), 33);
}

TEST_F(LinksTest, ResearchRequirements)
{
    CTechnology* tech = GetTechnologyTable()->GetTechnology(2);
    CRecordView r(tech->GetRecord());
    r.SetWord(1, 1);
    r.SetBits(0, 0, 7, 4);
    r.SetBits(48, 10, 4, 0xF); // any troop type
    r.SetWord(49, 0);          // leadership
    r.SetWord(50, 0xFFFFFFFFu);
    r.SetWord(51, 55);
    GetForce(0)->SetTechnologyLevel(4, 1);
    SetParam(312, 5);
    EXPECT_TRUE(GetPerson(2)->CanResearchTechnology(2));  // 60 >= 5 + 55
    EXPECT_FALSE(GetPerson(3)->CanResearchTechnology(2)); // 50
    r.SetBits(48, 10, 4, 2);
    EXPECT_FALSE(GetPerson(2)->CanResearchTechnology(2));  // troop type 0 is not 2
    EXPECT_FALSE(GetPerson(30)->CanResearchTechnology(2)); // no force
    EXPECT_FALSE(GetPerson(2)->CanResearchTechnology(22)); // no such technology
}

TEST_F(LinksTest, IncomeCountsStaffedFacilities)
{
    SetParam(2, 0);
    SetParam(276, 1);
    CHouseDesign* design = GetHouseDesign(0);
    design->SetKind(0);
    design->SetLevel(1);
    design->SetOutputType(0);
    design->SetBaseOutput(300);
    CHouse* house = GetHouse(0);
    house->SetDesign(0);
    house->SetState(1);
    const int idle = GetCity(0)->GetIncome(0);
    EXPECT_EQ(idle, GetCity(0)->CalcIdleFacilityYield(0, false)); // unstaffed: only the idle rate
    EXPECT_EQ(idle, 50);
    house->SetPostedPersonId(2);
    EXPECT_EQ(GetCity(0)->GetIncome(0), 50 + house->GetYield(0, nullptr));
    EXPECT_EQ(GetCity(5)->GetIncome(0), 0);
}

} // namespace
