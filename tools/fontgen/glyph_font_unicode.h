#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <iconv.h>

namespace qvtool {

// The font's two-byte codes with the Unicode character each shows (0 = blank).
bool GlyphFontUnicode(std::vector<uint16_t>& codes, std::vector<uint32_t>& unicode, std::string& error);

// One CP932 character (1 or 2 bytes) as Unicode, 0 when it has none.
uint32_t DecodeCp932(iconv_t cd, const unsigned char* bytes, size_t length);

} // namespace qvtool
