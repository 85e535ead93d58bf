// Surfaces: layout, creation and release, fills, colour effects, wrappers and the small utilities.
#include "blit/surface.h"

#include <algorithm>
#include <climits>
#include <new>
#include <vector>

#include <gtest/gtest.h>

#include "blit/blit_dispatch.h"
#include "blit/tests/blit_test_support.h"

namespace {

// Checks surfaces against small, hand-worked pictures while a guarded test allocator supplies
// their memory. The fixture installs that allocator before a test body and, after it, checks the
// guards and takes the allocator out again. Tests make surfaces as locals, so their blocks have
// gone back by the time TearDown runs. Creation tests count live blocks, while drawing tests read
// single pixels by row times pitch plus column. Effects are driven from a table of before and
// after colours, and the last test follows the generation counter through writes, reads and reuse
// of memory.
class SurfaceTest : public ::testing::Test {
protected:
    void SetUp() override { blit_test::InstallGuardedAllocator(); }
    void TearDown() override
    {
        // The guards are looked at while the allocator is still installed. EXPECT lets the
        // uninstall below run even when they are broken, so the next test starts from a fresh
        // install.
        EXPECT_TRUE(blit_test::GuardsIntact());
        blit_test::UninstallGuardedAllocator();
    }

    // Stores one colour over the full width and height. The padding between width and pitch is not
    // covered, which the effect tests rely on.
    static void Fill(CQorvuSurface& s, uint32_t colour) { s.FillRect(Rect{0, 0, s.Width(), s.Height()}, 0, colour); }
};

TEST_F(SurfaceTest, PitchRowsAndDepthPlaneLayout)
{
    CQorvuSurface plain, deep;
    ASSERT_TRUE(plain.AllocPlanes(5, 3, false, blit_test::TestAllocator()));
    // The pitch is counted in pixels and rounded up to a multiple of four, so a width of 5 gives
    // 8.
    EXPECT_EQ(plain.Pitch(), 8);
    EXPECT_EQ(plain.Rows(), 3);
    EXPECT_EQ(plain.DepthPlane(), nullptr);
    ASSERT_TRUE(deep.AllocPlanes(5, 3, true, blit_test::TestAllocator()));
    EXPECT_EQ(deep.Rows(), 6);
    EXPECT_TRUE(deep.HasDepth());
    // The depth plane follows the colour rows in the same block: 8 pixels of pitch times 3 rows
    // puts it 24 pixels in. Rows() therefore counts both planes, 6 for a height of 3.
    EXPECT_EQ(deep.DepthPlane(), deep.Pixels() + 24);
    EXPECT_FALSE(deep.IsDib());
}

TEST_F(SurfaceTest, CreationRefusals)
{
    CQorvuSurface s;
    EXPECT_FALSE(s.AllocPlanes(0, 3, false, blit_test::TestAllocator()));
    EXPECT_FALSE(s.AllocPlanes(3, -1, false, blit_test::TestAllocator()));
    EXPECT_FALSE(s.AllocPlanes(3, 3, false, nullptr));
    EXPECT_FALSE(s.AllocPlanes(INT_MAX, 2, false, blit_test::TestAllocator())); // the pitch would not fit
    // Each side fits an int, but two planes of 2^20 by 2^20 pixels come to 2^41 pixels, so the
    // product has to be checked as well as the sides.
    EXPECT_FALSE(s.AllocPlanes(1 << 20, 1 << 20, true, blit_test::TestAllocator()));
    // Not one of the refusals above may leave a block behind.
    EXPECT_EQ(blit_test::LiveBlocks(), 0);
    ASSERT_TRUE(s.Create(4, 4, blit_test::TestAllocator()));
    EXPECT_FALSE(s.Create(4, 4, blit_test::TestAllocator())); // still holds pixels
    EXPECT_EQ(s.Pixels()[5], 0u);                             // Create clears
    s.Release();
    s.Release(); // harmless
    EXPECT_EQ(blit_test::LiveBlocks(), 0);
    EXPECT_EQ(s.Pixels(), nullptr);
    // Release also puts the blit job back to its neutral state, full alpha and no tint, so a
    // reused surface does not inherit old settings.
    EXPECT_EQ(s.Job().AlphaByte(), 255u);
    EXPECT_EQ(s.Job().tint, kNeutralTint);
}

TEST_F(SurfaceTest, EmptySurfaceDrawsNothing)
{
    CQorvuSurface s;
    s.FillRect(Rect{0, 0, 10, 10}, 0, 1);
    s.Darken(10);
    s.RecolorHueRange(0, 0, 359, 10, 0);
    // Starts at 7 by 7 so that a call that left the result untouched would be noticed.
    Size used{7, 7};
    EXPECT_EQ(s.GetUsedExtent(&used)->w, 0);
    EXPECT_EQ(s.Pixels(), nullptr);
}

TEST_F(SurfaceTest, HostPixelSurfacesAreClearedAndAligned)
{
    CQorvuSurface s;
    // Host pixel surfaces take a null allocator, which AllocPlanes refuses.
    ASSERT_TRUE(s.AllocDibPlanes(7, 5, true, nullptr));
    EXPECT_TRUE(s.IsDib());
    EXPECT_EQ(reinterpret_cast<uintptr_t>(s.Pixels()) % 64, 0u);
    // Runs over pitch times rows, so the padding and the depth plane must be zero too, not just
    // the visible 7 by 5 pixels.
    for (int i = 0; i < s.Pitch() * s.Rows(); ++i) {
        ASSERT_EQ(s.Pixels()[i], 0u);
    }
    EXPECT_TRUE(s.Resize(Size{9, 2}));
    EXPECT_TRUE(s.IsDib());
    EXPECT_TRUE(s.HasDepth());
    EXPECT_EQ(s.Pitch(), 12);
    // A width of 9 has a pitch of 12, and two colour rows put the depth plane at 24. The depth
    // choice and the host pixel kind both come from the first allocation, as Resize is given a
    // size only.
    EXPECT_EQ(s.DepthPlane(), s.Pixels() + 24);
}

TEST_F(SurfaceTest, ResizeKeepsKindAndDepthChoice)
{
    CQorvuSurface s;
    ASSERT_TRUE(s.AllocPlanes(4, 4, true, blit_test::TestAllocator()));
    uint32_t* before = s.Pixels();
    // A zero size is turned down and the pixels stay, which the unchanged pointer two lines on
    // confirms.
    EXPECT_FALSE(s.Resize(Size{0, 0}));
    EXPECT_TRUE(s.Resize(Size{4, 4}));
    // Asking for the present size succeeds without a new block, so pointers taken earlier still
    // hold. A real change of size replaces the block.
    EXPECT_EQ(s.Pixels(), before);
    EXPECT_TRUE(s.Resize(Size{6, 3}));
    EXPECT_EQ(s.Width(), 6);
    EXPECT_EQ(s.Rows(), 6);
    EXPECT_EQ(blit_test::LiveBlocks(), 1); // the old block went back
    EXPECT_TRUE(s.Resize(Size{-5, 3}));    // cannot be made: the result is still 1, the surface empty
    EXPECT_EQ(s.Pixels(), nullptr);
    EXPECT_EQ(blit_test::LiveBlocks(), 0);
}

TEST_F(SurfaceTest, HeapSurfacesAreFreedOnce)
{
    CQorvuSurface* s = NewSurface(blit_test::TestAllocator());
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->Create(3, 3, blit_test::TestAllocator()));
    // One block is the surface object and the other its pixels; DeleteSurface has to return both.
    EXPECT_EQ(blit_test::LiveBlocks(), 2);
    DeleteSurface(s);
    DeleteSurface(nullptr);
    EXPECT_EQ(blit_test::LiveBlocks(), 0);
}

