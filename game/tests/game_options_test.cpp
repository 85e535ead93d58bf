/*
 * Checks the option record in two ways: through its accessors, and as raw bytes at literal
 * offsets, because the same bytes are written into the system data file. The record tests build a
 * local record, set fields and compare it whole with an expected one, so a write outside the
 * intended field fails as well. The later tests work on the shared options of the running game:
 * ending a game, initialising it, and unlocking an officer. Those depend on the save folder, the
 * registry settings and the world data that the fixture provides.
 */
#include <algorithm>
#include <array>

#include "game/game.h"
#include "game/game_ports.h"
#include "game/system_data.h"
#include "game/tests/game_fixture.h"
#include "platform/registry_settings.h"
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
    // Fields are listed by named offset where the tests have a constant for them and by number
    // otherwise. The volumes are checked apart below, since they are single bytes and GetInt would
    // read several of them at once.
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
    // This second call runs on a record that already holds values, so it shows that the reset
    // skips these three fields instead of clearing them.
    SetDefaultOptions(r);
    EXPECT_EQ(r.GetInt(kOptReserved52), 7);
    EXPECT_EQ(r.GetInt(kOptReserved284), 9);
    EXPECT_STREQ(r.GetSavedCitizenId(), "ABCDEFGHIJKLMNOP");
}

// The record is a file format: every field is checked at its literal byte offset, so a shifted
// field shows even when the accessors agree with each other.
TEST_F(GameOptionsTest, DefaultsFillTheRecordByteForByte)
{
    GameOptionsRecord r;
    // The filler tells a byte that was written as 0 from one that was never touched. On a zeroed
    // record the two would look alike.
    std::fill(r.Bytes().begin(), r.Bytes().end(), uint8_t(0xAA));
    SetDefaultOptions(r);
    // Starting from zero means that each byte not named below must really be written as 0 by the
    // defaults.
    std::array<uint8_t, kGameOptionsBytes> expected{};
    std::fill(expected.begin(), expected.begin() + 20, uint8_t(0xAA)); // citizen ID (and its padding)
    std::fill(expected.begin() + 52, expected.begin() + 56, uint8_t(0xAA));
    std::fill(expected.begin() + 284, expected.begin() + 288, uint8_t(0xAA));
    // These are four-byte integers holding 1. Stored low byte first, offset 24 gives 1, 0, 0, 0,
    // so one byte changes and the next three stay 0 in the expectation.
    for (int offset : {24, 40, 44, 48, 200, 276, 280, 304}) {
        expected[size_t(offset)] = 1;
    }
    // Three volumes of one byte each; byte 59 after them must come out as 0.
    expected[56] = expected[57] = expected[58] = 100;
    for (int i = 0; i < kGameOptionsBytes; ++i) {
        EXPECT_EQ(r.Bytes()[size_t(i)], expected[size_t(i)]) << "offset " << i;
    }
}

