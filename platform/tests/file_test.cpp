#include "platform/file.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ovgl/memory_allocator.h"
#include "ovgl/packed_decoder.h"
#include "ovgl/tests/engine_fixture.h"
#include "platform/err_log_file.h"
#include "platform/lw2_mem_file.h"
#include "platform/ring_string_buffer.h"
#include "platform/static_init.h"

namespace {

class FileTest : public EngineTest {
protected:
    void TearDown() override
    {
        CloseLogFile();
        EngineTest::TearDown();
    }
    // Opens the log in the temporary folder; returns its local path.
    std::string OpenTestLog()
    {
        EXPECT_TRUE(OpenLogFileAtPath(LocalPath("Qorvu.log").c_str()));
        return LocalPath("Qorvu.log");
    }
};

// "dd/dd dd:dd:dd\t" at the start of text.
bool HasLinePrefix(const std::string& text, size_t at = 0)
{
    const char shape[] = "00/00 00:00:00\t";
    if (text.size() < at + 15) {
        return false;
    }
    for (size_t i = 0; i < 15; ++i) {
        char c = text[at + i];
        if (shape[i] == '0' ? !(c >= '0' && c <= '9') : c != shape[i]) {
            return false;
        }
    }
    return true;
}

} // namespace

TEST_F(FileTest, WritesReadsSeeksAndReportsSizeAndTime)
{
    CFile file;
    EXPECT_EQ(file.IsOpen(), 0);
    EXPECT_EQ(file.GetSize(), 0u);
    EXPECT_EQ(file.GetHandle(), 0x00000000FFFFFFFFull);
    std::string path = LocalPath("plain.dat");
    ASSERT_EQ(file.OpenWrite(path.c_str(), 0, kFolderNameAsIs), 1);
    uint32_t n = 0;
    ASSERT_EQ(file.Write("0123456789", 10, &n), 1);
    EXPECT_EQ(n, 10u);
    EXPECT_EQ(file.GetSize(), 10u);
    EXPECT_EQ(file.Seek(20, 0), 20u); // past the end is allowed
    EXPECT_EQ(file.Close(), 1);
    EXPECT_EQ(file.Close(), 0); // closed: nothing changes
    EXPECT_EQ(file.IsOpen(), 0);

    ASSERT_EQ(file.OpenRead(path.c_str(), 0, kFolderNameAsIs), 1);
    char buf[8] = {};
    ASSERT_EQ(file.Read(buf, 4, &n), 1);
    EXPECT_EQ(std::string(buf, 4), "0123");
    EXPECT_EQ(file.Seek(-2, 2), 8u);
    ASSERT_EQ(file.Read(buf, 8, &n), 1);
    EXPECT_EQ(n, 2u);
    uint32_t time[2];
    file.GetFileTime(time);
    EXPECT_GE(time[0] & 0xFFFF, 2000u);
    EXPECT_EQ(file.Write("x", 1, nullptr), 0); // opened to read
    file.Close();
    file.GetFileTime(time);
    EXPECT_EQ(time[0], 0u);
    EXPECT_EQ(file.Read(buf, 1, &n), 0);

    // Update: read and write an existing file, never create one.
    ASSERT_EQ(file.OpenUpdate(path.c_str(), 0, kFolderNameAsIs), 1);
    file.Seek(0, 0);
    file.Write("AB", 2, nullptr);
    file.Close();
    EXPECT_EQ(ReadLocal("plain.dat"), "AB23456789");
}

TEST_F(FileTest, FailedOpensLogTheCodeAndPathOnlyForReadAndWrite)
{
    std::string log = OpenTestLog();
    CFile file;
    std::string missing = LocalPath("nosuch.dat");
    EXPECT_EQ(file.OpenRead(missing.c_str(), 0, kFolderNameAsIs), 0);
    EXPECT_EQ(file.OpenUpdate(missing.c_str(), 0, kFolderNameAsIs), 0);
    std::string badWrite = LocalPath("nofolder/x.dat");
    EXPECT_EQ(file.OpenWrite(badWrite.c_str(), 0, kFolderNameAsIs), 0);
    EXPECT_EQ(file.OpenWriteQuiet(badWrite.c_str(), 0, kFolderNameAsIs), 0);
    EXPECT_EQ(file.IsOpen(), 0);
    CloseLogFile();
    std::string text = ReadLocal("Qorvu.log");
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start + 1));
        start = end + 1;
    }
    ASSERT_EQ(lines.size(), 4u) << text;
    EXPECT_EQ(lines[0].substr(15), "Opend\n");
    EXPECT_EQ(lines[1].substr(15), "failed(err [-28]) to open " + missing + " to read\n");
    EXPECT_EQ(lines[2].substr(15), "failed(err [-28]) to open " + badWrite + " to write\n");
    EXPECT_EQ(lines[3].substr(15), "Close\n");
    for (const std::string& line : lines) {
        EXPECT_TRUE(HasLinePrefix(line)) << line;
        EXPECT_EQ(line.find('\t'), 14u);
    }
}

