/*
 * Checks how message tables get from a container to displayed text, and what happens when the
 * input is damaged or absent. The first tests drive CMessageFile::Load directly through readers
 * that serve bytes from memory, deliver too little or claim too much. The later ones write real
 * files to a test folder and let InitializeMessageManager find them through CFolderManager's
 * pattern and path. To show text, files are loaded into slots and appended, the manager is
 * initialized, and only then is it installed as the global one. The log tests close the log before
 * reading it back.
 */
#include "ui/message/message_file.h"

#include <cstring>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "ovgl/memory_allocator.h"
#include "tools/msgc/msgc.h"
#include "ui/message/message_file_access.h"
#include "ui/tests/message_fixture.h"

namespace {

// Serves compiled containers from memory by file name, as the folder would.
class CMemoryAccess : public CQorvuMessageFileAccess {
public:
    std::map<std::string, std::vector<uint8_t>> files;
    int Open(const char* path) override
    {
        // The path must not be null, because find builds a std::string from it. Load is therefore
        // expected to turn a null name away before it opens anything. An unknown name gives 0,
        // which Load reports as its own failure.
        auto it = files.find(path);
        return it != files.end() ? OpenMemory(it->second.data(), uint32_t(it->second.size())) : 0;
    }
};

// The -1 for a name without two digits matters later: Load refuses a file id of -1, so a badly
// named file cannot take the place of file 0.
TEST(MessageFile, FileIdsComeFromTheTwoDigits)
{
    EXPECT_EQ(MessageFileIdFromName("QVUMSG07.QVU"), 7);
    EXPECT_EQ(MessageFileIdFromName("QVUMSG29.QVU"), 29);
    EXPECT_EQ(MessageFileIdFromName("QVUMSGA1.QVU"), -1);
    EXPECT_EQ(MessageFileIdFromName("QVUMSG1"), -1);
    EXPECT_EQ(MessageFileIdFromName(nullptr), -1);
}

TEST_F(MessageTest, ContainersLoadPackedAndStored)
{
    std::map<int, msgc::ByteCode> entries;
    std::string error;
    // Message 3 falls in file 0 and 5001 in file 1, as each file covers 5000 ids. That is why
    // exactly two containers are expected.
    std::string source = "@3\n";
    for (int i = 0; i < 50; ++i) {
        source += "繰り返し";
    }
    source += "\n@5001\n{num0}個\n";
    ASSERT_TRUE(msgc::CompileMessageSource(source, entries, error)) << error;
    std::map<int, std::vector<uint8_t>> files;
    ASSERT_TRUE(msgc::BuildMessageFiles(entries, files, error)) << error;
    ASSERT_EQ(files.size(), 2u);
    // File 0 repeats itself and is stored packed; file 1 is too small to gain.
    auto storedSize = [](const std::vector<uint8_t>& c) {
        return uint32_t(c[272]) << 24 | uint32_t(c[273]) << 16 | uint32_t(c[274]) << 8 | c[275];
    };
    auto size = [](const std::vector<uint8_t>& c) {
        return uint32_t(c[276]) << 24 | uint32_t(c[277]) << 16 | uint32_t(c[278]) << 8 | c[279];
    };
    EXPECT_LT(storedSize(files[0]), size(files[0]));

    CMemoryAccess access;
    access.files["a"] = files[0];
    access.files["b"] = files[1];
    access.files["bad"] = std::vector<uint8_t>(100, 7); // shorter than a container header
    ASSERT_EQ(access.Init(), 1);
    CMessageFile* f0 = manager.GetFileSlot(0);
    CMessageFile* f1 = manager.GetFileSlot(1);
    // The third slot takes the four failing loads in turn and is never appended, so these failures
    // must leave the two good files usable.
    CMessageFile* f2 = manager.GetFileSlot(2);
    ASSERT_EQ(f0->Load(0, "a", &access), 1);
    ASSERT_EQ(f1->Load(1, "b", &access), 1);
    EXPECT_EQ(f2->Load(2, "bad", &access), 0);
    EXPECT_EQ(f2->Load(2, "missing", &access), 0);
    EXPECT_EQ(f2->Load(-1, "a", &access), 0);
    EXPECT_EQ(f2->Load(2, nullptr, &access), 0);
    // The reader is shut down before any text is looked up, so what was loaded has to stand
    // without it.
    access.Shutdown();
    manager.AppendMessageFile(f0);
    manager.AppendMessageFile(f1);
    ASSERT_EQ(InitializeMessageManager(&manager), 1);
    SetMessageManagerForTest(&manager);
    std::string expected;
    for (int i = 0; i < 50; ++i) {
        expected += "繰り返し";
    }
    EXPECT_EQ(Text(3), expected);
    MessageRequest r;
    MakeMessageRequest(5001, &r);
    SetMessageNumberArg(&r, 0, 12);
    EXPECT_STREQ(GetMessageText(&r), "12個");
}

TEST_F(MessageTest, HandMadeContainerAndTableLayoutLoadAndAreWhatTheCompilerMakes)
{
    // Table: u16 count 2, u32 offsets 10 and 15, then "Hi" and "Ok", each with its end statement.
    const std::vector<uint8_t> table = {2, 0, 10, 0, 0, 0, 15, 0, 0, 0, 'H', 'i', 5, 5, 5, 'O', 'k', 5, 5, 5};
    // Container: 16 header bytes, 256 symbols, entry 0 {stored 20, size 20, data at 284} big-endian.
    std::vector<uint8_t> container = {'Q', 'V', 'U', 'M', 'S', 'G', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 256; ++i) {
        container.push_back(uint8_t(i));
    }
    // Equal stored and full sizes go with a table that is stored unpacked. The data offset is 16 +
    // 256 + 12 = 284, or 0x011C, which is where the table lands when it is appended below.
    const std::vector<uint8_t> entry = {0, 0, 0, 20, 0, 0, 0, 20, 0, 0, 0x01, 0x1C};
    container.insert(container.end(), entry.begin(), entry.end());
    container.insert(container.end(), table.begin(), table.end());

    // The keys are entry numbers within one file, not message ids. Loaded as file 1, entries 0 and
    // 1 answer to 5000 and 5001.
    std::map<int, msgc::ByteCode> entries = {{0, {'H', 'i', 5, 5, 5}}, {1, {'O', 'k', 5, 5, 5}}};
    EXPECT_EQ(msgc::BuildMessageTable(entries), table);
    EXPECT_EQ(msgc::BuildMessageContainer(table, false), container);

    CMemoryAccess access;
    access.files["QVUMSG01.QVU"] = container;
    ASSERT_EQ(access.Init(), 1);
    // The slot and the file id are independent: slot 0 holds file 1 here, and ids are resolved by
    // the number given to Load.
    CMessageFile* f = manager.GetFileSlot(0);
    ASSERT_EQ(f->Load(1, "QVUMSG01.QVU", &access), 1);
    access.Shutdown();
    EXPECT_EQ(f->GetEntryCount(), 2);
    EXPECT_EQ(f->GetSize(), 20u);
    manager.AppendMessageFile(f);
    ASSERT_EQ(InitializeMessageManager(&manager), 1);
    SetMessageManagerForTest(&manager);
    EXPECT_EQ(Text(5000), "Hi");
    EXPECT_EQ(Text(5001), "Ok");
    EXPECT_EQ(Text(5002), ""); // the entry count itself
    EXPECT_EQ(Text(1), "");    // file 0 is not loaded
}

// A reader whose entry claims more bytes than it delivers, as a container cut short does.
class CShortAccess : public CMessageFileAccess {
public:
    int Open(const char*) override { return 1; }
    void Close() override {}
    uint32_t GetSize() override { return 16; }
    uint32_t Read(uint8_t* buffer) override
    {
        // Count 1, offset 6 and the letter make 7 bytes, yet 16 is returned. The return value does
        // not reveal the shortfall, so bytes 7 to 15 are zero only if the loader cleared them
        // itself.
        const uint8_t table[] = {1, 0, 6, 0, 0, 0, 'A'};
        std::memcpy(buffer, table, sizeof table);
        return 16;
    }
    void Shutdown() override {}
};

TEST(MessageFile, BytesAContainerDoesNotDeliverReadAsZero)
{
    // With 0xEE everywhere, a zero found in the table cannot be left over from fresh memory. The
    // region is declared before the heap and the file so that it outlives both.
    std::vector<uint8_t> region(1 << 16, 0xEE); // stale memory under the table
    ovgl::CMemoryAllocator heap;
    heap.Initialize(region.data(), region.size(), 4, 4, 16);
    CShortAccess access;
    CMessageFile file;
    ASSERT_EQ(file.Load(3, "short", &access, &heap), 1);
    ASSERT_EQ(file.GetSize(), 16u);
    EXPECT_EQ(*file.GetPointer(6), 'A');
    for (uint32_t i = 7; i < 16; ++i) {
        EXPECT_EQ(*file.GetPointer(i), 0) << i;
    }
    file.Release();
}

// A reader whose container claims an entry of nearly 3 GB, as a damaged 496-byte file does.
class CHugeClaimAccess : public CMessageFileAccess {
public:
    int Open(const char*) override { return 1; }
    void Close() override {}
    // The value fits in 32 unsigned bits but is above 2,147,483,647, so it would turn negative in
    // a signed int and slip under a plain upper limit.
    uint32_t GetSize() override { return 2'970'991'050u; }
    uint32_t Read(uint8_t*) override
    {
        ++reads;
        return 0;
    }
    void Shutdown() override {}
    int reads = 0;
};

TEST(MessageFile, EntryClaimingMoreThanAMessageFileHoldsIsRefusedBeforeAnyAllocation)
{
    std::vector<uint8_t> region(1 << 16, 0);
    ovgl::CMemoryAllocator heap;
    heap.Initialize(region.data(), region.size(), 4, 4, 16);
    CHugeClaimAccess access;
    CMessageFile file;
    EXPECT_EQ(file.Load(3, "huge", &access, &heap), 0);
    // Counting reads shows that the refusal comes from the claimed size, not from Read delivering
    // nothing.
    EXPECT_EQ(access.reads, 0) << "refused on the claim alone";
    EXPECT_EQ(file.GetSize(), 0u);
}

} // namespace

#include <fstream>

#include "ovgl/tests/engine_fixture.h"
#include "platform/err_log_file.h"
#include "platform/text_format.h"

namespace {

// A manager that searches a test folder instead of the program's.
class CFolderManager : public CQorvuMessageManager {
public:
    // The name is joined on with no separator, so without the final backslash both the search and
    // the path would point beside the folder.
    std::string folder; // the system's form, ending with a backslash
    // The two question marks accept letters as well as digits. A name such as QVUMSGA2.QVU is
    // therefore found by the search and has to be dropped by its file id.
    int GetSearchPattern(char* out) override { return FormatTextBounded(out, 260, "%sQVUMSG??.QVU", folder.c_str()); }
    int MakeFilePath(char* out, const char* name) override
    {
        return FormatTextBounded(out, 260, "%s%s", folder.c_str(), name);
    }
};

class MessageFolderTest : public EngineTest {
protected:
    // The managers are locals of the test bodies and are already destroyed here, so the global
    // pointer is cleared before the base class tears down the rest.
    void TearDown() override
    {
        SetMessageManagerForTest(nullptr);
        EngineTest::TearDown();
    }
    void Write(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        // Binary mode keeps the bytes as they are. On Windows a text stream would write a 0x0A
        // byte, such as the offset 10 of a two-entry table, as two bytes and shift what follows.
        // The stream closes on return, so the file is complete before a manager reads it.
        std::ofstream out(LocalPath(name), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
};

TEST_F(MessageFolderTest, LoadsEveryNumberedFileOfTheFolder)
{
    std::map<int, msgc::ByteCode> entries;
    std::string error;
    // The three ids land in files 0, 1 and 2. File 2 is then written under a name without a file
    // id, which is why 10001 shows nothing at the end.
    ASSERT_TRUE(msgc::CompileMessageSource("@1\nzero\n@5000\none\n@10001\ntwo\n", entries, error)) << error;
    std::map<int, std::vector<uint8_t>> files;
    ASSERT_TRUE(msgc::BuildMessageFiles(entries, files, error)) << error;
    Write("QVUMSG00.QVU", files[0]);
    Write("QVUMSG01.QVU", files[1]);
    Write("QVUMSGA2.QVU", files[2]);                                // no file id: skipped
    // At 300 bytes this is longer than the 284 bytes that precede the data, so its length alone
    // does not give it away.
    Write("QVUMSG03.QVU", std::vector<uint8_t>(300, 0xEE));         // not a container: skipped
    std::filesystem::create_directories(LocalPath("QVUMSG04.QVU")); // a folder: skipped

    CFolderManager manager;
    manager.folder = SysPath("") + "\\";
    CQorvuMessageFileAccess access;
    manager.SetFileAccess(&access);
    ASSERT_EQ(InitializeMessageManager(&manager), 1);
    SetMessageManagerForTest(&manager);
    EXPECT_EQ(manager.GetLoadedFileCount(), 3); // files 0 and 1, and the event file
    EXPECT_STREQ(manager.GetText(1), "zero");
    EXPECT_STREQ(manager.GetText(5000), "one");
    EXPECT_STREQ(manager.GetText(10001), "");

    CFolderManager empty;
    empty.folder = SysPath("none") + "\\";
    empty.SetFileAccess(&access);
    EXPECT_EQ(InitializeMessageManager(&empty), 0); // no file: start-up reports the failure
}

TEST_F(MessageFolderTest, MissingFolderIsLogged)
{
    ASSERT_TRUE(OpenLogFileAtPath(SysPath("Qorvu.log").c_str()));
    CFolderManager manager;
    manager.folder = SysPath("none") + "\\";
    CQorvuMessageFileAccess access;
    manager.SetFileAccess(&access);
    EXPECT_EQ(InitializeMessageManager(&manager), 0);
    // The log is closed before it is read back, so that what was written to it is in the file by
    // then.
    CloseLogFile();
    std::ifstream in(LocalPath("Qorvu.log"));
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(log.find("message files: none could be loaded from "), std::string::npos) << log;
}

TEST_F(MessageFolderTest, AnIdNoFileHoldsIsLoggedAndShowsNothing)
{
    std::map<int, msgc::ByteCode> entries;
    std::string error;
    // The highest id is 1, so file 0 has entries 0 and 1 only. Message 4000 belongs to that file
    // but lies past its count, while 35001 / 5000 = 7 names a file that was never written.
    ASSERT_TRUE(msgc::CompileMessageSource("@1\nzero\n", entries, error)) << error;
    std::map<int, std::vector<uint8_t>> files;
    ASSERT_TRUE(msgc::BuildMessageFiles(entries, files, error)) << error;
    Write("QVUMSG00.QVU", files[0]);
    ASSERT_TRUE(OpenLogFileAtPath(SysPath("Qorvu.log").c_str()));
    CFolderManager manager;
    manager.folder = SysPath("") + "\\";
    CQorvuMessageFileAccess access;
    manager.SetFileAccess(&access);
    ASSERT_EQ(InitializeMessageManager(&manager), 1);
    SetMessageManagerForTest(&manager);
    EXPECT_STREQ(manager.GetText(1), "zero");
    EXPECT_STREQ(manager.GetText(4000), "");  // past the file's entries
    EXPECT_STREQ(manager.GetText(35001), ""); // a file that is not there
    CloseLogFile();
    std::ifstream in(LocalPath("Qorvu.log"));
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The digit must follow "message " directly, so the lines for 4000 and 35001 cannot match this
    // search by accident.
    EXPECT_EQ(log.find("message 1: no such message"), std::string::npos) << log;
    EXPECT_NE(log.find("message 4000: no such message"), std::string::npos) << log;
    EXPECT_NE(log.find("message 35001: no such message"), std::string::npos) << log;
}

} // namespace
