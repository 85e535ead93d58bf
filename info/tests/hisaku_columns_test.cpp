// The secret-strategy column table over the default data: every column of every page against the
// strategy records and the development rows, the rows' skill texts, the gold shortfall and which
// cities' officers count, and the information window's strategy list.
#include "info/hisaku_columns.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/game.h"
#include "info/list_context.h"
#include "info/tests/column_check.h"
#include "info/tests/info_fixture.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/game_data.h"
#include "world/person.h"
#include "world/person_tables.h"
#include "world/reference_tables.h"
#include "world/rules/hisaku_staffing.h"
#include "world/table_counts.h"
#include "world/value_text.h"

namespace {

// Dereferences without a check, so it may only be given a strategy whose index is 0 to 19;
// GetHisakuRow returns null outside that range. The row holds what the last Build worked out.
const HisakuRow& Row(const CHisaku& h)
{
    return *GetHisakuRow(h.GetIndex());
}

// The months cells stay empty for zero or fewer months, so a strategy without a duration shows no
// "0" text.
std::string Months(int m)
{
    return m > 0 ? FormatMonthsText(m) : "";
}

// Packs the required skills into one sortable number, seven bits per skill in ascending skill
// order. A skill adds skill * 4 plus its count less one, capped at 3: skill 2 needed three times
// gives 2 * 4 + 2 = 10, and skill 1 once with skill 2 twice gives 4 * 128 + 9 = 521. The largest
// digit is 19 * 4 + 3 = 79, so digits never run into each other.
int SkillKey(const CHisaku& h)
{
    int counts[20];
    CountHisakuSkills(counts, &h);
    int key = 0;
    int pairs = 0;
    for (int s = 0; s < 20; ++s) {
        if (counts[s] > 0) {
            key = key * 128 + s * 4 + std::min(counts[s] - 1, 3);
            ++pairs;
        }
    }
    // Skill 0 needed once packs to 0, so the pair count, not the key, has to tell "no skill"
    // apart; that case yields -1.
    return pairs > 0 ? key : -1;
}

// Gives each test a corps that belongs to a force and has a city, that corps' first city, and one
// enabled, unselected list item per strategy. The list context and the developer are kept outside
// the fixture, so both are reset around the tests.
class HisakuColumnsTest : public InfoDataTest {
protected:
    void SetUp() override
    {
        InfoDataTest::SetUp();
        ResetListContext();
        // Stops at the first corps that qualifies. The city count has to be above zero because
        // GetCities()[0] is read right after the loop.
        for (int d = 0; d < kDistrictCount && m_corps == nullptr; ++d) {
            CDistrict* corps = GetDistrict(d);
            if (corps != nullptr && corps->GetForce() != nullptr && corps->GetCityCount() > 0) {
                m_corps = corps;
            }
        }
        ASSERT_NE(m_corps, nullptr);
        m_city = m_corps->GetCities()[0];
        for (int h = 0; h < 20; ++h) {
            m_rows.push_back(PickItem{GetHisakuTable()->GetHisaku(h), 1, 0});
        }
    }
    void TearDown() override
    {
        // Puts the developer back to none even when a test stops early on a failed assertion;
        // otherwise the next test's months would depend on this one's officer.
        SetHisakuDeveloper(-1);
        ResetListContext();
        InfoDataTest::TearDown();
    }
    // Works out the rows for the fixture's corps and city. Tests call it again after changing
    // gold, skills or owned strategies, before they read the rows. With 1 officers in the whole
    // force count, with 0 only those of m_city.
    void Build(int wholeForce = 1) { BuildHisakuRows(m_corps->GetIndex(), m_city->GetIndex(), wholeForce); }
    // A skill that no item grants, taken from every officer of the corps' force.
    int StripUnusedSkill()
    {
        int skill = -1;
        // Takes the lowest skill number that no item grants, because an item could otherwise bring
        // the skill back to an officer. If items grant all twenty, the result stays -1, which the
        // caller has to check.
        for (int s = 0; s < 20 && skill < 0; ++s) {
            bool granted = false;
            for (int i = 0; i < kItemCount; ++i) {
                granted = granted || GetItem(i)->GetSkill() == s;
            }
            skill = granted ? -1 : s;
        }
        // Clears the skill from every person record with an id below 1500, whatever force he
        // serves, so that afterwards only an officer the test picks can have it.
        for (int id = 0; id < 1500; ++id) {
            if (CPerson* p = GetPerson(id); p != nullptr) {
                p->SetSkill(0, skill);
            }
        }
        return skill;
    }

