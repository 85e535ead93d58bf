/*
 * Computes the built-in functions of the expression programs: distances, strengths, counts and
 * powers around the two objects and two points of the evaluation context. CallBuiltin selects the
 * function by number and evaluates its operands through EvaluateOperand, which may come back here
 * for nested calls. The context is read from the expression's root, where EvaluateExpression
 * stores it before a run. An operand that picks an object passes through ContextObject, and the
 * helpers turn a missing object into kNoValue or 0.
 */
#include "battle/sim/ai/btl_builtins.h"

#include "battle/sim/ai/btl_expression.h"
#include "battle/sim/battle_math.h"
#include "battle/sim/battle_state.h"
#include "battle/sim/map/map_objects.h"
#include "battle/sim/map/obj_manager.h"
#include "battle/sim/unit_formation.h"

namespace {

// clang-format off
constexpr int kBuiltinArity[kBuiltinCount] = {
    0, 0, 0, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 3, 1, 1, 1, 3,
};
// clang-format on

constexpr int32_t kHeadquartersFullStrength = 30'000;
constexpr int32_t kGateFullStrength = 1200;

const ExpressionRoot* ContextOf(const CSymbolNode* node)
{
    // The root's own root pointer stays null, so a null here means that the node is itself the
    // ExpressionRoot. The cast relies on this: a pool node must have been linked by AppendToken
    // before it reaches this point.
    return node->root != nullptr ? node->root : static_cast<const ExpressionRoot*>(node);
}

// Object i of the context; an absent index reads slot 0, any other index has no object.
IBtlFocusableObj* ContextObject(const CSymbolNode* node, int32_t i)
{
    if (i == kNoValue) {
        i = 0;
    }
    return i == 0 || i == 1 ? ContextOf(node)->object[i] : nullptr;
}

// Follows the index rule of ContextObject, but a bad index yields a default point instead of a
// mark for failure.
BattlePoint ContextPoint(const CSymbolNode* node, int32_t i)
{
    if (i == kNoValue) {
        i = 0;
    }
    return i == 0 || i == 1 ? ContextOf(node)->point[i] : BattlePoint{};
}

// A headquarters counts its side's reserve troops and a gate its durability. kNoValue is the
// smallest int32_t, so in a comparison a missing object ranks below every real strength.
int32_t Strength(IBtlFocusableObj* o)
{
    if (o == nullptr) {
        return kNoValue;
    }
    switch (o->GetKind()) {
    case kBtlObjUnit:
        return static_cast<CUnitFormation*>(o)->troops;
    case kBtlObjHeadquarters: {
        const int side = o->GetSide();
        return side == 0 || side == 1 ? GetBattleState()->reserveTroops[side] : kNoValue;
    }
    case kBtlObjGate:
        return static_cast<CBtlObjDoor*>(o)->m_durability;
    default:
        return kNoValue;
    }
}

// Uses the same kinds as Strength, so a program can set one against the other: a gate at 600 of
// 1200 gives 600 * 255 / 1200 = 127 through kOpRatio.
int32_t FullStrength(IBtlFocusableObj* o)
{
    if (o == nullptr) {
        return kNoValue;
    }
    switch (o->GetKind()) {
    case kBtlObjUnit:
        return static_cast<CUnitFormation*>(o)->referenceTroops;
    case kBtlObjHeadquarters:
        return kHeadquartersFullStrength;
    case kBtlObjGate:
        return kGateFullStrength;
    default:
        return kNoValue;
    }
}

int32_t ListCount(IBtlFocusableObj* o, PooledList CUnitFormation::*list)
{
    // An object that is not a unit counts as 0 here, not as kNoValue.
    CUnitFormation* u = AsUnit(o);
    return u != nullptr ? (u->*list).GetCount() : 0;
}

// Sum of melee attack x troops, wrapping as 32-bit words do.
int32_t PowerOf(const PooledList& list)
{
    // Summed unsigned because signed overflow would be undefined behaviour.
    uint32_t sum = 0;
    for (const PooledNode* n = list.First(); n != nullptr; n = n->next) {
        if (n->object != nullptr && n->object->GetKind() == kBtlObjUnit) {
            const CUnitFormation* u = static_cast<const CUnitFormation*>(n->object);
            sum += uint32_t(u->meleeAttack) * uint32_t(u->troops);
        }
    }
    return int32_t(sum);
}

int32_t ListPower(IBtlFocusableObj* o, PooledList CUnitFormation::*list)
{
    CUnitFormation* u = AsUnit(o);
    return u != nullptr ? PowerOf(u->*list) : 0;
}

// The side list of object i's side, or of the other side when own is 0.
const PooledList* ChosenSideList(IBtlFocusableObj* o, int32_t own)
{
    if (o == nullptr) {
        return nullptr;
    }
    int side = o->GetSide();
    if (side != 0 && side != 1) {
        return nullptr;
    }
    // Only 0 switches sides; any other value, kNoValue included, keeps the object's own side.
    if (own == 0) {
        side = 1 - side;
    }
    return GetSideUnitList(side);
}

} // namespace

