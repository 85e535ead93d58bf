#pragma once

#include "world/person.h"

struct CommandReasonText;

constexpr int kKazouCapacity = kOfficerCount;

// Officers whose salary is raised by one step each.
struct KazouOrder {
    int persons[kKazouCapacity];
    int count = 0;
    int corps = -1;
};

// Alive, paid and below the salary cap.
bool CanRaiseSalary(int person);
// Whether any officer of the player's force can be raised (the command's city does not matter).
int CheckKazouAvailable();
CommandReasonText* GetKazouReason();
void ApplyKazou(const KazouOrder& order);
