#include "ui/text/text_area.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ui/text/glyph_font.h"

namespace {

struct Drawn {
    int x, y;
    uint16_t code;
};

// Records what the layout draws and which colours it applies, without a surface.
class CRecordingArea : public CTextArea {
public:
    CRecordingArea(int cellsWide, int linesHigh)
    {
        m_area = {0, 0, cellsWide * 10, linesHigh * 20};
        m_gapY = 0;
    }
    void DrawChar(TextPoint p, uint16_t code) override { drawn.push_back({p.x, p.y, code}); }
    int ApplyColorId(int id) override
    {
        colors.push_back(id);
        return CTextArea::ApplyColorId(id);
    }
    std::vector<Drawn> drawn;
    std::vector<int> colors;
};

uint16_t Code(const char* ch)
{
    auto a = uint8_t(ch[0]);
    return ch[1] != '\0' ? uint16_t(a | uint8_t(ch[1]) << 8) : uint16_t(a << 8);
}

TEST(TextArea, ColourMarkupFollowsTheMarkupTable)
{
    struct Case {
        const char* text;
        std::vector<int> colors;
    };
    const Case cases[] = {
        {"\x1b[1xABC", {65}},           {"\x1b[1xA\x1b[0xB", {65, 30}}, // 0 returns to the area's default id
        {"\x1b[25xA\x1b[0xB", {}},                                      // after 25 the default is not applied
        {"\x1b[26xA\x1b[0xB", {68, 0}},                                 // after 26 the default becomes id 0
        {"\x1b[27xA\x1b[0xB", {67, 0}}, {"\x1b[37xA", {30}},            // 37 and above behave as 0
        {"\x1b[21x\x1b[22x", {69, 70}},
    };
    for (const Case& c : cases) {
        CRecordingArea area(20, 2);
        area.m_defaultColorId = 30;
        area.DrawString(c.text);
        EXPECT_EQ(area.colors, c.colors) << c.text;
    }
    CRecordingArea area(20, 2);
    area.DrawString("\x1b[1xAB");
    ASSERT_EQ(area.drawn.size(), 2u);
    EXPECT_EQ(area.m_colorA, 0xFFBCFEFFu); // id 65
    EXPECT_EQ(area.m_colorC, 0xFF253570u);
    EXPECT_EQ(area.m_style, 2u);
    EXPECT_EQ(area.drawn[1].x, 10);
}

TEST(TextArea, CountsAndMeasures)
{
    EXPECT_EQ(CountTextChars("\x1b[1xAB\x1b[0x"), 2);
    EXPECT_EQ(CountTextChars("\x1b[12xAB"), 2);
    EXPECT_EQ(CountTextChars(""), 0);
    EXPECT_EQ(CountTextChars(nullptr), 0);
    EXPECT_EQ(CountTextChars("漢字"), 4);
    EXPECT_EQ(CountTextChars("\x1bQA"), 2);                    // a lone ESC counts nothing, the byte after it one
    EXPECT_EQ(CountTextChars("\x1c[\x1cI00000012AB\x1c]"), 2); // links count nothing either

    int lines = 0;
    EXPECT_EQ(MeasureText("ab\r\ncde\rf", &lines, 80), 3);
    EXPECT_EQ(lines, 3);
    EXPECT_EQ(MeasureText("abcdefg", &lines, 3), 3);
    EXPECT_EQ(lines, 3);
    EXPECT_EQ(MeasureText("ab\n", &lines, 80), 2);
    EXPECT_EQ(lines, 1);
    Size size;
    MeasureTextSize("ab\ncde", &size, {10, 20}, 2, 4, 80);
    EXPECT_EQ(size.w, 3 * 12 - 2);
    EXPECT_EQ(size.h, 2 * 24 - 4);
    MeasureTextSize(nullptr, &size, {10, 20}, 2, 4, 80);
    EXPECT_EQ(size.w, 0);
}

TEST(TextArea, LineBreakTests)
{
    EXPECT_EQ(IsLineStartForbidden("」"), 1);
    EXPECT_EQ(IsLineStartForbidden("ー"), 1);
    EXPECT_EQ(IsLineStartForbidden("あ"), 0);
    EXPECT_EQ(IsLineStartForbidden(")"), 0); // one-byte characters are never held back
    EXPECT_EQ(IsLineStartForbidden(""), 1);
    EXPECT_EQ(IsLineStartForbidden("……"), 0); // a pair may begin a line
    EXPECT_EQ(IsLineStartForbidden("…あ"), 1);
    EXPECT_EQ(IsLineEndForbidden("「"), 1);
    EXPECT_EQ(IsLineEndForbidden("――"), 1); // a pair is not split
    EXPECT_EQ(IsLineEndForbidden("―あ"), 0);
    EXPECT_EQ(IsLineEndForbidden(""), 0);
}

TEST(TextArea, WrapsByTheLineBreakRules)
{
    {
        CRecordingArea area(10, 3);
        area.DrawString("abcdefghi」");
        ASSERT_EQ(area.drawn.size(), 10u);
        EXPECT_EQ(area.drawn[9].x, 90); // past the edge on the same line
        EXPECT_EQ(area.drawn[9].y, 0);
    }
    {
        CRecordingArea area(10, 3);
        area.DrawString("abcdefg「x");
        ASSERT_EQ(area.drawn.size(), 9u);
        EXPECT_EQ(area.drawn[7].code, Code("「"));
        EXPECT_EQ(area.drawn[7].x, 0); // not left alone at the end of a line
        EXPECT_EQ(area.drawn[7].y, 20);
    }
    {
        CRecordingArea area(10, 3);
        area.DrawString("あいうえおか");
        ASSERT_EQ(area.drawn.size(), 6u);
        EXPECT_EQ(area.drawn[5].x, 0);
        EXPECT_EQ(area.drawn[5].y, 20);
    }
    {
        // A character ending exactly at the edge goes down with a follower that may not start a line.
        struct Case {
            const char* text;
            int cellsWide;
            size_t pushed; // index of the first character on the second line
            int pushedX;
        };
        const Case cases[] = {
            {"あいうえお、か", 10, 4, 0},
            {"あいうえお\x1b[5x。", 10, 4, 0}, // markup between them changes nothing
            {"abcdefghij」", 10, 9, 0},
            {"あいうえおか", 10, 5, 0}, // an ordinary follower: only it moves
            {"あ、", 2, 1, 0},          // alone on its line: nothing to take along
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.text);
            CRecordingArea area(c.cellsWide, 3);
            area.DrawString(c.text);
            ASSERT_GT(area.drawn.size(), c.pushed);
            EXPECT_EQ(area.drawn[c.pushed - 1].y, 0);
            EXPECT_EQ(area.drawn[c.pushed].x, c.pushedX);
            EXPECT_EQ(area.drawn[c.pushed].y, 20);
        }
    }
    {
        CRecordingArea area(10, 3);
        area.m_alignment = 1;
        area.DrawString("あいうえお、");
        ASSERT_EQ(area.drawn.size(), 6u);
        EXPECT_EQ(area.drawn[4].y, 0); // aligned lines keep the plain rule
    }
    {
        CRecordingArea area(10, 3);
        area.m_wrap = 0;
        area.DrawString("あいうえおか");
        EXPECT_EQ(area.drawn[5].y, 20); // at the edge a line still breaks
    }
}

