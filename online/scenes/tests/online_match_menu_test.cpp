// The match menu: which buttons take the player where, the action-point gauge and the card-box
// question before a user match; and the connecting picture's frames and its one-at-a-time life.
#include "online/scenes/online_match_menu.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "blit/surface.h"
#include "host/bytes.h"
#include "online/scenes/online_connect_anime.h"
#include "online/scenes/online_main_manager.h"
#include "online/scenes/online_user_store.h"
#include "online/scenes/online_world_copy.h"
#include "online/scenes/qorvu_net.h"
#include "online/scenes/scene_parts.h"
#include "ui/sprite/image_sprite.h"
#include "ui/sprite/sprite_screen.h"
#include "ui/tests/display_fixture.h"
#include "ui/tests/scripted_ui_port.h"
#include "ui/view/display_manager.h"
#include "ui/view/modal_loop.h"
#include "ui/view/view_event.h"
#include "ui/view/view_objects.h"
#include "ui/widget/image_button.h"

namespace {

// The menu with the card-box question answered by the test.
class AnsweredMenu : public COnlineMatchMenu {
public:
    // Stands in for the modal question: it notes the text and returns the preset answer at once,
    // so no test waits for a player. A null text is noted as an empty string, because building a
    // std::string from null is undefined.
    int AskYesNoText(const char* text) override
    {
        asked.emplace_back(text != nullptr ? text : "");
        return answer;
    }
    // 0 is no and 1 is yes; a test that wants yes must set it before it clicks.
    int answer = 0;
    std::vector<std::string> asked;
};

// Keeps a driver whose stack holds the home with the match menu on top. The menu under test is a
// local object of each test, attached to that driver by OpenMenu.
class MatchMenuTest : public DisplayTest {
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        ResetModalLoops();
        InstallScriptedUiPort();
        ASSERT_NE(MakeDisplay(), nullptr);
        GetQorvuNet().SetUp(nullptr);
        InitUserDataStore(GetQorvuNet().Store());
        m_driver.Setup(MakeOnlineDriverSetup());
        m_driver.Open();
        // The home must lie under the menu's entry: the back test pops one entry and expects to
        // land on it.
        m_driver.ReplaceTopScene(MakeSceneEntry(kSceneHome));
        m_driver.PushScene(MakeSceneEntry(kSceneMatchMenu));
    }
    void TearDown() override
    {
        m_driver.Close();
        // One block serves both records: SetFigures hands over 184 bytes for the config and 264
        // for the user, so 264 zeros cover the longer one.
        const uint8_t zeros[264] = {};
        CopyOnlineWorldRecord(OnlineWorldRecord::kConfig, zeros);
        CopyOnlineWorldRecord(OnlineWorldRecord::kUser, zeros);
        ClearBlock528(GetQorvuNet().Store()->matchMenu);
        InstallScriptedUiPort();
        ResetModalLoops();
        DisplayTest::TearDown();
    }
    // Points and maximum of the match-menu block, the cards held and the card box, the user match's cost.
    static void SetFigures(int points, int maximum, int held, int box, int cost)
    {
        // The block is packed: points at 0, maximum at 2, text from 4, cards held at 517. The text
        // with its terminator must therefore stay within 513 bytes, and the odd offset 517 is
        // written bytewise through WriteLE16.
        uint8_t* block = GetQorvuNet().Store()->matchMenu;
        host::WriteLE16(block, uint16_t(points));
        host::WriteLE16(block + 2, uint16_t(maximum));
        std::strcpy(reinterpret_cast<char*>(block + 4), "本日の対戦");
        host::WriteLE16(block + 517, uint16_t(held));
        uint8_t config[184] = {};
        host::WriteLE32(config + 4, uint32_t(cost));
        // The whole record is replaced, so fields other than the cost are zero after this call;
        // the user record below is treated the same way.
        CopyOnlineWorldRecord(OnlineWorldRecord::kConfig, config);
        uint8_t user[264] = {};
        host::WriteLE16(user + 166, uint16_t(box));
        CopyOnlineWorldRecord(OnlineWorldRecord::kUser, user);
    }
    // Attaches the menu to the entry on top of the stack and makes it the driver's current scene
    // before opening it. The driver keeps a plain pointer to the caller's local menu, so the
    // caller must close the menu and clear m_currentScene before the menu goes out of scope.
    void OpenMenu(AnsweredMenu& menu)
    {
        menu.Attach(m_driver.m_setup.allocator, &m_driver, m_driver.TopScene());
        m_driver.m_currentScene = &menu;
        menu.Open();
    }
    // Hands the click straight to the menu under the button's id. The button widget is bypassed,
    // so for a disabled button the menu itself has to refuse.
    static void Click(COnlineMatchMenu& menu, int button)
    {
        ViewEvent event{kEventClick, menu.ButtonId(button)};
        menu.OnEvent(event);
    }

