// Every battlefield of the default data set loads, builds its grid and objects, and agrees with itself.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "battle/sim/ai/btl_algo_map_info.h"
#include "battle/sim/map/battle_grid.h"
#include "battle/sim/map/battle_map_layers.h"
#include "battle/sim/map/battle_map_view.h"
#include "battle/sim/map/map_indices.h"
#include "battle/sim/map/map_object_port.h"
#include "battle/sim/map/map_objects.h"
#include "battle/sim/map/obj_manager.h"
#include "battle/sim/map/unit_route.h"
#include "battle/stage/soldier_figures.h"
#include "battle/tests/battle_fixture.h"
#include "battle/tests/map_fixture.h"
#include "battle/tests/map_looks_fixture.h"
#include "blit/blit_dispatch.h"
#include "blit/surface.h"
#include "ovgl/memory_allocator.h"
#include "ovgl/system.h"
#include "platform/resources/resource_pack.h"
#include "ui/sprite/sprite.h"

namespace {

class DefaultMapsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = std::string(QV_DATA_DIR) + "/";
        ASSERT_NO_FATAL_FAILURE(OpenBattleOnDataSet(m_folder, m_arenas, &m_manager, {}));
        ResetMapView(1280, 720);
    }
    void TearDown() override
    {
        FreeBattleObjects();
        FreeMapLayers();
        CloseBattleOnDataSet(false);
    }

    ScopedMapLooks m_looks; // first: the manager's sprites go back through it
    MapFixture m_map;       // the grid and the battle heap
    CBtlObjManager m_manager;
    std::vector<uint8_t> m_arenas[3];
    std::string m_folder;
};

class GroundUnit : public TestUnit {};

TEST_F(DefaultMapsTest, EveryFieldLoadsAndItsCampsReachEachOther)
{
    constexpr int kFirstSpecialMap = 45;
    for (int m = 0; m < kFirstCityMap; ++m) {
        SCOPED_TRACE(m);
        ASSERT_EQ(LoadBattleMap(0, m, nullptr, 0, 0), 1);
        ASSERT_EQ(LoadBattleObjects(m, m_map.Allocator(), 0), 1);
        ASSERT_EQ(BuildBattleGrid(m_map.Allocator()), 1);
        CBtlObjHeadQuarters* own = m_manager.m_headquarters[0];
        CBtlObjHeadQuarters* enemy = m_manager.m_headquarters[1];
        ASSERT_NE(own, nullptr);
        ASSERT_NE(enemy, nullptr);
        EXPECT_EQ(own->GetSide(), 0);
        const GridCell* ownCell = GetGridCell(own->m_centreCell);
        const GridCell* enemyCell = GetGridCell(enemy->m_centreCell);
        EXPECT_NE(ownCell->flags & kCellHeadquarters0, 0u);
        EXPECT_NE(enemyCell->flags & kCellHeadquarters1, 0u);
        // On the special fields of the online matches both computer sides march on each other and
        // neither besieges: a gate there would stand between them for the whole match.
        if (m >= kFirstSpecialMap) {
            EXPECT_EQ(m_manager.m_gateCount, 0) << "a special field is open ground";
        }
        // The pass gate exists where a field names one.
        for (int g = 0; g < m_manager.m_gateCount; ++g) {
            EXPECT_EQ(GetGridCell({m_manager.m_gates[g]->m_cellX, m_manager.m_gates[g]->m_cellY})->owner, g);
        }
        // With every gate broken a ground unit of side 0 finds its way to the enemy camp's edge.
        for (int g = 0; g < m_manager.m_gateCount; ++g) {
            m_manager.m_gates[g]->m_durability = 0;
        }
        TestUnit unit;
        unit.kind = 1;
        UnitRoute route;
        const BattlePoint from = own->m_guardPoints[0];
        EXPECT_EQ(FindRoute(from, m_map.Grid(), route, enemy->m_centrePosition, &unit, kRouteUnitMove | kRouteGateTest,
                            0, -1),
                  1);
        EXPECT_GT(route.cells.count, 10);
        ClearUnitRoute(route);
        FreeBattleGrid();
        FreeBattleObjects();
    }
}

