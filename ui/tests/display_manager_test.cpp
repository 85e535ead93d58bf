#include "ui/view/display_manager.h"

#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "host/clock.h"
#include "host/headless/headless.h"
#include "ovgl/memory_allocator.h"
#include "platform/display_checks.h"
#include "platform/frame_step.h"
#include "platform/main_window.h"
#include "ui/sprite/screen_effect.h"
#include "ui/sprite/sprite_manager.h"
#include "ui/tests/display_fixture.h"

namespace {

uint32_t BackPixel(CQorvuDisplayManager* display, int x, int y)
{
    const CQorvuSurface* back = display->GetBackBuffer();
    return back->Pixels()[size_t(y) * size_t(back->Pitch()) + size_t(x)];
}

} // namespace

class DisplayManagerTest : public DisplayTest {};

TEST_F(DisplayManagerTest, CreateSizesTheBackBufferFromTheLargestModesAndAddsTheBaseScreen)
{
    CQorvuDisplayManager* display = MakeDisplay();
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(CreateDisplayManager(nullptr, 1, 1), display) << "once per process";
    // 2000 x 300 and 700 x 1300 are beyond the limits; width and height are the largest apart.
    EXPECT_EQ(display->GetLargestModeWidth(), 800);
    EXPECT_EQ(display->GetLargestModeHeight(), 480);
    EXPECT_EQ(display->GetBackBuffer()->Width(), 800);
    EXPECT_EQ(display->GetBackBuffer()->Height(), 480);
    ASSERT_EQ(display->GetPresentRectCount(), 1);
    EXPECT_EQ(display->GetPresentRect(0).w, 800);
    EXPECT_EQ(display->GetPresentRect(0).h, 480);
    EXPECT_EQ(display->GetScreenWidth(), display->GetClientWidth());
    EXPECT_EQ(display->GetAddedScreenCount(), 1);
    ASSERT_NE(display->GetTopScreen(), nullptr);
    EXPECT_FALSE(display->GetTopScreen()->HasOwnBackground()) << "the base screen has nothing beneath";
    EXPECT_EQ(display->GetTopScreen()->CountSprites(), kScreenEffectCount);
    EXPECT_TRUE(display->GetTopScreen()->CheckTree());
    EXPECT_GT(display->GetArena().GetTotalSize(), size_t(8 * 800 * 480));
}

// The battles read the client size: after a change of the screen mode it must be the new one
// (it kept the size the game started in, and a battle at 1920 x 1200 stopped at the old width).
TEST_F(DisplayManagerTest, TheClientSizeFollowsEveryChangeOfTheScreenMode)
{
    CQorvuDisplayManager* display = MakeDisplay(1920, 1200);
    ASSERT_NE(display, nullptr);
    ASSERT_EQ(display->GetClientWidth(), 1920);
    struct Case {
        int w, h, fullScreen;
        int accepted;
        int clientW, clientH;
    };
    const Case cases[] = {
        {1280, 720, 0, 1, 1280, 720},   {1920, 1200, 1, 1, 1920, 1200}, {1024, 576, 0, 1, 1024, 576},
        {1920, 1080, 0, 0, 1024, 576},  // framed it is too wide, and the display has no such mode
        {1920, 1200, 0, 1, 1920, 1200}, // too large framed: full screen at that mode
        {1280, 720, 0, 1, 1280, 720},
    };
    for (const Case& c : cases) {
        const std::string name = std::to_string(c.w) + "x" + std::to_string(c.h) + (c.fullScreen ? " full" : "");
        EXPECT_EQ(ChangeScreenMode(c.w, c.h, c.fullScreen) != 0 ? 1 : 0, c.accepted) << name;
        EXPECT_EQ(display->GetClientWidth(), c.clientW) << name;
        EXPECT_EQ(display->GetClientHeight(), c.clientH) << name;
        EXPECT_EQ(display->GetScreenWidth(), c.clientW) << name;
        host::Rect client;
        ASSERT_TRUE(host::GetClientRect(GetMainWindow(), &client));
        EXPECT_EQ(client.Width(), c.clientW) << name << ": the window's client area is the screen";
        EXPECT_EQ(client.Height(), c.clientH) << name;
    }
}

TEST_F(DisplayManagerTest, AThirdScreenIsRefusedAndChangesNothing)
{
    CQorvuDisplayManager* display = MakeDisplay();
    ASSERT_EQ(display->AddScreen(), 1);
    CQorvuSpriteScreen* top = display->GetTopScreen();
    const size_t used = display->GetArena().GetUsedSize();
    EXPECT_EQ(display->AddScreen(), 0);
    EXPECT_EQ(display->GetAddedScreenCount(), 2);
    EXPECT_EQ(display->GetScreens().Count(), 2);
    EXPECT_EQ(display->GetTopScreen(), top);
    EXPECT_EQ(display->GetArena().GetUsedSize(), used);
}

