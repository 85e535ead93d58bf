/*
 * Checks the rules that turn a soldier's state into a picture: facing and turning, the motion's
 * row and timing, fading, brightness and tint, and the projectile shown for a hit. The banner
 * tests at the end cover the column for a direction, the colours, the waving time and the
 * composing of one flag pixel by pixel. Fade and tint carry state from step to step, so their
 * tests call the step function repeatedly; the rest are single calls with worked values.
 */
#include "battle/sim/soldier_look.h"

#include <vector>

#include <gtest/gtest.h>

#include "battle/sim/unit_banners.h"
#include "blit/blit_types.h"

TEST(SoldierLook, TurningTakesOneStepTheShortWay)
{
    // Directions run from 0 to 11 and wrap round. From 3 to 8 is 5 steps up or 7 down, so the turn
    // goes up to 4; from 4 to 10 is 6 either way, so it goes down to 3.
    struct Case {
        int current, wanted, expected;
    } cases[] = {
        {3, 3, 3},   {3, 4, 4},  {3, 8, 4},  {3, 2, 2},
        {0, 11, 11}, {11, 0, 0}, {0, 6, 11}, // exactly opposite turns downward
        {4, 10, 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TurnDirectionToward(c.current, c.wanted), c.expected) << c.current << " -> " << c.wanted;
    }
}

TEST(SoldierLook, AFigureLooksAlongItsWayAtItsTargetOrAlongItsFormation)
{
    const BattlePoint heading{32768, 0};
    FigureAim base;
    // The leader stands off the line from soldier to target, so the two viewpoints differ: the
    // target seen from the soldier is (0, 8000), from the leader (-4000, 8000).
    base.soldier = {1000, 1000};
    base.leader = {5000, 1000};
    base.target = {1000, 9000};
    base.formationHeading = heading;
    struct Case {
        const char* why;
        BattlePoint movement;
        int motion;
        bool hasTarget, targetIsSoldier, formationMoving;
        BattlePoint facing;
        bool byHeading;
    };
    // The rows follow the order of precedence: movement beats a target, a pose beats a target, and
    // the heading counts only with neither movement nor target. A zero facing means keep the
    // present one, and byHeading is set just for the heading row.
    const Case kCases[] = {
        {"moved: along its way", {3, -4}, kMotionWalk, true, true, false, {3, -4}, false},
        {"in a pose: keeps", {}, kMotionPose, true, true, false, {}, false},
        {"a soldier target: seen from himself", {}, kMotionAttack, true, true, false, {0, 8000}, false},
        {"another target: seen from his leader", {}, kMotionAttack, true, false, false, {-4000, 8000}, false},
        {"no target: the formation's heading", {}, kMotionStand, false, false, false, heading, true},
        {"no target, the formation on the move: keeps", {}, kMotionStand, false, false, true, {}, false},
    };
    for (const Case& c : kCases) {
        // A fresh copy for each row, so no field carries over from the row before.
        FigureAim a = base;
        a.movement = c.movement;
        a.motion = c.motion;
        a.hasTarget = c.hasTarget;
        a.targetIsSoldier = c.targetIsSoldier;
        a.formationMoving = c.formationMoving;
        const FigureFacingResult r = FigureFacing(a);
        EXPECT_EQ(r.facing.x, c.facing.x) << c.why;
        EXPECT_EQ(r.facing.y, c.facing.y) << c.why;
        EXPECT_EQ(r.byHeading, c.byHeading) << c.why;
    }
}

TEST(SoldierLook, MotionRowsFigureCountsAndHitTimes)
{
    EXPECT_EQ(SoldierMotionRow(0, kMotionRush), 3);
    EXPECT_EQ(SoldierMotionRow(2, kMotionAttack), 6);
    EXPECT_EQ(SoldierMotionRow(3, kMotionRun), 0);
    EXPECT_EQ(SoldierMotionRow(5, kMotionShoot), 3);
    // Type 6 and motion 9 lie outside the table. They give -1 because 0 is a valid row, as type 3
    // shows when running.
    EXPECT_EQ(SoldierMotionRow(6, 0), -1);
    EXPECT_EQ(SoldierMotionRow(0, 9), -1);
    EXPECT_EQ(SoldierFigureCount(0), 3);
    EXPECT_EQ(SoldierFigureCount(2), 3);
    EXPECT_EQ(SoldierFigureCount(kSoldierLeaderType), 1);
    // The blow lands at a fraction of the 900 that depends on the type: a third for type 1, two
    // fifths for type 4, two thirds for type 2.
    EXPECT_EQ(SoldierHitTime(1, 900), 300);
    EXPECT_EQ(SoldierHitTime(4, 900), 360);
    EXPECT_EQ(SoldierHitTime(2, 900), 600);
}

