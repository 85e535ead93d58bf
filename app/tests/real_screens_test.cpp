// The player's decisions through the running game's own ports and their real dialogs, clicked on
// the headless host over the default data: the heir picked from the officers' list, the captured
// ruler kept or executed in the captor's dialog, and the battle plan taken from the council's
// cards.
#include <vector>

#include <gtest/gtest.h>

#include "app/game_ports.h"
#include "app/player_port.h"
#include "host/clock.h"
#include "host/events.h"
#include "host/headless/headless.h"
#include "info/list_window.h"
#include "info/pick_list.h"
#include "info/selection_flow.h"
#include "info/tests/info_fixture.h"
#include "strategy/commands/hisaku_dialog.h"
#include "strategy/commands/touyou_dialog.h"
#include "ui/view/dialog.h"
#include "ui/view/display_manager.h"
#include "ui/widget/image_button.h"
#include "ui/widget/str_button.h"
#include "world/force.h"
#include "world/person.h"
#include "world/player_port.h"
#include "world/reference_tables.h"
#include "world/rules/succession.h"
#include "world/world_links.h"

namespace {

constexpr int kOfficerPanelWidth = 150;

// What the frame driver clicks in the dialog that holds the input: a lower button of a dialog of
// the given kind, or a card of the secret-strategy dialog. Each dialog is clicked once, through the
// mouse as the host hands it on.
enum class Target { FirstButton, SecondButton, Card };
Target s_target = Target::FirstButton;
int s_card = 0;
const CView* s_clicked = nullptr;
int s_dialogsClicked = 0;

void ClickCentre(const Rect& r, uint32_t after = 0)
{
    const uint32_t t = host::TimeGetTime() + after;
    const int x = r.x + r.w / 2, y = r.y + r.h / 2;
    host::headless::PushMouse(WM_MOUSEMOVE, x, y, 0, t + 1);
    host::headless::PushMouse(WM_LBUTTONDOWN, x, y, 0, t + 3);
    host::headless::PushMouse(WM_LBUTTONUP, x, y, 0, t + 5);
}

void DriveDialog(host::WindowHandle)
{
    CQorvuDisplayManager* display = GetDisplayManager();
    auto* dialog = display != nullptr ? dynamic_cast<CQorvuDialog*>(display->GetInputRoot()) : nullptr;
    if (dialog == nullptr || dialog == s_clicked || !dialog->IsVisible()) {
        return;
    }
    const CView* target = nullptr;
    switch (s_target) {
    case Target::FirstButton:
        target = dialog->m_buttons[CQorvuDialog::kButtonFirst];
        break;
    case Target::SecondButton:
        target = dialog->m_buttons[CQorvuDialog::kButtonSecond];
        break;
    case Target::Card:
        if (auto* plans = dynamic_cast<CHisakuCmdDialog*>(dialog)) {
            target = plans->m_cards[s_card];
        }
        break;
    }
    if (target == nullptr || !target->IsVisible()) {
        return;
    }
    s_clicked = dialog;
    ++s_dialogsClicked;
    ClickCentre(target->GetAbsoluteRect());
    if (s_target == Target::Card && dialog->m_buttons[CQorvuDialog::kButtonFirst] != nullptr) {
        ClickCentre(dialog->m_buttons[CQorvuDialog::kButtonFirst]->GetAbsoluteRect(), 200); // then OK
    }
}

class RealScreensTest : public InfoDataTest {
protected:
    void SetUp() override
    {
        InfoDataTest::SetUp();
        MakeDisplay();
        // The selection flow's list presentation, as the game installs it.
        GetSelectionPresenters().list = &RunListPick;
        GetSelectionPresenters().defaultColumns = &GetDefaultListColumns;
        m_layout = ComputeListLayout(1280, 800, 32, kOfficerPanelWidth);
        s_clicked = nullptr;
        s_dialogsClicked = 0;
    }
    void TearDown() override
    {
        host::headless::SetPresentObserver(nullptr);
        SetPlayerPort(nullptr);
        ResetSelectionPresenters();
        InfoDataTest::TearDown();
    }
    int RowY(int visibleRow) const { return m_layout.window.y + m_layout.list.y + 32 * visibleRow + 16; }
    int RowX() const { return m_layout.list.x + 60; }
    // A force of the scenario whose ruler has at least three officers to succeed him.
    int ForceWithHeirs(std::vector<int>* ranked) const
    {
        for (int f = 0; f < kForceCount; ++f) {
            const CForce* force = GetForce(f);
            if (force == nullptr || !force->IsValid() || force->GetRulerId() == -1) {
                continue;
            }
            ranked->assign(kPersonCount, -1);
            const int n = RankRulerSuccessors(f, force->GetRulerId(), ranked->data());
            if (n >= 3) {
                ranked->resize(size_t(n));
                return f;
            }
        }
        return -1;
    }

