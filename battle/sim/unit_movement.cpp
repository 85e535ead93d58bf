#include "battle/sim/unit_movement.h"

#include <climits>
#include <cstddef>

#include "battle/sim/battle_field.h"
#include "battle/sim/battle_guidance.h"
#include "battle/sim/battle_sound.h"
#include "battle/sim/battle_state.h"
#include "battle/sim/map/battle_grid.h"
#include "battle/sim/map/line_walk.h"
#include "battle/sim/map/map_objects.h"
#include "battle/sim/map/obj_manager.h"
#include "battle/sim/map/path_list.h"
#include "battle/sim/map/unit_route.h"
#include "battle/sim/tactic_effects.h"
#include "battle/sim/unit_figures.h"
#include "battle/sim/unit_formation.h"

namespace {

constexpr int kBracketBounds[kTroopBrackets] = {26000, 22000, 18000, 14000, 10000, 7500, 5000, 2500, 1, 0};

// clang-format off
struct TerrainRow {
    int kind;
    int factors[10];
};
constexpr TerrainRow kTerrainRows[] = {
    {6,  {10, 5, 5, 5, 5, 10, 5, 5, 5, 5}},
    {7,  {5, 5, 8, 5, 5, 10, 10, 12, 10, 10}},
    {21, {7, 5, 7, 5, 5, 7, 5, 7, 5, 5}},
    {22, {7, 5, 7, 5, 5, 7, 5, 7, 5, 5}},
    {23, {10, 5, 5, 5, 5, 10, 5, 5, 5, 5}},
    {24, {5, 5, 8, 5, 5, 10, 10, 12, 10, 10}},
};
// clang-format on

constexpr uint32_t kCellNarrow = 0x20;
constexpr uint32_t kCellWallOrGate = 0x20300;
constexpr int kLastLegIndex = 10;
constexpr int32_t kLookAheadMin = 102'400;
constexpr int kPlanShutCamp = 19;
constexpr uint32_t kRouteAxisOptions = kRouteGateTest;
constexpr uint32_t kRouteStraightTest = kRouteGateTest | kRouteHeightTest;
constexpr uint32_t kRoutePushOptions = kRouteGateTest | kRouteHeightTest;
constexpr uint32_t kRouteSideStepOptions = kRouteGateTest | kRouteEnemyHereBlocks | kRouteHeightTest;

BattlePoint StepToward(BattlePoint from, BattlePoint to, int32_t step)
{
    const BattlePoint v = to - from;
    const int32_t L = VectorLength(v);
    if (L >= step && L > 0) {
        BattlePoint d;
        ScaleVector(&d, v, step, L);
        return from + d;
    }
    return to;
}

constexpr uint32_t kSoldierObstacleCells = kCellGroup10000 | kCellWall | kCellCostly;
constexpr int32_t kSoldierProbeLength = 51'200;
constexpr int32_t kSoldierCatchUpSpeed = 15'360;

bool IsLineFree(BattleGrid& grid, const CUnitFormation& u, BattlePoint from, BattlePoint to)
{
    BattlePoint out;
    return WalkLine(from, grid, to, out, &u, kRouteUnitMove) == 0;
}

void LeaveSoldierRoute(CUnitSoldier& s)
{
    s.flags &= ~uint32_t(kSoldierOnRoute);
    ClearUnitRoute(s.route);
}

// Near an obstacle a soldier whose straight way to its slot is blocked searches its own route
// to the unit's position (the cached searches of its side and unit answer most of these).
void SearchSoldierRoute(BattleGrid& grid, CUnitFormation& u, CUnitSoldier& s, const GridCell& cell)
{
    if ((cell.flags & kCellCheckZone) == 0) {
        return;
    }
    bool probeBlocked = false;
    const BattlePoint toGoal = s.goal - s.position;
    if (toGoal != BattlePoint{0, 0}) {
        BattlePoint probe;
        SetVectorLength(toGoal, &probe, kSoldierProbeLength);
        probeBlocked = IsCellBlockedFrom(s.position + probe, PosToWorldCell(s.position), &u, kRouteUnitMove) != 0;
    }
    if (((cell.flags & kSoldierObstacleCells) == 0 && !probeBlocked) || IsLineFree(grid, u, s.position, s.goal)) {
        return;
    }
    ClearUnitRoute(s.route);
    const int group = (s.flags & kSoldierRouteGroup1) != 0 ? 1 : 0;
    if (FindRoute(s.position, grid, s.route, u.position, &u, kRouteSoldierMove, 0, group) == 0 ||
        s.route.cells.count == 0) {
        ClearUnitRoute(s.route); // nothing found: it steers straight
        return;
    }
    s.flags |= kSoldierOnRoute;
    s.route.current = FirstPathNode(s.route.cells);
}

bool IsNearCell(const GridCell& a, const GridCell& b)
{
    const int dx = a.x - b.x;
    const int dy = a.y - b.y;
    return dx * dx + dy * dy <= 4;
}

// Where the soldier steers this tick: its slot, or the next cell of its own route.
BattlePoint SoldierStepTarget(CUnitFormation& u, CUnitSoldier& s)
{
    BattleGrid* grid = GetBattleGrid();
    const GridCell* cell = GetGridCell(PosToWorldCell(s.position));
    if (grid == nullptr || cell == nullptr) {
        return s.goal;
    }
    if ((s.flags & kSoldierOnRoute) != 0 && IsLineFree(*grid, u, s.position, s.goal)) {
        LeaveSoldierRoute(s);
    }
    if ((s.flags & kSoldierOnRoute) == 0) {
        SearchSoldierRoute(*grid, u, s, *cell);
    }
    if ((s.flags & kSoldierOnRoute) == 0 || s.route.current == nullptr) {
        s.flags &= ~uint32_t(kSoldierOnRoute);
        return s.goal;
    }
    UnitRoute& route = s.route;
    for (PathNode* n = FirstPathNode(route.cells); n != nullptr; n = n->next) {
        if (n->cell == cell) {
            route.current = n;
            break;
        }
    }
    const bool nearObstacle = (route.current->cell->flags & kCellCheckZone) != 0;
    for (int moved = 0; route.current->next != nullptr && (!nearObstacle || moved < 1); ++moved) {
        const PathNode* next = route.current->next;
        if (!IsNearCell(*next->cell, *cell) ||
            (!nearObstacle && !IsLineFree(*grid, u, s.position, CellCentrePosition(*next->cell)))) {
            break;
        }
        route.current = route.current->next;
    }
    const BattlePoint target = CellCentrePosition(*route.current->cell);
    if (route.current->next == nullptr && route.current->cell == cell) {
        LeaveSoldierRoute(s);
    }
    return target;
}

// Beside an obstacle a soldier's step is tried axis by axis: a blocked axis keeps its coordinate,
// and a blocked combined step keeps him where he was.
// A blocked axis also ends a lunge.
BattlePoint StepSoldierByAxes(const CUnitFormation& u, CUnitSoldier& s, BattlePoint from, BattlePoint next)
{
    const CellPoint here = PosToWorldCell(from);
    const GridCell* cell = GetGridCell(here);
    if (cell == nullptr || (cell->flags & kCellCheckZone) == 0) {
        return next;
    }
    BattlePoint p = next;
    bool blocked = false;
    if (IsCellBlockedFrom({next.x, from.y}, here, &u, kRouteUnitMove) != 0) {
        p.x = from.x;
        blocked = true;
    }
    if (IsCellBlockedFrom({from.x, next.y}, here, &u, kRouteUnitMove) != 0) {
        p.y = from.y;
        blocked = true;
    }
    if (IsCellBlockedFrom(p, here, &u, kRouteUnitMove) != 0) {
        p = from;
        blocked = true;
    }
    if (blocked) {
        s.flags &= ~uint32_t(kSoldierPushed);
    }
    return p;
}

constexpr int32_t kSoldierStrayLimit = 500 * 1024;
constexpr int32_t kSoldierFarDistance = 102'400;

// Soldiers steer to their slots, round obstacles by their own routes: the velocity follows the
// steering, so they trail their slots on the march and close up at a crawl once near.
void WalkSoldiers(CUnitFormation& u, int32_t step, bool unlimited)
{
    for (PooledNode* n = u.activeSoldiers.First(); n != nullptr; n = n->next) {
        CUnitSoldier& s = *static_cast<CUnitSoldier*>(n->object);
        s.flags &= ~uint32_t(kSoldierFar);
        s.previousPosition = s.position;
        s.goal = GetRowSlotGoal(u, s.column, s.row);
        const bool lunging = (s.flags & kSoldierPushed) != 0;
        const BattlePoint target = lunging ? s.lungeTarget : s.goal;
        if (s.position == target) {
            s.flags &= ~uint32_t(kSoldierPushed);
            s.stepTarget = target;
            continue;
        }
        if (VectorLength(s.position - u.position) > kSoldierStrayLimit) {
            // Left far behind (a blocked way, a long jump of the unit): back to the formation.
            s.position = s.previousPosition = u.position;
            s.flags = (s.flags | kSoldierJumped) & ~uint32_t(kSoldierPushed);
            LeaveSoldierRoute(s);
            continue;
        }
        // A lunge dashes straight: its target was cut short at the first blocked cell.
        s.stepTarget = lunging ? target : SoldierStepTarget(u, s);
        if (VectorLength(s.stepTarget - s.position) > kSoldierFarDistance) {
            s.flags |= kSoldierFar;
        }
        const int32_t speed = GetSoldierSpeed(u, s, step, unlimited);
        s.position = StepSoldierByAxes(u, s, s.position, SteerSoldier(s, s.stepTarget, speed));
    }
}

constexpr int kMapGateCount = 4;

// What stops a unit before a node: a gate that does not let its side pass, else the enemy
// headquarters, whose square holds the slot of a front soldier of the centre file placed at the
// node along h (the first such soldier that finds one decides; the unit stops and strikes it).
IBtlFocusableObj* FindBlockingObject(const CUnitFormation& u, BattlePoint nodeCentre, BattlePoint heading)
{
    for (PooledNode* n = u.activeSoldiers.First(); n != nullptr; n = n->next) {
        const CUnitSoldier& s = *static_cast<const CUnitSoldier*>(n->object);
        if ((s.flags & kSoldierFront) == 0 || s.column != 0) {
            continue;
        }
        const CellPoint cell = PosToWorldCell(GetFormationSlotPosition(0, s.row, nodeCentre, u, heading));
        for (int g = 0; g < kMapGateCount; ++g) {
            CBtlObjDoor* gate = GetGateByIndex(g);
            if (gate != nullptr && gate->LetsPass(u.side) == 0 && gate->ContainsCell(cell) != 0) {
                return gate;
            }
        }
        if (CBtlObjHeadQuarters* hq = GetHeadquarters(1 - (u.side & 1)); hq != nullptr && hq->ContainsCell(cell)) {
            return hq;
        }
    }
    return nullptr;
}

// The front soldiers' slots at the node: the units standing there join the contact mask; an enemy
// there ends the look-ahead, and the first hidden one among them springs its ambush.
bool MeetsEnemyAt(CUnitFormation& u, BattlePoint nodeCentre, BattlePoint heading)
{
    const uint32_t enemyHalf = u.side == 0 ? 0xFFFF0000u : 0x0000FFFFu;
    uint32_t enemies = 0;
    for (PooledNode* n = u.activeSoldiers.First(); n != nullptr && enemies == 0; n = n->next) {
        const CUnitSoldier& s = *static_cast<const CUnitSoldier*>(n->object);
        if ((s.flags & kSoldierFront) == 0) {
            continue;
        }
        const GridCell* cell =
            GetGridCell(PosToWorldCell(GetFormationSlotPosition(s.column, s.row, nodeCentre, u, heading)));
        if (cell == nullptr) {
            continue;
        }
        const uint32_t others = cell->occupancy->words[3] & ~(1u << u.slot);
        u.contactMask |= others;
        enemies = others & enemyHalf;
    }
    if (enemies == 0) {
        return false;
    }
    BattleUnitManager* m = GetBattleUnitManager();
    for (int slot = 0; slot < kBattleUnitSlots; ++slot) {
        CUnitFormation* e = (enemies >> slot) & 1u ? FindActiveBattleUnit(slot, m) : nullptr;
        if (e != nullptr && (e->flags & kUnitHidden) != 0) {
            if (IsUnitShownToPlayer(u.slot)) {
                PlayUnitSound(u, kSoundAmbush, 1);
            }
            ShowAmbush(*e, u, SideColour(e->side) != 0 ? u : *e);
            if (ConfuseByAmbush(*e, u) != 0) {
                RunEngagementGuidance(GetBattleState(), u.Position());
            }
            EndHidden(*e);
            break;
        }
    }
    return true;
}

bool InDeploymentZone(const CUnitFormation& u, const GridCell& cell)
{
    return (cell.flags & (u.side == 0 ? kCellCheckZoneA : kCellCheckZoneB)) != 0;
}

bool IsCellHeld(const CUnitFormation& u, const PathNode& node)
{
    return TestCellOccupancy(*node.cell, 0, u.slot) != 0;
}

bool IsFirstCellNode(const UnitRoute& route, const PathNode& node)
{
    return node.previous == nullptr || node.previous == &route.cells.head;
}

// The end node of the current leg (the leg index lives in the route's movement word).
PathNode* CurrentLegEnd(UnitRoute& route)
{
    const int leg = MinInt(MaxInt(route.moveWord, 0), kLastLegIndex);
    return route.legEnds[leg] != nullptr ? route.legEnds[leg] : FirstPathNode(route.cells);
}

// A leg whose end the unit holds is done: the first leg goes and, while legs remain, the index
// moves on.
void DropFirstLeg(UnitRoute& route)
{
    if (const PathNode* first = FirstPathNode(route.legs)) {
        RemovePathCell(route.legs, first->cell);
    }
    if (route.legs.count > 0) {
        route.moveWord = MinInt(route.moveWord + 1, kLastLegIndex);
    }
}

// Soldiers walk straight to their slots, so one may stand beyond a thin wall on a later stretch
// of the route: a held node the unit cannot walk to in a straight line is not reached yet.
bool IsReachableStraight(const CUnitFormation& u, const PathNode& node)
{
    BattleGrid* grid = GetBattleGrid();
    BattlePoint out;
    return grid == nullptr ||
           WalkLine(u.position, *grid, CellCentrePosition(*node.cell), out, &u, kRouteStraightTest) == 0;
}

// The node the unit has reached: walking back from the current leg's end, the first node whose
// cell it holds.
PathNode* FindReachedNode(const CUnitFormation& u, UnitRoute& route)
{
    for (int guard = 0; guard <= kRouteLegCapacity; ++guard) {
        PathNode* end = CurrentLegEnd(route);
        PathNode* reached = nullptr;
        for (PathNode* n = end; n != nullptr; n = IsFirstCellNode(route, *n) ? nullptr : n->previous) {
            if (IsCellHeld(u, *n) && IsReachableStraight(u, *n)) {
                reached = n;
                break;
            }
        }
        if (reached == nullptr || reached != end || route.legs.count == 0) {
            return reached;
        }
        DropFirstLeg(route);
    }
    return nullptr;
}

struct LookAhead {
    PathNode* last = nullptr;
    PathNode* blockedAt = nullptr; // the node a gate or the enemy camp stands on
    bool deployment = false;
    bool freeAccepted = false;
};

// From the reached node onward: the nodes the unit may make for this tick.
LookAhead LookAlongRoute(CUnitFormation& u, UnitRoute& route, PathNode* reached, int32_t a)
{
    LookAhead r;
    r.last = reached;
    r.deployment = InDeploymentZone(u, *reached->cell);
    BattlePoint aim = CellCentrePosition(*reached->cell);
    const int level = reached->cell->level;
    const int32_t reach = MaxInt(kLookAheadMin, 5 * a);
    const BattleState* state = GetBattleState();
    const int enemy = 1 - (u.side & 1);
    CBtlObjHeadQuarters* ownHq = GetHeadquarters(u.side & 1);
    for (PathNode* n = reached; n != nullptr; n = n->next) {
        const BattlePoint centre = CellCentrePosition(*n->cell);
        if (n->cell->level - level > 1 || level - n->cell->level > 1 || VectorLength(centre - aim) > reach) {
            break;
        }
        if (centre == aim) {
            r.last = n;
            continue;
        }
        if (ownHq != nullptr && ownHq->ContainsCell(CellWorldPoint(*n->cell))) {
            // Plan 19 shuts the camp to a unit coming from outside it.
            if (state->activePlan[enemy] == kPlanShutCamp &&
                (reached->cell->flags & (kCellHeadquarters0 | kCellHeadquarters1)) == 0) {
                break;
            }
            MarkCellOccupancy(*n->cell, 4, u.slot);
            r.last = n;
            continue;
        }
        if (IsCellHeld(u, *n)) {
            r.last = n;
            aim = centre;
            continue;
        }
        const BattlePoint from = IsFirstCellNode(route, *n) ? aim : CellCentrePosition(*n->previous->cell);
        const BattlePoint h = centre - from;
        if (h == BattlePoint{0, 0}) {
            continue;
        }
        BattlePoint heading;
        SetVectorLength(h, &heading, kHeadingLength);
        IBtlFocusableObj* blocking = FindBlockingObject(u, centre, heading);
        u.blockingObject = blocking;
        // A leader without troops never fights what stands in his way, and enemies holding still
        // there would keep him standing for good (say before his own camp, which they hold): he
        // walks on into them.
        // An enemy met there ends the look-ahead; the soldiers fight only within a few units,
        // so a unit that has not yet taken a free step closes up to the enemy's first node
        // (a step at most) rather than standing a cell off it for good.
        if (MeetsEnemyAt(u, centre, heading) && !u.IsLeaderOnly()) {
            if (!r.freeAccepted && blocking == nullptr) {
                r.last = n;
            }
            break;
        }
        if (blocking != nullptr) {
            r.blockedAt = n;
            break;
        }
        r.last = n;
        r.freeAccepted = true;
        if (n == CurrentLegEnd(route)) {
            break;
        }
        if (r.deployment || InDeploymentZone(u, *n->cell)) {
            r.deployment = true;
            break;
        }
    }
    return r;
}

// In a deployment zone the step is tried axis by axis: a blocked axis keeps its coordinate.
BattlePoint StepByAxes(const CUnitFormation& u, BattlePoint next)
{
    const CellPoint here = PosToWorldCell(u.position);
    BattlePoint p = next;
    if (IsCellBlockedFrom({next.x, u.position.y}, here, &u, kRouteAxisOptions) != 0) {
        p.x = u.position.x;
    }
    if (IsCellBlockedFrom({u.position.x, next.y}, here, &u, kRouteAxisOptions) != 0) {
        p.y = u.position.y;
    }
    return IsCellBlockedFrom(p, here, &u, kRouteAxisOptions) != 0 ? u.position : p;
}

// The point of the cell nearest p.
BattlePoint ClampIntoCell(BattlePoint p, const GridCell& cell)
{
    const BattlePoint corner = CellCornerPosition(cell);
    return {MinInt(MaxInt(p.x, corner.x), corner.x + kPositionUnitsPerCell - 1),
            MinInt(MaxInt(p.y, corner.y), corner.y + kPositionUnitsPerCell - 1)};
}

// In the route's last cell the unit makes for the point the route was asked for (a move order's
// point, a chased enemy, a camp) as far as that cell reaches. The search's goal point is a corner
// of the cell, and where that point lies in a cell closed to the unit (a camp, a gate, a wall) the
// corner may be the one turned away from it, a cell's width off: the men would stand there out of
// their reach of what they were sent against.
BattlePoint LastCellAim(const UnitRoute& route, const GridCell& last)
{
    if (PosToWorldCell(route.endPoint) != CellWorldPoint(last)) {
        return CellCentrePosition(last);
    }
    return ClampIntoCell(route.aim, last);
}

// Whether the walk is along a route: on the plain field the straight line is the route.
bool WalksARoute(const CUnitFormation& u)
{
    return GetBattleGrid() == nullptr || (u.route != nullptr && u.route->cells.count > 0);
}

bool IsMarchingState(int code)
{
    return code == kActionWalkToPoint || code == kActionApproach || code == kActionRetreat || code == 18;
}

// Whether the stretch of the route about the current node (from at most 9 nodes back, 20 nodes on)
// touches a wall or gate cell.
bool RouteNearsWall(const UnitRoute& route)
{
    const PathNode* n = route.current != nullptr ? route.current : FirstPathNode(route.cells);
    for (int back = 0; n != nullptr && back < 9 && !IsFirstCellNode(route, *n); ++back) {
        n = n->previous;
    }
    for (int looked = 0; n != nullptr && looked < 20; ++looked, n = n->next) {
        if ((n->cell->flags & kCellWallOrGate) != 0) {
            return true;
        }
    }
    return false;
}

} // namespace

