#include "sound/sound_manager.h"

#include <algorithm>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "host/audio_device.h"
#include "host/clock.h"
#include "host/headless/headless.h"
#include "host/thread.h"
#include "sound/hisaku_gate_window.h"
#include "sound/movie_player.h"
#include "sound/person_voice.h"
#include "sound/sound_front.h"
#include "sound/tests/heard_sounds.h"
#include "sound/tests/sound_fixtures.h"
#include "ui/message/message_interpreter.h"
#include "world/person.h"
#include "world/person_tables.h"

namespace {

// The manager over the default data set (build/data), on the loopback device.
class SoundManagerTest : public ::testing::Test {
protected:
    soundtest::EngineSystem m_system; // the music streams from its files through the engine's files

    void SetUp() override
    {
        SetSoundDataFolder(QV_DATA_DIR); // the default data set: `make data` first
        ShutdownSoundManager();
        ASSERT_NE(InitSoundManager(), nullptr);
    }
    void TearDown() override
    {
        ShutdownSoundManager();
        SetSoundDataFolder(nullptr);
    }
    // Frame steps over `ms` of virtual time, rendering the mix as the device would play it.
    soundtest::Mix Frames(uint32_t ms)
    {
        soundtest::Mix mix;
        const int frames = int(host::audio::kMixRate / 100);
        for (uint32_t t = 0; t < ms; t += 10) {
            UpdateSound();
            if (GetSoundManager() != nullptr && GetSoundManager()->IsDeviceReady()) {
                GetSoundManager()->GetDevice().WaitStreamCommands(2000); // the cores run on their own threads
            }
            const size_t at = mix.frames.size();
            mix.frames.resize(at + size_t(frames) * 2);
            host::audio::RenderMix(mix.frames.data() + at, frames);
            host::headless::AdvanceClock(10);
        }
        return mix;
    }
};

TEST_F(SoundManagerTest, BankCuesTakeSixChannelsInTurn)
{
    const int expected[] = {0, 1, 2, 3, 4, 5, 0};
    for (int channel : expected) {
        EXPECT_EQ(PlaySoundById(1), channel);
        Frames(10);
    }
    EXPECT_TRUE(IsSoundChannelPlaying(0));
    EXPECT_EQ(PlaySoundById(-1), -1);
    EXPECT_EQ(PlaySoundById(3273), -1);
    const soundtest::Mix mix = Frames(60);
    EXPECT_GT(soundtest::Rms(mix, 2, 0, 60), 0.01);
}

// The other folders' tests read what was played from the effect channels: every cue of the default
// data set must play, and the channels give the last six back oldest first.
TEST_F(SoundManagerTest, EveryBankCuePlaysAndTheChannelsGiveTheLastSixBackInOrder)
{
    for (int id = 0; id < kBankCueCount; ++id) {
        EXPECT_GE(PlaySoundById(id), 0) << id;
        StopAllSoundChannels(0);
        Frames(10);
    }
    CHeardSounds heard(QV_DATA_DIR);
    ASSERT_TRUE(heard.IsReady());
    EXPECT_TRUE(heard.Cues().empty());
    for (const int id : {3, 1, 3}) {
        PlaySoundById(id);
    }
    EXPECT_EQ(heard.Cues(), (std::vector<int>{3, 1, 3}));
    ScriptedUi().PlaySoundById(2); // the framework's sound, through the port's double
    EXPECT_EQ(heard.Cues(), (std::vector<int>{3, 1, 3, 2}));
    for (const int id : {5, 6, 7}) {
        PlaySoundById(id);
    }
    EXPECT_EQ(heard.Cues(), (std::vector<int>{1, 3, 2, 5, 6, 7})) << "the first of seven is gone";
    heard.Clear();
    EXPECT_TRUE(heard.Cues().empty());
    EXPECT_FALSE(CHeardSounds::WasPlayed(1));
}

TEST_F(SoundManagerTest, MissingFilesFailTheirSoundsAndLeaveTheCursors)
{
    ShutdownSoundManager();
    SetSoundDataFolder("/nonexistent");
    ASSERT_NE(InitSoundManager(), nullptr); // the banks fail to load; the game goes on
    EXPECT_EQ(PlaySoundById(1), -1);
    EXPECT_EQ(PlaySoundById(200), -1);
    SetSoundDataFolder(QV_DATA_DIR);
    EXPECT_EQ(PlaySoundById(1), 0); // the bank is loaded on its first use, on the first channel
    EXPECT_EQ(PlaySoundById(200), 10);
}

TEST_F(SoundManagerTest, VoiceLinesCutTheLineBeforeInTheirGroupOnly)
{
    EXPECT_EQ(PlaySoundById(1496), 10);
    Frames(50);
    EXPECT_EQ(PlaySoundById(920), 12); // a report line: the other group
    Frames(50);
    EXPECT_TRUE(IsSoundChannelPlaying(10));
    EXPECT_EQ(PlaySoundById(1497), 11);
    Frames(20);
    EXPECT_FALSE(IsSoundChannelPlaying(10)); // fading out over 300 ms
    EXPECT_TRUE(IsSoundChannelPlaying(11));
    EXPECT_TRUE(IsSoundChannelPlaying(12));
    EXPECT_TRUE(IsVoicePlaying());
    EXPECT_EQ(PlaySoundById(1498), 10);
}

TEST_F(SoundManagerTest, ANewVoiceFileOnAChannelLeavesTheOldLineItsBytes)
{
    ASSERT_TRUE(PlaySoundOnChannel(200, 6));
    Frames(100);
    ASSERT_TRUE(PlaySoundOnChannel(201, 6)); // the first line goes on, on its own stream
    EXPECT_EQ(GetSoundManager()->GetChannelSoundId(6), 201);
    const soundtest::Mix mix = Frames(300);
    EXPECT_GT(soundtest::Rms(mix, 2, 0, 300), 0.005);
    Frames(1000);
    EXPECT_FALSE(IsSoundChannelPlaying(6)); // both lines played out
}

TEST_F(SoundManagerTest, VolumesAreStoredPerChannelAndOutputOffMutes)
{
    EXPECT_TRUE(SetSeVolume(50));
    EXPECT_TRUE(SetVoiceVolume(80));
    EXPECT_EQ(GetSoundChannelVolume(0), 50);
    EXPECT_EQ(GetSoundChannelVolume(11), 80);
    EXPECT_EQ(GetSoundChannelVolume(66), 0);
    GetSoundManager()->SetOutputEnabled(false);
    EXPECT_EQ(PlaySoundById(1), -1); // no channel starts
    EXPECT_EQ(GetSoundChannelVolume(0), 50);
    GetSoundManager()->SetOutputEnabled(true);
    EXPECT_GE(PlaySoundById(1), 0);
}

TEST_F(SoundManagerTest, PositionalCuesNeedTheAudibleRadius)
{
    CSoundManager* m = GetSoundManager();
    EXPECT_FALSE(SetSoundListenerPosition(0, 0, 0)); // the distance factor is 0 until the battle sets it
    ASSERT_TRUE(m->SetListenerDistanceFactor(1.0f));
    ASSERT_TRUE(SetSoundListenerPosition(0, 0, 0));
    SetSoundAudibleRadius(1000.0f);
    EXPECT_TRUE(PlayPositionalSound(20, 128, 100.0f, 0.0f, 0.0f));
    Frames(20);
    EXPECT_TRUE(IsSoundChannelPlaying(20));
    EXPECT_FALSE(PlayPositionalSound(20, 128, 100.0f, 0.0f, 0.0f));  // already playing this id
    EXPECT_FALSE(PlayPositionalSound(21, 129, 5000.0f, 0.0f, 0.0f)); // beyond the radius
    Frames(20);
    EXPECT_FALSE(IsSoundChannelPlaying(21));
    EXPECT_TRUE(StopBattleSoundChannels());
}

TEST_F(SoundManagerTest, TitleMusicPlaysAndATrackChangeWaitsForTheFadeOut)
{
    EXPECT_EQ(PlayBgm(0), -1);
    EXPECT_EQ(PlayBgm(0), 0); // the same track again: nothing
    const soundtest::Mix first = Frames(500);
    EXPECT_GT(soundtest::Rms(first, 2, 200, 500), 0.005);
    EXPECT_TRUE(GetSoundManager()->IsBgmPlaying());
    EXPECT_EQ(PlayBgm(2), 0);
    EXPECT_EQ(GetCurrentBgm(), 2);
    Frames(300);
    EXPECT_TRUE(GetSoundManager()->IsBgmPlaying()); // the old one fading over 1000 ms
    Frames(1200);
    EXPECT_TRUE(GetSoundManager()->IsBgmPlaying()); // the new one
    PlayBgm(50); // no such track: the current one fades out over 2000 ms, nothing follows
    EXPECT_EQ(GetCurrentBgm(), 50);
    Frames(1500);
    EXPECT_TRUE(GetSoundManager()->IsBgmPlaying());
    Frames(800);
    EXPECT_FALSE(GetSoundManager()->IsBgmPlaying());
    EXPECT_TRUE(SetBgmVolume(150, 0));
    EXPECT_EQ(GetCurrentBgmVolume(), 100);
}

TEST_F(SoundManagerTest, AHeldTrackIsSilentUntilLetGoAndANewTrackPlaysUnheld)
{
    EXPECT_FALSE(PauseBgm()); // nothing playing
    PlayBgm(0);
    ASSERT_GT(soundtest::Rms(Frames(500), 2, 200, 500), 0.005);
    EXPECT_TRUE(PauseBgm());
    EXPECT_TRUE(IsBgmPaused());
    EXPECT_FALSE(PauseBgm()); // held already
    EXPECT_LT(soundtest::Rms(Frames(600), 2, 200, 600), 0.001);
    EXPECT_TRUE(GetSoundManager()->IsBgmPlaying());
    EXPECT_TRUE(ResumeBgm());
    EXPECT_FALSE(IsBgmPaused());
    EXPECT_GT(soundtest::Rms(Frames(500), 2, 200, 500), 0.005);
    // A change of track while held: the held one stops at once and the new one sounds.
    EXPECT_TRUE(PauseBgm());
    PlayBgm(2);
    EXPECT_FALSE(IsBgmPaused());
    EXPECT_GT(soundtest::Rms(Frames(1500), 2, 1000, 1500), 0.005);
}

TEST(SoundOffTest, WithoutAManagerEveryCallAnswersItsFailureValue)
{
    ShutdownSoundManager();
    EXPECT_EQ(PlaySoundById(3), kNoSoundChannel); // not channel 0
    EXPECT_EQ(PlayBgm(1), -1);
    EXPECT_EQ(GetCurrentBgm(), -1);
    EXPECT_EQ(GetCurrentBgmVolume(), -10000);
    EXPECT_FALSE(IsSoundChannelPlaying(0));
    EXPECT_FALSE(SetSeVolume(10));
    EXPECT_EQ(GetSoundChannelVolume(0), 0);
    UpdateSound();
}

// Before the effects exist no level is taken, as the level read back answers 0 then.
TEST(SoundOffTest, AChannelLevelBeforeTheEffectsIsRefused)
{
    CSoundManager manager;
    EXPECT_FALSE(manager.SetChannelVolume(3, 50));
    EXPECT_EQ(manager.GetChannelVolume(3), 0);
    EXPECT_FALSE(manager.SetSeVolume(50));
}

TEST(SoundTableTest, IdsResolveToTheirBanksAndFiles)
{
    struct Case {
        int id, bank, cue;
    };
    const Case cases[] = {{0, 0, 1},    {12, 0, 13}, {13, 1, 0},  {103, 3, 0}, {106, 3, 4},
                          {124, 4, 31}, {127, 5, 2}, {128, 6, 4}, {167, 6, 69}};
    for (const Case& c : cases) {
        int bank = -1, cue = -1;
        ASSERT_TRUE(ResolveBankCueId(c.id, &bank, &cue)) << c.id;
        EXPECT_EQ(bank, c.bank) << c.id;
        EXPECT_EQ(cue, c.cue) << c.id;
        EXPECT_LT(cue, GetBankCueLimit(bank));
    }
    int bank, cue;
    EXPECT_FALSE(ResolveBankCueId(168, &bank, &cue));
    EXPECT_STREQ(GetVoiceFilePath(920), "SND\\VOICE\\Battle\\B_RPT_001.v4l");
    EXPECT_STREQ(GetVoiceFilePath(3272), "SND\\VOICE\\Strategy\\S_WR_073.v4l");
    EXPECT_EQ(GetVoiceFilePath(3273), nullptr);
    EXPECT_STREQ(GetBgmTrackPath(37), "SND\\BGM\\Common\\BGM_J03.zvs");
    EXPECT_EQ(GetBgmTrackPath(42), nullptr);
    EXPECT_TRUE(IsInteractiveBgmPath(GetBgmTrackPath(17)));
}

TEST_F(SoundManagerTest, AnInteractiveTrackPlaysItsProgramFromItsStartKey)
{
    // The music engine's threads run on their own; the frames give them real time to do so.
    auto framesWithThreads = [this](uint32_t ms) {
        soundtest::Mix all;
        for (uint32_t t = 0; t < ms; t += 50) {
            const soundtest::Mix part = Frames(50);
            all.frames.insert(all.frames.end(), part.frames.begin(), part.frames.end());
            host::Sleep(20);
        }
        return all;
    };
    ovgl::CSoundATStreamPlayer* player = GetSoundManager()->GetBgmProgramPlayer();
    ASSERT_NE(player, nullptr);
    PlayBgm(17);
    const soundtest::Mix mix = framesWithThreads(2500);
    EXPECT_EQ(player->GetMode(), 1); // "ATSP"
    EXPECT_EQ(player->GetBranchKey(), 3);
    EXPECT_GT(soundtest::Rms(mix, 2, 1500, 2500), 0.005);
    SetBgmBranchKey(5);
    EXPECT_EQ(player->GetBranchKey(), 5);

    PlayBgm(33); // a list of entries, starting with key 1
    framesWithThreads(2500);
    EXPECT_EQ(player->GetMode(), 2);
    EXPECT_EQ(player->GetBranchKey(), 1);
    EXPECT_GT(soundtest::Rms(framesWithThreads(500), 2, 0, 500), 0.005);
    FadeOutBgm(300);
    framesWithThreads(1000);
    EXPECT_FALSE(GetSoundManager()->IsBgmPlaying());
}

TEST_F(SoundManagerTest, TheStillSequencePlaysItsSoundsAtTheirTimes)
{
    CHisakuStillSequence sequence(true, false, true);
    sequence.Begin(0);
    sequence.Step(1000, false);
    EXPECT_EQ(GetSoundManager()->GetChannelSoundId(0), -1);
    sequence.Step(1300, false); // the second picture is in: sound 149
    EXPECT_EQ(GetSoundManager()->GetChannelSoundId(0), 149);
    CHisakuStillSequence moved(true, false, true);
    moved.Begin(0);
    moved.Step(100, true);
    moved.Step(900, false);
    EXPECT_EQ(GetSoundManager()->GetChannelSoundId(1), -1) << "a click that moved the fade has no sound";
    CHisakuStillSequence gate(false, false, true);
    gate.Begin(0); // 149 at once, 118 a second later
    EXPECT_EQ(GetSoundManager()->GetChannelSoundId(1), 149);
    gate.Step(999, false);
    EXPECT_EQ(GetSoundManager()->GetChannelSoundId(2), -1);
    gate.Step(1000, false);
    EXPECT_EQ(GetSoundManager()->GetChannelSoundId(2), 118);
}

TEST_F(SoundManagerTest, TacticShoutsKeepOneLinePerOfficerAndKind)
{
    // Kind 0 of voice 984: its "B_SP" lines 1, 2, 4 and 9, then the end of the list.
    EXPECT_EQ(GetTacticShoutId(0, 0, 0), 950);
    EXPECT_EQ(GetTacticShoutId(0, 0, 3), 958);
    EXPECT_EQ(GetTacticShoutId(0, 0, 4), -1);
    EXPECT_EQ(CountTacticShoutLines(0, 0), 4);
    EXPECT_EQ(CountTacticShoutLines(30, 9), 1); // a voice of its own: one line a kind
    for (int type = 0; type < 45; ++type) {
        for (int kind = 0; kind < 10; ++kind) {
            const int id = GetTacticShoutId(type, kind, 0);
            ASSERT_GE(id, 950) << type << "," << kind;
            ASSERT_LE(id, 1160);
        }
    }
    GetPersonTable()->Reset();
    CTacticsElement* tactics = GetTacticsTable();
    ASSERT_TRUE(tactics->SetCount(69));
    tactics->RecordBytes(3)[0] = 3;
    tactics->RecordBytes(3)[137] = 2; // word 34 bits 8-12: kind 2
    tactics->RecordBytes(61)[0] = 61;
    tactics->RecordBytes(61)[137] = 12; // no shouts of kind 12
    CPerson* a = GetPersonTable()->GetPerson(5);
    CPerson* b = GetPersonTable()->GetPerson(6);
    a->SetId(5);
    b->SetId(6);
    a->SetTacticsIndex(3);
    b->SetTacticsIndex(3);
    EXPECT_EQ(PlayPersonTacticShout(nullptr, a), 10); // his own tactic
    const int first = GetSoundManager()->GetChannelSoundId(10);
    EXPECT_EQ(first, GetTacticShoutId(0, 2, 5 % 4));
    EXPECT_EQ(PlayPersonTacticShout(nullptr, a), 11);
    EXPECT_EQ(GetSoundManager()->GetChannelSoundId(11), first); // always the same line of his
    PlayPersonTacticShout(tactics->GetTactics(3), b);
    EXPECT_EQ(GetSoundManager()->GetChannelSoundId(10), GetTacticShoutId(0, 2, 6 % 4));
    EXPECT_EQ(PlayPersonTacticShout(tactics->GetTactics(61), a), 1); // nothing to say, not a failure
    a->SetVoiceType(21);
    PlayPersonTacticShout(tactics->GetTactics(61), a);
    EXPECT_EQ(GetSoundManager()->GetChannelSoundId(11), 963);
    EXPECT_EQ(PlayPersonTacticShout(nullptr, nullptr), -1);
    a->SetTacticsIndex(68);
    ASSERT_TRUE(tactics->SetCount(10)); // his tactic lies past the table
    EXPECT_EQ(PlayPersonTacticShout(nullptr, a), -1);
    GetPersonTable()->Reset();
}

// Sound output off mutes a movie; back on, it returns at the option's level, not at full.
TEST_F(SoundManagerTest, AMovieGetsItsOwnVolumeBackWhenSoundOutputReturns)
{
    ASSERT_TRUE(GetSoundManager()->SetBgmVolume(40, 0));
    MoviePlayParams params;
    params.index = 3; // the ending follows the music volume
    params.count = 1;
    params.width = 320;
    params.height = 180;
    CMoviePlayer player;
    player.SetParams(params);
    ASSERT_TRUE(player.Play());
    auto run = [&](uint32_t ms) {
        soundtest::Mix mix;
        const int frames = int(host::audio::kMixRate / 100);
        for (uint32_t t = 0; t < ms; t += 10) {
            player.GetCallback()->OnFrame();
            const size_t at = mix.frames.size();
            mix.frames.resize(at + size_t(frames) * 2);
            host::audio::RenderMix(mix.frames.data() + at, frames);
            host::headless::AdvanceClock(10);
        }
        return mix;
    };
    const double before = soundtest::Rms(run(600), 2, 200, 600);
    ASSERT_GT(before, 0.001) << "the ending has a sound track";
    GetSoundManager()->SetOutputEnabled(false);
    EXPECT_LT(soundtest::Rms(run(400), 2, 200, 400), before * 0.05);
    GetSoundManager()->SetOutputEnabled(true);
    const double after = soundtest::Rms(run(600), 2, 200, 600);
    EXPECT_NEAR(after / before, 1.0, 0.35) << "the level of the option, as at the start";
}

} // namespace

