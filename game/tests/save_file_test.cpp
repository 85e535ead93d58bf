/*
 * Drives the save slot functions from end to end: a game world is filled, written to a slot file,
 * and then judged through the file's raw bytes, the slot table's header copy, or a load back into
 * the world. The free functions share one world, one slot table and one save folder, so the order
 * of steps matters: the table is refreshed by a save or by EnumerateSaveSlots, not by a file
 * changed behind its back. Refused loads are tested by comparing the whole save buffer before and
 * after. Results of 1 mean done and 0 refused or failed.
 */
#include "game/save_file.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <numeric>

#include "game/game.h"
#include "game/game_file_io.h"
#include "game/game_ports.h"
#include "game/tests/game_fixture.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/game_data.h"
#include "world/person.h"
#include "world/record_bits.h"
#include "world/tests/scripted_player_port.h"

namespace {

// The scripted player port is made after the base fixture is set up and destroyed before the base
// is torn down, so it lives wholly inside the base's set-up. Its notices list is what SaveFailures
// counts.
class SaveFileTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        m_player = std::make_unique<CScriptedPlayerPort>();
    }

    // A world whose every saved byte is known, with three counted tables loaded.
    static void PatternWorld(uint32_t seed)
    {
        CGameData* world = GetGameData();
        // The counts have to be set before the fill: they decide how large the save buffer is, and
        // a block loaded under other counts is refused.
        world->CHisakuElement::SetCount(20);
        world->CHeikaElement::SetCount(35);
        world->CTacticsElement::SetCount(7);
        FillSaveBlocks(seed);
    }
    static std::vector<uint8_t> WorldBytes() { return GetGameData()->WriteSaveBuffer(); }

    void TearDown() override
    {
        m_player.reset();
        GameTest::TearDown();
    }
    // The save failure notices shown so far (5018, or the full disc's and the closed folder's).
    int SaveFailures() const
    {
        // The count runs over the whole test, since nothing here clears the notices. A second
        // failure therefore gives 2, not 1.
        return int(std::count_if(m_player->notices.begin(), m_player->notices.end(),
                                 [](int id) { return id == 5018 || id == 5022 || id == 5023; }));
    }

    std::unique_ptr<CScriptedPlayerPort> m_player;
};

TEST_F(SaveFileTest, WorldSavedToASlotLoadsBackBlockForBlock)
{
    PatternWorld(1);
    SetGameComment("abc");
    ASSERT_EQ(WriteSaveSlot(4), 1); // the save brings the play time up to date first
    // Taken after the save, not before it: the save rewrites the world's play time, so an earlier
    // snapshot would differ from what the load brings back.
    const std::vector<uint8_t> saved = WorldBytes();
    EXPECT_EQ(GetLastSavedSlot(), 4);

    const std::vector<uint8_t> file = ReadBytes(SavePath("SaveDat_04.QVU"));
    ASSERT_GE(file.size(), size_t(kSaveHeaderBytes));
    SaveFileHeader header;
    std::copy_n(file.begin(), kSaveHeaderBytes, header.Bytes().begin());
    EXPECT_EQ(header.GetVersion(), 10u);
    EXPECT_EQ(header.GetFileSize(), file.size());
    EXPECT_EQ(header.GetFileSize(), saved.size() + kSaveHeaderBytes);
    // The sum is taken over the bytes as they lie in the file, already scrambled and without the
    // header. It is an unsigned 32-bit sum that wraps on overflow.
    EXPECT_EQ(header.GetByteSum(), std::accumulate(file.begin() + kSaveHeaderBytes, file.end(), 0u));
    // Blocks are stored scrambled.
    EXPECT_FALSE(std::equal(saved.begin(), saved.begin() + 668, file.begin() + kSaveHeaderBytes));

    // A second seed overwrites the world, so the load has real work to do. The assertion after it
    // guards against both seeds giving the same bytes, which would let a load that does nothing
    // pass.
    PatternWorld(2);
    ASSERT_NE(WorldBytes(), saved);
    ASSERT_EQ(LoadSaveSlotIntoWorld(4), 1);
    EXPECT_EQ(WorldBytes(), saved);
    EXPECT_STREQ(GetGameComment(), "abc");
    EXPECT_EQ(GetGame()->GetScenarioNumber(), GetGameData()->GetScenarioNumber());
}