namespace {

int32_t OwnStepAt(const CUnitFormation& u, BattlePoint p)
{
    const int factor = GetTerrainSpeedFactor(GetBattleField().GetTerrainKind(p), u.terrainColumn);
    return int32_t(int64_t(factor) * u.speed / 20);
}

// The step at p this tick: the linked speed, or where that is the unit's own, its own on p's ground.
int32_t StepAt(const CUnitFormation& u, int32_t linked, BattlePoint p)
{
    return linked == u.marchSpeed ? OwnStepAt(u, p) : linked;
}

// The point at `to` when the unit may stand there, else the nearest point back on the line from
// `from` it may stand on (a blocked line with an open end leaves `to` as it is).
BattlePoint PassableOnLine(const CUnitFormation& u, BattlePoint from, BattlePoint to)
{
    BattleGrid* grid = GetBattleGrid();
    if (grid == nullptr) {
        return to;
    }
    BattlePoint out;
    FindPassableNearTarget(*grid, out, to, from, &u, kRouteUnitMove);
    return out;
}

// A route node the unit may start from: a cell it holds, or one it may enter (a gate letting its
// side pass).
bool IsNodeOpenTo(const CUnitFormation& u, const PathNode& n)
{
    if (TestCellOccupancy(*n.cell, 0, u.slot) != 0) {
        return true;
    }
    if (IsCellBlocked(&u, *n.cell, kRouteGateTest, n.cell->level) != 0) {
        return false;
    }
    return true;
}

} // namespace

