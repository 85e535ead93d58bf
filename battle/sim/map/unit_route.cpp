/*
 * Finds walking routes over the battle grid and keeps them as a list of cells plus a list of legs.
 * FindRouteVia clears the route and then adds legs from waypoint to waypoint, either by the
 * cost-guided search in FindRoute or by walking a straight line first and searching only around
 * what blocks it. The searches keep their working state in the grid cells themselves and in one
 * shared heap, so one search has to end before the next begins. Finished routes can be remembered
 * by reference in small rings, from which a later search between the same two cells copies its
 * result.
 */
#include "battle/sim/map/unit_route.h"

#include <cstdint>

#include "battle/sim/map/battle_grid.h"
#include "battle/sim/map/grid_unit.h"
#include "battle/sim/map/line_walk.h"

namespace {

// clang-format off
constexpr CellPoint kNeighbours[8] = {
    {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1},
};
// clang-format on

GridCell& CellAt(BattleGrid& grid, CellPoint index)
{
    // There is no bounds check here, so callers pass an index that is already clamped or tested.
    // Cells with the same x lie next to each other.
    return grid.cells[index.x * kGridSize + index.y];
}

CellPoint GridIndexOf(BattlePoint position)
{
    return ClampGridPoint(PosToWorldCell(position));
}

bool OnField(CellPoint worldCell)
{
    return worldCell.x >= kFieldFirstWorldCell && worldCell.x <= kFieldLastWorldCell &&
           worldCell.y >= kFieldFirstWorldCell && worldCell.y <= kFieldLastWorldCell;
}

// Costs saturate rather than wrap: a long costly route must not look cheap.
uint32_t AddCost(uint32_t a, uint32_t b)
{
    return a > UINT32_MAX - b ? UINT32_MAX : a + b;
}

// The search's open cells, smallest cost so far + estimate first and, among equals, the cell
// opened last: the order a scan of a front-pushed open list from its front gives, found in
// logarithmic time. A cell is opened at most once per search, so the grid's cell count bounds it.
class OpenCells {
public:
    void Clear()
    {
        m_count = 0;
        m_opened = 0;
    }
    bool Empty() const { return m_count == 0; }
    // Sifts up in a binary heap: larger parents move down into the gap until the new entry fits.
    // The array has no overflow test and relies on the open and closed flags to keep a cell from
    // being pushed twice.
    void Push(GridCell* cell, uint32_t score)
    {
        int i = m_count++;
        const Entry e{score, m_opened++, cell};
        while (i > 0 && Before(e, m_entries[(i - 1) / 2])) {
            m_entries[i] = m_entries[(i - 1) / 2];
            i = (i - 1) / 2;
        }
        m_entries[i] = e;
    }
    // Must not be called on an empty heap. The final entry is taken out and sifted down from the
    // root to fill the gap left by the best one.
    GridCell* Pop()
    {
        GridCell* best = m_entries[0].cell;
        const Entry last = m_entries[--m_count];
        int i = 0;
        for (;;) {
            int child = 2 * i + 1;
            if (child >= m_count) {
                break;
            }
            if (child + 1 < m_count && Before(m_entries[child + 1], m_entries[child])) {
                ++child;
            }
            if (!Before(m_entries[child], last)) {
                break;
            }
            m_entries[i] = m_entries[child];
            i = child;
        }
        if (m_count > 0) {
            m_entries[i] = last;
        }
        return best;
    }

private:
    struct Entry {
        uint32_t score;
        uint32_t opened;
        GridCell* cell;
    };
    static bool Before(const Entry& a, const Entry& b)
    {
        // With two entries of score 500, opened as numbers 3 and 7, number 7 comes out first.
        return a.score < b.score || (a.score == b.score && a.opened > b.opened);
    }
    Entry m_entries[kGridCellCount];
    int m_count = 0;
    uint32_t m_opened = 0;
};

OpenCells s_open;

PathNode* LastCellNode(const UnitRoute& route)
{
    // In an empty list last points at the header, which holds no cell, so that case is reported as
    // null.
    return route.cells.last == &route.cells.head ? nullptr : route.cells.last;
}

// Appends leg k + 1: 0 when the route already holds all its legs.
int AddLeg(UnitRoute& route, GridCell* goalCell, BattlePoint target, BattlePoint goal)
{
    const int leg = route.legs.count;
    if (leg >= kRouteLegCapacity) {
        return 0;
    }
    PushPathBack(route.legs, goalCell, goal);
    if (route.legs.count != leg + 1) {
        return 0; // the pool ran out
    }
    route.legs.last->position = target;
    // The leg's end is whatever cell node is last now, so the leg's cells have to be appended
    // before AddLeg is called.
    route.legEnds[leg] = LastCellNode(route);
    route.legTargets[leg] = target;
    return 1;
}

} // namespace

