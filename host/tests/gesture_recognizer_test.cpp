/*
 * Feeds a recognizer made-up touches with explicit times and checks the list of outputs it
 * appends: notifies, mouse actions and gestures. Time comes only from the arguments of the touch
 * and tick calls, so holds, taps and coasting are tested without waiting. The fixture keeps one
 * recognizer and one growing output list per test, and its helpers filter that list or search it.
 * The tests go from one finger (tap, pan, inertia, hold) to two (zoom, rotate, the taps) and end
 * with blocked gestures.
 */
#include "host/gesture_recognizer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

namespace {

using host::GestureOutput;
using host::GestureRecognizer;
using host::TouchPhase;
using Kind = GestureOutput::Kind;

class GestureRecognizerTest : public ::testing::Test {
protected:
    // Outputs pile up in m_out from call to call, so a check sees the whole history of the test
    // unless the test clears the list first.
    void Down(uint32_t id, int x, int y, uint32_t t) { m_g.Touch(TouchPhase::kDown, id, {x, y}, t, &m_out); }
    void Move(uint32_t id, int x, int y, uint32_t t) { m_g.Touch(TouchPhase::kMove, id, {x, y}, t, &m_out); }
    void Up(uint32_t id, int x, int y, uint32_t t) { m_g.Touch(TouchPhase::kUp, id, {x, y}, t, &m_out); }

    // The gesture messages only, as id/flags pairs.
    std::vector<std::pair<uint32_t, uint32_t>> Gestures() const
    {
        std::vector<std::pair<uint32_t, uint32_t>> r;
        for (const GestureOutput& g : m_out) {
            if (g.kind == Kind::kGesture) {
                r.push_back({g.id, g.flags});
            }
        }
        return r;
    }
    std::vector<Kind> Kinds() const
    {
        std::vector<Kind> r;
        for (const GestureOutput& g : m_out) {
            r.push_back(g.kind);
        }
        return r;
    }
    // Searches from the newest output backwards and wants the flags to match exactly, so of
    // several plain pans it returns the latest. When nothing matches, the test is marked failed
    // but goes on, and the static empty output gives the caller a valid reference to read.
    const GestureOutput& Last(uint32_t id, uint32_t flags) const
    {
        for (auto it = m_out.rbegin(); it != m_out.rend(); ++it) {
            if (it->kind == Kind::kGesture && it->id == id && it->flags == flags) {
                return *it;
            }
        }
        static GestureOutput none;
        ADD_FAILURE() << "no gesture " << id << " with flags " << flags;
        return none;
    }

