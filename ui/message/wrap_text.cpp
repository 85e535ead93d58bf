/*
 * Breaks Shift-JIS text into lines of a given column width, which closing marks may overrun.
 * WrapTextLines reads one token at a time (a character, a markup or a link control), decides
 * whether a break comes before it, and then writes it through CWrapWriter. The current colour and
 * link are remembered in their opening form so that a new line can repeat them. The position of
 * the last visible character is kept too, so that an opening bracket can be taken back from a line
 * end.
 */
#include "ui/message/wrap_text.h"

#include <cstdint>
#include <cstring>

#include "host/bytes.h"
#include "platform/text_format.h"
#include "ui/text/text_utils.h"

namespace {

constexpr int kMarkupBytes = 64;
constexpr int kLinkBytes = 12;

const char* const kStartForbidden[] = {".",  ",",  "]",  ")",  ">",  "}", "．", "，", "、", "。",
                                       "」", "』", "）", "・", "＞", "≫", "】", "］", "》"};
const char* const kEndForbidden[] = {"[", "(", "<", "{", "「", "『", "（", "＜", "≪", "【", "［", "《"};

// Compares just the first character of text. An entry matches only with the exact byte length, 1
// or 2, so the list literals must compile to Shift-JIS bytes.
template <size_t N> bool InList(const char* const (&list)[N], const char* text)
{
    if (text == nullptr || text[0] == '\0') {
        return false;
    }
    bool twoByte = IsSjisLeadByte(uint8_t(text[0])) && text[1] != '\0';
    for (const char* entry : list) {
        size_t n = std::strlen(entry);
        if (n == (twoByte ? 2u : 1u) && std::memcmp(entry, text, n) == 0) {
            return true;
        }
    }
    return false;
}

bool IsLinkControl(uint8_t c)
{
    return c == 0x1C || c == 0x1D;
}

// Length of a colour markup at p (ESC "[" up to two digits and a letter), 0 when none.
int ColourMarkupLength(const uint8_t* p, int* number, char* letter)
{
    if (p[0] != 0x1B || p[1] != '[') {
        return 0;
    }
    int i = 2;
    int n = 0;
    // Two digits at most: ESC[12x gives length 5, while a third digit lands where the letter must
    // be and gives 0. The terminator fails each test, so nothing behind it is read.
    while (i < 4 && p[i] >= '0' && p[i] <= '9') {
        n = n * 10 + (p[i] - '0');
        ++i;
    }
    uint8_t c = p[i];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) {
        return 0;
    }
    *number = n;
    *letter = char(c);
    return i + 1;
}

bool IsLinkOpening(const uint8_t* p)
{
    if (!IsLinkControl(p[0]) || p[1] != '[' || !IsLinkControl(p[2]) || p[3] != 'I') {
        return false;
    }
    for (int i = 4; i < kLinkBytes; ++i) {
        if (p[i] < '0' || p[i] > '9') {
            return false;
        }
    }
    return true;
}

class CWrapWriter {
public:
    CWrapWriter(char* out, size_t size) : m_out(out), m_size(size) { m_out[0] = '\0'; }
    bool Append(const char* bytes, size_t n)
    {
        // A piece goes in whole or not at all, so a character or markup is not split; with size 8
        // and 6 bytes used, 2 more would need 9. After one refusal later pieces are refused too,
        // even short ones.
        if (m_full || m_len + n + 1 > m_size) {
            m_full = true;
            return false;
        }
        std::memcpy(m_out + m_len, bytes, n);
        m_len += n;
        m_out[m_len] = '\0';
        return true;
    }
    size_t Length() const { return m_len; }
    void Truncate(size_t len)
    {
        m_len = len;
        m_out[m_len] = '\0';
    }
    const char* At(size_t pos) const { return m_out + pos; }
    bool Full() const { return m_full; }

private:
    char* m_out;
    size_t m_size;
    size_t m_len = 0;
    bool m_full = false;
};

} // namespace

bool IsWrapLineStartForbidden(const char* text)
{
    return InList(kStartForbidden, text);
}

bool IsWrapLineEndForbidden(const char* text)
{
    return InList(kEndForbidden, text);
}

