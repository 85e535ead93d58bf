#include "tools/qvdata/battle_maps.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include <gtest/gtest.h>

#include "battle/sim/map/battle_grid.h"
#include "battle/sim/map/battle_map_format.h"
#include "battle/sim/map/battle_map_layers.h"
#include "battle/sim/map/grid_unit.h"
#include "battle/sim/map/map_object_port.h"
#include "battle/sim/map/map_objects.h"
#include "battle/sim/map/obj_manager.h"
#include "battle/sim/map/unit_route.h"
#include "ovgl/memory_allocator.h"

namespace qvtool {
namespace {

constexpr char kCastle[] = "name\t試験の城\n"
                           "hq\t124\t172\n"
                           "hq\t124\t80\n"
                           "walls\t9\t96\t72\t160\t144\n"
                           "gate\t127\t143\t0\n"
                           "fort\t104\t100\n";

// The builder's resources read back by the game's own readers.
class BattleMapBuildTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_region.resize(64u << 20);
        m_heap.Initialize(m_region.data(), m_region.size(), 4, 4, 16);
        m_grid = std::make_unique<BattleGrid>();
        InstallBattleGrid(m_grid.get());
        ResetBattleGrid();
        ResetMapLayers();
        ResetMapObjectFacts();
        SetMapObjectPort(nullptr);
        InstallBtlObjManager(&m_manager);
        std::string error;
        BattleMapSource source;
        ASSERT_TRUE(ParseBattleMapSource(kCastle, "castle.map", source, error)) << error;
        m_layout = std::make_unique<BattleMapLayout>();
        PaintBattleMap(source, *m_layout);
        const std::vector<uint8_t> terrain = MakeTerrainLayer(*m_layout);
        ASSERT_TRUE(ParseTerrainLayer(terrain.data(), uint32_t(terrain.size())));
        for (int level = 0; level < 3; ++level) {
            const std::vector<uint8_t> p = MakeProjectionLevel(*m_layout, level);
            ASSERT_TRUE(ParseProjectionLevel(level, p.data(), uint32_t(p.size())));
        }
        const std::vector<uint8_t> records = MakeObjectRecordResource(*m_layout);
        ASSERT_TRUE(m_manager.ParseRecords(records.data(), uint32_t(records.size())));
        m_manager.m_allocator = &m_heap;
        m_manager.m_mapIndex = 0;
        ASSERT_TRUE(m_manager.CreateObjects());
        const std::vector<uint8_t> grid = MakeGridDataResource(*m_layout);
        ASSERT_EQ(grid.size(), kGridDataSize);
        ASSERT_TRUE(BuildBattleGridFrom(&m_heap, grid.data(), uint32_t(grid.size())));
    }
    void TearDown() override
    {
        FreeBattleGrid();
        m_manager.DeleteObjects();
        InstallBtlObjManager(nullptr);
        InstallBattleGrid(nullptr);
    }

    std::vector<uint8_t> m_region;
    ovgl::CMemoryAllocator m_heap;
    std::unique_ptr<BattleGrid> m_grid;
    std::unique_ptr<BattleMapLayout> m_layout;
    CBtlObjManager m_manager;
};

GridCell& CellOf(BattleGrid& grid, int worldX, int worldY)
{
    return grid.cells[(worldX - 64) * 128 + (worldY - 64)];
}

TEST_F(BattleMapBuildTest, ObjectsGridAndSidesAgree)
{
    ASSERT_EQ(m_manager.m_gateCount, 1);
    EXPECT_EQ(CellOf(*m_grid, 127, 143).owner, 0); // the gate cell names its gate
    EXPECT_NE(CellOf(*m_grid, 127, 143).flags & kCellGate, 0u);
    EXPECT_EQ(CellOf(*m_grid, 105, 101).owner, 0); // the fort's cells name the fort
    // The camp lower on the picture attacks: side 0 outside, side 1 inside the walls.
    EXPECT_EQ(m_manager.m_headquarters[0]->m_cellY, 172);
    EXPECT_NE(CellOf(*m_grid, 126, 174).flags & kCellHeadquarters0, 0u);
    EXPECT_NE(CellOf(*m_grid, 126, 82).flags & kCellHeadquarters1, 0u);
    // Inside and the wall ring share a zone bit the field outside lacks.
    EXPECT_EQ(*CellOf(*m_grid, 120, 100).zone, 3);
    EXPECT_EQ(*CellOf(*m_grid, 120, 160).zone, 1);
}

