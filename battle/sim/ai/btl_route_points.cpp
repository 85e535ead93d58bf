// The route-point assignment: the candidate points of the side's line, their quotas, and one
// point for each AI unit.
#include <algorithm>

#include "battle/sim/ai/battle_ai.h"
#include "battle/sim/ai/btl_ai_helpers.h"
#include "battle/sim/ai/btl_algo_common.h"
#include "battle/sim/ai/btl_algo_map_info.h"
#include "battle/sim/map/battle_grid.h"
#include "battle/sim/map/map_objects.h"
#include "battle/sim/unit_formation.h"

namespace {

constexpr int32_t kNearPointRange = 307'200;
constexpr int32_t kEnemyNearPointRange = 409'600;
constexpr int kGateWeightScale = 6;
constexpr int kNearnessMax = 127;
constexpr int32_t kWeakGate = 200;

// Null gives -1, which lets the callers compare kinds without a null test of their own.
int KindOf(const IBtlFocusableObj* o)
{
    return o != nullptr ? o->GetKind() : -1;
}

// The two flags name the holder: for side 1 the other holder is side 0, and so the answer is
// kPointHeld0.
uint32_t HeldByOther(int side)
{
    return side == 1 ? kPointHeld0 : kPointHeld1;
}

// The result goes into the third byte of a candidate key. The point's priority flag outranks the
// kind of object standing there; a headquarters has the lowest of these values.
int CandidatePriority(uint32_t flags, const IBtlFocusableObj* o)
{
    if ((flags & kPointPriority) != 0) {
        return 0x44;
    }
    switch (KindOf(o)) {
    case kBtlObjHeadquarters:
        return 0x40;
    case kBtlObjFort:
        return 0x41;
    case kBtlObjGate:
        return 0x42;
    default:
        return 0x43;
    }
}

// Replaces the top byte and leaves priority, list and point alone: 0x00440203 with 5 becomes
// 0x05440203. The work is done unsigned so that no signed value is shifted.
int32_t WithByte3(int32_t key, int value)
{
    return int32_t((uint32_t(key) & 0x00ffffffu) | (uint32_t(value) << 24));
}

bool IsHeadquartersOrGate(const IBtlFocusableObj* o)
{
    return KindOf(o) == kBtlObjHeadquarters || KindOf(o) == kBtlObjGate;
}

} // namespace

// Fills both work lists with the points the side may man on its current line. RankPoints takes its
// weights from workListB, while AssignRoutePoints hands out the entries of workListA, so both must
// be built before those run.
void CBtlAlgoCommon::LineCandidates(int side)
{
    workListA.Clear();
    workListB.Clear();
    const CBtlAlgoMapInfo* info = GetBattleAIRecord()->mapInfo;
    if (info == nullptr) {
        return;
    }
    const int line = info->currentLine[side & 1] & (kAiLines - 1);
    const int level = GetBattleAIRecord()->level[side & 1];
    bool archers = false;
    for (int i = 0; i < aiUnits.count; ++i) {
        archers = archers || aiUnits.items[i]->unitType == 2;
    }
    int n = 0;
    for (int e = 0; e < info->objectCount; ++e) {
        const int p = info->objects[e].point;
        IBtlFocusableObj* o = info->objects[e].object;
        const bool onPoint = p >= 0 && p < kAiRoutePoints;
        const uint32_t flags = onPoint ? info->points[p].flags : 0;
        const bool fort = KindOf(o) == kBtlObjFort;
        // A point for archers only is left out when no AI unit has type 2, unless it carries a
        // fort that does not belong to this side.
        if (!(archers || (flags & kPointArchersOnly) == 0 || (fort && o->GetSide() != side))) {
            continue;
        }
        if (level == 0 && (flags & kPointOwnFortKept) != 0) {
            continue;
        }
        // The number is used up even if the object is then rejected for its point, weight or
        // holder, but not by the two tests above. It therefore differs from e, and it selects the
        // unit list in AssignRoutePoints.
        const int list = n++;
        if (!onPoint || list >= kAiPointLists) {
            continue;
        }
        const AiRoutePoint& point = info->points[p];
        if ((flags & HeldByOther(side)) != 0 || point.weight[line] == 0) {
            continue;
        }
        if ((flags & kPointOwnFortKept) != 0 && fort && o->GetSide() == side) {
            continue;
        }
        const int behind = point.behind;
        // A point with another one behind it becomes a candidate only once the other side holds
        // the one behind.
        if (behind >= 0 && behind < kAiRoutePoints && (info->points[behind].flags & HeldByOther(side)) == 0) {
            continue;
        }
        // The key holds priority, list and point in its three lower bytes: a gate in list 3 at
        // point 5 gives 0x00420305. The top byte stays 0 until AssignRoutePoints writes the
        // nearness there.
        const int32_t key = CandidatePriority(flags, o) * 65'536 + list * 256 + p;
        workListA.Add(o, key);
        workListB.Add(o, key);
    }
}

