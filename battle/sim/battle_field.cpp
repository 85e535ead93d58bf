/*
 * Answers the battle's questions about its ground: where headquarters and starting places lie,
 * what blocks a step, a line or a shot, and how a unit gets to a point. BattleField answers for an
 * open square with two square posts, using arithmetic alone. GridBattleField overrides it with the
 * loaded map's cells and objects and falls back to the base answers where a headquarters, route or
 * grid is missing. GetBattleField hands out the installed field, or else the shared plain one.
 */
#include "battle/sim/battle_field.h"

#include <algorithm>

#include "battle/sim/map/battle_grid.h"
#include "battle/sim/map/line_walk.h"
#include "battle/sim/map/obj_manager.h"
#include "battle/sim/map/path_list.h"
#include "battle/sim/map/unit_route.h"
#include "battle/sim/unit_formation.h"

namespace {

// Positions are fixed point with 1024 steps to a battle unit, so distances given in battle units
// are multiplied by this before they meet a BattlePoint.
constexpr int32_t kUnit = 1024;
// The field covers battle units 3,200 to 9,600 on both axes.
constexpr int32_t kFieldCentre = 6400 * kUnit;
// Puts the plain posts at x = 3,800 and 9,000 battle units, both inside the field.
constexpr int32_t kHeadquartersOffset = 2600 * kUnit;
constexpr int32_t kHeadquartersHalf = 100 * kUnit;

BattleField s_plain;
BattleField* s_field = nullptr;

int32_t Abs(int32_t v)
{
    return v < 0 ? -v : v;
}

} // namespace

bool CBattleHeadquartersPost::Contains(BattlePoint p) const
{
    return Abs(p.x - m_centre.x) <= m_halfSize && Abs(p.y - m_centre.y) <= m_halfSize;
}

// Measures from the nearest edge of the square, not its centre. A point 150 units right of the
// centre and 60 above it gives dx = 150 - 100 = 50 and dy = 0, so the range must exceed 50 units.
// Inside the square both parts are 0, and a range of 0 or less still fails.
bool CBattleHeadquartersPost::IsInRange(BattlePoint p, int32_t range) const
{
    const int32_t dx = std::max(0, Abs(p.x - m_centre.x) - m_halfSize);
    const int32_t dy = std::max(0, Abs(p.y - m_centre.y) - m_halfSize);
    return range > 0 && VectorLength({dx, dy}) < range;
}

BattlePoint BattleField::GetPlacement(int side, int n) const
{
    // Two ranks of five in front of the headquarters.
    const int32_t dir = side == 0 ? 1 : -1;
    // Example for n = 7: rank 7 / 5 = 1 stands 300 + 250 = 550 units ahead of the post, so side 0
    // gets x = 6,400 - (2,600 - 550) = 4,350 and side 1 the mirrored 8,450. File 7 % 5 = 2 is the
    // middle one, at y = 6,400.
    const int32_t x = kFieldCentre - dir * (kHeadquartersOffset - (300 + 250 * (n / 5)) * kUnit);
    const int32_t y = kFieldCentre + ((n % 5) - 2) * 220 * kUnit;
    return {x, y};
}

BattlePoint BattleField::GetFacing(int side, int n) const
{
    BattlePoint p = GetPlacement(side, n);
    // The facing is a point to look at, 500 units from the placement towards the other side, not a
    // direction vector.
    p.x += (side == 0 ? 1 : -1) * 500 * kUnit;
    return p;
}

uint32_t BattleField::GetCellFlags(BattlePoint) const
{
    return 0;
}

int BattleField::GetTerrainKind(BattlePoint) const
{
    return 1;
}

bool BattleField::IsBlocked(BattlePoint p) const
{
    const int32_t lo = 3200 * kUnit;
    const int32_t hi = 9600 * kUnit;
    // The lower edges belong to the field and the upper ones do not: 3,200 is open, 9,600 is
    // blocked.
    return p.x < lo || p.x >= hi || p.y < lo || p.y >= hi;
}

void BattleField::SetUpPlain()
{
    m_headquarters[0].Set(0, {kFieldCentre - kHeadquartersOffset, kFieldCentre}, kHeadquartersHalf);
    m_headquarters[1].Set(1, {kFieldCentre + kHeadquartersOffset, kFieldCentre}, kHeadquartersHalf);
}

BattleField& GetBattleField()
{
    if (s_field != nullptr) {
        return *s_field;
    }
    // Runs on every call while no field is installed, so the posts have their positions before
    // anyone asks, with no separate setup step.
    s_plain.SetUpPlain();
    return s_plain;
}

void InstallBattleField(BattleField* field)
{
    // Only the pointer is kept, so the field must outlive its installation; null brings the plain
    // field back.
    s_field = field;
}