void ClearUnitRoute(UnitRoute& route)
{
    ClearPathList(route.cells);
    ClearPathList(route.legs);
    for (int i = 0; i < kRouteLegCapacity; ++i) {
        // These pointers and current refer to nodes just given back to the pool, which may soon
        // serve another list.
        route.legEnds[i] = nullptr;
        route.legTargets[i] = BattlePoint{};
    }
    route.current = nullptr;
    route.moveWord = 0;
    route.endPoint = BattlePoint{};
    route.aim = BattlePoint{};
    route.options = 0;
}

BattlePoint ScaleVectorTo(BattlePoint vector, int32_t length)
{
    const int32_t n = VectorLength(vector);
    if (n == 0) {
        return {0, 0};
    }
    // The product is taken in 64 bits because a position times a length can exceed 32. A vector
    // {3, 4} of length 5 scaled to 10 gives {6, 8}; other results are cut towards zero.
    return {int32_t(int64_t(vector.x) * length / n), int32_t(int64_t(vector.y) * length / n)};
}

namespace {

// Neighbouring centres lie a fixed step apart, so a step's length is one of two values (or the
// length of any other pair, which the search never asks for).
uint32_t CentreDistance(const GridCell& from, const GridCell& to)
{
    static const uint32_t kStraight = uint32_t(VectorLength({kBattleUnitsPerCell * 1024, 0}));
    static const uint32_t kDiagonal = uint32_t(VectorLength({kBattleUnitsPerCell * 1024, kBattleUnitsPerCell * 1024}));
    const int32_t dx = to.x - from.x;
    const int32_t dy = to.y - from.y;
    if (dx >= -1 && dx <= 1 && dy >= -1 && dy <= 1) {
        return dx == 0 && dy == 0 ? 0 : (dx == 0 || dy == 0 ? kStraight : kDiagonal);
    }
    const BattlePoint a = CellCentrePosition(from);
    const BattlePoint b = CellCentrePosition(to);
    return uint32_t(VectorLength({b.x - a.x, b.y - a.y}));
}

// A cell's search fields as a fresh search finds them: cleared the first time this search
// reaches the cell.
GridCell& Touch(GridCell& cell, uint32_t generation)
{
    // The mark spares a reset of the whole grid before each search. Search fields and the open and
    // closed flags are stale until this has run for the cell; the other flags describe the cell
    // itself and are kept.
    if (cell.searchMark != generation) {
        cell.searchMark = generation;
        cell.flags &= ~uint32_t(kCellOpen | kCellClosed);
        cell.stepCost = 0;
        cell.costSoFar = 0;
        cell.estimate = 0;
        cell.next = nullptr;
        cell.parent = nullptr;
    }
    return cell;
}

} // namespace

