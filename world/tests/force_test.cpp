/*
 * Tests forces and what they own: district and city sums, diplomacy, food upkeep, command records,
 * armies, and the facilities that produce output. A small world is built for each test, and
 * HouseTest adds facility designs 0 to 4 as levels 1 to 5 on top. Several tests are about linkage:
 * filling or releasing a command record also changes persons and facilities, and adding a unit to
 * an army moves its leader. The number checks spell out integer formulas whose results depend on
 * parameters, technology levels and the order of truncating divisions.
 */
#include <array>
#include <vector>

#include <gtest/gtest.h>

#include "world/adjust_param.h"
#include "world/game_data.h"
#include "world/tests/world_fixture.h"

namespace {

class ForceTest : public ::testing::Test {
protected:
    void SetUp() override { BuildSmallWorld(); }

    // Returns the slots as stored, with -1 for an empty one, so that a test sees gaps as well as
    // order.
    static std::array<int, 3> Slots(const CForce* force)
    {
        return {force->GetHisakuSlot(0), force->GetHisakuSlot(1), force->GetHisakuSlot(2)};
    }
};

TEST_F(ForceTest, SecretStrategySlotsSortAroundEmptySlots)
{
    CForce* force = GetForce(1);
    EXPECT_TRUE(force->AddHisaku(9));
    EXPECT_TRUE(force->AddHisaku(4));
    EXPECT_TRUE(force->AddHisaku(7));
    EXPECT_EQ(Slots(force), (std::array<int, 3>{4, 7, 9}));
    EXPECT_FALSE(force->AddHisaku(2)); // full
    EXPECT_EQ(Slots(force), (std::array<int, 3>{4, 7, 9}));
    EXPECT_TRUE(force->RemoveHisaku(7));
    // Removing leaves the gap where it was instead of moving 9 down; the next add puts 2 into the
    // gap and sorts, giving 2, 4, 9.
    EXPECT_EQ(Slots(force), (std::array<int, 3>{4, -1, 9}));
    EXPECT_FALSE(force->RemoveHisaku(7));
    EXPECT_TRUE(force->AddHisaku(2));
    EXPECT_EQ(Slots(force), (std::array<int, 3>{2, 4, 9}));
    EXPECT_EQ(force->CountHisaku(), 3);
    EXPECT_TRUE(force->HasHisaku(9));
    EXPECT_FALSE(force->HasHisaku(-1));
}

TEST_F(ForceTest, ImpressionsClampAndAnIndexOutsideTheForcesTouchesNothing)
{
    CForce* force = GetForce(1);
    struct Case {
        int other, value, stored;
    };
    constexpr Case kCases[] = {{3, -7, -1}, {3, 250, 100}, {3, 100, 100}, {3, 0, 0}, {39, 55, 55}};
    for (const Case& c : kCases) {
        force->SetImpression(c.other, c.value);
        EXPECT_EQ(force->GetImpression(c.other), c.stored) << c.value;
    }
    // Impression i lies in word 79 + i, so index 39 is word 118 and -1 would be word 78. Comparing
    // the whole main record catches a stray write anywhere in it.
    const std::vector<uint8_t> before(force->GetRecord(), force->GetRecord() + kForceMainBytes);
    force->SetImpression(40, 50); // would be word 119, the first alliance's months
    force->SetImpression(-1, 50);
    EXPECT_EQ(std::vector<uint8_t>(force->GetRecord(), force->GetRecord() + kForceMainBytes), before);
    EXPECT_EQ(force->GetImpression(40), -1);
    EXPECT_EQ(force->GetImpression(-1), -1);
}

TEST_F(ForceTest, LowerImpressionTakesAHundredDownToZero)
{
    CForce* force = GetForce(1);
    struct Case {
        int before, after;
    };
    // The result stops at 0, so 60 does not end at -40 or at the -1 that means none.
    constexpr Case kCases[] = {{100, 0}, {60, 0}, {-1, 0}}; // none becomes 0, not none
    for (const Case& c : kCases) {
        force->SetImpression(2, c.before);
        force->LowerImpression(2);
        EXPECT_EQ(force->GetImpression(2), c.after) << c.before;
    }
    force->LowerImpression(2);
    EXPECT_EQ(force->GetImpression(2), 0); // twice stays 0
    force->SetImpression(0, 80);
    const std::vector<uint8_t> before(force->GetRecord(), force->GetRecord() + kForceMainBytes);
    force->LowerImpression(40); // would be word 119, the alliance months
    force->LowerImpression(-1);
    EXPECT_EQ(std::vector<uint8_t>(force->GetRecord(), force->GetRecord() + kForceMainBytes), before);
    EXPECT_EQ(force->GetImpression(0), 80);
}

TEST_F(ForceTest, FameIsCappedAndAddFameClampsTheBase)
{
    SetParam(387, 10);
    CForce* force = GetForce(0);
    force->SetFameBase(9990);
    for (int d = 35; d < 40; ++d) {
        GetHouseDesign(d)->SetKind(7);
        GetHouseDesign(d)->SetLevel(d - 35 + 1);
    }
    // Three staffed level-2 facilities at 10 a level add 60: 9990 + 60 passes the cap and reads
    // 9999. AddFame changes the base alone, so after -20,000 the base is 0 and the fame returned
    // is the facilities' 60.
    for (int s = 0; s < 3; ++s) {
        CHouse* house = GetHouse(s);
        house->SetDesign(36); // level 2
        house->SetState(1);
        house->SetPostedPersonId(0);
    }
    EXPECT_EQ(force->GetFame(), 9999);
    EXPECT_EQ(force->AddFame(-20'000, false), 60);
    EXPECT_EQ(force->GetFameBase(), 0);
}

TEST_F(ForceTest, Hostility)
{
    SetParam(485, 3);
    CForce* force = GetForce(0);
    EXPECT_FALSE(force->IsHostileTo(0));
    EXPECT_TRUE(force->IsHostileTo(1));
    // Indexes that name no force, -1 and 77, count as hostile, while a force is not hostile to
    // itself.
    EXPECT_TRUE(force->IsHostileTo(-1));
    EXPECT_TRUE(force->IsHostileTo(77));
    // Two months is inside the 3 of parameter 485: the ceasefire still holds, yet it counts as
    // ending. At 12 months it does not.
    force->SetCeasefireMonths(1, 2);
    EXPECT_FALSE(force->IsHostileTo(1));
    EXPECT_TRUE(force->IsHostileOrTreatyEnding(1));
    force->SetCeasefireMonths(1, 12);
    EXPECT_FALSE(force->IsHostileOrTreatyEnding(1));
    int others[40];
    EXPECT_EQ(force->CollectOtherForces(others), 2);
    EXPECT_EQ(others[0], 1);
}

TEST_F(ForceTest, InitFreesTheSlotButKeepsTheCaps)
{
    CForce* force = GetForce(2);
    force->SetTechnologyCap(4, 5);
    force->SetTechnologyLevel(4, 3);
    force->Init();
    EXPECT_FALSE(force->IsValid());
    EXPECT_EQ(force->GetKingdomIndex(), -1);
    // The level is wiped, but the cap of 5 outlives Init, so a force that takes the slot later
    // starts with it.
    EXPECT_EQ(force->GetTechnologyLevel(4), 0);
    EXPECT_EQ(force->GetTechnologyCap(4), 5);
    EXPECT_EQ(force->GetImpression(0), -1);
    EXPECT_EQ(force->GetActiveHisaku(), -1);
    EXPECT_EQ(force->GetEventLinkedId(), -1);
    EXPECT_EQ(force->GetListedCity(39), -1);
    force->SetRefusalMonths(80);
    EXPECT_EQ(force->GetRefusalMonths(), 60);
    force->SetKingdom(50);
    EXPECT_EQ(force->GetKingdomIndex(), 36);
}

TEST_F(ForceTest, SumsAndDistricts)
{
    CForce* force = GetForce(0);
    EXPECT_EQ(force->GetDistrictCount(), 2);
    EXPECT_EQ(force->GetGold(), 5000 + 5001);
    EXPECT_EQ(force->CountCities(), 3);
    EXPECT_EQ(force->GetRulerDistrictIndex(), 0);
    force->AddDistrict(2);
    force->AddDistrict(3);
    force->AddDistrict(4); // a fifth is ignored
    EXPECT_EQ(force->GetDistrictCount(), 4);
    // District 0 was the ruler's, so taking it away leaves no ruler district, although three
    // others remain.
    force->RemoveDistrict(0);
    EXPECT_EQ(force->GetDistrictCount(), 3);
    EXPECT_EQ(force->GetRulerDistrictIndex(), -1);
}

TEST_F(ForceTest, FoodUpkeep)
{
    // rate = b x ((100 - level x p310) x p286 x a / 100) / 100
    SetParam(286, 2);
    SetParam(310, 10);
    GetForce(0)->SetTechnologyLevel(10, 4); // force word 13
    // (100 - 4 x 10) x 2 = 120, with a and b at 100; 1,000 troops then need 1,000 x 120 / 100 =
    // 1,200.
    EXPECT_EQ(GetFoodUpkeepRate(0, 0, 0), 120);
    EXPECT_EQ(CalcFoodUpkeep(false, 1000, 0, 0), 1200);
    SetParam(427, 50);
    EXPECT_EQ(GetFoodUpkeepRate(0, 1, 0), 60);
    SetParam(286, 1);
    SetParam(310, 5);
    GetForce(0)->SetTechnologyLevel(10, 19);
    // 100 - 19 x 5 = 5. For 10 troops, 10 x 5 / 100 truncates to 0 and is raised to 1.
    EXPECT_EQ(GetFoodUpkeepRate(0, 0, 0), 5);
    EXPECT_EQ(CalcFoodUpkeep(false, 10, 0, 0), 1); // never 0 for troops
    EXPECT_EQ(CalcFoodUpkeep(false, 0, 0, 0), 0);
    GetForce(0)->SetActiveHisaku(4, 3, true);
    // With strategy 4 active, a call whose first argument is true costs nothing, and the minimum
    // of 1 does not apply.
    EXPECT_EQ(CalcFoodUpkeep(true, 10, 0, 0), 0);
    EXPECT_EQ(GetFoodUpkeepRate(39, 0, 0), 0); // unused force
}

TEST_F(ForceTest, CommandRecordFillClampsAndPosts)
{
    CActionUnit* unit = FindFreeActionUnit(GetActionUnitTable());
    ASSERT_EQ(unit, GetActionUnit(0));
    const int members[5] = {2, 3, -1, -1, -1};
    const int houses[5] = {5, 900, -1, -1, -1};
    // Arguments out of range are clamped, not refused: 40 months become 31, target 5000 becomes
    // 1299, amount -5 becomes -1, count 9 becomes 5 and house 900 becomes 479.
    unit->Fill(2, members, 0, 1, 5000, 40, true, -5, 2'000'000, 7, true, houses, 9, 50);
    EXPECT_EQ(unit->GetType(), 2);
    EXPECT_EQ(unit->GetMonthsRemaining(), 31);
    EXPECT_EQ(unit->GetMonthsTotal(), 31);
    EXPECT_EQ(unit->GetTarget(), 1299);
    EXPECT_EQ(unit->GetAmount(0), -1);
    EXPECT_EQ(unit->GetAmount(1), 1'000'000);
    EXPECT_EQ(unit->GetCount(), 5);
    EXPECT_EQ(unit->GetExtraIndex(), 39);
    // A member's location becomes 256 plus the record's index: 256 for record 0, and 257 for
    // person 3 in record 1 below.
    EXPECT_EQ(GetPerson(2)->GetLocation(), 256);
    EXPECT_EQ(GetPerson(3)->GetWorkHouseIndex(), 479);
    EXPECT_EQ(GetHouse(5)->GetPostedPersonId(), 2);
    EXPECT_EQ(unit->GetFirstMember(), GetPerson(2));
    EXPECT_TRUE(GetPerson(2)->IsInActionUnit());

    // A member of another record is taken out of it first.
    CActionUnit* second = FindFreeActionUnit(GetActionUnitTable());
    ASSERT_EQ(second, GetActionUnit(1));
    const int again[5] = {3, -1, -1, -1, -1};
    second->FillWithFacility(7, again, 0, 1, 3, -3, false, 0, 0, 0, false, -1, -1, -1);
    // Taking person 3 away frees the whole first record, not one seat: person 2 loses the work
    // house and house 5 its posted officer.
    EXPECT_TRUE(unit->IsFree());
    EXPECT_EQ(GetHouse(5)->GetPostedPersonId(), -1);
    EXPECT_EQ(GetPerson(2)->GetWorkHouseIndex(), -1);
    EXPECT_EQ(second->GetMonthsRemaining(), 0);
    EXPECT_EQ(GetPerson(3)->GetLocation(), 257);
}

TEST_F(ForceTest, EmptyTransportReturnsByTheTransportParameters)
{
    SetParam(48, 2);
    SetParam(49, 3);
    CActionUnit* unit = GetActionUnit(0);
    const int members[5] = {2, -1, -1, -1, -1};
    unit->FillWithFacility(kActionTransport, members, 0, 1, 2, 5, true, 0, 0, 0, false, -1, -1, -1);
    // Months travelled are the total less the remaining, 5 - 2 = 3. Parameters 49 over 48 stretch
    // that to 4.5, rounded up to 5, and the way back leads to city 1, where the transport set out.
    unit->SetMonthsRemaining(2); // 3 months travelled
    CActionUnit* back = unit->ConvertToReturn();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetType(), kActionReturn);
    EXPECT_EQ(back->GetMonthsRemaining(), 5); // ceil(3 x 3 / 2)
    EXPECT_EQ(back->GetTarget(), 1);
    EXPECT_EQ(back->GetMemberId(0), 2);
    // Strategy 4 cuts the way back to 1 month, and a record that is already a return can be
    // converted again.
    GetForce(0)->SetActiveHisaku(4, 2, false);
    CActionUnit* again = back->ConvertToReturn();
    EXPECT_EQ(again->GetMonthsRemaining(), 1);
}

TEST_F(ForceTest, ReleaseReturnsReservedTransportAmounts)
{
    CActionUnit* unit = GetActionUnit(4);
    const int members[5] = {3, -1, -1, -1, -1};
    unit->FillWithFacility(kActionTransport, members, 0, 1, 2, 3, false, 500, 2, 1, false, -1, -1, -1);
    // The reservation is entered by hand to match the transport's 500, 2 and 1, because Release
    // takes those amounts back out of city 1.
    GetCity(1)->AddReserved(500, 2, 1);
    // City 2 is the target, and the 500 under way count towards its strength before they arrive.
    EXPECT_EQ(GetCity(2)->GetStrength(), 12'000 + 500);
    unit->Release();
    EXPECT_EQ(GetCity(1)->GetReservedTroops(), 0);
    EXPECT_EQ(GetCity(1)->GetReservedRams(), 0);
    EXPECT_TRUE(unit->IsFree());
    EXPECT_EQ(unit->GetCount(), -1);
}

TEST_F(ForceTest, ExecutionOrderAndWorkHouses)
{
    // Pairs of command type and its place in the order. Types 12 and 13 share place 12, and types
    // 0 and 19 fall to the last place, 14.
    const int order[][2] = {{2, 5}, {3, 6},   {4, 8},   {5, 1},   {6, 2},   {7, 3},  {8, 4},
                            {9, 9}, {10, 11}, {11, 13}, {12, 12}, {13, 12}, {0, 14}, {19, 14}};
    CActionUnit* unit = GetActionUnit(9);
    for (const auto& c : order) {
        // The type sits in bits 12 to 18 of word 0; writing it raw avoids a fill and its effects
        // on members.
        CRecordView(unit->GetRecord()).SetBits(0, 12, 7, uint32_t(c[0]));
        EXPECT_EQ(unit->GetExecutionOrder(), c[1]) << c[0];
    }
    int out[3];
    unit->Init();
    EXPECT_EQ(unit->GetWorkHouses(out), 0);
    EXPECT_EQ(out[0], -1);
}

TEST_F(ForceTest, ArmiesTakeUpToTenUnits)
{
    CGunzei* army = FindFreeGunzei(nullptr);
    ASSERT_EQ(army, GetGunzei(0));
    // The leader is set before the unit joins, since AddButai also moves that person, here to
    // location 2048. Unit 5000 is clamped to 1299, which is why that unit is prepared.
    GetButai(1299)->SetLeader(11);
    EXPECT_EQ(army->AddButai(5000), 0);
    EXPECT_EQ(army->GetButaiId(0), 1299);
    EXPECT_EQ(GetPerson(11)->GetLocation(), 2048);
    for (int i = 1; i < 10; ++i) {
        EXPECT_EQ(army->AddButai(i), i);
    }
    // The ten slots, 0 to 9, are taken, so an eleventh unit gets -1 where the earlier calls
    // returned the slot used.
    EXPECT_EQ(army->AddButai(20), -1);
    EXPECT_EQ(army->CountButai(), 10);
    EXPECT_EQ(army->RemoveButai(3), 3);
    EXPECT_EQ(army->CountButai(), 9);
    army->SetCommander(11);
    army->Disband();
    EXPECT_TRUE(army->IsFree());
    EXPECT_EQ(army->CountButai(), 0);
    // The first army's index comes back when both handles are armies; a null first handle or a
    // person as the second gives 0.
    EXPECT_EQ(GetArmyHandleIndex(GetGunzei(7), GetGunzei(0)), 7);
    EXPECT_EQ(GetArmyHandleIndex(GetGunzei(7), GetPerson(0)), 0);
    EXPECT_EQ(GetArmyHandleIndex(nullptr, GetGunzei(0)), 0);
}

class HouseTest : public ForceTest {
protected:
    void SetUp() override
    {
        // The world must be built first, as the designs and the city type changed below are part
        // of it.
        ForceTest::SetUp();
        for (int d = 0; d < 5; ++d) {
            CHouseDesign* design = GetHouseDesign(d);
            design->SetKind(0);
            design->SetLevel(d + 1);
            design->SetOutputType(0);
            design->SetCost(1000 * (d + 1));
            design->SetBaseOutput(300);
        }
        GetCityTypeTable()->GetCityType(2)->SetOutputBonus(0, 50);
    }
};

TEST_F(HouseTest, DesignYieldUsesCityTypeBonusAndIncomeOption)
{
    CCity* city = GetCity(0);
    city->SetCityType(2);
    EXPECT_EQ(CalcDesignYield(city, GetHouseDesign(0), 0), 450);
    EXPECT_EQ(CalcDesignYield(city, GetHouseDesign(0), 1), 0); // another output type
    SetParam(388, 50);
    GetGameData()->Game().SetBits(67, 0, 4, 1); // option 1: parameter 388 in the player's cities
    // The plain bonus gave 300 x 150 / 100 = 450. The 300 here is not half of that, so the 50 does
    // not simply scale the earlier result.
    EXPECT_EQ(CalcDesignYield(city, GetHouseDesign(0), 0), 300);
    EXPECT_EQ(CalcDesignYield(nullptr, GetHouseDesign(0), 0), 0);
}

TEST_F(HouseTest, UpgradeCostAndTime)
{
    SetParam(331, 5);
    SetParam(332, 10);
    CHouse* house = GetHouse(0);
    house->SetDesign(1);
    house->SetState(1);
    // The price is that of the next design, number 2 at level 3, which costs 3,000; building it
    // new is 10 percent cheaper at the same technology level.
    EXPECT_EQ(house->GetUpgradeCost(), 3000); // word 16 = 0: the full cost
    EXPECT_EQ(CHouseDesign::GetBuildCost(GetForce(0), GetHouseDesign(2)), 2700);
    GetForce(0)->SetTechnologyLevel(13, 2);
    EXPECT_EQ(house->GetUpgradeCost(), 2400); // 80 percent
    EXPECT_EQ(house->GetUpgradeTime(), 3);    // level 2 + 1
    GetForce(0)->SetTechnologyLevel(13, 3);
    EXPECT_EQ(house->GetUpgradeTime(), 2); // - 1 once the technology reaches level + 1
    GetForce(0)->SetTechnologyLevel(13, 2);
    house->SetDesign(4);
    // Design 4 is level 5, the top one, so cost and time answer -1 and Upgrade refuses.
    EXPECT_EQ(house->GetUpgradeCost(), -1);
    EXPECT_EQ(house->GetUpgradeTime(), -1);
    EXPECT_FALSE(house->Upgrade());
    house->SetDesign(3);
    EXPECT_TRUE(house->Upgrade());
    EXPECT_EQ(house->GetDesignIndex(), 4);
    house->Demolish();
    EXPECT_TRUE(house->IsEmpty());
    // With no design left, the getters fall back to -1, 0 and an empty name.
    EXPECT_EQ(house->GetState(), -1);
    EXPECT_EQ(house->GetLevel(), 0);
    EXPECT_EQ(house->GetOutputType(), -1);
    EXPECT_STREQ(house->GetName(), "");
}

TEST_F(HouseTest, CountDownWork)
{
    // One month comes off and the result is held between 0 and 12: 13 and 15 both end at 12, and 0
    // stays 0.
    const int cases[][2] = {{1, 0}, {15, 12}, {0, 0}, {5, 4}, {12, 11}, {13, 12}};
    CHouse* house = GetHouse(3);
    for (const auto& c : cases) {
        house->SetMonthsRemaining(c[0]);
        house->CountDownWork();
        EXPECT_EQ(house->GetMonthsRemaining(), c[1]) << c[0];
    }
}

TEST_F(HouseTest, YieldNeedsAFinishedStaffedFacility)
{
    CHouse* house = GetHouse(0);
    EXPECT_EQ(house->GetYield(0, nullptr), 0); // empty
    house->SetDesign(0);
    house->SetState(0);
    house->SetPostedPersonId(2);
    EXPECT_EQ(house->GetYield(0, nullptr), 0); // under construction
    house->SetState(1);
    // -1 says that the facility makes something else, while 0 says that it makes nothing now, so
    // the -1 is no amount to add up.
    EXPECT_EQ(house->GetYield(1, nullptr), -1); // another output type
    SetParam(276, 1);
    EXPECT_GT(house->GetYield(0, nullptr), 0);
    // A city has 12 facility slots, so house 60 is the first one of city 5.
    EXPECT_EQ(GetHouse(5 * 12)->GetYield(0, GetPerson(2)), 0); // city 5: no district
}

} // namespace

namespace {

// The monthly output of a staffed facility, worked by hand from the formulas (every division
// truncating in the order written): base output 300, politics 60, technologies 2/4/3/1 on words
// 18/21/23/24, the flat-rate technology 1, fame 1000, parameters 276 = 100 and 322 = 2.
TEST_F(HouseTest, StaffedOutputFollowsItsFormulasDivisionByDivision)
{
    struct Case {
        int design, kind, outputType;
        bool commerceSkill;
        int expected;
        const char* why;
    };
    // The point of rounding matters: in the first row 75 x 65 x 18 / 800 is cut from 109.69 to
    // 109, so (75 + 109) x 70 / 100 gives 128; keeping the fraction would give 129 and a total of
    // 348.
    const Case cases[] = {
        // (75 + 75*65*18/800)*70/100 + 100 + 65*18/10 + 2 = 128 + 100 + 117 + 2
        {0, 0, 0, true, 347, "gold, with the commerce skill's 5"},
        // (75 + 75*60*18/800)*70/100 + 100 + 60*18/10 + 2 = 123 + 100 + 108 + 2
        {0, 0, 0, false, 333, "gold"},
        // 120 + (66 + 66*60*18/800)*70/100 + 420*3/100 + 62*216/100 = 120 + 108 + 12 + 133
        {5, 1, 1, false, 373, "food"},
        // 100 * (80 + (90 + 90*60*18/800)*70/100 + 380*4/100 + 60*144/100) / 100 = 80+147+15+86
        {10, 2, 2, false, 328, "recruits"},
        // 300*60/90 + 300*60/70, at most 2
        {15, 3, 3, false, 2, "siege weapons"},
    };
    CCity* city = GetCity(1); // force 0
    city->SetCityType(0);
    GetGameData()->SetEmperorId(-1);
    CForce* force = GetForce(0);
    force->SetFameBase(1000);
    force->SetTechnologyLevel(12, 1); // flat rates 100, 120, 80
    // Technology t lies in word 3 + t, which is how 15, 18, 20 and 21 match words 18, 21, 23 and
    // 24 above.
    force->SetTechnologyLevel(15, 2);
    force->SetTechnologyLevel(18, 4);
    force->SetTechnologyLevel(20, 3);
    force->SetTechnologyLevel(21, 1);
    SetParam(276, 100);
    SetParam(316, 5);
    SetParam(322, 2);
    CPerson* officer = GetPerson(2);
    officer->SetBasePolitics(60);
    officer->SetRankField(-1);
    ASSERT_EQ(force->GetFame(), 1000);
    CHouse* house = GetHouse(1 * 12);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        CHouseDesign* design = GetHouseDesign(c.design);
        design->SetKind(c.kind);
        design->SetLevel(1);
        design->SetOutputType(c.outputType);
        design->SetBaseOutput(300);
        design->SetAbilityKind(3); // politics
        // Clearing the skill matters as much as setting it, because the rows share one officer.
        // Its 5 is added inside the yield: GetPolitics still answers 60 while the formula uses 65.
        officer->SetSkill(c.commerceSkill ? 1 : 0, 0);
        ASSERT_EQ(officer->GetPolitics(), 60);
        house->SetDesign(c.design);
        house->SetState(1);
        // This test posts no officer to the house; the one passed in takes that part.
        EXPECT_EQ(house->GetYield(c.outputType, officer), c.expected);
    }
}

} // namespace
