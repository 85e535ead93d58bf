// Event files: names and ids, the header and script readers over good and damaged files, and the
// event data built from both folders.
#include "event/event_file.h"

#include <gtest/gtest.h>

#include "event/event_data.h"
#include "event/event_manager.h"
#include "event/tests/event_fixture.h"
#include "game/scramble.h"
#include "host/bytes.h"
#include "world/save_block.h"

namespace {

using qvtool::BuildEventHeader;
using qvtool::BuildEventScripts;
using qvtool::EventRecordSource;

struct NameCase {
    const char* name;
    int64_t id;
};

// The kind fills the bits from 24 up, and the six characters after its letter fill the 24 below.
// In EKF12A07 the letter K gives kind 3, so the id is 3 * 0x1000000 + 0xF12A07 = 0x3F12A07. X
// names no kind, so the result is -1.
constexpr NameCase kNames[] = {
    {"ec000001.SEH", 0x1}, // lower case folds; local number 1: the documents folder
    {"EC000001.SEH", 0x1},
    {"EP000000.SEH", 0x5000000}, // kind 5, local number 0: the program folder
    {"EKF12A07.SEH", 0x3F12A07},
    {"EX000000.SEH", -1},
    {"EC0000G0.SEH", 0x100}, // 'G' counts 16 and carries into the digit before it
    {"E", -1},
    {"EC", 0}, // the terminator stays: every digit counts 0
};

TEST(EventFileNames, ParseGivesTheIdOrNone)
{
    for (const NameCase& c : kNames) {
        EXPECT_EQ(ParseEventFileName(c.name), c.id) << c.name;
    }
}

TEST(EventFileNames, NamesPathsAndPatternsOfIds)
{
    char out[32];
    ASSERT_TRUE(MakeEventFileName(0x3F12A07, out));
    EXPECT_STREQ(out, "EKF12A07");
    ASSERT_TRUE(MakeEventFileName(0xF00000, out));
    EXPECT_STREQ(out, "ECF00000");
    EXPECT_FALSE(MakeEventFileName(kInvalidEventFileId, out)) << "an id of 0x6000000 or more never reaches the disk";
    // A refused id still overwrites the buffer, so the name made before it does not linger there.
    EXPECT_STREQ(out, "E_");
    ASSERT_TRUE(MakeEventFilePath(0x1, "SES", out));
    EXPECT_STREQ(out, "event\\EC000001.SES");
    // The question mark leaves the first digit open, 12A fills the next three and the star covers
    // the rest. The pattern of kind 0 below has no middle number: the 7 passed in does not appear.
    ASSERT_TRUE(MakeEventFilePattern(5, 0x12A, "SEH", out));
    EXPECT_STREQ(out, "event\\EP?12A*.SEH");
    ASSERT_TRUE(MakeEventFilePattern(0, 7, "SEH", out));
    EXPECT_STREQ(out, "event\\EC?*.SEH");
    EXPECT_FALSE(MakeEventFilePattern(6, -1, "SEH", out));
    // The local number sits in the lowest digits. Zero puts a file in the program folder and
    // another value in the documents folder, which WriteFile below relies on.
    EXPECT_EQ(GetEventFileLocalNumber(0x5000000), 0);
    EXPECT_EQ(GetEventFileLocalNumber(0x3F12A07), 7);
}

class EventFileTest : public EventTest {
protected:
    static std::vector<uint32_t> Block(std::initializer_list<uint32_t> words) { return words; }

