#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "battle/sim/battle_scene.h"
#include "battle/sim/battle_state.h"
#include "host/headless/headless.h"
#include "sound/hisaku_gate_window.h"
#include "sound/movie_decoder.h"
#include "sound/movie_player.h"
#include "sound/movie_window.h"
#include "sound/sound_manager.h"
#include "sound/tests/sound_fixtures.h"
#include "world/reference_tables.h"

namespace {

std::string DataFile(const char* relative)
{
    std::string path = std::string(QV_DATA_DIR) + "/" + relative;
    for (char& c : path) {
        c = c == '\\' ? '/' : c;
    }
    return path;
}

TEST(MovieTest, PathsFollowTheQuality)
{
    EXPECT_STREQ(GetMoviePath(2, false), "movie\\Common\\op_High.wmv");
    EXPECT_STREQ(GetMoviePath(2, true), "movie\\Common\\op_Low.wmv");
    EXPECT_STREQ(GetMoviePath(10, true), "movie\\Battle\\MVI_MF.wmv");
    EXPECT_EQ(GetMoviePath(13, false), nullptr);
    EXPECT_TRUE(IsLowMovieQuality(4, 1280, 720));
    EXPECT_FALSE(IsLowMovieQuality(4, 1366, 768));
    EXPECT_TRUE(IsLowMovieQuality(1, 1920, 1200));
}

TEST(MovieTest, EveryDefaultMovieDecodesAndItsFramesAreDrawn)
{
    for (int index = 0; index < kMovieCount; ++index) {
        for (bool low : {false, true}) {
            CMovieDecoder decoder;
            ASSERT_TRUE(decoder.Open(DataFile(GetMoviePath(index, low)).c_str(), 640, 360)) << index;
            EXPECT_GT(decoder.GetLengthMs(), 1000);
            if (index >= 9) {
                // The duel screen seeks among the chapters: the last one must be in the file.
                EXPECT_GE(decoder.GetLengthMs(), GetSingleCombatChapterStart(kSingleCombatChapters) - 300) << index;
            }
            ASSERT_TRUE(decoder.DecodeTo(500)) << index;
            // Light and dark parts (a disc over a dark field; the duel's glow over the plain).
            int light = 0, dark = 0;
            for (uint32_t p : decoder.GetPicture()) {
                const uint32_t g = (p >> 8) & 0xFF;
                light += g > 200 ? 1 : 0;
                dark += g < 100 ? 1 : 0;
            }
            EXPECT_GT(light, 1000) << index;
            EXPECT_GT(dark, 1000) << index;
            std::vector<int16_t> sound;
            decoder.TakeSound(sound);
            EXPECT_GT(sound.size(), 2000u) << index; // its sound decodes beside the picture
        }
    }
}

TEST(MovieTest, AFullScreenMovieFitsSixteenByNineIntoTheWindow)
{
    struct Case {
        int w, h;
        Rect fit;
    };
    const Case cases[] = {
        {1280, 720, {0, 0, 1280, 720}},
        {1920, 1200, {0, 60, 1920, 1080}},  // taller: full width, centred down
        {2560, 1080, {320, 0, 1920, 1080}}, // wider: full height, centred across
    };
    for (const Case& c : cases) {
        const Rect r = FitMovieRect(c.w, c.h);
        EXPECT_EQ(r.x, c.fit.x) << c.w << "x" << c.h;
        EXPECT_EQ(r.y, c.fit.y) << c.w << "x" << c.h;
        EXPECT_EQ(r.w, c.fit.w) << c.w << "x" << c.h;
        EXPECT_EQ(r.h, c.fit.h) << c.w << "x" << c.h;
    }
}

TEST(MovieTest, BadFilesDoNotOpen)
{
    CMovieDecoder decoder;
    EXPECT_FALSE(decoder.Open("/nonexistent/movie.wmv", 640, 360));
    EXPECT_FALSE(decoder.Open(DataFile("SND/BANK/Common/000common_2D.whd").c_str(), 640, 360));
    EXPECT_FALSE(decoder.Open(DataFile(GetMoviePath(0, false)).c_str(), 0, 360));
    EXPECT_FALSE(decoder.DecodeTo(100));
}

TEST(MovieTest, AMoviePlaysOnItsClockAndAClickSkipsIt)
{
    const soundtest::EngineSystem system; // the movie files open through the engine's files
    SetSoundDataFolder("/nonexistent");
    MoviePlayParams params;
    params.index = 0;
    params.count = 1;
    params.width = 320;
    params.height = 180;
    {
        CMoviePlayer missing;
        missing.SetParams(params);
        EXPECT_FALSE(missing.Play()); // logs its line; nothing plays
        EXPECT_TRUE(missing.IsFinished());
    }
    SetSoundDataFolder(QV_DATA_DIR);
    CMoviePlayer player;
    player.SetParams(params);
    ASSERT_TRUE(player.Play());
    ASSERT_NE(player.GetCallback(), nullptr);
    ASSERT_TRUE(player.GetCallback()->IsOpen());
    for (int i = 0; i < 10; ++i) { // ten frame steps, 100 ms apart
        host::headless::AdvanceClock(100);
        player.GetCallback()->OnFrame();
    }
    EXPECT_GE(player.GetCallback()->GetFramesDrawn(), 9);
    EXPECT_NEAR(double(player.GetPosition()), 1000.0, 20.0);
    EXPECT_FALSE(player.IsFinished());
    player.Click();
    EXPECT_TRUE(player.WasSkipped());
    EXPECT_TRUE(player.IsFinished());
    SetSoundDataFolder(nullptr);
}

TEST(MovieTest, AMovieNotSkippedEndsAtItsLength)
{
    const soundtest::EngineSystem system; // the movie files open through the engine's files
    SetSoundDataFolder(QV_DATA_DIR);
    MoviePlayParams params;
    params.index = 1;
    params.count = 1;
    params.width = 320;
    params.height = 180;
    CMoviePlayer player;
    player.SetParams(params);
    ASSERT_TRUE(player.Play());
    int steps = 0;
    while (!player.IsFinished() && steps < 100) {
        host::headless::AdvanceClock(100);
        player.GetCallback()->OnFrame();
        ++steps;
    }
    EXPECT_TRUE(player.IsFinished());
    EXPECT_FALSE(player.WasSkipped());
    EXPECT_GE(steps, 19); // two seconds of movie
    EXPECT_LT(steps, 30);
    SetSoundDataFolder(nullptr);
}

} // namespace

