#pragma once

class CActionUnit;
struct CommandReasonText;

constexpr int kHisakuKaihatsuDevelopers = 12;

// A secret strategy to develop in a city: the player's dialog and the strategy AI fill it alike.
// Seventeen words in this order.
struct HisakuKaihatsuOrder {
    int hisaku = -1;
    int giveUp = -1; // a held strategy given up for the new one, -1 none
    int developers[kHisakuKaihatsuDevelopers] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    int count = 0;
    int months = 0;
    int city = -1;
};

// 1 when some strategy can be staffed and paid in the city; a development already running is
// asked about by the command, not here.
int CheckHisakuKaihatsuAvailable(int city);
CommandReasonText* GetHisakuKaihatsuReason();

// The type-5 record of the order: its first five developers, the strategy as target and the months
// (at most 31); the force remembers it. None when the order names nobody or no record is free.
CActionUnit* CreateHisakuKaihatsuRecord(const HisakuKaihatsuOrder& order);
// Announces the development, replaces the force's running one, pays the cost once the record
// exists and gives up the order's strategy. 1 when the record was made.
int IssueHisakuKaihatsu(const HisakuKaihatsuOrder& order);

// The month before which the advisor does not propose a development again (0..32767).
void SetHisakuAdviceMonth(int month);
int GetHisakuAdviceMonth();
