// The function menu's help and records sub-menus and the version window, by mouse on the headless
// host: each returns to the window that opened it, and the version window shows the program's own
// version and opens the product's pages.
#include "strategy/screen/function_menu.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/main_screen.h"
#include "game/tests/game_fixture.h"
#include "host/clock.h"
#include "host/display.h"
#include "host/events.h"
#include "host/headless/headless.h"
#include "host/window.h"
#include "ovgl/system.h"
#include "platform/display_checks.h"
#include "platform/main_window.h"
#include "platform/message_pump.h"
#include "platform/shell_display.h"
#include "sound/tests/heard_sounds.h"
#include "strategy/screen/main_screen_window.h"
#include "strategy/screen/tac_main_base.h"
#include "strategy/screen/version_window.h"
#include "strategy/tests/default_font.h"
#include "ui/draw/shared_surfaces.h"
#include "ui/sprite/screen_effect.h"
#include "ui/sprite/sprite_screen.h"
#include "ui/tests/display_fixture.h"
#include "ui/tests/scripted_ui_port.h"
#include "ui/text/text_utils.h"
#include "ui/view/display_manager.h"
#include "ui/view/modal_loop.h"
#include "ui/widget/str_button.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/record_bits.h"
#include "world/reference_tables.h"
#include "world/rules/city_distance.h"
#include "world/tests/scripted_player_port.h"
#include "world/tests/world_fixture.h"

namespace {

class FunctionMenuTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        m_display = OpenHeadlessDisplay(HeadlessScreen{});
        ASSERT_NE(m_display, nullptr);
        InstallScriptedUiPort();
        ResetSharedSurfacePool();
        BuildSmallWorld();
        m_heard.emplace(QV_DATA_DIR);
        m_player = std::make_unique<CScriptedPlayerPort>();
        SetWebPageHosts("reg.example", "home.example", "svc.example");
        SetSpectatorMode(0);
    }
    void TearDown() override
    {
        m_heard.reset(); // before the headless host is reset under its threads
        m_player.reset();
        SetSpectatorMode(0);
        InstallScriptedUiPort();
        ResetModalLoops();
        CloseHeadlessDisplay();
        GameTest::TearDown();
    }
    static KinouWinSetup MenuSetup()
    {
        KinouWinSetup setup;
        setup.allocator = ovgl::GetRootAllocator();
        return setup;
    }
    // A click at a point inside a window of width w and height h centred on the 1280 x 800 screen.
    static void ClickIn(int w, int h, int x, int y, uint32_t at)
    {
        const int sx = (1280 - w) / 2 + x, sy = (800 - h) / 2 + y;
        host::headless::PushMouse(WM_MOUSEMOVE, sx, sy, 0, at);
        host::headless::PushMouse(WM_LBUTTONDOWN, sx, sy, 0, at + 2);
        host::headless::PushMouse(WM_LBUTTONUP, sx, sy, 0, at + 4);
    }
    // On the page of a window of width w and height h, in its top margin, away from every button.
    static void RightClick(int w, int h, uint32_t at)
    {
        const int sx = (1280 - w) / 2 + 20, sy = (800 - h) / 2 + 20;
        host::headless::PushMouse(WM_MOUSEMOVE, sx, sy, 0, at);
        host::headless::PushMouse(WM_RBUTTONDOWN, sx, sy, 0, at + 1);
        host::headless::PushMouse(WM_RBUTTONUP, sx, sy, 0, at + 3);
    }

    CQorvuDisplayManager* m_display = nullptr;
    std::unique_ptr<CScriptedPlayerPort> m_player;
    std::optional<CHeardSounds> m_heard;
};

TEST_F(FunctionMenuTest, SubMenusReturnToTheMenuWhichStaysOpen)
{
    const uint32_t now = host::TimeGetTime();
    ClickIn(294, 492, 37 + 110, 252 + 18, now + 100); // ヘルプ
    ClickIn(354, 252, 122 + 55, 183 + 18, now + 400); // its 戻る
    ClickIn(294, 492, 37 + 110, 212 + 18, now + 700); // 実績
    RightClick(354, 212, now + 1000);                 // leaves the records sub-menu
    ClickIn(294, 492, 92 + 55, 423 + 18, now + 1300); // the menu's 戻る
    CTacKinouWin menu;
    menu.Setup(MenuSetup());
    EXPECT_EQ(menu.Run(), kKinouBack);
    // Each item sounds the click, the Backs and the right click the cancel sound.
    EXPECT_EQ(m_heard->Cues(), (std::vector<int>{1, 3, 1, 3, 3}));
}

