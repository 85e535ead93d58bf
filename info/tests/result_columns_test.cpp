// The month's results of a corps: the per-city sums and the columns over them and over the result
// records, on the default data with a few results written in.
#include "info/result_columns.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "info/tests/column_check.h"
#include "info/tests/info_fixture.h"
#include "world/city.h"
#include "world/district.h"
#include "world/game_data.h"
#include "world/house.h"
#include "world/person.h"
#include "world/person_tables.h"
#include "world/rules/city_distance.h"

namespace {

// The first facility design whose field (output type or kind) is value; -1 when none.
int FirstDesignWith(int (CHouseDesign::*field)() const, int value)
{
    for (int d = 0; d < kHouseDesignCount; ++d) {
        const CHouseDesign* design = GetHouseDesign(d);
        if (design != nullptr && (design->*field)() == value) {
            return d;
        }
    }
    return -1;
}

int DesignOfOutput(int type)
{
    return FirstDesignWith(&CHouseDesign::GetOutputType, type);
}

int DesignOfKind(int kind)
{
    return FirstDesignWith(&CHouseDesign::GetKind, kind);
}

class ResultColumnsTest : public InfoDataTest {
protected:
    void SetUp() override
    {
        InfoDataTest::SetUp();
        for (int j = 0; j < kHouseCount; ++j) {
            CResult* r = GetResultTable()->GetResult(j);
            r->SetIndex(j);
            r->SetDesign(-1);
            r->SetDistrict(-1);
            r->SetPerson(-1);
            r->SetOutcome(0);
            r->SetValue(0);
        }
        // A corps of two or more cities, each with a facility slot.
        for (int d = 0; d < kDistrictCount && m_district < 0; ++d) {
            const CDistrict* corps = GetDistrict(d);
            if (corps != nullptr && corps->IsValid() && corps->GetCityCount() >= 2 &&
                corps->GetCities()[0]->GetHouseSlotCount() >= 3 && corps->GetCities()[1]->GetHouseSlotCount() >= 1) {
                m_district = d;
            }
        }
        ASSERT_GE(m_district, 0) << "the default data has a corps of two cities";
    }

    CResult* Write(int city, int slot, int design, int district, int value, int person = -1, int grade = 2)
    {
        CResult* r = GetResultTable()->GetResult(city * kHouseSlotsPerCity + slot);
        r->SetDesign(design);
        r->SetDistrict(district);
        r->SetOutcome(grade);
        r->SetValue(value);
        r->SetPerson(person);
        return r;
    }

    int m_district = -1;
};

TEST_F(ResultColumnsTest, SumsPerCityLeaveOutOtherCorpsAndOtherKinds)
{
    const CDistrict* corps = GetDistrict(m_district);
    const int first = corps->GetCities()[0]->GetIndex();
    const int gold = DesignOfOutput(0);
    const int food = DesignOfOutput(1);
    ASSERT_GE(gold, 0);
    ASSERT_GE(food, 0);
    Write(first, 0, gold, m_district, 120);
    Write(first, 1, food, m_district, 80);
    // Another corps' result in this corps' city stays out.
    Write(first, 2, gold, (m_district + 1) % kDistrictCount, 999);
    ASSERT_EQ(BuildCorpsResults(m_district), corps->GetCityCount());
    const CorpsCityResult* a = GetCorpsResult(0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->cityIndex, first);
    EXPECT_EQ(a->gold, 120);
    EXPECT_EQ(a->food, 80);
    EXPECT_EQ(a->troops, 0);
    // A city with no results of this corps still has its record, all zero.
    const CorpsCityResult* b = GetCorpsResult(1);
    EXPECT_EQ(b->cityIndex, corps->GetCities()[1]->GetIndex());
    EXPECT_EQ(b->gold + b->food + b->troops + b->catapults + b->rams + b->fame, 0);
    EXPECT_EQ(GetCorpsResult(corps->GetCityCount()), nullptr);
    EXPECT_EQ(GetCorpsResult(-1), nullptr);

    // The page's columns over these records.
    const ListColumnPage* page = GetResultPages();
    EXPECT_STREQ(page[0].title, "成果");
    const int expected[] = {4, 5, 6, 7, 9, 8, 10};
    ASSERT_EQ(CountPageColumns(page[0]), 7);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(page[0].columns[i], expected[i]);
    }
    EXPECT_EQ(std::string(GetResultColumn(4)->getText(a)), GetRecordName(corps->GetCities()[0]));
    EXPECT_STREQ(GetResultColumn(5)->getText(a), "120");
    EXPECT_STREQ(GetResultColumn(6)->getText(b), "0");
    // Sorting by gold, the richer city first on the first click.
    std::vector<PickItem> rows;
    for (int i = 0; i < corps->GetCityCount(); ++i) {
        rows.push_back(MakeCorpsResultItem(i));
    }
    ASSERT_EQ(SortListRows(rows.data(), int(rows.size()), GetResultColumn(5), 0), 1);
    EXPECT_EQ(static_cast<const void*>(rows[0].object), static_cast<const void*>(a));

    // A second build overwrites the first's records.
    Write(first, 0, gold, m_district, 5);
    ASSERT_EQ(BuildCorpsResults(m_district), corps->GetCityCount());
    EXPECT_EQ(GetCorpsResult(0)->gold, 5);
    EXPECT_EQ(BuildCorpsResults(-1), 0);
    EXPECT_EQ(GetCorpsResult(0), nullptr);
}

