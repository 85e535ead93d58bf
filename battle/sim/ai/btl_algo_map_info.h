#pragma once

#include <cstdint>

namespace ovgl {
class IMemoryAllocator;
}
class PooledList;

constexpr int kAiMapFlagsResource = 47;
constexpr int kAiRoutePointsResource = 508;
constexpr int kAiMapFlagsRecordBytes = 60;
constexpr int kAiMapIdCount = 45;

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
    // The map AI flags as read (tests build a field without the resource).
    void SetMapFlags(uint32_t flags) { mapFlags = flags; }
    void Release();
    void UpdateBeforeThink();
    void UpdateForSide(int side);
    void UpdateSightings();
    void UpdateGatePressure();
    void UpdatePassGates();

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
};

int IsSpecialMap(const CBtlAlgoMapInfo* info);
int IsFrontOpen(const CBtlAlgoMapInfo* info, int side);
// Walls stand while the map has a pass gate and none of them is broken.
int AreWallsIntact(const CBtlAlgoMapInfo* info);
int CountUnitsNearHeadquarters(const CBtlAlgoMapInfo* info, int side, int flag, PooledList* list);
