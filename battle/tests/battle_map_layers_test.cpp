/*
 * Tests that the battle map's lookup layers (projection, terrain, depth, screen-to-world, grid
 * data) accept well-formed files, refuse malformed ones and answer position queries with exact
 * numbers. Layers are filled either through their setters, one entry at a time, or by parsing byte
 * buffers built here. The tables are reached through free functions, so they outlive a test; the
 * fixture resets them before and after each of its cases. Tests that set the view's mapIndex put
 * it back to -1 themselves.
 */
#include "battle/sim/map/battle_map_layers.h"

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "battle/sim/map/battle_map_format.h"
#include "battle/sim/map/battle_map_view.h"
#include "battle/sim/map/map_indices.h"
#include "battle/sim/map/screen_place.h"
#include "battle/tests/map_fixture.h"
#include "host/bytes.h"

namespace {

// Appends low byte first whatever the host's byte order: 257 goes out as 01 01 00 00.
void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) {
        out.push_back(uint8_t(v >> (8 * i)));
    }
}

// Builds a complete terrain file: magic, four-character version tag, a 257 x 257 height block,
// then a 258 x 256 entry block, each led by its two dimensions. The tag must have at least four
// characters, because they are read without a length check. Every entry gets the same type, so a
// test can alter single cells against an even background.
std::vector<uint8_t> TerrainFile(const char* tag, int type)
{
    std::vector<uint8_t> out = {'Q', 'V', 'U', 'T', uint8_t(tag[0]), uint8_t(tag[1]), uint8_t(tag[2]), uint8_t(tag[3])};
    Put32(out, 257);
    Put32(out, 257);
    for (int i = 0; i < 257 * 257; ++i) {
        Put32(out, uint32_t(i % 7));
    }
    Put32(out, 258);
    Put32(out, 256);
    for (int i = 0; i < 258 * 256; ++i) {
        // Shifting by 16 puts the type in the third byte of the little-endian entry and leaves the
        // others zero.
        Put32(out, uint32_t(type) << 16);
    }
    return out;
}

// Only level 0 at zoom 0 gets a projection here; a test that reads other levels has to fill them
// first. The y division is integral, so row 41 lands at 430, not 430.5, and the expected values
// below rely on that.
class MapLayersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetMapLayers();
        // A flat, even projection: corner (x, y) at picture (12x, 10.5y) on level 0.
        for (int x = 0; x <= 256; ++x) {
            for (int y = 0; y <= 256; ++y) {
                SetProjectionPoint(0, 0, x, y, {x * 12, y * 21 / 2});
            }
        }
    }
    void TearDown() override { ResetMapLayers(); }
};

TEST_F(MapLayersTest, CornersMapExactlyAndEdgesToTheMean)
{
    // A cell is 50 world units wide, so this is corner (100, 40): x 100 * 12 = 1200, y 40 * 21 / 2
    // = 420.
    EXPECT_EQ(WorldToPicture(0, 0, 100 * 50, 40 * 50), (PicturePoint{1200, 420}));
    // Middle of the edge from (100, 41) to (101, 41): x halfway 1206; y on the corner row.
    EXPECT_EQ(WorldToPicture(0, 0, 100 * 50 + 25, 41 * 50), (PicturePoint{1206, 430}));
    // The edge now runs from 1200 to 1213, whose mean is 1206.5.
    SetProjectionPoint(0, 0, 101, 41, {1213, 430}); // an odd step: the half rounds up
    EXPECT_EQ(WorldToPicture(0, 0, 100 * 50 + 25, 41 * 50).x, 1207);
    // Clamped before the cell is taken.
    EXPECT_EQ(WorldToPicture(0, 0, -400, -9), WorldToPicture(0, 0, 0, 0));
    // 12'800 is 256 * 50, the last corner; anything beyond it must give the same point.
    EXPECT_EQ(WorldToPicture(0, 0, 99'999, 12'800), WorldToPicture(0, 0, 12'800, 12'800));
}

