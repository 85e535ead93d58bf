// The card album: its sets and pages over the master table, which places show a card and the
// details opened over the obtained cards only.
#include "online/scenes/online_collection_view.h"

#include <vector>

#include <gtest/gtest.h>

#include "host/bytes.h"
#include "info/pick_state.h"
#include "online/scenes/online_main_manager.h"
#include "online/scenes/online_world_copy.h"
#include "ui/sprite/image_sprite.h"
#include "ui/tests/display_fixture.h"
#include "ui/tests/scripted_ui_port.h"
#include "ui/view/modal_loop.h"
#include "ui/view/view_event.h"
#include "ui/widget/image_button.h"
#include "ui/widget/param_view.h"
#include "ui/widget/str_button.h"
#include "world/rules/city_distance.h"

namespace {

class OfflineCollection : public COnlineSceneCollectionView {
public:
    int LoadObtainedCards() override { return 1; }
    void ShowCardDetails(PickItem* items, int count, int cardId) override
    {
        shownCard = cardId;
        for (int k = 0; k < count; ++k) {
            listed.push_back(items[k].object);
        }
    }
    int shownCard = -1;
    std::vector<CObject*> listed;
};

void LoadCards(int masters, const std::vector<int>& obtained)
{
    std::vector<uint8_t> m(size_t(masters) * 79, 0);
    for (int i = 0; i < masters; ++i) {
        host::WriteLE32(m.data() + 79 * i, uint32_t(i));
    }
    ASSERT_TRUE(LoadOnlineWorldTable(OnlineWorldTable::kCardMaster, m.data(), masters));
    std::vector<uint8_t> g(obtained.size() * 8, 0);
    for (size_t k = 0; k < obtained.size(); ++k) {
        host::WriteLE16(g.data() + 8 * k + 4, uint16_t(obtained[k]));
    }
    ASSERT_TRUE(LoadOnlineWorldTable(OnlineWorldTable::kUserCardGet, g.data(), int(obtained.size())));
}

class CollectionTest : public DisplayTest {
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        ResetModalLoops();
        InstallScriptedUiPort();
        ASSERT_NE(MakeDisplay(), nullptr);
        m_driver.Setup(MakeOnlineDriverSetup());
        m_driver.Open();
        m_driver.ReplaceTopScene(MakeSceneEntry(kSceneHome));
        m_driver.PushScene(MakeSceneEntry(kSceneCollection));
    }
    void TearDown() override
    {
        m_driver.m_currentScene = nullptr;
        m_driver.Close();
        LoadOnlineWorldTable(OnlineWorldTable::kCardMaster, nullptr, 0);
        LoadOnlineWorldTable(OnlineWorldTable::kUserCardGet, nullptr, 0);
        InstallScriptedUiPort();
        ResetModalLoops();
        DisplayTest::TearDown();
    }
    void Open(OfflineCollection& view, int total)
    {
        view.Attach(m_driver.m_setup.allocator, &m_driver, m_driver.TopScene());
        view.SetTotal(total);
        m_driver.m_currentScene = &view;
        view.Open();
    }
    static void Click(COnlineSceneCollectionView& view, int id)
    {
        ViewEvent event{kEventClick, id};
        view.OnEvent(event);
    }
    COnlineMainManager m_driver;
};

