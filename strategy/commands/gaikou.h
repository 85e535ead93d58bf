#pragma once

#include "world/action_unit.h"

class CActionUnit;
struct CommandReasonText;

// What an envoy is to seek; the player's orders carry none.
enum : int {
    kIntentNone = -1,
    kIntentAlliance = 0,
    kIntentAttackRequest = 1,
    kIntentCeaseFire = 2,
    kIntentSurrender = 3,
    kIntentSurrenderOffered = 4,
    kIntentGoods = 5,
};

// An envoy sent from a city to another force's ruler.
struct GaikouOrder {
    int envoy = -1;
    int city = -1;
    int targetForce = -1;
    int turns = 0;
    int intent = kIntentNone;
    int targetCity = -1;
};

// 1 when the city may send an envoy; else 0 with the reason. noOfficers (may be null) is 1 when
// the refusal is for want of officers at hand, 0 when the city's force is missing.
int CheckGaikouAvailable(int city, int* noOfficers);
CommandReasonText* GetGaikouReason();
// The envoy's record (type 10); none when no record is free or the order names nobody.
CActionUnit* IssueGaikou(const GaikouOrder& order);