TEST_F(GameOptionsTest, AccessorsWriteAtTheStoredOffsets)
{
    struct IntField {
        int offset;
        void (GameOptionsRecord::*set)(int);
    };
    const IntField kInts[] = {
        {20, &GameOptionsRecord::SetBattleSpeedSetting},
        {24, &GameOptionsRecord::SetScrollSpeedSetting},
        {28, &GameOptionsRecord::SetMessageSpeedSetting},
        {184, &GameOptionsRecord::SetAdvisorSetting},
        {192, &GameOptionsRecord::SetDifficultySetting},
        {196, &GameOptionsRecord::SetLifespanSetting},
        {200, &GameOptionsRecord::SetBattleDeathSetting},
        {204, &GameOptionsRecord::SetFemaleOfficerSetting},
        {224, &GameOptionsRecord::SetAppearingCitiesSetting},
        {228, &GameOptionsRecord::SetHistoricalEventsSetting},
        {232, &GameOptionsRecord::SetGoldIncomeSetting},
        {236, &GameOptionsRecord::SetFoodIncomeSetting},
        {240, &GameOptionsRecord::SetRecruitSetting},
        {244, &GameOptionsRecord::SetOtherBattlesSetting},
        {248, &GameOptionsRecord::SetPauseWhileSelectingSetting},
        {304, &GameOptionsRecord::SetCouncilViewSetting},
        {308, &GameOptionsRecord::SetBestAchievementTotal},
    };
    for (const IntField& f : kInts) {
        // A fresh record for each setter lets the comparison cover the whole record, so a setter
        // that also touches a neighbouring field fails here.
        GameOptionsRecord r;
        (r.*f.set)(0x01020304);
        GameOptionsRecord expected;
        // The four bytes of 0x01020304 all differ, so byte order and width are both tested: offset
        // 20 must hold 4, 3, 2, 1 in bytes 20 to 23.
        expected.Bytes()[size_t(f.offset)] = 4;
        expected.Bytes()[size_t(f.offset + 1)] = 3;
        expected.Bytes()[size_t(f.offset + 2)] = 2;
        expected.Bytes()[size_t(f.offset + 3)] = 1;
        EXPECT_EQ(r, expected) << "offset " << f.offset;
    }

    // Single bytes and bits: (what is set, byte offset, byte value).
    struct ByteField {
        void (*set)(GameOptionsRecord&);
        int offset;
        uint8_t value;
    };
    // Bit sets put index n in byte n / 8, bit n % 8 of their field. Scenario 11 lands in byte 64 +
    // 1 with bit 3, which is 0x08; officer 607 lands in byte 76 + 75 with bit 7, which is 0x80.
    // The highest indices are used to pin the end of a field.
    const ByteField kBytes[] = {
        {[](GameOptionsRecord& r) { r.SetBgmVolumeSetting(41); }, 56, 41},
        {[](GameOptionsRecord& r) { r.SetSeVolumeSetting(42); }, 57, 42},
        {[](GameOptionsRecord& r) { r.SetVoiceVolumeSetting(43); }, 58, 43},
        {[](GameOptionsRecord& r) { r.MarkScenarioCleared(11); }, 65, 0x08},
        {[](GameOptionsRecord& r) { r.MarkScenarioCleared(63); }, 71, 0x80},
        {[](GameOptionsRecord& r) { r.UnlockSpecialPerson(1159); }, 73, 0x02},
        {[](GameOptionsRecord& r) { r.MarkPersonKnown(0); }, 76, 0x01},
        {[](GameOptionsRecord& r) { r.MarkPersonKnown(607); }, 151, 0x80},
        {[](GameOptionsRecord& r) { r.MarkHisakuDeveloped(19); }, 154, 0x08},
        {[](GameOptionsRecord& r) { r.SetBestAchievementValue(19, 77); }, 175, 77},
        {[](GameOptionsRecord& r) { r.UnlockBonusScenario(); }, 188, 1},
        {[](GameOptionsRecord& r) { r.SetBattleScreenSwitch(3, true); }, 252, 0x08},
        {[](GameOptionsRecord& r) { r.MarkSeenOnce(3); }, 272, 1},
        {[](GameOptionsRecord& r) { r.SetDeckEditFlag(63); }, 295, 0x80},
        {[](GameOptionsRecord& r) { r.SetTieInBonusFlag(31, true); }, 299, 0x80},
        {[](GameOptionsRecord& r) { r.MarkListNoticeShown(); }, 300, 1},
    };
    for (const ByteField& f : kBytes) {
        GameOptionsRecord r;
        f.set(r);
        GameOptionsRecord expected;
        expected.Bytes()[size_t(f.offset)] = f.value;
        EXPECT_EQ(r, expected) << "offset " << f.offset;
    }
}

TEST_F(GameOptionsTest, BitSetsKeepTheirRanges)
{
    GameOptionsRecord r;
    EXPECT_EQ(r.IsPersonKnown(1325), 1); // always known
    EXPECT_EQ(r.IsPersonKnown(950), 0);
    // Id 950 has no bit of its own. Marking it must be ignored, not written to whatever byte the
    // arithmetic would reach.
    r.MarkPersonKnown(950);
    EXPECT_EQ(r.Bytes().size(), 352u);
    EXPECT_EQ(r, GameOptionsRecord()); // nothing changed

    // Nothing was unlocked yet, so an id that needs no unlocking reads as 1, while 1151 starts out
    // locked.
    EXPECT_EQ(r.IsSpecialPersonUnlocked(1200), 1);
    EXPECT_EQ(r.IsSpecialPersonUnlocked(1151), 0);
    r.UnlockSpecialPerson(1151);
    EXPECT_EQ(r.IsSpecialPersonUnlocked(1151), 1);

    r.MarkScenarioCleared(1);
    EXPECT_EQ(r.IsScenarioCleared(1), 1);
    EXPECT_EQ(r.IsScenarioCleared(2), 0);
    // Scenario 64 would be bit 0 of byte 72, just past the eight bytes of this set, so the call
    // must do nothing.
    r.MarkScenarioCleared(64);
    EXPECT_EQ(r.IsScenarioCleared(64), 0);

    r.SetBattleScreenSwitch(2, true);
    EXPECT_EQ(r.GetInt(kOptBattleScreenSwitches), 4);
    r.SetBattleScreenSwitch(2, false);
    // With switch 2 cleared again, the 0 expected below shows that switch 4 left no bit behind.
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
    // The bytes between the two parts of the officer set belong to other fields, and after 900
    // marks they must still be 0.
    for (int offset = kOptHisakuDeveloped; offset < kOptKnownOfficersHigh; ++offset) {
        EXPECT_EQ(r.GetByte(offset), 0) << offset;
    }
    // Reading back a full set can't show two ids sharing a bit. A single mark can: neither the
    // neighbour 898 nor 607, the last id of the first part, may answer to 899.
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
    // Taken as unsigned, -3 becomes a huge number and is cut to the cap of 100 like 250, not
    // raised to 0.
    constexpr Case kCases[] = {{40, 40}, {0, 0}, {100, 100}, {250, 100}, {-3, 100}};
    for (const Case& c : kCases) {
        r.SetBgmVolumeSetting(c.in);
        EXPECT_EQ(r.GetBgmVolumeSetting(), c.stored) << c.in;
    }
}

