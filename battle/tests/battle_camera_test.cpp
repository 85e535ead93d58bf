// The battle camera: scripted moves, scroll keys, locking and the picture's bounds.
#include "battle/stage/battle_camera.h"

#include <gtest/gtest.h>

#include "battle/sim/battle_state.h"
#include "host/events.h"
#include "host/headless/headless.h"
#include "ui/view/view_event.h"

namespace {

// The full-size and reduced pictures of a field.
constexpr int kWidths[2] = {3840, 1920};
constexpr int kHeights[2] = {2400, 1200};

class BattleCameraTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetBattleState(GetBattleState());
        GetBattleState()->frameTime = 100;
        SetCameraViewSize(1280, 720);
        SetCameraPictureSizes(kWidths, kHeights);
        InitBattleCamera(GetBattleCamera());
        ResetBattleCamera();
        SetCameraZoom(0);
        SetCameraPosition(2000, 1200);
    }
    void TearDown() override
    {
        ReleaseKeys();
        SetCameraViewSize(0, 0);
        SetCameraPictureSizes(nullptr, nullptr);
    }
    void ReleaseKeys()
    {
        for (int k : {int(VK_LEFT), int(VK_RIGHT), int(VK_UP), int(VK_DOWN), VK_NUMPAD0 + 7}) {
            host::headless::SetKeyDown(k, false);
        }
    }
    BattleCamera& camera = GetBattleCamera();
};

} // namespace

TEST_F(BattleCameraTest, ScrollKeys)
{
    struct Case {
        int keys[2];
        int dx, dy;
    };
    // A step is the frame time x 8 at message speed 0, halved: 400 pixels.
    constexpr Case kCases[] = {
        {{VK_LEFT, 0}, -400, 0},
        {{VK_LEFT, VK_RIGHT}, -400, 0}, // left wins
        {{VK_NUMPAD0 + 7, 0}, -400, -400},
        {{VK_DOWN, 0}, 0, 400},
    };
    for (const Case& c : kCases) {
        SetCameraPosition(2000, 1200);
        for (int k : c.keys) {
            if (k != 0) {
                host::headless::SetKeyDown(k, true);
            }
        }
        StepBattleCamera(100);
        EXPECT_EQ(camera.dx, c.dx) << c.keys[0];
        EXPECT_EQ(camera.dy, c.dy) << c.keys[0];
        ReleaseKeys();
    }
    GetBattleState()->unattendedNow = 1; // input blocked
    host::headless::SetKeyDown(VK_LEFT, true);
    StepBattleCamera(100);
    EXPECT_EQ(camera.dx, 0);
}

TEST_F(BattleCameraTest, MovesLockAndBounds)
{
    CameraMove m;
    m.kind = kCameraMoveLinear;
    m.fromX = 2000;
    m.fromY = 1200;
    m.deltaX = 400;
    m.deltaY = -200;
    m.duration = 1000;
    m.ease = 0;
    ASSERT_EQ(StartCameraMove(m), 1);
    StepBattleCamera(500);
    EXPECT_EQ(camera.x, 2200) << "half way without ease";
    StepBattleCamera(500);
    EXPECT_EQ(camera.x, 2400);
    EXPECT_EQ(camera.y, 1000);
    EXPECT_EQ(camera.scripted.kind, kCameraMoveNone) << "finished";
    // An instant move lands at once.
    m.instant = 1;
    m.fromX = 1000;
    ASSERT_EQ(StartCameraMove(m), 1);
    StepBattleCamera(10);
    EXPECT_EQ(camera.x, 1400);
    // Locked, a move is refused and the camera stays.
    camera.locked = 1;
    m.fromX = 3000;
    EXPECT_EQ(StartCameraMove(m), 0);
    StepBattleCamera(10);
    EXPECT_EQ(camera.x, 1400);
    camera.locked = 0;
    // The view never leaves the picture: 1280 wide on the 1920 reduced picture keeps 640..1279.
    SetCameraZoom(1);
    EXPECT_EQ(camera.x, 700) << "the same place, scaled";
    SetCameraPosition(0, 0);
    EXPECT_EQ(camera.x, 640);
    EXPECT_EQ(camera.y, 360);
    SetCameraPosition(5000, 5000);
    EXPECT_EQ(camera.x, 1279);
    EXPECT_EQ(camera.y, 1200 - 360 - 1);
}

