#include "strategy/commands/battle_plan_pick.h"

#include "battle/stage/battle_plan_dialog.h"
#include "battle/stage/council_scene.h"
#include "strategy/commands/hisaku_dialog.h"
#include "world/force.h"
#include "world/game_data.h"

namespace {

constexpr int32_t kPlanCancelLook = 1;

} // namespace

int PickForceBattleHisaku(int force, int current, int variant)
{
    int32_t usable[3];
    if (CollectBattleHisaku(force, usable) == 0) {
        return -1;
    }
    CHisakuCmdDialog dialog;
    SetUpHisakuDialog(dialog, 390, 46);
    // The pick is confirmed by OK (without it no choice could be taken); the launch's pick offers
    // OK alone, the council's may also be left with its plan kept.
    dialog.m_dialogOptions = CQorvuDialog::kFirstButton | (variant != 0 ? 0u : CQorvuDialog::kSecondButton);
    dialog.m_button2Kind = kPlanCancelLook;
    dialog.SetForce(GetForce(force));
    dialog.SetHisakuList(usable);
    dialog.SetPreset(current);
    dialog.SetMode(1);
    int pick = current;
    if (dialog.DoModalOver(nullptr) == 1) {
        HisakuUseSelection selection;
        if (dialog.GetSelection(&selection) != 0 && selection.hisaku >= 0) {
            pick = selection.hisaku;
        }
    }
    dialog.DestroyButtons();
    return pick;
}

namespace {

class CHisakuPlanDialog final : public IBattlePlanDialog {
public:
    int PickForceBattleHisaku(int force, int current, int variant) override
    {
        return ::PickForceBattleHisaku(force, current, variant);
    }
};

CHisakuPlanDialog s_planDialog;

} // namespace

void InstallBattlePlanDialog()
{
    SetBattlePlanDialog(&s_planDialog);
}
