#include "game/game.h"
#include "game/system_data.h"
#include "game/tests/game_fixture.h"
#include "world/game_data.h"
#include "world/person.h"

namespace {

class GameOptionsTest : public GameTest {};

TEST_F(GameOptionsTest, DefaultsAreTheRecordTable)
{
    GameOptionsRecord r;
    SetDefaultOptions(r);
    struct Field {
        int offset, value;
    };
    constexpr Field kInts[] = {
        {kOptBattleSpeed, 0},
        {kOptScrollSpeed, 1},
        {kOptMessageSpeed, 0},
        {40, 1},
        {44, 1},
        {48, 1},
        {kOptBattleDeaths, 1},
        {kOptDifficulty, 0},
        {276, 1},
        {280, 1},
        {kOptCouncilView, 1},
        {kOptAdvisor, 0},
    };
    for (const Field& f : kInts) {
        EXPECT_EQ(r.GetInt(f.offset), f.value) << f.offset;
    }
    EXPECT_EQ(r.GetBgmVolumeSetting(), 100);
    EXPECT_EQ(r.GetSeVolumeSetting(), 100);
    EXPECT_EQ(r.GetVoiceVolumeSetting(), 100);

    // The citizen ID and the words at 52 and 284 keep what they held.
    r.SetInt(kOptReserved52, 7);
    r.SetInt(kOptReserved284, 9);
    r.SetSavedCitizenId("ABCDEFGHIJKLMNOP");
    SetDefaultOptions(r);
    EXPECT_EQ(r.GetInt(kOptReserved52), 7);
    EXPECT_EQ(r.GetInt(kOptReserved284), 9);
    EXPECT_STREQ(r.GetSavedCitizenId(), "ABCDEFGHIJKLMNOP");
}

TEST_F(GameOptionsTest, BitSetsKeepTheirRanges)
{
    GameOptionsRecord r;
    EXPECT_EQ(r.IsPersonKnown(1325), 1); // always known
    EXPECT_EQ(r.IsPersonKnown(950), 0);
    r.MarkPersonKnown(950);
    EXPECT_EQ(r.Bytes().size(), 352u);
    EXPECT_EQ(r, GameOptionsRecord()); // nothing changed

    EXPECT_EQ(r.IsSpecialPersonUnlocked(1200), 1);
    EXPECT_EQ(r.IsSpecialPersonUnlocked(1151), 0);
    r.UnlockSpecialPerson(1151);
    EXPECT_EQ(r.IsSpecialPersonUnlocked(1151), 1);

    r.MarkScenarioCleared(1);
    EXPECT_EQ(r.IsScenarioCleared(1), 1);
    EXPECT_EQ(r.IsScenarioCleared(2), 0);
    r.MarkScenarioCleared(64);
    EXPECT_EQ(r.IsScenarioCleared(64), 0);

    r.SetBattleScreenSwitch(2, true);
    EXPECT_EQ(r.GetInt(kOptBattleScreenSwitches), 4);
    r.SetBattleScreenSwitch(2, false);
    r.SetBattleScreenSwitch(4, true);
    EXPECT_EQ(r.GetInt(kOptBattleScreenSwitches), 0);
    EXPECT_EQ(r.IsSeenOnce(4), 0);
}

TEST_F(GameOptionsTest, EveryKnownOfficerHasABitOfItsOwn)
{
    // Ids past 607 do not fit the 76 bytes at 76: they must not spill into the fields after it.
    GameOptionsRecord r;
    for (int id = 0; id <= 899; ++id) {
        r.MarkPersonKnown(id);
    }
    for (int id = 0; id <= 899; ++id) {
        EXPECT_EQ(r.IsPersonKnown(id), 1) << id;
    }
    for (int offset = kOptHisakuDeveloped; offset < kOptKnownOfficersHigh; ++offset) {
        EXPECT_EQ(r.GetByte(offset), 0) << offset;
    }
    GameOptionsRecord one;
    one.MarkPersonKnown(899);
    EXPECT_EQ(one.IsPersonKnown(898), 0);
    EXPECT_EQ(one.IsPersonKnown(607), 0);
}

TEST_F(GameOptionsTest, VolumesTakeTheValueAsUnsigned)
{
    GameOptionsRecord r;
    struct Case {
        int in, stored;
    };
    constexpr Case kCases[] = {{40, 40}, {0, 0}, {100, 100}, {250, 100}, {-3, 100}};
    for (const Case& c : kCases) {
        r.SetBgmVolumeSetting(c.in);
        EXPECT_EQ(r.GetBgmVolumeSetting(), c.stored) << c.in;
    }
}

TEST_F(GameOptionsTest, GameEndMarksAWonNumberedScenarioAndSavesIt)
{
    GetGameData()->HeaderBlock()[0] = 8;
    RequestGameEnd(0, 12);
    EXPECT_EQ(GetGame()->GetLeaveRequest(), kLeaveGameEnd);
    EXPECT_EQ(GetGame()->GetEndPerson(), 12);
    EXPECT_EQ(GetGameOptions().IsScenarioCleared(8), 0);
    EXPECT_FALSE(std::filesystem::exists(SavePath("sdata.qvu")));

    GetGameData()->HeaderBlock()[0] = 3;
    RequestGameEnd(1, 12); // lost: nothing
    EXPECT_EQ(GetGameOptions().IsScenarioCleared(3), 0);
    RequestGameEnd(0, 12);
    EXPECT_EQ(GetGameOptions().IsScenarioCleared(3), 1);
    const std::vector<uint8_t> file = ReadBytes(SavePath("sdata.qvu"));
    ASSERT_EQ(file.size(), size_t(kSystemDataBytes));
    EXPECT_EQ(file[16 + kOptClearedScenarios], 1u << 3);
}

TEST_F(GameOptionsTest, FreshStartWritesTheSettingsItLacks)
{
    static std::vector<std::pair<std::string, uint32_t>> s_written;
    s_written.clear();
    InstallGameSettingsStore([](const char*, uint32_t*) { return false; },
                             [](const char* name, uint32_t v) { s_written.emplace_back(name, v); });
    GetGameOptions().SetDifficultySetting(2);
    InitGame();
    EXPECT_EQ(GetGameOptions().GetDifficultySetting(), 0);
    EXPECT_EQ(GetGame()->GetSoundSwitch(), 1);
    ASSERT_FALSE(s_written.empty());
    EXPECT_EQ(s_written[0], std::make_pair(std::string("SoundMode"), 0u));
    EXPECT_TRUE(std::filesystem::exists(SavePath("sdata.qvu"))); // created with the defaults

    InstallGameSettingsStore(
        [](const char* name, uint32_t* v) {
            *v = 1;
            return std::string(name) == "SoundMode" || std::string(name) == "MovieMode";
        },
        nullptr);
    InitGame();
    EXPECT_EQ(GetGame()->GetSoundSwitch(), 0);
    EXPECT_EQ(IsMovieEnabled(), 0);
    InstallGameSettingsStore(nullptr, nullptr);
}

} // namespace

namespace {

TEST_F(GameOptionsTest, SpecialOfficersExistOnlyOnceUnlocked)
{
    InstallGameHooks();
    MakePerson(1151, "S", kStatusFree);
    EXPECT_FALSE(GetPerson(1151)->IsValid());
    GetGameOptions().UnlockSpecialPerson(1151);
    EXPECT_TRUE(GetPerson(1151)->IsValid());
}

} // namespace
