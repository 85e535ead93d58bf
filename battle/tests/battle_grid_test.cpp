/*
 * Tests the battle grid built from a painted map: how terrain becomes cell flags, which cells
 * block, slow or cost a unit, and what the grid data adds in regions, distances, zones and gate
 * masks. A test usually places its gates and headquarters in the manager, paints terrain, calls
 * Build and then questions single cells. Most rules apply only when their route option bit is
 * passed. Gate damage and occupancy can change after the build, and some of their effects reach
 * the cells only through UpdateSealedCells or SpreadOccupancy.
 */
#include "battle/sim/map/battle_grid.h"

#include <memory>

#include <gtest/gtest.h>

#include "battle/sim/map/battle_map_format.h"
#include "battle/sim/map/map_object_port.h"
#include "battle/sim/map/map_objects.h"
#include "battle/sim/map/obj_manager.h"
#include "battle/tests/map_fixture.h"

namespace {

// The installed manager, the map object facts and the port are shared by the whole process, so
// SetUp starts them afresh and TearDown takes the manager out again. The gates and headquarters
// belong to the fixture; the manager is given only their addresses.
class BattleGridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetMapObjectFacts();
        SetMapObjectPort(nullptr);
        m_manager = std::make_unique<CBtlObjManager>();
        InstallBtlObjManager(m_manager.get());
    }
    void TearDown() override
    {
        // Runs while the fixture's gates and headquarters still exist, since members are destroyed
        // after TearDown.
        m_manager->DeleteObjects();
        InstallBtlObjManager(nullptr);
    }

    // A gate object on world cell (x, y) in gate slot i, side 1.
    CBtlObjDoor& AddGate(int i, int gridX, int gridY)
    {
        // Grid index 0 is world cell 64, so grid cell 30 is placed at world cell 94.
        m_gates[i].Place({gridX + 64, gridY + 64});
        m_gates[i].SetDefenderSide();
        m_gates[i].m_durability = 100;
        m_gates[i].m_index = i;
        m_manager->m_gates[i] = &m_gates[i];
        // The count only rises: filling slot 1 makes it 2, even when slot 0 was never filled.
        m_manager->m_gateCount = i + 1 > m_manager->m_gateCount ? i + 1 : m_manager->m_gateCount;
        return m_gates[i];
    }

    MapFixture m_map;
    std::unique_ptr<CBtlObjManager> m_manager;
    CBtlObjDoor m_gates[4];
    CBtlObjHeadQuarters m_hq[2];
};

// Each terrain type is painted on a cell of its own, four cells from the next, and read back with
// the flags, kind and level it should give. Both loops walk x in the same steps, which ties a case
// to its cell.
TEST_F(BattleGridTest, TerrainTypesClassifyByTheTable)
{
    struct Case {
        int type;
        uint32_t flags; // besides the check zone
        int kind, level;
    };
    constexpr Case kCases[] = {
        {0, kCellImpassable | kCellBlocksLines | kCellSealed, 0, 0},
        {4, 0, 0, 0},
        {8, kCellImpassable | kCellSealed, 0, 0},
        {9, kCellWall | kCellRaised, 2, 4},
        {10, kCellCostly, 0, 0},
        {13, kCellWall | kCellGroup10000 | kCellRaised, 1, 3},
        {18, kCellClimb | kCellRampHead, 0, 0},
        {20, kCellClimb | kCellRampFoot, 0, 0},
        {25, kCellClimb | kCellImpassable | kCellSealed, 0, 0},
        {28, 0, 0, 3},
        {31, kCellCostly | kCellWall | kCellRaised, 2, 4},
    };
    int x = 4;
    for (const Case& c : kCases) {
        m_map.Paint(x, 10, c.type);
        x += 4;
    }
    ASSERT_TRUE(m_map.Build());
    x = 4;
    for (const Case& c : kCases) {
        const GridCell& cell = m_map.Cell(x, 10);
        // These three flags depend on the neighbouring cells and not on the cell's own type, so
        // they are masked out before comparing.
        EXPECT_EQ(cell.flags & ~(kCellCheckZone | kCellBesideRampFoot | kCellBesideRampHead), c.flags) << c.type;
        EXPECT_EQ(cell.kind, c.kind) << c.type;
        EXPECT_EQ(cell.level, c.level) << c.type;
        EXPECT_EQ(cell.owner, kOwnerNone) << c.type;
        x += 4;
    }
}