uint32_t StepCost(const GridCell& from, const GridCell& to, const IBtlGridUnit* unit, uint32_t options)
{
    const uint32_t length = CentreDistance(from, to);
    // The costly test comes first and wins over the slow one: a step of length 1000 costs 1000
    // normally, 8000 into a slow cell and 256000 into a costly one.
    if (IsCostlyCell(unit, to, options)) {
        return length * 256;
    }
    if (IsSlowCell(unit, to, options)) {
        return length * 8;
    }
    return length;
}

int RestoreRouteFromRing(UnitRoute* const* ring, int entries, UnitRoute& route, const GridCell* startCell,
                         const GridCell* goalCell)
{
    for (int i = 0; i < entries; ++i) {
        const UnitRoute* entry = ring[i];
        // A reference, not a copy: trusted only while it still runs between the two cells.
        if (entry == nullptr || entry == &route || entry->current == nullptr) {
            continue;
        }
        const PathNode* first = FirstPathNode(entry->cells);
        const PathNode* last = LastCellNode(*entry);
        if (first == nullptr || last == nullptr || first->cell != startCell || last->cell != goalCell) {
            continue;
        }
        // The lists are copied node by node, so the restored route owns its nodes and survives
        // changes to the entry. They are appended, not replaced.
        AppendPathList(route.cells, entry->cells);
        AppendPathList(route.legs, entry->legs);
        route.current = FirstPathNode(route.cells);
        for (int k = 0; k < kRouteLegCapacity; ++k) {
            route.legTargets[k] = entry->legTargets[k];
        }
        route.legEnds[0] = route.current;
        route.endPoint = CellCentrePosition(*goalCell);
        return 1;
    }
    return 0;
}

int FindCachedRoute(int group, BattleGrid& grid, UnitRoute& route, const GridCell* startCell, const GridCell* goalCell)
{
    if (group < 0 || group >= kRouteCacheGroups) {
        return 0;
    }
    return RestoreRouteFromRing(grid.routeCache[group], kRouteCacheEntries, route, startCell, goalCell);
}

void StoreCachedRoute(int group, BattleGrid& grid, UnitRoute& route)
{
    if (group < 0 || group >= kRouteCacheGroups) {
        return;
    }
    int32_t& cursor = grid.routeCacheCursors[group];
    // The mask equals a modulo only while kRouteCacheEntries is a power of two. The ring holds a
    // pointer, and a full ring loses its oldest entry.
    grid.routeCache[group][cursor & (kRouteCacheEntries - 1)] = &route;
    cursor = (cursor + 1) % kRouteCacheEntries;
}

void ForgetCachedRoute(BattleGrid& grid, const UnitRoute& route)
{
    for (auto& group : grid.routeCache) {
        for (UnitRoute*& entry : group) {
            // No early exit, because the same route can have been stored several times and in
            // several groups.
            if (entry == &route) {
                entry = nullptr;
            }
        }
    }
}

