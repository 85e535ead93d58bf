// The region map's information panel and legends over the small world.
#include "strategy/commands/region_map_info.h"

#include <string>

#include <gtest/gtest.h>

#include "strategy/commands/middle_map_dialog.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/person.h"
#include "world/record_bits.h"
#include "world/reference_tables.h"
#include "world/tests/world_fixture.h"
#include "world/world_links.h"

namespace {

// Checks the panel rows and legends by filling them from the small fixture world and comparing
// texts, colours and sizes. SetUp builds that world before each test, so a test may change forces,
// cities and corps without disturbing the next one. Panel rows are fixed slots, with each mode
// writing its own block: city rows start at 0, force rows at 9, diplomacy rows are read at 31 and
// 38, and the overview's strategy rows start at 55. The legends, the strategy rows and the list
// converters are called directly, without going through Panel.
class RegionMapInfoTest : public ::testing::Test {
protected:
    void SetUp() override { BuildSmallWorld(); }

    // Initialises the panel before filling it, so rows outside the mode's block read as empty
    // strings. A picked value of -1 means that no second city is chosen.
    RegionMapPanel Panel(int mode, int city, int picked = -1)
    {
        RegionMapPanel panel;
        InitRegionMapPanel(&panel, mode, 0, -1);
        FillRegionMapPanel(&panel, mode, 0, city, picked);
        return panel;
    }
};

TEST_F(RegionMapInfoTest, ACityWithoutForceShowsItsFiguresAndAnEmptyForceRow)
{
    // A distinctive troop count shows that row 4 comes from this city. City 5 belongs to no force,
    // so row 1 keeps its label but has an empty value.
    GetCity(5)->SetTroops(4321);
    const RegionMapPanel panel = Panel(kRegionMapCities, 5);
    EXPECT_STREQ(panel.rows[0].label, "都市");
    EXPECT_STREQ(panel.rows[0].value, GetCity(5)->GetName());
    EXPECT_STREQ(panel.rows[1].label, "勢力");
    EXPECT_STREQ(panel.rows[1].value, "");
    EXPECT_STREQ(panel.rows[4].value, "4321");
    EXPECT_STREQ(panel.rows[9].label, "") << "only the mode's own block has labels";

    const RegionMapPanel owned = Panel(kRegionMapCities, 3);
    EXPECT_STREQ(owned.rows[1].value, GetForce(fixture::kForceB)->GetRulerFullName());
}

TEST_F(RegionMapInfoTest, ForceRowsLookFromThePlayerAndShowOnlyARunningRequest)
{
    CForce* other = GetForce(fixture::kForceB);
    other->SetAllianceMonths(fixture::kPlayerForce, 5);
    // Addressee and target stay set through both cases below, so only the remaining months decide
    // whether the request appears.
    other->SetRequestAddressee(fixture::kForceC);
    other->SetRequestTarget(4);
    struct Case {
        int months;
        bool shown;
    };
    // With 0 months row 18 must be empty although an addressee and target are stored. With 3
    // months row 19 gives the name of city 4 followed by the months left.
    for (const Case& c : {Case{0, false}, Case{3, true}}) {
        other->SetRequestMonths(c.months);
        const RegionMapPanel panel = Panel(kRegionMapForces, 3);
        EXPECT_STREQ(panel.rows[9].value, other->GetRulerFullName());
        EXPECT_STREQ(panel.rows[17].value, "同盟 期間5");
        EXPECT_EQ(panel.rows[18].value[0] != '\0', c.shown) << "months " << c.months;
        if (c.shown) {
            EXPECT_STREQ(panel.rows[19].value, (std::string(GetCity(4)->GetName()) + " 期間3").c_str());
        }
    }
    const RegionMapPanel own = Panel(kRegionMapForces, 0);
    EXPECT_STREQ(own.rows[16].value, "-") << "the player's own force";

    // Without a player force there is nobody to look from, so the relation rows 16 to 19 go blank
    // while the force's own rows, from 9 on, are still filled.
    GetForce(fixture::kPlayerForce)->SetPlayer(false);
    const RegionMapPanel noPlayer = Panel(kRegionMapForces, 3);
    for (int row = 16; row <= 19; ++row) {
        EXPECT_STREQ(noPlayer.rows[row].value, "") << "row " << row;
    }
    EXPECT_STRNE(noPlayer.rows[9].value, "");
}

TEST_F(RegionMapInfoTest, TheDiplomacyViewIsHeadedByThePickedCitysForce)
{
    // City 3 supplies the force described in the rows, and picked city 0 supplies the force named
    // in the heading.
    const RegionMapPanel panel = Panel(kRegionMapDiplomacy, 3, 0);
    const std::string expected = std::string(GetForce(fixture::kPlayerForce)->GetRulerFullName()) + "軍の外交関係";
    EXPECT_EQ(std::string(panel.heading), expected);
    EXPECT_STREQ(panel.rows[31].value, GetForce(fixture::kForceB)->GetRulerFullName());
    const RegionMapPanel unpicked = Panel(kRegionMapDiplomacy, 3, -1);
    EXPECT_STREQ(unpicked.heading, "");
    EXPECT_STREQ(unpicked.rows[38].value, "") << "no impression without the other side";
}

TEST_F(RegionMapInfoTest, LegendsCarryTheirTitlesRowsAndSeparators)
{
    RegionMapLegend legend;
    ASSERT_EQ(BuildRegionMapLegend(kRegionMapCorps, &legend), 1);
    EXPECT_STREQ(legend.title, "軍団凡例");
    EXPECT_EQ(legend.rowCount, 2) << "the player's two corps";
    EXPECT_EQ(legend.separators, 3) << "three separators whatever the number of corps";
    EXPECT_EQ(legend.rows[0].colour, 0xFF162336u);
    EXPECT_EQ(legend.height, 152);

    // The same legend object is reused, so each build must replace the title, rows and height left
    // by the previous one.
    ASSERT_EQ(BuildRegionMapLegend(kRegionMapHisakuArea, &legend), 1);
    EXPECT_STREQ(legend.title, "効果凡例");
    EXPECT_EQ(legend.rowCount, 2);
    EXPECT_EQ(legend.height, 92);
    ASSERT_EQ(BuildRegionMapLegend(kRegionMapDiplomacy, &legend), 1);
    EXPECT_STREQ(legend.rows[2].label, "連合標的");
    EXPECT_EQ(legend.rows[2].firstImage, 1092);
    EXPECT_EQ(BuildRegionMapLegend(kRegionMapCities, &legend), 0);
}

// The corps legend follows the force's corps list, not the table's order, so each corps wears the
// colour of its place in the list.
TEST_F(RegionMapInfoTest, TheCorpsLegendFollowsTheForcesCorpsOrder)
{
    FixtureDistrict(5, fixture::kPlayerForce, 2);
    CForce* player = GetForce(fixture::kPlayerForce);
    player->ClearDistricts();
    // The list order 0, 5, 1 differs from the index order 0, 1, 5. A legend built by walking the
    // table would put corps 1 in the second row and fail here.
    for (int d : {0, 5, 1}) {
        player->AddDistrict(d);
    }
    int count = 0;
    CDistrict* const* list = player->GetDistricts(&count);
    ASSERT_EQ(count, 3);
    ASSERT_EQ(list[1]->GetIndex(), 5) << "the fixture's list order";
    RegionMapLegend legend;
    ASSERT_EQ(BuildRegionMapLegend(kRegionMapCorps, &legend), 1);
    ASSERT_EQ(legend.rowCount, 3);
    const uint32_t colours[3] = {0xFF162336, 0xFF301510, 0xFF352F10};
    for (int k = 0; k < 3; ++k) {
        EXPECT_STREQ(legend.rows[k].label, list[k]->GetCommanderFullName()) << "row " << k;
        EXPECT_EQ(legend.rows[k].colour, colours[k]) << "row " << k;
    }
}

TEST_F(RegionMapInfoTest, ACitysCorpsIdClampsAsEverySevenBitIndexDoes)
{
    struct Case {
        int given;
        uint32_t stored;
    };
    // -1 is kept as all seven bits set (0x7F), while other negatives such as -5 become 0 and 52 is
    // cut to 39. The mask below lets the stored bits be compared whether the getter returns -1 or
    // 127.
    for (const Case& c : {Case{0, 0}, Case{-5, 0}, Case{-1, 0x7F}, Case{52, 39}, Case{12, 12}}) {
        GetCity(2)->SetDistrict(c.given);
        EXPECT_EQ(GetCity(2)->GetDistrictIndex() & 0x7F, int(c.stored)) << "given " << c.given;
    }
}

// Cities 0..n-1 each the ruler city of a force of its own with an active strategy named after it.
void GiveEightForcesStrategies()
{
    GetHisakuTable()->SetCount(20);
    for (int i = 0; i < 8; ++i) {
        GetHisakuTable()->GetHisaku(i)->SetName((std::string("秘策") + char('A' + i)).c_str());
        CForce* force = GetForce(i);
        // Forces the fixture already made keep their rulers; only the missing ones get an index
        // and a ruler from person 50 upwards.
        if (!force->IsValid()) {
            force->SetIndex(i);
            force->SetRuler(50 + i);
        }
        // City i reaches force i through corps 10 + i, so both links must be set.
        GetDistrict(10 + i)->SetForce(i);
        GetCity(i)->SetDistrict(10 + i);
        force->SetActiveHisaku(i, 3, false);
    }
}

TEST_F(RegionMapInfoTest, TheOverviewListsSevenStrategiesAndCountsTheRestOnTheLastRow)
{
    GiveEightForcesStrategies();
    struct Case {
        int marked;
        int named;        // rows with a strategy's name
        const char* last; // row 61's value
    };
    // Rows 55 to 61 hold seven strategies. Seven marks fill them all, ending with 秘策G; with eight,
    // only six are named and row 61 counts the other 8 - 6 = 2.
    for (const Case& c : {Case{0, 0, ""}, Case{3, 3, ""}, Case{7, 7, "秘策G"}, Case{8, 6, "他 2秘策"}}) {
        RegionMapPanel panel;
        InitRegionMapPanel(&panel, kRegionMapOverview, 0, -1);
        FillRegionMapPanel(&panel, kRegionMapOverview, 0, 0, -1);
        int32_t marks[kCityCount] = {};
        for (int i = 0; i < c.marked; ++i) {
            marks[i] = 1;
        }
        FillOverviewStrategyRows(&panel, marks);
        for (int k = 0; k < kRegionMapOverviewIconCount; ++k) {
            const bool named = k < c.named;
            // In the overflow case the counting row has no force, so its icon stays -1 and its
            // label empty.
            EXPECT_EQ(panel.iconForce[k], named ? k : -1) << c.marked << " marked, icon " << k;
            EXPECT_STREQ(panel.rows[55 + k].label, named ? GetForce(k)->GetRulerFullName() : "");
        }
        EXPECT_STREQ(panel.rows[61].value, c.last) << c.marked << " marked";
        EXPECT_STREQ(panel.rows[51].value, GetCity(0)->GetName());
    }
    // A marked city whose force has nothing running takes no row.
    GetForce(1)->SetActiveHisaku(-1, 0, false);
    RegionMapPanel panel;
    // Cities 0, 1 and 2 are marked but force 1 has no strategy, so 秘策C moves up to row 56 and the
    // third icon stays unused.
    int32_t marks[kCityCount] = {1, 1, 1};
    FillOverviewStrategyRows(&panel, marks);
    EXPECT_STREQ(panel.rows[55].value, "秘策A");
    EXPECT_STREQ(panel.rows[56].value, "秘策C");
    EXPECT_EQ(panel.iconForce[2], -1);
}

TEST_F(RegionMapInfoTest, ListConvertersStopAtTheFirstEntryWithoutAnAnswer)
{
    // Persons become their forces; the free person stops the walk and stays.
    CObject* persons[] = {GetPerson(10), GetPerson(0), GetPerson(fixture::kFreePerson), GetPerson(20), nullptr};
    // Person 20 does belong to a force, so finding the person still in place proves that the walk
    // ended at the free person instead of skipping over.
    ReplacePersonsByForces(persons, 4);
    EXPECT_EQ(persons[0], GetForce(fixture::kForceB));
    EXPECT_EQ(persons[1], GetForce(fixture::kPlayerForce));
    EXPECT_EQ(persons[2], GetPerson(fixture::kFreePerson));
    EXPECT_EQ(persons[3], GetPerson(20)) << "nothing after the stop is changed";

    // Forces become their rulers; the count bounds the walk as the terminator does.
    CObject* forces[] = {GetForce(fixture::kForceC), GetForce(fixture::kPlayerForce), GetForce(fixture::kForceB)};
    // This array has no null terminator, so the count alone ends the walk, and the third force
    // must remain a force.
    ReplaceObjectsByRulers(forces, 2);
    EXPECT_EQ(forces[0], GetPerson(20));
    EXPECT_EQ(forces[1], GetPerson(0));
    EXPECT_EQ(forces[2], GetForce(fixture::kForceB));

    CObject* unused[] = {GetForce(5), GetForce(fixture::kForceB), nullptr};
    ReplaceObjectsByRulers(unused, 3);
    EXPECT_EQ(unused[0], GetForce(5)) << "a force without a ruler names nobody";
    // A null list must be accepted even with a non-zero count; returning without a crash is the
    // whole check.
    ReplacePersonsByForces(nullptr, 3);
}

} // namespace
