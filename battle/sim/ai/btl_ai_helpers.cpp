/*
 * Answers read-only questions for the battle AI: how strong units are, how far apart points lie,
 * what state a headquarters is in and which id a target has. The functions keep no state of their
 * own and read the shared battle field, grid, unit lists and tactic tables at the moment of the
 * call. Strength figures pass through one clamp, and the distance and zone queries still give an
 * answer when no grid is loaded.
 */
#include "battle/sim/ai/btl_ai_helpers.h"

#include "battle/sim/ai/battle_ai.h"
#include "battle/sim/ai/btl_builtins.h"
#include "battle/sim/battle_field.h"
#include "battle/sim/battle_order.h"
#include "battle/sim/battle_state.h"
#include "battle/sim/map/battle_grid.h"
#include "battle/sim/map/map_objects.h"
#include "battle/sim/map/obj_manager.h"
#include "battle/sim/pooled_list.h"
#include "battle/sim/unit_formation.h"
#include "world/person_tables.h"

namespace {

constexpr int32_t kStrengthDivisor = 56'250;
constexpr int kGateSlots = 4;
constexpr int32_t kFastSpeed = 18'432;

// The lower bound of 1 means that even a unit without troops keeps a non-zero strength.
int ClampStrength(int64_t v)
{
    return v < 1 ? 1 : (v > 255 ? 255 : int(v));
}

} // namespace

int UnitStrength(const CUnitFormation* u)
{
    if (u == nullptr) {
        return 1;
    }
    // Melee attack counts twice, and the sum is divided by 4 before troops are applied. With
    // ranged 80, melee 100, defence 120 and 10,000 troops, the figure is 100 and the strength
    // 1,000,000 / 56,250 = 17.
    const int64_t figure = (int64_t(u->rangedAttack) + 2 * int64_t(u->meleeAttack) + u->defence) / 4;
    return ClampStrength(figure * u->troops / kStrengthDivisor);
}

int ScaledStrength(int32_t a, int32_t b)
{
    return ClampStrength(int64_t(a) * b / kStrengthDivisor);
}

// Only single units are clamped, so the total can pass 255; an empty list gives 0.
int SumUnitStrength(const PooledList& list)
{
    int sum = 0;
    for (const PooledNode* n = list.First(); n != nullptr; n = n->next) {
        if (n->object != nullptr && n->object->GetKind() == kBtlObjUnit) {
            sum += UnitStrength(static_cast<const CUnitFormation*>(n->object));
        }
    }
    return sum;
}

int IsSampleBattle(const BattleState* s)
{
    return s->sampleFlag != 0 && s->mode != 1 && s->mode != 2 ? 1 : 0;
}

int IsPlayerArmy(const BattleState* s, int army)
{
    return army == s->playerArmy || army == s->secondPlayerArmy ? 1 : 0;
}

int IsUnitInState6(const CUnitFormation& u)
{
    return u.ActionCode() == kActionStateRetreated ? 1 : 0;
}

int IsUnitOutOfAction(const CUnitFormation& u)
{
    return u.ActionCode() == kActionStateRetreated || u.ActionCode() == kActionStateLeaving ? 1 : 0;
}

int32_t AiRegionDistance(BattlePoint a, BattlePoint b)
{
    if (GetBattleGrid() == nullptr) {
        return VectorLength(b - a);
    }
    return RegionDistanceAt(a, b);
}

// Without a grid, the straight-line length is converted to region units and capped at 255, to keep
// to the range of a byte.
int AiRegionDistanceByte(BattlePoint a, BattlePoint b)
{
    if (GetBattleGrid() == nullptr) {
        const int32_t d = VectorLength(b - a) / kRegionDistanceUnit;
        return d > 255 ? 255 : d;
    }
    return RegionDistanceByteAt(a, b);
}

uint32_t AiCellFlags(BattlePoint p)
{
    return GetBattleField().GetCellFlags(p);
}

// A result of 0 can also mean that there is no grid, no cell at the point or no zone for the cell.
int AiZoneByte(BattlePoint p)
{
    BattleGrid* grid = GetBattleGrid();
    if (grid == nullptr) {
        return 0;
    }
    const GridCell* cell = GetGridCellAtPosition(p, *grid);
    return cell != nullptr && cell->zone != nullptr ? *cell->zone : 0;
}

