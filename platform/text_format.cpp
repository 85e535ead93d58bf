/*
 * Formats printf-style text into a Shift-JIS byte buffer, with small string helpers beside it. The
 * FormatText functions set up an Output, bounded or not, and pass it to FormatCore, which parses
 * the conversions, takes their arguments and hands flags, width and precision to the matching Put
 * function. Output::Put is the one place that checks the bound, so the Put functions know nothing
 * of the buffer's size. The terminator is written after FormatCore returns. The helpers work on
 * plain terminated text and share no state.
 */
#include "platform/text_format.h"

#include <cstring>

namespace {

constexpr int kFlagLeft = 1;
constexpr int kFlagPlus = 2;
constexpr int kFlagZero = 4;
constexpr int kFlagSpace = 8;
constexpr int kFlagAlternate = 16;
constexpr int kFlagCentre = 128;

// Absurd widths would only spin: no text of the game is wider.
constexpr int kMaxField = 4095;

constexpr char kKan[] = "貫";
constexpr char kMon[] = "文";
constexpr char kMan[] = "万";
constexpr char kOku[] = "億";
constexpr char kSen[] = "千";
constexpr char kHyaku[] = "百";
constexpr char kJuu[] = "十";
constexpr char kKanjiDigits[] = "〇一二三四五六七八九";
// Stops the build when literals are not stored with two bytes a character: in UTF-8 the sizes
// would be 4 and 31, and KanjiGroup, which finds digit d at byte d * 2, would cut characters
// apart.
static_assert(sizeof(kKan) == 3 && sizeof(kKanjiDigits) == 21);

// The output: bytes are stored while below the limit (or with none); the count goes on regardless.
struct Output {
    char* pos;
    char* limit; // null: unbounded
    int count = 0;

