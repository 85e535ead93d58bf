#pragma once

#include <vector>

class CForce;
struct MainScreenHolder;

// The turns of all forces in one month, from turn-order index 39 down to 0. 1 when the month ran
// (or a leave request ended it), 0 when it did not start.
int RunMonthTurns(int isNewGame, int isLoadedGame);
int RunPlayerTurn(CForce* force, MainScreenHolder* holder, int isNewGame, int isLoadedGame);
int RunAiTurn(CForce* force, MainScreenHolder* holder);
void RunForceStrategyAI(CForce* force, MainScreenHolder* holder);

// The month's reports of a corps: the record indices of its facility results (at most 40).
std::vector<int> CollectTurnReports(int district);

// The main-screen holder of the running month (an empty holder between months).
MainScreenHolder* GetMainScreenHolder();
