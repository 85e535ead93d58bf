// The home scene: the own profile with its deck and the decide button's state, another user's
// read-only profile, where each menu leads, the practice question, and what the driver does with
// the scene's requests.
#include "online/scenes/online_user_view.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/game.h"
#include "game/game_options.h"
#include "host/bytes.h"
#include "host/headless/headless.h"
#include "online/scenes/online_guide.h"
#include "online/scenes/online_main_manager.h"
#include "online/scenes/online_ranking_view.h"
#include "online/scenes/online_user_deck_view.h"
#include "online/scenes/online_user_store.h"
#include "online/scenes/online_world_copy.h"
#include "online/scenes/qorvu_net.h"
#include "platform/callback_list.h"
#include "platform/frame_step.h"
#include "sound/tests/heard_sounds.h"
#include "ui/sprite/image_sprite.h"
#include "ui/sprite/screen_effect.h"
#include "ui/tests/clicking_player.h"
#include "ui/tests/display_fixture.h"
#include "ui/tests/scripted_ui_port.h"
#include "ui/view/modal_loop.h"
#include "ui/view/view_event.h"
#include "ui/widget/image_button.h"
#include "ui/widget/param_view.h"
#include "ui/widget/pull_down.h"

namespace {

// Any id will do that differs from the other user's 77: the home compares the entry's id with the
// own user's to choose between the two profiles.
constexpr uint32_t kOwnId = 4242;

// The scene with the service, the lists and the questions answered by the test.
class OfflineHome : public COnlineSceneUserView {
public:
    // 1 lets the home open; 0 is a failed request, after which the driver is aborted.
    int RequestUserData() override { return requestAnswer; }
    int ChooseMenuItem(int k, const char* const* texts, int count) override
    {
        opened.push_back(k);
        // Copies the pointers, not the characters, so the list is good only as long as the
        // caller's texts are.
        lastTexts.assign(texts, texts + count);
        return row;
    }
    int ChooseMenuRecord(int k, const PullDownItem* items, int count) override
    {
        opened.push_back(k);
        // The items are copied, so a test can still look at their enabled flags after the menu
        // call has returned.
        lastItems.assign(items, items + count);
        return row;
    }
    int AskYesNoText(const char* text) override
    {
        asked.emplace_back(text != nullptr ? text : "");
        return answer;
    }
    void ShowMessageText(const char* text) override { shown.emplace_back(text != nullptr ? text : ""); }
    // The guide's lines wait for a click: the test takes them as heard, and the guide is remembered.
    void ShowGuideOnce(int topic) override
    {
        // Setting the flag matters as much as noting the topic: the flag of topic 1 is also what
        // tells the home that the practice question was dealt with.
        guides.push_back(topic);
        GetGameOptions().SetDeckEditFlag(topic);
    }
    int requestAnswer = 1;
    // -1 is a list closed without a choice; a test sets a row before it opens a menu.
    int row = -1;
    int answer = 0;
    std::vector<int> opened, guides;
    std::vector<const char*> lastTexts;
    std::vector<PullDownItem> lastItems;
    std::vector<std::string> asked, shown;
};

// Masters 0-3 cost 3, 5, 10 and 12.
void LoadMasters()
{
    // Records of 79 bytes with the id at 0 and the cost as a single byte at 63.
    std::vector<uint8_t> masters(4 * 79, 0);
    const int costs[4] = {3, 5, 10, 12};
    for (int i = 0; i < 4; ++i) {
        host::WriteLE32(masters.data() + 79 * i, uint32_t(i));
        masters[79 * i + 63] = uint8_t(costs[i]);
    }
    // A failed assertion leaves only this function, so SetUp would carry on without the masters.
    ASSERT_TRUE(LoadOnlineWorldTable(OnlineWorldTable::kCardMaster, masters.data(), 4));
}

// Builds the 264-byte user record the home reads. Fields not written stay 0, and the tests rely on
// that: no reward is pending, no notice is due and the history row is disabled.
std::vector<uint8_t> MakeUser(uint32_t id, const char* name, std::initializer_list<int32_t> deck)
{
    std::vector<uint8_t> user(264, 0);
    // The terminator is not copied; the zero fill supplies it.
    std::memcpy(user.data(), name, std::strlen(name));
    host::WriteLE32(user.data() + kNetUserFame, 2750);
    host::WriteLE32(user.data() + kNetUserIdOffset, id);
    host::WriteLE16(user.data() + kNetUserCardsHeld, 12);
    host::WriteLE16(user.data() + kNetUserCardBox, 50);
    host::WriteLE16(user.data() + kNetUserActionPoints, 15);
    host::WriteLE16(user.data() + kNetUserMaxActionPoints, 30);
    int i = 0;
    for (int32_t card : deck) {
        // Slots are 4 bytes apart, and the loop does not check their number, so the caller must
        // pass at most kHomeDeckSlots cards.
        host::WriteLE32(user.data() + kNetUserDeck + 4 * i++, uint32_t(card));
    }
    // Empty slots need -1 written into them: left at zero they would mean card 0, which exists in
    // the masters, and a short deck would be filled up with it.
    for (; i < kHomeDeckSlots; ++i) {
        host::WriteLE32(user.data() + kNetUserDeck + 4 * i, 0xFFFFFFFFu);
    }
    return user;
}

// Gives each test a driver with the home on its stack and an own user with a deck that just fits
// the cost limit. The home itself is created by the test and opened through OpenHome.
class HomeSceneTest : public DisplayTest {
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        ResetModalLoops();
        InstallScriptedUiPort();
        ASSERT_NE(MakeDisplay(), nullptr);
        GetQorvuNet().SetUp(nullptr);
        InitUserDataStore(GetQorvuNet().Store());
        LoadMasters();
        uint8_t config[184] = {};
        host::WriteLE32(config, 18); // the deck's cost limit
        CopyOnlineWorldRecord(OnlineWorldRecord::kConfig, config);
        SetOwnUser({0, 1, 2});
        // The options are shared by the whole program, so they are saved before the flags below
        // are set and put back in TearDown.
        m_savedOptions = GetGameOptions();
        // The practice question was answered and the one-time guides seen (they wait for a click).
        for (int topic = 0; topic < kOnlineGuideTopics; ++topic) {
            GetGameOptions().SetDeckEditFlag(topic);
        }
        m_driver.Setup(MakeOnlineDriverSetup());
        m_driver.Open();
        m_driver.ReplaceTopScene(MakeSceneEntry(kSceneHome));
    }
    void TearDown() override
    {
        m_driver.Close();
        GetGameOptions() = m_savedOptions;
        // As long as the user record, so the same zeros also serve for the shorter config.
        const uint8_t zeros[264] = {};
        CopyOnlineWorldRecord(OnlineWorldRecord::kConfig, zeros);
        CopyOnlineWorldRecord(OnlineWorldRecord::kUser, zeros);
        CopyOnlineWorldRecord(OnlineWorldRecord::kUser2, zeros);
        LoadOnlineWorldTable(OnlineWorldTable::kCardMaster, nullptr, 0);
        InstallScriptedUiPort();
        ResetModalLoops();
        DisplayTest::TearDown();
    }
    static void SetOwnUser(std::initializer_list<int32_t> deck)
    {
        // The temporary record lives until the end of this statement, which covers the call that
        // copies it.
        CopyOnlineWorldRecord(OnlineWorldRecord::kUser, MakeUser(kOwnId, "蒼月会", deck).data());
    }
    // Puts the user id into the scene entry, on the driver's stack as well as in the home, and
    // opens the home. An id of 0 stands for the own user. The home is the caller's local object,
    // so CloseHome has to run before it goes out of scope.
    void OpenHome(OfflineHome& home, int32_t userId = 0)
    {
        OnlineSceneEntry entry = MakeSceneEntry(kSceneHome);
        entry.words[kSceneEntryUserWord] = userId;
        m_driver.ReplaceTopScene(entry);
        m_driver.m_currentScene = &home;
        home.Attach(MakeOnlineDriverSetup().allocator, &m_driver, entry);
        home.Open();
    }
    void CloseHome(OfflineHome& home)
    {
        home.Close();
        // The driver's pointer is plain and would otherwise outlive the home.
        m_driver.m_currentScene = nullptr;
    }
    // The decide button belongs to the driver, not to the home, so its state carries over from one
    // home to the next.
    CQorvuNarButton* Decide() { return m_driver.m_button[0]; }