namespace {

// The world cells a ground unit of side 0 reaches by ground from its camp with every gate closed.
std::vector<bool> CellsTheAttackerReaches(const CBtlObjHeadQuarters& camp)
{
    GroundUnit unit;
    unit.kind = 1;
    std::vector<bool> reached(size_t(kWorldCellCount) * kWorldCellCount, false);
    std::vector<CellPoint> open{PosToWorldCell(camp.m_guardPoints[0])};
    reached[size_t(open[0].x) * kWorldCellCount + size_t(open[0].y)] = true;
    while (!open.empty()) {
        const CellPoint c = open.back();
        open.pop_back();
        for (const CellPoint d : {CellPoint{1, 0}, CellPoint{-1, 0}, CellPoint{0, 1}, CellPoint{0, -1}}) {
            const CellPoint n{c.x + d.x, c.y + d.y};
            if (n.x < kFieldFirstWorldCell || n.x > kFieldLastWorldCell || n.y < kFieldFirstWorldCell ||
                n.y > kFieldLastWorldCell || reached[size_t(n.x) * kWorldCellCount + size_t(n.y)]) {
                continue;
            }
            if (IsCellBlocked(&unit, *GetGridCell(n), kRouteGateTest, 0) == 0) {
                reached[size_t(n.x) * kWorldCellCount + size_t(n.y)] = true;
                open.push_back(n);
            }
        }
    }
    return reached;
}

} // namespace

TEST_F(DefaultMapsTest, EveryGateIsMetFromTheSideItsAttackerComesFrom)
{
    // A soldier strikes a gate from within his reach of a corner of its approach area; a unit sent at
    // the gate walks to its marker point. On every field with gates, the area must touch ground the
    // attacker's units stand on with the gates still closed, and the attacker's ground nearest the
    // marker point must lie at the area, so that the walk ends in reach.
    int gatesSeen = 0;
    for (int m = 0; m < kFirstCityMap; ++m) {
        SCOPED_TRACE(m);
        ASSERT_EQ(LoadBattleMap(0, m, nullptr, 0, 0), 1);
        ASSERT_EQ(LoadBattleObjects(m, m_map.Allocator(), 0), 1);
        ASSERT_EQ(BuildBattleGrid(m_map.Allocator()), 1);
        // The battle AI's reading of the field gives each gate its facing from the route points.
        CBtlAlgoMapInfo info;
        info.Build(m, m_map.Allocator());
        const CBtlObjHeadQuarters* attacker = GetHeadquarters(0);
        ASSERT_NE(attacker, nullptr);
        const std::vector<bool> reached = CellsTheAttackerReaches(*attacker);
        auto isReached = [&reached](int x, int y) {
            return x >= 0 && y >= 0 && x < kWorldCellCount && y < kWorldCellCount &&
                   reached[size_t(x) * kWorldCellCount + size_t(y)];
        };
        for (int g = 0; g < m_manager.m_gateCount; ++g) {
            SCOPED_TRACE(g);
            const CBtlObjDoor& gate = *m_manager.m_gates[g];
            ++gatesSeen;
            // A corner of a reached cell inside the area is in reach of a soldier standing on it.
            auto inArea = [&gate](int cornerX, int cornerY) {
                return gate.IsInApproachRange({cornerX * kPositionUnitsPerCell, cornerY * kPositionUnitsPerCell}, 1) !=
                       0;
            };
            int reachedCorners = 0;
            for (int x = gate.m_cellX - 4; x <= gate.m_cellX + 6; ++x) {
                for (int y = gate.m_cellY - 4; y <= gate.m_cellY + 6; ++y) {
                    if (inArea(x, y) &&
                        (isReached(x, y) || isReached(x - 1, y) || isReached(x, y - 1) || isReached(x - 1, y - 1))) {
                        ++reachedCorners;
                    }
                }
            }
            EXPECT_GE(reachedCorners, 3) << "the gate at " << gate.m_cellX << "," << gate.m_cellY
                                         << " is met from the attacker's side";
            // The reached cell nearest the marker point, nearest to its middle on a tie.
            const BattlePoint marker = gate.GetMarkerPoint();
            int64_t best = INT64_MAX;
            CellPoint stop{-1, -1};
            for (int x = gate.m_cellX - 6; x <= gate.m_cellX + 8; ++x) {
                for (int y = gate.m_cellY - 6; y <= gate.m_cellY + 8; ++y) {
                    if (!isReached(x, y)) {
                        continue;
                    }
                    const int64_t dx = std::max<int64_t>({int64_t(x) * kPositionUnitsPerCell - marker.x, 0,
                                                          marker.x - int64_t(x + 1) * kPositionUnitsPerCell});
                    const int64_t dy = std::max<int64_t>({int64_t(y) * kPositionUnitsPerCell - marker.y, 0,
                                                          marker.y - int64_t(y + 1) * kPositionUnitsPerCell});
                    const int64_t mx = int64_t(x) * kPositionUnitsPerCell + 25'600 - marker.x;
                    const int64_t my = int64_t(y) * kPositionUnitsPerCell + 25'600 - marker.y;
                    const int64_t d = (dx * dx + dy * dy) * 4 + (mx * mx + my * my) / 1'000'000;
                    if (d < best) {
                        best = d;
                        stop = {x, y};
                    }
                }
            }
            ASSERT_GE(stop.x, 0) << "the attacker comes near the gate";
            EXPECT_TRUE(inArea(stop.x, stop.y) || inArea(stop.x + 1, stop.y) || inArea(stop.x, stop.y + 1) ||
                        inArea(stop.x + 1, stop.y + 1))
                << "a unit walking to the marker stops at " << stop.x << "," << stop.y << ", out of the area";
        }
        info.Release();
        FreeBattleGrid();
        FreeBattleObjects();
    }
    EXPECT_GT(gatesSeen, 20) << "the castles' gates were looked at";
}

