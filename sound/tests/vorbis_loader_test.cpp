/*
 * Checks COvslVorbisStrLoader against streams built in memory: a sine is encoded to Vorbis, in
 * some tests wrapped by BuildZvs, then opened, and what the loader reports or decodes is compared
 * with what went in. Wrapped streams carry their loop start in the container, plain ones in a LOOP
 * comment, so the two forms are tested apart. Other cases cover speaker masks, refused input and
 * the raw read and seek callbacks. Several tests reopen one loader, which also shows that each
 * Open replaces the earlier state.
 */
#include <cerrno>
#include <cmath>
#include <cstdio>

#include <gtest/gtest.h>

#include "sound/library/ovsl_vorbis_loader.h"
#include "sound/library/zvs_format.h"
#include "sound/tests/sound_fixtures.h"
#include "tools/sound/sound_writers.h"

namespace {

std::vector<uint8_t> Ogg(int channels, const std::vector<std::string>& comments, uint32_t ms = 300)
{
    // The default 300 ms gives 22050 * 300 / 1000 = 6615 frames, and each channel carries the same
    // samples.
    const std::vector<int16_t> mono = soundtest::Sine(22050, 440.0, ms, 0.4);
    std::vector<int16_t> pcm;
    for (int16_t v : mono) {
        for (int c = 0; c < channels; ++c) {
            pcm.push_back(v);
        }
    }
    return qvsound::EncodeVorbis(pcm, channels, 22050, comments);
}

TEST(VorbisLoaderTest, Form1OpensUnscrambledWithItsLoopAndPlaysOnceWithTheFlag)
{
    const std::vector<uint8_t> ogg = Ogg(2, {});
    const std::vector<uint8_t> zvs = qvsound::BuildZvs(ogg, 1000, false);
    // The payload starts at byte 32. Its first four bytes must differ from the plain stream's, or
    // the successful Open below would prove nothing about unscrambling.
    EXPECT_NE(std::vector<uint8_t>(zvs.begin() + 32, zvs.begin() + 36),
              std::vector<uint8_t>(ogg.begin(), ogg.begin() + 4));
    COvslVorbisStrLoader loader;
    ASSERT_TRUE(loader.Open(zvs, 0));
    EXPECT_EQ(loader.GetInfo().channels, 2);
    EXPECT_EQ(loader.GetInfo().rate, 22050u);
    EXPECT_EQ(loader.GetInfo().totalFrames, 22050u * 300 / 1000);
    EXPECT_EQ(loader.GetInfo().loopStart, 1000u);
    // A frame of 16-bit stereo is 4 bytes, so the loop spans 4 * (6615 - 1000) = 22460 bytes.
    EXPECT_EQ(loader.GetLoopBytes(), uint64_t(4) * (loader.GetInfo().totalFrames - 1000));
    std::vector<int16_t> pcm(4096);
    EXPECT_GT(loader.Read(pcm.data(), pcm.size() * 2), 0);

    const std::vector<uint8_t> once = qvsound::BuildZvs(ogg, 1000, true);
    // The loop start is still 1000 here; the flag alone must bring the loop length to zero.
    ASSERT_TRUE(loader.Open(once, 0));
    EXPECT_EQ(loader.GetLoopBytes(), 0u);
}

TEST(VorbisLoaderTest, Form2LoopCommentIsReadAsItsFormatReadsIt)
{
    COvslVorbisStrLoader loader;
    const std::vector<uint8_t> loops = Ogg(1, {"LOOP=4410"});
    ASSERT_TRUE(loader.Open(loops, 0));
    EXPECT_FALSE(loader.PlaysOnce());
    EXPECT_EQ(loader.GetInfo().loopStart, 4410u);
    const std::vector<uint8_t> letters = Ogg(1, {"LOOP=abc"});
    // A LOOP value without a number costs the stream its loop, not its opening.
    ASSERT_TRUE(loader.Open(letters, 0));
    EXPECT_TRUE(loader.PlaysOnce());
    struct Case {
        const char* comment;
        bool loops;
        uint32_t start;
    };
    // The largest 32-bit value is accepted as a start, while a number that does not fit is refused
    // rather than cut down.
    constexpr Case kCases[] = {
        {"LOOP=44a", true, 44},   // the number ends at the first letter
        {"LOOP= 7", true, 7},     // blanks before it
        {"LOOP=\t+12", true, 12}, // and a plus sign
        {"LOOP=4294967295", true, 4294967295u},
        {"LOOP=", false, 0},
        {"LOOP=abc", false, 0},
        {"LOOP=-5", false, 0},          // no frame
        {"LOOP=99999999999", false, 0}, // past 32 bits
        {"loop=5", false, 0},           // the name as written
        {"LOOPX=5", false, 0},
    };
    for (const Case& c : kCases) {
        uint32_t v = 0;
        EXPECT_EQ(ParseLoopComment(c.comment, &v), c.loops) << c.comment;
        if (c.loops) {
            EXPECT_EQ(v, c.start) << c.comment;
        }
    }
}

// The level of each channel of everything the loader delivers.
std::vector<double> ChannelLevels(COvslVorbisStrLoader& loader)
{
    const int channels = loader.GetInfo().channels;
    std::vector<double> sums(size_t(channels), 0.0);
    std::vector<int16_t> pcm(size_t(channels) * 1024);
    size_t frames = 0;
    // Read returns a byte count, so the loop ends at 0 for the end of the stream and at -1 for an
    // error alike.
    for (long got; (got = loader.Read(pcm.data(), pcm.size() * 2)) > 0;) {
        // Bytes to frames: 8192 bytes of four-channel sound are 8192 / 2 / 4 = 1024 frames.
        const size_t n = size_t(got) / 2 / size_t(channels);
        for (size_t i = 0; i < n; ++i) {
            for (int c = 0; c < channels; ++c) {
                const double v = pcm[i * size_t(channels) + size_t(c)] / 32768.0;
                sums[size_t(c)] += v * v;
            }
        }
        frames += n;
    }
    for (double& s : sums) {
        // The level is the root mean square; a stream that delivered nothing gives 0 instead of a
        // division by zero.
        s = frames != 0 ? std::sqrt(s / double(frames)) : 0.0;
    }
    return sums;
}

// A four-channel stream whose mask names a centre and a back centre: the quad layout the host mixes
// has neither, so the centre is heard on both fronts and the back centre on both backs, each at
// half power. Without a mask the channels keep the quad layout.
TEST(VorbisLoaderTest, AChannelMaskOfOtherSpeakersIsMixedIntoTheLayout)
{
    struct Case {
        int loud;      // the stream's one sounding channel
        uint32_t mask; // FL FR FC BC = 0x107
        double expected[4];
    };
    // Half power is an amplitude factor of sqrt(1/2).
    constexpr double h = 0.70710678;
    // 0x633 has six bits set for four channels and cannot be matched to them; 0x603 has exactly
    // four.
    constexpr Case kCases[] = {
        {2, 0x107, {h, h, 0, 0}}, {3, 0x107, {0, 0, h, h}}, {0, 0x107, {1, 0, 0, 0}},
        {2, 0, {0, 0, 1, 0}},     {3, 0x633, {0, 0, 0, 1}}, // more speakers than channels: the default layout
        {3, 0x603, {0, 0, 0, 1}},                           // side speakers play behind
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "mask " << c.mask << " channel " << c.loud);
        const std::vector<int16_t> mono = soundtest::Sine(22050, 440.0, 400, 0.4);
        std::vector<int16_t> pcm(mono.size() * 4, 0);
        for (size_t i = 0; i < mono.size(); ++i) {
            // With a single sounding channel, level found on another host channel can be put down
            // to the mixing.
            pcm[i * 4 + size_t(c.loud)] = mono[i];
        }
        const std::vector<uint8_t> zvs =
            qvsound::BuildZvs(qvsound::EncodeVorbis(pcm, 4, 22050, {}, 0.8f), 0, true, c.mask);
        COvslVorbisStrLoader loader;
        ASSERT_TRUE(loader.Open(zvs, 0));
        const std::vector<double> levels = ChannelLevels(loader);
        // A sine of peak 0.4 has a level of 0.4 / sqrt(2), about 0.283; dividing by it turns the
        // results into gains, and the tolerance leaves room for the lossy codec.
        const double full = 0.4 / std::sqrt(2.0);
        for (int ch = 0; ch < 4; ++ch) {
            EXPECT_NEAR(levels[size_t(ch)] / full, c.expected[ch], 0.08) << "host channel " << ch;
        }
    }
}

