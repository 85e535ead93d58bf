/*
 * Works out a unit's battle figures from its leader, troop type, technology, ground, the sides'
 * plans and its tactic effects, and settles blows on units, gates and headquarters with them.
 * ComputeUnitFigures stores the figures in the unit; CheckCharge, the damage functions and
 * StrikeTarget read them from there, so a blow is as fresh as the last computation. CheckCharge
 * raises the charging flag that a later StrikeTarget turns into a charge. Blows are timed by the
 * engagement time less the first-strike delay. Sums run mostly in 64 bits and are clamped when
 * stored, and the tunable numbers come from the balance parameters.
 */
#include "battle/sim/unit_figures.h"

#include <climits>

#include "battle/sim/battle_face.h"
#include "battle/sim/battle_field.h"
#include "battle/sim/battle_guidance.h"
#include "battle/sim/battle_order.h"
#include "battle/sim/battle_sound.h"
#include "battle/sim/battle_state.h"
#include "battle/sim/battle_tallies.h"
#include "battle/sim/duel_rules.h"
#include "battle/sim/map/line_walk.h"
#include "battle/sim/map/map_object_port.h"
#include "battle/sim/map/map_objects.h"
#include "battle/sim/map/screen_place.h"
#include "battle/sim/tactic_effects.h"
#include "battle/sim/unit_formation.h"
#include "sound/person_voice.h"
#include "world/adjust_param.h"
#include "world/game_data.h"
#include "world/person.h"

namespace {

constexpr int kAdviceTargetAttack = 25;

// Only an attended battle's stage shows them.
void ShowEffect(int effect, FieldPoint screen, uint32_t depthBase, int tint)
{
    if (IBattleFace* face = GetBattleFace()) {
        face->ShowEffect(effect, screen, depthBase, tint);
    }
}

void ShowNumber(const CUnitFormation& struck, int32_t value, int line)
{
    if (IBattleFace* face = GetBattleFace()) {
        face->ShowDamageNumber(struck, value, line);
    }
}

// The player's unit striking a gate or a headquarters brings the advice on taking them.
void RunTargetGuidance(const CUnitFormation& p, const IBtlFocusableObj& target)
{
    BattleState* s = GetBattleState();
    if (((s->playerSideMask >> (p.side & 1)) & 1u) == 0 || IsAdviceStepDue(s, kAdviceTargetAttack) == 0) {
        return;
    }
    BattlePoint at;
    target.GetPosition(&at);
    RunTargetAttackGuidance(s, at);
}

// The ambush's looks.
constexpr int kEffectAmbushed = 6;
constexpr int kEffectAmbushFlag = 54;
constexpr uint32_t kEffectDepthBase = 4096;
constexpr int kVoiceAmbush = 10;
// A charge by troop type 0-2: its start, and its impact on the target.
constexpr int kEffectChargeStart[3] = {17, 18, 19};
constexpr int kSoundChargeStart[3] = {141, 142, 143};
constexpr int kEffectChargeImpact[3] = {20, 21, 22};
constexpr int kSoundChargeImpact[3] = {144, 145, 146};
// Lunge lengths in position units: 80 and 20 times 1024, the factor ComputeUnitFigures also puts
// on speed and range.
constexpr int32_t kChargeLunge = 81'920;
constexpr int32_t kPressLunge = 20'480;
constexpr int32_t kHitFlashMs = 400; // how long a struck unit's soldiers stay lit

// Balance parameters the figures read.
enum : int {
    // The values are indices handed to BattleParam and BattleDivisor. They follow the data table,
    // not each other, so a changed number silently makes a formula read another parameter.
    kParamStrikeDivisor = 179,
    kParamStrikeCap = 181,
    kParamConfusedPower = 183,
    kParamWallRanged = 185,
    kParamTargetWallRanged = 186,
    kParamRoughPower = 188,
    kParamChargeType0 = 189,
    kParamChargeType2 = 190,
    kParamChargeType1 = 191,
    kParamChargeRough = 192,
    kParamLeaderOnlySpeed = 193,
    kParamPlan13Siege = 194,
    kParamPlan17Power = 195,
    kParamPlan18Speed = 196,
    kParamShootingSpeed = 197,
    kParamRangeSkill = 198,
    kParamSiegeSkill = 199,
    kParamSiegeSkillBonus = 200,
    kParamShootingPower = 202,
    kParamLeaderMoraleBase = 203,
    kParamLeaderMoraleDivisor = 204,
    kParamShootingMoraleDivisor = 205,
    kParamMinimumSpeed = 247,
    kParamMaximumSpeed = 212,
    kParamSplitBase = 215,
    kParamSplitPerUnit = 216,
    kParamSplitScale = 214,
    kParamShootingAttack = 217,
    kParamAmbushConfusion = 223,
    kParamChargeDivisor = 226,
    kParamStrikeTroopDivisor = 227,
    kParamChargeBase = 228,
    kParamHqInRangeSpeed = 244,
    kParamWoundedShare = 160,
    kParamLowTroopsDefence = 156,
    kParamSecondStrike100 = 157,
    kParamSecondStrike90 = 158,
    kParamStrikePeriod = 174,
    kParamHqDivisor = 175,
    kParamHqPower = 177,
    kParamDamage0On2 = 250,
    kParamDamage1On0 = 249,
    kParamDamage2On1 = 248,
    kParamPendingConfusion = 271,
    kParamPendingShare = 270,
    kParamPendingScale = 272,
    kParamPendingMorale = 267,
};

constexpr uint32_t kCellRough = 0x80000;
constexpr uint32_t kCellGroup2000 = 0x2000;
constexpr uint32_t kCellWall = 0x4000;

// Chooses between the technologies of troop types 0, 1 and 2. Other types get -1, which goes on to
// GetTechnologyBonus as it is.
int ResearchIndex(int type, int a0, int a1, int a2)
{
    switch (type) {
    case 0:
        return a0;
    case 1:
        return a1;
    case 2:
        return a2;
    default:
        return -1;
    }
}

// Saturates instead of wrapping, so a huge product ends at the int32 limit and does not change
// sign.
int32_t Clamp32(int64_t v)
{
    return v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : int32_t(v));
}

