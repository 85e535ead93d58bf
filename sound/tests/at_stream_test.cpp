#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "host/audio_device.h"
#include "host/bytes.h"
#include "sound/engine/at_stream_engine.h"
#include "sound/engine/at_stream_player.h"
#include "sound/engine/atslw_format.h"
#include "sound/library/ovsl_device.h"
#include "sound/tests/sound_fixtures.h"
#include "tools/sound/sound_writers.h"

namespace {

using ovgl::CSoundATStreamEngine;
using ovgl::CSoundATStreamPlayer;
using soundtest::Rms;
using soundtest::ToneLevel;

constexpr uint32_t kRate = 48000;

// An Ogg Vorbis stream of one tone; a loop start makes it loop there.
std::vector<uint8_t> Tone(double hz, uint32_t ms, int64_t loopStart = -1)
{
    std::vector<std::string> comments;
    if (loopStart >= 0) {
        comments.push_back("LOOP=" + std::to_string(loopStart));
    }
    return qvsound::EncodeVorbis(soundtest::Sine(kRate, hz, ms, 0.4), 1, kRate, comments, 0.5f);
}

// A music file in memory, as the player and the engine read it.
struct Piece : ovgl::CSoundStreamFile {
    std::vector<uint8_t> bytes;
    size_t size() const { return bytes.size(); }
};
using SoundBytes = Piece*;

// A program of two phrases, 440 Hz for key 0 and 880 Hz for key 1, each leading back to a hub
// that chooses by the key: the form of the default battle piece.
std::vector<uint8_t> TwoPhraseProgram(uint32_t phraseMs)
{
    std::vector<qvsound::AtspSegmentSpec> segments(2);
    segments[0].ogg = Tone(440.0, phraseMs);
    segments[1].ogg = Tone(880.0, phraseMs);
    segments[0].length = segments[1].length = int32_t(phraseMs);
    const std::vector<AtspNode> nodes = {
        {0, 2, 1, -1}, // entry
        {0, 2, 2, 4},  // hub: key 0 on to node 2, key 1 through node 4
        {0, 0, 1, -1}, // 440 Hz
        {1, 1, 1, -1}, // 880 Hz
        {1, 2, 3, -1}, // the hub's branch for key 1
    };
    return qvsound::BuildAtsp(nodes, segments, 300);
}

// A list of two entries that do not loop: key 0 a 440 Hz tone, key 1 an 880 Hz one, ms long each.
std::vector<qvsound::AtslEntrySpec> TwoToneList(uint32_t ms)
{
    std::vector<qvsound::AtslEntrySpec> entries(2);
    for (int i = 0; i < 2; ++i) {
        entries[size_t(i)].key = i;
        entries[size_t(i)].ogg = Tone(i == 0 ? 440.0 : 880.0, ms);
        entries[size_t(i)].rate = kRate;
    }
    return entries;
}

// Renders the loopback mix with every pass run by hand: the player's, the engine's and the
// device update, every 10 ms of clock.
class ATStreamTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(m_device.Open(), kOvslOk) << "the loopback device"; }
    void TearDown() override
    {
        if (m_player != nullptr) {
            m_player->Release();
        }
        if (m_engine != nullptr) {
            m_engine->Release();
        }
        m_device.Close();
    }
    void MakePlayer()
    {
        ovgl::ATStreamPlayerParams params;
        params.device = &m_device;
        params.tracks = 2;
        params.ownThreads = false;
        m_player = CSoundATStreamPlayer::Create(params);
        ASSERT_NE(m_player, nullptr);
    }
    void MakeEngine(uint32_t lead = 300)
    {
        ovgl::ATStreamEngineParams params;
        params.device = &m_device;
        params.slots = 2;
        params.leadTime = lead;
        params.ownThread = false;
        m_engine = CSoundATStreamEngine::Create(params);
        ASSERT_NE(m_engine, nullptr);
    }
    // Lives as long as the test: the player and the engine hold only references to its file.
    Piece* Share(std::vector<uint8_t> bytes)
    {
        m_pieces.push_back(std::make_unique<Piece>());
        Piece* piece = m_pieces.back().get();
        piece->bytes = std::move(bytes);
        EXPECT_EQ(piece->OpenMemory(piece->bytes.data(), piece->bytes.size()), kOvslOk);
        return piece;
    }
    soundtest::Mix Run(uint32_t ms)
    {
        soundtest::Mix mix;
        const int frames = int(host::audio::kMixRate / 100);
        for (uint32_t t = 0; t < ms; t += 10) {
            if (m_player != nullptr) {
                m_player->Pass(m_now);
                m_player->GetEngine()->Pass(m_now);
            }
            if (m_engine != nullptr) {
                m_engine->Pass(m_now);
            }
            m_device.Update(0, m_now);
            m_device.WaitStreamCommands(2000);
            const size_t at = mix.frames.size();
            mix.frames.resize(at + size_t(frames) * 2);
            host::audio::RenderMix(mix.frames.data() + at, frames);
            m_now += 10;
        }
        return mix;
    }

    std::vector<std::unique_ptr<Piece>> m_pieces;
    OvslDevice m_device;
    CSoundATStreamPlayer* m_player = nullptr;
    CSoundATStreamEngine* m_engine = nullptr;
    uint32_t m_now = 10000;
};

