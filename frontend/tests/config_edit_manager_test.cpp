// The settings record: where each setting is read from and written to, the running game's own
// options, the scenario's locks, and the volumes put back on Cancel.
#include "frontend/startup/config_edit_manager.h"

#include <gtest/gtest.h>

#include "frontend/tests/startup_game_fixture.h"
#include "game/game.h"
#include "game/game_options.h"
#include "game/system_data.h"
#include "platform/registry_settings.h"
#include "world/game_data.h"
#include "world/record_bits.h"

namespace {

class ConfigEditManagerTest : public StartupGameTest {
protected:
    // The view is returned by value but refers to the game's own data: what a test writes through
    // one view is read back through the next.
    static CRecordView GameBlock() { return GetGameData()->Game(); }
};

// Marks both a value that a case leaves out of the store and, in the table below, a setting that
// has to fall back to its default.
constexpr uint32_t kMissing = 0xFFFFFFFFu; // the value is not in the store

// The first three fields are what the store holds before the load, the last three what the record
// must hold after it.
struct ScreenCase {
    uint32_t screenMode, sizeX, sizeY;
    int fullScreen;
    uint32_t width, height;
};

// clang-format off
constexpr ScreenCase kScreenCases[] = {
    {kMissing, 800, 600, 1, 1024, 600},   // a width below the lower bound
    {1, 2560, 1440, 1, 1920, 1200},                          // above the upper bounds
    {0, 1280, kMissing, 0, 1280, 1080},                      // the primary screen's height
    {2, kMissing, kMissing, 0, 1920, 1080},                  // any value but 1 is a window
};
// clang-format on

TEST_F(ConfigEditManagerTest, ScreenSettingsAreReadFromTheStoreAndBounded)
{
    for (const ScreenCase& c : kScreenCases) {
        // Both the record and the store start over. Otherwise the third case, which stores no
        // height, would still find the 1440 of the case before it and end at the upper bound 1200
        // instead of the screen's 1080.
        ResetConfigEditManager();
        // A fresh store for each case.
        std::filesystem::remove_all(m_root / "config");
        if (c.screenMode != kMissing) {
            SetRegistryDword("ScreenMode", c.screenMode);
        }
        if (c.sizeX != kMissing) {
            SetRegistryDword("WindowSizeX", c.sizeX);
        }
        if (c.sizeY != kMissing) {
            SetRegistryDword("WindowSizeY", c.sizeY);
        }
        CConfigEditManager& record = GetConfigEditManager();
        record.Load();
        EXPECT_EQ(record.m_fullScreen, c.fullScreen) << "ScreenMode " << c.screenMode;
        EXPECT_EQ(record.m_width, c.width) << "WindowSizeX " << c.sizeX;
        EXPECT_EQ(record.m_height, c.height) << "WindowSizeY " << c.sizeY;
        // The return value tells whether a change is pending, but the array is filled either way:
        // element 1 is the width even when the result is 0.
        int32_t mode[3] = {};
        EXPECT_EQ(record.GetChosenScreenMode(mode), 0) << "a load clears the pending change";
        EXPECT_EQ(mode[1], int32_t(c.width));
    }
}

TEST_F(ConfigEditManagerTest, InAGameTheGameBlockOptionsReplaceTheRecordsAndOkWritesBoth)
{
    GameOptionsRecord& options = GetGameOptions();
    // The options record gets values that differ from those in the game block, 1 against 2 for
    // battle deaths and 0 against 3 for gold, so the checks after Begin show which source won.
    options.SetBattleDeathSetting(1);
    options.SetGoldIncomeSetting(0);
    GameBlock().SetWord(0, 0);
    // The arguments are word, lowest bit, width and value: battle deaths take bits 22 to 24 of
    // word 0.
    GameBlock().SetBits(0, 22, 3, 2);             // battle deaths "多い"
    GameBlock().SetWord(67, 0xABC00000u | 0x213); // recruitment 2, food 1, gold 3 under foreign bits
    CConfigEditManager& record = GetConfigEditManager();
    // The argument 1 means a game is running, which makes the game block the source here and a
    // target of Apply; the start menu passes 0.
    record.Begin(1);
    EXPECT_EQ(record.m_battleDeaths, 2);
    EXPECT_EQ(record.m_goldIncome, 3);
    EXPECT_EQ(record.m_foodIncome, 1);
    EXPECT_EQ(record.m_recruitment, 2);

    record.m_battleDeaths = 0;
    record.m_goldIncome = 9; // out of range: bounded into the game block
    record.Apply();
    EXPECT_EQ(options.GetBattleDeathSetting(), 0);
    EXPECT_EQ(GameBlock().Bits(0, 22, 3), 0u);
    // Gold is the lowest four bits of word 67. The 9 set above fits in four bits, so it is the
    // bounding to 3 that is seen here and not a cut by the field's width.
    EXPECT_EQ(GameBlock().Bits(67, 0, 4), 3u);
    // The mask leaves out the low twelve bits, which hold the three settings of four bits each.
    EXPECT_EQ(GameBlock().Word(67) & 0xFFFFF000u, 0xABC00000u) << "the other bits stay";
}

TEST_F(ConfigEditManagerTest, AtTheStartMenuApplyLeavesTheGameBlockAlone)
{
    // Bits 22 to 24 of this pattern are 0, so a battle death setting of 2 that reached the block
    // would change the word.
    GameBlock().SetWord(0, 0x12345678u);
    GameBlock().SetWord(67, 0x87654321u);
    CConfigEditManager& record = GetConfigEditManager();
    record.Begin(0);
    record.m_battleDeaths = 2;
    record.m_recruitment = 3;
    record.Apply();
    EXPECT_EQ(GetGameOptions().GetBattleDeathSetting(), 2);
    EXPECT_EQ(GetGameOptions().GetRecruitSetting(), 3);
    EXPECT_EQ(GameBlock().Word(0), 0x12345678u);
    EXPECT_EQ(GameBlock().Word(67), 0x87654321u);
}

TEST_F(ConfigEditManagerTest, TheScenarioFixesLifespanAndHistoricalEvents)
{
    GetGameOptions().SetLifespanSetting(0);
    GetGameOptions().SetHistoricalEventsSetting(0);
    // Lifespan is three bits wide from bit 19 of word 0. The 2 differs from the 0 in the options,
    // so the record can have it from the game block alone, even at the start menu.
    GameBlock().SetBits(0, 19, 3, 2);
    CRecordView header(GetGameData()->HeaderBlock().data());
    // The header field is four bits wide and signed, so the loop covers all its values; the mask
    // turns -1 into 15 and -8 into 8. Odd positive values lock, while odd negative ones such as -1
    // do not.
    for (int field = -8; field <= 7; ++field) {
        header.SetBits(0, 8, 4, uint32_t(field) & 0xFu);
        const bool locks = field == 1 || field == 3 || field == 5 || field == 7;
        EXPECT_EQ(ScenarioLocksHistoricalEvents(), locks ? 1 : 0) << "field " << field;
        CConfigEditManager& record = GetConfigEditManager();
        record.Begin(0);
        EXPECT_EQ(record.m_lifespan, 2) << "whatever the options record held";
        // The options hold 0, so a 1 here comes from the lock, and without a lock the 0 of the
        // options stays.
        EXPECT_EQ(record.m_historicalEvents, locks ? 1 : 0) << "field " << field;
    }
}

TEST_F(ConfigEditManagerTest, RestoreVolumesPutsBackTheLoadedVolumes)
{
    GetGameOptions().SetBgmVolumeSetting(70);
    GetGameOptions().SetSeVolumeSetting(60);
    GetGameOptions().SetVoiceVolumeSetting(50);
    CConfigEditManager& record = GetConfigEditManager();
    // Begin has to come before the changes, since the volumes it loads are the ones that
    // RestoreVolumes returns to.
    record.Begin(0);
    record.m_bgmVolume = 10;
    record.m_seVolume = 20;
    record.m_voiceVolume = 30;
    record.RestoreVolumes();
    EXPECT_EQ(record.m_bgmVolume, 70);
    EXPECT_EQ(record.m_seVolume, 60);
    EXPECT_EQ(record.m_voiceVolume, 50);
}

TEST_F(ConfigEditManagerTest, ApplyStoresTheOptionsInTheSystemDataFileAndTheMovieSwitch)
{
    ReadSystemData(); // the first run: the file is made with the defaults
    CConfigEditManager& record = GetConfigEditManager();
    record.Begin(0);
    EXPECT_EQ(record.m_movieEnabled, 1) << "a missing MovieMode counts as on";
    record.m_difficulty = 2;
    record.m_messageSpeed = 3;
    record.m_controlType = 1;
    record.m_voiceVolume = 40;
    record.m_movieEnabled = 0;
    record.Apply();
    uint32_t movieMode = 0;
    ASSERT_EQ(GetRegistryDword("MovieMode", &movieMode), 1);
    // The stored value is the reverse of the record's field: m_movieEnabled 0 is written as
    // MovieMode 1.
    EXPECT_EQ(movieMode, 1u) << "1 means movies off";

    // As at the next start: the file read back into a fresh image.
    ResetSystemDataImage();
    // With the image, the options and the record all cleared, the four option values below can
    // come only from the file. The movie switch is not part of this: it is read again from the
    // registry store, which is left as it was.
    GetGameOptions().Clear();
    ResetConfigEditManager();
    // The file must be loaded before Begin, which takes the record's values from the options.
    ASSERT_EQ(LoadSystemData(), 1);
    record.Begin(0);
    EXPECT_EQ(record.m_difficulty, 2);
    EXPECT_EQ(record.m_messageSpeed, 3);
    EXPECT_EQ(record.m_controlType, 1);
    EXPECT_EQ(record.m_voiceVolume, 40);
    EXPECT_EQ(record.m_movieEnabled, 0);
}

} // namespace