    // At the limit pos stays put while count goes on, so a count larger than the bytes stored
    // means that text was cut; FormatTextBoundedV relies on this.
    void Put(char c)
    {
        if (limit == nullptr || pos < limit) {
            *pos++ = c;
        }
        ++count;
    }
    void Put(const char* s, int n)
    {
        for (int i = 0; i < n; ++i) {
            Put(s[i]);
        }
    }
    void Put(const char* s) { Put(s, int(std::strlen(s))); }
    void Repeat(char c, int n)
    {
        for (int i = 0; i < n; ++i) {
            Put(c);
        }
    }
};

// Writes no terminator and returns the number of digits, at least one since zero gives "0".
// Remainders come lowest first and are then reversed: 26 in base 16 yields a, 1 and becomes "1a".
// The longest case, octal, needs 11 bytes.
int ToDigits(uint32_t v, uint32_t base, bool upper, char* out)
{
    char tmp[16];
    int n = 0;
    do {
        uint32_t d = v % base;
        tmp[n++] = char(d < 10 ? '0' + d : (upper ? 'A' : 'a') + d - 10);
        v /= base;
    } while (v != 0);
    for (int i = 0; i < n; ++i) {
        out[i] = tmp[n - 1 - i];
    }
    return n;
}

void PutFullWidthDigit(Output& out, int d)
{
    out.Put(char(0x82));
    out.Put(char(0x4F + d));
}

void PutFullWidthNumber(Output& out, uint32_t v)
{
    char digits[16];
    int n = ToDigits(v, 10, false, digits);
    for (int i = 0; i < n; ++i) {
        PutFullWidthDigit(out, digits[i] - '0');
    }
}

// The fill around a field of `length` characters: before (spaces or nothing) and after.
void SplitFill(int flags, int fill, int* before, int* after)
{
    if (fill < 0) {
        fill = 0;
    }
    // Centre is tested first and wins over left. An odd fill puts the extra space behind: 5 gives
    // 2 before and 3 after.
    if ((flags & kFlagCentre) != 0) {
        *before = fill / 2;
        *after = fill - *before;
    } else if ((flags & kFlagLeft) != 0) {
        *before = 0;
        *after = fill;
    } else {
        *before = fill;
        *after = 0;
    }
}

// The zero flag turns the whole fill into zeros between sign and digits: "%05d" with -42 has
// length 3 and fill 2 and gives "-0042". Precision is a minimum number of digits, also reached
// with zeros.
void PutInteger(Output& out, int32_t raw, char letter, int flags, int width, int precision)
{
    bool isSigned = letter == 'd' || letter == 'i';
    bool negative = isSigned && raw < 0;
    // Negating as unsigned keeps the lowest int correct: -2147483648 becomes 2147483648, which an
    // int cannot hold.
    uint32_t v = negative ? 0u - uint32_t(raw) : uint32_t(raw);
    uint32_t base = letter == 'o' ? 8 : (letter == 'x' || letter == 'X') ? 16 : 10;
    char digits[16];
    int n = ToDigits(v, base, letter == 'X', digits);
    bool radix = base != 10;
    char sign = 0;
    const char* prefix = "";
    if (negative) {
        sign = '-';
    } else if ((flags & kFlagAlternate) != 0 && radix) {
        // The 0 of the radix prefix travels as the sign, so it is counted in length and stands
        // before the zeros: "%#06x" with 255 gives "0x00ff".
        sign = '0';
        prefix = letter == 'x' ? "x" : letter == 'X' ? "X" : "";
    } else if (!radix && (flags & kFlagSpace) != 0) {
        sign = ' ';
    } else if (!radix && (flags & kFlagPlus) != 0 && v != 0) {
        // Zero gets no plus here, where the C library's printf would write "+0".
        sign = '+';
    }
    int zeros = precision > n ? precision - n : 0;
    int length = (sign != 0 ? 1 : 0) + int(std::strlen(prefix)) + zeros + n;
    int fill = width - length;
    if ((flags & kFlagZero) != 0 && fill > 0) {
        zeros += fill;
        fill = 0;
    }
    int before = 0, after = 0;
    SplitFill(flags, fill, &before, &after);
    out.Repeat(' ', before);
    if (sign != 0) {
        out.Put(sign);
    }
    out.Put(prefix);
    out.Repeat('0', zeros);
    out.Put(digits, n);
    out.Repeat(' ', after);
}

// "w" and small "y": full-width digits; width and precision count full-width characters.
void PutFullWidthInteger(Output& out, uint32_t v, int flags, int width, int precision)
{
    char digits[16];
    int n = ToDigits(v, 10, false, digits);
    int signChars = 0;
    bool plus = false, space = false;
    if ((flags & kFlagSpace) != 0) {
        space = true;
        signChars = 1;
    } else if ((flags & kFlagPlus) != 0 && v != 0) {
        plus = true;
        signChars = 1;
    }
    int zeros = precision > n ? precision - n : 0;
    int fill = width - (signChars + zeros + n);
    if ((flags & kFlagZero) != 0 && fill > 0) {
        zeros += fill;
        fill = 0;
    }
    int before = 0, after = 0;
    SplitFill(flags, fill, &before, &after);
    // The fill counts full-width characters while Repeat writes bytes, two for each: width 4 with
    // the value 25 leaves a fill of 2, so four spaces go before the two digits.
    out.Repeat(' ', before * 2);
    if (plus) {
        out.Put(char(0x81));
        out.Put(char(0x7B));
    } else if (space) {
        out.Put("  ");
    }
    for (int i = 0; i < zeros; ++i) {
        PutFullWidthDigit(out, 0);
    }
    for (int i = 0; i < n; ++i) {
        PutFullWidthDigit(out, digits[i] - '0');
    }
    out.Repeat(' ', after * 2);
}

// The text of one kanji numeral group (1-9,999); `grouped` for the 億 and 万 groups.
void KanjiGroup(Output& out, uint32_t g, bool grouped)
{
    int d[4] = {int(g / 1000), int(g / 100 % 10), int(g / 10 % 10), int(g % 10)};
    const char* places[3] = {kSen, kHyaku, kJuu};
    bool thousandsIsLast = d[0] != 0 && d[1] == 0 && d[2] == 0 && d[3] == 0;
    for (int i = 0; i < 4; ++i) {
        if (d[i] == 0) {
            continue;
        }
        // The digit one is left out before 十, 百 and 千, except for a bare 1000 in front of 万 or 億:
        // 1000 is 千, 10,000,000 is 一千万 and 11,000,000 is 千百万. A one in the last place is written.
        bool omitOne = d[i] == 1 && (i == 1 || i == 2 || (i == 0 && !(grouped && thousandsIsLast)));
        if (!omitOne) {
            out.Put(kKanjiDigits + d[i] * 2, 2);
        }
        if (i < 3) {
            out.Put(places[i]);
        }
    }
}

// Splits the value into groups of four digits: 12,345 gives 一万二千三百四十五. A group of zero writes
// nothing, so the value 0 gives an empty text.
void KanjiNumeral(Output& out, uint32_t v)
{
    uint32_t oku = v / 100000000u;
    uint32_t man = v / 10000u % 10000u;
    uint32_t units = v % 10000u;
    if (oku != 0) {
        KanjiGroup(out, oku, true);
        out.Put(kOku);
    }
    if (man != 0) {
        KanjiGroup(out, man, true);
        out.Put(kMan);
    }
    if (units != 0) {
        KanjiGroup(out, units, false);
    }
}

// m M t T k: the magnitude's text is built first so that the width can be filled before it.
void PutUnitNumber(Output& out, int32_t raw, char letter, int width)
{
    bool fullWidth = letter == 'M' || letter == 'T' || letter == 'k';
    uint32_t v = raw < 0 ? 0u - uint32_t(raw) : uint32_t(raw);
    char text[128];
    Output body{text, text + sizeof text - 1};
    auto number = [&](uint32_t n) {
        if (letter == 'M' || letter == 'T') {
            PutFullWidthNumber(body, n);
        } else {
            char digits[16];
            body.Put(digits, ToDigits(n, 10, false, digits));
        }
    };
    // The value counts tenths of a 貫: 37 gives 3貫 and 7 * 100 = 700文. A round amount such as 30
    // has no 文 part, but 0 keeps it and shows as 0文.
    if (letter == 'm' || letter == 'M') {
        if (v >= 10) {
            number(v / 10);
            body.Put(kKan);
        }
        if (v % 10 != 0 || v == 0) {
            number(v % 10 * 100);
            body.Put(kMon);
        }
    } else if (letter == 't' || letter == 'T') {
        // 123,456 gives 12万3456. The rest is not padded with zeros: 10,005 gives 1万5.
        if (v >= 10000) {
            number(v / 10000);
            body.Put(kMan);
        }
        if (v % 10000 != 0 || v == 0) {
            number(v % 10000); // 0 shows as 0: an empty number would be no number
        }
    } else {
        KanjiNumeral(body, v);
    }
    if (raw < 0) {
        if (fullWidth) {
            out.Put(char(0x7C));
        } else {
            out.Put(" -");
        }
    }
    out.Repeat(' ', width - body.count);
    out.Put(text, int(body.pos - text));
}

void PutText(Output& out, const char* s, int flags, int width, int precision)
{
    int n = s != nullptr ? int(std::strlen(s)) : 0;
    // Precision 0 means no limit, because FormatCore also passes 0 when the format gives none;
    // "%.0s" therefore writes the whole text.
    if (precision > 0 && n > precision) {
        n = precision; // counts bytes: may cut a double-byte character
    }
    int fill = width - n;
    if (fill < 0) {
        fill = 0;
    }
    if ((flags & kFlagZero) != 0) {
        out.Repeat('0', fill);
        out.Put(s, n);
        return;
    }
    int before = 0, after = 0;
    SplitFill(flags, fill, &before, &after);
    out.Repeat(' ', before);
    out.Put(s, n);
    out.Repeat(' ', after);
}

// Parses flags, width, precision, one size letter and the conversion letter in that order. The
// va_arg calls have to match the caller's arguments: a * width first, then a * precision, then the
// value.
void FormatCore(Output& out, const char* f, va_list args)
{
    if (f == nullptr) {
        return;
    }
    while (*f != 0) {
        if (*f != '%') {
            out.Put(*f++);
            continue;
        }
        ++f;
        if (*f == 0) {
            out.Put('%');
            return;
        }
        if (*f == '%') {
            out.Put('%');
            ++f;
            continue;
        }
        int flags = 0;
        // A 0 met here is a flag, so "%05d" means the zero flag and width 5.
        for (;; ++f) {
            int flag = *f == '-'   ? kFlagLeft
                       : *f == '+' ? kFlagPlus
                       : *f == '0' ? kFlagZero
                       : *f == ' ' ? kFlagSpace
                       : *f == '#' ? kFlagAlternate
                       : *f == '=' ? kFlagCentre
                                   : 0;
            if (flag == 0) {
                break;
            }
            flags |= flag;
        }
        // The Put functions turn the fill into leading zeros, which would leave nothing to align;
        // left and centre therefore cancel the zero flag.
        if ((flags & (kFlagLeft | kFlagCentre)) != 0) {
            flags &= ~kFlagZero;
        }
        if ((flags & kFlagPlus) != 0) {
            flags &= ~kFlagSpace;
        }
        int width = 0;
        if (*f == '*') {
            width = va_arg(args, int);
            if (width < 0) {
                flags |= kFlagLeft;
                flags &= ~kFlagZero;
                width = -width;
            }
            ++f;
        } else {
            while (*f >= '0' && *f <= '9') {
                // No longer growing from kMaxField on keeps long digit strings from overflowing:
                // the largest value reached is 4094 * 10 + 9 = 40949, which the clamp after the
                // precision brings down to 4095.
                width = width < kMaxField ? width * 10 + (*f - '0') : kMaxField;
                ++f;
            }
        }
        int precision = 0;
        if (*f == '.') {
            ++f;
            if (*f == '*') {
                precision = va_arg(args, int);
                ++f;
            } else {
                while (*f >= '0' && *f <= '9') {
                    precision = precision < kMaxField ? precision * 10 + (*f - '0') : kMaxField;
                    ++f;
                }
            }
        }
        width = width > kMaxField ? kMaxField : width;
        precision = precision < 0 ? 0 : precision > kMaxField ? kMaxField : precision;
        if (*f == 'l' || *f == 'F' || *f == 'N') {
            ++f;
        }
        char letter = *f;
        if (letter == 0) {
            return; // the format ends inside a conversion
        }
        ++f;
        switch (letter) {
        case 'd':
        case 'i':
        case 'u':
        case 'o':
        case 'x':
        case 'X':
            PutInteger(out, va_arg(args, int), letter, flags, width, precision);
            break;
        case 'c':
            out.Put(char(va_arg(args, int) & 0xFF));
            break;
        case 's':
            PutText(out, va_arg(args, const char*), flags, width, precision);
            break;
        case 'w':
            PutFullWidthInteger(out, uint32_t(va_arg(args, int)), flags, width, precision);
            break;
        case 'y': {
            uint32_t v = uint32_t(va_arg(args, int));
            if (v <= 9) {
                PutFullWidthInteger(out, v, flags, width, precision);
            } else {
                PutInteger(out, int32_t(v), 'u', flags, width, precision);
            }
            break;
        }
        case 'm':
        case 'M':
        case 't':
        case 'T':
        case 'k':
            PutUnitNumber(out, va_arg(args, int), letter, width);
            break;
        default:
            break; // produces nothing and takes no argument
        }
    }
}

} // namespace

