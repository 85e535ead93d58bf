// The delegation and function menus over the default data set, clicked through the headless host.
#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

#include "battle/sim/battle_order.h"
#include "battle/sim/battle_scene.h"
#include "battle/sim/battle_state.h"
#include "battle/sim/battle_tallies.h"
#include "battle/sim/unit_formation.h"
#include "battle/stage/battle_move_window.h"
#include "battle/stage/battle_windows.h"
#include "battle/stage/command_window.h"
#include "battle/stage/delegation_menu.h"
#include "battle/stage/function_menu.h"
#include "battle/tests/battle_fixture.h"
#include "host/clock.h"
#include "host/events.h"
#include "host/headless/headless.h"
#include "ovgl/system.h"
#include "platform/frame_step.h"
#include "platform/resources/file_wait.h"
#include "platform/resources/resource_pack.h"
#include "ui/draw/button_images.h"
#include "ui/image/image_set_cache.h"
#include "ui/image/image_set_table.h"
#include "ui/tests/display_fixture.h"
#include "ui/ui_hooks.h"
#include "ui/view/display_manager.h"
#include "ui/view/modal_loop.h"
#include "ui/widget/group_button.h"

namespace {

namespace fs = std::filesystem;

constexpr int kArenas[] = {0, 1, 2, 3, 6};
constexpr size_t kArenaSizes[] = {1u << 20, 8u << 20, 16u << 20, 24u << 20, 0x168000};
constexpr int kBattleWindowSet = 155;
constexpr int kTextButtonGroup = 362;

int SetOfImage(int image)
{
    for (int set = 0; set < kImageSetCount; ++set) {
        if (image >= kImageSetTable[set].first && image <= kImageSetTable[set].last) {
            return set;
        }
    }
    return -1;
}

std::vector<int> s_questions;
int s_answer = 0;

int RecordQuestion(int messageId)
{
    s_questions.push_back(messageId);
    return s_answer;
}

// The headless display, the default data's image sets and an attended battle on the open scene.
class BattleMenusTest : public DisplayTest {
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        for (size_t i = 0; i < std::size(kArenas); ++i) {
            m_blocks[i].assign(kArenaSizes[i], 0);
            ovgl::GetMemoryArena(kArenas[i])->Initialize(m_blocks[i].data(), kArenaSizes[i], 4, 4, 16);
        }
        ResetFileWait();
        ResetUiHooks();
        ResetModalLoops();
        ResetBtlWindowTable();
        ASSERT_TRUE(fs::exists(fs::path(QV_DATA_DIR) / "resfiles_00.bin")) << "build the data set first";
        m_folder = std::string(QV_DATA_DIR) + "/";
        SetResourcePackFolder(m_folder.c_str());
        ASSERT_EQ(CreateResourcePackManager(), 1);
        ASSERT_EQ(CreateResourcePreloadTable(), 1);
        UseImageSetCache(&m_cache, ovgl::GetMemoryArena(kImageSetArena));
        m_display = MakeDisplay();
        ASSERT_NE(m_display, nullptr);
        host::SendMessage(m_window, WM_ACTIVATE, WA_ACTIVE, 0);
        ASSERT_EQ(LoadImageSet(kBattleWindowSet), 1);
        int images[6] = {};
        int count = 0;
        ASSERT_EQ(GetStrButtonImageGroup(kTextButtonGroup, images, &count), 1);
        m_buttonSet = SetOfImage(images[0]);
        ASSERT_EQ(LoadImageSet(m_buttonSet), 1);

