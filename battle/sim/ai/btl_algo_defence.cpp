/*
 * Drives six defence strategies built from shared behaviours in different mixes. Init fixes the
 * strategy's number, function set and, for some, a lasting choice of lines. On each pass
 * ChooseTargets writes order objects, route keys and flags, and DecideMoves then hands the units
 * without a goal through a row of behaviours, so the order of calls matters. The besieged and
 * last-stand strategies share HoldTheWalls, and the offence shares AllRoundMoves.
 */
#include "battle/sim/ai/btl_algo_defence.h"

#include "battle/sim/ai/battle_ai.h"
#include "battle/sim/ai/btl_ai_helpers.h"
#include "battle/sim/ai/btl_algo_map_info.h"
#include "battle/sim/ai/btl_function_set.h"
#include "battle/sim/battle_state.h"
#include "battle/sim/map/battle_grid.h"
#include "battle/sim/map/map_objects.h"
#include "battle/sim/unit_formation.h"
#include "world/random.h"

namespace {

enum FunctionSetNumber : int {
    kSetField = 0,
    kSetAttack = 1,
    kSetWalls = 2,
};

constexpr int kCounterSlots = 36;
constexpr int32_t kLastStandReach = 2'048'000;
// Bit 24 of a mover's key, just above the 24 bits kept for speed, so a unit outside sorts ahead of
// one inside whatever their speeds.
constexpr int32_t kOutsideKey = 16'777'216;

// The base Init is called by its qualified name because a virtual call would land in the
// strategy's own Init again and recurse without end. Returns 0 when there is no heap; a missing
// function-set manager leaves functionSet null and is no failure.
int InitStrategy(CBtlAlgoCommon& s, int mapId, ovgl::IMemoryAllocator* heap, int set, int noFallBack, int number)
{
    if (!s.CBtlAlgoCommon::Init(mapId, heap)) {
        return 0;
    }
    const CBtlAlgoFunctionSetManager* sets = GetBattleAIRecord()->functionSets;
    s.functionSet = sets != nullptr ? sets->GetSet(set) : nullptr;
    s.noFallBack = noFallBack;
    s.strategyNumber = number;
    return 1;
}

const CBtlAlgoMapInfo* MapInfo()
{
    return GetBattleAIRecord()->mapInfo;
}

// Head count around the opposing headquarters, passed on as the limit for storming and advancing.
// Side 2 counts as its own opponent, here and in EnemyHeadquarters.
int EnemyLimit(int side)
{
    const int other = side == 2 ? 2 : 1 - side;
    return CountUnitsNearHeadquarters(MapInfo(), other, 1, nullptr);
}

IBtlFocusableObj* EnemyHeadquarters(int side)
{
    return GetSideHeadquarters(side == 2 ? 2 : 1 - side);
}

} // namespace

// All-round defence (2).

int CBtlAlgoDefenceAllRound::Init(int mapId, ovgl::IMemoryAllocator* heap)
{
    return InitStrategy(*this, mapId, heap, kSetField, 0, kStrategyDefenceAllRound);
}

void CBtlAlgoDefenceAllRound::Prepare(int side)
{
    LineCandidates(side);
}

void CBtlAlgoDefenceAllRound::ChooseTargets(int side)
{
    AssignRoutePoints(side);
    SendWeakToHeadquarters(side);
    if (IsFrontOpen(MapInfo(), side)) {
        SelectHeadquartersGuards(side);
    }
    HoldMainArmyAtHeadquarters(side);
    GuardHeadquarters(side);
}

void CBtlAlgoDefenceAllRound::DecideMoves(int side)
{
    AllRoundMoves(side);
}