int FormatTextV(char* buffer, const char* format, va_list args)
{
    Output out{buffer, nullptr};
    FormatCore(out, format, args);
    *out.pos = 0;
    return out.count;
}

int FormatText(char* buffer, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int n = FormatTextV(buffer, format, args);
    va_end(args);
    return n;
}

int FormatTextBoundedV(char* buffer, int size, const char* format, va_list args)
{
    if (buffer == nullptr || size <= 0) {
        return 0;
    }
    Output out{buffer, buffer + size - 1};
    FormatCore(out, format, args);
    if (out.count > int(out.pos - buffer)) {
        // Cut: a double-byte character whose second byte fell past the bound goes entirely.
        char* last = nullptr;
        // A second byte can look like a lead byte, so the last character is found by walking from
        // the start. With size 4 and two double-byte characters, three bytes are stored, last
        // stops at byte 2 and that half character is dropped.
        for (char* p = buffer; p < out.pos; p += IsSjisLeadByte(uint8_t(*p)) ? 2 : 1) {
            last = p;
        }
        if (last != nullptr && IsSjisLeadByte(uint8_t(*last)) && last + 1 >= out.pos) {
            out.pos = last;
        }
    }
    *out.pos = 0;
    return int(out.pos - buffer);
}

int FormatTextBounded(char* buffer, int size, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int n = FormatTextBoundedV(buffer, size, format, args);
    va_end(args);
    return n;
}

