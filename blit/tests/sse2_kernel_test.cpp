// The SSE2 kernels of the even operations: row programs, worked values of their own arithmetic, the block order within
// one surface, every width at every destination alignment, and what the table holds.
#include <algorithm>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "blit/blit_dispatch.h"
#include "blit/kernel_table.h"
#include "blit/reference/reference_blit.h"
#include "blit/sse2/row_program.h"
#include "blit/surface.h"
#include "blit/tests/blit_test_support.h"

namespace {

using sse2::RowBlocks;
using sse2::RowProgramOf;

// The negative sign keeps a loop pass apart from block widths, so code that adds up pixels must
// turn it into 16 first.
constexpr int L = -16; // one pass of the 16-pixel loop

// The expected split of a row of n pixels whose first destination byte lies at address modulo 16.
// In the cases further down, Copy, Add and Sub use blocks of up to 4 and the blending operations
// blocks of up to 2.
struct ProgramCase {
    int64_t n;
    uint32_t address;
    int widest;
    std::vector<int> blocks;
};

// A head of 1 and 2 pixels brings the destination to a 16-byte boundary: address 4 needs both, 8
// needs the 2, 12 needs the 1. In these cases a loop pass appears only when more than 16 pixels
// remain after the head. So 19 pixels at 4 leave 16 and run as four blocks of 4, while 20 at 4
// leave 17 and run as one pass and a tail of 1.
TEST(Sse2RowProgram, BlocksOfEachWidthAndAlignment)
{
    // clang-format off
    const ProgramCase cases[] = {
        // blocks of 4
        {4, 0, 4, {4}},
        {4, 4, 4, {1, 2, 1}},
        {16, 0, 4, {4, 4, 4, 4}},
        {16, 4, 4, {1, 2, 4, 4, 4, 1}},
        {17, 12, 4, {1, 4, 4, 4, 4}},
        {19, 4, 4, {1, 2, 4, 4, 4, 4}},
        {20, 0, 4, {4, L}},
        {20, 4, 4, {1, 2, L, 1}},
        {23, 8, 4, {2, 4, L, 1}},
        {64, 0, 4, {4, 4, L, L, L, 4, 4}},
        {70, 12, 4, {1, 4, L, L, L, L, 1}},
        // blocks of 2: each block of 4 as two blocks of 2
        {20, 0, 2, {2, 2, L}},
        {16, 0, 2, {2, 2, 2, 2, 2, 2, 2, 2}},
        {35, 4, 2, {1, 2, 2, 2, 2, 2, 2, 2, 2, 2, L}},
        {36, 8, 2, {2, L, L, 2}},
        {8, 4, 2, {1, 2, 2, 2, 1}},
    };
    // clang-format on
    for (const ProgramCase& c : cases) {
        EXPECT_EQ(RowBlocks(RowProgramOf(c.n, c.address), c.widest), c.blocks)
            << "n " << c.n << " at " << c.address << ", widest " << c.widest;
    }
}

// Walks each program for two properties: the blocks add up to the row, and blocks of 4 and loop
// passes begin on a 16-byte boundary. Blocks of 1 and 2 may start off it.
TEST(Sse2RowProgram, EveryProgramCoversTheRowAndAlignsItsBlocksOfFour)
{
    for (int64_t n = 4; n < 80; ++n) {
        for (uint32_t address = 0; address < 16; address += 4) {
            const std::vector<int> blocks = RowBlocks(RowProgramOf(n, address), 4);
            int64_t covered = 0;
            uint32_t at = address;
            for (int b : blocks) {
                const int pixels = b == L ? 16 : b;
                if (b == 4 || b == L) {
                    EXPECT_EQ(at % 16, 0u) << "n " << n << " at " << address;
                }
                covered += pixels;
                at = (at + 4 * uint32_t(pixels)) % 16;
            }
            EXPECT_EQ(covered, n) << "at " << address;
        }
    }
}

// Lets the dispatcher use the detected level and skips where detection finds none. googletest
// still calls TearDown after a skip in SetUp, so the allocator is uninstalled on that path too.
class Sse2KernelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        blit_test::InstallGuardedAllocator();
        ForcePortableKernels(false);
        if (!DetectSimdLevel()) {
            GTEST_SKIP() << "no SSE2";
        }
    }
    void TearDown() override
    {
        ResetSimdLevel();
        blit_test::UninstallGuardedAllocator();
    }
};

// The sample comes before the destination and zs before zd, the reverse of blit_test::PixelCase,
// so values cannot be moved between the tables as they stand. A constDepth of 0 means that zs is
// used, and expectedZ counts only when write is set.
struct PixelCase {
    const char* what;
    int op;
    uint32_t s, d;
    uint32_t expected;
    uint32_t alpha = 255;
    uint32_t tint = kNeutralTint;
    int test = 0, write = 0;
    uint32_t zs = 0, zd = 0, constDepth = 0;
    uint32_t expectedZ = 0;
};