TEST(VorbisLoaderTest, BadFilesFailToOpen)
{
    COvslVorbisStrLoader loader;
    const std::vector<uint8_t> ogg = Ogg(1, {});
    std::vector<uint8_t> zvs = qvsound::BuildZvs(ogg, 0, true);
    EXPECT_TRUE(loader.Open(zvs, 0));
    zvs[4] = uint8_t(zvs[4] + 1); // payload size past the end
    EXPECT_FALSE(loader.Open(zvs, 0));
    // The loader was open from the good file above, so a failed Open must also give up the
    // previous stream.
    EXPECT_FALSE(loader.IsOpen());
    std::vector<uint8_t> magic = ogg;
    magic[0] = 'X';
    EXPECT_FALSE(loader.Open(magic, 0));
    EXPECT_FALSE(loader.Open(ogg, uint32_t(ogg.size()))); // offset at the end
    std::vector<uint8_t> garbage(600, 0x5A);
    // The right first four bytes get past a check of the magic, so the refusal has to come from
    // the stream's structure.
    garbage[0] = 'O', garbage[1] = 'g', garbage[2] = 'g', garbage[3] = 'S';
    EXPECT_FALSE(loader.Open(garbage, 0));
    EXPECT_FALSE(loader.Open(Ogg(3, {}), 0)); // three channels: no layout
    std::vector<int16_t> out(16);
    // With nothing open, Read answers -1, which callers can tell from the 0 at the end of a
    // stream.
    EXPECT_EQ(loader.Read(out.data(), 32), -1);
}