TEST_F(GameOptionsTest, GameEndMarksAWonNumberedScenarioAndSavesIt)
{
    // Scenario 8 is won but not recorded. The leave request and the end person are set all the
    // same, and no system data file is written.
    GetGameData()->HeaderBlock()[0] = 8;
    RequestGameEnd(0, 12);
    EXPECT_EQ(GetGame()->GetLeaveRequest(), kLeaveGameEnd);
    EXPECT_EQ(GetGame()->GetEndPerson(), 12);
    EXPECT_EQ(GetGameOptions().IsScenarioCleared(8), 0);
    EXPECT_FALSE(std::filesystem::exists(SavePath("sdata.qvu")));

    // Scenario 3 is one that can be recorded, so from here the result code alone decides: 1 leaves
    // the bit clear, 0 sets it and saves.
    GetGameData()->HeaderBlock()[0] = 3;
    RequestGameEnd(1, 12); // lost: nothing
    EXPECT_EQ(GetGameOptions().IsScenarioCleared(3), 0);
    RequestGameEnd(0, 12);
    EXPECT_EQ(GetGameOptions().IsScenarioCleared(3), 1);
    const std::vector<uint8_t> file = ReadBytes(SavePath("sdata.qvu"));
    ASSERT_EQ(file.size(), size_t(kSystemDataBytes));
    // The option record starts 16 bytes into the file, and scenario 3 is bit 3 of the first
    // cleared byte, value 8.
    EXPECT_EQ(file[16 + kOptClearedScenarios], 1u << 3);
}

TEST_F(GameOptionsTest, FreshStartWritesTheSettingsItLacks)
{
    // A value other than the default, so the 0 read after InitGame proves that the options were
    // reset.
    GetGameOptions().SetDifficultySetting(2);
    InitGame();
    EXPECT_EQ(GetGameOptions().GetDifficultySetting(), 0);
    EXPECT_EQ(GetGame()->GetSoundSwitch(), 1);
    // Preset to 7 so that the 0 below has to come from the registry.
    uint32_t written = 7;
    ASSERT_EQ(GetRegistryDword("SoundMode", &written), 1) << "the missing setting is written";
    EXPECT_EQ(written, 0u);
    EXPECT_TRUE(std::filesystem::exists(SavePath("sdata.qvu"))); // created with the defaults

    // Both settings count the other way round from the game's switches: 1 stored means off.
    // InitGame has to run again because it is what carries the stored values into the game.
    SetRegistryDword("SoundMode", 1);
    SetRegistryDword("MovieMode", 1);
    InitGame();
    EXPECT_EQ(GetGame()->GetSoundSwitch(), 0);
    EXPECT_EQ(IsMovieEnabled(), 0);
}

} // namespace

namespace {

TEST_F(GameOptionsTest, SpecialOfficersExistOnlyOnceUnlocked)
{
    InstallGameWorldHooks();
    MakePerson(1151, "S", kStatusFree);
    EXPECT_FALSE(GetPerson(1151)->IsValid());
    // Nothing but the option bit changes between the two checks, so validity follows the unlock at
    // once, with no rebuilding of the person.
    GetGameOptions().UnlockSpecialPerson(1151);
    EXPECT_TRUE(GetPerson(1151)->IsValid());
}

} // namespace