        InstallTestBattleWorld();
        m_scene = CreateBattleSceneManager();
        m_setup.Clear();
        ResetBattleSetup(&m_setup);
        ASSERT_EQ(FillBattleUnitEntryFromPerson(0, m_setup.Entry(0), 0, 3000), 1);
        ASSERT_EQ(FillBattleUnitEntryFromPerson(10, m_setup.Entry(60), 0, 3000), 1);
        ASSERT_EQ(InitBattleState(&m_scene->State(), &m_setup, 0, 0, -1, 0, 0), 1);
        ASSERT_EQ(SetupBattle(&m_setup, &m_heaps.heaps.map, &m_heaps.heaps.second, &m_heaps.heaps.third), 1);
        m_scene->Place(Rect{0, 0, m_display->GetScreenWidth(), m_display->GetScreenHeight()});
        m_scene->Open();
        s_questions.clear();
        s_answer = 0;
        SetFunctionMenuQuestion(&RecordQuestion);
    }
    void TearDown() override
    {
        SetFunctionMenuQuestion(nullptr);
        CBtlIninMenu* menu = GetDelegationMenu();
        if (menu->m_built != 0) {
            menu->ReleaseSprite();
        }
        m_scene->Close();
        ReleaseBattleScene();
        DestroyBattleSceneManager();
        ReleaseImageSet(m_buttonSet);
        ReleaseImageSet(kBattleWindowSet);
        ResetImageSetCache();
        ResetResourcePacks();
        SetResourcePackFolder(nullptr);
        ResetModalLoops();
        DisplayTest::TearDown();
        for (size_t i = 0; i < std::size(kArenas); ++i) {
            ovgl::GetMemoryArena(kArenas[i])->DetachBlock();
        }
    }
    // A press and release at the centre of the view, through the host's queue; frames until taken.
    void Click(const CView* view)
    {
        const Rect r = view->GetAbsoluteRect();
        const int x = r.x + r.w / 2;
        const int y = r.y + r.h / 2;
        host::headless::PushMouse(WM_MOUSEMOVE, x, y);
        host::headless::PushMouse(WM_LBUTTONDOWN, x, y, MK_LBUTTON);
        host::headless::PushMouse(WM_LBUTTONUP, x, y);
        for (int i = 0; i < 3; ++i) {
            FrameStep();
        }
    }
    BattleState& State() { return *GetBattleState(); }

    std::vector<uint8_t> m_blocks[std::size(kArenas)];
    std::string m_folder;
    ImageSetCache m_cache;
    CQorvuDisplayManager* m_display = nullptr;
    int m_buttonSet = -1;
    CBtlSceneManager* m_scene = nullptr;
    BattleSetup m_setup;
    TestBattleHeaps m_heaps;
};

} // namespace

TEST_F(BattleMenusTest, CommandWindowsOfTheBattle)
{
    // The viewing side 0 gets the player window at the lower left, side 1 the other at the upper right.
    const int w = m_display->GetScreenWidth();
    const int h = m_display->GetScreenHeight();
    CBtlCommandWindow* player = GetPlayerCommandWindow();
    ASSERT_EQ(player, GetBattleCommandWindow(0));
    EXPECT_EQ(player->GetAbsolutePosition().y, h - 164);
    EXPECT_EQ(GetBattleCommandWindow(1)->GetAbsolutePosition().x, w - 532);
    EXPECT_EQ(GetBattleCommandWindow(1)->IsPlayerWindow(), 0);
    EXPECT_EQ(GetBattleCommandWindow(1)->GetDelegationButton(), nullptr) << "the other side delegates nothing";
    EXPECT_EQ(player->PageCount(0), 1);
    EXPECT_EQ(player->CurrentPage(), 0);
    // One army: nothing to page to; no plan: the plan button is dead.
    EXPECT_EQ(player->GetNextPageButton()->m_flags & ViewFlags::kEnabled, 0u);
    EXPECT_EQ(player->GetPlanButton()->m_flags & ViewFlags::kEnabled, 0u);
    EXPECT_NE(player->GetDelegationButton()->m_flags & ViewFlags::kEnabled, 0u);
    EXPECT_EQ(GetBtlWindowInOrder(4), GetDelegationMenu()) << "the menu is brought on top";

    struct Layout {
        int w, h;
        FieldPoint player, other;
    };
    const Layout layouts[] = {
        {1280, 720, {32, 720 - 18 - 164}, {1280 - 32 - 532, 18}}, // 2.5 percent margins
        {1279, 720, {0, 720 - 164}, {1279 - 532, 0}},
        {1024, 768, {0, 768 - 164}, {1024 - 532, 0}},
    };
    for (const Layout& l : layouts) {
        const FieldPoint p = GetCommandWindowPosition(1, l.w, l.h);
        const FieldPoint o = GetCommandWindowPosition(0, l.w, l.h);
        EXPECT_EQ((std::pair{p.x, p.y}), (std::pair{l.player.x, l.player.y})) << l.w << "x" << l.h;
        EXPECT_EQ((std::pair{o.x, o.y}), (std::pair{l.other.x, l.other.y})) << l.w << "x" << l.h;
    }
}

