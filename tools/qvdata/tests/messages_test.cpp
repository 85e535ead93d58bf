/*
 * Builds the message files from the data folder's sources, reads them back through the game's
 * container and table readers, and checks what lands at which entry. LoadTable and EntryOffset
 * carry that path: a built file is unpacked and loaded, then an entry number becomes the offset of
 * its code. Message ids are dealt to files in blocks of 5000, so an id minus 5000 times the file
 * number is its entry. MessagesTest works on the real data folder, while BrokenMessagesTest keeps
 * the real world sources but hands the builder a temporary folder of small hand-written messages.
 */
#include "tools/qvdata/messages.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "host/bytes.h"
#include "platform/lw2_mem_file.h"
#include "tools/msgc/msgc.h"
#include "tools/qvdata/tests/temp_folder.h"
#include "tools/qvdata/world_sources.h"
#include "ui/message/message_file.h"
#include "world/game_data.h"
#include "world/new_officer_file.h"
#include "world/person.h"

namespace {

using namespace qvtool;
namespace fs = std::filesystem;

std::string SourceDir()
{
    // The environment variable wins over the path compiled in, so a built test can be pointed at a
    // data folder elsewhere.
    const char* root = std::getenv("QORVU_SOURCE_DIR");
    return std::string(root != nullptr ? root : QV_SOURCE_DIR) + "/data";
}

std::string U8(const char8_t* s)
{
    // A u8 literal is made of char8_t, which std::string does not take; its bytes may be read
    // through a const char pointer, and they stay UTF-8.
    return reinterpret_cast<const char*>(s);
}

// Unpacks a message file with the game's container reader and loads its table.
bool LoadTable(const std::vector<uint8_t>& file, int fileId, CMessageFile& table)
{
    CLw2MemFile container;
    if (container.Attach(nullptr, uint32_t(file.size()), file.data(), 0) == 0) {
        return false;
    }
    // The payload buffer is sized from the attached container, so Attach has to succeed first. A
    // read that delivers any other number of bytes counts as a failure.
    std::vector<uint8_t> payload(container.GetEntrySize());
    if (container.ReadEntry(payload.data()) != payload.size()) {
        return false;
    }
    return table.LoadFromMemory(fileId, payload.data(), uint32_t(payload.size())) == 1;
}

uint32_t EntryOffset(const CMessageFile& table, int entry)
{
    // Two bytes stand before the offset array, and each offset is a little-endian 32-bit word: the
    // offset of entry 35 is read at byte 2 + 4 * 35 = 142. The result is a position in the same
    // table, ready for GetPointer.
    const uint8_t* p = table.GetPointer(uint32_t(2 + 4 * entry));
    return p == nullptr ? 0 : host::ReadLE32(p);
}

class MessagesTest : public testing::Test {
protected:
    void SetUp() override
    {
        SourceError error;
        // A fatal failure here keeps the test body from running, so the tests may take m_world as
        // loaded.
        ASSERT_TRUE(LoadWorldSources(SourceDir(), m_world, error)) << error.Text();
    }