namespace {

TEST(MovieTest, StratagemMoviesFindTheirSegments)
{
    struct Case {
        int stratagem;
        bool segmented;
        int variant;
        bool found;
        int64_t commonEnd, start, end;
    };
    const Case cases[] = {
        {3, false, 0, true, 17250, 38550, 45650}, // row 2, segment 3
        {0, false, 2, true, 17250, 17250, 24350}, // the variant is not read without segments
        {12, true, 1, true, 7650, 21150, 27850},  // row 1, segment 2
        {19, true, 0, true, 14650, 75250, 81950},
        {5, true, 0, false, 0, 0, 0},   // segmented indexes are 10..19
        {10, false, 0, false, 0, 0, 0}, // and the others 0..9
        {12, true, 3, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        HisakuMovieTimes t;
        ASSERT_EQ(GetHisakuMovieTimes(c.stratagem, c.segmented, c.variant, &t), c.found) << c.stratagem;
        if (c.found) {
            EXPECT_EQ(t.commonEnd, c.commonEnd) << c.stratagem;
            EXPECT_EQ(t.segmentStart, c.start) << c.stratagem;
            EXPECT_EQ(t.segmentEnd, c.end) << c.stratagem;
        }
    }
}

TEST(MovieTest, SingleCombatChaptersEndBeforeTheirNextTime)
{
    struct Case {
        int64_t position;
        int chapter;
    };
    const Case cases[] = {{0, 0}, {2849, 0}, {2850, 24}, {3150, 1}, {106982, 23}, {106983, 24}, {200000, 24}};
    for (const Case& c : cases) {
        EXPECT_EQ(GetSingleCombatChapter(c.position), c.chapter) << c.position;
    }
    EXPECT_EQ(GetSingleCombatChapterStart(4), 17803);
}

TEST(MovieTest, AClickInAStratagemMovieJumpsToItsSegmentThenEndsIt)
{
    const soundtest::EngineSystem system; // the movie files open through the engine's files
    SetSoundDataFolder(QV_DATA_DIR);
    MoviePlayParams params;
    params.index = 5;
    params.count = 1;
    params.objectId = 0; // no stratagem table loaded: not segmented, segment 0 from 17250 ms
    params.width = 320;
    params.height = 180;
    CMoviePlayer player;
    player.SetParams(params);
    ASSERT_TRUE(player.Play());
    auto* hisaku = dynamic_cast<CHisakuMovieCallback*>(player.GetCallback());
    ASSERT_NE(hisaku, nullptr);
    EXPECT_FALSE(hisaku->IsSegmented());
    host::headless::AdvanceClock(100);
    hisaku->OnFrame();
    EXPECT_EQ(hisaku->GetPhase(), 0);
    player.Click();
    EXPECT_EQ(hisaku->GetPhase(), 1);
    EXPECT_FALSE(player.WasSkipped());
    // The jump lands on the stratagem's segment of the unsegmented row.
    EXPECT_EQ(player.GetPosition(), 17250);
    player.Click();
    EXPECT_TRUE(player.WasSkipped());
    EXPECT_TRUE(player.IsFinished());

    params.index = 9; // the single-combat movie has a callback of its own
    CMoviePlayer duel;
    duel.SetParams(params);
    ASSERT_TRUE(duel.Play());
    auto* chapters = dynamic_cast<CSingleCombatMovieCallback*>(duel.GetCallback());
    ASSERT_NE(chapters, nullptr);
    chapters->SeekChapter(1);
    EXPECT_EQ(chapters->GetChapter(), 1);
    SetSoundDataFolder(nullptr);
}

} // namespace

namespace {

TEST(MovieTest, TheStratagemWindowChoosesItsMovieAndPictures)
{
    CHisakuElement* table = GetHisakuTable();
    ASSERT_TRUE(table->SetCount(20));
    CHisaku* plain = table->GetHisaku(3);
    CHisaku* flagged = table->GetHisaku(12);
    plain->SetIndex(3);
    plain->SetFlagged(false);
    flagged->SetIndex(12);
    flagged->SetFlagged(true);
    EXPECT_EQ(ChooseHisakuGateMovie(flagged, 0, false), 4);
    EXPECT_EQ(ChooseHisakuGateMovie(plain, 1, false), 6);
    EXPECT_EQ(ChooseHisakuGateMovie(plain, 0, true), 5);
    EXPECT_EQ(ChooseHisakuGateMovie(nullptr, 0, true), 7);
    EXPECT_EQ(ChooseHisakuGateMovie(nullptr, 0, false), 8);
    EXPECT_EQ(ChooseHisakuStillPictures(plain, false).first, 468);
    EXPECT_EQ(ChooseHisakuStillPictures(plain, false).second, 1306);
    EXPECT_EQ(ChooseHisakuStillPictures(flagged, false).first, 1302);
    EXPECT_EQ(ChooseHisakuStillPictures(flagged, false).second, 471);
    EXPECT_EQ(ChooseHisakuStillPictures(nullptr, true).first, 479);
    EXPECT_EQ(ChooseHisakuStillPictures(nullptr, false).second, -1);
    table->SetCount(0);
}

TEST(MovieTest, StillPicturesFadeOnTheirTimingsAndClicksMoveOrEndThem)
{
    struct Step {
        uint32_t at;
        bool click;
        bool goesOn;
        int alpha;
        bool firstShown;
    };
    struct Case {
        const char* what;
        bool longTimings;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"short",
         false,
         {{500, false, true, 0, true},
          {1150, false, true, 127, true},
          {1300, false, true, 255, false},
          {2999, false, true, 255, false},
          {3000, false, false, 255, false}}},
        {"long",
         true,
         {{1999, false, true, 0, true},
          {2500, false, true, 127, true},
          {6400, false, true, 255, false},
          {6500, false, false, 255, false}}},
        // A click before the fade's end starts it at once, keeping its 300 ms; a second click ends.
        {"moved",
         false,
         {{200, true, true, 0, true},
          {350, false, true, 127, true},
          {600, false, true, 255, false},
          {700, true, false, 255, false}}},
        {"after", false, {{1350, false, true, 255, false}, {1400, true, false, 255, false}}},
    };
    for (const Case& c : cases) {
        CHisakuStillSequence sequence(true, c.longTimings, true);
        sequence.Begin(1000);
        for (const Step& s : c.steps) {
            EXPECT_EQ(sequence.Step(1000 + s.at, s.click), s.goesOn) << c.what << " at " << s.at;
            EXPECT_EQ(sequence.GetSecondAlpha(), s.alpha) << c.what << " at " << s.at;
            EXPECT_EQ(sequence.IsFirstShown(), s.firstShown) << c.what << " at " << s.at;
        }
    }
    CHisakuStillSequence gate(false, true, false);
    gate.Begin(0);
    EXPECT_TRUE(gate.Step(100, true)); // not skippable: the click does nothing
    EXPECT_TRUE(gate.Step(2999, false));
    EXPECT_FALSE(gate.Step(3000, false)); // one picture for 3 s, long timings or not
    EXPECT_FALSE(RunHisakuGateWindow(HisakuGateParams())) << "no screen to show it on";
}

TEST(MovieTest, TheDuellistsSwapWhenTheOpenBattleIsWatchedFromSideOne)
{
    EXPECT_FALSE(AreBattleSidesSwapped()) << "no battle";
    CBtlSceneManager* scene = CreateBattleSceneManager();
    scene->State().playerSideMask = 2;
    EXPECT_FALSE(AreBattleSidesSwapped()) << "the battle window is not open";
    scene->Open();
    EXPECT_TRUE(AreBattleSidesSwapped());
    scene->State().playerSideMask = 1;
    EXPECT_FALSE(AreBattleSidesSwapped());
    scene->State().playerSideMask = 0; // an unattended battle: the side it was run for
    scene->State().sideParameter = 1;
    EXPECT_TRUE(AreBattleSidesSwapped());
    scene->Close();
    DestroyBattleSceneManager();
}

} // namespace