int TextLength(const char* text)
{
    return text != nullptr ? int(std::strlen(text)) : 0;
}

// The source comes first here and in the Sjis copies, but CopyTextN takes the destination first.
// The destination must hold the text and its terminator.
char* CopyText(const char* source, char* destination)
{
    std::strcpy(destination, source);
    return destination;
}

char* CopyTextN(char* destination, int n, const char* source)
{
    int i = 0;
    for (; i < n && source[i] != 0; ++i) {
        destination[i] = source[i];
    }
    destination[i] = 0;
    return destination;
}

// limit bounds where a character may start, n where it may end: with limit 3 and n 10, two
// double-byte characters are copied, the second starting at byte 2 and ending past the limit.
char* CopySjisTextN(const char* source, char* destination, int limit, int n)
{
    int i = 0;
    while (i < n && i < limit && source[i] != 0) {
        if (IsSjisLeadByte(uint8_t(source[i]))) {
            if (source[i + 1] == 0 || i + 2 > n) {
                break; // a lead byte whose second byte does not fit (or is missing)
            }
            destination[i] = source[i];
            destination[i + 1] = source[i + 1];
            i += 2;
        } else {
            destination[i] = source[i];
            ++i;
        }
    }
    destination[i] = 0;
    return destination;
}

char* CopySjisText(const char* source, char* destination, int n)
{
    return CopySjisTextN(source, destination, n, n);
}