TEST_F(FileTest, KindsWithoutAFolderForThatOpenUseTheNameUnchanged)
{
    // Read of the log and scenario kinds, update of the program kind: relative to the current folder.
    std::filesystem::path cwd = std::filesystem::current_path();
    std::filesystem::current_path(m_dir);
    ASSERT_EQ(m_fs->SetCurrentDirectory(SysPath("").c_str()), ovgl::kFsOk);
    WriteLocal("here.txt", "here");
    for (int kind : {int(kFolderLog), int(kFolderScenario)}) {
        CFile file;
        EXPECT_EQ(file.OpenRead("here.txt", 0, kind), 1) << kind;
        EXPECT_EQ(file.GetSize(), 4u);
    }
    CFile update;
    EXPECT_EQ(update.OpenUpdate("here.txt", 0, kFolderProgram), 1);
    EXPECT_STREQ(CFile::BuildPath("n", kFolderLog, 1), "n");
    EXPECT_STREQ(CFile::BuildPath("n", kFolderData, 0), "n");
    EXPECT_STREQ(CFile::BuildPath("n", kFolderNameAsIs, 0), "n");
    update.Close();
    std::filesystem::current_path(cwd);
}

TEST_F(FileTest, LogLinesAreTimeStampedAndSilentWhileClosed)
{
    char prefix[32];
    EXPECT_EQ(FormatLogLinePrefix(prefix, sizeof prefix, 3, 3, 14, 5, 9), 15);
    EXPECT_STREQ(prefix, "03/03 14:05:09\t");

    LogLine("before\n"); // not open: nothing, no failure
    std::string log = OpenTestLog();
    LogLine("Close\n");
    LogLine(nullptr);
    LogLine("unended");    // ended for its caller: the next line starts on a line of its own
    LogLine("\x95\x5C\n"); // texts go out unchanged
    CloseLogFile();
    LogLine("after\n");
    std::string text = ReadLocal("Qorvu.log");
    // Each line: the prefix, then the text unchanged, ended by a newline (only that for a null text).
    const char* texts[] = {"Opend\n", "Close\n", "\n", "unended\n", "\x95\x5C\n", "Close\n"};
    size_t at = 0;
    for (const char* t : texts) {
        ASSERT_TRUE(HasLinePrefix(text, at)) << text.substr(at);
        at += 15;
        EXPECT_EQ(text.compare(at, std::strlen(t), t), 0) << t;
        at += std::strlen(t);
    }
    EXPECT_EQ(at, text.size());

    // Opening again truncates.
    OpenTestLog();
    CloseLogFile();
    EXPECT_EQ(ReadLocal("Qorvu.log").size(), 2u * 21u);
}

TEST_F(FileTest, NoLogWithoutTheLogFolder)
{
    // A documents folder of the test's own: a LOG folder the user made must not decide the result.
    setenv("QORVU_DOCUMENTS", LocalPath("docs").c_str(), 1);
    OpenLogFile();
    EXPECT_FALSE(GetErrLogFile().IsOpen());
    LogLine("nothing\n");
    CloseLogFile();
    unsetenv("QORVU_DOCUMENTS");
}

TEST(StaticInitTest, ObjectsAreReadyBeforeTheEntry)
{
    EXPECT_EQ(GetStaticInitStepsRun(), 40);
    EXPECT_FALSE(GetErrLogFile().IsOpen());
    EXPECT_EQ(ovgl::GetMemoryArena(0)->CountUsedBlocks(), -1); // arenas hold no block yet
    EXPECT_NE(TakeScratchString(GetScratchRing()), nullptr);
}

namespace {

// A container: 16 header bytes, 256 symbols, one entry {stored, size, offset}, then the data.
std::vector<uint8_t> Container(const uint8_t* symbols, uint32_t stored, uint32_t size, uint32_t offset,
                               const std::vector<uint8_t>& data)
{
    std::vector<uint8_t> c(272, 0);
    std::memcpy(c.data(), "LW2CONTAINER0000", 16);
    if (symbols != nullptr) {
        std::memcpy(c.data() + 16, symbols, 256);
    }
    for (uint32_t v : {stored, size, offset}) {
        for (int s = 24; s >= 0; s -= 8) {
            c.push_back(uint8_t(v >> s));
        }
    }
    c.insert(c.end(), data.begin(), data.end());
    return c;
}

} // namespace

