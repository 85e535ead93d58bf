// The salary-raise dialog: who is listed, what the raise costs each corps, when it may be
// confirmed, and what a confirmation writes.
#include "strategy/commands/kazou_dialog.h"

#include <gtest/gtest.h>

#include "game/game.h"
#include "game/game_ports.h"
#include "host/events.h"
#include "info/tests/clicking_lists.h"
#include "info/tests/scripted_selection_presenter.h"
#include "strategy/commands/command_exec.h"
#include "strategy/commands/kazou.h"
#include "strategy/tests/command_dialog_fixture.h"
#include "ui/tests/display_fixture.h"
#include "world/district.h"
#include "world/force.h"
#include "world/person.h"
#include "world/tests/world_fixture.h"

namespace {

// Runs the salary dialog over the command dialog fixture. The tests drive it mostly through its
// own methods, while the picks and the whole runs are answered by the clicking lists and the
// clicking player.
class KazouDialogTest : public CommandDialogTest {
protected:
    void SetUp() override
    {
        CommandDialogTest::SetUp();
        // The lists and questions are clicked; the salary dialog itself is left at once.
        InstallClickingLists();
        GetClickingPlayer().leaveOtherWaits = true;
        SetParam(291, 100);
        SetParam(292, 5);
        // The switch starts off in every test, since a changed switch alone is enough to allow a
        // confirm.
        SetAutoKazou(false);
    }
    void TearDown() override
    {
        // The scripted answers and the ports are put back before the display goes, so no script of
        // one test answers a dialog of the next.
        ResetScriptedSelection();
        ResetGamePorts();
        DisplayTest::TearDown();
    }

