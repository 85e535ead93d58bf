// The get-card scene's slots by mode and the reveal's timeline: its sound, its skip and its end.
#include "online/scenes/online_get_card.h"

#include <vector>

#include <gtest/gtest.h>

#include "host/bytes.h"
#include "host/events.h"
#include "online/scenes/online_main_manager.h"
#include "online/scenes/online_user_store.h"
#include "online/scenes/qorvu_net.h"
#include "ovgl/system.h"
#include "platform/frame_step.h"
#include "ui/tests/display_fixture.h"
#include "ui/tests/scripted_ui_port.h"
#include "ui/view/modal_loop.h"
#include "ui/widget/image_button.h"
#include "ui/widget/str_button.h"

namespace {

// The reveal with its clock, skip input and sound taken over. The clock moves only when a test
// sets it, so a step can be placed on an exact millisecond.
class ClockedReveal : public COnlineGetCardAnime {
public:
    uint32_t Now() const override { return clock; }
    int SkipPressed() const override { return pressed; }
    void PlaySound(int id) override { sounds.push_back(id); }
    uint32_t clock = 1000;
    int pressed = 0;
    std::vector<int> sounds;
};

TEST(GetCardViewTest, EachModeOffersItsItemsInItsSlotsWithItsDisabledOnes)
{
    struct Case {
        int mode;
        int items[3];
        int xs[3];
        bool enabled[3];
    };
    // An unused slot has -1 for both its item and its place. Modes 0 and 1 offer the same items
    // and differ in whether the second can be chosen; modes 3 and 4 differ likewise in their last
    // two.
    const Case cases[] = {
        {0, {8, 9, -1}, {162, 558, -1}, {true, false, false}},  {1, {8, 9, -1}, {162, 558, -1}, {true, true, false}},
        {2, {11, -1, -1}, {360, -1, -1}, {true, false, false}}, {3, {8, 9, 12}, {28, 360, 692}, {true, false, false}},
        {4, {8, 9, 12}, {28, 360, 692}, {true, true, true}},
    };
    for (const Case& c : cases) {
        COnlineGetCardView view;
        view.SetMode(c.mode);
        for (int slot = 0; slot < 3; ++slot) {
            EXPECT_EQ(view.SlotItem(slot), c.items[slot]) << c.mode << " " << slot;
            EXPECT_EQ(view.SlotX(slot), c.xs[slot]) << c.mode << " " << slot;
            EXPECT_EQ(view.IsSlotShown(slot), c.items[slot] != -1 ? 1 : 0);
            EXPECT_EQ(view.IsSlotEnabled(slot), c.enabled[slot] ? 1 : 0) << c.mode << " " << slot;
        }
        EXPECT_EQ(view.m_helpId, 592);
    }
}

TEST(GetCardViewTest, TheCardOfTheItemResultIsCheckedAgainstTheCardTable)
{
    GetQorvuNet().SetUp(nullptr);
    OnlineUserStore* store = GetQorvuNet().Store();
    ASSERT_NE(store, nullptr);
    // Cards 0 to 999 pass and anything else gives -1. The last two words are negative when read as
    // signed, so a check of the upper bound alone would let them through.
    for (const auto& [word, card] : std::vector<std::pair<uint32_t, int32_t>>{
             {0, 0}, {999, 999}, {1000, -1}, {0xFFFFFFFFu, -1}, {0x80000000u, -1}}) {
        host::WriteLE32(store->itemResult, word);
        EXPECT_EQ(GetSpentItemCard(), card) << word;
    }
    // The store is shared through the net object, so the result is cleared for whoever reads it
    // next.
    ClearBlock8(store->itemResult);
}

class GetCardRevealTest : public DisplayTest {
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        ASSERT_NE(MakeDisplay(), nullptr);
    }
};

TEST_F(GetCardRevealTest, TheRevealSoundsOnceEndsAt7833MsAndIsSkippedOnlyAfter2833Ms)
{
    ClockedReveal reveal;
    reveal.Setup(FieldPoint{100, 50}, 3, 0x1000, ovgl::GetRootAllocator(), 0);
    reveal.Start();
    for (CImageSprite* sprite : reveal.m_sprites) {
        EXPECT_NE(sprite, nullptr);
    }
    // The press is held from the start, so every step below 2000 ms sees it and must still go on.
    reveal.pressed = 1;
    int steps = 0;
    for (reveal.clock = 1000 + 33; reveal.clock < 1000 + 2000; reveal.clock += 33) {
        ASSERT_EQ(reveal.Step(), 1) << "a press at " << reveal.clock - 1000 << " ms does not skip";
        ++steps;
    }
    EXPECT_EQ(reveal.sounds, (std::vector<int>{9})) << "once, on the first step";
    reveal.clock = 1000 + 3000;
    EXPECT_EQ(reveal.Step(), 0) << "a press at 3000 ms skips";
    reveal.pressed = 0;
    // The skip is not remembered: with the press let go, Step judges by the clock alone and runs
    // again until 7833 ms.
    reveal.clock = 1000 + 7832;
    EXPECT_EQ(reveal.Step(), 1);
    reveal.clock = 1000 + 7833;
    EXPECT_EQ(reveal.Step(), 0) << "it ends by itself";
    // Step only reports the end; it is Stop that gives up the sprites and sets their pointers to
    // null.
    reveal.Stop();
    EXPECT_EQ(reveal.m_stopped, 1);
    for (CImageSprite* sprite : reveal.m_sprites) {
        EXPECT_EQ(sprite, nullptr);
    }
}

TEST_F(GetCardRevealTest, AQuitEndsTheRevealAndIsKeptForTheLoopsOutside)
{
    ClockedReveal reveal;
    reveal.Setup(FieldPoint{100, 50}, 3, 0x1000, ovgl::GetRootAllocator(), 0);
    reveal.Start();
    reveal.clock = 1000 + 100;
    ASSERT_EQ(reveal.Step(), 1);
    host::PostQuitMessage(0);
    EXPECT_EQ(reveal.Step(), 0) << "the clock stands still: only the quit ends it";
    // This call reports the quit and leaves it pending. The first FrameStep takes it and the
    // second finds none, which also keeps it from reaching later tests.
    EXPECT_EQ(FrameStepKeepingQuit(), 1) << "the quit was not lost";
    EXPECT_EQ(FrameStep(), 1);
    EXPECT_EQ(FrameStep(), 0);
    reveal.Stop();
}

} // namespace
