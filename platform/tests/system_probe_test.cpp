#include "platform/system_probe.h"

#include <cstring>

#include <gtest/gtest.h>

namespace {

TEST(SystemProbe, CpuNamesFromVendorFamilyAndModel)
{
    struct Case {
        const char* vendor;
        int family, model, brand;
        bool l2;
        const char* name;
    };
    const Case cases[] = {
        {"GenuineIntel", 4, 8, 0, false, "486DX4"},
        {"GenuineIntel", 4, 6, 0, false, "IntelCPU"}, // no name of its own
        {"GenuineIntel", 5, 7, 0, false, "Pentium"},
        {"GenuineIntel", 5, 8, 0, false, "MMX Pentium"},
        {"GenuineIntel", 6, 5, 0, false, "Celeron"},
        {"GenuineIntel", 6, 5, 0, true, "Pentium 2"},
        {"GenuineIntel", 6, 8, 3, false, "Celeron"},
        {"GenuineIntel", 6, 11, 2, false, "Pentium 3"},
        {"GenuineIntel", 7, 9, 0, false, "Itanium (IA-64)"},
        {"GenuineIntel", 15, 2, 10, false, "Celeron"},
        {"GenuineIntel", 15, 1, 8, false, "Pentium 4"},
        {"GenuineIntel", 15, 4, 0, false, "IntelCPU"},
        {"AuthenticAMD", 5, 8, 0, false, "K6-2"},
        {"AuthenticAMD", 6, 10, 0, false, "AthlonXP(BT core)"},
        {"AuthenticAMD", 15, 1, 0, false, "AMDCPU"},
        {"UMC UMC UMC ", 4, 2, 0, false, "GreenCPU U5S"},
        {"GenuineTMx86", 5, 4, 0, false, "Crusoe(TM3X00/TM5X00)"},
        {"CentaurHauls", 5, 8, 0, false, "CentaurCPU"},
        {"Geode by NSC", 5, 5, 0, false, "NationalSemiconductorCPU"},
        {"SomeoneElse!", 6, 1, 0, false, "Unknown"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(SelectCpuName(c.vendor, c.family, c.model, c.brand, c.l2), c.name)
            << c.vendor << " " << c.family << "/" << c.model;
    }
}

TEST(SystemProbe, L2DescriptorsAreFoundInAnyRegisterButTheCountByte)
{
    const uint32_t none[4] = {0x00000001, 0, 0, 0};
    const uint32_t inEdx[4] = {0x00000001, 0, 0, 0x00430000};
    const uint32_t countOnly[4] = {0x00000043, 0, 0, 0};
    const uint32_t invalidRegister[4] = {0x00000001, 0x80000041, 0, 0};
    EXPECT_FALSE(HasL2CacheDescriptor(none));
    EXPECT_TRUE(HasL2CacheDescriptor(inEdx));
    EXPECT_FALSE(HasL2CacheDescriptor(countOnly));
    EXPECT_FALSE(HasL2CacheDescriptor(invalidRegister));
}

TEST(SystemProbe, ClockFromCounterAndMilliseconds)
{
    EXPECT_EQ(CpuClockMhzFromSamples(6'000'000'000ull, 2001), 2998);
    EXPECT_EQ(CpuClockMhzFromSamples(123, 0), 0);
    EXPECT_GT(MeasureCpuClockMhzOver(20), 0); // every x86-64 processor has the counter
}

TEST(SystemProbe, ProbesFillTheRecordFromThisMachine)
{
    SystemProbeRecord record;
    std::memset(&record, 0x33, sizeof record);
    InitSystemProbeRecord(&record);
    EXPECT_EQ(record.cpuName[0], 0);
    EXPECT_EQ(record.totalPhysMiB, 0);

    ASSERT_EQ(ProbeOs(&record), 1);
    EXPECT_EQ(record.osKind, 0);
    EXPECT_EQ(std::strncmp(record.osName, "Linux ", 6), 0) << record.osName;
    EXPECT_LT(std::strlen(record.osName), 128u);
    EXPECT_EQ(record.processBitness, 1);

    ASSERT_EQ(ProbeMemory(&record), 1);
    EXPECT_GT(record.totalPhysMiB, 0);
    EXPECT_LE(record.availPhysMiB, record.totalPhysMiB);
    EXPECT_EQ(record.reserved, 0);
}

TEST(SystemProbe, ProcessorFromItsBrandString)
{
    // Spins two seconds for the clock, as the probe does.
    SystemProbeRecord record;
    InitSystemProbeRecord(&record);
    ASSERT_EQ(ProbeCpu(&record), 1);
    EXPECT_GT(std::strlen(record.cpuName), 0u);
    EXPECT_NE(record.cpuName[0], ' ');
    EXPECT_NE(record.cpuName[std::strlen(record.cpuName) - 1], ' ');
    EXPECT_GE(record.cpuFamily, 4);
    EXPECT_GT(record.cpuClockMhz, 0);
    EXPECT_GE(record.processorCount, 1);
}

TEST(SystemProbe, TextBuffersKeepAtMost127Characters)
{
    char buffer[128];
    char longText[300];
    std::memset(longText, 'x', sizeof longText - 1);
    longText[sizeof longText - 1] = 0;

    CopyText128(buffer, longText);
    EXPECT_EQ(std::strlen(buffer), 127u);
    AppendChar128(buffer, 'y');
    AppendText128(buffer, "more");
    EXPECT_EQ(std::strlen(buffer), 127u);

    CopyText128(buffer, "   ab  ");
    AppendChar128(buffer, 0);
    TrimLeadingSpaces128(buffer);
    TrimTrailingSpaces(buffer);
    EXPECT_STREQ(buffer, "ab");
    AppendText128(buffer, longText);
    EXPECT_EQ(std::strlen(buffer), 127u);
    EXPECT_EQ(std::strncmp(buffer, "abxx", 4), 0);
    ClearText128(buffer);
    EXPECT_STREQ(buffer, "");

    // A double-byte character that would not fit whole is left out.
    std::memset(buffer, 0, sizeof buffer);
    std::memset(buffer, 'z', 126);
    AppendText128(buffer, "\x82\xa0");
    EXPECT_EQ(std::strlen(buffer), 126u);
    FormatText128(buffer, "%s %d", "cpu", 42);
    EXPECT_STREQ(buffer, "cpu 42");
    FormatText128(buffer, "%s", longText);
    EXPECT_EQ(std::strlen(buffer), 127u);
}

TEST(SystemProbe, OrderPredicates)
{
    EXPECT_TRUE(CompareUnsignedOrder(0, 1, 0xFFFFFFFFu));
    EXPECT_FALSE(CompareUnsignedOrder(1, 1, 0xFFFFFFFFu));
    EXPECT_FALSE(CompareSignedOrder(0, 1, -1));
    EXPECT_TRUE(CompareSignedOrder(1, 1, -1));
    EXPECT_FALSE(CompareSignedOrder(1, 2, 2));
}

} // namespace
