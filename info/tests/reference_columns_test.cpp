// The item, rank, troop-type, tactics, kingdom and army column tables over the default data: every
// column of every page, its text and value against the records and the order of a sort by it, and
// the information window's lists of these kinds.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "info/army_columns.h"
#include "info/heika_columns.h"
#include "info/item_columns.h"
#include "info/kingdom_columns.h"
#include "info/list_column.h"
#include "info/list_context.h"
#include "info/petition_columns.h"
#include "info/rank_columns.h"
#include "info/skill_columns.h"
#include "info/tactics_columns.h"
#include "info/technique_columns.h"
#include "info/tests/column_check.h"
#include "info/tests/info_fixture.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/gunzei.h"
#include "world/person.h"
#include "world/person_tables.h"
#include "world/reference_tables.h"
#include "world/rules/city_distance.h"
#include "world/table_counts.h"
#include "world/value_text.h"

namespace {

// Finds the force that the item list is expected to show. The holder's force wins when it is
// valid; with no holder, or a holder without a valid force, the owner's force is tried instead. A
// holder in valid force 3 and an owner force of 4 give force 3. The result is nullptr when neither
// is valid, so callers test it before use.
const CForce* ItemForce(const CItem& i)
{
    const CPerson* holder = GetPerson(i.GetHolderId());
    const CForce* f = holder != nullptr ? GetForce(holder->GetForceIndex()) : nullptr;
    if (f == nullptr || !f->IsValid()) {
        f = GetForce(i.GetOwnerForce());
    }
    return f != nullptr && f->IsValid() ? f : nullptr;
}

// The context is reset before each test as well as after it, so a test does not depend on what ran
// earlier. The base fixture is set up first and taken down last, which keeps its data in place
// around both resets.
class ReferenceColumnsTest : public InfoDataTest {
protected:
    void SetUp() override
    {
        InfoDataTest::SetUp();
        ResetListContext();
    }
    void TearDown() override
    {
        ResetListContext();
        InfoDataTest::TearDown();
    }
};

// Each case pairs a column number and title with a sort key and a text read straight from the
// record, and CheckColumns compares the column with them. The effect key is ability kind * 256 -
// bonus + 255, so rows group by kind and a larger bonus gets a smaller key: kind 2 with bonus 10
// gives 757, with bonus 5 it gives 762.
TEST_F(ReferenceColumnsTest, EveryItemColumnOfEveryPageShowsAndSortsItsField)
{
    std::vector<PickItem> rows;
    for (int i = 0; i < kItemCount; ++i) {
        if (GetItem(i)->IsValid()) {
            rows.push_back(PickItem{GetItem(i), 1, 0});
        }
    }
    // Rows 0 and 1 are changed by index below, so the test must stop here if the data has too few
    // valid items.
    ASSERT_GE(rows.size(), 10u);
    // An item held by an officer of one force but owned by another shows the holder's force.
    CItem* held = static_cast<CItem*>(rows[0].object);
    const CPerson* officer = nullptr;
    // The search ends at the first match because officer is part of the loop condition. A force
    // index of 0 or more is required, as it is used below to look up the force and to work out a
    // different owner.
    for (int id = 0; id < 1300 && officer == nullptr; ++id) {
        const CPerson* p = GetPerson(id);
        officer = p != nullptr && p->IsValid() && p->GetStatus() == 3 && p->GetForceIndex() >= 0 ? p : nullptr;
    }
    ASSERT_NE(officer, nullptr);
    held->SetHolder(officer->GetId());
    // Adding one and wrapping at kForceCount gives an index in range that differs from the
    // holder's force, even when that force is the last one.
    held->SetOwnerForce((officer->GetForceIndex() + 1) % kForceCount);
    // Kinds above 22 are shown as a dash instead of a name. Setting 30 makes sure that at least
    // one row takes that branch, whatever the data holds.
    static_cast<CItem*>(rows[1].object)->SetKind(30);

    using I = CItem;
    // clang-format off
    const std::vector<ColumnCase<I>> cases = {
        {0, "名品", [](const I& i) { return i.GetIndex(); }, [](const I& i) { return Text(i.GetName()); },
         Rule::kKnownFirst, false},
        {1, "読み", [](const I& i) { return i.GetIndex(); }, [](const I& i) { return Text(i.GetNameReading()); },
         Rule::kReading, false, [](const I& i) { return i.GetNameReading(); }},
        {2, "所有勢力", [](const I& i) { return ItemForce(i) ? ItemForce(i)->GetIndex() : -1; },
         [](const I& i) { return ItemForce(i) ? Text(ItemForce(i)->GetRulerFullName()) : ""; }, Rule::kReading, true,
         [](const I& i) { return ItemForce(i) ? ItemForce(i)->GetRulerNameReading() : nullptr; }},
        {3, "所有武将", [](const I& i) { return GetPerson(i.GetHolderId()) ? i.GetHolderId() : -1; },
         [](const I& i) { return GetPerson(i.GetHolderId()) ? Text(GetPerson(i.GetHolderId())->GetFullName()) : ""; },
         Rule::kReading, true,
         [](const I& i) { return GetPerson(i.GetHolderId()) ? GetPerson(i.GetHolderId())->GetNameReading() : nullptr; }},
        {4, "価値", [](const I& i) { return i.GetValue(); }, [](const I& i) { return Num(i.GetValue()); },
         Rule::kKnownFirst, false},
        {5, "種類", [](const I& i) { return i.GetKind(); },
         [](const I& i) { return i.GetKind() > 22 ? std::string("－") : Text(GetItemKindName(i.GetKind())); },
         Rule::kKnownFirst, false},
        {7, "効果", [](const I& i) { return i.GetAbilityKind() * 256 - i.GetBonusValue() + 255; },
         [](const I& i) { return Text(FormatItemEffectText(i.GetAbilityKind(), i.GetBonusValue())); },
         Rule::kKnownFirst, true},
        {8, "修得特技", [](const I& i) { return GetSkillName(i.GetSkill()) ? i.GetSkill() : -1; },
         [](const I& i) { return Text(GetSkillName(i.GetSkill())); }, Rule::kKnownFirst, true},
    };
    // clang-format on
    CheckColumns(cases, GetItemColumn, GetItemInfoPages(), rows);
    // The same expectations are run against the gift pages, so a change to a shared column has to
    // suit both sets of pages.
    CheckColumns(cases, GetItemColumn, GetItemGiftPages(), rows);
    // The cases work out the force through ItemForce. This check names the officer's force
    // directly, so it does not lean on that helper.
    EXPECT_EQ(std::string(GetItemColumn(2)->getText(held)),
              Text(GetForce(officer->GetForceIndex())->GetRulerFullName()));
    EXPECT_STREQ(GetItemColumn(5)->getText(rows[1].object), "－") << "kind 30";
}

// The expected values that need more than one getter are built by three small lambdas. They are
// static, so the case lambdas can use them without a capture.
TEST_F(ReferenceColumnsTest, EveryRankColumnOfEveryPageShowsAndSortsItsField)
{
    std::vector<PickItem> rows;
    for (int r = 0; r < 82; ++r) {
        if (GetRank(r)->IsValid()) {
            rows.push_back(PickItem{GetRank(r), 1, 0});
        }
    }
    ASSERT_GE(rows.size(), 10u);
    // The second argument is the ability target that the column leaves out, not the one it shows.
    // Columns 4 and 5 pass 2, columns 6 and 7 pass 1. A rank with target 1 and bonus 3 therefore
    // gives 3 in columns 4 and 5 and -1 in columns 6 and 7. Target 0 gives -1 in all four.
    static const auto bonus = [](const CRank& r, int other) {
        return r.GetAbilityTarget() == 0 || r.GetAbilityTarget() == other ? -1 : r.GetAbilityBonus();
    };
    static const auto bonusText = [](const CRank& r, int other) {
        std::string text;
        // A bonus of 0 and the missing value -1 both leave the text empty, though their sort keys
        // differ. A bonus of 3 becomes "+3".
        if (bonus(r, other) > 0) {
            text = "+";
            text += Num(bonus(r, other));
        }
        return text;
    };
    // Packs two facts into one sort key: the first force whose ruler holds the rank, times 256,
    // plus the number of further such forces. If the rulers of forces 2, 5 and 9 hold it, the key
    // is 2 * 256 + 2 = 514. Without such a ruler the key is -1.
    static const auto ruling = [](const CRank& r) {
        int first = -1;
        int further = 0;
        for (int f = 0; f < kForceCount; ++f) {
            const CPerson* ruler = GetForce(f)->IsValid() ? GetPerson(GetForce(f)->GetRulerId()) : nullptr;
            if (ruler != nullptr && ruler->GetRankIndex() == r.GetId()) {
                // The count is updated before first is set. In the other order the first ruler
                // found would count as a further one too.
                further += first >= 0 ? 1 : 0;
                first = first >= 0 ? first : f;
            }
        }
        return first < 0 ? -1 : first * 256 + further;
    };
    using R = CRank;
    // clang-format off
    std::vector<ColumnCase<R>> cases = {
        {0, "官爵", [](const R& r) { return r.GetId(); }, [](const R& r) { return Text(r.GetName()); }, Rule::kKnownFirst, false},
        {1, "読み", [](const R& r) { return r.GetId(); }, [](const R& r) { return Text(r.GetNameReading()); }, Rule::kReadingOneWay,
         false, [](const R& r) { return r.GetNameReading(); }},
        {10, "指揮兵力", [](const R& r) { return r.GetTroopBonus(); }, [](const R& r) { return Num(r.GetTroopBonus()); },
         Rule::kMissingFirst, false},
        {4, "統率", [](const R& r) { return bonus(r, 2); }, [](const R& r) { return bonusText(r, 2); }, Rule::kKnownFirst, true},
        {5, "武力", [](const R& r) { return bonus(r, 2); }, [](const R& r) { return bonusText(r, 2); }, Rule::kKnownFirst, true},
        {6, "政治", [](const R& r) { return bonus(r, 1); }, [](const R& r) { return bonusText(r, 1); }, Rule::kKnownFirst, true},
        {7, "知力", [](const R& r) { return bonus(r, 1); }, [](const R& r) { return bonusText(r, 1); }, Rule::kKnownFirst, true},
        {8, "必要名声", [](const R& r) { return r.GetFameRequired(); },
         [](const R& r) { return r.GetFameRequired() < 0 ? std::string() : Num(r.GetFameRequired()); }, Rule::kKnownFirst, true},
        {2, "位階", [](const R& r) { return r.GetGrade(); }, [](const R& r) { return Num(r.GetGrade()); }, Rule::kMissingFirst, false},
        {9, "勢力", [](const R& r) { return ruling(r); },
         [](const R& r) {
             // The -1 has to be caught before the key is split, since it holds no force index.
             if (ruling(r) < 0) {
                 return std::string();
             }
             // Dividing by 256 gives back the first force: 514 / 256 is 2.
             std::string name = Text(GetForce(ruling(r) / 256)->GetRulerFullName());
             // A remainder of 0 means that a single ruler holds the rank, so the name stands alone
             // without padding.
             if (ruling(r) % 256 == 0) {
                 return name;
             }
             // Pads the name with spaces to at least 8 bytes. Taking the larger of the two sizes
             // matters, because a plain resize to 8 would cut a longer name, perhaps inside a
             // character.
             name.resize(std::max<size_t>(name.size(), 8), ' ');
             const int n = ruling(r) % 256;
             // A one-digit count gets an extra space in front so that it takes as much room as a
             // two-digit one: 2 is written as " 2" and 12 as "12".
             return name + "  他" + (n < 10 ? " " : "") + Num(n);
         },
         Rule::kKnownFirst, true},
        {13, "就任条件", [](const R& r) { return r.GetId(); }, [](const R& r) { return Text(r.GetCondition()); },
         Rule::kKnownFirst, false},
    };
    // clang-format on
    CheckColumns(cases, GetRankColumn, GetRankInfoPages(), rows);

    // The holder column: empty for every rank without a rank list force, then the force's holders.
    for (const PickItem& row : rows) {
        // This loop has to run before SetRankListForce below, as it checks the column in its state
        // without a force.
        EXPECT_STREQ(GetRankColumn(3)->getText(row.object), "");
        EXPECT_EQ(GetRankColumn(3)->getValue(row.object), -1);
    }
    const CForce* force = nullptr;
    // Picks the first valid force whose ruler exists and has a rank index of 0 or more, so the
    // rank looked up below is known to have at least one holder in that force.
    for (int f = 0; f < kForceCount && force == nullptr; ++f) {
        const CPerson* ruler = GetForce(f)->IsValid() ? GetPerson(GetForce(f)->GetRulerId()) : nullptr;
        force = ruler != nullptr && ruler->GetRankIndex() >= 0 ? GetForce(f) : nullptr;
    }
    ASSERT_NE(force, nullptr) << "a ruler of the default data holds a rank";
    SetRankListForce(force->GetIndex());
    const CPerson* ruler = GetPerson(force->GetRulerId());
    const CRank* held = GetRank(ruler->GetRankIndex());
    // The value of this column is a person id. The holder found need not be the ruler, since
    // another officer of the force may have the same rank, so the checks below compare rank and
    // force and not the id itself.
    const int holder = GetRankColumn(3)->getValue(held);
    // Stops the test on -1, which would otherwise be passed on as a person id.
    ASSERT_GE(holder, 0);
    EXPECT_EQ(GetPerson(holder)->GetRankIndex(), held->GetId());
    EXPECT_EQ(GetPerson(holder)->GetForceIndex(), force->GetIndex());
}

// Four tables are checked one after another, each with its own rows and record type. The first
// three go through CheckColumns with full case lists, while the army columns are checked one by
// one on a single record.
TEST_F(ReferenceColumnsTest, TroopTypeTacticsKingdomAndArmyColumnsShowTheirFields)
{
    std::vector<PickItem> heika;
    // Every entry of the table becomes a row. Unlike the item and rank rows, these are not
    // filtered by a validity check.
    for (int h = 0; h < GetHeikaTable()->GetCount(); ++h) {
        heika.push_back(PickItem{GetHeikaTable()->GetHeika(h), 1, 0});
    }
    ASSERT_GE(heika.size(), 3u);
    using H = CHeika;
    // clang-format off
    const std::vector<ColumnCase<H>> heikaCases = {
        {0, "兵科", [](const H& h) { return h.GetNumber(); }, [](const H& h) { return Text(h.GetName()); }, Rule::kKnownFirst, false},
        {1, "読み", [](const H& h) { return h.GetNumber(); }, [](const H& h) { return Text(h.GetNameReading()); },
         Rule::kReading, false, [](const H& h) { return h.GetNameReading(); }},
        {2, "攻撃", [](const H& h) { return h.GetAttack(); }, [](const H& h) { return Num(h.GetAttack()); }, Rule::kKnownFirst, false},
        {3, "間接攻撃", [](const H& h) { return h.GetIndirectAttack(); }, [](const H& h) { return Num(h.GetIndirectAttack()); },
         Rule::kKnownFirst, false},
        {4, "破壊", [](const H& h) { return h.GetDestruction(); }, [](const H& h) { return Num(h.GetDestruction()); },
         Rule::kKnownFirst, false},
        {5, "防御", [](const H& h) { return h.GetDefence(); }, [](const H& h) { return Num(h.GetDefence()); }, Rule::kKnownFirst, false},
        {6, "機動", [](const H& h) { return h.GetMobility(); }, [](const H& h) { return Num(h.GetMobility()); }, Rule::kKnownFirst, false},
        {7, "射程", [](const H& h) { return h.GetRange(); }, [](const H& h) { return Num(h.GetRange()); }, Rule::kKnownFirst, false},
        {10, "説明", [](const H& h) { return h.GetNumber(); }, [](const H& h) { return Text(h.GetDescription()); },
         Rule::kKnownFirst, false},
    };
    // clang-format on
    CheckColumns(heikaCases, GetHeikaColumn, GetHeikaInfoPages(), heika);

    std::vector<PickItem> tactics;
    for (int t = 0; t < GetTacticsTable()->GetCount(); ++t) {
        tactics.push_back(PickItem{GetTacticsTable()->GetTactics(t), 1, 0});
    }
    // In the cases below the command cost is sorted by its stored number but shown divided by 10,
    // so a stored 30 appears as "3".
    ASSERT_GE(tactics.size(), 3u);
    using T = CTactics;
    // clang-format off
    const std::vector<ColumnCase<T>> tacticsCases = {
        {0, "戦法", [](const T& t) { return t.GetIndexByte(); }, [](const T& t) { return Text(t.GetName()); }, Rule::kKnownFirst, false},
        {1, "読み", [](const T& t) { return t.GetIndexByte(); }, [](const T& t) { return Text(t.GetNameReading()); },
         Rule::kReadingOneWay, false, [](const T& t) { return t.GetNameReading(); }},
        {2, "説明", [](const T& t) { return t.GetIndexByte(); }, [](const T& t) { return Text(t.GetDescription()); },
         Rule::kKnownFirst, false},
        {3, "消費采配", [](const T& t) { return t.GetCommandCost(); }, [](const T& t) { return Num(t.GetCommandCost() / 10); },
         Rule::kMissingFirst, false},
    };
    // clang-format on
    CheckColumns(tacticsCases, GetTacticsColumn, GetTacticsInfoPages(), tactics);
    // The two blank columns keep the rows' order both ways.
    for (int column : {14, 19}) {
        // Each column starts from a fresh copy, and tactics itself stays untouched as the order to
        // compare with.
        std::vector<PickItem> rows = tactics;
        // The second direction sorts the result of the first, so a reversal in either pass would
        // show up as a moved row.
        for (int direction : {1, 0}) {
            SortListRows(rows.data(), int(rows.size()), GetTacticsColumn(column), direction);
            for (size_t i = 0; i < rows.size(); ++i) {
                EXPECT_EQ(rows[i].object, tactics[i].object) << column;
            }
        }
    }

    std::vector<PickItem> kingdoms;
    for (int k = 0; k < 37; ++k) {
        kingdoms.push_back(PickItem{GetKingdomTable()->GetKingdom(k), 1, 0});
    }
    using K = CKingdom;
    // clang-format off
    const std::vector<ColumnCase<K>> kingdomCases = {
        {0, "国号", [](const K& k) { return k.GetIndex(); }, [](const K& k) { return Text(k.GetName()); }, Rule::kKnownFirst, false},
        {1, "読み", [](const K& k) { return k.GetIndex(); }, [](const K& k) { return Text(k.GetNameReading()); },
         Rule::kReading, false, [](const K& k) { return k.GetNameReading(); }},
        {2, "説明", [](const K& k) { return k.GetIndex(); }, [](const K& k) { return Text(k.GetDescription()); },
         Rule::kDescendingLast, false},
        {3, "血縁番号", [](const K& k) { return k.GetKin(); }, [](const K& k) { return Num(k.GetKin()); },
         Rule::kDescendingLast, false},
    };
    // clang-format on
    CheckColumns(kingdomCases, GetKingdomColumn, GetKingdomPages(), kingdoms);

    // An army without units or corps: zero figures, empty corps and force texts.
    const CGunzei* army = GetGunzei(0);
    // The checks below dereference the army, so a missing record must end the test here.
    ASSERT_NE(army, nullptr);
    // Zero texts are expected only of an army without units, so these checks depend on what the
    // data holds for army 0.
    if (army->CountButai() == 0) {
        for (int column : {2, 3, 4}) {
            EXPECT_STREQ(GetArmyColumn(column)->getText(army), "0") << column;
        }
    }
    // With no district to look up, the three columns give an empty text and the key -1, the same
    // pair that other tables here use for a missing value.
    if (GetDistrict(army->GetDistrictIndex()) == nullptr) {
        for (int column : {5, 8, 9}) {
            EXPECT_STREQ(GetArmyColumn(column)->getText(army), "") << column;
            EXPECT_EQ(GetArmyColumn(column)->getValue(army), -1) << column;
        }
    }
    // An index one past the last column still returns a definition that can be read, marked by a
    // width of -1, and not a null pointer.
    EXPECT_EQ(GetArmyColumn(kArmyColumnCount)->width, -1);
    EXPECT_EQ(GetArmyColumn(11)->getValue(army), army->GetNumber());
}

// These columns are checked on single records that the test changes itself, because their text
// depends on how fields combine or on the force chosen for the list. The order of the steps
// matters: later checks build on values set earlier.
TEST_F(ReferenceColumnsTest, PetitionSkillAndTechniqueColumnsFollowTheirFields)
{
    // A petition with both costs shows the gold alone; the cost key puts gold after food.
    CPetition* both = GetPetitionTable()->GetPetition(0);
    CPetition* food = GetPetitionTable()->GetPetition(1);
    // The amounts are chosen so that the number alone would sort the wrong way: 800 food is more
    // than 300 gold, yet the food row must come first.
    both->SetGold(300);
    both->SetFood(500);
    food->SetGold(0);
    food->SetFood(800);
    // Growth and ability belong together in column 5: ability 1 supplies the name and growth 2 the
    // figure, which gives the "武力＋2" expected below.
    both->SetGrowth(2);
    both->SetAbility(1);
    EXPECT_STREQ(GetPetitionColumn(4)->getText(both), "金300");
    EXPECT_STREQ(GetPetitionColumn(4)->getText(food), "兵糧800");
    const PickItem foodRow{food, 1, 0};
    const PickItem goldRow{both, 1, 0};
    EXPECT_LT(GetPetitionColumn(4)->compare(&foodRow, &goldRow), 0);
    // The key holds the largest gold costs too: they still sort after the smaller ones and after
    // every food cost.
    CPetition* rich = GetPetitionTable()->GetPetition(2);
    // 32768 is the first value that no longer fits a signed 16-bit number and 65535 is the largest
    // unsigned one. A key that treated gold as signed 16-bit would turn negative for both and put
    // them before the 300.
    for (int gold : {32768, 65535}) {
        rich->SetGold(gold);
        const PickItem richRow{rich, 1, 0};
        EXPECT_GT(GetPetitionColumn(4)->compare(&richRow, &goldRow), 0) << gold;
        EXPECT_GT(GetPetitionColumn(4)->compare(&richRow, &foodRow), 0) << gold;
        // The key is checked as well as the comparison, so getValue and compare have to agree on
        // the order.
        EXPECT_GT(GetPetitionColumn(4)->getValue(rich), GetPetitionColumn(4)->getValue(both)) << gold;
    }
    EXPECT_STREQ(GetPetitionColumn(5)->getText(both), "武力＋2");
    EXPECT_EQ(GetPetitionColumn(5)->getValue(both), both->GetIndex()) << "sorted by the petition id";
    // With a growth of 0 the whole text goes, ability name included, although the ability is still
    // 1.
    both->SetGrowth(0);
    EXPECT_STREQ(GetPetitionColumn(5)->getText(both), "");
    static const char* const kRisks[] = {"なし", "やや高い", "かなり高い"};
    // The difficulty is used directly as the index into the expected texts, so the values 0 to 2
    // match the three entries.
    for (int risk = 0; risk < 3; ++risk) {
        both->SetDifficulty(risk);
        EXPECT_STREQ(GetPetitionColumn(1)->getText(both), kRisks[risk]);
    }

    // Skills: the description columns sort by descending id, so their first click (reversed)
    // gives ascending ids.
    std::vector<PickItem> skills;
    // The rows go in by table index, so skills[3] is skill 3 in the name check further down.
    for (int i = 0; i < 20; ++i) {
        skills.push_back(PickItem{GetSkillTable()->GetSkill(i), 1, 0});
    }
    for (int column : {2, 3}) {
        // The copy starts in reverse order, so the sort has to move rows to pass, and skills keeps
        // its own order.
        std::vector<PickItem> rows(skills.rbegin(), skills.rend());
        const ListColumnDef* def = GetSkillColumn(column);
        // Passing the column's own firstAsIs as the direction sorts the way a first click does.
        // The return value is asserted first, as the order is only worth checking after a sort
        // that reports 1.
        ASSERT_EQ(SortListRows(rows.data(), int(rows.size()), def, def->firstAsIs), 1);
        for (size_t i = 1; i < rows.size(); ++i) {
            // The comparison is strict because the keys are ids, and no two rows share one.
            EXPECT_LT(def->getValue(rows[i - 1].object), def->getValue(rows[i].object)) << column;
        }
    }
    EXPECT_STREQ(GetSkillColumn(0)->getText(skills[3].object), GetSkillName(3));

    // Techniques: both level cells stay empty without a force, then show its level and the next.
    const CTechnology* technique = GetTechnologyTable()->GetTechnology(0);
    ASSERT_NE(technique, nullptr);
    // These two checks come before SetTechniqueListForce, as they cover the state in which no
    // force is chosen.
    EXPECT_STREQ(GetTechniqueColumn(4)->getText(technique), "");
    EXPECT_EQ(GetTechniqueColumn(10)->getValue(technique), -1);
    CForce* force = GetForce(0);
    // The level is stored on the force under the technique's kind, not under its table index.
    // Level 2 then gives "2" in column 4 and the next level, "3", in column 10.
    force->SetTechnologyLevel(technique->GetKind(), 2);
    SetTechniqueListForce(0);
    EXPECT_STREQ(GetTechniqueColumn(4)->getText(technique), "2");
    EXPECT_STREQ(GetTechniqueColumn(10)->getText(technique), "3");
    // The list force is still set here, so the empty text comes from the level -1 and not from a
    // missing force.
    force->SetTechnologyLevel(technique->GetKind(), -1);
    EXPECT_STREQ(GetTechniqueColumn(4)->getText(technique), "") << "not researched";
    EXPECT_STREQ(GetTechniqueColumn(0)->getText(technique), technique->GetName());

    // The reading has its own field after the name: the data's readings show and sort, and a
    // name of the field's full length leaves the reading whole.
    EXPECT_STREQ(GetTechniqueColumn(1)->getText(technique), "ﾎﾍｲｸﾝﾚﾝ");
    EXPECT_STREQ(GetTechniqueColumn(6)->getText(technique), technique->GetDescription());
    std::vector<PickItem> techniques;
    // All rows are collected before any name is changed below, so the sort works on the readings
    // as loaded.
    for (int i = 0; i < 22; ++i) {
        techniques.push_back(PickItem{GetTechnologyTable()->GetTechnology(i), 1, 0});
    }
    const ListColumnDef* reading = GetTechniqueColumn(1);
    ASSERT_EQ(SortListRows(techniques.data(), int(techniques.size()), reading, reading->firstAsIs), 1);
    for (size_t i = 1; i < techniques.size(); ++i) {
        // Neighbours may compare as equal here, because two techniques can have the same reading,
        // unlike the ids of the skills above.
        EXPECT_LE(
            CompareReadingOrder(reading->getText(techniques[i - 1].object), reading->getText(techniques[i].object)), 0);
    }
    CTechnology* renamed = GetTechnologyTable()->GetTechnology(1);
    // The name passed in has eight characters and only the first four are kept. The reading is
    // checked last because it would show the damage if the longer name had run on into the next
    // field.
    renamed->SetName("騎兵訓練長い名前");
    EXPECT_STREQ(renamed->GetName(), "騎兵訓練");
    EXPECT_STREQ(GetTechniqueColumn(1)->getText(renamed), "ｷﾍｲｸﾝﾚﾝ");
}

} // namespace
