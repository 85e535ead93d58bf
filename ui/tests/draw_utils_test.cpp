/*
 * Checks the drawing helpers by comparing result surfaces, pixel by pixel, with values worked out
 * in the tests. The frame and gauge tests install image sets whose pieces have a colour for each
 * piece and position, so a wrong copy, cut or offset shows up as a wrong pixel. Text is compared
 * with the same text laid out directly by a text area, and additive blending with a reference
 * blit. Other tests check plain lookups and arithmetic from tables of cases. Image set reference
 * counts are compared with the count an installed set starts with, so holds taken inside a call
 * must be given back.
 */
#include "ui/draw/draw_utils.h"

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "blit/reference/reference_blit.h"
#include "blit/surface.h"
#include "ovgl/input_stream.h"
#include "ui/sprite/sprite.h"
#include "ui/sprite/sprite_manager.h"
#include "ui/tests/display_fixture.h"
#include "ui/tests/image_set_fixture.h"
#include "ui/tests/scripted_ui_port.h"
#include "ui/text/glyph_font.h"
#include "ui/text/glyph_render.h"
#include "ui/text/text_area.h"
#include "ui/view/display_manager.h"

namespace {

// Where a piece lands: its pixels (0, 0) .. (w - 1, h - 1) at (x, y).
struct Paint {
    // The piece number counts from 0 within the installed set, so image kRowFirst + 2 is piece 2.
    // A width or height below the piece's own means a copy cut at its right or bottom edge.
    int piece, x, y, w, h;
};

// The picture expected from paints laid in order over a zero surface.
std::vector<uint32_t> Painted(int w, int h, const std::vector<Paint>& paints)
{
    // Pixels no paint reaches stay 0, so a comparison with this picture also proves that nothing
    // was drawn outside the listed pieces.
    std::vector<uint32_t> out(size_t(w) * size_t(h), 0);
    // Order matters where paints overlap, as the later one wins. In the "narrow" case below, piece
    // 2 at x 1 replaces columns 1 to 3 of piece 0, and only column 0 of the left end remains.
    for (const Paint& p : paints) {
        for (int y = 0; y < p.h; ++y) {
            for (int x = 0; x < p.w; ++x) {
                int dx = p.x + x;
                int dy = p.y + y;
                // Paints may reach past the picture. The parts outside are dropped here, which
                // keeps the index below within the vector.
                if (dx >= 0 && dx < w && dy >= 0 && dy < h) {
                    out[size_t(dy) * size_t(w) + size_t(dx)] = PieceColour(p.piece, x, y);
                }
            }
        }
    }
    return out;
}

class DrawUtilsTest : public ImageSetTest {
protected:
    // The expected picture must have the surface's own width and height, row by row without
    // padding, because it is indexed with the surface's size and not checked for length.
    void ExpectPicture(const CQorvuSurface* s, const std::vector<uint32_t>& expected, const char* name)
    {
        int bad = 0;
        for (int y = 0; y < s->Height(); ++y) {
            for (int x = 0; x < s->Width(); ++x) {
                uint32_t want = expected[size_t(y) * size_t(s->Width()) + size_t(x)];
                // The counter moves only on a mismatch, since && stops at an equal pixel. The
                // first four wrong pixels are reported and the rest stay silent, so one shifted
                // piece does not flood the log.
                if (At(s, x, y) != want && bad++ < 4) {
                    ADD_FAILURE() << name << " at (" << x << ", " << y << "): " << std::hex << At(s, x, y) << " want "
                                  << want;
                }
            }
        }
    }
};

constexpr int kRowSet = 22; // images 410..418
constexpr int kRowFirst = 410;

// One call of DrawImageFrame on a fresh surface and the paints it should leave. The paints are
// listed as ends first and middle copies after.
struct FrameCase {
    const char* name;
    int surfaceW, surfaceH;
    Rect rect;
    std::vector<Paint> paints;
};

// Pieces 4, 7 and 5 wide, 6 high, side by side on their sheet.
TEST_F(DrawUtilsTest, ThreePieceRowRepeatsTheMiddleAndCutsToTheRect)
{
    InstallSet(kRowSet, Row({{4, 6}, {7, 6}, {5, 6}}));
    // The set is loaded before drawing, so its pieces can be looked up from here on. ASSERT stops
    // the test early, because the picture comparisons mean nothing without the pieces.
    ASSERT_EQ(LoadImageSet(kRowSet), 1);
    const FrameCase cases[] = {
        // Middle span 39 - 4 - 5 = 30: copies 7, 7, 7, 7 and 2.
        {"span 30",
         39,
         6,
         {0, 0, 39, 6},
         {{0, 0, 0, 4, 6},
          {2, 34, 0, 5, 6},
          {1, 4, 0, 7, 6},
          {1, 11, 0, 7, 6},
          {1, 18, 0, 7, 6},
          {1, 25, 0, 7, 6},
          {1, 32, 0, 2, 6}}},
        // Narrower than both ends: the right end overlaps the left, no middle.
        {"narrow", 6, 6, {0, 0, 6, 6}, {{0, 0, 0, 4, 6}, {2, 1, 0, 5, 6}}},
        // Lower than the pieces: all three cut to 3 rows.
        {"low", 20, 6, {0, 0, 20, 3}, {{0, 0, 0, 4, 3}, {2, 15, 0, 5, 3}, {1, 4, 0, 7, 3}, {1, 11, 0, 4, 3}}},
        // At an offset inside a larger surface.
        {"offset", 30, 8, {3, 1, 20, 6}, {{0, 3, 1, 4, 6}, {2, 18, 1, 5, 6}, {1, 7, 1, 7, 6}, {1, 14, 1, 4, 6}}},
    };
    for (const FrameCase& c : cases) {
        CQorvuSurface* s = Surface(c.surfaceW, c.surfaceH);
        // The last image number is inclusive, so kRowFirst + 2 asks for three pieces. A null
        // allocator is enough here because the holder already has a surface and none has to be
        // made.
        EXPECT_EQ(DrawImageFrame(kRowFirst, kRowFirst + 2, &s, c.rect, 1, nullptr, BlitOp::Copy), 1) << c.name;
        ExpectPicture(s, Painted(c.surfaceW, c.surfaceH, c.paints), c.name);
    }
}

TEST_F(DrawUtilsTest, ThreePieceColumnRepeatsTheMiddleDownward)
{
    // The first piece does not lie left of the second: a column, widths not cut.
    InstallSet(kRowSet, Column({{6, 3}, {6, 4}, {6, 2}}));
    ASSERT_EQ(LoadImageSet(kRowSet), 1);
    // The surface is wider than the 4-pixel rect and the 6-pixel pieces. Columns 4 and 5 must be
    // painted although they lie outside the rect, and columns 6 and 7 must stay 0.
    CQorvuSurface* s = Surface(8, 12);
    EXPECT_EQ(DrawImageFrame(kRowFirst, kRowFirst + 2, &s, Rect{0, 0, 4, 12}, 1, nullptr, BlitOp::Copy), 1);
    // Middle span 12 - 3 - 2 = 7: copies 4 and 3.
    ExpectPicture(s, Painted(8, 12, {{0, 0, 0, 6, 3}, {2, 0, 10, 6, 2}, {1, 0, 3, 6, 4}, {1, 0, 7, 6, 3}}), "column");
}

TEST_F(DrawUtilsTest, NinePieceGridFillsTheMiddleBandInRowsOfTheMiddleHeight)
{
    // At a rect width of 16 the middle spans 16 - 3 - 3 = 10, with copies at x 3, 7 and 11, the
    // last cut to 2. The right pieces start at x 13.
    const int widths[3] = {3, 4, 3};
    const int heights[3] = {5, 10, 4}; // h0, h3, h6
    InstallSet(kRowSet, Grid(widths, heights));
    ASSERT_EQ(LoadImageSet(kRowSet), 1);

    // Band 34 - 5 - 4 = 25: middle rows 10, 10 and 5 high.
    CQorvuSurface* s = Surface(16, 34);
    EXPECT_EQ(DrawImageFrame(kRowFirst, kRowFirst + 8, &s, Rect{0, 0, 16, 34}, 1, nullptr, BlitOp::Copy), 1);
    struct Line {
        int y, piece, py;
    };
    // Each entry gives a surface row, the left piece of its grid row and the row inside that
    // piece. The rows sit on both sides of each seam: y 14 is the last row of the first middle
    // band (row 9), and y 15 starts the second at row 0. The bottom row starts at 34 - 4 = 30.
    const Line lines[] = {{0, 0, 0},  {4, 0, 4},  {5, 3, 0},  {14, 3, 9}, {15, 3, 0},
                          {24, 3, 9}, {25, 3, 0}, {29, 3, 4}, {30, 6, 0}, {33, 6, 3}};
    for (const Line& l : lines) {
        EXPECT_EQ(At(s, 0, l.y), PieceColour(l.piece, 0, l.py)) << "left edge y " << l.y;
        // Column 15 is 2 pixels into the right piece, which starts at x 13.
        EXPECT_EQ(At(s, 15, l.y), PieceColour(l.piece + 2, 2, l.py)) << "right edge y " << l.y;
        // Column 7 is the first column of the second middle copy, so it matches only if the first
        // copy was drawn at its full width of 4.
        EXPECT_EQ(At(s, 7, l.y), PieceColour(l.piece + 1, 0, l.py)) << "second middle copy y " << l.y;
    }

    // Exactly h0 + h6 high: only the top and bottom rows.
    CQorvuSurface* t = Surface(16, 9);
    EXPECT_EQ(DrawImageFrame(kRowFirst, kRowFirst + 8, &t, Rect{0, 0, 16, 9}, 1, nullptr, BlitOp::Copy), 1);
    // With 5 + 4 = 9 rows there is no band left: row 4 is the last of the top pieces and row 5
    // must already be the first of the bottom ones.
    EXPECT_EQ(At(t, 0, 4), PieceColour(0, 0, 4));
    EXPECT_EQ(At(t, 0, 5), PieceColour(6, 0, 0));
}

TEST_F(DrawUtilsTest, SixPiecesAreTwoRowsWithNothingBetween)
{
    const int widths[3] = {2, 3, 2};
    // The third height only shapes pieces 6 to 8, which the six-piece call leaves out.
    const int heights[3] = {5, 4, 1};
    InstallSet(kRowSet, Grid(widths, heights));
    ASSERT_EQ(LoadImageSet(kRowSet), 1);
    CQorvuSurface* s = Surface(10, 20);
    EXPECT_EQ(DrawImageFrame(kRowFirst, kRowFirst + 5, &s, Rect{0, 0, 10, 20}, 1, nullptr, BlitOp::Copy), 1);
    EXPECT_EQ(At(s, 0, 4), PieceColour(0, 0, 4));
    // Row 5 follows the top pieces directly, and the bottom ones start at 20 - 4 = 16. Rows 5 and
    // 15 are therefore the two ends of the gap, and both must stay 0.
    EXPECT_EQ(At(s, 0, 5), 0u);
    EXPECT_EQ(At(s, 0, 15), 0u);
    EXPECT_EQ(At(s, 0, 16), PieceColour(3, 0, 0));
    // The right piece is 2 wide and starts at x 8, y 16, so the surface corner (9, 19) is its
    // pixel (1, 3).
    EXPECT_EQ(At(s, 9, 19), PieceColour(5, 1, 3));
}

TEST_F(DrawUtilsTest, FrameCountsAndHolders)
{
    InstallSet(kRowSet, Row({{2, 2}, {2, 2}, {2, 2}, {2, 2}, {2, 2}, {2, 2}, {2, 2}, {2, 2}, {2, 2}}));
    ASSERT_EQ(LoadImageSet(kRowSet), 1);
    CQorvuSurface* none = nullptr;
    // The last number lies below the first. The call must return 0 before it makes a surface, even
    // though an allocator is at hand.
    EXPECT_EQ(DrawImageFrame(kRowFirst + 1, kRowFirst, &none, Rect{0, 0, 8, 8}, 1, Allocator(), BlitOp::Copy), 0);
    EXPECT_EQ(none, nullptr) << "no surface for an empty range";
    // No allocator: the empty holder cannot be filled.
    EXPECT_EQ(DrawImageFrame(kRowFirst, kRowFirst, &none, Rect{0, 0, 8, 8}, 1, nullptr, BlitOp::Copy), 0);
    EXPECT_EQ(none, nullptr);

    // Piece counts with no layout still return 1 and fill the empty holder with a zeroed surface
    // of the rect's size. Callers thus get a surface back even when no piece was drawn.
    for (int count : {2, 4, 5, 7, 8}) {
        CQorvuSurface* made = nullptr;
        EXPECT_EQ(
            DrawImageFrame(kRowFirst, kRowFirst + count - 1, &made, Rect{0, 0, 8, 6}, 1, Allocator(), BlitOp::Copy), 1)
            << count;
        ASSERT_NE(made, nullptr) << count;
        // The fixture's list takes the new surface before the checks that follow, so a failing
        // check does not leave it without an owner.
        m_surfaces.push_back(made);
        EXPECT_EQ(made->Width(), 8);
        EXPECT_EQ(made->Height(), 6);
        EXPECT_EQ(made->Allocator(), Allocator());
        for (int y = 0; y < 6; ++y) {
            for (int x = 0; x < 8; ++x) {
                EXPECT_EQ(At(made, x, y), 0u) << count << " draws nothing";
            }
        }
    }
}

TEST_F(DrawUtilsTest, SingleImageIsScaledIntoTheRect)
{
    InstallSet(kRowSet, Row({{1, 1}}));
    ASSERT_EQ(LoadImageSet(kRowSet), 1);
    CQorvuSurface* made = nullptr;
    EXPECT_EQ(DrawImageFrame(kRowFirst, kRowFirst, &made, Rect{0, 0, 5, 3}, 1, Allocator(), BlitOp::Copy), 1);
    ASSERT_NE(made, nullptr);
    m_surfaces.push_back(made);
    // The filter fades the last columns toward what lies beyond the piece; the rest is the piece.
    for (int y = 0; y < 3; ++y) {
        // Only columns 0 to 2 of the 5 are compared, as the filtered columns at the right have no
        // exact expected value.
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(At(made, x, y), PieceColour(0, 0, 0)) << x << ", " << y;
        }
    }
}

