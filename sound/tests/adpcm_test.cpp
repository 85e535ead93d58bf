#include <cmath>
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include "sound/library/ovsl_adpcm.h"

namespace {

// One mono block of 9 samples: the head, then one word of eight nibbles (low nibble first).
std::vector<uint8_t> MonoBlock(int16_t first, uint8_t index, std::vector<uint8_t> word)
{
    std::vector<uint8_t> b(4 + word.size(), 0);
    b[0] = uint8_t(first & 0xFF);
    b[1] = uint8_t((first >> 8) & 0xFF);
    b[2] = index;
    for (size_t i = 0; i < word.size(); ++i) {
        b[4 + i] = word[i];
    }
    return b;
}

TEST(AdpcmTest, DecodesToTheImaReferenceValues)
{
    // Nibbles 7, 7, 8, 3, 0, 0, 0, 0 from sample 0 at step index 0:
    // step 7: 7 * 15 >> 3 = 13; index 8, step 16: 16 * 15 >> 3 = 30 -> 43; index 16, step 34:
    // 34 >> 3 = 4 subtracted -> 39; index 15, step 31: 31 * 7 >> 3 = 27 -> 66; index 14, step 28:
    // 28 >> 3 = 3 -> 69; index 13 (25): 3 -> 72; index 12 (23): 2 -> 74; index 11 (21): 2 -> 76.
    const std::vector<uint8_t> block = MonoBlock(0, 0, {0x77, 0x38, 0x00, 0x00});
    int16_t out[9] = {};
    ASSERT_TRUE(DecodeImaAdpcm(block.data(), block.size(), 1, 9, 9, out));
    const int16_t expected[9] = {0, 13, 43, 39, 66, 69, 72, 74, 76};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(out[i], expected[i]) << "sample " << i;
    }
}

TEST(AdpcmTest, StepIndexAbove88CountsAsZeroAndSamplesClamp)
{
    const std::vector<uint8_t> good = MonoBlock(0, 0, {0x77, 0x38, 0, 0});
    const std::vector<uint8_t> bad = MonoBlock(0, 95, {0x77, 0x38, 0, 0});
    int16_t a[9], b[9];
    ASSERT_TRUE(DecodeImaAdpcm(good.data(), good.size(), 1, 9, 9, a));
    ASSERT_TRUE(DecodeImaAdpcm(bad.data(), bad.size(), 1, 9, 9, b));
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(a[i], b[i]);
    }
    // 32760 + 7 * 15 >> 3 runs past the top: held at 32767.
    const std::vector<uint8_t> top = MonoBlock(32760, 0, {0x07, 0, 0, 0});
    int16_t t[9];
    ASSERT_TRUE(DecodeImaAdpcm(top.data(), top.size(), 1, 9, 9, t));
    EXPECT_EQ(t[1], 32767);
}

TEST(AdpcmTest, StereoWordsAlternateBetweenChannels)
{
    // Heads left 100, right -100; the left word adds, the right word subtracts.
    const std::vector<uint8_t> block = {100, 0, 0, 0, 0x9C, 0xFF, 0, 0, 0x07, 0, 0, 0, 0x0F, 0, 0, 0};
    int16_t out[18] = {};
    ASSERT_TRUE(DecodeImaAdpcm(block.data(), block.size(), 2, 9, 9, out));
    EXPECT_EQ(out[0], 100);
    EXPECT_EQ(out[1], -100);
    EXPECT_EQ(out[2], 113);  // left + 13
    EXPECT_EQ(out[3], -113); // right - 13
}

TEST(AdpcmTest, ShortDataFailsAndALastPartBlockDecodes)
{
    const std::vector<uint8_t> block = MonoBlock(0, 0, {0x77, 0x38, 0, 0});
    int16_t out[32];
    EXPECT_FALSE(DecodeImaAdpcm(block.data(), block.size() - 1, 1, 9, 9, out));
    EXPECT_FALSE(DecodeImaAdpcm(block.data(), block.size(), 1, 8, 8, out)); // an even block size
    EXPECT_FALSE(DecodeImaAdpcm(nullptr, 0, 1, 9, 9, out));
    // 12 frames in blocks of 9: one full block (a head and one word), then a block of 3 (a head and
    // one byte of two nibbles).
    EXPECT_EQ(ImaAdpcmDataSize(12, 1, 9), 8u + 5u);
}

struct BlockSizeCase {
    uint32_t frames;
    int channels, samplesPerBlock;
    size_t bytes;
};

constexpr BlockSizeCase kBlockSizes[] = {
    {1117, 1, 1017, (4 + 508) + (4 + 50)}, // mono: a block of N takes N / 2 + 4 bytes
    {1017, 1, 1017, 4 + 508},
    {9, 1, 9, 4 + 4},
    {4, 1, 9, 4 + 2},                              // 3 nibbles in 2 bytes
    {1117, 2, 1017, 2 * (4 + 508) + 2 * (4 + 52)}, // stereo: the words alternate, so whole words
    {5, 2, 9, 2 * (4 + 4)},
};

TEST(AdpcmTest, BlockSizesFollowTheLayoutOfEachChannelCount)
{
    for (const BlockSizeCase& c : kBlockSizes) {
        EXPECT_EQ(ImaAdpcmDataSize(c.frames, c.channels, c.samplesPerBlock), c.bytes)
            << c.frames << " frames, " << c.channels << " channels";
        // What our encoder writes fills exactly that and decodes back.
        std::vector<int16_t> pcm(size_t(c.frames) * c.channels);
        for (size_t i = 0; i < pcm.size(); ++i) {
            pcm[i] = int16_t(9000.0 * std::sin(double(i) * 0.07));
        }
        std::vector<uint8_t> coded(c.bytes + 8, 0xA5);
        EXPECT_EQ(EncodeImaAdpcm(pcm.data(), c.frames, c.channels, c.samplesPerBlock, coded.data()), c.bytes);
        for (size_t i = c.bytes; i < coded.size(); ++i) {
            EXPECT_EQ(coded[i], 0xA5) << "nothing written past the data, " << c.frames << " frames";
        }
        std::vector<int16_t> back(pcm.size());
        ASSERT_TRUE(DecodeImaAdpcm(coded.data(), c.bytes, c.channels, c.samplesPerBlock, c.frames, back.data()))
            << c.frames << " frames, " << c.channels << " channels: the data's own size is enough";
        EXPECT_EQ(back[0], pcm[0]);
    }
}

TEST(AdpcmTest, OurEncoderRoundTripsASine)
{
    std::vector<int16_t> pcm(2000);
    for (size_t i = 0; i < pcm.size(); ++i) {
        pcm[i] = int16_t(12000.0 * std::sin(double(i) * 0.05));
    }
    std::vector<uint8_t> coded(ImaAdpcmDataSize(2000, 1, 505));
    ASSERT_EQ(EncodeImaAdpcm(pcm.data(), 2000, 1, 505, coded.data()), coded.size());
    std::vector<int16_t> back(2000);
    ASSERT_TRUE(DecodeImaAdpcm(coded.data(), coded.size(), 1, 505, 2000, back.data()));
    for (size_t i = 100; i < pcm.size(); i += 37) {
        EXPECT_LT(std::abs(back[i] - pcm[i]), 600) << i;
    }
}

} // namespace
