// The city, corps and force column tables over the default data: every column of every page of
// their lists, its text and value against the world model on the listed records (a few of them
// changed to reach the rarer cases), and the order a sort by it gives in both directions.
#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "info/city_columns.h"
#include "info/column_rules.h"
#include "info/corps_columns.h"
#include "info/force_columns.h"
#include "info/list_context.h"
#include "info/tests/column_check.h"
#include "info/tests/info_fixture.h"
#include "world/action_unit.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/game_data.h"
#include "world/house.h"
#include "world/person.h"
#include "world/person_tables.h"
#include "world/reference_tables.h"
#include "world/rules/city_distance.h"
#include "world/rules/items_growth.h"
#include "world/rules/person_status.h"
#include "world/table_counts.h"
#include "world/value_text.h"

namespace {

// Gives the expected value of the front line column: -1 for a city without a force, otherwise 1 or
// 0. GetFrontLineState fills two separate states, and effective picks the second of them. Column
// 20 below is checked against the first.
int FrontLine(const CCity& c, bool effective)
{
    if (c.GetForce() == nullptr) {
        return -1;
    }
    int a = 0;
    int b = 0;
    c.GetFrontLineState(&a, &b);
    return (effective ? b : a) != 0 ? 1 : 0;
}

// Follows the three results of FrontLine: -1 becomes the dash, while 1 and 0 go through Blank as a
// set or unset mark. A city without a force therefore reads differently from one that is merely
// not on the front.
std::string FrontLineText(const CCity& c, bool effective)
{
    const int v = FrontLine(c, effective);
    return v < 0 ? "－" : Blank(v == 1);
}

// Houses of the city's slots: 0 posted on a command, 1 finished, 2 under construction.
int CountHouses(const CCity& c, int what)
{
    int n = 0;
    for (int s = 0; s < c.GetHouseSlotCount(); ++s) {
        // The house table gives each city a block of twelve entries, whatever its own slot count
        // is. Slot 3 of city 2 is house 2 * 12 + 3 = 27.
        const CHouse* h = GetHouse(c.GetIndex() * 12 + s);
        // Empty slots have to be left out before the state is looked at, because what == 2 counts
        // state 0 and an unused entry holding 0 would pass for a house under construction.
        if (h->IsEmpty()) {
            continue;
        }
        const CPerson* posted = GetPerson(h->GetPostedPersonId());
        // Adds 0 or 1 per house. For what == 0 the house counts only if its posted person exists
        // and is in an action unit; for 1 the state must be 1, and for 2 it must be 0.
        n += what == 0 ? (posted != nullptr && posted->IsInActionUnit()) : h->GetState() == (what == 1 ? 1 : 0);
    }
    return n;
}

// Passes a missing person on as a null reading, which is how the cases below tell the reading sort
// that a row has no name to sort by.
const char* ReadingOf(const CPerson* p)
{
    return p != nullptr ? p->GetNameReading() : nullptr;
}

// Prepares the rows that the column checks run on: all cities, the valid forces, and the districts
// that belong to a force. The rows hold plain pointers to the world's records, so a change made
// through GetCity or GetDistrict is seen through the row as well, and the rows own nothing.
class ObjectColumnsTest : public InfoDataTest {
protected:
    void SetUp() override
    {
        // The base fixture has to run first, since the loops below read the world's tables. The
        // list context is then reset so that a command origin or diplomacy force chosen by another
        // test does not change what the columns show.
        InfoDataTest::SetUp();
        ResetListContext();
        for (int i = 0; i < kCityCount; ++i) {
            m_cities.push_back(PickItem{GetCity(i), 1, 0});
        }
        for (int i = 0; i < kForceCount; ++i) {
            if (GetForce(i)->IsValid()) {
                m_forces.push_back(PickItem{GetForce(i), 1, 0});
            }
        }
        for (int i = 0; i < kDistrictCount; ++i) {
            // Districts without a force are left out because the corps cases call
            // GetForce()->GetRulerFullName() without a null check.
            if (GetDistrict(i)->GetForce() != nullptr) {
                m_corps.push_back(PickItem{GetDistrict(i), 1, 0});
            }
        }
        // The force test needs the player's force and a different one next to it. A fatal failure
        // in SetUp makes GoogleTest skip the test body, so the bodies may index these rows without
        // checking again.
        ASSERT_GE(m_forces.size(), 3u);
        // Several force columns are measured against the player's force, and their expectations
        // dereference GetPlayerForce(). If the data names no player, the first listed force takes
        // the part.
        if (GetPlayerForce() == nullptr) {
            static_cast<CForce*>(m_forces[0].object)->SetPlayer(true);
        }
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the context goes back to its initial state while the world it
        // refers to still exists, and the base fixture finishes last.
        ResetListContext();
        InfoDataTest::TearDown();
    }

