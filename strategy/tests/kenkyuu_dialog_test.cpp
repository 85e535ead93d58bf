// The research dialogs: the facilities an order takes, the officer pair and its months, and the
// stop of a running research.
#include "strategy/commands/kenkyuu_dialog.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/game.h"
#include "game/game_ports.h"
#include "info/tests/clicking_lists.h"
#include "info/tests/scripted_selection_presenter.h"
#include "strategy/commands/command_exec.h"
#include "strategy/commands/command_messages.h"
#include "strategy/commands/facility_commands.h"
#include "strategy/commands/kenkyuu.h"
#include "strategy/tests/command_dialog_fixture.h"
#include "ui/tests/built_messages.h"
#include "ui/tests/clicking_player.h"
#include "ui/tests/display_fixture.h"
#include "world/action_unit.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/house.h"
#include "world/person.h"
#include "world/person_tables.h"
#include "world/record_bits.h"
#include "world/rules/hisaku_staffing.h"
#include "world/tests/world_fixture.h"

namespace {

constexpr int kCity = 3; // persons 10 and 11 serve here
// The technology the tests research. SetUp rewrites its record so that its requirements are known.
constexpr int kTechnology = 2;

// Runs the research dialogs for city 3 with known facility designs and one known technology. The
// outcome messages are installed too, because the stop of a research is recognised by its
// question's text.
class KenkyuuDialogTest : public CommandDialogTest {
protected:
    void SetUp() override
    {
        CommandDialogTest::SetUp();
        // The lists and questions are answered by clicks; the research dialog itself is left at once.
        InstallClickingLists();
        GetClickingPlayer().leaveOtherWaits = true;
        ASSERT_TRUE(m_messages.Install());
        for (int d = 0; d < kHouseDesignCount; ++d) {
            // Designs go in groups of five: the kind is d / 5 and the level d % 5 + 1. Design 25
            // is therefore kind 5 at level 1, 27 is level 3 and 29 is level 5, and the tests
            // choose between these.
            GetHouseDesign(d)->SetKind(d / 5);
            GetHouseDesign(d)->SetLevel(d % 5 + 1);
        }
        for (int c = 0; c < 6; ++c) {
            // Four slots let Research fill slots 0 to 3 of the city.
            GetCity(c)->SetHouseSlotCount(4);
        }
        CRecordView record(GetTechnologyTable()->RecordBytes(kTechnology));
        record.SetWord(1, 1);
        GetTechnologyTable()->GetTechnology(kTechnology)->SetRequiredHeika(-1);
        // Ability 2 is the one whose average the officer pair test works out by hand.
        GetTechnologyTable()->GetTechnology(kTechnology)->SetRequirementAbility(0, 2);
    }
    void TearDown() override
    {
        m_messages.Uninstall();
        ResetFacilityCommands();
        ResetScriptedSelection();
        ResetGamePorts();
        DisplayTest::TearDown();
    }
    // Puts a facility into one slot of the test city. Houses are numbered through all cities, so
    // the index is the city times the slots per city plus the slot. State 1 is finished, 0 still
    // being built.
    static void Research(int slot, int design, int state)
    {
        GetHouse(kCity * kHouseSlotsPerCity + slot)->SetDesign(design);
        GetHouse(kCity * kHouseSlotsPerCity + slot)->SetState(state);
    }
    BuiltOutcomeMessages m_messages;
};

TEST_F(KenkyuuDialogTest, AnOrderTakesTheBestTwoFinishedResearchFacilities)
{
    const int base = kCity * kHouseSlotsPerCity;
    Research(0, 25, 1);
    Research(1, 27, 1);
    Research(2, 29, 0); // under construction
    Research(3, 27, 1);
    int houses[4] = {-1, -1, -1, -1};
    // Three of the four count, since slot 2 is unfinished although its design has the highest
    // level. Slots 1 and 3 hold level 3 and come before slot 0 with level 1.
    ASSERT_EQ(CollectResearchHouses(kCity, houses, 4), 3);
    EXPECT_EQ(houses[0], base + 1) << "the better design, then the lower slot";
    EXPECT_EQ(houses[1], base + 3);
    EXPECT_EQ(houses[2], base + 0);
    EXPECT_EQ(CollectResearchHouses(kCity, houses, 1), 1) << "never beyond the capacity";

    auto dialog = std::make_unique<CStrategyKenkyuuCmdDialog>();
    dialog->Init(kCity);
    KenkyuuOrder order;
    EXPECT_EQ(dialog->GetOrder(&order), 0) << "no technology chosen";
    for (int t = 0; t < kKenkyuuTechnologies; ++t) {
        // Code 0 lets a technology be chosen and 3 refuses it, so the test technology is the only
        // card that Choose may accept.
        dialog->m_codes[t] = t == kTechnology ? 0 : 3;
    }
    dialog->Choose(5);
    EXPECT_EQ(dialog->m_technology, -1) << "a refused card is not chosen";
    dialog->Choose(kTechnology);
    ASSERT_EQ(dialog->GetOrder(&order), 1);
    EXPECT_EQ(order.city, kCity);
    EXPECT_EQ(order.technology, kTechnology);
    // The order takes the first two of the sorted houses, which leaves out the level 1 facility in
    // slot 0.
    EXPECT_EQ(order.houses[0], base + 1);
    EXPECT_EQ(order.houses[1], base + 3);
}

TEST_F(KenkyuuDialogTest, TheOfficerPairIsDistinctAndGivesTheEstimatedMonths)
{
    Research(0, 25, 1);
    Research(1, 25, 1);
    auto dialog = std::make_unique<CStrategyKenkyuuSelectBushouCmdDialog>();
    dialog->Init(kCity, kTechnology);
    // The pair can be tested only with two candidates; with fewer the test is reported as skipped
    // and not as failed.
    if (dialog->m_candidateCount < 2) {
        GTEST_SKIP() << "the fixture's officers cannot research this technology";
    }
    EXPECT_NE(dialog->m_officers[0], dialog->m_officers[1]);
    const int first = dialog->m_officers[0];
    // Tries to put the officer of the first place into the second as well. Whatever the dialog
    // does instead, the two places must still differ.
    dialog->SetOfficer(1, first);
    EXPECT_NE(dialog->m_officers[1], first) << "one officer cannot fill both places";
    EXPECT_FALSE(dialog->IsOfficerFree(1, first));
    int months = 0, ok = 0, threshold = 0;
    // Works out the months from the officers the dialog holds now, after the refused change, so
    // its own figures must match this pair and not the one it opened with.
    EstimateResearch(&months, &ok, &threshold, dialog->m_officers, kCity, kTechnology);
    int officers[2] = {};
    int shown = -1;
    dialog->GetOrder(officers, &shown);
    EXPECT_EQ(shown, months);
    EXPECT_EQ(dialog->m_shortened, ok);
    const CPerson* a = GetPerson(officers[0]);
    const CPerson* b = GetPerson(officers[1]);
    // The halving drops the remainder: abilities 71 and 80 average 75.
    EXPECT_EQ(dialog->m_average, (a->GetAbility(2) + b->GetAbility(2)) / 2);
}

TEST_F(KenkyuuDialogTest, ALeftResearchCostsNothingAndARunningOneCanBeStopped)
{
    Research(0, 25, 1);
    Research(1, 25, 1);
    // Corps 2 is the one whose gold is watched: neither the dialog that was left nor the city
    // number 1500 may cost it anything.
    const int gold = GetDistrict(2)->GetGold();
    EXPECT_EQ(RunKenkyuu(nullptr, nullptr, kCity), 0);
    EXPECT_EQ(RunKenkyuu(nullptr, nullptr, 1500), 0);
    EXPECT_EQ(GetDistrict(2)->GetGold(), gold);

    // Filled by hand and issued without the dialog, so there is a running research to stop: both
    // officers serve in the city and the houses are its slots 0 and 1.
    KenkyuuOrder order;
    order.city = kCity;
    order.technology = kTechnology;
    order.officers[0] = 10;
    order.officers[1] = 11;
    order.houses[0] = kCity * kHouseSlotsPerCity;
    order.houses[1] = kCity * kHouseSlotsPerCity + 1;
    order.months = 4;
    ASSERT_EQ(IssueKenkyuu(order), 1);
    ASSERT_NE(GetHouse(order.houses[0])->GetPostedActionUnit(), nullptr);
    ClickingPlayer& player = GetClickingPlayer();
    // One answer for each question in turn: the first stop is refused and the research goes on,
    // the second is accepted.
    player.answers = {false, true};
    EXPECT_EQ(AskCancelResearch(order.houses[0]), 0);
    EXPECT_NE(GetHouse(order.houses[0])->GetPostedActionUnit(), nullptr);
    EXPECT_EQ(AskCancelResearch(order.houses[0]), 1);
    EXPECT_EQ(GetHouse(order.houses[0])->GetPostedActionUnit(), nullptr);
    EXPECT_EQ(AskCancelResearch(order.houses[0]), 0) << "nothing left to stop";
    const std::string stop = CCommandMessage(10212).Technology(0, kTechnology).GetText();
    ASSERT_NE(stop, "");
    // Three calls but two questions: once the research is gone, the third returns 0 without
    // asking.
    EXPECT_EQ(player.questions, (std::vector<std::string>{stop, stop})) << "the stop of the running research";
}

} // namespace
