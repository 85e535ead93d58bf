/*
 * Checks the sorting of persons, cities, forces, items, ranks and generic 12-byte rows against a
 * small world built anew for each test. The id sorts rearrange a list in place by key numbers and
 * orders, where 0 is descending and 1 ascending. Some keys also read context set beforehand, such
 * as a reference technology, a reference force or a value given to a city, so those setters must
 * run before the sort. Several checks ask for a key's value directly, to show why an order comes
 * out as it does.
 */
#include "world/sort.h"

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "world/action_unit.h"
#include "world/game_data.h"
#include "world/record_bits.h"
#include "world/reference_tables.h"
#include "world/tests/world_fixture.h"

namespace {

class SortTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BuildSmallWorld();
        // The reference technology, reference force and city values are set through free functions
        // and live outside the fixture, so a test must not inherit them from the one before.
        ResetSortContext();
    }
};

TEST_F(SortTest, LeadershipDescendingAndAscending)
{
    // Base leadership: 0 = 90, 1 = 70, 2 = 60, 3 = 50, 10 = 85.
    std::vector<int> ids = {2, 10, 3, 0, 1};
    const int keys[] = {9};
    const int descending[] = {0};
    // The fifth argument is the number of keys, the sixth the reference person id (-1 for none),
    // and the last the key parameters.
    ASSERT_EQ(SortPersonIds(5, ids.data(), keys, descending, 1, -1, nullptr), 1);
    EXPECT_EQ(ids, (std::vector<int>{0, 10, 1, 2, 3}));
    const int ascending[] = {1};
    SortPersonIds(5, ids.data(), keys, ascending, 1, -1, nullptr);
    EXPECT_EQ(ids, (std::vector<int>{3, 2, 1, 10, 0}));
    SortPersonIds(5, ids.data(), keys, nullptr, 1, -1, nullptr); // no orders: descending
    EXPECT_EQ(ids, (std::vector<int>{0, 10, 1, 2, 3}));
}

TEST_F(SortTest, LaterKeysBreakTiesAndFullTiesKeepInputOrder)
{
    // Sex is 0 for all: the first key ties everywhere.
    std::vector<int> ids = {3, 1, 2, 0};
    const int keys[] = {2, 39}; // sex, then ruler first (descending)
    const int orders[] = {1, 0};
    // Person 0 is the ruler and moves to the front on the second key; 3, 1 and 2 tie on both keys
    // and keep the order they came in.
    SortPersonIds(4, ids.data(), keys, orders, 2, -1, nullptr);
    EXPECT_EQ(ids, (std::vector<int>{0, 3, 1, 2}));
    const int tieKeys[] = {2};
    // With a key count of 1 the second entry of orders is not used. The list goes in as the last
    // sort left it, and a full tie must leave it so.
    SortPersonIds(4, ids.data(), tieKeys, orders, 1, -1, nullptr);
    EXPECT_EQ(ids, (std::vector<int>{0, 3, 1, 2}));
}

TEST_F(SortTest, LoyaltyHasNoValueWithoutForce)
{
    std::vector<int> ids = {2, 30, 3};
    const int keys[] = {17};
    const int descending[] = {0};
    SortPersonIds(3, ids.data(), keys, descending, 1, -1, nullptr);
    // A person without a force ranks above those who have a loyalty, so he comes first here and
    // last when ascending. Just his place is checked, not the order of 2 and 3.
    EXPECT_EQ(ids[0], 30);
    const int ascending[] = {1};
    SortPersonIds(3, ids.data(), keys, ascending, 1, -1, nullptr);
    EXPECT_EQ(ids[2], 30);
}

TEST_F(SortTest, NameReadingsCompareAsBytes)
{
    GetPerson(2)->SetNameReading("\x83\x4A");
    GetPerson(3)->SetNameReading("\x83\x41");
    GetPerson(0)->SetNameReading("\x82\xA0");
    std::vector<int> ids = {2, 3, 0};
    const int keys[] = {1};
    const int ascending[] = {1};
    SortPersonIds(3, ids.data(), keys, ascending, 1, -1, nullptr);
    // The first byte puts 0x82 before 0x83, so person 0 leads; persons 3 and 2 share 0x83 and are
    // split by 0x41 against 0x4A.
    EXPECT_EQ(ids, (std::vector<int>{0, 3, 2}));
}