    WorldSources m_world;
};

TEST_F(MessagesTest, SourcesAndBiographiesLandInTheFileOfTheirId)
{
    std::map<std::string, std::vector<uint8_t>> files;
    SourceError error;
    ASSERT_TRUE(MakeMessageFiles(SourceDir(), m_world, files, error)) << error.Text();
    // The names are checked before at() is used on them, so a missing file shows as a failed
    // assertion and not as an exception.
    ASSERT_TRUE(files.count("QVUMSG01.QVU")); // 5035: a world notice
    ASSERT_TRUE(files.count("QVUMSG02.QVU")); // 10082
    ASSERT_TRUE(files.count("QVUMSG03.QVU")); // 15000 + person id: biographies

    CMessageFile notices;
    ASSERT_TRUE(LoadTable(files.at("QVUMSG01.QVU"), 1, notices));
    // Id 5035 is entry 35 of file 1, which exists only when the table has more than 35 entries.
    EXPECT_GT(notices.GetEntryCount(), 5035 - 5000);

    CMessageFile biographies;
    ASSERT_TRUE(LoadTable(files.at("QVUMSG03.QVU"), 3, biographies));
    const SourceRow& person = m_world.persons.rows[3];
    const int id = int(m_world.persons.Int(person, "id"));
    ASSERT_LT(id, 800);
    // File 3 starts at id 15000; taking that off the message id leaves the entry number, which is
    // checked against the table's count before its offset is read.
    const int entry = kBiographyMessageBase + id - 3 * 5000;
    ASSERT_LT(entry, biographies.GetEntryCount());
    // A literal text compiles to its own Shift-JIS bytes: the biography opens with the full name.
    const std::string name = m_world.persons.Text(person, "surname") + m_world.persons.Text(person, "given");
    const uint8_t* code = biographies.GetPointer(EntryOffset(biographies, entry));
    ASSERT_NE(code, nullptr);
    // Only the first name.size() bytes are compared, since the rest of the biography follows the
    // name in the same code.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(code), name.size()), name);
}

// The special officers 1150-1164: records in the default new-officer file, biographies by message.
TEST_F(MessagesTest, TheSpecialOfficersHaveRecordsAndBiographies)
{
    std::vector<uint8_t> file;
    SourceError error;
    ASSERT_TRUE(MakeNewOfficerFileBytes(m_world, file, error)) << error.Text();
    ASSERT_EQ(file.size(), size_t(kMakeDataBytes));
    // The game data is shared by the whole process. Clearing it keeps records left by another test
    // from passing for applied ones, and lets the user's slots be checked as empty at the end.
    GetGameData()->ClearAllRecords();
    ASSERT_TRUE(ApplyNewOfficerFile(file, *GetGameData()));
    std::map<std::string, std::vector<uint8_t>> files;
    ASSERT_TRUE(MakeMessageFiles(SourceDir(), m_world, files, error)) << error.Text();
    CMessageFile biographies;
    ASSERT_TRUE(LoadTable(files.at("QVUMSG03.QVU"), 3, biographies));

    int specials = 0;
    for (const SourceRow& row : m_world.newOfficers.rows) {
        const int id = int(m_world.newOfficers.Int(row, "id"));
        const CPerson* p = GetPersonTable()->GetPerson(id);
        const std::string name = m_world.newOfficers.Text(row, "surname") + m_world.newOfficers.Text(row, "given");
        ASSERT_FALSE(name.empty()) << id;
        EXPECT_EQ(std::string(p->GetSurname()) + p->GetGivenName(), name) << id;
        EXPECT_EQ(p->GetStatus(), 5) << id << " waits for the registration";
        EXPECT_GE(p->GetFaceId(), 1200) << id;
        EXPECT_LT(p->GetFaceId(), 1280) << id;
        // Officer 1150 has message 14702 + 1150 = 15852, which is entry 852 of file 3; officer
        // 1164 has entry 866.
        const uint8_t* code = biographies.GetPointer(EntryOffset(biographies, 14702 + id - 3 * 5000));
        ASSERT_NE(code, nullptr) << id;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(code), name.size()), name) << id << ": biography";
        // The comparison adds 0 or 1. Rows outside 1150-1164 still go through the checks above but
        // are not counted, and 1150 to 1164 inclusive makes the 15 expected below.
        specials += id >= 1150 && id <= 1164;
    }
    EXPECT_EQ(specials, 15);
    for (int id = 1000; id < 1150; ++id) {
        // A zero first byte is an empty string, so this asks for no surname in slots 1000 to 1149.
        EXPECT_EQ(GetPersonTable()->GetPerson(id)->GetSurname()[0], 0) << id << ": the user's own slots start empty";
    }
}