// The map screen beneath the menu, as in a game: a click that reaches it ends the test's loops.
class CScreenBeneath : public CWindow {
public:
    CScreenBeneath()
    {
        m_priority = 10;
        Place(Rect{0, 0, 1280, 800});
    }
    void OnEvent(ViewEvent& event) override
    {
        if (event.code == kEventClick || event.code == kEventRightClick) {
            ++clicks;
            host::PostQuitMessage(0);
        }
    }
    int clicks = 0;
};

TEST_F(FunctionMenuTest, AfterASubMenuTheMenuTakesTheClicksNotTheScreenBeneath)
{
    struct Case {
        const char* name;
        int (*script)(uint32_t now); // queues the sub-menu's road, returns the time after it
    };
    const Case cases[] = {
        {"help, back",
         [](uint32_t now) {
             ClickIn(294, 492, 37 + 110, 252 + 18, now + 100); // ヘルプ
             ClickIn(354, 252, 122 + 55, 183 + 18, now + 400); // its 戻る
             return int(now + 700);
         }},
        {"help, glossary, x, back",
         [](uint32_t now) {
             ClickIn(294, 492, 37 + 110, 252 + 18, now + 100);  // ヘルプ
             ClickIn(354, 252, 37 + 140, 52 + 18, now + 400);   // 用語辞典
             RightClick(1024, 376, now + 900);                  // leaves the help browser
             ClickIn(354, 252, 122 + 55, 183 + 18, now + 1300); // the help menu's 戻る
             return int(now + 1600);
         }},
        {"help, version, back",
         [](uint32_t now) {
             ClickIn(294, 492, 37 + 110, 252 + 18, now + 100);  // ヘルプ
             ClickIn(354, 252, 37 + 140, 132 + 18, now + 400);  // バージョン情報
             ClickIn(794, 382, 342 + 55, 313 + 18, now + 700);  // its 戻る
             ClickIn(354, 252, 122 + 55, 183 + 18, now + 1000); // the help menu's 戻る
             return int(now + 1300);
         }},
        {"records, right click",
         [](uint32_t now) {
             ClickIn(294, 492, 37 + 110, 212 + 18, now + 100); // 実績
             RightClick(354, 212, now + 400);
             return int(now + 700);
         }},
    };
    for (const Case& c : cases) {
        CScreenBeneath screen;
        screen.Open();
        const uint32_t after = uint32_t(c.script(host::TimeGetTime()));
        ClickIn(294, 492, 92 + 55, 423 + 18, after); // the menu's 戻る
        CTacKinouWin menu;
        menu.Setup(MenuSetup());
        EXPECT_EQ(menu.Run(), kKinouBack) << c.name;
        EXPECT_EQ(screen.clicks, 0) << c.name << ": the click fell through to the screen beneath";
        EXPECT_EQ(m_display->GetInputRoot(), nullptr) << c.name << ": the menu gives the input back";
        screen.Close();
        ResetModalLoops();
    }
}

TEST_F(FunctionMenuTest, TheGlossaryItemOpensTheHelpBrowserOverTheHelpMenu)
{
    static std::vector<int> s_dialogs;
    s_dialogs.clear();
    ScriptedUi().onPushDialog = [](int id) { s_dialogs.push_back(id); };
    const uint32_t now = host::TimeGetTime();
    ClickIn(294, 492, 37 + 110, 252 + 18, now + 100);  // ヘルプ
    ClickIn(354, 252, 37 + 140, 52 + 18, now + 400);   // 用語辞典
    RightClick(1024, 376, now + 900);                  // leaves the help browser
    ClickIn(354, 252, 122 + 55, 183 + 18, now + 1300); // the help menu's 戻る: it is up again
    ClickIn(294, 492, 92 + 55, 423 + 18, now + 1600);  // the menu's 戻る
    CTacKinouWin menu;
    menu.Setup(MenuSetup());
    EXPECT_EQ(menu.Run(), kKinouBack);
    EXPECT_EQ(s_dialogs, std::vector<int>{40}) << "the help browser's dialog id";
    EXPECT_EQ(m_heard->Cues(), (std::vector<int>{1, 1, 3, 3, 3}));
}

