// The library's public calls on objects in caller memory, stream players through them, and the
// stream set's channels, over the loopback mix.
#include <algorithm>
#include <atomic>
#include <bit>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <list>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "host/audio_device.h"
#include "host/thread.h"
#include "sound/library/ovsl_interface.h"
#include "sound/library/ovsl_spooler.h"
#include "sound/library/ovsl_str_file.h"
#include "sound/tests/sound_fixtures.h"
#include "tools/sound/sound_writers.h"

namespace {

using soundtest::Render;
using soundtest::Rms;
using soundtest::ToneLevel;

// Memory that a library object is built in, owned by the test and aligned for any standard type.
// The block must outlive the object placed in it.
struct Block {
    // The division rounds down and one unit is added, so there is always room for the bytes asked
    // for: with 16-byte units, 40 bytes give 3 units, 48 bytes. A size of 0 still gives one unit
    // and so a pointer that is not null. The memory is not cleared, so a create call cannot count
    // on zeros. The size member keeps the number asked for, which is what the create calls are
    // told.
    explicit Block(size_t bytes) : words(new std::max_align_t[bytes / sizeof(std::max_align_t) + 1]), size(bytes) {}
    std::unique_ptr<std::max_align_t[]> words;
    size_t size;
    void* data() { return words.get(); }
};

// A mono stream at 48 kHz with amplitude 0.4; the level limits in the tests below are chosen for
// that loudness.
std::vector<uint8_t> Tone(double hz, uint32_t ms)
{
    return qvsound::BuildZvs(qvsound::EncodeVorbis(soundtest::Sine(48000, hz, ms, 0.4), 1, 48000, {}, 0.5f), 0, true);
}

// The file is closed when the function returns, so a test can open, cut or resize it at once.
std::string WriteTempFile(const char* name, const std::vector<uint8_t>& bytes)
{
    const std::string path = ::testing::TempDir() + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

// Opens a device in its own block for each test. A player is made only by tests that ask for one,
// through MakePlayer or their own create call into the same block, so there can be only one at a
// time.
class StreamSetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(OvslCreateDevice(&m_device, &m_params, m_deviceBlock.data(), m_deviceBlock.size), kOvslOk)
            << "the loopback device";
    }
    void TearDown() override
    {
        // Null when a test made no player or has destroyed its own. The player goes before the
        // device it was created on.
        if (m_player != nullptr) {
            OvslDestroyStreamPlayer(m_player);
        }
        OvslDestroyDevice(m_device);
    }
    void MakePlayer()
    {
        OvslStreamPlayerParams params;
        ASSERT_EQ(OvslCreateStreamPlayer(&m_player, m_device, &params, m_playerBlock.data(), m_playerBlock.size),
                  kOvslOk);
    }

    // A stream's bytes must outlive its play: kept until the player goes in TearDown.
    const std::vector<uint8_t>& Kept(std::vector<uint8_t> bytes) { return m_streams.emplace_back(std::move(bytes)); }

    // A list, because Kept returns references to its elements: adding to a list leaves earlier
    // elements in place, while a growing vector would move them and break the references.
    std::list<std::vector<uint8_t>> m_streams;
    OvslDeviceParams m_params;
    // Member initializers run in the order of declaration, so m_params has to stand above this
    // line for its values to be read here.
    Block m_deviceBlock{OvslGetDeviceSize(&m_params)};
    Block m_playerBlock{OvslGetStreamPlayerSize()};
    OvslDevice* m_device = nullptr;
    OvslStreamPlayer* m_player = nullptr;
    // The clock handed to the device updates, in milliseconds.
    uint32_t m_now = 1000;
};