int32_t AtLeast(int64_t v, int32_t lo)
{
    return v < lo ? lo : Clamp32(v);
}

uint32_t CellFlagsUnder(const IBtlFocusableObj* obj)
{
    BattlePoint p;
    obj->GetPosition(&p);
    return GetBattleField().GetCellFlags(p);
}

bool IsLeaderOnlyUnit(const IBtlFocusableObj* obj)
{
    return obj != nullptr && obj->GetKind() == kBtlObjUnit && static_cast<const CUnitFormation*>(obj)->IsLeaderOnly();
}

CUnitFormation* UnitAtSlot(int slot)
{
    return FindActiveBattleUnit(slot, GetBattleUnitManager());
}

// One attacker without the shooting flag is enough. The cast is unchecked, so the attackers list
// may hold nothing but units.
bool AttackedInMelee(const CUnitFormation& u)
{
    for (PooledNode* n = u.attackers.First(); n != nullptr; n = n->next) {
        const CUnitFormation* a = static_cast<const CUnitFormation*>(n->object);
        if ((a->flags & kUnitShooting) == 0) {
            return true;
        }
    }
    return false;
}

} // namespace

// Falls back on the unit's own position while there is no leader soldier.
FieldPoint LeaderScreenPoint(const CUnitFormation& u)
{
    const CUnitSoldier* leader = u.GetLeaderSoldier();
    return BattlePosToScreen(leader != nullptr ? leader->previousPosition : u.position).point;
}

int BattleParam(int index)
{
    return GetAdjustParamValue(index);
}

// For parameters used as divisors: zero or a negative value from the data becomes 1, so the
// formulas divide without a check of their own.
int BattleDivisor(int index)
{
    const int v = GetAdjustParamValue(index);
    return v < 1 ? 1 : v;
}

TroopTypeFigures GetTroopTypeFigures(int type)
{
    TroopTypeFigures f;
    CHeika* h = GetGameData()->GetHeika(type);
    if (h == nullptr) {
        return f;
    }
    f.melee = h->GetAttack();
    f.ranged = h->GetIndirectAttack();
    f.siege = h->GetDestruction();
    f.defence = h->GetDefence();
    f.speed = h->GetMobility();
    f.rangeCells = h->GetRange();
    f.firstStrikeDelay = h->GetFirstStrikeDelay();
    f.attackInterval = h->GetAttackInterval();
    f.volleyInterval = h->GetVolleyInterval();
    return f;
}

// Three pairings have a percentage of their own: 0 on 2, 1 on 0 and 2 on 1. The reverse pairings
// and types 3 and 4 stay at 100.
int GetTypeDamagePercent(int attackerType, int targetType)
{
    if (attackerType == 0 && targetType == 2) {
        return BattleParam(kParamDamage0On2);
    }
    if (attackerType == 1 && targetType == 0) {
        return BattleParam(kParamDamage1On0);
    }
    if (attackerType == 2 && targetType == 1) {
        return BattleParam(kParamDamage2On1);
    }
    return 100;
}

// Folds the occupied effect slots into one set of totals. Bonuses count in steps of 5 and the
// interval in steps of 100. Speed, range and sight are factors in tenths that start at 10, meaning
// unchanged, and multiply: two slots with a speed factor of 12 give 10, 12, then 14, truncated at
// each slot.
void SumTacticModifiers(UnitModifierTotals* t, const CUnitFormation& u)
{
    *t = UnitModifierTotals();
    int64_t speed = 10;
    int64_t range = 10;
    int64_t sightF = 10;
    for (const TacticEffectSlot& e : u.tacticEffects) {
        if (e.IsFree()) {
            continue;
        }
        t->powerBonus = Clamp32(int64_t(t->powerBonus) + int64_t(e.powerBonus) * 5);
        t->attackBonus = Clamp32(int64_t(t->attackBonus) + int64_t(e.attackBonus) * 5);
        t->defenceBonus = Clamp32(int64_t(t->defenceBonus) + int64_t(e.defenceBonus) * 5);
        t->siegeBonus = Clamp32(int64_t(t->siegeBonus) + int64_t(e.siegeBonus) * 5);
        // Products of tenths, kept within range so eight slots cannot overflow.
        speed = Clamp32(speed * e.speedFactor / 10);
        range = Clamp32(range * e.rangeFactor / 10);
        sightF = Clamp32(sightF * e.sightFactor / 10);
        t->intervalDelta = Clamp32(int64_t(t->intervalDelta) + int64_t(e.intervalDelta) * 100);
        t->leadershipDelta = Clamp32(int64_t(t->leadershipDelta) + e.leadershipDelta);
        t->warDelta = Clamp32(int64_t(t->warDelta) + e.warDelta);
        t->intelligenceDelta = Clamp32(int64_t(t->intelligenceDelta) + e.intelligenceDelta);
    }
    t->speedFactor = int32_t(speed);
    t->rangeFactor = int32_t(range);
    t->sightFactor = int32_t(sightF);
}

