// The units' action states: the stack itself and the decision and step handlers.
#include "battle/sim/action_states.h"

#include <gtest/gtest.h>

#include "battle/sim/battle_field.h"
#include "battle/sim/battle_state.h"
#include "battle/sim/map/map_objects.h"
#include "battle/sim/map/obj_manager.h"
#include "battle/sim/tactic_effects.h"
#include "battle/sim/unit_formation.h"
#include "battle/sim/unit_movement.h"
#include "battle/tests/battle_fixture.h"
#include "ovgl/memory_allocator.h"

namespace {

// Fixture with a small battle built afresh for each test: entries 0 and 1 become units 0 and 1 of
// side 0, entries 60 and 61 become units 16 and 17 of side 1. Every unit is calmed after the
// setup, so a test begins from the bare idle state and adds just the orders, list entries and
// flags its case is about.
class ActionStatesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The order matters: the world must exist before the entries are filled from its persons,
        // the setup record must be complete before InitBattleState reads it, and SetupBattle comes
        // last because it makes the units that A(), B(), E() and F() refer to.
        InstallTestBattleWorld();
        ResetBattleState(GetBattleState());
        setup.Clear();
        ResetBattleSetup(&setup);
        setup.SetStamp(kBattleSetupStamp);
        setup.SetMode(kBattleModeArmy);
        setup.SetMapId(3);
        setup.SetCommander(0, 0);
        setup.SetCommander(1, 10);
        setup.SetReserveTroops(0, 0);
        setup.SetReserveTroops(1, 0);
        struct U {
            int entry, person, type, troops;
        };
        constexpr U kUnits[] = {{0, 0, 0, 3000}, {1, 1, 0, 3000}, {60, 10, 0, 3000}, {61, 11, 0, 3000}};
        for (const U& u : kUnits) {
            ASSERT_EQ(FillBattleUnitEntryFromPerson(u.person, setup.Entry(u.entry), u.type, u.troops), 1);
        }
        state = GetBattleState();
        ASSERT_EQ(InitBattleState(state, &setup, -1, 1, -1, 0, 0), 1);
        ASSERT_EQ(SetupBattle(&setup, &heaps.heaps.map, &heaps.heaps.second, &heaps.heaps.third), 1);
        for (CUnitFormation* v : {&A(), &B(), &E(), &F()}) {
            Calm(*v);
        }
    }
    // Runs before the fixture's members are destroyed, so the scene is released while the heaps
    // handed to SetupBattle still exist.
    void TearDown() override { ReleaseBattleScene(); }

public:
    // A unit with nothing to do: no order, nothing in its lists, its base state alone.
    static void Calm(CUnitFormation& u)
    {
        // Wipes what the decisions look at: orders, contacts, sight and fight lists, timers and
        // the state stack. Troops, army number, destination, route and defeat countdown are left
        // as they are, so a test that changes one of those has to set it back itself before it
        // calms the unit for another case.
        u.flags &= ~uint32_t(kUnitMovePending | kUnitHidden | kUnitLeaderOnly | kUnitOutOfBattle | kUnitMoving |
                             kUnitSideStepped | kUnitCharging | kUnitFateMask);
        u.target = nullptr;
        u.assignedTarget = nullptr;
        u.blockingObject = nullptr;
        u.contactMask = 0;
        u.adjacentMask = 0;
        // The order point is pulled to where the unit stands, so a unit that was moved must be
        // placed before it is calmed; otherwise the old spot would remain as its destination.
        u.movePoint = u.position;
        u.disengageTime = 0;
        u.engagementTime = 0;
        for (PooledList* l : {&u.targetsInSight, &u.reachList, &u.meleeList, &u.rangedList, &u.attackers}) {
            l->Clear();
        }
        u.actionStates.Clear();
    }
    static void InMelee(CUnitFormation& u, IBtlFocusableObj& o, int32_t key = 10)
    {
        // An object goes into both lists because the states read them separately: reach keeps an
        // engagement or an attack order at its target, melee keeps the blow itself going. Tests
        // later empty one or both to see which state ends.
        u.reachList.Add(&o, key, false);
        u.meleeList.Add(&o, key, false);
    }
    static std::vector<int> Codes(const CUnitFormation& u)
    {
        // Lists the codes from the base state up to the top. The top is an index, not a count, so
        // the loop includes it and a stack holding just the base gives one element. {1, 9, 10}
        // reads as idle at the bottom, the engagement above it and the fight as the current state.
        std::vector<int> c;
        for (int i = 0; i <= u.actionStates.top; ++i) {
            c.push_back(u.actionStates.records[i].code);
        }
        return c;
    }
    static void Decide(CUnitFormation& u) { u.actionStates.RunDecision(u); }

    CUnitFormation& A() { return GetBattleUnitManager()->units[0]; }
    CUnitFormation& B() { return GetBattleUnitManager()->units[1]; }
    CUnitFormation& E() { return GetBattleUnitManager()->units[16]; }
    CUnitFormation& F() { return GetBattleUnitManager()->units[17]; }
    // 300 x 1,024 is 307,200 position units, six cells of 51,200 to the east: far enough that a
    // unit sent there has to walk, and not its camp.
    BattlePoint Away(const CUnitFormation& u) const { return {u.position.x + 300 * 1024, u.position.y}; }

    BattleSetup setup;
    TestBattleHeaps heaps;
    BattleState* state = nullptr;
};

} // namespace