// The mouse's scroll: a cursor in the 4-pixel band at an edge moves the view by the frame's time
// once the offset passes 10 pixels; a drag moves it by the hand's way past an 8-pixel dead zone;
// touch operation scrolls at no edge.
TEST_F(BattleCameraTest, TheMouseScrollsAtTheScreensEdgeAndByADrag)
{
    struct Edge {
        int x, y, frameTime;
        int dx, dy;
    };
    constexpr Edge kEdges[] = {
        {0, 360, 50, -50, 0}, {3, 360, 50, -50, 0},  {4, 360, 50, 0, 0},   {1279, 360, 50, 50, 0},
        {640, 0, 50, 0, -50}, {0, 719, 50, -50, 50}, {640, 360, 50, 0, 0}, {1280, 360, 50, 0, 0},
        {-1, -1, 50, 0, 0},   {0, 360, 8, 0, 0}, // 8 pixels stay in the offset, under the 10
    };
    for (const Edge& e : kEdges) {
        ResetCameraScroll();
        SetCameraPosition(2000, 1200);
        ScrollCameraAtEdge(e.frameTime, e.x, e.y);
        ApplyCameraScroll();
        EXPECT_EQ(camera.x - 2000, e.dx) << e.x << "," << e.y;
        EXPECT_EQ(camera.y - 1200, e.dy) << e.x << "," << e.y;
    }
    // Small steps add up until they pass the threshold.
    ResetCameraScroll();
    SetCameraPosition(2000, 1200);
    for (int k = 0; k < 2; ++k) {
        ScrollCameraAtEdge(6, 0, 360);
        ApplyCameraScroll();
    }
    EXPECT_EQ(camera.x, 1988);

    // A drag: within the dead zone nothing; past it the ground follows the hand; let go, a new
    // press starts a new drag.
    ResetCameraScroll();
    SetCameraPosition(2000, 1200);
    DragCameraScroll(600, 300, 1);
    DragCameraScroll(606, 304, 1);
    EXPECT_EQ(ApplyCameraScroll(), 0);
    EXPECT_EQ(GetCameraScroll().dragged, 0);
    DragCameraScroll(500, 250, 1);
    EXPECT_EQ(GetCameraScroll().dragged, 1);
    EXPECT_EQ(ApplyCameraScroll(), 1);
    EXPECT_EQ(camera.x, 2100);
    EXPECT_EQ(camera.y, 1250);
    DragCameraScroll(500, 250, 0);
    EXPECT_EQ(GetCameraScroll().dragging, 0);
    DragCameraScroll(900, 250, 1);
    EXPECT_EQ(ApplyCameraScroll(), 0) << "a new press is not a move";
    // Locked, the camera stays and the offset is dropped.
    camera.locked = 1;
    ScrollCameraAtEdge(50, 0, 360);
    EXPECT_EQ(ApplyCameraScroll(), 0);
    camera.locked = 0;
    EXPECT_EQ(ApplyCameraScroll(), 0);
    EXPECT_EQ(camera.x, 2100);

    // In touch operation the mouse scrolls nothing: a cursor at the edge adds nothing.
    GetBattleState()->touchOperation = 1;
    ResetCameraScroll();
    host::headless::SetKeyDown(VK_LBUTTON, true);
    ScrollCameraByMouse(50, 1, 1);
    EXPECT_EQ(camera.x, 2100);
    EXPECT_EQ(GetCameraScroll().dragging, 0) << "no mouse drag in touch operation";
    host::headless::SetKeyDown(VK_LBUTTON, false);
    GetBattleState()->touchOperation = 0;
}

// A finger's pan: the ground follows the finger, the offset taken past 10 pixels like the mouse's.
// A step of more than 10 pixels starts a touch scroll, an inertia or end step ends it and leaves
// it remembered (its lift selects nothing); in touch operation the pan still moves the view.
TEST_F(BattleCameraTest, AFingersPanMovesTheViewAndMarksItsTouchScroll)
{
    struct Step {
        int dx, dy, flags;
        int cameraDx, cameraDy;
        int scrolling, scrolled;
    };
    constexpr Step kSteps[] = {
        {4, 0, 0, 0, 0, 0, 0},                  // 4 pixels stay in the offset
        {8, -3, 0, -12, 3, 0, 0},               // 12 taken together; small steps start no touch scroll
        {30, 20, 0, -30, -20, 1, 0},            // a long step starts it
        {-15, 0, kGestureInertia, 15, 0, 0, 1}, // inertia ends it, remembered
        {0, 0, kGestureEnd, 0, 0, 0, 1},
    };
    ResetCameraScroll();
    for (int touch = 0; touch < 2; ++touch) {
        GetBattleState()->touchOperation = touch;
        ResetCameraScroll();
        SetCameraPosition(2000, 1200);
        int k = 0;
        for (const Step& step : kSteps) {
            const int32_t x = camera.x, y = camera.y;
            PanCameraScroll(step.dx, step.dy, step.flags);
            ScrollCameraByMouse(0, 0, 0);
            EXPECT_EQ(camera.x - x, step.cameraDx) << "touch " << touch << " step " << k;
            EXPECT_EQ(camera.y - y, step.cameraDy) << "touch " << touch << " step " << k;
            EXPECT_EQ(GetCameraScroll().touchScrolling, step.scrolling) << "step " << k;
            EXPECT_EQ(GetCameraScroll().touchScrolled, step.scrolled) << "step " << k;
            ++k;
        }
    }
    GetBattleState()->touchOperation = 0;
}
