// A battle played by the player's orders, and the order, tactic, plan and withdrawal rules.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "battle/sim/ai/battle_ai.h"
#include "battle/sim/ai/btl_ai_helpers.h"
#include "battle/sim/ai/btl_algo_offence.h"
#include "battle/sim/battle_field.h"
#include "battle/sim/battle_online.h"
#include "battle/sim/battle_order.h"
#include "battle/sim/battle_state.h"
#include "battle/sim/battle_tallies.h"
#include "battle/sim/battle_withdrawal.h"
#include "battle/sim/duel_rules.h"
#include "battle/sim/secret_plans.h"
#include "battle/sim/tactic_effects.h"
#include "battle/sim/unit_formation.h"
#include "battle/sim/unit_movement.h"
#include "battle/stage/battle_scene.h"
#include "battle/stage/direction_manager.h"
#include "battle/stage/player_orders.h"
#include "battle/tests/battle_fixture.h"
#include "battle/tests/scripted_battle_face.h"
#include "world/adjust_param.h"
#include "world/city.h"
#include "world/force.h"
#include "world/game_data.h"
#include "world/person.h"
#include "world/person_tables.h"
#include "world/record_bits.h"
#include "world/reference_tables.h"
#include "world/tests/world_fixture.h"

namespace {

constexpr int kFireTactic = 5;  // harms the enemy within reach
constexpr int kCheerTactic = 6; // heals the own side

int s_questions = 0;
int s_answer = 1;
int s_lastQuestion = -1;

int AnswerQuestion(int id)
{
    ++s_questions;
    s_lastQuestion = id;
    return s_answer;
}

int s_speeches = 0;
std::string s_lastSpeech;

void RecordSpeech(const CPerson*, const char* text)
{
    ++s_speeches;
    s_lastSpeech = text != nullptr ? text : "";
}

void WriteTactic(int index, int targetKind, int cost, int reach, int duration, int amount)
{
    WriteTestTactic(index, targetKind, cost, reach, duration, amount);
}

class BattleOrdersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallTestBattleWorld();
        ResetBattleState(GetBattleState());
        ResetBattleOnline();
        InstallBattleQuestion(&AnswerQuestion);
        InstallBattleSpeech(&RecordSpeech);
        s_speeches = 0;
        s_questions = 0;
        s_answer = 1;
        InstallTestTactics();
        WriteTactic(kFireTactic, kTacticTargetEnemySide, 30, 100'000, 5000, 20);
        WriteTactic(kCheerTactic, kTacticTargetOwnSide, 20, 100'000, 5000, 20);
        setup.Clear();
        ResetBattleSetup(&setup);
        setup.SetStamp(kBattleSetupStamp);
        setup.SetMode(kBattleModeArmy);
        setup.SetMapId(3);
        setup.SetCommander(0, 0);
        setup.SetCommander(1, 10);
        setup.SetReserveTroops(0, 3000);
        setup.SetReserveTroops(1, 2000);
        setup.SetSecretPlan(0, kPlanReinforce);
        setup.SetSecretPlan(1, -1);
        struct U {
            int entry, person, type, troops;
        };
        constexpr U kUnits[] = {{0, 0, 1, 6000},   {1, 1, 0, 5000},   {2, 2, 2, 4000},
                                {60, 10, 0, 5000}, {61, 11, 2, 4000}, {62, 20, 1, 3000}};
        for (const U& u : kUnits) {
            ASSERT_EQ(FillBattleUnitEntryFromPerson(u.person, setup.Entry(u.entry), u.type, u.troops), 1);
        }
        setup.Entry(0).SetTacticIndex(kFireTactic);
    }
    void TearDown() override
    {
        ReleaseBattleScene();
        InstallBattleQuestion(nullptr);
        InstallBattleSpeech(nullptr);
        ResetBattleOnline();
    }

    // The player commands army 0 in an attended battle.
    void Start(int unattended = 0, int mode = kBattleModeArmy)
    {
        setup.SetMode(mode);
        state = GetBattleState();
        ASSERT_EQ(InitBattleState(state, &setup, unattended != 0 ? -1 : 0, unattended, -1, 0, 0), 1);
        ASSERT_EQ(SetupBattle(&setup, &heaps.heaps.map, &heaps.heaps.second, &heaps.heaps.third), 1);
        if (unattended == 0) {
            state->playerSideMask = 1;
        }
    }
    void Ticks(int n)
    {
        for (int i = 0; i < n && (state->flags & kBattleEnded) == 0; ++i) {
            RunOneUnattendedTick(state);
        }
    }
    CUnitFormation& Unit(int slot) { return GetBattleUnitManager()->units[slot]; }

    BattleSetup setup;
    TestBattleHeaps heaps;
    BattleState* state = nullptr;
};

} // namespace

TEST_F(BattleOrdersTest, ABattlePlayedByOrders)
{
    Start();
    BattleUnitManager* m = GetBattleUnitManager();
    // Select: two units of the player's army; an enemy unit cannot be selected.
    SelectUnit(Unit(0), 0, 0);
    SelectUnit(Unit(1), 1, 0);
    SelectUnit(Unit(16), 1, 0);
    EXPECT_EQ(GetSelectedMask(0), 0x3u);
    EXPECT_EQ(GetSelectedMask(1), 0u);

    // Move: to a point ahead of them; the order runs after the lockstep delay and they march.
    const BattlePoint start = Unit(1).Position();
    const BattlePoint goal{start.x, start.y + 600 * 1024};
    IssueOrderToSelected(m, goal, nullptr, 0, 0);
    EXPECT_EQ(Unit(1).orderGoalPoint, goal);
    Ticks(20);
    EXPECT_EQ(Unit(1).movePoint, goal);
    EXPECT_NE(Unit(1).Position(), start) << "the unit marches";

    // Attack: the unit selected alone, an enemy under the cursor.
    SelectUnit(Unit(2), 0, 0);
    IssueOrderToSelected(m, Unit(16).Position(), &Unit(16), 0, 0);
    Ticks(10);
    EXPECT_EQ(Unit(2).target, &Unit(16));
    EXPECT_EQ(Unit(2).orderGoalObject, &Unit(16));

    // Tactic: paid from the army's points, it strikes every enemy in reach.
    state->gauges[0] = 100;
    const int before16 = Unit(16).troops;
    ASSERT_EQ(OrderUnitTactic(Unit(0)), 1);
    Ticks(10);
    EXPECT_EQ(state->gauges[0] < 100, true);
    EXPECT_EQ(HasTacticEffect(Unit(16), kFireTactic), 1);
    EXPECT_EQ(HasTacticEffect(Unit(17), kFireTactic), 1);
    EXPECT_EQ(HasTacticEffect(Unit(0), kFireTactic), 0) << "not the own side";
    EXPECT_LT(Unit(16).troops, before16);

    // Secret plan: reinforcement fills the main army from the reserve.
    Unit(1).troops = 1000;
    const int reserve = state->reserveTroops[0];
    UseSecretPlanByKey(state);
    Ticks(10);
    EXPECT_EQ(state->activePlan[0], kPlanReinforce);
    EXPECT_EQ(state->planUsed[0], 1);
    EXPECT_EQ(GetBattleTallies().plansStarted[0], kPlanReinforce);
    EXPECT_LT(state->reserveTroops[0], reserve);
    EXPECT_GT(Unit(1).troops, 1000);
    UseSecretPlanByKey(state);
    EXPECT_EQ(m->delayedQueue->rings[0][m->delayedQueue->writeIndex[0] - 1].kind, kOrderSecretPlan)
        << "the last order is still the first plan order";

    // Withdraw: the player is asked, and the other side wins.
    OrderArmyWithdraw(0);
    Ticks(10);
    EXPECT_EQ(s_questions, 1);
    EXPECT_EQ(state->sideWon[1], 1);
    EXPECT_EQ(state->sideWon[0], 0);
    EXPECT_NE(state->flags & kBattleEnded, 0u);
    EXPECT_EQ(GetBattleTallies().mainArmyWithdrew, 1);
}