TEST(SoldierLook, CycleTimeLoopsCapsAndSurvivesZeroDuration)
{
    // 700 + 450 = 1150. Looping takes the remainder by 500, which is 150; without looping the time
    // stops at the duration, 500. Duration 0 must be caught first, since a remainder by 0 is
    // undefined.
    EXPECT_EQ(SoldierCycleTime(700, 450, 500, 1), 150);
    EXPECT_EQ(SoldierCycleTime(700, 450, 500, 0), 500);
    EXPECT_EQ(SoldierCycleTime(700, 450, 0, 1), 0);
    // Lunging runs three times faster; rushing five times (three for type 1).
    EXPECT_EQ(SoldierAnimationStep(0, kMotionWalk, kLookLunge, 16), 48);
    EXPECT_EQ(SoldierAnimationStep(0, kMotionRush, 0, 16), 80);
    EXPECT_EQ(SoldierAnimationStep(1, kMotionRush, 0, 16), 48);
    EXPECT_EQ(SoldierAnimationStep(2, kMotionStand, 0, 16), 16);
}

TEST(SoldierLook, FadesInBySixteenAndOutByEightOrFour)
{
    SoldierFade f;
    // A default SoldierFade starts fully visible, so fading in has to be set up from 0 by hand.
    f.fade = f.previous = f.flash = 0;
    int ticks = 0;
    while (f.fade < 255) {
        StepSoldierFade(&f, 0, false);
        ++ticks;
    }
    // Fifteen steps of 16 reach 240; the sixteenth would make 256 and is capped at 255.
    EXPECT_EQ(ticks, 16);
    EXPECT_EQ(f.flash, 255); // follows the fade up
    // Blends the previous fade, 240, with the present one, 255. The position 128 is half way on a
    // scale of 256 and gives 247.
    EXPECT_EQ(InterpolateSoldierAlpha(&f, 128), (240 + 255) / 2);

    SoldierFade killed;
    // Killed soldiers lose 8 a step, 255 to 247, and dead ones below lose 4, 255 to 251.
    StepSoldierFade(&killed, kLookKilled, false);
    EXPECT_EQ(killed.fade, 247);
    EXPECT_EQ(killed.flash, 247); // never above the fade
    SoldierFade dead;
    StepSoldierFade(&dead, kLookDead, false);
    EXPECT_EQ(dead.fade, 251);
    // 2 - 4 would fall below zero, so this shows that the fade stops at 0.
    dead.fade = 2;
    StepSoldierFade(&dead, kLookDead, false);
    EXPECT_EQ(dead.fade, 0);

    SoldierFade blinking;
    for (int i = 0; i < 10; ++i) {
        StepSoldierFade(&blinking, 0, true);
    }
    EXPECT_EQ(blinking.flash, 96);
}

TEST(SoldierLook, BrightnessAndTint)
{
    SoldierBrightnessInput in;
    EXPECT_EQ(SoldierBrightnessTarget(in), 64);
    in.interfaceFlags = 0x4;
    EXPECT_EQ(SoldierBrightnessTarget(in), 96);
    // With both flags set the brighter one decides; they do not add up.
    in.interfaceFlags = 0x8 | 0x4;
    EXPECT_EQ(SoldierBrightnessTarget(in), 128);
    in.hitFlashRemaining = 5;
    in.hitFlashTotal = 10;
    // The hit flash adds the remaining share of the way to 255: (255 - 128) x 5 / 10 = 63. With
    // all 10 remaining the result is 255.
    EXPECT_EQ(SoldierBrightnessTarget(in), 128 + 63);
    in.hitFlashRemaining = 10;
    EXPECT_EQ(SoldierBrightnessTarget(in), 255);
    in.interfaceFlags = 0x10; // selected: the pulse, no hit flash
    in.pulseAlpha = 100;
    EXPECT_EQ(SoldierBrightnessTarget(in), 116);
    // Set while the unit is still selected: noHits overrides the pulse and goes below the normal
    // 64.
    in.noHits = true;
    EXPECT_EQ(SoldierBrightnessTarget(in), 32);

    uint32_t tint = kNeutralTint;
    tint = StepSoldierTint(tint, 128);
    // The brightness goes into the three low bytes; the top byte reads 0x40 here and again after
    // the long run below.
    EXPECT_EQ(tint, 0x40484848u);
    for (int i = 0; i < 100; ++i) {
        tint = StepSoldierTint(tint, 32);
    }
    EXPECT_EQ(tint, 0x40202020u); // reaches the target exactly: the last steps are single
}

