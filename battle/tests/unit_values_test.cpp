#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "battle/sim/battle_field.h"
#include "battle/sim/battle_math.h"
#include "battle/sim/battle_state.h"
#include "battle/sim/map/map_objects.h"
#include "battle/sim/soldier_look.h"
#include "battle/sim/tactic_effects.h"
#include "battle/sim/unit_figures.h"
#include "battle/sim/unit_formation.h"
#include "battle/sim/unit_movement.h"
#include "battle/sim/units_tick.h"
#include "battle/tests/battle_fixture.h"
#include "battle/tests/map_fixture.h"
#include "host/bytes.h"
#include "world/adjust_param.h"
#include "world/game_data.h"
#include "world/person_tables.h"
#include "world/record_bits.h"
#include "world/tests/world_fixture.h"

TEST(BattleMathTest, DirectionIndexOfTwelve)
{
    // Every facing is reached once going round: twelve headings 30 degrees apart, each in the middle
    // of its sector, give the twelve directions in turn (direction c faces 30 c - 135 degrees
    // counter-clockwise from east, y down).
    for (int c = 0; c < 12; ++c) {
        const double a = (30.0 * c - 135.0) * 3.14159265358979 / 180.0;
        const BattlePoint v{int32_t(std::lround(32768 * std::cos(a))), int32_t(std::lround(-32768 * std::sin(a)))};
        EXPECT_EQ(GetDirectionIndex12(v), c) << v.x << "," << v.y;
    }
    // The axes lie on boundaries and take the lower of the two directions.
    EXPECT_EQ(GetDirectionIndex12({0, -5}), 7);
    EXPECT_EQ(GetDirectionIndex12({0, 5}), 1);
    EXPECT_EQ(GetDirectionIndex12({5, 0}), 4);
    EXPECT_EQ(GetDirectionIndex12({-5, 0}), 10);
    // The steep sectors beside the axes: they read 0 and 6 before, so 2 and 8 never showed.
    EXPECT_EQ(GetDirectionIndex12({1, 1000}), 2);
    EXPECT_EQ(GetDirectionIndex12({-1, -1000}), 8);
    EXPECT_EQ(GetDirectionIndex12({-1, 1000}), 1);
    EXPECT_EQ(GetDirectionIndex12({1, -1000}), 7);
    // The left half-plane is the right one turned by six directions.
    constexpr BattlePoint kRight[] = {{1000, 0}, {1000, 3000}, {1000, -1000}, {1000, 1000}, {1000, 200}, {0, 5}};
    for (const BattlePoint& v : kRight) {
        EXPECT_EQ(GetDirectionIndex12({-v.x, -v.y}), (GetDirectionIndex12(v) + 6) % 12) << v.x << "," << v.y;
    }
    // No overflow at the extremes.
    EXPECT_EQ(GetDirectionIndex12({1, INT_MAX}), 2);
    EXPECT_EQ(GetDirectionIndex12({-1, INT_MIN}), 8);
}

// The label pulse turns at its ends and never leaves 0..maximum, even for a frame longer than
// the whole swing.
TEST(BattleMathTest, LabelPulseTurnsAtItsEnds)
{
    struct Case {
        int32_t value, rising, time;
        int32_t wantValue, wantRising;
    };
    constexpr Case kCases[] = {
        {40, 1, 30, 70, 1}, {90, 1, 30, 100, 0},  {100, 1, 0, 100, 0}, {60, 0, 30, 30, 0}, {10, 0, 30, 0, 1},
        {0, 0, 0, 0, 1},    {50, 1, 500, 100, 0}, {50, 0, 500, 0, 1},  {50, 1, -80, 0, 1}, // a clock stepping back
                                                                                           // cannot push it below 0
    };
    for (const Case& c : kCases) {
        int32_t value = c.value;
        int32_t rising = c.rising;
        StepPulse(&value, 100, &rising, c.time);
        EXPECT_EQ(value, c.wantValue) << c.value << " " << c.rising << " " << c.time;
        EXPECT_EQ(rising, c.wantRising) << c.value << " " << c.rising << " " << c.time;
    }
}

TEST(UnitMovementTest, TroopBracketsAndTheTerrainTable)
{
    constexpr int kTroops[][2] = {{30000, 0}, {26000, 0}, {25999, 1}, {10000, 4}, {7499, 6}, {1, 8}, {0, 9}, {-5, 9}};
    for (const auto& c : kTroops) {
        EXPECT_EQ(GetTroopBracket(c[0]), c[1]) << c[0];
    }
    // kind, column, factor; the low byte of the terrain field is the kind.
    constexpr int kTerrain[][3] = {{6, 0, 10}, {6, 1, 5},  {7, 7, 12}, {0x107, 7, 12}, {21, 0, 7},
                                   {24, 2, 8}, {1, 3, 10}, {7, 10, 0}, {7, 11, 10}};
    for (const auto& c : kTerrain) {
        EXPECT_EQ(GetTerrainSpeedFactor(c[0], c[1]), c[2]) << c[0] << " " << c[1];
    }
}

TEST(UnitMovementTest, FormationSlotOffsetsTurnWithTheHeading)
{
    CUnitFormation u;
    u.unitType = 0;
    // Heading +x: row r lies behind (-x), column c to the side (+y).
    EXPECT_EQ(GetFormationSlotOffset(u, {32768, 0}, 1, 0), (BattlePoint{-20480, 0}));
    EXPECT_EQ(GetFormationSlotOffset(u, {32768, 0}, 0, 2), (BattlePoint{0, 40960}));
    EXPECT_EQ(GetFormationSlotOffset(u, {0, 32768}, 1, 1), (BattlePoint{-20480, -20480}));
    u.formationMode = 1;
    EXPECT_EQ(GetFormationSlotOffset(u, {32768, 0}, 1, 0), (BattlePoint{-14336, 0}));
}

class UnitFiguresTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallTestBattleWorld();
        ResetBattleState(GetBattleState());
        GetBattleState()->setup = &setup;
        ResetBattleSetup(&setup);
        ASSERT_EQ(InitPooledNodePool(&heaps.heaps.map), 1);
        ASSERT_EQ(InitBattleUnits(&heaps.heaps.map), 1);
    }
    void TearDown() override
    {
        ReleaseBattleUnits();
        ReleasePooledNodePool();
    }
    CUnitFormation& Unit(int slot, int type, int troops, int lead, int war)
    {
        BattleUnitEntry e = setup.Entry(slot);
        e.Reset();
        e.SetInUse(true);
        e.SetLeaderId(slot);
        e.SetUnitType(type);
        e.SetTroops(troops);
        e.SetMorale(100);
        e.SetLeadership(lead);
        e.SetWar(war);
        e.SetIntelligence(50);
        EXPECT_EQ(AddBattleUnit(slot, e, slot >> 4, slot >> 4 ? 10 : 0), 1);
        return GetBattleUnitManager()->units[slot];
    }
    BattleSetup setup;
    TestBattleHeaps heaps;
};

TEST_F(UnitFiguresTest, ValuesNeverDropBelowOneAndNeverOverflow)
{
    CUnitFormation& u = Unit(0, 0, 5000, 80, 70);
    EXPECT_EQ(u.GetWar(), 70);
    u.tacticEffects[0].tactic = 1;
    u.tacticEffects[0].warDelta = -500;
    EXPECT_EQ(u.GetWar(), 1);
    u.tacticEffects[0].warDelta = INT_MAX;
    u.tacticEffects[1].tactic = 2;
    u.tacticEffects[1].warDelta = INT_MAX;
    EXPECT_EQ(u.GetWar(), INT_MAX);
    u.entry.SetLeadership(INT_MAX);
    u.tacticEffects[0].leadershipDelta = INT_MAX;
    ComputeUnitFigures(u); // must not overflow (checked under the sanitizer build)
    EXPECT_GE(u.power, 1);
}

TEST_F(UnitFiguresTest, FiguresOfAPlainFootUnit)
{
    CUnitFormation& u = Unit(0, 0, 5000, 80, 70);
    ComputeUnitFigures(u);
    // power = 10 x 80 / 10 x 10 / 10; melee = 12 x 80 / 10 = 96; defence = 100 x (10 x 80 / 10) / 100
    EXPECT_EQ(u.power, 80);
    EXPECT_EQ(u.meleeAttack, 96);
    EXPECT_EQ(u.defence, 80);
    EXPECT_EQ(u.attackInterval, 1000);
    EXPECT_EQ(u.volleyInterval, 6000);
    EXPECT_EQ(u.secondVolleyInterval, INT_MAX);
    // speed = max(40 x 100 x 10 x 10 / 10000, 10) x 10 / 10, capped at 80, x 1024
    EXPECT_EQ(u.speed, 40 * 1024);
    // sight = 50 x 50 / 20 + 400
    EXPECT_EQ(u.sight, 525);
    // siege = (5000 / 5000 + 10 x 80 / 100) x 10 / 10 x 100 / 100
    EXPECT_EQ(u.siegePower, 9);
    EXPECT_EQ(u.troopBracket, 6);
    EXPECT_EQ(u.terrainColumn, 0);
}

TEST_F(UnitFiguresTest, TerrainColumnFollowsTheTypeAndTheSkill)
{
    CUnitFormation& horse = Unit(1, 1, 5000, 50, 50);
    EXPECT_EQ(horse.terrainColumn, 1);
    BattleUnitEntry e = setup.Entry(2);
    e.Reset();
    e.SetInUse(true);
    e.SetUnitType(2);
    e.SetTroops(100);
    e.SetSkill(13, 1);
    ASSERT_EQ(AddBattleUnit(2, e, 0, 0), 1);
    EXPECT_EQ(GetBattleUnitManager()->units[2].terrainColumn, 7);
}