// Builds the same two lists for an attack. With wait set it uses the waiting line and leaves out
// headquarters and gates; otherwise it follows the current line and skips the points the side
// already holds.
void CBtlAlgoCommon::OffenceCandidates(int side, bool wait)
{
    workListA.Clear();
    workListB.Clear();
    const CBtlAlgoMapInfo* info = GetBattleAIRecord()->mapInfo;
    if (info == nullptr) {
        return;
    }
    const int other = side == 2 ? 2 : 1 - side;
    const int line = (wait ? info->waitLine : info->currentLine[side & 1]) & (kAiLines - 1);
    const int level = GetBattleAIRecord()->level[side & 1];
    const uint32_t heldByItself = side == 0 ? kPointHeld0 : kPointHeld1;
    int n = 0;
    for (int e = 0; e < info->objectCount; ++e) {
        int p = info->objects[e].point;
        IBtlFocusableObj* o = info->objects[e].object;
        const bool onPoint = p >= 0 && p < kAiRoutePoints;
        const uint32_t flags = onPoint ? info->points[p].flags : 0;
        if (wait) {
            if (IsHeadquartersOrGate(o)) {
                continue;
            }
        } else if ((level == 0 && (flags & kPointOwnFortKept) != 0) ||
                   (KindOf(o) == kBtlObjHeadquarters && o->GetSide() == other && !IsFrontOpen(info, other))) {
            continue;
        }
        const int list = n++;
        if (!onPoint || list >= kAiPointLists || info->points[p].weight[line] == 0) {
            continue;
        }
        if (wait ? (flags & (kPointNoLines | kPointAttacked)) != 0
                 : (flags & heldByItself) != 0 || (flags & kPointNoLines) != 0) {
            continue;
        }
        int priority = CandidatePriority(flags, o);
        // An own fort that is to be kept gets a priority below all others and loses its point
        // number. It then enters workListA alone, so it can take a unit without drawing a quota.
        if (KindOf(o) == kBtlObjFort && o->GetSide() == side && (flags & kPointOwnFortKept) != 0) {
            priority = 0x38;
            p = kAiNoPoint;
        }
        const int32_t key = priority * 65'536 + list * 256 + p;
        workListA.Add(o, key);
        if (p != kAiNoPoint) {
            workListB.Add(o, key);
        }
    }
}

void CBtlAlgoCommon::RankRoutePoints(int side)
{
    RankPoints(side, kRankCommon);
}

