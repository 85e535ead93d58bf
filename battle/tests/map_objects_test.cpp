#include "battle/sim/map/map_objects.h"

#include <cstdint>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "battle/sim/map/battle_grid.h"
#include "battle/sim/map/battle_map_format.h"
#include "battle/sim/map/battle_map_layers.h"
#include "battle/sim/map/battle_map_view.h"
#include "battle/sim/map/map_object_port.h"
#include "battle/sim/map/obj_manager.h"
#include "battle/tests/map_fixture.h"
#include "battle/tests/map_looks_fixture.h"
#include "battle/tests/recording_map_objects.h"
#include "blit/surface.h"
#include "ovgl/memory_allocator.h"
#include "ui/sprite/sprite.h"

namespace {

struct TestRecord {
    int kind, cellX, cellY;
};

std::vector<uint8_t> RecordFile(const std::vector<TestRecord>& records, uint32_t count)
{
    std::vector<uint8_t> out = {'Q', 'V', 'U', 'T', '1', '0', '0', '2'};
    auto put = [&out](uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            out.push_back(uint8_t(v >> (8 * i)));
        }
    };
    put(count);
    for (const TestRecord& r : records) {
        const uint32_t words[16] = {
            99, uint32_t(r.kind), uint32_t(r.cellX), uint32_t(r.cellY), 100, 200, 0, 0, 64, 0, 48, 0, 0, 0, 0, 0};
        for (uint32_t w : words) {
            put(w);
        }
    }
    return out;
}

class MapObjectsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetMapObjectFacts();
        m_manager = std::make_unique<CBtlObjManager>();
        m_manager->m_allocator = m_map.Allocator();
        InstallBtlObjManager(m_manager.get());
        // Level-2 projection: picture y grows with world y.
        for (int x = 0; x <= 256; ++x) {
            for (int y = 0; y <= 256; ++y) {
                SetProjectionPoint(2, 0, x, y, {x * 12, y * 10});
            }
        }
    }
    void TearDown() override
    {
        m_manager->DeleteObjects();
        InstallBtlObjManager(nullptr);
    }

    // Two headquarters (the first at world y 150, the second at 80), a fort and a gate.
    void LoadStandardRecords(int mapIndex)
    {
        const std::vector<TestRecord> records = {
            {0, 120, 150}, {1, 120, 150},  {8, 120, 80},   {9, 120, 80},   {2, 100, 100}, {3, 100, 100},
            {4, 100, 100}, {22, 130, 120}, {23, 130, 120}, {24, 130, 120}, {40, 70, 70},
        };
        const std::vector<uint8_t> file = RecordFile(records, uint32_t(records.size()));
        ASSERT_TRUE(m_manager->ParseRecords(file.data(), uint32_t(file.size())));
        m_manager->m_mapIndex = mapIndex;
        ASSERT_TRUE(m_manager->CreateObjects());
    }

    ScopedMapLooks m_looks; // first: the manager's sprites go back through it
    CRecordingMapObjects m_objects;
    MapFixture m_map;
    std::unique_ptr<CBtlObjManager> m_manager;
};

TEST_F(MapObjectsTest, RecordFilesAreCheckedBeforeUse)
{
    std::vector<TestRecord> many(481, {40, 70, 70});
    std::vector<uint8_t> file = RecordFile(many, 481);
    EXPECT_EQ(m_manager->ParseRecords(file.data(), uint32_t(file.size())), 0);
    EXPECT_EQ(m_manager->m_recordCount, 0);
    file = RecordFile({{40, 70, 70}}, 2); // count beyond the bytes
    EXPECT_EQ(m_manager->ParseRecords(file.data(), uint32_t(file.size())), 0);
    file = RecordFile({{40, 70, 70}}, 1);
    file[4] = '2';
    EXPECT_EQ(m_manager->ParseRecords(file.data(), uint32_t(file.size())), 0);
    file[4] = '1';
    ASSERT_EQ(m_manager->ParseRecords(file.data(), uint32_t(file.size())), 1);
    m_manager->ComputeReducedRecords(1920);
    EXPECT_EQ(m_manager->m_records[0].reducedX, 100 * 1920 / 3072);
    EXPECT_EQ(m_manager->m_records[0].reducedHeight, 48 * 1680 / 2688);
}

