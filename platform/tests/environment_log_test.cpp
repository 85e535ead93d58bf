/*
 * Checks the environment log at two levels. The formatter gets hand-made facts and passes each
 * line to a callback, so exact text and order can be compared without a file or a particular
 * machine. The last test runs the whole path on the real machine: it points the settings at a
 * temporary folder, opens a log there, writes, closes and reads the file back. As those facts
 * differ between machines, it looks only for chosen parts.
 */
#include "platform/environment_log.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ovgl/system.h"
#include "platform/err_log_file.h"
#include "platform/registry_settings.h"

namespace {

// The context is the caller's vector, handed through the formatter as a plain pointer. Storing a
// std::string copies the text, so the line need not outlive the call.
void Collect(const char* line, void* context)
{
    static_cast<std::vector<std::string>*>(context)->push_back(line);
}

EnvironmentFacts SampleFacts()
{
    // The empty braces set all fields to zero or null. Tests rely on it: the page file and virtual
    // memory lines print 0, and a null monitor device prints as the primary one.
    EnvironmentFacts f{};
    f.userLocaleId = 1041;
    f.systemLanguageId = 1041;
    f.systemUiLanguage = 1033;
    f.groups[1] = true;
    f.memoryKnown = true;
    f.memoryLoad = 0x2A;
    // Needs more than 32 bits, so a formatter that cuts the value to 32 bits would lose the
    // leading 3 of 3ffff0000.
    f.totalPhys = 0x3FFFF0000ull;
    f.availPhys = 0x1000;
    f.tempFolder = "/tmp/";
    f.saveFolder = "/home/a/SAVEDATA/";
    f.workFolder = "/opt/qorvu/";
    f.soundSetting = 1;
    f.movieSetting = 0;
    f.fullScreen = 1;
    return f;
}

TEST(EnvironmentLog, LinesInOrderWithTheSystemsSpelling)
{
    // The last field picks the word in the line: 0 DEFAULT, 1 STRETCH, 2 CENTER. The sizes differ
    // in digits to show the padding: 640 fills up to four places and depth 8 to two.
    static const EnvironmentDisplayMode kModes[] = {
        {640, 480, 32, 60, 0},
        {1920, 1080, 16, 144, 2},
        {800, 600, 8, 75, 1},
    };
    EnvironmentFacts f = SampleFacts();
    f.modes = kModes;
    f.modeCount = 3;
    std::vector<std::string> lines;
    FormatEnvironmentLog(f, Collect, &lines);

    // The text is compared letter by letter, unusual spellings included, so a spelling changed in
    // the formatter must change here as well. Memory values are hexadecimal without a prefix,
    // language ids decimal.
    const std::vector<std::string> expected = {
        "user default LCID = 1041\n",
        "system default langage ID = 1041\n",
        "system default UI langage = 1033\n",
        "autholity level --------------------------------\n",
        "USERS\n",
        "------------------------------------------------\n",
        "memory status --------------------------------\n",
        "dwMemoryLoad = 2a\n",
        "ullTotalPhys = 3ffff0000\n",
        "ullAvailPhys = 1000\n",
        "ullTotalPageFile = 0\n",
        "ullAvailPageFile = 0\n",
        "ullTotalVirtual = 0\n",
        "ullAvailVirtual = 0\n",
        "ullAvailExtendedVirtual = 0\n",
        "------------------------------------------------\n",
        "temp folder path = /tmp/\n",
        "save folder path = /home/a/SAVEDATA/\n",
        "work folder path = /opt/qorvu/\n",
        "sound setting = 1\n",
        "movie setting = 0\n",
        "full screen = 1\n",
        "monitor device = primaly\n",
        "[  0] DEFAULT  640 x  480, (32bpp 60MHz)\n",
        "[  1] CENTER  1920 x 1080, (16bpp 144MHz)\n",
        "[  2] STRETCH  800 x  600, ( 8bpp 75MHz)\n",
    };
    EXPECT_EQ(lines, expected);
}

TEST(EnvironmentLog, OptionalLinesAppearOnlyWithTheirFacts)
{
    EnvironmentFacts f = SampleFacts();
    f.digitizer = 0xC1;
    f.groups[0] = f.groups[2] = f.groups[3] = true;
    f.windowsFolder = "C:\\WINDOWS";
    f.monitorDevice = "\\\\.\\DISPLAY2";
    // The facts hold only a pointer into this string, so it has to live until the formatter has
    // run.
    const std::string longPath(600, 'p');
    f.tempFolder = longPath.c_str();
    std::vector<std::string> lines;
    FormatEnvironmentLog(f, Collect, &lines);

    ASSERT_GT(lines.size(), 10u);
    // The touch line comes after the three language lines and moves the rest down by one: heading
    // at 4, ADMINS at 5, USERS at 6, POWER_USERS at 8.
    EXPECT_EQ(lines[3], "touch device detected\n");
    EXPECT_EQ(lines[5], "ADMINS\n");
    EXPECT_EQ(lines[8], "POWER_USERS\n");
    auto find = [&](const std::string& start) {
        for (const std::string& l : lines) {
            if (l.compare(0, start.size(), start) == 0) {
                return l;
            }
        }
        return std::string();
    };
    EXPECT_EQ(find("windows folder path"), "windows folder path = C:\\WINDOWS\n");
    EXPECT_EQ(find("monitor device"), "monitor device = \\\\.\\DISPLAY2\n");
    // Long lines are cut before the newline is added: 19 characters of label and 493 of the path
    // make 512, and the line still ends properly.
    EXPECT_EQ(find("temp folder path"), "temp folder path = " + std::string(493, 'p') + "\n");
    EXPECT_EQ(lines.back(), "monitor device = \\\\.\\DISPLAY2\n"); // no modes

    f = SampleFacts();
    f.memoryKnown = false;
    lines.clear();
    FormatEnvironmentLog(f, Collect, &lines);
    // The sample still holds a total of 0x3FFFF0000; with memoryKnown false the formatter prints 0
    // in its place.
    EXPECT_EQ(lines[8], "ullTotalPhys = 0\n");
}

// A file that cannot be opened gives an empty text, so the searches for expected parts then fail.
std::string ReadFile(const std::string& path)
{
    std::string text;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char chunk[4096];
        size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
            text.append(chunk, n);
        }
        std::fclose(f);
    }
    return text;
}

