/*
 * Checks that ScrambleBuffer undoes itself when run twice with one key, that its stream comes from
 * the key alone and not from earlier calls, and what state it leaves behind.
 */
#include "game/scramble.h"

#include <vector>

#include <gtest/gtest.h>

namespace {

std::vector<uint8_t> Pattern(size_t n)
{
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) {
        v[i] = uint8_t(i * 37 + 11);
    }
    return v;
}

TEST(ScrambleTest, TwiceWithTheSameKeyRestoresEveryLength)
{
    for (size_t n : {size_t(1), size_t(2), size_t(3), size_t(7), size_t(668), size_t(4144), size_t(100'001)}) {
        std::vector<uint8_t> data = Pattern(n);
        const std::vector<uint8_t> clear = data;
        ScrambleBuffer(uint32_t(n), data.data(), kScrambleFileKey);
        // Below four bytes the stream could happen to be all zeros and leave the data as it was.
        if (n >= 4) {
            EXPECT_NE(data, clear) << n; // the stream really changes the bytes
        }
        ScrambleBuffer(uint32_t(n), data.data(), kScrambleFileKey);
        EXPECT_EQ(data, clear) << n;
    }
}

TEST(ScrambleTest, ZeroLengthChangesNothingAndOneByteDrawsOnce)
{
    uint8_t byte = 0x5A;
    ScrambleBuffer(0, &byte, 1234);
    EXPECT_EQ(byte, 0x5A);
    // Even with no bytes to change, the key becomes the state.
    EXPECT_EQ(GetScrambleState(), 1234u);

    ScrambleBuffer(1, &byte, 1234);
    const uint32_t once = 1234u * kScrambleMultiplier + kScrambleAddend;
    EXPECT_EQ(GetScrambleState(), once);
    const uint32_t v = once >> 16;
    EXPECT_EQ(byte, uint8_t(0x5A ^ ((v & 0xFF) ^ ((v >> 8) & 0xFF))));
}

TEST(ScrambleTest, StreamDependsOnlyOnTheKey)
{
    // Scrambling XORs, so a buffer of zeros comes out as the bare stream.
    std::vector<uint8_t> a(512, 0), b(512, 0), other(99, 1);
    ScrambleBuffer(512, a.data(), 77);
    ScrambleBuffer(99, other.data(), 5); // another call in between
    ScrambleBuffer(512, b.data(), 77);
    EXPECT_EQ(a, b);
    std::vector<uint8_t> c(512, 0);
    ScrambleBuffer(512, c.data(), 78);
    EXPECT_NE(a, c);
}

} // namespace
