/*
 * Tests the layer that maps game objects onto packed records: bit-field helpers on 32-bit words,
 * tables that hand out entities by index, and accessors for single fields. The RecordBitsTest
 * cases work on plain values and local byte arrays, while the ElementTest cases need the world
 * that SetUp builds. Several checks write raw bits through CRecordView and read them through an
 * accessor, or the reverse, so that a word, shift or width that differs between the two shows up.
 * In id fields all ones reads as -1, meaning none, and a table getter answers null for an index
 * out of bounds.
 */
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "world/action_unit.h"
#include "world/adjust_param.h"
#include "world/city.h"
#include "world/element_table.h"
#include "world/game_data.h"
#include "world/gunzei.h"
#include "world/person.h"
#include "world/person_tables.h"
#include "world/record_bits.h"
#include "world/reference_tables.h"
#include "world/tests/world_fixture.h"

namespace {

TEST(RecordBitsTest, SignedFieldsSignExtend)
{
    // The arguments are word, shift and width, and the field's top bit is its sign: in 7 bits 0x7F
    // is -1, 0x3F is 63 and 0x40 alone is -64.
    EXPECT_EQ(GetSignedBits(0x7Fu, 0, 7), -1);
    EXPECT_EQ(GetSignedBits(0x3Fu, 0, 7), 63);
    EXPECT_EQ(GetSignedBits(0x40u << 7, 7, 7), -64);
    // Full width is a case of its own, because shifting a 32-bit value by 32 to make a mask is
    // undefined in C++.
    EXPECT_EQ(GetSignedBits(0xFFFFFFFFu, 0, 32), -1);
    EXPECT_EQ(GetBits(0xFFFFFFFFu, 0, 32), 0xFFFFFFFFu);
}

// A text longer than its field is cut where the field ends, never through a double-byte
// character: a field of 6 holds five bytes and its zero.
TEST(RecordBitsTest, ATextCutAtItsFieldsEndKeepsNoHalfCharacter)
{
    // The expected texts count two bytes to a Chinese character. 甲乙丙 would take six, so the third
    // is dropped whole and four bytes stay; a甲乙丙 keeps 1 + 4 = 5, an exact fit; ab甲乙 has one byte
    // left after 甲 and leaves it unused.
    const struct {
        const char* text;
        const char* kept;
    } cases[] = {
        {"甲乙丙", "甲乙"}, {"a甲乙丙", "a甲乙"}, {"ab甲乙", "ab甲"}, {"abcdefg", "abcde"}, {"甲", "甲"},
    };
    for (const auto& c : cases) {
        uint8_t bytes[8];
        // The 6-byte field covers bytes 1 to 6, so the 0xEE in bytes 0 and 7 guards both sides.
        std::memset(bytes, 0xEE, sizeof bytes);
        const CRecordView view(bytes);
        view.SetText(1, 6, c.text);
        EXPECT_STREQ(reinterpret_cast<const char*>(bytes + 1), c.kept) << c.kept;
        EXPECT_EQ(bytes[0], 0xEE);
        EXPECT_EQ(bytes[7], 0xEE) << "nothing written past the field";
    }
}

TEST(RecordBitsTest, IdClamp)
{
    const int cases[][3] = {
        // value, max, stored
        {-1, 39, -1}, {-5, 39, 0}, {0, 39, 0}, {17, 39, 17}, {39, 39, 39}, {40, 39, 39}, {5000, 1499, 1499},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ClampId(c[0], c[1]), c[2]) << c[0];
    }
    // Amounts treat negatives unlike ids: -3 becomes -1 here, whereas ClampId turns -5 into 0.
    EXPECT_EQ(ClampAmount21(-3), -1);
    EXPECT_EQ(ClampAmount21(999'999), 999'999);
    EXPECT_EQ(ClampAmount21(1'000'000), 1'000'000);
    EXPECT_EQ(ClampAmount21(5'000'000), 1'000'000);
}

TEST(RecordBitsTest, SetIdStoresAllOnesForNoneAndKeepsOtherBits)
{
    // Word 0 starts as all ones and the id goes to bits 7 to 13, so the 7 bits below and the 18
    // above must still be ones afterwards.
    uint8_t bytes[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
    CRecordView r(bytes);
    r.SetId(0, 7, 7, 12, 39);
    EXPECT_EQ(r.Signed(0, 7, 7), 12);
    EXPECT_EQ(r.Bits(0, 0, 7), 0x7Fu);
    EXPECT_EQ(r.Bits(0, 14, 18), 0x3FFFFu);
    r.SetId(0, 7, 7, -1, 39);
    EXPECT_EQ(r.Signed(0, 7, 7), -1);
    // 70000 is clamped before it is stored; cutting it to 12 bits instead would leave 368.
    r.SetId(1, 0, 12, 70000, 1499);
    EXPECT_EQ(r.Signed(1, 0, 12), 1499);
    // Little-endian bytes.
    EXPECT_EQ(bytes[4], 1499 & 0xFF);
    EXPECT_EQ(bytes[5], 1499 >> 8);
}

struct GetterCase {
    const char* name;
    int capacity; // first index that gives none
    // Returning the common base lets getters of different entity types share one table, so an
    // entity listed here must derive from CObject.
    std::function<const CObject*(int)> get;
};

class ElementTest : public ::testing::Test {
protected:
    void SetUp() override { BuildSmallWorld(); }
};

TEST_F(ElementTest, EveryGetterAnswersNoneOutsideItsBound)
{
    // These three getters also stop at the loaded count. Raising it to 256, above their capacities
    // of 5, 20 and 69, makes the capacity the limit under test.
    GetHeikaTable()->SetCount(256);
    GetHisakuTable()->SetCount(256);
    GetTacticsTable()->SetCount(256);
    const std::vector<GetterCase> cases = {
        {"person", 1500, [](int i) { return GetPersonTable()->GetPerson(i); }},
        {"city", 40, [](int i) { return GetCityTable()->GetCity(i); }},
        {"city type", 5, [](int i) { return GetCityTypeTable()->GetCityType(i); }},
        {"force", 40, [](int i) { return GetForceTable()->GetForce(i); }},
        {"kingdom", 37, [](int i) { return GetKingdomTable()->GetKingdom(i); }},
        {"district", 40, [](int i) { return GetDistrictTable()->GetDistrict(i); }},
        {"rank", 82, [](int i) { return GetRankTable()->GetRank(i); }},
        {"item", 300, [](int i) { return GetItemTable()->GetItem(i); }},
        {"army", 42, [](int i) { return GetGunzeiTable()->GetGunzei(i); }},
        {"unit", 1300, [](int i) { return GetButaiTable()->GetButai(i); }},
        {"command", 1300, [](int i) { return GetActionUnitTable()->GetActionUnit(i); }},
        {"facility", 480, [](int i) { return GetHouseTable()->GetHouse(i); }},
        {"design", 40, [](int i) { return GetHouseDesignTable()->GetHouseDesign(i); }},
        {"secret strategy", 20, [](int i) { return GetHisakuTable()->GetHisaku(i); }},
        {"troop type", 5, [](int i) { return GetHeikaTable()->GetHeika(i); }},
        {"result", 480, [](int i) { return GetResultTable()->GetResult(i); }},
        {"card", 8, [](int i) { return GetSingleCombatCardTable()->GetSingleCombatCard(i); }},
        {"skill", 20, [](int i) { return GetSkillTable()->GetSkill(i); }},
        {"tactics", 69, [](int i) { return GetTacticsTable()->GetTactics(i); }},
        {"technology", 22, [](int i) { return GetTechnologyTable()->GetTechnology(i); }},
        {"name part", 400, [](int i) { return GetMakeNameTable()->GetMakeName(i); }},
        {"new officer", 300, [](int i) { return GetMakePersonTable()->GetMakePerson(i); }},
        {"recollection", 120, [](int i) { return GetKaisouDataTable()->GetKaisouData(i); }},
        {"recollection kind", 100, [](int i) { return GetKaisouDataKindTable()->GetKaisouDataKind(i); }},
        {"petition", 100, [](int i) { return GetPetitionTable()->GetPetition(i); }},
        {"biography", 200, [](int i) { return GetPersonBiographyTable()->GetPersonBiography(i); }},
        {"balance parameter", 518, [](int i) { return GetAdjustParamTable()->GetAdjustParam(i); }},
    };
    for (const GetterCase& c : cases) {
        EXPECT_NE(c.get(0), nullptr) << c.name;
        EXPECT_NE(c.get(c.capacity - 1), nullptr) << c.name;
        EXPECT_EQ(c.get(c.capacity), nullptr) << c.name;
        EXPECT_EQ(c.get(c.capacity + 1000), nullptr) << c.name;
        EXPECT_EQ(c.get(-1), nullptr) << c.name;
        EXPECT_EQ(c.get(-100000), nullptr) << c.name;
    }
}

TEST_F(ElementTest, CountedGettersStopAtTheLoadedCount)
{
    ASSERT_TRUE(GetHeikaTable()->SetCount(3));
    EXPECT_NE(GetHeikaTable()->GetHeika(2), nullptr);
    EXPECT_EQ(GetHeikaTable()->GetHeika(3), nullptr);
    ASSERT_TRUE(GetTacticsTable()->SetCount(10));
    EXPECT_EQ(GetTacticsTable()->GetTactics(10), nullptr);
    // The lower of the loaded count and 69 decides: with 10 loaded, index 10 is refused, and with
    // 100 loaded, index 69 still is.
    ASSERT_TRUE(GetTacticsTable()->SetCount(100));
    EXPECT_EQ(GetTacticsTable()->GetTactics(69), nullptr);
    EXPECT_NE(GetTacticsTable()->GetTactics(68), nullptr);
}

TEST_F(ElementTest, CountsOutsideTheTableAreRefused)
{
    ASSERT_TRUE(GetHisakuTable()->SetCount(12));
    // A refused count leaves the former one in place, so the 12 must survive both calls.
    EXPECT_FALSE(GetHisakuTable()->SetCount(-1));
    EXPECT_FALSE(GetHisakuTable()->SetCount(257));
    EXPECT_EQ(GetHisakuTable()->GetCount(), 12);
}

TEST_F(ElementTest, ResetBindsEntityIToRecordI)
{
    // Reset must tie entity i to the bytes of record i; a shift by one would make an object show
    // its neighbour's data. The step of 137 samples persons 0 to 1370.
    GetGameData()->Reset();
    for (int i = 0; i < 1500; i += 137) {
        EXPECT_EQ(GetPerson(i)->GetRecord(), GetPersonTable()->RecordBytes(i));
    }
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(GetCity(i)->GetRecord(), GetCityTable()->RecordBytes(i));
        // A force has a second record of 184 bytes in a block apart, so the one of force 2 begins
        // at byte 368.
        EXPECT_EQ(GetForce(i)->GetSecondRecord(), GetForceTable()->SecondBlock().data() + i * 184);
    }
    EXPECT_EQ(GetHouse(479)->GetRecord(), GetHouseTable()->RecordBytes(479));
    EXPECT_EQ(GetGunzei(41)->m_extra, 1u);
}

TEST_F(ElementTest, AllOnesIdReadsNoneAndGivesNoObject)
{
    // City 5 has no district, and its force is asked for all the same: the answer is -1 rather
    // than a read through a null district.
    CCity* city = GetCity(5);
    EXPECT_EQ(city->GetDistrictIndex(), -1);
    EXPECT_EQ(city->GetDistrict(), nullptr);
    EXPECT_EQ(city->GetForceIndex(), -1);
}

TEST_F(ElementTest, TypeIdsAndValidity)
{
    EXPECT_EQ(GetPerson(0)->GetTypeId(), 2);
    EXPECT_EQ(GetCity(0)->GetTypeId(), 3);
    EXPECT_EQ(GetForce(0)->GetTypeId(), 6);
    EXPECT_EQ(GetDistrict(0)->GetTypeId(), 10);
    EXPECT_EQ(GetGunzei(0)->GetTypeId(), 13);
    EXPECT_EQ(GetButai(0)->GetTypeId(), 14);
    EXPECT_EQ(GetActionUnit(0)->GetTypeId(), 15);
    EXPECT_EQ(GetHouse(0)->GetTypeId(), 16);
    EXPECT_TRUE(GetForce(0)->IsValid());
    EXPECT_FALSE(GetForce(3)->IsValid());
    EXPECT_FALSE(GetItem(0)->IsValid()); // word 1 is 0
    CRecordView(GetKaisouDataTable()->GetKaisouData(0)->GetRecord()).SetBits(0, 9, 8, 0xFF);
    EXPECT_FALSE(GetKaisouDataTable()->GetKaisouData(0)->IsValid()); // free recollection slot
}

TEST_F(ElementTest, CopyRecordsBacksUpAndRestoresAndIgnoresNull)
{
    // The copy is given a bare pointer and no length, so the buffer must hold kBlockBytes.
    std::vector<uint8_t> backup(GetCityTable()->kBlockBytes);
    GetCityTable()->CopyRecordsTo(backup.data());
    GetCity(0)->SetTroops(1);
    GetCityTable()->CopyRecordsFrom(backup.data());
    EXPECT_EQ(GetCity(0)->GetTroops(), 10'000);
    GetCityTable()->CopyRecordsFrom(nullptr);
    GetCityTable()->CopyRecordsTo(nullptr);
    EXPECT_EQ(GetCity(0)->GetTroops(), 10'000);
    // By their counts these come to 800 bytes a force (40), 64 a district (40) and 4 a new officer
    // (300).
    EXPECT_EQ(GetForceTable()->kBlockBytes, 32'000);
    EXPECT_EQ(GetDistrictTable()->kBlockBytes, 2'560);
    EXPECT_EQ(GetMakePersonTable()->kBlockBytes, 1'200);
}

} // namespace

// The fields the other folders used to read in place: each accessor reads and writes exactly its bits.
struct FieldCase {
    const char* name;
    std::function<uint8_t*()> record;
    int word, shift, width;
    std::function<int()> read;      // nullptr for a write-only field
    std::function<void(int)> write; // nullptr for a read-only field
    int stored, readBack;           // raw bits stored; what the accessor answers for them
};

TEST_F(ElementTest, RecordAccessorsReadAndWriteTheirOwnBitsOnly)
{
    CGunzei* army = GetGunzei(3);
    CButai* unit = GetButai(7);
    CCity* city = GetCity(4);
    CActionUnit* record = GetActionUnit(9);
    CSingleCombatCard* card = GetSingleCombatCardTable()->GetCard(2);
    // SetSpareValue(1, v) and GetBattleResult meet on the same three bits of word 15. The capturer
    // field is signed and reads 0xFFF as -1, while the month stamp reads the same bits as 4095.
    const FieldCase cases[] = {
        {"army total troops", [=] { return army->GetRecord(); }, 14, 0, 21, [=] { return army->GetTotalTroops(); },
         [=](int v) { army->SetTotalTroops(v); }, 800'000, 800'000},
        {"army battle result", [=] { return army->GetRecord(); }, 15, 0, 3, [=] { return army->GetBattleResult(); },
         [=](int v) { army->SetSpareValue(1, v); }, 1, 1},
        {"unit leader fate", [=] { return unit->GetRecord(); }, 1, 24, 3, [=] { return unit->GetLeaderFate(); },
         [=](int v) { unit->SetLeaderFate(v); }, 3, 3},
        {"unit capturer", [=] { return unit->GetRecord(); }, 2, 0, 12, [=] { return unit->GetCapturerId(); },
         [=](int v) { unit->SetCapturer(v); }, 0xFFF, -1},
        {"unit morale", [=] { return unit->GetRecord(); }, 1, 16, 8, nullptr, [=](int v) { unit->SetMorale(v); }, 100,
         100},
        {"unit type changed", [=] { return unit->GetRecord(); }, 2, 12, 1, nullptr,
         [=](int v) { unit->SetTypeChanged(v != 0); }, 1, 1},
        {"city next-action month", [=] { return city->GetRecord(); }, 26, 0, 16, [=] { return city->GetAlgoUnlock(); },
         [=](int v) { city->SetAlgoUnlock(v); }, 2047, 2047},
        {"city month stamp", [=] { return city->GetRecord(); }, 27, 0, 12, [=] { return city->GetMonthStamp(); },
         nullptr, 0xFFF, 4095},
        {"command return flag", [=] { return record->GetRecord(); }, 7, 7, 1,
         [=] { return int(record->GetReturnFlag()); }, [=](int v) { record->SetReturnFlag(v != 0); }, 1, 1},
        {"command waiting mark", [=] { return record->GetRecord(); }, 9, 22, 1, nullptr,
         [=](int v) { record->SetWaiting(v != 0); }, 1, 1},
        {"card class", [=] { return card->GetRecord(); }, 0, 0, 5, [=] { return card->GetCardClass(); }, nullptr, 0x1F,
         -1},
    };
    for (const FieldCase& c : cases) {
        const CRecordView r(c.record());
        r.SetWord(c.word, 0);
        // The field gets its value while the bits around it are ones, so a reader that takes too
        // many bits picks up stray ones.
        r.SetWord(c.word, PutBits(0xFFFF'FFFFu, c.shift, c.width, uint32_t(c.stored)));
        if (c.read) {
            EXPECT_EQ(c.read(), c.readBack) << c.name;
        }
        if (c.write) {
            r.SetWord(c.word, 0xFFFF'FFFFu);
            // Writing 0 into a word of ones checks two things: the field's bits clear and the rest
            // stay. The second write checks that readBack turns into the stored bits, for example
            // -1 into 0xFFF.
            c.write(0);
            EXPECT_EQ(r.Word(c.word), PutBits(0xFFFF'FFFFu, c.shift, c.width, 0)) << c.name << ": other bits kept";
            c.write(c.readBack);
            EXPECT_EQ(int(r.Bits(c.word, c.shift, c.width)), c.stored) << c.name;
        }
    }
}

TEST_F(ElementTest, RecordAccessorsClampWhatTheBitsCannotHold)
{
    CGunzei* army = GetGunzei(3);
    army->SetTotalTroops(-5);
    EXPECT_EQ(army->GetTotalTroops(), 0);
    army->SetTotalTroops(3'000'000);
    // A wrap at 21 bits would have given 3,000,000 - 2,097,152 = 902,848.
    EXPECT_EQ(army->GetTotalTroops(), 0x1F'FFFF); // the field's width, not a wrap
    CCity* city = GetCity(4);
    // The field is 16 bits wide and could hold 5000, so 2047 is a limit of the accessor; likewise
    // morale stops at 100 although 8 bits reach 255.
    city->SetAlgoUnlock(5000);
    EXPECT_EQ(city->GetAlgoUnlock(), 2047);
    CButai* unit = GetButai(7);
    unit->SetMorale(250);
    EXPECT_EQ(int(CRecordView(unit->GetRecord()).Bits(1, 16, 8)), 100);

    CSingleCombatCard* card = GetSingleCombatCardTable()->GetCard(2);
    for (int k = 0; k < 8; ++k) {
        // Words 4 to 11 get -20, -10 and so on up to 50, which the accessor must read as signed.
        // Index 8 would be word 12 and -1 word 3, hence the 0 for both.
        CRecordView(card->GetRecord()).SetWord(4 + k, uint32_t(10 * k - 20));
    }
    EXPECT_EQ(card->GetStrengthAgainst(0), -20);
    EXPECT_EQ(card->GetStrengthAgainst(7), 50);
    EXPECT_EQ(card->GetStrengthAgainst(8), 0);
    EXPECT_EQ(card->GetStrengthAgainst(-1), 0);

    CEventSaveData* flags = GetEventSaveDataTable()->GetEventSaveData();
    CRecordView(flags->GetRecord()).SetWord(12, 0);
    EXPECT_FALSE(flags->IsFlagSet(12));
    // 0x100 has an empty low byte, so the flag must be judged on more than that byte.
    CRecordView(flags->GetRecord()).SetWord(12, 0x100);
    EXPECT_TRUE(flags->IsFlagSet(12));
    // Flags and counters keep to their own words: the first counter is no flag 200, and an index
    // past either range neither reads nor writes a neighbour.
    flags->SetCounter(0, 7);
    EXPECT_EQ(CRecordView(flags->GetRecord()).SignedWord(200), 7);
    EXPECT_FALSE(flags->IsFlagSet(200));
    EXPECT_EQ(flags->GetFlag(-1), 0);
    // Flags take words 0 to 199 and counters words 200 to 249. Without a bound check these three
    // calls would write words 200, 250 and 199.
    flags->SetFlag(200, 1);
    flags->SetCounter(50, 9);
    flags->SetCounter(-1, 9);
    EXPECT_EQ(flags->GetCounter(0), 7);
    EXPECT_EQ(flags->GetCounter(50), 0);
    EXPECT_EQ(CRecordView(flags->GetRecord()).SignedWord(199), flags->GetFlag(199));
    EXPECT_EQ(CRecordView(flags->GetRecord()).SignedWord(250), 0);

    // An entity made outside a table has no record behind it, which is what IsBound reports.
    CPerson unbound;
    EXPECT_FALSE(unbound.IsBound());
    EXPECT_TRUE(GetPerson(0)->IsBound());
}
