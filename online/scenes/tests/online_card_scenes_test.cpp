// The rules of the deck editor, the card picker's filters, the ranking's pages, the record cards'
// medals and the one-time guides, without the service.
#include <cstring>
#include <vector>

#include "game/game.h"
#include "game/game_options.h"
#include "info/image_list_cards.h"
#include "online/scenes/online_deck_edit.h"
#include "online/scenes/online_guide.h"
#include "online/scenes/online_ranking_view.h"
#include "online/scenes/online_user_store.h"
#include "online/scenes/online_world_copy.h"
#include "online/scenes/tests/card_table_fixture.h"
#include "ui/sprite/sprite.h"
#include "ui/ui_hooks.h"

namespace {

// Costs 3, 3, 5, 2 and 9; masters 0 and 4 are the same officer.
const std::vector<TestMaster> kMasters = {
    {"あおい", 3, 70, 60, 50, 0, 2, 1000}, {"かえで", 3, 70, 80, 40, 1, 0, 1100}, {"さくら", 5, 50, 90, 95, 2, 1, 900},
    {"たちばな", 2, 90, 40, 60, 0, 3, 1300}, {"あおい", 9, 95, 95, 95, 1, 3, 2000},
};
constexpr int kPersons[5] = {401, 402, 403, 404, 401};

class DeckRulesTest : public CardTableTest {
protected:
    void SetUp() override
    {
        CardTableTest::SetUp();
        LoadMasters(kMasters);
        for (int i = 0; i < 5; ++i) {
            host::WriteLE16(GetNetCardTable()->GetNetCard(i)->GetRecord() + 4, uint16_t(kPersons[i]));
        }
        // User card k shows master k.
        LoadUserCards({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}});
    }
};

TEST_F(DeckRulesTest, TheFirstFailingRuleNamesTheDecideButtonsNarration)
{
    struct Case {
        int entryMode;
        std::vector<int32_t> slots;
        int message;
    } cases[] = {
        {0, {}, 6263},                   // from the match menu an empty deck cannot be saved
        {1, {}, 0},                      // from home it can
        {1, {0, 4}, 6266},               // two cards of one officer
        {1, {4, 2, 1, 3, 0}, 6266},      // the officer of card 4 again in the last slot
        {1, {4, 2, 1, 3}, 0},            // cost 19 of 30
        {0, {2, 1, 3}, 0},               // cost 10 of 30
    };
    for (const Case& c : cases) {
        COnlineSceneDeckEdit deck;
        deck.SetEntryMode(c.entryMode);
        for (size_t k = 0; k < c.slots.size(); ++k) {
            deck.m_scene.slotCards[k] = c.slots[k];
        }
        EXPECT_EQ(deck.ValidationMessage(), c.message) << "mode " << c.entryMode << ", " << c.slots.size() << " cards";
    }
}

TEST_F(DeckRulesTest, ADeckOverTheCostLimitCannotBeSavedAndOneAtTheLimitCan)
{
    // Four officers at 9 + 5 + 3 + 2 = 19 against limits of 18 and 19.
    COnlineSceneDeckEdit deck;
    deck.SetEntryMode(1);
    const int32_t slots[4] = {4, 2, 1, 3};
    std::memcpy(deck.m_scene.slotCards, slots, sizeof(slots));
    host::WriteLE32(GetNetConfig()->GetRecord(), 18);
    EXPECT_EQ(deck.ValidationMessage(), 6262) << "19 over 18";
    host::WriteLE32(GetNetConfig()->GetRecord(), 19);
    EXPECT_EQ(deck.ValidationMessage(), 0) << "at the limit";
}

TEST_F(DeckRulesTest, TheSavedDeckCarriesEachCardsKeyWordsAndZerosForEmptySlots)
{
    COnlineSceneDeckEdit deck;
    deck.m_scene.slotCards[0] = 3;
    deck.m_scene.slotCards[2] = 1;
    deck.m_scene.slotCards[5] = 999; // not a loaded card
    uint8_t block[48];
    deck.BuildSaveBlock(block);
    EXPECT_EQ(host::ReadLE32(block), 503u);
    EXPECT_EQ(host::ReadLE32(block + 4), 903u);
    EXPECT_EQ(host::ReadLE32(block + 8), 0u);
    EXPECT_EQ(host::ReadLE32(block + 16), 501u);
    EXPECT_EQ(host::ReadLE32(block + 20), 901u);
    EXPECT_EQ(host::ReadLE32(block + 40), 0u);
}

