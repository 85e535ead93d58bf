// The battle's resources in the default data set built by tools/qvdata.
#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

#include "battle/sim/unit_formation.h"
#include "ovgl/memory_allocator.h"
#include "ovgl/tests/engine_fixture.h"
#include "platform/resources/file_wait.h"
#include "platform/resources/resource_pack.h"

namespace {

namespace fs = std::filesystem;

constexpr int kArenas[] = {0, 1, 2};
// Runs parallel to kArenas: entry i is the size in bytes of arena kArenas[i], so both lists have
// to grow together.
constexpr size_t kArenaSizes[] = {1u << 20, 8u << 20, 8u << 20};

class BattleDataTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        for (size_t i = 0; i < std::size(kArenas); ++i) {
            // The arena works directly in this vector's memory, so the vector must keep its size
            // until TearDown has detached the block.
            m_blocks[i].assign(kArenaSizes[i], 0);
            ovgl::GetMemoryArena(kArenas[i])->Initialize(m_blocks[i].data(), kArenaSizes[i], 4, 4, 16);
        }
        ResetFileWait();
        // A failed assertion here skips the test body, but TearDown still runs.
        ASSERT_TRUE(fs::exists(fs::path(QV_DATA_DIR) / "resfiles_00.bin")) << "build the data set first";
        m_folder = std::string(QV_DATA_DIR) + "/";
        SetResourcePackFolder(m_folder.c_str());
        ASSERT_EQ(CreateResourcePackManager(), 1);
    }
    void TearDown() override
    {
        // The packs go before the arenas lose their blocks, and the base class is torn down last,
        // in the reverse order of SetUp.
        ResetResourcePacks();
        SetResourcePackFolder(nullptr);
        for (int arena : kArenas) {
            ovgl::GetMemoryArena(arena)->DetachBlock();
        }
        EngineTest::TearDown();
    }
    std::vector<uint8_t> m_blocks[std::size(kArenas)];
    std::string m_folder;
};

} // namespace

TEST_F(BattleDataTest, FormationTablesOfTheDefaultDataAgreeWithTheirCounts)
{
    ASSERT_EQ(LoadFormationTables(), 1);
    const FormationTables& t = GetFormationTables();
    EXPECT_EQ(t.soldierCounts[0][0], 40);
    EXPECT_EQ(t.soldierCounts[0][9], 4);
    for (int mode = 0; mode < kFormationModes; ++mode) {
        for (int type = 0; type < kTroopTypes; ++type) {
            for (int b = 0; b < kTroopBrackets; ++b) {
                int slots = 0;
                int leaders = 0;
                int siege = 0;
                // A cell above 0 is a soldier's slot, -1 is the leader's place and 4 a siege
                // engine. A 4 is also above 0, so the engine counts among the slots and the leader
                // does not.
                for (const auto& row : t.cells[mode][type][b]) {
                    for (int cell : row) {
                        slots += cell > 0 ? 1 : 0;
                        leaders += cell == -1 ? 1 : 0;
                        siege += cell == 4 ? 1 : 0;
                    }
                }
                ASSERT_EQ(slots, t.soldierCounts[type][b]) << mode << " " << type << " " << b;
                ASSERT_EQ(leaders, 1);
                // Troop types 3 and up have exactly one engine cell in each formation; the lower
                // types have none.
                ASSERT_EQ(siege, type >= 3 ? 1 : 0);
                // The fighting front: every slot of the first row is marked.
                for (int c = 0; c < kFormationColumns; ++c) {
                    // Only occupied cells are checked, so an empty or leader cell in the first row
                    // may hold any mark.
                    if (t.cells[mode][type][b][0][c] > 0) {
                        ASSERT_EQ(t.frontRow[mode][type][b][0][c], 1) << c;
                    }
                }
            }
        }
    }
}
