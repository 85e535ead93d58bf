#pragma once

#include <cstdint>

#include "battle/sim/map/battle_coords.h"
#include "blit/rect.h"

// Where a battle position shows on the battle screen, and its depth there.
struct ScreenPlace {
    FieldPoint point;
    uint32_t depth = 0;
};
// The level that stands for the cell's own (any level outside the projection's 0..2 does).
constexpr int kOwnCellLevel = 3;
// Through the map view's projection at the height level given; the screen point is the picture
// point plus the view's origin.
ScreenPlace BattlePosToScreenOnLevel(BattlePoint position, int level);
// On the level of the grid cell under the position.
ScreenPlace BattlePosToScreen(BattlePoint position);
// The battle position a screen point shows (through the picture's screen-to-world lookup).
BattlePoint ScreenToBattlePos(FieldPoint screen);
// The kind (0, 1 or 2) of the grid cell at a world cell, clamped into the field; the height level
// positions are projected on. 0 without a grid.
int GetCellKindAt(CellPoint worldCell);
