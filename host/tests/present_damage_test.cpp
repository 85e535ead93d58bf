/*
 * Checks that the damage tracker compares a frame with the one kept from the present before and
 * returns only the rectangles to send again. Changes are found in bands of 16 rows, narrowed to
 * the changed columns, and touching bands are joined. The first Diff on a tracker returns
 * everything and fills the kept frame, so each test makes that call before it changes a pixel.
 */
#include "host/present_damage.h"

#include <vector>

#include <gtest/gtest.h>

namespace {

// Pixels start out in one colour that differs from the small numbers the tests write, so each such
// write is a real change.
struct Frame {
    int width, height;
    std::vector<uint32_t> pixels;
    Frame(int w, int h) : width(w), height(h), pixels(size_t(w) * size_t(h), 0xFF102030u) {}
    // The last field is the row length in bytes, 4 per pixel. The result points into this frame's
    // pixels and must not outlive them.
    host::PixelSource Source() const { return {pixels.data(), width, height, width * 4}; }
    uint32_t& At(int x, int y) { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

int64_t Area(const std::vector<host::PresentRect>& rects)
{
    int64_t a = 0;
    for (const host::PresentRect& r : rects) {
        // Widened before multiplying, so the product is formed in 64 bits.
        a += int64_t(r.width) * r.height;
    }
    return a;
}

TEST(PresentDamageTest, AnUnchangedFramePresentsNothingAndAChangeOnlyItsBand)
{
    Frame frame(1920, 1080);
    host::PresentDamage damage;
    std::vector<host::PresentRect> changed;
    const host::PresentRect whole{0, 0, 0, 0, 1920, 1080};
    damage.Diff(frame.Source(), 1920, 1080, &whole, 1, changed);
    ASSERT_EQ(changed.size(), 1u) << "the first present sends everything";
    EXPECT_EQ(Area(changed), 1920 * 1080);

    damage.Diff(frame.Source(), 1920, 1080, &whole, 1, changed);
    EXPECT_TRUE(changed.empty()) << "nothing changed";

    // Rows 33 and 40 share a band, and columns 700 to 705 make it 6 wide.
    frame.At(700, 33) = 1;
    frame.At(705, 40) = 2;
    damage.Diff(frame.Source(), 1920, 1080, &whole, 1, changed);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].dstX, 700);
    EXPECT_EQ(changed[0].dstY, 32) << "the band of rows 32-47";
    EXPECT_EQ(changed[0].width, 6);
    EXPECT_EQ(changed[0].height, host::PresentDamage::kBandRows);
    EXPECT_EQ(changed[0].srcX, 700);
    damage.Diff(frame.Source(), 1920, 1080, &whole, 1, changed);
    EXPECT_TRUE(changed.empty()) << "the change was taken into the kept frame";
}

TEST(PresentDamageTest, ChangesAcrossBandsMergeAndSeparateOnesStayApart)
{
    Frame frame(64, 100);
    host::PresentDamage damage;
    std::vector<host::PresentRect> changed;
    const host::PresentRect whole{0, 0, 0, 0, 64, 100};
    damage.Diff(frame.Source(), 64, 100, &whole, 1, changed);
    for (int y = 10; y < 40; ++y) {
        // The column runs over 5, 6 and 7, hence one rectangle at 5 with width 3.
        frame.At(5 + y % 3, y) = 7; // rows 10-39: three bands running into each other
    }
    // Row 90 lies in the band of rows 80-95. The unchanged bands between 48 and 79 keep it from
    // joining the first rectangle.
    frame.At(60, 90) = 9; // and one far below
    damage.Diff(frame.Source(), 64, 100, &whole, 1, changed);
    ASSERT_EQ(changed.size(), 2u);
    EXPECT_EQ(changed[0].dstY, 0);
    EXPECT_EQ(changed[0].height, 48);
    EXPECT_EQ(changed[0].dstX, 5);
    EXPECT_EQ(changed[0].width, 3);
    EXPECT_EQ(changed[1].dstY, 80);
    EXPECT_EQ(changed[1].height, 16);
    EXPECT_EQ(changed[1].dstX, 60);
}

TEST(PresentDamageTest, ForgettingOrResizingSendsTheWholeRectangleAgain)
{
    Frame frame(32, 32);
    host::PresentDamage damage;
    std::vector<host::PresentRect> changed;
    const host::PresentRect whole{0, 0, 0, 0, 32, 32};
    damage.Diff(frame.Source(), 32, 32, &whole, 1, changed);
    damage.Forget();
    // The pixels are the same as before, so without Forget this would return nothing.
    damage.Diff(frame.Source(), 32, 32, &whole, 1, changed);
    EXPECT_EQ(Area(changed), 32 * 32) << "after an expose";
    damage.Diff(frame.Source(), 24, 24, &whole, 1, changed);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].width, 24) << "clipped to the new window";
    EXPECT_EQ(changed[0].height, 24);
}

TEST(PresentDamageTest, RectanglesAreClippedAndOffsetsKept)
{
    Frame frame(40, 40);
    host::PresentDamage damage;
    std::vector<host::PresentRect> changed;
    // Source 10,10 shown at window 0,0; part of it lies outside the 20 x 20 window.
    const host::PresentRect part{0, 0, 10, 10, 30, 30};
    damage.Diff(frame.Source(), 20, 20, &part, 1, changed);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].width, 20);
    EXPECT_EQ(changed[0].height, 20);
    // Columns are narrowed to the change, but rows start with the band: window row 0, which is
    // source row 10.
    frame.At(15, 12) = 3; // window 5,2
    damage.Diff(frame.Source(), 20, 20, &part, 1, changed);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].dstX, 5);
    EXPECT_EQ(changed[0].srcX, 15);
    EXPECT_EQ(changed[0].srcY, 10);
    EXPECT_EQ(changed[0].dstY, 0);
}

} // namespace
