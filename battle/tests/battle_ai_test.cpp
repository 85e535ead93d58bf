// The battle AI: its driver and strategy choice, the behaviours on small fields, and whole
// computer-against-computer battles over the default data.
#include "battle/sim/ai/battle_ai.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "battle/sim/ai/btl_ai_helpers.h"
#include "battle/sim/ai/btl_algo_common.h"
#include "battle/sim/ai/btl_algo_defence.h"
#include "battle/sim/ai/btl_algo_map_info.h"
#include "battle/sim/ai/btl_builtins.h"
#include "battle/sim/ai/btl_expression.h"
#include "battle/sim/ai/btl_function_set.h"
#include "battle/sim/battle_field.h"
#include "battle/sim/battle_order.h"
#include "battle/sim/battle_state.h"
#include "battle/sim/battle_tallies.h"
#include "battle/sim/map/battle_grid.h"
#include "battle/sim/map/map_object_port.h"
#include "battle/sim/map/obj_manager.h"
#include "battle/sim/tactic_effects.h"
#include "battle/sim/unit_formation.h"
#include "battle/sim/unit_movement.h"
#include "battle/tests/battle_fixture.h"
#include "battle/tests/map_fixture.h"
#include "ovgl/memory_allocator.h"
#include "ovgl/system.h"
#include "platform/resources/resource_pack.h"
#include "world/tests/world_fixture.h"

namespace {

// Map ids of the two fields most tests use: one open, one with walls and two gates. The tick bound
// is well above the time limit of 9,000 ticks, so a battle that fails to end stops the loop and
// fails its check instead of hanging the run.
constexpr int kPlainField = 9;
constexpr int kTwoGateCastle = 14;
constexpr int kTickBound = 20'000;
constexpr int kTimeLimitTicks = 9000;

// One unit of an army. Entries from 0 belong to side 0 and fill unit slots from 0; entries from 60
// belong to side 1 and fill slots from 16. Type 0 is foot, 1 cavalry, 2 archers.
struct UnitRow {
    int entry, person, type, troops;
};

// What is kept of a finished battle once its scene is gone. The strategies are those chosen at the
// start, and there is one hash for each tick, so two runs can be compared tick by tick and not
// just by their result.
struct BattleOutcome {
    int sideWon[2] = {};
    int ticks = 0;
    int endReason = -1;
    int strategy[2] = {-1, -1};
    std::vector<uint32_t> hashes;
};

// The battle AI's balance parameters of the default data set, as data/balance.tsv gives them;
// the unit figures keep the test world's.
void InstallDefaultBalance()
{
    // Just these indices are taken from the data file; a row with another index is read and
    // dropped, which keeps the unit figures of the test world in place.
    constexpr int kAiParams[] = {166, 167, 168, 218, 222, 232, 233, 234, 235, 236, 237, 238, 239};
    std::ifstream in(std::string(QV_SOURCE_DIR) + "/data/balance.tsv");
    std::string line;
    while (std::getline(in, line)) {
        // Blank lines, # lines and lines beginning with i are passed over. A data row begins with
        // its index, a number, so none of them is lost this way.
        if (line.empty() || line[0] == '#' || line[0] == 'i') {
            continue;
        }
        std::istringstream cells(line);
        int index = -1;
        long long value = 0;
        if (cells >> index >> value &&
            std::find(std::begin(kAiParams), std::end(kAiParams), index) != std::end(kAiParams)) {
            SetParam(index, int(value));
        }
    }
}

// Fixture over the default data set, with the test world's persons and units. StartBattle builds a
// battle that the test then steps or inspects by hand, Fight runs one to its end. A test that
// fights several battles releases the scene and calls Prepare between them.
class BattleAITest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = std::string(QV_DATA_DIR) + "/";
        ASSERT_NO_FATAL_FAILURE(OpenBattleOnDataSet(m_folder, m_arenas, &m_manager, {.freshBattle = true}));
        Prepare();
        // The AI is reset once the data is open, so a test starts without tables or strategies
        // from an earlier one; the pair table test checks this state before its battle.
        ResetBattleAI();
    }
    void TearDown() override
    {
        ResetBattleAI();
        CloseBattleOnDataSet();
    }
    void Prepare()
    {
        // The world comes first, because the balance then writes the AI parameters over it.
        // Calling Prepare again undoes the SetParam changes of a test, which is why loops that
        // change a parameter call it before the next battle.
        InstallTestBattleWorld();
        InstallDefaultBalance();
        ASSERT_EQ(LoadFormationTables(), 1);
    }

    // Builds a battle up to the point where the AI has its record, map analysis and strategies,
    // without running a tick. The checks in here end just this helper on a failure. The 300 given
    // to each gate is the full durability that many later tables start from; sample set to 1 makes
    // it a sample battle.
    void StartBattle(int mapId, const std::vector<UnitRow>& units, int reserve0, int reserve1, int sample = 0)
    {
        m_setup.Clear();
        ResetBattleSetup(&m_setup);
        m_setup.SetStamp(kBattleSetupStamp);
        m_setup.SetMode(kBattleModeArmy);
        m_setup.SetMapId(mapId);
        m_setup.SetCommander(0, 0);
        m_setup.SetCommander(1, 10);
        m_setup.SetReserveTroops(0, reserve0);
        m_setup.SetReserveTroops(1, reserve1);
        for (int g = 0; g < 3; ++g) {
            m_setup.SetGateDurability(g, 300);
        }
        m_setup.SetOtherDurability(600);
        for (const UnitRow& u : units) {
            ASSERT_EQ(FillBattleUnitEntryFromPerson(u.person, m_setup.Entry(u.entry), u.type, u.troops), 1);
        }
        BattleState* state = GetBattleState();
        ASSERT_EQ(InitBattleState(state, &m_setup, -1, 1, -1, 0, sample), 1);
        ASSERT_EQ(SetupBattle(&m_setup, &m_heaps.heaps.map, &m_heaps.heaps.second, &m_heaps.heaps.third), 1);
    }

    BattleOutcome Fight(int mapId, const std::vector<UnitRow>& units, int reserve0, int reserve1)
    {
        BattleOutcome r;
        StartBattle(mapId, units, reserve0, reserve1);
        BattleState* state = GetBattleState();
        // Noted before the first tick, since the periodic revision may replace either strategy
        // during the battle.
        r.strategy[0] = GetBattleAIRecord()->strategy[0];
        r.strategy[1] = GetBattleAIRecord()->strategy[1];
        while ((state->flags & kBattleEnded) == 0 && state->tickCount < kTickBound) {
            RunOneUnattendedTick(state);
            // A running hash over position and troops of the active units, each value mixed in by
            // an XOR and a multiplication as in FNV-1a. The slots are visited in rising order, so
            // equal states give equal hashes. The casts to unsigned make negative coordinates and
            // the overflow of the product well defined.
            uint32_t h = 2166136261u;
            for (int slot = 0; slot < kBattleUnitSlots; ++slot) {
                if (const CUnitFormation* u = FindActiveBattleUnit(slot, GetBattleUnitManager())) {
                    for (uint32_t v : {uint32_t(u->position.x), uint32_t(u->position.y), uint32_t(u->troops)}) {
                        h = (h ^ v) * 16777619u;
                    }
                }
            }
            r.hashes.push_back(h);
        }
        // The results are copied out before the scene is released below.
        r.sideWon[0] = state->sideWon[0];
        r.sideWon[1] = state->sideWon[1];
        r.ticks = state->tickCount;
        r.endReason = state->endReason;
        // With this environment variable set, each battle prints one line with its strategies at
        // start and end, its length and its result, for looking at balance changes; it has no
        // effect on the checks.
        if (std::getenv("QORVU_BATTLE_TRACE") != nullptr) {
            std::printf("map %d strategies %d/%d -> %d/%d ticks %d won %d/%d end %d troops %d/%d\n", mapId,
                        r.strategy[0], r.strategy[1], GetBattleAIRecord()->strategy[0],
                        GetBattleAIRecord()->strategy[1], r.ticks, r.sideWon[0], r.sideWon[1], r.endReason,
                        state->totalTroops[0], state->totalTroops[1]);
        }
        ReleaseBattleScene();
        return r;
    }

    MapFixture m_map;
    CBtlObjManager m_manager;
    std::vector<uint8_t> m_arenas[3];
    std::string m_folder;
    BattleSetup m_setup;
    TestBattleHeaps m_heaps;
};

// 18,000 men against 15,000. Later tests count on the order of the rows: units 0 to 3 are of types
// 1, 0, 2, 0, and units 16 to 19 of types 0, 2, 1, 0, so slot 17 holds the archers and slot 18 the
// cavalry of side 1.
const std::vector<UnitRow> kEvenArmies = {{0, 0, 1, 6000},   {1, 1, 0, 5000},   {2, 2, 2, 4000},   {3, 3, 0, 3000},
                                          {60, 10, 0, 5000}, {61, 11, 2, 4000}, {62, 20, 1, 3000}, {63, 21, 0, 3000}};

} // namespace

TEST_F(BattleAITest, ComputerBattlesOverTheDefaultFieldsEndWithAWinnerTheSameTwice)
{
    for (int mapId : {kPlainField, kTwoGateCastle}) {
        SCOPED_TRACE(mapId);
        // Same field, same armies, same preparation: the hash lists must match in length and in
        // every tick, so anything that depends on state left from the first battle shows as a
        // difference. The last Prepare readies the next field.
        const BattleOutcome a = Fight(mapId, kEvenArmies, 2000, 1500);
        Prepare();
        const BattleOutcome b = Fight(mapId, kEvenArmies, 2000, 1500);
        EXPECT_EQ(a.hashes, b.hashes);
        EXPECT_EQ(a.strategy[0], b.strategy[0]);
        EXPECT_EQ(a.strategy[1], b.strategy[1]);
        EXPECT_EQ(a.sideWon[0] + a.sideWon[1], 1);
        EXPECT_LE(a.ticks, kTimeLimitTicks) << "decided by the time limit at the latest";
        Prepare();
    }
}

TEST_F(BattleAITest, AnOverwhelmingAttackerWinsTheField)
{
    // 45,000 men against 2,500, with a reserve of 5,000 against 500.
    const std::vector<UnitRow> units = {{0, 0, 1, 9000}, {1, 1, 0, 9000},   {2, 2, 2, 9000},  {3, 3, 0, 9000},
                                        {4, 4, 1, 9000}, {60, 10, 0, 1500}, {61, 11, 2, 1000}};
    const BattleOutcome r = Fight(kPlainField, units, 5000, 500);
    EXPECT_EQ(r.sideWon[0], 1);
    EXPECT_LT(r.ticks, kTimeLimitTicks) << "won in the field, not by the clock";
}

TEST_F(BattleAITest, TheDefenderHoldsAWalledCityAgainstAWeakAttacker)
{
    // 2,500 attackers against 23,000 defenders behind walls. The strategy checked below is the one
    // chosen at the start, not the one the defence may have changed to by the end.
    const std::vector<UnitRow> units = {{0, 0, 0, 1500},   {1, 1, 2, 1000},   {60, 10, 0, 6000},
                                        {61, 11, 2, 6000}, {62, 20, 0, 6000}, {63, 21, 2, 5000}};
    const BattleOutcome r = Fight(kTwoGateCastle, units, 500, 5000);
    EXPECT_EQ(r.sideWon[1], 1);
    // The west gate is no pass gate: its way leaves the choice to the draw, all-round or barrier.
    EXPECT_TRUE(r.strategy[1] == kStrategyDefenceAllRound || r.strategy[1] == kStrategyDefenceBarrier) << r.strategy[1];
}

namespace {

const std::vector<UnitRow> kSmallArmies = {{0, 0, 0, 3000}, {1, 1, 2, 3000}, {60, 10, 0, 3000}, {61, 11, 2, 3000}};

// The strategy object for a number, from the AI record of the running battle. It is the same
// object for the whole battle, so its work lists and words keep what the last call left in them.
// Needs StartBattle first.
CBtlAlgoCommon& Strategy(int n)
{
    return *static_cast<CBtlAlgoCommon*>(GetBattleAIRecord()->strategies[n]);
}

CUnitFormation& Unit(int slot)
{
    return GetBattleUnitManager()->units[slot];
}

// The last order a side's immediate queue holds.
BattleOrder LastOrder(int side)
{
    // The write index counts every order ever put in and is not wrapped itself; the mask finds its
    // place in the ring, which needs a ring size that is a power of two. After the first order the
    // index is 1 and the order lies in place 0. With no queue or no order yet the result is a
    // default order.
    const BattleOrderQueue* q = GetBattleUnitManager()->immediateQueue;
    if (q == nullptr || q->writeIndex[side] == 0) {
        return {};
    }
    return q->rings[side][(q->writeIndex[side] - 1) & (kOrderRingSize - 1)];
}

} // namespace

TEST_F(BattleAITest, MapIdsReadTheirAnalysisRecords)
{
    struct MapCase {
        int mapId, number, record;
    };
    // The record is the number less one, and an id that has no map gives -1 for both. Ids 0 and 44
    // share record 1: several maps may use one analysis.
    constexpr MapCase kCases[] = {{0, 2, 1},    {9, 1, 0},    {44, 2, 1},  {45, 28, 27},
                                  {46, 29, 28}, {47, 30, 29}, {48, -1, -1}};
    for (const MapCase& c : kCases) {
        EXPECT_EQ(GetAIMapNumber(c.mapId), c.number) << c.mapId;
        EXPECT_EQ(GetAIMapRecordIndex(c.mapId), c.record) << c.mapId;
    }
    EXPECT_EQ(IsSpecialMapId(39), 1);
    EXPECT_EQ(IsSpecialMapId(38), 0);
}

TEST_F(BattleAITest, TheDefaultProgramsAreLoadedAtBattleStart)
{
    StartBattle(kPlainField, kSmallArmies, 1000, 1000);
    const CBtlAlgoFunctionSetManager* sets = GetBattleAIRecord()->functionSets;
    ASSERT_NE(sets, nullptr);
    for (int k = 0; k < kFunctionSetCount; ++k) {
        ASSERT_NE(sets->GetSet(k), nullptr);
        // Expression 0 having a successor shows that a set was filled with more than its first
        // expression.
        EXPECT_NE(sets->GetSet(k)->GetExpression(0)->next, nullptr) << "set " << k;
    }
    // Expression 0 of every set: the distance in battle units.
    EXPECT_EQ(EvaluateExpression(sets->GetSet(0)->GetExpression(0), nullptr, nullptr, {0, 0}, {30'720, 40'960}), 50);
    EXPECT_EQ(Strategy(kStrategyDefenceBesieged).functionSet, sets->GetSet(2));
    EXPECT_EQ(Strategy(kStrategyOffenceWait).functionSet, sets->GetSet(1));
}

TEST_F(BattleAITest, TheTacticPairTableIsReadAtBattleStart)
{
    EXPECT_EQ(GetTacticPairValue(3, 9), 0) << "nothing before the battle";
    StartBattle(kPlainField, kSmallArmies, 1000, 1000);
    struct PairCase {
        int first, next, value;
    };
    // The pairs are ordered: 3 followed by 9 is worth 40, the reverse nothing. A value can be
    // negative, as for 11 twice. Indices outside the table, -1 and 69 here, give 0 on either side
    // instead of reading past it.
    constexpr PairCase kCases[] = {{3, 9, 40}, {9, 3, 0}, {11, 11, -40}, {0, 0, 0}, {-1, 9, 0}, {3, 69, 0}, {69, 3, 0}};
    for (const PairCase& c : kCases) {
        EXPECT_EQ(GetTacticPairValue(c.first, c.next), c.value) << c.first << " " << c.next;
    }
    // The table outlives neither the scene nor the AI: after both are let go the same pair reads 0
    // again.
    ReleaseBattleScene();
    ResetBattleAI();
    EXPECT_EQ(GetTacticPairValue(3, 9), 0);
}

TEST_F(BattleAITest, StrategiesAreChosenByTheMapAndTheBattle)
{
    // On these three maps both sides are given the same strategy whatever their strength, and the
    // revision leaves it.
    for (int mapId : {45, 46, 47}) {
        StartBattle(mapId, kSmallArmies, 1000, 1000);
        EXPECT_EQ(GetBattleAIRecord()->strategy[0], kStrategyOffenceConverged) << mapId;
        EXPECT_EQ(GetBattleAIRecord()->strategy[1], kStrategyOffenceConverged) << mapId;
        ReviseStrategy(1);
        EXPECT_EQ(GetBattleAIRecord()->strategy[1], kStrategyOffenceConverged) << "and stay with it";
        ReleaseBattleScene();
        Prepare();
    }
    StartBattle(kPlainField, kSmallArmies, 1000, 1000, 1);
    EXPECT_EQ(GetBattleAIRecord()->strategy[1], kStrategyDefenceAllRound) << "a sample battle";
    EXPECT_GE(GetBattleAIRecord()->strategy[0], kStrategyOffenceBreakthrough);
    // The besieged state is set by hand with its start at 0, so that the revision is offered a
    // long siege to end.
    GetBattleAIRecord()->strategy[1] = kStrategyDefenceBesieged;
    GetBattleAIRecord()->besiegedStart = 0;
    ReviseDefenceStrategy(GetBattleAIRecord(), 1);
    EXPECT_EQ(GetBattleAIRecord()->strategy[1], kStrategyDefenceBesieged) << "a sample battle stays besieged";
    ReleaseBattleScene();
    Prepare();
    // No weight at all: the strategy stays as it was.
    SetParam(233, 0);
    // With both of these parameters at 0 no defence strategy has weight, so there is nothing to
    // draw from. The strategy is set by hand beforehand, so that leaving it untouched can be told
    // from choosing.
    SetParam(234, 0);
    StartBattle(kPlainField, kSmallArmies, 1000, 1000);
    GetBattleAIRecord()->strategy[1] = kStrategyDefenceSuicide;
    ChooseDefenceStrategy(GetBattleAIRecord(), 1);
    EXPECT_EQ(GetBattleAIRecord()->strategy[1], kStrategyDefenceSuicide);
}

TEST_F(BattleAITest, TheDriverThinksEveryTenTicksAndRevisesEveryFiftyAfterFourHundred)
{
    StartBattle(kPlainField, kSmallArmies, 1000, 1000);
    BattleState* state = GetBattleState();
    struct TickCase {
        int tick;
        bool revised;
    };
    // A defender on a field without route points has no front line: the revision shuts it in
    // (strategy 3 or 4).
    AiRoutePoint none[kAiRoutePoints];
    GetBattleAIRecord()->mapInfo->BuildFromPoints(none);
    // Tick 400 itself is still too early. 440 is a thinking tick but not a fiftieth, 445 is
    // neither, and 450 is the first tick on which the revision runs.
    constexpr TickCase kCases[] = {{0, false}, {400, false}, {440, false}, {445, false}, {450, true}};
    for (const TickCase& c : kCases) {
        // Put back in each round, since the revision at one tick would otherwise be seen again at
        // the next; the start of a counter is cleared so that it cannot hold the revision off.
        GetBattleAIRecord()->strategy[1] = kStrategyDefenceAllRound;
        GetBattleAIRecord()->counterStarted = 0;
        state->tickCount = c.tick;
        TickBattleAI();
        EXPECT_EQ(GetBattleAIRecord()->strategy[1] != kStrategyDefenceAllRound, c.revised) << c.tick;
    }
    // Tick 0 and ticks between think passes leave the hold times alone.
    GetUnitAI(16).holdTime = 5000;
    GetUnitAI(16).flags = 0;
    Unit(16).flags |= kUnitMoving;
    for (int tick : {0, 445}) {
        state->tickCount = tick;
        TickBattleAI();
        EXPECT_EQ(GetUnitAI(16).holdTime, 5000) << tick;
    }
    state->tickCount = 460;
    TickBattleAI();
    EXPECT_EQ(GetUnitAI(16).holdTime, 4000) << "a moving unit spends a second of its hold";
}

