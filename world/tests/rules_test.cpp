/*
 * Runs single world rules against a small built world and checks the state they leave behind. A
 * test sets up its case through setters, numbered parameters or raw record bits, calls one rule,
 * then reads cities, persons, forces or armies back. Raw writes go through record views onto the
 * live tables, so a rule sees them at once, and their offsets must follow the record layouts. A
 * scripted player port stands in for the screen throughout.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "world/adjust_param.h"
#include "world/game_data.h"
#include "world/rules/items_growth.h"
#include "world/tests/scripted_player_port.h"
#include "world/tests/world_fixture.h"

namespace {

// The port is a member, so it is constructed, and thereby installed, before SetUp builds the
// world, and it outlives the test body.
class RulesTest : public ::testing::Test {
protected:
    void SetUp() override { BuildSmallWorld(); }
    CScriptedPlayerPort m_port;
};

// Both halves start from a ceasefire of 3 months and differ in the coalition months left. With 2
// left, 3 - 2 = 1 month remains; with 3 left, 3 - 3 = 0 and the ceasefire is over. Both directions
// of the pair must change together.
TEST_F(RulesTest, CeasefireReductionEndsShortCeasefiresAndShortensLongerOnes)
{
    CGameData* world = GetGameData();
    world->Game().SetBits(66, 19, 8, 2); // 2 months of coalition left
    world->Game().SetBits(66, 12, 7, 2); // against force 2
    GetForce(0)->SetCoalitionMember(true);
    GetForce(1)->SetCoalitionMember(true);
    GetForce(0)->SetCeasefireMonths(1, 3);
    GetForce(1)->SetCeasefireMonths(0, 3);
    ApplyCeasefireReduction(true);
    EXPECT_EQ(GetForce(0)->GetCeasefireMonths(1), 1);
    EXPECT_EQ(GetForce(1)->GetCeasefireMonths(0), 1);
    EXPECT_EQ(GetForce(0)->GetCeasefireMonths(1), 1) << "not cancelled";
    EXPECT_EQ(world->GetCoalitionTarget(), -1);
    EXPECT_EQ(world->GetCoalitionMonths(), 0);
    EXPECT_FALSE(GetForce(0)->IsCoalitionMember());

    // The first pass ended the coalition and cleared its months and membership, so these are set
    // again for the second case.
    world->Game().SetBits(66, 19, 8, 3);
    GetForce(0)->SetCoalitionMember(true);
    GetForce(1)->SetCoalitionMember(true);
    GetForce(0)->SetCeasefireMonths(1, 3);
    GetForce(1)->SetCeasefireMonths(0, 3);
    ApplyCeasefireReduction(true);
    EXPECT_EQ(GetForce(0)->GetCeasefireMonths(1), 0) << "cancelled";
    EXPECT_EQ(GetForce(1)->GetCeasefireMonths(0), 0);
}

TEST_F(RulesTest, ArrivalDeliversAndMovesTheMembers)
{
    CActionUnit* unit = GetActionUnit(0);
    // Five member slots, with -1 marking an empty one.
    const int members[5] = {3, -1, -1, -1, -1};
    // From city 1 to city 0, the same district.
    unit->FillWithFacility(kActionTransport, members, 0, 1, 0, 2, false, 700, 3, 2, false, -1, -1, -1);
    // Goods under way stay booked as reserved in the city they left. Arrival takes the booking
    // off, so it has to be made here with the same amounts: 700 troops, 3 rams and 2 catapults.
    GetCity(1)->AddReserved(700, 3, 2);
    unit->Arrive();
    // The small world gives the city 10,000 troops, and the 700 delivered are added to them.
    EXPECT_EQ(GetCity(0)->GetTroops(), 10'700);
    EXPECT_EQ(GetCity(0)->GetRams(), 3);
    EXPECT_EQ(GetCity(1)->GetReservedTroops(), 0);
    EXPECT_EQ(GetPerson(3)->GetCityIndex(), 0);
    EXPECT_TRUE(unit->IsFree());
}

TEST_F(RulesTest, ArrivalWithTheReturnFlagTurnsBack)
{
    SetParam(48, 1);
    SetParam(49, 1);
    CActionUnit* unit = GetActionUnit(0);
    const int members[5] = {3, -1, -1, -1, -1};
    unit->FillWithFacility(kActionTransport, members, 0, 1, 0, 2, true, 700, 0, 0, false, -1, -1, -1);
    GetCity(1)->AddReserved(700, 0, 0);
    unit->Arrive();
    EXPECT_EQ(GetCity(0)->GetTroops(), 10'700);
    EXPECT_EQ(GetCity(1)->GetReservedTroops(), 0);
    // The way back is looked up through the person, so the test doesn't depend on which unit slot
    // carries it. It travels empty, since the 700 troops stayed in city 0, and its target is city
    // 1, where it came from.
    const CActionUnit* back = GetPerson(3)->GetActionUnit();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetType(), kActionReturn);
    EXPECT_EQ(back->GetAmount(0), 0);
    EXPECT_EQ(back->GetTarget(), 1);
}

TEST_F(RulesTest, DisbandingReturnsEveryLeaderToTheArmysCity)
{
    CGunzei* army = GetGunzei(2);
    army->SetCommander(10);
    army->SetDistrict(2);
    // The home city decides where the leaders end up, so it has to be set before the army
    // disbands.
    army->SetHomeCity(3);
    GetButai(10)->SetLeader(10);
    GetButai(11)->SetLeader(11);
    army->AddButai(10);
    army->AddButai(11);
    army->Disband();
    EXPECT_EQ(GetPerson(10)->GetCityIndex(), 3);
    EXPECT_EQ(GetPerson(11)->GetCityIndex(), 3);
    EXPECT_TRUE(army->IsFree());
}

TEST_F(RulesTest, ActiveStrategyRunsOutAfterItsMonths)
{
    CRecordView(GetHisakuTable()->RecordBytes(5)).SetWord(1, 1);
    // The count is raised to cover index 5.
    GetHisakuTable()->SetCount(20);
    CForce* force = GetForce(1);
    force->SetActiveHisaku(5, 2, true);
    force->UpdateActiveHisaku();
    EXPECT_EQ(force->GetActiveHisaku(), 5);
    EXPECT_EQ(force->GetActiveHisakuMonths(), 1);
    // The second of the two months runs out here. The strategy goes to -1, and both flags must
    // fall with it, or the next strategy would start with them already set.
    force->UpdateActiveHisaku();
    EXPECT_EQ(force->GetActiveHisaku(), -1);
    EXPECT_FALSE(force->IsHisakuStrengthened());
    EXPECT_FALSE(force->IsActiveHisakuFlag());
}

TEST_F(RulesTest, ThreatenedForces)
{
    CForce* force = GetForce(1); // one city, bordering the player's city 2
    // Troops in the bordering city decide the first two answers: 500,000 threaten the force, 10
    // don't.
    GetCity(2)->SetTroops(500'000);
    EXPECT_TRUE(force->IsThreatened());
    GetCity(2)->SetTroops(10);
    EXPECT_FALSE(force->IsThreatened());
    // City 2 still has only 10 troops, so the threat that follows can come only from being the
    // coalition's target.
    GetGameData()->Game().SetBits(66, 12, 7, 1);
    EXPECT_TRUE(force->IsThreatened()); // the coalition's target
    EXPECT_TRUE(DoForcesBorder(0, 1));
    EXPECT_FALSE(DoForcesBorder(0, 2));
}

TEST_F(RulesTest, ClosingARequestClearsItAndChangesFame)
{
    // The fame change is read from this parameter, so the expected gain is exactly 50.
    SetParam(303, 50);
    CForce* force = GetForce(1);
    force->SetRequestAddressee(0);
    force->SetRequestTarget(4);
    force->SetRequestMonths(3);
    const int fame = force->GetFameBase();
    GetGunzei(1)->SetCommander(10);
    GetGunzei(1)->SetCityField(3);
    // The army aims at city 4, the same city as the request. Closing the request must therefore
    // also reset the army's city field from 3 to -1.
    GetGunzei(1)->SetTargetCity(4);
    force->CloseRequest(1, false);
    EXPECT_EQ(force->GetFameBase(), fame + 50);
    EXPECT_EQ(force->GetRequestAddressee(), -1);
    EXPECT_EQ(force->GetRequestTarget(), -1);
    EXPECT_EQ(force->GetRequestMonths(), 0);
    EXPECT_EQ(GetGunzei(1)->GetCityField(), -1);
}

TEST_F(RulesTest, SiegeWorkshopWithFullStocksCannotBuild)
{
    // Designs 15 to 19 become levels 1 to 5 of one kind: design 15 gets 15 - 14 = 1.
    for (int d = 15; d < 20; ++d) {
        GetHouseDesign(d)->SetKind(3);
        GetHouseDesign(d)->SetLevel(d - 14);
    }
    CHouse* house = GetHouse(0);
    house->SetDesign(15);
    house->SetState(1);
    // A technology level of 3 is enough for both engines, which leaves the full stocks of 500 as
    // the only obstacle. That is reason 3.
    GetForce(0)->SetTechnologyLevel(9, 3);
    GetCity(0)->SetRams(500);
    GetCity(0)->SetCatapults(500);
    // The rule doesn't produce -9, so an output it failed to write would show.
    int rp = -9, rr = -9, cp = -9, cr = -9;
    house->GetSiegeProductionState(&rp, &rr, &cp, &cr);
    EXPECT_EQ(rp, 0);
    EXPECT_EQ(rr, 3);
    EXPECT_EQ(cp, 0);
    EXPECT_EQ(cr, 3);
    GetCity(0)->SetRams(10);
    // Rams can be built again: stock is 10 and reason -1 means nothing stands in the way.
    // Catapults are still at 500, yet the reason is now 1 and not 3, so a missing technology level
    // takes precedence over a full stock.
    GetForce(0)->SetTechnologyLevel(9, 1);
    house->GetSiegeProductionState(&rp, &rr, &cp, &cr);
    EXPECT_EQ(rp, 1);
    EXPECT_EQ(rr, -1);
    EXPECT_EQ(cr, 1); // catapults need level 3
    GetHouse(1)->GetSiegeProductionState(&rp, &rr, &cp, &cr);
    EXPECT_EQ(rr, -1); // empty slot: no design
}

TEST_F(RulesTest, FreeingAPersonWithoutNeighboursKeepsHisLocation)
{
    CCity* lonely = GetCity(7);
    lonely->SetDistrict(0);
    GetPerson(3)->SetLocation(7);
    // The second argument is the force he refuses from now on, read back below as his refused
    // force.
    MakePersonFree(GetPerson(3), 2, true);
    EXPECT_EQ(GetPerson(3)->GetStatus(), kStatusFree);
    EXPECT_EQ(GetPerson(3)->GetCityIndex(), 7);
    EXPECT_EQ(GetPerson(3)->GetRefusedForce(), 2);
}

TEST_F(RulesTest, FreeingAPersonAvoidsHisRefusedForce)
{
    // City 1 borders 0 (force 0), 2 (force 0) and 5 (no force).
    GetPerson(2)->SetLocation(1);
    // With two of three neighbours ruled out, one city is left, so the result can't depend on a
    // random draw.
    MakePersonFree(GetPerson(2), 0, true);
    EXPECT_EQ(GetPerson(2)->GetStatus(), kStatusFree);
    EXPECT_EQ(GetPerson(2)->GetCityIndex(), 5);
}

// The kind and first text of the newest recollection; -1 when there is none.
int s_recollectionKind = -1;
std::string s_recollectionText;

// Walks all 120 slots and keeps the last one in use, so the newest entry has to sit at the highest
// used index. Kind 0xFF marks an empty slot. When none is in use, only the kind is reset and the
// text keeps its earlier value, so check the kind first.
void ReadNewestRecollection()
{
    s_recollectionKind = -1;
    for (int i = 0; i < 120; ++i) {
        const uint8_t* record = GetKaisouDataTable()->GetKaisouData(i)->GetRecord();
        // The view takes a mutable pointer, hence the cast; the record is only read here.
        const int kind = int(CRecordView(const_cast<uint8_t*>(record)).Bits(0, 9, 8));
        if (kind != 0xFF) {
            s_recollectionKind = kind;
            s_recollectionText = reinterpret_cast<const char*>(record + 176);
        }
    }
}

TEST_F(RulesTest, ARulersNewRankIsRecollected)
{
    // Empties the slots and gives them their own index as number, so that the counts below start
    // from zero.
    for (int i = 0; i < 120; ++i) {
        CRecordView r(GetKaisouDataTable()->GetKaisouData(i)->GetRecord());
        r.SetBits(0, 0, 9, uint32_t(i));
        r.SetBits(0, 9, 8, 0xFF);
    }
    for (int kind : {13, 14}) {
        CRecordView record(GetKaisouDataKindTable()->GetKaisouDataKind(kind)->GetRecord());
        record.SetWord(1, 1);
        record.SetBits(8, 0, 6, 10);
    }
    // Reading the kind also refreshes the text, so newest() has to run before the text is
    // compared.
    const auto newest = [] {
        ReadNewestRecollection();
        return s_recollectionKind;
    };
    const char name[] = "大将軍";
    // sizeof counts the terminating zero, which has to be copied too, or the name would run on
    // into the bytes after it.
    std::copy(name, name + sizeof(name), GetRank(7)->GetRecord() + 4);
    GetPerson(0)->SetRank(7, false);
    EXPECT_EQ(newest(), 13);
    EXPECT_EQ(s_recollectionText, std::string("大将軍"));
    // The next three calls must add nothing: a rank that doesn't exist, a person who isn't a ruler
    // and a quiet change. The count is taken here to prove it.
    const int recorded = CountKaisouOfKind(13);
    GetPerson(0)->SetRank(120, false); // stored as 81, but no rank 120 exists
    EXPECT_EQ(GetPerson(0)->GetRankIndex(), 81);
    GetPerson(2)->SetRank(7, false); // not a ruler
    GetPerson(0)->SetRank(7, true);  // quiet
    EXPECT_EQ(CountKaisouOfKind(13), recorded);
    EXPECT_EQ(CountKaisouOfKind(14), 0);
    const char kingdom[] = "蒼国";
    std::copy(kingdom, kingdom + sizeof(kingdom), GetKingdomTable()->GetKingdom(0)->GetRecord() + 4);
    // Rank 0 takes the other path: kind 14 instead of 13, with the kingdom's name as text instead
    // of the rank's.
    GetPerson(0)->SetRank(0, false);
    EXPECT_EQ(CountKaisouOfKind(14), 1);
    EXPECT_EQ(newest(), 14);
    EXPECT_EQ(s_recollectionText, std::string("蒼国"));
}

TEST_F(RulesTest, TacticEffectAndDamage)
{
    CTactics* tactic = GetTacticsTable()->GetTactics(0);
    ASSERT_EQ(tactic, nullptr); // none loaded
    // Raising the count makes index 0 valid. Before that the lookup gives null, as asserted above.
    GetTacticsTable()->SetCount(1);
    tactic = GetTacticsTable()->GetTactics(0);
    TacticUnitInfo user{60, 80, 0, 5000, 0};
    TacticUnitInfo ally{50, 50, 0, 3000, 0};
    TacticUnitInfo enemy{50, 40, 1, 3000, 0};
    // The view writes into the tactic's own record, so a bit set between two checks changes the
    // next result.
    CRecordView r(tactic->GetRecord());
    r.SetBits(28, 0, 20, 3);
    EXPECT_EQ(CTactics::CalcEffect(user, tactic, ally), 0); // base 0: no effect whatever the coefficient
    r.SetBits(27, 0, 20, 10);
    r.SetBits(28, 20, 2, 1);
    // On the same side the user's 80 counts alone: 3 * 80 * 80 / 200 = 96, plus the base of 10
    // makes 106. Against an enemy the other unit's 40 counts too, and the result is 3 * 28 + 10 =
    // 94.
    EXPECT_EQ(CTactics::CalcEffect(user, tactic, ally), 3 * 80 * 80 / 200 + 10);
    // Opposite sides: ((200 - 40)^2 - (200 - 80)^2) / 400 = 28.
    EXPECT_EQ(CTactics::CalcEffect(user, tactic, enemy), 3 * 28 + 10);
    EXPECT_GE(CTactics::CalcDamage(user, tactic, enemy), 1);
    // A strongly negative parameter drives the damage far below zero, which shows the floor of 1.
    SetParam(231, -1'000);
    EXPECT_EQ(CTactics::CalcDamage(user, tactic, enemy), 1);
}

TEST_F(RulesTest, TechnologyLevelTexts)
{
    CTechnology* tech = GetTechnologyTable()->GetTechnology(0);
    const char suffixed[] = "攻撃Lv+%d%%";
    std::copy(suffixed, suffixed + sizeof(suffixed), tech->GetRecord() + 85);
    // This byte holds the number put in for %d. With 15 the stored "Lv+%d%%" reads "Lv+15%", the
    // doubled percent sign becoming a single one.
    tech->GetRecord()[213] = 15;
    EXPECT_TRUE(tech->HasLevelSuffix(0));
    // Wrapped in std::string so that the characters are compared; on two char pointers EXPECT_EQ
    // compares addresses.
    EXPECT_EQ(std::string(tech->GetText(0)), std::string("攻撃") + "Lv+15%");
    const char plain[] = "防御";
    std::copy(plain, plain + sizeof(plain), tech->GetRecord() + 106);
    EXPECT_EQ(tech->GetText(1), reinterpret_cast<const char*>(tech->GetRecord() + 106)); // as stored
}

TEST_F(RulesTest, FieldableTroopsTakeTheFourStrongestCommanders)
{
    // City 1 holds officers 2 (leadership 60) and 3 (50).
    GetCity(1)->SetTroops(1'000'000);
    const int expected = GetPerson(2)->GetMaxCommandTroops() + GetPerson(3)->GetMaxCommandTroops();
    EXPECT_EQ(GetCity(1)->GetFieldableTroops(), expected);
    GetCity(1)->SetTroops(100);
    EXPECT_EQ(GetCity(1)->GetFieldableTroops(), 100);
}

TEST_F(RulesTest, TransportLimitsNeedTurns)
{
    // Starting from -1 shows that the outputs are set to 0 even when there is no road and the call
    // returns 0 turns.
    int troops = -1, rams = -1, catapults = -1;
    EXPECT_EQ(GetCity(0)->CalcTransportLimits(GetCity(7), nullptr, &troops, &rams, &catapults), 0) << "no road";
    EXPECT_EQ(troops, 0);
    SetParam(49, 1); // one turn a hop: city 1 is next door
    SetParam(286, 1);
    SetParam(437, 100);
    SetParam(438, 3000);
    SetParam(378, 1);
    GetCity(0)->SetRams(30);
    // The target has room for 500 - 480 = 20 rams, fewer than the 30 on hand, so 20 is the limit.
    GetCity(1)->SetRams(480);
    ASSERT_EQ(GetCity(0)->CalcTransportLimits(GetCity(1), GetPerson(2), &troops, &rams, &catapults), 1);
    EXPECT_EQ(rams, 20);
    // Food 8,000 lasts 8,000 x 100 / (100 x 1 turn) = 8,000 troops.
    EXPECT_EQ(troops, 8000);
    // Food and city troops are raised out of the way, so that the leader's limit is the smallest
    // of the three and decides.
    GetDistrict(0)->SetFood(10'000'000);
    GetCity(0)->SetTroops(500'000);
    GetCity(0)->CalcTransportLimits(GetCity(1), GetPerson(2), &troops, &rams, &catapults);
    EXPECT_EQ(troops, 3000 + GetPerson(2)->GetMaxCommandTroops()); // the leader's limit
}

} // namespace