TEST_F(BattleMenusTest, DelegationButtonOpensTheMenuOfTheShownPage)
{
    CBtlCommandWindow* window = GetPlayerCommandWindow();
    ASSERT_NE(window, nullptr);
    CBtlIninMenu* menu = GetDelegationMenu();
    ASSERT_EQ(menu->m_built, 1);
    EXPECT_FALSE(menu->IsVisible()) << "built hidden";
    const FieldPoint at = window->GetAbsolutePosition();
    EXPECT_EQ(menu->GetAbsolutePosition().x, at.x + 520);
    EXPECT_EQ(menu->GetAbsolutePosition().y, at.y - 20);

    // The headless screen is 640 x 480: both slide up and left so that the menu lies on it.
    window->MoveXY(window->m_x - 400, window->m_y - 100);
    menu->MoveXY(menu->m_x - 400, menu->m_y - 100);
    State().delegation[0][1] = 0; // shown as "自動" once the menu opens on army 0
    Click(window->GetDelegationButton());
    ASSERT_TRUE(menu->IsVisible()) << "the delegation button opens the menu";
    EXPECT_EQ(menu->m_page, 0);
    EXPECT_EQ(window->IsDelegationButtonOn(), 1) << "latched while the menu is open";
    EXPECT_FALSE(window->GetDelegationButton()->TakesInput());
    EXPECT_EQ(menu->GetGroup(1)->GetCurrent(), menu->GetButton(1, 0));
    EXPECT_EQ(menu->GetGroup(0)->GetCurrent(), menu->GetButton(0, 1));

    struct Case {
        int group, button;
        int32_t flag;
    };
    const Case cases[] = {
        {2, 0, 0}, // "自動" of group 2: the army's flag automatic
        {0, 0, 0},
        {2, 1, 1}, // and back to "手動"
        {3, 0, 0},
    };
    for (const Case& c : cases) {
        Click(menu->GetButton(c.group, c.button));
        EXPECT_EQ(State().delegation[0][size_t(c.group)], c.flag) << c.group << "/" << c.button;
        EXPECT_EQ(menu->GetGroup(c.group)->GetCurrent(), menu->GetButton(c.group, c.button));
    }
    EXPECT_EQ(State().delegation[0][1], 0) << "an untouched group keeps its flag";
    EXPECT_EQ(State().delegation[10][2], 1) << "another army keeps its flags";

    Click(menu->GetCloseButton());
    EXPECT_FALSE(menu->IsVisible()) << "閉 closes the menu";
    EXPECT_EQ(window->IsDelegationButtonOn(), 0);
    EXPECT_TRUE(window->GetDelegationButton()->TakesInput()) << "and the button can open it again";
    Click(window->GetDelegationButton());
    EXPECT_TRUE(menu->IsVisible());
}

TEST_F(BattleMenusTest, DelegationMenuIgnoresOtherIds)
{
    CBtlIninMenu* menu = GetDelegationMenu();
    ASSERT_EQ(BuildDelegationMenu(menu, nullptr, 0x500), 1);
    menu->SetVisible(1);
    SetDelegationPage(menu, 0);
    const auto before = State().delegation;
    for (int32_t id : {0x4FFF, 0x5008, 0x50FF, 0x5101}) {
        ViewEvent e;
        e.code = kEventClick;
        e.id = id;
        menu->OnEvent(e);
    }
    EXPECT_EQ(State().delegation, before);
    EXPECT_TRUE(menu->IsVisible());
}

TEST_F(BattleMenusTest, SixthMovableWindowIsRefused)
{
    ResetBtlWindowTable();
    CBtlMoveWindow windows[6];
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(RegisterBtlWindow(&windows[i]), 1);
    }
    EXPECT_EQ(RegisterBtlWindow(&windows[5]), 0);
    BringBtlWindowToFront(&windows[1]);
    EXPECT_EQ(GetBtlWindowInOrder(4), &windows[1]);
    EXPECT_EQ(windows[1].m_priority, 0x900u);
    EXPECT_EQ(windows[0].m_priority, 0x500u);
    EXPECT_EQ(windows[2].m_priority, 0x600u);
    ResetBtlWindowTable();
}

