// The battlefield's headquarters and forts as the game wires them: a castle battle of the default
// data with the port the game installs.
#include "battle/sim/map/map_object_port.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/install_hooks.h"
#include "battle/sim/battle_field.h"
#include "battle/sim/battle_sound.h"
#include "battle/sim/battle_state.h"
#include "battle/sim/battle_tallies.h"
#include "battle/sim/map/battle_grid.h"
#include "battle/sim/map/battle_map_view.h"
#include "battle/sim/map/map_objects.h"
#include "battle/sim/map/obj_manager.h"
#include "battle/sim/unit_formation.h"
#include "battle/sim/unit_movement.h"
#include "battle/sim/units_tick.h"
#include "battle/stage/battle_camera.h"
#include "battle/stage/command_window.h"
#include "battle/tests/battle_fixture.h"
#include "battle/tests/map_fixture.h"
#include "ovgl/memory_allocator.h"
#include "ovgl/system.h"
#include "platform/resources/resource_pack.h"
#include "ui/sprite/effect_anime.h"
#include "ui/ui_port.h"
#include "world/adjust_param.h"
#include "world/tests/world_fixture.h"

namespace {

constexpr int kTwoGateCastle = 14; // walls, two gates, two forts

class MapObjectPortTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = std::string(QV_DATA_DIR) + "/";
        ASSERT_NO_FATAL_FAILURE(OpenBattleOnDataSet(m_folder, m_arenas, &m_manager,
                                                    {.testWorld = true, .formations = true, .freshBattle = true}));
        InstallAllHooks();
        SetParam(176, 10); // the default data's siege strength

        BattleSetup setup;
        setup.Clear();
        ResetBattleSetup(&setup);
        setup.SetMapId(kTwoGateCastle);
        setup.SetReserveTroops(1, 1500);
        ASSERT_EQ(FillBattleUnitEntryFromPerson(0, setup.Entry(0), 0, 3000), 1);
        ASSERT_EQ(FillBattleUnitEntryFromPerson(10, setup.Entry(60), 0, 3000), 1);
        BattleState* state = GetBattleState();
        ASSERT_EQ(InitBattleState(state, &setup, -1, 1, -1, 0, 0), 1);
        ASSERT_EQ(SetupBattle(&setup, &m_heaps.heaps.map, &m_heaps.heaps.second, &m_heaps.heaps.third), 1);
    }
    void TearDown() override { CloseBattleOnDataSet(); }

    // A unit of side 0 that stays where the test puts it.
    CUnitFormation& Besieger()
    {
        CUnitFormation& u = GetBattleUnitManager()->units[0];
        u.interfaceFlags |= kUiPlayerControlled;
        return u;
    }

    // Units 0 and 16 face each other across the gap, on open ground before side 0's camp, with
    // the given types and ranges, unhidden and fighting nothing.
    void FaceOff(int32_t gap, int typeU, int32_t rangeU, int typeV, int32_t rangeV)
    {
        CUnitFormation& u = GetBattleUnitManager()->units[0];
        CUnitFormation& v = GetBattleUnitManager()->units[16];
        ASSERT_TRUE(u.IsActive());
        ASSERT_TRUE(v.IsActive());
        if (m_start == BattlePoint{}) {
            m_start = u.Position();
        }
        PlaceUnit(u, m_start, {32768, 0});
        PlaceUnit(v, {m_start.x + gap, m_start.y}, {-32768, 0});
        u.unitType = typeU;
        u.attackRange = rangeU;
        v.unitType = typeV;
        v.attackRange = rangeV;
        for (CUnitFormation* w : {&u, &v}) {
            w->sight = 2000;
            w->flags &= ~uint32_t(kUnitHidden);
            w->actionStates.Clear();
            w->target = nullptr;
        }
    }

    MapFixture m_map; // the grid
    BattlePoint m_start{};
    CBtlObjManager m_manager;
    TestBattleHeaps m_heaps;
    std::vector<uint8_t> m_arenas[3];
    std::string m_folder;
};

