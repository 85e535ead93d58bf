/*
 * Runs three byte sources through the same ReadByte, Skip and Read calls: an attached array, a
 * stream that supplies ReadByte alone, and a local file. Each stream keeps its position between
 * calls, so an expected count depends on the calls before it. Near the end a request returns what
 * is left, then 0.
 */
#include "ovgl/input_stream.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "ovgl/tests/engine_fixture.h"

using namespace ovgl;

namespace {

// Only ReadByte: Skip and Read come from the interface.
class ThreeBytes : public IInputStream {
public:
    uint32_t ReadByte(uint8_t* out) override
    {
        // Returning before the decrement keeps m_left at 0, so later calls still report the end.
        if (m_left == 0) {
            return 0;
        }
        *out = uint8_t('a' + 3 - m_left--);
        return 1;
    }

private:
    int m_left = 3;
};

} // namespace

TEST(ByteArrayInputStreamTest, SkipsReadsAndEnds)
{
    const uint8_t data[12] = {0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    CByteArrayInputStream s;
    uint8_t b = 0;
    EXPECT_EQ(s.ReadByte(&b), 0u); // no data
    // Offset 2 passes over the two leading zeros: the stream holds the values 1 to 10.
    ASSERT_EQ(s.Attach(data, 2, 10), 1);
    EXPECT_EQ(s.Skip(4), 4u);
    uint8_t buf[16] = {};
    // Six bytes remain after the skip, and 5 to 10 land in buf[3] to buf[8].
    EXPECT_EQ(s.Read(buf, 3, 10), 6u);
    EXPECT_EQ(buf[3], 5);
    EXPECT_EQ(buf[8], 10);
    EXPECT_EQ(s.ReadByte(&b), 0u);
    EXPECT_EQ(s.Read(buf, 0, 0), 0u);
    EXPECT_EQ(s.Skip(1), 0u);

    EXPECT_EQ(s.Attach(nullptr, 0, 5), 0);
    EXPECT_EQ(s.GetSize(), 10u); // the earlier data stays
    EXPECT_EQ(s.Close(), 0u);
    EXPECT_EQ(s.GetSize(), 0u);
}

TEST(InputStreamTest, InterfaceBuildsSkipAndReadOnReadByte)
{
    ThreeBytes s;
    EXPECT_EQ(s.Skip(1), 1u);
    uint8_t buf[4] = {};
    EXPECT_EQ(s.Read(buf, 1, 1), 1u);
    EXPECT_EQ(buf[1], 'b');
    // Only 'c' is left.
    EXPECT_EQ(s.Skip(5), 1u);
    EXPECT_EQ(s.Read(buf, 0, 2), 0u);

    ThreeBytes t;
    EXPECT_EQ(t.Skip(5), 3u);
}

class FileInputStreamTest : public EngineTest {};

TEST_F(FileInputStreamTest, ReadsAFileOfTheFileSystem)
{
    WriteLocal("bank.snd", "0123456789");
    CSimpleFileInputStream s;
    EXPECT_EQ(s.Open(SysPath("missing").c_str(), 0, 2, 0), 0);
    EXPECT_EQ(s.GetHandle(), 0u);
    uint8_t b = 0;
    EXPECT_EQ(s.ReadByte(&b), 0u);
    EXPECT_EQ(s.Close(), 0u);

    ASSERT_EQ(s.Open(SysPath("bank.snd").c_str(), 0, 2, 0), 1);
    EXPECT_EQ(s.ReadByte(&b), 1u);
    EXPECT_EQ(b, '0');
    EXPECT_EQ(s.Skip(3), 3u);
    // The zero fill terminates the string compared below.
    char buf[20] = {};
    EXPECT_EQ(s.Read(buf, 2, 20), 6u);
    EXPECT_STREQ(buf + 2, "456789");
    EXPECT_EQ(s.Skip(100), 0u); // at the end
    EXPECT_EQ(s.Read(buf, 0, 5), 0u);
    EXPECT_EQ(s.ReadByte(&b), 0u);
    EXPECT_EQ(s.Close(), 0u);
    EXPECT_EQ(s.GetHandle(), 0u);
}
