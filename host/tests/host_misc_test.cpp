/*
 * Tests the host services around the windows: the documents folder, path mapping, opening targets
 * on the desktop, message boxes, the instance lock, child processes and large-page advice. The
 * fixture resets the headless host and makes a fresh temporary folder before each test, then
 * removes it afterwards. Many tests steer the code through environment variables that point into
 * that folder. Where another process or a listener does the work, the test polls a bounded number
 * of times.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "host/file.h"
#include "host/headless/headless.h"
#include "host/instance_lock.h"
#include "host/kernel.h"
#include "host/message_box.h"
#include "host/process.h"
#include "host/shell_open.h"
#include "host/thread.h"
#include "host/user_dirs.h"
#include "host/window.h"

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, so the comparison in the test fails
// rather than this helper.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A real pause, for work another process does.
void RealPause()
{
    // RunProcess returns only once the child has ended, so each call takes at least 20 ms. The 200
    // tries in the loops that use it wait about four seconds at most.
    const char* argv[] = {"sleep", "0.02", nullptr};
    host::RunProcess(argv, nullptr, nullptr);
}

class HostMiscTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host::headless::Reset();
        // mkdtemp replaces the X's in place, so this has to be a writable array and not a pointer
        // to a literal.
        char tmpl[] = "/tmp/qvhostXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_dir = tmpl;
    }
    void TearDown() override
    {
        host::headless::Reset();
        fs::remove_all(m_dir);
    }
    std::string m_dir;
};

TEST_F(HostMiscTest, DocumentsFolderInTheSystemsForm)
{
    const char* home = std::getenv("HOME");
    // Copied at once, because the setenv calls below may invalidate the pointer that getenv
    // returned.
    std::string savedHome = home != nullptr ? home : "";
    char out[512];

    setenv("QORVU_DOCUMENTS", (m_dir + "/docs/").c_str(), 1);
    ASSERT_TRUE(host::GetDocumentsFolder(out, sizeof(out)));
    // The variable's local path comes back with a drive prefix, with backslashes and without its
    // trailing slash.
    std::string expected = "C:" + m_dir + "/docs";
    for (char& c : expected) {
        c = c == '/' ? '\\' : c;
    }
    EXPECT_EQ(std::string(out), expected);
    EXPECT_FALSE(host::GetDocumentsFolder(out, 4)) << "too small a buffer";

    // user-dirs.dirs names it relative to $HOME.
    unsetenv("QORVU_DOCUMENTS");
    // Both variables have to be unset, or the folder could be taken from them and the
    // user-dirs.dirs file would not be tested.
    unsetenv("XDG_DOCUMENTS_DIR");
    setenv("HOME", m_dir.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (m_dir + "/cfg").c_str(), 1);
    fs::create_directories(m_dir + "/cfg");
    std::ofstream(m_dir + "/cfg/user-dirs.dirs") << "# made up\nXDG_DOCUMENTS_DIR=\"$HOME/Papiers\"\n";
    ASSERT_TRUE(host::GetDocumentsFolder(out, sizeof(out)));
    EXPECT_EQ(std::string(out).substr(std::string(out).size() - 8), "\\Papiers");
    // Without the file the answer falls back to Documents.
    fs::remove(m_dir + "/cfg/user-dirs.dirs");
    ASSERT_TRUE(host::GetDocumentsFolder(out, sizeof(out)));
    EXPECT_EQ(std::string(out).substr(std::string(out).size() - 10), "\\Documents");

    // With HOME gone as well there is nothing left to build a path from, so the call fails instead
    // of inventing one.
    unsetenv("HOME");
    EXPECT_FALSE(host::GetDocumentsFolder(out, sizeof(out)));
    setenv("HOME", savedHome.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
}

TEST_F(HostMiscTest, SystemPathsMapBackslashesButNotTrailBytes)
{
    char out[512];
    ASSERT_TRUE(host::MapToLocalPath("C:\\tmp\\a\\b.txt", out, sizeof(out)));
    EXPECT_STREQ(out, "/tmp/a/b.txt");
    // In Shift-JIS this character is 0x95 0x5C, and its second byte equals a backslash. Replacing
    // bytes one by one would tear it apart and add a false separator.
    ASSERT_TRUE(host::MapToLocalPath("\\tmp\\表\\x", out, sizeof(out)));
    EXPECT_STREQ(out, "/tmp/\xE8\xA1\xA8/x") << "the 0x5C of the character stays part of it";

    std::string dir = "C:" + m_dir + "\\新しい";
    EXPECT_FALSE(host::PathIsDirectory(dir.c_str()));
    EXPECT_TRUE(host::CreateDirectoryPath((dir + "\\").c_str()));
    EXPECT_TRUE(host::PathIsDirectory(dir.c_str()));
    EXPECT_FALSE(host::CreateDirectoryPath(dir.c_str())) << "an existing folder is a failure";
    // The host calls took the name in Shift-JIS; on disk the folder must carry the same name in
    // UTF-8.
    EXPECT_TRUE(fs::is_directory(m_dir + "/\xE6\x96\xB0\xE3\x81\x97\xE3\x81\x84"));
}

TEST_F(HostMiscTest, OpenWithDesktopHandsOverOneArgumentWithoutAShell)
{
    std::string script = m_dir + "/handler.sh";
    std::string outFile = m_dir + "/args.txt";
    // The script prints the number of its arguments and then each one, with a bar after each. It
    // writes to a .part file and renames that when done, so once args.txt exists its content is
    // complete.
    std::ofstream(script) << "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > '" << outFile << ".part'\nmv '" << outFile
                          << ".part' '" << outFile << "'\n";
    fs::permissions(script, fs::perms::owner_all);
    setenv("QORVU_OPEN_COMMAND", script.c_str(), 1);
    // A shell would split this at the blank and the semicolon and run the substitutions. The count
    // of 1 in the output shows that it arrived whole.
    const char* target = "https://example.invalid/a b;echo pwned $(id) `id`&x=1";
    // Results above 32 mean success, as with ShellExecute; the empty target at the end gives 2, an
    // error.
    EXPECT_GT(host::OpenWithDesktop(target), 32);
    for (int i = 0; i < 200 && !fs::exists(outFile); ++i) {
        RealPause();
    }
    EXPECT_EQ(ReadAll(outFile), std::string("1|") + target + "|");
    ASSERT_EQ(host::headless::OpenedTargets().size(), 1u);

    // The first result has to go, or the next loop would end at once and read the old text.
    fs::remove(outFile);
    EXPECT_GT(host::OpenWithDesktop("C:\\tmp\\-rf"), 32);
    for (int i = 0; i < 200 && !fs::exists(outFile); ++i) {
        RealPause();
    }
    EXPECT_EQ(ReadAll(outFile), "1|/tmp/-rf|") << "never taken for an option";
    unsetenv("QORVU_OPEN_COMMAND");
    EXPECT_EQ(host::OpenWithDesktop(""), 2);
}

TEST_F(HostMiscTest, HeadlessMessageBoxesAreRecordedAndAnswered)
{
    EXPECT_EQ(host::MessageBox(nullptr, "ERROR 1003", "QORVU ERROR", host::MB_TASKMODAL | host::MB_ICONWARNING),
              host::IDOK);
    EXPECT_EQ(host::MessageBox(nullptr, "q", "c", host::MB_YESNO), host::IDNO) << "no answer scripted: no";
    // Queued answers are used up by later boxes, so this one answers the next question in place of
    // the default no.
    host::headless::PushMessageBoxAnswer(host::IDYES);
    EXPECT_EQ(host::MessageBox(nullptr, "q", "c", host::MB_YESNO), host::IDYES);
    ASSERT_EQ(host::headless::MessageBoxes().size(), 3u);
    EXPECT_EQ(host::headless::MessageBoxes()[0].text, "ERROR 1003");
}

TEST_F(HostMiscTest, RaiseRequestRestoresTheHoldersWindow)
{
    setenv("XDG_RUNTIME_DIR", m_dir.c_str(), 1);
    host::WindowClass wc;
    wc.proc = host::DefWindowProc;
    wc.className = "LOCK_TEST";
    ASSERT_TRUE(host::RegisterClass(wc));
    host::WindowHandle w = host::CreateWindowEx(0, "LOCK_TEST", "t", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    host::ShowWindow(w, SW_MINIMIZE);
    ASSERT_EQ(host::AcquireInstanceLock("LOCK_TEST"), host::InstanceLockResult::kAcquired);
    EXPECT_EQ(host::AcquireInstanceLock("LOCK_TEST"), host::InstanceLockResult::kAcquired) << "already ours";
    // One process plays both parts here: it holds the lock and also sends the request a second
    // instance would send.
    EXPECT_TRUE(host::RaiseInstanceHolder("LOCK_TEST"));
    // The request reaches the holder's window through its listener: pump until it has (bounded).
    host::Msg m;
    for (int i = 0; i < 500 && host::IsIconic(w); ++i) {
        host::PeekMessage(&m, false);
        // Checked again after the pump, so that the loop does not sleep once the window is
        // restored.
        if (host::IsIconic(w)) {
            host::Sleep(10);
        }
    }
    EXPECT_FALSE(host::IsIconic(w));
    EXPECT_EQ(host::GetRaiseCount(w), 1);
    host::ReleaseInstanceLock("LOCK_TEST");
    EXPECT_FALSE(host::RaiseInstanceHolder("LOCK_TEST")) << "no holder any more";
}

TEST_F(HostMiscTest, RunProcessReportsCodeAndError)
{
    const char* argv[] = {"sh", "-c", "echo oops >&2; exit 3", nullptr};
    const char* env[] = {"QV_X=1", nullptr};
    std::string err;
    EXPECT_EQ(host::RunProcess(argv, env, &err), 3);
    // Only stderr is collected, with its newline kept.
    EXPECT_EQ(err, "oops\n");
    const char* missing[] = {"/no/such/program", nullptr};
    // A program that cannot be started gives -1, a value no exit code of a finished process can
    // take.
    EXPECT_EQ(host::RunProcess(missing, nullptr, nullptr), -1);
}

} // namespace

// Large pages change only how the block is backed: an untouched static block reads zero and keeps
// what is written; a block without one whole 2 MiB stretch is left alone.
TEST(HostMemoryTest, LargePagesLeaveABlocksContentsAsTheyAre)
{
    static uint8_t block[9u << 20];
    host::AdviseLargePages(block, sizeof block); // refused where the system has no large pages
    // One read in every 4096 bytes touches each page of the block without visiting all nine
    // million bytes.
    for (size_t i = 0; i < sizeof block; i += 4096) {
        ASSERT_EQ(block[i], 0) << "at " << i;
    }
    block[5u << 20] = 0x5A;
    block[sizeof block - 1] = 0xA5;
    EXPECT_EQ(block[5u << 20], 0x5A);
    EXPECT_EQ(block[sizeof block - 1], 0xA5);
    EXPECT_EQ(block[(5u << 20) + 1], 0);

    EXPECT_FALSE(host::AdviseLargePages(nullptr, 8u << 20));
    // One byte short of 2 MiB cannot hold a whole stretch, wherever the block starts.
    EXPECT_FALSE(host::AdviseLargePages(block + 1, (2u << 20) - 1)); // no whole stretch inside
}