// Each case fills a row of 7 pixels (a narrow block, pairs and a tail at most alignments) and, with depth,
// both depth planes; every pixel of the run must come out alike.
void RunPixelCases(const std::vector<PixelCase>& cases)
{
    for (const PixelCase& c : cases) {
        const bool depth = c.test != 0 || c.write != 0;
        // The source is uniform and drawn 1:1, so the three filters must deliver the same sample
        // and can share one expected value.
        for (int filter = 0; filter < 3; ++filter) {
            // The bilinear depth word drops the low byte of the taps' words.
            if (filter == 1 && depth && c.constDepth == 0 && (c.zs & 0xFF) != 0) {
                // Depth 0x00000011 would be filtered to 0 and pass against 0x10, so the expected
                // values do not hold for this filter.
                continue;
            }
            CQorvuSurface src, dst;
            ASSERT_TRUE(src.AllocPlanes(7, 1, depth && c.constDepth == 0, blit_test::TestAllocator()));
            ASSERT_TRUE(dst.AllocPlanes(8, 1, depth, blit_test::TestAllocator()));
            // The fill covers the whole pitch because a bilinear tap can fall on the column after
            // the seventh.
            std::fill(src.Pixels(), src.Pixels() + src.Pitch(), c.s);
            std::fill(dst.Pixels(), dst.Pixels() + dst.Pitch(), c.d);
            if (src.HasDepth()) {
                std::fill(src.DepthPlane(), src.DepthPlane() + src.Pitch(), c.zs);
            }
            if (dst.HasDepth()) {
                std::fill(dst.DepthPlane(), dst.DepthPlane() + dst.Pitch(), c.zd);
            }
            BlitDesc d;
            d.source = &src;
            d.srcW = d.dstW = 7;
            d.srcH = d.dstH = 1;
            d.dstX = 1;
            d.op = c.op;
            d.filter = filter;
            d.alpha = c.alpha;
            d.tint = c.tint;
            d.depthTest = c.test;
            d.depthWrite = c.write;
            d.constDepth = c.constDepth;
            // Without this check a case could run on a portable kernel, whose blends round
            // differently.
            ASSERT_NE(BlitKernelIndex(d, dst) & kernel_bits::kSse2, 0u) << c.what;
            BlitDispatch(d, &dst);
            EXPECT_EQ(dst.Pixels()[0], c.d) << c.what;
            for (int x = 1; x < 8; ++x) {
                EXPECT_EQ(dst.Pixels()[x], c.expected) << c.what << ", filter " << filter << ", x " << x;
                // With a write the plane must hold expectedZ, which repeats zd where the pixel is
                // rejected. With a test alone the plane must not change, so those cases leave
                // expectedZ out.
                if (c.write != 0) {
                    EXPECT_EQ(dst.DepthPlane()[x], c.expectedZ) << c.what << ", filter " << filter << ", x " << x;
                } else if (depth) {
                    EXPECT_EQ(dst.DepthPlane()[x], c.zd) << c.what << ", filter " << filter << ", x " << x;
                }
            }
            EXPECT_TRUE(blit_test::GuardsIntact()) << c.what;
        }
    }
}

constexpr int kCopy = 0, kBlend = 2;

// Each byte is (s * w + d * (256 - w)) >> 8, so weight 255 is no full replacement: white over
// black gives 255 * 255 >> 8 = 254. Weight 0 gives d back. Global alpha enters as w * (alpha + 1)
// >> 8. With tint 0x20 and global alpha 127, the sample's alpha becomes 127, the weight 127 * 128
// >> 8 = 63, and white comes out as 62 = 0x3E.
TEST_F(Sse2KernelTest, BlendWeighsTheSampleByItsAlphaWithoutSpecialCases)
{
    RunPixelCases({
        {"white over black", kBlend, 0xFFFFFFFF, 0xFF000000, 0xFFFEFEFE},
        {"white over nothing", kBlend, 0xFFFFFFFF, 0x00000000, 0xFEFEFEFE},
        {"half red over opaque blue", kBlend, 0x80FF0000, 0xFF0000FF, 0xBF7F007F},
        {"half white over nothing", kBlend, 0x80FFFFFF, 0x00000000, 0x407F7F7F},
        {"half white over black", kBlend, 0x80FFFFFF, 0xFF000000, 0xBF7F7F7F},
        {"alpha 0 stores d back", kBlend, 0x00123456, 0xFFABCDEF, 0xFFABCDEF},
        {"alpha 1 over nothing", kBlend, 0x01FFFFFF, 0x00000000, 0x00000000},
        {"sample equal to destination", kBlend, 0x5A6B7C8D, 0x5A6B7C8D, 0x5A6B7C8D},
        {"global alpha 254", kBlend, 0xFFFFFFFF, 0x00000000, 0xFDFDFDFD, 254},
        {"global alpha 127", kBlend, 0xFFFFFFFF, 0xFF000000, 0xFF7E7E7E, 127},
        {"global alpha 0", kBlend, 0xFFFFFFFF, 0x12345678, 0x12345678, 0},
        {"tint 0x80 caps at 255", kBlend, 0x80808080, 0xFF000000, 0xFFFEFEFE, 255, 0x80808080},
        {"tint and global alpha", kBlend, 0xFFFFFFFF, 0xFF000000, 0xDF3E3E3E, 127, 0x20404040},
        {"tint alpha 0", kBlend, 0xFFFFFFFF, 0x12345678, 0x12345678, 255, 0x00404040},
    });
}