TEST(AtProgramTest, BadProgramsAreRefusedOnLoad)
{
    const std::vector<uint8_t> good = TwoPhraseProgram(200);
    CAtProgram at;
    ASSERT_TRUE(at.Check(good, good.size()));
    EXPECT_EQ(at.GetNodeCount(), 5);
    EXPECT_EQ(at.GetLeadTime(), 300u);

    struct Case {
        const char* what;
        size_t offset; // a u32 written there
        uint32_t value;
    };
    const uint32_t nodes = host::ReadLE32(good.data() + 32), segments = host::ReadLE32(good.data() + 36);
    const Case cases[] = {
        {"header size above 64", 4, 65},
        {"program size past the file", 40, uint32_t(good.size() + 1)},
        {"node count past the program", 20, 5000},
        {"segment count past the program", 24, 1000},
        {"node table before the header's end", 32, 8},
        {"next node outside the table", nodes + 12 * 2 + 4, 5},
        {"alternative node below -1", nodes + 12 * 1 + 8, 0xFFFFFFFEu},
        {"segment stream past the file", segments + 0, uint32_t(good.size())},
        {"segment size past the file", segments + 4, 0x7FFFFFFFu},
        {"negative segment offset", segments + 16, 0x80000000u},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = good;
        host::WriteLE32(bad.data() + c.offset, c.value);
        EXPECT_FALSE(at.Check(bad, bad.size())) << c.what;
    }
    EXPECT_FALSE(at.Check(std::span<const uint8_t>(good.data(), 40), good.size())) << "cut header";
    EXPECT_EQ(CAtProgram::Sniff(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>("OggS"), 4)),
              AtProgramKind::Plain);

    std::vector<qvsound::AtslEntrySpec> entries(1);
    entries[0].ogg = Tone(440.0, 100);
    entries[0].transitions.push_back({1, {AtslRule()}}); // to an entry that does not exist
    const std::vector<uint8_t> list = qvsound::BuildAtsl(entries, 0);
    EXPECT_FALSE(at.Check(list, list.size()));
    entries[0].transitions[0].target = 0;
    const std::vector<uint8_t> fixed = qvsound::BuildAtsl(entries, 0);
    EXPECT_TRUE(at.Check(fixed, fixed.size()));
    EXPECT_EQ(at.GetLeadTime(), 1000u); // 0 means the default
}

TEST(AtProgramTest, SuccessorsFollowTheBranchKeyThroughBranchNodes)
{
    const std::vector<uint8_t> program = TwoPhraseProgram(200);
    CAtProgram at;
    ASSERT_TRUE(at.Check(program, program.size()));
    struct Case {
        int from, key, successor;
    };
    const Case cases[] = {
        {0, 0, 2},                       // entry -> hub -> 440 Hz
        {0, 1, 3},                       // entry -> hub -> its branch for key 1 -> 880 Hz
        {2, 0, 2},                       // a phrase repeats through the hub
        {2, 1, 3}, {3, 0, 2}, {3, 7, 2}, // a key nobody has: the hub goes straight on
    };
    for (const Case& c : cases) {
        EXPECT_EQ(at.FindSuccessor(c.from, uint16_t(c.key)), c.successor) << c.from << " key " << c.key;
    }
    // Branch nodes that lead only to each other end the search.
    std::vector<qvsound::AtspSegmentSpec> segments(1);
    segments[0].ogg = Tone(440.0, 100);
    const std::vector<uint8_t> loop = qvsound::BuildAtsp({{0, 1, 1, -1}, {0, 1, 2, -1}, {0, 1, 1, -1}}, segments, 0);
    ASSERT_TRUE(at.Check(loop, loop.size()));
    EXPECT_EQ(at.FindSuccessor(0, 0), -1);
}