char* AppendText(char* text, const char* addition)
{
    std::strcat(text, addition);
    return text;
}

char* AppendTextN(int size, char* text, const char* addition)
{
    int len = TextLength(text);
    if (len >= size - 1 || addition == nullptr) {
        return text;
    }
    CopyTextN(text + len, size - 1 - len, addition);
    return text;
}

// Saves the part behind the position, writes the addition over it and puts the saved part back
// after it: "cd" at 2 in "abef" gives "abcdef". The caller provides room in text for the added
// bytes.
char* InsertText(const char* addition, int position, char* text, int n)
{
    int len = TextLength(text);
    if (position < 0 || position >= len) {
        position = len;
    }
    char tail[1024];
    int tailLen = len - position;
    if (tailLen >= int(sizeof tail)) {
        return text;
    }
    std::memcpy(tail, text + position, size_t(tailLen) + 1);
    int copied = 0;
    // With n 1, CopySjisText would copy nothing of a double-byte character, not even its lead
    // byte.
    if (n == 1 && addition[0] != 0) {
        text[position] = addition[0]; // one byte is copied as it is
        copied = 1;
    } else {
        CopySjisText(addition, text + position, n);
        copied = TextLength(text + position);
    }
    std::memcpy(text + position + copied, tail, size_t(tailLen) + 1);
    return text;
}

