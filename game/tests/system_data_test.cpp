/*
 * Checks how the system data is loaded and saved, by way of the file on disk, the live options
 * record and the volume calls that reach the sound port. ValidFile builds a good file image in
 * memory; a test writes it as sdata.qvu, calls LoadSystemData and then looks at the live record,
 * the bytes on disk and the recorded calls. A load gives 1 when the stored record was taken and 0
 * when it was not.
 */
#include "game/system_data.h"

#include <cstdio>

#include "game/game.h"
#include "game/game_ports.h"
#include "game/tests/game_fixture.h"
#include "game/tests/scripted_game_ports.h"

namespace {

class SystemDataTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        SetEventsAndSound(&m_sound);
    }
    // The volumes applied last, -1 each when none were.
    std::array<int, 3> Applied() const
    {
        std::array<int, 3> applied{-1, -1, -1};
        for (const std::string& line : m_sound.calls) {
            // Position 0 makes rfind a prefix test. Later lines overwrite earlier ones, so a last
            // call of "ApplyVolumes 40 100 100" gives {40, 100, 100}.
            if (line.rfind("ApplyVolumes ", 0) == 0) {
                std::sscanf(line.c_str(), "ApplyVolumes %d %d %d", &applied[0], &applied[1], &applied[2]);
            }
        }
        return applied;
    }
    CScriptedEventsAndSound m_sound;
};

std::vector<uint8_t> ValidFile(int bgm)
{
    // The image is the 16 magic bytes followed by the record. Difficulty 2 marks the record, so a
    // test can tell whether it was taken.
    GameOptionsRecord r;
    SetDefaultOptions(r);
    r.SetBgmVolumeSetting(bgm);
    r.SetDifficultySetting(2);
    std::vector<uint8_t> file(kSystemDataBytes);
    std::copy(kFileMagic16, kFileMagic16 + 16, file.begin());
    std::copy(r.Bytes().begin(), r.Bytes().end(), file.begin() + 16);
    return file;
}

TEST_F(SystemDataTest, MissingFileIsCreatedWithTheDefaults)
{
    EXPECT_EQ(LoadSystemData(), 0);
    EXPECT_EQ(Applied()[0], -1); // volumes not applied
    const std::vector<uint8_t> file = ReadBytes(SavePath("sdata.qvu"));
    // This has to end the test on a mismatch: the lines below read from offset 16 and would run
    // outside a shorter vector.
    ASSERT_EQ(file.size(), size_t(kSystemDataBytes));
    EXPECT_TRUE(CompareMagic16(file.data(), kFileMagic16));
    GameOptionsRecord defaults;
    SetDefaultOptions(defaults);
    EXPECT_TRUE(std::equal(file.begin() + 16, file.end(), defaults.Bytes().begin()));
}

TEST_F(SystemDataTest, StoredRecordReplacesTheLiveOneAndSetsTheVolumes)
{
    WriteBytes(SavePath("sdata.qvu"), ValidFile(40));
    EXPECT_EQ(LoadSystemData(), 1);
    EXPECT_EQ(GetGameOptions().GetDifficultySetting(), 2);
    EXPECT_EQ(Applied(), (std::array<int, 3>{40, 100, 100}));

    std::vector<uint8_t> longer = ValidFile(41);
    longer.push_back(0x99);
    WriteBytes(SavePath("sdata.qvu"), longer);
    EXPECT_EQ(LoadSystemData(), 1); // taken on its first 368 bytes
    EXPECT_EQ(GetGameOptions().GetBgmVolumeSetting(), 41);
}

TEST_F(SystemDataTest, ShortFileOrWrongMagicIsIgnoredAndKept)
{
    std::vector<uint8_t> shortFile = ValidFile(40);
    shortFile.pop_back();
    std::vector<uint8_t> badMagic = ValidFile(40);
    // One flipped bit spoils the magic while the size stays right, so each of the two refusals is
    // tested alone.
    badMagic[3] ^= 1;
    for (const std::vector<uint8_t>& bad : {shortFile, badMagic}) {
        // Both bad files hold difficulty 2, so a record taken from either would show as a change
        // from 1.
        GetGameOptions().SetDifficultySetting(1);
        WriteBytes(SavePath("sdata.qvu"), bad);
        EXPECT_EQ(LoadSystemData(), 0);
        EXPECT_EQ(GetGameOptions().GetDifficultySetting(), 1); // live record unchanged
        EXPECT_EQ(ReadBytes(SavePath("sdata.qvu")), bad);      // not rewritten
    }
}

// A file that stays damaged (it could not be replaced) is told once a run, not at every read.
TEST_F(SystemDataTest, TheResetNoticeIsDueOnceARunAfterARefusedFile)
{
    EXPECT_EQ(LoadSystemData(), 0);
    EXPECT_FALSE(TakeSystemDataResetNotice()) << "a missing file is a first run";
    WriteBytes(SavePath("sdata.qvu"), ValidFile(40));
    EXPECT_EQ(LoadSystemData(), 1);
    EXPECT_FALSE(TakeSystemDataResetNotice());
    // 200 bytes are fewer than the 368 of a whole file, so the load is refused. The two refused
    // loads that follow leave a single notice to take.
    WriteBytes(SavePath("sdata.qvu"), std::vector<uint8_t>(200, 0x5A));
    EXPECT_EQ(LoadSystemData(), 0);
    EXPECT_EQ(LoadSystemData(), 0);
    EXPECT_TRUE(TakeSystemDataResetNotice());
    EXPECT_FALSE(TakeSystemDataResetNotice());
    EXPECT_EQ(LoadSystemData(), 0);
    EXPECT_FALSE(TakeSystemDataResetNotice()) << "already told";
}

TEST_F(SystemDataTest, SaveWritesExactlyTheLiveRecord)
{
    GetGameOptions().SetAdvisorSetting(1);
    GetGameOptions().MarkPersonKnown(700);
    ASSERT_TRUE(SaveSystemData());
    const std::vector<uint8_t> file = ReadBytes(SavePath("sdata.qvu"));
    ASSERT_EQ(file.size(), size_t(kSystemDataBytes));
    EXPECT_TRUE(std::equal(file.begin() + 16, file.end(), GetGameOptions().Bytes().begin()));
    EXPECT_FALSE(std::filesystem::exists(SavePath("sdata.qvu.tmp")));

    const GameOptionsRecord saved = GetGameOptions();
    // The live record is emptied first, so the equality below can only come from what the file
    // held.
    GetGameOptions().Clear();
    EXPECT_EQ(LoadSystemData(), 1);
    EXPECT_EQ(GetGameOptions(), saved);
}

} // namespace
