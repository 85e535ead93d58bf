/*
 * Walks straight lines over the battle grid and answers movement, occupancy and line-of-fire
 * questions from the cells they cross. Positions become clamped cell indices, MakeWalk fixes how
 * many samples the line gets, and WalkStep turns a sample number into a cell, so a query is a loop
 * that reads flags, levels or occupancy. Movement queries hand IsCellBlocked the level of the cell
 * stepped from, so the direction of a walk matters. No state is kept here: the grid is passed in
 * or fetched, and functions that fetch it choose their own answer when it is null.
 */
#include "battle/sim/map/line_walk.h"

#include "battle/sim/map/battle_grid.h"
#include "battle/sim/map/battle_map_layers.h"
#include "battle/sim/map/grid_unit.h"

namespace {

struct LineWalk {
    CellPoint start;
    CellPoint delta;
    int steps = 0; // m; 0 for a single cell
};

CellPoint GridIndexOf(BattlePoint position)
{
    return ClampGridPoint(PosToWorldCell(position));
}

GridCell& CellAt(BattleGrid& grid, CellPoint index)
{
    // Cells lie x-major and the index is not checked, so callers must pass coordinates inside the
    // grid. Samples between two clamped ends stay inside by themselves.
    return grid.cells[index.x * kGridSize + index.y];
}

// m = 2n steps, or 3n when the check-zone end asks for the finer walk.
LineWalk MakeWalk(CellPoint from, CellPoint to, bool fine)
{
    LineWalk walk;
    walk.start = from;
    walk.delta = {to.x - from.x, to.y - from.y};
    const int n = VectorLength({walk.delta.x, walk.delta.y});
    walk.steps = n * (fine ? 3 : 2);
    return walk;
}

CellPoint WalkStep(const LineWalk& walk, int i)
{
    // Both ends share a cell; without this the division below would be by zero.
    if (walk.steps == 0) {
        return walk.start;
    }
    // Multiplying before dividing keeps the fraction, and the quotient truncates toward zero: with
    // delta (3, -4) and 10 steps, step 3 is (0, -1), step 5 is (1, -2) and step 10 lands exactly
    // on the end. Neighbouring steps can repeat a cell.
    return {walk.start.x + walk.delta.x * i / walk.steps, walk.start.y + walk.delta.y * i / walk.steps};
}

bool InCheckZone(const GridCell& cell)
{
    return (cell.flags & kCellCheckZone) != 0;
}

} // namespace

// Returns 1 with the corner of the first blocked cell in out. Otherwise out is the exact target,
// even when the closing test reports it blocked, so callers need the return value too.
int WalkLine(BattlePoint from, BattleGrid& grid, BattlePoint to, BattlePoint& out, const IBtlGridUnit* unit,
             uint32_t options)
{
    const CellPoint s = GridIndexOf(from);
    const LineWalk walk = MakeWalk(s, GridIndexOf(to), InCheckZone(CellAt(grid, s)));
    int level = CellAt(grid, s).level;
    for (int i = 1; i <= walk.steps; ++i) {
        const GridCell& cell = CellAt(grid, WalkStep(walk, i));
        if (IsCellBlocked(unit, cell, options, level)) {
            out = CellCornerPosition(cell);
            return 1;
        }
        level = cell.level;
    }
    out = to;
    // By now level is the target cell's own. For a walk of no steps this is the only test made.
    return IsCellBlocked(unit, CellAt(grid, GridIndexOf(to)), options, level);
}

