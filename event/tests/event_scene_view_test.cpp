// The drawn scene: background cross-fades, picture slots and the dim behind scene pictures, on the
// headless display.
#include "event/event_scene_view.h"

#include <gtest/gtest.h>

#include "event/ev_map_view.h"
#include "event/event_manager.h"
#include "event/recollection.h"
#include "event/tests/scripted_event_presenter.h"
#include "platform/callback_list.h"
#include "ui/sprite/screen_effect.h"
#include "ui/sprite/sprite_screen.h"
#include "ui/tests/display_fixture.h"
#include "ui/view/display_manager.h"

namespace {

// The tests feed time to the scene layers, either directly through Advance or by a scripted clock
// and frame callbacks, and then read ids, alphas and dim counts. The display is made before the
// presenter and the scene are reset.
class EventSceneViewTest : public DisplayTest {
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        ASSERT_NE(MakeDisplay(), nullptr);
        InstallScriptedEventPresenter();
        ResetEventScene();
    }
    void TearDown() override
    {
        // The run's layers are closed while the display still exists, because their sprites are
        // shown on its screen.
        CloseEventSceneLayers();
        DisplayTest::TearDown();
    }
    // The low byte of the sprite's alpha word: 0 is fully transparent, 255 fully opaque.
    static int Alpha(const EventSceneSprite& s) { return int(s.sprite.m_desc.alpha & 0xFFu); }
};

TEST_F(EventSceneViewTest, BackgroundFadesInThenOutFromItsQueue)
{
    CEventSceneLayers layers;
    layers.PushBackground(5);
    // The id -1 asks for a fade to no background. It queues behind the fade-in of 5, which has
    // already begun and so is the current id.
    layers.PushBackground(-1);
    EXPECT_EQ(layers.GetBackground().id, 5);
    EXPECT_EQ(Alpha(layers.GetBackground()), 0);
    layers.Advance(450);
    // The fade takes 900 ms, so this is its midpoint: a quarter of 255 is 63.75, cut to 63.
    EXPECT_EQ(Alpha(layers.GetBackground()), 63); // eased: a quarter at half the time
    layers.Advance(450);
    EXPECT_EQ(Alpha(layers.GetBackground()), 255);
    EXPECT_TRUE(layers.IsBusy()); // the fade out is still queued
    // The queued fade starts in an Advance after the one that finished the fade-in, hence a short
    // step before the full 900 ms.
    layers.Advance(1);            // the fade out begins
    layers.Advance(900);
    EXPECT_EQ(layers.GetBackground().id, -1);
    EXPECT_EQ(layers.GetQueuedBackgrounds(), 0);
    EXPECT_FALSE(layers.IsBusy());
}

TEST_F(EventSceneViewTest, BackgroundEightyEightShowsTheEventMapAndFadesItOut)
{
    CEventSceneLayers layers;
    EXPECT_EQ(layers.GetMapViewIfMade(), nullptr); // made on demand
    layers.PushBackground(kEventMapBackground);
    // This pointer is used again after the fade-out, so the layers must hide the map view then and
    // not delete it.
    CEvMapView* map = layers.GetMapViewIfMade();
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(map->IsVisible());
    EXPECT_EQ(layers.GetBackground().id, kEventMapBackground);
    layers.Advance(500);
    EXPECT_TRUE(layers.IsBusy());
    // The map is still fading at 500 ms and must be opaque and at rest by 1000 ms.
    layers.Advance(500);
    EXPECT_EQ(map->GetViewAlpha(), 255);
    EXPECT_FALSE(layers.IsBusy());
    layers.PushBackground(-1);
    layers.Advance(3000);
    EXPECT_FALSE(map->IsVisible());
    EXPECT_EQ(layers.GetBackground().id, -1);
    EXPECT_FALSE(layers.IsBusy());
}

TEST_F(EventSceneViewTest, PictureSlotsPlacesAndDim)
{
    CEventSceneLayers layers;
    // The last argument is the place: 0 is the centre, 1 is left and 2 is right. Here x = 32 - 150
    // = -118, so part of the picture lies off the screen.
    layers.ShowPicture(0, 3, 1); // 576 x 432, 150 to the left of the centre of 640 x 480
    layers.ShowPicture(0, 4, 0); // occupied: waits until hidden
    layers.ShowPicture(5, 4, 0); // no such slot
    layers.ShowPicture(1, 151, 2);
    const Rect r = layers.GetPicture(0).sprite.GetRect();
    EXPECT_EQ(r.x, (640 - 576) / 2 - 150);
    EXPECT_EQ(r.y, (480 - 432) / 2);
    EXPECT_EQ(r.w, 576);
    EXPECT_EQ(layers.GetPicture(0).id, 3);
    EXPECT_EQ(layers.GetPicture(1).sprite.GetRect().x, (640 - 576) / 2 + 150);
    EXPECT_EQ(layers.CountDimRequests(), 1); // officer picture 151 dims nothing
    // The dim request ends at once, although the picture itself still needs 800 ms to fade out.
    layers.HidePicture(0);
    EXPECT_EQ(layers.CountDimRequests(), 0);
    layers.Advance(800);
    // The slot is empty, not filled with picture 4: a request made while a slot is occupied is not
    // kept for later.
    EXPECT_EQ(layers.GetPicture(0).id, -1);
    EXPECT_EQ(layers.GetPicture(0).sprite.GetManager(), nullptr);
    layers.ShowPicture(0, 7, 0);
    EXPECT_EQ(layers.GetPicture(0).id, 7);
    // Slot 2 exists and is free, so it is the picture id that is refused here.
    layers.ShowPicture(2, 200, 0); // no such picture: the slot stays empty
    EXPECT_EQ(layers.GetPicture(2).id, -1);
}

