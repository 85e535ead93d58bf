// Renders the bitmap font with FreeType: anti-aliased coverage quantised to 16 levels.
#include <algorithm>
#include <cstring>
#include <filesystem>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "host/bytes.h"
#include "tools/fontgen/glyph_font.h"
#include "tools/fontgen/glyph_font_unicode.h"

namespace qvtool {

namespace {

// Half-width codes 0xE0-0xF9: the voiced and semi-voiced katakana, squeezed into one cell.
constexpr uint32_t kNarrowVoicedKatakana[26] = {
    0x30AC, 0x30AE, 0x30B0, 0x30B2, 0x30B4, 0x30B6, 0x30B8, 0x30BA, 0x30BC, 0x30BE, 0x30C0, 0x30C2, 0x30C5,
    0x30C7, 0x30C9, 0x30D0, 0x30D1, 0x30D3, 0x30D4, 0x30D6, 0x30D7, 0x30D9, 0x30DA, 0x30DC, 0x30DD, 0x30F4,
};

// Target of one character in one of two formats: stride 0 selects packed 4-bit pixels, a positive
// stride one byte per pixel within a wider strip. The cell does not own the memory at out, which
// must outlive the drawing.
struct Cell {
    uint8_t* out; // 4-bit pixels, left pixel in the low nibble, rows of width / 2 bytes
    int width;
    int height;
    int stride = 0;       // 8-bit cells: bytes per row of the whole strip
    bool centred = false; // 8-bit cells: the character centred on its advance
};

// Clips to the cell, so ink that overhangs it cannot spill into the neighbouring glyph's bytes.
// Where a pixel is written twice, the higher level stays.
void PutPixel(const Cell& cell, int x, int y, int level)
{
    if (x < 0 || y < 0 || x >= cell.width || y >= cell.height || level <= 0) {
        return;
    }
    if (cell.stride > 0) {
        uint8_t& byte = cell.out[size_t(y) * size_t(cell.stride) + size_t(x)];
        byte = std::max(byte, uint8_t(level));
        return;
    }
    // Pixels 4 and 5 share byte 2 of their row: 4 takes the low nibble, 5 the high one.
    uint8_t& byte = cell.out[size_t(y) * size_t((cell.width + 1) / 2) + size_t(x / 2)];
    const int shift = (x & 1) ? 4 : 0;
    const int old = (byte >> shift) & 0xF;
    if (level > old) {
        byte = uint8_t((byte & ~(0xF << shift)) | (level << shift));
    }
}

class CFontRenderer {
public:
    // The face was created from the library, so it is released first. Either can still be null
    // when Open stopped early or was not called.
    ~CFontRenderer()
    {
        if (m_face != nullptr) {
            FT_Done_Face(m_face);
        }
        if (m_library != nullptr) {
            FT_Done_FreeType(m_library);
        }
    }

    bool Open(const std::string& path, std::string& error)
    {
        // With an error_code the check returns false on a file system error instead of throwing.
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec)) {
            error = "font file " + path + " is missing (install the Debian package fonts-ipafont-gothic)";
            return false;
        }
        if (FT_Init_FreeType(&m_library) != 0) {
            error = "cannot start FreeType";
            return false;
        }
        if (FT_New_Face(m_library, path.c_str(), 0, &m_face) != 0 || !FT_IS_SCALABLE(m_face)) {
            error = "font file " + path + " is not a usable outline font";
            return false;
        }
        return true;
    }

    // Draws one character into the cell: pixelWidth x pixelHeight is the em size, so a half pixel
    // width squeezes a full-width character into a half-width cell. The baseline sits where the
    // font's ascent puts it in an em of the cell's height.
    void Draw(uint32_t unicode, const Cell& cell, int pixelWidth, int pixelHeight)
    {
        if (unicode == 0) {
            return;
        }
        const FT_UInt glyph = FT_Get_Char_Index(m_face, unicode);
        // Index 0 is the font's missing-character glyph. Stopping here leaves the cell blank
        // instead of drawing a placeholder shape.
        if (glyph == 0 || FT_Set_Pixel_Sizes(m_face, FT_UInt(pixelWidth), FT_UInt(pixelHeight)) != 0) {
            return;
        }
        // Embedded bitmaps are passed over, so the shape comes from the outline at each size and
        // is rendered with grey levels.
        if (FT_Load_Glyph(m_face, glyph, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_NORMAL) != 0 ||
            FT_Render_Glyph(m_face->glyph, FT_RENDER_MODE_NORMAL) != 0) {
            return;
        }
        const FT_GlyphSlot slot = m_face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        const long ascender = m_face->ascender;
        const long span = ascender - m_face->descender;
        // Rounds height x ascender / span to the nearest pixel: an ascender of 880, a descender of
        // -120 and a height of 20 give (35200 + 1000) / 2000 = 18. Without a positive span the
        // baseline falls back to the cell's bottom edge.
        const int baseline = span > 0 ? int((long(cell.height) * ascender * 2 + span) / (span * 2)) : cell.height;
        // FreeType gives the advance in 1/64 pixel.
        const int advance = int(slot->advance.x >> 6);
        // Centring splits the spare width: an advance of 20 in a cell of 32 moves the character 6
        // pixels right. Font image cells keep the font's own left bearing alone.
        const int left = slot->bitmap_left + (cell.centred ? (cell.width - advance) / 2 : 0);
        // bitmap_top counts upwards from the baseline while cell rows count downwards, hence the
        // subtraction.
        const int top = baseline - slot->bitmap_top;
        for (unsigned row = 0; row < bitmap.rows; ++row) {
            const unsigned char* line = bitmap.buffer + long(row) * bitmap.pitch;
            for (unsigned col = 0; col < bitmap.width; ++col) {
                int coverage = 0;
                if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
                    coverage = line[col];
                } else if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
                    coverage = (line[col / 8] & (0x80 >> (col % 8))) ? 255 : 0;
                }
                // Packed cells round 0-255 to 0-15: 128 gives 2047 / 255 = 8 and 255 gives 15,
                // while 8 or less gives 0 and leaves no ink. Strips keep the full 8 bits.
                PutPixel(cell, left + int(col), top + int(row),
                         cell.stride > 0 ? coverage : (coverage * 15 + 127) / 255);
            }
        }
    }