    GestureRecognizer m_g;
    std::vector<GestureOutput> m_out;
};

using P = std::pair<uint32_t, uint32_t>;

TEST_F(GestureRecognizerTest, ATapIsAWholeClickWhenTheFingerLifts)
{
    Down(1, 50, 60, 1000);
    EXPECT_EQ(Kinds(), (std::vector<Kind>{Kind::kNotify})) << "nothing is known yet but the landing";
    Move(1, 52, 61, 1040); // within the threshold
    Up(1, 53, 61, 1080);
    EXPECT_EQ(Kinds(), (std::vector<Kind>{Kind::kNotify, Kind::kMouseMove, Kind::kMouseDown, Kind::kMouseUp}));
    // Entry 2 is the button press. The finger had drifted to 53 by the time it lifted, yet the
    // press is at 50.
    EXPECT_EQ(m_out[2].point.x, 50) << "the click is where the finger landed";
    EXPECT_FALSE(m_g.Busy());
}

TEST_F(GestureRecognizerTest, OneFingerDragPansFromWhereItLanded)
{
    Down(1, 10, 10, 1000);
    Move(1, 15, 8, 1020);  // not yet past the threshold
    Move(1, 25, 10, 1040); // past it
    Move(1, 30, 12, 1060);
    m_g.Tick(1200, &m_out); // stopped for a while: no inertia on lifting
    Up(1, 30, 12, 1300);
    // The move to 25 crosses the threshold and yields three entries at once: the sequence begin,
    // the pan begin at 10 and a plain pan. The move to 30 adds the second plain pan. With no
    // inertia, the pan's end is followed directly by GID_END.
    EXPECT_EQ(Gestures(), (std::vector<P>{{GID_BEGIN, GF_BEGIN},
                                          {GID_PAN, GF_BEGIN},
                                          {GID_PAN, 0},
                                          {GID_PAN, 0},
                                          {GID_PAN, GF_END},
                                          {GID_END, GF_END}}));
    EXPECT_EQ(Last(GID_PAN, GF_BEGIN).point.x, 10) << "the begin anchors at the landing, so no movement is lost";
    EXPECT_EQ(Last(GID_PAN, GF_END).point.x, 30);
    for (const GestureOutput& g : m_out) {
        EXPECT_NE(g.kind, Kind::kMouseDown) << "a pan is not a mouse drag";
    }
}

TEST_F(GestureRecognizerTest, APanLiftedMovingCoastsWithInertiaToAnEnd)
{
    Down(1, 100, 100, 1000);
    for (int i = 1; i <= 5; ++i) {
        Move(1, 100 + 10 * i, 100, 1000 + 10 * uint32_t(i)); // 1 px/ms
    }
    Up(1, 150, 100, 1050);
    EXPECT_TRUE(m_g.Busy()) << "coasting";
    // Dropping what the drag produced leaves only the coasting to check.
    m_out.clear();
    uint32_t t = 1050;
    // At 1 px/ms slowing by 0.003 px/ms^2 the coasting lasts about 333 ms, some 23 ticks of 15 ms.
    // The limit of 100 ticks only keeps a recognizer that never stops from hanging the test.
    for (int i = 0; i < 100 && m_g.Busy(); ++i) {
        t += 15;
        m_g.Tick(t, &m_out);
    }
    EXPECT_FALSE(m_g.Busy());
    ASSERT_GE(m_out.size(), 3u);
    EXPECT_EQ(Gestures().front(), (P{GID_PAN, GF_INERTIA}));
    EXPECT_EQ(Gestures()[Gestures().size() - 2], (P{GID_PAN, GF_INERTIA | GF_END}));
    EXPECT_EQ(Gestures().back(), (P{GID_END, GF_END}));
    // 1 px/ms slowing by 0.003 px/ms^2 travels 1 / (2 * 0.003) px, about 167.
    int travelled = Last(GID_PAN, GF_INERTIA | GF_END).point.x - 150;
    EXPECT_NEAR(travelled, 167, 2);
    int lastX = 150;
    for (const GestureOutput& g : m_out) {
        // The closing GID_END is left out, since only the pan points form the path.
        if (g.id == GID_PAN) {
            EXPECT_GE(g.point.x, lastX) << "coasting never turns back";
            lastX = g.point.x;
        }
    }
}

TEST_F(GestureRecognizerTest, ALandingFingerStopsTheCoasting)
{
    Down(1, 100, 100, 1000);
    Move(1, 130, 100, 1020);
    Up(1, 150, 100, 1030);
    m_g.Tick(1045, &m_out);
    m_out.clear();
    Down(2, 300, 300, 1050);
    // The coasting pan is closed with both its end messages before the new finger's notify, so the
    // old sequence never overlaps the new one.
    EXPECT_EQ(Gestures(), (std::vector<P>{{GID_PAN, GF_INERTIA | GF_END}, {GID_END, GF_END}}));
    EXPECT_EQ(m_out.back().kind, Kind::kNotify);
}

TEST_F(GestureRecognizerTest, WithoutPanningADragIsTheMouseButtonHeld)
{
    // The fields are the gesture id, the flags wanted and the flags blocked; this entry blocks
    // panning and leaves the other gestures as they were.
    const host::GESTURECONFIG noPan{GID_PAN, 0, GC_PAN};
    m_g.Configure(&noPan, 1);
    Down(1, 10, 10, 1000);
    Move(1, 30, 10, 1020);
    Move(1, 40, 10, 1040);
    Up(1, 40, 10, 1060);
    EXPECT_TRUE(Gestures().empty());
    // The first move past the threshold gives a move and a press at the landing point, then a move
    // to 30. The second gives the move to 40, and the lift at that same place adds only the
    // release.
    EXPECT_EQ(Kinds(), (std::vector<Kind>{Kind::kNotify, Kind::kMouseMove, Kind::kMouseDown, Kind::kMouseMove,
                                          Kind::kMouseMove, Kind::kMouseUp}));
    EXPECT_EQ(m_out[2].point.x, 10) << "pressed where it landed";
}

TEST_F(GestureRecognizerTest, AFingerHeldStillBecomesTheButtonDown)
{
    Down(1, 10, 10, 1000);
    // One millisecond before the hold time only the notify from the landing is there; at exactly
    // kHoldTime the press must come.
    m_g.Tick(1000 + GestureRecognizer::kHoldTime - 1, &m_out);
    EXPECT_EQ(m_out.size(), 1u);
    m_g.Tick(1000 + GestureRecognizer::kHoldTime, &m_out);
    EXPECT_EQ(Kinds(), (std::vector<Kind>{Kind::kNotify, Kind::kMouseMove, Kind::kMouseDown}));
    Move(1, 60, 10, 1600);
    Up(1, 60, 10, 1700);
    EXPECT_EQ(Kinds().back(), Kind::kMouseUp);
    EXPECT_TRUE(Gestures().empty()) << "after the hold a drag is the mouse's, not a pan";
}

TEST_F(GestureRecognizerTest, SpreadingTwoFingersZoomsByTheirDistance)
{
    Down(1, 100, 100, 1000);
    Down(2, 200, 100, 1010); // distance 100
    Move(2, 250, 100, 1030); // distance 150
    Up(1, 100, 100, 1050);
    Up(2, 250, 100, 1060);
    EXPECT_EQ(Gestures(),
              (std::vector<P>{
                  {GID_BEGIN, GF_BEGIN}, {GID_ZOOM, GF_BEGIN}, {GID_ZOOM, 0}, {GID_ZOOM, GF_END}, {GID_END, GF_END}}));
    // The zoom's argument is the distance between the fingers in pixels, so a zoom factor is the
    // ratio of two arguments: 150 / 100 is 1.5 here.
    EXPECT_EQ(Last(GID_ZOOM, GF_BEGIN).arguments, 100u);
    EXPECT_EQ(Last(GID_ZOOM, GF_BEGIN).point.x, 150) << "the centre of the fingers";
    EXPECT_EQ(Last(GID_ZOOM, 0).arguments, 150u);
    EXPECT_EQ(Last(GID_ZOOM, 0).point.x, 175);
    for (const GestureOutput& g : m_out) {
        EXPECT_NE(g.kind, Kind::kMouseDown);
    }
}

TEST_F(GestureRecognizerTest, TurningTwoFingersRotatesByTheAngleSinceTheBegin)
{
    Down(1, 100, 100, 1000);
    Down(2, 200, 100, 1010);
    // The second finger goes a quarter round the first, keeping the distance: no zoom.
    uint32_t t = 1020;
    // Each angle puts the second finger on a circle of radius 100, rounded to whole pixels: 0.2
    // gives (198, 120) and the last angle gives (100, 200), where the finger then lifts.
    for (double a : {0.2, 0.6, 1.0, 1.4, 3.14159265 / 2}) {
        Move(2, 100 + int(std::lround(100 * std::cos(a))), 100 + int(std::lround(100 * std::sin(a))), t += 10);
    }
    Up(2, 100, 200, t + 10);
    Up(1, 100, 100, t + 20);
    std::vector<P> g = Gestures();
    // The shortest valid list is GID_BEGIN, rotate begin, rotate end and GID_END. Stopping here on
    // anything shorter keeps the indexing below within the list.
    ASSERT_GE(g.size(), 4u);
    EXPECT_EQ(g[1], (P{GID_ROTATE, GF_BEGIN}));
    EXPECT_EQ(g[g.size() - 2], (P{GID_ROTATE, GF_END}));
    EXPECT_NEAR(GID_ROTATE_ANGLE_FROM_ARGUMENT(Last(GID_ROTATE, GF_BEGIN).arguments), 0.0, 0.001);
    EXPECT_NEAR(GID_ROTATE_ANGLE_FROM_ARGUMENT(Last(GID_ROTATE, GF_END).arguments), 3.14159265 / 2, 0.01);
}

TEST_F(GestureRecognizerTest, TwoFingersTappedTogetherAreATwoFingerTap)
{
    Down(1, 100, 100, 1000);
    Down(2, 140, 100, 1020);
    Up(1, 100, 100, 1100);
    Up(2, 140, 100, 1120);
    // A two-finger tap has no duration, so one message carries both the begin and the end flag.
    // Its argument is the distance between the fingers, 140 - 100 = 40, and its point lies midway,
    // at 120.
    EXPECT_EQ(Gestures(),
              (std::vector<P>{{GID_BEGIN, GF_BEGIN}, {GID_TWOFINGERTAP, GF_BEGIN | GF_END}, {GID_END, GF_END}}));
    EXPECT_EQ(Last(GID_TWOFINGERTAP, GF_BEGIN | GF_END).arguments, 40u);
    EXPECT_EQ(Last(GID_TWOFINGERTAP, GF_BEGIN | GF_END).point.x, 120);
    std::vector<Kind> kinds = Kinds();
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), Kind::kMouseDown), 0);
}

