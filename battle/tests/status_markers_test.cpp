/*
 * Tests how tactic facts become marker numbers, how a number is split into digits, and how waiting
 * effects are shown one after another. The selection tests start from neutral facts and change
 * single figures, so an expected number can be traced to its cause. The queue tests act as the
 * caller: they set a queue up, fill it, step it and free it, while the effects stay owned by the
 * test.
 */
#include "battle/stage/status_markers.h"

#include <climits>
#include <vector>

#include <gtest/gtest.h>

#include "battle/sim/tactic_effects.h"

namespace {

std::vector<int> Selected(const TacticFacts& f)
{
    int out[kStatusMarkerCount];
    const int n = SelectStatusMarkers(f, out);
    return std::vector<int>(out, out + n);
}

TacticFacts Neutral()
{
    TacticFacts f;
    f.speedFactor = f.sightFactor = f.rangeFactor = 10;
    return f;
}

} // namespace

TEST(StatusMarkers, FiguresSelectTheirRaisedOrLoweredMarker)
{
    EXPECT_TRUE(Selected(Neutral()).empty());
    TacticFacts f = Neutral();
    f.speedFactor = 11;
    EXPECT_EQ(Selected(f), std::vector<int>({6}));
    f.speedFactor = 9;
    EXPECT_EQ(Selected(f), std::vector<int>({7}));
    f = Neutral();
    f.speedFactor = 0; // a factor the record leaves 0 changes nothing: no marker
    f.sightFactor = 0;
    f.rangeFactor = 0;
    EXPECT_TRUE(Selected(f).empty());
    f = Neutral();
    f.attackBonus = -3;
    f.leadershipDelta = 5;
    f.intervalDelta = -1;
    // In these pairs the even number is the raised side and the odd one the lowered: -3 gives 1, 5
    // gives 14 and -1 gives 19.
    EXPECT_EQ(Selected(f), std::vector<int>({1, 14, 19}));
}

TEST(StatusMarkers, APowerBonusShowsAsTheFirstThreeFigures)
{
    TacticFacts f = Neutral();
    f.powerBonus = 4;
    EXPECT_EQ(Selected(f), std::vector<int>({0, 2, 4}));
    f.powerBonus = -4;
    EXPECT_EQ(Selected(f), std::vector<int>({1, 3, 5}));
    f.attackBonus = 2; // both sides of a pair can show
    // The bonuses are not summed first: attack +2 gives 0 while power -4 still gives 1, 3 and 5. A
    // sum of -2 would lose the 0.
    EXPECT_EQ(Selected(f), std::vector<int>({0, 1, 3, 5}));
}

TEST(StatusMarkers, NumbersKeepTenDigitsAtMost)
{
    int d[kNumberMaxDigits];
    ASSERT_EQ(NumberDigits(0, d), 1);
    EXPECT_EQ(d[0], 0);
    ASSERT_EQ(NumberDigits(INT_MAX, d), 10);
    // Digits are stored lowest first: 2147483647 puts 7 at index 0 and 2 at index 9.
    EXPECT_EQ(d[0], 7);
    EXPECT_EQ(d[5], 4); // the middle digit, sixth from the right, stands at the point
    EXPECT_EQ(d[9], 2);
    ASSERT_EQ(NumberDigits(-5, d), 1); // callers pass 0 or more; a negative one shows 0
    EXPECT_EQ(d[0], 0);
}

TEST(StatusMarkers, TheQueueShowsOneMarkerAtATimeInOrder)
{
    MarkerQueue q;
    InitMarkerQueue(&q, -1);
    CEffectAnime a;
    CEffectAnime b;
    a.m_active = b.m_active = 1;
    QueueMarker(&a, &q);
    QueueMarker(&b, &q);
    EXPECT_FALSE(a.IsVisible());
    StepMarkerQueue(&q, {10, 20}, 16);
    EXPECT_EQ(q.current, &a);
    EXPECT_TRUE(a.IsVisible()); // no owner: always shown
    StepMarkerQueue(&q, {10, 20}, 16);
    EXPECT_EQ(q.current, &a);
    a.m_active = 0; // finished
    // The step that notices the end only empties the place; the next marker comes up one step
    // later.
    StepMarkerQueue(&q, {10, 20}, 16);
    EXPECT_EQ(q.current, nullptr);
    StepMarkerQueue(&q, {10, 20}, 16);
    EXPECT_EQ(q.current, &b);
    FreeMarkerQueue(&q);
    EXPECT_EQ(b.m_active, 0);
    EXPECT_EQ(q.current, nullptr);
}

TEST(StatusMarkers, AFullQueueReplacesTheMarkerAtTheWriteIndex)
{
    MarkerQueue q;
    InitMarkerQueue(&q, -1);
    std::vector<CEffectAnime> effects(kMarkerQueueSize + 1);
    for (CEffectAnime& e : effects) {
        e.m_active = 1;
        QueueMarker(&e, &q);
    }
    // No step ran in between, so the one marker too many wraps round to index 0 and pushes out the
    // oldest.
    EXPECT_EQ(q.waiting[0], &effects[kMarkerQueueSize]);
    EXPECT_EQ(effects[0].m_active, 0); // stopped, never shown
    EXPECT_EQ(q.writeIndex, 1);
    FreeMarkerQueue(&q);
}
