// The townspeople of the city screen: one walker's cycle over a small network, turning aside,
// standing residents by facility state, and the manager's population of a city.
#include "strategy/screen/citizen.h"

#include <vector>

#include <gtest/gtest.h>

#include "battle/sim/map/battle_map_layers.h"
#include "battle/sim/map/obj_manager.h"
#include "strategy/screen/citizen_manager.h"
#include "strategy/screen/city_road_tables.h"
#include "strategy/screen/townspeople_sprites.h"
#include "ui/sprite/anime.h"
#include "ui/tests/display_fixture.h"
#include "world/adjust_param.h"
#include "world/city.h"
#include "world/house.h"
#include "world/tests/world_fixture.h"

namespace {

// Takes whole pixels and returns map units, which keep the fraction of a pixel in their low
// kMapUnitShift bits. Tests compare positions in map units, or shift them back down where a pixel
// is precise enough.
RoadPoint At(int32_t x, int32_t y)
{
    return RoadPoint{x << kMapUnitShift, y << kMapUnitShift};
}

int32_t Px(int32_t v)
{
    return v << kMapUnitShift;
}

// One frame in every cell of 4 rows x 12 columns, 16 x 28 with the anchor at the feet.
class TestSpriteSets {
public:
    // The index maps cell i to frame i, so row r and facing f lead to m_frames[r *
    // kTownspeopleColumns + f]. The same sheet and anime are installed for each set number from 1
    // up, so a change to one frame shows in all the sets.
    explicit TestSpriteSets(CQorvuSurface* sheet) : m_sheet(sheet)
    {
        for (int i = 0; i < kTownspeopleRows * kTownspeopleColumns; ++i) {
            m_index[i] = AnimeIndexCell{uint32_t(i), 1};
            m_frames[i] = AnimePixelFrame{0, 0, 0, 16, 28, 8, 27};
        }
        m_anime.m_rows = kTownspeopleRows;
        m_anime.m_columns = kTownspeopleColumns;
        m_anime.m_index = m_index;
        m_anime.m_pixelFrames = m_frames;
        m_anime.m_frameTotal = kTownspeopleRows * kTownspeopleColumns;
        for (int s = 1; s <= kTownspeopleSetCount; ++s) {
            InstallTownspeopleSpriteSet(s, m_sheet, &m_anime);
        }
    }
    // The installed sets are dropped first, while the anime they point to still exists. The two
    // pointers are then cleared because they lead to arrays inside this object; those arrays are
    // declared after m_anime and so are destroyed before it, and its destructor must not find
    // them.
    ~TestSpriteSets()
    {
        ResetTownspeopleSprites();
        m_anime.m_index = nullptr;
        m_anime.m_pixelFrames = nullptr;
    }

private:
    // Borrowed from the fixture that made it; this class does not release it.
    CQorvuSurface* m_sheet;
    CQorvuAnime m_anime;
    AnimeIndexCell m_index[kTownspeopleRows * kTownspeopleColumns];
    AnimePixelFrame m_frames[kTownspeopleRows * kTownspeopleColumns];
};

class CitizenTest : public DisplayTest {
protected:
    // The order matters: ClearWorld gives an empty world, the display exists before SolidSurface
    // makes the sheet, and the citizen manager is constructed before a test can spawn anyone. The
    // sprite sets come last, once there is a sheet to point to.
    void SetUp() override
    {
        DisplayTest::SetUp();
        ClearWorld();
        MakeDisplay();
        ResetMapLayers();
        ConstructCitizenManager();
        m_sets = std::make_unique<TestSpriteSets>(SolidSurface(192, 112, 0xFF806040u));
    }
    // Undoes SetUp from the end: the city's network and its citizens go first, while the sprite
    // sets they draw from are still installed, and the display goes last.
    void TearDown() override
    {
        ReleaseCityRoadNetwork();
        m_sets.reset();
        ClearWorld();
        DisplayTest::TearDown();
    }

    // Four points on a square of 1000 pixels inside the town, joined in a ring.
    void MakeRing(int32_t width = 40)
    {
        // Clockwise on the screen from the top left, so road 0 runs east along y = 4000, road 1
        // south, road 2 west and road 3 north.
        const RoadPoint corners[4] = {At(4000, 4000), At(5000, 4000), At(5000, 5000), At(4000, 5000)};
        for (int i = 0; i < 4; ++i) {
            m_points[i].PlaceOnTerrain(corners[i], nullptr, 0, 0);
        }
        // The modulo closes the ring: road 3 joins point 3 to point 0. Each point thus has exactly
        // two roads, and a walker arriving by one has the other to leave by. A failed ASSERT here
        // only leaves this helper; the calling test goes on.
        for (int i = 0; i < 4; ++i) {
            ASSERT_EQ(m_roads[i].Connect(&m_points[i], &m_points[(i + 1) % 4], Px(width), 0), 1);
        }
    }