// One result a row: the facility's kind, the result's grade and amount -> the city's sums. A
// workshop's amount is the weapon kind (0 ram, 1 catapult), its grade 3 while the work runs and 4
// in the month the weapon is finished; grade 3 of a gold or food facility is the skill's fame bonus.
TEST_F(ResultColumnsTest, EachFacilityKindYieldsItsOwnSum)
{
    struct Case {
        const char* what;
        int kind, grade, amount;
        int gold, food, troops, catapults, rams, fame;
    };
    const Case cases[] = {
        {"market", 0, 2, 120, 120, 0, 0, 0, 0, 0},
        {"market with the fame bonus", 0, 3, 100, 100, 0, 0, 0, 0, 1},
        {"market busy, no amount yet", 0, 1, 50, 0, 0, 0, 0, 0, 0},
        {"farm", 1, 2, 80, 0, 80, 0, 0, 0, 0},
        {"farm with the fame bonus", 1, 3, 70, 0, 70, 0, 0, 0, 1},
        {"barracks", 2, 2, 300, 0, 0, 300, 0, 0, 0},
        {"workshop, catapult under way", 3, 3, 1, 0, 0, 0, 0, 0, 0},
        {"workshop, ram under way", 3, 3, 0, 0, 0, 0, 0, 0, 0},
        {"workshop, catapult finished", 3, 4, 1, 0, 0, 0, 1, 0, 0},
        {"workshop, ram finished", 3, 4, 0, 0, 0, 0, 0, 1, 0},
        {"research finished (technology 12)", 5, 4, 12, 0, 0, 0, 0, 0, 0},
        {"fame facility", 7, 2, 40, 0, 0, 0, 0, 0, 40},
    };
    const CDistrict* corps = GetDistrict(m_district);
    const int city = corps->GetCities()[0]->GetIndex();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int design = DesignOfKind(c.kind);
        ASSERT_GE(design, 0);
        Write(city, 0, design, m_district, c.amount, -1, c.grade);
        ASSERT_EQ(BuildCorpsResults(m_district), corps->GetCityCount());
        const CorpsCityResult* sum = GetCorpsResult(0);
        EXPECT_EQ(sum->gold, c.gold);
        EXPECT_EQ(sum->food, c.food);
        EXPECT_EQ(sum->troops, c.troops);
        EXPECT_EQ(sum->catapults, c.catapults);
        EXPECT_EQ(sum->rams, c.rams);
        EXPECT_EQ(sum->fame, c.fame);
    }
    // Two workshops of one city, one of each weapon finished: the 衝車 and 投石 columns show 1 each.
    const int workshop = DesignOfKind(3);
    Write(city, 0, workshop, m_district, 0, -1, 4);
    Write(city, 1, workshop, m_district, 1, -1, 4);
    ASSERT_EQ(BuildCorpsResults(m_district), corps->GetCityCount());
    EXPECT_STREQ(GetResultColumn(8)->getText(GetCorpsResult(0)), "1");
    EXPECT_STREQ(GetResultColumn(9)->getText(GetCorpsResult(0)), "1");
    EXPECT_STREQ(GetResultColumn(10)->getText(GetCorpsResult(0)), "0");
}

TEST_F(ResultColumnsTest, ResultRecordColumns)
{
    const CDistrict* corps = GetDistrict(m_district);
    const CCity* city = corps->GetCities()[0];
    const int gold = DesignOfOutput(0);
    const CPerson* officer = GetPerson(static_cast<const CPerson*>(m_items[0].object)->GetId());
    const CResult* r = Write(city->GetIndex(), 1, gold, m_district, 50, officer->GetId());
    const CResult* empty = GetResultTable()->GetResult(city->GetIndex() * kHouseSlotsPerCity);
    EXPECT_EQ(std::string(GetResultColumn(0)->getText(r)), GetRecordName(city));
    EXPECT_EQ(GetResultColumn(0)->getValue(r), city->GetIndex());
    EXPECT_EQ(std::string(GetResultColumn(1)->getText(r)), GetRecordName(GetHouseDesign(gold)));
    EXPECT_EQ(GetResultColumn(1)->getValue(empty), -1);
    EXPECT_STREQ(GetResultColumn(1)->getText(empty), "");
    EXPECT_EQ(std::string(GetResultColumn(2)->getText(r)), officer->GetFullName());
    EXPECT_STREQ(GetResultColumn(2)->getText(empty), "");
    EXPECT_STREQ(GetResultColumn(3)->getText(r), "");
    EXPECT_EQ(GetResultColumn(12)->getValue(r), city->GetIndex() * kHouseSlotsPerCity + 1);
    EXPECT_EQ(GetResultGold(city->GetIndex() * kHouseSlotsPerCity + 1), 50);
    EXPECT_EQ(GetResultFood(city->GetIndex() * kHouseSlotsPerCity + 1), 0);
    EXPECT_EQ(GetResultGold(-1), 0);
    EXPECT_EQ(GetResultGold(kHouseCount), 0);
    for (int column = 0; column < kResultColumnCount; ++column) {
        EXPECT_STREQ(GetResultColumn(column)->getText(nullptr), column == 11 ? "×" : "") << column;
    }
    EXPECT_EQ(GetResultColumn(kResultColumnCount)->width, -1);
}

} // namespace
