// The online mode's card and match-history columns over a few cards and matches loaded into the
// world's online tables.
#include "info/online_card_columns.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "info/tests/column_check.h"
#include "info/tests/info_fixture.h"
#include "world/online_tables.h"
#include "world/person_tables.h"
#include "world/record_bits.h"
#include "world/reference_tables.h"

namespace {

// Strides of the packed records this fixture writes by hand. A buffer is count times stride and a
// field sits at i * stride + offset, so byte 16 of the user card at index 2 is at 2 * 24 + 16 =
// 64. A stride that disagrees with the table's layout would shift the records after the first.
constexpr int kMasterBytes = 79;
constexpr int kUserCardBytes = 24;
constexpr int kHistoryBytes = 176;

// Source values for one master record. A skill of -1 is an empty slot, and the five slots are
// written out in full because an omitted int would be initialised to 0 and stored as a number, not
// as an empty slot.
struct Master {
    const char* reading;
    int cost, leadership, war, intelligence, heika, tactics, rarity;
    int skills[5];
};

// Loads three masters and three user cards matched to them one to one, then keeps the addresses of
// the loaded user cards in m_cards. The skill expectations compare those addresses, so rows must
// hold the table's own records and not copies.
class OnlineCardColumnsTest : public InfoDataTest {
protected:
    // A failed ASSERT ends SetUp at that point and gtest then skips the test body, so the tests
    // use the tables without checking the loads again.
    void SetUp() override
    {
        InfoDataTest::SetUp();
        // The base card is state kept outside the fixture. With -1 there is none, and the expected
        // -1 and empty text of column 14 depend on that.
        SetComposeBaseCard(-1);
        // The rows differ in what the columns branch on: rarity 2, 4 and 0, an empty reading in
        // the last row, and two, one and five skills. Skills 10 and 17 put card 0 in columns 15
        // and 21; card 2 appears in columns 16 to 19 and 23. Nobody has skill 15 or 18, so columns
        // 20 and 22 expect 0 throughout.
        const Master masters[] = {
            {"あおい", 3, 70, 60, 50, 0, 1, 2, {10, 17, -1, -1, -1}},
            {"かえで", 1, 40, 90, 30, 1, 2, 4, {16, -1, -1, -1, -1}},
            {"", 2, 55, 55, 55, 2, 0, 0, {19, 11, 12, 13, 14}},
        };
        std::vector<uint8_t> m(std::size(masters) * kMasterBytes, 0);
        for (size_t i = 0; i < std::size(masters); ++i) {
            uint8_t* r = m.data() + i * kMasterBytes;
            WriteLE32(r, uint32_t(i));
            // The copy leaves out the terminating zero and relies on the zero-filled buffer for
            // it. The empty reading copies nothing, so that field stays zero.
            std::memcpy(r + 23, masters[i].reading, std::strlen(masters[i].reading));
            // This is the troop figure: the master table's 兵力 column is expected to show 100.
            r[61] = 100;
            r[63] = uint8_t(masters[i].cost);
            r[64] = uint8_t(masters[i].leadership);
            r[65] = uint8_t(masters[i].war);
            r[66] = uint8_t(masters[i].intelligence);
            r[67] = uint8_t(masters[i].heika);
            r[68] = uint8_t(masters[i].tactics);
            for (int s = 0; s < 5; ++s) {
                // The cast turns -1 into 255, the byte for an empty slot, while 17 stays 17.
                r[69 + s] = uint8_t(masters[i].skills[s]);
            }
            r[75] = uint8_t(masters[i].rarity);
            r[76] = 0xFF;
            r[77] = 0xFF;
        }
        ASSERT_TRUE(GetNetCardTable()->Load(m.data(), int(std::size(masters))));
        std::vector<uint8_t> u(3 * kUserCardBytes, 0);
        for (int i = 0; i < 3; ++i) {
            // The first field becomes 100 to 102, while bytes 8 and 16 take i, the number also
            // written at the head of master i. No skill is written here, so the skill columns come
            // out right only if the card finds its master.
            WriteLE32(u.data() + i * kUserCardBytes, uint32_t(100 + i));
            WriteLE32(u.data() + i * kUserCardBytes + 8, uint32_t(i));
            u[i * kUserCardBytes + 16] = uint8_t(i);
        }
        ASSERT_TRUE(GetNetUserCardTable()->Load(u.data(), 3));
        for (int i = 0; i < 3; ++i) {
            m_cards.push_back(PickItem{GetNetUserCardTable()->GetNetUserCard(i), 1, 0});
        }
    }

