// Worked values of the copy and blend kernels, one table per operation family, on one-row surfaces.
#include <vector>

#include <gtest/gtest.h>

#include "blit/blit_dispatch.h"
#include "blit/surface.h"
#include "blit/tests/blit_test_support.h"
#include "blit/tests/row_cases.h"

namespace {

// Nothing is masked, so each channel must stay within 0 to 255 or it spills into the one above.
// Argb(64, 240, 224, 208) is 0x40F0E0D0.
constexpr uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
    return a << 24 | r << 16 | g << 8 | b;
}

// Distinct and opaque: an expected row shows which source column landed where, and a blend at full
// weight returns these pixels unchanged, so the clipping rows of BlendMaxAlpha can use them too.
constexpr uint32_t P0 = 0xFF102030u, P1 = 0xFF405060u, P2 = 0xFF708090u, P3 = 0xFFA0B0C0u;
constexpr uint32_t D = 0x11223344u; // destination filler
constexpr uint32_t A = 0xFF0000FFu, B = 0xFF00FF00u, C = 0xFFFF0000u, E = 0xFFFFFFFFu;

using namespace blit_test;

// The base class holds the dispatcher on the portable kernels, and the values here belong to that
// level. An opaque blend reproduces its source exactly, for example, which the SSE2 blend does
// not.
class KernelValuesTest : public RowCaseTest {};

// Unscaled spans draw the shorter width, and a negative width walks down from the given column: 3
// with -4 reads 3, 2, 1, 0. Pixels that hang over either surface are dropped in pairs, so
// destination x -2 puts P2 at column 0. The limit is the pitch, not the width: a 5-wide surface
// has 8 columns, so column 6 takes a pixel and column 8 does not.
TEST_F(KernelValuesTest, Copy)
{
    const std::vector<uint32_t> row = {P0, P1, P2, P3};
    const std::vector<uint32_t> blank(8, D);
    // A nearest sample comes from floor(srcX + (i + 0.5) * srcW / dstW - 0.5), held at column 0
    // from below. Source 3, width 2 onto 4 starts at 2.75 and 3.25, hence P2 and P3. A bilinear
    // tap may read padding: the fourth pixel lies at 1.25 and takes a quarter of white column 2,
    // 255 / 4 = 63 = 0x3F. Tint 0x40 counts as one, so 0x80 turns 0x7F into 0xFE and caps 0x80 at
    // 0xFF.
    Run({
        {"3 wide into 5 wide draws 3", kCopy, kNone, 3, row, 8, blank, 0, 3, 0, 5, {P0, P1, P2, D, D, D, D, D}},
        {"mirrored source", kCopy, kNone, 4, row, 8, blank, 3, -4, 0, 4, {P3, P2, P1, P0, D, D, D, D}},
        {"mirrored destination", kCopy, kNone, 4, row, 8, blank, 0, 4, 3, -4, {P3, P2, P1, P0, D, D, D, D}},
        {"destination from x -2", kCopy, kNone, 4, row, 8, blank, 0, 4, -2, 4, {P2, P3, D, D, D, D, D, D}},
        {"source from x -2", kCopy, kNone, 4, row, 8, blank, -2, 4, 0, 4, {D, D, P0, P1, D, D, D, D}},
        {"padding column 6 of a 5-wide surface", kCopy, kNone, 4, row, 5, blank, 0, 1, 6, 1, {D, D, D, D, D, D, P0, D}},
        {"past the pitch nothing", kCopy, kNone, 4, row, 5, blank, 0, 4, 8, 4, blank},
        // The source overhangs become destination pixels by the scale: 1 source pixel of 2 onto 4 is 2.
        {"scaled source from x -1", kCopy, kNearest, 4, row, 8, blank, -1, 2, 0, 4, {D, D, P0, P0, D, D, D, D}},
        {"scaled source past its end", kCopy, kNearest, 4, row, 8, blank, 3, 2, 0, 4, {P2, P3, D, D, D, D, D, D}},
        {"scaled mirrored source", kCopy, kNearest, 4, row, 8, blank, 3, -4, 0, 4, {P2, P1, P0, P0, D, D, D, D}},
        {"same-size bilinear is exact", kCopy, kBilinear, 4, row, 8, blank, 0, 4, 1, 4, {D, P0, P1, P2, P3, D, D, D}},
        {"bilinear taps reach past the rectangle",
         kCopy,
         kBilinear,
         2,
         {Argb(255, 0, 0, 0), Argb(255, 0, 0, 0), E, E},
         8,
         blank,
         0,
         2,
         0,
         4,
         {Argb(255, 0, 0, 0), Argb(255, 0, 0, 0), Argb(255, 0, 0, 0), Argb(255, 0x3F, 0x3F, 0x3F), D, D, D, D}},
        {"tint 0x80 doubles with saturation",
         kCopy,
         kNone,
         4,
         {0x807F807Fu, 0x01020304u, 0, 0},
         8,
         blank,
         0,
         2,
         0,
         2,
         {0xFFFEFFFEu, 0x02040608u, D, D, D, D, D, D},
         255,
         0x80808080u},
        {"tint 0 clears", kCopy, kNone, 4, row, 8, blank, 0, 2, 0, 2, {0, 0, D, D, D, D, D, D}, 255, 0},
        {"global alpha ignored", kCopy, kNone, 4, row, 8, blank, 0, 2, 0, 2, {P0, P1, D, D, D, D, D, D}, 1},
    });
}

