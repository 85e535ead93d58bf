// The portrait layer: poses by layout, the motions of the move command, queued steps and their
// speed, shakes, holds and the speaker's step forward, on the headless 640 x 480 display.
#include "event/event_portrait_layer.h"

#include <gtest/gtest.h>

#include "blit/surface.h"
#include "platform/shell_display.h"
#include "ui/image/face_cache.h"
#include "ui/tests/display_fixture.h"
#include "ui/view/display_manager.h"
#include "ui/view/view_objects.h"
#include "world/person.h"
#include "world/tests/world_fixture.h"

namespace {

// c = 320; b = 240 - min((480 - 544) / 2, 32) = 272: speaking y 256, listening y 286.
constexpr int kCentre = 320, kSpeakingY = 256, kListeningY = 286;

class EventPortraitLayerTest : public DisplayTest {
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        ASSERT_NE(MakeDisplay(), nullptr);
        ASSERT_EQ(ScreenWidth(), 640);
        ASSERT_EQ(ScreenHeight(), 480);
    }

    // Person 7 in slot 1 under layout 2, shown where he listens.
    static void Stand(EventPortraitLayer& layer, int person = 7, int slot = 1)
    {
        layer.SetLayout(2);
        layer.ShowPortrait(person, slot);
        layer.MovePortrait(person, slot, 0);
    }
};

struct PoseCase {
    int layout, slot;
    bool speaking;
    int x, y;
    float scale;
};

TEST_F(EventPortraitLayerTest, PosesFollowTheLayoutTable)
{
    constexpr PoseCase kCases[] = {
        {1, 1, true, kCentre, kSpeakingY, 1.0f},         {1, 1, false, kCentre - 300, kListeningY, 0.8f},
        {2, 2, true, kCentre + 180, kSpeakingY, 1.0f},   {3, 1, true, kCentre - 300, kSpeakingY, 1.0f},
        {4, 2, false, kCentre + 180, kListeningY, 0.8f}, {5, 0, false, kCentre, kListeningY, 0.8f},
        {9, 2, false, kCentre, kSpeakingY, 0.8f}, // any other layout: all in the centre, at the speaking height
    };
    for (const PoseCase& c : kCases) {
        EventPortraitLayer layer;
        layer.SetLayout(c.layout);
        const SceneStep pose = layer.Pose(c.slot, c.speaking);
        EXPECT_EQ(pose.x, c.x) << "layout " << c.layout << " slot " << c.slot;
        EXPECT_EQ(pose.y, c.y) << "layout " << c.layout;
        EXPECT_EQ(pose.scale, c.scale);
    }
    EventPortraitLayer layer;
    const uint32_t first = layer.Pose(0, true).priority;
    EXPECT_GT(layer.Pose(1, true).priority, first); // the latest speaker is drawn on top
    EXPECT_EQ(layer.Pose(1, false).priority, kPortraitBasePriority);
}

// The base height b = H / 2 - min((H - 544) / 2, 32) on taller screens: the lift is capped at 32.
TEST_F(EventPortraitLayerTest, TheBaseHeightFollowsTheScreen)
{
    struct HeightCase {
        int w, h, speakingY, listeningY;
    };
    constexpr HeightCase kCases[] = {
        {1024, 576, 256, 286},  // b = 288 - 16 = 272
        {1280, 720, 312, 342},  // b = 360 - 32 = 328
        {1920, 1200, 552, 582}, // b = 600 - 32 = 568
    };
    for (const HeightCase& c : kCases) {
        ResetDisplayManager();
        SetShellDisplay(CreateDisplayManager(nullptr, c.w, c.h));
        ASSERT_EQ(ScreenHeight(), c.h);
        EventPortraitLayer layer;
        layer.SetLayout(3);
        EXPECT_EQ(layer.Pose(1, true).y, c.speakingY) << c.h;
        EXPECT_EQ(layer.Pose(1, true).x, c.w / 2 - 300) << c.w;
        EXPECT_EQ(layer.Pose(1, false).y, c.listeningY) << c.h;
    }
}

TEST_F(EventPortraitLayerTest, PlacingMotionsNeedNoAnimationAndAPersonInNoSlotIsIgnored)
{
    EventPortraitLayer layer;
    Stand(layer);
    EXPECT_FALSE(layer.IsBusy());
    layer.MovePortrait(7, 1, 1);
    EXPECT_FALSE(layer.IsBusy());
    EXPECT_EQ(layer.GetSlot(1).pose.x, kCentre - 180);
    EXPECT_EQ(layer.GetSlot(1).pose.y, kSpeakingY);
    EXPECT_TRUE(layer.GetSlot(1).sprite.IsVisible());
    layer.MovePortrait(8, 1, 4); // not shown
    layer.HidePortrait(8);
    EXPECT_FALSE(layer.IsBusy());
}

