/*
 * Drives CFileSystem through handles: Open gives one, Read, Write and Seek use it, and Close ends
 * it. With a last argument of 0, Open, Read, Write and Close return when the work is done; with 1
 * they queue it, and WaitState or GetState tells when it has finished. The first tests pin results
 * and error codes from one thread. The later ones run WriteReadLoop and ViewReadLoop on several
 * threads, which count their failures in job structs that the test reads after waiting for the
 * threads.
 */
#include "ovgl/file_system.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/file.h"
#include "host/thread.h"
#include "ovgl/tests/engine_fixture.h"

using namespace ovgl;

namespace {

// Makes a pattern in which two positions hold the same byte only when they are a multiple of 256
// apart, so data from a slightly wrong offset shows up. It wraps at 256: position 36 holds 255 and
// position 37 holds 6.
std::string Bytes(size_t n)
{
    std::string s(n, 0);
    for (size_t i = 0; i < n; ++i) {
        s[i] = char(i * 7 + 3);
    }
    return s;
}

class FileSystemTest : public EngineTest {
protected:
    // Opens at priority 2 and waits for the result. A failure is recorded but does not stop the
    // test, since gtest's ASSERT macros need a function that returns void; the caller then goes on
    // with whatever handle Open left.
    FileHandle OpenOk(const std::string& path, uint32_t mode)
    {
        FileHandle h = 0;
        EXPECT_EQ(m_fs->Open(path.c_str(), mode, 2, &h, 0, 0), kFsOk) << path;
        return h;
    }
};

} // namespace

TEST_F(FileSystemTest, WritesReadsAndSeeksThroughTheWorkers)
{
    std::string data = Bytes(3'000'000); // several slices
    FileHandle w = OpenOk(SysPath("out.bin"), kFileModeWrite | kFileModeCreate);
    uint64_t moved = 0;
    ASSERT_EQ(m_fs->Write(w, data.data(), data.size(), &moved, 0), kFsOk);
    EXPECT_EQ(moved, data.size());
    // The position moves on by what was written, without a Seek.
    EXPECT_EQ(m_fs->GetPosition(w), data.size());
    ASSERT_EQ(m_fs->Close(&w, 0), kFsOk);
    // A waited close clears the caller's variable.
    EXPECT_EQ(w, 0u);
    EXPECT_EQ(ReadLocal("out.bin"), data);

    FileHandle r = OpenOk(SysPath("out.bin"), kFileModeRead);
    FileInfoRecord info;
    ASSERT_EQ(m_fs->GetInfo(r, &info), kFsOk);
    EXPECT_EQ(info.type, 1u);
    EXPECT_EQ(info.deviceFlags, 2u);
    EXPECT_EQ(info.size, data.size());
    EXPECT_GE(info.written.year, 2000);
    std::string back(data.size(), 0);
    ASSERT_EQ(m_fs->Read(r, back.data(), back.size(), &moved, 0), kFsOk);
    EXPECT_EQ(back, data);
    // The first read left the position at the end, so the next one must start with a Seek. Origin
    // 0 counts from the start of the file.
    uint64_t pos = 0;
    ASSERT_EQ(m_fs->Seek(r, 1000, 0, &pos, 0), kFsOk);
    char four[4];
    ASSERT_EQ(m_fs->Read(r, four, 4, &moved, 0), kFsOk);
    EXPECT_EQ(std::string(four, 4), data.substr(1000, 4));
    EXPECT_EQ(m_fs->Close(&r, 0), kFsOk);
}