TEST_F(FunctionMenuTest, ARightClickClosesEachWindowWithItsOwnResult)
{
    struct Case {
        const char* name;
        int32_t (*run)();
        int32_t result;
        int w, h;
    };
    const Case cases[] = {
        {"menu",
         [] {
             CTacKinouWin w;
             w.Setup(MenuSetup());
             return w.Run();
         },
         kKinouBack, 294, 492},
        {"help",
         [] {
             CTacKinouSubWin_Help w;
             w.Setup(MenuSetup());
             return w.Run();
         },
         0, 354, 252},
        {"records",
         [] {
             CTacKinouSubWin_Record w;
             w.Setup(MenuSetup());
             return w.Run();
         },
         0, 354, 212},
        {"version",
         [] {
             CTacVersionInfo w;
             w.Setup(VersionInfoSetup{ovgl::GetRootAllocator(), nullptr, 0x1000, 0x80000});
             return w.Run();
         },
         0, 794, 382},
    };
    for (const Case& c : cases) {
        m_heard->Clear();
        RightClick(c.w, c.h, host::TimeGetTime() + 100);
        EXPECT_EQ(c.run(), c.result) << c.name;
        EXPECT_EQ(m_heard->Cues(), std::vector<int>{3}) << c.name;
    }
    // On the dimmed screen beside the window, which takes the input while it is up; a right click on
    // the page a second later ends the run should the one beside it be lost.
    for (const Case& c : cases) {
        m_heard->Clear();
        const uint32_t at = host::TimeGetTime() + 100;
        host::headless::PushMouse(WM_MOUSEMOVE, 6, 790, 0, at);
        host::headless::PushMouse(WM_LBUTTONDOWN, 6, 790, 0, at + 1);
        host::headless::PushMouse(WM_LBUTTONUP, 6, 790, 0, at + 3);
        host::headless::PushMouse(WM_RBUTTONDOWN, 6, 790, 0, at + 5);
        host::headless::PushMouse(WM_RBUTTONUP, 6, 790, 0, at + 7);
        RightClick(c.w, c.h, at + 1000);
        EXPECT_EQ(c.run(), c.result) << c.name << " outside";
        EXPECT_EQ(m_heard->Cues(), std::vector<int>{3}) << c.name << " outside";
        EXPECT_EQ(host::headless::PendingInputCount(), 3) << c.name << ": the right click beside it was lost";
        while (host::headless::PendingInputCount() > 0) {
            PumpMessages();
        }
    }
}

TEST_F(FunctionMenuTest, SpectatorModeTurnsOffSavePracticeAndDemoOnly)
{
    SetSpectatorMode(1);
    CTacKinouWin menu;
    menu.Setup(MenuSetup());
    menu.Open();
    ASSERT_TRUE(menu.IsOpen());
    const bool enabled[CTacKinouWin::kItemCount] = {false, true, true, false, true, true, true, false, true, true};
    for (int i = 0; i < CTacKinouWin::kItemCount; ++i) {
        ASSERT_NE(menu.m_buttons[i], nullptr) << i;
        EXPECT_EQ(menu.m_buttons[i]->HasFlags(ViewFlags::kEnabled), enabled[i]) << i;
    }
    menu.Close();
}

// Demo play chosen in the main screen's function menu: the player's other corps join his ruler's
// corps, the force goes to the computer, the recollections lose their player marks, spectator mode
// starts and the screen asks to be left.
TEST_F(FunctionMenuTest, DemoPlayFromTheMainScreenHandsThePlayersForceToTheComputer)
{
    GetKaisouDataTable()->GetKaisouData(5)->SetPlayerFlag();
    ASSERT_TRUE(GetKaisouDataTable()->GetKaisouData(5)->GetPlayerFlag());
    ASSERT_EQ(GetCity(2)->GetDistrictIndex(), 1);
    MainScreenHolder holder;
    ASSERT_TRUE(CreateMainScreenWindow(&holder, 0, 0, 1));
    CTacMainBase* screen = GetMainScreenWindow(&holder);
    ASSERT_NE(screen, nullptr);
    const uint32_t now = host::TimeGetTime();
    ClickIn(294, 492, 37 + 110, 332 + 18, now + 100); // デモプレイ
    host::headless::PushKey('Y', true, now + 600);    // its question
    host::headless::PushKey('Y', false, now + 604);
    screen->RunFunctionMenu();
    EXPECT_EQ(screen->m_leaveRequested, 1);
    EXPECT_EQ(IsSpectatorMode(), 1);
    EXPECT_FALSE(GetForce(fixture::kPlayerForce)->IsPlayer());
    EXPECT_EQ(GetCity(2)->GetDistrictIndex(), 0) << "corps 1 merged into the ruler's corps 0";
    EXPECT_EQ(GetCity(0)->GetDistrictIndex(), 0);
    EXPECT_FALSE(GetKaisouDataTable()->GetKaisouData(5)->GetPlayerFlag());
    DestroyMainScreenWindow(&holder);
}