// A unit that came home and waits for its refill is the player's to send out again: it is waiting,
// not out of the battle, so the camp's click selects it (a routed unit, held defeated by its
// leader's fate, is not), and the order refills it.
TEST_F(BattleOrdersTest, AUnitWaitingAtHomeIsSelectedThroughItsCampAndSortiesRefilled)
{
    Start();
    BattleUnitManager* m = GetBattleUnitManager();
    CUnitFormation& home = Unit(2);
    CUnitFormation& routed = Unit(1);
    home.troops = 0;
    WithdrawToHeadquarters(home, 0);
    routed.flags |= kUnitOutOfBattle | kUnitLeaderKilled;
    WithdrawToHeadquarters(routed, 0);
    ASSERT_EQ(home.ActionCode(), kActionWithdrawn);
    ASSERT_EQ(home.flags & kUnitOutOfBattle, 0u) << "waiting at home, not out";
    ASSERT_EQ(routed.ActionCode(), kActionDefeated);
    ASSERT_NE(routed.flags & kUnitOutOfBattle, 0u) << "the routed unit stays out";
    struct SelectCase {
        const char* what;
        CUnitFormation* unit;
        int selectable;
    };
    const SelectCase kCases[] = {
        {"waiting at home", &home, 1}, {"out in the field", &routed, 0}, {"in the field", &Unit(0), 1}};
    for (const SelectCase& c : kCases) {
        EXPECT_EQ(CanPlayerSelect(*c.unit), c.selectable) << c.what;
    }
    DeselectAllUnits();
    SelectUnit(home, 0, 0);
    ASSERT_EQ(GetSelectedMask(0), 1u << home.slot);
    const int reserve = state->reserveTroops[0];
    const BattlePoint field = Unit(0).Position() + BattlePoint{0, 300 * 1024};
    IssueOrderToSelected(m, field, nullptr, 0, 0);
    Ticks(5);
    EXPECT_NE(home.ActionCode(), kActionWithdrawn) << "it left the camp";
    EXPECT_GT(home.troops, 0) << "with men from the reserve";
    EXPECT_EQ(state->reserveTroops[0], reserve - home.troops);
    EXPECT_EQ(home.flags & kUnitOutOfBattle, 0u);
}

TEST_F(BattleOrdersTest, WithdrawalRefusedAutomaticAndOnline)
{
    struct Case {
        int unattended, mode, answer, ended, endReason;
    };
    constexpr Case kCases[] = {
        {0, kBattleModeArmy, 0, 0, -1},    // the player says no
        {1, kBattleModeArmy, 1, 1, 3},     // automatic: side 0 withdrew, reason 3, nobody asked
        {0, kBattleModeOnline1, 1, 0, -1}, // online matches do not withdraw
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.mode * 10 + c.unattended);
        s_answer = c.answer;
        Start(c.unattended, c.mode);
        WithdrawArmy(0);
        EXPECT_EQ((state->flags & kBattleEnded) != 0 ? 1 : 0, c.ended);
        EXPECT_EQ(state->endReason, c.endReason);
        ReleaseBattleScene();
    }
}

TEST_F(BattleOrdersTest, TheWithdrawalQuestionFitsTheSideAndTheCityBehindIt)
{
    // City 3 names map 3; a defender whose force holds another city is asked as an attacker is.
    struct Case {
        const char* what;
        int playerArmy, slot, mode, sample, refuge, question;
    };
    constexpr Case kCases[] = {
        {"the attacker's main army", 0, 0, kBattleModeArmy, 0, 0, 5277},
        {"a defender with a city to fall back to", 10, 10, kBattleModeArmy, 0, 1, 5277},
        {"a defender with nowhere to go", 10, 10, kBattleModeArmy, 0, 0, 5279},
        {"another army of the player", 0, 1, kBattleModeArmy, 0, 0, 5280},
        {"the sample battle", 0, 0, kBattleModeArmy, 1, 0, 6444},
        {"a battle played on against the computer", 0, 0, 3, 0, 0, 6204},
    };
    CCity* city = GetCity(3);
    city->SetBattleMaps(3, city->GetApproachMap());
    s_answer = 0;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        city->SetOwnForceHops(4, c.refuge != 0 ? 2 : 0);
        setup.SetMode(c.mode);
        state = GetBattleState();
        ASSERT_EQ(InitBattleState(state, &setup, c.playerArmy, 0, -1, 0, c.sample), 1);
        ASSERT_EQ(SetupBattle(&setup, &heaps.heaps.map, &heaps.heaps.second, &heaps.heaps.third), 1);
        state->pausePictureFlag = 1;
        s_questions = 0;
        s_lastQuestion = -1;
        WithdrawArmy(c.slot);
        EXPECT_EQ(s_questions, 1);
        EXPECT_EQ(s_lastQuestion, c.question);
        // Refused: nothing changes, and the pause picture comes back with the battle's pause.
        EXPECT_EQ(state->sideWon[0] + state->sideWon[1], 0);
        EXPECT_EQ(state->flags & kBattleEnded, 0u);
        EXPECT_EQ(state->automatic, 0);
        EXPECT_EQ(state->pausePictureFlag, 1);
        ReleaseBattleScene();
    }
    city->SetOwnForceHops(4, 0);
    city->SetBattleMaps(0, city->GetApproachMap());
}

TEST_F(BattleOrdersTest, LeavingTheSampleBattleEndsItWithTheAdvisorsWord)
{
    // With the tutorial on the advisor closes the battle at once; with it off the sample battle
    // ends as any other, through its result screens.
    for (const int tutorial : {1, 0}) {
        SCOPED_TRACE(tutorial);
        s_speeches = 0;
        setup.SetMode(kBattleModeArmy);
        state = GetBattleState();
        ASSERT_EQ(InitBattleState(state, &setup, 0, 0, -1, 0, 1), 1);
        ASSERT_EQ(SetupBattle(&setup, &heaps.heaps.map, &heaps.heaps.second, &heaps.heaps.third), 1);
        state->playerSideMask = 1;
        state->tutorialSwitch = tutorial;
        WithdrawArmy(0);
        EXPECT_EQ(s_speeches, tutorial) << "advice step 29 in the message window";
        EXPECT_EQ((state->shownAdviceMask >> 29) & 1u, uint64_t(tutorial));
        EXPECT_NE(state->flags & kBattleEnded, 0u);
        EXPECT_EQ(state->resultQueued, 1 - tutorial) << "the result screens only without the advisor";
        EXPECT_EQ(state->sideWon[1], 1);
        EXPECT_EQ(GetBattleTallies().mainArmyWithdrew, 1);
        ReleaseBattleScene();
    }
}

