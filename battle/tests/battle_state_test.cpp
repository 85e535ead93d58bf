/*
 * Plays a small battle with one unit a side and checks its clock, endings, gauges, reserves,
 * checksum, technology bonuses and options. The fixture prepares a BattleSetup, Start turns it
 * into a running battle, and TearDown releases the scene. Time comes from the headless host clock:
 * a clock test resets the battle's clocks, advances the host by a known amount and calls
 * BattleFrameStep. The rule tests instead write fields of the shared battle state and run single
 * unattended ticks. Such fields are written after Start, which fills them from the setup.
 */
#include "battle/sim/battle_state.h"

#include <gtest/gtest.h>

#include "battle/sim/unit_formation.h"
#include "battle/tests/battle_fixture.h"
#include "game/game.h"
#include "game/game_options.h"
#include "host/clock.h"
#include "host/headless/headless.h"
#include "world/game_data.h"
#include "world/person_tables.h"
#include "world/record_bits.h"
#include "world/tests/world_fixture.h"

namespace {

class BattleStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallTestBattleWorld();
        host::headless::SetClock(10000);
        state = GetBattleState();
        setup.Clear();
        ResetBattleSetup(&setup);
        setup.SetMode(kBattleModeArmy);
        setup.SetReserveTroops(0, 1000);
        setup.SetReserveTroops(1, 1000);
        FillBattleUnitEntryFromPerson(0, setup.Entry(0), 0, 3000);
        FillBattleUnitEntryFromPerson(10, setup.Entry(60), 0, 3000);
    }
    // The mode has to be in the setup before InitBattleState reads it, and the state has to exist
    // before SetupBattle builds the units on the test heaps. A failed ASSERT here leaves Start but
    // not the calling test.
    void Start(int mode)
    {
        setup.SetMode(mode);
        ASSERT_EQ(InitBattleState(state, &setup, -1, 1, -1, 0, 0), 1);
        ASSERT_EQ(SetupBattle(&setup, &heaps.heaps.map, &heaps.heaps.second, &heaps.heaps.third), 1);
    }
    // Runs while the heaps member still exists. Tests that release the scene inside their loop, or
    // that never call SetupBattle, reach this too, so the release has to cope with having no scene
    // left.
    void TearDown() override { ReleaseBattleScene(); }
    BattleState* state = nullptr;
    BattleSetup setup;
    TestBattleHeaps heaps;
};

} // namespace

struct FrameCase {
    int speed;
    uint32_t elapsed;
    int tickDue;
    // Read only for cases where a tick falls due.
    uint32_t carriedScaled; // now - last tick time after a tick
};

TEST_F(BattleStateTest, TicksFallDueByTheScaledClock)
{
    // A tick needs 100 scaled units, and each speed step doubles the clock: 100 ms at speed 0, 50
    // ms at speed 1, 25 ms at speed 2.
    constexpr FrameCase kCases[] = {
        {0, 99, 0, 0}, {0, 100, 1, 0}, {0, 130, 1, 30}, // the remainder carries
        {2, 24, 0, 0}, {2, 25, 1, 0},  {1, 60, 1, 20},  // 60 x 2 = 120: 20 scaled units carry
    };
    for (const FrameCase& c : kCases) {
        Start(kBattleModeArmy);
        SetBattleSpeed(state, c.speed);
        // Makes the present moment the start of the count, so that the elapsed time of the case is
        // exactly what the frame sees.
        ResetBattleClocks(state);
        host::headless::AdvanceClock(c.elapsed);
        BattleFrameStep(0);
        EXPECT_EQ(state->tickDue, c.tickDue) << c.speed << " " << c.elapsed;
        EXPECT_EQ(state->tickCount, c.tickDue) << c.speed << " " << c.elapsed;
        if (c.tickDue != 0) {
            EXPECT_EQ(host::TimeGetTime() - state->lastTickTime, c.carriedScaled) << c.speed << " " << c.elapsed;
        }
        ReleaseBattleScene();
    }
}

TEST_F(BattleStateTest, BetweenTicksGameTimeRunsInSubTicksOfATwoHundredFiftySixth)
{
    struct SubTickCase {
        int speed;
        uint32_t elapsed;
        int subTick;
        uint32_t gameTime;
    };
    // The sub-tick is truncated first and the game time is then derived from it, so two roundings
    // add up: 99 ms gives 253 (from 253.44), and 253 x 100 / 256 gives 98, not 99.
    constexpr SubTickCase kCases[] = {
        {0, 50, 128, 50}, // 50 x 256 / 100; 128 x 100 / 256
        {1, 40, 204, 79}, // 80 scaled: 204.8 and 79.7 truncate
        {0, 99, 253, 98},
        {0, 0, 0, 0},
    };
    for (const SubTickCase& c : kCases) {
        SCOPED_TRACE(c.speed * 1000 + int(c.elapsed));
        Start(kBattleModeArmy);
        SetBattleSpeed(state, c.speed);
        ResetBattleClocks(state);
        host::headless::AdvanceClock(c.elapsed);
        BattleFrameStep(0);
        EXPECT_EQ(state->tickDue, 0);
        EXPECT_EQ(state->subTick, c.subTick);
        EXPECT_EQ(state->gameTime, c.gameTime);
        EXPECT_EQ(state->gameTimeStep, int32_t(c.gameTime));
        // The tick that falls due brings the game time to the whole tick.
        host::headless::AdvanceClock(100);
        // At speed 1 the clock now stands at 80 + 200 = 280 scaled units, yet one frame runs one
        // tick. The step is what remains of that tick: 100 - 79 = 21.
        BattleFrameStep(0);
        EXPECT_EQ(state->tickCount, 1);
        EXPECT_EQ(state->gameTime, 100u);
        EXPECT_EQ(state->gameTimeStep, int32_t(100 - c.gameTime));
        ReleaseBattleScene();
    }
}