TEST_F(BattleMenusTest, FunctionMenuChoicesByClick)
{
    struct Case {
        int button;
        int answer;
        int32_t result;
        std::vector<int> questions;
        bool ended;
    };
    const Case cases[] = {
        {4, 0, CBtlKinouWin::kResultBack, {}, false},         // "戻る" changes nothing
        {2, 0, CBtlKinouWin::kResultBack, {5021}, false},     // no: the menu stays, then back
        {2, 1, CBtlKinouWin::kResultStartMenu, {5021}, true}, // the battle ends at once
    };
    for (const Case& c : cases) {
        State().flags = kBattleEndChecksArmed;
        GetBattleTallies().gameAbandoned = 0;
        s_questions.clear();
        s_answer = c.answer;
        const int w = m_display->GetScreenWidth();
        const int h = m_display->GetScreenHeight();
        // The menu is centred; its buttons are 50 pixels apart from (47, 24).
        auto at = [&](int button) {
            return std::pair{(w - CBtlKinouWin::kWidth) / 2 + 47 + 100,
                             (h - CBtlKinouWin::kHeight) / 2 + 24 + 50 * button + 20};
        };
        const uint32_t t = host::TimeGetTime();
        host::headless::SetIdleClockStep(1);
        const auto [x, y] = at(c.button);
        host::headless::PushMouseMove(x, y, t + 20);
        host::headless::PushClick(x, y, t + 30);
        if (c.answer == 0 && c.button != 4) {
            const auto [bx, by] = at(4);
            host::headless::PushMouseMove(bx, by, t + 60);
            host::headless::PushClick(bx, by, t + 70);
        }
        EXPECT_EQ(RunBattleFunctionMenu(m_scene), c.result) << c.button;
        EXPECT_EQ(s_questions, c.questions) << c.button;
        EXPECT_EQ((State().flags & kBattleEnded) != 0, c.ended) << c.button;
        EXPECT_EQ(GetBattleTallies().gameAbandoned, c.ended ? 1 : 0) << c.button;
        EXPECT_EQ(m_display->GetInputRoot(), nullptr) << "the input is given back";
    }
}

TEST_F(BattleMenusTest, F10OpensTheFunctionMenuAndTabPagesTheCommandWindow)
{
    // F10 on the battle screen, then "スタートメニュー" and yes: the battle ends unapplied.
    State().flags = kBattleEndChecksArmed;
    GetBattleTallies().gameAbandoned = 0;
    s_answer = 1;
    const int x = (m_display->GetScreenWidth() - CBtlKinouWin::kWidth) / 2 + 147;
    const int y = (m_display->GetScreenHeight() - CBtlKinouWin::kHeight) / 2 + 24 + 50 * 2 + 20;
    const uint32_t t = host::TimeGetTime();
    host::headless::SetIdleClockStep(1);
    host::headless::PushMouseMove(300, 200, t + 5); // keys go to the view under the cursor
    host::headless::PushKey(VK_F10, true, t + 10);
    host::headless::PushKey(VK_F10, false, t + 12);
    host::headless::PushMouseMove(x, y, t + 40);
    host::headless::PushClick(x, y, t + 50);
    for (int i = 0; i < 200 && s_questions.empty(); ++i) {
        FrameStep();
    }
    EXPECT_EQ(s_questions, std::vector<int>{5021});
    EXPECT_NE(State().flags & kBattleEnded, 0u);
    EXPECT_EQ(GetBattleTallies().gameAbandoned, 1);

    // Tab walks the occupied pages; with one army it stays.
    CBtlCommandWindow* w = GetPlayerCommandWindow();
    ASSERT_NE(w, nullptr);
    host::headless::PushKey(VK_TAB, true);
    host::headless::PushKey(VK_TAB, false);
    FrameStep();
    EXPECT_EQ(w->CurrentPage(), 0);
}