TEST_F(GestureRecognizerTest, TwoFingersHeldTooLongAreNoTap)
{
    Down(1, 100, 100, 1000);
    Down(2, 140, 100, 1020);
    // Both lifts come just past kTapTime, counted from the first landing at 1000. Since nothing
    // was recognized, not even GID_BEGIN may appear.
    Up(1, 100, 100, 1000 + GestureRecognizer::kTapTime + 1);
    Up(2, 140, 100, 1000 + GestureRecognizer::kTapTime + 2);
    EXPECT_TRUE(Gestures().empty());
}

TEST_F(GestureRecognizerTest, ASecondFingerTappingBesideAHeldOneIsPressAndTap)
{
    Down(1, 100, 100, 1000);
    Down(2, 130, 90, 1200);
    Up(2, 130, 90, 1280);
    Up(1, 100, 100, 1400);
    EXPECT_EQ(Gestures(),
              (std::vector<P>{
                  {GID_BEGIN, GF_BEGIN}, {GID_PRESSANDTAP, GF_BEGIN}, {GID_PRESSANDTAP, GF_END}, {GID_END, GF_END}}));
    const GestureOutput& g = Last(GID_PRESSANDTAP, GF_BEGIN);
    EXPECT_EQ(g.point.x, 100) << "at the held finger";
    // The argument packs two signed 16-bit offsets, x in the low half and y in the high half. The
    // casts restore the sign: 90 - 100 = -10 is stored as 0xFFF6.
    EXPECT_EQ(int16_t(g.arguments & 0xFFFF), 30) << "the tap's offset from it";
    EXPECT_EQ(int16_t((g.arguments >> 16) & 0xFFFF), -10);
}