TEST_F(SaveFileTest, HeaderSummarisesTheGame)
{
    CGameData* world = GetGameData();
    world->HeaderBlock()[0] = 2;
    // The word is read back and rewritten with 189 added, so the 2 just put in its first byte
    // survives. The header later reports them as scenario 2 and start date 189.
    WriteLE32(world->HeaderBlock().data(), PutBits(ReadLE32(world->HeaderBlock().data()), 12, 10, 189));
    // Fifteen bytes are the fourteen letters and the closing zero.
    std::copy_n("Northern Reach", 15, world->HeaderBlock().data() + 4);
    // Bit 31 is set on purpose: the header's game word must come out without it.
    world->Game().SetWord(0, 0x80000000u | (2u << 16) | 15u); // 15 months, difficulty 2
    // Nine bits set, of which the header's date word keeps the low eight: 0x1FF becomes 0xFF.
    world->Game().SetWord(1, 0x1FFu);
    world->Game().SetWord(24, 100);
    world->SetTimeStamp(10);
    SetClock(25'000);
    SetGameComment("xyz");

    ASSERT_EQ(WriteSaveSlot(0), 1);
    const SaveFileHeader& h = GetSaveSlotEntry(0).header;
    EXPECT_EQ(h.GetGameWord(), (2u << 16) | 15u); // bit 31 clear
    EXPECT_EQ(h.GetDateWord() & 0x3FFu, 0xFFu);
    // Start year 189 plus 15 / 12 = 1 gives 190, and 15 % 12 = 3 is the month index, counted from
    // 0.
    EXPECT_EQ(h.GetYear(), 190);
    EXPECT_EQ(h.GetMonthIndex(), 3);
    EXPECT_EQ(h.GetPlayTime(), 115u); // 25 s now + 100 s - 10 s stamp
    EXPECT_EQ(world->Game().Word(24), 115u);
    EXPECT_STREQ(h.GetComment(), "xyz");
    // Everything between the end of "xyz" and the play time must be zero, so no leftover memory or
    // older, longer comment reaches the file.
    for (int i = kSaveHdrComment + 3; i < kSaveHdrPlayTime; ++i) {
        EXPECT_EQ(h.Bytes()[size_t(i)], 0) << i;
    }
    // No player force: empty ruler, face 0, no city owners.
    EXPECT_STREQ(h.GetRulerName(), "");
    EXPECT_EQ(h.GetRulerFace(), 0);
    for (int c = 0; c < 40; ++c) {
        EXPECT_EQ(h.GetCityOwner(c), 0);
    }
    EXPECT_EQ(h.GetScenarioNumber(), 2);
    EXPECT_STREQ(h.GetScenarioTitle(), "Northern Reach");
    EXPECT_EQ(h.GetStartDate(), 189u);

    // The same fields at their literal offsets in the file itself.
    const std::vector<uint8_t> file = ReadBytes(SavePath("SaveDat_00.QVU"));
    ASSERT_GE(file.size(), size_t(216));
    // Fifteen characters and their closing zero fill bytes 0 to 15, which is why the version word
    // starts at 16.
    EXPECT_TRUE(std::equal(file.begin(), file.begin() + 16, "TELDRAVINE12   "));
    EXPECT_EQ(file[15], 0);
    EXPECT_EQ(ReadLE32(file.data() + 16), 10u);
    EXPECT_EQ(ReadLE32(file.data() + 20), file.size());
    EXPECT_EQ(ReadLE32(file.data() + 28), (2u << 16) | 15u);
    // The three date fields packed in one word: the low ten bits, the year from bit 10 and the
    // month index from bit 22.
    EXPECT_EQ(ReadLE32(file.data() + 32), 0xFFu | 190u << 10 | 3u << 22);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.data() + 36)), "xyz");
    EXPECT_EQ(ReadLE32(file.data() + 120), 115u);
    EXPECT_EQ(file[128], 0);
    EXPECT_EQ(ReadLE32(file.data() + 184), 2u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.data() + 188)), "Northern Reach");
    EXPECT_EQ(ReadLE32(file.data() + 212), 189u);
}