TEST_F(ATStreamTest, TwoSegmentsPlayBackToBackWithoutAGap)
{
    MakeEngine();
    const SoundBytes a = Share(Tone(440.0, 600)), b = Share(Tone(880.0, 600));
    const uint32_t first = m_engine->QueueSegment(a, 0, a->size(), 0, 600, kStreamUseVolume, 1);
    const uint32_t second = m_engine->QueueSegment(b, 0, b->size(), 0, 600, kStreamUseVolume, 2);
    ASSERT_NE(first, 0u);
    ASSERT_NE(second, 0u);
    EXPECT_NE(first, second);
    EXPECT_FALSE(m_engine->HasFreeNode()); // two slots, two nodes
    EXPECT_EQ(m_engine->QueueSegment(a, 0, a->size(), 0, 600, 0, 3), 0u);
    EXPECT_EQ(m_engine->QueueSegment(a, a->size(), 1, 0, 600, 0, 3), 0u); // a part outside the file

    const soundtest::Mix mix = Run(1500);
    EXPECT_GT(ToneLevel(mix, 440.0, 100, 400), 0.1);
    EXPECT_LT(ToneLevel(mix, 880.0, 100, 400), 0.02); // prepared paused, silent
    EXPECT_GT(ToneLevel(mix, 880.0, 750, 1050), 0.1);
    EXPECT_LT(ToneLevel(mix, 440.0, 750, 1050), 0.02);
    // No hole where one ends and the next begins: every 10 ms block sounds.
    uint32_t start = 0;
    for (uint32_t t = 0; t < 300; t += 10) {
        if (Rms(mix, 0, t, t + 10) > 0.01) {
            start = t;
            break;
        }
    }
    for (uint32_t t = start; t < start + 1150; t += 10) {
        ASSERT_GT(Rms(mix, 0, t, t + 10), 0.01) << "at " << t << " ms";
    }
    EXPECT_TRUE(m_engine->IsQueueEmpty());
    EXPECT_EQ(m_engine->GetSegmentPosition(first), -1);
}

TEST_F(ATStreamTest, ARemovedSegmentFadesOutAndKeepsItsSlotUntilItHasEnded)
{
    MakeEngine();
    const SoundBytes a = Share(Tone(440.0, 3000));
    const uint32_t id = m_engine->QueueSegment(a, 0, a->size(), 0, 3000, kStreamUseVolume, 1);
    const soundtest::Mix before = Run(300);
    EXPECT_GT(ToneLevel(before, 440.0, 150, 300), 0.1);
    EXPECT_GT(m_engine->GetSegmentPosition(id), 100);
    ASSERT_TRUE(m_engine->RemoveSegment(id, 500));
    EXPECT_FALSE(m_engine->IsSegmentQueued(id));
    const soundtest::Mix fade = Run(800);
    EXPECT_GT(ToneLevel(fade, 440.0, 50, 150), 0.05); // still sounding while it fades
    EXPECT_LT(ToneLevel(fade, 440.0, 650, 800), 0.01);
    // Both slots free again: two new segments can be queued and prepared.
    EXPECT_NE(m_engine->QueueSegment(a, 0, a->size(), 0, 3000, 0, 2), 0u);
    EXPECT_NE(m_engine->QueueSegment(a, 0, a->size(), 0, 3000, 0, 3), 0u);
}

