// The recollection's choice: eligibility, superseding, scores and the order shown.
#include "event/recollection.h"

#include <gtest/gtest.h>

#include "event/tests/event_fixture.h"
#include "host/bytes.h"
#include "world/city.h"
#include "world/game_data.h"
#include "world/record_bits.h"
#include "world/reference_tables.h"

namespace {

class RecollectionTest : public EventTest {
protected:
    void SetUp() override
    {
        EventTest::SetUp();
        for (int r = 0; r < 120; ++r) {
            CRecordView(GetKaisouDataTable()->GetKaisouData(r)->GetRecord()).SetBits(0, 9, 8, 0xFF);
        }
        for (int k = 0; k < 100; ++k) {
            CRecordView(GetKaisouDataKindTable()->GetKaisouDataKind(k)->GetRecord()).SetWord(1, 0);
        }
    }

    // Kind k of a category with a base score.
    static void Kind(int k, int category, int score, bool playerOnly = false)
    {
        CRecordView v(GetKaisouDataKindTable()->GetKaisouDataKind(k)->GetRecord());
        v.SetBits(0, 0, 8, uint32_t(category));
        v.SetWord(1, 1);
        v.SetBits(8, 9, 10, uint32_t(score));
        v.SetBits(8, 7, 1, playerOnly ? 1 : 0);
    }

    static void Record(int r, int kind, int time, bool own = false, int force = 0, int person = 0xFFF)
    {
        CRecordView v(GetKaisouDataTable()->GetKaisouData(r)->GetRecord());
        v.SetBits(0, 0, 9, uint32_t(r));
        v.SetBits(0, 9, 8, uint32_t(kind));
        v.SetBits(1, 0, 16, uint32_t(time));
        v.SetBits(1, 16, 7, uint32_t(force));
        v.SetBits(42, 7, 12, uint32_t(person));
        v.SetBits(42, 19, 1, own ? 1 : 0);
    }

    static std::vector<int> Chosen()
    {
        int out[kRecollectionEntries];
        const int n = ChooseRecollections(out);
        return std::vector<int>(out, out + n);
    }
};

TEST_F(RecollectionTest, TheEightBestAreShownOldestFirst)
{
    Kind(20, 20, 10);
    Kind(21, 21, 50);
    for (int r = 0; r < 10; ++r) {
        Record(r, r < 5 ? 21 : 20, 100 - r);
    }
    Record(10, 21, 3, true); // the player's own: +100
    const std::vector<int> chosen = Chosen();
    ASSERT_EQ(chosen.size(), 8u);
    EXPECT_EQ(chosen.front(), 10) << "the oldest first";
    // Taken: 10, the five of kind 21, then 5 and 6 of kind 20 (equal scores: the lower index).
    EXPECT_EQ(chosen, (std::vector<int>{10, 6, 5, 4, 3, 2, 1, 0}));
}

TEST_F(RecollectionTest, TheUnificationOfAMonthFollowsTheOtherRecordsOfIt)
{
    Kind(30, 12, 10);
    Kind(31, 20, 10);
    Record(0, 30, 40);
    Record(1, 31, 40);
    EXPECT_EQ(Chosen(), (std::vector<int>{1, 0}));
}

TEST_F(RecollectionTest, RegionsMustStillBeHeldAndCapturedMustStillServe)
{
    Kind(1, 1, 10); // region 0
    Kind(8, 8, 10);
    const int region = GetCity(0)->GetRegion();
    bool forceZeroHoldsRegionZero = true;
    for (int c = 0; c < 40; ++c) {
        if (GetCity(c)->GetRegion() == 0 && GetCity(c)->GetForceIndex() != 0) {
            forceZeroHoldsRegionZero = false;
        }
    }
    Record(0, 1, 5, true, 0);
    EXPECT_EQ(IsRecollectionEligible(0), forceZeroHoldsRegionZero) << "region " << region;
    Record(1, 8, 5, false, 0, 2); // person 2 serves force 0
    EXPECT_TRUE(IsRecollectionEligible(1));
    Record(2, 8, 5, false, 1, 2); // but not force 1
    EXPECT_FALSE(IsRecollectionEligible(2));
    Record(3, 55, 5); // a kind not in use
    EXPECT_FALSE(IsRecollectionEligible(3));
    EXPECT_EQ(ScoreRecollection(3), -1);

    Kind(9, 30, 10, true); // the player's records only, and only with a start record
    Record(4, 9, 5, true);
    EXPECT_FALSE(IsRecollectionEligible(4));
    Kind(0, 0, 10);
    Record(5, 0, 0);
    EXPECT_TRUE(IsRecollectionEligible(4));
}

TEST_F(RecollectionTest, ARecordOfTheSameMonthSupersedesEarlierOnes)
{
    Kind(25, 25, 10);
    Kind(20, 20, 10);
    Record(3, 20, 7);
    Record(5, 25, 7);
    Record(8, 20, 7);
    EXPECT_TRUE(IsRecollectionSuperseded(3)) << "a smaller id in the same month";
    EXPECT_FALSE(IsRecollectionSuperseded(8));
    EXPECT_FALSE(IsRecollectionSuperseded(5));
}

TEST_F(RecollectionTest, FewerThanTwoEntriesShowNothing)
{
    Kind(20, 20, 10);
    Record(0, 20, 1);
    PlayRecollection();
    EXPECT_TRUE(Rec().shown.empty());
    EXPECT_TRUE(Rec().bgm.empty());
}

} // namespace