TEST_F(SaveFileTest, HeaderNamesThePlayersRulerAndCityOwners)
{
    MakePerson(7, "Hal", kStatusServing);
    GetPerson(7)->SetFaceId(321);
    MakeForce(3, 7, 12);
    // The header takes its ruler from the force marked as the player's. Without this mark the name
    // stays empty and the face 0.
    GetForce(3)->SetPlayer(true);
    GetDistrict(5)->SetForce(3); // district 5 of force 3
    MakeForce(6, 8, 9);
    GetForce(6)->SetRuler(-1); // a slot without a ruler still names its colour
    GetDistrict(6)->SetForce(6);
    for (int c = 0; c < 40; ++c) {
        // Owners are found by way of the district: city 9 leads to district 5, then force 3, then
        // its colour 12, while city 11 leads to district 6, force 6 and colour 9. The header
        // stores the colour, not the force's number.
        GetCity(c)->SetDistrict(c == 9 ? 5 : c == 11 ? 6 : -1);
    }
    GetGameData()->Reset();
    ASSERT_EQ(WriteSaveSlot(1), 1);
    const SaveFileHeader& h = GetSaveSlotEntry(1).header;
    EXPECT_STREQ(h.GetRulerName(), GetPerson(7)->GetFullName());
    EXPECT_EQ(h.GetRulerFace(), 321);
    EXPECT_EQ(h.GetCityOwner(9), 12);
    EXPECT_EQ(h.GetCityOwner(11), 9);
    // A city without a district reads -1 once there is a player force. With no player force at all
    // the owners are 0 instead.
    EXPECT_EQ(h.GetCityOwner(0), -1);
}

TEST_F(SaveFileTest, DamagedTruncatedOrForeignSlotsAreRefusedAndTheWorldKept)
{
    PatternWorld(3);
    ASSERT_EQ(WriteSaveSlot(2), 1);
    const std::vector<uint8_t> good = ReadBytes(SavePath("SaveDat_02.QVU"));

    struct Case {
        const char* what;
        std::vector<uint8_t> file;
    };
    std::vector<Case> cases;
    {
        std::vector<uint8_t> v = good;
        // Flipping one bit moves the byte sum by 64, so the sum in the header no longer matches
        // while the size still does.
        v[kSaveHeaderBytes + 5000] ^= 0x40;
        cases.push_back({"one data byte changed", v});
    }
    {
        std::vector<uint8_t> v = good;
        // The header still names the full size, which is now 1000 more than the file holds.
        v.resize(v.size() - 1000);
        cases.push_back({"truncated", v});
    }
    {
        std::vector<uint8_t> v = good;
        // At 100 bytes the file ends inside the header's comment field, so there is no complete
        // header to judge.
        v.resize(100);
        cases.push_back({"shorter than the header", v});
    }
    {
        std::vector<uint8_t> v = good;
        WriteLE32(v.data() + kSaveHdrVersion, 9);
        cases.push_back({"version 9", v});
    }
    {
        std::vector<uint8_t> v = good;
        v[0] = 'X';
        cases.push_back({"wrong magic", v});
    }
    {
        std::vector<uint8_t> v = good;
        // Needs more than 900000 bytes of saved data, as the index is not checked.
        std::swap(v[kSaveHeaderBytes + 10], v[kSaveHeaderBytes + 900000]); // the sum is blind to this...
        WriteLE32(v.data() + kSaveHdrFileSize, uint32_t(v.size() + 4));    // ...the size is not
        cases.push_back({"size in the header wrong", v});
    }

    // The world gets another seed than the saved one, so even a partly applied load would show up
    // as a difference from current.
    PatternWorld(4);
    const std::vector<uint8_t> current = WorldBytes();
    for (const Case& c : cases) {
        WriteBytes(SavePath("SaveDat_02.QVU"), c.file);
        EXPECT_EQ(LoadSaveSlotIntoWorld(2), 0) << c.what;
        EXPECT_EQ(WorldBytes(), current) << c.what;
    }
    // The log is searched after the loop because it gathers the lines of all the cases. The two
    // texts show that damage is reported in two distinct ways.
    EXPECT_NE(LogText().find("(damaged), refused\n"), std::string::npos);
    EXPECT_NE(LogText().find("(truncated or damaged), refused\n"), std::string::npos);
    EXPECT_EQ(LoadSaveSlotIntoWorld(6), 0); // no file at all
    EXPECT_EQ(WorldBytes(), current);
}