    // Points the walker along road 0 from point 0 toward point 1, at x pixels.
    static void WalkEast(CCitizenBaseObj& c, CCitizenRoad& road, CCitizenBasePoint& from, CCitizenBasePoint& to,
                         CCitizenRoad& next, int32_t x, int32_t y)
    {
        // The citizen must leave its old node before m_current is overwritten, or it would stay
        // listed there as well as on the road. This reads m_current without a check, so Spawn must
        // have succeeded first.
        c.m_current->RemoveOccupant(&c);
        c.m_position = c.m_newPosition = At(x, y);
        c.m_previous = &from;
        c.m_current = &road;
        c.m_next = &next;
        c.m_far = &to;
        road.AddOccupant(&c);
        // Despite the name, the direction follows the two ends: from point 1 to point 0 it is
        // west. The y part is fixed at 0, so only the horizontal roads 0 and 2 fit.
        const int32_t dx = to.m_position.x > from.m_position.x ? kDirectionLength : -kDirectionLength;
        c.m_direction = RoadPoint{dx, 0};
        // Enters the walking state directly, so the direction and the next road set here are used
        // without a decision step first.
        c.m_state = &c.m_moveRoad;
    }

    // Counts entries, not nodes, so a citizen listed twice in one node gives 2 just as one listed
    // in two nodes does. A placed citizen must give 1 and a despawned one 0.
    int Listings(const CCitizenBaseObj* c) const
    {
        int n = 0;
        for (const CCitizenBasePath* node :
             {static_cast<const CCitizenBasePath*>(&m_points[0]), static_cast<const CCitizenBasePath*>(&m_points[1]),
              static_cast<const CCitizenBasePath*>(&m_points[2]), static_cast<const CCitizenBasePath*>(&m_points[3]),
              static_cast<const CCitizenBasePath*>(&m_roads[0]), static_cast<const CCitizenBasePath*>(&m_roads[1]),
              static_cast<const CCitizenBasePath*>(&m_roads[2]), static_cast<const CCitizenBasePath*>(&m_roads[3])}) {
            for (const CCitizenBaseObj* o : node->m_occupants) {
                n += o == c ? 1 : 0;
            }
        }
        return n;
    }