TEST_F(MapObjectsTest, RecordsOffTheWorldAreRefused)
{
    struct Case {
        int cellX, cellY;
        uint32_t imageX, imageY;
        int accepted;
    };
    const Case cases[] = {
        {0, 0, 100, 200, 1},
        {255, 255, 100, 200, 1},
        {256, 10, 100, 200, 0},
        {10, 256, 100, 200, 0},
        {-1, 10, 100, 200, 0},
        {10, -1, 100, 200, 0},
        {41944, 10, 100, 200, 0}, // past what a position of the cell can hold
        {INT32_MAX, INT32_MIN, 100, 200, 0},
        {10, 10, 0x80000000u, 200, 0}, // a picture corner that would overflow when moved
        {10, 10, 100, 0x7FFFFFFFu, 0},
        {10, 10, uint32_t(-40), uint32_t(-6), 1},
    };
    for (const Case& c : cases) {
        for (int kind : {2, 22, 40}) { // a fort, a gate, a plain object
            std::vector<uint8_t> file = RecordFile({{40, 70, 70}, {kind, c.cellX, c.cellY}}, 2);
            const size_t image = 12 + 64 + 16;
            for (int i = 0; i < 4; ++i) {
                file[image + i] = uint8_t(c.imageX >> (8 * i));
                file[image + 4 + i] = uint8_t(c.imageY >> (8 * i));
            }
            SCOPED_TRACE(::testing::Message() << "cell " << c.cellX << "," << c.cellY << " picture "
                                              << int32_t(c.imageX) << "," << int32_t(c.imageY) << " kind " << kind);
            ASSERT_EQ(m_manager->ParseRecords(file.data(), uint32_t(file.size())), c.accepted);
            EXPECT_EQ(m_manager->m_recordCount, c.accepted ? 2 : 0);
            if (c.accepted) {
                m_manager->ComputeReducedRecords(1920);
                EXPECT_TRUE(m_manager->CreateObjects());
                m_manager->DeleteObjects();
            }
        }
    }
}

TEST_F(MapObjectsTest, ObjectsAreMadeFromTheRecords)
{
    LoadStandardRecords(0);
    EXPECT_EQ(m_manager->m_createdCount, 4);
    EXPECT_EQ(m_manager->m_gateCount, 1);
    ASSERT_NE(m_manager->m_forts[0], nullptr);
    EXPECT_EQ(m_manager->m_forts[0]->GetSide(), 1); // mode 0
    EXPECT_EQ(m_manager->m_gates[0]->GetSide(), 1);
    EXPECT_EQ(m_manager->m_gates[0]->m_orientation, 0);
    // The first headquarters lies lower on the picture: side 0's.
    EXPECT_EQ(m_manager->m_headquarters[0], m_manager->m_loadOrderHeadquarters[0]);
    EXPECT_EQ(m_manager->m_headquarters[1]->GetSide(), 1);
    EXPECT_EQ(m_manager->m_recordObjects[10], nullptr); // scenery
    EXPECT_EQ(GetRecordLook(9), 1);
    EXPECT_EQ(GetGateRecordOrientation(26), 2);
}

TEST_F(MapObjectsTest, MapThirtySixReversesTheHeadquarters)
{
    LoadStandardRecords(36);
    EXPECT_EQ(m_manager->m_headquarters[0], m_manager->m_loadOrderHeadquarters[1]);
    EXPECT_EQ(m_manager->m_headquarters[1], m_manager->m_loadOrderHeadquarters[0]);
}

TEST_F(MapObjectsTest, HoveringAnOpenGateYieldsNoObject)
{
    LoadStandardRecords(0);
    m_manager->m_hoveredRecord = 8;
    EXPECT_EQ(GetHoveredObject(), m_manager->m_gates[0]);
    m_manager->m_gates[0]->m_state = CBtlObjDoor::kOpen;
    EXPECT_EQ(GetHoveredObject(), nullptr);
    m_manager->m_hoveredRecord = 4;
    EXPECT_EQ(GetHoveredObject(), m_manager->m_forts[0]);
}

