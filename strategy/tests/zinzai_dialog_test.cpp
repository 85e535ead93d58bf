// The talent office: the likelihood labels, the starting policy of a posted officer, when the
// order changes nothing, and what the issue creates.
#include "strategy/commands/zinzai_dialog.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "blit/surface.h"
#include "game/game.h"
#include "game/game_ports.h"
#include "host/events.h"
#include "info/list_column.h"
#include "info/list_context.h"
#include "info/person_marks.h"
#include "info/tests/clicking_lists.h"
#include "info/tests/scripted_selection_presenter.h"
#include "ovgl/system.h"
#include "strategy/commands/command_exec.h"
#include "strategy/commands/command_picks.h"
#include "strategy/commands/facility_commands.h"
#include "strategy/tests/command_dialog_fixture.h"
#include "ui/tests/display_fixture.h"
#include "ui/widget/marker_view.h"
#include "world/action_unit.h"
#include "world/city.h"
#include "world/house.h"
#include "world/person.h"
#include "world/tests/world_fixture.h"
#include "world/world_links.h"

namespace {

// House slots are numbered city by city, so multiplying the city number by the slots per city
// gives that city's first slot.
constexpr int kOffice = 1 * kHouseSlotsPerCity; // city 1, the player's; persons 2 and 3 serve there

// What an officer list would have shown: its first tab and the context its columns read.
struct SeenPick {
    // Counts the lists opened, so a test can tell that an event really opened a new one before it
    // reads the other fields. Those start at -2 or -1, values that a recorded pick is not expected
    // to leave.
    int calls = 0;
    const int* firstColumns = nullptr;
    int recruiter = -2;
    int context = -2;
    int mark30 = -1; // the free person 30's mark
};
SeenPick s_seen;

// Answers with Leave, so nothing is chosen and the dialog's order is not altered by the list. The
// recruiter, context and mark must be read here, while the list is open; the mark is cleared once
// it closes.
PickAnswer RecordingPick(const ShownPick& shown)
{
    const auto* pages = static_cast<const ListColumnPage*>(shown.pages);
    ++s_seen.calls;
    // Pages are recorded for officer picks alone. Another kind of list, or one without pages,
    // gives null, and the column comparison then fails on an empty vector instead of reading
    // through a bad pointer.
    s_seen.firstColumns = shown.typeCode == kCommandPickOfficers && pages != nullptr ? pages[0].columns : nullptr;
    s_seen.recruiter = GetRecruitListRecruiter();
    s_seen.context = GetRecruitListContext();
    s_seen.mark30 = GetPersonMark(30);
    return Leave();
}

// A column array carries no length and ends at its first negative entry: 0, 17, -1 gives the
// vector 0, 17. Null gives an empty vector.
std::vector<int> Columns(const int* columns)
{
    std::vector<int> out;
    for (int i = 0; columns != nullptr && columns[i] >= 0; ++i) {
        out.push_back(columns[i]);
    }
    return out;
}

class ZinzaiDialogTest : public CommandDialogTest {
protected:
    void SetUp() override
    {
        CommandDialogTest::SetUp();
        // The lists and questions are clicked; the talent dialog itself is left at once.
        InstallClickingLists();
        GetClickingPlayer().leaveOtherWaits = true;
        // Designs are laid out five to a kind, with levels 1 to 5 within it. Design 30 therefore
        // has kind 30 / 5 = 6 and level 30 % 5 + 1 = 1, which is why the office below is given
        // that number.
        for (int d = 0; d < kHouseDesignCount; ++d) {
            GetHouseDesign(d)->SetKind(d / 5);
            GetHouseDesign(d)->SetLevel(d % 5 + 1);
        }
        for (int c = 0; c < 6; ++c) {
            GetCity(c)->SetHouseSlotCount(4);
        }
        GetHouse(kOffice)->SetDesign(30); // kind 6
        GetHouse(kOffice)->SetState(1);
    }
    void TearDown() override
    {
        ResetFacilityCommands();
        ResetScriptedSelection();
        ResetGamePorts();
        DisplayTest::TearDown();
    }
};

TEST_F(ZinzaiDialogTest, TheLikelihoodLabelFollowsTheScoreInTens)
{
    struct Case {
        int score;
        const char* label;
    };
    // The cases sit on the edges of the bands: 9 is still under ten, 10 and 19 share a label, and
    // 89 and 90 do not. Scores below zero read as 0, and 255 stays in the 90 band. The doubled
    // percent signs are really in the text; they become one only when it passes through
    // printf-style formatting.
    const Case kCases[] = {{-5, "（見込 0%%）"},     {0, "（見込 0%%）"},      {1, "（見込10%%未満）"},
                           {9, "（見込10%%未満）"},  {10, "（見込10%%以上）"}, {19, "（見込10%%以上）"},
                           {20, "（見込20%%以上）"}, {89, "（見込80%%以上）"}, {90, "（見込90%%以上）"},
                           {255, "（見込90%%以上）"}};
    for (const Case& c : kCases) {
        EXPECT_STREQ(RecruitLikelihoodLabel(c.score, true), c.label) << c.score;
    }
    // With the flag false the score is ignored and a dash stands in place of a number, even for
    // 50.
    EXPECT_STREQ(RecruitLikelihoodLabel(50, false), "（見込－%%）");
}

TEST_F(ZinzaiDialogTest, ASearcherOpensOnSearchAndOnlyAChangeConfirms)
{
    auto empty = std::make_unique<CHaizokuZinzaiCmdDialog>();
    empty->Init(kOffice);
    EXPECT_EQ(empty->m_order.mode, kZinzaiNone);
    EXPECT_FALSE(empty->CanConfirm()) << "nobody chosen, nobody posted";
    // An officer and a policy are both needed. The officer alone is checked first, then the policy
    // is added, so the change from false to true is due to SetMode.
    empty->ChooseOfficer(2);
    EXPECT_FALSE(empty->CanConfirm()) << "no policy";
    empty->SetMode(kZinzaiSearch);
    EXPECT_TRUE(empty->CanConfirm());
    empty->EndOk();
    IssueZinzai(empty->m_order);
    const CActionUnit* record = GetHouse(kOffice)->GetPostedActionUnit();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetType(), 7);
    EXPECT_EQ(GetHouse(kOffice)->GetPostedPersonId(), 2);

