#include "battle/sim/map/battle_map_layers.h"

#include <vector>

#include <gtest/gtest.h>

#include "battle/sim/map/battle_map_format.h"
#include "battle/sim/map/battle_map_view.h"
#include "battle/sim/map/map_indices.h"
#include "host/bytes.h"

namespace {

void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) {
        out.push_back(uint8_t(v >> (8 * i)));
    }
}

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
        Put32(out, uint32_t(type) << 16);
    }
    return out;
}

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
    EXPECT_EQ(WorldToPicture(0, 0, 100 * 50, 40 * 50), (PicturePoint{1200, 420}));
    // Middle of the edge from (100, 41) to (101, 41): x halfway 1206; y on the corner row.
    EXPECT_EQ(WorldToPicture(0, 0, 100 * 50 + 25, 41 * 50), (PicturePoint{1206, 430}));
    SetProjectionPoint(0, 0, 101, 41, {1213, 430}); // an odd step: the half rounds up
    EXPECT_EQ(WorldToPicture(0, 0, 100 * 50 + 25, 41 * 50).x, 1207);
    // Clamped before the cell is taken.
    EXPECT_EQ(WorldToPicture(0, 0, -400, -9), WorldToPicture(0, 0, 0, 0));
    EXPECT_EQ(WorldToPicture(0, 0, 99'999, 12'800), WorldToPicture(0, 0, 12'800, 12'800));
}

TEST_F(MapLayersTest, BothDiagonalsGiveTheSamePlane)
{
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
    EXPECT_EQ(GetTerrainHeight(0, 5), 5);
    file = TerrainFile("2002", 16);
    ASSERT_TRUE(ParseTerrainLayer(file.data(), uint32_t(file.size())));
    EXPECT_EQ(GetTerrainType(100, 100), 16);

    // An old file that covers only part of the field: what it holds converts, the rest stays closed.
    file = TerrainFile("1002", 0);
    host::WriteLE32(file.data() + kTerrainRowsOffset, 10);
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
    host::WriteLE32(heights.data() + 8, 0x10000);
    host::WriteLE32(heights.data() + 12, 0x10000); // a x b overflows 32 bits
    EXPECT_EQ(ParseTerrainLayer(heights.data(), uint32_t(heights.size())), 0);

    std::vector<uint8_t> projection;
    Put32(projection, 300);
    Put32(projection, 300);
    projection.resize(8 + 8 * 300 * 300);
    EXPECT_EQ(ParseProjectionLevel(0, projection.data(), uint32_t(projection.size())), 0);
    EXPECT_EQ(ParseProjectionLevel(3, projection.data(), uint32_t(projection.size())), 0);
    EXPECT_EQ(ParseDepthLayer(projection.data(), 100), 0);
    std::vector<uint8_t> lookup(kLookupSize, 0);
    EXPECT_EQ(ParseScreenToWorld(lookup.data(), uint32_t(lookup.size())), 0); // no magic
}

TEST_F(MapLayersTest, DepthInterpolatesOverTheSameTriangles)
{
    SetDepthCell(40, 100, 1000); // row = y
    SetDepthCell(40, 101, 2000);
    SetDepthCell(41, 100, 1000);
    SetDepthCell(41, 101, 2000);
    EXPECT_EQ(DepthAtWorld({100 * 50, 40 * 50}, 0, 0), 1000);
    EXPECT_EQ(DepthAtWorld({100 * 50 + 25, 40 * 50 + 10}, 0, 0), 1500);
    EXPECT_EQ(DepthAtPos({100 * 51'200 + 25'600, 40 * 51'200}), 1500);
    EXPECT_EQ(GetDepthCell(300, 300), GetDepthCell(255, 255));
}

TEST_F(MapLayersTest, ZoomSwitchKeepsTheCentre)
{
    BattleMapView& view = GetBattleMapView();
    view.mapIndex = 0;
    ResetMapView(1280, 720);
    AttachMapPicture(0);
    SetViewCentre(view, {1536, 1344});
    SwitchZoom(1);
    EXPECT_EQ(view.centre, (PicturePoint{960, 840}));
    EXPECT_EQ(view.pictureWidth, 1920);
    EXPECT_EQ(view.scroll, (PicturePoint{320, 480}));
    PicturePoint scroll{};
    ClampScroll(view, scroll, {5000, -30});
    EXPECT_EQ(scroll, (PicturePoint{640, 0}));
    view.mapIndex = -1;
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
    EXPECT_EQ(city.gridData, -1);
    EXPECT_EQ(GetMapClass(-1), MapClass::None);
}

} // namespace
