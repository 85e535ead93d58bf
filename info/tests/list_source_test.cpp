// The list source and its drawer over the default data's officers: sorting by columns in both
// directions (ties kept), pages, the selection rules and the caller's items.
#include "info/list_source.h"

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "info/army_columns.h"
#include "info/battle_unit_columns.h"
#include "info/city_columns.h"
#include "info/corps_columns.h"
#include "info/facility_columns.h"
#include "info/force_columns.h"
#include "info/heika_columns.h"
#include "info/hisaku_columns.h"
#include "info/item_columns.h"
#include "info/kingdom_columns.h"
#include "info/online_card_columns.h"
#include "info/person_columns.h"
#include "info/petition_columns.h"
#include "info/pick_state.h"
#include "info/rank_columns.h"
#include "info/result_columns.h"
#include "info/skill_columns.h"
#include "info/tactics_columns.h"
#include "info/technique_columns.h"
#include "info/tests/info_fixture.h"
#include "world/person.h"

namespace {

constexpr int kReadingColumn = 1;    // page 基本, column 1
constexpr int kLeadershipColumn = 3; // page 基本, column 3 (統率)

class ListSourceTest : public InfoDataTest {
protected:
    void Bind(int minimum, int maximum)
    {
        InitListSource(&m_source, m_items.data(), uint32_t(m_items.size()), minimum, maximum, 1, maximum > 1,
                       GetPersonColumn, GetTestPersonPages());
        BindListSource(&m_source, nullptr);
    }
    const CPerson* At(size_t i) const { return static_cast<const CPerson*>(m_items[i].object); }

