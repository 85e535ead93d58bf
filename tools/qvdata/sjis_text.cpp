/*
 * Converts text between encodings through one iconv helper that works on whole strings. Both
 * public functions clear their result first, so it is empty after a failure.
 */
#include "tools/qvdata/sjis_text.h"

#include <iconv.h>

namespace qvtool {

namespace {

// One iconv pass over the whole text; false for a text the target cannot hold.
bool Convert(const char* to, const char* from, const std::string& input, size_t growth, std::string& output)
{
    output.clear();
    if (input.empty()) {
        return true;
    }
    iconv_t cd = iconv_open(to, from);
    if (cd == iconv_t(-1)) {
        return false;
    }
    std::string in = input;
    // Room for the worst case, as iconv gets a single call: a CP932 byte yields at most one code
    // point, four bytes of UTF-32.
    std::string out(input.size() * growth + 8, '\0');
    char* inPtr = in.data();
    char* outPtr = out.data();
    size_t inLeft = in.size();
    size_t outLeft = out.size();
    const bool ok = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != size_t(-1) && inLeft == 0;
    iconv_close(cd);
    if (!ok) {
        return false;
    }
    out.resize(out.size() - outLeft);
    output = out;
    return true;
}

} // namespace

bool Utf8ToSjis(const std::string& utf8, std::string& sjis)
{
    return Convert("CP932", "UTF-8", utf8, 2, sjis);
}

bool SjisToUtf32(const std::string& sjis, std::u32string& text)
{
    text.clear();
    std::string out;
    if (!Convert("UTF-32LE", "CP932", sjis, 4, out)) {
        return false;
    }
    // Joins four little-endian bytes into one code point by shifts, so the host's byte order does
    // not matter.
    for (size_t i = 0; i + 3 < out.size(); i += 4) {
        const auto b = [&](size_t k) { return char32_t(uint8_t(out[i + k])); };
        text.push_back(b(0) | b(1) << 8 | b(2) << 16 | b(3) << 24);
    }
    return true;
}

} // namespace qvtool