    // Finds where a person stands in the dialog's candidates. TogglePerson and IsPersonSelected
    // take this position, not the person's id; -1 means that he is not listed.
    static int IndexOf(const CKazouCmdDialog& dialog, int person)
    {
        for (int i = 0; i < dialog.m_candidateCount; ++i) {
            if (dialog.m_candidates[i] == person) {
                return i;
            }
        }
        return -1;
    }
};

// Two ways to fill the same dialog: Init picks the candidates itself and leaves out whoever cannot
// be raised, while InitForReview takes the caller's ids and drops only those without a person.
TEST_F(KazouDialogTest, TheWholeForceIsListedAndACappedOfficerCannotBeChosen)
{
    // 5000 is the cap itself; the pick test below uses 4999, one under it, for an officer who can
    // still be raised.
    GetPerson(3)->SetSalary(5000);
    auto dialog = std::make_unique<CKazouCmdDialog>();
    dialog->Init(0);
    EXPECT_EQ(IndexOf(*dialog, 0), -1) << "the ruler draws no salary";
    EXPECT_EQ(IndexOf(*dialog, 3), -1) << "at the cap: not raisable";
    EXPECT_NE(IndexOf(*dialog, 2), -1);
    EXPECT_EQ(IndexOf(*dialog, 10), -1) << "another force";

    // Review mode lists what it is given, a capped officer too, but he cannot be chosen.
    const int underpaid[] = {2, 3, 1700};
    auto review = std::make_unique<CKazouCmdDialog>();
    review->InitForReview(0, 3, underpaid);
    ASSERT_EQ(review->m_candidateCount, 2) << "an id without a person is dropped";
    const int capped = IndexOf(*review, 3);
    ASSERT_NE(capped, -1);
    // The toggle must leave a capped officer alone: neither his mark nor the count of chosen ones
    // may move.
    review->TogglePerson(capped);
    EXPECT_FALSE(review->IsPersonSelected(capped));
    EXPECT_EQ(review->m_chosenCount, 0);
}

TEST_F(KazouDialogTest, TheCostFallsOnEachOfficersCorpsAndAShortCorpsBlocksTheConfirm)
{
    auto dialog = std::make_unique<CKazouCmdDialog>();
    dialog->Init(0);
    EXPECT_FALSE(dialog->CanConfirm()) << "nobody chosen, the switch unchanged";
    // Officers 2 and 3 both serve corps 0, so the two raises of 100 add up to 200 there and corps
    // 1 pays nothing.
    dialog->TogglePerson(IndexOf(*dialog, 2));
    dialog->TogglePerson(IndexOf(*dialog, 3));
    EXPECT_EQ(dialog->m_chosenCount, 2);
    EXPECT_EQ(dialog->m_forceCorps[0], 0);
    EXPECT_EQ(dialog->m_corpsCosts[0], 200);
    EXPECT_EQ(dialog->m_corpsCosts[1], 0);

    // Gold + a month's balance - cost below 0 blocks; exactly 0 does not.
    CDistrict* corps = GetDistrict(0);
    // The balance is read first, then the gold is set so that gold + balance is exactly the cost
    // of 200. With a balance of -50 and 1000 gold the call adds 200 + 50 - 1000 = -750, which
    // leaves 250, and 250 - 50 - 200 = 0.
    const int balance = dialog->CorpsBalance(0);
    corps->AddGold(200 - balance - corps->GetGold());
    EXPECT_TRUE(dialog->CanConfirm());
    // One piece of gold less makes the rest -1, the first value that blocks.
    corps->AddGold(-1);
    EXPECT_FALSE(dialog->CanConfirm());
    dialog->EndOk();
    EXPECT_EQ(dialog->m_order.count, 0) << "a blocked confirm writes nothing";
}

TEST_F(KazouDialogTest, AConfirmWritesTheChosenAndTheSwitch)
{
    // Enough gold that the corps' balance cannot block the confirm; this test is about what is
    // written.
    GetDistrict(0)->AddGold(100000);
    auto dialog = std::make_unique<CKazouCmdDialog>();
    dialog->Init(0);
    dialog->TogglePerson(IndexOf(*dialog, 3));
    dialog->EndOk();
    KazouOrder order;
    ASSERT_EQ(dialog->GetOrder(&order), 1);
    EXPECT_EQ(order.corps, 0);
    ASSERT_EQ(order.count, 1);
    EXPECT_EQ(order.persons[0], 3);
    EXPECT_FALSE(IsAutoKazouOn());

    // Only the switch changed: nobody raised, the switch stored.
    auto toggle = std::make_unique<CKazouCmdDialog>();
    toggle->Init(0);
    // Clears whatever is already marked by writing to the items directly. That goes round
    // TogglePerson, so the totals are stale until Recalculate runs below.
    for (int i = 0; i < toggle->m_candidateCount; ++i) {
        toggle->m_items[i].selected = 0;
    }
    toggle->m_autoDown = true;
    toggle->Recalculate();
    // Nobody is chosen, so it is the changed switch alone that allows this confirm.
    EXPECT_TRUE(toggle->CanConfirm());
    toggle->EndOk();
    EXPECT_EQ(toggle->m_order.count, 0);
    EXPECT_TRUE(IsAutoKazouOn());
}

TEST_F(KazouDialogTest, ThePickChoosesAnyNumberAndALeftPickKeepsTheChoice)
{
    // Static, so that the script can read it without a capture and the test can change the answer
    // between two picks.
    static int s_answer = 0;
    // Called each time the pick is shown: it marks every enabled row while the answer is 0 and
    // leaves the list once it is negative.
    GetClickingLists().script = [](const ShownPick& shown) {
        EXPECT_EQ(size_t(shown.maximum), shown.objects.size()) << "any number of them";
        if (s_answer < 0) {
            return Leave();
        }
        std::vector<const CObject*> all;
        for (size_t i = 0; i < shown.objects.size(); ++i) {
            if (shown.enabled[i] != 0) {
                all.push_back(shown.objects[i]);
            }
        }
        return Mark(all);
    };
    GetPerson(3)->SetSalary(4999);
    auto dialog = std::make_unique<CKazouCmdDialog>();
    dialog->Init(0);
    const int n = dialog->m_candidateCount;
    ASSERT_GT(n, 0);
    ViewEvent click{};
    click.code = kEventClick;
    click.id = CKazouCmdDialog::kSelectId;
    dialog->OnEvent(click);
    // All n candidates could be marked, so the list offered each of them as enabled, the officer
    // at 4999 included.
    EXPECT_EQ(dialog->m_chosenCount, n);
    s_answer = -1;
    // Unmarks one candidate first. The second pick is left, and the count must stay at n - 1 and
    // neither return to n nor fall to 0.
    dialog->TogglePerson(0);
    dialog->OnEvent(click);
    EXPECT_EQ(dialog->m_chosenCount, n - 1) << "leaving the pick changes nothing";
}

TEST_F(KazouDialogTest, TheMainScreenRunRaisesNothingWhenLeft)
{
    const int salary = GetPerson(2)->GetSalaryField();
    // The player leaves the dialog at once, so the run passes through its opening and its end
    // without a confirm.
    RunKazou(nullptr, nullptr, 1);
    EXPECT_EQ(GetPerson(2)->GetSalaryField(), salary);
    RunKazou(nullptr, nullptr, 1500); // no such city: nothing
    int chosen[2] = {-1, -1};
    const int ids[] = {2, 3};
    // A review that is left returns 0 and writes no id: the -1 put into the output beforehand must
    // still be there.
    EXPECT_EQ(RunKazouReview(nullptr, nullptr, ids, 2, chosen), 0);
    EXPECT_EQ(chosen[0], -1);
}

} // namespace