TEST_F(BattleOrdersTest, OrdersOfTheWrongSideOrTargetOrderNobody)
{
    Start();
    const BattlePoint p0 = Unit(0).movePoint;
    struct Case {
        int32_t target;
    };
    // Own unit, out-of-range id 38 and a negative id name no target for unit 0.
    for (int32_t target : {1, 38, -1}) {
        SCOPED_TRACE(target);
        const int32_t args[2] = {1, target};
        IssueBattleOrder(kOrderPlayerAttack, args, 2, 0, 1);
        Ticks(2);
        EXPECT_EQ(Unit(0).target, nullptr);
        EXPECT_EQ(Unit(0).movePoint, p0);
    }
    // The regroup order for unit 3's place: unit 1 with {0, 1, 2} keeps {0, 2}.
    const int32_t regroup[2] = {1, 0x7};
    IssueBattleOrder(kOrderRegroup, regroup, 2, 0, 1);
    Ticks(2);
    EXPECT_EQ(Unit(1).orderGroupMask, 0x5u);
    // A move to the unit's previous position is refused.
    EXPECT_EQ(CanUnitTakeMoveOrder(Unit(0).previousPosition, &Unit(0)), 0);
    // A duel result with margin 0 changes nothing.
    const int32_t duel[3] = {0, 16, 0};
    IssueBattleOrder(kOrderDuelResult, duel, 3, 0, 1);
    Ticks(2);
    EXPECT_EQ(Unit(16).GetPendingStrike()->attackerSlot, -1);
}