TEST_F(FileSystemTest, ReadIsCutAtTheEndAndSeekIsClamped)
{
    WriteLocal("f120", Bytes(120));
    FileHandle h = OpenOk(SysPath("f120"), kFileModeRead);
    uint64_t pos = 0;
    ASSERT_EQ(m_fs->Seek(h, 90, 0, &pos, 0), kFsOk);
    char buf[100];
    uint64_t got = 0;
    ASSERT_EQ(m_fs->Read(h, buf, 100, &got, 0), kFsOk);
    // From 90 only 120 - 90 = 30 bytes are left. A read across the end succeeds with the smaller
    // count and is no error.
    EXPECT_EQ(got, 30u);
    EXPECT_EQ(m_fs->GetPosition(h), 120u);

    // The position is first set to start, then moved by offset from origin: 0 is the file's start,
    // 1 the current position, 2 the end. A nonzero pastEnd lifts the upper limit.
    struct Case {
        int64_t start, offset;
        int origin, pastEnd;
        uint64_t expect;
    };
    // In a file of 120 bytes, 5 - 10 is raised to 0, and 1000 is cut to 120 unless pastEnd is set.
    // From the end, 120 - 20 gives 100; from the current position, 50 + 10 gives 60.
    const Case cases[] = {
        {5, -10, 1, 0, 0}, {0, 1000, 0, 0, 120}, {0, 1000, 0, 1, 1000}, {0, -20, 2, 0, 100}, {50, 10, 1, 0, 60},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(m_fs->Seek(h, c.start, 0, &pos, 0), kFsOk);
        ASSERT_EQ(m_fs->Seek(h, c.offset, c.origin, &pos, c.pastEnd), kFsOk);
        EXPECT_EQ(pos, c.expect) << c.start << " " << c.offset << " " << c.origin;
    }
    EXPECT_EQ(m_fs->Seek(h, 0, 9, &pos, 0), kFsBadArgument);
    m_fs->Close(&h, 0);
}

TEST_F(FileSystemTest, ErrorCodesOfOpenReadWriteAndClose)
{
    WriteLocal("ro", "abc");
    FileHandle h = 0;
    EXPECT_EQ(m_fs->Open(SysPath("missing").c_str(), kFileModeRead, 2, &h, 0, 0), kFsSystemError);
    EXPECT_EQ(h, 0u);
    // The file exists, but a mode that asks for neither reading nor writing is refused.
    EXPECT_EQ(m_fs->Open(SysPath("ro").c_str(), 0, 2, &h, 0, 0), kFsBadArgument);
    EXPECT_EQ(m_fs->Open("Q:\\nowhere", kFileModeRead, 2, &h, 0, 0), kFsBadPath); // no such drive
    // The literal is split because a hex escape takes all the hex digits that follow: "\x01b"
    // would be the single byte 0x1B.
    char bad[] = "a\x01"
                 "b";
    EXPECT_EQ(m_fs->Open(bad, kFileModeRead, 2, &h, 0, 0), kFsBadPath);
    std::string tooLong(1100, 'x');
    EXPECT_EQ(m_fs->Open(tooLong.c_str(), kFileModeRead, 2, &h, 0, 0), kFsPathTooLong);

    FileHandle ro = OpenOk(SysPath("ro"), kFileModeRead);
    char c[3];
    uint64_t n = 0;
    EXPECT_EQ(m_fs->Write(ro, "x", 1, &n, 0), kFsNotWritable);
    FileHandle wo = OpenOk(SysPath("wo"), kFileModeWrite | kFileModeCreate);
    EXPECT_EQ(m_fs->Read(wo, c, 3, &n, 0), kFsNotReadable);
    // Files and searches share one kind of handle, so a search call has to check what the handle
    // stands for.
    EXPECT_EQ(m_fs->FindNext(ro, nullptr, 0), kFsWrongKind);

    // Close clears only the variable it is given. The copy still holds the old value, which must
    // be recognised as stale instead of reaching a closed file.
    FileHandle copy = ro;
    EXPECT_EQ(m_fs->Close(&ro, 0), kFsOk);
    EXPECT_EQ(m_fs->Close(&copy, 0), kFsStaleHandle);
    EXPECT_EQ(m_fs->Read(copy, c, 3, &n, 0), kFsStaleHandle);
    FileHandle none = 0x00000000FFFFFFFFull; // the "no file" value of the game's files
    EXPECT_EQ(m_fs->Close(&none, 0), kFsStaleHandle);
    // On a handle that names nothing, GetState answers 0 and GetPriority answers 2 in place of an
    // error code.
    EXPECT_EQ(m_fs->GetState(none, nullptr), 0);
    EXPECT_EQ(m_fs->GetPriority(none), 2);
    // The file is open but has no request under way.
    EXPECT_EQ(m_fs->Cancel(wo, 0), kFsNothingToCancel);
    m_fs->Close(&wo, 0);
}