    // Held by pointer so that TearDown can destroy the sets before the display goes, and so that
    // the object, whose anime points into itself, is never moved.
    std::unique_ptr<TestSpriteSets> m_sets;
    // Declared before the roads and therefore destroyed after them, as the roads keep pointers to
    // their end points.
    CCitizenInterSection m_points[4];
    CCitizenRoad m_roads[4];
};

TEST_F(CitizenTest, SetupRefusesAMissingNodeOrTheWrongClass)
{
    MakeRing();
    CCitizenShouninObj c;
    CCitizenHouse house;
    house.Setup(nullptr, At(4500, 4500), nullptr, 0, 0);
    EXPECT_EQ(c.Spawn(nullptr, 0, RoadPoint{}, 48, kPlaceOnRoad), 0);
    // The last argument says which class of node is expected, so a valid node of another class is
    // refused just like a null one.
    EXPECT_EQ(c.Spawn(&m_points[0], 0, RoadPoint{}, 48, kPlaceOnRoad), 0); // a point is not a road
    EXPECT_EQ(c.Spawn(&m_roads[0], 0, RoadPoint{}, 48, kPlaceAtHouse), 0); // a road is not a house
    EXPECT_EQ(c.m_active, 0);
    EXPECT_EQ(c.m_sprite.GetManager(), nullptr) << "a refusal leaves no sprite linked";
    // A missing sprite set refuses a walker but not the unseen obstacle.
    ResetTownspeopleSprites();
    EXPECT_EQ(c.Spawn(&m_roads[0], 0, RoadPoint{}, 48, kPlaceOnRoad), 0);
    CCitizenPillerObj post;
    // For an obstacle the second argument is its radius in map units, whereas for a walker it is
    // the place along the road. The obstacle also takes its position from the third argument.
    EXPECT_EQ(post.Spawn(&m_roads[0], Px(48), At(4500, 4000), 0, kPlaceObstacle), 1);
    EXPECT_EQ(post.m_radius, Px(48));
    // With facing 0 the direction is straight down the screen, at full length.
    EXPECT_EQ(post.m_direction.y, kDirectionLength);
    EXPECT_EQ(m_roads[0].m_occupants[0], &post);
    // Despawn must empty the occupant slot, because the road would otherwise keep a pointer to a
    // citizen that is no longer active.
    post.Despawn();
    EXPECT_EQ(m_roads[0].m_occupants[0], nullptr);
}

TEST_F(CitizenTest, ASpawnAtTheFarEndArrivesOnItsFirstMove)
{
    MakeRing();
    CCitizenShouninObj c;
    ASSERT_EQ(c.Spawn(&m_roads[0], 0, RoadPoint{}, 48, kPlaceOnRoad), 1);
    EXPECT_EQ(c.m_state, &c.m_decideRoadDir);
    EXPECT_EQ(c.m_position.x, c.m_far->m_position.x) << "b = 0 stands on the far end";
    EXPECT_EQ(c.m_position.y, c.m_far->m_position.y);
    EXPECT_EQ(Listings(&c), 1);
    // One update passes through several states in a row, and a change of state does not wait for
    // the next frame. The citizen must still be listed once after all these hand-overs.
    c.Update(16);
    // Decide, join the road, one move: already there, so the next state is at the far point.
    EXPECT_EQ(c.m_state, &c.m_decideBasePointDir);
    EXPECT_EQ(Listings(&c), 1);
}

TEST_F(CitizenTest, ABudgetBelowThePeriodMovesNothingAndKeepsTheCarry)
{
    MakeRing();
    CCitizenShokuninObj c;
    // The fifth argument is the walking period. Each millisecond adds 1024 to the time budget and
    // each map unit walked costs one period, so a larger period means a slower walker; 5000 is
    // slow enough to watch single map units.
    ASSERT_EQ(c.Spawn(&m_roads[0], 128, RoadPoint{}, 5000, kPlaceOnRoad), 1);
    c.Update(0); // decide and join the road; no time
    // Moves the walker to a known place well short of the far end, so that neither an arrival nor
    // a turn disturbs the arithmetic below.
    WalkEast(c, m_roads[0], m_points[0], m_points[1], m_roads[1], 4300, 4000);
    c.Update(1); // 1024 of 5000
    EXPECT_EQ(c.m_position.x, Px(4300));
    EXPECT_EQ(c.m_timeCarry, 1024u);
    c.Update(4); // 4096 + 1024: one map unit, 120 left
    // 5120 - 5000 = 120. The remainder is kept for the next update, so that short frames add up to
    // the same distance as long ones.
    EXPECT_EQ(c.m_timeCarry, 120u);
    EXPECT_EQ(c.m_fractionX, 0);
    EXPECT_EQ(c.m_position.x, Px(4300) + 1);
}

TEST_F(CitizenTest, AWalkerGoesRoundTheRingListedInOneNodeAtATime)
{
    MakeRing();
    CCitizenTabibitoObj c;
    ASSERT_EQ(c.Spawn(&m_roads[0], 200, RoadPoint{}, 32, kPlaceOnRoad), 1);
    // Set once the walker has been listed on road i; while it crosses a point m_current is none of
    // the roads and nothing is recorded.
    bool visited[4] = {};
    for (int frame = 0; frame < 2000; ++frame) {
        c.Update(100); // 3 pixels a frame: 6,000 pixels, one and a half rounds
        ASSERT_EQ(Listings(&c), 1) << "frame " << frame;
        ASSERT_TRUE(IsInsideCityBounds(c.m_position));
        for (int i = 0; i < 4; ++i) {
            visited[i] = visited[i] || c.m_current == &m_roads[i];
        }
        // Never further from the ring's lines than a road's width and a radius.
        const int32_t x = c.m_position.x >> kMapUnitShift;
        const int32_t y = c.m_position.y >> kMapUnitShift;
        // The distance to the nearest of the ring's four lines. A walker cutting through the
        // middle of the square, at (4500, 4500), would give 500 and fail the limit of 80.
        const int32_t off = std::min({std::abs(x - 4000), std::abs(x - 5000), std::abs(y - 4000), std::abs(y - 5000)});
        ASSERT_LE(off, 80) << "frame " << frame << " at " << x << ", " << y;
    }
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(visited[i]) << "road " << i;
    }
    EXPECT_GE(c.m_facing, 0);
    EXPECT_LT(c.m_facing, kCitizenFacings);
    c.Despawn();
    EXPECT_EQ(Listings(&c), 0);
}

