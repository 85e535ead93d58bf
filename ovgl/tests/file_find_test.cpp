/*
 * Runs CFileFind searches over files the fixture creates and over the root of a mount tree, and
 * checks host::MatchWildcard on its own. FindFirst already holds the first match; the accessors
 * read the current match, and FindNext moves on until it returns kFsNoMoreFiles. Reaching the end
 * does not close the search: CloseSearch or Close does, and only then can the same object start
 * another.
 */
#include "ovgl/file_find.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/file.h"
#include "ovgl/tests/engine_fixture.h"

using namespace ovgl;

namespace {

class FileFindTest : public EngineTest {
protected:
    // Sorts the names because a folder's order is not fixed; byte order puts "B.QvU" (0x42) before
    // "a.qvu" (0x61). A failed FindFirst gives an empty list, so a bad pattern and no match look
    // alike here.
    std::vector<std::string> List(const std::string& pattern)
    {
        std::vector<std::string> names;
        CFileFind find;
        if (find.FindFirst(pattern.c_str(), 0, 2, 0) != kFsOk) {
            return names;
        }
        do {
            names.push_back(find.GetFileName());
        } while (find.FindNext(0) == kFsOk);
        find.CloseSearch(0);
        std::sort(names.begin(), names.end());
        return names;
    }
};

} // namespace

TEST_F(FileFindTest, WildcardsMatchWithoutRegardToCase)
{
    WriteLocal("a.qvu", "1");
    WriteLocal("B.QvU", "22");
    WriteLocal("c.txt", "3");
    WriteLocal("sub/d.qvu", "4");
    // sub/d.qvu is not listed: a search stays in the folder its pattern names.
    EXPECT_EQ(List(SysPath("*.QVU")), (std::vector<std::string>{"B.QvU", "a.qvu"}));
    EXPECT_EQ(List(SysPath("?.txt")), (std::vector<std::string>{"c.txt"}));
    EXPECT_EQ(List(SysPath("SUB\\*")), (std::vector<std::string>{".", "..", "d.qvu"}));
    EXPECT_TRUE(List(SysPath("*.none")).empty());
}

TEST_F(FileFindTest, RecordsDescribeTheMatch)
{
    WriteLocal("x/y/z.qvu", "12345");
    CFileFind find;
    EXPECT_EQ(find.GetFilePath(), nullptr);
    EXPECT_EQ(find.GetRecord(), nullptr);
    ASSERT_EQ(find.FindFirst((SysPath("x\\y") + "\\*.qvu").c_str(), 0, 2, 0), kFsOk);
    EXPECT_EQ(std::string(find.GetFilePath()), "C:" + LocalPath("x/y/z.qvu"));
    EXPECT_STREQ(find.GetFileName(), "z.qvu");
    EXPECT_EQ(find.GetFileSize(), 5u);
    EXPECT_EQ(find.IsDirectory(), 0);
    EXPECT_EQ(find.IsDots(), 0);
    EXPECT_EQ(find.HasTypeBit2(), 0);
    EXPECT_EQ(find.GetRecord()->deviceFlags, 2u);
    EXPECT_EQ(find.GetPriority(), 2);

    // A second search on an open one is refused and the first goes on.
    EXPECT_EQ(find.FindFirst(SysPath("*").c_str(), 0, 2, 0), kFsAlreadyOpen);
    EXPECT_STREQ(find.GetFileName(), "z.qvu");
    // The end is a lasting state of an open search, so asking again gives the same code;
    // kFsNotOpen comes only after the close.
    EXPECT_EQ(find.FindNext(0), kFsNoMoreFiles);
    EXPECT_NE(find.GetHandle(), 0u); // stays set until closed
    EXPECT_EQ(find.FindNext(0), kFsNoMoreFiles);
    EXPECT_EQ(find.CloseSearch(0), kFsOk);
    EXPECT_EQ(find.GetHandle(), 0u);
    EXPECT_EQ(find.FindNext(0), kFsNotOpen);
    EXPECT_EQ(find.CloseSearch(0), kFsNotOpen);
    EXPECT_EQ(find.Close(), kFsNotOpen);
}

TEST_F(FileFindTest, DotsAndDirectories)
{
    WriteLocal("d/.../f", "");
    CFileFind find;
    ASSERT_EQ(find.FindFirst(SysPath("d\\*").c_str(), 0, 2, 0), kFsOk);
    int dots = 0, threeDots = 0;
    do {
        // Only "." and ".." count as dots. A folder really named "..." must come out as an
        // ordinary directory, so looking at the first characters alone is not enough.
        if (find.IsDots() != 0) {
            ++dots;
            EXPECT_EQ(find.IsDirectory(), 1);
        } else if (std::string(find.GetFileName()) == "...") {
            ++threeDots;
            EXPECT_EQ(find.IsDirectory(), 1);
        }
    } while (find.FindNext(0) == kFsOk);
    EXPECT_EQ(dots, 2);
    EXPECT_EQ(threeDots, 1);
    EXPECT_EQ(find.Close(), kFsOk);
    EXPECT_EQ(find.GetHandle(), 0u);
}

