/*
 * Pins the arithmetic behind projectiles in flight: travel time, the height along the arc, the
 * fading of a landed trail, its colours and dots, and the pixel size of the map picture. The
 * functions take plain numbers or look up a kind by index, so the tests need no battle world.
 */
#include "battle/sim/projectile_flight.h"

#include <cstdlib>

#include <gtest/gtest.h>

TEST(ProjectileFlight, CloseTargetsLandAtOnceAndTheFastestKindInOneMs)
{
    // Time is distance over speed, truncated: 511 / 512 gives 0, 512 / 512 gives 1 and 51200 / 512
    // gives 100. A speed of 0 gives 0 instead of a division by zero.
    EXPECT_EQ(ProjectileFlightTime(511, 512), 0);
    EXPECT_EQ(ProjectileFlightTime(0, 512), 0);
    EXPECT_EQ(ProjectileFlightTime(100000, 0), 0);
    EXPECT_EQ(ProjectileFlightTime(512, 512), 1);
    EXPECT_EQ(ProjectileFlightTime(51200, 512), 100);
    const ProjectileKind* k8 = GetProjectileKind(8);
    ASSERT_NE(k8, nullptr);
    // The last distance does not fit in 32 bits, so the distance must stay 64 bits wide on its way
    // in.
    for (int64_t d : {int64_t(1), int64_t(1024000), int64_t(5000000000)}) {
        EXPECT_EQ(ProjectileFlightTime(d, k8->speed), 1) << d;
    }
    EXPECT_EQ(GetProjectileKind(10), nullptr);
    EXPECT_EQ(GetProjectileLook(-1), nullptr);
    EXPECT_EQ(GetProjectileLook(GetProjectileKind(6)->look)->impactSound, 147);
}

TEST(ProjectileFlight, TheArcRisesAndComesBackDown)
{
    const ProjectileKind* k = GetProjectileKind(6); // base 64, parameter 8
    const int32_t t = 1000;
    const int32_t slope = ProjectileArcSlope(t, k->arcBase, k->arcParameter);
    // (125000 - 65536) / 1000 = 59 after truncation.
    EXPECT_EQ(slope, (1000 * 1000 / 8 - 64 * 1024) / 1000);
    EXPECT_EQ(ProjectileHeight(0, slope, k->arcParameter, k->arcBase), 64);
    // It falls from the base to the ground along a curve above the straight line between them.
    const int64_t end = ProjectileHeight(t, slope, k->arcParameter, k->arcBase);
    const int64_t middle = ProjectileHeight(t / 2, slope, k->arcParameter, k->arcBase);
    // A curve of t² / 8 stands t² / 8 / 4 = 31250 above its chord at half time; the 200 is slack
    // for the truncated slope.
    EXPECT_GT(middle, (64 + end) / 2 + 1000 * 1000 / 8 / 4 - 200);
    // The shift divides the fall by 1024 to bring it to the scale of the base, 64. The two 4s
    // cancel, and rounding may leave a difference of 1.
    EXPECT_LE(std::abs((64 + 4) + (end >> 10) - 4), 1); // the raise at the end: back on the ground
    // A straight flight stays raised by the base alone.
    EXPECT_EQ(ProjectileArcSlope(t, 48, 0), 0);
    EXPECT_EQ(ProjectileHeight(500, 0, 0, 48), 48);
    // Long flights do not overflow.
    EXPECT_GT(ProjectileHeight(60000, ProjectileArcSlope(120000, 8, 32), 32, 8), 0);
}

TEST(ProjectileFlight, LandedTrailsShrinkToNothing)
{
    EXPECT_EQ(LandedTrailTime(600, 600), 600);
    // At 900, 300 past the landing, the trail is still whole; at 1200 it is down to 500, and in
    // the end it stops at 0 instead of going negative.
    EXPECT_EQ(LandedTrailTime(600, 900), 600);
    EXPECT_EQ(LandedTrailTime(600, 1200), 500);
    EXPECT_EQ(LandedTrailTime(600, 5000), 0);
}

TEST(ProjectileFlight, TrailPictureAndDots)
{
    EXPECT_EQ(TrailColour(0, 4), 0xA04060E0u);
    EXPECT_EQ(TrailColour(3, 4), 0xA0E06040u);
    EXPECT_EQ(TrailColour(5, 15), TrailColour(1, 15));
    EXPECT_EQ(TrailColour(6, 3), 0xB0F0F0F0u);
    EXPECT_EQ(TrailColour(9, 0), 0xA080A0E0u);
    EXPECT_EQ(TrailColour(11, 15), 0xA0E0A080u);
    EXPECT_EQ(TrailColour(12, 0), 0u);
    const int sizes[kTrailDots] = {1, 1, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    for (int i = 0; i < kTrailDots; ++i) {
        // Dots 2 and 3 are the thick ones, for a first argument of 0 or 1. A 2 there, or the last
        // flag set, makes every dot size 1.
        EXPECT_EQ(TrailDotSize(0, i, false), sizes[i]) << i;
        EXPECT_EQ(TrailDotSize(1, i, false), sizes[i]) << i;
        EXPECT_EQ(TrailDotSize(2, i, false), 1) << i;
        EXPECT_EQ(TrailDotSize(0, i, true), 1) << i;
    }
}

TEST(ProjectileFlight, MapPictureSizeByModeAndScreen)
{
    // In mode 48 the size follows the screen, and at 1920 x 1080 the reduced flag changes nothing.
    // Mode 47 with the flag gives five eighths of mode 0's 3072 x 2688, which is 1920 x 1680.
    struct Case {
        int mode, w, h;
        bool reduced;
        int32_t ew, eh;
    } cases[] = {
        {0, 1024, 768, false, 3072, 2688},  {47, 1024, 768, true, 1920, 1680},   {48, 1920, 1080, false, 3600, 3152},
        {48, 1920, 1080, true, 3600, 3152}, {48, 1280, 1024, false, 2560, 2241}, // narrower than 4:3: by the height
    };
    for (const Case& c : cases) {
        int32_t w = 0;
        int32_t h = 0;
        GetMapPixelSize(c.mode, c.w, c.h, c.reduced, &w, &h);
        EXPECT_EQ(w, c.ew) << c.mode << " " << c.w << "x" << c.h;
        EXPECT_EQ(h, c.eh) << c.mode << " " << c.w << "x" << c.h;
    }
}
