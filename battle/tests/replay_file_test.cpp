/*
 * Checks where each part of a replay lies in the file and how ten file names are reused in turn.
 * Orders go into the rings by hand or through RecordOrder, are turned into bytes by WriteReplay or
 * BuildReplayBytes, and are read back at fixed offsets. The last test runs whole battles and looks
 * at the files they leave. Each test starts from a reset battle state.
 */
#include "battle/sim/replay_file.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "battle/sim/battle_order.h"
#include "battle/sim/battle_setup.h"
#include "battle/sim/battle_state.h"
#include "battle/tests/battle_fixture.h"
#include "game/game_paths.h"
#include "host/bytes.h"
#include "ovgl/tests/engine_fixture.h"

namespace {

class ReplayFileTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // Sends the replay files to m_dir, where Read looks for them.
        SetSaveFolderOverride(m_dir.c_str());
        InstallTestBattleWorld();
        ResetBattleState(GetBattleState());
        ResetBattleRun();
    }
    void TearDown() override
    {
        // Cleared while m_dir still exists, since the override was given a pointer into its
        // string.
        SetSaveFolderOverride(nullptr);
        EngineTest::TearDown();
    }
    // A file that does not exist gives an empty vector, which is how a test sees that nothing was
    // written.
    std::vector<uint8_t> Read(const std::string& name)
    {
        std::ifstream in(m_dir / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
};

// Entry 0 takes the caller's troops and entry 60 a fixed 1000, so a test can recognise its own
// setup in the file by the first number.
void SmallSetup(BattleSetup* s, int troops)
{
    s->Clear();
    ResetBattleSetup(s);
    s->SetMode(kBattleModeArmy);
    FillBattleUnitEntryFromPerson(0, s->Entry(0), 1, troops);
    FillBattleUnitEntryFromPerson(10, s->Entry(60), 0, 1000);
}

} // namespace

TEST_F(ReplayFileTest, RecordsSitAtTheirOffsetsAndTheRingIsWrittenWhole)
{
    BattleSetup setup;
    SmallSetup(&setup, 5000);
    BattleOrderQueue delayed;
    BattleOrderQueue immediate;
    // The queues hold bare pointers, so these vectors own the records and must outlive both
    // queues. Each has the full ring size because the ring is written whole.
    std::vector<BattleOrder> rings[4];
    for (auto& r : rings) {
        r.resize(kOrderRingSize);
    }
    delayed.rings[0] = rings[0].data();
    delayed.rings[1] = rings[1].data();
    immediate.rings[0] = rings[2].data();
    immediate.rings[1] = rings[3].data();
    rings[1][5] = BattleOrder{6, 42, {1, 2, 3}};
    // Put in the last slot while the immediate queue's written count is left alone: the record
    // must reach the file even though no count covers it.
    rings[3][8191] = BattleOrder{12, 7, {4, 5, 6}};
    delayed.writeIndex[1] = 6;
    delayed.written[1] = 6;
    WriteReplay(3, setup, &delayed, &immediate, 1234);
    const std::vector<uint8_t> bytes = Read("Replay3.QVU");
    ASSERT_EQ(bytes.size(), size_t(kReplayBytes));
    // Each ring follows its own count, 4 bytes earlier. A record takes 20 bytes: two words, then
    // three arguments from offset 8, so the last argument sits at 16.
    EXPECT_EQ(host::ReadLE32(bytes.data() + 184'636), 6u);
    EXPECT_EQ(host::ReadLE32(bytes.data() + 184'640 + 5 * 20), 6u);
    EXPECT_EQ(host::ReadLE32(bytes.data() + 184'640 + 5 * 20 + 4), 42u);
    EXPECT_EQ(host::ReadLE32(bytes.data() + 184'640 + 5 * 20 + 16), 3u);
    EXPECT_EQ(host::ReadLE32(bytes.data() + 512'328 + 8191 * 20), 12u);
    // The closing word comes right after the last ring: 512,328 + 8192 x 20 = 676,168.
    EXPECT_EQ(host::ReadLE32(bytes.data() + 676'168), 1234u);
    // With one queue missing no file is written at all, not even a partial one.
    WriteReplay(4, setup, nullptr, &immediate, 1);
    EXPECT_TRUE(Read("Replay4.QVU").empty());
}

TEST_F(ReplayFileTest, AWrappedRingCountsEveryRecordWritten)
{
    BattleSetup setup;
    SmallSetup(&setup, 5000);
    BattleOrderQueue delayed;
    std::vector<BattleOrder> ring(kOrderRingSize);
    delayed.rings[0] = ring.data();
    // 8200 records: the last eight, 8192 to 8199, overwrite slots 0 to 7.
    constexpr int kWritten = kOrderRingSize + 8;
    for (int n = 0; n < kWritten; ++n) {
        // The first argument carries the record's number, so the word at offset 8 tells which
        // record a slot holds.
        const int32_t args[3] = {n, 0, 0};
        ASSERT_NE(RecordOrder(n, 0, &delayed, 6, args, 3), nullptr);
    }
    EXPECT_EQ(delayed.writeIndex[0], 8) << "the ring's own index wraps";
    const std::vector<uint8_t> bytes = BuildReplayBytes(setup, &delayed, nullptr, 1);
    EXPECT_EQ(host::ReadLE32(bytes.data() + 20'792), uint32_t(kWritten)) << "above the ring's size: wrapped";
    // Record n at position n mod 8192: the last lands at 7.
    EXPECT_EQ(host::ReadLE32(bytes.data() + 20'796 + 7 * 20 + 8), uint32_t(kWritten - 1));
}

TEST_F(ReplayFileTest, TheEleventhBattleOverwritesTheFirstFile)
{
    for (int battle = 0; battle < 11; ++battle) {
        BattleSetup setup;
        // Troops grow from 1000 to 2000, so each file can be traced to its battle.
        SmallSetup(&setup, 1000 + 100 * battle);
        TestBattleHeaps heaps;
        ASSERT_EQ(RunBattle(&setup, -1, -1, 1, 0, 0, nullptr, &heaps.heaps), 1);
    }
    // Eleven battles use indexes 0 to 9 and then 0 again, which leaves 1 as the next.
    EXPECT_EQ(GetReplayRingIndex(), 1);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(Read("Replay" + std::to_string(i) + ".QVU").size(), size_t(kReplayBytes)) << i;
    }
    // Index 0 holds the eleventh battle: its first unit had 2,000 troops.
    const std::vector<uint8_t> first = Read("Replay0.QVU");
    EXPECT_EQ(host::ReadLE32(first.data() + 216 + 60), 2000u);
    EXPECT_EQ(host::ReadLE32(first.data()), kBattleSetupStamp);
}