private:
    FT_Library m_library = nullptr;
    FT_Face m_face = nullptr;
};

// Gives the character for a half-width code and tells the caller through squeeze whether a
// full-width shape must be narrowed to fit. The byte must not exceed 0xF9, the last entry of the
// katakana table; HalfGlyphByte keeps to that for indices 0-185.
uint32_t HalfGlyphUnicode(iconv_t cd, uint8_t byte, int& squeeze)
{
    squeeze = 0;
    if (byte >= 0xE0) {
        squeeze = 1;
        return kNarrowVoicedKatakana[byte - 0xE0];
    }
    // These two codes have a cell in the layout but stay blank, whatever the conversion table
    // holds for them.
    if (byte == 0x7F || byte == 0xA0) {
        return 0;
    }
    return DecodeCp932(cd, &byte, 1);
}

} // namespace

bool RenderGlyphFont(const std::string& fontPath, std::vector<uint8_t>& image, std::string& error)
{
    std::vector<uint16_t> codes;
    std::vector<uint32_t> unicode;
    if (!GlyphFontUnicode(codes, unicode, error)) {
        return false;
    }
    CFontRenderer renderer;
    if (!renderer.Open(fontPath, error)) {
        return false;
    }
    // GlyphFontUnicode closed its own descriptor, so the half-width codes need another. It is
    // opened after the last early return that could leak it.
    iconv_t cd = iconv_open("UTF-32LE", "CP932");
    if (cd == iconv_t(-1)) {
        error = "the system has no CP932 conversion table (iconv)";
        return false;
    }

    // The zero fill is what makes blank glyphs, since Draw leaves a cell untouched when there is
    // nothing to show.
    image.assign(kGlyphFontBytes, 0);
    // GlyphFontUnicode succeeds only with 7832 codes, the count the offsets in kGlyphSizes are
    // built on, so the table ends exactly where the first glyph area starts: 4 + 2 x 7832 = 15668.
    const uint32_t n = uint32_t(codes.size());
    host::WriteLE32(image.data(), n);
    for (uint32_t i = 0; i < n; ++i) {
        host::WriteBE16(image.data() + kGlyphCodeTableOffset + i * 2, codes[i]); // lead byte first
    }

    for (const GlyphSizeLayout& size : kGlyphSizes) {
        const int h = size.height;
        for (int i = 0; i < kHalfWidthGlyphCount; ++i) {
            int squeeze = 0;
            const uint32_t u = HalfGlyphUnicode(cd, HalfGlyphByte(i), squeeze);
            const Cell cell{image.data() + size.halfOffset + size_t(i) * HalfGlyphBytes(h), h / 2, h};
            // Squeezed katakana get an em half as wide. The others are drawn at the full em, and
            // PutPixel drops what reaches past the half cell.
            renderer.Draw(u, cell, squeeze ? h / 2 : h, h);
        }
        for (uint32_t i = 0; i < n; ++i) {
            const Cell cell{image.data() + size.fullOffset + size_t(i) * FullGlyphBytes(h), h, h};
            // unicode runs parallel to codes, so glyph i belongs to entry i of the code table;
            // lookups depend on this shared order.
            renderer.Draw(unicode[i], cell, h, h);
        }
    }
    iconv_close(cd);
    return true;
}

bool RenderTextCells(const std::string& fontPath, const std::u32string& text, int cellWidth, int cellHeight,
                     std::vector<uint8_t>& coverage, std::string& error)
{
    CFontRenderer renderer;
    if (!renderer.Open(fontPath, error)) {
        return false;
    }
    // One row spans all cells. Empty text gives a stride of 0 and an empty strip, and still
    // succeeds if the font opens.
    const int stride = cellWidth * int(text.size());
    coverage.assign(size_t(stride) * size_t(cellHeight), 0);
    for (size_t i = 0; i < text.size(); ++i) {
        // Each cell starts i x cellWidth bytes into the first row, and the shared stride leads
        // from there to its next row.
        Cell cell{coverage.data() + i * size_t(cellWidth), cellWidth, cellHeight, stride, true};
        renderer.Draw(text[i], cell, cellHeight, cellHeight);
    }
    return true;
}

} // namespace qvtool
