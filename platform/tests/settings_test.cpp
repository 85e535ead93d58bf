/*
 * Checks the settings readers and writers against a settings file, then the builders of per-user
 * paths, the creation of the user folders and the split of a file name from its path. ShellTest
 * gives each test an empty configuration folder, so a value that nothing has written yet reads as
 * missing, and the rules for missing values can be tested directly. Where a screen size matters,
 * the test describes a monitor to the headless host.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "host/settings_store.h"
#include "platform/display_checks.h"
#include "platform/paths.h"
#include "platform/registry_settings.h"
#include "platform/tests/shell_fixture.h"

namespace {

namespace fs = std::filesystem;

// Reads in binary so that comparisons are byte for byte. A file that cannot be opened gives an
// empty string, so a match with a non-empty text also proves that the file is there.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

using SettingsTest = ShellTest;

// Widths are held to 1024..1920 and heights to 576..1200. 0xFFFFFFFF reads as the lower bound, so
// it is treated as a negative number (-1) and not as a huge one.
TEST_F(SettingsTest, WindowSizesAreClampedWhenRead)
{
    struct Case {
        const char* name;
        uint32_t stored;
        int read;
    };
    const Case cases[] = {
        {"WindowSizeX", 800, 1024},  {"WindowSizeX", 2560, 1920}, {"WindowSizeX", 1024, 1024},
        {"WindowSizeX", 1366, 1366}, {"WindowSizeX", 1920, 1920}, {"WindowSizeX", 0xFFFFFFFF, 1024},
        {"WindowSizeY", 1440, 1200}, {"WindowSizeY", 500, 576},   {"WindowSizeY", 768, 768},
        {"WindowSizeY", 1200, 1200},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(SetRegistryDword(c.name, c.stored), 1);
        int read = std::string(c.name) == "WindowSizeX" ? GetWindowSizeX() : GetWindowSizeY();
        EXPECT_EQ(read, c.read) << c.name << " = " << c.stored;
    }
}

// The axes are clamped separately: 2560 x 1440 becomes 1920 x 1200, which no longer has the
// screen's proportions. The second pair of reads follows the new monitor, so the first pair stored
// nothing.
TEST_F(SettingsTest, MissingSizesAreTheScreenSizeClamped)
{
    host::headless::FakeMonitor big;
    big.rect = {0, 0, 2560, 1440};
    host::headless::SetMonitors({big});
    EXPECT_EQ(GetWindowSizeX(), 1920);
    EXPECT_EQ(GetWindowSizeY(), 1200);
    big.rect = {0, 0, 1600, 900};
    host::headless::SetMonitors({big});
    EXPECT_EQ(GetWindowSizeX(), 1600);
    EXPECT_EQ(GetWindowSizeY(), 900);
}

TEST_F(SettingsTest, ScreenModeOnlyOneOrMissingMeansFullScreen)
{
    EXPECT_EQ(IsScreenModeFullScreen(), 1);
    for (auto [stored, full] : {std::pair{1u, 1}, {0u, 0}, {2u, 0}}) {
        SetRegistryDword("ScreenMode", stored);
        EXPECT_EQ(IsScreenModeFullScreen(), full) << stored;
    }
    // 5 is stored as 1. Kept as 5 it would read back as window mode, as the 2 above does.
    SetScreenModeSetting(5);
    uint32_t v = 0;
    EXPECT_EQ(GetRegistryDword("ScreenMode", &v), 1);
    EXPECT_EQ(v, 1u);
}

TEST_F(SettingsTest, SoundIsOnUnlessModeIsOneAndAMissingModeIsWritten)
{
    uint32_t v = 77;
    EXPECT_EQ(GetRegistryDword("SoundMode", &v), 0);
    EXPECT_EQ(v, 77u) << "a failed read leaves the default";
    // Reading can write: with no SoundMode stored, this call answers 1 and stores 0, which the
    // next read finds.
    EXPECT_EQ(IsSoundEnabled(), 1);
    EXPECT_EQ(GetRegistryDword("SoundMode", &v), 1);
    EXPECT_EQ(v, 0u);
    SetRegistryDword("SoundMode", 1);
    EXPECT_EQ(IsSoundEnabled(), 0);
    SetRegistryDword("SoundMode", 3);
    EXPECT_EQ(IsSoundEnabled(), 1);
}

TEST_F(SettingsTest, FirstStartWritesFullScreenAtTheScreenSize)
{
    host::headless::FakeMonitor m;
    m.rect = {0, 0, 1280, 1024};
    m.modes = {{1024, 768, 32, 60}, {1280, 1024, 32, 60}};
    host::headless::SetMonitors({m});
    InitScreenModeDefaults();
    uint32_t mode = 0, w = 0, h = 0;
    ASSERT_EQ(GetRegistryDword("ScreenMode", &mode), 1);
    ASSERT_EQ(GetRegistryDword("WindowSizeX", &w), 1);
    ASSERT_EQ(GetRegistryDword("WindowSizeY", &h), 1);
    EXPECT_EQ(mode, 1u);
    EXPECT_EQ(w, 1280u);
    EXPECT_EQ(h, 1024u);
}

TEST_F(SettingsTest, InvalidDefaultSizeWalksTheModesDown)
{
    host::headless::FakeMonitor m;
    m.rect = {0, 0, 1920, 600}; // wider than 16:9
    m.modes = {{1600, 900, 32, 60}, {1280, 720, 32, 60}, {1920, 600, 32, 60}, {1366, 768, 32, 60}};
    host::headless::SetMonitors({m});
    // Taken in list order, 1600 x 900 and then 1280 x 720 replace the pair; 1920 x 600 and 1366 x
    // 768 are wider than 1280 and are passed over. The result is therefore not the largest valid
    // mode of the list.
    InitScreenModeDefaults();
    uint32_t w = 0, h = 0;
    GetRegistryDword("WindowSizeX", &w);
    GetRegistryDword("WindowSizeY", &h);
    EXPECT_EQ(w, 1280u) << "each valid mode not larger than the pair so far replaces it";
    EXPECT_EQ(h, 720u);

    // Window mode keeps its values.
    SetRegistryDword("ScreenMode", 0);
    // 1111 is not the width of a listed mode, so a rewrite of the size would show.
    SetRegistryDword("WindowSizeX", 1111);
    InitScreenModeDefaults();
    GetRegistryDword("WindowSizeX", &w);
    EXPECT_EQ(w, 1111u);
}

// The third line is broken by "zz", which is not a hexadecimal number. Reads fall back to the
// answers for missing values and leave the file as it is; the first write keeps the old text under
// ".corrupt" and puts a new file in its place.
TEST_F(SettingsTest, CorruptFileReadsAsAbsentAndStaysUntilAValueIsWritten)
{
    std::string path = host::SettingsFilePath();
    const std::string garbage = "QORVU-SETTINGS 1\n[Software\\VarnikOstrel\\Qorvu]\nScreenMode=dword:zz\n";
    {
        std::ofstream out(path, std::ios::binary);
        out << garbage;
    }
    std::string problem;
    EXPECT_EQ(IsScreenModeFullScreen(), 1) << "read as absent";
    EXPECT_EQ(GetWindowSizeX(), 1920);
    EXPECT_TRUE(host::TakeSettingsFileProblem(&problem));
    EXPECT_NE(problem.find("line 3"), std::string::npos) << problem;
    EXPECT_FALSE(host::TakeSettingsFileProblem(&problem)) << "reported once";
    EXPECT_EQ(ReadFile(path), garbage) << "reading never rewrites";

    ASSERT_EQ(SetRegistryDword("ScreenMode", 0), 1);
    EXPECT_EQ(ReadFile(path + ".corrupt"), garbage) << "kept aside";
    EXPECT_EQ(IsScreenModeFullScreen(), 0);
    EXPECT_NE(ReadFile(path).find("ScreenMode=dword:00000000"), std::string::npos);
}

TEST_F(SettingsTest, ValuesSurviveOtherWritesAndStringsReadBack)
{
    SetRegistryDword("WindowSizeX", 1366);
    SetRegistryDword("WindowSizeY", 768);
    host::SettingsKey* key = nullptr;
    ASSERT_EQ(host::CreateSettingsKey(kRegistryKey, &key, nullptr), 0);
    const char name[] = "\\\\.\\DISPLAY2";
    // sizeof counts the closing zero, so 13 bytes are stored. That is also why the read into a
    // 4-byte value below fails.
    ASSERT_EQ(host::SetSettingsValue(key, "DisplayName", host::REG_SZ, name, sizeof(name)), 0);
    host::CloseSettingsKey(key);
    char out[260];
    ASSERT_EQ(GetDisplayNameSetting(out), 1);
    EXPECT_STREQ(out, name);
    EXPECT_EQ(GetWindowSizeX(), 1366);
    EXPECT_EQ(GetWindowSizeY(), 768);
    // A value of another type is still read into the 4 bytes.
    uint32_t v = 0;
    EXPECT_EQ(GetRegistryDword("DisplayName", &v), 0) << "too long for 4 bytes";
}

TEST_F(SettingsTest, UserFolderPathsAndTheirBuffers)
{
    std::string docs = "C:" + Temp() + "/docs";
    for (char& c : docs) {
        // The builders return paths in Windows form, so the temporary folder's path is rewritten
        // to match: "C:" in front and backslashes between the parts.
        c = c == '/' ? '\\' : c;
    }
    EXPECT_EQ(std::string(MakeSaveDataPath("sdata.qvu")), docs + "\\VarnikOstrel\\Qorvu\\SAVEDATA\\sdata.qvu");
    EXPECT_EQ(std::string(MakeUserFolderPath("")), docs + "\\VarnikOstrel\\Qorvu\\");
    EXPECT_EQ(std::string(MakeEditPath("a")), docs + "\\VarnikOstrel\\Qorvu\\EDIT\\a");
    EXPECT_EQ(std::string(MakeExchangePath("a")), docs + "\\VarnikOstrel\\Qorvu\\EXCHANGE\\a");
    EXPECT_EQ(std::string(MakePartsPath("a")), docs + "\\VarnikOstrel\\Qorvu\\PARTS\\a");
    EXPECT_EQ(std::string(MakeEventPath("a")), docs + "\\VarnikOstrel\\Qorvu\\EVENT\\a");
    EXPECT_EQ(std::string(MakeScenarioPath("a")), docs + "\\VarnikOstrel\\Qorvu\\SCENARIO\\a");
    EXPECT_EQ(std::string(MakeLogPath("Qorvu.log")), docs + "\\VarnikOstrel\\Qorvu\\LOG\\Qorvu.log");
    EXPECT_EQ(std::string(MakePreviousInstallmentPath("x.dat")), docs + "\\OSTREL\\Pelun\\TPrsn\\x.dat");

    const char* first = MakeSaveDataPath("SaveDat_00.QVU");
    // Copied before the second call, which writes over the buffer that first points to. A caller
    // must copy a path it wants to keep beyond the next call of the same builder.
    std::string kept = first;
    const char* second = MakeSaveDataPath("SaveDat_01.QVU");
    EXPECT_EQ(first, second) << "one static buffer per builder";
    EXPECT_NE(kept, std::string(second));

    std::string data = MakeDataFolderPath("KAODATA.QVU");
    EXPECT_EQ(data.substr(0, 2), "C:");
    EXPECT_EQ(data.substr(data.size() - 17), "\\DATA\\KAODATA.QVU");
    std::string module = MakeModulePath("x");
    EXPECT_EQ(module.substr(module.size() - 2), "\\x");

    // No documents folder at all: every per-user path is "".
    const char* home = std::getenv("HOME");
    // Copied because changing the environment may invalidate the pointer from getenv. HOME is put
    // back afterwards for the tests that follow in this process.
    std::string savedHome = home != nullptr ? home : "";
    unsetenv("QORVU_DOCUMENTS");
    unsetenv("XDG_DOCUMENTS_DIR");
    unsetenv("HOME");
    EXPECT_STREQ(MakeSaveDataPath("a"), "");
    EXPECT_EQ(CreateUserFolders(), 0);
    setenv("HOME", savedHome.c_str(), 1);
}

TEST_F(SettingsTest, CreateUserFoldersMakesTheFiveFoldersOnly)
{
    fs::remove_all(Temp() + "/docs"); // even the documents folder may be missing on a fresh account
    EXPECT_EQ(CreateUserFolders(), 1);
    std::string root = Temp() + "/docs/VarnikOstrel/Qorvu/";
    for (const char* f : {"SAVEDATA", "EDIT", "PARTS", "EVENT", "EXCHANGE"}) {
        EXPECT_TRUE(fs::is_directory(root + f)) << f;
    }
    EXPECT_FALSE(fs::exists(root + "LOG"));
    EXPECT_FALSE(fs::exists(root + "SCENARIO"));
    EXPECT_EQ(CreateUserFolders(), 1) << "again, with everything present";
}

// A dot in a folder name does not matter, a drive colon ends the folder part as a backslash does,
// and a trailing backslash gives an empty name. A search through single bytes would cut the last
// path inside its double-byte character.
TEST_F(SettingsTest, FileNameOfPath)
{
    struct Case {
        const char* path;
        const char* name;
    };
    const Case cases[] = {
        {"C:\\a\\b\\SaveDat_03.QVU", "SaveDat_03.QVU"},
        {"SaveDat_03.QVU", "SaveDat_03.QVU"},
        {"C:\\a.b\\noext", "noext"},
        {"C:file.txt", "file.txt"},
        {"C:\\dir\\", ""},
        {"C:\\表\\表.txt", "表.txt"}, // the second byte of the character is 0x5C
    };
    for (const Case& c : cases) {
        char out[600];
        GetFileNameOfPath(c.path, out);
        EXPECT_STREQ(out, c.name) << c.path;
    }
}

} // namespace
