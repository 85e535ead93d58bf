// The host file layer beneath the file system: the system's paths on the local tree.
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "host/file.h"
#include "host/kernel.h"

namespace {

// Other checkouts run these tests at the same time: every folder is unique to its run.
std::filesystem::path UniqueDir(const char* stem)
{
    // Only makes up a name. The test has to create the folder and remove it at its end.
    return std::filesystem::temp_directory_path() / (std::string(stem) + "_" + std::to_string(std::random_device()()) +
                                                     "_" + std::to_string(std::random_device()()));
}

// GetFullPathName returns 0 when it fails and a length of at least the buffer's size when the
// result does not fit. Both become "<fail>", so that a comparison shows them as a plain mismatch.
std::string FullPath(const char* path)
{
    char out[1024];
    uint32_t n = host::GetFullPathName(path, out, sizeof out);
    return n != 0 && n < sizeof out ? std::string(out) : std::string("<fail>");
}

} // namespace

TEST(HostFileTest, FullPathsAreAbsoluteWithDotsResolved)
{
    struct Case {
        const char* path;
        const char* expect;
    };
    // A path without a drive gets the current one, C:. ".." at the root stays there, so \x\..\..\y
    // ends as C:\y, and a trailing separator is kept.
    const Case cases[] = {
        {"C:\\a\\..\\b", "C:\\b"},
        {"C:\\a\\.\\b\\", "C:\\a\\b\\"},
        {"/x/y", "C:\\x\\y"},
        {"\\x\\..\\..\\y", "C:\\y"},
        {"D:\\q", "D:\\q"},
        {"C:\\\x95\x5C\\..\\z", "C:\\z"}, // the second byte 0x5C is no separator
        {"C:\\\x95\x5C\\z", "C:\\\x95\x5C\\z"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FullPath(c.path), c.expect) << c.path;
    }
    char cwd[1024];
    ASSERT_GT(host::GetCurrentDirectory(cwd, sizeof cwd), 2u);
    EXPECT_EQ(std::string(cwd, 3), "C:\\");
    EXPECT_EQ(FullPath("rel"), std::string(cwd) + "\\rel");
    char tiny[4];
    EXPECT_GT(host::GetCurrentDirectory(tiny, sizeof tiny), sizeof tiny); // the size it needs
}

TEST(HostFileTest, DrivesAndKinds)
{
    // The drive letter works in either case. A letter without a drive and a server name both count
    // as having no root.
    EXPECT_EQ(host::GetDriveType("C:\\"), host::kDriveFixed);
    EXPECT_EQ(host::GetDriveType("c:\\"), host::kDriveFixed);
    EXPECT_EQ(host::GetDriveType("Q:\\"), host::kDriveNoRootDir);
    EXPECT_EQ(host::GetDriveType("\\\\server"), host::kDriveNoRootDir);
    std::filesystem::path dir = UniqueDir("qv_host_kinds");
    std::filesystem::create_directories(dir / "Folder");
    std::string sys = "C:" + dir.string();
    // 2 stands for a folder and 0 for nothing there.
    EXPECT_EQ(host::GetPathKind((sys + "\\FOLDER").c_str()), 2);
    EXPECT_EQ(host::GetPathKind((sys + "\\none").c_str()), 0);
    EXPECT_EQ(host::OpenFile((sys + "\\folder").c_str(), host::kFileRead, host::kOpenExisting), host::kInvalidFile);
    EXPECT_EQ(host::GetLastError(), host::kErrorAccessDenied); // a folder is not a file
    // The existing folder is found in another case and keeps its spelling "Folder"; the new file
    // takes its name exactly as given. The check below relies on both.
    int fd = host::OpenFile((sys + "\\folder\\New.Txt").c_str(), host::kFileWrite, host::kCreateAlways);
    ASSERT_NE(fd, host::kInvalidFile);
    host::CloseFile(fd);
    EXPECT_TRUE(std::filesystem::exists(dir / "Folder" / "New.Txt"));
    EXPECT_TRUE(host::DeleteFile((sys + "\\FOLDER\\new.txt").c_str()));
    std::filesystem::remove_all(dir);
}

TEST(HostFileTest, LocalNamesAreFoundWithoutRegardToCase)
{
    std::filesystem::path dir = UniqueDir("qv_host_case");
    std::filesystem::create_directories(dir / "SaveData");
    std::string sys = "C:" + dir.string();
    char local[1024];
    ASSERT_TRUE(host::MapToLocalPath((sys + "\\SAVEDATA\\New.qvu").c_str(), local, sizeof local));
    EXPECT_EQ(std::string(local), (dir / "SaveData" / "New.qvu").string()); // missing names kept
    // A trailing separator survives the mapping, as a local slash.
    ASSERT_TRUE(host::MapToLocalPath((sys + "\\savedata\\").c_str(), local, sizeof local));
    EXPECT_EQ(std::string(local), (dir / "SaveData").string() + "/");
    char tiny[4];
    // A result that does not fit is reported as a failure, not cut short.
    EXPECT_FALSE(host::MapToLocalPath((sys + "\\x").c_str(), tiny, sizeof tiny));
    std::filesystem::remove_all(dir);
}

