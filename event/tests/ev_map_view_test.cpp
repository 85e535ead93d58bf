// The event map view: its place and scale on screens of several sizes, city owners, the sixteen
// markers and the fades.
#include "event/ev_map_view.h"

#include <gtest/gtest.h>

#include "platform/shell_display.h"
#include "ui/image/image_set_cache.h"
#include "ui/sprite/image_sprite.h"
#include "ui/tests/display_fixture.h"
#include "ui/tests/image_set_fixture.h"
#include "ui/view/display_manager.h"
#include "world/city.h"
#include "world/force.h"
#include "world/tests/world_fixture.h"

namespace {

// Each test starts from a freshly built small world, but the display is left to the tests: the
// expected positions depend on the screen size, so each one calls Screen before it creates a view.
class EvMapViewTest : public DisplayTest {
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        ClearWorld();
        BuildSmallWorld();
    }

    // Replaces the current display by one of the given size. The assertion ends only this helper
    // when it fails, not the test that called it.
    static void Screen(int w, int h)
    {
        ResetDisplayManager();
        SetShellDisplay(CreateDisplayManager(nullptr, w, h));
        ASSERT_NE(GetDisplayManager(), nullptr);
    }
};

struct PlaceCase {
    int screenW, screenH;
    float scale;
    Rect rect;
};

TEST_F(EvMapViewTest, TheMapIsCentredAndShrinksOnlyOnNarrowScreens)
{
    // The full map is 1280 x 960. On 1920 x 1200 the margins are (1920 - 1280) / 2 = 320 and (1200
    // - 960) / 2 = 120. A width of 1024 gives the scale 1024 / 1280 = 0.8 and the height 768,
    // which on 800 lines leaves 16 above.
    constexpr PlaceCase kCases[] = {
        {1920, 1200, 1.0f, {320, 120, 1280, 960}},
        {1280, 960, 1.0f, {0, 0, 1280, 960}},
        {1024, 768, 0.8f, {0, 0, 1024, 768}},
        {1024, 800, 0.8f, {0, 16, 1024, 768}}, // centred vertically
    };
    for (const PlaceCase& c : kCases) {
        // The view of the last pass is already destroyed here, so no view outlives the display it
        // was created on.
        Screen(c.screenW, c.screenH);
        CEvMapView map;
        map.Create(nullptr, 0x51000, nullptr);
        EXPECT_FLOAT_EQ(map.GetScale(), c.scale) << c.screenW;
        EXPECT_EQ(map.GetRect().x, c.rect.x) << c.screenW << "x" << c.screenH;
        EXPECT_EQ(map.GetRect().y, c.rect.y) << c.screenW << "x" << c.screenH;
        EXPECT_EQ(map.GetRect().w, c.rect.w);
        EXPECT_EQ(map.GetRect().h, c.rect.h);
    }
}

TEST_F(EvMapViewTest, MarkersTakeFreeSlotsAndSitOnTheirCities)
{
    Screen(1920, 1200);
    CEvMapView map;
    map.Create(nullptr, 0x51000, nullptr);
    map.AddCityMarker(0, 1);
    EXPECT_EQ(map.GetMarker(0).x, 320 + 1080); // the first city's label point
    EXPECT_EQ(map.GetMarker(0).y, 120 + 160);
    EXPECT_STREQ(map.GetMarker(0).text, GetCity(0)->GetName());
    // A refused city must not use up a slot: slot 1 stays at -1, and the loop below relies on it
    // being the next one free.
    map.AddCityMarker(40, 1); // no such label
    map.AddCityMarker(-1, 1);
    EXPECT_EQ(map.GetMarkerCity(1), -1);
    // Filling in city order puts city i in slot i, so one index serves for both in the checks that
    // follow.
    for (int i = 1; i < kEvMapMarkers; ++i) {
        map.AddCityMarker(i, 0);
    }
    map.AddCityMarker(20, 1); // a seventeenth: nothing
    for (int i = 0; i < kEvMapMarkers; ++i) {
        EXPECT_EQ(map.GetMarkerCity(i), i);
    }
    EXPECT_STREQ(map.GetMarker(1).text, "");
    // The argument is a city, not a slot, and -1 stands for all of them. A freed slot reads -1 for
    // both its x and its city, while its neighbours keep their places.
    map.RemoveCityMarkers(3);
    EXPECT_EQ(map.GetMarker(3).x, -1);
    EXPECT_EQ(map.GetMarkerCity(3), -1);
    EXPECT_GE(map.GetMarker(4).x, 0);
    map.RemoveCityMarkers(-1);
    for (int i = 0; i < kEvMapMarkers; ++i) {
        EXPECT_EQ(map.GetMarker(i).x, -1) << i;
    }
    map.SetMarker(16, 10, 10, "x"); // slots above 15 are ignored
}