// A failing pixel has its weight multiplied by the destination's top depth byte plus 1 and shifted
// by 8, after the same step for global alpha. Both shifts matter: alpha 2 with global alpha 128
// gives 2 * 129 >> 8 = 1, then top byte 0xFE gives 1 * 255 >> 8 = 0, where one shift by 16 at the
// end would leave 1.
TEST_F(Sse2KernelTest, BlendDepthScalesTheWeightTwiceAndWritesOnlyWherePassed)
{
    // Depth is written only where the test passed and the weight is not 0, so a pixel showing
    // through from behind keeps the old depth, unlike in the portable Blend. Alpha 1 over nothing
    // changes no colour and still writes depth. A constant is compared by its low 24 bits but
    // stored whole.
    RunPixelCases({
        {"equal low 24 bits pass", kBlend, 0xFFFFFFFF, 0, 0xFEFEFEFE, 255, kNeutralTint, 1, 1, 0x7F000010, 0x00000010,
         0, 0x7F000010},
        {"top byte of the source plays no part", kBlend, 0xFFFFFFFF, 0, 0xFEFEFEFE, 255, kNeutralTint, 1, 0, 0x80000001,
         0x00000001},
        {"unsigned compare, behind top 0", kBlend, 0xFFFFFFFF, 0x12345678, 0x12345678, 255, kNeutralTint, 1, 1,
         0x00FFFFFF, 0x00000001, 0, 0x00000001},
        {"behind top 127 halves the weight, depth kept", kBlend, 0xFFFFFFFF, 0xFF000000, 0xFF7E7E7E, 255, kNeutralTint,
         1, 1, 0x00000020, 0x7F000010, 0, 0x7F000010},
        {"behind top 255 blends in full, depth kept", kBlend, 0xFFFFFFFF, 0, 0xFEFEFEFE, 255, kNeutralTint, 1, 1,
         0x00000020, 0xFF000010, 0, 0xFF000010},
        {"write, alpha 1 writes depth", kBlend, 0x01FFFFFF, 0, 0, 255, kNeutralTint, 0, 1, 0x00000005, 0x00000009, 0,
         0x00000005},
        {"write, alpha 0 keeps depth", kBlend, 0x00FFFFFF, 0, 0, 255, kNeutralTint, 0, 1, 0x00000005, 0x00000009, 0,
         0x00000009},
        {"global alpha then factor, each shifted", kBlend, 0x02FFFFFF, 0x40404040, 0x40404040, 128, kNeutralTint, 1, 1,
         0x00000020, 0xFE000010, 0, 0xFE000010},
        {"alpha 255, global 127, behind 128", kBlend, 0xFFFFFFFF, 0xFF000000, 0xFF3E3E3E, 127, kNeutralTint, 1, 0,
         0x00000020, 0x80000010},
        {"constant equal passes", kBlend, 0xFFFFFFFF, 0, 0xFEFEFEFE, 255, kNeutralTint, 1, 1, 0, 0x00000010, 0x00000010,
         0x00000010},
        {"constant high byte written whole", kBlend, 0xFFFFFFFF, 0, 0xFEFEFEFE, 255, kNeutralTint, 1, 1, 0, 0x00000010,
         0x7F000010, 0x7F000010},
        {"constant behind by one", kBlend, 0xFFFFFFFF, 0x12345678, 0x12345678, 255, kNeutralTint, 1, 1, 0, 0x0000000F,
         0x7F000010, 0x0000000F},
        {"constant, passing half white", kBlend, 0x80FFFFFF, 0xFF000000, 0xBF7F7F7F, 255, kNeutralTint, 1, 1, 0,
         0x00000100, 0x00000020, 0x00000020},
        {"constant write", kBlend, 0x80FFFFFF, 0, 0x407F7F7F, 255, kNeutralTint, 0, 1, 0, 0x00000001, 0x7F000010,
         0x7F000010},
        {"constant behind top 255 keeps depth", kBlend, 0xFFFFFFFF, 0, 0xFEFEFEFE, 255, kNeutralTint, 1, 1, 0,
         0xFF000001, 0x00FFFFFF, 0xFF000001},
    });
}

