#pragma once

#include <string>

namespace qvtool {

// UTF-8 to Shift-JIS (CP932). False when a character has no Shift-JIS form or the UTF-8 is broken.
bool Utf8ToSjis(const std::string& utf8, std::string& sjis);
// Shift-JIS (CP932) to code points, for lettering pictures with the data's own texts. False on
// bytes that are not Shift-JIS.
bool SjisToUtf32(const std::string& sjis, std::u32string& text);

} // namespace qvtool
