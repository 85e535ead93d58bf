/*
 * Checks the battle setup record and its unit entries: where each field is stored, what a reset
 * leaves, how long names are cut, and how a card fills an entry. Layout checks write through the
 * setters and read the raw bytes, so a setter and getter that agree on a wrong offset would still
 * fail. The card test works on the shared card table and on officer 7, and puts both back before
 * it ends.
 */
#include "battle/sim/battle_setup.h"

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "host/bytes.h"
#include "world/online_tables.h"
#include "world/person.h"

TEST(BattleSetupTest, FieldsSitAtTheirStoredOffsets)
{
    BattleSetup s;
    s.SetStamp(kBattleSetupStamp);
    s.SetSecretPlan(1, 7);
    s.SetCommander(0, 321);
    s.SetTechnologyLevel(1, 21, 5);
    s.SetReserveTroops(1, 4000);
    s.SetMapId(12);
    s.SetMode(5);
    s.SetSeed(0xBEEF);
    s.SetGameWordLow(0x1234);
    s.Entry(119).SetTroops(777);
    s.SetGateDurability(2, 300);
    s.SetOtherDurability(900);
    const uint8_t* b = s.Bytes();
    EXPECT_EQ(host::ReadLE32(b + 0), 0x20120121u);
    EXPECT_EQ(host::ReadLE32(b + 8), 7u);
    EXPECT_EQ(host::ReadLE32(b + 12), 321u);
    // Each side has 22 technology levels of 4 bytes, so side 1's last one lies at 20 + 4 * 43 =
    // 192, just before the reserve troops at 196 and 200.
    EXPECT_EQ(host::ReadLE32(b + 20 + 4 * (22 + 21)), 5u);
    EXPECT_EQ(host::ReadLE32(b + 200), 4000u);
    EXPECT_EQ(host::ReadLE32(b + 204), 12u);
    EXPECT_EQ(host::ReadLE32(b + 208), 5u);
    // The seed and the game word are 16 bits each and share the four bytes from 212.
    EXPECT_EQ(host::ReadLE16(b + 212), 0xBEEFu);
    EXPECT_EQ(host::ReadLE16(b + 214), 0x1234u);
    // Entries are 168 bytes long and start at 216. The 120 of them end at 20376, where the army
    // names begin; twenty names of 20 bytes then lead to the gates at 20776.
    EXPECT_EQ(host::ReadLE32(b + 216 + 168 * 119 + 60), 777u);
    EXPECT_EQ(host::ReadLE32(b + 20776 + 8), 300u);
    EXPECT_EQ(host::ReadLE32(b + 20788), 900u);
    // Index 120 is one past the last entry and must give an unbound entry, not a view onto the
    // army names.
    EXPECT_FALSE(s.Entry(120).IsBound());
}

TEST(BattleSetupTest, ResetFreesEveryEntryAndTheIdsBecomeNone)
{
    BattleSetup s;
    // Filling the record with a nonzero pattern shows up any field that the reset forgets to
    // write.
    std::memset(s.Bytes(), 0x5A, BattleSetup::kBytes);
    ResetBattleSetup(&s);
    for (int n = 0; n < kBattleEntryCount; ++n) {
        // Empty has to be -1, because 0 is a valid person number.
        ASSERT_EQ(s.Entry(n).GetLeaderId(), -1) << n;
        ASSERT_FALSE(s.Entry(n).IsInUse());
        ASSERT_EQ(s.Entry(n).GetTroops(), 0);
    }
    EXPECT_EQ(s.GetSecretPlan(0), -1);
    EXPECT_EQ(s.GetCommander(1), -1);
    EXPECT_EQ(s.GetReserveTroops(0), 0);
    EXPECT_STREQ(s.GetArmyName(19), "");
}

struct NameCase {
    const char* text;
    const char* stored;
};

// Names longer than their fields keep the terminator and never split a double-byte character.
TEST(BattleSetupTest, NamesKeepTheirTerminator)
{
    // An army name field has 20 bytes, 19 for text and one for the terminator, so the 26 letters
    // stop at s, the nineteenth.
    constexpr NameCase kArmyNames[] = {
        {"味方", "味方"},
        {"一二三四五六七八九十", "一二三四五六七八九"}, // 20 bytes: 18 stored, a 19th byte would split
        {"abcdefghijklmnopqrstuvwxyz", "abcdefghijklmnopqrs"},
    };
    BattleSetup s;
    for (const NameCase& c : kArmyNames) {
        s.SetArmyName(3, c.text);
        EXPECT_STREQ(s.GetArmyName(3), c.stored);
        EXPECT_EQ(s.Bytes()[20376 + 20 * 3 + 19], 0);
    }
    BattleUnitEntry e = s.Entry(0);
    e.SetFamilyName("長谷川"); // 6 bytes into a 5-byte field
    EXPECT_STREQ(e.GetFamilyName(), "長谷");
    // Four letters fill the 5-byte field exactly, leaving its last byte, 13 + 4, for the
    // terminator.
    e.SetGivenName("abcd");
    EXPECT_STREQ(e.GetGivenName(), "abcd");
    EXPECT_EQ(e.Bytes()[13 + 4], 0);
    EXPECT_STREQ(GetUnitLeaderFullName(e), "長谷abcd");
}