// Walks through the create calls of player, set, device and pool. The refusals spoil one thing at
// a time and keep the rest good, so that each result has a single cause.
TEST_F(StreamSetTest, CreateCallsCheckTheirBlockAndParameters)
{
    OvslStreamPlayerParams params;
    // A pointer that is not null, so the check below proves that the failing call cleared it.
    OvslStreamPlayer* player = reinterpret_cast<OvslStreamPlayer*>(1);
    EXPECT_EQ(OvslCreateStreamPlayer(&player, m_device, &params, m_playerBlock.data(), OvslGetStreamPlayerSize() - 1),
              kOvslBadArgument);
    EXPECT_EQ(player, nullptr) << "a failed create leaves the out pointer null";
    EXPECT_EQ(OvslCreateStreamPlayer(nullptr, m_device, &params, m_playerBlock.data(), m_playerBlock.size),
              kOvslBadArgument);
    EXPECT_EQ(OvslCreateStreamPlayer(&player, nullptr, &params, m_playerBlock.data(), m_playerBlock.size),
              kOvslBadArgument);
    params.ringCapacity = 65536;
    EXPECT_EQ(OvslCreateStreamPlayer(&player, m_device, &params, m_playerBlock.data(), m_playerBlock.size),
              kOvslBadArgument);
    // Back to the defaults, so that the segment count is the only bad value in the next call.
    params = OvslStreamPlayerParams();
    params.segmentCount = 21;
    EXPECT_EQ(OvslCreateStreamPlayer(&player, m_device, &params, m_playerBlock.data(), m_playerBlock.size),
              kOvslBadArgument);

    // A stream set's rings follow it in the block; the device has one slot for a set.
    OvslStreamSetParams setParams;
    setParams.channels = 2;
    const size_t two = OvslGetStreamSetSize(&setParams);
    EXPECT_GE(two, 2u * kSpoolerMinRing);
    setParams.ringCapacity = 2 * kSpoolerMinRing;
    // The capacity counts per channel: going from the default to twice the minimum adds at least
    // kSpoolerMinRing for each of the two channels.
    EXPECT_GE(OvslGetStreamSetSize(&setParams), two + 2u * kSpoolerMinRing);
    // 0 stands for the default capacity, the setting that the size in two was computed for.
    setParams.ringCapacity = 0;
    Block setBlock(two);
    Block otherSetBlock(two);
    OvslStreamSet* set = reinterpret_cast<OvslStreamSet*>(1);
    // One byte less than the size the library itself asked for.
    EXPECT_EQ(OvslCreateStreamSet(&set, m_device, &setParams, setBlock.data(), two - 1), kOvslBadArgument);
    EXPECT_EQ(set, nullptr);
    // The rows give 0 channels, 5 channels, a bad ring and a bad segment count. The size call
    // answers 0 for each, so a caller can notice bad parameters before it allocates anything.
    for (const auto& [channels, ring, segments] :
         {std::tuple{0u, 0u, 0u}, std::tuple{5u, 0u, 0u}, std::tuple{1u, 65536u, 0u}, std::tuple{1u, 0u, 21u}}) {
        OvslStreamSetParams bad;
        bad.channels = channels;
        bad.ringCapacity = ring;
        bad.segmentCount = segments;
        EXPECT_EQ(OvslGetStreamSetSize(&bad), 0u) << channels << " " << ring << " " << segments;
        EXPECT_EQ(OvslCreateStreamSet(&set, m_device, &bad, setBlock.data(), setBlock.size), kOvslBadArgument);
    }
    ASSERT_EQ(OvslCreateStreamSet(&set, m_device, &setParams, setBlock.data(), two), kOvslOk);
    OvslStreamSet* secondSet = nullptr;
    // The second set has good parameters and a block of its own, so the occupied slot of the
    // device is the one thing left to refuse it.
    EXPECT_EQ(OvslCreateStreamSet(&secondSet, m_device, &setParams, otherSetBlock.data(), two), kOvslNoSlot);
    OvslDestroyStreamSet(set);
    ASSERT_EQ(OvslCreateStreamSet(&secondSet, m_device, &setParams, otherSetBlock.data(), two), kOvslOk)
        << "destroying the set frees its device slot";
    OvslDestroyStreamSet(secondSet);

    OvslDeviceParams device;
    Block block(OvslGetDeviceSize(&device));
    OvslDevice* second = nullptr;
    device.algorithm3D = 4;
    // An unknown 3D algorithm is caught as a bad argument, while 3 channels below gets past that
    // check and fails as a device error.
    EXPECT_EQ(OvslCreateDevice(&second, &device, block.data(), block.size), kOvslBadArgument);
    device.algorithm3D = 0;
    device.channels = 3; // no speaker layout
    EXPECT_EQ(OvslCreateDevice(&second, &device, block.data(), block.size), kOvslDeviceFailed);
    EXPECT_EQ(second, nullptr);

    OvslEffectPoolParams pool;
    pool.voices = 129;
    // The size asked for may come back as 0 for parameters that are refused; Block still gives a
    // usable pointer, so it is not a null block that fails the call.
    Block poolBlock(OvslGetEffectPoolSize(&pool));
    OvslEffectPool* effects = nullptr;
    EXPECT_EQ(OvslCreateEffectPool(&effects, m_device, &pool, poolBlock.data(), poolBlock.size), kOvslBadArgument);
    pool.voices = 8;
    // The pool's tables lie in the block: more voices or records need more of it, and a block
    // one byte short is refused.
    const size_t eight = OvslGetEffectPoolSize(&pool);
    OvslEffectPoolParams bigger = pool;
    bigger.voices = 66;
    bigger.records2D = 100;
    // 66 - 8 is 58 more voices, each needing at least one float, and the larger record count comes
    // on top.
    EXPECT_GT(OvslGetEffectPoolSize(&bigger), eight + 58 * sizeof(float));
    EXPECT_EQ(OvslGetEffectPoolSize(nullptr), 0u);
    effects = reinterpret_cast<OvslEffectPool*>(&pool); // must be cleared
    EXPECT_EQ(OvslCreateEffectPool(&effects, m_device, &pool, poolBlock.data(), eight - 1), kOvslBadArgument);
    EXPECT_EQ(effects, nullptr);
    ASSERT_EQ(OvslCreateEffectPool(&effects, m_device, &pool, poolBlock.data(), eight), kOvslOk);
    // As with the sets: the first pool holds the device's slot until it is destroyed, whatever
    // memory the second one brings.
    OvslEffectPool* again = nullptr;
    Block otherBlock(OvslGetEffectPoolSize(&pool));
    EXPECT_EQ(OvslCreateEffectPool(&again, m_device, &pool, otherBlock.data(), otherBlock.size), kOvslNoSlot);
    OvslDestroyEffectPool(effects);
    ASSERT_EQ(OvslCreateEffectPool(&again, m_device, &pool, otherBlock.data(), otherBlock.size), kOvslOk)
        << "destroying the pool frees its device slot";
    OvslDestroyEffectPool(again);
}

TEST_F(StreamSetTest, DeviceCallsKeepTheirArgumentRules)
{
    OvslListenerParams listener;
    EXPECT_EQ(OvslSetListener(m_device, &listener, 0), kOvslOk);
    listener.rolloffFactor = 10.5f;
    // 10.5 is out of range, but it counts only because this call names the rolloff bit; the same
    // record passes in the next call.
    EXPECT_EQ(OvslSetListener(m_device, &listener, kListenerRolloff), kOvslBadArgument);
    EXPECT_EQ(OvslSetListener(m_device, &listener, kListenerPosition), kOvslOk) << "only the given bits are tested";
    EXPECT_EQ(OvslSetDucking(m_device, 0.8f, 1001, 500), kOvslBadArgument);
    EXPECT_EQ(OvslUpdate(m_device, 0), kOvslOk);
    // A null device is reported as not open, not as a bad argument.
    EXPECT_EQ(OvslUpdate(nullptr, 0), kOvslNotOpen);
}

