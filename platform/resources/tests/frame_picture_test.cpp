/*
 * Checks how a frame picture is cut into slices, first as geometry and then as pixels. The
 * geometry tests look up a layout by resource id, or compute source and destination rectangles for
 * a target, and compare them with values worked out by hand. The drawing tests run a small
 * three-coloured bar through the same computation and sample the result. No packs or files are
 * involved, because the fixture builds the picture in its own heap.
 */
#include "platform/resources/frame_picture.h"

#include <vector>

#include <gtest/gtest.h>

#include "blit/surface.h"
#include "ovgl/memory_allocator.h"

namespace {

bool Same(const FrameRect& a, const FrameRect& b)
{
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

TEST(FramePicture, LayoutTableKnowsItsIdsOnly)
{
    FramePictureLayout layout{};
    ASSERT_EQ(GetFramePictureLayout(&layout, 171), 1);
    EXPECT_EQ(layout.kind, 2);
    // In the table slice 8 is the bottom right corner, at 36 + 8 = 44 and 12 + 8 = 20. In the
    // output of ComputeFramePieces piece 8 is the centre, so the two orders must not be mixed.
    EXPECT_TRUE(Same(layout.slices[8], {44, 20, 12, 12}));
    ASSERT_EQ(GetFramePictureLayout(&layout, 180), 1);
    EXPECT_EQ(layout.kind, 1);
    // A leftover value, planted to show that a failed lookup writes 0 and does not leave the old
    // kind standing.
    layout.kind = 5;
    EXPECT_EQ(GetFramePictureLayout(&layout, 174), 0);
    EXPECT_EQ(layout.kind, 0);
}

TEST(FramePicture, ThreeSlicesSideBySideStretchTheMiddle)
{
    FramePiece p[9];
    // The pieces come as left, right, middle, so p[1] reads from source column 36 and the
    // stretched part is p[2], 100 - 28 - 28 = 44 wide.
    ASSERT_EQ(ComputeFramePieces(176, {0, 0, 100, 20}, p), 3);
    EXPECT_TRUE(Same(p[0].source, {0, 0, 28, 8}));
    EXPECT_TRUE(Same(p[0].destination, {0, 0, 28, 20}));
    EXPECT_TRUE(Same(p[1].source, {36, 0, 28, 8}));
    EXPECT_TRUE(Same(p[1].destination, {72, 0, 28, 20}));
    EXPECT_TRUE(Same(p[2].source, {28, 0, 8, 8}));
    EXPECT_TRUE(Same(p[2].destination, {28, 0, 44, 20}));
}

TEST(FramePicture, StackedSlicesStretchWidthsAndMiddleHeight)
{
    FramePiece p[9];
    // Both ends keep 8 rows: the lower one starts at 20 + 50 - 8 = 62 and the middle gets 50 - 16
    // = 34 rows.
    ASSERT_EQ(ComputeFramePieces(177, {10, 20, 30, 50}, p), 3);
    EXPECT_TRUE(Same(p[0].destination, {10, 20, 30, 8}));
    EXPECT_TRUE(Same(p[1].destination, {10, 62, 30, 8}));
    EXPECT_TRUE(Same(p[2].destination, {10, 28, 30, 34}));
}

TEST(FramePicture, NineSlicesKeepCornersAndTileTheRectangle)
{
    FramePiece p[9];
    // The origin is not zero and the margins differ on each axis, so a forgotten offset or a
    // swapped margin shows. The centre comes out as 116 x 106.
    const FrameRect r{5, 7, 200, 150};
    ASSERT_EQ(ComputeFramePieces(191, r, p), 9);
    // Drawn corners first, then top, bottom, left, right, centre.
    EXPECT_TRUE(Same(p[0].destination, {5, 7, 12, 32}));
    EXPECT_TRUE(Same(p[1].destination, {5 + 200 - 72, 7, 72, 32}));
    EXPECT_TRUE(Same(p[2].destination, {5, 7 + 150 - 12, 12, 12}));
    EXPECT_TRUE(Same(p[3].destination, {5 + 200 - 72, 7 + 150 - 12, 72, 12}));
    EXPECT_TRUE(Same(p[8].source, {12, 32, 64, 64}));
    EXPECT_TRUE(Same(p[8].destination, {17, 39, 200 - 12 - 72, 150 - 32 - 12}));
    long area = 0;
    for (const FramePiece& piece : p) {
        area += long(piece.destination.w) * piece.destination.h;
    }
    // The areas must add up to 200 * 150 = 30000. The sum alone would miss an overlap that is
    // balanced by a gap, so the rectangles are checked as well.
    EXPECT_EQ(area, long(r.w) * r.h);
}

TEST(FramePicture, NoLayoutCopiesTheRectangleAndNarrowTargetsLeaveEmptyMiddles)
{
    FramePiece p[9];
    ASSERT_EQ(ComputeFramePieces(3, {4, 5, 60, 70}, p), 1);
    EXPECT_TRUE(Same(p[0].source, {4, 5, 60, 70}));
    EXPECT_TRUE(Same(p[0].destination, {4, 5, 60, 70}));
    ASSERT_EQ(ComputeFramePieces(176, {0, 0, 40, 8}, p), 3);
    // The piece is still returned and counted with a width of 40 - 56 = -16, so code that draws
    // pieces must skip sizes of zero or less.
    EXPECT_LE(p[2].destination.w, 0);
}

} // namespace

namespace {

constexpr uint32_t kLeft = 0xFFFF0000u, kMiddle = 0xFF00FF00u, kRight = 0xFF0000FFu;

class FramePictureDrawTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_block.assign(1u << 20, 0);
        m_allocator.Initialize(m_block.data(), m_block.size(), 4, 4, 16);
        // The bar of resource 176: left end 0..27, middle 28..35, right end 36..63, 8 rows.
        ASSERT_TRUE(m_picture.Create(64, 8, &m_allocator));
        m_picture.FillRect({0, 0, 28, 8}, 0, kLeft);
        m_picture.FillRect({28, 0, 8, 8}, 0, kMiddle);
        m_picture.FillRect({36, 0, 28, 8}, 0, kRight);
    }

