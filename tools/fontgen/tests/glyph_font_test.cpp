/*
 * Checks the code list, the image layout, the lookup and the drawn glyphs against a real system
 * font. The fixture renders the image once for the whole suite, and its helpers cut single glyphs
 * out of that shared image with the same offsets the renderer uses. Tests on the fixture are
 * skipped when the font is not installed; the plain TEST cases run without it, though they still
 * need the system's CP932 table.
 */
#include "tools/fontgen/glyph_font.h"

#include <algorithm>
#include <filesystem>

#include <gtest/gtest.h>

namespace {

using namespace qvtool;

constexpr char kSystemFont[] = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";

class GlyphFontTest : public testing::Test {
protected:
    // Rendering all three sizes is the slow part, so it happens once and the tests only read the
    // result. A failure is stored here and reported by SetUp for each test.
    static void SetUpTestSuite()
    {
        if (std::filesystem::exists(kSystemFont)) {
            std::string error;
            s_rendered = RenderGlyphFont(kSystemFont, s_image, error);
            s_error = error;
        }
    }

    void SetUp() override
    {
        if (!std::filesystem::exists(kSystemFont)) {
            GTEST_SKIP() << "fonts-ipafont-gothic is not installed";
        }
        // A fatal failure in SetUp keeps the test body from running, so no test indexes into an
        // image that was not rendered.
        ASSERT_TRUE(s_rendered) << s_error;
    }

    // Finds the glyph through the image's own code table, so lookup and drawing order are tested
    // together. An absent code gives an empty span; size is an index into kGlyphSizes, not a pixel
    // height.
    static std::span<const uint8_t> FullGlyph(int size, uint16_t code)
    {
        const int index = FindFullGlyphIndex(s_image, code);
        if (index < 0) {
            return {};
        }
        const GlyphSizeLayout& s = kGlyphSizes[size];
        return std::span<const uint8_t>(s_image).subspan(s.fullOffset + size_t(index) * FullGlyphBytes(s.height),
                                                         FullGlyphBytes(s.height));
    }

    static std::span<const uint8_t> HalfGlyph(int size, uint8_t byte)
    {
        // Inverse of HalfGlyphByte: 0x20 gives 0, and 0xA0 gives 0x60 = 96, directly after 0x7F at
        // 95. Bytes 0x80-0x9F have no glyph and must not be passed.
        const int index = byte >= 0xA0 ? byte - 0x40 : byte - 0x20;
        const GlyphSizeLayout& s = kGlyphSizes[size];
        return std::span<const uint8_t>(s_image).subspan(s.halfOffset + size_t(index) * HalfGlyphBytes(s.height),
                                                         HalfGlyphBytes(s.height));
    }

    // Counts bytes, each holding two pixels, so the result tells whether there is ink but is not a
    // pixel count.
    static int Inked(std::span<const uint8_t> glyph)
    {
        return int(std::count_if(glyph.begin(), glyph.end(), [](uint8_t b) { return b != 0; }));
    }

