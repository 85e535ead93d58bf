#include "game/system_data.h"

#include "game/game.h"
#include "game/game_hooks.h"
#include "game/tests/game_fixture.h"

namespace {

class SystemDataTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        s_applied = {-1, -1, -1};
        GetGameHooks().applyVolumes = [](int bgm, int se, int voice) { s_applied = {bgm, se, voice}; };
    }
    void TearDown() override
    {
        GetGameHooks().applyVolumes = nullptr;
        GameTest::TearDown();
    }
    static inline std::array<int, 3> s_applied;
};

std::vector<uint8_t> ValidFile(int bgm)
{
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
    EXPECT_EQ(s_applied[0], -1); // volumes not applied
    const std::vector<uint8_t> file = ReadBytes(SavePath("sdata.qvu"));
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
    EXPECT_EQ(s_applied, (std::array<int, 3>{40, 100, 100}));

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
    badMagic[3] ^= 1;
    for (const std::vector<uint8_t>& bad : {shortFile, badMagic}) {
        GetGameOptions().SetDifficultySetting(1);
        WriteBytes(SavePath("sdata.qvu"), bad);
        EXPECT_EQ(LoadSystemData(), 0);
        EXPECT_EQ(GetGameOptions().GetDifficultySetting(), 1); // live record unchanged
        EXPECT_EQ(ReadBytes(SavePath("sdata.qvu")), bad);      // not rewritten
    }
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
    GetGameOptions().Clear();
    EXPECT_EQ(LoadSystemData(), 1);
    EXPECT_EQ(GetGameOptions(), saved);
}

} // namespace
