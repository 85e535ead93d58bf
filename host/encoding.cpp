/*
 * Converts text between UTF-8 and CP932 through iconv, and folds kana into the shapes an input
 * method delivers. The conversions share Convert, which is strict without a skip function and
 * lenient with one: strict stops at the first bad spot, lenient writes a '?' there and goes on.
 * ToImeKatakana works on UTF-8 alone, character by character. WideToAnsiText goes through UTF-8
 * and the strict conversion for one character at a time.
 */
#include "host/encoding.h"

#include <cerrno>
#include <cstring>

#include <iconv.h>

#include "host/bytes.h"

namespace host::detail {
namespace {

// How many bytes a lenient conversion skips at an unconvertible spot, marking it with one '?'.
using SkipFunction = size_t (*)(const unsigned char* p, size_t left);

// A lead byte takes its trail along only when the next byte can be one: a text cut after a lead byte
// must keep the newline or digit that follows it.
size_t SkipSjis(const unsigned char* p, size_t left)
{
    // The result is at least 1 and at most left, which Convert relies on to reach the end of its
    // input.
    return left > 1 && IsSjisLeadByte(p[0]) && IsSjisTrailByte(p[1]) ? 2 : 1;
}

// One whole character when the lead byte announces one and its continuation bytes are there, else one
// byte: the character after a broken sequence survives.
size_t SkipUtf8(const unsigned char* p, size_t left)
{
    const unsigned char c = p[0];
    size_t len = (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    if (len > left) {
        return 1;
    }
    for (size_t k = 1; k < len; ++k) {
        if ((p[k] & 0xC0) != 0x80) {
            return 1;
        }
    }
    return len;
}

// False means that the converter could not be opened, with out untouched, or that a strict
// conversion met a bad spot, with out holding the text before it. in and out must be different
// strings, because out is cleared before in is read.
bool Convert(const char* to, const char* from, const std::string& in, std::string* out, SkipFunction lenient)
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
        // Appended before the error is looked at: iconv has already moved src past what it
        // converted, so this output would otherwise be lost.
        out->append(buffer.data(), buffer.size() - dstLeft);
        if (r == size_t(-1)) {
            // The buffer was full, not the text bad; the next round goes on from src with the
            // buffer empty again.
            if (errno == E2BIG) {
                continue;
            }
            if (lenient == nullptr) {
                ok = false;
                break;
            }
            size_t skip = lenient(reinterpret_cast<const unsigned char*>(src), srcLeft);
            src += skip;
            srcLeft -= skip;
            out->push_back('?');
            iconv(cd, nullptr, nullptr, nullptr, nullptr); // back to the initial state after the cut
        }
    }
    iconv_close(cd);
    return ok;
}

// Half-width forms of the katakana U+30A1 to U+30F6, in UTF-8.
// clang-format off
const char* const kHalfWidthKatakana[] = {
"\xef\xbd\xa7", "\xef\xbd\xb1", "\xef\xbd\xa8", "\xef\xbd\xb2", "\xef\xbd\xa9", "\xef\xbd\xb3", "\xef\xbd\xaa", "\xef\xbd\xb4",
"\xef\xbd\xab", "\xef\xbd\xb5", "\xef\xbd\xb6", "\xef\xbd\xb6\xef\xbe\x9e", "\xef\xbd\xb7", "\xef\xbd\xb7\xef\xbe\x9e", "\xef\xbd\xb8", "\xef\xbd\xb8\xef\xbe\x9e",
"\xef\xbd\xb9", "\xef\xbd\xb9\xef\xbe\x9e", "\xef\xbd\xba", "\xef\xbd\xba\xef\xbe\x9e", "\xef\xbd\xbb", "\xef\xbd\xbb\xef\xbe\x9e", "\xef\xbd\xbc", "\xef\xbd\xbc\xef\xbe\x9e",
"\xef\xbd\xbd", "\xef\xbd\xbd\xef\xbe\x9e", "\xef\xbd\xbe", "\xef\xbd\xbe\xef\xbe\x9e", "\xef\xbd\xbf", "\xef\xbd\xbf\xef\xbe\x9e", "\xef\xbe\x80", "\xef\xbe\x80\xef\xbe\x9e",
"\xef\xbe\x81", "\xef\xbe\x81\xef\xbe\x9e", "\xef\xbd\xaf", "\xef\xbe\x82", "\xef\xbe\x82\xef\xbe\x9e", "\xef\xbe\x83", "\xef\xbe\x83\xef\xbe\x9e", "\xef\xbe\x84",
"\xef\xbe\x84\xef\xbe\x9e", "\xef\xbe\x85", "\xef\xbe\x86", "\xef\xbe\x87", "\xef\xbe\x88", "\xef\xbe\x89", "\xef\xbe\x8a", "\xef\xbe\x8a\xef\xbe\x9e",
"\xef\xbe\x8a\xef\xbe\x9f", "\xef\xbe\x8b", "\xef\xbe\x8b\xef\xbe\x9e", "\xef\xbe\x8b\xef\xbe\x9f", "\xef\xbe\x8c", "\xef\xbe\x8c\xef\xbe\x9e", "\xef\xbe\x8c\xef\xbe\x9f", "\xef\xbe\x8d",
"\xef\xbe\x8d\xef\xbe\x9e", "\xef\xbe\x8d\xef\xbe\x9f", "\xef\xbe\x8e", "\xef\xbe\x8e\xef\xbe\x9e", "\xef\xbe\x8e\xef\xbe\x9f", "\xef\xbe\x8f", "\xef\xbe\x90", "\xef\xbe\x91",
"\xef\xbe\x92", "\xef\xbe\x93", "\xef\xbd\xac", "\xef\xbe\x94", "\xef\xbd\xad", "\xef\xbe\x95", "\xef\xbd\xae", "\xef\xbe\x96",
"\xef\xbe\x97", "\xef\xbe\x98", "\xef\xbe\x99", "\xef\xbe\x9a", "\xef\xbe\x9b", "\xef\xbe\x9c", "\xef\xbe\x9c", "\xef\xbd\xb2",
"\xef\xbd\xb4", "\xef\xbd\xa6", "\xef\xbe\x9d", "\xef\xbd\xb3\xef\xbe\x9e", "\xef\xbd\xb6", "\xef\xbd\xb9",
};
// clang-format on
constexpr uint32_t kFirstHiragana = 0x3041, kLastHiragana = 0x3096, kHiraganaToKatakana = 0x60;
// The hiragana range moved up by 0x60 lands exactly on this katakana range, whose 86 code points
// index the table above. U+304C becomes U+30AC, entry 11: the half-width letter followed by a
// separate voiced mark. The long vowel mark lies outside the range and is handled separately.
constexpr uint32_t kFirstKatakana = 0x30A1, kLastKatakana = 0x30F6, kLongVowel = 0x30FC;

// One code point at p (UTF-8 as the desktop hands it over); its length in *n, 1 for a stray byte.
uint32_t DecodeUtf8(const std::string& s, size_t i, size_t* n)
{
    const unsigned char c = static_cast<unsigned char>(s[i]);
    size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    // A sequence cut off by the end of the string is taken as one stray byte, so the loop above
    // never reads past the end.
    if (i + len > s.size()) {
        len = 1;
    }
    *n = len;
    if (len == 1) {
        return c;
    }
    // The mask drops the length bits of the lead byte: 0x1F for two bytes, 0x0F for three, 0x07
    // for four.
    uint32_t cp = c & (0x7Fu >> len);
    for (size_t k = 1; k < len; ++k) {
        cp = cp << 6 | (static_cast<unsigned char>(s[i + k]) & 0x3Fu);
    }
    return cp;
}

void AppendUtf8(std::string* out, uint32_t cp)
{
    if (cp < 0x80) {
        out->push_back(char(cp));
    } else if (cp < 0x800) {
        out->push_back(char(0xC0 | cp >> 6));
        out->push_back(char(0x80 | (cp & 0x3F)));
    } else {
        out->push_back(char(0xE0 | cp >> 12));
        out->push_back(char(0x80 | (cp >> 6 & 0x3F)));
        out->push_back(char(0x80 | (cp & 0x3F)));
    }
}

} // namespace