TEST_F(MessagesTest, TheCardSkillBalloonsTextsAreWritten)
{
    std::map<std::string, std::vector<uint8_t>> files;
    SourceError error;
    ASSERT_TRUE(MakeMessageFiles(SourceDir(), m_world, files, error)) << error.Text();
    CMessageFile notices;
    ASSERT_TRUE(LoadTable(files.at("QVUMSG01.QVU"), 1, notices));
    // Missing ids share one empty message: 6308 and 6312 are unused (6305-6307, 6311 and 6313-6315
    // are the online guides').
    const uint32_t empty = EntryOffset(notices, 6312 - 5000);
    // Two unused ids with the same offset show that this offset is the shared empty message. The
    // checks below rest on it: a different offset means that a text of its own was written.
    ASSERT_EQ(EntryOffset(notices, 6308 - 5000), empty);
    for (int id : {6305, 6306, 6307, 6311, 6313, 6314, 6315}) {
        EXPECT_NE(EntryOffset(notices, id - 5000), empty) << id << ": a guide's line";
    }
    // Skills 10-15 and 17-19 of an online card: their balloon line reads "name:text".
    for (int id = 6317; id <= 6325; ++id) {
        // The nine ids 6317 to 6325 match the nine skills, six from 10-15 and three from 17-19.
        EXPECT_NE(EntryOffset(notices, id - 5000), empty) << id;
    }
}

class BrokenMessagesTest : public MessagesTest {
protected:
    void SetUp() override
    {
        // A fatal failure in the base returns from the base only, so the folder is still made here
        // and TearDown removes it in either case.
        MessagesTest::SetUp();
        m_dir = MakeTempFolderName("qvdata_messages");
        fs::create_directories(m_dir / "messages");
    }
    void TearDown() override { fs::remove_all(m_dir); }

    void Write(const std::string& name, const std::string& utf8)
    {
        // Binary mode keeps each newline a single byte on every platform. The stream is a
        // temporary that closes at the end of the statement, so the file is complete before the
        // builder reads it.
        std::ofstream(m_dir / "messages" / name, std::ios::binary) << utf8;
    }

    fs::path m_dir;
};

struct BrokenSource {
    const char8_t* a;
    const char8_t* b; // a second file, or empty
    const char* file;
    int line;
    const char* message;
};

TEST_F(BrokenMessagesTest, RefusesBadSourcesNamingFileAndLine)
{
    // clang-format off
    const BrokenSource kCases[] = {
        {u8"# notes\n@100\nよし\n@100\nまた\n", u8"", "a.msg", 4, "defined twice"},
        {u8"@100\nよし\n", u8"# b\n\n@100\nまた\n", "b.msg", 3, "also defined in a.msg"},
        {u8"@100\nよし\n@101\n{nosuch}\n", u8"", "a.msg", 3, "unknown operand"},
        {u8"stray text\n@100\nよし\n", u8"", "a.msg", 1, "before the first"},
        {u8"@100\n\U0001F600\n", u8"", "a.msg", 0, "no Shift-JIS form"},
        {u8"@150000\nよし\n", u8"", "messages", 0, "150"},
    };
    // clang-format on
    for (const BrokenSource& c : kCases) {
        // The folder is made afresh for each case; otherwise the b.msg of the second case would
        // still be there for the third.
        fs::remove_all(m_dir / "messages");
        fs::create_directories(m_dir / "messages");
        Write("a.msg", U8(c.a));
        if (!U8(c.b).empty()) {
            Write("b.msg", U8(c.b));
        }
        std::map<std::string, std::vector<uint8_t>> files;
        SourceError error;
        EXPECT_FALSE(MakeMessageFiles(m_dir.string(), m_world, files, error)) << U8(c.a);
        // Only the last part of the path is compared, because the temporary folder's name varies.
        // For the out-of-range id that last part is the folder `messages` itself.
        EXPECT_EQ(fs::path(error.file).filename().string(), c.file) << error.Text();
        EXPECT_EQ(error.line, c.line) << error.Text();
        EXPECT_NE(error.message.find(c.message), std::string::npos) << error.Text();
    }
}

