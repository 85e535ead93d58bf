/*
 * Checks the byte helpers against fixed values. One four-byte pattern is read in both byte orders,
 * and writing the results back must rebuild the same pattern. Appending is tried on a vector and
 * on a string. A table of boundary bytes then checks which bytes can lead or trail a Shift-JIS
 * character.
 */
#include "host/bytes.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

TEST(BytesTest, NumbersKeepTheirByteOrderAndHighBits)
{
    const uint8_t bytes[4] = {0x81, 0xFF, 0x00, 0x9F};
    EXPECT_EQ(host::ReadLE16(bytes), 0xFF81u);
    EXPECT_EQ(host::ReadLE32(bytes), 0x9F00FF81u); // top byte above 0x7F: no sign spread
    EXPECT_EQ(host::ReadBE16(bytes), 0x81FFu);
    EXPECT_EQ(host::ReadBE32(bytes), 0x81FF009Fu);

    uint8_t out[4] = {};
    host::WriteLE32(out, 0x9F00FF81u);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 4), std::vector<uint8_t>(bytes, bytes + 4));
    host::WriteBE32(out, 0x81FF009Fu);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 4), std::vector<uint8_t>(bytes, bytes + 4));
    // The third byte is a sentinel: a 16-bit write that touched one byte too many would change
    // 0xAA.
    uint8_t two[3] = {0, 0, 0xAA};
    host::WriteLE16(two, 0x12345u); // only the low 16 bits, nothing past them
    EXPECT_EQ(two[0], 0x45);
    EXPECT_EQ(two[1], 0x23);
    EXPECT_EQ(two[2], 0xAA);
    host::WriteBE16(two, 0x8140);
    EXPECT_EQ(two[0], 0x81);
    EXPECT_EQ(two[1], 0x40);
}

TEST(BytesTest, AppendGrowsVectorsAndStrings)
{
    std::vector<uint8_t> v = {7};
    host::AppendLE32(v, 0x04030201u);
    host::AppendLE16(v, 0xBEEF);
    EXPECT_EQ(v, (std::vector<uint8_t>{7, 1, 2, 3, 4, 0xEF, 0xBE}));
    std::string s;
    host::AppendLE32(s, 0x80000041u);
    // The explicit length 4 keeps the two zero bytes; built from the literal alone, the string
    // would end after "A".
    EXPECT_EQ(s, std::string("A\0\0\x80", 4));
}

struct SjisByteCase {
    uint8_t b;
    bool lead, trail;
};

constexpr SjisByteCase kSjisByteCases[] = {
    {0x3F, false, false}, {0x40, false, true},  {0x5C, false, true}, // the trail of 表 is '\'
    {0x7E, false, true},  {0x7F, false, false}, {0x80, false, true},  {0x81, true, true},
    {0x9F, true, true},   {0xA0, false, true},  {0xDF, false, true}, // half-width kana: one byte
    {0xE0, true, true},   {0xFC, true, true},   {0xFD, false, false}, {0xFF, false, false},
};

TEST(BytesTest, SjisLeadAndTrailBytesAtTheirEdges)
{
    for (const SjisByteCase& c : kSjisByteCases) {
        // The cast to int makes a failure print a number; a uint8_t would be streamed as a
        // character.
        EXPECT_EQ(host::IsSjisLeadByte(c.b), c.lead) << std::hex << int(c.b);
        EXPECT_EQ(host::IsSjisTrailByte(c.b), c.trail) << std::hex << int(c.b);
    }
}

} // namespace
