/*
 * Holds the graph the citizens walk on: points, roads between two points, and houses, each with a
 * short list of who stands on it. Build places the points and then joins them with roads, which
 * link themselves into both ends; through those links a node can look for someone in the way or
 * ask how high the surface is. Geometry is done in whole pixels with 64-bit products, comparing
 * values scaled by a length instead of dividing.
 */
#include "strategy/screen/citizen_road.h"

#include <cstdlib>

#include "strategy/screen/citizen.h"
#include "strategy/screen/city_road_tables.h"
#include "world/random.h"

namespace {

struct Pixel {
    int32_t x, y;
};

Pixel ToPixel(RoadPoint p)
{
    return Pixel{p.x >> kMapUnitShift, p.y >> kMapUnitShift};
}

int64_t Cross(Pixel a, Pixel b)
{
    return int64_t(a.x) * b.y - int64_t(a.y) * b.x;
}

int64_t Dot(Pixel a, Pixel b)
{
    return int64_t(a.x) * b.x + int64_t(a.y) * b.y;
}

Pixel Minus(Pixel a, Pixel b)
{
    return Pixel{a.x - b.x, a.y - b.y};
}

// The squared length must fit an int, so u may be at most about 46340 long.
int32_t Length(Pixel u)
{
    return IntSqrt(int(Dot(u, u)));
}

} // namespace

int CCitizenBasePath::Place(RoadPoint position, int32_t width)
{
    for (CCitizenBasePath*& link : m_links) {
        link = nullptr;
    }
    for (CCitizenBaseObj*& occupant : m_occupants) {
        occupant = nullptr;
    }
    m_position = position;
    m_width = width;
    m_active = 1;
    return 1;
}

// Does nothing when every slot is taken; HasFreeOccupantSlot tells beforehand. Adding a citizen
// twice uses two slots, and RemoveOccupant frees one per call.
void CCitizenBasePath::AddOccupant(CCitizenBaseObj* citizen)
{
    for (CCitizenBaseObj*& occupant : m_occupants) {
        if (occupant == nullptr) {
            occupant = citizen;
            return;
        }
    }
}

void CCitizenBasePath::RemoveOccupant(CCitizenBaseObj* citizen)
{
    for (CCitizenBaseObj*& occupant : m_occupants) {
        if (occupant == citizen) {
            occupant = nullptr;
            return;
        }
    }
}

bool CCitizenBasePath::HasFreeOccupantSlot() const
{
    for (const CCitizenBaseObj* occupant : m_occupants) {
        if (occupant == nullptr) {
            return true;
        }
    }
    return false;
}

// direction has length kDirectionLength, so side and ahead are pixel distances times that length,
// as sum is. Facing along +x with radii 10 and 15, factor 2 and a radius argument of 30 pixels,
// someone at (40, 20) blocks: 20 < 25, 40 < 50 and 2000 < 60 * 60. At (40, 30) the sideways gap is
// too wide. Someone on the very same spot is not ahead and does not block.
CCitizenBaseObj* CCitizenBasePath::FindNearestOccupantAhead(const CCitizenBaseObj* citizen, RoadPoint direction,
                                                            int32_t factor, int32_t radius) const
{
    const Pixel c = ToPixel(citizen->m_position);
    const int64_t r = citizen->m_radius >> kMapUnitShift;
    const int64_t reach = int64_t(factor) * (radius >> kMapUnitShift);
    CCitizenBaseObj* best = nullptr;
    int64_t bestD = 0;
    for (CCitizenBaseObj* o : m_occupants) {
        if (o == nullptr || o == citizen) {
            continue;
        }
        const Pixel d = Minus(ToPixel(o->m_position), c);
        const int64_t dist = Dot(d, d);
        const int64_t sum = (r + (o->m_radius >> kMapUnitShift)) * kDirectionLength;
        const int64_t side = std::llabs(int64_t(direction.y) * d.x - int64_t(direction.x) * d.y);
        const int64_t ahead = int64_t(direction.x) * d.x + int64_t(direction.y) * d.y;
        if (dist < reach * reach && side < sum && ahead > 0 && ahead < factor * sum &&
            (best == nullptr || dist < bestD)) {
            best = o;
            bestD = dist;
        }
    }
    return best;
}