struct StrikeCase {
    int attackerType, targetType, attackerTroops, targetTroops, crowd;
    int damage;
    const char* why;
};

TEST_F(UnitFiguresTest, NormalStrikeFigures)
{
    // x = max(1, (D + 50) x (W + 1000) / 400 + W / 20) x percent / 100, then x 100 / (100 + 20 x crowd)
    constexpr StrikeCase kCases[] = {
        {0, 0, 5000, 5000, 0, (96 - 80 + 50) * 11000 / 400 + 10000 / 20, "equal foot"},
        {0, 2, 5000, 5000, 0, ((96 - 64 + 50) * 11000 / 400 + 500) * 120 / 100, "foot on bows: table 120"},
        {0, 0, 5000, 5000, 2, ((96 - 80 + 50) * 11000 / 400 + 500) * 100 / 140, "two crowding units split it"},
    };
    for (const StrikeCase& c : kCases) {
        TearDown();
        SetUp();
        CUnitFormation& p = Unit(0, c.attackerType, c.attackerTroops, 80, 70);
        CUnitFormation& q = Unit(16, c.targetType, c.targetTroops, 80, 70);
        ComputeUnitFigures(p);
        ComputeUnitFigures(q);
        p.flags &= ~uint32_t(kUnitShooting);
        p.crowdMask = (1u << c.crowd) - 1u;
        p.actionStates.Clear();
        p.actionStates.Push(kActionFightUnit, nullptr, nullptr, &q);
        p.engagementTime = 0;
        const int before = q.troops;
        StrikeTarget(p);
        EXPECT_EQ(before - q.troops, c.damage) << c.why;
    }
}

TEST_F(UnitFiguresTest, SplitAndLossEdges)
{
    CUnitFormation& p = Unit(0, 0, 5000, 80, 70);
    EXPECT_EQ(SplitStrikeDamage(p, 1), 1);
    p.crowdMask = 0xFF;
    EXPECT_EQ(SplitStrikeDamage(p, 1), 1); // never below 1
    p.flags |= kUnitShooting;
    EXPECT_EQ(SplitStrikeDamage(p, 1000), 1000); // shooters are not crowded
    CUnitFormation& q = Unit(16, 0, 300, 50, 50);
    EXPECT_EQ(ApplyTroopLoss(1000, q), 300);
    EXPECT_EQ(q.troops, 0);
    EXPECT_EQ(q.wounded, 90); // 300 x P(160) 3 / 10
    q.maximumTroops = 100;
    EXPECT_EQ(HealUnit(q, 500), 90);
    EXPECT_EQ(q.troops, 90);
}

TEST_F(UnitFiguresTest, ZeroDivisorsFromDataAreReadAsOne)
{
    SetParam(179, 0);
    SetParam(227, 0);
    SetParam(175, 0);
    CUnitFormation& p = Unit(0, 0, 5000, 80, 70);
    CUnitFormation& q = Unit(16, 0, 5000, 80, 70);
    p.actionStates.Clear();
    p.actionStates.Push(kActionFightUnit, nullptr, nullptr, &q);
    StrikeTarget(p);
    EXPECT_LT(q.troops, 5000);
    EXPECT_GE(ComputeHeadquartersDamage(p), 1);
}

TEST_F(UnitFiguresTest, HorseChargesOnlyBowsAtLevelZero)
{
    CUnitFormation& p = Unit(0, 1, 5000, 80, 70);
    CUnitFormation& foot = Unit(16, 0, 5000, 80, 70);
    CUnitFormation& bows = Unit(17, 2, 5000, 80, 70);
    ComputeUnitFigures(p);
    p.engagementTime = p.firstStrikeDelay + p.volleyInterval; // at the volley
    p.actionStates.Clear();
    p.actionStates.Push(kActionFightUnit, nullptr, nullptr, &foot);
    CheckCharge(p);
    EXPECT_EQ(p.flags & kUnitCharging, 0u);
    p.actionStates.Clear();
    p.actionStates.Push(kActionFightUnit, nullptr, nullptr, &bows);
    CheckCharge(p);
    EXPECT_NE(p.flags & kUnitCharging, 0u);
    p.engagementTime = p.firstStrikeDelay + 1000; // far from a volley
    CheckCharge(p);
    EXPECT_EQ(p.flags & kUnitCharging, 0u);
}

TEST_F(UnitFiguresTest, AHorseChargePushesItsSoldiersForwardAndTheyLungeAtFullSpeed)
{
    CUnitFormation& p = Unit(0, 1, 5000, 80, 70);
    CUnitFormation& bows = Unit(17, 2, 5000, 80, 70);
    const BattlePoint at{6'000'000, 6'000'000};
    PlaceUnit(p, at, {32768, 0});
    PlaceUnit(bows, at + BattlePoint{400 * 1024, 0}, {-32768, 0});
    ComputeUnitFigures(p);
    p.actionStates.Clear();
    p.actionStates.Push(kActionFightUnit, nullptr, nullptr, &bows);
    p.engagementTime = p.firstStrikeDelay + p.volleyInterval;
    std::vector<CUnitSoldier*> soldiers;
    for (PooledNode* n = p.activeSoldiers.First(); n != nullptr; n = n->next) {
        soldiers.push_back(static_cast<CUnitSoldier*>(n->object));
    }
    ASSERT_GT(soldiers.size(), 2u);
    CheckCharge(p);
    ASSERT_NE(p.flags & kUnitCharging, 0u);
    for (const CUnitSoldier* s : soldiers) {
        if (s == p.leaderSoldier) {
            EXPECT_EQ(s->flags & kSoldierPushed, 0u) << "the leader stays with the banner";
        } else {
            ASSERT_NE(s->flags & kSoldierPushed, 0u);
            EXPECT_EQ(s->lungeTarget, (s->goal + BattlePoint{20 * 1024, 0})) << "the charge's first push: 20 units";
        }
    }
    // Already charging: a soldier still lunging keeps his target, one who is back is pushed 80 units.
    CUnitSoldier& back = *soldiers[soldiers[0] == p.leaderSoldier ? 1 : 0];
    CUnitSoldier& still = *soldiers[soldiers[2] == p.leaderSoldier ? 1 : 2];
    const BattlePoint stillTarget = still.lungeTarget;
    back.flags &= ~uint32_t(kSoldierPushed);
    CheckCharge(p);
    EXPECT_EQ(back.lungeTarget, (back.goal + BattlePoint{80 * 1024, 0}));
    EXPECT_EQ(still.lungeTarget, stillTarget);

    // The unit stands: soldiers in their slots would crawl, lunging ones leap at full speed.
    p.marchSpeed = 8 * 1024;
    p.speed = 2 * p.marchSpeed;
    const BattlePoint from = back.position;
    p.destination = p.position;
    StepUnit(p);
    EXPECT_EQ(VectorLength(back.position - from), 15 * 1024) << "a lunge runs at the catching-up speed";
    for (int t = 0; t < 20 && (back.flags & kSoldierPushed) != 0; ++t) {
        StepUnit(p);
    }
    EXPECT_EQ(back.flags & kSoldierPushed, 0u) << "at his lunge target the dash ends";
    EXPECT_LE(VectorLength(back.position - back.lungeTarget), 1);
}