// The camps, the gates and the scenery show through their records' sprites: a camp's look follows
// its side, a tree stands from the start, a shown gate can be hovered, and a zoom switch keeps all.
TEST_F(MapObjectsTest, CampsGatesAndSceneryShowThroughTheirRecordSprites)
{
    CQorvuSprite sprites[11];
    for (int k = 0; k < 11; ++k) {
        m_manager->m_recordSprites[k] = &sprites[k];
    }
    LoadStandardRecords(0);
    EXPECT_EQ(m_manager->m_headquarters[0]->m_looks[0], &sprites[0]);
    EXPECT_EQ(m_manager->m_headquarters[1]->m_looks[1], &sprites[3]);
    // Side 0 is the viewer's own (look 0), side 1 the enemy (look 1).
    const bool shownBefore[11] = {true, false, false, true, false, true, false, false, false, false, true};
    for (int k = 0; k < 11; ++k) {
        EXPECT_EQ(sprites[k].IsVisible(), shownBefore[k]) << k;
    }

    // The gate's closed look, with a picture that can be hit.
    CQorvuSurface* picture = NewSurface(m_map.Allocator());
    ASSERT_TRUE(picture->AllocPlanes(64, 48, false, m_map.Allocator()));
    for (int i = 0; i < 48 * picture->Pitch(); ++i) {
        picture->Pixels()[i] = 0xFF808080u;
    }
    m_manager->m_recordSurfaces[0][7] = picture;
    m_manager->m_records[7].maskImage = 0;
    GetBattleMapView().origin = {};
    EXPECT_EQ(FindRecordAt({110, 210}), -1) << "not shown before its first tick";
    m_manager->m_gates[0]->Tick();
    EXPECT_TRUE(sprites[7].IsVisible());
    UpdateHoveredRecord({110, 210});
    EXPECT_EQ(GetHoveredRecord(), 7);
    EXPECT_EQ(GetHoveredObject(), m_manager->m_gates[0]);

    SetObjectZoom(1);
    for (int k = 0; k < 11; ++k) {
        EXPECT_EQ(sprites[k].IsVisible(), shownBefore[k] || k == 7) << k;
    }

    m_manager->m_recordSurfaces[0][7] = nullptr;
    DeleteSurface(picture);
    for (CQorvuSprite*& sprite : m_manager->m_recordSprites) {
        sprite = nullptr;
    }
}

TEST_F(MapObjectsTest, AMaskIndexPastTheRecordsIsNeverHit)
{
    LoadStandardRecords(0);
    m_manager->m_recordShown[10] = 1;
    EXPECT_EQ(HitTestRecord(110, 210, *m_manager, 10), 0); // mask image 99 of 11 records
    EXPECT_EQ(FindRecordAt({110, 210}), -1);
    EXPECT_EQ(HitTestRecord(110, 210, *m_manager, 480), 0);
}

TEST_F(MapObjectsTest, FortsChangeHandsOnlyToOneSide)
{
    CBtlObjFort fort;
    fort.m_side = 1;
    GetMapObjectFacts().tickDue = 1;
    fort.Claim(0);
    fort.Claim(1);
    fort.Tick();
    EXPECT_EQ(fort.GetSide(), 1);
    fort.Claim(0);
    fort.Tick();
    EXPECT_EQ(fort.GetSide(), 0);
    fort.Tick(); // nobody there: the owner stays
    EXPECT_EQ(fort.GetSide(), 0);
    fort.Claim(1);
    fort.Claim(2); // side 1 with nobody's side is another combination
    fort.Tick();
    EXPECT_EQ(fort.GetSide(), 0);
    const int32_t rect[4] = {};
    fort.Place({100, 100}, rect);
    EXPECT_EQ(fort.ContainsCell({105, 105}), 1);
    EXPECT_EQ(fort.ContainsCell({106, 100}), 0);
}

