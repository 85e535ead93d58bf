#pragma once

#include "strategy/commands/command_exec.h"

class CPerson;

// Type 3: a battering ram or a catapult made at a workshop.
class CStraegySeizouCmdAction : public CCmdActionBase {
public:
    int Execute(CActionUnit* record, MainScreenHolder* screen) override;
};

// Type 6: one level of a technology for the force.
class CStraegyKenkyuuCmdAction : public CCmdActionBase {
public:
    int Execute(CActionUnit* record, MainScreenHolder* screen) override;
};

// Type 5: a secret strategy for one of the force's three slots.
class CStraegyHisakuKaihatsuCmdAction : public CCmdActionBase {
public:
    int Execute(CActionUnit* record, MainScreenHolder* screen) override;
};

// Who reports a finished research: the member who leads (a corps commander, then a governor, then
// the higher grade, then the smaller id); null without members.
CPerson* PickResearchSpokesman(const CActionUnit* record);

void GrowManufacturerAbility(const CActionUnit* record);
void GrowDeveloperAbility(const CActionUnit* record);

// The player's choice of the strategy to give up when all three slots are held: 1 chosen (the
// new one or an old one swapped for it), 0 cancelled. The secret-strategy dialog installs it;
// without one the new strategy is lost.
using HisakuDiscardChooser = int (*)(int newHisaku, int force);
void SetHisakuDiscardChooser(HisakuDiscardChooser chooser);
