#pragma once

// The player's pick in the secret-plan dialog for a battle: the pick, current when none is picked,
// -1 when the force has no usable plan. variant 0 (the council) may be left with its plan kept;
// 1 (the launch) offers OK alone.
int PickForceBattleHisaku(int force, int current, int variant);

// Gives the battle's council this dialog (app/ at start-up).
void InstallBattlePlanDialog();