// After the settings item the main screen's panels are drawn again, whether the screen mode was
// kept or changed (the menu then closes with 5).
TEST_F(FunctionMenuTest, TheSettingsRedrawThePanelsWhetherTheModeChangedOrNot)
{
    const DefaultFont font; // the figures leave pixels
    ASSERT_TRUE(font.Loaded()) << "build the data set first";
    struct Case {
        int settings;
        int result;
    };
    constexpr Case kCases[] = {{0, kKinouBack}, {2, kKinouScreenMode}};
    for (const Case& c : kCases) {
        MainScreenHolder holder;
        ASSERT_TRUE(CreateMainScreenWindow(&holder, 0, 0, 1));
        CTacMainBase* screen = GetMainScreenWindow(&holder);
        ASSERT_NE(screen, nullptr);
        const CQorvuSurface* bar = screen->m_panelSurfaces[0];
        ASSERT_NE(bar, nullptr);
        auto pixels = [bar] {
            return std::vector<uint32_t>(bar->Pixels(), bar->Pixels() + size_t(bar->Pitch()) * size_t(bar->Rows()));
        };
        const std::vector<uint32_t> before = pixels();
        GetDistrict(0)->SetGold(GetDistrict(0)->GetGold() + 11'111);
        ScriptedUi().settingsAnswers = {c.settings};
        ScriptedUi().chosenMode[0] = 0;
        ScriptedUi().chosenMode[1] = 1920;
        ScriptedUi().chosenMode[2] = 1200;
        ScriptedUi().chosenModePending = c.settings == 2 ? 1 : 0;
        const uint32_t now = host::TimeGetTime();
        ClickIn(294, 492, 37 + 110, 132 + 18, now + 100); // 環境設定
        if (c.result == kKinouBack) {
            RightClick(294, 492, now + 400);
        }
        CTacKinouWin menu;
        KinouWinSetup setup = MenuSetup();
        setup.screen = screen;
        menu.Setup(setup);
        EXPECT_EQ(menu.Run(), c.result) << c.settings;
        EXPECT_NE(pixels(), before) << c.settings << ": the gold on the bar";
        DestroyMainScreenWindow(&holder);
        ResetModalLoops();
    }
}

TEST_F(FunctionMenuTest, TheVersionWindowShowsTheProgramsVersionAndOpensBothPages)
{
    CTacVersionInfo window;
    window.Setup(VersionInfoSetup{ovgl::GetRootAllocator(), nullptr, 0x1000, 0x80000});
    window.Open();
    ASSERT_TRUE(window.IsOpen());
    EXPECT_STREQ(window.GetVersionText(), QORVU_PRODUCT_VERSION);
    ASSERT_NE(window.m_links[0], nullptr);
    ASSERT_NE(window.m_links[1], nullptr);
    EXPECT_STREQ(window.m_links[0]->m_text, "home.example/") << "each link shows the address it opens";
    EXPECT_STREQ(window.m_links[1]->m_text, "svc.example/");
    CQorvuScreenEffect& dim = GetTopScreen()->GetScreenEffect(0);
    EXPECT_EQ(dim.m_kind, 0);
    EXPECT_EQ(dim.m_targetLevel, 178);
    EXPECT_EQ(dim.m_duration, 1000u);
    window.Close();
    EXPECT_EQ(dim.m_targetLevel, 0) << "the screen comes back";
    EXPECT_EQ(window.m_surface, nullptr);

    // By mouse: both links, then Back; the window stays open over the links.
    const uint32_t now = host::TimeGetTime();
    ClickIn(794, 382, 425 + 150, 120 + 10, now + 100);
    ClickIn(794, 382, 425 + 150, 226 + 10, now + 300);
    ClickIn(794, 382, 342 + 55, 313 + 18, now + 500);
    EXPECT_EQ(window.Run(), 0);
    EXPECT_EQ(m_player->openedAddresses, (std::vector<std::string>{"https://home.example/", "https://svc.example/"}));
}

TEST(ReleaseWindowSurfaceTest, AWindowWithoutASurfaceIsLeftAlone)
{
    CQorvuSurface* none = nullptr;
    ReleaseWindowSurface(none);
    EXPECT_EQ(none, nullptr);
}

} // namespace