TEST_F(FileSystemTest, SlotsRunOutAtTheConfiguredCountAndHandlesGoStale)
{
    WriteLocal("f", "0123456789");
    std::vector<FileHandle> open;
    // 19 files can be open at once with this configuration; the 20th open fails and leaves its
    // handle at 0.
    for (int i = 0; i < 19; ++i) {
        open.push_back(OpenOk(SysPath("f"), kFileModeRead));
    }
    FileHandle h = 0;
    EXPECT_EQ(m_fs->Open(SysPath("f").c_str(), kFileModeRead, 2, &h, 0, 0), kFsNoFreeSlot);
    EXPECT_EQ(h, 0u);
    char c;
    uint64_t n = 0;
    EXPECT_EQ(m_fs->Read(open[0], &c, 1, &n, 0), kFsOk); // nothing changed for the open ones

    // The first record is reused for a new file with a new serial: the old handle is refused.
    FileHandle old = open[0];
    ASSERT_EQ(m_fs->Close(&open[0], 0), kFsOk);
    FileHandle fresh = OpenOk(SysPath("f"), kFileModeRead);
    EXPECT_NE(fresh, old);
    // Masks bits 5 to 49 of a handle. Since these must agree while the whole handles differ, what
    // tells the two apart lies in bits 0 to 4 or from 50 up.
    constexpr FileHandle kRecordBits = ((FileHandle(1) << 50) - 1) & ~FileHandle(31);
    EXPECT_EQ(fresh & kRecordBits, old & kRecordBits); // the same record
    EXPECT_EQ(m_fs->Read(old, &c, 1, &n, 0), kFsStaleHandle);
    // Puts the new handle in the old one's place, so that the loop below closes 19 live handles.
    open[0] = fresh;
    for (FileHandle& f : open) {
        EXPECT_EQ(m_fs->Close(&f, 0), kFsOk);
    }
}

TEST_F(FileSystemTest, PathsResolveThroughTheCurrentDirectory)
{
    WriteLocal("sub/x/y", "deep");
    // The folder "other" is not created here: the current directory is only a prefix for names and
    // need not exist.
    ASSERT_EQ(m_fs->SetCurrentDirectory((SysPath("sub") + "\\other").c_str()), kFsOk);
    FileHandle h = 0;
    // C: + "../x/./y" from <tmp>\sub\other is <tmp>\sub\x\y.
    ASSERT_EQ(m_fs->Open("C:../x/./y", kFileModeRead, 2, &h, 0, 0), kFsOk);
    FileInfoRecord info;
    ASSERT_EQ(m_fs->GetInfo(h, &info), kFsOk);
    // The reported path is the resolved one, with its drive and without dots, whatever form was
    // used to open it.
    EXPECT_EQ(std::string(info.path), "C:" + LocalPath("sub/x/y"));
    m_fs->Close(&h, 0);
    // The same file with backslashes and no drive: both separators work, and the drive comes from
    // the current directory.
    ASSERT_EQ(m_fs->Open("..\\x\\y", kFileModeRead, 2, &h, 0, 0), kFsOk);
    m_fs->Close(&h, 0);
    // Absolute forms: from the mount root, with or without the drive.
    ASSERT_EQ(m_fs->Open(("C:" + SysPath("sub/x/y")).c_str(), kFileModeRead, 2, &h, 0, 0), kFsOk);
    m_fs->Close(&h, 0);
    ASSERT_EQ(m_fs->Open(LocalPath("sub/x/y").c_str(), kFileModeRead, 2, &h, 0, 0), kFsOk);
    m_fs->Close(&h, 0);
}

TEST_F(FileSystemTest, NamesAreFoundWithoutRegardToCase)
{
    WriteLocal("SaveData/Slot01.QVU", "slot");
    FileHandle h = OpenOk(SysPath("savedata\\SLOT01.qvu"), kFileModeRead);
    char buf[8];
    uint64_t n = 0;
    ASSERT_EQ(m_fs->Read(h, buf, 8, &n, 0), kFsOk);
    // The buffer has room for 8 bytes, so n must supply the length, here 4.
    EXPECT_EQ(std::string(buf, n), "slot");
    m_fs->Close(&h, 0);
    // Writing an existing name in another case replaces that file rather than adding one.
    FileHandle w = OpenOk(SysPath("SAVEDATA\\slot01.qvu"), kFileModeWrite | kFileModeCreate);
    m_fs->Write(w, "new", 3, &n, 0);
    m_fs->Close(&w, 0);
    // Read back under the original spelling. The old text "slot" is one byte longer, so without
    // truncation this would be "newt".
    EXPECT_EQ(ReadLocal("SaveData/Slot01.QVU"), "new");
}

