/*
 * Checks the world as one whole: its calendar, the turn order and petition lists, the save format
 * and the loading of scenario chunks. The free functions and table accessors act on one shared
 * world, which the fixture builds again before each test. The save tests work on raw bytes: they
 * fill or copy the blocks, disturb the world and read back, so that a block left out or out of
 * place shows. The scenario tests feed numbered chunks from memory and look for a return value of
 * 1 for a load and 0 for a refusal.
 */
#include "world/game_data.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "world/save_block.h"
#include "world/tests/scripted_player_port.h"
#include "world/tests/world_fixture.h"

namespace {

class GameDataTest : public ::testing::Test {
protected:
    void SetUp() override { BuildSmallWorld(); }

    static CGameData& World() { return *GetGameData(); }
    // Writes the start date straight into word 0 of the header block: ten bits of year from bit
    // 12, five bits of month from bit 22. The month counts from 0, so 9 is the tenth month of the
    // year.
    static void SetStart(int year, int month)
    {
        CRecordView header(World().HeaderBlock().data());
        header.SetBits(0, 12, 10, uint32_t(year));
        header.SetBits(0, 22, 5, uint32_t(month));
    }
};

TEST_F(GameDataTest, MonthIndexAndYearFollowTheElapsedMonths)
{
    struct Case {
        int startMonth, elapsed, month, year;
    };
    // Months are counted from the start month and carry into the year: for {5, 30, 11, 192}, 5 +
    // 30 = 35, 35 % 12 = 11 and 190 + 35 / 12 = 192.
    const Case cases[] = {{0, 0, 0, 190}, {11, 0, 11, 190}, {11, 1, 0, 191}, {5, 30, 11, 192}, {0, 24, 0, 192}};
    for (const Case& c : cases) {
        SetStart(190, c.startMonth);
        World().SetElapsedMonths(c.elapsed);
        EXPECT_EQ(World().GetMonthIndex(), c.month) << c.startMonth << "+" << c.elapsed;
        EXPECT_EQ(World().GetYear(), c.year) << c.startMonth << "+" << c.elapsed;
    }
}

TEST_F(GameDataTest, MonthCounterSaturatesAndNeverGoesNegative)
{
    World().SetElapsedMonths(5);
    EXPECT_EQ(World().OnMonthStart(), 6);
    World().SetElapsedMonths(32767);
    // 32767 is the largest value a signed 16-bit counter holds; one more would wrap round to a
    // negative month, so the counter stays put.
    EXPECT_EQ(World().OnMonthStart(), 32767);
    World().GameBlock()[0] = 0x00;
    World().GameBlock()[1] = 0x80; // -32768 from a damaged block
    // A negative counter restarts at 0 instead of stepping up to -32767, and the getter shows that
    // the 0 was stored as well as returned.
    EXPECT_EQ(World().OnMonthStart(), 0);
    EXPECT_EQ(World().GetElapsedMonths(), 0);
}

TEST_F(GameDataTest, WorldOperationsCalledThroughAnyTableActOnTheWholeWorld)
{
    World().SetElapsedMonths(4);
    // A pointer to the base class of one table still reaches the world's own version of these
    // calls: the month step returns the world's counter, and a save written through the person
    // table has the size of a full save.
    CElement* cities = GetCityTable();
    EXPECT_EQ(cities->OnMonthStart(), 5);
    std::vector<uint8_t> viaPersons;
    CMemorySaveSink sink(viaPersons);
    ASSERT_TRUE(static_cast<CElement*>(GetPersonTable())->WriteSave(sink));
    EXPECT_EQ(viaPersons.size(), World().GetSaveSize());
    // The lists are emptied first, so that the officer found below can only come from the reset.
    GetCity(0)->ClearPersonLists();
    static_cast<CElement*>(GetItemTable())->Reset();
    EXPECT_TRUE(GetCity(0)->HasServingOfficer(0)); // the reset rebuilt every link
}

TEST_F(GameDataTest, SeasonsAndDateTexts)
{
    EXPECT_EQ(GetSeasonOfMonth(0), 0);
    EXPECT_EQ(GetSeasonOfMonth(5), 1);
    EXPECT_EQ(GetSeasonOfMonth(8), 2);
    EXPECT_EQ(GetSeasonOfMonth(11), 3);
    // Months past 11 wrap round: 14 counts as month 2, in the first season.
    EXPECT_EQ(GetSeasonOfMonth(14), 0);
    SetStart(190, 9);
    World().SetElapsedMonths(0);
    EXPECT_STREQ(World().GetSeasonName(), "冬"); // month index 9
    // 9 + 11 = 20, which is month index 8 one year on. The month text counts from 1, so index 8
    // reads as 9.
    World().SetElapsedMonths(11);
    EXPECT_STREQ(World().GetSeasonName(), "秋"); // month index 8 of the next year
    EXPECT_EQ(std::string(World().FormatYear()), std::string("191") + "年");
    EXPECT_EQ(std::string(World().FormatMonth()), std::string("9") + "月");
}

TEST_F(GameDataTest, TurnOrderAddsOnceAndClosesGaps)
{
    // The fixture added forces 0, 1, 2.
    EXPECT_EQ(AddForceToTurnOrder(1), 1);
    // Force 1 was already listed and gave back its place; force 7 is new and goes to the end,
    // place 3.
    EXPECT_EQ(AddForceToTurnOrder(7), 3);
    RemoveForceFromTurnOrder(0);
    EXPECT_EQ(World().GetTurnOrderEntry(0), 1);
    EXPECT_EQ(World().GetTurnOrderEntry(1), 2);
    EXPECT_EQ(World().GetTurnOrderEntry(2), 7);
    EXPECT_EQ(World().GetTurnOrderEntry(3), -1);
    EXPECT_EQ(World().GetTurnOrderEntry(39), -1);
    RemoveForceFromTurnOrder(30); // absent: nothing
    EXPECT_EQ(World().GetTurnOrderEntry(2), 7);
    // Force 7 is still listed, so these 37 calls add 36 entries to the three present. Place 39 is
    // then the last one free, and force 0 takes it.
    for (int f = 3; f < 40; ++f) {
        AddForceToTurnOrder(f);
    }
    EXPECT_EQ(AddForceToTurnOrder(0), 39);
    EXPECT_EQ(AddForceToTurnOrder(-1), 40); // a full list
}

TEST_F(GameDataTest, OfferedPetitions)
{
    for (int id = 10; id < 16; ++id) {
        EXPECT_TRUE(AddOfferedPetition(id));
    }
    EXPECT_FALSE(AddOfferedPetition(16));
    EXPECT_TRUE(IsPetitionOffered(12));
    // Returns the slot: 10, 11 and 12 lie in slots 0, 1 and 2. A number not on offer gives 6, one
    // past the last slot.
    EXPECT_EQ(MarkPetitionDone(12), 2);
    EXPECT_EQ(MarkPetitionDone(99), 6);
    // With 0 the count covers the petitions still open, with 7 those done: 5 + 1 make up the six
    // slots.
    EXPECT_EQ(CountOfferedPetitions(0), 5);
    EXPECT_EQ(CountOfferedPetitions(7), 1);
    EXPECT_EQ(CountDonePetitions(), 1);
    ClearPetitionDoneFlags();
    EXPECT_EQ(CountDonePetitions(), 0);
    ClearOfferedPetitions();
    EXPECT_FALSE(IsPetitionOffered(12));
    EXPECT_EQ(CountOfferedPetitions(0), 0);
}

// Each byte depends on its position, so shifted data shows, and on the salt, so two blocks that
// changed places show as well. As 31 is odd, the pattern repeats only after 256 bytes.
void FillPattern(std::span<uint8_t> block, uint8_t salt)
{
    for (size_t i = 0; i < block.size(); ++i) {
        block[i] = uint8_t(i * 31 + salt);
    }
}

TEST_F(GameDataTest, SaveBlocksHaveTheirFixedSizesInOrder)
{
    // Three tables are saved only up to their count, so their sizes below hold for these numbers:
    // 20 x 116 = 2'320, 5 x 96 = 480 and 69 x 168 = 11'592.
    GetHisakuTable()->SetCount(20);
    GetHeikaTable()->SetCount(5);
    GetTacticsTable()->SetCount(69);
    const size_t expected[] = {668,    536,   78'000, 36'400, 5'120, 640,    2'560,  32'000,  7'360,
                               3'360,  9'600, 3'680,  2'320,  480,   18'000, 3'552,  396'000, 8'528,
                               15'360, 544,   2'720,  11'592, 5'368, 5'600,  27'840, 1'016,   204'800};
    const std::vector<std::span<uint8_t>> blocks = World().GetSaveBlocks();
    ASSERT_EQ(blocks.size(), std::size(expected));
    for (size_t i = 0; i < blocks.size(); ++i) {
        EXPECT_EQ(blocks[i].size(), expected[i]) << "block " << i + 1;
    }
}

TEST_F(GameDataTest, SaveRoundTripsByteForByte)
{
    GetHisakuTable()->SetCount(7);
    GetHeikaTable()->SetCount(5);
    GetTacticsTable()->SetCount(30);
    uint8_t salt = 1;
    for (std::span<uint8_t> block : World().GetSaveBlocks()) {
        FillPattern(block, salt++);
    }
    // Has to follow the fill, which also wrote over the ids in the records, and come before the
    // save is taken for comparison.
    MarkWorldOwnIds();
    const std::vector<uint8_t> saved = World().WriteSaveBuffer();
    ASSERT_EQ(saved.size(), World().GetSaveSize());

    for (std::span<uint8_t> block : World().GetSaveBlocks()) {
        std::fill(block.begin(), block.end(), uint8_t(0xEE));
    }
    // The first byte after the seven records of 116 bytes. The loop above does not reach it, since
    // the save blocks end at the count.
    GetHisakuTable()->Block()[7 * 116] = 0xEE;
    ASSERT_TRUE(World().ReadSaveBuffer(saved));
    EXPECT_EQ(World().WriteSaveBuffer(), saved);
    // Records past the loaded count are not part of the save.
    EXPECT_EQ(GetHisakuTable()->Block()[7 * 116], 0xEE);
}

TEST_F(GameDataTest, SaveOfTheWrongSizeIsRefusedAndChangesNothing)
{
    const std::vector<uint8_t> before = World().WriteSaveBuffer();
    std::vector<uint8_t> shorter(before.size() - 1, 0x55);
    EXPECT_FALSE(World().ReadSaveBuffer(shorter));
    std::vector<uint8_t> longer(before.size() + 4, 0x55);
    EXPECT_FALSE(World().ReadSaveBuffer(longer));
    EXPECT_EQ(World().WriteSaveBuffer(), before);
}

TEST_F(GameDataTest, ASaveThatBreaksOffHalfwayLoadsNothing)
{
    const std::vector<uint8_t> before = World().WriteSaveBuffer();
    std::vector<uint8_t> other = before;
    std::fill(other.begin(), other.end(), uint8_t(0x77));
    other.resize(other.size() / 2);
    // The source runs out halfway. The first blocks could still be read in full, so nothing may go
    // into the world before the rest has arrived.
    CMemorySaveSource source(other);
    EXPECT_FALSE(World().ReadSave(source));
    EXPECT_EQ(World().WriteSaveBuffer(), before);
}

TEST_F(GameDataTest, LoadingRebuildsTheDerivedLinks)
{
    const std::vector<uint8_t> saved = World().WriteSaveBuffer();
    GetCity(0)->ClearPersonLists();
    GetDistrict(0)->ClearCities();
    GetForce(0)->ClearDistricts();
    ASSERT_TRUE(World().ReadSaveBuffer(saved));
    EXPECT_TRUE(GetCity(0)->HasServingOfficer(0));
    EXPECT_EQ(GetDistrict(0)->GetCityCount(), 2);
    EXPECT_EQ(GetForce(0)->GetDistrictCount(), 2);
    EXPECT_EQ(GetDistrict(0)->GetCaptiveCount(), 1);
}

std::vector<uint8_t> HeaderChunk(int number)
{
    std::vector<uint8_t> header(668, 0);
    header[0] = uint8_t(number);
    return header;
}

TEST_F(GameDataTest, ScenarioNamingAnotherNumberIsRefusedWithTheMessage)
{
    CScriptedPlayerPort player;
    CMemoryChunkSource file;
    file.Add(149, HeaderChunk(2));
    std::vector<uint8_t> cities(5120, 0xAB);
    file.Add(130, cities);
    const uint8_t before = GetCityTable()->Block()[100];
    // The load asks for scenario 0 but the header says 2. The city chunk has the right size, yet
    // must not reach its table.
    EXPECT_EQ(LoadScenarioChunks(0, file), 0);
    EXPECT_EQ(player.worldMessages.size(), 1u);
    EXPECT_EQ(GetCityTable()->Block()[100], before);
}

TEST_F(GameDataTest, ScenarioChunksFillTheirTablesAndCountedTablesTheirCounts)
{
    CMemoryChunkSource file;
    file.Add(149, HeaderChunk(0));
    std::vector<uint8_t> game(536, 0);
    game[0] = 9;
    file.Add(137, game);
    file.Add(139, std::vector<uint8_t>(7 * 96, 1));   // 7 troop types
    file.Add(152, std::vector<uint8_t>(40 * 168, 2)); // 40 tactics
    file.Add(131, std::vector<uint8_t>(64, 3));       // skipped id
    file.Add(135, std::vector<uint8_t>(32'000, 4));
    file.Add(136, std::vector<uint8_t>(7'360, 5));
    ASSERT_EQ(LoadScenarioChunks(0, file), 1);
    EXPECT_EQ(World().GetElapsedMonths(), 9);
    EXPECT_EQ(GetHeikaTable()->GetCount(), 7);
    EXPECT_EQ(GetTacticsTable()->GetCount(), 40);
    // The last byte of each block shows that the chunk was copied to its end; chunks 135 and 136
    // fill two blocks of the same table.
    EXPECT_EQ(GetForceTable()->Block()[31'999], 4);
    EXPECT_EQ(GetForceTable()->SecondBlock()[7'359], 5);
}

TEST_F(GameDataTest, OversizedChunksAreRefusedAndNothingIsWrittenPastATable)
{
    CMemoryChunkSource file;
    file.Add(149, HeaderChunk(0));
    file.Add(130, std::vector<uint8_t>(5120 + 128, 0xCD)); // one city too many
    file.Add(139, std::vector<uint8_t>(257 * 96, 0xCD));   // past the 256 troop types
    GetHeikaTable()->SetCount(5);
    // A copy, since the block itself is a view of the live bytes and would change with them.
    const std::vector<uint8_t> citiesBefore(GetCityTable()->Block().begin(), GetCityTable()->Block().end());
    const uint8_t nextTable = GetCityTypeTable()->Block()[0];
    ASSERT_EQ(LoadScenarioChunks(0, file), 1); // a failed table read is not an error
    EXPECT_TRUE(std::equal(citiesBefore.begin(), citiesBefore.end(), GetCityTable()->Block().begin()));
    EXPECT_EQ(GetCityTypeTable()->Block()[0], nextTable);
    EXPECT_EQ(GetHeikaTable()->GetCount(), 5);
}

TEST_F(GameDataTest, OversizedHeaderOrGameBlockFailsTheLoad)
{
    CMemoryChunkSource file;
    // One byte over the header's 668, and below one over the game block's 536. Unlike an oversized
    // table chunk, either makes the load return 0.
    file.Add(149, std::vector<uint8_t>(669, 0));
    EXPECT_EQ(LoadScenarioChunks(0, file), 0);
    CMemoryChunkSource second;
    second.Add(149, HeaderChunk(0));
    second.Add(137, std::vector<uint8_t>(537, 0));
    EXPECT_EQ(LoadScenarioChunks(0, second), 0);
}

TEST_F(GameDataTest, ScenarioOtherThanZeroNeedsTheAvailabilityTest)
{
    CMemoryChunkSource file;
    file.Add(149, HeaderChunk(3));
    EXPECT_EQ(LoadScenarioChunks(3, file), 0); // no game files: not available
    CScriptedGameFilesPort files;
    EXPECT_EQ(LoadScenarioChunks(3, file), 0);
    files.available = {3};
    EXPECT_EQ(LoadScenarioChunks(3, file), 1);
    EXPECT_EQ(LoadScenarioFile(3), 0); // the reader opens nothing
}

TEST_F(GameDataTest, NewOfficerDataIsPersonsThenSlotsThenBiographies)
{
    std::vector<uint8_t> out;
    CMemorySaveSink sink(out);
    GetPerson(1000)->SetSurname("新");
    ASSERT_TRUE(World().WriteNewOfficerData(sink));
    // 300 person records of 264 bytes, starting with person 1000, then 1200 bytes of slots and the
    // biographies: 285'200 bytes in all.
    ASSERT_EQ(out.size(), size_t(300 * 264 + 1200 + 204'800));
    EXPECT_EQ(std::memcmp(out.data(), GetPersonTable()->RecordBytes(1000), 264), 0);
    GetPerson(1000)->SetSurname("");
    CMemorySaveSource source(out);
    ASSERT_TRUE(World().ReadNewOfficerData(source));
    EXPECT_STREQ(GetPerson(1000)->GetSurname(), "新");
}

} // namespace
