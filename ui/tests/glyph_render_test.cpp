#include "ui/text/glyph_render.h"

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "blit/surface.h"
#include "ui/text/glyph_font.h"
#include "ui/text/text_area.h"

namespace {

// A font of two two-byte codes (あ, ＿) and the one-byte glyphs, size 0 only filled in:
//   'A' (0x41): one pixel of level 8 at (1, 2);  'B': the same pixel at level 15;
//   '_' : the bottom row of level 15;
//   あ: a full 20 x 20 block of level 15;        ＿: the bottom row of level 15.
class GlyphTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const int count = 2;
        m_font.assign(GlyphFontImageSize(count), 0);
        m_font[0] = count;
        const uint8_t codes[] = {0x81, 0x51, 0x82, 0xA0}; // ＿ then あ, ascending
        std::memcpy(&m_font[4], codes, sizeof(codes));
        size_t half = GlyphAreaOffset(count, 0, false);
        size_t full = GlyphAreaOffset(count, 0, true);
        SetPixel(half + size_t(0x41 - 32) * 100, 10, 1, 2, 8);
        SetPixel(half + size_t(0x42 - 32) * 100, 10, 1, 2, 15);
        for (int x = 0; x < 10; ++x) {
            SetPixel(half + size_t('_' - 32) * 100, 10, x, 19, 15);
        }
        for (int x = 0; x < 20; ++x) {
            SetPixel(full + 0 * 200, 20, x, 19, 15); // ＿
            for (int y = 0; y < 20; ++y) {
                SetPixel(full + 1 * 200, 20, x, y, 15); // あ
            }
        }
        ASSERT_TRUE(SetGlyphFontImage(m_font.data(), m_font.size()));
        CreateGlyphWorkSurfaces(Allocator());
    }
    void TearDown() override
    {
        ReleaseGlyphWorkSurfaces();
        ResetGlyphFontState();
        for (CQorvuSurface* s : m_surfaces) {
            DeleteSurface(s);
        }
    }

    void SetPixel(size_t glyph, int width, int x, int y, int level)
    {
        uint8_t& b = m_font[glyph + size_t(y) * size_t((width + 1) / 2) + size_t(x / 2)];
        b = uint8_t((x & 1) != 0 ? (b & 0x0F) | level << 4 : (b & 0xF0) | level);
    }
    static ovgl::IMemoryAllocator* Allocator()
    {
        static int tag;
        return reinterpret_cast<ovgl::IMemoryAllocator*>(&tag);
    }
    CQorvuSurface* Surface(int w, int h, uint32_t fill = 0)
    {
        CQorvuSurface* s = NewSurface(Allocator());
        s->Create(w, h, Allocator());
        s->FillRect({0, 0, w, h}, 0, fill);
        m_surfaces.push_back(s);
        return s;
    }
    static uint32_t At(CQorvuSurface* s, int x, int y) { return s->Pixels()[y * s->Pitch() + x]; }
    const uint8_t* Glyph(uint16_t code)
    {
        int cells = 0;
        return LookupGlyph(GetGlyphFontState(), code, &cells);
    }

    std::vector<uint8_t> m_font;
    std::vector<CQorvuSurface*> m_surfaces;
};

TEST_F(GlyphTest, LookupFindsCodesAndFallsBack)
{
    int cells = 0;
    const GlyphFontState* font = GetGlyphFontState();
    const uint8_t* a = LookupGlyph(font, 0xA082, &cells);
    EXPECT_EQ(cells, 2);
    EXPECT_EQ(a, m_font.data() + GlyphAreaOffset(2, 0, true) + 200);
    EXPECT_EQ(LookupGlyph(font, 0x4088, &cells), m_font.data() + GlyphAreaOffset(2, 0, true)); // missing: glyph 0
    LookupGlyph(font, 0x4100, &cells);
    EXPECT_EQ(cells, 1);
    const uint8_t* space = m_font.data() + GlyphAreaOffset(2, 0, false);
    EXPECT_EQ(LookupGlyph(font, 0x0100, &cells), space + 32 * 100); // control codes: glyph 32
    EXPECT_EQ(LookupGlyph(font, 0xB100, &cells), space + (0xB1 - 64) * 100);

    std::vector<uint8_t> shortImage(m_font.begin(), m_font.begin() + 100);
    EXPECT_FALSE(SetGlyphFontImage(shortImage.data(), shortImage.size()));
    EXPECT_NE(LookupGlyph(GetGlyphFontState(), 0xA082, &cells), nullptr); // an empty glyph, never null
}