TEST_F(CitizenTest, TwoWalkersMeetingHeadOnTurnAwayFromEachOther)
{
    // Wider than the default 40, to leave both walkers room to step aside.
    MakeRing(60);
    CCitizenShouninObj a, b;
    ASSERT_EQ(a.Spawn(&m_roads[0], 128, RoadPoint{}, 48, kPlaceOnRoad), 1);
    ASSERT_EQ(b.Spawn(&m_roads[0], 128, RoadPoint{}, 48, kPlaceOnRoad), 1);
    // The two start 120 pixels apart, facing each other. Each gets as its next road the other road
    // at the point it is heading for: road 1 at point 1, road 3 at point 0.
    WalkEast(a, m_roads[0], m_points[0], m_points[1], m_roads[1], 4400, 4000);
    WalkEast(b, m_roads[0], m_points[1], m_points[0], m_roads[3], 4520, 4000);
    // At a period of 48 a frame of 100 ms is about 2 pixels, so after four frames the walkers are
    // still more than 100 pixels apart. They must turn because of what they see ahead, not because
    // they touch.
    for (int frame = 0; frame < 4; ++frame) {
        a.Update(100);
        b.Update(100);
    }
    const int32_t ay = a.m_position.y >> kMapUnitShift;
    const int32_t by = b.m_position.y >> kMapUnitShift;
    EXPECT_NE(ay, 4000);
    EXPECT_NE(by, 4000);
    // The product of the two offsets from the centre line is negative only when one is above the
    // line and the other below; two walkers dodging to the same side would give a positive value.
    EXPECT_LT(int64_t(ay - 4000) * (by - 4000), 0) << "to opposite sides: " << ay << " and " << by;
    EXPECT_NE(a.m_side, 0);
    EXPECT_NE(b.m_side, 0);
}

TEST_F(CitizenTest, AStandingObstacleTurnsTheWalkerBackTowardTheCentreLine)
{
    MakeRing(60);
    CCitizenPillerObj post;
    // The post is 40 pixels ahead of the walker and 10 pixels to its side. Its radius of 20 alone
    // is more than that 10, so it blocks the way.
    ASSERT_EQ(post.Spawn(&m_roads[0], Px(20), At(4480, 4000), 0, kPlaceObstacle), 1);
    CCitizenShouninObj c;
    ASSERT_EQ(c.Spawn(&m_roads[0], 128, RoadPoint{}, 48, kPlaceOnRoad), 1);
    WalkEast(c, m_roads[0], m_points[0], m_points[1], m_roads[1], 4440, 4010);
    c.Update(100);
    // Below the line, heading east to (5000, 4000): the turn is toward the line, upwards (side +).
    EXPECT_EQ(c.m_side, 1000 - 100) << "turned, and the memory decays by the frame's time";
    EXPECT_LT(c.m_position.y, Px(4010));
    EXPECT_GT(c.m_position.x, Px(4440));
    // A side-step memory the other way keeps it standing.
    WalkEast(c, m_roads[0], m_points[0], m_points[1], m_roads[1], 4440, 4010);
    // WalkEast leaves m_side as it was, so the value from the first half has to be replaced here.
    // Negative is the side away from the centre line for this walker.
    c.m_side = -600;
    c.Update(100);
    EXPECT_EQ(c.m_position.x, Px(4440));
    EXPECT_EQ(c.m_position.y, Px(4010));
    // The memory moves toward 0 by the frame's 100 ms even while the walker stands, so it does not
    // stay blocked by it for good.
    EXPECT_EQ(c.m_side, -500);
}

TEST_F(CitizenTest, MapBoundsNeedBothCellsInside)
{
    struct BoundsCase {
        int32_t x, y;
        bool inside;
    };
    // With cells of 50 pixels, 3200 is the first pixel of cell 64 and 9649 the last of cell 192;
    // 3199 and 9650 fall in cells 63 and 193. Each failing case has one coordinate outside and the
    // other well inside, so each axis is tested alone.
    for (const BoundsCase& c :
         {BoundsCase{3200, 3200, true}, BoundsCase{9649, 9649, true}, BoundsCase{3199, 5000, false},
          BoundsCase{5000, 3199, false}, BoundsCase{5000, 9650, false}, BoundsCase{9650, 5000, false}}) {
        EXPECT_EQ(IsInsideCityBounds(At(c.x, c.y)), c.inside) << c.x << ", " << c.y;
    }
}