// Appends one leg to the route and returns 1, or returns 0 when the goal cannot be used or
// reached. The goal is a passable point near the target, so it may differ from the target itself.
// The append flag matters just for a refused start or goal: zero clears the route then, nonzero
// keeps the earlier legs.
int FindRoute(BattlePoint start, BattleGrid& grid, UnitRoute& route, BattlePoint target, const IBtlGridUnit* unit,
              uint32_t options, int append, int cacheGroup)
{
    BattlePoint goal{};
    FindPassableNearTarget(grid, goal, target, start, unit, options & ~uint32_t(kRouteSlowBlocks));
    const CellPoint startWorld = PosToWorldCell(start);
    const CellPoint goalWorld = PosToWorldCell(goal);
    // Already in the goal cell: this counts as success, but no cell and no leg is added, so
    // callers must cope with a route that is still empty.
    if (startWorld == goalWorld) {
        return 1;
    }
    GridCell& startCell = CellAt(grid, ClampGridPoint(startWorld));
    GridCell& goalCell = CellAt(grid, ClampGridPoint(goalWorld));
    // The field test uses the unclamped cells, since a point far outside would otherwise pass as
    // the edge cell it was clamped to.
    if (IsCellBlocked(unit, goalCell, options & ~uint32_t(kRouteHeightTest), 0) || !OnField(startWorld) ||
        !OnField(goalWorld) || route.legs.count >= kRouteLegCapacity) {
        if (!append) {
            ClearUnitRoute(route);
        }
        return 0;
    }
    // A cacheGroup of -1 skips both the lookup here and the storing at the end. The grid's ring is
    // asked before the unit's own.
    if (cacheGroup != -1) {
        if (FindCachedRoute(cacheGroup, grid, route, &startCell, &goalCell)) {
            return 1;
        }
        if (unit != nullptr &&
            const_cast<IBtlGridUnit*>(unit)->FindOwnCachedRoute(cacheGroup, route, &startCell, &goalCell)) {
            return 1;
        }
    }

    // Generation 0 is not used by a search, so a mark of 0 means unreached. After 4294967295 the
    // counter wraps, the marks are zeroed and numbering resumes at 1.
    if (++grid.searchGeneration == 0) {
        // Wrapped: no cell may carry a mark that a later search would take as its own.
        for (GridCell& cell : grid.cells) {
            cell.searchMark = 0;
        }
        grid.searchGeneration = 1;
    }
    const uint32_t generation = grid.searchGeneration;
    OpenCells& open = s_open;
    open.Clear();
    Touch(startCell, generation);
    open.Push(&startCell, 0);
    startCell.flags |= kCellOpen;
    const uint32_t testOptions = options | kRouteHeightTest;

    GridCell* found = nullptr;
    while (!open.Empty()) {
        GridCell* best = open.Pop();
        best->flags &= ~uint32_t(kCellOpen);
        // The goal is accepted when it is taken from the heap, not when it is first opened, so
        // cells with a better score are expanded before it.
        if (best == &goalCell) {
            found = best;
            break;
        }
        best->flags |= kCellClosed;
        const int level = best->level;

        GridCell* neighbours[8] = {};
        bool blocked[8] = {};
        bool anyBlocked = false;
        // All eight neighbours are tested before any is opened, because one blocked neighbour bars
        // every diagonal step from this cell. Places outside the grid stay null and do not count
        // as blocked.
        for (int i = 0; i < 8; ++i) {
            const CellPoint n = {best->x + kNeighbours[i].x, best->y + kNeighbours[i].y};
            if (n.x < 0 || n.x >= kGridSize || n.y < 0 || n.y >= kGridSize) {
                continue;
            }
            neighbours[i] = &CellAt(grid, n);
            blocked[i] = IsCellBlocked(unit, *neighbours[i], testOptions, level) != 0;
            anyBlocked = anyBlocked || blocked[i];
        }
        const bool orthogonalOnly = anyBlocked || (options & kRouteOrthogonal) != 0 || (best->flags & kCellRaised) != 0;
        for (int i = 0; i < 8; ++i) {
            GridCell* n = neighbours[i];
            if (n == nullptr || (orthogonalOnly && (i & 1) != 0)) {
                continue;
            }
            if (blocked[i]) {
                continue;
            }
            // A ramp's foot can be entered only from a cell flagged as beside it, and its head
            // only from a foot cell, so a route cannot step onto a ramp from elsewhere.
            if ((n->flags & kCellRampFoot) != 0 && (best->flags & kCellBesideRampFoot) == 0) {
                continue;
            }
            if ((n->flags & kCellRampHead) != 0 && (best->flags & kCellRampFoot) == 0) {
                continue;
            }
            // A cell keeps the parent and cost it got when first opened; a cheaper way found later
            // is ignored. This is also what bounds the heap to one entry per cell.
            if ((Touch(*n, generation).flags & (kCellOpen | kCellClosed)) != 0) {
                continue;
            }
            const uint32_t step = StepCost(*best, *n, unit, options);
            const BattlePoint centre = CellCentrePosition(*n);
            // Only the stored step is capped to the signed range; the running cost below uses the
            // full value.
            n->stepCost = int32_t(step > INT32_MAX ? INT32_MAX : step);
            n->estimate = uint32_t(VectorLength({centre.x - goal.x, centre.y - goal.y}));
            n->costSoFar = AddCost(best->costSoFar, step);
            n->parent = best;
            n->flags |= kCellOpen;
            open.Push(n, AddCost(n->costSoFar, n->estimate));
        }
    }
    if (found == nullptr) {
        return 0;
    }

    PathList path;
    // Parents lead from the goal back to the start, and pushing each at the front restores walking
    // order: goal C with parents B and A becomes A, B, C. The start cell is included, so a leg
    // that begins in the route's last cell repeats that cell.
    for (GridCell* cell = found; cell != nullptr; cell = cell == &startCell ? nullptr : cell->parent) {
        PushPathFront(path, cell, goal);
    }
    AppendPathList(route.cells, path);
    // The local list would keep its nodes for good without this. Until here both copies exist, so
    // a path of 30 cells needs 60 free nodes.
    ClearPathList(path);
    AddLeg(route, &goalCell, target, goal);
    // Points at the first cell of the whole route, even when this call added a later leg.
    route.current = FirstPathNode(route.cells);
    route.endPoint = goal;
    if (cacheGroup != -1) {
        StoreCachedRoute(cacheGroup, grid, route);
        if (unit != nullptr) {
            const_cast<IBtlGridUnit*>(unit)->StoreOwnCachedRoute(cacheGroup, route);
        }
    }
    return 1;
}