    CDistrict* m_corps = nullptr;
    CCity* m_city = nullptr;
    std::vector<PickItem> m_rows;
};

TEST_F(HisakuColumnsTest, EveryColumnOfEveryPageShowsAndSortsItsField)
{
    CForce* force = m_corps->GetForce();
    // Has to come before Build: the owned column reads the row, not the force, and strategy 3 is
    // expected to show 1 there.
    force->AddHisaku(3);
    Build();
    using H = const CHisaku&;
    // Each case gives a column number, its title, the expected sort value and the expected text.
    // The development column sorts on 2 while a strategy is being developed and otherwise on 1 or
    // 0 for whether it can be. The use counts sit in the game words from 98 on, one per strategy
    // index.
    const std::vector<ColumnCase<CHisaku>> cases = {
        {0, "秘策", [](H h) { return h.GetListOrder(); }, [](H h) { return Text(h.GetName()); }, Rule::kKnownFirst,
         false},
        {12, "秘策", [](H h) { return h.GetListOrder(); }, [](H h) { return Text(h.GetName()); }, Rule::kKnownFirst,
         false},
        {26, "説明", [](H h) { return h.GetListOrder(); }, [](H h) { return Text(h.GetDescription()); },
         Rule::kKnownFirst, false},
        {30, "種類", [](H h) { return h.IsFlagged() ? 0 : 1; },
         [](H h) { return std::string(h.IsFlagged() ? "戦略" : "戦闘"); }, Rule::kKnownFirst, false},
        {14, "所有", [](H h) { return Row(h).owned; }, [](H h) { return Num(Row(h).owned); }, Rule::kKnownFirst, false},
        {16, "開発", [](H h) { return Row(h).developing != 0 ? 2 : Row(h).developable; },
         [](H h) { return Row(h).developing != 0 ? std::string("開発中") : Mark(Row(h).developable != 0); },
         Rule::kKnownFirst, false},
        {32, "費用", [](H h) { return h.GetCost(); }, [](H h) { return Num(h.GetCost()); }, Rule::kMissingFirst, false},
        {18, "費用", [](H h) { return h.GetCost(); }, [](H h) { return Num(h.GetCost()); }, Rule::kMissingFirst, false},
        {20, "必要特技", SkillKey, [](H h) { return Text(Row(h).requiredText); }, Rule::kKnownFirst, false},
        {22, "必要特技", SkillKey, [](H h) { return Text(Row(h).requiredText); }, Rule::kKnownFirst, false},
        {24, "開発期間", [](H h) { return h.GetDevelopMonths(); }, [](H h) { return Months(h.GetDevelopMonths()); },
         Rule::kMissingFirst, false},
        {28, "効果期間", [](H h) { return h.GetEffectMonths(); },
         [](H h) { return h.IsFlagged() ? Months(h.GetEffectMonths()) : std::string(); }, Rule::kCustom, false},
        {36, "開発済", [](H h) { return GetGameOptions().IsHisakuDeveloped(h.GetIndex()); },
         [](H h) { return Blank(GetGameOptions().IsHisakuDeveloped(h.GetIndex()) != 0); }, Rule::kKnownFirst, false},
        {37, "発動回数", [](H h) { return int(GetGameData()->Game().Word(98 + h.GetIndex())); },
         [](H h) { return Num(int(GetGameData()->Game().Word(98 + h.GetIndex()))); }, Rule::kKnownFirst, false},
    };
    // Setting these after the table is built is fine, since the lambdas read the options and game
    // words only when the columns are checked.
    GetGameOptions().MarkHisakuDeveloped(4);
    GetGameData()->Game().SetWord(98 + 5, 7);
    // One case list serves all three page sets, so a column that appears on several pages is held
    // to the same title, value and text on each.
    for (const ListColumnPage* pages : {GetHisakuInfoPages(), GetHisakuPickPages(), GetHisakuRecordPages()}) {
        CheckColumns(cases, GetHisakuListColumn, pages, m_rows);
    }
    EXPECT_EQ(Row(*GetHisakuTable()->GetHisaku(3)).owned, 1);
    EXPECT_STREQ(GetHisakuListColumn(36)->getText(GetHisakuTable()->GetHisaku(4)), "○");
    EXPECT_STREQ(GetHisakuListColumn(37)->getText(GetHisakuTable()->GetHisaku(5)), "7");

    // In the records mode the use count is the best kept in the system data.
    GetGameOptions().SetBestAchievementValue(5, 42);
    PickState records;
    records.bestAchievements = 1;
    // The context keeps a pointer to a local variable, so it has to be set back to null before the
    // test ends.
    GetSelectionContext().active = &records;
    EXPECT_EQ(GetHisakuListColumn(37)->getValue(GetHisakuTable()->GetHisaku(5)), 42);
    GetSelectionContext().active = nullptr;

    // Two-line cells: the second lines of the development pages carry the shortfall and the lacking
    // skills, the others are blank.
    for (int blank : {13, 15, 17, 25, 27, 29, 31, 33}) {
        EXPECT_EQ(GetHisakuListColumn(blank)->getText, nullptr) << blank;
        EXPECT_EQ(GetHisakuListColumn(blank)->compare, nullptr) << blank;
    }
    // Asking for the column just past the last one gives a definition with width -1 rather than a
    // null pointer, so a caller can recognise the end by the width.
    EXPECT_EQ(GetHisakuListColumn(kHisakuColumnCount)->width, -1);
}

TEST_F(HisakuColumnsTest, RequiredSkillsAndTheGoldShortfall)
{
    CHisaku* h = GetHisakuTable()->GetHisaku(0);
    // Filling all three slots with one skill separates the two ways of writing it: the merged text
    // counts it as "×3", while column 20 repeats the name once per slot.
    for (int slot = 0; slot < 3; ++slot) {
        h->SetSkill(slot, 2);
    }
    h->SetCost(500);
    m_corps->SetGold(800);
    Build();
    const std::string name = GetSkillNameText(2);
    EXPECT_EQ(std::string(GetHisakuSkillsText(h)), name + "×3");
    EXPECT_STREQ(GetHisakuListColumn(6)->getText(h), (name + "×3").c_str());
    EXPECT_STREQ(GetHisakuListColumn(5)->getText(h), "3");
    EXPECT_STREQ(GetHisakuListColumn(20)->getText(h), (name + "･" + name + "･" + name).c_str());
    EXPECT_STREQ(GetHisakuListColumn(19)->getText(h), "") << "the corps can pay";
    EXPECT_EQ(GetHisakuListColumn(19)->getColour(h), -1);

    // The cost is still 500, so 120 gold leaves 500 - 120 = 380 missing. The cell's colour goes
    // from -1 to 1 together with the text.
    m_corps->SetGold(120);
    Build();
    EXPECT_STREQ(GetHisakuListColumn(19)->getText(h), "不足：380");
    EXPECT_EQ(GetHisakuListColumn(19)->getColour(h), 1);
    EXPECT_EQ(GetHisakuListColumn(16)->getColour(h), GetHisakuRow(0)->developable != 0 ? -1 : 1);

    // No required skill: an empty text, sorted after every strategy that has one, both ways.
    CHisaku* free = GetHisakuTable()->GetHisaku(1);
    for (int slot = 0; slot < 3; ++slot) {
        free->SetSkill(slot, -1);
    }
    EXPECT_STREQ(GetHisakuSkillsText(free), "");
    const PickItem a{h, 1, 0};
    const PickItem b{free, 1, 0};
    // Calling the comparison with the arguments swapped checks that the sign flips too, which a
    // sort needs for a consistent order.
    EXPECT_LT(GetHisakuListColumn(6)->compare(&a, &b), 0);
    EXPECT_GT(GetHisakuListColumn(6)->compare(&b, &a), 0);
}

TEST_F(HisakuColumnsTest, OnlyTheGivenCityCountsWithoutTheWholeForceFlag)
{
    const int skill = StripUnusedSkill();
    ASSERT_GE(skill, 0);
    CHisaku* h = GetHisakuTable()->GetHisaku(0);
    // One slot asks for the stripped skill and the others for none, and a cost of 0 rules out
    // gold, so the missing skill alone decides whether the strategy can be developed.
    h->SetSkill(0, skill);
    h->SetSkill(1, -1);
    h->SetSkill(2, -1);
    h->SetCost(0);
    m_corps->SetGold(1000);

    Build();
    EXPECT_EQ(GetHisakuRow(0)->developable, 0);
    ASSERT_GE(GetHisakuRow(0)->lackingCount, 1);
    const std::string lacking = std::string("不足：") + GetSkillNameText(skill);
    EXPECT_STREQ(GetHisakuRow(0)->firstLackingText, lacking.c_str());
    // A match at position 0 means the full text starts with the first lacking skill; more text may
    // follow it.
    EXPECT_EQ(std::string(GetHisakuRow(0)->allLackingText).rfind(lacking, 0), 0u);
    EXPECT_EQ(GetHisakuListColumn(21)->getColour(h), 1);

    // An officer elsewhere in the force has the skill: he counts only with the whole force.
    CPerson* elsewhere = nullptr;
    int districtCount = 0;
    CDistrict* const* districts = m_corps->GetForce()->GetDistricts(&districtCount);
    for (int d = 0; d < districtCount && elsewhere == nullptr; ++d) {
        // The district list may hold null entries, so the pointer is tested before its city count
        // is read. Cities without serving officers are passed over.
        for (int c = 0; districts[d] != nullptr && c < districts[d]->GetCityCount() && elsewhere == nullptr; ++c) {
            CCity* city = districts[d]->GetCities()[c];
            if (city != m_city && city->GetPersonCount(kCityListServing) > 0) {
                elsewhere = city->GetPersonList(kCityListServing)[0];
            }
        }
    }
    if (elsewhere == nullptr) {
        GTEST_SKIP() << "the default force has one city";
    }
    // He is now the one officer with the skill, and he serves outside m_city. Counting the whole
    // force therefore finds him, and rebuilding with 0 loses him again.
    elsewhere->SetSkill(1, skill);
    Build(1);
    EXPECT_EQ(GetHisakuRow(0)->lackingCount, 0);
    EXPECT_EQ(GetHisakuRow(0)->developable, 1);
    EXPECT_STREQ(GetHisakuListColumn(21)->getText(h), "");
    Build(0);
    EXPECT_EQ(GetHisakuRow(0)->developable, 0);
    EXPECT_GE(GetHisakuRow(0)->lackingCount, 1);
}

TEST_F(HisakuColumnsTest, BattleStrategiesStayBehindEveryStrategicOneBothWays)
{
    CHisaku* battle = GetHisakuTable()->GetHisaku(0);
    CHisaku* shortOne = GetHisakuTable()->GetHisaku(1);
    CHisaku* longOne = GetHisakuTable()->GetHisaku(2);
    battle->SetFlagged(false);
    // 900 months is the longest of the three, so a plain sort by months would put the battle
    // strategy first when descending. Only the flag can keep it last.
    battle->SetEffectMonths(900);
    shortOne->SetFlagged(true);
    shortOne->SetEffectMonths(3);
    longOne->SetFlagged(true);
    longOne->SetEffectMonths(12);
    EXPECT_STREQ(GetHisakuListColumn(8)->getText(battle), "");
    EXPECT_STREQ(GetHisakuListColumn(8)->getText(longOne), FormatMonthsText(12));
    for (int column : {8, 28}) {
        std::vector<PickItem> rows = {{battle, 1, 0}, {longOne, 1, 0}, {shortOne, 1, 0}};
        // Ascending gives 3 months, 12 months, battle. The second sort starts from that order and
        // has to give 12 months, 3 months, battle, so just the strategic rows change places.
        ASSERT_EQ(SortListRows(rows.data(), 3, GetHisakuListColumn(column), 1), 1);
        EXPECT_EQ(rows[0].object, shortOne);
        EXPECT_EQ(rows[2].object, battle);
        ASSERT_EQ(SortListRows(rows.data(), 3, GetHisakuListColumn(column), 0), 1);
        EXPECT_EQ(rows[0].object, longOne);
        EXPECT_EQ(rows[2].object, battle);
    }
}

TEST_F(HisakuColumnsTest, ADeveloperChangesTheMonthsAndAMissingCorpsKeepsTheRows)
{
    CHisaku* h = GetHisakuTable()->GetHisaku(0);
    h->SetDevelopMonths(6);
    EXPECT_STREQ(GetHisakuListColumn(4)->getText(h), FormatMonthsText(6));
    h->SetDevelopMonths(0);
    EXPECT_STREQ(GetHisakuListColumn(4)->getText(h), "");
    h->SetDevelopMonths(6);
    CPerson* developer = m_city->GetPersonList(kCityListServing)[0];
    SetHisakuDeveloper(developer->GetId());
    // With a developer set, the column's value is no longer the record's 6 months but the result
    // for strategy 0 and that officer's aptitude.
    EXPECT_EQ(GetHisakuListColumn(24)->getValue(h), GetHisakuDevelopMonths(0, GetHisakuAptitude(developer->GetId())));
    SetHisakuDeveloper(-1);

    m_corps->GetForce()->AddHisaku(7);
    Build();
    const int owned = GetHisakuRow(7)->owned;
    // Neither an unknown corps nor a known corps with an unknown city may wipe what is already
    // known: strategy 7 has to keep the owned value read before these calls.
    BuildHisakuRows(255, 255, 1);
    BuildHisakuRows(m_corps->GetIndex(), 255, 0);
    EXPECT_EQ(GetHisakuRow(7)->owned, owned);
    EXPECT_EQ(GetHisakuRow(20), nullptr);
    EXPECT_EQ(GetHisakuRow(-1), nullptr);
}

} // namespace