// Striking from hiding, or being struck there, ends the hiding tactic's effect with the hidden mark:
// a mark cleared alone left the effect to hide the unit again when it was renewed.
TEST_F(UnitFiguresTest, AStrikeEndsTheHidingTacticsEffectOnBothSides)
{
    constexpr int kHiding = kEffectKindHiding; // the test tactics are of the kind of their index
    InstallTestTactics();
    WriteTestTactic(kHiding, 0, 10, 200, 60'000, 0);
    GetGameData()->GetTactics(kHiding)->SetHidesTheUnit(true);
    for (const bool striker : {true, false}) {
        SCOPED_TRACE(striker ? "the hidden unit strikes" : "the hidden unit is struck");
        CUnitFormation& p = Unit(0, 0, 5000, 80, 70);
        CUnitFormation& q = Unit(16, 0, 5000, 80, 70);
        CUnitFormation& hidden = striker ? p : q;
        ApplyTacticEffect(hidden, hidden, kHiding);
        ASSERT_NE(hidden.flags & kUnitHidden, 0u);
        ASSERT_EQ(HasTacticEffect(hidden, kHiding), 1);
        ComputeUnitFigures(p);
        p.actionStates.Clear();
        p.actionStates.Push(kActionFightUnit, nullptr, nullptr, &q);
        p.lastFoughtObject = &q;
        p.engagementTime = p.firstStrikeDelay;
        UnitAttackStep(p);
        EXPECT_EQ(hidden.flags & kUnitHidden, 0u);
        EXPECT_EQ(HasTacticEffect(hidden, kHiding), 0);
        ReleaseBattleUnits();
        ASSERT_EQ(InitBattleUnits(&heaps.heaps.map), 1);
    }
}

TEST_F(UnitFiguresTest, ZeroTroopsTakeTheLastBracket)
{
    CUnitFormation& u = Unit(3, 0, 0, 50, 50);
    EXPECT_EQ(u.troopBracket, 9);
    EXPECT_EQ(u.shownSoldierCount, GetFormationTables().soldierCounts[0][9]);
}

TEST_F(UnitFiguresTest, EveryTypeReadsItsOwnColumnForEveryTerrainKind)
{
    // The speed table by terrain kind (columns 0-4 the types, 5-9 the same with the terrain skill);
    // a kind not listed moves at the normal 10 in every column.
    auto expected = [](int kind, int column) {
        constexpr int kMarsh[10] = {10, 5, 5, 5, 5, 10, 5, 5, 5, 5};
        constexpr int kRough[10] = {5, 5, 8, 5, 5, 10, 10, 12, 10, 10};
        constexpr int kWoods[10] = {7, 5, 7, 5, 5, 7, 5, 7, 5, 5};
        switch (kind) {
        case 6:
        case 23:
            return kMarsh[column];
        case 7:
        case 24:
            return kRough[column];
        case 21:
        case 22:
            return kWoods[column];
        default:
            return 10;
        }
    };
    int slot = 0;
    for (int skill = 0; skill < 2; ++skill) {
        for (int type = 0; type < kTroopTypes; ++type, ++slot) {
            BattleUnitEntry e = setup.Entry(slot);
            e.Reset();
            e.SetInUse(true);
            e.SetUnitType(type);
            e.SetOwnTroopType(type);
            e.SetTroops(3000);
            e.SetSkill(kSkillTerrainColumn, skill);
            ASSERT_EQ(AddBattleUnit(slot, e, 0, 0), 1);
            const CUnitFormation& u = GetBattleUnitManager()->units[slot];
            ASSERT_EQ(u.terrainColumn, type + 5 * skill) << "type " << type << " skill " << skill;
            for (int kind = 0; kind < 32; ++kind) {
                EXPECT_EQ(GetTerrainSpeedFactor(kind, u.terrainColumn), expected(kind, u.terrainColumn))
                    << "type " << type << " skill " << skill << " kind " << kind;
            }
        }
    }
}

TEST_F(UnitFiguresTest, EntryValuesOutOfTheirRangesAreReadIntoThem)
{
    struct Case {
        int troops, wounded, morale, type;
        int wantTroops, wantWounded, wantMorale, wantType, wantBracket;
        const char* why;
    };
    constexpr Case kCases[] = {
        {5000, 10, 100, 2, 5000, 10, 1000, 2, 6, "a filled entry"},
        {-5, -3, 50, 1, 0, 0, 500, 1, 9, "negative troops and wounded count as none"},
        {100, 0, 0, 0, 100, 0, 1, 0, 8, "morale 0 still leaves 1"},
        {100, 0, -40, 0, 100, 0, 1, 0, 8, "negative morale"},
        {100, 0, 250, 0, 100, 0, 1000, 0, 8, "morale past 100 percent stays on its scale"},
        {100, 0, INT_MAX, 0, 100, 0, 1000, 0, 8, "no overflow scaling the percent"},
        {INT_MAX, 0, 100, 7, INT_MAX, 0, 1000, 0, 0, "a type past 4 is foot"},
        {100, 0, 100, -1, 100, 0, 1000, 0, 8, "a negative type is foot"},
    };
    for (const Case& c : kCases) {
        TearDown();
        SetUp();
        BattleUnitEntry e = setup.Entry(0);
        e.Reset();
        e.SetInUse(true);
        e.SetTroops(c.troops);
        e.SetWounded(c.wounded);
        e.SetMorale(c.morale);
        e.SetUnitType(c.type);
        e.SetOwnTroopType(c.type);
        ASSERT_EQ(AddBattleUnit(0, e, 0, 0), 1) << c.why;
        const CUnitFormation& u = GetBattleUnitManager()->units[0];
        EXPECT_EQ(u.troops, c.wantTroops) << c.why;
        EXPECT_EQ(u.maximumTroops, c.wantTroops) << c.why;
        EXPECT_EQ(u.wounded, c.wantWounded) << c.why;
        EXPECT_EQ(u.morale, c.wantMorale) << c.why;
        EXPECT_EQ(u.unitType, c.wantType) << c.why;
        EXPECT_EQ(u.troopBracket, c.wantBracket) << c.why;
    }
}

namespace {

// The formation tables as stored, to put the loaded ones back after a test lays out its own.
struct StoredFormationTables {
    std::vector<uint8_t> cells = std::vector<uint8_t>(kFormationTemplateBytes);
    std::vector<uint8_t> counts = std::vector<uint8_t>(kSoldierCountBytes);
    explicit StoredFormationTables(const FormationTables& t)
    {
        const int32_t* c = &t.cells[0][0][0][0][0];
        for (int i = 0; i < kFormationTemplateBytes / 4; ++i) {
            host::WriteLE32(cells.data() + 4 * i, uint32_t(c[i]));
        }
        const int32_t* n = &t.soldierCounts[0][0];
        for (int i = 0; i < kSoldierCountBytes / 4; ++i) {
            host::WriteLE32(counts.data() + 4 * i, uint32_t(n[i]));
        }
    }
    void SetCell(int mode, int type, int bracket, int row, int column, int32_t v)
    {
        const int i =
            (((mode * kTroopTypes + type) * kTroopBrackets + bracket) * kFormationRows + row) * kFormationColumns +
            column;
        host::WriteLE32(cells.data() + 4 * i, uint32_t(v));
    }
    void SetCount(int type, int bracket, int32_t n)
    {
        host::WriteLE32(counts.data() + 4 * (type * 10 + bracket), uint32_t(n));
    }
    int Install() const
    {
        return SetFormationTables(cells.data(), int(cells.size()), counts.data(), int(counts.size()));
    }
};

} // namespace

TEST_F(UnitFiguresTest, SetUpLaysTheTemplateOutAndKeepsTheRestAsSpares)
{
    const StoredFormationTables loaded(GetFormationTables());
    StoredFormationTables mine(GetFormationTables());
    std::fill(mine.cells.begin(), mine.cells.end(), uint8_t(0));
    std::fill(mine.counts.begin(), mine.counts.end(), uint8_t(0));
    // Bracket 8 (100 men), mode 0, for foot (0) and rams (3): front row 7 . leader 8 . place 9,
    // second line 8 on row 1, another place on row 2.
    for (int type : {0, 3}) {
        mine.SetCell(0, type, 8, 0, 7, 1);
        mine.SetCell(0, type, 8, 0, 8, -1);
        mine.SetCell(0, type, 8, 0, 9, 4);
        mine.SetCell(0, type, 8, 1, 8, 2);
        mine.SetCell(0, type, 8, 2, 8, 4);
    }
    mine.SetCell(1, 3, 9, 5, 0, 1);  // the rams' column form of a smaller bracket reaches row 5
    mine.SetCell(0, 0, 9, 7, 0, 1);  // the foot's open form of bracket 9 reaches row 7
    mine.SetCell(1, 0, 7, 12, 0, 1); // a larger bracket than the unit's is never used
    mine.SetCount(3, 8, 4);
    mine.SetCount(0, 8, 6);
    ASSERT_EQ(mine.Install(), 1);
    GetBattleState()->viewMask = 1;

    struct Case {
        int slot, type, ownType;
        int active, spares, rowCount;
        bool siege;
        uint8_t alpha;
        const char* why;
    };
    constexpr Case kCases[] = {
        {0, 3, 0, 4, 3, 8, true, 255, "rams: the place of 4 holds the siege figure; room for the foot they came from"},
        {16, 0, 0, 5, 2, 8, false, 0, "foot: a 4 is one more front soldier; the side not viewed starts unseen"},
        {1, 3, 3, 4, 1, 6, true, 255, "rams of their own: only their own rows count"},
    };
    for (const Case& c : kCases) {
        BattleUnitEntry e = setup.Entry(c.slot);
        e.Reset();
        e.SetInUse(true);
        e.SetUnitType(c.type);
        e.SetOwnTroopType(c.ownType);
        e.SetTroops(100);
        ASSERT_EQ(AddBattleUnit(c.slot, e, c.slot >> 4, c.slot >> 4 ? 10 : 0), 1) << c.why;
        const CUnitFormation& u = GetBattleUnitManager()->units[c.slot];
        EXPECT_EQ(u.troopBracket, 8) << c.why;
        EXPECT_EQ(u.activeSoldierCount, c.active) << c.why;
        EXPECT_EQ(u.spareSoldiers.GetCount(), c.spares) << c.why;
        EXPECT_EQ(u.soldierCapacity, c.active + c.spares) << c.why;
        EXPECT_EQ(u.rowCount, c.rowCount) << c.why;
        EXPECT_EQ(u.alpha, c.alpha) << c.why;
        // Laid out row by row, the siege figure first; columns stored as column - 8.
        struct Want {
            int row, column;
            uint32_t flags;
        };
        std::vector<Want> want;
        if (c.siege) {
            want = {{0, 1, kSoldierSiege}, {0, -1, kSoldierFront}, {0, 0, kSoldierLeader}, {1, 0, kSoldierSecondLine}};
        } else {
            want = {{0, -1, kSoldierFront},
                    {0, 0, kSoldierLeader},
                    {0, 1, kSoldierFront},
                    {1, 0, kSoldierSecondLine},
                    {2, 0, kSoldierFront}};
        }
        std::vector<const CUnitSoldier*> byOrder(want.size(), nullptr);
        for (PooledNode* n = u.activeSoldiers.First(); n != nullptr; n = n->next) {
            const CUnitSoldier* s = static_cast<const CUnitSoldier*>(n->object);
            ASSERT_LT(size_t(s->order), want.size()) << c.why;
            byOrder[size_t(s->order)] = s;
        }
        for (size_t order = 0; order < want.size(); ++order) {
            ASSERT_NE(byOrder[order], nullptr) << c.why << " soldier " << order;
            const CUnitSoldier& s = *byOrder[order];
            EXPECT_EQ(s.row, want[order].row) << c.why << " soldier " << order;
            EXPECT_EQ(s.column, want[order].column) << c.why << " soldier " << order;
            EXPECT_EQ(s.flags & (kSoldierSiege | kSoldierFront | kSoldierLeader | kSoldierSecondLine),
                      want[order].flags)
                << c.why << " soldier " << order;
        }
        EXPECT_EQ(u.leaderSoldier->type, kSoldierLeaderType) << c.why;
        EXPECT_EQ(u.siegeSoldier != nullptr, c.siege) << c.why;
        for (PooledNode* n = u.spareSoldiers.First(); n != nullptr; n = n->next) {
            const CUnitSoldier& s = *static_cast<const CUnitSoldier*>(n->object);
            EXPECT_EQ(s.flags & (kSoldierSpare | kSoldierHidden), uint32_t(kSoldierSpare | kSoldierHidden)) << c.why;
        }
    }
    ASSERT_EQ(loaded.Install(), 1);
}

TEST_F(UnitFiguresTest, AddedUnitsAreFiledInTheirListsAndReleaseReturnsEverything)
{
    struct Case {
        int slot, side, army, group;
    };
    constexpr Case kCases[] = {{0, 0, 0, 0}, {12, 0, 3, 1}, {18, 1, 10, 2}, {27, 1, 14, 3}};
    ReleaseBattleUnits();
    const int usedBefore = heaps.heaps.map.CountUsedBlocks(); // the pooled nodes' block
    ASSERT_EQ(InitBattleUnits(&heaps.heaps.map), 1);
    for (const Case& c : kCases) {
        BattleUnitEntry e = setup.Entry(c.slot);
        e.Reset();
        e.SetInUse(true);
        e.SetTroops(2000);
        ASSERT_EQ(AddBattleUnit(c.slot, e, c.side, c.army), 1) << c.slot;
    }
    BattleUnitManager* m = GetBattleUnitManager();
    EXPECT_EQ(m->allUnits.GetCount(), 4);
    for (const Case& c : kCases) {
        const CUnitFormation* u = &m->units[c.slot];
        EXPECT_NE(m->allUnits.Find(u), nullptr) << c.slot;
        EXPECT_NE(GetSideUnitList(c.side)->Find(u), nullptr) << c.slot;
        EXPECT_EQ(GetSideUnitList(1 - c.side)->Find(u), nullptr) << c.slot;
        EXPECT_NE(GetUnitGroupList(c.group)->Find(u), nullptr) << c.slot;
        EXPECT_EQ(GetUnitGroupList(c.group)->GetCount(), 1) << c.slot;
        EXPECT_NE(GetUnitArmyList(c.army)->Find(u), nullptr) << c.slot;
        EXPECT_NE(m->visibilityMasks[c.side] & (1u << c.slot), 0u) << c.slot;
        EXPECT_EQ(m->visibilityMasks[1 - c.side] & (1u << c.slot), 0u) << c.slot;
        EXPECT_EQ(FindActiveBattleUnit(c.slot, m), u) << c.slot;
    }
    EXPECT_EQ(FindActiveBattleUnit(5, m), nullptr) << "a free slot";
    EXPECT_EQ(FindActiveBattleUnit(32, m), nullptr);
    EXPECT_TRUE(SideHasOddArmyUnit(0));  // army 3
    EXPECT_FALSE(SideHasOddArmyUnit(1)); // armies 10 and 14
    EXPECT_EQ(GetSideUnitList(2), nullptr);
    EXPECT_EQ(GetUnitGroupList(4), nullptr);
    EXPECT_EQ(GetUnitArmyList(20), nullptr);

    ReleaseBattleUnits();
    EXPECT_EQ(m->heap, nullptr);
    EXPECT_EQ(m->units, nullptr);
    EXPECT_EQ(heaps.heaps.map.CountUsedBlocks(), usedBefore) << "units, soldiers, routes and queues all returned";
    ASSERT_EQ(InitBattleUnits(&heaps.heaps.map), 1);
}

TEST_F(UnitFiguresTest, AddBattleUnitRefusesTheWrongSideAndUsedSlots)
{
    BattleUnitEntry e = setup.Entry(5);
    e.Reset();
    e.SetInUse(true);
    e.SetTroops(100);
    EXPECT_EQ(AddBattleUnit(16, e, 0, 0), 0);
    EXPECT_EQ(AddBattleUnit(4, e, 0, 0), 1);
    EXPECT_EQ(AddBattleUnit(4, e, 0, 0), 0);
    EXPECT_EQ(AddBattleUnit(32, e, 1, 10), 0);
}

TEST_F(UnitFiguresTest, GateStrikesFallOnTheirPeriodAndStopAtZero)
{
    CUnitFormation& ram = Unit(0, 3, 5000, 80, 70);
    ComputeUnitFigures(ram);
    CBtlObjDoor gate;
    gate.m_durability = 100;
    ram.actionStates.Clear();
    ram.actionStates.Push(kActionFightUnit, nullptr, nullptr, &gate);
    const int damage = ComputeGateDamage(ram);
    ASSERT_GT(damage, 0);
    ram.engagementTime = ram.firstStrikeDelay + 500; // P(174) 1000: no blow at 500
    StrikeTarget(ram);
    EXPECT_EQ(gate.m_durability, 100);
    EXPECT_EQ(gate.m_attacked, 1);
    ram.engagementTime = ram.firstStrikeDelay + 1000;
    StrikeTarget(ram);
    EXPECT_EQ(gate.m_durability, MaxInt(0, 100 - damage));
    gate.m_durability = 1;
    ram.engagementTime = ram.firstStrikeDelay + 2000; // the next period's blow
    StrikeTarget(ram);
    EXPECT_EQ(gate.m_durability, 0);
    // The automatic battle doubles it after the split.
    GetBattleState()->automatic = 1;
    EXPECT_EQ(ComputeGateDamage(ram), 2 * damage);
}

// The engagement with the last fought object goes on over a pause with no disengage delay
// running: back at the same gate the blows keep their rhythm. Only a delay run out, or another
// object, starts it again.
TEST_F(UnitFiguresTest, AnEngagementRestartsOnlyAfterTheDisengageDelayOrWithAnotherObject)
{
    struct Case {
        const char* what;
        int disengage; // the delay armed when the unit left the gate
        bool sameGate;
        int expected; // engagement time after the first tick back
    };
    CUnitFormation& ram = Unit(0, 3, 5000, 80, 70);
    ComputeUnitFigures(ram);
    const int under = ram.firstStrikeDelay + 700;
    const Case cases[] = {
        {"a pause with no delay", 0, true, under + 100},
        {"a delay that ran out", 5000, true, 100},
        {"another gate", 0, false, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CBtlObjDoor gate;
        CBtlObjDoor other;
        gate.m_durability = other.m_durability = 10'000;
        ram.actionStates.Clear();
        ram.actionStates.Push(kActionFightUnit, nullptr, nullptr, &gate);
        ram.lastFoughtObject = &gate;
        ram.engagementTime = under;
        ram.disengageTime = 0;
        ram.actionStates.Clear();
        ram.disengageTime = c.disengage;
        for (int t = 0; t < 60; ++t) {
            UnitAttackStep(ram);
        }
        ram.actionStates.Push(kActionFightUnit, nullptr, nullptr, c.sameGate ? &gate : &other);
        UnitAttackStep(ram);
        EXPECT_EQ(ram.engagementTime, c.expected);
        EXPECT_EQ(ram.disengageTime, 0);
        ram.actionStates.Clear();
        ram.lastFoughtObject = nullptr;
    }
}

// A blow from hiding is announced whatever it falls on (the ambusher's label pulses): on a camp or a
// gate as on a unit, and on a unit also when no blow is due at that moment; only a unit is thrown
// into confusion.
TEST_F(UnitFiguresTest, AnAmbushIsAnnouncedAtEveryKindOfTarget)
{
    CUnitFormation& p = Unit(0, 0, 5000, 80, 70);
    CUnitFormation& q = Unit(16, 0, 5000, 80, 70);
    CBtlObjDoor gate;
    gate.m_durability = 100;
    IBtlFocusableObj* camp = GetBattleField().GetHeadquartersObject(1);
    ASSERT_NE(camp, nullptr);
    ComputeUnitFigures(p);
    ASSERT_GT(p.attackInterval, 100);
    struct Case {
        const char* what;
        IBtlFocusableObj* target;
    };
    const Case cases[] = {{"camp", camp}, {"gate", &gate}, {"unit, no blow due", &q}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        q.flags &= ~uint32_t(kUnitConfused);
        q.confusionTime = 0;
        p.flags |= kUnitHidden;
        p.pulseValue = 0;
        p.actionStates.Clear();
        p.actionStates.Push(kActionFightUnit, nullptr, nullptr, c.target);
        p.engagementTime = p.firstStrikeDelay + 50;
        const int troops = q.troops;
        StrikeTarget(p);
        EXPECT_GE(p.pulseValue, 1) << "the ambusher's label pulses";
        if (c.target == &q) {
            EXPECT_EQ(q.troops, troops) << "no blow was due";
            EXPECT_NE(q.flags & kUnitConfused, 0u);
            EXPECT_GE(q.confusionTime, 1000);
            EXPECT_EQ(p.flags & kUnitHidden, 0u);
        } else {
            EXPECT_EQ(q.flags & kUnitConfused, 0u);
        }
    }
    // Out of hiding nothing is announced.
    p.flags &= ~uint32_t(kUnitHidden);
    p.pulseValue = 0;
    StrikeTarget(p);
    EXPECT_EQ(p.pulseValue, 0);
}

namespace {

// Distances are taken between the leaders' figures: stand them on the units' points.
void LeaderAtPosition(CUnitFormation& u)
{
    u.leaderSoldier->previousPosition = u.leaderSoldier->position = u.position;
}

} // namespace

TEST_F(UnitFiguresTest, PushBackLengthsFollowTheLeaderDistance)
{
    // distance in battle units -> push in 1/1024 units (51,200 x 32,768 / L, taken along the line)
    struct Case {
        int32_t distance;
        int32_t push;
    };
    constexpr Case kCases[] = {{64, 25'600}, {16, 102'400}, {32, 51'200}};
    for (const Case& c : kCases) {
        TearDown();
        SetUp();
        CUnitFormation& u = Unit(0, 0, 5000, 80, 70);
        CUnitFormation& e = Unit(16, 0, 5000, 80, 70);
        PlaceUnit(u, {6'000'000, 6'000'000}, {32768, 0});
        PlaceUnit(e, {6'000'000 + c.distance * 1024, 6'000'000}, {-32768, 0});
        LeaderAtPosition(u);
        LeaderAtPosition(e);
        u.adjacentMask = 1u << 16;
        u.enemyContactCount = u.activeSoldierCount;
        ASSERT_EQ(PushBack(u), 1) << c.distance;
        EXPECT_EQ(u.position.x, 6'000'000 - c.push) << c.distance;
        EXPECT_EQ(u.position.y, 6'000'000);
        EXPECT_EQ(u.heading, (BattlePoint{32768, 0})) << "facing the enemy";
        EXPECT_EQ(PushBack(u), 0) << "once a cycle";
    }
    // Both leaders on one point: exactly 50 units along the enemy's heading.
    TearDown();
    SetUp();
    CUnitFormation& u = Unit(0, 0, 5000, 80, 70);
    CUnitFormation& e = Unit(16, 0, 5000, 80, 70);
    PlaceUnit(u, {6'000'000, 6'000'000}, {32768, 0});
    PlaceUnit(e, {6'000'000, 6'000'000}, {0, 32768});
    LeaderAtPosition(u);
    LeaderAtPosition(e);
    u.adjacentMask = 1u << 16;
    u.enemyContactCount = u.activeSoldierCount;
    ASSERT_EQ(PushBack(u), 1);
    EXPECT_EQ(u.position, (BattlePoint{6'000'000, 6'000'000 + 51'200}));
    // Never in column order.
    u.flags &= ~uint32_t(kUnitSideStepped);
    u.formationMode = 1;
    EXPECT_EQ(PushBack(u), 0);
}

TEST_F(UnitFiguresTest, SideStepMovesAQuarterOfTheWayToTheSide)
{
    CUnitFormation& u = Unit(0, 0, 5000, 80, 70);
    Unit(1, 0, 5000, 80, 70);
    CUnitFormation& e = Unit(16, 0, 5000, 80, 70);
    PlaceUnit(u, {6'000'000, 6'000'000}, {32768, 0});
    PlaceUnit(e, {6'000'000 + 128 * 1024, 6'000'000}, {-32768, 0});
    LeaderAtPosition(u);
    LeaderAtPosition(e);
    u.actionStates.Clear();
    u.actionStates.Push(kActionFightUnit, nullptr, nullptr, &e);
    u.adjacentMask = 1u << 1;
    u.ownContactCount = u.activeSoldierCount;
    EXPECT_EQ(SideStep(u, 1), 0) << "fighting what is not its target, outside an attack order";
    u.target = &e;
    ASSERT_EQ(SideStep(u, 1), 1);
    // 102,400 x 32,768 / 131,072: 25 units to the first side tried.
    EXPECT_EQ(u.position, (BattlePoint{6'000'000, 6'000'000 + 25'600}));
    EXPECT_NE(u.flags & kUnitSideStepped, 0u);
    EXPECT_EQ(SideStep(u, 1), 0);
}

TEST_F(UnitFiguresTest, LinkedUnitsMarchAtTheSlowestPace)
{
    CUnitFormation& a = Unit(0, 1, 5000, 80, 70);
    CUnitFormation& b = Unit(1, 0, 5000, 80, 70);
    CUnitFormation& c = Unit(2, 0, 5000, 80, 70);
    PlaceUnit(a, {6'000'000, 6'000'000}, {32768, 0});
    PlaceUnit(b, {6'000'000, 6'200'000}, {32768, 0});
    PlaceUnit(c, {6'000'000, 6'400'000}, {32768, 0});
    a.orderGroupMask = 0b110;
    b.orderGroupMask = 0b101;
    c.orderGroupMask = 0b011;
    GetBattleState()->tickDue = 1;
    LinkUnits();
    EXPECT_EQ(a.linkedMask, 0b110u);
    EXPECT_EQ(c.linkedMask, 0b011u);
    a.marchSpeed = 40;
    b.marchSpeed = 25;
    c.marchSpeed = 30;
    EXPECT_EQ(GetLinkedSpeed(a), 40) << "nobody marching: no limit";
    b.actionStates.Clear();
    b.actionStates.Push(kActionWalkToPoint);
    c.actionStates.Clear();
    c.actionStates.Push(kActionApproach);
    EXPECT_EQ(GetLinkedSpeed(a), 25);
    b.flags |= kUnitDebuffMark; // a slowed member does not hold the others back
    EXPECT_EQ(GetLinkedSpeed(a), 30);
    c.actionStates.Clear();
    c.actionStates.Push(kActionFightUnit, nullptr, nullptr, &b); // a member in combat lifts the limit
    EXPECT_EQ(GetLinkedSpeed(a), 40);
    // Far apart: no link.
    PlaceUnit(c, {6'000'000, 9'000'000}, {32768, 0});
    b.orderGroupMask = 0;
    c.orderGroupMask = 0b001;
    a.orderGroupMask = 0b100;
    LinkUnits();
    EXPECT_EQ(a.linkedMask, 0u);
}

TEST_F(UnitFiguresTest, FocusAndSight)
{
    CUnitFormation& a = Unit(0, 0, 5000, 80, 70);
    CUnitFormation& b = Unit(1, 0, 5000, 80, 70);
    BattleUnitManager* m = GetBattleUnitManager();
    EXPECT_EQ(m->GetFocusedUnit(), nullptr);
    a.interfaceFlags |= kUiSelected;
    EXPECT_EQ(m->GetFocusedUnit(), &a);
    b.interfaceFlags |= kUiSelected;
    EXPECT_EQ(m->GetFocusedUnit(), nullptr) << "two selected: no focus";
    m->hoveredUnit = &b;
    EXPECT_EQ(m->GetFocusedUnit(), &b);
    CUnitFormation& e = Unit(16, 0, 5000, 80, 70);
    GetBattleState()->viewMask = 1;
    EXPECT_TRUE(IsUnitShownToPlayer(0));
    EXPECT_FALSE(IsUnitShownToPlayer(16));
    m->visibilityMasks[0] |= 1u << e.slot;
    EXPECT_TRUE(IsUnitShownToPlayer(16));
    EXPECT_FALSE(SideHasOddArmyUnit(0));
}

TEST_F(UnitFiguresTest, ASoldierTakesTheFreeSlotNearestWhereHeStands)
{
    // 3,000 troops: bracket 7, twelve slots, row 0 columns -4..3, row 1 columns -4..-1.
    CUnitFormation& u = Unit(0, 0, 3000, 50, 50);
    PlaceUnit(u, {6'000'000, 6'000'000}, {0, -32768});
    auto soldierAt = [&u](int row, int column) -> CUnitSoldier* {
        for (PooledNode* n = u.activeSoldiers.First(); n != nullptr; n = n->next) {
            CUnitSoldier* s = static_cast<CUnitSoldier*>(n->object);
            if ((s->flags & kSoldierLeader) == 0 && s->row == row && s->column == column) {
                return s;
            }
        }
        return nullptr;
    };
    CUnitSoldier* a = soldierAt(0, -4);
    CUnitSoldier* b = soldierAt(1, -1);
    CUnitSoldier* c = soldierAt(0, 2);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(c, nullptr);
    // The front left soldier walked to the back right slot; everyone else stands at his own.
    a->position = GetFormationSlotPosition(-1, 1, u.position, u, u.heading);
    LayOutFormation(0, u, u.troopBracket);
    EXPECT_EQ(a->row, 1);
    EXPECT_EQ(a->column, -1);
    EXPECT_EQ(c->row, 0) << "a soldier on his slot keeps it";
    EXPECT_EQ(c->column, 2);
    // His old slot is what was left for the one whose slot he took.
    EXPECT_EQ(b->row, 0);
    EXPECT_EQ(b->column, -4);
    EXPECT_NE(b->flags & kSoldierFront, 0u);
    EXPECT_EQ(u.formationDepth, 3); // the leader stands in row 2
}

TEST(UnitMovementTest, ASoldierSteersTowardHisTargetAndCrawlsTheLastStretch)
{
    constexpr int32_t K = 1024;
    constexpr int32_t N = 10 * K;
    struct SteerCase {
        const char* what;
        BattlePoint velocity;
        BattlePoint target;
        int32_t n;
        BattlePoint position; // after the tick, from (0, 0)
        BattlePoint velocityAfter;
    };
    const SteerCase kCases[] = {
        {"far, from rest: a quarter of the way, cut to half a step", {}, {200 * K, 0}, N, {N / 2, 0}, {N / 2, 0}},
        {"moving: the speed grows up to a whole step", {8 * K, 0}, {200 * K, 0}, N, {N, 0}, {N, 0}},
        {"sideways momentum turns toward the target, at most a step",
         {0, N},
         {200 * K, 0},
         N,
         {4579, 9159},
         {4579, 9159}},
        {"within two steps: a quarter step, the velocity kept", {3 * K, 0}, {15 * K, 0}, N, {N / 4, 0}, {3 * K, 0}},
        {"the last bit at once", {}, {2 * K, 1}, N, {2 * K, 1}, {}},
        {"no speed: he stands", {}, {100 * K, 0}, 0, {}, {}},
    };
    for (const SteerCase& c : kCases) {
        SCOPED_TRACE(c.what);
        CUnitSoldier s;
        s.velocity = c.velocity;
        EXPECT_EQ(SteerSoldier(s, c.target, c.n), c.position);
        EXPECT_EQ(s.velocity, c.velocityAfter);
        EXPECT_LE(VectorLength(s.velocity), MaxInt(c.n, VectorLength(c.velocity)));
    }
}

TEST_F(UnitFiguresTest, ASoldiersSpeedCatchesUpWhenFarUnlessHisUnitWasPushed)
{
    CUnitFormation& u = Unit(0, 0, 5000, 80, 70);
    u.terrainColumn = 0;
    CUnitSoldier& s = *u.leaderSoldier;
    struct SpeedCase {
        const char* what;
        int32_t unitSpeed;
        uint32_t soldierFlags;
        uint32_t unitFlags;
        int32_t limit;
        bool unlimited;
        int32_t speed;
    };
    const SpeedCase kCases[] = {
        {"near his slot: the unit's step", 10'240, 0, 0, 3000, false, 3000},
        {"near, a slower limit than his own pace", 10'240, 0, 0, 9000, false, 5120},
        {"near, no limit", 10'240, 0, 0, 3000, true, 5120},
        {"far: catching up at 15 units", 10'240, kSoldierFar, 0, 3000, false, 15'360},
        {"on his own route: catching up", 10'240, kSoldierOnRoute, 0, 3000, false, 15'360},
        {"far, a fast unit keeps its pace", 40'960, kSoldierFar, 0, 3000, true, 20'480},
        {"far, his unit pushed back: the unit's step", 10'240, kSoldierFar, kUnitSideStepped, 3000, false, 3000},
    };
    for (const SpeedCase& c : kCases) {
        SCOPED_TRACE(c.what);
        u.speed = c.unitSpeed;
        s.flags = (s.flags & ~uint32_t(kSoldierFar | kSoldierOnRoute)) | c.soldierFlags;
        u.flags = (u.flags & ~uint32_t(kUnitSideStepped)) | c.unitFlags;
        EXPECT_EQ(GetSoldierSpeed(u, s, c.limit, c.unlimited), c.speed);
    }
}

TEST_F(UnitFiguresTest, OnTheMarchSoldiersTrailTheirSlotsAndCloseUpWhenTheUnitStands)
{
    CUnitFormation& u = Unit(0, 0, 5000, 80, 70);
    PlaceUnit(u, {6'000'000, 6'000'000}, {32768, 0});
    u.marchSpeed = 8 * 1024;
    u.speed = 2 * u.marchSpeed; // the terrain's factor 10 of 20
    const int32_t n = u.marchSpeed;
    auto worstLag = [&u]() {
        int32_t worst = 0;
        for (PooledNode* p = u.activeSoldiers.First(); p != nullptr; p = p->next) {
            const CUnitSoldier& s = *static_cast<const CUnitSoldier*>(p->object);
            worst = MaxInt(worst, VectorLength(s.goal - s.position));
        }
        return worst;
    };
    int32_t lag = 0;
    for (int t = 0; t < 40; ++t) {
        u.destination = u.position + BattlePoint{n, 0};
        for (int k = 0; k < u.rowCount; ++k) {
            u.rowGoals[size_t(k)] = u.rowPoints[size_t(k)] + BattlePoint{n, 0};
        }
        StepUnit(u);
        lag = MaxInt(lag, worstLag());
    }
    EXPECT_GT(worstLag(), n) << "they trail their slots";
    EXPECT_LE(lag, 3 * n) << "but never fall far behind";
    for (int t = 0; t < 40; ++t) {
        u.destination = u.position;
        StepUnit(u);
    }
    EXPECT_EQ(worstLag(), 0) << "standing, they crawl into their slots";
}

// Every soldier counts himself against the man he strikes; when the struck unit thins its ranks
// the men most set upon go first (never its leader or siege figure).
TEST_F(UnitFiguresTest, TheMostSetUponSoldiersLeaveTheirUnitFirst)
{
    CUnitFormation& p = Unit(0, 0, 5000, 80, 70);
    CUnitFormation& q = Unit(16, 0, 5000, 80, 70);
    std::vector<CUnitSoldier*> ours;
    std::vector<CUnitSoldier*> theirs;
    for (PooledNode* n = p.activeSoldiers.First(); n != nullptr; n = n->next) {
        ours.push_back(static_cast<CUnitSoldier*>(n->object));
    }
    for (PooledNode* n = q.activeSoldiers.First(); n != nullptr; n = n->next) {
        CUnitSoldier* s = static_cast<CUnitSoldier*>(n->object);
        if ((s->flags & kSoldierLeader) == 0) {
            theirs.push_back(s);
        }
    }
    ASSERT_GE(ours.size(), 5u);
    ASSERT_GE(theirs.size(), 3u);
    CUnitSoldier& most = *theirs[theirs.size() - 2]; // neither the first nor the last in order
    CUnitSoldier& once = *theirs[0];
    // Three strike at one man, one at another, one at the leader, one at the camp.
    ours[0]->target = &most;
    ours[1]->target = &most;
    ours[2]->target = &most;
    ours[3]->target = &once;
    ours[4]->target = q.leaderSoldier;
    if (ours.size() > 5) {
        ours[5]->target = GetBattleField().GetHeadquartersObject(1);
    }
    ComputeUnitFigures(p);
    p.actionStates.Clear();
    p.actionStates.Push(kActionFightUnit, nullptr, nullptr, &q);
    p.lastFoughtObject = &q;
    p.engagementTime = p.firstStrikeDelay - 100;
    UnitAttackStep(p);
    EXPECT_EQ(most.attackerCount, 0) << "nobody is counted before the first strike";
    UnitAttackStep(p);
    UnitAttackStep(p);
    EXPECT_EQ(most.attackerCount, 6) << "three men, two strikes";
    EXPECT_EQ(once.attackerCount, 2);
    EXPECT_EQ(q.leaderSoldier->attackerCount, 0) << "a leader is never counted";
    for (CUnitSoldier* s : ours) {
        s->target = nullptr; // the striking side's count is untouched
        EXPECT_EQ(s->attackerCount, 0);
    }
    SendOutSoldiers(q, 1);
    EXPECT_NE(q.spareSoldiers.Find(&most), nullptr) << "the man most set upon leaves first";
    SendOutSoldiers(q, 1);
    EXPECT_NE(q.spareSoldiers.Find(&once), nullptr) << "then the next most set upon";
    EXPECT_EQ(q.spareSoldiers.Find(q.leaderSoldier), nullptr);

    // A siege figure is never counted either.
    CUnitFormation& rams = Unit(17, 4, 5000, 80, 70);
    ASSERT_NE(rams.siegeSoldier, nullptr);
    ours[0]->target = rams.siegeSoldier;
    ours[0]->CountAsAttacker();
    EXPECT_EQ(rams.siegeSoldier->attackerCount, 0);
}

// Men lost fall where they stand: killed in the unit step, dead (lying still) from the next tick on,
// until the unit gains men again and they stand up at their leader's last position.
TEST_F(UnitFiguresTest, ALostSoldierFallsLiesDeadAndStandsUpWithNewMen)
{
    CUnitFormation& u = Unit(0, 0, 20000, 80, 70);
    std::vector<CUnitSoldier*> before;
    for (PooledNode* n = u.activeSoldiers.First(); n != nullptr; n = n->next) {
        before.push_back(static_cast<CUnitSoldier*>(n->object));
    }
    u.troops = 1500;
    UnitStep(u);
    std::vector<CUnitSoldier*> fallen;
    for (CUnitSoldier* s : before) {
        if (u.activeSoldiers.Find(s) == nullptr) {
            fallen.push_back(s);
        }
    }
    ASSERT_FALSE(fallen.empty());
    CUnitSoldier& s = *fallen[0];
    EXPECT_EQ(s.flags & kSoldierDown, uint32_t(kSoldierKilled));
    EXPECT_NE(s.flags & kSoldierSpare, 0u);
    EXPECT_EQ(u.leaderSoldier->flags & kSoldierDown, 0u) << "the leader never falls with his men";
    // Where he fell: a step of his last move, and a lunge cut short by his death.
    s.previousPosition = s.position - BattlePoint{4096, 0};
    s.flags |= kSoldierPushed;
    const BattlePoint fellAt = s.position;

    GetBattleState()->tickDue = 0;
    u.Tick();
    EXPECT_EQ(s.flags & kSoldierDown, uint32_t(kSoldierKilled)) << "a frame between ticks changes nothing";
    GetBattleState()->tickDue = 1;
    u.Tick();
    EXPECT_EQ(s.flags & kSoldierDown, uint32_t(kSoldierDead));
    EXPECT_EQ(s.flags & kSoldierPushed, 0u);
    EXPECT_EQ(s.previousPosition, fellAt) << "he lies still";
    u.Tick();
    EXPECT_EQ(s.flags & kSoldierDown, uint32_t(kSoldierDead));

    // New men: the dead stand up at the leader's last position, their way and lunge forgotten.
    u.leaderSoldier->previousPosition = u.position + BattlePoint{30 * 1024, -20 * 1024};
    s.flags |= kSoldierOnRoute;
    u.troops = 20000;
    UnitStep(u);
    ASSERT_NE(u.activeSoldiers.Find(&s), nullptr);
    EXPECT_EQ(s.flags & (kSoldierDown | kSoldierSpare | kSoldierHidden | kSoldierOnRoute), 0u);
    EXPECT_EQ(s.position, u.leaderSoldier->previousPosition);
    EXPECT_EQ(s.previousPosition, s.position);
    EXPECT_EQ(s.velocity, BattlePoint{});
    EXPECT_EQ(s.Revive(), 0) << "only the fallen stand up";

    // Kill is dead at once; a withdrawn man is no dead man and comes back at the unit's position.
    CUnitSoldier& k = *fallen[fallen.size() - 1];
    k.Kill();
    EXPECT_EQ(k.flags & kSoldierDown, uint32_t(kSoldierDead));
    EXPECT_EQ(k.previousPosition, k.position);
    WithdrawToHeadquarters(u, 0);
    for (PooledNode* n = u.spareSoldiers.First(); n != nullptr; n = n->next) {
        const CUnitSoldier* w = static_cast<CUnitSoldier*>(n->object);
        if (w != &k && (w->flags & kSoldierLeader) == 0) {
            EXPECT_EQ(w->flags & kSoldierDown, 0u) << "withdrawn, not killed";
        }
    }
}

// Sent home, a unit's men have gone to the spares: the next unit step brings its full ranks back on
// the smallest layout, and the step after thins them to what its troops show.
TEST_F(UnitFiguresTest, AUnitWaitingAtHomeStandsInItsRanksAgain)
{
    CUnitFormation& u = Unit(0, 0, 5000, 80, 70);
    const int all = u.activeSoldierCount + u.spareSoldiers.GetCount();
    WithdrawToHeadquarters(u, 0);
    ASSERT_EQ(u.ActionCode(), kActionWithdrawn);
    ASSERT_EQ(u.activeSoldierCount, 0);
    const FormationTables& t = GetFormationTables();
    UnitStep(u);
    EXPECT_EQ(u.activeSoldierCount, MinInt(all, t.soldierCounts[0][0] + 1)) << "the first count and the leader";
    EXPECT_EQ(u.troopBracket, kTroopBrackets - 1);
    EXPECT_NE(u.activeSoldiers.Find(u.leaderSoldier), nullptr);
    UnitStep(u);
    EXPECT_EQ(u.activeSoldierCount, t.soldierCounts[0][GetTroopBracket(u.troops)] + 1);
    EXPECT_EQ(u.ActionCode(), kActionWithdrawn);
}

// The leader's own effect, applied at the start of the battle, runs down in the same step as the
// tactics' timers: it is applied before they count.
TEST_F(UnitFiguresTest, TheAbilityEffectsComeBeforeTheTacticTimers)
{
    InstallTestTactics();
    WriteTestTactic(kTacticLeadership, 0, 0, 0, 30'000, 0);
    CUnitFormation& plain = Unit(1, 0, 5000, 95, 70);
    ApplyTacticEffect(plain, plain, kTacticLeadership);
    const int fresh = plain.tacticEffects[0].timeLeft;
    ASSERT_GT(fresh, 100);
    CUnitFormation& u = Unit(0, 0, 5000, 95, 70);
    GetBattleState()->tickCount = 0;
    UnitStep(u);
    ASSERT_EQ(u.tacticEffects[0].tactic, kTacticLeadership);
    EXPECT_EQ(u.tacticEffects[0].timeLeft, fresh - 100);
}

// Selected units sent to one point: only the first keeps its goal unmarked. Built in the frame
// step, with or without a tick.
TEST_F(UnitFiguresTest, SelectedUnitsSharingAGoalPointAreMarkedButTheFirst)
{
    CUnitFormation* u[5];
    for (int i = 0; i < 5; ++i) {
        u[i] = &Unit(i, 0, 3000, 80, 70);
        u[i]->interfaceFlags |= kUiSelected;
        u[i]->flags |= kUnitHasOrderGoal;
    }
    const BattlePoint goal{5000 * 1024, 6000 * 1024};
    u[1]->orderGoalPoint = goal;
    u[2]->orderGoalPoint = {goal.x + 1, goal.y};
    u[3]->orderGoalPoint = goal;
    u[4]->orderGoalPoint = goal;
    u[4]->interfaceFlags &= ~uint32_t(kUiSelected); // not selected: neither marks nor is marked
    u[0]->flags &= ~uint32_t(kUnitHasOrderGoal);    // no goal: it marks none
    u[0]->orderGoalPoint = {goal.x + 1, goal.y};
    u[0]->flags |= kUnitSharedGoal; // stale from the last frame
    BattleState* s = GetBattleState();
    s->tickDue = 0;
    s->turnDue = 0;
    RunUnitsTick(GetBattleUnitManager(), 0, 0);
    EXPECT_EQ(GetBattleUnitManager()->selectedList.GetCount(), 4);
    const bool marked[5] = {true, false, false, true, false};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ((u[i]->flags & kUnitSharedGoal) != 0, marked[i]) << "unit " << i;
    }
}

// What the scan sees beyond the units' own sight: the unit a tactic tied it to, wherever it is, and
// enemies near its camp (unless hidden).
TEST_F(UnitFiguresTest, TheScanSeesATiedUnitAndEnemiesNearTheCamp)
{
    constexpr int32_t kUnitLength = 1024;
    auto at = [](int x, int y) { return BattlePoint{x * kUnitLength, y * kUnitLength}; };
    const int r = GetAdjustParamValue(211); // the camp's sight
    ASSERT_GT(r, 200);
    ASSERT_LT(r, 2000);
    CUnitFormation& a = Unit(0, 0, 3000, 80, 70);
    PlaceUnit(a, at(3800, 2000), {32768, 0}); // far from both camps and every enemy
    CUnitFormation& nearCamp = Unit(16, 0, 3000, 80, 70);
    PlaceUnit(nearCamp, at(3800 + r - 100, 6400), {-32768, 0}); // just inside side 0's camp's sight
    CUnitFormation& hiddenNearCamp = Unit(17, 0, 3000, 80, 70);
    PlaceUnit(hiddenNearCamp, at(3800 + r / 2, 6400), {-32768, 0});
    hiddenNearCamp.flags |= kUnitHidden;
    CUnitFormation& away = Unit(18, 0, 3000, 80, 70);
    PlaceUnit(away, at(3800 + r + 100, 6400), {-32768, 0}); // just beyond it
    CUnitFormation& tied = Unit(19, 0, 3000, 80, 70);
    PlaceUnit(tied, at(7000, 1000), {-32768, 0});
    a.chargePartner = &tied;
    EngagementScan(1);
    EXPECT_NE(nearCamp.flags & kUnitInSight, 0u);
    EXPECT_EQ(hiddenNearCamp.flags & kUnitInSight, 0u);
    EXPECT_EQ(away.flags & kUnitInSight, 0u);
    EXPECT_NE(tied.flags & kUnitInSight, 0u);
    EXPECT_NE(a.targetsInSight.Find(&tied), nullptr);
    EXPECT_EQ(a.targetsInSight.Find(&nearCamp), nullptr) << "the camp sees it, not the unit";
    UpdateSideVisibility();
    const uint32_t seen = GetBattleUnitManager()->visibilityMasks[0];
    EXPECT_EQ(seen, (1u << 0) | (1u << 16) | (1u << 19));
}

// The camp shoots at the enemies of its side's working list only: a unit fallen before it is not in
// its range.
TEST_F(UnitFiguresTest, TheCampShootsAtNoFallenUnit)
{
    const int r = MinInt(GetAdjustParamValue(211), GetAdjustParamValue(245));
    ASSERT_GT(r, 200);
    for (const bool fallen : {false, true}) {
        SCOPED_TRACE(fallen ? "fallen" : "fighting");
        CUnitFormation& a = Unit(0, 0, 3000, 80, 70);
        PlaceUnit(a, {3800 * 1024, 2000 * 1024}, {32768, 0});
        CUnitFormation& v = Unit(16, 0, 3000, 80, 70);
        PlaceUnit(v, {(3800 + r - 100) * 1024, 6400 * 1024}, {-32768, 0});
        if (fallen) {
            v.actionStates.Push(kActionDefeated);
        }
        EngagementScan(1);
        EXPECT_EQ((v.flags & kUnitInHqRange) != 0, !fallen);
        ReleaseBattleUnits();
        ASSERT_EQ(InitBattleUnits(&heaps.heaps.map), 1);
    }
}

// A leader alone on his way home who gets men again (a healing tactic) gives the way up: his
// route and his soldiers' own routes are dropped, and he takes orders again.
TEST_F(UnitFiguresTest, ALeaderAloneWhoGetsMenAgainGivesUpHisWayHome)
{
    CUnitFormation& u = Unit(0, 0, 3000, 80, 70);
    u.flags |= kUnitLeaderOnly | kUnitMovePending | kUnitHasOrderGoal;
    for (PooledNode* n = u.activeSoldiers.First(); n != nullptr; n = n->next) {
        static_cast<CUnitSoldier*>(n->object)->flags |= kSoldierOnRoute;
    }
    RunMoraleStep(u);
    EXPECT_EQ(u.flags & (kUnitLeaderOnly | kUnitMovePending | kUnitHasOrderGoal), 0u);
    for (PooledNode* n = u.activeSoldiers.First(); n != nullptr; n = n->next) {
        EXPECT_EQ(static_cast<CUnitSoldier*>(n->object)->flags & kSoldierOnRoute, 0u);
    }
}

// A bow unit set upon hand to hand fights back hand to hand: the full scan takes away its shooting
// stance and its ranged targets while a melee attacker is on it.
TEST_F(UnitFiguresTest, ABowUnitAttackedInMeleeDropsItsShootingStance)
{
    CUnitFormation& bows = Unit(0, 2, 3000, 80, 70);
    CUnitFormation& foot = Unit(16, 0, 3000, 80, 70);
    const BattlePoint at{6'000 * 1024, 6'000 * 1024};
    PlaceUnit(bows, at, {32768, 0});
    PlaceUnit(foot, at, {-32768, 0});
    ComputeUnitFigures(bows);
    ComputeUnitFigures(foot);
    foot.target = &bows;
    EngagementScan(1);
    EXPECT_NE(bows.attackers.Find(&foot), nullptr);
    EXPECT_EQ(bows.flags & kUnitShooting, 0u);
    EXPECT_TRUE(bows.rangedList.IsEmpty());
    EXPECT_NE(bows.meleeList.Find(&foot), nullptr);
    // Once nobody is on it, the next full scan gives the stance back.
    PlaceUnit(foot, {at.x + 300 * 1024, at.y}, {-32768, 0});
    foot.target = nullptr;
    EngagementScan(1);
    EXPECT_NE(bows.flags & kUnitShooting, 0u);
}

// A siege unit whose engines are lost goes back to its leader's own troop type: the change is
// marked, it is laid out as the new type, and the men who stand up again with new troops are of the
// new kind, the siege crew's special place among them gone. A unit whose type never changed keeps
// its men's kind when they stand up.
TEST_F(UnitFiguresTest, AReversedSiegeUnitsMenStandUpAsItsNewKind)
{
    BattleUnitEntry e = setup.Entry(0);
    e.Reset();
    e.SetInUse(true);
    e.SetLeaderId(0);
    e.SetUnitType(3);
    e.SetOwnTroopType(1);
    e.SetTroops(20000);
    e.SetMorale(100);
    e.SetLeadership(80);
    e.SetWar(70);
    e.SetIntelligence(50);
    ASSERT_EQ(AddBattleUnit(0, e, 0, 0), 1);
    CUnitFormation& u = GetBattleUnitManager()->units[0];
    CUnitFormation& plain = Unit(1, 0, 20000, 80, 70);
    ASSERT_NE(u.siegeSoldier, nullptr);
    CUnitSoldier* crew = u.siegeSoldier;
    EXPECT_EQ(crew->type, 3);
    EXPECT_EQ(u.leaderSoldier->type, 5);

    // The unit is beaten down to its leader: every man falls.
    for (CUnitFormation* v : {&u, &plain}) {
        SendOutSoldiers(*v, v->activeSoldierCount);
    }
    ASSERT_EQ(u.activeSoldierCount, 1);
    ASSERT_NE(crew->flags & kSoldierDown, 0u);
    RevertUnitType(u);
    EXPECT_NE(u.flags & kUnitTypeChanged, 0u);
    EXPECT_EQ(u.unitType, 1);
    EXPECT_EQ(u.terrainColumn, 1);
    EXPECT_EQ(u.siegeSoldier, nullptr);
    EXPECT_EQ(u.troopBracket, GetTroopBracket(u.maximumTroops));
    EXPECT_EQ(u.shownSoldierCount, GetFormationTables().soldierCounts[1][u.troopBracket]);

    u.troops = 20000;
    plain.troops = 20000;
    UnitStep(u);
    UnitStep(plain);
    ASSERT_NE(u.activeSoldiers.Find(crew), nullptr) << "the crew stands up with the new men";
    EXPECT_EQ(crew->flags & (kSoldierDown | kSoldierSiege), 0u);
    for (PooledNode* n = u.activeSoldiers.First(); n != nullptr; n = n->next) {
        const CUnitSoldier& s = *static_cast<const CUnitSoldier*>(n->object);
        EXPECT_EQ(s.type, &s == u.leaderSoldier ? 5 : 1) << "leaders stay leaders";
    }
    for (PooledNode* n = plain.activeSoldiers.First(); n != nullptr; n = n->next) {
        const CUnitSoldier& s = *static_cast<const CUnitSoldier*>(n->object);
        EXPECT_EQ(s.type, &s == plain.leaderSoldier ? 5 : 0);
    }
}

// Up on the walls a unit assaults neither camp nor gate, but it still fights: bows on the wall shoot
// at the foot below, a foot unit there takes the shooting stance, and two units meeting on the wall
// top fight hand to hand.
TEST_F(UnitFiguresTest, UnitsOnTheWallsShootDownAndFightEachOtherUpThere)
{
    MapFixture map;
    map.PaintRect(58, 30, 63, 90, 9); // a broad wall
    ASSERT_EQ(map.Build(), 1);
    for (int x = 40; x < 58; ++x) {
        for (int y = 30; y <= 90; ++y) {
            map.Cell(x, y).flags |= 0x1000000u; // the open ground before the wall, seen from it
        }
    }
    InstallBattleField(GetGridBattleField());
    SetParam(210, 10); // a soldier's melee reach: 10 units
    CUnitFormation& bows = Unit(16, 2, 3000, 80, 70);
    CUnitFormation& guards = Unit(17, 0, 3000, 80, 70);
    CUnitFormation& below = Unit(0, 0, 3000, 80, 70);
    CUnitFormation& climbers = Unit(1, 0, 3000, 80, 70);
    PlaceUnit(bows, MapFixture::Centre(60, 50), {0, 32768});
    PlaceUnit(below, MapFixture::Centre(55, 50), {0, 32768});
    PlaceUnit(guards, MapFixture::Centre(60, 70), {0, 32768});
    PlaceUnit(climbers, MapFixture::Centre(60, 70), {0, -32768});
    for (CUnitFormation* u : {&bows, &guards, &below, &climbers}) {
        ComputeUnitFigures(*u);
    }
    ASSERT_NE(GetBattleField().GetCellFlags(bows.Position()) & 0x4000u, 0u);
    ASSERT_EQ(GetBattleField().GetCellFlags(below.Position()) & 0x4000u, 0u);
    EngagementScan(1);
    EXPECT_NE(bows.rangedList.Find(&below), nullptr) << "shooting down from the wall";
    EXPECT_NE(bows.reachList.Find(&below), nullptr);
    EXPECT_NE(guards.flags & kUnitShooting, 0u) << "foot up on the wall shoot";
    EXPECT_NE(guards.meleeList.Find(&climbers), nullptr) << "hand to hand on the wall top";
    EXPECT_NE(climbers.meleeList.Find(&guards), nullptr);
    InstallBattleField(nullptr);
}

// Fire from the field up onto a wall top reaches farther than the shooters' range by the line of
// fire's wall bonus; fire across the field, or down from the wall, does not.
TEST_F(UnitFiguresTest, BowsInTheFieldReachTheWallTopBeyondTheirRange)
{
    MapFixture map;
    map.PaintRect(58, 30, 63, 90, 9); // a broad wall
    ASSERT_EQ(map.Build(), 1);
    for (int x = 30; x < 58; ++x) {
        for (int y = 30; y <= 90; ++y) {
            map.Cell(x, y).flags |= 0x1000000u; // the open ground before the wall, seen from it
        }
    }
    InstallBattleField(GetGridBattleField());
    CUnitFormation& bows = Unit(0, 2, 3000, 80, 70);
    CUnitFormation& onWall = Unit(16, 2, 3000, 80, 70);
    CUnitFormation& inField = Unit(17, 2, 3000, 80, 70);
    // Nine cells (450 units) from the bows on either side, beyond their 300 but within 600.
    PlaceUnit(bows, MapFixture::Centre(51, 50), {32768, 0});
    PlaceUnit(onWall, MapFixture::Centre(60, 50), {-32768, 0});
    PlaceUnit(inField, MapFixture::Centre(42, 50), {32768, 0});
    for (CUnitFormation* u : {&bows, &onWall, &inField}) {
        ComputeUnitFigures(*u);
    }
    ASSERT_EQ(bows.attackRange, 300 * 1024);
    ASSERT_NE(GetBattleField().GetCellFlags(onWall.Position()) & 0x4000u, 0u);
    for (int side = 0; side < 2; ++side) {
        GetBattleState()->activePlan[side] = 11; // both see every enemy, near or far
    }
    EngagementScan(1);
    EXPECT_NE(bows.rangedList.Find(&onWall), nullptr) << "up onto the wall";
    EXPECT_NE(bows.reachList.Find(&onWall), nullptr);
    EXPECT_EQ(bows.rangedList.Find(&inField), nullptr) << "across the field: the plain range";
    EXPECT_EQ(onWall.rangedList.Find(&bows), nullptr) << "down from the wall: the plain range";
    EXPECT_EQ(inField.rangedList.Find(&bows), nullptr);
    InstallBattleField(nullptr);
}

// A shooter's first-strike delay follows the distance to its target; when it grows between two
// ticks (the target draws off), the engagement time past it stands still, and the blow it has just
// struck must not fall again. The next blow comes one attack interval later.
TEST_F(UnitFiguresTest, AGrowingFirstStrikeDelayNeverBringsTheSameBlowTwice)
{
    CUnitFormation& bows = Unit(0, 2, 3000, 80, 70);
    CUnitFormation& foot = Unit(16, 0, 9000, 80, 70);
    ComputeUnitFigures(bows);
    ComputeUnitFigures(foot);
    bows.flags |= kUnitShooting;
    bows.tacticLevel = 3; // no volleys: only the plain blows
    bows.actionStates.Clear();
    bows.actionStates.Push(kActionFightUnit, nullptr, nullptr, &foot);
    bows.lastFoughtObject = &foot;
    bows.firstStrikeDelay = 1300;
    bows.engagementTime = 100; // under way, the first blow to come
    std::vector<int> blows;
    for (int tick = 0; tick < 40; ++tick) {
        const int before = foot.troops;
        UnitAttackStep(bows);
        if (foot.troops < before) {
            blows.push_back(tick);
        }
        if (tick == 12 || tick == 13) {
            bows.firstStrikeDelay += 100; // the foot draws off, 50 units a tick
        }
    }
    // The first blow at n = 0 on tick 12; the delay grows after ticks 12 and 13, so n stands at 0
    // on ticks 13 and 14 as well; the next blow at n = 1500, on tick 29.
    ASSERT_EQ(blows.size(), 2u);
    EXPECT_EQ(blows[0], 12);
    EXPECT_EQ(blows[1], 12 + 2 + bows.attackInterval / 100);
}
