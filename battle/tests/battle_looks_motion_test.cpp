// What a soldier's figures do from frame to frame: the motion he takes as his cycle comes round,
// and the ambush's dimmed look.
#include "battle/sim/action_states.h"
#include "battle/tests/battle_looks_fixture.h"

namespace {

// One man of the first unit, drawn by a look of the test's own while the battle stands still: the
// unit's state and the man's marks are the test's to set.
class SoldierMotionTest : public BattleLooksTest {
protected:
    void SetUp() override
    {
        BattleLooksTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        CentreOnUnit(0);
        RunFrames(20);
        m_unit = &GetBattleUnitManager()->units[0];
        for (PooledNode* n = m_unit->activeSoldiers.First(); n != nullptr && m_man == nullptr; n = n->next) {
            auto* s = static_cast<CUnitSoldier*>(n->object);
            if (s != m_unit->leaderSoldier && (s->flags & (kSoldierSiege | kSoldierDown | kSoldierHidden)) == 0) {
                m_man = s;
            }
        }
        ASSERT_NE(m_man, nullptr);
        m_keptFlags = m_man->flags;
        m_keptPosition = m_man->position;
        m_keptPrevious = m_man->previousPosition;
        m_keptTarget = m_man->target;
        m_unitFlags = m_unit->flags;
        m_interfaceFlags = m_unit->interfaceFlags;
        m_man->previousPosition = m_man->position; // he stands
        m_man->target = nullptr;
        m_unit->flags &= ~uint32_t(kUnitCharging | kUnitShooting | kUnitHidden);
        m_unit->interfaceFlags &= ~uint32_t(kUiHovered);
    }
    void TearDown() override
    {
        m_look.Release();
        if (m_unit != nullptr && m_fighting) {
            m_unit->actionStates.Pop();
        }
        if (m_man != nullptr) {
            m_man->flags = m_keptFlags;
            m_man->position = m_keptPosition;
            m_man->previousPosition = m_keptPrevious;
            m_man->target = m_keptTarget;
            m_unit->flags = m_unitFlags;
            m_unit->interfaceFlags = m_interfaceFlags;
        }
        BattleLooksTest::TearDown();
    }
    // The unit fights the enemy's first unit.
    void Fight()
    {
        m_unit->actionStates.Push(kActionFightUnit, nullptr, nullptr, &GetBattleUnitManager()->units[2]);
        m_fighting = true;
    }
    // The man of the given type with or without his front-line mark, faded in.
    void Look(int type, bool front)
    {
        m_man->flags = front ? (m_man->flags | kSoldierFront) : (m_man->flags & ~uint32_t(kSoldierFront));
        ASSERT_EQ(m_look.Init(m_man, type, 7, nullptr), 1);
        for (int i = 0; i < 17; ++i) { // 16 a tick, shown a tick late
            m_look.Update(true, 0, 0);
        }
        ASSERT_EQ(m_look.GetShownAlpha(), 255);
    }
    // A frame of 50 game ms (the clock on with it); the motion after it.
    int Step(bool tickRan = false)
    {
        host::headless::AdvanceClock(50);
        m_look.Update(tickRan, 0, 50);
        return m_look.GetMotion();
    }
    // The motions taken over ms, each once as it began.
    std::vector<int> Motions(int ms)
    {
        std::vector<int> taken{m_look.GetMotion()};
        for (int t = 0; t < ms; t += 50) {
            if (Step() != taken.back()) {
                taken.push_back(m_look.GetMotion());
            }
        }
        return taken;
    }

    CUnitFormation* m_unit = nullptr;
    CUnitSoldier* m_man = nullptr;
    uint32_t m_keptFlags = 0;
    BattlePoint m_keptPosition, m_keptPrevious;
    IBtlFocusableObj* m_keptTarget = nullptr;
    uint32_t m_unitFlags = 0, m_interfaceFlags = 0;
    bool m_fighting = false;
    CSoldierFigures m_look;
};

} // namespace

