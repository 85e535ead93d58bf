#pragma once

#include <cstdint>

#include "battle/sim/map/battle_coords.h"

namespace ovgl {
class IMemoryAllocator;
}

struct GridCell;

constexpr int kPathNodePoolSize = 16'384;

// A node is free while its cell is none.
struct PathNode {
    BattlePoint position{-1, -1};
    BattlePoint point{-1, -1}; // goal point of the search that made it, or a leg's target
    GridCell* cell = nullptr;
    PathNode* previous = nullptr; // the list header for the first node
    PathNode* next = nullptr;
};

// Shaped like a node so that appending needs no case for the empty list.
struct PathList {
    PathNode head; // head.next = first node
    PathNode* last = &head;
    int32_t count = 0;

    PathList() = default;
    PathList(const PathList&) = delete;
    PathList& operator=(const PathList&) = delete;
};

struct PathNodePool {
    int32_t cursor = 0;
    PathNode* nodes = nullptr; // kPathNodePoolSize
    ovgl::IMemoryAllocator* allocator = nullptr;
};

[[nodiscard]] int InitPathNodePool(PathNodePool& pool, ovgl::IMemoryAllocator* allocator);
void FreePathNodePool(PathNodePool& pool);
PathNode* AllocPathNode(PathNodePool& pool);
// The pool the list operations take their nodes from: the grid's (none outside a battle).
PathNodePool* GetPathNodePool();

void InitPathList(PathList& list);
void ClearPathList(PathList& list);
void PushPathFront(PathList& list, GridCell* cell, BattlePoint point);
void PushPathBack(PathList& list, GridCell* cell, BattlePoint point);
void PushPathPosition(PathList& list, BattlePoint position, BattlePoint point);
void AppendPathList(PathList& destination, const PathList& source);
int RemovePathCell(PathList& list, const GridCell* cell);
PathNode* FirstPathNode(const PathList& list);