// The framework's battle-map slots read the running battle: its map's size in both scale modes,
// its origin, and effects held back while the battle runs without display.
TEST_F(MapObjectPortTest, TheFrameworkSeesTheRunningBattlesMap)
{
    IUiPort& ui = GetUiPort();
    ASSERT_NE(GetBattleHeap(), nullptr);
    EXPECT_EQ(ui.GetBattleMapWidth(0), GetMapPixelWidth(0));
    EXPECT_EQ(ui.GetBattleMapHeight(1), GetMapPixelHeight(1));
    EXPECT_GT(ui.GetBattleMapWidth(0), ui.GetBattleMapWidth(1)) << "the reduced picture is smaller";
    int32_t x = -1, y = -1;
    ui.GetBattleMapOrigin(&x, &y);
    EXPECT_EQ(x, GetViewOrigin().x);
    EXPECT_EQ(y, GetViewOrigin().y);
    EXPECT_TRUE(ui.AreEffectsSuppressed()) << "this battle runs unattended";
    EXPECT_EQ(StartEffectAnime(16, FieldPoint{}, 0, 0, 0), nullptr);
    GetBattleState()->unattendedNow = 0;
    EXPECT_FALSE(ui.AreEffectsSuppressed());
    GetCameraScroll().dragging = 1;
    EXPECT_TRUE(ui.IsBattleMapDragging());
    GetCameraScroll().dragging = 0;
    EXPECT_FALSE(ui.IsBattleMapDragging());
}

TEST_F(MapObjectPortTest, TheEnemyHeadquartersShootsAUnitBesiegingIt)
{
    BattleState* state = GetBattleState();
    CBtlObjHeadQuarters* hq = GetHeadquarters(1);
    ASSERT_NE(hq, nullptr);
    CUnitFormation& u = Besieger();
    // Just outside the camp's wall, toward the field's middle.
    const BattlePoint centre = hq->m_centrePosition;
    const BattlePoint outside = {centre.x + (centre.x < 64 * kPositionUnitsPerCell ? 1 : -1) * 250 * 1024, centre.y};
    PlaceUnit(u, outside, {0, -32768});
    const int troops = u.troops;
    bool besieged = false;
    for (int i = 0; i < 200 && u.troops == troops; ++i) {
        state->timeLeft = 900'000;
        RunOneUnattendedTick(state);
        besieged = besieged || (u.flags & kUnitInHqRange) != 0;
    }
    EXPECT_TRUE(besieged) << "the unit stands in the camp's shooting range";
    EXPECT_LT(u.troops, troops) << "the camp's shots cost the besieger troops";
    EXPECT_EQ(GetTallySiegeKills(1), troops - u.troops) << "the camp's side counts what it took";
    bool counting = false;
    for (int32_t counter : hq->m_siegeCounters) {
        counting = counting || counter != 0;
    }
    EXPECT_TRUE(counting);
}

TEST_F(MapObjectPortTest, AFortTakenByThePlayerPlaysItsSoundAndCountsOnTheGauge)
{
    BattleState* state = GetBattleState();
    CBtlObjFort* fort = GetFortByIndex(0);
    ASSERT_NE(fort, nullptr);
    fort->SetSide(1);
    const int gaugeBefore = GetBattleCommandWindow(0)->Gauge().heldPoints;
    // The player watches: the objects tick with the battle attended, a unit of side 0 in the fort.
    state->unattendedNow = 0;
    state->playerSideMask = 1;
    MapObjectFacts& facts = GetMapObjectFacts();
    facts.unattended = 0;
    facts.tickDue = 1;
    facts.playerSideMask = 1;
    fort->Claim(0);
    TickMapObjects();
    ASSERT_EQ(fort->GetSide(), 0);
    bool taken = false;
    for (const CBtlSEObject& o : GetBattleSoundManager()->objects) {
        taken = taken || (o.id == 129 && !o.IsFree() && o.position.x == fort->m_centrePosition.x);
    }
    EXPECT_TRUE(taken) << "the fort's sound plays at the fort";
    EXPECT_EQ(GetBattleCommandWindow(0)->Gauge().heldPoints, gaugeBefore + 1) << "side 0's gauge counts the fort";
    EXPECT_EQ(GetBattleCommandWindow(0)->Gauge().flashState, 1) << "and flashes rising";
    StopBattleSounds(GetBattleSoundManager());
}

