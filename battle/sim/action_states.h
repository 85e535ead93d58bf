#pragma once

#include <cstdint>

#include "battle/sim/battle_math.h"

namespace ovgl {
class IMemoryAllocator;
}
class IBtlFocusableObj;
class CUnitFormation;

// What a unit is doing; the top of its state stack is its current action.
enum ActionStateCode : int32_t {
    kActionNone = 0,
    kActionIdle = 1,
    kActionMoveOrder = 2,
    kActionAttackUnitOrder = 3,
    kActionAttackObjectOrder = 4,
    kActionWithdrawOrder = 5,
    kActionWithdrawn = 6, // off the field; final until an order clears the stack
    kActionWalkToPoint = 7,
    kActionApproach = 8,
    kActionEngageNearest = 9,
    kActionFightUnit = 10,
    kActionStrikeInReach = 11,
    kActionClearBlocker = 12,
    kActionRetreat = 13,
    kActionDefeated = 14,
    kActionAssignedTarget = 16,
    kActionCodeCount = 19,
};

struct ActionState {
    uint32_t active = 0;
    int32_t code = kActionNone;
    int32_t counter = 0;
    BattlePoint point;
    IBtlFocusableObj* pursued = nullptr; // what the state moves toward
    IBtlFocusableObj* fought = nullptr;  // what the state strikes
};

constexpr int kActionStateRecords = 16;
// Handlers that keep changing the top give up after this many runs in one decision.
constexpr int kActionDecisionRuns = 32;
constexpr int32_t kDisengageDelay = 5000;

class ActionStateStack {
public:
    // Record 0 holds the idle state; 0 without an allocator or memory.
    int Init(ovgl::IMemoryAllocator* allocator);
    void Free();
    // A point of none keeps the record's old point.
    void Push(int code, IBtlFocusableObj* pursued = nullptr, const BattlePoint* point = nullptr,
              IBtlFocusableObj* fought = nullptr);
    void Pop();
    void Clear();
    int ContainsBelowTop(int code) const;
    void RunDecision(CUnitFormation& unit);
    void RunStep(CUnitFormation& unit);

    bool IsReady() const { return records != nullptr; }
    ActionState* Top() const { return records != nullptr ? &records[top] : nullptr; }
    int TopCode() const { return records != nullptr ? records[top].code : kActionNone; }
    IBtlFocusableObj* TopFought() const { return records != nullptr ? records[top].fought : nullptr; }

    int32_t top = 0;
    int32_t ticksInState = 0;
    ActionState* records = nullptr;
    ovgl::IMemoryAllocator* allocator = nullptr;
};

// Orders and the battle set-up start the unit's states anew from the idle base.
void RestartActionStates(CUnitFormation& unit);
// The unit's route and its soldiers' own routes are dropped.
void ClearUnitMove(CUnitFormation& unit);
// Asks for a route to p, unless the route in progress has not reached its last leg yet.
void ReplanMoveTo(CUnitFormation& unit, BattlePoint p);
// 1 for a side the computer plays in a battle that is not online.
int IsComputerSideOffline(int side);
// 1 when the object is defeated or no longer on the field.
int IsTargetGone(const IBtlFocusableObj* object);
