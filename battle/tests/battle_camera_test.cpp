// The battle camera: scripted moves, scroll keys, locking and the picture's bounds.
#include "battle/sim/battle_camera.h"

#include <gtest/gtest.h>

#include "battle/sim/battle_state.h"
#include "host/events.h"
#include "host/headless/headless.h"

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