TEST(SoldierLook, HitProjectileTable)
{
    // Each row starts with shoots, motion and type. A shooter's projectile depends on his type,
    // and -1 means none. The last row sets every later flag, yet a standing soldier still gets
    // none: the motion has to be one that strikes.
    struct Case {
        SoldierHitInput in;
        int kind;
    } cases[] = {
        {{true, kMotionShoot, 2}, 0},
        {{true, kMotionShoot, 4}, 6},
        {{true, kMotionShoot, 0}, 7},
        {{true, kMotionShoot, 1}, -1},
        {{true, kMotionRush, 2}, 1},
        {{false, kMotionAttack, 3, 0, true}, 8},
        {{false, kMotionAttack, 3, 0, false}, -1},
        {{false, kMotionAttack, 1, 0, false, true}, 2},
        {{false, kMotionAttack, 0, 3, false, true}, -1}, // kind 3 formations strike without one
        {{false, kMotionAttack, 0, 0, false, false, false}, -1},
        {{false, kMotionRush, 0}, 3},
        {{false, kMotionStand, 0, 0, true, true, true}, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChooseHitProjectile(c.in), c.kind) << c.in.shoots << " " << c.in.motion << " " << c.in.type;
    }
}

TEST(UnitBanners, ColumnsColoursAndWavingTime)
{
    // The columns lie half a turn away from the directions: (direction + 6) mod 12, so 11 gives 17
    // mod 12 = 5.
    EXPECT_EQ(BannerColumnForDirection(0), 6);
    EXPECT_EQ(BannerColumnForDirection(6), 0);
    EXPECT_EQ(BannerColumnForDirection(11), 5);
    EXPECT_EQ(GetBannerColour(0).banner, 0xFF2828E8u);
    EXPECT_EQ(GetBannerColour(59).text, kBannerTextDark);
    EXPECT_EQ(GetBannerColour(10).text, kBannerTextLight);
    // Indexes outside the table fall back to entry 0. It is no wrap, or -1 would give the last
    // entry, 59.
    EXPECT_EQ(GetBannerColour(60).banner, GetBannerColour(0).banner);
    EXPECT_EQ(GetBannerColour(-1).banner, GetBannerColour(0).banner);
    EXPECT_EQ(AdvanceBannerTime(900, 50, 1000), 950);
    // 980 + 50 passes 1000, and the time restarts at 0 instead of keeping the extra 30.
    EXPECT_EQ(AdvanceBannerTime(980, 50, 1000), 0);
    EXPECT_EQ(AdvanceBannerTime(300, 50, 0), 0); // no duration: always the first frame
}

// A 2 x 1 flag: the left pixel is cloth under the name's stroke, the right one the highlight.
TEST(UnitBanners, ComposeColoursClothHighlightAndName)
{
    // Red in colouring marks cloth, and red in highlight marks the highlight. The left pixel's uv
    // value 0 leads to name[0], the one name pixel with any cover.
    const uint32_t sheet[2] = {0xFFFFFFFF, 0x80C0C0C0};
    const uint32_t uv[2] = {0x00000000, 0xFFFFFFFF};
    const uint32_t colouring[2] = {0xFFFF0000, 0xFF000000};
    const uint32_t highlight[2] = {0xFF000000, 0xFFFF0000};
    std::vector<uint32_t> name(kBannerNameSize * kBannerNameSize, 0);
    name[0] = 0x80000000; // half-covered by the stroke
    BannerSources src;
    src.sheet = {sheet, 2, 1};
    src.uvMap = {uv, 2, 1};
    src.colouring = {colouring, 2, 1};
    src.highlight = {highlight, 2, 1};
    src.name = {name.data(), kBannerNameSize, kBannerNameSize};
    uint32_t out[2] = {};
    ASSERT_EQ(ComposeBanner(src, 0, 0xFF804020, 0xFF000000, out), 1);
    // The stroke's cover of 0x80 leaves 127 of 255 parts of cloth: 128 x 127 / 255 = 63, 64 gives
    // 31 and 32 gives 15.
    EXPECT_EQ(out[0], 0xFF3F1F0Fu); // cloth 0x80, 0x40, 0x20 taken 127/255 of the way, truncated
    // Highlight: blue cleared, alpha of the sheet kept.
    EXPECT_EQ(out[1], 0x80C0C000u);

    // Designs other than 0 ignore the highlight: the right pixel is not cloth and stays.
    ASSERT_EQ(ComposeBanner(src, 1, 0xFF804020, 0xFF000000, out), 1);
    // out[1] still held the highlighted value from the first call, so this also shows that the
    // pixel is written anew from the sheet.
    EXPECT_EQ(out[1], 0x80C0C0C0u);

    // Without the uv map there is no way to place the name, and composing reports 0.
    src.uvMap = {};
    EXPECT_EQ(ComposeBanner(src, 0, 0xFF804020, 0xFF000000, out), 0);
}
