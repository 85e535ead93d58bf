#pragma once

#include "strategy/commands/command_exec.h"

class CForce;

// One turn of a journey off the record: never below 0.
void CountDownActionUnit(CActionUnit* record);
// The journey can go on: the destination's route entry for the starting city is 0 or more.
bool IsRouteOpen(int fromCity, int toCity);

// Type 12: the move of the move and summon commands.
class CStraegyIdouCmdAction : public CCmdActionBase {
public:
    int Execute(CActionUnit* record, MainScreenHolder* screen) override;
};

// Type 13: the way home of a journey that could not go on.
class CStraegyKikanCmdAction : public CCmdActionBase {
public:
    int Execute(CActionUnit* record, MainScreenHolder* screen) override;
};

// Type 11: troops and siege weapons carried to another city.
class CStraegyYusouCmdAction : public CCmdActionBase {
public:
    int Execute(CActionUnit* record, MainScreenHolder* screen) override;
};

// Type 10: the envoy's journey; on arrival the diplomacy runs the negotiation.
class CStraegyGaikouCmdAction : public CCmdActionBase {
public:
    int Execute(CActionUnit* record, MainScreenHolder* screen) override;
};

// The negotiation an arriving envoy starts; the diplomacy installs it (nothing happens without).
using GaikouNegotiation = void (*)(CActionUnit* record, CForce* own, CForce* target, MainScreenHolder* screen);
void SetGaikouNegotiation(GaikouNegotiation negotiation);
