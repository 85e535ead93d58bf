#include <cerrno>
#include <cstdio>

#include <gtest/gtest.h>

#include "sound/library/ovsl_vorbis_loader.h"
#include "sound/library/zvs_format.h"
#include "sound/tests/sound_fixtures.h"
#include "tools/sound/sound_writers.h"

namespace {

std::vector<uint8_t> Ogg(int channels, const std::vector<std::string>& comments, uint32_t ms = 300)
{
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
    EXPECT_NE(std::vector<uint8_t>(zvs.begin() + 32, zvs.begin() + 36),
              std::vector<uint8_t>(ogg.begin(), ogg.begin() + 4));
    COvslVorbisStrLoader loader;
    ASSERT_TRUE(loader.Open(zvs, 0));
    EXPECT_EQ(loader.GetInfo().channels, 2);
    EXPECT_EQ(loader.GetInfo().rate, 22050u);
    EXPECT_EQ(loader.GetInfo().totalFrames, 22050u * 300 / 1000);
    EXPECT_EQ(loader.GetInfo().loopStart, 1000u);
    EXPECT_EQ(loader.GetLoopBytes(), uint64_t(4) * (loader.GetInfo().totalFrames - 1000));
    std::vector<int16_t> pcm(4096);
    EXPECT_GT(loader.Read(pcm.data(), pcm.size() * 2), 0);

    const std::vector<uint8_t> once = qvsound::BuildZvs(ogg, 1000, true);
    ASSERT_TRUE(loader.Open(once, 0));
    EXPECT_EQ(loader.GetLoopBytes(), 0u);
}

TEST(VorbisLoaderTest, Form2LoopCommentNeedsDigitsOnly)
{
    COvslVorbisStrLoader loader;
    const std::vector<uint8_t> loops = Ogg(1, {"LOOP=4410"});
    ASSERT_TRUE(loader.Open(loops, 0));
    EXPECT_FALSE(loader.PlaysOnce());
    EXPECT_EQ(loader.GetInfo().loopStart, 4410u);
    const std::vector<uint8_t> letters = Ogg(1, {"LOOP=44a"});
    ASSERT_TRUE(loader.Open(letters, 0));
    EXPECT_TRUE(loader.PlaysOnce());
    uint32_t v = 0;
    EXPECT_FALSE(ParseLoopComment("LOOP=", &v));
    EXPECT_FALSE(ParseLoopComment("LOOP=99999999999", &v));
}

TEST(VorbisLoaderTest, BadFilesFailToOpen)
{
    COvslVorbisStrLoader loader;
    const std::vector<uint8_t> ogg = Ogg(1, {});
    std::vector<uint8_t> zvs = qvsound::BuildZvs(ogg, 0, true);
    EXPECT_TRUE(loader.Open(zvs, 0));
    zvs[4] = uint8_t(zvs[4] + 1); // payload size past the end
    EXPECT_FALSE(loader.Open(zvs, 0));
    EXPECT_FALSE(loader.IsOpen());
    std::vector<uint8_t> magic = ogg;
    magic[0] = 'X';
    EXPECT_FALSE(loader.Open(magic, 0));
    EXPECT_FALSE(loader.Open(ogg, uint32_t(ogg.size()))); // offset at the end
    std::vector<uint8_t> garbage(600, 0x5A);
    garbage[0] = 'O', garbage[1] = 'g', garbage[2] = 'g', garbage[3] = 'S';
    EXPECT_FALSE(loader.Open(garbage, 0));
    EXPECT_FALSE(loader.Open(Ogg(3, {}), 0)); // three channels: no layout
    std::vector<int16_t> out(16);
    EXPECT_EQ(loader.Read(out.data(), 32), -1);
}

TEST(VorbisLoaderTest, CallbacksRestoreOnlyTheScrambledBytesAndRefuseBadSeeks)
{
    const std::vector<uint8_t> ogg = Ogg(1, {});
    const std::vector<uint8_t> zvs = qvsound::BuildZvs(ogg, 0, true);
    COvslVorbisStrLoader loader;
    ASSERT_TRUE(loader.Open(zvs, 0));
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
    EXPECT_EQ(loader.CallbackTell(), long(ogg.size()));
    EXPECT_EQ(loader.CallbackRead(bytes, 1, 10), 0u); // at the end
    for (uint32_t o = 0; o < 256; ++o) {
        EXPECT_EQ(UnscrambleZvsByte(ScrambleZvsByte(uint8_t(o * 7), o), o), uint8_t(o * 7));
    }
}

} // namespace