// The order of the sections matters: power feeds attack, defence and siege, and the volley
// interval feeds the second one. The base figures start from the entry's leadership and leave out
// tactic bonuses and plan 17, while the plain ones include them. Most factors are in tenths (10 is
// neutral), technology is in percent (100 plus the bonus). The battle state must exist, as the
// plans are read without a null check.
void ComputeUnitFigures(CUnitFormation& u)
{
    UnitModifierTotals T;
    SumTacticModifiers(&T, u);
    const TroopTypeFigures H = GetTroopTypeFigures(u.unitType);
    const BattleState* state = GetBattleState();
    BattlePoint leader = u.Position();
    const uint32_t c1 = GetBattleField().GetCellFlags(leader);
    IBtlFocusableObj* fought = u.GetFoughtObject();
    // Without a fought unit the own cell stands in for the target's, so the rule for a target on a
    // wall below cannot apply.
    const uint32_t c2 = fought != nullptr && fought->GetKind() == kBtlObjUnit ? CellFlagsUnder(fought) : c1;
    const bool siegeType = u.unitType == 3 || u.unitType == 4;
    // A flat bonus for types 3 and 4 with the skill. It is added after the percentages of attack,
    // defence and siege, so they do not scale it.
    const int64_t e = siegeType && u.entry.HasSkill(kSkillSiegeBonus) != 0 ? BattleParam(kParamSiegeSkillBonus) : 0;
    const bool shooting = (u.flags & kUnitShooting) != 0;
    const bool confused = (u.flags & kUnitConfused) != 0;

    // 1. First-strike delay.
    int64_t delay = H.firstStrikeDelay;
    // A unit that is not shooting strikes without delay. The troop type's own delay survives only
    // for a shooting unit that has no target yet.
    if (!shooting) {
        delay = 0;
    } else if (fought != nullptr) {
        BattlePoint from = u.unitType == 4 && u.siegeSoldier != nullptr ? u.siegeSoldier->position : leader;
        BattlePoint to;
        fought->GetPosition(&to);
        const int64_t d = VectorLength(to - from);
        const int64_t s = u.unitType == 0 ? 128 : (u.unitType == 2 ? 512 : (u.unitType == 4 ? 384 : 1));
        const int64_t add = u.unitType == 0 ? 1200 : (u.unitType == 2 || u.unitType == 4 ? 800 : 0);
        // Flight time cut down to whole hundreds, plus a fixed part. For type 2 at distance
        // 400,000: 400,000 / 512 = 781, cut to 700, plus 800 makes 1500.
        delay = (d / s) / 100 * 100 + add;
    }
    u.firstStrikeDelay = Clamp32(delay);
    // 2-3. Intervals.
    u.attackInterval = AtLeast(int64_t(H.attackInterval) + T.intervalDelta, 1);
    // The floor of 5000 also keeps the charge window of CheckCharge, which opens 1000 before a
    // volley, inside the interval.
    u.volleyInterval = MaxInt(5000, H.volleyInterval);
    const int war = u.GetWar();
    // War of 100 or more doubles every charge volley, 90 to 99 every second one. INT32_MAX stands
    // for never, since the remainder test in StrikeObject does not come out at zero for any
    // ordinary time. With a volley interval of 5000 and war 95 this gives 10,000.
    u.secondVolleyInterval =
        war >= 100 ? u.volleyInterval : (war >= 90 ? Clamp32(int64_t(u.volleyInterval) * 2) : INT32_MAX);
    // 4. Power.
    int64_t m = confused ? BattleParam(kParamConfusedPower) : 10;
    // The skill counts here only while the unit is confused: its parameter is added to the tenths
    // that confusion set.
    if (confused && u.entry.HasSkill(kSkillShootingPower) != 0) {
        m += BattleParam(kParamShootingPower);
    }
    const int64_t k1 = (c1 & kCellRough) != 0 ? BattleParam(kParamRoughPower) : 10;
    u.basePower = Clamp32(int64_t(MaxInt(1, u.entry.GetLeadership())) * m / 10 * k1 / 10);
    // The tactic bonus joins leadership before the factors, so confusion and rough ground scale it
    // too. Leadership 80 with a bonus of 10 and a rough-ground parameter of 8 gives 90 * 8 / 10 =
    // 72. Plan 17 is added afterwards, unscaled.
    int64_t power = m * MaxInt(1, Clamp32(int64_t(u.GetLeadership()) + T.powerBonus)) / 10 * k1 / 10;
    if (unsigned(u.side) < 2u && state->activePlan[u.side] == 17) {
        power += BattleParam(kParamPlan17Power);
    }
    u.power = Clamp32(power);
    // 5. Melee attack.
    const int64_t V = 100 + GetTechnologyBonus(u.side, ResearchIndex(u.unitType, 0, 3, 6));
    u.baseMeleeAttack = AtLeast(e + int64_t(u.basePower) * H.melee / 10 * V / 100, 1);
    // The tactic bonus comes in before technology and is raised by it. Melee 12, power 80, bonus 5
    // and 20 percent technology give (96 + 5) * 120 / 100 = 121, plus the flat siege skill bonus.
    // The floor of 1 holds for a heavily weakened unit.
    u.meleeAttack = AtLeast(e + (int64_t(H.melee) * u.power / 10 + T.attackBonus) * V / 100, 1);
    // 6. Ranged attack.
    int64_t k2 = 10;
    // The order of the tests is the rule: a kCellGroup2000 cell under either unit comes first,
    // then a shooter on a wall keeps the neutral 10 even against a target on a wall, and only a
    // shooter off the wall gets the target-wall factor.
    if (((c1 | c2) & kCellGroup2000) != 0) {
        k2 = BattleParam(kParamWallRanged);
    } else if ((c1 & kCellWall) != 0) {
        k2 = 10;
    } else if ((c2 & kCellWall) != 0) {
        k2 = BattleParam(kParamTargetWallRanged);
    }
    u.baseRangedAttack = AtLeast(e + (int64_t(H.ranged) * u.basePower / 10) * V / 100 * k2 / 10, 1);
    u.rangedAttack = AtLeast(e + V * (int64_t(H.ranged) * u.power / 10 + T.attackBonus) / 100 * k2 / 10, 1);
    // 7. Defence.
    const int64_t F = 100 + GetTechnologyBonus(u.side, ResearchIndex(u.unitType, 1, 4, 7));
    u.baseDefence = AtLeast(e + F * (int64_t(H.defence) * u.basePower / 10) / 100, 1);
    int64_t defence = AtLeast(e + F * (int64_t(H.defence) * u.power / 10 + T.defenceBonus) / 100, 1);
    // Added after technology and after the floor, so it is worth its full parameter whatever the
    // unit's power.
    if ((u.abilityFlags & kAbilityLowTroops) != 0) {
        defence += BattleParam(kParamLowTroopsDefence);
    }
    u.defence = Clamp32(defence);
    // 8. Speed.
    int64_t speed;
    // A leader alone moves at a fixed speed: ground, technology, skills and tactic effects do not
    // touch it, but the enemy's plan 18 and the maximum below still do.
    if (u.IsLeaderOnly()) {
        speed = BattleParam(kParamLeaderOnlySpeed);
    } else {
        const int64_t r = AttackedInMelee(u) ? 2 : 1;
        const int64_t c = confused ? 2 : 1;
        const int64_t O = GetTechnologyBonus(u.side, u.unitType == 1 ? 5 : -1);
        const int64_t g = u.entry.HasSkill(kSkillShootingBonus) != 0 ? BattleParam(kParamShootingSpeed) : 10;
        const int64_t h = (u.flags & kUnitInHqRange) != 0 ? BattleParam(kParamHqInRangeSpeed) : 10;
        // 10,000 takes out one percentage and two factors in tenths. Melee attackers and confusion
        // each halve the speed: 40 without bonuses stays 40 and falls to 10 under both.
        const int64_t s = int64_t(H.speed) * (O + 100) * h * g / (r * c * 10000);
        // The minimum applies before the tactic factor, so a slowing effect can still take the
        // unit below it. Speeding effects together count for at most 15 tenths.
        speed = (s > BattleParam(kParamMinimumSpeed) ? s : BattleParam(kParamMinimumSpeed)) *
                (T.speedFactor < 15 ? T.speedFactor : 15) / 10;
    }
    const int enemy = 1 - (u.side & 1);
    // The opposing side's plan slows this unit by a percentage, again after the minimum. The mark
    // is the one flag that this computation writes.
    if (state->activePlan[enemy] == 18) {
        speed = BattleParam(kParamPlan18Speed) * speed / 100;
        u.flags |= kUnitDebuffMark;
    }
    const int64_t maxSpeed = BattleParam(kParamMaximumSpeed);
    // The scale of 1024 goes on last because the maximum is given in unscaled speed.
    u.speed = Clamp32((speed < maxSpeed ? speed : maxSpeed) * 1024);
    // 9. Siege.
    const int64_t j = u.entry.HasSkill(kSkillPowerBonus) != 0 ? BattleParam(kParamSiegeSkill) : 10;
    const int siegeResearch = u.unitType == 0 ? 2 : (siegeType ? 9 : -1);
    const int64_t M = 100 + GetTechnologyBonus(u.side, siegeResearch);
    // Troops count in whole steps of 5000: 4999 add nothing, 12,000 add 2. With siege 50 and power
    // 80 that makes 2 + 40 = 42 before skill and technology. Power is divided by 100 here, not by
    // 10 as in attack and defence.
    u.baseSiegePower = AtLeast((u.troops / 5000 + int64_t(H.siege) * u.basePower / 100) * j / 10 * M / 100 + e, 1);
    u.siegePower =
        AtLeast(M * ((u.troops / 5000 + int64_t(H.siege) * u.power / 100 + T.siegeBonus) * j / 10) / 100 + e, 1);
    // 10. Attack range.
    const int64_t q = u.entry.HasSkill(kSkillAttackRange) != 0 ? BattleParam(kParamRangeSkill) : 10;
    const int64_t rangeBonus = 100 + GetTechnologyBonus(u.side, u.unitType == 2 ? 8 : -1);
    // One cell of range is worth 50 * 1024 = 51,200 position units. Range 6 with neutral factors
    // gives 307,200.
    u.attackRange = Clamp32(rangeBonus * (int64_t(H.rangeCells) * T.rangeFactor * 50 / 10 * 1024 * q / 10) / 100);
    // 11. Sight.
    const int64_t I = u.GetIntelligence();
    // Grows with the square of intelligence above a fixed 400: intelligence 80 gives 320 + 400 =
    // 720 at a neutral sight factor.
    u.sight = Clamp32((I * I / 20 + 400) * T.sightFactor / 10);
}

