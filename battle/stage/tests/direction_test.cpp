/*
 * Drives the queue of staged battle scenes frame by frame and checks how long they last, what they
 * leave in the battle state and how they react to clicks. The fixture builds a battle of four
 * units; a test calls Start, pushes requests into the manager's ring and steps RunDirections,
 * directly or through RunToEnd, until nothing is pending. Recorded movies and guide lines live in
 * globals, which are cleared before they are counted. Further tests check the timing curves by
 * themselves and the tutorial guidance, which fills the same ring.
 */
#include <climits>
#include <vector>

#include <gtest/gtest.h>

#include "battle/sim/battle_guidance.h"
#include "battle/sim/battle_order.h"
#include "battle/sim/battle_sound.h"
#include "battle/sim/battle_state.h"
#include "battle/sim/secret_plans.h"
#include "battle/sim/tactic_effects.h"
#include "battle/sim/unit_formation.h"
#include "battle/stage/battle_camera.h"
#include "battle/stage/battle_scene.h"
#include "battle/stage/battle_windows.h"
#include "battle/stage/direction_manager.h"
#include "battle/stage/direction_picture.h"
#include "battle/stage/fate_directions.h"
#include "battle/stage/framing_directions.h"
#include "battle/stage/simple_directions.h"
#include "battle/stage/tactic_banner.h"
#include "battle/stage/tactic_cut_in.h"
#include "battle/tests/battle_fixture.h"
#include "host/clock.h"
#include "ovgl/system.h"
#include "sound/hisaku_gate_window.h"
#include "sound/sound_front.h"
#include "sound/sound_manager.h"
#include "ui/sprite/image_sprite.h"
#include "ui/view/view_event.h"
#include "world/game_data.h"
#include "world/person.h"
#include "world/reference_tables.h"
#include "world/skill_ids.h"
#include "world/tests/scripted_player_port.h"
#include "world/tests/world_fixture.h"

namespace {

constexpr uint32_t kFrameMs = 50;

int s_movies = 0;
HisakuGateParams s_lastMovie;

// Takes the place of the movie player. It keeps a copy of the parameters and returns at once, so
// the close callback runs only when a test calls it.
bool RecordMovie(const HisakuGateParams& params)
{
    ++s_movies;
    s_lastMovie = params;
    return true;
}

// A small attended battle of two units a side with the directions bound to its heap.
class DirectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallTestBattleWorld();
        InstallTestTactics();
        scene = CreateBattleSceneManager();
        manager = CreateDirections();
        ResetBattleWindows();
        ResetTacticBanners();
        // Set for each test and taken back in TearDown, so no movie is really played.
        SetDirectionMovie(&RecordMovie);
        s_movies = 0;
        setup.Clear();
        ResetBattleSetup(&setup);
        setup.SetCommander(0, 0);
        setup.SetCommander(1, 10);
        setup.SetArmyName(0, "攻め手");
        setup.SetArmyName(10, "守り手");
        // Persons 0 and 1 take entries 0 and 1 of the attacker, persons 10 and 11 take entries 60
        // and 61 of the defender. Once the battle runs, the tests look the defender's units up as
        // 16 and 17.
        ASSERT_EQ(FillBattleUnitEntryFromPerson(0, setup.Entry(0), 0, 3000), 1);
        ASSERT_EQ(FillBattleUnitEntryFromPerson(1, setup.Entry(1), 0, 3000), 1);
        ASSERT_EQ(FillBattleUnitEntryFromPerson(10, setup.Entry(60), 0, 3000), 1);
        ASSERT_EQ(FillBattleUnitEntryFromPerson(11, setup.Entry(61), 0, 3000), 1);
    }
    // The battle goes first, while the directions and the scene manager it was built under still
    // exist; those two follow in the reverse order of their creation.
    void TearDown() override
    {
        ReleaseBattleScene();
        SetDirectionMovie(nullptr);
        DestroyDirections();
        DestroyBattleSceneManager();
    }
    // Builds the battle from the setup, so a test that changes an entry or a person must do it
    // before this call. The state has to be initialised before SetupBattle fills the battle.
    void Start(int mode = kBattleModeArmy)
    {
        setup.SetMode(mode);
        ASSERT_EQ(InitBattleState(&scene->State(), &setup, 0, 0, -1, 0, 0), 1);
        ASSERT_EQ(SetupBattle(&setup, &heaps.heaps.map, &heaps.heaps.second, &heaps.heaps.third), 1);
        // Last, so the test starts from an empty ring whatever the set-up may have queued.
        ResetDirectionQueue();
    }
    // Frames of 50 ms until nothing is queued or running; the milliseconds it took, or -1.
    int RunToEnd(int limitMs = 20'000)
    {
        int t = 0;
        while (AreDirectionsPending() != 0) {
            if (t > limitMs) {
                // A direction that never ends gives -1 instead of hanging the test, and -1 fails
                // every lower bound it is compared with.
                return -1;
            }
            // The time is added after the frame, so something that ends in its very first step
            // still counts 50 ms.
            RunDirections(kFrameMs);
            t += int(kFrameMs);
        }
        return t;
    }
    // Sends the click through the scene, the way input arrives, so the scene's own rule on what
    // may be skipped is tested too.
    void Click()
    {
        ViewEvent e;
        e.code = kEventClick;
        scene->OnEvent(e);
    }
    BattleState& State() { return *GetBattleState(); }

    CBtlSceneManager* scene = nullptr;
    DirectionManager* manager = nullptr;
    BattleSetup setup;
    TestBattleHeaps heaps;
};

} // namespace