TEST(HostFileTest, OpensFindExactAndOtherCaseNamesAndCreateNeverMakesACaseTwin)
{
    std::filesystem::path dir = UniqueDir("qv_host_open");
    std::filesystem::create_directories(dir / "Data");
    std::string sys = "C:" + dir.string();
    int fd = host::OpenFile((sys + "\\Data\\Map.bin").c_str(), host::kFileWrite, host::kCreateAlways);
    ASSERT_NE(fd, host::kInvalidFile);
    uint32_t n = 0;
    ASSERT_TRUE(host::WriteFile(fd, "12345", 5, &n));
    host::CloseFile(fd);
    struct Case {
        const char* name;
        int creation;
        int64_t size; // after the open; -1 when it fails
    };
    // The order counts: the cases share one file of 5 bytes, and the last one empties it, so a
    // case that expects 5 must stand before it.
    const Case cases[] = {
        {"\\Data\\Map.bin", host::kOpenExisting, 5}, // as written
        {"\\DATA\\map.BIN", host::kOpenExisting, 5}, // found without regard to case
        {"\\Data\\none.bin", host::kOpenExisting, -1},
        {"\\data\\MAP.bin", host::kOpenAlways, 5},   // the existing file, not a second one
        {"\\DATA\\MAP.BIN", host::kCreateAlways, 0}, // the existing file, truncated
    };
    for (const Case& c : cases) {
        host::FileFacts facts;
        // Opens for reading and writing and fills in size and times in the same call. The checks
        // below set them against the separate calls on the same open file.
        fd = host::OpenFileWithFacts((sys + c.name).c_str(), host::kFileReadWrite, c.creation, &facts);
        if (c.size < 0) {
            // A negative size marks the case that must fail. The error is read before another host
            // call could replace it, and there is nothing to close.
            EXPECT_EQ(fd, host::kInvalidFile) << c.name;
            EXPECT_EQ(host::GetLastError(), host::kErrorFileNotFound) << c.name;
            continue;
        }
        ASSERT_NE(fd, host::kInvalidFile) << c.name;
        EXPECT_EQ(facts.size, c.size) << c.name;
        int64_t size = -1;
        host::DateTime created, written, accessed;
        EXPECT_TRUE(host::GetFileSize(fd, &size));
        EXPECT_TRUE(host::GetFileTimes(fd, &created, &written, &accessed));
        EXPECT_EQ(facts.size, size) << c.name; // the same facts as the separate reads
        EXPECT_EQ(facts.written.year, written.year);
        EXPECT_EQ(facts.written.second, written.second);
        EXPECT_EQ(facts.accessed.minute, accessed.minute);
        EXPECT_EQ(facts.created.day, created.day);
        host::CloseFile(fd);
    }
    // Counts what is really on the disk: a twin such as MAP.BIN beside Map.bin would make 2 on a
    // file system that tells case apart.
    size_t files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir / "Data")) {
        files += e.is_regular_file() ? 1 : 0;
    }
    EXPECT_EQ(files, 1u);
    std::filesystem::remove_all(dir);
}

// Two saves within one second differ only below the second: the times keep the milliseconds.
TEST(HostFileTest, WriteTimesKeepTheirMilliseconds)
{
    namespace fs = std::filesystem;
    const fs::path dir = UniqueDir("qv_host_ms");
    fs::create_directories(dir);
    const fs::path file = dir / "SaveDat_00.qvu";
    {
        // The temporary stream is flushed and closed at the end of this statement. Were it still
        // open, a later flush could replace the time set below.
        std::ofstream(file) << "x";
    }
    // Builds the time straight from a count on the file clock, 1700000000.25 seconds after its
    // epoch. The date this gives depends on that epoch, so only the millisecond part is checked.
    const auto stamp = fs::file_time_type(std::chrono::duration_cast<fs::file_time_type::duration>(
        std::chrono::seconds(1'700'000'000) + std::chrono::milliseconds(250)));
    fs::last_write_time(file, stamp);

    const int fd = host::OpenFile(file.string().c_str(), host::kFileRead, host::kOpenExisting);
    ASSERT_NE(fd, host::kInvalidFile);
    host::DateTime written;
    // The two times that are not wanted are passed as null.
    EXPECT_TRUE(host::GetFileTimes(fd, nullptr, &written, nullptr));
    host::CloseFile(fd);
    host::FindData found;
    // The same time is read a second way, from the search result, which has to keep the
    // milliseconds as well. The data is a copy in found and stays readable after FindClose.
    host::FindHandle* find = host::FindFirstFile((dir / "SaveDat_*.qvu").string().c_str(), &found);
    ASSERT_NE(find, nullptr);
    host::FindClose(find);
    fs::remove_all(dir);
    // The file clock's epoch differs from the system clock's by whole seconds.
    EXPECT_EQ(written.millisecond, 250);
    EXPECT_EQ(found.written.millisecond, 250);
}