    static inline std::vector<uint8_t> s_image;
    static inline bool s_rendered = false;
    static inline std::string s_error;
};

TEST(GlyphFontCodesTest, HoldsTheCharacterSetInAscendingOrder)
{
    std::string error;
    const std::vector<uint16_t> codes = GlyphFontCodes(error);
    ASSERT_EQ(codes.size(), size_t(kFullWidthGlyphCount)) << error;
    EXPECT_TRUE(std::is_sorted(codes.begin(), codes.end()));
    // On a sorted list, no equal neighbours means no duplicates at all, so the codes are strictly
    // ascending.
    EXPECT_EQ(std::adjacent_find(codes.begin(), codes.end()), codes.end());
    struct Expect {
        uint16_t code;
        bool present;
    };
    constexpr Expect kCases[] = {
        {0x8140, true},                   // ideographic space, the first code
        {0x82A0, true},                   // hiragana a
        {0x8151, true},                   // full-width low line, the underline glyph
        {0x889F, true},                   // first kanji
        {0xEAA4, true},                   // last kanji of the base set
        {0x8740, true},                   // circled digits
        {0xFA40, true},                   // extension block
        {0xF040, true},                   // own symbols
        {0xF0AC, true},  {0xF0AD, false}, // the rest of the user-defined area
        {0x8540, false},                  // unassigned row
        {0x817F, false},                  // 0x7F is never a trail byte
    };
    // The binary search is valid because the order was checked above.
    for (const Expect& c : kCases) {
        EXPECT_EQ(std::binary_search(codes.begin(), codes.end(), c.code), c.present) << std::hex << c.code;
    }
    EXPECT_EQ(codes.front(), 0x8140);
}

TEST_F(GlyphFontTest, ImageHasTheFixedSizeAndCodeTable)
{
    // Fatal on a wrong size, since the lines below index into the image.
    ASSERT_EQ(s_image.size(), size_t(kGlyphFontBytes));
    // The count is stored low byte first, unlike the codes after it.
    EXPECT_EQ(s_image[0] | s_image[1] << 8 | s_image[2] << 16 | s_image[3] << 24, kFullWidthGlyphCount);
    // Lead byte first: the ideographic space 0x8140 opens the table.
    EXPECT_EQ(s_image[4], 0x81);
    EXPECT_EQ(s_image[5], 0x40);
    // The areas follow each other without gaps.
    for (int size = 0; size < 3; ++size) {
        const GlyphSizeLayout& s = kGlyphSizes[size];
        EXPECT_EQ(s.fullOffset, s.halfOffset + kHalfWidthGlyphCount * HalfGlyphBytes(s.height));
        const uint32_t end = s.fullOffset + kFullWidthGlyphCount * FullGlyphBytes(s.height);
        // Each size ends where the next begins, and the last ends at the image size: 4073532 +
        // 7832 x 2048 = 20113468.
        EXPECT_EQ(end, size < 2 ? kGlyphSizes[size + 1].halfOffset : kGlyphFontBytes);
    }
    EXPECT_EQ(kGlyphSizes[0].halfOffset, kGlyphCodeTableOffset + 2 * kFullWidthGlyphCount);
}

TEST_F(GlyphFontTest, LooksUpGlyphsByCodeFromEitherHalfOfTheTable)
{
    const std::vector<uint16_t> all = {0x8140, 0x82A0, 0x889F, 0x9F40, 0xE040, 0xEAA4, 0xFC4B};
    std::string error;
    const std::vector<uint16_t> codes = GlyphFontCodes(error);
    for (uint16_t code : all) {
        const int index = FindFullGlyphIndex(s_image, code);
        ASSERT_GE(index, 0) << std::hex << code;
        // Comparing with the separately built list proves that the index is the right one, not
        // merely that something was found.
        EXPECT_EQ(codes[size_t(index)], code);
    }
    // The first code lies in a gap of the table and the second beyond its end, so both scans run
    // out without a match.
    EXPECT_EQ(FindFullGlyphIndex(s_image, 0x8540), -1);
    EXPECT_EQ(FindFullGlyphIndex(s_image, 0xFCFC), -1);
}

TEST_F(GlyphFontTest, DrawsCharactersAndLeavesSpacesBlankInEverySize)
{
    for (int size = 0; size < 3; ++size) {
        EXPECT_GT(Inked(FullGlyph(size, 0x82A0)), 0) << "hiragana a, size " << size;
        EXPECT_GT(Inked(FullGlyph(size, 0x8E9A)), 0) << "a kanji, size " << size;
        EXPECT_EQ(Inked(FullGlyph(size, 0x8140)), 0) << "ideographic space, size " << size;
        // The user-defined codes carry Unicode value 0, so their cells exist but keep the zero
        // fill.
        EXPECT_EQ(Inked(FullGlyph(size, 0xF040)), 0) << "own symbol, size " << size;
        EXPECT_GT(Inked(HalfGlyph(size, 'A')), 0) << size;
        EXPECT_EQ(Inked(HalfGlyph(size, ' ')), 0) << size;
        // The half-width cases cover each route through HalfGlyphUnicode: 0xB1 is converted by
        // iconv, 0xE0 comes from the squeezed katakana table and 0xA0 is forced blank.
        EXPECT_GT(Inked(HalfGlyph(size, 0xB1)), 0) << "narrow katakana a, size " << size;
        EXPECT_GT(Inked(HalfGlyph(size, 0xE0)), 0) << "narrow voiced ka, size " << size;
        EXPECT_EQ(Inked(HalfGlyph(size, 0xA0)), 0) << size;
    }
}

TEST_F(GlyphFontTest, UnderlineGlyphsSitInTheLowerPartOfTheCell)
{
    // The low line must be drawn near the bottom, or underlines would strike through the text.
    const GlyphSizeLayout& s = kGlyphSizes[1];
    const std::span<const uint8_t> line = FullGlyph(1, 0x8151);
    // Two pixels per byte make 12 bytes per row at height 24.
    const int rowBytes = s.height / 2;
    // Stays -1 when no row has ink, which then fails the final check as well.
    int firstInkedRow = -1;
    for (int row = 0; row < s.height && firstInkedRow < 0; ++row) {
        for (int b = 0; b < rowBytes; ++b) {
            if (line[size_t(row * rowBytes + b)] != 0) {
                firstInkedRow = row;
                break;
            }
        }
    }
    // For height 24 the first ink must be at row 16 or lower.
    EXPECT_GE(firstInkedRow, s.height * 2 / 3);
}

// Needs no installed font, but the code list is built before the file is opened, so the CP932
// table must be present for the message to name the font.
TEST(GlyphFontMissingTest, MissingFontFileFailsNamingIt)
{
    std::vector<uint8_t> image;
    std::string error;
    EXPECT_FALSE(RenderGlyphFont("/nonexistent/ipag.ttf", image, error));
    EXPECT_NE(error.find("/nonexistent/ipag.ttf"), std::string::npos) << error;
    EXPECT_NE(error.find("missing"), std::string::npos) << error;
}

} // namespace