// A fort changing hands before the player: the minimap flashes it, the capture sound plays with
// the player's own taken (921, the marker 40 above) or lost (922, 72 above) call, the new owner's
// flag rises and the gauges count it; unattended only the gauges change.
TEST_F(MapObjectsTest, AFortChangingHandsShowsThePlayerWhatHeTookAndWhatHeLost)
{
    CBtlObjFort fort;
    const int32_t rect[4] = {};
    fort.Place({100, 100}, rect);
    fort.m_index = 2;
    fort.m_side = 1;
    MapObjectFacts& facts = GetMapObjectFacts();
    facts.tickDue = 1;
    facts.playerSideMask = 1;
    m_objects.PlaceEverythingAt({500, 400});
    const BattlePoint centre = {103 * kPositionUnitsPerCell, 103 * kPositionUnitsPerCell};

    fort.Claim(0);
    fort.Tick();
    EXPECT_EQ(m_objects.minimapMarks, std::vector<BattlePoint>{centre});
    EXPECT_EQ(m_objects.sounds, (std::vector<int>{129, 921}));
    ASSERT_EQ(m_objects.markers.size(), 1u);
    EXPECT_EQ(m_objects.markers[0].captured, 1);
    EXPECT_EQ(m_objects.markers[0].screen, (BattlePoint{500, 360}));
    ASSERT_EQ(m_objects.effects.size(), 1u);
    EXPECT_EQ(m_objects.effects[0].kind, 23) << "the own side's flag";
    EXPECT_EQ(m_objects.strongpoints, (std::vector<std::pair<int, int>>{{0, 1}, {1, -1}}));
    EXPECT_EQ(m_objects.fortsTakenByPlayer, std::vector<int>{2});

    fort.Claim(1);
    fort.Tick();
    EXPECT_EQ(m_objects.sounds, (std::vector<int>{129, 921, 129, 922}));
    ASSERT_EQ(m_objects.markers.size(), 2u);
    EXPECT_EQ(m_objects.markers[1].captured, 0);
    EXPECT_EQ(m_objects.markers[1].screen, (BattlePoint{500, 328}));
    ASSERT_EQ(m_objects.effects.size(), 2u);
    EXPECT_EQ(m_objects.effects[1].kind, 24) << "the enemy's flag";
    EXPECT_EQ(m_objects.fortsTakenByPlayer, std::vector<int>{2}) << "a lost fort brings no advice";

    facts.unattended = 1;
    fort.Claim(0);
    fort.Tick();
    EXPECT_EQ(fort.GetSide(), 0);
    EXPECT_EQ(m_objects.sounds.size(), 4u);
    EXPECT_EQ(m_objects.markers.size(), 2u);
    EXPECT_EQ(m_objects.minimapMarks.size(), 2u);
    EXPECT_EQ(m_objects.strongpoints.size(), 6u);
}

// The siege noise runs through 136, 137 and 138; a siege that stops and starts again begins at 136.
TEST_F(MapObjectsTest, ARenewedSiegeNoiseBeginsTheRoundAgain)
{
    m_objects.PlaceEverythingAt({100, 100});
    m_objects.loopPlayedMs = 3'001;
    CBtlObjHeadQuarters hq;
    hq.Place({100, 100});
    hq.SetSide(1);
    hq.m_siegeCounters[4] = 100;
    hq.Tick();
    EXPECT_EQ(m_objects.loops, (std::vector<int>{136}));
    hq.Tick();
    EXPECT_EQ(m_objects.loops, (std::vector<int>{136, 137})) << "the next after 3 s";
    hq.m_siegeCounters[4] = 0;
    hq.Tick(); // the siege stops: the noise fades
    EXPECT_EQ(hq.m_noiseSound, 0u);
    hq.m_siegeCounters[4] = 100;
    hq.Tick();
    EXPECT_EQ(m_objects.loops, (std::vector<int>{136, 137, 136}));
}