// The waiting offence runs this too and is told apart by strategyNumber. Pulling back comes before
// storming and advancing, and with an open front the enemies in range of the headquarters are
// assigned before the wider list of those in sight.
void CBtlAlgoCommon::AllRoundMoves(int side)
{
    IBtlFocusableObj* enemyHq = EnemyHeadquarters(side);
    const int limit = EnemyLimit(side);
    AiObjectList candidates;
    CollectObjectiveCandidates(candidates, side);
    const CBtlAlgoMapInfo* info = MapInfo();
    const bool waiting = strategyNumber == kStrategyOffenceWait;
    if (waiting && info != nullptr) {
        // The waiting attacker leaves the forts of points already under attack alone.
        for (int i = 0; i < kAiRoutePoints; ++i) {
            const AiRoutePoint& p = info->points[i];
            if ((p.flags & kPointAttacked) != 0 && p.object != nullptr && p.object->GetKind() == kBtlObjFort) {
                candidates.Remove(p.object);
            }
        }
    }
    AiUnitList listA;
    ListWithoutGoal(listA);
    AiUnitList listB;
    EnemiesInSight(side, listB);
    PullBackArchers(listA, listB);
    GroupFallBack(listA, listB);
    StormHeadquarters(listA, enemyHq, limit);
    GroupAdvance(side, listA, enemyHq, limit);
    KeepReserve(side, listA);
    AttackNearestObjects(side, listA, candidates, false);
    CUnitFormation* attackers[kAiListUnits];
    const int n = MinInt(GetHeadquartersTargets(side, attackers, kAiListUnits), kAiListUnits);
    if (n > 0 && IsFrontOpen(MapInfo(), side)) {
        AiObjectList copy;
        for (int k = 0; k < n; ++k) {
            copy.Add(attackers[k], 0);
        }
        AssignTargets(listA, copy, true, false, side);
    }
    AiObjectList enemies;
    for (int k = 0; k < listB.count; ++k) {
        enemies.Add(listB.items[k], 0);
    }
    AssignTargets(listA, enemies, false, false, side);
    ManPassGates(listA);
    if (waiting && (info == nullptr || info->passGatePresent == 0)) {
        AttackNearestObjects(side, listA, candidates, true);
    }
}

// Assault (0): the whole army marches along one defence line.

int CBtlAlgoDefenceAssult::Init(int mapId, ovgl::IMemoryAllocator* heap)
{
    if (!InitStrategy(*this, mapId, heap, kSetAttack, 1, kStrategyDefenceAssult)) {
        return 0;
    }
    const CBtlAlgoMapInfo* info = MapInfo();
    const int lines = info != nullptr ? info->lineCount : 0;
    // With no lines the draw is skipped, since lines - 1 would wrap to 4,294,967,295 as unsigned.
    // With 3 lines the first argument is 2.
    const int r = lines > 0 ? SeededRandom(uint32_t(lines - 1), GetBattleState()->totalTroops[1], 0, 0, 0) : 0;
    // Picked once and kept in strategyWord, so the army stays on the same line from pass to pass.
    strategyWord = PickDefenceLine(info, 1, r);
    return 1;
}

void CBtlAlgoDefenceAssult::Prepare(int) {}

// Guards have to be picked first, because their flag keeps them off the route. The key is written
// anew on each pass, as Collect sets it back to 0.
void CBtlAlgoDefenceAssult::ChooseTargets(int side)
{
    SelectHeadquartersGuards(side);
    HoldMainArmyAtHeadquarters(side);
    for (int i = 0; i < aiUnits.count; ++i) {
        BattleUnitAI& ai = GetUnitAI(aiUnits.items[i]->slot);
        if ((ai.flags & kAiHeadquartersGuard) == 0) {
            ai.routeKey = LineRouteKey(MapInfo(), side, strategyWord);
            ai.flags |= kAiFightingAtHeadquarters;
        }
    }
}

void CBtlAlgoDefenceAssult::DecideMoves(int side)
{
    IBtlFocusableObj* enemyHq = EnemyHeadquarters(side);
    const int limit = EnemyLimit(side);
    AiUnitList listA;
    ListWithoutGoal(listA);
    StormHeadquarters(listA, enemyHq, limit);
    GroupAdvance(side, listA, enemyHq, limit);
    KeepReserve(side, listA);
}

// Counter (1).

int CBtlAlgoDefenceCounter::Init(int mapId, ovgl::IMemoryAllocator* heap)
{
    if (!InitStrategy(*this, mapId, heap, kSetField, 0, kStrategyDefenceCounter)) {
        return 0;
    }
    for (int32_t& line : assignedLine) {
        line = 0;
    }
    const CBtlAlgoMapInfo* info = MapInfo();
    const int lines = info != nullptr ? info->lineCount : 0;
    AiUnitList weakest;
    for (const PooledNode* n = GetSideUnitList(1)->First(); n != nullptr; n = n->next) {
        weakest.Add(NodeUnit(n), UnitStrength(NodeUnit(n)));
    }
    weakest.Sort(true);
    for (int k = 0; k < weakest.count; ++k) {
        const int slot = weakest.items[k]->slot;
        if (slot >= 0 && slot < kCounterSlots) {
            assignedLine[slot] = lines > 0 ? k % lines : 0;
        }
    }
    return 1;
}

