// The talent office: the likelihood labels, the starting policy of a posted officer, when the
// order changes nothing, and what the issue creates.
#include "strategy/commands/zinzai_dialog.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "game/game.h"
#include "game/game_hooks.h"
#include "host/events.h"
#include "strategy/commands/command_exec.h"
#include "strategy/commands/command_hooks.h"
#include "strategy/commands/facility_commands.h"
#include "ui/tests/display_fixture.h"
#include "world/action_unit.h"
#include "world/city.h"
#include "world/house.h"
#include "world/person.h"
#include "world/rules/world_rules.h"
#include "world/tests/world_fixture.h"
#include "world/world_hooks.h"

namespace {

constexpr int kOffice = 1 * kHouseSlotsPerCity; // city 1, the player's; persons 2 and 3 serve there

class ZinzaiDialogTest : public DisplayTest {
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        MakeDisplay();
        BuildSmallWorld();
        ResetGameForTests();
        ResetGameHooks();
        ResetWorldHooks();
        InstallWorldRules();
        ResetCommandExec();
        ResetCommandPickHooks();
        host::PostQuitMessage(0);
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
        ResetCommandPickHooks();
        ResetWorldHooks();
        ResetGameHooks();
        DisplayTest::TearDown();
    }
};

TEST_F(ZinzaiDialogTest, TheLikelihoodLabelFollowsTheScoreInTens)
{
    struct Case {
        int score;
        const char* label;
    };
    const Case kCases[] = {{-5, "（見込 0%%）"},     {0, "（見込 0%%）"},      {1, "（見込10%%未満）"},
                           {9, "（見込10%%未満）"},  {10, "（見込10%%以上）"}, {19, "（見込10%%以上）"},
                           {20, "（見込20%%以上）"}, {89, "（見込80%%以上）"}, {90, "（見込90%%以上）"},
                           {255, "（見込90%%以上）"}};
    for (const Case& c : kCases) {
        EXPECT_STREQ(RecruitLikelihoodLabel(c.score, true), c.label) << c.score;
    }
    EXPECT_STREQ(RecruitLikelihoodLabel(50, false), "（見込－%%）");
}

TEST_F(ZinzaiDialogTest, ASearcherOpensOnSearchAndOnlyAChangeConfirms)
{
    auto empty = std::make_unique<CHaizokuZinzaiCmdDialog>();
    empty->Init(kOffice);
    EXPECT_EQ(empty->m_order.mode, kZinzaiNone);
    EXPECT_FALSE(empty->CanConfirm()) << "nobody chosen, nobody posted";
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
    record = GetHouse(kOffice)->GetPostedActionUnit();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetType(), 8) << "the search gives way to recruitment";
    EXPECT_EQ(GetPerson(record->GetTarget()), nullptr) << "free recruitment has no target";
}

TEST_F(ZinzaiDialogTest, TheIssueNeverCreatesForNoPolicyOrNobody)
{
    IssueZinzai(ZinzaiOrder{kOffice, 2, kZinzaiNone, -1, 0});
    EXPECT_EQ(GetHouse(kOffice)->GetPostedActionUnit(), nullptr);
    IssueZinzai(ZinzaiOrder{kOffice, 1700, kZinzaiSearch, -1, 0});
    EXPECT_EQ(GetHouse(kOffice)->GetPostedActionUnit(), nullptr);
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