// The test passes when the low 24 bits of the source are less than or equal to the destination's.
// Column 2 has 0xAB000010 against 0x10 and draws; column 1 has 0x11 against 0x10 and fails, and
// Copy ignores the see-through byte 0xFF there.
TEST_F(KernelValuesTest, CopyDepth)
{
    const std::vector<uint32_t> row = {P0, P1, P2, P3};
    const std::vector<uint32_t> blank(4, D);
    const std::vector<uint32_t> srcZ = {0x00000010u, 0x00000011u, 0xAB000010u, 0x00000005u};
    const std::vector<uint32_t> dstZ = {0x00000010u, 0xFF000010u, 0x00000010u, 0x00000010u};
    // The trailing values follow the member order of RowCase: alpha, tint, source depth,
    // destination depth, expected depth, test, write, constant depth. An empty source depth row
    // makes Run allocate the source without a depth plane, as the constant cases need.
    Run({
        {"test: equal draws, behind never (even see-through 255)",
         kCopy,
         kNone,
         4,
         row,
         4,
         blank,
         0,
         4,
         0,
         4,
         {P0, D, P2, P3},
         255,
         kNeutralTint,
         srcZ,
         dstZ,
         dstZ,
         1,
         0},
        {"test and write: only passing pixels take the source word",
         kCopy,
         kNone,
         4,
         row,
         4,
         blank,
         0,
         4,
         0,
         4,
         {P0, D, P2, P3},
         255,
         kNeutralTint,
         srcZ,
         dstZ,
         {0x00000010u, 0xFF000010u, 0xAB000010u, 0x00000005u},
         1,
         1},
        {"write stores the whole source word", kCopy, kNone, 4, row, 4, blank, 0, 4, 0, 4, row, 255, kNeutralTint, srcZ,
         dstZ, srcZ, 0, 1},
        {"constant write",
         kCopy,
         kNearest,
         4,
         row,
         4,
         blank,
         0,
         4,
         0,
         4,
         row,
         255,
         kNeutralTint,
         {},
         dstZ,
         {0x7F000010u, 0x7F000010u, 0x7F000010u, 0x7F000010u},
         0,
         1,
         0x7F000010u},
        {"constant test compares 24 bits",
         kCopy,
         kNone,
         4,
         row,
         4,
         blank,
         0,
         4,
         0,
         4,
         {P0, P1, P2, P3},
         255,
         kNeutralTint,
         {},
         dstZ,
         dstZ,
         1,
         0,
         0xFF000010u},
    });
}