// Two bold leaders' units meet in melee. When each was sent against the other the strike step
// challenges, the duel is fought (unattended: by the computer for both) and its result comes
// back as an order; when one of them only marched onto the other's ground there is no duel.
TEST_F(BattleOrdersTest, TwoLeadersSentAgainstEachOtherFightADuel)
{
    struct Term {
        int index, value;
    };
    // The acceptance terms of the default data.
    constexpr Term kTerms[] = {{251, 30}, {252, 100}, {253, 20}, {254, 30}, {255, 50}, {256, 99}, {257, 30}};
    for (const Term& t : kTerms) {
        SetParam(t.index, t.value);
    }
    SetParam(179, 400'000); // light blows: the melee lasts long enough for the rolls
    setup.Entry(1).SetBravery(3);
    setup.Entry(60).SetBravery(3);
    struct Case {
        const char* what;
        bool firstMoves; // unit 1 gets a move order onto unit 16's ground instead of an attack
        int duels;
    };
    constexpr Case kCases[] = {
        {"both sent against each other", false, 1},
        {"one only marches onto the other", true, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        Start(1);
        // The computer keeps its hands off: only the two orders below move anyone.
        GetBattleAIRecord()->strategy[0] = GetBattleAIRecord()->strategy[1] = 10;
        const BattlePoint ground = Unit(16).Position();
        const int32_t at16[2] = {1 << 1, 16};
        const int32_t onto16[3] = {1 << 1, ground.x, ground.y};
        const int32_t at1[2] = {1 << 16, 1};
        if (c.firstMoves) {
            IssueBattleOrder(kOrderAiMove, onto16, 3, 0, 1);
        } else {
            IssueBattleOrder(kOrderAiAttack, at16, 2, 0, 1);
        }
        IssueBattleOrder(kOrderAiAttack, at1, 2, 1, 1);
        const BattleOrderQueue* immediate = GetBattleUnitManager()->immediateQueue;
        auto duelResults = [immediate] {
            int n = 0;
            for (int ring = 0; ring < 2; ++ring) {
                for (int i = 0; i < immediate->writeIndex[ring]; ++i) {
                    n += immediate->rings[ring][i].kind == kOrderDuelResult ? 1 : 0;
                }
            }
            return n;
        };
        for (int i = 0; i < 1500 && duelResults() == 0 && (state->flags & kBattleEnded) == 0; ++i) {
            RunOneUnattendedTick(state);
        }
        EXPECT_LT(Unit(1).troops, 5000) << "the two met";
        EXPECT_EQ(duelResults(), c.duels);
        EXPECT_EQ(state->duelGateFlag, c.duels) << "one duel a battle";
        if (c.duels != 0) {
            EXPECT_EQ(GetSingleCombatMarker(), 1);
        }
        ReleaseBattleScene();
    }
}

// The duel's rules need no window: with a face that shows none, or with no face at all, the same
// duel is fought to the same result and the battle learns it; the face is asked once and told once.
TEST_F(BattleOrdersTest, ADuelIsFoughtByItsRulesWithOrWithoutAWindow)
{
    int32_t results[2][4] = {};
    for (int withFace = 0; withFace < 2; ++withFace) {
        SCOPED_TRACE(withFace != 0 ? "a face without a window" : "no face");
        Start(1);
        CScriptedBattleFace face;
        ScopedBattleFace scoped(withFace != 0 ? &face : nullptr);
        CUnitFormation* pair[2] = {};
        pair[Unit(1).side & 1] = &Unit(1);
        pair[Unit(16).side & 1] = &Unit(16);
        ASSERT_NE(pair[0], nullptr);
        ASSERT_NE(pair[1], nullptr);
        EXPECT_EQ(LaunchSingleCombat(pair, results[withFace]), -1) << "fought to its end";
        EXPECT_EQ(state->singleCombatRunning, 0);
        EXPECT_EQ(state->duelGateFlag, 1);
        EXPECT_EQ(GetSingleCombatMarker(), 1);
        EXPECT_EQ(face.duels, withFace);
        const int32_t winner = results[withFace][0];
        if (results[withFace][2] != 0) {
            EXPECT_TRUE(winner == Unit(1).slot || winner == Unit(16).slot) << winner;
            EXPECT_NE(results[withFace][1], winner);
        }
        ReleaseBattleScene();
    }
    EXPECT_EQ(std::memcmp(results[0], results[1], sizeof(results[0])), 0);
}

// A challenge that comes to nothing when it is carried out (a challenger has fallen, or the two no
// longer fight each other) no longer holds the gate, but no new challenge is put until a cooldown
// has run.
TEST_F(BattleOrdersTest, AChallengeThatComesToNothingOpensTheGateAfterACooldown)
{
    struct Case {
        const char* what;
        bool fallen;
    };
    constexpr Case kCases[] = {{"a challenger has fallen", true}, {"the two have parted", false}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        Start(1);
        GetBattleAIRecord()->strategy[0] = GetBattleAIRecord()->strategy[1] = 10;
        if (c.fallen) {
            Unit(16).flags |= kUnitOutOfBattle;
        }
        const int32_t pair[2] = {1, 16};
        IssueBattleOrder(kOrderDuelChallenge, pair, 2, 0, 0);
        state->duelGateFlag = 1; // held by the challenge
        EXPECT_EQ(IsDuelGateOpen(state), 0);
        for (int i = 0; i < 40 && state->duelGateFlag != 0; ++i) {
            RunOneUnattendedTick(state);
        }
        ASSERT_EQ(state->duelGateFlag, 0) << "the challenge was carried out";
        const int32_t end = state->duelGateTick;
        EXPECT_GT(end, state->tickCount);
        EXPECT_EQ(IsDuelGateOpen(state), 0) << "cooling down";
        state->tickCount = end - 1;
        EXPECT_EQ(IsDuelGateOpen(state), 0);
        state->tickCount = end;
        EXPECT_EQ(IsDuelGateOpen(state), 1);
        state->duelGateFlag = 1;
        EXPECT_EQ(IsDuelGateOpen(state), 0) << "the flag still shuts it";
        ReleaseBattleScene();
    }
}

// A unit tied to follow the tier walks at the tier even when it had another way to go: its states
// are rebuilt from the new order, not from the old move point.
TEST_F(BattleOrdersTest, ATiedUnitWalksAtTheTierAndNotItsOldWay)
{
    constexpr int kTieTactic = 40;
    WriteTactic(kTieTactic, kTacticTargetEnemySide, 10, 100'000, 5000, 0);
    GetGameData()->GetTactics(kTieTactic)->SetTiesTheTarget(true);
    Start();
    CUnitFormation& t = Unit(16);
    CUnitFormation& s = Unit(0);
    const BattlePoint oldWay = t.Position() + BattlePoint{0, 40 * 1024};
    ASSERT_GT(OrderMoveTo(&t, 0, oldWay), 0);
    RestartActionStates(t);
    ASSERT_EQ(t.actionStates.records[1].code, kActionMoveOrder);
    ASSERT_GE(ApplyTacticEffect(t, s, kTieTactic), 0);
    EXPECT_EQ(t.chargePartner, &s);
    ASSERT_GE(t.actionStates.top, 1);
    EXPECT_EQ(t.actionStates.records[1].code, kActionMoveOrder);
    EXPECT_EQ(t.actionStates.records[1].point, t.movePoint);
    EXPECT_NE(t.actionStates.records[1].point, oldWay);
    ReleaseBattleScene();
}

TEST_F(BattleOrdersTest, TacticSlotsExtendAndFillUp)
{
    Start();
    CUnitFormation& t = Unit(16);
    CUnitFormation& s = Unit(0);
    ASSERT_EQ(ApplyTacticEffect(t, s, 10), 0);
    const int left = t.tacticEffects[0].timeLeft;
    ASSERT_GT(left, 0);
    EXPECT_EQ(ApplyTacticEffect(t, s, 10), 0) << "the same tactic extends its slot";
    EXPECT_EQ(t.tacticEffects[0].timeLeft, 2 * left);
    for (int k = 11; k < 18; ++k) {
        EXPECT_EQ(ApplyTacticEffect(t, s, k), k - 10);
    }
    EXPECT_EQ(ApplyTacticEffect(t, s, 18), -1) << "a ninth tactic finds no slot";
    EXPECT_EQ(HasTacticEffect(t, 18), 0);
    // The slots run out in simulated time.
    for (int i = 0; i < 2 * left / 100 + 1; ++i) {
        TickTacticEffects(t);
    }
    for (const TacticEffectSlot& e : t.tacticEffects) {
        EXPECT_TRUE(e.IsFree());
    }
}

TEST_F(BattleOrdersTest, TacticNeedsPointsAndTargets)
{
    Start();
    CUnitFormation& u = Unit(0);
    state->gauges[0] = 29;
    FindTacticTargets(u);
    EXPECT_FALSE(u.tacticTargets.IsEmpty());
    EXPECT_EQ(CanUseTactic(u), 0) << "29 points for a tactic of 30";
    state->gauges[0] = 30;
    EXPECT_EQ(CanUseTactic(u), 1);
    state->activePlan[1] = kPlanNoCounter;
    EXPECT_EQ(CanUseTactic(u), 0) << "the enemy's plan 10 bars tactics";
    state->activePlan[1] = -1;
    u.flags |= kUnitTacticBarred;
    EXPECT_EQ(CanUseTactic(u), 0);
}

// Cost, target kind, kind and level keep no sign: a cost of 300 is beyond a full gauge, not a gain.
TEST_F(BattleOrdersTest, TacticFieldsOutsideTheirUsualRangeStayPositive)
{
    Start();
    CUnitFormation& u = Unit(0);
    const int tactic = u.GetLeaderTactic();
    const CRecordView r(GetTacticsTable()->RecordBytes(tactic));
    r.SetBits(20, 0, 9, 300);
    r.SetBits(20, 9, 3, 5);
    r.SetByte(0, 200);
    r.SetBits(28, 23, 7, 0x7F); // every switch and level 7
    TacticFacts f;
    ASSERT_TRUE(ReadTacticFacts(tactic, &f));
    EXPECT_EQ(f.cost, 300);
    EXPECT_EQ(f.targetKind, 5);
    EXPECT_EQ(f.kind, 200);
    EXPECT_EQ(f.level, 7);
    EXPECT_TRUE(f.confuses && f.cures && f.hides && f.ties);
    state->gauges[0] = 120;
    FindTacticTargets(u);
    EXPECT_EQ(CanUseTactic(u), 0) << "300 points with a full gauge";
    EXPECT_EQ(UseUnitTactic(u), 0);
    EXPECT_EQ(state->gauges[0], 120);
}

TEST_F(BattleOrdersTest, ReserveRefillAndReinforcement)
{
    Start();
    // One waiting candidate keeps half the reserve back.
    CUnitFormation& u = Unit(1);
    u.actionStates.Clear();
    u.actionStates.Push(kActionWithdrawn);
    u.troops = 0;
    state->reserveTroops[0] = 1000;
    EXPECT_EQ(RefillFromReserve(0x2), 0x2u);
    EXPECT_EQ(u.troops, 500);
    EXPECT_EQ(state->reserveTroops[0], 500);
    // Under the enemy's plan 16 the waiting unit is refused.
    state->activePlan[1] = kPlanNoSortie;
    EXPECT_EQ(RefillFromReserve(0x2), 0u);
    state->activePlan[1] = -1;
    u.actionStates.Clear();

    struct Case {
        int reserve;
        int shortfalls[3];
        int given[3];
    };
    constexpr Case kCases[] = {
        {10, {100, 0, 0}, {9, 0, 0}},       // nine tenths of 10
        {45, {5, 5, 100}, {5, 5, 30}},      // 40: the small gaps closed, 30 over the last
        {1000, {10, 20, 30}, {10, 20, 30}}, // enough for all
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.reserve);
        for (int i = 0; i < 3; ++i) {
            Unit(i).troops = Unit(i).maximumTroops - c.shortfalls[i];
            Unit(i).actionStates.Clear();
        }
        const int before[3] = {Unit(0).troops, Unit(1).troops, Unit(2).troops};
        state->reserveTroops[0] = c.reserve;
        ReinforceMainArmy(0);
        int sum = 0;
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(Unit(i).troops - before[i], c.given[i]) << i;
            sum += c.given[i];
        }
        EXPECT_EQ(state->reserveTroops[0], c.reserve - sum);
    }
    // 28 over three equal gaps: 9 each, the remainder to the first of the army's list.
    for (int i = 0; i < 3; ++i) {
        Unit(i).troops = Unit(i).maximumTroops - 10;
    }
    state->reserveTroops[0] = 32;
    ReinforceMainArmy(0);
    const CUnitFormation* first = static_cast<CUnitFormation*>(GetUnitArmyList(0)->First()->object);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Unit(i).maximumTroops - Unit(i).troops, &Unit(i) == first ? 0 : 1) << i;
    }
    EXPECT_EQ(state->reserveTroops[0], 4);
}

