#pragma once

#include <cstdint>

#include "battle/sim/map/battle_coords.h"

struct GridCell;
struct UnitRoute;

// What the passability tests and route searches read of a unit. The unit formation (and its
// soldiers, through their unit) implement it; the map code knows nothing else of units.
class IBtlGridUnit {
public:
    virtual ~IBtlGridUnit() = default;
    virtual int GetGridSide() const = 0;            // 0 or 1
    virtual int GetGridUnitIndex() const = 0;       // battle unit index 0..31
    virtual int GetGridUnitKind() const = 0;        // kinds 1, 3 and 4 may not enter wall cells
    virtual uint32_t GetGridProperties() const = 0; // kGridUnitClimbing
    virtual uint32_t GetGridTargetMask() const = 0; // unit mask of the units it is set against
    virtual int GetGridReach() const = 0;           // reach value, for option 0x400
    virtual BattlePoint GetGridPosition() const = 0;
    virtual GridCell* GetGridCellRef() const = 0; // the cell kept for its position
    // The unit's own route cache (ring = the search's cache group), asked after the grid's cache:
    // 1 when a route between the two cells was appended to route.
    virtual int FindOwnCachedRoute(int ring, UnitRoute& route, const GridCell* startCell, const GridCell* goalCell)
    {
        (void)ring;
        (void)route;
        (void)startCell;
        (void)goalCell;
        return 0;
    }
    virtual void StoreOwnCachedRoute(int ring, UnitRoute& route)
    {
        (void)ring;
        (void)route;
    }
};

constexpr uint32_t kGridUnitClimbing = 0x20000;
