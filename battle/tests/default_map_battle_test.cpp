// Whole battles over the battlefields of the default data set, built by tools/qvdata.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "battle/sim/action_states.h"
#include "battle/sim/ai/battle_ai.h"
#include "battle/sim/ai/btl_algo_map_info.h"
#include "battle/sim/battle_field.h"
#include "battle/sim/battle_order.h"
#include "battle/sim/battle_state.h"
#include "battle/sim/battle_tallies.h"
#include "battle/sim/map/map_object_port.h"
#include "battle/sim/map/map_objects.h"
#include "battle/sim/map/obj_manager.h"
#include "battle/sim/replay_file.h"
#include "battle/sim/secret_plans.h"
#include "battle/sim/unit_formation.h"
#include "battle/sim/unit_movement.h"
#include "battle/sim/units_tick.h"
#include "battle/stage/player_orders.h"
#include "battle/tests/battle_fixture.h"
#include "battle/tests/map_fixture.h"
#include "host/bytes.h"
#include "ovgl/memory_allocator.h"
#include "ovgl/system.h"
#include "platform/resources/resource_pack.h"
#include "world/adjust_param.h"

namespace {

constexpr int kPlainField = 9;     // field 1, the sample battle's
constexpr int kTwoGateCastle = 14; // field 14: walls, two gates, two forts
constexpr int kTickBound = 20'000; // beyond the time limit of 9,000 ticks

// A strategy-map battle on a field of the data set: the two commanders' armies, the attacker
// with 2,000 men in reserve.
void BeginArmySetup(BattleSetup& setup, int mapId, int32_t defenderReserve)
{
    setup.Clear();
    ResetBattleSetup(&setup);
    setup.SetStamp(kBattleSetupStamp);
    setup.SetMode(kBattleModeArmy);
    setup.SetMapId(mapId);
    setup.SetCommander(0, 0);
    setup.SetCommander(1, 10);
    setup.SetReserveTroops(0, 2000);
    setup.SetReserveTroops(1, defenderReserve);
}

struct FieldRun {
    std::vector<uint8_t> replay;
    std::vector<uint32_t> tickHashes;
    int sideWon[2] = {};
    int ticks = 0;
    int endReason = -1;
    int killed[2] = {};
    int gateDurability = -1;
    int gatesBroken = 0;
    int tacticsUsed = 0;
    int planUsed = 0;
    // Ticks on which a unit (its reference point or its leader) stood inside the enemy's camp.
    int campEntries = 0;
    std::string firstCampEntry;
    // Leaders who came home alone, waited there and went out again refilled, per side.
    int sorties[2] = {};
};

constexpr int kFireTactic = 5;
constexpr int kRallyTactic = 6;

class DefaultMapBattleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = std::string(QV_DATA_DIR) + "/";
        // The formations of the default data, not the test's.
        ASSERT_NO_FATAL_FAILURE(OpenBattleOnDataSet(m_folder, m_arenas, &m_manager,
                                                    {.testWorld = true, .formations = true, .freshBattle = true}));
    }
    void TearDown() override { CloseBattleOnDataSet(); }

    // Four units a side of the small world's officers on a map of the data set, run unattended
    // to its result; a hash of every active unit's position and troops per tick.
    // With tactics, the two commanders use their tactics whenever they can and side 0 brings
    // the reinforcement plan, used at tick 150.
    struct UnitEntry {
        int entry, person, type, troops;
    };
    static constexpr UnitEntry kEvenArmies[] = {{0, 0, 1, 6000},   {1, 1, 0, 5000},   {2, 2, 2, 4000},
                                                {3, 3, 3, 3000},   {60, 10, 0, 5000}, {61, 11, 2, 4000},
                                                {62, 20, 1, 3000}, {63, 21, 0, 3000}};

    FieldRun Fight(int mapId, bool tactics = false, std::span<const UnitEntry> units = kEvenArmies,
                   int32_t defenderReserve = 1500)
    {
        FieldRun r;
        BattleSetup setup;
        BeginArmySetup(setup, mapId, defenderReserve);
        setup.SetArmyName(0, "東の軍");
        setup.SetArmyName(10, "西の軍");
        for (int g = 0; g < 3; ++g) {
            setup.SetGateDurability(g, 300);
        }
        setup.SetOtherDurability(600);
        for (const UnitEntry& u : units) {
            EXPECT_EQ(FillBattleUnitEntryFromPerson(u.person, setup.Entry(u.entry), u.type, u.troops), 1);
        }
        if (tactics) {
            InstallTestTactics();
            WriteTestTactic(kFireTactic, 1, 20, 400, 6000, 15);
            WriteTestTactic(kRallyTactic, 0, 30, 400, 8000, 10);
            setup.Entry(0).SetTacticIndex(kFireTactic);
            setup.Entry(60).SetTacticIndex(kRallyTactic);
            setup.SetSecretPlan(0, kPlanReinforce);
        }
        TestBattleHeaps heaps;
        BattleState* state = GetBattleState();
        EXPECT_EQ(InitBattleState(state, &setup, -1, 1, -1, 0, 0), 1);
        EXPECT_EQ(SetupBattle(&setup, &heaps.heaps.map, &heaps.heaps.second, &heaps.heaps.third), 1);
        EXPECT_EQ(GetBattleField().GetHeadquartersObject(0) != nullptr, true) << "the map's camps are loaded";
        bool cameHomeAlone[kBattleUnitSlots] = {};
        while ((state->flags & kBattleEnded) == 0 && state->tickCount < kTickBound) {
            if (tactics) {
                for (int slot : {0, 16}) {
                    CUnitFormation& u = GetBattleUnitManager()->units[slot];
                    if (u.IsActive() && state->tickCount % 10 == 0 && OrderUnitTactic(u) != 0) {
                        ++r.tacticsUsed;
                    }
                }
                if (state->tickCount == 150) {
                    UseSecretPlanByKey(state);
                }
            }
            int before[kBattleUnitSlots];
            bool alone[kBattleUnitSlots];
            for (int slot = 0; slot < kBattleUnitSlots; ++slot) {
                before[slot] = GetBattleUnitManager()->units[slot].troops;
                alone[slot] = GetBattleUnitManager()->units[slot].IsLeaderOnly();
            }
            RunOneUnattendedTick(state);
            for (int slot = 0; slot < kBattleUnitSlots; ++slot) {
                const CUnitFormation& u = GetBattleUnitManager()->units[slot];
                const bool waits = u.IsActive() && u.ActionCode() == kActionWithdrawn;
                cameHomeAlone[slot] = (cameHomeAlone[slot] || (alone[slot] && waits)) && u.IsActive();
                if (cameHomeAlone[slot] && !waits && u.troops > 0) {
                    ++r.sorties[slot / 16];
                    cameHomeAlone[slot] = false;
                }
            }
            if (const char* trace = std::getenv("QORVU_BATTLE_TRACE");
                trace != nullptr && std::strcmp(trace, "ticks") == 0) {
                // Every change of a unit's troops, tick by tick.
                for (int slot = 0; slot < kBattleUnitSlots; ++slot) {
                    const CUnitFormation& u = GetBattleUnitManager()->units[slot];
                    if (u.IsInUse() && u.troops != before[slot]) {
                        std::printf("tick %d unit %d troops %d -> %d state %d at %d,%d\n", state->tickCount, slot,
                                    before[slot], u.troops, u.ActionCode(), u.position.x >> 10, u.position.y >> 10);
                    }
                }
            }
            if (const char* trace = std::getenv("QORVU_BATTLE_TRACE");
                trace != nullptr && std::strcmp(trace, "units") == 0 && state->tickCount % 25 == 0) {
                // The sides' strategies and lines, each route point's flags, then every active
                // unit's state, cell, what it is after and where its route ends.
                if (const CBtlAlgoMapInfo* info = GetBattleAIRecord()->mapInfo) {
                    std::printf("tick %d strategy %d/%d line %d/%d points", state->tickCount,
                                GetBattleAIRecord()->strategy[0], GetBattleAIRecord()->strategy[1],
                                info->currentLine[0], info->currentLine[1]);
                    for (const AiRoutePoint& p : info->points) {
                        std::printf(" %x", p.flags);
                    }
                    std::printf("\n");
                }
                for (int slot = 0; slot < kBattleUnitSlots; ++slot) {
                    const CUnitFormation* u = FindActiveBattleUnit(slot, GetBattleUnitManager());
                    if (u == nullptr) {
                        continue;
                    }
                    const IBtlFocusableObj* f = u->GetFoughtObject();
                    BattlePoint tp{};
                    if (u->target != nullptr) {
                        u->target->GetPosition(&tp);
                    }
                    std::printf("tick %d unit %d st %d cell %d,%d pos %d,%d tgt %d@%d,%d fought %d move %d,%d "
                                "route %d end %d,%d dist %d reach %d melee %d flags %x\n",
                                state->tickCount, slot, u->ActionCode(), (u->position.x >> 10) / 50 - 64,
                                (u->position.y >> 10) / 50 - 64, u->position.x >> 10, u->position.y >> 10,
                                u->target != nullptr ? u->target->GetKind() : -1, tp.x >> 10, tp.y >> 10,
                                f != nullptr ? f->GetKind() : -1, u->movePoint.x >> 10, u->movePoint.y >> 10,
                                u->route != nullptr ? u->route->cells.count : -1,
                                u->route != nullptr ? u->route->endPoint.x >> 10 : 0,
                                u->route != nullptr ? u->route->endPoint.y >> 10 : 0,
                                u->target != nullptr ? VectorLength(tp - u->position) >> 10 : -1,
                                u->reachList.IsEmpty() ? 0 : 1, u->meleeList.IsEmpty() ? 0 : 1, u->flags);
                    const BattleUnitAI& ai = GetUnitAI(slot);
                    const BattlePoint next = GetNextWaypoint(GetBattleAIRecord()->mapInfo, *u);
                    std::printf("   ai flags %x hold %d goal %d order %d point %d assigned %d line %d next %d,%d\n",
                                ai.flags, ai.holdTime, ai.goal != nullptr ? ai.goal->GetKind() : -1,
                                ai.orderObject != nullptr ? ai.orderObject->GetKind() : -1, ai.routePoint,
                                ai.assignedPoint, ai.routeKey, next.x >> 10, next.y >> 10);
                }
                std::printf("   gates");
                for (int g = 0; g < 4; ++g) {
                    if (const CBtlObjDoor* gate = GetGateByIndex(g)) {
                        std::printf(" %d", gate->m_durability);
                    }
                }
                std::printf("\n");
            }
            CountCampEntries(r, state->tickCount);
            uint32_t h = 2166136261u;
            for (int slot = 0; slot < kBattleUnitSlots; ++slot) {
                if (const CUnitFormation* u = FindActiveBattleUnit(slot, GetBattleUnitManager())) {
                    for (uint32_t v : {uint32_t(u->position.x), uint32_t(u->position.y), uint32_t(u->troops)}) {
                        h = (h ^ v) * 16777619u;
                    }
                }
            }
            r.tickHashes.push_back(h);
        }
        BattleUnitManager* m = GetBattleUnitManager();
        r.replay = BuildReplayBytes(setup, m->delayedQueue, m->immediateQueue, state->tickCount);
        r.sideWon[0] = state->sideWon[0];
        r.sideWon[1] = state->sideWon[1];
        r.ticks = state->tickCount;
        r.endReason = state->endReason;
        r.planUsed = state->planUsed[0];
        for (int side = 0; side < 2; ++side) {
            for (int row = 0; row < 16; ++row) {
                r.killed[side] += GetTallyDamage(side, row);
            }
        }
        if (CBtlObjDoor* gate = GetGateByIndex(0)) {
            r.gateDurability = gate->m_durability;
        }
        for (int g = 0; g < 4; ++g) {
            if (const CBtlObjDoor* gate = GetGateByIndex(g); gate != nullptr && gate->m_durability == 0) {
                ++r.gatesBroken;
            }
        }
        if (std::getenv("QORVU_BATTLE_TRACE") != nullptr) {
            std::printf("map %d ticks %d won %d/%d killed %d/%d end %d gate %d\n", mapId, r.ticks, r.sideWon[0],
                        r.sideWon[1], r.killed[0], r.killed[1], r.endReason, r.gateDurability);
        }
        if (std::getenv("QORVU_BATTLE_TRACE") != nullptr) {
            for (int slot = 0; slot < kBattleUnitSlots; ++slot) {
                const CUnitFormation& u = GetBattleUnitManager()->units[slot];
                if (u.IsInUse()) {
                    std::printf("  unit %d flags %x troops %d state %d morale %d pos %d,%d move %d,%d\n", slot, u.flags,
                                u.troops, u.ActionCode(), u.morale, u.position.x, u.position.y, u.movePoint.x,
                                u.movePoint.y);
                }
            }
            std::printf("  reserves %d/%d totals %d/%d\n", state->reserveTroops[0], state->reserveTroops[1],
                        state->totalTroops[0], state->totalTroops[1]);
        }
        ReleaseBattleScene();
        return r;
    }

    static void CountCampEntries(FieldRun& r, int tick)
    {
        for (int slot = 0; slot < kBattleUnitSlots; ++slot) {
            const CUnitFormation* u = FindActiveBattleUnit(slot, GetBattleUnitManager());
            const CBtlObjHeadQuarters* hq = u != nullptr ? GetHeadquarters(1 - u->side) : nullptr;
            if (hq == nullptr || (!hq->ContainsPosition(u->position) && !hq->ContainsPosition(u->Position()))) {
                continue;
            }
            if (r.campEntries++ == 0) {
                r.firstCampEntry = "unit " + std::to_string(slot) + " at tick " + std::to_string(tick);
            }
        }
    }

    MapFixture m_map; // the grid
    CBtlObjManager m_manager;
    std::vector<uint8_t> m_arenas[3];
    std::string m_folder;
};

