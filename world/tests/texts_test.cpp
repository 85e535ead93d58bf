// Computed texts of the world that need no message manager; the rest are in ui/tests/world_texts_test.cpp.

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "world/game_data.h"
#include "world/online_tables.h"
#include "world/person.h"
#include "world/rules/city_distance.h"
#include "world/short_texts.h"

namespace {

TEST(EllipsizeText, CutsLongTextsWithoutSplittingACharacter)
{
    // The case table keeps only a pointer to this text, so the string must outlive the loop below.
    const std::string long200(200, 'z');
    struct Case {
        const char* text;
        int max;
        std::string expected;
    };
    // The expected texts count two bytes for a Japanese character and two for the ellipsis. A max
    // of 8 therefore leaves six bytes of text, and the ten letters become "abcdef…".
    const Case cases[] = {
        {"abcdefghij", 8, "abcdef…"},
        {"abcdefgh", 8, "abcdefgh"}, // exactly max: whole
        {"あいうえお", 7, "あい…"},  // 5 bytes of room hold two characters, not two and a half
        {"あいうえお", 10, "あいうえお"},
        {"abc", 2, "…"},
        {"ab", 2, "ab"},
        {long200.c_str(), 128, std::string(126, 'z') + "…"},
        {"abcdefghij", 1, ""},
        {"abcdefghij", 129, ""},
        {"", 8, ""},
        {nullptr, 8, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text == nullptr ? "(null)" : c.text) + " / " + std::to_string(c.max));
        const char* out = EllipsizeText(c.text, c.max);
        // A null result would crash the string constructor below, so it ends the test here; even a
        // null text must give a real pointer.
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(std::string(out), c.expected);
        // The limit is in bytes and includes the mark. A max outside 2 to 128 leaves no room at
        // all, so the result must then have length 0.
        EXPECT_LE(int(std::strlen(out)), c.max < 2 || c.max > 128 ? 0 : c.max);
    }
}

TEST(FormatShortDateText, TakesElevenBytesFromTheSixthAndMarksTheThird)
{
    struct Case {
        const char* text;
        std::string expected;
    };
    // Reading starts at offset 5: the first text yields "12-18 19:40", exactly eleven bytes, and
    // its third byte then becomes the slash.
    const Case cases[] = {
        {"2026-12-18 19:40:00", "12/18 19:40"},
        {"2026/01/05", "01/05"},
        {"2026-0", "0"},   // too short for the mark
        {"2026-07", "07"}, // the third byte is the terminator: left alone
        {"12345", ""},     // no date at all, and nothing past the end is read
        {"", ""},
        {nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text == nullptr ? "(null)" : c.text);
        EXPECT_EQ(std::string(FormatShortDateText(c.text)), c.expected);
    }
}

TEST(BiographyMessageId, ByPersonIdRange)
{
    // Ids are tested at the first and last of a range, inside which id and message differ by a
    // constant. That is 14950 for 800 to 899. Ids 1225 to 1231 use 14642 although the ranges on
    // both sides use 14702.
    const int cases[][2] = {
        {0, 15'000},     {799, 15'799},   {800, 15'750},   {899, 15'849},   {900, 15'787},   {999, 15'886},
        {1'000, -1},     {1'149, -1},     {1'150, 15'852}, {1'224, 15'926}, {1'225, 15'867}, {1'231, 15'873},
        {1'232, 15'934}, {1'299, 16'001}, {1'300, 15'780}, {1'349, 15'829}, {1'350, -1},     {-1, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetBiographyMessageId(c[0]), c[1]) << "person " << c[0];
    }
}

TEST(OnlineTexts, NamesAndDatesAreCutAndStayInsideTheirRecords)
{
    // A history record has 176 bytes: the name field is 129 bytes from offset 8, the date field
    // the last 39 from offset 137.
    std::vector<uint8_t> history(2 * 176, 0);
    const std::string opponent = "とても長い名前の対戦相手さんです"; // 32 bytes: shown whole
    std::memcpy(history.data() + 8, opponent.data(), opponent.size());
    std::memcpy(history.data() + 137, "2026-12-18 19:40:00", 19);
    // The second record has no terminator anywhere in its name or date field.
    std::memset(history.data() + 176 + 8, 'n', 129);
    // This field ends with the block itself, so a read that ran on to a terminator would leave the
    // loaded bytes.
    std::memset(history.data() + 176 + 137, '7', 39);
    ASSERT_TRUE(GetNetHistoryTable()->Load(history.data(), 2));
    EXPECT_EQ(std::string(GetNetHistoryTable()->GetNetHistory(0)->GetName()), opponent);
    EXPECT_EQ(std::string(GetNetHistoryTable()->GetNetHistory(0)->GetDateText()), "12/18 19:40");
    // The name limit is 32 bytes: thirty letters plus the two-byte mark.
    EXPECT_EQ(std::string(GetNetHistoryTable()->GetNetHistory(1)->GetName()), std::string(30, 'n') + "…");
    EXPECT_EQ(std::string(GetNetHistoryTable()->GetNetHistory(1)->GetDateText()), "77/77777777");

    std::vector<uint8_t> header(64, 0);
    header[0] = 2;
    std::memcpy(header.data() + 20, "2026-11-30 08:05", 16);
    std::vector<uint8_t> ranking(2 * 176, 0);
    std::memcpy(ranking.data(), "第一位の名人さん", 16);
    std::memset(ranking.data() + 176, 'r', 176);
    ASSERT_TRUE(GetNetRankingTable()->Load(header.data(), ranking.data()));
    // Ranking names are limited to 12 bytes, which is five two-byte characters or ten letters
    // before the mark.
    EXPECT_EQ(std::string(GetNetRankingTable()->GetNetRanking(0)->GetName()), "第一位の名…");
    EXPECT_EQ(std::string(GetNetRankingTable()->GetNetRanking(1)->GetName()), "rrrrrrrrrr…");
    EXPECT_EQ(std::string(GetNetRankingTable()->GetDateText()), "11/30 08:05");

    std::vector<uint8_t> user(264, 0);
    std::memcpy(user.data(), "ユーザー", 8);
    GetNetUser()->Copy(user.data());
    EXPECT_EQ(std::string(GetNetUser()->GetName()), "ユーザー");
    // The whole record is filled, so nothing after the name can end it by chance.
    std::memset(user.data(), 'u', 264);
    GetNetUser()->Copy(user.data());
    EXPECT_EQ(std::string(GetNetUser()->GetName()), "uuuuuuuuuu…");
    GetNetUser()->Clear();
    EXPECT_EQ(std::string(GetNetUser()->GetName()), "");

    // Both tables are reached through global accessors and outlive this test, so they are loaded
    // with no records before it ends.
    GetNetHistoryTable()->Load(nullptr, 0);
    const std::vector<uint8_t> empty(64, 0);
    GetNetRankingTable()->Load(empty.data(), nullptr);
}

} // namespace