TEST(TextArea, AlignsAndStops)
{
    {
        CRecordingArea area(10, 3);
        area.m_alignment = 1;
        area.DrawString("ab\ncd");
        ASSERT_EQ(area.drawn.size(), 4u);
        EXPECT_EQ(area.drawn[2].x, 80); // the second line ends at the right edge
        EXPECT_EQ(area.drawn[3].x, 90);
    }
    {
        CRecordingArea area(10, 3);
        const char* text = "a\nb\nc\nd\ne";
        const char* rest = area.DrawString(text);
        EXPECT_EQ(area.drawn.size(), 3u);
        EXPECT_STREQ(rest, "d\ne"); // the rest for the caller to continue elsewhere
    }
    {
        CRecordingArea area(10, 3);
        area.m_area.w = 9;
        const char* text = "abc";
        EXPECT_EQ(area.DrawString(text), text);
        EXPECT_TRUE(area.drawn.empty());
        EXPECT_EQ(area.DrawString(nullptr), nullptr);
    }
    {
        CRecordingArea area(10, 3);
        area.DrawStringCentered("ab");
        EXPECT_EQ(area.drawn[0].x, 40);
    }
    {
        // A new rectangle takes the pen to its corner: the text starts there, not where it stood.
        CRecordingArea area(10, 3);
        area.DrawString("ab");
        EXPECT_EQ(area.SetRect(Rect{100, 30, 40, 20}), &area);
        area.drawn.clear();
        area.DrawString("cd");
        ASSERT_EQ(area.drawn.size(), 2u);
        EXPECT_EQ(area.drawn[0].x, 100);
        EXPECT_EQ(area.drawn[0].y, 30);
    }
    {
        CRecordingArea area(10, 3);
        area.DrawStringAligned(nullptr, 2, "abcd");
        EXPECT_EQ(area.drawn[0].x, 30);
        EXPECT_EQ(area.drawn[0].y, 20);
    }
    {
        CRecordingArea area(10, 3);
        const char* text = "ab\x82";
        const char* rest = area.DrawString(text);
        EXPECT_EQ(rest, text + 2); // ends before a cut character, never past the terminator
        EXPECT_EQ(area.drawn.size(), 2u);
    }
}