// A place asked for on the cell's own level stands on the level its terrain gives it: an effect on a
// wall or a hill is drawn up there, not at the foot (nor on the walls' level over plain ground).
TEST_F(MapLayersTest, TheCellsOwnLevelIsTheKindOfTheTerrainThere)
{
    MapFixture map;
    map.Paint(10, 10, 9);  // wall: kind 2
    map.Paint(20, 20, 14); // hill: kind 1
    ASSERT_EQ(map.Build(), 1);
    // Each level is lifted 40 pixels above the one below, so the y of a result tells which level
    // was used. With equal levels a wrong choice would go unnoticed.
    for (int level = 0; level < kProjectionLevels; ++level) {
        for (int x = 0; x <= 256; ++x) {
            for (int y = 0; y <= 256; ++y) {
                SetProjectionPoint(level, 0, x, y, {x * 12, y * 21 / 2 - 40 * level});
            }
        }
    }
    struct Case {
        int cellX, cellY, kind;
    };
    for (const Case c : {Case{10, 10, 2}, Case{20, 20, 1}, Case{30, 30, 0}}) {
        const BattlePoint p = MapFixture::Centre(c.cellX, c.cellY);
        ASSERT_EQ(GetCellKindAt(PosToWorldCell(p)), c.kind);
        const ScreenPlace onItsLevel = BattlePosToScreenOnLevel(p, c.kind);
        EXPECT_EQ(BattlePosToScreen(p).point.y, onItsLevel.point.y);
        // Both values ask for the cell's own level and must match naming that level outright, in
        // depth as well as position.
        for (const int own : {kOwnCellLevel, -1}) {
            const ScreenPlace placed = BattlePosToScreenOnLevel(p, own);
            EXPECT_EQ(placed.point.x, onItsLevel.point.x) << c.kind << " " << own;
            EXPECT_EQ(placed.point.y, onItsLevel.point.y) << c.kind << " " << own;
            EXPECT_EQ(placed.depth, onItsLevel.depth) << c.kind << " " << own;
        }
    }
    const BattlePoint wall = MapFixture::Centre(10, 10);
    // Picture y grows downwards, so the foot has the larger y: two levels of 40 pixels make 80.
    EXPECT_EQ(BattlePosToScreenOnLevel(wall, 0).point.y - BattlePosToScreenOnLevel(wall, 2).point.y, 80);
}

TEST_F(MapLayersTest, BothDiagonalsGiveTheSamePlane)
{
    // The flag picks which diagonal splits the cell into triangles. Corner x depends only on the
    // column here, so either split must give the same x. The + 25 before dividing by 50 rounds to
    // nearest: fx = 49 gives 60613 / 50 = 1212 for an exact 1211.76.
    for (int flags : {0, int(kTerrainFlagOtherDiagonal)}) {
        SetTerrainEntry(100, 40, 4, flags);
        for (int fx : {0, 10, 30, 49}) {
            for (int fy : {0, 20, 49}) {
                const PicturePoint p = WorldToPicture(0, 0, 5000 + fx, 2000 + fy);
                EXPECT_EQ(p.x, (1200 * 50 + 12 * fx + 25) / 50) << flags << " " << fx << "," << fy;
            }
        }
    }
}

TEST_F(MapLayersTest, PictureToWorldReadsTheLookupAndClampsOffPicture)
{
    GetBattleMapView().mapIndex = 0;
    // One lookup entry covers 8 x 8 pixels of the zoom 0 picture, so entry (10, 20) answers for
    // pixel (80, 160). Entry (383, 335) is the last one, where points off the picture end up.
    SetScreenToWorldEntry(10, 20, 5000, 6000);
    SetScreenToWorldEntry(383, 335, 7, 8);
    EXPECT_EQ(PictureToWorld({80, 160}, 0), (BattlePoint{5000, 6000}));
    EXPECT_EQ(PictureToWorld({50, 100}, 1), (BattlePoint{5000, 6000})); // 50 x 3072 / 1920 = 80
    EXPECT_EQ(PictureToWorld({99'999, 99'999}, 0), (BattlePoint{7, 8}));
    GetBattleMapView().mapIndex = -1;
}