// Copy has no partial weight, so a failed test keeps both words even under top byte 0xFF. Tint
// works on alpha as on any channel: 0x00404040 clears it, and the pixel is stored all the same.
TEST_F(Sse2KernelTest, CopyReplacesWholeWordsAndSkipsHiddenPixels)
{
    RunPixelCases({
        {"copy keeps alpha", kCopy, 0x12345678, 0xFFFFFFFF, 0x12345678},
        {"tint 0x80 doubles and caps", kCopy, 0x807F807F, 0, 0xFFFEFFFE, 255, 0x80808080},
        {"tint 0 clears alpha too", kCopy, 0xFFFFFFFF, 0x11111111, 0x00FFFFFF, 255, 0x00404040},
        {"global alpha changes nothing", kCopy, 0x12345678, 0, 0x12345678, 1},
        {"equal depth passes", kCopy, 0x12345678, 0, 0x12345678, 255, kNeutralTint, 1, 1, 0xAB000010, 0x00000010, 0,
         0xAB000010},
        {"one above fails, both words kept", kCopy, 0x12345678, 0x55555555, 0x55555555, 255, kNeutralTint, 1, 1,
         0x00000011, 0xFF000010, 0, 0xFF000010},
        {"write alone replaces depth", kCopy, 0x12345678, 0, 0x12345678, 255, kNeutralTint, 0, 1, 0x00000030,
         0x00000001, 0, 0x00000030},
        {"constant high byte: low 24 bits decide", kCopy, 0x12345678, 0, 0x12345678, 255, kNeutralTint, 1, 1, 0,
         0x00000010, 0xFF000010, 0xFF000010},
    });
}

constexpr int kAdd = 4, kAddBlend = 6, kSub = 8, kSubBlend = 10;

// Sums clamp at 255 and differences at 0 in each byte, alpha included, with no carry between
// channels. The tinted sample clamps first: 0x41 * 255 >> 6 is 258 and must become 255, or the
// subtraction would take off only 2. On a sample of 1 the same tint gives 3, so 0x80 becomes 0x7D.
TEST_F(Sse2KernelTest, AddAndSubtractSaturatePerByte)
{
    RunPixelCases({
        {"add", kAdd, 0x40404040, 0x20102030, 0x60506070},
        {"add clamps every byte", kAdd, 0x7F202020, 0x80F0F0F0, 0xFFFFFFFF},
        {"add, tint doubles", kAdd, 0x40404040, 0x20102030, 0xA090A0B0, 255, 0x80808080},
        {"add, write alone over white", kAdd, 0x01010101, 0xFFFFFFFF, 0xFFFFFFFF, 255, kNeutralTint, 0, 1, 0x12000010,
         0x00000020, 0, 0x12000010},
        {"add, behind keeps both words", kAdd, 0x01010101, 0x20202020, 0x20202020, 255, kNeutralTint, 1, 1, 0x00000011,
         0xFF000010, 0, 0xFF000010},
        {"sub", kSub, 0x40102030, 0xC0804020, 0x80702000},
        {"sub, green tint doubled", kSub, 0x40102030, 0xC0804020, 0x80700000, 255, 0x40408040},
        {"sub, alpha tint 0", kSub, 0x40102030, 0xC0804020, 0xC0702000, 255, 0x00404040},
        {"sub alpha only", kSub, 0xFF000000, 0xFFFFFFFF, 0x00FFFFFF},
        {"sub, tint 0xFF on 1", kSub, 0x01010101, 0x80FFFFFF, 0x7DFCFCFC, 255, 0xFFFFFFFF},
        {"sub, tint 0xFF saturates", kSub, 0x41414141, 0xFFFFFFFF, 0x00000000, 255, 0xFFFFFFFF},
        {"sub, tint 0x20", kSub, 0x10101010, 0xFFFFFFFF, 0xF7F7F7F7, 255, 0x20202020},
        {"sub, tint 0", kSub, 0xFFFFFFFF, 0x12345678, 0x12345678, 255, 0},
    });
}

