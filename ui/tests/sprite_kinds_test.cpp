/*
 * Checks how sprites choose the part of a surface they show. The first tests drive a CellStepper
 * alone, which turns a frame number into a cell rectangle of a sheet. The others use the display
 * fixture to follow surfaces and cells into a sprite's m_desc, the source description they read
 * back. Image, alpha and anime sprites are covered, including the states in which there is nothing
 * to show.
 */
#include <gtest/gtest.h>

#include "blit/surface.h"
#include "ovgl/system.h"
#include "ui/image/image_set_cache.h"
#include "ui/sprite/alpha_sprite.h"
#include "ui/sprite/anime_sprite.h"
#include "ui/sprite/cell_stepper.h"
#include "ui/sprite/image_sprite.h"
#include "ui/tests/display_fixture.h"

namespace {

TEST(CellStepperTest, SetupCountsTheCellsOfTheSheet)
{
    struct Case {
        Size cell, sheet;
        uint32_t columns, frames;
        Rect last; // the rectangle of the last frame
    };
    // Frames run along a row first, then down. A 32 by 48 sheet of 16 by 16 cells has 2 columns
    // and 3 rows, so its last frame, 5, lies in column 1 of row 2, at 16, 32.
    const Case cases[] = {
        {{16, 16}, {64, 16}, 4, 4, {48, 0, 16, 16}},
        {{16, 16}, {32, 48}, 2, 6, {16, 32, 16, 16}},
        {{16, 16}, {8, 16}, 0, 1, {0, 0, 0, 0}},   // narrower than a cell: nothing to show
        {{16, 16}, {64, 8}, 4, 1, {0, 0, 16, 16}}, // lower than a cell: one frame, never zero
    };
    for (const Case& c : cases) {
        CellStepper s;
        s.Setup(c.cell, c.sheet);
        EXPECT_EQ(s.columns, c.columns);
        EXPECT_EQ(s.frameCount, c.frames);
        // This cannot wrap below zero, because even a sheet too small for a cell counts one frame.
        s.frame = s.frameCount - 1;
        const Rect r = s.GetCellRect();
        EXPECT_EQ(r.x, c.last.x);
        EXPECT_EQ(r.y, c.last.y);
        EXPECT_EQ(r.w, c.last.w);
        s.flags = CellStepper::kLoop;
        s.Step(); // never a division by zero
    }
}

TEST(CellStepperTest, TicksStepByThePeriodAndStopAtTheLastCellUnlessLooping)
{
    CellStepper s;
    s.Setup(Size{16, 16}, Size{64, 16});
    // With a period of 2 every second tick steps: ticks 2, 4 and 6 reach cells 1, 2 and 3. Tick 8
    // finds no further cell, so the frame stays at 3.
    s.period = 2;
    std::vector<uint32_t> frames;
    for (int i = 0; i < 8; ++i) {
        s.Tick();
        frames.push_back(s.frame);
    }
    EXPECT_EQ(frames, (std::vector<uint32_t>{0, 1, 1, 2, 2, 3, 3, 3}));
    EXPECT_TRUE(s.IsStopped());
    // Assigning the whole flag word also drops the stopped state, so the next step wraps from
    // frame 3 to 0.
    s.flags = CellStepper::kLoop;
    EXPECT_EQ(s.Step(), 1);
    EXPECT_EQ(s.frame, 0u);
    // A sequence plays its cells; a frame beyond it starts it again.
    uint8_t sequence[2] = {3, 1};
    s.sequence = sequence;
    s.sequenceLength = 2;
    // Frame 5 lies beyond the two entries, so entry 0 is used: cell 3, at x = 3 * 16 = 48.
    s.frame = 5;
    EXPECT_EQ(s.GetCellRect().x, 48);
    // The stepper only borrows the local array, which is destroyed before it.
    s.sequence = nullptr;
}

class SpriteKindsTest : public DisplayTest {};

TEST_F(SpriteKindsTest, ImageSpritesOwnTheirSurfaceOrShowACachePicture)
{
    // Static, so the cache outlives the test body even when a failed ASSERT returns before the
    // reset at the end.
    static ImageSetCache cache;
    UseImageSetCache(&cache, ovgl::GetRootAllocator());
    CImageSprite sprite;
    ASSERT_EQ(sprite.Create(ovgl::GetRootAllocator(), FieldPoint{5, 6}, 10, Size{20, 10}, nullptr, 1), 1);
    CQorvuSurface* first = sprite.GetOwnSurface();
    EXPECT_EQ(first->Flags() & kSurfaceHasAlpha, kSurfaceHasAlpha);
    // A second Create on the same sprite replaces the surface, and the source height follows the
    // new size.
    ASSERT_EQ(sprite.Create(ovgl::GetRootAllocator(), FieldPoint{5, 6}, 10, Size{40, 30}, nullptr, 0), 1);
    EXPECT_EQ(sprite.GetOwnSurface()->Width(), 40);
    EXPECT_EQ(sprite.m_desc.srcH, 30);
    EXPECT_TRUE(sprite.IsVisible());
    // Set 87 is not loaded: no picture, no source.
    EXPECT_EQ(sprite.CreateFromImage(FieldPoint{}, 0, 1174, nullptr, ovgl::GetRootAllocator()), 0);
    // The failed call also gives up the 40 by 30 surface from before, so no stale picture stays
    // visible.
    EXPECT_EQ(sprite.GetOwnSurface(), nullptr);
    EXPECT_EQ(sprite.m_desc.source, nullptr);
    CFontSprite text;
    ASSERT_EQ(text.Create(ovgl::GetRootAllocator(), FieldPoint{}, 0, Size{8, 8}, nullptr), 1);
    EXPECT_EQ(text.m_desc.op, int32_t(BlitOp::BlendMaxAlpha));
    ResetImageSetCache();
}

TEST_F(SpriteKindsTest, ContentMarksNeedASourceSurface)
{
    CQorvuSurface* second = SolidSurface(4, 4, 0xFF000000);
    CAlphaSprite sprite;
    sprite.m_secondSurface = second;
    second->SetFlags(kSurfaceContentChanged);
    // The second surface is marked, but without a source in m_desc the mark does not count.
    EXPECT_EQ(sprite.IsContentChanged(), 0);
    sprite.m_desc.source = SolidSurface(4, 4, 0xFF000000);
    EXPECT_EQ(sprite.IsContentChanged(), 1);
    // Clearing through the sprite has to reach the second surface's own flag too.
    sprite.SetContentChanged(0);
    EXPECT_EQ(sprite.IsContentChanged(), 0);
    EXPECT_EQ(second->Flags() & kSurfaceContentChanged, 0);
}

TEST_F(SpriteKindsTest, AnimeSpritesStepTheirSheetAndShowInTheTopLayer)
{
    MakeDisplay();
    CQorvuSurface* sheet = SolidSurface(64, 32, 0xFF808080);
    CAnimeSprite sprite;
    sprite.Setup(Rect{0, 0, 16, 16}, nullptr, 5);
    EXPECT_FALSE(sprite.IsVisible());
    const Rect first = sprite.SetSheet(sheet, Size{16, 16});
    EXPECT_EQ(first.w, 16);
    // 64 by 32 holds 4 columns and 2 rows of 16 by 16 cells.
    EXPECT_EQ(sprite.GetStepperA()->frameCount, 8u);
    sprite.m_auto = 1;
    ASSERT_EQ(sprite.Show(1), 1);
    EXPECT_EQ(sprite.m_active, 1);
    // No period is set here, and each tick moves one cell: 5 is column 1 of row 1.
    for (int i = 0; i < 5; ++i) {
        sprite.Tick();
    }
    EXPECT_EQ(sprite.m_desc.srcX, 16); // cell 5: second row
    EXPECT_EQ(sprite.m_desc.srcY, 16);
    sprite.GetStepperA()->flags = CellStepper::kStopped | CellStepper::kLoop;
    EXPECT_EQ(sprite.Tick(), 0);
    // Tick leaves a stopped stepper alone, while StepStopped still moves it, from cell 5 to 6, at
    // x = 2 * 16.
    EXPECT_EQ(sprite.StepStopped(), 1);
    EXPECT_EQ(sprite.m_desc.srcX, 32);
    EXPECT_EQ(sprite.Hide(), 1);
    EXPECT_EQ(sprite.m_active, 0);
    EXPECT_EQ(sprite.Hide(), 1); // in no layer
    // A sheet narrower than a cell gives no cell.
    const Rect none = sprite.SetSheet(SolidSurface(8, 8, 0), Size{16, 16});
    EXPECT_EQ(none.w, 0);
    sprite.Release();
    EXPECT_EQ(sprite.GetStepperA(), nullptr);
}

} // namespace
