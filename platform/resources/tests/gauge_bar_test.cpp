/*
 * Fills a GaugeBar with known values and checks which fields Reset puts back to their starting
 * state and which it leaves alone.
 */
#include "platform/resources/gauge_bar.h"

#include <cstring>

#include <gtest/gtest.h>

namespace {

TEST(GaugeBar, ResetClearsTheBuildAndKeepsTheGeometry)
{
    GaugeBar bar;
    // The pattern makes each field nonzero, so one that Reset fails to clear is noticed. It also
    // stands in for fields not set below: m_imageRect[1] must still read 0x5A5A5A5A afterwards.
    std::memset(&bar, 0x5A, sizeof bar);
    bar.m_built = 1;
    bar.m_direction = 0;
    bar.m_originX = 320;
    bar.m_originY = -4;
    bar.m_segmentCount = 9;
    bar.m_height = 12;
    bar.m_segmentWidth = 16;
    bar.m_length = 140;
    bar.m_imageRect[0] = 1;
    bar.m_imageRect[3] = 12;
    bar.m_displayedValue = 42.5f;
    bar.m_visible = 0;

    // Reset returns the object itself, not a copy.
    EXPECT_EQ(&bar.Reset(), &bar);
    EXPECT_EQ(bar.m_built, 0);
    EXPECT_EQ(bar.m_maximum, -1);
    EXPECT_EQ(bar.m_targetValue, -1);
    EXPECT_EQ(bar.m_sheetSurface, nullptr);
    EXPECT_EQ(bar.m_cutSegmentSurface, nullptr);
    EXPECT_EQ(bar.m_segmentSprites, nullptr);
    EXPECT_EQ(bar.m_allocator, nullptr);
    EXPECT_EQ(bar.m_visible, 1);

    EXPECT_EQ(bar.m_direction, 0);
    EXPECT_EQ(bar.m_originX, 320);
    EXPECT_EQ(bar.m_originY, -4);
    EXPECT_EQ(bar.m_segmentCount, 9);
    EXPECT_EQ(bar.m_height, 12);
    EXPECT_EQ(bar.m_segmentWidth, 16);
    EXPECT_EQ(bar.m_length, 140u);
    EXPECT_EQ(bar.m_imageRect[0], 1);
    EXPECT_EQ(bar.m_imageRect[1], 0x5A5A5A5A);
    EXPECT_EQ(bar.m_imageRect[3], 12);
    EXPECT_EQ(bar.m_displayedValue, 42.5f);
}

} // namespace