// The signed comparison puts bytes from 0x80 up, such as Shift-JIS lead bytes, below ASCII and
// even below the terminator: an empty text compares greater than one beginning with such a byte.
int CompareText(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        signed char x = static_cast<signed char>(*a), y = static_cast<signed char>(*b);
        if (x != y) {
            return x < y ? -1 : 1;
        }
        if (x == 0) {
            return 0;
        }
    }
}

int CompareTextNoCase(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        signed char x = static_cast<signed char>(*a), y = static_cast<signed char>(*b);
        if (x >= 'a' && x <= 'z') {
            x = static_cast<signed char>(x - 32);
        }
        if (y >= 'a' && y <= 'z') {
            y = static_cast<signed char>(y - 32);
        }
        if (x != y) {
            return x < y ? -1 : 1;
        }
        if (x == 0) {
            return 0;
        }
    }
}

namespace {

int CountVisible(const char* text, bool stopAtLineFeed)
{
    if (text == nullptr) {
        return 0;
    }
    int n = 0;
    const char* p = text;
    while (*p != 0) {
        if (stopAtLineFeed && *p == '\n') {
            break;
        }
        // ESC [ is skipped through the next x; without an x it swallows the rest of the text, and
        // a line feed inside it does not end the line. Any other ESC is skipped alone and the byte
        // after it counts.
        if (*p == 0x1B) {
            ++p;
            if (*p == '[') {
                while (*p != 0 && *p != 'x') {
                    ++p;
                }
                if (*p == 'x') {
                    ++p;
                }
            }
            continue;
        }
        ++n;
        ++p;
    }
    return n;
}

} // namespace

int CountVisibleChars(const char* text)
{
    return CountVisible(text, false);
}

int CountVisibleCharsInLine(const char* text)
{
    return CountVisible(text, true);
}

// A byte in the lead range may also be a second byte, so the run of such bytes before the last
// byte decides. They pair up from the start of the run, and an odd run leaves one that leads the
// last byte: for 82 82 82 41 the run is 3 and the character starts two bytes back.
const char* GetPrevCharStart(const char* begin, const char* position)
{
    if (begin == nullptr || position == nullptr || begin >= position) {
        return nullptr;
    }
    int run = 0;
    for (const char* p = position - 2; p >= begin && IsSjisLeadByte(uint8_t(*p)); --p) {
        ++run;
    }
    return (run % 2 == 1) ? position - 2 : position - 1;
}

void SwapWords(void* a, void* b)
{
    uint8_t t[4];
    std::memcpy(t, a, 4);
    std::memcpy(a, b, 4);
    std::memcpy(b, t, 4);
}

int ParseInteger(const char* text)
{
    if (text == nullptr) {
        return 0;
    }
    const char* p = text;
    bool negative = false;
    uint32_t base = 10;
    // After a sign the number is decimal whatever follows: "-010" is -10 and "-0x10" is 0, while
    // "010" is 8 and "0x10" is 16.
    if (*p == '-' || *p == '+') {
        negative = *p == '-';
        ++p;
    } else if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        base = 16;
        p += 2;
    } else if (p[0] == '0') {
        base = 8;
        ++p;
    }
    // Stops at the first byte that is not a digit of the base: taking every byte as a digit
    // would read "12a" as 130 and a trailing space as a digit.
    uint32_t result = 0;
    for (; *p != 0; ++p) {
        uint8_t c = uint8_t(*p);
        uint32_t digit = c >= '0' && c <= '9'   ? c - '0'
                         : c >= 'A' && c <= 'F' ? c - 'A' + 10
                         : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                : 99;
        if (digit >= base) {
            break;
        }
        result = result * base + digit; // wraps like the system's own arithmetic
    }
    return negative ? int(0u - result) : int(result);
}