// The sum or difference is formed first and then blended over the destination with its own alpha
// as the weight. For quarter red the sum is 0x80FF0000, so red becomes 255 * 128 >> 8 = 127 and
// alpha (128 * 128 + 64 * 128) >> 8 = 96 = 0x60.
TEST_F(Sse2KernelTest, AddBlendAndSubBlendWeighTheirResultByItsOwnAlpha)
{
    // Global alpha and see-through lower that weight as in Blend: behind 63, SubBlend's weight 128
    // falls to 128 * 64 >> 8 = 32. With global alpha 1 in front, weight 1 is lost in the rounding
    // of the colour, yet the depth is written.
    RunPixelCases({
        {"sum alpha 0 keeps d", kAddBlend, 0x00FF0000, 0, 0},
        {"opaque sum lands one below", kAddBlend, 0xFF804020, 0, 0xFE7F3F1F},
        {"opaque white", kAddBlend, 0xFFFFFFFF, 0, 0xFEFEFEFE},
        {"halves add to opaque", kAddBlend, 0x80FFFFFF, 0x80000000, 0xFEFEFEFE},
        {"sum equal to d", kAddBlend, 0xFF804020, 0xFFFFFFFF, 0xFFFFFFFF},
        {"quarter red", kAddBlend, 0x40FF0000, 0x40000000, 0x607F0000},
        {"grey", kAddBlend, 0x80808080, 0x40404040, 0xA0A0A0A0},
        {"global alpha 0", kAddBlend, 0xFF804020, 0x12345678, 0x12345678, 0},
        {"global alpha 128", kAddBlend, 0xFF804020, 0, 0x7F402010, 128},
        {"tint doubles", kAddBlend, 0xFF804020, 0, 0xFEFE7F3F, 255, 0x80808080},
        {"tint alpha 0", kAddBlend, 0xFF804020, 0, 0, 255, 0x00404040},
        {"equal depth passes", kAddBlend, 0x40404040, 0x20102030, 0x38283848, 255, kNeutralTint, 1, 0, 0x55000010,
         0x00000010},
        {"behind 0x7F", kAddBlend, 0x40404040, 0x20102030, 0x2C1C2C3C, 255, kNeutralTint, 1, 0, 0x00000011, 0x7F000010},
        {"behind 0", kAddBlend, 0x40404040, 0x20102030, 0x20102030, 255, kNeutralTint, 1, 0, 0x00000011, 0x00000010},
        {"behind 0xFF draws, keeps depth", kAddBlend, 0x40404040, 0x20102030, 0x38283848, 255, kNeutralTint, 1, 1,
         0x12000011, 0xFF000010, 0, 0xFF000010},
        {"equal depth writes", kAddBlend, 0x40404040, 0x20102030, 0x38283848, 255, kNeutralTint, 1, 1, 0x12000010,
         0xFF000010, 0, 0x12000010},
        {"write, sum alpha 0", kAddBlend, 0x00404040, 0x00102030, 0x00102030, 255, kNeutralTint, 0, 1, 0x12000010,
         0x00000020, 0, 0x00000020},
        {"global alpha 1 then behind 254", kAddBlend, 0x7F000000, 0x80000000, 0x80000000, 1, kNeutralTint, 1, 1,
         0x00000011, 0xFE000010, 0, 0xFE000010},
        {"global alpha 1 in front writes", kAddBlend, 0x7F000000, 0x80000000, 0x80000000, 1, kNeutralTint, 1, 1,
         0x00000010, 0xFE000010, 0, 0x00000010},
        {"constant in front", kAddBlend, 0x40404040, 0x20102030, 0x38283848, 255, kNeutralTint, 1, 0, 0, 0x7F000010,
         0x01000005},
        {"constant behind 0", kAddBlend, 0x40404040, 0x20102030, 0x20102030, 255, kNeutralTint, 1, 1, 0, 0x00000010,
         0x80000020, 0x00000010},
        {"in front, opaque sum", kAddBlend, 0x7F010101, 0x80102030, 0xFE102030, 255, kNeutralTint, 1, 0, 0x00000001,
         0x00000002},
        {"sub-blend passes", kSubBlend, 0x40102030, 0xC0804020, 0xA0783010, 255, kNeutralTint, 1, 0, 0x00000100,
         0x00000100},
        {"sub-blend behind 63", kSubBlend, 0x40102030, 0xC0804020, 0xB87E3C1C, 255, kNeutralTint, 1, 0, 0x00000101,
         0x3F000100},
        {"sub-blend behind 0", kSubBlend, 0x40102030, 0xC0804020, 0xC0804020, 255, kNeutralTint, 1, 1, 0x00000101,
         0x00000100, 0, 0x00000100},
        {"sub-blend behind 255 keeps depth", kSubBlend, 0x40102030, 0xC0804020, 0xA0783010, 255, kNeutralTint, 1, 1,
         0x00000101, 0xFF000100, 0, 0xFF000100},
    });
}

// Pixel 7 samples at 3.25, and the word after column 3 in memory is the first pixel of row 1. The
// right-hand tap must stay on column 3 instead, so the sample is pure white and comes out as 0xFE.
// Pixels 5 and 6 sit at 2.25 and 2.75; their samples 63 and 191 come out as 62 and 190.
TEST_F(Sse2KernelTest, BilinearBlendEnlargesTheLastColumnFromItselfAlone)
{
    CQorvuSurface src, dst;
    ASSERT_TRUE(src.AllocPlanes(4, 2, false, blit_test::TestAllocator()));
    ASSERT_TRUE(dst.AllocPlanes(8, 1, false, blit_test::TestAllocator()));
    const uint32_t row[8] = {0xFF000000, 0xFF000000, 0xFF000000, 0xFFFFFFFF, 0x80FFFFFF, 0x12345678, 0, 0xFFFFFFFF};
    std::copy(row, row + 8, src.Pixels()); // the second row must play no part
    std::fill(dst.Pixels(), dst.Pixels() + 8, 0xFF000000);
    BlitDesc d;
    d.source = &src;
    d.srcW = 4;
    d.dstW = 8;
    d.srcH = d.dstH = 1;
    d.op = kBlend;
    d.filter = 1;
    BlitDispatch(d, &dst);
    const std::vector<uint32_t> expected = {0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000,
                                            0xFF000000, 0xFF3E3E3E, 0xFFBEBEBE, 0xFFFEFEFE};
    EXPECT_EQ(std::vector<uint32_t>(dst.Pixels(), dst.Pixels() + 8), expected);
}