TEST(ActionStateStackTest, PushPopClearAndTheBaseState)
{
    std::vector<uint8_t> arena(1 << 16);
    ovgl::CMemoryAllocator heap;
    heap.Initialize(arena.data(), arena.size(), 4, 4, 16);
    ActionStateStack s;
    // Init without an allocator is refused with 0 and leaves the stack fit for a second Init,
    // which the next line relies on.
    EXPECT_EQ(s.Init(nullptr), 0);
    ASSERT_EQ(s.Init(&heap), 1);
    // The records are charged to the program tag. The same tag must read 0 after Free at the end,
    // which shows that the stack gives back all it took.
    EXPECT_GE(heap.GetUsedByTag(ovgl::kTagProgram), sizeof(ActionState) * kActionStateRecords);
    EXPECT_EQ(s.TopCode(), kActionIdle);
    EXPECT_EQ(s.records[0].active, 1u);

    // The pursued object is just the address of an int. This works because the stack stores and
    // hands back the pointer without calling through it; a Push or Pop that used the object would
    // break here.
    int other = 0;
    auto* pursued = reinterpret_cast<IBtlFocusableObj*>(&other);
    const BattlePoint p{5, 6};
    s.Push(kActionMoveOrder, nullptr, &p);
    // A count other than 0 is put into the record below, so that the reset by the later Pop can be
    // told from a value that was 0 all along. ticksInState gets its 7 for the same reason.
    s.records[1].counter = 9;
    s.Push(kActionWalkToPoint, pursued);
    EXPECT_EQ(s.top, 2);
    EXPECT_EQ(s.records[2].pursued, pursued);
    EXPECT_EQ(s.records[2].counter, 0);
    EXPECT_EQ(s.ticksInState, 0);
    // Without a point the record keeps the one it had.
    EXPECT_EQ(s.records[2].point, BattlePoint{});
    s.ticksInState = 7;
    s.Pop();
    EXPECT_EQ(s.records[2].active, 0u);
    EXPECT_EQ(s.records[2].code, kActionNone);
    EXPECT_EQ(s.records[2].pursued, nullptr);
    EXPECT_EQ(s.records[1].counter, 0) << "the state below starts its count anew";
    EXPECT_EQ(s.ticksInState, 0);
    EXPECT_EQ(s.records[1].point, p);

    // The top itself is not below the top.
    EXPECT_EQ(s.ContainsBelowTop(kActionMoveOrder), 0);
    EXPECT_EQ(s.ContainsBelowTop(kActionIdle), 1);
    s.Push(kActionApproach);
    EXPECT_EQ(s.ContainsBelowTop(kActionMoveOrder), 1);
    EXPECT_EQ(s.ContainsBelowTop(kActionApproach), 0);

    s.Clear();
    EXPECT_EQ(s.top, 0);
    EXPECT_EQ(s.TopCode(), kActionIdle);
    s.Pop();
    EXPECT_EQ(s.top, 0) << "the base state stays";
    // Forty pushes on the base state are meant to run past the last record. With
    // kActionStateRecords at 40 the top stops at 39 and the last push is dropped; a larger
    // constant would need a longer loop for the full stack to be tried at all.
    for (int i = 0; i < 40; ++i) {
        s.Push(kActionApproach);
    }
    EXPECT_EQ(s.top, kActionStateRecords - 1) << "a full stack takes no more";
    // A freed stack still answers TopCode, with no action, instead of reading its released
    // records.
    s.Free();
    EXPECT_EQ(heap.GetUsedByTag(ovgl::kTagProgram), 0u);
    EXPECT_EQ(s.TopCode(), kActionNone);
}