TEST_F(MapLayersTest, TerrainFilesLoadAndOldTypesConvert)
{
    std::vector<uint8_t> file = TerrainFile("1002", 16);
    ASSERT_TRUE(ParseTerrainLayer(file.data(), uint32_t(file.size())));
    EXPECT_EQ(GetTerrainType(100, 100), 11); // an old gate type becomes a gate cell
    // Heights repeat every 7 values with the second index running fastest: (0, 5) is value 5,
    // while swapped indices would read value 1285 and give 4.
    EXPECT_EQ(GetTerrainHeight(0, 5), 5);
    // The same entries under the newer tag must come through unconverted.
    file = TerrainFile("2002", 16);
    ASSERT_TRUE(ParseTerrainLayer(file.data(), uint32_t(file.size())));
    EXPECT_EQ(GetTerrainType(100, 100), 16);

    // Every old type: cell (type, 3) holds it; 18 and above stay as they are.
    constexpr int kNew[20] = {4, 8, 4, 6, 6, 4, 0, 0, 7, 8, 7, 8, 16, 7, 16, 19, 11, 8, 18, 19};
    for (const char* tag : {"1002", "2002"}) {
        file = TerrainFile(tag, 0);
        for (int type = 0; type < 20; ++type) {
            // The first index strides 256 entries of 4 bytes: type 5 goes into the entry at 4 * (5
            // * 256 + 3) = 5132 bytes past the start of the block.
            file[kTerrainEntriesOffset + 4 * (type * 256 + 3) + kTerrainTypeByte] = uint8_t(type);
        }
        ASSERT_TRUE(ParseTerrainLayer(file.data(), uint32_t(file.size())));
        for (int type = 0; type < 20; ++type) {
            EXPECT_EQ(GetTerrainType(type, 3), tag[0] == '1' ? kNew[type] : type) << tag << " type " << type;
        }
    }

    // An old file that covers only part of the field: what it holds converts, the rest stays closed.
    file = TerrainFile("1002", 0);
    host::WriteLE32(file.data() + kTerrainRowsOffset, 10);
    // The buffer is cut to match the smaller row count. Row 5 is in the file and row 100 is not.
    // Conversion has to stop at the rows read, or the zeros beyond them would turn into type 4,
    // plain ground.
    file.resize(kTerrainEntriesOffset + 4 * 10 * 256);
    ASSERT_TRUE(ParseTerrainLayer(file.data(), uint32_t(file.size())));
    EXPECT_EQ(GetTerrainType(5, 100), 4); // old 0 is plain ground
    EXPECT_EQ(GetTerrainType(100, 100), 0);
}

