#pragma once

#include <cstdint>

#include "battle/sim/map/battle_coords.h"
#include "battle/sim/map/path_list.h"

class IBtlGridUnit;
struct BattleGrid;
struct GridCell;

constexpr int kRouteLegCapacity = 21; // 20 waypoints and the final target

struct UnitRoute {
    PathList cells; // walking order; each node's point is its leg's goal point
    PathList legs;  // position = leg target, point = goal point used
    PathNode* legEnds[kRouteLegCapacity] = {};
    BattlePoint legTargets[kRouteLegCapacity] = {};
    PathNode* current = nullptr;
    int32_t moveWord = 0; // kept for the movement step
    BattlePoint endPoint{};
    // The point the route was asked for: in its last cell the unit makes for it.
    BattlePoint aim{};
    uint32_t options = 0;
};

void ClearUnitRoute(UnitRoute& route);

// Searches: 1 on success. A route already holding kRouteLegCapacity legs refuses another (0).
int FindRoute(BattlePoint start, BattleGrid& grid, UnitRoute& route, BattlePoint target, const IBtlGridUnit* unit,
              uint32_t options, int append, int cacheGroup);
int FindRouteStraightFirst(BattleGrid& grid, UnitRoute& route, BattlePoint start, BattlePoint& target,
                           const IBtlGridUnit* unit, uint32_t options, int append);
int FindRouteVia(BattlePoint start, UnitRoute& route, BattlePoint target, const IBtlGridUnit* unit, uint32_t options,
                 const PathList* waypoints);
// The first route of a ring of references that runs from startCell to goalCell, copied into route.
int RestoreRouteFromRing(UnitRoute* const* ring, int entries, UnitRoute& route, const GridCell* startCell,
                         const GridCell* goalCell);
int FindCachedRoute(int group, BattleGrid& grid, UnitRoute& route, const GridCell* startCell, const GridCell* goalCell);
void StoreCachedRoute(int group, BattleGrid& grid, UnitRoute& route);
// Forgets every cached route that refers to route (call before a route is destroyed).
void ForgetCachedRoute(BattleGrid& grid, const UnitRoute& route);

// Cost of one step of the search, in position units scaled by the cell's cost.
uint32_t StepCost(const GridCell& from, const GridCell& to, const IBtlGridUnit* unit, uint32_t options);
// vector scaled to the given length (zero stays zero).
BattlePoint ScaleVectorTo(BattlePoint vector, int32_t length);