    COnlineMainManager m_driver;
    GameOptionsRecord m_savedOptions;
};

} // namespace

TEST_F(HomeSceneTest, TheOwnHomeShowsItsProfileDeckMenusAndTheDecideButton)
{
    OfflineHome home;
    OpenHome(home, int32_t(kOwnId));
    ASSERT_NE(home.m_container, nullptr);
    EXPECT_EQ(home.IsOwnUserView(), 1) << "the own id in the entry is the own user";
    EXPECT_EQ(m_driver.GetTitlePicture(), 97);
    EXPECT_EQ(home.m_helpId, 399);
    EXPECT_STREQ(home.m_values.name, "蒼月会");
    EXPECT_EQ(home.m_values.actionPoints, 15);
    // Deck: three cards shown, three slots hidden.
    for (int i = 0; i < kHomeDeckSlots; ++i) {
        ASSERT_NE(home.m_deck[i], nullptr);
        EXPECT_EQ(home.m_deck[i]->IsVisible(), i < 3) << "slot " << i;
    }
    // The own deck sits at 121; on another user's profile it starts at 132.
    EXPECT_EQ(home.m_deck[0]->GetRect().y, 121);
    // Costs 3 + 5 + 10 = 18 are exactly the limit: the match menu can be opened.
    ASSERT_NE(Decide(), nullptr);
    EXPECT_TRUE(Decide()->HasFlags(ViewFlags::kEnabled));
    // The gauge shows half of its width; the fame frame belongs to other users.
    EXPECT_EQ(home.m_frames[COnlineSceneUserView::kFrameGauge]->GetRect().w, 138);
    EXPECT_TRUE(home.m_frames[COnlineSceneUserView::kFrameGauge]->IsVisible());
    EXPECT_FALSE(home.m_frames[COnlineSceneUserView::kFrameFame]->IsVisible());
    EXPECT_TRUE(home.m_labels[COnlineSceneUserView::kLabelPoints]->IsVisible());
    EXPECT_FALSE(home.m_labels[COnlineSceneUserView::kLabelFame]->IsVisible());
    EXPECT_EQ(home.m_cardCount->GetRect().x, 0) << "moved once its value was set";
    for (int k = 0; k < COnlineSceneUserView::kMenuCount; ++k) {
        ASSERT_NE(home.m_menu[k], nullptr);
        EXPECT_TRUE(home.m_menu[k]->IsVisible());
        // Four pixel-exact neighbours would hide a swapped pair, so each button is checked against
        // its own index: 240, 370, 500 and so on.
        EXPECT_EQ(home.m_menu[k]->GetRect().x, 240 + 130 * k);
    }
    // Hidden and shown again: what belongs to other users stays hidden.
    home.SetVisible(0);
    EXPECT_FALSE(home.m_deck[0]->IsVisible());
    home.SetVisible(1);
    EXPECT_TRUE(home.m_deck[0]->IsVisible());
    EXPECT_FALSE(home.m_deck[4]->IsVisible());
    EXPECT_FALSE(home.m_frames[COnlineSceneUserView::kFrameFame]->IsVisible());
    CloseHome(home);
    // Close clears the pointers to the container and the menus, so the home holds none to released
    // views.
    EXPECT_EQ(home.m_container, nullptr);
    EXPECT_EQ(home.m_menu[0], nullptr);
}