// The cells open to the attacker's camp carry the grid's open-ground mark (the one the engagement
// scan sees units on); the inside gets it only once the gate is broken.
TEST_F(BattleMapBuildTest, TheFieldLiesOpenAndTheInsideOnlyOnceTheGateBreaks)
{
    const auto mask = [this](int worldX, int worldY) {
        return m_grid->gateStateMasks[(worldX - 64) * 128 + (worldY - 64)];
    };
    EXPECT_NE(CellOf(*m_grid, 120, 160).flags & kCellSealed, 0u); // the field before the walls
    EXPECT_NE(CellOf(*m_grid, 126, 174).flags & kCellSealed, 0u); // the attacker's own camp
    EXPECT_EQ(CellOf(*m_grid, 120, 100).flags & kCellSealed, 0u); // behind the closed gate
    EXPECT_EQ(CellOf(*m_grid, 126, 82).flags & kCellSealed, 0u);  // the defender's camp inside
    EXPECT_EQ(mask(120, 160), 0x3);                               // open whatever the gate
    EXPECT_EQ(mask(120, 100), 0x2);                               // open once gate 0 is broken
    EXPECT_EQ(mask(127, 143), 0x2);                               // the gate's own cell likewise
    EXPECT_EQ(CellOf(*m_grid, 96, 100).flags & kCellSealed, 0u);  // the wall itself: never ground
    EXPECT_EQ(mask(96, 100), 0);
    m_manager.m_gates[0]->m_durability = 0;
    UpdateSealedCells(*m_grid);
    EXPECT_NE(CellOf(*m_grid, 120, 100).flags & kCellSealed, 0u);
    EXPECT_NE(CellOf(*m_grid, 126, 82).flags & kCellSealed, 0u);
}

class Unit : public IBtlGridUnit {
public:
    int side = 0;
    int GetGridSide() const override { return side; }
    int GetGridUnitIndex() const override { return side * 16; }
    int GetGridUnitKind() const override { return 1; } // kept off the walls
    uint32_t GetGridProperties() const override { return 0; }
    uint32_t GetGridTargetMask() const override { return 0; }
    int GetGridReach() const override { return 0; }
    BattlePoint GetGridPosition() const override { return {}; }
    GridCell* GetGridCellRef() const override { return nullptr; }
};

BattlePoint Centre(int worldX, int worldY)
{
    return {(worldX * 50 + 25) * 1024, (worldY * 50 + 25) * 1024};
}

TEST_F(BattleMapBuildTest, RoutesGoThroughTheGateOnlyOnceItOpens)
{
    Unit attacker;
    UnitRoute route;
    // The closed gate and the walls keep the attackers out.
    EXPECT_EQ(FindRoute(Centre(128, 160), *m_grid, route, Centre(120, 100), &attacker, kRouteUnitMove | kRouteGateTest,
                        0, -1),
              0);
    m_manager.m_gates[0]->m_durability = 0;
    ASSERT_EQ(FindRoute(Centre(128, 160), *m_grid, route, Centre(120, 100), &attacker, kRouteUnitMove | kRouteGateTest,
                        0, -1),
              1);
    bool throughGate = false;
    for (const PathNode* n = FirstPathNode(route.cells); n != nullptr; n = n->next) {
        throughGate = throughGate || (n->cell->flags & kCellGate) != 0;
        EXPECT_EQ(n->cell->flags & kCellWall, 0u);
    }
    EXPECT_TRUE(throughGate);
    ClearUnitRoute(route);
}