    std::vector<PickItem> m_cities;
    std::vector<PickItem> m_forces;
    std::vector<PickItem> m_corps;
};

// Each case names a column by number and title, and recomputes its value and text straight from
// the world getters, so the column code is not compared with itself. The rule says how the sort
// treats the figure, and the reading columns add the reading that decides the order. CheckColumns
// gets the changed records together with the ordinary ones.
TEST_F(ObjectColumnsTest, EveryCityColumnOfEveryPageShowsAndSortsItsFigure)
{
    // The rarer states on chosen cities: a plague, locusts, a region and province out of the
    // tables, a city without force.
    GetCity(1)->SetOutputFlags(true, false);
    // Region 7 lies above 5, the last region with a text, so the case for column 25 expects the
    // dash for this city instead of calling GetRegionText.
    GetCity(2)->SetRegion(7);
    GetCity(2)->SetProvince(20);
    int freeCity = -1;
    // The conditional writes -1 back until a city without a force turns up, and the loop condition
    // then stops at that first match.
    for (int i = 0; i < kCityCount && freeCity < 0; ++i) {
        freeCity = GetCity(i)->GetForce() == nullptr ? i : -1;
    }
    // Fatal because freeCity serves as a table index in the last two checks of this test, where -1
    // would name no city.
    ASSERT_GE(freeCity, 0) << "the default scenario has a city without force";

    using C = CCity;
    // clang-format off
    const std::vector<ColumnCase<C>> cases = {
        {0, "都市", [](const C& c) { return c.GetIndex(); }, [](const C& c) { return Text(c.GetName()); },
         Rule::kReading, false, [](const C& c) { return c.GetNameReading(); }},
        {1, "読み", [](const C& c) { return c.GetIndex(); }, [](const C& c) { return Text(c.GetNameReading()); },
         Rule::kReading, false, [](const C& c) { return c.GetNameReading(); }},
        {2, "勢力", [](const C& c) { return c.GetForceIndex(); },
         [](const C& c) { return c.GetForce() != nullptr ? Text(c.GetForce()->GetRulerFullName()) : ""; },
         Rule::kReading, true,
         [](const C& c) { return c.GetForce() != nullptr ? c.GetForce()->GetRulerNameReading() : nullptr; }},
        {3, "太守", [](const C& c) { return GetPerson(c.GetGovernorId()) != nullptr ? c.GetGovernorId() : -1; },
         [](const C& c) { return GetPerson(c.GetGovernorId()) ? Text(GetPerson(c.GetGovernorId())->GetFullName()) : ""; },
         Rule::kReading, true, [](const C& c) { return ReadingOf(GetPerson(c.GetGovernorId())); }},
        {4, "軍団", [](const C& c) { return c.GetDistrict() != nullptr ? c.GetDistrictIndex() : -1; },
         [](const C& c) { return c.GetDistrict() ? Text(c.GetDistrict()->GetCommanderFullName()) : ""; },
         Rule::kReading, true,
         [](const C& c) { return c.GetDistrict() ? c.GetDistrict()->GetCommanderNameReading() : nullptr; }},
        {5, "現役", [](const C& c) { return c.GetPersonCount(kCityListServing); },
         [](const C& c) { return Num(c.GetPersonCount(kCityListServing)); }, Rule::kKnownFirst, false},
        {7, "捕虜", [](const C& c) { return c.GetPersonCount(kCityListCaptive); },
         [](const C& c) { return Num(c.GetPersonCount(kCityListCaptive)); }, Rule::kKnownFirst, false},
        {8, "在野", [](const C& c) { return c.GetPersonCount(kCityListFree); },
         [](const C& c) { return Num(c.GetPersonCount(kCityListFree)); }, Rule::kKnownFirst, false},
        {10, "特徴", [](const C& c) { return c.GetCityType(); },
         [](const C& c) { return Text(GetCityTypeTable()->GetCityType(c.GetCityType())->GetName()); },
         Rule::kKnownFirst, false},
        {11, "兵力", [](const C& c) { return c.GetTroops(); }, [](const C& c) { return Num(c.GetTroops()); },
         Rule::kMissingFirst, false},
        {12, "傷兵", [](const C& c) { return c.GetWounded(); }, [](const C& c) { return Num(c.GetWounded()); },
         Rule::kMissingFirst, false},
        {13, "衝車", [](const C& c) { return c.GetRams(); }, [](const C& c) { return Num(c.GetRams()); },
         Rule::kMissingFirst, false},
        {14, "投石", [](const C& c) { return c.GetCatapults(); }, [](const C& c) { return Num(c.GetCatapults()); },
         Rule::kMissingFirst, false},
        {15, "金収入", [](const C& c) { return c.GetIncome(0); }, [](const C& c) { return Num(c.GetIncome(0)); },
         Rule::kKnownFirst, false},
        {16, "兵糧収入", [](const C& c) { return c.GetIncome(1); }, [](const C& c) { return Num(c.GetIncome(1)); },
         Rule::kKnownFirst, false},
        {20, "前線", [](const C& c) { return FrontLine(c, false); }, [](const C& c) { return FrontLineText(c, false); },
         Rule::kKnownFirst, true},
        {24, "隣接都市",
         [](const C& c) { return c.GetIndex() + 40 * c.GetAdjacentCities(nullptr, -1); },
         [](const C& c) {
             std::string s;
             // All six neighbour slots are walked, and an empty slot still adds its two-space
             // separator. A city with neighbours in the first two slots only gives both names
             // followed by four separators, eight spaces in all. The value of this column mixes
             // count and index: city 3 with four neighbours gives 3 + 40 * 4 = 163.
             for (int i = 0; i < 6; ++i) {
                 s += (i > 0 ? "  " : "") + (GetCity(c.GetAdjacentId(i)) ? Text(GetCity(c.GetAdjacentId(i))->GetName()) : "");
             }
             return s;
         },
         Rule::kKnownFirst, false},
        {25, "地方", [](const C& c) { return c.GetRegion(); },
         [](const C& c) { return c.GetRegion() > 5 ? std::string("－") : Text(GetRegionText(c.GetRegion())); },
         Rule::kDescendingLast, false},
        {27, "州都", [](const C& c) { return c.GetCityFlag() != 0 ? 1 : 0; },
         [](const C& c) { return Blank(c.GetCityFlag() != 0); }, Rule::kKnownFirst, false},
        {28, "最大施設", [](const C& c) { return c.GetHouseSlotCount(); },
         [](const C& c) { return Num(c.GetHouseSlotCount()); }, Rule::kMissingFirst, false},
        {33, "防御", [](const C& c) { return c.GetDefenseRate(); },
         [](const C& c) { return c.GetDefenseRate() < 0 ? std::string("－") : Num(c.GetDefenseRate()); },
         Rule::kMissingFirst, false},
        {35, "分断", [](const C& c) { return c.IsIsolated() ? 1 : 0; }, [](const C& c) { return Mark(c.IsIsolated()); },
         Rule::kKnownFirst, false},
        {37, "漢帝", [](const C& c) { return GetEmperorCityIndex() == c.GetIndex() ? 1 : 0; },
         [](const C& c) {
             // The emperor's record is looked up only in the row of the city he is in. Other rows
             // get an empty text, so a world without an emperor does not lead to a null person
             // here.
             return GetEmperorCityIndex() == c.GetIndex() ? Text(GetPerson(GetGameData()->GetEmperorId())->GetFullName()) : "";
         },
         Rule::kKnownFirst, false},
        {38, "配属済施設", [](const C& c) { return CountHouses(c, 0); }, [](const C& c) { return Num(CountHouses(c, 0)); },
         Rule::kKnownFirst, false},
        {39, "建設済施設", [](const C& c) { return CountHouses(c, 1); }, [](const C& c) { return Num(CountHouses(c, 1)); },
         Rule::kKnownFirst, false},
        {40, "建設中施設", [](const C& c) { return CountHouses(c, 2); }, [](const C& c) { return Num(CountHouses(c, 2)); },
         Rule::kKnownFirst, false},
        {43, "募兵", [](const C& c) { return c.GetIncome(2); }, [](const C& c) { return Num(c.GetIncome(2)); },
         Rule::kKnownFirst, false},
    };
    // clang-format on
    CheckColumns(cases, GetCityColumn, GetCityInfoPages(), m_cities);

    // Columns 22, 26, 36 and 47 have no case in the table above, so the states prepared at the
    // start are checked on them directly. The city without a force shows two different forms of
    // "nothing": an empty text in column 47 and a dash in column 36.
    EXPECT_STREQ(GetCityColumn(22)->getText(GetCity(1)), "○") << "locusts";
    EXPECT_STREQ(GetCityColumn(26)->getText(GetCity(2)), "－") << "province 20";
    EXPECT_STREQ(GetCityColumn(47)->getText(GetCity(freeCity)), "");
    EXPECT_STREQ(GetCityColumn(36)->getText(GetCity(freeCity)), "－");
}

// Runs in two stages on the same rows: first with no command origin, where both columns must be
// empty with the value -1, then with the player's ruler's city as the origin, where column 48 must
// show distances.
TEST_F(ObjectColumnsTest, TurnColumnsStayEmptyWithoutOriginAndCountFromIt)
{
    const int origin = GetPlayerRulerCityIndex();
    // A ruler who is in no city would give a negative index, and everything after the first loop
    // needs a real city to count from.
    ASSERT_GE(origin, 0);
    for (int column : {45, 48}) {
        for (const PickItem& row : m_cities) {
            EXPECT_STREQ(GetCityColumn(column)->getText(row.object), "") << column;
            EXPECT_EQ(GetCityColumn(column)->getValue(row.object), -1) << column;
        }
    }
    // The hop tables are refreshed and the origin is set only now, after the loop above has
    // checked the state without one. Moved before that loop, these calls would give column 48
    // figures where empty texts are expected.
    RefreshCityHopTables();
    SetCommandOriginCity(origin);
    // Read together with the loop below, this also fixes the origin's value: an empty text is
    // accepted there only for a negative number of turns, so the origin counts as having no
    // distance, not a distance of 0.
    EXPECT_STREQ(GetCityColumn(48)->getText(GetCity(origin)), "") << "the origin itself";
    int shown = 0;
    for (int c = 0; c < kCityCount; ++c) {
        const int turns = GetCityColumn(48)->getValue(GetCity(c));
        // Counts the cities that show a real distance. The comparison in the loop would also hold
        // if every city answered -1 with an empty text, so the final check on this count is what
        // proves that the origin has an effect.
        shown += turns > 0 ? 1 : 0;
        EXPECT_EQ(GetCityColumn(48)->getText(GetCity(c)), turns < 0 ? std::string() : Num(turns)) << c;
    }
    EXPECT_GT(shown, 0) << "the origin reaches cities of its own force";
}

// Works like the city test, with the rows drawn from districts. The policy columns apply to few
// corps, so one kind of corps is prepared first, and the eight order columns are added to the case
// list in a loop before the check.
TEST_F(ObjectColumnsTest, EveryCorpsColumnOfEveryPageShowsAndSortsItsFigure)
{
    using D = CDistrict;
    // A policy for one of the player's corps the ruler does not command, if there is one.
    for (const PickItem& row : m_corps) {
        D* d = static_cast<D*>(row.object);
        if (d->IsPlayerDistrict() && !d->IsRulerDistrict()) {
            // The two policies are set to different values on purpose. Attack policy 1 makes the
            // target helper return the corps' first city, so column 20 shows a name, while
            // transport policy 0 has no target, so column 22 shows the dash.
            d->SetAttackPolicy(1);
            d->SetAttackTarget(d->GetCities()[0]->GetIndex());
            d->SetTransportPolicy(0);
        }
    }
    // Gives -1 for corps of other forces and for the corps that the ruler commands himself, and
    // the stored policy otherwise. It is static so that the lambdas in the case table can use it
    // without capturing anything.
    static const auto policy = [](const D& d, bool conquest) {
        if (!d.IsPlayerDistrict() || d.IsRulerDistrict()) {
            return -1;
        }
        return conquest ? d.GetAttackPolicy() : d.GetTransportPolicy();
    };
    // A target counts only under policy 1. With any other policy, or with the -1 from the helper
    // above, the result is null even if the record still holds a target index, and the cases turn
    // null into the value -1, the dash and a missing reading.
    static const auto target = [](const D& d, bool conquest) -> const CCity* {
        if (policy(d, conquest) != 1) {
            return nullptr;
        }
        return GetCity(conquest ? d.GetAttackTarget() : d.GetTransportTarget());
    };
    // clang-format off
    std::vector<ColumnCase<D>> cases = {
        {1, "軍団", [](const D& d) { return d.GetCommanderId(); }, [](const D& d) { return Text(d.GetCommanderFullName()); },
         Rule::kReading, false, [](const D& d) { return d.GetCommanderNameReading(); }},
        {2, "読み", [](const D& d) { return d.GetCommanderId(); },
         [](const D& d) { return Text(d.GetCommanderNameReading()); }, Rule::kReading, false,
         [](const D& d) { return d.GetCommanderNameReading(); }},
        {3, "勢力", [](const D& d) { return d.GetForceIndex(); }, [](const D& d) { return Text(d.GetForce()->GetRulerFullName()); },
         Rule::kReading, false, [](const D& d) { return d.GetForce()->GetRulerNameReading(); }},
        {4, "都市", [](const D& d) { return d.GetCityCount(); }, [](const D& d) { return Num(d.GetCityCount()); },
         Rule::kKnownFirst, false},
        {5, "現役", [](const D& d) { return d.CountActiveOfficers(); }, [](const D& d) { return Num(d.CountActiveOfficers()); },
         Rule::kKnownFirst, false},
        {7, "兵力", [](const D& d) { return d.GetTotalTroops(true); }, [](const D& d) { return Num(d.GetTotalTroops(true)); },
         Rule::kKnownFirst, false},
        {8, "傷兵", [](const D& d) { return d.GetWounded(); }, [](const D& d) { return Num(d.GetWounded()); },
         Rule::kKnownFirst, false},
        {9, "金", [](const D& d) { return d.GetGold(); }, [](const D& d) { return Num(d.GetGold()); }, Rule::kMissingFirst, false},
        {10, "金収入", [](const D& d) { return d.GetIncome(0); }, [](const D& d) { return Num(d.GetIncome(0)); },
         Rule::kKnownFirst, false},
        {11, "金支出", [](const D& d) { return d.GetExpense(0); }, [](const D& d) { return Num(d.GetExpense(0)); },
         Rule::kKnownFirst, false},
        {12, "金収支", [](const D& d) { return d.GetGoldBalance(); }, [](const D& d) { return Num(d.GetGoldBalance()); },
         Rule::kAscending, false},
        {14, "兵糧", [](const D& d) { return d.GetFood(); }, [](const D& d) { return Num(d.GetFood()); }, Rule::kMissingFirst, false},
        {15, "兵糧収入", [](const D& d) { return d.GetIncome(1); }, [](const D& d) { return Num(d.GetIncome(1)); },
         Rule::kKnownFirst, false},
        {19, "攻略方針", [](const D& d) { return policy(d, true); },
         [](const D& d) { return policy(d, true) < 0 ? std::string("－") : Text(GetAttackPolicyText(policy(d, true))); },
         Rule::kKnownFirst, true},
        {20, "攻略目標", [](const D& d) { return target(d, true) ? target(d, true)->GetIndex() : -1; },
         [](const D& d) { return target(d, true) ? Text(target(d, true)->GetName()) : "－"; }, Rule::kReading, true,
         [](const D& d) { return target(d, true) ? target(d, true)->GetNameReading() : nullptr; }},
        {21, "輸送方針", [](const D& d) { return policy(d, false); },
         [](const D& d) { return policy(d, false) < 0 ? std::string("－") : Text(GetTransportPolicyText(policy(d, false))); },
         Rule::kKnownFirst, true},
        {22, "輸送目標", [](const D& d) { return target(d, false) ? target(d, false)->GetIndex() : -1; },
         [](const D& d) { return target(d, false) ? Text(target(d, false)->GetName()) : "－"; }, Rule::kReading, true,
         [](const D& d) { return target(d, false) ? target(d, false)->GetNameReading() : nullptr; }},
        {25, "衝車", [](const D& d) { return d.GetRams(); }, [](const D& d) { return Num(d.GetRams()); }, Rule::kMissingFirst, false},
        {26, "投石", [](const D& d) { return d.GetCatapults(); }, [](const D& d) { return Num(d.GetCatapults()); },
         Rule::kMissingFirst, false},
    };
    // clang-format on
    static const char* const kOrderTitles[] = {"施設建替", "登用",     "衝車製造", "投石製造",
                                               "募兵",     "名声上昇", "金調達",   "兵糧調達"};
    // Entry i of the titles, of this array and of the text array must describe the same order,
    // because the loop below joins them by index. The lambdas are written out one by one since a
    // lambda that captured the index could not be converted to a plain function pointer.
    static constexpr int (*kOrders[])(const D&) = {
        [](const D& d) { return d.GetSettingFlag(0) != 0 ? 1 : 0; },
        [](const D& d) { return d.GetSettingFlag(1) != 0 ? 1 : 0; },
        [](const D& d) { return d.GetSettingFlag(2) != 0 ? 1 : 0; },
        [](const D& d) { return d.GetSettingFlag(3) != 0 ? 1 : 0; },
        [](const D& d) { return d.GetSettingFlag(4) != 0 ? 1 : 0; },
        [](const D& d) { return d.GetSettingFlag(5) != 0 ? 1 : 0; },
        [](const D& d) { return d.GetSettingFlag(6) != 0 ? 1 : 0; },
        [](const D& d) { return d.GetSettingFlag(7) != 0 ? 1 : 0; },
    };
    // Text counterparts of the functions above, reading the same flags in the same order. They
    // return std::string by value, so no text points to a buffer that a later call could
    // overwrite.
    static constexpr std::string (*kOrderTexts[])(const D&) = {
        [](const D& d) { return Mark(d.GetSettingFlag(0) != 0); },
        [](const D& d) { return Mark(d.GetSettingFlag(1) != 0); },
        [](const D& d) { return Mark(d.GetSettingFlag(2) != 0); },
        [](const D& d) { return Mark(d.GetSettingFlag(3) != 0); },
        [](const D& d) { return Mark(d.GetSettingFlag(4) != 0); },
        [](const D& d) { return Mark(d.GetSettingFlag(5) != 0); },
        [](const D& d) { return Mark(d.GetSettingFlag(6) != 0); },
        [](const D& d) { return Mark(d.GetSettingFlag(7) != 0); },
    };
    for (int i = 0; i < 8; ++i) {
        // Order i belongs to column 30 + i: for i = 2 this adds column 32, titled 衝車製造, with value
        // and text both taken from flag 2. Rows with the flag set are expected first.
        cases.push_back({30 + i, kOrderTitles[i], kOrders[i], kOrderTexts[i], Rule::kSetFirst, false});
    }
    // Comes after the loop because the check covers every column on the pages, and the order
    // columns must have their cases by then.
    CheckColumns(cases, GetCorpsColumn, GetCorpsInfoPages(), m_corps);

    // The corps name and the capped expectations.
    const D* d = static_cast<const D*>(m_corps[0].object);
    EXPECT_EQ(std::string(GetCorpsColumn(0)->getText(d)), Text(d->GetCommanderFullName()) + "軍団");
    // The row gives only a const view of the corps here, so the record is fetched again by its
    // index to be changed. The gold is set just below ten million so that a small surplus already
    // reaches the cap.
    GetDistrict(d->GetIndex())->SetGold(9'999'999);
    // Read after the gold has been set, so that the balance belongs to the same state of the corps
    // as the column.
    const int balance = d->GetGoldBalance();
    // The expected figure is gold plus balance, held at 10,000,000. A balance of 500 would give
    // 10,000,499 and is capped, a balance of 1 lands exactly on the cap, and a balance of -500
    // gives 9,999,499.
    EXPECT_EQ(GetCorpsColumn(13)->getValue(d), balance > 1 ? 10'000'000 : 9'999'999 + balance);
}

// One force other than the player's is given the rare states first. The case table is then checked
// with the player's force as the reference, and only afterwards is the reference switched, to see
// the same relation from the other side.
TEST_F(ObjectColumnsTest, EveryForceColumnOfEveryPageShowsAndSortsItsFigure)
{
    using F = CForce;
    CForce* player = GetPlayerForce();
    ASSERT_NE(player, nullptr);
    // Chosen records: strategies in slots 1 and 3 of one force, an alliance and a request with
    // the player's force, a coalition member.
    CForce* other = static_cast<CForce*>(m_forces[0].object == player ? m_forces[1].object : m_forces[0].object);
    // These settings fill columns that would otherwise be blank in this row. The alliance gives
    // relation the value 12, and the request to the player's force for 3 months makes columns 22,
    // 23 and 26 show the player's ruler, the name of city 0 and "3".
    other->SetAllianceMonths(player->GetIndex(), 12);
    other->SetCoalitionMember(true);
    other->SetRequestAddressee(player->GetIndex());
    other->SetRequestMonths(3);
    other->SetRequestTarget(0);
    other->SetImpression(player->GetIndex(), 70);
    // The name of strategy 2 is read through this pointer in the cases and in the checks after
    // them, so a missing record has to stop the test here.
    ASSERT_NE(GetHisakuTable()->GetHisaku(2), nullptr);
    // Slot 1: strategy 1, slot 2 free, slot 3: strategy 2.
    other->SetHisakuSlot(0, 1);
    // An unused slot holds -1, and the value of column 58 is the plain sum of the three slots. For
    // this force it is 1 + (-1) + 2 = 2, so the free slot lowers the figure.
    other->SetHisakuSlot(1, -1);
    other->SetHisakuSlot(2, 2);

    // Adds up one figure over the corps of a force. The getter is a plain function pointer, which
    // the captureless lambdas in the cases convert to. A force with no corps gives 0, because the
    // loop does not run.
    static const auto sumCorps = [](const F& f, int (*get)(const CDistrict&)) {
        int n = 0;
        int count = 0;
        CDistrict* const* corps = f.GetDistricts(&count);
        for (int i = 0; i < count; ++i) {
            n += get(*corps[i]);
        }
        return n;
    };
    // A negative id means that no strategy is set and becomes an empty text, so the table is asked
    // only for real ids.
    static const auto hisakuName = [](int id) {
        return id >= 0 ? std::string(GetHisakuTable()->GetHisaku(id)->GetName()) : std::string();
    };
    // Returns the months of the relation with the player's force. An alliance is looked at before
    // a ceasefire, so a force that had 12 months of one and 5 of the other would give 12. With
    // neither, the result is -1, which the cases show as blank.
    static const auto relation = [](const F& f) {
        const int p = GetPlayerForce()->GetIndex();
        return f.GetAllianceMonths(p) > 0    ? f.GetAllianceMonths(p)
               : f.GetCeasefireMonths(p) > 0 ? f.GetCeasefireMonths(p)
                                             : -1;
    };
    // The months decide whether a request exists. Once they are 0 the result is null, even if the
    // addressee is still stored in the record.
    static const auto requester = [](const F& f) -> const F* {
        return f.GetRequestMonths() > 0 ? GetForce(f.GetRequestAddressee()) : nullptr;
    };
    // May be null for a force without a kingdom, so both lambdas of column 40 test the result
    // before using it.
    static const auto kingdom = [](const F& f) { return GetKingdomTable()->GetKingdom(f.GetKingdomIndex()); };
    // clang-format off
    const std::vector<ColumnCase<F>> cases = {
        {0, "勢力", [](const F& f) { return f.GetIndex(); }, [](const F& f) { return Text(f.GetRulerFullName()); },
         Rule::kReading, false, [](const F& f) { return f.GetRulerNameReading(); }},
        {47, "読み", [](const F& f) { return f.GetIndex(); }, [](const F& f) { return Text(f.GetRulerNameReading()); },
         Rule::kReading, false, [](const F& f) { return f.GetRulerNameReading(); }},
        {46, "名声", [](const F& f) { return f.GetFame(); }, [](const F& f) { return Num(f.GetFame()); }, Rule::kKnownFirst, false},
        {5, "金", [](const F& f) { return f.GetGold(); }, [](const F& f) { return Num(f.GetGold()); }, Rule::kKnownFirst, false},
        {10, "兵糧", [](const F& f) { return f.GetFood(); }, [](const F& f) { return Num(f.GetFood()); }, Rule::kKnownFirst, false},
        {3, "兵力", [](const F& f) { return sumCorps(f, [](const CDistrict& d) { return d.GetTotalTroops(true); }); },
         [](const F& f) { return Num(sumCorps(f, [](const CDistrict& d) { return d.GetTotalTroops(true); })); },
         Rule::kKnownFirst, false},
        {4, "傷兵", [](const F& f) { return sumCorps(f, [](const CDistrict& d) { return d.GetWounded(); }); },
         [](const F& f) { return Num(sumCorps(f, [](const CDistrict& d) { return d.GetWounded(); })); },
         Rule::kKnownFirst, false},
        {17, "都市", [](const F& f) { return f.CountCities(); }, [](const F& f) { return Num(f.CountCities()); },
         Rule::kKnownFirst, false},
        {13, "現役", [](const F& f) { return f.CountActiveOfficers(); }, [](const F& f) { return Num(f.CountActiveOfficers()); },
         Rule::kKnownFirst, false},
        {49, "漢帝",
         [](const F& f) { return GetEmperorCityIndex() < 0 ? -1 : GetCity(GetEmperorCityIndex())->GetForceIndex() == f.GetIndex() ? 1 : 0; },
         [](const F& f) {
             // The index is tested before the lookup because it is negative when the emperor is in
             // no city. The text is then empty in every row, while the value tells the two
             // situations apart: -1 for no emperor city and 0 for a city held by another force.
             const bool here = GetEmperorCityIndex() >= 0 && GetCity(GetEmperorCityIndex())->GetForceIndex() == f.GetIndex();
             return here ? Text(GetPerson(GetGameData()->GetEmperorId())->GetFullName()) : "";
         },
         Rule::kKnownFirst, false},
        {48, "官爵",
         [](const F& f) { const CPerson* r = GetPerson(f.GetRulerId()); return r->GetRankIndex() >= 0 ? GetRank(r->GetRankIndex())->GetId() : -1; },
         [](const F& f) { const CPerson* r = GetPerson(f.GetRulerId()); return r->GetRankIndex() >= 0 ? Text(GetRank(r->GetRankIndex())->GetName()) : ""; },
         Rule::kKnownFirst, true},
        {40, "国号", [](const F& f) { return kingdom(f) ? kingdom(f)->GetIndex() : -1; },
         [](const F& f) { return kingdom(f) ? Text(kingdom(f)->GetName()) : ""; }, Rule::kKnownFirst, true},
        {2, "軍団", [](const F& f) { int n = 0; f.GetDistricts(&n); return n; },
         [](const F& f) { int n = 0; f.GetDistricts(&n); return Num(n); }, Rule::kKnownFirst, false},
        {66, "名品",
         [](const F& f) { int n = 0; for (int i = 0; i < 300; ++i) { n += GetItem(i)->IsValid() && GetItem(i)->IsOwnedByForce(f.GetIndex()); } return n; },
         [](const F& f) { int n = 0; for (int i = 0; i < 300; ++i) { n += GetItem(i)->IsValid() && GetItem(i)->IsOwnedByForce(f.GetIndex()); } return Num(n); },
         Rule::kKnownFirst, false},
        {42, "発動中", [](const F& f) { return f.GetActiveHisaku(); }, [](const F& f) { return hisakuName(f.GetActiveHisaku()); },
         Rule::kKnownFirst, true},
        {43, "効果期間", [](const F& f) { return f.GetActiveHisaku() >= 0 ? f.GetActiveHisakuMonths() : -1; },
         [](const F& f) { return f.GetActiveHisaku() >= 0 && f.GetActiveHisakuMonths() > 0 ? Num(f.GetActiveHisakuMonths()) + "カ月" : ""; },
         Rule::kKnownFirst, true},
        {58, "秘策",
         [](const F& f) { return f.GetHisakuSlot(0) + f.GetHisakuSlot(1) + f.GetHisakuSlot(2); },
         [](const F& f) {
             std::vector<std::string> names;
             for (int s = 0; s < 3; ++s) {
                 // Only filled slots add a name, which closes the gaps: a free middle slot does
                 // not leave a hole between the first and third names.
                 if (f.GetHisakuSlot(s) >= 0) {
                     names.push_back(hisakuName(f.GetHisakuSlot(s)));
                 }
             }
             // Pads the list with empty strings up to three, so the line below can index it freely
             // and both separating spaces are always present. Two names give "A B " and no names
             // give two spaces.
             names.resize(3);
             return names[0] + " " + names[1] + " " + names[2];
         },
         Rule::kMoreHisakuFirst, false},
        {60, "開発中", [](const F& f) { return f.GetDevelopingHisaku(); }, [](const F& f) { return hisakuName(f.GetDevelopingHisaku()); },
         Rule::kKnownFirst, true},
        {61, "開発期間",
         [](const F& f) { const CActionUnit* u = GetActionUnit(f.GetDevelopmentLink()); return u ? u->GetMonthsRemaining() : -1; },
         [](const F& f) { const CActionUnit* u = GetActionUnit(f.GetDevelopmentLink()); return u ? Num(u->GetMonthsRemaining()) : ""; },
         Rule::kKnownFirst, true},
        {19, "心証",
         [](const F& f) { return &f == GetPlayerForce() ? -1 : std::max(f.GetImpression(GetPlayerForce()->GetIndex()), 0); },
         [](const F& f) { return &f == GetPlayerForce() ? "" : Num(std::max(f.GetImpression(GetPlayerForce()->GetIndex()), 0)); },
         Rule::kKnownFirst, true},
        {62, "関係", [](const F& f) { return relation(f); },
         [](const F& f) {
             // Checks the alliance before falling back to 停戦, in the same order as relation does,
             // so the word in this column and the months in column 63 describe the same agreement.
             return relation(f) < 0 ? "" : f.GetAllianceMonths(GetPlayerForce()->GetIndex()) > 0 ? std::string("同盟") : "停戦";
         },
         Rule::kKnownFirst, true},
        {63, "期間", [](const F& f) { return relation(f); }, [](const F& f) { return relation(f) < 0 ? "" : Num(relation(f)); },
         Rule::kKnownFirst, true},
        {22, "要請勢力", [](const F& f) { return requester(f) ? requester(f)->GetIndex() : -1; },
         [](const F& f) { return requester(f) ? Text(requester(f)->GetRulerFullName()) : ""; }, Rule::kReading, true,
         [](const F& f) { return requester(f) ? requester(f)->GetRulerNameReading() : nullptr; }},
        {23, "要請目標", [](const F& f) { return requester(f) ? f.GetRequestTarget() : -1; },
         [](const F& f) { return requester(f) ? Text(GetCity(f.GetRequestTarget())->GetName()) : ""; }, Rule::kReading, true,
         [](const F& f) { return requester(f) ? GetCity(f.GetRequestTarget())->GetNameReading() : nullptr; }},
        {26, "要請期間", [](const F& f) { return f.GetRequestMonths() > 0 ? f.GetRequestMonths() : -1; },
         [](const F& f) { return f.GetRequestMonths() > 0 ? Num(f.GetRequestMonths()) : ""; }, Rule::kKnownFirst, true},
        {44, "連合", [](const F& f) { return f.IsCoalitionMember() ? 1 : 0; }, [](const F& f) { return Blank(f.IsCoalitionMember()); },
         Rule::kSetFirst, false},
        {45, "標的", [](const F& f) { return GetGameData()->GetCoalitionTarget() == f.GetIndex() ? 1 : 0; },
         [](const F& f) { return Blank(GetGameData()->GetCoalitionTarget() == f.GetIndex()); }, Rule::kSetFirst, false},
        {51, "衝車", [](const F& f) { return sumCorps(f, [](const CDistrict& d) { return d.GetRams(); }); },
         [](const F& f) { return Num(sumCorps(f, [](const CDistrict& d) { return d.GetRams(); })); }, Rule::kKnownFirst, false},
        {52, "投石", [](const F& f) { return sumCorps(f, [](const CDistrict& d) { return d.GetCatapults(); }); },
         [](const F& f) { return Num(sumCorps(f, [](const CDistrict& d) { return d.GetCatapults(); })); }, Rule::kKnownFirst, false},
        {8, "金収支", [](const F& f) { return f.GetGoldBalance(); }, [](const F& f) { return Num(f.GetGoldBalance()); },
         Rule::kAscending, false},
        {6, "金収入", [](const F& f) { return sumCorps(f, [](const CDistrict& d) { return d.GetIncome(0); }); },
         [](const F& f) { return Num(sumCorps(f, [](const CDistrict& d) { return d.GetIncome(0); })); }, Rule::kKnownFirst, false},
        {7, "金支出", [](const F& f) { return sumCorps(f, [](const CDistrict& d) { return d.GetExpense(0); }); },
         [](const F& f) { return Num(sumCorps(f, [](const CDistrict& d) { return d.GetExpense(0); })); }, Rule::kKnownFirst, false},
        {11, "兵糧収入", [](const F& f) { return sumCorps(f, [](const CDistrict& d) { return d.GetIncome(1); }); },
         [](const F& f) { return Num(sumCorps(f, [](const CDistrict& d) { return d.GetIncome(1); })); }, Rule::kKnownFirst, false},
    };
    // clang-format on
    CheckColumns(cases, GetForceColumn, GetForceInfoPages(), m_forces);

    // Slots 1 and 3 only: two names, one space between, one more after.
    const std::string first = hisakuName(1);
    const std::string second = hisakuName(2);
    EXPECT_EQ(std::string(GetForceColumn(58)->getText(other)), first + " " + second + " ");
    // The second argument counts the strategies that are set, not the slots. Index 1 must return
    // the strategy stored in the third slot, because the second slot is free, and indexes 2 and 3
    // find nothing more.
    EXPECT_EQ(std::string(GetForceHisakuText(other, 1)), second);
    EXPECT_STREQ(GetForceHisakuText(other, 2), "");
    EXPECT_STREQ(GetForceHisakuText(other, 3), "");
    EXPECT_STREQ(GetForceColumn(27)->getText(player), "") << "no request between the player and himself";
    EXPECT_STREQ(GetForceColumn(27)->getText(other), "依頼中") << "its request comes from the player's force";
    EXPECT_STREQ(GetForceColumn(35)->getText(other), "0カ月");
    // Without a diplomacy force the compatibility and the captives have no value.
    EXPECT_STREQ(GetForceColumn(65)->getText(other), "");
    EXPECT_EQ(GetForceColumn(67)->getValue(other), -1);
    // From here on the columns are measured against this force instead of the player's. The switch
    // must stay below CheckColumns, because the expectations for the impression column leave the
    // player's own row blank, whereas now the blank row is this force's.
    SetDiplomacyForce(other->GetIndex());
    EXPECT_STREQ(GetForceColumn(19)->getText(other), "") << "the reference force itself";
    // This is the same request that read 依頼中 in the other row before the switch. Seen from the
    // other force, the player's row shows 請負中, so the text depends on which side is the reference.
    EXPECT_STREQ(GetForceColumn(27)->getText(player), "請負中");
    EXPECT_NE(std::string(GetForceColumn(65)->getText(player)), "");
    // Column 67 gave -1 above while no diplomacy force was set. With one chosen it must be a real
    // count, and 0 is accepted since the data need not contain a captive.
    EXPECT_GE(GetForceColumn(67)->getValue(player), 0);
}

// Columns 25 and 31 compare every pair as "the second row first", in both directions: the stable
// merge sort then reverses the rows every time.
TEST_F(ObjectColumnsTest, TheTwoPlaceholderForceColumnsReverseTheRowsEverySort)
{
    for (int column : {25, 31}) {
        const ListColumnDef* def = GetForceColumn(column);
        EXPECT_STREQ(def->getText(m_forces[0].object), "");
        // Neither column has a text, but their values differ: 0 in column 25 and -1 in column 31.
        // The reversal therefore has to hold for a present value as well as for a missing one.
        EXPECT_EQ(def->getValue(m_forces[0].object), column == 25 ? 0 : -1);
        // Sorting works on a copy, so the second column starts from the same row order as the
        // first.
        std::vector<PickItem> rows = m_forces;
        // Each sort starts from the result of the one before. Rows A B C become C B A, then A B C,
        // then C B A again, which shows that the direction makes no difference.
        for (int direction : {1, 0, 1}) {
            const std::vector<PickItem> before = rows;
            ASSERT_EQ(SortListRows(rows.data(), int(rows.size()), def, direction), 1);
            for (size_t i = 0; i < rows.size(); ++i) {
                // Compares with the snapshot taken just before this sort, read backwards: with
                // three rows, row 0 must hold what was in row 2.
                EXPECT_EQ(rows[i].object, before[rows.size() - 1 - i].object)
                    << "column " << column << " direction " << direction << " row " << i;
            }
        }
    }
}

// Names from the data go into the patterns as arguments only, and a bounded name is cut between
// characters.
TEST_F(ObjectColumnsTest, DataNamesAreNeverFormatsAndBoundedNamesEndOnWholeCharacters)
{
    const CDistrict* corps = static_cast<const CDistrict*>(m_corps[0].object);
    // The commander is fetched through the person table because the row gives only const access to
    // the corps, and the names have to be changed on the record that the column reads.
    CPerson* commander = GetPerson(corps->GetCommanderId());
    ASSERT_NE(commander, nullptr);
    // The names are made of conversion specifiers, and the column must show them unchanged. If a
    // name were used as the pattern itself, %s would read an argument that was not passed and %n
    // would write through one.
    commander->SetSurname("%s%n");
    commander->SetGivenName("%d");
    EXPECT_EQ(std::string(GetCorpsColumn(0)->getText(corps)), "%s%n%d軍団");
    GetCity(0)->SetName("%s%s%s");
    const CCity* neighbour = nullptr;
    // Searches from city 1 for a city next to city 0, because the renamed city appears in the
    // neighbour column of the cities around it and not in its own row.
    for (int c = 1; c < kCityCount && neighbour == nullptr; ++c) {
        neighbour = GetCity(c)->IsAdjacentTo(0) ? GetCity(c) : nullptr;
    }
    ASSERT_NE(neighbour, nullptr);
    // Only the presence of the name is tested, since its position depends on which neighbour slot
    // holds city 0.
    EXPECT_NE(std::string(GetCityColumn(24)->getText(neighbour)).find("%s%s%s"), std::string::npos);

    EXPECT_EQ(std::string(FormatNameText(8, "%s軍団", "あいう")), "あいう") << "7 bytes room: 軍 would not fit";
    // One byte more than in the line above leaves room for 8 bytes. The name takes 6 and 軍 takes
    // 2, so it fits exactly, while 団 would need 2 more and is dropped whole.
    EXPECT_EQ(std::string(FormatNameText(9, "%s軍団", "あいう")), "あいう軍");
    // A null name is treated as an empty one, so only the fixed part of the pattern remains.
    EXPECT_EQ(std::string(FormatNameText(128, "%s軍団", nullptr)), "軍団");
}

// Guards the links between tables and pages: a column added without raising its count, or a page
// that names a number past the end of its table, fails here.
TEST_F(ObjectColumnsTest, TablesEndAfterTheirColumnsAndEveryPageNamesOnlyColumnsOfItsTable)
{
    // Ties a column getter to its column count and to the page tables that draw on it. A page
    // table added for one of these lists has to be entered below to be covered.
    struct TableCase {
        ListColumnGetter getter;
        int count;
        std::vector<const ListColumnPage*> pageTables;
    };
    const TableCase tables[] = {
        {GetCityColumn, kCityColumnCount, {GetCityInfoPages(), GetCityCommandPages(), GetCityEditorPages()}},
        {GetCorpsColumn, kCorpsColumnCount, {GetCorpsInfoPages(), GetCorpsCommandPages()}},
        {GetForceColumn,
         kForceColumnCount,
         {GetForceInfoPages(), GetForceDiplomacyPages(), GetForceDiplomacyDetailPages()}},
    };
    for (const TableCase& t : tables) {
        // Asking for the column just past the end must still return a record, recognised by its
        // width of -1. The real columns in the loop below must have a positive width, so code
        // walking the table can stop at the first negative one.
        EXPECT_EQ(t.getter(t.count)->width, -1);
        for (int i = 0; i < t.count; ++i) {
            EXPECT_GT(t.getter(i)->width, 0) << i;
            EXPECT_NE(t.getter(i)->compare, nullptr) << i;
            EXPECT_NE(t.getter(i)->getValue, nullptr) << i;
        }
        for (const ListColumnPage* pages : t.pageTables) {
            ASSERT_GT(CountListPages(pages), 0);
            // Two kinds of end mark are followed here: a null column list ends the page table, and
            // a negative number ends the columns of a page. The loop condition already ensures
            // that a column number is not negative, so only the upper bound is tested.
            for (int p = 0; pages[p].columns != nullptr; ++p) {
                for (int i = 0; pages[p].columns[i] >= 0; ++i) {
                    EXPECT_LT(pages[p].columns[i], t.count);
                }
            }
        }
    }
    for (int i = 0; i < kCitySinglePageCount; ++i) {
        EXPECT_STREQ(GetCitySinglePage(i)->title, "関連");
    }
    // Single pages end differently from the column tables: the index past the last one returns
    // null and not an end record, so callers have to test the pointer.
    EXPECT_EQ(GetCitySinglePage(kCitySinglePageCount), nullptr);
}

} // namespace