TEST_F(DirectionTest, EveryKindRunsToItsEndInItsTime)
{
    struct Case {
        int kind;
        int32_t p0, p1, p2;
        // Time is only seen in whole frames, so most ranges leave 200 ms, four frames, of slack.
        // The opening's 9050 ms are 181 frames.
        int minMs, maxMs; // with 50 ms frames
    };
    // clang-format off
    const Case cases[] = {
        {kDirectionOpening, 0, 0, 0, 9050, 9250},      // the card lasts 9.05 s to its close
        {kDirectionHisaku, 0, 12, 0, 0, 200},          // the movie runs modally inside a step
        {kDirectionTettai, 0, 0, 0, 2700, 2900},
        {kDirectionKaisou, 1, 0, 0, 1050, 1250},
        {kDirectionDraw, 0, 0, 0, 6450, 6650},
        {kDirectionEndReason, 1, 0, 0, 5000, 5200},    // no sound: the caption stays its 5 s
        {kDirectionDeath, 16, 0, 0, 4250, 4450},
        {kDirectionArrest, 17, 0, 0, 3280, 3480},
        {kDirectionGateBroken, 0, 0, 0, 0, 200},
        {kDirectionCameraMove, 0, 0, 1000, 0, 1100},   // ends early once the camera stands there
        {kDirectionCameraZoom, 1, 0, 0, 0, 100},
        {kDirectionEffect, 57, 0, 0, 0, 100},          // no such effect, no wait: its 0 ms
        {kDirection2DSE, 13, 0, 0, 0, 100},
        {kDirectionImage, 2770, 22, 250, 0, 100},      // no picture loaded: ends at its first step
        {kDirectionResumption, 0, 0, 0, 0, 100},
        {kDirectionWait, 1000, 0, 0, 1000, 1100},
        {kDirectionWait, 0, 0, 0, 0, 100},             // a wait of 0 ends at its first step
    };
    // clang-format on
    for (const Case& c : cases) {
        // Each case gets a new battle and releases it at the end of the loop, so flags or camera
        // locks left by one kind cannot reach the next.
        Start();
        // A plain assignment: every other flag is cleared and only the end checks stay armed.
        State().flags = kBattleEndChecksArmed;
        ASSERT_EQ(PushDirection(manager, c.kind, c.p0, c.p1, c.p2), 1);
        const int t = RunToEnd();
        EXPECT_GE(t, c.minMs) << "kind " << c.kind;
        EXPECT_LE(t, c.maxMs) << "kind " << c.kind;
        EXPECT_EQ(State().directionRunning, 0) << "kind " << c.kind << ": the windows take input again";
        EXPECT_EQ(GetBattleCamera().locked, 0) << "kind " << c.kind << ": the camera is free again";
        ReleaseBattleScene();
    }
}

TEST_F(DirectionTest, ResultScreensEndTheBattleOnlyWhenTheyClose)
{
    struct Case {
        int kind;
        uint32_t shownFlag;
        // The battle may end only on the first frame at or after this time. For the draw's 6490 ms
        // that is the frame reaching 6500.
        int closesAtMs;
    };
    const Case cases[] = {
        {kDirectionWin, kBattleVictoryShown, 5900},
        {kDirectionLose, kBattleDefeatShown, 8770},
        {kDirectionDraw, kBattleDrawShown, 6490},
    };
    for (const Case& c : cases) {
        Start();
        PushDirection(manager, c.kind, 0, 0, 0);
        // One frame starts the screen, which sets its shown flag. The close must clear that flag
        // again.
        RunDirections(kFrameMs);
        EXPECT_NE(State().flags & c.shownFlag, 0u) << "kind " << c.kind;
        int t = int(kFrameMs);
        Click(); // victory, defeat and draw cannot be cut short
        // The time limit turns a screen that never closes into a failed upper bound below instead
        // of an endless loop.
        while ((State().flags & kBattleEnded) == 0 && t < 20'000) {
            RunDirections(kFrameMs);
            t += int(kFrameMs);
        }
        EXPECT_GE(t, c.closesAtMs) << "kind " << c.kind;
        EXPECT_LE(t, c.closesAtMs + 200) << "kind " << c.kind;
        EXPECT_EQ(State().flags & c.shownFlag, 0u) << "kind " << c.kind;
        ReleaseBattleScene();
    }
}

TEST_F(DirectionTest, AClickJumpsOnlySkippableKindsToTheirCloseWhichStillApplies)
{
    Start();
    CUnitFormation* u = FindActiveBattleUnit(16, GetBattleUnitManager());
    ASSERT_NE(u, nullptr);
    PushDirection(manager, kDirectionDeath, 16, 0, 0);
    // The direction must be running before the click, or there would be nothing to skip.
    RunDirections(kFrameMs);
    RunDirections(kFrameMs);
    Click();
    RunDirections(kFrameMs);
    EXPECT_EQ(AreDirectionsPending(), 0) << "the death jumped to its close";
    // Skipping goes through the close, and the close is where the death is written to the unit. A
    // skip that just dropped the direction would leave the leader alive.
    EXPECT_NE(u->flags & kUnitLeaderKilled, 0u) << "the death is still recorded";

    PushDirection(manager, kDirectionWait, 1000, 0, 0);
    RunDirections(kFrameMs);
    Click();
    RunDirections(kFrameMs);
    EXPECT_EQ(GetRunningDirectionKind(), kDirectionWait) << "a click does not shorten a wait";
    // Two frames have used 100 of the 1000 ms, so at least 900 must remain if the click changed
    // nothing.
    EXPECT_GE(RunToEnd(), 900);
}

TEST_F(DirectionTest, NoClickShortensADirectionOutsideArmyBattles)
{
    Start(kBattleModeSample);
    PushDirection(manager, kDirectionOpening, 0, 0, 0);
    RunDirections(kFrameMs);
    Click();
    RunDirections(kFrameMs);
    EXPECT_EQ(GetRunningDirectionKind(), kDirectionOpening);
    // Had the click been accepted, the opening would have jumped to its close and this would
    // return almost at once.
    EXPECT_GE(RunToEnd(), 9000);
}

TEST_F(DirectionTest, OpeningWithAnUnsetValueClosesAtOnceAndShowsTheWindows)
{
    Start();
    // Hidden first, so that finding the windows shown afterwards proves the close did it.
    ShowBattleHud(0);
    // The -1 is the unset value. The opening is abandoned in its first step, yet its close still
    // runs.
    PushDirection(manager, kDirectionOpening, 0, -1, 0);
    EXPECT_LE(RunToEnd(), 100);
    EXPECT_EQ(IsBattleHudShown(), 1);
    EXPECT_EQ(State().flags & kBattleOpeningShown, 0u);
}