TEST_F(StreamSetTest, PlayStreamRefusesBadArgumentsAndChangesNothing)
{
    MakePlayer();
    const std::vector<uint8_t>& tone = Kept(Tone(440.0, 500));
    struct Case {
        uint32_t flags;
        float volume, pitch;
        uint32_t fadeIn;
        bool file;
        const char* what;
    };
    // One thing is wrong per row. Pitch is in octaves, allowed from 2 down to 1 up. The last row
    // sets no flag at all: the fade-in time is checked regardless, unlike volume and pitch, which
    // are checked only when their flags are set.
    const Case cases[] = {
        {0, 1.0f, 0.0f, 0, false, "no file"},
        {kStreamUseVolume, 1.5f, 0.0f, 0, true, "volume above 1"},
        {kStreamUsePitch, 1.0f, 1.5f, 0, true, "pitch above an octave"},
        {kStreamUsePitch, 1.0f, -2.5f, 0, true, "pitch below two octaves down"},
        {0, 1.0f, 0.0f, 30001, true, "fade-in above 30 s"},
    };
    for (const Case& c : cases) {
        OvslStreamPlayParams params;
        params.flags = c.flags;
        params.volume = c.volume;
        params.pitch = c.pitch;
        params.fadeInMs = c.fadeIn;
        EXPECT_EQ(
            OvslPlayStream(m_player, c.file ? std::span<const uint8_t>(tone) : std::span<const uint8_t>(), 0, &params),
            kOvslBadArgument)
            << c.what;
        // A refused play must not leave itself waiting, or the next update would start it.
        EXPECT_EQ(OvslGetStreamState(m_player), 0u) << c.what;
    }
    // Unchecked flags leave the values unread.
    OvslStreamPlayParams params;
    // Far out of range, yet accepted, since kStreamUseVolume is not set.
    params.volume = 7.0f;
    EXPECT_EQ(OvslPlayStream(m_player, tone, 0, &params), kOvslOk);
    EXPECT_EQ(OvslGetStreamState(m_player), kStreamPendingPlay) << "a play waits for the update";
}

TEST_F(StreamSetTest, AStopBeforeTheUpdateMeansNothingPlays)
{
    MakePlayer();
    const std::vector<uint8_t>& tone = Kept(Tone(440.0, 800));
    OvslStreamPlayParams params;
    ASSERT_EQ(OvslPlayStream(m_player, tone, 0, &params), kOvslOk);
    // The play is still waiting in the player and was never handed to the core, so the stop can
    // drop it on the spot; the state is 0 with no update in between.
    ASSERT_EQ(OvslStopStream(m_player, 0, 1), kOvslOk);
    EXPECT_EQ(OvslGetStreamState(m_player), 0u);
    // The updates run here would start anything that was still waiting.
    const soundtest::Mix mix = Render(*m_device, m_now, 300);
    EXPECT_LT(Rms(mix, 2, 0, 300), 0.001);
    EXPECT_EQ(OvslGetStreamState(m_player), 0u);
}

TEST_F(StreamSetTest, AVolumeGivenAtOnceBeforeThePlayStartsTheStreamThere)
{
    MakePlayer();
    const std::vector<uint8_t>& tone = Kept(Tone(440.0, 1000));
    OvslStreamPlayParams params;
    ASSERT_EQ(OvslPlayStream(m_player, tone, 0, &params), kOvslOk);
    // The level at full volume is measured first, so the later comparison is a ratio and does not
    // depend on the codec or on the gain of the mix.
    const double full = ToneLevel(Render(*m_device, m_now, 300), 440.0, 100, 300);
    ASSERT_EQ(OvslStopStream(m_player, 0, 1), kOvslOk);
    // Lets the stop take effect, so that the old play does not sound into the second measurement.
    Render(*m_device, m_now, 100);

    // Set while nothing plays, the volume has to be remembered for the next play, which itself
    // carries no volume flag.
    ASSERT_EQ(OvslSetStreamVolume(m_player, 0.5f, 0), kOvslOk);
    ASSERT_EQ(OvslPlayStream(m_player, tone, 0, &params), kOvslOk); // without 0x100
    const soundtest::Mix mix = Render(*m_device, m_now, 300);
    OvslStreamStatus status;
    ASSERT_EQ(OvslGetStreamStatus(m_player, &status), kOvslOk);
    EXPECT_FLOAT_EQ(status.streamVolume, 0.5f);
    // Half volume should give half the level; a ratio from 0.4 to 0.6 passes.
    EXPECT_NEAR(ToneLevel(mix, 440.0, 100, 300) / full, 0.5, 0.1);
}

TEST_F(StreamSetTest, PauseWithATimeFadesOutFirstAndResumeComesBack)
{
    MakePlayer();
    const std::vector<uint8_t>& tone = Kept(Tone(440.0, 3000));
    OvslStreamPlayParams params;
    ASSERT_EQ(OvslPlayStream(m_player, tone, 0, &params), kOvslOk);
    Render(*m_device, m_now, 200);
    ASSERT_EQ(OvslPauseStream(m_player, 200), kOvslOk);
    const soundtest::Mix fading = Render(*m_device, m_now, 500);
    // The first 60 ms lie well inside the 200 ms fade, so the tone must still be heard. The silent
    // window starts at 350 ms, 150 ms after the fade is due to end.
    EXPECT_GT(ToneLevel(fading, 440.0, 0, 60), 0.1) << "still sounding while the pause fades";
    EXPECT_NE(OvslGetStreamState(m_player) & kStreamPaused, 0u);
    EXPECT_LT(Rms(fading, 2, 350, 500), 0.001);
    ASSERT_EQ(OvslResumeStream(m_player, 0), kOvslOk);
    const soundtest::Mix back = Render(*m_device, m_now, 300);
    EXPECT_EQ(OvslGetStreamState(m_player) & kStreamPaused, 0u);
    EXPECT_GT(ToneLevel(back, 440.0, 100, 300), 0.1);
}

TEST_F(StreamSetTest, AStartAtHalfTheLengthBeginsInTheSecondHalf)
{
    MakePlayer();
    // 0.5 s at 440 Hz, then 0.5 s at 880 Hz.
    std::vector<int16_t> pcm = soundtest::Sine(48000, 440.0, 500, 0.4);
    // Both halves are 24000 frames, which puts the change of tone at frame 24000.
    const std::vector<int16_t> high = soundtest::Sine(48000, 880.0, 500, 0.4);
    pcm.insert(pcm.end(), high.begin(), high.end());
    const std::vector<uint8_t>& file = Kept(qvsound::BuildZvs(qvsound::EncodeVorbis(pcm, 1, 48000, {}, 0.5f), 0, true));
    OvslStreamPlayParams params;
    params.flags = kStreamStartKindFraction;
    // The value travels as the bits of a float in an integer field, for this start kind. The start
    // lies 5 frames before the change of tone, about 0.1 ms, so the window from 50 ms on holds the
    // 880 Hz half alone.
    params.startValue = std::bit_cast<uint32_t>(0.5f); // 4999 ten-thousandths: frame 23995
    ASSERT_EQ(OvslPlayStream(m_player, file, 0, &params), kOvslOk);
    const soundtest::Mix mix = Render(*m_device, m_now, 400);
    EXPECT_GT(ToneLevel(mix, 880.0, 50, 300), 0.1);
    EXPECT_LT(ToneLevel(mix, 440.0, 50, 300), 0.02);
    // Sets all the kind bits at once. The play call still accepts it, because the start is worked
    // out later; the error shows up as the failed state after the updates.
    params.flags = kStreamStartKindMask; // no such kind
    ASSERT_EQ(OvslPlayStream(m_player, file, 0, &params), kOvslOk);
    Render(*m_device, m_now, 50);
    EXPECT_NE(OvslGetStreamState(m_player) & kStreamFailed, 0u);
}