// Scalar model of one SSE2 pixel for the even operations 0 to 10, at neutral tint, full global
// alpha and no depth. Operations 0, 4 and 8 store the copied, added or subtracted byte; 2, 6 and
// 10 mix it with the destination.
uint32_t PerByte(uint32_t s, uint32_t d, int op)
{
    uint32_t out = 0;
    const uint32_t sum = std::min(255u, (s >> 24) + (d >> 24)), diff = (d >> 24) - std::min(d >> 24, s >> 24);
    const uint32_t w = op == 2 ? s >> 24 : op == 6 ? sum : diff;
    for (int c = 0; c < 32; c += 8) {
        const uint32_t sc = (s >> c) & 0xFF, dc = (d >> c) & 0xFF;
        const uint32_t x = op == 4 || op == 6    ? std::min(255u, sc + dc)
                           : op == 8 || op == 10 ? dc - std::min(dc, sc)
                                                 : sc;
        // The two weights add up to 256, so the mix cannot exceed 255 and needs no clamp before
        // packing.
        const uint32_t v = op == 0 || op == 4 || op == 8 ? x : (x * w + dc * (256 - w)) >> 8;
        out |= v << c;
    }
    return out;
}

struct ShiftCase {
    int op;
    int32_t n;
    uint32_t firstPixelOffset; // of the surface's first pixel; the run starts one pixel on
    int widest;
};

// One surface, one row, the source span one pixel left of the destination span: each block reads its
// sources before it stores, so a block's first pixel sees what the block before it wrote and its other
// pixels see the row as it was before the block.
TEST_F(Sse2KernelTest, BlocksWithinOneSurfaceReadBeforeTheyStore)
{
    // In the first case pixels 1 to 4 take the old 0 to 3. The second block reads pixel 4 after
    // that store but 5 to 7 as they were, so pixels 5 to 8 become the old 3, 5, 6 and 7, and the
    // old pixel 4 is lost.
    const ShiftCase cases[] = {
        {0, 8, 12, 4},  // two blocks of 4
        {4, 24, 12, 4}, // two blocks of 4, then a pass of the loop
        {8, 24, 0, 4},  // head 1 and 2, blocks of 4, a pass, tail 1
        {2, 8, 0, 2},   // steps of 1, 2, 2, 2 and 1
        {6, 8, 12, 2},  // four blocks of 2
        {10, 21, 4, 2}, // head of 2, blocks of 2, tail
    };
    for (const ShiftCase& c : cases) {
        std::vector<uint32_t> row(size_t(c.n) + 4);
        for (size_t i = 0; i < row.size(); ++i) {
            // Neighbours differ, so a pixel read from the wrong place or at the wrong moment
            // changes the row. The alpha varies with i % 5 to vary the weights.
            row[i] = 0x30000000u * uint32_t(i % 5) + uint32_t(i) * 0x00111111u + 0x0F000000u;
        }
        CQorvuSurface surface;
        blit_test::SetNextBlockOffset(c.firstPixelOffset);
        ASSERT_TRUE(surface.AllocPlanes(int32_t(row.size()), 1, false, blit_test::TestAllocator()));
        blit_test::SetNextBlockOffset(0);
        std::copy(row.begin(), row.end(), surface.Pixels());
        BlitDesc d;
        d.source = &surface;
        d.dstX = 1;
        d.srcW = d.dstW = c.n;
        d.srcH = d.dstH = 1;
        d.op = c.op;
        BlitDispatch(d, &surface);

        // The row program depends on the address of the run, which starts one 4-byte pixel into
        // the surface: offset 12 makes an aligned run.
        const uint32_t address = (c.firstPixelOffset + 4) % 16;
        std::vector<int> blocks = RowBlocks(RowProgramOf(c.n, address), c.widest);
        std::vector<uint32_t> expected = row;
        int x = 1;
        for (int b : blocks) {
            // A loop pass is not one step of 16 pixels. It counts as four blocks of 4 or eight of
            // 2, each of which sees the stores of the one before.
            const std::vector<int> sizes = b != L          ? std::vector<int>{b}
                                           : c.widest == 4 ? std::vector<int>(4, 4)
                                                           : std::vector<int>(8, 2);
            for (int size : sizes) {
                // This copy stands for the loads made before the block stores. It has to be taken
                // anew for each block: a single copy for the row would hide the spreading between
                // blocks, and none at all would smear like the portable copy.
                const std::vector<uint32_t> before = expected;
                for (int k = 0; k < size; ++k) {
                    expected[size_t(x + k)] = PerByte(before[size_t(x + k - 1)], before[size_t(x + k)], c.op);
                }
                x += size;
            }
        }
        ASSERT_EQ(x, c.n + 1);
        EXPECT_EQ(std::vector<uint32_t>(surface.Pixels(), surface.Pixels() + row.size()), expected)
            << "op " << c.op << ", n " << c.n;
    }
}