TEST_F(DirectionTest, QueueRunsInOrderAndTheNextStartsInTheSameFrame)
{
    Start();
    PushDirection(manager, kDirectionWait, 100, 0, 0);
    PushDirection(manager, kDirectionCameraZoom, 1, 0, 0);
    PushDirection(manager, kDirectionWait, 1000, 0, 0);
    RunDirections(100); // the first wait ends; the zoom starts and ends; the second wait starts
    // The view mode is the zoom's parameter, which shows that the zoom was carried out in that
    // single call and not skipped.
    EXPECT_EQ(State().viewMode, 1);
    EXPECT_EQ(GetRunningDirectionKind(), kDirectionWait);
    // A request leaves the ring when it starts, so the running wait is not counted.
    EXPECT_EQ(manager->count, 0);
}

TEST_F(DirectionTest, ADirectionStartingStopsTheBattlesPositionalSounds)
{
    Start();
    CBtlSEObject* shout = PlayBattleSoundAt(GetBattleSoundManager(), 120, {0, 0}, 0);
    ASSERT_NE(shout, nullptr);
    // Checks that the sound really holds its object first; otherwise the test would pass with a
    // sound that never started.
    ASSERT_FALSE(shout->IsFree());
    PushDirection(manager, kDirectionWait, 1000, 0, 0);
    RunDirections(kFrameMs);
    EXPECT_EQ(GetRunningDirectionKind(), kDirectionWait);
    EXPECT_TRUE(shout->IsFree()) << "the battle's own sounds do not play on under a direction";
}

TEST_F(DirectionTest, ResumptionFollowedByOthersIsAShortWait)
{
    Start();
    // With nothing behind it a resumption ends at once, as the table of kinds shows. With another
    // request waiting it turns into a wait.
    PushDirection(manager, kDirectionResumption, 0, 0, 0);
    PushDirection(manager, kDirection2DSE, 13, 0, 0);
    RunDirections(kFrameMs);
    EXPECT_EQ(GetRunningDirectionKind(), kDirectionWait);
    // The cast relies on the running kind being the wait checked above. The 500 ms are set by the
    // conversion, since the request carried only zeros.
    EXPECT_EQ(static_cast<CBtlDirectionWait*>(manager->current)->m_duration, 500);
}

TEST_F(DirectionTest, ThirtyFirstRequestIsLostButAResultIsAppliedAtOnce)
{
    Start();
    // No frame is run, so nothing leaves the ring and it fills up exactly.
    for (int i = 0; i < kDirectionRingSize; ++i) {
        EXPECT_EQ(PushDirection(manager, kDirectionWait, 100, 0, 0), 1);
    }
    EXPECT_EQ(PushDirection(manager, kDirection2DSE, 13, 0, 0), 0);
    EXPECT_EQ(manager->count, kDirectionRingSize);
    EXPECT_EQ(State().flags & kBattleEnded, 0u);
    // The return value is still 0 because the request was not queued. Only its result was applied,
    // so that a full ring cannot keep a decided battle from ending.
    EXPECT_EQ(PushDirection(manager, kDirectionLose, 1, 0, 0), 0);
    EXPECT_NE(State().flags & kBattleEnded, 0u) << "the battle ends even though the ring was full";
}

TEST_F(DirectionTest, UnattendedBattleFinishesEveryDirectionInOneFrame)
{
    Start();
    CUnitFormation* u = FindActiveBattleUnit(17, GetBattleUnitManager());
    ASSERT_NE(u, nullptr);
    PushDirection(manager, kDirectionOpening, 0, 0, 0);
    PushDirection(manager, kDirectionArrest, 17, 0, 0);
    PushDirection(manager, kDirectionWin, 0, 0, 0);
    // Set after the three requests are queued, so they were made under normal play and only their
    // running is unattended.
    State().unattendedNow = 1;
    // A frame of 0 ms: none of the three can end by passing time, so each must be carried straight
    // to its close, in the order of the ring.
    RunDirections(0);
    EXPECT_EQ(AreDirectionsPending(), 0);
    EXPECT_NE(u->flags & kUnitLeaderCaptured, 0u);
    EXPECT_NE(State().flags & kBattleEnded, 0u);
    EXPECT_EQ(State().directionRunning, 0) << "nothing paused the battle";
}

TEST_F(DirectionTest, OnlineTacticAppliesAtOnceWithABanner)
{
    Start(kBattleModeOnline1);
    // The banner needs this queue. Start does not create it, so the test does.
    ASSERT_EQ(CreateTacticBannerQueue(), 1); // made with the battle windows of an online match
    CUnitFormation* u = FindActiveBattleUnit(0, GetBattleUnitManager());
    ASSERT_NE(u, nullptr);
    ASSERT_GE(u->GetLeaderTactic(), 0);
    WriteTestTactic(u->GetLeaderTactic(), kTacticTargetSelf, 10, 100, 1000, 1);
    // The tactic is paid from the army's gauge. It is filled first and read after that, so the
    // drop seen below can only come from the payment.
    AddGauge(u->armyNumber, 120);
    const int gauge = State().gauges[size_t(u->armyNumber)];
    // The second argument asks for the immediate form: the effect is applied without stopping the
    // battle. The next one is the unit.
    QueueDirection(kDirectionSenpou, 1, 0, 0, 0);
    RunDirections(kFrameMs);
    EXPECT_EQ(AreDirectionsPending(), 0) << "the battle does not stop";
    EXPECT_EQ(State().directionRunning, 0);
    EXPECT_LT(State().gauges[size_t(u->armyNumber)], gauge) << "the tactic was paid for";
    ASSERT_NE(GetShownTacticBanner(0), nullptr);
    EXPECT_EQ(GetShownTacticBanner(0)->m_unit, 0);
}

// Never destroyed: the sound banks open through the engine's files, which live in it.
alignas(64) uint8_t s_soundSystemBlock[96u << 20];

// Looks through all 66 channels, because the test cannot know which one the shout was given.
bool ChannelPlays(int id)
{
    for (int channel = 0; channel < 66; ++channel) {
        if (GetSoundManager()->GetChannelSoundId(channel) == id) {
            return true;
        }
    }
    return false;
}

