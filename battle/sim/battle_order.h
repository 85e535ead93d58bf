#pragma once

#include <cstdint>

#include "battle/sim/map/battle_coords.h"

namespace ovgl {
class IMemoryAllocator;
}
class CUnitFormation;
class IBtlFocusableObj;

// One order (five signed words; also the record of the replay and the online exchange).
struct BattleOrder {
    int32_t kind = 0;
    int32_t turn = 0;
    int32_t arguments[3] = {};
};

constexpr int kOrderRingSize = 8192;
constexpr int kBattleOrderBytes = 20;
constexpr int32_t kOrderPausedBit = 0x10000000;

enum BattleOrderKind : int {
    kOrderNone = 0,
    kOrderPlayerMove = 1,
    kOrderAiMove = 2,
    kOrderAddWaypoint = 3,
    kOrderDropWaypoints = 4,
    kOrderPlayerAttack = 5,
    kOrderAiAttack = 6,
    kOrderRegroup = 7,
    kOrderSortie = 8,
    kOrderTactic = 9,
    kOrderSecretPlan = 10,
    kOrderDuelChallenge = 11,
    kOrderDuelResult = 12,
    kOrderWithdraw = 14,
    kOrderSurrender = 15,
    kOrderChecksum = 17,
};

constexpr int kOrderHandlerCount = 16;

// Unit target ids of the attack orders.
constexpr int kTargetFirstHeadquarters = 32;
constexpr int kTargetFirstGate = 34;
constexpr int kOrderTargetGates = 4;

// Two rings of 8,192 records, one per side.
class BattleOrderQueue {
public:
    int32_t readIndex[2] = {};
    int32_t writeIndex[2] = {};
    // Every record ever written to each ring (the index wraps, this does not): the replay's counts.
    int32_t written[2] = {};
    BattleOrder* rings[2] = {};
    ovgl::IMemoryAllocator* allocator = nullptr;
    int32_t immediate = 0;
    int32_t zero = 0;
};

int InitOrderQueue(BattleOrderQueue* queue, ovgl::IMemoryAllocator* allocator);
void ClearOrderQueue(BattleOrderQueue* queue);
void FreeOrderQueue(BattleOrderQueue* queue);
BattleOrder* RecordOrder(int turn, int ring, BattleOrderQueue* queue, int kind, const int32_t* arguments, int count);
// Runs the orders of the ring due at turn t (the after pass runs those issued after it).
// A duel challenge online runs once, from ring 0, when the peer's ring holds its own of the turn.
int MayRunDuelChallenge(const BattleOrderQueue* queue, int ring, int turn);
void RunQueuedOrders(BattleOrderQueue* queue, int ring, int turn, int after);
void DispatchOrder(const BattleOrder& order);

// The object a target id names: 0-31 a unit, 32-33 a headquarters, 34-37 a gate; none otherwise.
IBtlFocusableObj* ResolveOrderTarget(int id);
// Acceptance tests, also used by the battle AI before it issues.
int SamePoint(BattlePoint p, BattlePoint q);
int CanUnitTakeMoveOrder(BattlePoint point, CUnitFormation* unit);
int CanUnitAttack(CUnitFormation* unit, IBtlFocusableObj* target);
int CanAnyUnitAttack(uint32_t mask, IBtlFocusableObj* target);
// The record's 20 bytes as stored.
void WriteOrderBytes(const BattleOrder& order, uint8_t* out);
