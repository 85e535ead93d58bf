// The strategic map over the small world: its rectangle for each screen shape, owner tints, city
// picks, hover and the blinks.
#include "strategy/screen/force_map.h"

#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "game/advisor.h"
#include "game/game.h"
#include "game/game_ports.h"
#include "ovgl/system.h"
#include "sound/tests/heard_sounds.h"
#include "strategy/commands/force_map_geometry.h"
#include "strategy/screen/main_panels.h"
#include "strategy/screen/main_screen_window.h"
#include "ui/tests/display_fixture.h"
#include "ui/tests/scripted_ui_port.h"
#include "ui/view/view_event.h"
#include "world/city.h"
#include "world/force.h"
#include "world/force_colors.h"
#include "world/reference_tables.h"
#include "world/rules/city_distance.h"
#include "world/rules/items_growth.h"
#include "world/tests/world_fixture.h"

namespace {

struct MapRectCase {
    int32_t w, h;
    Rect expected;
};

constexpr MapRectCase kMapRectCases[] = {
    {1920, 1200, {0, 0, 1920, 1200}}, // the reference picture exactly
    {1280, 720, {0, -40, 1280, 800}}, // wider than 16:10: cropped equally at top and bottom
    {1024, 768, {-93, 0, 1228, 768}}, // 4:3: 1228 wide, 11/24 of the 204 excess on the left
    {1024, 576, {0, -32, 1024, 640}},
};

TEST(ForceMapGeometryTest, MapRectFollowsTheScreenShape)
{
    for (const MapRectCase& c : kMapRectCases) {
        const Rect r = CalcForceMapRect(c.w, c.h);
        EXPECT_EQ(r.x, c.expected.x) << c.w << " x " << c.h;
        EXPECT_EQ(r.y, c.expected.y) << c.w << " x " << c.h;
        EXPECT_EQ(r.w, c.expected.w) << c.w << " x " << c.h;
        EXPECT_EQ(r.h, c.expected.h) << c.w << " x " << c.h;
    }
    // Reference geometry scales with multiplication first: city 39's piece at 1280 x 800 from y -40.
    const Rect piece = ScaleMapRect(Rect{0, -40, 1280, 800}, kRegionPieceRects[39]);
    EXPECT_EQ(piece.x, 137); // 1280 x 206 / 1920
    EXPECT_EQ(piece.y, 476); // -40 + 800 x 774 / 1200
    EXPECT_EQ(piece.w, 357);
    EXPECT_EQ(piece.h, 218);
    const FieldPoint p = ScaleMapPoint(Rect{-93, 0, 1228, 768}, kCityMarkPoints[0]);
    EXPECT_EQ(p.x, -93 + 1228 * 1667 / 1920);
    EXPECT_EQ(p.y, 768 * 115 / 1200);
}

TEST(ForceMapGeometryTest, ForceColourTintRescalesEachByte)
{
    const uint32_t colour = GetForceColor(1, 0);
    ASSERT_NE(colour, 0u);
    const uint32_t tint = GetForceColorTint(1, 0);
    for (int shift = 0; shift < 32; shift += 8) {
        EXPECT_EQ((tint >> shift) & 0xFF, ((colour >> shift) & 0xFF) * 64 / 255) << shift;
    }
    EXPECT_EQ(GetForceColorTint(999, 0), kNeutralTint); // outside the table: neutral, never entry 0
}

class ForceMapTest : public DisplayTest {
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        ClearWorld();
        BuildSmallWorld();
        GetForce(fixture::kPlayerForce)->SetColorIndex(1);
        GetForce(fixture::kForceB)->SetColorIndex(2);
        GetForce(fixture::kForceC)->SetColorIndex(3);
        InstallScriptedUiPort();
        ResetMainScreenTick();
        m_heard.emplace(QV_DATA_DIR);
        MakeDisplay();
    }
    void TearDown() override
    {
        m_heard.reset(); // before the headless host is reset under its threads
        DestroyMainScreenWindow(&m_holder);
        InstallScriptedUiPort();
        ClearWorld();
        DisplayTest::TearDown();
    }

