/*
 * Converts between positions, world cells and grid indices, and finds the grid cell for a world
 * cell or a position. A lookup goes from position to world cell to clamped index, then into the
 * cells array at x * 128 + y. Because of the clamping, a point off the field yields the nearest
 * edge cell rather than a failure.
 */
#include "battle/sim/map/battle_coords.h"

#include <cstdlib>

#include "battle/sim/map/battle_grid.h"
#include "world/random.h"

CellPoint PosToWorldCell(BattlePoint position)
{
    // For example x = 3,276,800 gives 3,200 battle units and so cell 64, the first of the field.
    return {(position.x >> 10) / kBattleUnitsPerCell, (position.y >> 10) / kBattleUnitsPerCell};
}

int ClampGridIndex(int c)
{
    if (c < kFieldFirstWorldCell) {
        c = kFieldFirstWorldCell;
    } else if (c > kFieldLastWorldCell) {
        c = kFieldLastWorldCell;
    }
    return c - kFieldFirstWorldCell;
}

CellPoint ClampGridPoint(CellPoint worldCell)
{
    return {ClampGridIndex(worldCell.x), ClampGridIndex(worldCell.y)};
}

GridCell* GetGridCell(CellPoint worldCell)
{
    BattleGrid* grid = GetBattleGrid();
    // Null means only that no grid is installed; a cell off the field still gets an edge cell.
    if (grid == nullptr) {
        return nullptr;
    }
    const CellPoint index = ClampGridPoint(worldCell);
    return &grid->cells[index.x * kGridSize + index.y];
}

int GridIndexToWorldCell(int index)
{
    if (index < 0) {
        return kFieldFirstWorldCell;
    }
    if (index >= kGridSize - 1) {
        return kFieldLastWorldCell;
    }
    return index + kFieldFirstWorldCell;
}

CellPoint CellWorldPoint(const GridCell& cell)
{
    return {GridIndexToWorldCell(cell.x), GridIndexToWorldCell(cell.y)};
}

BattlePoint CellCornerPosition(const GridCell& cell)
{
    return {(cell.x + kFieldFirstWorldCell) * kPositionUnitsPerCell,
            (cell.y + kFieldFirstWorldCell) * kPositionUnitsPerCell};
}

BattlePoint CellCentrePosition(const GridCell& cell)
{
    return {((cell.x + kFieldFirstWorldCell) * kBattleUnitsPerCell + 25) * 1024,
            ((cell.y + kFieldFirstWorldCell) * kBattleUnitsPerCell + 25) * 1024};
}

int32_t VectorLength(BattlePoint vector)
{
    // Halved until both fit, so the sum of squares stays in 32 bits.
    int32_t x = vector.x < 0 ? -vector.x : vector.x;
    int32_t y = vector.y < 0 ? -vector.y : vector.y;
    if (vector.x == INT32_MIN) {
        x = INT32_MAX;
    }
    if (vector.y == INT32_MIN) {
        y = INT32_MAX;
    }
    int shift = 0;
    while (x > 32'766 || y > 32'766) {
        x >>= 1;
        y >>= 1;
        ++shift;
    }
    // A vector of (100,000, 0) is halved twice to 25,000 and its root shifted back by 2. The bits
    // dropped by halving are lost, so large lengths are approximate.
    return IntSqrt(x * x + y * y) << shift;
}

GridCell* GetGridCellAtPosition(BattlePoint position, BattleGrid& grid)
{
    const CellPoint index = ClampGridPoint(PosToWorldCell(position));
    return &grid.cells[index.x * kGridSize + index.y];
}

BattlePoint GridIndexToPosition(CellPoint gridIndex)
{
    // 3225 is 64 * 50 + 25: the same point as CellCentrePosition, with no clamping of the index.
    return {(gridIndex.x * kBattleUnitsPerCell + 3225) * 1024, (gridIndex.y * kBattleUnitsPerCell + 3225) * 1024};
}

int MaxInt(int a, int b)
{
    return a > b ? a : b;
}

int MinInt(int a, int b)
{
    return a < b ? a : b;
}
