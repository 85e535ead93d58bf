// The card album: its sets and pages over the master table, which places show a card and the
// details opened over the obtained cards only.
#include "online/scenes/online_collection_view.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "blit/surface.h"
#include "host/bytes.h"
#include "info/pick_state.h"
#include "online/scenes/online_main_manager.h"
#include "online/scenes/online_world_copy.h"
#include "ovgl/memory_allocator.h"
#include "platform/resources/resource_pack.h"
#include "tools/pack/pack_set_writer.h"
#include "tools/qvdata/gt4v_writer.h"
#include "tools/qvdata/tests/temp_folder.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/image_set_cache.h"
#include "ui/image/image_set_table.h"
#include "ui/sprite/image_sprite.h"
#include "ui/tests/display_fixture.h"
#include "ui/tests/scripted_ui_port.h"
#include "ui/view/modal_loop.h"
#include "ui/view/view_event.h"
#include "ui/widget/image_button.h"
#include "ui/widget/net_card.h"
#include "ui/widget/param_view.h"
#include "ui/widget/str_button.h"
#include "world/rules/city_distance.h"

namespace {

// The album without its server and its modal details: loading reports success at once, so the view
// works on the tables LoadCards has filled, and a details request is recorded. The listed objects
// add up over calls, so a test that opens details twice would see both lists.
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

// Fills the two tables the album reads. A master row is 79 bytes with the card id in its first
// four, here equal to the row number; an obtained row is 8 bytes with a 16-bit card id at offset
// 4. The other bytes stay zero. An empty obtained list is a valid load of no rows.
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
        // The album is pushed over the home scene, so that there is a scene below it as when it is
        // entered from home.
        m_driver.ReplaceTopScene(MakeSceneEntry(kSceneHome));
        m_driver.PushScene(MakeSceneEntry(kSceneCollection));
    }
    void TearDown() override
    {
        // The view was a local of the test body and no longer exists, so the pointer is cleared
        // before the driver closes.
        m_driver.m_currentScene = nullptr;
        m_driver.Close();
        // The tables outlive the fixture; loading no rows keeps one test's cards from showing up
        // in the next.
        LoadOnlineWorldTable(OnlineWorldTable::kCardMaster, nullptr, 0);
        LoadOnlineWorldTable(OnlineWorldTable::kUserCardGet, nullptr, 0);
        InstallScriptedUiPort();
        ResetModalLoops();
        DisplayTest::TearDown();
    }
    // The total has to be set before Open, which lays out captions, tabs and set buttons that
    // depend on it.
    void Open(OfflineCollection& view, int total)
    {
        view.Attach(m_driver.m_setup.allocator, &m_driver, m_driver.TopScene());
        view.SetTotal(total);
        m_driver.m_currentScene = &view;
        view.Open();
    }
    // Hands the view the event directly, without the pointer or the button in between. A disabled
    // button therefore does not stop a click made here, and tests check the enabled flag on its
    // own.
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
    // Captions count from 1 and card ids from 0: tab 0 holds ids 0 to 17 and tab 2 ids 36 to 53.
    // Tab 3 would begin at id 54, beyond the 40 cards, and is disabled.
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
    // The slot is turned into a card by page: 1 * 18 + 12 = 30.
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
    // A set is 8 tabs of 18 cards, 144 in all. 1000 / 144 gives 6, so the last set starts at id
    // 864, captioned 865.
    Click(view, COnlineSceneCollectionView::kSetButtonId + 3);
    EXPECT_EQ(view.m_set, 6);
    EXPECT_STREQ(view.m_tabs[0]->m_caption, "865-882");
    EXPECT_STREQ(view.m_tabs[7]->m_caption, "991-1008");
    for (CQorvuStrButton* tab : view.m_tabs) {
        EXPECT_TRUE(tab->HasFlags(ViewFlags::kEnabled));
    }
    EXPECT_FALSE(view.m_setButtons[1]->HasFlags(ViewFlags::kEnabled)) << "no set after the last";
    Click(view, COnlineSceneCollectionView::kPageTabId + 7);
    // Tab 7 starts at id 864 + 7 * 18 = 990, which leaves ids 990 to 999 for the first ten slots.
    // No card is obtained here, so being visible depends on the total alone.
    for (int s = 0; s < COnlineSceneCollectionView::kSlots; ++s) {
        EXPECT_EQ(view.m_cards[s]->IsVisible(), s < 10) << "card " << view.CardAt(s);
    }
    Click(view, COnlineSceneCollectionView::kSetButtonId + 0);
    EXPECT_EQ(view.m_set, 5);
    // A change of set goes back to the first page; the view was on page 7 before the click.
    EXPECT_EQ(view.m_page, 0);
    view.Close();
}