// Keeps the target when it is passable on its own level, else backs away toward start and takes
// the corner of the first cell that is not blocked.
void FindPassableNearTarget(BattleGrid& grid, BattlePoint& out, BattlePoint target, BattlePoint start,
                            const IBtlGridUnit* unit, uint32_t options)
{
    const CellPoint t = GridIndexOf(target);
    const GridCell& targetCell = CellAt(grid, t);
    if (!IsCellBlocked(unit, targetCell, options, targetCell.level)) {
        out = target;
        return;
    }
    const LineWalk walk = MakeWalk(t, GridIndexOf(start), InCheckZone(targetCell));
    int level = targetCell.level;
    for (int i = 1; i <= walk.steps; ++i) {
        const GridCell& cell = CellAt(grid, WalkStep(walk, i));
        if (!IsCellBlocked(unit, cell, options, level)) {
            out = CellCornerPosition(cell);
            return;
        }
        level = cell.level;
    }
    // Nothing on the line was passable; start is handed back although its cell was among those
    // refused, so callers must check the result.
    out = start;
}

// Walks from to back toward from and stops at the last cell before a blocked one. An open line
// gives from itself, and a block at the very first step gives to.
void ReachOnLine(BattlePoint& out, BattlePoint from, BattlePoint to, const IBtlGridUnit* unit)
{
    BattleGrid* grid = GetBattleGrid();
    if (grid == nullptr) {
        out = from;
        return;
    }
    const CellPoint t = GridIndexOf(to);
    const GridCell& startCell = CellAt(*grid, t);
    const LineWalk walk = MakeWalk(t, GridIndexOf(from), InCheckZone(startCell));
    int level = startCell.level;
    const GridCell* lastPassable = nullptr;
    for (int i = 1; i <= walk.steps; ++i) {
        const GridCell& cell = CellAt(*grid, WalkStep(walk, i));
        if (IsCellBlocked(unit, cell, 0x140, level)) {
            out = lastPassable != nullptr ? CellCornerPosition(*lastPassable) : to;
            return;
        }
        lastPassable = &cell;
        level = cell.level;
    }
    out = from;
}

// Tests only the destination cell against the level of the origin; cells between the two are not
// looked at, so this suits short steps.
int IsStepBlocked(BattlePoint from, BattlePoint to, const IBtlGridUnit* unit)
{
    BattleGrid* grid = GetBattleGrid();
    const CellPoint a = GridIndexOf(from);
    const CellPoint b = GridIndexOf(to);
    if (grid == nullptr || a == b) {
        return 0;
    }
    return IsCellBlocked(unit, CellAt(*grid, b), kRouteUnitMove, CellAt(*grid, a).level);
}

// Here worldCell is where the mover comes from and supplies the level, while position is the cell
// tested. Equality is checked on the unclamped cells.
int IsCellBlockedFrom(BattlePoint position, CellPoint worldCell, const IBtlGridUnit* unit, uint32_t options)
{
    BattleGrid* grid = GetBattleGrid();
    if (grid == nullptr || PosToWorldCell(position) == worldCell) {
        return 0;
    }
    return IsCellBlocked(unit, CellAt(*grid, GridIndexOf(position)), options,
                         CellAt(*grid, ClampGridPoint(worldCell)).level);
}

// Tries the target, then the line back toward the unit, then the eight neighbours, and reports
// (-1, -1) when all fail or there is no grid.
void FindStandCell(const IBtlGridUnit* unit, BattlePoint& out, BattlePoint target)
{
    BattleGrid* grid = GetBattleGrid();
    if (grid == nullptr) {
        out = {-1, -1};
        return;
    }
    const CellPoint t = GridIndexOf(target);
    const GridCell& targetCell = CellAt(*grid, t);
    if (!IsCellBlocked(unit, targetCell, 0x840, targetCell.level)) {
        out = target;
        return;
    }
    const BattlePoint from = unit != nullptr ? unit->GetGridPosition() : target;
    BattlePoint p{};
    FindPassableNearTarget(*grid, p, target, from, unit, 0x840);
    const GridCell& pCell = CellAt(*grid, GridIndexOf(p));
    // The line search may have fallen back to its start, so its result counts only on a cell not
    // flagged impassable and less than 100 battle units (102'400 / 1024) from the target.
    if ((pCell.flags & kCellImpassable) == 0 && VectorLength({p.x - target.x, p.y - target.y}) < 102'400) {
        out = p;
        return;
    }
    static constexpr CellPoint kAround[8] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
    for (const CellPoint& d : kAround) {
        const CellPoint n = {t.x + d.x, t.y + d.y};
        // CellAt does not check its index: a y of -1 would silently read a cell of the
        // neighbouring x column.
        if (n.x < 0 || n.x >= kGridSize || n.y < 0 || n.y >= kGridSize) {
            continue;
        }
        const GridCell& cell = CellAt(*grid, n);
        if (!IsCellBlocked(unit, cell, 0x840, targetCell.level)) {
            out = CellCentrePosition(cell);
            return;
        }
    }
    out = {-1, -1};
}