int GetTroopBracket(int troops)
{
    for (int i = 0; i < kTroopBrackets; ++i) {
        if (troops >= kBracketBounds[i]) {
            return i;
        }
    }
    return kTroopBrackets - 1;
}

int32_t GetSoldierSpeed(const CUnitFormation& u, const CUnitSoldier& s, int32_t limit, bool unlimited)
{
    const int factor = GetTerrainSpeedFactor(GetBattleField().GetTerrainKind(s.position), u.terrainColumn);
    const int32_t n = int32_t(int64_t(factor) * u.speed / 20);
    const bool catchingUp =
        (u.flags & kUnitSideStepped) == 0 && (s.flags & (kSoldierFar | kSoldierOnRoute | kSoldierPushed)) != 0;
    if (catchingUp) {
        return MaxInt(n, kSoldierCatchUpSpeed);
    }
    return unlimited ? n : MinInt(n, limit);
}

BattlePoint SteerSoldier(CUnitSoldier& s, BattlePoint target, int32_t n)
{
    const BattlePoint toTarget = target - s.position;
    const int32_t d = VectorLength(toTarget);
    if (n > 0 && 2 * int64_t(n) < d) {
        ScaleVector(&s.steering, toTarget, n / 2, 2 * n);
        if (VectorLength(s.steering) > n / 2) {
            SetVectorLength(s.steering, &s.steering, n / 2);
        }
        if ((s.flags & kSoldierPushed) != 0 && s.steering != BattlePoint{0, 0}) {
            // A lunge leaps at full speed toward its target.
            SetVectorLength(s.steering, &s.velocity, n);
        } else {
            s.velocity = s.velocity + s.steering;
            if (VectorLength(s.velocity) > n) {
                SetVectorLength(s.velocity, &s.velocity, n);
            }
        }
        return s.previousPosition + s.velocity;
    }
    // Near the target: a crawl of a quarter step, the last bit at once.
    s.steering = BattlePoint{};
    return n / 4 < d ? StepToward(s.position, target, n / 4) : target;
}