TEST_F(FileSystemTest, ShiftJisNamesMapToLocalNames)
{
    const char name[] = "\x95\x5C\x8E\xA6.txt"; // 表示.txt: the first character ends in 0x5C
    FileHandle w = OpenOk(SysPath(name), kFileModeWrite | kFileModeCreate);
    uint64_t n = 0;
    m_fs->Write(w, "kanji", 5, &n, 0);
    EXPECT_EQ(m_fs->Close(&w, 0), kFsOk);
    // The local name is the same text in UTF-8, three bytes for each of the two characters. Had
    // 0x5C been taken for a separator, the name would have been split into a folder and a file.
    EXPECT_EQ(ReadLocal("\xE8\xA1\xA8\xE7\xA4\xBA.txt"), "kanji");
}

TEST_F(FileSystemTest, CreateModesTruncateOrKeep)
{
    WriteLocal("keep", "0123456789");
    // The keep bit overrides the truncation that the create bit brings for an existing file.
    FileHandle h = OpenOk(SysPath("keep"), kFileModeReadWrite | kFileModeCreate | kFileModeKeepExisting);
    FileInfoRecord info;
    m_fs->GetInfo(h, &info);
    EXPECT_EQ(info.size, 10u);
    uint64_t pos = 0, n = 0;
    // Offset 0 from origin 2 is the end, position 10, so the two bytes are appended and the size
    // becomes 12.
    m_fs->Seek(h, 0, 2, &pos, 0);
    m_fs->Write(h, "AB", 2, &n, 0);
    m_fs->GetInfo(h, &info);
    EXPECT_EQ(info.size, 12u); // writes grow the file
    m_fs->Close(&h, 0);
    EXPECT_EQ(ReadLocal("keep"), "0123456789AB");

    // Without the keep bit the open alone empties the file; nothing is written before the close.
    h = OpenOk(SysPath("keep"), kFileModeWrite | kFileModeCreate);
    m_fs->Close(&h, 0);
    EXPECT_EQ(ReadLocal("keep"), "");

    // Update of a missing file fails: no creation without the create bit.
    EXPECT_EQ(m_fs->Open(SysPath("nothere").c_str(), kFileModeReadWrite, 2, &h, 0, 0), kFsSystemError);
}

TEST_F(FileSystemTest, ViewsReadTheirRangeAndLeaveTheFileOpen)
{
    WriteLocal("v", Bytes(100));
    FileHandle file = OpenOk(SysPath("v"), kFileModeRead);
    FileHandle view = 0;
    // The view covers bytes 10 to 19 of the file and has its own position, starting at 0. A read
    // of 20 is therefore cut to 10, although the file goes on.
    ASSERT_EQ(m_fs->OpenView(file, 10, 10, kFileModeRead, 2, &view), kFsOk);
    char buf[20];
    uint64_t n = 0;
    ASSERT_EQ(m_fs->Read(view, buf, 20, &n, 0), kFsOk);
    EXPECT_EQ(n, 10u);
    EXPECT_EQ(std::string(buf, 10), Bytes(100).substr(10, 10));
    ASSERT_EQ(m_fs->Read(view, buf, 20, &n, 0), kFsOk);
    EXPECT_EQ(n, 0u); // the end of the view

    FileHandle sub = 0;
    // Offsets count from the start of the parent view: 10 + 5 = 15 in the file.
    ASSERT_EQ(m_fs->OpenView(view, 5, 5, kFileModeRead, 2, &sub), kFsOk);
    ASSERT_EQ(m_fs->Read(sub, buf, 5, &n, 0), kFsOk);
    EXPECT_EQ(std::string(buf, 5), Bytes(100).substr(15, 5));
    FileInfoRecord info;
    m_fs->GetInfo(sub, &info);
    // A view has no name of its own, so its path is empty.
    EXPECT_STREQ(info.path, "");

    FileHandle bad = 0;
    // 95 + 10 = 105 passes the end at 100. A view that does not fit is refused, not cut, and so is
    // the empty one at the end.
    EXPECT_EQ(m_fs->OpenView(file, 95, 10, kFileModeRead, 2, &bad), kFsBadArgument);
    EXPECT_EQ(m_fs->OpenView(file, 100, 0, kFileModeRead, 2, &bad), kFsBadArgument);
    EXPECT_EQ(m_fs->OpenView(file, 0, 10, kFileModeReadWrite, 2, &bad), kFsNotWritable);
    EXPECT_EQ(m_fs->OpenView(0x1234, 0, 10, kFileModeRead, 2, &bad), kFsStaleHandle);
    FileHandle rw = OpenOk(SysPath("v"), kFileModeReadWrite);
    // The parent must be open for reading only: one opened for reading and writing gives no read
    // view.
    EXPECT_EQ(m_fs->OpenView(rw, 0, 10, kFileModeRead, 2, &bad), kFsNotReadable);
    m_fs->Close(&rw, 0);

    EXPECT_EQ(m_fs->Close(&sub, 0), kFsOk);
    EXPECT_EQ(m_fs->Close(&view, 0), kFsOk);
    // The file is still usable after both views are closed. The position result is optional, so
    // null will do here.
    ASSERT_EQ(m_fs->Seek(file, 50, 0, nullptr, 0), kFsOk);
    ASSERT_EQ(m_fs->Read(file, buf, 4, &n, 0), kFsOk);
    EXPECT_EQ(std::string(buf, 4), Bytes(100).substr(50, 4));
    m_fs->Close(&file, 0);
}