TEST_F(BattleOrdersTest, PlanTimeRunsInBattleTimeOnly)
{
    Start();
    state->secretPlan[0] = kPlanMainArmyFlag;
    StartSecretPlan(0, 1000);
    EXPECT_NE(Unit(0).flags & 0x4u, 0u);
    state->paused = 1;
    Ticks(20);
    EXPECT_EQ(state->activePlan[0], kPlanMainArmyFlag) << "paused: the plan's time stands";
    state->paused = 0;
    Ticks(10);
    EXPECT_EQ(state->activePlan[0], -1);
    EXPECT_EQ(Unit(0).flags & 0x4u, 0u);
    StartSecretPlan(0, 1000);
    EXPECT_EQ(state->activePlan[0], -1) << "a plan is used once";
}

TEST_F(BattleOrdersTest, TheMainArmysCoverEndsOnlyForUnitsThatHaveNoHidingOfTheirOwn)
{
    constexpr int kHidingTactic = 7;
    Start();
    WriteTactic(kHidingTactic, kTacticTargetSelf, 10, 100'000, 60'000, 0);
    GetTacticsTable()->GetTactics(kHidingTactic)->SetHidesTheUnit(true);
    Unit(1).entry.SetSkill(kSkillHidden, 1);
    Unit(1).flags |= kUnitHidden; // as the skill hides him when the unit is made
    TacticEffectSlot& hiding = Unit(2).tacticEffects[0];
    hiding.tactic = kHidingTactic;
    hiding.timeLeft = 60'000;
    state->secretPlan[0] = kPlanMainArmyFlag;
    StartSecretPlan(0, 1000);
    for (int slot : {0, 1, 2}) {
        ASSERT_NE(Unit(slot).flags & kUnitHidden, 0u) << slot;
    }
    for (int tick = 0; tick < 10; ++tick) {
        TickSecretPlans(state);
    }
    ASSERT_EQ(state->activePlan[0], -1);
    EXPECT_EQ(Unit(0).flags & kUnitHidden, 0u) << "covered by the plan alone";
    EXPECT_NE(Unit(1).flags & kUnitHidden, 0u) << "an officer who hides by his skill";
    EXPECT_NE(Unit(2).flags & kUnitHidden, 0u) << "a hiding tactic still on the unit";
    // Once he has shown himself, the officer's skill no longer hides him: the cover's end shows him.
    Unit(1).flags &= ~kUnitHidden;
    state->planUsed[0] = 0;
    StartSecretPlan(0, 1000);
    ASSERT_NE(Unit(1).flags & kUnitHidden, 0u);
    for (int tick = 0; tick < 10; ++tick) {
        TickSecretPlans(state);
    }
    EXPECT_EQ(Unit(1).flags & kUnitHidden, 0u);
}

TEST_F(BattleOrdersTest, LeaderFateByMode)
{
    struct Case {
        int mode, sample, fate;
    };
    constexpr Case kCases[] = {
        {kBattleModeOnline1, 0, kFateKilled},
        {kBattleModeOnline2, 1, kFateKilled},
        {kBattleModeSample, 1, kFateCaptured},
    };
    for (const Case& c : kCases) {
        Start(0, c.mode);
        state->sampleFlag = c.sample;
        EXPECT_EQ(DecideLeaderFate(Unit(0), 0, 0), c.fate) << c.mode;
        ReleaseBattleScene();
    }
}

TEST_F(BattleOrdersTest, TheLeadersFateInAnArmyBattle)
{
    // Slot 0 leads for force 0's ruler, slot 1 for his officer 1; slot 17 is officer 11 of side 1's
    // main army. A war of -200 makes every capture roll succeed, 300 every one fail; a death
    // setting of 2 with a wounded leader makes the death roll succeed.
    struct Case {
        const char* what;
        int slot, forced, deaths, wounded, bravery, war, charm, allied, refuge, noEnemy, fate;
    };
    constexpr Case kCases[] = {
        {"a bold leader dies", 1, 0, 2, 1, 1, -200, 0, 0, 0, 0, kFateKilled},
        {"a timid one is taken", 1, 0, 2, 1, 0, -200, 0, 0, 0, 0, kFateCaptured},
        {"forced out: no death roll", 1, 1, 2, 1, 1, 300, 0, 0, 0, 0, kFateEscaped},
        {"forced out and caught", 1, 1, 2, 1, 1, -200, 0, 0, 0, 0, kFateCaptured},
        {"deaths off", 1, 0, 0, 1, 1, 300, 0, 0, 0, 0, kFateEscaped},
        {"a ruler never dies by the roll", 0, 0, 2, 1, 1, 300, 0, 0, 0, 0, kFateEscaped},
        {"a charm of kind 0 saves him", 1, 0, 2, 1, 1, -200, 1, 0, 0, 0, kFateEscaped},
        {"allies do not take each other", 1, 1, 0, 0, 0, -200, 0, 1, 0, 0, kFateEscaped},
        {"a city's defender with nowhere to go", 17, 1, 0, 0, 0, 300, 0, 0, 0, 0, kFateCaptured},
        {"a city's defender with a refuge", 17, 1, 0, 0, 0, 300, 0, 0, 1, 0, kFateEscaped},
        {"no enemy force", 1, 1, 0, 0, 0, -200, 0, 0, 0, 1, kFateEscaped},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const int person = c.slot == 17 ? 11 : c.slot;
        const int entry = c.slot == 17 ? 61 : c.slot;
        setup.Entry(entry).SetWar(c.war);
        GetGameData()->Game().SetBits(0, 22, 3, uint32_t(c.deaths));
        GetPerson(person)->SetHealth(c.wounded);
        GetPerson(person)->SetBravery(c.bravery);
        CItem* charm = GetItem(7);
        charm->SetName("守り札");
        charm->SetKind(c.charm != 0 ? 0 : 3);
        charm->SetHolder(c.charm != 0 ? person : -1);
        GetForce(0)->SetAllianceMonths(1, c.allied != 0 ? 12 : 0);
        GetForce(1)->SetAllianceMonths(0, c.allied != 0 ? 12 : 0);
        CCity* city = GetCity(3);
        city->SetBattleMaps(c.refuge != 0 ? 3 : 0, city->GetApproachMap());
        city->SetOwnForceHops(4, c.refuge != 0 ? 1 : 0);
        Start(1);
        if (c.noEnemy != 0) {
            setup.SetCommander(1, -1);
        }
        EXPECT_EQ(DecideLeaderFate(Unit(c.slot), 0, c.forced), c.fate);
        setup.SetCommander(1, 10);
        setup.Entry(entry).SetWar(0);
        ReleaseBattleScene();
    }
    GetGameData()->Game().SetBits(0, 22, 3, 0);
}