    // A second dialog on the same office must read its starting order back from the posted record.
    // Officer 2 with the search policy is then the state already in force, so confirming is
    // refused until something differs.
    auto again = std::make_unique<CHaizokuZinzaiCmdDialog>();
    again->Init(kOffice);
    EXPECT_EQ(again->m_order.mode, kZinzaiSearch);
    EXPECT_EQ(again->m_order.officer, 2);
    EXPECT_TRUE(again->ChangesNothing());
    EXPECT_FALSE(again->CanConfirm());
    again->SetMode(kZinzaiFree);
    EXPECT_TRUE(again->CanConfirm());
    again->EndOk();
    IssueZinzai(again->m_order);
    // The record is fetched again because the second issue may have put another one in place of
    // the first. Its type goes from 7 for the search to 8 for recruitment.
    record = GetHouse(kOffice)->GetPostedActionUnit();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetType(), 8) << "the search gives way to recruitment";
    EXPECT_EQ(GetPerson(record->GetTarget()), nullptr) << "free recruitment has no target";
}

TEST_F(ZinzaiDialogTest, TheIssueNeverCreatesForNoPolicyOrNobody)
{
    // The order lists the house slot, the officer, the policy and the target, with -1 for no
    // target. Each of the three calls spoils one of the first three fields and must create
    // nothing.
    IssueZinzai(ZinzaiOrder{kOffice, 2, kZinzaiNone, -1, 0});
    EXPECT_EQ(GetHouse(kOffice)->GetPostedActionUnit(), nullptr);
    IssueZinzai(ZinzaiOrder{kOffice, 1700, kZinzaiSearch, -1, 0});
    EXPECT_EQ(GetHouse(kOffice)->GetPostedActionUnit(), nullptr);
    // There is no house to look at for this slot number, so the check is made on the officer
    // instead: person 2 must not have been given a record.
    IssueZinzai(ZinzaiOrder{1700, 2, kZinzaiSearch, -1, 0}); // no such slot: nothing
    EXPECT_EQ(GetPerson(2)->GetActionUnit(), nullptr);

    // A designated person only: the free person of the neighbouring city 5 needs skill 6.
    auto dialog = std::make_unique<CHaizokuZinzaiCmdDialog>();
    dialog->Init(kOffice);
    dialog->ChooseOfficer(2);
    dialog->ChooseTarget(fixture::kCaptivePerson + 1000); // nobody
    EXPECT_EQ(dialog->m_order.target, -1);
    EXPECT_EQ(RunZinzai(nullptr, nullptr, kOffice), 0) << "left: nothing issued";
    EXPECT_EQ(GetHouse(kOffice)->GetPostedActionUnit(), nullptr);
}

} // namespace

