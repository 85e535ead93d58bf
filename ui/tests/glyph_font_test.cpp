#include "ui/text/glyph_font.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

#include <gtest/gtest.h>

#include "host/process.h"
#include "ui/tests/display_fixture.h"

namespace {

namespace fs = std::filesystem;

// A font file beside the test program, where the program folder is; removed again at the end.
class GlyphFontFileTest : public DisplayTest {
protected:
    void TearDown() override
    {
        ResetGlyphFontState();
        std::error_code ec;
        fs::remove(FontPath(), ec);
        DisplayTest::TearDown();
    }
    static fs::path FontPath() { return fs::path(host::ExecutablePath()).parent_path() / "font" / "F_FONTJ.qvu"; }
    static void WriteFont(const std::vector<uint8_t>& bytes)
    {
        fs::create_directories(FontPath().parent_path());
        std::ofstream(FontPath(), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    // Two two-byte glyphs; every byte of the image carries its offset's low bits.
    static std::vector<uint8_t> TwoGlyphFont()
    {
        std::vector<uint8_t> image(GlyphFontImageSize(2));
        for (size_t i = 0; i < image.size(); ++i) {
            image[i] = uint8_t(i * 7);
        }
        const uint8_t head[] = {2, 0, 0, 0, 0x88, 0x9F, 0x88, 0xA0}; // N = 2, codes 889F, 88A0
        std::copy(std::begin(head), std::end(head), image.begin());
        return image;
    }
};

} // namespace

// The read runs on while start-up goes on; the first look at the font state waits for it and
// finds the image selected, or, for a short or missing file, every glyph empty.
TEST_F(GlyphFontFileTest, TheFontReadEndsBeforeTheStateIsSeen)
{
    const std::vector<uint8_t> font = TwoGlyphFont();
    WriteFont(font);
    ASSERT_EQ(LoadGlyphFont(), 1);
    const GlyphFontState* state = GetGlyphFontState();
    ASSERT_NE(state->image, nullptr);
    EXPECT_EQ(state->count, 2);
    EXPECT_EQ(state->sizeKind, 0);
    ASSERT_EQ(state->imageSize, font.size());
    EXPECT_TRUE(std::equal(font.begin(), font.end(), state->image));
    int cells = 0;
    const uint16_t second = 0xA088; // 88A0 as the code word holds it, lead byte low
    EXPECT_EQ(LookupGlyph(state, second, &cells), state->fullBase + 20 * 20 / 2);
    EXPECT_EQ(cells, 2);

    std::vector<uint8_t> shortFont(font.begin(), font.end() - 1);
    WriteFont(shortFont);
    LoadGlyphFont();
    EXPECT_EQ(GetGlyphFontState()->image, nullptr) << "shorter than its glyph count says";

    std::error_code ec;
    fs::remove(FontPath(), ec);
    EXPECT_EQ(LoadGlyphFont(), 0);
    EXPECT_EQ(GetGlyphFontState()->image, nullptr);
    EXPECT_EQ(LookupGlyph(GetGlyphFontState(), second, &cells)[0], 0) << "the empty glyph";
}

// A reset while the read runs waits for it: the image is never freed under the worker.
TEST_F(GlyphFontFileTest, AResetWaitsForTheReadStillRunning)
{
    WriteFont(TwoGlyphFont());
    ASSERT_EQ(LoadGlyphFont(), 1);
    ResetGlyphFontState();
    EXPECT_EQ(GetGlyphFontState()->image, nullptr);
    ASSERT_EQ(LoadGlyphFont(), 1);
    ASSERT_EQ(LoadGlyphFont(), 1); // a second load while the first runs
    EXPECT_EQ(GetGlyphFontState()->count, 2);
}
