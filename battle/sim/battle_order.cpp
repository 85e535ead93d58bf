#include "battle/sim/battle_order.h"

#include "battle/sim/battle_field.h"
#include "battle/sim/battle_state.h"
#include "battle/sim/unit_formation.h"
#include "battle/sim/unit_movement.h"
#include "battle/sim/units_tick.h"
#include "host/bytes.h"
#include "ovgl/memory_allocator.h"

int InitOrderQueue(BattleOrderQueue* queue, ovgl::IMemoryAllocator* allocator)
{
    if (queue == nullptr || allocator == nullptr) {
        return 0;
    }
    *queue = BattleOrderQueue();
    for (int r = 0; r < 2; ++r) {
        void* block = allocator->Alloc(sizeof(BattleOrder) * kOrderRingSize, &ovgl::kProgramRecord);
        if (block == nullptr) {
            FreeOrderQueue(queue);
            return 0;
        }
        queue->rings[r] = static_cast<BattleOrder*>(block);
        for (int i = 0; i < kOrderRingSize; ++i) {
            queue->rings[r][i] = BattleOrder();
        }
    }
    queue->allocator = allocator;
    return 1;
}

void ClearOrderQueue(BattleOrderQueue* queue)
{
    *queue = BattleOrderQueue();
}

void FreeOrderQueue(BattleOrderQueue* queue)
{
    if (queue == nullptr) {
        return;
    }
    for (BattleOrder*& ring : queue->rings) {
        if (ring != nullptr && queue->allocator != nullptr) {
            queue->allocator->Free(ring);
        }
        ring = nullptr;
    }
}

BattleOrder* RecordOrder(int turn, int ring, BattleOrderQueue* queue, int kind, const int32_t* arguments, int count)
{
    if (queue == nullptr || unsigned(ring) >= 2u || queue->rings[ring] == nullptr) {
        return nullptr;
    }
    const BattleState* state = GetBattleState();
    if (state->paused && state->mode != kBattleModeOnline1 && state->mode != kBattleModeOnline2) {
        turn |= kOrderPausedBit;
    }
    BattleOrder& o = queue->rings[ring][queue->writeIndex[ring] & (kOrderRingSize - 1)];
    o.kind = kind;
    o.turn = turn;
    for (int i = 0; i < count && i < 3; ++i) {
        o.arguments[i] = arguments != nullptr ? arguments[i] : 0;
    }
    queue->writeIndex[ring] = (queue->writeIndex[ring] + 1) & (kOrderRingSize - 1);
    return &o;
}

void RunQueuedOrders(BattleOrderQueue* queue, int ring, int turn, int after)
{
    if (queue == nullptr || unsigned(ring) >= 2u || queue->rings[ring] == nullptr || turn < 0) {
        return;
    }
    // Records run in the order written; the read index passes every record due by this turn. A
    // record issued while paused carries bit 28, so it waits for the after pass.
    while (queue->readIndex[ring] != queue->writeIndex[ring]) {
        const BattleOrder& o = queue->rings[ring][queue->readIndex[ring] & (kOrderRingSize - 1)];
        const int32_t due = after != 0 ? (o.turn & ~kOrderPausedBit) : o.turn;
        if (due > turn) {
            break;
        }
        queue->readIndex[ring] = (queue->readIndex[ring] + 1) & (kOrderRingSize - 1);
        DispatchOrder(o);
        if (after != 0) {
            RunUnitsTick(GetBattleUnitManager(), 1, 0);
        }
    }
}

namespace {

IBtlFocusableObj* ResolveTarget(int id)
{
    if (unsigned(id) < unsigned(kBattleUnitSlots)) {
        return FindActiveBattleUnit(id, GetBattleUnitManager());
    }
    if (id == kTargetFirstHeadquarters || id == kTargetFirstHeadquarters + 1) {
        return GetBattleField().GetHeadquartersObject(id - kTargetFirstHeadquarters);
    }
    return nullptr;
}

void ForEachUnitOfMask(uint32_t mask, void (*step)(CUnitFormation&, const BattleOrder&), const BattleOrder& o)
{
    BattleUnitManager* m = GetBattleUnitManager();
    for (int slot = 0; slot < kBattleUnitSlots; ++slot) {
        CUnitFormation* u = (mask >> slot) & 1u ? FindActiveBattleUnit(slot, m) : nullptr;
        if (u != nullptr && u->IsActive()) {
            step(*u, o);
        }
    }
}

void MoveStep(CUnitFormation& u, const BattleOrder& o)
{
    u.target = nullptr;
    u.orderGroupMask = uint32_t(o.arguments[0]) & ~(1u << u.slot);
    OrderMoveTo(&u, 0, BattlePoint{o.arguments[1], o.arguments[2]});
}

void AttackStep(CUnitFormation& u, const BattleOrder& o)
{
    IBtlFocusableObj* target = ResolveTarget(o.arguments[1]);
    if (target == nullptr || target->GetSide() == u.side) {
        return;
    }
    u.target = target;
    u.orderGroupMask = uint32_t(o.arguments[0]) & ~(1u << u.slot);
    BattlePoint p;
    target->GetPosition(&p);
    OrderMoveTo(&u, 0, p);
}

} // namespace

void DispatchOrder(const BattleOrder& o)
{
    switch (o.kind) {
    case kOrderPlayerMove:
    case kOrderAiMove:
        ForEachUnitOfMask(uint32_t(o.arguments[0]), &MoveStep, o);
        break;
    case kOrderPlayerAttack:
    case kOrderAiAttack:
        ForEachUnitOfMask(uint32_t(o.arguments[0]), &AttackStep, o);
        break;
    default:
        // The other kinds (waypoints, regroup, sortie, tactics, plans, duels, withdrawal,
        // surrender) have their handlers with the orders themselves.
        break;
    }
}

void WriteOrderBytes(const BattleOrder& order, uint8_t* out)
{
    host::WriteLE32(out + 0, uint32_t(order.kind));
    host::WriteLE32(out + 4, uint32_t(order.turn));
    host::WriteLE32(out + 8, uint32_t(order.arguments[0]));
    host::WriteLE32(out + 12, uint32_t(order.arguments[1]));
    host::WriteLE32(out + 16, uint32_t(order.arguments[2]));
}