int GetTerrainSpeedFactor(int terrainKind, int column)
{
    if (column == 10) {
        return 0;
    }
    if (unsigned(column) > 9u) {
        return 10;
    }
    const int kind = terrainKind & 0xFF;
    for (const TerrainRow& row : kTerrainRows) {
        if (row.kind == kind) {
            return row.factors[column];
        }
    }
    return 10;
}

int32_t GetRowSpacing(int, int mode)
{
    return mode == 1 ? 14'336 : 20'480;
}

int32_t ComputeMarchSpeed(CUnitFormation& u)
{
    u.marchSpeed = OwnStepAt(u, u.Position());
    return u.marchSpeed;
}

int32_t GetLinkedSpeed(const CUnitFormation& u)
{
    int32_t r = u.marchSpeed;
    BattleUnitManager* m = GetBattleUnitManager();
    for (int slot = 0; m != nullptr && slot < kBattleUnitSlots; ++slot) {
        if (((u.linkedMask >> slot) & 1u) == 0) {
            continue;
        }
        const CUnitFormation& o = m->units[slot];
        if (!o.IsInUse() || o.side != u.side) {
            continue;
        }
        // One of them in combat: the others need not wait.
        if (o.GetFoughtObject() != nullptr) {
            return u.marchSpeed;
        }
        if ((o.flags & kUnitDebuffMark) == 0 && IsMarchingState(o.ActionCode())) {
            r = MinInt(r, o.marchSpeed);
        }
    }
    return r;
}

void FindCurrentWaypoint(CUnitFormation& u)
{
    UnitRoute* route = u.route;
    if (route == nullptr || route->cells.count == 0) {
        return;
    }
    PathNode* node = nullptr;
    for (PathNode* n = CurrentLegEnd(*route); n != nullptr; n = IsFirstCellNode(*route, *n) ? nullptr : n->previous) {
        if (IsCellHeld(u, *n)) {
            node = n;
            break;
        }
    }
    if (node == nullptr) {
        node = route->current != nullptr ? route->current : FirstPathNode(route->cells);
    }
    if (node != route->current) {
        u.destination = u.position;
        route->current = node;
    }
}

void FollowRoute(CUnitFormation& u)
{
    // Fighting stops the walk; a leader without troops on the run is chased on.
    if (IBtlFocusableObj* fought = u.GetFoughtObject()) {
        const CUnitFormation* v = fought->GetKind() == kBtlObjUnit ? static_cast<CUnitFormation*>(fought) : nullptr;
        if (v == nullptr || !v->IsLeaderOnly()) {
            FindCurrentWaypoint(u);
            return;
        }
    }
    const int32_t linked = GetLinkedSpeed(u);
    const int32_t a = StepAt(u, linked, u.position);
    UnitRoute* route = u.route;
    if (route == nullptr) {
        return;
    }
    BattleField& field = GetBattleField();
    const bool withRoute = route->cells.count > 0;
    bool overWall = false;
    if (withRoute) {
        PathNode* reached = FindReachedNode(u, *route);
        if (reached == nullptr) {
            reached = route->current != nullptr ? route->current : CurrentLegEnd(*route);
        }
        const LookAhead ahead = LookAlongRoute(u, *route, reached, a);
        BattlePoint aim = CellCentrePosition(*ahead.last->cell);
        if (ahead.blockedAt != nullptr && IsCellHeld(u, *ahead.last)) {
            // Before a gate or the camp the unit closes up to it: its men strike only within a
            // few units, and a cell's centre is half a cell off its face.
            aim = ClampIntoCell(CellCentrePosition(*ahead.blockedAt->cell), *ahead.last->cell);
        } else if (ahead.last->next == nullptr && IsCellHeld(u, *ahead.last)) {
            aim = LastCellAim(*route, *ahead.last->cell);
        }
        BattlePoint next = StepToward(u.position, aim, a);
        if (ahead.deployment) {
            next = StepByAxes(u, next);
        }
        u.destination = next;
        route->current = ahead.last;
        overWall = RouteNearsWall(*route);
    } else if (route->endPoint != BattlePoint{}) {
        if (!field.IsLineBlocked(u.position, route->endPoint, &u, kRouteStraightTest)) {
            u.destination = route->endPoint;
            ClearUnitRoute(*route);
        } else {
            // A goal no route reaches and no open line leads to (a wall top without a way up):
            // the move ends where the unit stands. Edging toward it would walk a garrison into
            // its own gate and hold the gate open.
            ClearUnitRoute(*route);
            u.destination = u.position;
            u.flags &= ~uint32_t(kUnitMovePending);
        }
    }
    // Row 0 makes for the destination, as rows stand at a reset; each further row one spacing
    // behind the row before it along that row's heading, as far as the ground lets it.
    u.flags &= ~uint32_t(kUnitRouteCrossesWall);
    const int32_t spacing = GetRowSpacing(u.unitType, u.formationMode);
    for (int k = 0; k < u.rowCount && k < kFormationRows; ++k) {
        const size_t i = size_t(k);
        if (k == 0) {
            u.rowGoals[i] = u.destination;
        } else {
            BattlePoint back;
            SetVectorLength(u.rowHeadings[i - 1], &back, spacing);
            ReachOnLine(u.rowGoals[i], u.rowGoals[i - 1] - back, u.rowGoals[i - 1], &u);
        }
        if (overWall && (field.GetCellFlags(u.rowGoals[i]) & kCellWallOrGate) != 0) {
            u.flags |= kUnitRouteCrossesWall;
        }
        const BattlePoint toGoal = u.rowGoals[i] - u.rowPoints[i];
        if (withRoute && VectorLength(toGoal) > StepAt(u, linked, u.rowPoints[i])) {
            SetVectorLength(toGoal, &u.rowHeadings[i], kHeadingLength);
        }
    }
}