TEST(VorbisLoaderTest, CallbacksRestoreOnlyTheScrambledBytesAndRefuseBadSeeks)
{
    const std::vector<uint8_t> ogg = Ogg(1, {});
    const std::vector<uint8_t> zvs = qvsound::BuildZvs(ogg, 0, true);
    COvslVorbisStrLoader loader;
    ASSERT_TRUE(loader.Open(zvs, 0));
    // Ten bytes from 250 straddle the end of the scrambled range: six need restoring and four must
    // be left as they are.
    ASSERT_EQ(loader.CallbackSeek(250, SEEK_SET), 0);
    uint8_t bytes[10];
    ASSERT_EQ(loader.CallbackRead(bytes, 1, 10), 10u);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(bytes[i], ogg[size_t(250 + i)]) << i; // 250..255 restored, 256.. stored plain
    }
    errno = 0;
    EXPECT_EQ(loader.CallbackSeek(1, SEEK_END), -1);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(loader.CallbackSeek(-1, SEEK_SET), -1);
    EXPECT_EQ(loader.CallbackSeek(0, SEEK_END), 0);
    // Positions count from the start of the payload, so its end is the plain stream's size without
    // the 32 header bytes.
    EXPECT_EQ(loader.CallbackTell(), long(ogg.size()));
    EXPECT_EQ(loader.CallbackRead(bytes, 1, 10), 0u); // at the end
    // Since 7 is odd, o * 7 modulo 256 takes each byte value once over the 256 offsets.
    for (uint32_t o = 0; o < 256; ++o) {
        EXPECT_EQ(UnscrambleZvsByte(ScrambleZvsByte(uint8_t(o * 7), o), o), uint8_t(o * 7));
    }
}

} // namespace