TEST(TextArea, AlternateGlyphModeAndVerticalWriting)
{
    {
        CRecordingArea area(20, 2);
        area.DrawString("\x1b[hカガ\x1b[zカ");
        ASSERT_EQ(area.drawn.size(), 3u);
        EXPECT_EQ(area.drawn[0].code, 0xB600);
        EXPECT_EQ(area.drawn[1].code, 0xE000);
        EXPECT_EQ(area.drawn[1].x, 10); // one cell each
        EXPECT_EQ(area.drawn[2].x, 20);
        EXPECT_EQ(area.drawn[2].code, Code("カ"));
    }
    {
        CRecordingArea area(4, 4);
        area.m_vertical = 1;
        area.m_gapY = 2;
        area.m_pen = {30, 0};
        area.DrawString("あいうえ");
        ASSERT_EQ(area.drawn.size(), 4u);
        EXPECT_EQ(area.drawn[1].y, 22);      // one cell height, not two
        EXPECT_EQ(area.drawn[3].x, 30 - 10); // the fourth goes on the next line, to the left
        EXPECT_EQ(area.drawn[3].y, 0);
    }
}

TEST(TextArea, LinkMarkupIsNotDrawn)
{
    CRecordingArea area(20, 2);
    area.DrawString("a\x1c[\x1cI00000012b\x1c]c");
    ASSERT_EQ(area.drawn.size(), 3u);
    EXPECT_EQ(area.drawn[1].code, 0x6200);
    EXPECT_EQ(area.drawn[1].x, 10);
    EXPECT_EQ(area.drawn[2].x, 20);
}

TEST(TextArea, FormattedDrawing)
{
    {
        CRecordingArea area(20, 2);
        area.m_area.x = 5;
        area.DrawFormatAt(10, 0, "%d%s", 42, "b");
        ASSERT_EQ(area.drawn.size(), 3u);
        EXPECT_EQ(area.drawn[0].x, 15);
        EXPECT_EQ(area.drawn[2].code, 0x6200);
    }
    const struct {
        int alignment;
        int firstX;
    } anchors[] = {{0, 100}, {1, 70}, {2, 85}, {3, 7}};
    for (const auto& a : anchors) {
        CRecordingArea area(20, 2);
        area.m_pen = {7, 0};
        area.DrawFormatAnchored(100, a.alignment, 0, "%s", "abc");
        ASSERT_EQ(area.drawn.size(), 3u);
        EXPECT_EQ(area.drawn[0].x, a.firstX) << "alignment " << a.alignment;
    }
    {
        CRecordingArea area(1000, 2);
        std::string big(1500, 'q');
        EXPECT_STREQ(area.DrawFormatAtSized(0, 0, 2000, "%s", big.c_str()), "");
        EXPECT_EQ(area.drawn.size(), 1500u);
    }
    {
        CRecordingArea area(1000, 2);
        area.DrawFormat("%s", std::string(1500, 'q').c_str());
        EXPECT_EQ(area.drawn.size(), 1023u); // cut to the buffer
    }
}

TEST(TextArea, TextStylesAndFontSizes)
{
    CTextArea area;
    EXPECT_EQ(ApplyTextStyle(83, &area), 0);
    EXPECT_EQ(area.m_colorA, 0xFFF8F8F8u); // untouched
    EXPECT_EQ(ApplyTextStyle(25, &area), 8);
    EXPECT_EQ(area.m_style, 1u); // kind 8: shadow
    EXPECT_EQ(area.m_colorC, 0xFFFFFFFFu);
    EXPECT_EQ(ApplyTextStyle(52, &area), 2);
    EXPECT_EQ(area.m_style, 6u);
    EXPECT_EQ(area.m_colorD, 0x54FFFF00u);
    EXPECT_EQ(ApplyTextStyle(62, &area), 4);
    EXPECT_EQ(area.m_style, 8u);
    EXPECT_EQ(area.m_colorB, 0u);
    area.SetFontSize(2);
    EXPECT_EQ(area.GetGlyphSize().w, 32);
    EXPECT_EQ(area.GetCellSize().h, 64);
    EXPECT_EQ(area.m_maskRowBytes, 8);
    area.SetFontSize(3);
    EXPECT_EQ(area.GetFontSize(), 2);
}

} // namespace