TEST_F(FileTest, MemoryContainersCopyOrUnpackTheirEntry)
{
    std::string text;
    for (int i = 0; i < 200; ++i) {
        text += "message text " + std::to_string(i % 7) + "\n";
    }
    std::vector<uint8_t> packed(text.size() * 2);
    uint8_t symbols[256];
    int packedSize = ovgl::EncodePackedStream(reinterpret_cast<const uint8_t*>(text.data()), uint32_t(text.size()),
                                              symbols, packed.data(), uint32_t(packed.size()));
    ASSERT_GT(packedSize, 0);
    packed.resize(size_t(packedSize));
    std::vector<uint8_t> c = Container(symbols, uint32_t(packedSize), uint32_t(text.size()), 284, packed);

    CLw2MemFile file;
    ASSERT_EQ(file.Attach(nullptr, uint32_t(c.size()), c.data(), 0), 1);
    EXPECT_EQ(file.GetEntryCount(), 1);
    ASSERT_EQ(file.GetEntrySize(), text.size());
    std::vector<char> out(text.size());
    ASSERT_EQ(file.ReadEntry(out.data()), text.size());
    EXPECT_EQ(std::string(out.begin(), out.end()), text);

    // Stored size equal to size: copied as it is, never decoded.
    std::vector<uint8_t> raw = {0xFF, 0xFF, 0xFF, 0xFF};
    std::vector<uint8_t> plain = Container(nullptr, 4, 4, 284, raw);
    ASSERT_EQ(file.Attach(nullptr, uint32_t(plain.size()), plain.data(), 0), 1);
    uint8_t four[4] = {};
    ASSERT_EQ(file.ReadEntry(four), 4u);
    EXPECT_EQ(four[0], 0xFF);
}

TEST_F(FileTest, BadContainersFailWithoutReadingPastThem)
{
    std::vector<uint8_t> shortOne(200, 0);
    CLw2MemFile file;
    EXPECT_EQ(file.Attach(nullptr, uint32_t(shortOne.size()), shortOne.data(), 0), 0);
    uint8_t out[64];
    EXPECT_EQ(file.ReadEntry(out), 0u);
    EXPECT_EQ(file.GetEntrySize(), 0u);

    // A table offset of 272 or less means no entries.
    std::vector<uint8_t> none = Container(nullptr, 4, 4, 272, {1, 2, 3, 4});
    EXPECT_EQ(file.Attach(nullptr, uint32_t(none.size()), none.data(), 0), 1);
    EXPECT_EQ(file.ReadEntry(out), 0u);

    // A packed entry whose data is cut short: the failure value and one log line.
    std::string log = OpenTestLog();
    uint8_t symbols[256] = {};
    std::vector<uint8_t> cut = Container(symbols, 1000, 64, 284, {0xFF, 0xFF});
    ASSERT_EQ(file.Attach(nullptr, uint32_t(cut.size()), cut.data(), 0), 1);
    EXPECT_EQ(file.ReadEntry(out), 0u);
    CloseLogFile();
    EXPECT_NE(ReadLocal("Qorvu.log").find("packed container: entry data is cut off or corrupt"), std::string::npos);

    // An offset with its top bit set reads as 0.
    std::vector<uint8_t> top = Container(nullptr, 4, 4, 0x8000011Cu, {9, 9, 9, 9});
    EXPECT_EQ(file.Attach(nullptr, uint32_t(top.size()), top.data(), 0), 1);
    EXPECT_EQ(file.GetEntryCount(), 0);
}

TEST_F(FileTest, CopiedContainersLiveInTheirAllocator)
{
    std::vector<uint8_t> region(1 << 16);
    ovgl::CMemoryAllocator heap;
    heap.Initialize(region.data(), region.size(), 4, 4, 16);
    std::vector<uint8_t> c = Container(nullptr, 3, 3, 284, {'a', 'b', 'c'});
    {
        CLw2MemFile file;
        ASSERT_EQ(file.Attach(&heap, uint32_t(c.size()), c.data(), 1), 1);
        EXPECT_EQ(heap.CountUsedBlocks(), 1);
        c[284] = 'X'; // the copy does not see it
        char out[3];
        ASSERT_EQ(file.ReadEntry(out), 3u);
        EXPECT_EQ(out[0], 'a');
    }
    EXPECT_EQ(heap.CountUsedBlocks(), 0);
    // From the root when no allocator is given.
    size_t before = m_system->GetRootAllocator()->GetUsedSize();
    {
        CLw2MemFile file;
        ASSERT_EQ(file.Attach(nullptr, uint32_t(c.size()), c.data(), 1), 1);
        EXPECT_GT(m_system->GetRootAllocator()->GetUsedSize(), before);
    }
    EXPECT_EQ(m_system->GetRootAllocator()->GetUsedSize(), before);
}

// The exit list closes the log: "Close" is the last line after a normal runtime exit.
TEST_F(FileTest, NormalExitClosesAnOpenLog)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe"); // the child needs its own file-system workers
    std::string path = LocalPath("exit.log");
    EXPECT_EXIT(
        {
            OpenLogFileAtPath(path.c_str());
            LogLine("last words\n");
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    std::string text = ReadLocal("exit.log");
    ASSERT_GE(text.size(), 6u);
    EXPECT_EQ(text.substr(text.size() - 6), "Close\n");
    EXPECT_NE(text.find("last words\n"), std::string::npos);
}
