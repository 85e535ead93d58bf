#pragma once

#include <cstdint>

#include "battle/sim/battle_setup.h"
#include "online/scenes/user_match_window.h"

// The user match's battle as the program fights it: the set-up built from the match's plan, and
// the battle's peer and result going over the online manager's match socket and the service.
class CUserMatchBattle final : public IUserMatchBattle {
public:
    int FillSetup(const UserMatchPlan& plan, int32_t troops[2][kMatchDeckSlots]) override;
    int ConfirmStart() override;
    int RunBattle(int ownSide, OnlineBattleResult* result) override;
    int RunCpuMatch() override;

private:
    // Filled before the battle, read when it starts.
    BattleSetup m_setup;
};