// The nine pieces have 3 x 3 corners and zero widths or heights in between. Coming back from the
// call at all is the main check, because a loop that steps by the piece size would make no
// progress with a size of 0.
TEST_F(DrawUtilsTest, FrameWithZeroSizedMiddlePiecesEnds)
{
    // A middle piece of no width or height could never cover its span.
    InstallSet(kRowSet, {{0, 0, 3, 3},
                         {4, 0, 0, 0},
                         {5, 0, 3, 3},
                         {0, 4, 3, 0},
                         {4, 4, 0, 0},
                         {5, 4, 3, 0},
                         {0, 5, 3, 3},
                         {4, 5, 0, 3},
                         {5, 5, 3, 3}});
    ASSERT_EQ(LoadImageSet(kRowSet), 1);
    CQorvuSurface* s = Surface(20, 20);
    EXPECT_EQ(DrawImageFrame(kRowFirst, kRowFirst + 8, &s, Rect{0, 0, 20, 20}, 1, nullptr, BlitOp::Copy), 1);
    EXPECT_EQ(At(s, 0, 0), PieceColour(0, 0, 0));
    // The last corner covers 17 to 19 in both directions, so (19, 19) is its pixel (2, 2).
    EXPECT_EQ(At(s, 19, 19), PieceColour(8, 2, 2));
}