TEST_F(BattleGridTest, PlainCellsPassForEveryUnitAndOptionSet)
{
    ASSERT_TRUE(m_map.Build());
    TestUnit unit;
    const GridCell& cell = m_map.Cell(50, 50);
    EXPECT_EQ(cell.flags, 0u);
    // With no flag on the cell, none of these option sets has anything to act on, whichever side
    // moves and also without a unit.
    for (uint32_t options : {0u, 0x1140u, 0x11c0u, 0x140u, 0x15cu, 0x840u, 0x1fdfdu & ~0x202u}) {
        for (int side = 0; side < 2; ++side) {
            unit.side = side;
            EXPECT_EQ(IsCellBlocked(&unit, cell, options, 3), 0) << std::hex << options;
            EXPECT_EQ(IsCellBlocked(nullptr, cell, options, 3), 0) << std::hex << options;
        }
    }
}

// The last argument of IsCellBlocked is the level the unit comes from. With kRouteHeightTest a
// cell more than one level above it is refused; a step of exactly one passes.
TEST_F(BattleGridTest, HeightTestOnlyInsideCheckZones)
{
    m_map.Paint(20, 20, 28); // level 3 beside level 0: a step above 1 makes the check zone
    m_map.Paint(40, 40, 29); // level 2 beside level 0: a step of 2 as well
    ASSERT_TRUE(m_map.Build());
    TestUnit unit;
    EXPECT_NE(m_map.Cell(20, 20).flags & kCellCheckZone, 0u);
    EXPECT_EQ(IsCellBlocked(&unit, m_map.Cell(20, 20), kRouteHeightTest, 1), 1); // 3 > 1 + 1
    EXPECT_EQ(IsCellBlocked(&unit, m_map.Cell(40, 40), kRouteHeightTest, 1), 0); // 2 = 1 + 1
    // Same cell and level as the refused case above, but without the option no height is compared.
    EXPECT_EQ(IsCellBlocked(&unit, m_map.Cell(20, 20), 0, 1), 0);
}

TEST_F(BattleGridTest, HeadquartersCellsRefuseTheOtherSide)
{
    m_hq[0].Place({64 + 10, 64 + 10});
    m_hq[1].Place({64 + 100, 64 + 100});
    // The manager has to know both headquarters before Build, after which the painted cells are
    // expected to carry their owner.
    m_manager->m_headquarters[0] = &m_hq[0];
    m_manager->m_headquarters[1] = &m_hq[1];
    m_map.PaintRect(10, 10, 17, 17, 1);
    m_map.PaintRect(100, 100, 107, 107, 2);
    ASSERT_TRUE(m_map.Build());
    TestUnit own, other;
    own.side = 0;
    other.side = 1;
    // PaintRect includes both corners, so this walks the full 8 x 8 block. Its inner cells are
    // expected in the check zone too, although they are level with their neighbours.
    for (int x = 10; x <= 17; ++x) {
        for (int y = 10; y <= 17; ++y) {
            const GridCell& cell = m_map.Cell(x, y);
            ASSERT_EQ(cell.owner, 0);
            ASSERT_NE(cell.flags & kCellCheckZone, 0u) << x << "," << y;
            EXPECT_EQ(IsCellBlocked(&own, cell, kRouteUnitMove, 0), 0);
            EXPECT_EQ(IsCellBlocked(&other, cell, kRouteUnitMove, 0), 1);
        }
    }
    EXPECT_NE(m_map.Cell(104, 104).flags & kCellHeadquarters1, 0u);
    // No option is passed here: the other side is refused on headquarters cells even with options
    // 0.
    EXPECT_EQ(IsCellBlocked(&own, m_map.Cell(104, 104), 0, 0), 1);
    EXPECT_EQ(IsCellBlocked(&other, m_map.Cell(104, 104), 0, 0), 0);
}

