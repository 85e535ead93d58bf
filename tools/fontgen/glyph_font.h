#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The game's bitmap font image: a count, the sorted two-byte codes, then for each of three sizes
// the 186 one-byte glyphs followed by the two-byte glyphs, 4 bits per pixel.
namespace qvtool {

constexpr uint32_t kGlyphFontBytes = 20'113'468;
constexpr int kFullWidthGlyphCount = 7'832;
constexpr int kHalfWidthGlyphCount = 186;
constexpr uint32_t kGlyphCodeTableOffset = 4;

struct GlyphSizeLayout {
    int height;          // full-width glyphs are height x height, half-width ones height / 2 x height
    uint32_t halfOffset; // first one-byte glyph
    uint32_t fullOffset; // first two-byte glyph
};

constexpr GlyphSizeLayout kGlyphSizes[3] = {
    {20, 15'668, 34'268},
    {24, 1'600'668, 1'627'452},
    {64, 3'883'068, 4'073'532},
};

constexpr uint32_t HalfGlyphBytes(int height)
{
    return uint32_t(height * height / 4);
}
constexpr uint32_t FullGlyphBytes(int height)
{
    return uint32_t(height * height / 2);
}

// The two-byte codes the font holds, as lead byte x 256 + trail byte, ascending: every character
// of the CP932 character set outside the user-defined area, and the first 108 user-defined codes
// (0xF040-0xF0AC), kept for the game's own symbols. Empty with an error when the system's CP932
// table does not give the expected set.
std::vector<uint16_t> GlyphFontCodes(std::string& error);

// The one-byte character of half-width glyph index i (0-185): 0x20-0x7F, then 0xA0-0xF9.
constexpr uint8_t HalfGlyphByte(int index)
{
    return uint8_t(index < 96 ? 0x20 + index : 0xA0 + (index - 96));
}

// Renders the whole font image from an outline font file. Returns false with a message naming the
// file when it is missing or unusable.
bool RenderGlyphFont(const std::string& fontPath, std::vector<uint8_t>& image, std::string& error);

// Renders each character of `text` centred in its own cell, cells side by side in one strip of
// 8-bit coverage (rows of cellWidth x text length bytes); the em is the cell's height.
bool RenderTextCells(const std::string& fontPath, const std::u32string& text, int cellWidth, int cellHeight,
                     std::vector<uint8_t>& coverage, std::string& error);

// Reads back what the game's glyph lookup finds: the index of a two-byte code in the image's code
// table, or -1 when absent.
int FindFullGlyphIndex(std::span<const uint8_t> image, uint16_t code);

} // namespace qvtool
