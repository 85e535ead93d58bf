// The target behaviours of the strategies: falling back and advancing as a group, the best enemy
// object in reach, storming the enemy headquarters.
#include <algorithm>

#include "battle/sim/ai/battle_ai.h"
#include "battle/sim/ai/btl_ai_helpers.h"
#include "battle/sim/ai/btl_algo_common.h"
#include "battle/sim/ai/btl_algo_map_info.h"
#include "battle/sim/battle_state.h"
#include "battle/sim/map/battle_grid.h"
#include "battle/sim/map/line_walk.h"
#include "battle/sim/map/map_objects.h"
#include "battle/sim/map/obj_manager.h"
#include "battle/sim/unit_formation.h"
#include "world/person_tables.h"

namespace {

constexpr uint32_t kWalkOptionsStorm = 0x340;
constexpr int32_t kUnlimitedReach = 2'147'483'647;

// The floor of 1 keeps every reach derived from sight above zero.
int32_t SightOf(const CUnitFormation& u)
{
    return MaxInt(1, u.sight);
}

// Slots must lie below 32, or the shift is undefined. The group masks and the seen sets share this
// layout.
uint32_t Bit(const CUnitFormation& u)
{
    return 1u << u.slot;
}

// The group of list entry i: the units of its group mask still in the list.
void GroupOf(const AiUnitList& list, int i, AiUnitList& group)
{
    // Callers reuse one list for all groups, so it is emptied first.
    group.Clear();
    // The unit's own bit is added in case its mask lacks it. The group therefore holds at least
    // the unit itself, and callers may read its first item without a test.
    const uint32_t mask = GetUnitAI(list.items[i]->slot).groupMask | Bit(*list.items[i]);
    for (int k = 0; k < list.count; ++k) {
        if ((mask & Bit(*list.items[k])) != 0) {
            group.Add(list.items[k], 0);
        }
    }
}

int GroupStrength(const AiUnitList& group)
{
    int s = 0;
    for (int k = 0; k < group.count; ++k) {
        s += UnitStrength(group.items[k]);
    }
    return s;
}

// Without a grid the walk counts as unblocked. The point that the walk writes to is not used here;
// only its result matters.
bool WalkMeetsBlock(const CUnitFormation& u, BattlePoint to, uint32_t options)
{
    BattleGrid* grid = GetBattleGrid();
    if (grid == nullptr) {
        return false;
    }
    BattlePoint out;
    return WalkLine(u.Position(), *grid, to, out, &u, options) != 0;
}

// A defender on a front out on its lines stays at its gate while the gate stands, and at its
// camp while the front is shut.
bool IsHeldAtItsPoint(const CUnitFormation& u, int side, int front)
{
    const CBtlAlgoMapInfo* info = GetBattleAIRecord()->mapInfo;
    // This applies to side 1 alone, and only while its current line is not 0.
    if (side != 1 || front == 0 || info == nullptr) {
        return false;
    }
    const int point = GetUnitAI(u.slot).routePoint;
    // Point 0 holds the unit as long as front 1 is not open, whatever object stands there.
    if (point == 0 && IsFrontOpen(info, 1) == 0) {
        return true;
    }
    if (point < 0 || point >= kAiRoutePoints) {
        return false;
    }
    const IBtlFocusableObj* o = info->points[point].object;
    // The kind is tested before the cast to a door. A gate with no durability left no longer holds
    // the unit.
    return o != nullptr && o->GetKind() == kBtlObjGate && static_cast<const CBtlObjDoor*>(o)->m_durability > 0;
}

// A leader tactic that strikes unseen.
bool HasHiddenStrike(const CUnitFormation& u)
{
    const int index = u.GetLeaderTactic();
    CTacticsElement* table = GetTacticsTable();
    // A missing table or a negative index counts as having no such tactic.
    const CTactics* t = table != nullptr && index >= 0 ? table->GetTactics(index) : nullptr;
    return t != nullptr && t->IsBound() && t->HidesTheUnit();
}

} // namespace

