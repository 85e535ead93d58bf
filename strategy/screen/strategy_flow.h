#pragma once

#include "game/game_ports.h"

// The game flow's commands and strategy AI over strategy/ (the running game's; app/ installs it).
// Open, so a test can stand in for the AI alone.
class CStrategyFlow : public IStrategyFlow {
public:
    void ExecuteForceCommands(int force, MainScreenHolder* holder) override;
    void ExecuteDistrictCommands(int force, MainScreenHolder* holder) override;
    bool HasStrategyAi() override;
    void RunStrategyAi(int force, MainScreenHolder* holder) override;
    int ChooseHisakuTargets(int district, const int* codes, int* list) override;
    void RunCollectMoneyAction(int record) override;
    void RunForceRedistribution(int force) override;
    bool HasHistoryDiverged(int flag) override;
    void AutoHaizokuForCity(int city) override;
    void IssueHaizoku(int house, int person) override;
    bool CanSortieFromCity(int force, int city, int* reason, int mode) override;
    int RunPartnerSortieDialog(int target, int force, int partnerCity, int army) override;
    int RunDefenderSortieDialog(int army, int target, int attackerReinforcement) override;
    int RunDefencePartnerSortieDialog(int partnerCity, int defendingArmy, int target, int attackingArmy,
                                      int attackerReinforcement) override;
};