namespace {

TEST_F(SoundManagerTest, TheSharedLinesPlayByTheirNumberOnAVoiceChannel)
{
    struct Case {
        int (*play)(int);
        int code;
        int first, next; // the line's variants are first..next-1
    };
    const Case cases[] = {
        {&PlayCommonVoiceDN, 0, 1510, 1512},
        {&PlayCommonVoiceDN, 2, 1515, 1518},
        {&PlayCommonVoiceBK, 0, 1496, 1498},
        {&PlayCommonVoiceBK, 6, 1508, 1510},
    };
    for (const Case& c : cases) {
        const int channel = c.play(c.code);
        ASSERT_TRUE(channel == 10 || channel == 11) << c.first;
        const int id = GetSoundManager()->GetChannelSoundId(channel);
        EXPECT_GE(id, c.first);
        EXPECT_LT(id, c.next);
    }
    EXPECT_EQ(PlayCommonVoiceDN(3), -1);
    EXPECT_EQ(PlayCommonVoiceDN(-1), -1);
    EXPECT_EQ(PlayCommonVoiceBK(7), -1);
}

} // namespace

namespace {

TEST_F(SoundManagerTest, TheNarratorSpeaksHisFixedLinesWithoutADraw)
{
    for (int situation = 47; situation <= 53; ++situation) {
        ResetMessageRandomSeed();
        const uint32_t expected = DrawPresentationRandom();
        ResetMessageRandomSeed();
        const int channel = PlayNarratorVoice(situation);
        ASSERT_TRUE(channel == 10 || channel == 11) << situation;
        EXPECT_EQ(GetSoundManager()->GetChannelSoundId(channel), 663 + situation - 47);
        EXPECT_EQ(DrawPresentationRandom(), expected) << "a fixed line draws no variant";
    }
    EXPECT_TRUE(IsVoicePlaying()); // the message window waits for it as for an officer's line
    EXPECT_EQ(PlayNarratorVoice(46), -1);
    EXPECT_EQ(PlayNarratorVoice(54), -1);
    EXPECT_EQ(GetNarratorVoiceId(11), -1);
    // The narrator's lines are recorded in a voice of their own, longer than an officer's.
    const auto size = [](int id) {
        std::string path = std::string(QV_DATA_DIR) + "/" + GetVoiceFilePath(id);
        std::replace(path.begin(), path.end(), '\\', '/');
        return std::filesystem::file_size(path);
    };
    EXPECT_GT(size(663), size(662));
    EXPECT_GT(size(669), size(670));
}

} // namespace
