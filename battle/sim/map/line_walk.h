/*
 * Declares the line queries over the battle grid. The int results are 0 or nonzero answers, except
 * CountOccupiedOnLine, which returns a number of cells, and points are handed back through
 * reference parameters. The functions without a grid parameter fetch the current grid where they
 * need one and cope with its absence.
 */
#pragma once

#include <cstdint>

#include "battle/sim/map/battle_coords.h"

class IBtlGridUnit;
struct BattleGrid;
struct GridCell;

int WalkLine(BattlePoint from, BattleGrid& grid, BattlePoint to, BattlePoint& out, const IBtlGridUnit* unit,
             uint32_t options);
void FindPassableNearTarget(BattleGrid& grid, BattlePoint& out, BattlePoint target, BattlePoint start,
                            const IBtlGridUnit* unit, uint32_t options);
void ReachOnLine(BattlePoint& out, BattlePoint from, BattlePoint to, const IBtlGridUnit* unit);
int IsStepBlocked(BattlePoint from, BattlePoint to, const IBtlGridUnit* unit);
int IsCellBlockedFrom(BattlePoint position, CellPoint worldCell, const IBtlGridUnit* unit, uint32_t options);
void FindStandCell(const IBtlGridUnit* unit, BattlePoint& out, BattlePoint target);
int CountOccupiedOnLine(BattlePoint from, BattlePoint to, int side, const IBtlGridUnit* unit);
void MarkOccupancyOnLine(BattlePoint from, BattlePoint to, int word, int unitIndex);
int CanUnitsMeet(const IBtlGridUnit& a, const IBtlGridUnit& b);
int HasLineOfFire(BattleGrid& grid, const GridCell& fromCell, const GridCell& toCell, int32_t* out);
int HasLineOfFireUnits(const IBtlGridUnit& a, const IBtlGridUnit& b, int32_t* out);
int HasLineOfFirePoints(BattlePoint a, BattlePoint b, int32_t* out = nullptr);
int IsOnWallAgainst(const IBtlGridUnit& a, const IBtlGridUnit& b);

// Stored through the out pointer of the line-of-fire queries when the to cell is on wall and the
// from cell is not; otherwise that value is left as the caller set it.
constexpr int32_t kWallRangeBonus = 307'200; // 300 battle units
