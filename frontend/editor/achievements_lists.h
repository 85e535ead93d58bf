#pragma once

#include <cstdint>

namespace ovgl {
class IMemoryAllocator;
}

// The option menu's achievements viewer over scenario 0: the menu, then the chosen list, until the
// player leaves the menu. 8, the start menu's "show the menu again".
int RunAchievementsMenu();
// Every known officer with his records; the choice is not used.
void ShowOfficerAchievements(ovgl::IMemoryAllocator* allocator, uint32_t windowFlags);
// The 20 secret strategies with the best values kept in the system data.
void ShowSecretStrategyAchievements(ovgl::IMemoryAllocator* allocator, uint32_t windowFlags);

// Which persons the officer list shows: 0-899 and 1300-1349 (never the user's new officers nor the
// special ones).
bool IsAchievementListPerson(int personId);
