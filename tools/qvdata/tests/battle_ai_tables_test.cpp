/*
 * Builds the battle AI tables from the text sources in data/battle and checks what
 * MakeBattleAITableResources answers. The first test reads the stored bytes of the default tables.
 * The fixture tests work on a temporary copy of the folder, replace a source in it and compare the
 * builder's whole error text, so a message's wording, file name and line number are all under
 * test. An empty answer means the build succeeded.
 */
#include "tools/qvdata/battle_ai_tables.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "host/bytes.h"
#include "tools/qvdata/tests/temp_folder.h"

namespace qvtool {
namespace {

namespace fs = std::filesystem;

// The point table is flat, points within records: 30 * 10 * 60 = 18,000 bytes.
constexpr int kRecords = 30;
constexpr int kPoints = 10;
constexpr int kPointBytes = 60;

std::string DataFolder()
{
    return std::string(QV_SOURCE_DIR) + "/data";
}

// Every way of every default field leaves the defender's camp (point 0) and leads out; the fields
// with points have ways; the pair table has its full size.
TEST(BattleAITablesTest, TheDefaultWaysLeaveTheDefendersCampAndThePairTableIsWhole)
{
    std::map<int, std::vector<uint8_t>> stored;
    std::string error;
    ASSERT_TRUE(MakeBattleAITableResources(DataFolder(), stored, error)) << error;
    const std::vector<uint8_t>& points = stored[kAiRoutePointsResourceId];
    // operator[] yields an empty vector for an id that was not stored, so the size must be
    // asserted before the loops index into it.
    ASSERT_EQ(points.size(), size_t(kRecords * kPoints * kPointBytes));
    int fieldsWithWays = 0;
    for (int record = 0; record < kRecords; ++record) {
        int ways = 0;
        for (int way = 0; way < 8; ++way) {
            int first = -1;
            int count = 0;
            for (int i = 0; i < kPoints; ++i) {
                // Bytes 32 to 39 of a point hold its place on each of the eight ways, 0 when it is
                // not on that way. Record 2, point 3, way index 1 is byte (2 * 10 + 3) * 60 + 32 +
                // 1 = 1413.
                const uint8_t place = points[size_t(record * kPoints + i) * kPointBytes + 32 + size_t(way)];
                count += place != 0 ? 1 : 0;
                first = place == 1 ? i : first;
            }
            // An unused way is fine. A used one without a place 1 leaves first at -1 and fails
            // here too.
            if (count > 0) {
                ++ways;
                EXPECT_EQ(first, 0) << "field record " << record << " way " << way + 1 << " starts at the camp";
                EXPECT_GE(count, 2) << "field record " << record << " way " << way + 1 << " leads somewhere";
            }
        }
        fieldsWithWays += ways > 0 ? 1 : 0;
    }
    EXPECT_GE(fieldsWithWays, 2);
    const std::vector<uint8_t>& pairs = stored[kTacticPairResourceId];
    // 69 * 69 pairs of four bytes each. The first tactic picks the row, so the pair 3, 9 starts at
    // byte 4 * (3 * 69 + 9) = 864.
    ASSERT_EQ(pairs.size(), 19'044u);
    EXPECT_EQ(int32_t(host::ReadLE32(pairs.data() + 4 * (3 * 69 + 9))), 40) << "挑発 then 伏兵";
    EXPECT_EQ(int32_t(host::ReadLE32(pairs.data() + 4 * (11 * 69 + 11))), -40);
    EXPECT_EQ(host::ReadLE32(pairs.data() + 4 * (9 * 69 + 3)), 0u) << "a pair is ordered";
}

// A copy of data/battle with one source replaced; the tool's answer for it.
class BattleAITablesSourceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_root = MakeTempFolderName("qv_ai_tables");
        // The copy below creates only the last folder of its target, so the root must exist first.
        fs::create_directories(m_root);
        fs::copy(DataFolder() + "/battle", m_root / "battle", fs::copy_options::recursive);
    }
    void TearDown() override
    {
        std::error_code ignored;
        // The error_code overload keeps a failed removal from throwing out of the teardown.
        fs::remove_all(m_root, ignored);
    }
    std::string Build(const std::string& file, const std::string& text)
    {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the builder reads it. The replaced file stays for later calls in the same test.
        std::ofstream(m_root / "battle" / file) << text;
        std::map<int, std::vector<uint8_t>> stored;
        std::string error;
        return MakeBattleAITableResources(m_root.string(), stored, error) ? "" : error;
    }
    fs::path m_root;
};

TEST_F(BattleAITablesSourceTest, WaysThatDoNotLeadOutOfTheDefendersCampAreRefused)
{
    // The plain field: the defender's camp about (124, 74), the attacker's about (124, 164). Rows
    // in a case: the camp (point 0), then points 1 and 4, each with its place on way 1.
    const auto rows = [](int camp, int fort, int ground, const char* groundCell = "100 142") {
        std::ostringstream text;
        text << "1 0 123 73 0x1 255 255 0 3,0,0,0,0,0,0,0 1,0,0,0,0,0,0,0 1,0,0,0,0,0,0,0 " << camp
             << ",0,0,0,0,0,0,0\n";
        if (fort >= 0) {
            text << "1 1 92 117 0 255 0 0 0,2,0,0,0,0,0,0 0,1,0,0,0,0,0,0 0,1,0,0,0,0,0,0 " << fort
                 << ",0,0,0,0,0,0,0\n";
        }
        text << "1 4 " << groundCell << " 0 255 1 0 0,0,1,0,0,0,0,0 0,0,1,0,0,0,0,0 0,0,1,0,0,0,0,0 " << ground
             << ",0,0,0,0,0,0,0\n";
        return text.str();
    };
    const std::string kFile = "data/battle/route_points.txt:";
    const struct {
        std::string rows;
        std::string error;
    } kCases[] = {
        {rows(0, 1, 2), kFile + "2: way 1 of field 1 does not start at the defender's camp"},
        {rows(1, 3, 2), kFile + "1: way 1 of field 1 turns back toward the defender's camp at point 1"},
        {rows(1, -1, 3), kFile + "1: way 1 of field 1 has no place 2"},
        {rows(1, -1, 2, "70 70"), kFile + "1: way 1 of field 1 does not lead toward the attacker's camp"},
        {rows(1, -1, 1), kFile + "2: place 1 of way 1 of field 1 is given twice"},
        {rows(1, 2, 3), ""},
        {rows(0, -1, 0), ""}, // no way at all
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(Build("route_points.txt", c.rows), c.error) << c.rows;
    }
}

TEST_F(BattleAITablesSourceTest, AGatesWayInMustLeadFromItsOuterFaceAwayFromTheAttacker)
{
    // The two-gate castle: the attacker camps in the west, its south gate at (111, 146). The gate's
    // point with each facing; the other points as the data set gives them.
    std::ifstream in(DataFolder() + "/battle/route_points.txt");
    std::ostringstream all;
    all << in.rdbuf();
    const std::string given = all.str();
    // Must match the data file character for character, double spaces included.
    const std::string gateRow = "14  3  112  147  0xc2  255  1  0  ";
    const size_t at = given.find(gateRow);
    ASSERT_NE(at, std::string::npos);
    const int line = int(std::count(given.begin(), given.begin() + long(at), '\n')) + 1;
    const std::string where =
        "data/battle/route_points.txt:" + std::to_string(line) + ": the gate at 111,146 of field 14";
    const struct {
        char facing;
        std::string error;
    } kCases[] = {
        {'0', ""},
        {'1', where + " is met on its west or north face only: its way in runs east or south (0 or 2)"},
        {'2', where + " does not stand in a wall across its way in"},
        {'3', where + " is met on its west or north face only: its way in runs east or south (0 or 2)"},
    };
    for (const auto& c : kCases) {
        std::string text = given;
        // The row text ends in the facing digit and two spaces, hence size - 3. Each pass edits a
        // fresh copy, and '0' leaves the data as given.
        text[at + gateRow.size() - 3] = c.facing;
        EXPECT_EQ(Build("route_points.txt", text), c.error) << c.facing;
    }
    // The same gate moved into the east wall: its west face looks into the castle.
    std::ifstream mapIn(DataFolder() + "/battle/castle_two_gates.map");
    std::ostringstream map;
    map << mapIn.rdbuf();
    std::string moved = map.str();
    const size_t gateLine = moved.find("gate\t111\t146\t2");
    ASSERT_NE(gateLine, std::string::npos);
    // The gate and its route point both move 71 cells east, so the point keeps its offset of one
    // cell from the gate.
    moved.replace(gateLine, std::string("gate\t111\t146\t2").size(), "gate\t182\t146\t2");
    std::ofstream(m_root / "battle" / "castle_two_gates.map") << moved;
    std::string text = given;
    text.replace(at, gateRow.size(), "14  3  183  147  0xc2  255  1  0  ");
    EXPECT_EQ(Build("route_points.txt", text), "data/battle/route_points.txt:" + std::to_string(line) +
                                                   ": the gate at 182,146 of field 14 is met from inside its walls");
}

TEST_F(BattleAITablesSourceTest, BadTacticPairsNameTheirLine)
{
    // 69 is one past the last tactic, as 101 below is one past the largest value.
    EXPECT_EQ(Build("tactic_pairs.txt", "3 9 40\n3 69 10\n"),
              "data/battle/tactic_pairs.txt:2: two tactics (0-68) and a value (-100-100)");
    // The comment line counts toward the reported line number.
    EXPECT_EQ(Build("tactic_pairs.txt", "# pairs\n3 9 40\n3 9 10\n"),
              "data/battle/tactic_pairs.txt:3: the pair 3 9 is given twice");
    EXPECT_EQ(Build("tactic_pairs.txt", "3 9 101\n"),
              "data/battle/tactic_pairs.txt:1: two tactics (0-68) and a value (-100-100)");
    EXPECT_EQ(Build("tactic_pairs.txt", ""), "") << "no pairs: a table of zeros";
}

} // namespace
} // namespace qvtool
