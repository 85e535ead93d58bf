// The recollection's choice: eligibility, superseding, scores and the order shown.
#include "event/recollection.h"

#include <gtest/gtest.h>

#include "event/tests/event_fixture.h"
#include "host/bytes.h"
#include "world/city.h"
#include "world/game_data.h"
#include "world/reference_tables.h"

namespace {

class RecollectionTest : public EventTest {
protected:
    void SetUp() override
    {
        EventTest::SetUp();
        for (int r = 0; r < 120; ++r) {
            GetKaisouDataTable()->GetKaisouData(r)->SetKind(-1);
        }
        for (int k = 0; k < 100; ++k) {
            GetKaisouDataKindTable()->GetKaisouDataKind(k)->SetName(""); // word 1 zero: not in use
        }
    }

    // Kind k of a category with a base score.
    static void Kind(int k, int category, int score, bool playerOnly = false)
    {
        CKaisouDataKind* kind = GetKaisouDataKindTable()->GetKaisouDataKind(k);
        kind->SetCategory(category);
        kind->SetName("K"); // its first word marks the kind in use
        kind->SetScore(score);
        kind->SetPlayerOnly(playerOnly);
    }

    static void Record(int r, int kind, int time, bool own = false, int force = 0, int person = -1)
    {
        CKaisouData* record = GetKaisouDataTable()->GetKaisouData(r);
        record->SetIndex(r);
        record->SetKind(kind);
        record->SetMonth(time);
        record->SetForceIndex(force);
        record->SetPersonId(person);
        if (own) {
            record->SetPlayerFlag();
        } else {
            record->ClearPlayerFlag();
        }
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

// The year of a record: (time + the start month) / 12 + the start year.
TEST_F(RecollectionTest, ARecordsYearCountsFromTheGamesStartMonth)
{
    GetGameData()->SetStartYear(190);
    GetGameData()->SetStartMonthIndex(2);
    const int cases[][2] = {{0, 190}, {9, 190}, {10, 191}, {34, 193}, {130, 201}};
    for (const auto& [time, year] : cases) {
        Record(0, 20, time);
        EXPECT_EQ(GetRecollectionYear(0), year) << time;
    }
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

// The show's clock, frame by frame at 16 ms: the seconds of elapsed time at which it ended, and
// the largest single step the elapsed time took.
struct ShowClock {
    uint32_t endMs = 0;
    uint32_t largestStep = 0;
    uint32_t stepFrom = 0;
};

TEST_F(RecollectionTest, TheTimelineRunsSixtyFiveSecondsAndSkipsAheadToTheLastEntry)
{
    Kind(20, 20, 10);
    for (const int count : {8, 3}) {
        for (int r = 0; r < count; ++r) {
            Record(r, 20, r);
        }
        int ids[kRecollectionEntries];
        ASSERT_EQ(ChooseRecollections(ids), count);
        CKaisouCallback timeline(ids, nullptr);
        timeline.OnRegister();
        ShowClock clock;
        uint32_t before = 0;
        for (int frame = 0; frame < 10000 && !timeline.IsDone(); ++frame) {
            timeline.OnFrame();
            if (timeline.GetElapsed() - before > clock.largestStep) {
                clock.largestStep = timeline.GetElapsed() - before;
                clock.stepFrom = before;
            }
            before = timeline.GetElapsed();
            Rec().clock += 16;
        }
        EXPECT_TRUE(timeline.IsDone()) << count;
        EXPECT_GE(timeline.GetElapsed(), 65'000u) << count;
        if (count == 8) {
            EXPECT_LE(clock.largestStep, 16u) << "eight entries fill the show";
        } else {
            // Entry 1 (from 8 s) removes its marker at 15 s; then the clock jumps to 46 s.
            EXPECT_GE(clock.largestStep, 30'000u);
            EXPECT_NEAR(double(clock.stepFrom), 15'000.0, 16.0); // the frame that reached 15 s
        }
        for (int r = 0; r < count; ++r) {
            GetKaisouDataTable()->GetKaisouData(r)->SetKind(-1);
        }
    }
    EXPECT_EQ(Rec().bgm, (std::vector<int>{33, -2000, 33, -2000}));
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