TEST_F(FileSystemTest, NowaitCallsReturnAtOnceAndArePolled)
{
    std::string data = Bytes(4 << 20);
    WriteLocal("big", data);
    FileHandle h = 0;
    ASSERT_EQ(m_fs->Open(SysPath("big").c_str(), kFileModeRead, 2, &h, 0, 1), kFsOk);
    int state = 0;
    // The handle is valid as soon as the queued open returns, but the file can be used only once
    // the state is ready.
    ASSERT_EQ(m_fs->WaitState(h, &state), kFsOk);
    EXPECT_EQ(state, kRequestReady);
    std::string back(data.size(), 0);
    uint64_t n = 0;
    ASSERT_EQ(m_fs->Read(h, back.data(), back.size(), &n, 1), kFsOk);
    // The count is known before the bytes arrive. The buffer must stay alive and untouched until
    // the state is ready, which is why the contents are compared only after the wait.
    EXPECT_EQ(n, data.size()); // reported at once
    m_fs->WaitState(h, &state);
    EXPECT_EQ(state, kRequestReady);
    EXPECT_EQ(back, data);
    ASSERT_EQ(m_fs->Close(&h, 1), kFsOk);
    EXPECT_NE(h, 0u); // names the pending close
    m_fs->WaitState(h, &state);
    // Once the pending close is done, the handle names nothing and its state reads 0.
    EXPECT_EQ(m_fs->GetState(h, nullptr), 0); // freed
}

// A waiter that takes over its own queued read sends the worker to a nap; reads queued then and
// only polled must still be served, by the worker at the nap's end.
TEST_F(FileSystemTest, PolledReadsQueuedWhileWaitersServeTheirOwnStillComplete)
{
    const std::string data = Bytes(64 << 10);
    WriteLocal("nap", data);
    FileHandle h = 0;
    ASSERT_EQ(m_fs->Open(SysPath("nap").c_str(), kFileModeRead, 2, &h, 0, 0), kFsOk);
    std::string back(data.size(), 0);
    // Many rounds, because the nap is a matter of timing and a single pass might miss it.
    for (int round = 0; round < 200; ++round) {
        uint64_t n = 0;
        // The order matters: the waited read may put the worker to its nap, and the polled read
        // that follows then has no waiter to serve it.
        for (bool waited : {true, false}) {
            // The read before ended at the end of the file, so without this Seek the next one
            // would move no bytes.
            ASSERT_EQ(m_fs->Seek(h, 0, 0, nullptr, 0), kFsOk);
            ASSERT_EQ(m_fs->Read(h, back.data(), back.size(), &n, 1), kFsOk);
            int state = kRequestReading;
            if (waited) {
                m_fs->WaitState(h, &state);
            } else {
                // At most 5000 polls of at least 1 ms: a read that is not served fails the test
                // after some seconds and does not hang it.
                for (int polls = 0; polls < 5000 && state == kRequestReading; ++polls) {
                    host::Sleep(1);
                    state = m_fs->GetState(h, nullptr);
                }
            }
            ASSERT_EQ(state, kRequestReady) << "round " << round << (waited ? ", waited" : ", polled");
        }
    }
    EXPECT_EQ(back, data);
    m_fs->Close(&h, 0);
}