    COnlineMainManager m_driver;
};

TEST_F(MatchMenuTest, TheUserMatchIsOpenWhileThePointsCoverItsCostAndTheComputerMatchAlways)
{
    struct Case {
        int points, cost;
        bool userMatch;
    };
    // Points equal to the cost are enough (10 of 10), one fewer is not (9 of 10), and a cost of 0
    // is covered even by 0 points.
    const Case cases[] = {{10, 10, true}, {9, 10, false}, {0, 0, true}, {0, 5, false}, {60, 5, true}};
    for (const Case& c : cases) {
        // With 0 cards held in a box of 100 the card-box question cannot come up, so the choice
        // depends on points and cost alone.
        SetFigures(c.points, 60, 0, 100, c.cost);
        AnsweredMenu menu;
        OpenMenu(menu);
        ASSERT_NE(menu.m_buttons[0], nullptr);
        ASSERT_NE(menu.m_buttons[1], nullptr);
        EXPECT_EQ(CanAffordUserMatch(), c.userMatch ? 1 : 0) << c.points << " of " << c.cost;
        EXPECT_EQ(menu.m_buttons[0]->HasFlags(ViewFlags::kEnabled), c.userMatch) << c.points << " of " << c.cost;
        EXPECT_TRUE(menu.m_buttons[1]->HasFlags(ViewFlags::kEnabled)) << "the computer match is free";
        EXPECT_STREQ(menu.m_buttons[0]->m_narration, "");
        if (!c.userMatch) {
            // The temporary string lives until the comparison is done, so its c_str() stays valid
            // for it.
            EXPECT_STREQ(menu.m_buttons[0]->m_disabledNarration, std::string(SceneMessageText(6257)).c_str());
        }
        // A disabled button's click does nothing.
        Click(menu, 0);
        EXPECT_EQ(menu.GetChoice(), c.userMatch ? COnlineMatchMenu::kChoiceUserMatch : COnlineMatchMenu::kChoiceNone);
        menu.Close();
        m_driver.m_currentScene = nullptr;
    }
}

TEST_F(MatchMenuTest, OpeningSetsTheFrameAndTheComputerButtonChoosesTheComputerMatch)
{
    // With 0 points against a cost of 10 the user match is closed, which shows that the computer
    // match needs no points.
    SetFigures(0, 60, 0, 100, 10);
    AnsweredMenu menu;
    OpenMenu(menu);
    EXPECT_EQ(menu.m_helpId, 507);
    EXPECT_EQ(m_driver.GetTitlePicture(), 97 + 14);
    EXPECT_FALSE(m_driver.m_button[0]->TakesInput()) << "no decide button";
    EXPECT_TRUE(m_driver.m_button[1]->TakesInput()) << "back button";
    EXPECT_EQ(menu.GetRect().w, 1024);
    EXPECT_EQ(menu.GetRect().h, 428);
    for (CImageSprite* picture : menu.m_pictures) {
        EXPECT_NE(picture, nullptr);
    }
    EXPECT_NE(menu.m_label, nullptr);
    // Set to a value the click does not produce, so the 1 read afterwards can only have come from
    // the click ending the loop.
    GetModalLoopState().modalResult = -1;
    Click(menu, 1);
    EXPECT_EQ(menu.GetChoice(), COnlineMatchMenu::kChoiceCpuMatch);
    EXPECT_EQ(GetModalLoopState().modalResult, 1);
    EXPECT_TRUE(menu.asked.empty()) << "the card box is asked about only for a user match";
    menu.Close();
    // Close also clears the menu's pointers, so nothing in it refers to released views afterwards.
    EXPECT_EQ(menu.m_container, nullptr);
    for (CImageSprite* picture : menu.m_pictures) {
        EXPECT_EQ(picture, nullptr);
    }
    m_driver.m_currentScene = nullptr;
}