    ListLayout m_layout;
};

TEST_F(RealScreensTest, TheHeirIsTheOfficerWhoseRowOfTheSuccessionListIsClicked)
{
    std::vector<int> ranked;
    const int force = ForceWithHeirs(&ranked);
    ASSERT_NE(force, -1);
    // The confirmation (message 5064) is the message window's: answered yes here.
    class CConfirmingPort final : public CGamePlayerPort {
    public:
        bool AskYesNo(const WorldNotice& notice) override
        {
            asked.push_back(notice.messageId);
            return true;
        }
        std::vector<int> asked;
    } port;
    SetPlayerPort(&port);
    ClickAt(RowX(), RowY(1), host::TimeGetTime() + 100);
    EXPECT_EQ(AskPlayerForSuccessor(force, GetForce(force)->GetRulerId()), ranked[1])
        << "the second row, in the rank order the list shows";
    EXPECT_EQ(port.asked, std::vector<int>{5064});
}

TEST_F(RealScreensTest, TheCapturedRulerIsKeptByTheFirstButtonAndExecutedByTheSecond)
{
    std::vector<int> ranked;
    const int force = ForceWithHeirs(&ranked);
    ASSERT_NE(force, -1);
    const int captor = GetForce(force)->GetRulerId();
    const int captive = ranked[0];
    CGamePlayerFlow flow;
    host::headless::SetPresentObserver(&DriveDialog);
    s_target = Target::FirstButton;
    EXPECT_TRUE(flow.AskKeepCapturedRuler(captive, captor)) << "spared";
    s_clicked = nullptr;
    s_target = Target::SecondButton;
    EXPECT_FALSE(flow.AskKeepCapturedRuler(captive, captor)) << "executed";
    EXPECT_EQ(s_dialogsClicked, 2) << "each answer came from a click in the dialog";
}

TEST_F(RealScreensTest, TheBattlePlanIsTheClickedCardOfTheCouncilsDialog)
{
    std::vector<int> ranked;
    const int force = ForceWithHeirs(&ranked);
    ASSERT_NE(force, -1);
    // The force holds three usable plans.
    CHisakuElement* plans = GetHisakuTable();
    ASSERT_GE(plans->GetCount(), 3);
    std::vector<int> held;
    for (int h = 0; h < plans->GetCount() && held.size() < 3; ++h) {
        CHisaku* plan = plans->GetHisaku(h);
        if (plan != nullptr && plan->IsValid() && !plan->IsFlagged()) {
            held.push_back(h);
        }
    }
    ASSERT_EQ(held.size(), 3u);
    CForce* f = GetForce(force);
    for (int h : held) {
        ASSERT_TRUE(f->AddHisaku(h));
    }
    CGameBattleFlow battle;
    host::headless::SetPresentObserver(&DriveDialog);
    s_target = Target::Card;
    s_card = 1;
    EXPECT_EQ(battle.PickBattleHisaku(force), f->GetHisakuSlot(1)) << "the second card's plan";
    EXPECT_EQ(s_dialogsClicked, 1);
}

} // namespace
