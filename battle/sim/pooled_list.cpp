/*
 * Provides singly linked lists whose nodes all come from one fixed pool, so list work in battle
 * needs no heap calls. InitPooledNodePool must run before a list can hold anything. Add takes a
 * node through AllocPooledNode, and Remove and Clear give nodes back by emptying them. A node
 * counts as free exactly while its object is null, and the lists share that one supply. When it
 * runs out, additions are skipped and the lists simply stay shorter.
 */
#include "battle/sim/pooled_list.h"

#include <climits>

#include "battle/sim/map/map_objects.h"
#include "battle/sim/unit_formation.h"
#include "ovgl/memory_allocator.h"
#include "platform/err_log_file.h"

namespace {

struct PooledNodePool {
    PooledNode* nodes = nullptr;
    // Index of the node handed out last, where the next search begins. It saves rescanning the
    // occupied front of the pool.
    uint16_t cursor = 0;
    ovgl::IMemoryAllocator* heap = nullptr;
    bool exhaustionLogged = false;
};

PooledNodePool s_pool;

// Does not unlink the node, so the caller must have taken it out of its chain and read its next
// pointer beforehand.
void FreeNode(PooledNode* node)
{
    node->key = kPooledKeyAny;
    node->object = nullptr;
    node->next = nullptr;
}

// Merges two sorted chains; on equal keys the first chain's node comes first (stable).
PooledNode* MergeChains(PooledNode* a, PooledNode* b, bool ascending)
{
    // A throwaway front node on the stack, so the first merged node needs no special case.
    PooledNode head;
    PooledNode* tail = &head;
    while (a != nullptr && b != nullptr) {
        // The strict comparison leaves equal keys with a, which keeps the sort stable.
        const bool takeB = ascending ? b->key < a->key : b->key > a->key;
        if (takeB) {
            tail->next = b;
            b = b->next;
        } else {
            tail->next = a;
            a = a->next;
        }
        tail = tail->next;
    }
    tail->next = a != nullptr ? a : b;
    return head.next;
}

// Sorting only relinks nodes and takes none from the pool, so it works even when the pool is full.
// Halving keeps the recursion shallow, about 11 levels for 2048 nodes.
PooledNode* SortChain(PooledNode* first, bool ascending)
{
    if (first == nullptr || first->next == nullptr) {
        return first;
    }
    // Slow and fast walkers find the middle.
    PooledNode* slow = first;
    // Starting one node ahead makes two nodes split 1 and 1. If both walkers began at the first
    // node, the second half would be empty and the recursion would not end.
    PooledNode* fast = first->next;
    while (fast != nullptr && fast->next != nullptr) {
        slow = slow->next;
        fast = fast->next->next;
    }
    PooledNode* second = slow->next;
    slow->next = nullptr;
    return MergeChains(SortChain(first, ascending), SortChain(second, ascending), ascending);
}

} // namespace

int InitPooledNodePool(ovgl::IMemoryAllocator* heap)
{
    // An earlier pool is given back first, so a failed call leaves no pool at all rather than the
    // old one.
    ReleasePooledNodePool();
    if (heap == nullptr) {
        return 0;
    }
    void* block = heap->Alloc(sizeof(PooledNode) * kPooledNodeCount, &ovgl::kProgramRecord);
    if (block == nullptr) {
        LogLine("battle: no memory for the list nodes\n");
        return 0;
    }
    s_pool.nodes = static_cast<PooledNode*>(block);
    for (int i = 0; i < kPooledNodeCount; ++i) {
        // The block is raw memory; constructing each node sets its object to null and thereby
        // marks it free.
        new (&s_pool.nodes[i]) PooledNode();
    }
    s_pool.cursor = 0;
    s_pool.heap = heap;
    s_pool.exhaustionLogged = false;
    return 1;
}

// Lists must be cleared before this, since nodes they still hold lie in the block being freed.
void ReleasePooledNodePool()
{
    if (s_pool.nodes != nullptr && s_pool.heap != nullptr) {
        s_pool.heap->Free(s_pool.nodes);
    }
    s_pool = PooledNodePool();
}

// The node returned still counts as free until its object is set. Store the object before
// allocating again, or the same node is handed out twice.
PooledNode* AllocPooledNode()
{
    if (s_pool.nodes == nullptr) {
        return nullptr;
    }
    for (int i = 0; i < kPooledNodeCount; ++i) {
        // The mask wraps the search to the start and works only because the count is a power of
        // two: cursor 2047 plus 1 gives 2048 & 2047 = 0.
        const int index = (s_pool.cursor + i) & (kPooledNodeCount - 1);
        if (s_pool.nodes[index].object == nullptr) {
            s_pool.cursor = uint16_t(index);
            return &s_pool.nodes[index];
        }
    }
    if (!s_pool.exhaustionLogged) {
        // Lists come out shorter; say so once per battle.
        LogLine("battle: list nodes exhausted\n");
        s_pool.exhaustionLogged = true;
    }
    return nullptr;
}

int CountUsedPooledNodes()
{
    int n = 0;
    for (int i = 0; s_pool.nodes != nullptr && i < kPooledNodeCount; ++i) {
        n += s_pool.nodes[i].object != nullptr ? 1 : 0;
    }
    return n;
}