TEST_F(BattleMapBuildTest, ProjectionAndLookupRoundTrip)
{
    const std::vector<uint8_t> lookup = MakeScreenToWorld(*m_layout);
    ASSERT_TRUE(ParseScreenToWorld(lookup.data(), uint32_t(lookup.size())));
    // Level ground: a world point maps onto the picture and back into the same world cell.
    for (const auto& [x, y] : {std::pair{70 * 50 + 10, 70 * 50 + 40}, {128 * 50, 160 * 50}, {180 * 50 + 25, 66 * 50}}) {
        const PicturePoint p = WorldToPicture(0, 0, x, y);
        const BattlePoint back = PictureToWorld(p, 0);
        EXPECT_EQ(back.x / 50, x / 50) << x << "," << y;
        EXPECT_LE(std::abs(back.y / 50 - y / 50), 1) << x << "," << y;
    }
    // Raised ground too (the castle's walls): the lookup gives the ground the projection draws at
    // the pixel, nearer ground over farther, so going back onto the picture lands on the same
    // pixel within a block; and a wall top that nothing nearer stands over comes back to itself.
    int raised = 0;
    for (int cx = 64; cx < 192; ++cx) {
        for (int cy = 64; cy < 188; ++cy) {
            const PicturePoint p = WorldToPicture(0, 0, cx * 50 + 25, cy * 50 + 25);
            const BattlePoint back = PictureToWorld(p, 0);
            const PicturePoint again = WorldToPicture(0, 0, back.x, back.y);
            EXPECT_LE(std::abs(again.x - p.x), 12) << cx << "," << cy;
            EXPECT_LE(std::abs(again.y - p.y), 12) << cx << "," << cy;
            const bool top = m_layout->heights[cx][cy] >= 30 && m_layout->heights[cx + 1][cy] >= 30 &&
                             m_layout->heights[cx][cy + 1] >= 30 && m_layout->heights[cx + 1][cy + 1] >= 30;
            bool overhung = false;
            for (int d = 1; d <= 3; ++d) {
                overhung = overhung || m_layout->heights[cx][cy + d + 1] > m_layout->heights[cx][cy + 1];
            }
            if (top && !overhung) {
                ++raised;
                EXPECT_EQ(back.x / 50, cx) << cy;
                EXPECT_LE(std::abs(back.y / 50 - cy), 1) << cx << "," << cy;
            }
        }
    }
    EXPECT_GT(raised, 20) << "the fixture's walls are tried";
}

// Every default battlefield: its attacker's camp lies open from the start, and once every gate is
// broken no ground a unit can stand on stays hidden from the enemy for good.
TEST(DefaultBattleMapsTest, NoGroundStaysHiddenOnceEveryGateIsBroken)
{
    int maps = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(QV_SOURCE_DIR) + "/data/battle")) {
        if (entry.path().extension() != ".map") {
            continue;
        }
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        BattleMapSource source;
        std::string error;
        ASSERT_TRUE(ParseBattleMapSource(text.str(), entry.path().filename().string(), source, error)) << error;
        auto layout = std::make_unique<BattleMapLayout>();
        PaintBattleMap(source, *layout);
        const std::vector<uint8_t> grid = MakeGridDataResource(*layout);
        ASSERT_EQ(grid.size(), kGridDataSize);
        const uint8_t* masks = grid.data() + kGridDataSize - kGridGateMasksSize;
        const int allBroken = (1 << source.gates.size()) - 1;
        // The camp lower on the picture attacks.
        const int lower = source.hq[0][1] < source.hq[1][1] ? 1 : 0;
        const int slot = layout->reversed ? 1 - lower : lower;
        int hidden = 0;
        for (int x = 0; x < 128; ++x) {
            for (int y = 0; y < 128; ++y) {
                const int c = x * 128 + y;
                const uint16_t mask = uint16_t(masks[2 * c] | masks[2 * c + 1] << 8);
                const uint32_t flags = GetTerrainClass(layout->types[x + 64][y + 64]).flags;
                if ((flags & (kCellImpassable | kCellWall)) == 0 && ((mask >> allBroken) & 1) == 0) {
                    ++hidden;
                }
            }
        }
        EXPECT_EQ(hidden, 0) << "ground cells no broken gate opens";
        const int cx = source.hq[slot][0] - 64 + 4, cy = source.hq[slot][1] - 64 + 4;
        EXPECT_EQ(masks[2 * (cx * 128 + cy)] & 1, 1) << "the attacker's camp lies open";
        ++maps;
    }
    EXPECT_GE(maps, 15);
}

