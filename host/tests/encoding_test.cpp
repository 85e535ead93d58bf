// The Shift-JIS and UTF-8 conversions at the desktop and the online service.
#include "host/encoding.h"

#include <gtest/gtest.h>

namespace {

// Literals in the tables are split after a hex escape where the next character is a hex digit too:
// "\x82" "1" written as one literal would be read as the single escape \x821.
struct ConvertCase {
    const char* what;
    const char* from;
    const char* to;
};

} // namespace

TEST(EncodingTest, AStrayLeadByteCostsOnlyItself)
{
    // clang-format off
    const ConvertCase cases[] = {
        {"newline after a lead byte", "ab\x82\n" "cd", "ab?\ncd"},
        {"digits after a lead byte", "\x82" "1" "23", "?123"},
        {"lead byte at the end", "ab\x82", "ab?"},
        {"an unassigned pair is one mark", "\x85\x40" "A", "?A"}, // row 0x85 is empty
        {"a whole character", "\x82\xA0", "\xE3\x81\x82"},
        {"stray then a character", "\x82\x0D\x82\xA0", "?\r\xE3\x81\x82"},
        {"0x7F cannot be a trail", "\x81\x7F" "x", "?\x7Fx"},
        {"half-width katakana stay single", "\xB1" "a", "\xEF\xBD\xB1" "a"},
    };
    // clang-format on
    for (const ConvertCase& c : cases) {
        // The input is a C string, so it ends at its first zero byte and no case can hold one.
        EXPECT_EQ(host::detail::SjisToUtf8(c.from), c.to) << c.what;
    }
}

// Here the input is UTF-8 and the result Shift-JIS. The four bytes of the emoji give one mark,
// while the two bytes of the broken sequence before "b" give two.
TEST(EncodingTest, LenientUtf8MarksOnlyWhatHasNoShiftJisForm)
{
    // clang-format off
    const ConvertCase cases[] = {
        {"e acute", "caf\xC3\xA9!", "caf?!"},
        {"an emoji is one mark", "a\xF0\x9F\x98\x80" "b", "a?b"},
        {"Japanese kept", "\xE5\xB8\x82\xF0\x9F\x98\x80\xE6\xB0\x91", "\x8E\x73?\x96\xAF"},
        {"a broken sequence keeps the next byte", "a\xE5\xB8" "b", "a??b"},
        {"cut at the end", "a\xE5", "a?"},
    };
    // clang-format on
    for (const ConvertCase& c : cases) {
        EXPECT_EQ(host::detail::Utf8ToSjisLenient(c.from), c.to) << c.what;
        std::string strict;
        EXPECT_FALSE(host::detail::Utf8ToSjis(c.from, &strict)) << c.what << ": the strict form refuses";
    }
}