    CForceMap* MakeMap(int city, int allowCommands = 1)
    {
        EXPECT_TRUE(CreateMainScreenWindow(&m_holder, 0, city, allowCommands));
        auto* map = static_cast<CForceMap*>(GetMainScreenWindow(&m_holder));
        if (map != nullptr) {
            map->ShowControls(1, 1, 1, 1, 1);
            SetMainScreenInputActive(&m_holder, 1);
        }
        return map;
    }

    static void SendCity(CForceMap* map, int32_t code, int city)
    {
        ViewEvent event;
        event.code = code;
        event.id = int32_t(MakeControlId(kForceMapDialogId, city));
        map->OnEvent(event);
    }

    MainScreenHolder m_holder;
    std::optional<CHeardSounds> m_heard;
};

TEST_F(ForceMapTest, PiecesTakeTheirOwnersColourAndAnEmptyCityAlmostVanishes)
{
    CForceMap* map = MakeMap(0);
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(map->IsCreated());
    EXPECT_EQ(map->GetRegionTint(0), GetForceColorTint(1, 0)); // the player's city
    EXPECT_EQ(map->GetRegionTint(3), GetForceColorTint(2, 0)); // force B
    EXPECT_EQ(map->GetRegionTint(5), kNoOwnerRegionTint);      // no corps, no owner
    EXPECT_EQ(map->GetIconTint(5), kNeutralTint);
    EXPECT_EQ(map->GetIconTint(0), GetForceColorTint(1, 2));
    // Badges: neutral on the player's own cities, the owner's colour elsewhere.
    EXPECT_EQ(map->m_cityBadges[0].m_sprite->m_desc.tint, kNeutralTint);
    EXPECT_EQ(map->m_cityBadges[3].m_sprite->m_desc.tint, GetForceColorTint(2, 2));
    // A city changing hands is repainted by the refresh.
    GetCity(5)->SetDistrict(3);
    map->RefreshMap(-1);
    EXPECT_EQ(map->GetRegionTint(5), GetForceColorTint(3, 0));
    // The buttons take input on the player's turn and carry the map's dialog id.
    EXPECT_TRUE(map->m_regionPieces[7].TakesInput());
    EXPECT_EQ(GetControlIndex(kForceMapDialogId, uint32_t(map->m_cityIcons[7].m_id)), 7);
}

TEST_F(ForceMapTest, ClickSelectsThenEntersTheCity)
{
    CForceMap* map = MakeMap(0);
    ASSERT_NE(map, nullptr);
    SendCity(map, kEventClick, 3);
    EXPECT_EQ(map->m_cityIndex, 3);
    EXPECT_EQ(map->m_leaveRequested, 0);
    ASSERT_FALSE(m_heard->Cues().empty());
    EXPECT_EQ(m_heard->Cues().back(), 2);
    // The cursor sits on the city: its scaled point less (34, 32).
    const FieldPoint p = ScaleMapPoint(map->GetMapRect(), kCityMarkPoints[3]);
    EXPECT_EQ(map->m_cursor.m_x, p.x - 34);
    EXPECT_EQ(map->m_cursor.m_y, p.y - 32);
    SendCity(map, kEventClick, 3);
    EXPECT_EQ(m_heard->Cues().back(), 1);
    MainScreenResult result;
    ASSERT_TRUE(PollMainScreenResult(&m_holder, &result));
    EXPECT_EQ(result.targetCity, 3); // the flow opens that city's screen
    // Indices outside the map are ignored, never read as city 0.
    map->m_leaveRequested = 0;
    SendCity(map, kEventClick, 40);
    SendCity(map, kEventClick, -1);
    EXPECT_EQ(map->m_cityIndex, 3);
    EXPECT_EQ(map->m_leaveRequested, 0);
}

TEST_F(ForceMapTest, HoverLightsAllThreeButtonsOfTheCity)
{
    CForceMap* map = MakeMap(0);
    ASSERT_NE(map, nullptr);
    map->m_cityIcons[4].m_flags |= ViewFlags::kHovered; // the cursor came in over the icon
    SendCity(map, kEventMouseEnter, 4);
    EXPECT_TRUE(map->m_regionPieces[4].HasFlags(ViewFlags::kHovered));
    EXPECT_TRUE(map->m_cityBadges[4].HasFlags(ViewFlags::kHovered));
    EXPECT_FALSE(map->m_regionPieces[3].HasFlags(ViewFlags::kHovered));
    SendCity(map, kEventMouseLeave, 4);
    for (CQorvuButton* b : {&map->m_regionPieces[4], &map->m_cityIcons[4], &map->m_cityBadges[4]}) {
        EXPECT_FALSE(b->HasFlags(ViewFlags::kHovered));
    }
}