TEST_F(ZinzaiDialogTest, TheOfficerListsOpenOnTheSearchAndProspectPages)
{
    GetClickingLists().script = &RecordingPick;
    ResetListContext();
    RebuildCityPersonLists();
    s_seen = SeenPick();
    // Another facility's recruiter of the player's force already seeks person 30.
    CActionUnit* other = TakeFreeActionUnit();
    ASSERT_NE(other, nullptr);
    // Person 0 is the one member of the rival record and -1 fills the empty places. Type 8 is
    // recruitment, as the test of the changed policy shows, and the target 30 is what gives that
    // person his mark in the second list.
    const int members[5] = {0, -1, -1, -1, -1};
    other->FillWithFacility(8, members, 0, 0, 30, 0, false, 0, 0, 0, false, 0, 0, -1);
    other->SetTarget(30);
    {
        // The dialog lives in an inner block so that it is destroyed before the last check, which
        // expects the recruiter to have gone back to -1.
        auto dialog = std::make_unique<CHaizokuZinzaiCmdDialog>();
        dialog->Init(kOffice);
        // The click is handed to OnEvent, so the path from the button's id to the list is tested
        // too, not just the picking itself.
        ViewEvent select{};
        select.code = kEventClick;
        select.id = CHaizokuZinzaiCmdDialog::kSelectId;
        dialog->OnEvent(select);
        ASSERT_EQ(s_seen.calls, 1);
        EXPECT_EQ(Columns(s_seen.firstColumns), (std::vector<int>{0, 17, 121, 122, 99, 15, 16, 18, 29}))
            << "the candidates: intelligence and the two searching skills";

        GetPerson(2)->SetSkill(1, 6); // 人脈: he reaches the free persons of every city
        dialog->ChooseOfficer(2);
        int targets[CHaizokuZinzaiCmdDialog::kCandidateCap];
        // Collected with the same officer before the click, so an empty target list stops the test
        // here rather than showing up as a missing second call below.
        ASSERT_GT(dialog->CollectTargets(targets, true), 0) << "person 30 is free to be won";
        ViewEvent target{};
        target.code = kEventClick;
        // The policy buttons take consecutive ids in the order of the policy values, so adding the
        // value to the first id gives the button. Clicking the designated policy opens the target
        // list at once, hence the second call.
        target.id = CHaizokuZinzaiCmdDialog::kFirstModeId + int(kZinzaiDesignated);
        dialog->OnEvent(target);
        ASSERT_EQ(s_seen.calls, 2);
        EXPECT_EQ(Columns(s_seen.firstColumns), (std::vector<int>{0, 85, 111, 56, 97, 69, 15, 16, 17, 18, 29}))
            << "the targets: the prospect first";
        EXPECT_EQ(s_seen.recruiter, 2);
        EXPECT_EQ(s_seen.context, GetHouse(kOffice)->GetDesignIndex());
        EXPECT_EQ(s_seen.mark30, 1) << "already sought by the other recruiter";
        EXPECT_EQ(GetPersonMark(30), 0) << "the marks are gone after the list";
        EXPECT_EQ(TakeOfficerPickPages(), nullptr) << "the page never outlives its pick";
    }
    EXPECT_EQ(GetRecruitListRecruiter(), -1) << "the prospect column is empty once the dialog is gone";
}