void CBtlAlgoDefenceCounter::ChooseTargets(int side)
{
    SendWeakToHeadquarters(side);
    SelectHeadquartersGuards(side);
    HoldMainArmyAtHeadquarters(side);
    // A null array asks for the count alone. While an enemy is in range no lines are given out
    // here, and since Collect has cleared the route keys, the marchers of the last pass lose
    // theirs.
    if (GetHeadquartersTargets(side, nullptr, 0) == 0) {
        // Two thirds of the units, the best led first (equals in list order), march their
        // assigned lines.
        AiUnitList led;
        for (int i = 0; i < aiUnits.count; ++i) {
            BattleUnitAI& ai = GetUnitAI(aiUnits.items[i]->slot);
            if ((ai.flags & kAiHeadquartersGuard) != 0) {
                ai.routeKey = 0;
            } else {
                led.Add(aiUnits.items[i], aiUnits.items[i]->GetLeadership());
            }
        }
        led.Sort(false);
        // Rounds down but sends at least one: 7 units give 4, and 1 gives 1 instead of 0. The rest
        // get no route key here.
        const int marching = MaxInt(1, led.count * 2 / 3);
        for (int i = 0; i < led.count && i < marching; ++i) {
            const int slot = led.items[i]->slot;
            GetUnitAI(slot).routeKey =
                LineRouteKey(MapInfo(), side, slot >= 0 && slot < kCounterSlots ? assignedLine[slot] : 0);
        }
    }
    GuardHeadquarters(side);
}

// Besieged (3).

int CBtlAlgoDefenceBesieged::Init(int mapId, ovgl::IMemoryAllocator* heap)
{
    return InitStrategy(*this, mapId, heap, kSetWalls, 1, kStrategyDefenceBesieged);
}

void CBtlAlgoDefenceBesieged::RankRoutePoints(int side)
{
    RankPoints(side, kRankWalled);
}

void CBtlAlgoDefenceBesieged::ChooseTargets(int side)
{
    AssignRoutePoints(side);
    SendWeakToHeadquarters(side);
    const CBtlAlgoMapInfo* info = MapInfo();
    if (info != nullptr && info->currentLine[1] != 0) {
        ManWalls(side);
    }
    HoldMainArmyAtHeadquarters(side);
    GuardHeadquarters(side);
}

// Settles the gate points first, then sets the remaining units on enemies that press the camp.
// lastStand leaves units with a route out of that second step and narrows which enemies count.
void CBtlAlgoDefenceBesieged::HoldTheWalls(int side, bool lastStand)
{
    IBtlFocusableObj* enemyHq = EnemyHeadquarters(side);
    IBtlFocusableObj* hq = GetSideHeadquarters(side);
    const int limit = EnemyLimit(side);
    AiUnitList listA;
    ListWithoutGoal(listA);
    StormHeadquarters(listA, enemyHq, limit);
    GroupAdvance(side, listA, enemyHq, limit);
    KeepReserve(side, listA);
    const CBtlAlgoMapInfo* info = MapInfo();
    const int front = info != nullptr ? info->currentLine[1] : 0;
    if (front == 0) {
        ReleaseGatePoints(listA);
    } else {
        // The sturdiest last, those already on the wall first; they man the gate points only
        // while the gates stand without pressure.
        AiUnitList walls;
        for (int i = 0; i < listA.count; ++i) {
            const CUnitFormation& u = *listA.items[i];
            if (u.unitType == 0 || u.unitType == 2) {
                // Adding 65,536 puts units off the wall behind those on it: defence 900 on the
                // wall sorts ahead of 300 off it, whose key is 65,836. This holds while
                // baseDefence stays below 65,536.
                const int32_t off = (AiCellFlags(u.Position()) & kCellWall) == 0 ? 65'536 : 0;
                walls.Add(listA.items[i], u.baseDefence + off);
            }
        }
        walls.Sort(true);
        // info cannot be null here, because front came out nonzero.
        if (info->gatePressure == 100) {
            ManGatePoints(walls, false);
        }
        AiUnitList others;
        for (int i = 0; i < listA.count; ++i) {
            if (GetUnitAI(listA.items[i]->slot).goal == nullptr) {
                others.Add(listA.items[i], listA.keys[i]);
            }
        }
        ReleaseGatePoints(others);
        for (int i = listA.count - 1; i >= 0; --i) {
            if (GetUnitAI(listA.items[i]->slot).goal != nullptr) {
                listA.RemoveAt(i);
            }
        }
    }
    if (lastStand) {
        // The movers march their line; the rest hold the keep against those at hand.
        for (int i = listA.count - 1; i >= 0; --i) {
            if (GetUnitAI(listA.items[i]->slot).routeKey != 0) {
                listA.RemoveAt(i);
            }
        }
    }
    if (listA.count == 0) {
        return;
    }
    AiUnitList inSight;
    EnemiesInSight(side, inSight);
    CUnitFormation* targets[kAiListUnits];
    const int n = MinInt(GetHeadquartersTargets(side, targets, kAiListUnits), kAiListUnits);
    AiObjectList listC;
    const BattlePoint hqPosition = PositionOf(hq);
    for (int k = 0; k < inSight.count; ++k) {
        CUnitFormation* e = inSight.items[k];
        bool qualifies = false;
        if (front == 0) {
            bool inRange = false;
            for (int t = 0; t < n; ++t) {
                inRange = inRange || targets[t] == e;
            }
            qualifies = inRange || e->target != nullptr || GetCurrentTarget(*e) != nullptr;
        }
        // A result of 0 is the inside case, the opposite of isOutside in SendOutMovers. The last
        // stand skips this test, so being inside is not enough there.
        if (!qualifies && !lastStand) {
            qualifies = IsZoneSubset(e->Position(), hqPosition) == 0;
        }
        if (!qualifies) {
            // Failing that, an enemy counts when it has a headquarters in reach, or when the unit
            // it is engaged with is in reach and stands on a wall cell.
            for (const PooledNode* r = e->reachList.First(); r != nullptr && !qualifies; r = r->next) {
                const IBtlFocusableObj* o = r->object;
                qualifies =
                    o->GetKind() == kBtlObjHeadquarters || (o == GetCurrentTarget(*e) && o->GetKind() == kBtlObjUnit &&
                                                            (AiCellFlags(PositionOf(o)) & kCellWall) != 0);
            }
        }
        if (qualifies) {
            listC.Add(e, 0);
        }
    }
    if (front == 0) {
        AssignTargets(listA, listC, true, true, side);
    }
    AssignTargets(listA, listC, false, true, side);
}