TEST_F(DrawUtilsTest, PlateFrameWidensByFiveUnlessExact)
{
    InstallSet(kPlateFrameSet, Row({{2, 2}, {2, 2}, {2, 2}, {2, 2}, {2, 2}, {2, 2}, {2, 2}, {2, 2}, {2, 2}}));
    struct Case {
        int exact;
        int firstX, lastX;
    };
    // For a rect at x 10 and 100 wide, the plain call covers 5 to 114, five more on each side, and
    // the exact one covers 10 to 109.
    for (const Case& c : {Case{0, 5, 114}, Case{1, 10, 109}}) {
        CQorvuSurface* s = Surface(130, 30);
        DrawPlateFrame(s, c.exact, Rect{10, 0, 100, 30});
        // The pixels just outside must be 0 and those on the edge must not, which pins both ends.
        // Left is probed in the top row and right in the bottom row, so the full height of 30 is
        // covered too.
        EXPECT_EQ(At(s, c.firstX - 1, 0), 0u) << c.exact;
        EXPECT_NE(At(s, c.firstX, 0), 0u) << c.exact;
        EXPECT_NE(At(s, c.lastX, 29), 0u) << c.exact;
        EXPECT_EQ(At(s, c.lastX + 1, 29), 0u) << c.exact;
    }
    EXPECT_EQ(GetImageSetReferenceCount(kPlateFrameSet), kInstalledReferences) << "held for the call only";
}

// Gauge pieces n .. n + 6 of set 143: widths 3, 4, 2, 5 (middle), 2, 4, 3.
class GaugeTest : public DrawUtilsTest {
protected:
    // Image numbers of the first and last gauge piece. In the paints below, piece p stands for
    // image kLeft + p, with the middle filler as piece 3.
    static constexpr int kLeft = 2478;
    static constexpr int kRight = kLeft + 6;
    void SetUp() override
    {
        // The base set-up has to come first, as installing a set relies on the fixture it
        // prepares.
        DrawUtilsTest::SetUp();
        InstallSet(143, Row({{3, 2}, {4, 2}, {2, 2}, {5, 2}, {2, 2}, {4, 2}, {3, 2}}));
    }
};

TEST_F(GaugeTest, BarsGrowFromBothEndsAndTheMiddleFillsBetween)
{
    struct Case {
        const char* name;
        int w, a, b;
        std::vector<Paint> paints;
    };
    const Case cases[] = {
        // a = b = 0: caps and end pieces side by side; filler 30 - 5 - 5 = 20 wide from x 5: 5, 5, 5, 5.
        {"empty",
         30,
         0,
         0,
         {{0, 0, 0, 3, 2},
          {2, 3, 0, 2, 2},
          {6, 27, 0, 3, 2},
          {4, 25, 0, 2, 2},
          {3, 5, 0, 5, 2},
          {3, 10, 0, 5, 2},
          {3, 15, 0, 5, 2},
          {3, 20, 0, 5, 2}}},
        // Left 6: fillers 4 and 2 from x 3, end piece at 9, so the left side ends at 11. Right 10: copies
        // 4, 4 and 2 at 23, 19 and 17, each ending where the previous began; cap at 15; the middle runs
        // 11..14: one copy cut to 4.
        {"lengths",
         30,
         6,
         10,
         {{0, 0, 0, 3, 2},
          {1, 3, 0, 4, 2},
          {1, 7, 0, 2, 2},
          {2, 9, 0, 2, 2},
          {6, 27, 0, 3, 2},
          {5, 23, 0, 4, 2},
          {5, 19, 0, 4, 2},
          {5, 17, 0, 2, 2},
          {4, 15, 0, 2, 2},
          {3, 11, 0, 4, 2}}},
    };
    for (const Case& c : cases) {
        CQorvuSurface* s = Surface(c.w, 2);
        // The two lengths count the filler only, without caps and end pieces. With a = 6, the left
        // side takes 3 + 6 + 2 = 11 pixels, and with b = 10 the right side takes 3 + 10 + 2 = 15.
        EXPECT_EQ(DrawTwoSidedGauge(kLeft, kRight, &s, Rect{0, 0, c.w, 2}, c.a, c.b, 1), 1) << c.name;
        ExpectPicture(s, Painted(c.w, 2, c.paints), c.name);
    }
    // The test never loads the set itself, so each gauge call has to take its own hold and release
    // it again.
    EXPECT_EQ(GetImageSetReferenceCount(143), kInstalledReferences);
}

TEST_F(GaugeTest, DisabledOrEmptyHolderDrawsNothing)
{
    CQorvuSurface* s = Surface(30, 2);
    // With the last argument 0 the call reports 0 and leaves the surface as it was.
    EXPECT_EQ(DrawTwoSidedGauge(kLeft, kRight, &s, Rect{0, 0, 30, 2}, 0, 0, 0), 0);
    EXPECT_EQ(At(s, 0, 0), 0u);
    CQorvuSurface* none = nullptr;
    // No allocator is passed to the gauge, so an empty holder cannot be filled and has to stay
    // empty.
    EXPECT_EQ(DrawTwoSidedGauge(kLeft, kRight, &none, Rect{0, 0, 30, 2}, 0, 0, 1), 0);
    EXPECT_EQ(none, nullptr);
}