void StepUnit(CUnitFormation& u)
{
    const int32_t a = GetLinkedSpeed(u);
    const bool own = a == u.marchSpeed;
    u.previousPosition = u.position;
    const BattlePoint v = u.destination - u.position;
    const int32_t L = VectorLength(v);
    if (L >= a && L > 0) {
        BattlePoint d;
        ScaleVector(&d, v, a, L);
        u.position = u.position + d;
        if (WalksARoute(u)) {
            SetVectorLength(v, &u.heading, kHeadingLength);
        }
    } else {
        u.position = u.destination;
    }
    for (int k = 0; k < u.rowCount && k < kFormationRows; ++k) {
        const size_t i = size_t(k);
        u.previousRowPoints[i] = u.rowPoints[i];
        u.rowPoints[i] = StepToward(u.rowPoints[i], u.rowGoals[i], own ? OwnStepAt(u, u.rowPoints[i]) : a);
    }
    const bool moved = !(u.position == u.previousPosition);
    u.flags = moved ? (u.flags | kUnitMoving) : (u.flags & ~uint32_t(kUnitMoving));
    if (moved) {
        int wanted = 0;
        for (int k = 0; k < u.rowCount && k < kFormationRows; ++k) {
            if ((GetBattleField().GetCellFlags(u.rowPoints[size_t(k)]) & kCellNarrow) != 0) {
                wanted = 1;
                break;
            }
        }
        if (wanted != u.formationMode) {
            LayOutFormation(wanted, u, u.troopBracket);
        }
    }
    BattlePoint facingVector = u.heading;
    if (IBtlFocusableObj* f = u.GetFoughtObject()) {
        BattlePoint p;
        f->GetPosition(&p);
        if (!(p == u.Position())) {
            facingVector = p - u.Position();
        }
    }
    u.facing = GetDirectionIndex12(facingVector);
    WalkSoldiers(u, MaxInt(a, 1), own);
}