TEST_F(HomeSceneTest, TheDeckDecidesWhetherTheMatchMenuCanBeOpened)
{
    struct Case {
        std::initializer_list<int32_t> deck;
        int message; // 0: enabled
    };
    // With the limit at 18, cards 0, 1 and 2 cost 3 + 5 + 10 = 18 and pass, since the limit itself
    // is allowed. Cards 0, 1 and 3 cost 3 + 5 + 12 = 20 and do not. An empty deck has its own
    // message, and a single card is enough.
    const Case cases[] = {{{0, 1, 2}, 0}, {{0, 1, 3}, kMsgDeckOverCost}, {{}, kMsgDeckEmpty}, {{3}, 0}};
    for (const Case& c : cases) {
        // Every slot needs its -1 spelled out: elements without an initialiser become 0, which is
        // a real card.
        int32_t deck[kHomeDeckSlots] = {-1, -1, -1, -1, -1, -1};
        int i = 0;
        for (int32_t card : c.deck) {
            deck[i++] = card;
        }
        // The decision takes two steps: CheckHomeDeck sums up the deck, and HomeDecideMessage
        // turns the sum and the limit into a message, with 0 for an enabled button.
        EXPECT_EQ(HomeDecideMessage(CheckHomeDeck(deck), 18), c.message) << "deck of " << c.deck.size();
    }
    // A card without its master entry stops the count; the button keeps its state.
    const int32_t missing[kHomeDeckSlots] = {0, 9, 1, -1, -1, -1};
    EXPECT_EQ(CheckHomeDeck(missing).missingCard, 1);
    // On the scene: an empty deck disables the button with its narration.
    SetOwnUser({});
    OfflineHome home;
    OpenHome(home);
    EXPECT_FALSE(Decide()->HasFlags(ViewFlags::kEnabled));
    for (COnlineSceneUserDeckView* view : home.m_deck) {
        EXPECT_FALSE(view->IsVisible());
    }
    CloseHome(home);
    // On the scene: the card without its master entry (slot 1) stops the deck there: the card
    // after it stays hidden and the decide button keeps whatever state it had.
    SetOwnUser({0, 9, 1});
    OfflineHome broken;
    OpenHome(broken);
    EXPECT_TRUE(broken.m_deck[0]->IsVisible());
    EXPECT_FALSE(broken.m_deck[1]->IsVisible());
    EXPECT_FALSE(broken.m_deck[2]->IsVisible()) << "the slot after the missing card is left as it was";
    for (int state : {0, 1}) {
        // Both states are tried, since with one alone a redraw that always enabled or always
        // disabled the button could go unnoticed.
        Decide()->SetEnabled(state);
        broken.Redraw();
        EXPECT_EQ(Decide()->HasFlags(ViewFlags::kEnabled), state != 0);
    }
    CloseHome(broken);
    // A maximum of 0 divides as 1 (276 x current); the bar never runs past its back.
    const int32_t gauges[][3] = {{1, 0, 276}, {0, 0, 0},     {30, 0, 276},  {1, 1, 276},
                                 {0, 30, 0},  {15, 30, 138}, {40, 30, 276}, {-3, 30, 0}};
    for (const auto& g : gauges) {
        // 15 of 30 gives 276 * 15 / 30 = 138. 40 of 30 would give 368 and is cut to 276, and a
        // negative value gives 0. The match menu's gauge treats a maximum of 0 differently: it
        // stays empty there.
        EXPECT_EQ(HomeGaugeWidth(g[0], g[1]), g[2]) << g[0] << "/" << g[1];
    }
}