TEST_F(DrawUtilsTest, AddPictureIntoPlateLeavesTheSumInBoth)
{
    // The plate: opaque left half, transparent right half; the picture one colour throughout.
    CQorvuSurface* plate = Surface(8, 4);
    plate->FillRect(Rect{0, 0, 4, 4}, 0, 0xFF102030);
    plate->FillRect(Rect{4, 0, 4, 4}, 0, 0x00102030);
    CQorvuSurface* picture = Surface(8, 4, 0x80204060);

    // The model of the additive blit the plate receives.
    CQorvuSurface* model = Surface(8, 4);
    // Plate and model have the same size, so their pixels can be copied in one block of four rows,
    // at 4 bytes a pixel.
    std::memcpy(model->Pixels(), plate->Pixels(), size_t(plate->Pitch()) * 4 * 4);
    BlitDesc desc;
    desc.source = picture;
    // The model blends a 6 x 3 block from the picture's origin to (1, 1) on the plate, the same
    // rect and source point that the tested call receives below.
    desc.srcW = desc.dstW = 6;
    desc.srcH = desc.dstH = 3;
    desc.dstX = 1;
    desc.dstY = 1;
    desc.tint = 0x00404040;
    desc.op = int32_t(BlitOp::AddBlend);
    // The model has to run before the tested call, because that call overwrites the picture that
    // serves as source here.
    ASSERT_EQ(reference::ReferenceBlit(desc, model), reference::ReferenceResult::Ran);

    AddPictureIntoPlate(plate, Rect{1, 1, 6, 3}, picture, FieldPoint{0, 0});
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 8; ++x) {
            EXPECT_EQ(At(plate, x, y), At(model, x, y)) << x << ", " << y;
            // The blended block is copied back to the picture's origin, and everything outside it
            // becomes 0. Picture pixel (5, 2) equals plate pixel (6, 3), while picture pixel (6,
            // 0) is cleared.
            bool copied = x < 6 && y < 3;
            EXPECT_EQ(At(picture, x, y), copied ? At(model, x + 1, y + 1) : 0u) << x << ", " << y;
        }
    }
    EXPECT_NE(At(plate, 2, 2), 0xFF102030u) << "the opaque part shows plate plus picture";
    EXPECT_EQ(At(plate, 5, 2), 0x00102030u) << "the transparent part stays";
}

// Plate pieces and state-frame pieces of one pixel each, so a 9-piece frame fills the rect with pieces.
class StateFrameTest : public DrawUtilsTest {
protected:
    // Passed as the first piece number when the state sets are installed. Their nine pieces thus
    // get the colours of pieces 9 to 17, and a pixel tells whether plate or state frame was drawn
    // last.
    static constexpr int kFramePieces = 9;
    void SetUp() override
    {
        DrawUtilsTest::SetUp();
        std::vector<Rect> pixels = Row({{1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}});
        InstallSet(kButtonPlateSet, pixels);
        for (int set = 22; set <= 26; ++set) {
            InstallSet(set, pixels, kFramePieces); // told apart from the plate's
        }
    }
};

TEST_F(StateFrameTest, PlateOnlyStateLeavesThePlateInTheSurface)
{
    CQorvuSurface* s = Surface(6, 5);
    DrawButtonStateFrame(s, Allocator(), kPlateOnlyState, 1, Rect{0, 0, 6, 5});
    // An empty picture adds nothing: the plate's corner pieces and middle copies show.
    EXPECT_EQ(At(s, 0, 0), PieceColour(0, 0, 0));
    // With 1 x 1 pieces on a 6 x 5 rect, the far corner is piece 8 and every inner pixel is a copy
    // of the middle piece 4.
    EXPECT_EQ(At(s, 5, 4), PieceColour(8, 0, 0));
    EXPECT_EQ(At(s, 2, 2), PieceColour(4, 0, 0));
    // The fourth argument was 1, so the call held the sets it needed. Its holds must be gone by
    // now.
    for (int set : {53, 22, 26}) {
        EXPECT_EQ(GetImageSetReferenceCount(set), kInstalledReferences) << set;
    }
}

TEST_F(StateFrameTest, StateFrameIsBlendedOverThePlate)
{
    CQorvuSurface* s = Surface(6, 5);
    DrawButtonStateFrame(s, Allocator(), 2, 1, Rect{0, 0, 6, 5});
    // The opaque frame of state 2 covers the plate.
    EXPECT_EQ(At(s, 0, 0), PieceColour(kFramePieces + 0, 0, 0));
    EXPECT_EQ(At(s, 2, 2), PieceColour(kFramePieces + 4, 0, 0));

    CQorvuSurface* t = Surface(6, 5);
    // A missing surface or a missing allocator turns the call into a no-op. The first call only
    // has to return, and the second must leave t at 0.
    DrawButtonStateFrame(nullptr, Allocator(), 2, 1, Rect{0, 0, 6, 5});
    DrawButtonStateFrame(t, nullptr, 2, 1, Rect{0, 0, 6, 5});
    EXPECT_EQ(At(t, 2, 2), 0u);

    // Without holding, sets the caller has not loaded give no pieces and are not loaded: nothing is drawn.
    for (int set : {kButtonPlateSet, GetStateFrameSet(2)}) {
        // One release takes an installed set to unloaded, which the ASSERT confirms. Both sets
        // must be gone, or the next call could still find pieces to draw.
        ReleaseImageSet(set);
        ASSERT_FALSE(IsImageSetLoaded(set)) << set;
    }
    DrawButtonStateFrame(t, Allocator(), 2, 0, Rect{0, 0, 6, 5});
    EXPECT_EQ(At(t, 0, 0), 0u);
    EXPECT_EQ(At(t, 2, 2), 0u);
    // A count of 0 shows that the call did not load the set behind the caller's back.
    EXPECT_EQ(GetImageSetReferenceCount(kButtonPlateSet), 0);
}

TEST_F(DrawUtilsTest, BadgeDigitsRunRightToLeft)
{
    // Digit images 1555 + d are 6 x 4, the no-value mark 1565 is 5 x 4.
    std::vector<Size> sizes(10, Size{6, 4});
    sizes.push_back(Size{5, 4});
    InstallSet(99, Row(sizes));
    ASSERT_EQ(LoadImageSet(99), 1);
    struct Case {
        int value;
        std::vector<Paint> paints;
    };
    const Case cases[] = {
        {0, {{0, 30, 0, 6, 4}}},
        {120, {{0, 30, 0, 6, 4}, {2, 24, 0, 6, 4}, {1, 18, 0, 6, 4}}},
        {-1, {{10, 30, 0, 5, 4}, {10, 25, 0, 5, 4}}},
    };
    for (const Case& c : cases) {
        CQorvuSurface* s = Surface(40, 4);
        // The point is where the last digit goes, and further digits step left by their width. The
        // value 120 puts 0 at x 30, 2 at 24 and 1 at 18. A value of -1 draws the 5-wide mark
        // twice, at 30 and 25.
        DrawBadgeDigits(c.value, s, FieldPoint{30, 0});
        ExpectPicture(s, Painted(40, 4, c.paints), "digits");
    }
}

