/*
 * Feeds contacts and clock times by hand to the manipulation and inertia processors and checks
 * what they report. Tests that look at events hand a RecordingSink to the processor before the
 * first input, then compare the recorded list as a whole, so order and count are checked along
 * with the values. Times are plain numbers in milliseconds passed in by the test, so results don't
 * depend on the speed of the machine.
 */
#include "host/manipulation.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct RecordingSink final : host::IManipulationEvents {
    void ManipulationStarted(float x, float y) override { events.push_back("started " + Pt(x, y)); }
    void ManipulationDelta(const host::ManipulationDelta& d) override
    {
        events.push_back("delta " + Pt(d.translationDeltaX, d.translationDeltaY));
        // The strings hold only the rounded step, so the whole delta is kept here for the
        // cumulative fields.
        last = d;
    }
    // Records the total translation, not the end position: a contact going from 100,100 to 130,95
    // gives "completed 30,-5".
    void ManipulationCompleted(float, float, float cx, float cy) override
    {
        events.push_back("completed " + Pt(cx, cy));
    }
    static std::string Pt(float x, float y)
    {
        return std::to_string(std::lround(x)) + "," + std::to_string(std::lround(y));
    }
    std::vector<std::string> events;
    host::ManipulationDelta last;
};

TEST(ManipulationProcessorTest, OneContactReportsEachMoveAsATranslationDelta)
{
    host::ManipulationProcessor p;
    RecordingSink sink;
    p.SetSink(&sink);
    EXPECT_TRUE(p.ProcessDownWithTime(7, 100, 100, 1000));
    EXPECT_FALSE(p.ProcessDownWithTime(7, 100, 100, 1000)) << "already down";
    EXPECT_FALSE(p.ProcessMoveWithTime(8, 0, 0, 1000)) << "not down";
    EXPECT_TRUE(p.ProcessMoveWithTime(7, 110, 95, 1010));
    EXPECT_TRUE(p.ProcessMoveWithTime(7, 110, 95, 1020)); // no change, no delta
    // The up comes 20 px further on than the last move, so that rest must be reported as a delta
    // before the completion.
    EXPECT_TRUE(p.ProcessUpWithTime(7, 130, 95, 1030));
    EXPECT_EQ(sink.events,
              (std::vector<std::string>{"started 100,100", "delta 10,-5", "delta 20,0", "completed 30,-5"}));
    EXPECT_EQ(sink.last.cumulativeTranslationX, 30);
    EXPECT_EQ(p.ContactCount(), 0);
}

TEST(ManipulationProcessorTest, ASecondContactMovesTheCentreWithoutADelta)
{
    host::ManipulationProcessor p;
    RecordingSink sink;
    p.SetSink(&sink);
    p.ProcessDownWithTime(1, 0, 0, 1000);
    // The centre goes from 0 to 50 here without an event. Neither this jump nor the later one from
    // 60 to 120 may enter the total, which stays 10.
    p.ProcessDownWithTime(2, 100, 0, 1010);
    p.ProcessMoveWithTime(2, 120, 0, 1020); // centre 50 -> 60
    p.ProcessUpWithTime(1, 0, 0, 1030);     // centre jumps to 120: no delta
    p.ProcessUpWithTime(2, 120, 0, 1040);
    EXPECT_EQ(sink.events, (std::vector<std::string>{"started 0,0", "delta 10,0", "completed 10,0"}));
}

TEST(ManipulationProcessorTest, VelocityIsOverTheLastMoves)
{
    host::ManipulationProcessor p;
    EXPECT_EQ(p.GetVelocityX(), 0);
    p.ProcessDownWithTime(1, 0, 0, 1000);
    // Counting this fast move would give 800 px in 300 ms, about 2.7 px/ms, instead of 2.
    p.ProcessMoveWithTime(1, 500, 0, 1010); // long before the last span
    p.ProcessMoveWithTime(1, 600, 0, 1200);
    p.ProcessMoveWithTime(1, 700, -50, 1250);
    p.ProcessMoveWithTime(1, 800, -100, 1300);
    EXPECT_FLOAT_EQ(p.GetVelocityX(), 2.0f); // 200 px in the last 100 ms
    EXPECT_FLOAT_EQ(p.GetVelocityY(), -1.0f);
}

TEST(InertiaProcessorTest, CoastsSlowingToAStopAndCompletesOnce)
{
    host::InertiaProcessor i;
    RecordingSink sink;
    i.SetSink(&sink);
    ASSERT_TRUE(i.put_DesiredDeceleration(0.003f));
    ASSERT_TRUE(i.put_InitialOriginX(10));
    ASSERT_TRUE(i.put_InitialOriginY(20));
    ASSERT_TRUE(i.put_InitialVelocityX(0.6f));
    ASSERT_TRUE(i.put_InitialVelocityY(-0.8f)); // speed 1 px/ms: stops after 334 ms, 166.7 px on
    // Starts as true so the check below proves that the first call writes it.
    bool completed = true;
    ASSERT_TRUE(i.ProcessTime(5000, &completed));
    EXPECT_FALSE(completed);
    EXPECT_EQ(sink.events, (std::vector<std::string>{"started 10,20"}));
    float lastStep = 1e9f;
    uint32_t t = 5000;
    int steps = 0;
    // The limit of 100 ends the loop even if completion is never reported.
    while (!completed && steps < 100) {
        t += 10;
        i.ProcessTime(t, &completed);
        // Squared lengths order the same way as lengths, so no root is needed.
        float step = sink.last.translationDeltaX * sink.last.translationDeltaX +
                     sink.last.translationDeltaY * sink.last.translationDeltaY;
        EXPECT_LE(step, lastStep) << "every step is shorter than the one before";
        lastStep = step;
        ++steps;
    }
    EXPECT_TRUE(completed);
    // 33 steps reach 330 ms, short of the 333.3 ms needed to stop; the 34th passes it.
    EXPECT_EQ(steps, 34);
    EXPECT_NEAR(sink.last.cumulativeTranslationX, 100.0f, 0.5f);
    EXPECT_NEAR(sink.last.cumulativeTranslationY, -133.3f, 0.5f);
    EXPECT_EQ(sink.events.back(), "completed 100,-133");
    size_t n = sink.events.size();
    i.ProcessTime(t + 10, &completed);
    EXPECT_TRUE(completed);
    EXPECT_EQ(sink.events.size(), n) << "completed is told once";
}

TEST(InertiaProcessorTest, BadValuesAreRefusedAndNoDecelerationStopsAtOnce)
{
    host::InertiaProcessor i;
    EXPECT_FALSE(i.put_DesiredDeceleration(-1));
    EXPECT_FALSE(i.put_InitialVelocityX(1.0f / 0.0f));
    i.put_DesiredDeceleration(0);
    i.put_InitialVelocityX(1);
    bool completed = false;
    i.ProcessTime(100, &completed);
    EXPECT_TRUE(completed) << "it would coast for ever";
}

} // namespace