IBtlFocusableObj* BattleField::GetHeadquartersObject(int side)
{
    // The cast turns a negative side into a huge number, so one comparison rejects both -1 and 2
    // before the array is indexed.
    return unsigned(side) < 2u ? &m_headquarters[side] : nullptr;
}

bool BattleField::HeadquartersContains(int side, BattlePoint p)
{
    return unsigned(side) < 2u && m_headquarters[side].Contains(p);
}

bool BattleField::HeadquartersInRange(int side, BattlePoint p, int32_t range)
{
    return unsigned(side) < 2u && m_headquarters[side].IsInRange(p, range);
}

void BattleField::MarkHeadquartersAttacked(int side, int)
{
    if (unsigned(side) < 2u) {
        m_headquarters[side].attackedThisTick = 1;
    }
}

void BattleField::ClearObjectAttacks()
{
    for (CBattleHeadquartersPost& post : m_headquarters) {
        post.attackedThisTick = 0;
    }
}

bool BattleField::IsStepBlocked(BattlePoint, BattlePoint to, const IBtlGridUnit*) const
{
    return IsBlocked(to);
}

bool BattleField::HasLineOfFire(BattlePoint, BattlePoint, int32_t* rangeBonus) const
{
    if (rangeBonus != nullptr) {
        *rangeBonus = 0;
    }
    return true;
}

bool BattleField::IsLineBlocked(BattlePoint, BattlePoint to, const IBtlGridUnit*, uint32_t) const
{
    // Open ground has no obstacles inside its bounds, so only the end point is tested.
    return IsBlocked(to);
}

BattlePoint BattleField::PassableToward(BattlePoint from, BattlePoint to, const IBtlGridUnit*, uint32_t) const
{
    return IsBlocked(to) ? from : to;
}

int BattleField::CountOwnOnLine(BattlePoint, BattlePoint, int, const IBtlGridUnit*) const
{
    return 0;
}

int BattleField::FindUnitRoute(CUnitFormation& unit, BattlePoint, BattlePoint to, uint32_t)
{
    // Open ground: the straight line is the way wherever the unit may stand.
    if (unit.route != nullptr) {
        // The old route is cleared even when the target turns out to be blocked, so a failed
        // search leaves no stale path behind.
        ClearUnitRoute(*unit.route);
    }
    return IsBlocked(to) ? 0 : 1;
}