    ListSource m_source;
};

TEST_F(ListSourceTest, SortsByColumnsBothWaysAndKeepsTiesInTheirOrder)
{
    Bind(0, 1);
    CListBaseDL drawer(&m_source);
    ASSERT_EQ(drawer.SortByColumn(kReadingColumn, 1, -1, 0), 1);
    for (size_t i = 1; i < m_items.size(); ++i) {
        EXPECT_LE(std::strcmp(At(i - 1)->GetNameReading(), At(i)->GetNameReading()), 0) << i;
    }
    // Leadership larger first (direction 0 is the column's first sort), equal values in reading order.
    ASSERT_EQ(drawer.SortByColumn(kLeadershipColumn, 0, -1, 0), 1);
    int ties = 0;
    for (size_t i = 1; i < m_items.size(); ++i) {
        ASSERT_GE(At(i - 1)->GetLeadership(), At(i)->GetLeadership()) << i;
        if (At(i - 1)->GetLeadership() == At(i)->GetLeadership()) {
            ++ties;
            EXPECT_LE(std::strcmp(At(i - 1)->GetNameReading(), At(i)->GetNameReading()), 0) << i;
        }
    }
    EXPECT_GT(ties, 0) << "the default data has officers of equal leadership";
    ASSERT_EQ(drawer.SortByColumn(kLeadershipColumn, 1, -1, 0), 1);
    for (size_t i = 1; i < m_items.size(); ++i) {
        ASSERT_LE(At(i - 1)->GetLeadership(), At(i)->GetLeadership()) << i;
    }
    // A column beyond the check column sorts nothing.
    EXPECT_EQ(drawer.SortByColumn(int(drawer.GetColumnCount(0)) + 1, 1, -1, 0), 0);
}

TEST_F(ListSourceTest, PagesChooseTheColumnsAndTheReleaseRemembersThePage)
{
    Bind(0, 1);
    CListBaseDL drawer(&m_source);
    ASSERT_EQ(drawer.GetColumnCount(0), 8u);
    EXPECT_STREQ(drawer.GetColumnTitle(0, 0), "武将");
    EXPECT_STREQ(drawer.GetColumnTitle(3, 0), "統率");
    EXPECT_STREQ(drawer.GetColumnTitle(2, 0), "官爵");
    EXPECT_EQ(drawer.GetColumnCells(1, 0), 12);
    m_source.page[0] = 1;
    EXPECT_STREQ(drawer.GetColumnTitle(1, 0), "統率");
    EXPECT_EQ(drawer.GetColumnDef(9, 0, 0), nullptr);
    int colour = -1;
    EXPECT_STREQ(drawer.GetCellText(0, 0, &colour, 0, 0), At(0)->GetFullName());
    ReleaseListSource(&m_source);
    EXPECT_EQ(GetLastListPage(), 1);
    EXPECT_EQ(m_source.count, 0u);
}

TEST_F(ListSourceTest, MultiSelectionStopsAtItsMaximumAndDisabledRowsStayOut)
{
    m_items[1].enabled = 0;  // filtered out by the caller
    m_items[5].selected = 1; // selected before the list opens: counts from the start
    Bind(2, 3);
    CListBaseDL drawer(&m_source);
    EXPECT_EQ(drawer.GetSelectedCount(), 1);
    drawer.SetRowSelected(1, 1);
    EXPECT_EQ(drawer.IsRowSelected(1), 0);
    EXPECT_EQ(drawer.IsRowEnabled(1), 0);
    drawer.SetRowSelected(0, 1);
    drawer.SetRowSelected(2, 1);
    EXPECT_EQ(drawer.GetSelectedCount(), 3);
    // Full: every row, the selected ones included, refuses further picking; a fourth is refused.
    EXPECT_EQ(drawer.IsRowEnabled(3), 0);
    EXPECT_EQ(drawer.IsRowEnabled(0), 0);
    drawer.SetRowSelected(3, 1);
    EXPECT_EQ(drawer.IsRowSelected(3), 0);
    EXPECT_EQ(drawer.GetSelectedCount(), 3);
    drawer.SetRowColour(3, 0, 0);
    EXPECT_EQ(drawer.m_rowColourId, kRowColourDisabled);
    drawer.SetRowColour(0, 1, 0);
    EXPECT_EQ(drawer.m_rowColourId, kRowColourSelectedHighlight);
    // A selected row still deselects; rows beyond the count are neither enabled nor selected.
    drawer.SetRowSelected(2, 0);
    EXPECT_EQ(drawer.GetSelectedCount(), 2);
    EXPECT_EQ(drawer.IsRowEnabled(int(m_items.size())), 0);
    drawer.SetRowSelected(int(m_items.size()), 1);
    EXPECT_EQ(drawer.GetSelectedCount(), 2);
    // The caller reads the result from its own items.
    EXPECT_EQ(m_items[0].selected, 1);
    EXPECT_EQ(m_items[5].selected, 1);
    EXPECT_EQ(m_items[2].selected, 0);
}

TEST_F(ListSourceTest, SingleSelectionReplacesAndTheCheckColumnSortsSelectedFirst)
{
    Bind(0, 1);
    CListBaseDL drawer(&m_source);
    drawer.SetRowSelected(3, 1);
    drawer.SetRowSelected(7, 1);
    EXPECT_EQ(drawer.GetSelectedCount(), 1);
    EXPECT_EQ(m_items[3].selected, 0);
    EXPECT_EQ(drawer.IsRowEnabled(3), 1);
    const void* picked = m_items[7].object;
    const void* first = m_items[0].object;
    // The check column (index = column count) on its first click (direction 0).
    ASSERT_EQ(drawer.SortByColumn(int(drawer.GetColumnCount(0)), 0, -1, 0), 1);
    EXPECT_EQ(m_items[0].object, picked);
    EXPECT_EQ(m_items[1].object, first) << "the others keep their order";
}

TEST_F(ListSourceTest, ColumnRulesAndTexts)
{
    EXPECT_STREQ(IntToScratchString(-1), "-1");
    EXPECT_EQ(NoColumnValue(nullptr), -1);
    struct RuleCase {
        int s, r, knownFirst, knownFirstDesc, missingFirst;
    };
    constexpr RuleCase kCases[] = {
        {3, 5, -2, 2, -2}, {5, 3, 2, -2, 2}, {-1, 5, 1, 1, -1}, {5, -1, -1, -1, 1}, {-1, -1, 0, 0, -1}, {4, 4, 0, 0, 0},
    };
    for (const RuleCase& c : kCases) {
        EXPECT_EQ(CompareKnownFirst(c.s, c.r), c.knownFirst) << c.s << " " << c.r;
        EXPECT_EQ(CompareKnownFirstDesc(c.s, c.r), c.knownFirstDesc) << c.s << " " << c.r;
        EXPECT_EQ(CompareMissingFirst(c.s, c.r), c.missingFirst) << c.s << " " << c.r;
    }
    EXPECT_GT(CompareReadingOrder("", "あ"), 0);
    EXPECT_LT(CompareReadingOrder("あ", nullptr), 0);
    EXPECT_EQ(CompareSetFirst(1, 0), -1);
    EXPECT_EQ(CompareClearFirst(1, 0), 1);
    EXPECT_EQ(GetPersonColumn(kPersonColumnCount)->width, -1);
}

} // namespace