TEST_F(MapObjectsTest, ABreakingGatePlaysAndSealsOnceAndShowsOpen)
{
    ASSERT_TRUE(m_map.Build());
    CBtlObjDoor gate;
    gate.Place({100, 100});
    gate.SetDefenderSide();
    gate.m_durability = 50;
    GetMapObjectFacts().tickDue = 1;
    GetMapObjectFacts().viewMask = 1; // side 0 watches; the gate is side 1's
    EXPECT_EQ(gate.LetsPass(1), 1);
    EXPECT_EQ(gate.LetsPass(0), 0);
    gate.Tick();
    EXPECT_EQ(gate.m_state, CBtlObjDoor::kClosed);
    gate.m_durability = 0;
    gate.Tick();
    gate.Tick();
    gate.Tick();
    ASSERT_EQ(m_objects.effects.size(), 1u);
    EXPECT_EQ(m_objects.effects[0].kind, 15);
    EXPECT_EQ(m_objects.sounds, (std::vector<int>{149}));
    EXPECT_EQ(gate.m_state, CBtlObjDoor::kOpen);
    EXPECT_EQ(gate.LetsPass(0), 1);
}

TEST_F(MapObjectsTest, AnOwnUnitOpensTheGateThroughHalfOpen)
{
    ASSERT_TRUE(m_map.Build());
    CBtlObjDoor gate;
    gate.Place({100, 100});
    gate.SetDefenderSide();
    gate.m_durability = 50;
    GetMapObjectFacts().tickDue = 1;
    MarkCellOccupancy(*GetGridCell({101, 100}), 1, 20); // unit 20, side 1
    gate.Tick();
    EXPECT_EQ(gate.m_state, CBtlObjDoor::kHalfOpen);
    gate.Tick();
    EXPECT_EQ(gate.m_state, CBtlObjDoor::kOpen);
    ClearOccupancy();
    gate.Tick();
    EXPECT_EQ(gate.m_state, CBtlObjDoor::kHalfOpen);
    gate.Tick();
    EXPECT_EQ(gate.m_state, CBtlObjDoor::kClosed);
}

TEST_F(MapObjectsTest, AnUnspottedEnemyGateShowsClosedWhileOpen)
{
    ASSERT_TRUE(m_map.Build());
    CBtlObjDoor gate;
    gate.Place({100, 100});
    gate.SetDefenderSide();
    gate.m_durability = 50;
    gate.m_state = CBtlObjDoor::kOpen;
    GetMapObjectFacts().viewMask = 1;                   // the viewer is side 0
    MarkCellOccupancy(*GetGridCell({100, 100}), 1, 20); // a defender keeps it open
    gate.Tick();
    EXPECT_EQ(gate.m_state, CBtlObjDoor::kOpen);
    EXPECT_EQ(gate.m_shownState, CBtlObjDoor::kClosed);
    gate.m_spotted = 1;
    gate.Tick();
    EXPECT_EQ(gate.m_shownState, CBtlObjDoor::kOpen);
    ClearOccupancy();
}

TEST_F(MapObjectsTest, RecordTintsFollowHoverMarksAndSelection)
{
    LoadStandardRecords(0);
    m_manager->m_hoveredRecord = 4;
    m_manager->m_recordMarks[5] = 1;
    UpdateRecordTints([](const IBtlFocusableObj* object, void*) { return object->GetKind() == kBtlObjGate ? 1 : 0; },
                      nullptr);
    EXPECT_EQ(m_manager->m_recordTints[4], 0x40808040u); // hovered
    EXPECT_EQ(m_manager->m_recordTints[5], 0x40202030u); // marked
    EXPECT_EQ(m_manager->m_recordTints[7], 0x40808040u); // a selected gate's record
    EXPECT_EQ(m_manager->m_recordTints[10], 0x40404040u);
}