// The stream's own thread must keep it supplied: the window thread may stop calling the update for
// a second without a gap in the sound.
TEST_F(StreamSetTest, AStreamKeepsSoundingWhileTheDeviceUpdateStalls)
{
    MakePlayer();
    const std::vector<uint8_t>& tone = Kept(Tone(440.0, 3000));
    OvslStreamPlayParams params;
    ASSERT_EQ(OvslPlayStream(m_player, tone, 0, &params), kOvslOk);
    Render(*m_device, m_now, 100);
    // No updates now, as when a load holds the window thread: the mix goes on in real time.
    soundtest::Mix mix;
    // A twentieth of the mix rate, the frames of 50 ms.
    const int frames = int(host::audio::kMixRate / 20);
    for (int step = 0; step < 20; ++step) { // 1 s in steps of 50 ms
        // Sleeps as long as the audio it is about to take, so the stream's thread gets the same
        // time to refill as it would in real play.
        host::Sleep(50);
        const size_t at = mix.frames.size();
        // Two samples for each frame, appended behind what was rendered before.
        mix.frames.resize(at + size_t(frames) * 2);
        // Taken straight from the mix, not through Render, which would also run device updates and
        // defeat the test.
        ASSERT_TRUE(host::audio::RenderMix(mix.frames.data() + at, frames));
    }
    // Ten windows of 100 ms each; a dropout would pull down the level of its window, where one
    // measurement over the whole second could hide it.
    for (uint32_t at = 0; at < 1000; at += 100) {
        EXPECT_GT(ToneLevel(mix, 440.0, at, at + 100), 0.1) << "no gap at " << at << " ms";
    }
}

TEST_F(StreamSetTest, APitchOfOneOctaveDoublesTheTone)
{
    MakePlayer();
    const std::vector<uint8_t>& tone = Kept(Tone(440.0, 2000));
    OvslStreamPlayParams params;
    params.flags = kStreamUsePitch;
    // One octave up doubles the frequency, so 440 Hz is heard as 880 Hz and almost nothing may
    // remain at 440 Hz.
    params.pitch = 1.0f;
    ASSERT_EQ(OvslPlayStream(m_player, tone, 0, &params), kOvslOk);
    const soundtest::Mix mix = Render(*m_device, m_now, 400);
    EXPECT_GT(ToneLevel(mix, 880.0, 100, 400), 0.1);
    EXPECT_LT(ToneLevel(mix, 440.0, 100, 400), 0.02);
}

// The same reads on a memory file and on a disk file, side by side, as the two differ in their
// error codes.
TEST(StrFileTest, MemoryAndDiskFilesKeepTheirReadRules)
{
    const std::vector<uint8_t> bytes = {1, 2, 3, 4, 5, 6, 7, 8};
    const std::string path = WriteTempFile("strfile.bin", bytes);
    COvslStrFile memory, disk, closed;
    ASSERT_EQ(memory.OpenMemory(bytes.data(), bytes.size()), kOvslOk);
    ASSERT_EQ(disk.OpenFile(path.c_str()), kOvslOk);
    EXPECT_EQ(memory.OpenMemory(bytes.data(), bytes.size()), kOvslAlreadyOpen);
    EXPECT_EQ(disk.OpenFile(path.c_str()), kOvslAlreadyOpen);
    EXPECT_EQ(closed.OpenMemory(nullptr, 4), kOvslBadArgument);
    EXPECT_EQ(closed.OpenFile(nullptr), kOvslBadArgument);
    EXPECT_EQ(closed.OpenFile((path + ".missing").c_str()), kOvslOpenFailed);
    EXPECT_FALSE(closed.IsOpen());
    EXPECT_EQ(memory.GetKind(), kStrFileMemory);
    EXPECT_EQ(disk.GetKind(), kStrFileOther);
    EXPECT_EQ(disk.GetSize(), 8u);
    // A memory file points straight into the caller's bytes, without a copy, so those bytes must
    // outlive it. A disk file has no such pointer and answers null.
    EXPECT_EQ(memory.GetPointer(2), bytes.data() + 2);
    EXPECT_EQ(disk.GetPointer(2), nullptr);

    struct Case {
        const char* what;
        COvslStrFile* file;
        uint32_t size;
        uint64_t offset;
        bool destination;
        int32_t result;
    };
    // The two kinds differ past the end: 5 + 4 is more than 8, which memory reports as a bad
    // argument and disk as a failed read. A size of 0 succeeds at an offset far beyond the end.
    const Case cases[] = {
        {"memory, inside", &memory, 4, 4, true, kOvslOk},
        {"disk, inside", &disk, 4, 4, true, kOvslOk},
        {"memory, past the end", &memory, 4, 5, true, kOvslBadArgument},
        {"disk, past the end", &disk, 4, 5, true, kOvslReadFailed},
        {"disk, far past the end", &disk, 1, 1u << 20, true, kOvslReadFailed},
        {"no destination", &disk, 4, 0, false, kOvslBadArgument},
        {"nothing to read", &disk, 0, 100, true, kOvslOk},
        {"not open", &closed, 4, 0, true, kOvslNotStarted},
    };
    for (const Case& c : cases) {
        uint8_t out[4] = {};
        EXPECT_EQ(c.file->Read(c.destination ? out : nullptr, c.size, c.offset), c.result) << c.what;
        if (c.result == kOvslOk && c.size == 4) {
            // The byte at offset n is n + 1, so the successful reads from offset 4 give 5 to 8.
            EXPECT_EQ(out[0], 5) << c.what;
            EXPECT_EQ(out[3], 8) << c.what;
        }
    }
    disk.Close();
    // Being closed is tested before anything else: even an empty read without a destination gets
    // this answer.
    EXPECT_EQ(disk.Read(nullptr, 0, 0), kOvslNotStarted);
    EXPECT_EQ(disk.OpenFile(path.c_str()), kOvslOk) << "a closed file opens again";
}