TEST_F(ATStreamTest, APieceFollowsTheBranchKeyAtItsNextPhrase)
{
    MakePlayer();
    const SoundBytes program = Share(TwoPhraseProgram(800));
    OvslStreamPlayParams params;
    params.flags = kStreamUseVolume;
    ASSERT_TRUE(m_player->Start(params, 0, program));
    EXPECT_EQ(m_player->GetState(), 3u); // taken at the next pass
    const soundtest::Mix first = Run(1000);
    EXPECT_EQ(m_player->GetMode(), 1);
    EXPECT_GT(ToneLevel(first, 440.0, 200, 700), 0.1);
    EXPECT_LT(ToneLevel(first, 880.0, 200, 700), 0.02);
    // The second phrase is already prepared: the new key takes effect after it.
    m_player->SetBranchKey(1);
    const soundtest::Mix later = Run(2400);
    EXPECT_GT(ToneLevel(later, 880.0, 1500, 2200), 0.1);
    EXPECT_LT(ToneLevel(later, 440.0, 1500, 2200), 0.02);
    EXPECT_NE(m_player->GetState() & 3u, 0u);

    // Stop at once: every segment stops together.
    ASSERT_TRUE(m_player->Stop(0));
    const soundtest::Mix stopped = Run(300);
    EXPECT_LT(Rms(stopped, 2, 100, 300), 0.001);
    EXPECT_EQ(m_player->GetState(), 0u);
    EXPECT_FALSE(m_player->Stop(30001)); // times above 30 s are refused
}

TEST_F(ATStreamTest, AKeyChangedBeforeTheNextPhraseIsPreparedReplacesIt)
{
    MakePlayer();
    // A long lead of the program would prepare at once; the player's default lead is 300 ms here.
    const SoundBytes program = Share(TwoPhraseProgram(1500));
    OvslStreamPlayParams params;
    ASSERT_TRUE(m_player->Start(params, 0, program));
    Run(200); // the second phrase is queued, not yet prepared
    m_player->SetBranchKey(1);
    const soundtest::Mix mix = Run(2600);
    EXPECT_GT(ToneLevel(mix, 440.0, 300, 1000), 0.1);
    EXPECT_GT(ToneLevel(mix, 880.0, 1600, 2400), 0.1) << "the queued 440 Hz phrase was replaced";
    EXPECT_LT(ToneLevel(mix, 440.0, 1600, 2400), 0.02);
}

TEST_F(ATStreamTest, AStopWithAFadeFadesTheWholePiece)
{
    MakePlayer();
    const SoundBytes program = Share(TwoPhraseProgram(800));
    OvslStreamPlayParams params;
    ASSERT_TRUE(m_player->Start(params, 0, program));
    const soundtest::Mix before = Run(500);
    const double level = ToneLevel(before, 440.0, 300, 500);
    ASSERT_GT(level, 0.1);
    ASSERT_TRUE(m_player->Stop(1000));
    const soundtest::Mix fade = Run(1400);
    const double mid = std::max(ToneLevel(fade, 440.0, 450, 550), ToneLevel(fade, 880.0, 450, 550));
    EXPECT_NEAR(mid / level, 0.5, 0.15);
    EXPECT_LT(Rms(fade, 2, 1200, 1400), 0.001);
    EXPECT_EQ(m_player->GetState(), 0u);
}

// A program's fade-in counts from its first sounding stream, not from the player's first pass: an
// engine that is slow to prepare the first phrase still lets the piece fade in whole.
TEST_F(ATStreamTest, AProgramsFadeInCountsFromItsFirstSound)
{
    MakePlayer();
    OvslStreamPlayParams params;
    params.fadeInMs = 600;
    ASSERT_TRUE(m_player->Start(params, 0, Share(TwoPhraseProgram(800))));
    for (int i = 0; i < 40; ++i) { // 400 ms of the player's passes; the engine prepares nothing
        m_player->Pass(m_now);
        m_now += 10;
    }
    const soundtest::Mix mix = Run(1000);
    const double full = ToneLevel(mix, 440.0, 800, 1000);
    ASSERT_GT(full, 0.1);
    EXPECT_LT(ToneLevel(mix, 440.0, 0, 100) / full, 0.3) << "the fade starts from silence";
    EXPECT_NEAR(ToneLevel(mix, 440.0, 250, 350) / full, 0.5, 0.2) << "half way at about 300 ms";
}