TEST_F(MatchMenuTest, TheGaugeShowsTheShareOfPointsLeftAndIsEmptyForAMaximumOfZero)
{
    // The full bar is 276 wide and the share is cut from it: 276 * 30 / 60 = 138.
    EXPECT_EQ(MatchMenuGaugeWidth(30, 60), 138);
    EXPECT_EQ(MatchMenuGaugeWidth(60, 60), 276);
    EXPECT_EQ(MatchMenuGaugeWidth(0, 60), 0);
    EXPECT_EQ(MatchMenuGaugeWidth(5, 0), 0) << "a maximum of 0 draws an empty gauge";
    // Unbounded, this would be 276 * 90 / 60 = 414; the result is held at 276.
    EXPECT_EQ(MatchMenuGaugeWidth(90, 60), 276) << "points above the maximum fill it, no more";
    for (int maximum : {60, 0}) {
        SetFigures(30, maximum, 0, 100, 10);
        AnsweredMenu menu;
        OpenMenu(menu);
        ASSERT_NE(menu.m_pictures[5], nullptr);
        // Picture 5 is the gauge. For a maximum of 0 its height collapses along with its width, so
        // the rectangle is empty in both directions.
        EXPECT_EQ(menu.m_pictures[5]->GetRect().w, maximum != 0 ? 138 : 0);
        EXPECT_EQ(menu.m_pictures[5]->GetRect().h, maximum != 0 ? 402 : 0);
        EXPECT_EQ(GetMatchMenuActionPoints(), 30);
        EXPECT_STREQ(GetMatchMenuText(), "本日の対戦");
        menu.Close();
        m_driver.m_currentScene = nullptr;
    }
}

TEST_F(MatchMenuTest, AFullCardBoxAsksBeforeTheUserMatchAndNoKeepsTheMenuOpen)
{
    struct Case {
        int held, box, answer;
        bool asked;
        int choice;
    };
    // The box counts as full from held == box on: 99 of 100 goes straight to the match, while 100
    // and 120 of 100 ask first. Only a yes then sets the choice.
    const Case cases[] = {
        {99, 100, 0, false, COnlineMatchMenu::kChoiceUserMatch},
        {100, 100, 0, true, COnlineMatchMenu::kChoiceNone},
        {100, 100, 1, true, COnlineMatchMenu::kChoiceUserMatch},
        {120, 100, 1, true, COnlineMatchMenu::kChoiceUserMatch},
    };
    for (const Case& c : cases) {
        // 20 points against a cost of 10 keep the user match affordable, so only the card box can
        // hold it back.
        SetFigures(20, 60, c.held, c.box, 10);
        EXPECT_EQ(IsOfficerCardBoxFull(), c.held >= c.box ? 1 : 0);
        AnsweredMenu menu;
        menu.answer = c.answer;
        OpenMenu(menu);
        GetModalLoopState().modalResult = -1;
        Click(menu, 0);
        EXPECT_EQ(menu.asked.size(), c.asked ? 1u : 0u) << c.held;
        EXPECT_EQ(menu.GetChoice(), c.choice) << c.held << " answer " << c.answer;
        // After a no the result is still the -1 set above: the modal loop was not ended and the
        // menu stays up.
        EXPECT_EQ(GetModalLoopState().modalResult, c.choice == COnlineMatchMenu::kChoiceNone ? -1 : 1);
        menu.Close();
        m_driver.m_currentScene = nullptr;
    }
}

TEST_F(MatchMenuTest, BackPopsTheMenusSceneOnceAndChoosesNothing)
{
    SetFigures(20, 60, 0, 100, 10);
    AnsweredMenu menu;
    OpenMenu(menu);
    const int top = m_driver.GetTop();
    // Only the driver's entry is popped here; the menu object stays open until the Close below.
    menu.OnBack();
    EXPECT_EQ(m_driver.GetTop(), top - 1);
    EXPECT_EQ(m_driver.TopScene().SceneId(), kSceneHome);
    EXPECT_EQ(menu.GetChoice(), COnlineMatchMenu::kChoiceNone);
    menu.Close();
    m_driver.m_currentScene = nullptr;
}

