/*
 * Pairs each two-byte CP932 code of the font with the Unicode character iconv gives for it, and
 * finds a code's index in a finished image. GlyphFontUnicode walks the lead and trail bytes and
 * passes each code outside the user-defined area to DecodeCp932; GlyphFontCodes runs the same walk
 * and keeps just the codes. The list is all or nothing: a count that differs from the expected one
 * empties it, because the glyph offsets are fixed for that count.
 */
#include "tools/fontgen/glyph_font.h"

#include <cstring>

#include <iconv.h>

#include "host/bytes.h"
#include "tools/fontgen/glyph_font_unicode.h"

namespace qvtool {

namespace {

constexpr int kMappedCodeCount = 7'724;      // CP932 characters outside the user-defined area
constexpr uint16_t kFirstOwnSymbol = 0xF040; // user-defined codes kept for the game's symbols
constexpr uint16_t kLastOwnSymbol = 0xF0AC;

bool IsUserDefinedLead(int lead)
{
    return lead >= 0xF0 && lead <= 0xF9;
}

} // namespace

uint32_t DecodeCp932(iconv_t cd, const unsigned char* bytes, size_t length)
{
    char in[2] = {char(bytes[0]), length > 1 ? char(bytes[1]) : '\0'};
    unsigned char out[8] = {};
    char* inPtr = in;
    char* outPtr = reinterpret_cast<char*>(out);
    size_t inLeft = length;
    size_t outLeft = sizeof(out);
    // The descriptor keeps state between calls, so it is reset first; a failed conversion must not
    // affect the next character.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // Success means all input is consumed and exactly one UTF-32 value is written: 8 bytes of room
    // less 4 leaves 4. A code that expands to two characters leaves 0 and counts as unmapped.
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == size_t(-1) || inLeft != 0 || outLeft != 4) {
        return 0;
    }
    return host::ReadLE32(out);
}

bool GlyphFontUnicode(std::vector<uint16_t>& codes, std::vector<uint32_t>& unicode, std::string& error)
{
    codes.clear();
    unicode.clear();
    iconv_t cd = iconv_open("UTF-32LE", "CP932");
    if (cd == iconv_t(-1)) {
        error = "the system has no CP932 conversion table (iconv)";
        return false;
    }
    int mapped = 0;
    // Lead bytes rise outside and trail bytes inside, so the codes come out ascending, as
    // FindFullGlyphIndex needs.
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        if (!host::IsSjisLeadByte(uint8_t(lead))) {
            continue;
        }
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            if (!host::IsSjisTrailByte(uint8_t(trail))) {
                continue;
            }
            const uint16_t code = uint16_t(lead << 8 | trail);
            if (IsUserDefinedLead(lead)) {
                // Trail bytes 0x40-0x7E (63) and 0x80-0xAC (45) make 108 codes, which with the
                // 7724 mapped ones give the 7832 full-width glyphs.
                if (code >= kFirstOwnSymbol && code <= kLastOwnSymbol) {
                    codes.push_back(code);
                    unicode.push_back(0); // drawn by the game's own data, blank here
                }
                continue;
            }
            const unsigned char bytes[2] = {uint8_t(lead), uint8_t(trail)};
            const uint32_t u = DecodeCp932(cd, bytes, 2);
            if (u != 0) {
                codes.push_back(code);
                unicode.push_back(u);
                ++mapped;
            }
        }
    }
    iconv_close(cd);
    if (mapped != kMappedCodeCount || codes.size() != size_t(kFullWidthGlyphCount)) {
        error = "the system's CP932 table gives " + std::to_string(mapped) + " characters, expected " +
                std::to_string(kMappedCodeCount);
        codes.clear();
        unicode.clear();
        return false;
    }
    return true;
}

std::vector<uint16_t> GlyphFontCodes(std::string& error)
{
    std::vector<uint16_t> codes;
    std::vector<uint32_t> unicode;
    // The result can be dropped because a failure leaves codes empty and sets error.
    GlyphFontUnicode(codes, unicode, error);
    return codes;
}

int FindFullGlyphIndex(std::span<const uint8_t> image, uint16_t code)
{
    if (image.size() < kGlyphCodeTableOffset) {
        return -1;
    }
    const uint32_t n = host::ReadLE32(image.data());
    if (image.size() < kGlyphCodeTableOffset + size_t(n) * 2) {
        return -1;
    }
    auto entry = [&](uint32_t i) {
        const size_t at = kGlyphCodeTableOffset + size_t(i) * 2;
        return uint16_t(host::ReadBE16(image.data() + at)); // lead byte first
    };
    // The game's lookup: start at the middle when the code is not below it, then scan forward.
    uint32_t i = (n > 0 && code >= entry(n / 2)) ? n / 2 : 0;
    // Skipping the first half relies on the ascending table: with 7832 entries, a code not below
    // entry 3916 cannot first appear before it.
    for (; i < n; ++i) {
        if (entry(i) == code) {
            return int(i);
        }
    }
    return -1;
}

} // namespace qvtool