TEST_F(HomeSceneTest, EachMenuRowPushesItsSceneWithTheViewedUser)
{
    struct Case {
        int button, row;
        int32_t scene; // 0: nothing pushed
        int32_t userWord, deckFlag;
    };
    // The deck button leads on without a list, so its row of -1 does not matter, and it alone sets
    // the deck flag. The viewed user's id goes along only to the card list and the detail record;
    // the other scenes get 0.
    const Case cases[] = {
        {COnlineSceneUserView::kMenuDeck, -1, kSceneDeckEdit, 0, 1},
        {COnlineSceneUserView::kMenuCards, 0, kSceneCompose, 0, 0},
        {COnlineSceneUserView::kMenuCards, 1, kSceneUserCardList, int32_t(kOwnId), 0},
        {COnlineSceneUserView::kMenuCards, 2, kSceneCollection, 0, 0},
        {COnlineSceneUserView::kMenuCards, 3, kSceneCustomize, 0, 0},
        {COnlineSceneUserView::kMenuCards, -1, 0, 0, 0},
        {COnlineSceneUserView::kMenuInfo, 0, kSceneDetailRecord, int32_t(kOwnId), 0},
        {COnlineSceneUserView::kMenuInfo, 1, 0, 0, 0}, // no match yet: the history row is disabled
        {COnlineSceneUserView::kMenuInfo, 2, kSceneSecretPlanList, 0, 0},
        {COnlineSceneUserView::kMenuFunctions, 1, kSceneHelp, 0, 0},
    };
    for (const Case& c : cases) {
        OfflineHome home;
        OpenHome(home);
        home.row = c.row;
        // The depth is taken after opening, so a menu that pushes nothing must leave it unchanged.
        const int32_t top = m_driver.GetTop();
        home.OpenHomeMenu(c.button);
        if (c.scene == 0) {
            EXPECT_EQ(m_driver.GetTop(), top) << "button " << c.button << " row " << c.row;
        } else {
            EXPECT_EQ(m_driver.TopScene().SceneId(), c.scene) << "button " << c.button << " row " << c.row;
            EXPECT_EQ(m_driver.TopScene().UserId(), c.userWord);
            EXPECT_EQ(m_driver.TopScene().words[kSceneEntryDeckFlagWord], c.deckFlag);
            // Without this pop the next OpenHome would replace the pushed entry instead of the
            // home's, and the stack would grow with every such case.
            m_driver.PopScene();
        }
        CloseHome(home);
    }
    // The history row follows the user's flag.
    OfflineHome home;
    OpenHome(home);
    home.OpenHomeMenu(COnlineSceneUserView::kMenuInfo);
    // Asserted, not just expected, because the next lines index into the list.
    ASSERT_EQ(home.lastItems.size(), 3u);
    EXPECT_EQ(home.lastItems[1].enabled, 0);
    EXPECT_EQ(home.lastItems[0].enabled, 1);
    // The practice battle ends the scene without a push.
    home.row = 0;
    const int32_t top = m_driver.GetTop();
    // Row 0 of the functions menu only sets m_practiceRequested on the home; AfterHomeScene is
    // where the driver is told of such a request.
    home.OpenHomeMenu(COnlineSceneUserView::kMenuFunctions);
    EXPECT_EQ(home.m_practiceRequested, 1);
    EXPECT_EQ(m_driver.GetTop(), top);
    CloseHome(home);
}

