/*
 * Checks the person records: how setters limit what they store, how relations, offices and
 * locations are resolved through other tables, and how abilities, death years and duty ratings are
 * worked out. A person is reached by index and reads and writes a packed record, so many tests set
 * raw bits of ranks, items or the game block and then ask the person for the result. The tests
 * share one world, which is built again before each of them. The last test changes the items in
 * several ways, one after another, and compares what each person is said to hold with a plain scan
 * of the item table.
 */
#include "world/person.h"

#include <functional>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "world/game_data.h"
#include "world/record_bits.h"
#include "world/reference_tables.h"
#include "world/tests/scripted_player_port.h"
#include "world/tests/world_fixture.h"
#include "world/world_links.h"

namespace {

class PersonTest : public ::testing::Test {
protected:
    void SetUp() override { BuildSmallWorld(); }
    static CPerson* P(int id) { return GetPerson(id); }
};

// One setter call: value is what goes in, stored is what the getter must give back afterwards. The
// field name only labels a failure.
struct SetterCase {
    const char* field;
    std::function<void(CPerson*, int)> set;
    std::function<int(const CPerson*)> get;
    int value, stored;
};

TEST_F(PersonTest, SettersClampToTheirFields)
{
    // Values out of range are moved to the nearest limit, not refused. Where -1 means none, as for
    // district, facility, location and rank, it is stored as it is, while other negative values go
    // to 0: location -1 stays -1 but -7 becomes 0. A base ability has a lower limit of 1, so 0 is
    // stored as 1.
    const SetterCase cases[] = {
        {"face", [](CPerson* p, int v) { p->SetFaceId(v); }, [](const CPerson* p) { return p->GetFaceId(); }, 2500,
         1999},
        {"face", [](CPerson* p, int v) { p->SetFaceId(v); }, [](const CPerson* p) { return p->GetFaceId(); }, -4, 0},
        {"leadership", [](CPerson* p, int v) { p->SetBaseLeadership(v); },
         [](const CPerson* p) { return p->GetBaseLeadership(); }, 0, 1},
        {"leadership", [](CPerson* p, int v) { p->SetBaseLeadership(v); },
         [](const CPerson* p) { return p->GetBaseLeadership(); }, 130, 100},
        {"politics", [](CPerson* p, int v) { p->SetBasePolitics(v); },
         [](const CPerson* p) { return p->GetBasePolitics(); }, 55, 55},
        {"troop type", [](CPerson* p, int v) { p->SetHeikaIndex(v); },
         [](const CPerson* p) { return p->GetHeikaIndex(); }, 9, 4},
        {"tactic", [](CPerson* p, int v) { p->SetTacticsIndex(v); },
         [](const CPerson* p) { return p->GetTacticsIndex(); }, 100, 68},
        {"bravery", [](CPerson* p, int v) { p->SetBravery(v); }, [](const CPerson* p) { return p->GetBravery(); }, 7,
         3},
        {"speech", [](CPerson* p, int v) { p->SetSpeechStyle(v); },
         [](const CPerson* p) { return p->GetSpeechStyle(); }, 40, 16},
        {"voice", [](CPerson* p, int v) { p->SetVoiceType(v); }, [](const CPerson* p) { return p->GetVoiceType(); }, 99,
         44},
        {"duty", [](CPerson* p, int v) { p->SetSenseOfDuty(v); }, [](const CPerson* p) { return p->GetSenseOfDuty(); },
         6, 4},
        {"loyalty", [](CPerson* p, int v) { p->SetLoyalty(v); }, [](const CPerson* p) { return p->GetLoyaltyField(); },
         300, 255},
        {"salary", [](CPerson* p, int v) { p->SetSalary(v); }, [](const CPerson* p) { return p->GetSalaryField(); },
         9000, 5000},
        {"join year", [](CPerson* p, int v) { p->SetJoinYear(v); }, [](const CPerson* p) { return p->GetJoinYear(); },
         400, 350},
        {"district", [](CPerson* p, int v) { p->SetDistrictIndex(v); },
         [](const CPerson* p) { return p->GetDistrictIndex(); }, -1, -1},
        {"district", [](CPerson* p, int v) { p->SetDistrictIndex(v); },
         [](const CPerson* p) { return p->GetDistrictIndex(); }, 77, 39},
        {"facility", [](CPerson* p, int v) { p->SetWorkHouseIndex(v); },
         [](const CPerson* p) { return p->GetWorkHouseIndex(); }, 600, 479},
        {"facility", [](CPerson* p, int v) { p->SetWorkHouseIndex(v); },
         [](const CPerson* p) { return p->GetWorkHouseIndex(); }, -1, -1},
        {"refused", [](CPerson* p, int v) { p->SetRefusedForce(v); },
         [](const CPerson* p) { return p->GetRefusedForce(); }, -9, 0},
        {"health", [](CPerson* p, int v) { p->SetHealth(v); }, [](const CPerson* p) { return p->GetHealth(); }, 5, 2},
        {"grade", [](CPerson* p, int v) { p->SetGrade(v); }, [](const CPerson* p) { return p->GetGrade(); }, 4, 3},
        {"stamp", [](CPerson* p, int v) { p->SetStatusStamp(v); }, [](const CPerson* p) { return p->GetStatusStamp(); },
         40000, 32767},
        {"stamp", [](CPerson* p, int v) { p->SetStatusStamp(v); }, [](const CPerson* p) { return p->GetStatusStamp(); },
         -3, 0},
        {"location", [](CPerson* p, int v) { p->SetLocation(v); }, [](const CPerson* p) { return p->GetLocation(); },
         3000, 2304},
        {"location", [](CPerson* p, int v) { p->SetLocation(v); }, [](const CPerson* p) { return p->GetLocation(); },
         -1, -1},
        {"location", [](CPerson* p, int v) { p->SetLocation(v); }, [](const CPerson* p) { return p->GetLocation(); },
         -7, 0},
        {"rank", [](CPerson* p, int v) { p->SetRank(v, true); }, [](const CPerson* p) { return p->GetRankIndex(); },
         120, 81},
        {"rank", [](CPerson* p, int v) { p->SetRank(v, true); }, [](const CPerson* p) { return p->GetRankIndex(); }, -1,
         -1},
        {"father", [](CPerson* p, int v) { p->SetFatherId(v); }, [](const CPerson* p) { return p->GetFatherId(); },
         5000, 1499},
    };
    for (const SetterCase& c : cases) {
        CPerson* person = P(2);
        // Read again for each case, as the cases run on the same person and their changes add up.
        // Word 0 holds the id, which a setter with a wrong word or mask could damage.
        const uint32_t word0 = CRecordView(person->GetRecord()).Word(0);
        c.set(person, c.value);
        EXPECT_EQ(c.get(person), c.stored) << c.field << " " << c.value;
        EXPECT_EQ(CRecordView(person->GetRecord()).Word(0), word0) << c.field; // id untouched
    }
}

// A name longer than its field is cut before a two-byte character that would not fit whole, so
// the field never ends in half a character.
TEST_F(PersonTest, TextFieldsCutLongNamesBetweenCharacters)
{
    struct CutCase {
        const char* text;
        const char* stored;
    };
    // The names are given as bytes, so the result does not hang on the encoding of the source. For
    // the third case the field has four bytes: one for the letter and two for the first character
    // leave one, too few for the second character, so three bytes are stored. A lone lead byte is
    // dropped even where there is room for it.
    const CutCase cases[] = {
        {"\x96\xBC\x8E\x9A", "\x96\xBC\x8E\x9A"},         // two characters fit the four bytes
        {"\x96\xBC\x8E\x9A\x82\xA0", "\x96\xBC\x8E\x9A"}, // the third is left out whole
        {"a\x96\xBC\x8E\x9A", "a\x96\xBC"},               // not half of the second
        {"abc\x96\xBC", "abc"},
        {"ab\x96", "ab"}, // a lead byte without its trail
        {"abcdef", "abcd"},
    };
    for (const CutCase& c : cases) {
        P(0)->SetGivenName(c.text);
        EXPECT_STREQ(P(0)->GetGivenName(), c.stored) << c.text;
        P(0)->SetSurname(c.text);
        EXPECT_STREQ(P(0)->GetSurname(), c.stored) << c.text;
    }
    // The reading's 25 bytes: 24 and the terminator.
    const std::string kana(30, '\xB1');
    P(0)->SetNameReading(kana.c_str());
    EXPECT_EQ(std::string(P(0)->GetNameReading()), kana.substr(0, 24));
}

// The editor's text boxes write the name fields in place: each buffer is the field its getter
// reads, of the length its setter keeps; a whole-record copy carries every field over.
TEST_F(PersonTest, NameFieldBuffersAreTheFieldsAndRecordCopiesAreWhole)
{
    using Field = CPerson::NameField;
    // Ties a field of the enumeration to its getter, held as a pointer to member so that one loop
    // can serve the five fields, and to the number of bytes the setter keeps without the
    // terminator.
    struct FieldCase {
        Field field;
        const char* (CPerson::*get)() const;
        int length;
    };
    const FieldCase cases[] = {
        {Field::Given, &CPerson::GetGivenName, 4},
        {Field::Surname, &CPerson::GetSurname, 4},
        {Field::Reading, &CPerson::GetNameReading, 24},
        {Field::Courtesy, &CPerson::GetCourtesyName, 4},
        {Field::CourtesyReading, &CPerson::GetCourtesyNameReading, 12},
    };
    for (const FieldCase& c : cases) {
        // Compares the two addresses, not the texts: equal text in a separate buffer would fail,
        // because the editor has to write into the record itself.
        EXPECT_EQ(P(0)->GetNameFieldBuffer(c.field), (P(0)->*c.get)()) << int(c.field);
        EXPECT_EQ(CPerson::GetNameFieldLength(c.field), c.length) << int(c.field);
    }
    // A person made without a record has no field to point to, so the buffer is null and callers
    // have to check for it.
    EXPECT_EQ(CPerson().GetNameFieldBuffer(Field::Given), nullptr);

    P(0)->SetSurname("ab");
    P(0)->SetBaseLeadership(77);
    P(0)->SetSkill(1, 5);
    // Copies the bytes as they are, so afterwards person 1 carries the id of person 0 and lookups
    // that go by id take him for person 0.
    P(1)->CopyRecordFrom(*P(0));
    EXPECT_STREQ(P(1)->GetSurname(), "ab");
    EXPECT_EQ(P(1)->GetBaseLeadership(), 77);
    EXPECT_TRUE(P(1)->HasOwnSkill(5));
    EXPECT_EQ(P(1)->GetId(), P(0)->GetId()) << "the id travels with the record";
    uint8_t bytes[kPersonRecordBytes] = {};
    P(0)->CopyRecordTo(bytes);
    // Source and target are the same record here; the copy must cope with the overlap. The bytes
    // taken just before then serve as the source for person 2.
    P(0)->CopyRecordFrom(*P(0)); // onto itself: unchanged
    P(2)->CopyRecordFrom(bytes);
    EXPECT_STREQ(P(2)->GetSurname(), "ab");
    // The buffer still holds the record of person 0 from the copy above. The surname starts at
    // byte 9, so finding it there shows that the unbound person wrote nothing over it.
    CPerson().CopyRecordTo(bytes); // unbound: nothing happens
    EXPECT_STREQ(reinterpret_cast<const char*>(bytes + 9), "ab");
}

TEST_F(PersonTest, SettersLeaveNeighbouringBitsAlone)
{
    // Fields are packed into shared words. The neighbours are read before the write and again
    // after it, so a mask that is too wide or a shift that is off shows as a changed value.
    CPerson* person = P(3);
    const int district = person->GetDistrictIndex();
    const int joined = person->GetJoinYear();
    person->SetLocation(1555);
    EXPECT_EQ(person->GetDistrictIndex(), district);
    EXPECT_EQ(person->GetJoinYear(), joined);
    const int health = person->GetHealth();
    person->SetRefusedForce(12);
    EXPECT_EQ(person->GetHealth(), health);
    EXPECT_EQ(person->GetRefusedForce(), 12);
}

TEST_F(PersonTest, LocationsResolveToCities)
{
    CPerson* person = P(2);
    // One number covers several kinds of place: action units start at 256 and armies at 2048, so
    // unit 0 is stored as 256 and army 3 as 2051. The stored number never names the city directly
    // here; it is looked up through the unit's city or the army's home city each time.
    person->SetLocationActionUnit(0);
    EXPECT_EQ(person->GetLocation(), 256);
    GetActionUnit(0)->SetCity(12);
    EXPECT_EQ(person->GetCityIndex(), 12);
    // The person's own record does not change here: a unit without a city leaves him without one
    // as well.
    GetActionUnit(0)->SetCity(-1);
    EXPECT_EQ(person->GetCityIndex(), -1);
    person->SetLocationArmy(3);
    EXPECT_EQ(person->GetLocation(), 2051);
    GetGunzei(3)->SetHomeCity(4);
    EXPECT_EQ(person->GetCityIndex(), 4);
    EXPECT_EQ(person->GetArmy(), GetGunzei(3));
    // Stored as the upper limit of 2304, which resolves to no city.
    person->SetLocation(3000);
    EXPECT_EQ(person->GetCityIndex(), -1);
    // 256 - 257 = -1, so this unit index lands exactly on the value for no location.
    person->SetLocationActionUnit(-257);
    EXPECT_EQ(person->GetLocation(), -1);
    EXPECT_EQ(person->GetCityIndex(), -1);
}

TEST_F(PersonTest, ValidityAndTheSpecialOfficers)
{
    EXPECT_TRUE(P(0)->IsValid());
    EXPECT_FALSE(P(500)->IsValid()); // no name
    // A name is enough for most of the persons used here but not for 1155, who also has to be
    // unlocked. The port takes effect by existing, without being handed to the person.
    P(1155)->SetSurname("特");
    EXPECT_FALSE(P(1155)->IsValid());
    CScriptedProgressPort progress;
    progress.unlocked = {1155};
    EXPECT_TRUE(P(1155)->IsValid());
}

TEST_F(PersonTest, CompatibilityGapIsTheDistanceOnTheCircle)
{
    // The values lie on a circle of 150, and the gap is the shorter way round: for 10 and 100 the
    // ways are 90 and 150 - 90 = 60, so 60. The largest possible gap is 75, and 76 apart already
    // counts as 74.
    const int cases[][3] = {{0, 149, 1}, {0, 75, 75}, {10, 100, 60}, {149, 0, 1}, {40, 40, 0}, {0, 76, 74}};
    for (const auto& c : cases) {
        EXPECT_EQ(GetCompatibilityGap(c[0], c[1]), c[2]) << c[0] << "," << c[1];
    }
}

TEST_F(PersonTest, SkillsClampTheirNumberAndCountHeldItems)
{
    CPerson* person = P(2);
    // The first argument switches the skill on or off, the second is its number. Numbers are
    // limited to 0 to 19, so asking for 25 asks for 19 and asking for -3 asks for 0. That is why
    // the answer for -3 changes once skill 0 is set.
    person->SetSkill(1, 19);
    EXPECT_TRUE(person->HasSkill(25));
    EXPECT_FALSE(person->HasSkill(-3));
    person->SetSkill(1, 0);
    EXPECT_TRUE(person->HasSkill(-3));
    EXPECT_FALSE(person->HasSkill(7));
    CItem* item = GetItem(5);
    // Writes skill 7 into the item record. The person does not have the skill himself, so the
    // answer turns true only through the item he holds.
    CRecordView(item->GetRecord()).SetBits(8, 21, 9, 7);
    item->SetHolder(2);
    EXPECT_TRUE(person->HasSkill(7));
}

TEST_F(PersonTest, Relations)
{
    EXPECT_TRUE(P(1)->IsChildOf(0));
    EXPECT_TRUE(P(0)->IsParentOrChildOf(1));
    EXPECT_TRUE(P(1)->IsParentOrChildOf(0));
    // -1 stands for nobody in the relation fields. It must not match itself, or persons without a
    // known father or spouse would all be related.
    EXPECT_FALSE(P(1)->IsChildOf(-1));
    EXPECT_TRUE(P(3)->IsSwornBrotherOf(2));
    EXPECT_FALSE(P(3)->IsSwornBrotherOf(0));
    EXPECT_FALSE(P(3)->IsSiblingOf(4));  // both fathers are none
    EXPECT_FALSE(P(0)->LikesPerson(-1)); // empty liked slots hold -1
    P(0)->SetLikedId(2, 30);
    EXPECT_TRUE(P(0)->LikesPerson(30));
    P(0)->SetSpouseId(0, 31);
    EXPECT_TRUE(P(0)->IsSpouseOf(31));
    EXPECT_FALSE(P(0)->IsSpouseOf(-1));
    EXPECT_TRUE(P(2)->IsSameForceAs(3));
    EXPECT_FALSE(P(2)->IsSameForceAs(10));
    // Person 1 is a child of person 0 but does not count, as he has already appeared. Person 40
    // has not, and the link through the mother is enough.
    EXPECT_TRUE(P(0)->HasUnappearedChild() == false);
    P(40)->SetMotherId(0);
    EXPECT_TRUE(P(0)->HasUnappearedChild());
}

TEST_F(PersonTest, OfficeAndForce)
{
    // The fixture gives the first persons of force 0 different offices: 0 rules, 1 commands a
    // district, 2 governs a city and 3 has none of these. Person 30 belongs to no force, and 10 to
    // another one.
    EXPECT_EQ(P(2)->GetForceIndex(), 0);
    EXPECT_EQ(P(30)->GetForceIndex(), -1);
    EXPECT_TRUE(P(0)->IsRuler());
    EXPECT_FALSE(P(2)->IsRuler());
    EXPECT_TRUE(P(1)->IsDistrictCommander());
    EXPECT_TRUE(P(2)->IsCityGovernor());
    EXPECT_FALSE(P(3)->IsCityGovernor());
    EXPECT_TRUE(P(3)->IsPlayerForceMember());
    EXPECT_FALSE(P(10)->IsPlayerDistrictMember());
    EXPECT_EQ(std::string(P(0)->GetFullName()), std::string("蒼") + "一");
}

TEST_F(PersonTest, GrowthClampsAndReturnsTheStoredValue)
{
    CPerson* person = P(2);
    // Growth adds up between 0 and 120, and the return value is the new total, not the amount
    // added: 10 + 200 stops at 120, and taking off 500 stops at 0.
    EXPECT_EQ(person->AddLeadershipGrowth(10), 10);
    EXPECT_EQ(person->AddLeadershipGrowth(200), 120);
    EXPECT_EQ(person->AddLeadershipGrowth(-500), 0);
    EXPECT_EQ(person->AddPoliticsGrowth(5), 5);
}

TEST_F(PersonTest, ClearNewOfficerOnlyTouchesTheEditorSlots)
{
    // Clearing a slot does not leave zeros: the officer gets usable starting values and becomes
    // his own blood kin. He counts as dead and has no location, which keeps an empty slot out of
    // play.
    CPerson* slot = P(1000);
    slot->SetId(1000);
    slot->SetSurname("新");
    slot->ClearNewOfficer();
    EXPECT_STREQ(slot->GetSurname(), "");
    EXPECT_EQ(slot->GetFaceId(), 1200);
    EXPECT_EQ(slot->GetStatus(), kStatusDead);
    EXPECT_EQ(slot->GetBaseLeadership(), 70);
    EXPECT_EQ(slot->GetSenseOfDuty(), 4);
    EXPECT_EQ(slot->GetBravery(), 3);
    EXPECT_EQ(slot->GetBirthYear(), 170);
    EXPECT_EQ(slot->GetDeathYearField(), 268);
    EXPECT_EQ(slot->GetBloodKinId(), 1000);
    EXPECT_EQ(slot->GetLocation(), -1);
    CPerson* special = P(1200);
    special->SetSurname("特");
    // The whole record is kept for comparison, because the call must leave a person outside the
    // slots alone down to the last byte.
    const std::vector<uint8_t> before(special->GetRecord(), special->GetRecord() + 264);
    special->ClearNewOfficer();
    EXPECT_TRUE(std::equal(before.begin(), before.end(), special->GetRecord()));
}

TEST_F(PersonTest, EffectiveAbilities)
{
    CPerson* person = P(3);
    // With health 1 the ability is halved and rounded down, 41 / 2 = 20, but never falls below 1,
    // as the base of 1 shows.
    person->SetBaseLeadership(41);
    person->SetHealth(1);
    EXPECT_EQ(person->GetLeadership(), 20);
    person->SetBaseLeadership(1);
    EXPECT_EQ(person->GetLeadership(), 1);
    // Back to full health, so that the bonuses below are added to an unhalved 60.
    person->SetHealth(0);
    person->SetBaseLeadership(60);
    CRecordView rank(GetRank(5)->GetRecord());
    // Word 1 marks the rank as valid; then come its target, 1, and its bonus, 4. Leadership
    // becomes 60 + 4 = 64.
    rank.SetWord(1, 1);
    rank.SetBits(7, 16, 3, 1);
    rank.SetBits(7, 19, 5, 4);
    person->SetRankField(5);
    EXPECT_EQ(person->GetLeadership(), 64);
    EXPECT_EQ(person->GetIntelligence(), person->GetBaseIntelligence()); // target 1: leadership and war only
    CRecordView item(GetItem(9)->GetRecord());
    // The item must be valid as well. It has kind 0 for leadership and a bonus of 7, and it adds
    // to the rank's bonus instead of replacing it: 64 + 7 = 71.
    item.SetWord(1, 1);
    item.SetBits(8, 6, 4, 0);
    item.SetBits(8, 10, 11, 7);
    GetItem(9)->SetHolder(3);
    EXPECT_EQ(person->GetLeadership(), 71);
    // The abilities are numbered 0 to 3. A number past them reads as 0 and cannot grow.
    EXPECT_EQ(person->GetAbility(4), 0);
    EXPECT_FALSE(person->CanGrowAbility(4));
}

TEST_F(PersonTest, CommandTroops)
{
    CPerson* person = P(2);
    person->SetBaseLeadership(99);
    EXPECT_EQ(person->GetMaxCommandTroops(), 14'500);
    // The active plan doubles the limit, 2 x 14'500 = 29'000. With the last argument true it rises
    // further, to 30'000.
    GetForce(0)->SetActiveHisaku(3, 5, false);
    EXPECT_EQ(person->GetMaxCommandTroops(), 29'000);
    GetForce(0)->SetActiveHisaku(3, 5, true);
    EXPECT_EQ(person->GetMaxCommandTroops(), 30'000);
    // -1 and not 0 for a person without a force, so callers must not use the result as a number of
    // troops unchecked.
    EXPECT_EQ(P(30)->GetMaxCommandTroops(), -1);
}

TEST_F(PersonTest, DeathYearAgeAndStatusCategory)
{
    CPerson* person = P(3);
    EXPECT_EQ(person->GetDeathYear(), 240);
    // With this cause of death, grade 2 adds 8 years to the 240 in the record.
    person->SetCauseOfDeath(1);
    person->SetGrade(2);
    EXPECT_EQ(person->GetDeathYear(), 248);
    // The lifespan setting lies in three bits of the game block from bit 19. Setting 1 gives 20
    // years more than the 248 above, and setting 2 gives 350.
    GetGameData()->Game().SetBits(0, 19, 3, 1);
    EXPECT_EQ(person->GetDeathYear(), 268);
    GetGameData()->Game().SetBits(0, 19, 3, 2);
    EXPECT_EQ(person->GetDeathYear(), 350);
    // The year of birth counts as age 1, hence the added 1. Someone who has not appeared yet has
    // no age and gives -1.
    EXPECT_EQ(person->GetAge(), 190 - person->GetBirthYear() + 1);
    EXPECT_EQ(P(40)->GetAge(), -1);
    // Office decides first: persons 0, 1 and 2 get the categories of ruler, commander and governor
    // although they serve a force just as 3 does. For the persons after them the status field
    // decides, which is why changing it alone moves person 30 from 5 to 6 and then 8.
    EXPECT_EQ(P(0)->GetStatusCategory(), 0);
    EXPECT_EQ(P(1)->GetStatusCategory(), 1);
    EXPECT_EQ(P(2)->GetStatusCategory(), 2);
    EXPECT_EQ(P(3)->GetStatusCategory(), 3);
    EXPECT_EQ(P(31)->GetStatusCategory(), 4);
    EXPECT_EQ(P(30)->GetStatusCategory(), 5);
    EXPECT_EQ(P(40)->GetStatusCategory(), 7);
    P(30)->SetStatusField(kStatusUndiscovered);
    EXPECT_EQ(P(30)->GetStatusCategory(), 6);
    P(30)->SetStatusField(kStatusDead);
    EXPECT_EQ(P(30)->GetStatusCategory(), 8);
}

TEST_F(PersonTest, DeathYearTakesTheLargestLifespanItemEvenWhenItShortens)
{
    CPerson* person = P(3); // death year field 240, lifespan setting 0
    // Turns an item into a lifespan item, kind 6, held by person 3. Items given earlier stay with
    // him, so the calls build on each other.
    auto give = [](int item, int amount, bool valid) {
        CRecordView r(GetItem(item)->GetRecord());
        r.SetWord(1, valid ? 1 : 0);
        r.SetBits(8, 6, 4, 6);
        // The bonus is a signed number in eleven bits, so -5 is cut to 2043 here and has to be
        // read back with its sign.
        r.SetBits(8, 10, 11, uint32_t(amount) & 0x7FF);
        GetItem(item)->SetHolder(3);
    };
    give(9, -5, true);
    EXPECT_EQ(person->GetDeathYear(), 235);
    give(10, 3, false); // an invalid item counts for nothing
    EXPECT_EQ(person->GetDeathYear(), 235);
    // The larger of -5 and -2 counts, not their sum: 240 - 2 = 238. The search must start from the
    // first item found and not from 0, or items that shorten life would have no effect.
    give(11, -2, true);
    EXPECT_EQ(person->GetDeathYear(), 238);
    give(12, 6, true);
    EXPECT_EQ(person->GetDeathYear(), 246);
}

// The duty ratings worked from the table of job ratings: every skill set against every
// set of jobs on offer.
TEST_F(PersonTest, DutyRatingsSubtractWhatEachOfferedJobWouldGive)
{
    // Four different bonuses, so that a mix-up between two skills changes the sums. Parameter 83
    // belongs to skill 2, 316 to skill 0, 317 to skill 1 and 320 to skill 4.
    SetParam(83, 7);
    SetParam(316, 11);
    SetParam(317, 13);
    SetParam(320, 17);
    CPerson* person = P(3);
    person->SetHealth(0);
    person->SetBaseLeadership(55);
    person->SetBaseWarPower(72);
    person->SetBaseIntelligence(81);
    person->SetBasePolitics(64);
    // Read through the effective getters after the base values are set, as the ratings are built
    // on these and not on the bare base values.
    const int l = person->GetLeadership(), w = person->GetWarPower();
    const int i = person->GetIntelligence(), p = person->GetPolitics();
    for (int skills = 0; skills < 16; ++skills) {
        // The fourth bit of the loop counter stands for skill 4, not 3; skill 3 plays no part in
        // these ratings.
        const bool s0 = skills & 1, s1 = skills & 2, s2 = skills & 4, s4 = skills & 8;
        person->SetSkill(s0, 0);
        person->SetSkill(s1, 1);
        person->SetSkill(s2, 2);
        person->SetSkill(s4, 4);
        const int commerce = s0 ? 11 : 0, farming = s1 ? 13 : 0, training = s4 ? 17 : 0, advice = s2 ? 7 : 0;
        for (int flags = 0; flags < 16; ++flags) {
            const bool f1 = flags & 1, f2 = flags & 2, f3 = flags & 4, f4 = flags & 8;
            // Four times what the person would bring to this job, less what each offered job would
            // get from him. Politics and advice come off once even if commerce and farming are
            // both offered. With abilities of 55, 72, 81 and 64, no skills and only the first flag
            // set, this is 4 x 81 - 64 = 260.
            const int intel = 4 * i - (f1 ? commerce : 0) - (f2 ? farming : 0) - (f3 ? l + training : 0) -
                              (f4 ? w : 0) - (f1 || f2 ? p + advice : 0);
            // The square is divided before the multiplication by 4, and the order matters: 64 x 64
            // / 100 gives 40 and so 160, while 4 x 4096 / 100 would give 163. The flags also stand
            // for other jobs than above, the first for farming and the second for training.
            const int trade = 4 * (p * p / 100 + commerce + advice) - (f1 ? farming : 0) - (f2 ? l + training : 0) -
                              (f3 ? i : 0) - (f4 ? w : 0);
            const int drill = 4 * (l * l / 100 + training) - (f1 ? commerce : 0) - (f2 ? farming : 0) - (f3 ? i : 0) -
                              (f4 ? w : 0) - (f1 || f2 ? p : 0);
            const int farm = 4 * (p * p / 100 + farming + advice) - (f1 ? commerce : 0) - (f2 ? l : 0) - (f3 ? i : 0) -
                             (f4 ? w + training : 0);
            SCOPED_TRACE(testing::Message() << "skills " << skills << " flags " << flags);
            EXPECT_EQ(person->RateIntelligenceDuty(f1, f2, f3, f4), intel);
            EXPECT_EQ(person->RateCommerceDuty(f1, f2, f3, f4), trade);
            EXPECT_EQ(person->RateTrainingDuty(f1, f2, f3, f4), drill);
            EXPECT_EQ(person->RateFarmingDuty(f1, f2, f3, f4), farm);
        }
        // The yield has the skill bonus for commerce but not the one for advice, unlike the rating
        // above.
        EXPECT_EQ(person->EstimateCommerceYield(), p * p / 100 + commerce);
    }
    EXPECT_EQ(person->RateWarDuty(), 4 * w - l - i - p);
    EXPECT_EQ(person->RateWarDutyOver(true), 4 * w - i);
    EXPECT_EQ(person->RateIntelligenceDutyOver(true), 4 * i - w);
}

TEST_F(PersonTest, SalaryOfTheRulerIsNothing)
{
    int amount = -1;
    // The amount is written even when the call returns false, so the -1 is gone and a caller
    // adding it up gets 0.
    EXPECT_FALSE(P(0)->GetSalary(&amount));
    EXPECT_EQ(amount, 0);
    EXPECT_TRUE(P(2)->GetSalary(&amount));
    EXPECT_EQ(amount, 102);
    EXPECT_FALSE(P(30)->GetSalary(&amount));
}

TEST_F(PersonTest, SetupUnitWritesTheUnitOfTheSameIndex)
{
    // Takes a unit type and a number of troops, limits them to 4 and 30'000, and fills the unit
    // whose index is the person's. The wounded are set to 0, and the index is returned.
    EXPECT_EQ(P(11)->SetupUnit(9, 40'000), 11);
    EXPECT_EQ(GetButai(11)->GetUnitType(), 4);
    EXPECT_EQ(GetButai(11)->GetTroops(), 30'000);
    EXPECT_EQ(GetButai(11)->GetWounded(), 0);
}

TEST_F(PersonTest, NotablePersons)
{
    EXPECT_TRUE(P(0)->IsNotable()); // ability 90
    EXPECT_FALSE(P(2)->IsNotable());
    // A low leadership leaves the listed id as the reason he is notable.
    P(12)->SetBaseLeadership(30);
    P(12)->SetId(12);
    EXPECT_TRUE(P(12)->IsNotable()); // listed id
}

} // namespace

namespace {

// The items a person holds come from an index: after every kind of change to the item records
// its answers are those of a scan of all 300 items.
TEST(ItemHolderIndexTest, AnswersAsAScanOfEveryItemAfterEveryKindOfChange)
{
    BuildSmallWorld();
    // A fixed start value makes each run draw the same numbers, so a failure can be repeated.
    uint32_t state = 12345;
    const auto next = [&state](int n) {
        state = state * 1664525u + 1013904223u;
        // Drops the low eight bits, which repeat after short periods in a generator of this kind,
        // and gives a number from 0 to n - 1.
        return int((state >> 8) % uint32_t(n));
    };
    // The reference answer, found without the index. The first match is taken whatever its sign,
    // so a single item of -4 gives -4, while 0 means that no item matches.
    const auto scanBonus = [](int id, int kind) {
        bool found = false;
        int best = 0;
        for (int i = 0; i < kItemCount; ++i) {
            const CItem* item = GetItem(i);
            if (item->GetHolderId() == id && item->GetAbilityKind() == kind &&
                (!found || item->GetBonusValue() > best)) {
                best = item->GetBonusValue();
                found = true;
            }
        }
        return best;
    };
    const auto scanSkill = [](int id, int skill) {
        for (int i = 0; i < kItemCount; ++i) {
            if (GetItem(i)->GetHolderId() == id && GetItem(i)->GetSkill() == skill) {
                return true;
            }
        }
        return false;
    };
    // Gives each item new values. Bonuses run from -10 to 29, about a third of the items have no
    // skill and about a quarter no holder. Kind 4 is dealt too, though only kinds 0 to 3 are
    // compared, so such items must not leak into another kind.
    const auto deal = [&](int holders) {
        for (int i = 0; i < kItemCount; ++i) {
            CItem* item = GetItem(i);
            item->SetAbilityKind(next(5));
            item->SetBonusValue(next(40) - 10);
            item->SetSkill(next(3) == 0 ? -1 : next(20));
            item->SetHolder(next(4) == 0 ? -1 : next(holders));
        }
    };
    // The changes run in this order, each on the world the one before has left. Clearing comes
    // last, as it leaves little to compare afterwards.
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"holders set one by one", [&] { deal(60); }},
        {"items moved to other persons",
         [&] {
             for (int n = 0; n < 100; ++n) {
                 GetItem(next(kItemCount))->SetHolder(next(60));
             }
         }},
        {"the item block loaded whole",
         [&] {
             // Writes the holder, the low twelve bits of word 10, past SetHolder, so the index
             // hears nothing of it. RebuildWorldLinks has to follow before a person is asked.
             std::span<uint8_t> block = GetGameData()->CItemElement::Block();
             for (int i = 0; i < kItemCount; ++i) {
                 CRecordView(block.data() + size_t(i) * CItemElement::kRecordBytes)
                     .SetBits(10, 0, 12, uint32_t(next(60)));
             }
             RebuildWorldLinks();
         }},
        {"a world read from a save",
         [&] {
             // Saved first and dealt again afterwards, so the index describes other holders when
             // the load begins and has to be rebuilt by it.
             const std::vector<uint8_t> saved = GetGameData()->WriteSaveBuffer();
             deal(60);
             ASSERT_TRUE(GetGameData()->ReadSaveBuffer(saved));
         }},
        {"the world cleared", [] { GetGameData()->ClearAllRecords(); }},
    };
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        change();
        // Holders are drawn from 0 to 59, so the last four persons also check that someone without
        // items is given none.
        for (int id = 0; id < 64; ++id) {
            const CPerson* p = GetPerson(id);
            uint32_t mask = 0;
            for (int skill = 0; skill < 20; ++skill) {
                // A person's own skills take one word each from word 19 on. The scan goes by the
                // id in the record, not by the loop number, since items name their holder by id.
                const bool has = CRecordView(p->GetRecord()).Word(19 + skill) != 0 || scanSkill(p->GetId(), skill);
                ASSERT_EQ(p->HasSkill(skill), has) << "person " << id << " skill " << skill;
                mask |= has ? 1u << skill : 0u;
            }
            // The mask has one bit for each skill number and must agree with the single questions
            // above, items included.
            ASSERT_EQ(p->GetSkillMask(), mask) << "person " << id;
            for (int kind = 0; kind < 4; ++kind) {
                ASSERT_EQ(p->GetBestItemBonus(kind), scanBonus(p->GetId(), kind))
                    << "person " << id << " kind " << kind;
            }
        }
    }
}

} // namespace