// Turns the weights of the candidate points into quotas of units. Line weights come first, then
// additions for weak gates, for a chosen point and for enemies nearby, and at the end the units
// are shared out in proportion.
void CBtlAlgoCommon::RankPoints(int side, int mode)
{
    // The records are cleared before any return, so quotas from an earlier call cannot survive
    // when there is no map information or no candidate.
    for (AiPointRecord& r : pointRecords) {
        r = AiPointRecord();
    }
    const BattleAIRecord* record = GetBattleAIRecord();
    const CBtlAlgoMapInfo* info = record->mapInfo;
    if (info == nullptr) {
        return;
    }
    if (mode == kRankWalled && workListB.count == 0) {
        return;
    }
    const bool waitLine = mode == kRankCommon && record->strategy[side & 1] == kStrategyOffenceWait;
    const int line = (waitLine ? info->waitLine : info->currentLine[side & 1]) & (kAiLines - 1);
    // The walled points weigh only their gates and headquarters.
    auto counts = [mode](const IBtlFocusableObj* o) { return mode != kRankWalled || IsHeadquartersOrGate(o); };
    int64_t total = 0;
    int64_t gateSum = 0;
    int gates = 0;
    for (int k = 0; k < workListB.count; ++k) {
        const int p = CandidatePoint(workListB.keys[k]);
        if (p >= kAiRoutePoints) {
            continue;
        }
        if (!counts(workListB.items[k])) {
            continue;
        }
        pointRecords[p].weight = info->points[p].weight[line];
        total += pointRecords[p].weight;
        if (mode == kRankCommon && KindOf(workListB.items[k]) == kBtlObjGate) {
            ++gates;
            gateSum += std::max(0, static_cast<const CBtlObjDoor*>(workListB.items[k])->m_durability);
        }
    }
    if (gates > 1) {
        // The weaker gates draw more defenders.
        for (int k = 0; k < workListB.count; ++k) {
            const int p = CandidatePoint(workListB.keys[k]);
            if (p < kAiRoutePoints && KindOf(workListB.items[k]) == kBtlObjGate) {
                const int64_t d = std::max(0, static_cast<const CBtlObjDoor*>(workListB.items[k])->m_durability);
                // With gates of durability 300 and 100 the sum is 400; the first gains 100 * 6 /
                // 400 = 1 and the second 300 * 6 / 400 = 4. The lower limit of 1 on the divisor
                // covers the case where all gates are down to 0.
                const int32_t more = int32_t((gateSum - d) * kGateWeightScale / std::max<int64_t>(1, gateSum));
                pointRecords[p].weight += more;
                total += more;
            }
        }
    }
    if (mode == kRankConverge && workListB.count > 0) {
        // One point of the line draws half the army.
        const int k = strategyWord % workListB.count;
        const int p = k > 0 ? CandidatePoint(workListB.keys[k - 1]) : kAiNoPoint;
        if (p < kAiPointRecords) {
            pointRecords[p].weight += aiUnits.count / 2;
            total += aiUnits.count / 2;
        }
    }
    const int other = side == 2 ? 2 : 1 - side;
    if (other == 0 || other == 1) {
        for (const PooledNode* e = GetSideUnitList(other)->First(); e != nullptr; e = e->next) {
            const CUnitFormation* u = NodeUnit(e);
            if ((u->flags & kUnitInSight) == 0 ||
                (mode == kRankCommon && (AiCellFlags(u->Position()) & kCellWall) != 0)) {
                continue;
            }
            const BattleUnitAI& ai = GetUnitAI(u->slot);
            // An enemy in sight adds 1 to each candidate it is ordered to, has as its goal or
            // stands close to, so one enemy can raise several points. The total grows along with
            // the weights, which keeps the shares below in proportion.
            for (int k = 0; k < workListB.count; ++k) {
                const int p = CandidatePoint(workListB.keys[k]);
                const IBtlFocusableObj* o = workListB.items[k];
                if (p < kAiRoutePoints && (o == ai.orderObject || o == ai.goal ||
                                           AiRegionDistance(PositionOf(o), u->Position()) < kEnemyNearPointRange)) {
                    ++pointRecords[p].weight;
                    ++total;
                }
            }
        }
    }
    // Without any weight there is nothing to share out. Leaving here keeps the quotas at 0 and
    // avoids a division by zero.
    if (total <= 0) {
        return;
    }
    const int64_t units = aiUnits.count;
    int64_t sum = 0;
    bool priority = false;
    auto takesQuota = [&](int p) {
        return pointRecords[p].weight > 0 && (mode != kRankWalled || IsHeadquartersOrGate(info->points[p].object));
    };
    for (int p = 0; p < kAiPointRecords; ++p) {
        if (takesQuota(p)) {
            // The division rounds down: seven units over weights 3 and 2 give 4 and 2, and one
            // unit is left over.
            pointRecords[p].quota = int32_t(pointRecords[p].weight * units / total);
            sum += pointRecords[p].quota;
            priority = priority || (info->points[p].flags & kPointPriority) != 0;
        }
    }
    // When a priority point takes part, the units left over are not spread out and the quotas stay
    // as divided.
    if (priority || sum >= units) {
        return;
    }
    // The units left over go one each to the points first in the line's order.
    int order[kAiPointRecords];
    int n = 0;
    for (int p = 0; p < kAiPointRecords; ++p) {
        if (takesQuota(p)) {
            order[n++] = p;
        }
    }
    // The sort is stable, so points with equal order keep their numerical order and the same input
    // gives the same quotas.
    std::stable_sort(order, order + n,
                     [&](int a, int b) { return info->points[a].order[line] < info->points[b].order[line]; });
    for (int k = 0; k < n && sum < units; ++k) {
        ++pointRecords[order[k]].quota;
        ++sum;
    }
}