    const CNetUserCard* Card(int i) { return GetNetUserCardTable()->GetNetUserCard(i); }
    std::vector<PickItem> m_cards;
};

using U = CNetUserCard;

// A negative index skips the lookup and gives an empty text. The lambdas for columns 8, 11 and 12
// dereference their records unchecked, so the fixture's cards must keep valid heika and tactics
// indices.
std::string TacticsName(const U& c)
{
    const CTactics* t = c.GetTacticsIndex() >= 0
                            ? static_cast<const CTactics*>(GetTacticsTable()->GetTactics(c.GetTacticsIndex()))
                            : nullptr;
    return t != nullptr ? Text(t->GetName()) : "";
}

TEST_F(OnlineCardColumnsTest, CardColumnsOverLoadedCards)
{
    // Expected values and texts come from the record's getters, not from the column under test. An
    // entry belongs to the column number it starts with and not to its position: 21 stands between
    // 15 and 16.
    const std::vector<ColumnCase<U>> cases = {
        {0, "武将", [](const U& c) { return int(c.GetKeyWord(0)); }, [](const U& c) { return Text(c.GetFullName()); },
         Rule::kReading, true, [](const U& c) { return c.GetMaster()->GetNameReading(); }},
        {1, "読み", [](const U& c) { return int(c.GetKeyWord(0)); },
         [](const U& c) { return Text(c.GetMaster()->GetNameReading()); }, Rule::kReading, true,
         [](const U& c) { return c.GetMaster()->GetNameReading(); }},
        {2, "ｺｽﾄ", [](const U& c) { return c.GetCost(); }, [](const U& c) { return Num(c.GetCost()); },
         Rule::kKnownFirst, false},
        {3, "Lv", [](const U& c) { return c.GetLevel(); }, [](const U& c) { return Num(c.GetLevel()); },
         Rule::kKnownFirst, false},
        {4, "経験", [](const U& c) { return c.GetExpInLevel(); }, [](const U& c) { return Num(c.GetExpInLevel()); },
         Rule::kKnownFirst, false},
        {5, "統率", [](const U& c) { return c.GetLeadership(); }, [](const U& c) { return Num(c.GetLeadership()); },
         Rule::kKnownFirst, false},
        {6, "武力", [](const U& c) { return c.GetWarPower(); }, [](const U& c) { return Num(c.GetWarPower()); },
         Rule::kKnownFirst, false},
        {7, "知力", [](const U& c) { return c.GetIntelligence(); }, [](const U& c) { return Num(c.GetIntelligence()); },
         Rule::kKnownFirst, false},
        {8, "兵科", [](const U& c) { return GetHeikaTable()->GetHeika(c.GetHeikaIndex())->GetNumber(); },
         [](const U& c) { return Text(GetRecordName(GetHeikaTable()->GetHeika(c.GetHeikaIndex()))); },
         Rule::kKnownFirst, false},
        {9, "兵力", [](const U& c) { return c.GetTroops(); }, [](const U& c) { return Num(c.GetTroops()); },
         Rule::kKnownFirst, false},
        {10, "戦法", [](const U& c) { return c.GetTacticsIndex(); }, TacticsName, Rule::kKnownFirst, false},
        {11, "采配",
         [](const U& c) { return int(GetTacticsTable()->GetTactics(c.GetTacticsIndex())->GetCommandCost()) / 10; },
         [](const U& c) { return Num(int(GetTacticsTable()->GetTactics(c.GetTacticsIndex())->GetCommandCost()) / 10); },
         Rule::kKnownFirst, false},
        {12, "説明", [](const U& c) { return c.GetTacticsIndex(); },
         [](const U& c) { return Text(GetTacticsTable()->GetTactics(c.GetTacticsIndex())->GetDescription()); },
         Rule::kKnownFirst, false},
        {13, "ﾚｱﾘﾃｨ", [](const U& c) { return c.GetRarity(); },
         [](const U& c) {
             // Rarity 2 reads "R" and 0 reads "C"; the second card's 4 falls through to the empty
             // text.
             return std::string(c.GetRarity() == 2 ? "R" : c.GetRarity() == 0 ? "C" : "");
         },
         Rule::kKnownFirst, false},
        {14, "特殊合成", [](const U&) { return -1; }, [](const U&) { return std::string(); }, Rule::kKnownFirst, false},
        {15, "豪傑", [](const U& c) { return int(&c == GetNetUserCardTable()->GetNetUserCard(0)); },
         [](const U& c) { return Blank(&c == GetNetUserCardTable()->GetNetUserCard(0)); }, Rule::kAscending, false},
        {21, "冷静", [](const U& c) { return int(&c == GetNetUserCardTable()->GetNetUserCard(0)); },
         [](const U& c) { return Blank(&c == GetNetUserCardTable()->GetNetUserCard(0)); }, Rule::kAscending, false},
        {16, "一騎", [](const U& c) { return int(&c == GetNetUserCardTable()->GetNetUserCard(2)); },
         [](const U& c) { return Blank(&c == GetNetUserCardTable()->GetNetUserCard(2)); }, Rule::kAscending, false},
        {17, "神速", [](const U& c) { return int(&c == GetNetUserCardTable()->GetNetUserCard(2)); },
         [](const U& c) { return Blank(&c == GetNetUserCardTable()->GetNetUserCard(2)); }, Rule::kAscending, false},
        {18, "水練", [](const U& c) { return int(&c == GetNetUserCardTable()->GetNetUserCard(2)); },
         [](const U& c) { return Blank(&c == GetNetUserCardTable()->GetNetUserCard(2)); }, Rule::kAscending, false},
        {19, "遠射", [](const U& c) { return int(&c == GetNetUserCardTable()->GetNetUserCard(2)); },
         [](const U& c) { return Blank(&c == GetNetUserCardTable()->GetNetUserCard(2)); }, Rule::kAscending, false},
        {20, "攻城", [](const U&) { return 0; }, [](const U&) { return std::string(); }, Rule::kAscending, false},
        {22, "軍師", [](const U&) { return 0; }, [](const U&) { return std::string(); }, Rule::kAscending, false},
        {23, "鬼謀", [](const U& c) { return int(&c == GetNetUserCardTable()->GetNetUserCard(2)); },
         [](const U& c) { return Blank(&c == GetNetUserCardTable()->GetNetUserCard(2)); }, Rule::kAscending, false},
    };
    // This has to run while the base card is still -1. After SetComposeBaseCard(0) column 14
    // answers 0 and "×" for Card(1), which would contradict its entry.
    CheckColumns(cases, GetCardColumn, GetCardPages(CardPageSet::kCompose), m_cards);
    // The index one past the last column still yields a definition, and its width of -1 tells it
    // from a real column.
    EXPECT_EQ(GetCardColumn(kCardColumnCount)->width, -1);
    // Skill 16 has no column: the second card's only skill shows nowhere.
    for (int column = 15; column <= 23; ++column) {
        EXPECT_EQ(GetCardColumn(column)->getValue(Card(1)), 0) << column;
    }
    // With a base card the special-composition column answers for every card.
    SetComposeBaseCard(0);
    EXPECT_STREQ(GetCardColumn(14)->getText(Card(1)), "×");
    EXPECT_EQ(GetCardColumn(14)->getValue(Card(1)), 0);
    // EXPECT failures do not return, so this line is reached even when the two checks above fail.
    SetComposeBaseCard(-1);
}

TEST_F(OnlineCardColumnsTest, SkillKindsMessageIdsAndPages)
{
    // Kinds 1 to 9 are real and both ends, 0 and 10, answer -1. Kind k belongs to column 14 + k:
    // kind 7 is skill 17 in column 21. Skill 16 is left out, so from kind 7 on the skill is kind +
    // 10 instead of kind + 9.
    const int skills[] = {-1, 10, 11, 12, 13, 14, 15, 17, 18, 19, -1};
    for (int kind = 0; kind <= 10; ++kind) {
        EXPECT_EQ(GetCardSkillColumnSkill(kind), skills[kind]) << kind;
    }
    EXPECT_EQ(HasCardSkill(1, nullptr), 0);
    EXPECT_EQ(HasCardSkill(0, Card(0)), 0);
    // Ids follow the skills without a hole for 16: 10 to 15 fit 6307 + skill, and 19 fits 6306 +
    // skill, giving 6325. Skill 16 itself answers 0.
    EXPECT_EQ(GetCardSkillMessageId(10), 6317);
    EXPECT_EQ(GetCardSkillMessageId(15), 6322);
    EXPECT_EQ(GetCardSkillMessageId(16), 0);
    EXPECT_EQ(GetCardSkillMessageId(19), 6325);
    EXPECT_EQ(CountListPages(GetCardPages(CardPageSet::kCompose)), 5);
    EXPECT_EQ(CountListPages(GetCardPages(CardPageSet::kPicker)), 4);
    EXPECT_STREQ(GetCardPages(CardPageSet::kPicker)[0].title, "能力");
    // Fatal because the next line dereferences the page. Index 3 is the last spare page, and
    // indices on either side of the range give null.
    ASSERT_NE(GetCardSparePage(3), nullptr);
    EXPECT_EQ(GetCardSparePage(3)->columns[1], 14);
    EXPECT_EQ(GetCardSparePage(4), nullptr);
    EXPECT_EQ(GetCardSparePage(-1), nullptr);
}

TEST_F(OnlineCardColumnsTest, MatchHistoryCutsLongNamesAndSortsEmptyNamesLast)
{
    std::vector<uint8_t> h(3 * kHistoryBytes, 0);
    const std::string longName(40, 'x');
    // The 40 characters fill bytes 8 to 47, and the zero after them comes from the buffer's
    // initial fill.
    std::memcpy(h.data() + 8, longName.data(), longName.size());
    const char date[] = "2026-12-19 17:30:00";
    // The 19 characters without their terminator end at byte 155, clear of the number at 160.
    std::memcpy(h.data() + 137, date, sizeof(date) - 1);
    WriteLE32(h.data() + 160, 7);
    WriteLE32(h.data() + 164, 1);
    std::memcpy(h.data() + kHistoryBytes + 8, "abc", 3);
    WriteLE32(h.data() + kHistoryBytes + 164, 4);
    WriteLE32(h.data() + 2 * kHistoryBytes + 164, 0); // no name
    ASSERT_TRUE(GetNetHistoryTable()->Load(h.data(), 3));
    const CNetHistory* first = GetNetHistoryTable()->GetNetHistory(0);
    const std::string cut = GetHistoryColumn(0)->getText(first);
    EXPECT_LE(cut.size(), 32u);
    EXPECT_NE(cut, longName);
    // The name column's value is the number stored at offset 160, although its text is the name.
    EXPECT_EQ(GetHistoryColumn(0)->getValue(first), 7);
    // The result is the number at offset 164: 1 reads 勝利, 0 reads 敗北, and the second record's 4
    // gives an empty text.
    EXPECT_STREQ(GetHistoryColumn(1)->getText(first), "勝利");
    EXPECT_STREQ(GetHistoryColumn(1)->getText(GetNetHistoryTable()->GetNetHistory(1)), "");
    EXPECT_STREQ(GetHistoryColumn(1)->getText(GetNetHistoryTable()->GetNetHistory(2)), "敗北");
    EXPECT_EQ(std::string(GetHistoryColumn(2)->getText(first)), GetNetHistoryTable()->GetNetHistory(0)->GetDateText());
    std::vector<PickItem> rows;
    // Rows go in backwards, so the nameless record starts at the front and the first sort has to
    // move it.
    for (int i = 2; i >= 0; --i) {
        rows.push_back(PickItem{GetNetHistoryTable()->GetNetHistory(i), 1, 0});
    }
    // A plain reversal would bring the nameless record to the front in one of the two directions.
    // The second pass sorts the order the first one left.
    for (int direction : {1, 0}) {
        ASSERT_EQ(SortListRows(rows.data(), 3, GetHistoryColumn(0), direction), 1);
        EXPECT_EQ(static_cast<const void*>(rows[2].object),
                  static_cast<const void*>(GetNetHistoryTable()->GetNetHistory(2)))
            << "the nameless record last, direction " << direction;
    }
    for (int column = 0; column < kHistoryColumnCount; ++column) {
        EXPECT_STREQ(GetHistoryColumn(column)->getText(nullptr), "") << column;
    }
}

TEST_F(OnlineCardColumnsTest, CardMasterAndRankingTablesReadTheirRecords)
{
    ASSERT_EQ(GetCardMasterColumn(kCardMasterColumnCount)->width, -1);
    ASSERT_EQ(GetRankingColumn(kRankingColumnCount)->width, -1);
    const CNetCard* master = GetNetCardTable()->GetNetCard(0);
    // Index 1 is the tactics number written into master 0, so its name and description are the
    // texts expected in columns 8 and 9.
    const CTactics* tactics = static_cast<const CTactics*>(GetTacticsTable()->GetTactics(1));
    struct Case {
        int column;
        const char* title;
        std::string text;
    } cases[] = {
        {1, "読み", "あおい"},
        {2, "コスト", "3"},
        {3, "統率", "70"},
        {4, "武力", "60"},
        {5, "知力", "50"},
        {7, "兵力", "100"},
        {8, "戦法", tactics->GetName()},
        {9, "説明", tactics->GetDescription()},
    };
    for (const Case& c : cases) {
        const ListColumnDef* column = GetCardMasterColumn(c.column);
        EXPECT_STREQ(column->title, c.title);
        EXPECT_EQ(std::string(column->getText(master)), c.text) << c.title;
    }
    EXPECT_EQ(GetCardMasterColumn(0)->getValue(master), 0);

    // Two ranking entries: the second's long name is cut to 12 bytes.
    std::vector<uint8_t> head(64, 0);
    // The head carries the entry count, which must match the two entries allocated below.
    WriteLE32(head.data(), 2);
    std::vector<uint8_t> entries(2 * 176, 0);
    std::memcpy(entries.data(), "北辰会", std::strlen("北辰会"));
    // Offsets 140, 148, 152 and 156 feed columns 2 to 5, 160 is the rank in column 1, and 164 is
    // the value of column 7.
    WriteLE32(entries.data() + 140, 5200);
    WriteLE32(entries.data() + 148, 31);
    WriteLE32(entries.data() + 152, 20);
    WriteLE32(entries.data() + 156, 11);
    WriteLE32(entries.data() + 160, 1);
    WriteLE32(entries.data() + 164, 777);
    const char* longName = "とても長い名前の勢力です";
    std::memcpy(entries.data() + 176, longName, std::strlen(longName));
    WriteLE32(entries.data() + 176 + 160, 2);
    ASSERT_TRUE(GetNetRankingTable()->Load(head.data(), entries.data()));
    const CNetRanking* first = GetNetRankingTable()->GetNetRanking(0);
    const CNetRanking* second = GetNetRankingTable()->GetNetRanking(1);
    EXPECT_EQ(std::string(GetRankingColumn(0)->getText(first)), "北辰会");
    EXPECT_LE(std::strlen(GetRankingColumn(0)->getText(second)), 12u);
    const char* expected[] = {"1", "5200", "31", "20", "11"};
    for (int c = 1; c <= 5; ++c) {
        EXPECT_EQ(std::string(GetRankingColumn(c)->getText(first)), expected[c - 1]) << GetRankingColumn(c)->title;
    }
    EXPECT_EQ(GetRankingColumn(7)->getValue(first), 777);
    // The second entry is put in first, so the sort must swap the rows to pass. The const_cast is
    // needed because PickItem takes a non-const pointer.
    std::vector<PickItem> rows{{const_cast<CNetRanking*>(second), 1, 0}, {const_cast<CNetRanking*>(first), 1, 0}};
    ASSERT_EQ(SortListRows(rows.data(), 2, GetRankingColumn(1), 1), 1);
    EXPECT_EQ(rows[0].object, first) << "rank 1 first";
}

} // namespace