TEST_F(EventPortraitLayerTest, TwoQueuedMovesRunTheFirstAtDoubleSpeed)
{
    EventPortraitLayer layer;
    Stand(layer);                // listening at x 20
    layer.MovePortrait(7, 1, 4); // to speaking, 400 ms
    layer.MovePortrait(7, 1, 7); // back to listening, 400 ms
    layer.Update(100);           // elapsed 200 of 400: p = 0.25
    EXPECT_EQ(layer.GetSlot(1).pose.x, 20 + 30);
    layer.Update(100);
    EXPECT_EQ(layer.GetSlot(1).pose.x, kCentre - 180);
    EXPECT_EQ(layer.GetSlot(1).pose.scale, 1.0f);
    layer.Update(200); // the second alone: elapsed 200 of 400
    EXPECT_EQ(layer.GetSlot(1).pose.x, 140 - 30);
    layer.Update(200);
    EXPECT_EQ(layer.GetSlot(1).pose.x, 20);
    EXPECT_FALSE(layer.IsBusy());
}

TEST_F(EventPortraitLayerTest, SlidesFadesAndHidesEndWhereTheTableSays)
{
    EventPortraitLayer layer;
    layer.SetLayout(2);
    layer.ShowPortrait(7, 1);
    layer.MovePortrait(7, 1, 10); // from 480 to the left into the listening pose
    EXPECT_EQ(layer.GetSlot(1).pose.x, 20 - 480);
    layer.Update(400);
    EXPECT_EQ(layer.GetSlot(1).pose.x, 20);
    layer.MovePortrait(7, 1, 3); // transparent in the speaking pose, then fades in
    EXPECT_EQ(layer.GetSlot(1).pose.alpha, 0);
    layer.Update(400);
    EXPECT_EQ(layer.GetSlot(1).pose.alpha, 255);
    layer.MovePortrait(7, 1, 13); // away to the right while fading out: the slot is freed
    layer.Update(400);
    EXPECT_FALSE(layer.GetSlot(1).active);
    EXPECT_EQ(layer.FindSlot(7), -1);
}

TEST_F(EventPortraitLayerTest, MovingToAnotherSlotKeepsThePose)
{
    EventPortraitLayer layer;
    Stand(layer);
    layer.MovePortrait(7, 2, 0);
    EXPECT_FALSE(layer.GetSlot(1).active);
    EXPECT_EQ(layer.FindSlot(7), 2);
    EXPECT_EQ(layer.GetSlot(2).pose.x, kCentre + 300); // placed at once in slot 2's listening pose
}

TEST_F(EventPortraitLayerTest, ShakesSwingForTheirPassesOrUntilStopped)
{
    EventPortraitLayer layer;
    Stand(layer);
    layer.ShakePortrait(7, 2, 100);
    layer.Update(50); // p = 0.25: u = 8, two u to the right on the first pass
    EXPECT_EQ(layer.GetSlot(1).pose.x, kCentre - 180 + 16);
    layer.Update(50);
    layer.Update(50); // second pass: to the left
    EXPECT_EQ(layer.GetSlot(1).pose.x, kCentre - 180 - 16);
    layer.Update(50);
    EXPECT_FALSE(layer.IsBusy());
    EXPECT_EQ(layer.GetSlot(1).pose.x, kCentre - 180);

    layer.ShakePortrait(7, 0, 100); // until stopped
    for (int i = 0; i < 50; ++i) {
        layer.Update(30);
    }
    EXPECT_TRUE(layer.IsBusy());
    layer.StopPortrait(7);
    EXPECT_FALSE(layer.IsBusy());
    EXPECT_EQ(layer.GetSlot(1).pose.x, kCentre - 180);
}

