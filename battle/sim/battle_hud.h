#pragma once

#include <cstdint>

struct BattleState;

constexpr int kUnitMarkerCategories = 4;
constexpr int kUnitMarkerKinds = 4;

// The unit marker of an army category (0-3), a kind (the unit type) and a flag (0 or 1): an
// image id, or -1 past the table's end (category 3 with kind 4).
int GetUnitMarkerImage(int category, int kind, int flag);
// The route arrow image of one route step (dx, dy each -1..1).
int GetRouteArrowImage(int dx, int dy);
// Opacity 127-255 of the pause picture: a one-second triangle over the last tick time.
int GetPausePictureOpacity(uint32_t lastTickTime);

// The music branch: stored, and a change is passed to the music player.
void SetBgmBranch(BattleState* state, int key);
// Once per frame: the branch follows the secret plans and the battlefield.
void UpdateBattleMusic(BattleState* state);