// Shares out a blow by the number of bits set in the crowd mask; shooting units are not divided.
// With a base of 10, 2 per unit and a scale of 10, a blow of 100 with three bits set becomes 1000
// / 16 = 62. The result is at least 1, so a blow that was computed as 0 still does 1.
int SplitStrikeDamage(const CUnitFormation& u, int damage)
{
    int64_t x = damage;
    if ((u.flags & kUnitShooting) == 0) {
        int64_t b =
            int64_t(BattleParam(kParamSplitBase)) + int64_t(BattleParam(kParamSplitPerUnit)) * CountBits(u.crowdMask);
        if (b == 0) {
            b = 1;
        }
        x = x * BattleParam(kParamSplitScale) / b;
    }
    return AtLeast(x, 1);
}

// Returns the troops really lost, which is less than the damage when the unit has fewer: damage
// 1000 on 800 troops gives 800. Callers use that value for the kill tallies. A share of the loss,
// in tenths, goes to the wounded that HealUnit can bring back. The damageTaken total is not
// touched here; callers add to it themselves.
int ApplyTroopLoss(int damage, CUnitFormation& q)
{
    const int loss = MaxInt(0, MinInt(damage, q.troops));
    q.troops -= loss;
    if (loss > 0) {
        q.hitFlashRemaining = q.hitFlashTotal = kHitFlashMs;
    }
    q.wounded = Clamp32(int64_t(q.wounded) + int64_t(loss) * BattleParam(kParamWoundedShare) / 10);
    AddTallyTroopsLost(q.slot, loss);
    return loss;
}

// A slot without an active unit loses nothing and gives 0. Like ApplyTroopLoss, this leaves
// damageTaken alone.
int ApplySlotTroopLoss(int slot, int damage)
{
    CUnitFormation* q = FindActiveBattleUnit(slot, GetBattleUnitManager());
    return q != nullptr ? ApplyTroopLoss(damage, *q) : 0;
}