TEST_F(FileSystemTest, ShortReadOfAShrunkFileFailsAndClosesTheSystemFile)
{
    WriteLocal("shrink", Bytes(2000));
    FileHandle h = OpenOk(SysPath("shrink"), kFileModeRead);
    // Shrinks the file behind the file system's back, after the open. The read still counts on
    // 2000 bytes and finds 500, so it fails where a read across a known end would just be cut.
    std::filesystem::resize_file(LocalPath("shrink"), 500);
    char buf[2000];
    uint64_t n = 0;
    EXPECT_EQ(m_fs->Read(h, buf, 2000, &n, 0), kFsShortTransfer);
    int error = 0;
    EXPECT_EQ(m_fs->GetState(h, &error), kRequestFailed);
    EXPECT_EQ(error, kFsShortTransfer);
    EXPECT_EQ(m_fs->Read(h, buf, 10, &n, 0), kFsShortTransfer); // the failure stays
    // Clearing the error lets requests through again but does not bring back the system file. The
    // next read thus fails for another reason, and Close still gives the slot back.
    ASSERT_EQ(m_fs->ClearError(h), kFsOk);
    m_fs->Seek(h, 0, 0, nullptr, 0);
    EXPECT_EQ(m_fs->Read(h, buf, 10, &n, 0), kFsSystemError); // no system file any more
    EXPECT_EQ(m_fs->Close(&h, 0), kFsOk);
}

TEST_F(FileSystemTest, AStoppedFileSystemRefusesEverything)
{
    WriteLocal("f", "x");
    FileHandle h = OpenOk(SysPath("f"), kFileModeRead);
    ASSERT_EQ(m_fs->Shutdown(), kFsOk); // closes what is open
    EXPECT_EQ(m_fs->Shutdown(), kFsNotRunning);
    FileHandle other = 0;
    char c;
    uint64_t n = 0;
    EXPECT_EQ(m_fs->Open(SysPath("f").c_str(), kFileModeRead, 2, &other, 0, 0), kFsNotRunning);
    EXPECT_EQ(m_fs->Read(h, &c, 1, &n, 0), kFsNotRunning);
    EXPECT_EQ(m_fs->Close(&h, 0), kFsNotRunning);
    // -1 marks a stopped file system, as opposed to 0 for a stale handle on a running one.
    EXPECT_EQ(m_fs->GetState(h, nullptr), -1);
    EXPECT_EQ(m_fs->Mount("C:", "C:", 0), kFsNotRunning);

    // With the system's file system stopped another may be made; only one at a time.
    std::vector<uint8_t> block(CFileSystem::GetRequiredSize(kEngineSystemConfig));
    CFileSystem* fs = nullptr;
    SystemConfig bad = kEngineSystemConfig;
    bad.fileSlots = 0;
    EXPECT_EQ(CFileSystem::Initialize(&fs, bad, block.data(), block.size()), kFsBadArgument);
    bad = kEngineSystemConfig;
    bad.workerPriority = 3;
    EXPECT_EQ(CFileSystem::Initialize(&fs, bad, block.data(), block.size()), kFsBadArgument);
    // One byte below the required size is refused. None of the failed calls counts as a running
    // file system, or the next one would return kFsExists.
    EXPECT_EQ(CFileSystem::Initialize(&fs, kEngineSystemConfig, block.data(), block.size() - 1), kFsBadArgument);
    ASSERT_EQ(CFileSystem::Initialize(&fs, kEngineSystemConfig, block.data(), block.size()), kFsOk);
    std::vector<uint8_t> block2(block.size());
    CFileSystem* second = nullptr;
    EXPECT_EQ(CFileSystem::Initialize(&second, kEngineSystemConfig, block2.data(), block2.size()), kFsExists);
    // Mount names are compared without regard to case. The name and drive checks come before the
    // search for a mount point, since these four calls do not return kFsNoMountPoint although none
    // is left.
    EXPECT_EQ(fs->Mount("C:", "c:", 0), kFsNameUsed);
    EXPECT_EQ(fs->Mount("C:", "x", 0), kFsBadArgument);
    EXPECT_EQ(fs->Mount("C:", "a-b", 0), kFsBadArgument);
    EXPECT_EQ(fs->Mount("nodrive", "AB", 0), kFsBadPath);
    EXPECT_EQ(fs->Mount("C:", "DATA", 0), kFsNoMountPoint); // the one mount point is taken
    EXPECT_EQ(fs->Shutdown(), kFsOk);
}

