// The HUD's tables: unit markers, route arrows, the pause picture and the music branch.
#include "battle/stage/battle_hud.h"

#include <gtest/gtest.h>

#include "battle/sim/battle_guidance.h"
#include "battle/sim/battle_state.h"

// The expected images fit a table of 4 categories x 4 kinds x 2 flags, indexed (category x 4 +
// kind) x 2 + flag. Only the final index is bounded: category 0 with kind 4 gives 8, which is
// category 1's first entry, and category 3 with kind 4 gives 32, one past the end.
TEST(BattleHudTest, UnitMarkersStayInsideTheirTable)
{
    struct Case {
        int category, kind, flag, image;
    };
    constexpr Case kCases[] = {
        {0, 0, 0, 2680}, {0, 3, 1, 2687}, {1, 2, 0, 2676}, {2, 0, 1, 2665},
        {3, 3, 1, 2695}, {0, 4, 0, 2672}, // kind 4 reads the next category's first image
        {3, 4, 0, -1},                    // past the table's end
        {3, 4, 1, -1},   {4, 0, 0, -1},   {-1, 3, 0, -1},  {0, -1, 0, -1},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(GetUnitMarkerImage(c.category, c.kind, c.flag), c.image)
            << c.category << " " << c.kind << " " << c.flag;
    }
}

TEST(BattleHudTest, RouteArrowsAndPausePicture)
{
    EXPECT_EQ(GetRouteArrowImage(0, 1), 9);   // (1 - 1) + (0 + 1) x 3 = 3
    EXPECT_EQ(GetRouteArrowImage(-1, 1), 10); // index 0
    EXPECT_EQ(GetRouteArrowImage(1, -1), 14); // index 8
    EXPECT_EQ(GetRouteArrowImage(5, -5), 14); // clamped
    EXPECT_EQ(GetPausePictureOpacity(0), 127);
    // The opacity climbs from 127 to 255 in the first half second and falls back in the second,
    // repeating each 1000 ms. At 499 this is 127 + 127 = 254.
    EXPECT_EQ(GetPausePictureOpacity(499), 127 + 499 * 256 / 1000);
    EXPECT_EQ(GetPausePictureOpacity(500), 255);
    EXPECT_EQ(GetPausePictureOpacity(1999), 127);
}

TEST(BattleHudTest, MusicBranchFollowsPlansAndField)
{
    // The state is shared by the process, so the test resets it before and after. EXPECT lets the
    // test run on after a failure, so the closing reset is still reached.
    BattleState* s = GetBattleState();
    ResetBattleState(s);
    s->mapId = 46;
    UpdateBattleMusic(s);
    EXPECT_EQ(s->musicBranchKey, 3) << "map 46's branch";
    // A stale key shows that the update replaces it and does not merely keep it.
    s->musicBranchKey = 9; // the viewer's plan music
    s->activePlan[1] = 10;
    UpdateBattleMusic(s);
    EXPECT_EQ(s->musicBranchKey, 7) << "the other side's plan alone";
    // -1 stands for no active plan. Slot 0 is the viewer's side here and slot 1 the other's.
    s->activePlan[1] = -1;
    s->activePlan[0] = 14;
    UpdateBattleMusic(s);
    EXPECT_EQ(s->musicBranchKey, 9);
    s->activePlan[0] = -1;
    UpdateBattleMusic(s);
    EXPECT_EQ(s->musicBranchKey, 3) << "back to the field";
    ResetBattleState(s);
}

TEST(BattleGuidanceTest, AdviceStepsShowOnceInSampleBattlesWithTheTutorialOn)
{
    struct Case {
        int step, touch, special, id;
    };
    constexpr Case kCases[] = {
        {0, 0, 0, 6338},  {32, 1, 1, 6403}, {33, 1, 0, 6406}, {38, 0, 1, 6433},
        {44, 1, 1, 6441}, {46, 0, 0, 6450}, {47, 0, 0, -1},   {-1, 0, 0, -1},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(GetAdviceMessageId(c.step, c.touch, c.special), c.id) << c.step;
    }
    BattleState* s = GetBattleState();
    ResetBattleState(s);
    s->mapId = 45;
    EXPECT_EQ(ShowAdviceStep(s, 5, -1), -1) << "not a sample battle";
    s->sampleFlag = 1;
    EXPECT_EQ(ShowAdviceStep(s, 5, -1), -1) << "tutorial off";
    s->tutorialSwitch = 1;
    // The two refusals above did not use the step up: it still shows once all conditions hold, and
    // only then counts as shown.
    EXPECT_EQ(ShowAdviceStep(s, 5, -1), 6376);
    EXPECT_EQ(ShowAdviceStep(s, 5, -1), -1) << "once per battle";
    s->mode = kBattleModeOnline1;
    // Step 6 has not been shown yet, so the refusal can come only from the online mode.
    EXPECT_EQ(ShowAdviceStep(s, 6, -1), -1) << "never online";
    ResetBattleState(s);
}
