// The sight overlay's cache, lights, ellipse and blend.
#include "battle/stage/sight_overlay.h"

#include <vector>

#include <gtest/gtest.h>

namespace {

// A coordinate picture whose entry names its own column and row.
std::vector<SightPoint> Picture(int w, int h)
{
    std::vector<SightPoint> p(size_t(w) * size_t(h));
    for (int r = 0; r < h; ++r) {
        for (int c = 0; c < w; ++c) {
            p[size_t(r) * size_t(w) + size_t(c)] = {int16_t(c), int16_t(r)};
        }
    }
    return p;
}

} // namespace

TEST(SightOverlayTest, ScrollingCopiesOnlyTheNewBand)
{
    const std::vector<SightPoint> picture = Picture(3840, 2400);
    SightCache cache;
    ASSERT_EQ(cache.Resize(1920, 1200), 1);
    cache.Refresh(picture.data(), 3840, 2400, 100, 100, 1);
    EXPECT_EQ(cache.CopiedLastRefresh(), 1920 * 1200);
    cache.Refresh(picture.data(), 3840, 2400, 101, 100, 0);
    EXPECT_EQ(cache.CopiedLastRefresh(), 1200) << "one new column";
    cache.Refresh(picture.data(), 3840, 2400, 101, 99, 0);
    EXPECT_EQ(cache.CopiedLastRefresh(), 1920) << "one new row";
    for (int c : {101, 1000, 2020}) {
        for (int r : {99, 600, 1298}) {
            EXPECT_EQ(cache.At(c, r).x, c);
            EXPECT_EQ(cache.At(c, r).y, r);
        }
    }
}

TEST(SightOverlayTest, ScreensAbove1920By1200KeepEveryPixelApart)
{
    const std::vector<SightPoint> picture = Picture(3840, 2400);
    SightCache cache;
    ASSERT_EQ(cache.Resize(2560, 1440), 1);
    EXPECT_GE(cache.Width(), 2560);
    EXPECT_GE(cache.Height(), 1440);
    cache.Refresh(picture.data(), 3840, 2400, 50, 70, 1);
    // The screen's first and last pixels of a row are 2559 apart: both must read their own point.
    for (int c : {50, 50 + 1920, 50 + 2559}) {
        for (int r : {70, 70 + 1200, 70 + 1439}) {
            EXPECT_EQ(cache.At(c, r).x, c);
            EXPECT_EQ(cache.At(c, r).y, r);
        }
    }
}

TEST(SightOverlayTest, LightsDarkenOutsideTheirCircles)
{
    const SightLight lights[2] = {MakeSightLight(0, 0, 400), MakeSightLight(5000, 0, 80)};
    struct Case {
        int x, y, darkness;
    };
    constexpr Case kCases[] = {
        {0, 0, 0},     {299, 0, 0},    // inside the core of radius 300
        {350, 0, 59},                  // (350² - 300²) x 128 / (400² - 300²) = 32500 x 128 / 70000
        {400, 0, 128}, {9000, 0, 128}, // outside every light
        {5000, 0, 0},                  // sight 80: no core, but its centre is lit
        {5040, 0, 32},                 // 1600 x 128 / 6400
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(ComputeSightDarkness(lights, 2, c.x, c.y), c.darkness) << c.x;
    }
    EXPECT_EQ(ComputeSightDarkness(lights, 0, 0, 0), 128) << "no light, all dark";
}

TEST(SightOverlayTest, NoFocusedUnitNoHighlight)
{
    const FocusEllipse none = MakeFocusEllipse(nullptr);
    EXPECT_FALSE(none.present);
    EXPECT_EQ(ComputeHighlightAlpha(none, 10, 10), 0);
    EXPECT_EQ(BlendSightPixel(0xFF808080u, 0, 0, kSightHighlightColour, 0), 0xFF808080u) << "no darkness, no light";
    EXPECT_EQ(BlendSightPixel(0xFFFFFFFFu, 0, 128, kSightHighlightColour, 0) & 0xFFu, 0x7Fu) << "half dark";
}
