/*
 * Queries the host for locale, temp folder, machine facts and product version in this process, and
 * compares the answers with fixed values or with each other. The locale and temp folder tests
 * steer the result through environment variables; these are process-wide, so an override lives in
 * a scoped object that puts the old value back. The remaining tests take the machine as it is and
 * mostly assert bounds.
 */
#include "host/system_info.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "host/user_dirs.h"

namespace {

class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : m_name(name)
    {
        const char* old = std::getenv(name);
        // Remembers unset apart from set-but-empty, so the destructor can restore either state
        // exactly.
        m_had = old != nullptr;
        if (m_had) {
            // Copied before the variable changes, because setenv and unsetenv may invalidate the
            // string getenv returned.
            m_old = old;
        }
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnv()
    {
        if (m_had) {
            setenv(m_name, m_old.c_str(), 1);
        } else {
            unsetenv(m_name);
        }
    }

private:
    // Not copied: the name must outlive the object, as the string literals used here do.
    const char* m_name;
    bool m_had = false;
    std::string m_old;
};

TEST(SystemInfo, LocaleIdsFromTheLanguageSettings)
{
    struct Case {
        const char* lcAll;
        const char* lang;
        uint32_t id;
    };
    // A null lcAll removes LC_ALL. The last row sets it to an empty string, which must count as
    // absent: LANG decides and zh_TW gives 0x0404.
    const Case cases[] = {
        {nullptr, "ja_JP.UTF-8", 0x0411}, {nullptr, "en_US.UTF-8", 0x0409}, {nullptr, "en_GB", 0x0809},
        {nullptr, "C.UTF-8", 0x007F},     {nullptr, "POSIX", 0x007F},       {nullptr, "xx_YY", 0},
        {"de_DE@euro", "ja_JP", 0x0407},  {"", "zh_TW.Big5", 0x0404},
    };
    // Cleared for the whole table so that a value inherited from the shell cannot influence the
    // result.
    ScopedEnv messages("LC_MESSAGES", nullptr);
    for (const Case& c : cases) {
        ScopedEnv all("LC_ALL", c.lcAll);
        ScopedEnv lang("LANG", c.lang);
        EXPECT_EQ(host::GetUserLocaleId(), c.id) << c.lang;
    }
}

TEST(SystemInfo, TempFolderIsASystemPathEndingInASeparator)
{
    {
        ScopedEnv tmp("TMPDIR", "/var/tmp");
        EXPECT_STREQ(host::GetTempFolderPath(), "C:\\var\\tmp\\");
    }
    ScopedEnv tmp("TMPDIR", nullptr);
    EXPECT_STREQ(host::GetTempFolderPath(), "C:\\tmp\\");
}

TEST(SystemInfo, MachineFactsAreConsistent)
{
    uint32_t regs[4] = {};
    ASSERT_TRUE(host::QueryCpuid(0, 0, regs));
    EXPECT_GE(regs[0], 1u); // every x86-64 processor has leaf 1
    host::MemoryFacts memory;
    ASSERT_TRUE(host::GetMemoryFacts(&memory));
    EXPECT_GT(memory.totalPhys, 0u);
    EXPECT_LE(memory.availPhys, memory.totalPhys);
    EXPECT_GE(memory.totalPageFile, memory.totalPhys);
    EXPECT_LE(memory.loadPercent, 100u);
    EXPECT_EQ(memory.availExtendedVirtual, 0u);
    host::OsFacts os;
    ASSERT_TRUE(host::GetOsFacts(&os));
    EXPECT_STREQ(os.sysname, "Linux");
    EXPECT_EQ(host::GetProcessBitness(), 1);
    EXPECT_GE(host::GetProcessorCount(), 1);
    EXPECT_FALSE(host::IsUserInBuiltinGroup(547));
    EXPECT_FALSE(host::IsUserInBuiltinGroup(12345));
    EXPECT_NE(host::ReadTimeStampCounter(), 0u);
}

TEST(SystemInfoTest, OnlyTheRunningProgramCarriesTheProductVersion)
{
    char own[4096];
    ASSERT_TRUE(host::GetModuleFileName(own, sizeof own));
    char version[256];
    ASSERT_TRUE(host::GetFileProductVersion(own, version, sizeof version));
    EXPECT_STREQ(version, QORVU_PRODUCT_VERSION);
    char small[3];
    ASSERT_TRUE(host::GetFileProductVersion(own, small, sizeof small));
    EXPECT_EQ(std::strlen(small), 2u) << "cut to the buffer";
    EXPECT_FALSE(host::GetFileProductVersion("C:\\tmp\\other.exe", version, sizeof version));
    // The buffer still held the version from the earlier call, so this shows that a failed query
    // empties it.
    EXPECT_STREQ(version, "");
    EXPECT_FALSE(host::GetFileProductVersion(nullptr, version, sizeof version));
}

} // namespace
