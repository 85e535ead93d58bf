#pragma once

// The secret-plan dialog the council opens for the player's side: the dialog lives with the
// strategy commands above the battle, which implement this; app/ installs it. Without one the
// plan stays as it was and a line is logged.
class IBattlePlanDialog {
public:
    virtual ~IBattlePlanDialog() = default;
    // The player's pick for the force: the pick, current when none is picked, -1 when the force
    // has no usable plan. variant 0 (the council) may be left with the plan kept; 1 (the launch)
    // offers OK alone.
    virtual int PickForceBattleHisaku(int force, int current, int variant) = 0;
};

IBattlePlanDialog& GetBattlePlanDialog();
// null: the none dialog.
void SetBattlePlanDialog(IBattlePlanDialog* dialog);
