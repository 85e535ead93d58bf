#include "ui/text/glyph_font.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/file.h"
#include "ui/tests/display_fixture.h"

namespace {

namespace fs = std::filesystem;

// A font file in a user folder of this test process alone: the program folder is shared with the
// other test processes that run at the same time.
class GlyphFontFileTest : public DisplayTest {
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        char tmpl[] = "/tmp/qvfontXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_dir = tmpl;
        const char* old = std::getenv("QORVU_DOCUMENTS");
        m_oldDocuments = old != nullptr ? old : "";
        setenv("QORVU_DOCUMENTS", m_dir.c_str(), 1);
    }
    void TearDown() override
    {
        ResetGlyphFontState();
        std::error_code ec;
        fs::remove_all(m_dir, ec);
        if (m_oldDocuments.empty()) {
            unsetenv("QORVU_DOCUMENTS");
        } else {
            setenv("QORVU_DOCUMENTS", m_oldDocuments.c_str(), 1);
        }
        DisplayTest::TearDown();
    }
    fs::path FontPath() const { return fs::path(m_dir) / "VarnikOstrel" / "Qorvu" / "F_FONTJ.qvu"; }
    static int Load() { return LoadGlyphFontFile("F_FONTJ.qvu", kFolderUser); }
    void WriteFont(const std::vector<uint8_t>& bytes) const
    {
        fs::create_directories(FontPath().parent_path());
        std::ofstream(FontPath(), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    std::string m_dir, m_oldDocuments;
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
    ASSERT_EQ(Load(), 1);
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
    Load();
    EXPECT_EQ(GetGlyphFontState()->image, nullptr) << "shorter than its glyph count says";

    std::error_code ec;
    fs::remove(FontPath(), ec);
    EXPECT_EQ(Load(), 0);
    EXPECT_EQ(GetGlyphFontState()->image, nullptr);
    EXPECT_EQ(LookupGlyph(GetGlyphFontState(), second, &cells)[0], 0) << "the empty glyph";
}

// A reset while the read runs waits for it: the image is never freed under the worker.
TEST_F(GlyphFontFileTest, AResetWaitsForTheReadStillRunning)
{
    WriteFont(TwoGlyphFont());
    ASSERT_EQ(Load(), 1);
    ResetGlyphFontState();
    EXPECT_EQ(GetGlyphFontState()->image, nullptr);
    ASSERT_EQ(Load(), 1);
    ASSERT_EQ(Load(), 1); // a second load while the first runs
    EXPECT_EQ(GetGlyphFontState()->count, 2);
}
