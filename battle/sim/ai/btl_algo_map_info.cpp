/*
 * Turns a map's stored route points into the lines, routes, gate points and object list that the
 * battle AI plans with, and keeps their state current. Build reads the records and hands them to
 * BuildFromPoints, which binds each point on the grid to a headquarters, fort, gate or bare point
 * before anything is derived from it. UpdateBeforeThink then refreshes holders, sightings and unit
 * objectives, and UpdateForSide moves a side's current line from those results, so it has to come
 * second. The point flags are the shared state: the updates write them, and the line searches and
 * waypoint choice read them. The free functions at the end answer questions from this state and
 * accept a null map info.
 */
#include "battle/sim/ai/btl_algo_map_info.h"

#include <algorithm>
#include <string>

#include "battle/sim/ai/battle_ai.h"
#include "battle/sim/ai/btl_ai_helpers.h"
#include "battle/sim/ai/btl_algo_common.h"
#include "battle/sim/battle_face.h"
#include "battle/sim/battle_state.h"
#include "battle/sim/map/battle_grid.h"
#include "battle/sim/map/map_indices.h"
#include "battle/sim/map/map_objects.h"
#include "battle/sim/map/obj_manager.h"
#include "battle/sim/pooled_list.h"
#include "battle/sim/unit_figures.h"
#include "battle/sim/unit_formation.h"
#include "host/bytes.h"
#include "platform/err_log_file.h"
#include "platform/resources/resource_streams.h"
#include "world/adjust_param.h"

namespace {

constexpr int kFirstSpecialMapId = 45;
constexpr int kLastSpecialMapId = 47;
constexpr int kSpecialFieldMapId = 39;
// Special ids are numbered directly after these records: id 45 becomes number 28 and so record
// index 27, and id 47 becomes number 30 and index 29.
constexpr int kOrdinaryRecords = 27;
constexpr int kGateSlots = 4;
constexpr int32_t kNearHeadquarters = 1'228'800;
// A unit counts at a bare point only when strictly nearer than this. The headquarters radius above
// is three times as large and includes its edge.
constexpr int32_t kPointHoldRange = 409'600;
constexpr int kParamHeadquartersDamage = 174;

// Steps from a gate's route point to its gate points, per face: along the wall (face 0x40 one
// way, 0x80 the other) and back against the gate's facing, into the wall's outer row.
struct GateStep {
    int along;
    int back;
};
constexpr GateStep kGatePointSteps[kAiGatePointSteps] = {{5, 0}, {6, 0}, {6, 1}};
// The gate facings: +x, -x, +y, -y.
constexpr CellPoint kFacingStep[4] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};

// Reads one map's whole block of points in a single piece. The output array is written only after
// the full block has arrived, so on false the caller still has to fill it, as Build does.
bool ReadRoutePoints(int index, AiRoutePoint* out)
{
    CResManFileInputStream stream;
    if (index < 0 || !stream.Open(kAiRoutePointsResource)) {
        return false;
    }
    uint8_t bytes[kAiRoutePoints * kAiRoutePointBytes] = {};
    // Each map owns one block of kAiRoutePoints records, so index 2 starts exactly two blocks into
    // the resource.
    const uint32_t at = uint32_t(index) * sizeof(bytes);
    const bool ok = stream.SeekTo(at) == at && stream.ReadWithWait(bytes, 0, sizeof(bytes), 1) == sizeof(bytes);
    stream.Close();
    if (!ok) {
        return false;
    }
    for (int i = 0; i < kAiRoutePoints; ++i) {
        out[i] = ParseRoutePoint(bytes + i * kAiRoutePointBytes);
    }
    return true;
}

// The cells of the battle grid: a point beyond them has no object and stays out of the lines.
bool IsGridCell(int32_t x, int32_t y)
{
    return x >= kFieldFirstWorldCell && x <= kFieldLastWorldCell && y >= kFieldFirstWorldCell &&
           y <= kFieldLastWorldCell;
}

// Searches headquarters first, then forts, then gates, and returns the first one covering the
// cell. Null means the cell is bare, which BuildFromPoints answers with a point object of its own.
IBtlFocusableObj* FindObjectAtCell(CellPoint cell)
{
    for (int side = 0; side < 2; ++side) {
        if (CBtlObjHeadQuarters* hq = GetHeadquarters(side); hq != nullptr && hq->ContainsCell(cell)) {
            return hq;
        }
    }
    for (int n = 0; n < kFortCapacity; ++n) {
        if (CBtlObjFort* fort = GetFortByIndex(n); fort != nullptr && fort->ContainsCell(cell)) {
            return fort;
        }
    }
    for (int n = 0; n < kGateSlots; ++n) {
        if (CBtlObjDoor* gate = GetGateByIndex(n); gate != nullptr && gate->ContainsCell(cell)) {
            return gate;
        }
    }
    return nullptr;
}

// Gives -1 for null, so callers can compare the kind of a point that lies off the grid without
// testing its object first.
int KindOf(const IBtlFocusableObj* object)
{
    return object != nullptr ? object->GetKind() : -1;
}

// Every side other than 0 maps to side 1's flag, so callers mask or check the side before they
// ask.
uint32_t HeldFlag(int side)
{
    return side == 0 ? kPointHeld0 : kPointHeld1;
}

// Some unit of the other side in sight has the object in its reach list.
bool IsReachedByEnemy(const IBtlFocusableObj* object, int side)
{
    for (const PooledNode* e = GetSideUnitList(1 - side)->First(); e != nullptr; e = e->next) {
        const CUnitFormation* u = static_cast<const CUnitFormation*>(e->object);
        if ((u->flags & kUnitInSight) != 0 && u->reachList.Find(object) != nullptr) {
            return true;
        }
    }
    return false;
}