TEST_F(ActionStatesTest, IdleDecisionsInTheirOrder)
{
    CUnitFormation& a = A();
    struct Case {
        const char* name;
        // The functions capture nothing, so they convert to plain function pointers, and reach the
        // other units through the fixture reference. That is why the fixture's helpers are public:
        // a derived test class may use protected members of its base only through its own type,
        // not through a base reference.
        void (*prepare)(ActionStatesTest&, CUnitFormation&);
        std::vector<int> want;
    };
    // Each row gives the whole stack after one restart, base first. An order or a finding puts its
    // own state down (2 move, 3 attack a unit, 4 attack an object, 9 engaged, 16 assigned target)
    // and the deed goes on top of it (7 walk, 8 approach, 10 fight). Rows with several conditions
    // show which one is looked at first.
    const Case cases[] = {
        {"defeated and retreating: defeated wins",
         [](ActionStatesTest&, CUnitFormation& u) {
             u.flags |= kUnitOutOfBattle | kUnitLeaderKilled | kUnitLeaderOnly | kUnitConfused;
         },
         {1, 14}},
        {"retreating", [](ActionStatesTest&, CUnitFormation& u) { u.flags |= kUnitLeaderOnly; }, {1, 13}},
        {"an attack order on a unit, in reach",
         [](ActionStatesTest& t, CUnitFormation& u) {
             u.target = &t.E();
             InMelee(u, t.E());
         },
         {1, 3, 10}},
        {"an attack order on a unit out of reach",
         [](ActionStatesTest& t, CUnitFormation& u) { u.target = &t.E(); },
         {1, 3, 8}},
        {"an attack order on the camp",
         [](ActionStatesTest&, CUnitFormation& u) { u.target = GetBattleField().GetHeadquartersObject(1); },
         {1, 4, 7}},
        {"an assigned target beats the ordered one",
         [](ActionStatesTest& t, CUnitFormation& u) {
             // Both targets are set but just the assigned one is within reach, so the 10 on top
             // shows that the fight is with E and not with the ordered F.
             u.target = &t.F();
             u.assignedTarget = &t.E();
             InMelee(u, t.E());
         },
         {1, 16, 10}},
        {"a move order out in the field",
         [](ActionStatesTest& t, CUnitFormation& u) {
             u.movePoint = t.Away(u);
             u.flags |= kUnitMovePending;
         },
         {1, 2, 7}},
        {"an enemy in reach, no order", [](ActionStatesTest& t, CUnitFormation& u) { InMelee(u, t.E()); }, {1, 9, 10}},
        {"an enemy in reach of a hidden unit",
         [](ActionStatesTest& t, CUnitFormation& u) {
             InMelee(u, t.E());
             u.flags |= kUnitHidden;
         },
         {1}},
        {"nothing to do", [](ActionStatesTest&, CUnitFormation&) {}, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Calm first, then the case's changes, then the restart: the restart runs the decisions
        // down to the state the unit ends in, so {1, 3, 10} appears in one call with no further
        // Decide.
        Calm(a);
        c.prepare(*this, a);
        RestartActionStates(a);
        EXPECT_EQ(Codes(a), c.want);
    }
    EXPECT_EQ(a.flags & kUnitConfused, 0u) << "the defeat ends the confusion";
}

TEST_F(ActionStatesTest, AMoveHomeIsAWithdrawalForAnEvenArmyOnly)
{
    CUnitFormation& a = A();
    BattlePoint home;
    GetBattleField().GetHeadquartersObject(0)->GetPosition(&home);
    for (int army : {0, 1}) {
        SCOPED_TRACE(army);
        Calm(a);
        // Calm does not touch the army number, so it is set for each round and put back to 0 after
        // the loop; the second half of the test needs an even army for its withdrawal.
        a.armyNumber = army;
        a.movePoint = home;
        a.flags |= kUnitMovePending;
        RestartActionStates(a);
        EXPECT_EQ(Codes(a), (std::vector<int>{1, army == 0 ? 5 : 2, 7}));
    }
    a.armyNumber = 0;

    // Home while the enemy's plan holds the camp: the unit stays on its withdrawal.
    Calm(a);
    const int troops = a.troops;
    const int reserve = state->reserveTroops[0];
    a.movePoint = home;
    a.flags |= kUnitMovePending;
    // In the loop above just the order point was home and the unit was left walking. With its
    // destination home as well, the withdrawal can end at once although its position is still out
    // in the field, so the plan of side 1 is all that holds it back here.
    a.destination = home;
    state->activePlan[1] = 19;
    RestartActionStates(a);
    EXPECT_EQ(Codes(a), (std::vector<int>{1, 5, 7}));
    EXPECT_EQ(a.troops, troops);
    // Without it the unit leaves the field and its men join the reserve.
    state->activePlan[1] = -1;
    RestartActionStates(a);
    EXPECT_EQ(a.ActionCode(), kActionWithdrawn);
    EXPECT_EQ(a.troops, 0);
    EXPECT_EQ(state->reserveTroops[0], reserve + troops);
    EXPECT_EQ(a.flags & kUnitMovePending, 0u);
}

// Sent home, a unit passes through the defeated state and ends waiting there, back in the battle;
// walking home on a withdrawal it waits at once. Only a leader's fate keeps it defeated and out.
TEST_F(ActionStatesTest, AUnitSentHomeWaitsThereInTheBattleUnlessItsLeadersFateHoldsIt)
{
    CUnitFormation& a = A();
    BattlePoint home;
    GetBattleField().GetHeadquartersObject(0)->GetPosition(&home);
    struct Case {
        const char* what;
        uint32_t flags;
        bool byOrder;
        std::vector<int> want;
        bool out;
    };
    const Case kCases[] = {
        {"a leader alone at home", kUnitLeaderOnly, false, {1, 14, 6}, false},
        {"a confused unit", kUnitConfused, false, {1, 14, 6}, false},
        {"on a withdrawal order", 0, true, {1, 5, 6}, false},
        {"a routed unit", kUnitOutOfBattle | kUnitLeaderCaptured, false, {1, 14}, true},
    };
    const BattlePoint field = a.position;
    const BattlePoint heading = a.heading;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        // Each case leaves the unit at its camp. It is put back on its old spot before Calm,
        // because Calm copies the position into the order point.
        PlaceUnit(a, field, heading);
        Calm(a);
        a.flags |= c.flags;
        if (c.byOrder) {
            a.movePoint = a.destination = home;
            a.flags |= kUnitMovePending;
            RestartActionStates(a);
        } else {
            WithdrawToHeadquarters(a, 0);
        }
        EXPECT_EQ(Codes(a), c.want);
        EXPECT_EQ((a.flags & kUnitOutOfBattle) != 0, c.out);
        EXPECT_EQ(a.flags & (kUnitLeaderOnly | kUnitConfused), 0u);
        EXPECT_EQ(a.position, home);
        EXPECT_EQ(a.activeSoldierCount, 0) << "its men wait hidden";
        // A second decision must change nothing, which shows that waiting at home is a resting
        // state and not a step on the way to another.
        Decide(a);
        EXPECT_EQ(Codes(a), c.want) << "and stay so";
    }
}