TEST_F(DrawUtilsTest, IconsWithNumbersPlaceTheDigitsAfterTheIcon)
{
    // The expected piece numbers below are image numbers less 1398, the first image of this set.
    std::vector<Size> icons(137, Size{2, 2}); // set 97: 1398..1534
    InstallSet(97, Row(icons));
    std::vector<Size> digits(11, Size{3, 2});
    InstallSet(99, Row(digits));
    ASSERT_EQ(LoadImageSet(97), 1);
    ASSERT_EQ(LoadImageSet(99), 1);
    CQorvuSurface* s = Surface(70, 2);
    DrawAbilityIconValue(1, FieldPoint{1, 0}, s, 7); // ability kind 1 is image 1505
    EXPECT_EQ(At(s, 1, 0), PieceColour(1505 - 1398, 0, 0));
    // The single digit stands 48 to the right of the icon's point: 1 + 48 = 49.
    EXPECT_EQ(At(s, 49, 0), PieceColour(7, 0, 0));
    DrawCostIconValue(FieldPoint{4, 0}, s, 3);
    EXPECT_EQ(At(s, 4, 0), PieceColour(1509 - 1398, 0, 0));
    // The cost icon uses a wider step than the ability icon: 4 + 53 = 57.
    EXPECT_EQ(At(s, 57, 0), PieceColour(3, 0, 0));

    CQorvuSurface* t = Surface(70, 2);
    DrawTechnologyKindIcon(3, t, FieldPoint{0, 0}); // no icon
    // Ability kind 4 has no icon, and then its number is left out as well. That is why x 48 must
    // stay 0 below.
    DrawAbilityIconValue(4, FieldPoint{0, 0}, t, 5);
    DrawTechnologyKindIcon(2, t, FieldPoint{10, 0});
    EXPECT_EQ(At(t, 0, 0), 0u);
    EXPECT_EQ(At(t, 48, 0), 0u);
    EXPECT_EQ(At(t, 10, 0), PieceColour(1504 - 1398, 0, 0));
}

TEST_F(DrawUtilsTest, HoldingSetsInPairsLeavesTheCountsAsTheyWere)
{
    for (int set = 6; set <= 21; ++set) {
        InstallSet(set, Row({{1, 1}}));
    }
    InstallSet(kPlateFrameSet, Row({{1, 1}}));
    constexpr int kBefore = kInstalledReferences;
    // This extra hold shows that the group calls add to and subtract from the count and do not
    // reset it. Set 7 goes from one above the start to two, and back to one.
    ASSERT_EQ(LoadImageSet(7), 1); // a screen's own hold
    HoldImageSets6To9(1);
    HoldImageSets10To21(1);
    EXPECT_EQ(GetImageSetReferenceCount(6), kBefore + 1);
    EXPECT_EQ(GetImageSetReferenceCount(7), kBefore + 2);
    EXPECT_EQ(GetImageSetReferenceCount(21), kBefore + 1);
    EXPECT_EQ(GetImageSetReferenceCount(kPlateFrameSet), kBefore + 2) << "both groups hold the plate set";
    // The groups are released in the opposite order to the one they were held in. The plate set is
    // in both, so its count returns to the start only after the second release.
    HoldImageSets10To21(0);
    HoldImageSets6To9(0);
    EXPECT_EQ(GetImageSetReferenceCount(7), kBefore + 1);
    for (int set : {6, 8, 9, 10, 15, 21, kPlateFrameSet}) {
        EXPECT_EQ(GetImageSetReferenceCount(set), kBefore) << set;
        EXPECT_TRUE(IsImageSetLoaded(set)) << set;
    }
}

TEST_F(DrawUtilsTest, DialogTitleImagesByNumber)
{
    struct Case {
        int title, image, set;
    };
    // Three runs of titles map to three sets, each with its image number rising by one per title:
    // 96 gives 1325 + 42 = 1367 and 114 gives 1756 + 17 = 1773. Outside 0 to 114 the image is -1,
    // yet the set is still 84, so callers must test the image number and not the set.
    const Case cases[] = {{0, 1005, 84},   {53, 1058, 84},   {54, 1325, 90}, {96, 1367, 90},
                          {97, 1756, 109}, {114, 1773, 109}, {115, -1, 84},  {-1, -1, 84}};
    for (const Case& c : cases) {
        EXPECT_EQ(GetTitleImageIndex(c.title), c.image) << c.title;
        EXPECT_EQ(GetTitleImageSet(c.title), c.set) << c.title;
    }
    Size size;
    EXPECT_EQ(GetTitleImageSize(&size, 3)->w, 232);
    EXPECT_EQ(size.h, 40);

    InstallSolidSet(90, 16, 16, 0xFF00FF00);
    CQorvuSurface* s = Surface(240, 50);
    // Titles without an image draw nothing. They are tried before the valid title, while the
    // surface is still empty enough to show it.
    DrawDialogTitleImage(115, s, Allocator(), 2, 3);
    DrawDialogTitleImage(-1, s, Allocator(), 2, 3);
    EXPECT_EQ(At(s, 2, 3), 0u);
    DrawDialogTitleImage(54, s, Allocator(), 2, 3);
    // The 16 x 16 image is stretched to the title size, so colours are compared with a tolerance.
    EXPECT_TRUE(Near(At(s, 2, 3), 0xFF00FF00));
    EXPECT_TRUE(Near(At(s, 120, 30), 0xFF00FF00));
    // The title covers x 2 to 233 and y 3 to 42, from its 232 x 40 size at (2, 3). Its last column
    // only has to be non-zero, as scaling can change the edge colour, while the column and row
    // just past it must be 0.
    EXPECT_NE(At(s, 233, 20), 0u);
    EXPECT_EQ(At(s, 234, 20), 0u);
    EXPECT_EQ(At(s, 233, 43), 0u);
    EXPECT_EQ(GetImageSetReferenceCount(90), kInstalledReferences);
}

