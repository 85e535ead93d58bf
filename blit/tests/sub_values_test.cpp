// Worked values of the subtract kernels (operations 8 to 11), one table per behaviour, on one-row surfaces.
#include <vector>

#include <gtest/gtest.h>

#include "blit/tests/row_cases.h"

namespace {

using namespace blit_test;

// An opaque white pixel, every byte 255. As a destination it lets any source byte be subtracted
// without reaching the floor at 0, so the result still tells which source was used.
constexpr uint32_t E = 0xFFFFFFFFu;

// Transparent and distinct: taken from opaque white, every subtract operation leaves ~Src(i) (the difference
// is opaque, so even the blends take it whole), which shows which source pixel each destination pixel took.
constexpr uint32_t Src(int i)
{
    // Indices 0 to 7 give 0x11 to 0x88, all within the blue byte. The + 1 keeps Src(0) away from
    // 0: a source of 0 would leave white unchanged, and column 0 would look the same as a pixel
    // that was not drawn.
    return uint32_t(0x11 * (i + 1));
}

// All eight words are filled even for the cases that declare a width of 5, so columns 5 to 7 act
// as readable padding with values of their own.
const std::vector<uint32_t> kRow8 = {Src(0), Src(1), Src(2), Src(3), Src(4), Src(5), Src(6), Src(7)};
const std::vector<uint32_t> kRow4 = {Src(0), Src(1), Src(2), Src(3)};
const std::vector<uint32_t> kWhite4(4, E), kWhite8(8, E);

// A row of opaque white with the given source columns taken away (-1: untouched).
std::vector<uint32_t> Took(std::vector<int> columns)
{
    std::vector<uint32_t> row;
    // The position in the list is the destination column and the value is the source column.
    // Took({2, -1}) is 0xFFFFFFCC, since 0xFF - 0x33 is 0xCC, followed by an untouched 0xFFFFFFFF.
    // The complement equals the subtraction because no byte of white can borrow.
    for (int c : columns) {
        row.push_back(c < 0 ? E : ~Src(c));
    }
    return row;
}

// Adds nothing to the base fixture; it only gives these tests a suite name of their own.
class SubValuesTest : public RowCaseTest {};

// The numbers in a row case run: source width and words, destination width and words, source start
// and size, destination start and size, then the expected row. A negative size walks leftwards
// from its start, that column included: source 5, -3 reads 5, 4, 3 when unscaled. With both sizes
// negative the pairs stay the same as unmirrored, so column 7 takes 5, 6 takes 4 and 5 takes 3.
// Clipping follows the 8-word row and not the declared width, which is why a 5-wide surface still
// draws in columns 5 to 7.
TEST_F(SubValuesTest, FrameClipsMirrorsSamplesAndTints)
{
    // The scaled expectations fit sampling at pixel centres: start + (i + 0.5) * step - 0.5,
    // rounded down and clamped to the row. Nearest 3 onto 6 from 5 has step 0.5, so it samples
    // 4.75, 5.25, 5.75 and so on, and takes 4, 5, 5, 6, 6, 7. A mirror from 5 with step -1
    // therefore begins at 4, one column left of the unscaled one. A source from -2 skips two
    // destination columns and spreads the remaining two source columns over six, while two columns
    // past the right end cost four destination columns at step 0.5. Tint scales by 64ths: 63 * 255
    // / 64 gives 251.
    Run({
        {"1:1, 5 onto 3 draws 3", kSub, kNone, 8, kRow8, 8, kWhite8, 0, 5, 0, 3, Took({0, 1, 2, -1, -1, -1, -1, -1})},
        {"1:1, source -3 from 5 mirrors", kSub, kNone, 8, kRow8, 8, kWhite8, 5, -3, 0, 3,
         Took({5, 4, 3, -1, -1, -1, -1, -1})},
        {"1:1, destination -3 from 7 mirrors", kSub, kNone, 8, kRow8, 8, kWhite8, 0, 3, 7, -3,
         Took({-1, -1, -1, -1, -1, 2, 1, 0})},
        {"1:1, both -3: unmirrored", kSub, kNone, 8, kRow8, 8, kWhite8, 5, -3, 7, -3,
         Took({-1, -1, -1, -1, -1, 3, 4, 5})},
        {"1:1, destination from -2", kSub, kNone, 8, kRow8, 8, kWhite8, 3, 5, -2, 5,
         Took({5, 6, 7, -1, -1, -1, -1, -1})},
        {"1:1, padding of a 5-wide surface, both sides", kSub, kNone, 5, kRow8, 5, kWhite8, 5, 3, 5, 3,
         Took({-1, -1, -1, -1, -1, 5, 6, 7})},
        {"1:1, at the pitch nothing", kSub, kNone, 5, kRow8, 5, kWhite8, 0, 3, 8, 3, kWhite8},
        {"nearest, equal sizes", kSub, kNearest, 8, kRow8, 8, kWhite8, 2, 4, 1, 4, Took({-1, 2, 3, 4, 5, -1, -1, -1})},
        {"bilinear, equal sizes", kSub, kBilinear, 8, kRow8, 8, kWhite8, 2, 4, 1, 4,
         Took({-1, 2, 3, 4, 5, -1, -1, -1})},
        {"scaled mirror starts one column left", kSub, kBilinear, 8, kRow8, 8, kWhite8, 5, -4, 0, 4,
         Took({4, 3, 2, 1, -1, -1, -1, -1})},
        {"nearest mirror from 2 clamps", kSub, kNearest, 8, kRow8, 8, kWhite8, 2, -4, 0, 4,
         Took({1, 0, 0, 0, -1, -1, -1, -1})},
        {"nearest 8 onto 4", kSub, kNearest, 8, kRow8, 8, kWhite8, 0, 8, 0, 4, Took({0, 2, 4, 6, -1, -1, -1, -1})},
        {"nearest 3 onto 6 from 5 reads left of the rectangle", kSub, kNearest, 8, kRow8, 8, kWhite8, 5, 3, 0, 6,
         Took({4, 5, 5, 6, 6, 7, -1, -1})},
        {"bilinear 2 onto 4 reaches past the rectangle",
         kSub,
         kBilinear,
         4,
         {0xFF000000u, 0xFF000080u, 0xFF000040u, 0},
         4,
         kWhite4,
         0,
         2,
         0,
         4,
         {0x00FFFFFFu, 0x00FFFFDFu, 0x00FFFF9Fu, 0x00FFFF8Fu}},
        {"scaled source from -2: the lead counts one for one", kSub, kNearest, 8, kRow8, 8, kWhite8, -2, 4, 0, 8,
         Took({-1, -1, 0, 0, 0, 0, 0, 1})},
        {"scaled source past the pitch: the trail is scaled", kSub, kNearest, 8, kRow8, 8, kWhite8, 6, 4, 0, 8,
         Took({5, 6, 6, 7, -1, -1, -1, -1})},
        PixelCase("tint 0 clears, 0x80 doubles 127, 0xFF triples 63 to 251", kSub, E, 0x407F3FC8u, 0xFF010437u)
            .Tint(0x0080FF40u),
        PixelCase("tint 0x80 saturates 128, 0xFF saturates 64", kSub, E, 0x80804001u, 0xFF0000FEu).Tint(0x0080FF40u),
        PixelCase("tint 0xFF makes 1 into 3", kSub, E, 0x00000100u, 0xFFFFFCFFu).Tint(0x0080FF40u),
        RowCase{"bilinear depth sample over equal words", kSub, kBilinear, 4, kRow4, 4, kWhite4, 0, 2, 0, 2,
                Took({0, 1, -1, -1})}
            .Depth(0, 1, std::vector<uint32_t>(4, 0x12000123u), {0, 0, 0, 0}, {0x12000100u, 0x12000100u, 0, 0}),
    });
}

// Each byte, alpha included, is subtracted separately and floors at 0, so 0x80FF0010 less
// 0x40100020 is 0x40EF0000 and blue never borrows from green. Depth compares the low 24 bits,
// where a smaller or equal source passes, while a write stores the top byte too. For this
// operation a failed test leaves both pixel and depth alone, whatever the destination's top byte
// holds. A source tinted to 0 still counts as drawn, so its depth is stored although the colour
// does not change.
TEST_F(SubValuesTest, SubTakesEveryByteAwayDownToZero)
{
    // Both pixels are opaque, so the expected 0x00102030 has alpha 0. The two flags in a depth
    // case are test and write, followed by destination and source pixel, destination and source
    // depth, and the expected pixel and depth. Bilinear turns a source depth of 0x123 into 0x100
    // even at equal size, so it passes against 0x100, where 1:1 and nearest compare 0x123 and
    // reject the pixel.
    const uint32_t d = 0xFF204060u, s = 0xFF102030u;
    Run({
        PixelCase("source 0 leaves", kSub, d, 0, d),
        PixelCase("source equal gives 0", kSub, d, d, 0),
        PixelCase("source white gives 0", kSub, d, E, 0),
        PixelCase("destination 0 stays", kSub, 0, s, 0),
        PixelCase("blue floors", kSub, 0x80FF0010u, 0x40100020u, 0x40EF0000u),
        PixelCase("no borrow into green", kSub, 0x00000100u, 0x00000001u, 0x00000100u),
        PixelCase("bytes independent", kSub, 0x02000102u, 0x01010101u, 0x01000001u),
        PixelCase("alpha like the colours", kSub, 0xFF000000u, 0x80000000u, 0x7F000000u),
        PixelCase("an opaque source empties the alpha", kSub, d, s, 0x00102030u),
        PixelCase("global alpha 0 has no effect", kSub, d, s, 0x00102030u).Alpha(0),
        PixelCase("global alpha 254 has no effect", kSub, d, s, 0x00102030u).Alpha(254),
        PixelDepthCase("tint 0: colours stay, the write still stores", kSub, 0, 1, d, s, 0x00000010u, 0x12000011u, d,
                       0x12000011u)
            .Tint(0),
        PixelDepthCase("equal 24 bits pass", kSub, 1, 0, d, s, 0x00000005u, 0xFF000005u, 0x00102030u, 0x00000005u),
        PixelDepthCase("farther is rejected, pixel and depth stay", kSub, 1, 1, d, s, 0x00000005u, 0x00000006u, d,
                       0x00000005u),
        PixelDepthCase("see-through 255 does not save a hidden pixel", kSub, 1, 1, d, s, 0xFF000005u, 0x00000006u, d,
                       0xFF000005u),
        PixelDepthCase("test and write store the whole word", kSub, 1, 1, d, s, 0x7F000005u, 0x12000004u, 0x00102030u,
                       0x12000004u),
        PixelDepthCase("bilinear at equal size drops the low depth byte and passes", kSub, 1, 1, d, s, 0x00000100u,
                       0x00000123u, 0x00102030u, 0x00000100u)
            .Filtered(kBilinear),
        PixelDepthCase("1:1 rejects the same pixel", kSub, 1, 1, d, s, 0x00000100u, 0x00000123u, d, 0x00000100u),
        PixelDepthCase("nearest rejects it too", kSub, 1, 1, d, s, 0x00000100u, 0x00000123u, d, 0x00000100u)
            .Filtered(kNearest),
        PixelCase("constant: tested by 24 bits, written whole", kSub, d, s, 0x00102030u)
            .ConstDepth(1, 1, 0x80000010u, {0x00000010u, 0, 0, 0}, {0x80000010u, 0, 0, 0}),
    });
}

// The alpha of the difference only decides whether a pixel is drawn; once drawn, the colours are
// replaced whole and the destination keeps its own alpha. 0x80FF8040 less 0x40204080 has alpha
// 0x40, yet the result is 0x80DF4000 with no blending. When that alpha is 0, as with an opaque
// source, neither colour nor depth is written. A source of 0 over alpha 0x80 does count as drawn,
// so the depth changes while the pixel looks the same.
TEST_F(SubValuesTest, SubMaxAlphaReplacesTheColoursAndKeepsTheAlpha)
{
    // The transparent source leaves the difference with the destination's alpha of 255, so x is d
    // less s in the colours and still opaque.
    const uint32_t d = 0xFF204060u, s = 0x00102030u, x = 0xFF102030u;
    // Destination alpha xa over a transparent source: the difference has alpha xa; drawn or not behind a
    // destination whose see-through byte is k.
    const auto gate = [](const char* what, uint32_t xa, uint32_t k, bool drawn) {
        // The source depth 0x20 lies behind the destination's 0x10, so the see-through byte k
        // decides. The gate cases fit a weight of xa * (k + 1) / 256, rounded down, that must
        // reach 1: alpha 128 with k = 1 gives 256 / 256 = 1 and is drawn, alpha 127 gives 254 /
        // 256 = 0 and is not.
        const uint32_t dv = xa << 24 | 0x204060u;
        // A drawn pixel shows 0x102030 in full even at weight 1 and takes the source depth, whose
        // top byte is 0. A rejected one must keep both the pixel and the old depth word with k in
        // it.
        return PixelDepthCase(what, kSubMaxAlpha, 1, 1, dv, 0x00102030u, k << 24 | 0x10u, 0x00000020u,
                              drawn ? (xa << 24 | 0x102030u) : dv, drawn ? 0x00000020u : (k << 24 | 0x10u));
    };
    // Tint is applied to the source before the subtraction, so a tint alpha of 0 turns an opaque
    // source transparent and the difference becomes opaque. The scaled filters draw nothing for
    // this operation, even when source and destination have the same size.
    Run({
        PixelCase("opaque difference", kSubMaxAlpha, d, s, x),
        PixelCase("global alpha 0 changes nothing", kSubMaxAlpha, d, s, x).Alpha(0),
        PixelCase("colours whole however small the weight", kSubMaxAlpha, 0x80FF8040u, 0x40204080u, 0x80DF4000u),
        PixelDepthCase("source 0: pixel stays, depth written", kSubMaxAlpha, 0, 1, 0x80102030u, 0, 0x00000010u,
                       0x12000011u, 0x80102030u, 0x12000011u),
        PixelDepthCase("source 0 over alpha 0: nothing written", kSubMaxAlpha, 0, 1, 0x00102030u, 0, 0x00000010u,
                       0x12000011u, 0x00102030u, 0x00000010u),
        PixelDepthCase("source alpha at least the destination's: nothing", kSubMaxAlpha, 0, 1, 0x80FFFFFFu, 0x80000000u,
                       0x00000010u, 0x12000011u, 0x80FFFFFFu, 0x00000010u),
        PixelDepthCase("equal 24 bits pass", kSubMaxAlpha, 1, 1, d, s, 0x00000005u, 0xFF000005u, x, 0xFF000005u),
        gate("behind see-through 0: nothing", 0xFF, 0, false),
        gate("see-through 1, alpha 128 drawn whole", 0x80, 1, true),
        gate("see-through 1, alpha 127 not", 0x7F, 1, false),
        gate("see-through 1, alpha 255: weight 1", 0xFF, 1, true),
        gate("see-through 63, alpha 4", 4, 63, true),
        gate("see-through 63, alpha 3", 3, 63, false),
        gate("see-through 127, alpha 2", 2, 127, true),
        gate("see-through 127, alpha 1", 1, 127, false),
        gate("see-through 128, alpha 2", 2, 128, true),
        gate("see-through 254, alpha 2", 2, 254, true),
        gate("see-through 254, alpha 1", 1, 254, false),
        gate("see-through 255, alpha 1", 1, 255, true),
        PixelCase("constant: tested by 24 bits, written whole", kSubMaxAlpha, d, s, x)
            .ConstDepth(1, 1, 0x80000010u, {0x00000010u, 0, 0, 0}, {0x80000010u, 0, 0, 0}),
        PixelCase("untinted", kSubMaxAlpha, d, 0x00101010u, 0xFF103050u),
        PixelCase("tint doubles red", kSubMaxAlpha, d, 0x00101010u, 0xFF003050u).Tint(0x40804040u),
        PixelCase("tint alpha 0 lets an opaque source in", kSubMaxAlpha, d, 0xFF102030u, x).Tint(0x00404040u),
        PixelDepthCase("tint colours 0: pixel stays, depth written", kSubMaxAlpha, 0, 1, d, 0x10102030u, 0x00000010u,
                       0x12000011u, d, 0x12000011u)
            .Tint(0x40000000u),
        {"source -4 from 5 mirrors", kSubMaxAlpha, kNone, 8, kRow8, 8, kWhite8, 5, -4, 0, 4,
         Took({5, 4, 3, 2, -1, -1, -1, -1})},
        {"destination -4 from 3 mirrors", kSubMaxAlpha, kNone, 8, kRow8, 8, kWhite8, 1, 4, 3, -4,
         Took({4, 3, 2, 1, -1, -1, -1, -1})},
        {"bilinear draws nothing", kSubMaxAlpha, kBilinear, 8, kRow8, 8, kWhite8, 0, 4, 0, 8, kWhite8},
        {"nearest draws nothing", kSubMaxAlpha, kNearest, 8, kRow8, 8, kWhite8, 0, 4, 0, 4, kWhite8},
    });
}

// Here the difference's alpha is a blend weight, and the destination's alpha moves along with the
// colours. For 0x80204060 less 0x40102030 the difference is 0x40102030, so everything moves a
// quarter of the way: alpha 0x80 to 0x70 and red 0x20 to 0x1C. A weight of 0 leaves colour and
// depth alone, while any weight above 0 stores the depth even if the colour rounds back to its old
// value, as behind see-through 1.
TEST_F(SubValuesTest, SubBlendMovesTowardTheDifferenceByItsAlpha)
{
    const uint32_t d = 0xFF204060u, s = 0x00102030u, x = 0xFF102030u;
    // Global alpha and the see-through byte both scale the weight, the latter only for a source
    // that lies behind. At 127 each they halve it twice, so red 0x20 moves 4 of the 16 steps
    // toward 0x10 and ends at 0x1C. The case with global alpha 128 pins the rounding: red must
    // fall from 255 to 191, whereas a weight that had lost one to an intermediate rounding would
    // leave 192.
    Run({
        PixelCase("opaque difference", kSubBlend, d, s, x),
        PixelCase("global alpha 127", kSubBlend, d, s, 0xFF183048u).Alpha(127),
        PixelCase("global alpha 254", kSubBlend, d, s, x).Alpha(254),
        PixelDepthCase("global alpha 0: colour and depth stay", kSubBlend, 0, 1, d, s, 0x00000010u, 0x12000011u, d,
                       0x00000010u)
            .Alpha(0),
        PixelCase("weight 128", kSubBlend, 0x80204060u, s, 0x80183048u),
        PixelCase("weight 64, alpha blended too", kSubBlend, 0x80204060u, 0x40102030u, 0x701C3854u),
        PixelCase("weight 254", kSubBlend, E, 0x01FFFFFFu, 0xFF010101u),
        PixelCase("no borrow into green", kSubBlend, 0xFF000100u, 0x00000001u, 0xFF000100u),
        PixelDepthCase("source 0: colour stays, depth written", kSubBlend, 0, 1, 0x80102030u, 0, 0x00000010u,
                       0x12000011u, 0x80102030u, 0x12000011u),
        PixelDepthCase("a source at least as large: nothing", kSubBlend, 0, 1, 0x80102030u, 0x80204060u, 0x00000010u,
                       0x12000011u, 0x80102030u, 0x00000010u),
        PixelDepthCase("an opaque source: nothing", kSubBlend, 0, 1, 0x80FFFFFFu, 0xFF000000u, 0x00000010u, 0x12000011u,
                       0x80FFFFFFu, 0x00000010u),
        PixelDepthCase("equal 24 bits pass", kSubBlend, 1, 0, d, s, 0x00000005u, 0xFF000005u, x, 0x00000005u),
        PixelDepthCase("behind see-through 0: colour and depth stay", kSubBlend, 1, 1, d, s, 0x00000005u, 0x00000010u,
                       d, 0x00000005u),
        PixelDepthCase("behind see-through 255: as a pass", kSubBlend, 1, 0, d, s, 0xFF000005u, 0x00000010u, x,
                       0xFF000005u),
        PixelDepthCase("behind see-through 127", kSubBlend, 1, 0, d, s, 0x7F000005u, 0x00000010u, 0xFF183048u,
                       0x7F000005u),
        PixelDepthCase("behind see-through 127, global alpha 127", kSubBlend, 1, 0, d, s, 0x7F000005u, 0x00000010u,
                       0xFF1C3854u, 0x7F000005u)
            .Alpha(127),
        PixelDepthCase("behind see-through 127, global alpha 128: one product gives 64", kSubBlend, 1, 0, 0xFFFF0000u,
                       0x00FF0000u, 0x7F000005u, 0x00000010u, 0xFFBF0000u, 0x7F000005u)
            .Alpha(128),
        PixelDepthCase("behind see-through 1: weight 1 keeps the colour, depth written", kSubBlend, 1, 1, d, s,
                       0x01000005u, 0x12000010u, d, 0x12000010u),
        PixelDepthCase("behind, written with weight 64", kSubBlend, 1, 1, d, s, 0x7F000005u, 0x12000010u, 0xFF1C3854u,
                       0x12000010u)
            .Alpha(128),
        PixelCase("constant: tested by 24 bits, written whole", kSubBlend, d, s, x)
            .ConstDepth(1, 1, 0x80000010u, {0x00000010u, 0, 0, 0}, {0x80000010u, 0, 0, 0}),
        PixelCase("tint 0x80 doubles 100 and saturates 200", kSubBlend, E, 0x0064C800u, 0xFF3700FFu).Tint(0x40808040u),
        PixelCase("tint 0: colour stays", kSubBlend, d, 0x80808080u, d).Tint(0),
        PixelCase("tint alpha 0 lets an opaque source in", kSubBlend, d, 0xFF102030u, x).Tint(0x00404040u),
    });
}

// Bilinear sampling applies to the source's alpha and depth as well as its colours, so it can
// change both the blend weight and the outcome of the depth test. The first two cases use the same
// words: sampled, 0x1FF becomes 0x100 and passes at full weight; at 1:1 it lies behind and the
// see-through 127 halves the blend.
TEST_F(SubValuesTest, SubBlendBilinearSamplesColourAndDepth)
{
    const uint32_t d = 0xFF204060u, s = 0x00102030u;
    // In the 2:1 case 0x40 and 0x20 average to 0x30, which leaves 0x50 of 0x80. The low depth byte
    // is dropped from the source words before averaging, not from the result, so 0x100 and 0x200
    // still give 0x180. In the 2 onto 4 case the sampled alphas are 0, 0x20, 0x60 and 0x70, the
    // last mixing in a quarter of column 2. The second pixel moves from 0xFF toward 0xDF by about
    // seven eighths, to 0xE3.
    Run({
        PixelDepthCase("equal sizes: the sampled depth drops its low byte and passes", kSubBlend, 1, 1, d, s,
                       0x7F000100u, 0x000001FFu, 0xFF102030u, 0x00000100u)
            .Filtered(kBilinear),
        PixelDepthCase("1:1: the same source lies behind", kSubBlend, 1, 1, d, s, 0x7F000100u, 0x000001FFu, 0xFF183048u,
                       0x000001FFu),
        RowCase{"2:1 averages the pair, depth too",
                kSubBlend,
                kBilinear,
                4,
                {0x00404040u, 0x00202020u, 0, 0},
                4,
                {0xFF808080u, 0, 0, 0},
                0,
                2,
                0,
                1,
                {0xFF505050u, 0, 0, 0}}
            .Depth(0, 1, {0x10000100u, 0x11000200u, 0, 0}, {0, 0, 0, 0}, {0x10000180u, 0, 0, 0}),
        {"2 onto 4: alpha interpolated, the last pixel reaches column 2",
         kSubBlend,
         kBilinear,
         4,
         {0, 0x80000000u, 0x40000000u, 0},
         4,
         kWhite4,
         0,
         2,
         0,
         4,
         {E, 0xE3FFFFFFu, 0xC3FFFFFFu, 0xC0FFFFFFu}},
        {"mirrored from 5", kSubBlend, kBilinear, 8, kRow8, 8, kWhite8, 5, -4, 0, 4,
         Took({4, 3, 2, 1, -1, -1, -1, -1})},
        RowCase{"constant depth needs no source plane", kSubBlend, kBilinear, 4, kRow4, 4, kWhite4, 0, 2, 0, 2,
                Took({0, 1, -1, -1})}
            .ConstDepth(1, 1, 0x80000010u, {0x10u, 0x10u, 0x10u, 0x10u}, {0x80000010u, 0x80000010u, 0x10u, 0x10u}),
    });
}

// Nearest sampling passes the chosen colour and depth words on unchanged. A depth of 0x1FF
// therefore stays behind 0x100 even at equal size, and the blend is halved exactly as at 1:1.
TEST_F(SubValuesTest, SubBlendNearestTakesWholeSourceWords)
{
    const uint32_t d = 0xFF204060u, s = 0x00102030u;
    // In the case from 5, only column 4 changes the colour: column 5 is 0 and subtracts nothing,
    // and column 6 is opaque, which brings the weight to 0. Going 2 onto 4 from 0, the samples
    // -0.25, 0.25, 0.75 and 1.25 take 0, 0, 0 and 1.
    Run({
        PixelDepthCase("equal sizes: as 1:1, depth included", kSubBlend, 1, 1, d, s, 0x7F000100u, 0x000001FFu,
                       0xFF183048u, 0x000001FFu)
            .Filtered(kNearest),
        {"2 onto 4 from 5 takes 4, 5, 5, 6",
         kSubBlend,
         kNearest,
         8,
         {0, 0, 0, 0, 0x00102030u, 0, 0xFF102030u, 0},
         4,
         std::vector<uint32_t>(4, d),
         5,
         2,
         0,
         4,
         {0xFF102030u, d, d, d}},
        PixelDepthCase("the source word is written whole", kSubBlend, 0, 1, d, s, 0x00000010u, 0x12000123u, 0xFF102030u,
                       0x12000123u)
            .Filtered(kNearest),
        RowCase{"constant depth needs no source plane", kSubBlend, kNearest, 4, kRow4, 4, kWhite4, 0, 2, 0, 4,
                Took({0, 0, 0, 1})}
            .ConstDepth(0, 1, 0x80000010u, {0, 0, 0, 0}, std::vector<uint32_t>(4, 0x80000010u)),
    });
}

// The weight comes from the difference's alpha as in SubBlend, but only the colours move. The
// paired cases run the same pixels through both operations: at weight 64 alpha 0x80 stays here and
// drops to 0x70 there, with equal colours. A destination alpha of 0 always gives weight 0, so
// neither colour nor depth is touched.
TEST_F(SubValuesTest, SubBlendMaxAlphaBlendsTheColoursOnly)
{
    const uint32_t d = 0xFF204060u, s = 0x00102030u;
    // Behind see-through 127 a difference alpha of 64 becomes weight 32, so red 0x20 moves an
    // eighth of the way toward 0x10, to 0x1E. Depth is stored whenever the weight is above 0, even
    // if no colour changes. As with SubMaxAlpha, both scaled filters leave the row untouched.
    Run({
        PixelCase("weight 64, alpha kept", kSubBlendMaxAlpha, 0x80204060u, 0x40102030u, 0x801C3854u),
        PixelCase("SubBlend blends that alpha", kSubBlend, 0x80204060u, 0x40102030u, 0x701C3854u),
        PixelCase("colours at 255 stay, so the pixel does", kSubBlendMaxAlpha, 0xC0FFFFFFu, 0x40000000u, 0xC0FFFFFFu),
        PixelCase("SubBlend lowers that alpha", kSubBlend, 0xC0FFFFFFu, 0x40000000u, 0xA0FFFFFFu),
        PixelCase("equal alphas: as SubBlend", kSubBlendMaxAlpha, 0x80204060u, s, 0x80183048u),
        PixelCase("opaque difference", kSubBlendMaxAlpha, d, s, 0xFF102030u),
        PixelCase("global alpha 127", kSubBlendMaxAlpha, d, s, 0xFF183048u).Alpha(127),
        PixelCase("global alpha 254", kSubBlendMaxAlpha, d, s, 0xFF102030u).Alpha(254),
        PixelDepthCase("global alpha 0: colour and depth stay", kSubBlendMaxAlpha, 0, 1, d, s, 0x00000010u, 0x12000011u,
                       d, 0x00000010u)
            .Alpha(0),
        PixelCase("weight 254", kSubBlendMaxAlpha, E, 0x01FFFFFFu, 0xFF010101u),
        PixelDepthCase("destination alpha 0: nothing", kSubBlendMaxAlpha, 0, 1, 0x00FFFFFFu, 0x00101010u, 0x00000010u,
                       0x12000011u, 0x00FFFFFFu, 0x00000010u),
        PixelDepthCase("source 0: colour stays, depth written", kSubBlendMaxAlpha, 0, 1, 0x80102030u, 0, 0x00000010u,
                       0x12000011u, 0x80102030u, 0x12000011u),
        PixelCase("tint halves the source alpha", kSubBlendMaxAlpha, 0x80204060u, 0x80102030u, 0x801C3854u)
            .Tint(0x20404040u),
        PixelDepthCase("behind see-through 127, weight 32", kSubBlendMaxAlpha, 1, 0, 0x80204060u, 0x40102030u,
                       0x7F000005u, 0x00000010u, 0x801E3C5Au, 0x7F000005u),
        PixelDepthCase("SubBlend behind see-through 127", kSubBlend, 1, 0, 0x80204060u, 0x40102030u, 0x7F000005u,
                       0x00000010u, 0x781E3C5Au, 0x7F000005u),
        PixelDepthCase("behind see-through 127, opaque difference", kSubBlendMaxAlpha, 1, 0, d, s, 0x7F000005u,
                       0x00000010u, 0xFF183048u, 0x7F000005u),
        PixelDepthCase("equal 24 bits: full weight", kSubBlendMaxAlpha, 1, 0, d, s, 0x00000010u, 0xAB000010u,
                       0xFF102030u, 0x00000010u),
        PixelDepthCase("behind see-through 1: colour stays, depth written", kSubBlendMaxAlpha, 1, 1, d, s, 0x01000005u,
                       0x12000010u, d, 0x12000010u),
        PixelCase("constant write", kSubBlendMaxAlpha, d, s, 0xFF102030u)
            .ConstDepth(0, 1, 0x80000010u, {0x00000005u, 0, 0, 0}, {0x80000010u, 0, 0, 0}),
        {"bilinear draws nothing", kSubBlendMaxAlpha, kBilinear, 8, kRow8, 8, kWhite8, 0, 4, 0, 8, kWhite8},
        {"nearest draws nothing", kSubBlendMaxAlpha, kNearest, 8, kRow8, 8, kWhite8, 0, 4, 0, 4, kWhite8},
    });
}

} // namespace
