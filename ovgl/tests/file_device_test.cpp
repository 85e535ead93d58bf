/*
 * Drives the file system's queued and blocking requests against real temporary files and checks
 * the order, size and outcome of the slices its workers serve. An observer installed by the
 * fixture logs each slice and can hold the worker inside a chosen one, so a test can queue,
 * reprioritise, cancel or stop work at a known moment. The usual order is to name the gate
 * request, start the read, wait for inGate, act, and then set release. Tests run on one thread
 * unless a blocking read has to be held, which needs a second.
 */
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "host/file.h"
#include "host/kernel.h"
#include "host/thread.h"
#include "ovgl/file_system.h"
#include "ovgl/tests/engine_fixture.h"

using namespace ovgl;

namespace {

// What the workers did, slice by slice; a gate holds the worker inside one chosen slice.
struct SliceLog {
    std::mutex mutex;
    // Filled on worker threads and read by the test thread, so both sides take the mutex.
    std::vector<std::pair<FileHandle, uint64_t>> slices;
    std::atomic<FileHandle> gate{0};
    // Counted from 1 over the gate request's own slices. It must be set before the read starts, or
    // the slice may already have passed.
    std::atomic<int> gateAtSlice{1};
    // Never reset within a test, so it equals gateAtSlice once and later slices of the gate
    // request run through.
    std::atomic<int> gateSeen{0};
    host::EventHandle* inGate = nullptr;
    host::EventHandle* release = nullptr;
};
// The observer is a plain function without a context argument, so it finds the running test's log
// through this pointer.
SliceLog* s_log = nullptr;

void Observe(FileHandle request, uint64_t, uint64_t bytes)
{
    {
        // The lock ends before the wait below; a worker held with the mutex would block a test
        // that reads the log and any other worker that reports a slice.
        std::lock_guard<std::mutex> lock(s_log->mutex);
        s_log->slices.push_back({request, bytes});
    }
    // The count rises only when the request matches, because && skips the increment for other
    // handles.
    if (request == s_log->gate.load() && ++s_log->gateSeen == s_log->gateAtSlice.load()) {
        host::SetEvent(s_log->inGate);
        host::WaitEvent(s_log->release, host::kInfinite);
    }
}

std::string Bytes(size_t n)
{
    // Byte i is i * 13 + 1 modulo 256, so the content starts 1, 14, 27 and repeats every 256
    // bytes.
    std::string s(n, 0);
    for (size_t i = 0; i < n; ++i) {
        s[i] = char(i * 13 + 1);
    }
    return s;
}

// Runs of consecutive slices per request, ignoring the ones listed.
std::vector<std::pair<FileHandle, int>> Runs(const std::vector<std::pair<FileHandle, uint64_t>>& slices,
                                             FileHandle skip)
{
    // With g skipped, the slices g, a, a, b, a give (a,2), (b,1), (a,1). A skipped slice does not
    // split a run: a, g, a gives (a,2).
    std::vector<std::pair<FileHandle, int>> runs;
    for (const auto& s : slices) {
        if (s.first == skip) {
            continue;
        }
        if (!runs.empty() && runs.back().first == s.first) {
            ++runs.back().second;
        } else {
            runs.push_back({s.first, 1});
        }
    }
    return runs;
}

class FileDeviceTest : public EngineTest {
protected:
    void SetUp() override
    {
        // StartSystem is called directly in place of the base SetUp, which would create the system
        // with the unmodified configuration.
        SystemConfig config = kEngineSystemConfig;
        config.mountNodes = 2; // room for a disc drive
        StartSystem(config);
        m_log.inGate = host::CreateEvent(true, false);
        m_log.release = host::CreateEvent(true, false);
        // Set before the observer is installed, since Observe dereferences it unchecked.
        s_log = &m_log;
        SetSliceObserver(&Observe);
    }
    void TearDown() override
    {
        // Comes first because a test that stopped at a failed assertion may leave a worker held,
        // and the system could not finish its work. The system then goes before the observer,
        // events and log that its workers use.
        host::SetEvent(m_log.release);
        EngineTest::TearDown();
        SetSliceObserver(nullptr);
        host::CloseEvent(m_log.inGate);
        host::CloseEvent(m_log.release);
        s_log = nullptr;
        // The drive types are set outside the system object, so they are put back here for the
        // tests that follow.
        host::SetDriveTypeForTests('D', host::kDriveUnknown);
        host::SetDriveTypeForTests('E', host::kDriveUnknown);
    }