// Follows the reference on a file through each way a play can end. The files are locals and go
// before TearDown destroys the player, so each count has to be back at 0 by then.
TEST_F(StreamSetTest, DroppedAndPendingPlaysGiveTheirFilesBack)
{
    const std::vector<uint8_t>& tone = Kept(Tone(440.0, 1500));
    // Two file objects over the same bytes, so the separate counts show which play holds what.
    COvslStrFile a, b;
    ASSERT_EQ(a.OpenMemory(tone.data(), tone.size()), kOvslOk);
    ASSERT_EQ(b.OpenMemory(tone.data(), tone.size()), kOvslOk);
    MakePlayer();
    OvslStreamPlayParams params;
    COvslStrFile closed;
    EXPECT_EQ(OvslPlayStream(m_player, &closed, 0, &params), kOvslBadArgument);
    EXPECT_EQ(OvslPlayStream(m_player, static_cast<COvslStrFile*>(nullptr), 0, &params), kOvslBadArgument);

    ASSERT_EQ(OvslPlayStream(m_player, &a, 0, &params), kOvslOk);
    EXPECT_EQ(a.GetRefCount(), 1) << "the waiting play holds its file";
    // The player keeps a single waiting play, and the newer one takes the place of the older.
    ASSERT_EQ(OvslPlayStream(m_player, &b, 0, &params), kOvslOk);
    EXPECT_EQ(a.GetRefCount(), 0) << "a play replaced before the update lets its file go";
    ASSERT_EQ(OvslStopStream(m_player, 0, 1), kOvslOk);
    // No render comes before this check: a play that never reached the core is let go by the stop
    // itself.
    EXPECT_EQ(b.GetRefCount(), 0);

    ASSERT_EQ(OvslPlayStream(m_player, &a, 0, &params), kOvslOk);
    const soundtest::Mix mix = Render(*m_device, m_now, 200);
    EXPECT_GT(ToneLevel(mix, 440.0, 50, 200), 0.1);
    EXPECT_EQ(a.GetRefCount(), 1) << "the sounding stream's loader holds it";
    ASSERT_EQ(OvslStopStream(m_player, 0, 1), kOvslOk);
    // A sounding stream is closed by the core, not by the stop call, so it needs a few updates
    // first.
    Render(*m_device, m_now, 20);
    EXPECT_EQ(a.GetRefCount(), 0) << "the core closed its loader";
}

TEST_F(StreamSetTest, APlayerDestroyedWithCommandsPendingEndsItsThreadAndLetsEverythingGo)
{
    const std::vector<uint8_t>& tone = Kept(Tone(440.0, 1500));
    COvslStrFile a, b;
    ASSERT_EQ(a.OpenMemory(tone.data(), tone.size()), kOvslOk);
    ASSERT_EQ(b.OpenMemory(tone.data(), tone.size()), kOvslOk);
    // Each round destroys the player in a later state. In round 0 the play of a still waits in the
    // player; in round 1 it has been handed to the core; in round 2 it has been carried out and a
    // volume fade has been handed over as well. In all three a play of b is also waiting.
    for (int round = 0; round < 3; ++round) {
        MakePlayer();
        OvslStreamPlayParams params;
        params.fadeInMs = 500; // the core has fades running too
        ASSERT_EQ(OvslPlayStream(m_player, &a, 0, &params), kOvslOk);
        if (round >= 1) {
            ASSERT_EQ(m_device->Update(0, m_now), kOvslOk); // handed to the core, maybe not yet carried out
        }
        if (round == 2) {
            m_device->WaitStreamCommands(2000);
            ASSERT_EQ(OvslSetStreamVolume(m_player, 0.5f, 300), kOvslOk);
            ASSERT_EQ(m_device->Update(0, m_now), kOvslOk);
        }
        ASSERT_EQ(OvslPlayStream(m_player, &b, 0, &params), kOvslOk); // waits in the player
        OvslDestroyStreamPlayer(m_player);
        // Stops TearDown from destroying it again, should a later round fail to make a new one.
        m_player = nullptr;
        // Checked with no update in between, so the destroy call must itself end the core's use of
        // the file before it returns.
        EXPECT_EQ(a.GetRefCount(), 0) << round;
        EXPECT_EQ(b.GetRefCount(), 0) << round;
        EXPECT_LT(Rms(Render(*m_device, m_now, 100), 2, 0, 100), 0.001) << round;
    }
    MakePlayer(); // the device slot was given back
}

// A file whose reads wait at a gate until the test opens it (or a time-out passes).
class GatedFile : public COvslStrFile {
public:
    // Runs on the core's thread. It reports that it was entered and then waits for the gate, up to
    // 500 x 10 ms or 5 s. After that it reads anyway, so a failed test ends instead of hanging.
    int32_t Read(void* out, uint32_t size, uint64_t offset) override
    {
        m_reading = true;
        for (int i = 0; i < 500 && !m_open; ++i) {
            host::Sleep(10);
        }
        return COvslStrFile::Read(out, size, offset);
    }
    // Both flags are atomic because the test's thread and the core's thread share them.
    std::atomic<bool> m_open{false};
    std::atomic<bool> m_reading{false};
};