TEST_F(ZinzaiDialogTest, ThePostedOfficersCardAndSkillMarkersFollowHisSkills)
{
    {
        // The vacant office has to be tried before IssueZinzai posts person 2. Opening the dialog
        // with nobody posted must leave both the card and the markers uncreated.
        auto vacant = std::make_unique<CHaizokuZinzaiCmdDialog>();
        SetUpCommandDialog(*vacant, ovgl::GetRootAllocator(), 1024, 386, 1);
        vacant->Init(kOffice);
        vacant->Open();
        EXPECT_EQ(vacant->m_card.GetOwnSurface(), nullptr) << "nobody posted: no card";
        EXPECT_EQ(vacant->m_skillMarkers[0], nullptr);
        vacant->Close();
        vacant->DestroyButtons();
    }
    // The first argument switches the skill on or off and the second is its number: this gives
    // skill 5, and the next call takes away skill 6. The two markers must therefore differ in
    // look.
    GetPerson(2)->SetSkill(1, 5); // 収集 but not 人脈
    GetPerson(2)->SetSkill(0, 6);
    IssueZinzai(ZinzaiOrder{kOffice, 2, kZinzaiSearch, -1, 0});
    EXPECT_EQ(CHaizokuZinzaiCmdDialog::GetSkillMarkerStyle(2, 5), CHaizokuZinzaiCmdDialog::kMarkerWithSkill);
    EXPECT_EQ(CHaizokuZinzaiCmdDialog::GetSkillMarkerStyle(2, 6), CHaizokuZinzaiCmdDialog::kMarkerWithoutSkill);
    // A number that belongs to no person gives the look without the skill, so a caller need not
    // check for an officer first.
    EXPECT_EQ(CHaizokuZinzaiCmdDialog::GetSkillMarkerStyle(1700, 5), CHaizokuZinzaiCmdDialog::kMarkerWithoutSkill);

    auto dialog = std::make_unique<CHaizokuZinzaiCmdDialog>();
    SetUpCommandDialog(*dialog, ovgl::GetRootAllocator(), 1024, 386, 1);
    dialog->Init(kOffice);
    dialog->Open();
    const CQorvuSurface* card = dialog->m_card.GetOwnSurface();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->Width(), CHaizokuZinzaiCmdDialog::kCardRect.w);
    EXPECT_EQ(card->Height(), CHaizokuZinzaiCmdDialog::kCardRect.h);
    ASSERT_NE(dialog->m_skillMarkers[0], nullptr);
    ASSERT_NE(dialog->m_skillMarkers[1], nullptr);
    EXPECT_STREQ(dialog->m_skillMarkers[0]->m_text, "収集");
    EXPECT_STREQ(dialog->m_skillMarkers[1]->m_text, "人脈");
    // Only the look without the skill writes in the dark text colour.
    EXPECT_NE(dialog->m_skillMarkers[0]->m_textColor, MarkStyleTextColor(kDarkTextMarkStyle));
    EXPECT_EQ(dialog->m_skillMarkers[1]->m_textColor, MarkStyleTextColor(kDarkTextMarkStyle));
    // The card and the markers have to follow the dialog when it is hidden and shown. Left out of
    // SetVisible, they would stay on the screen without it.
    dialog->SetVisible(0);
    EXPECT_FALSE(dialog->m_card.IsVisible());
    EXPECT_FALSE(dialog->m_skillMarkers[0]->IsVisible());
    dialog->SetVisible(1);
    EXPECT_TRUE(dialog->m_card.IsVisible());
    EXPECT_TRUE(dialog->m_skillMarkers[1]->IsVisible());
    dialog->Close();
    dialog->DestroyButtons();
    // After closing and destroying the buttons the card's surface and the marker pointers must be
    // null again, so nothing is left pointing at destroyed views.
    EXPECT_EQ(dialog->m_card.GetOwnSurface(), nullptr);
    EXPECT_EQ(dialog->m_skillMarkers[0], nullptr);
}