// Every SSE2 1:1 slot of the even operations, rows of 1 to 40 pixels at each destination
// alignment: the model at the SSE2 level gives the whole block, so any write outside the run shows, and the
// guards around the block catch writes past the planes.
TEST_F(Sse2KernelTest, EveryWidthAtEveryAlignmentMatchesTheModelAndStaysInsideTheRun)
{
    int failures = 0;
    // This range leaves the filter bits 0xC00 clear. The failure count ends the search early, so
    // one broken kernel does not flood the output.
    for (uint32_t index = 0x200; index < 0x400 && failures < 5; ++index) {
        const uint32_t op = index & kernel_bits::kOpMask;
        if (op % 2 != 0 || op > 10) {
            continue;
        }
        const bool test = (index & kernel_bits::kDepthTest) != 0, write = (index & kernel_bits::kDepthWrite) != 0;
        const bool constant = (index & kernel_bits::kConstDepth) != 0;
        if (constant && !test && !write) {
            continue;
        }
        // Seeded from the slot, so a failing slot repeats its surfaces and rectangles whatever the
        // other slots do.
        blit_test::Random r(index * 7919u + 3);
        for (int32_t width = 1; width <= 40 && failures < 5; ++width) {
            for (uint32_t align = 0; align < 4; ++align) {
                CQorvuSurface ks, kd, ms, md;
                const bool depth = test || write;
                // The kernel draws from ks into kd and the model from ms into md, with equal
                // contents. Only the kernel's pair is shifted in memory, so an influence of
                // alignment on the result shows as a difference.
                blit_test::MakeRandomSurface(&kd, r, 48, 3, depth, align * 4);
                blit_test::MakeRandomSurface(&ks, r, 44, 3, depth && !constant, uint32_t(r.Below(4)) * 4);
                md.AllocPlanes(48, 3, depth, blit_test::TestAllocator());
                ms.AllocPlanes(44, 3, depth && !constant, blit_test::TestAllocator());
                blit_test::CopyBlock(kd, &md);
                blit_test::CopyBlock(ks, &ms);
                BlitDesc d;
                // Columns end at 3 + 40 = 43 at most, inside the 44 and 48 wide surfaces, so
                // nothing is clipped and the full width reaches the kernel.
                d.srcX = int32_t(r.Below(4));
                d.srcY = 0;
                d.dstX = int32_t(r.Below(4));
                d.dstY = 1;
                d.srcW = d.dstW = width;
                d.srcH = d.dstH = 2;
                d.op = int32_t(op);
                d.alpha = (index & kernel_bits::kGlobalAlpha) != 0 ? r.Below(255) : 255;
                // Clearing bit 6 of each byte keeps every channel away from 0x40, the factor of
                // one, so the slot's tint bit stays set. Likewise global alpha stays below 255,
                // and the constant depth below has a bit forced on because 0 would select the
                // source's plane.
                d.tint = (index & kernel_bits::kTint) != 0 ? (r.Next() | 1u) & 0xBFBFBFBFu : kNeutralTint;
                d.depthTest = test;
                d.depthWrite = write;
                d.constDepth = constant ? (r.Next() & 0xFF0003FFu) | 0x100u : 0;
                BlitDesc kdesc = d, mdesc = d;
                kdesc.source = &ks;
                mdesc.source = &ms;
                // The descriptor must lead back to the slot under test, or some other kernel would
                // be compared in its place.
                if (BlitKernelIndex(kdesc, kd) != index) {
                    ADD_FAILURE() << std::hex << "slot 0x" << index << " not reached";
                    ++failures;
                    continue;
                }
                BlitDispatch(kdesc, &kd);
                reference::ReferenceBlit(mdesc, &md, reference::ReferenceLevel::Sse2);
                const bool ok = blit_test::BlockOf(kd) == blit_test::BlockOf(md) && blit_test::GuardsIntact();
                if (!ok) {
                    ADD_FAILURE() << std::hex << "slot 0x" << index << std::dec << " width " << width << " alignment "
                                  << align * 4;
                    ++failures;
                }
            }
        }
    }
}