// Source alpha 0 leaves the pixel alone. Otherwise the colour is replaced outright and the larger
// alpha stays: alpha 1 over 64 still takes the new colour and keeps 64.
TEST_F(KernelValuesTest, CopyMaxAlpha)
{
    const uint32_t d64 = Argb(64, 240, 224, 208);
    const std::vector<uint32_t> dst = {d64, Argb(192, 240, 224, 208), d64, d64};
    const std::vector<uint32_t> src = {Argb(0, 16, 32, 48), Argb(128, 16, 32, 48), Argb(128, 16, 32, 48),
                                       Argb(1, 1, 2, 3)};
    // The top byte says how much of a failing pixel shows: 0 hides it, 0xFF lets it through, and
    // 0x7F scales alpha 1 to nothing while alpha 2 survives. Pixels that show also write their
    // depth, so columns 1 and 3 end at 2.
    const std::vector<uint32_t> dstZ = {0x00000001u, 0xFF000001u, 0x7F000001u, 0x7F000001u};
    const std::vector<uint32_t> behind = {0x00000002u, 0x00000002u, 0x00000002u, 0x00000002u};
    Run({
        {"alpha 0 leaves; max alpha kept",
         kCopyMaxAlpha,
         kNone,
         4,
         src,
         4,
         dst,
         0,
         4,
         0,
         4,
         {d64, Argb(192, 16, 32, 48), Argb(128, 16, 32, 48), Argb(64, 1, 2, 3)}},
        {"global alpha has no effect",
         kCopyMaxAlpha,
         kNone,
         4,
         src,
         4,
         dst,
         0,
         4,
         0,
         4,
         {d64, Argb(192, 16, 32, 48), Argb(128, 16, 32, 48), Argb(64, 1, 2, 3)},
         1},
        {"tint alpha 0: nothing drawn", kCopyMaxAlpha, kNone, 4, src, 4, dst, 0, 4, 0, 4, dst, 255, 0x00404040u},
        {"failed test: see-through 0 hides, 255 shows, 127 gates alpha 1 out",
         kCopyMaxAlpha,
         kNone,
         4,
         {Argb(128, 1, 1, 1), Argb(128, 2, 2, 2), Argb(1, 3, 3, 3), Argb(2, 4, 4, 4)},
         4,
         dst,
         0,
         4,
         0,
         4,
         {d64, Argb(192, 2, 2, 2), d64, Argb(64, 4, 4, 4)},
         255,
         kNeutralTint,
         behind,
         dstZ,
         {0x00000001u, 0x00000002u, 0x7F000001u, 0x00000002u},
         1,
         1},
    });
}

// Alpha is mixed like the colours: 128 over 64 at about half weight gives 96. Global alpha lowers
// only the weight, while tint changes the sample itself. Halving by either makes the weight 64,
// yet the resulting alpha is (128 * 64 + 64 * 192) / 256 = 80 under global alpha and 64 under
// tint.
TEST_F(KernelValuesTest, Blend)
{
    const uint32_t d = Argb(64, 240, 224, 208);
    const std::vector<uint32_t> dst = {d, d, 0, Argb(64, 0, 0, 0)};
    // In the depth case the see-through bytes 0, 0xFF and 0x7F give weights 0, 255 and 127. Pixels
    // drawn despite a failed test take depth 9, which the SSE2 Blend does not do.
    Run({
        {"half over",
         kBlend,
         kNone,
         4,
         {Argb(128, 16, 32, 48), Argb(255, 16, 32, 48), 0, Argb(1, 255, 255, 255)},
         4,
         dst,
         0,
         4,
         0,
         4,
         {Argb(96, 128, 128, 128), Argb(255, 16, 32, 48), 0, Argb(63, 1, 1, 1)}},
        {"global alpha 128",
         kBlend,
         kNone,
         4,
         {Argb(128, 16, 32, 48), 0, Argb(255, 255, 255, 255), 0},
         4,
         dst,
         0,
         4,
         0,
         4,
         {Argb(80, 184, 176, 168), d, Argb(128, 128, 128, 128), Argb(64, 0, 0, 0)},
         128},
        {"global alpha 0 draws nothing", kBlend, kNone, 4, {E, E, E, E}, 4, dst, 0, 4, 0, 4, dst, 0},
        {"global alpha 254 never copies",
         kBlend,
         kNone,
         4,
         {Argb(255, 16, 32, 48), 0, 0, 0},
         4,
         dst,
         0,
         1,
         0,
         1,
         {Argb(254, 17, 33, 49), d, 0, Argb(64, 0, 0, 0)},
         254},
        {"255 over 255 stays",
         kBlend,
         kNone,
         4,
         {Argb(128, 255, 255, 255), 0, 0, 0},
         4,
         {E, 0, 0, 0},
         0,
         1,
         0,
         1,
         {Argb(192, 255, 255, 255), 0, 0, 0}},
        {"tint alpha 0x20 halves the alpha",
         kBlend,
         kNone,
         4,
         {Argb(128, 16, 32, 48), 0, 0, 0},
         4,
         dst,
         0,
         1,
         0,
         1,
         {Argb(64, 184, 176, 168), d, 0, Argb(64, 0, 0, 0)},
         255,
         0x20404040u},
        {"failed test: see-through 0, 255 and 127",
         kBlend,
         kNone,
         4,
         {E, E, E, E},
         4,
         {0, 0, 0, 0},
         0,
         4,
         0,
         4,
         {0, E, Argb(127, 127, 127, 127), E},
         255,
         kNeutralTint,
         {9, 9, 9, 9},
         {0x00000001u, 0xFF000001u, 0x7F000001u, 0x00000009u},
         {0x00000001u, 9, 9, 9},
         1,
         1},
    });
}