// Unit types a unit beats: the type rule, its own type at tactic level 1, all at level 2.
uint32_t UnitBeatsMask(const CUnitFormation& u, int side)
{
    const int level = GetBattleAIRecord()->level[side & 1];
    // Level 3 units, and all units of a side whose record level is 0, are given no favoured types.
    if (u.tacticLevel == 3 || level == 0) {
        return 0;
    }
    if (u.tacticLevel == 2) {
        // Sets the bits of all five unit types.
        return 0x1f;
    }
    // Indexed by unit type, one bit per type beaten: 0x2 is type 1, 0x4 type 2 and 0x1 type 0.
    // Types 3 and 4 beat nothing by type. A type 1 unit at level 1 ends with 0x4 | 0x2 = 0x6.
    static constexpr uint32_t kTypeBeats[5] = {0x2, 0x4, 0x1, 0, 0};
    uint32_t mask = unsigned(u.unitType) < 5u ? kTypeBeats[u.unitType] : 0;
    if (u.tacticLevel == 1 && unsigned(u.unitType) < 5u) {
        mask |= 1u << u.unitType;
    }
    return mask;
}

// Returns null when the unit is to stay where it is, and callers then leave it alone. Sides other
// than 1 go straight to their headquarters; side 1 tries the link from its route point first.
IBtlFocusableObj* CBtlAlgoCommon::GetFallBackObject(const CUnitFormation& u) const
{
    if (noFallBack != 0) {
        return nullptr;
    }
    if (u.side != 1) {
        return GetSideHeadquarters(u.side);
    }
    const CBtlAlgoMapInfo* info = GetBattleAIRecord()->mapInfo;
    const int point = GetUnitAI(u.slot).routePoint;
    if (info != nullptr && point >= 0 && point < kAiRoutePoints) {
        const AiRoutePoint& p = info->points[point];
        // A point that must be held while the attacker has not taken it.
        if ((p.flags & kPointHeld0) == 0 && (p.flags & kPointNoFallBack) != 0) {
            return nullptr;
        }
        // The linked point serves only while it has an object and is not flagged kPointHeld0. If
        // it fails either test, the search below takes over.
        if (p.fallBack >= 0 && p.fallBack < kAiRoutePoints) {
            const AiRoutePoint& back = info->points[p.fallBack];
            if (back.object != nullptr && (back.flags & kPointHeld0) == 0) {
                return back.object;
            }
        }
    }
    // Else the candidate farthest from the unit.
    IBtlFocusableObj* farthest = nullptr;
    // Starting at -1 lets a candidate at distance 0 be chosen.
    int32_t best = -1;
    for (int k = 0; k < workListA.count; ++k) {
        const int32_t d = AiRegionDistance(u.Position(), PositionOf(workListA.items[k]));
        if (workListA.items[k] != nullptr && d > best) {
            best = d;
            farthest = workListA.items[k];
        }
    }
    return farthest != nullptr ? farthest : GetSideHeadquarters(u.side);
}

void CBtlAlgoCommon::PullBackArchers(AiUnitList& list, const AiUnitList& enemies)
{
    for (int i = 0; i < list.count;) {
        CUnitFormation& u = *list.items[i];
        // Only units of type 2 are considered here; the others stay in the list for later steps.
        if (u.unitType != 2) {
            ++i;
            continue;
        }
        int threat = 0;
        for (int k = 0; k < enemies.count; ++k) {
            const CUnitFormation& e = *enemies.items[k];
            // Counts the enemies that have this unit as their current target and are not shooting,
            // so those that strike it from afar add no threat.
            if (GetCurrentTarget(e) == &u && (e.flags & kUnitShooting) == 0) {
                threat += UnitStrength(&e);
            }
        }
        IBtlFocusableObj* back = GetFallBackObject(u);
        // The threat must be strictly greater; at equal strength the unit stays.
        if (back != nullptr && UnitStrength(&u) < threat) {
            GiveGoal(u, back, kHoldGoal);
            list.RemoveAt(i);
            // The index stays put after a removal, because another entry has moved into this
            // place. Advancing would skip it.
            continue;
        }
        ++i;
    }
}