TEST_F(DisplayManagerTest, LayerPopsKeepTheBaseLayer)
{
    CQorvuDisplayManager* display = MakeDisplay();
    CQorvuSpriteScreen* base = display->GetTopScreen();
    ASSERT_EQ(display->PushScreenLayer(), 1);
    EXPECT_EQ(display->PushScreenLayer(), 0);
    EXPECT_NE(display->GetTopScreen(), base);
    display->PopScreenLayer();
    display->PopScreenLayer();
    EXPECT_EQ(display->GetTopScreen(), base);
    EXPECT_EQ(display->GetAddedScreenCount(), 1);
}

TEST_F(DisplayManagerTest, RemovingScreensStopsAtNoneAndReturnsTheirMemory)
{
    CQorvuDisplayManager* display = MakeDisplay();
    const size_t baseUsed = display->GetArena().GetUsedSize();
    CQorvuSpriteScreen* base = display->GetTopScreen();
    ASSERT_EQ(display->AddScreen(), 1);
    // A view's sprite in the upper layer is left detached, not pointing into the freed layer.
    CQorvuSprite held;
    ASSERT_EQ(held.SetSurface(SolidSurface(2, 2, 0xFFFFFFFF)), 1);
    ASSERT_EQ(AddSpriteToTopScreen(&held), 1);
    display->RemoveLastScreen();
    EXPECT_EQ(display->GetTopScreen(), base);
    EXPECT_EQ(display->GetArena().GetUsedSize(), baseUsed);
    EXPECT_EQ(held.GetManager(), nullptr);
    EXPECT_EQ(AddSpriteToTopScreen(&held), 1);
    held.RemoveFromManager();

    display->RemoveLastScreen();
    EXPECT_EQ(display->GetAddedScreenCount(), 0);
    EXPECT_FALSE(display->HasScreens());
    EXPECT_EQ(GetTopScreen(), nullptr);
    EXPECT_EQ(AddSpriteToTopScreen(&held), 0) << "no layer";
    const size_t emptyUsed = display->GetArena().GetUsedSize();
    display->RemoveLastScreen(); // none left: nothing happens
    EXPECT_EQ(display->GetAddedScreenCount(), 0);
    EXPECT_EQ(display->GetArena().GetUsedSize(), emptyUsed);
    // Stepping a frame with no layer still presents.
    const int presents = host::headless::PresentCount(m_window);
    EXPECT_EQ(FrameStep(), 0);
    EXPECT_GT(host::headless::PresentCount(m_window), presents); // a first WM_PAINT may present too
}

TEST_F(DisplayManagerTest, AnAddedScreenStartsFromAStillCopyOfTheBackBuffer)
{
    CQorvuDisplayManager* display = MakeDisplay();
    CQorvuSurface* back = display->GetBackBuffer();
    back->FillRect(Rect{0, 0, 800, 480}, 0, 0xFF204060);
    back->FillRect(Rect{100, 50, 10, 10}, 0, 0xFFC0A080);
    ASSERT_EQ(display->AddScreen(), 1);
    CQorvuSpriteScreen* top = display->GetTopScreen();
    ASSERT_TRUE(top->HasOwnBackground());
    EXPECT_EQ(top->GetBackground().Width(), 800);
    EXPECT_EQ(top->CountSprites(), 1 + kScreenEffectCount);
    EXPECT_TRUE(top->CheckTree());

    // What the lower layer drew is gone from the back buffer; the still picture brings it back.
    back->FillRect(Rect{0, 0, 800, 480}, 0, 0);
    EXPECT_EQ(FrameStep(), 0);
    EXPECT_EQ(BackPixel(display, 0, 0), 0xFF204060u);
    EXPECT_EQ(BackPixel(display, 105, 55), 0xFFC0A080u);
    EXPECT_EQ(BackPixel(display, 799, 479), 0xFF204060u);
    EXPECT_EQ(host::headless::FramePixel(m_window, 105, 55), 0xFFC0A080u);
    EXPECT_EQ(host::headless::FramePixel(m_window, 1, 1), 0xFF204060u);

    display->RemoveLastScreen();
    EXPECT_FALSE(display->GetTopScreen()->HasOwnBackground());
}