int GetBuiltinArity(int n)
{
    return n >= 0 && n < kBuiltinCount ? kBuiltinArity[n] : 0;
}

int32_t CallBuiltin(int n, const CSymbolNode* node)
{
    // Each call walks to the operand and evaluates it anew, so cases that need a value twice keep
    // it in a local.
    auto arg = [node](int i) { return EvaluateOperand(node, i); };
    const ExpressionRoot* context = ContextOf(node);
    switch (n) {
    case kBuiltinDistance:
        return VectorLength(context->point[1] - context->point[0]);
    case kBuiltinDistanceByte: {
        // The product needs 64 bits: 9,268,190 * 255 is 2,363,388,450, above the int32_t limit.
        // Half the diagonal gives 127.
        const int64_t d = int64_t(VectorLength(context->point[1] - context->point[0])) * 255 / kGridDiagonal;
        return d > 255 ? 255 : int32_t(d);
    }
    case kBuiltinIdentity:
        return arg(0);
    case kBuiltinUnits:
        return int32_t(uint32_t(arg(0)) * 1024u);
    case kBuiltinCells:
        // One cell is 50 units of 1024, so 3 cells give 153,600. The unsigned product wraps on
        // overflow.
        return int32_t(uint32_t(arg(0)) * 51'200u);
    case kBuiltinUnitType: {
        CUnitFormation* u = AsUnit(ContextObject(node, arg(0)));
        return u != nullptr ? u->unitType : kNoValue;
    }
    case kBuiltinStrength:
    case kBuiltinStrengthAgain:
        return Strength(ContextObject(node, arg(0)));
    case kBuiltinFullStrength:
        return FullStrength(ContextObject(node, arg(0)));
    case kBuiltinSameSide: {
        const IBtlFocusableObj* a = context->object[0];
        const IBtlFocusableObj* b = context->object[1];
        return a != nullptr && b != nullptr && a->GetSide() == b->GetSide() ? 1 : 0;
    }
    case kBuiltinReserve: {
        int32_t side = arg(0);
        // The operand is a side number, not an object index; an absent one reads side 0.
        if (side == kNoValue) {
            side = 0;
        }
        return side == 0 || side == 1 ? GetBattleState()->reserveTroops[side] : kNoValue;
    }
    case kBuiltinAttackers:
        return ListCount(ContextObject(node, arg(0)), &CUnitFormation::attackers);
    case kBuiltinReach:
        return ListCount(ContextObject(node, arg(0)), &CUnitFormation::reachList);
    case kBuiltinSighted:
        return ListCount(ContextObject(node, arg(0)), &CUnitFormation::targetsInSight);
    case kBuiltinTacticTargets:
        return ListCount(ContextObject(node, arg(0)), &CUnitFormation::tacticTargets);
    case kBuiltinCountNear: {
        const int32_t i = arg(0);
        const int32_t own = arg(1);
        const int32_t radius = arg(2);
        IBtlFocusableObj* o = ContextObject(node, i);
        const PooledList* list = ChosenSideList(o, own);
        if (list == nullptr) {
            return 0;
        }
        // The centre is the context's point i, which need not be where object i stands. The object
        // only chooses the side and is left out of the count; a unit exactly at the radius is
        // counted.
        const BattlePoint centre = ContextPoint(node, i);
        int32_t count = 0;
        for (const PooledNode* m = list->First(); m != nullptr; m = m->next) {
            const CUnitFormation* u = static_cast<const CUnitFormation*>(m->object);
            if (u != o && VectorLength(u->Position() - centre) <= radius) {
                ++count;
            }
        }
        return count;
    }
    case kBuiltinReachPower:
        return ListPower(ContextObject(node, arg(0)), &CUnitFormation::reachList);
    case kBuiltinSightPower:
        return ListPower(ContextObject(node, arg(0)), &CUnitFormation::targetsInSight);
    case kBuiltinTacticPower:
        return ListPower(ContextObject(node, arg(0)), &CUnitFormation::tacticTargets);
    case kBuiltinSidePower: {
        const int32_t i = arg(0);
        const int32_t own = arg(1);
        (void)arg(2); // evaluated and not used
        // Takes in the whole side list with no limit of distance, unlike kBuiltinCountNear.
        const PooledList* list = ChosenSideList(ContextObject(node, i), own);
        return list != nullptr ? PowerOf(*list) : 0;
    }
    default:
        return kNoValue;
    }
}