TEST(EventPictureTest, SizeClassesAndResources)
{
    struct Case {
        int number, sizeClass, resource;
    };
    // The numbers sit on both sides of each change of size class: 65 and 66, 98 and 99, 117 and
    // 118, 160 and 161. Resource numbers do not simply rise with the picture number, and several
    // pictures share one: 32 and 65 both give 1150.
    const Case cases[] = {
        {0, 0, 1180},   {24, 0, 1204},  {25, 0, 1182},  {32, 0, 1150},  {51, 0, 1169},  {52, 0, 1205},  {54, 0, 1207},
        {55, 0, 1170},  {65, 0, 1150},  {66, 1, 1127},  {87, 1, 1148},  {88, 1, 1133},  {89, 1, 1149},  {98, 1, 1133},
        {99, 2, 1171},  {107, 2, 1179}, {117, 2, 1171}, {118, 3, 1103}, {119, 3, 1104}, {120, 3, 1105}, {121, 3, 1107},
        {135, 3, 1115}, {136, 3, 1116}, {151, 3, 1105}, {152, 3, 1105}, {160, 3, 1105}, {161, -1, -1},  {-1, -1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetPictureSizeClass(c.number), c.sizeClass) << c.number;
        EXPECT_EQ(GetEventPictureResourceId(c.number), c.resource) << c.number;
    }
    Size size;
    EXPECT_EQ(GetEventPictureSize(&size, 66)->w, 1280);
    EXPECT_EQ(size.h, 960);
    EXPECT_EQ(GetEventPictureSize(&size, 100)->w, 400);
    // A number without a size class gives a size of 0 x 0, not an untouched one, so the 400 from
    // the call before must be gone.
    EXPECT_EQ(GetEventPictureSize(&size, 161)->w, 0);
    EXPECT_EQ(size.h, 0);
    EXPECT_EQ(GetAnnouncementResourceId(0), 1154);
    // The numbers are not consecutive: 1154 + 8 would be 1162, so the announcement needs a table
    // and not an offset.
    EXPECT_EQ(GetAnnouncementResourceId(8), 1169);
    EXPECT_EQ(GetAnnouncementResourceId(9), -1);
}

struct KeyCase {
    int32_t x, value;
};

TEST(KeyframeTest, ClampsAndInterpolatesLinearly)
{
    const Keyframe two[] = {{0, 0}, {10, 100}};
    // Inside the segment, 3 gives 100 * 3 / 10 = 30. Before the first key and after the last, the
    // value is held at that key's own.
    for (const KeyCase& c : {KeyCase{5, 50}, KeyCase{-3, 0}, KeyCase{12, 100}, KeyCase{3, 30}, KeyCase{10, 100}}) {
        EXPECT_EQ(InterpolateKeyframes(c.x, two, 2), c.value) << c.x;
    }
    // Equal neighbouring keys: the first segment that holds x wins.
    const Keyframe step[] = {{0, 0}, {10, 100}, {10, 200}, {20, 300}};
    for (const KeyCase& c : {KeyCase{10, 100}, KeyCase{15, 250}, KeyCase{20, 300}}) {
        EXPECT_EQ(InterpolateKeyframes(c.x, step, 4), c.value) << c.x;
    }
    // Truncating toward zero: (7 * -10 + 3 * 0) / 10.
    const Keyframe down[] = {{0, -10}, {10, 0}};
    EXPECT_EQ(InterpolateKeyframes(3, down, 2), -7);
    // With a single key there is no segment to interpolate, so every x gives that key's value.
    const Keyframe one[] = {{4, 9}};
    EXPECT_EQ(InterpolateKeyframes(0, one, 1), 9);
    EXPECT_EQ(InterpolateKeyframes(9, one, 1), 9);

    const Keyframe2 pairs[] = {{0, 0, 100}, {10, 100, 0}};
    KeyframePair out;
    // The order of arguments differs from the single-value call: here the key count comes first
    // and x second. At x 4 the pair is 40 and 100 - 40 = 60, and x 11 is held at the last key.
    InterpolateKeyframes2(2, 4, &out, pairs);
    EXPECT_EQ(out.a, 40);
    EXPECT_EQ(out.b, 60);
    InterpolateKeyframes2(2, 11, &out, pairs);
    EXPECT_EQ(out.a, 100);
    EXPECT_EQ(out.b, 0);
}

TEST(TileRectTest, TilesRunRowByRowOrColumnByColumn)
{
    struct Case {
        int index, tw, th, w, h, result;
        Rect rect;
    };
    const Case cases[] = {
        {0, 10, 10, 30, 20, 1, {0, 0, 10, 10}},
        {3, 10, 10, 30, 20, 1, {0, 10, 10, 10}}, // rows: 3 across
        {5, 10, 10, 30, 20, 1, {20, 10, 10, 10}},
        {6, 10, 10, 30, 20, 0, {0, 20, 10, 10}}, // does not fit: the place reached
        {2, 10, 10, 20, 30, 1, {0, 20, 10, 10}}, // columns: taller than wide
        {3, 10, 10, 20, 30, 1, {10, 0, 10, 10}},
        {0, 0, 10, 30, 20, 0, {-1, -1, -1, -1}},
    };
    for (const Case& c : cases) {
        // Starting from -1 tells a rect left untouched from one that was written. A tile of zero
        // width leaves it alone, whereas an index that is merely too large still writes the place
        // it reached.
        Rect out{-1, -1, -1, -1};
        EXPECT_EQ(GetTileRect(&out, c.index, c.tw, c.th, c.w, c.h), c.result) << c.index;
        EXPECT_EQ(out.x, c.rect.x) << c.index;
        EXPECT_EQ(out.y, c.rect.y) << c.index;
        EXPECT_EQ(out.w, c.rect.w) << c.index;
    }
}

class RawPictureTest : public ImageSetTest {
protected:
    // A raw picture of w x h little-endian words, pixel (x, y) = 0xFF000000 | x << 8 | y.
    void MakePicture(int w, int h)
    {
        // Refilling can move the bytes, so the stream must be attached again after each change, as
        // is done below.
        m_bytes.clear();
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                uint32_t v = 0xFF000000u | uint32_t(x) << 8 | uint32_t(y);
                for (int b = 0; b < 4; ++b) {
                    // The low byte goes first: pixel (1, 2) is 0xFF000102 and is stored as 02 01
                    // 00 FF.
                    m_bytes.push_back(uint8_t(v >> (8 * b)));
                }
            }
        }
        // A new stream object drops whatever position the previous case left behind, so each case
        // reads from the first byte.
        m_stream = ovgl::CByteArrayInputStream();
        m_stream.Attach(m_bytes.data(), 0, uint32_t(m_bytes.size()));
    }
    std::vector<uint8_t> m_bytes;
    ovgl::CByteArrayInputStream m_stream;
};

TEST_F(RawPictureTest, CopiesTheSourceBlockIntoTheDestination)
{
    struct Case {
        const char* name;
        Size picture;
        Rect src, dst;
        int surfaceW, surfaceH; // 0: an empty holder
    };
    const Case cases[] = {
        {"whole, width not a multiple of 4", {5, 3}, {0, 0, 5, 3}, {0, 0, 5, 3}, 0, 0},
        {"inner block", {6, 5}, {2, 1, 3, 2}, {0, 0, 3, 2}, 0, 0},
        {"at an offset", {6, 5}, {1, 2, 4, 3}, {2, 1, 4, 3}, 8, 6},
        {"rows past the surface are dropped", {4, 4}, {0, 0, 4, 4}, {1, 2, 4, 4}, 4, 4},
    };
    for (const Case& c : cases) {
        MakePicture(c.picture.w, c.picture.h);
        // A null holder makes the call allocate a surface of the destination's size. Otherwise it
        // draws into the surface given and must leave the pixels around the rect at 0.
        CQorvuSurface* s = c.surfaceW != 0 ? Surface(c.surfaceW, c.surfaceH) : nullptr;
        ASSERT_EQ(CopyRawPictureRect(&m_stream, &s, Allocator(), c.picture, c.src, c.dst), 1) << c.name;
        ASSERT_NE(s, nullptr);
        if (c.surfaceW == 0) {
            m_surfaces.push_back(s);
            EXPECT_EQ(s->Width(), c.dst.w) << c.name;
        }
        for (int y = 0; y < s->Height(); ++y) {
            for (int x = 0; x < s->Width(); ++x) {
                bool inside = x >= c.dst.x && x < c.dst.x + c.dst.w && y >= c.dst.y && y < c.dst.y + c.dst.h;
                // Each colour names its source position, so a shift in either direction is caught.
                // For "inner block", surface pixel (0, 0) comes from source (2, 1) and must be
                // 0xFF000201.
                uint32_t want =
                    inside ? 0xFF000000u | uint32_t(c.src.x + x - c.dst.x) << 8 | uint32_t(c.src.y + y - c.dst.y) : 0u;
                EXPECT_EQ(At(s, x, y), want) << c.name << " at " << x << ", " << y;
            }
        }
    }
}

