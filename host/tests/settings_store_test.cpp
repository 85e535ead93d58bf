/*
 * Checks a settings store that offers registry-like calls over one text file. Each test works in a
 * temporary folder that the store finds through an environment variable; it either stores through
 * the calls and reads the file, or writes the file and reads it through the calls. The environment
 * and the store's note of a file problem belong to the whole process, so SetUp puts both in a
 * known state and the tests must not run side by side in one process.
 */
#include "host/settings_store.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

constexpr char kKey[] = "Software\\VarnikOstrel\\Qorvu";

// Reads in binary so that line ends and non-ASCII bytes compare exactly. A file that can't be
// opened gives an empty string, the same as an empty file.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the X characters, so this has to be a writable array.
        char tmpl[] = "/tmp/qvstoreXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_dir = tmpl;
        setenv("QORVU_CONFIG_DIR", m_dir.c_str(), 1);
        // Takes away a problem left by an earlier test, since a later check expects that there is
        // none.
        host::TakeSettingsFileProblem(nullptr);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // The caller must close the returned key. A failure is recorded but doesn't end the test here.
    host::SettingsKey* Create()
    {
        host::SettingsKey* key = nullptr;
        EXPECT_EQ(host::CreateSettingsKey(kKey, &key, nullptr), host::ERROR_SUCCESS_CODE);
        return key;
    }
    // Replaces the whole file. The stream is closed on return, so the text is on file before the
    // store reads it.
    void Write(const std::string& text)
    {
        std::ofstream out(host::SettingsFilePath(), std::ios::binary);
        out << text;
    }
    std::string m_dir;
};

TEST_F(SettingsStoreTest, ValuesOfEachTypeRoundTripThroughTheFile)
{
    int disposition = 0;
    host::SettingsKey* key = nullptr;
    ASSERT_EQ(host::CreateSettingsKey(kKey, &key, &disposition), 0);
    EXPECT_EQ(disposition, host::REG_CREATED_NEW_KEY);
    // Lowest byte first: these four bytes are the number 0x12345678, which the file shows as plain
    // hex digits.
    uint8_t dword[4] = {0x78, 0x56, 0x34, 0x12};
    // The last byte, 0x5C, is also the ASCII backslash, so the store must not treat it as one.
    const char text[] = "a=b%c[d]\n\x95\x5C"; // escapes and a Shift-JIS character
    const uint8_t blob[] = {0, 1, 0xFF};
    ASSERT_EQ(host::SetSettingsValue(key, "Number", host::REG_DWORD, dword, 4), 0);
    // Stored as 11 bytes without the terminator; the query below gives back 12, as it adds one.
    ASSERT_EQ(host::SetSettingsValue(key, "Text", host::REG_SZ, text, sizeof(text) - 1), 0);
    ASSERT_EQ(host::SetSettingsValue(key, "Blob", host::REG_BINARY, blob, 3), 0);
    host::CloseSettingsKey(key);

    std::string file = ReadAll(host::SettingsFilePath());
    EXPECT_NE(file.find("Number=dword:12345678"), std::string::npos) << file;
    EXPECT_NE(file.find("Blob=hex(3):0001ff"), std::string::npos) << file;

    ASSERT_EQ(host::OpenSettingsKey("software\\varnikostrel\\QORVU\\", &key), 0) << "key paths ignore case";
    uint32_t type = 0, size = 4;
    uint8_t out[64] = {};
    ASSERT_EQ(host::QuerySettingsValue(key, "number", &type, out, &size), 0);
    EXPECT_EQ(type, host::REG_DWORD);
    EXPECT_EQ(std::memcmp(out, dword, 4), 0);
    size = sizeof(out);
    ASSERT_EQ(host::QuerySettingsValue(key, "Text", &type, out, &size), 0);
    EXPECT_EQ(size, sizeof(text)) << "with its terminator";
    EXPECT_STREQ(reinterpret_cast<char*>(out), text);
    // Two bytes are too few for the blob: the call fails and sets size to the 3 bytes needed.
    size = 2;
    EXPECT_EQ(host::QuerySettingsValue(key, "Blob", &type, out, &size), host::ERROR_MORE_DATA_CODE);
    EXPECT_EQ(size, 3u);
    EXPECT_EQ(host::QuerySettingsValue(key, "Missing", &type, out, &size), host::ERROR_FILE_NOT_FOUND_CODE);
    host::CloseSettingsKey(key);

    EXPECT_EQ(host::OpenSettingsKey("Software\\Other", &key), host::ERROR_FILE_NOT_FOUND_CODE);
    for (const auto& entry : fs::directory_iterator(m_dir)) {
        EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << "no temporary file left";
    }
}

