#pragma once

#include <cstddef>
#include <cstdint>

namespace host {
class CriticalSection;
}

namespace ovgl {

// Carried by every allocation and kept in its block header.
struct AllocationRecord {
    uint16_t tag = 0;
    uint16_t reserved = 0;
    uint32_t extra = 0;
};

constexpr uint16_t kTagProgram = 37; // the program's own allocations
constexpr uint16_t kTagEngine = 2;   // the engine's internal objects
inline constexpr AllocationRecord kProgramRecord{kTagProgram, 0, 0};
inline constexpr AllocationRecord kEngineRecord{kTagEngine, 0, 0};

struct HeapBounds;

class IMemoryAllocator {
public:
    virtual ~IMemoryAllocator() = default;
    virtual size_t GetLargestFree() = 0;
    virtual size_t GetUsedByTag(uint16_t tag) = 0;
    virtual size_t GetUsedSize() = 0;
    virtual size_t GetTotalSize() = 0;
    virtual void* Alloc(size_t size, const AllocationRecord* record) = 0;
    virtual void* AllocZeroed(size_t size, const AllocationRecord* record);
    virtual void* AllocAligned(size_t size, size_t alignment, const AllocationRecord* record) = 0;
    virtual void* AllocAlignedZeroed(size_t size, size_t alignment, const AllocationRecord* record);
    virtual void* Realloc(void* pointer, size_t size, const AllocationRecord* record) = 0;
    virtual void* ReallocAligned(void* pointer, size_t size, size_t alignment, const AllocationRecord* record) = 0;
    virtual void Free(void* pointer) = 0;
    virtual int CountUsedBlocks() = 0;
    virtual size_t GetPeakMark() = 0;
    virtual void ResetPeakMark() = 0;
    virtual size_t GetBlockSize(const void* pointer) = 0;
    virtual int IsThreadSafe() = 0;
    virtual AllocationRecord* GetBlockInfo(void* pointer) = 0;
    virtual IMemoryAllocator* GetUnlocked() { return nullptr; }
};

// Precedes every block, free or used. On a 64-bit target two pointers, the size and two list links
// need 32 bytes, so the header is 32 bytes (raised to the heap's alignment when that is larger).
struct MemoryBlockHeader {
    MemoryBlockHeader* previous; // the physically preceding block, null for the first
    int32_t size;                // >= 0 free payload size, < 0 used (minus the payload size)
    uint32_t mark;               // the block's address and heap mixed, in its used, free or joined form
    union {
        struct {
            MemoryBlockHeader* prev;
            MemoryBlockHeader* next;
        } links;                 // a free block: its bin list
        AllocationRecord record; // a used block: its record
    } u;
};
static_assert(sizeof(MemoryBlockHeader) == 32);

// Whether heaps laid over a region from now on take each block from the C heap instead of carving
// it from the region (a QV_SYSTEM_HEAP build starts with it on). The region's size stays the
// heap's budget, so callers meet the same failures; a memory checker then sees every block, its
// overruns and its use after it was freed or its heap detached.
void SetSystemHeapDefault(bool on);
bool IsSystemHeapDefault();
// A block that a heap on the C heap gave back when its region was detached (the C heap must not
// get it again, as a pointer into a detached region is dropped).
bool IsDetachedSystemBlock(const void* pointer);

// Whether a free of a block already free stops the program (after its "memory:" line) or is left.
// Other faults the heaps find (a listed block in use, a header overwritten, a pointer that is no
// block) always stop it: the heap cannot go on. On by default in builds with the heap checks.
void SetStopOnHeapFault(bool on);
bool IsStopOnHeapFault();
// The faults found so far and the last one's "memory:" line ("" before the first).
int CountHeapFaults();
void GetLastHeapFault(char* out, size_t size);
// Whether this build checks every block's mark on take and free.
bool HasHeapChecks();

// An unlocked binned free-list heap over a caller-given region; one owner.
class CMemoryAllocator : public IMemoryAllocator {
public:
    constexpr CMemoryAllocator() = default;

    // alignLog2 below 3 is raised to 3: headers hold pointers.
    void Initialize(void* region, size_t regionSize, int alignLog2, int binShift, int binCount);
    void DetachBlock();

    size_t GetLargestFree() override;
    size_t GetUsedByTag(uint16_t tag) override;
    size_t GetUsedSize() override;
    size_t GetTotalSize() override;
    void* Alloc(size_t size, const AllocationRecord* record) override;
    void* AllocAligned(size_t size, size_t alignment, const AllocationRecord* record) override;
    void* Realloc(void* pointer, size_t size, const AllocationRecord* record) override;
    void* ReallocAligned(void* pointer, size_t size, size_t alignment, const AllocationRecord* record) override;
    void Free(void* pointer) override;
    int CountUsedBlocks() override;
    size_t GetPeakMark() override;
    void ResetPeakMark() override;
    size_t GetBlockSize(const void* pointer) override;
    int IsThreadSafe() override { return 0; }
    AllocationRecord* GetBlockInfo(void* pointer) override;
    IMemoryAllocator* GetUnlocked() override { return this; }