// The battle units' table belongs to the battle: until one is set it is empty and no unit record
// leads a battle unit.
TEST(ColumnTableTest, TheBattleUnitsTableIsEmptyUntilTheBattleSetsIt)
{
    SetBattleUnitTable(nullptr);
    EXPECT_EQ(GetBattleUnitColumn(0)->width, -1);
    EXPECT_EQ(GetBattleUnitColumn(0)->getText, nullptr);
    EXPECT_EQ(CountListPages(GetBattleUnitPages()), 0);
    EXPECT_EQ(FindBattleUnitOfRecord(nullptr), nullptr);
    const int row = 0;
    EXPECT_EQ(GetBattleUnitFaceId(&row), -1);
}

// Every column table holds its kind's columns, each with a title and a width, and ends with the
// terminator right after them (width -1, empty title, no functions), which no page lists.
TEST(ColumnTableTest, EveryTableHoldsItsColumnsThenItsTerminator)
{
    struct TableCase {
        const char* what;
        ListColumnGetter getter;
        int columns;
    };
    const TableCase kTables[] = {
        {"cities", GetCityColumn, 51},
        {"selection", GetSelectionColumn, 2},
        {"corps", GetCorpsColumn, 40},
        {"forces", GetForceColumn, 70},
        {"armies", GetArmyColumn, 12},
        {"troop types", GetHeikaColumn, 13},
        {"secret strategies", GetHisakuListColumn, 38},
        {"facility types", GetFacilityColumn, 13},
        {"items", GetItemColumn, 14},
        {"kingdoms", GetKingdomColumn, 6},
        {"online cards", GetCardMasterColumn, 11},
        {"match history", GetHistoryColumn, 3},
        {"ranking", GetRankingColumn, 8},
        {"card officers", GetCardColumn, 24},
        {"officers", GetPersonColumn, 153},
        {"petitions", GetPetitionColumn, 8},
        {"ranks", GetRankColumn, 15},
        {"results", GetResultColumn, 13},
        {"skills", GetSkillColumn, 6},
        {"tactics", GetTacticsColumn, 23},
        {"techniques", GetTechniqueColumn, 13},
    };
    for (const TableCase& t : kTables) {
        for (int c = 0; c < t.columns; ++c) {
            const ListColumnDef* d = t.getter(c);
            ASSERT_NE(d, nullptr) << t.what << " " << c;
            EXPECT_GE(d->width, 0) << t.what << " column " << c << " ends the table early";
            EXPECT_LE(d->align, 2) << t.what << " " << c;
        }
        const ListColumnDef* end = t.getter(t.columns);
        EXPECT_EQ(end->width, -1) << t.what << ": the terminator follows column " << t.columns - 1;
        EXPECT_TRUE(end->title == nullptr || end->title[0] == '\0') << t.what;
        EXPECT_EQ(end->getText, nullptr) << t.what;
        EXPECT_EQ(end->compare, nullptr) << t.what;
        EXPECT_EQ(end->getValue, nullptr) << t.what;
    }
}