// Fills a plain copy of a unit's state, so the caller holds no pointer into the unit. On failure
// out is left as it was. At most the first three active soldiers are listed, and the leader's
// position falls back on the unit's.
int ReadSiegeUnit(int slot, SiegeUnitFacts* out)
{
    const CUnitFormation* q = FindActiveBattleUnit(slot, GetBattleUnitManager());
    if (q == nullptr || out == nullptr) {
        return 0;
    }
    *out = SiegeUnitFacts{};
    out->exists = 1;
    out->side = q->side;
    out->besieging = (q->flags & kUnitInHqRange) != 0 ? 1 : 0;
    out->troops = q->troops;
    out->rangedAttack = q->rangedAttack;
    out->position = q->position;
    out->leaderPosition = q->leaderSoldier != nullptr ? q->leaderSoldier->position : q->position;
    for (PooledNode* n = q->activeSoldiers.First(); n != nullptr && out->soldierCount < 3; n = n->next) {
        n->object->GetPosition(&out->soldiers[out->soldierCount++]);
    }
    return 1;
}

// Limited both by the wounded and by the room up to full strength. With 900 of 1000 troops, 300
// wounded and an amount of 500, 100 return and 200 stay wounded. The return value is the number
// actually healed.
int HealUnit(CUnitFormation& q, int amount)
{
    const int a = MaxInt(0, MinInt(amount, q.wounded));
    const int e = MaxInt(0, MinInt(a, q.maximumTroops - q.troops));
    q.troops = MinInt(q.maximumTroops, q.troops + e);
    q.wounded = MaxInt(0, q.wounded - e);
    return e;
}

void AddDamageTaken(CUnitFormation& q, int damage)
{
    q.damageTaken = Clamp32(int64_t(q.damageTaken) + damage);
}

// Here s is the defending side: its technology, reserve and plan count. In army mode the
// defender's reserve, up to 100,000, sets the scale; in other modes five times the attacker's
// troops do. Troops come from troopsAtTickStart, which ApplyTroopLoss does not lower. The added
// 100 lets a somewhat weaker attacker still do damage, and a negative product becomes 0, which the
// split raises to 1.
int ComputeHeadquartersDamage(const CUnitFormation& p)
{
    const BattleState* state = GetBattleState();
    const int s = 1 - (p.side & 1);
    const int64_t L = GetTechnologyBonus(s, 19);
    const int64_t c =
        state->mode != kBattleModeArmy ? int64_t(p.troopsAtTickStart) * 5 : MinInt(100000, state->reserveTroops[s]);
    int64_t g = (int64_t(p.power) - int64_t(BattleParam(kParamHqPower)) * (L + 100) / 100 + 100) *
                (c + BattleParam(kParamHqDivisor) + p.troopsAtTickStart) / BattleDivisor(kParamHqDivisor) *
                p.siegePower / 10;
    if (g < 0) {
        g = 0;
    }
    const int64_t o = state->activePlan[s] == 13 ? BattleParam(kParamPlan13Siege) : 100;
    return SplitStrikeDamage(p, Clamp32(o * g / 100));
}

// Half the siege power, scaled by the defender's plan 13 and shared among the crowd: 121 gives 60
// before the split. The doubling in automatic battles comes after the split.
int ComputeGateDamage(const CUnitFormation& p)
{
    const BattleState* state = GetBattleState();
    const int s = 1 - (p.side & 1);
    const int64_t b = state->activePlan[s] == 13 ? BattleParam(kParamPlan13Siege) : 100;
    int x = SplitStrikeDamage(p, AtLeast(b * (p.siegePower / 2) / 100, 1));
    if (state->automatic != 0) {
        x = Clamp32(int64_t(x) * 2);
    }
    return x;
}

// Decides whether the charging flag is up when the next volley moment comes; StrikeObject lands a
// charge only if it is. The first test returns without touching the flag, while every later
// refusal goes through stop, which clears it. Effects and sounds play here, but no damage is done.
void CheckCharge(CUnitFormation& p)
{
    IBtlFocusableObj* q = p.GetFoughtObject();
    if (p.tacticLevel >= 3 || q == nullptr || IsLeaderOnlyUnit(q)) {
        return;
    }
    const uint32_t leaderCell = GetBattleField().GetCellFlags(p.Position());
    auto stop = [&p] { p.flags &= ~uint32_t(kUnitCharging); };
    if (p.IsLeaderOnly() || (p.flags & kUnitConfused) != 0 || (leaderCell & kCellRough) != 0) {
        return stop();
    }
    int n = p.engagementTime;
    if (n == 0 || n == p.firstStrikeDelay) {
        return stop();
    }
    n -= p.firstStrikeDelay;
    const int V = MaxInt(1, p.volleyInterval);
    // The charge runs through the last 1000 before a volley and the volley moment itself. With an
    // interval of 5000, 4000 to 5000 keep it up and 5100 ends it.
    if (n % V != 0 && n % V < V - 1000) {
        return stop();
    }
    if (q->GetKind() != kBtlObjUnit) {
        return stop();
    }
    const CUnitFormation& target = *static_cast<const CUnitFormation*>(q);
    const int qt = target.unitType;
    // The tactic level widens the choice of targets: level 0 allows one troop type, level 1 adds
    // the attacker's own type, level 2 allows any unit. The types are not the pairings of
    // GetTypeDamagePercent: type 0 first charges type 1, while its own damage percentage is for
    // type 2.
    const int L = MinInt(2, MaxInt(0, p.tacticLevel));
    auto allowed = [L, qt](int atL0, int alsoL1) { return L >= 2 || qt == atL0 || (L == 1 && qt == alsoL1); };
    switch (p.unitType) {
    case 0:
        if ((leaderCell & kCellWall) != 0 || !allowed(1, 0)) {
            return stop();
        }
        break;
    case 1:
        if (!allowed(2, 1)) {
            return stop();
        }
        break;
    case 2:
        // Type 2 cannot charge up onto a wall from outside it, but may when it stands on a wall
        // cell itself.
        if (((CellFlagsUnder(q) & kCellWall) != 0 && (leaderCell & kCellWall) == 0) || !allowed(0, 2)) {
            return stop();
        }
        break;
    default:
        return stop();
    }
    const bool wasCharging = (p.flags & kUnitCharging) != 0;
    const int W2 = MaxInt(1, p.secondVolleyInterval);
    // The moment 500 before a doubled volley; with a second interval of 10,000 that is 9500. A
    // charge already under way then shows its impact and start effects again.
    const bool s2 = p.GetWar() >= 90 && n % W2 == W2 - 500;
    const int t = p.unitType;
    if (!wasCharging) {
        ShowEffect(kEffectChargeStart[t], LeaderScreenPoint(p), kEffectDepthBase, SideColour(p.side));
        PlayUnitSound(p, kSoundChargeStart[t], 1);
    } else if (s2) {
        ShowChargeImpact(p, target, true);
        ShowEffect(kEffectChargeStart[t], LeaderScreenPoint(p), kEffectDepthBase, SideColour(p.side));
    }
    // The push reads the charging flag, which is raised only afterwards: the check that starts a
    // charge lunges by kPressLunge, later ones by kChargeLunge.
    if (t == 1) {
        PushSoldiersForward(p);
    }
    p.flags |= kUnitCharging;
}

