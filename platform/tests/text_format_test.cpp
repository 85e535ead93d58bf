#include "platform/text_format.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "platform/ring_string_buffer.h"

namespace {

std::string Fmt(const char* format, ...)
{
    char buffer[512];
    va_list args;
    va_start(args, format);
    int n = FormatTextV(buffer, format, args);
    va_end(args);
    EXPECT_EQ(n, int(std::strlen(buffer))) << format;
    return buffer;
}

// Full-width digits as the formatter writes them.
std::string Wide(const char* digits)
{
    std::string s;
    for (const char* p = digits; *p != 0; ++p) {
        s += char(0x82);
        s += char(0x4F + (*p - '0'));
    }
    return s;
}

} // namespace

TEST(FormatTextTest, IntegerConversions)
{
    struct Case {
        const char* format;
        int value;
        const char* expect;
    };
    const Case cases[] = {
        {"%d", -42, "-42"},
        {"%5d", -42, "  -42"},
        {"%-5d|", -42, "-42  |"},
        {"%05d", -42, "-0042"},
        {"%=6d|", 42, "  42  |"},
        {"%=5d|", 42, " 42  |"},
        {"%+d", 0, "0"},
        {"%+d", 7, "+7"},
        {"% d", 7, " 7"},
        {"%+ d", 7, "+7"},
        {"%-05d|", 3, "3    |"},
        {"%.3d", 5, "005"},
        {"%6.3d", -5, "  -005"},
        {"%#d", 9, "9"},
        {"%u", -1, "4294967295"},
        {"%+u", 7, "+7"},
        {"% u", 7, " 7"},
        {"%+u", 0, "0"},
        {"%x", 255, "ff"},
        {"%#x", 255, "0xff"},
        {"%#X", 255, "0XFF"},
        {"%#o", 8, "010"},
        {"%o", 8, "10"},
        {"%+x", 255, "ff"},
        {"%08X", 0xBEEF, "0000BEEF"},
        {"%ld", 12, "12"},
        {"%Fd%Nd", 1, "10"}, // size letters change nothing
        {"%02d/%02d", 3, "03/00"},
        {"%d", -2147483647 - 1, "-2147483648"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Fmt(c.format, c.value, 0), c.expect) << c.format << " " << c.value;
    }
    EXPECT_EQ(Fmt("%*d|%-*d|", 4, 1, 3, 2), "   1|2  |");
    EXPECT_EQ(Fmt("%.*d", 4, 7), "0007");
}

TEST(FormatTextTest, TextCharacterAndEscapes)
{
    EXPECT_EQ(Fmt("%s and %s", "one", "two"), "one and two");
    EXPECT_EQ(Fmt("[%5s][%-5s][%=5s]", "ab", "ab", "ab"), "[   ab][ab   ][ ab  ]");
    EXPECT_EQ(Fmt("[%05s]", "ab"), "[000ab]");
    EXPECT_EQ(Fmt("[%s]", static_cast<const char*>(nullptr)), "[]");
    EXPECT_EQ(Fmt("%.2s", "abcdef"), "ab");
    // Precision counts bytes: two double-byte characters cut after three bytes.
    EXPECT_EQ(Fmt("%.3s", "\x95\x5C\x8E\xA6"), "\x95\x5C\x8E");
    EXPECT_EQ(Fmt("%c%c", 'A', 0x142), "AB");
    EXPECT_EQ(Fmt("100%%"), "100%");
    EXPECT_EQ(Fmt("50%"), "50%");
    EXPECT_EQ(Fmt("abc%5"), "abc"); // ends inside a conversion
    EXPECT_EQ(Fmt("%q%d", 5), "5"); // an unknown letter takes no argument
}