TEST_F(EvMapViewTest, OwnersTintAndShowTheirCities)
{
    Screen(1280, 960);
    CEvMapView map;
    map.Create(nullptr, 0x51000, nullptr);
    map.SetVisible(1);
    // A real owner is needed, because -1 is the value that clears a city further down.
    const int force = GetCity(2)->GetForceIndex();
    ASSERT_NE(force, -1);
    map.SetCityOwner(force, 2);
    EXPECT_EQ(map.GetCityOwner(2), force);
    ASSERT_NE(map.GetCitySprite(2), nullptr);
    EXPECT_TRUE(map.GetCitySprite(2)->IsVisible());
    EXPECT_EQ(map.GetCitySprite(2)->m_desc.tint >> 24, 36u);
    EXPECT_FALSE(map.GetCitySprite(3)->IsVisible()); // no owner yet
    map.SetCityOwner(-1, 2);
    EXPECT_FALSE(map.GetCitySprite(2)->IsVisible());
    map.SetCityOwner(force, 40); // no such city
}

TEST_F(EvMapViewTest, FadesTakeOneSecondInAndThreeOut)
{
    Screen(1280, 960);
    CEvMapView map;
    map.Create(nullptr, 0x51000, nullptr);
    map.BeginFadeIn();
    // Half of the one second gives 255 * 0.5 = 127.5, cut to 127. The way out reaches the same
    // value after 1.5 of its 3 seconds.
    map.Animate(0.5f);
    EXPECT_EQ(map.GetViewAlpha(), 127);
    map.Animate(0.5f);
    EXPECT_EQ(map.GetViewAlpha(), 255);
    EXPECT_EQ(map.GetFadeMode(), kEvMapFadeNone);
    map.BeginFadeOut();
    map.Animate(1.5f);
    EXPECT_EQ(map.GetViewAlpha(), 127);
    map.Animate(1.5f);
    EXPECT_EQ(map.GetViewAlpha(), 0);
    // The mark strip runs nine frames in 1.35 s, over and over.
    CEvMapView marks;
    // A second view, since the first has already been animated for four seconds.
    marks.Create(nullptr, 0x51000, nullptr);
    // A frame lasts 1.35 / 9 = 0.15 s, so 0.61 s falls in frame 4; the extra 0.01 keeps rounding
    // from landing in frame 3. One whole round more must come back to the same frame.
    marks.Animate(0.15f * 4 + 0.01f);
    EXPECT_EQ(marks.GetMarkerFrame(), 4);
    marks.Animate(1.35f);
    EXPECT_EQ(marks.GetMarkerFrame(), 4);
}

// A display for a test whose fixture is the image-set one.
struct HeadlessDisplay : DisplayTest {
    // The test base class leaves this pure virtual, so an empty body is needed before the fixture
    // can be used as a plain member.
    void TestBody() override {}
    // The framework calls SetUp and TearDown only on the running test's own fixture; for this
    // member they are called by hand, and each Start needs its Stop.
    void Start(int w, int h)
    {
        SetUp();
        ResetDisplayManager();
        SetShellDisplay(CreateDisplayManager(nullptr, w, h));
    }
    void Stop() { TearDown(); }
};

class EvMapSheetTest : public ImageSetTest {
protected:
    void SetUp() override
    {
        ImageSetTest::SetUp();
        m_display.Start(1280, 960);
        ClearWorld();
        BuildSmallWorld();
    }
    // Undoes SetUp in reverse: the display goes first, then the image sets beneath it.
    void TearDown() override
    {
        m_display.Stop();
        ImageSetTest::TearDown();
    }
    HeadlessDisplay m_display;
};

TEST_F(EvMapSheetTest, TheCityPicturesKeepTheirSheetWhileTheViewLives)
{
    constexpr int kSet = 138;
    constexpr int kFirstCityImage = 2241;
    // Installed before the view is created, so that Create finds the set and can take its
    // reference.
    InstallSolidSet(kSet, 128, 118, 0xFF336699u);
    {
        CEvMapView map;
        map.Create(nullptr, 0x51000, nullptr);
        EXPECT_EQ(GetImageSetReferenceCount(kSet), kInstalledReferences + 1);
        // From here on the view's reference alone keeps the set loaded. The inner block then ends
        // the view, and the last check sees the set go.
        ReleaseImageSet(kSet); // whoever else held the set lets it go
        ASSERT_TRUE(IsImageSetLoaded(kSet));
        ASSERT_NE(map.GetCitySprite(0), nullptr);
        EXPECT_EQ(map.GetCitySprite(0)->m_desc.source, FindImageRect(kFirstCityImage, nullptr));
    }
    EXPECT_FALSE(IsImageSetLoaded(kSet)) << "the view's own reference goes with it";
}

} // namespace