TEST_F(CitizenTest, FarmersAnimateSlowerAndAFasterWalkerMoreSlowly)
{
    MakeRing();
    CCitizenNouminObj farmer;
    CCitizenShouninObj merchant, fast;
    // Each of the three has a road to itself, so that they do not get in each other's way.
    ASSERT_EQ(farmer.Spawn(&m_roads[0], 100, RoadPoint{}, 48, kPlaceOnRoad), 1);
    ASSERT_EQ(merchant.Spawn(&m_roads[1], 100, RoadPoint{}, 48, kPlaceOnRoad), 1);
    ASSERT_EQ(fast.Spawn(&m_roads[2], 100, RoadPoint{}, 32, kPlaceOnRoad), 1);
    for (CCitizenBaseObj* c : {static_cast<CCitizenBaseObj*>(&farmer), static_cast<CCitizenBaseObj*>(&merchant),
                               static_cast<CCitizenBaseObj*>(&fast)}) {
        c->Update(400);
    }
    // Animation time is period x milliseconds / divisor, with 80 as the farmer's divisor and 50
    // for the others: 384 here, then 240 and 256. The fast walker has the shorter period and so
    // gets less animation time.
    EXPECT_EQ(merchant.m_animeTime, 48 * 400 / 50);
    EXPECT_EQ(farmer.m_animeTime, 48 * 400 / 80);
    EXPECT_EQ(fast.m_animeTime, 32 * 400 / 50);
}

TEST_F(CitizenTest, ACitizenBelowOnePixelIsHidden)
{
    MakeRing();
    CCitizenShouninObj c;
    ASSERT_EQ(c.Spawn(&m_roads[0], 100, RoadPoint{}, 48, kPlaceOnRoad), 1);
    EXPECT_TRUE(c.m_sprite.IsVisible());
    c.m_row = 2; // a row the table has, but with a frame of no size
    AnimePixelFrame* frames = c.m_anime->m_pixelFrames;
    // The frame table is shared by all the sprite sets, so the frame is saved here and put back at
    // the end.
    const AnimePixelFrame keep = frames[2 * kTownspeopleColumns + c.m_facing];
    // The fifth value is the frame's height, 28 in the other frames and 0 here.
    frames[2 * kTownspeopleColumns + c.m_facing] = AnimePixelFrame{0, 0, 0, 16, 0, 0, 0};
    // Called directly rather than through Update, so that no state step runs between setting the
    // row and drawing it.
    c.UpdateSprite();
    EXPECT_FALSE(c.m_sprite.IsVisible());
    frames[2 * kTownspeopleColumns + c.m_facing] = keep;
}

TEST_F(CitizenTest, ShapingReLaysARunOfVerticesWithItsArch)
{
    // Lays vertex (x, y) at picture point (10x, 10y) with height 0, and raises only (120, 100) to
    // 40. It is called again before each group of entries, so no group sees the changes of the one
    // before.
    const auto grid = [] {
        for (int x = 95; x <= 125; ++x) {
            for (int y = 95; y <= 125; ++y) {
                SetProjectionPoint(0, 0, x, y, PicturePoint{x * 10, y * 10});
                SetTerrainHeight(x, y, 0);
            }
        }
        SetTerrainHeight(120, 100, 40);
    };
    constexpr TerrainShapingEntry kEnd{-1, -1, -1, -1, -1, -1, -1, -1, -1};
    // From (100, 100) to (120, 100), laid again in place with an arch of 16.
    grid();
    // An entry holds the source run's two ends, the target run's two ends and the arch. The count
    // passed below is 3, but the -1 entry in the middle must end the list before the third is
    // read.
    const TerrainShapingEntry bridge[] = {
        {100, 100, 120, 100, 100, 100, 120, 100, 16}, kEnd, {100, 110, 120, 110, 100, 110, 120, 110, 16}};
    ApplyTerrainShapingEntries(bridge, 3);
    EXPECT_EQ(GetProjectionPoint(0, 0, 100, 100), (PicturePoint{1000, 1000}));
    // The middle: i = 10 of 20, f = 64, sine 256: raised by the whole arch; height half way.
    EXPECT_EQ(GetProjectionPoint(0, 0, 110, 100), (PicturePoint{1100, 1000 - 16}));
    // 0 + (40 - 0) x 10 / 20 = 20: the arch lifts the vertex in the picture but is not added to
    // its terrain height.
    EXPECT_EQ(GetTerrainHeight(110, 100), 20);
    EXPECT_EQ(GetProjectionPoint(0, 0, 120, 100), (PicturePoint{1200, 1000}));
    EXPECT_EQ(GetProjectionPoint(0, 0, 110, 110), (PicturePoint{1100, 1100})) << "after the -1 entry: not read";

    // Entries that change nothing: a diagonal source, a target of another direction, a negative run.
    grid();
    const TerrainShapingEntry skipped[] = {{100, 100, 120, 120, 100, 100, 120, 120, 8},
                                           {100, 100, 120, 100, 100, 100, 100, 110, 8},
                                           {120, 100, 100, 100, 120, 100, 100, 100, 8}};
    ApplyTerrainShapingEntries(skipped, 3);
    // Checks row 100 and column 100 together, since the second entry has its source in the row and
    // its target in the column.
    for (int x = 100; x <= 120; ++x) {
        EXPECT_EQ(GetProjectionPoint(0, 0, x, 100), (PicturePoint{x * 10, 1000})) << x;
        EXPECT_EQ(GetProjectionPoint(0, 0, 100, x), (PicturePoint{1000, x * 10})) << x;
    }

    // A vertical run with arch 0 re-lays the column straight between its two source vertices.
    grid();
    SetProjectionPoint(0, 0, 105, 100, PicturePoint{1050, 1000});
    // Moves the lower end 40 pixels to the right of its grid place. Vertex (105, 102) is step 2 of
    // 4 and must land half way between the ends, at ((1050 + 1090) / 2, (1000 + 1040) / 2).
    SetProjectionPoint(0, 0, 105, 104, PicturePoint{1090, 1040});
    const TerrainShapingEntry column[] = {{105, 100, 105, 104, 105, 100, 105, 104, 0}};
    ApplyTerrainShapingEntries(column, 1);
    EXPECT_EQ(GetProjectionPoint(0, 0, 105, 102), (PicturePoint{1070, 1020}));
}