int CountOccupiedOnLine(BattlePoint from, BattlePoint to, int side, const IBtlGridUnit* unit)
{
    BattleGrid* grid = GetBattleGrid();
    if (grid == nullptr) {
        return 0;
    }
    // Side 0 selects the low 16 unit bits of the word, any other value the high 16.
    const uint32_t half = side == 0 ? 0x0000FFFFu : 0xFFFF0000u;
    // The unit's own bit is masked out so it never counts itself: index 18 gives 0x40000, in the
    // high half.
    const uint32_t self = unit != nullptr ? 1u << (unit->GetGridUnitIndex() & 31) : 0u;
    const LineWalk walk = MakeWalk(GridIndexOf(from), GridIndexOf(to), false);
    int count = 0;
    const GridCell* previous = nullptr;
    for (int i = 0; i <= walk.steps; ++i) {
        const GridCell& cell = CellAt(*grid, WalkStep(walk, i));
        // Successive samples often fall in the same cell, which must be counted once.
        if (&cell == previous) {
            continue;
        }
        previous = &cell;
        if ((cell.occupancy->words[1] & half & ~self) != 0) {
            ++count;
        }
    }
    return count;
}

void MarkOccupancyOnLine(BattlePoint from, BattlePoint to, int word, int unitIndex)
{
    BattleGrid* grid = GetBattleGrid();
    if (grid == nullptr) {
        return;
    }
    const LineWalk walk = MakeWalk(GridIndexOf(from), GridIndexOf(to), false);
    // The loop below begins at step 1 and would mark nothing on a line within one cell. On longer
    // lines a cell may be marked more than once.
    if (walk.steps == 0) {
        MarkCellOccupancy(CellAt(*grid, walk.start), word, unitIndex);
        return;
    }
    for (int i = 1; i <= walk.steps; ++i) {
        MarkCellOccupancy(CellAt(*grid, WalkStep(walk, i)), word, unitIndex);
    }
}

// Answers 1 when the grid or a unit's cell is unknown, or both share a cell. Otherwise check-zone
// cells on the line can forbid the meeting, and the levels must differ by at most one: 2 and 3
// meet, 2 and 4 do not.
int CanUnitsMeet(const IBtlGridUnit& a, const IBtlGridUnit& b)
{
    BattleGrid* grid = GetBattleGrid();
    const GridCell* ca = a.GetGridCellRef();
    const GridCell* cb = b.GetGridCellRef();
    if (grid == nullptr || ca == nullptr || cb == nullptr || ca == cb) {
        return 1;
    }
    const LineWalk walk = MakeWalk({ca->x, ca->y}, {cb->x, cb->y}, InCheckZone(*ca) || InCheckZone(*cb));
    if (walk.steps == 0) {
        return 1;
    }
    bool wallSeen = false;
    for (int i = 0; i <= walk.steps; ++i) {
        const GridCell& cell = CellAt(*grid, WalkStep(walk, i));
        if (!InCheckZone(cell)) {
            continue;
        }
        if ((cell.flags & (kCellBlocksLines | kCellClimb)) != 0) {
            return 0;
        }
        if ((cell.flags & kCellWall) != 0) {
            wallSeen = true;
        }
    }
    // A wall on the line parts the two only when neither stands on wall itself.
    if (wallSeen && (ca->flags & kCellWall) == 0 && (cb->flags & kCellWall) == 0) {
        return 0;
    }
    const int diff = ca->level - cb->level;
    return diff >= -1 && diff <= 1 ? 1 : 0;
}

