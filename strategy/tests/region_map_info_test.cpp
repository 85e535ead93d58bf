// The region map's information panel and legends over the small world.
#include "strategy/commands/region_map_info.h"

#include <gtest/gtest.h>

#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/person.h"
#include "world/record_bits.h"
#include "world/tests/world_fixture.h"
#include "world/world_links.h"

namespace {

class RegionMapInfoTest : public ::testing::Test {
protected:
    void SetUp() override { BuildSmallWorld(); }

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
    other->SetRequestAddressee(fixture::kForceC);
    other->SetRequestTarget(4);
    struct Case {
        int months;
        bool shown;
    };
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

    GetForce(fixture::kPlayerForce)->SetPlayer(false);
    const RegionMapPanel noPlayer = Panel(kRegionMapForces, 3);
    for (int row = 16; row <= 19; ++row) {
        EXPECT_STREQ(noPlayer.rows[row].value, "") << "row " << row;
    }
    EXPECT_STRNE(noPlayer.rows[9].value, "");
}

TEST_F(RegionMapInfoTest, TheDiplomacyViewIsHeadedByThePickedCitysForce)
{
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

    ASSERT_EQ(BuildRegionMapLegend(kRegionMapHisakuArea, &legend), 1);
    EXPECT_STREQ(legend.title, "効果凡例");
    EXPECT_EQ(legend.rowCount, 2);
    EXPECT_EQ(legend.height, 92);
    ASSERT_EQ(BuildRegionMapLegend(kRegionMapDiplomacy, &legend), 1);
    EXPECT_STREQ(legend.rows[2].label, "連合標的");
    EXPECT_EQ(legend.rows[2].firstImage, 1092);
    EXPECT_EQ(BuildRegionMapLegend(kRegionMapCities, &legend), 0);
}

TEST_F(RegionMapInfoTest, ACitysCorpsIdClampsAsEverySevenBitIndexDoes)
{
    struct Case {
        int given;
        uint32_t stored;
    };
    for (const Case& c : {Case{0, 0}, Case{-5, 0}, Case{-1, 0x7F}, Case{52, 39}, Case{12, 12}}) {
        GetCity(2)->SetDistrict(c.given);
        EXPECT_EQ(CRecordView(GetCity(2)->GetRecord()).Bits(18, 0, 7), c.stored) << "given " << c.given;
    }
}

} // namespace