// Slot 1's leader, with deaths off and a war no capture roll beats, escapes when his morale breaks.
void MakeEscapeCertain(BattleSetup& setup)
{
    setup.Entry(1).SetWar(300);
    GetGameData()->Game().SetBits(0, 22, 3, 0);
}

// Withdrawn into his camp and kept out of the battle by his fate.
void ExpectHeldAtHome(CUnitFormation& u)
{
    BattlePoint home;
    GetBattleField().GetHeadquartersObject(u.side)->GetPosition(&home);
    EXPECT_EQ(u.position.x, home.x);
    EXPECT_EQ(u.position.y, home.y);
    EXPECT_NE(u.flags & kUnitOutOfBattle, 0u);
    EXPECT_NE(u.ActionCode(), kActionWithdrawn) << "not back for a refill";
}

TEST_F(BattleOrdersTest, ABrokenLeaderQueuesHisFateAndItsRulesHoldWithoutTheScene)
{
    constexpr int kFateConfusionParam = 182;
    struct Case {
        const char* what;
        int accept;
    };
    constexpr Case kCases[] = {{"queued: the scene's finish applies it", 1},
                               {"not shown: applied where the scene would finish", 0}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        MakeEscapeCertain(setup);
        CScriptedBattleFace face;
        face.accept = c.accept;
        ScopedBattleFace scoped(&face);
        Start(1);
        CUnitFormation& u = Unit(1);
        u.morale = 0;
        RunMoraleStep(u);
        EXPECT_NE(u.flags & kUnitOutOfBattle, 0u);
        if (c.accept != 0) {
            ASSERT_EQ(face.scenes.size(), 1u);
            EXPECT_EQ(face.scenes[0].kind, kDirectionTettai);
            EXPECT_EQ(face.scenes[0].p[0], 1);
            EXPECT_EQ(u.flags & kUnitLeaderEscaped, 0u) << "the fate waits for its scene";
            ApplyLeaderFate(u, kUnitLeaderEscaped); // what the scene's finish does
        } else {
            EXPECT_TRUE(face.scenes.empty());
            EXPECT_EQ(u.flags & kUnitLeaderEscaped, 0u) << "not inside the units' turn";
            RunUnshownSceneRules();
        }
        EXPECT_NE(u.flags & kUnitLeaderEscaped, 0u);
        ExpectHeldAtHome(u);
        for (int slot : {0, 2}) {
            if (Unit(slot).armyNumber == u.armyNumber) {
                EXPECT_NE(Unit(slot).flags & kUnitConfused, 0u) << slot;
                EXPECT_EQ(Unit(slot).confusionTime, GetAdjustParamValue(kFateConfusionParam)) << slot;
            }
        }
        EXPECT_EQ(Unit(16).flags & kUnitConfused, 0u) << "the other side keeps its head";
        ReleaseBattleScene();
        setup.Entry(1).SetWar(0);
    }
}

TEST_F(BattleOrdersTest, TheStageCarriesOutAFateAndARoutInAnUnattendedBattle)
{
    ASSERT_NE(CreateDirections(), nullptr);
    MakeEscapeCertain(setup);
    Start(1);
    CUnitFormation& fallen = Unit(1);
    fallen.morale = 0;
    RunMoraleStep(fallen);
    CUnitFormation& routed = Unit(2);
    routed.unitType = 3; // a siege crew
    routed.troops = 0;
    RunMoraleStep(routed);
    EXPECT_EQ(GetDirectionManager()->count, 2);
    EXPECT_EQ(routed.unitType, 3) << "the type changes with the rout's scene";
    RunDirections(100);
    EXPECT_EQ(AreDirectionsPending(), 0);
    EXPECT_NE(fallen.flags & kUnitLeaderEscaped, 0u);
    ExpectHeldAtHome(fallen);
    EXPECT_TRUE(routed.IsLeaderOnly());
    EXPECT_EQ(routed.unitType, routed.entry.GetOwnTroopType());
    ReleaseBattleScene();
    DestroyDirections();
    setup.Entry(1).SetWar(0);
}

TEST_F(BattleOrdersTest, ARoutWithoutItsSceneStillRevertsTheSiegeCrew)
{
    CScriptedBattleFace face;
    face.accept = 0;
    ScopedBattleFace scoped(&face);
    Start(1);
    CUnitFormation& u = Unit(2);
    u.unitType = 4;
    u.troops = 0;
    RunMoraleStep(u);
    EXPECT_TRUE(u.IsLeaderOnly());
    Ticks(1);
    EXPECT_EQ(u.unitType, u.entry.GetOwnTroopType());
    EXPECT_EQ(face.typeRefreshes, std::vector<int>{2});
}

// The states are rebuilt while the old orders still stand: a leader who gets men again goes on
// with the order he had (it is dropped only afterwards, so the rebuilt chain keeps its object),
// and a routed unit's rebuilt chain is the retreat whatever target it had.
TEST_F(BattleOrdersTest, TheMoraleStepRebuildsTheStatesBeforeTheOldOrdersAreDropped)
{
    Start(1);
    CUnitFormation& healed = Unit(1);
    CUnitFormation& foe = Unit(16);
    healed.flags |= kUnitLeaderOnly | kUnitHasOrderGoal;
    healed.target = &foe;
    ASSERT_GT(healed.troops, 0);
    RunMoraleStep(healed);
    EXPECT_FALSE(healed.IsLeaderOnly());
    EXPECT_EQ(healed.target, nullptr);
    EXPECT_EQ(healed.flags & (kUnitHasOrderGoal | kUnitMovePending), 0u);
    ASSERT_GE(healed.actionStates.top, 2);
    EXPECT_EQ(healed.actionStates.records[1].code, kActionAttackUnitOrder);
    EXPECT_EQ(healed.actionStates.records[1].pursued, &foe);

    CUnitFormation& routed = Unit(2);
    routed.target = &foe;
    routed.flags |= kUnitHasOrderGoal;
    routed.troops = 0;
    RunMoraleStep(routed);
    EXPECT_TRUE(routed.IsLeaderOnly());
    EXPECT_EQ(routed.target, nullptr);
    EXPECT_EQ(routed.actionStates.top, 1);
    EXPECT_EQ(routed.ActionCode(), kActionRetreat);
    ReleaseBattleScene();
}

TEST_F(BattleOrdersTest, ATacticsLastingDamageShowsItsNumberAndHealingShowsNone)
{
    CScriptedBattleFace face;
    ScopedBattleFace scoped(&face);
    Start(1);
    const int before = Unit(16).troops;
    ApplyTacticAmount(kFireTactic, Unit(16), Unit(0));
    ASSERT_EQ(face.numbers.size(), 1u);
    EXPECT_EQ(face.numbers[0].unitSlot, 16);
    EXPECT_GT(face.numbers[0].value, 0);
    EXPECT_EQ(before - Unit(16).troops, face.numbers[0].value);
    Unit(1).troops -= 100;
    ApplyTacticAmount(kCheerTactic, Unit(1), Unit(0));
    EXPECT_EQ(face.numbers.size(), 1u) << "no number for a friendly dose";
}

