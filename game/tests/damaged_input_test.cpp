// Damaged scenarios, saves and system data, as found by feeding the readers altered copies of the
// default data: each is refused with a log line, and nothing already in the world or on disk is lost.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/game.h"
#include "game/game_file_io.h"
#include "game/game_paths.h"
#include "game/game_ports.h"
#include "game/save_file.h"
#include "game/system_data.h"
#include "game/tests/game_fixture.h"
#include "host/process.h"
#include "tools/lnk/lnk_writer.h"
#include "world/force.h"
#include "world/game_data.h"
#include "world/tests/scripted_player_port.h"

namespace {

namespace fs = std::filesystem;

class DamagedInputTest : public GameTest {
protected:
    // The default data's base scenario, copied into the test's program folder.
    std::vector<uint8_t> DefaultScenario() const
    {
        // The build folder is one above this test program's folder.
        const fs::path build = fs::path(host::ExecutablePath()).parent_path().parent_path();
        return ReadBytes(build / "data" / "Scenario" / "Scenario0.dat");
    }
    static std::vector<uint8_t> World() { return GetGameData()->WriteSaveBuffer(); }
};

TEST_F(DamagedInputTest, OneChangedOffsetOfTheDefaultScenarioIsRefusedAndTheWorldKept)
{
    std::vector<uint8_t> scenario = DefaultScenario();
    ASSERT_GT(scenario.size(), 24u) << "the default data is built before the tests";
    WriteBytes(ModulePath("Scenario/Scenario0.dat"), scenario);
    ASSERT_EQ(LoadScenarioIntoWorld(0), 1);
    const std::vector<uint8_t> before = World();

    ASSERT_EQ(scenario[24] % 4, 0) << "the first chunk's offset";
    scenario[24] += 2; // a chunk's offset moves by two bytes: its records come out shifted
    WriteBytes(ModulePath("Scenario/Scenario0.dat"), scenario);
    EXPECT_EQ(LoadScenarioIntoWorld(0), 0);
    EXPECT_EQ(World(), before);
    EXPECT_NE(LogText().find("outside its table"), std::string::npos) << LogText();
    EXPECT_NE(LogText().find("failed to load scenario 0\n"), std::string::npos);
}

TEST_F(DamagedInputTest, ScenarioWithoutItsHeaderChunkIsAFailure)
{
    WriteBytes(ModulePath("Scenario/Scenario0.dat"), BuildScenarioContainer({{130, std::vector<uint8_t>(100, 0)}}));
    const std::vector<uint8_t> before = World();
    EXPECT_EQ(LoadScenarioIntoWorld(0), 0) << "an empty world is no success";
    EXPECT_EQ(World(), before);
    EXPECT_NE(LogText().find("failed to load scenario 0\n"), std::string::npos);
}

TEST_F(DamagedInputTest, SaveWithACheckedSumButABadIdIsRefusedAndTheWorldKept)
{
    FillSaveBlocks(7);
    // Force 3 names itself 100: magic, version, size and byte sum are all right.
    GetGameData()->CForceElement::Block()[3 * CForceElement::kRecordBytes] = 100;
    ASSERT_EQ(WriteSaveSlot(2), 1);
    FillSaveBlocks(8);
    const std::vector<uint8_t> before = World();
    EXPECT_EQ(LoadSaveSlotIntoWorld(2), 0);
    EXPECT_EQ(World(), before);
    EXPECT_NE(LogText().find("force record 3 holds its own id as 100"), std::string::npos) << LogText();
}

TEST_F(DamagedInputTest, DamagedSystemDataIsKeptAsideBeforeTheDefaultsAreWritten)
{
    const std::vector<uint8_t> damaged(200, 0x5A);
    WriteBytes(SavePath("sdata.qvu"), damaged);
    EXPECT_EQ(LoadSystemData(), 0);
    EXPECT_EQ(ReadBytes(SavePath("sdata.qvu")), damaged) << "untouched until a write";
    ASSERT_TRUE(SaveSystemData());
    EXPECT_EQ(ReadBytes(SavePath("sdata.qvu.damaged")), damaged);
    EXPECT_EQ(ReadBytes(SavePath("sdata.qvu")).size(), size_t(kSystemDataBytes));
    // A good file is replaced as before: nothing more is kept aside.
    fs::remove(SavePath("sdata.qvu.damaged"));
    EXPECT_EQ(LoadSystemData(), 1);
    ASSERT_TRUE(SaveSystemData());
    EXPECT_FALSE(fs::exists(SavePath("sdata.qvu.damaged")));
}

TEST_F(DamagedInputTest, TemporaryFilesOfAKilledWriteGoAtTheNextStart)
{
    WriteBytes(SavePath("SaveDat_03.QVU.tmp"), {1, 2, 3});
    WriteBytes(SavePath("sdata.qvu.tmp"), {4});
    WriteBytes(SavePath("SaveDat_03.QVU"), {9, 9});
    EXPECT_EQ(RemoveStrayTemporaryFiles(MakeGameSavePath("")), 2);
    EXPECT_FALSE(fs::exists(SavePath("SaveDat_03.QVU.tmp")));
    EXPECT_FALSE(fs::exists(SavePath("sdata.qvu.tmp")));
    EXPECT_EQ(ReadBytes(SavePath("SaveDat_03.QVU")), (std::vector<uint8_t>{9, 9}));
}

TEST_F(DamagedInputTest, FolderListingNamesTheMatchingFilesAndNoFolder)
{
    WriteBytes(SavePath("SaveDat_01.QVU.tmp"), {1});
    WriteBytes(SavePath("SaveDat_01.QVU"), {2});
    fs::create_directories(SavePath("stray.tmp"));
    std::vector<std::string> names = ListFileNames(MakeGameSavePath(""), "*.tmp");
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"SaveDat_01.QVU.tmp"}));
    EXPECT_TRUE(ListFileNames(MakeGameSavePath("") + std::string("missing\\"), "*.tmp").empty());
}

TEST_F(DamagedInputTest, SaveFailureNoticeGetsTheFileSystemsCode)
{
    CScriptedPlayerPort player;
    fs::create_directories(SavePath("SaveDat_05.QVU.tmp")); // the temporary file cannot be made
    EXPECT_EQ(WriteSaveSlot(5), 0);
    int s_code = 0;
    for (const WorldNotice& n : player.noticeDetails) {
        if (n.messageId == 5018 && n.numberCount > 0) {
            s_code = n.numbers[0];
        }
    }
    EXPECT_NE(s_code, 0);
    EXPECT_NE(s_code, -1) << "the code the file system gave, not a placeholder";
    EXPECT_FALSE(fs::exists(SavePath("SaveDat_05.QVU")));
}

} // namespace