TEST_F(DirectionTest, TheCutInShoutsTheTacticInTheLeadersOwnVoice)
{
    constexpr int kSpecialVoiceType = 21, kSpecialTactic = 61, kSpecialShout = 963;
    // Created only if no earlier test has done so. It uses the static block, which outlives the
    // fixture.
    if (ovgl::GetSystem() == nullptr) {
        ASSERT_NE(ovgl::CreateSystem(s_soundSystemBlock, sizeof(s_soundSystemBlock), &ovgl::kEngineSystemConfig),
                  nullptr);
    }
    SetSoundDataFolder(QV_DATA_DIR);
    // Closes a manager left from before, so the new one opens its banks from the folder just set.
    ShutdownSoundManager();
    ASSERT_NE(InitSoundManager(), nullptr);
    // The tactic and the voice type must both be in place before Start, which builds the unit from
    // the setup. The expected shout belongs to this pair and not to the tactic alone.
    setup.Entry(0).SetTacticIndex(kSpecialTactic);
    GetPerson(0)->SetVoiceType(kSpecialVoiceType);
    Start(kBattleModeOnline1); // applied at once, the shout included
    ASSERT_EQ(CreateTacticBannerQueue(), 1);
    CUnitFormation* u = FindActiveBattleUnit(0, GetBattleUnitManager());
    ASSERT_NE(u, nullptr);
    WriteTestTactic(kSpecialTactic, kTacticTargetSelf, 10, 100, 1000, 1);
    AddGauge(u->armyNumber, 120);
    QueueDirection(kDirectionSenpou, 1, 0, 0, 0);
    RunDirections(kFrameMs);
    EXPECT_TRUE(ChannelPlays(kSpecialShout)) << "this voice's own line for this tactic";
    // The manager goes first, while its folder is still set.
    ShutdownSoundManager();
    SetSoundDataFolder(nullptr);
}

TEST_F(DirectionTest, TheCutInsBandSweepsInAsALineOpensClosesAndIsLetGoAtTheClose)
{
    Start();
    CUnitFormation* u = FindActiveBattleUnit(0, GetBattleUnitManager());
    ASSERT_NE(u, nullptr);
    ASSERT_GE(u->GetLeaderTactic(), 0);
    WriteTestTactic(u->GetLeaderTactic(), kTacticTargetSelf, 10, 100, 1000, 1);
    AddGauge(u->armyNumber, 120);
    // Pushed as a normal request and not queued as immediate, so the whole cut-in plays.
    PushDirection(manager, kDirectionSenpou, 0, 0, 0);
    auto* cutIn = static_cast<CBtlDirectionSenpou*>(manager->directions[kDirectionSenpou]);
    const int w = GetDirectionScreenWidth();
    const int h = GetDirectionScreenHeight();
    // Left edge of a band 1280 wide in the middle of the screen. It is negative on a narrower
    // screen.
    const int centred = (w - 1280) / 2;
    // Start values that let the first frame of each phase pass: the largest x for the slide, 0 for
    // growing, and 449, one above the full height of 448, for shrinking.
    int lastX = INT32_MAX, lastGrow = 0, lastShrink = 449;
    bool slid = false, grew = false, full = false, shrank = false;
    for (int t = 0; t < 6000 && AreDirectionsPending() != 0; t += int(kFrameMs)) {
        RunDirections(kFrameMs);
        const CImageSprite* band = cutIn->m_band;
        // The band does not exist before it is made or after the close releases it, so those
        // frames are passed over before it is read.
        if (cutIn->m_phase == kDirectionClosingPhase || band == nullptr) {
            continue;
        }
        ASSERT_NE(cutIn->m_scratch, nullptr);
        EXPECT_EQ(band->m_y, (h - band->m_h) / 2) << "the band is centred vertically";
        if (cutIn->m_phase == 2) {
            EXPECT_EQ(band->m_h, 10) << "a thin line crosses first";
            EXPECT_LE(band->m_x, lastX);
            EXPECT_GE(band->m_x, centred);
            lastX = band->m_x;
            // Needs a frame in which the band is still right of its place. A band that simply
            // appeared in the centre would pass the two bounds but fail here.
            slid = slid || band->m_x > centred;
        } else if (cutIn->m_phase == 4) {
            EXPECT_EQ(band->m_x, centred);
            EXPECT_GE(band->m_h, lastGrow);
            lastGrow = band->m_h;
            grew = true;
        } else if (cutIn->m_phase == 9) {
            // Full height, between the growing of phase 4 and the shrinking of phase 5.
            EXPECT_EQ(band->m_h, 448);
            ASSERT_NE(cutIn->m_nameSurface, nullptr) << "the tactic's texts are kept to be laid on the band";
            ASSERT_NE(cutIn->m_textSurface, nullptr);
            full = true;
        } else if (cutIn->m_phase == 5 && band->IsVisible()) {
            EXPECT_LE(band->m_h, lastShrink);
            lastShrink = band->m_h;
            shrank = true;
        }
    }
    // The checks above run only inside their phases. Without this line a cut-in that skipped a
    // phase would pass unchecked.
    EXPECT_TRUE(slid && grew && full && shrank);
    EXPECT_EQ(AreDirectionsPending(), 0);
    // The direction object itself lives on in the manager, so its pointers must be null after the
    // close, ready for the next cut-in.
    EXPECT_EQ(cutIn->m_band, nullptr) << "released at the close";
    EXPECT_EQ(cutIn->m_scratch, nullptr);
    EXPECT_EQ(cutIn->m_classPicture, nullptr);
    EXPECT_EQ(cutIn->m_nameSurface, nullptr);
    struct Value {
        int32_t t;
        int textAlpha, growing, shrinking, streaks;
    };
    // The band's half height is 5 at a line and 224 open; the streaks wrap every 2560 ms.
    for (const Value v :
         {Value{0, 0, 5, 224, 860}, Value{830, 0, 5, 224, (61020 - 18 * 830) % 2560 - 1280},
          Value{1030, 0, 224, 224, (61020 - 18 * 1030) % 2560 - 1280},
          Value{1150, 127, 224, 224, (61020 - 18 * 1150) % 2560 - 1280},
          Value{3270, 255, 224, 224, (61020 - 18 * 3270) % 2560 - 1280}, Value{3390, 255, 224, 5, -1280}}) {
        EXPECT_EQ(TextFadeAlpha(v.t), v.textAlpha) << v.t;
        EXPECT_EQ(GrowingBandHalf(v.t), v.growing) << v.t;
        EXPECT_EQ(ShrinkingBandHalf(v.t), v.shrinking) << v.t;
        // At t = 0 the remainder of 61020 by 2560 is 2140, less 1280 gives 860. At 830 it is
        // 46080, exactly 18 wraps, so the scroll is back at -1280.
        EXPECT_EQ(StreakScroll(v.t), v.streaks) << v.t;
    }
}