// ---- The manager over the small world.

class CitizenManagerTest : public CitizenTest {
protected:
    static constexpr int kCity = 1;

    void SetUp() override
    {
        // The base class clears the world, so it has to run before the small world is built.
        CitizenTest::SetUp();
        BuildSmallWorld();
        // Five designs to a kind, with levels 1 to 5: design 0 is kind 0 at level 1, and design 4
        // is kind 0 at the top level, as the resident cases rely on.
        for (int d = 0; d < kHouseDesignCount; ++d) {
            GetHouseDesign(d)->SetIndex(d);
            GetHouseDesign(d)->SetKind(d / 5);
            GetHouseDesign(d)->SetLevel(d % 5 + 1);
        }
        // CountCityWalkers works from these three parameters; the tests change them to get no
        // walkers, a few or far too many.
        SetParam(434, 20);
        SetParam(435, 10);
        SetParam(436, 10);
        GetCity(kCity)->SetHouseSlotCount(4);
        for (int k = 0; k < 4; ++k) {
            // A city's houses lie together in the world's house table, so slot k of city c is
            // house c * kHouseSlotsPerCity + k.
            m_facilities[k] = GetHouse(kCity * kHouseSlotsPerCity + k);
        }
    }

    static void SetParam(int index, int value) { GetAdjustParamTable()->GetAdjustParam(index)->SetValue(value); }

    // Sums the kinds below kCitizenObstacle, leaving out the obstacles, which take no part in the
    // city's number of walkers.
    static int Walkers()
    {
        int n = 0;
        for (int kind = 0; kind < kCitizenObstacle; ++kind) {
            n += CountActiveCitizens(kind);
        }
        return n;
    }

    CHouse* m_facilities[4] = {};
};

TEST_F(CitizenManagerTest, BuildRefusesMissingHandlesAllocatorOrCity)
{
    // Only the address of this int matters: it passes the null check. A call through the pointer
    // would be undefined behaviour, so building the network must not allocate from it.
    int allocatorStandIn = 0;
    auto* allocator = reinterpret_cast<ovgl::IMemoryAllocator*>(&allocatorStandIn); // never called
    EXPECT_EQ(BuildCityRoadNetwork(kCity, nullptr, 4, allocator), 0);
    EXPECT_EQ(BuildCityRoadNetwork(kCity, m_facilities, 4, nullptr), 0);
    EXPECT_EQ(BuildCityRoadNetwork(kCityCount, m_facilities, 4, allocator), 0);
    EXPECT_EQ(BuildCityRoadNetwork(-1, m_facilities, 4, allocator), 0);
    EXPECT_EQ(GetCitizenManager().network.m_roads[0].m_active, 0);
}