// The citizen's own node wins even if a neighbour holds someone closer, and among neighbours the
// first hit is taken. The search goes one link deep. GetBlockerNeighbours may fill at most
// kRoadNodeLinks entries.
CCitizenBaseObj* CCitizenBasePath::FindBlocker(const CCitizenBaseObj* citizen, RoadPoint direction, int32_t factor,
                                               int32_t radius)
{
    if (CCitizenBaseObj* own = FindNearestOccupantAhead(citizen, direction, factor, radius)) {
        return own;
    }
    CCitizenBasePath* neighbours[kRoadNodeLinks] = {};
    const int count = GetBlockerNeighbours(neighbours);
    for (int i = 0; i < count; ++i) {
        if (neighbours[i] == nullptr) {
            continue;
        }
        if (CCitizenBaseObj* found = neighbours[i]->FindNearestOccupantAhead(citizen, direction, factor, radius)) {
            return found;
        }
    }
    return nullptr;
}

int CCitizenBasePoint::PlaceOnTerrain(RoadPoint position, const int32_t* heights, int32_t heightsPerRow, int32_t rows)
{
    Place(position, 0);
    const Pixel p = ToPixel(position);
    int cx = p.x / kTerrainCellPixels;
    int cy = p.y / kTerrainCellPixels;
    cx = cx < 257 ? cx : 257;
    cy = cy < 257 ? cy : 257;
    // Without a height grid, or off it, the ground is level.
    m_groundHeight = heights != nullptr && cx >= 0 && cy >= 0 && cx < heightsPerRow && cy < rows
                         ? heights[size_t(cy) * size_t(heightsPerRow) + size_t(cx)]
                         : 0;
    return 1;
}

// The point takes the width of its widest road, and unlinking does not shrink it again. With no
// free slot it returns 0 and changes nothing.
int CCitizenBasePoint::LinkRoad(CCitizenRoad* road)
{
    for (CCitizenBasePath*& link : m_links) {
        if (link == nullptr) {
            link = road;
            m_width = road->m_width > m_width ? road->m_width : m_width;
            return 1;
        }
    }
    return 0;
}

void CCitizenBasePoint::UnlinkRoad(const CCitizenRoad* road)
{
    for (CCitizenBasePath*& link : m_links) {
        // The loop goes on after a match, since a road with both ends at this point holds two
        // slots.
        if (link == road) {
            link = nullptr;
        }
    }
}

CCitizenRoad* CCitizenBasePoint::GetLinkedRoad(int i) const
{
    return i >= 0 && i < kRoadNodeLinks ? static_cast<CCitizenRoad*>(m_links[i]) : nullptr;
}

int32_t CCitizenBasePoint::GetSurfaceHeight(RoadPoint point) const
{
    bool found = false;
    int32_t best = 0;
    for (int i = 0; i < kRoadNodeLinks; ++i) {
        const CCitizenRoad* road = GetLinkedRoad(i);
        // Where several roads cover the point the highest surface wins; found lets a negative
        // height replace the starting 0.
        if (road != nullptr && road->IsInStrip(point)) {
            const int32_t h = road->GetSurfaceHeight(point);
            best = !found || h > best ? h : best;
            found = true;
        }
    }
    return best;
}

int CCitizenBasePoint::GetBlockerNeighbours(CCitizenBasePath** out) const
{
    for (int i = 0; i < kRoadNodeLinks; ++i) {
        out[i] = m_links[i];
    }
    return kRoadNodeLinks;
}

int CCitizenHouse::Setup(CHouse* facility, RoadPoint position, const int32_t* heights, int32_t heightsPerRow,
                         int32_t rows)
{
    m_facility = nullptr;
    // This pair equals what an empty lot without a mode gives, so RefreshResidents does nothing
    // for such a house until its facility changes.
    m_cachedDesign = -1;
    m_cachedMode = 3;
    PlaceOnTerrain(position, heights, heightsPerRow, rows);
    m_facility = facility;
    return 1;
}

int CCitizenHouse::GetBlockerNeighbours(CCitizenBasePath** out) const
{
    out[0] = m_links[0];
    return 1;
}

