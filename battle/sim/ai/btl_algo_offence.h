#pragma once

#include "battle/sim/ai/btl_algo_defence.h"

// The side's strength on the field: its units' strengths and its troops scaled by the average
// leadership its leaders brought in.
int SideFieldStrength(int side);

// The attacking side's strategies 6-9.
class CBtlAlgoOffenceAllRound : public CBtlAlgoDefenceAllRound {
public:
    int Init(int mapId, ovgl::IMemoryAllocator* allocator) override;
    void ChooseTargets(int side) override;
    void Prepare(int side) override;
    // The withdrawal test.
    void AfterOrders(int side) override;
};

class CBtlAlgoOffenceBreakthrough : public CBtlAlgoOffenceAllRound {
public:
    int Init(int mapId, ovgl::IMemoryAllocator* allocator) override;
    void ChooseTargets(int side) override;
    void Prepare(int side) override;
};

class CBtlAlgoOffenceConverged : public CBtlAlgoOffenceAllRound {
public:
    int Init(int mapId, ovgl::IMemoryAllocator* allocator) override;
    void RankRoutePoints(int side) override;
};

class CBtlAlgoOffenceWait : public CBtlAlgoOffenceAllRound {
public:
    int Init(int mapId, ovgl::IMemoryAllocator* allocator) override;
    void Prepare(int side) override;
    void GroupFallBack(AiUnitList& list, const AiUnitList& enemies) override;
    void GroupAdvance(int side, AiUnitList& list, IBtlFocusableObj* goal, int limit) override;
    void AssignTargets(AiUnitList& units, const AiObjectList& objects, bool exclusive, bool unlimited,
                       int side) override;
    void UseTactics(int side) override;
    void AfterOrders(int side) override;
};