TEST_F(BattleMenusTest, PlanButtonIssuesTheSidesPlanOrder)
{
    struct Case {
        int plan;
        bool enabled;
    };
    // Battle plans are 10-19; below or above there are no looks and nothing to use.
    const Case cases[] = {{-1, false}, {9, false}, {20, false}, {10, true}, {19, true}};
    for (const Case& c : cases) {
        State().secretPlan[0] = c.plan;
        ASSERT_EQ(CreateBattleWindows(), 1) << c.plan;
        CBtlCommandWindow* w = GetPlayerCommandWindow();
        EXPECT_EQ((w->GetPlanButton()->m_flags & ViewFlags::kEnabled) != 0, c.enabled) << c.plan;
        EXPECT_NE(GetButtonStateSurface(w->GetPlanButton(), 0), nullptr) << "a look for every plan, or none";
    }
    State().secretPlan[0] = 11;
    ASSERT_EQ(CreateBattleWindows(), 1);
    CBtlCommandWindow* w = GetPlayerCommandWindow();
    BattleOrderQueue* q = GetBattleUnitManager()->delayedQueue;
    const int before = q->writeIndex[0];
    ViewEvent click;
    click.code = kEventClick;
    click.id = CBtlCommandWindow::kPlanId;
    w->OnEvent(click);
    ASSERT_EQ(q->writeIndex[0], before + 1);
    const BattleOrder& order = q->rings[0][q->writeIndex[0] - 1];
    EXPECT_EQ(order.kind, kOrderSecretPlan);
    EXPECT_EQ(order.arguments[0], 0);
    EXPECT_EQ(order.arguments[1], 11);
    EXPECT_EQ(w->GetPlanButton()->m_flags & ViewFlags::kEnabled, 0u) << "used once";
    // The other side's window never uses a plan.
    GetBattleCommandWindow(1)->OnEvent(click);
    EXPECT_EQ(q->writeIndex[0], before + 1);
}

TEST_F(BattleMenusTest, NextPageWalksTheArmiesAndTheMenuFollows)
{
    // A second army of side 0 that is not the player's.
    ASSERT_EQ(FillBattleUnitEntryFromPerson(1, m_setup.Entry(6), 0, 2000), 1);
    ASSERT_EQ(AddBattleUnit(6, m_setup.Entry(6), 0, 1), 1);
    ASSERT_EQ(CreateBattleWindows(), 1);
    CBtlCommandWindow* w = GetPlayerCommandWindow();
    CBtlIninMenu* menu = GetDelegationMenu();
    EXPECT_EQ(w->PageCount(1), 1);
    ASSERT_NE(w->GetNextPageButton()->m_flags & ViewFlags::kEnabled, 0u) << "two pages hold units";
    EXPECT_TRUE(menu->GetButton(0, 0)->TakesInput());

    Click(w->GetNextPageButton());
    EXPECT_EQ(w->CurrentPage(), 1);
    EXPECT_EQ(menu->m_page, 1);
    EXPECT_FALSE(menu->GetButton(0, 0)->TakesInput()) << "another's army: nothing to decide";
    Click(w->GetNextPageButton());
    EXPECT_EQ(w->CurrentPage(), 0) << "round to the first occupied page";
    EXPECT_TRUE(menu->GetButton(0, 0)->TakesInput());
}

TEST_F(BattleMenusTest, HiddenHudTakesTheWindowsAndTheOpenMenu)
{
    CBtlCommandWindow* w = GetPlayerCommandWindow();
    CBtlIninMenu* menu = GetDelegationMenu();
    ASSERT_NE(w, nullptr);
    menu->SetVisible(1);
    ShowBattleHud(0);
    EXPECT_FALSE(w->IsVisible());
    EXPECT_FALSE(GetBattleCommandWindow(1)->IsVisible());
    EXPECT_FALSE(menu->IsVisible());
    ShowBattleHud(0); // twice hidden: still remembered as open
    ShowBattleHud(1);
    EXPECT_TRUE(w->IsVisible());
    EXPECT_TRUE(menu->IsVisible());
    CloseDelegationMenu();
    ShowBattleHud(0);
    ShowBattleHud(1);
    EXPECT_FALSE(menu->IsVisible()) << "a closed menu stays closed";
}