void ShowChargeImpact(const CUnitFormation& p, const CUnitFormation& q, bool atFirstSoldier)
{
    // Types above 2 have no charge looks of their own; index 0 keeps the table access in range.
    const int t = unsigned(p.unitType) < 3u ? p.unitType : 0;
    FieldPoint at = LeaderScreenPoint(q);
    if (PooledNode* first = atFirstSoldier ? q.activeSoldiers.First() : nullptr) {
        at = BattlePosToScreen(static_cast<const CUnitSoldier*>(first->object)->previousPosition).point;
    }
    ShowEffect(kEffectChargeImpact[t], at, kEffectDepthBase, -1);
    PlayUnitSound(q, kSoundChargeImpact[t], 1);
}

void PushSoldiersForward(CUnitFormation& p)
{
    IBtlFocusableObj* q = p.GetFoughtObject();
    if (q == nullptr) {
        return;
    }
    BattlePoint to;
    q->GetPosition(&to);
    const BattlePoint v = to - p.Position();
    // A unit standing exactly on its target has no direction to push in.
    if (v == BattlePoint{0, 0}) {
        return;
    }
    BattlePoint dir;
    SetVectorLength(v, &dir, (p.flags & kUnitCharging) != 0 ? kChargeLunge : kPressLunge);
    for (PooledNode* n = p.activeSoldiers.First(); n != nullptr; n = n->next) {
        CUnitSoldier& s = *static_cast<CUnitSoldier*>(n->object);
        // The leader keeps his place, and a soldier already marked as pushed is not given a second
        // target, so repeated calls do not add up.
        if ((s.flags & (kSoldierLeader | kSoldierPushed)) != 0) {
            continue;
        }
        ReachOnLine(s.lungeTarget, s.goal + dir, s.goal, &p);
        s.flags |= kSoldierPushed;
    }
}