// Gives the AI units one point each by a greedy match. Units are listed for each candidate they
// may take, then the leading candidate repeatedly receives the first unit of its list until the
// units or the lists run out.
void CBtlAlgoCommon::AssignRoutePoints(int side)
{
    if (workListA.count == 0) {
        return;
    }
    RankRoutePoints(side);
    if (side == 0 || side == 1) {
        for (const PooledNode* e = GetSideUnitList(side)->First(); e != nullptr; e = e->next) {
            CUnitFormation* u = NodeUnit(e);
            if ((u->flags & kUnitOutOfBattle) != 0) {
                continue;
            }
            for (int k = 0; k < workListB.count; ++k) {
                const int p = CandidatePoint(workListB.keys[k]);
                // The index is clamped so that the reference is valid even for an entry without a
                // point; the test below then keeps such an entry from being changed.
                AiPointRecord& r = pointRecords[std::min(p, kAiPointRecords - 1)];
                if (p < kAiPointRecords && r.nearCount < kAiNearUnits &&
                    AiRegionDistance(PositionOf(workListB.items[k]), u->Position()) <= kNearPointRange) {
                    r.nearUnits[r.nearCount++] = u;
                }
            }
        }
    }
    for (AiUnitList& l : pointLists) {
        l.Clear();
    }
    const CBtlAlgoMapInfo* info = GetBattleAIRecord()->mapInfo;
    int m = 0;
    for (int i = 0; i < aiUnits.count; ++i) {
        CUnitFormation* u = aiUnits.items[i];
        const BattleUnitAI& ai = GetUnitAI(u->slot);
        if ((ai.flags & kAiHeadquartersGuard) != 0) {
            continue;
        }
        ++m;
        for (int c = 0; c < workListA.count; ++c) {
            const int p = CandidatePoint(workListA.keys[c]);
            const int l = CandidateList(workListA.keys[c]);
            const IBtlFocusableObj* o = workListA.items[c];
            const bool onPoint = p < kAiPointRecords;
            // For side 1 the headquarters and the gates take units whatever their quota and
            // however many stand near.
            const bool kept = side == 1 && IsHeadquartersOrGate(o);
            if (onPoint && !kept) {
                const AiPointRecord& r = pointRecords[p];
                const bool near = std::find(r.nearUnits, r.nearUnits + r.nearCount, u) != r.nearUnits + r.nearCount;
                // When the units standing near a point already fill its quota, no unit from
                // farther away is considered for it.
                if (r.quota == 0 || (r.nearCount >= r.quota && !near)) {
                    continue;
                }
            }
            if (ai.pointObject == nullptr || l >= kAiPointLists) {
                continue;
            }
            // This measures from the unit's present point to the candidate, not from the unit
            // itself, so units tend to keep to their part of the line. A distance byte of 40 gives
            // 127 - 10 = 117.
            const int nearness = kNearnessMax - AiRegionDistanceByte(PositionOf(o), PositionOf(ai.pointObject)) / 4;
            int preference = 0;
            if (onPoint && info != nullptr) {
                const uint32_t flags = info->points[p].flags;
                if (((flags & kPointForType0) != 0 && u->unitType == 0) ||
                    ((flags & kPointForType2) != 0 && u->unitType == 2) ||
                    ((flags & kPointForType1) != 0 && u->unitType == 1)) {
                    preference = 1;
                }
                // On these points a fort favours type 2 units but admits the others, while any
                // other object turns them away.
                if ((flags & kPointArchersOnly) != 0) {
                    if (KindOf(o) == kBtlObjFort) {
                        preference += u->unitType == 2 ? 4 : 0;
                    } else if (u->unitType != 2) {
                        continue;
                    }
                }
            }
            const int closeness = kept ? 255 : 255 - AiRegionDistanceByte(u->Position(), PositionOf(o)) / 16;
            // Nearness decides first, then the type preference, and the unit's own distance only
            // separates what is left equal.
            pointLists[l].Add(u, nearness * 65'536 + preference * 256 + closeness);
            // The candidate's top byte is raised to the best nearness among its units, so the sort
            // below compares candidates by their best unit before their priority.
            const int byte3 = std::max(int(uint32_t(workListA.keys[c]) >> 24), std::min(nearness, kNearnessMax));
            workListA.keys[c] = WithByte3(workListA.keys[c], byte3);
        }
    }
    const int lists = info != nullptr ? std::min(info->objectCount, kAiPointLists) : kAiPointLists;
    for (int l = 0; l < lists; ++l) {
        pointLists[l].Sort(false);
    }
    while (m > 0) {
        workListA.Sort(false);
        if (workListA.count == 0) {
            break;
        }
        IBtlFocusableObj* o = workListA.items[0];
        const int p = CandidatePoint(workListA.keys[0]);
        const int l = CandidateList(workListA.keys[0]);
        // Reaching an empty list at the head of the order ends the assignment, and units not yet
        // placed keep what they had.
        if (l >= kAiPointLists || pointLists[l].count == 0) {
            break;
        }
        --m;
        CUnitFormation* u = pointLists[l].items[0];
        BattleUnitAI& ai = GetUnitAI(u->slot);
        ai.orderObject = o;
        ai.assignedPoint = p;
        // The unit must leave all lists, since it may stand in several and would otherwise be
        // assigned twice.
        for (AiUnitList& list : pointLists) {
            list.Remove(u);
        }
        if (p < kAiPointRecords) {
            AiPointRecord& r = pointRecords[p];
            // A full point has its list emptied, which drops its top byte to 0 in the update
            // below. A quota of 0 is never met, because the count is already 1 at the first test,
            // so a kept gate or headquarters without a quota has no limit.
            if (++r.assigned == r.quota) {
                pointLists[l].Clear();
            }
        }
        // The removals can change the first unit of any list, so all top bytes are worked out
        // again before the next sort.
        for (int c = 0; c < workListA.count; ++c) {
            const int k = CandidateList(workListA.keys[c]);
            const int best = k < kAiPointLists && pointLists[k].count > 0
                                 ? std::min(int(pointLists[k].keys[0] >> 16), kNearnessMax)
                                 : 0;
            workListA.keys[c] = WithByte3(workListA.keys[c], best);
        }
    }
}

// Posts units at the gates worn down to a durability of 200 or less. It goes over the gates in
// sweeps, one unit to a gate each time, and marks those units as guards so that AssignRoutePoints
// leaves them out.
void CBtlAlgoCommon::ManWalls(int side)
{
    AiUnitList candidates;
    for (int i = 0; i < aiUnits.count; ++i) {
        CUnitFormation* u = aiUnits.items[i];
        BattleUnitAI& ai = GetUnitAI(u->slot);
        if (u->ActionCode() == kActionStateLeaving || (ai.flags & kAiFightingAtHeadquarters) != 0) {
            continue;
        }
        ai.flags &= ~uint32_t(kAiHeadquartersGuard);
        const int cls = u->unitType == 0 ? 1 : (u->unitType == 2 ? 0 : 2);
        // The class by type fills the top byte, and below it come the army group bit, defence and
        // troops. The last two are capped at 255 so that they cannot spill into the byte above: a
        // defence of 400 gives 20, and 16,000 troops give 2.
        const int32_t key = cls * 16'777'216 + ((u->slot >> 3) & 1) * 65'536 + MinInt(u->defence / 20, 255) * 256 +
                            MinInt(u->troops / 8000, 255);
        candidates.Add(u, key);
    }
    IBtlFocusableObj* hq = GetSideHeadquarters(side);
    // A unit standing on the wall stays a candidate; a sweep that places nobody ends the manning.
    for (bool placed = true; candidates.count > 0 && placed;) {
        placed = false;
        for (int k = 0; k < workListB.count && candidates.count > 0; ++k) {
            IBtlFocusableObj* o = workListB.items[k];
            if (KindOf(o) != kBtlObjGate || static_cast<const CBtlObjDoor*>(o)->m_durability > kWeakGate) {
                continue;
            }
            candidates.Sort(false);
            CUnitFormation* u = candidates.items[0];
            BattleUnitAI& ai = GetUnitAI(u->slot);
            ai.flags |= kAiHeadquartersGuard;
            ai.orderObject = o;
            // A unit already on the wall is turned towards the headquarters and does not count as
            // placed. It may be met again at the next gate, where its order object is replaced.
            if ((AiCellFlags(u->Position()) & (kCellWall | kCellGroup10000)) != 0) {
                ai.goal = hq;
                continue;
            }
            // A goal the unit already has is kept; the gate becomes the goal only when there is
            // none.
            if (ai.goal == nullptr) {
                ai.goal = o;
            }
            candidates.RemoveAt(0);
            placed = true;
        }
    }
}