TEST_F(SaveFileTest, SaveMadeUnderOtherTableCountsIsRefused)
{
    PatternWorld(5);
    ASSERT_EQ(WriteSaveSlot(3), 1);
    CGameData* world = GetGameData();
    // Kept from the counts the file was saved under, to be compared after the loop has left the
    // second set of counts in place.
    const size_t size = world->GetSaveSize();
    struct Counts {
        int hisaku, heika, tactics;
    };
    // The second keeps the total (116 x 24 = 96 x 29): it must not be read shifted either.
    constexpr Counts kOther[] = {{20, 35, 8}, {44, 6, 7}};
    for (const Counts& c : kOther) {
        world->CHisakuElement::SetCount(c.hisaku);
        world->CHeikaElement::SetCount(c.heika);
        world->CTacticsElement::SetCount(c.tactics);
        const std::vector<uint8_t> current = WorldBytes();
        EXPECT_EQ(LoadSaveSlotIntoWorld(3), 0) << c.hisaku;
        EXPECT_EQ(WorldBytes(), current) << c.hisaku;
    }
    EXPECT_EQ(world->GetSaveSize(), size);
    // With the old counts back the same file loads, which shows that the counts were the sole
    // reason for refusing it.
    world->CHisakuElement::SetCount(20);
    world->CHeikaElement::SetCount(35);
    world->CTacticsElement::SetCount(7);
    EXPECT_EQ(LoadSaveSlotIntoWorld(3), 1);
}