// Returns 0 on a bad index, a failed open or a short read, which a caller cannot tell from a
// record whose flags are all clear.
uint32_t ReadMapFlags(int index)
{
    CResManFileInputStream stream;
    if (index < 0 || !stream.Open(kAiMapFlagsResource)) {
        return 0;
    }
    uint8_t bytes[4] = {};
    uint32_t flags = 0;
    if (stream.SeekTo(uint32_t(index) * kAiMapFlagsRecordBytes) == uint32_t(index) * kAiMapFlagsRecordBytes &&
        stream.ReadWithWait(bytes, 0, 4, 1) == 4) {
        flags = host::ReadLE32(bytes);
    }
    stream.Close();
    return flags;
}

} // namespace

// Map numbers count from 1 and record indices from 0. An id outside both ranges gives -1, and
// GetAIMapRecordIndex turns 0 as well as -1 into -1, which both readers refuse.
int GetAIMapNumber(int mapId)
{
    if (mapId >= kFirstSpecialMapId && mapId <= kLastSpecialMapId) {
        return kOrdinaryRecords + 1 + mapId - kFirstSpecialMapId;
    }
    // The map number is the field number the map's pictures and objects are read by.
    return mapId >= 0 && mapId < kAiMapIdCount ? GetFieldNumber(mapId) : -1;
}

int GetAIMapRecordIndex(int mapId)
{
    const int number = GetAIMapNumber(mapId);
    return number > 0 ? number - 1 : -1;
}

// Id 39 is special here although GetAIMapNumber numbers it like an ordinary field, so being
// special does not imply one of the extra records.
int IsSpecialMapId(int mapId)
{
    return (mapId >= kFirstSpecialMapId && mapId <= kLastSpecialMapId) || mapId == kSpecialFieldMapId ? 1 : 0;
}

CBtlAlgoMapInfo::~CBtlAlgoMapInfo()
{
    Release();
}

// Decodes one little-endian record. The four per-line byte tables start eight bytes apart, so
// kAiLines cannot grow past 8 without one table running into the next. The last field ends at byte
// 56, and the object pointer is left for BuildFromPoints to set.
AiRoutePoint ParseRoutePoint(const uint8_t* bytes)
{
    AiRoutePoint p;
    p.cellX = int32_t(host::ReadLE32(bytes));
    p.cellY = int32_t(host::ReadLE32(bytes + 4));
    for (int k = 0; k < kAiLines; ++k) {
        p.weight[k] = bytes[8 + k];
        p.order[k] = bytes[16 + k];
        p.member[k] = bytes[24 + k];
        p.position[k] = bytes[32 + k];
    }
    p.flags = host::ReadLE32(bytes + 40);
    p.behind = int32_t(host::ReadLE32(bytes + 44));
    p.fallBack = int32_t(host::ReadLE32(bytes + 48));
    p.facing = int32_t(host::ReadLE32(bytes + 52));
    // A point index out of range would index past the ten points.
    if (p.behind < 0 || p.behind >= kAiRoutePoints) {
        p.behind = kAiNoPoint;
    }
    if (p.fallBack < 0 || p.fallBack >= kAiRoutePoints) {
        p.fallBack = kAiNoPoint;
    }
    return p;
}

// Releases the routes before clearing the rest, since their nodes go back to the grid's pool. It
// also wipes mapId, mapFlags and the allocator, which is why its callers save or reapply those.
void CBtlAlgoMapInfo::Reset()
{
    Release();
    for (auto& side : lines) {
        for (AiLine& line : side) {
            line.count = 0;
            line.passGate = 0;
        }
    }
    for (int i = 0; i < kAiRoutePoints; ++i) {
        points[i] = AiRoutePoint();
        pointObjects[i] = CBtlObjPoint();
    }
    mapId = -1;
    mapFlags = 0;
    lineCount = 0;
    // Starts at 1 because totalLineCount - 1 serves as the outermost line index throughout and
    // must not fall below 0.
    totalLineCount = 1;
    frontLimit = 0;
    waitLine = 0;
    currentLine[0] = currentLine[1] = 0;
    sightings[0] = sightings[1] = 0;
    previousSightings[0] = previousSightings[1] = 0;
    weakestGate = 0;
    gatePressure = 0;
    gateOnLine = 0;
    passGatePresent = 0;
    passGateBroken = 0;
    linePointCount = 0;
    objectCount = 0;
    for (int g = 0; g < kAiGatePoints; ++g) {
        gatePoints[g] = AiGatePoint();
        gatePointObjects[g] = CBtlObjPoint();
    }
    gatePointCount = 0;
    gateFaceCount = 0;
    allocator = nullptr;
}

void CBtlAlgoMapInfo::Build(int id, ovgl::IMemoryAllocator* heap)
{
    AiRoutePoint read[kAiRoutePoints];
    // A field without its record has no route points: every point lies off the grid.
    if (!ReadRoutePoints(GetAIMapRecordIndex(id), read)) {
        for (AiRoutePoint& p : read) {
            p = AiRoutePoint();
        }
    }
    const uint32_t flags = ReadMapFlags(GetAIMapRecordIndex(id));
    // Has to be set before the call below, which tests the id for special fields and names it in
    // its log lines.
    mapId = id;
    BuildFromPoints(read);
    mapId = id;
    // The flags and the allocator can be stored only now, because the Reset inside BuildFromPoints
    // clears both.
    mapFlags = flags;
    allocator = heap;
    // The front limit of a special field follows its map id.
    if (IsSpecialMapId(id)) {
        // Replaces the limit found by the search in BuildFromPoints. With totalLineCount 5 this
        // gives frontLimit 1 and waitLine 2. Id 39 then raises frontLimit to 2 but leaves waitLine
        // at 2, until UpdateCurrentLines lifts it to 3 under the waiting strategy.
        frontLimit = MinInt(1, totalLineCount - 1);
        waitLine = MinInt(frontLimit + 1, totalLineCount - 1);
        if (id == kSpecialFieldMapId) {
            frontLimit = 2;
        }
    }
}