TEST_F(ActionStatesTest, FightsEndWhenTheFoughtUnitGoesOrLeavesReach)
{
    CUnitFormation& a = A();
    CUnitFormation& e = E();
    struct Case {
        int32_t disengage;
        int32_t want;
    };
    // The delay is armed only when it was not running.
    for (const Case c : {Case{0, kDisengageDelay}, Case{1200, 1200}}) {
        SCOPED_TRACE(c.disengage);
        Calm(a);
        InMelee(a, e);
        RestartActionStates(a);
        ASSERT_EQ(Codes(a), (std::vector<int>{1, 9, 10}));
        EXPECT_EQ(a.GetFoughtObject(), &e);
        // With both lists empty, a single decision takes off two states: the fight finds its foe
        // out of melee, and the engagement beneath finds it out of reach.
        a.reachList.Clear();
        a.meleeList.Clear();
        a.disengageTime = c.disengage;
        Decide(a);
        EXPECT_EQ(Codes(a), (std::vector<int>{1})) << "out of reach: the fight and the engagement pop";
        EXPECT_EQ(a.disengageTime, c.want);
    }
    // A charge holds on to its target.
    Calm(a);
    InMelee(a, e);
    RestartActionStates(a);
    a.reachList.Clear();
    a.flags |= kUnitCharging;
    Decide(a);
    EXPECT_EQ(a.ActionCode(), kActionFightUnit);
    // A defeated target is dropped and the combat time starts again.
    a.flags &= ~uint32_t(kUnitCharging);
    InMelee(a, e);
    // A running combat time is set so that the reset to 0 can be seen. The foe counts as gone
    // through the state on its own stack: pushing the defeated state on it is enough, its troops
    // and flags stay as they were.
    a.engagementTime = 900;
    e.actionStates.Push(kActionDefeated);
    Decide(a);
    EXPECT_EQ(Codes(a), (std::vector<int>{1}));
    EXPECT_EQ(a.engagementTime, 0);
    EXPECT_EQ(a.meleeList.Find(&e), nullptr);
    EXPECT_EQ(IsTargetGone(&e), 1);
}

