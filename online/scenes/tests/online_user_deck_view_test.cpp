// One card of a user's deck on the home scene: shown only with a card of the master table, its
// name centred on the plate.
#include "online/scenes/online_user_deck_view.h"

#include <vector>

#include <gtest/gtest.h>

#include "host/bytes.h"
#include "online/scenes/online_world_copy.h"
#include "ovgl/system.h"
#include "ui/sprite/image_sprite.h"
#include "ui/tests/display_fixture.h"

namespace {

class UserDeckViewTest : public DisplayTest {
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        ASSERT_NE(MakeDisplay(), nullptr);
        // Five records of 79 bytes, each starting with its id, so cards 0 to 4 exist and 7 does
        // not.
        std::vector<uint8_t> masters(5 * 79, 0);
        for (int i = 0; i < 5; ++i) {
            host::WriteLE32(masters.data() + 79 * i, uint32_t(i));
        }
        ASSERT_TRUE(LoadOnlineWorldTable(OnlineWorldTable::kCardMaster, masters.data(), 5));
    }
    void TearDown() override
    {
        // The table is shared beyond this test, so it is emptied again.
        LoadOnlineWorldTable(OnlineWorldTable::kCardMaster, nullptr, 0);
        DisplayTest::TearDown();
    }
};

TEST_F(UserDeckViewTest, OnlyACardOfTheMasterTableShowsTheView)
{
    COnlineSceneUserDeckView view;
    view.Create(ovgl::GetRootAllocator(), 0x100, Rect{10, 20, 90, 128}, nullptr);
    ASSERT_NE(view.m_surface, nullptr);
    EXPECT_EQ(view.m_surface->Width(), 90);
    EXPECT_EQ(view.m_id, COnlineSceneUserDeckView::kViewId);
    // Asking for visibility is not enough while no card is set; the view stays hidden until
    // SetCard finds an entry.
    view.SetVisible(1);
    EXPECT_FALSE(view.IsVisible()) << "no card: shown counts as hidden";
    view.SetCard(3);
    EXPECT_TRUE(view.IsVisible());
    EXPECT_TRUE(view.m_plate->IsVisible());
    view.SetCard(7);
    EXPECT_FALSE(view.IsVisible()) << "no master entry for 7";
    view.SetCard(-1);
    // -1 means no card, and a later request to show the view does not bring the old card back.
    view.SetVisible(1);
    EXPECT_FALSE(view.IsVisible());
    view.ReleaseSprite();
    // Releasing clears both pointers, the surface and the plate.
    EXPECT_EQ(view.m_surface, nullptr);
    EXPECT_EQ(view.m_plate, nullptr);
}

TEST(UserDeckNameTest, TheNameIsCentredAndAWideOneStartsLeftOfTheArea)
{
    // Sixteen characters at 10 each are 160 wide in an area of 80, so the start is 4 - 40 = -36.
    // The name is not clamped to the left edge; four characters start at 4 + 20 = 24.
    EXPECT_EQ(COnlineSceneUserDeckView::NameX("ABCDEFGHIJKLMNOP"), 4 + (80 - 160) / 2);
    EXPECT_EQ(COnlineSceneUserDeckView::NameX("ABCD"), 4 + 20);
    EXPECT_EQ(COnlineSceneUserDeckView::NameX(""), 44);
}

} // namespace