TEST(CardPickerTest, PullDownRowsMapToTheFiltersAndAllPutsTheCaptionBack)
{
    struct Case {
        int pullDown, row;
        PickerSettings expected;
    } cases[] = {
        {0, 3, {3, -1, -1, -1}},  {1, 1, {0, 10, -1, -1}}, {1, 10, {0, 1, -1, -1}}, {2, 1, {0, -1, 0, -1}},
        {2, 3, {0, -1, 2, -1}},   {3, 1, {0, -1, -1, 3}},  {3, 4, {0, -1, -1, 0}},  {1, -1, {0, -1, -1, -1}},
        {0, 7, {0, -1, -1, -1}},
    };
    for (const Case& c : cases) {
        CDeckEditSelectCardView picker;
        picker.ApplyPullDownRow(c.pullDown, c.row);
        const PickerSettings& s = picker.m_settings;
        EXPECT_EQ(s.sortKey, c.expected.sortKey) << c.pullDown << "/" << c.row;
        EXPECT_EQ(s.cost, c.expected.cost) << c.pullDown << "/" << c.row;
        EXPECT_EQ(s.heika, c.expected.heika) << c.pullDown << "/" << c.row;
        EXPECT_EQ(s.rarity, c.expected.rarity) << c.pullDown << "/" << c.row;
    }
    // "全て" takes a filter away again; a list closed without a row keeps it.
    CDeckEditSelectCardView picker;
    picker.ApplyPullDownRow(3, 2);
    picker.ApplyPullDownRow(3, -1);
    EXPECT_EQ(picker.m_settings.rarity, 2);
    picker.ApplyPullDownRow(3, 0);
    EXPECT_EQ(picker.m_settings.rarity, -1);
}

// Each request answers a page whose focus is the rank asked for, over the given total.
class PagedRanking : public COnlineSceneRankingView {
public:
    int RequestRanking(const uint8_t* block) override
    {
        const int32_t rank = int32_t(host::ReadLE32(block + 136));
        asked.push_back(rank);
        uint8_t head[64] = {};
        host::WriteLE32(head + 4, uint32_t(rank));
        host::WriteLE32(head + 16, total);
        LoadOnlineRanking(head, nullptr);
        return 1;
    }
    int IsCallPending() override { return 0; }
    uint32_t total = 0;
    std::vector<int32_t> asked;
};

TEST(RankingPagesTest, PageButtonsAskForTheRankOfTheirPage)
{
    struct Case {
        int32_t focus;
        uint32_t total;
        int button;
        int32_t asked;
    } cases[] = {
        {100, 500, COnlineSceneRankingView::kPrevious, 0},  {101, 500, COnlineSceneRankingView::kPrevious, 1},
        {9950, 10000, COnlineSceneRankingView::kNext, 9999}, {250, 10000, COnlineSceneRankingView::kNext, 350},
        {250, 10000, COnlineSceneRankingView::kFirst, 0},    {250, 10000, COnlineSceneRankingView::kLast, 9999},
    };
    for (const Case& c : cases) {
        PagedRanking view;
        view.total = c.total;
        ASSERT_EQ(view.LoadRankingPage(c.focus), 1);
        EXPECT_EQ(GetRankingFocusRank(), c.focus);
        view.MovePage(c.button);
        ASSERT_EQ(view.asked.size(), 2u);
        EXPECT_EQ(view.asked[1], c.asked) << "focus " << c.focus << " button " << c.button;
    }
    LoadOnlineRanking(std::vector<uint8_t>(64, 0).data(), nullptr);
    ResetRankingPosition();
}

TEST(RankingPagesTest, NoRankedUserMeansPageZeroOfZeroAndNoNextPage)
{
    PagedRanking view;
    view.total = 0;
    ASSERT_EQ(view.LoadRankingPage(-1), 1);
    EXPECT_EQ(view.asked[0], 0) << "a blank request";
    EXPECT_EQ(view.CurrentPage(), 0);
    EXPECT_EQ(view.LastPage(), 0);
    ResetRankingPosition();
    EXPECT_EQ(GetRankingFocusRank(), -1);
    EXPECT_EQ(GetRankingListPosition(), -1);
}

TEST(RecordCardTest, TheMedalFollowsTheRankComparedUnsigned)
{
    const int cases[][2] = {{0, 1722}, {1, 1722}, {2, 1723}, {3, 1724}, {4, 1725}, {57, 1725}, {99, 1725},
                            {100, 1726}, {150, 1726}, {-5, 1726}};
    for (const auto& c : cases) {
        EXPECT_EQ(CImageListRecordCardBtn::MedalOf(c[0]), c[1]) << "rank " << c[0];
    }
}

int s_guideSounds = 0;

TEST(OnlineGuideTest, TopicsNameTheirLinesAndAFlaggedTopicIsNotShownAgain)
{
    const int messages[kOnlineGuideTopics] = {6305, 6306, 6307, 6311, 6305, 6305, 6313, 6314, 6315};
    for (int topic = 0; topic < kOnlineGuideTopics; ++topic) {
        const OnlineGuideRow* rows = nullptr;
        ASSERT_EQ(GetOnlineGuideRows(topic, &rows), 1);
        EXPECT_EQ(rows[0].messageId, messages[topic]);
        EXPECT_EQ(rows[0].picture, -1);
    }
    const OnlineGuideRow* rows = nullptr;
    EXPECT_EQ(GetOnlineGuideRows(9, &rows), 0);
    ResetUiHooks();
    s_guideSounds = 0;
    GetUiHooks().playSoundById = [](int) { ++s_guideSounds; };
    GetGameOptions().SetDeckEditFlag(6);
    ShowOnlineGuideOnce(6);
    EXPECT_EQ(s_guideSounds, 0) << "flagged (even unsaved): no sound, no line";
    ResetUiHooks();
}

TEST(OnlineGuideTest, AnUnlinkedSpriteFadesOutAtOnce)
{
    CQorvuSprite sprite;
    FadeOutOverlaySprite(&sprite);
    EXPECT_EQ(sprite.GetManager(), nullptr);
    DestroyOverlaySprite(&sprite);
}

} // namespace
