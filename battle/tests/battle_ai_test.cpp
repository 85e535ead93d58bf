// The battle AI: its driver and strategy choice, the behaviours on small fields, and whole
// computer-against-computer battles over the default data.
#include "battle/sim/ai/battle_ai.h"

#include <algorithm>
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
#include "battle/sim/ai/btl_algo_map_info.h"
#include "battle/sim/battle_field.h"
#include "battle/sim/battle_state.h"
#include "battle/sim/map/map_object_hooks.h"
#include "battle/sim/map/obj_manager.h"
#include "battle/sim/unit_formation.h"
#include "battle/sim/unit_movement.h"
#include "battle/tests/battle_fixture.h"
#include "battle/tests/map_fixture.h"
#include "ovgl/memory_allocator.h"
#include "ovgl/system.h"
#include "platform/resources/resource_pack.h"
#include "world/tests/world_fixture.h"

namespace {

namespace fs = std::filesystem;

alignas(16) uint8_t s_systemBlock[4u << 20];

constexpr int kPlainField = 9;
constexpr int kTwoGateCastle = 14;
constexpr int kTickBound = 20'000;
constexpr int kTimeLimitTicks = 9000;

struct UnitRow {
    int entry, person, type, troops;
};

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
    constexpr int kAiParams[] = {166, 167, 168, 218, 222, 232, 233, 234, 235, 236, 237, 238, 239};
    std::ifstream in(std::string(QV_SOURCE_DIR) + "/data/balance.tsv");
    std::string line;
    while (std::getline(in, line)) {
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

class BattleAITest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fs::exists(fs::path(QV_DATA_DIR) / "resfiles_00.bin")) << "build the data set first";
        for (int i = 0; i < 3; ++i) {
            m_arenas[i].assign(32u << 20, 0);
            ovgl::GetMemoryArena(i)->Initialize(m_arenas[i].data(), m_arenas[i].size(), 4, 4, 16);
        }
        if (ovgl::GetSystem() == nullptr) {
            ASSERT_NE(ovgl::CreateSystem(s_systemBlock, sizeof(s_systemBlock), &ovgl::kEngineSystemConfig), nullptr);
        }
        m_folder = std::string(QV_DATA_DIR) + "/";
        SetResourcePackFolder(m_folder.c_str());
        ASSERT_EQ(CreateResourcePackManager(), 1);
        ASSERT_EQ(CreateResourcePreloadTable(), 1);
        ResetMapObjectHooks();
        InstallBtlObjManager(&m_manager);
        Prepare();
        ResetBattleState(GetBattleState());
        ResetBattleRun();
        ResetBattleAI();
    }
    void TearDown() override
    {
        ReleaseBattleScene();
        ResetBattleAI();
        InstallBtlObjManager(nullptr);
        ResetResourcePacks();
        SetResourcePackFolder(nullptr);
        for (int i = 0; i < 3; ++i) {
            ovgl::GetMemoryArena(i)->DetachBlock();
        }
    }
    void Prepare()
    {
        InstallTestBattleWorld();
        InstallDefaultBalance();
        ASSERT_EQ(LoadFormationTables(), 1);
    }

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
        r.strategy[0] = GetBattleAIRecord()->strategy[0];
        r.strategy[1] = GetBattleAIRecord()->strategy[1];
        while ((state->flags & kBattleEnded) == 0 && state->tickCount < kTickBound) {
            RunOneUnattendedTick(state);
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
        r.sideWon[0] = state->sideWon[0];
        r.sideWon[1] = state->sideWon[1];
        r.ticks = state->tickCount;
        r.endReason = state->endReason;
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

const std::vector<UnitRow> kEvenArmies = {{0, 0, 1, 6000},   {1, 1, 0, 5000},   {2, 2, 2, 4000},   {3, 3, 0, 3000},
                                          {60, 10, 0, 5000}, {61, 11, 2, 4000}, {62, 20, 1, 3000}, {63, 21, 0, 3000}};

} // namespace

TEST_F(BattleAITest, ComputerBattlesOverTheDefaultFieldsEndWithAWinnerTheSameTwice)
{
    for (int mapId : {kPlainField, kTwoGateCastle}) {
        SCOPED_TRACE(mapId);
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
    const std::vector<UnitRow> units = {{0, 0, 1, 9000}, {1, 1, 0, 9000},   {2, 2, 2, 9000},  {3, 3, 0, 9000},
                                        {4, 4, 1, 9000}, {60, 10, 0, 1500}, {61, 11, 2, 1000}};
    const BattleOutcome r = Fight(kPlainField, units, 5000, 500);
    EXPECT_EQ(r.sideWon[0], 1);
    EXPECT_LT(r.ticks, kTimeLimitTicks) << "won in the field, not by the clock";
}

TEST_F(BattleAITest, TheDefenderHoldsAWalledCityAgainstAWeakAttacker)
{
    const std::vector<UnitRow> units = {{0, 0, 0, 1500},   {1, 1, 2, 1000},   {60, 10, 0, 6000},
                                        {61, 11, 2, 6000}, {62, 20, 0, 6000}, {63, 21, 2, 5000}};
    const BattleOutcome r = Fight(kTwoGateCastle, units, 500, 5000);
    EXPECT_EQ(r.sideWon[1], 1);
    EXPECT_EQ(r.strategy[1], kStrategyDefenceBarrier) << "behind intact walls";
}