std::string GoldenPath()
{
    return std::string(QV_SOURCE_DIR) + "/battle/tests/golden/castle_battle_ticks.txt";
}

} // namespace

TEST_F(DefaultMapBattleTest, BattlesOnTheDefaultFieldsRunToTheirResultTheSameTwice)
{
    for (int mapId : {kPlainField, kTwoGateCastle}) {
        SCOPED_TRACE(mapId);
        const FieldRun a = Fight(mapId);
        InstallTestBattleWorld();
        ASSERT_EQ(LoadFormationTables(), 1);
        const FieldRun b = Fight(mapId);
        ASSERT_EQ(a.replay.size(), size_t(kReplayBytes));
        EXPECT_EQ(a.replay, b.replay) << "the replay file byte for byte";
        EXPECT_EQ(a.tickHashes, b.tickHashes);
        EXPECT_EQ(a.ticks, b.ticks);
        EXPECT_EQ(a.sideWon[0], b.sideWon[0]);
        EXPECT_EQ(a.sideWon[1], b.sideWon[1]);
        EXPECT_EQ(a.endReason, b.endReason);
        EXPECT_EQ(a.sideWon[0] + a.sideWon[1], 1) << "one side wins an offline battle";
        EXPECT_LT(a.ticks, kTickBound) << "the battle ended";
        EXPECT_GT(a.killed[0] + a.killed[1], 0) << "the armies met";
        EXPECT_EQ(a.campEntries, 0) << "no unit walks into the enemy's camp: " << a.firstCampEntry;
        EXPECT_EQ(int(host::ReadLE32(a.replay.data() + kReplayBytes - 4)), a.ticks);
        EXPECT_EQ(host::ReadLE32(a.replay.data() + 204), uint32_t(mapId));
        if (mapId == kTwoGateCastle) {
            EXPECT_EQ(a.gateDurability, b.gateDurability);
            // The attacker breaks a gate on its outer face.
            EXPECT_GE(a.gatesBroken, 1) << "the attacker broke a gate";
        }
        // The attackers press on through a broken gate; in the field the sides fight it out.
        EXPECT_LT(a.ticks, 9'000) << "decided by the fight, not by the clock";
    }
}

// Both sides are the computer's: a leader who comes home alone waits there, and his side's orders
// send him out again refilled from the reserve until the reserve is spent.
TEST_F(DefaultMapBattleTest, ComputerLeadersWhoComeHomeGoOutAgainRefilled)
{
    const FieldRun r = Fight(kPlainField);
    EXPECT_GT(r.sorties[0] + r.sorties[1], 0);
    EXPECT_EQ(r.sideWon[0] + r.sideWon[1], 1);
    EXPECT_LT(r.ticks, 9'000) << "decided by the fight, not by the clock";
}

TEST_F(DefaultMapBattleTest, GoldenCastleBattle)
{
    // Tactics, a secret plan and the leaders' morale and fate run in it.
    const FieldRun r = Fight(kTwoGateCastle, true);
    EXPECT_GT(r.tacticsUsed, 1);
    EXPECT_EQ(r.planUsed, 1);
    // A fire that wipes out every unit it reaches would leave the defenders nothing to fight with.
    EXPECT_GT(r.killed[1], 1000) << "the defenders fight back";
    EXPECT_EQ(r.campEntries, 0) << "no unit walks into the enemy's camp: " << r.firstCampEntry;
    // A garrison standing in its own gates would hold them open and out of the attackers' reach.
    EXPECT_LT(r.ticks, 9'000) << "decided by the fight, not by the clock";
    if (const char* maps = std::getenv("QORVU_BATTLE_MAPS")) {
        // A look over other fields: QORVU_BATTLE_MAPS=first,last (QORVU_BATTLE_TACTICS=0 without
        // tactics).
        const char* tactics = std::getenv("QORVU_BATTLE_TACTICS");
        const bool withTactics = tactics == nullptr || std::strcmp(tactics, "0") != 0;
        // QORVU_BATTLE_RESERVE=<troops> gives the defenders another reserve.
        const char* reserve = std::getenv("QORVU_BATTLE_RESERVE");
        const int first = std::atoi(maps);
        const char* comma = std::strchr(maps, ',');
        for (int id = first; comma != nullptr && id <= std::atoi(comma + 1); ++id) {
            InstallTestBattleWorld();
            ASSERT_EQ(LoadFormationTables(), 1);
            const FieldRun o =
                reserve != nullptr ? Fight(id, withTactics, kEvenArmies, std::atoi(reserve)) : Fight(id, withTactics);
            std::printf("map %d: ticks %d won %d/%d gates broken %d camp entries %d %s\n", id, o.ticks, o.sideWon[0],
                        o.sideWon[1], o.gatesBroken, o.campEntries, o.firstCampEntry.c_str());
        }
    }
    if (std::getenv("QORVU_WRITE_GOLDEN") != nullptr) {
        // A formula or the castle's map changed on purpose: QORVU_WRITE_GOLDEN=1 writes it anew.
        std::ofstream out(GoldenPath());
        for (uint32_t h : r.tickHashes) {
            out << std::hex << h << "\n";
        }
    }
    std::ifstream in(GoldenPath());
    ASSERT_TRUE(in) << GoldenPath();
    std::vector<uint32_t> golden;
    std::string line;
    while (std::getline(in, line)) {
        golden.push_back(uint32_t(std::stoul(line, nullptr, 16)));
    }
    ASSERT_EQ(golden.size(), r.tickHashes.size());
    for (size_t i = 0; i < golden.size(); ++i) {
        ASSERT_EQ(golden[i], r.tickHashes[i]) << "tick " << i + 1;
    }
}

namespace {

struct WalledField {
    int mapId;
    const char* what;
};

// One map of each walled field of the data set; QORVU_BATTLE_ONLY=<map> looks at one of them.
std::vector<WalledField> WalledFields()
{
    if (const char* only = std::getenv("QORVU_BATTLE_ONLY")) {
        return {{std::atoi(only), "only"}};
    }
    return {
        {4, "野辺の城"},  {6, "川辺の城"},  {7, "丘の城"},      {25, "森の城"}, {3, "沼の城"},
        {8, "石垣の町"},  {14, "双門の城"}, {15, "四方門の城"}, {20, "峠の城"}, {35, "三ツ門の砦"},
        {36, "北門の城"}, {38, "嶮岨の関"}, {40, "谷の城"},
    };
}

} // namespace

TEST_F(DefaultMapBattleTest, AStrongAttackerBreaksAGateOfEveryWalledFieldAndWins)
{
    // Held by a small garrison: the attacker comes at the gates on their outer face, breaks one,
    // goes in and takes the keep.
    constexpr UnitEntry kStrongAttacker[] = {{0, 0, 0, 9000}, {1, 1, 0, 9000},   {2, 2, 1, 8000},
                                             {3, 3, 2, 6000}, {60, 10, 0, 1500}, {61, 11, 2, 1500}};
    for (const WalledField& f : WalledFields()) {
        SCOPED_TRACE(f.what);
        InstallTestBattleWorld();
        ASSERT_EQ(LoadFormationTables(), 1);
        const FieldRun r = Fight(f.mapId, false, kStrongAttacker, 300);
        EXPECT_GE(r.gatesBroken, 1) << "a gate was broken";
        EXPECT_EQ(r.sideWon[0], 1) << "the attacker won, in " << r.ticks << " ticks, end " << r.endReason;
        EXPECT_LT(r.ticks, 9'000) << "before the time limit";
    }
}

TEST_F(DefaultMapBattleTest, AGarrisonHoldsEveryWalledFieldAgainstAWeakAttacker)
{
    // Two small units against a full garrison behind its gates: the keep is never taken.
    constexpr UnitEntry kWeakAttacker[] = {{0, 0, 0, 1500},   {1, 1, 2, 1500},   {60, 10, 0, 5000},
                                           {61, 11, 2, 4000}, {62, 20, 1, 3000}, {63, 21, 0, 3000}};
    for (const WalledField& f : WalledFields()) {
        SCOPED_TRACE(f.what);
        InstallTestBattleWorld();
        ASSERT_EQ(LoadFormationTables(), 1);
        const FieldRun r = Fight(f.mapId, false, kWeakAttacker, 3000);
        EXPECT_EQ(r.sideWon[1], 1) << "the defender held, " << r.ticks << " ticks, end " << r.endReason;
        EXPECT_EQ(r.campEntries, 0) << r.firstCampEntry;
    }
}

TEST_F(DefaultMapBattleTest, TheFortsAreTheDefendersOnlyInArmyBattlesWhateverBattleCameBefore)
{
    struct Case {
        int mode, owner;
    };
    // An army battle, then a sample match (nobody's forts), then an army battle again.
    constexpr Case kCases[] = {{kBattleModeArmy, 1}, {kBattleModeSample, kSideNobody}, {kBattleModeArmy, 1}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.mode);
        BattleSetup setup;
        setup.Clear();
        ResetBattleSetup(&setup);
        setup.SetMode(c.mode);
        setup.SetMapId(kTwoGateCastle);
        ASSERT_EQ(FillBattleUnitEntryFromPerson(0, setup.Entry(0), 0, 3000), 1);
        ASSERT_EQ(FillBattleUnitEntryFromPerson(10, setup.Entry(60), 0, 3000), 1);
        TestBattleHeaps heaps;
        ASSERT_EQ(InitBattleState(GetBattleState(), &setup, -1, 1, -1, 0, 0), 1);
        ASSERT_EQ(SetupBattle(&setup, &heaps.heaps.map, &heaps.heaps.second, &heaps.heaps.third), 1);
        for (int n = 0; n < 2; ++n) {
            ASSERT_NE(GetFortByIndex(n), nullptr) << n;
            EXPECT_EQ(GetFortByIndex(n)->GetSide(), c.owner) << n;
        }
        ReleaseBattleScene();
    }
}

TEST_F(DefaultMapBattleTest, AUnitStandingOnAFortTakesItUnlessPlanThirteenHoldsIt)
{
    BattleSetup setup;
    setup.Clear();
    ResetBattleSetup(&setup);
    setup.SetMapId(kTwoGateCastle);
    ASSERT_EQ(FillBattleUnitEntryFromPerson(0, setup.Entry(0), 0, 3000), 1);
    ASSERT_EQ(FillBattleUnitEntryFromPerson(10, setup.Entry(60), 0, 3000), 1);
    TestBattleHeaps heaps;
    BattleState* state = GetBattleState();
    ASSERT_EQ(InitBattleState(state, &setup, -1, 1, -1, 0, 0), 1);
    ASSERT_EQ(SetupBattle(&setup, &heaps.heaps.map, &heaps.heaps.second, &heaps.heaps.third), 1);
    CBtlObjFort* fort = GetFortByIndex(0);
    ASSERT_NE(fort, nullptr);
    CUnitFormation& u = GetBattleUnitManager()->units[0];
    u.interfaceFlags |= kUiPlayerControlled; // stays where the test puts it
    struct FortCase {
        int holder, holderPlan, after;
    };
    constexpr FortCase kCases[] = {
        {kSideNobody, -1, 0}, // nobody's: taken
        {1, -1, 0},           // the enemy's: taken
        {1, 13, 1},           // the enemy's under plan 13: held
    };
    for (const FortCase& c : kCases) {
        SCOPED_TRACE(c.holder * 100 + c.holderPlan);
        fort->SetSide(c.holder);
        state->activePlan[1] = c.holderPlan;
        state->planTimeLeft[1] = 60'000;
        PlaceUnit(u, fort->m_centrePosition, {0, -32768});
        for (int i = 0; i < 3; ++i) {
            state->timeLeft = 900'000;
            RunOneUnattendedTick(state);
            TickMapObjects();
        }
        EXPECT_EQ(fort->GetSide(), c.after);
        if (c.after == 0) {
            EXPECT_GE(state->heldPoints[0], 1) << "a held point of side 0";
        }
    }
    EXPECT_GT(GetBattleTallies().pointHolding[0][0], 0) << "the time side 0 held it";
    EXPECT_GT(GetBattleTallies().pointHolding[0][1], 0);
}

namespace {

// One unit a side on the plain field of the data set, both held where the test puts them.
void StartOneUnitASide(BattleSetup& setup, TestBattleHeaps& heaps, int type, int32_t defenderReserve)
{
    BeginArmySetup(setup, kPlainField, defenderReserve);
    ASSERT_EQ(FillBattleUnitEntryFromPerson(0, setup.Entry(0), type, 5000), 1);
    ASSERT_EQ(FillBattleUnitEntryFromPerson(10, setup.Entry(60), 0, 3000), 1);
    BattleState* state = GetBattleState();
    ASSERT_EQ(InitBattleState(state, &setup, -1, 1, -1, 0, 0), 1);
    ASSERT_EQ(SetupBattle(&setup, &heaps.heaps.map, &heaps.heaps.second, &heaps.heaps.third), 1);
    ASSERT_NE(GetHeadquarters(0), nullptr);
    ASSERT_NE(GetHeadquarters(1), nullptr);
    BattleUnitManager* m = GetBattleUnitManager();
    m->units[0].interfaceFlags |= kUiPlayerControlled;
    m->units[16].interfaceFlags |= kUiPlayerControlled;
}

constexpr int32_t kCell = 51'200;

} // namespace

TEST_F(DefaultMapBattleTest, AUnitAtASpentEnemyCampTakesIt)
{
    // The camp's cells are closed to the enemy: a unit at its edge strikes it until its reserve
    // is spent, and then holds it.
    struct CampCase {
        const char* what;
        int type;
        int32_t reserve;
        int32_t off; // the leader's distance from the camp's south edge, battle units
        bool taken;
    };
    constexpr CampCase kCases[] = {
        {"foot at a spent camp", 0, 0, 5, true},
        {"foot at a camp with a reserve: taken once it is spent", 0, 1500, 5, true},
        {"archers in bow range of a spent camp", 2, 0, 120, false},
    };
    constexpr int kTicks = 60;
    for (const CampCase& c : kCases) {
        SCOPED_TRACE(c.what);
        BattleSetup setup;
        TestBattleHeaps heaps;
        ASSERT_NO_FATAL_FAILURE(StartOneUnitASide(setup, heaps, c.type, c.reserve));
        BattleState* state = GetBattleState();
        CBtlObjHeadQuarters* hq = GetHeadquarters(1);
        CUnitFormation& u = GetBattleUnitManager()->units[0];
        // The defender stands far off by the attacker's camp.
        PlaceUnit(GetBattleUnitManager()->units[16], GetBattleField().GetPlacement(0, 9), {0, -32768});
        const BattlePoint edge{(hq->m_cellX + 4) * kCell, (hq->m_cellY + 8) * kCell};
        PlaceUnit(u, {edge.x, edge.y + c.off * 1024}, {0, -32768});
        int ticks = 0;
        int32_t reserveBefore = state->reserveTroops[1];
        while ((state->flags & kBattleEnded) == 0 && ticks < kTicks) {
            reserveBefore = state->reserveTroops[1];
            RunOneUnattendedTick(state);
            ++ticks;
        }
        EXPECT_EQ((state->flags & kBattleEnded) != 0, c.taken) << "after " << ticks << " ticks";
        if (c.taken) {
            EXPECT_EQ(state->sideWon[0], 1);
            EXPECT_EQ(state->endReason, 1) << "the camp taken";
            EXPECT_EQ(state->reserveTroops[1], 0);
            if (c.reserve > 0) {
                EXPECT_GT(reserveBefore, 0) << "held while its reserve lasted";
            }
            EXPECT_FALSE(hq->ContainsPosition(u.position)) << "taken from its edge";
        }
        ReleaseBattleScene();
    }
}

TEST_F(DefaultMapBattleTest, ACampUnderAttackLosesOneBlowPerStrikePeriod)
{
    // The blows at a camp come one strike period (ms) apart, not on every tick.
    const int period = GetAdjustParamValue(174);
    ASSERT_GE(period, 200);
    BattleSetup setup;
    TestBattleHeaps heaps;
    ASSERT_NO_FATAL_FAILURE(StartOneUnitASide(setup, heaps, 0, 5000));
    BattleState* state = GetBattleState();
    CBtlObjHeadQuarters* hq = GetHeadquarters(1);
    PlaceUnit(GetBattleUnitManager()->units[16], GetBattleField().GetPlacement(0, 9), {0, -32768});
    const BattlePoint edge{(hq->m_cellX + 4) * kCell, (hq->m_cellY + 8) * kCell};
    PlaceUnit(GetBattleUnitManager()->units[0], {edge.x, edge.y + 5 * 1024}, {0, -32768});
    std::vector<int> blows;
    for (int t = 0; t < 100 && (state->flags & kBattleEnded) == 0; ++t) {
        const int32_t before = state->reserveTroops[1];
        RunOneUnattendedTick(state);
        if (state->reserveTroops[1] < before) {
            blows.push_back(state->tickCount);
        }
    }
    ASSERT_GE(blows.size(), 3u) << "the camp was struck";
    for (size_t i = 1; i < blows.size(); ++i) {
        EXPECT_EQ(blows[i] - blows[i - 1], period / 100) << "blow " << i;
    }
}

TEST_F(DefaultMapBattleTest, APushNeverCarriesAUnitIntoTheEnemyCamp)
{
    BattleSetup setup;
    TestBattleHeaps heaps;
    ASSERT_NO_FATAL_FAILURE(StartOneUnitASide(setup, heaps, 0, 1500));
    CBtlObjHeadQuarters* hq = GetHeadquarters(0);
    BattleUnitManager* m = GetBattleUnitManager();
    CUnitFormation& pushed = m->units[16]; // a defender just off the attacker's camp
    CUnitFormation& enemy = m->units[0];
    const BattlePoint edge{(hq->m_cellX + 4) * kCell, hq->m_cellY * kCell};
    PlaceUnit(pushed, {edge.x, edge.y - 10 * 1024}, {0, 32768});
    PlaceUnit(enemy, {edge.x, edge.y - 42 * 1024}, {0, 32768});
    // Hemmed in by the enemy on the far side: the push would go into the camp.
    pushed.adjacentMask = 1u << enemy.slot;
    pushed.enemyContactCount = pushed.activeSoldierCount;
    pushed.formationMode = 0;
    pushed.flags &= ~uint32_t(kUnitMoving | kUnitSideStepped);
    PushBack(pushed);
    EXPECT_FALSE(hq->ContainsPosition(pushed.position)) << pushed.position.x << "," << pushed.position.y;
}

TEST_F(DefaultMapBattleTest, SoldiersSteeringIntoTheEnemyCampStopAtItsEdgeAndTheUnitStaysOut)
{
    // A soldier's momentum can carry him off his line toward the camp; its cells are closed to
    // him axis by axis, so no soldier stands in them and the unit never counts their cells as
    // its own on its route.
    BattleSetup setup;
    TestBattleHeaps heaps;
    ASSERT_NO_FATAL_FAILURE(StartOneUnitASide(setup, heaps, 0, 1500));
    BattleState* state = GetBattleState();
    CBtlObjHeadQuarters* hq = GetHeadquarters(1);
    BattleUnitManager* m = GetBattleUnitManager();
    CUnitFormation& u = m->units[0];
    PlaceUnit(m->units[16], GetBattleField().GetPlacement(0, 9), {0, -32768});
    const BattlePoint edge{(hq->m_cellX + 4) * kCell, (hq->m_cellY + 8) * kCell};
    PlaceUnit(u, {edge.x, edge.y + 60 * 1024}, {0, -32768});
    // One soldier a unit's width off his slot, just short of the camp, carried into it.
    CUnitSoldier* s = nullptr;
    for (PooledNode* n = u.activeSoldiers.First(); n != nullptr && s == nullptr; n = n->next) {
        CUnitSoldier* c = static_cast<CUnitSoldier*>(n->object);
        if ((c->flags & kSoldierLeader) == 0) {
            s = c;
        }
    }
    ASSERT_NE(s, nullptr);
    const BattlePoint start{edge.x - 150 * 1024, edge.y + 1024};
    s->position = s->previousPosition = start;
    s->velocity = {0, -15'360};
    StepUnit(u);
    EXPECT_FALSE(hq->ContainsPosition(s->position)) << s->position.x << "," << s->position.y;
    EXPECT_EQ(s->position.y, start.y) << "the blocked axis keeps its coordinate";
    EXPECT_GT(s->position.x, start.x) << "the free one moves";
    // The whole unit at the camp for a while, its soldiers thrown toward the camp every tick.
    FieldRun r;
    for (int t = 0; t < 80 && (state->flags & kBattleEnded) == 0; ++t) {
        for (PooledNode* n = u.activeSoldiers.First(); n != nullptr; n = n->next) {
            static_cast<CUnitSoldier*>(n->object)->velocity = {0, -15'360};
        }
        RunOneUnattendedTick(state);
        CountCampEntries(r, state->tickCount);
        for (PooledNode* n = u.activeSoldiers.First(); n != nullptr; n = n->next) {
            const CUnitSoldier& c = *static_cast<const CUnitSoldier*>(n->object);
            ASSERT_FALSE(hq->ContainsPosition(c.position)) << "tick " << state->tickCount;
        }
    }
    EXPECT_EQ(r.campEntries, 0) << r.firstCampEntry;
}

TEST_F(DefaultMapBattleTest, AUnitSentAtTheEnemyCampFromAnySideComesUpToItAndStrikesIt)
{
    // The camp's cells are closed to the attacker, so its route ends in a cell beside them; from
    // whichever side it comes it walks up to the camp's edge and its men strike.
    struct Side {
        const char* what;
        int dx, dy; // from the camp's centre, in cells
    };
    constexpr Side kSides[] = {
        {"from the south", 0, 9}, {"from the north", 0, -9}, {"from the east", 9, 0}, {"from the west", -9, 0}};
    for (const Side& c : kSides) {
        SCOPED_TRACE(c.what);
        BattleSetup setup;
        TestBattleHeaps heaps;
        ASSERT_NO_FATAL_FAILURE(StartOneUnitASide(setup, heaps, 0, 5000));
        BattleState* state = GetBattleState();
        CBtlObjHeadQuarters* hq = GetHeadquarters(1);
        BattleUnitManager* m = GetBattleUnitManager();
        CUnitFormation& u = m->units[0];
        PlaceUnit(m->units[16], GetBattleField().GetPlacement(0, 9), {0, -32768});
        const BattlePoint at = hq->m_centrePosition + BattlePoint{c.dx * kCell, c.dy * kCell};
        ASSERT_EQ(GetBattleField().GetCellFlags(at) & kCellImpassable, 0u) << "open ground there";
        PlaceUnit(u, at, {-c.dx * 32768 / 9, -c.dy * 32768 / 9});
        const int32_t args[2] = {1, kTargetFirstHeadquarters + 1};
        IssueBattleOrder(kOrderPlayerAttack, args, 2, 0, 0);
        int struckAt = -1;
        for (int t = 0; t < 300 && struckAt < 0 && (state->flags & kBattleEnded) == 0; ++t) {
            const int32_t before = state->reserveTroops[1];
            RunOneUnattendedTick(state);
            if (state->reserveTroops[1] < before) {
                struckAt = t;
            }
        }
        EXPECT_GE(struckAt, 0) << "stood at " << (u.position.x >> 10) << "," << (u.position.y >> 10) << " state "
                               << u.ActionCode() << ", the camp's centre " << (hq->m_centrePosition.x >> 10) << ","
                               << (hq->m_centrePosition.y >> 10);
        EXPECT_FALSE(hq->ContainsPosition(u.position));
        ReleaseBattleScene();
    }
}

// Men at a gate their unit is sent against are busy with it, as at a camp: the men who reach it
// take it as their target, and bowmen in range shoot at it; the scan then gives them no target in
// the enemy's ranks.
namespace {

// Field 21: the defender stands inside the walls, and the attacker's way to him runs through the gate.
constexpr int kWalledCity = 21;

struct GateFight {
    BattleSetup setup;
    TestBattleHeaps heaps;
    BattleState* state = nullptr;
    CUnitFormation* unit = nullptr;
    CUnitFormation* foe = nullptr;
    CBtlObjDoor* gate = nullptr; // null when the battle could not be set up
};

// The gates at 300: officer 0's unit of the type outside is sent at officer 10's inside. Both are
// the player's, so neither moves but by his orders.
void SendAtTheFoeBehindTheGate(int type, GateFight& fight)
{
    BattleSetup& setup = fight.setup;
    BeginArmySetup(setup, kWalledCity, 1500);
    for (int g = 0; g < 3; ++g) {
        setup.SetGateDurability(g, 300);
    }
    ASSERT_EQ(FillBattleUnitEntryFromPerson(0, setup.Entry(0), type, 5000), 1);
    ASSERT_EQ(FillBattleUnitEntryFromPerson(10, setup.Entry(60), 0, 3000), 1);
    fight.state = GetBattleState();
    ASSERT_EQ(InitBattleState(fight.state, &setup, -1, 1, -1, 0, 0), 1);
    ASSERT_EQ(SetupBattle(&setup, &fight.heaps.heaps.map, &fight.heaps.heaps.second, &fight.heaps.heaps.third), 1);
    BattleUnitManager* m = GetBattleUnitManager();
    fight.unit = &m->units[0];
    fight.foe = &m->units[16];
    fight.unit->interfaceFlags |= kUiPlayerControlled;
    fight.foe->interfaceFlags |= kUiPlayerControlled;
    fight.gate = GetGateByIndex(0);
    ASSERT_NE(fight.gate, nullptr);
    const int32_t args[2] = {1, fight.foe->slot};
    IssueBattleOrder(kOrderPlayerAttack, args, 2, 0, 0);
}

// Up to 1200 ticks of the fight, its clock held from running out, until done() or the battle's end.
template <class Done> void FightUntil(GateFight& fight, Done done)
{
    for (int t = 0; t < 1200 && !done() && (fight.state->flags & kBattleEnded) == 0; ++t) {
        fight.state->timeLeft = 900'000;
        RunOneUnattendedTick(fight.state);
    }
}

} // namespace

TEST_F(DefaultMapBattleTest, SoldiersAtTheGateTheirUnitAttacksTakeItAsTheirTarget)
{
    for (int type : {0, 2}) {
        SCOPED_TRACE(type);
        GateFight fight;
        SendAtTheFoeBehindTheGate(type, fight);
        ASSERT_NE(fight.gate, nullptr);
        const CUnitFormation& u = *fight.unit;
        FightUntil(fight, [&] { return u.GetFoughtObject() == fight.gate; });
        ASSERT_EQ(u.GetFoughtObject(), fight.gate) << "the unit came up to the gate";
        EngagementScan(1);
        int atTheGate = 0;
        for (PooledNode* n = u.activeSoldiers.First(); n != nullptr; n = n->next) {
            const CUnitSoldier& s = *static_cast<const CUnitSoldier*>(n->object);
            if (s.target == fight.gate) {
                ++atTheGate;
                EXPECT_EQ(s.flags & (kSoldierSecondLine | kSoldierHidden), 0u);
            }
        }
        EXPECT_GT(atTheGate, 0);
        EXPECT_EQ(fight.foe->attackers.Find(fight.unit), nullptr)
            << "the men at the gate take no man of his as their target";
        ReleaseBattleScene();
    }
}

TEST_F(DefaultMapBattleTest, AUnitSentAtAnEnemyBehindAClosedGateBreaksThroughIt)
{
    // The closed gate stops the attacker at its face, where his men reach it, whichever row of his
    // formation leads (siege engines lead with their front row).
    for (int type = 0; type < 5; ++type) {
        SCOPED_TRACE(type);
        GateFight fight;
        SendAtTheFoeBehindTheGate(type, fight);
        ASSERT_NE(fight.gate, nullptr);
        const int32_t durability = fight.gate->m_durability;
        ASSERT_GT(durability, 0) << "a closed gate";
        FightUntil(fight, [&] { return fight.gate->m_durability != durability; });
        const CUnitFormation& u = *fight.unit;
        const CUnitFormation& foe = *fight.foe;
        EXPECT_LT(fight.gate->m_durability, durability)
            << "stood at " << (u.position.x >> 10) << "," << (u.position.y >> 10) << " state " << u.ActionCode()
            << ", the foe at " << (foe.position.x >> 10) << "," << (foe.position.y >> 10);
        ReleaseBattleScene();
    }
}