namespace {

// The route's cells, one after the other, are neighbours a unit steps between: no jump, no cell
// blocked to it from the cell before (a climb of one level at most), and the last is the goal's.
void ExpectRouteWalkable(const UnitRoute& route, const TestUnit& unit, BattlePoint goal)
{
    const GridCell* previous = nullptr;
    for (const PathNode* n = FirstPathNode(route.cells); n != nullptr; n = n->next) {
        if (previous != nullptr) {
            EXPECT_LE(std::abs(n->cell->x - previous->x), 1);
            EXPECT_LE(std::abs(n->cell->y - previous->y), 1);
            EXPECT_EQ(IsCellBlocked(&unit, *n->cell, kRouteUnitMove, previous->level), 0)
                << "a step from " << previous->x << "," << previous->y << " (level " << previous->level << ") to "
                << n->cell->x << "," << n->cell->y << " (level " << n->cell->level << ")";
        }
        previous = n->cell;
    }
    ASSERT_NE(previous, nullptr);
    EXPECT_EQ(previous, GetGridCell(PosToWorldCell(goal))) << "the route ends on the goal's cell";
}

} // namespace

TEST_F(DefaultMapsTest, TheGarrisonClimbsFromItsCampToEveryGatePointAndTheAttackerNeverFromOutside)
{
    // The gate points lie on the wall tops: the defender's foot and archers climb the steps inside
    // the walls to each of them; the attacker's, with the gates shut, finds no way up from outside.
    int fields = 0, points = 0;
    for (int m = 0; m < kFirstCityMap; ++m) {
        SCOPED_TRACE(m);
        ASSERT_EQ(LoadBattleMap(0, m, nullptr, 0, 0), 1);
        ASSERT_EQ(LoadBattleObjects(m, m_map.Allocator(), 0), 1);
        ASSERT_EQ(BuildBattleGrid(m_map.Allocator()), 1);
        CBtlAlgoMapInfo info;
        info.Build(m, m_map.Allocator());
        const CBtlObjHeadQuarters* camp = GetHeadquarters(0);
        const CBtlObjHeadQuarters* keep = GetHeadquarters(1);
        ASSERT_NE(camp, nullptr);
        ASSERT_NE(keep, nullptr);
        fields += info.gatePointCount > 0 ? 1 : 0;
        for (int g = 0; g < info.gatePointCount; ++g) {
            const BattlePoint goal = info.gatePointObjects[g].m_position;
            const GridCell& top = *GetGridCell(PosToWorldCell(goal));
            SCOPED_TRACE("gate point at " + std::to_string(top.x + 64) + "," + std::to_string(top.y + 64));
            ASSERT_NE(top.flags & kCellWall, 0u);
            ++points;
            for (const int type : {0, 2}) {
                TestUnit defender;
                defender.side = 1;
                defender.index = 16;
                defender.kind = type;
                UnitRoute route;
                const int found =
                    FindRoute(keep->m_guardPoints[0], m_map.Grid(), route, goal, &defender, kRouteUnitMove, 0, -1);
                ASSERT_EQ(found, 1) << "unit type " << type << " climbs to it";
                ExpectRouteWalkable(route, defender, goal);
                ClearUnitRoute(route);
            }
            TestUnit attacker;
            attacker.kind = 0;
            UnitRoute route;
            EXPECT_EQ(FindRoute(camp->m_guardPoints[0], m_map.Grid(), route, goal, &attacker, kRouteUnitMove, 0, -1), 0)
                << "the attacker climbs the walls from outside";
            ClearUnitRoute(route);
        }
        info.Release();
        FreeBattleGrid();
        FreeBattleObjects();
    }
    EXPECT_GE(fields, 13) << "every walled field has gate points";
    EXPECT_GT(points, 100);
}

