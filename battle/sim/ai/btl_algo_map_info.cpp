#include "battle/sim/ai/btl_algo_map_info.h"

#include "battle/sim/ai/btl_ai_helpers.h"
#include "battle/sim/battle_state.h"
#include "battle/sim/map/battle_grid.h"
#include "battle/sim/map/map_objects.h"
#include "battle/sim/map/obj_manager.h"
#include "battle/sim/pooled_list.h"
#include "battle/sim/unit_formation.h"
#include "host/bytes.h"
#include "platform/resources/resource_streams.h"

namespace {

// clang-format off
constexpr int kAIMapNumberTable[kAiMapIdCount] = {
    2, 3, 7, 10, 4, 20, 5, 6, 12, 1, 9, 11, 16, 10, 14, 15, 3, 7, 12, 13, 17, 11, 5, 6, 10, 8, 4, 1, 19, 13,
    9, 6, 3, 5, 8, 21, 22, 9, 18, 23, 24, 25, 26, 27, 2,
};
// clang-format on

constexpr int kFirstSpecialMapId = 45;
constexpr int kLastSpecialMapId = 47;
constexpr int kSpecialFieldMapId = 39;
constexpr int kOrdinaryRecords = 27;
constexpr int kGateSlots = 4;
constexpr int32_t kNearHeadquarters = 1'228'800;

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

int GetAIMapNumber(int mapId)
{
    if (mapId >= kFirstSpecialMapId && mapId <= kLastSpecialMapId) {
        return kOrdinaryRecords + 1 + mapId - kFirstSpecialMapId;
    }
    return mapId >= 0 && mapId < kAiMapIdCount ? kAIMapNumberTable[mapId] : -1;
}

int GetAIMapRecordIndex(int mapId)
{
    const int number = GetAIMapNumber(mapId);
    return number > 0 ? number - 1 : -1;
}

int IsSpecialMapId(int mapId)
{
    return (mapId >= kFirstSpecialMapId && mapId <= kLastSpecialMapId) || mapId == kSpecialFieldMapId ? 1 : 0;
}

CBtlAlgoMapInfo::~CBtlAlgoMapInfo()
{
    Release();
}

void CBtlAlgoMapInfo::Build(int id, ovgl::IMemoryAllocator* heap)
{
    *this = CBtlAlgoMapInfo();
    allocator = heap;
    mapId = id;
    mapFlags = ReadMapFlags(GetAIMapRecordIndex(id));
    // Without route points there is one line (the headquarters') and the front stays there.
    totalLineCount = 1;
    if (IsSpecialMapId(id)) {
        frontLimit = 0;
        waitLine = 0;
    }
    for (int n = 0; n < kGateSlots; ++n) {
        if (CBtlObjDoor* gate = GetGateByIndex(n); gate != nullptr && gate->m_passGate != 0) {
            passGatePresent = 1;
        }
    }
    UpdatePassGates();
}

void CBtlAlgoMapInfo::Release()
{
    allocator = nullptr;
}

void CBtlAlgoMapInfo::UpdatePassGates()
{
    for (int n = 0; n < kGateSlots; ++n) {
        if (CBtlObjDoor* gate = GetGateByIndex(n);
            gate != nullptr && gate->m_passGate != 0 && gate->m_durability <= 0) {
            passGateBroken = 1;
        }
    }
}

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

void CBtlAlgoMapInfo::UpdateGatePressure()
{
    // Only gates standing on line 1 count, and a map without route points has none there.
    weakestGate = 0;
    gatePressure = 0;
}

void CBtlAlgoMapInfo::UpdateBeforeThink()
{
    UpdatePassGates();
    UpdateSightings();
    UpdateGatePressure();
}

void CBtlAlgoMapInfo::UpdateForSide(int)
{
    currentLine[0] = totalLineCount - 1;
    currentLine[1] = 0;
    UpdatePassGates();
}

int IsSpecialMap(const CBtlAlgoMapInfo* info)
{
    return info != nullptr ? IsSpecialMapId(info->mapId) : 0;
}

int IsFrontOpen(const CBtlAlgoMapInfo* info, int side)
{
    return side == 0 || info == nullptr || info->currentLine[1] == 0 || IsSpecialMap(info) ? 1 : 0;
}

int AreWallsIntact(const CBtlAlgoMapInfo* info)
{
    return info != nullptr && info->passGatePresent != 0 && info->passGateBroken == 0 ? 1 : 0;
}

int CountUnitsNearHeadquarters(const CBtlAlgoMapInfo* info, int side, int flag, PooledList* list)
{
    if (side != 0 && side != 1) {
        return 0;
    }
    const BattleState* state = GetBattleState();
    IBtlFocusableObj* hq = GetSideHeadquarters(side);
    const BattlePoint hqPosition = PositionOf(hq);
    // The headquarters is seen once an enemy unit has it in sight.
    bool seen = false;
    for (const PooledNode* e = GetSideUnitList(1 - side)->First(); e != nullptr && !seen; e = e->next) {
        seen = static_cast<const CUnitFormation*>(e->object)->targetsInSight.Find(hq) != nullptr;
    }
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
        if (list != nullptr) {
            list->Add(u, d, false);
        }
    }
    return strength + ScaledStrength(state->reserveTroops[side], leadership / n);
}
