/*
 * Checks which parts CParamView2 builds from a style and what its text setters leave in their
 * surfaces. The fixture brings up a display and loads a real glyph font first, because the text
 * checks look for non-zero pixels and would have nothing to find without glyphs. Each test then
 * creates a view, sets texts on it, inspects the part arrays directly and ends with ReleaseSprite.
 */
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "blit/surface.h"
#include "ovgl/system.h"
#include "ui/sprite/sprite.h"
#include "ui/tests/display_fixture.h"
#include "ui/text/glyph_font.h"
#include "ui/view/display_manager.h"
#include "ui/widget/param_view.h"
#include "world/list_column_def.h"

namespace {

class ParamViewTest : public DisplayTest {
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        ASSERT_NE(MakeDisplay(), nullptr);
        // The default data's font, so texts leave pixels.
        std::ifstream in(std::string(QV_DATA_DIR) + "/font/F_FONTJ.qvu", std::ios::binary);
        // The stream buffer iterators copy raw bytes without skipping whitespace. If the file
        // can't be opened, m_font ends up empty.
        m_font.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        ASSERT_TRUE(SetGlyphFontImage(m_font.data(), m_font.size())) << "build the data set first";
    }
    // Undoes SetUp in reverse: the font state is reset while the display and the bytes in m_font
    // still exist.
    void TearDown() override
    {
        ResetGlyphFontState();
        DisplayTest::TearDown();
    }
    std::vector<uint8_t> m_font;
    // Whether a part's surface holds any drawn pixel.
    static bool Drawn(const CQorvuSurface* s)
    {
        for (int y = 0; y < s->Height(); ++y) {
            for (int x = 0; x < s->Width(); ++x) {
                if (s->Pixels()[y * s->Pitch() + x] != 0) {
                    return true;
                }
            }
        }
        return false;
    }
};

TEST_F(ParamViewTest, TheStyleDecidesWhichPartsExist)
{
    // valueWidth is compared only when value is true and arrowX only when arrow is true, so the
    // zeros elsewhere are fillers.
    struct Case {
        ParamViewStyle style;
        bool label, value, arrow;
        int32_t valueWidth, arrowX;
    };
    const Case cases[] = {
        {{10, 80, 2, 110, 270, 2, 2}, true, true, false, 270, 0},
        {{0, 0, 2, 0, 0, 2, 4}, false, false, false, 0, 0},      // the background alone
        {{10, 80, 2, 110, 61, 1, 1}, true, true, true, 20, 130}, // half (61 - 20) / 2 = 20
    };
    for (const Case& c : cases) {
        CParamView2 view;
        view.Create(Rect{0, 0, 420, 36}, nullptr, 1, 10, c.style, nullptr);
        EXPECT_NE(view.m_partSprite[CParamView2::kBackground], nullptr);
        EXPECT_EQ(view.m_partSprite[CParamView2::kLabel] != nullptr, c.label);
        EXPECT_EQ(view.m_partSprite[CParamView2::kValue] != nullptr, c.value);
        EXPECT_EQ(view.m_partSprite[CParamView2::kArrowPart] != nullptr, c.arrow);
        if (c.value) {
            EXPECT_EQ(view.m_partWidth[CParamView2::kValue], c.valueWidth);
        }
        if (c.arrow) {
            EXPECT_EQ(view.m_partX[CParamView2::kArrowPart], c.arrowX);
            // The odd width of 61 exercises the rounding: 41 / 2 truncates to 20, the arrow starts
            // at 110 + 20 = 130, and the part after it is 20 wide too.
            EXPECT_EQ(view.m_partWidth[CParamView2::kValueAfter], 20);
        }
        EXPECT_EQ(view.m_textY, (c.style.flags & ParamViewFlags::kSlim) != 0 ? 5 : 8);
        view.SetValueText("12"); // a missing part is left alone
        view.ReleaseSprite();
    }
}