TEST_F(HomeSceneTest, OpeningTheRankingMenuForgetsThePageLastLookedAtEvenWithoutAChoice)
{
    // The request is accepted and never pending, so LoadRankingPage finishes without the service.
    struct AnsweredRanking : COnlineSceneRankingView {
        int RequestRanking(const uint8_t*) override { return 1; }
        int IsCallPending() override { return 0; }
    } ranking;
    ASSERT_EQ(ranking.LoadRankingPage(250), 1);
    // Makes sure there is a remembered rank to lose; otherwise the -1 at the end would prove
    // nothing.
    ASSERT_NE(GetRankingFocusRank(), -1);
    OfflineHome home;
    OpenHome(home);
    // The list is closed without a choice, so the page must be forgotten when the menu opens and
    // not when a row is picked.
    home.row = -1;
    home.OpenHomeMenu(COnlineSceneUserView::kMenuRanking);
    EXPECT_EQ(GetRankingFocusRank(), -1);
    EXPECT_EQ(GetRankingListPosition(), -1);
    CloseHome(home);
}

TEST_F(HomeSceneTest, AnotherUsersProfileShowsTwoMenusInTheFirstPlacesAndNoDecideButton)
{
    // Another user's record lives in its own place, kUser2; the own user stays in kUser, and their
    // different ids tell the home which one to show.
    CopyOnlineWorldRecord(OnlineWorldRecord::kUser2, MakeUser(77, "白鷺党", {3}).data());
    OfflineHome home;
    OpenHome(home, 77);
    EXPECT_EQ(home.IsOwnUserView(), 0);
    EXPECT_EQ(m_driver.GetTitlePicture(), 98);
    EXPECT_EQ(home.m_helpId, 512);
    EXPECT_STREQ(home.m_values.name, "白鷺党");
    EXPECT_EQ(home.m_values.fame, 2750);
    // The decide bit is clear in the driver's frame, so the button is not merely disabled, as it
    // is for an empty deck.
    EXPECT_EQ((m_driver.GetFrameFlags() & COnlineMainManager::kDecideUsed), 0u);
    EXPECT_TRUE(home.m_frames[COnlineSceneUserView::kFrameFame]->IsVisible());
    EXPECT_FALSE(home.m_frames[COnlineSceneUserView::kFrameGauge]->IsVisible());
    EXPECT_EQ(home.m_deck[0]->GetRect().y, 132);
    EXPECT_TRUE(home.m_deck[0]->IsVisible());
    EXPECT_FALSE(home.m_menu[COnlineSceneUserView::kMenuDeck]->IsVisible());
    EXPECT_FALSE(home.m_menu[COnlineSceneUserView::kMenuRanking]->IsVisible());
    // The two menus left move up into the first places, 240 and 240 + 130 = 370, whatever their
    // index.
    EXPECT_EQ(home.m_menu[COnlineSceneUserView::kMenuCards]->GetRect().x, 240);
    EXPECT_EQ(home.m_menu[COnlineSceneUserView::kMenuInfo]->GetRect().x, 370);
    // Its menus name that user; the hidden ones do nothing.
    home.row = 0;
    // Row 0 is the card list here, whereas in the own home it is the compose scene and the card
    // list is row 1. Row numbers count within the list that is offered.
    home.OpenHomeMenu(COnlineSceneUserView::kMenuCards);
    EXPECT_EQ(m_driver.TopScene().SceneId(), kSceneUserCardList);
    EXPECT_EQ(m_driver.TopScene().UserId(), 77);
    m_driver.PopScene();
    const int32_t top = m_driver.GetTop();
    // In the own home this button with row 0 asks for the practice battle, so the unchanged state
    // below shows that the hidden menu was refused.
    home.OpenHomeMenu(COnlineSceneUserView::kMenuFunctions);
    EXPECT_EQ(m_driver.GetTop(), top);
    EXPECT_EQ(home.m_practiceRequested, 0);
    CloseHome(home);
}

