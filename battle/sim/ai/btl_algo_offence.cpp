/*
 * Sets up four attack strategies and steers an attacking side's units, deciding after orders
 * whether the side may fall back or gives up the field. Each Init goes through one shared helper
 * that stores the function set, the noFallBack setting and the strategy number. Breakthrough and
 * converged also draw a strategyWord there, which breakthrough later turns into the line its units
 * walk. The waiting strategy reuses the all-round end step but replaces target choice, so units go
 * only for what they see or what attacks them. Goals, flags and route keys are kept in the unit AI
 * records, looked up by slot.
 */
#include "battle/sim/ai/btl_algo_offence.h"

#include "battle/sim/ai/battle_ai.h"
#include "battle/sim/ai/btl_ai_helpers.h"
#include "battle/sim/ai/btl_algo_map_info.h"
#include "battle/sim/ai/btl_function_set.h"
#include "battle/sim/battle_order.h"
#include "battle/sim/battle_state.h"
#include "battle/sim/map/map_objects.h"
#include "battle/sim/unit_formation.h"
#include "world/random.h"

namespace {

constexpr int kSetAttack = 1;
constexpr int32_t kWithdrawTick = 1000;
constexpr int32_t kUnlimitedDraw = 2'147'483'647;

int InitOffence(CBtlAlgoCommon& s, int mapId, ovgl::IMemoryAllocator* heap, int noFallBack, int number)
{
    // The qualified name picks the base Init without virtual dispatch, so it cannot re-enter the
    // derived Init that called this helper. On failure the strategy fields below stay unset.
    if (!s.CBtlAlgoCommon::Init(mapId, heap)) {
        return 0;
    }
    const CBtlAlgoFunctionSetManager* sets = GetBattleAIRecord()->functionSets;
    s.functionSet = sets != nullptr ? sets->GetSet(kSetAttack) : nullptr;
    s.noFallBack = noFallBack;
    s.strategyNumber = number;
    return 1;
}

} // namespace

// The leaders' own leadership as they came in, not as tactics bend it now.
int SideFieldStrength(int side)
{
    int strength = 0;
    int64_t leadership = 0;
    int count = 0;
    for (const PooledNode* n = GetSideUnitList(side)->First(); n != nullptr; n = n->next) {
        strength += UnitStrength(NodeUnit(n));
        const CUnitFormation* u = NodeUnit(n);
        leadership += EntryLeadership(*u);
        ++count;
    }
    // An empty side averages to 0 instead of dividing by zero. The sum is kept in 64 bits and the
    // division drops the fraction.
    const int32_t average = count > 0 ? int32_t(leadership / count) : 0;
    return strength + ScaledStrength(GetBattleState()->totalTroops[side], average);
}

int CBtlAlgoOffenceAllRound::Init(int mapId, ovgl::IMemoryAllocator* heap)
{
    return InitOffence(*this, mapId, heap, 1, kStrategyOffenceAllRound);
}

void CBtlAlgoOffenceAllRound::Prepare(int side)
{
    OffenceCandidates(side, false);
}

void CBtlAlgoOffenceAllRound::ChooseTargets(int side)
{
    AssignRoutePoints(side);
    SendWeakToHeadquarters(side);
    SelectHeadquartersGuards(side);
    HoldMainArmyAtHeadquarters(side);
    GuardHeadquarters(side);
}

// Leaves noFallBack as it was for a side other than 0 or 1, and when the withdrawal order is
// issued.
void CBtlAlgoOffenceAllRound::AfterOrders(int side)
{
    const BattleState* state = GetBattleState();
    const BattleAIRecord* record = GetBattleAIRecord();
    if (IsSpecialMapId(record->mapId) && record->mapId != 39) {
        noFallBack = 0;
        return;
    }
    if (((state->playerSideMask >> (side & 7)) & 1u) != 0) {
        noFallBack = 1;
        return;
    }
    if (side != 0 && side != 1) {
        return;
    }
    const int other = 1 - side;
    int factor = 2;
    for (const PooledNode* n = GetSideUnitList(side)->First(); n != nullptr; n = n->next) {
        const uint32_t flags = GetUnitAI(NodeUnit(n)->slot).flags;
        if ((flags & kAiFightingAtHeadquarters) != 0 && (flags & kAiWithdrawing) == 0) {
            factor = 4;
        }
    }
    const int64_t own = state->totalTroops[side];
    // Both tests must show the side clearly outmatched. With 3000 troops against 10000, factor 2
    // gives 6000 and passes, while a unit still fighting at a headquarters raises it to 12000 and
    // the side stays.
    if (factor * own < state->totalTroops[other] && 2 * SideFieldStrength(side) < SideFieldStrength(other)) {
        if (state->tickCount >= kWithdrawTick && state->mode == kBattleModeArmy) {
            const int32_t army = side * 10;
            IssueBattleOrder(kOrderWithdraw, &army, 1, side, 1);
        } else {
            noFallBack = 0;
        }
        return;
    }
    noFallBack = 1;
}

