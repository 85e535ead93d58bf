#pragma once

#include "world/person.h"

struct CommandReasonText;

constexpr int kShobatsuCapacity = kOfficerCount;

enum : int {
    kShobatsuRelease = 0, // captives released, subordinates banished
    kShobatsuExecute = 1,
};

// The persons a force disposes of at once, and how.
struct ShobatsuOrder {
    int persons[kShobatsuCapacity];
    int mode = kShobatsuRelease;
    int count = 0;
    int city = -1; // its force acts
};

// The force's captives (those who belong somewhere first, weaker first) and its dismissable
// subordinates (stronger first). Nothing when the city's force does not exist.
void CollectShobatsuTargets(int city, int* captives, int* captiveCount, int* subordinates, int* subordinateCount);
int CheckShobatsuAvailable(int city);
CommandReasonText* GetShobatsuReason();
// The fame a subordinate's inspection post adds to his force.
int GetPostedFame(int person);
void CarryOutShobatsu(const ShobatsuOrder& order);
