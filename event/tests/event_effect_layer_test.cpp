// The effect layer: slots, the pairs of types 10/17 and 16, frame strips and loops, fades, the
// banner of type 14 and the bobbing marks, on the headless 640 x 480 display.
#include "event/event_effect_layer.h"

#include <vector>

#include <gtest/gtest.h>

#include "event/event_portrait_layer.h"
#include "event/tests/scripted_event_presenter.h"
#include "ui/tests/display_fixture.h"

namespace {

std::vector<int> s_sounds;

class EventEffectLayerTest : public DisplayTest {
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        ASSERT_NE(MakeDisplay(), nullptr);
        InstallScriptedEventPresenter();
        s_sounds.clear();
        ScriptedEvents().playSound = [](int sound) { s_sounds.push_back(sound); };
    }
    void TearDown() override
    {
        InstallScriptedEventPresenter();
        DisplayTest::TearDown();
    }
};

TEST_F(EventEffectLayerTest, TypeTenBringsSeventeenAndEndsWithIt)
{
    EventEffectLayer layer;
    layer.StartEffect(10, -1);
    EXPECT_EQ(layer.CountEffects(10), 1);
    EXPECT_EQ(layer.CountEffects(17), 1);
    // Opposite corners of the picture area.
    const Rect area = EventEffectLayer::PictureArea();
    EXPECT_EQ(layer.GetEffect(0).rect.x, area.x);
    EXPECT_EQ(layer.GetEffect(0).rect.y, area.y + area.h - 270);
    EXPECT_EQ(layer.GetEffect(1).rect.x, area.x + area.w - 834);
    EXPECT_EQ(layer.GetEffect(1).rect.y, area.y);
    layer.Update(400); // both fade in
    EXPECT_EQ(layer.GetEffect(0).alpha, 255);
    EXPECT_FALSE(layer.IsBusy());
    layer.EndEffect(10);
    EXPECT_TRUE(layer.IsBusy());
    layer.Update(400);
    EXPECT_EQ(layer.CountEffects(10) + layer.CountEffects(17), 0);
}

TEST_F(EventEffectLayerTest, SlotsRunOutAndTypeSixteenNeedsTwo)
{
    EventEffectLayer layer;
    layer.StartEffect(18, -1); // no such row
    layer.StartEffect(-1, -1);
    EXPECT_EQ(layer.CountEffects(-1), kEffectSlots);
    for (int i = 0; i < 4; ++i) {
        layer.StartEffect(4, -1);
    }
    layer.StartEffect(16, -1); // one slot free: nothing
    EXPECT_EQ(layer.CountEffects(16), 0);
    layer.StartEffect(11, -1);
    layer.StartEffect(11, -1); // all five in use
    EXPECT_EQ(layer.CountEffects(11), 1);

    EventEffectLayer other;
    other.StartEffect(16, -1);
    EXPECT_EQ(other.CountEffects(16), 2);
    other.EndEffect(16);
    other.Update(400);
    EXPECT_EQ(other.CountEffects(16), 0); // the second slot goes with the first
}

TEST_F(EventEffectLayerTest, StripsPlayOnceOrLoopOverTheirLoopImages)
{
    EventEffectLayer layer;
    layer.StartEffect(2, -1);                 // 1218-1221, once
    layer.StartEffect(13, -1);                // 1256-1270, then 1270 over and over
    layer.StartEffect(15, -1);                // 1272-1291, then 1287-1291
    EXPECT_EQ(layer.GetEffect(0).alpha, 255); // strips start shown
    EXPECT_TRUE(layer.IsBusy());
    layer.Update(100);
    EXPECT_EQ(layer.GetEffect(0).frame, 1219);
    layer.Update(300);
    EXPECT_EQ(layer.GetEffect(0).type, -1); // past its last image
    EXPECT_FALSE(layer.IsBusy());           // loops wait for nobody
    for (int i = 0; i < 16; ++i) {
        layer.Update(100);
    }
    EXPECT_EQ(layer.GetEffect(1).frame, 1270);
    EXPECT_EQ(layer.GetEffect(2).frame, 1287); // 20 images, then back to the loop's first
    EXPECT_EQ(layer.CountDimRequests(), 2);    // 13 and 15 darken the scene
}

TEST_F(EventEffectLayerTest, SingleImagesFadeInAndTheBannerCrossesTheScreen)
{
    EventEffectLayer layer;
    layer.StartEffect(4, -1);
    EXPECT_EQ(layer.GetEffect(0).alpha, 0);
    layer.Update(200);
    EXPECT_EQ(layer.GetEffect(0).alpha, 63); // eased: a quarter at half the time
    layer.Update(200);
    EXPECT_EQ(layer.GetEffect(0).alpha, 255);
    layer.StartEffect(14, -1);
    EXPECT_EQ(layer.GetEffect(1).rect.x, 640);
    layer.Update(999);
    EXPECT_LT(layer.GetEffect(1).rect.x, -400);
    layer.Update(1);
    EXPECT_EQ(layer.GetEffect(1).type, -1);
    layer.StopEffects();
    layer.Update(400);
    EXPECT_EQ(layer.GetEffect(0).type, -1);
}

TEST_F(EventEffectLayerTest, MarksBesideAPortraitBobThreeTimesThenSound)
{
    EventPortraitLayer portraits;
    portraits.SetLayout(3);
    portraits.ShowPortrait(7, 2);
    portraits.MovePortrait(7, 2, 1); // speaking at x 620
    EventEffectLayer layer(nullptr, &portraits);
    layer.StartEffect(5, 7);
    EXPECT_GT(layer.GetEffect(0).rect.x, 620); // on his right
    layer.StartEffect(6, 99);                  // no portrait: centred
    EXPECT_EQ(layer.GetEffect(1).rect.x, (640 - 499) / 2);
    layer.Update(400); // faded in
    for (int leg = 0; leg < 3; ++leg) {
        EXPECT_TRUE(s_sounds.empty()) << leg;
        layer.Update(250);
    }
    EXPECT_EQ(s_sounds, (std::vector<int>{34, 34}));
    EXPECT_FALSE(layer.IsBusy());
}

} // namespace
