// The battlefield's headquarters and forts as the game wires them: a castle battle of the default
// data with the hooks the game installs.
#include "battle/sim/map/map_object_hooks.h"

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
#include "battle/sim/map/map_objects.h"
#include "battle/sim/map/obj_manager.h"
#include "battle/sim/unit_formation.h"
#include "battle/sim/unit_movement.h"
#include "battle/sim/units_tick.h"
#include "battle/stage/command_window.h"
#include "battle/tests/battle_fixture.h"
#include "battle/tests/map_fixture.h"
#include "ovgl/memory_allocator.h"
#include "ovgl/system.h"
#include "platform/resources/resource_pack.h"
#include "world/tests/world_fixture.h"

namespace {

constexpr int kTwoGateCastle = 14; // walls, two gates, two forts

class MapObjectHooksTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = std::string(QV_DATA_DIR) + "/";
        ASSERT_NO_FATAL_FAILURE(OpenDataSetForBattle(m_folder, m_arenas));
        ResetMapObjectHooks();
        InstallAllHooks();
        InstallBtlObjManager(&m_manager);
        InstallTestBattleWorld();
        SetParam(176, 10); // the default data's siege strength
        ASSERT_EQ(LoadFormationTables(), 1);
        ResetBattleState(GetBattleState());
        ResetBattleRun();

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
    void TearDown() override
    {
        ReleaseBattleScene();
        InstallBtlObjManager(nullptr);
        ResetMapObjectHooks();
        ResetResourcePacks();
        SetResourcePackFolder(nullptr);
        for (int i = 0; i < 3; ++i) {
            ovgl::GetMemoryArena(i)->DetachBlock();
        }
    }

    // A unit of side 0 that stays where the test puts it.
    CUnitFormation& Besieger()
    {
        CUnitFormation& u = GetBattleUnitManager()->units[0];
        u.interfaceFlags |= kUiPlayerControlled;
        return u;
    }

    MapFixture m_map; // the grid
    CBtlObjManager m_manager;
    TestBattleHeaps m_heaps;
    std::vector<uint8_t> m_arenas[3];
    std::string m_folder;
};

TEST_F(MapObjectHooksTest, TheEnemyHeadquartersShootsAUnitBesiegingIt)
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

TEST_F(MapObjectHooksTest, AFortTakenByThePlayerPlaysItsSoundAndCountsOnTheGauge)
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
TEST_F(MapObjectHooksTest, AClosedGateIsSpottedByTheAttackersInSight)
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
TEST_F(MapObjectHooksTest, ACampNeverStopsASoundItsFreedAlarmObjectWasGivenTo)
{
    BattleState* state = GetBattleState();
    CBtlObjHeadQuarters* hq = GetHeadquarters(1);
    ASSERT_NE(hq, nullptr);
    state->unattendedNow = 0;
    MapObjectFacts& facts = GetMapObjectFacts();
    facts.unattended = 0;
    facts.paused = 0;
    facts.playerSideMask = 1; // the camp is the enemy's: its alarm sounds to the player
    GetMapObjectHooks().toScreen = [](BattlePoint, int) { return BattlePoint{400, 300}; };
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

} // namespace