int CBtlAlgoOffenceBreakthrough::Init(int mapId, ovgl::IMemoryAllocator* heap)
{
    if (!InitOffence(*this, mapId, heap, 1, kStrategyOffenceBreakthrough)) {
        return 0;
    }
    const CBtlAlgoMapInfo* info = GetBattleAIRecord()->mapInfo;
    const int lines = info != nullptr ? info->lineCount : 0;
    // Without lines the draw is skipped, since lines - 1 would wrap to a huge unsigned bound.
    const int r = lines > 0 ? SeededRandom(uint32_t(lines - 1), GetBattleState()->totalTroops[0], 0, 0, 0) : 0;
    strategyWord = PickDefenceLine(info, 0, r);
    return 1;
}

void CBtlAlgoOffenceBreakthrough::Prepare(int) {}

void CBtlAlgoOffenceBreakthrough::ChooseTargets(int side)
{
    SendWeakToHeadquarters(side);
    SelectHeadquartersGuards(side);
    HoldMainArmyAtHeadquarters(side);
    const int key = LineRouteKey(GetBattleAIRecord()->mapInfo, side, strategyWord);
    for (int i = 0; i < aiUnits.count; ++i) {
        BattleUnitAI& ai = GetUnitAI(aiUnits.items[i]->slot);
        // Runs after the headquarters steps because it reads the guard flag: guards get key 0, so
        // they walk no line, and the other units share one key.
        ai.routeKey = (ai.flags & kAiHeadquartersGuard) == 0 ? key : 0;
    }
    GuardHeadquarters(side);
}

int CBtlAlgoOffenceConverged::Init(int mapId, ovgl::IMemoryAllocator* heap)
{
    if (!InitOffence(*this, mapId, heap, 1, kStrategyOffenceConverged)) {
        return 0;
    }
    // Here strategyWord is a raw draw, not a line index as in the breakthrough strategy.
    strategyWord = SeededRandom(uint32_t(kUnlimitedDraw), GetBattleState()->totalTroops[0], 0, 0, 0);
    return 1;
}

void CBtlAlgoOffenceConverged::RankRoutePoints(int side)
{
    RankPoints(side, kRankConverge);
}

int CBtlAlgoOffenceWait::Init(int mapId, ovgl::IMemoryAllocator* heap)
{
    return InitOffence(*this, mapId, heap, 0, kStrategyOffenceWait);
}

void CBtlAlgoOffenceWait::Prepare(int side)
{
    OffenceCandidates(side, true);
}

// Judges each group once and sends it back when the threat outweighs it. Units given a fall-back
// goal leave the list; those that already had a goal stay in it.
void CBtlAlgoOffenceWait::GroupFallBack(AiUnitList& list, const AiUnitList& enemies)
{
    uint32_t seen = 0;
    for (int i = 0; i < list.count; ++i) {
        if (((seen >> list.items[i]->slot) & 1u) != 0) {
            continue;
        }
        // The unit's own bit is added so that one without a group still forms a group of one.
        // Slots must stay below 32 to fit the mask.
        const uint32_t mask = GetUnitAI(list.items[i]->slot).groupMask | (1u << list.items[i]->slot);
        AiUnitList group;
        for (int k = 0; k < list.count; ++k) {
            if (((mask >> list.items[k]->slot) & 1u) != 0) {
                group.Add(list.items[k], 0);
                seen |= 1u << list.items[k]->slot;
            }
        }
        IBtlFocusableObj* back = GetFallBackObject(*group.items[0]);
        if (back == nullptr) {
            continue;
        }
        int own = 0;
        int threat = 0;
        for (int g = 0; g < group.count; ++g) {
            own += UnitStrength(group.items[g]);
        }
        for (int k = 0; k < enemies.count; ++k) {
            for (int g = 0; g < group.count; ++g) {
                const CUnitFormation& m = *group.items[g];
                if ((m.flags & kUnitMoving) != 0) {
                    continue;
                }
                if (AiRegionDistance(m.Position(), enemies.items[k]->Position()) < MaxInt(1, m.sight) * 15 / 10) {
                    const bool shooting = (enemies.items[k]->flags & kUnitShooting) != 0;
                    threat += UnitStrength(enemies.items[k]) * (shooting ? 10 : 1);
                    // Stops at the first member that counts this enemy, so several members near it
                    // do not add its strength twice.
                    break;
                }
            }
        }
        // The group stays only while 3 * own exceeds 5 * threat. With own 500, a threat of 299
        // gives 1500 against 1496 and it stays; 300 gives 1501 and it falls back.
        if (3 * own >= 5 * threat + 1) {
            continue;
        }
        for (int g = 0; g < group.count; ++g) {
            BattleUnitAI& ai = GetUnitAI(group.items[g]->slot);
            if (ai.goal == nullptr) {
                ai.flags |= kAiWithdrawing;
                GiveGoal(*group.items[g], back, kHoldLong);
                list.Remove(group.items[g]);
            }
        }
        // Removal shifts the list, so the scan restarts; seen keeps its bits, so no group is
        // judged again and the loop ends.
        i = -1;
    }
}