// Rebuilds everything from the given points. The source must not be this object's own points
// array, because Reset clears that before the copying starts. The steps build on each other:
// objects, line limits, gate points, lines, routes, then the object list.
void CBtlAlgoMapInfo::BuildFromPoints(const AiRoutePoint* source)
{
    // Reset sets mapId to -1, so the id is carried across it.
    const int id = mapId;
    Reset();
    mapId = id;
    int highest = 0;
    for (int i = 0; i < kAiRoutePoints; ++i) {
        AiRoutePoint& p = points[i];
        p = source[i];
        // Only the low twelve flag bits are taken from the source; anything above them starts
        // clear and is set while the battle data is built or updated.
        p.flags &= 0xfffu;
        p.object = nullptr;
        // Runs before the grid test, so a point off the field still raises the line count. If the
        // highest index with a weight is 3, totalLineCount becomes 4.
        for (int k = 0; k < kAiLines; ++k) {
            if (p.weight[k] != 0) {
                highest = MaxInt(highest, k);
            }
        }
        if (!IsGridCell(p.cellX, p.cellY)) {
            // A cell of (0, 0) is passed over without a log line, while other cells off the grid
            // are reported. Both keep a null object, and later passes skip them by that.
            if (p.cellX != 0 || p.cellY != 0) {
                LogLine(("battle ai: route point " + std::to_string(i) + " of map " + std::to_string(id) +
                         " lies off the field\n")
                            .c_str());
            }
            continue;
        }
        IBtlFocusableObj* object = FindObjectAtCell({p.cellX, p.cellY});
        if (CBtlObjDoor* gate = KindOf(object) == kBtlObjGate ? static_cast<CBtlObjDoor*>(object) : nullptr) {
            // Writes the record's facing into the map's own gate, so building the map info also
            // changes the battle's objects.
            gate->m_orientation = p.facing;
            // Only a pass gate the analysis stands a point on is its own.
            passGatePresent = gate->m_passGate != 0 ? 1 : passGatePresent;
            gateFaceCount += ((p.flags & kPointGateFaceA) != 0 ? 1 : 0) + ((p.flags & kPointGateFaceB) != 0 ? 1 : 0);
        }
        if (p.weight[1] != 0) {
            ++linePointCount;
        }
        if (object == nullptr) {
            // A bare cell is represented by an object stored in this instance. Its pointer is
            // therefore valid only as long as the map info lives and is not reset.
            CBtlObjPoint& o = pointObjects[i];
            o.m_index = i;
            o.m_position = {p.cellX * kPositionUnitsPerCell, p.cellY * kPositionUnitsPerCell};
            object = &o;
        }
        p.object = object;
    }
    totalLineCount = 1 + highest;

    // The front limit: the line before the first from line 2 on that has more than gates.
    frontLimit = totalLineCount - 1;
    int firstOpen = -1;
    for (int k = 2; k < kAiLines && firstOpen < 0; ++k) {
        for (int i = 0; i < kAiRoutePoints && firstOpen < 0; ++i) {
            if (points[i].object != nullptr && points[i].weight[k] != 0 && KindOf(points[i].object) != kBtlObjGate) {
                firstOpen = i;
                frontLimit = k - 1;
            }
        }
    }
    if (GetBattleGrid() != nullptr && firstOpen >= 0 && IsSpecialMapId(mapId) == 0) {
        // The headquarters' region opens there.
        for (int dy = -1; dy <= 0; ++dy) {
            // Clears the four cells that meet at the point's lower corner: for (20, 30) those with
            // x 19 to 20 and y 29 to 30. The write goes into the grid itself, and a later Reset
            // does not undo it.
            for (int dx = -1; dx <= 0; ++dx) {
                const CellPoint c{points[firstOpen].cellX + dx, points[firstOpen].cellY + dy};
                if (GridCell* cell = IsGridCell(c.x, c.y) ? GetGridCell(c) : nullptr; cell != nullptr && cell->zone) {
                    *cell->zone = 0;
                }
            }
        }
    }
    waitLine = MinInt(totalLineCount - 1, frontLimit + 1);
    // Needs the objects bound above, since it recognises gates by the kind of a point's object.
    BuildGatePoints();

    // Lines: side 1 walks them outward, side 0 inward.
    bool onLine[kAiRoutePoints] = {};
    // Positions count from 1, and 0 means the point is not on that line. Each pass looks for the
    // next number and the line ends at the first gap: positions 1, 2 and 4 give a line of two
    // points. If two points share a number, the one with the lower index is taken. A point off the
    // grid also makes a gap.
    for (int k = 0; k < kAiLines; ++k) {
        AiLine& line = lines[1][k];
        for (bool more = true; more && line.count < kAiLinePoints;) {
            more = false;
            for (int i = 0; i < kAiRoutePoints; ++i) {
                const AiRoutePoint& p = points[i];
                if (p.object == nullptr || p.position[k] != line.count + 1) {
                    continue;
                }
                line.points[line.count++] = i;
                onLine[i] = true;
                if (KindOf(p.object) == kBtlObjGate) {
                    gateOnLine = 1;
                    if (static_cast<const CBtlObjDoor*>(p.object)->m_passGate != 0) {
                        line.passGate = 1;
                    }
                }
                more = true;
                break;
            }
        }
        // Side 0 gets the same points backwards, so 0, 3, 5 becomes 5, 3, 0. The two sides must
        // agree on count and pass gate, because PickDefenceLine looks only at side 1's lines.
        AiLine& reverse = lines[0][k];
        reverse.count = line.count;
        reverse.passGate = line.passGate;
        for (int n = 0; n < line.count; ++n) {
            reverse.points[n] = line.points[line.count - 1 - n];
        }
        if (line.count > 0) {
            // Ends up as the highest filled line plus one, so empty lines in between are included.
            // It comes from the positions, whereas totalLineCount comes from the weights, and the
            // two can differ.
            lineCount = k + 1;
        }
    }
    for (int side = 0; side < 2; ++side) {
        for (int k = 0; k < lineCount; ++k) {
            BuildLineRoute(lines[side][k]);
        }
    }
    // The last point is left out here, so this loop never marks it as lying on no line.
    for (int i = 0; i < kAiRoutePoints - 1; ++i) {
        if (!onLine[i]) {
            points[i].flags |= kPointOnNoLine;
        }
    }
    // Side 0 begins at the outermost ring and side 1 at the camp, ring 0.
    currentLine[0] = totalLineCount - 1;
    currentLine[1] = 0;
    BuildObjectsList();
    UpdatePassGates();
}