void CCitizenRoad::Deactivate()
{
    for (int i = 0; i < 2; ++i) {
        if (CCitizenBasePoint* end = GetEnd(i)) {
            end->UnlinkRoad(this);
        }
    }
    CCitizenBasePath::Deactivate();
}

// Place clears the links, so the ends are stored after it. When an end has no free slot the road
// stays active and keeps both end pointers, but its arch remains 0 and it returns 0; if a is full,
// b is not linked.
int CCitizenRoad::Connect(CCitizenBasePoint* a, CCitizenBasePoint* b, int32_t width, int32_t arch)
{
    if (a == nullptr || b == nullptr) {
        return 0;
    }
    m_arch = 0;
    Place(RoadPoint{(a->m_position.x + b->m_position.x) / 2, (a->m_position.y + b->m_position.y) / 2}, width);
    m_links[0] = a;
    m_links[1] = b;
    if (a->LinkRoad(this) == 0 || b->LinkRoad(this) == 0) {
        return 0;
    }
    m_arch = arch;
    return 1;
}

CCitizenBasePoint* CCitizenRoad::GetEnd(int i) const
{
    return i == 0 || i == 1 ? static_cast<CCitizenBasePoint*>(m_links[i]) : nullptr;
}

CCitizenBasePoint* CCitizenRoad::GetOtherEnd(const CCitizenBasePoint* point) const
{
    if (point == nullptr) {
        return nullptr;
    }
    if (point == GetEnd(0)) {
        return GetEnd(1);
    }
    return point == GetEnd(1) ? GetEnd(0) : nullptr;
}

RoadPoint CCitizenRoad::GetVectorFrom(const CCitizenBasePoint* point) const
{
    const CCitizenBasePoint* other = GetOtherEnd(point);
    if (other == nullptr) {
        return RoadPoint{};
    }
    return RoadPoint{other->m_position.x - point->m_position.x, other->m_position.y - point->m_position.y};
}

int32_t CCitizenRoad::GetLength() const
{
    const CCitizenBasePoint* p = GetEnd(0);
    const CCitizenBasePoint* q = GetEnd(1);
    return p != nullptr && q != nullptr ? Length(Minus(ToPixel(q->m_position), ToPixel(p->m_position))) : 0;
}

// Products with u carry a factor of the road's length, so the width is multiplied by it too. The
// width counts to each side and past each end: for a road from (0, 0) to (100, 0) of width 10, lw
// is 1000, (-8, 9) is inside with 900 and -800, and (-12, 0) is outside with -1200.
bool CCitizenRoad::IsInStrip(RoadPoint point) const
{
    const CCitizenBasePoint* pe = GetEnd(0);
    const CCitizenBasePoint* qe = GetEnd(1);
    if (pe == nullptr || qe == nullptr) {
        return false;
    }
    const Pixel p = ToPixel(pe->m_position);
    const Pixel q = ToPixel(qe->m_position);
    const Pixel at = ToPixel(point);
    const Pixel u = Minus(q, p);
    const int64_t lw = int64_t(Length(u)) * (m_width >> kMapUnitShift);
    return std::llabs(Cross(u, Minus(at, p))) <= lw && Dot(Minus(at, p), u) >= -lw && Dot(Minus(q, at), u) >= -lw;
}

// Like IsInStrip but open past the far end: with far given, only points before the near end are
// cut off, and with null neither end is checked. A far that is not an end of this road gives
// false.
bool CCitizenRoad::IsInEntry(RoadPoint point, const CCitizenBasePoint* far) const
{
    const CCitizenBasePoint* pe = GetEnd(0);
    const CCitizenBasePoint* qe = GetEnd(1);
    if (far != nullptr) {
        pe = GetOtherEnd(far);
        qe = far;
    }
    if (pe == nullptr || qe == nullptr) {
        return false;
    }
    const Pixel p = ToPixel(pe->m_position);
    const Pixel u = Minus(ToPixel(qe->m_position), p);
    const Pixel at = Minus(ToPixel(point), p);
    const int64_t lw = int64_t(Length(u)) * (m_width >> kMapUnitShift);
    if (std::llabs(Cross(u, at)) > lw) {
        return false;
    }
    return far == nullptr || Dot(at, u) >= 0;
}