TEST_F(MapObjectsTest, ASiegeFromAThousandUnitsStartsAtTheTwentyFirstStep)
{
    CBtlObjHeadQuarters hq;
    hq.Place({100, 100});
    hq.SetSide(1);
    SiegeUnitFacts besieger;
    besieger.exists = 1;
    besieger.side = 0;
    besieger.besieging = 1;
    besieger.troops = 5000;
    besieger.position = {hq.m_centrePosition.x + 1'024'000, hq.m_centrePosition.y};
    m_objects.units[3] = besieger;
    int firstLoss = 0;
    for (int step = 1; step <= 30 && firstLoss == 0; ++step) {
        hq.SiegeStep();
        if (!m_objects.losses.empty()) {
            firstLoss = step;
        }
    }
    EXPECT_EQ(hq.m_siegeDelays[3], 2000);
    EXPECT_EQ(firstLoss, 21);

    // The besieger leaves the field: its slot forgets the siege.
    m_objects.units.clear();
    hq.SiegeStep();
    EXPECT_EQ(hq.m_siegeCounters[3], 0);
    EXPECT_EQ(hq.m_siegeDelays[3], 0);
}

TEST_F(MapObjectsTest, HeadquartersGeometry)
{
    CBtlObjHeadQuarters hq;
    hq.Place({100, 100});
    EXPECT_EQ(hq.m_centrePosition, (BattlePoint{(5000 + 200) * 1024, (5000 + 200) * 1024}));
    EXPECT_EQ(hq.ContainsCell({107, 107}), 1);
    EXPECT_EQ(hq.ContainsCell({108, 100}), 0);
    EXPECT_EQ(hq.IsInRange({0, 0}, 0), 0);
    EXPECT_EQ(hq.IsInRange({100 * 51'200 - 10, 100 * 51'200}, 11), 1);
    // A gate is met on one face only: an upright gate's west face, a level gate's north face; the
    // area's corners are its cells' top-left corners, so it reaches two cells along the wall before
    // the gate and one after it, and nothing on the far face.
    struct ApproachCase {
        int orientation;
        int32_t x, y; // position units
        int inReach;
    };
    constexpr int32_t C = 51'200;
    constexpr ApproachCase kApproach[] = {
        {0, 100 * C - 10, 101 * C, 1}, // at the west face, on the gate's middle line
        {1, 99 * C - 10, 98 * C, 1},   // the area's first corner, two rows above the gate
        {0, 99 * C - 20, 98 * C, 0},   // just beyond it
        {1, 100 * C, 103 * C + 10, 1}, // the area's last row, one below the gate
        {0, 100 * C, 104 * C - 10, 0}, // the area's far edge is no corner
        {0, 101 * C, 101 * C + 10, 0}, // the gate's middle line is no corner either
        {0, 102 * C + 10, 101 * C, 0}, // just past the east face
        {3, 100 * C, 99 * C - 10, 1},  // above the north face
        {2, 98 * C - 10, 99 * C, 1},   // the area's first corner, two cells west of the gate
        {2, 103 * C + 10, 100 * C, 1}, // its last column, one cell east of the gate
        {3, 104 * C - 10, 100 * C, 0}, // the far edge again
        {2, 101 * C, 100 * C + 10, 1}, // on the north face
        {2, 101 * C, 101 * C + 10, 0}, // the gate's middle line
        {3, 100 * C, 102 * C + 10, 0}, // just past the south face
    };
    for (const ApproachCase& c : kApproach) {
        CBtlObjDoor gate;
        gate.m_orientation = c.orientation;
        gate.Place({100, 100});
        EXPECT_EQ(gate.IsInApproachRange({c.x, c.y}, 11), c.inReach) << c.orientation << " " << c.x << "," << c.y;
    }
    // The camp is met from each of its four sides alike: its far edges are as near as its near ones.
    struct CampCase {
        const char* side;
        int32_t x, y;
        int inReach;
    };
    constexpr CampCase kCamp[] = {
        {"west", 100 * C - 10, 104 * C, 1},          {"west, beyond", 100 * C - 20, 104 * C, 0},
        {"north", 104 * C, 100 * C - 10, 1},         {"north, beyond", 104 * C, 100 * C - 20, 0},
        {"east", 108 * C + 10, 104 * C, 1},          {"east, beyond", 108 * C + 20, 104 * C, 0},
        {"south", 104 * C, 108 * C + 10, 1},         {"south, beyond", 104 * C, 108 * C + 20, 0},
        {"far corner", 108 * C + 7, 108 * C + 7, 1},
    };
    for (const CampCase& c : kCamp) {
        EXPECT_EQ(hq.IsInRange({c.x, c.y}, 11), c.inReach) << c.side;
    }
    EXPECT_EQ(hq.NearestCorner({0, 0}),
              (BattlePoint{hq.m_centrePosition.x - 189'440, hq.m_centrePosition.y - 189'440}));
    EXPECT_EQ(hq.SetSide(2), 0);
    hq.PlaceGuardPoints({0, 5});
    EXPECT_EQ(hq.m_guardPoints[0], (BattlePoint{hq.m_centrePosition.x, hq.m_centrePosition.y + 307'200}));
    EXPECT_EQ(hq.m_guardPoints[4], (BattlePoint{hq.m_centrePosition.x - 204'800, hq.m_centrePosition.y + 307'200}));
    const BattlePoint before = hq.m_guardPoints[1];
    hq.PlaceGuardPoints({0, 0});
    EXPECT_EQ(hq.m_guardPoints[1], before);
}

} // namespace

// A town building's picture goes into its record's sprite surface, and the record's depth is moved
// by the map depth under the record less the base depth; empty depth pixels stay behind all.
TEST(TownBuildingImageTest, ThePictureIsCopiedAndItsDepthShiftedByTheMapDepth)
{
    ScopedMapLooks looks;
    ovgl::CMemoryAllocator heap;
    auto manager = std::make_unique<CBtlObjManager>();
    InstallBtlObjManager(manager.get());
    manager->m_recordCount = 1;
    manager->m_records[0].cellX = 70;
    manager->m_records[0].cellY = 80;
    manager->m_baseDepth = 1000;
    SetDepthCell(80, 70, 1250);
    CQorvuSurface* building = NewSurface(&heap);
    CQorvuSurface* target = NewSurface(&heap);
    ASSERT_TRUE(building->AllocPlanes(2, 2, false, &heap));
    ASSERT_TRUE(target->AllocPlanes(2, 2, true, &heap));
    for (int i = 0; i < 2 * building->Pitch(); ++i) {
        building->Pixels()[i] = 0xFF102030u;
        target->Pixels()[i] = 0;
    }
    const uint32_t depths[4] = {0x80000010u, 0x00000000u, 0x7F000000u, 0x00FFFFF0u};
    target->DepthPlane()[0] = depths[0];
    target->DepthPlane()[1] = depths[1];
    target->DepthPlane()[target->Pitch()] = depths[2];
    target->DepthPlane()[target->Pitch() + 1] = depths[3];
    CQorvuSprite sprite;
    sprite.SetSurface(target, 32);
    manager->m_recordSprites[0] = &sprite;
    manager->m_buildingSurfaces[5] = building;

    PlaceTownBuildingImage(kTownBuildingCount, 0); // no such building: nothing
    EXPECT_EQ(target->Pixels()[0], 0u);
    EXPECT_EQ(target->DepthPlane()[0], depths[0]);
    PlaceTownBuildingImage(5, 0);
    EXPECT_EQ(target->Pixels()[0], 0xFF102030u);
    EXPECT_EQ(target->Pixels()[target->Pitch() + 1], 0xFF102030u);
    EXPECT_EQ(target->DepthPlane()[0], 0x80000010u + 250u) << "shifted, top byte kept";
    EXPECT_EQ(target->DepthPlane()[1], 0x00FFFFFFu) << "empty";
    EXPECT_EQ(target->DepthPlane()[target->Pitch()], 0x00FFFFFFu) << "zero low bits count as empty";
    EXPECT_EQ(target->DepthPlane()[target->Pitch() + 1], 0x000000EAu) << "wraps in the low 24 bits";

    manager->m_recordSprites[0] = nullptr;
    manager->m_buildingSurfaces[5] = nullptr;
    InstallBtlObjManager(nullptr);
    DeleteSurface(building);
    DeleteSurface(target);
}