TEST_F(StreamSetTest, NeitherTheUpdateNorAStatusCallWaitsForACoreOpeningItsFile)
{
    const std::vector<uint8_t>& tone = Kept(Tone(440.0, 1000));
    GatedFile file;
    ASSERT_EQ(file.OpenMemory(tone.data(), tone.size()), kOvslOk);
    MakePlayer();
    OvslStreamPlayParams params;
    ASSERT_EQ(OvslPlayStream(m_player, &file, 0, &params), kOvslOk);
    ASSERT_EQ(m_device->Update(0, m_now), kOvslOk); // handed over: the core opens the file
    // Waits up to about 1 s for the core to enter the read; before that the status check would
    // prove nothing, as the core might not have begun.
    for (int i = 0; i < 500 && !file.m_reading; ++i) {
        host::Sleep(2);
    }
    ASSERT_TRUE(file.m_reading);
    // The open has not finished, so the play still counts as pending.
    EXPECT_EQ(OvslGetStreamState(m_player) & kStreamPendingPlay, kStreamPendingPlay) << "a status call does not wait";
    // Given while the core is busy, so the new volume has to be held back until a later update can
    // pass it on.
    ASSERT_EQ(OvslSetStreamVolume(m_player, 0.25f, 0), kOvslOk);
    ASSERT_EQ(m_device->Update(0, m_now + 10), kOvslOk);
    EXPECT_FALSE(file.m_open) << "the update came back while the core still read";
    // Lets the held read go on, and with it the start of the stream.
    file.m_open = true;
    Render(*m_device, m_now, 100); // a later update hands the volume over
    OvslStreamStatus status;
    ASSERT_EQ(OvslGetStreamStatus(m_player, &status), kOvslOk);
    EXPECT_NE(status.state & kStreamStarted, 0u);
    EXPECT_FLOAT_EQ(status.streamVolume, 0.25f);
    // Destroyed here and not in TearDown, because the file is a local of this test and must
    // outlive the player's use of it.
    OvslDestroyStreamPlayer(m_player);
    m_player = nullptr;
    EXPECT_EQ(file.GetRefCount(), 0);
}

TEST_F(StreamSetTest, AStreamReadsItsFileFromDiskAsItPlays)
{
    // A small ring, so most of the stream is still on disk while it plays.
    std::vector<uint8_t> ring(kSpoolerMinRing);
    OvslStreamPlayerParams playerParams;
    // The test supplies the ring itself here, through ringMemory, at the smallest size the spooler
    // takes.
    playerParams.ringCapacity = kSpoolerMinRing;
    playerParams.ringMemory = ring.data();
    ASSERT_EQ(OvslCreateStreamPlayer(&m_player, m_device, &playerParams, m_playerBlock.data(), m_playerBlock.size),
              kOvslOk);
    const std::vector<uint8_t> tone = qvsound::BuildZvs(
        qvsound::EncodeVorbis(soundtest::Sine(48000, 440.0, 3000, 0.4), 1, 48000, {}, 0.5f), 0, false);
    const std::string path = WriteTempFile("stream_disk.zvs", tone);
    COvslStrFile file;
    ASSERT_EQ(file.OpenFile(path.c_str()), kOvslOk);
    OvslStreamPlayParams params;
    params.loopCount = -1; // only a failing read ends it
    ASSERT_EQ(OvslPlayStream(m_player, &file, 0, &params), kOvslOk);
    const soundtest::Mix start = Render(*m_device, m_now, 300);
    EXPECT_GT(ToneLevel(start, 440.0, 50, 300), 0.1);
    EXPECT_NE(OvslGetStreamState(m_player) & kStreamStarted, 0u);

    // The file is cut short under the stream: it ends early, without a crash.
    std::filesystem::resize_file(path, 300);
    // Twice the stream's length, so what was buffered runs out and the loop has to read past the
    // cut.
    Render(*m_device, m_now, 6000);
    EXPECT_EQ(OvslGetStreamState(m_player) & kStreamStarted, 0u) << "a looping stream ended by the cut";
    EXPECT_EQ(file.GetRefCount(), 0);
    // Closed so that the same object can open the second file below; an open file refuses that.
    file.Close();

    // A file shorter than its head says fails the play with nothing sounding.
    params.loopCount = 0;
    // The head still gives the full length while only the first 1000 bytes are on disk.
    std::vector<uint8_t> cut(tone.begin(), tone.begin() + 1000);
    const std::string cutPath = WriteTempFile("stream_cut.zvs", cut);
    ASSERT_EQ(file.OpenFile(cutPath.c_str()), kOvslOk);
    // The play is accepted, as the file is open; that it is too short is found by the core
    // afterwards and shows in the state.
    ASSERT_EQ(OvslPlayStream(m_player, &file, 0, &params), kOvslOk);
    const soundtest::Mix none = Render(*m_device, m_now, 200);
    EXPECT_NE(OvslGetStreamState(m_player) & kStreamFailed, 0u);
    EXPECT_LT(Rms(none, 2, 0, 200), 0.001);
    EXPECT_EQ(file.GetRefCount(), 0);
}

// Compares what comes out of the ring with a second loader that decodes the same bytes directly.
TEST(SpoolerTest, TheRingFillsOnItsThreadAndRunsOnFromTheLoopStartPastTheEnd)
{
    // One second, mono: 48000 frames of 96000 bytes; the loop goes back to frame 24000.
    const std::vector<int16_t> pcm = soundtest::Sine(48000, 440.0, 1000, 0.4);
    const std::vector<uint8_t> file = qvsound::BuildZvs(qvsound::EncodeVorbis(pcm, 1, 48000, {}, 0.5f), 24000, false);
    // The spooler's thread works with loader, so the expected samples come from a loader of their
    // own and the two never share a position.
    COvslVorbisStrLoader loader, reference;
    ASSERT_TRUE(loader.Open(file, 0));
    ASSERT_TRUE(reference.Open(file, 0));
    std::vector<uint8_t> ring(kSpoolerMinRing);
    COvslSpooler spooler;
    // One byte under the minimum, then no memory at all: both are refused and leave the spooler
    // able to take a proper ring.
    EXPECT_FALSE(spooler.SetRing(ring.data(), kSpoolerMinRing - 1));
    EXPECT_FALSE(spooler.SetRing(nullptr, kSpoolerMinRing));
    ASSERT_TRUE(spooler.SetRing(ring.data(), kSpoolerMinRing));
    // Frames run from 0 to 47999, so 48000 has nothing left to play.
    EXPECT_FALSE(spooler.Start(&loader, 48000, 0)) << "a start at the end";
    ASSERT_TRUE(spooler.Start(&loader, 0, 24000));
    // Waits until the thread has filled the ring completely, 2000 ms at most.
    ASSERT_TRUE(spooler.WaitFor(spooler.GetRingSize(), 2000));
    EXPECT_FLOAT_EQ(spooler.GetFillFraction(), 1.0f);
    // 60000 samples: the 48000 of the stream and 12000 more, which must come from the loop.
    std::vector<int16_t> got(48000 + 12000);
    // One sample more than the ring can hold, so it is refused even though the ring is full.
    std::vector<uint8_t> overLarge(spooler.GetRingSize() + 2);
    EXPECT_FALSE(spooler.Read(overLarge.data(), uint32_t(overLarge.size()))) << "never more than is filled";
    // Each read takes 6000 samples, 12000 bytes, so ten of them cover the 60000.
    for (size_t done = 0; done < got.size(); done += 6000) { // reads wrap around the ring
        ASSERT_TRUE(spooler.WaitFor(12000, 2000)) << done;
        ASSERT_TRUE(spooler.Read(got.data() + done, 12000));
    }
    std::vector<int16_t> expected(48000);
    for (size_t have = 0; have < expected.size() * 2;) {
        // The loader may return fewer bytes than asked for, hence the loop. The count is in bytes
        // and the buffer in 16-bit samples, so have / 2 is the next free sample.
        const long n = reference.Read(expected.data() + have / 2, expected.size() * 2 - have);
        ASSERT_GT(n, 0);
        have += size_t(n);
    }
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), got.begin())) << "the whole stream first";
    // Frame 24000 is the loop start, so the samples decoded from here are what must follow the
    // stream's last frame.
    ASSERT_TRUE(reference.Seek(24000));
    std::vector<int16_t> looped(12000);
    for (size_t have = 0; have < looped.size() * 2;) {
        const long n = reference.Read(looped.data() + have / 2, looped.size() * 2 - have);
        ASSERT_GT(n, 0);
        have += size_t(n);
    }
    EXPECT_TRUE(std::equal(looped.begin(), looped.end(), got.begin() + 48000)) << "then the loop from its start";
    spooler.Stop();
    EXPECT_FALSE(spooler.IsRunning());
    // Stopping also empties the ring, so no old sound is left for a next start.
    EXPECT_EQ(spooler.GetFilled(), 0u);
}