TEST_F(DefaultMapsTest, AFieldPictureIsBuiltAtBothZoomLevels)
{
    SetMapPictureAllocator(m_map.Allocator());
    ASSERT_EQ(LoadBattleMap(0, 9, nullptr, 1, 0), 1);
    const BattleMapView& view = GetBattleMapView();
    ASSERT_NE(view.pictures[0], nullptr);
    ASSERT_NE(view.pictures[1], nullptr);
    EXPECT_EQ(view.pictures[0]->Width(), 3072);
    EXPECT_EQ(view.pictures[1]->Height(), 1680);
    EXPECT_EQ(view.pictures[0]->Pixels()[100] >> 24, 0xFFu); // opaque
    // The reduced picture is filtered: its pixels stay opaque and within the colours around their
    // source point, and somewhere it mixes neighbours rather than copying one full-size pixel.
    const CQorvuSurface& full = *view.pictures[0];
    const CQorvuSurface& reduced = *view.pictures[1];
    int mixed = 0;
    for (int y = 0; y < 1680; y += 7) {
        for (int x = 0; x < 1920; x += 5) {
            const uint32_t r = reduced.Pixels()[y * reduced.Pitch() + x];
            ASSERT_EQ(r >> 24, 0xFFu);
            const int fx = x * 3072 / 1920, fy = y * 2688 / 1680;
            for (int shift : {0, 8, 16}) {
                int lo = 255, hi = 0;
                for (int dy = -1; dy <= 2; ++dy) {
                    for (int dx = -1; dx <= 2; ++dx) {
                        const int sx = std::clamp(fx + dx, 0, 3071), sy = std::clamp(fy + dy, 0, 2687);
                        const int c = int(full.Pixels()[sy * full.Pitch() + sx] >> shift) & 255;
                        lo = std::min(lo, c);
                        hi = std::max(hi, c);
                    }
                }
                const int c = int(r >> shift) & 255;
                EXPECT_GE(c, lo - 1) << x << "," << y;
                EXPECT_LE(c, hi + 1) << x << "," << y;
            }
            mixed += r != full.Pixels()[fy * full.Pitch() + fx];
        }
    }
    EXPECT_GT(mixed, 0);
    FreeMapLayers();
    SetMapPictureAllocator(nullptr);
}