TEST_F(CollectionTest, ObtainedCardsShowTheirPlateAndOthersAreBlankAndCannotBeClicked)
{
    LoadCards(40, {1, 5, 30});
    OfflineCollection view;
    Open(view, 40);
    EXPECT_EQ(m_driver.GetTitlePicture(), 97 + 13);
    EXPECT_EQ(view.m_helpId, 590);
    ASSERT_NE(view.m_count, nullptr);
    EXPECT_EQ(uint32_t(view.m_count->m_id), MakeControlId(0xFF00, 0)) << "the count keeps out of the card ids";
    ASSERT_NE(view.m_cards[1], nullptr);
    EXPECT_TRUE(view.m_cards[1]->HasFlags(ViewFlags::kEnabled));
    EXPECT_TRUE(view.m_plates[1]->IsVisible());
    EXPECT_FALSE(view.m_cards[0]->HasFlags(ViewFlags::kEnabled));
    EXPECT_TRUE(view.m_cards[0]->IsVisible()) << "in range, not obtained: shown blank";
    EXPECT_FALSE(view.m_plates[0]->IsVisible());
    EXPECT_STREQ(view.m_tabs[0]->m_caption, "1-18");
    EXPECT_STREQ(view.m_tabs[2]->m_caption, "37-54");
    EXPECT_TRUE(view.m_tabs[2]->HasFlags(ViewFlags::kEnabled)) << "card 36 is below the total";
    EXPECT_FALSE(view.m_tabs[3]->HasFlags(ViewFlags::kEnabled));
    EXPECT_FALSE(view.m_setButtons[0]->HasFlags(ViewFlags::kEnabled)) << "no set before the first";
    EXPECT_FALSE(view.m_setButtons[2]->HasFlags(ViewFlags::kEnabled));
    EXPECT_FALSE(view.m_setButtons[1]->HasFlags(ViewFlags::kEnabled)) << "40 cards fill one set";
    // Page 1 holds cards 18-35; card 30 is its slot 12.
    Click(view, COnlineSceneCollectionView::kPageTabId + 1);
    EXPECT_EQ(view.m_page, 1);
    EXPECT_TRUE(view.m_plates[12]->IsVisible());
    EXPECT_TRUE(view.m_cards[4]->IsVisible()) << "card 22 is in range";
    EXPECT_FALSE(view.m_cards[4]->HasFlags(ViewFlags::kEnabled)) << "and not obtained";
    Click(view, COnlineSceneCollectionView::kCardButtonId + 12);
    EXPECT_EQ(view.shownCard, 30);
    EXPECT_EQ(view.listed.size(), 3u) << "only the obtained cards, in card-id order";
    EXPECT_EQ(view.listed[0], GetNetCardObject(1));
    EXPECT_EQ(view.listed[2], GetNetCardObject(30));
    EXPECT_TRUE(m_driver.m_button[1]->TakesInput()) << "the back button is back after the details";
    view.Close();
}

TEST_F(CollectionTest, SetsRunOverTheWholeTableAndTheLastPlacesBeyondItAreHidden)
{
    LoadCards(1000, {});
    OfflineCollection view;
    Open(view, 1000);
    Click(view, COnlineSceneCollectionView::kSetButtonId + 3);
    EXPECT_EQ(view.m_set, 6);
    EXPECT_STREQ(view.m_tabs[0]->m_caption, "865-882");
    EXPECT_STREQ(view.m_tabs[7]->m_caption, "991-1008");
    for (CQorvuStrButton* tab : view.m_tabs) {
        EXPECT_TRUE(tab->HasFlags(ViewFlags::kEnabled));
    }
    EXPECT_FALSE(view.m_setButtons[1]->HasFlags(ViewFlags::kEnabled)) << "no set after the last";
    Click(view, COnlineSceneCollectionView::kPageTabId + 7);
    for (int s = 0; s < COnlineSceneCollectionView::kSlots; ++s) {
        EXPECT_EQ(view.m_cards[s]->IsVisible(), s < 10) << "card " << view.CardAt(s);
    }
    Click(view, COnlineSceneCollectionView::kSetButtonId + 0);
    EXPECT_EQ(view.m_set, 5);
    EXPECT_EQ(view.m_page, 0);
    view.Close();
}

TEST_F(CollectionTest, ATotalThatFillsItsSetsLeadsToAnEmptyLastSet)
{
    LoadCards(288, {0});
    OfflineCollection view;
    Open(view, 288);
    Click(view, COnlineSceneCollectionView::kSetButtonId + 3);
    EXPECT_EQ(view.m_set, 2);
    for (CQorvuStrButton* tab : view.m_tabs) {
        EXPECT_FALSE(tab->HasFlags(ViewFlags::kEnabled));
    }
    for (CQorvuButton* card : view.m_cards) {
        EXPECT_FALSE(card->IsVisible());
    }
    EXPECT_FALSE(view.m_setButtons[1]->HasFlags(ViewFlags::kEnabled));
    EXPECT_TRUE(view.m_setButtons[0]->HasFlags(ViewFlags::kEnabled));
    view.Close();
}

} // namespace
