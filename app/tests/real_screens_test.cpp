// The player's decisions through the running game's own ports and their real dialogs, clicked on
// the headless host over the default data: the heir picked from the officers' list, the captured
// ruler kept or executed in the captor's dialog, and the battle plan taken from the council's
// cards; then the same two dialogs reached from the rules, an army's arrival and its aftermath.
#include <vector>

#include <gtest/gtest.h>

#include "app/game_ports.h"
#include "app/install_hooks.h"
#include "app/player_port.h"
#include "battle/stage/council_scene.h"
#include "game/army_arrivals.h"
#include "game/forwarding_ports.h"
#include "game/game.h"
#include "game/headless_run.h"
#include "game/main_screen.h"
#include "game/main_screen_control.h"
#include "host/clock.h"
#include "host/events.h"
#include "host/headless/headless.h"
#include "info/list_window.h"
#include "info/selection_flow.h"
#include "info/tests/info_fixture.h"
#include "sound/movie_window.h"
#include "sound/sound_manager.h"
#include "strategy/commands/hisaku_dialog.h"
#include "strategy/commands/touyou_dialog.h"
#include "ui/tests/clicking_player.h"
#include "ui/view/dialog.h"
#include "ui/view/display_manager.h"
#include "ui/widget/image_button.h"
#include "ui/widget/message_window.h"
#include "ui/widget/str_button.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/game_data.h"
#include "world/gunzei.h"
#include "world/person.h"
#include "world/player_port.h"
#include "world/reference_tables.h"
#include "world/rules/person_status.h"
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
        m_layout = ComputeListLayout(1280, 800, 32, kOfficerPanelWidth);
        s_clicked = nullptr;
        s_dialogsClicked = 0;
    }
    void TearDown() override
    {
        host::headless::SetPresentObserver(nullptr);
        SetPlayerPort(nullptr);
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

// What the frames showed while the ending movie ran: how many had the full-screen movie window
// holding the input, and whether one of them had a picture at the centre of the back buffer.
int s_movieFrames = 0;
bool s_moviePictureShown = false;

void WatchMovie(host::WindowHandle)
{
    CQorvuDisplayManager* display = GetDisplayManager();
    if (display == nullptr || dynamic_cast<CMovieFullScreenWindow*>(display->GetInputRoot()) == nullptr) {
        return;
    }
    ++s_movieFrames;
    CQorvuSurface* back = display->GetBackBuffer();
    const uint32_t centre = back->Pixels()[(back->Height() / 2) * back->Pitch() + back->Width() / 2];
    s_moviePictureShown = s_moviePictureShown || (centre & 0xFFFFFFu) != 0;
}

TEST_F(RealScreensTest, TheEndingMoviePlaysFullScreenThroughThePlayersFlowAndNotWhenMoviesAreOff)
{
    SetSoundDataFolder(QV_DATA_DIR);
    host::headless::SetPresentObserver(&WatchMovie);
    CGamePlayerFlow flow;
    SetMovieEnabled(0);
    s_movieFrames = 0;
    flow.PlayEndingMovie();
    EXPECT_EQ(s_movieFrames, 0) << "movies off: nothing opens";
    SetMovieEnabled(1);
    s_moviePictureShown = false;
    const CView* root = GetDisplayManager()->GetInputRoot();
    flow.PlayEndingMovie();
    EXPECT_GT(s_movieFrames, 1) << "the movie window held the screen over several frames";
    EXPECT_TRUE(s_moviePictureShown);
    EXPECT_EQ(GetDisplayManager()->GetInputRoot(), root) << "the input is given back at its end";
    SetSoundDataFolder(nullptr);
}

// ---- The dialogs reached from the rules.

// The frame driver of the rules' run: every waiting message is clicked on, the secret-plan dialog
// gets a click on card s_card and then OK, any other dialog one on s_button; each dialog once.
int s_button = CQorvuDialog::kButtonFirst;

void DriveRules(host::WindowHandle window)
{
    if (ClickForPlayer()) {
        return;
    }
    CQorvuDisplayManager* display = GetDisplayManager();
    auto* dialog = display != nullptr ? dynamic_cast<CQorvuDialog*>(display->GetInputRoot()) : nullptr;
    if (dialog != nullptr && dialog != s_clicked && dynamic_cast<CHisakuCmdDialog*>(dialog) == nullptr) {
        s_target = s_button == CQorvuDialog::kButtonFirst ? Target::FirstButton : Target::SecondButton;
    } else {
        s_target = Target::Card;
    }
    DriveDialog(window);
}

// The running game's ports and hooks, as the program installs them, over the default data; the
// only stand-ins are the battle itself and the computer's defence, both scripted below.
class RealRulesTest : public RealScreensTest {
protected:
    void SetUp() override
    {
        RealScreensTest::SetUp();
        InstallAllHooks();
        ASSERT_EQ(BuildMessageWindow(ovgl::GetRootAllocator()), 1);
        for (int f = 0; f < kForceCount; ++f) {
            if (CForce* force = GetForce(f)) {
                force->SetPlayer(false);
            }
        }
        GetClickingPlayer() = ClickingPlayer();
        host::headless::SetPresentObserver(&DriveRules);
    }
    void TearDown() override
    {
        ResetMessageWindow();
        ResetGamePorts();
        RealScreensTest::TearDown();
    }
};

// The battle stands in for the fight: the attacker wins and the defending ruler's unit is taken by
// the attacking lead army. The secret plans it was handed are kept.
class CStandInBattle final : public CForwardingBattleFlow {
public:
    CStandInBattle() : CForwardingBattleFlow(GetBattleFlow()) {}
    int StartArmyBattle(const int* setup, const int* strategies, bool) override
    {
        handed.push_back({strategies[0], strategies[1]});
        // Each side's battle result (word 15 bits 0-2): the attacker won.
        GetGunzei(setup[0])->SetSpareValue(1, 0);
        CGunzei* defence = GetGunzei(setup[kDefenderSlot]);
        defence->SetSpareValue(1, 1);
        if (CButai* unit = GetButai(defence->GetCommanderId())) {
            unit->SetLeaderFate(2); // captured
            unit->SetCapturer(setup[0]);
        }
        return 0;
    }
    std::vector<std::pair<int, int>> handed;
};

// The computer's defence: its ruler leads an army out of the city.
class CRulerDefends final : public CForwardingStrategyFlow {
public:
    CRulerDefends() : CForwardingStrategyFlow(GetStrategyFlow()) {}
    int RunDefenderSortieDialog(int, int target, int) override
    {
        const CCity* city = GetCity(target);
        const CForce* force = city != nullptr ? GetForce(city->GetForceIndex()) : nullptr;
        int index = -1;
        CGunzei* army = force != nullptr ? FindFreeGunzei(&index) : nullptr;
        if (army == nullptr) {
            return -1;
        }
        const int ruler = force->GetRulerId();
        army->Reset();
        army->SetCommander(ruler);
        army->SetDistrict(GetPerson(ruler)->GetDistrictIndex());
        army->SetHomeCity(target);
        army->SetTargetCity(target);
        army->SetTotalTroops(1000);
        GetPerson(ruler)->SetupUnit(0, 1000);
        GetButai(ruler)->SetLeader(ruler);
        army->AddButai(ruler);
        RebuildCityPersonLists();
        defender = ruler;
        return index;
    }
    int defender = -1;
};

// A player's corps led by an officer, not by the ruler, sends an army at a computer force's city,
// whose ruler comes out to meet it: the player picks the corps' battle plan on the council's cards,
// the battle takes the ruler, and the player keeps or executes him in the captor's dialog.
TEST_F(RealRulesTest, AnArmysArrivalAsksThePlanAndTheCapturedRulersFateByClicksAndTheWorldFollows)
{
    struct Case {
        int card;
        int button;
        int status;
    };
    const Case cases[] = {
        {1, CQorvuDialog::kButtonFirst, kStatusServing}, // kept: back in his force
        {0, CQorvuDialog::kButtonSecond, kStatusDead},   // executed
    };
    for (const Case& c : cases) {
        ASSERT_EQ(LoadScenarioIntoWorld(0), 1);
        // The first force that can send an army; its sending city becomes a corps of its own.
        int player = -1, army = -1;
        for (int f = 0; f < kForceCount && army == -1; ++f) {
            CForce* force = GetForce(f);
            if (force == nullptr || !force->IsValid() || force->GetRulerId() == -1 ||
                GetCity(GetPerson(force->GetRulerId())->GetCityIndex()) == nullptr) {
                continue;
            }
            for (int f2 = 0; f2 < kForceCount; ++f2) {
                if (CForce* other = GetForce(f2)) {
                    other->SetPlayer(f2 == f);
                }
            }
            if (SendScriptedArmy(f) == 1) {
                player = f;
                for (int a = 0; a < kGunzeiCount; ++a) {
                    const CGunzei* g = GetGunzei(a);
                    if (!g->IsFree() && g->GetForceIndex() == f) {
                        army = a;
                    }
                }
            }
        }
        ASSERT_NE(army, -1) << "a force of scenario 0 sends an army";
        CGunzei* sent = GetGunzei(army);
        int corps = -1;
        for (int d = 0; d < kDistrictCount && corps == -1; ++d) {
            const CDistrict* district = GetDistrict(d);
            corps = district != nullptr && district->GetForce() == nullptr ? d : -1;
        }
        ASSERT_NE(corps, -1) << "a free corps record";
        const int leader = sent->GetCommanderId();
        CDistrict* delegated = GetGameData()->GetDistrict(corps);
        delegated->SetIndex(corps);
        delegated->SetForce(player);
        delegated->SetCommander(leader);
        GetPerson(leader)->SetDistrictIndex(corps);
        sent->SetDistrict(corps);
        GetCity(sent->GetHomeCityIndex())->SetDistrict(corps);
        RebuildWorldLinks();
        ASSERT_TRUE(GetDistrict(corps)->IsPlayerDistrict() && !GetDistrict(corps)->IsRulerDistrict());
        // The player's force holds two plans.
        CForce* own = GetForce(player);
        std::vector<int> plans;
        for (int h = 0; h < GetHisakuTable()->GetCount() && plans.size() < 2; ++h) {
            const CHisaku* plan = GetHisakuTable()->GetHisaku(h);
            if (plan != nullptr && plan->IsValid() && !plan->IsFlagged()) {
                plans.push_back(h);
            }
        }
        ASSERT_EQ(plans.size(), 2u);
        for (int s = 0; s < 3; ++s) {
            own->RemoveHisaku(own->GetHisakuSlot(s));
        }
        for (int h : plans) {
            ASSERT_TRUE(own->AddHisaku(h));
        }
        const int chosenPlan = own->GetHisakuSlot(c.card);
        // The defending computer force holds one plan of the others, one its own choice takes.
        const int defendingForce = GetCity(sent->GetTargetCityIndex())->GetForceIndex();
        CForce* defending = GetForce(defendingForce);
        ASSERT_NE(defending, nullptr);
        int computerPlan = -1;
        for (int h = 0; h < GetHisakuTable()->GetCount() && computerPlan == -1; ++h) {
            for (int s = 0; s < 3; ++s) {
                defending->RemoveHisaku(defending->GetHisakuSlot(s));
            }
            const CHisaku* plan = GetHisakuTable()->GetHisaku(h);
            if (plan != nullptr && plan->IsValid() && !plan->IsFlagged() && h != plans[0] && h != plans[1] &&
                defending->AddHisaku(h) && ChooseComputerHisaku(defendingForce, 0, 1) == h) {
                computerPlan = h;
            }
        }
        ASSERT_NE(computerPlan, -1) << "a plan the defender's choice takes";
        // Result-only: a delegated corps' battle is not watched under this setting.
        GetGameOptions().SetOtherBattlesSetting(2);
        CStandInBattle battle;
        SetBattleFlow(&battle);
        CRulerDefends defence;
        SetStrategyFlow(&defence);
        s_clicked = nullptr;
        s_dialogsClicked = 0;
        s_card = c.card;
        s_button = c.button;
        MainScreenHolder holder;
        ResolveArmyArrivals(&holder, own);
        DestroyMainScreen(&holder);
        ASSERT_EQ(battle.handed.size(), 1u) << "one battle";
        EXPECT_EQ(battle.handed[0].first, chosenPlan) << "the clicked card's plan went into the battle";
        EXPECT_FALSE(own->HasHisaku(chosenPlan)) << "and was spent in it";
        EXPECT_EQ(battle.handed[0].second, computerPlan) << "the computer side's own pick went into the battle";
        ASSERT_NE(defence.defender, -1);
        EXPECT_EQ(GetPerson(defence.defender)->GetStatus(), c.status) << "button " << c.button;
        EXPECT_EQ(s_dialogsClicked, 2) << "the plan and the captive, each by a click";
        SetBattleFlow(nullptr);
        SetStrategyFlow(nullptr);
        InstallGamePorts();
    }
}

} // namespace