TEST_F(DefaultMapsTest, RecordSpritesShowTheRecordsAtTheirPlaceAndFollowTheZoom)
{
    SetMapPictureAllocator(m_map.Allocator());
    ASSERT_EQ(LoadBattleMap(0, 14, nullptr, 1, 0), 1);
    const int usedBefore = static_cast<ovgl::CMemoryAllocator*>(m_map.Allocator())->CountUsedBlocks();
    ASSERT_EQ(LoadBattleObjects(14, m_map.Allocator(), 1), 1);
    int sprites = 0;
    for (int k = 0; k < m_manager.m_recordCount; ++k) {
        CQorvuSprite* sprite = m_manager.m_recordSprites[k];
        CQorvuSurface* surface = m_manager.m_recordSurfaces[0][k];
        if (surface == nullptr) {
            EXPECT_EQ(sprite, nullptr);
            continue;
        }
        ASSERT_NE(sprite, nullptr) << k;
        ++sprites;
        EXPECT_EQ(sprite->m_desc.source, surface);
        EXPECT_EQ(sprite->m_desc.srcW, surface->Width());
        EXPECT_EQ(sprite->m_desc.srcH, surface->Height());
    }
    ASSERT_GT(sprites, 0);
    // A camp drawn over the ground: its clear pixels leave the ground as it was.
    {
        CQorvuSprite* camp = m_manager.m_headquarters[0]->m_looks[0];
        ASSERT_NE(camp, nullptr);
        const CQorvuSurface* picture = camp->m_desc.source;
        CQorvuSurface* ground = NewSurface(m_map.Allocator());
        ASSERT_TRUE(ground->AllocPlanes(picture->Width(), picture->Height(), false, m_map.Allocator()));
        for (int i = 0; i < ground->Height() * ground->Pitch(); ++i) {
            ground->Pixels()[i] = 0xFF4C8A3Cu;
        }
        BlitDesc desc = camp->m_desc;
        desc.dstX = 0;
        desc.dstY = 0;
        desc.dstW = picture->Width();
        desc.dstH = picture->Height();
        BlitDispatch(desc, ground);
        int clear = 0, opaque = 0;
        for (int y = 0; y < picture->Height(); ++y) {
            for (int x = 0; x < picture->Width(); ++x) {
                const uint32_t p = picture->Pixels()[y * picture->Pitch() + x];
                const uint32_t g = ground->Pixels()[y * ground->Pitch() + x] & 0xFFFFFFu;
                if ((p >> 24) == 0) {
                    ++clear;
                    EXPECT_EQ(g, 0x4C8A3Cu) << x << "," << y;
                } else if ((p >> 24) == 0xFF) {
                    ++opaque;
                    EXPECT_EQ(g, p & 0xFFFFFFu) << x << "," << y;
                }
                if (::testing::Test::HasFailure()) {
                    break;
                }
            }
        }
        EXPECT_GT(clear, 0);
        EXPECT_GT(opaque, 0);
        DeleteSurface(ground);
    }
    // The gates show their closed look through their record's sprite.
    ASSERT_GT(m_manager.m_gateCount, 0);
    EXPECT_NE(m_manager.m_gates[0]->m_looks[CBtlObjDoor::kClosed], nullptr);
    PlaceRecordSprites({0, 0}, 0);
    for (int k = 0; k < m_manager.m_recordCount; ++k) {
        if (CQorvuSprite* sprite = m_manager.m_recordSprites[k]) {
            const BattlePoint p = GetRecordSpritePos(k);
            EXPECT_EQ(sprite->GetRect().x, p.x) << k;
            EXPECT_EQ(sprite->GetRect().y, p.y) << k;
        }
    }
    // The other zoom level: the same sprites show the reduced pictures.
    int first = 0;
    while (m_manager.m_recordSprites[first] == nullptr) {
        ++first;
    }
    CQorvuSprite* kept = m_manager.m_recordSprites[first];
    SetObjectZoom(1);
    EXPECT_EQ(m_manager.m_recordSprites[first], kept);
    EXPECT_EQ(kept->m_desc.source, m_manager.m_recordSurfaces[1][first]);
    FreeBattleObjects();
    for (CQorvuSprite* sprite : m_manager.m_recordSprites) {
        EXPECT_EQ(sprite, nullptr);
    }
    EXPECT_EQ(static_cast<ovgl::CMemoryAllocator*>(m_map.Allocator())->CountUsedBlocks(), usedBefore)
        << "sprites, pictures and objects all returned";
    FreeMapLayers();
    SetMapPictureAllocator(nullptr);
}

// A run with no presentation installs no map looks: a field and a city load, scroll, zoom, show
// their objects and free again without a sprite, and a record's shown flag is still remembered.
TEST_F(DefaultMapsTest, WithoutMapLooksTheMapsWorkWithoutASprite)
{
    SetMapLooks(nullptr);
    SetMapPictureAllocator(m_map.Allocator());
    BattleMapView& view = GetBattleMapView();
    ASSERT_EQ(LoadBattleMap(0, 14, nullptr, 1, 0), 1);
    const int usedBefore = static_cast<ovgl::CMemoryAllocator*>(m_map.Allocator())->CountUsedBlocks();
    ASSERT_EQ(LoadBattleObjects(14, m_map.Allocator(), 1), 1);
    ASSERT_GT(m_manager.m_recordCount, 0);
    for (const CQorvuSprite* sprite : m_manager.m_recordSprites) {
        EXPECT_EQ(sprite, nullptr);
    }
    for (const CQorvuSprite* sprite : view.sprites) {
        EXPECT_EQ(sprite, nullptr);
    }
    m_manager.ShowRecord(0, 1);
    EXPECT_EQ(m_manager.IsRecordShown(0), 1);
    m_manager.ShowRecord(0, 0);
    EXPECT_EQ(m_manager.IsRecordShown(0), 0);
    PlaceRecordSprites({0, 0}, 0);
    SetObjectZoom(1);
    SwitchZoom(1);
    SetViewCentre(view, PicturePoint{100, 100});
    SetMapTilesVisible(0);
    DetachMapPictureSprites();
    ReattachMapPictureSprites();
    FreeBattleObjects();
    EXPECT_EQ(static_cast<ovgl::CMemoryAllocator*>(m_map.Allocator())->CountUsedBlocks(), usedBefore);
    FreeMapLayers();

    ResetMapView(1280, 720);
    ASSERT_EQ(LoadBattleMap(1, kFirstCityMap, nullptr, 1, 0), 1);
    view.displayWidth = 1280;
    view.displayHeight = 720;
    m_manager.m_pictureWidth = view.pictureWidth;
    ASSERT_EQ(LoadMapObjects(kFirstCityMap, m_map.Allocator()), 1);
    ScrollMapTo(view, PicturePoint{view.pictureWidth / 2, view.pictureHeight / 2});
    SetMapObjectVariant(2, 5 * 40 + 2);
    ShowMapObject(5 * 40 + 2, 1);
    EXPECT_EQ(IsMapObjectShown(5 * 40 + 2), 1);
    UpdateMapObjects(BattlePoint{0, 0}, 1);
    RetintMapObjects(nullptr, nullptr);
    EXPECT_EQ(m_manager.m_recordSprites[5 * 40 + 2], nullptr);
    for (const CQorvuSprite* sprite : view.sprites) {
        EXPECT_EQ(sprite, nullptr);
    }
    ResetMapObjects();
    FreeMapLayers();
    SetMapPictureAllocator(nullptr);
}

