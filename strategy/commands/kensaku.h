#pragma once

class CDistrict;
struct CommandReasonText;

constexpr int kKensakuCandidates = 3;

// How a candidate would carry the active strategy out.
enum : int {
    kKensakuCarryOut = 0,
    kKensakuProlong = 1,
    kKensakuStrengthen = 2,
};

// One council: up to three officers, each with what he proposes, its cost, chance and amount.
struct HisakuProposal {
    int city = 0;
    int seed = -1;
    int chosen = -1;
    int officers[kKensakuCandidates] = {-1, -1, -1};
    int count = 0;
    int states[kKensakuCandidates] = {-1, -1, -1};
    int costs[kKensakuCandidates] = {};
    int chances[kKensakuCandidates] = {};
    int amounts[kKensakuCandidates] = {};
};

// Fills the shared proposal of the player's command; 1 when someone proposes.
int CheckKensakuAvailable(int city, int force);
HisakuProposal* GetSharedHisakuProposal();
CommandReasonText* GetKensakuReason();
// Pays, rolls and applies the chosen candidate's proposal; the activation is used up either way.
void CarryOutKensaku(const HisakuProposal& proposal);
// A defence lowered by parameter 325 percent, at least one less, never below 1.
int ReduceDefenceValue(int v);
// The food strategy 5 buys with the corps' gold left after the cost: parameter 326 percent of it,
// within the food's room, never below 0.
int GetGoldToFoodAmount(const CDistrict* district, int cost);
// The loyalty a person gains from strategy 9.
int CalcRaisedLoyaltyGain(int loyalty);
void ResetKensaku();