// Takes the units group by group and sends a group back when nearby enemies are more than three
// times as strong. Units given a goal leave the list, so later behaviours do not order them again.
void CBtlAlgoCommon::GroupFallBack(AiUnitList& list, const AiUnitList& enemies)
{
    AiUnitList group;
    uint32_t seen = 0;
    for (int i = 0; i < list.count; ++i) {
        if ((seen & Bit(*list.items[i])) != 0) {
            continue;
        }
        GroupOf(list, i, group);
        for (int g = 0; g < group.count; ++g) {
            seen |= Bit(*group.items[g]);
        }
        // The first unit's retreat serves the whole group, which keeps it together even if its
        // members have different route points.
        IBtlFocusableObj* back = GetFallBackObject(*group.items[0]);
        if (back == nullptr) {
            continue;
        }
        int threat = 0;
        for (int k = 0; k < enemies.count; ++k) {
            for (int g = 0; g < group.count; ++g) {
                // The sight as a plain number here, not scaled to battle positions.
                const int32_t reach = SightOf(*group.items[g]) * 15 / 10;
                if (AiRegionDistance(group.items[g]->Position(), enemies.items[k]->Position()) < reach) {
                    threat += UnitStrength(enemies.items[k]);
                    // The break counts an enemy once, however many of the group it stands close
                    // to.
                    break;
                }
            }
        }
        // A group of strength 100 stands at a threat of 300 and falls back at 301.
        if (threat <= 3 * GroupStrength(group)) {
            continue;
        }
        for (int g = 0; g < group.count; ++g) {
            const BattleUnitAI& ai = GetUnitAI(group.items[g]->slot);
            // Units that fight at a headquarters or already have a goal keep what they are doing
            // and remain in the list.
            if ((ai.flags & kAiFightingAtHeadquarters) == 0 && ai.goal == nullptr) {
                GiveGoal(*group.items[g], back, kHoldGoal);
                list.Remove(group.items[g]);
            }
        }
        i = -1; // the list changed: look again from its start; seen groups are passed over
    }
}

// Sends whole groups towards one goal when they are strong enough for limit, the strength to be
// met. One member that may not leave keeps its entire group back.
void CBtlAlgoCommon::GroupAdvance(int side, AiUnitList& list, IBtlFocusableObj* goal, int limit)
{
    const BattleState* state = GetBattleState();
    const CBtlAlgoMapInfo* info = GetBattleAIRecord()->mapInfo;
    if (goal == nullptr || (side == 1 && IsSampleBattle(state))) {
        return;
    }
    AiUnitList group;
    uint32_t seen = 0;
    for (int i = 0; i < list.count; ++i) {
        if ((seen & Bit(*list.items[i])) != 0) {
            continue;
        }
        GroupOf(list, i, group);
        bool skip = false;
        for (int g = 0; g < group.count; ++g) {
            seen |= Bit(*group.items[g]);
            const int point = GetUnitAI(group.items[g]->slot).routePoint;
            // For side 0, a member at point 9 or a front 1 that is not open stops the group.
            if (side == 0 && (point == 9 || !IsFrontOpen(info, 1))) {
                skip = true;
            }
            if (side == 1 && info != nullptr && point >= 0 && point < 9 && info->points[point].object != nullptr) {
                // A defender at a point of its lines goes out only from its current line,
                // uncontested, with the whole group shooting; a field without route points has
                // no such point.
                const AiRoutePoint& p = info->points[point];
                // The mask keeps the line number inside the member array; it acts as a wrap-around
                // only if kAiLines is a power of two.
                if ((p.flags & kPointContested) != 0 || p.member[info->currentLine[1] & (kAiLines - 1)] == 0) {
                    skip = true;
                }
                for (int k = 0; k < group.count; ++k) {
                    skip = skip || (group.items[k]->flags & kUnitShooting) == 0;
                }
            }
        }
        // A group of strength 100 goes at a limit of 299 and stays at 300.
        if (skip || limit >= 3 * GroupStrength(group)) {
            continue;
        }
        for (int g = 0; g < group.count; ++g) {
            GiveGoal(*group.items[g], goal, kHoldLong);
            list.Remove(group.items[g]);
        }
        // Removal shifts the entries, so the scan starts over. It still ends, because the seen
        // mask is kept and groups already judged are passed over.
        i = -1;
    }
}