namespace {

bool IsFlatCell(CellPoint c)
{
    return GetTerrainHeight(c.x, c.y) == 0 && GetTerrainHeight(c.x + 1, c.y) == 0 &&
           GetTerrainHeight(c.x, c.y + 1) == 0 && GetTerrainHeight(c.x + 1, c.y + 1) == 0;
}

} // namespace

TEST_F(DefaultMapsTest, GroundPointsGoOntoTheScreenAndBackAtBothZoomLevels)
{
    // Through the view as the battle uses it: scrolled, at both zoom levels. The lookup holds one
    // world point per 8 x 8 block of the full picture (24 x 21 pixels a cell), so a point comes back
    // within one block: 17 units across, 20 down; a screen point within one block of the zoom's
    // picture.
    BattleMapView& view = GetBattleMapView();
    for (int m = 0; m < kFirstCityMap; ++m) {
        SCOPED_TRACE(m);
        ASSERT_EQ(LoadBattleMap(0, m, nullptr, 0, 0), 1);
        for (int z = 0; z < kZoomLevels; ++z) {
            SCOPED_TRACE(z);
            view.zoomLevel = z;
            view.pictureWidth = GetMapPixelWidth(z);
            view.pictureHeight = GetMapPixelHeight(z);
            SetViewCentre(view, {view.pictureWidth / 3, view.pictureHeight / 2});
            ASSERT_NE(GetViewOrigin(), (PicturePoint{}));
            const int block = 8 * view.pictureWidth / 3072 + 1;
            int flat = 0;
            for (int cx = kFieldFirstWorldCell; cx <= kFieldLastWorldCell; cx += 9) {
                for (int cy = kFieldFirstWorldCell; cy <= kFieldLastWorldCell; cy += 7) {
                    const BattlePoint at{(cx * 50 + 17) * 1024, (cy * 50 + 31) * 1024};
                    const FieldPoint screen = BattlePosToScreenOnLevel(at, 0).point;
                    const BattlePoint back = ScreenToBattlePos(screen);
                    // The point the lookup gives is drawn where the pointer is; nearer raised
                    // ground may stand over the one tried, and the pointer is then over that.
                    const FieldPoint drawn = BattlePosToScreenOnLevel(back, 0).point;
                    EXPECT_LE(std::abs(drawn.x - screen.x), block + 3) << cx << "," << cy;
                    EXPECT_LE(std::abs(drawn.y - screen.y), block + 3) << cx << "," << cy;
                    if (!IsFlatCell({cx, cy}) || !IsFlatCell({back.x / 1024 / 50, back.y / 1024 / 50})) {
                        continue;
                    }
                    ++flat;
                    EXPECT_LE(std::abs(back.x - at.x), 17 * 1024) << cx << "," << cy;
                    EXPECT_LE(std::abs(back.y - at.y), 20 * 1024) << cx << "," << cy;
                    const FieldPoint again = BattlePosToScreenOnLevel(back, 0).point;
                    EXPECT_LE(std::abs(again.x - screen.x), block) << cx << "," << cy;
                    EXPECT_LE(std::abs(again.y - screen.y), block) << cx << "," << cy;
                }
            }
            EXPECT_GT(flat, 100) << "enough level ground to try";
        }
    }
    view.zoomLevel = 0;
}

TEST_F(DefaultMapsTest, MissingMapsFailTheLoad)
{
    EXPECT_EQ(LoadBattleMap(0, -1, nullptr, 0, 0), 0);
}