TEST_F(SettingsStoreTest, EnumerationListsValuesInStoredOrderThenNoMoreItems)
{
    host::SettingsKey* key = Create();
    uint32_t one = 1, two = 2;
    // "7" goes in first with the larger value, so sorting by name or by value would both put "0"
    // first and fail the test.
    ASSERT_EQ(host::SetSettingsValue(key, "7", host::REG_DWORD, &two, 4), 0);
    ASSERT_EQ(host::SetSettingsValue(key, "0", host::REG_DWORD, &one, 4), 0);
    char name[8];
    // On input nameSize is the room in the buffer with the terminator, on output the length
    // without it. It must be set again before each call.
    uint32_t nameSize = sizeof(name), type = 0, value = 0, size = 4;
    ASSERT_EQ(host::EnumSettingsValue(key, 0, name, &nameSize, &type, &value, &size), 0);
    EXPECT_STREQ(name, "7");
    EXPECT_EQ(nameSize, 1u);
    EXPECT_EQ(type, host::REG_DWORD);
    EXPECT_EQ(value, 2u);
    nameSize = sizeof(name);
    // Null for the data and its size asks for the name and type alone.
    ASSERT_EQ(host::EnumSettingsValue(key, 1, name, &nameSize, &type, nullptr, nullptr), 0);
    EXPECT_STREQ(name, "0");
    nameSize = 1;
    EXPECT_EQ(host::EnumSettingsValue(key, 1, name, &nameSize, &type, nullptr, nullptr), host::ERROR_MORE_DATA_CODE)
        << "no room for the terminator";
    nameSize = sizeof(name);
    EXPECT_EQ(host::EnumSettingsValue(key, 2, name, &nameSize, &type, nullptr, nullptr),
              host::ERROR_NO_MORE_ITEMS_CODE);
    host::CloseSettingsKey(key);
}

TEST_F(SettingsStoreTest, UnparsableFilesReadAsAbsentAndAreKeptAside)
{
    // Each text breaks the format in one way, among them a number without its eight digits, an odd
    // count of hex digits, a bad % escape and an unclosed key line. One bad line makes the whole
    // file count as absent.
    const char* cases[] = {
        "",
        "something else\n",
        "QORVU-SETTINGS 1\nName=dword:00000001\n", // a value outside any key
        "QORVU-SETTINGS 1\n[Software\\VarnikOstrel\\Qorvu]\nName=dword:1\n",
        "QORVU-SETTINGS 1\n[Software\\VarnikOstrel\\Qorvu]\nName=hex(3):abc\n",
        "QORVU-SETTINGS 1\n[Software\\VarnikOstrel\\Qorvu]\nName=sz:%G1\n",
        "QORVU-SETTINGS 1\n[Software\\VarnikOstrel\\Qorvu\nName=dword:00000001\n",
        "QORVU-SETTINGS 1\n[Software\\VarnikOstrel\\Qorvu]\nName=float:1.0\n",
    };
    for (const char* text : cases) {
        Write(text);
        host::SettingsKey* key = nullptr;
        EXPECT_EQ(host::OpenSettingsKey(kKey, &key), host::ERROR_FILE_NOT_FOUND_CODE) << text;
        EXPECT_TRUE(host::TakeSettingsFileProblem(nullptr)) << text;
        // Opening alone must not touch the bad file; it is put aside only once something is
        // stored.
        EXPECT_EQ(ReadAll(host::SettingsFilePath()), text);
        key = Create();
        uint8_t v[4] = {1, 0, 0, 0};
        ASSERT_EQ(host::SetSettingsValue(key, "ScreenMode", host::REG_DWORD, v, 4), 0);
        host::CloseSettingsKey(key);
        // This copy stays from case to case, so from the second one on the store has to replace an
        // older copy.
        EXPECT_EQ(ReadAll(host::SettingsFilePath() + ".corrupt"), text);
        EXPECT_NE(ReadAll(host::SettingsFilePath()).find("ScreenMode=dword:00000001"), std::string::npos);
        fs::remove(host::SettingsFilePath());
    }
}

