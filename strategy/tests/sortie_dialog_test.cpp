// The sortie dialog's figures and edits over the small world, its automatic organisation, and the
// responses of turn processing that form armies without a dialog.
#include "strategy/commands/sortie_dialog.h"

#include <algorithm>
#include <cstdlib>

#include <gtest/gtest.h>

#include "game/game.h"
#include "game/game_ports.h"
#include "strategy/commands/command_exec.h"
#include "strategy/commands/sortie_organisation.h"
#include "strategy/commands/sortie_responses.h"
#include "strategy/tests/command_dialog_fixture.h"
#include "ui/tests/clicking_player.h"
#include "ui/tests/display_fixture.h"
#include "ui/widget/param_view.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/game_data.h"
#include "world/gunzei.h"
#include "world/house.h"
#include "world/person.h"
#include "world/record_bits.h"
#include "world/reference_tables.h"
#include "world/tests/world_fixture.h"
#include "world/world_links.h"

namespace {

int TotalTroops(int army)
{
    return GetGunzei(army)->GetTotalTroops();
}

class SortieDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BuildSmallWorld();
        ResetGameForTests();
        ResetGamePorts();
        ResetCommandExec();
        SetParam(31, 1000);
        SetParam(52, 10);
        SetParam(53, 6);
        SetParam(96, 5000);
        SetParam(99, 1);
        GetCity(1)->SetTroops(50'000);
        GetDistrict(0)->SetFood(1'000'000);
    }
    void TearDown() override { ResetGamePorts(); }
    // Force 1's army of officer 10 with 5000 troops from city 3 on force 2's city 4; its id.
    static int SendArmyOnCity4()
    {
        SortieOrder attack;
        InitSortieOrder(&attack);
        attack.sourceCity = 3;
        attack.targetCity = 4;
        attack.announce = 0;
        attack.slots[0] = {10, 0, 5000, 0};
        int attacker = -1;
        EXPECT_NE(IssueShutsujin(&attack, &attacker), nullptr);
        return attacker;
    }
    // A dialog over an attack from city 1 on the ownerless city 5, looked up without a view.
    void Prepare(CShutsujinCmdDialog& dialog, int kind = kSortieAttack)
    {
        SortieOrder order;
        InitSortieOrder(&order);
        order.sourceCity = 1;
        order.targetCity = 5;
        order.kind = kind;
        dialog.SetOrder(order);
        dialog.LookUpOrder();
    }
};

