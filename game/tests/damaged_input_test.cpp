// Damaged scenarios, saves and system data, as found by feeding the readers altered copies of the
// default data: each is refused with a log line, and nothing already in the world or on disk is lost.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/game.h"
#include "game/game_file_io.h"
#include "game/game_flow.h"
#include "game/game_paths.h"
#include "game/game_ports.h"
#include "game/save_file.h"
#include "game/system_data.h"
#include "game/tests/game_fixture.h"
#include "game/tests/scripted_game_ports.h"
#include "host/bytes.h"
#include "host/file.h"
#include "host/kernel.h"
#include "host/process.h"
#include "tools/lnk/lnk_writer.h"
#include "world/force.h"
#include "world/game_data.h"
#include "world/record_bits.h"
#include "world/tests/scripted_player_port.h"

namespace {

namespace fs = std::filesystem;

// The error_code overload of create_symlink reports failure without throwing, so a host that
// refuses links gives false here and the calling case can be skipped.
bool MakeSymlink(const char* target, const fs::path& link)
{
    std::error_code error;
    fs::create_symlink(target, link, error);
    return !error;
}

// Tests built on this fixture take World() before a load that should fail and compare it byte for
// byte afterwards; a reader that changed the world and only then refused would show up as a
// difference.
class DamagedInputTest : public GameTest {
protected:
    // The default data's base scenario, copied into the test's program folder.
    std::vector<uint8_t> DefaultScenario() const
    {
        // The build folder is one above this test program's folder.
        const fs::path build = fs::path(host::ExecutablePath()).parent_path().parent_path();
        return ReadBytes(build / "data" / "Scenario" / "Scenario0.dat");
    }
    // Equality covers what goes into the save buffer; state kept outside that buffer is not
    // compared.
    static std::vector<uint8_t> World() { return GetGameData()->WriteSaveBuffer(); }
};

TEST_F(DamagedInputTest, OneChangedOffsetOfTheDefaultScenarioIsRefusedAndTheWorldKept)
{
    std::vector<uint8_t> scenario = DefaultScenario();
    // The test reads and writes scenario[24] below, so a missing or short file has to stop it
    // here, before the index runs past the end.
    ASSERT_GT(scenario.size(), 24u) << "the default data is built before the tests";
    WriteBytes(ModulePath("Scenario/Scenario0.dat"), scenario);
    // The unaltered file must load first. It puts a known world in place and ties the later
    // refusal to the two changed bytes of offset alone.
    ASSERT_EQ(LoadScenarioIntoWorld(0), 1);
    const std::vector<uint8_t> before = World();

    // A byte divisible by 4 is at most 252, so adding 2 cannot wrap: 40 becomes 42, 252 becomes
    // 254. The new offset is then surely no multiple of 4.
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
    // The container holds a single chunk and comes from the writer, not from altered bytes, so
    // what the load has to notice is the header chunk that is absent.
    WriteBytes(ModulePath("Scenario/Scenario0.dat"), BuildScenarioContainer({{130, std::vector<uint8_t>(100, 0)}}));
    const std::vector<uint8_t> before = World();
    EXPECT_EQ(LoadScenarioIntoWorld(0), 0) << "an empty world is no success";
    EXPECT_EQ(World(), before);
    EXPECT_NE(LogText().find("failed to load scenario 0\n"), std::string::npos);
}

TEST_F(DamagedInputTest, SaveWithACheckedSumButABadIdIsRefusedAndTheWorldKept)
{
    // Seeds 7 and 8 stand for two different worlds: the first goes into the slot, the second is
    // running when the load is refused. With one seed for both, a load that wrongly went through
    // could pass unnoticed.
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
    // A refused load must leave the file alone. Only the save that follows puts the old bytes
    // under the .damaged name and writes a file of full size in their place.
    EXPECT_EQ(LoadSystemData(), 0);
    EXPECT_EQ(ReadBytes(SavePath("sdata.qvu")), damaged) << "untouched until a write";
    ASSERT_TRUE(SaveSystemData());
    EXPECT_EQ(ReadBytes(SavePath("sdata.qvu.damaged")), damaged);
    EXPECT_EQ(ReadBytes(SavePath("sdata.qvu")).size(), size_t(kSystemDataBytes));
    // A good file is replaced as before: nothing more is kept aside.
    fs::remove(SavePath("sdata.qvu.damaged"));
    // This reads back the file the save above has just written. As the earlier .damaged copy was
    // removed, its absence at the end shows that the second save made no new one.
    EXPECT_EQ(LoadSystemData(), 1);
    ASSERT_TRUE(SaveSystemData());
    EXPECT_FALSE(fs::exists(SavePath("sdata.qvu.damaged")));
}

TEST_F(DamagedInputTest, EveryDamagedSystemDataFileIsKeptBesideTheEarlierOnes)
{
    // Length and fill value differ in each entry, so a kept file that was overwritten or swapped
    // with another cannot compare equal by chance.
    const std::vector<std::vector<uint8_t>> damaged = {std::vector<uint8_t>(200, 0x5A), std::vector<uint8_t>(90, 1),
                                                       std::vector<uint8_t>(10, 2)};
    for (const std::vector<uint8_t>& bytes : damaged) {
        WriteBytes(SavePath("sdata.qvu"), bytes);
        EXPECT_EQ(LoadSystemData(), 0);
        // Each round's save leaves a good file, which the next round overwrites with new damage.
        // The kept names therefore run .damaged, .damaged.1, .damaged.2 in the order the damage
        // was met.
        ASSERT_TRUE(SaveSystemData());
    }
    EXPECT_EQ(ReadBytes(SavePath("sdata.qvu.damaged")), damaged[0]);
    EXPECT_EQ(ReadBytes(SavePath("sdata.qvu.damaged.1")), damaged[1]);
    EXPECT_EQ(ReadBytes(SavePath("sdata.qvu.damaged.2")), damaged[2]);
}

TEST_F(DamagedInputTest, TemporaryFilesOfAKilledWriteGoAtTheNextStart)
{
    WriteBytes(SavePath("SaveDat_03.QVU.tmp"), {1, 2, 3});
    WriteBytes(SavePath("sdata.qvu.tmp"), {4});
    WriteBytes(SavePath("SaveDat_03.QVU"), {9, 9});
    // The result is the number of files removed: the two ending in .tmp count, the finished slot
    // file beside them does not and must keep its bytes.
    EXPECT_EQ(RemoveStrayTemporaryFiles(MakeGameSavePath("")), 2);
    EXPECT_FALSE(fs::exists(SavePath("SaveDat_03.QVU.tmp")));
    EXPECT_FALSE(fs::exists(SavePath("sdata.qvu.tmp")));
    EXPECT_EQ(ReadBytes(SavePath("SaveDat_03.QVU")), (std::vector<uint8_t>{9, 9}));
}

TEST_F(DamagedInputTest, FolderListingNamesTheMatchingFilesAndNoFolder)
{
    WriteBytes(SavePath("SaveDat_01.QVU.tmp"), {1});
    WriteBytes(SavePath("SaveDat_01.QVU"), {2});
    // The folder's name matches the pattern, so only a check of the entry's kind can keep it out
    // of the list.
    fs::create_directories(SavePath("stray.tmp"));
    std::vector<std::string> names = ListFileNames(MakeGameSavePath(""), "*.tmp");
    // Directory order is up to the file system; sorting keeps the comparison independent of it.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"SaveDat_01.QVU.tmp"}));
    // A folder that does not exist yields an empty list, the same as one with no matching file.
    EXPECT_TRUE(ListFileNames(MakeGameSavePath("") + std::string("missing\\"), "*.tmp").empty());
}

// A failed save names what the player can mend: a full disc, a folder closed to writing; any other
// error gives its number. The old slot file stays as it was.
TEST_F(DamagedInputTest, AFailedSaveNamesItsCause)
{
    // Each arrange puts its obstacle at or around the temporary file's path, which the save writes
    // before the slot file is touched. The message is the id of the one notice expected.
    struct Case {
        const char* what;
        std::function<bool(const fs::path& temp)> arrange; // false: not possible here
        int message;
    };
    const std::vector<Case> cases = {
        {"a full disc", [](const fs::path& temp) { return MakeSymlink("/dev/full", temp); }, 5022},
        {"a full disc halfway",
         [](const fs::path&) {
             // Here the failure comes after part of the file has been written, and must give the
             // same message as a disc that is full from the start.
             FailNextWriteAfterForTests(1000);
             return true;
         },
         5022},
        {"a folder in the way of the new file",
         [](const fs::path& temp) {
             // A folder already holding the temporary name cannot be opened as a file for writing.
             fs::create_directories(temp);
             return true;
         },
         5023},
        {"a folder closed to writing",
         [](const fs::path& temp) {
             // Read and execute without write lets the folder be entered and listed, but no new
             // file be created in it.
             fs::permissions(temp.parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
             const fs::path probe = temp.parent_path() / "probe";
             // The stream is a temporary that ends with the condition, so the probe is closed
             // again before it is removed.
             if (std::ofstream(probe).is_open()) {
                 // The superuser writes anyway: the host's file layer refuses as the folder would.
                 fs::remove(probe);
                 host::SetReadOnlyFolderForTests(MakeGameSavePath("").c_str());
             }
             return true;
         },
         5023},
        {"a folder that is gone", [](const fs::path& temp) { return MakeSymlink("/nonexistent-qv/x", temp); }, 5018},
    };
    FillSaveBlocks(3);
    ASSERT_EQ(WriteSaveSlot(5), 1);
    // These bytes are the reference for all the cases: whatever stops a save, the earlier slot
    // file must still equal them.
    const std::vector<uint8_t> kept = ReadBytes(SavePath("SaveDat_05.QVU"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Declared inside the loop, so the notices start empty and the exact count of one below
        // belongs to this case alone.
        CScriptedPlayerPort player;
        const fs::path temp = SavePath("SaveDat_05.QVU.tmp");
        if (!c.arrange(temp)) {
            continue;
        }
        EXPECT_EQ(WriteSaveSlot(5), 0);
        // The cleanup runs before the ASSERTs, since a failing one leaves the test at once and
        // would leave the folder closed. Permissions come back before the removal, because
        // deleting an entry needs write access to its folder. remove_all takes a link itself, not
        // its target, and accepts a path that is not there.
        host::SetReadOnlyFolderForTests(nullptr);
        fs::permissions(m_saveDir, fs::perms::owner_all);
        fs::remove_all(temp);
        ASSERT_EQ(player.noticeDetails.size(), 1u);
        EXPECT_EQ(player.noticeDetails[0].messageId, c.message);
        // In this case the temporary name is a link into a folder that does not exist. The link
        // can be made, but opening through it fails, and the notice must carry that error's
        // number.
        if (c.message == 5018) {
            ASSERT_GT(player.noticeDetails[0].numberCount, 0);
            EXPECT_EQ(player.noticeDetails[0].numbers[0], host::kErrorFileNotFound) << "the host's number";
        }
        EXPECT_EQ(ReadBytes(SavePath("SaveDat_05.QVU")), kept);
    }
    EXPECT_EQ(SaveFailureMessage(host::kErrorWriteProtect), 5023);
}

// Damaged slot files, each made from a good save: the list marks those it shows, a load of any is
// refused with the player told why, and the running game is left as it was.
class DamagedSaveTest : public DamagedInputTest {
protected:
    // Adds up the bytes after the header, modulo 2^32, and stores the sum in the header, which is
    // itself not summed. Bytes 1, 2 and 255 give 258, stored as 02 01 00 00. The file must be at
    // least as long as its header.
    static void RecomputeSum(std::vector<uint8_t>& file)
    {
        uint32_t sum = 0;
        for (size_t i = size_t(kSaveHeaderBytes); i < file.size(); ++i) {
            sum += file[i];
        }
        WriteLE32(file.data() + kSaveHdrByteSum, sum);
    }
    // Saves the world of seed into slot 2, damages the file, and loads another world.
    std::vector<uint8_t> SaveAndDamage(uint32_t seed, const std::function<void(std::vector<uint8_t>&)>& damage)
    {
        FillSaveBlocks(seed);
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function returns
        // a vector.
        EXPECT_EQ(WriteSaveSlot(2), 1);
        std::vector<uint8_t> file = ReadBytes(SavePath("SaveDat_02.QVU"));
        damage(file);
        // Written straight to disk, past WriteSaveSlot, so the header keeps the sum of the
        // undamaged file unless damage recomputes it.
        WriteBytes(SavePath("SaveDat_02.QVU"), file);
        // Seed 11 goes into the slot and seed 111 becomes the running world, which is returned as
        // the state a refused load must leave behind.
        FillSaveBlocks(seed + 100);
        return World();
    }
    // The load through the game's own step, from the list's choice; the notices it showed.
    std::vector<int> LoadFromTheList()
    {
        CScriptedPlayerPort player;
        CScriptedStartMenus menus;
        menus.saveFiles.push_back("SaveDat_02.QVU");
        SetStartMenus(&menus);
        EXPECT_EQ(LoadGameFromSlot(nullptr), 0);
        // The menus object is local, so the pointer is taken back before the object ends;
        // otherwise a dangling one would stay set.
        SetStartMenus(nullptr);
        return player.notices;
    }
};

// The list reads the header and the first two blocks only: a byte changed further in shows first
// at the load, and the list marks the slot from then on.
TEST_F(DamagedSaveTest, EachDamageIsRefusedWithItsReasonAndMarkedInTheList)
{
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
        SaveRefusal refusal;
        int message;
        bool listed;       // the header passes the list's own test
        bool markedAtOnce; // seen from the head of the file
    };
    // Most edits flip bits with XOR, which changes the byte whatever it held: 0x40 turns 0x00 into
    // 0x40 and 0x41 into 0x01. A fixed value might happen to equal the old one.
    const std::vector<Case> cases = {
        {"cut short", [](std::vector<uint8_t>& f) { f.resize(f.size() - 100); }, SaveRefusal::kDamaged, 5019, true,
         true},
        {"one byte changed", [](std::vector<uint8_t>& f) { f[f.size() / 2] ^= 0x40; }, SaveRefusal::kDamaged, 5019,
         true, false},
        {"the summary of another game", [](std::vector<uint8_t>& f) { f[kSaveHdrGameWord] ^= 1; },
         SaveRefusal::kDamaged, 5019, true, true},
        {"a later date in the summary", [](std::vector<uint8_t>& f) { f[kSaveHdrDateWord + 2] ^= 4; },
         SaveRefusal::kDamaged, 5019, true, true},
        {"a byte of the game block changed",
         [](std::vector<uint8_t>& f) { f[size_t(kSaveHeaderBytes + kScenarioHeaderBytes) + 2] ^= 0x10; },
         SaveRefusal::kDamaged, 5019, true, true},
        {"other table counts", [](std::vector<uint8_t>& f) { f[kSaveHdrFlags] ^= 2; }, SaveRefusal::kOtherVersion, 5020,
         true, true},
        {"version 9", [](std::vector<uint8_t>& f) { f[kSaveHdrVersion] = 9; }, SaveRefusal::kOtherVersion, 5020, false,
         false},
        {"no magic", [](std::vector<uint8_t>& f) { f[0] = 'X'; }, SaveRefusal::kNotASave, 5019, false, false},
        {"shorter than its header", [](std::vector<uint8_t>& f) { f.resize(100); }, SaveRefusal::kNotASave, 5019, false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A refused load leaves its mark on the slot, so every case begins with the slots reset.
        ResetSaveSlots();
        const std::vector<uint8_t> before = SaveAndDamage(11, c.damage);
        ASSERT_EQ(EnumerateSaveSlots(), c.listed ? 1 : 0);
        if (c.listed) {
            // The file cut short is marked kDamaged already here, while the one with a changed
            // byte in its middle still reads kNone and gets its mark only from the load below.
            EXPECT_EQ(GetSaveSlotEntry(2).damage, c.markedAtOnce ? c.refusal : SaveRefusal::kNone);
        }
        // The direct load gives the refusal code, the load through the menu gives the notice; the
        // two must agree on the same file.
        SaveRefusal why = SaveRefusal::kNone;
        EXPECT_EQ(LoadGameFromFile("SaveDat_02.QVU", &why), 0);
        EXPECT_EQ(why, c.refusal);
        EXPECT_EQ(LoadFromTheList(), std::vector<int>{c.message});
        EXPECT_EQ(World(), before);
        ASSERT_EQ(EnumerateSaveSlots(), c.listed ? 1 : 0);
        if (c.listed) {
            EXPECT_EQ(GetSaveSlotEntry(2).damage, c.refusal) << "marked after the refused load";
        }
    }
    // Saved again, the slot is judged afresh.
    FillSaveBlocks(12);
    // No reset comes before this write, so the slot has to come out unmarked through the save
    // itself.
    ASSERT_EQ(WriteSaveSlot(2), 1);
    ASSERT_EQ(EnumerateSaveSlots(), 1);
    EXPECT_EQ(GetSaveSlotEntry(2).damage, SaveRefusal::kNone);
}

TEST_F(DamagedSaveTest, GarbageUnderARecomputedSumIsRefusedByItsValues)
{
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        const std::vector<uint8_t> before = SaveAndDamage(20, [seed](std::vector<uint8_t>& f) {
            // The garbage depends on the seed alone, so a failing round can be repeated from the
            // seed in its trace. The multiplication spreads neighbouring seeds apart and wraps
            // modulo 2^32.
            uint32_t state = seed * 2654435761u;
            // The header stays as the good save wrote it. With the sum recomputed after the loop,
            // only the values in the blocks can give the file away.
            for (size_t i = size_t(kSaveHeaderBytes); i < f.size(); ++i) {
                state = state * 1664525u + 1013904223u;
                // The top byte is taken because the low bits of such a generator repeat quickly:
                // with an odd factor and an odd addend the lowest bit merely alternates.
                f[i] = uint8_t(state >> 24);
            }
            RecomputeSum(f);
        });
        ASSERT_EQ(EnumerateSaveSlots(), 1);
        EXPECT_EQ(GetSaveSlotEntry(2).damage, SaveRefusal::kDamaged);
        EXPECT_EQ(LoadFromTheList(), std::vector<int>{5019});
        EXPECT_EQ(World(), before);
    }
    EXPECT_NE(LogText().find("refused as damaged"), std::string::npos);
}

TEST_F(DamagedSaveTest, ValuesNoGameHoldsAreRefusedThoughHeaderAndSumAgree)
{
    // Both changes are made to the world in memory, so the save computes header and sum over them.
    // 0xFFFB read as a signed 16-bit value is 65531 - 65536 = -5, and 12 is the first value past
    // 11.
    const std::vector<std::pair<const char*, std::function<void()>>> cases = {
        {"elapsed months below 0", [] { host::WriteLE16(GetGameData()->GameBlock().data(), 0xFFFB); }},
        {"a start month past 11", [] { CRecordView(GetGameData()->HeaderBlock().data()).SetBits(0, 22, 5, 12); }},
    };
    for (const auto& [what, change] : cases) {
        SCOPED_TRACE(what);
        // Refilled for each case, so the first case's bad value does not carry over into the
        // second.
        FillSaveBlocks(30);
        change();
        ASSERT_EQ(WriteSaveSlot(2), 1);
        FillSaveBlocks(31);
        const std::vector<uint8_t> before = World();
        ASSERT_EQ(EnumerateSaveSlots(), 1);
        EXPECT_EQ(GetSaveSlotEntry(2).damage, SaveRefusal::kDamaged);
        EXPECT_EQ(LoadFromTheList(), std::vector<int>{5019});
        EXPECT_EQ(World(), before);
    }
}

TEST_F(DamagedSaveTest, AGoodSlotIsListedUnmarkedAndLoads)
{
    FillSaveBlocks(40);
    ASSERT_EQ(WriteSaveSlot(2), 1);
    // Taken while world 40 is running. World 41 replaces it before the load, so equality at the
    // end shows that the slot's content really came back.
    const std::vector<uint8_t> saved = World();
    FillSaveBlocks(41);
    ASSERT_EQ(EnumerateSaveSlots(), 1);
    EXPECT_EQ(GetSaveSlotEntry(2).damage, SaveRefusal::kNone);
    CScriptedStartMenus menus;
    menus.saveFiles.push_back("SaveDat_02.QVU");
    SetStartMenus(&menus);
    EXPECT_EQ(LoadGameFromSlot(nullptr), 1);
    SetStartMenus(nullptr);
    EXPECT_EQ(World(), saved);
}

} // namespace
