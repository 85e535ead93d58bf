#pragma once

#include <cstdint>

class CSymbolNode;
class CUnitFormation;

// The built-in functions 0-20 of the expression programs; each reads the evaluation context of
// its node's root.
enum BuiltinFunction : int {
    kBuiltinNoValue = 0,
    kBuiltinDistance = 1,
    kBuiltinDistanceByte = 2,
    kBuiltinIdentity = 3,
    kBuiltinUnits = 4,
    kBuiltinCells = 5,
    kBuiltinUnitType = 6,
    kBuiltinStrength = 7,
    kBuiltinFullStrength = 8,
    kBuiltinSameSide = 9,
    kBuiltinStrengthAgain = 10,
    kBuiltinReserve = 11,
    kBuiltinAttackers = 12,
    kBuiltinReach = 13,
    kBuiltinSighted = 14,
    kBuiltinTacticTargets = 15,
    kBuiltinCountNear = 16,
    kBuiltinReachPower = 17,
    kBuiltinSightPower = 18,
    kBuiltinTacticPower = 19,
    kBuiltinSidePower = 20,
};

// The diagonal of the battle grid in battle positions: 128 x 50 x 1024 x sqrt 2.
constexpr int32_t kGridDiagonal = 9'268'190;

int GetBuiltinArity(int n);
int32_t CallBuiltin(int n, const CSymbolNode* node);

// Entries 21-30: the trigger tests of the battle secret plans 10-19, 1 to fire the side's plan.
constexpr int kFirstPlanTriggerEntry = 21;
int CallPlanTrigger(int plan, int side);

// Entries 32-55: the 24 tactic checks, 1 to allow the tactic of the unit's leader.
constexpr int kFirstTacticCheckEntry = 32;
constexpr int kTacticChecks = 24;
// The checks by what they allow; a tactic's AI parameters name one. Some numbers repeat another's
// test (6 as 1, 14 as 11, 19 and 20 as 18).
enum TacticCheck : int {
    kCheckTargetFightsUnit = 0,
    kCheckTargetFightsWorks = 1,
    kCheckWarThreat = 2,
    kCheckIntelligenceThreat = 3,
    kCheckTargetHasTarget = 4,
    kCheckOwnAreaTactic = 5,
    kCheckTargetFightsWorksToo = 6,
    kCheckMovingTargets = 7,
    kCheckShootingOutsideHeadquarters = 8,
    kCheckIntelligenceSighted = 9,
    kCheckWeakTargets = 10,
    kCheckAlways = 11,
    kCheckHalvedTarget = 12,
    kCheckAimedStrike = 13,
    kCheckAlwaysToo = 14,
    kCheckAmbush = 15,
    kCheckTargetShooting = 16,
    kCheckWarThreatOrLevel2 = 17,
    kCheckLevel2 = 18,
    kCheckLevel2Too = 19,
    kCheckLevel2Also = 20,
    kCheckTargetAttacked = 21,
    kCheckAttackedOrApproached = 22,
    kCheckMismatch = 23,
};
int CallTacticCheck(int check, const CUnitFormation& unit, int side);

// Two units that could use a tactic now; first chooses A (non-zero) or B.
struct TacticCandidate {
    int tacticA = -1;
    const CUnitFormation* unitA = nullptr;
    int tacticB = -1;
    const CUnitFormation* unitB = nullptr;
};
int CheckTacticUse(const TacticCandidate& candidate, int first);
// The rank of a unit's tactic among the side's this pass: preference first, then the officer's war
// or intelligence (0-255), then the record's number (0-255); the larger goes first.
int32_t TacticProposalKey(int preference, int value, int record);