// Filtering mixes alpha together with colour, and the blend then weighs the mix by that alpha. The
// second pixel sits at 0.25, so red and alpha are both 191 and red becomes (191 * 191 + 100 * 64)
// / 255 = 168. A negative destination width draws nothing here, whereas the unscaled Copy mirrors.
TEST_F(KernelValuesTest, BlendBilinear)
{
    const uint32_t d = Argb(255, 100, 100, 100);
    const std::vector<uint32_t> dst = {d, d, d, d};
    Run({
        {"edge falls off over one source pixel",
         kBlend,
         kBilinear,
         2,
         {Argb(255, 255, 0, 0), 0, 0, 0},
         4,
         dst,
         0,
         2,
         0,
         4,
         {Argb(255, 255, 0, 0), Argb(207, 168, 25, 25), Argb(207, 91, 75, 75), d}},
        {"the fourth pixel mixes column 2",
         kBlend,
         kBilinear,
         2,
         {Argb(255, 255, 0, 0), 0, Argb(255, 0, 0, 255), 0},
         4,
         dst,
         0,
         2,
         0,
         4,
         {Argb(255, 255, 0, 0), Argb(207, 168, 25, 25), Argb(207, 91, 75, 75), Argb(207, 75, 75, 91)}},
        {"same size equals unscaled",
         kBlend,
         kBilinear,
         4,
         {Argb(128, 16, 32, 48), 0, 0, 0},
         4,
         dst,
         0,
         1,
         0,
         1,
         {Argb(192, 58, 66, 74), d, d, d}},
        {"global alpha 0 draws nothing", kBlend, kBilinear, 2, {E, E, E, E}, 4, dst, 0, 2, 0, 4, dst, 0},
        {"destination wholly outside", kBlend, kBilinear, 2, {E, E, E, E}, 4, dst, 0, 2, 4, 4, dst},
        {"negative destination width draws nothing", kBlend, kBilinear, 2, {E, E, E, E}, 4, dst, 0, 2, 3, -4, dst},
    });
}

