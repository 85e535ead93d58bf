// The facility-type column table over the default designs: every column against the design
// records, the skill key, the costs for a chosen city and the descending sorts.
#include "info/facility_columns.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "info/list_context.h"
#include "info/tests/column_check.h"
#include "info/tests/info_fixture.h"
#include "world/city.h"
#include "world/house.h"
#include "world/value_text.h"

namespace {

// Compares the facility list's columns with the design records they are drawn from. SetUp gathers
// the valid designs as list rows. The first test hands a table of expected values and texts to
// CheckColumns, then sorts copies of the rows in both directions. The second edits one design and
// reads the skill, ability and cost columns back. The city chosen for costs is state outside the
// fixture, so TearDown clears it.
class FacilityColumnsTest : public InfoDataTest {
protected:
    void SetUp() override
    {
        InfoDataTest::SetUp();
        for (int d = 0; d < kHouseDesignCount; ++d) {
            CHouseDesign* design = GetHouseDesign(d);
            if (design != nullptr && design->IsValid()) {
                m_designs.push_back(PickItem{design, 1, 0});
            }
        }
        // The sort checks compare neighbouring rows, so with fewer than two designs their loops
        // would pass without comparing anything.
        ASSERT_GE(m_designs.size(), 2u);
    }
    void TearDown() override
    {
        // A city left chosen would carry over into the next test, where column 3 is expected to
        // show the base cost.
        SetFacilityCostCity(-1);
        InfoDataTest::TearDown();
    }
    std::vector<PickItem> m_designs;
};

// Builds the expected skill text by joining the names in slots 0 and 1. A negative slot is
// skipped, so the separator appears only between two names.
std::string Skills(const CHouseDesign& d)
{
    std::string text;
    for (int slot = 0; slot < 2; ++slot) {
        if (d.GetSkill(slot) >= 0) {
            text += text.empty() ? "" : "･";
            text += GetSkillNameText(d.GetSkill(slot));
        }
    }
    return text;
}

TEST_F(FacilityColumnsTest, EveryColumnShowsItsFieldAndTheDescendingOnesSortLargestFirst)
{
    using D = const CHouseDesign&;
    // The skill key packs both slots into one number: skills 2 and 3 give 2 + 3 * 32 = 98, skill 5
    // alone in slot 0 gives 5, and an empty slot 0 leaves the second skill's own number.
    const std::vector<ColumnCase<CHouseDesign>> cases = {
        {0, "施設種類", [](D d) { return d.GetIndex(); }, [](D d) { return Text(d.GetName()); }, Rule::kCustom, false},
        {2, "費用", [](D d) { return d.GetCost(); },
         [](D d) { return d.GetCost() > 0 ? Num(d.GetCost()) : std::string("－"); }, Rule::kMissingFirst, false},
        {4, "生産量", [](D d) { return d.GetBaseOutput(); },
         [](D d) { return d.GetBaseOutput() > 0 ? Num(d.GetBaseOutput()) : std::string(); }, Rule::kCustom, false},
        {10, "説明", [](D d) { return d.GetIndex(); }, [](D d) { return Text(d.GetDescription()); }, Rule::kCustom,
         false},
        {1, "読み", [](D d) { return d.GetIndex(); }, [](D d) { return Text(d.GetNameReading()); }, Rule::kCustom,
         false},
        {7, "関連特技",
         [](D d) { return d.GetSkill(0) < 0 ? d.GetSkill(1) : d.GetSkill(0) + std::max(d.GetSkill(1), 0) * 32; },
         Skills, Rule::kCustom, false},
        {12, "番号", [](D d) { return d.GetIndex(); }, [](D d) { return Num(d.GetIndex()); }, Rule::kMissingFirst,
         false},
    };
    CheckColumns(cases, GetFacilityColumn, GetFacilityPages(), m_designs);

    // Descending columns: larger values first, the other direction ascending.
    for (int column : {4, 6, 7, 8, 9, 10}) {
        std::vector<PickItem> rows = m_designs;
        const ListColumnDef* def = GetFacilityColumn(column);
        ASSERT_EQ(SortListRows(rows.data(), int(rows.size()), def, 1), 1);
        for (size_t i = 1; i < rows.size(); ++i) {
            // Equal values may stand in either order, hence GE here and LE for the other
            // direction.
            EXPECT_GE(def->getValue(rows[i - 1].object), def->getValue(rows[i].object)) << column;
        }
        ASSERT_EQ(SortListRows(rows.data(), int(rows.size()), def, 0), 1);
        for (size_t i = 1; i < rows.size(); ++i) {
            EXPECT_LE(def->getValue(rows[i - 1].object), def->getValue(rows[i].object)) << column;
        }
    }
    std::vector<PickItem> rows = m_designs;
    ASSERT_EQ(SortListRows(rows.data(), int(rows.size()), GetFacilityColumn(1), 1), 1);
    for (size_t i = 1; i < rows.size(); ++i) {
        // Column 1's sort value is the design index, so its order has to be checked on the reading
        // strings themselves, byte by byte.
        EXPECT_GE(std::strcmp(static_cast<const CHouseDesign*>(rows[i - 1].object)->GetNameReading(),
                              static_cast<const CHouseDesign*>(rows[i].object)->GetNameReading()),
                  0);
    }
    EXPECT_STREQ(GetFacilityColumn(5)->getText(m_designs[0].object), "");
    EXPECT_EQ(GetFacilityColumn(5)->getValue(m_designs[0].object), -1);
}

TEST_F(FacilityColumnsTest, SkillsAbilityAndTheCostForAChosenCity)
{
    // The row holds a pointer to the design, so these setters change the very record the columns
    // read.
    CHouseDesign* d = static_cast<CHouseDesign*>(m_designs[0].object);
    d->SetSkill(0, -1);
    d->SetSkill(1, 3);
    EXPECT_EQ(GetFacilityColumn(7)->getValue(d), 3) << "the second skill alone";
    EXPECT_STREQ(GetFacilityColumn(7)->getText(d), GetSkillNameText(3));
    EXPECT_STREQ(GetFacilityColumn(8)->getText(d), "");
    d->SetSkill(0, 2);
    EXPECT_EQ(GetFacilityColumn(7)->getValue(d), 2 + 3 * 32);
    EXPECT_EQ(std::string(GetFacilityColumn(7)->getText(d)),
              std::string(GetSkillNameText(2)) + "･" + GetSkillNameText(3));
    d->SetAbilityKind(2);
    EXPECT_STREQ(GetFacilityColumn(6)->getText(d), GetParamNameText(2));

    d->SetCost(0);
    EXPECT_STREQ(GetFacilityColumn(2)->getText(d), "－");
    d->SetCost(400);
    EXPECT_STREQ(GetFacilityColumn(3)->getText(d), "400") << "the base cost without a city";
    const CCity* city = GetCity(0);
    // With a city chosen, column 3 must give the build cost for the force that holds it instead of
    // the plain cost.
    SetFacilityCostCity(0);
    EXPECT_EQ(GetFacilityColumn(3)->getValue(d), CHouseDesign::GetBuildCost(city->GetForce(), d));
}

} // namespace
