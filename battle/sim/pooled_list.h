#pragma once

#include <cstdint>

namespace ovgl {
class IMemoryAllocator;
}
class IBtlFocusableObj;

// A node of the battle's one pool: free while its object is none; a freed node has key -2.
struct PooledNode {
    int32_t key = -2;
    IBtlFocusableObj* object = nullptr;
    PooledNode* next = nullptr;
};

constexpr int kPooledNodeCount = 2048;
constexpr int32_t kPooledKeyAny = -2;

// A singly linked list of (key, object) nodes from the pool. The header works as the sentinel in
// front of the first node, so removal treats the first node like any other.
class PooledList {
public:
    void Init();
    void InitFromUnitMask(uint32_t mask);
    void InitCopy(const PooledList& other);
    void Destroy() { Clear(); }

    void Add(IBtlFocusableObj* object, int32_t key, bool allowDuplicates);
    void AddUnitsByMask(uint32_t mask);
    void AddAll(const PooledList& other, bool allowDuplicates);
    // Every node of the object and, unless key is kPooledKeyAny, of that key.
    void Remove(int32_t key, IBtlFocusableObj* object);
    void RemoveAll(const PooledList& other);
    void Clear();

    PooledNode* Find(const IBtlFocusableObj* object) const;
    PooledNode* MinByKey() const;
    PooledNode* MaxByKey() const;
    // Stable merge sort; ascending puts smaller keys first.
    void Sort(bool ascending);
    uint32_t GetUnitMask() const;

    PooledNode* First() const { return m_head.next; }
    int GetCount() const { return m_count; }
    bool IsEmpty() const { return m_count == 0; }

private:
    PooledNode m_head;
    int32_t m_count = 0;
};

// Node n (0-based; n <= 0 gives the first), none when empty or n is at least the count.
PooledNode* GetPooledListNode(const PooledList& list, int n);

// The pool of 2048 nodes, taken from the battle heap: 1, or 0 without a heap or memory.
int InitPooledNodePool(ovgl::IMemoryAllocator* heap);
void ReleasePooledNodePool();
PooledNode* AllocPooledNode();
// Nodes in use (tests and the exhaustion log).
int CountUsedPooledNodes();
