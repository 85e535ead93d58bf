#include "battle/stage/battle_windows.h"

#include "battle/sim/battle_setup.h"
#include "battle/sim/battle_state.h"

namespace {

int s_hudShown = 1;

} // namespace

void ShowBattleHud(int visible)
{
    s_hudShown = visible != 0 ? 1 : 0;
}

int IsBattleHudShown()
{
    return s_hudShown;
}

void CancelFaceDrag() {}

void HideFocusAndBalloon() {}

void EndDirectionScreenEffects() {}

void ResetBattleWindows()
{
    s_hudShown = 1;
}

int GetBattleAdvisor()
{
    const BattleState* s = GetBattleState();
    return s->setup != nullptr ? s->setup->GetCommander(GetViewingSide(s) & 1) : -1;
}