// A flight of steps climbs from the ground inside the walls to the wall top one level a cell; the
// builder refuses one that starts outside the walls, leads nowhere or is built over.
TEST(BattleMapStepsTest, AFlightClimbsOneLevelACellFromInsideOntoTheWallTop)
{
    struct Case {
        const char* what;
        const char* steps;
        const char* error; // none: accepted
    };
    const Case kCases[] = {
        {"up -y onto the south wall, inside", "steps\t120\t140\t122\t142\t2\n", nullptr},
        {"up -x onto the west wall, inside", "steps\t98\t100\t100\t102\t1\n", nullptr},
        {"against the wall from outside", "steps\t120\t145\t122\t147\t3\n",
         "試験の城: the steps at 120,145 start outside the walls: the attacker would climb them"},
        {"in the open, leading nowhere", "steps\t120\t120\t122\t122\t1\n",
         "試験の城: the steps at 120,120 do not lead up onto a wall top"},
        {"built over by the fort", "steps\t106\t99\t108\t101\t1\n", "試験の城: the steps at 106,99 are built over"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        BattleMapSource source;
        std::string error;
        ASSERT_TRUE(ParseBattleMapSource(std::string(kCastle) + c.steps, "castle.map", source, error)) << error;
        auto layout = std::make_unique<BattleMapLayout>();
        PaintBattleMap(source, *layout);
        error.clear();
        EXPECT_EQ(CheckStepFlights(*layout, error), c.error == nullptr);
        EXPECT_EQ(error, c.error != nullptr ? c.error : "");
    }
    // The accepted flight up onto the south wall (its inner row y 143): levels 1, 2, 3 toward it, the
    // heights of the ground following them.
    BattleMapSource source;
    std::string error;
    ASSERT_TRUE(ParseBattleMapSource(std::string(kCastle) + kCases[0].steps, "castle.map", source, error));
    auto layout = std::make_unique<BattleMapLayout>();
    PaintBattleMap(source, *layout);
    for (int x = 120; x <= 122; ++x) {
        EXPECT_EQ(GetTerrainClass(layout->types[x][140]).level, 1);
        EXPECT_EQ(GetTerrainClass(layout->types[x][141]).level, 2);
        EXPECT_EQ(GetTerrainClass(layout->types[x][142]).level, 3);
        EXPECT_EQ(GetTerrainClass(layout->types[x][143]).level, 4) << "the wall top beside the top step";
    }
    EXPECT_EQ(layout->heights[121][141], 20);
    EXPECT_EQ(layout->heights[121][142], 30);
    // Bad flights name their line: not three deep, too wide, a way up that is no direction.
    for (const char* bad : {"steps 120 139 122 140 2\n", "steps 110 139 122 141 2\n", "steps 120 139 122 141 4\n"}) {
        EXPECT_FALSE(ParseBattleMapSource(std::string(kCastle) + bad, "castle.map", source, error)) << bad;
        EXPECT_EQ(error.rfind("castle.map:7: steps:", 0), 0u) << error;
    }
}

TEST(BattleMapSourceTest, BadSourcesNameTheirLine)
{
    BattleMapSource source;
    std::string error;
    EXPECT_FALSE(ParseBattleMapSource("hq\t10\t10\n", "a.map", source, error));
    EXPECT_EQ(error, "a.map:1: headquarters outside the field");
    EXPECT_FALSE(ParseBattleMapSource("hq 100 100\nhq 120 120\nrect 40 70 70 80 80\n", "b.map", source, error));
    EXPECT_EQ(error, "b.map:3: terrain types are 0..31");
    EXPECT_FALSE(ParseBattleMapSource("hq 100 100\nhq 120 120\nmoat 1 2\n", "c.map", source, error));
    EXPECT_EQ(error, "c.map:3: unknown or malformed line 'moat'");
    EXPECT_FALSE(ParseBattleMapSource("hq 100 100\n", "d.map", source, error));
    EXPECT_TRUE(ParseBattleMapSource("hq 100 100\nhq 120 120 # comment\n", "e.map", source, error));
}

} // namespace
} // namespace qvtool
