#include "host/encoding.h"

#include <cerrno>
#include <cstring>

#include <iconv.h>

#include "host/bytes.h"

namespace host::detail {
namespace {

bool Convert(const char* to, const char* from, const std::string& in, std::string* out, bool lenient)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == iconv_t(-1)) {
        return false;
    }
    out->clear();
    std::string buffer(in.size() * 4 + 16, '\0');
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    bool ok = true;
    while (srcLeft > 0) {
        char* dst = buffer.data();
        size_t dstLeft = buffer.size();
        size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        out->append(buffer.data(), buffer.size() - dstLeft);
        if (r == size_t(-1)) {
            if (errno == E2BIG) {
                continue;
            }
            if (!lenient) {
                ok = false;
                break;
            }
            // Skip one byte (a double-byte pair when its lead is a lead byte) and mark it.
            unsigned char b = static_cast<unsigned char>(*src);
            size_t skip = IsSjisLeadByte(b) && srcLeft > 1 ? 2 : 1;
            src += skip;
            srcLeft -= skip;
            out->push_back('?');
        }
    }
    iconv_close(cd);
    return ok;
}

} // namespace

std::string SjisToUtf8(const std::string& sjis)
{
    std::string out;
    if (!Convert("UTF-8", "CP932", sjis, &out, true)) {
        return sjis;
    }
    return out;
}

bool Utf8ToSjis(const std::string& utf8, std::string* out)
{
    return Convert("CP932", "UTF-8", utf8, out, false);
}

} // namespace host::detail