namespace {

constexpr int32_t kHeadquartersHalfDiagonal = 290'000; // 4 cells x 51,200 x the root of 2, rounded up

// The loaded map's grid and objects; the plain field stands in where a piece is missing.
class GridBattleField : public BattleField {
public:
    IBtlFocusableObj* GetHeadquartersObject(int side) override
    {
        if (CBtlObjHeadQuarters* hq = ::GetHeadquarters(side)) {
            return hq;
        }
        return BattleField::GetHeadquartersObject(side);
    }
    bool HeadquartersContains(int side, BattlePoint p) override
    {
        if (CBtlObjHeadQuarters* hq = ::GetHeadquarters(side)) {
            return hq->ContainsPosition(p) != 0;
        }
        return BattleField::HeadquartersContains(side, p);
    }
    bool HeadquartersInRange(int side, BattlePoint p, int32_t range) override
    {
        if (CBtlObjHeadQuarters* hq = ::GetHeadquarters(side)) {
            // Beyond half the square's diagonal plus the range no corner can be in range.
            const BattlePoint c = hq->m_centrePosition;
            // A cheap rejection before the exact test. With a range of 102,400 (100 units),
            // anything 392,400 or more from the centre is out without looking at the square
            // itself.
            if (range <= 0 || VectorLength({p.x - c.x, p.y - c.y}) >= range + kHeadquartersHalfDiagonal) {
                return false;
            }
            return hq->IsInRange(p, range) != 0;
        }
        return BattleField::HeadquartersInRange(side, p, range);
    }
    void MarkHeadquartersAttacked(int side, int unitSlot) override
    {
        if (CBtlObjHeadQuarters* hq = ::GetHeadquarters(side)) {
            hq->m_attacked = 1;
            // Masking keeps the shift within the 32 bits; slots 32 apart share a bit.
            hq->m_attackerMask |= 1u << (unitSlot & 31);
            return;
        }
        BattleField::MarkHeadquartersAttacked(side, unitSlot);
    }
    void ClearObjectAttacks() override
    {
        for (int side = 0; side < 2; ++side) {
            if (CBtlObjHeadQuarters* hq = ::GetHeadquarters(side)) {
                hq->m_attacked = 0;
                hq->m_attackerMask = 0;
            }
        }
        for (int n = 0; n < kGateCapacity; ++n) {
            if (CBtlObjDoor* gate = GetGateByIndex(n)) {
                gate->m_attacked = 0;
            }
        }
        // The inherited posts are cleared too, because a side without a headquarters object has
        // its attacks marked there.
        BattleField::ClearObjectAttacks();
    }
    void RunHeadquartersSiege() override
    {
        for (int side = 0; side < 2; ++side) {
            if (CBtlObjHeadQuarters* hq = ::GetHeadquarters(side)) {
                hq->SiegeStep();
            }
        }
    }
    BattlePoint GetPlacement(int side, int n) const override
    {
        if (CBtlObjHeadQuarters* hq = ::GetHeadquarters(side)) {
            // An index outside 0 to 9 is clamped to the nearest guard point: -1 uses the first and
            // 12 the last.
            return hq->m_guardPoints[n < 0 ? 0 : (n > 9 ? 9 : n)];
        }
        return BattleField::GetPlacement(side, n);
    }
    BattlePoint GetFacing(int side, int n) const override
    {
        if (CBtlObjHeadQuarters* hq = ::GetHeadquarters(side)) {
            return hq->m_guardFacings[n < 0 ? 0 : (n > 9 ? 9 : n)];
        }
        return BattleField::GetFacing(side, n);
    }
    uint32_t GetCellFlags(BattlePoint p) const override
    {
        const GridCell* cell = GetGridCell(PosToWorldCell(p));
        return cell != nullptr ? cell->flags : 0;
    }
    bool IsInOpenSight(BattlePoint p) const override
    {
        const GridCell* cell = GetGridCell(PosToWorldCell(p));
        return cell == nullptr || (cell->flags & (kCellWall | kCellSealed)) != 0;
    }
    int GetTerrainKind(BattlePoint p) const override
    {
        const GridCell* cell = GetGridCell(PosToWorldCell(p));
        return cell != nullptr ? cell->terrainType : 1;
    }
    bool IsBlocked(BattlePoint p) const override
    {
        const BattleGrid* grid = GetBattleGrid();
        // The order matters: the grid is known to exist before it is dereferenced, and points
        // outside the field are rejected before a cell is worked out. With no grid everything
        // counts as blocked.
        return grid == nullptr || BattleField::IsBlocked(p) || IsImpassableAt(PosToWorldCell(p), *grid) != 0;
    }
    bool IsStepBlocked(BattlePoint from, BattlePoint to, const IBtlGridUnit* unit) const override
    {
        // The leading :: is needed to reach the free function; a plain call would find this member
        // and recurse.
        return BattleField::IsBlocked(to) || ::IsStepBlocked(from, to, unit) != 0;
    }
    bool IsLineBlocked(BattlePoint from, BattlePoint to, const IBtlGridUnit* unit, uint32_t options) const override
    {
        BattleGrid* grid = GetBattleGrid();
        BattlePoint out;
        return grid == nullptr || BattleField::IsBlocked(to) || WalkLine(from, *grid, to, out, unit, options) != 0;
    }
    BattlePoint PassableToward(BattlePoint from, BattlePoint to, const IBtlGridUnit* unit,
                               uint32_t options) const override
    {
        BattleGrid* grid = GetBattleGrid();
        // Without a grid IsBlocked refuses every point, so the unit is kept where it stands.
        if (grid == nullptr) {
            return from;
        }
        BattlePoint out;
        FindPassableNearTarget(*grid, out, to, from, unit, options);
        return out;
    }
    int CountOwnOnLine(BattlePoint from, BattlePoint to, int side, const IBtlGridUnit* unit) const override
    {
        return CountOccupiedOnLine(from, to, side, unit);
    }
    bool HasLineOfFire(BattlePoint from, BattlePoint to, int32_t* rangeBonus) const override
    {
        // Cleared up front because without a grid the test below succeeds before
        // HasLineOfFirePoints is called.
        if (rangeBonus != nullptr) {
            *rangeBonus = 0;
        }
        return GetBattleGrid() == nullptr || HasLineOfFirePoints(from, to, rangeBonus) != 0;
    }
    int FindUnitRoute(CUnitFormation& unit, BattlePoint from, BattlePoint to, uint32_t options) override
    {
        // Without a route to fill or a grid to search, the straight line rule of the plain field
        // decides.
        if (unit.route == nullptr || GetBattleGrid() == nullptr) {
            return BattleField::FindUnitRoute(unit, from, to, options);
        }
        ClearUnitRoute(*unit.route);
        // An empty waypoint list is passed as null, the same as having none.
        const PathList* via =
            unit.pendingWaypoints != nullptr && unit.pendingWaypoints->count > 0 ? unit.pendingWaypoints : nullptr;
        return FindRouteVia(from, *unit.route, to, &unit, options, via);
    }
};

GridBattleField s_gridField;

} // namespace

BattleField* GetGridBattleField()
{
    // The inherited posts need their positions before the field is handed out, since the fallbacks
    // read them. The field is not installed here; that takes a call to InstallBattleField.
    s_gridField.SetUpPlain();
    return &s_gridField;
}