TEST_F(ActionStatesTest, ABrokenGatePopsTheStrikeAndTheStateBeneath)
{
    CBtlObjDoor gate;
    gate.m_durability = 50;
    CUnitFormation& a = A();
    a.target = &gate;
    // The gate has to be in sight, in reach and in melee for the order to go straight to the
    // strike, state 11 over the object order 4.
    a.targetsInSight.Add(&gate, 10, false);
    InMelee(a, gate);
    RestartActionStates(a);
    ASSERT_EQ(Codes(a), (std::vector<int>{1, 4, 11}));
    EXPECT_EQ(a.GetFoughtObject(), &gate);
    // An enemy unit at close quarters comes before the gate.
    a.attackers.Add(&E(), 5, false);
    // E enters with key 5 against the gate's 10 and is among the attackers too. The fight is
    // pushed over the strike instead of replacing it, so the strike is still there beneath when
    // the fight ends.
    InMelee(a, E(), 5);
    Decide(a);
    EXPECT_EQ(Codes(a), (std::vector<int>{1, 4, 11, 10}));
    Calm(a);
    a.target = &gate;
    a.targetsInSight.Add(&gate, 10, false);
    InMelee(a, gate);
    RestartActionStates(a);
    gate.m_durability = 0;
    a.engagementTime = 700;
    Decide(a);
    // The strike pops, then the order sees the broken gate, drops it and takes the next target.
    EXPECT_EQ(Codes(a), (std::vector<int>{1}));
    EXPECT_EQ(a.reachList.Find(&gate), nullptr);
    EXPECT_EQ(a.target, nullptr);
    EXPECT_EQ(a.engagementTime, 0);
}

TEST_F(ActionStatesTest, WalkingUnitsFightWhatStandsInTheirWay)
{
    CUnitFormation& a = A();
    CUnitFormation& e = E();
    Calm(a);
    a.movePoint = Away(a);
    a.flags |= kUnitMovePending;
    RestartActionStates(a);
    ASSERT_EQ(Codes(a), (std::vector<int>{1, 2, 7}));
    InMelee(a, e);
    Decide(a);
    EXPECT_EQ(a.ActionCode(), kActionWalkToPoint) << "an enemy met beside the way is no obstacle";
    // The contact mask has one bit for each unit slot: for E in slot 16 this is bit 16. Being in
    // the melee list is not enough to stop a walk; the bit marks the enemy as standing in the way.
    a.contactMask = 1u << e.slot;
    Decide(a);
    EXPECT_EQ(Codes(a), (std::vector<int>{1, 2, 7, 12}));
    EXPECT_EQ(a.GetFoughtObject(), &e);
    // The blocker out of melee: back to the walk, the disengage delay armed.
    a.meleeList.Clear();
    Decide(a);
    EXPECT_EQ(Codes(a), (std::vector<int>{1, 2, 7}));
    EXPECT_EQ(a.disengageTime, kDisengageDelay);
    // At the point the walk and the order end.
    a.reachList.Clear();
    a.position = a.movePoint;
    Decide(a);
    EXPECT_EQ(Codes(a), (std::vector<int>{1}));
    EXPECT_EQ(a.flags & kUnitMovePending, 0u);
}