TEST_F(DirectionTest, TacticBannerSlidesInRestsAndLeaves)
{
    Start(kBattleModeOnline1);
    ASSERT_EQ(CreateTacticBannerQueue(), 1);
    ShowTacticBanner(0);
    // ShowTacticBanner only puts the banner in the queue. A step of 0 ms starts it without moving
    // it, so its first position can be read.
    UpdateTacticBanners(0); // the waiting banner begins
    const CBtlSimpleSenpouDirection* b = GetShownTacticBanner(0);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->m_x, -kTacticBannerWidth) << "the own side enters from the left edge";
    // Twenty steps of 50 ms, one second in all, enough for the slide to be over.
    for (int t = 0; t < 1000; t += 50) {
        UpdateTacticBanners(50);
    }
    EXPECT_EQ(b->m_x, 0) << "and rests flush with it";
    // The base's free slot leaves a running banner as it is.
    CBtlSimpleDirectionBase* base = const_cast<CBtlSimpleSenpouDirection*>(b);
    // A snapshot of everything visible from outside, compared as one vector after the call.
    const std::vector<int64_t> before{base->m_state, base->m_elapsed, base->m_x, base->m_y, base->IsVisible()};
    base->Reserved();
    EXPECT_EQ((std::vector<int64_t>{base->m_state, base->m_elapsed, base->m_x, base->m_y, base->IsVisible()}), before);
    ShowTacticBanner(1); // a second tactic of the side ends the first on the next frame
    // Two short steps, so that the first banner can end and the waiting one begin.
    UpdateTacticBanners(16);
    UpdateTacticBanners(16);
    ASSERT_NE(GetShownTacticBanner(0), nullptr);
    EXPECT_EQ(GetShownTacticBanner(0)->m_unit, 1);
    // The second banner replaced the first; they do not stack on one side.
    EXPECT_EQ(CountTacticBanners(0), 1);
    // Runs 45 steps of 100 ms, 4500 ms in all, just past the banner's life.
    for (int t = 0; t <= 4400; t += 100) {
        UpdateTacticBanners(100);
    }
    UpdateTacticBanners(0);
    EXPECT_EQ(CountTacticBanners(0), 0) << "gone after 4.3 s";
}