TEST(FormatTextTest, GameConversions)
{
    struct Case {
        const char* format;
        int value;
        std::string expect;
    };
    const Case cases[] = {
        {"%m", 37, "3貫700文"},
        {"%m", 30, "3貫"},
        {"%m", 7, "700文"},
        {"%m", 0, "0文"},
        {"%m", -37, " -3貫700文"},
        {"%M", 37, Wide("3") + "貫" + Wide("700") + "文"},
        {"%M", -7, std::string("\x7C").append(Wide("700")).append("文")},
        {"%10m", 37, "  3貫700文"}, // the width counts the bytes of the text
        {"%t", 123456, "12万3456"},
        {"%t", 120000, "12万"},
        {"%t", 999, "999"},
        {"%t", 0, "0"},
        {"%T", 10001, Wide("1") + "万" + Wide("1")},
        {"%k", 12345, "一万二千三百四十五"},
        {"%k", 1000, "千"},
        {"%k", 10000000, "一千万"},
        {"%k", 111, "百十一"},
        {"%k", 210000005, "二億一千万五"}, // 一 stays before 千 ending the 万 group
        {"%k", 100000000, "一億"},
        {"%k", 0, ""},
        {"%w", 2024, Wide("2024")},
        {"%+w", 5, "\x81\x7B" + Wide("5")},
        {"% w", 5, "  " + Wide("5")},
        {"%3w", 5, "    " + Wide("5")},
        {"%03w", 5, Wide("005")},
        {"%y", 7, Wide("7")},
        {"%y", 12, "12"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Fmt(c.format, c.value), c.expect) << c.format << " " << c.value;
    }
}

TEST(FormatTextTest, CountsEveryCharacterProducedAndBoundsTheOutput)
{
    char buffer[16];
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(FormatTextBounded(buffer, 5, "%s", "0123456789"), 4);
    EXPECT_STREQ(buffer, "0123");
    EXPECT_EQ(buffer[5], '#');
    EXPECT_EQ(FormatTextBounded(buffer, 1, "%d", 12345), 0);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(FormatTextBounded(buffer, 0, "%d", 1), 0);
    EXPECT_EQ(buffer[0], 0);
    // Wide forms count two per character; money counts its kanji bytes.
    char wide[64];
    EXPECT_EQ(FormatText(wide, "%w", 12), 4);
    EXPECT_EQ(FormatText(wide, "%m", 37), 8);
    // A huge width fills but never passes the bound.
    char small[8];
    std::memset(small, '#', sizeof small);
    EXPECT_EQ(FormatTextBounded(small, 6, "%999999d", 1), 5);
    EXPECT_STREQ(small, "     ");
}

// A cut never leaves the first byte of a double-byte character, from the format or an argument.
TEST(FormatTextTest, BoundedOutputEndsOnAWholeCharacter)
{
    struct Case {
        int size;
        const char* format;
        const char* argument;
        const char* expected;
    };
    const Case cases[] = {
        {8, "%s軍団", "あいう", "あいう"},   // 7 bytes of room: 軍 would be split
        {9, "%s軍団", "あいう", "あいう軍"}, // 8 bytes: 軍 fits whole
        {6, "%s", "a漢字", "a漢字"},         // exactly fits
        {5, "%s", "a漢字", "a漢"},           // the argument is cut before 字
        {4, "x%s", "表示", "x表"},           // 表's second byte is 0x5C, a backslash
    };
    for (const Case& c : cases) {
        char buffer[32];
        const int n = FormatTextBounded(buffer, c.size, c.format, c.argument);
        EXPECT_STREQ(buffer, c.expected) << c.size;
        EXPECT_EQ(n, int(std::strlen(c.expected))) << c.size;
    }
}

TEST(ScratchStringTest, RingOf128SlotsOf256Bytes)
{
    CRingStringBuffer& ring = GetScratchRing();
    ring.Reset();
    char* first = FormatScratchString(ring, "first %d", 1);
    EXPECT_STREQ(first, "first 1");
    for (int i = 1; i < 128; ++i) {
        char* s = TakeScratchString(ring);
        EXPECT_STREQ(s, "");
        EXPECT_NE(s, first);
    }
    char* again = TakeScratchString(ring);
    EXPECT_EQ(again, first); // the 129th reuses the first
    EXPECT_STREQ(first, "");

    std::string longText(300, 'x');
    char* cut = FormatScratchString(ring, "%s", longText.c_str());
    char* next = ring.GetSlot(ring.GetNextIndex());
    next[0] = 'N';
    EXPECT_EQ(std::strlen(cut), 255u);
    EXPECT_EQ(next[0], 'N'); // the following slot is untouched
    ring.Reset();
}