TEST_F(HomeSceneTest, TheFirstDecideAsksAboutPracticeAndTheSecondOpensTheMatchMenu)
{
    // SetUp marks the practice question as answered. The saved options are put back and the flag
    // byte cleared, so this home meets a player who was never asked.
    GetGameOptions() = m_savedOptions;
    GetGameOptions().Bytes()[kOptDeckEditFlags] = 0;
    OfflineHome home;
    OpenHome(home);
    const int32_t top = m_driver.GetTop();
    home.answer = 0;
    home.OnDecide();
    EXPECT_EQ(home.asked.size(), 1u) << "asked once";
    EXPECT_EQ(m_driver.GetTop(), top) << "no: the scene stays";
    // A no is remembered too, which is why the second press goes on without asking.
    EXPECT_EQ(GetGameOptions().IsDeckEditFlagSet(1), 1);
    home.OnDecide();
    EXPECT_EQ(home.asked.size(), 1u);
    EXPECT_EQ(m_driver.TopScene().SceneId(), kSceneMatchMenu);
    m_driver.PopScene();
    CloseHome(home);
    // Yes at the first press: the practice battle.
    GetGameOptions().Bytes()[kOptDeckEditFlags] = 0;
    OfflineHome again;
    OpenHome(again);
    // Must be set before the press, since the question is answered inside OnDecide.
    again.answer = 1;
    again.OnDecide();
    EXPECT_EQ(again.m_practiceRequested, 1);
    // Exactly one entry: the guide is shown once and no other topic comes with it.
    EXPECT_EQ(again.guides, std::vector<int>{1}) << "the practice battle's guide";
    EXPECT_EQ(GetGameOptions().IsDeckEditFlagSet(1), 1) << "the guide remembers the question";
    // Back leaves the home's entry.
    again.OnBack();
    // The home was the only entry, so going back leaves the end scene on top.
    EXPECT_EQ(m_driver.TopScene().SceneId(), kSceneEnd);
    CloseHome(again);
}