TEST_F(SaveFileTest, FailedSaveKeepsThePreviousSlot)
{
    PatternWorld(6);
    ASSERT_EQ(WriteSaveSlot(5), 1);
    const std::vector<uint8_t> before = ReadBytes(SavePath("SaveDat_05.QVU"));
    // A copy rather than a reference, so that a change to the table's entry by the failing save
    // would be seen.
    const SaveFileHeader entry = GetSaveSlotEntry(5).header;

    PatternWorld(7);
    // The write breaks off partway through the data. Neither the old file, its table entry nor a
    // temporary file may show any trace of the attempt.
    FailNextWriteAfterForTests(300'000);
    EXPECT_EQ(WriteSaveSlot(5), 0);
    EXPECT_EQ(SaveFailures(), 1);
    EXPECT_EQ(ReadBytes(SavePath("SaveDat_05.QVU")), before);
    EXPECT_FALSE(std::filesystem::exists(SavePath("SaveDat_05.QVU.tmp")));
    EXPECT_TRUE(std::equal(entry.Bytes().begin(), entry.Bytes().end(), GetSaveSlotEntry(5).header.Bytes().begin()));

    // Slots run from 0 to 29, and a slot outside that range also gives the player a failure
    // notice.
    EXPECT_EQ(WriteSaveSlot(30), 0); // no such slot
    EXPECT_EQ(SaveFailures(), 2);
}

TEST_F(SaveFileTest, ResetForgetsTheSlotTableButNotTheFiles)
{
    PatternWorld(9);
    ASSERT_EQ(WriteSaveSlot(6), 1);
    ASSERT_EQ(GetLastSavedSlot(), 6);

    ResetSaveSlots();
    EXPECT_EQ(GetLastSavedSlot(), -1);
    EXPECT_TRUE(GetSaveSlotEntry(6).fileName.empty());
    // With an empty table the most recent slot is 0, which is also the first slot's number,
    // whereas the last saved slot uses -1 for none.
    EXPECT_EQ(GetMostRecentSaveSlot(), 0);
    EXPECT_EQ(EnumerateSaveSlots(), 1); // the file is still there to be found again
    EXPECT_FALSE(GetSaveSlotEntry(6).fileName.empty());
}

TEST_F(SaveFileTest, SlotTableListsValidSlotsOnly)
{
    PatternWorld(8);
    ASSERT_EQ(WriteSaveSlot(2), 1);
    ASSERT_EQ(WriteSaveSlot(16), 1);
    const std::vector<uint8_t> good = ReadBytes(SavePath("SaveDat_02.QVU"));
    // The contents are a valid save, so the number in the file name is all that keeps it out of
    // the table.
    WriteBytes(SavePath("SaveDat_31.QVU"), good); // slot number out of range
    std::vector<uint8_t> old = good;
    WriteLE32(old.data() + kSaveHdrVersion, 9);
    WriteBytes(SavePath("SaveDat_07.QVU"), old);
    // Set an hour apart because both saves may otherwise fall within the same second, where the
    // file dates cannot rank them.
    std::filesystem::last_write_time(SavePath("SaveDat_02.QVU"),
                                     std::filesystem::last_write_time(SavePath("SaveDat_16.QVU")) -
                                         std::chrono::hours(1));

    EXPECT_EQ(EnumerateSaveSlots(), 2);
    EXPECT_FALSE(GetSaveSlotEntry(2).fileName.empty());
    EXPECT_FALSE(GetSaveSlotEntry(16).fileName.empty());
    EXPECT_TRUE(GetSaveSlotEntry(7).fileName.empty());
    EXPECT_EQ(GetMostRecentSaveSlot(), 16);
    EXPECT_TRUE(IsSaveSlotValid(2));
    // Slot 7 has a file but of version 9, and slot 9 has no file. Both count as not valid.
    EXPECT_FALSE(IsSaveSlotValid(7));
    EXPECT_FALSE(IsSaveSlotValid(9));

    std::filesystem::remove(SavePath("SaveDat_02.QVU"));
    std::filesystem::remove(SavePath("SaveDat_16.QVU"));
    EXPECT_EQ(EnumerateSaveSlots(), 0);
    EXPECT_EQ(GetMostRecentSaveSlot(), 0);
}

// The slot dates hold whole seconds: of two saves within one second the later one is the newest.
TEST_F(SaveFileTest, OfTwoSavesInOneSecondTheLaterIsTheMostRecent)
{
    PatternWorld(8);
    ASSERT_EQ(WriteSaveSlot(16), 1);
    ASSERT_EQ(WriteSaveSlot(2), 1);
    ASSERT_EQ(WriteSaveSlot(9), 1);
    // Rounded down to a whole second so that adding 600 ms stays inside it. From a time ending in
    // .7 the sum would run into the next second and there would be no tie.
    const auto second =
        std::chrono::floor<std::chrono::seconds>(std::filesystem::last_write_time(SavePath("SaveDat_09.QVU")));
    std::filesystem::last_write_time(SavePath("SaveDat_16.QVU"), second);
    std::filesystem::last_write_time(SavePath("SaveDat_02.QVU"), second + std::chrono::milliseconds(300));
    std::filesystem::last_write_time(SavePath("SaveDat_09.QVU"), second + std::chrono::milliseconds(600));
    EXPECT_EQ(EnumerateSaveSlots(), 3);
    EXPECT_EQ(GetMostRecentSaveSlot(), 9) << "the slot saved last, not the lower one";

    // Without a save of this program's own in that second, the lower slot, as before.
    std::filesystem::last_write_time(SavePath("SaveDat_09.QVU"), second - std::chrono::hours(1));
    EXPECT_EQ(EnumerateSaveSlots(), 3);
    EXPECT_EQ(GetMostRecentSaveSlot(), 2);
}

} // namespace