TEST(BattleSetupTest, CardEntriesTakeTheCardsValuesRaisedByItsLevel)
{
    // Three card records of 79 bytes; the test uses the last, number 2, so a wrong record size or
    // index would read other bytes.
    std::vector<uint8_t> records(79 * 3, 0);
    uint8_t* card = records.data() + 79 * 2;
    std::memcpy(card + 8, "\x8A\x7E\x8C\xB4", 4); // a two-character family name
    std::memcpy(card + 13, "ab", 2);
    host::WriteLE16(card + 61, 4200); // troops
    card[64] = 70;
    card[65] = 80;
    card[66] = 60;
    card[67] = 2;  // bows
    card[68] = 11; // tactic
    card[69] = 3;
    // Unused skill slots hold -1. The record starts out zeroed, and a slot left at 0 would name
    // skill 0, which is checked as absent below.
    card[70] = uint8_t(-1);
    card[71] = 19;
    card[72] = 25; // out of range: ignored
    card[73] = uint8_t(-1);
    host::WriteLE16(card + 4, 7); // the card's officer
    CPerson* officer = GetPerson(7);
    ASSERT_NE(officer, nullptr);
    const int bravery = officer->GetBravery();
    // A known value to look for in the entry; the old one is put back further down.
    officer->SetBravery(3);
    ASSERT_TRUE(GetNetCardTable()->Load(records.data(), 3));
    BattleSetup s;
    BattleUnitEntry e = s.Entry(0);
    ASSERT_EQ(FillBattleUnitEntryFromCard(0, e, 2), 1);
    const int level = GetCardLevelForExp(0);
    EXPECT_EQ(e.GetLeaderId(), 2);
    EXPECT_STREQ(e.GetFamilyName(), "\x8A\x7E\x8C\xB4");
    EXPECT_STREQ(e.GetGivenName(), "ab");
    EXPECT_EQ(e.GetTroops(), 4200);
    // Level 1 adds nothing and each further level adds one, so a card at level 5 would have 74.
    EXPECT_EQ(e.GetLeadership(), 70 + level - 1);
    EXPECT_EQ(e.GetWar(), 80 + level - 1);
    EXPECT_EQ(e.GetUnitType(), 2);
    EXPECT_EQ(e.GetTacticIndex(), 11);
    EXPECT_EQ(e.HasSkill(3), 1);
    EXPECT_EQ(e.HasSkill(19), 1);
    EXPECT_EQ(e.HasSkill(0), 0);
    EXPECT_EQ(e.GetMorale(), 100);
    EXPECT_EQ(e.GetBravery(), 3) << "the officer's bravery, which a single combat needs";
    // The entry keeps the card's number; whoever asks for the person gets the card's officer in
    // every mode fought with cards, and the number itself elsewhere.
    const struct {
        int mode;
        int person;
    } modes[] = {{kBattleModeOnline1, 7},  {kBattleModeOnline2, 7}, {kBattleModeOnlineVsCpu, 7},
                 {kBattleModeCpuMatch, 7}, {kBattleModeArmy, 2},    {kBattleModeSample, 2}};
    for (const auto& m : modes) {
        EXPECT_EQ(GetEntryPersonId(e, m.mode), m.person) << "mode " << m.mode;
    }
    EXPECT_EQ(GetEntryPersonId(s.Entry(5), kBattleModeOnline1), -1) << "an empty entry is nobody";
    officer->SetBravery(bravery);
    // Three cards are loaded, so 3 is the first number out of range. A failed fill returns 0 and
    // leaves the entry without a leader.
    EXPECT_EQ(FillBattleUnitEntryFromCard(0, s.Entry(1), 3), 0); // past the loaded cards
    EXPECT_EQ(FillBattleUnitEntryFromCard(0, s.Entry(1), 1000), 0);
    EXPECT_EQ(s.Entry(1).GetLeaderId(), -1);
    // Empties the shared table before records goes out of scope, so that later tests do not find
    // these cards.
    GetNetCardTable()->Load(nullptr, 0);
}