TEST_F(SurfaceTest, FreeSurfaceArrayDestroysEachAndFreesTheBlock)
{
    // The block is raw memory, so each element is constructed in place before use. With the pixels
    // of three surfaces there are four blocks to give back.
    void* block = AllocSurfaceBlock(blit_test::TestAllocator(), sizeof(CQorvuSurface) * 3);
    CQorvuSurface* array = static_cast<CQorvuSurface*>(block);
    for (int i = 0; i < 3; ++i) {
        new (&array[i]) CQorvuSurface();
        ASSERT_TRUE(array[i].Create(2, 2, blit_test::TestAllocator()));
    }
    int count = 3;
    // Takes the addresses of the pointer and the count because it resets both, leaving the caller
    // nothing stale to free again.
    FreeSurfaceArray(&array, &count);
    EXPECT_EQ(array, nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(blit_test::LiveBlocks(), 0);
}

TEST_F(SurfaceTest, FillRectClipsAndBlends)
{
    CQorvuSurface s;
    ASSERT_TRUE(s.Create(16, 2, blit_test::TestAllocator()));
    // The span from -10 with width 20 ends before column 10, so clipping must shorten the width as
    // well as move the start. Column 9 is painted and column 10 is not.
    s.FillRect(Rect{-10, 0, 20, 1}, 0, 7);
    EXPECT_EQ(s.Pixels()[9], 7u);
    EXPECT_EQ(s.Pixels()[10], 0u);
    // Starts just past the right edge. Width and pitch are both 16, so an unclipped write would
    // land at the start of row 1, the pixel checked below.
    s.FillRect(Rect{16, 0, 5, 5}, 0, 9);
    // A top of 1 plus a height of INT_MAX does not fit an int, so the clip cannot simply add the
    // two. Modes 1 and 3 draw nothing, so row 1 stays zero.
    s.FillRect(Rect{0, 1, INT_MAX, INT_MAX}, 1, 9);
    s.FillRect(Rect{0, 1, INT_MAX, INT_MAX}, 3, 9);
    EXPECT_EQ(s.Pixels()[s.Pitch()], 0u);

    Fill(s, 0xFFFFFFFFu);
    // Mode 2 blends by the alpha of the colour. Half-opaque black over opaque white takes the
    // colour bytes from 0xFF to 0x7F, and alpha is mixed too, to 0xC0, about midway between 0x80
    // and 0xFF.
    s.FillRect(Rect{0, 0, 1, 1}, 2, 0x80000000u);
    EXPECT_EQ(s.Pixels()[0], 0xC07F7F7Fu);
    s.FillRect(Rect{0, 0, 16, 2}, 2, 0xFF000000u);
    // Column 5 of row 1: at full alpha the old pixel no longer shows.
    EXPECT_EQ(s.Pixels()[17 + 4], 0xFF000000u);
    s.FillRect(Rect{0, 0, 16, 2}, 2, 0x00FFFFFFu); // alpha 0 keeps the pixel
    EXPECT_EQ(s.Pixels()[3], 0xFF000000u);
}

// One effect applied to a flat colour and the exact pixel it must give. Darken 128 keeps 128/256
// of every byte, alpha included, so 0xFF8040C0 becomes 0x7F402060. In the hue rows a range of 290
// to 10 wraps through 0: magenta at 300 lies inside, and a shift of 60 brings it round to red. The
// first argument of RecolorHueRange moves saturation and the last moves value.
struct EffectCase {
    const char* what;
    void (*apply)(CQorvuSurface&);
    uint32_t before, after;
};

// clang-format off
const EffectCase kEffects[] = {
    {"darken 256", [](CQorvuSurface& s) { s.Darken(256); }, 0xFF8040C0u, 0x00000000u},
    {"darken 128", [](CQorvuSurface& s) { s.Darken(128); }, 0xFF8040C0u, 0x7F402060u},
    {"lighten 0", [](CQorvuSurface& s) { s.Lighten(0); }, 0x12345678u, 0x12345678u},
    {"lighten 256", [](CQorvuSurface& s) { s.Lighten(256); }, 0x12345678u, 0xFFFFFFFFu},
    {"lighten 128", [](CQorvuSurface& s) { s.Lighten(128); }, 0x00000000u, 0x80808080u},
    {"desaturate 255", [](CQorvuSurface& s) { s.Desaturate(255); }, 0x80FF0000u, 0x804C4C4Cu},
    {"desaturate 0", [](CQorvuSurface& s) { s.Desaturate(0); }, 0x80FF0000u, 0x80FF0000u},
    {"sepia 255, white", [](CQorvuSurface& s) { s.SepiaTone(255); }, 0xFFFFFFFFu, 0xFFFFFCD5u},
    {"sepia 255, black", [](CQorvuSurface& s) { s.SepiaTone(255); }, 0xFF000000u, 0xFF140000u},
    {"premultiply", [](CQorvuSurface& s) { s.PremultiplyAlpha(); }, 0x80FF8040u, 0x00804020u},
    {"hue: red shifted by 120 is green", [](CQorvuSurface& s) { s.RecolorHueRange(0, 290, 10, 120, 0); }, 0xFFFF0000u, 0xFF00FF00u},
    {"hue: green outside the range", [](CQorvuSurface& s) { s.RecolorHueRange(0, 290, 10, 120, 0); }, 0xFF00FF00u, 0xFF00FF00u},
    {"hue: magenta inside the wrapped range", [](CQorvuSurface& s) { s.RecolorHueRange(0, 290, 10, 60, 0); }, 0xFFFF00FFu, 0xFFFF0000u},
    {"hue: grey left alone", [](CQorvuSurface& s) { s.RecolorHueRange(0, 290, 10, 120, 0); }, 0x80808080u, 0x80808080u},
    {"hue: grey taken when the shift lies in the range", [](CQorvuSurface& s) { s.RecolorHueRange(0, 0, 10, 360, -16); }, 0x80808080u, 0x80707070u},
    {"hue: value and saturation clamp", [](CQorvuSurface& s) { s.RecolorHueRange(-999, 0, 359, 0, 999); }, 0x40FF0000u, 0x40FFFFFFu},
};
// clang-format on

TEST_F(SurfaceTest, ColourEffects)
{
    for (const EffectCase& c : kEffects) {
        CQorvuSurface s;
        ASSERT_TRUE(s.AllocPlanes(3, 2, false, blit_test::TestAllocator()));
        Fill(s, c.before);
        s.Pixels()[3] = 0x5A5A5A5Au; // padding column: effects stay inside the width
        c.apply(s);
        EXPECT_EQ(s.Pixels()[0], c.after) << c.what << std::hex << " got " << s.Pixels()[0];
        // Index pitch + 2 is the last visible pixel of the second row, so an effect that stopped
        // after one row or one column early would fail here.
        EXPECT_EQ(s.Pixels()[s.Pitch() + 2], c.after) << c.what;
        EXPECT_EQ(s.Pixels()[3], 0x5A5A5A5Au) << c.what;
    }
}

// Darken goes four pixels at a time with the rest one by one: every width around the step and
// every kind of level give the per-pixel formula's bytes and leave the padding alone.
TEST_F(SurfaceTest, DarkenMatchesThePixelFormulaAtEveryWidth)
{
    blit_test::Random r(11);
    // Widths 1 to 13 give every remainder of four, with none to three whole groups before it.
    for (int32_t width = 1; width <= 13; ++width) {
        // Level 0 keeps everything and 256 clears everything. Levels -3 and 300 lie outside that
        // span and must still follow the same unsigned arithmetic: 256 - 300 wraps round rather
        // than being clamped.
        for (int level : {0, 1, 77, 128, 255, 256, -3, 300}) {
            CQorvuSurface s;
            ASSERT_TRUE(s.AllocPlanes(width, 3, false, blit_test::TestAllocator()));
            const int32_t pitch = s.Pitch();
            std::vector<uint32_t> want(size_t(pitch) * 3);
            for (size_t i = 0; i < want.size(); ++i) {
                // Surface and reference get the same random pixels over the whole pitch, so the
                // comparison at the end also shows any change to the padding.
                want[i] = s.Pixels()[i] = r.Next();
            }
            const uint32_t keep = uint32_t(256 - level);
            for (int32_t y = 0; y < 3; ++y) {
                for (int32_t x = 0; x < width; ++x) {
                    uint32_t& c = want[size_t(y) * pitch + x];
                    // Scales two bytes per multiplication, with the empty byte above each catching
                    // its product. The odd bytes are shifted down by 8 first, so their product
                    // already sits in its final place and needs only the mask.
                    c = ((((c & 0x00FF00FFu) * keep) >> 8) & 0x00FF00FFu) |
                        ((((c >> 8) & 0x00FF00FFu) * keep) & 0xFF00FF00u);
                }
            }
            s.Darken(level);
            EXPECT_TRUE(std::equal(want.begin(), want.end(), s.Pixels())) << "width " << width << " level " << level;
        }
    }
}

TEST_F(SurfaceTest, DesaturateGivesExactGreys)
{
    CQorvuSurface s;
    ASSERT_TRUE(s.AllocPlanes(64, 1, false, blit_test::TestAllocator()));
    blit_test::Random r(7);
    for (int i = 0; i < 64; ++i) {
        s.Pixels()[i] = r.Next();
    }
    const std::vector<uint32_t> before(s.Pixels(), s.Pixels() + 64);
    s.Desaturate(255);
    for (int i = 0; i < 64; ++i) {
        const uint32_t p = s.Pixels()[i];
        // Full strength makes the three colour bytes equal while alpha keeps its value.
        EXPECT_EQ(p >> 24, before[i] >> 24);
        EXPECT_EQ((p >> 16) & 0xFF, p & 0xFF);
        EXPECT_EQ((p >> 8) & 0xFF, p & 0xFF);
    }
}

TEST_F(SurfaceTest, UsedExtentCoversTheLastNonZeroPixel)
{
    CQorvuSurface s;
    ASSERT_TRUE(s.Create(10, 12, blit_test::TestAllocator()));
    Size used;
    EXPECT_EQ(s.GetUsedExtent(&used)->w, 0);
    EXPECT_EQ(used.h, 0);
    // Only the alpha byte is set: a pixel counts as used when it is not zero as a whole. Column 3
    // and row 7 give an extent of 4 by 8, one past the last used position each way.
    s.Pixels()[7 * s.Pitch() + 3] = 0x01000000u;
    s.GetUsedExtent(&used);
    EXPECT_EQ(used.w, 4);
    EXPECT_EQ(used.h, 8);
}

TEST_F(SurfaceTest, CopyPixelBlockChecksSizes)
{
    const uint32_t src[6] = {1, 2, 3, 4, 5, 6}; // two rows of two, pitch 3
    uint32_t dst[6] = {};
    // A block two wide does not fit an area one wide, even though 1 by 6 holds more pixels than
    // the block.
    EXPECT_FALSE(CopyPixelBlock(Size{2, 2}, dst, Size{1, 6}, 3, src));
    EXPECT_FALSE(CopyPixelBlock(Size{2, 2}, nullptr, Size{3, 2}, 3, src));
    EXPECT_TRUE(CopyPixelBlock(Size{2, 2}, dst, Size{3, 2}, 3, src));
    // Both sides step three pixels per row, so the third column is skipped in the source and left
    // at 0 in the target.
    EXPECT_EQ((std::vector<uint32_t>(dst, dst + 6)), (std::vector<uint32_t>{1, 2, 0, 4, 5, 0}));
}

TEST_F(SurfaceTest, WrappersFillTheDescriptor)
{
    ForcePortableKernels(true);
    CQorvuSurface src, dst;
    ASSERT_TRUE(src.Create(4, 4, blit_test::TestAllocator()));
    ASSERT_TRUE(dst.Create(8, 8, blit_test::TestAllocator()));
    for (int i = 0; i < 16; ++i) {
        // Every pixel carries its own index in the blue byte, so a result tells which source pixel
        // it came from.
        src.Pixels()[i] = 0xFF000000u | uint32_t(i);
    }
    BlitCopy(Rect{1, 1, 2, 2}, &src, &dst, 3, 4);
    EXPECT_EQ(dst.Pixels()[4 * 8 + 3], src.Pixels()[1 * 4 + 1]);
    EXPECT_EQ(dst.Pixels()[5 * 8 + 4], src.Pixels()[2 * 4 + 2]);
    // A null source must make the call return without drawing.
    BlitCopy(Rect{0, 0, 2, 2}, nullptr, &dst, 0, 0);

    // Same size: no filter. A mirrored width is another size, so it is scaled, and the scaled walk
    // mirrors the span left of the start column.
    dst.Clear();
    BlitCopyScaled(Rect{0, 0, 4, 1}, Rect{0, 0, 4, 1}, &dst, &src);
    // The wrapper leaves its job description in the destination surface, where the test can read
    // it back.
    EXPECT_EQ(dst.Job().srcW, 4);
    EXPECT_EQ(dst.Pixels()[3], src.Pixels()[3]);
    BlitCopyScaled(Rect{0, 0, 4, 1}, Rect{3, 0, -4, 1}, &dst, &src);
    EXPECT_EQ(dst.Pixels()[0], src.Pixels()[2]);
    EXPECT_EQ(dst.Pixels()[3], src.Pixels()[0]);
    // Different size: bilinear.
    dst.Clear();
    BlitCopyScaled(Rect{0, 0, 8, 8}, Rect{0, 0, 4, 4}, &dst, &src);
    EXPECT_EQ(dst.Job().dstW, 8);
    EXPECT_EQ(dst.Pixels()[0], src.Pixels()[0]);
    EXPECT_NE(dst.Pixels()[1], 0u);

    dst.Clear();
    // Alpha 0 leaves the cleared target alone. The next call has alpha 127, which turns opaque
    // black over nothing into 0x7F000000.
    BlitBlendScaled(Rect{0, 0, 4, 4}, Rect{0, 0, 4, 4}, &dst, &src, 0);
    EXPECT_EQ(dst.Pixels()[0], 0u);
    BlitBlendScaled(Rect{0, 0, 4, 4}, Rect{0, 0, 4, 4}, &dst, &src, 127);
    EXPECT_EQ(dst.Pixels()[0], 0x7F000000u);

    dst.Clear();
    BlitSurface(Rect{0, 0, 1, 1}, Rect{1, 0, 1, 1}, &dst, &src, 255, 0x40404000u, BlitFilter::None, BlitOp::Copy);
    EXPECT_EQ(dst.Pixels()[0], 0xFF000000u); // tint byte 0 clears blue
    ForcePortableKernels(false);
}

TEST_F(SurfaceTest, TiledBlitRepeatsTheTopLeftOfTheSource)
{
    CQorvuSurface src, dst;
    ASSERT_TRUE(src.Create(3, 2, blit_test::TestAllocator()));
    ASSERT_TRUE(dst.Create(8, 5, blit_test::TestAllocator()));
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            // A width of 3 has a pitch of 4, hence y * 4. The values, 1 to 3 and 11 to 13, show
            // both row and column of the tile.
            src.Pixels()[y * 4 + x] = uint32_t(10 * y + x + 1);
        }
    }
    // The target is 7 wide and 5 high from column 1, so the 3 by 2 tile fits twice each way and is
    // then cut to one column and one row. Column 0 stays untouched.
    BlitTiled(Rect{0, 0, 3, 2}, &dst, &src, Rect{1, 0, 7, 5});
    const uint32_t expected[5][8] = {
        {0, 1, 2, 3, 1, 2, 3, 1},        {0, 11, 12, 13, 11, 12, 13, 11}, {0, 1, 2, 3, 1, 2, 3, 1},
        {0, 11, 12, 13, 11, 12, 13, 11}, {0, 1, 2, 3, 1, 2, 3, 1},
    };
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 8; ++x) {
            EXPECT_EQ(dst.Pixels()[y * 8 + x], expected[y][x]) << x << "," << y;
        }
    }
    // An empty tile would never advance: nothing is drawn, and the call returns.
    BlitTiled(Rect{0, 0, 0, 2}, &dst, &src, Rect{0, 0, 8, 5});
    BlitTiled(Rect{0, 0, 3, -1}, &dst, &src, Rect{0, 0, 8, 5});
}

} // namespace

