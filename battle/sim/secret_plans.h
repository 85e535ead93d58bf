#pragma once

struct BattleState;

enum SecretPlanId : int {
    kPlanNoCounter = 10,   // bars the other side's plan and tactics while it runs
    kPlanOmniscience = 11, // the side sees the whole field
    kPlanMainArmyFlag = 12,
    kPlanReinforce = 14,
    kPlanRecall = 15,
    kPlanNoSortie = 16,
};

// Until the plan directions run, an ordered plan starts at once for this long.
constexpr int kPlanStandInDuration = 60'000;

// The Enter key: the viewing side uses its plan.
// 1 when the plan order was issued.
int UseSecretPlanByKey(BattleState* state);
void StartSecretPlan(int side, int duration);
// Once per tick while not paused.
void TickSecretPlans(BattleState* state);
// Plan 14: the side's main army is filled from nine tenths of the reserve.
void ReinforceMainArmy(int side);