TEST_F(ForceMapTest, ScreenWithoutCommandsTakesNoMapInput)
{
    CForceMap* map = MakeMap(0, 0);
    ASSERT_NE(map, nullptr);
    EXPECT_FALSE(map->m_regionPieces[2].TakesInput());
    EXPECT_FALSE(map->m_cursor.IsVisible());
    EXPECT_FALSE(map->m_cityBadges[2].TakesInput());
    EXPECT_EQ(map->EnableMapInput(1), 0);
    EXPECT_EQ(map->EnableMapInput(0), 1); // the previous state of piece 0
}

TEST_F(ForceMapTest, BlinksEndInTheTintsTheyFound)
{
    CForceMap* map = MakeMap(0);
    ASSERT_NE(map, nullptr);
    const uint32_t region1 = map->GetRegionTint(1);
    const uint32_t icon1 = map->GetIconTint(1);
    int flags[kCityCount] = {};
    flags[1] = 1;
    flags[4] = 1;
    map->BlinkCities(flags, 3, 1);
    EXPECT_EQ(map->GetRegionTint(1), region1);
    EXPECT_EQ(map->GetIconTint(1), icon1);
    EXPECT_EQ(map->m_inputActive, 1); // restored after the blink
    EXPECT_TRUE(map->m_regionPieces[1].TakesInput());
    // Three phases end on "on" without restore: the highlight stays.
    map->BlinkCity(2, 3, 0);
    EXPECT_EQ(map->GetRegionTint(2), BrightenTint(GetForceColorTint(1, 0)));
    map->BlinkCity(41, 3, 1); // ignored
    // Tints of 0 and 0x1000000 leave a city alone; the marks end in their tints.
    uint32_t marks[kCityCount];
    for (uint32_t& m : marks) {
        m = kCityMarkUnchanged;
    }
    marks[3] = kCityMarkReached;
    marks[6] = 0;
    const uint32_t region0 = map->GetRegionTint(0);
    map->ShowCityMarks(marks);
    EXPECT_EQ(map->GetRegionTint(3), kCityMarkReached);
    EXPECT_EQ(map->GetRegionTint(0), region0);
    EXPECT_FALSE(map->m_regionPieces[6].IsVisible()); // a value of 0 hides the piece
    EXPECT_TRUE(map->m_regionPieces[0].IsVisible());
}

// A surrender's fade: the cities given a pair end in its tints, the others keep theirs; no steps
// change nothing.
TEST_F(ForceMapTest, AFadeEndsInTheGivenTintsAndLeavesTheOtherCities)
{
    CForceMap* map = MakeMap(0);
    ASSERT_NE(map, nullptr);
    const uint32_t region0 = map->GetRegionTint(0);
    const uint32_t icon0 = map->GetIconTint(0);
    uint32_t pairs[kCityCount][2] = {};
    pairs[1][0] = GetForceColorTint(2, 0);
    pairs[1][1] = GetForceColorTint(2, 2);
    map->FadeCityTints(pairs, 0);
    EXPECT_NE(map->GetRegionTint(1), pairs[1][0]) << "no steps, no fade";
    map->FadeCityTints(pairs, 2);
    EXPECT_EQ(map->GetRegionTint(1), pairs[1][0]);
    EXPECT_EQ(map->GetIconTint(1), pairs[1][1]);
    EXPECT_EQ(map->GetRegionTint(0), region0);
    EXPECT_EQ(map->GetIconTint(0), icon0);
    EXPECT_EQ(map->m_inputActive, 1) << "the map takes input again";
}