TEST_F(BattleStateTest, PausedFramesRunAsTicksWithoutTime)
{
    Start(kBattleModeArmy);
    ResetBattleClocks(state);
    state->paused = 1;
    const int left = state->timeLeft;
    // Enough for five ticks at speed 0. A paused frame still reports a tick and a turn as due, so
    // work hung on them goes on, but neither the tick count nor the time left moves.
    host::headless::AdvanceClock(500);
    BattleFrameStep(0);
    EXPECT_EQ(state->tickDue, 1);
    EXPECT_EQ(state->turnDue, 1);
    EXPECT_EQ(state->tickCount, 0);
    EXPECT_EQ(state->timeLeft, left);
}

struct EndCase {
    int mode;
    int troops0, troops1; // field troops; the reserves are emptied
    int won0, won1;
    const char* why;
};

TEST_F(BattleStateTest, TimeOutAndExhaustion)
{
    // Side 0 attacks and side 1 defends. Offline, the defender wins even with 100 troops against
    // 2,900; online the troop counts decide.
    constexpr EndCase kCases[] = {
        {kBattleModeArmy, 2900, 100, 0, 1, "offline time-out goes to the defender"},
        {kBattleModeSample, 2900, 100, 1, 0, "online: more troops win"},
        {kBattleModeSample, 500, 500, 0, 0, "online: equal troops draw"},
        {kBattleModeArmy, 0, 0, 0, 1, "both exhausted offline: the defender"},
        {kBattleModeSample, 0, 0, 0, 0, "both exhausted online: a draw"},
    };
    for (const EndCase& c : kCases) {
        Start(c.mode);
        BattleUnitManager* m = GetBattleUnitManager();
        m->units[0].troops = c.troops0;
        m->units[16].troops = c.troops1;
        // Start filled the reserves with 1,000 a side; left there, they would keep a side with no
        // field troops from being exhausted.
        state->reserveTroops[0] = 0;
        state->reserveTroops[1] = 0;
        // Exactly one tick's worth, so the single tick below brings the time-out.
        state->timeLeft = 100;
        RunOneUnattendedTick(state);
        // Checked apart from the winners, because a draw leaves both sideWon at 0, just like a
        // battle still going on.
        EXPECT_NE(state->flags & kBattleEnded, 0u) << c.why;
        EXPECT_EQ(state->sideWon[0], c.won0) << c.why;
        EXPECT_EQ(state->sideWon[1], c.won1) << c.why;
        ReleaseBattleScene();
    }
}

TEST_F(BattleStateTest, GaugesGainAtTheirRatesAndStopAt120)
{
    SetParam(161, 0); // counts as 1: every tick
    SetParam(162, 1);
    SetParam(163, 1000000);
    Start(kBattleModeArmy);
    for (int i = 0; i < 10; ++i) {
        state->timeLeft = 1000000; // no end
        RunOneUnattendedTick(state);
    }
    // Every 100 ms is a multiple of 1 for the main armies and of 2 for the others.
    EXPECT_EQ(state->gauges[0], 10);
    EXPECT_EQ(state->gauges[1], 10);
    SetParam(161, 200);
    for (int i = 0; i < 4; ++i) {
        // The time left must step down here, since the gains depend on which multiples it meets.
        // Any four successive steps of 100 hold two multiples of 200 and one of 400, so the gauges
        // go from 10 to 12 and from 10 to 11.
        state->timeLeft = 1000000 - 100 * i;
        RunOneUnattendedTick(state);
    }
    EXPECT_EQ(state->gauges[0], 12); // every 200 ms
    EXPECT_EQ(state->gauges[1], 11); // every 400 ms
    AddGauge(0, 500);
    EXPECT_EQ(state->gauges[0], kGaugeMaximum);
    SubGauge(0, 500);
    EXPECT_EQ(state->gauges[0], 0);
}