TEST_F(BrokenMessagesTest, AWrittenBiographyReplacesTheMadeOne)
{
    const int id = int(m_world.persons.Int(m_world.persons.rows[0], "id"));
    // Appended in steps: "@" + to_string(...) inserts at the front, which GCC 12 at -O3 wrongly
    // reports as an overlapping memcpy (-Wrestrict).
    std::string text = "@";
    text += std::to_string(kBiographyMessageBase + id);
    text += "\nXYZ\n";
    // This is the folder's only message, and it takes the id under which the builder would
    // otherwise place the biography made from the person's row.
    Write("bio.msg", text);
    std::map<std::string, std::vector<uint8_t>> files;
    SourceError error;
    ASSERT_TRUE(MakeMessageFiles(m_dir.string(), m_world, files, error)) << error.Text();
    CMessageFile table;
    ASSERT_TRUE(LoadTable(files.at("QVUMSG03.QVU"), 3, table));
    const uint8_t* code = table.GetPointer(EntryOffset(table, kBiographyMessageBase + id - 15'000));
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(code), 3), "XYZ");
}

} // namespace

// The main screen's one-line hint is a 360 x 20 strip in 10 x 20 cells: a narration of a command
// button, or the reason it is refused, that runs past 36 bytes is cut at the strip's end.
TEST_F(MessagesTest, TheMainScreensHintsFitTheirStrip)
{
    // That is 36 cells of one byte each; a two-byte Shift-JIS character takes two of them, so 18
    // such characters fill the strip.
    constexpr size_t kStripBytes = 360 / 10;
    // clang-format off
    constexpr int kHintIds[] = {
        10146, 10147, 10148, 10149, 10150, 10151, 10152, 10153, 10154, 10155, 10156, 10157, 10158, 10159,
        10160, 10161, 10162, 10163, 10164, 10165, 10166, 10167, 10175,                     // the narrations
        10190, 10191, 10192, 10193, 10194, 10195, 10196, 10200, 10201, 10202, 10203, 10204, // the refusals
        10221, 10226, 10231, 10232, 10233, 10234, 10406, 10422, 10423, 10424, 10501, 10502, 10515, 10516,
        10813, 10831,
    };
    // clang-format on
    std::map<std::string, std::vector<uint8_t>> files;
    SourceError error;
    ASSERT_TRUE(MakeMessageFiles(SourceDir(), m_world, files, error)) << error.Text();
    CMessageFile table;
    ASSERT_TRUE(LoadTable(files.at("QVUMSG02.QVU"), 2, table));
    msgc::ByteCode end;
    std::string compileError;
    // An empty text compiles to the end statement alone, so its length is what must be taken off
    // every measured code below.
    ASSERT_TRUE(msgc::CompileMessageText("", end, compileError)) << compileError;
    std::vector<uint32_t> starts;
    for (int e = 0; e < table.GetEntryCount(); ++e) {
        starts.push_back(EntryOffset(table, e));
    }
    // The table's size closes the list, giving the code that lies last an end to be measured
    // against.
    starts.push_back(table.GetSize());
    std::sort(starts.begin(), starts.end());
    for (int id : kHintIds) {
        // A literal text compiles to its own bytes and the end statement: its code runs to the next code.
        const uint32_t at = EntryOffset(table, id - 2 * 5000);
        // The table stores no lengths, so a code's end is the first start strictly above its own.
        // Messages that share a code repeat the same offset, and upper_bound steps over the
        // repeats. For starts 100, 100 and 139 with an end statement of 3 bytes, the text at 100
        // measures 36 and just fits.
        const auto next = std::upper_bound(starts.begin(), starts.end(), at);
        ASSERT_NE(next, starts.end()) << id;
        const size_t bytes = *next - at - end.size();
        EXPECT_LE(bytes, kStripBytes) << id << " is cut in the hint strip";
    }
}