TEST_F(ActionStatesTest, StepsCountAndReplan)
{
    CUnitFormation& a = A();
    // The walk re-plans after 20 ticks standing, at once on a request, never while it moves.
    Calm(a);
    const BattlePoint far = Away(a);
    a.movePoint = far;
    a.flags |= kUnitMovePending;
    RestartActionStates(a);
    ASSERT_EQ(a.ActionCode(), kActionWalkToPoint);
    // The pending flag is taken off and the order point moved to the unit, so that a re-plan which
    // wrote a move order of its own would show in the checks below.
    a.flags &= ~uint32_t(kUnitMovePending);
    a.movePoint = a.position;
    // Twenty steps just count. The 21st finds the count full, asks for the route and starts the
    // count again, so it ends at 1 while ticksInState stands at 21.
    for (int i = 0; i < 20; ++i) {
        a.actionStates.RunStep(a);
    }
    EXPECT_EQ(a.flags & kUnitMovePending, 0u);
    a.actionStates.RunStep(a);
    // A re-plan asks for a route to the walk's point; it gives no move order of its own.
    EXPECT_EQ(a.route->aim, far);
    EXPECT_EQ(a.flags & kUnitMovePending, 0u);
    EXPECT_EQ(a.actionStates.Top()->counter, 1);
    EXPECT_EQ(a.actionStates.ticksInState, 21);
    a.flags |= kUnitMoving;
    a.actionStates.RunStep(a);
    EXPECT_EQ(a.actionStates.Top()->counter, 0);

    // The approach heads for the target and waits 20 ticks before it looks again.
    Calm(a);
    a.target = &E();
    RestartActionStates(a);
    ASSERT_EQ(a.ActionCode(), kActionApproach);
    a.actionStates.RunStep(a);
    EXPECT_EQ(a.route->aim, E().Position());
    EXPECT_EQ(a.flags & kUnitMovePending, 0u) << "a chase is no move order";
    // The approach counts the other way round from the walk: it sets 20 when it asks for its route
    // and counts down, so the next step leaves 19.
    EXPECT_EQ(a.actionStates.Top()->counter, 20);
    a.actionStates.RunStep(a);
    EXPECT_EQ(a.actionStates.Top()->counter, 19);

    // The defeat countdown runs down to 0 and the unit then leaves the field.
    Calm(a);
    a.flags |= kUnitOutOfBattle | kUnitLeaderKilled;
    RestartActionStates(a);
    ASSERT_EQ(Codes(a), (std::vector<int>{1, 14}));
    Decide(a);
    EXPECT_EQ(a.ActionCode(), kActionDefeated) << "the defeat waits for the leader's fate";
    a.flags &= ~uint32_t(kUnitLeaderKilled);
    a.defeatCountdown = 2;
    // Three steps for a countdown of 2: the extra one shows that it stops at 0 and does not go
    // below.
    for (int i = 0; i < 3; ++i) {
        a.actionStates.RunStep(a);
    }
    EXPECT_EQ(a.defeatCountdown, 0);
    Decide(a);
    EXPECT_EQ(Codes(a), (std::vector<int>{1, 14, 6}));
    EXPECT_EQ(a.flags & kUnitOutOfBattle, 0u);

    // Entering idle clears the player's order mark once.
    Calm(a);
    a.interfaceFlags |= kUiPlayerOrdered;
    a.actionStates.RunStep(a);
    EXPECT_EQ(a.interfaceFlags & kUiPlayerOrdered, 0u);
    // The count of 1 after the first idle step tells that the clearing has been done; a mark set
    // later in the same idle state is not this step's business.
    EXPECT_EQ(a.actionStates.Top()->counter, 1);

    // A retreating unit heads home every 30 ticks.
    Calm(a);
    a.flags |= kUnitLeaderOnly;
    RestartActionStates(a);
    a.actionStates.RunStep(a);
    BattlePoint home;
    GetBattleField().GetHeadquartersObject(0)->GetPosition(&home);
    EXPECT_EQ(a.route->aim, home);
    EXPECT_EQ(a.actionStates.Top()->counter, 30);
}