    FileHandle OpenRead(const std::string& path)
    {
        FileHandle h = 0;
        EXPECT_EQ(m_fs->Open(path.c_str(), kFileModeRead, 2, &h, 0, 0), kFsOk) << path;
        return h;
    }

    // Starts a one-slice read on its own file and holds the worker inside it.
    FileHandle HoldWorker(std::string& buffer)
    {
        WriteLocal("gate", "g");
        FileHandle gate = OpenRead(SysPath("gate"));
        // Must precede the Read, or the worker could pass the file's only slice before the gate is
        // known.
        m_log.gate = gate;
        buffer.resize(1);
        uint64_t n = 0;
        // The final 1 queues the read and returns. With 0 the call would wait for a worker that
        // only this thread can release. The caller's buffer must outlive the pending read.
        EXPECT_EQ(m_fs->Read(gate, buffer.data(), 1, &n, 1), kFsOk);
        EXPECT_TRUE(host::WaitEvent(m_log.inGate, 5000));
        return gate;
    }

    SliceLog m_log;
};

} // namespace

TEST_F(FileDeviceTest, EqualPriorityReadsAlternateEveryTenSlices)
{
    std::string data = Bytes(8 << 20);
    WriteLocal("a", data);
    WriteLocal("b", data);
    FileHandle a = OpenRead(SysPath("a"));
    FileHandle b = OpenRead(SysPath("b"));
    std::string gateBuffer, bufA(data.size(), 0), bufB(data.size(), 0);
    // With the worker held, both reads are queued before either is served, which makes the order
    // below repeatable.
    FileHandle gate = HoldWorker(gateBuffer);
    uint64_t n = 0;
    ASSERT_EQ(m_fs->Read(a, bufA.data(), bufA.size(), &n, 1), kFsOk);
    ASSERT_EQ(m_fs->Read(b, bufB.data(), bufB.size(), &n, 1), kFsOk);
    host::SetEvent(m_log.release);
    int state = 0;
    m_fs->WaitState(a, &state);
    EXPECT_EQ(state, kRequestReady);
    m_fs->WaitState(b, &state);
    EXPECT_EQ(state, kRequestReady);
    EXPECT_EQ(bufA, data);
    EXPECT_EQ(bufB, data);
    std::lock_guard<std::mutex> lock(m_log.mutex);
    auto runs = Runs(m_log.slices, gate);
    // 8 MiB is 16 slices of 524288 bytes. Each file gets 10, then the remaining 6, so the turns
    // are a 10, b 10, a 6, b 6.
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[0], std::make_pair(a, 10));
    EXPECT_EQ(runs[1], std::make_pair(b, 10));
    EXPECT_EQ(runs[2], std::make_pair(a, 6));
    EXPECT_EQ(runs[3], std::make_pair(b, 6));
    for (const auto& s : m_log.slices) {
        if (s.first != gate) {
            EXPECT_EQ(s.second, 524288u);
        }
    }
    m_fs->Close(&a, 0);
    m_fs->Close(&b, 0);
    m_fs->Close(&gate, 0);
}

TEST_F(FileDeviceTest, RaisedPriorityIsServedFirstAndStopWaitsForQueuedWork)
{
    WriteLocal("a", Bytes(1 << 20));
    WriteLocal("c", Bytes(1000));
    FileHandle a = OpenRead(SysPath("a"));
    FileHandle c = OpenRead(SysPath("c"));
    std::string gateBuffer, bufA(1 << 20, 0), bufC(1000, 0);
    FileHandle gate = HoldWorker(gateBuffer);
    uint64_t n = 0;
    ASSERT_EQ(m_fs->Read(a, bufA.data(), bufA.size(), &n, 1), kFsOk);
    ASSERT_EQ(m_fs->Read(c, bufC.data(), bufC.size(), &n, 1), kFsOk);
    // c was queued after a, so only the raised priority can put it first. 7 is accepted and 8 is
    // refused.
    ASSERT_EQ(m_fs->SetPriority(c, 7), kFsOk);
    EXPECT_EQ(m_fs->GetPriority(c), 7);
    EXPECT_EQ(m_fs->SetPriority(c, 8), kFsBadArgument);
    FileDevice* disk = m_fs->GetDevice(1);
    ASSERT_NE(disk, nullptr);
    // The gate slice is still held and two reads are queued, so Stop must refuse and leave the
    // device running.
    EXPECT_EQ(disk->Stop(), kFsBusy);
    EXPECT_TRUE(disk->IsRunning());
    host::SetEvent(m_log.release);
    int state = 0;
    m_fs->WaitState(a, &state);
    m_fs->WaitState(c, &state);
    std::lock_guard<std::mutex> lock(m_log.mutex);
    auto runs = Runs(m_log.slices, gate);
    ASSERT_GE(runs.size(), 2u);
    EXPECT_EQ(runs[0].first, c);
    EXPECT_EQ(runs[1].first, a);
    m_fs->Close(&a, 0);
    m_fs->Close(&c, 0);
    m_fs->Close(&gate, 0);
}