void CBtlAlgoDefenceBesieged::DecideMoves(int side)
{
    HoldTheWalls(side, false);
}

// Barrier (4).

int CBtlAlgoDefenceBarrier::Init(int mapId, ovgl::IMemoryAllocator* heap)
{
    return InitStrategy(*this, mapId, heap, kSetWalls, 1, kStrategyDefenceBarrier);
}

void CBtlAlgoDefenceBarrier::ChooseTargets(int side)
{
    AssignRoutePoints(side);
    SendWeakToHeadquarters(side);
    // Behind a shut front the walls are manned; with it open the camp is guarded.
    if (IsFrontOpen(MapInfo(), side)) {
        SelectHeadquartersGuards(side);
    } else {
        ManWalls(side);
    }
    HoldMainArmyAtHeadquarters(side);
    GuardHeadquarters(side);
}

void CBtlAlgoDefenceBarrier::DecideMoves(int side)
{
    IBtlFocusableObj* enemyHq = EnemyHeadquarters(side);
    const int limit = EnemyLimit(side);
    AiUnitList listA;
    ListWithoutGoal(listA);
    AiUnitList inSight;
    EnemiesInSight(side, inSight);
    AiObjectList listB;
    for (int k = 0; k < inSight.count; ++k) {
        // Those at a pass gate: the first gate they reach is one.
        for (const PooledNode* r = inSight.items[k]->reachList.First(); r != nullptr; r = r->next) {
            // The search ends at the first gate in the reach list, so an enemy whose first gate is
            // an ordinary one does not count even if a pass gate follows.
            if (r->object->GetKind() == kBtlObjGate) {
                if (static_cast<const CBtlObjDoor*>(r->object)->m_passGate != 0) {
                    listB.Add(inSight.items[k], 0);
                }
                break;
            }
        }
    }
    StormHeadquarters(listA, enemyHq, limit);
    GroupAdvance(side, listA, enemyHq, limit);
    KeepReserve(side, listA);
    ManGatePoints(listA, true);
    AssignTargets(listA, listB, false, false, side);
    ManPassGates(listA);
}

// Last stand (5).

int CBtlAlgoDefenceSuicide::Init(int mapId, ovgl::IMemoryAllocator* heap)
{
    if (!InitStrategy(*this, mapId, heap, kSetField, 0, kStrategyDefenceSuicide)) {
        return 0;
    }
    strategyWord = 0;
    return 1;
}