// Colours mix as in Blend, but the alpha becomes the larger of the destination's and the tinted
// source's, provided the weight is not 0. Two negative widths cancel out: source columns 2, 1, 0
// land on 5, 4, 3.
TEST_F(KernelValuesTest, BlendMaxAlpha)
{
    const std::vector<uint32_t> row = {P0, P1, P2, P3};
    const std::vector<uint32_t> blank(8, D);
    // At weight 64 green is (128 * 64 + 32 * 192) / 256 = 56 = 0x38. Blend mixes the alpha to
    // 0x70; here 0x80 stays. Global alpha 127 halves the weight to 32, yet over alpha 0x10 the
    // result is 0x40, the source's alpha, not 0x20.
    const uint32_t s = 0x40FF8000u, d = 0x80102030u;
    Run({
        {"worked pixel", kBlendMaxAlpha, kNone, 4, {s, 0, 0, 0}, 4, {d, 0, 0, 0}, 0, 1, 0, 1, {0x804C3824u, 0, 0, 0}},
        {"worked pixel, Blend", kBlend, kNone, 4, {s, 0, 0, 0}, 4, {d, 0, 0, 0}, 0, 1, 0, 1, {0x704C3824u, 0, 0, 0}},
        {"global alpha 127",
         kBlendMaxAlpha,
         kNone,
         4,
         {s, 0, 0, 0},
         4,
         {d, 0, 0, 0},
         0,
         1,
         0,
         1,
         {0x802E2C2Au, 0, 0, 0},
         127},
        {"alpha from the tinted source, not the weight",
         kBlendMaxAlpha,
         kNone,
         4,
         {s, 0, 0, 0},
         4,
         {0x10102030u, 0, 0, 0},
         0,
         1,
         0,
         1,
         {0x402E2C2Au, 0, 0, 0},
         127},
        {"weight 0 keeps the alpha",
         kBlendMaxAlpha,
         kNone,
         4,
         {Argb(200, 1, 2, 3), 0, 0, 0},
         4,
         {d, 0, 0, 0},
         0,
         1,
         0,
         1,
         {d, 0, 0, 0},
         0},
        {"5 onto 3", kBlendMaxAlpha, kNone, 4, row, 8, blank, 0, 5, 0, 3, {P0, P1, P2, D, D, D, D, D}},
        {"mirrored from column 3", kBlendMaxAlpha, kNone, 4, row, 8, blank, 3, -4, 0, 4, {P3, P2, P1, P0, D, D, D, D}},
        {"source from -2", kBlendMaxAlpha, kNone, 4, row, 8, blank, -2, 5, 0, 5, {D, D, P0, P1, P2, D, D, D}},
        {"mirrored from past the pitch",
         kBlendMaxAlpha,
         kNone,
         4,
         row,
         8,
         blank,
         5,
         -4,
         0,
         4,
         {D, D, P3, P2, D, D, D, D}},
        {"both negative: unmirrored",
         kBlendMaxAlpha,
         kNone,
         4,
         row,
         6,
         blank,
         2,
         -3,
         5,
         -3,
         {D, D, D, P0, P1, P2, D, D}},
        {"wholly outside", kBlendMaxAlpha, kNone, 4, row, 8, blank, 4, 4, 0, 4, blank},
    });
}

// Four onto two samples at 0.5 and 2.5, halfway between neighbours, so 0 and 0x40 give 0x20. The
// mirrored span counts from the edge left of column 3: its samples are 2, 1, 0 and -1, the last
// held at P0, where an unfiltered draw with the same numbers starts at P3.
TEST_F(KernelValuesTest, BlendMaxAlphaBilinear)
{
    const uint32_t black = 0xFF000000u;
    const std::vector<uint32_t> zeros(4, 0);
    const std::vector<uint32_t> g = {0xFF000000u, 0xFF404040u, 0xFF808080u, 0xFFFFFFFFu};
    // In the depth case the low byte of each tap is cleared first, so 0x000100 and 0x0003FF
    // average to 0x000200, not 0x00027F. The top bytes 0x10 and 0x30 average to 0x20.
    Run({
        // The padding columns repeat the white edge, as a surface only as wide as the picture would clamp.
        {"black, white onto four",
         kBlendMaxAlpha,
         kBilinear,
         2,
         {black, E, E, E},
         4,
         zeros,
         0,
         2,
         0,
         4,
         {black, 0xFF3F3F3Fu, 0xFFBFBFBFu, E}},
        {"four greys onto two",
         kBlendMaxAlpha,
         kBilinear,
         4,
         g,
         4,
         zeros,
         0,
         4,
         0,
         2,
         {0xFF202020u, 0xFFBFBFBFu, 0, 0}},
        {"mirrored at equal size",
         kBlendMaxAlpha,
         kBilinear,
         4,
         {P0, P1, P2, P3},
         4,
         zeros,
         3,
         -4,
         0,
         4,
         {P2, P1, P0, P0}},
        {"transparent taps leave the destination", kBlendMaxAlpha, kBilinear, 4, zeros, 4, g, 0, 4, 0, 4, g},
        {"depth drops the low byte and averages the top",
         kBlendMaxAlpha,
         kBilinear,
         4,
         {E, E, E, E},
         4,
         zeros,
         0,
         4,
         0,
         2,
         {E, E, 0, 0},
         255,
         kNeutralTint,
         {0x10000100u, 0x300003FFu, 0x10000100u, 0x10000100u},
         zeros,
         {0x20000200u, 0x10000100u, 0, 0},
         0,
         1},
    });
}

