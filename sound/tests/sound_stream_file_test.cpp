/*
 * Checks the engine-file version of a stream file, first by direct reads and then as the source of
 * playing streams. A file can be opened whole, as a part of another, on a borrowed handle or over
 * memory; the first two need the engine's system, which the base fixture makes. The derived
 * fixture adds a loopback device and a player, and its tests judge a play by the rendered mix and
 * the player's status. The player's thread holds references to the file it reads, so these tests
 * wait for or check a count of zero before the file goes out of scope.
 */
#include "sound/engine/sound_stream_file.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ovgl/system.h"
#include "sound/library/ovsl_device.h"
#include "sound/library/ovsl_stream_player.h"
#include "sound/library/ovsl_types.h"
#include "sound/tests/sound_fixtures.h"
#include "tools/sound/sound_writers.h"

namespace {

using ovgl::CSoundStreamFile;
using soundtest::Rms;
using soundtest::ToneLevel;

// The stream closes on return, so the bytes are on disk before the caller opens the path.
// Truncating lets several cases reuse one name without leaving the tail of a longer file.
std::string WriteTempFile(const char* name, const std::vector<uint8_t>& bytes)
{
    const std::string path = ::testing::TempDir() + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

class SoundStreamFileTest : public ::testing::Test {
protected:
    // Without the system, OpenFile and OpenPart fail with kOvslDeviceFailed, so no test here could
    // go on.
    void SetUp() override { ASSERT_TRUE(m_system.IsReady()); }

    soundtest::EngineSystem m_system;
};

TEST_F(SoundStreamFileTest, WholeFilesAndPartsReadThroughTheEngineFiles)
{
    std::vector<uint8_t> bytes(16);
    for (size_t i = 0; i < bytes.size(); ++i) {
        // The byte at offset n is n + 1, so the first byte read tells which offset the read really
        // came from.
        bytes[i] = uint8_t(i + 1);
    }
    const std::string path = WriteTempFile("engine_strfile.bin", bytes);
    CSoundStreamFile whole, part, closed;
    ASSERT_EQ(whole.OpenFile(path.c_str()), kOvslOk);
    EXPECT_EQ(whole.OpenFile(path.c_str()), kOvslAlreadyOpen);
    EXPECT_EQ(closed.OpenFile(nullptr), kOvslBadArgument);
    EXPECT_EQ(closed.OpenFile((path + ".missing").c_str()), kOvslOpenFailed);
    EXPECT_EQ(closed.OpenPart(0, 0, 4), kOvslBadArgument);
    // 12 + 8 is 20, past the 16 bytes of the file.
    EXPECT_EQ(closed.OpenPart(whole.GetHandle(), 12, 8), kOvslBadArgument) << "a part past the end";
    EXPECT_FALSE(closed.IsOpen());
    EXPECT_EQ(whole.GetSize(), 16u);
    EXPECT_EQ(whole.GetKind(), kStrFileFixed);
    EXPECT_FALSE(whole.IsMemory());
    EXPECT_EQ(whole.GetPointer(0), nullptr);
    // The part covers file offsets 4 to 11, the values 5 to 12.
    ASSERT_EQ(part.OpenPart(whole.GetHandle(), 4, 8), kOvslOk);
    EXPECT_EQ(part.GetSize(), 8u);

    struct Case {
        const char* what;
        CSoundStreamFile* file;
        uint32_t size;
        uint64_t offset;
        int32_t result;
        uint8_t first;
    };
    // Offsets count from the start of the part: offset 4 in it is file offset 8, value 9. A read
    // of 4 at offset 5 would end at 9 and is refused, though the file itself has bytes there. The
    // row order matters once: the good read after the failed one shows that a failure does not
    // stick to the file.
    const Case cases[] = {
        {"whole, inside", &whole, 4, 12, kOvslOk, 13},
        {"whole, past the end", &whole, 4, 13, kOvslReadFailed, 0},
        {"whole, again after a failed read", &whole, 4, 0, kOvslOk, 1},
        {"part, from its start", &part, 4, 0, kOvslOk, 5},
        {"part, its last bytes", &part, 4, 4, kOvslOk, 9},
        {"part, past its end", &part, 4, 5, kOvslReadFailed, 0},
        {"nothing to read", &part, 0, 100, kOvslOk, 0},
        {"not open", &closed, 4, 0, kOvslNotStarted, 0},
    };
    for (const Case& c : cases) {
        uint8_t out[4] = {};
        EXPECT_EQ(c.file->Read(out, c.size, c.offset), c.result) << c.what;
        // A failed or empty read promises nothing about the buffer, so its content is looked at
        // only after a real one.
        if (c.result == kOvslOk && c.size != 0) {
            EXPECT_EQ(out[0], c.first) << c.what;
        }
    }
    EXPECT_EQ(part.Read(nullptr, 4, 0), kOvslBadArgument);

    // A part outlives the file it was cut from; a borrowed handle is not closed with its borrower.
    whole.Close();
    EXPECT_FALSE(whole.IsOpen());
    CSoundStreamFile borrower;
    ASSERT_EQ(borrower.OpenBorrowed(part.GetHandle()), kOvslOk);
    EXPECT_TRUE(borrower.IsBorrowed());
    // Had this closed the shared handle, the read through part just below would fail.
    borrower.Close();
    uint8_t out[2] = {};
    ASSERT_EQ(part.Read(out, 2, 6), kOvslOk);
    // Offset 6 of the part is file offset 10, so the two bytes are 11 and 12.
    EXPECT_EQ(out[1], 12);
    part.Close();
    EXPECT_EQ(part.Read(out, 2, 0), kOvslNotStarted);
    EXPECT_EQ(part.OpenFile(path.c_str()), kOvslOk) << "a closed file opens again";
}

// A plain TEST, as the fixture's member would create the very system that must be absent here.
TEST(SoundStreamFileNoSystemTest, WithoutTheEngineFilesOnlyMemoryFilesOpen)
{
    if (ovgl::GetSystem() != nullptr) {
        GTEST_SKIP() << "an earlier test of this process made the system (ctest runs each test alone)";
    }
    const std::vector<uint8_t> bytes = {1, 2, 3, 4};
    const std::string path = WriteTempFile("engine_strfile_nosys.bin", bytes);
    CSoundStreamFile file;
    EXPECT_EQ(file.OpenFile(path.c_str()), kOvslDeviceFailed);
    EXPECT_EQ(file.OpenPart(1, 0, 1), kOvslDeviceFailed);
    EXPECT_EQ(file.OpenBorrowed(1), kOvslDeviceFailed);
    ASSERT_EQ(file.OpenMemory(bytes.data(), bytes.size()), kOvslOk);
    uint8_t out[2] = {};
    ASSERT_EQ(file.Read(out, 2, 2), kOvslOk);
    EXPECT_EQ(out[0], 3);
    // 3 + 2 is past the 4 bytes. A memory file calls that a bad argument, where an engine file
    // reports a failed read.
    EXPECT_EQ(file.Read(out, 2, 3), kOvslBadArgument);
}

// Streams played from engine files: a bad or cut file ends its stream with the failure state and
// silence, never a crash; a good one plays, also from a part of a larger file.
class EngineStreamTest : public SoundStreamFileTest {
protected:
    void SetUp() override
    {
        // The base has to come first: it checks the engine files that the streams are read from.
        SoundStreamFileTest::SetUp();
        ASSERT_EQ(m_device.Open(), kOvslOk) << "the loopback device";
        ASSERT_EQ(m_player.Create(&m_device), kOvslOk);
    }
    void TearDown() override
    {
        // The player was created on the device, so it goes before the device closes.
        m_player.Destroy();
        m_device.Close();
    }
    // A mono 440 Hz tone at 48 kHz, ms long, packed as the stream format the player reads.
    static std::vector<uint8_t> Zvs(uint32_t ms)
    {
        return qvsound::BuildZvs(qvsound::EncodeVorbis(soundtest::Sine(48000, 440.0, ms, 0.4), 1, 48000, {}, 0.5f), 0,
                                 false);
    }

    OvslDevice m_device;
    OvslStreamPlayer m_player;
    // The clock, in milliseconds, that the updates made while rendering run on.
    uint32_t m_now = 1000;
};

TEST_F(EngineStreamTest, APartOfALargerFilePlaysAndACutFileEndsItsStream)
{
    std::vector<uint8_t> file(333, 0xEE); // something else before the stream
    const std::vector<uint8_t> zvs = Zvs(3000);
    file.insert(file.end(), zvs.begin(), zvs.end());
    const std::string path = WriteTempFile("engine_stream_part.bin", file);
    CSoundStreamFile whole, part;
    ASSERT_EQ(whole.OpenFile(path.c_str()), kOvslOk);
    // The part starts at an offset of 333, so a read that forgot to add the base would meet 0xEE
    // bytes instead of the stream's head.
    ASSERT_EQ(part.OpenPart(whole.GetHandle(), 333, zvs.size()), kOvslOk);
    OvslStreamPlayParams params;
    params.loopCount = -1; // only a failing read ends it
    ASSERT_EQ(m_player.Play(&part, 0, params), kOvslOk);
    const soundtest::Mix start = soundtest::Render(m_device, m_now, 300);
    EXPECT_GT(ToneLevel(start, 440.0, 50, 300), 0.1);

    // 1000 bytes of file leave the part 667 bytes, although it was opened with the full stream
    // size.
    std::filesystem::resize_file(path, 1000); // cut under the playing stream
    // Six seconds is twice the stream's length, so the loop has to go back to the file for bytes
    // past the cut.
    soundtest::Render(m_device, m_now, 6000);
    // The core's thread may be a few seconds behind on a loaded machine.
    for (int waited = 0; (m_player.GetStatus() & kStreamStarted) != 0 && waited < 10'000; waited += 10) {
        // At most 1000 further rounds; each one runs the updates, without which the player's
        // status would not move on.
        soundtest::Render(m_device, m_now, 10);
    }
    EXPECT_EQ(m_player.GetStatus() & kStreamStarted, 0u) << "a looping stream ended by the cut";
    // The core lets go of a file it failed on a little after its status says so (up to about
    // three seconds on a loaded machine): wait for it, as the file must outlive every reference.
    for (int waited = 0; part.GetRefCount() != 0 && waited < 10'000; waited += 10) {
        soundtest::Render(m_device, m_now, 10);
    }
    // The files are locals and go before TearDown destroys the player, so no reference may be left
    // by then.
    EXPECT_EQ(part.GetRefCount(), 0);
    m_player.Stop(0);
    soundtest::Render(m_device, m_now, 20);
}

TEST_F(EngineStreamTest, BadStreamFilesFailTheirPlayInSilence)
{
    const std::vector<uint8_t> zvs = Zvs(1000);
    std::vector<uint8_t> badMagic = zvs;
    badMagic[0] = 'X';
    std::vector<uint8_t> corrupt = zvs;
    // The first 32 bytes stay as they were, so the magic still matches and the damage is met only
    // later. XOR with a nonzero value changes every byte it touches.
    for (size_t i = 32; i < corrupt.size(); i += 7) {
        corrupt[i] ^= 0x5A;
    }
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"shorter than its header", std::vector<uint8_t>(zvs.begin(), zvs.begin() + 20)},
        {"cut inside the Vorbis headers", std::vector<uint8_t>(zvs.begin(), zvs.begin() + 200)},
        {"another magic", badMagic},
        {"a corrupt payload", corrupt},
        {"empty", {}},
    };
    for (const Case& c : cases) {
        const std::string path = WriteTempFile("engine_stream_bad.zvs", c.bytes);
        CSoundStreamFile file;
        ASSERT_EQ(file.OpenFile(path.c_str()), kOvslOk) << c.what;
        OvslStreamPlayParams params;
        // Opening and Play both succeed even for the empty file: neither looks at the content. The
        // failure appears once the updates have passed the play on and the reading has begun.
        ASSERT_EQ(m_player.Play(&file, 0, params), kOvslOk) << c.what;
        const soundtest::Mix mix = soundtest::Render(m_device, m_now, 300);
        EXPECT_EQ(m_player.GetStatus() & kStreamStarted, 0u) << c.what;
        EXPECT_LT(Rms(mix, 2, 100, 300), 0.01) << c.what;
        m_player.Stop(0);
        // A short stretch of updates lets the core finish with the file before it is destroyed at
        // the end of the round.
        soundtest::Render(m_device, m_now, 20);
        EXPECT_EQ(file.GetRefCount(), 0) << c.what;
    }
}

} // namespace