TEST(SjisTextTest, CopiesNeverSplitACharacter)
{
    const char two[] = "\x95\x5C\x8E\xA6"; // two double-byte characters
    char out[16];
    EXPECT_STREQ(CopySjisText(two, out, 3), "\x95\x5C");
    EXPECT_STREQ(CopySjisText(two, out, 4), two);
    EXPECT_STREQ(CopySjisText("ab\x95\x5C", out, 3), "ab");
    EXPECT_STREQ(CopySjisText("a\x95", out, 5), "a"); // a lead byte before the terminator
    EXPECT_STREQ(CopySjisTextN("abcdef", out, 3, 10), "abc");
    EXPECT_STREQ(CopySjisTextN("a\x95\x5C"
                               "b",
                               out, 2, 10),
                 "a\x95\x5C"); // starts before the limit
    EXPECT_STREQ(CopyTextN(out, 3, "abcdef"), "abc");
    char text[16] = "abc";
    EXPECT_STREQ(AppendTextN(6, text, "defgh"), "abcde");
    EXPECT_STREQ(AppendTextN(6, text, "z"), "abcde");
    char ins[32] = "abcdef";
    EXPECT_STREQ(InsertText("XY", 2, ins, 5), "abXYcdef");
    EXPECT_STREQ(InsertText("\x95\x5C\x8E\xA6", 0, ins, 3), "\x95\x5C"
                                                            "abXYcdef");
    EXPECT_STREQ(InsertText("!", -1, ins, 1), "\x95\x5C"
                                              "abXYcdef!");
}

TEST(SjisTextTest, ComparesCountsAndSteps)
{
    EXPECT_EQ(CompareText("abc", "abc"), 0);
    EXPECT_EQ(CompareText("abc", "abd"), -1);
    EXPECT_EQ(CompareText("ab", "abc"), -1);
    EXPECT_EQ(CompareText("\x95", "a"), -1);  // high bytes sort before ASCII
    EXPECT_EQ(CompareText("a\x95", "a"), -1); // ... and before the terminator
    EXPECT_EQ(CompareTextNoCase("SaveDat", "savedat"), 0);
    EXPECT_EQ(CountVisibleChars("a\x1B[36xb\x1B[0x"), 2);
    EXPECT_EQ(CountVisibleChars(nullptr), 0);
    EXPECT_EQ(CountVisibleChars("\x1B"
                                "ab"),
              2);
    EXPECT_EQ(CountVisibleCharsInLine("ab\ncd"), 2);
    const char text[] = "a\x95\x5C\x95\x5C"
                        "b";
    EXPECT_EQ(GetPrevCharStart(text, text + 5), text + 3);
    EXPECT_EQ(GetPrevCharStart(text, text + 6), text + 5);
    EXPECT_EQ(GetPrevCharStart(text, text + 1), text);
    EXPECT_EQ(GetPrevCharStart(text, text), nullptr);
    uint8_t a[4] = {1, 2, 3, 4}, b[4] = {5, 6, 7, 8};
    SwapWords(a, b);
    EXPECT_EQ(a[0], 5);
    EXPECT_EQ(b[3], 4);
}

TEST(SjisTextTest, ParseIntegerStopsAtTheFirstNonDigit)
{
    struct Case {
        const char* text;
        int value;
    };
    const Case cases[] = {
        {"0x1A", 26}, {"017", 15}, {"-12", -12}, {"+7", 7},     {"12a", 12}, {"0x", 0}, {"", 0},
        {"0", 0},     {"089", 0},  {"42 ", 42},  {"0XfF", 255}, {"-0x1", 0}, // after a sign the text is decimal
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseInteger(c.text), c.value) << c.text;
    }
    EXPECT_EQ(TextLength(nullptr), 0);
    EXPECT_EQ(TextLength("\x95\x5C"), 2);
}