// Gives each unit its best goal among objects and, unless exclusive, also what is on its own reach
// list. Units that receive a goal leave the list; those held at their point, fighting at a
// headquarters or without a candidate stay in it.
void CBtlAlgoCommon::AssignTargets(AiUnitList& units, const AiObjectList& objects, bool exclusive, bool unlimited,
                                   int side)
{
    // The caller's list is const, so the function works on a copy, which is also handed to
    // GiveBestCandidateGoal together with the exclusive flag.
    AiObjectList copy = objects;
    const CBtlAlgoMapInfo* info = GetBattleAIRecord()->mapInfo;
    IBtlFocusableObj* hq = GetSideHeadquarters(side);
    const int front = info != nullptr ? info->currentLine[1] : 0;
    for (int i = 0; i < units.count;) {
        CUnitFormation& u = *units.items[i];
        const BattleUnitAI& ai = GetUnitAI(u.slot);
        if ((ai.flags & kAiFightingAtHeadquarters) != 0 || IsHeldAtItsPoint(u, side, front)) {
            ++i;
            continue;
        }
        // In an unlimited search, side 1 with its front out on the lines compares zones with its
        // headquarters instead of the unit's own position.
        const BattlePoint reference = unlimited && side == 1 && front != 0 ? PositionOf(hq) : u.Position();
        // One and a half times the sight at 1024 per point: a sight of 10 reaches 15360. The
        // product is taken in 64 bits before it is divided.
        const int32_t reach = unlimited ? kUnlimitedReach : int32_t(int64_t(SightOf(u)) * 15'360 / 10);
        const uint32_t beats = UnitBeatsMask(u, side);
        const bool hidden = (u.flags & kUnitHidden) != 0 || HasHiddenStrike(u);
        AiObjectList candidates;
        // Filters one object and adds it with its key. An object already present is passed over,
        // so the first source to offer it decides the value of fromReach that it is rated with.
        auto consider = [&](IBtlFocusableObj* o, bool fromReach) {
            if (o == nullptr || candidates.Contains(o) || o->GetSide() == side) {
                return;
            }
            const BattlePoint p = PositionOf(o);
            if (unlimited && IsZoneSubset(p, reference) != 0) {
                return;
            }
            // Objects on wall cells are closed to side 0. Other sides may take them only from the
            // unit's own reach list.
            if ((AiCellFlags(p) & kCellWall) != 0 && (side == 0 || !fromReach)) {
                return;
            }
            // A gate is a candidate only if the unit has been ordered against it.
            if (o->GetKind() == kBtlObjGate && o != ai.orderObject) {
                return;
            }
            if (o->GetKind() == kBtlObjUnit && !static_cast<CUnitFormation*>(o)->IsActive()) {
                return;
            }
            if (AiRegionDistance(u.Position(), p) >= reach) {
                return;
            }
            int cls = 0;
            int weak = 1;
            int surprise = 0;
            if (o->GetKind() == kBtlObjUnit) {
                const CUnitFormation& e = *static_cast<CUnitFormation*>(o);
                // A unit reduced to its leader gets a class of its own only when it comes from the
                // reach list.
                cls = fromReach && e.IsLeaderOnly() ? kLeaderOnlyClass : 0;
                surprise = hidden && (e.flags & kUnitConfused) == 0 ? 1 : 0;
                weak = unsigned(e.unitType) < 5u && (beats & (1u << e.unitType)) != 0 ? 0 : 1;
            } else if (o->GetKind() == kBtlObjHeadquarters) {
                cls = kHeadquartersClass;
            } else if (o->GetKind() == kBtlObjGate) {
                cls = kGateClass;
            }
            // Nearer objects get the larger number: a distance byte of 0 gives 255, and one of 80
            // gives 245. The division by 8 makes small differences in distance vanish, so the
            // lower fields can decide.
            const int near = 255 - AiRegionDistanceByte(u.Position(), p) / 8;
            // The key puts class above nearness, nearness above surprise and surprise above weak,
            // each in a byte of its own. Class 0, near 245, surprise 1 and weak 0 give 245 * 65536
            // + 256 = 16056576.
            candidates.Add(o, cls * 16'777'216 + near * 65'536 + surprise * 256 + weak);
        };
        if (!exclusive) {
            // The reach list comes before the passed objects, so an object found in both is rated
            // as being in reach.
            for (const PooledNode* n = u.reachList.First(); n != nullptr; n = n->next) {
                consider(n->object, true);
            }
        }
        for (int k = 0; k < copy.count; ++k) {
            consider(copy.items[k], false);
        }
        if (candidates.count == 0) {
            ++i;
            continue;
        }
        GiveBestCandidateGoal(u, candidates, exclusive, copy);
        units.RemoveAt(i);
    }
}

void CBtlAlgoCommon::StormHeadquarters(AiUnitList& list, IBtlFocusableObj* goal, int limit)
{
    if (goal == nullptr) {
        return;
    }
    const CBtlAlgoMapInfo* info = GetBattleAIRecord()->mapInfo;
    const BattlePoint target = PositionOf(goal);
    for (int i = 0; i < list.count;) {
        CUnitFormation& u = *list.items[i];
        const int32_t d = AiRegionDistance(u.Position(), target);
        // Held in 64 bits so that the products with 1024 and 4096 below cannot overflow.
        const int64_t sight = SightOf(u);
        const bool qualifies =
            (d <= sight * 1024 && WalkMeetsBlock(u, target, kWalkOptionsStorm)) ||
            (sight * 1024 < d && d < sight * 4096 && limit < UnitStrength(&u) && u.attackers.GetCount() < 2);
        // Being near enough is not sufficient; the route point decides who may leave. Side 0 goes
        // from points other than 9 once front 1 is open. Side 1 goes from point 9, or from an
        // uncontested point of its current line. Other sides have no such condition.
        const int point = GetUnitAI(u.slot).routePoint;
        bool takes = false;
        if (qualifies) {
            if (u.side == 0) {
                takes = point != 9 && IsFrontOpen(info, 1) != 0;
            } else if (u.side == 1) {
                takes = point == 9;
                if (!takes && info != nullptr && point >= 0 && point < kAiRoutePoints) {
                    const AiRoutePoint& p = info->points[point];
                    takes = p.member[info->currentLine[1] & (kAiLines - 1)] != 0 && (p.flags & kPointContested) == 0;
                }
            } else {
                takes = true;
            }
        }
        if (takes) {
            GiveGoal(u, goal, kHoldGoal);
            list.RemoveAt(i);
            continue;
        }
        ++i;
    }
}

// Rebuilds the list from nothing, so earlier contents are lost. AttackNearestObjects casts its
// candidates to forts, and this list holds nothing else.
void CBtlAlgoCommon::CollectObjectiveCandidates(AiObjectList& list, int side)
{
    list.Clear();
    const BattleState* state = GetBattleState();
    const CBtlAlgoMapInfo* info = GetBattleAIRecord()->mapInfo;
    const BattlePoint hq = PositionOf(GetSideHeadquarters(side));
    for (int n = 0; n < kFortCapacity; ++n) {
        CBtlObjFort* fort = GetFortByIndex(n);
        if (fort == nullptr || fort->GetSide() == side) {
            continue;
        }
        // Plan 13 keeps its forts out of reach.
        if ((fort->GetSide() == 0 || fort->GetSide() == 1) && state->activePlan[fort->GetSide()] == 13) {
            continue;
        }
        const BattlePoint at = PositionOf(fort);
        // Side 0 considers only forts that stand on a wall or sealed cell.
        if (side == 0 && (AiCellFlags(at) & (kCellWall | kCellSealed)) == 0) {
            continue;
        }
        // One own unit inside the fort is enough to drop it, since the place is already being
        // dealt with.
        bool inside = false;
        for (const PooledNode* e = GetSideUnitList(side)->First(); e != nullptr && !inside; e = e->next) {
            inside = fort->ContainsPosition(static_cast<const CUnitFormation*>(e->object)->Position()) != 0;
        }
        if (inside) {
            continue;
        }
        if (side == 1 && info != nullptr) {
            const int line = info->currentLine[1];
            for (int i = 0; i < kAiRoutePoints; ++i) {
                const AiRoutePoint& p = info->points[i];
                if (p.object != fort) {
                    continue;
                }
                bool above = false;
                bool below = false;
                for (int k = 0; k < kAiLines; ++k) {
                    above = above || (k >= line && p.weight[k] != 0);
                    below = below || (k <= line && p.weight[k] != 0);
                }
                if (above && !below) {
                    // The flag is used again here, now meaning that the fort is to be passed over.
                    inside = true;
                }
            }
            if (inside) {
                continue;
            }
        }
        // The key is the distance from the side's own headquarters, not from any unit; unit
        // distances come in later, in AttackNearestObjects.
        list.Add(fort, VectorLength({at.x - hq.x, at.y - hq.y}));
    }
    list.Sort(true);
}

void CBtlAlgoCommon::AttackNearestObjects(int side, AiUnitList& list, AiObjectList& candidates, bool unlimited)
{
    // Nothing is sent out against forts while the side has any headquarters targets.
    if (GetHeadquartersTargets(side, nullptr, 0) > 0) {
        return;
    }
    const int strategy = GetBattleAIRecord()->strategy[side & 1];
    AiList<CUnitFormation, kAiListUnits * kFortCapacity> pairs;
    int fortOf[kAiListUnits * kFortCapacity] = {};
    for (int i = 0; i < list.count; ++i) {
        CUnitFormation& u = *list.items[i];
        const BattleUnitAI& ai = GetUnitAI(u.slot);
        // Units that fight at a headquarters are left out. So are those that both see an enemy and
        // are under attack, except under the waiting offence strategy.
        if ((ai.flags & kAiFightingAtHeadquarters) != 0 ||
            !(u.targetsInSight.IsEmpty() || u.attackers.IsEmpty() || strategy == kStrategyOffenceWait)) {
            continue;
        }
        for (int c = 0; c < candidates.count; ++c) {
            const BattlePoint at = PositionOf(candidates.items[c]);
            const int32_t d = AiRegionDistance(u.Position(), at);
            // A limited search uses the same reach as AssignTargets, 1536 per point of sight, and
            // also wants a walk that meets no block. An unlimited one skips both tests.
            if (!unlimited && (d > MaxInt(1, u.sight) * 1'536 || WalkMeetsBlock(u, at, 0xb40))) {
                continue;
            }
            const int index = static_cast<const CBtlObjFort*>(candidates.items[c])->m_index;
            // Written before the pair is added, while count is still the index that the new pair
            // will get.
            fortOf[pairs.count] = c;
            // The low byte of the distance gives way to the fort's index, so distances within the
            // same step of 256 are ordered by fort. A distance of 5000 with fort 7 gives 4864 + 7
            // = 4871.
            pairs.Add(&u, int32_t((uint32_t(d) & ~0xffu) | uint32_t(index & 0xff)));
        }
    }
    // Nearest pairs first; each fort to one unit, each unit to one fort.
    int order[kAiListUnits * kFortCapacity];
    for (int k = 0; k < pairs.count; ++k) {
        order[k] = k;
    }
    std::stable_sort(order, order + pairs.count, [&](int a, int b) { return pairs.keys[a] < pairs.keys[b]; });
    IBtlFocusableObj* taken[kAiListObjects] = {};
    int takenCount = 0;
    AiUnitList done;
    for (int k = 0; k < pairs.count; ++k) {
        CUnitFormation* u = pairs.items[order[k]];
        IBtlFocusableObj* fort = candidates.items[fortOf[order[k]]];
        // Going through the pairs from the nearest, a pair is passed over if either its unit or
        // its fort is already used. With more units than forts, the remaining units get no goal
        // here.
        if (done.Contains(u) || std::find(taken, taken + takenCount, fort) != taken + takenCount) {
            continue;
        }
        GiveGoal(*u, fort, unlimited ? kHoldUnlimited : kHoldGoal);
        done.Add(u, 0);
        taken[takenCount++] = fort;
    }
    // Both lists shrink only after all pairs are settled, because fortOf holds positions in
    // candidates that an earlier removal would shift.
    for (int k = 0; k < done.count; ++k) {
        list.Remove(done.items[k]);
    }
    for (int k = 0; k < takenCount; ++k) {
        candidates.Remove(taken[k]);
    }
}
