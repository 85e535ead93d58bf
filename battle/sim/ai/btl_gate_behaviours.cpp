// The behaviours that man the gate points beside the gates and let them go again.
#include "battle/sim/ai/battle_ai.h"
#include "battle/sim/ai/btl_ai_helpers.h"
#include "battle/sim/ai/btl_algo_common.h"
#include "battle/sim/ai/btl_algo_map_info.h"
#include "battle/sim/map/battle_grid.h"
#include "battle/sim/map/map_objects.h"
#include "battle/sim/unit_formation.h"

namespace {

// The test is strictly greater, so a pass gate needs a durability of at least 100.
constexpr int32_t kPassGateManned = 99;

bool MansGates(const CUnitFormation& u)
{
    return u.unitType == 0 || u.unitType == 2;
}

const CBtlAlgoMapInfo* MapInfo()
{
    return GetBattleAIRecord()->mapInfo;
}

int CellLevelAt(BattlePoint p)
{
    BattleGrid* grid = GetBattleGrid();
    const GridCell* cell = grid != nullptr ? GetGridCellAtPosition(p, *grid) : nullptr;
    // Without a grid or a cell the level is 0, so ReleaseGatePoints treats the unit as standing on
    // the ground.
    return cell != nullptr ? cell->level : 0;
}

} // namespace

// Units that receive a gate point leave the list; those that stay are free for the caller's other
// orders. With all set, units on sealed cells are considered too.
void CBtlAlgoCommon::ManGatePoints(AiUnitList& list, bool all)
{
    const CBtlAlgoMapInfo* info = MapInfo();
    if (info == nullptr) {
        return;
    }
    for (int i = 0; i < list.count;) {
        CUnitFormation& u = *list.items[i];
        const uint32_t cell = AiCellFlags(u.Position());
        if (!MansGates(u) || (!all && (cell & kCellSealed) != 0)) {
            ++i;
            continue;
        }
        BattleUnitAI& ai = GetUnitAI(u.slot);
        // Cleared before the search, so a unit that finds no point does not keep the mark of an
        // earlier one.
        ai.flags &= ~uint32_t(kAiGatePoint);
        int best = -1;
        int32_t bestKey = 0;
        for (int g = 0; g < info->gatePointCount; ++g) {
            // Compares the range with the distance stored for the gate point, not with how far the
            // unit has to walk.
            if (info->gatePoints[g].distance >= u.attackRange) {
                continue;
            }
            // The distance, its low byte the gate point's number: equal distances go to the first point.
            const int32_t d = VectorLength(info->gatePointObjects[g].m_position - u.Position());
            // Distances therefore compare in steps of 256. At 1000 from point 3 the key is 768 + 3
            // = 771, at 800 from point 5 it is 768 + 5 = 773, so point 3 wins although it is
            // farther away.
            const int32_t key = (d & ~0xff) | g;
            if (best < 0 || key < bestKey) {
                best = g;
                bestKey = key;
            }
        }
        if (best < 0) {
            ++i;
            continue;
        }
        // A unit already shooting from the wall holds a shorter while.
        const bool shooting = (cell & kCellWall) != 0 && (u.flags & kUnitMoving) == 0 &&
                              GetCurrentTarget(u) == nullptr && !u.targetsInSight.IsEmpty();
        GiveGoal(u, const_cast<CBtlObjPoint*>(&info->gatePointObjects[best]), shooting ? kHoldShort : kHoldGoal);
        ai.flags |= kAiGatePoint;
        // i does not advance here, because after the removal it refers to the next unit to look
        // at.
        list.RemoveAt(i);
    }
}

void CBtlAlgoCommon::ManPassGates(AiUnitList& list)
{
    // Pass gates are manned only while the walls stand; otherwise the list is left as it was.
    if (!AreWallsIntact(MapInfo())) {
        return;
    }
    AiUnitList atGates;
    for (int i = 0; i < list.count; ++i) {
        const IBtlFocusableObj* o = GetUnitAI(list.items[i]->slot).orderObject;
        if (MansGates(*list.items[i]) && o != nullptr && o->GetKind() == kBtlObjGate &&
            static_cast<const CBtlObjDoor*>(o)->m_passGate != 0 &&
            static_cast<const CBtlObjDoor*>(o)->m_durability > kPassGateManned) {
            atGates.Add(list.items[i], list.keys[i]);
        }
    }
    // ManGatePoints removes the units it places, so this copy is needed to tell afterwards which
    // ones they were.
    const AiUnitList candidates = atGates;
    ManGatePoints(atGates, true);
    // Those that took a gate point have left the working copy.
    for (int k = 0; k < candidates.count; ++k) {
        if (!atGates.Contains(candidates.items[k])) {
            list.Remove(candidates.items[k]);
        }
    }
}

void CBtlAlgoCommon::ReleaseGatePoints(AiUnitList& list)
{
    for (int i = 0; i < list.count;) {
        CUnitFormation& u = *list.items[i];
        BattleUnitAI& ai = GetUnitAI(u.slot);
        if (!MansGates(u) || (ai.flags & kAiGatePoint) == 0) {
            ++i;
            continue;
        }
        // A unit on the ground only loses the mark and stays in the list, free for other orders.
        // One still on a higher level is sent off, leaves the list and keeps its mark here, so a
        // later call can test it again.
        if (CellLevelAt(u.Position()) == 0) {
            ai.flags &= ~uint32_t(kAiGatePoint);
            ++i;
            continue;
        }
        // Still up on the wall: back to the keep.
        GiveGoal(u, GetSideHeadquarters(u.side), kHoldGoal);
        list.RemoveAt(i);
    }
}

void CBtlAlgoCommon::SendToGatePoints(uint32_t mask, int side)
{
    const CBtlAlgoMapInfo* info = MapInfo();
    if (info == nullptr) {
        return;
    }
    // Counts the units already sent per route point, so each gate hands out its points in turn:
    // with two points, three units go to the first, the second and the first again.
    int sent[kAiRoutePoints] = {};
    for (int i = 0; i < aiUnits.count; ++i) {
        const CUnitFormation& u = *aiUnits.items[i];
        const int point = GetUnitAI(u.slot).assignedPoint;
        if (((mask >> u.slot) & 1u) == 0 || !MansGates(u) || point < 0 || point >= kAiRoutePoints) {
            continue;
        }
        // One by one over the gate's points, in their order.
        int count = 0;
        for (int g = 0; g < info->gatePointCount; ++g) {
            count += info->gatePoints[g].key == point ? 1 : 0;
        }
        if (count == 0) {
            continue;
        }
        int nth = sent[point]++ % count;
        for (int g = 0; g < info->gatePointCount; ++g) {
            // nth falls only on points of this gate, because the key is tested first; it reaches 0
            // at the chosen one.
            if (info->gatePoints[g].key == point && nth-- == 0) {
                // The mask holds this one unit's bit, so units with the same assigned point can go
                // to different places.
                IssueMoveOrder(1u << u.slot, side, info->gatePointObjects[g].m_position);
                break;
            }
        }
    }
}