TEST_F(ForceMapTest, HisakuRangeMarksTheCitiesTheActiveStrategyReaches)
{
    CForceMap* map = MakeMap(0);
    ASSERT_NE(map, nullptr);
    const uint32_t region3 = map->GetRegionTint(3);
    map->ShowHisakuRange(fixture::kPlayerForce); // no strategy in effect: nothing changes
    map->ShowHisakuRange(-1);
    EXPECT_EQ(map->GetRegionTint(3), region3);
    GetHisakuTable()->SetCount(20);
    GetForce(fixture::kPlayerForce)->SetActiveHisaku(3, 4, false); // id 3 reaches the own cities
    map->ShowHisakuRange(fixture::kPlayerForce);
    EXPECT_EQ(map->GetRegionTint(0), kCityMarkReached);
    EXPECT_EQ(map->GetRegionTint(3), region3); // force B's city is left unchanged
}

TEST_F(ForceMapTest, GuideArrowIsDueAtTheRulersCityWhileTheMapGuidanceIsPending)
{
    CForceMap* map = MakeMap(0);
    ASSERT_NE(map, nullptr);
    const int city = GetPlayerRulerCityIndex();
    ASSERT_GE(city, 0);
    CQorvuSurface face;
    CQorvuSurface* saved = map->m_cityIcons[city].m_stateSurfaces[0];
    map->m_cityIcons[city].m_stateSurfaces[0] = &face; // the test data has no pictures
    GetGameOptions().SetAdvisorSetting(0);
    EXPECT_FALSE(map->IsGuideArrowDue()) << "before the first guidance";
    ShowGuidanceSequence(1, fixture::kPlayerForce);
    ASSERT_EQ(IsMapGuidancePending(), 1);
    EXPECT_TRUE(map->IsGuideArrowDue());
    map->m_cityIcons[city].SetInputEnabled(0);
    EXPECT_FALSE(map->IsGuideArrowDue()) << "an icon without input";
    map->m_cityIcons[city].SetInputEnabled(1);
    GetGameOptions().SetAdvisorSetting(1);
    EXPECT_FALSE(map->IsGuideArrowDue()) << "the advisor option off";
    map->UpdateCommandButtons(); // no arrow to stop, none started
    map->m_cityIcons[city].m_stateSurfaces[0] = saved;
}

TEST_F(ForceMapTest, SecondCreateKeepsTheMap)
{
    CForceMap* map = MakeMap(0);
    ASSERT_NE(map, nullptr);
    const Rect badge = GetCityBadgeScreenRect(9);
    EXPECT_EQ(map->Create(2, 1, GetStrategyScreenArena()), 1);
    EXPECT_EQ(map->m_cityIndex, 2);
    EXPECT_TRUE(map->IsCreated());
    EXPECT_EQ(GetCityBadgeScreenRect(9).x, badge.x);
    EXPECT_EQ(GetCityBadgeScreenRect(40).w, 0); // no such city: an empty rectangle
}

} // namespace

namespace {

TEST_F(ForceMapTest, MonthStartMapShowsTheSituationAndIsReleasedAfterIt)
{
    ShowForceMap(fixture::kForceB);
    CForceMap* map = GetForceMap();
    ASSERT_TRUE(map->IsCreated());
    EXPECT_EQ(map->m_cityIndex, 3); // the city of force B's ruler
    EXPECT_EQ(map->m_commandsAllowed, 0);
    EXPECT_FALSE(map->m_regionPieces[0].TakesInput()); // it only shows the situation
    EXPECT_FALSE(map->m_cursor.IsVisible());
    EXPECT_TRUE(map->m_panelSprites[0]->IsVisible()); // the top bar alone
    EXPECT_FALSE(map->m_panelSprites[2]->IsVisible());
    // The month start's refreshes reach it without a holder.
    GetCity(5)->SetDistrict(3);
    RefreshMainScreenMap(nullptr, -1);
    EXPECT_EQ(map->GetRegionTint(5), GetForceColorTint(3, 0));
    ShowForceMap(fixture::kPlayerForce); // already shown: only refreshed
    EXPECT_EQ(map->m_cityIndex, 3);
    CloseForceMap();
    EXPECT_FALSE(map->IsCreated());
    RefreshMainScreenMap(nullptr, -1); // no map: nothing
}

} // namespace