int FindRouteStraightFirst(BattleGrid& grid, UnitRoute& route, BattlePoint start, BattlePoint& target,
                           const IBtlGridUnit* unit, uint32_t options, int append)
{
    (void)append; // the straight part always appends; the fall-back searches append too
    const CellPoint s = GridIndexOf(start);
    CellPoint t = GridIndexOf(target);
    CellPoint d = {t.x - s.x, t.y - s.y};
    int n = VectorLength({d.x, d.y});
    if (n == 0 || route.legs.count >= kRouteLegCapacity) {
        return 0;
    }
    BattlePoint goal = target;
    if ((options & kRouteWidenTarget) != 0 && unit != nullptr) {
        // Aims beyond the target, in the direction of approach, by up to four times 10240. The
        // farther goal is used only if the line from the target to it meets nothing.
        const int reach = MinInt(unit->GetGridReach(), 4);
        const BattlePoint step = ScaleVectorTo({d.x, d.y}, reach * 10'240);
        const BattlePoint candidate = {target.x + step.x, target.y + step.y};
        BattlePoint out{};
        if (!WalkLine(target, grid, candidate, out, unit, options | kRouteHeightTest)) {
            goal = candidate;
            t = GridIndexOf(goal);
            d = {t.x - s.x, t.y - s.y};
            n = VectorLength({d.x, d.y});
        }
    }
    GridCell* kept = &CellAt(grid, s);
    PathList path;
    PushPathBack(path, kept, goal);
    // Taking at least two samples per cell of distance keeps the line from skipping cells. With d
    // = {4, 0} and n = 4 the eight samples give x offsets 0, 1, 1, 2, 2, 3, 3, 4, and repeats of
    // the kept cell are passed over.
    const int steps = n * ((kept->flags & kCellCheckZone) != 0 ? 3 : 2);
    bool obstacle = false;
    for (int i = 1; i <= steps && !obstacle; ++i) {
        GridCell& cell = CellAt(grid, {s.x + d.x * i / steps, s.y + d.y * i / steps});
        if (&cell == kept) {
            continue;
        }
        // Applies the search's ramp rules, with the last accepted cell as the one stepped from;
        // its level is also the base of the height test.
        if (((cell.flags & kCellRampFoot) != 0 && (kept->flags & kCellBesideRampFoot) == 0) ||
            ((cell.flags & kCellRampHead) != 0 && (kept->flags & kCellRampFoot) == 0) ||
            IsCellBlocked(unit, cell, options | kRouteHeightTest, kept->level)) {
            obstacle = true;
            break;
        }
        PushPathBack(path, &cell, goal);
        kept = &cell;
    }
    // The cells walked before an obstacle stay in the route, and the searches below continue from
    // the last of them.
    AppendPathList(route.cells, path);
    ClearPathList(path);
    if (!obstacle) {
        PathNode* last = route.cells.last;
        if (!AddLeg(route, last != &route.cells.head ? last->cell : kept, goal, goal)) {
            return 0;
        }
        route.endPoint = goal;
        // Hands the possibly widened goal back to the caller through the reference.
        target = goal;
        return 1;
    }
    const PathNode* last = route.cells.last;
    const BattlePoint lastCentre = CellCentrePosition(last != &route.cells.head ? *last->cell : *kept);
    BattlePoint met{};
    // Walks back from the target towards the last good cell to find where the obstacle ends on the
    // far side. If that cell is passable, one leg leads there and a second goes on to the target,
    // so a single call can use up two legs.
    if (WalkLine(target, grid, lastCentre, met, unit, options | kRouteHeightTest)) {
        const GridCell& metCell = CellAt(grid, GridIndexOf(met));
        if ((metCell.flags & kCellImpassable) == 0) {
            if (!FindRoute(lastCentre, grid, route, met, unit, options, 1, -1)) {
                return 0;
            }
        }
    }
    // Read again because the search above may have appended cells. The last search heads for the
    // original target, not the widened goal.
    const PathNode* tail = route.cells.last;
    const BattlePoint from = CellCentrePosition(tail != &route.cells.head ? *tail->cell : *kept);
    return FindRoute(from, grid, route, target, unit, options, 1, -1);
}

int FindRouteVia(BattlePoint start, UnitRoute& route, BattlePoint target, const IBtlGridUnit* unit, uint32_t options,
                 const PathList* waypoints)
{
    BattleGrid* grid = GetBattleGrid();
    ClearUnitRoute(route);
    if (grid == nullptr) {
        return 0;
    }
    // Each waypoint and the target take one leg.
    if (waypoints != nullptr && waypoints->count >= kRouteLegCapacity) {
        return 0;
    }
    BattlePoint current = start;
    const bool straight = (options & kRouteStraightFirst) != 0;
    if (waypoints != nullptr) {
        const PathNode* node = FirstPathNode(*waypoints);
        for (int i = 0; node != nullptr && i < waypoints->count; ++i, node = node->next) {
            // A copy, since the straight walk may write to its target and the caller's waypoint
            // list must not change.
            BattlePoint waypoint = node->position;
            const int ok = straight ? FindRouteStraightFirst(*grid, route, current, waypoint, unit, options, 1)
                                    : FindRoute(current, *grid, route, waypoint, unit, options, 1, -1);
            if (!ok) {
                return 0;
            }
            // The next leg starts at the centre of the cell really reached, which can differ from
            // the waypoint. If the route is still empty, because the waypoint lies in the start
            // cell, the start is kept.
            if (route.cells.count > 0) {
                current = CellCentrePosition(*route.cells.last->cell);
            }
        }
    }
    BattlePoint goal = target;
    const int ok = straight ? FindRouteStraightFirst(*grid, route, current, goal, unit, options | kRouteWidenTarget, 0)
                            : FindRoute(current, *grid, route, goal, unit, options, 0, -1);
    // A failed call can leave the legs of earlier waypoints in the route, so the result has to be
    // checked before the route is used.
    if (!ok) {
        return 0;
    }
    // Stores the caller's options, without the widening flag added for the final leg. After a
    // failure the field stays 0 from the clearing above.
    route.options = options;
    return 1;
}