TEST_F(DisplayManagerTest, FrameStepDrawsTheTopScreenAndPresentsOnlyThePresentRectangles)
{
    CQorvuDisplayManager* display = MakeDisplay();
    CQorvuSprite sprite;
    ASSERT_EQ(sprite.SetSurface(SolidSurface(800, 480, 0xFF112233)), 1);
    sprite.SetVisible(1);
    ASSERT_EQ(AddSpriteToTopScreen(&sprite), 1);
    EXPECT_EQ(FrameStep(), 0);
    EXPECT_EQ(host::headless::FramePixel(m_window, 0, 0), 0xFF112233u);
    EXPECT_EQ(host::headless::FramePixel(m_window, 300, 200), 0xFF112233u);

    const Rect dirty[2] = {{10, 10, 20, 5}, {300, 200, 1, 1}};
    ASSERT_EQ(display->SetPresentRects(dirty, 2), 1);
    const Rect tooMany[4] = {};
    EXPECT_EQ(display->SetPresentRects(tooMany, 4), 0);
    EXPECT_EQ(display->GetPresentRectCount(), 2);
    sprite.RemoveFromManager();
    display->GetBackBuffer()->FillRect(Rect{0, 0, 800, 480}, 0, 0xFF445566);
    EXPECT_EQ(FrameStep(), 0);
    EXPECT_EQ(host::headless::FramePixel(m_window, 10, 10), 0xFF445566u);
    EXPECT_EQ(host::headless::FramePixel(m_window, 29, 14), 0xFF445566u);
    EXPECT_EQ(host::headless::FramePixel(m_window, 300, 200), 0xFF445566u);
    EXPECT_EQ(host::headless::FramePixel(m_window, 30, 14), 0xFF112233u) << "outside: the old frame";
    EXPECT_EQ(host::headless::FramePixel(m_window, 10, 15), 0xFF112233u);
    EXPECT_EQ(host::headless::FramePixel(m_window, 301, 200), 0xFF112233u);
}

// Begin(500, p, 200, Darken), End(300) after the transition: the level follows the elapsed time
// of the frame before, holds, falls back to 0 and the effect hides itself.
TEST_F(DisplayManagerTest, ScreenEffectRisesHoldsAndFallsBack)
{
    CQorvuDisplayManager* display = MakeDisplay();
    CQorvuScreenEffect& effect = display->GetTopScreen()->GetScreenEffect(0);
    const uint32_t start = host::TimeGetTime();
    ASSERT_EQ(effect.Begin(500, 0, 200, 0), 1);
    struct Step {
        uint32_t at;
        int32_t level;
        bool visible;
    };
    const Step rising[] = {{0, 0, true}, {250, 0, true}, {400, 100, true}, {501, 200, true}, {900, 200, true}};
    for (const Step& s : rising) {
        host::headless::SetClock(start + s.at);
        effect.Draw();
        EXPECT_EQ(effect.m_level, s.level) << "at " << s.at;
        EXPECT_EQ(effect.IsVisible(), s.visible);
    }
    EXPECT_EQ(effect.Begin(100, 0, 50, 0), 1) << "nested: only counts";
    EXPECT_EQ(effect.m_targetLevel, 200);
    EXPECT_EQ(effect.End(300, 0), 1);
    EXPECT_EQ(effect.m_targetLevel, 200) << "one begin still open";
    host::headless::SetClock(start + 1000);
    ASSERT_EQ(effect.End(300, 0), 1);
    const Step falling[] = {{1000, 200, true}, {1150, 200, true}, {1300, 100, true}, {1301, 0, false}};
    for (const Step& s : falling) {
        host::headless::SetClock(start + s.at);
        effect.Draw();
        EXPECT_EQ(effect.m_level, s.level) << "at " << s.at;
        EXPECT_EQ(effect.IsVisible(), s.visible) << "at " << s.at;
    }
}