    // One file with the given records (each event number its flag index).
    // One file in the folder its local number names, or in both.
    void WriteFile(uint32_t id, std::vector<EventRecordSource> records, bool both = false,
                   std::vector<uint32_t> numbers = {}, uint32_t highest = 0)
    {
        const bool user = GetEventFileLocalNumber(id) != 0;
        if (both) {
            // The inner call runs with both off, so it writes the usual copy and the recursion
            // stops there. The lines after it write the same pair to the opposite folder.
            WriteFile(id, records, false, numbers, highest);
            both = false;
            const bool other = !user;
            char name[16];
            MakeEventFileName(id, name);
            WriteEventFile(std::string(name) + ".SEH", BuildEventHeader(id, records, numbers, highest, 0, 0), other);
            WriteEventFile(std::string(name) + ".SES", BuildEventScripts(id, {{0}, {0}}), other);
            return;
        }
        char name[16];
        MakeEventFileName(id, name);
        WriteEventFile(std::string(name) + ".SEH", BuildEventHeader(id, records, numbers, highest, 0, 0), user);
        WriteEventFile(std::string(name) + ".SES", BuildEventScripts(id, {{0}, {0}}), user);
    }

    static EventRecordSource Record(int trigger, uint32_t flag)
    {
        EventRecordSource r;
        r.trigger = trigger;
        r.flagIndex = flag;
        // Each of the three blocks is a single word 0, so a record made here takes 16 fixed bytes
        // plus 3 * 4 for its blocks, 28 in all.
        r.condition = r.second = r.result = {0};
        return r;
    }
};

TEST_F(EventFileTest, HeaderReaderKeepsTheTablesOfAGoodFile)
{
    WriteFile(0xF00000, {Record(3, 3), Record(3, 4), Record(0, 5)}, false, {3, 4, 5}, 5);
    CEventFileReader reader;
    ASSERT_EQ(reader.Load(0xF00000), 1) << LogText();
    EXPECT_EQ(reader.GetRecordCount(3), 2u);
    EXPECT_EQ(reader.GetRecordCount(0), 1u);
    // The sections start after the 112 fixed bytes and the list of event numbers, here 3 * 4 = 12
    // bytes. Trigger 0 comes first although its record was given last: sections are laid out by
    // trigger.
    EXPECT_EQ(reader.GetSectionOffset(0), 112u + 12u);
    EXPECT_EQ(reader.GetEventNumbers(), (std::vector<uint32_t>{3, 4, 5}));
    EXPECT_EQ(reader.GetSectionSize(3), 2u * 28u);
}

// Each damage is one byte change of a good file; the reader refuses it with a log line.
struct DamageCase {
    const char* what;
    size_t offset;
    uint32_t value; // written as a 32-bit word at offset; ~0u: the file is cut there instead
};

// The section table has eight bytes per trigger from byte 28, a count and then an offset, so
// trigger 3 uses bytes 52 and 56. With one number and one record its section starts at 112 + 4 =
// 116. An offset of 112 for trigger 4 therefore points in front of it.
const DamageCase kDamage[] = {
    {"magic", 0, 0x56454353u ^ 1u},
    {"id differs from the name", 8, 0x1234},
    {"size field", 104, 9999},
    {"cut file", 60, ~0u},
    {"event-number count past the end", 108, 0x40000000u},
    {"section past the end", 32 + 8 * 3, 100000},
    {"sections out of order", 32 + 8 * 4, 112},
    {"more records than bytes", 28 + 8 * 3, 1000},
};

TEST_F(EventFileTest, DamagedHeadersAreSkippedWithALogLine)
{
    const uint32_t id = 0xF00000;
    const std::vector<uint8_t> good = BuildEventHeader(id, {Record(3, 3)}, {3}, 3, 0, 0);
    for (const DamageCase& c : kDamage) {
        // Each case starts from a fresh copy, so damages never add up and a refusal belongs to the
        // one change made here.
        std::vector<uint8_t> bytes = good;
        if (c.value == ~0u) {
            bytes.resize(c.offset);
        } else {
            host::WriteLE32(bytes.data() + c.offset, c.value);
        }
        WriteEventFile("ECF00000.SEH", bytes);
        CEventFileReader reader;
        EXPECT_EQ(reader.Load(id), 0) << c.what;
        EXPECT_EQ(reader.IsOpen(), 0) << c.what;
    }
    EXPECT_NE(LogText().find("0F00000: "), std::string::npos) << LogText();
}

// Bytes 16-27 size the proper-file table, flag set B, flag set A and the chapters of the whole
// game: a header may ask for no more than its numbers and records use (or the tables every game
// has), and one that asks more is refused before any table is made.
struct HeaderFieldCase {
    const char* what;
    size_t offset;
    uint32_t value;
    bool accepted;
};

// The limits are tested on both sides: 700 is in the number list and 701 is above it, 300 is the
// record's chapter and 301 is not. Flag set A may have one flag for each bit of the file, 8 * 264
// = 2112, so 2113 is refused.
const HeaderFieldCase kHeaderFields[] = {
    {"highest number of the list", 16, 700, true},
    {"the floor every game has", 16, 512, true},
    {"one above the list", 16, 701, false},
    {"16 GiB of proper-file table", 16, 0xFFFFFFF0u, false},
    {"highest chapter of the records", 24, 300, true},
    {"one chapter above the records", 24, 301, false},
    {"a billion chapters", 24, 0x40000000u, false},
    {"flag set A of the file's bits", 20, 8 * 264, true},
    {"flag set A beyond the file's bits", 20, 8 * 264 + 1, false},
    {"flag set A of 4 Gi bits", 20, 0xFFFFFFFFu, false},
};

TEST_F(EventFileTest, HeadersAskingForMoreThanTheFileHoldsAreRefused)
{
    const uint32_t id = 0xF00000;
    EventRecordSource record = Record(3, 700);
    record.chapter = 300;
    // Thirty words of result bring the file to 112 + 2 * 4 + 16 + 4 + 4 + 30 * 4 = 264 bytes. The
    // flag cases above are written for that size, so the assertion below stops the test if the
    // layout changes.
    record.result.assign(30, 0);
    const std::vector<uint8_t> good = BuildEventHeader(id, {record}, {3, 700}, 700, 0, 300);
    ASSERT_EQ(good.size(), 264u);
    for (const HeaderFieldCase& c : kHeaderFields) {
        std::vector<uint8_t> bytes = good;
        host::WriteLE32(bytes.data() + c.offset, c.value);
        WriteEventFile("ECF00000.SEH", bytes);
        CEventFileReader reader;
        EXPECT_EQ(reader.Load(id), c.accepted ? 1 : 0) << c.what;
        EXPECT_EQ(reader.IsOpen(), c.accepted ? 1 : 0) << c.what;
    }
    EXPECT_NE(LogText().find("0F00000: header asks for tables larger than the file holds"), std::string::npos)
        << LogText();
}

TEST_F(EventFileTest, TheGameStartsWithoutAHeaderThatAsksTooMuch)
{
    WriteFile(0xF00002, {Record(3, 4)}, false, {4});
    std::vector<uint8_t> huge = BuildEventHeader(0xF00001, {Record(3, 3)}, {3}, 3, 0, 0);
    host::WriteLE32(huge.data() + 16, 0xFFFFFFF0u); // 16 GiB of proper-file table
    WriteEventFile("ECF00001.SEH", huge, true);     // local number 1: the documents folder
    CEventDataManager data;
    data.LoadForGame(0, 0);
    // Both files count as found, the refused one too; the refusal shows in the tables and in the
    // include info below.
    EXPECT_EQ(data.GetReadInfoCount(), 2u);
    EXPECT_EQ(data.GetProperFiles().size(), 513u);
    EXPECT_EQ(data.GetProperFiles()[4], 0xF00002);
    EXPECT_EQ(data.GetProperFiles()[3], -1) << "the refused file's events are missing";
    EXPECT_EQ(data.GetTrigger(3).GetAdded(), 1u);
    EXPECT_EQ(data.GetIncludeInfo().size(), 1u);
}

TEST_F(EventFileTest, ScriptBlocksUnscrambleAndIndexesStopAtTheCount)
{
    const uint32_t id = 0xF00001;
    WriteEventFile("ECF00001.SES", BuildEventScripts(id, {{0x11, 0}, {0x22, 0x33, 0}, {0}}), true);
    CScriptFile file;
    ASSERT_EQ(file.LoadBlock(id, 1), 1);
    ASSERT_EQ(file.GetBlockLength(), 12u);
    EXPECT_EQ(host::ReadLE32(file.GetBlock()), 0x22u);
    EXPECT_EQ(host::ReadLE32(file.GetBlock() + 4), 0x33u);
    EXPECT_EQ(file.GetOffsetCapacity(), 256u) << "the table grows in steps of 256 entries";
    EXPECT_EQ(file.GetBlockCapacity(), 1024u) << "the buffer in steps of 1024 bytes";
    ASSERT_EQ(file.LoadBlock(id, 2), 1);
    EXPECT_EQ(file.LoadBlock(id, 3), 0) << "index m fails";
    file.Reset();
    EXPECT_EQ(file.GetLoadedId(), -1);
}

TEST_F(EventFileTest, DamagedScriptOffsetsFailTheBlock)
{
    const uint32_t id = 0xF00002;
    std::vector<uint8_t> bytes = BuildEventScripts(id, {{0x11, 0}, {0}});
    // Offsets 0 and 1 the same (a block of no length), offset 2 past the end.
    std::vector<uint8_t> table(bytes.begin() + 16, bytes.begin() + 28);
    // ScrambleBuffer undoes itself when run again with the same id, so the first call opens the
    // table for editing and the second closes it. Two blocks have three offsets, the last marking
    // the end of block 1, hence 12 bytes. Without the second call the reader would turn the edited
    // offsets into noise, and the two cases would no longer be the ones tested.
    ScrambleBuffer(12, table.data(), id);
    host::WriteLE32(table.data() + 4, host::ReadLE32(table.data()));
    host::WriteLE32(table.data() + 8, 100000);
    ScrambleBuffer(12, table.data(), id);
    std::copy(table.begin(), table.end(), bytes.begin() + 16);
    WriteEventFile("ECF00002.SES", bytes, true);
    CScriptFile file;
    EXPECT_EQ(file.LoadBlock(id, 0), 0) << "a block of length 0";
    EXPECT_EQ(file.LoadBlock(id, 1), 0) << "a block past the end";
    std::vector<uint8_t> huge = BuildEventScripts(id + 1, {{0}});
    // Byte 12 holds the block count. Offsets for 0x7FFFFFFF blocks would need about 8 GiB, so a
    // small file that claims them must be refused before a table of that size is made.
    host::WriteLE32(huge.data() + 12, 0x7FFFFFFF);
    WriteEventFile("ECF00003.SES", huge, true);
    EXPECT_EQ(file.LoadBlock(id + 1, 0), 0) << "a count past the file";
    EXPECT_NE(LogText().find("script block"), std::string::npos) << LogText();
}

// The first of the six digits is the scenario, F standing for every one. Scenario 1 is loaded, so
// only the two F files of kind 0 may own events. Both list event 3, and 0xF00002 wins as the
// larger; 0xF00001 keeps 7, which no other file lists.
TEST_F(EventFileTest, TheLargestEligibleIdOwnsEachEventNumber)
{
    WriteFile(0xF00001, {Record(3, 3)}, false, {3, 7}); // every scenario
    WriteFile(0xF00002, {Record(3, 3)}, false, {3});    // every scenario, larger: owns 3
    WriteFile(0x200003, {Record(3, 8)}, false, {8});    // scenario 2 only
    WriteFile(0x1F00104, {Record(3, 9)}, false, {9});   // kind 1: offers, never owns
    WriteFile(0x5000000, {Record(3, 10)}, false, {10}); // kind 5, scenario 0
    CEventDataManager data;
    data.LoadForGame(0, 1);
    ASSERT_EQ(data.GetReadInfoCount(), 5u);
    EXPECT_EQ(data.GetReadInfo()[0], 0x5000000u) << "descending order";
    const std::vector<int32_t>& proper = data.GetProperFiles();
    ASSERT_EQ(proper.size(), 513u) << "no file raises the maxima: 512 + 1";
    EXPECT_EQ(proper[3], 0xF00002);
    EXPECT_EQ(proper[7], 0xF00001);
    EXPECT_EQ(proper[8], -1) << "a file of another scenario owns none";
    EXPECT_EQ(proper[9], -1) << "kind 1 never owns";
    EXPECT_EQ(proper[10], -1) << "kind 5 of scenario 0 in scenario 1";
    // Owning and offering are separate: all five files put their trigger 3 record into the table,
    // even the three that own no event number.
    EXPECT_EQ(data.GetTrigger(3).GetAdded(), 5u);
    EXPECT_EQ(data.GetFlagsA().count, 64u);
    EXPECT_EQ(data.GetFlagsB().count, 513u);
    EXPECT_EQ(data.GetChapters().count, 256u);
    EXPECT_EQ(data.GetSaveNumbers().size(), 64u);
}

TEST_F(EventFileTest, TheSameFileInBothFoldersLoadsOnce)
{
    WriteFile(0xF00001, {Record(3, 3), Record(0, 4)}, true, {3, 4});
    CEventDataManager data;
    data.LoadForGame(0, 0);
    // The count takes the file once per folder. The doubled id is dropped only when records are
    // loaded, which is why this is 2 and the counts below are 1.
    EXPECT_EQ(data.GetReadInfoCount(), 2u) << "found twice";
    EXPECT_EQ(data.GetTrigger(3).GetAdded(), 1u) << "its records once";
    EXPECT_EQ(data.GetIncludeInfo().size(), 1u);
}

TEST_F(EventFileTest, NoEventFileLeavesEveryPartEmpty)
{
    CEventDataManager data;
    data.LoadForGame(0, 0);
    EXPECT_EQ(data.GetReadInfoCount(), 0u);
    EXPECT_TRUE(data.GetProperFiles().empty());
    EXPECT_EQ(data.GetTrigger(3).GetCapacity(), 0u);
    std::vector<uint8_t> stream;
    CMemorySaveSink sink(stream);
    ASSERT_TRUE(data.Save(sink));
    // version, count 0, 64 ids, current, five empty counts (with their empty arrays), the mission.
    EXPECT_EQ(stream.size(), 4u + 4 + 256 + 4 + 4 + 4 + 4 + 4 + 4 + 4 + 13 + 13 + 25 + 2 + 2);
    // Byte 8 follows the version and the count of 0, so it is the first of the 64 saved ids, which
    // reads -1 when unset.
    EXPECT_EQ(host::ReadLE32(stream.data() + 8), 0xFFFFFFFFu);
}

TEST_F(EventFileTest, TheDataStreamRoundTripsAndRefusesHugeCounts)
{
    WriteFile(0xF00001, {Record(3, 3), Record(8, 0)}, false, {0, 3});
    CEventDataManager data;
    data.LoadForGame(0, 0);
    // The chapter is set by hand, not by an event file, so only the stream can bring it to the
    // other manager.
    data.GetChapters().Set(5, 2);
    std::vector<uint8_t> stream;
    CMemorySaveSink sink(stream);
    ASSERT_TRUE(data.Save(sink));

    CEventDataManager restored;
    CMemorySaveSource source(stream);
    ASSERT_TRUE(restored.Load(source));
    EXPECT_EQ(restored.GetProperFiles(), data.GetProperFiles());
    EXPECT_EQ(restored.GetChapters().Get(5), 2);
    EXPECT_EQ(restored.GetTrigger(3).GetAdded(), 1u) << "trigger tables rebuilt from the read info";
    EXPECT_EQ(restored.GetTrigger(8).GetAdded(), 1u);

    std::vector<uint8_t> other = stream;
    host::WriteLE32(other.data(), 18);
    CMemorySaveSource older(other);
    EXPECT_TRUE(restored.Load(older)) << "another version is read as this one";

    std::vector<uint8_t> damaged = stream;
    // The read info count follows the version word, so the stream now claims 0x7FFFFFFF entries it
    // does not contain. Load must return false and log the count.
    host::WriteLE32(damaged.data() + 4, 0x7FFFFFFF);
    CMemorySaveSource bad(damaged);
    EXPECT_FALSE(restored.Load(bad));
    EXPECT_NE(LogText().find("read info count"), std::string::npos);
}

} // namespace