// Lists the points' objects first, in point order, and then the map objects no point stands on,
// with kAiNoPoint as their point. Points without an object are skipped, so an entry's place in the
// list is not its point index. Entries beyond kAiObjectEntries are dropped without notice.
void CBtlAlgoMapInfo::BuildObjectsList()
{
    objectCount = 0;
    auto add = [this](int point, IBtlFocusableObj* object) {
        if (object != nullptr && objectCount < kAiObjectEntries) {
            objects[objectCount++] = {point, object};
        }
    };
    auto atPoint = [this](const IBtlFocusableObj* object) {
        for (const AiRoutePoint& p : points) {
            if (p.object == object) {
                return true;
            }
        }
        return false;
    };
    for (int i = 0; i < kAiRoutePoints; ++i) {
        add(i, points[i].object);
    }
    IBtlFocusableObj* mapObjects[2 + kFortCapacity + kGateSlots] = {};
    int n = 0;
    for (int side = 0; side < 2; ++side) {
        mapObjects[n++] = GetHeadquarters(side);
    }
    for (int k = 0; k < kFortCapacity; ++k) {
        mapObjects[n++] = GetFortByIndex(k);
    }
    for (int k = 0; k < kGateSlots; ++k) {
        mapObjects[n++] = GetGateByIndex(k);
    }
    for (IBtlFocusableObj* o : mapObjects) {
        if (o != nullptr && !atPoint(o)) {
            add(kAiNoPoint, o);
        }
    }
}

// Finds the passable wall cells beside each gate for the faces its flags name. Without a grid
// there are none. The distances stay at kAiNoDistance until UpdateGatePointDistances fills them.
void CBtlAlgoMapInfo::BuildGatePoints()
{
    const BattleGrid* grid = GetBattleGrid();
    if (grid == nullptr) {
        return;
    }
    for (int i = 0; i < kAiRoutePoints; ++i) {
        const AiRoutePoint& p = points[i];
        if (KindOf(p.object) != kBtlObjGate || (p.flags & (kPointGateFaceA | kPointGateFaceB)) == 0) {
            continue;
        }
        // The mask keeps the table index within 0 to 3 whatever facing the record holds.
        const CellPoint facing = kFacingStep[p.facing & 3];
        // The wall runs across the gate's facing.
        const CellPoint along{facing.y != 0 ? 1 : 0, facing.x != 0 ? 1 : 0};
        for (const uint32_t face : {uint32_t(kPointGateFaceA), uint32_t(kPointGateFaceB)}) {
            if ((p.flags & face) == 0) {
                continue;
            }
            const int sign = face == kPointGateFaceA ? 1 : -1;
            for (const GateStep& step : kGatePointSteps) {
                // For a gate at (20, 30) facing +x, the wall runs along y. Face A gives (20, 35),
                // (20, 36) and (19, 36), and face B gives (20, 25), (20, 24) and (19, 24).
                const CellPoint c{p.cellX + along.x * step.along * sign - facing.x * step.back,
                                  p.cellY + along.y * step.along * sign - facing.y * step.back};
                const GridCell* cell = IsGridCell(c.x, c.y) ? GetGridCell(c) : nullptr;
                // A cell that is no wall or cannot be entered drops only that one step; the
                // remaining steps and the other face are still tried.
                if (cell == nullptr || (cell->flags & kCellWall) == 0 || IsImpassableAt(c, *grid) != 0 ||
                    gatePointCount >= kAiGatePoints) {
                    continue;
                }
                CBtlObjPoint& o = gatePointObjects[gatePointCount];
                // This index counts gate points, while the key below is the index of the gate's
                // route point. The two numberings must not be mixed.
                o.m_index = gatePointCount;
                o.m_position = CellCentrePosition(*cell);
                gatePoints[gatePointCount].key = i;
                gatePoints[gatePointCount].distance = kAiNoDistance;
                ++gatePointCount;
            }
        }
    }
}

// Finds the path from the line's first point to its last through the points between them. Whenever
// it cannot, the route is left empty, and LineRouteKey and GetNextWaypoint treat an empty route as
// no way at all.
void CBtlAlgoMapInfo::BuildLineRoute(AiLine& line)
{
    ClearUnitRoute(line.route);
    if (line.count < 2 || GetBattleGrid() == nullptr || GetPathNodePool() == nullptr) {
        return;
    }
    PathList via;
    InitPathList(via);
    // At most kRouteLegCapacity - 2 points go in between. On a longer line the later ones are left
    // out, but the route still ends at the line's last point.
    for (int n = 1; n + 1 < line.count && n < kRouteLegCapacity - 1; ++n) {
        PushPathPosition(via, PositionOf(points[line.points[n]].object), {});
    }
    const BattlePoint from = PositionOf(points[line.points[0]].object);
    const BattlePoint to = PositionOf(points[line.points[line.count - 1]].object);
    // On failure the route is cleared, so no half-found path is mistaken for a usable one. The
    // list of points in between is emptied in both cases.
    if (!FindRouteVia(from, line.route, to, nullptr, 0, via.count > 0 ? &via : nullptr)) {
        ClearUnitRoute(line.route);
    }
    ClearPathList(via);
}

AiRoutePoint* CBtlAlgoMapInfo::GetPoint(int index)
{
    return index >= 0 && index < kAiRoutePoints ? &points[index] : nullptr;
}

// A point index or side out of range answers 0, so callers need not check a point link before
// asking.
int CBtlAlgoMapInfo::IsHeldBy(int point, int side) const
{
    return point >= 0 && point < kAiRoutePoints && (side == 0 || side == 1) &&
                   (points[point].flags & HeldFlag(side)) != 0
               ? 1
               : 0;
}

void CBtlAlgoMapInfo::Release()
{
    // The routes' nodes belong to the grid's pool, gone once the field is freed.
    if (GetPathNodePool() != nullptr) {
        for (auto& side : lines) {
            for (AiLine& line : side) {
                ClearUnitRoute(line.route);
            }
        }
    }
    allocator = nullptr;
}