TEST_F(ATStreamTest, AHeldPieceFallsSilentAndGoesOnWhereItStood)
{
    MakePlayer();
    const SoundBytes program = Share(TwoPhraseProgram(800));
    OvslStreamPlayParams params;
    ASSERT_TRUE(m_player->Start(params, 0, program));
    const soundtest::Mix before = Run(400);
    ASSERT_GT(ToneLevel(before, 440.0, 200, 400), 0.1);
    ASSERT_TRUE(m_player->Pause(0));
    m_player->SetBranchKey(1); // the next phrase is 880 Hz once the piece moves on
    const soundtest::Mix held = Run(2000);
    EXPECT_LT(Rms(held, 2, 100, 2000), 0.001);
    EXPECT_NE(m_player->GetState() & kStreamPaused, 0u);
    ASSERT_TRUE(m_player->Resume(0));
    // The rest of the first phrase (about 400 ms of 440 Hz) sounds before the piece moves on:
    // the two seconds held did not run the piece on.
    const soundtest::Mix after = Run(1400);
    EXPECT_GT(ToneLevel(after, 440.0, 50, 250), 0.1);
    EXPECT_GT(ToneLevel(after, 880.0, 900, 1300), 0.1);
    EXPECT_FALSE(m_player->Pause(30001));
}

TEST_F(ATStreamTest, AListEntryLoopsUntilATransitionTakesItsTarget)
{
    MakePlayer();
    std::vector<qvsound::AtslEntrySpec> entries(2);
    const uint32_t frames = kRate; // 1 s each, looping from 0.25 s
    for (int i = 0; i < 2; ++i) {
        entries[size_t(i)].key = i;
        entries[size_t(i)].ogg = Tone(i == 0 ? 440.0 : 880.0, 1000, frames / 4);
        entries[size_t(i)].rate = kRate;
        entries[size_t(i)].loopStart = frames / 4;
        entries[size_t(i)].loopLength = frames - frames / 4;
    }
    AtslRule window;
    window.flags = kAtRuleWindow | kAtRuleFadeMode2;
    window.a = 0;
    window.b = 1000;
    window.d = 400; // the current entry fades over 400 ms, the target comes in at once
    entries[0].transitions.push_back({1, {window}});
    const SoundBytes list = Share(qvsound::BuildAtsl(entries, 200));
    OvslStreamPlayParams params;
    ASSERT_TRUE(m_player->Start(params, 0, list));
    const soundtest::Mix loops = Run(2600);
    EXPECT_EQ(m_player->GetMode(), 2);
    EXPECT_GT(ToneLevel(loops, 440.0, 2200, 2500), 0.1) << "past its end it loops";
    EXPECT_LT(ToneLevel(loops, 880.0, 100, 2500), 0.02);
    m_player->SetBranchKey(1);
    const soundtest::Mix change = Run(1500);
    EXPECT_GT(ToneLevel(change, 880.0, 1000, 1400), 0.1);
    EXPECT_LT(ToneLevel(change, 440.0, 1000, 1400), 0.02);
}

TEST_F(ATStreamTest, AnEntryWithAnotherMagicPlaysAsAPlainStream)
{
    MakePlayer();
    const SoundBytes zvs = Share(qvsound::BuildZvs(Tone(440.0, 400), 0, true));
    OvslStreamPlayParams params;
    ASSERT_TRUE(m_player->Start(params, 0, zvs));
    const soundtest::Mix mix = Run(700);
    EXPECT_GT(ToneLevel(mix, 440.0, 100, 350), 0.1);
    EXPECT_LT(Rms(mix, 2, 550, 700), 0.001);
    EXPECT_EQ(m_player->GetMode(), -1); // played out, idle again
    // A program too large for its buffer leaves the player idle.
    std::vector<uint8_t> big = TwoPhraseProgram(100);
    host::WriteLE32(big.data() + 40, 1u << 20);
    big.resize(size_t(1) << 21);
    ASSERT_TRUE(m_player->Start(params, 0, Share(big)));
    Run(50);
    EXPECT_EQ(m_player->GetMode(), -1);
    EXPECT_EQ(m_player->GetState(), 0u);
}

// The engine's pitch reaches the segments it prepares, and the slots already sounding.
TEST_F(ATStreamTest, TheEnginesPitchSoundsInEverySegment)
{
    MakeEngine();
    m_engine->SetPitch(1.0f);
    const SoundBytes a = Share(Tone(440.0, 2000)), b = Share(Tone(440.0, 2000));
    ASSERT_NE(m_engine->QueueSegment(a, 0, a->size(), 0, 1000, kStreamUseVolume, 1), 0u);
    const soundtest::Mix up = Run(400);
    EXPECT_GT(ToneLevel(up, 880.0, 200, 400), 0.1) << "an octave up";
    EXPECT_LT(ToneLevel(up, 440.0, 200, 400), 0.02);
    m_engine->SetPitch(0.0f);
    const soundtest::Mix down = Run(300);
    EXPECT_GT(ToneLevel(down, 440.0, 100, 300), 0.1) << "back at its own pitch while it sounds";
    m_engine->StopAll();
    Run(100);
    m_engine->SetPitch(-1.0f);
    ASSERT_NE(m_engine->QueueSegment(b, 0, b->size(), 0, 1000, kStreamUseVolume, 2), 0u);
    const soundtest::Mix low = Run(400);
    EXPECT_GT(ToneLevel(low, 220.0, 200, 400), 0.1) << "an octave down";
}

