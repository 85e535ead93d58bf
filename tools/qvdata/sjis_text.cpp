#include "tools/qvdata/sjis_text.h"

#include <iconv.h>

namespace qvtool {

bool Utf8ToSjis(const std::string& utf8, std::string& sjis)
{
    sjis.clear();
    if (utf8.empty()) {
        return true;
    }
    iconv_t cd = iconv_open("CP932", "UTF-8");
    if (cd == iconv_t(-1)) {
        return false;
    }
    std::string in = utf8;
    std::string out(utf8.size() * 2 + 8, '\0');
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
    sjis = out;
    return true;
}

bool SjisToUtf32(const std::string& sjis, std::u32string& text)
{
    text.clear();
    if (sjis.empty()) {
        return true;
    }
    iconv_t cd = iconv_open("UTF-32LE", "CP932");
    if (cd == iconv_t(-1)) {
        return false;
    }
    std::string in = sjis;
    std::string out(sjis.size() * 4 + 8, '\0');
    char* inPtr = in.data();
    char* outPtr = out.data();
    size_t inLeft = in.size();
    size_t outLeft = out.size();
    const bool ok = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != size_t(-1) && inLeft == 0;
    iconv_close(cd);
    if (!ok) {
        return false;
    }
    const size_t bytes = out.size() - outLeft;
    for (size_t i = 0; i + 3 < bytes; i += 4) {
        const auto b = [&](size_t k) { return char32_t(uint8_t(out[i + k])); };
        text.push_back(b(0) | b(1) << 8 | b(2) << 16 | b(3) << 24);
    }
    return true;
}

} // namespace qvtool
