/*
 * Builds lists of grid cells from the nodes of one fixed array that the battle grid refers to. The
 * push functions take a free node from that pool and hang it behind a header embedded in the list;
 * clearing or removing resets the node, which frees its slot again. A push returns nothing, so
 * callers compare count before and after to learn whether it worked. A list has no destructor and
 * must be cleared by hand to give its nodes back.
 */
#include "battle/sim/map/path_list.h"

#include "battle/sim/map/battle_grid.h"
#include "ovgl/memory_allocator.h"
#include "platform/err_log_file.h"

namespace {

void FreeNode(PathNode& node)
{
    // A null cell is what marks the slot as free. The links are wiped too, so callers read next
    // beforehand.
    node = PathNode();
}

PathNode* NewNode(GridCell* cell, BattlePoint point)
{
    PathNodePool* pool = GetPathNodePool();
    // A null cell is refused because a node holding one would still count as free and be handed
    // out again.
    if (pool == nullptr || cell == nullptr) {
        return nullptr;
    }
    PathNode* node = AllocPathNode(*pool);
    if (node != nullptr) {
        node->cell = cell;
        node->point = point;
        node->position = BattlePoint{-1, -1};
        node->previous = nullptr;
        node->next = nullptr;
    }
    return node;
}

} // namespace

int InitPathNodePool(PathNodePool& pool, ovgl::IMemoryAllocator* allocator)
{
    pool.cursor = 0;
    pool.allocator = allocator;
    pool.nodes = nullptr;
    if (allocator == nullptr) {
        return 0;
    }
    void* block = allocator->Alloc(sizeof(PathNode) * kPathNodePoolSize, &ovgl::kProgramRecord);
    if (block == nullptr) {
        LogLine("path nodes: no memory for the pool\n");
        return 0;
    }
    pool.nodes = static_cast<PathNode*>(block);
    for (int i = 0; i < kPathNodePoolSize; ++i) {
        // The block is raw memory; constructing each node sets its cell to null, so the whole pool
        // starts out free.
        new (&pool.nodes[i]) PathNode();
    }
    return 1;
}

// Lists must be cleared before this, since their nodes live in the block. A second call frees
// nothing, as nodes is null by then.
void FreePathNodePool(PathNodePool& pool)
{
    if (pool.nodes != nullptr && pool.allocator != nullptr) {
        pool.allocator->Free(pool.nodes);
    }
    pool.nodes = nullptr;
    pool.cursor = 0;
}

PathNode* AllocPathNode(PathNodePool& pool)
{
    if (pool.nodes == nullptr) {
        return nullptr;
    }
    for (int i = 0; i < kPathNodePoolSize; ++i) {
        // The scan starts at the slot handed out last and wraps: from cursor 16383 the next index
        // tried is 0. The slot stays free until the caller sets its cell.
        const int index = (pool.cursor + i) % kPathNodePoolSize;
        if (pool.nodes[index].cell == nullptr) {
            pool.cursor = index;
            return &pool.nodes[index];
        }
    }
    return nullptr;
}

PathNodePool* GetPathNodePool()
{
    BattleGrid* grid = GetBattleGrid();
    return grid != nullptr ? grid->pathNodePool : nullptr;
}

void InitPathList(PathList& list)
{
    list.head = PathNode();
    list.last = &list.head;
    list.count = 0;
}

void ClearPathList(PathList& list)
{
    PathNode* node = list.head.next;
    for (int guard = 0; node != nullptr && guard < kPathNodePoolSize; ++guard) {
        PathNode* next = node->next;
        FreeNode(*node);
        node = next;
    }
    InitPathList(list);
}

void PushPathFront(PathList& list, GridCell* cell, BattlePoint point)
{
    PathNode* node = NewNode(cell, point);
    if (node == nullptr) {
        return;
    }
    node->previous = &list.head;
    node->next = list.head.next;
    list.head.next = node;
    if (list.last == &list.head) {
        list.last = node;
    }
    ++list.count;
}

void PushPathBack(PathList& list, GridCell* cell, BattlePoint point)
{
    PathNode* node = NewNode(cell, point);
    if (node == nullptr) {
        return;
    }
    node->previous = list.last;
    list.last->next = node;
    list.last = node;
    ++list.count;
}

void PushPathPosition(PathList& list, BattlePoint position, BattlePoint point)
{
    BattleGrid* grid = GetBattleGrid();
    if (grid == nullptr) {
        return;
    }
    const int before = list.count;
    PushPathBack(list, GetGridCellAtPosition(position, *grid), point);
    // Without this test a failed push would overwrite the position of the previous node, or of the
    // header in an empty list.
    if (list.count != before) {
        list.last->position = position;
    }
}

void AppendPathList(PathList& destination, const PathList& source)
{
    const PathNode* node = source.head.next;
    // Bounded: a list never holds more nodes than the pool.
    for (int guard = 0; node != nullptr && guard < kPathNodePoolSize; ++guard) {
        const int before = destination.count;
        PushPathBack(destination, node->cell, node->point);
        if (destination.count == before) {
            return; // the pool ran out
        }
        destination.last->position = node->position;
        node = node->next;
    }
}

int RemovePathCell(PathList& list, const GridCell* cell)
{
    PathNode* previous = &list.head;
    PathNode* node = list.head.next;
    for (int guard = 0; node != nullptr && guard < kPathNodePoolSize; ++guard) {
        if (node->cell == cell) {
            previous->next = node->next;
            if (node->next != nullptr) {
                node->next->previous = previous;
            }
            if (list.last == node) {
                // Removing the sole node puts last back on the header, which is the empty state.
                list.last = previous;
            }
            --list.count;
            FreeNode(*node);
            return 1;
        }
        previous = node;
        node = node->next;
    }
    return 0;
}

PathNode* FirstPathNode(const PathList& list)
{
    return list.head.next;
}