// The player's pitch change given with a time glides there; the plain stream takes it too.
TEST_F(ATStreamTest, APitchChangeWithATimeGlidesThere)
{
    MakePlayer();
    OvslStreamPlayParams params;
    ASSERT_TRUE(m_player->Start(params, 0, Share(qvsound::BuildZvs(Tone(440.0, 4000), 0, true))));
    const soundtest::Mix start = Run(300);
    ASSERT_GT(ToneLevel(start, 440.0, 100, 300), 0.1);
    ASSERT_TRUE(m_player->SetPitch(1000, 1.0f));
    const soundtest::Mix glide = Run(1400);
    EXPECT_GT(ToneLevel(glide, 440.0, 0, 100), 0.05) << "it starts from where it stood";
    EXPECT_LT(ToneLevel(glide, 880.0, 0, 100), 0.02);
    EXPECT_GT(ToneLevel(glide, 880.0, 1200, 1400), 0.1) << "an octave up once the glide is done";
    EXPECT_LT(ToneLevel(glide, 440.0, 1200, 1400), 0.02);
    // A pitch given at once before a start rides with it.
    ASSERT_TRUE(m_player->SetPitch(0, -1.0f));
    ASSERT_TRUE(m_player->Start(params, 0, Share(qvsound::BuildZvs(Tone(440.0, 4000), 0, true))));
    const soundtest::Mix low = Run(500);
    EXPECT_GT(ToneLevel(low, 220.0, 300, 500), 0.1) << "the new piece an octave down";
    EXPECT_LT(ToneLevel(low, 440.0, 300, 500), 0.02);
}

TEST_F(ATStreamTest, ANewPieceCutsTheOldOneOffAndStartsOnceItsSlotsAreFree)
{
    MakePlayer();
    OvslStreamPlayParams params;
    ASSERT_TRUE(m_player->Start(params, 0, Share(TwoPhraseProgram(800))));
    const soundtest::Mix program = Run(500);
    ASSERT_GT(ToneLevel(program, 440.0, 300, 500), 0.1);
    // Both slots are busy with the program's phrases; the plain stream waits for one.
    ASSERT_TRUE(m_player->Start(params, 0, Share(qvsound::BuildZvs(Tone(660.0, 1000), 0, true))));
    const soundtest::Mix mix = Run(600);
    EXPECT_EQ(m_player->GetMode(), 0);
    EXPECT_GT(ToneLevel(mix, 660.0, 200, 550), 0.1);
    EXPECT_LT(ToneLevel(mix, 440.0, 200, 550), 0.02);
}

TEST_F(ATStreamTest, ASyncRuleEndsTheCurrentEntryAtItsSyncPoint)
{
    MakePlayer();
    std::vector<qvsound::AtslEntrySpec> entries = TwoToneList(3000);
    AtslRule sync;
    sync.b = 1500; // the entry ends at 1.5 s; seen once the position is within the lead time (+300 ms)
    entries[0].transitions.push_back({1, {sync}});
    OvslStreamPlayParams params;
    ASSERT_TRUE(m_player->Start(params, 1, Share(qvsound::BuildAtsl(entries, 400))));
    ASSERT_TRUE(m_player->SetBranchKey(0)); // a start not yet taken takes the key too
    Run(100);
    m_player->SetBranchKey(1); // the target, long before the sync point
    const soundtest::Mix mix = Run(2500);
    EXPECT_GT(ToneLevel(mix, 440.0, 200, 1300), 0.1);
    EXPECT_LT(ToneLevel(mix, 880.0, 200, 1300), 0.02) << "not before the sync point";
    EXPECT_GT(ToneLevel(mix, 880.0, 1600, 2300), 0.1);
    EXPECT_LT(ToneLevel(mix, 440.0, 1600, 2300), 0.02) << "stopped as the target was released";
}