TEST_F(GestureRecognizerTest, BlockedGesturesAreNotMade)
{
    // With id 0 the entry applies to all gestures at once, and GC_ALLGESTURES in the block field
    // turns them off.
    const host::GESTURECONFIG none{0, 0, GC_ALLGESTURES};
    m_g.Configure(&none, 1);
    for (uint32_t id : {GID_ZOOM, GID_PAN, GID_ROTATE, GID_TWOFINGERTAP, GID_PRESSANDTAP}) {
        EXPECT_FALSE(m_g.Wants(id)) << id;
    }
    Down(1, 100, 100, 1000);
    Down(2, 140, 100, 1020);
    // The distance grows from 40 to 140, which would be a zoom if zooming were not blocked.
    Move(2, 240, 100, 1040);
    Up(1, 100, 100, 1060);
    Up(2, 240, 100, 1080);
    EXPECT_TRUE(Gestures().empty());
    // The configuration is by id: wanting zoom again leaves the others blocked.
    const host::GESTURECONFIG zoom{GID_ZOOM, GC_ZOOM, 0};
    m_g.Configure(&zoom, 1);
    EXPECT_TRUE(m_g.Wants(GID_ZOOM));
    EXPECT_FALSE(m_g.Wants(GID_PAN));
}

} // namespace