TEST_F(CitizenManagerTest, TheCityGetsItsNumberOfWalkersSpreadOverTheKinds)
{
    int allocatorStandIn = 0;
    auto* allocator = reinterpret_cast<ovgl::IMemoryAllocator*>(&allocatorStandIn);
    const int count = CountCityWalkers(GetCity(kCity));
    EXPECT_GE(count, 20);
    ASSERT_EQ(BuildCityRoadNetwork(kCity, m_facilities, 4, allocator), 1);
    // Every seventh draw is the obstacle kind, which places nobody.
    const int expected = count - count / 7;
    // With a count of 20, for example, draws 7 and 14 place nobody and 18 walkers remain.
    EXPECT_EQ(Walkers(), expected);
    EXPECT_EQ(CountActiveCitizens(kCitizenObstacle), 0) << "design " << GetCityDesign(kCity) << " has none";
    for (int frame = 0; frame < 50; ++frame) {
        // Time is given relative to the manager's own last update, so each step is exactly 16 ms
        // whatever the real clock says.
        UpdateCitizensAt(GetCitizenManager().lastUpdate + 16);
    }
    EXPECT_EQ(Walkers(), expected) << "walking loses nobody";
    ReleaseCityRoadNetwork();
    EXPECT_EQ(Walkers(), 0);
    EXPECT_EQ(GetCitizenManager().network.m_roads[0].m_active, 0);
    for (const CCitizenHouse& house : GetCitizenManager().network.m_houses) {
        EXPECT_EQ(house.m_active, 0);
    }
}

TEST_F(CitizenManagerTest, NoWalkersForCZeroAndThePoolCapsALargeC)
{
    int allocatorStandIn = 0;
    auto* allocator = reinterpret_cast<ovgl::IMemoryAllocator*>(&allocatorStandIn);
    SetParam(434, -1);
    SetParam(435, 0);
    SetParam(436, 0);
    EXPECT_LE(CountCityWalkers(GetCity(kCity)), 0);
    // A count of zero or less is not an error: the network is built as usual, with nobody in it.
    ASSERT_EQ(BuildCityRoadNetwork(kCity, m_facilities, 4, allocator), 1);
    EXPECT_EQ(Walkers(), 0);
    ReleaseCityRoadNetwork();
    SetParam(434, 1000);
    ASSERT_EQ(BuildCityRoadNetwork(kCity, m_facilities, 4, allocator), 1);
    EXPECT_LE(CountActiveCitizens(kCitizenMerchant), kCitizenWalkersPerKind);
    // A node holds at most 32 occupants, so a higher number shows that the walkers were spread
    // over several roads and not all put on one.
    EXPECT_GT(CountActiveCitizens(kCitizenMerchant), 32) << "the roads take more than one node's worth";
    EXPECT_EQ(TakeFreeCitizen(7), nullptr);
    // An obstacle cannot live in a house, so this kind is refused even though the house itself is
    // valid.
    EXPECT_EQ(SpawnHouseResident(kCitizenObstacle, &GetCitizenManager().network.m_houses[0], RoadPoint{}, 0), nullptr);
}

TEST_F(CitizenManagerTest, HousesStandOnTheirLotObjectsAndTheWellIsAnObstacle)
{
    int allocatorStandIn = 0;
    auto* allocator = reinterpret_cast<ovgl::IMemoryAllocator*>(&allocatorStandIn);
    // Static, so the installed pointer stays valid even if a failed ASSERT leaves the test before
    // the previous manager is put back.
    static CBtlObjManager objects;
    // Opens the whole table, so that record 40 counts as present.
    objects.m_recordCount = kObjectRecordCapacity;
    // Slot 1 is empty: its object is the position's first, 40.
    objects.m_records[40].cellX = 100;
    objects.m_records[40].cellY = 90;
    CBtlObjManager* const before = GetBtlObjManager();
    InstallBtlObjManager(&objects);
    constexpr int kWellCity = 12; // design 4
    ASSERT_EQ(GetCityDesign(kWellCity), 4);
    CHouse* lots[4] = {};
    for (int k = 0; k < 4; ++k) {
        lots[k] = GetHouse(kWellCity * kHouseSlotsPerCity + k);
    }
    ASSERT_EQ(BuildCityRoadNetwork(kWellCity, lots, 4, allocator), 1);
    const CCitizenHouse& house = GetCitizenManager().network.m_houses[1];
    EXPECT_EQ(house.m_active, 1);
    EXPECT_EQ(house.m_position.x, Px(101 * 50)) << "one cell right and down of the object's cell";
    EXPECT_EQ(house.m_position.y, Px(91 * 50));
    ASSERT_EQ(CountActiveCitizens(kCitizenObstacle), 1);
    const CCitizenPillerObj& well = GetCitizenManager().obstacles[0];
    const CityObstacleEntry& entry = GetCityObstacleTable(4)[0];
    // The table already holds map units, so the values are compared without a shift.
    EXPECT_EQ(well.m_position.x, entry.x);
    EXPECT_EQ(well.m_position.y, entry.y);
    EXPECT_EQ(well.m_radius, entry.radius);
    // The entry also names the road the well belongs to; walkers find it through that road's
    // occupant list.
    EXPECT_EQ(well.m_current, &GetCitizenManager().network.m_roads[entry.road]);
    ReleaseCityRoadNetwork();
    EXPECT_EQ(CountActiveCitizens(kCitizenObstacle), 0);
    InstallBtlObjManager(before);
}