TEST_F(CollectionTest, ATotalThatFillsItsSetsLeadsToAnEmptyLastSet)
{
    // 288 is exactly two sets of 144, and 288 / 144 = 2 makes set 2 the last one although its
    // first id, 288, is already past the table. All its tabs are disabled and its places hidden,
    // and the way back to set 1 must stay open.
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

// A fixture of two image sets: an opaque blue blank card (1613, set 109) and an opaque red hover
// frame (1793-1801, set 112). A hover look is the card in the brighter tint over the frame, so where
// the card is opaque the frame does not show.
namespace {

// Builds the smallest archive the image set loader takes: a 40-byte head, one 12-byte row for each
// image of the set, then a single 8 by 8 sheet in one colour. Images not listed in drawn keep a
// row of zeros. Each listed index must lie between the row's first and last, since it is turned
// into a position in the table.
std::vector<uint8_t> ImageSetArchive(int set, uint32_t colour, std::initializer_list<int> drawn)
{
    const ImageSetRow& row = kImageSetTable[set];
    const uint32_t count = uint32_t(row.last - row.first + 1);
    // Rows start at byte 40, so a set of nine images would have its sheet at 40 + 12 * 9 = 148.
    // The same offset is stored at byte 32 for the reader.
    const uint32_t sheetAt = 40 + 12 * count;
    std::vector<uint8_t> out(sheetAt, 0);
    std::memcpy(out.data(), "LINK", 4);
    host::WriteLE32(out.data() + 4, 1);
    host::WriteLE32(out.data() + 8, 32);
    host::WriteLE32(out.data() + 12, count);
    host::WriteLE32(out.data() + 16, 40);
    host::WriteLE32(out.data() + 32, sheetAt);
    for (int index : drawn) {
        uint8_t* r = out.data() + 40 + 12 * (index - row.first);
        host::WriteLE16(r + 4, 8);
        host::WriteLE16(r + 6, 8);
    }
    const std::vector<uint8_t> sheet = qvtool::MakeGt4v({qvtool::Gt4vImage(8, 8, colour)});
    out.insert(out.end(), sheet.begin(), sheet.end());
    return out;
}

} // namespace

TEST_F(CollectionTest, TheHoverFrameLiesUnderTheCard)
{
    namespace fs = std::filesystem;
    constexpr int kArenas[] = {0, 1, 2, 3, 8, 10};
    std::vector<std::vector<uint8_t>> blocks;
    for (int arena : kArenas) {
        // The blocks own the arenas' memory. Growing the outer vector moves the inner ones, but a
        // moved vector keeps its buffer, so the addresses given to earlier arenas stay good.
        blocks.emplace_back(size_t(16u << 20), 0);
        ovgl::GetMemoryArena(arena)->Initialize(blocks.back().data(), blocks.back().size(), 4, 4, 16);
    }
    qvpack::CPackSetWriter writer;
    writer.SetCompressed(kImageSetTable[109].resourceId, ImageSetArchive(109, 0xFF2040C0, {1613}));
    writer.SetCompressed(kImageSetTable[112].resourceId,
                         ImageSetArchive(112, 0xFFE02010, {1793, 1794, 1795, 1796, 1797, 1798, 1799, 1800, 1801}));
    const fs::path packs = MakeTempFolderName("qv_collection_packs");
    fs::create_directories(packs);
    ASSERT_TRUE(writer.WriteFiles(packs.string() + "/"));
    // The folder is a named string so that the pointer passed on stays valid until the folder is
    // set to null at the end.
    const std::string folder = packs.string() + "/";
    SetResourcePackFolder(folder.c_str());
    ASSERT_EQ(CreateResourcePackManager(), 1);
    ASSERT_EQ(CreateResourcePreloadTable(), 1);
    auto cache = std::make_unique<ImageSetCache>();
    UseImageSetCache(cache.get(), ovgl::GetMemoryArena(kImageSetArena));
    // The test takes the driver's part here and holds the set itself; the matching release follows
    // after the view is closed.
    ASSERT_EQ(LoadImageSet(109), 1) << "the driver holds the set of the blank card";
    // With no card obtained, place 0 shows the blank card, the one picture whose colour and
    // opacity the fixture fixes.
    LoadCards(40, {});
    OfflineCollection view;
    Open(view, 40);
    // The blank card of place 0 in the hover tint on its own.
    CQorvuSurface* blank = NewClearSurface(m_driver.m_setup.allocator, 90, 128);
    ASSERT_NE(blank, nullptr);
    // The expected look is made in two steps: the picture scaled to the card's 90 by 128, then
    // blended in the hover tint onto a clear surface with no frame below. If the view drew the
    // frame over the card, its surface would differ from this one.
    BlitImageToRect(Rect{0, 0, 90, 128}, 1613, blank, BlitOp::Copy, BlitFilter::Bilinear);
    CQorvuSurface* alone = NewClearSurface(m_driver.m_setup.allocator, 90, 128);
    ASSERT_NE(alone, nullptr);
    BlitRectTinted(Rect{0, 0, 90, 128}, Rect{0, 0, 90, 128}, alone, blank, 0x40606060, 255, BlitFilter::None,
                   BlitOp::Blend);
    // The second index picks the look: 0 is the plain one, 1 the hover one. The surface belongs to
    // the view and is not deleted here, unlike the two made above.
    const CQorvuSurface* hover = view.m_states[0][1];
    ASSERT_NE(hover, nullptr);
    const auto at = [](const CQorvuSurface* s, int x, int y) { return s->Pixels()[y * s->Pitch() + x]; };
    // The comparison rests on this: through a translucent card the frame would rightly show, and
    // the count below would mean nothing.
    ASSERT_EQ(at(blank, 0, 0) >> 24, 0xFFu) << "the fixture's card is opaque";
    // Within the blend's rounding: the frame under the card moves no channel by more than 2.
    const auto near = [](uint32_t a, uint32_t b) {
        for (int shift = 0; shift < 32; shift += 8) {
            if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 2) {
                return false;
            }
        }
        return true;
    };
    // Differing pixels are counted so that a wrong order of drawing gives one failure with a
    // number, not up to 90 * 128 = 11520 of them.
    int framed = 0;
    for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 90; ++x) {
            framed += near(at(hover, x, y), at(alone, x, y)) ? 0 : 1;
        }
    }
    EXPECT_EQ(framed, 0) << "pixels of the hover frame over the opaque card";
    EXPECT_TRUE(near(at(view.m_states[0][0], 0, 0), at(blank, 0, 0))) << "the plain look in the neutral tint";
    DeleteSurface(alone);
    DeleteSurface(blank);
    // Taken down in the reverse order of use: the view first, then the set it draws from, the
    // cache, the packs and their files. The arenas let go of their blocks last, before the vectors
    // free the memory.
    view.Close();
    ReleaseImageSet(109);
    ResetImageSetCache();
    ResetResourcePacks();
    SetResourcePackFolder(nullptr);
    // The overload with an error code does not throw, so a file that cannot be removed does not
    // fail the test.
    std::error_code ec;
    fs::remove_all(packs, ec);
    for (int arena : kArenas) {
        ovgl::GetMemoryArena(arena)->DetachBlock();
    }
}