// The spooler asks the loader for whole frames: 4096 bytes are no multiple of a 10- or 12-byte
// frame, and the decoder refuses a room of less than one frame.
TEST(SpoolerTest, EveryChannelCountTheLoaderTakesSpoolsAsItDecodes)
{
    for (const int channels : {1, 2, 4, 5, 6}) {
        const std::vector<int16_t> mono = soundtest::Sine(22050, 330.0, 400, 0.4);
        std::vector<int16_t> pcm;
        for (int16_t v : mono) {
            for (int c = 0; c < channels; ++c) {
                // Each channel gets the tone at its own level, v, v / 2, v / 3 and so on, so
                // swapped or shifted channels would not match the reference.
                pcm.push_back(int16_t(v / (c + 1)));
            }
        }
        const std::vector<uint8_t> file = qvsound::BuildZvs(qvsound::EncodeVorbis(pcm, channels, 22050, {}), 0, true);
        COvslVorbisStrLoader loader, reference;
        ASSERT_TRUE(loader.Open(file, 0)) << channels;
        ASSERT_TRUE(reference.Open(file, 0)) << channels;
        // 400 ms at 22050 Hz is 8820 frames: 17640 bytes for one channel, 105840 for six.
        const uint32_t total = uint32_t(reference.GetTotalBytes());
        std::vector<uint8_t> expected(total);
        // Decodes the expected bytes in full first, in as many reads as the loader needs.
        for (uint32_t have = 0; have < total;) {
            const long n = reference.Read(reinterpret_cast<int16_t*>(expected.data() + have), total - have);
            ASSERT_GT(n, 0) << channels;
            have += uint32_t(n);
        }
        std::vector<uint8_t> ring(kSpoolerMinRing);
        COvslSpooler spooler;
        ASSERT_TRUE(spooler.SetRing(ring.data(), kSpoolerMinRing));
        ASSERT_TRUE(spooler.Start(&loader, 0, 0)) << channels;
        // Segments of 256 frames, as the streaming buffer reads them.
        const uint32_t segment = 256 * loader.GetBlockAlign();
        std::vector<uint8_t> got;
        while (got.size() < total) {
            // With six channels a frame is 12 bytes and a segment 3072. The last request is cut to
            // what remains, so the test never reads beyond the stream's own length.
            const uint32_t n = std::min<uint32_t>(segment, total - uint32_t(got.size()));
            ASSERT_TRUE(spooler.WaitFor(n, 2000)) << channels << " channels, at " << got.size();
            const size_t at = got.size();
            got.resize(at + n);
            ASSERT_TRUE(spooler.Read(got.data() + at, n)) << channels;
        }
        EXPECT_FALSE(spooler.HasFailed()) << channels;
        // Compared byte for byte, so a single lost or repeated frame moves all that follows and
        // fails the test.
        EXPECT_TRUE(got == expected) << channels << " channels: the spooled stream is the decoded one";
        spooler.Stop();
    }
}

// Adds a stream set with default parameters, built in a block of its own, on the device the base
// fixture opened.
class StreamChannelTest : public StreamSetTest {
protected:
    void SetUp() override
    {
        StreamSetTest::SetUp();
        ASSERT_EQ(OvslCreateStreamSet(&m_set, m_device, &m_setParams, m_setBlock.data(), m_setBlock.size), kOvslOk);
    }
    void TearDown() override
    {
        // The set is destroyed while its device still exists; the base destroys the device right
        // after.
        OvslDestroyStreamSet(m_set);
        StreamSetTest::TearDown();
    }
    OvslStreamSetParams m_setParams;
    // Sized from m_setParams, which must therefore be declared above it.
    Block m_setBlock{OvslGetStreamSetSize(&m_setParams)};
    OvslStreamSet* m_set = nullptr;
};

