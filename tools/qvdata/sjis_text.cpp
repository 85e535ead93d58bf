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

} // namespace qvtool