// The wait steps frames until the effect is back at 0 (or at its level), gives up a second after the
// effect's duration when it cannot get there (a begin still open), and stops when a step quits.
TEST_F(DisplayManagerTest, TheScreenEffectWaitEndsAtItsLevelOrItsBound)
{
    CQorvuDisplayManager* display = MakeDisplay();
    CQorvuScreenEffect& effect = display->GetTopScreen()->GetScreenEffect(1);
    int steps = 0, quitAt = -1;
    const ScreenEffectWaitSteps waitSteps{[&] {
                                              host::headless::AdvanceClock(16);
                                              effect.Draw();
                                              return ++steps == quitAt ? 1 : 0;
                                          },
                                          [] { return host::TimeGetTime(); }};
    struct Case {
        int begins;
        bool rising;
        int32_t target;
        int quitAt;
        bool result;
        int32_t level; // -1: on its way
        uint32_t minMs, maxMs;
    };
    const Case cases[] = {
        {1, true, 255, -1, true, 255, 500, 600},    // rises to full over its 500 ms
        {1, true, 178, -1, true, 178, 500, 600},    // or to its own level
        {1, false, 255, -1, true, 0, 500, 600},     // falls back to 0
        {2, false, 255, -1, true, 255, 1500, 1520}, // one begin still open: the bound, 500 + 1000 ms
        {1, false, 255, 3, false, -1, 48, 48},      // the third step quits
    };
    for (const Case& c : cases) {
        effect.End(0, 1);
        effect.Draw();
        for (int i = 0; i < c.begins; ++i) {
            effect.Begin(c.rising ? 500 : 0, 0, c.target, 0);
        }
        effect.Draw();
        if (!c.rising) {
            effect.End(500, 0);
        }
        steps = 0;
        quitAt = c.quitAt;
        const uint32_t start = host::TimeGetTime();
        EXPECT_EQ(WaitForScreenEffect(1, c.rising, 500, waitSteps), c.result) << c.begins << c.rising;
        const uint32_t took = host::TimeGetTime() - start;
        if (c.level >= 0) {
            EXPECT_EQ(effect.m_level, c.level) << c.begins << c.rising << c.quitAt;
        } else {
            EXPECT_GT(effect.m_level, 0);
            EXPECT_LT(effect.m_level, 255);
        }
        EXPECT_GE(took, c.minMs);
        EXPECT_LE(took, c.maxMs);
    }
    effect.End(0, 1);
    effect.Draw();
}

TEST_F(DisplayManagerTest, ScreenEffectDarkensWhatWasDrawnBeforeIt)
{
    CQorvuDisplayManager* display = MakeDisplay();
    CQorvuSprite below;
    ASSERT_EQ(below.SetSurface(SolidSurface(4, 4, 0xFFC8C8C8)), 1);
    below.SetVisible(1);
    ASSERT_EQ(AddSpriteToTopScreen(&below), 1);
    CQorvuScreenEffect& effect = display->GetTopScreen()->GetScreenEffect(0);
    ASSERT_EQ(effect.Begin(0, 1, 128, 0), 1); // priority 1: after the sprite
    host::headless::AdvanceClock(5);
    display->DrawTopScreenSprites();
    const uint32_t darkened = BackPixel(display, 1, 1);
    EXPECT_LT(darkened & 0xFF, 0xC8u);
    EXPECT_EQ(effect.m_level, 128);

    // Inactive kind: it hides itself at its first draw.
    CQorvuScreenEffect& idle = display->GetTopScreen()->GetScreenEffect(1);
    idle.SetVisible(1);
    display->DrawTopScreenSprites();
    EXPECT_FALSE(idle.IsVisible());
}

// As the engine runs it: surface planes from the arena, the largest mode allowed. The back buffer is
// a DIB of its own, zeroed with its depth plane; the arena holds the still picture of the second
// layer with both layers' objects.
TEST_F(DisplayManagerTest, TheBackBufferIsAZeroedDibAndTheArenaHoldsBothLayersAtTheLargestMode)
{
    host::headless::FakeMonitor monitor;
    monitor.rect = host::Rect{0, 0, 1920, 1200};
    monitor.modes = {{1280, 720, 32, 60}, {1920, 1200, 32, 60}, {2560, 1440, 32, 60}};
    host::headless::SetMonitors({monitor});
    InstallSurfaceAllocatorCalls({[](ovgl::IMemoryAllocator* allocator, size_t bytes) {
                                      return allocator->AllocAligned(bytes, 64, &ovgl::kProgramRecord);
                                  },
                                  [](ovgl::IMemoryAllocator* allocator, void* block) { allocator->Free(block); }});
    CQorvuDisplayManager* display = MakeDisplay();
    const CQorvuSurface* back = display->GetBackBuffer();
    ASSERT_NE(back->Pixels(), nullptr);
    EXPECT_TRUE(back->IsDib());
    EXPECT_FALSE(display->GetArena().OwnsPointer(back->Pixels()));
    EXPECT_EQ(back->Width(), 1920);
    EXPECT_EQ(back->Height(), 1200);
    ASSERT_TRUE(back->HasDepth());
    const size_t plane = size_t(back->Pitch()) * size_t(back->Height());
    EXPECT_TRUE(std::all_of(back->Pixels(), back->Pixels() + plane, [](uint32_t p) { return p == 0; }));
    EXPECT_TRUE(std::all_of(back->DepthPlane(), back->DepthPlane() + plane, [](uint32_t p) { return p == 0; }));
    const size_t used = display->GetArena().GetUsedSize();
    ASSERT_EQ(display->AddScreen(), 1);
    EXPECT_TRUE(display->GetArena().OwnsPointer(display->GetTopScreen()->GetBackground().Pixels()));
    display->RemoveLastScreen();
    EXPECT_EQ(display->GetArena().GetUsedSize(), used);
    ResetDisplayManager();
    ResetSurfaceAllocatorCalls();
}
