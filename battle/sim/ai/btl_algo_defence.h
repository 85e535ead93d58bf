#pragma once

#include "battle/sim/ai/btl_algo_common.h"

// The defending side's strategies 0-5.
class CBtlAlgoDefenceAllRound : public CBtlAlgoCommon {
public:
    int Init(int mapId, ovgl::IMemoryAllocator* allocator) override;
    void ChooseTargets(int side) override;
    void Prepare(int side) override;
    void DecideMoves(int side) override;
};

class CBtlAlgoDefenceAssult : public CBtlAlgoCommon {
public:
    int Init(int mapId, ovgl::IMemoryAllocator* allocator) override;
    void ChooseTargets(int side) override;
    void Prepare(int side) override;
    void DecideMoves(int side) override;
};

class CBtlAlgoDefenceCounter : public CBtlAlgoDefenceAllRound {
public:
    int Init(int mapId, ovgl::IMemoryAllocator* allocator) override;
    void ChooseTargets(int side) override;

    int32_t assignedLine[36] = {};
};

class CBtlAlgoDefenceBesieged : public CBtlAlgoDefenceAllRound {
public:
    int Init(int mapId, ovgl::IMemoryAllocator* allocator) override;
    void ChooseTargets(int side) override;
    void DecideMoves(int side) override;
    void RankRoutePoints(int side) override;

protected:
    // Steps 1 to 4 of the besieged and the last-stand moves.
    void HoldTheWalls(int side, bool lastStand);
};

class CBtlAlgoDefenceBarrier : public CBtlAlgoDefenceBesieged {
public:
    int Init(int mapId, ovgl::IMemoryAllocator* allocator) override;
    void ChooseTargets(int side) override;
    void DecideMoves(int side) override;
};

class CBtlAlgoDefenceSuicide : public CBtlAlgoDefenceBesieged {
public:
    int Init(int mapId, ovgl::IMemoryAllocator* allocator) override;
    void ChooseTargets(int side) override;
    void DecideMoves(int side) override;
    // The fast units and those of the last-stand tactics go out along the line the enemy has
    // reached, the inner ones only while they outweigh the enemy near the headquarters.
    void SendOutMovers(int side);
};