TEST_F(FileDeviceTest, CancelEndsALongReadAfterTheSliceInProgress)
{
    WriteLocal("long", Bytes(8 << 20));
    FileHandle h = OpenRead(SysPath("long"));
    m_log.gate = h;
    // Stopping in the second slice shows that the first one counts as well: the final position is
    // 1048576 of 8388608 bytes.
    m_log.gateAtSlice = 2;
    std::string buf(8 << 20, 0);
    uint64_t n = 0;
    ASSERT_EQ(m_fs->Read(h, buf.data(), buf.size(), &n, 1), kFsOk);
    ASSERT_TRUE(host::WaitEvent(m_log.inGate, 5000));
    // Busy: nothing else may start on the handle meanwhile.
    FileHandle copy = h;
    EXPECT_EQ(m_fs->Read(h, buf.data(), 1, &n, 1), kFsBusy);
    EXPECT_EQ(m_fs->Seek(h, 0, 0, nullptr, 0), kFsBusy);
    // Close takes the handle by address, so a copy is passed and h stays valid for the calls that
    // follow.
    EXPECT_EQ(m_fs->Close(&copy, 0), kFsBusy);
    EXPECT_EQ(m_fs->GetState(h, nullptr), kRequestReading);
    // Cancel has to return while the slice is still held, because the release is set only
    // afterwards.
    ASSERT_EQ(m_fs->Cancel(h, 1), kFsOk);
    host::SetEvent(m_log.release);
    int state = 0;
    m_fs->WaitState(h, &state);
    EXPECT_EQ(state, kRequestFailed);
    int error = 0;
    m_fs->GetState(h, &error);
    EXPECT_EQ(error, kFsCancelled);
    EXPECT_EQ(m_fs->GetPosition(h), 2u * 524288u); // the slice in progress was finished
    EXPECT_EQ(m_fs->Close(&h, 0), kFsOk);
}

TEST_F(FileDeviceTest, CancelAndCloseEndsPendingWork)
{
    WriteLocal("long", Bytes(4 << 20));
    FileHandle h = OpenRead(SysPath("long"));
    m_log.gate = h;
    std::string buf(4 << 20, 0);
    uint64_t n = 0;
    ASSERT_EQ(m_fs->Read(h, buf.data(), buf.size(), &n, 1), kFsOk);
    ASSERT_TRUE(host::WaitEvent(m_log.inGate, 5000));
    // Released before the call, since this thread could not do so while CancelAndClose waits for
    // the slice. How far the read has got by then is open, so no position is checked.
    host::SetEvent(m_log.release);
    EXPECT_EQ(m_fs->CancelAndClose(h), kFsOk);
    // h was passed by value and still holds the old handle, which now yields state 0.
    EXPECT_EQ(m_fs->GetState(h, nullptr), 0); // gone
}

TEST_F(FileDeviceTest, DiscDrivesReadInSmallerSlicesAndCannotWrite)
{
    host::SetDriveTypeForTests('D', host::kDriveCdrom);
    ASSERT_EQ(m_fs->Mount("D:", "D:", 0), kFsOk);
    std::string data = Bytes(600000);
    WriteLocal("disc.bin", data);
    FileHandle h = 0;
    EXPECT_EQ(m_fs->Open(("D:" + SysPath("disc.bin")).c_str(), kFileModeReadWrite, 2, &h, 0, 0), kFsNotWritable);
    h = OpenRead("D:" + SysPath("disc.bin"));
    FileInfoRecord info;
    m_fs->GetInfo(h, &info);
    EXPECT_EQ(info.deviceFlags, 4u);
    std::string back(data.size(), 0);
    uint64_t n = 0;
    ASSERT_EQ(m_fs->Read(h, back.data(), back.size(), &n, 0), kFsOk);
    EXPECT_EQ(back, data);
    {
        // The inner scope frees the mutex before further file calls, as Observe needs it too.
        std::lock_guard<std::mutex> lock(m_log.mutex);
        std::vector<uint64_t> sizes;
        for (const auto& s : m_log.slices) {
            if (s.first == h) {
                sizes.push_back(s.second);
            }
        }
        // The 600000 bytes split into 131072, 262144 and a remainder of 206784, where a hard-disk
        // read uses 524288 per slice.
        EXPECT_EQ(sizes, (std::vector<uint64_t>{131072, 262144, 600000 - 131072 - 262144}));
    }
    EXPECT_EQ(m_fs->Close(&h, 0), kFsOk); // closed on the calling thread

    // A drive without a mount goes to its device natively.
    host::SetDriveTypeForTests('E', host::kDriveCdrom);
    EXPECT_EQ(m_fs->Open(("E:" + SysPath("new.bin")).c_str(), kFileModeWrite | kFileModeCreate, 2, &h, 0, 0),
              kFsNotWritable);
    h = OpenRead("E:" + SysPath("disc.bin"));
    EXPECT_EQ(m_fs->Close(&h, 0), kFsOk);
}

