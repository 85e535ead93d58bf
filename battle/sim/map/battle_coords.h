#pragma once

#include <cstdint>

// Battle positions are 1/1024 battle units; a world cell is 50 battle units; the field is world
// cells 64..191 on both axes, grid indices 0..127.

struct BattlePoint {
    int32_t x = 0;
    int32_t y = 0;
    friend bool operator==(const BattlePoint&, const BattlePoint&) = default;
};

// World cell coordinates, or grid indices, by context.
struct CellPoint {
    int32_t x = 0;
    int32_t y = 0;
    friend bool operator==(const CellPoint&, const CellPoint&) = default;
};

constexpr int kGridSize = 128;
constexpr int kGridCellCount = kGridSize * kGridSize;
constexpr int kFieldFirstWorldCell = 64;
constexpr int kFieldLastWorldCell = 191;
constexpr int kBattleUnitsPerCell = 50;
constexpr int32_t kPositionUnitsPerCell = 51'200;
constexpr int kWorldCellCount = 256; // the world square the layers cover

struct GridCell;
struct BattleGrid;

CellPoint PosToWorldCell(BattlePoint position);
int ClampGridIndex(int c);
CellPoint ClampGridPoint(CellPoint worldCell);
GridCell* GetGridCell(CellPoint worldCell);
int GridIndexToWorldCell(int index);
CellPoint CellWorldPoint(const GridCell& cell);

// The cell's corner and centre in position units.
BattlePoint CellCornerPosition(const GridCell& cell);
BattlePoint CellCentrePosition(const GridCell& cell);

// Shared battle helpers over positions and cells.
int32_t VectorLength(BattlePoint vector);
GridCell* GetGridCellAtPosition(BattlePoint position, BattleGrid& grid);
BattlePoint GridIndexToPosition(CellPoint gridIndex);
int MaxInt(int a, int b);
int MinInt(int a, int b);