struct ResidentCase {
    int design; // -1 empty
    int state;
    int months;
    std::vector<int> kinds; // the residents, in slot order
    std::vector<int> facings;
};

TEST_F(CitizenManagerTest, ResidentsFollowTheFacilitysState)
{
    int allocatorStandIn = 0;
    auto* allocator = reinterpret_cast<ovgl::IMemoryAllocator*>(&allocatorStandIn);
    // Keeps the streets empty, so that the counts of artisans and merchants below are residents
    // and nobody else.
    SetParam(434, 0);
    SetParam(435, 0);
    SetParam(436, 0);
    CHouse* h = m_facilities[0];
    // The cases run in order on one facility, and each depends on the one before. The plain market
    // between the two upgrading cases takes the house out of mode 2, so that the 3-month case is a
    // change of state again.
    const ResidentCase cases[] = {
        {-1, -1, 0, {}, {}},              // an empty lot: nobody
        {-1, -1, 2, {1, 1}, {11, 3}},     // an empty lot with upgrade months: the artisans
        {0, 0, 0, {1, 1}, {11, 3}},       // a building site: the artisans
        {0, 1, 0, {0, 0}, {0, 4}},        // a finished market (kind 0)
        {0, 1, 20, {0, 0, 1}, {0, 4, 3}}, // upgrading for 20 months (five bits, no sign): mode 2
        {0, 1, 0, {0, 0}, {0, 4}},
        {0, 1, 3, {0, 0, 1}, {0, 4, 3}}, // upgrading: mode 2
        {4, 1, 0, {0, 0}, {0, 3}},       // top level: facing 3, not 4
        {-1, -1, 0, {}, {}},             // demolished: nobody
    };
    ASSERT_EQ(BuildCityRoadNetwork(kCity, m_facilities, 4, allocator), 1);
    CCitizenHouse& house = GetCitizenManager().network.m_houses[0];
    ASSERT_EQ(house.m_active, 1);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const ResidentCase& c = cases[i];
        h->SetDesign(c.design);
        h->SetState(c.state);
        // 20 is 10100 in five bits and would read as -12 with a sign, which would hide the
        // upgrade.
        h->SetMonthsRemaining(c.months);
        // The setters alone change nobody; the manager notices the new state during this update
        // and replaces the residents.
        UpdateCitizensAt(GetCitizenManager().lastUpdate + 16);
        std::vector<int> facings;
        int residents = 0;
        // Slots can be empty, and their order gives the order of the expected facings.
        for (const CCitizenBaseObj* o : house.m_occupants) {
            if (o != nullptr) {
                ++residents;
                facings.push_back(o->m_facing);
                EXPECT_EQ(o->m_row, kCitizenStandRow);
            }
        }
        EXPECT_EQ(residents, int(c.kinds.size())) << "case " << i;
        EXPECT_EQ(facings, c.facings) << "case " << i;
        // The house's list alone would not show a former resident that left the house but stayed
        // active. Comparing with the counts over all active citizens does.
        EXPECT_EQ(CountActiveCitizens(kCitizenArtisan) + CountActiveCitizens(kCitizenMerchant), residents)
            << "the last state's residents went home: case " << i;
    }
    // An unchanged facility keeps its residents: no new spawn on the next frame.
    const CCitizenBaseObj* first = house.m_occupants[0];
    UpdateCitizensAt(GetCitizenManager().lastUpdate + 16);
    // The same pointer in the same slot shows that the update left the resident in place.
    EXPECT_EQ(house.m_occupants[0], first);
}

} // namespace