void CBtlAlgoDefenceSuicide::ChooseTargets(int side)
{
    IBtlFocusableObj* hq = GetSideHeadquarters(side);
    AssignRoutePoints(side);
    for (int i = 0; i < aiUnits.count; ++i) {
        // Units of type 2 are tied to the headquarters. This has to follow AssignRoutePoints,
        // whose choice of order object it replaces.
        if (aiUnits.items[i]->unitType == 2) {
            BattleUnitAI& ai = GetUnitAI(aiUnits.items[i]->slot);
            ai.orderObject = hq;
            ai.assignedPoint = 0;
        }
    }
    SendWeakToHeadquarters(side);
    if (IsFrontOpen(MapInfo(), side)) {
        SelectHeadquartersGuards(side);
    } else {
        ManWalls(side);
    }
    HoldMainArmyAtHeadquarters(side);
    GuardHeadquarters(side);
    SendOutMovers(side);
}

// Sends fast and last-stand units out along a line while enough strength stays at home.
// Withdrawing units are skipped; Collect clears that flag at the start of the pass, so this has to
// run after the steps that set it.
void CBtlAlgoDefenceSuicide::SendOutMovers(int side)
{
    const CBtlAlgoMapInfo* info = MapInfo();
    const BattlePoint hq = PositionOf(GetSideHeadquarters(side));
    auto isOutside = [&](const CUnitFormation& u) { return IsZoneSubset(u.Position(), hq) != 0; };
    bool fastOutside = false;
    for (int i = 0; i < aiUnits.count; ++i) {
        const CUnitFormation& u = *aiUnits.items[i];
        if (IsFastUnit(u) && (GetUnitAI(u.slot).flags & kAiWithdrawing) == 0 && isOutside(u)) {
            fastOutside = true;
        }
    }
    if (fastOutside && strategyWord != 0) {
        return;
    }
    int64_t enemy = 0;
    AiUnitList inSight;
    EnemiesInSight(side, inSight);
    for (int k = 0; k < inSight.count; ++k) {
        const CUnitFormation& e = *inSight.items[k];
        if (AiZoneByte(e.Position()) == 0 || AiRegionDistance(e.Position(), hq) <= kLastStandReach) {
            enemy += UnitStrength(&e);
        }
    }
    const int reached = FindReachedLine(info, side);
    const int line = reached >= 0 ? reached + 1 : 0;
    strategyWord = line;
    bool cancelled = false;
    AiUnitList movers;
    int64_t own = 0;
    for (int i = 0; i < aiUnits.count; ++i) {
        CUnitFormation& u = *aiUnits.items[i];
        if ((GetUnitAI(u.slot).flags & kAiWithdrawing) != 0 || !(IsFastUnit(u) || HasLastStandTactic(u))) {
            continue;
        }
        if (GetCurrentTarget(u) != nullptr && AiRegionDistance(u.Position(), hq) <= kLastStandReach) {
            cancelled = true;
            continue;
        }
        const bool outside = isOutside(u);
        // Speed 20,000 outside gives 16,797,216 and goes ahead of speed 30,000 inside. The mask
        // keeps speed from spilling into the outside bit.
        movers.Add(&u, (outside ? kOutsideKey : 0) + (u.speed & (kOutsideKey - 1)));
        if (!outside) {
            own += UnitStrength(&u);
        }
    }
    if (!cancelled && line != 0) {
        strategyWord = line;
    }
    movers.Sort(false);
    for (int i = 0; i < movers.count; ++i) {
        CUnitFormation& u = *movers.items[i];
        // Units inside leave just while the strength of the movers still inside matches the
        // enemy's. With own 300, enemy 250 and 100 per unit, the first goes, own falls to 200 and
        // the others stay. Units outside are not held back.
        if (movers.keys[i] < kOutsideKey) {
            if (own < enemy) {
                continue;
            }
            own -= UnitStrength(&u);
        }
        BattleUnitAI& ai = GetUnitAI(u.slot);
        // With no line reached the movers get no route here, and IssueOrders goes by their goal or
        // order object.
        if (strategyWord == 0) {
            ai.flags &= ~uint32_t(kAiFightingAtHeadquarters);
        } else {
            ai.flags |= kAiFightingAtHeadquarters;
            ai.routeKey = LineRouteKey(info, side, strategyWord - 1);
        }
    }
}

void CBtlAlgoDefenceSuicide::DecideMoves(int side)
{
    HoldTheWalls(side, true);
}