TEST_F(SettingsStoreTest, LaterDuplicatesWinAndCommentsAreSkipped)
{
    // Names ignore case, so A and a are one value and the second line wins with 2. Windows line
    // ends, the comment and the blank line must not count as a file problem.
    Write("QORVU-SETTINGS 1\r\n# hand edited\r\n[Software\\VarnikOstrel\\Qorvu]\r\nA=dword:00000001\r\n"
          "a=dword:00000002\r\n\r\n");
    host::SettingsKey* key = nullptr;
    ASSERT_EQ(host::OpenSettingsKey(kKey, &key), 0);
    uint8_t v[4] = {};
    uint32_t size = 4;
    ASSERT_EQ(host::QuerySettingsValue(key, "A", nullptr, v, &size), 0);
    EXPECT_EQ(v[0], 2);
    host::CloseSettingsKey(key);
    EXPECT_FALSE(host::TakeSettingsFileProblem(nullptr));
}

// Storing what is already stored leaves the file as it is (the hand-made comment stays); a new
// value or another spelling of the name rewrites it.
TEST_F(SettingsStoreTest, StoringTheSameValueAgainLeavesTheFileAlone)
{
    struct Case {
        const char* name;
        const char* values; // after the header and the key line
        const char* valueName;
        uint8_t value;
        // True if the file must stay the same byte for byte.
        bool kept;
    };
    const Case cases[] = {
        {"same value", "Mode=dword:00000001\r\n", "Mode", 1, true},
        {"new value", "Mode=dword:00000001\r\n", "Mode", 2, false},
        {"other spelling", "Mode=dword:00000001\r\n", "MODE", 1, false},
        {"new name", "Mode=dword:00000001\r\n", "Size", 1, false},
        {"the later duplicate, which is the one read", "Mode=dword:00000002\r\nMode=dword:00000001\r\n", "Mode", 1,
         true},
    };
    for (const Case& c : cases) {
        std::string file = "QORVU-SETTINGS 1\r\n# hand edited\r\n[Software\\VarnikOstrel\\Qorvu]\r\n";
        file.append(c.values);
        Write(file);
        host::SettingsKey* key = nullptr;
        ASSERT_EQ(host::OpenSettingsKey(kKey, &key), 0) << c.name;
        const uint8_t dword[4] = {c.value, 0, 0, 0};
        ASSERT_EQ(host::SetSettingsValue(key, c.valueName, host::REG_DWORD, dword, 4), 0) << c.name;
        host::CloseSettingsKey(key);
        const std::string now = ReadAll(host::SettingsFilePath());
        EXPECT_EQ(now == file, c.kept) << c.name;
        // A rewrite doesn't carry comments over, so the missing comment shows that the file was
        // really written anew.
        EXPECT_EQ(now.find("# hand edited") != std::string::npos, c.kept) << c.name;
    }
}

TEST_F(SettingsStoreTest, ConfigFolderFollowsXdgConfigHome)
{
    // SetUp has set this one; it is cleared so that XDG_CONFIG_HOME decides the folder.
    unsetenv("QORVU_CONFIG_DIR");
    setenv("XDG_CONFIG_HOME", m_dir.c_str(), 1);
    EXPECT_EQ(host::SettingsFilePath(), m_dir + "/qorvu/settings.reg");
    host::SettingsKey* key = Create();
    uint8_t v[4] = {};
    // The qorvu folder doesn't exist in the new temporary folder, so the store has to make it.
    EXPECT_EQ(host::SetSettingsValue(key, "X", host::REG_DWORD, v, 4), 0);
    host::CloseSettingsKey(key);
    EXPECT_TRUE(fs::exists(m_dir + "/qorvu/settings.reg"));
    // Cleared so that nothing later in this process is sent to a folder that TearDown removes.
    unsetenv("XDG_CONFIG_HOME");
}

} // namespace
