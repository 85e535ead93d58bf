#pragma once

#include <string>

namespace qvtool {

// UTF-8 to Shift-JIS (CP932). False when a character has no Shift-JIS form or the UTF-8 is broken.
bool Utf8ToSjis(const std::string& utf8, std::string& sjis);

} // namespace qvtool