namespace {

// Two leaders locked in melee: the challenge order goes out when the duel rules accept it, and
// the gate stays shut until its handler has run.
void ChallengeToDuel(CUnitFormation& p, CUnitFormation& q)
{
    // The pair is ordered by side. Two units of one side would fill the same entry and leave the
    // other null, which ends the challenge.
    CUnitFormation* pair[2] = {};
    pair[p.side & 1] = &p;
    pair[q.side & 1] = &q;
    if (pair[0] == nullptr || pair[1] == nullptr || CheckDuelChallenge(pair, 1) == 0) {
        return;
    }
    BattleState* s = GetBattleState();
    const bool online = s->mode == kBattleModeOnline1 || s->mode == kBattleModeOnline2;
    const int32_t arguments[2] = {pair[0]->slot, pair[1]->slot};
    IssueBattleOrder(kOrderDuelChallenge, arguments, 2, online ? GetViewingSide(s) : 0, 0);
    s->duelGateFlag = 1;
}

// An ambusher's blow is announced whatever it fell on; only a unit can be thrown into confusion.
void AnnounceAmbush(CUnitFormation& p, IBtlFocusableObj& q)
{
    if ((p.flags & kUnitHidden) == 0) {
        return;
    }
    CUnitFormation* unit = q.GetKind() == kBtlObjUnit ? static_cast<CUnitFormation*>(&q) : nullptr;
    BattlePoint at;
    q.GetPosition(&at);
    const FieldPoint victim = unit != nullptr ? LeaderScreenPoint(*unit) : BattlePosToScreen(at).point;
    ShowAmbush(p, victim, SideColour(q.GetSide()) != 0 ? LeaderScreenPoint(p) : victim);
    if ((p.interfaceFlags & kUiPlayerControlled) != 0) {
        PlayUnitSound(p, kSoundAmbush, 0);
    }
    // ConfuseByAmbush drops the ambusher's hidden flag, so it has to follow the announcement, and
    // a unit victim is announced once.
    if (unit != nullptr && ConfuseByAmbush(p, *unit) != 0) {
        RunEngagementGuidance(GetBattleState(), unit->Position());
    }
}

void StrikeObject(CUnitFormation& p, IBtlFocusableObj* q)
{
    BattleState* state = GetBattleState();
    // Time since the first strike. Blows fall on multiples of a period, and lastBlowAt keeps a
    // second call at the same moment from striking again.
    const int n = p.engagementTime - p.firstStrikeDelay;
    const int kind = q->GetKind();
    if (kind == kBtlObjHeadquarters) {
        IBtlFocusableObj* hq = q;
        GetBattleField().MarkHeadquartersAttacked(hq->GetSide(), p.slot);
        RunTargetGuidance(p, *hq);
        int t = BattleParam(kParamStrikePeriod) - (p.unitType == 4 ? 400 : 0);
        if (t == 0) {
            t = 1;
        }
        if (t < 0) {
            t = 1; // a negative period from data would strike on every multiple; keep it sound
        }
        if (n % t == 0 && n > p.lastBlowAt) {
            p.lastBlowAt = n;
            const int s = hq->GetSide();
            // Limited to the defender's reserve, so the tallies and the field bonus count only
            // troops that existed.
            const int v = MinInt(ComputeHeadquartersDamage(p), state->reserveTroops[s & 1]);
            SubReserveTroops(s, v);
            AddFieldBonus(s, Clamp32(int64_t(v) * BattleParam(kParamWoundedShare) / 10));
            AddTallyTroopsKilled(p.slot, v);
            AddTallyHeadquartersLoss(s, v);
            if (state->mapId == 39 && state->gateBroken == 0) {
                state->gateBroken = 1;
            }
        }
        return;
    }
    if (kind == kBtlObjGate) {
        CBtlObjDoor* gate = static_cast<CBtlObjDoor*>(q);
        gate->m_attacked = 1;
        int t = BattleParam(kParamStrikePeriod) - (p.unitType == 4 ? 500 : 0);
        if (t <= 0) {
            t = 1;
        }
        if (n % t == 0 && n > p.lastBlowAt) {
            p.lastBlowAt = n;
            gate->m_durability = MaxInt(0, gate->m_durability - ComputeGateDamage(p));
            if (((state->playerSideMask >> (gate->GetSide() & 1)) & 1u) != 0) {
                BattlePoint at;
                gate->GetPosition(&at);
                RunEngagementGuidance(state, at);
            }
        }
        RunTargetGuidance(p, *gate);
        return;
    }
    if (kind != kBtlObjUnit) {
        return;
    }
    CUnitFormation& target = *static_cast<CUnitFormation*>(q);
    const int interval = p.attackInterval == 0 ? 1 : p.attackInterval;
    // A challenge is considered only on the beat of an ordinary blow and only when both units
    // fight each other.
    if (n % interval == 0 && IsDuelGateOpen(state) != 0 && target.GetFoughtObject() == &p) {
        ChallengeToDuel(p, target);
    }
    bool charge = false;
    bool second = false;
    // A charge lands on volley moments even when they miss the ordinary attack beat. With
    // intervals of 5000 and 10,000 the blow at 5000 is single and the one at 10,000 doubled. Time
    // 0 would pass the remainder tests, hence n != 0.
    if ((p.flags & kUnitCharging) != 0 && n != 0 && n % MaxInt(1, p.volleyInterval) == 0) {
        charge = true;
        second = n % MaxInt(1, p.secondVolleyInterval) == 0;
    }
    if ((n % interval != 0 && !charge) || n <= p.lastBlowAt) {
        return;
    }
    p.lastBlowAt = n;
    const int64_t A = (p.flags & kUnitShooting) != 0 ? int64_t(BattleParam(kParamShootingAttack)) * p.rangedAttack / 10
                                                     : int64_t(p.meleeAttack);
    int64_t D = A - target.defence;
    const int64_t W = int64_t(p.troopsAtTickStart) + target.troopsAtTickStart;
    const int64_t K1 = BattleDivisor(kParamChargeDivisor);
    const int64_t K2 = BattleDivisor(kParamStrikeTroopDivisor);
    int64_t x;
    int64_t extra = 0;
    if (!charge) {
        // The troops of both units set the scale, so large units hurt each other more. A lead of
        // 30 with 9000 troops together, a strike divisor of 1000 and a troop divisor of 100 gives
        // 80 * 10,000 / 1000 + 90 = 890. An attacker more than 50 below the defence can push this
        // under 1, which the next step catches.
        x = (D + 50) * (W + 1000) / BattleDivisor(kParamStrikeDivisor) + W / K2;
        x = x < 1 ? 1 : x;
        x = x * GetTypeDamagePercent(p.unitType, target.unitType) / 100;
    } else {
        const int f = p.unitType == 0   ? BattleParam(kParamChargeType0)
                      : p.unitType == 1 ? BattleParam(kParamChargeType1)
                      : p.unitType == 2 ? BattleParam(kParamChargeType2)
                                        : 1;
        const int64_t B = (GetTechnologyBonus(p.side, p.unitType == 1 ? 17 : -1) + 100) * int64_t(f) / 100;
        const int64_t war = p.GetWar();
        // The difference is squared below; without this floor a defence far above the attack would
        // count as strength.
        D = D < 0 ? 0 : D;
        const uint32_t c1 = GetBattleField().GetCellFlags(p.Position());
        const int64_t g = p.unitType == 2 && ((c1 | CellFlagsUnder(&target)) & kCellGroup2000) != 0
                              ? BattleParam(kParamChargeRough)
                              : 100;
        // D squared in 64 bits: a strong attacker against a weak defence must not overflow.
        x = (W / K2 +
             (war * war / 5 + (D > 3'000'000 ? 3'000'000 : D) * (D > 3'000'000 ? 3'000'000 : D) / 10) * (W + 1000) /
                 K1 +
             BattleParam(kParamChargeBase)) *
            g * B / 100;
        x = x < 1 ? 1 : x;
        // The cap comes before the doubled strike, the crowd split and the automatic doubling. A
        // capped charge of 1000 with a second-strike parameter of 5 therefore becomes 1500.
        x = x < BattleParam(kParamStrikeCap) ? x : BattleParam(kParamStrikeCap);
        if (second) {
            const int idx = p.GetWar() >= 90 ? kParamSecondStrike100 : kParamSecondStrike90;
            extra = int64_t(BattleParam(idx)) * x / 10;
            x += extra;
        }
    }
    int damage = SplitStrikeDamage(p, Clamp32(x));
    if (state->automatic != 0) {
        damage = Clamp32(int64_t(damage) * 2);
    }
    const int before = target.troops;
    const int lost = ApplyTroopLoss(damage, target);
    // The full damage is recorded, even the part beyond the troops left; the kill tally takes only
    // the real loss.
    AddDamageTaken(target, damage);
    AddTallyTroopsKilled(p.slot, lost);
    // Counted on the blow that takes the last troops, not again for later blows on the same unit.
    if (before > 0 && target.troops == 0) {
        AddTallyUnitsWiped(p.slot);
    }
    if (charge) {
        ShowChargeImpact(p, target, false);
        ShowNumber(target, damage, 0);
        if (second) {
            ShowNumber(target, Clamp32(extra), 1);
        }
    }
    // Blows on a lone leader also wear down morale. Another lone leader takes a tenth of his own
    // war, so 85 takes 8. A full unit takes at least 5, and less the higher the target's war is.
    // The rout is credited once, when morale passes from above 0 to 0.
    if (target.IsLeaderOnly()) {
        int m;
        if (p.IsLeaderOnly()) {
            m = MaxInt(0, p.GetWar() / 10);
        } else {
            const int c = (p.flags & kUnitShooting) != 0 ? BattleDivisor(kParamShootingMoraleDivisor) : 1;
            m = MaxInt(5, (BattleParam(kParamLeaderMoraleBase) - target.GetWar()) /
                              BattleDivisor(kParamLeaderMoraleDivisor) / c);
        }
        const int was = target.morale;
        target.morale = MaxInt(0, target.morale - m);
        if (was > 0 && target.morale < 1) {
            target.routedBy = &p;
            AddTallyUnitsRouted(p.slot);
        }
    }
    // A hidden unit that is struck loses its cover.
    if ((target.flags & kUnitHidden) != 0) {
        EndHidden(target);
    }
}

} // namespace