namespace {

// One per thread. Only its own thread writes the results, and the test reads them after Wait, so
// no lock is needed.
struct WorkerJob {
    CFileSystem* fs;
    std::string path;
    int failures = 0;
    std::string what;
};

// Writes a short text, reads it back and compares it, 40 times over. A failure is noted and the
// loop goes on; once a file is open, the paths through the loop still reach its Close, so that no
// slot is lost.
uint32_t WriteReadLoop(void* data, CDX9SimpleThread*)
{
    WorkerJob* job = static_cast<WorkerJob*>(data);
    auto fail = [&](const char* step, int code) {
        ++job->failures;
        job->what += std::string(step) + " " + std::to_string(code) + "; ";
    };
    for (int i = 0; i < 40; ++i) {
        std::string text = job->path + " pass " + std::to_string(i);
        FileHandle h = 0;
        uint64_t n = 0;
        // Goes through priorities 0 to 7 in turn. The create bit empties the file, so nothing of
        // the text from the pass before remains.
        int r = job->fs->Open(job->path.c_str(), kFileModeWrite | kFileModeCreate, i % 8, &h, 0, 0);
        if (r != kFsOk) {
            fail("open to write", r);
            continue;
        }
        if ((r = job->fs->Write(h, text.data(), text.size(), &n, 0)) != kFsOk) {
            fail("write", r);
        }
        if ((r = job->fs->Close(&h, 0)) != kFsOk) {
            fail("close", r);
            continue;
        }
        // Asks for 8 bytes more than the file holds, so the read also has to be cut at the end.
        std::string back(text.size() + 8, 0);
        if ((r = job->fs->Open(job->path.c_str(), kFileModeRead, 2, &h, 0, 0)) != kFsOk) {
            fail("open to read", r);
            continue;
        }
        // Every other read is queued and then waited for: the waiter may serve it itself.
        const int nowait = i % 2;
        int state = kRequestReady;
        if ((r = job->fs->Read(h, back.data(), back.size(), &n, nowait)) != kFsOk) {
            // WaitState stands before the comma because the buffer may be compared only after the
            // queued read has finished. A waited read skips it and leaves the state at ready.
            fail("read", r);
        } else if (nowait != 0 && (job->fs->WaitState(h, &state), state != kRequestReady)) {
            fail("queued read", state);
        } else if (back.substr(0, text.size()) != text) {
            fail("compare", int(n));
        }
        if ((r = job->fs->Close(&h, 0)) != kFsOk) {
            fail("close after read", r);
        }
    }
    return 0;
}

} // namespace

TEST_F(FileSystemTest, CallersOnManyThreadsShareTheWorkers)
{
    WorkerJob jobs[6];
    CDX9SimpleThread* threads[6];
    for (int i = 0; i < 6; ++i) {
        jobs[i].fs = m_fs;
        jobs[i].path = SysPath("job" + std::to_string(i));
        threads[i] = m_system->CreateThread(&WriteReadLoop, &jobs[i], 0, 3, 0, "file job");
        ASSERT_NE(threads[i], nullptr);
    }
    // The threads start only after all of them exist, so their loops overlap.
    for (CDX9SimpleThread* t : threads) {
        t->Start();
    }
    for (int i = 0; i < 6; ++i) {
        // Wait comes before ReleaseRef and before the job is read: until then the thread may still
        // be writing to it.
        EXPECT_EQ(threads[i]->Wait(), 0u);
        threads[i]->ReleaseRef();
        EXPECT_EQ(jobs[i].failures, 0) << i << ": " << jobs[i].what;
    }
    // Every slot came back.
    std::vector<FileHandle> open;
    WriteLocal("f", "x");
    // 19 is the full count, so a single slot kept by a thread would make one of these opens fail.
    for (int i = 0; i < 19; ++i) {
        FileHandle h = 0;
        ASSERT_EQ(m_fs->Open(SysPath("f").c_str(), kFileModeRead, 2, &h, 0, 0), kFsOk);
        open.push_back(h);
    }
    for (FileHandle& h : open) {
        m_fs->Close(&h, 0);
    }
}