TEST_F(HomeSceneTest, AFailedRequestAbortsTheDriver)
{
    OfflineHome home;
    // Has to be set before OpenHome, because the request is made while the home opens.
    home.requestAnswer = 0;
    OpenHome(home);
    EXPECT_EQ(m_driver.IsAborted(), 1);
    CloseHome(home);
}

// The notice count is told (sound 14 and message 6302) only when the second counter is below the
// first and the first is at most 50; after a match from the match end block, else from the user.
TEST_F(HomeSceneTest, TheNoticeCountIsToldOnlyWhenItFellAndIsFiftyAtMost)
{
    InstallClickingPlayer(); // the message waits for a click
    CHeardSounds heard(QV_DATA_DIR);
    // One row gives the two counters, which block they are read from, and whether the player is
    // told.
    struct Case {
        uint32_t first, second;
        int afterMatch;
        bool told;
    };
    // 3 and 2 is a fall and is told; 3 and 3 or 2 and 3 are not. 50 still counts and 51 no longer
    // does. The last row has nothing to tell in the match end block, although the user's counters
    // would.
    constexpr Case kCases[] = {
        {3, 2, 0, true},  {3, 3, 0, false},  {2, 3, 0, false},
        {50, 0, 0, true}, {51, 0, 0, false}, {3, 2, 1, true}, // from the match end block
        {0, 0, 1, false},
    };
    for (const Case& c : kCases) {
        std::vector<uint8_t> user = MakeUser(kOwnId, "蒼月会", {0});
        uint8_t* end = GetQorvuNet().Store()->matchEnd;
        // The size is taken from the store's member; sizeof(end) would give the size of a pointer
        // and clear only a few bytes.
        std::memset(end, 0, sizeof(GetQorvuNet().Store()->matchEnd));
        // The two counters lie next to each other as 32-bit values in either block, so one pointer
        // serves both sources.
        uint8_t* counters = c.afterMatch != 0 ? end + kMatchEndNoticeFirst : user.data() + kNetUserNoticeFirst;
        host::WriteLE32(counters, c.first);
        host::WriteLE32(counters + 4, c.second);
        if (c.afterMatch != 0) {
            // The user's second counter stays 0, so 9 against 0 would be told if the wrong block
            // were read.
            host::WriteLE32(user.data() + kNetUserNoticeFirst, 9); // the user's would be told
        }
        CopyOnlineWorldRecord(OnlineWorldRecord::kUser, user.data());
        // Sounds of the previous row must go first, or its cue 14 would be counted again.
        heard.Clear();
        m_driver.ShowOnlineNotices(c.afterMatch);
        const std::vector<int> sounds = heard.Cues();
        EXPECT_EQ(std::count(sounds.begin(), sounds.end(), 14), c.told ? 1 : 0)
            << c.first << " " << c.second << " " << c.afterMatch;
        EXPECT_EQ(sounds.empty(), !c.told) << "nothing else is shown";
    }
}

TEST_F(HomeSceneTest, TheDriverTurnsAPendingRewardIntoTheNewCardOrTheFullBox)
{
    struct Case {
        int held, box, first, second, anniversary;
        int32_t scene;
    };
    // Having room decides the scene: 49 of 50 leads to the new card and 50 of 50 to the full box.
    // With room left, the new card comes for each combination of flags tried, the anniversary
    // included.
    const Case cases[] = {{49, 50, 0, 0, 0, kSceneNewCard},
                          {50, 50, 1, 0, 0, kSceneCardBoxFull},
                          {3, 50, 1, 1, 0, kSceneNewCard},
                          {3, 50, 0, 0, 1, kSceneNewCard}};
    for (const Case& c : cases) {
        std::vector<uint8_t> user = MakeUser(kOwnId, "蒼月会", {0});
        host::WriteLE16(user.data() + kNetUserCardsHeld, uint16_t(c.held));
        host::WriteLE16(user.data() + kNetUserCardBox, uint16_t(c.box));
        user[kNetUserFirstCardFlag] = uint8_t(c.first);
        user[kNetUserSecondCardFlag] = uint8_t(c.second);
        user[kNetUserAnniversaryFlag] = uint8_t(c.anniversary);
        CopyOnlineWorldRecord(OnlineWorldRecord::kUser, user.data());
        // The previous row left its result on top, so the home is put back before the driver is
        // asked again.
        m_driver.ReplaceTopScene(MakeSceneEntry(kSceneHome));
        m_driver.AfterHomeScene(0, 1);
        EXPECT_EQ(m_driver.TopScene().SceneId(), c.scene) << c.held << "/" << c.box;
    }
    m_driver.ReplaceTopScene(MakeSceneEntry(kSceneHome));
    // The second argument is the reward request and the first the practice request; with both 0
    // the stack stays as it is.
    m_driver.AfterHomeScene(0, 0);
    EXPECT_EQ(m_driver.TopScene().SceneId(), kSceneHome) << "nothing asked: the home stays";
    m_driver.AfterHomeScene(1, 0);
    EXPECT_EQ(m_driver.GetResult(), kStartPractice);
}