// A handle names one play, not a channel: its low byte is the channel index, and the rest tells
// the successive plays on that channel apart.
TEST_F(StreamChannelTest, AFifthPlayTakesTheOldestChannelAndItsHandleGoesStale)
{
    const std::vector<uint8_t>& tone = Kept(Tone(440.0, 2000));
    OvslStreamChannelParams params;
    uint32_t handles[5] = {};
    for (uint32_t& h : handles) {
        // A mask of 0 leaves the choice of channel to the set.
        ASSERT_EQ(OvslPlayStreamChannel(m_set, 0, tone, 0, &params, &h), kOvslOk);
        // The short render between plays gives them different ages, so it is clear which one is
        // the oldest.
        Render(*m_device, m_now, 20);
    }
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(handles[i] & 0xFFu, uint32_t(i)) << "free channels are taken in order";
    }
    // The four channels are taken, so the fifth play gets channel 0, whose play began first.
    EXPECT_EQ(handles[4] & 0xFFu, 0u) << "the oldest play gives up its channel";
    OvslStreamChannelStatus status;
    // handles[0] and handles[4] both name channel 0, but the older one no longer matches the play
    // there. Stop and volume calls refuse it too, so an old handle cannot disturb a newer play.
    EXPECT_EQ(OvslGetStreamChannelStatus(m_set, handles[0], &status), kOvslBadArgument);
    EXPECT_EQ(status.status, 0u) << "a stale handle zeroes the record";
    EXPECT_EQ(OvslStopStreamChannel(m_set, handles[0], 0), kOvslBadArgument);
    EXPECT_EQ(OvslSetStreamChannelVolume(m_set, handles[0], 0.5f, 0), kOvslBadArgument);
    ASSERT_EQ(OvslGetStreamChannelStatus(m_set, handles[4], &status), kOvslOk);
    EXPECT_EQ(status.status, 1u);
    EXPECT_EQ(status.info.rate, 48000u);
    EXPECT_EQ(OvslGetStreamChannelStatus(m_set, handles[1], nullptr), kOvslBadArgument);
}

// Follows the status number through a play: 3 while it waits for the update, 1 while it sounds, 0
// once it has ended.
TEST_F(StreamChannelTest, AChannelWaitsThenSoundsThenEndsIdle)
{
    const std::vector<uint8_t>& tone = Kept(Tone(660.0, 300));
    OvslStreamChannelParams params;
    params.volume = 0.5f;
    uint32_t handle = 0;
    // The mask has one bit per channel; 1 << 2 allows channel 2 and no other.
    ASSERT_EQ(OvslPlayStreamChannel(m_set, 1u << 2, tone, 0, &params, &handle), kOvslOk);
    EXPECT_EQ(handle & 0xFFu, 2u) << "the mask chooses the channel";
    OvslStreamChannelStatus status;
    ASSERT_EQ(OvslGetStreamChannelStatus(m_set, handle, &status), kOvslOk);
    EXPECT_EQ(status.status, 3u) << "the play waits for the update";
    const soundtest::Mix mix = Render(*m_device, m_now, 200);
    ASSERT_EQ(OvslGetStreamChannelStatus(m_set, handle, &status), kOvslOk);
    EXPECT_EQ(status.status, 1u);
    EXPECT_FLOAT_EQ(status.volume, 0.5f);
    // Half the limit used elsewhere, as this play runs at volume 0.5.
    EXPECT_GT(ToneLevel(mix, 660.0, 50, 200), 0.05);
    // 200 + 600 ms is well past the 300 ms of the tone, so it has ended by itself.
    Render(*m_device, m_now, 600);
    ASSERT_EQ(OvslGetStreamChannelStatus(m_set, handle, &status), kOvslOk);
    EXPECT_EQ(status.status, 0u) << "played out";

    uint32_t other = 0;
    ASSERT_EQ(OvslPlayStreamChannel(m_set, 1u << 2, tone, 0, &params, &other), kOvslOk);
    // Both plays are on channel 2, so the difference lies in the part of the handle above the low
    // byte.
    EXPECT_NE(other, handle) << "a new play gets a new generation";
    // A mask of 0 covers channel 2 as well, so the play just made is stopped without being named.
    EXPECT_EQ(OvslStopStreamChannels(m_set, 0, 0), kOvslOk);
    Render(*m_device, m_now, 50);
    ASSERT_EQ(OvslGetStreamChannelStatus(m_set, other, &status), kOvslOk);
    EXPECT_EQ(status.status, 0u);
    EXPECT_EQ(OvslPlayStreamChannel(m_set, 0, {}, 0, &params, &other), kOvslBadArgument);
}

} // namespace

namespace {

TEST_F(StreamSetTest, TheLevelMeterReadsTheBlockAtThePlayPosition)
{
    MakePlayer();
    // Half a second of silence, then a sine of amplitude 0.4 (mean absolute value 0.4 x 2 / pi).
    std::vector<int16_t> pcm(24000, 0);
    // Amplitude 0.4 gives a mean of about 0.255, far from the 0 of the silence before it, so the
    // reading tells which part of the stream was measured.
    const std::vector<int16_t> sine = soundtest::Sine(48000, 440.0, 1500, 0.4);
    pcm.insert(pcm.end(), sine.begin(), sine.end());
    const std::vector<uint8_t>& file = Kept(qvsound::BuildZvs(qvsound::EncodeVorbis(pcm, 1, 48000, {}, 0.5f), 0, true));
    OvslStreamPlayParams params;
    ASSERT_EQ(OvslPlayStream(m_player, file, 0, &params), kOvslOk);
    OvslStreamStatus status;
    // The second argument asks for the level; without it the field stays 0, as the plain call
    // further down shows.
    m_player->GetStatus(&status, true);
    EXPECT_EQ(status.level, 0.0f) << "nothing plays yet";

    // Each call renders further from where the last one ended: the first reads at 200 ms, inside
    // the silence, and the second at 900 ms, 400 ms into the tone.
    const auto levelAt = [&](uint32_t ms) {
        Render(*m_device, m_now, ms);
        OvslStreamStatus s;
        m_player->GetStatus(&s, true);
        return s;
    };
    EXPECT_LT(levelAt(200).level, 0.01f) << "in the silence";
    const OvslStreamStatus loud = levelAt(700);
    EXPECT_NEAR(loud.level, 0.4 * 2.0 / 3.14159265358979, 0.03) << "in the tone";
    OvslStreamStatus plain;
    m_player->GetStatus(&plain);
    EXPECT_EQ(plain.level, 0.0f) << "only when asked for";
    ASSERT_EQ(m_player->Pause(), kOvslOk);
    // The stream stands inside the loud part, so the 0 comes from the pause and not from the
    // samples at that position.
    EXPECT_EQ(levelAt(50).level, 0.0f) << "a paused stream has no level";
}

} // namespace