int PushBack(CUnitFormation& u)
{
    if (u.formationMode == 1 || (u.flags & (kUnitMoving | kUnitSideStepped)) != 0) {
        return 0;
    }
    const uint32_t enemyMask = u.side == 0 ? 0xFFFF0000u : 0x0000FFFFu;
    if ((u.adjacentMask & enemyMask) == 0 || u.enemyContactCount < MaxInt(1, 4 * u.activeSoldierCount / 5)) {
        return 0;
    }
    BattleUnitManager* m = GetBattleUnitManager();
    const CUnitFormation* nearest = nullptr;
    int32_t best = INT32_MAX;
    for (int slot = 0; slot < kBattleUnitSlots; ++slot) {
        const CUnitFormation* o = (u.adjacentMask & enemyMask) >> slot & 1u ? FindActiveBattleUnit(slot, m) : nullptr;
        if (o != nullptr) {
            const int32_t L = VectorLength(o->Position() - u.Position());
            if (L < best) {
                best = L;
                nearest = o;
            }
        }
    }
    if (nearest == nullptr) {
        return 0;
    }
    BattlePoint d;
    int32_t divisor = best;
    if (best == 0) {
        d = BattlePoint{-nearest->heading.x, -nearest->heading.y};
        divisor = kHeadingLength;
    } else {
        SetVectorLength(nearest->Position() - u.Position(), &d, kHeadingLength);
    }
    BattlePoint probe;
    BattlePoint push;
    ScaleVector(&probe, d, -256'000, divisor);
    ScaleVector(&push, d, -51'200, divisor);
    BattleField& field = GetBattleField();
    if (field.IsLineBlocked(u.Position(), u.Position() + probe, &u, kRoutePushOptions)) {
        return 0;
    }
    // Pushed only as far as the unit may walk: never into a camp or a gate it may not enter.
    u.position = field.PassableToward(u.position, u.position + push, &u, kRoutePushOptions);
    u.destination = u.position;
    u.heading = d;
    for (int k = 0; k < u.rowCount; ++k) {
        const size_t i = size_t(k);
        u.rowHeadings[i] = d;
        u.rowPoints[i] = field.PassableToward(u.rowPoints[i], u.rowPoints[i] + push, &u, kRoutePushOptions);
        u.rowGoals[i] = field.PassableToward(u.rowGoals[i], u.rowGoals[i] + push, &u, kRoutePushOptions);
    }
    u.flags |= kUnitSideStepped;
    ++u.pushBackCount;
    return 1;
}

int SideStep(CUnitFormation& u, int toggle)
{
    IBtlFocusableObj* fought = u.GetFoughtObject();
    if (fought == nullptr || u.formationMode == 1 || (u.flags & (kUnitMoving | kUnitSideStepped)) != 0) {
        return 0;
    }
    // Not while engaging the nearest; and unless under an attack or clearing order, only with a
    // unit for its target.
    const ActionStateStack& stack = u.actionStates;
    if (stack.ContainsBelowTop(kActionEngageNearest) != 0) {
        return 0;
    }
    const bool ordered = stack.ContainsBelowTop(kActionAttackUnitOrder) != 0 ||
                         stack.ContainsBelowTop(kActionAttackObjectOrder) != 0 ||
                         stack.ContainsBelowTop(kActionClearBlocker) != 0;
    if (!ordered && (u.target == nullptr || u.target->GetKind() != kBtlObjUnit)) {
        return 0;
    }
    const uint32_t ownMask = u.side == 0 ? 0x0000FFFFu : 0xFFFF0000u;
    if ((u.adjacentMask & ownMask & ~(1u << u.slot)) == 0 ||
        u.ownContactCount < MaxInt(1, 4 * u.activeSoldierCount / 5)) {
        return 0;
    }
    BattlePoint target;
    fought->GetPosition(&target);
    const BattlePoint leader = u.Position();
    const int32_t L = VectorLength(target - leader);
    if (L == 0) {
        return 0;
    }
    BattlePoint t;
    SetVectorLength(target - leader, &t, kHeadingLength);
    // The side offset of a length k is (-t.y, t.x) x k / L: its real length is k x 32768 / L.
    auto offset = [&t, L](int64_t k, int sign) {
        return BattlePoint{int32_t(-int64_t(t.y) * k * sign / L), int32_t(int64_t(t.x) * k * sign / L)};
    };
    BattleField& field = GetBattleField();
    const int scores[2] = {field.CountOwnOnLine(leader, leader + offset(409'600, 1), u.side, &u),
                           field.CountOwnOnLine(leader, leader + offset(409'600, -1), u.side, &u)};
    int chosen = -1;
    for (int i = 0; i < 2; ++i) {
        if (scores[i] >= 4) {
            continue;
        }
        if (chosen < 0 || scores[i] < scores[chosen] || (scores[i] == scores[chosen] && toggle == 0)) {
            chosen = i;
        }
    }
    if (chosen < 0) {
        return 0;
    }
    const int sign = chosen == 0 ? 1 : -1;
    const BattlePoint probe = u.position + offset(256'000, sign);
    const BattlePoint deepest = u.previousRowPoints[size_t(MinInt(MaxInt(u.rowCount - 1, 0), kFormationRows - 1))];
    if (field.IsLineBlocked(u.position, probe, &u, kRouteSideStepOptions) ||
        field.IsLineBlocked(leader, probe, &u, kRouteSideStepOptions) ||
        field.IsLineBlocked(deepest, probe, &u, kRouteSideStepOptions)) {
        return 0;
    }
    BattlePoint heading;
    if (target == u.position) {
        return 0;
    }
    SetVectorLength(target - u.position, &heading, kHeadingLength);
    u.position = field.PassableToward(u.position, u.position + offset(102'400, sign), &u, kRouteSideStepOptions);
    u.destination = u.position;
    u.heading = heading;
    BattlePoint s;
    SetVectorLength(heading, &s, GetRowSpacing(u.unitType, u.formationMode));
    for (int i = 0; i < kFormationRows; ++i) {
        const size_t k = size_t(i);
        const BattlePoint p = u.position - BattlePoint{s.x * (i + 1), s.y * (i + 1)};
        u.drawnRowPoints[k] = u.rowGoals[k] = u.previousRowPoints[k] = u.rowPoints[k] = p;
        u.rowHeadings[k] = heading;
    }
    u.flags |= kUnitSideStepped;
    ++u.sideStepCount;
    return 1;
}

int OrderMoveTo(CUnitFormation* u, uint32_t options, BattlePoint goal)
{
    if (u == nullptr) {
        return 0;
    }
    const bool walking = (u->flags & kUnitMoving) != 0 &&
                         (u->GetFoughtObject() == nullptr || (u->flags & kUnitShooting) != 0) && u->attackers.IsEmpty();
    const int found = RequestRoute(*u, u->Position(), goal, options, 0);
    if (found != 0 && !walking && (GetBattleField().GetCellFlags(u->Position()) & kCellNarrow) == 0) {
        // A standing unit turns to its new way at once.
        if (GridCell* cell = u->GetLeaderCell()) {
            PlaceAtRouteStart(cell, goal, *u);
        } else {
            PlaceAtRouteStart(nullptr, goal, *u);
        }
        ResetRowsBehindLeader(*u);
        LayOutFormation(u->formationMode, *u, u->troopBracket);
    }
    // The goal the search used (a goal inside a block becomes the nearest point it may reach);
    // without a route the unit still heads for the goal, straight as far as it may walk.
    u->movePoint = found != 0 && u->route != nullptr && u->route->endPoint != BattlePoint{} ? u->route->endPoint : goal;
    if (u->route != nullptr) {
        u->route->aim = u->movePoint;
    }
    u->orderOrigin = u->position;
    u->orderHeading = u->heading;
    u->flags |= kUnitMovePending;
    return found;
}

int RequestRoute(CUnitFormation& u, BattlePoint from, BattlePoint to, uint32_t options, int slowFirst)
{
    BattleField& field = GetBattleField();
    int found = 0;
    if (slowFirst != 0 && (options & kRouteSlowBlocks) == 0) {
        found = field.FindUnitRoute(u, from, to, options | kRouteSlowBlocks);
    }
    if (found == 0) {
        found = field.FindUnitRoute(u, from, to, options);
    }
    if (found == 0 && options != 0) {
        found = field.FindUnitRoute(u, from, to, 0);
    }
    if (u.route != nullptr && u.route->cells.count == 0) {
        // Nothing to walk (no way found, or the goal in the cell the unit stands in): the unit
        // makes straight for the goal where the line to it is open.
        ClearUnitRoute(*u.route);
        u.route->endPoint = to;
    }
    if (u.route != nullptr) {
        u.route->aim = to;
    }
    return found;
}

void PlaceAtRouteStart(GridCell* cell, BattlePoint p, CUnitFormation& u)
{
    (void)cell;
    BattlePoint start = u.position;
    BattlePoint direction = p - u.Position();
    UnitRoute* route = u.route;
    if (route != nullptr && route->cells.count > 0) {
        const PathNode* n = route->current != nullptr ? route->current : FirstPathNode(route->cells);
        while (n != nullptr && !IsNodeOpenTo(u, *n)) {
            n = n->next;
        }
        if (n == nullptr) {
            return;
        }
        start = CellCentrePosition(*n->cell);
        BattlePoint sum{};
        int count = 0;
        for (const PathNode* m = n->next; m != nullptr && count < 5; m = m->next, ++count) {
            sum = sum + CellCentrePosition(*m->cell);
        }
        direction = count > 0 ? BattlePoint{sum.x / count - start.x, sum.y / count - start.y} : BattlePoint{};
    }
    if (direction == BattlePoint{}) {
        return;
    }
    u.position = u.previousPosition = u.destination = start;
    SetVectorLength(direction, &u.heading, kHeadingLength);
}

int IsOnBlockedGround(const CUnitFormation& u)
{
    if (GetBattleGrid() == nullptr) {
        return 0;
    }
    const auto blockedAt = [&u](BattlePoint p) {
        const GridCell* cell = GetGridCell(PosToWorldCell(p));
        return cell != nullptr && IsCellBlocked(&u, *cell, kRouteUnitMove, cell->level) != 0;
    };
    if (blockedAt(u.position)) {
        return 1;
    }
    for (PooledNode* n = u.activeSoldiers.First(); n != nullptr; n = n->next) {
        if (blockedAt(static_cast<const CUnitSoldier*>(n->object)->position)) {
            return 1;
        }
    }
    return 0;
}

BattlePoint GetFormationSlotOffset(const CUnitFormation& u, BattlePoint h, int r, int c)
{
    const int64_t s = GetRowSpacing(u.unitType, u.formationMode);
    const int64_t x = (int64_t(h.x) * (-r * s) - int64_t(h.y) * (c * s)) / kHeadingLength;
    const int64_t y = (int64_t(h.x) * (c * s) + int64_t(h.y) * (-r * s)) / kHeadingLength;
    return {int32_t(x), int32_t(y)};
}

BattlePoint GetFormationSlotPosition(int column, int row, BattlePoint base, const CUnitFormation& u,
                                     BattlePoint heading)
{
    return PassableOnLine(u, base, base + GetFormationSlotOffset(u, heading, row, column));
}

BattlePoint GetRowSlotGoal(const CUnitFormation& u, int column, int row)
{
    const int r = MinInt(MaxInt(row, 0), kFormationRows - 1);
    const BattlePoint p = u.rowPoints[size_t(r)];
    return PassableOnLine(u, p, p + GetFormationSlotOffset(u, u.rowHeadings[size_t(r)], 0, column));
}

void ResetRowsBehindLeader(CUnitFormation& u)
{
    if (!u.attackers.IsEmpty()) {
        return;
    }
    BattlePoint d;
    SetVectorLength(u.heading, &d, GetRowSpacing(u.unitType, u.formationMode));
    BattlePoint previous = u.position;
    for (int i = 0; i < kFormationRows; ++i) {
        const size_t k = size_t(i);
        const BattlePoint p =
            PassableOnLine(u, previous, u.position - BattlePoint{int32_t(int64_t(d.x) * i), int32_t(int64_t(d.y) * i)});
        u.rowPoints[k] = u.previousRowPoints[k] = u.rowGoals[k] = u.drawnRowPoints[k] = p;
        u.rowHeadings[k] = u.heading; // d's direction at the heading's length the slots are reckoned in
        previous = p;
    }
}

void LayOutFormation(int mode, CUnitFormation& u, int bracket)
{
    u.formationMode = mode & 1;
    u.troopBracket = MinInt(MaxInt(bracket, 0), kTroopBrackets - 1);
    const FormationTables& t = GetFormationTables();
    const auto& cells = t.cells[u.formationMode][u.unitType][u.troopBracket];
    bool used[kFormationRows][kFormationColumns] = {};
    int deepest = 0;
    for (int r = 0; r < kFormationRows; ++r) {
        for (int c = 0; c < kFormationColumns; ++c) {
            if (cells[r][c] == -1 && u.leaderSoldier != nullptr) {
                u.leaderSoldier->row = r;
                u.leaderSoldier->column = c - 8;
                used[r][c] = true;
                deepest = MaxInt(deepest, r);
            } else if (cells[r][c] == 0) {
                used[r][c] = true;
            }
        }
    }
    if (u.siegeSoldier != nullptr && u.activeSoldiers.Find(u.siegeSoldier) != nullptr) {
        for (int r = 0; r < kFormationRows; ++r) {
            for (int c = 0; c < kFormationColumns; ++c) {
                if (cells[r][c] == 4 && !used[r][c]) {
                    u.siegeSoldier->row = r;
                    u.siegeSoldier->column = c - 8;
                    used[r][c] = true;
                    r = kFormationRows;
                    break;
                }
            }
        }
    }
    // Each soldier claims by its old cell; claims are served row by row, column by column, and
    // each takes the free cell whose slot lies nearest to where the soldier stands.
    CUnitSoldier* claims[kFormationRows * kFormationColumns] = {};
    int claimCount = 0;
    for (int r = 0; r < kFormationRows; ++r) {
        for (int c = 0; c < kFormationColumns; ++c) {
            for (PooledNode* n = u.activeSoldiers.First(); n != nullptr; n = n->next) {
                CUnitSoldier* s = static_cast<CUnitSoldier*>(n->object);
                const int oldRow = MinInt(MaxInt(s->row, 0), kFormationRows - 1);
                const int oldColumn = MinInt(MaxInt(s->column + 8, 0), kFormationColumns - 1);
                if ((s->flags & (kSoldierLeader | kSoldierSiege)) == 0 && oldRow == r && oldColumn == c &&
                    claimCount < kFormationRows * kFormationColumns) {
                    claims[claimCount++] = s;
                }
            }
        }
    }
    for (int i = 0; i < claimCount; ++i) {
        CUnitSoldier& s = *claims[i];
        int bestRow = -1;
        int bestColumn = 0;
        int32_t best = INT32_MAX;
        for (int r = 0; r < kFormationRows; ++r) {
            for (int c = 0; c < kFormationColumns; ++c) {
                if (used[r][c]) {
                    continue;
                }
                const BattlePoint slot = GetFormationSlotPosition(c - 8, r, u.position, u, u.heading);
                const int32_t d = VectorLength(slot - s.position);
                if (d < best) {
                    best = d;
                    bestRow = r;
                    bestColumn = c;
                }
            }
        }
        if (bestRow < 0) {
            break; // more soldiers than slots: the rest keep their cells
        }
        s.row = bestRow;
        s.column = bestColumn - 8;
        s.flags = (s.flags & ~uint32_t(kSoldierSecondLine | kSoldierFront)) |
                  (cells[bestRow][bestColumn] == 2 ? kSoldierSecondLine : kSoldierFront);
        used[bestRow][bestColumn] = true;
        deepest = MaxInt(deepest, bestRow);
    }
    u.formationDepth = 1 + deepest;
    for (PooledNode* m = u.activeSoldiers.First(); m != nullptr; m = m->next) {
        CUnitSoldier& s = *static_cast<CUnitSoldier*>(m->object);
        const bool front =
            t.frontRow[u.formationMode][u.unitType][u.troopBracket][MinInt(s.row, 16)][s.column + 8] != 0;
        s.flags = front ? (s.flags | kSoldierFront) : (s.flags & ~uint32_t(kSoldierFront));
    }
}

void SendOutSoldiers(CUnitFormation& u, int n)
{
    PooledList list;
    list.Init();
    for (PooledNode* m = u.activeSoldiers.First(); m != nullptr; m = m->next) {
        CUnitSoldier& s = *static_cast<CUnitSoldier*>(m->object);
        const bool leader = (s.flags & kSoldierLeader) != 0;
        const bool siege = (s.flags & kSoldierSiege) != 0;
        const bool engaged = leader || siege || s.target != nullptr || (s.flags & kSoldierAttacked) != 0;
        const int row = leader || siege ? 0 : s.row;
        // The most set upon go first among the free and among the engaged.
        const int32_t key = (engaged ? 0 : 1) * (1 << 24) + MinInt(255, MaxInt(0, s.attackerCount)) * (1 << 16) +
                            row * 256 + (leader ? 0 : (siege ? 1 : 2));
        list.Add(&s, key, true);
    }
    list.Sort(false);
    int sent = 0;
    for (PooledNode* m = list.First(); m != nullptr && sent < n; m = m->next) {
        CUnitSoldier& s = *static_cast<CUnitSoldier*>(m->object);
        if ((s.flags & kSoldierLeader) != 0) {
            continue;
        }
        u.activeSoldiers.Remove(kPooledKeyAny, &s);
        LeaveSoldierRoute(s);
        s.flags |= kSoldierSpare | kSoldierHidden | kSoldierKilled; // he falls where he stands
        u.spareSoldiers.Add(&s, s.order, true);
        --u.activeSoldierCount;
        ++sent;
    }
    list.Clear();
}

void BringInSoldiers(CUnitFormation& u, int n)
{
    // The leader comes first: the unit is where he stands, so a unit refilled without him would
    // walk off while it is still seen, reached and struck in its camp.
    CUnitSoldier* leader = u.leaderSoldier;
    bool leaderFirst = leader != nullptr && u.spareSoldiers.Find(leader) != nullptr;
    for (int brought = 0; brought < n; ++brought) {
        PooledNode* m = leaderFirst ? nullptr : u.spareSoldiers.First();
        if (!leaderFirst && m == nullptr) {
            break;
        }
        CUnitSoldier& s = leaderFirst ? *leader : *static_cast<CUnitSoldier*>(m->object);
        leaderFirst = false;
        u.spareSoldiers.Remove(kPooledKeyAny, &s);
        s.flags &= ~uint32_t(kSoldierSpare | kSoldierHidden | kSoldierPushed);
        if (s.Revive() == 0) {
            s.position = s.previousPosition = u.position;
            s.velocity = s.steering = BattlePoint{};
        }
        u.activeSoldiers.Add(&s, s.order, true);
        ++u.activeSoldierCount;
    }
}

void PlaceUnit(CUnitFormation& u, BattlePoint p, BattlePoint d)
{
    u.position = u.previousPosition = u.destination = u.movePoint = u.orderOrigin = p;
    if (d == BattlePoint{}) {
        d = BattlePoint{kHeadingLength, 0};
    }
    SetVectorLength(d, &u.heading, kHeadingLength);
    ResetRowsBehindLeader(u);
    u.orderHeading = u.heading;
    u.facing = 0;
    LayOutFormation(0, u, u.troopBracket);
    for (PooledNode* n = u.activeSoldiers.First(); n != nullptr; n = n->next) {
        CUnitSoldier& s = *static_cast<CUnitSoldier*>(n->object);
        s.position = s.previousPosition = s.goal = s.stepTarget = GetRowSlotGoal(u, s.column, s.row);
        s.velocity = s.steering = BattlePoint{};
        s.flags &= ~uint32_t(kSoldierPushed);
    }
    for (PooledNode* n = u.spareSoldiers.First(); n != nullptr; n = n->next) {
        CUnitSoldier& s = *static_cast<CUnitSoldier*>(n->object);
        s.position = s.previousPosition = s.goal = p;
    }
}

void LayOutRowTargets(CUnitFormation& u)
{
    const int64_t f = GetBattleState()->subTick;
    for (int k = 0; k < kFormationRows; ++k) {
        const size_t i = size_t(k);
        const BattlePoint delta = u.rowPoints[i] - u.previousRowPoints[i];
        u.drawnRowPoints[i] =
            u.previousRowPoints[i] + BattlePoint{int32_t(delta.x * f / 256), int32_t(delta.y * f / 256)};
    }
    // On a map the unit marks the cell it stands on (word 0) and walks to (word 1).
    if (GetBattleGrid() == nullptr || !u.IsActive()) {
        return;
    }
    if (GridCell* cell = GetGridCell(PosToWorldCell(u.position))) {
        MarkCellOccupancy(*cell, 0, u.slot);
        MarkCellOccupancy(*cell, 1, u.slot);
    }
}

void MarkFormationLine(CUnitFormation& u)
{
    if (GetBattleGrid() == nullptr) {
        return;
    }
    // The soldiers mark where they stand (word 0) and walk to (word 1); the lines from the leader
    // to the outermost front soldiers close the gaps of a thin formation's front.
    const CUnitSoldier* first = nullptr;
    const CUnitSoldier* last = nullptr;
    int32_t firstKey = INT_MAX;
    int32_t lastKey = INT_MIN;
    int count = 0;
    for (PooledNode* n = u.activeSoldiers.First(); n != nullptr; n = n->next) {
        const CUnitSoldier& s = *static_cast<const CUnitSoldier*>(n->object);
        if (GridCell* here = GetGridCell(PosToWorldCell(s.position))) {
            MarkCellOccupancy(*here, 0, u.slot);
        }
        if (GridCell* there = GetGridCell(PosToWorldCell(s.goal))) {
            MarkCellOccupancy(*there, 1, u.slot);
        }
        // Left files front first, right files front last: the ends are the front corners. Of
        // equal keys the list built front-first and sorted stably would take the last walked as
        // its first and the first walked as its last.
        const int32_t key = (s.column + 8) * 256 + (s.column < 0 ? s.row : 17 - s.row);
        if (key <= firstKey) {
            firstKey = key;
            first = &s;
        }
        if (key > lastKey) {
            lastKey = key;
            last = &s;
        }
        ++count;
    }
    const CUnitSoldier* leader = u.leaderSoldier;
    if (count <= 2 || leader == nullptr) {
        return;
    }
    for (const CUnitSoldier* end : {first, last}) {
        MarkOccupancyOnLine(leader->goal, end->goal, 1, u.slot);
        MarkOccupancyOnLine(leader->position, end->previousPosition, 0, u.slot);
    }
}

void NotifyObjectsOfPresence(CUnitFormation& u)
{
    if (u.IsLeaderOnly() || GetBattleGrid() == nullptr) {
        return;
    }
    const BattleState* state = GetBattleState();
    for (PooledNode* n = u.activeSoldiers.First(); n != nullptr; n = n->next) {
        const CUnitSoldier& s = *static_cast<const CUnitSoldier*>(n->object);
        const CellPoint world = PosToWorldCell(s.position);
        const GridCell* cell = GetGridCell(world);
        CBtlObjFort* fort = cell != nullptr ? GetFortByIndex(cell->owner) : nullptr;
        if (fort == nullptr || fort->ContainsCell(world) == 0) {
            continue;
        }
        // Plan 13 holds a side's forts against the enemy's presence.
        const int holder = fort->GetSide();
        if (holder == kSideNobody || unsigned(holder) > 1u || state->activePlan[holder] != 13) {
            fort->Claim(u.side);
            return;
        }
    }
}

void CollectContacts(CUnitFormation& u)
{
    BattleUnitManager* m = GetBattleUnitManager();
    u.enemyContactCount = 0;
    u.ownContactCount = 0;
    if (GetBattleGrid() != nullptr) {
        // The units marked in word 1 of the cells the soldiers stand on.
        const uint32_t enemyMask = u.side == 0 ? 0xFFFF0000u : 0x0000FFFFu;
        for (PooledNode* n = u.activeSoldiers.First(); n != nullptr; n = n->next) {
            const CUnitSoldier& s = *static_cast<const CUnitSoldier*>(n->object);
            const GridCell* cell = GetGridCell(PosToWorldCell(s.position));
            if (cell == nullptr) {
                continue;
            }
            const uint32_t others = cell->occupancy->words[1] & ~(1u << u.slot);
            u.adjacentMask |= others;
            if ((others & enemyMask) != 0) {
                ++u.enemyContactCount;
            } else if (others != 0) {
                ++u.ownContactCount;
            }
        }
        return;
    }
    // Contacts of the plain field: units whose leaders stand within one cell of this unit's soldiers.
    for (PooledNode* n = u.activeSoldiers.First(); n != nullptr; n = n->next) {
        const CUnitSoldier& s = *static_cast<const CUnitSoldier*>(n->object);
        for (int slot = 0; slot < kBattleUnitSlots; ++slot) {
            const CUnitFormation* o = slot != u.slot ? FindActiveBattleUnit(slot, m) : nullptr;
            if (o == nullptr || !o->IsActive()) {
                continue;
            }
            if (VectorLength(o->Position() - s.goal) < 51'200) {
                u.adjacentMask |= 1u << slot;
                if (o->side != u.side) {
                    ++u.enemyContactCount;
                } else {
                    ++u.ownContactCount;
                }
            }
        }
    }
}

namespace {

constexpr int kWaypointListLimit = 9; // appended only while the list holds 9 or fewer

} // namespace

void ClearPendingWaypoints(CUnitFormation& u)
{
    if (u.pendingWaypoints != nullptr) {
        ClearPathList(*u.pendingWaypoints);
    }
}

void AddPendingWaypoint(CUnitFormation& u, BattlePoint position)
{
    if (u.pendingWaypoints != nullptr && u.pendingWaypoints->count <= kWaypointListLimit) {
        PushPathPosition(*u.pendingWaypoints, position, position);
    }
}

void ClearPlayerRoute(CUnitFormation& u)
{
    if (u.playerRoute != nullptr) {
        ClearPathList(*u.playerRoute);
    }
    u.flags &= ~uint32_t(kUnitHasPlayerRoute);
}

void RecallUnitTo(CUnitFormation& u, BattlePoint home)
{
    u.target = nullptr;
    u.orderGoalObject = nullptr;
    ClearPendingWaypoints(u);
    ClearPlayerRoute(u);
    const BattlePoint d = home - u.Position();
    if (d.x != 0 || d.y != 0) {
        SetVectorLength(d, &u.heading, kHeadingLength);
    }
    u.movePoint = home;
    OrderMoveTo(&u, 0, home);
    u.flags |= kUnitMovePending;
}

void AddPlayerRouteNode(BattlePoint position, CUnitFormation& u)
{
    if (u.playerRoute == nullptr || u.playerRoute->count > kWaypointListLimit) {
        return;
    }
    PushPathPosition(*u.playerRoute, position, position);
    u.flags |= kUnitHasPlayerRoute;
}

void RememberRoute(int ring, CUnitFormation& u, UnitRoute& route)
{
    if (ring < 0 || ring >= kUnitRouteRings) {
        return;
    }
    int32_t& position = u.recentRoutePositions[ring];
    u.recentRoutes[ring][position & (kUnitRouteRingEntries - 1)] = &route;
    position = (position + 1) % kUnitRouteRingEntries;
}

int RestoreRecentRoute(int ring, CUnitFormation& u, UnitRoute& route, const GridCell* firstCell,
                       const GridCell* lastCell)
{
    if (ring < 0 || ring >= kUnitRouteRings) {
        return 0;
    }
    return RestoreRouteFromRing(u.recentRoutes[ring], kUnitRouteRingEntries, route, firstCell, lastCell);
}

int CUnitFormation::FindOwnCachedRoute(int ring, UnitRoute& route, const GridCell* startCell, const GridCell* goalCell)
{
    return RestoreRecentRoute(ring, *this, route, startCell, goalCell);
}

void CUnitFormation::StoreOwnCachedRoute(int ring, UnitRoute& route)
{
    RememberRoute(ring, *this, route);
}