    // Whether the pointer lies in this heap's area (no check that it names a block); on the C heap,
    // whether it is one of its blocks.
    bool OwnsPointer(const void* pointer) const;
    bool IsOnSystemHeap() const { return m_system; }
    bool HasRegion() const { return m_block != nullptr; }
    size_t GetAlignment() const { return m_alignment; }
    size_t GetHeaderSize() const { return m_headerSize; }
    uint8_t* GetHeapStart() const { return m_heapStart; }
    int GetTopBin() const { return m_topBin; }
    int GetBinCount() const { return m_binCount; }
    // Number of blocks in one bin list (for tests and checks).
    int CountBinBlocks(int bin) const;
    // Walks every block and checks that they tile the heap and that their links agree.
    bool CheckHeap() const;

private:
    void Reset();
    HeapBounds Bounds() const;
    void CheckUsed(const MemoryBlockHeader* h, const char* what) const;
    int BinOf(size_t size) const;
    void PushFront(MemoryBlockHeader* block);
    void Unlink(MemoryBlockHeader* block);
    MemoryBlockHeader* NextOf(MemoryBlockHeader* block) const;
    bool FindTopBin();
    struct ProgramLayout;
    struct AnyLayout;
    template <class Layout>
    void* Take(const Layout& layout, MemoryBlockHeader* block, size_t payload, int bin, const AllocationRecord* record);
    template <class Layout> void* AllocIn(const Layout& layout, size_t size, const AllocationRecord* record);
    template <class Layout> void FreeIn(const Layout& layout, void* pointer);
    [[gnu::noinline]] void* AllocSlow(size_t size, const AllocationRecord* record);
    [[gnu::noinline]] void FreeSlow(void* pointer);
    void* SystemAlloc(size_t size, size_t alignment, const AllocationRecord* record);
    void* SystemRealloc(void* pointer, size_t size, size_t alignment, const AllocationRecord* record);
    void SystemFree(void* pointer);
    void SystemFreeAll();

    size_t m_alignment = 0;
    size_t m_regionSize = 0; // as given to Initialize
    size_t m_heapSize = 0;
    size_t m_headerSize = 0;
    void* m_block = nullptr;
    uint8_t* m_heapStart = nullptr;
    uint8_t* m_heapEnd = nullptr;
    MemoryBlockHeader** m_bins = nullptr;
    int m_binShift = 0;
    int m_binCount = 0;
    int m_topBin = 0;
    uint32_t m_markKey = 0; // this heap's part of every header's mark
    size_t m_peakMark = 0;
    size_t m_used = 0;
    bool m_programLayout = false; // the hot paths then use the layout's constants
    bool m_system = false;        // blocks from the C heap (m_programLayout then stays false)
    size_t m_systemCharged = 0;   // the budget the C heap's blocks and their headers take
    int m_systemBlockCount = 0;
    struct SystemBlock;
    SystemBlock* m_systemBlocks = nullptr; // the used blocks, newest first
};

// The same heap behind the allocator lock.
class CSafeMemoryAllocator final : public IMemoryAllocator {
public:
    constexpr CSafeMemoryAllocator() = default;

    void Initialize(void* region, size_t regionSize, int alignLog2, int binShift, int binCount);
    void DetachBlock();

    size_t GetLargestFree() override;
    size_t GetUsedByTag(uint16_t tag) override;
    size_t GetUsedSize() override;
    size_t GetTotalSize() override;
    void* Alloc(size_t size, const AllocationRecord* record) override;
    void* AllocAligned(size_t size, size_t alignment, const AllocationRecord* record) override;
    void* Realloc(void* pointer, size_t size, const AllocationRecord* record) override;
    void* ReallocAligned(void* pointer, size_t size, size_t alignment, const AllocationRecord* record) override;
    void Free(void* pointer) override;
    int CountUsedBlocks() override;
    size_t GetPeakMark() override;
    void ResetPeakMark() override;
    size_t GetBlockSize(const void* pointer) override;
    int IsThreadSafe() override { return 1; }
    AllocationRecord* GetBlockInfo(void* pointer) override;
    IMemoryAllocator* GetUnlocked() override { return &m_heap; }

    bool OwnsPointer(const void* pointer) const;
    // Frees the pointer when it is one of this heap's, in one step under the lock (a heap detached
    // or laid anew between a separate check and the free would take a pointer it never gave).
    bool FreeIfOwned(void* pointer);

private:
    CMemoryAllocator m_heap;
};

// The allocator lock: one for every CSafeMemoryAllocator for the life of the process (recursive).
// The arenas outlive any one system object and worker threads use them before it exists and after
// it is gone, so the lock is not the system's own: while a system came or went two threads would be
// inside one heap under two locks.
host::CriticalSection& GetAllocatorLock();

// The 17 arenas carved from the root allocator at engine start.
constexpr int kMemoryArenaCount = 17;
// Arena 7: the general arena of the game flow, the strategy commands, battles, events, the
// start-up menus and the officer editor.
constexpr int kGeneralArena = 7;
size_t GetMemoryArenaSize(int index);
// The arena object (usable empty before CreateMemoryArenas), null for a bad index.
CSafeMemoryAllocator* GetMemoryArena(int index);
void* GetMemoryArenaBlock(int index);
// Where game pages, dialogs and lists make their views and surfaces: given, when one is given and
// it is not the root heap (the arenas take nearly all of it at start, and a page made there runs
// dry part way); else the general arena once it has its room; before that (checks, tests) the root.
IMemoryAllocator* GetGeneralArenaOrRoot(IMemoryAllocator* given = nullptr);
// Allocates each arena's block from the root allocator (tag 37) and initialises the arena over it
// (alignment 16, bin shift 4, 16 bins); an arena whose block cannot be had stays without a region.
void CreateMemoryArenas();
// Tests: returns the arenas to their empty state and their blocks to the root allocator.
void ResetMemoryArenas();

} // namespace ovgl