int32_t CCitizenRoad::GetHeight(RoadPoint point) const
{
    const CCitizenBasePoint* pe = GetEnd(0);
    const CCitizenBasePoint* qe = GetEnd(1);
    if (pe == nullptr || qe == nullptr) {
        return 0;
    }
    const Pixel p = ToPixel(pe->m_position);
    const Pixel u = Minus(ToPixel(qe->m_position), p);
    const int64_t uu = Dot(u, u);
    const int64_t e = uu > 1 ? uu : 1;
    const int64_t c = Dot(Minus(ToPixel(point), p), u);
    const int64_t t = ((2 * c - e) * 256) / e; // -256 at end 0, +256 at end 1
    // An arch of 2 adds 49152 * 100 / 65536 = 75 in the middle and 50 a quarter of the way along,
    // where t is -128. Near the ends the term turns negative and is cut to 0, leaving the straight
    // slope between the two ground heights.
    int64_t bump = ((49152 - t * t) * m_arch * 50) / 65536;
    bump = bump > 0 ? bump : 0;
    return int32_t(pe->m_groundHeight + (c * (qe->m_groundHeight - pe->m_groundHeight)) / e + bump);
}

int32_t CCitizenRoad::GetSurfaceHeight(RoadPoint point) const
{
    // A road without an arch reports 0, not its ground height.
    return m_arch <= 0 ? 0 : GetHeight(point);
}

int CCitizenRoad::GetBlockerNeighbours(CCitizenBasePath** out) const
{
    out[0] = m_links[0];
    out[1] = m_links[1];
    return 2;
}

// True once point is at least distance pixels beyond target along direction; a negative distance
// answers early. With direction (16384, 0), distance -5 and target x 100, x 95 is the first to
// pass. A zero direction passes at once, as both sides are 0.
bool HasReachedPoint(RoadPoint point, RoadPoint target, RoadPoint direction, int32_t distance)
{
    // The direction keeps its 16384 scale: only positions drop to whole pixels.
    const Pixel d{direction.x, direction.y};
    const Pixel pt = Minus(ToPixel(point), ToPixel(target));
    return Dot(pt, d) >= int64_t(Length(d)) * distance;
}

int CCityRoadNetwork::Build(int design, const int32_t* heights, int32_t heightsPerRow, int32_t rows)
{
    const CityPointEntry* points = GetCityPointTable(design);
    const CityRoadEntry* roads = GetCityRoadTable(design);
    if (points == nullptr || roads == nullptr) {
        return 0;
    }
    // Comes after the table check, so a design without tables leaves the old network standing.
    Release();
    m_pointCount = 0;
    while (m_pointCount < kCityPointCap && points[m_pointCount].x != -1 && points[m_pointCount].y != -1) {
        const CityPointEntry& p = points[m_pointCount];
        m_points[m_pointCount].PlaceOnTerrain(RoadPoint{p.x, p.y}, heights, heightsPerRow, rows);
        ++m_pointCount;
    }
    m_roadCount = 0;
    while (m_roadCount < kCityRoadCap) {
        const CityRoadEntry& r = roads[m_roadCount];
        if (r.a < 0 || r.b < 0 || r.width < 0 || r.arch < 0 || r.a >= m_pointCount || r.b >= m_pointCount) {
            break; // the list ends, also at a point that was not placed
        }
        // A full end leaves the road placed but linked only where there was room.
        m_roads[m_roadCount].Connect(&m_points[r.a], &m_points[r.b], r.width << kMapUnitShift, r.arch);
        ++m_roadCount;
    }
    return 1;
}

void CCityRoadNetwork::Release()
{
    for (CCitizenHouse& house : m_houses) {
        if (house.m_active != 0) {
            house.Deactivate();
        }
    }
    // Roads go before points because a road's Deactivate writes into the link slots of its ends.
    for (CCitizenRoad& road : m_roads) {
        if (road.m_active != 0) {
            road.Deactivate();
        }
    }
    for (CCitizenInterSection& point : m_points) {
        if (point.m_active != 0) {
            point.Deactivate();
        }
    }
    m_pointCount = 0;
    m_roadCount = 0;
}