TEST_F(BattleGridTest, GateCellsPassTheirSideAndEveryoneOnceBroken)
{
    CBtlObjDoor& gate = AddGate(0, 30, 30);
    m_map.PaintRect(30, 30, 31, 31, 11);
    m_map.Paint(60, 60, 11); // a gate cell no gate object covers
    ASSERT_TRUE(m_map.Build());
    TestUnit defender, attacker;
    defender.side = 1;
    attacker.side = 0;
    // For gate cells the owner is the gate's slot in the manager, here 0, and not a side.
    const GridCell& cell = m_map.Cell(30, 31);
    EXPECT_EQ(cell.owner, 0);
    EXPECT_EQ(IsCellBlocked(&defender, cell, kRouteGateTest, 0), 0);
    EXPECT_EQ(IsCellBlocked(&attacker, cell, kRouteGateTest, 0), 1);
    EXPECT_EQ(IsCellBlocked(nullptr, cell, kRouteGateTest, 0), 1); // no unit counts as side 0
    // One closed gate can block, slow or cost, depending on the option the caller passes, so a
    // route search can choose how strongly to avoid it.
    EXPECT_EQ(IsSlowCell(&attacker, cell, kRouteClosedGateSlow), 1);
    EXPECT_EQ(IsCostlyCell(&attacker, cell, kRouteClosedGateCostly), 1);
    // Gate terrain without a gate object has nothing to close it, so the attacker passes.
    EXPECT_EQ(IsCellBlocked(&attacker, m_map.Cell(60, 60), kRouteGateTest, 0), 0);
    // There is no rebuild in between: the gate's durability is read at the time of the question,
    // so a broken gate opens at once.
    gate.m_durability = 0;
    EXPECT_EQ(IsCellBlocked(&attacker, cell, kRouteGateTest, 0), 0);
    EXPECT_EQ(IsCostlyCell(&attacker, cell, kRouteClosedGateCostly), 0);
}

TEST_F(BattleGridTest, WallsRampsAndClimbingByUnit)
{
    m_map.Paint(20, 20, 9);  // wall
    m_map.Paint(40, 40, 20); // ramp foot
    ASSERT_TRUE(m_map.Build());
    TestUnit unit;
    for (int kind : {0, 1, 2, 3, 4, 5}) {
        unit.kind = kind;
        // Kinds 1, 3 and 4 cannot enter a wall cell; 0, 2 and 5 can. The level passed is 4, the
        // wall's own, so height plays no part.
        const int walled = kind == 1 || kind == 3 || kind == 4;
        EXPECT_EQ(IsCellBlocked(&unit, m_map.Cell(20, 20), 0, 4), walled) << kind;
    }
    unit.kind = 0;
    // kRouteNoClimb refuses the ramp outright, while kRouteClimbNeedsProperty lets a unit with
    // kGridUnitClimbing through.
    EXPECT_EQ(IsCellBlocked(&unit, m_map.Cell(40, 40), kRouteNoClimb, 0), 1);
    EXPECT_EQ(IsCellBlocked(&unit, m_map.Cell(40, 40), kRouteClimbNeedsProperty, 0), 1);
    unit.properties = kGridUnitClimbing;
    EXPECT_EQ(IsCellBlocked(&unit, m_map.Cell(40, 40), kRouteClimbNeedsProperty, 0), 0);
    // The mark goes to the cells around a ramp foot, diagonals included, and not to the foot
    // itself.
    EXPECT_NE(m_map.Cell(41, 41).flags & kCellBesideRampFoot, 0u);
    EXPECT_EQ(m_map.Cell(40, 40).flags & kCellBesideRampFoot, 0u);
}