// Forgets the nodes without freeing them. On a list that still holds some, use Clear, or they stay
// occupied until the pool is released.
void PooledList::Init()
{
    m_head = PooledNode();
    m_count = 0;
}

void PooledList::InitFromUnitMask(uint32_t mask)
{
    Init();
    AddUnitsByMask(mask);
}

// Add puts nodes at the front, so the copy runs in the opposite order: a, b, c becomes c, b, a.
void PooledList::InitCopy(const PooledList& other)
{
    Init();
    AddAll(other, true);
}

// A null object, an unwanted duplicate or an exhausted pool leaves the list unchanged, and the
// caller is not told. Duplicates are judged by object alone, whatever the key.
void PooledList::Add(IBtlFocusableObj* object, int32_t key, bool allowDuplicates)
{
    if (object == nullptr) {
        return;
    }
    if (!allowDuplicates && Find(object) != nullptr) {
        return;
    }
    PooledNode* node = AllocPooledNode();
    if (node == nullptr) {
        return;
    }
    node->key = key;
    node->object = object;
    node->next = m_head.next;
    m_head.next = node;
    ++m_count;
}

void PooledList::AddUnitsByMask(uint32_t mask)
{
    const BattleUnitManager* manager = GetBattleUnitManager();
    if (manager == nullptr) {
        return;
    }
    for (PooledNode* n = manager->allUnits.First(); n != nullptr; n = n->next) {
        const CUnitFormation* unit = static_cast<const CUnitFormation*>(n->object);
        if ((mask >> (unit->slot & 31)) & 1u) {
            // The slot becomes the key, so a later Sort puts the units in slot order.
            Add(n->object, unit->slot, true);
        }
    }
}

void PooledList::AddAll(const PooledList& other, bool allowDuplicates)
{
    for (PooledNode* n = other.First(); n != nullptr; n = n->next) {
        Add(n->object, n->key, allowDuplicates);
    }
}

void PooledList::Remove(int32_t key, IBtlFocusableObj* object)
{
    PooledNode* previous = &m_head;
    while (previous->next != nullptr) {
        PooledNode* node = previous->next;
        if (node->object == object && (key == kPooledKeyAny || node->key == key)) {
            // previous stays where it is after a removal, so neighbouring matches are caught too.
            // Relinking must precede FreeNode, which clears the node's next pointer.
            previous->next = node->next;
            FreeNode(node);
            --m_count;
        } else {
            previous = node;
        }
    }
}

// other must be a different list, because removing the node being walked would cut off the rest of
// the loop.
void PooledList::RemoveAll(const PooledList& other)
{
    for (PooledNode* n = other.First(); n != nullptr; n = n->next) {
        Remove(kPooledKeyAny, n->object);
    }
}

void PooledList::Clear()
{
    // Freeing order leaves no trace: the search cursor only moves on allocation.
    PooledNode* n = m_head.next;
    while (n != nullptr) {
        PooledNode* next = n->next;
        FreeNode(n);
        n = next;
    }
    Init();
}

PooledNode* PooledList::Find(const IBtlFocusableObj* object) const
{
    for (PooledNode* n = m_head.next; n != nullptr; n = n->next) {
        if (n->object == object) {
            return n;
        }
    }
    return nullptr;
}

// Works on an unsorted list. On equal keys the node nearest the front wins, which is the one added
// last unless the list was sorted.
PooledNode* PooledList::MinByKey() const
{
    PooledNode* best = nullptr;
    int32_t bestKey = INT_MAX;
    PooledNode* n = m_head.next;
    for (int i = 0; i < m_count && n != nullptr; ++i, n = n->next) {
        if (n->key < bestKey) {
            bestKey = n->key;
            best = n;
        }
    }
    return best;
}

PooledNode* PooledList::MaxByKey() const
{
    PooledNode* best = nullptr;
    int32_t bestKey = INT_MIN;
    PooledNode* n = m_head.next;
    for (int i = 0; i < m_count && n != nullptr; ++i, n = n->next) {
        if (n->key > bestKey) {
            bestKey = n->key;
            best = n;
        }
    }
    return best;
}

void PooledList::Sort(bool ascending)
{
    m_head.next = SortChain(m_head.next, ascending);
}

// Headquarters and gates in the list are passed over, and a unit listed twice still sets a single
// bit.
uint32_t PooledList::GetUnitMask() const
{
    uint32_t mask = 0;
    for (PooledNode* n = m_head.next; n != nullptr; n = n->next) {
        if (n->object != nullptr && n->object->GetKind() == kBtlObjUnit) {
            mask |= 1u << (static_cast<const CUnitFormation*>(n->object)->slot & 31);
        }
    }
    return mask;
}

PooledNode* GetPooledListNode(const PooledList& list, int n)
{
    if (list.GetCount() == 0 || n >= list.GetCount()) {
        return nullptr;
    }
    PooledNode* node = list.First();
    for (int i = 0; i < n && node != nullptr; ++i) {
        node = node->next;
    }
    return node;
}