TEST_F(GlyphTest, SolidRenderingScalesCoverageByAlpha)
{
    struct Case {
        uint32_t start;
        uint8_t alpha;
        uint32_t expected;
    };
    const Case cases[] = {
        {0x00000000, 255, 0x88123456},
        {0x00000000, 0x80, 0x44123456},
        {0x33FFFFFF, 0, 0x33123456},   // alpha 0: the colour, the pixel's own alpha
        {0xC0000000, 255, 0xC0123456}, // a higher alpha is kept
    };
    for (const Case& c : cases) {
        CQorvuSurface* s = Surface(10, 20, c.start);
        RenderGlyphSolid({0, 0, 10, 20}, Glyph(0x4100), s, 0xFF123456, 0, c.alpha, kLinearCoverage);
        EXPECT_EQ(At(s, 1, 2), c.expected);
        EXPECT_EQ(At(s, 0, 0), c.start); // level 0 leaves the pixel
    }
}

TEST_F(GlyphTest, GradientsRunFromAToB)
{
    CQorvuSurface* s = Surface(20, 20);
    RenderGlyphVerticalGradient({0, 0, 20, 20}, Glyph(0xA082), s, 0xFF000000, 0xFF1300FF, 255, kLinearCoverage);
    EXPECT_EQ(At(s, 5, 0) & 0xFFFFFF, 0x000000u);
    EXPECT_EQ(At(s, 5, 19) & 0xFFFFFF, 0x1300FFu);
    EXPECT_EQ(At(s, 5, 10) & 0xFFFFFF, LerpColor(0xFF000000, 0xFF1300FF, 10, 19) & 0xFFFFFF);

    CQorvuSurface* h = Surface(20, 20);
    RenderGlyphHorizontalGradient({0, 0, 20, 20}, Glyph(0xA082), h, 0xFF000000, 0xFF00FF00, 255, kLinearCoverage);
    EXPECT_EQ(At(h, 0, 3) & 0xFFFFFF, 0u);
    EXPECT_EQ(At(h, 19, 3) & 0xFFFFFF, 0x00FF00u);

    CQorvuSurface* row = Surface(20, 1); // cut to one row: colour A only
    RenderGlyphVerticalGradient({0, 0, 20, 20}, Glyph(0xA082), row, 0xFF0000FF, 0xFFFF0000, 255, kLinearCoverage);
    EXPECT_EQ(At(row, 7, 0) & 0xFFFFFF, 0x0000FFu);

    EXPECT_EQ(LerpColor(0x80102030, 0x00302010, 1, 2), 0x80202020u);
    EXPECT_EQ(LerpColor(0xFF102030, 0xFF302010, 5, 0), 0xFFB02090u); // n 0 counts as 1; channels kept to 8 bits
}

TEST_F(GlyphTest, ClippedGlyphsKeepTheirRows)
{
    CQorvuSurface* s = Surface(8, 8);
    // 'A' drawn at (-1, -2): its pixel (1, 2) lands on (0, 0).
    RenderGlyphSolid({-1, -2, 10, 20}, Glyph(0x4100), s, 0xFF0000FF, 0, 255, kLinearCoverage);
    EXPECT_EQ(At(s, 0, 0), 0x880000FFu);
    CQorvuSurface* right = Surface(12, 20);
    // あ at x = 6: only columns 6-11 are drawn, every row.
    RenderGlyphSolid({6, 0, 20, 20}, Glyph(0xA082), right, 0xFF00FF00, 0, 255, kLinearCoverage);
    EXPECT_EQ(At(right, 5, 10), 0u);
    EXPECT_EQ(At(right, 6, 0), 0xFF00FF00u);
    EXPECT_EQ(At(right, 11, 19), 0xFF00FF00u);
}

