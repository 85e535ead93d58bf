#include "ui/message/wrap_text.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

namespace {

struct WrapCase {
    const char* text;
    int width;
    int maxLines;
    const char* expected;
    int lines;
};

// clang-format off
const WrapCase kWrapCases[] = {
    {"あいうえお。", 10, 0, "あいうえお。", 1},                    // 。 stays past the width
    {"あいうえおか", 10, 0, "あいうえお\nか", 2},
    {"あいうえ「かき", 10, 0, "あいうえ\n「かき", 2},              // 「 moves down with the next character
    {"abcdefghi(j", 10, 0, "abcdefghi\n(j", 2},                    // one-byte opening bracket too
    {"あいうえお」か", 10, 0, "あいうえお」\nか", 2},
    {"\n", 10, 0, "\n", 2},
    {"ab\ncd", 10, 0, "ab\ncd", 2},
    {"あいうえおかきくけこさ", 10, 1, "あいうえお", 1},            // only what fits the one line
    {"あいうえお「か", 10, 1, "あいうえお", 1},
    {"\x1b[1xあいうえおか\x1b[0xき", 10, 0, "\x1b[1xあいうえお\n\x1b[1xか\x1b[0xき", 2}, // colour reopened
    {"\x1c[\x1cI00000001あいうえおか\x1c]", 10, 0,
     "\x1c[\x1cI00000001あいうえお\x1c]\n\x1c[\x1cI00000001か\x1c]", 2},       // link closed and reopened
    {"\x1b[hアイウエオカキクケコ\x1b[zサ", 10, 0, "\x1b[hアイウエオカキクケコ\x1b[z\nサ", 2}, // half-width mode
    {"ｶﾞｷﾞｸﾞｹﾞｺﾞｻﾞｼﾞｽﾞｾﾞｿﾞﾀ", 10, 0, "ｶﾞｷﾞｸﾞｹﾞｺﾞｻﾞｼﾞｽﾞｾﾞｿﾞ\nﾀ", 2},   // voiced pairs are one column
    {"abc", 0, 0, "", 0},
    {"", 10, 0, "", 0},
};
// clang-format on

TEST(WrapTextLines, FollowsTheLineBreakRules)
{
    for (const WrapCase& c : kWrapCases) {
        char out[512];
        int lines = WrapTextLines(out, sizeof(out), c.text, c.width, c.maxLines);
        EXPECT_EQ(std::string(out), std::string(c.expected)) << "text: " << c.text;
        EXPECT_EQ(lines, c.lines) << "text: " << c.text;
    }
}

TEST(WrapTextLines, NeverWritesPastTheOutput)
{
    std::string text;
    for (int i = 0; i < 100; ++i) {
        text += "\x1b[12xあいうえおかきくけこ";
    }
    char out[64];
    std::memset(out, 'Z', sizeof(out));
    char guard[8];
    std::memset(guard, 'G', sizeof(guard));
    WrapTextLines(out, 40, text.c_str(), 6, 0);
    EXPECT_LT(std::strlen(out), 40u);
    EXPECT_EQ(out[63], 'Z');
    EXPECT_EQ(WrapTextLines(nullptr, 0, text.c_str(), 6, 0), 0);
}

} // namespace
