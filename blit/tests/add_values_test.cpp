// Worked values of the add kernels (operations 4 to 7), one table per behaviour, on one-row surfaces.
#include <vector>

#include <gtest/gtest.h>

#include "blit/blit_dispatch.h"
#include "blit/surface.h"
#include "blit/tests/blit_test_support.h"
#include "blit/tests/row_cases.h"

namespace {

using namespace blit_test;

// With all four bytes at 255, this sample sums to itself over a zero destination, so each byte of
// a blended result reads as the applied weight: 0x7F for a weight of 127.
constexpr uint32_t E = 0xFFFFFFFFu;

// Opaque and distinct: added onto a zero destination, every add operation draws the sample itself, which
// shows which source pixel each destination pixel took.
constexpr uint32_t Col(int i)
{
    // The step of 0x11 stays inside the blue byte up to i = 14 (0xFF); 15 would give 0x110 and
    // spill into green. The largest index used here is 13, 0xFF0000EE.
    return 0xFF000000u | uint32_t(0x11 * (i + 1));
}

// Opaque with the given blue.
constexpr uint32_t Blue(uint32_t b)
{
    return 0xFF000000u | b;
}

// Also serves as the row of a 5-wide surface, whose words 5 to 7 are then padding; their distinct
// colours show when a kernel reads them.
const std::vector<uint32_t> kRow8 = {Col(0), Col(1), Col(2), Col(3), Col(4), Col(5), Col(6), Col(7)};
const std::vector<uint32_t> kRow4 = {Col(0), Col(1), Col(2), Col(3)};
const std::vector<uint32_t> kZero4(4, 0), kZero8(8, 0);

// Destination row of zeros with the given source columns (-1: untouched).
std::vector<uint32_t> Took(std::vector<int> columns)
{
    std::vector<uint32_t> row;
    for (int c : columns) {
        row.push_back(c < 0 ? 0 : Col(c));
    }
    return row;
}

class AddValuesTest : public RowCaseTest {};

// A row case lists name, operation, filter, source width and words, destination width and words,
// source start and extent, destination start and extent, and the expected row. PixelCase takes the
// destination pixel, the sample and the result. PixelDepthCase puts the test and write switches
// before the two pixels, and after them the stored depth, the incoming depth, the resulting pixel
// and the resulting depth.
TEST_F(AddValuesTest, FrameClipsMirrorsSamplesTintsAndHandlesDepth)
{
    // At 1:1, extents of opposite sign mirror and the shorter one sets the length: source 0, 6
    // onto destination 5, -4 puts columns 0 to 3 at 5, 4, 3 and 2. A scaled Add from source -3
    // drops three destination columns whatever the scale; at 2x, columns 3 to 7 then sit at -1.75
    // to 0.25 and draw column 0. A tint byte multiplies and divides by 64, so 0x40 by 0xFF is
    // 16320 / 64 = 255.
    Run({
        {"1:1, source 6 onto destination -4 mirrors", kAdd, kNone, 8, kRow8, 8, kZero8, 0, 6, 5, -4,
         Took({-1, -1, 3, 2, 1, 0, -1, -1})},
        {"1:1, both -4: unmirrored, ending at the start", kAdd, kNone, 8, kRow8, 8, kZero8, 4, -4, 5, -4,
         Took({-1, -1, 1, 2, 3, 4, -1, -1})},
        {"1:1, source from -2 skips two pairs", kAdd, kNone, 8, kRow8, 8, kZero8, -2, 4, 0, 4,
         Took({-1, -1, 0, 1, -1, -1, -1, -1})},
        {"1:1, padding written, past the pitch not", kAdd, kNone, 8, kRow8, 5, kZero8, 0, 6, 3, 6,
         Took({-1, -1, -1, 0, 1, 2, 3, 4})},
        {"1:1, 10 onto 4 draws 4",
         kAdd,
         kNone,
         10,
         {Col(0), Col(1), Col(2), Col(3), Col(4), 0, 0, 0, 0, 0, 0, 0},
         8,
         kZero8,
         0,
         10,
         0,
         4,
         Took({0, 1, 2, 3, -1, -1, -1, -1})},
        {"nearest, equal sizes reproduce the source", kAdd, kNearest, 8, kRow8, 8, kZero8, 1, 4, 0, 4,
         Took({1, 2, 3, 4, -1, -1, -1, -1})},
        {"bilinear, equal sizes reproduce the source", kAdd, kBilinear, 8, kRow8, 8, kZero8, 1, 4, 0, 4,
         Took({1, 2, 3, 4, -1, -1, -1, -1})},
        {"nearest, -5 onto 5 from 4", kAdd, kNearest, 8, kRow8, 8, kZero8, 4, -5, 0, 5,
         Took({3, 2, 1, 0, 0, -1, -1, -1})},
        {"bilinear, -5 onto 5 from 4", kAdd, kBilinear, 8, kRow8, 8, kZero8, 4, -5, 0, 5,
         Took({3, 2, 1, 0, 0, -1, -1, -1})},
        {"scaled, source from -3 skips three columns (2x)", kAdd, kNearest, 8, kRow8, 8, kZero8, -3, 4, 0, 8,
         Took({-1, -1, -1, 0, 0, 0, 0, 0})},
        {"scaled, source from -3 skips three columns (1x)", kAdd, kBilinear, 8, kRow8, 8, kZero8, -3, 4, 0, 4,
         Took({-1, -1, -1, 0, -1, -1, -1, -1})},
        {"bilinear at the surface's right edge: the last column alone",
         kAdd,
         kBilinear,
         4,
         {Blue(0x00), Blue(0x00), Blue(0x40), Blue(0x80)},
         4,
         kZero4,
         3,
         1,
         0,
         2,
         {Blue(0x70), Blue(0x80), 0, 0}},
        PixelCase("tint byte 0 clears, 0xFF saturates from 64, 0x40 keeps", kAdd, 0, 0x40403F41u, 0x00FF3FFFu)
            .Tint(0x00FF40FFu),
        PixelDepthCase("depth test: equal 24 bits pass whatever the top bytes", kAdd, 1, 0, 0, Col(0), 0x00000100u,
                       0xFF000100u, Col(0), 0x00000100u),
        RowCase{"constant write: every clipped pixel gets the whole word", kAdd, kNearest, 4, kRow4, 4, kZero4, 0, 4, 1,
                4, Took({-1, 0, 1, 2})}
            .ConstDepth(0, 1, 0x7F000010u, {1, 2, 3, 4}, {1, 0x7F000010u, 0x7F000010u, 0x7F000010u}),
        RowCase{"bilinear depth over equal words drops the low byte", kAdd, kBilinear, 4, kRow4, 4, kZero4, 0, 2, 0, 2,
                Took({0, 1, -1, -1})}
            .Depth(0, 1, {0x12345678u, 0x12345678u, 0x12345678u, 0x12345678u}, kZero4,
                   {0x12345600u, 0x12345600u, 0, 0}),
        PixelCase("global alpha 0 makes every weight 0", kAddBlend, 0, E, 0).Alpha(0),
    });
}

// Add has neither weight nor alpha gate: a zero sample leaves the pixel as it was but its depth is
// still written. In the other three operations a sum alpha of 0 leaves the depth too.
TEST_F(AddValuesTest, AddSumsEveryByteWithSaturation)
{
    // Bytes are summed without carry between them: in 0x80C0FF10 + 0x80400130 the upper three
    // reach 0x100 and clamp to 0xFF, and blue is 0x40. The depth test compares the low 24 bits and
    // passes when the incoming value is not larger, so 0x05000100 passes against 0x00000100 and
    // 0x00000101 fails. A write stores the whole incoming word. The stored top byte, called
    // see-through in the case names, does not help a farther pixel here.
    Run({
        PixelCase("alpha saturates", kAdd, 0xFF000000u, 0x80808080u, 0xFF808080u),
        PixelCase("three bytes saturate, blue unaffected", kAdd, 0x80C0FF10u, 0x80400130u, 0xFFFFFF40u),
        PixelCase("no byte saturates", kAdd, 0x7F7F7F7Fu, 0x01010101u, 0x80808080u),
        PixelDepthCase("a zero sample changes nothing, yet the write stores the depth", kAdd, 0, 1, 0x12345678u, 0,
                       0x00000100u, 0x05000200u, 0x12345678u, 0x05000200u),
        PixelCase("global alpha 0 draws as 255", kAdd, 0xFF000000u, 0x80808080u, 0xFF808080u).Alpha(0),
        PixelCase("tint alpha 0 keeps the destination's alpha", kAdd, 0x80102030u, 0xFF010203u, 0x80112233u)
            .Tint(0x00404040u),
        PixelDepthCase("test: top bytes ignored, passes", kAdd, 1, 0, 0x01010101u, 0x01020304u, 0x00000100u,
                       0x05000100u, 0x02030405u, 0x00000100u),
        PixelDepthCase("test: farther fails, pixel and depth stay", kAdd, 1, 1, 0x01010101u, 0x01020304u, 0x00000100u,
                       0x00000101u, 0x01010101u, 0x00000100u),
        PixelDepthCase("test and write at equal depth takes the whole word", kAdd, 1, 1, 0x01010101u, 0x01020304u,
                       0x7F000100u, 0x05000100u, 0x02030405u, 0x05000100u),
        PixelDepthCase("see-through 255 does not save a hidden pixel", kAdd, 1, 1, 0x01010101u, 0x01020304u,
                       0xFF000100u, 0x00000101u, 0x01010101u, 0xFF000100u),
    });
}

// The sum's alpha decides whether a pixel is drawn, not how strongly: a pass stores the whole
// saturated sum, a miss leaves pixel and depth. In front, a sum alpha of 1 is enough. Behind the
// stored depth the see-through byte takes part: at see-through 1, sum alpha 128 passes and 127
// does not.
TEST_F(AddValuesTest, AddMaxAlphaReplacesByTheGatedSum)
{
    const uint32_t d = 0x00102030u, s128 = 0x80010101u, s127 = 0x7F010101u;
    // With tint alpha 0 the sample brings no alpha, so the destination's own alpha opens the gate:
    // 0x00102030 stays while 0x80102030 becomes 0x80112131. The constant depth 0x7F000010 ties
    // with the stored 0x00000010 by its low 24 bits, then is stored in full. The last two rows
    // expect zeros because this operation draws nothing with a filter, even at equal size.
    Run({
        PixelDepthCase("alphas both 0: pixel and depth stay", kAddMaxAlpha, 0, 1, 0x00102030u, 0x00405060u, 0x00000100u,
                       0x00000200u, 0x00102030u, 0x00000100u),
        PixelCase("source alpha 1 over alpha 0: the sum", kAddMaxAlpha, 0x00F02030u, 0x01204060u, 0x01FF6090u),
        RowCase{"tint alpha 0: only pixels with alpha change",
                kAddMaxAlpha,
                kNone,
                4,
                {0xFF010101u, 0xFF010101u, 0, 0},
                4,
                {0x00102030u, 0x80102030u, 0, 0},
                0,
                2,
                0,
                2,
                {0x00102030u, 0x80112131u, 0, 0}}
            .Tint(0x00404040u),
        PixelCase("0x80 and 0x90 make 0xFF everywhere", kAddMaxAlpha, 0x80808080u, 0x90909090u, E),
        PixelCase("global alpha 0 draws as 255", kAddMaxAlpha, 0x20102030u, 0x40404040u, 0x60506070u).Alpha(0),
        PixelDepthCase("behind see-through 0: nothing", kAddMaxAlpha, 1, 1, d, s128, 0x00000100u, 0x00000200u, d,
                       0x00000100u),
        PixelDepthCase("behind see-through 1: sum alpha 128 replaces whole", kAddMaxAlpha, 1, 1, d, s128, 0x01000100u,
                       0x00000200u, 0x80112131u, 0x00000200u),
        PixelDepthCase("behind see-through 1: sum alpha 127 leaves", kAddMaxAlpha, 1, 1, d, s127, 0x01000100u,
                       0x00000200u, d, 0x01000100u),
        PixelDepthCase("behind see-through 255: as in front, farther depth written", kAddMaxAlpha, 1, 1, d, s127,
                       0xFF000100u, 0x00000200u, 0x7F112131u, 0x00000200u),
        PixelDepthCase("equal 24 bits pass", kAddMaxAlpha, 1, 1, d, s127, 0x00000200u, 0xAB000200u, 0x7F112131u,
                       0xAB000200u),
        PixelCase("constant: tested by 24 bits, written whole", kAddMaxAlpha, d, s127, 0x7F112131u)
            .ConstDepth(1, 1, 0x7F000010u, {0x00000010u, 0, 0, 0}, {0x7F000010u, 0, 0, 0}),
        RowCase{"bilinear draws nothing", kAddMaxAlpha, kBilinear, 4, kRow4, 4, kZero4, 0, 2, 0, 4, kZero4},
        RowCase{"nearest draws nothing", kAddMaxAlpha, kNearest, 4, kRow4, 4, kZero4, 0, 4, 0, 4, kZero4},
    });
}

// The saturated sum is formed first, and its alpha is the weight by which all four bytes move from
// the destination toward it. 0x00102030 plus 0x80204060 is 0x80306090, and a weight of 128 in 255
// moves the bytes half way, to 0x40204060. Over an opaque destination even a sample alpha of 0
// gives the full sum.
TEST_F(AddValuesTest, AddBlendMovesTowardTheSumByItsAlpha)
{
    const uint32_t d = 0, white = E;
    // Global alpha scales the weight, and so does the see-through byte for a pixel behind the
    // stored depth. White over 0 with 127 for both leaves 255 × 127/255 × 127/255 = 63, 0x3F.
    // See-through 255 takes nothing away, so the pixel draws as in front and a write stores its
    // depth although it is farther. At weight 0 the depth stays.
    Run({
        PixelCase("white alpha 128 over transparent black", kAddBlend, 0, 0x80FFFFFFu, 0x40808080u),
        PixelCase("weight from the summed alpha", kAddBlend, 0x00102030u, 0x80204060u, 0x40204060u),
        PixelCase("an opaque destination makes the sum opaque", kAddBlend, 0xFF000000u, 0x00FFFFFFu, E),
        PixelDepthCase("alphas both 0: pixel and depth stay", kAddBlend, 0, 1, 0x00102030u, 0x00405060u, 0x00000100u,
                       0x00000200u, 0x00102030u, 0x00000100u),
        PixelCase("global alpha 0", kAddBlend, d, white, d).Alpha(0),
        PixelCase("global alpha 254 never reaches the sum", kAddBlend, d, white, 0xFEFEFEFEu).Alpha(254),
        PixelDepthCase("behind see-through 127", kAddBlend, 1, 0, d, white, 0x7F000100u, 0x00000200u, 0x7F7F7F7Fu,
                       0x7F000100u),
        PixelDepthCase("behind see-through 127, global alpha 127: one product", kAddBlend, 1, 0, d, white, 0x7F000100u,
                       0x00000200u, 0x3F3F3F3Fu, 0x7F000100u)
            .Alpha(127),
        PixelDepthCase("behind see-through 0: pixel and depth stay", kAddBlend, 1, 1, d, white, 0x00000100u,
                       0x00000200u, d, 0x00000100u),
        PixelDepthCase("behind see-through 255: as in front, farther depth written", kAddBlend, 1, 1, d, white,
                       0xFF000100u, 0x00000200u, white, 0x00000200u),
        PixelDepthCase("equal 24 bits: in front whatever the top bytes", kAddBlend, 1, 1, d, white, 0x00000200u,
                       0xAB000200u, white, 0xAB000200u),
        PixelCase("constant: tested by 24 bits, written whole", kAddBlend, d, white, white)
            .ConstDepth(1, 1, 0x7F000010u, {0x00000010u, 0, 0, 0}, {0x7F000010u, 0, 0, 0}),
    });
}

// The sample is filtered before it is added, so the weight comes from the filtered alpha. Over
// transparent black a filtered 0xBF is drawn with weight 191 and ends as 191 × 191 / 255 = 143,
// 0x8F. Over opaque black the sum's alpha is 255 and 0xBF arrives unchanged.
TEST_F(AddValuesTest, AddBlendBilinearFiltersThenAdds)
{
    // White beside zero makes the filter mix readable: 3/4 of 255 truncates to 191 (0xBF) and 1/4
    // to 63 (0x3F).
    const std::vector<uint32_t> edge = {E, 0, 0, 0};
    const std::vector<uint32_t> whites(4, E);
    const std::vector<uint32_t> z1800(4, 0x00001800u);
    // The first two words stretched to four columns give 0x1000, 0x1400, 0x1C00 and 0x2000, so
    // against a stored 0x1800 the first two pass the test and the last two fail.
    const std::vector<uint32_t> rampZ = {0x00001000u, 0x00002000u, 0x00002000u, 0x00002000u};
    // A filtered depth loses its low byte, so 0x10FF becomes 0x1000 and ties with a stored 0x1000,
    // while the 1:1 path compares 0x10FF and fails. The top byte and the low 24 bits are averaged
    // apart: 0xFF001000 with 0x00003000 gives 0x7F002000. A tint alpha of 0x20 turns 255 into 127;
    // used as weight, that takes the alpha to 63 and the white colours to 127, hence 0x3F7F7F7F.
    Run({
        {"2x over transparent black",
         kAddBlend,
         kBilinear,
         4,
         edge,
         4,
         kZero4,
         0,
         2,
         0,
         4,
         {E, 0x8F8F8F8Fu, 0x0F0F0F0Fu, 0}},
        {"2x over opaque black",
         kAddBlend,
         kBilinear,
         4,
         edge,
         4,
         std::vector<uint32_t>(4, 0xFF000000u),
         0,
         2,
         0,
         4,
         {E, 0xFFBFBFBFu, 0xFF3F3F3Fu, 0xFF000000u}},
        RowCase{"2x, global alpha 127",
                kAddBlend,
                kBilinear,
                4,
                edge,
                4,
                kZero4,
                0,
                2,
                0,
                4,
                {0x7F7F7F7Fu, 0x47474747u, 0x07070707u, 0}}
            .Alpha(127),
        RowCase{"test against the filtered depth", kAddBlend, kBilinear, 4, whites, 4, kZero4, 0, 2, 0, 4, {E, E, 0, 0}}
            .Depth(1, 0, rampZ, z1800, z1800),
        RowCase{"test and write", kAddBlend, kBilinear, 4, whites, 4, kZero4, 0, 2, 0, 4, {E, E, 0, 0}}.Depth(
            1, 1, rampZ, z1800, {0x00001000u, 0x00001400u, 0x00001800u, 0x00001800u}),
        RowCase{"write", kAddBlend, kBilinear, 4, whites, 4, kZero4, 0, 2, 0, 4, whites}.Depth(
            0, 1, rampZ, z1800, {0x00001000u, 0x00001400u, 0x00001C00u, 0x00002000u}),
        PixelDepthCase("equal sizes: the low byte of the source depth drops out", kAddBlend, 1, 1, 0, E, 0x00001000u,
                       0x000010FFu, E, 0x00001000u)
            .Filtered(kBilinear),
        PixelDepthCase("the 1:1 member fails the same test", kAddBlend, 1, 1, 0, E, 0x00001000u, 0x000010FFu, 0,
                       0x00001000u),
        RowCase{"2:1 averages pairs, colour and depth",
                kAddBlend,
                kBilinear,
                4,
                {0xFF0000FFu, 0x00FF0000u, 0xFF0000FFu, 0x00FF0000u},
                4,
                kZero4,
                0,
                4,
                0,
                2,
                {0x3F3F003Fu, 0x3F3F003Fu, 0, 0}}
            .Depth(0, 1, {0xFF001000u, 0x00003000u, 0x12345678u, 0x12345678u}, kZero4,
                   {0x7F002000u, 0x12345600u, 0, 0}),
        RowCase{"tint acts on the filtered sample", kAddBlend, kBilinear, 4, whites, 4, kZero4, 0, 2, 0, 4,
                std::vector<uint32_t>(4, 0x3F7F7F7Fu)}
            .Tint(0x20404040u),
        RowCase{"tint alpha 0 over transparent: nothing", kAddBlend, kBilinear, 4, whites, 4, kZero4, 0, 2, 0, 4,
                kZero4}
            .Tint(0x00404040u),
        {"equal neighbours give their word", kAddBlend, kBilinear, 4, std::vector<uint32_t>(4, 0xFF123456u), 4, kZero4,
         0, 2, 0, 4, std::vector<uint32_t>(4, 0xFF123456u)},
    });
}

// The pixel rule of the nearest AddBlend, and of AddBlendMaxAlpha, on the pair d = (20 10 20 30),
// s = (40 40 40 40) and its neighbours; blends run through equal-size nearest, which takes the 1:1 pixel.
TEST_F(AddValuesTest, AddBlendNearestPixelRuleAndFrame)
{
    // The sum is 0x60506070, 0x40 above d in each byte, so the weight shows as one equal step: 64
    // × 96 / 255 is 24, and d plus 0x18 per byte is 0x38283848.
    const uint32_t d = 0x20102030u, s = 0x40404040u;
    const auto N = [](RowCase c) { return c.Filtered(kNearest); };
    // A nearest column x reads the floor of start + (x + 0.5) × ratio - 0.5, held at 0 from below.
    // For 4 onto 8 the positions are -0.25, 0.25, 0.75, 1.25 and on, giving 0 0 0 1 1 2 2 3. In 2
    // onto 6, column 4 works out at exactly 1 yet expects 0. Starting from 2 at 2x, the first
    // position is 1.75 and takes column 1, left of the start. Unlike in the scaled Add, a start of
    // -2 at 2x drops four destination columns.
    Run({
        N(PixelCase("sum alpha 96 blends all four bytes", kAddBlend, d, s, 0x38283848u)),
        N(PixelCase("sum alpha 0: colours do not add", kAddBlend, 0x00102030u, 0x00404040u, 0x00102030u)),
        N(PixelCase("sum alpha 255: the sum", kAddBlend, 0x80102030u, 0x7F010101u, 0xFF112131u)),
        N(PixelCase("every byte clamps", kAddBlend, 0x80F0F0F0u, 0x7F202020u, E)),
        N(PixelCase("a small weight leaves the pixel", kAddBlend, 0x10FFFFFFu, 0x01000000u, 0x10FFFFFFu)),
        N(PixelCase("global alpha 127", kAddBlend, d, s, 0x2C1C2C3Cu).Alpha(127)),
        N(PixelDepthCase("global alpha 0: colour and depth stay", kAddBlend, 0, 1, d, s, 0x00000010u, 0x00000011u, d,
                         0x00000010u)
              .Alpha(0)),
        N(PixelCase("tint 0x80", kAddBlend, d, s, 0x70607080u).Tint(0x80808080u)),
        N(PixelDepthCase("behind see-through 0x7F", kAddBlend, 1, 0, d, s, 0x7F000010u, 0x12000011u, 0x2C1C2C3Cu,
                         0x7F000010u)),
        N(PixelDepthCase("behind see-through 0", kAddBlend, 1, 0, d, s, 0x00000010u, 0x12000011u, d, 0x00000010u)),
        N(PixelDepthCase("equal depths: in front", kAddBlend, 1, 1, d, s, 0x00000011u, 0xFE000011u, 0x38283848u,
                         0xFE000011u)),
        N(PixelDepthCase("behind see-through 255: farther depth written", kAddBlend, 1, 1, d, s, 0xFF000010u,
                         0x12000011u, 0x38283848u, 0x12000011u)),
        N(PixelDepthCase("global alpha 1 behind see-through 254: one product", kAddBlend, 1, 0, 0x80000000u,
                         0x7F000000u, 0xFE000010u, 0x00000011u, 0x81000000u, 0xFE000010u)
              .Alpha(1)),
        N(PixelDepthCase("weight 0: depth stays", kAddBlend, 0, 1, 0x00102030u, 0x00404040u, 0x00000010u, 0x00000011u,
                         0x00102030u, 0x00000010u)),
        {"4 onto 8", kAddBlend, kNearest, 4, kRow4, 8, kZero8, 0, 4, 0, 8, Took({0, 0, 0, 1, 1, 2, 2, 3})},
        {"2 onto 6", kAddBlend, kNearest, 4, kRow4, 8, kZero8, 0, 2, 0, 6, Took({0, 0, 0, 0, 0, 1, -1, -1})},
        {"8 onto 4", kAddBlend, kNearest, 8, kRow8, 4, kZero4, 0, 8, 0, 4, Took({0, 2, 4, 6})},
        {"mirrored from 4", kAddBlend, kNearest, 4, kRow4, 4, kZero4, 4, -4, 0, 4, Took({3, 2, 1, 0})},
        {"mirrored from 3", kAddBlend, kNearest, 4, kRow4, 4, kZero4, 3, -4, 0, 4, Took({2, 1, 0, 0})},
        {"source from -2: the lead is scaled", kAddBlend, kNearest, 4, kRow4, 8, kZero8, -2, 4, 0, 8,
         Took({-1, -1, -1, -1, 0, 0, 0, 1})},
        {"source past the pitch: the tail is scaled", kAddBlend, kNearest, 4, kRow4, 8, kZero8, 2, 4, 0, 8,
         Took({1, 2, 2, 3, -1, -1, -1, -1})},
        {"destination from -3", kAddBlend, kNearest, 8, kRow8, 8, kZero8, 0, 8, -3, 8,
         Took({3, 4, 5, 6, 7, -1, -1, -1})},
        {"source padding read", kAddBlend, kNearest, 5, kRow8, 8, kZero8, 0, 8, 0, 8, Took({0, 1, 2, 3, 4, 5, 6, 7})},
        {"destination padding written", kAddBlend, kNearest, 4, kRow4, 5, kZero8, 0, 4, 6, 4,
         Took({-1, -1, -1, -1, -1, -1, 0, 1})},
        {"source wholly right of the surface", kAddBlend, kNearest, 4, kRow4, 4, kZero4, 4, 2, 0, 4, kZero4},
    });
}

// The colours move as in AddBlend, but a drawn pixel takes the sum's alpha whole: 0x60 here
// instead of 0x38. Global alpha and see-through weigh the colours alone, so at 127 the alpha is
// still 0x60. At weight 0 alpha, colour and depth all stay.
TEST_F(AddValuesTest, AddBlendMaxAlphaKeepsTheSumsAlpha)
{
    const uint32_t d = 0x20102030u, s = 0x40404040u;
    // A tint product is held at 16320, which is 255 × 64: 0x41 by 0xFF is 16575 and gives 255,
    // while 0x3F by 0xFF is 16065 and gives 251, 0xFB. Global alpha 1 behind see-through 254 still
    // counts as weight 1, enough to take the sum's alpha and store the depth. With the destination
    // from -2, the run ends at source column 4, past the four stored words, though destination
    // columns 2 and 3 are still free.
    Run({
        PixelCase("colours blend, alpha the sum's", kAddBlendMaxAlpha, d, s, 0x60283848u),
        PixelCase("sum alpha 0: colours do not add", kAddBlendMaxAlpha, 0x00102030u, 0x00404040u, 0x00102030u),
        PixelCase("sum alpha 255: the sum", kAddBlendMaxAlpha, 0x80102030u, 0x7F010101u, 0xFF112131u),
        PixelCase("every byte clamps", kAddBlendMaxAlpha, 0x80F0F0F0u, 0x7F202020u, E),
        PixelCase("global alpha 127: alpha stays the sum's", kAddBlendMaxAlpha, d, s, 0x601C2C3Cu).Alpha(127),
        PixelDepthCase("global alpha 0: colour and depth stay", kAddBlendMaxAlpha, 0, 1, d, s, 0x00000010u, 0x00000011u,
                       d, 0x00000010u)
            .Alpha(0),
        PixelCase("tint 0x80", kAddBlendMaxAlpha, d, s, 0xA0607080u).Tint(0x80808080u),
        PixelCase("tint saturates at 16320", kAddBlendMaxAlpha, 0xFF000000u, 0x00403F41u, 0xFFFFFBFFu)
            .Tint(0x40FFFFFFu),
        PixelDepthCase("equal depths draw as in front", kAddBlendMaxAlpha, 1, 0, d, s, 0x00000011u, 0xAB000011u,
                       0x60283848u, 0x00000011u),
        PixelDepthCase("behind see-through 0: colour and depth stay", kAddBlendMaxAlpha, 1, 1, d, s, 0x00000010u,
                       0x12000011u, d, 0x00000010u),
        PixelDepthCase("behind see-through 0x7F", kAddBlendMaxAlpha, 1, 0, d, s, 0x7F000010u, 0x12000011u, 0x601C2C3Cu,
                       0x7F000010u),
        PixelDepthCase("behind see-through 255: farther depth written", kAddBlendMaxAlpha, 1, 1, d, s, 0xFF000010u,
                       0x12000011u, 0x60283848u, 0x12000011u),
        PixelDepthCase("global alpha 1 behind see-through 254: weight 1, depth written", kAddBlendMaxAlpha, 1, 1,
                       0x80000000u, 0x7F000000u, 0xFE000010u, 0x00000011u, 0xFF000000u, 0x00000011u)
            .Alpha(1),
        PixelDepthCase("weight 0: depth stays", kAddBlendMaxAlpha, 0, 1, 0x00102030u, 0x00404040u, 0x00000010u,
                       0x00000011u, 0x00102030u, 0x00000010u),
        {"source -3 onto 3 mirrors", kAddBlendMaxAlpha, kNone, 4, kRow4, 4, kZero4, 2, -3, 0, 3, Took({2, 1, 0, -1})},
        {"both -3: unmirrored", kAddBlendMaxAlpha, kNone, 4, kRow4, 4, kZero4, 3, -3, 3, -3, Took({-1, 1, 2, 3})},
        {"destination from -2: a source column outside ends the run", kAddBlendMaxAlpha, kNone, 4, kRow4, 4, kZero4, 0,
         5, -2, 5, Took({2, 3, -1, -1})},
        {"destination padding written", kAddBlendMaxAlpha, kNone, 4, kRow4, 5, kZero8, 0, 4, 6, 4,
         Took({-1, -1, -1, -1, -1, -1, 0, 1})},
    });
}

// Positions follow the same formula as the nearest rows, but the two columns around each are
// mixed. 4 onto 8 begins at -0.25, where the edge column stands alone; 0.25 mixes 0 and 40 three
// to one into 10, and 0.75 mixes them into 30.
TEST_F(AddValuesTest, AddBlendMaxAlphaBilinearFrame)
{
    // Steps of 40 divide by four exactly, so these mixes do not depend on rounding. The 8 onto 4
    // row tests that instead: 20 and 31 average 25.5 and must give 25.
    const std::vector<uint32_t> ramp = {Blue(0), Blue(40), Blue(80), Blue(120)};
    const std::vector<uint32_t> twelve(12, 0);
    // Mixing stops at the end of the stored row, not at the width, so narrow cases must state
    // their padding. At width 5 the last column sits at 4.25 and mixes 160 with the padding word
    // 200 into 170. At width 1, positions 0.125 and 0.375 mix 128 with a zero word into 112 and
    // 80. In the tie row 0x12FF filters to 0x1200: it equals the first stored depth and draws
    // whole, but lies behind 0x11FF, where see-through 0x7F halves the colours.
    Run({
        PixelDepthCase("equal sizes: as 1:1 but the low depth byte drops out", kAddBlendMaxAlpha, 1, 1, 0x20102030u,
                       0x40404040u, 0x00001000u, 0x000010FFu, 0x60283848u, 0x00001000u)
            .Filtered(kBilinear),
        {"4 onto 8: edges repeat, the rest 3:1 mixes",
         kAddBlendMaxAlpha,
         kBilinear,
         4,
         ramp,
         8,
         kZero8,
         0,
         4,
         0,
         8,
         {Blue(0), Blue(10), Blue(30), Blue(50), Blue(70), Blue(90), Blue(110), Blue(120)}},
        {"8 onto 4 averages pairs, truncating",
         kAddBlendMaxAlpha,
         kBilinear,
         8,
         {Blue(0), Blue(10), Blue(20), Blue(31), Blue(40), Blue(50), Blue(60), Blue(71)},
         4,
         kZero4,
         0,
         8,
         0,
         4,
         {Blue(5), Blue(25), Blue(45), Blue(65)}},
        {"5 onto 10 mixes the padding column in",
         kAddBlendMaxAlpha,
         kBilinear,
         5,
         {Blue(0), Blue(40), Blue(80), Blue(120), Blue(160), Blue(200), Blue(0), Blue(0)},
         10,
         twelve,
         0,
         5,
         0,
         10,
         {Blue(0), Blue(10), Blue(30), Blue(50), Blue(70), Blue(90), Blue(110), Blue(130), Blue(150), Blue(170), 0, 0}},
        {"source from -2: four columns skipped, the fifth unmixed",
         kAddBlendMaxAlpha,
         kBilinear,
         4,
         ramp,
         8,
         kZero8,
         -2,
         4,
         0,
         8,
         {0, 0, 0, 0, Blue(0), Blue(10), Blue(30), Blue(50)}},
        {"mirrored at equal size", kAddBlendMaxAlpha, kBilinear, 4, kRow4, 4, kZero4, 4, -4, 0, 4, Took({3, 2, 1, 0})},
        {"destination from -3 keeps the positions", kAddBlendMaxAlpha, kBilinear, 8, kRow8, 8, kZero8, 0, 8, -3, 8,
         Took({3, 4, 5, 6, 7, -1, -1, -1})},
        RowCase{"filtered depth: a tie draws whole, behind is weighed",
                kAddBlendMaxAlpha,
                kBilinear,
                4,
                std::vector<uint32_t>(4, E),
                4,
                kZero4,
                0,
                4,
                0,
                2,
                {E, 0xFF7F7F7Fu, 0, 0}}
            .Depth(1, 0, std::vector<uint32_t>(4, 0x000012FFu), {0x7F001200u, 0x7F0011FFu, 0, 0},
                   {0x7F001200u, 0x7F0011FFu, 0, 0}),
        RowCase{"filtered depth written: both fields averaged",
                kAddBlendMaxAlpha,
                kBilinear,
                4,
                std::vector<uint32_t>(4, E),
                4,
                kZero4,
                0,
                2,
                0,
                1,
                {E, 0, 0, 0}}
            .Depth(0, 1, {0x10000100u, 0x30000300u, 0, 0}, kZero4, {0x20000200u, 0, 0, 0}),
        {"one pixel wide onto four mixes the padding",
         kAddBlendMaxAlpha,
         kBilinear,
         1,
         {Blue(128), Blue(0), Blue(0), Blue(0)},
         4,
         kZero4,
         0,
         1,
         0,
         4,
         {Blue(128), Blue(128), Blue(112), Blue(80)}},
    });
}

TEST_F(AddValuesTest, AddBlendMaxAlphaNearestFrame)
{
    // Nearest keeps the low depth byte, so 0x10FF is farther than the stored 0x1000 and, at
    // see-through 0, changes nothing. The column rows expect what AddBlend gives, since opaque
    // samples over zero show just the choice of column. In the last pixel the weight of 254 takes
    // the colours to 0xFE while the alpha stays at the sum's 0xFF.
    Run({
        PixelDepthCase("equal sizes: as 1:1, depth included", kAddBlendMaxAlpha, 1, 1, 0x20102030u, 0x40404040u,
                       0x00001000u, 0x000010FFu, 0x20102030u, 0x00001000u)
            .Filtered(kNearest),
        {"4 onto 8", kAddBlendMaxAlpha, kNearest, 4, kRow4, 8, kZero8, 0, 4, 0, 8, Took({0, 0, 0, 1, 1, 2, 2, 3})},
        {"8 onto 4", kAddBlendMaxAlpha, kNearest, 8, kRow8, 4, kZero4, 0, 8, 0, 4, Took({0, 2, 4, 6})},
        {"source from -2: the lead is scaled", kAddBlendMaxAlpha, kNearest, 4, kRow4, 8, kZero8, -2, 4, 0, 8,
         Took({-1, -1, -1, -1, 0, 0, 0, 1})},
        {"source past the pitch", kAddBlendMaxAlpha, kNearest, 4, kRow4, 8, kZero8, 2, 4, 0, 8,
         Took({1, 2, 2, 3, -1, -1, -1, -1})},
        {"mirrored from 4", kAddBlendMaxAlpha, kNearest, 4, kRow4, 4, kZero4, 4, -4, 0, 4, Took({3, 2, 1, 0})},
        {"mirrored from 3", kAddBlendMaxAlpha, kNearest, 4, kRow4, 4, kZero4, 3, -4, 0, 4, Took({2, 1, 0, 0})},
        {"source padding read", kAddBlendMaxAlpha, kNearest, 5, kRow8, 8, kZero8, 0, 8, 0, 8,
         Took({0, 1, 2, 3, 4, 5, 6, 7})},
        {"source wholly right of the surface", kAddBlendMaxAlpha, kNearest, 4, kRow4, 4, kZero4, 4, 4, 0, 4, kZero4},
        PixelDepthCase("sum alpha 0: colour and depth stay", kAddBlendMaxAlpha, 0, 1, 0x00102030u, 0x00404040u,
                       0x00000010u, 0x00000011u, 0x00102030u, 0x00000010u)
            .Filtered(kNearest),
        PixelDepthCase("behind see-through 0: colour and depth stay", kAddBlendMaxAlpha, 1, 1, 0x20102030u, 0x40404040u,
                       0x00000010u, 0x00000011u, 0x20102030u, 0x00000010u)
            .Filtered(kNearest),
        PixelCase("global alpha 254 on an opaque sum: weight 254", kAddBlendMaxAlpha, 0xFF000000u, 0x00FFFFFFu,
                  0xFFFEFEFEu)
            .Alpha(254)
            .Filtered(kNearest),
    });
}

// Scaled rows follow the column rules; a stretched pixel fills its rectangle and nothing else.
TEST_F(AddValuesTest, ScaledRowsAndAStretchedPixel)
{
    CQorvuSurface src, dst;
    ASSERT_TRUE(src.AllocPlanes(1, 14, false, TestAllocator()));
    ASSERT_TRUE(dst.Create(1, 8, TestAllocator()));
    for (int y = 0; y < 14; ++y) {
        src.Pixels()[y * src.Pitch()] = Col(y);
    }
    const auto rows = [&](int32_t srcY) {
        // Without this the second call would add onto the rows left by the first.
        dst.Clear();
        BlitDesc d;
        d.source = &src;
        d.srcW = d.dstW = 1;
        d.srcY = srcY;
        d.srcH = 4;
        d.dstH = 8;
        d.op = kAdd;
        d.filter = kNearest;
        BlitDispatch(d, &dst);
        std::vector<uint32_t> out;
        for (int y = 0; y < 8; ++y) {
            out.push_back(dst.Pixels()[y * dst.Pitch()]);
        }
        return out;
    };
    // From 10 the first position is 9.75 and takes row 9, one above the requested rectangle,
    // because the read is bounded by the surface and not by srcY. From 0 it is -0.25 and is held
    // at row 0.
    EXPECT_EQ(rows(10), (std::vector<uint32_t>{Col(9), Col(10), Col(10), Col(11), Col(11), Col(12), Col(12), Col(13)}));
    EXPECT_EQ(rows(0), (std::vector<uint32_t>{Col(0), Col(0), Col(0), Col(1), Col(1), Col(2), Col(2), Col(3)}));

    // Nearest: a bilinear stretch of a 1-wide surface would mix in its padding columns.
    for (int op : {kAddBlend, kAddBlendMaxAlpha}) {
        for (uint32_t alpha : {255u, 127u}) {
            // New surfaces for each combination, since a blit onto an already blended grid would
            // start from other values.
            CQorvuSurface one, grid;
            ASSERT_TRUE(one.Create(1, 1, TestAllocator()));
            ASSERT_TRUE(grid.Create(4, 3, TestAllocator()));
            one.Pixels()[0] = 0x40404040u;
            // The grid is one column and one row larger than the 3 by 2 target, so a write outside
            // the rectangle shows against the background.
            grid.FillRect(Rect{0, 0, 4, 3}, 0, 0x20102030u);
            BlitDesc d;
            d.source = &one;
            d.srcW = d.srcH = 1;
            d.dstW = 3;
            d.dstH = 2;
            d.op = op;
            d.filter = kNearest;
            d.alpha = alpha;
            BlitDispatch(d, &grid);
            // Each colour byte moves by 0x18 at alpha 255 and by 0x0C at 127; AddBlendMaxAlpha has
            // the sum's alpha, 0x60, on top in both cases.
            const uint32_t blended = op == kAddBlend ? (alpha == 255 ? 0x38283848u : 0x2C1C2C3Cu)
                                                     : (alpha == 255 ? 0x60283848u : 0x601C2C3Cu);
            for (int y = 0; y < 3; ++y) {
                for (int x = 0; x < 4; ++x) {
                    EXPECT_EQ(grid.Pixels()[y * grid.Pitch() + x], x < 3 && y < 2 ? blended : 0x20102030u)
                        << "op " << op << " alpha " << alpha << " at " << x << "," << y;
                }
            }
        }
    }
}

// Columns 0 to 2 go onto columns 1 to 3 of the same row, one after the other. Column 1 receives x
// and is then read as the source of column 2, so x runs through the row. Loading several pixels
// before storing would change this: reading the whole source first gives x, x, 0, 0.
TEST_F(AddValuesTest, OverlapWithinOneSurfaceReadsWhatTheBlitWrote)
{
    CQorvuSurface s;
    ASSERT_TRUE(s.AllocPlanes(4, 1, false, TestAllocator()));
    // Opaque, so over a zero pixel the sum replaces it whole; with a lower alpha the colours would
    // fade at each step.
    const uint32_t x = 0xFF010203u;
    const uint32_t row[4] = {x, 0, 0, 0};
    std::copy(row, row + 4, s.Pixels());
    BlitDesc d;
    d.source = &s;
    d.srcW = d.dstW = 3;
    d.srcH = d.dstH = 1;
    d.dstX = 1;
    d.op = kAddBlendMaxAlpha;
    BlitDispatch(d, &s);
    EXPECT_EQ(std::vector<uint32_t>(s.Pixels(), s.Pixels() + 4), (std::vector<uint32_t>{x, x, x, x}));
}

} // namespace