// The frame is (clock * 30 / 1000) % 36 / 3, giving twelve frames in 1200 ms. At 1199 ms that is
// 35 / 3 = 11, and at 1200 ms 36 % 36 starts over at 0. The last case needs a 64-bit product: it
// gives frame 4, whereas a product wrapped to 32 bits would give 7.
TEST(ConnectAnimeTest, TheFrameFollowsTheClockAHundredMillisecondsAFrame)
{
    const struct {
        uint32_t clock;
        int frame;
    } cases[] = {{0, 0},     {99, 0},    {100, 1},
                 {1199, 11}, {1200, 0},  {2400, 0},
                 {2500, 1},  {3499, 10}, {0xFFFFFFFFu, int((uint64_t(0xFFFFFFFFu) * 30 / 1000) % 36 / 3)}};
    for (const auto& c : cases) {
        EXPECT_EQ(ConnectAnimeFrameAt(c.clock), c.frame) << c.clock;
    }
}

// The picture is reached through free functions and outlives a test body, so TearDown hides it
// while the display still exists.
class ConnectAnimeShowTest : public DisplayTest {
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        ASSERT_NE(MakeDisplay(), nullptr);
    }
    void TearDown() override
    {
        HideConnectAnime();
        DisplayTest::TearDown();
    }
};

TEST_F(ConnectAnimeShowTest, OneIsShownAtATimeAndHideAndStepWithoutOneDoNothing)
{
    HideConnectAnime();
    StepConnectAnime(0);
    EXPECT_EQ(GetConnectAnime(), nullptr);
    ConnectAnimeRequest request;
    InitConnectAnimeRequest(&request);
    // The picture is 200 by 200, so half of what the screen has left over on each axis centres it.
    EXPECT_EQ(request.x, (ScreenWidth() - 200) / 2);
    EXPECT_EQ(request.y, (ScreenHeight() - 200) / 2);
    ShowConnectAnime(request);
    COnlineConnectAnime* shown = GetConnectAnime();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->GetRect().w, 200);
    ASSERT_NE(shown->m_surface, nullptr);
    EXPECT_GE(shown->m_frame, 0);
    ShowConnectAnime(request);
    // The same pointer shows that the first picture was kept and not replaced by a new one.
    EXPECT_EQ(GetConnectAnime(), shown) << "a second show is ignored";
    StepConnectAnime(0);
    // Only the range 0 to 11 is checked, not a certain frame.
    EXPECT_LT(shown->m_frame, 12);
    HideConnectAnime();
    EXPECT_EQ(GetConnectAnime(), nullptr);
    HideConnectAnime();
}

TEST_F(ConnectAnimeShowTest, ThePictureIsDrawnWhereTheRequestPlacesIt)
{
    ConnectAnimeRequest request;
    InitConnectAnimeRequest(&request);
    ShowConnectAnime(request);
    COnlineConnectAnime* shown = GetConnectAnime();
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(shown->m_surface, nullptr);
    // Opaque, with red, green and blue all different and far from black, so neither the cleared
    // background nor swapped channels could pass for it.
    constexpr uint32_t kMark = 0xFF20C040u;
    // Painting over the whole surface makes the test independent of which frame is showing.
    shown->m_surface->FillRect(Rect{0, 0, 200, 200}, 0, kMark);
    CQorvuSurface* back = GetDisplayManager()->GetBackBuffer();
    ASSERT_NE(back, nullptr);
    // The back buffer is cleared to black first, so a pixel with the mark can only come from
    // DrawSprites.
    back->FillRect(Rect{0, 0, back->Width(), back->Height()}, 0, 0xFF000000u);
    GetTopScreen()->DrawSprites();
    // The blend rounds each channel by a step at most.
    const auto marked = [&](int x, int y) {
        // The product indexes 32-bit pixels, so Pitch is a count of pixels here, not of bytes.
        const uint32_t p = back->Pixels()[y * back->Pitch() + x];
        for (int shift = 0; shift < 32; shift += 8) {
            // The subtraction is done on signed ints, so a channel that is slightly too dark gives
            // a small negative number and not a huge one.
            const int d = int((p >> shift) & 0xFF) - int((kMark >> shift) & 0xFF);
            if (d < -2 || d > 2) {
                return false;
            }
        }
        return true;
    };
    // Centred on the screen: its corners and middle, and nothing just outside it.
    EXPECT_TRUE(marked(request.x, request.y));
    // 199 is the last column and row of the picture; 200, tested below, is the first outside it.
    EXPECT_TRUE(marked(request.x + 199, request.y + 199));
    EXPECT_TRUE(marked(request.x + 100, request.y + 100));
    EXPECT_FALSE(marked(request.x + 200, request.y + 200));
    EXPECT_FALSE(marked(request.x - 1, request.y));
}

} // namespace