// Two onto four samples at -0.25, 0.25, 0.75 and 1.25, hence A, A, A, B and not an even split. In
// 2 onto 6 the fifth position is 1 in exact thirds but A is expected, so it has to arrive just
// short of 1, as a step cut off below one third does. Mirrored spans start from the right edge,
// hence 2 with -2.
TEST_F(KernelValuesTest, NearestBlend)
{
    const std::vector<uint32_t> ab = {A, B, 0, 0};
    const std::vector<uint32_t> zeros4(4, 0), zeros8(8, 0);
    for (int op : {kBlend, kBlendMaxAlpha}) {
        SCOPED_TRACE(op);
        Run({
            {"2 onto 4", op, kNearest, 2, ab, 4, zeros4, 0, 2, 0, 4, {A, A, A, B}},
            {"2 onto 6", op, kNearest, 2, ab, 6, zeros8, 0, 2, 0, 6, {A, A, A, A, A, B, 0, 0}},
            {"mirrored 2 onto 6", op, kNearest, 2, ab, 6, zeros8, 2, -2, 0, 6, {B, B, A, A, A, A, 0, 0}},
            {"mirrored 2 onto 4", op, kNearest, 2, ab, 4, zeros4, 2, -2, 0, 4, {B, A, A, A}},
            {"4 onto 2", op, kNearest, 4, {A, B, C, E}, 4, zeros4, 0, 4, 0, 2, {A, C, 0, 0}},
            {"mirrored at equal size", op, kNearest, 8, {A, B, C, E, 0, 0, 0, 0}, 4, zeros4, 4, -4, 0, 4, {E, C, B, A}},
        });
    }
}

TEST_F(KernelValuesTest, NearestRowsFollowTheColumnRules)
{
    CQorvuSurface src, dst;
    ASSERT_TRUE(src.AllocPlanes(1, 2, false, blit_test::TestAllocator()));
    ASSERT_TRUE(dst.Create(1, 4, blit_test::TestAllocator()));
    src.Pixels()[0] = A;
    // Rows lie one pitch apart, in pixels, although the surface is only 1 wide.
    src.Pixels()[src.Pitch()] = B;
    BlitDesc d;
    d.source = &src;
    d.srcW = d.dstW = 1;
    d.srcH = 2;
    d.dstH = 4;
    d.op = kBlend;
    d.filter = kNearest;
    BlitDispatch(d, &dst);
    const int p = dst.Pitch();
    EXPECT_EQ((std::vector<uint32_t>{dst.Pixels()[0], dst.Pixels()[p], dst.Pixels()[2 * p], dst.Pixels()[3 * p]}),
              (std::vector<uint32_t>{A, A, A, B}));
}

// The portable copy goes pixel by pixel from left to right and reads back its own stores: column 1
// becomes P0, column 2 then reads that P0, and so on through column 4. A buffered copy would give
// P0, P0, P1, P2, P3. The SSE2 kernels spread pixels only from block to block, so this row holds
// at the portable level alone.
TEST_F(KernelValuesTest, OverlappingCopyWithinOneSurfaceSmears)
{
    CQorvuSurface s;
    ASSERT_TRUE(s.AllocPlanes(8, 1, false, blit_test::TestAllocator()));
    const uint32_t row[8] = {P0, P1, P2, P3, D, D, D, D};
    std::copy(row, row + 8, s.Pixels());
    BlitDesc d;
    d.source = &s;
    d.srcW = d.dstW = 4;
    d.srcH = d.dstH = 1;
    d.dstX = 1;
    BlitDispatch(d, &s);
    EXPECT_EQ(std::vector<uint32_t>(s.Pixels(), s.Pixels() + 8), (std::vector<uint32_t>{P0, P0, P0, P0, P0, D, D, D}));
}

} // namespace