void StrikeTarget(CUnitFormation& p)
{
    IBtlFocusableObj* q = p.GetFoughtObject();
    if (q == nullptr) {
        return;
    }
    StrikeObject(p, q);
    AnnounceAmbush(p, *q);
}

void ApplyPendingStrike(CUnitFormation& p)
{
    // A strike waits as long as targetSlot equals the unit's own slot. Strength below 200 confuses
    // the unit and takes part of its troops; from 200 on it takes them all and the excess goes
    // into morale.
    PendingStrike& r = p.pendingStrike;
    if (r.targetSlot != p.slot) {
        return;
    }
    // The attacker may no longer be active. The losses still apply then, without a tally, and
    // routedBy becomes null.
    CUnitFormation* attacker = UnitAtSlot(r.attackerSlot);
    int lost;
    if (r.strength < 200) {
        p.flags |= kUnitConfused;
        p.confusionTime = BattleParam(kParamPendingConfusion);
        const int64_t t = p.troops;
        // A fixed share plus one that grows with strength. For 1000 troops, strength 100, a share
        // of 10 and a scale of 60: 100 + 400 * 50 / 100 = 300. At strength 0 only the fixed share
        // is left.
        const int64_t d =
            int64_t(BattleParam(kParamPendingShare)) * t / 100 +
            (100 - int64_t(BattleParam(kParamPendingScale))) * t / 100 * (100 - (200 - r.strength) / 2) / 100;
        lost = ApplyTroopLoss(Clamp32(d), p);
        AddDamageTaken(p, Clamp32(d));
        ShowNumber(p, Clamp32(d), 0);
        if (attacker != nullptr) {
            AddTallyTroopsKilled(attacker->slot, lost);
        }
    } else {
        const int all = p.troops;
        lost = ApplyTroopLoss(all, p);
        AddDamageTaken(p, all);
        if (attacker != nullptr) {
            AddTallyTroopsKilled(attacker->slot, lost);
            AddTallyUnitsWiped(attacker->slot);
        }
        const int64_t k = BattleDivisor(kParamPendingMorale);
        // Exactly 200 costs no morale; strength 240 with a divisor of 10 costs 20 * 1000 / 10 =
        // 2000.
        const int64_t drop = (int64_t(r.strength) - 200) / 2 * 1000 / k;
        p.morale = MaxInt(0, Clamp32(int64_t(p.morale) - (drop > 0 ? drop : 0)));
        if (p.morale == 0) {
            p.routedBy = attacker;
        }
    }
    // Marks the strike as spent; otherwise the next call would apply it again.
    r.targetSlot = -1;
}

int SideColour(int side)
{
    const BattleState* state = GetBattleState();
    // Army categories lie two entries apart per side. The clamp keeps the colour within 0-3, and
    // without a battle it is 0.
    return state != nullptr ? MinInt(MaxInt(int(state->armyCategories[(side & 1) * 2]), 0), 3) : 0;
}

void ShowAmbush(CUnitFormation& ambusher, CUnitFormation& victim, const CUnitFormation& flagAt)
{
    ShowAmbush(ambusher, LeaderScreenPoint(victim), LeaderScreenPoint(flagAt));
}

void ShowAmbush(CUnitFormation& ambusher, FieldPoint victimAt, FieldPoint flagAt)
{
    ShowEffect(kEffectAmbushed, victimAt, kEffectDepthBase, -1);
    // Raises the pulse to at least 1 and leaves a stronger one as it is.
    ambusher.pulseValue = MaxInt(ambusher.pulseValue, 1);
    ShowEffect(kEffectAmbushFlag, flagAt, 0, SideColour(ambusher.side));
    const BattleState* state = GetBattleState();
    // No voice is played in an unattended battle, and the leader is looked up only for a bound
    // entry.
    if ((state == nullptr || state->unattendedNow == 0) && ambusher.entry.IsBound()) {
        if (const CPerson* leader = GetPerson(ambusher.GetLeaderPersonId())) {
            PlayPersonVoiceLine(kVoiceAmbush, leader);
        }
    }
}

int ConfuseByAmbush(CUnitFormation& p, CUnitFormation& q)
{
    if ((p.flags & kUnitHidden) == 0) {
        return 0;
    }
    // Each point of intelligence counts 100, and five times that when the ambusher is ahead. 90
    // against 70 adds 10,000 to the base confusion time, 70 against 90 takes off 2000, and 1000
    // always remains.
    const int64_t d = (int64_t(p.GetIntelligence()) - q.GetIntelligence()) * 100;
    const int64_t dd = d > 0 ? 5 * d : d;
    q.flags |= kUnitConfused;
    q.confusionTime = Clamp32(MaxInt(1000, Clamp32(BattleParam(kParamAmbushConfusion) + dd)));
    // The ambusher is in the open from now on, so a second call returns 0 and cannot confuse
    // again.
    p.flags &= ~uint32_t(kUnitHidden);
    return 1;
}
