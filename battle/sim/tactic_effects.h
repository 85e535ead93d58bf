#pragma once

#include <cstdint>

class CTactics;
class CUnitFormation;

// Fates of a leader whose unit breaks.
enum LeaderFate : int {
    kFateCaptured = 128,
    kFateKilled = 256,
    kFateEscaped = 512,
};

// Target kinds of a tactic (word 20, bits 9-11).
enum TacticTargetKind : int {
    kTacticTargetOwnSide = 0,
    kTacticTargetEnemySide = 1,
    kTacticTargetBoth = 2,
    kTacticTargetSelf = 3,
};

constexpr int kTacticLeadership = 67; // the automatic effect of a leader of leadership 90 or more
constexpr int kTacticIntelligence = 68;
constexpr int kEffectKindHiding = 28;

// The fields of the tactic record the battle reads.
struct TacticFacts {
    int kind = 0;
    int cost = 0; // also the priority of the effect's mark
    int targetKind = 0;
    int tacticClass = 0;         // the AI's grouping of tactics (word 34 bits 8-12)
    bool byIntelligence = false; // the AI weighs it by the leader's intelligence, not his war
    int reach = 0;
    int leadershipDelta = 0;
    int warDelta = 0;
    int intelligenceDelta = 0;
    int powerBonus = 0;
    int attackBonus = 0;
    int defenceBonus = 0;
    int speedFactor = 0;
    int siegeBonus = 0;
    int rangeFactor = 0;
    int sightFactor = 0;
    int intervalDelta = 0;
    int amountCoefficient = 0;
    int level = 0;
    bool confuses = false;
    bool cures = false;
    bool hides = false;
    bool ties = false;
    bool everyTick = false;
    bool typeAllowed[5] = {};
};
// False for a tactic index with no record.
bool ReadTacticFacts(int tactic, TacticFacts* out);

// Milliseconds and troops of one use of a tactic (source unit, tactic, target unit).
int GetTacticDuration(const CUnitFormation& source, int tactic, const CUnitFormation& target);
int GetTacticLastingAmount(const CUnitFormation& source, int tactic, const CUnitFormation& target);

int ApplyTacticEffect(CUnitFormation& target, CUnitFormation& source, int tactic);
void ApplyTacticEffectToSlot(int index, CUnitFormation& target, CUnitFormation& source, int tactic, int extend);
void TickTacticEffects(CUnitFormation& unit);
void EndTacticEffectSlot(int slot, CUnitFormation& unit);
void EndAllTacticEffects(CUnitFormation& unit);
void EndTacticEffectsOfKind(CUnitFormation& unit, int kind);
void EndHidden(CUnitFormation& unit);
int HasTacticEffect(const CUnitFormation& unit, int tactic);
void ApplyTacticAmount(int tactic, CUnitFormation& target, CUnitFormation& source);
void FindTacticTargets(CUnitFormation& unit);
int CanUseTactic(const CUnitFormation& unit);
// The leader's tactic on every unit of its target list, paid from the army's points; 1 when used.
int UseUnitTactic(CUnitFormation& unit);
void ApplyAbilityEffects(CUnitFormation& unit, int keep);
void RunMoraleStep(CUnitFormation& unit);
// The detour step of the morale step: wide route planning ends once the way to the goal is open.
void EndDetourWhenClear(CUnitFormation& unit);
int DecideLeaderFate(CUnitFormation& unit, int pressed, int forced);
// The force of the side's commander in the setup; none when it is missing.
class CForce;
CForce* GetBattleSideForce(int side);
void TakeLossSample(CUnitFormation& unit);
// The unit's men are hidden and it is placed at its headquarters, its orders and group dropped.
void PutUnitAtHeadquarters(CUnitFormation& unit);
// Sent home out of the battle: unless its leader's fate keeps it defeated, it ends waiting there.
void WithdrawToHeadquarters(CUnitFormation& unit, int value);
// A routed siege unit goes back to its leader's own troop type: the type change is marked (men
// who stand up again take the new kind), the look and command window follow, and the formation is
// laid out as the new type at its full strength's bracket.
void RevertUnitType(CUnitFormation& unit);
// The leader's fate as the retreat, the arrest and the death apply it: the unit's own army is
// thrown into confusion, the unit withdraws and gets the fate flag.
void ApplyLeaderFate(CUnitFormation& unit, uint32_t fateFlag);
// The scene of the fate (128, 256 or 512); without one its rules are applied at once.
void QueueLeaderFateScene(CUnitFormation& unit, int fate);
// The rout's lasting part: a siege crew without troops goes back to the leader's own troop type.
void FinishRout(CUnitFormation& unit);
uint32_t RefillFromReserve(uint32_t mask);