TEST_F(BattleStateTest, AGaugePeriodOfZeroOrBelowFromTheDataCountsAsOne)
{
    Start(kBattleModeArmy);
    SetParam(162, 1);
    SetParam(164, 1);
    // Neither 1,000,000 nor 999,900 is a multiple of 7, so a gain with -7 shows that the period
    // became 1 and not its absolute value.
    for (const int period : {0, -7}) {
        SCOPED_TRACE(period);
        SetParam(161, period);
        SetParam(163, period);
        state->gauges[0] = 0;
        state->timeLeft = 1000000;
        RunOneUnattendedTick(state);
        EXPECT_EQ(state->gauges[0], 1) << "a gain on every tick, and no division by the data's value";
    }
}

TEST_F(BattleStateTest, ReservesStopAtTheirBounds)
{
    Start(kBattleModeArmy);
    // The reserve holds 1,000, so the subtraction stops at 0 instead of going to -4,000; the
    // addition below would pass INT32_MAX by 1,000 and stops there.
    SubReserveTroops(0, 5000);
    EXPECT_EQ(state->reserveTroops[0], 0);
    AddReserveTroops(1, INT32_MAX);
    EXPECT_EQ(state->reserveTroops[1], INT32_MAX);
    AddReserveTroops(2, 5); // no third side
    AddFieldBonus(-1, 5);
    EXPECT_EQ(GetViewingSide(state), 0);
    EXPECT_EQ(GetOtherSide(state), 1);
}

TEST_F(BattleStateTest, ChecksumFollowsTheUnits)
{
    Start(kBattleModeSample);
    // Computed twice to show that taking the checksum does not itself change what it covers; one
    // soldier fewer must then change it.
    const uint32_t a = ComputeBattleChecksum(state);
    EXPECT_EQ(a, ComputeBattleChecksum(state));
    GetBattleUnitManager()->units[0].troops -= 1;
    EXPECT_NE(a, ComputeBattleChecksum(state));
}

TEST_F(BattleStateTest, TechnologyBonusByLevel)
{
    Start(kBattleModeArmy);
    CTechnology* t = GetGameData()->GetTechnology(3);
    // Levels are stored by kind while the bonus is asked for by technology index, hence 5 in
    // SetTechnologyLevel and 3 in GetTechnologyBonus.
    t->SetKind(5);
    t->SetBonusBase(10);
    t->SetShownValue(-3);
    struct Case {
        int level, bonus;
    };
    // The bonus is base + (level - 1) x shown value, never below 0, and 0 at level 0. Level 3
    // gives 10 - 2 x 3 = 4; level 5 would give -2 and so gives 0.
    constexpr Case kCases[] = {{0, 0}, {1, 10}, {3, 4}, {5, 0}, {9, 0}, {INT32_MAX, 0}};
    for (const Case& c : kCases) {
        setup.SetTechnologyLevel(1, 5, c.level);
        EXPECT_EQ(GetTechnologyBonus(1, 3), c.bonus) << c.level;
    }
    t->SetShownValue(100);
    setup.SetTechnologyLevel(0, 5, INT32_MAX);
    EXPECT_EQ(GetTechnologyBonus(0, 3), INT32_MAX); // no overflow
    EXPECT_EQ(GetTechnologyBonus(2, 3), INT32_MAX); // another side reads side 0
    EXPECT_EQ(GetTechnologyBonus(0, -1), 0);
}

TEST_F(BattleStateTest, SpeedAndAutoPauseComeFromTheOptionsInArmyBattlesOnly)
{
    struct OptionCase {
        int mode, speedOption, pauseOption, messageOption;
        int speed, autoPause, messageSpeed;
    };
    // Speed and auto-pause stay 0 outside army battles whatever the options say; the message speed
    // is taken in all the modes listed.
    constexpr OptionCase kCases[] = {
        {kBattleModeArmy, 1, 1, 2, 1, 1, 2},
        {kBattleModeArmy, 7, 0, -3, 2, 0, 0}, // clamped to 0..2
        {kBattleModeOnline1, 2, 1, 1, 0, 0, 1},
        {kBattleModeSample, 2, 1, 1, 0, 0, 1},
    };
    GameOptionsRecord& options = GetGameOptions();
    for (const OptionCase& c : kCases) {
        SCOPED_TRACE(c.mode * 10 + c.speedOption);
        options.SetBattleSpeedSetting(c.speedOption);
        options.SetPauseWhileSelectingSetting(c.pauseOption);
        options.SetMessageSpeedSetting(c.messageOption);
        setup.SetMode(c.mode);
        ASSERT_EQ(InitBattleState(state, &setup, -1, 1, -1, 0, 0), 1);
        EXPECT_EQ(state->speed, c.speed);
        EXPECT_EQ(state->autoPauseOption, c.autoPause);
        EXPECT_EQ(state->messageSpeed, c.messageSpeed);
    }
    // The options record is shared by the whole process, so it is put back to 0 for the tests that
    // follow.
    options.SetBattleSpeedSetting(0);
    options.SetPauseWhileSelectingSetting(0);
    options.SetMessageSpeedSetting(0);
}