TEST_F(BattleOrdersTest, TheOffencesFieldStrengthAveragesTheLeadershipBroughtIn)
{
    Start(1);
    // A cheer on slot 0 lifts his leadership now; the average is of what the leaders came in with.
    TacticEffectSlot& slot = Unit(0).tacticEffects[0];
    slot.tactic = kCheerTactic;
    slot.timeLeft = 5000;
    slot.leadershipDelta = 60;
    ASSERT_EQ(Unit(0).GetLeadership(), Unit(0).entry.GetLeadership() + 60);
    int strength = 0;
    int64_t leadership = 0;
    int count = 0;
    for (const PooledNode* n = GetSideUnitList(0)->First(); n != nullptr; n = n->next) {
        const CUnitFormation* u = static_cast<const CUnitFormation*>(n->object);
        strength += UnitStrength(u);
        leadership += u->entry.GetLeadership();
        ++count;
    }
    ASSERT_GT(count, 0);
    EXPECT_EQ(SideFieldStrength(0), strength + ScaledStrength(state->totalTroops[0], int32_t(leadership / count)));
}

TEST_F(BattleOrdersTest, AnOnlineDuelChallengeRunsOnceFromRingZeroWithThePeersOwn)
{
    Start(0, kBattleModeOnline1);
    BattleOrderQueue* q = GetBattleUnitManager()->delayedQueue;
    ASSERT_NE(q, nullptr);
    const int32_t pair[2] = {0, 16};
    ASSERT_NE(RecordOrder(5, 0, q, kOrderDuelChallenge, pair, 2), nullptr);
    EXPECT_EQ(MayRunDuelChallenge(q, 0, 5), 0) << "the peer's half has not come";
    ASSERT_NE(RecordOrder(5, 1, q, kOrderDuelChallenge, pair, 2), nullptr);
    EXPECT_EQ(MayRunDuelChallenge(q, 0, 5), 1);
    EXPECT_EQ(MayRunDuelChallenge(q, 1, 5), 0) << "never from the peer's ring";
    EXPECT_EQ(MayRunDuelChallenge(q, 0, 6), 0) << "the peer's is of another turn";
    state->mode = kBattleModeArmy; // the match went over to the computer
    EXPECT_EQ(MayRunDuelChallenge(q, 0, 6), 1);
    EXPECT_EQ(MayRunDuelChallenge(q, 1, 6), 0);
    state->modeCopy = kBattleModeArmy; // an offline battle runs every challenge
    EXPECT_EQ(MayRunDuelChallenge(q, 1, 6), 1);
}

TEST_F(BattleOrdersTest, LeaderOnlyUnitsAtHomeLeaveOrReturn)
{
    // A leader alone who reaches his camp: an odd army's leaves the battle; an even army's waits
    // there with full morale, whoever commands his side and whatever is left in the reserve (the
    // side's orders refill him; a side with nothing left loses when its troops are gone). While the
    // enemy's plan keeps leaders out of their camps he stays a leader alone.
    constexpr int kPlanKeepsLeaders = 19;
    struct Case {
        int army;
        uint8_t playerSides;
        int32_t reserve;
        bool waits;
        int mode = kBattleModeArmy;
        int enemyPlan = -1;
    };
    constexpr Case kCases[] = {
        {1, 1, 500, false}, // an odd army's leader always leaves
        {1, 2, 500, false},
        {0, 1, 500, true},
        {0, 1, 0, true},   // nothing to refill from yet
        {0, 2, 500, true}, // a computer side's leader waits for his side's orders
        {0, 2, 0, true},
        {0, 2, 500, true, kBattleModeOnline1},
        {0, 2, 500, false, kBattleModeArmy, kPlanKeepsLeaders},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.army << " " << int(c.playerSides) << " " << c.reserve << " " << c.mode
                                        << " " << c.enemyPlan);
        Start(1, c.mode);
        state->automatic = 0;
        state->playerSideMask = c.playerSides;
        state->reserveTroops[0] = c.reserve;
        state->activePlan[1] = c.enemyPlan;
        CUnitFormation& u = Unit(0);
        u.armyNumber = c.army;
        u.flags |= kUnitLeaderOnly;
        u.troops = 0;
        u.morale = 5;
        BattlePoint home;
        GetBattleField().GetHeadquartersObject(0)->GetPosition(&home);
        u.position = home;
        RunMoraleStep(u);
        RunUnshownSceneRules(); // the retreat's scene, which this headless battle does not show
        if (c.waits) {
            EXPECT_EQ(u.flags & (kUnitGoneMask | kUnitOutOfBattle | kUnitLeaderOnly), 0u);
            EXPECT_EQ(u.morale, MaxInt(1, u.entry.GetMorale() * 10));
            EXPECT_EQ(u.ActionCode(), kActionWithdrawn);
        } else if (c.enemyPlan == kPlanKeepsLeaders) {
            EXPECT_EQ(u.flags & (kUnitGoneMask | kUnitOutOfBattle), 0u);
            EXPECT_NE(u.flags & kUnitLeaderOnly, 0u);
            EXPECT_NE(u.ActionCode(), kActionWithdrawn);
        } else {
            EXPECT_NE(u.flags & kUnitOutOfBattle, 0u);
            EXPECT_NE(u.flags & kUnitLeaderEscaped, 0u);
        }
        ReleaseBattleScene();
    }
}

TEST_F(BattleOrdersTest, PeerOrdersAreCheckedInFull)
{
    Start(0, kBattleModeOnline1);
    state->secretPlan[1] = 7;
    struct Case {
        int kind;
        int32_t a0, a1, a2;
        int accepted;
    };
    constexpr int32_t kSide1 = int32_t(0xFFFF0000u);
    const Case kCases[] = {
        {kOrderPlayerMove, 1 << 16, 1000, 2000, 1},
        {kOrderPlayerMove, 1, 1000, 2000, 0},             // a unit of the receiver's side
        {kOrderPlayerMove, 0, 1000, 2000, 0},             // no units
        {kOrderAiMove, 1 << 17, -5, 2000, 0},             // off the field
        {kOrderAddWaypoint, 1 << 17, 1000, INT32_MAX, 0}, // off the field
        {kOrderDropWaypoints, kSide1, 0, 0, 1},
        {kOrderPlayerAttack, 1 << 20, 3, 0, 1},
        {kOrderPlayerAttack, 1 << 20, 38, 0, 0}, // names nothing
        {kOrderRegroup, 17, 1 << 18, 0, 1},
        {kOrderRegroup, 3, 1 << 18, 0, 0}, // another side's slot
        {kOrderSortie, 1, 1 << 16, 0, 1},
        {kOrderSortie, 0, 1 << 16, 0, 0}, // for the other side
        {kOrderTactic, 31, 0, 0, 1},
        {kOrderTactic, 32, 0, 0, 0},
        {kOrderSecretPlan, 1, 7, 0, 1},
        {kOrderSecretPlan, 1, 8, 0, 0}, // not the plan it brought
        {kOrderSecretPlan, 0, 7, 0, 0},
        {kOrderDuelChallenge, 0, 16, 0, 1}, // side 0's unit first, whoever writes it
        {kOrderDuelChallenge, 16, 0, 0, 0},
        {kOrderDuelChallenge, 0, 1, 0, 0}, // two of one side
        {kOrderDuelResult, 16, 0, 5, 0},   // each peer issues its own
        {kOrderWithdraw, 10, 0, 0, 1},
        {kOrderWithdraw, 0, 0, 0, 0},
        {kOrderSurrender, 1, 0, 0, 1},
        {kOrderSurrender, 0, 0, 0, 0}, // surrenders only itself
        {kOrderNone, 0, 0, 0, 0},
        {13, 0, 0, 0, 0},
        {kOrderChecksum, 0, 0, 0, 0},
        {99, 0, 0, 0, 0},
        {-1, 0, 0, 0, 0},
    };
    for (const Case& c : kCases) {
        BattleOrder o;
        o.kind = c.kind;
        o.turn = 4;
        o.arguments[0] = c.a0;
        o.arguments[1] = c.a1;
        o.arguments[2] = c.a2;
        EXPECT_EQ(AcceptPeerOrder(o, 1), c.accepted) << c.kind << " " << c.a0 << " " << c.a1;
    }
    BattleOrder late;
    late.kind = kOrderTactic;
    late.arguments[0] = 16;
    late.turn = -1;
    EXPECT_EQ(AcceptPeerOrder(late, 1), 0) << "a negative turn";
    late.turn = 3 | kOrderPausedBit;
    EXPECT_EQ(AcceptPeerOrder(late, 1), 0) << "online orders are never paused";
}