TEST_F(SortTest, KeyParametersAndReferenceId)
{
    GetPerson(3)->SetSkill(1, 7);
    std::vector<int> ids = {2, 0, 3};
    const int keys[] = {21};
    const int descending[] = {0};
    // Key 21 needs to know which skill is meant. The 7 matches the skill given to person 3, which
    // brings him to the front from the last place.
    const int params[] = {7};
    SortPersonIds(3, ids.data(), keys, descending, 1, -1, params);
    EXPECT_EQ(ids[0], 3);
    const int refKey[] = {27};
    // Here the sixth argument matters: key 27 ranks the person whose id equals the reference id,
    // 2, ahead of the others.
    SortPersonIds(3, ids.data(), refKey, descending, 1, 2, nullptr);
    EXPECT_EQ(ids[0], 2);
}

// Keys 53-56 hold every ability against one threshold: the reference technology's own for the
// reference force (its first requirement's, raised by the level), whichever ability is ranked.
TEST_F(SortTest, ResearchKeysMeasureEveryAbilityAgainstTheForcesThreshold)
{
    CTechnology* tech = GetTechnologyTable()->GetTechnology(2);
    CRecordView(tech->GetRecord()).SetWord(1, 1);
    tech->SetKind(4);
    tech->SetRequirementAbility(0, 2); // intelligence 55
    tech->SetRequirementThreshold(0, 55);
    // Leadership is the ability ranked below, and this requirement asks just 10 of it. Persons 2
    // and 3 would pass that with 60 and 50, so the expected order holds only if the 63 of the
    // first requirement is used.
    tech->SetRequirementAbility(1, 0); // leadership 10
    tech->SetRequirementThreshold(1, 10);
    GetForce(0)->SetTechnologyLevel(4, 1);
    SetParam(312, 5);
    SetParam(34, 3); // threshold 55 + 5 + 3 = 63
    ASSERT_GE(GetPerson(1)->GetLeadership(), 63);
    ASSERT_GE(GetPerson(0)->GetLeadership(), GetPerson(1)->GetLeadership());
    ASSERT_LT(GetPerson(2)->GetLeadership(), 63);
    ASSERT_LT(GetPerson(3)->GetLeadership(), 63);
    SetSortReferenceTechnology(tech);
    SetSortReferenceForce(GetForce(0));
    std::vector<int> ids = {2, 3, 0, 1};
    const int keys[] = {53};
    const int ascending[] = {1};
    ASSERT_EQ(SortPersonIds(4, ids.data(), keys, ascending, 1, -1, nullptr), 1);
    EXPECT_EQ(ids, (std::vector<int>{1, 0, 2, 3})) << "60 and 50 fall short of 63 and go last";
    // 1601 stands in for the ability of someone below the threshold. It is larger than the
    // leadership of those who qualify, which is why an ascending sort puts him behind them.
    EXPECT_EQ(GetPersonSortKey(53, 0, GetPerson(3)), 1601);
    SetSortReferenceForce(nullptr); // no force: no threshold but parameter 34
    // The threshold is now 3, which person 3 clears, so the key is his leadership again instead of
    // 1601.
    EXPECT_EQ(GetPersonSortKey(53, 0, GetPerson(3)), GetPerson(3)->GetLeadership());
}

TEST_F(SortTest, SingleOrEmptyListsAreUntouchedAndBadListsRefused)
{
    int one[] = {1499};
    const int keys[] = {0};
    // 1499 is the highest person id and therefore valid; a list of one counts as sorted and
    // returns 1.
    EXPECT_EQ(SortPersonIds(1, one, keys, nullptr, 1, -1, nullptr), 1);
    EXPECT_EQ(one[0], 1499);
    int bad[] = {3, 1500, 2};
    // One id out of range refuses the whole list: the result is 0 and the bad entry is still where
    // it was.
    EXPECT_EQ(SortPersonIds(3, bad, keys, nullptr, 1, -1, nullptr), 0);
    EXPECT_EQ(bad[1], 1500);
    int cities[] = {3, 1};
    // The array has two elements, so a count of 41 has to be refused on the count alone, before an
    // id is read.
    EXPECT_EQ(SortCityIndexes(41, cities, keys, nullptr, 1), 0);
}

TEST_F(SortTest, CitiesByTroopsAndReferenceKeys)
{
    std::vector<int> ids = {0, 4, 2, 5};
    const int keys[] = {11};
    const int descending[] = {0};
    SortCityIndexes(4, ids.data(), keys, descending, 1);
    EXPECT_EQ(ids, (std::vector<int>{5, 4, 2, 0}));
    // Key 30 without a reference city is 0 for every city: the order stays.
    const int hopKey[] = {30};
    SortCityIndexes(4, ids.data(), hopKey, descending, 1);
    EXPECT_EQ(ids, (std::vector<int>{5, 4, 2, 0}));
    for (int c = 0; c < 6; ++c) {
        // Asking for the key itself shows that the unchanged order above comes from equal values
        // and not from a sort that was skipped.
        EXPECT_EQ(GetCitySortKey(30, GetCity(c)), 0);
    }
    // The value comes first and the city second: city 2 gets 9, which key 26 then reads.
    SetCitySortValue(9, 2);
    const int custom[] = {26};
    SortCityIndexes(4, ids.data(), custom, descending, 1);
    EXPECT_EQ(ids[0], 2);
}