TEST_F(BattleGridTest, OccupancySpreadsOnTheSameLevelAndEnemyOptionsBlock)
{
    m_map.Paint(22, 20, 28); // level 3 inside the 5 x 5 block
    ASSERT_TRUE(m_map.Build());
    // A unit is one bit in an occupancy word, chosen by its index. Marking touches only the given
    // cell; the surroundings are filled in by SpreadOccupancy.
    MarkCellOccupancy(m_map.Cell(20, 20), 0, 17); // unit 17, side 1
    MarkCellOccupancy(m_map.Cell(1, 1), 1, 18);   // a border cell is never a source
    SpreadOccupancy();
    // Word 2 holds the units nearby: from (20, 20) the mark reaches x and y 18 to 22 on cells of
    // the same level. Word 3 holds only those on the cell itself, as the checks of (20, 20) and
    // (21, 20) show.
    EXPECT_EQ(TestCellOccupancy(m_map.Cell(18, 18), 2, 17), 1);
    EXPECT_EQ(TestCellOccupancy(m_map.Cell(22, 22), 2, 17), 1);
    EXPECT_EQ(TestCellOccupancy(m_map.Cell(22, 20), 2, 17), 0); // other level
    EXPECT_EQ(TestCellOccupancy(m_map.Cell(23, 20), 2, 17), 0); // outside the block
    EXPECT_EQ(TestCellOccupancy(m_map.Cell(20, 20), 3, 17), 1);
    EXPECT_EQ(TestCellOccupancy(m_map.Cell(21, 20), 3, 17), 0);
    EXPECT_EQ(m_map.Cell(2, 2).occupancy->words[2], 0u);
    EXPECT_EQ(TestCellSideOccupancy(m_map.Cell(19, 19), 2, 1), 1);
    EXPECT_EQ(TestCellSideOccupancy(m_map.Cell(19, 19), 2, 0), 0);
    // Unit 17 asks about its own mark and must not count itself; unit 16 of the same side does see
    // it.
    EXPECT_EQ(TestOtherOwnUnit(1, m_map.Cell(19, 19), 17), 0);
    EXPECT_EQ(TestOtherOwnUnit(1, m_map.Cell(19, 19), 16), 1);

    // The enemy options read the opposite side's units, so they can block and slow.
    TestUnit enemy, friendOfIt;
    enemy.side = 0;
    enemy.index = 2;
    friendOfIt.side = 1;
    friendOfIt.index = 16;
    EXPECT_EQ(IsCellBlocked(&enemy, m_map.Cell(20, 20), kRouteEnemyHereBlocks, 0), 1);
    EXPECT_EQ(IsCellBlocked(&enemy, m_map.Cell(19, 19), kRouteEnemyHereBlocks, 0), 0);
    EXPECT_EQ(IsCellBlocked(&friendOfIt, m_map.Cell(20, 20), kRouteEnemyHereBlocks, 0), 0);
    EXPECT_EQ(IsSlowCell(&enemy, m_map.Cell(19, 19), kRouteEnemyNearSlow), 1);
    EXPECT_EQ(IsSlowCell(&friendOfIt, m_map.Cell(19, 19), kRouteEnemyNearSlow), 0);
    // kRouteSlowBlocks turns a cell that would only slow the unit into one that blocks it.
    EXPECT_EQ(IsCellBlocked(&enemy, m_map.Cell(19, 19), kRouteEnemyNearSlow | kRouteSlowBlocks, 0), 1);

    // Target and own-side options.
    enemy.targetMask = 1u << 17;
    EXPECT_EQ(IsSlowCell(&enemy, m_map.Cell(19, 19), kRouteTargetNearSlow), 1);
    EXPECT_EQ(IsSlowCell(&friendOfIt, m_map.Cell(19, 19), kRouteOwnNearSlow), 1);
    friendOfIt.targetMask = 1u << 17;
    // A unit of its own side that is also its target no longer counts for the own-side option;
    // only the target option slows the unit then.
    EXPECT_EQ(IsSlowCell(&friendOfIt, m_map.Cell(19, 19), kRouteOwnNearSlow), 0);
    EXPECT_EQ(IsSlowCell(&friendOfIt, m_map.Cell(19, 19), kRouteOwnNearSlow | kRouteTargetNearSlow), 1);

    // Both the marks and the words spread from them are wiped.
    ClearOccupancy();
    EXPECT_EQ(m_map.Cell(20, 20).occupancy->words[0], 0u);
    EXPECT_EQ(m_map.Cell(19, 19).occupancy->words[2], 0u);
}

// Grid data with every cell in region (x / 4, y / 4), zone bytes and gate masks as given.
std::vector<uint8_t> GridData(uint8_t zoneAll, uint16_t maskAll)
{
    // The sections follow one another without gaps: region words, two region bytes for each cell,
    // the 1024 x 1024 distances, one zone byte for each cell and a 16-bit gate mask for each cell.
    // Each pointer below is the previous one plus that section's size. Cells are indexed x x 128 +
    // y.
    std::vector<uint8_t> data(kGridDataSize, 0);
    uint8_t* regions = data.data() + kGridRegionWordsSize;
    for (int x = 0; x < 128; ++x) {
        for (int y = 0; y < 128; ++y) {
            regions[2 * (x * 128 + y)] = uint8_t(x / 4);
            regions[2 * (x * 128 + y) + 1] = uint8_t(y / 4);
        }
    }
    uint8_t* distances = regions + kGridCellRegionsSize;
    for (int p = 0; p < 1024; ++p) {
        for (int q = 0; q < 1024; ++q) {
            // Region numbers split into row (p / 32) and column (p % 32), and the distance is the
            // sum of both differences. Regions 0 and 65 are 2 rows and 1 column apart, which gives
            // 3; the largest value, 31 + 31 = 62, fits a byte.
            const int dr = p / 32 - q / 32, dc = p % 32 - q % 32;
            distances[p * 1024 + q] = uint8_t((dr < 0 ? -dr : dr) + (dc < 0 ? -dc : dc));
        }
    }
    uint8_t* zones = distances + kGridRegionDistancesSize;
    for (int i = 0; i < 16'384; ++i) {
        zones[i] = zoneAll;
    }
    uint8_t* masks = zones + kGridZonesSize;
    for (int i = 0; i < 16'384; ++i) {
        masks[2 * i] = uint8_t(maskAll);
        masks[2 * i + 1] = uint8_t(maskAll >> 8);
    }
    for (int r = 0; r < 1024; ++r) {
        data[2 * r] = uint8_t((r % 32) * 4); // x index of the representative cell
        // For region 5 the high byte 0x80 sets bit 15 of the little-endian word, which marks a
        // region without a representative cell.
        data[2 * r + 1] = r == 5 ? 0x80 : uint8_t((r / 32) * 4);
    }
    return data;
}

