#pragma once

#include "strategy/commands/command_exec.h"

// The officer's value in the governing ability of his facility's design; 0 without a facility.
int RateOfficerAtOwnFacility(int person);
// Over the city's finished scheme facilities whose officer is on a command: the power against
// sabotage, and against theft (officers with skill 19 only).
void CalcCityCounterScheme(int city, int* power, int* theftPower);

// Type 4: sabotage of hostile neighbours' walls and works, and theft of their siege weapons.
class CStraegyKeiryakuCmdAction : public CCmdActionBase {
public:
    int Execute(CActionUnit* record, MainScreenHolder* screen) override;
};