// While the message window fast-forwards a picture moves three times as fast: its 800 ms fade-in
// is over after 267 ms; at its own pace it still runs.
TEST_F(EventSceneViewTest, PicturesHurryThreefoldWhileTheMessagesFastForward)
{
    for (const bool fast : {false, true}) {
        CEventSceneLayers layers;
        layers.ShowPicture(0, 3, 0);
        ASSERT_TRUE(layers.GetPicture(0).moving);
        // Fast-forwarded, 267 ms count as 801, just past the 800 ms fade; at normal pace only a
        // third of it has passed.
        layers.Advance(267, fast);
        EXPECT_EQ(layers.GetPicture(0).moving, !fast) << fast;
        EXPECT_EQ((layers.GetPicture(0).sprite.m_desc.alpha & 0xFFu) == 255u, fast) << fast;
    }
}

TEST_F(EventSceneViewTest, FrameCallbackHoldsTheDimWhilePicturesShow)
{
    // Static, so that the hook's lambda can read it without a capture. It keeps its value if the
    // test is repeated, so only differences between readings matter.
    static uint32_t clock = 0;
    ScriptedEvents().getClockMs = [] { return clock; };
    CEventSceneLayers layers;
    layers.OnRegister();
    layers.ShowPicture(0, 1, 0);
    clock += 100;
    layers.OnFrame();
    CQorvuScreenEffect& dim = GetTopScreen()->GetScreenEffect(0);
    EXPECT_NE(dim.m_kind, CQorvuScreenEffect::kInactive);
    layers.HidePicture(0);
    // OnFrame takes its step from the clock, and 1000 ms exceed the 800 ms fade, so this single
    // frame empties the slot.
    clock += 1000;
    layers.OnFrame();
    EXPECT_EQ(layers.GetPicture(0).id, -1);
}

TEST_F(EventSceneViewTest, DefaultHooksReachTheLayersOfTheRunOnly)
{
    // The list may already exist from an earlier test. The count of 0 at the end requires that
    // nothing else is registered on it.
    if (GetCallbackList() == nullptr) {
        CreateCallbackList();
    }
    static uint32_t clock = 0;
    CScriptedEventPresenter& h = ScriptedEvents();
    h.getClockMs = [] { return clock; };
    // EndScene waits by stepping frames. Each step must both move the clock and broadcast the
    // frame, or the fades would make no progress.
    h.frameStep = [] {
        clock += 16;
        BroadcastFrame();
    };
    // Slot 0 is asked for again after BeginScene; this earlier call must leave nothing behind that
    // would occupy it.
    h.ShowPicture(0, 1, 0); // no run: nothing
    h.BeginScene();
    ASSERT_NE(GetEventSceneLayers(), nullptr);
    h.ShowPicture(0, 1, 0);
    h.ShowBackground(70);
    EXPECT_EQ(GetEventSceneLayers()->GetPicture(0).id, 1);
    EXPECT_EQ(GetEventSceneLayers()->GetBackground().id, 70);
    h.HidePicture(0);
    h.ShowBackground(-1);
    h.EndScene(); // the fades play out over frames first
    // The layers live only from BeginScene to EndScene, so a pointer to them must not be kept
    // beyond that.
    EXPECT_EQ(GetEventSceneLayers(), nullptr);
    EXPECT_EQ(GetCallbackCount(GetCallbackList()), 0);
}

// Each CKaisouScreen sits in a block of its own because its destructor does the cleaning up: the
// checks after the block see what it leaves behind.
TEST_F(EventSceneViewTest, TheRecollectionPlaysOnAFrozenLayerAndLeavesNoDimBehind)
{
    CQorvuDisplayManager* display = GetDisplayManager();
    CQorvuSpriteScreen* game = display->GetTopScreen();
    const int before = display->GetAddedScreenCount();
    {
        CKaisouScreen screen;
        EXPECT_TRUE(screen.IsLayered());
        EXPECT_EQ(display->GetAddedScreenCount(), before + 1);
        ASSERT_NE(display->GetTopScreen(), game);
        screen.BeginDim(kEventBackgroundPriority - 1);
        // The top screen is now the added layer, so the dim is counted there and not on the game's
        // screen.
        EXPECT_EQ(display->GetTopScreen()->GetScreenEffect(0).m_nesting, 1);
        EXPECT_EQ(game->GetScreenEffect(0).m_nesting, 0) << "the game's own screen is not touched";
    }
    EXPECT_EQ(display->GetAddedScreenCount(), before);
    EXPECT_EQ(display->GetTopScreen(), game);

    // No room for another layer: the show plays over the game, and its dim ends with it.
    ASSERT_EQ(display->PushScreenLayer(), 1);
    // This push takes the last free layer, so the next CKaisouScreen has to borrow this screen.
    CQorvuSpriteScreen* full = display->GetTopScreen();
    {
        CKaisouScreen screen;
        EXPECT_FALSE(screen.IsLayered());
        EXPECT_EQ(display->GetTopScreen(), full);
        screen.BeginDim(kEventBackgroundPriority - 1);
        EXPECT_EQ(full->GetScreenEffect(0).m_nesting, 1);
    }
    // On a borrowed screen the destructor must end the dim itself, since no layer is removed that
    // would take it along.
    EXPECT_EQ(full->GetScreenEffect(0).m_nesting, 0);
    EXPECT_EQ(display->GetTopScreen(), full) << "a layer it did not open stays";
    // The test pushed this layer, so the test pops it.
    display->PopScreenLayer();
}

} // namespace