// A closed gate is spotted by the attacking side's units that have it in sight, anew every scan:
// not from beyond their sight, not by the defenders, not once it stands open.
TEST_F(MapObjectPortTest, AClosedGateIsSpottedByTheAttackersInSight)
{
    CBtlObjDoor* gate = GetGateByIndex(0);
    ASSERT_NE(gate, nullptr);
    BattlePoint at;
    gate->GetPosition(&at);
    CUnitFormation& attacker = GetBattleUnitManager()->units[0];
    CUnitFormation& defender = GetBattleUnitManager()->units[16];
    ASSERT_TRUE(attacker.IsActive());
    ASSERT_TRUE(defender.IsActive());
    const int32_t sight = MaxInt(1, attacker.sight) * 1024;
    const BattlePoint far{at.x + 4 * sight, at.y};
    struct Case {
        const char* what;
        BattlePoint attackerAt, defenderAt;
        int state;
        int spotted;
    };
    const Case kCases[] = {
        {"in sight", {at.x + sight / 2, at.y}, far, CBtlObjDoor::kClosed, 1},
        {"beyond sight", {at.x + sight + 1024, at.y}, far, CBtlObjDoor::kClosed, 0},
        {"a defender close by", far, {at.x + 1024, at.y}, CBtlObjDoor::kClosed, 0},
        {"open", {at.x + sight / 2, at.y}, far, CBtlObjDoor::kOpen, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        PlaceUnit(attacker, c.attackerAt, {-32768, 0});
        PlaceUnit(defender, c.defenderAt, {32768, 0});
        gate->m_state = c.state;
        gate->m_spotted = 1; // left from an earlier scan
        EngagementScan(0);
        EXPECT_EQ(gate->m_spotted, c.spotted);
        EXPECT_EQ(attacker.targetsInSight.Find(gate) != nullptr, c.spotted != 0);
        EXPECT_EQ(defender.targetsInSight.Find(gate), nullptr);
    }
    gate->m_state = CBtlObjDoor::kClosed;
}

// The sound objects are shared by the whole field: once the camp's alarm has been freed (every
// sound stopped at the end of a direction) and its object handed to another sound, the camp must
// neither take that sound for its own alarm nor stop it.
TEST_F(MapObjectPortTest, ACampNeverStopsASoundItsFreedAlarmObjectWasGivenTo)
{
    BattleState* state = GetBattleState();
    CBtlObjHeadQuarters* hq = GetHeadquarters(1);
    ASSERT_NE(hq, nullptr);
    state->unattendedNow = 0;
    MapObjectFacts& facts = GetMapObjectFacts();
    facts.unattended = 0;
    facts.paused = 0;
    facts.playerSideMask = 1; // the camp is the enemy's: its alarm sounds to the player
    // A view that takes in the whole field: the camp is on the screen wherever the camera stands.
    facts.viewWidth = 1 << 24;
    facts.viewHeight = 1 << 24;
    const BattlePoint screen = GetMapObjectPort().ToScreen(hq->m_centrePosition, 3);
    ASSERT_GE(screen.x, -64);
    ASSERT_GE(screen.y, -64);
    CBtlSoundManager* m = GetBattleSoundManager();
    auto alarms = [m] {
        int n = 0;
        for (const CBtlSEObject& o : m->objects) {
            n += o.id == 131 && !o.IsFree() ? 1 : 0;
        }
        return n;
    };

    hq->m_attacked = 1;
    hq->Tick();
    ASSERT_EQ(alarms(), 1) << "the besieged camp's alarm runs";
    StopBattleSounds(m);
    ASSERT_EQ(alarms(), 0);
    CBtlSEObject* other = PlayBattleSoundAt(m, 140, {0, 0}, 0);
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(other->id, 140);

    hq->Tick();
    EXPECT_EQ(alarms(), 1) << "the alarm starts again: the object it had is another sound now";
    EXPECT_EQ(other->id, 140);
    hq->m_attacked = 0;
    hq->Tick();
    EXPECT_EQ(alarms(), 0) << "the siege over, the alarm stops";
    EXPECT_FALSE(other->IsFree()) << "and the other sound plays on";
    EXPECT_EQ(other->id, 140);
    StopBattleSounds(m);
}

// A spotted gate is in the attacker's reach when one of its soldiers stands at the gate's approach:
// in melee within a soldier's reach, else in the shooting range of an archer; whatever stands in
// the unit's way does not matter.
TEST_F(MapObjectPortTest, ASpottedGateIsInReachWhenASoldierReachesItsApproach)
{
    CBtlObjDoor* gate = GetGateByIndex(0);
    ASSERT_NE(gate, nullptr);
    gate->m_state = CBtlObjDoor::kClosed;
    BattlePoint at;
    gate->GetPosition(&at);
    CUnitFormation& u = GetBattleUnitManager()->units[0];
    ASSERT_TRUE(u.IsActive());
    const BattlePoint corner{gate->m_cellX * 51'200, gate->m_cellY * 51'200};
    const int32_t melee = MaxInt(1, GetAdjustParamValue(210)) * 1024;
    struct Case {
        const char* what;
        int type;
        int32_t range;
        int32_t off; // the soldiers' distance from a corner of the approach
        int melee, ranged;
    };
    const Case kCases[] = {
        {"foot at the approach", 0, 0, melee / 2, 1, 0},
        {"foot a step too far", 0, 0, melee + 6 * 51'200, 0, 0},
        {"archer in range", 2, 20 * 51'200, melee + 6 * 51'200, 0, 1},
        {"archer out of range", 2, 4 * 51'200, melee + 6 * 51'200, 0, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        PlaceUnit(u, {at.x + 6 * 51'200, at.y + 6 * 51'200}, {-32768, 0});
        u.unitType = c.type;
        u.attackRange = c.range;
        u.blockingObject = nullptr;
        // The gate's approach lies up and left of the gate; the soldiers stand off it the other way.
        for (PooledNode* n = u.activeSoldiers.First(); n != nullptr; n = n->next) {
            CUnitSoldier& s = *static_cast<CUnitSoldier*>(n->object);
            s.position = {corner.x + 6 * 51'200 + c.off, corner.y + 6 * 51'200};
            s.flags &= ~uint32_t(kSoldierSecondLine | kSoldierHidden);
        }
        if (c.off < melee) {
            for (PooledNode* n = u.activeSoldiers.First(); n != nullptr; n = n->next) {
                static_cast<CUnitSoldier*>(n->object)->position = {corner.x + c.off, corner.y};
            }
        }
        u.sight = 2000;
        EngagementScan(1);
        ASSERT_NE(u.targetsInSight.Find(gate), nullptr) << "the gate is spotted";
        EXPECT_EQ(u.meleeList.Find(gate) != nullptr, c.melee != 0);
        EXPECT_EQ(u.rangedList.Find(gate) != nullptr, c.ranged != 0);
        EXPECT_EQ(u.reachList.Find(gate) != nullptr, c.melee + c.ranged != 0);
    }
}

// On a full scan the shooting stance follows what a unit fights. Two archers close together keep
// their bows while neither fights; once one fights the other in melee it puts its bow away, and the
// other, now attacked in melee, does too.
TEST_F(MapObjectPortTest, TheShootingStanceFollowsTheFoughtObject)
{
    CUnitFormation& u = GetBattleUnitManager()->units[0];
    CUnitFormation& v = GetBattleUnitManager()->units[16];
    for (int fights = 0; fights < 2; ++fights) {
        SCOPED_TRACE(fights != 0 ? "fighting" : "not fighting");
        // Bows without range: they meet in melee.
        ASSERT_NO_FATAL_FAILURE(FaceOff(4 * 1024, 2, 0, 2, 0));
        u.target = &v;
        v.target = &u;
        u.actionStates.Clear();
        if (fights != 0) {
            u.actionStates.Push(kActionFightUnit, nullptr, nullptr, &v);
        }
        EngagementScan(1);
        ASSERT_NE(u.meleeList.Find(&v), nullptr);
        EXPECT_EQ((u.flags & kUnitShooting) != 0, fights == 0);
        EXPECT_EQ((v.flags & kUnitShooting) != 0, fights == 0);
    }
    u.actionStates.Clear();
    u.target = v.target = nullptr;
}

// Melee contacts are found soldier to soldier: two units whose leaders stand far apart are in melee
// as soon as one soldier stands by an enemy soldier, keyed by the soldiers' distance, and both sides
// know it. The attacked unit counts the other among its attackers only when it is the ordered target.
TEST_F(MapObjectPortTest, MeleeContactsAreFoundSoldierToSoldier)
{
    CUnitFormation& u = GetBattleUnitManager()->units[0];
    CUnitFormation& v = GetBattleUnitManager()->units[16];
    const int32_t melee = MaxInt(1, GetAdjustParamValue(210)) * 1024;
    struct Case {
        const char* what;
        int32_t gap; // between the soldier that steps out and the enemy soldier
        bool ordered;
        bool contact;
    };
    const Case kCases[] = {
        {"by an enemy soldier", melee / 2, false, true},
        {"ordered at it", melee / 2, true, true},
        {"just out of reach", melee + 1024, true, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(FaceOff(400 * 1024, 0, 0, 0, 0));
        u.target = c.ordered ? &v : nullptr;
        // A front soldier of u (not its leader) walks round to v's back.
        CUnitSoldier* out = nullptr;
        for (PooledNode* n = u.activeSoldiers.First(); n != nullptr && out == nullptr; n = n->next) {
            CUnitSoldier* s = static_cast<CUnitSoldier*>(n->object);
            if ((s->flags & (kSoldierLeader | kSoldierSecondLine | kSoldierHidden)) == 0) {
                out = s;
            }
        }
        ASSERT_NE(out, nullptr);
        // Behind v's rearmost soldier, so that no other soldier of v is nearer.
        const CUnitSoldier* rear = v.GetLeaderSoldier();
        for (PooledNode* n = v.activeSoldiers.First(); n != nullptr; n = n->next) {
            const CUnitSoldier* s = static_cast<const CUnitSoldier*>(n->object);
            rear = s->position.x > rear->position.x ? s : rear;
        }
        out->position = {rear->position.x + c.gap, rear->position.y};
        EngagementScan(1);
        ASSERT_NE(u.targetsInSight.Find(&v), nullptr);
        const PooledNode* contact = u.meleeList.Find(&v);
        ASSERT_EQ(contact != nullptr, c.contact);
        EXPECT_EQ(u.reachList.Find(&v) != nullptr, c.contact);
        EXPECT_EQ(v.meleeList.Find(&u) != nullptr, c.contact) << "melee is mutual";
        if (contact != nullptr) {
            EXPECT_LE(contact->key, c.gap) << "keyed by the nearest soldiers";
        }
        EXPECT_EQ(v.attackers.Find(&u) != nullptr, c.contact && c.ordered);
        EXPECT_EQ(out->target != nullptr, c.contact && c.ordered);
    }
    u.target = nullptr;
}

// An archer within range and with a line of fire shoots: each of its front soldiers takes an enemy
// soldier no other soldier has taken yet, and the archer counts among the enemy's attackers.
TEST_F(MapObjectPortTest, ArchersTakeEnemySoldiersNotYetAttacked)
{
    CUnitFormation& u = GetBattleUnitManager()->units[0];
    CUnitFormation& v = GetBattleUnitManager()->units[16];
    ASSERT_NO_FATAL_FAILURE(FaceOff(150 * 1024, 2, 400 * 1024, 0, 0));
    ASSERT_TRUE(GetBattleField().HasLineOfFire(u.Position(), v.Position()));
    EngagementScan(1);
    EXPECT_NE(u.rangedList.Find(&v), nullptr);
    EXPECT_EQ(u.meleeList.Find(&v), nullptr);
    EXPECT_NE(v.attackers.Find(&u), nullptr);
    std::vector<const CUnitSoldier*> taken;
    for (PooledNode* n = u.activeSoldiers.First(); n != nullptr; n = n->next) {
        const CUnitSoldier& s = *static_cast<const CUnitSoldier*>(n->object);
        if (s.target != nullptr) {
            ASSERT_NE(s.TargetSoldier(), nullptr);
            EXPECT_EQ(s.TargetSoldier()->unit, &v);
            EXPECT_NE(s.TargetSoldier()->flags & kSoldierAttacked, 0u);
            for (const CUnitSoldier* t : taken) {
                EXPECT_NE(t, s.TargetSoldier()) << "two shooters on one soldier";
            }
            taken.push_back(s.TargetSoldier());
        }
    }
    EXPECT_FALSE(taken.empty());
}

} // namespace

// The castle's garrison behind its closed gates is out of the attackers' sight, however near; on
// the walls or out on the field it is seen, and so is everything once a gate lies broken or the
// attackers' plan lets them see all.
TEST_F(MapObjectPortTest, AGarrisonBehindClosedGatesIsSeenOnlyOnTheWallsOrOnceAGateBreaks)
{
    CUnitFormation& attacker = GetBattleUnitManager()->units[0];
    CUnitFormation& defender = GetBattleUnitManager()->units[16];
    ASSERT_TRUE(attacker.IsActive());
    ASSERT_TRUE(defender.IsActive());
    const auto centre = [](int worldX, int worldY) {
        return BattlePoint{(worldX * 50 + 25) * 1024, (worldY * 50 + 25) * 1024};
    };
    // The walls run from (111, 95) to (183, 159), two cells thick; the attacker waits west of them.
    const BattlePoint inside = centre(131, 135), onWall = centre(112, 135), field = centre(95, 123);
    PlaceUnit(attacker, centre(97, 135), {32768, 0});
    attacker.sight = 2000;
    BattleState* state = GetBattleState();
    const auto seen = [&](BattlePoint at) {
        PlaceUnit(defender, at, {-32768, 0});
        defender.GetLeaderSoldier()->previousPosition = at; // the leader's cell decides
        defender.flags &= ~uint32_t(kUnitHidden);
        defender.actionStates.Clear();
        EngagementScan(0);
        const bool inList = attacker.targetsInSight.Find(&defender) != nullptr;
        EXPECT_EQ(inList, (defender.flags & kUnitInSight) != 0);
        return inList;
    };
    EXPECT_FALSE(seen(inside)) << "behind the closed gates";
    EXPECT_TRUE(seen(onWall)) << "up on the walls";
    EXPECT_TRUE(seen(field)) << "out on the field";
    state->activePlan[0] = 11;
    EXPECT_TRUE(seen(inside)) << "the attackers' plan sees all";
    state->activePlan[0] = -1;
    GetGateByIndex(0)->m_durability = 0;
    UpdateSealedCells(*GetBattleGrid());
    EXPECT_TRUE(seen(inside)) << "through the broken gate";
}

// The enemy camp is reached by the unit's soldiers, not measured from its leader: foot soldiers at
// the camp's edge meet it in melee though their leader stands well back, archers reach it within
// their range unless the camp has no reserve left to shoot at, and a unit up on the walls reaches
// nothing. Soldiers take the camp as their target when the unit was sent against it.
TEST_F(MapObjectPortTest, TheEnemyCampIsReachedByTheUnitsSoldiers)
{
    CBtlObjHeadQuarters* hq = GetHeadquarters(1);
    ASSERT_NE(hq, nullptr);
    CUnitFormation& u = Besieger();
    ASSERT_TRUE(u.IsActive());
    BattleState* state = GetBattleState();
    const int32_t melee = MaxInt(1, GetAdjustParamValue(210)) * 1024;
    const int32_t cell = 51'200;
    // Soldiers stand off the middle of the camp's left edge; the leader waits 8 cells back.
    const BattlePoint edge{hq->m_cellX * cell, (hq->m_cellY + 4) * cell};
    const BattlePoint back{edge.x - 8 * cell, edge.y};
    const BattlePoint wall{182 * cell + cell / 2, 129 * cell + cell / 2}; // the east wall behind the camp
    struct Case {
        const char* what;
        int type;
        int32_t range;
        BattlePoint leader;
        int32_t off; // the soldiers' distance from the camp's edge
        bool ordered;
        int32_t reserve;
        int melee, ranged;
        bool soldiersTarget;
    };
    const Case kCases[] = {
        {"foot at the edge", 0, 0, back, melee / 2, false, 1500, 1, 0, false},
        {"foot sent against it", 0, 0, back, melee / 2, true, 1500, 1, 0, true},
        {"foot a step too far", 0, 0, back, melee + cell, true, 1500, 0, 0, false},
        {"archers in range", 2, 6 * cell, back, 4 * cell, false, 1500, 0, 1, true},
        {"archers out of range", 2, 3 * cell, back, 4 * cell, false, 1500, 0, 0, false},
        {"nothing left to shoot at", 2, 6 * cell, back, 4 * cell, false, 0, 0, 0, false},
        {"archers on the walls", 2, 20 * cell, wall, 4 * cell, false, 1500, 0, 0, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        PlaceUnit(u, c.leader, {32768, 0});
        u.GetLeaderSoldier()->previousPosition = c.leader;
        u.unitType = c.type;
        u.attackRange = c.range;
        u.sight = 2000;
        u.target = c.ordered ? hq : nullptr;
        u.actionStates.Clear();
        state->reserveTroops[1] = c.reserve;
        for (PooledNode* n = u.activeSoldiers.First(); n != nullptr; n = n->next) {
            CUnitSoldier& s = *static_cast<CUnitSoldier*>(n->object);
            s.position = {edge.x - c.off, edge.y};
            s.flags &= ~uint32_t(kSoldierSecondLine | kSoldierHidden);
        }
        EngagementScan(1);
        ASSERT_NE(u.targetsInSight.Find(hq), nullptr) << "the camp is in sight";
        EXPECT_EQ(u.meleeList.Find(hq) != nullptr, c.melee != 0);
        EXPECT_EQ(u.rangedList.Find(hq) != nullptr, c.ranged != 0);
        EXPECT_EQ(u.reachList.Find(hq) != nullptr, c.melee + c.ranged != 0);
        int targeting = 0;
        for (PooledNode* n = u.activeSoldiers.First(); n != nullptr; n = n->next) {
            targeting += static_cast<CUnitSoldier*>(n->object)->target == hq ? 1 : 0;
        }
        EXPECT_EQ(targeting == u.activeSoldierCount, c.soldiersTarget) << targeting << " of " << u.activeSoldierCount;
    }
    u.target = nullptr;
    state->reserveTroops[1] = 1500;
}