// A sync rule with a fade-out: the target is queued the fade's length before the sync point, so the
// current entry has faded out by the time the target sounds, also for an entry that does not loop.
TEST_F(ATStreamTest, ASyncRuleWithAFadeOutQueuesTheTargetAFadeEarlier)
{
    MakePlayer();
    std::vector<qvsound::AtslEntrySpec> entries = TwoToneList(5000);
    AtslRule sync;
    sync.flags = kAtRuleFadeMode1;
    sync.b = 2800; // the sync point
    sync.d = 2000; // fade-out: seen from 800 - 400 - 300 ms to 800 - 400 ms, fading from 800 ms on
    entries[0].transitions.push_back({1, {sync}});
    OvslStreamPlayParams params;
    ASSERT_TRUE(m_player->Start(params, 0, Share(qvsound::BuildAtsl(entries, 400))));
    Run(50);
    m_player->SetBranchKey(1);
    const soundtest::Mix mix = Run(3400);
    EXPECT_GT(ToneLevel(mix, 440.0, 100, 300), 0.1);
    EXPECT_GT(ToneLevel(mix, 880.0, 3000, 3300), 0.1);
    EXPECT_LT(ToneLevel(mix, 440.0, 3000, 3300), 0.02) << "faded out by the sync point";
}

} // namespace

namespace {

// The piece read as the game reads it: from a music file through the engine's files, each
// segment a part of the file opened as its own handle.
class ATStreamFileTest : public ATStreamTest {
protected:
    std::string WriteFile(const char* name, const std::vector<uint8_t>& bytes)
    {
        const std::string path = ::testing::TempDir() + name;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    }

    soundtest::EngineSystem m_system;
};

TEST_F(ATStreamFileTest, AProgramPlaysItsSegmentsAsPartsOfItsFile)
{
    ASSERT_TRUE(m_system.IsReady());
    MakePlayer();
    std::vector<uint8_t> bytes(100, 0x55); // the entry starts inside the file
    const std::vector<uint8_t> program = TwoPhraseProgram(800);
    bytes.insert(bytes.end(), program.begin(), program.end());
    ovgl::CSoundStreamFile file;
    ASSERT_EQ(file.OpenFile(WriteFile("at_program.atslw", bytes).c_str()), kOvslOk);
    OvslStreamPlayParams params;
    ASSERT_TRUE(m_player->Start(params, 0, &file, 100));
    const soundtest::Mix first = Run(1000);
    EXPECT_EQ(m_player->GetMode(), 1);
    EXPECT_GT(ToneLevel(first, 440.0, 200, 700), 0.1);
    m_player->SetBranchKey(1);
    const soundtest::Mix later = Run(2400);
    EXPECT_GT(ToneLevel(later, 880.0, 1500, 2200), 0.1);
    ASSERT_TRUE(m_player->Stop(0));
    Run(300);
    file.Close();
    EXPECT_EQ(file.GetRefCount(), 0) << "the player and its segments let the file go";
}

TEST_F(ATStreamFileTest, ACutOrBrokenProgramFileFailsWithoutACrash)
{
    ASSERT_TRUE(m_system.IsReady());
    MakePlayer();
    const std::vector<uint8_t> program = TwoPhraseProgram(800);
    std::vector<uint8_t> badNode = program;
    host::WriteLE32(badNode.data() + host::ReadLE32(badNode.data() + 32) + 4, 0x7FFF); // node 0's next
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"cut inside the header", std::vector<uint8_t>(program.begin(), program.begin() + 40)},
        {"cut inside the tables", std::vector<uint8_t>(program.begin(), program.begin() + 80)},
        {"cut inside the first segment", std::vector<uint8_t>(program.begin(), program.end() - 3000)},
        {"a node outside the table", badNode},
    };
    for (const Case& c : cases) {
        ovgl::CSoundStreamFile file;
        ASSERT_EQ(file.OpenFile(WriteFile("at_bad.atslw", c.bytes).c_str()), kOvslOk) << c.what;
        OvslStreamPlayParams params;
        ASSERT_TRUE(m_player->Start(params, 0, &file)) << c.what;
        Run(2000);
        m_player->Stop(0);
        Run(100);
        EXPECT_EQ(m_player->GetState(), 0u) << c.what;
        EXPECT_EQ(file.GetRefCount(), 0) << c.what;
    }
}

} // namespace
