/*
 * Checks cities, and the districts that group them, in a small world that SetUp rebuilds before
 * each test. Objects are reached by index through global getters such as GetCity, and balance
 * values are planted with SetParam, so a test sets the parameters its numbers rest on. Cities 0
 * and 1 form district 0 of force 0, city 2 belongs to the same force, city 3 to force 1 and city 5
 * to none; the adjacency, front-line and sum expectations rest on that layout.
 */
#include <gtest/gtest.h>

#include "world/adjust_param.h"
#include "world/game_data.h"
#include "world/tests/world_fixture.h"

namespace {

class CityTest : public ::testing::Test {
protected:
    void SetUp() override { BuildSmallWorld(); }
};

// The meaning of stored depends on the table: for AddWounded it is the new total, for
// AddTroopsUpToCap the amount that was taken in.
struct ClampCase {
    int start, delta, stored;
};

TEST_F(CityTest, AmountSettersClampToTheirCaps)
{
    CCity* city = GetCity(0);
    const ClampCase wounded[] = {{3, -5, 0}, {0, 2'000'000, 1'000'000}, {10, 5, 15}};
    for (const ClampCase& c : wounded) {
        city->SetWounded(c.start);
        EXPECT_EQ(city->AddWounded(c.delta), c.stored) << c.start << "+" << c.delta;
    }
    city->SetRams(700);
    EXPECT_EQ(city->GetRams(), 500);
    city->SetCatapults(-3);
    EXPECT_EQ(city->GetCatapults(), 0);
    // -1 means no governor and is kept, while -8 becomes id 0; 5000 becomes 1499, the last person.
    city->SetGovernor(5000);
    EXPECT_EQ(city->GetGovernorId(), 1499);
    city->SetGovernor(-1);
    EXPECT_EQ(city->GetGovernorId(), -1);
    city->SetGovernor(-8);
    EXPECT_EQ(city->GetGovernorId(), 0);
    EXPECT_EQ(city->GetTroops(), 10'000); // neighbours untouched
}

TEST_F(CityTest, AddTroopsUpToCapStopsAtCap)
{
    // The return is what fitted, not the new total: at 999,800 there is room for 200 of the 500,
    // and at the cap for none.
    const ClampCase cases[] = {{0, 500, 500}, {999'800, 500, 200}, {1'000'000, 1, 0}};
    for (const ClampCase& c : cases) {
        CCity* city = GetCity(1);
        city->SetTroops(c.start);
        EXPECT_EQ(city->AddTroopsUpToCap(c.delta), c.stored) << c.start;
        EXPECT_LE(city->GetTroops(), 1'000'000);
    }
}

TEST_F(CityTest, BaseIncomeUsesTypeFactorAndDivisions)
{
    SetParam(2, 100);
    SetParam(3, 80);
    SetParam(285, 100);
    CCity* city = GetCity(0);
    city->SetCityType(2);
    city->SetHouseSlotCount(8);
    EXPECT_EQ(city->GetBaseIncome(0), 120); // 100 x 15 x 80 / 100 / 10
    // 80 x 10 x 80 / 100 / 10 = 64; with parameter 285 at 0 the same product gives 6,400 below.
    EXPECT_EQ(city->GetBaseIncome(1), 64);
    EXPECT_EQ(city->GetBaseIncome(2), 0);
    SetParam(285, 0); // divisor 0 counts as 1
    EXPECT_EQ(city->GetBaseIncome(1), 80 * 10 * 80 / 1 / 10);
    EXPECT_EQ(GetCity(5)->GetBaseIncome(0), 0); // no district
}

TEST_F(CityTest, DefenseRate)
{
    CCity* city = GetCity(2);
    city->SetGateDefense(0, 400);
    city->SetGateDefense(1, 800);
    city->SetGateDefense(2, -1);
    city->SetPassDefense(-1);
    // Gates 0 and 1 hold 400 + 800 of 2 x 800, which is 75 percent. A -1 takes a gate or the pass
    // out of both sum and maximum, so with all of them at -1 the answer is -1, not 0.
    EXPECT_EQ(city->GetDefenseRate(), 75);
    city->SetGateDefense(0, 0);
    city->SetGateDefense(1, 0);
    EXPECT_EQ(city->GetDefenseRate(), 0);
    city->SetGateDefense(0, -1);
    city->SetGateDefense(1, -1);
    EXPECT_EQ(city->GetDefenseRate(), -1);
    city->SetPassDefense(6);
    // 6 x 100 / 1200 truncates to 0, but a defence that still stands reports 1, which keeps it
    // apart from one that is down.
    EXPECT_EQ(city->GetDefenseRate(), 1); // at least 1
    EXPECT_EQ(city->RepairDefenses(5000), 1200);
}

TEST_F(CityTest, FrontLineState)
{
    SetParam(485, 3);
    // Starting at -1 shows that both outputs are written, since the expected answers are 0 and 1.
    int front = -1;
    int effective = -1;
    // City 2 (force 0) borders city 3 of force 1, hostile.
    GetCity(2)->GetFrontLineState(&front, &effective);
    EXPECT_EQ(front, 1);
    EXPECT_EQ(effective, 1);
    // An alliance of 2 months with force 1 (both ways) makes it only an effective front line.
    GetForce(0)->SetAllianceMonths(1, 2);
    // Parameter 485 is 3 here: 2 months left counts as a treaty running out and keeps the
    // effective front, while 10 months clears it.
    GetForce(1)->SetAllianceMonths(0, 2);
    GetCity(2)->GetFrontLineState(&front, &effective);
    EXPECT_EQ(front, 0);
    EXPECT_EQ(effective, 1);
    GetForce(0)->SetAllianceMonths(1, 10);
    GetForce(1)->SetAllianceMonths(0, 10);
    GetCity(2)->GetFrontLineState(&front, &effective);
    EXPECT_EQ(effective, 0);
    // City 0 borders only its own city 1.
    GetCity(0)->GetFrontLineState(&front, &effective);
    EXPECT_EQ(front, 0);
    EXPECT_EQ(effective, 0);
    // City 1 borders city 5, which has no force.
    GetCity(1)->GetFrontLineState(&front, &effective);
    EXPECT_EQ(front, 0);
    EXPECT_EQ(effective, 1);
}

TEST_F(CityTest, AdjacencyQueries)
{
    // The list ends with -1 after the last city, so the array needs one more element than there
    // are neighbours.
    int out[7];
    EXPECT_EQ(GetCity(1)->GetAdjacentCities(out, -1), 3);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 2);
    EXPECT_EQ(out[2], 5);
    EXPECT_EQ(out[3], -1);
    // The second argument filters by force, with -1 for no filter: cities 0 and 2 belong to force
    // 0, and city 5 drops out.
    EXPECT_EQ(GetCity(1)->GetAdjacentCities(out, 0), 2);
    EXPECT_TRUE(GetCity(2)->IsNeighborOfForce(1));
    EXPECT_TRUE(GetCity(2)->IsNeighborOfDistrict(0));
    EXPECT_EQ(GetCity(2)->CollectHostileNeighbors(out, -1), 1);
    EXPECT_EQ(out[0], 3);
    EXPECT_EQ(GetCity(5)->CollectHostileNeighbors(out, -1), 0); // no force
}

TEST_F(CityTest, PersonListsRejectDuplicatesAndCloseGaps)
{
    CCity* city = GetCity(1);
    EXPECT_EQ(city->GetPersonCount(kCityListServing), 2);
    city->AddPerson(kCityListFree, 2); // already in list 0
    EXPECT_EQ(city->GetPersonCount(kCityListFree), 0);
    city->AddPerson(kCityListFree, 1500); // no such person
    EXPECT_EQ(city->GetPersonCount(kCityListFree), 0);
    city->RemovePerson(kCityListServing, 2);
    EXPECT_EQ(city->GetPersonCount(kCityListServing), 1);
    // Person 3 moves down from slot 1 to slot 0 and the slot left over is cleared, so the list has
    // no gap.
    EXPECT_EQ(city->GetPersonList(kCityListServing)[0]->GetId(), 3);
    EXPECT_EQ(city->GetPersonList(kCityListServing)[1], nullptr);
}

TEST_F(CityTest, RebuiltListsFollowTheStatuses)
{
    EXPECT_TRUE(GetCity(0)->HasServingOfficer(0));
    EXPECT_TRUE(GetCity(0)->IsInPersonList(kCityListCaptive, 31));
    EXPECT_TRUE(GetCity(5)->IsInPersonList(kCityListFree, 30));
    EXPECT_FALSE(GetCity(0)->IsInAnyPersonList(40));
    EXPECT_EQ(GetDistrict(0)->GetCaptiveCount(), 1);
    EXPECT_EQ(GetDistrict(0)->GetCaptives()[0], 31);
    EXPECT_EQ(GetForce(0)->GetDistricts(nullptr)[0]->GetIndex(), 0); // the ruler's district first
}

TEST_F(CityTest, ResearchCostFallsWithResearchFacilities)
{
    SetParam(300, 100);
    SetParam(400, 500);
    CCity* city = GetCity(0);
    EXPECT_EQ(city->CalcResearchCost(1), 400); // no facility: the base
    for (int d = 25; d < 30; ++d) {
        CHouseDesign* design = GetHouseDesign(d);
        design->SetKind(5);
        design->SetLevel(d - 25 + 1);
    }
    GetHouse(0)->SetDesign(27); // level 3
    GetHouse(1)->SetDesign(27);
    // Two level-3 facilities give a factor of 4, not 6: 500 x 4 x 400 / 10000 takes 80 off,
    // leaving 320.
    EXPECT_EQ(city->CalcResearchCost(1), 400 - 500 * 4 * 400 / 10000);
}

TEST_F(CityTest, DistrictAggregates)
{
    SetParam(70, 500);
    SetParam(71, 1000);
    SetParam(72, 2000);
    CDistrict* district = GetDistrict(0);
    EXPECT_EQ(district->GetCityCount(), 2);
    EXPECT_EQ(district->GetTroops(), 10'000 + 11'000);
    GetCity(0)->SetWounded(300);
    EXPECT_EQ(district->GetTotalTroops(false), 21'300);
    EXPECT_EQ(district->GetTotalTroops(true), 21'000);
    EXPECT_EQ(district->CountActiveOfficers(), 3);
    EXPECT_EQ(district->CountCaptives(), 1);
    EXPECT_TRUE(district->IsPlayerRulerDistrict());
    EXPECT_FALSE(GetDistrict(1)->IsRulerDistrict());
    EXPECT_EQ(GetDistrict(2)->GetRulerId(), 10);
    EXPECT_EQ(district->GetBestPoliticsOfficer(), 0);
    // allowance min(1,000 + 2 x 500, 2,000) with nothing else: 2,000 + expense - income.
    const int expected = 2000 + district->GetExpense(0) - district->GetIncome(0);
    EXPECT_EQ(district->CalcGoldReserveNeed(nullptr), expected);
}

TEST_F(CityTest, DistrictResourceSettersClamp)
{
    CDistrict* district = GetDistrict(0);
    district->SetGold(20'000'000);
    EXPECT_EQ(district->GetGold(), 10'000'000);
    EXPECT_EQ(district->AddFood(-100'000), 0);
    district->SetAttackPolicy(5);
    EXPECT_EQ(district->GetAttackPolicy(), 2);
    district->SetTransportTarget(60);
    EXPECT_EQ(district->GetTransportTarget(), 39);
    district->Init();
    EXPECT_EQ(district->GetForceIndex(), -1);
    EXPECT_EQ(district->GetCommanderId(), -1);
    EXPECT_EQ(district->GetAttackTarget(), -1);
    EXPECT_EQ(district->GetCityCount(), 0);
}

TEST_F(CityTest, DesirablePersons)
{
    CPerson* person = GetPerson(30);
    person->SetBaseLeadership(60);
    person->SetBaseWarPower(75);
    person->SetBaseIntelligence(50);
    person->SetBasePolitics(40);
    // Give the force every skill so that none is lacking.
    for (int s = 0; s < 20; ++s) {
        // SetSkill takes the value first and the skill index second: 1 gives skill s, 0 takes it
        // away.
        GetPerson(0)->SetSkill(1, s);
    }
    EXPECT_FALSE(GetDistrict(0)->IsDesirablePerson(30));
    // With the abilities unchanged, the answer turns on the skill alone: person 0 loses skill 12,
    // the force then lacks it, and person 30 brings it.
    GetPerson(0)->SetSkill(0, 12);
    person->SetSkill(1, 12);
    EXPECT_TRUE(GetDistrict(0)->IsDesirablePerson(30));
    EXPECT_FALSE(GetDistrict(0)->IsDesirablePerson(-1));
}

TEST_F(CityTest, DefenceSettersKeepNoneClampTheRestAndIgnoreAFourthGate)
{
    CCity* city = GetCity(0);
    struct Case {
        int value, gate, pass;
    };
    constexpr Case kCases[] = {
        {5000, 800, 1200}, {0, 0, 0}, {-5, 0, 0}, {-1, -1, -1}, // -1 is "none": all the field's bits
        {300, 300, 300},
    };
    for (const Case& c : kCases) {
        city->SetGateDefense(1, c.value);
        city->SetPassDefense(c.value);
        EXPECT_EQ(city->GetGateDefense(1), c.gate) << c.value;
        EXPECT_EQ(city->GetPassDefense(), c.pass) << c.value;
    }
    // The 700 is a marker: gate indexes run from 0 to 2, and a write through index 3 would replace
    // it with 5.
    city->SetPassDefense(700);
    city->SetGateDefense(3, 5); // would land on the pass word
    EXPECT_EQ(city->GetPassDefense(), 700);
}

} // namespace
