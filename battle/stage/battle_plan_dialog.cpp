/*
 * Keeps the installed secret-plan dialog, or hands out a fallback that returns the current plan,
 * so callers need no null test.
 */
#include "battle/stage/battle_plan_dialog.h"

#include "platform/err_log_file.h"

namespace {

class CNoBattlePlanDialog final : public IBattlePlanDialog {
public:
    int PickForceBattleHisaku(int, int current, int) override
    {
        LogLine("battle plan: no plan dialog set; the plan is kept\n");
        return current;
    }
};

CNoBattlePlanDialog s_none;
// Borrowed: the setter deletes nothing.
IBattlePlanDialog* s_dialog = nullptr;

} // namespace

IBattlePlanDialog& GetBattlePlanDialog()
{
    return s_dialog != nullptr ? *s_dialog : s_none;
}

void SetBattlePlanDialog(IBattlePlanDialog* dialog)
{
    s_dialog = dialog;
}