TEST_F(MapLayersTest, BadLayerFilesAreRefused)
{
    std::vector<uint8_t> file = TerrainFile("2002", 4);
    EXPECT_EQ(ParseTerrainLayer(file.data(), uint32_t(file.size() - 1)), 0); // short
    std::vector<uint8_t> tagged = file;
    tagged[4] = '3';
    EXPECT_EQ(ParseTerrainLayer(tagged.data(), uint32_t(tagged.size())), 0);
    std::vector<uint8_t> big = file;
    host::WriteLE32(big.data() + kTerrainRowsOffset, 100'000); // rows x columns past the layer
    EXPECT_EQ(ParseTerrainLayer(big.data(), uint32_t(big.size())), 0);
    std::vector<uint8_t> heights = file;
    // 0x10000 * 0x10000 is 2^32, which wraps to 0 in 32 bits; a size check done in that width
    // would find the file long enough.
    host::WriteLE32(heights.data() + 8, 0x10000);
    host::WriteLE32(heights.data() + 12, 0x10000); // a x b overflows 32 bits
    EXPECT_EQ(ParseTerrainLayer(heights.data(), uint32_t(heights.size())), 0);

    std::vector<uint8_t> projection;
    Put32(projection, 300);
    Put32(projection, 300);
    // All 300 x 300 points are present, so the refusal comes from the dimensions, not from a short
    // buffer.
    projection.resize(8 + 8 * 300 * 300);
    EXPECT_EQ(ParseProjectionLevel(0, projection.data(), uint32_t(projection.size())), 0);
    EXPECT_EQ(ParseProjectionLevel(3, projection.data(), uint32_t(projection.size())), 0);
    EXPECT_EQ(ParseDepthLayer(projection.data(), 100), 0);
    std::vector<uint8_t> lookup(kLookupSize, 0);
    EXPECT_EQ(ParseScreenToWorld(lookup.data(), uint32_t(lookup.size())), 0); // no magic
    // Size and contents stay the same apart from these four bytes, so the magic alone turns
    // refusal into acceptance.
    std::memcpy(lookup.data(), kBattleDataMagic, 4);
    EXPECT_EQ(ParseScreenToWorld(lookup.data(), uint32_t(lookup.size() - 1)), 0); // short
    EXPECT_EQ(ParseScreenToWorld(lookup.data(), uint32_t(lookup.size())), 1);
    std::vector<uint8_t> level;
    Put32(level, 257);
    Put32(level, 257);
    level.resize(8 + 8 * 257 * 257);
    EXPECT_EQ(ParseProjectionLevel(1, level.data(), uint32_t(level.size() - 1)), 0); // n x k points not all there
    EXPECT_EQ(ParseProjectionLevel(1, level.data(), uint32_t(level.size())), 1);
    std::vector<uint8_t> depth(kDepthLayerSize, 0);
    EXPECT_EQ(ParseDepthLayer(depth.data(), uint32_t(depth.size() - 1)), 0);
    EXPECT_EQ(ParseDepthLayer(depth.data(), uint32_t(depth.size())), 1);
}

TEST_F(MapLayersTest, DepthInterpolatesOverTheSameTriangles)
{
    // Depth rises from 1000 to 2000 along x and is constant along y. Halfway across the cell is
    // therefore 1500 at any y, whichever triangle the point falls in.
    SetDepthCell(40, 100, 1000); // row = y
    SetDepthCell(40, 101, 2000);
    SetDepthCell(41, 100, 1000);
    SetDepthCell(41, 101, 2000);
    EXPECT_EQ(DepthAtWorld({100 * 50, 40 * 50}, 0, 0), 1000);
    EXPECT_EQ(DepthAtWorld({100 * 50 + 25, 40 * 50 + 10}, 0, 0), 1500);
    // Battle positions are 1024 times finer than world units: a cell is 51'200 wide, so 25'600 is
    // again its middle.
    EXPECT_EQ(DepthAtPos({100 * 51'200 + 25'600, 40 * 51'200}), 1500);
    EXPECT_EQ(GetDepthCell(300, 300), GetDepthCell(255, 255));
}

TEST_F(MapLayersTest, ZoomSwitchKeepsTheCentre)
{
    BattleMapView& view = GetBattleMapView();
    view.mapIndex = 0;
    // The view size has to be known first, since the scroll is the centre less half the view.
    ResetMapView(1280, 720);
    AttachMapPicture(0);
    SetViewCentre(view, {1536, 1344});
    SwitchZoom(1);
    // Zoom 1 scales by 1920 / 3072: 1536 becomes 960 and 1344 becomes 840. Less half of 1280 x
    // 720, that leaves a scroll of (320, 480).
    EXPECT_EQ(view.centre, (PicturePoint{960, 840}));
    EXPECT_EQ(view.pictureWidth, 1920);
    EXPECT_EQ(view.scroll, (PicturePoint{320, 480}));
    PicturePoint scroll{};
    ClampScroll(view, scroll, {5000, -30});
    // The furthest scroll is picture width less view width, 1920 - 1280 = 640; negative values
    // stop at 0.
    EXPECT_EQ(scroll, (PicturePoint{640, 0}));
    view.mapIndex = -1;
}

TEST(GridDataTest, EachBlockLandsInItsTableAndBadDataIsRefusedWhole)
{
    // ParseGridData takes no grid argument, yet its results are read through this fixture's grid,
    // so the fixture must stay alive throughout.
    MapFixture map;
    BattleGrid& grid = map.Grid();
    std::vector<uint8_t> data(kGridDataSize, 0);
    // The five blocks lie back to back without headers, so each offset is the sum of the sizes
    // before it. Values placed at or near the end of a block show up any slip in these sums.
    const uint32_t cellRegions = kGridRegionWordsSize;
    const uint32_t distances = cellRegions + kGridCellRegionsSize;
    const uint32_t zones = distances + kGridRegionDistancesSize;
    const uint32_t masks = zones + kGridZonesSize;
    data[2 * 5] = 3; // region 5: cell (3, 7)
    data[2 * 5 + 1] = 7;
    data[cellRegions + 2 * 9] = 31; // cell 9: region row 31, column 30
    data[cellRegions + 2 * 9 + 1] = 30;
    data[distances + 1023 * 1024 + 1022] = 44;
    data[zones + 16'383] = 9;
    data[masks + 2 * 16'383] = 0xEF;
    data[masks + 2 * 16'383 + 1] = 0xBE;
    ASSERT_EQ(ParseGridData(data.data(), uint32_t(data.size())), 1);
    EXPECT_EQ(grid.regionWords[5], 0x0703);
    EXPECT_EQ(grid.cellRegions[9][0], 31);
    EXPECT_EQ(grid.cellRegions[9][1], 30);
    EXPECT_EQ(grid.regionDistances[1023 * 1024 + 1022], 44);
    EXPECT_EQ(grid.zones[16'383], 9);
    EXPECT_EQ(grid.gateStateMasks[16'383], 0xBEEF);

    // Refused files leave the tables as they were.
    std::vector<uint8_t> bad = data;
    // A marker: had any refused file been copied even in part, zone 16'383 could read 1 instead of
    // 9.
    bad[zones + 16'383] = 1;
    EXPECT_EQ(ParseGridData(bad.data(), uint32_t(bad.size() - 1)), 0); // short
    // Rows run from 0 to 31: 32 * 32 regions make the 1024 of the distance table's side.
    bad[cellRegions + 2 * 100] = 32;                                   // a region row past the distance table
    EXPECT_EQ(ParseGridData(bad.data(), uint32_t(bad.size())), 0);
    // The row is made valid again so that only the column can cause the next refusal.
    bad[cellRegions + 2 * 100] = 0;
    bad[cellRegions + 2 * 100 + 1] = 200; // a region column past it
    EXPECT_EQ(ParseGridData(bad.data(), uint32_t(bad.size())), 0);
    EXPECT_EQ(grid.zones[16'383], 9);
    EXPECT_EQ(ParseGridData(nullptr, kGridDataSize), 0);
}

TEST(MapIndicesTest, ResourceNumbersByMapClass)
{
    const MapResourceIds field = GetMapResourceIds(0); // field 2, picture 1
    EXPECT_EQ(field.terrain, 914);
    EXPECT_EQ(field.gridData, 680);
    EXPECT_EQ(field.projection[2], 842);
    EXPECT_EQ(field.picture, 545);
    EXPECT_EQ(field.objectRecords, 734);
    const MapResourceIds special = GetMapResourceIds(46);
    EXPECT_EQ(special.terrain, 85);
    EXPECT_EQ(special.facingEntry, 28);
    const MapResourceIds city = GetMapResourceIds(48 + 40 + 4); // wraps: city picture 0
    EXPECT_EQ(city.terrain, 940);
    // -1 means there is no such resource: this map has terrain but no grid data.
    EXPECT_EQ(city.gridData, -1);
    EXPECT_EQ(GetMapClass(-1), MapClass::None);
}

} // namespace
