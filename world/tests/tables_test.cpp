/*
 * Checks the world's data tables, from balance parameters, troop types and tactics to items,
 * skills, cards, rankings and city types. A typical case builds a raw byte block, loads it into a
 * table and reads it back through the table's getters or through CRecordView, which addresses a
 * record by word, bit offset and width. Boundary cases store the last legal value and one beyond
 * it, and refused loads are followed by a read of what the table kept. The tables are reached
 * through global getters, so the fixture rebuilds the small world before each test.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "world/adjust_param.h"
#include "world/game_data.h"
#include "world/tests/scripted_player_port.h"
#include "world/tests/world_fixture.h"

namespace {

class TablesTest : public ::testing::Test {
protected:
    void SetUp() override { BuildSmallWorld(); }
};

TEST_F(TablesTest, BalanceParametersOutOfRangeReadZero)
{
    // 517 is the last index of 518 parameters; reads on either side of the range give 0 instead of
    // touching memory outside the table.
    SetParam(517, 42);
    EXPECT_EQ(GetAdjustParamValue(517), 42);
    EXPECT_EQ(GetAdjustParamValue(518), 0);
    EXPECT_EQ(GetAdjustParamValue(-1), 0);
}

TEST_F(TablesTest, OnlineParameterBlockReplacesThePrefix)
{
    // Parameter 100 lies directly behind the 100 entries of the block and shows whether the
    // overwrite stops where it should.
    SetParam(100, 7);
    // The block is a 24-byte header and 100 entries of 8 bytes. The count is worked out from the
    // size: (824 - 24) / 8 = 100.
    std::vector<uint8_t> block(24 + 800, 0);
    for (int i = 0; i < 100; ++i) {
        // An entry's value starts at its byte 4, low byte first, so entry 99 reads 100.
        block[24 + i * 8 + 4] = uint8_t(i + 1);
    }
    ASSERT_TRUE(OverwriteAdjustParams(int(block.size()), GetAdjustParamTable(), block.data()));
    EXPECT_EQ(GetAdjustParamValue(0), 1);
    EXPECT_EQ(GetAdjustParamValue(99), 100);
    EXPECT_EQ(GetAdjustParamValue(100), 7);
    EXPECT_EQ(GetAdjustParamTable()->GetOnlineCount(), 100);
    // The whole table takes 518 * 8 = 4144 bytes, so this body is one byte too long.
    std::vector<uint8_t> tooBig(24 + 4145, 0);
    EXPECT_FALSE(OverwriteAdjustParams(int(tooBig.size()), GetAdjustParamTable(), tooBig.data()));
    // 20 bytes do not even cover the 24-byte header.
    EXPECT_FALSE(OverwriteAdjustParams(20, GetAdjustParamTable(), block.data()));
    EXPECT_EQ(GetAdjustParamValue(99), 100);
}

void XorPass(std::span<uint8_t> block)
{
    for (uint8_t& b : block) {
        // XOR with a constant undoes itself, so the test can encode its chunk with the same
        // operation.
        b ^= 0x5A;
    }
}

TEST_F(TablesTest, ParameterChunkGoesThroughTheSecondPass)
{
    CMemoryChunkSource file;
    // 0x5A decodes to 0, which makes this a table of zeros apart from the byte set next. That one
    // is the low value byte of entry 3 and decodes to 9.
    std::vector<uint8_t> chunk(4144, 0x5A);
    chunk[8 * 3 + 4] = 0x5A ^ 9;
    file.Add(127, chunk);
    {
        // The port is not passed to Load; declaring it is what puts its decode function in use, so
        // it must exist before the call.
        CScriptedGameFilesPort files;
        files.decode = XorPass;
        ASSERT_EQ(GetAdjustParamTable()->Load(file), 1);
    }
    EXPECT_EQ(GetAdjustParamValue(3), 9);
    EXPECT_EQ(GetAdjustParamValue(4), 0);
    CMemoryChunkSource oversized;
    // 4152 bytes are 519 entries, one more than the table holds. The load returns 0 and parameter
    // 3 still has its 9.
    oversized.Add(127, std::vector<uint8_t>(4152, 1));
    EXPECT_EQ(GetAdjustParamTable()->Load(oversized), 0);
    EXPECT_EQ(GetAdjustParamValue(3), 9);
}

TEST_F(TablesTest, OnlineTroopTypesSetTheCount)
{
    // The count starts above the three entries to come, so the test shows that an online load also
    // shrinks the table and makes index 3 invalid.
    GetHeikaTable()->SetCount(5);
    std::vector<uint8_t> entries(3 * 32, 0);
    // Bytes 12 and 13 form a little-endian 0x1234, which is wider than its 11-bit field. The upper
    // bits are cut off and must not spill into the neighbouring field.
    entries[12] = 0x34;
    entries[13] = 0x12;
    entries[4] = 200;
    ASSERT_TRUE(OverwriteHeikaTable(GetHeikaTable(), entries.data(), 3));
    EXPECT_EQ(GetHeikaTable()->GetCount(), 3);
    EXPECT_EQ(GetHeikaTable()->GetHeika(3), nullptr);
    CRecordView record(GetHeikaTable()->RecordBytes(0));
    EXPECT_EQ(record.Bits(6, 0, 11), 0x234u); // the low 11 bits of 0x1234
    EXPECT_EQ(record.Bits(7, 22, 8), 200u);
    // Neither count is usable, and the refusal has to come before the table's count changes or an
    // entry beyond the third is read.
    EXPECT_FALSE(OverwriteHeikaTable(GetHeikaTable(), entries.data(), 257));
    EXPECT_FALSE(OverwriteHeikaTable(GetHeikaTable(), entries.data(), -2));
    EXPECT_EQ(GetHeikaTable()->GetCount(), 3);
}

// Every field of a troop type holds the whole range its setter clamps to: read as signed bits an
// attack of 1500 was -548 and an online mobility of 200 was -56.
TEST_F(TablesTest, TroopTypeFieldsReadBackTheirWholeRange)
{
    struct FieldCase {
        const char* name;
        // Setter and getter are held as member pointers so that one loop can put each field
        // through the same checks.
        void (CHeika::*set)(int);
        int (CHeika::*get)() const;
        int top;
    };
    const FieldCase cases[] = {
        {"attack", &CHeika::SetAttack, &CHeika::GetAttack, 2047},
        {"indirect", &CHeika::SetIndirectAttack, &CHeika::GetIndirectAttack, 2047},
        {"destruction", &CHeika::SetDestruction, &CHeika::GetDestruction, 2047},
        {"defence", &CHeika::SetDefence, &CHeika::GetDefence, 2047},
        {"mobility", &CHeika::SetMobility, &CHeika::GetMobility, 255},
        {"range", &CHeika::SetRange, &CHeika::GetRange, 255},
        {"first strike", &CHeika::SetFirstStrikeDelay, &CHeika::GetFirstStrikeDelay, 262'143},
        {"interval", &CHeika::SetAttackInterval, &CHeika::GetAttackInterval, 262'143},
        {"volley", &CHeika::SetVolleyInterval, &CHeika::GetVolleyInterval, 262'143},
    };
    GetHeikaTable()->SetCount(5);
    CHeika* h = GetHeikaTable()->GetHeika(1);
    ASSERT_NE(h, nullptr);
    for (const FieldCase& c : cases) {
        // The middle value is the smallest with the field's top bit set: 2047 / 2 + 1 = 1024. A
        // signed 11-bit read would return it as -1024.
        for (const int v : {0, c.top / 2 + 1, c.top}) {
            (h->*c.set)(v);
            EXPECT_EQ((h->*c.get)(), v) << c.name;
        }
        (h->*c.set)(c.top + 1);
        // Without the clamp 2048 would lose its only set bit in an 11-bit field and read back as
        // 0.
        EXPECT_EQ((h->*c.get)(), c.top) << c.name << " clamped";
    }
}

// The months of effect and the list order are signed fields: the upper half of the unsigned range
// used to read back negative, and a negative value was stored as 0.
TEST_F(TablesTest, SecretStrategySignedFieldsReadBackWhatWasStored)
{
    struct FieldCase {
        const char* name;
        void (CHisaku::*set)(int);
        int (CHisaku::*get)() const;
        int bottom;
        int top;
    };
    const FieldCase cases[] = {
        {"effect months", &CHisaku::SetEffectMonths, &CHisaku::GetEffectMonths, -524'288, 524'287},
        {"list order", &CHisaku::SetListOrder, &CHisaku::GetListOrder, -32, 31},
    };
    GetHisakuTable()->SetCount(3);
    CHisaku* h = GetHisakuTable()->GetHisaku(1);
    ASSERT_NE(h, nullptr);
    // The flag and the cost share a word with the fields under test. They are set first so that a
    // setter writing too many bits would be noticed at the end.
    h->SetFlagged(true);
    h->SetCommandCost(200);
    for (const FieldCase& c : cases) {
        for (const int v : {c.bottom, -1, 0, 1, c.top}) {
            (h->*c.set)(v);
            EXPECT_EQ((h->*c.get)(), v) << c.name;
        }
        (h->*c.set)(c.top + 1);
        // Unclamped, a list order of 32 would wrap to -32, and -33 would wrap to 31.
        EXPECT_EQ((h->*c.get)(), c.top) << c.name << " clamped above";
        (h->*c.set)(c.bottom - 1);
        EXPECT_EQ((h->*c.get)(), c.bottom) << c.name << " clamped below";
    }
    // Neighbouring bits of word 22 stay.
    EXPECT_TRUE(h->IsFlagged());
    EXPECT_EQ(h->GetCommandCost(), 200);
}

TEST_F(TablesTest, OnlineSecretStrategyCostIsASignedByte)
{
    std::vector<uint8_t> entries(16, 0);
    // 0xF6 is 246 unsigned; as a signed byte it is 246 - 256 = -10, the cost expected below.
    entries[9] = 0xF6;
    entries[8] = 3;
    // The source comes before the table here, the reverse of OverwriteHeikaTable.
    ASSERT_TRUE(OverwriteHisakuTable(entries.data(), GetHisakuTable(), 1));
    CRecordView(GetHisakuTable()->RecordBytes(0)).SetWord(1, 1);
    EXPECT_EQ(GetHisakuCost(0), -10);
    EXPECT_EQ(CRecordView(GetHisakuTable()->RecordBytes(0)).Bits(21, 19, 7), 1u);
    EXPECT_EQ(GetHisakuCost(1), 0); // beyond the count
}

TEST_F(TablesTest, OnlineTacticsRefuseTooManyAndAcceptZero)
{
    GetTacticsTable()->SetCount(50);
    std::vector<uint8_t> entries(60 * 2, 0);
    // The buffer holds two 60-byte entries, so 257 must be refused before any are read, and the
    // old count of 50 stays.
    EXPECT_FALSE(GetTacticsTable()->LoadFromOnline(entries.data(), 257));
    EXPECT_EQ(GetTacticsTable()->GetCount(), 50);
    // Zero is a valid count and empties the table, unlike a refused one.
    EXPECT_TRUE(GetTacticsTable()->LoadFromOnline(entries.data(), 0));
    EXPECT_EQ(GetTacticsTable()->GetCount(), 0);
    entries[16] = 12; // base effect
    entries[51] = 9;
    ASSERT_TRUE(GetTacticsTable()->LoadFromOnline(entries.data(), 2));
    EXPECT_EQ(GetTacticsTable()->GetTactics(0)->GetBaseEffect(), 12);
    EXPECT_EQ(GetTacticsTable()->RecordBytes(0)[136], 1);
}

// The tactic class comes in as entry byte 52 and is a signed 5-bit value: 0-9 as they are, the
// other values negative or above 9, never a class.
TEST_F(TablesTest, AnOnlineTacticsClassIsASignedFiveBitValue)
{
    const struct {
        // Only the low five bits count, and 16 and above have 32 taken off: 16 becomes -16 and 31
        // becomes -1. 0xFF has the same low five bits as 31 and also gives -1.
        uint8_t byte;
        int tacticClass;
    } cases[] = {{0, 0}, {9, 9}, {15, 15}, {16, -16}, {31, -1}, {0xFF, -1}};
    std::vector<uint8_t> entries(60 * std::size(cases), 0);
    for (size_t i = 0; i < std::size(cases); ++i) {
        entries[60 * i + 52] = cases[i].byte;
    }
    ASSERT_TRUE(GetTacticsTable()->LoadFromOnline(entries.data(), int(std::size(cases))));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(GetTacticsTable()->GetTactics(int(i))->GetTacticClass(), cases[i].tacticClass) << int(cases[i].byte);
    }
}

// A tactic's texts end where its numbers begin: the description (bytes 30-79) wrote 66 bytes, over
// the cost and target word and the area words behind it.
TEST_F(TablesTest, ATacticsTextsLeaveItsNumbersAsTheyWere)
{
    ASSERT_TRUE(GetTacticsTable()->SetCount(1));
    GetTacticsTable()->ClearRecord(0);
    CTactics* t = GetTacticsTable()->GetTactics(0);
    ASSERT_NE(t, nullptr);
    // The numbers go in before the texts, since an overlong text could only damage what is already
    // stored.
    t->SetCommandCost(300);
    t->SetTarget(3);
    t->SetAreaHeight(-5);
    t->SetAreaWidth(100);
    t->SetAreaDistance(7);
    const std::string longText(80, 'x');
    t->SetName(longText.c_str());
    t->SetNameReading(longText.c_str());
    t->SetDescription(longText.c_str());
    EXPECT_EQ(t->GetCommandCost(), 300);
    EXPECT_EQ(t->GetTarget(), 3);
    EXPECT_EQ(t->GetAreaHeight(), -5);
    EXPECT_EQ(t->GetAreaWidth(), 100);
    EXPECT_EQ(t->GetAreaDistance(), 7);
    EXPECT_EQ(std::string(t->GetName()), std::string(10, 'x'));
    EXPECT_EQ(std::string(t->GetNameReading()), std::string(14, 'x'));
    // The description field is 50 bytes, so 49 characters fit in front of the terminator. The name
    // and the reading are cut in the same way at 10 and 14.
    EXPECT_EQ(std::string(t->GetDescription()), std::string(49, 'x'));
}

TEST_F(TablesTest, ItemSetters)
{
    CItem* item = GetItem(3);
    item->SetHolder(5000);
    // Ids above the last person are pulled down to 1499, while -1 is kept as it is and means no
    // holder.
    EXPECT_EQ(item->GetHolderId(), 1499);
    item->SetHolder(-1);
    EXPECT_EQ(item->GetHolderId(), -1);
    item->SetOwnerForce(50);
    EXPECT_EQ(item->GetOwnerForce(), 39);
    // -9 is clamped to 0, which is a real force: the item now belongs to force 0. Just -1 leaves
    // it without an owner of its own.
    item->SetOwnerForce(-9);
    EXPECT_EQ(item->GetOwnerForce(), 0);
    EXPECT_TRUE(item->IsOwnedByForce(0));
    item->SetOwnerForce(-1);
    // With no owner force set, ownership follows the holder, and person 10 serves force 1. Had -1
    // been clamped to 0, the last check would fail.
    item->SetHolder(10);
    EXPECT_TRUE(item->IsOwnedByForce(1)); // through its holder's force
    EXPECT_FALSE(item->IsOwnedByForce(0));
}

TEST_F(TablesTest, NewOfficerSlots)
{
    GetMakePersonTable()->Reset();
    CMakePerson* slot = GetMakePersonTable()->GetMakePerson(7);
    EXPECT_EQ(slot->GetIndex(), 7);
    // Eleven set bits are -1 when the field is read as signed.
    EXPECT_EQ(CRecordView(slot->GetRecord()).Bits(0, 11, 11), 0x7FFu);
    // New officer slot n stands for person 1000 + n, and the biography table uses the same n.
    EXPECT_EQ(slot->GetPerson(), GetPerson(1007));
    // Slot 250 exists, yet it has no biography; callers must expect null here.
    EXPECT_EQ(GetMakePersonTable()->GetMakePerson(250)->GetBiography(), nullptr);
    EXPECT_EQ(FindFreeMakePerson(), GetMakePersonTable()->GetMakePerson(0));
    for (int i = 0; i < 150; ++i) {
        // A surname is enough to mark a slot as taken, for the count as well as for the search for
        // a free one.
        GetPerson(1000 + i)->SetSurname("新");
    }
    EXPECT_EQ(CountMakePersons(), 150);
    EXPECT_EQ(FindFreeMakePerson(), nullptr); // never a slot of 150 or above
    GetPersonBiographyTable()->GetPersonBiography(7)->GetRecord()[4] = 'x';
    // Clearing a slot also wipes the biography that belongs to it, not just the slot's own record.
    slot->Clear();
    EXPECT_EQ(GetPersonBiographyTable()->GetPersonBiography(7)->GetRecord()[4], 0);
}

TEST_F(TablesTest, RanksSkillsAndTechnologies)
{
    EXPECT_NE(GetRankTable()->GetRank(81), nullptr);
    EXPECT_EQ(GetRankTable()->GetRank(82), nullptr);
    CRecordView skill(GetSkillTable()->GetSkill(3)->GetRecord());
    // The low six bits hold the kind of skill, which decides its group: 12 counts as battle, 18 as
    // strategy.
    skill.SetBits(0, 0, 6, 12);
    EXPECT_TRUE(GetSkillTable()->GetSkill(3)->IsBattleSkill());
    EXPECT_FALSE(GetSkillTable()->GetSkill(3)->IsStrategySkill());
    skill.SetBits(0, 0, 6, 18);
    EXPECT_TRUE(GetSkillTable()->GetSkill(3)->IsStrategySkill());
    // Name, reading and description keep to their fields: a long name never runs into the others.
    CSkill* s3 = GetSkillTable()->GetSkill(3);
    s3->SetDescription("兵の心をつかむ");
    s3->SetReading("へいしん");
    // The name is written last, so an overrun would damage the reading and the description already
    // in place. It is cut to two characters, and the reading above to three.
    s3->SetName("兵心兵心");
    EXPECT_STREQ(s3->GetName(), "兵心");
    EXPECT_STREQ(reinterpret_cast<const char*>(s3->GetRecord() + 9), "へいし");
    EXPECT_STREQ(s3->GetDescription(), "兵の心をつかむ");
    SetParam(313, 40);
    CRecordView tech(GetTechnologyTable()->GetTechnology(1)->GetRecord());
    tech.SetWord(51, 5);
    // The stored 5 is raised by the 40 of parameter 313, giving 45; the call with 7 below returns
    // the stored 5 alone.
    EXPECT_EQ(GetTechnologyTable()->GetTechnology(1)->GetRequiredAbility(2, 0), 45);
    EXPECT_EQ(GetTechnologyTable()->GetTechnology(1)->GetRequiredAbility(7, 0), 5);
    // An index without a text gives an empty string and not null, so callers can print the result
    // directly.
    EXPECT_STREQ(GetTechnologyTable()->GetTechnology(1)->GetText(9), "");
}

TEST_F(TablesTest, CardLevelScale)
{
    std::vector<uint8_t> config(184, 0);
    const uint32_t thresholds[8] = {100, 300, 600, 1000, 1500, 2100, 2800, 3600};
    for (int i = 0; i < 8; ++i) {
        // The eight thresholds sit in words 21 to 28 of the configuration, bytes 84 to 115.
        WriteLE32(config.data() + 4 * (21 + i), thresholds[i]);
    }
    GetNetConfig()->Copy(config.data());
    // The level is 1 plus the number of thresholds reached, and reaching one exactly counts: 299
    // passes just 100 and gives 2, 300 gives 3. Beyond the last threshold the level stays at 9.
    const uint32_t cases[][2] = {{0, 1}, {99, 1}, {100, 2}, {299, 2}, {300, 3}, {3599, 8}, {3600, 9}, {99999, 9}};
    for (const auto& c : cases) {
        EXPECT_EQ(GetCardLevelForExp(c[0]), int(c[1])) << c[0];
    }
}

TEST_F(TablesTest, UserCardsReadThroughTheirMaster)
{
    std::vector<uint8_t> config(184, 0);
    for (int i = 0; i < 8; ++i) {
        WriteLE32(config.data() + 4 * (21 + i), uint32_t(100 * (i + 1)));
    }
    GetNetConfig()->Copy(config.data());
    std::vector<uint8_t> card(24, 0);
    card[16] = 5; // master 5
    ASSERT_TRUE(GetNetUserCardTable()->Load(card.data(), 1));
    const CNetUserCard* userCard = GetNetUserCardTable()->GetNetUserCard(0);
    ASSERT_NE(userCard, nullptr);
    // Until the master is loaded the card falls back to 1 for leadership and cost and to -1, no
    // skill, for its slots.
    EXPECT_EQ(userCard->GetLeadership(), 1); // master not loaded
    EXPECT_EQ(userCard->GetSkill(2), -1);
    EXPECT_EQ(userCard->GetSkill(7), -1);
    EXPECT_EQ(userCard->GetCost(), 1);
    // Six masters of 79 bytes are needed because the card refers to index 5, the last of them.
    std::vector<uint8_t> masters(6 * 79, 0);
    masters[5 * 79 + 64] = 30;
    masters[5 * 79 + 71] = 0xFF; // skill slot 2 empty
    ASSERT_TRUE(GetNetCardTable()->Load(masters.data(), 6));
    // The same card pointer now gives 30, so the master is looked up on each call and not stored
    // when the card is loaded.
    EXPECT_EQ(userCard->GetLeadership(), 30);
    EXPECT_EQ(userCard->GetSkill(2), -1);
    // A zero byte is skill 0; 0xFF is what marks a slot as empty.
    EXPECT_EQ(userCard->GetSkill(7), 0);
    std::vector<uint8_t> many(1001 * 79, 0);
    EXPECT_FALSE(GetNetCardTable()->Load(many.data(), 1001));
    EXPECT_EQ(GetNetCardTable()->GetCount(), 6);
    EXPECT_TRUE(GetNetCardTable()->Load(masters.data(), 0));
    EXPECT_EQ(GetNetCardTable()->GetNetCard(0), nullptr);
}

TEST_F(TablesTest, RankingKeepsItsCountWhenTheHeaderClaimsTooMany)
{
    std::vector<uint8_t> header(64, 0);
    std::vector<uint8_t> entries(2 * 176, 0);
    WriteLE32(entries.data() + 160, 77);
    WriteLE32(header.data(), 2);
    ASSERT_TRUE(GetNetRankingTable()->Load(header.data(), entries.data()));
    EXPECT_EQ(GetNetRankingTable()->GetFirstValue(), 77);
    WriteLE32(header.data(), 150);
    header[20] = 'D';
    // The header claims 150 entries while the buffer has two, so the load must fail without
    // reading them. The header itself is still taken over, as the 'D' shows, and the count stays
    // 2.
    EXPECT_FALSE(GetNetRankingTable()->Load(header.data(), entries.data()));
    EXPECT_EQ(GetNetRankingTable()->GetCount(), 2);
    EXPECT_EQ(GetNetRankingTable()->GetHeader()[20], 'D');
    EXPECT_EQ(GetNetHistoryTable()->GetNetHistory(20), nullptr);
}

TEST_F(TablesTest, CityTypeDescriptionFillsTheNumber)
{
    SetParam(369, 2);
    CCityType* type = GetCityTypeTable()->GetCityType(3);
    CRecordView(type->GetRecord()).SetBits(0, 0, 4, 3);
    const char text[] = "研究が%dか月早い";
    // sizeof includes the terminator, so the copied text ends properly inside the record.
    std::copy(text, text + sizeof(text), type->GetRecord() + 48);
    // The number filled in is the 2 of parameter 369, not the type's own 3.
    EXPECT_EQ(std::string(type->GetDescription()), std::string("研究が2か月早い"));
}

} // namespace