TEST_F(BattleOrdersTest, TheExchangeWindowNeverDropsOrders)
{
    Start(0, kBattleModeOnline1);
    BattleUnitManager* m = GetBattleUnitManager();
    BattleOrderQueue* q = m->delayedQueue;
    // Near the end of the ring, so that the records wrap.
    q->writeIndex[0] = q->readIndex[0] = kOrderRingSize - 20;
    state->turnCount = 50;
    const int32_t args[1] = {0};
    for (int i = 0; i < 100; ++i) {
        IssueBattleOrder(kOrderTactic, args, 1, 0, 0);
    }
    EXPECT_EQ(q->writeIndex[0], 80);
    // Every window of three turns holds at most 39; the orders move on to later turns.
    int total = 0;
    BattleOrder out[kLockstepRecords];
    for (int b = 50; b < 60; ++b) {
        const int n = CollectTurnOrders(out, q, b, b, 0);
        EXPECT_EQ(out[n].kind, kOrderChecksum);
        total += n;
        const int window = CollectTurnOrders(out, q, b - 2, b, 0);
        EXPECT_LE(window, kMaxTurnOrders);
    }
    EXPECT_EQ(total, 100) << "the scan finds every record, before and after the wrap";
}

TEST_F(BattleOrdersTest, ProbesCarryTheirStampAtByteEight)
{
    uint8_t probe[kPeerProbeBytes];
    WritePeerProbe(probe, 0x12345678u);
    EXPECT_EQ(probe[0], 160);
    EXPECT_EQ(probe[8], 0x78);
    EXPECT_EQ(probe[11], 0x12);
    uint32_t stamp = 0;
    EXPECT_EQ(ReadPeerProbeStamp(probe, kPeerProbeBytes, &stamp), 1);
    EXPECT_EQ(stamp, 0x12345678u);
    EXPECT_EQ(ReadPeerProbeStamp(probe, 15, &stamp), 0) << "a short datagram";
    probe[0] = 0;
    EXPECT_EQ(ReadPeerProbeStamp(probe, kPeerProbeBytes, &stamp), 0) << "not a probe";
}

TEST_F(BattleOrdersTest, ShortenedNamesNeverSplitACharacter)
{
    struct Case {
        const char* name;
        const char* shown;
    };
    const Case kCases[] = {
        {"東の軍", "東の軍殿"},
        {"abcdefghijkl", "abcdefghijkl殿"},  // 12 bytes: kept
        {"abcdefghijklm", "abcdefghij…殿"},  // cut to 10
        {"a東西南北の軍勢", "a東西南北…殿"}, // the fifth character would pass byte 10
    };
    for (const Case& c : kCases) {
        char out[64];
        FormatShortenedName(out, sizeof(out), "%s殿", c.name);
        EXPECT_STREQ(out, c.shown) << c.name;
    }
}

TEST_F(BattleOrdersTest, TheEnemyFadesInWhileThePlayersOwnUnitsStandFromTheStart)
{
    Start(); // the player views side 0
    for (const int slot : {0, 1, 16, 17}) {
        SCOPED_TRACE(slot);
        const CUnitFormation& u = Unit(slot);
        const uint8_t shown = slot < 16 ? 255 : 0;
        EXPECT_EQ(u.alpha, shown);
        EXPECT_EQ(u.targetAlpha, shown);
    }
}

TEST_F(BattleOrdersTest, CutInsGoThroughTheStagesSceneQueueOrTakeEffectAtOnce)
{
    struct Case {
        const char* name;
        int face, sceneQueue, accept, unattended;
        size_t queued, atOnce;
    };
    const Case kCases[] = {
        {"no stage", 0, 0, 1, 0, 0, 0},
        {"a stage without its scenes", 1, 0, 1, 0, 0, 0},
        {"a watched battle", 1, 1, 1, 0, 2, 0},
        {"a full scene queue", 1, 1, 0, 0, 0, 0},
        {"an unattended stretch", 1, 1, 1, 1, 0, 2},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        CScriptedBattleFace face;
        face.sceneQueue = c.sceneQueue;
        face.accept = c.accept;
        ScopedBattleFace scoped(c.face != 0 ? &face : nullptr);
        Start(0);
        state->unattendedNow = c.unattended;
        state->secretPlan[0] = 7;
        BattleOrder tactic;
        tactic.kind = kOrderTactic;
        tactic.arguments[0] = 0;
        DispatchOrder(tactic);
        BattleOrder plan;
        plan.kind = kOrderSecretPlan;
        plan.arguments[0] = 0;
        plan.arguments[1] = 7;
        DispatchOrder(plan);
        ASSERT_EQ(face.scenes.size(), c.queued);
        ASSERT_EQ(face.scenesAtOnce.size(), c.atOnce);
        const std::vector<DirectionRequest>& shown = c.queued != 0 ? face.scenes : face.scenesAtOnce;
        if (!shown.empty()) {
            EXPECT_EQ(shown[0].kind, kDirectionSenpou);
            EXPECT_EQ(shown[0].p[0], 0);
            EXPECT_EQ(shown[1].kind, kDirectionHisaku);
            EXPECT_EQ(shown[1].p[0], 0);
            EXPECT_EQ(shown[1].p[1], 7);
        } else {
            EXPECT_NE(state->activePlan[0], -1) << "without its scene the plan starts at once";
        }
        ReleaseBattleScene();
    }
}

TEST_F(BattleOrdersTest, TheWithdrawalQuestionIsTheStagesAndNoStageKeepsTheArmy)
{
    InstallBattleQuestion(nullptr);
    EXPECT_EQ(AskBattleQuestion(5277), 0) << "nobody to ask: the army stays";
    CScriptedBattleFace face;
    face.answer = 1;
    ScopedBattleFace scoped(&face);
    EXPECT_EQ(AskBattleQuestion(5277), 1);
    EXPECT_EQ(face.questions, std::vector<int>{5277});
}