// Only check-zone cells on the line can obstruct it. Callers must initialise out, which is written
// in one case alone, and both cells need a zone pointer since it is dereferenced.
int HasLineOfFire(BattleGrid& grid, const GridCell& fromCell, const GridCell& toCell, int32_t* out)
{
    if (&fromCell == &toCell) {
        return 1;
    }
    const LineWalk walk =
        MakeWalk({fromCell.x, fromCell.y}, {toCell.x, toCell.y}, InCheckZone(fromCell) || InCheckZone(toCell));
    if (walk.steps == 0) {
        return 1;
    }
    bool climbSeen = false;
    bool gateOrWallSeen = false;
    for (int i = 0; i <= walk.steps; ++i) {
        const GridCell& cell = CellAt(grid, WalkStep(walk, i));
        if (!InCheckZone(cell)) {
            continue;
        }
        if ((cell.flags & kCellBlocksLines) != 0) {
            return 0;
        }
        if ((cell.flags & kCellClimb) != 0) {
            climbSeen = true;
        }
        if ((cell.flags & (kCellGate | kCellWall)) != 0) {
            gateOrWallSeen = true;
        }
    }
    // Climb cells stop the line only when the from cell's terrain height is below the to cell's;
    // equal heights pass.
    if (climbSeen) {
        const CellPoint a = CellWorldPoint(fromCell);
        const CellPoint b = CellWorldPoint(toCell);
        if (GetTerrainHeight(a.x, a.y) < GetTerrainHeight(b.x, b.y)) {
            return 0;
        }
    }
    const bool fromWall = (fromCell.flags & kCellWall) != 0;
    const bool toWall = (toCell.flags & kCellWall) != 0;
    const bool fromGate = (fromCell.flags & kCellGate) != 0;
    const bool toGate = (toCell.flags & kCellGate) != 0;
    bool passes;
    // Within one zone a gate or wall on the way is overcome by either end standing on gate or
    // wall; between zones one end must be on wall.
    if (*fromCell.zone == *toCell.zone) {
        passes = !gateOrWallSeen || fromWall || toGate || toWall || fromGate;
    } else {
        passes = fromWall || toWall;
    }
    if (!passes) {
        return 0;
    }
    if (out != nullptr && !fromWall && toWall) {
        *out = kWallRangeBonus;
    }
    return 1;
}

int HasLineOfFireUnits(const IBtlGridUnit& a, const IBtlGridUnit& b, int32_t* out)
{
    BattleGrid* grid = GetBattleGrid();
    const GridCell* ca = a.GetGridCellRef();
    const GridCell* cb = b.GetGridCellRef();
    if (grid == nullptr || ca == nullptr || cb == nullptr) {
        return 0;
    }
    // The order is swapped: b is the from cell and a the to cell, so out gets the bonus when a is
    // on wall and b is not.
    return HasLineOfFire(*grid, *cb, *ca, out);
}

int HasLineOfFirePoints(BattlePoint a, BattlePoint b, int32_t* out)
{
    BattleGrid* grid = GetBattleGrid();
    if (grid == nullptr) {
        return 0;
    }
    return HasLineOfFire(*grid, CellAt(*grid, GridIndexOf(a)), CellAt(*grid, GridIndexOf(b)), out);
}

int IsOnWallAgainst(const IBtlGridUnit& a, const IBtlGridUnit& b)
{
    const GridCell* ca = a.GetGridCellRef();
    const GridCell* cb = b.GetGridCellRef();
    if (ca == nullptr || cb == nullptr) {
        return 0;
    }
    return (ca->flags & kCellWall) != 0 && (cb->flags & kCellWall) == 0 ? 1 : 0;
}