namespace {

// The music's way with one file: views of it (the segments) opened, read and closed on their own
// threads while the file itself is read on another.
struct ViewJob {
    CFileSystem* fs;
    // Shared by all the jobs and closed by the test, not by the threads.
    FileHandle parent;
    const std::string* bytes;
    uint64_t offset, size;
    bool reopen; // closes and opens its view again between reads
    bool onParent;
    // Mismatches are reads that succeeded with wrong bytes or a wrong count; failures are calls
    // that returned an error.
    int mismatches = 0, failures = 0;
    uint64_t read = 0;
};

// Reads random ranges, through a view of the job's own or through the parent, and compares them
// with the file's known bytes. Half the reads are waited for and half are queued.
uint32_t ViewReadLoop(void* data, CDX9SimpleThread*)
{
    ViewJob* job = static_cast<ViewJob*>(data);
    // The seed comes from the offset, so a job draws the same ranges in every run.
    std::mt19937 random(uint32_t(job->offset) + 1);
    std::string buffer;
    FileHandle view = job->onParent ? job->parent : 0;
    for (int i = 0; i < 120; ++i) {
        // A view of 0 means none is open: on the first pass, after a reopening job's close, or
        // after a failed open, which is simply tried again.
        if (view == 0 && job->fs->OpenView(job->parent, job->offset, job->size, kFileModeRead, 5, &view) != kFsOk) {
            ++job->failures;
            continue;
        }
        const uint64_t at = random() % job->size;
        const uint64_t want = 1 + random() % (i % 10 == 0 ? 700000 : 20000);
        // Positions in a view count from its own start, so its offset is added to find the bytes
        // in the whole file.
        const uint64_t base = job->onParent ? 0 : job->offset;
        uint64_t position = 0, got = 0;
        // Fills the buffer with zeros, so that bytes left from the last pass cannot pass for this
        // one's.
        buffer.assign(size_t(want), '\0');
        const int nowait = i % 2;
        int state = kRequestReady;
        if (job->fs->Seek(view, int64_t(at), 0, &position, 0) != kFsOk || position != at ||
            job->fs->Read(view, buffer.data(), want, &got, nowait) != kFsOk ||
            (nowait != 0 && (job->fs->WaitState(view, &state), state != kRequestReady))) {
            ++job->failures;
        } else if (got != std::min(want, job->size - at) ||
                   buffer.compare(0, size_t(got), *job->bytes, size_t(base + at), size_t(got)) != 0) {
            ++job->mismatches;
        }
        job->read += got;
        if (job->reopen && !job->onParent) {
            job->fs->Close(&view, 0);
            view = 0;
        }
    }
    if (view != 0 && !job->onParent) {
        job->fs->Close(&view, 0);
    }
    return 0;
}

} // namespace

TEST_F(FileSystemTest, ViewsOfOneFileReadOnManyThreadsEachGetTheirOwnBytes)
{
    const std::string bytes = Bytes(4u << 20);
    WriteLocal("music", bytes);
    FileHandle parent = OpenOk(SysPath("music"), kFileModeRead);
    ASSERT_NE(parent, 0u);
    ViewJob jobs[5];
    CDX9SimpleThread* threads[5];
    for (int i = 0; i < 5; ++i) {
        // Views of 1048576 bytes start 716800 apart, so neighbours share 331776 bytes. The last
        // one ends at 3198976, inside the file. Jobs 1 and 3 reopen their views; job 4 reads the
        // parent itself.
        jobs[i] = ViewJob{m_fs, parent, &bytes, uint64_t(i) * (700u << 10), 1u << 20, i % 2 == 1, i == 4};
        if (jobs[i].onParent) {
            jobs[i].offset = 0;
            jobs[i].size = bytes.size();
        }
        threads[i] = m_system->CreateThread(&ViewReadLoop, &jobs[i], 0, 3, 0, "view job");
        ASSERT_NE(threads[i], nullptr);
    }
    for (CDX9SimpleThread* t : threads) {
        t->Start();
    }
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(threads[i]->Wait(), 0u);
        threads[i]->ReleaseRef();
        EXPECT_EQ(jobs[i].failures, 0) << i;
        EXPECT_EQ(jobs[i].mismatches, 0) << i;
        // Guards against a run that passes because it hardly read anything.
        EXPECT_GT(jobs[i].read, 1u << 20) << i;
    }
    // The parent is closed after all the threads have ended, since their views read through it.
    EXPECT_EQ(m_fs->Close(&parent, 0), kFsOk);
}