TEST_F(RawPictureTest, RefusesWhatItCannotRead)
{
    MakePicture(4, 4);
    CQorvuSurface* none = nullptr;
    // Two refusals with an empty holder: no stream to read, then no allocator to make the surface
    // with. Neither may leave a surface behind.
    EXPECT_EQ(CopyRawPictureRect(nullptr, &none, Allocator(), {4, 4}, {0, 0, 4, 4}, {0, 0, 4, 4}), 0);
    EXPECT_EQ(CopyRawPictureRect(&m_stream, &none, nullptr, {4, 4}, {0, 0, 4, 4}, {0, 0, 4, 4}), 0);
    EXPECT_EQ(none, nullptr);
    // A picture shorter than its size: a failure, with the rows that were there kept.
    CQorvuSurface* s = Surface(4, 8);
    EXPECT_EQ(CopyRawPictureRect(&m_stream, &s, nullptr, {4, 8}, {0, 0, 4, 8}, {0, 0, 4, 8}), 0);
    // The stream holds 16 pixels, four rows of the eight asked for. Row 3 is the last that was
    // read, and row 4 keeps the 0 the surface started with.
    EXPECT_EQ(At(s, 3, 3), 0xFF000303u);
    EXPECT_EQ(At(s, 0, 4), 0u);
    CQorvuSurface* tiles = nullptr;
    EXPECT_EQ(LoadRawPictureTiles(1, 2, &tiles, 4, 4), 0) << "an empty holder";
    EXPECT_EQ(LoadRawPictureTiles(2, 1, &s, 4, 4), 0);
    EXPECT_EQ(LoadRawPictureTiles(1, 2, &s, 0, 4), 0);
}

// Text drawn into a sprite compared with the same text laid out by a text area at the expected pen.
class SpriteTextTest : public ImageSetTest {
protected:
    void SetUp() override
    {
        ImageSetTest::SetUp();
        // A font whose 'A' is a full 10 x 20 block: only the pen position decides the picture.
        const int count = 1;
        m_font.assign(GlyphFontImageSize(count), 0);
        m_font[0] = count;
        const uint8_t codes[] = {0x82, 0xA0};
        std::memcpy(&m_font[4], codes, sizeof(codes));
        // Glyphs lie in character order from the space (32) on, at 100 bytes each. 'A' is number
        // 33, so it starts 3300 bytes into the area. For 10 x 20 pixels, 100 bytes are 4 bits a
        // pixel, and 0xFF makes all of them full.
        size_t glyph = GlyphAreaOffset(count, 0, false) + size_t('A' - 32) * 100;
        std::memset(&m_font[glyph], 0xFF, 100);
        ASSERT_TRUE(SetGlyphFontImage(m_font.data(), m_font.size()));
        CreateGlyphWorkSurfaces(Allocator());
    }
    void TearDown() override
    {
        // The work surfaces were made with the fixture's allocator, so they are released before
        // the base class takes its own things down.
        ReleaseGlyphWorkSurfaces();
        ResetGlyphFontState();
        ImageSetTest::TearDown();
    }
    // The text laid out by a text area with its pen at (x, y) of area.
    CQorvuSurface* Expected(int w, int h, const char* text, int style, TextPoint pen, const Rect& area)
    {
        CQorvuSurface* s = Surface(w, h);
        CTextArea a(s);
        a.m_area = area;
        // The style is applied first, since the lines after it override parts of what it sets.
        ApplyTextStyle(style, &a);
        a.m_defaultColorId = style;
        a.m_style = 0; // the sprite text's effects replace the style's own
        a.SetFontSize(0);
        // The pen is in surface coordinates, not relative to the area: callers with an area at
        // (10, 4) add that offset themselves.
        a.m_pen = pen;
        a.DrawString(text);
        return s;
    }
    void ExpectSame(const CQorvuSurface* got, const CQorvuSurface* want, const char* name)
    {
        int bad = 0;
        for (int y = 0; y < got->Height(); ++y) {
            for (int x = 0; x < got->Width(); ++x) {
                // Only the extent of the first surface is walked, so the second must be at least
                // as large. Up to three differences are reported.
                if (At(got, x, y) != At(want, x, y) && bad++ < 3) {
                    ADD_FAILURE() << name << " differs at " << x << ", " << y;
                }
            }
        }
    }
    std::vector<uint8_t> m_font;
};

TEST_F(SpriteTextTest, SpecAnchorsByAlignment)
{
    struct Case {
        const char* name;
        int alignment, w, h;
        TextPoint pen; // "AA" is 20 pixels wide
    };
    const Case cases[] = {
        {"left", 0, 100, 30, {0, 0}},         {"centred", 2, 100, 30, {40, 5}}, // anchor (50, 5)
        {"centred low", 2, 100, 19, {40, 0}},                                   // (19 - 20) / 2 truncates to 0
        {"right", 1, 100, 30, {80, 0}},       {"other", 7, 100, 30, {0, 0}},
    };
    for (const Case& c : cases) {
        // The surface starts out white while the expected one starts at 0, so the comparison also
        // fails if the surface is not cleared before the text is drawn.
        CQorvuSurface* s = Surface(c.w, c.h, 0xFFFFFFFF);
        CQorvuSprite sprite;
        sprite.SetSurface(s);
        SpriteTextSpec spec{"AA", c.alignment, 5, 0};
        DrawSpriteText(spec, &sprite);
        ExpectSame(s, Expected(c.w, c.h, "AA", 5, c.pen, Rect{0, 0, c.w, c.h}), c.name);
    }
}