TEST_F(FileFindTest, BadPatternsAndMissingFolders)
{
    CFileFind find;
    EXPECT_EQ(find.FindFirst((SysPath("folder") + "\\").c_str(), 0, 2, 0), kFsBadPath);
    // A missing folder and an existing one without a match give the same code. Failed calls leave
    // nothing open, so one object can take all three.
    EXPECT_EQ(find.FindFirst(SysPath("nofolder\\*").c_str(), 0, 2, 0), kFsSystemError);
    EXPECT_EQ(find.FindFirst(SysPath("*.nothing").c_str(), 0, 2, 0), kFsSystemError);
    EXPECT_EQ(find.GetHandle(), 0u);
    // Searches hold slots: they are returned when the search ends.
    WriteLocal("f", "");
    // No pass closes its search, so the destructor has to give the slot back; 40 passes would
    // otherwise use up the slots.
    for (int i = 0; i < 40; ++i) {
        CFileFind each;
        ASSERT_EQ(each.FindFirst(SysPath("f").c_str(), 0, 2, 0), kFsOk) << i;
    }
}

TEST(WildcardTest, MatchesAsTheSystemDoes)
{
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    };
    // 0x95 0x5C is one Shift-JIS character whose second byte equals a backslash. 0x7C and 0x5C
    // differ just by 0x20, as 'a' and 'A' do, so folding case byte by byte would wrongly match
    // them. In "a*b*c" the stars take "XX" and "YY", and the last c must still be found.
    const Case cases[] = {
        {"*.QVU", "a.qvu", true},
        {"*.QVU", "B.QvU", true},
        {"*.QVU", "a.qvux", false},
        {"a*b*c", "aXXbYYc", true},
        {"a*b*c", "aXXbYY", false},
        {"?", "\x95\x5C", true}, // one double-byte character
        {"??", "\x95\x5C", false},
        {"\x95\x5C*", "\x95\x5C.txt", true},
        {"\x95\x7C*", "\x95\x5C.txt", false}, // second bytes differ
        {"*", "", true},
        {"", "", true},
        {"SaveDat_??.QVU", "savedat_07.qvu", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(host::MatchWildcard(c.pattern, c.name), c.match) << c.pattern << " / " << c.name;
    }
}

namespace {

// Unix-style mount names: the current drive is mounted as "/C" and the root lists the mounts.
class UnixNamesTest : public EngineTest {
protected:
    // Starts the system itself, without EngineTest::SetUp, because the flags must be set before
    // the start. It changes a copy, so the shared constant stays as it is.
    void SetUp() override
    {
        SystemConfig config = kEngineSystemConfig;
        config.flags |= kConfigUnixNames;
        config.mountNodes = 1;
        StartSystem(config);
    }
};

} // namespace

TEST_F(UnixNamesTest, MountsFormTheRootOfTheTree)
{
    WriteLocal("u.txt", "unix");
    FileHandle h = 0;
    ASSERT_EQ(m_fs->Open(("/C" + LocalPath("u.txt")).c_str(), kFileModeRead, 2, &h, 0, 0), kFsOk);
    FileInfoRecord info;
    m_fs->GetInfo(h, &info);
    EXPECT_EQ(std::string(info.path), "/C" + LocalPath("u.txt"));
    m_fs->Close(&h, 0);
    ASSERT_EQ(m_fs->SetCurrentDirectory(("/C" + LocalPath("")).c_str()), kFsOk);
    ASSERT_EQ(m_fs->Open("u.txt", kFileModeRead, 2, &h, 0, 0), kFsOk);
    m_fs->Close(&h, 0);

    // D: must count as a fixed drive while it is being mounted. The setting is global to the
    // process, hence the reset right after; the mount outlives it.
    host::SetDriveTypeForTests('D', host::kDriveFixed);
    // A trailing slash, a missing leading slash and a name in use are refused, and none of them
    // leaves an entry in the root listing below.
    EXPECT_EQ(m_fs->Mount("D:", "/data/", 0), kFsBadArgument);
    EXPECT_EQ(m_fs->Mount("D:", "data", 0), kFsBadArgument);
    EXPECT_EQ(m_fs->Mount("D:", "/C", 0), kFsNameUsed);
    ASSERT_EQ(m_fs->Mount("D:", "/data", 0), kFsOk);
    host::SetDriveTypeForTests('D', host::kDriveUnknown);

    CFileFind find;
    ASSERT_EQ(find.FindFirst("/*", 0, 2, 0), kFsOk);
    std::vector<std::string> names;
    do {
        EXPECT_EQ(find.IsDirectory(), 1);
        names.push_back(find.GetFileName());
    } while (find.FindNext(0) == kFsOk);
    EXPECT_EQ(names, (std::vector<std::string>{"C", "data"}));
    EXPECT_EQ(find.FindNext(0), kFsNoMoreFiles);
    EXPECT_EQ(find.CloseSearch(0), kFsOk);
    ASSERT_EQ(find.FindFirst("/d*", 0, 2, 0), kFsOk);
    EXPECT_STREQ(find.GetFilePath(), "/data");
    EXPECT_EQ(find.Close(), kFsOk);
    // The root of mounts reports no match as kFsNoMoreFiles, where a folder on a drive gives
    // kFsSystemError.
    EXPECT_EQ(find.FindFirst("/x*", 0, 2, 0), kFsNoMoreFiles);
}