// In a fight the front line strikes cycle after cycle; a man behind it starts nothing until his
// cycle comes round, then rests after every blow and strikes again only now and then.
TEST_F(SoldierMotionTest, InAFightTheFrontStrikesEveryCycleAndTheMenBehindRestAfterEachBlow)
{
    Fight();
    Look(1, false);
    EXPECT_EQ(Step(), kMotionStand) << "a new motion waits for the end of his cycle";
    const std::vector<int> behind = Motions(20'000);
    int blows = 0, rests = 0;
    for (size_t i = 0; i < behind.size(); ++i) {
        EXPECT_TRUE(behind[i] == kMotionStand || behind[i] == kMotionAttack) << behind[i];
        blows += behind[i] == kMotionAttack ? 1 : 0;
        rests += behind[i] == kMotionStand ? 1 : 0;
        if (behind[i] == kMotionAttack && i + 1 < behind.size()) {
            EXPECT_EQ(behind[i + 1], kMotionStand) << "a rest after every blow";
        }
    }
    EXPECT_GT(blows, 2);
    EXPECT_GT(rests, 2);

    m_look.Release();
    Look(1, true);
    const std::vector<int> front = Motions(20'000);
    EXPECT_EQ(front, (std::vector<int>{kMotionStand, kMotionAttack})) << "the front never rests";
}

// Out of a fight the front line stands ready (the pose) and keeps its facing while its unit turns;
// a man behind it who was left in that pose stands again when its cycle ends.
TEST_F(SoldierMotionTest, OutOfAFightTheFrontStandsReadyKeepingItsFacingAndTheMenBehindStand)
{
    Look(1, true);
    EXPECT_EQ(Motions(5'000), (std::vector<int>{kMotionStand, kMotionPose}));
    const int facing = m_look.Figure(0).direction;
    const BattlePoint heading = m_unit->heading;
    m_unit->heading = BattlePoint{-heading.x, -heading.y};
    for (int i = 0; i < 12; ++i) {
        Step(true);
    }
    EXPECT_EQ(m_look.Figure(0).direction, facing) << "the pose keeps its facing";
    m_unit->heading = heading;

    m_look.Release();
    Look(1, false);
    m_look.StrikePose(kMotionPose);
    EXPECT_EQ(Step(), kMotionPose) << "until the cycle ends";
    EXPECT_EQ(Motions(5'000), (std::vector<int>{kMotionPose, kMotionStand}));
}

// A ram's men and a siege crew's own place strike at once, without waiting for a cycle's end.
TEST_F(SoldierMotionTest, ARamsMenAndACrewsOwnPlaceStrikeAtOnce)
{
    Fight();
    Look(3, false);
    EXPECT_EQ(Step(), kMotionAttack);

    m_look.Release();
    m_unit->actionStates.Pop();
    m_fighting = false;
    m_man->flags |= kSoldierSiege;
    m_man->target = &GetBattleUnitManager()->units[2];
    Look(4, false);
    EXPECT_EQ(Step(), kMotionAttack) << "the formation does not shoot";
    m_unit->flags |= kUnitShooting;
    EXPECT_EQ(Step(), kMotionShoot);
}

// An ambush's men stand dimmed to 96 (32 a tick), and show whole again, 32 a tick, while the
// pointer is on their unit; the dimming never lifts them above their fade.
TEST_F(SoldierMotionTest, AnAmbushsMenStandDimmedUnlessThePointerIsOnTheirUnit)
{
    Look(1, false);
    m_unit->flags |= kUnitHidden;
    std::vector<int> flash;
    for (int i = 0; i < 6; ++i) {
        Step(true);
        flash.push_back(m_look.GetFade().flash);
    }
    EXPECT_EQ(flash, (std::vector<int>{223, 191, 159, 127, 96, 96}));
    EXPECT_EQ(m_look.Figure(0).body.m_desc.alpha & 0xFFu, 96u) << "drawn dimmed";
    m_unit->interfaceFlags |= kUiHovered;
    flash.clear();
    for (int i = 0; i < 6; ++i) {
        Step(true);
        flash.push_back(m_look.GetFade().flash);
    }
    EXPECT_EQ(flash, (std::vector<int>{128, 160, 192, 224, 255, 255}));
    m_unit->interfaceFlags &= ~uint32_t(kUiHovered);
    m_unit->flags &= ~uint32_t(kUnitHidden);
}

// A blow's sparks leave only from a man with a target of his own (the unit's fight alone is not
// enough), and a siege engine's place shoots at what it aims at while its unit fights nothing.
TEST_F(SoldierMotionTest, AHitLeavesOnlyForWhatTheManOrHisUnitAimsAt)
{
    Fight();
    Look(1, true);
    const int before = CountActiveProjectiles(0);
    EXPECT_EQ(Motions(3'000).back(), kMotionAttack);
    EXPECT_EQ(CountActiveProjectiles(0), before) << "no sparks without a target of his own";
    m_man->target = &GetBattleUnitManager()->units[2];
    Motions(3'000);
    EXPECT_GT(CountActiveProjectiles(0), before);

    m_look.Release();
    m_unit->actionStates.Pop();
    m_fighting = false;
    m_man->flags |= kSoldierSiege;
    m_unit->flags |= kUnitShooting;
    Look(4, false);
    const int shots = CountActiveProjectiles(0);
    EXPECT_EQ(Motions(3'000).back(), kMotionShoot);
    EXPECT_GT(CountActiveProjectiles(0), shots) << "the engine's shots";
}