TEST_F(BattleAITest, UnitsGroupWithinTwoHundredUnitsOrThroughAThird)
{
    StartBattle(kPlainField, {{0, 0, 0, 3000}, {1, 1, 0, 3000}, {2, 2, 0, 3000}, {60, 10, 0, 3000}}, 1000, 1000);
    BattleGrid* grid = GetBattleGrid();
    // The grid is taken away for this test and put back at its end; the scene's other users and
    // its release expect the battle's own grid.
    InstallBattleGrid(nullptr); // straight distances: the regions would round them
    struct GroupCase {
        int32_t second, third;
        uint32_t mask0;
        const char* why;
    };
    constexpr int32_t kFar = 2'000'000;
    // The mask has one bit for each unit slot in the group. 0x3 is units 0 and 1, 0x1 unit 0
    // alone. In the last row units 0 and 1 are too far apart, yet unit 2 is 102,400 from the first
    // and 102,408 from the second, so all three form 0x7.
    const GroupCase kCases[] = {
        {204'800, kFar, 0x3, "204,800 apart: one group"},
        {204'801, kFar, 0x3, "the halved length drops the last unit"},
        {204'808, kFar, 0x1, "the next measurable length: apart"},
        {204'808, 102'400, 0x7, "a third between links them"},
    };
    CBtlAlgoCommon& s = Strategy(kStrategyDefenceAllRound);
    for (const GroupCase& c : kCases) {
        const BattlePoint base{4'000'000, 4'000'000};
        // Grouping is measured between the destinations, where the units are going, so the test
        // sets these and leaves the positions alone.
        Unit(0).destination = base;
        Unit(1).destination = {base.x + c.second, base.y};
        Unit(2).destination = {base.x + c.third, base.y};
        for (int slot : {0, 1, 2}) {
            Unit(slot).targetsInSight.Clear();
            Unit(slot).attackers.Clear();
        }
        s.Collect(0, 0);
        ASSERT_EQ(s.aiUnits.count, 3);
        s.GroupUnits();
        EXPECT_EQ(GetUnitAI(0).groupMask, c.mask0) << c.why;
    }
    InstallBattleGrid(grid);
}

// Units waiting at home for their refill are in the battle: the AI collects them and groups them
// like any other; a routed unit, held defeated, is left out.
TEST_F(BattleAITest, UnitsWaitingAtHomeAreCollectedAndGroupedAndRoutedOnesAreNot)
{
    StartBattle(kPlainField, {{0, 0, 0, 3000}, {1, 1, 0, 3000}, {2, 2, 0, 3000}, {60, 10, 0, 3000}}, 1000, 1000);
    for (int slot : {0, 1}) {
        // Withdrawn with no men left, the two units wait at home. Unit 2 gets a fate that holds it
        // in the defeated state, and this state is what separates it from them in the collection.
        Unit(slot).troops = 0;
        WithdrawToHeadquarters(Unit(slot), 0);
        ASSERT_EQ(Unit(slot).ActionCode(), kActionWithdrawn);
    }
    Unit(2).flags |= kUnitOutOfBattle | kUnitLeaderKilled;
    WithdrawToHeadquarters(Unit(2), 0);
    ASSERT_EQ(Unit(2).ActionCode(), kActionDefeated);
    CBtlAlgoCommon& s = Strategy(kStrategyDefenceAllRound);
    s.Collect(0, 0);
    ASSERT_EQ(s.aiUnits.count, 2);
    s.GroupUnits();
    EXPECT_EQ(GetUnitAI(0).groupMask, 0x3u);
    EXPECT_EQ(GetUnitAI(1).groupMask, 0x3u);
}

// Which of the player's units the computer takes over: none of an army kept manual; of one handed
// to it, all but those the player has just sent somewhere, and those only while it plans movement.
TEST_F(BattleAITest, TheComputerLeavesAManualArmyAndAUnitThePlayerJustSentAlone)
{
    StartBattle(kPlainField, {{0, 0, 0, 3000}, {60, 10, 0, 3000}}, 1000, 1000);
    struct CollectCase {
        int manual;
        uint32_t interfaceFlags;
        int phase;
        int collected;
        const char* why;
    };
    // The value is written to the delegation entry of army 0 for the phase asked. 1 keeps the army
    // in the player's hands, 0 hands it over. The unit's own flags decide next: one that the
    // player does not control goes to the computer in either case, and an ordered one is left out
    // in phase 0 but not in phase 1.
    const CollectCase kCases[] = {
        {1, kUiPlayerControlled, 0, 0, "a manual army is the player's"},
        {1, kUiPlayerControlled | kUiPlayerOrdered, 1, 0, "in every phase"},
        {1, 0, 0, 1, "a unit the player cannot command is the computer's"},
        {1, kUiPlayerOrdered, 0, 1, "even one ordered from the other end of a match"},
        {0, kUiPlayerControlled, 0, 1, "a delegated army is the computer's"},
        {0, kUiPlayerControlled | kUiPlayerOrdered, 0, 0, "but not a unit the player just sent"},
        {0, kUiPlayerControlled | kUiPlayerOrdered, 1, 1, "whose tactics the computer still uses"},
    };
    CBtlAlgoCommon& s = Strategy(kStrategyDefenceAllRound);
    for (const CollectCase& c : kCases) {
        GetBattleState()->delegation[0][std::size_t(c.phase)] = c.manual;
        Unit(0).interfaceFlags = c.interfaceFlags;
        s.Collect(0, c.phase);
        EXPECT_EQ(s.aiUnits.count, c.collected) << c.why;
    }
}

// The units are taken from the least led up by the leadership their officers came with: a
// tactic that raises a unit's leadership does not move it up the list.
TEST_F(BattleAITest, TheComputersUnitsAreRankedByTheLeadershipTheirOfficersCameWith)
{
    StartBattle(kPlainField, {{0, 0, 0, 3000}, {1, 1, 0, 3000}, {60, 10, 0, 3000}}, 1000, 1000);
    const int first = Unit(0).entry.GetLeadership();
    const int second = Unit(1).entry.GetLeadership();
    ASSERT_NE(first, second);
    CUnitFormation& low = first < second ? Unit(0) : Unit(1);
    CUnitFormation& high = first < second ? Unit(1) : Unit(0);
    // A tactic effect is written straight into the unit. Its bonus is the difference plus 50, so
    // the weaker leader now stands above the other by 50: with 60 and 80 the bonus is 70 and gives
    // 130 against 80. The list must still put him first, with the key taken from his entry.
    low.tacticEffects[0].tactic = 0;
    low.tacticEffects[0].leadershipDelta = std::abs(first - second) + 50;
    ASSERT_GT(low.GetLeadership(), high.GetLeadership());
    CBtlAlgoCommon& s = Strategy(kStrategyDefenceAllRound);
    s.Collect(0, 0);
    ASSERT_EQ(s.aiUnits.count, 2);
    EXPECT_EQ(s.aiUnits.items[0], &low);
    EXPECT_EQ(s.aiUnits.keys[0], low.entry.GetLeadership());
    EXPECT_EQ(s.aiUnits.items[1], &high);
}

TEST_F(BattleAITest, ExclusiveTargetsGoToOneUnitEach)
{
    StartBattle(kPlainField, {{0, 0, 0, 3000}, {1, 1, 0, 3000}, {2, 2, 0, 3000}, {60, 10, 0, 3000}, {61, 11, 2, 3000}},
                1000, 1000);
    CBtlAlgoCommon& s = Strategy(kStrategyOffenceAllRound);
    // With exclusive targets the one enemy is given to one unit and is then used up; without, all
    // three units take it. The units' AI records are made new in each round, because a goal from
    // the first round would stay.
    for (bool exclusive : {true, false}) {
        for (int slot : {0, 1, 2}) {
            GetUnitAI(slot) = BattleUnitAI();
            PlaceUnit(Unit(slot), {5'000'000 + slot * 100'000, 5'000'000}, {});
        }
        PlaceUnit(Unit(16), {5'100'000, 5'300'000}, {});
        AiUnitList units;
        for (int slot : {0, 1, 2}) {
            units.Add(&Unit(slot), 0);
        }
        AiObjectList objects;
        objects.Add(&Unit(16), 0);
        s.AssignTargets(units, objects, exclusive, true, 0);
        int given = 0;
        for (int slot : {0, 1, 2}) {
            given += GetUnitAI(slot).goal == &Unit(16) ? 1 : 0;
        }
        EXPECT_EQ(given, exclusive ? 1 : 3) << exclusive;
        EXPECT_EQ(units.count, 3 - given) << "a unit given a goal leaves the list";
    }
}

TEST_F(BattleAITest, HeadquartersGuardsAreAThirdOfTheCandidatesAtMost)
{
    struct GuardCase {
        int units;
        int most;
    };
    // These are upper bounds: one of two, two of four, two of six, while a single unit is not
    // spared for guarding at all.
    constexpr GuardCase kCases[] = {{1, 0}, {2, 1}, {4, 2}, {6, 2}};
    for (const GuardCase& c : kCases) {
        std::vector<UnitRow> rows;
        for (int k = 0; k < c.units; ++k) {
            // The test world's side 0 is filled from persons 0 to 3, so the fifth and sixth unit
            // take persons 0 and 1 again.
            rows.push_back({k, k % 4, 0, 3000});
        }
        rows.push_back({60, 10, 0, 9000});
        rows.push_back({61, 11, 0, 9000});
        // No reserve for side 0 and an enemy that nobody has seen: the conditions under which at
        // least one guard is wanted as soon as there are two units.
        StartBattle(kPlainField, rows, 0, 5000);
        CBtlAlgoCommon& s = Strategy(kStrategyOffenceAllRound);
        s.Collect(0, 0);
        s.SelectHeadquartersGuards(0);
        int guards = 0;
        for (int k = 0; k < c.units; ++k) {
            guards += (GetUnitAI(k).flags & kAiHeadquartersGuard) != 0 ? 1 : 0;
        }
        EXPECT_LE(guards, c.most) << c.units;
        if (c.units >= 2) {
            EXPECT_GE(guards, 1) << "an unseen enemy and no reserve: someone guards";
        }
        ReleaseBattleScene();
        Prepare();
    }
}

TEST_F(BattleAITest, AHopelessAttackerWithdrawsInAnArmyBattleAfterTickOneThousand)
{
    struct WithdrawCase {
        int tick;
        int mode;
        bool order;
    };
    constexpr WithdrawCase kCases[] = {
        {999, kBattleModeArmy, false},
        {1000, kBattleModeArmy, true},
        {1000, kBattleModeCpuMatch, false},
    };
    for (const WithdrawCase& c : kCases) {
        StartBattle(kPlainField, {{0, 0, 0, 500}, {60, 10, 0, 9000}, {61, 11, 0, 9000}}, 0, 5000);
        BattleState* state = GetBattleState();
        // Tick and mode are written after the start, so that the battle is the same in all three
        // rows and just the conditions of the withdrawal differ.
        state->tickCount = c.tick;
        state->mode = c.mode;
        CBtlAlgoCommon& s = Strategy(kStrategyOffenceAllRound);
        s.AfterOrders(0);
        // In the rows without a withdrawal the queue may be empty; the default order then returned
        // has another kind, so the comparison still works.
        const BattleOrder o = LastOrder(0);
        EXPECT_EQ(o.kind == kOrderWithdraw, c.order) << c.tick << " mode " << c.mode;
        if (c.order) {
            EXPECT_EQ(o.arguments[0], 0) << "the main army";
        } else {
            EXPECT_EQ(s.noFallBack, 0) << "its units may fall back instead";
        }
        ReleaseBattleScene();
        Prepare();
    }
}

TEST_F(BattleAITest, TheCastlesRoutePointsTakeTheirObjectsAndLayOutItsWaysOutOfTheKeep)
{
    StartBattle(kTwoGateCastle, kSmallArmies, 1000, 1000);
    CBtlAlgoMapInfo* info = GetBattleAIRecord()->mapInfo;
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->points[0].object, GetSideHeadquarters(1));
    EXPECT_EQ(info->points[1].object, GetFortByIndex(0));
    EXPECT_EQ(info->points[2].object, GetFortByIndex(1));
    EXPECT_EQ(info->points[3].object, GetGateByIndex(0));
    EXPECT_EQ(info->points[4].object, GetGateByIndex(1));
    EXPECT_EQ(info->points[5].object, &info->pointObjects[5]);
    EXPECT_EQ(PositionOf(info->points[5].object), (BattlePoint{99 * 51'200, 146 * 51'200}));
    EXPECT_EQ(info->points[9].object, GetSideHeadquarters(0));
    for (int i : {7, 8}) {
        EXPECT_EQ(info->points[i].object, nullptr) << "not given: off the grid";
        EXPECT_NE(info->points[i].flags & kPointOnNoLine, 0u);
    }
    EXPECT_EQ(info->totalLineCount, 3) << "three rings: the keep, the gates and forts, the ground before them";
    EXPECT_EQ(info->frontLimit, 1) << "ring 2 is the first with more than gates";
    EXPECT_EQ(info->waitLine, 2);
    EXPECT_EQ(info->linePointCount, 4) << "the two gates and the two forts behind them";
    ASSERT_EQ(info->lineCount, 2);
    // Two ways out of the keep, by a fort and through a gate to the ground before it; the
    // attacker walks them the other way in.
    const std::vector<std::vector<int>> kWays = {{0, 1, 3, 5}, {0, 2, 4, 6}};
    for (int k = 0; k < 2; ++k) {
        // Side 1's line lists the points from the keep outwards and side 0's the same points
        // reversed: {0, 1, 3, 5} is walked inwards as {5, 3, 1, 0}. Both carry the same pass gate
        // mark.
        const AiLine& way = info->GetLine(1, k);
        ASSERT_EQ(way.count, int(kWays[k].size())) << k;
        EXPECT_EQ((std::vector<int>(way.points, way.points + way.count)), kWays[k]);
        const AiLine& inward = info->GetLine(0, k);
        EXPECT_EQ((std::vector<int>(inward.points, inward.points + inward.count)),
                  (std::vector<int>(kWays[k].rbegin(), kWays[k].rend())));
        EXPECT_EQ(way.passGate, k == 1 ? 1 : 0) << "the north gate is the castle's pass gate";
        EXPECT_EQ(inward.passGate, way.passGate);
    }
    EXPECT_EQ(info->gateOnLine, 1);
    EXPECT_EQ(PickDefenceLine(info, 1, 1), 0) << "the first way from 1 on without a pass gate";
    // Besieged, the walls hold the front while the gates stand.
    GetBattleAIRecord()->strategy[1] = kStrategyDefenceBesieged;
    // Ownership first: the current line is worked out from the points' holder flags, so the other
    // order would use stale ones.
    info->UpdatePointOwnership();
    info->UpdateCurrentLines(1);
    EXPECT_EQ(info->currentLine[1], 1);
    for (int side = 0; side < 2; ++side) {
        for (int k = 0; k < info->lineCount; ++k) {
            // Every line of both sides must have a route, and each step of it a cell inside the
            // grid; a missing cell or a coordinate out of range would fail where units later walk.
            const UnitRoute& route = info->GetLine(side, k).route;
            EXPECT_GT(route.cells.count, 0) << side << " " << k;
            for (const PathNode* n = FirstPathNode(route.cells); n != nullptr; n = n->next) {
                ASSERT_NE(n->cell, nullptr);
                EXPECT_TRUE(n->cell->x >= 0 && n->cell->x < kGridSize && n->cell->y >= 0 && n->cell->y < kGridSize);
            }
        }
    }
}

TEST_F(BattleAITest, ThePlainFieldsWaysLeaveTheCampWhileItsFrontsAreTheRingsItsWeightsLay)
{
    StartBattle(kPlainField, kSmallArmies, 1000, 1000);
    CBtlAlgoMapInfo* info = GetBattleAIRecord()->mapInfo;
    ASSERT_NE(info, nullptr);
    ASSERT_EQ(info->lineCount, 3);
    EXPECT_EQ(info->totalLineCount, 3);
    const std::vector<std::vector<int>> kWays = {{0, 1, 4}, {0, 2}, {0, 3, 5}};
    for (int k = 0; k < 3; ++k) {
        const AiLine& way = info->GetLine(1, k);
        EXPECT_EQ((std::vector<int>(way.points, way.points + way.count)), kWays[k]) << k;
        // Route keys are the line number plus one, which leaves 0 free to mean that a unit walks
        // no line.
        EXPECT_EQ(LineRouteKey(info, 1, k), k + 1) << "every way has its route";
    }
    EXPECT_EQ(info->gateOnLine, 0);
    EXPECT_EQ(info->frontLimit, 1);
    // The fronts are the rings: the camp, the forts and the knoll, the ground before the forts.
    struct FrontCase {
        std::vector<int> heldBy0;
        int front1, front0;
    };
    // The defender's front lies just inside the innermost ring where the attacker holds a point:
    // with {1} ring 1 is touched, so it is 0. The attacker's line is the outermost ring where he
    // holds nothing yet: with the same {1} ring 2 is still untaken, so it stays 2. {1, 4, 5}
    // touches both rings and leaves 0 for both.
    const FrontCase kCases[] = {
        {{}, 2, 2},     {{4}, 1, 1}, // the ground before the west fort taken: the forts' ring is the front
        {{1}, 0, 2},                 // a fort taken: back to the camp; the attacker still has ground to take
        {{4, 5}, 1, 1}, {{1, 4, 5}, 0, 0},
    };
    GetBattleAIRecord()->strategy[1] = kStrategyDefenceAllRound;
    GetBattleAIRecord()->strategy[0] = kStrategyOffenceAllRound;
    for (const FrontCase& c : kCases) {
        // The holder bits of all points are cleared before the row's own are set, so no row
        // inherits ground from the one before. The flags are written by hand and ownership is not
        // recomputed, which would overwrite them.
        for (AiRoutePoint& p : info->points) {
            p.flags &= ~kPointHeld;
        }
        for (int i : c.heldBy0) {
            info->points[i].flags |= kPointHeld0;
        }
        info->UpdateCurrentLines(1);
        info->UpdateCurrentLines(0);
        EXPECT_EQ(info->currentLine[1], c.front1) << c.heldBy0.size();
        EXPECT_EQ(info->currentLine[0], c.front0) << c.heldBy0.size();
    }
}

// Through a broken gate the attacker takes a fort behind it before the keep: the keep's ring stays
// its line to march on, whatever else it holds.
TEST_F(BattleAITest, TheAttackerInsideTheWallsMarchesOnTheKeepOnceAFortIsTaken)
{
    StartBattle(kTwoGateCastle, kSmallArmies, 1000, 1000);
    CBtlAlgoMapInfo* info = GetBattleAIRecord()->mapInfo;
    ASSERT_NE(info, nullptr);
    GetBattleAIRecord()->strategy[0] = kStrategyOffenceAllRound;
    struct Case {
        std::vector<int> heldBy0;
        int line0;
    };
    // Ring 2 is points 5 and 6, ring 1 the forts and gates, ring 0 the keep. The line is the
    // outermost ring where side 0 holds no point, and the keep's ring when it holds one on each of
    // the others. The last rows add points to ring 1 and must not move it outwards again.
    const Case kCases[] = {
        {{}, 2},           // the ground before the gates first
        {{5, 6}, 1},       // then the gates' ring
        {{3, 5, 6}, 0},    // a gate broken: the keep
        {{1, 3, 5, 6}, 0}, // and a fort taken behind it: still the keep
        {{1, 2, 3, 4, 5, 6}, 0},
    };
    for (const Case& c : kCases) {
        for (AiRoutePoint& p : info->points) {
            p.flags &= ~kPointHeld;
        }
        for (int i : c.heldBy0) {
            info->points[i].flags |= kPointHeld0;
        }
        info->UpdateCurrentLines(0);
        EXPECT_EQ(info->currentLine[0], c.line0) << c.heldBy0.size() << " points held";
    }
}

// Every default field: its ways out of the defender's camp take their routes, its open points lie
// on ground a unit can stand on, and its points 0 and 9 are the two camps.
TEST_F(BattleAITest, EveryDefaultFieldsWaysHaveRoutesOverPassableGround)
{
    // Several map ids share a record, so each record is tried once, with the first id that leads
    // to it. The count of 30 at the end makes sure that the skipping has not passed over a field.
    std::vector<bool> seen(30, false);
    int fields = 0;
    for (int mapId = 0; mapId <= 47; ++mapId) {
        const int record = GetAIMapRecordIndex(mapId);
        if (record < 0 || seen[size_t(record)]) {
            continue;
        }
        seen[size_t(record)] = true;
        SCOPED_TRACE("map id " + std::to_string(mapId) + ", record " + std::to_string(record));
        StartBattle(mapId, kSmallArmies, 1000, 1000);
        const CBtlAlgoMapInfo* info = GetBattleAIRecord()->mapInfo;
        ASSERT_NE(info, nullptr);
        EXPECT_GE(info->lineCount, 1);
        EXPECT_EQ(info->points[0].object, GetSideHeadquarters(1));
        EXPECT_EQ(info->points[9].object, GetSideHeadquarters(0));
        for (int k = 0; k < info->lineCount; ++k) {
            const AiLine& way = info->GetLine(1, k);
            ASSERT_GE(way.count, 2) << "way " << k;
            EXPECT_EQ(way.points[0], 0) << "way " << k << " leaves the camp";
            EXPECT_EQ(LineRouteKey(info, 1, k), k + 1) << "way " << k << " has its route";
        }
        // The camp's ring holds the camp alone: a point of the attacker's on it would leave the
        // attacker no ring to march on (every ring held somewhere) and it would stand idle.
        for (int i = 1; i < kAiRoutePoints; ++i) {
            EXPECT_EQ(info->points[i].weight[0], 0) << "point " << i << " shares the camp's ring";
        }
        for (int i = 0; i < kAiRoutePoints; ++i) {
            if (info->points[i].object == &info->pointObjects[i]) {
                const AiRoutePoint& p = info->points[i];
                EXPECT_EQ(IsImpassableAt({p.cellX, p.cellY}, *GetBattleGrid()), 0) << "point " << i;
            }
        }
        ReleaseBattleScene();
        Prepare();
        ++fields;
    }
    EXPECT_EQ(fields, 30);
}

TEST_F(BattleAITest, RoutePointsOffTheGridTakeNoObjectAndStayOutOfTheLines)
{
    StartBattle(kPlainField, kSmallArmies, 1000, 1000);
    CBtlAlgoMapInfo* info = GetBattleAIRecord()->mapInfo;
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->lineCount, 3);
    EXPECT_EQ(PickDefenceLine(info, 1, 17), 2) << "no pass gate: 17 mod 3";
    AiRoutePoint points[kAiRoutePoints];
    for (int i = 0; i < 3; ++i) {
        points[i].position[0] = uint8_t(i + 1);
        points[i].weight[0] = 1;
    }
    points[0].cellX = points[0].cellY = 120;
    points[1].cellX = 196; // inside the world square, past the grid's last cell (191)
    points[1].cellY = 120;
    points[2].cellX = 150;
    points[2].cellY = 150;
    // A record of bytes 0xff holds the worst values a file can bring: cells off the grid, point
    // indices past the ten, every flag set. The flags keep their low twelve bits, and the build
    // adds the mark for a point on no line.
    points[3] = ParseRoutePoint(std::vector<uint8_t>(kAiRoutePointBytes, 0xff).data());
    info->BuildFromPoints(points);
    EXPECT_EQ(info->points[1].object, nullptr);
    EXPECT_EQ(info->points[3].object, nullptr);
    EXPECT_EQ(info->points[3].behind, kAiNoPoint) << "an index past the ten points";
    EXPECT_EQ(info->points[3].fallBack, kAiNoPoint);
    EXPECT_EQ(info->points[3].flags, 0xfffu | kPointOnNoLine) << "the run-time bits are the game's own";
    ASSERT_EQ(info->lineCount, 1);
    // The line stops where its next point is missing.
    EXPECT_EQ(info->GetLine(1, 0).count, 1);
    EXPECT_NE(info->points[1].flags & kPointOnNoLine, 0u);
    EXPECT_EQ(info->points[0].flags & kPointOnNoLine, 0u);
}

// The analysis opens the camp's region at the first open point of the outer lines only on an
// ordinary field, and a pass gate counts only where a route point stands on it.
TEST_F(BattleAITest, OnlyAnOrdinaryFieldOpensItsCampAndOnlyAPassGateAtARoutePointCounts)
{
    StartBattle(kTwoGateCastle, kSmallArmies, 1000, 1000);
    CBtlAlgoMapInfo* info = GetBattleAIRecord()->mapInfo;
    ASSERT_NE(info, nullptr);
    AiRoutePoint points[kAiRoutePoints];
    int passPoint = -1;
    for (int i = 0; i < kAiRoutePoints; ++i) {
        // The points are copied out of the analysis before it is rebuilt, because BuildFromPoints
        // writes to the analysis's own points; the copies can also be changed between builds.
        points[i] = info->points[i];
        const IBtlFocusableObj* o = info->points[i].object;
        if (o != nullptr && o->GetKind() == kBtlObjGate && static_cast<const CBtlObjDoor*>(o)->m_passGate != 0) {
            passPoint = i;
        }
    }
    ASSERT_GE(passPoint, 0) << "the castle's pass gate stands at a route point";
    EXPECT_EQ(info->passGatePresent, 1);

    // A route point lies on the corner of four cells. All four around each point are given a zone,
    // the analysis is built again, and the cells whose zone has become 0 are counted. The map id
    // is set just before the build, which reads it to tell a special field.
    const auto markAndBuild = [&](int mapId) {
        for (const AiRoutePoint& p : points) {
            for (int dy = -1; dy <= 0; ++dy) {
                for (int dx = -1; dx <= 0; ++dx) {
                    if (GridCell* c = GetGridCell({p.cellX + dx, p.cellY + dy}); c != nullptr && c->zone) {
                        *c->zone = 0x40;
                    }
                }
            }
        }
        info->mapId = mapId;
        info->BuildFromPoints(points);
        int opened = 0;
        for (const AiRoutePoint& p : points) {
            for (int dy = -1; dy <= 0; ++dy) {
                for (int dx = -1; dx <= 0; ++dx) {
                    if (GridCell* c = GetGridCell({p.cellX + dx, p.cellY + dy}); c != nullptr && c->zone) {
                        opened += *c->zone == 0 ? 1 : 0;
                    }
                }
            }
        }
        return opened;
    };
    EXPECT_EQ(markAndBuild(kTwoGateCastle), 4) << "an ordinary field: the four cells of its first open point";
    EXPECT_EQ(markAndBuild(39), 0) << "a special field keeps its zones";

    // Without a route point on it, the pass gate is not the analysis's.
    points[passPoint].cellX = points[passPoint].cellY = 0;
    info->mapId = kTwoGateCastle;
    info->BuildFromPoints(points);
    EXPECT_EQ(info->passGatePresent, 0);
}

TEST_F(BattleAITest, PointOwnershipAndTheLineTheEnemyHasReached)
{
    StartBattle(kTwoGateCastle, kSmallArmies, 1000, 1000);
    CBtlAlgoMapInfo* info = GetBattleAIRecord()->mapInfo;
    ASSERT_NE(info, nullptr);
    info->UpdatePointOwnership();
    EXPECT_EQ(info->IsHeldBy(0, 1), 1) << "the keep";
    EXPECT_EQ(info->IsHeldBy(3, 1), 1) << "a standing gate";
    EXPECT_EQ(FindReachedLine(info, 1), -1);
    // A gate changes hands by falling to durability 0, and the change is seen after the next
    // ownership update, not at once.
    GetGateByIndex(1)->m_durability = 0;
    info->UpdatePointOwnership();
    EXPECT_EQ(info->IsHeldBy(4, 0), 1) << "a broken gate is the attacker's";
    EXPECT_EQ(info->IsHeldBy(4, 1), 0);
    EXPECT_EQ(info->passGateBroken, 1);
    EXPECT_EQ(AreWallsIntact(info), 0);
    info->UpdateForSide(1);
    EXPECT_EQ(info->currentLine[1], 0) << "the gates' line is lost: the walk stops at the keep";
    // An attacker in sight at the west gate has reached the gates' line.
    CUnitFormation* u = static_cast<CUnitFormation*>(GetSideUnitList(0)->First()->object);
    u->flags |= kUnitInSight;
    GetUnitAI(u->slot).pointObject = info->points[4].object;
    EXPECT_EQ(FindReachedLine(info, 1), 1) << "at the east gate: the east way";
    GetUnitAI(u->slot).pointObject = nullptr;
    info->points[1].flags |= kPointContested;
    EXPECT_EQ(FindReachedLine(info, 1), 0) << "a contested fort of the west way";
    u->flags &= ~kUnitInSight;
    EXPECT_EQ(FindReachedLine(info, 1), -1) << "only units in sight count";
    // The keep begins both ways: an enemy at it tells no way, contested or his objective.
    u->flags |= kUnitInSight;
    info->points[1].flags &= ~kPointContested;
    // Asserted first, because the two checks after it rest on this: a point common to both lines
    // cannot tell them apart, so the answer stays -1.
    ASSERT_EQ(info->GetLine(1, 0).points[0], 0);
    ASSERT_EQ(info->GetLine(1, 1).points[0], 0);
    info->points[0].flags |= kPointContested;
    EXPECT_EQ(FindReachedLine(info, 1), -1) << "the contested keep";
    GetUnitAI(u->slot).pointObject = info->points[0].object;
    EXPECT_EQ(FindReachedLine(info, 1), -1) << "the keep his objective";
}

TEST_F(BattleAITest, TheGateBrokenSequenceComesOnceThroughAGateOfTheLines)
{
    // The bits that the battle itself sets on the points, as opposed to those that come with the
    // map's data. They are gathered over all points, so 0 means that every holder and every
    // contest has been forgotten.
    constexpr uint32_t kRunFlags = kPointHeld | kPointContested | kPointAttacked;
    auto runFlags = [](const CBtlAlgoMapInfo* info) {
        uint32_t f = 0;
        for (const AiRoutePoint& p : info->points) {
            f |= p.flags & kRunFlags;
        }
        return f;
    };
    // The attacker holding the plain field's points brings its front back to the camp, but no gate
    // has been broken.
    StartBattle(kPlainField, kSmallArmies, 1000, 1000);
    CBtlAlgoMapInfo* info = GetBattleAIRecord()->mapInfo;
    ASSERT_NE(info, nullptr);
    info->UpdatePointOwnership();
    for (AiRoutePoint& p : info->points) {
        // Each point loses its holder and is given to side 0, which brings the front to the camp
        // by flags alone. gateBroken must stay 0: the sequence asks for a gate that has fallen.
        p.flags = (p.flags & ~kPointHeld) | kPointHeld0;
    }
    info->UpdateForSide(1);
    EXPECT_EQ(info->currentLine[1], 0);
    EXPECT_EQ(GetBattleState()->gateBroken, 0);
    EXPECT_NE(runFlags(info), 0u);
    ReleaseBattleScene();

    struct Case {
        int mode;
        int mapId;
        bool fires;
    };
    constexpr Case kCases[] = {
        {kBattleModeArmy, kTwoGateCastle, true}, {1, kTwoGateCastle, false}, {kBattleModeArmy, 39, false}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " map " << c.mapId);
        StartBattle(kTwoGateCastle, kSmallArmies, 1000, 1000);
        BattleState* state = GetBattleState();
        info = GetBattleAIRecord()->mapInfo;
        ASSERT_NE(info, nullptr);
        info->UpdatePointOwnership();
        info->UpdateForSide(1);
        EXPECT_NE(info->currentLine[1], 0) << "the gates stand";
        EXPECT_EQ(state->gateBroken, 0);
        // Mode and map id are changed after the battle was built, so all three rows break the same
        // gate of the same castle and differ just in what the sequence asks about them.
        state->mode = c.mode;
        state->mapId = c.mapId;
        GetGateByIndex(1)->m_durability = 0;
        info->UpdatePointOwnership();
        info->UpdateForSide(1);
        EXPECT_EQ(info->currentLine[1], 0);
        // The front falls back to the keep in each row; the sequence, with its mark in the state
        // and the clearing of the points, belongs to the row in army mode on an ordinary map.
        EXPECT_EQ(state->gateBroken, c.fires ? 1 : 0);
        EXPECT_EQ(runFlags(info) == 0, c.fires) << "the points' holders are forgotten";
        if (c.fires) {
            // Once per battle: the points are held again and stay so.
            info->UpdatePointOwnership();
            info->UpdateForSide(0);
            EXPECT_NE(runFlags(info), 0u);
            ResetBattleTallies();
            EXPECT_EQ(state->gateBroken, 0) << "cleared with the tallies";
        }
        // The mode is put back before the release, so that the scene is taken down as the kind of
        // battle it was set up as.
        state->mode = kBattleModeArmy;
        ReleaseBattleScene();
    }
}

TEST_F(BattleAITest, TheNextWaypointFollowsTheUnitsLineAndStaysOnTheGrid)
{
    StartBattle(kTwoGateCastle, kSmallArmies, 1000, 1000);
    const CBtlAlgoMapInfo* info = GetBattleAIRecord()->mapInfo;
    CUnitFormation* u = static_cast<CUnitFormation*>(GetSideUnitList(1)->First()->object);
    BattleUnitAI& ai = GetUnitAI(u->slot);
    // Key 0 means no line, and 9 names a line the field does not have. Both answer with the unit's
    // own position, so a caller gets a valid point that moves nobody.
    ai.routeKey = 0;
    EXPECT_EQ(GetNextWaypoint(info, *u), u->Position()) << "no line";
    ai.routeKey = 9;
    EXPECT_EQ(GetNextWaypoint(info, *u), u->Position()) << "a key past the lines";
    ai.routeKey = 1;
    const BattlePoint w = GetNextWaypoint(info, *u);
    // The range is half open: the first coordinate of the field's first cell is in, the first
    // coordinate after its last cell is out.
    const int32_t first = kFieldFirstWorldCell * kPositionUnitsPerCell;
    const int32_t last = (kFieldLastWorldCell + 1) * kPositionUnitsPerCell;
    EXPECT_TRUE(w.x >= first && w.x < last && w.y >= first && w.y < last) << w.x << " " << w.y;
    EXPECT_NE(w, u->Position());
}

TEST_F(BattleAITest, AnAttackerOnItsLinePressesOnPastABrokenGateAndATakenFort)
{
    // Field 14's first way, walked in by the attacker: the ground before the west gate, the gate,
    // the west fort, the keep.
    StartBattle(kTwoGateCastle, kSmallArmies, 1000, 1000);
    CBtlAlgoMapInfo* info = GetBattleAIRecord()->mapInfo;
    const AiLine& line = info->GetLine(0, 0);
    ASSERT_EQ(line.count, 4);
    IBtlFocusableObj* gate = info->points[line.points[1]].object;
    IBtlFocusableObj* fort = info->points[line.points[2]].object;
    IBtlFocusableObj* keep = info->points[line.points[3]].object;
    ASSERT_EQ(gate->GetKind(), kBtlObjGate);
    ASSERT_EQ(fort->GetKind(), kBtlObjFort);
    CUnitFormation* u = static_cast<CUnitFormation*>(GetSideUnitList(0)->First()->object);
    GetUnitAI(u->slot).routeKey = 1;
    info->UpdatePointOwnership();
    EXPECT_EQ(GetNextWaypoint(info, *u), PositionOf(gate)) << "the standing gate first";
    static_cast<CBtlObjDoor*>(gate)->m_durability = 0;
    info->UpdatePointOwnership();
    EXPECT_EQ(GetNextWaypoint(info, *u), PositionOf(fort)) << "through the broken gate";
    static_cast<CBtlObjFort*>(fort)->SetSide(0);
    info->UpdatePointOwnership();
    EXPECT_EQ(GetNextWaypoint(info, *u), PositionOf(keep)) << "past the taken fort";
    // The defender walking the same way out passes its own fort and gate alike, but never its
    // line's last point.
    CUnitFormation* d = static_cast<CUnitFormation*>(GetSideUnitList(1)->First()->object);
    GetUnitAI(d->slot).routeKey = 1;
    const AiLine& out = info->GetLine(1, 0);
    static_cast<CBtlObjFort*>(fort)->SetSide(1);
    static_cast<CBtlObjDoor*>(gate)->m_durability = 300;
    // The line's last point is given to the defender's own side. A held point is normally passed
    // by, but there is nothing beyond this one, so it stays the answer.
    info->points[out.points[3]].flags |= kPointHeld1;
    info->UpdatePointOwnership();
    EXPECT_EQ(GetNextWaypoint(info, *d), PositionOf(info->points[out.points[3]].object));
}

TEST_F(BattleAITest, EachFortGoesToOneUnitAndEachUnitToOneFort)
{
    StartBattle(kPlainField, kEvenArmies, 1000, 1000);
    CBtlAlgoCommon& s = Strategy(kStrategyDefenceAllRound);
    // Both forts are handed to side 0, so that the defender has something to take back. With the
    // front at the camp they are still out of bounds; setting the current line to 1 brings them
    // in.
    for (int n = 0; n < 2; ++n) {
        GetFortByIndex(n)->SetSide(0);
    }
    AiObjectList candidates;
    s.CollectObjectiveCandidates(candidates, 1);
    EXPECT_EQ(candidates.count, 0) << "the forts' line lies beyond the defender's front";
    GetBattleAIRecord()->mapInfo->currentLine[1] = 1;
    s.CollectObjectiveCandidates(candidates, 1);
    ASSERT_EQ(candidates.count, 2) << "the attacker's two forts";
    EXPECT_LE(candidates.keys[0], candidates.keys[1]) << "nearest the headquarters first";
    AiUnitList units;
    for (const PooledNode* e = GetSideUnitList(1)->First(); e != nullptr; e = e->next) {
        units.Add(static_cast<CUnitFormation*>(e->object), 0);
        // Fresh AI records, so that no unit is passed over for a goal it already has and the goals
        // counted below come from this call.
        GetUnitAI(static_cast<CUnitFormation*>(e->object)->slot) = BattleUnitAI();
    }
    const int before = units.count;
    ASSERT_GE(before, 3);
    // The last argument makes the targets exclusive: a unit and a fort leave their lists together,
    // which is why the units shrink by two and the candidates run out.
    s.AttackNearestObjects(1, units, candidates, true);
    EXPECT_EQ(units.count, before - 2) << "two forts, two units";
    EXPECT_EQ(candidates.count, 0);
    int goals[2] = {};
    for (const PooledNode* e = GetSideUnitList(1)->First(); e != nullptr; e = e->next) {
        const IBtlFocusableObj* goal = GetUnitAI(static_cast<CUnitFormation*>(e->object)->slot).goal;
        for (int n = 0; n < 2; ++n) {
            goals[n] += goal == GetFortByIndex(n) ? 1 : 0;
        }
    }
    EXPECT_EQ(goals[0], 1);
    EXPECT_EQ(goals[1], 1);
    // A fort the side holds is no objective of its own.
    GetFortByIndex(0)->SetSide(1);
    s.CollectObjectiveCandidates(candidates, 1);
    EXPECT_EQ(candidates.count, 1);
}

TEST_F(BattleAITest, TheLinesPointsShareTheUnitsByTheirQuotas)
{
    StartBattle(kPlainField, kEvenArmies, 1000, 1000);
    CBtlAlgoMapInfo* info = GetBattleAIRecord()->mapInfo;
    CBtlAlgoCommon& s = Strategy(kStrategyDefenceAllRound);
    info->currentLine[1] = 1;
    for (AiRoutePoint& p : info->points) {
        p.flags &= ~(kPointHeld | kPointContested);
    }
    // The knoll and the two forts of line 1, each of weight 2.
    struct QuotaCase {
        int units;
        int quota[3];
    };
    // All three points weigh the same. Four units give one to each and the one left over to the
    // first, {2, 1, 1}; two units reach the first two points and leave the third without, {1, 1,
    // 0}.
    constexpr QuotaCase kCases[] = {{4, {2, 1, 1}}, {2, {1, 1, 0}}};
    for (const QuotaCase& c : kCases) {
        s.Collect(1, 0);
        ASSERT_GE(s.aiUnits.count, c.units);
        while (s.aiUnits.count > c.units) {
            s.aiUnits.RemoveAt(s.aiUnits.count - 1);
        }
        for (int i = 0; i < s.aiUnits.count; ++i) {
            // Every unit is said to be at the camp, so none has a claim to a point because it
            // stands there already.
            GetUnitAI(s.aiUnits.items[i]->slot).pointObject = GetSideHeadquarters(1);
        }
        s.LineCandidates(1);
        ASSERT_EQ(s.workListB.count, 3);
        s.AssignRoutePoints(1);
        for (int p = 1; p <= 3; ++p) {
            int given = 0;
            for (int i = 0; i < s.aiUnits.count; ++i) {
                const BattleUnitAI& ai = GetUnitAI(s.aiUnits.items[i]->slot);
                // A unit counts as given when the point's number and its object agree, so a
                // mismatch between the two would show as a missing unit.
                given += ai.assignedPoint == p && ai.orderObject == info->points[p].object ? 1 : 0;
            }
            EXPECT_EQ(s.pointRecords[p].quota, c.quota[p - 1]) << c.units << " units, point " << p;
            EXPECT_EQ(given, c.quota[p - 1]) << c.units << " units, point " << p;
        }
    }
    // A point the enemy holds, or one whose point behind is not the enemy's, is no candidate.
    info->points[2].flags |= kPointHeld0;
    info->points[3].behind = 1;
    s.LineCandidates(1);
    ASSERT_EQ(s.workListB.count, 1);
    EXPECT_EQ(CandidatePoint(s.workListB.keys[0]), 1);
    // Without candidates the order objects stay as the collection left them.
    s.workListA.Clear();
    s.workListB.Clear();
    BattleUnitAI& first = GetUnitAI(s.aiUnits.items[0]->slot);
    first.orderObject = GetSideHeadquarters(0);
    s.AssignRoutePoints(1);
    EXPECT_EQ(first.orderObject, GetSideHeadquarters(0));
}

// The tactic ranking of a think pass: ((preference x 256 + war or intelligence) x 256) + record.
TEST(BattleAITacticRank, PreferenceComesFirstThenTheOfficersFigureThenTheRecord)
{
    // The key packs three figures into one number that can be compared directly: (1 x 256 + 2) x
    // 256 + 3 = 66,051. It is in order as long as the officer's figure and the record each stay
    // within 0 to 255.
    EXPECT_EQ(TacticProposalKey(1, 2, 3), (1 * 256 + 2) * 256 + 3);
    EXPECT_EQ(TacticProposalKey(14, 80, 5), 14 * 65'536 + 80 * 256 + 5);
    struct RankCase {
        int preferenceA, valueA, recordA, preferenceB, valueB, recordB;
        const char* why;
    };
    // The second row is the closest call: 1,000 x 65,536 = 65,536,000 against 999 x 65,536 + 255 x
    // 256 + 255 = 65,535,999, one apart. The preference is not cut to a byte, so 200 beats 150.
    const RankCase kCases[] = {
        {200, 10, 0, 150, 90, 1, "a preference above 127 still outranks a lower one"},
        {1000, 0, 0, 999, 255, 255, "the largest bonus the data allows"},
        {14, 80, 2, 14, 60, 0, "equal preferences: the officer's figure"},
        {3, 70, 4, 3, 70, 1, "then the later record"},
        {1, 0, 0, 0, 255, 255, "one point of preference outweighs any figure"},
    };
    for (const RankCase& c : kCases) {
        EXPECT_GT(TacticProposalKey(c.preferenceA, c.valueA, c.recordA),
                  TacticProposalKey(c.preferenceB, c.valueB, c.recordB))
            << c.why;
    }
}

TEST_F(BattleAITest, TacticChecksReadTheTacticTargetsAndWhatTheyFight)
{
    StartBattle(kPlainField, kEvenArmies, 1000, 1000);
    CUnitFormation& u = *static_cast<CUnitFormation*>(GetSideUnitList(0)->First()->object);
    CUnitFormation& t = *static_cast<CUnitFormation*>(GetSideUnitList(1)->First()->object);
    CUnitFormation& mate = *static_cast<CUnitFormation*>(GetSideUnitList(0)->First()->next->object);
    u.tacticTargets.Add(&t, -1, false);
    // The target is made idle: not shooting, not moving, with no foe and at level 0. Each check
    // that passes after this does so because of what a row below adds.
    t.flags &= ~(kUnitShooting | kUnitMoving);
    t.target = nullptr;
    t.tacticLevel = 0;
    // Nothing fought yet: only the checks that always allow pass.
    for (int check = 0; check < kTacticChecks; ++check) {
        const int expected = check == 11 || check == 14 ? 1 : 0;
        if (check == 2 || check == 3 || check == 7 || check == 10 || check == 13 || check == 15 || check == 22) {
            continue; // these read more of the field than the target
        }
        EXPECT_EQ(CallTacticCheck(check, u, 0), expected) << "check " << check;
    }
    EXPECT_EQ(CallTacticCheck(kTacticChecks, u, 0), 0) << "past the table";
    struct FightCase {
        IBtlFocusableObj* target;
        int level;
        int fightsUnit, fightsWorks, atLevel2;
    };
    // Against a unit check 0 passes, against a headquarters checks 1 and 6. Check 4 asks just for
    // some current target. Check 18 wants a unit as the foe and level 2 as well, so level 2 at the
    // headquarters is not enough.
    const FightCase kCases[] = {
        {&mate, 0, 1, 0, 0},
        {&mate, 2, 1, 0, 1},
        {GetSideHeadquarters(0), 2, 0, 1, 0},
    };
    for (const FightCase& c : kCases) {
        t.target = c.target;
        t.tacticLevel = c.level;
        EXPECT_EQ(CallTacticCheck(0, u, 0), c.fightsUnit);
        EXPECT_EQ(CallTacticCheck(1, u, 0), c.fightsWorks);
        EXPECT_EQ(CallTacticCheck(6, u, 0), c.fightsWorks);
        EXPECT_EQ(CallTacticCheck(4, u, 0), 1) << "a current target";
        EXPECT_EQ(CallTacticCheck(18, u, 0), c.atLevel2);
    }
    // Type rule: a target that does not beat what it fights.
    t.target = &mate;
    t.tacticLevel = 0;
    t.unitType = 0;
    mate.unitType = 1;
    EXPECT_EQ(CallTacticCheck(23, u, 0), 0) << "type 0 beats type 1";
    mate.unitType = 2;
    EXPECT_EQ(CallTacticCheck(23, u, 0), 1);
    t.tacticLevel = 3;
    EXPECT_EQ(CallTacticCheck(23, u, 0), 0) << "level 3 never";
    t.flags |= kUnitShooting;
    EXPECT_EQ(CallTacticCheck(16, u, 0), 1);
    // The dispatcher refuses without a unit or when the unit cannot use its tactic.
    TacticCandidate none;
    EXPECT_EQ(CheckTacticUse(none, 1), 0);
    TacticCandidate c{u.GetLeaderTactic(), &u, -1, nullptr};
    u.flags |= kUnitTacticBarred;
    EXPECT_EQ(CheckTacticUse(c, 1), 0);
    EXPECT_EQ(CheckTacticUse(c, 0), 0) << "B is empty";
}

TEST_F(BattleAITest, OnlyTheWeakGatesAreManned)
{
    StartBattle(kTwoGateCastle, kEvenArmies, 1000, 1000);
    CBtlAlgoCommon& s = Strategy(kStrategyDefenceBesieged);
    s.Collect(1, 0);
    ASSERT_GE(s.aiUnits.count, 2);
    CBtlObjDoor* weak = GetGateByIndex(0);
    CBtlObjDoor* sound = GetGateByIndex(1);
    ASSERT_NE(weak, nullptr);
    ASSERT_NE(sound, nullptr);
    weak->m_durability = 200;
    sound->m_durability = 201;
    s.workListB.Clear();
    // The work list is filled by hand with the two gates, the keys being their route point numbers
    // 3 and 4.
    s.workListB.Add(weak, 3);
    s.workListB.Add(sound, 4);
    // Mans the walls and counts the units sent to each gate. It can be called again on the same
    // collection, since a new pass writes the order objects anew. A unit sent to a gate also takes
    // the guard mark, which keeps it out of the later distribution.
    auto man = [&](int& atWeak, int& atSound) {
        atWeak = atSound = 0;
        s.ManWalls(1);
        for (int i = 0; i < s.aiUnits.count; ++i) {
            const BattleUnitAI& ai = GetUnitAI(s.aiUnits.items[i]->slot);
            atWeak += ai.orderObject == weak ? 1 : 0;
            atSound += ai.orderObject == sound ? 1 : 0;
            if (ai.orderObject == weak || ai.orderObject == sound) {
                EXPECT_NE(ai.flags & kAiHeadquartersGuard, 0u);
                EXPECT_NE(ai.goal, nullptr) << "the gate, or the keep for a unit already on the wall";
            }
        }
    };
    int atWeak = 0;
    int atSound = 0;
    man(atWeak, atSound);
    EXPECT_EQ(atWeak, s.aiUnits.count) << "the weak gate takes every candidate in turn";
    EXPECT_EQ(atSound, 0) << "a gate above 200 is left to the route points";
    // Two weak gates take the candidates by turns.
    sound->m_durability = 200;
    man(atWeak, atSound);
    EXPECT_EQ(atWeak + atSound, s.aiUnits.count);
    EXPECT_GE(atWeak, 1);
    EXPECT_GE(atSound, 1);
}

namespace {

int CountGatePointsOf(const CBtlAlgoMapInfo& info, int point)
{
    // The key of a gate point is the number of the route point its gate stands at, so this counts
    // the places belonging to one gate.
    int n = 0;
    for (int g = 0; g < info.gatePointCount; ++g) {
        n += info.gatePoints[g].key == point ? 1 : 0;
    }
    return n;
}

// Side 1's units of the castle fixture, none holding and with the reach to man a gate point.
AiUnitList DefendersReadyForGatePoints()
{
    // Makes each unit's AI record new and gives it a reach of 2,000,000 position units, some 39
    // cells, so distance rules nobody out. A test must make its own changes to flags, range or
    // goals after this call, or they are lost.
    AiUnitList list;
    for (const PooledNode* e = GetSideUnitList(1)->First(); e != nullptr; e = e->next) {
        CUnitFormation* u = static_cast<CUnitFormation*>(e->object);
        GetUnitAI(u->slot) = BattleUnitAI();
        u->attackRange = 2'000'000;
        u->flags &= ~uint32_t(kUnitMoving);
        list.Add(u, 0);
    }
    return list;
}

BattlePoint CellCentre(int x, int y)
{
    // A cell's corner plus half a cell of 51,200: cell 112 gives 112 x 51,200 + 25,600 =
    // 5,760,000.
    return {x * kPositionUnitsPerCell + kPositionUnitsPerCell / 2,
            y * kPositionUnitsPerCell + kPositionUnitsPerCell / 2};
}

} // namespace

TEST_F(BattleAITest, TheCastlesGatesTakeGatePointsOnTheWallBesideThem)
{
    StartBattle(kTwoGateCastle, kEvenArmies, 1000, 1000);
    CBtlAlgoMapInfo* info = GetBattleAIRecord()->mapInfo;
    ASSERT_NE(info, nullptr);
    // Two gates with two faces each and three places to a face make the twelve gate points, six
    // for each gate.
    EXPECT_EQ(info->gateFaceCount, 4) << "both gates face both ways along the wall";
    EXPECT_EQ(GetGateByIndex(0)->m_orientation, 0) << "the way into the walls is east";
    ASSERT_EQ(info->gatePointCount, 12);
    EXPECT_EQ(CountGatePointsOf(*info, 3), 6);
    EXPECT_EQ(CountGatePointsOf(*info, 4), 6);
    for (int g = 0; g < info->gatePointCount; ++g) {
        const BattlePoint p = info->gatePointObjects[g].m_position;
        EXPECT_NE(AiCellFlags(p) & kCellWall, 0u) << "gate point " << g;
        EXPECT_EQ(info->gatePointObjects[g].m_index, g);
        EXPECT_EQ(info->gatePoints[g].distance, kAiNoDistance) << "no attacker in sight at the start";
    }
    // The south gate of the west wall, its point at cell (112, 147): five and six cells along the
    // wall either way.
    EXPECT_EQ(info->gatePointObjects[0].m_position, CellCentre(112, 152));
    EXPECT_EQ(info->gatePointObjects[1].m_position, CellCentre(112, 153));
    EXPECT_EQ(info->gatePointObjects[2].m_position, CellCentre(111, 153)) << "the wall's outer row";
    EXPECT_EQ(info->gatePointObjects[3].m_position, CellCentre(112, 142));

    // Only the faces a point names give gate points; a point that is no gate gives none.
    struct FaceCase {
        uint32_t flags;
        int points;
    };
    // The value 0xc0 is both face bits together. One face gives three points, both give six and
    // none gives none.
    constexpr FaceCase kFaces[] = {{0, 0}, {kPointGateFaceA, 3}, {kPointGateFaceB, 3}, {0xc0, 6}};
    AiRoutePoint points[kAiRoutePoints];
    for (int i = 0; i < kAiRoutePoints; ++i) {
        points[i] = info->points[i];
        // The face marks are taken off every copied point, so that the points counted in each
        // round come from point 3 alone. Point 5 gets both marks although it is open ground, and
        // must add nothing.
        points[i].flags &= ~uint32_t(kPointGateFaceA | kPointGateFaceB);
    }
    points[5].flags |= kPointGateFaceA | kPointGateFaceB; // an open point before the gate
    for (const FaceCase& c : kFaces) {
        points[3].flags = (points[3].flags & ~uint32_t(0xc0)) | c.flags;
        info->BuildFromPoints(points);
        EXPECT_EQ(info->gatePointCount, c.points) << std::hex << c.flags;
        EXPECT_EQ(CountGatePointsOf(*info, 3), c.points);
    }
    // The nearest attacker in sight sets each point's distance.
    info->BuildFromPoints(points);
    CUnitFormation& attacker = Unit(0);
    // The attacker stands seven cells west of gate point 0, in the same row. Point 1 is one row
    // farther on, so its distance is a little larger. The points take the last build of the loop,
    // with both faces marked.
    PlaceUnit(attacker, CellCentre(105, 152), {});
    attacker.flags |= kUnitInSight;
    info->UpdateGatePointDistances();
    EXPECT_EQ(info->gatePoints[0].distance, VectorLength(attacker.Position() - info->gatePointObjects[0].m_position));
    EXPECT_LT(info->gatePoints[0].distance, info->gatePoints[1].distance) << "point 1 lies a cell farther";
    attacker.flags &= ~uint32_t(kUnitInSight);
    info->UpdateGatePointDistances();
    EXPECT_EQ(info->gatePoints[0].distance, kAiNoDistance) << "only units in sight count";
}

TEST_F(BattleAITest, GatePointsGoToFootAndArchersWithinReachOfTheAttacker)
{
    StartBattle(kTwoGateCastle, kEvenArmies, 1000, 1000);
    CBtlAlgoMapInfo* info = GetBattleAIRecord()->mapInfo;
    CBtlAlgoCommon& s = Strategy(kStrategyDefenceBesieged);
    ASSERT_EQ(info->gatePointCount, 12);
    // The attacker stands nearest gate points 0 and 3 of the south gate.
    for (int g = 0; g < info->gatePointCount; ++g) {
        // Distances are written by hand: two points can be threatened, the others have no attacker
        // near. A unit mans a point when its range is greater than the attacker's distance from
        // it, so a range of exactly 100,000 is too short.
        info->gatePoints[g].distance = g == 0 || g == 3 ? 100'000 : kAiNoDistance;
    }
    AiUnitList list = DefendersReadyForGatePoints();
    ASSERT_EQ(list.count, 4);
    for (int i = 0; i < list.count; ++i) {
        // From cell (125, 139) gate point 3 at (112, 142) is nearer than point 0 at (112, 152), so
        // every unit that mans a point should choose 3.
        PlaceUnit(*list.items[i], CellCentre(125, 139), {});
    }
    list.items[0]->attackRange = 100'000; // not beyond the attacker's distance: no point for it
    s.ManGatePoints(list, true);
    for (const PooledNode* e = GetSideUnitList(1)->First(); e != nullptr; e = e->next) {
        const CUnitFormation& u = *static_cast<const CUnitFormation*>(e->object);
        const BattleUnitAI& ai = GetUnitAI(u.slot);
        // Says for each unit whether it should be on the wall: foot or archers, and a range beyond
        // 100,000. The cavalry fails the first condition and the first unit of the list the
        // second.
        const bool mans = (u.unitType == 0 || u.unitType == 2) && u.attackRange > 100'000;
        SCOPED_TRACE(u.slot);
        EXPECT_EQ(list.Contains(&u), !mans) << "a manning unit leaves the list";
        EXPECT_EQ((ai.flags & kAiGatePoint) != 0, mans);
        if (mans) {
            EXPECT_EQ(ai.goal, &info->gatePointObjects[3]) << "the nearer of the two points in reach";
            EXPECT_EQ(ai.holdTime, 10'000);
        } else {
            EXPECT_EQ(ai.goal, nullptr);
        }
    }
    // On the wall, standing, with no target and an enemy in sight: the shorter hold.
    list = DefendersReadyForGatePoints();
    CUnitFormation& archer = *list.items[1];
    ASSERT_EQ(archer.unitType, 2);
    // The archers are put right on gate point 0, which makes it their nearest point this time, and
    // on the wall with an enemy in sight, which gives the shorter hold.
    PlaceUnit(archer, CellCentre(112, 152), {});
    archer.targetsInSight.Add(&Unit(0), 0, false);
    archer.target = nullptr;
    s.ManGatePoints(list, true);
    EXPECT_EQ(GetUnitAI(archer.slot).goal, &info->gatePointObjects[0]);
    EXPECT_EQ(GetUnitAI(archer.slot).holdTime, 4000);
    archer.targetsInSight.Clear();

    // Coming down: off the wall the mark goes; on it, back to the keep.
    list = DefendersReadyForGatePoints();
    for (int i = 0; i < list.count; ++i) {
        GetUnitAI(list.items[i]->slot).flags |= kAiGatePoint;
    }
    PlaceUnit(*list.items[0], CellCentre(125, 139), {});
    PlaceUnit(*list.items[1], CellCentre(112, 152), {});
    CUnitFormation* below = list.items[0];
    CUnitFormation* above = list.items[1];
    // The unit that is down already loses its mark and stays in the list for other work. The one
    // on the wall is sent to the headquarters, keeps the mark while it is still up there and
    // leaves the list.
    s.ReleaseGatePoints(list);
    EXPECT_TRUE(list.Contains(below));
    EXPECT_EQ(GetUnitAI(below->slot).flags & kAiGatePoint, 0u);
    EXPECT_FALSE(list.Contains(above));
    EXPECT_EQ(GetUnitAI(above->slot).goal, GetSideHeadquarters(1));
    EXPECT_NE(GetUnitAI(above->slot).flags & kAiGatePoint, 0u);
}

TEST_F(BattleAITest, ThePassGateIsMannedOnlyWhileTheWallsStand)
{
    StartBattle(kTwoGateCastle, kEvenArmies, 1000, 1000);
    CBtlAlgoMapInfo* info = GetBattleAIRecord()->mapInfo;
    CBtlAlgoCommon& s = Strategy(kStrategyDefenceBesieged);
    CBtlObjDoor* pass = GetGateByIndex(1);
    ASSERT_NE(pass->m_passGate, 0);
    for (int g = 0; g < info->gatePointCount; ++g) {
        // Distance 0 puts every gate point within any unit's reach, so that the gate's state alone
        // decides.
        info->gatePoints[g].distance = 0;
    }
    struct PassCase {
        int durability;
        int broken;
        bool manned;
    };
    // At 100 the pass gate is still manned, at 99 no more. The last row has a sound gate but the
    // broken mark set, and the mark alone is enough to call the men off.
    constexpr PassCase kCases[] = {{100, 0, true}, {99, 0, false}, {300, 1, false}};
    for (const PassCase& c : kCases) {
        SCOPED_TRACE(c.durability);
        pass->m_durability = c.durability;
        info->passGateBroken = c.broken;
        AiUnitList list = DefendersReadyForGatePoints();
        const int before = list.count;
        CUnitFormation* foot = list.items[0];
        ASSERT_EQ(foot->unitType, 0);
        for (int i = 0; i < list.count; ++i) {
            // Just the foot unit has the pass gate as its order object, so at most one unit may
            // leave the list.
            GetUnitAI(list.items[i]->slot).orderObject = i == 0 ? static_cast<IBtlFocusableObj*>(pass) : nullptr;
        }
        s.ManPassGates(list);
        EXPECT_EQ(list.count, c.manned ? before - 1 : before);
        EXPECT_EQ(GetUnitAI(foot->slot).goal != nullptr, c.manned);
        if (c.manned) {
            const IBtlFocusableObj* goal = GetUnitAI(foot->slot).goal;
            int key = -1;
            for (int g = 0; g < info->gatePointCount; ++g) {
                key = goal == &info->gatePointObjects[g] ? info->gatePoints[g].key : key;
            }
            EXPECT_GE(key, 3) << "one of the castle's gate points";
        }
    }
}

TEST_F(BattleAITest, AStandingOrderAtASoundOwnGateSendsItsMenToTheGatePoints)
{
    StartBattle(kTwoGateCastle, kEvenArmies, 1000, 1000);
    CBtlAlgoMapInfo* info = GetBattleAIRecord()->mapInfo;
    CBtlAlgoCommon& s = Strategy(kStrategyDefenceBesieged);
    CBtlObjDoor* gate = GetGateByIndex(0);
    s.Collect(1, 0);
    ASSERT_GE(s.aiUnits.count, 2);
    for (int i = 0; i < s.aiUnits.count; ++i) {
        BattleUnitAI& ai = GetUnitAI(s.aiUnits.items[i]->slot);
        // One unit has an order at the gate and the others have none, so the last order in the
        // queue is the one looked for.
        ai.orderObject = i == 0 ? gate : nullptr;
        ai.assignedPoint = 3;
    }
    CUnitFormation& u = *s.aiUnits.items[0];
    ASSERT_TRUE(u.unitType == 0 || u.unitType == 2);
    // At 101 the gate is sound and the order leads to its first gate point on the wall; at 100 it
    // leads to the ground behind the gate. The walls lie east of this gate, so behind it means a
    // larger x.
    gate->m_durability = 101;
    s.IssueOrders(1);
    BattleOrder o = LastOrder(1);
    EXPECT_EQ(o.kind, kOrderAiMove);
    // The first argument of a move is a mask of unit slots, the next two the point.
    EXPECT_EQ(o.arguments[0], int32_t(1u << u.slot));
    EXPECT_EQ((BattlePoint{o.arguments[1], o.arguments[2]}), info->gatePointObjects[0].m_position)
        << "the gate's first point";
    // A gate nearly broken: the men go to the gate itself, on its inner side.
    gate->m_durability = 100;
    s.IssueOrders(1);
    o = LastOrder(1);
    EXPECT_EQ(o.kind, kOrderAiMove);
    EXPECT_GT(o.arguments[1], PositionOf(gate).x) << "behind the gate, inside the walls";
}

namespace {

constexpr int kFireTacticForTest = 5;

// Both sides' units back to a quiet field: nobody fights, sees, hides or retreats.
void QuietField()
{
    // The baseline for tests that set one condition at a time. It gives every unit 3,000 of 3,000
    // men and full spirits, each side a reserve of 1,000, and side 0 more men in all than side 1.
    // Positions, leaders' tactics and army gauges are not touched; a test that changes them must
    // undo it.
    BattleState* state = GetBattleState();
    state->tickCount = 0;
    state->activePlan[0] = state->activePlan[1] = -1;
    state->planUsed[0] = state->planUsed[1] = 0;
    state->mode = kBattleModeArmy;
    state->reserveTroops[0] = state->reserveTroops[1] = 1000;
    state->totalTroops[0] = 20'000;
    state->totalTroops[1] = 15'000;
    for (int side = 0; side < 2; ++side) {
        if (CBtlObjHeadQuarters* hq = GetHeadquarters(side)) {
            hq->m_attacked = 0;
        }
        for (const PooledNode* e = GetSideUnitList(side)->First(); e != nullptr; e = e->next) {
            CUnitFormation& u = *static_cast<CUnitFormation*>(e->object);
            u.attackers.Clear();
            u.targetsInSight.Clear();
            u.target = nullptr;
            u.flags &= ~uint32_t(kUnitInSight | kUnitLeaderOnly | kUnitHidden);
            u.actionStates.Clear();
            u.morale = 1000;
            u.troops = u.maximumTroops = u.referenceTroops = 3000;
            GetUnitAI(u.slot) = BattleUnitAI();
        }
    }
}

} // namespace

TEST_F(BattleAITest, EachSecretPlanFiresOnItsOwnTrigger)
{
    StartBattle(kPlainField, kEvenArmies, 1000, 1000);
    BattleState* state = GetBattleState();
    CUnitFormation& a = Unit(0); // side 0
    CUnitFormation& a2 = Unit(1);
    CUnitFormation& d = Unit(16); // side 1
    CUnitFormation& d2 = Unit(17);
    ASSERT_EQ(a.side, 0);
    ASSERT_EQ(d.side, 1);
    InstallTestTactics();
    // A tactic that asks for a gauge of 60, used by the first three rows: 60 is enough, 59 is not.
    WriteTestTactic(kFireTacticForTest, 1, 60, 400, 6000, 15);
    struct TriggerCase {
        const char* what;
        int plan, side;
        // The functions capture nothing and so fit a plain function pointer; they reach the battle
        // through the global state and the units through their arguments.
        void (*arrange)(CUnitFormation& a, CUnitFormation& a2, CUnitFormation& d, CUnitFormation& d2);
        int fires;
    };
    // clang-format off
    const TriggerCase kCases[] = {
        {"plan 10 before tick 2000", 10, 0, [](auto& a, auto&, auto& d, auto&) {
            GetBattleState()->tickCount = 1999; d.entry.SetTacticIndex(kFireTacticForTest);
            GetBattleState()->gauges[10] = 60; a.attackers.Add(&d, 0, false); }, 0},
        {"plan 10: a seasoned tactician while the side is struck", 10, 0, [](auto& a, auto&, auto& d, auto&) {
            GetBattleState()->tickCount = 2000; d.entry.SetTacticIndex(kFireTacticForTest);
            GetBattleState()->gauges[10] = 60; a.attackers.Add(&d, 0, false); }, 1},
        {"plan 10: the tactician's army gauge at 59", 10, 0, [](auto& a, auto&, auto& d, auto&) {
            GetBattleState()->tickCount = 2000; d.entry.SetTacticIndex(kFireTacticForTest);
            GetBattleState()->gauges[10] = 59; a.attackers.Add(&d, 0, false); }, 0},
        {"plan 11 at tick 29", 11, 1, [](auto&, auto&, auto&, auto&) { GetBattleState()->tickCount = 29; }, 0},
        {"plan 11: the enemy at least as many", 11, 1, [](auto&, auto&, auto&, auto&) {
            GetBattleState()->tickCount = 30; }, 1},
        {"plan 11: the enemy fewer", 11, 0, [](auto&, auto&, auto&, auto&) { GetBattleState()->tickCount = 30; }, 0},
        {"plan 12: the enemy's ambush runs", 12, 1, [](auto&, auto&, auto&, auto&) {
            GetBattleState()->activePlan[0] = 11; }, 1},
        {"plan 12: a hidden unit of the side", 12, 1, [](auto&, auto&, auto& d, auto&) {
            GetBattleState()->activePlan[0] = 11; d.flags |= kUnitHidden; }, 0},
        {"plan 12: a withdrawing unit struck", 12, 1, [](auto& a, auto&, auto& d, auto&) {
            GetUnitAI(d.slot).flags |= kAiWithdrawing; d.attackers.Add(&a, 0, false); }, 1},
        {"plan 13: an enemy at the headquarters", 13, 1, [](auto& a, auto&, auto&, auto&) {
            a.target = GetSideHeadquarters(1); }, 1},
        {"plan 13: an enemy fighting a unit", 13, 1, [](auto& a, auto&, auto& d, auto&) { a.target = &d; }, 0},
        {"plan 14: a leader alone and wavering", 14, 0, [](auto& a, auto&, auto&, auto&) {
            GetBattleState()->reserveTroops[0] = 3000; a.flags |= kUnitLeaderOnly; a.morale = 249; }, 1},
        {"plan 14: the reserve below parameter 218", 14, 0, [](auto& a, auto&, auto&, auto&) {
            GetBattleState()->reserveTroops[0] = 2999; a.flags |= kUnitLeaderOnly; a.morale = 249; }, 0},
        {"plan 14: the fighting units have lost a quarter", 14, 0, [](auto& a, auto&, auto& d, auto&) {
            // 2,250 of 3,000 men is a loss of exactly a quarter and counts; one man more, in the
            // row after, does not.
            GetBattleState()->reserveTroops[0] = 3000; a.attackers.Add(&d, 0, false); a.troops = 2250; }, 1},
        {"plan 14: they have lost less", 14, 0, [](auto& a, auto&, auto& d, auto&) {
            GetBattleState()->reserveTroops[0] = 3000; a.attackers.Add(&d, 0, false); a.troops = 2251; }, 0},
        {"plan 15: the headquarters struck, the reserve spent", 15, 1, [](auto&, auto&, auto&, auto&) {
            GetHeadquarters(1)->m_attacked = 1; GetBattleState()->reserveTroops[1] = 1499; }, 1},
        {"plan 15: the reserve spent, the headquarters untouched", 15, 1, [](auto&, auto&, auto&, auto&) {
            GetBattleState()->reserveTroops[1] = 1499; }, 0},
        {"plan 16: the enemy's camp seen and two enemies routed", 16, 0, [](auto& a, auto&, auto& d, auto& d2) {
            a.targetsInSight.Add(GetSideHeadquarters(1), 0, false);
            d.actionStates.Push(kActionWithdrawn);
            d2.actionStates.Push(kActionWithdrawn); }, 1},
        {"plan 16: only one routed", 16, 0, [](auto& a, auto&, auto& d, auto&) {
            a.targetsInSight.Add(GetSideHeadquarters(1), 0, false);
            d.actionStates.Push(kActionWithdrawn); }, 0},
        {"plan 17: two of the side engaged", 17, 0, [](auto& a, auto& a2, auto& d, auto&) {
            a.attackers.Add(&d, 0, false); a2.target = &d; }, 1},
        {"plan 17: one engaged", 17, 0, [](auto& a, auto&, auto& d, auto&) { a.attackers.Add(&d, 0, false); }, 0},
        {"plan 18: the attacker's leader alone under attack", 18, 0, [](auto& a, auto&, auto& d, auto&) {
            a.flags |= kUnitLeaderOnly; a.attackers.Add(&d, 0, false); }, 1},
        {"plan 18: a weak enemy struck far from the camp", 18, 0, [](auto& a, auto&, auto& d, auto&) {
            d.attackers.Add(&a, 0, false); d.troops = 599; PlaceUnit(d, PositionOf(GetSideHeadquarters(0)), {}); }, 1},
        {"plan 19: an enemy leader alone at his camp", 19, 0, [](auto&, auto&, auto& d, auto&) {
            d.flags |= kUnitLeaderOnly; PlaceUnit(d, PositionOf(GetSideHeadquarters(1)), {}); }, 1},
        {"plan 19: the enemy's camp quiet", 19, 0, [](auto&, auto&, auto&, auto&) {}, 0},
        {"plan 9 has no trigger", 9, 0, [](auto&, auto&, auto&, auto&) { GetBattleState()->tickCount = 5000; }, 0},
    };
    // clang-format on
    for (const TriggerCase& c : kCases) {
        // Quiet first, then the row's own conditions. Each trigger is asked directly, without the
        // tick and used-plan rules that a computer side applies before it.
        QuietField();
        c.arrange(a, a2, d, d2);
        EXPECT_EQ(CallPlanTrigger(c.plan, c.side), c.fires) << c.what;
        // QuietField does not reset the leader's tactic or the gauge, so they are cleared here
        // before the next row.
        d.entry.SetTacticIndex(-1);
        state->gauges[10] = 0;
    }
    EXPECT_EQ(CallPlanTrigger(11, 2), 0) << "no third side";
}

TEST_F(BattleAITest, AComputerSideFiresItsPlanOnceWhenItsTriggerHolds)
{
    StartBattle(kPlainField, kEvenArmies, 1000, 1000);
    BattleState* state = GetBattleState();
    CBtlAlgoCommon& s = Strategy(kStrategyDefenceAllRound);
    QuietField();
    // Plan 11 is ready from tick 30 on by its own trigger. With the parameter at 3,100, that is 31
    // ticks, the refusal at tick 30 can come from the parameter alone.
    SetParam(232, 3100); // 31 ticks
    state->secretPlan[1] = 11;
    state->tickCount = 30;
    // The number of orders written is compared before and after, so an order that another part had
    // queued earlier does not disturb the check.
    const BattleOrderQueue* q = GetBattleUnitManager()->immediateQueue;
    const int before = q->writeIndex[1];
    s.CheckSecretPlanTrigger(1);
    EXPECT_EQ(q->writeIndex[1], before) << "not before parameter 232 / 100 ticks";
    state->tickCount = 31;
    s.CheckSecretPlanTrigger(1);
    ASSERT_EQ(q->writeIndex[1], before + 1);
    const BattleOrder o = LastOrder(1);
    EXPECT_EQ(o.kind, kOrderSecretPlan);
    EXPECT_EQ(o.arguments[0], 1);
    EXPECT_EQ(o.arguments[1], 11);
    state->planUsed[1] = 1;
    s.CheckSecretPlanTrigger(1);
    EXPECT_EQ(q->writeIndex[1], before + 1) << "a used plan stays used";
    state->planUsed[1] = 0;
    state->secretPlan[1] = -1;
    s.CheckSecretPlanTrigger(1);
    EXPECT_EQ(q->writeIndex[1], before + 1) << "no plan brought";
}

namespace {

// Every order the side's two queues hold, the immediate queue's first.
std::vector<BattleOrder> SideOrders(int side)
{
    std::vector<BattleOrder> out;
    for (const BattleOrderQueue* q : {GetBattleUnitManager()->immediateQueue, GetBattleUnitManager()->delayedQueue}) {
        // Reads from the ring's first place up to what was written, at most one full ring. While
        // the ring has not wrapped this is the order in which the orders came; a missing queue
        // adds nothing.
        for (int i = 0; q != nullptr && i < q->writeIndex[side] && i < kOrderRingSize; ++i) {
            out.push_back(q->rings[side][i]);
        }
    }
    return out;
}

void ClearLines(CBtlAlgoMapInfo* info, int side)
{
    // A line with no points and no pass gate counts as absent for the choice of strategy, so
    // clearing these two fields is enough; the point numbers stay behind. The mask keeps the side
    // within 0 and 1.
    for (AiLine& line : info->lines[side & 1]) {
        line.count = 0;
        line.passGate = 0;
    }
}

} // namespace

TEST_F(BattleAITest, AWalledDefenderTakesTheBarrierOnlyWhenEveryLineWithPointsHasAPassGate)
{
    struct LineCase {
        std::vector<std::pair<int, int>> lines; // point count, pass gate
        bool barrier;
    };
    // Lines without points are passed over. In the second row just the middle line has any, and it
    // has the pass gate. The empty row passes because no line speaks against it, while the last
    // row fails over a single point without a pass gate.
    const LineCase kCases[] = {
        {{{3, 0}, {2, 1}, {2, 0}}, false}, // the castle's own: the keep's ring goes round the gates
        {{{0, 0}, {2, 1}, {0, 0}}, true},  // the only line with points has the pass gate
        {{{2, 1}, {3, 1}}, true},          {{}, true}, {{{0, 0}, {0, 0}, {1, 0}}, false},
    };
    StartBattle(kTwoGateCastle, kSmallArmies, 1000, 1000);
    CBtlAlgoMapInfo* info = GetBattleAIRecord()->mapInfo;
    ASSERT_EQ(AreWallsIntact(info), 1);
    // Otherwise the barrier could also come out of the random draw, and the false rows would fail
    // now and then.
    info->gateOnLine = 0; // no draw gives the barrier
    for (size_t c = 0; c < std::size(kCases); ++c) {
        // The lines read here are those of side 0, the ways by which the attacker comes in.
        ClearLines(info, 0);
        for (size_t k = 0; k < kCases[c].lines.size(); ++k) {
            info->lines[0][k].count = kCases[c].lines[k].first;
            info->lines[0][k].passGate = kCases[c].lines[k].second;
        }
        GetBattleAIRecord()->strategy[1] = -1;
        ChooseDefenceStrategy(GetBattleAIRecord(), 1);
        EXPECT_EQ(GetBattleAIRecord()->strategy[1] == kStrategyDefenceBarrier, kCases[c].barrier) << c;
        EXPECT_NE(GetBattleAIRecord()->strategy[1], -1) << c;
    }
}

TEST_F(BattleAITest, AnOuterGateUnderPressureOrNearlyBrokenShutsTheDefenderIn)
{
    struct GateCase {
        int gate, durability;
        bool contested;
        bool shut;
    };
    // The limit lies at 150 for an ordinary gate: still held at 150, shut in at 149. Pressure on
    // it does the same at full durability. Gate 1 is the pass gate, and neither a durability of 10
    // nor pressure there changes the strategy.
    constexpr GateCase kCases[] = {
        {0, 300, false, false}, {0, 150, false, false}, {0, 149, false, true},
        {0, 300, true, true},   {1, 10, false, false}, // the pass gate does not count
        {1, 300, true, false},
    };
    StartBattle(kTwoGateCastle, kSmallArmies, 1000, 1000);
    CBtlAlgoMapInfo* info = GetBattleAIRecord()->mapInfo;
    for (const GateCase& c : kCases) {
        SCOPED_TRACE(c.gate * 1000 + c.durability);
        for (int g = 0; g < 2; ++g) {
            GetGateByIndex(g)->m_durability = 300;
        }
        for (int p : {3, 4}) {
            info->points[p].flags &= ~kPointContested;
        }
        GetGateByIndex(c.gate)->m_durability = c.durability;
        if (c.contested) {
            // Gates 0 and 1 stand at route points 3 and 4, hence the offset.
            info->points[3 + c.gate].flags |= kPointContested;
        }
        info->currentLine[1] = 1; // the front stands on the gates
        GetBattleAIRecord()->strategy[1] = kStrategyDefenceAllRound;
        GetBattleAIRecord()->counterStarted = 0;
        ReviseDefenceStrategy(GetBattleAIRecord(), 1);
        EXPECT_EQ(GetBattleAIRecord()->strategy[1], c.shut ? kStrategyDefenceBarrier : kStrategyDefenceAllRound);
    }
}

TEST_F(BattleAITest, ABesiegedDefenderWhoseLineIsReachedMakesItsLastStandByTheLevelsMeasure)
{
    struct StandCase {
        bool reached;
        int measure;
        bool stand;
    };
    // The measure is parameter 168. At 0 a reached line is enough for the last stand, at 100,000
    // it is out of reach; without a reached line even 0 does not bring it.
    constexpr StandCase kCases[] = {{true, 0, true}, {true, 100'000, false}, {false, 0, false}};
    for (const StandCase& c : kCases) {
        SCOPED_TRACE(c.measure);
        SetParam(168, c.measure);
        StartBattle(kPlainField, {{0, 0, 0, 3000}, {1, 1, 0, 3000}, {60, 10, 1, 3000}, {61, 11, 0, 3000}}, 0, 0);
        BattleAIRecord* record = GetBattleAIRecord();
        ASSERT_EQ(record->level[1], 2);
        CBtlAlgoMapInfo* info = record->mapInfo;
        info->currentLine[1] = 1;
        for (AiRoutePoint& p : info->points) {
            p.flags &= ~kPointContested;
        }
        if (c.reached) {
            Unit(0).flags |= kUnitInSight;
            info->points[2].flags |= kPointContested; // on line 1
        }
        record->strategy[1] = kStrategyDefenceBesieged;
        record->besiegedStart = 0;
        ReviseDefenceStrategy(record, 1);
        EXPECT_EQ(record->strategy[1], c.stand ? kStrategyDefenceSuicide : kStrategyDefenceBesieged);
        ReleaseBattleScene();
        Prepare();
    }
}

TEST_F(BattleAITest, TheMarchingStrategiesSendTheirUnitsAlongALineAsOneOrderGroup)
{
    struct MarchCase {
        int strategy, side;
    };
    constexpr MarchCase kCases[] = {{kStrategyDefenceAssult, 1}, {kStrategyOffenceBreakthrough, 0}};
    for (const MarchCase& c : kCases) {
        SCOPED_TRACE(c.strategy);
        StartBattle(kPlainField, kEvenArmies, 1000, 1000);
        const CBtlAlgoMapInfo* info = GetBattleAIRecord()->mapInfo;
        CBtlAlgoCommon& s = Strategy(c.strategy);
        // For these strategies the word is the number of the chosen line, so the units' key is the
        // word plus one.
        ASSERT_GE(s.strategyWord, 0);
        ASSERT_LT(s.strategyWord, info->lineCount);
        GetBattleAIRecord()->strategy[c.side] = c.strategy;
        // The choice and the issuing; the moves of the pass would send them on the headquarters.
        s.Collect(c.side, 0);
        s.ChooseTargets(c.side);
        s.IssueOrders(c.side);
        uint32_t marching = 0;
        for (const PooledNode* n = GetSideUnitList(c.side)->First(); n != nullptr; n = n->next) {
            const CUnitFormation& u = *static_cast<const CUnitFormation*>(n->object);
            const BattleUnitAI& ai = GetUnitAI(u.slot);
            if ((ai.flags & kAiHeadquartersGuard) != 0) {
                EXPECT_EQ(ai.routeKey, 0) << "a guard stays";
                continue;
            }
            EXPECT_EQ(ai.routeKey, s.strategyWord + 1) << u.slot;
            marching |= 1u << u.slot;
        }
        // At least two marchers are needed, or the regroup order checked at the end would have no
        // group to make.
        ASSERT_GE(std::popcount(marching), 2);
        const std::vector<BattleOrder> orders = SideOrders(c.side);
        int moves = 0;
        bool grouped = false;
        for (const BattleOrder& o : orders) {
            if (o.kind == kOrderAiMove && (uint32_t(o.arguments[0]) & marching) != 0) {
                // Each move names one unit, so the lowest set bit of its mask is that unit's slot.
                const int slot = std::countr_zero(uint32_t(o.arguments[0]));
                const BattlePoint next = GetNextWaypoint(info, Unit(slot));
                EXPECT_EQ((BattlePoint{o.arguments[1], o.arguments[2]}), next) << "its next waypoint";
                ++moves;
            }
            // The regroup order carries the mask in its second argument. It must name exactly the
            // marching units: a guard among them or a marcher left out fails.
            grouped = grouped || (o.kind == kOrderRegroup && uint32_t(o.arguments[1]) == marching);
        }
        EXPECT_EQ(moves, std::popcount(marching)) << "each marcher one by one";
        EXPECT_TRUE(grouped) << "the line's units march as one group";
        ReleaseBattleScene();
        Prepare();
    }
}

TEST_F(BattleAITest, TheCounterSendsTwoThirdsOfItsBestLedUnitsAlongTheirAssignedLines)
{
    StartBattle(kPlainField, kEvenArmies, 1000, 1000);
    auto& counter = static_cast<CBtlAlgoDefenceCounter&>(Strategy(kStrategyDefenceCounter));
    EXPECT_EQ(LineRouteKey(GetBattleAIRecord()->mapInfo, 1, 1), 2);
    // The lines dealt at the start, weakest first, in turn.
    EXPECT_EQ(counter.assignedLine[17], 1);
    EXPECT_EQ(counter.assignedLine[18], 2);
    for (int slot = 16; slot < 20; ++slot) {
        counter.assignedLine[slot] = 1 + slot % 2;
    }
    GetBattleAIRecord()->strategy[1] = kStrategyDefenceCounter;
    counter.Think(1);
    std::vector<std::pair<int, int>> free; // leadership, slot of the units that are no guards
    for (const PooledNode* n = GetSideUnitList(1)->First(); n != nullptr; n = n->next) {
        const CUnitFormation& u = *static_cast<const CUnitFormation*>(n->object);
        if ((GetUnitAI(u.slot).flags & kAiHeadquartersGuard) == 0) {
            free.push_back({u.GetLeadership(), u.slot});
        } else {
            EXPECT_EQ(GetUnitAI(u.slot).routeKey, 0);
        }
    }
    ASSERT_FALSE(free.empty());
    int walking = 0;
    // Best leaders first; the stable sort keeps units of equal leadership in the order of the
    // side's list.
    std::stable_sort(free.begin(), free.end(), [](auto a, auto b) { return a.first > b.first; });
    // Two thirds rounded down, but at least one: three free units send two, two send one, and a
    // single one goes by itself.
    const int marching = std::max<int>(1, int(free.size()) * 2 / 3);
    for (size_t i = 0; i < free.size(); ++i) {
        const int slot = free[i].second;
        const int expected = int(i) < marching ? counter.assignedLine[slot] + 1 : 0;
        EXPECT_EQ(GetUnitAI(slot).routeKey, expected) << slot;
        walking += GetUnitAI(slot).routeKey != 0 ? 1 : 0;
    }
    EXPECT_GT(walking, 0);
}

TEST_F(BattleAITest, TheLastStandsFastUnitsMarchTheReachedLine)
{
    StartBattle(kPlainField, {{0, 0, 0, 300}, {60, 10, 1, 6000}, {61, 11, 0, 3000}}, 0, 0);
    CBtlAlgoMapInfo* info = GetBattleAIRecord()->mapInfo;
    CBtlAlgoCommon& s = Strategy(kStrategyDefenceSuicide);
    EXPECT_EQ(s.strategyWord, 0) << "no line held yet";
    Unit(0).flags |= kUnitInSight;
    info->points[2].flags |= kPointContested; // line 1
    ASSERT_EQ(FindReachedLine(info, 1), 1);
    GetBattleAIRecord()->strategy[1] = kStrategyDefenceSuicide;
    s.Collect(1, 0);
    s.ChooseTargets(1);
    EXPECT_EQ(s.strategyWord, 2);
    // The cavalry gets the line's key and the mark of fighting at the headquarters; the foot unit
    // of the same side keeps key 0.
    const CUnitFormation& cavalry = Unit(16);
    ASSERT_EQ(cavalry.unitType, 1);
    EXPECT_EQ(GetUnitAI(cavalry.slot).routeKey, 2);
    EXPECT_NE(GetUnitAI(cavalry.slot).flags & kAiFightingAtHeadquarters, 0u);
    EXPECT_EQ(GetUnitAI(Unit(17).slot).routeKey, 0) << "foot stays";
}

TEST_F(BattleAITest, ADefenderFallsBackToItsPointsFallBackPointWhileTheAttackerHasNotTakenIt)
{
    StartBattle(kTwoGateCastle, kSmallArmies, 1000, 1000);
    CBtlAlgoMapInfo* info = GetBattleAIRecord()->mapInfo;
    CBtlAlgoCommon& s = Strategy(kStrategyDefenceAllRound);
    CUnitFormation& u = Unit(16);
    ASSERT_EQ(u.side, 1);
    struct FallCase {
        uint32_t pointFlags, backFlags;
        bool candidates;
        int expected; // 0 none, 1 the fall-back point's object, 2 the farthest candidate, 3 the camp
    };
    // The unit's own point decides first: one that may not be given up allows no retreat unless
    // the enemy has it already. Then the fall-back point is used if the enemy does not hold it. If
    // he does, the farthest candidate of the list is taken, and the camp when the list is empty.
    constexpr FallCase kCases[] = {
        {0, 0, true, 1},
        {kPointNoFallBack, 0, true, 0},               // held to the last
        {kPointNoFallBack | kPointHeld0, 0, true, 1}, // taken already: it may go
        {0, kPointHeld0, true, 2},
        {0, kPointHeld0, false, 3},
    };
    // Point 5 before the west gate falls back to the gate (point 3).
    ASSERT_EQ(info->points[5].fallBack, 3);
    for (const FallCase& c : kCases) {
        SCOPED_TRACE(c.expected);
        GetUnitAI(u.slot).routePoint = 5;
        info->points[5].flags = (info->points[5].flags & ~(kPointNoFallBack | kPointHeld)) | c.pointFlags;
        info->points[3].flags = (info->points[3].flags & ~kPointHeld) | c.backFlags;
        s.workListA.Clear();
        if (c.candidates) {
            s.workListA.Add(info->points[1].object, 0);
            s.workListA.Add(info->points[6].object, 0);
        }
        // The entry for outcome 2 is left null, because the farthest candidate depends on the
        // distances and is worked out separately below.
        IBtlFocusableObj* const expected[] = {nullptr, info->points[3].object, nullptr, GetSideHeadquarters(1)};
        IBtlFocusableObj* got = s.GetFallBackObject(u);
        if (c.expected == 2) {
            const int32_t d1 = AiRegionDistance(u.Position(), PositionOf(info->points[1].object));
            const int32_t d6 = AiRegionDistance(u.Position(), PositionOf(info->points[6].object));
            EXPECT_EQ(got, d6 > d1 ? info->points[6].object : info->points[1].object);
        } else {
            EXPECT_EQ(got, expected[c.expected]);
        }
    }
    EXPECT_EQ(s.GetFallBackObject(Unit(0)), GetSideHeadquarters(0)) << "the attacker goes home";
}

TEST_F(BattleAITest, TheWeakerOfTheLinesGatesDrawMoreWeightBySixShares)
{
    StartBattle(kTwoGateCastle, kSmallArmies, 1000, 1000);
    QuietField();
    CBtlAlgoMapInfo* info = GetBattleAIRecord()->mapInfo;
    ASSERT_NE(info, nullptr);
    CBtlAlgoCommon& s = Strategy(kStrategyDefenceAllRound);
    ASSERT_NE(GetBattleAIRecord()->strategy[1], kStrategyOffenceWait);
    std::vector<int> gates;
    for (int p = 0; p < kAiRoutePoints; ++p) {
        if (info->points[p].object != nullptr && info->points[p].object->GetKind() == kBtlObjGate) {
            gates.push_back(p);
        }
    }
    ASSERT_GE(gates.size(), 2u);
    // No enemy in sight adds to any point.
    for (const PooledNode* e = GetSideUnitList(0)->First(); e != nullptr; e = e->next) {
        NodeUnit(e)->flags &= ~uint32_t(kUnitInSight);
    }
    // Masked to the range of the weight table, which needs a number of lines that is a power of
    // two.
    const int line = info->currentLine[1] & (kAiLines - 1);
    // (X - durability) x 6 / max(1, X), X the gates' summed durability, only with two gates or more.
    struct Case {
        int gates;
        int32_t durability[2];
        int bonus[2];
    };
    // In the first row the gate at 300 gets 600 / 400 = 1 after truncation and the one at 100 gets
    // 1,800 / 400 = 4, so the shares handed out may sum to less than six.
    const Case cases[] = {
        {2, {300, 100}, {1, 4}},                      // X 400: 100 x 6 / 400, 300 x 6 / 400
        {2, {200, 200}, {3, 3}}, {2, {0, 0}, {0, 0}}, // X 0 counts as 1
        {2, {0, 500}, {6, 0}},                        // a broken gate draws all six shares
        {1, {100, 0}, {0, 0}},                        // one gate alone draws nothing more
    };
    std::vector<int32_t> kept;
    // The gates' durabilities are noted and restored after the loop.
    for (int g : gates) {
        kept.push_back(static_cast<CBtlObjDoor*>(info->points[g].object)->m_durability);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.durability[0] * 1000 + c.durability[1]);
        s.workListB.Clear();
        for (int k = 0; k < c.gates; ++k) {
            static_cast<CBtlObjDoor*>(info->points[gates[k]].object)->m_durability = c.durability[k];
            s.workListB.Add(info->points[gates[k]].object, gates[k]);
        }
        s.RankRoutePoints(1);
        for (int k = 0; k < c.gates; ++k) {
            EXPECT_EQ(s.pointRecords[gates[k]].weight, info->points[gates[k]].weight[line] + c.bonus[k]) << k;
        }
    }
    for (size_t k = 0; k < gates.size(); ++k) {
        static_cast<CBtlObjDoor*>(info->points[gates[k]].object)->m_durability = kept[k];
    }
}

TEST_F(BattleAITest, AGroupFallsBackOnlyFromAnOverwhelmingEnemyInItsOwnRegion)
{
    StartBattle(kPlainField, kSmallArmies, 1000, 1000);
    QuietField();
    CBtlAlgoCommon& s = Strategy(kStrategyOffenceAllRound);
    const int keptNoFallBack = s.noFallBack;
    s.noFallBack = 0;
    CUnitFormation& u = Unit(0);
    CUnitFormation& e = Unit(16);
    ASSERT_EQ(u.side, 0);
    ASSERT_EQ(e.side, 1);
    u.sight = 100; // counted as 150 here; scaled to positions it would reach past the next region
    // Nine times the men gives the enemy more than three times the strength, which the assertion
    // below confirms before the distance is tested.
    u.troops = 1000;
    e.troops = 9000;
    ASSERT_GT(UnitStrength(&e), 3 * UnitStrength(&u));
    const BattlePoint home = CellCentre(120, 120);
    // The nearest cell eastwards that the region table puts a distance from home: one region on.
    BattlePoint next = home;
    // The region table gives 0 within a region, so the walk east stops at the first cell that lies
    // in another one. The bound of 160 ends the search if there were none, and the assertion after
    // it would then fail.
    for (int x = 121; x < 160 && AiRegionDistance(home, next) == 0; ++x) {
        next = CellCentre(x, 120);
    }
    ASSERT_GT(AiRegionDistance(home, next), 150);
    struct Case {
        const char* what;
        BattlePoint enemyAt;
        bool fallsBack;
    };
    const Case cases[] = {
        {"the enemy in the unit's own region", home, true},
        {"the enemy one region on", next, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlaceUnit(u, home, {});
        PlaceUnit(e, c.enemyAt, {});
        BattleUnitAI& ai = GetUnitAI(u.slot);
        ai = BattleUnitAI();
        // The unit is a group by itself, so just its own strength is weighed against the enemy's.
        ai.groupMask = 1u << u.slot;
        AiUnitList list;
        list.Add(&u, 0);
        AiUnitList enemies;
        enemies.Add(&e, 0);
        s.GroupFallBack(list, enemies);
        EXPECT_EQ(ai.goal == GetSideHeadquarters(0), c.fallsBack);
        EXPECT_EQ(ai.holdTime, c.fallsBack ? 10'000 : 0);
        EXPECT_EQ(list.count, c.fallsBack ? 0 : 1);
    }
    s.noFallBack = keptNoFallBack;
}

TEST_F(BattleAITest, AUnitStormsTheCampFromTheMiddleDistanceWhenItOutweighsTheLimitAndIsHardlyAttacked)
{
    StartBattle(kPlainField, kSmallArmies, 1000, 1000);
    QuietField();
    CBtlAlgoCommon& s = Strategy(kStrategyDefenceAllRound);
    CUnitFormation& u = Unit(16);
    ASSERT_EQ(u.side, 1);
    IBtlFocusableObj* goal = GetSideHeadquarters(0);
    ASSERT_NE(goal, nullptr);
    const BattlePoint camp = PositionOf(goal);
    // Eight cells east of the enemy camp. The distance used below is the one the region table
    // gives, not the straight 409,600.
    PlaceUnit(u, {camp.x + 8 * 51'200, camp.y}, {});
    const int32_t d = AiRegionDistance(u.Position(), camp);
    ASSERT_GT(d, 0);
    ASSERT_EQ(d % 4096, 0) << "whole regions of 60 battle units";
    const int strength = UnitStrength(&u);
    // sight x 1,024 < d < sight x 4,096, both bounds strict.
    struct Case {
        const char* what;
        int sight, limit, attackers;
        bool storms;
    };
    // If the distance were 409,600, the sights would be 399, 100, 101 and 200. 100 x 4,096 equals
    // the distance and fails the strict far bound, 101 passes it, and 399 x 1,024 = 408,576 lies
    // just under the near one. The unit's strength must be above the limit, not equal to it.
    const Case cases[] = {
        {"just past the near bound", d / 1024 - 1, 0, 0, true},
        {"at the far bound", d / 4096, 0, 0, false},
        {"just inside the far bound", d / 4096 + 1, 0, 0, true},
        {"the limit as strong as the unit", d / 2048, strength, 0, false},
        {"the limit just weaker", d / 2048, strength - 1, 0, true},
        {"one attacker", d / 2048, 0, 1, true},
        {"two attackers", d / 2048, 0, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        u.sight = c.sight;
        u.attackers.Clear();
        for (int k = 0; k < c.attackers; ++k) {
            // The attackers are units 0 and 1 of the other side; one is put up with, two keep the
            // unit from leaving.
            u.attackers.Add(&Unit(k == 0 ? 0 : 1), 0, false);
        }
        BattleUnitAI& ai = GetUnitAI(u.slot);
        ai = BattleUnitAI();
        ai.routePoint = 9; // the defender's own way out: it always may go
        AiUnitList list;
        list.Add(&u, 0);
        s.StormHeadquarters(list, goal, c.limit);
        EXPECT_EQ(ai.goal == goal, c.storms);
        EXPECT_EQ(list.count, c.storms ? 0 : 1);
    }
    u.attackers.Clear();
}

TEST_F(BattleAITest, ADefenderOnAnOuterFrontKeepsItsGateAndItsCampInsteadOfChasing)
{
    StartBattle(kTwoGateCastle, kSmallArmies, 1000, 1000);
    CBtlAlgoMapInfo* info = GetBattleAIRecord()->mapInfo;
    CBtlAlgoCommon& s = Strategy(kStrategyDefenceAllRound);
    struct HoldCase {
        int front, point, gateDurability;
        bool chases;
    };
    // A unit is held by the place it was given: a standing gate or the camp, and just while the
    // front lies farther out. At point 5, an open point, or with the front at the camp, the same
    // unit chases the same enemy.
    constexpr HoldCase kCases[] = {
        {1, 3, 300, false},                    // at its standing gate
        {1, 3, 0, true},                       // the gate is down
        {1, 0, 300, false},                    // at the camp while the front is out
        {1, 5, 300, true},  {0, 3, 300, true}, // the front at the camp: everyone fights
    };
    for (const HoldCase& c : kCases) {
        SCOPED_TRACE(c.point * 10 + c.front);
        GetGateByIndex(0)->m_durability = c.gateDurability;
        info->currentLine[1] = c.front;
        CUnitFormation& u = Unit(16);
        GetUnitAI(u.slot) = BattleUnitAI();
        // The AI record and the positions are set again in each round, so the rows differ in
        // front, point and gate alone.
        GetUnitAI(u.slot).routePoint = c.point;
        PlaceUnit(u, {5'000'000, 5'000'000}, {});
        PlaceUnit(Unit(0), {5'100'000, 5'100'000}, {});
        AiUnitList units;
        units.Add(&u, 0);
        AiObjectList objects;
        objects.Add(&Unit(0), 0);
        s.AssignTargets(units, objects, false, false, 1);
        EXPECT_EQ(GetUnitAI(u.slot).goal == &Unit(0), c.chases);
    }
}

TEST_F(BattleAITest, AWeakDefenderGoesHomeOnlyFromThePointItWasGivenWhereItStands)
{
    StartBattle(kTwoGateCastle, {{0, 0, 0, 3000}, {60, 10, 0, 3000}, {61, 11, 0, 3000}}, 5000, 5000);
    CBtlAlgoMapInfo* info = GetBattleAIRecord()->mapInfo;
    CBtlAlgoCommon& s = Strategy(kStrategyDefenceAllRound);
    struct WeakCase {
        int side;
        bool atItsPoint;
        uint32_t pointFlags;
        bool home;
    };
    constexpr WeakCase kCases[] = {
        {1, true, 0, true},
        {1, false, 0, false},
        {1, true, kPointNoWithdrawal, false},
        {0, false, 0, true}, // the attacker goes home wherever it is
    };
    for (const WeakCase& c : kCases) {
        SCOPED_TRACE(c.side * 100 + c.atItsPoint * 10 + (c.pointFlags != 0));
        CUnitFormation& u = Unit(c.side == 1 ? 16 : 0);
        u.troops = 100; // an eighth of its strength and less than the reserve
        BattleUnitAI& ai = GetUnitAI(u.slot);
        ai = BattleUnitAI();
        ai.routePoint = 5;
        // The mark that forbids a withdrawal is cleared and then set from the row, so that the
        // point's other flags stay as the map gave them.
        info->points[5].flags = (info->points[5].flags & ~kPointNoWithdrawal) | c.pointFlags;
        ai.pointObject = info->points[5].object;
        // The unit is at point 5 in each row; its order names either that point or point 6. For
        // the defender the two must agree before it goes home.
        ai.orderObject = c.atItsPoint ? info->points[5].object : info->points[6].object;
        s.aiUnits.Clear();
        s.aiUnits.Add(&u, 0);
        s.SendWeakToHeadquarters(c.side);
        EXPECT_EQ((ai.flags & kAiWithdrawing) != 0, c.home);
        EXPECT_EQ(s.aiUnits.count, c.home ? 0 : 1);
    }
}

TEST_F(BattleAITest, TheWaitingAttackerMakesForAFortAnywhereOnAFieldWithoutPassGateButNotOneUnderAttack)
{
    StartBattle(kTwoGateCastle, {{0, 0, 0, 3000}, {60, 10, 0, 3000}}, 1000, 1000);
    // The castle's forts stand inside its walls: the attacker may make for them once the gates lie
    // broken and the ground inside is open to it.
    for (int g = 0; GetGateByIndex(g) != nullptr; ++g) {
        GetGateByIndex(g)->m_durability = 0;
    }
    // Breaking a gate by its durability alone does not open the ground behind it; the sealed cells
    // have to be worked out again.
    UpdateSealedCells(*GetBattleGrid());
    CBtlAlgoMapInfo* info = GetBattleAIRecord()->mapInfo;
    AiObjectList forts;
    Strategy(kStrategyOffenceWait).CollectObjectiveCandidates(forts, 0);
    ASSERT_GT(forts.count, 0) << "the field has forts the attacker may take";
    struct WaitCase {
        int strategy;
        bool attacked;
        int passGate;
        bool goesForAFort;
    };
    constexpr WaitCase kCases[] = {
        {kStrategyOffenceWait, false, 0, true},
        {kStrategyOffenceAllRound, false, 0, false}, // out of its sight
        {kStrategyOffenceWait, true, 0, false},
        {kStrategyOffenceWait, false, 1, false},
    };
    for (const WaitCase& c : kCases) {
        SCOPED_TRACE(c.strategy * 10 + c.attacked);
        CBtlAlgoCommon& s = Strategy(c.strategy);
        GetBattleAIRecord()->strategy[0] = c.strategy;
        info->passGatePresent = c.passGate;
        for (AiRoutePoint& p : info->points) {
            p.flags &= ~kPointAttacked;
            if (c.attacked && p.object != nullptr && p.object->GetKind() == kBtlObjFort) {
                p.flags |= kPointAttacked;
            }
        }
        CUnitFormation& u = Unit(0);
        GetUnitAI(u.slot) = BattleUnitAI();
        // A sight of 1 puts every fort out of the unit's view. The waiting strategy goes for one
        // all the same, the all-round one does not.
        u.sight = 1;
        s.aiUnits.Clear();
        s.aiUnits.Add(&u, 0);
        s.AllRoundMoves(0);
        const IBtlFocusableObj* goal = GetUnitAI(u.slot).goal;
        EXPECT_EQ(goal != nullptr && goal->GetKind() == kBtlObjFort, c.goesForAFort);
        if (c.goesForAFort) {
            EXPECT_EQ(GetUnitAI(u.slot).holdTime, kHoldUnlimited);
        }
    }
}

TEST_F(BattleAITest, TheOffenceRevisionReadsTheSecondArmyWhileThePlayerCommandsTheMainOne)
{
    struct ArmyCase {
        int playerArmy, delegated;
        int strategy;
    };
    // The main army's tactics ask for more gauge than it has and the side is idle: it waits.
    // The player's delegated main army leaves the revision to the second, which has no tactic.
    constexpr ArmyCase kCases[] = {
        {-1, 0, kStrategyOffenceWait},
        {0, 1, kStrategyOffenceAllRound},
        {0, 0, kStrategyOffenceWait},
        {1, 1, kStrategyOffenceWait}, // the player holds the second army: the main one is read
    };
    for (const ArmyCase& c : kCases) {
        SCOPED_TRACE(c.playerArmy * 10 + c.delegated);
        StartBattle(kPlainField, kSmallArmies, 1000, 1000);
        BattleState* state = GetBattleState();
        int top = 0;
        InstallTestTactics();
        // The tactic asks for a gauge of 60 while both armies stand at 0, so the army that leads
        // with it has reason to wait.
        WriteTestTactic(kFireTacticForTest, 1, 60, 400, 6000, 15);
        Unit(0).entry.SetTacticIndex(kFireTacticForTest);
        ASSERT_TRUE(LeaderTacticValue(Unit(0), &top));
        ASSERT_GT(top, 0);
        state->playerArmy = c.playerArmy;
        state->playerSideMask = c.playerArmy >= 0 ? 1 : 0;
        // The player's hold is written for the army he has. Just the second row has him on the
        // main army with the value 1, and there the revision looks at the second army, which has
        // no tactic to wait for.
        state->delegation[0][0] = c.playerArmy == 0 ? c.delegated : 0;
        state->delegation[1][0] = c.playerArmy == 1 ? c.delegated : 0;
        state->gauges[0] = 0;
        state->gauges[1] = 0;
        GetBattleAIRecord()->strategy[0] = kStrategyOffenceAllRound;
        ReviseOffenceStrategy(GetBattleAIRecord(), 0);
        EXPECT_EQ(GetBattleAIRecord()->strategy[0], c.strategy);
        ReleaseBattleScene();
        Prepare();
    }
}

TEST_F(BattleAITest, ABoldDullLeaderAtTheDefendersHeadOpensTheAssaultAndTheCounter)
{
    struct LeaderCase {
        int bravery, intelligence;
        bool bold;
    };
    // Bravery of 3 and intelligence of at most 50 are both needed: 51 is too clever, and a bravery
    // of 2 is not made up for by an intelligence of 10.
    constexpr LeaderCase kCases[] = {{3, 50, true}, {3, 51, false}, {2, 10, false}, {3, 0, true}};
    for (const LeaderCase& c : kCases) {
        SCOPED_TRACE(c.bravery * 1000 + c.intelligence);
        // Only the assault and the counter may weigh: the all-round cap is 0.
        SetParam(234, 0);
        StartBattle(kPlainField, kSmallArmies, 1000, 1000);
        ASSERT_NE(GetBattleAIRecord()->mapInfo->mapFlags & kAiMapDefenderMayAttack, 0u);
        Unit(16).entry.SetBravery(c.bravery);
        Unit(16).entry.SetIntelligence(c.intelligence);
        // With no strategy set beforehand, -1 at the end can only mean that no weight was found
        // and the choice was left alone.
        GetBattleAIRecord()->strategy[1] = -1;
        ChooseDefenceStrategy(GetBattleAIRecord(), 1);
        const int chosen = GetBattleAIRecord()->strategy[1];
        if (c.bold) {
            EXPECT_TRUE(chosen == kStrategyDefenceAssult || chosen == kStrategyDefenceCounter) << chosen;
        } else {
            EXPECT_EQ(chosen, -1) << "no weight at all";
        }
        ReleaseBattleScene();
        Prepare();
    }
}

TEST_F(BattleAITest, AGoalOrderAttacksEnemyUnitsCampsAndGatesAndSkipsWhatIsAlreadyUnderWay)
{
    StartBattle(kTwoGateCastle, kEvenArmies, 1000, 1000);
    QuietField();
    CBtlObjDoor* west = GetGateByIndex(0);
    ASSERT_NE(west, nullptr);
    ASSERT_EQ(west->GetSide(), 1);
    CUnitFormation& u = Unit(0);
    struct GoalCase {
        const char* what;
        IBtlFocusableObj* goal;
        int kind;
        int32_t target; // the attack's target id; unused for a move
    };
    // Target ids run in ranges: a unit's id is its slot, a headquarters is the first headquarters
    // id plus its side, a gate the first gate id plus its index. A goal of the unit's own side
    // becomes a move instead of an attack.
    const GoalCase kCases[] = {
        {"an enemy unit", &Unit(16), kOrderAiAttack, 16},
        {"the enemy camp", GetSideHeadquarters(1), kOrderAiAttack, kTargetFirstHeadquarters + 1},
        {"an enemy gate", west, kOrderAiAttack, kTargetFirstGate + 0},
        {"its own camp", GetSideHeadquarters(0), kOrderAiMove, 0},
    };
    for (const GoalCase& c : kCases) {
        SCOPED_TRACE(c.what);
        const int before = GetBattleUnitManager()->immediateQueue->writeIndex[0];
        IssueGoalOrder(1u << u.slot, c.goal, 0, 0);
        ASSERT_EQ(GetBattleUnitManager()->immediateQueue->writeIndex[0], before + 1);
        const BattleOrder o = LastOrder(0);
        EXPECT_EQ(o.kind, c.kind);
        EXPECT_EQ(o.arguments[0], int32_t(1u << u.slot));
        if (c.kind == kOrderAiAttack) {
            EXPECT_EQ(o.arguments[1], c.target);
        }
    }
    // An attack the unit is already making, at the end of its route, is not ordered again.
    u.target = west;
    ASSERT_TRUE(u.pendingWaypoints == nullptr || u.pendingWaypoints->count == 0);
    ASSERT_TRUE(u.route == nullptr || u.route->legs.count <= 1);
    const int before = GetBattleUnitManager()->immediateQueue->writeIndex[0];
    IssueGoalOrder(1u << u.slot, west, 0, 0);
    EXPECT_EQ(GetBattleUnitManager()->immediateQueue->writeIndex[0], before);
}

TEST_F(BattleAITest, TheBarrierMansItsWeakGatesBehindAShutFrontAndGuardsItsCampWhenItIsOpen)
{
    for (const int front : {1, 0}) {
        SCOPED_TRACE(front);
        StartBattle(kTwoGateCastle, kEvenArmies, 1000, 1000);
        QuietField();
        CBtlAlgoMapInfo* info = GetBattleAIRecord()->mapInfo;
        CBtlAlgoCommon& s = Strategy(kStrategyDefenceBarrier);
        s.Collect(1, 0);
        ASSERT_GE(s.aiUnits.count, 2);
        CBtlObjDoor* weak = GetGateByIndex(0);
        weak->m_durability = 200;
        // Both work lists are filled by hand, so that the weak gate is the one candidate and the
        // front alone decides whether it is manned.
        s.workListA.Clear();
        s.workListB.Clear();
        s.workListB.Add(weak, 3);
        info->currentLine[1] = front;
        ASSERT_EQ(IsFrontOpen(info, 1), front == 0 ? 1 : 0);
        s.ChooseTargets(1);
        int manning = 0;
        for (const PooledNode* e = GetSideUnitList(1)->First(); e != nullptr; e = e->next) {
            manning += GetUnitAI(static_cast<CUnitFormation*>(e->object)->slot).orderObject == weak ? 1 : 0;
        }
        if (front != 0) {
            EXPECT_GE(manning, 1) << "the weak gate is manned";
        } else {
            EXPECT_EQ(manning, 0) << "an open front leaves the walls";
        }
        ReleaseBattleScene();
        Prepare();
    }
}

TEST_F(BattleAITest, TheWaitingAttackersTargetsWeighTheTypesItBeatsByItsTacticLevel)
{
    StartBattle(kPlainField, kEvenArmies, 1000, 1000);
    QuietField();
    CBtlAlgoCommon& s = Strategy(kStrategyOffenceWait);
    CUnitFormation& u = Unit(0);
    CUnitFormation& typeTwo = Unit(17);
    CUnitFormation& typeOne = Unit(18);
    ASSERT_EQ(u.unitType, 1);
    ASSERT_EQ(typeTwo.unitType, 2);
    ASSERT_EQ(typeOne.unitType, 1);
    // Both at one spot before the unit: only the weak byte tells them apart.
    const BattlePoint spot{u.Position().x + 102'400, u.Position().y};
    for (CUnitFormation* e : {&typeTwo, &typeOne}) {
        ASSERT_NE(e->leaderSoldier, nullptr);
        e->leaderSoldier->previousPosition = spot;
    }
    u.sight = 400;
    struct LevelCase {
        int tacticLevel, aiLevel;
        const CUnitFormation* goal;
    };
    // The AI prefers the foe that the unit does not beat by type. When the tactic level makes both
    // enemies alike, beaten or not, the first one in sight is taken, which is the type 2 unit
    // added last.
    const LevelCase kCases[] = {
        {0, 1, &typeOne}, // the type rule: type 1 beats type 2, so its own type is the harder foe
        {1, 1, &typeTwo}, // its own type too: both beaten, the tie goes to the first in sight
        {2, 1, &typeTwo}, // every type beaten
        {3, 1, &typeTwo}, // none beaten
        {0, 0, &typeTwo}, // a side without AI level weighs no types
    };
    for (const LevelCase& c : kCases) {
        SCOPED_TRACE(c.tacticLevel * 10 + c.aiLevel);
        u.tacticLevel = c.tacticLevel;
        GetBattleAIRecord()->level[0] = c.aiLevel;
        GetUnitAI(u.slot) = BattleUnitAI();
        u.targetsInSight.Clear();
        u.targetsInSight.Add(&typeOne, -1, false);
        u.targetsInSight.Add(&typeTwo, -1, false); // added last, first in the list
        ASSERT_EQ(u.targetsInSight.First()->object, &typeTwo);
        AiUnitList units;
        units.Add(&u, 0);
        // The object list is empty: the goals come from what the unit has in sight.
        s.AssignTargets(units, AiObjectList(), false, false, 0);
        EXPECT_EQ(GetUnitAI(u.slot).goal, c.goal);
        EXPECT_EQ(units.count, 0);
    }
}

TEST_F(BattleAITest, AMoveOrderGoesOnlyToUnitsThatTakeItAndAUnitWaitingAtHomeIsRefilledToSortie)
{
    StartBattle(kPlainField, kEvenArmies, 1000, 1000);
    QuietField();
    CUnitFormation& u = Unit(0);
    const BattlePoint field = GetBattleField().GetPlacement(1, 0);
    // Four cells from the placement point, far enough to be another destination.
    const BattlePoint elsewhere{field.x + 204'800, field.y};
    struct MoveCase {
        const char* what;
        bool walking; // a pending move to the field point on its last leg
        BattlePoint to;
        bool issued;
    };
    const MoveCase kCases[] = {
        {"the point it already walks to", true, field, false},
        {"another point while it walks", true, elsewhere, true},
        {"where it stood before its last step", false, u.previousPosition, false},
        {"a point while it stands", false, field, true},
    };
    for (const MoveCase& c : kCases) {
        SCOPED_TRACE(c.what);
        u.flags &= ~uint32_t(kUnitMovePending);
        if (c.walking) {
            // A pending move to the field point is written straight into the unit, as if it had
            // been ordered before.
            u.movePoint = field;
            u.flags |= kUnitMovePending;
        }
        ASSERT_TRUE(u.pendingWaypoints == nullptr || u.pendingWaypoints->count == 0);
        ASSERT_TRUE(u.route == nullptr || u.route->legs.count <= 1);
        const int before = GetBattleUnitManager()->immediateQueue->writeIndex[0];
        IssueMoveOrder(1u << u.slot, 0, c.to);
        EXPECT_EQ(GetBattleUnitManager()->immediateQueue->writeIndex[0], before + (c.issued ? 1 : 0));
    }
    u.flags &= ~uint32_t(kUnitMovePending);

    // Waiting at home the unit is not out of the battle: a move into the field and an attack reach
    // it, and the move's refill sends it out.
    WithdrawToHeadquarters(u, 0);
    u.troops = 0;
    ASSERT_EQ(u.ActionCode(), kActionWithdrawn);
    ASSERT_EQ(u.flags & kUnitOutOfBattle, 0u);
    // Half of 10,000 stays in the reserve, so 5,000 can be given out, which is more than the 3,000
    // men the unit lacks.
    GetBattleState()->reserveTroops[0] = 10'000; // half of it is always kept
    IssueGoalOrder(1u << u.slot, &Unit(16), 0, 0);
    EXPECT_EQ(LastOrder(0).kind, kOrderAiAttack);
    EXPECT_EQ(LastOrder(0).arguments[0], int32_t(1u << u.slot));
    const int issued = GetBattleUnitManager()->immediateQueue->writeIndex[0];
    IssueMoveOrder(1u << u.slot, 0, field);
    ASSERT_EQ(GetBattleUnitManager()->immediateQueue->writeIndex[0], issued + 1);
    const BattleOrder move = LastOrder(0);
    ASSERT_EQ(move.kind, kOrderAiMove);
    EXPECT_EQ(move.arguments[0], int32_t(1u << u.slot));
    // The refill happens when the order is carried out, not when it is issued, so the troops are
    // checked after this call.
    DispatchOrder(move);
    EXPECT_EQ(u.troops, u.maximumTroops) << "refilled from the reserve";
    EXPECT_EQ(u.flags & kUnitOutOfBattle, 0u);
    EXPECT_NE(u.ActionCode(), kActionWithdrawn) << "it sorties";

    // Sent home while it waits, it gives its men back to the reserve and takes no order.
    WithdrawToHeadquarters(u, 0);
    const int reserve = GetBattleState()->reserveTroops[0];
    const int men = u.troops;
    const int before = GetBattleUnitManager()->immediateQueue->writeIndex[0];
    IssueMoveOrder(1u << u.slot, 0, PositionOf(GetSideHeadquarters(0)));
    EXPECT_EQ(GetBattleUnitManager()->immediateQueue->writeIndex[0], before);
    EXPECT_EQ(u.troops, 0);
    EXPECT_EQ(GetBattleState()->reserveTroops[0], reserve + men);
}

TEST_F(BattleAITest, ADefenderAtAPointOfItsLinesAdvancesOnlyFromItsCurrentLineUncontestedAndShooting)
{
    StartBattle(kPlainField, kEvenArmies, 1000, 1000);
    QuietField();
    CBtlAlgoMapInfo* info = GetBattleAIRecord()->mapInfo;
    ASSERT_NE(info, nullptr);
    CBtlAlgoCommon& s = Strategy(kStrategyDefenceAllRound);
    CUnitFormation& u = Unit(16);
    IBtlFocusableObj* goal = GetSideHeadquarters(0);
    constexpr int kPoint = 3;
    constexpr int kLine = 1;
    // The point is copied so that every round starts from the map's own values and the analysis is
    // left as it was.
    const AiRoutePoint saved = info->points[kPoint];
    ASSERT_NE(saved.object, nullptr) << "a route point of the field";
    struct AdvanceCase {
        const char* what;
        int routePoint;
        bool contested, onLine, shooting;
        bool advances;
        bool fieldLacksPoint = false;
    };
    // The three conditions, uncontested, on the current line and shooting, are asked of a unit at
    // a point of its own lines. With no point, at the attacker's point 9, or at a point without an
    // object, they are not asked and the unit advances.
    const AdvanceCase kCases[] = {
        {"on its line, uncontested, shooting", kPoint, false, true, true, true},
        {"its point contested", kPoint, true, true, true, false},
        {"its point off the current line", kPoint, false, false, true, false},
        {"not shooting", kPoint, false, true, false, false},
        {"at no point", kNoRoutePoint, true, false, false, true},
        {"at the attacker's side of the field", 9, true, false, false, true},
        {"at a point the field does not have", kPoint, true, false, false, true, true},
    };
    for (const AdvanceCase& c : kCases) {
        SCOPED_TRACE(c.what);
        info->points[kPoint] = saved;
        info->currentLine[1] = kLine;
        AiRoutePoint& p = info->points[kPoint];
        if (c.fieldLacksPoint) {
            p.object = nullptr;
        }
        p.flags = c.contested ? (p.flags | kPointContested) : (p.flags & ~uint32_t(kPointContested));
        p.member[kLine] = c.onLine ? 1 : 0;
        u.flags = c.shooting ? (u.flags | kUnitShooting) : (u.flags & ~uint32_t(kUnitShooting));
        BattleUnitAI& ai = GetUnitAI(u.slot);
        ai = BattleUnitAI();
        ai.routePoint = c.routePoint;
        ai.groupMask = 1u << u.slot;
        AiUnitList list;
        list.Add(&u, 0);
        s.GroupAdvance(1, list, goal, 0);
        EXPECT_EQ(ai.goal == goal, c.advances);
        EXPECT_EQ(list.count, c.advances ? 0 : 1);
    }
    info->points[kPoint] = saved;
}

TEST_F(BattleAITest, TheMenOfUnitsWaitingAtHomeDoNotKeepTheMainArmyAtHome)
{
    struct HoldCase {
        const char* what;
        int reserve;
        bool waiting; // units 1 and 2 wait at home as the camp's guards, with 3,000 men to take back each
        int held;
    };
    // In the second row the two guards will take back 3,000 men each, so 9,000 less 6,000 leaves
    // 3,000 and one unit is held, just as in the first row. Counted in full, as in the third row,
    // the same 9,000 would hold three.
    const HoldCase kCases[] = {
        {"a reserve that spares one unit", 3000, false, 1},
        {"the same reserve beside the guards' men", 9000, true, 1},
        {"a reserve that spares all but the farthest", 9000, false, 3},
    };
    for (const HoldCase& c : kCases) {
        SCOPED_TRACE(c.what);
        StartBattle(kPlainField, kEvenArmies, 1000, 1000);
        QuietField();
        GetBattleAIRecord()->reserveBase[0] = 1000;
        CBtlAlgoCommon& s = Strategy(kStrategyOffenceAllRound);
        if (c.waiting) {
            WithdrawToHeadquarters(Unit(1), 0);
            WithdrawToHeadquarters(Unit(2), 0);
        }
        GetBattleState()->reserveTroops[0] = c.reserve;
        s.Collect(0, 0);
        if (c.waiting) {
            // Marked after the collection, so that the marks are in place when the army is held
            // and not touched by what the collection does to the units' records.
            GetUnitAI(1).flags |= kAiHeadquartersGuard;
            GetUnitAI(2).flags |= kAiHeadquartersGuard;
        }
        const int before = s.aiUnits.count;
        s.HoldMainArmyAtHeadquarters(0);
        EXPECT_EQ(before - s.aiUnits.count, c.held);
        ReleaseBattleScene();
        Prepare();
    }
}

namespace {

// The castle's defenders inside the walls, their route point the keep's (made contested, so no
// group of them advances on the enemy camp), nobody at home held back for the reserve, and every
// gate point within their reach.
void DefendersInsideTheCastle(CBtlAlgoCommon& s)
{
    // Run it after the front, pressure and strategy have been set. It collects the side itself, so
    // marks such as the gate point flag or a route key have to be put on the units after this
    // call. The units are spread four cells apart along one row, from cell 116 on.
    CBtlAlgoMapInfo* info = GetBattleAIRecord()->mapInfo;
    GetBattleState()->reserveTroops[1] = 100'000;
    info->points[0].flags |= kPointContested;
    for (int g = 0; g < info->gatePointCount; ++g) {
        info->gatePoints[g].distance = 0;
    }
    s.Collect(1, 0);
    for (int i = 0; i < s.aiUnits.count; ++i) {
        CUnitFormation& u = *s.aiUnits.items[i];
        PlaceUnit(u, CellCentre(116 + 4 * i, 120), {});
        u.attackRange = 2'000'000;
        GetUnitAI(u.slot).routePoint = 0;
    }
}

bool IsGatePointObject(const CBtlAlgoMapInfo& info, const IBtlFocusableObj* o)
{
    // Compared by address: the gate points' objects live inside the analysis, so a goal is one of
    // them exactly when it points there.
    for (int g = 0; g < info.gatePointCount; ++g) {
        if (o == &info.gatePointObjects[g]) {
            return true;
        }
    }
    return false;
}

} // namespace

TEST_F(BattleAITest, TheWalledPointsGiveQuotasToTheGatesAndTheCampAloneAndCountEveryEnemyInSight)
{
    enum Enemy { kNoEnemy, kOnTheWallForTheWestGate, kAtTheWestFort };
    struct RankCase {
        const char* what;
        int strategy;
        int west, east; // the gates' durabilities
        Enemy enemy;
        int quotaWest, quotaEast, quotaFort;
    };
    // There are four units to share. With the gates at 100 and 300 the weaker one gets 300 x 6 /
    // 400 = 4 shares more and the other 1, which moves a unit over: 3 and 1. The walled strategies
    // leave this bonus out and stay at 2 and 2 for the same gates.
    const RankCase kCases[] = {
        {"common: even gates share the units", kStrategyDefenceAllRound, 300, 300, kNoEnemy, 2, 2, 0},
        {"common: the weaker gate draws more", kStrategyDefenceAllRound, 100, 300, kNoEnemy, 3, 1, 0},
        {"walled: the gates' durabilities weigh nothing", kStrategyDefenceBesieged, 100, 300, kNoEnemy, 2, 2, 0},
        {"common: an enemy on the wall is not counted", kStrategyDefenceAllRound, 300, 300, kOnTheWallForTheWestGate, 2,
         2, 0},
        {"walled: an enemy on the wall counts for his goal", kStrategyDefenceBarrier, 300, 300,
         kOnTheWallForTheWestGate, 3, 1, 0},
        // The forts stand on the gates' ring after the gates: the units left over go to the gates.
        {"common: an enemy at a fort weighs it", kStrategyDefenceAllRound, 300, 300, kAtTheWestFort, 2, 2, 0},
        {"walled: the fort weighs but takes no quota", kStrategyDefenceSuicide, 300, 300, kAtTheWestFort, 2, 2, 0},
    };
    for (const RankCase& c : kCases) {
        SCOPED_TRACE(c.what);
        StartBattle(kTwoGateCastle, kEvenArmies, 1000, 1000);
        QuietField();
        CBtlAlgoMapInfo* info = GetBattleAIRecord()->mapInfo;
        constexpr int kKeep = 0, kWestFort = 1, kWestGate = 3, kEastGate = 4;
        auto* west = static_cast<CBtlObjDoor*>(info->points[kWestGate].object);
        auto* east = static_cast<CBtlObjDoor*>(info->points[kEastGate].object);
        ASSERT_EQ(west, GetGateByIndex(0));
        ASSERT_EQ(east, GetGateByIndex(1));
        ASSERT_EQ(info->points[kWestFort].object->GetKind(), kBtlObjFort);
        west->m_durability = c.west;
        east->m_durability = c.east;
        info->currentLine[1] = 1; // the gates' line
        GetBattleAIRecord()->strategy[1] = c.strategy;
        CBtlAlgoCommon& s = Strategy(c.strategy);
        s.Collect(1, 0);
        ASSERT_EQ(s.aiUnits.count, 4);
        s.workListB.Clear();
        // The candidates are listed in this order with their point numbers as keys, whatever the
        // collection would have put there.
        for (int p : {kKeep, kWestFort, kWestGate, kEastGate}) {
            s.workListB.Add(info->points[p].object, p);
        }
        CUnitFormation& enemy = Unit(0);
        if (c.enemy == kOnTheWallForTheWestGate) {
            // On the wall at one of the west gate's own points.
            int onWall = 0;
            // Looks for the first gate point that belongs to the west gate, so that the enemy
            // really stands on that gate's wall.
            while (onWall < info->gatePointCount && info->gatePoints[onWall].key != kWestGate) {
                ++onWall;
            }
            ASSERT_LT(onWall, info->gatePointCount);
            PlaceUnit(enemy, info->gatePointObjects[onWall].m_position, {});
            ASSERT_NE(AiCellFlags(enemy.Position()) & kCellWall, 0u);
            GetUnitAI(enemy.slot).goal = west;
        } else if (c.enemy == kAtTheWestFort) {
            PlaceUnit(enemy, PositionOf(info->points[kWestFort].object), {});
        }
        if (c.enemy != kNoEnemy) {
            enemy.flags |= kUnitInSight;
        }
        s.RankRoutePoints(1);
        if (c.enemy == kAtTheWestFort && c.strategy == kStrategyDefenceAllRound) {
            EXPECT_EQ(s.pointRecords[kWestFort].weight, info->points[kWestFort].weight[1] + 1) << "the enemy counts";
        }
        EXPECT_EQ(s.pointRecords[kWestGate].quota, c.quotaWest);
        EXPECT_EQ(s.pointRecords[kEastGate].quota, c.quotaEast);
        EXPECT_EQ(s.pointRecords[kWestFort].quota, c.quotaFort);
        EXPECT_EQ(s.pointRecords[kKeep].quota, 0) << "the keep is not on the gates' line";
        // An empty candidate list must also clear the quotas of the last ranking, or units would
        // be sent by old figures.
        if (c.strategy != kStrategyDefenceAllRound) {
            s.workListB.Clear();
            s.RankRoutePoints(1);
            EXPECT_EQ(s.pointRecords[kWestGate].quota, 0) << "no point, no quota";
        }
        ReleaseBattleScene();
        Prepare();
    }
}

TEST_F(BattleAITest, TheBesiegedAndTheLastStandManTheGatePointsOnlyWhileTheirFrontIsOutAndNoGateIsPressed)
{
    struct WallCase {
        const char* what;
        int strategy;
        int front;
        int pressure;
        bool manned;
    };
    // A pressure of 100 means that no gate is pressed and 99 that one is. Either a pressed gate or
    // a front back at the keep is enough to leave the wall.
    const WallCase kCases[] = {
        {"besieged, no gate pressed", kStrategyDefenceBesieged, 1, 100, true},
        {"besieged, a gate pressed", kStrategyDefenceBesieged, 1, 99, false},
        {"besieged, the front back at the keep", kStrategyDefenceBesieged, 0, 100, false},
        {"last stand, no gate pressed", kStrategyDefenceSuicide, 1, 100, true},
        {"last stand, the front back at the keep", kStrategyDefenceSuicide, 0, 100, false},
    };
    for (const WallCase& c : kCases) {
        SCOPED_TRACE(c.what);
        StartBattle(kTwoGateCastle, kEvenArmies, 1000, 1000);
        QuietField();
        CBtlAlgoMapInfo* info = GetBattleAIRecord()->mapInfo;
        info->currentLine[1] = c.front;
        info->gatePressure = c.pressure;
        GetBattleAIRecord()->strategy[1] = c.strategy;
        CBtlAlgoCommon& s = Strategy(c.strategy);
        DefendersInsideTheCastle(s);
        ASSERT_EQ(s.aiUnits.count, 4);
        for (int i = 0; i < s.aiUnits.count; ++i) {
            const CUnitFormation& u = *s.aiUnits.items[i];
            if (u.unitType == 0 || u.unitType == 2) {
                // The marks are set as if the units had been on the wall in the last pass, though
                // they stand on the ground, so the release can be seen: when the wall is not
                // manned, the mark must go.
                GetUnitAI(u.slot).flags |= kAiGatePoint; // manned at the last pass
            }
        }
        s.DecideMoves(1);
        int men = 0;
        for (const PooledNode* n = GetSideUnitList(1)->First(); n != nullptr; n = n->next) {
            const CUnitFormation& u = *static_cast<const CUnitFormation*>(n->object);
            const BattleUnitAI& ai = GetUnitAI(u.slot);
            SCOPED_TRACE(u.slot);
            if (u.unitType != 0 && u.unitType != 2) {
                EXPECT_EQ(ai.goal, nullptr) << "cavalry mans no wall";
                continue;
            }
            ++men;
            EXPECT_EQ(IsGatePointObject(*info, ai.goal), c.manned);
            EXPECT_EQ((ai.flags & kAiGatePoint) != 0, c.manned) << "down on the ground the mark goes";
            if (!c.manned) {
                EXPECT_EQ(ai.goal, nullptr);
            }
        }
        // Foot, archers and foot again: three of the side's four units. It makes sure that the
        // loop has looked at all of them.
        EXPECT_EQ(men, 3);
        ReleaseBattleScene();
        Prepare();
    }
}

TEST_F(BattleAITest, AtTheKeepTheLastStandsMarchersKeepToTheirLineWhileTheBesiegedAllTakeTheEnemyInside)
{
    for (int strategy : {kStrategyDefenceBesieged, kStrategyDefenceSuicide}) {
        SCOPED_TRACE(strategy);
        StartBattle(kTwoGateCastle, kEvenArmies, 1000, 1000);
        QuietField();
        CBtlAlgoMapInfo* info = GetBattleAIRecord()->mapInfo;
        info->currentLine[1] = 0;
        GetBattleAIRecord()->strategy[1] = strategy;
        CBtlAlgoCommon& s = Strategy(strategy);
        DefendersInsideTheCastle(s);
        CUnitFormation& enemy = Unit(0);
        PlaceUnit(enemy, CellCentre(122, 126), {});
        enemy.flags |= kUnitInSight;
        enemy.target = &Unit(16); // an order target: he qualifies at once
        CUnitFormation& marcher = *s.aiUnits.items[0];
        // One unit is given a line to march. In the last stand it must keep to it and take no
        // goal, while under the besieged strategy the key does not hold it back.
        GetUnitAI(marcher.slot).routeKey = 1;
        s.DecideMoves(1);
        for (int i = 0; i < s.aiUnits.count; ++i) {
            const CUnitFormation& u = *s.aiUnits.items[i];
            SCOPED_TRACE(u.slot);
            const bool keepsToTheLine = strategy == kStrategyDefenceSuicide && &u == &marcher;
            EXPECT_EQ(GetUnitAI(u.slot).goal, keepsToTheLine ? nullptr : &enemy);
        }
        ReleaseBattleScene();
        Prepare();
    }
}

TEST_F(BattleAITest, ABesiegedSideMansItsWallsOnlyWhileItsFrontIsOut)
{
    for (int front : {0, 1}) {
        SCOPED_TRACE(front);
        StartBattle(kTwoGateCastle, kEvenArmies, 1000, 1000);
        QuietField();
        CBtlAlgoMapInfo* info = GetBattleAIRecord()->mapInfo;
        info->currentLine[1] = front;
        GetBattleAIRecord()->strategy[1] = kStrategyDefenceBesieged;
        CBtlAlgoCommon& s = Strategy(kStrategyDefenceBesieged);
        CBtlObjDoor* weak = GetGateByIndex(0);
        weak->m_durability = 150;
        s.Collect(1, 0);
        s.Prepare(1);
        // The preparation may have listed the gate already; it is added just when missing, so that
        // it does not stand in the list twice.
        if (!s.workListB.Contains(weak)) {
            s.workListB.Add(weak, 3);
        }
        s.ChooseTargets(1);
        int wallMen = 0;
        for (const PooledNode* n = GetSideUnitList(1)->First(); n != nullptr; n = n->next) {
            const BattleUnitAI& ai = GetUnitAI(static_cast<const CUnitFormation*>(n->object)->slot);
            // A wall man is known by both signs, the gate as his order object and the guard mark;
            // a unit sent to the gate's route point in the ordinary way lacks the second.
            wallMen += ai.orderObject == weak && (ai.flags & kAiHeadquartersGuard) != 0 ? 1 : 0;
        }
        EXPECT_EQ(wallMen > 0, front != 0);
        ReleaseBattleScene();
        Prepare();
    }
}

TEST_F(BattleAITest, OnAFieldOfOneLineEveryCounterUnitThatMarchesTakesIt)
{
    StartBattle(kPlainField, kEvenArmies, 1000, 1000);
    CBtlAlgoMapInfo* info = GetBattleAIRecord()->mapInfo;
    info->lineCount = 1;
    auto& counter = static_cast<CBtlAlgoDefenceCounter&>(Strategy(kStrategyDefenceCounter));
    // Init deals the lines out again, now that the analysis says there is just one; the dealing at
    // the battle's start still used all three.
    ASSERT_EQ(counter.Init(kPlainField, counter.allocator), 1);
    for (int slot = 16; slot < 20; ++slot) {
        EXPECT_EQ(counter.assignedLine[slot], 0);
    }
    ASSERT_EQ(LineRouteKey(info, 1, 0), 1);
    GetBattleAIRecord()->strategy[1] = kStrategyDefenceCounter;
    counter.Think(1);
    int marching = 0;
    for (const PooledNode* n = GetSideUnitList(1)->First(); n != nullptr; n = n->next) {
        const int key = GetUnitAI(static_cast<const CUnitFormation*>(n->object)->slot).routeKey;
        EXPECT_TRUE(key == 0 || key == 1) << key;
        marching += key == 1 ? 1 : 0;
    }
    EXPECT_GE(marching, 1);
}

namespace {

// Side 0's four units of the even armies in a column north of their camp, the nearest first,
// each a ranking step farther and all beyond the camp's near ground.
void ColumnNorthOfCamp()
{
    // The units stand 26, 40, 54 and 68 cells north of the camp. North is towards smaller y, and
    // they face that way, away from home. The gaps of 14 cells keep the ranking by distance free
    // of ties.
    const BattlePoint hq = PositionOf(GetSideHeadquarters(0));
    for (int k = 0; k < 4; ++k) {
        PlaceUnit(Unit(k), {hq.x, hq.y - (26 + 14 * k) * kPositionUnitsPerCell}, {0, -32768});
    }
}

} // namespace

TEST_F(BattleAITest, TheReserveKeepsTheNearestMainArmyUnitsAtHomeUntilItIsEnough)
{
    struct ReserveCase {
        const char* what;
        int reserve, base;
        std::vector<int> kept; // slots, nearest first
        int released;          // the one let go against the enemy camp, -1 none
    };
    // Each unit has 3,000 men after QuietField. A base of 1,000 is met by one unit, 7,000 by three
    // (9,000). For 20,000 all four would not do (12,000), and then the farthest is let go against
    // the enemy camp instead of the whole army staying.
    const ReserveCase kCases[] = {
        {"reserve enough", 1000, 1000, {}, -1},
        {"one unit makes it up", 0, 1000, {0}, -1},
        {"three units make it up", 0, 7000, {0, 1, 2}, -1},
        {"every unit asked: the farthest goes on", 0, 20'000, {0, 1, 2}, 3},
    };
    for (const ReserveCase& c : kCases) {
        SCOPED_TRACE(c.what);
        StartBattle(kPlainField, kEvenArmies, 1000, 1000);
        QuietField();
        ColumnNorthOfCamp();
        BattleState* state = GetBattleState();
        state->reserveTroops[0] = c.reserve;
        state->totalTroops[0] = 80'000; // a quarter of it above every base here
        GetBattleAIRecord()->reserveBase[0] = c.base;
        CBtlAlgoCommon& s = Strategy(kStrategyOffenceAllRound);
        s.Collect(0, 0);
        AiUnitList list;
        for (int slot = 0; slot < 4; ++slot) {
            list.Add(&Unit(slot), 0);
        }
        // Set after the collection. The unit is kept like the others, but its hold of 3,000 must
        // not be replaced by the 20,000 that the rest are given.
        GetUnitAI(1).flags |= kAiHolding; // a holding unit keeps its hold time
        GetUnitAI(1).holdTime = 3000;
        s.KeepReserve(0, list);
        IBtlFocusableObj* home = GetSideHeadquarters(0);
        for (int slot = 0; slot < 4; ++slot) {
            SCOPED_TRACE(slot);
            const BattleUnitAI& ai = GetUnitAI(slot);
            const bool kept = std::find(c.kept.begin(), c.kept.end(), slot) != c.kept.end();
            EXPECT_EQ(list.Contains(&Unit(slot)), !kept);
            EXPECT_EQ(ai.goal == home, kept);
            EXPECT_EQ((ai.flags & (kAiMainGuard | kAiAlone)) == (kAiMainGuard | kAiAlone), kept);
            if (kept) {
                EXPECT_EQ(ai.orderObject, home);
                EXPECT_EQ(ai.holdTime, slot == 1 ? 3000 : 20'000);
            }
            if (slot == c.released) {
                EXPECT_EQ(ai.orderObject, GetSideHeadquarters(1)) << "sent on at the enemy camp";
            }
        }
        ReleaseBattleScene();
        Prepare();
    }
}

TEST_F(BattleAITest, AnAttackedCampCallsItsNearestUnitsUntilTheyOutweighTwiceTheAttackers)
{
    struct GuardCase {
        const char* what;
        int attackers; // enemy units in the camp's range
        bool goalOnNearest, guardOnNearest;
        int called;
    };
    const GuardCase kCases[] = {
        {"no attacker: the defenders' marks go", 0, false, false, 0},
        {"one attacker", 1, false, false, 2},
        {"three attackers: the whole column", 3, false, false, 4},
        {"the nearest has a goal of its own", 1, true, false, 2},
        {"the nearest is a camp guard", 1, false, true, 2},
    };
    for (const GuardCase& c : kCases) {
        SCOPED_TRACE(c.what);
        StartBattle(kPlainField, kEvenArmies, 1000, 1000);
        QuietField();
        ColumnNorthOfCamp();
        GetBattleState()->reserveTroops[0] = 0;
        CBtlAlgoCommon& s = Strategy(kStrategyOffenceAllRound);
        s.Collect(0, 0);
        for (int slot = 0; slot < 4; ++slot) {
            // The marks are put on as if left from an earlier pass. In the row without attackers
            // they must be gone after the call; in the others they are taken off again below, so
            // that a mark found later is a new one.
            GetUnitAI(slot).flags |= kAiHeadquartersDefender; // from the last pass
        }
        IBtlFocusableObj* other = GetSideHeadquarters(1);
        if (c.goalOnNearest) {
            GetUnitAI(0).goal = other;
        }
        if (c.guardOnNearest) {
            GetUnitAI(0).flags |= kAiHeadquartersGuard;
        }
        int threat = 0;
        for (int k = 0; k < c.attackers; ++k) {
            Unit(16 + k).flags |= kUnitInHqRange;
            threat += UnitStrength(&Unit(16 + k));
        }
        if (c.attackers > 0) {
            for (int slot = 0; slot < 4; ++slot) {
                GetUnitAI(slot).flags &= ~uint32_t(kAiHeadquartersDefender);
            }
        }
        // What the camp counts on before anyone comes: its near units and its reserve.
        const int near = CountUnitsNearHeadquarters(GetBattleAIRecord()->mapInfo, 0, 0, nullptr);
        s.GuardHeadquarters(0);
        IBtlFocusableObj* home = GetSideHeadquarters(0);
        int own = near;
        int calls = 0;
        for (int slot = 0; slot < 4; ++slot) {
            SCOPED_TRACE(slot);
            const BattleUnitAI& ai = GetUnitAI(slot);
            const bool passedOver = slot == 0 && (c.goalOnNearest || c.guardOnNearest);
            // Follows the rule unit by unit, nearest first: a unit is called while the camp's
            // strength is still below twice that of the attackers, and each one called adds its
            // own. A unit with a goal or a guard mark is passed over and adds nothing, so the next
            // one is called in its place.
            const bool takes = c.attackers > 0 && !passedOver && own < 2 * threat;
            EXPECT_EQ((ai.flags & kAiHeadquartersDefender) != 0, takes);
            if (takes) {
                EXPECT_NE(ai.flags & kAiAlone, 0u);
                EXPECT_EQ(ai.orderObject, home);
                EXPECT_EQ(ai.goal, home);
                EXPECT_EQ(ai.holdTime, 20'000);
                own += UnitStrength(&Unit(slot));
                ++calls;
            }
        }
        EXPECT_EQ(calls, c.called);
        ReleaseBattleScene();
        Prepare();
    }
}

TEST_F(BattleAITest, ASideWaitingAtHomeToAManSendsItsBestLedUnitOut)
{
    // Every unit came home and waits for its refill: the one best led is never held back, so the
    // reserve takes the field again.
    StartBattle(kPlainField, kEvenArmies, 1000, 1000);
    QuietField();
    GetBattleAIRecord()->reserveBase[0] = 1000;
    int best = 0;
    for (int slot = 0; slot < 4; ++slot) {
        Unit(slot).troops = 0;
        WithdrawToHeadquarters(Unit(slot), 0);
        // On equal leadership the later slot becomes the best.
        best = Unit(slot).GetLeadership() >= Unit(best).GetLeadership() ? slot : best;
    }
    // 12,000 is the 3,000 men each of the four units has to take back. Nothing is left beyond
    // that, which is the case in which the whole side could end up held at home.
    GetBattleState()->reserveTroops[0] = 12'000;
    CBtlAlgoCommon& s = Strategy(kStrategyOffenceAllRound);
    s.Collect(0, 0);
    ASSERT_EQ(s.aiUnits.count, 4);
    s.HoldMainArmyAtHeadquarters(0);
    EXPECT_TRUE(s.aiUnits.Contains(&Unit(best))) << "the best led stays the AI's to send";
}

TEST_F(BattleAITest, AnArcherShootingFromTheWallHoldsItsGatePointTheShorterWhile)
{
    StartBattle(kTwoGateCastle, kEvenArmies, 1000, 1000);
    CBtlAlgoMapInfo* info = GetBattleAIRecord()->mapInfo;
    CBtlAlgoCommon& s = Strategy(kStrategyDefenceBesieged);
    ASSERT_EQ(info->gatePointCount, 12);
    for (int g = 0; g < info->gatePointCount; ++g) {
        info->gatePoints[g].distance = 100'000;
    }
    struct HoldCase {
        const char* what;
        bool onWall, moving, hasTarget, seesEnemy;
        int32_t hold;
    };
    constexpr HoldCase kCases[] = {
        {"on the wall, standing, free, an enemy in sight", true, false, false, true, 4000},
        {"below the wall", false, false, false, true, 10'000},
        {"moving", true, true, false, true, 10'000},
        {"already at a target", true, false, true, true, 10'000},
        {"nothing in sight", true, false, false, false, 10'000},
    };
    for (const HoldCase& c : kCases) {
        SCOPED_TRACE(c.what);
        // The helper clears the moving flag and the AI record, so the row's own flags, target and
        // sight are set after it.
        AiUnitList list = DefendersReadyForGatePoints();
        CUnitFormation& archer = *list.items[1];
        ASSERT_EQ(archer.unitType, 2);
        // Cell (113, 143) is on the wall, (104, 130) on the ground. The shorter hold needs all
        // four conditions at once, and each of the other rows breaks just one of them.
        PlaceUnit(archer, c.onWall ? CellCentre(113, 143) : CellCentre(104, 130), {});
        archer.flags = c.moving ? (archer.flags | kUnitMoving) : (archer.flags & ~uint32_t(kUnitMoving));
        archer.target = c.hasTarget ? &Unit(0) : nullptr;
        archer.targetsInSight.Clear();
        if (c.seesEnemy) {
            archer.targetsInSight.Add(&Unit(0), 0, false);
        }
        s.ManGatePoints(list, true);
        EXPECT_NE(GetUnitAI(archer.slot).goal, nullptr);
        EXPECT_EQ(GetUnitAI(archer.slot).holdTime, c.hold);
        archer.targetsInSight.Clear();
        archer.target = nullptr;
    }
}

TEST_F(BattleAITest, TheDefencesRevisionWeighsTheLeadershipItsOfficersCameWith)
{
    // The attacker's first unit is ten times the size; a cheer lifting the defenders' leadership
    // now must not hide that they are outnumbered three to one by what they came with.
    struct CheerCase {
        int cheer;
        int strategy;
    };
    constexpr CheerCase kCases[] = {{0, kStrategyDefenceBesieged}, {400, kStrategyDefenceBesieged}};
    for (const CheerCase& c : kCases) {
        SCOPED_TRACE(c.cheer);
        StartBattle(kPlainField, kSmallArmies, 0, 0);
        BattleAIRecord* record = GetBattleAIRecord();
        CBtlAlgoMapInfo* info = record->mapInfo;
        info->currentLine[1] = 1; // a front: not threatened by its absence
        for (AiRoutePoint& p : info->points) {
            p.flags &= ~kPointContested;
        }
        Unit(0).troops = 30'000;
        for (int slot : {16, 17}) {
            TacticEffectSlot& e = Unit(slot).tacticEffects[0];
            // A tactic number of -1 marks the slot as unused, so the first row has no effect
            // running. The assertion below makes sure that the cheer really reaches the unit's
            // leadership, or the second row would repeat the first.
            e.tactic = c.cheer != 0 ? 1 : -1;
            e.timeLeft = c.cheer != 0 ? 5000 : 0;
            e.leadershipDelta = c.cheer;
            ASSERT_EQ(Unit(slot).GetLeadership() - Unit(slot).entry.GetLeadership(), c.cheer);
        }
        record->strategy[1] = kStrategyDefenceAllRound;
        record->counterStarted = 0;
        ReviseDefenceStrategy(record, 1);
        EXPECT_EQ(record->strategy[1], c.strategy);
        ReleaseBattleScene();
        Prepare();
    }
}

TEST_F(BattleAITest, TheMovingTargetsCheckReadsWhatTheTargetsFoeWasOrderedAgainst)
{
    // u's tactic target t, close by and moving, fights T; the check allows the tactic when T was
    // ordered against t's camp, whatever T strikes this moment.
    struct OrderCase {
        bool orderedAtCamp, strikingCamp;
        int allowed;
    };
    constexpr OrderCase kCases[] = {{true, false, 1}, {false, true, 0}, {false, false, 0}, {true, true, 1}};
    StartBattle(kPlainField, kEvenArmies, 1000, 1000);
    CUnitFormation& u = Unit(0);
    CUnitFormation& T = Unit(1);
    CUnitFormation& t = Unit(16);
    IBtlFocusableObj* camp = GetSideHeadquarters(1);
    ASSERT_NE(camp, nullptr);
    u.tacticTargets.Add(&t, -1, false);
    u.target = nullptr;
    u.flags &= ~kUnitMovePending;
    GetUnitAI(u.slot).flags = 0;
    GetUnitAI(T.slot).flags = 0;
    t.flags |= kUnitMoving;
    t.target = &T;
    // Both the position and the leader's previous position are brought together, so that the
    // distance is small by either measure; the limit asserted below, 1,024,000, is 20 cells.
    t.position = u.position;
    if (t.leaderSoldier != nullptr && u.leaderSoldier != nullptr) {
        t.leaderSoldier->previousPosition = u.leaderSoldier->previousPosition;
    }
    ASSERT_LT(AiRegionDistance(t.Position(), u.Position()), 1'024'000);
    for (const OrderCase& c : kCases) {
        SCOPED_TRACE(int(c.orderedAtCamp) * 10 + int(c.strikingCamp));
        // The order and the deed are set apart: T's target is what it was ordered against, while
        // the state on its stack is what it strikes now. The second row strikes the camp without
        // an order and must be refused.
        T.target = c.orderedAtCamp ? camp : nullptr;
        T.actionStates.Clear();
        T.actionStates.Push(c.strikingCamp ? kActionAttackObjectOrder : kActionFightUnit, nullptr, nullptr,
                            c.strikingCamp ? camp : static_cast<IBtlFocusableObj*>(&t));
        ASSERT_EQ(GetCurrentTarget(t), &T);
        EXPECT_EQ(CallTacticCheck(kCheckMovingTargets, u, 0), c.allowed);
    }
}

TEST(BattleAIStrength, AUnitsStrengthIsItsFigureTimesItsTroopsWithinOneTo255)
{
    struct StrengthCase {
        int ranged, melee, defence, troops;
        int strength;
    };
    // The melee figure counts twice and the sum is divided by 4. In the second row 255 x 60,000 /
    // 56,250 = 272, which the cap brings to 255. Integer division drops the rest at both steps,
    // and the lower limit of 1 keeps even an empty unit from counting as nothing.
    constexpr StrengthCase kCases[] = {
        {100, 120, 80, 3000, 5},      // (100 + 240 + 80) / 4 = 105; x 3000 / 56250 = 5.6
        {255, 255, 255, 60'000, 255}, // 272 capped
        {100, 120, 80, 0, 1},         // nothing left still counts one
        {3, 0, 0, 56'250, 0 + 1},     // 3 / 4 truncates to 0: one
    };
    for (const StrengthCase& c : kCases) {
        CUnitFormation u;
        u.rangedAttack = c.ranged;
        u.meleeAttack = c.melee;
        u.defence = c.defence;
        u.troops = c.troops;
        EXPECT_EQ(UnitStrength(&u), c.strength) << c.troops;
    }
    // No unit at all also counts as 1, so a strength can be used as a divisor without a check.
    EXPECT_EQ(UnitStrength(nullptr), 1);
    // 80 x 30,000 / 56,250 = 42.7 gives 42, and a tenth of the men gives 4.3, so 4. The last line,
    // 3,555 before the limit, is capped.
    EXPECT_EQ(ScaledStrength(30'000, 80), 42);
    EXPECT_EQ(ScaledStrength(3000, 80), 4);
    EXPECT_EQ(ScaledStrength(0, 80), 1);
    EXPECT_EQ(ScaledStrength(2'000'000, 100), 255);
}

TEST_F(BattleAITest, AnArmyGaugeAboveNinetyLetsATacticGoWithFewerTargetsThanTheSideHasUnits)
{
    StartBattle(kPlainField, kEvenArmies, 1000, 1000);
    int always = -1;
    // Takes the first tactic whose check always allows, so that just the number of targets and the
    // gauge can decide the answer.
    for (int t = 0; t < kTacticAIEntries && always < 0; ++t) {
        const int check = GetTacticAIParams(t).check;
        always = check == kCheckAlways || check == kCheckAlwaysToo ? t : -1;
    }
    if (always < 0) {
        GTEST_SKIP() << "the data gives no tactic a check that always allows";
    }
    InstallTestTactics();
    CUnitFormation& u = Unit(0);
    u.entry.SetTacticIndex(always);
    // One target is fewer than the count asked for a tactic on the enemy or on friends, so at a
    // gauge of 90 it is refused; from 91 on the count is no longer asked.
    u.tacticTargets.Add(&Unit(16), -1, false); // one target, the side has four units
    struct GaugeCase {
        int targetKind, gauge, allowed;
    };
    constexpr GaugeCase kCases[] = {
        {0, 90, 0}, {0, 91, 1}, // one of the three a tactic on the enemy asks for
        {1, 90, 0}, {1, 91, 1}, // one of two
        {3, 90, 1},             // on the unit itself: no count asked
    };
    for (const GaugeCase& c : kCases) {
        SCOPED_TRACE(c.targetKind * 1000 + c.gauge);
        WriteTestTactic(always, c.targetKind, 10, 400, 6000, 15);
        // The tactic costs 10, so the unit can use it at 90 as well as at 91, which the assertion
        // confirms; the difference between the rows is the waiting for more targets.
        GetBattleState()->gauges[size_t(u.armyNumber)] = c.gauge;
        ASSERT_EQ(CanUseTactic(u), 1);
        EXPECT_EQ(CheckTacticUse(TacticCandidate{always, &u, -1, nullptr}, 1), c.allowed);
    }
}