    uint32_t At(const CQorvuSurface& s, int x, int y) const { return s.Pixels()[y * s.Pitch() + x]; }

    std::vector<uint8_t> m_block;
    ovgl::CMemoryAllocator m_allocator;
    // Declared after the block and the allocator, so it is destroyed before the memory that holds
    // its pixels.
    CQorvuSurface m_picture;
};

TEST_F(FramePictureDrawTest, ThreeSliceBarStretchesOnlyItsMiddle)
{
    CQorvuSurface target;
    ASSERT_TRUE(target.Create(100, 20, &m_allocator));
    EXPECT_EQ(DrawFramePicture(&target, &m_picture, 176, {0, 0, 100, 20}), 3);
    for (int y : {0, 10, 19}) {
        EXPECT_EQ(At(target, 5, y), kLeft);
        EXPECT_EQ(At(target, 26, y), kLeft);
        EXPECT_EQ(At(target, 50, y), kMiddle);
        EXPECT_EQ(At(target, 74, y), kRight);
        EXPECT_EQ(At(target, 99, y), kRight);
    }
}

TEST_F(FramePictureDrawTest, TargetNarrowerThanBothEndsDrawsOnlyTheEnds)
{
    CQorvuSurface target;
    ASSERT_TRUE(target.Create(40, 8, &m_allocator));
    DrawFramePicture(&target, &m_picture, 176, {0, 0, 40, 8});
    for (int x = 0; x < 40; ++x) {
        EXPECT_NE(At(target, x, 4), kMiddle) << x;
    }
    EXPECT_EQ(At(target, 2, 4), kLeft);
    EXPECT_EQ(At(target, 38, 4), kRight);
    // No target surface: nothing drawn, nothing broken.
    EXPECT_EQ(DrawFramePicture(nullptr, &m_picture, 176, {0, 0, 40, 8}), 3);
}

} // namespace