// The totals show the troops, food, rams and catapults the city keeps: troops and food below 1000
// and a siege stock at 0 are drawn in red.
TEST_F(SortieDialogTest, WhatTheCityKeepsIsRedWhenItRunsLow)
{
    struct LeftCase {
        int troops, food, rams, catapults;
        bool ramInSlot; // slot 0 takes a ram, so one fewer is left
        int troopsColour, foodColour, ramsColour, catapultsColour;
    };
    for (const LeftCase& c :
         {LeftCase{50'000, 1'000'000, 2, 1, false, 0, 0, 0, 0}, LeftCase{999, 1'000'000, 1, 0, false, 1, 0, 0, 1},
          LeftCase{1'000, 999, 1, 1, true, 0, 1, 1, 0}, LeftCase{0, 0, 0, 0, false, 1, 1, 1, 1}}) {
        GetCity(1)->SetTroops(c.troops);
        GetCity(1)->SetRams(c.rams);
        GetCity(1)->SetCatapults(c.catapults);
        GetDistrict(0)->SetFood(c.food);
        CShutsujinCmdDialog dialog;
        Prepare(dialog);
        if (c.ramInSlot) {
            ASSERT_GT(dialog.m_candidateCount, 0);
            dialog.m_order.slots[0] = SortieSlot{dialog.m_candidates[0], 3, 0, 0};
        }
        CParamView2 foodLeft;
        dialog.m_panels[26] = &foodLeft;
        dialog.UpdateControls();
        EXPECT_EQ(dialog.m_textColours[CShutsujinCmdDialog::kTroopsLeftText], c.troopsColour) << c.troops;
        EXPECT_EQ(foodLeft.m_partTextColor[CParamView2::kValue], c.foodColour) << c.food;
        EXPECT_EQ(dialog.m_textColours[CShutsujinCmdDialog::kRamsLeftText], c.ramsColour) << c.rams;
        EXPECT_EQ(dialog.m_textColours[CShutsujinCmdDialog::kCatapultsLeftText], c.catapultsColour) << c.catapults;
        dialog.m_panels[26] = nullptr;
    }
}

// The food left the dialog shows is the food the issued sortie leaves: both charge the full
// upkeep (parameter 286 = 2 makes rate 200: 1000 troops eat 2000; the strategy-aware rate, halved by
// parameter 437, is not the charge).
TEST_F(SortieDialogTest, TheFoodLeftShownIsWhatTheSortieLeaves)
{
    SetParam(286, 2);
    SetParam(437, 50);
    GetDistrict(0)->SetFood(2015);
    CShutsujinCmdDialog dialog;
    Prepare(dialog);
    ASSERT_GT(dialog.m_candidateCount, 0);
    dialog.m_order.slots[0] = SortieSlot{dialog.m_candidates[0], 0, 1000, 0};
    dialog.m_reserve = 0;
    CParamView2 foodLeft;
    dialog.m_panels[26] = &foodLeft;
    dialog.UpdateControls();
    EXPECT_EQ(foodLeft.m_partTextColor[CParamView2::kValue], 1) << "2015 - 2000 = 15 left: below 1000";
    dialog.m_panels[26] = nullptr;
    SortieOrder order;
    dialog.GetOrder(&order);
    order.reserveTroops = dialog.m_reserve;
    order.announce = 0;
    ASSERT_NE(IssueShutsujin(&order, nullptr), nullptr);
    EXPECT_EQ(GetDistrict(0)->GetFood(), 15);
}

// OK always; Cancel except for a defence that can be ordered, in the look its caller asks.
TEST_F(SortieDialogTest, TheButtonsFollowTheKindAndTheCancelLook)
{
    struct Case {
        int kind, cityTroops, look;
        bool cancel;
    };
    const Case cases[] = {{kSortieAttack, 50'000, 0, true},
                          {kSortieAttackReinforcement, 50'000, 3, true},
                          {kSortieDefence, 50'000, 0, false},
                          {kSortieDefence, 0, 0, true}, // nothing to order: it may be left
                          {kSortieDefenceReinforcement, 50'000, 3, true}};
    for (const Case& c : cases) {
        GetCity(1)->SetTroops(c.cityTroops);
        CShutsujinCmdDialog dialog;
        Prepare(dialog, c.kind);
        SetUpSortieDialogButtons(&dialog, c.kind, c.look);
        EXPECT_NE(dialog.m_dialogOptions & CQorvuDialog::kFirstButton, 0u) << c.kind;
        EXPECT_EQ((dialog.m_dialogOptions & CQorvuDialog::kSecondButton) != 0, c.cancel) << c.kind;
        EXPECT_EQ(dialog.m_button2Kind, c.look) << c.kind;
    }
}

// With the stronghold strategy active, a sortie that takes every busy officer of the city's
// scheme facilities is asked about; one that leaves one of them at home is not.
TEST_F(SortieDialogTest, TakingEveryStrongholdOfficerIsNoticed)
{
    GetHisakuTable()->SetCount(20);
    CHouseDesign* fort = GetHouseDesign(2);
    fort->SetKind(4);
    for (int j = 0; j < 2; ++j) {
        CHouse* house = GetHouse(kHouseSlotsPerCity + j); // city 1
        house->SetDesign(2);
        house->MarkBuilt();
    }
    ASSERT_NE(CreateMoneyRecord({2, kHouseSlotsPerCity}), nullptr);
    ASSERT_NE(CreateMoneyRecord({3, kHouseSlotsPerCity + 1}), nullptr);
    CForce* force = GetForce(fixture::kPlayerForce);
    struct Case {
        bool active;
        int slot0, slot1;
        bool noticed;
    };
    const Case cases[] = {{true, 2, 3, true}, {true, 2, -1, false}, {false, 2, 3, false}, {true, -1, -1, false}};
    for (const Case& c : cases) {
        force->SetActiveHisaku(c.active ? 6 : -1, 3, false);
        CShutsujinCmdDialog dialog;
        Prepare(dialog);
        dialog.m_order.slots[0].officer = c.slot0;
        dialog.m_order.slots[1].officer = c.slot1;
        EXPECT_EQ(dialog.TakesEveryStrongholdOfficer(), c.noticed) << c.active << " " << c.slot0 << " " << c.slot1;
    }
}

// The confirmation's questions, answered by clicks in the message window.
class SortieDialogQuestionsTest : public CommandDialogTest {
protected:
    void SetUp() override
    {
        CommandDialogTest::SetUp();
        SetParam(31, 1000);
        SetParam(53, 6);
        SetParam(439, 0); // no food question
        GetCity(1)->SetTroops(50'000);
        GetDistrict(0)->SetFood(1'000'000);
        InstallClickingPlayer();
    }
    void TearDown() override
    {
        ResetGamePorts();
        DisplayTest::TearDown();
    }
};

// The sortie that answers a force's joint-attack request asks so at OK; a no keeps the dialog
// open, as a no to every other question of the confirmation does.
TEST_F(SortieDialogQuestionsTest, ANoToAnsweringTheRequestKeepsTheDialogOpen)
{
    struct Case {
        bool yes;
        int result, fulfils;
    };
    constexpr Case kCases[] = {{true, 1, 1}, {false, 0, 0}};
    for (const Case& c : kCases) {
        CShutsujinCmdDialog dialog;
        SortieOrder order;
        InitSortieOrder(&order);
        order.sourceCity = 1;
        order.targetCity = 5; // ownerless: no reinforcement question
        order.kind = kSortieAttack;
        dialog.SetOrder(order);
        dialog.LookUpOrder();
        ASSERT_GT(dialog.m_candidateCount, 0);
        dialog.SetSlotOfficer(0, dialog.m_candidates[0]);
        dialog.SetSlotTroops(0, 2000);
        dialog.m_reserve = 500; // no reserve question
        dialog.m_pendingRequest = 1;
        GetForce(fixture::kPlayerForce)->SetRequestAddressee(1);
        ClickingPlayer& player = GetClickingPlayer();
        player.answers = {c.yes};
        player.questions.clear();
        dialog.EndOk();
        EXPECT_EQ(player.questions.size(), 1u) << c.yes;
        EXPECT_TRUE(player.answers.empty());
        EXPECT_EQ(dialog.m_dialogResult, c.result) << c.yes;
        EXPECT_EQ(dialog.m_order.fulfilsRequest, c.fulfils) << c.yes;
    }
}

TEST_F(SortieDialogTest, OfficerSlotsFollowTheParameterButNeverPassSix)
{
    struct Case {
        int param, asked, expected;
    };
    // The constructor takes the parameter capped at 6; SetMaxSortieOfficers never goes below 1.
    for (const Case& c : {Case{8, 3, 3}, Case{8, 9, 6}, Case{4, 9, 4}, Case{6, 0, 1}, Case{0, 5, 1}}) {
        SetParam(53, c.param);
        CShutsujinCmdDialog dialog;
        EXPECT_EQ(dialog.m_maxOfficers, std::min(c.param, 6)) << "parameter " << c.param;
        dialog.SetMaxSortieOfficers(c.asked);
        EXPECT_EQ(dialog.m_maxOfficers, c.expected) << "parameter " << c.param << ", asked " << c.asked;
    }
}

TEST_F(SortieDialogTest, MaximumTroopsShareAShortPoolInMultiplesOfFifty)
{
    // 2,575 troops for three officers who may each lead more: 858 -> 850, 862 -> 850, 875 -> 850.
    GetCity(1)->SetTroops(2575);
    FixturePerson(4, "北", "岳", 3, 0, 1, 60);
    RebuildWorldLinks();
    CShutsujinCmdDialog dialog;
    Prepare(dialog);
    ASSERT_EQ(dialog.m_candidateCount, 3);
    for (int slot = 0; slot < 3; ++slot) {
        dialog.SetSlotOfficer(slot, dialog.NextFreeCandidate(slot));
    }
    dialog.FillMaximumTroops();
    for (int slot = 0; slot < 3; ++slot) {
        EXPECT_EQ(dialog.m_order.slots[slot].troops, 850) << "slot " << slot;
    }
    EXPECT_EQ(dialog.CalcFreeTroops(), 25);

    // With plenty of troops every officer gets his maximum.
    GetCity(1)->SetTroops(50'000);
    dialog.FillMaximumTroops();
    EXPECT_EQ(dialog.m_order.slots[0].troops, GetPerson(dialog.m_order.slots[0].officer)->GetMaxCommandTroops());
}

TEST_F(SortieDialogTest, OfficersAtOnceTakeTheLeastFromFullerSlotsAndShareAShortPool)
{
    FixturePerson(4, "北", "岳", 3, 0, 1, 60);
    RebuildWorldLinks();
    CShutsujinCmdDialog dialog;
    Prepare(dialog);
    ASSERT_EQ(dialog.m_candidateCount, 3);

    // 500 free: the newcomer gets 1000, the missing 500 from the two fuller slots, smallest first.
    GetCity(1)->SetTroops(3000 + 4000 + 500);
    dialog.SetSlotOfficer(0, 2);
    dialog.SetSlotOfficer(1, 3);
    dialog.m_order.slots[0].troops = 4000;
    dialog.m_order.slots[1].troops = 3000;
    ASSERT_EQ(dialog.CalcFreeTroops(), 500);
    EXPECT_EQ(dialog.CountOfficersAtOnceLimit(), 6);
    const int32_t keepAll[] = {2, 3, 4};
    dialog.TakeOfficersAtOnce(keepAll, 3);
    EXPECT_EQ(dialog.m_order.slots[2].officer, 4);
    EXPECT_EQ(dialog.m_order.slots[2].troops, 1000);
    EXPECT_EQ(dialog.m_order.slots[1].troops, 2750) << "the smaller slot gives half the need";
    EXPECT_EQ(dialog.m_order.slots[0].troops, 3750) << "the last donor the rest";
    EXPECT_EQ(dialog.CalcFreeTroops(), 0);

    // Deselected officers leave; newcomers that cannot all reach their command share evenly.
    const int32_t onlyNew[] = {4, 3};
    dialog.TakeOfficersAtOnce(onlyNew, 1);
    EXPECT_EQ(dialog.m_order.slots[0].officer, -1);
    EXPECT_EQ(dialog.m_order.slots[1].officer, -1);
    EXPECT_EQ(dialog.m_order.slots[2].officer, 4) << "a kept officer keeps his slot";
    const int pool = GetCity(1)->GetTroops() - 1000;
    const int32_t again[] = {4, 2, 3};
    dialog.TakeOfficersAtOnce(again, 3);
    const int a = dialog.m_order.slots[0].troops;
    const int b = dialog.m_order.slots[1].troops;
    EXPECT_EQ(dialog.m_order.slots[0].officer, 2) << "the first free slots, in the list's order";
    EXPECT_EQ(dialog.m_order.slots[1].officer, 3);
    ASSERT_LT(pool, GetPerson(2)->GetMaxCommandTroops() + GetPerson(3)->GetMaxCommandTroops());
    EXPECT_EQ(a + b, pool) << "nothing lost in the share";
    EXPECT_LE(a, GetPerson(2)->GetMaxCommandTroops());
    EXPECT_LE(b, GetPerson(3)->GetMaxCommandTroops());
    EXPECT_LE(std::abs(a - b), 1) << "evenly, below their commands";
    EXPECT_EQ(dialog.m_order.slots[2].troops, 1000);
}

TEST_F(SortieDialogTest, TroopsAtOnceStopAtTheEvenShareTheSmallestCommandAndThirtyThousand)
{
    CShutsujinCmdDialog dialog;
    Prepare(dialog);
    EXPECT_EQ(dialog.CalcTroopsAtOnceMaximum(), 0) << "nobody seated";
    dialog.SetSlotOfficer(0, 2);
    dialog.SetSlotOfficer(1, 3);
    const int smallest = std::min(GetPerson(2)->GetMaxCommandTroops(), GetPerson(3)->GetMaxCommandTroops());
    struct Case {
        int cityTroops;
        int expected;
    };
    for (const Case& c : {Case{50'000, std::min(smallest, 25'000)}, Case{3001, 1500}, Case{2000, 1000}}) {
        GetCity(1)->SetTroops(c.cityTroops);
        EXPECT_EQ(dialog.CalcTroopsAtOnceMaximum(), c.expected) << c.cityTroops;
    }
    GetCity(1)->SetTroops(3001);
    dialog.SetTroopsAtOnce(99'999);
    EXPECT_EQ(dialog.m_order.slots[0].troops, 1500) << "clamped to the even share";
    EXPECT_EQ(dialog.m_order.slots[1].troops, 1500);
    EXPECT_EQ(dialog.m_order.slots[2].troops, 0) << "an empty slot gets nothing";
}

TEST_F(SortieDialogTest, SlotEditsKeepTroopsAndSiegeEnginesWithinWhatTheCityHolds)
{
    GetCity(1)->SetRams(1);
    GetCity(1)->SetCatapults(0);
    CShutsujinCmdDialog dialog;
    Prepare(dialog);
    dialog.SetSlotOfficer(0, 2);
    dialog.SetSlotOfficer(1, 3);
    EXPECT_EQ(dialog.m_order.slots[0].troops, 1000) << "a new officer starts with 1000 troops";
    const int own = GetPerson(2)->GetHeikaIndex();
    EXPECT_EQ(dialog.m_order.slots[0].troopType, own);

    EXPECT_FALSE(dialog.IsTroopTypeAllowed(0, 4)) << "no catapult in the city";
    EXPECT_TRUE(dialog.IsTroopTypeAllowed(0, 3));
    dialog.SetSlotTroopType(0, 3);
    EXPECT_EQ(dialog.m_order.slots[0].troopType, 3);
    EXPECT_TRUE(dialog.IsTroopTypeAllowed(0, 3)) << "the slot keeps the ram it has";
    EXPECT_FALSE(dialog.IsTroopTypeAllowed(1, 3)) << "the only ram is taken";
    EXPECT_FALSE(dialog.IsTroopTypeAllowed(1, own == 0 ? 1 : 0)) << "another plain type is never allowed";

    dialog.SetSlotTroops(0, 999'999);
    EXPECT_EQ(dialog.m_order.slots[0].troops, GetPerson(2)->GetMaxCommandTroops()) << "at most his command";
    dialog.ClearSlot(1);
    EXPECT_EQ(dialog.m_order.slots[1].officer, -1);
    EXPECT_EQ(dialog.m_order.slots[1].troops, 0);
    EXPECT_EQ(dialog.CountOccupiedSlots(), 1);
    EXPECT_EQ(dialog.CountCandidatesLeft(), 1);
}

TEST_F(SortieDialogTest, FreeTroopsAreZeroWithoutASourceAndNeverNegativeWhenFoodIsShort)
{
    CShutsujinCmdDialog none;
    SortieOrder order;
    InitSortieOrder(&order);
    order.sourceCity = -1;
    none.SetOrder(order);
    none.LookUpOrder();
    EXPECT_EQ(none.CalcFreeTroops(), 0);
    none.OrganiseAutomatically();
    EXPECT_EQ(none.CalcAssignedTroops(), 0);

    SetParam(286, 1); // one food per troop
    GetDistrict(0)->SetFood(500);
    CShutsujinCmdDialog dialog;
    Prepare(dialog);
    EXPECT_EQ(dialog.CalcFreeTroops(), 500) << "the food feeds 500";
    dialog.m_reserve = 2000;
    EXPECT_EQ(dialog.CalcFreeTroops(), 0);
}

TEST_F(SortieDialogTest, AutomaticOrganisationFillsTheSlotsAndTheOrderIssuesOnce)
{
    CShutsujinCmdDialog dialog;
    Prepare(dialog);
    dialog.OrganiseAutomatically();
    EXPECT_EQ(dialog.CountOccupiedSlots(), 2) << "both officers of the city";
    EXPECT_GT(dialog.CalcAssignedTroops(), 0);
    EXPECT_LE(dialog.CalcAssignedTroops() + dialog.m_reserve, 49'000) << "the budget keeps the least troops home";
    for (int slot = 0; slot < 2; ++slot) {
        const SortieSlot& s = dialog.m_order.slots[slot];
        EXPECT_GE(s.troops, 1000);
        EXPECT_LE(s.troops, GetPerson(s.officer)->GetMaxCommandTroops());
        EXPECT_EQ(s.troops % 100, 0);
    }
    SortieOrder order;
    dialog.GetOrder(&order);
    order.reserveTroops = dialog.m_reserve;
    order.announce = 0;
    const int before = GetCity(1)->GetTroops();
    int army = -1;
    ASSERT_NE(IssueShutsujin(&order, &army), nullptr);
    EXPECT_EQ(GetCity(1)->GetTroops(), before - dialog.CalcAssignedTroops() - dialog.m_reserve);
}

// The attack's budget keeps back half the strongest hostile neighbour's troops as that routine
// counts them: the garrison, the wounded and the transports bound for it (a neighbour with no
// garrison but a city full of wounded still holds the army home).
TEST_F(SortieDialogTest, TheAttackKeepsBackHalfTheStrongestNeighboursTroopsWoundedAndIncomingToo)
{
    struct Case {
        int garrison, wounded;
        bool heldHome;
    };
    constexpr Case kCases[] = {
        {0, 0, false},
        {0, 120'000, true}, // wounded only: 50,000 - 60,000 < 0, the least is sent
        {120'000, 0, true},
    };
    for (const Case& c : kCases) {
        SetUp();
        // City 2 (corps 1 of the player's force) on the ownerless city 5; city 3 is its hostile neighbour.
        GetCity(2)->SetTroops(50'000);
        GetDistrict(1)->SetFood(1'000'000);
        GetCity(5)->SetTroops(0);
        GetCity(3)->SetTroops(c.garrison);
        GetCity(3)->SetWounded(c.wounded);
        int strongest = -1;
        EXPECT_EQ(GetCity(2)->FindStrongestHostileNeighbor(&strongest, 5), c.garrison + c.wounded);
        CShutsujinCmdDialog dialog;
        SortieOrder order;
        InitSortieOrder(&order);
        order.sourceCity = 2;
        order.targetCity = 5;
        order.kind = kSortieAttack;
        dialog.SetOrder(order);
        dialog.LookUpOrder();
        ASSERT_GT(dialog.m_candidateCount, 0);
        dialog.OrganiseAutomatically();
        const int sent = dialog.CalcAssignedTroops() + dialog.m_reserve;
        if (c.heldHome) {
            EXPECT_LE(sent, 1000) << c.garrison << " " << c.wounded;
        } else {
            EXPECT_GT(sent, 1000) << c.garrison << " " << c.wounded;
        }
    }
}

TEST_F(SortieDialogTest, TheOrganisationLeavesEverythingAloneWithoutASourceAndServesNobodyOnATinyBudget)
{
    int candidates[2] = {2, 3};
    int types[6] = {7, 7, 7, 7, 7, 7};
    int troops[6] = {7, 7, 7, 7, 7, 7};
    int reserve = 7;
    int wanted = 2;
    OrganiseSortieAutomatically(kOrganiseAttack, &wanted, nullptr, GetCity(5), candidates, 2, 10'000, types, troops,
                                &reserve);
    EXPECT_EQ(wanted, 2);
    EXPECT_EQ(types[0], 7);
    EXPECT_EQ(reserve, 7);

    OrganiseSortieAutomatically(kOrganiseAttack, &wanted, GetCity(1), GetCity(5), candidates, 2, 500, types, troops,
                                &reserve);
    EXPECT_EQ(wanted, 0) << "the first officer's least troops (1000) exceed the budget";
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(troops[k], 0);
    }

    struct Case {
        int mode;
        bool keepsReserve;
    };
    for (const Case& c : {Case{kOrganiseAttack, true}, Case{kOrganiseDefence, true},
                          Case{kOrganiseAttackReinforcement, false}, Case{kOrganiseDefenceReinforcement, false}}) {
        wanted = 1;
        OrganiseSortieAutomatically(c.mode, &wanted, GetCity(1), GetCity(5), candidates, 2, 40'000, types, troops,
                                    &reserve);
        EXPECT_EQ(wanted, 1);
        EXPECT_EQ(reserve > 0, c.keepsReserve) << "mode " << c.mode;
    }
}

TEST_F(SortieDialogTest, AutomaticBudgetsFollowTroopsFoodAndThreat)
{
    SetParam(31, 1000);  // least troops
    SetParam(96, 500);   // troops per officer
    SetParam(106, 2000); // threat + 2,000
    SetParam(107, 120);  // or threat x 120 / 100
    SetParam(427, 100);
    SetParam(108, 4); // a quarter of what the food feeds
    struct Case {
        int troops, food, rate;
        int64_t threat;
        int64_t defence, defenceReinforcement;
    };
    constexpr Case kCases[] = {
        {8000, 1'000'000, 100, 10'000, 8000, 7000},          // the city's troops
        {50'000, 20'000, 100, 10'000, 12'000, 12'000},       // the threat, 12,000 either way
        {50'000, 10'000, 200, 10'000, 5000, 4000},           // what the food feeds
        {100'000, 10'000'000, 100, 30'000, 100'000, 99'000}, // a quarter of the food beats a threat of 36,000
        {500, 1'000'000, 100, 10'000, 500, 1000},            // a reinforcement sends the least troops
        {60'000, 1'000'000, 0, 40'000, 60'000, 59'000},      // a rate of 0 counts as 1
        {60'000, 100'000, 100, 0, 25'000, 25'000},           // no threat: the food share, or 2,000
        {60'000, 4000, 100, 0, 2000, 1000},                  // threat + 2,000 beats a quarter of 4,000
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(CalcDefenceBudget(c.troops, c.food, c.rate, c.threat), c.defence) << c.troops << " " << c.food;
        EXPECT_EQ(CalcDefenceReinforcementBudget(c.troops, c.food, c.rate, c.threat), c.defenceReinforcement)
            << c.troops << " " << c.food;
    }
    struct AttackCase {
        int troops, food, rate, cap;
        int64_t budget;
    };
    constexpr AttackCase kAttack[] = {
        {8000, 1'000'000, 100, -1, 7000},   // troops less the least
        {8000, 1'000'000, 100, 5000, 5000}, // the player's army's troops
        {8000, 3000, 100, -1, 2000},        // what the food feeds, less the least
        {1500, 1'000'000, 100, -1, 1000},   // at least the least
        {8000, 1'000'000, 100, 0, 1000},    // a cap of 0 still sends the least
    };
    for (const AttackCase& c : kAttack) {
        EXPECT_EQ(CalcAttackReinforcementBudget(c.troops, c.food, c.rate, c.cap), c.budget) << c.troops << " " << c.cap;
    }
}

TEST_F(SortieDialogTest, AComputerCityDefendsItselfWithinItsTroopsAndFood)
{
    // Force 1's army from city 3 marches on force 2's city 4, which its computer corps defends.
    GetCity(3)->SetTroops(30'000);
    GetCity(4)->SetTroops(8000);
    GetDistrict(2)->SetFood(1'000'000);
    GetDistrict(3)->SetFood(1'000'000);
    SetParam(106, 1'000'000); // a threat far beyond the city
    const int attacker = SendArmyOnCity4();
    ASSERT_NE(GetGunzei(attacker), nullptr);

    int defender = -1;
    RunDefence(attacker, nullptr, &defender, 4, nullptr, 0);
    ASSERT_NE(GetGunzei(defender), nullptr) << "no dialog: the corps is not the player's";
    EXPECT_LE(TotalTroops(defender) + GetGunzei(defender)->GetReserveSoldiers(), 8000) << "never beyond the city";
    EXPECT_EQ(GetGunzei(defender)->GetHomeCityIndex(), 4);
}

// The flow hands the defence the attacker's reinforcement army, so the city measures itself
// against both armies that come.
TEST_F(SortieDialogTest, TheDefenceWeighsTheAttackersReinforcementToo)
{
    int defended[2] = {};
    for (int withHelp = 0; withHelp < 2; ++withHelp) {
        SetUp();
        GetCity(3)->SetTroops(60'000);
        GetCity(4)->SetTroops(100'000);
        GetDistrict(2)->SetFood(1'000'000);
        GetDistrict(3)->SetFood(10'000'000);
        SetParam(106, 0);
        SetParam(107, 100);
        SetParam(427, 100);           // the threat is the troops that come
        SetParam(108, 1'000'000'000); // the food share counts for nothing
        const int attacker = SendArmyOnCity4();
        ASSERT_NE(GetGunzei(attacker), nullptr);
        int help = -1;
        if (withHelp != 0) {
            SortieOrder partner;
            InitSortieOrder(&partner);
            partner.kind = kSortieAttackReinforcement;
            partner.sourceCity = 3;
            partner.targetCity = 4;
            partner.announce = 0;
            partner.slots[0] = {11, 0, 5000, 0};
            partner.reserveTroops = 20'000;
            ASSERT_NE(IssueShutsujin(&partner, &help), nullptr);
        }
        const int defender = RunDefenderSortieForFlow(attacker, 4, help);
        ASSERT_NE(GetGunzei(defender), nullptr);
        defended[withHelp] = TotalTroops(defender);
    }
    EXPECT_LT(defended[0], 30'000) << "one army alone";
    EXPECT_GE(defended[0], 5000);
    EXPECT_GE(defended[1], 30'000) << "the city answers both armies";
}

TEST_F(SortieDialogTest, AFullArmyGetsNoReinforcementAndTheSumsCountOnlyArmiesThatExist)
{
    SetParam(52, 1);
    SortieOrder attack;
    InitSortieOrder(&attack);
    attack.sourceCity = 1;
    attack.targetCity = 5;
    attack.announce = 0;
    attack.slots[0] = {2, 0, 3000, 0};
    int army = -1;
    ASSERT_NE(IssueShutsujin(&attack, &army), nullptr);
    int extra = 7;
    RunAttackReinforcement(5, nullptr, &extra, fixture::kPlayerForce, 0, army);
    EXPECT_EQ(extra, -1);

    const int armies[] = {army, -1, 77};
    EXPECT_EQ(SumArmyTroops(armies, 3), 3000);
    EXPECT_EQ(SumArmyTroops(armies, 0), 0);
    EXPECT_EQ(SumArmyTroops(nullptr, 2), 0);
}

TEST_F(SortieDialogTest, AFullDefendingArmyGetsNoReinforcement)
{
    // Force 2's city 4 is attacked from city 3 and defends with one unit; city 3's corps is not
    // the defender's, so force 1 plays no part: force 2's own neighbour would send, were there room.
    GetCity(4)->SetTroops(20'000);
    GetDistrict(3)->SetFood(1'000'000);
    FixturePerson(21, "東", "昴", 3, 3, 4, 60); // one more officer who could go
    RebuildWorldLinks();
    const int attacker = SendArmyOnCity4();
    ASSERT_NE(attacker, -1);
    SortieOrder defence;
    InitSortieOrder(&defence);
    defence.kind = kSortieDefence;
    defence.sourceCity = 4;
    defence.announce = 0;
    defence.slots[0] = {20, 0, 3000, 0};
    int defender = -1;
    ASSERT_NE(IssueShutsujin(&defence, &defender), nullptr);
    SetParam(52, 1); // the defending army's one unit fills it
    int partner = 7;
    RunDefenceReinforcement(4, attacker, nullptr, &partner, defender, 4, nullptr, 0);
    EXPECT_EQ(partner, -1);
    int used = 0;
    for (int a = 0; a < kGunzeiCount; ++a) {
        used += GetGunzei(a)->IsFree() ? 0 : 1;
    }
    EXPECT_EQ(used, 2) << "no third army";
}

} // namespace