// What a kept picture of a surface relies on: every way of writing its planes moves its generation,
// reading them does not, and a surface made in the memory of a dead one starts elsewhere.
TEST_F(SurfaceTest, EveryWriteMovesTheGenerationAndNoReadDoes)
{
    CQorvuSurface s, other;
    ASSERT_TRUE(s.AllocPlanes(8, 4, true, blit_test::TestAllocator()));
    ASSERT_TRUE(other.AllocPlanes(8, 4, false, blit_test::TestAllocator()));
    Fill(other, 0xFF102030);
    struct Write {
        const char* name;
        void (*write)(CQorvuSurface& s, CQorvuSurface& other);
    };
    // The entries share one surface and run in this order. Resize and Release change its planes,
    // so AllocPlanes comes last and leaves the 8 by 4 surface with depth that the reads below
    // need.
    const Write writes[] = {
        {"Pixels", [](CQorvuSurface& s, CQorvuSurface&) { s.Pixels()[3] = 1; }},
        {"DepthPlane", [](CQorvuSurface& s, CQorvuSurface&) { s.DepthPlane()[3] = 1; }},
        {"FillRect",
         [](CQorvuSurface& s, CQorvuSurface&) {
             s.FillRect(Rect{1, 1, 2, 2}, 2, 0x80FFFFFF);
         }},
        {"Clear", [](CQorvuSurface& s, CQorvuSurface&) { s.Clear(); }},
        {"Darken", [](CQorvuSurface& s, CQorvuSurface&) { s.Darken(3); }},
        {"Lighten", [](CQorvuSurface& s, CQorvuSurface&) { s.Lighten(3); }},
        {"Desaturate", [](CQorvuSurface& s, CQorvuSurface&) { s.Desaturate(3); }},
        {"SepiaTone", [](CQorvuSurface& s, CQorvuSurface&) { s.SepiaTone(3); }},
        {"PremultiplyAlpha", [](CQorvuSurface& s, CQorvuSurface&) { s.PremultiplyAlpha(); }},
        {"RecolorHueRange", [](CQorvuSurface& s, CQorvuSurface&) { s.RecolorHueRange(1, 0, 360, 5, 1); }},
        {"blit into it",
         [](CQorvuSurface& s, CQorvuSurface& o) {
             BlitCopy(Rect{0, 0, 2, 2}, &o, &s, 0, 0);
         }},
        {"Resize",
         [](CQorvuSurface& s, CQorvuSurface&) {
             s.Resize(Size{9, 4});
         }},
        {"Release", [](CQorvuSurface& s, CQorvuSurface&) { s.Release(); }},
        {"AllocPlanes",
         [](CQorvuSurface& s, CQorvuSurface&) { s.AllocPlanes(8, 4, true, blit_test::TestAllocator()); }},
    };
    for (const Write& w : writes) {
        // Only a difference is required, not a step of one, since a write may move the counter
        // more than once.
        const uint64_t before = s.Generation();
        w.write(s, other);
        EXPECT_NE(s.Generation(), before) << w.name;
    }
    const uint64_t settled = s.Generation();
    const uint64_t source = other.Generation();
    Size extent;
    s.GetUsedExtent(&extent);
    // The reading accessors leave the counter alone, whereas merely calling Pixels() or
    // DepthPlane() counts as a write.
    EXPECT_NE(s.ReadPixels(), nullptr);
    EXPECT_NE(s.ReadDepthPlane(), nullptr);
    BlitCopy(Rect{0, 0, 2, 2}, &s, &other, 4, 0);
    EXPECT_EQ(s.Generation(), settled) << "read, and blitted from";
    EXPECT_NE(other.Generation(), source);

    // Both objects are built at the same address, so only the generation can tell the second from
    // the first.
    alignas(CQorvuSurface) unsigned char memory[sizeof(CQorvuSurface)];
    auto* first = new (memory) CQorvuSurface();
    for (int i = 0; i < 100; ++i) {
        first->MarkChanged();
    }
    const uint64_t old = first->Generation();
    first->~CQorvuSurface();
    auto* second = new (memory) CQorvuSurface();
    for (int i = 0; i < 100; ++i) {
        // Compared before each step, so the starting value is tested as well as the 99 that follow
        // it.
        EXPECT_NE(second->Generation(), old);
        second->MarkChanged();
    }
    second->~CQorvuSurface();
}