// Key 10 counts the serving officers the city's rules find at hand: one away in an army is not,
// nor a captive held there.
TEST_F(SortTest, CitiesByTheirOfficersAtHand)
{
    struct Case {
        int city;
        int expected;
    };
    for (const Case& c : {Case{0, 1}, Case{1, 2}, Case{2, 1}, Case{5, 0}}) {
        EXPECT_EQ(GetCitySortKey(10, GetCity(c.city)), c.expected) << "city " << c.city;
    }
    const int home = GetPerson(3)->GetLocation();
    // Moving person 3 into army 0 lowers city 1 from 2 officers to 1, level with cities 0 and 2.
    GetPerson(3)->SetLocationArmy(0);
    EXPECT_EQ(GetCitySortKey(10, GetCity(1)), 1);
    std::vector<int> ids = {0, 1, 2};
    const int keys[] = {10};
    const int descending[] = {0};
    SortCityIndexes(3, ids.data(), keys, descending, 1);
    EXPECT_EQ(ids, (std::vector<int>{0, 1, 2})) << "all tied: the order stays";
    GetPerson(3)->SetLocation(home);
    SortCityIndexes(3, ids.data(), keys, descending, 1);
    EXPECT_EQ(ids, (std::vector<int>{1, 0, 2}));
}

// An officer on a command is at hand for key 10 unless it keeps him away: manufacture, secret
// strategy development and research, and the four travels (envoy, transport, move, return).
TEST_F(SortTest, CitiesByTheirOfficersAtHandLeaveOutTheBusyAndTheTravelling)
{
    struct Case {
        int type;
        int atHand;
    };
    const Case cases[] = {
        {kActionGetMoney, 1},  {kActionGetFood, 1},  {kActionBohei, 1},
        {kActionSeizou, 0},    {kActionKeiryaku, 1}, {kActionHisakuDevelopment, 0},
        {kActionResearch, 0},  {kActionTansaku, 1},  {kActionRecruit, 1},
        {kActionJyunsatsu, 1}, {kActionGaikou, 0},   {kActionTransport, 0},
        {kActionIdou, 0},      {kActionReturn, 0},
    };
    const int home = GetPerson(3)->GetLocation();
    for (const Case& c : cases) {
        CActionUnit* unit = FixtureCommand(c.type, 3);
        ASSERT_NE(unit, nullptr);
        ASSERT_EQ(unit->GetType(), c.type);
        // City 1 has two officers. The other one is at hand in each case, so the count is 2 when
        // the command leaves person 3 available and 1 when it does not.
        EXPECT_EQ(GetCitySortKey(10, GetCity(1)), 1 + c.atHand) << "command type " << c.type;
        std::vector<int> ids = {0, 1, 2};
        const int keys[] = {10};
        const int descending[] = {0};
        SortCityIndexes(3, ids.data(), keys, descending, 1);
        EXPECT_EQ(ids, c.atHand != 0 ? (std::vector<int>{1, 0, 2}) : (std::vector<int>{0, 1, 2}))
            << "command type " << c.type;
        // The next case needs person 3 free of commands and back in his city; otherwise this
        // command would still weigh on its count.
        unit->Release();
        GetPerson(3)->SetLocation(home);
    }
}

TEST_F(SortTest, ForcesByFame)
{
    std::vector<int> ids = {0, 1, 2};
    const int keys[] = {2};
    const int descending[] = {0};
    SortForceIndexes(3, ids.data(), keys, descending, 1);
    EXPECT_EQ(ids, (std::vector<int>{2, 1, 0}));
    // A lone set bit read as a signed field gives -1, so descending order puts a force with the
    // flag behind those without it.
    EXPECT_EQ(GetForceSortKey(1, GetForce(0)), -1);  // the player flag read signed
    EXPECT_EQ(GetForceSortKey(6, GetForce(0)), 149); // no reference person
}