TEST_F(BattleGridTest, RegionsAndDistancesComeFromTheGridData)
{
    ASSERT_TRUE(m_map.Build(GridData(1, 0)));
    EXPECT_EQ(RegionDistanceRaw({0, 0}, {8, 4}), 3); // regions (0, 0) and (2, 1)
    EXPECT_EQ(RegionDistance({0, 0}, {8, 4}), 3 * 61'440);
    EXPECT_EQ(RegionDistanceAt(MapFixture::Centre(0, 0), MapFixture::Centre(127, 127)), 62 * 61'440);
    EXPECT_EQ(m_map.Grid().regionCells[1], &m_map.Cell(4, 0));
    EXPECT_EQ(m_map.Grid().regionCells[5], nullptr); // bit 15 set: no cell
}

TEST_F(BattleGridTest, BadGridDataFailsTheBuild)
{
    std::vector<uint8_t> data = GridData(0, 0);
    // Regions form 32 rows numbered 0 to 31, so 32 is the first bad value. The build must answer 0
    // and leave no path node pool behind.
    data[kGridRegionWordsSize + 2 * 500] = 32; // a region row past the table
    EXPECT_EQ(m_map.Build(data), 0);
    EXPECT_EQ(m_map.Grid().pathNodePool, nullptr);
    // Data one byte short is refused as well.
    EXPECT_EQ(m_map.Build(std::vector<uint8_t>(kGridDataSize - 1, 0)), 0);
    EXPECT_EQ(BuildBattleGridFrom(nullptr, data.data(), uint32_t(data.size())), 0);
}

TEST_F(BattleGridTest, BrokenGatesSealCellsByTheirPattern)
{
    CBtlObjDoor& gate0 = AddGate(0, 10, 10);
    CBtlObjDoor& gate1 = AddGate(1, 20, 20);
    std::vector<uint8_t> data = GridData(0, 0);
    uint8_t* masks = data.data() + kGridDataSize - kGridGateMasksSize;
    // The broken gates form a number, gate i adding 1 << i, and that number picks the bit of the
    // mask. Gate 1 alone gives 2, so bit 2; gates 0 and 1 together give 3, so bit 3.
    masks[2 * (50 * 128 + 50)] = 1 << 2; // sealed once gate 1 alone is broken
    masks[2 * (60 * 128 + 60)] = 1 << 3; // sealed once gates 0 and 1 are broken
    ASSERT_TRUE(m_map.Build(data));
    EXPECT_EQ(m_map.Cell(50, 50).flags & kCellSealed, 0u);
    gate1.m_durability = 0;
    // The sealed flags are stored in the cells, so they have to be worked out again after a gate
    // breaks.
    UpdateSealedCells(m_map.Grid());
    EXPECT_NE(m_map.Cell(50, 50).flags & kCellSealed, 0u);
    EXPECT_EQ(m_map.Cell(60, 60).flags & kCellSealed, 0u);
    gate0.m_durability = 0;
    UpdateSealedCells(m_map.Grid());
    EXPECT_NE(m_map.Cell(60, 60).flags & kCellSealed, 0u);
}

TEST_F(BattleGridTest, ZoneSubsetIsStrict)
{
    std::vector<uint8_t> data = GridData(1, 0);
    // Zones are bits of one byte: 3 puts cell (30, 30) in zones 0 and 1, while the other cells
    // have only zone 0.
    data[kGridRegionWordsSize + kGridCellRegionsSize + kGridRegionDistancesSize + 30 * 128 + 30] = 3;
    ASSERT_TRUE(m_map.Build(data));
    // The answer is 1 when the second point's zones lie strictly within the first's, so swapping
    // the points or comparing equal zones gives 0.
    EXPECT_EQ(IsZoneSubset(MapFixture::Centre(30, 30), MapFixture::Centre(0, 0)), 1); // {0} inside {0, 1}
    EXPECT_EQ(IsZoneSubset(MapFixture::Centre(0, 0), MapFixture::Centre(30, 30)), 0);
    EXPECT_EQ(IsZoneSubset(MapFixture::Centre(0, 0), MapFixture::Centre(5, 5)), 0); // same zone
}

} // namespace
