#pragma once

#include <cstdint>

#include "battle/sim/map/battle_coords.h"
#include "battle/sim/map/map_objects.h"
#include "battle/sim/map/unit_route.h"

namespace ovgl {
class IMemoryAllocator;
}
class PooledList;
class CUnitFormation;

constexpr int kAiMapFlagsResource = 47;
constexpr int kAiRoutePointsResource = 508;
constexpr int kAiMapFlagsRecordBytes = 60;
constexpr int kAiMapIdCount = 45;
constexpr int kAiRoutePoints = 10;
constexpr int kAiRoutePointBytes = 60;
constexpr int kAiLines = 8;
constexpr int kAiLinePoints = 96;
constexpr int kAiNoPoint = 255;
// Gate points: wall cells beside a gate, up to three per gate face.
constexpr int kAiGatePointSteps = 3;
constexpr int kAiGatePoints = kAiRoutePoints * 2 * kAiGatePointSteps;
constexpr int32_t kAiNoDistance = 2'147'483'647;

// Flags of a route point: the resource's, then those of the think pass.
enum AiPointFlag : uint32_t {
    kPointPriority = 0x1,
    kPointForType0 = 0x2,
    kPointForType1 = 0x4,
    kPointForType2 = 0x8,
    kPointNotTaken = 0x10,
    kPointOwnFortKept = 0x20,
    kPointGateFaceA = 0x40,
    kPointGateFaceB = 0x80,
    kPointArchersOnly = 0x100,
    kPointNoFallBack = 0x200,
    kPointNoWithdrawal = 0x400,
    kPointNoLines = 0x800,
    kPointHeld0 = 0x100000,
    kPointHeld1 = 0x200000,
    kPointContested = 0x400000,
    kPointAttacked = 0x800000,
    kPointOnNoLine = 0x1000000,
};
constexpr uint32_t kPointHeld = kPointHeld0 | kPointHeld1;

struct AiRoutePoint {
    int32_t cellX = 0;
    int32_t cellY = 0;
    uint8_t weight[kAiLines] = {};
    uint8_t order[kAiLines] = {};
    uint8_t member[kAiLines] = {};
    uint8_t position[kAiLines] = {};
    uint32_t flags = 0;
    int32_t behind = kAiNoPoint;
    int32_t fallBack = kAiNoPoint;
    int32_t facing = 0;
    IBtlFocusableObj* object = nullptr; // none for a point off the grid
};

// Reads one 60-byte point of resource 508.
AiRoutePoint ParseRoutePoint(const uint8_t* bytes);

// One entry of the map info's objects list: a route point's object with its index, or a map
// object at no route point with kAiNoPoint.
struct AiObjectEntry {
    int32_t point = kAiNoPoint;
    IBtlFocusableObj* object = nullptr;
};
constexpr int kAiObjectEntries = 32;

// A gate point: the route point of its gate, and the distance of the nearest attacking unit in
// sight (kAiNoDistance none).
struct AiGatePoint {
    int32_t key = kAiNoPoint;
    int32_t distance = kAiNoDistance;
};

struct AiLine {
    int32_t points[kAiLinePoints] = {}; // route point indices in line order
    int count = 0;
    int passGate = 0;
    UnitRoute route;
};

enum AiMapFlag : uint32_t {
    kAiMapDefenderMayAttack = 0x1,
    kAiMapNoGuardsWhileHolding = 0x2,
    kAiMapNoBreakthrough = 0x4,
};

// Map number (1-27; 28-30 the special maps) of a map id, and the record index of resource 47.
int GetAIMapNumber(int mapId);
int GetAIMapRecordIndex(int mapId);
int IsSpecialMapId(int mapId);

// The AI's view of the battlefield: the map's AI flags, its lines and who holds them, and the
// gate figures of each think pass. A map without route points has no lines: the defender's
// front is its headquarters.
class CBtlAlgoMapInfo {
public:
    virtual ~CBtlAlgoMapInfo();

    void Build(int mapId, ovgl::IMemoryAllocator* allocator);
    // The analysis over points already read (Build after the resources; tests give their own).
    void BuildFromPoints(const AiRoutePoint* points);
    // The map AI flags as read (tests build a field without the resource).
    void SetMapFlags(uint32_t flags) { mapFlags = flags; }
    void Release();
    void UpdateBeforeThink();
    void UpdateForSide(int side);
    void UpdateSightings();
    void UpdateGatePressure();
    void UpdateGatePointDistances();
    void UpdatePassGates();
    void UpdatePointOwnership();
    void UpdateUnitObjectives();
    void UpdateCurrentLines(int side);
    // Once per battle, the front fallen back to the camp through a broken gate of the lines.
    void CheckGateBroken();
    bool IsLineGateDown() const;

    // The side of a point's object holding it (held flags), and who holds it as the think pass saw.
    int IsHeldBy(int point, int side) const;
    AiRoutePoint* GetPoint(int index);
    const AiLine& GetLine(int side, int line) const { return lines[side & 1][line & (kAiLines - 1)]; }

    AiRoutePoint points[kAiRoutePoints];
    CBtlObjPoint pointObjects[kAiRoutePoints];
    AiLine lines[2][kAiLines];
    AiObjectEntry objects[kAiObjectEntries];
    int objectCount = 0;
    int linePointCount = 0; // points with a weight on line 1
    AiGatePoint gatePoints[kAiGatePoints];
    CBtlObjPoint gatePointObjects[kAiGatePoints];
    int gatePointCount = 0;
    int gateFaceCount = 0;

    int mapId = -1;
    uint32_t mapFlags = 0;
    int lineCount = 0;
    int totalLineCount = 0;
    int frontLimit = 0;
    int waitLine = 0;
    int currentLine[2] = {};
    int sightings[2] = {};
    int previousSightings[2] = {};
    int weakestGate = 0;
    int gatePressure = 0;
    int gateOnLine = 0;
    int passGatePresent = 0;
    int passGateBroken = 0;
    ovgl::IMemoryAllocator* allocator = nullptr;

private:
    void Reset();
    void BuildLineRoute(AiLine& line);
    void BuildObjectsList();
    void BuildGatePoints();
};

int IsSpecialMap(const CBtlAlgoMapInfo* info);
int IsFrontOpen(const CBtlAlgoMapInfo* info, int side);
// Walls stand while the map has a pass gate and none of them is broken.
int AreWallsIntact(const CBtlAlgoMapInfo* info);
// The side's first line (0 .. line count - 1) where an enemy unit in sight stands at a contested
// point or at its own point object; -1 none.
int FindReachedLine(const CBtlAlgoMapInfo* info, int side);
int PickDefenceLine(const CBtlAlgoMapInfo* info, int side, int r);
// The AI route key of the side's line (line + 1); none (0) for a line without a route.
int LineRouteKey(const CBtlAlgoMapInfo* info, int side, int line);
// Where a unit walking its line goes next (its position without a line).
BattlePoint GetNextWaypoint(const CBtlAlgoMapInfo* info, const CUnitFormation& unit);
int CountUnitsNearHeadquarters(const CBtlAlgoMapInfo* info, int side, int flag, PooledList* list);