// The mark is only ever set here and stays until Reset, so a pass gate that regains durability
// does not make the walls count as intact again.
void CBtlAlgoMapInfo::UpdatePassGates()
{
    for (int n = 0; n < kGateSlots; ++n) {
        if (CBtlObjDoor* gate = GetGateByIndex(n);
            gate != nullptr && gate->m_passGate != 0 && gate->m_durability <= 0) {
            passGateBroken = 1;
        }
    }
}

// Keeps the previous count of each side's active units in sight before taking the new one, so the
// two can be compared. Calling it twice in one round would make them equal.
void CBtlAlgoMapInfo::UpdateSightings()
{
    for (int side = 0; side < 2; ++side) {
        previousSightings[side] = sightings[side];
        int n = 0;
        for (const PooledNode* e = GetSideUnitList(side)->First(); e != nullptr; e = e->next) {
            const CUnitFormation* u = static_cast<const CUnitFormation*>(e->object);
            if (u->IsActive() && (u->flags & kUnitInSight) != 0) {
                ++n;
            }
        }
        sightings[side] = n;
    }
}

// Rates how well the weakest gate on ring 1 stands up to the enemies that can reach it, from 0 to
// 100, where a lower value means greater pressure. Without such a gate both results are 0, the
// same as for a gate that is already down.
void CBtlAlgoMapInfo::UpdateGatePressure()
{
    weakestGate = 0;
    gatePressure = 0;
    const CBtlObjDoor* weakest = nullptr;
    for (int i = 0; i < kAiRoutePoints - 1; ++i) {
        const AiRoutePoint& p = points[i];
        if (p.weight[1] != 0 && KindOf(p.object) == kBtlObjGate) {
            const CBtlObjDoor* gate = static_cast<const CBtlObjDoor*>(p.object);
            if (weakest == nullptr || gate->m_durability < weakest->m_durability) {
                weakest = gate;
            }
        }
    }
    if (weakest == nullptr) {
        return;
    }
    weakestGate = weakest->m_durability;
    // The gate's attackers: the enemy units in sight that have it in reach.
    int64_t damage = 0;
    for (const PooledNode* e = GetSideUnitList(1 - (weakest->GetSide() & 1))->First(); e != nullptr; e = e->next) {
        const CUnitFormation* u = static_cast<const CUnitFormation*>(e->object);
        if (u->IsActive() && (u->flags & kUnitInSight) != 0 && u->reachList.Find(weakest) != nullptr) {
            damage += ComputeHeadquartersDamage(*u);
        }
    }
    const int32_t param = MaxInt(1, GetAdjustParamValue(kParamHeadquartersDamage));
    // With 30 damage and a parameter of 1000 the limit is 600, so a gate at 450 gives 75 and one
    // at 600 or more gives 100. The floor of 50 avoids dividing by zero when nobody attacks, and a
    // gate with at least 50 durability then gives 100. The 64-bit sum keeps the product from
    // overflowing.
    const int64_t limit = std::max<int64_t>(damage * 20'000 / param, 50);
    const int64_t held = std::min<int64_t>(limit, std::max<int64_t>(weakestGate, 0));
    gatePressure = int(held * 100 / limit);
}

// Records how near side 0's closest active unit in sight is to each gate point, in a straight
// line. With no such unit the value stays kAiNoDistance.
void CBtlAlgoMapInfo::UpdateGatePointDistances()
{
    for (int g = 0; g < gatePointCount; ++g) {
        int32_t nearest = kAiNoDistance;
        const BattlePoint at = gatePointObjects[g].m_position;
        for (const PooledNode* e = GetSideUnitList(0)->First(); e != nullptr; e = e->next) {
            const CUnitFormation* u = static_cast<const CUnitFormation*>(e->object);
            if (u->IsActive() && (u->flags & kUnitInSight) != 0) {
                nearest = MinInt(nearest, VectorLength(u->Position() - at));
            }
        }
        gatePoints[g].distance = nearest;
    }
}

// Brings the held and contested flags up to date from the objects themselves. For bare points,
// which have no owner, it goes by the units around them.
void CBtlAlgoMapInfo::UpdatePointOwnership()
{
    const BattleUnitManager* manager = GetBattleUnitManager();
    for (int i = 0; i < kAiRoutePoints; ++i) {
        AiRoutePoint& p = points[i];
        IBtlFocusableObj* o = p.object;
        switch (KindOf(o)) {
        case kBtlObjHeadquarters: {
            const int side = o->GetSide() & 1;
            // A headquarters is always held by its own side; only whether it is contested changes,
            // and that is worked out afresh on each call.
            p.flags = (p.flags & ~(kPointHeld | kPointContested)) | HeldFlag(side);
            if (IsHeadquartersAttacked(side) || IsReachedByEnemy(o, side)) {
                p.flags |= kPointContested;
            }
            break;
        }
        case kBtlObjFort:
            // A fort whose side is neither 0 nor 1 ends up held by nobody. Its contested flag is
            // not touched here.
            p.flags &= ~kPointHeld;
            if (o->GetSide() == 0 || o->GetSide() == 1) {
                p.flags |= HeldFlag(o->GetSide());
            }
            break;
        case kBtlObjGate: {
            const CBtlObjDoor* gate = static_cast<const CBtlObjDoor*>(o);
            const int side = gate->GetSide() & 1;
            p.flags &= ~kPointHeld;
            if (gate->m_durability > 0) {
                p.flags = (p.flags & ~kPointContested) | HeldFlag(side);
                if (gate->m_attacked != 0 || IsReachedByEnemy(o, side)) {
                    p.flags |= kPointContested;
                }
            } else {
                // A gate that is down counts as held by the other side, which lets GetNextWaypoint
                // pass over it on that side's way forward.
                p.flags |= HeldFlag(1 - side);
                if (gate->m_passGate != 0) {
                    passGateBroken = 1;
                }
            }
            break;
        }
        case kBtlObjPoint: {
            const BattlePoint at = PositionOf(o);
            // Judges the point once by what each side sees. Whoever alone has seen units near it
            // holds it; with both present, or nobody, the last holder stays. Side 1's view is
            // taken second, so it prevails if the two disagree.
            for (int s = 0; s < 2; ++s) {
                const uint32_t seen = manager != nullptr ? manager->visibilityMasks[s] : 0;
                int own = 0;
                int other = 0;
                for (int side = 0; side < 2; ++side) {
                    for (const PooledNode* e = GetSideUnitList(side)->First(); e != nullptr; e = e->next) {
                        const CUnitFormation* u = static_cast<const CUnitFormation*>(e->object);
                        // The mask has one bit for each of 32 slots, so a slot outside that range
                        // must be rejected before the shift.
                        if (u->IsActive() && u->slot >= 0 && u->slot < 32 && ((seen >> u->slot) & 1u) != 0 &&
                            AiRegionDistance(u->Position(), at) < kPointHoldRange) {
                            (side == s ? own : other) += 1;
                        }
                    }
                }
                if (own > 0 && other == 0) {
                    p.flags = (p.flags & ~kPointHeld) | HeldFlag(s);
                } else if (other > 0 && own == 0) {
                    p.flags = (p.flags & ~kPointHeld) | HeldFlag(1 - s);
                }
            }
            break;
        }
        default:
            break;
        }
    }
}

// Gives each unit the nearest suitable route point within its reach as its objective.
// FindReachedLine later reads these to tell which line the enemy is on, so it depends on this
// having run.
void CBtlAlgoMapInfo::UpdateUnitObjectives()
{
    for (int side = 0; side < 2; ++side) {
        for (const PooledNode* e = GetSideUnitList(side)->First(); e != nullptr; e = e->next) {
            const CUnitFormation* u = static_cast<const CUnitFormation*>(e->object);
            // Units that have retreated or are leaving keep the objective they had.
            if (u->ActionCode() == kActionStateRetreated || u->ActionCode() == kActionStateLeaving) {
                continue;
            }
            BattleUnitAI& ai = GetUnitAI(u->slot);
            const bool onWall = (AiCellFlags(u->Position()) & kCellWall) != 0;
            int best = -1;
            int32_t bestDistance = 0;
            for (int i = 0; i < kAiRoutePoints; ++i) {
                const AiRoutePoint& p = points[i];
                if (p.object == nullptr || (p.flags & kPointOnNoLine) != 0 || u->reachList.Find(p.object) == nullptr) {
                    continue;
                }
                const uint32_t cell = AiCellFlags(PositionOf(p.object));
                // A point counts only if its cell is part of a wall or sealed. For a unit standing
                // on the wall it must also be a gate cell, so such a unit passes over a plain wall
                // point even if it is the nearest.
                if ((cell & (kCellWall | kCellSealed)) == 0 || (onWall && (cell & kCellGate) == 0)) {
                    continue;
                }
                const int32_t d = AiRegionDistance(u->Position(), PositionOf(p.object));
                if (best < 0 || d < bestDistance) {
                    best = i;
                    bestDistance = d;
                }
            }
            if (best >= 0) {
                ai.pointObject = points[best].object;
                ai.routePoint = best;
            } else {
                // With no suitable point in reach the unit falls back on its own headquarters,
                // using the fixed points 9 for side 0 and 0 for side 1.
                ai.pointObject = GetSideHeadquarters(side);
                ai.routePoint = side == 0 ? 9 : 0;
            }
            // A unit under attack without a target of its own marks its point as attacked, which
            // the waiting strategy checks in UpdateCurrentLines.
            if (!u->attackers.IsEmpty() && GetCurrentTarget(*u) == nullptr && ai.routePoint >= 0 &&
                ai.routePoint < kAiRoutePoints) {
                points[ai.routePoint].flags |= kPointAttacked;
            }
        }
    }
}

// Moves the side's current ring. Side 0 searches from the outermost ring inwards for one it holds
// no point of; side 1 searches from the camp outwards until it meets a ring where side 0 holds a
// point.
void CBtlAlgoMapInfo::UpdateCurrentLines(int side)
{
    const BattleAIRecord* record = GetBattleAIRecord();
    const int strategy = record != nullptr ? record->strategy[side & 1] : 0;
    // The current lines are the rings the weights lay round the camp (a point is on ring k while its
    // weight there is not 0), not the ways out of it.
    const auto onRing = [this](const AiRoutePoint& p, int k) { return p.object != nullptr && p.weight[k] != 0; };
    const auto heldBy0 = [&](int k, bool skipNotTaken) {
        for (const AiRoutePoint& p : points) {
            if (onRing(p, k) && (p.flags & kPointHeld0) != 0 && !(skipNotTaken && (p.flags & kPointNotTaken) != 0)) {
                return true;
            }
        }
        return false;
    };
    if (side == 0) {
        currentLine[0] = totalLineCount - 1;
        int start = 0;
        if (strategy == kStrategyOffenceWait) {
            // The mask keeps the ring index below kAiLines.
            const int wait = waitLine & (kAiLines - 1);
            bool passed = false;
            bool any = false;
            for (const AiRoutePoint& p : points) {
                if (!onRing(p, wait)) {
                    continue;
                }
                const int kind = KindOf(p.object);
                any = true;
                passed = true;
                // Headquarters and gates never hold the wait line back. Any other point on the
                // ring must carry both flags, and a single one that does not keeps the line where
                // it is. An empty ring does not count as passed.
                if (kind != kBtlObjHeadquarters && kind != kBtlObjGate &&
                    (p.flags & (kPointAttacked | kPointNoLines)) != (kPointAttacked | kPointNoLines)) {
                    passed = false;
                    break;
                }
            }
            if (any && passed) {
                // The line moves by at most one ring per call, and the step after it only raises
                // the value, so under this strategy it never retreats.
                waitLine = MinInt(waitLine + 1, totalLineCount - 1);
            }
            waitLine = MaxInt(waitLine, MinInt(frontLimit + 1, totalLineCount - 1));
            if (GetAIMapNumber(mapId) == 12) {
                // Puts the wait line outermost on this map, so the search below has no ring to try
                // and side 0 stays at the outermost line.
                waitLine = totalLineCount - 1;
            }
            start = waitLine + 1;
        }
        for (int k = MinInt(totalLineCount, kAiLines) - 1; k >= start; --k) {
            bool open = false;
            for (const AiRoutePoint& p : points) {
                open = open || (onRing(p, k) && (p.flags & kPointNoLines) == 0);
            }
            // The first ring from outside that has a usable point and none held by side 0 is
            // chosen. With rings 4 and 3 held and ring 2 open, the result is 2. If none fits, the
            // outermost ring set above remains.
            if (open && !heldBy0(k, false)) {
                currentLine[0] = k;
                break;
            }
        }
        return;
    }
    int front = 0;
    const bool near = strategy == kStrategyDefenceBesieged || strategy == kStrategyDefenceSuicide;
    // The besieged and last-stand strategies look no further out than frontLimit.
    const int n = MinInt(near ? frontLimit + 1 : totalLineCount, kAiLines);
    for (int k = 0; k < n; ++k) {
        bool any = false;
        for (const AiRoutePoint& p : points) {
            any = any || onRing(p, k);
        }
        if (!any) {
            continue;
        }
        // If rings 0 and 1 are free and side 0 holds a point on ring 2, the front is 1. Points
        // flagged kPointNotTaken do not stop the search, and rings without points are skipped
        // without moving the front.
        if (heldBy0(k, true)) {
            break;
        }
        front = k;
    }
    if (strategy > kStrategyDefenceSuicide && strategy != kStrategyOffenceWait) {
        // These strategies stand one ring further out than the one found, but never beyond the
        // outermost.
        front = MinInt(front + 1, totalLineCount - 1);
    }
    currentLine[1] = front;
}

// Refreshes what both sides share. It has to run before UpdateForSide, which picks the lines from
// the held and attacked flags written here.
void CBtlAlgoMapInfo::UpdateBeforeThink()
{
    UpdatePointOwnership();
    UpdatePassGates();
    UpdateGatePointDistances();
    UpdateSightings();
    UpdateGatePressure();
    UpdateUnitObjectives();
}

void CBtlAlgoMapInfo::UpdateForSide(int side)
{
    UpdateCurrentLines(side);
    UpdatePassGates();
    // Comes after UpdateCurrentLines because it tests currentLine[1]. When side 0 is being
    // updated, it sees the value left by side 1's last update.
    CheckGateBroken();
}

bool CBtlAlgoMapInfo::IsLineGateDown() const
{
    for (const AiRoutePoint& p : points) {
        if ((p.flags & kPointOnNoLine) != 0 || p.object == nullptr || p.object->GetKind() != kBtlObjGate) {
            continue;
        }
        if (static_cast<const CBtlObjDoor*>(p.object)->m_durability <= 0) {
            return true;
        }
    }
    return false;
}

// Fires once per battle: gateBroken in the battle state blocks every later call. It needs side 1's
// front to be back at the camp as well as a gate of the lines to be down.
void CBtlAlgoMapInfo::CheckGateBroken()
{
    BattleState* state = GetBattleState();
    // A field without gates on its lines starts with the front at the camp: only a gate of the
    // lines that is down has let the attacker through.
    if (state == nullptr || state->gateBroken != 0 || currentLine[1] != 0 || gateOnLine == 0 || !IsLineGateDown() ||
        state->mapId == 39 || state->mode != kBattleModeArmy) {
        return;
    }
    state->gateBroken = 1;
    if (IBattleFace* face = GetBattleFace()) {
        DirectionRequest gateBroken;
        gateBroken.kind = kDirectionGateBroken;
        face->QueueScene(gateBroken); // shown only: the broken gate is already the map's
    }
    for (AiRoutePoint& p : points) {
        // Headquarters, forts and gates get their holder back at the next UpdatePointOwnership. A
        // bare point stays without one until a side is seen alone near it.
        p.flags &= ~(kPointHeld | kPointContested | kPointAttacked);
    }
}

int IsSpecialMap(const CBtlAlgoMapInfo* info)
{
    return info != nullptr ? IsSpecialMapId(info->mapId) : 0;
}

int IsFrontOpen(const CBtlAlgoMapInfo* info, int side)
{
    return side == 0 || info == nullptr || info->currentLine[1] == 0 || IsSpecialMap(info) ? 1 : 0;
}

// Returns 0 also for a field without a pass gate, so 0 does not by itself mean that a gate has
// fallen.
int AreWallsIntact(const CBtlAlgoMapInfo* info)
{
    return info != nullptr && info->passGatePresent != 0 && info->passGateBroken == 0 ? 1 : 0;
}

// Returns a strength, not a number of units: the units in sight near the headquarters plus the
// reserve troops, weighted by the average leadership of the counted units out of sight. A side
// other than 0 or 1 gives 0.
int CountUnitsNearHeadquarters(const CBtlAlgoMapInfo* info, int side, int flag, PooledList* list)
{
    if (side != 0 && side != 1) {
        return 0;
    }
    const BattleState* state = GetBattleState();
    IBtlFocusableObj* hq = GetSideHeadquarters(side);
    const BattlePoint hqPosition = PositionOf(hq);
    const bool seen = IsHeadquartersSeen(side) != 0;
    // The average starts with one entry of 25, so it never divides by zero. Two units out of sight
    // with leadership 70 and 85 give (25 + 70 + 85) / 3 = 60.
    int32_t leadership = 25;
    int32_t n = 1;
    int32_t strength = 0;
    for (const PooledNode* e = GetSideUnitList(side)->First(); e != nullptr; e = e->next) {
        CUnitFormation* u = static_cast<CUnitFormation*>(e->object);
        if (!u->IsActive()) {
            continue;
        }
        const bool inSight = (u->flags & kUnitInSight) != 0;
        const int32_t d = AiRegionDistance(u->Position(), hqPosition);
        bool counted;
        // The first matching rule decides. While the headquarters is unseen and the flag is set,
        // units out of sight count at any distance. With side 1's front closed, standing on an
        // unsealed cell decides, and distance is used only otherwise.
        if (!seen && flag != 0 && !inSight) {
            counted = true;
        } else if (side == 1 && !IsFrontOpen(info, 1)) {
            counted = (AiCellFlags(u->Position()) & kCellSealed) == 0;
        } else {
            counted = d <= kNearHeadquarters;
        }
        if (!counted) {
            continue;
        }
        if (inSight) {
            strength += UnitStrength(u);
        } else {
            leadership += u->GetLeadership();
            ++n;
        }
        // The list is optional and is not emptied first, so a caller who reuses one gets the new
        // units added to the old.
        if (list != nullptr) {
            list->Add(u, d, false);
        }
    }
    return strength + ScaledStrength(state->reserveTroops[side], leadership / n);
}

constexpr int kReachedLineFirstEntry = 1;

// Returns the lowest line on which the enemy has reached a point after the camp, or -1. Up to
// eight points of each line are checked, from entry 1 on.
int FindReachedLine(const CBtlAlgoMapInfo* info, int side)
{
    if (info == nullptr || (side != 0 && side != 1)) {
        return -1;
    }
    for (int k = 0; k < MinInt(info->lineCount, kAiLines); ++k) {
        const AiLine& line = info->GetLine(side, k);
        for (const PooledNode* e = GetSideUnitList(1 - side)->First(); e != nullptr; e = e->next) {
            const CUnitFormation* u = static_cast<const CUnitFormation*>(e->object);
            if ((u->flags & kUnitInSight) == 0) {
                continue;
            }
            const IBtlFocusableObj* own = GetUnitAI(u->slot).pointObject;
            // Entry 0 is the defender's camp, common to every way: the way is told by the points
            // after it.
            for (int n = kReachedLineFirstEntry; n < MinInt(line.count, kReachedLineFirstEntry + 8); ++n) {
                const AiRoutePoint& p = info->points[line.points[n]];
                // A contested point is enough whichever unit is being looked at, but since the
                // test sits inside the unit loop, at least one enemy unit must be in sight.
                if ((p.flags & kPointContested) != 0 || (p.object != nullptr && p.object == own)) {
                    return k;
                }
            }
        }
    }
    return -1;
}

int PickDefenceLine(const CBtlAlgoMapInfo* info, int side, int r)
{
    if (info == nullptr || info->lineCount <= 0) {
        return 0;
    }
    const int count = MinInt(info->lineCount, kAiLines);
    // The second remainder brings negative values into range: with three lines, r = -1 gives 2 and
    // r = 7 gives 1.
    const int from = ((r % count) + count) % count;
    if (info->passGatePresent != 0) {
        for (int k = 0; k < count; ++k) {
            const int line = (from + k) % count;
            if (info->GetLine(1, line).passGate == 0) {
                return line;
            }
        }
    }
    (void)side;
    return from;
}

int LineRouteKey(const CBtlAlgoMapInfo* info, int side, int line)
{
    if (info == nullptr || line < 0 || line >= kAiLines || line >= info->lineCount) {
        return 0;
    }
    // A unit sent along a line without route would only stand where it is.
    return info->GetLine(side, line).route.cells.count > 0 ? line + 1 : 0;
}

// Finds where a unit following its line should head next. It first tries the earliest usable route
// node not yet passed, then the nearest route cell outside the enemy's zone, then the route's end.
// Without a route key or a route it returns the unit's own position, so the unit stays put.
BattlePoint GetNextWaypoint(const CBtlAlgoMapInfo* info, const CUnitFormation& unit)
{
    const BattleUnitAI& ai = GetUnitAI(unit.slot);
    const int key = ai.routeKey - 1;
    if (info == nullptr || key < 0 || key >= kAiLines) {
        return unit.Position();
    }
    const AiLine& line = info->GetLine(unit.side, key);
    if (line.route.cells.count == 0) {
        return unit.Position();
    }
    BattleGrid* grid = GetBattleGrid();
    const uint8_t enemyZone = unit.side == 0 ? 0x40 : 0x80;
    // A node without a cell counts as enemy ground, which lets both loops below use the cell of
    // any node that gets past this test.
    const auto inEnemyZone = [&](const GridCell* cell) {
        return cell == nullptr || (cell->zone != nullptr && (*cell->zone & enemyZone) != 0);
    };
    // A leg whose point the unit's side holds is behind it: a taken fort, a broken gate or an own
    // point on the way out. The line's last point is never passed over.
    const auto passed = [&](BattlePoint goal) {
        // Matches a route node to a line point by exact position, looking only at the points
        // between the two ends. On a way of camp, fort, gate and headquarters, holding the fort
        // skips its node, so the search goes on towards the gate.
        for (int n = 1; n + 1 < line.count; ++n) {
            const int p = line.points[n];
            if (p >= 0 && p < kAiRoutePoints && info->points[p].object != nullptr &&
                PositionOf(info->points[p].object) == goal) {
                return info->IsHeldBy(p, unit.side) != 0;
            }
        }
        return false;
    };
    for (const PathNode* node = FirstPathNode(line.route.cells); node != nullptr; node = node->next) {
        // The zone test must come first, as it rejects null cells before the cell is read. Without
        // a grid no node qualifies here and the nearest-cell search decides.
        if (!inEnemyZone(node->cell) && grid != nullptr && !IsImpassableAt(CellWorldPoint(*node->cell), *grid) &&
            !passed(node->point)) {
            return node->point;
        }
    }
    // Else the nearest cell of the route outside the enemy's zone, kept on the grid.
    const PathNode* best = nullptr;
    int32_t bestDistance = 0;
    for (const PathNode* node = FirstPathNode(line.route.cells); node != nullptr; node = node->next) {
        if (inEnemyZone(node->cell)) {
            continue;
        }
        const int32_t d = AiRegionDistance(unit.Position(), CellCentrePosition(*node->cell));
        if (best == nullptr || d < bestDistance) {
            best = node;
            bestDistance = d;
        }
    }
    if (best != nullptr) {
        const CellPoint c = CellWorldPoint(*best->cell);
        return GridIndexToPosition({ClampGridIndex(c.x), ClampGridIndex(c.y)});
    }
    // Reached only if every node of the route lies in the enemy's zone or has no cell.
    return line.route.endPoint;
}