TEST_F(GlyphTest, EffectsLayerOnAnOpaqueTarget)
{
    CQorvuSurface* s = Surface(40, 40);
    CTextArea area(s);
    area.m_colorA = 0xFFFF0000;
    area.m_colorC = 0xFF00FF00;
    area.m_colorD = 0xFF0000FF;

    area.m_style = kTextShadow;
    area.DrawChar({10, 10}, 0x4200);
    EXPECT_EQ(At(s, 11, 12) & 0xFFFFFF, 0xFF0000u); // the character
    EXPECT_EQ(At(s, 11, 13) & 0xFFFFFF, 0x00FF00u); // its shadow one pixel below
    EXPECT_EQ(At(s, 12, 13), 0u);                   // not below and to the right
    EXPECT_EQ(s->Flags() & 1, 1);                   // content mark

    s->Clear();
    area.m_style = kTextOutline1 | kTextOutline2;
    area.DrawChar({10, 10}, 0x4200);
    EXPECT_EQ(At(s, 11, 12) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(At(s, 12, 12) & 0xFFFFFF, 0x00FF00u); // one-pixel outline in C
    EXPECT_EQ(At(s, 13, 12) & 0xFFFFFF, 0x0000FFu); // two-pixel outline in D beneath it
    EXPECT_EQ(At(s, 14, 12), 0u);

    s->Clear();
    area.m_style = kTextUnderline;
    area.DrawChar({0, 0}, 0x4200);
    EXPECT_EQ(At(s, 3, 19) & 0xFFFFFF, 0xFF0000u); // '_' under a one-byte character
    EXPECT_EQ(At(s, 15, 19), 0u);
    area.DrawChar({0, 20}, 0xA082);
    EXPECT_EQ(At(s, 15, 39) & 0xFFFFFF, 0xFF0000u); // '＿' under a two-byte one
}

TEST_F(GlyphTest, AlphaTargetsAreRenderedStraightInto)
{
    CQorvuSurface* s = Surface(20, 20);
    s->SetFlags(0x2);
    CTextArea area(s);
    area.m_colorA = 0x80FF0000;
    area.m_style = 0;
    area.DrawChar({0, 0}, 0x4100);
    // The curved table's level 8 (0xB5) scaled by the colour's alpha 0x80.
    EXPECT_EQ(At(s, 1, 2), (uint32_t((0xB5 * 0x81) >> 8) << 24) | 0xFF0000u);

    CQorvuSurface* shadowed = Surface(20, 24);
    shadowed->SetFlags(0x2);
    CTextArea effects(shadowed);
    effects.m_colorA = 0xFFFF0000;
    effects.m_colorC = 0xFF00FF00;
    effects.m_style = kTextShadow;
    effects.DrawChar({0, 0}, 0x4100);
    EXPECT_EQ(At(shadowed, 1, 2) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(At(shadowed, 1, 3) & 0xFFFFFF, 0x00FF00u);
}

TEST_F(GlyphTest, DrawStringPutsGlyphsAtThePen)
{
    CQorvuSurface* s = Surface(60, 24);
    CTextArea area(s);
    area.m_colorA = 0xFFFFFFFF;
    area.DrawString("BあB");
    EXPECT_EQ(At(s, 1, 2), 0xFFFFFFFFu);
    EXPECT_EQ(At(s, 0, 2), 0u);
    EXPECT_EQ(At(s, 10, 0), 0xFFFFFFFFu);
    EXPECT_EQ(At(s, 31, 2), 0xFFFFFFFFu); // after one cell and one full width
    EXPECT_EQ(At(s, 30, 2), 0u);
}

} // namespace