TEST_F(DefaultMapsTest, CityPicturesLoadWithTheirBuildingSites)
{
    for (int m = kFirstCityMap; m < kFirstCityMap + kCityMapCycle; ++m) {
        SCOPED_TRACE(m);
        ASSERT_EQ(LoadBattleMap(1, m, nullptr, 0, 0), 1);
        EXPECT_EQ(LoadCityObjects(m, m_map.Allocator()), m - kFirstCityMap);
        EXPECT_EQ(m_manager.m_recordCount, 480); // 40 looks of each of the 12 facility lots
        EXPECT_EQ(m_manager.m_createdCount, 0);  // city pictures carry no objects
        FreeCityObjects();
    }
    EXPECT_EQ(LoadObjectImagesOnly(m_map.Allocator()), 1);
    EXPECT_NE(m_manager.m_recordSurfaces[0][0], nullptr);
    FreeObjectImagesOnly();
}

// A city picture is shown by 256-pixel tiles, sprite row x 9 + column; they follow the scroll, hide
// together and go with the picture. A picture wider or taller than 9 x 6 tiles is still drawn whole.
TEST_F(DefaultMapsTest, ACityPictureIsShownByTilesThatFollowTheScroll)
{
    SetMapPictureAllocator(m_map.Allocator());
    struct TileCase {
        int viewWidth, viewHeight;
        int columns, rows;
        Rect lastTile; // the bottom-right tile's part of the picture
    };
    const TileCase cases[] = {
        {1280, 960, 5, 4, Rect{1024, 768, 256, 192}},
        {1920, 1440, 8, 6, Rect{1792, 1280, 128, 160}},
        {2560, 1920, 9, 6, Rect{2048, 1280, 512, 640}},
    };
    BattleMapView& view = GetBattleMapView();
    for (const TileCase& c : cases) {
        SCOPED_TRACE(c.viewWidth);
        ResetMapView(c.viewWidth, c.viewHeight);
        ASSERT_EQ(LoadBattleMap(0, kFirstCityMap + 3, nullptr, 1, 0), 1);
        ASSERT_EQ(view.pictureWidth, c.viewWidth);
        ASSERT_EQ(view.pictureHeight, c.viewHeight);
        EXPECT_EQ(view.tilesAcross, (c.viewWidth + 256) / 256 + 1);
        for (int row = 0; row < 6; ++row) {
            for (int column = 0; column < 9; ++column) {
                const CQorvuSprite* tile = view.sprites[row * 9 + column];
                const bool used = row < c.rows && column < c.columns;
                ASSERT_EQ(tile != nullptr && tile->m_desc.source != nullptr, used) << row << "," << column;
                if (used) {
                    EXPECT_EQ(tile->m_desc.source, view.pictures[0]);
                    EXPECT_EQ(tile->m_x, 256 * column);
                    EXPECT_EQ(tile->m_y, 256 * row);
                    EXPECT_TRUE(tile->IsVisible());
                }
            }
        }
        const CQorvuSprite& last = *view.sprites[(c.rows - 1) * 9 + c.columns - 1];
        EXPECT_EQ(last.m_desc.srcX, c.lastTile.x);
        EXPECT_EQ(last.m_desc.srcY, c.lastTile.y);
        EXPECT_EQ(last.m_desc.srcW, c.lastTile.w);
        EXPECT_EQ(last.m_desc.srcH, c.lastTile.h);
        EXPECT_EQ(last.m_w, c.lastTile.w);

        // The city screen's scroll puts the centre at the display's centre; every tile moves along.
        view.displayWidth = 1280;
        view.displayHeight = 720;
        ScrollMapTo(view, PicturePoint{700, 500});
        EXPECT_EQ(view.sprites[0]->m_x, 640 - 700);
        EXPECT_EQ(view.sprites[1 * 9 + 2]->m_x, 640 - 700 + 512);
        EXPECT_EQ(view.sprites[1 * 9 + 2]->m_y, 360 - 500 + 256);
        SetViewCentre(view, PicturePoint{c.viewWidth / 2, c.viewHeight / 2});
        EXPECT_EQ(last.m_x, c.lastTile.x - view.scroll.x);
        SetMapTilesVisible(0);
        EXPECT_FALSE(last.IsVisible());
        EXPECT_FALSE(view.sprites[0]->IsVisible());
        SetMapTilesVisible(1);
        EXPECT_TRUE(last.IsVisible());
        FreeMapLayers();
        EXPECT_EQ(last.m_desc.source, nullptr) << "no tile keeps a picture that is gone";
    }
    SetMapPictureAllocator(nullptr);
}

