#pragma once

struct CommandReasonText;

// A technology researched in a city by two officers posted at two of its research facilities.
struct KenkyuuOrder {
    int city = -1;
    int technology = -1;
    int officers[2] = {-1, -1};
    int houses[2] = {-1, -1};
    int months = 0;
};

int CheckKenkyuuAvailable(int city, int ignoreRunning);
CommandReasonText* GetKenkyuuReason();
// The research record (type 6) with both officers posted; none when the order cannot run. The corps
// pays only once the record exists and the force is linked to it.
int IssueKenkyuu(const KenkyuuOrder& order);