TEST_F(SortTest, ItemsAlwaysUseTwoKeysAndRanksOne)
{
    for (int i : {4, 5, 6}) {
        CRecordView r(GetItem(i)->GetRecord());
        r.SetBits(0, 0, 10, uint32_t(i));
        // Key 1 ranks this byte: item 5 leads with 9, while 4 and 6 tie at 1. Key 0 then ranks the
        // number in the low 10 bits, descending, giving 6 before 4.
        r.SetByte(36, uint8_t(i == 5 ? 9 : 1));
    }
    std::vector<int> ids = {4, 5, 6};
    const int keys[] = {1, 0};
    const int orders[] = {0, 0};
    SortItemIndexes(3, ids.data(), keys, orders);
    EXPECT_EQ(ids, (std::vector<int>{5, 6, 4}));
    for (int r : {1, 2, 3}) {
        CRecordView rank(GetRank(r)->GetRecord());
        rank.SetByte(0, uint8_t(r));
        // SetWord replaces all four bytes, so the id has to be part of the value. Rank 2 writes
        // 0x0202.
        rank.SetWord(0, uint32_t(r) | uint32_t(r) << 8); // byte 0 is the id written back
    }
    std::vector<int> ranks = {1, 2, 3};
    SortRankIndexes(3, ranks.data(), 0, 1);
    EXPECT_EQ(ranks, (std::vector<int>{1, 2, 3}));
    SortRankIndexes(3, ranks.data(), 0, 0);
    EXPECT_EQ(ranks, (std::vector<int>{3, 2, 1}));
}

int FirstWord(const void* row)
{
    // The rows are plain byte buffers, so the value is copied out instead of being read through a
    // cast pointer.
    int v = 0;
    std::memcpy(&v, row, 4);
    return v;
}

int CompareFirstWord(const void* left, const void* right)
{
    // Comparing instead of subtracting keeps the sign right even where a difference would overflow
    // an int.
    return FirstWord(left) > FirstWord(right) ? 1 : (FirstWord(left) < FirstWord(right) ? -1 : 0);
}

// Answers only 0 or 1, as many list columns do.
int CompareFirstWordOneSided(const void* left, const void* right)
{
    // 1 against 3 gives 0, the same answer as a tie; only the call with the arguments swapped
    // tells the two apart.
    return FirstWord(left) > FirstWord(right) ? 1 : 0;
}

// The first member compares for ascending order, the second for descending; null there leaves the
// sort to derive it from the first.
const SortColumnDef kAscendingOnly = {CompareFirstWord, nullptr};
const SortColumnDef kOneSided = {CompareFirstWordOneSided, nullptr};

const SortColumnDef* Lookup(int)
{
    return &kAscendingOnly;
}

TEST_F(SortTest, RowsWithoutADescendingComparerReverseTheAscendingOrder)
{
    std::vector<uint8_t> rows(12 * 4, 0);
    const int values[] = {3, 1, 4, 2};
    for (int i = 0; i < 4; ++i) {
        std::memcpy(rows.data() + 12 * i, &values[i], 4);
    }
    ASSERT_EQ(SortEntries12(rows.data(), 0, 4, Lookup, true), 1);
    int first = 0;
    std::memcpy(&first, rows.data(), 4);
    EXPECT_EQ(first, 1);
    SortEntries12(rows.data(), 0, 4, Lookup, false);
    std::vector<int> after;
    for (int i = 0; i < 4; ++i) {
        int v = 0;
        std::memcpy(&v, rows.data() + 12 * i, 4);
        after.push_back(v);
    }
    EXPECT_EQ(after, (std::vector<int>{4, 3, 2, 1}));

    // A one-sided comparer still gives the descending order.
    SortEntries12(
        rows.data(), 0, 4, [](int) { return &kOneSided; }, true);
    EXPECT_EQ(FirstWord(rows.data()), 1);
    SortEntries12(
        rows.data(), 0, 4, [](int) { return &kOneSided; }, false);
    // Negating a one-sided answer would give 0 for 1 against 2, a false tie, so this order cannot
    // come from a plain change of sign.
    EXPECT_EQ(FirstWord(rows.data()), 4);
    EXPECT_EQ(FirstWord(rows.data() + 36), 1);
}

TEST_F(SortTest, PriorityComparers)
{
    const int values[] = {0, 5, 0};
    // A positive result puts the right side first: index 1 holds 5 and goes ahead of index 0,
    // which holds 0.
    EXPECT_EQ(CompareFlagged(values, 0, 1), 1);
    EXPECT_EQ(CompareFlagged(values, 1, 0), -1);
    EXPECT_EQ(CompareFlagged(values, 0, 2), 0);
    const int list[] = {4, 9};
    // The sign runs opposite to CompareFlagged: a member on the left gives 1, not -1. Two members
    // tie wherever they stand in the list.
    EXPECT_EQ(CompareMembership(list, 2, 9, 3), 1);
    EXPECT_EQ(CompareMembership(list, 2, 3, 4), -1);
    EXPECT_EQ(CompareMembership(list, 2, 4, 9), 0);
}

} // namespace