// Hiragana becomes katakana first, so one table serves both when half-width output is wanted.
// Other characters pass through unchanged.
std::string ToImeKatakana(const std::string& utf8, bool fullShape)
{
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        size_t n = 1;
        uint32_t cp = DecodeUtf8(utf8, i, &n);
        if (cp >= kFirstHiragana && cp <= kLastHiragana) {
            cp += kHiraganaToKatakana;
        }
        if (!fullShape && cp >= kFirstKatakana && cp <= kLastKatakana) {
            out += kHalfWidthKatakana[cp - kFirstKatakana];
        } else if (!fullShape && cp == kLongVowel) {
            out += "\xef\xbd\xb0";
        } else if (n == 1 || cp >= 0x10000) {
            // Copied from the source, not encoded anew: a stray byte E3 would otherwise come out
            // as the two-byte character U+00E3.
            out.append(utf8, i, n);
        } else {
            AppendUtf8(&out, cp);
        }
        // n is the length in the source; the output may be longer, as a voiced letter takes six
        // bytes in half-width form.
        i += n;
    }
    return out;
}

std::string SjisToUtf8(const std::string& sjis)
{
    std::string out;
    if (!Convert("UTF-8", "CP932", sjis, &out, &SkipSjis)) {
        // The lenient form fails only when the converter cannot be opened; the bytes are then
        // handed back unconverted.
        return sjis;
    }
    return out;
}

// On false, out may hold the part before the bad character, so callers must look at the result
// first.
bool Utf8ToSjis(const std::string& utf8, std::string* out)
{
    return Convert("CP932", "UTF-8", utf8, out, nullptr);
}

std::string Utf8ToSjisLenient(const std::string& utf8)
{
    std::string out;
    if (!Convert("CP932", "UTF-8", utf8, &out, &SkipUtf8)) {
        // Unlike SjisToUtf8, a converter that cannot be opened gives an empty string here, not the
        // input.
        return std::string();
    }
    return out;
}

} // namespace host::detail

namespace host {

// Null gives an empty string.
std::string WideToAnsiText(const char16_t* text)
{
    std::string out;
    for (const char16_t* p = text; p != nullptr && *p != 0; ++p) {
        uint32_t cp = *p;
        // p[1] can be read because *p is not the terminator; a high surrogate at the very end sees
        // the 0 there and stays single.
        if (cp >= 0xD800 && cp <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (p[1] - 0xDC00);
            ++p;
        }
        std::string utf8, sjis;
        detail::AppendUtf8(&utf8, cp);
        // Converting each character separately keeps a failure local: one that CP932 lacks costs a
        // single '?' and the rest of the text is still converted.
        out += detail::Utf8ToSjis(utf8, &sjis) && !sjis.empty() ? sjis : std::string("?");
    }
    return out;
}

} // namespace host