void CBtlAlgoOffenceWait::GroupAdvance(int, AiUnitList&, IBtlFocusableObj*, int) {}

void CBtlAlgoOffenceWait::AssignTargets(AiUnitList& units, const AiObjectList& objects, bool exclusive, bool, int side)
{
    AiObjectList copy = objects;
    for (int i = 0; i < units.count;) {
        CUnitFormation& u = *units.items[i];
        if ((GetUnitAI(u.slot).flags & kAiFightingAtHeadquarters) != 0) {
            ++i;
            continue;
        }
        const int32_t reach = int32_t(int64_t(MaxInt(1, u.sight)) * 15'360 / 10);
        const CBtlAlgoMapInfo* info = GetBattleAIRecord()->mapInfo;
        const bool special = IsSpecialMap(info) != 0;
        const int enemyCampZone = AiZoneByte(PositionOf(GetSideHeadquarters(side == 2 ? 2 : 1 - side)));
        const uint32_t beats = UnitBeatsMask(u, side);
        AiObjectList candidates;
        auto consider = [&](IBtlFocusableObj* o) {
            // An object can be both in sight and attacking, so duplicates are dropped here.
            if (o == nullptr || candidates.Contains(o) || o->GetKind() == kBtlObjGate || o->GetSide() == side) {
                return;
            }
            const BattlePoint p = PositionOf(o);
            if (AiRegionDistance(u.Position(), p) >= reach || (special && AiZoneByte(p) == enemyCampZone)) {
                return;
            }
            const int cls = o->GetKind() == kBtlObjHeadquarters ? kHeadquartersClass : 0;
            int weak = 1;
            if (o->GetKind() == kBtlObjUnit) {
                const CUnitFormation& e = *static_cast<const CUnitFormation*>(o);
                if (!e.IsActive()) {
                    return;
                }
                // The unsigned cast sends negative types past 5 too, which keeps the shift in
                // range.
                weak = unsigned(e.unitType) < 5u && (beats & (1u << e.unitType)) != 0 ? 0 : 1;
            }
            // Class outweighs distance, and distance outweighs the type bit. A distance byte of 40
            // gives (255 - 5) * 256 = 64000 plus weak; distances within the same band of 8 differ
            // only by that bit.
            candidates.Add(o, cls * 65'536 + (255 - AiRegionDistanceByte(u.Position(), p) / 8) * 256 + weak);
        };
        for (const PooledNode* n = u.targetsInSight.First(); n != nullptr; n = n->next) {
            consider(n->object);
        }
        for (const PooledNode* n = u.attackers.First(); n != nullptr; n = n->next) {
            consider(n->object);
        }
        if (candidates.count == 0) {
            ++i;
            continue;
        }
        GiveBestCandidateGoal(u, candidates, exclusive, copy);
        // The index is not advanced, as removal puts another unit in this place. Units without
        // candidates stay in the list for the caller.
        units.RemoveAt(i);
    }
}

void CBtlAlgoOffenceWait::UseTactics(int) {}

void CBtlAlgoOffenceWait::AfterOrders(int side)
{
    // The all-round step may still order a withdrawal, but its noFallBack result is then
    // overwritten, so this strategy can fall back on every map.
    CBtlAlgoOffenceAllRound::AfterOrders(side);
    noFallBack = 0;
}
