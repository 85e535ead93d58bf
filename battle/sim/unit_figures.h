#pragma once

#include <cstdint>

class CUnitFormation;
struct SiegeUnitFacts;

// Sums over the unit's eight tactic-effect slots.
struct UnitModifierTotals {
    int32_t powerBonus = 0;
    int32_t attackBonus = 0;
    int32_t defenceBonus = 0;
    int32_t siegeBonus = 0;
    int32_t speedFactor = 10;
    int32_t rangeFactor = 10;
    int32_t sightFactor = 10;
    int32_t intervalDelta = 0;
    int32_t leadershipDelta = 0;
    int32_t warDelta = 0;
    int32_t intelligenceDelta = 0;
};

// The troop-type figures the unit code reads.
struct TroopTypeFigures {
    int32_t melee = 0;
    int32_t ranged = 0;
    int32_t siege = 0;
    int32_t defence = 0;
    int32_t speed = 0;
    int32_t rangeCells = 0;
    int32_t firstStrikeDelay = 0;
    int32_t attackInterval = 0;
    int32_t volleyInterval = 0;
};
TroopTypeFigures GetTroopTypeFigures(int type);

// P(n): a balance parameter, 0 when missing.
int BattleParam(int index);
// A balance parameter used as a divisor: at least 1.
int BattleDivisor(int index);

void SumTacticModifiers(UnitModifierTotals* totals, const CUnitFormation& unit);
void ComputeUnitFigures(CUnitFormation& unit);
void StrikeTarget(CUnitFormation& unit);
int SplitStrikeDamage(const CUnitFormation& unit, int damage);
int ApplyTroopLoss(int damage, CUnitFormation& unit);
// The same by battle unit slot, for the headquarters' siege: 0 for a slot without an active unit.
int ApplySlotTroopLoss(int slot, int damage);
// What the headquarters' siege reads of the unit in a slot; 0 when none is active there.
int ReadSiegeUnit(int slot, SiegeUnitFacts* out);
int HealUnit(CUnitFormation& unit, int amount);
void AddDamageTaken(CUnitFormation& unit, int damage);
int ComputeHeadquartersDamage(const CUnitFormation& unit);
int ComputeGateDamage(const CUnitFormation& unit);
void CheckCharge(CUnitFormation& unit);
// The impact of a charge at the target's leader (or its first soldier): effect and sound by type.
void ShowChargeImpact(const CUnitFormation& attacker, const CUnitFormation& target, bool atFirstSoldier);
// Every soldier but the leader lunges toward the fought object: 80 units while charging, else 20,
// cut short at the first blocked cell; a soldier still lunging is not pushed again.
void PushSoldiersForward(CUnitFormation& unit);
void ApplyPendingStrike(CUnitFormation& unit);
int ConfuseByAmbush(CUnitFormation& attacker, CUnitFormation& target);
// How an ambush shows: the confusion mark at the victim, the ambusher's label pulse, the
// ambusher's colour mark (at flagAt) and his shout (not while the battle runs unattended).
void ShowAmbush(CUnitFormation& ambusher, CUnitFormation& victim, const CUnitFormation& flagAt);
struct FieldPoint;
// The same at screen points: the victim may be a headquarters or a gate.
void ShowAmbush(CUnitFormation& ambusher, FieldPoint victimAt, FieldPoint flagAt);
// The colour of a side's main group (0..3).
int SideColour(int side);
// Where the unit's leader stands on screen (his last tick's position).
FieldPoint LeaderScreenPoint(const CUnitFormation& unit);
// Percent of a strike of one type on another.
int GetTypeDamagePercent(int attackerType, int targetType);