TEST_F(ParamViewTest, TextsColumnsAndBounds)
{
    CParamView2 view;
    view.Create(Rect{0, 0, 420, 36}, nullptr, 1, 10, ParamViewStyle{10, 80, 2, 110, 270, 2, 0x10}, nullptr);
    EXPECT_EQ(view.m_partTextColor[CParamView2::kLabel], 6);
    view.SetValueText("+12");
    EXPECT_TRUE(Drawn(view.m_partSurface[CParamView2::kValue]));
    view.SetValueText(nullptr);
    EXPECT_FALSE(Drawn(view.m_partSurface[CParamView2::kValue])) << "a null text clears the part";

    // From a list column: its title as the label, its text for the object as the value.
    struct Obj {
        const char* text;
    };
    ListColumnDef column;
    column.title = "統率";
    // The object arrives as an untyped pointer, so the cast holds only while SetValueFormatted is
    // given an Obj.
    column.getText = [](const void* o) { return static_cast<const Obj*>(o)->text; };
    const Obj obj{"85"};
    view.SetLabelText(nullptr);
    view.SetLabelFromRecord(&column);
    EXPECT_TRUE(Drawn(view.m_partSurface[CParamView2::kLabel]));
    view.SetValueFormatted(&column, &obj);
    EXPECT_TRUE(Drawn(view.m_partSurface[CParamView2::kValue]));
    view.SetValueFormatted(nullptr, &obj); // no record: the value stays
    EXPECT_TRUE(Drawn(view.m_partSurface[CParamView2::kValue]));
    // A null column left "85" in place, whereas a column that has no getText must erase it.
    column.getText = nullptr;
    view.SetValueFormatted(&column, &obj);
    EXPECT_FALSE(Drawn(view.m_partSurface[CParamView2::kValue])) << "a column without text clears it";

    // The specs run from x 200 to 360. A count of 17 is refused as a whole rather than cut down,
    // and the later call with 2 must still work on the same view.
    ParamColumnSpec specs[17] = {};
    for (int i = 0; i < 17; ++i) {
        specs[i] = ParamColumnSpec{200 + 10 * i, 10, 1, 0};
    }
    view.CreateColumns(specs, 17);
    EXPECT_EQ(view.m_partSprite[CParamView2::kFirstColumn], nullptr) << "17 columns make none";
    view.CreateColumns(specs, 2);
    EXPECT_NE(view.m_partSprite[CParamView2::kFirstColumn + 1], nullptr);
    // Both indexes lie outside the two columns just made and must be harmless; the valid write to
    // column 1 follows them.
    view.SetColumnText(16, "x");
    view.SetColumnText(-1, "x");
    view.SetColumnInt(1, 7);
    EXPECT_TRUE(Drawn(view.m_partSurface[CParamView2::kFirstColumn + 1]));

    // Printing uses the creation place even after a move.
    view.Move(FieldPoint{300, 300});
    // The target starts at zero, so any pixel found comes from the view. It is 36 rows high, so
    // drawing at the moved y of 300 would miss it and fail the check.
    CQorvuSurface* target = SolidSurface(420, 36, 0);
    view.RenderTo(target, BlitOp::Blend, FieldPoint{0, 0});
    EXPECT_TRUE(Drawn(target));
    view.ReleaseSprite();
    EXPECT_EQ(view.m_partSurface[CParamView2::kValue], nullptr);
}

// A value too long for its cell: a view two lines high wraps it from the left onto the second line;
// a one-line view keeps it on its one line (what does not fit is cut).
TEST_F(ParamViewTest, ALongValueWrapsOnlyWhereTheViewHasRoomForTwoLines)
{
    // Scans rows from top up to but not including bottom, stopping at the surface height, so a
    // band may reach past a short view.
    const auto rowsDrawn = [](const CQorvuSurface* s, int top, int bottom) {
        for (int y = top; y < bottom && y < s->Height(); ++y) {
            for (int x = 0; x < s->Width(); ++x) {
                if (s->Pixels()[y * s->Pitch() + x] != 0) {
                    return true;
                }
            }
        }
        return false;
    };
    // 30 full-width characters: 600 pixels in a 200-pixel value cell.
    std::string longText;
    for (int i = 0; i < 30; ++i) {
        longText += "\x8a\xbf"; // 漢
    }
    // At 20 pixels a character, the 200-pixel cell takes 10 per line, so the 30 characters
    // overflow even two lines.
    const ParamViewStyle style{8, 110, 0, 120, 200, 1, 0};
    for (const int32_t h : {36, 56}) {
        SCOPED_TRACE(h);
        CParamView2 view;
        view.Create(Rect{0, 0, 330, h}, nullptr, 1, 10, style, nullptr);
        // Fetched once and read after both SetValueText calls, so the test relies on the text
        // being redrawn into the same surface.
        const CQorvuSurface* value = view.m_partSurface[CParamView2::kValue];
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->Height(), h);
        view.SetValueText(longText.c_str());
        EXPECT_TRUE(rowsDrawn(value, 0, 30)) << "the first line";
        EXPECT_EQ(rowsDrawn(value, 32, h), h > 36) << "the second line only in the taller view";
        // A short value keeps its alignment on the first line.
        view.SetValueText("\x8a\xbf");
        // In the 56-pixel view this also shows that the wrapped line was erased, not just drawn
        // over on the first line.
        EXPECT_FALSE(rowsDrawn(value, 32, h));
        view.ReleaseSprite();
    }
}

} // namespace