TEST(EnvironmentLog, WritesThisMachinesFactsAndTheMissingSettings)
{
    // The system lives as long as the program, as in the game: its block is never freed.
    static std::vector<uint8_t>& s_systemBlock = *new std::vector<uint8_t>();
    // Another test in the same program may have created the system already; only one that is
    // missing is made, on a block of 32 MiB.
    if (ovgl::GetSystem() == nullptr) {
        s_systemBlock.assign(32u << 20, 0);
        ASSERT_NE(ovgl::CreateSystem(s_systemBlock.data(), s_systemBlock.size(), &ovgl::kEngineSystemConfig), nullptr);
    }
    // mkdtemp writes the final name over the X characters, so this must be a writable array, not a
    // pointer to a literal.
    char pattern[] = "/tmp/qv_envlog_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    setenv("QORVU_CONFIG_DIR", dir.c_str(), 1); // settings of this test only
    ASSERT_TRUE(OpenLogFileAtPath((dir + "/env.log").c_str()));
    WriteEnvironmentLog();
    CloseLogFile();
    const std::string log = ReadFile(dir + "/env.log");

    // The leading tab is the end of the time stamp, which ties each part to the start of a line's
    // text.
    for (const char* part : {"\tuser default LCID = ", "\tautholity level ----", "\tmemory status ----",
                             "\tullAvailExtendedVirtual = 0\n", "\ttemp folder path = ", "\twork folder path = ",
                             "\tsound setting = 1\n", "\tmovie setting = 1\n", "\tmonitor device = primaly\n"}) {
        EXPECT_NE(log.find(part), std::string::npos) << part << "\n" << log;
    }
    EXPECT_EQ(log.find("windows folder path"), std::string::npos);
    EXPECT_EQ(log.find("ullTotalPhys = 0\n"), std::string::npos); // this machine has memory
    // The missing settings were written as 0.
    uint32_t value = 7;
    // The 7 set before shows that the call really stored a value. The stored setting is 0 although
    // the log reports sound as 1.
    EXPECT_EQ(GetRegistryDword("SoundMode", &value), 1);
    EXPECT_EQ(value, 0u);
    std::remove((dir + "/env.log").c_str());
}

} // namespace
