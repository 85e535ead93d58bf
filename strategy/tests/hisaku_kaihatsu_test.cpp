// Secret-strategy development: the check, the dialog's slots and months, the issue.
#include "strategy/commands/hisaku_kaihatsu.h"

#include <string>

#include <gtest/gtest.h>

#include "game/game.h"
#include "game/game_ports.h"
#include "host/events.h"
#include "info/tests/clicking_lists.h"
#include "info/tests/scripted_selection_presenter.h"
#include "ovgl/system.h"
#include "strategy/commands/command_exec.h"
#include "strategy/commands/command_messages.h"
#include "strategy/commands/command_picks.h"
#include "strategy/commands/command_reason.h"
#include "strategy/commands/hisaku_dialog.h"
#include "strategy/commands/hisaku_kaihatsu_dialog.h"
#include "strategy/tests/command_dialog_fixture.h"
#include "ui/tests/display_fixture.h"
#include "ui/widget/image_button.h"
#include "ui/widget/param_view.h"
#include "world/action_unit.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/game_data.h"
#include "world/person.h"
#include "world/record_bits.h"
#include "world/reference_tables.h"
#include "world/tests/world_fixture.h"
#include "world/world_links.h"

namespace {

constexpr int kSkillA = 2;
constexpr int kSkillB = 5;
constexpr int kPlan = 3;     // needs skills 5 and 2, two developers
constexpr int kFreePlan = 4; // no skill, two developers
constexpr int kDevCity = 1;  // persons 2 and 3, district 0 (the player's ruler's)
constexpr int kCost = 300;

// Shared world for the tests below: twenty strategies, of which only plans 3 and 4 are affordable
// and staffable from city 1, and 1000 gold in district 0. Person 3 (intelligence 90) holds skill 2
// and person 2 (70) holds skill 5, so plan 3 needs both of them. Many expected numbers follow from
// these values, so a change here moves results in several tests.
class HisakuKaihatsuTest : public CommandDialogTest {
protected:
    void SetUp() override
    {
        CommandDialogTest::SetUp();
        // The lists and questions are clicked; the development dialog itself is left at once.
        InstallClickingLists();
        GetClickingPlayer().leaveOtherWaits = true;
        // Sets the table to 20 records, so valid strategy ids are 0 to 19; the issue test uses 20
        // as the first id past the end.
        GetHisakuTable()->SetCount(20);
        for (int h = 0; h < 20; ++h) {
            CRecordView record(GetHisakuTable()->RecordBytes(h));
            record.SetWord(0, uint32_t(h));
            record.SetWord(1, 1);
            record.SetWord(18, 19); // a skill nobody here has
            record.SetWord(19, 0xFFFFFFFFu);
            record.SetWord(20, 0xFFFFFFFFu);
            GetHisakuTable()->GetHisaku(h)->SetCost(50'000); // nobody can pay for the others
            // The sort key falls as the id rises: plan 19 gets 1, plan 4 gets 16 and plan 3 gets
            // 17. The pick-list test needs this, because plain key order would put 3 and 4 near
            // the end.
            GetHisakuTable()->GetHisaku(h)->SetListOrder(20 - h);
        }
        // Must come after the loop, which gives every record the prohibitive cost and the
        // unmatched skill. The skills are passed as 5 then 2 so that a test can see the dialog
        // sort them.
        Plan(kPlan, kSkillB, kSkillA, 2, 6);
        Plan(kFreePlan, -1, -1, 2, 5);
        GetPerson(2)->SetSkill(1, kSkillB);
        GetPerson(3)->SetSkill(1, kSkillA);
        GetPerson(2)->SetBaseIntelligence(70);
        GetPerson(3)->SetBaseIntelligence(90);
        // Adding the difference leaves exactly 1000, whatever balance the base fixture set.
        GetDistrict(0)->AddGold(1000 - GetDistrict(0)->GetGold());
        // Thresholds for the developers' average intelligence: at 80 or more the work takes a
        // month less, below 60 a month more.
        SetParam(336, 80);
        SetParam(337, 60);
        RebuildWorldLinks();
    }
    void TearDown() override
    {
        ResetScriptedSelection();
        ResetGamePorts();
        DisplayTest::TearDown();
    }

    // Turns one table record into a strategy that can be developed for 300 gold. A skill of -1
    // means that none is required in that position. The developer count is written straight into
    // word 21 of the record.
    static void Plan(int h, int skill0, int skill1, int developers, int months)
    {
        CHisaku* plan = GetHisakuTable()->GetHisaku(h);
        plan->SetSkill(0, skill0);
        plan->SetSkill(1, skill1);
        CRecordView(GetHisakuTable()->RecordBytes(h)).SetBits(21, 0, 5, uint32_t(developers));
        plan->SetDevelopMonths(months);
        plan->SetCost(kCost);
    }

    // A ready order for tests that issue without the dialog. Person 3 is named first, and the
    // issue test expects the first developer to become the first member of the action unit.
    static HisakuKaihatsuOrder Order(int hisaku, int months)
    {
        HisakuKaihatsuOrder order;
        order.hisaku = hisaku;
        order.developers[0] = 3;
        order.developers[1] = 2;
        order.count = 2;
        order.months = months;
        order.city = kDevCity;
        return order;
    }
};

TEST_F(HisakuKaihatsuTest, TheCheckNeedsOfficersWithTheSkillsAndTheGold)
{
    EXPECT_EQ(CheckHisakuKaihatsuAvailable(kDevCity), 1);

    // Leaves 299 gold, one short of the cost. The officers still qualify, so the reason text has
    // to be the one about payment.
    GetDistrict(0)->AddGold(-GetDistrict(0)->GetGold() + kCost - 1);
    EXPECT_EQ(CheckHisakuKaihatsuAvailable(kDevCity), 0);
    EXPECT_EQ(std::string(GetHisakuKaihatsuReason()->text), CCommandMessage(10208).GetText()) << "staffed, not paid";

    // 299 + 10000 = 10299 pays for plans 3 and 4 but not for the 50000 of the others. With gold no
    // longer the obstacle, the next failure can come only from staffing: plan 3 loses its two
    // skill holders and plan 4 asks for one officer too many.
    GetDistrict(0)->AddGold(10'000);
    GetPerson(2)->SetSkill(0, kSkillB);
    GetPerson(3)->SetSkill(0, kSkillA);
    CRecordView(GetHisakuTable()->RecordBytes(kFreePlan)).SetBits(21, 0, 5, 3); // three developers, two here
    EXPECT_EQ(CheckHisakuKaihatsuAvailable(kDevCity), 0);
    EXPECT_EQ(std::string(GetHisakuKaihatsuReason()->text), CCommandMessage(10206).GetText()) << "nobody qualified";

    // Clears the text left by the previous failure; otherwise the last expectation could not tell
    // an untouched reason from a newly set one.
    SetCommandReason("", GetHisakuKaihatsuReason());
    EXPECT_EQ(CheckHisakuKaihatsuAvailable(5), 0) << "no force";
    EXPECT_STREQ(GetHisakuKaihatsuReason()->text, "") << "a city without force sets no reason";
}

TEST_F(HisakuKaihatsuTest, TheSlotsTakeEachSkillsHolderAndTheMonthsFollowTheAverage)
{
    CHisakuKaihatsuCmdDialog dialog;
    dialog.Init(kDevCity);
    ASSERT_EQ(dialog.m_candidateCount, 2);
    EXPECT_EQ(dialog.m_candidates[0], 3) << "by intelligence";
    // The flag is indexed by strategy id and is 0 where the city can develop it. Plan 0 is flagged
    // because it keeps the loop's cost and skill.
    EXPECT_EQ(dialog.m_notHere[kPlan], 0);
    EXPECT_EQ(dialog.m_notHere[0], 1);
    HisakuKaihatsuOrder order;
    order.hisaku = kPlan;
    dialog.SetOrder(order);
    ASSERT_EQ(dialog.m_slotCount, 2);
    ASSERT_EQ(dialog.m_skillCount, 2);
    // Plan 3 was stored with 5 before 2, so this fails if the dialog merely copies the record's
    // order. The slots follow the sorted skills, which is why person 3 comes first.
    EXPECT_EQ(dialog.m_skills[0], kSkillA) << "required skills in ascending order";
    EXPECT_EQ(dialog.m_slots[0], 3) << "the holder of skill 2";
    EXPECT_EQ(dialog.m_slots[1], 2) << "the holder of skill 5";
    EXPECT_TRUE(dialog.CanConfirm());

    // The months and the average are coloured: 2 a gain (shorter), 1 a loss (longer), 0 neither.
    struct Case {
        int intelligence3, intelligence2, months, hint, colour;
    };
    // Plan 3 has a base of 6 months, moved by one at most. The last row also pins the rounding: 95
    // + 64 = 159, halved to 79; rounding up would reach 80 and wrongly take a month off.
    constexpr Case kCases[] = {
        {80, 80, 5, 10241, 2}, // the average reaches 336: a month shorter
        {60, 60, 6, 10241, 0}, // equal to 337 is not below it
        {61, 58, 7, 10240, 1}, // (61 + 58) / 2 = 59 below 337: a month longer
        {95, 64, 6, 10241, 0}, // (95 + 64) / 2 = 79, between
    };
    for (const Case& c : kCases) {
        GetPerson(3)->SetBaseIntelligence(c.intelligence3);
        GetPerson(2)->SetBaseIntelligence(c.intelligence2);
        // The same dialog serves every row: the officers stay in their slots, and the update
        // recomputes months, hint and colours from their current intelligence.
        dialog.UpdateControls();
        EXPECT_EQ(dialog.m_months, c.months) << c.intelligence3 << "/" << c.intelligence2;
        EXPECT_EQ(dialog.m_hintMessage, c.hint) << c.intelligence3 << "/" << c.intelligence2;
        EXPECT_EQ(dialog.m_monthsColour, c.colour) << c.intelligence3 << "/" << c.intelligence2;
        EXPECT_EQ(dialog.m_averageColour, c.colour) << c.intelligence3 << "/" << c.intelligence2;
    }
}

// Every developer is named in the developers' view, the second and third in columns of their own;
// the hint's sentence has the view's width.
TEST_F(HisakuKaihatsuTest, TheDevelopersViewNamesEachFilledSlot)
{
    CHisakuKaihatsuCmdDialog dialog;
    SetUpCommandDialog(dialog, ovgl::GetRootAllocator(), 1024, 414, 11);
    dialog.Init(kDevCity);
    HisakuKaihatsuOrder order;
    order.hisaku = kPlan;
    dialog.SetOrder(order);
    dialog.Open();
    CParamView2* view = dialog.m_views[CHisakuKaihatsuCmdDialog::kViewDevelopers];
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(dialog.m_slotCount, 2);
    EXPECT_NE(view->m_partSprite[CParamView2::kFirstColumn], nullptr) << "the second developer's column";
    EXPECT_NE(view->m_partSprite[CParamView2::kFirstColumn + 1], nullptr) << "the third developer's column";
    ASSERT_NE(dialog.m_hint, nullptr);
    EXPECT_GE(dialog.m_hint->m_paramStyle.valueWidth, 900) << "the hint's sentence spans the view";
    // Each slot is a face button whose pictures show its officer; a moved officer's old slot
    // shows the empty face.
    for (int s = 0; s < 2; ++s) {
        ASSERT_NE(dialog.m_slotButtons[s], nullptr);
        ASSERT_NE(dialog.m_slotPictures[s][0], nullptr);
        EXPECT_EQ(dialog.m_slotShown[s], dialog.m_slots[s]) << s;
        EXPECT_NE(dialog.m_slotButtons[s]->IsVisible(), 0) << s;
    }
    // The third button exists but is hidden, since plan 3 takes two developers.
    EXPECT_EQ(dialog.m_slotButtons[2]->IsVisible(), 0) << "a third slot the strategy lacks";
    const int first = dialog.m_slots[0];
    ASSERT_NE(GetPerson(first), nullptr);
    // Person 3 moves from slot 0 to slot 1 and displaces person 2. Both pictures have to change:
    // the slot he left and the one he entered.
    dialog.AssignToSlot(1, first);
    EXPECT_EQ(dialog.m_slotShown[0], -1);
    EXPECT_EQ(dialog.m_slotShown[1], first);
    dialog.Close();
    dialog.DestroyButtons();
}

TEST_F(HisakuKaihatsuTest, SkillFreeSlotsTakeTheBestAndAMovedOfficerLeavesHisSlotEmpty)
{
    // A third officer, brighter than the other two, makes the ranking 4 (95), 3 (90), 2 (70). The
    // links are rebuilt before the dialog gathers its candidates.
    FixturePerson(4, "江", "達", kStatusServing, 0, kDevCity, 50);
    GetPerson(4)->SetBaseIntelligence(95);
    RebuildWorldLinks();
    CHisakuKaihatsuCmdDialog dialog;
    dialog.Init(kDevCity);
    HisakuKaihatsuOrder order;
    order.hisaku = kFreePlan;
    dialog.SetOrder(order);
    ASSERT_EQ(dialog.m_slotCount, 2);
    EXPECT_EQ(dialog.m_skillCount, 0) << "both markers read the no-skill text";
    EXPECT_EQ(dialog.m_slots[0], 4);
    EXPECT_EQ(dialog.m_slots[1], 3);
    EXPECT_TRUE(dialog.CanConfirm());

    int ids[CHisakuKaihatsuCmdDialog::kCandidateCap];
    // All three officers are offered, including person 4, who already fills slot 0. The slot's
    // present officer leads even though 4 ranks higher.
    ASSERT_EQ(dialog.CollectSlotCandidates(1, ids), 3);
    EXPECT_EQ(ids[0], 3) << "the slot's own officer first";
    EXPECT_EQ(ids[1], 4);
    EXPECT_EQ(dialog.CollectSlotCandidates(2, ids), 0) << "no third slot";

    dialog.AssignToSlot(1, 4);
    EXPECT_EQ(dialog.m_slots[1], 4);
    EXPECT_EQ(dialog.m_slots[0], -1) << "moved, not copied";
    EXPECT_FALSE(dialog.CanConfirm());
    // Slot 0 now holds 2 and slot 1 holds 4. The order below still lists 4 first, so confirming
    // sorts the developers by intelligence instead of copying the slots.
    dialog.AssignToSlot(0, 2);
    EXPECT_TRUE(dialog.CanConfirm());
    dialog.EndOk();
    HisakuKaihatsuOrder out;
    ASSERT_EQ(dialog.GetOrder(&out), 1);
    EXPECT_EQ(out.city, kDevCity);
    EXPECT_EQ(out.count, 2);
    EXPECT_EQ(out.developers[0], 4) << "by intelligence";
    EXPECT_EQ(out.developers[1], 2);
    EXPECT_EQ(out.giveUp, -1);
}

TEST_F(HisakuKaihatsuTest, WithThreeHeldDecliningTheGiveUpKeepsTheDialogOpen)
{
    // Three strategies fill the force, so confirming a fourth has to ask which one to give up.
    GetForce(0)->AddHisaku(7);
    GetForce(0)->AddHisaku(8);
    GetForce(0)->AddHisaku(9);
    CHisakuKaihatsuCmdDialog dialog;
    dialog.Init(kDevCity);
    HisakuKaihatsuOrder order;
    order.hisaku = kPlan;
    dialog.SetOrder(order);
    ASSERT_TRUE(dialog.CanConfirm());
    ClickingPlayer& player = GetClickingPlayer();
    player.answers = {false}; // no strategy is given up
    dialog.EndOk();
    EXPECT_EQ(player.questions.size(), 1u) << "the give-up is asked";
    // The order is read back to show that declining stored nothing: the city stays -1 and no
    // developer is counted.
    HisakuKaihatsuOrder out;
    dialog.GetOrder(&out);
    EXPECT_EQ(out.city, -1) << "nothing stored: the dialog stays";
    EXPECT_EQ(out.count, 0);
}

TEST_F(HisakuKaihatsuTest, IssuingPaysOnceGivesUpAndCapsTheMonths)
{
    GetForce(0)->AddHisaku(7);
    // 40 months is more than the record is given; the stored value is capped at 31.
    HisakuKaihatsuOrder order = Order(kPlan, 40);
    order.giveUp = 7;
    GetGameData()->SetElapsedMonths(12);
    ASSERT_EQ(IssueHisakuKaihatsu(order), 1);
    CActionUnit* record = GetActionUnit(GetForce(0)->GetDevelopmentLink());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetType(), kActionHisakuDevelopment);
    EXPECT_EQ(record->GetTarget(), kPlan);
    EXPECT_EQ(record->GetMonthsRemaining(), 31);
    EXPECT_EQ(record->GetFirstMember()->GetId(), 3);
    EXPECT_EQ(GetDistrict(0)->GetGold(), 1000 - kCost);
    EXPECT_FALSE(GetForce(0)->HasHisaku(7));
    EXPECT_EQ(GetHisakuAdviceMonth(), 30) << "elapsed months + 18";

    // A second development replaces the first: its cost comes back before the new one is paid.
    ASSERT_EQ(IssueHisakuKaihatsu(Order(kFreePlan, 5)), 1);
    EXPECT_EQ(GetForce(0)->GetDevelopingHisaku(), kFreePlan);
    EXPECT_EQ(GetDistrict(0)->GetGold(), 1000 - kCost);
    // Counts over all action units, because the force's link names just one record and would not
    // reveal a replaced development still in use.
    int records = 0;
    for (int r = 0; r < kActionUnitCount; ++r) {
        records += GetActionUnit(r)->GetType() == kActionHisakuDevelopment && !GetActionUnit(r)->IsFree() ? 1 : 0;
    }
    EXPECT_EQ(records, 1);

    HisakuKaihatsuOrder nobody = Order(kPlan, 5);
    nobody.developers[0] = -1;
    EXPECT_EQ(IssueHisakuKaihatsu(nobody), 0);
    EXPECT_EQ(GetDistrict(0)->GetGold(), 1000 - kCost) << "no developer: nothing paid";
    EXPECT_EQ(GetForce(0)->GetDevelopingHisaku(), kFreePlan);

    // Ids outside 0 to 19 must be refused before the running development is cancelled; a late
    // refusal would already have refunded its 300 gold and dropped plan 4.
    for (int plan : {-1, 20, 127}) {
        EXPECT_EQ(IssueHisakuKaihatsu(Order(plan, 5)), 0) << plan;
        EXPECT_EQ(GetForce(0)->GetDevelopingHisaku(), kFreePlan) << "the running development stays: " << plan;
        EXPECT_EQ(GetDistrict(0)->GetGold(), 1000 - kCost) << plan;
    }
}

TEST_F(HisakuKaihatsuTest, TheAdviceMonthStaysWithinItsField)
{
    // Pairs of value set and value read back: negatives become 0 and anything above 32767 becomes
    // 32767.
    constexpr int kCases[][2] = {{-5, 0}, {0, 0}, {32766, 32766}, {40000, 32767}};
    for (const auto& c : kCases) {
        SetHisakuAdviceMonth(c[0]);
        EXPECT_EQ(GetHisakuAdviceMonth(), c[1]) << c[0];
    }
}

TEST_F(HisakuKaihatsuTest, ThePickListOrdersBySortKeyThenDevelopableFirst)
{
    int order[20];
    int enabled[20];
    ASSERT_EQ(CollectHisakuPickOrder(kDevCity, order, enabled), 20);
    // Developable strategies precede the rest, and the key ranks within each group. Plan 19 has
    // the smallest key of all, 1, yet comes third. The enabled flags run parallel to the order
    // array and are not indexed by strategy id.
    EXPECT_EQ(order[0], kFreePlan) << "developable, smaller sort key (16) than plan 3 (17)";
    EXPECT_EQ(order[1], kPlan);
    EXPECT_EQ(order[2], 19) << "then the sort key alone";
    EXPECT_EQ(enabled[0], 1);
    EXPECT_EQ(enabled[1], 1);
    EXPECT_EQ(enabled[2], 0);
}

TEST_F(HisakuKaihatsuTest, ADevelopedStrategyForAFullForceIsDeclinedWhenNoneIsGivenUp)
{
    GetForce(0)->AddHisaku(7);
    GetForce(0)->AddHisaku(8);
    GetForce(0)->AddHisaku(9);
    // The wait ends at once (a quit is pending): the three stay, the new one is declined, and the
    // completion's loop is not held.
    host::PostQuitMessage(0);
    // The result is 1 even though nothing was swapped, so callers cannot read it as proof that the
    // force received the strategy.
    EXPECT_EQ(SwapInDevelopedHisaku(kPlan, 0), 1);
    EXPECT_EQ(GetForce(0)->CountHisaku(), 3);
    EXPECT_TRUE(GetForce(0)->HasHisaku(7));
    EXPECT_FALSE(GetForce(0)->HasHisaku(kPlan));
    EXPECT_EQ(ChooseHisakuToDiscard(7, kPlan, 11), -1) << "no such force";
}

// Counts the calls made to the chooser functions below, which are passed as plain function
// pointers and can keep no state of their own. Each use has to start from 0.
int s_asked = 0;

// The player leaves the choice once, then gives up strategy 8.
int LeaveThenGiveUpEight(int, int, int* chosen)
{
    *chosen = ++s_asked == 1 ? -1 : 8;
    // The counter has already been raised, so the first call returns 0 with -1 (choice left, ask
    // again) and later calls return 1 with strategy 8 (choice made).
    return s_asked == 1 ? 0 : 1;
}

// Returns -1, which differs from the 0 of a left choice: the swap must stop asking, or it would
// loop for as long as the program is trying to quit.
int ProgramLeaving(int, int, int* chosen)
{
    ++s_asked;
    *chosen = -1;
    return -1;
}

TEST_F(HisakuKaihatsuTest, ALeftDiscardChoiceIsAskedAgainSoTheDevelopedStrategyIsNotLost)
{
    GetForce(0)->AddHisaku(7);
    GetForce(0)->AddHisaku(8);
    GetForce(0)->AddHisaku(9);
    s_asked = 0;
    EXPECT_EQ(SwapInDevelopedHisakuWith(kPlan, 0, &LeaveThenGiveUpEight), 1);
    EXPECT_EQ(s_asked, 2) << "asked again after the choice was left";
    EXPECT_TRUE(GetForce(0)->HasHisaku(kPlan));
    EXPECT_FALSE(GetForce(0)->HasHisaku(8));
    EXPECT_TRUE(GetForce(0)->HasHisaku(7));
    EXPECT_EQ(GetForce(0)->CountHisaku(), 3);
    // A program that is leaving cannot be asked: the three stay, and it is asked once.
    s_asked = 0;
    // The force is full again, now with 3, 7 and 9, so strategy 19 needs a discard too.
    EXPECT_EQ(SwapInDevelopedHisakuWith(19, 0, &ProgramLeaving), 1);
    EXPECT_EQ(s_asked, 1);
    EXPECT_FALSE(GetForce(0)->HasHisaku(19));
    EXPECT_EQ(GetForce(0)->CountHisaku(), 3);
}

int s_picks = 0;

// Marks plan 3 the first time the expected list appears and leaves on every later call, which ends
// the command's loop. The test for row -1 has to precede the lookup in the enabled flags, because
// -1 cast to an unsigned index would read far out of range.
PickAnswer PickPlanThenLeave(const ShownPick& shown)
{
    ++s_picks;
    const CHisaku* plan = GetHisakuTable()->GetHisaku(kPlan);
    const int row = shown.IndexOf(plan);
    if (shown.typeCode != 58 || s_picks > 1 || row == -1 || shown.enabled[size_t(row)] == 0) {
        return Leave();
    }
    return Mark({plan});
}

TEST_F(HisakuKaihatsuTest, ACancelledDialogReturnsToThePickListAndIssuesNothing)
{
    s_picks = 0;
    GetClickingLists().script = &PickPlanThenLeave;
    // The path is list, dialog, list: the script marks plan 3, the fixture leaves the development
    // dialog at once, and the second list is left. No development link and an untouched 1000 gold
    // show that picking a strategy alone commits nothing.
    EXPECT_EQ(RunHisakuKaihatsuCommand(nullptr, nullptr, kDevCity), 0);
    EXPECT_EQ(s_picks, 2) << "back to the list after the dialog, then left";
    EXPECT_EQ(GetForce(0)->GetDevelopmentLink(), -1);
    EXPECT_EQ(GetDistrict(0)->GetGold(), 1000);
}

} // namespace
