// The council dialog over a proposal: its cards, the chance marks and the proposal texts.
#include <string>

#include <gtest/gtest.h>

#include "game/game.h"
#include "game/game_ports.h"
#include "host/events.h"
#include "ovgl/system.h"
#include "strategy/commands/command_exec.h"
#include "strategy/commands/command_messages.h"
#include "strategy/commands/command_picks.h"
#include "strategy/commands/command_reason.h"
#include "strategy/commands/kensaku.h"
#include "strategy/commands/kensaku_dialog.h"
#include "strategy/tests/command_dialog_fixture.h"
#include "ui/tests/built_messages.h"
#include "ui/tests/clicking_player.h"
#include "ui/tests/display_fixture.h"
#include "ui/view/view_event.h"
#include "ui/widget/group_button.h"
#include "ui/widget/str_button.h"
#include "world/district.h"
#include "world/force.h"
#include "world/record_bits.h"
#include "world/reference_tables.h"
#include "world/tests/world_fixture.h"

namespace {

// Exercises the strategy council: when it may be held, how its dialog opens, latches and confirms
// candidate cards, what the proposal texts say and what leaving it costs. The fixture gives force
// 0 and district 0 one known state (strategy 3 in effect, 1000 gold, fixed parameters), and the
// tests bend single values of it. A two-candidate proposal is shared by the dialog and text tests,
// with only its costs varying. The setup writes to shared game state, so the teardown resets it
// after each test.
class CouncilDialogTest : public CommandDialogTest {
protected:
    void SetUp() override
    {
        CommandDialogTest::SetUp();
        ResetKensaku();
        // The council's own wait is left at once, cancelled; its messages and questions are clicked.
        InstallClickingPlayer().leaveOtherWaits = true;
        // Rows 0 to 19 carry their own index in word 0 and 1 in word 1, so strategies 3 and 5,
        // which the tests put in effect, both have a record.
        GetHisakuTable()->SetCount(20);
        for (int h = 0; h < 20; ++h) {
            CRecordView record(GetHisakuTable()->RecordBytes(h));
            record.SetWord(0, uint32_t(h));
            record.SetWord(1, 1);
        }
        GetForce(0)->SetActiveHisaku(3, 4, false);
        GetForce(0)->SetHisakuCarriedOut(false); // a fresh activation
        // AddGold takes a difference, so this lands on 1000 whatever the district held: from 300
        // it adds 700.
        GetDistrict(0)->AddGold(1000 - GetDistrict(0)->GetGold());
        SetParam(37, 80);
        SetParam(38, 50);
        SetParam(39, 20);
        SetParam(326, 50);
        ASSERT_TRUE(m_messages.Install()); // the proposals' texts as the data build left them
    }
    void TearDown() override
    {
        m_messages.Uninstall();
        ResetKensaku();
        ResetGamePorts();
        DisplayTest::TearDown();
    }

    // Officers 2 and 3 of city 1 (district 0): one carries the strategy out, one prolongs it.
    static HisakuProposal Proposal(int cost0, int cost1)
    {
        // The costs are left to the caller because they decide which cards open against the 1000
        // gold. The amount is filled in for the prolonging candidate alone, since his text names
        // it.
        HisakuProposal p;
        p.city = 1;
        p.seed = 7;
        p.count = 2;
        p.officers[0] = 2;
        p.officers[1] = 3;
        p.states[0] = kKensakuCarryOut;
        p.states[1] = kKensakuProlong;
        p.costs[0] = cost0;
        p.costs[1] = cost1;
        p.chances[0] = 90;
        p.chances[1] = 40;
        p.amounts[1] = 3;
        return p;
    }