// The home's own run: the first entry lifts the black cover, and leaving fades to black, each
// waiting until the cover has got there (a quit alone cuts a wait short).
TEST_F(HomeSceneTest, TheFirstEntryLiftsTheCoverAndLeavingDarkensItBeforeGoingOn)
{
    // Ends the home's modal loop on its first frame and notes how dark the cover is at that
    // moment. That level shows whether the home waited for the cover before its loop began.
    class LeaveAtOnce : public CCallbackBase {
    public:
        void OnFrame() override
        {
            // The callback also runs in frames outside a modal loop, such as the waits for the
            // cover, and must not end anything there. The second condition lets it act once per
            // run.
            if (GetModalLoopState().depth > 0 && levelInLoop < 0) {
                levelInLoop = OnlineCoverEffect()->m_level;
                EndModalLoop();
            }
        }
        // -1 is no level the cover is expected to have, so it can mean that no loop was seen yet.
        int levelInLoop = -1;
    };
    CQorvuScreenEffect* cover = OnlineCoverEffect();
    ASSERT_NE(cover, nullptr);
    cover->Begin(0, 0x0FFFFFFF, 255, 0); // as the first entry covers the screen
    // The level is read only after a frame has been stepped, here and after each End below.
    FrameStep();
    ASSERT_EQ(cover->m_level, 255);
    host::headless::SetIdleClockStep(16); // a frame's time, as the game's own runs step it
    CreateCallbackList();
    LeaveAtOnce leave;
    // The list keeps a pointer to a local object, so the callback is unregistered before the test
    // returns.
    RegisterCallback(GetCallbackList(), &leave);
    OfflineHome home;
    OnlineSceneEntry entry = MakeSceneEntry(kSceneHome);
    // The mode decides whether the home has a cover to lift, so it is set before Run.
    m_driver.SetMode(kEnterFirst);
    m_driver.m_currentScene = &home;
    home.Attach(MakeOnlineDriverSetup().allocator, &m_driver, entry);
    // Run is used instead of OpenHome because the waits around the modal loop are the subject
    // here.
    home.Run();
    EXPECT_EQ(leave.levelInLoop, 0) << "the home opens on a lifted cover";
    EXPECT_EQ(cover->m_level, 255) << "left on black";
    // Back from a practice battle the home opens uncovered; leaving still fades all the way.
    cover->End(0, 1);
    FrameStep();
    ASSERT_EQ(cover->m_level, 0);
    // Arms the callback again. With the 0 of the first run still in place it would never end the
    // second loop, and Run would not return.
    leave.levelInLoop = -1;
    m_driver.SetMode(kEnterAfterPractice);
    OfflineHome again;
    m_driver.m_currentScene = &again;
    again.Attach(MakeOnlineDriverSetup().allocator, &m_driver, entry);
    again.Run();
    EXPECT_EQ(leave.levelInLoop, 0);
    EXPECT_EQ(cover->m_level, 255) << "left on black";
    // Both homes are locals that are gone when TearDown closes the driver.
    m_driver.m_currentScene = nullptr;
    UnregisterCallback(&leave, GetCallbackList());
    // The clock step and the cover are shared with other tests, so the step goes back to 1 and the
    // cover is lifted.
    host::headless::SetIdleClockStep(1);
    cover->End(0, 1);
    FrameStep();
}