TEST_F(EventPortraitLayerTest, TheSpeakerStepsForwardUnlessHeld)
{
    EventPortraitLayer layer;
    Stand(layer, 7, 1);
    Stand(layer, 8, 2);
    Stand(layer, 9, 0);
    layer.HoldPortrait(9, 1);
    layer.HighlightSpeaker(8);
    layer.Update(400);
    EXPECT_EQ(layer.GetSlot(2).pose.y, kSpeakingY);
    EXPECT_EQ(layer.GetSlot(1).pose.y, kListeningY);
    EXPECT_EQ(layer.GetSlot(0).pose.y, kListeningY); // held where it stood
    EXPECT_GT(layer.GetSlot(2).pose.priority, layer.GetSlot(1).pose.priority);
    layer.HideAllPortraits();
    layer.HighlightSpeaker(7); // fading out: no step
    layer.Update(400);
    for (int s = 0; s < kPortraitSlots; ++s) {
        EXPECT_FALSE(layer.GetSlot(s).active) << s;
    }
}

TEST_F(EventPortraitLayerTest, ResetDropsTheQueuedSteps)
{
    EventPortraitLayer layer;
    Stand(layer);
    layer.MovePortrait(7, 1, 4);
    layer.MovePortrait(7, 1, 7);
    layer.ResetPortraitQueues();
    EXPECT_FALSE(layer.IsBusy());
}

// One face, every pixel the same colour, for the persons of the small world.
class OneFaceCache : public qorvuframebuffer {
public:
    int32_t GetFace(int32_t, CQorvuSurface** surface, int32_t* sheetNumber, FaceRect* rect) override
    {
        *surface = &sheet;
        *sheetNumber = 0;
        *rect = FaceRect{0, 0, 360, 512};
        return kImageOk;
    }
    CQorvuSurface sheet;
};

constexpr uint32_t kRed = 0xFFC02010u;

uint32_t Tinted(int grey, int sepia)
{
    CQorvuSurface plain, shown;
    plain.AllocDibPlanes(3, 1, false, nullptr);
    shown.AllocDibPlanes(3, 1, false, nullptr);
    plain.FillRect(Rect{0, 0, 3, 1}, 0, kRed);
    TintPortraitFace(plain, shown, grey, sepia);
    const uint32_t c = shown.Pixels()[2];
    plain.Release();
    shown.Release();
    return c;
}

TEST_F(EventPortraitLayerTest, TheTwoColourChannelsTurnTheFaceGreyAndSepia)
{
    EXPECT_EQ(Tinted(0, 0), kRed);
    const uint32_t grey = Tinted(255, 0);
    EXPECT_EQ((grey >> 16) & 0xFF, grey & 0xFF); // all three channels equal
    EXPECT_EQ((grey >> 8) & 0xFF, grey & 0xFF);
    EXPECT_EQ(grey >> 24, 0xFFu);
    const uint32_t sepia = Tinted(0, 255);
    EXPECT_GT((sepia >> 16) & 0xFF, sepia & 0xFF); // warm: more red than blue
    EXPECT_NE(sepia, grey);
    const uint32_t half = Tinted(128, 0);
    EXPECT_NE(half, kRed);
    EXPECT_NE(half, grey);
}

TEST_F(EventPortraitLayerTest, MotionsFourteenAndFifteenTintTheShownFaceWithoutStacking)
{
    BuildSmallWorld();
    OneFaceCache faces;
    faces.sheet.AllocDibPlanes(360, 512, false, nullptr);
    faces.sheet.FillRect(Rect{0, 0, 360, 512}, 0, kRed);
    UseFaceCache(&faces);
    {
        EventPortraitLayer layer;
        layer.SetLayout(2);
        const int person = 1;
        ASSERT_NE(GetPerson(person), nullptr);
        layer.ShowPortrait(person, 0);
        layer.MovePortrait(person, 0, 0);
        const CQorvuSurface* face = layer.GetSlot(0).surface;
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->Pixels()[100], kRed);
        layer.MovePortrait(person, 0, 14, 400);
        layer.Update(200); // p = 0.25: part of the way to grey
        const uint32_t partway = face->Pixels()[100];
        EXPECT_NE(partway, kRed);
        layer.Update(400);
        EXPECT_EQ(layer.GetSlot(0).pose.tint[0], 255);
        const uint32_t grey = face->Pixels()[100];
        EXPECT_EQ((grey >> 16) & 0xFF, grey & 0xFF);
        EXPECT_EQ(grey, Tinted(255, 0));  // drawn from the plain face, not from the partway one
        layer.MovePortrait(person, 0, 0); // the listening pose carries no tint: the plain face returns
        layer.Update(1);
        EXPECT_EQ(face->Pixels()[100], kRed);
        layer.MovePortrait(person, 0, 15, 100);
        layer.Update(100);
        EXPECT_EQ(face->Pixels()[100], Tinted(0, 255));
    }
    ResetFaceCache();
    faces.sheet.Release();
}

} // namespace