    // Installed last in SetUp and therefore uninstalled first in TearDown.
    BuiltOutcomeMessages m_messages;
};

// The council is refused with 10170 once the activation was carried out; once the strategy has
// ended it is refused without a reason, and the greyed button must not go on showing 10170's.
TEST_F(CouncilDialogTest, ARefusalWithoutAReasonLeavesNoEarlierReasonStanding)
{
    GetForce(0)->SetHisakuCarriedOut(true);
    EXPECT_EQ(CheckKensakuAvailable(1, 0), 0);
    EXPECT_STRNE(GetKensakuReason()->text, "") << "carried out: message 10170";
    // The reason is kept between calls, so the second check has to empty it itself and not merely
    // return 0.
    GetForce(0)->SetActiveHisaku(-1, 0, false);
    EXPECT_EQ(CheckKensakuAvailable(1, 0), 0);
    EXPECT_STREQ(GetKensakuReason()->text, "") << "no strategy in effect";
}

TEST_F(CouncilDialogTest, TheChanceMarkFollowsParameters37To39)
{
    struct Case {
        int chance;
        const char* mark;
    };
    // The cases stand in pairs around each parameter: 80 earns the higher mark and 79 the next one
    // down, and likewise 50 against 49 and 20 against 19. A chance equal to the parameter counts
    // as reaching it.
    const Case kCases[] = {{100, "◎"}, {80, "◎"}, {79, "○"}, {50, "○"}, {49, "△"}, {20, "△"}, {19, "×"}, {0, "×"}};
    for (const Case& c : kCases) {
        EXPECT_STREQ(GetChanceMark(c.chance), c.mark) << c.chance;
    }
}

TEST_F(CouncilDialogTest, ACardIsOpenOnlyWhileTheCorpsCanPayAndOkNeedsOne)
{
    CKensakuCmdDialog dialog;
    dialog.SetProposal(Proposal(1000, 1001));
    EXPECT_TRUE(dialog.IsCardOpen(0)) << "exactly the gold at hand";
    EXPECT_FALSE(dialog.IsCardOpen(1));
    EXPECT_FALSE(dialog.IsCardOpen(2)) << "no third candidate";
    // Selecting a closed card changes nothing, so OK has no choice to confirm. GetProposal still
    // returns 1 afterwards: a caller learns from chosen, not from the return value, whether
    // anything was picked.
    dialog.SelectCard(1);
    EXPECT_EQ(dialog.m_selected, -1);
    dialog.EndOk();
    HisakuProposal out;
    ASSERT_EQ(dialog.GetProposal(&out), 1);
    EXPECT_EQ(out.chosen, -1) << "nothing chosen, nothing confirmed";
    dialog.SelectCard(0);
    dialog.EndOk();
    ASSERT_EQ(dialog.GetProposal(&out), 1);
    EXPECT_EQ(out.chosen, 0);
    EXPECT_EQ(out.officers[1], 3) << "the rest of the proposal as it came";
    EXPECT_EQ(out.seed, 7);
}

TEST_F(CouncilDialogTest, TheCandidatesAreOneChoiceWhoseLatchFollowsTheChosenCard)
{
    CKensakuCmdDialog dialog;
    SetUpCommandDialog(dialog, ovgl::GetRootAllocator(), 1024, 400, -1);
    dialog.SetProposal(Proposal(100, 200));
    dialog.Open();
    ASSERT_NE(dialog.m_cardGroup, nullptr);
    ASSERT_NE(dialog.m_cards[0], nullptr);
    ASSERT_NE(dialog.m_cards[1], nullptr);
    EXPECT_EQ(dialog.m_cardGroup->CountMembers(), 2);
    ViewEvent click;
    // A card is addressed by kFirstCardId plus its index. The click goes through the event
    // dispatch and not through SelectCard, so the way from button to selection is covered as well.
    click.code = kEventClick;
    click.id = CKensakuCmdDialog::kFirstCardId + 1;
    DispatchViewEvent(dialog.m_cards[1], click);
    EXPECT_EQ(dialog.m_selected, 1);
    EXPECT_TRUE(dialog.m_cards[1]->HasFlags(ViewFlags::kLatched));
    EXPECT_FALSE(dialog.m_cards[0]->HasFlags(ViewFlags::kLatched));
    EXPECT_TRUE(dialog.m_buttons[CQorvuDialog::kButtonFirst]->HasFlags(ViewFlags::kEnabled));
    EXPECT_EQ(std::string(dialog.m_cards[1]->m_caption).find("●"), std::string::npos) << "no dot: the look says it";
    dialog.Close();
    dialog.DestroyButtons();
}

TEST_F(CouncilDialogTest, TheProposalTextsNameWhatEachCandidateWouldDo)
{
    const HisakuProposal p = Proposal(200, 100);
    EXPECT_STRNE(MakeProposalText(p, 0), "");
    EXPECT_EQ(std::string(MakeProposalText(p, 0)), CCommandMessage(10336).GetText()) << "strategy 3 carried out";
    // The expected texts are built from the same messages, so rewording them does not break the
    // test. The number is amounts[1], the 3 set in Proposal; index 2 lies beyond count and gives
    // an empty text.
    CCommandMessage prolong(10343);
    prolong.Number(0, 3);
    EXPECT_EQ(std::string(MakeProposalText(p, 1)), prolong.GetText());
    EXPECT_STREQ(MakeProposalText(p, 2), "");

    // Strategy 5 converts half of the gold left after the cost, within the food's room.
    GetForce(0)->SetActiveHisaku(5, 4, false);
    // An empty store leaves room for the whole conversion: 1000 gold less the cost of 200 is 800,
    // and half of that is 400. With the store filled further below, the same message appears with
    // 0.
    GetDistrict(0)->AddFood(-GetDistrict(0)->GetFood());
    CCommandMessage food(10338);
    food.Number(0, (1000 - 200) * 50 / 100);
    EXPECT_EQ(std::string(MakeProposalText(p, 0)), food.GetText());
    GetDistrict(0)->AddFood(10'000'000);
    CCommandMessage none(10338);
    none.Number(0, 0);
    EXPECT_EQ(std::string(MakeProposalText(p, 0)), none.GetText()) << "no room for food";
}

TEST_F(CouncilDialogTest, ALeftCouncilCostsNothingAndKeepsTheActivation)
{
    *GetSharedHisakuProposal() = Proposal(300, 100);
    // The fixture cancels the council's wait, so the command returns 0 before either cost, 300 or
    // 100, is taken, and the flag that marks an activation as used stays clear.
    EXPECT_EQ(RunKensakuCommand(nullptr, nullptr), 0);
    EXPECT_EQ(GetDistrict(0)->GetGold(), 1000);
    EXPECT_FALSE(GetForce(0)->IsActiveHisakuFlag());
}

} // namespace