TEST_F(FileDeviceTest, ABlockingReadWaitsBehindTheStepInProgressAndCompletesAfterIt)
{
    std::string data = Bytes(3000);
    WriteLocal("later", data);
    FileHandle later = OpenRead(SysPath("later"));
    std::string gateBuffer, back(data.size(), 0);
    FileHandle gate = HoldWorker(gateBuffer);
    std::atomic<bool> done{false};
    int result = 1;
    // A blocking Read does not return while the worker is held, so it runs on its own thread and
    // leaves this one free to set release.
    std::thread reader([&] {
        uint64_t n = 0;
        result = m_fs->Read(later, back.data(), back.size(), &n, 0);
        done = true;
    });
    host::Sleep(50);
    EXPECT_FALSE(done.load()) << "served beside the held step";
    host::SetEvent(m_log.release);
    // The join also makes result and back, which are not atomic, readable here.
    reader.join();
    EXPECT_EQ(result, kFsOk);
    EXPECT_EQ(back, data);
    {
        std::lock_guard<std::mutex> lock(m_log.mutex);
        ASSERT_EQ(m_log.slices.size(), 2u);
        EXPECT_EQ(m_log.slices[0].first, gate);
        EXPECT_EQ(m_log.slices[1], std::make_pair(later, uint64_t(3000)));
    }
    m_fs->Close(&later, 0);
    m_fs->Close(&gate, 0);
}

TEST_F(FileDeviceTest, CancelEndsABlockingReadAfterItsSliceInProgress)
{
    WriteLocal("long", Bytes(8 << 20));
    FileHandle h = OpenRead(SysPath("long"));
    m_log.gate = h;
    m_log.gateAtSlice = 2;
    std::string buf(8 << 20, 0);
    int result = 1;
    std::thread reader([&] {
        uint64_t n = 0;
        result = m_fs->Read(h, buf.data(), buf.size(), &n, 0);
    });
    ASSERT_TRUE(host::WaitEvent(m_log.inGate, 5000));
    EXPECT_EQ(m_fs->GetState(h, nullptr), kRequestReading);
    ASSERT_EQ(m_fs->Cancel(h, 1), kFsOk);
    host::SetEvent(m_log.release);
    reader.join();
    // A blocking read reports the cancellation as its own return value; the queued form shows it
    // through GetState.
    EXPECT_EQ(result, kFsCancelled);
    EXPECT_EQ(m_fs->GetPosition(h), 2u * 524288u);
    EXPECT_EQ(m_fs->Close(&h, 0), kFsOk);
}

TEST_F(FileDeviceTest, BlockingCallsLeaveTheCallersLastErrorAsItWas)
{
    WriteLocal("here", "abc");
    // Set after WriteLocal, whose library calls may change the error. The value must survive a
    // failed open as well as a successful open, read and close.
    host::SetLastError(4242);
    FileHandle h = 0;
    EXPECT_EQ(m_fs->Open(SysPath("missing").c_str(), kFileModeRead, 2, &h, 0, 0), kFsSystemError);
    h = OpenRead(SysPath("here"));
    char buf[8] = {};
    uint64_t n = 0;
    EXPECT_EQ(m_fs->Read(h, buf, sizeof buf, &n, 0), kFsOk);
    // Eight bytes are requested from a three-byte file: a short read at the end of the file
    // succeeds and reports the real count.
    EXPECT_EQ(n, 3u);
    EXPECT_EQ(m_fs->Close(&h, 0), kFsOk);
    EXPECT_EQ(host::GetLastError(), 4242);
}
