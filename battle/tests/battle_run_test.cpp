#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "battle/sim/battle_order.h"
#include "battle/sim/battle_results.h"
#include "battle/sim/battle_state.h"
#include "battle/sim/battle_tallies.h"
#include "battle/sim/replay_file.h"
#include "battle/sim/unit_formation.h"
#include "battle/sim/units_tick.h"
#include "battle/tests/battle_fixture.h"
#include "host/bytes.h"
#include "ovgl/memory_allocator.h"
#include "ui/message/message_request.h"
#include "ui/message/world_messages.h"
#include "ui/tests/built_messages.h"
#include "ui/tests/display_fixture.h"
#include "world/district.h"
#include "world/force.h"
#include "world/game_data.h"
#include "world/gunzei.h"
#include "world/person.h"
#include "world/record_bits.h"
#include "world/tests/world_fixture.h"

namespace {

// Three units a side of the small world's officers.
void BuildTestSetup(BattleSetup* s)
{
    s->Clear();
    ResetBattleSetup(s);
    s->SetStamp(kBattleSetupStamp);
    s->SetMode(kBattleModeArmy);
    s->SetMapId(3);
    s->SetCommander(0, 0);
    s->SetCommander(1, 10);
    s->SetReserveTroops(0, 3000);
    s->SetReserveTroops(1, 2000);
    s->SetArmyName(0, "攻め手");
    s->SetArmyName(10, "守り手");
    struct U {
        int entry, person, type, troops;
    };
    constexpr U kUnits[] = {{0, 0, 1, 6000},   {1, 1, 0, 5000},   {2, 2, 2, 4000},
                            {60, 10, 0, 5000}, {61, 11, 2, 4000}, {62, 20, 1, 3000}};
    for (const U& u : kUnits) {
        ASSERT_EQ(FillBattleUnitEntryFromPerson(u.person, s->Entry(u.entry), u.type, u.troops), 1);
    }
}

struct RunResult {
    std::vector<uint8_t> replay;
    int sideWon[2];
    int ticks;
    int killed[2];
    std::vector<uint32_t> tickHashes;
};

// One whole battle, unattended, with a hash of every unit's position and troops per tick.
RunResult RunTestBattle()
{
    RunResult r{};
    BattleSetup setup;
    BuildTestSetup(&setup);
    TestBattleHeaps heaps;
    BattleState* state = GetBattleState();
    EXPECT_EQ(InitBattleState(state, &setup, -1, 1, -1, 0, 0), 1);
    EXPECT_EQ(SetupBattle(&setup, &heaps.heaps.map, &heaps.heaps.second, &heaps.heaps.third), 1);
    while ((state->flags & kBattleEnded) == 0 && state->tickCount < 20'000) {
        RunOneUnattendedTick(state);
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
    for (int side = 0; side < 2; ++side) {
        for (int row = 0; row < 16; ++row) {
            r.killed[side] += GetTallyDamage(side, row);
        }
    }
    if (std::getenv("QORVU_BATTLE_TRACE") != nullptr) {
        std::printf("ticks %d won %d/%d killed %d/%d reserves %d/%d end %d\n", r.ticks, r.sideWon[0], r.sideWon[1],
                    r.killed[0], r.killed[1], state->reserveTroops[0], state->reserveTroops[1], state->endReason);
    }
    ReleaseBattleScene();
    return r;
}

std::string GoldenPath()
{
    return std::string(QV_SOURCE_DIR) + "/battle/tests/golden/plain_battle_ticks.txt";
}

// Army 0 (force 0) against army 1 (force 1) with army 2 (force 2) as side 1's ally, one unit
// each, set up on map 3 and decided for side 0 without a tick run.
void SetUpThreeArmies(int* ids, BattleSetup* setup, TestBattleHeaps* heaps)
{
    for (int k = 0; k < 20; ++k) {
        ids[k] = -1;
    }
    ids[0] = 0;
    ids[10] = 1;
    ids[11] = 2;
    struct ArmyUnit {
        int army, unit, leader, district;
    };
    constexpr ArmyUnit kUnits[] = {{0, 0, 0, 0}, {1, 10, 10, 2}, {2, 20, 20, 3}};
    for (const ArmyUnit& a : kUnits) {
        CGunzei* g = GetGunzei(a.army);
        g->SetCommander(a.leader);
        g->SetDistrict(a.district);
        for (int s = 0; s < 10; ++s) {
            g->SetButaiId(s, -1);
        }
        g->SetButaiId(0, a.unit);
        CButai* u = GetButai(a.unit);
        u->SetLeader(a.leader);
        u->SetTroops(40'000); // above the cap of 30,000
    }
    GetGunzei(0)->SetTargetCity(3);
    const int plans[2] = {-1, -1};
    ASSERT_EQ(FillArmyBattleSetup(setup, ids, plans, 3), 1);
    BattleState* state = GetBattleState();
    ASSERT_EQ(InitBattleState(state, setup, -1, 1, -1, 0, 0), 1);
    ASSERT_EQ(SetupBattle(setup, &heaps->heaps.map, &heaps->heaps.second, &heaps->heaps.third), 1);
    state->sideWon[0] = 1;
}

struct Notice {
    int id;
    std::string text;
};
std::vector<Notice> s_notices;

// Formatted as the stage formats it for the message window.
void RecordNotice(int id, CObject* first, CObject* second)
{
    MessageRequest request;
    MakeMessageRequest(id, &request);
    SetMessageObjectArg(first, 0, &request);
    SetMessageObjectArg(second, 1, &request);
    const char* text = GetMessageText(&request);
    s_notices.push_back({id, text != nullptr ? text : ""});
}

class BattleRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallTestBattleWorld();
        ResetBattleState(GetBattleState());
        ResetBattleRun();
    }
};

} // namespace