TEST_F(SpriteTextTest, TextInRectAndNumbers)
{
    CQorvuSurface* s = Surface(100, 40, 0xFFFFFFFF);
    CQorvuSprite sprite;
    sprite.SetSurface(s);
    // Centred in {10, 4, 60, 30}: anchor (30, 5) inside the rect.
    DrawSpriteTextInRect(&sprite, SpriteTextSpec{"AA", 2, 19, 0}, Rect{10, 4, 60, 30});
    // The anchor's x 30 less half the text width of 20, plus the rect's 10, gives 30, and y is 5 +
    // 4 = 9. Outside the rect the white must be gone as well, so the whole surface is cleared and
    // not just the rect.
    ExpectSame(s, Expected(100, 40, "AA", 19, {30, 9}, Rect{10, 4, 60, 30}), "in rect");

    DrawPlainTextInRect("A", &sprite, Rect{5, 6, 50, 30});
    ExpectSame(s, Expected(100, 40, "A", 0, {5, 6}, Rect{5, 6, 50, 30}), "plain");

    // A number is its decimal text; the sprite text's own text is replaced.
    DrawSpriteNumber(-12, &sprite, SpriteTextSpec{"AA", 1, 19, 0});
    // Right alignment puts the pen at 100 - 30 = 70, for three characters of 10 pixels.
    ExpectSame(s, Expected(100, 40, "-12", 19, {70, 0}, Rect{0, 0, 100, 40}), "number");

    // No text: the surface is still cleared.
    DrawSpriteText(SpriteTextSpec{}, &sprite);
    EXPECT_EQ(At(s, 0, 0), 0u);
    // A sprite without a surface is left alone.
    CQorvuSprite bare;
    // These two calls have no result to compare. Returning without touching a missing surface or
    // sprite is the check.
    DrawSpriteText(SpriteTextSpec{"AA", 0, 0, 0}, &bare);
    DrawSpriteText(SpriteTextSpec{"AA", 0, 0, 0}, nullptr);
}

TEST_F(SpriteTextTest, SpacingAndKeptContent)
{
    CQorvuSurface* s = Surface(100, 30);
    CQorvuSprite sprite;
    sprite.SetSurface(s);
    DrawSpriteTextSpaced(&sprite, SpriteTextSpec{"AA", 0, 19, 0}, 3, 0);
    CQorvuSurface* want = Surface(100, 30);
    CTextArea a(want);
    ApplyTextStyle(19, &a);
    a.m_defaultColorId = 19;
    a.m_style = 0;
    // The gaps are set after the style, so that the style cannot replace them.
    a.m_gapX = 3;
    a.m_gapY = 0;
    a.DrawString("AA");
    ExpectSame(s, want, "spaced");

    // Without clearing first, what the surface held stays beside the text.
    CQorvuSurface* kept = Surface(100, 30);
    kept->FillRect(Rect{90, 0, 10, 30}, 0, 0xFF00FF00);
    // The last argument chooses whether the surface is cleared first. The probe at x 95 lies in
    // the green band from 90 to 99, away from the text, so it changes only through clearing.
    DrawTextSpecOnSurface(kept, SpriteTextSpec{"A", 0, 19, 0}, 0);
    EXPECT_EQ(At(kept, 95, 10), 0xFF00FF00u);
    DrawTextSpecOnSurface(kept, SpriteTextSpec{"A", 0, 19, 0}, 1);
    EXPECT_EQ(At(kept, 95, 10), 0u);
}

class ScreenPictureTest : public DisplayTest {
protected:
    void TearDown() override
    {
        // A newly installed port has no handlers, so a fade handler set by one test cannot run in
        // a later one.
        InstallScriptedUiPort();
        DisplayTest::TearDown();
    }
};

TEST_F(ScreenPictureTest, WidePicturesNarrowToTheScreen)
{
    Rect src;
    Rect dst;
    FitWidePictureToScreen(&src, &dst); // no display: the picture's own size
    EXPECT_EQ(dst.w, 1280);
    CQorvuDisplayManager* display = MakeDisplay();
    ASSERT_NE(display, nullptr);
    struct Case {
        int screenW;
        Rect dst;
    };
    // Pictures are narrowed to the screen but never enlarged: 1920 still gives 1280. The screen
    // height plays no part, as 960 rows are kept on a 768-high screen. For 1024 the height is 765,
    // where the plain ratio would give 768, so keep it as a literal and do not compute it.
    for (const Case& c : {Case{1024, {0, 0, 1024, 765}}, Case{1280, {0, 0, 1280, 960}}, Case{1920, {0, 0, 1280, 960}},
                          Case{800, {0, 0, 800, 600}}}) {
        display->SetScreenSize(c.screenW, 768);
        FitWidePictureToScreen(&src, &dst);
        EXPECT_EQ(src.w, 1280);
        EXPECT_EQ(src.h, 960);
        EXPECT_EQ(dst.w, c.dst.w) << c.screenW;
        EXPECT_EQ(dst.h, c.dst.h) << c.screenW;
    }
}

TEST_F(ScreenPictureTest, AnnouncementFadesOutALinkedSpriteFirst)
{
    ASSERT_NE(MakeDisplay(), nullptr);
    // The handler below captures nothing and reaches these two because they are static. Statics
    // keep their values between runs in one process, hence the reset that follows.
    static CQorvuSprite* s_faded;
    static int s_fades;
    s_faded = nullptr;
    s_fades = 0;
    ScriptedUi().fadeOut = [](CQorvuSprite* sprite) {
        s_faded = sprite;
        ++s_fades;
    };
    CQorvuSprite sprite;
    FadeInAnnouncementPicture(0, &sprite);
    EXPECT_EQ(s_fades, 0) << "an unlinked sprite has nothing to fade";
    ASSERT_EQ(AddSpriteToTopScreen(&sprite), 1);
    // Number 9 has no announcement resource, as the lookup gives -1, yet the linked sprite must
    // still be faded out. The old picture goes even when no new one follows.
    FadeInAnnouncementPicture(9, &sprite);
    EXPECT_EQ(s_faded, &sprite);
    EXPECT_EQ(s_fades, 1);

    // Without the service the sprite is unlinked at once.
    InstallScriptedUiPort();
    FadeInAnnouncementPicture(9, &sprite);
    // The sprite is a local object, so it has to be off the screen's list before the test ends,
    // and this check confirms that it is.
    EXPECT_EQ(sprite.GetManager(), nullptr);
}

TEST_F(ScreenPictureTest, EventPictureMakesItsTargetAtTheDestinationSize)
{
    static int tag;
    auto* allocator = reinterpret_cast<ovgl::IMemoryAllocator*>(&tag);
    CQorvuDisplayManager* display = MakeDisplay();
    display->SetScreenSize(1024, 768);
    CQorvuSurface* holder = nullptr;
    EXPECT_EQ(DrawEventPicture(nullptr, 3, &holder), 0);
    // The number 161 is past the last picture. Like the missing allocator above, it must fail
    // without filling the holder.
    EXPECT_EQ(DrawEventPicture(allocator, 161, &holder), 0);
    EXPECT_EQ(holder, nullptr);
    // Picture 70 is in the 1280 x 960 class, so on a 1024-wide screen the surface is made at the
    // narrowed size of 1024 x 765.
    EXPECT_EQ(DrawEventPicture(allocator, 70, &holder), 1);
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->Width(), 1024);
    EXPECT_EQ(holder->Height(), 765);
    // This surface is not in a fixture's list, so the test deletes it itself.
    DeleteSurface(holder);
}

} // namespace