TEST_F(ActionStatesTest, ComputerSidesAndGoneTargets)
{
    state->mode = kBattleModeArmy;
    // The mask has one bit for each side: 1 makes side 0 the player's and leaves side 1 to the
    // computer. In an online mode the same mask no longer makes side 1 a computer side.
    state->playerSideMask = 1;
    EXPECT_EQ(IsComputerSideOffline(0), 0);
    EXPECT_EQ(IsComputerSideOffline(1), 1);
    state->mode = kBattleModeOnline1;
    EXPECT_EQ(IsComputerSideOffline(1), 0);
    EXPECT_EQ(IsTargetGone(nullptr), 1);
    EXPECT_EQ(IsTargetGone(&E()), 0);
    EXPECT_EQ(IsTargetGone(GetBattleField().GetHeadquartersObject(1)), 0);
    E().actionStates.Push(kActionWithdrawn);
    EXPECT_EQ(IsTargetGone(&E()), 1);
}

TEST_F(ActionStatesTest, AnObjectOrderWalksToTheGatesFaceOrTheCampsCentre)
{
    CUnitFormation& a = A();
    CBtlObjDoor gate;
    gate.Place({120, 100});
    gate.m_durability = 50;
    struct Case {
        int orientation;
        BattlePoint want; // the face the attacker comes to
    };
    // The gate is placed at cell (120, 100). Orientation 0 moves the aim one cell along y, to
    // (120, 101); orientation 2 moves it to (121, 102). The expected points are these cells times
    // 51,200. The pursued object stays the gate itself, although the walk's point is beside it.
    for (const Case c : {Case{0, {120 * 51'200, 101 * 51'200}}, Case{2, {121 * 51'200, 102 * 51'200}}}) {
        SCOPED_TRACE(c.orientation);
        gate.m_orientation = c.orientation;
        Calm(a);
        a.target = &gate;
        RestartActionStates(a);
        ASSERT_EQ(Codes(a), (std::vector<int>{1, 4, 7}));
        EXPECT_EQ(a.actionStates.Top()->point, c.want);
        EXPECT_EQ(a.actionStates.Top()->pursued, &gate);
    }
    Calm(a);
    IBtlFocusableObj* camp = GetBattleField().GetHeadquartersObject(1);
    a.target = camp;
    RestartActionStates(a);
    BattlePoint centre;
    camp->GetPosition(&centre);
    EXPECT_EQ(a.actionStates.Top()->point, centre);
}

TEST_F(ActionStatesTest, AUnitBackFromItsCampBringsItsLeaderInFirst)
{
    CUnitFormation& a = A();
    CUnitSoldier* leader = a.GetLeaderSoldier();
    ASSERT_NE(leader, nullptr);
    WithdrawToHeadquarters(a, 0);
    ASSERT_EQ(a.activeSoldierCount, 0);
    ASSERT_NE(a.spareSoldiers.Find(leader), nullptr);
    // Guards the test's own premise: if the leader were first in the spare list, taking men from
    // its front would bring him in by chance and prove nothing.
    ASSERT_NE(a.spareSoldiers.First()->object, leader) << "the leader waits behind his men";
    // The leader is counted among the three, so two men come with him; the next call for two makes
    // five, and he is not brought in again.
    BringInSoldiers(a, 3);
    EXPECT_NE(a.activeSoldiers.Find(leader), nullptr) << "the unit stands where he does";
    EXPECT_EQ(a.spareSoldiers.Find(leader), nullptr);
    EXPECT_EQ(a.activeSoldierCount, 3);
    EXPECT_EQ(a.activeSoldiers.GetCount(), 3);
    BringInSoldiers(a, 2);
    EXPECT_EQ(a.activeSoldiers.GetCount(), 5) << "then his men, the leader once";
}