// Copy, Add and Sub draw the bytes of their portable twins wherever the two areas are distinct surfaces.
TEST_F(Sse2KernelTest, ReplacingOperationsMatchTheirPortableTwins)
{
    int failures = 0, compared = 0;
    for (uint32_t index = 0; index < kKernelTableSize && failures < 5; ++index) {
        const uint32_t op = index & kernel_bits::kOpMask;
        // The weighing operations are left out because their SSE2 and portable results round
        // differently. Slots with both filter bits set are skipped, as a descriptor names one
        // filter at a time.
        if ((index & kernel_bits::kSse2) == 0 || (index & 0xC00) == 0xC00 || (op != 0 && op != 4 && op != 8)) {
            continue;
        }
        const bool test = (index & kernel_bits::kDepthTest) != 0, write = (index & kernel_bits::kDepthWrite) != 0;
        const bool constant = (index & kernel_bits::kConstDepth) != 0;
        blit_test::Random r(index * 104729u + 11);
        for (int c = 0; c < 6; ++c) {
            const bool depth = test || write;
            const int32_t sw = r.Range(1, 40), sh = r.Range(1, 6), dw = r.Range(1, 40), dh = r.Range(1, 6);
            CQorvuSurface src, a, b;
            blit_test::MakeRandomSurface(&src, r, sw, sh, depth && !constant, uint32_t(r.Below(4)) * 4);
            blit_test::MakeRandomSurface(&a, r, dw, dh, depth, uint32_t(c % 4) * 4);
            b.AllocPlanes(dw, dh, depth, blit_test::TestAllocator());
            blit_test::CopyBlock(a, &b);
            BlitDesc d;
            d.source = &src;
            // Unlike in the width test, rectangles here may hang over the surfaces, scale and
            // mirror, so clipping and sampling must agree between the two levels as well.
            d.srcX = r.Range(-3, sw);
            d.srcY = r.Range(-2, sh);
            d.dstX = r.Range(-3, dw);
            d.dstY = r.Range(-2, dh);
            d.srcW = r.Range(1, 44) * (r.Chance(5) ? -1 : 1);
            d.srcH = r.Range(1, 8) * (r.Chance(5) ? -1 : 1);
            d.dstW = r.Range(1, 44) * (r.Chance(5) ? -1 : 1);
            d.dstH = r.Range(1, 8) * (r.Chance(5) ? -1 : 1);
            d.op = int32_t(op);
            d.filter = (index & kernel_bits::kNearest) != 0 ? 2 : (index & kernel_bits::kBilinear) != 0 ? 1 : 0;
            d.alpha = (index & kernel_bits::kGlobalAlpha) != 0 ? r.Below(255) : 255;
            d.tint = (index & kernel_bits::kTint) != 0 ? r.Next() | 1u : kNeutralTint;
            d.depthTest = test;
            d.depthWrite = write;
            d.constDepth = constant ? r.Next() | 1u : 0;
            ASSERT_EQ(BlitKernelIndex(d, a), index);
            BlitDispatch(d, &a);
            // Only the second draw runs portable. The switch must be off again before the next
            // BlitKernelIndex call, which expects an SSE2 slot.
            ForcePortableKernels(true);
            BlitDispatch(d, &b);
            ForcePortableKernels(false);
            ++compared;
            if (blit_test::BlockOf(a) != blit_test::BlockOf(b) || !blit_test::GuardsIntact()) {
                ADD_FAILURE() << std::hex << "slot 0x" << index << std::dec << " case " << c;
                ++failures;
            }
        }
    }
    // The total of 1728 is 3 operations, 3 filters, 32 variants and 6 cases each. It fails if the
    // selection above ever drops a slot, which would otherwise go unnoticed.
    EXPECT_EQ(compared, 3 * 3 * 32 * 6);
}

// Reads the table without calling a kernel, so it needs neither the fixture nor an SSE2 processor.
TEST(Sse2Table, FilledSlotsAndDistinctKernels)
{
    std::set<BlitKernel> sse2Kernels;
    int served = 0;
    for (uint32_t index = 0; index < kKernelTableSize; ++index) {
        const uint32_t op = index & kernel_bits::kOpMask;
        if ((index & kernel_bits::kSse2) == 0 || (index & 0xC00) == 0xC00 || op >= 12) {
            continue;
        }
        const BlitKernel k = BlitKernelTable[index];
        // The odd operations have no SSE2 kernel of their own. Their slots repeat the portable
        // entry, so a lookup at the SSE2 level still finds one.
        if (op % 2 == 1) {
            EXPECT_EQ(k, BlitKernelTable[index & ~kernel_bits::kSse2]) << std::hex << index;
            continue;
        }
        ASSERT_NE(k, nullptr);
        EXPECT_NE(k, BlitKernelTable[index & ~kernel_bits::kSse2]) << std::hex << index;
        ++served;
        // Slots may share a kernel, so the set ends up smaller than the count of slots. Test,
        // write and constant make 8 depth settings, but a constant with neither of the others has
        // nothing to act on, which leaves 7. Tint doubles that to 14, global alpha to 28, and 3 *
        // (3 * 14 + 3 * 28) is 378.
        sse2Kernels.insert(k);
    }
    EXPECT_EQ(served, 576); // 6 operations x 3 filters x 32 variant bits
    // Per filter: Copy, Add and Sub 14 each (no global alpha), Blend, AddBlend and SubBlend 28 each.
    EXPECT_EQ(sse2Kernels.size(), 378u);
}

} // namespace