BattlePoint PositionOf(const IBtlFocusableObj* o)
{
    BattlePoint p;
    if (o != nullptr) {
        o->GetPosition(&p);
    }
    return p;
}

IBtlFocusableObj* GetSideHeadquarters(int side)
{
    return GetBattleField().GetHeadquartersObject(side);
}

int IsHeadquartersAttacked(int side)
{
    IBtlFocusableObj* hq = GetSideHeadquarters(side);
    if (hq == nullptr) {
        return 0;
    }
    // The headquarters may be the map's own object or a post, and the two record attacks in
    // different fields. This pointer comparison picks the type, so it must come before the cast
    // below.
    if (CBtlObjHeadQuarters* map = ::GetHeadquarters(side); map != nullptr && map == hq) {
        return map->m_attacked != 0 ? 1 : 0;
    }
    const CBattleHeadquartersPost* post = static_cast<const CBattleHeadquartersPost*>(hq);
    return post->attackedThisTick != 0 || post->attackCount > 0 ? 1 : 0;
}

// Collects the opposing side's active units flagged as in headquarters range. The return value
// counts every match, even those beyond capacity, so a caller must limit its reads of out to
// capacity; a null out only counts.
int GetHeadquartersTargets(int side, CUnitFormation** out, int capacity)
{
    if (side != 0 && side != 1) {
        return 0;
    }
    int n = 0;
    for (const PooledNode* e = GetSideUnitList(1 - side)->First(); e != nullptr; e = e->next) {
        CUnitFormation* u = static_cast<CUnitFormation*>(e->object);
        if (u->IsActive() && (u->flags & kUnitInHqRange) != 0) {
            if (out != nullptr && n < capacity) {
                out[n] = u;
            }
            ++n;
        }
    }
    return n;
}

// Units use their slot as id, while headquarters and gates are offset from their own bases; -1
// means the object has no target id.
int32_t GetAttackTargetId(const IBtlFocusableObj* o)
{
    if (o == nullptr) {
        return -1;
    }
    switch (o->GetKind()) {
    case kBtlObjUnit:
        return static_cast<const CUnitFormation*>(o)->slot;
    case kBtlObjHeadquarters:
        return o->GetSide() == 0 || o->GetSide() == 1 ? kTargetFirstHeadquarters + o->GetSide() : -1;
    case kBtlObjGate:
        for (int n = 0; n < kGateSlots; ++n) {
            if (GetGateByIndex(n) == o) {
                return kTargetFirstGate + n;
            }
        }
        return -1;
    default:
        return -1;
    }
}

// One opposing unit with the headquarters in its sight list is enough.
int IsHeadquartersSeen(int side)
{
    const IBtlFocusableObj* hq = GetSideHeadquarters(side);
    if (hq == nullptr || (side != 0 && side != 1)) {
        return 0;
    }
    for (const PooledNode* e = GetSideUnitList(1 - side)->First(); e != nullptr; e = e->next) {
        if (static_cast<const CUnitFormation*>(e->object)->targetsInSight.Find(hq) != nullptr) {
            return 1;
        }
    }
    return 0;
}

// Type 1 counts as fast at any speed, type 2 only from 18,432 upwards.
bool IsFastUnit(const CUnitFormation& u)
{
    return u.unitType == 1 || (u.unitType == 2 && u.speed >= kFastSpeed);
}

int EntryLeadership(const CUnitFormation& u)
{
    return u.entry.IsBound() ? u.entry.GetLeadership() : 0;
}

bool HasLastStandTactic(const CUnitFormation& u)
{
    const int check = GetTacticAIParams(u.GetLeaderTactic()).check;
    return check == kCheckMovingTargets || check == kCheckAimedStrike;
}

// On false, value is left untouched, so the caller must test the result first.
bool LeaderTacticValue(const CUnitFormation& u, int* value)
{
    const int index = u.GetLeaderTactic();
    CTacticsElement* table = GetTacticsTable();
    CTactics* t = table != nullptr && index >= 0 ? table->GetTactics(index) : nullptr;
    if (t == nullptr) {
        return false;
    }
    // Costs from 256 up stand for negative values: 255 stays 255, 256 becomes -256 and 511 becomes
    // -1.
    const int v = t->GetCommandCost();
    *value = v >= 256 ? v - 512 : v;
    return true;
}