TEST_F(BattleRunTest, AWholeBattleRunsToItsResultTheSameTwice)
{
    const RunResult a = RunTestBattle();
    InstallTestBattleWorld();
    const RunResult b = RunTestBattle();
    EXPECT_EQ(a.replay.size(), size_t(kReplayBytes));
    EXPECT_EQ(a.replay, b.replay);
    EXPECT_EQ(a.tickHashes, b.tickHashes);
    EXPECT_EQ(a.ticks, b.ticks);
    EXPECT_EQ(a.sideWon[0], b.sideWon[0]);
    EXPECT_EQ(a.sideWon[1], b.sideWon[1]);
    EXPECT_EQ(a.sideWon[0] + a.sideWon[1], 1) << "one side wins an offline battle";
    EXPECT_LT(a.ticks, 9000) << "decided before the time limit";
    EXPECT_GT(a.killed[0], 0) << "both sides fought";
    EXPECT_GT(a.killed[1], 0);
    // The replay opens with the stamped setup and ends with the tick count.
    EXPECT_EQ(a.replay[0], 0x21);
    EXPECT_EQ(int(host::ReadLE32(a.replay.data() + kReplayBytes - 4)), a.ticks);
}

TEST_F(BattleRunTest, GoldenTickHashes)
{
    const RunResult r = RunTestBattle();
    if (std::getenv("QORVU_WRITE_GOLDEN") != nullptr) {
        // A formula changed on purpose: QORVU_WRITE_GOLDEN=1 writes the fixture anew.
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

TEST_F(BattleRunTest, ResultsGoBackIntoTheWorld)
{
    // Army 0 of force 0 against army 1 of force 1 at city 3.
    CGunzei* a = GetGunzei(0);
    CGunzei* d = GetGunzei(1);
    a->SetCommander(0);
    a->SetTargetCity(3);
    a->SetReserveSoldiers(3000);
    d->SetCommander(10);
    d->SetReserveSoldiers(900'000);
    for (int i = 0; i < 2; ++i) {
        CButai* u = GetButai(i);
        u->SetLeader(i);
        u->SetUnitType(0);
        u->SetTroops(4000 + 1000 * i);
        a->SetButaiId(i, i);
        CButai* v = GetButai(10 + i);
        v->SetLeader(10 + i);
        v->SetUnitType(1);
        v->SetTroops(3000);
        d->SetButaiId(i, 10 + i);
    }
    for (int i = 2; i < 10; ++i) {
        a->SetButaiId(i, -1);
        d->SetButaiId(i, -1);
    }
    int ids[20];
    for (int& id : ids) {
        id = -1;
    }
    ids[0] = 0;
    ids[10] = 1;
    const int plans[2] = {-1, -1};
    BattleSetup setup;
    ASSERT_EQ(FillArmyBattleSetup(&setup, ids, plans, 3), 1);
    EXPECT_EQ(setup.Entry(1).GetTroops(), 5000);
    EXPECT_EQ(setup.Entry(60).GetLeaderId(), 10);
    EXPECT_EQ(setup.GetReserveTroops(1), 900'000);
    TestBattleHeaps heaps;
    ASSERT_EQ(RunBattle(&setup, -1, -1, 1, 0, 0, nullptr, &heaps.heaps), 1);
    const BattleState* s = GetBattleState();
    ApplyBattleResults(ids, 0, 0);
    ReturnBattleTroops(ids);
    EXPECT_EQ(s->sideWon[0] + s->sideWon[1], 1);
    // Reserves above 800,000 are stored as 800,000.
    EXPECT_LE(d->GetReserveSoldiers(), 800'000);
    const CUnitFormation* u0 = FindActiveBattleUnit(0, GetBattleUnitManager());
    ASSERT_NE(u0, nullptr);
    EXPECT_EQ(GetButai(0)->GetTroops(), u0->troops);
    // Map 3 has no gate objects: the city's one gate keeps its value, and the gates and pass it
    // lacks are not built by the battle.
    EXPECT_EQ(GetCity(3)->GetGateDefense(0), 400);
    for (int g = 1; g < 3; ++g) {
        EXPECT_EQ(GetCity(3)->GetGateDefense(g), -1) << g;
    }
    EXPECT_EQ(GetCity(3)->GetPassDefense(), -1);
    EXPECT_EQ(GetBattleTallies().timeLimit, 900'000);
    ReleaseBattleScene();
}

TEST_F(BattleRunTest, TheGeneralArenaHoldsABattleBesideWhatLivesThere)
{
    // Set up as the arenas are; the pages are never touched beyond the block headers.
    const size_t size = ovgl::GetMemoryArenaSize(7);
    void* block = std::malloc(size);
    ASSERT_NE(block, nullptr);
    ovgl::CSafeMemoryAllocator arena;
    arena.Initialize(block, size, 4, 4, 16);
    // What the running game keeps there once the strategy screens are left: the message window's
    // parts and some smaller blocks, about 4 MB (measured), with room to spare.
    std::vector<void*> kept;
    for (int i = 0; i < 80; ++i) {
        kept.push_back(arena.Alloc(i == 0 ? (5u << 20) / 2 : 64u << 10, &ovgl::kProgramRecord));
        ASSERT_NE(kept.back(), nullptr);
    }
    BattleHeaps heaps;
    EXPECT_EQ(TakeBattleHeaps(&heaps, &arena, kMapHeapBytes, kSecondHeapBytes, kThirdHeapBytes), 1);
    EXPECT_EQ(ReleaseBattleHeaps(&heaps), 80);
    for (void* p : kept) {
        arena.Free(p);
    }
    arena.DetachBlock();
    std::free(block);
}

TEST_F(BattleRunTest, AFailedHeapOrAMissingCityFailsCleanly)
{
    ovgl::CMemoryAllocator tiny;
    std::vector<uint8_t> block(1 << 20);
    tiny.Initialize(block.data(), block.size(), 4, 4, 16);
    BattleHeaps heaps;
    EXPECT_EQ(TakeBattleHeaps(&heaps, &tiny, 4u << 20, 1u << 10, 1u << 10), 0);
    EXPECT_EQ(tiny.CountUsedBlocks(), 0);
    EXPECT_EQ(TakeBattleHeaps(&heaps, nullptr, 1, 1, 1), 0);
    BattleSetup setup;
    BuildTestSetup(&setup);
    EXPECT_EQ(RunBattle(&setup, -1, -1, 1, 0, 0, nullptr, &heaps), 0);
    EXPECT_EQ(SetupBattle(&setup, nullptr, nullptr, nullptr), 0);
    tiny.DetachBlock();
    // A map heap with no room for the units: the set-up fails, holding nothing, and the run with it.
    std::vector<uint8_t> source(16u << 20);
    ovgl::CMemoryAllocator roomy;
    roomy.Initialize(source.data(), source.size(), 4, 4, 16);
    ASSERT_EQ(TakeBattleHeaps(&heaps, &roomy, 64u << 10, 1u << 20, 1u << 20), 1);
    EXPECT_EQ(RunBattle(&setup, -1, -1, 1, 0, 0, nullptr, &heaps), 0);
    EXPECT_EQ(GetBattleHeap(), nullptr);
    EXPECT_EQ(GetBattleUnitManager()->units, nullptr);
    EXPECT_EQ(GetReplayRingIndex(), 0) << "a run that never reached its loop writes no replay";
    EXPECT_EQ(ReleaseBattleHeaps(&heaps), 0);
    roomy.DetachBlock();

    int ids[20];
    for (int& id : ids) {
        id = -1;
    }
    EXPECT_EQ(GetInvasionMapId(ids), -1);
    ids[0] = 5;
    GetGunzei(5)->SetCommander(0);
    GetGunzei(5)->SetTargetCity(-1);
    EXPECT_EQ(GetInvasionMapId(ids), -1);
    EXPECT_EQ(FillArmyBattleSetup(&setup, nullptr, nullptr, 0), 0);
}

TEST_F(BattleRunTest, OrdersAreRecordedWithTheirTurn)
{
    BattleSetup setup;
    BuildTestSetup(&setup);
    TestBattleHeaps heaps;
    BattleState* state = GetBattleState();
    ASSERT_EQ(InitBattleState(state, &setup, 0, 0, -1, 0, 0), 1);
    ASSERT_EQ(SetupBattle(&setup, &heaps.heaps.map, &heaps.heaps.second, &heaps.heaps.third), 1);
    state->turnCount = 7;
    const int32_t args[3] = {1, 100, 200};
    IssueBattleOrder(kOrderPlayerMove, args, 3, 0, 1);
    state->paused = 1;
    IssueBattleOrder(kOrderPlayerMove, args, 3, 1, 0);
    BattleUnitManager* m = GetBattleUnitManager();
    EXPECT_EQ(m->immediateQueue->writeIndex[0], 1);
    EXPECT_EQ(m->immediateQueue->rings[0][0].turn, 7);
    EXPECT_EQ(m->delayedQueue->rings[1][0].turn, 7 | kOrderPausedBit);
    EXPECT_EQ(m->delayedQueue->rings[1][0].arguments[2], 200);
    ReleaseBattleScene();
}

TEST_F(BattleRunTest, OnlineResultRecordCarriesTheTalliesAtTheirOffsets)
{
    BattleSetup setup;
    BuildTestSetup(&setup);
    setup.SetMode(kBattleModeSample);
    setup.SetMapId(46);
    TestBattleHeaps heaps;
    BattleState* state = GetBattleState();
    ASSERT_EQ(InitBattleState(state, &setup, 0, 1, -1, 0, 0), 1);
    ASSERT_EQ(SetupBattle(&setup, &heaps.heaps.map, &heaps.heaps.second, &heaps.heaps.third), 1);
    AddTallyTroopsKilled(1, 1234);
    AddTallyUnitsWiped(1);
    AddTallyUnitsRouted(17);
    GetBattleTallies().plansStarted[1] = 7;
    state->reserveTroops[1] = 555;
    state->timeLeft = 12'999;
    state->sideWon[1] = 1;
    std::vector<uint8_t> record(kOnlineResultBytes, 0xEE);
    host::WriteLE32(record.data() + 128 + 96, 0xCAFE);
    FillOnlineBattleResult(record.data());
    EXPECT_EQ(host::ReadLE32(record.data() + 16), 1234u);       // side 0, row 1: troops killed
    EXPECT_EQ(record[16 + 8], 1);                               // units wiped
    EXPECT_EQ(record[16 + 4], 0xEE);                            // +4 untouched
    EXPECT_EQ(host::ReadLE32(record.data() + 16 + 12), 5000u);  // the unit's troops
    EXPECT_EQ(record[128 + 16 + 9], 1);                         // side 1, row 1: routed
    EXPECT_EQ(record[16 * 5], 0xEE);                            // row 5 names no leader
    EXPECT_EQ(host::ReadLE32(record.data() + 128 + 104), 555u); // reserves
    EXPECT_EQ(host::ReadLE16(record.data() + 112), 0xFFFFu);    // side 0 used no plan
    EXPECT_EQ(host::ReadLE16(record.data() + 128 + 112), 7u);
    EXPECT_EQ(host::ReadLE32(record.data() + 256), 0xCAFEu); // side 1 alone won
    EXPECT_EQ(record[281], 46);
    EXPECT_EQ(host::ReadLE16(record.data() + 282), 12u); // seconds, toward zero
    EXPECT_EQ(record[270], 0);
    ReleaseBattleScene();
}

TEST_F(BattleRunTest, LosersMeetTheirFateAndCapturesNameTheCapturingArmy)
{
    int ids[20];
    BattleSetup setup;
    TestBattleHeaps heaps;
    SetUpThreeArmies(ids, &setup, &heaps);
    ApplyBattleResults(ids, 0, 0);
    ReturnBattleTroops(ids);
    BattleUnitManager* m = GetBattleUnitManager();
    const CUnitFormation* winner = FindActiveBattleUnit(0, m);
    const CUnitFormation* loser = FindActiveBattleUnit(16, m);
    const CUnitFormation* ally = FindActiveBattleUnit(24, m);
    ASSERT_NE(loser, nullptr);
    ASSERT_NE(ally, nullptr);
    EXPECT_NE(loser->flags & kUnitLeaderCaptured, 0u) << "a defender whose city has no refuge is taken";
    EXPECT_NE(winner->routedUnits.Find(loser), nullptr);
    EXPECT_EQ(GetButai(10)->GetLeaderFate(), 2); // captured
    EXPECT_EQ(GetButai(10)->GetCapturerId(), 0); // by army 0
    EXPECT_EQ(GetButai(0)->GetTroops(), 30'000);
    EXPECT_EQ(GetGunzei(1)->GetBattleResult(), 1); // the army's side lost
    EXPECT_EQ(GetGunzei(0)->GetBattleResult(), 0);
    ReleaseBattleScene();
}

// Over the default data's battle messages, which the engine's file system reads.
class BattleOutcomeMessagesTest : public DisplayTest {
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        InstallTestBattleWorld();
        ResetBattleState(GetBattleState());
        ResetBattleRun();
        ASSERT_TRUE(m_texts.Install(1));
        InstallBattleNotice(&RecordNotice);
    }
    void TearDown() override
    {
        InstallBattleNotice(nullptr);
        m_texts.Uninstall();
        DisplayTest::TearDown();
    }
    BuiltOutcomeMessages m_texts;
};

TEST_F(BattleOutcomeMessagesTest, TheWithdrawalQuestionsAreInTheDefaultData)
{
    for (const int id : {5277, 5279, 5280, 6444, 6204}) {
        const char* text = GetWorldMessageText(id);
        ASSERT_NE(text, nullptr) << id;
        EXPECT_GT(std::strlen(text), 4u) << id;
    }
    const std::string held = GetWorldMessageText(5277); // the texts share one buffer
    EXPECT_NE(held, GetWorldMessageText(5279));
}

TEST_F(BattleOutcomeMessagesTest, TheOutcomeIsToldOnlyWhenMessagesAreOn)
{
    for (const int show : {1, 0}) {
        SCOPED_TRACE(show);
        s_notices.clear();
        int ids[20];
        BattleSetup setup;
        TestBattleHeaps heaps;
        SetUpThreeArmies(ids, &setup, &heaps);
        FindActiveBattleUnit(0, GetBattleUnitManager())->flags |= kUnitEngaged; // the winner fought
        ApplyBattleResults(ids, show, 0);
        auto fateMessage = [](int slot) {
            const uint32_t f = FindActiveBattleUnit(slot, GetBattleUnitManager())->flags;
            return (f & kUnitLeaderKilled) != 0 ? 5286 : (f & kUnitLeaderCaptured) != 0 ? 5288 : 5287;
        };
        if (show == 0) {
            EXPECT_TRUE(s_notices.empty());
        } else {
            // The rout naming both forces, the fates of side 1's two units, the loser broken,
            // the winner's cheer.
            ASSERT_EQ(s_notices.size(), 5u);
            EXPECT_EQ(s_notices[0].id, 5285);
            EXPECT_EQ(s_notices[1].id, fateMessage(16));
            EXPECT_EQ(s_notices[2].id, fateMessage(24));
            EXPECT_EQ(s_notices[3].id, 5289);
            EXPECT_EQ(s_notices[4].id, 5290);
            // The forces go by their rulers' names (0 and 10), the leaders by their own.
            auto names = [](int n, int person) {
                return s_notices[size_t(n)].text.find(GetPerson(person)->GetFullName()) != std::string::npos;
            };
            EXPECT_TRUE(names(0, 0) && names(0, 10));
            EXPECT_TRUE(names(1, 10));
            EXPECT_TRUE(names(2, 20));
            EXPECT_TRUE(names(3, 10));
            EXPECT_TRUE(names(4, 0));
        }
        ReleaseBattleScene();
    }
}

TEST_F(BattleRunTest, AnOrderIssuedWhilePausedWaitsForTheAfterRun)
{
    BattleSetup setup;
    BuildTestSetup(&setup);
    TestBattleHeaps heaps;
    BattleState* state = GetBattleState();
    ASSERT_EQ(InitBattleState(state, &setup, 0, 0, -1, 0, 0), 1);
    ASSERT_EQ(SetupBattle(&setup, &heaps.heaps.map, &heaps.heaps.second, &heaps.heaps.third), 1);
    BattleUnitManager* m = GetBattleUnitManager();
    state->turnCount = 4;
    state->paused = 1;
    const int32_t args[3] = {1, 6'000'000, 6'100'000}; // a point of the field
    IssueBattleOrder(kOrderPlayerMove, args, 3, 0, 1);
    state->paused = 0;
    IssueBattleOrder(kOrderPlayerMove, args, 3, 1, 1);
    RunQueuedOrders(m->immediateQueue, 0, 4, 0);
    RunQueuedOrders(m->immediateQueue, 1, 4, 0);
    EXPECT_EQ(m->immediateQueue->readIndex[0], 0) << "the paused order waits";
    EXPECT_EQ(m->immediateQueue->readIndex[1], 1) << "an order of the running battle runs at once";
    RunQueuedOrders(m->immediateQueue, 0, 4, 1);
    EXPECT_EQ(m->immediateQueue->readIndex[0], 1);
    EXPECT_EQ(m->units[0].movePoint, (BattlePoint{6'000'000, 6'100'000}));
    ReleaseBattleScene();
}

TEST_F(BattleRunTest, ThePlayerCommandsTheArmiesOfHisRulersOwnCorps)
{
    // Force 0 is the player's with ruler 0: corps 0 is the ruler's own, corps 1 a delegated corps
    // of his; corps 2 belongs to the computer's force 1.
    GetForce(0)->SetPlayer(true);
    GetForce(0)->SetRuler(0);
    GetForce(1)->SetPlayer(false);
    GetForce(1)->SetRuler(20);
    const int corpsForce[3] = {0, 0, 1}, corpsCommander[3] = {0, 5, 20};
    for (int c = 0; c < 3; ++c) {
        GetDistrict(c)->SetForce(corpsForce[c]);
        GetDistrict(c)->SetCommander(corpsCommander[c]);
    }
    // Armies 0-3: two of the ruler's corps, one delegated, one of the computer's.
    const int armyCorps[4] = {0, 0, 1, 2};
    for (int a = 0; a < 4; ++a) {
        GetGunzei(a)->SetCommander(30 + a);
        GetGunzei(a)->SetDistrict(armyCorps[a]);
    }
    struct Case {
        int slots[4]; // army id in slots 0, 1, 10, 11 (-1 none)
        int army, second, side;
    };
    const Case cases[] = {
        {{0, -1, 3, -1}, 0, -1, 0},   // the ruler attacks
        {{3, -1, 0, 1}, 10, 11, 1},   // he defends with both his armies
        {{3, -1, 2, -1}, -1, -1, 1},  // only a delegated corps of his defends: no army of his to command
        {{3, -1, -1, -1}, -1, -1, 0}, // two computers
    };
    for (const Case& c : cases) {
        int ids[20];
        std::fill(std::begin(ids), std::end(ids), -1);
        ids[0] = c.slots[0];
        ids[1] = c.slots[1];
        ids[10] = c.slots[2];
        ids[11] = c.slots[3];
        const InvasionPlayerArmies p = FindInvasionPlayerArmies(ids);
        EXPECT_EQ(p.army, c.army) << c.slots[0] << "," << c.slots[2];
        EXPECT_EQ(p.secondArmy, c.second) << c.slots[0] << "," << c.slots[2];
        EXPECT_EQ(p.side, c.side) << c.slots[0] << "," << c.slots[2];
    }
    EXPECT_EQ(FindInvasionPlayerArmies(nullptr).army, -1);
}

TEST_F(BattleRunTest, EachArmyOfAnInvasionLearnsWhetherItAttacks)
{
    int ids[20];
    std::fill(std::begin(ids), std::end(ids), -1);
    ids[0] = 3;
    ids[10] = 0;
    GetGunzei(3)->m_attacker = false;
    GetGunzei(0)->m_attacker = true; // from an earlier invasion of its own
    // Whether the battle can start or not, the entry marks the armies first.
    StartArmyBattle(ids, nullptr, 1);
    EXPECT_TRUE(GetGunzei(3)->m_attacker);
    EXPECT_FALSE(GetGunzei(0)->m_attacker);
    MarkInvasionAttackers(nullptr); // nothing to mark
}

TEST_F(BattleRunTest, ABattleThatCannotStartDoesNotReportTheLastOnesQuit)
{
    // The last battle was left for the title; this one's first army is missing.
    GetBattleTallies().gameAbandoned = 1;
    int ids[20];
    std::fill(std::begin(ids), std::end(ids), -1);
    EXPECT_EQ(StartArmyBattle(ids, nullptr, 1), 0);
    EXPECT_EQ(GetBattleTallies().gameAbandoned, 0);
}

TEST_F(BattleRunTest, TheOutcomeIsToldOnlyAfterABattleWatchedToItsEnd)
{
    struct Case {
        int unattended, switched, told;
    };
    constexpr Case kCases[] = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}};
    for (const Case& c : kCases) {
        ResetBattleTallies();
        GetBattleTallies().switchedToAutomatic = c.switched;
        EXPECT_EQ(BattleOutcomeMessagesOn(c.unattended), c.told) << c.unattended << c.switched;
    }
}

namespace {

// With no room for its heaps the battle is not fought: it must not read as the attacker's victory
// (his armies kept the result word of no battle, "won"), so the defender holds and every army keeps
// its troops.
TEST_F(BattleRunTest, ABattleWithoutItsHeapsIsNotFoughtAndTheDefenderHolds)
{
    // A general arena far too small, unless an earlier test left one.
    std::vector<uint8_t> small(size_t(1) << 20);
    ovgl::CSafeMemoryAllocator* general = ovgl::GetMemoryArena(ovgl::kGeneralArena);
    const bool own = general->GetTotalSize() == 0;
    if (own) {
        general->Initialize(small.data(), small.size(), 4, 4, 16);
    }
    ovgl::IMemoryAllocator* source = BattleHeapSource();
    const bool noRoom = source == nullptr || source->GetLargestFree() < kMapHeapBytes;
    CGunzei* a = GetGunzei(0);
    CGunzei* d = GetGunzei(1);
    a->SetCommander(0);
    a->SetTargetCity(3);
    d->SetCommander(10);
    CButai* u = GetButai(0);
    u->SetLeader(0);
    u->SetTroops(4000);
    a->SetButaiId(0, 0);
    CButai* v = GetButai(10);
    v->SetLeader(10);
    v->SetTroops(3000);
    d->SetButaiId(0, 10);
    for (int i = 1; i < 10; ++i) {
        a->SetButaiId(i, -1);
        d->SetButaiId(i, -1);
    }
    a->SetSpareValue(1, 0); // as an earlier win left it
    d->SetSpareValue(1, 1);
    int ids[20];
    std::fill(std::begin(ids), std::end(ids), -1);
    ids[0] = 0;
    ids[10] = 1;
    const int plans[2] = {-1, -1};
    const int ran = noRoom ? RunArmyBattle(ids, plans, -1, -1, 3, 1, 0) : -1;
    if (own) {
        general->DetachBlock();
    }
    ASSERT_TRUE(noRoom) << "no room for a battle's heaps here";
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(a->GetBattleResult(), 1) << "the attacker did not win";
    EXPECT_EQ(d->GetBattleResult(), 0) << "the defender holds";
    EXPECT_EQ(GetButai(0)->GetTroops(), 4000);
    EXPECT_EQ(GetButai(10)->GetTroops(), 3000);
    EXPECT_EQ(GetBattleHeap(), nullptr);
}

} // namespace