int WrapTextLines(char* output, size_t outputSize, const char* text, int width, int maxLines)
{
    if (output == nullptr || outputSize == 0) {
        return 0;
    }
    // Cleared before text is read, so the two must not share storage.
    output[0] = '\0';
    if (text == nullptr || text[0] == '\0' || width <= 0) {
        return 0;
    }
    CWrapWriter out(output, outputSize);
    char colour[kMarkupBytes] = {};
    char link[kMarkupBytes] = {};
    bool halfMode = false;
    int column = 0;
    int lines = 1;
    // The last character of non-zero width written: where it starts in the output, its bytes.
    bool haveLast = false;
    size_t lastStart = 0;
    int lastWidth = 0;
    bool lastEndForbidden = false;

    const auto* p = reinterpret_cast<const uint8_t*>(text);
    while (*p != 0 && !out.Full()) {
        int len = 1;
        int w = 1;
        bool lineFeed = false;
        int number = 0;
        char letter = 0;
        int markup = 0;
        if (IsSjisLeadByte(p[0]) && p[1] != 0) {
            len = 2;
            w = halfMode && HasHalfWidthKana(uint16_t(host::ReadBE16(p))) ? 1 : 2;
        } else if (p[0] == '\n') {
            w = 0;
            lineFeed = true;
        } else if (IsHalfWidthVoicedKana(reinterpret_cast<const char*>(p))) {
            // Two bytes but one column, as w keeps its default.
            len = 2;
        } else if ((markup = ColourMarkupLength(p, &number, &letter)) != 0) {
            len = markup;
            w = 0;
        } else if (IsLinkControl(p[0]) && IsLinkOpening(p)) {
            len = kLinkBytes;
            w = 0;
        } else if (IsLinkControl(p[0])) {
            len = p[1] == ']' ? 2 : 1;
            w = 0;
        }

        // Markup has width 0 and so never forces a break. With width 10, a two-column character
        // fits at column 8 and breaks at column 9.
        bool needBreak = lineFeed || (w > 0 && column + w > width);
        if (needBreak && !lineFeed && IsWrapLineStartForbidden(reinterpret_cast<const char*>(p))) {
            needBreak = false; // stays on the line past the width
        }
        if (needBreak) {
            // An opening bracket left at the line end moves down with any markup written after it.
            // The column test matters because lastStart may still point before a line feed, and
            // truncating there would delete the newline.
            bool move = !lineFeed && haveLast && lastEndForbidden && column > 0;
            char moved[kMarkupBytes] = {};
            size_t movedLen = 0;
            int movedWidth = 0;
            if (move) {
                movedLen = out.Length() - lastStart;
                if (movedLen >= sizeof(moved)) {
                    move = false;
                    movedLen = 0;
                } else {
                    std::memcpy(moved, out.At(lastStart), movedLen);
                    movedWidth = lastWidth;
                    out.Truncate(lastStart);
                }
            }
            // Comes after the truncation, so the link is closed on the old line; it is opened
            // again below.
            if (link[0] != '\0') {
                const char close[2] = {link[0], ']'};
                out.Append(close, 2);
            }
            // Stops before the newline, so the output holds no more than maxLines lines; the rest
            // of the text and a bracket just taken back are dropped. A limit of 0 or less means
            // none.
            if (maxLines > 0 && lines >= maxLines) {
                return lines;
            }
            out.Append("\n", 1);
            out.Append(colour, std::strlen(colour));
            out.Append(link, std::strlen(link));
            if (move) {
                lastStart = out.Length();
                out.Append(moved, movedLen);
            }
            column = movedWidth;
            ++lines;
        }

        // Just the remembered state changes here; the markup itself is still copied below.
        if (markup != 0) {
            if (letter == 'x' && number != 0) {
                std::memcpy(colour, p, size_t(len));
                colour[len] = '\0';
            } else if (letter == 'x' || letter == 'd') {
                colour[0] = '\0';
            } else if (letter == 'h') {
                halfMode = true;
            } else if (letter == 'z') {
                halfMode = false;
            }
        } else if (len == kLinkBytes && IsLinkControl(p[0])) {
            std::memcpy(link, p, kLinkBytes);
            link[kLinkBytes] = '\0';
        } else if (IsLinkControl(p[0])) {
            link[0] = '\0';
        }

        // The break above has already written the newline. With no line limit, "abc" and a line
        // feed count as 2 lines.
        if (!lineFeed) {
            size_t start = out.Length();
            if (!out.Append(reinterpret_cast<const char*>(p), size_t(len))) {
                break;
            }
            column += w;
            if (w > 0) {
                haveLast = true;
                lastStart = start;
                lastWidth = w;
                lastEndForbidden = IsWrapLineEndForbidden(reinterpret_cast<const char*>(p));
            }
        }
        p += len;
    }
    return lines;
}