TEST_F(DirectionTest, SecretPlanRunsItsMovieAndStartsThePlanUnlessBlocked)
{
    // The call names the base class, so it is the number of plans that is set. Plan 12 needs its
    // record before it can be fetched.
    GetGameData()->CHisakuElement::SetCount(20);
    CHisaku* plan = GetGameData()->GetHisaku(12);
    ASSERT_NE(plan, nullptr);
    // Whatever the setter is called, the value is used as the plan's duration in battle time; see
    // the test of the plan's length.
    plan->SetEffectMonths(30'000);
    Start();
    State().secretPlan[0] = State().secretPlan[1] = 12; // as the plan order sets it
    PushDirection(manager, kDirectionHisaku, 0, 12, 0);
    RunToEnd();
    EXPECT_EQ(s_movies, 1);
    EXPECT_EQ(s_lastMovie.stratagem, 12);
    EXPECT_EQ(s_lastMovie.variant, 0) << "an army battle plays the plain variant";
    EXPECT_TRUE(s_lastMovie.skippable);
    EXPECT_FALSE(s_lastMovie.longTimings);
    ASSERT_NE(s_lastMovie.onClose, nullptr);
    // Set to 0 so that the callback has something visible to correct. Without the correction the
    // next tick would count the whole movie as elapsed time.
    State().lastTickTime = 0;
    s_lastMovie.onClose();
    EXPECT_EQ(State().lastTickTime, host::TimeGetTime()) << "the movie's time is not battle time";
    EXPECT_EQ(State().activePlan[0], 12);
    EXPECT_EQ(State().planUsed[0], 1);

    // Blocked while the other side's plan 10 runs: nothing shown, nothing changed.
    s_movies = 0;
    // Overwrites the plan just started, and the movie counter is cleared above, so only the second
    // request can change what is checked.
    State().activePlan[0] = kPlanNoCounter;
    PushDirection(manager, kDirectionHisaku, 1, 12, 0);
    RunToEnd();
    EXPECT_EQ(s_movies, 0);
    // Side 1 still has no plan: -1 means none.
    EXPECT_EQ(State().activePlan[1], -1);
}

// Values worked by hand from the timings of the cut-ins.
TEST(DirectionCurves, TheStampsFlashTheVeilsPourAndTheCardsSlideFollowTheirTimings)
{
    struct Tint {
        int32_t t;
        uint32_t tint;
    };
    // b = (t - 2080) x 256 / 600 - 128, c = b x b x 4 / 256, e = (256 - c) x 64 / 256.
    for (const Tint v : {Tint{2080, 0xff404040u}, Tint{2100, 0xff474747u}, Tint{2230, 0xff707070u},
                         Tint{2380, 0xff7f7f7fu}, Tint{2679, 0xff414141u}, Tint{2680, 0x40404040u}}) {
        // At 2230, b = 150 x 256 / 600 - 128 = -64, c = 64 and e = 48 (0x30), which added to the
        // base 0x40 gives 0x70. At the peak, 2380, the sum would be 0x80 and is held at 0x7f. From
        // 2680 on the colour is back at its base and the alpha drops to 0x40.
        EXPECT_EQ(GetArrestStampTint(v.t), v.tint) << v.t;
    }
    struct Pour {
        int32_t t;
        int band, offset;
    };
    // (min(t, 2450) - 1650) x (900 - band) / 800.
    for (const Pour v : {Pour{1650, 448, 0}, Pour{2050, 448, 226}, Pour{2450, 448, 452}, Pour{2050, 600, 150}}) {
        // At 2050 with a band of 448: 400 x 452 / 800 = 226. A higher band has less way to go, 150
        // for 600.
        EXPECT_EQ(GetDeathPourOffset(v.t, v.band), v.offset) << v.t << " " << v.band;
    }
    struct Slide {
        int32_t t;
        int offset;
    };
    for (const Slide v : {Slide{149, 0}, Slide{150, 100}, Slide{400, 180}, Slide{709, 279}, Slide{710, 280},
                          Slide{2000, 305}, Slide{3269, 329}, Slide{3270, 330}}) {
        // The card stands still until 150, jumps to 100 there, runs to 280 at 710 and then creeps
        // to 330 at 3270. At 2000 that is 280 + 1290 x 50 / 2560 = 305, with the fraction cut off.
        EXPECT_EQ(CardSlideOffset(v.t), v.offset) << v.t;
    }
}

TEST_F(DirectionTest, APlansTimeGrowsByItsStrategistsIntelligenceOverParameter201)
{
    GetGameData()->CHisakuElement::SetCount(20);
    CHisaku* plan = GetGameData()->GetHisaku(12);
    ASSERT_NE(plan, nullptr);
    Start();
    std::vector<CUnitFormation*> own;
    for (PooledNode* n = GetSideUnitList(0)->First(); n != nullptr; n = n->next) {
        own.push_back(static_cast<CUnitFormation*>(n->object));
    }
    ASSERT_GE(own.size(), 2u);
    CUnitFormation* enemy = FindActiveBattleUnit(16, GetBattleUnitManager());
    ASSERT_NE(enemy, nullptr);
    // Takes the skill from every unit of the side first, so that only those the case names can add
    // their intelligence.
    for (CUnitFormation* u : own) {
        u->entry.SetSkill(kSkillStrategist, 0);
    }
    own[0]->entry.SetIntelligence(90);
    own[1]->entry.SetIntelligence(75);
    enemy->entry.SetIntelligence(100);
    enemy->entry.SetSkill(kSkillStrategist, 1); // the other side's strategist lends nothing
    // D + s x 1000 / b, s the own strategists' intelligence, b parameter 201 (1 when not positive).
    struct Case {
        int32_t duration;
        int strategists, param;
        int32_t expected;
    };
    const Case cases[] = {
        {30'000, 1, 10, 30'000 + 90 * 1000 / 10},
        {30'000, 2, 10, 30'000 + 165 * 1000 / 10},
        {30'000, 2, 7, 30'000 + 165'000 / 7}, // 23,571: the division truncates
        {30'000, 1, 0, 30'000 + 90 * 1000},
        {30'000, 1, -3, 30'000 + 90 * 1000},
        {30'000, 0, 10, 30'000},
        {0, 2, 10, 0}, // a plan of no length stays so
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.duration << " " << c.strategists << " " << c.param);
        plan->SetEffectMonths(c.duration);
        for (int k = 0; k < 2; ++k) {
            // With one strategist only the first unit counts, 90; with two both do, 90 + 75 = 165.
            own[size_t(k)]->entry.SetSkill(kSkillStrategist, k < c.strategists ? 1 : 0);
        }
        SetParam(201, c.param);
        // Asked for side 0. The skill, the parameter and the plan's length are all changed after
        // Start, so the duration must be worked out from the current values at each call.
        EXPECT_EQ(GetSecretPlanDuration(0, 12), c.expected);
    }
}

TEST_F(DirectionTest, RetreatConfusesOnlyTheUnitsOwnArmy)
{
    Start();
    CUnitFormation* leaving = FindActiveBattleUnit(0, GetBattleUnitManager());
    CUnitFormation* sameArmy = FindActiveBattleUnit(1, GetBattleUnitManager());
    CUnitFormation* enemy = FindActiveBattleUnit(16, GetBattleUnitManager());
    ASSERT_NE(leaving, nullptr);
    ASSERT_NE(sameArmy, nullptr);
    ASSERT_NE(enemy, nullptr);
    QueueDirection(kDirectionTettai, 1, 0, 0, 0); // immediate: applied without its screen
    RunDirections(kFrameMs);
    // The unit that leaves is marked as escaped, its companion in the army as confused. The enemy
    // unit is the control: a confusion spread over the whole field would reach it.
    EXPECT_NE(leaving->flags & kUnitLeaderEscaped, 0u);
    EXPECT_NE(sameArmy->flags & kUnitConfused, 0u);
    EXPECT_EQ(enemy->flags & kUnitConfused, 0u);
}

TEST_F(DirectionTest, DecidedAttendedBattleEndsThroughItsResultDirections)
{
    Start();
    // The end checks have to be armed, or the time running out would not decide the battle.
    State().flags |= kBattleEndChecksArmed;
    State().timeLeft = 0; // time out: the defender wins an army battle
    State().tickDue = 1;
    BattleTick();
    EXPECT_EQ(State().flags & kBattleEnded, 0u) << "the result is queued, not applied";
    EXPECT_EQ(manager->count, 4); // wait, end reason, wait, defeat of the viewing attacker
    // Each tick now advances 100 ms, so more than 140 ticks are over 14 s, and the loop gives up
    // at 300 ticks, 30 s.
    State().frameTime = 100;
    int ticks = 0;
    while ((State().flags & kBattleEnded) == 0 && ticks < 300) {
        BattleTick();
        ++ticks;
    }
    EXPECT_NE(State().flags & kBattleEnded, 0u);
    EXPECT_GT(ticks, 140) << "about 15 s of wait, caption and defeat screen";
    // The winner is read only at the end; index 1 is the defender.
    EXPECT_EQ(State().sideWon[1], 1);
}

struct GuideLine {
    const CPerson* speaker;
    int pictureFlag;
};
std::vector<GuideLine> s_guideLines;

std::vector<int> s_guidePictures;

// The guide's lines by speaker and picture flag, and the guide pictures shown.
class CGuideLinePort : public CScriptedPlayerPort {
public:
    void ShowGuidePersonText(int, int, const char*, const CPerson* person, int pictureFlag, int) override
    {
        s_guideLines.push_back({person, pictureFlag});
    }
    void ShowGuidePicture(CQorvuSprite* sprite, int index) override
    {
        // A missing sprite is stored as -100, which no case expects, so a picture shown without
        // its sprite fails the comparison.
        s_guidePictures.push_back(sprite != nullptr ? index : -100);
    }
};

TEST_F(DirectionTest, TheCouncilOpensWithThreeGuideLinesFromTheAdvisorOrTheOnlineGuide)
{
    Start();
    // Never passed to anything: constructing it is enough for the guide's lines to arrive in the
    // vectors above.
    CGuideLinePort guide;
    struct Case {
        int onlineFlag;
        int advisor, ruler;
        const CPerson* speaker;
        size_t lines;
    };
    const Case cases[] = {
        {0, 1, 10, GetPerson(1), 3},    // the advisor to the ruler
        {0, -1, 10, nullptr, 0},        // no advisor: nothing
        {0, 1, -1, nullptr, 0},         // no ruler: nothing
        {1, -1, -1, GetPerson(194), 3}, // online: the guide speaks, advisor or not
    };
    for (const Case& c : cases) {
        s_guideLines.clear();
        // Written straight into the state, so each case has its own advisor and ruler, whatever
        // was picked when the battle started.
        State().advisor = c.advisor;
        State().playerRuler = c.ruler;
        ShowCouncilGuideMessages(c.onlineFlag);
        // ASSERT, because the loop below indexes the lines by the expected count.
        ASSERT_EQ(s_guideLines.size(), c.lines) << c.onlineFlag << " " << c.advisor << " " << c.ruler;
        for (size_t i = 0; i < c.lines; ++i) {
            EXPECT_EQ(s_guideLines[i].speaker, c.speaker) << i;
            EXPECT_EQ(s_guideLines[i].pictureFlag, i == 1 ? 1 : 0) << "the guide picture beside the second line only";
        }
    }
}

TEST_F(DirectionTest, AnAdviceMessageShowsItsGuidePictureBesideTheLine)
{
    Start();
    CGuideLinePort guide;
    State().advisor = 1;
    struct Case {
        int guideImage;
        std::vector<int> pictures;
        int pictureFlag;
    };
    const Case cases[] = {
        {5, {5}, 1}, // picture 5 on the overlay sprite
        {36, {36}, 1},
        {-1, {}, 0}, // none: the plain face layout
    };
    for (const Case& c : cases) {
        s_guideLines.clear();
        s_guidePictures.clear();
        // The first parameter is the text and the third the guide picture, with -1 for none.
        PushDirection(manager, kDirectionMsgAdvice, 6338, 0, c.guideImage);
        // Only rules out the -1 of a message that never ends; how long it stays is not checked
        // here.
        EXPECT_GE(RunToEnd(), 0);
        EXPECT_EQ(s_guidePictures, c.pictures) << c.guideImage;
        ASSERT_EQ(s_guideLines.size(), 1u) << c.guideImage;
        EXPECT_EQ(s_guideLines[0].speaker, GetPerson(1)) << "the advisor speaks";
        EXPECT_EQ(s_guideLines[0].pictureFlag, c.pictureFlag) << c.guideImage;
    }
}

TEST_F(DirectionTest, AdviceAddressCutsLongArmyNames)
{
    struct Case {
        const char* name;
        const char* address;
    };
    // The cut falls on the first character boundary at or after 8 bytes. With a single-byte letter
    // in front the boundaries are 1, 3, 5, 7 and 9, so 9 bytes stay. The dots appear only when
    // something was cut.
    const Case cases[] = {
        {"攻め手", "攻め手殿"},
        {"あいうえ", "あいうえ殿"},      // 8 bytes: whole
        {"あいうえお", "あいうえ…殿"},   // 10 bytes: cut to 8, never half a character
        {"aあいうえお", "aあいうえ…殿"}, // 11 bytes: cut to 9
    };
    for (const Case& c : cases) {
        char out[40] = {};
        FormatArmyAddress(c.name, out, int(sizeof(out)));
        EXPECT_STREQ(out, c.address) << c.name;
    }
}

TEST_F(DirectionTest, SmallTablesOfTheDirections)
{
    // The death card's fade: a straight line through (1850, 255) and (2450, 0); none when a = c.
    struct Line {
        int32_t a, b, c, s, x, value;
    };
    for (const Line l :
         {Line{2450, 255, 1850, 0, 1850, 255}, Line{2450, 255, 1850, 0, 2150, 127}, Line{2450, 255, 1850, 0, 2449, 0},
          Line{100, 0, 0, 10, 55, 5}, Line{100, 0, 0, -10, 55, -5}, Line{7, 3, 7, 9, 100, 0}}) {
        // The value is b at x = c and s at x = a. Halfway, at 2150, 255 x 300 / 600 = 127.5 gives
        // 127, and -5.5 gives -5: the result is cut towards 0. With a = c there is no line and no
        // division, just 0.
        EXPECT_EQ(InterpolateAt(l.a, l.b, l.c, l.s, l.x), l.value) << l.a << " " << l.c << " " << l.x;
    }
    EXPECT_EQ(GetArrowEffectKind(4), 39) << "the centre cell points as the top-left one";
    EXPECT_EQ(GetArrowEffectKind(0), 39);
    EXPECT_EQ(GetArrowEffectKind(8), 35);
    EXPECT_EQ(GetEndReasonImage(0), 2549);
    EXPECT_EQ(GetEndReasonImage(6), 2555);
    // Reasons run from 0 to 6; the first number past them has no picture and gives -1.
    EXPECT_EQ(GetEndReasonImage(7), -1);
    EXPECT_EQ(GetTacticClassPicture(3, 1), 426);
    EXPECT_EQ(GetTacticClassPicture(3, 0), 427);
    EXPECT_EQ(CardSlideOffset(149), 0);
    // The steep stretch written as its formula: 156620 / 560, cut to 279.
    EXPECT_EQ(CardSlideOffset(709), (180 * 709 + 29000) / 560);
    EXPECT_EQ(CardSlideOffset(3270), 330);
    EXPECT_EQ(GetVictoryStrokeTime(23), 1763);
}

namespace {

struct Queued {
    int kind;
    int32_t p0;
};

// The requests waiting in the ring, oldest first.
std::vector<Queued> QueuedRequests(const DirectionManager* m)
{
    std::vector<Queued> out;
    for (int i = 0; i < m->count; ++i) {
        // Reads from the head round the end of the array without taking anything out, so the ring
        // can still be run or counted afterwards.
        const DirectionRequest& r = m->requests[(m->head + i) % kDirectionRingSize];
        out.push_back({r.kind, r.p[0]});
    }
    return out;
}

std::vector<int32_t> AdviceIds(const std::vector<Queued>& queued)
{
    std::vector<int32_t> ids;
    for (const Queued& q : queued) {
        // The first parameter is a text id only for advice messages. In a wait it is a time and in
        // a sound request a sound, so the other kinds are left out.
        if (q.kind == kDirectionMsgAdvice) {
            ids.push_back(q.p0);
        }
    }
    return ids;
}

} // namespace

TEST_F(DirectionTest, TheSampleBattleOpensWithItsGuidanceOnce)
{
    setup.SetMode(kBattleModeArmy);
    // Start is not used here because it passes 0 as the last argument. The 1 marks a sample
    // battle, without which no guidance is given.
    ASSERT_EQ(InitBattleState(&scene->State(), &setup, 0, 0, -1, 0, 1), 1);
    ASSERT_EQ(SetupBattle(&setup, &heaps.heaps.map, &heaps.heaps.second, &heaps.heaps.third), 1);
    ResetDirectionQueue();
    State().tutorialSwitch = 1;
    StartTutorialGuidance(&State());
    const std::vector<Queued> opening = QueuedRequests(manager);
    // ASSERT, since front and back of an empty vector must not be read.
    ASSERT_FALSE(opening.empty());
    EXPECT_EQ(opening.front().kind, kDirectionWait);
    EXPECT_EQ(opening[1].kind, kDirection2DSE);
    EXPECT_EQ(opening[1].p0, 13);
    EXPECT_EQ(opening.back().kind, kDirectionResumption);
    // Steps 0, 30, 31, 32, then 1 and 2 at the headquarters, then 33 and 34 (mouse, a city map).
    EXPECT_EQ(AdviceIds(opening), (std::vector<int32_t>{6338, 6368, 6369, 6370, 6339, 6340, 6404, 6405}));
    int cameras = 0;
    for (const Queued& q : opening) {
        cameras += q.kind == kDirectionCameraMove ? 1 : 0;
    }
    EXPECT_EQ(cameras, 2) << "to both headquarters";
    EXPECT_NE(State().advisor, -1) << "the advisor speaks the guidance";
    EXPECT_NE(State().advisor, State().playerRuler) << "never the ruler himself";

    // Every trigger queues its block once; a second call finds its first step shown.
    struct Trigger {
        const char* name;
        // A plain function pointer, which works because none of the lambdas captures anything.
        void (*run)(BattleState*);
        int firstStep;
    };
    const Trigger triggers[] = {
        {"tactic", [](BattleState* s) { RunTacticGuidance(s); }, 6},
        {"engagement",
         [](BattleState* s) {
             RunEngagementGuidance(s, BattlePoint{100 * 1024, 100 * 1024});
         },
         14},
        {"plan ready", [](BattleState* s) { RunPlanReadyGuidance(s); }, 16},
        {"selection",
         [](BattleState* s) {
             RunSelectionGuidance(s, BattlePoint{100 * 1024, 100 * 1024}, 2);
         },
         23},
        {"command window", [](BattleState* s) { RunCommandWindowGuidance(s, 10, 10); }, 21},
        {"gate",
         [](BattleState* s) {
             RunTargetAttackGuidance(s, BattlePoint{100 * 1024, 100 * 1024});
         },
         25},
        {"capture", [](BattleState* s) { RunCaptureGuidance(s); }, 26},
        {"sighting",
         [](BattleState* s) {
             RunSightingGuidance(s, BattlePoint{100 * 1024, 100 * 1024});
         },
         3},
    };
    // All triggers run on the same state, so the steps one has shown stay marked for those after
    // it.
    for (const Trigger& t : triggers) {
        // Empties the ring but not the marks of shown steps. That way the list holds this
        // trigger's block alone, and the second run below can stay silent only because of the
        // marks.
        ResetDirectionQueue();
        t.run(&State());
        const std::vector<Queued> first = QueuedRequests(manager);
        EXPECT_FALSE(AdviceIds(first).empty()) << t.name;
        EXPECT_EQ(first.back().kind, kDirectionResumption) << t.name << ": the block ends the guidance";
        EXPECT_EQ(IsAdviceStepDue(&State(), t.firstStep), 0) << t.name;
        ResetDirectionQueue();
        t.run(&State());
        EXPECT_EQ(manager->count, 0) << t.name << " runs once";
    }
    ResetDirectionQueue();
    StartTutorialGuidance(&State());
    EXPECT_EQ(manager->count, 0) << "the opening once";
    // Steps 45 and 46 are only marked.
    EXPECT_EQ(ShowAdviceStep(&State(), 45, -1), 6446);
    // The call returned the step's text id, yet nothing was put in the ring.
    EXPECT_EQ(manager->count, 0);
}

TEST_F(DirectionTest, NoGuidanceOutsideSampleBattlesOrWithTheTutorialOff)
{
    struct Case {
        int mode, sample, tutorial;
    };
    // Each case breaks just one of the three conditions: no sample battle, the tutorial switched
    // off, or a mode other than the army battle.
    constexpr Case kCases[] = {{kBattleModeArmy, 0, 1}, {kBattleModeArmy, 1, 0}, {kBattleModeOnline1, 1, 1}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.mode * 100 + c.sample * 10 + c.tutorial);
        setup.SetMode(c.mode);
        ASSERT_EQ(InitBattleState(&scene->State(), &setup, 0, 0, -1, 0, c.sample), 1);
        State().tutorialSwitch = c.tutorial;
        ResetDirectionQueue();
        StartTutorialGuidance(&State());
        RunTacticGuidance(&State());
        RunSelectionGuidance(&State(), BattlePoint{0, 0}, 3);
        EXPECT_EQ(manager->count, 0);
        // A refused step gives -1 instead of a text id.
        EXPECT_EQ(ShowAdviceStep(&State(), 7, -1), -1);
    }
}

TEST_F(DirectionTest, TheAdvisorOutsideArmyBattlesIsTheGuide)
{
    setup.SetMode(kBattleModeSample);
    ASSERT_EQ(InitBattleState(&scene->State(), &setup, 0, 0, -1, 0, 1), 1);
    // The sample flag is set here, yet the guide is picked, so it is the mode that decides. The
    // next line checks that the stored advisor agrees.
    EXPECT_EQ(PickBattleAdvisor(&State(), 0), kAdvisorOutsideArmyBattles);
    EXPECT_EQ(GetBattleAdvisor(), kAdvisorOutsideArmyBattles);
}