TEST_F(DefaultMapsTest, ACityLotShowsItsBuildingFollowsTheScrollAndIsLitWhereItIsDrawn)
{
    EXPECT_EQ(LoadMapObjects(47, m_map.Allocator()), 0) << "a battlefield is no city";
    SetMapPictureAllocator(m_map.Allocator());
    ASSERT_EQ(LoadBattleMap(1, kFirstCityMap, nullptr, 1, 0), 1);
    BattleMapView& view = GetBattleMapView();
    ASSERT_GT(view.pictureWidth, 0);
    view.displayWidth = 1280;
    view.displayHeight = 720;
    m_manager.m_pictureWidth = view.pictureWidth;
    ASSERT_EQ(LoadMapObjects(kFirstCityMap, m_map.Allocator()), 1);
    ASSERT_EQ(GetMapObjectCount(), 480);
    ASSERT_NE(m_manager.m_buildingSurfaces[2], nullptr);
    ScrollMapTo(view, PicturePoint{view.pictureWidth / 2, view.pictureHeight / 2});
    EXPECT_EQ(GetViewOrigin().x, 640 - view.pictureWidth / 2);

    const int g = 5 * 40 + 2; // position 5 showing variant 2
    SetMapObjectVariant(2, g);
    ShowMapObject(g, 1);
    UpdateMapObjects(BattlePoint{-1000, -1000}, 1);
    const CQorvuSprite* sprite = m_manager.m_recordSprites[g];
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->m_desc.source, m_manager.m_buildingSurfaces[2]);
    const BattlePoint at = GetMapObjectPos(g);
    EXPECT_EQ(at.x, m_manager.m_records[g].reducedX + GetViewOrigin().x);
    EXPECT_EQ(sprite->m_x, at.x);
    EXPECT_EQ(sprite->m_y, at.y);

    // An opaque and a clear pixel of the picture.
    const CQorvuSurface* picture = m_manager.m_buildingSurfaces[2];
    BattlePoint opaque{-1, -1}, clear{-1, -1};
    for (int y = 0; y < picture->Height(); ++y) {
        for (int x = 0; x < picture->Width(); ++x) {
            const uint32_t a = picture->Pixels()[y * picture->Pitch() + x] >> 24;
            (a != 0 ? opaque : clear) = BattlePoint{at.x + x, at.y + y};
        }
    }
    ASSERT_GE(opaque.x, 0);
    EXPECT_EQ(HitTestMapObjects(opaque.y, opaque.x), g);
    if (clear.x >= 0) {
        EXPECT_EQ(HitTestMapObjects(clear.y, clear.x), -1) << "clear pixels let the point through";
    }
    ShowMapObject(g, 0);
    EXPECT_EQ(HitTestMapObjects(opaque.y, opaque.x), -1) << "a hidden lot is never hit";
    ShowMapObject(g, 1);

    // Hover, highlight and selection light the sprite itself; the city's own tint otherwise.
    UpdateMapObjects(opaque, 1);
    EXPECT_EQ(GetHoveredMapObject(), g);
    RetintMapObjects(nullptr, nullptr);
    EXPECT_EQ(sprite->m_desc.tint, 0x40808040u);
    UpdateMapObjects(BattlePoint{-1000, -1000}, 1);
    SetSelectedMapObject(g);
    RetintMapObjects(nullptr, nullptr);
    EXPECT_EQ(sprite->m_desc.tint, 0x40808040u);
    SetSelectedMapObject(-1);
    RetintMapObjects(nullptr, nullptr);
    EXPECT_EQ(sprite->m_desc.tint, 0x403A3D3Cu);

    // A scroll moves the lot with the picture.
    ScrollMapTo(view, PicturePoint{view.pictureWidth / 2, view.pictureHeight / 2 + 100});
    UpdateMapObjects(BattlePoint{-1000, -1000}, 0);
    EXPECT_EQ(GetMapObjectPos(g).y, at.y - 100);
    EXPECT_EQ(sprite->m_y, at.y - 100);

    ResetMapObjects();
    EXPECT_EQ(GetMapObjectCount(), 0);
    EXPECT_EQ(m_manager.m_buildingSurfaces[2], nullptr);
    EXPECT_EQ(m_manager.m_recordSprites[g], nullptr);
    EXPECT_EQ(GetHoveredMapObject(), -1);
}

} // namespace
