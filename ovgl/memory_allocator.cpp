/*
 * Implements a heap that carves blocks from a region its caller supplies, with an alternative mode
 * in which the same class takes each block from the C heap and uses the region only as a budget.
 * Region blocks lie end to end, each header naming the block before it and holding a size whose
 * sign tells free (zero or more) from used (negative); free blocks are also linked in bins by
 * size. Initialize must run first, after which Alloc and Free try one frequent case and fall back
 * to AllocSlow and FreeSlow, which pick the mode. Blocks in C heap mode are also entered in one
 * table shared by all heaps, which tells who holds an address. CSafeMemoryAllocator forwards to
 * such a heap under a single lock, while CMemoryAllocator itself takes none for its own fields.
 */
#include "ovgl/memory_allocator.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "host/kernel.h"
#include "host/thread.h"

#if defined(__SANITIZE_ADDRESS__)
#define QV_ASAN_MARKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QV_ASAN_MARKS 1
#endif
#endif
#ifdef QV_ASAN_MARKS
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#endif

namespace ovgl {

namespace {

// In an AddressSanitizer build the free payloads and the tail of every block past the size asked
// for are marked unusable, so an overrun inside our own heaps is reported like one in malloc's.
// Headers stay usable: the heap walks them.
void MarkUnusable([[maybe_unused]] const void* p, [[maybe_unused]] size_t n)
{
#ifdef QV_ASAN_MARKS
    ASAN_POISON_MEMORY_REGION(p, n);
#endif
}

void MarkUsable([[maybe_unused]] const void* p, [[maybe_unused]] size_t n)
{
#ifdef QV_ASAN_MARKS
    ASAN_UNPOISON_MEMORY_REGION(p, n);
#endif
}

// It is the largest multiple of 16 that fits int32_t, so rounding a size within it up to 16 cannot
// leave the range.
constexpr size_t kMaxBlock = 0x7FFFFFF0u; // sizes are kept in a signed 32-bit word

// Constant-initialised: usable before anything runs, never deleted.
host::CriticalSection s_allocatorLock;

// The alignment must be a power of two, since the mask depends on it: 13 aligned to 8 is (13 + 7)
// & ~7 = 16.
uintptr_t AlignUp(uintptr_t value, size_t alignment)
{
    return (value + alignment - 1) & ~uintptr_t(alignment - 1);
}

// Stored when the caller passes no record, so that a reused header does not keep what its last use
// left there.
const AllocationRecord kNoRecord{};

// One lock serves every CSafeMemoryAllocator, so calls on different heaps wait for each other too.
// A returned value is computed before the destructor lets the lock go.
class AllocatorLockGuard {
public:
    AllocatorLockGuard() { s_allocatorLock.Enter(); }
    ~AllocatorLockGuard() { s_allocatorLock.Leave(); }
    AllocatorLockGuard(const AllocatorLockGuard&) = delete;
    AllocatorLockGuard& operator=(const AllocatorLockGuard&) = delete;
};

MemoryBlockHeader* HeaderOf(const void* pointer, size_t headerSize)
{
    return reinterpret_cast<MemoryBlockHeader*>(const_cast<uint8_t*>(static_cast<const uint8_t*>(pointer)) -
                                                headerSize);
}

// Read once per heap, in Initialize, and kept there as m_system: a later change affects only heaps
// initialised after it, and blocks already out are freed in the mode they came from.
std::atomic<bool> s_systemHeapDefault
{
#if defined(QV_SYSTEM_HEAP) && QV_SYSTEM_HEAP
    true
#else
    false
#endif
};

// Every block of the heaps on the C heap, by its payload, with the heap that holds it; a block given
// back by a detached heap stays listed as detached until the C heap hands its address out again.
// The table is taken from the C heap (never operator new, which may come back here) and never freed.
class SystemBlockRegistry {
public:
    static SystemBlockRegistry& Get()
    {
        // Built in static storage by placement new and never destroyed, so a free that runs during
        // static destruction still finds the table.
        alignas(SystemBlockRegistry) static unsigned char storage[sizeof(SystemBlockRegistry)];
        static SystemBlockRegistry* registry = new (storage) SystemBlockRegistry();
        return *registry;
    }

    // The address of a private constant serves as an owner no heap can equal. It differs from
    // null, which OwnerOf gives for an address that is not listed.
    static const void* Detached() { return &s_detachedMark; }

    // False when the table cannot grow.
    bool Set(const void* block, const void* owner)
    {
        Locked lock(m_lock);
        // At most half the slots may be filled, so a probe is sure to meet an empty one and end.
        // With 4096 slots the 2048th entry still fits (2048 * 2 = 4096) and the next one makes the
        // table grow. The first call, at capacity 0, always comes through Grow, which Slot relies
        // on for its mask.
        if ((m_filled + 1) * 2 > m_capacity && !Grow()) {
            return false;
        }
        const uintptr_t key = reinterpret_cast<uintptr_t>(block);
        Entry* reuse = nullptr;
        for (size_t i = Slot(key);; i = (i + 1) & (m_capacity - 1)) {
            Entry& e = m_table[i];
            if (e.key == key) {
                e.owner = owner;
                return true;
            }
            // The first tombstone is only remembered here. The search has to run on to an empty
            // slot, because the same key may sit further along, and taking the tombstone at once
            // could list one address twice.
            if (e.key == kTombstone && reuse == nullptr) {
                reuse = &e;
            }
            if (e.key == kEmpty) {
                if (reuse == nullptr) {
                    reuse = &e;
                    // Only a slot that was empty adds to the count; a reused tombstone was counted
                    // already.
                    ++m_filled;
                }
                reuse->key = key;
                reuse->owner = owner;
                return true;
            }
        }
    }

    void Erase(const void* block)
    {
        Locked lock(m_lock);
        if (Entry* e = Find(reinterpret_cast<uintptr_t>(block))) {
            // The slot must not become empty again: Find stops at an empty slot and would then
            // miss keys that were pushed past this one.
            e->key = kTombstone;
            e->owner = nullptr;
        }
    }

    // Gives the heap that holds the block, Detached() for one given back by a detached heap, or
    // null. The address is only a key and its memory is not read, so it may be freed already.
    const void* OwnerOf(const void* block)
    {
        Locked lock(m_lock);
        const Entry* e = Find(reinterpret_cast<uintptr_t>(block));
        return e != nullptr ? e->owner : nullptr;
    }

private:
    struct Entry {
        uintptr_t key;
        const void* owner;
    };
    // These two values can stand for slot states because a payload follows a 32-byte header and so
    // is never at address 0 or 1. Zero as the empty key also means that memory from calloc is a
    // ready table.
    static constexpr uintptr_t kEmpty = 0;
    static constexpr uintptr_t kTombstone = 1;
    static inline const char s_detachedMark = 0;

    class Locked {
    public:
        explicit Locked(host::CriticalSection& lock) : m_lock(lock) { m_lock.Enter(); }
        ~Locked() { m_lock.Leave(); }
        Locked(const Locked&) = delete;
        Locked& operator=(const Locked&) = delete;

    private:
        host::CriticalSection& m_lock;
    };

    SystemBlockRegistry() { m_lock.Initialize(); }

    // The product is shifted before the mask is applied, so the slot comes from its middle bits.
    // The mask works only because the capacity is a power of two, 4096 doubled any number of
    // times; at capacity 0 it would be all ones, which is why callers rule that out first.
    size_t Slot(uintptr_t key) const { return size_t((key >> 4) * 0x9E3779B97F4A7C15ull >> 20) & (m_capacity - 1); }

    Entry* Find(uintptr_t key)
    {
        if (m_capacity == 0 || key <= kTombstone) {
            return nullptr;
        }
        for (size_t i = Slot(key);; i = (i + 1) & (m_capacity - 1)) {
            Entry& e = m_table[i];
            if (e.key == key) {
                return &e;
            }
            if (e.key == kEmpty) {
                return nullptr;
            }
        }
    }

    bool Grow()
    {
        size_t capacity = m_capacity == 0 ? 4096 : m_capacity * 2;
        Entry* table = static_cast<Entry*>(std::calloc(capacity, sizeof(Entry)));
        // The old table is still in place here, so a failed growth loses nothing and Set can
        // simply report it.
        if (table == nullptr) {
            return false;
        }
        Entry* old = m_table;
        const size_t oldCapacity = m_capacity;
        m_table = table;
        m_capacity = capacity;
        m_filled = 0;
        for (size_t i = 0; i < oldCapacity; ++i) {
            // Live and detached entries move over and tombstones are dropped, which is the only
            // way m_filled shrinks. The new table holds no tombstones and no duplicates, so the
            // insertion below looks just for an empty slot.
            if (old[i].key > kTombstone) {
                size_t j = Slot(old[i].key);
                while (m_table[j].key != kEmpty) {
                    j = (j + 1) & (m_capacity - 1);
                }
                m_table[j] = old[i];
                ++m_filled;
            }
        }
        std::free(old);
        return true;
    }

    // Separate from the allocator lock because heaps used without that lock share the table, and
    // IsDetachedSystemBlock reads it without that lock. The order is allocator lock first, then
    // this one; nothing in the registry takes the allocator lock, so the two cannot wait on each
    // other.
    host::CriticalSection m_lock;
    Entry* m_table = nullptr;
    size_t m_capacity = 0;
    size_t m_filled = 0; // live, detached and tombstone entries
};

#if defined(QV_HEAP_CHECKS) && QV_HEAP_CHECKS
constexpr bool kHeapChecks = true;
#else
constexpr bool kHeapChecks = false;
#endif

// Consulted only for a second free of a block. A broken header, a pointer outside the heap or a
// bad free in C heap mode stops the program whatever this says.
std::atomic<bool> s_stopOnFault{kHeapChecks};
std::atomic<int> s_faultCount{0};
char s_lastFault[200];

// The line goes out first, then the stack: the fault is named where it happens, not at the next
// victim of the broken heap.
void TellFault(const char* line, bool stop)
{
    // With stop false this returns and the program goes on, so a caller must leave the heap as it
    // was. The count and the kept line are updated in both cases, before any stop.
    s_faultCount.fetch_add(1, std::memory_order_relaxed);
    std::snprintf(s_lastFault, sizeof s_lastFault, "%s", line);
    host::WriteStandardError(line);
    if (!stop) {
        return;
    }
#ifdef QV_ASAN_MARKS
    __sanitizer_print_stack_trace();
#else
    host::WriteStackTrace();
#endif
    std::abort();
}

// A free the heap cannot place (a block freed twice, another heap's, or never a block) would
// corrupt what the heap keeps: stop here, where the caller is still on the stack.
[[noreturn]] void ReportBadFree(const void* pointer, const char* what)
{
    char line[160];
    std::snprintf(line, sizeof line, "memory: free of %p, %s\n", pointer, what);
    TellFault(line, true);
    // Not reached, as TellFault aborts when told to stop. It is declared to be able to return, so
    // this call is what keeps the noreturn promise.
    std::abort();
}

// Every header carries a mark: its address mixed with its heap's key, in one of three forms. A
// listed block must carry the free form, a block freed the used form; a header swallowed by a
// neighbour's merge keeps the joined form, so a second free after the merge is seen as one.
constexpr uint32_t kFreeFlip = 0x5EE0F4EEu;
// Both flips are non-zero and differ from each other, so the three forms of one header's mark are
// always distinct.
constexpr uint32_t kJoinedFlip = 0x3A1D0000u;

inline uint32_t UsedMark(const MemoryBlockHeader* h, uint32_t key)
{
    // Headers are at least 8-byte aligned, so the three low bits carry nothing. The multiplier is
    // odd and therefore maps different 32-bit values to different ones: two headers of one heap
    // never share a mark, and a header copied to another place in it does not pass.
    return uint32_t(reinterpret_cast<uintptr_t>(h) >> 3) * 0x9E3779B1u ^ key;
}

inline uint32_t FreeMark(const MemoryBlockHeader* h, uint32_t key)
{
    return UsedMark(h, key) ^ kFreeFlip;
}

inline uint32_t JoinedMark(const MemoryBlockHeader* h, uint32_t key)
{
    return UsedMark(h, key) ^ kJoinedFlip;
}

// Without the checks (Release) the marks are neither kept nor read: a new header's word is 0, as
// it always was, and the heap does what it did before, store for store.
inline void SetMark(MemoryBlockHeader* h, [[maybe_unused]] uint32_t mark)
{
    if constexpr (kHeapChecks) {
        h->mark = mark;
    }
}

inline uint32_t NewHeaderMark(const MemoryBlockHeader* h, uint32_t key)
{
    // A new header is always written as free, and Take turns it into a used one. Unlike SetMark
    // this yields a value in both builds, because the header is laid over old payload bytes that
    // would otherwise remain in the word.
    return kHeapChecks ? FreeMark(h, key) : 0;
}

} // namespace

// What the checks need of a heap, taken as a value (see the hot helpers' note below).
struct HeapBounds {
    uintptr_t start;
    size_t span; // heap size
    size_t headerSize;
    uint32_t key;

    // The unsigned subtraction makes one comparison cover both ends. With start 0x1000 and span
    // 0x100, 0x0FF0 wraps to a huge number and 0x1100 gives 0x100, and neither is below the span.
    // It judges the address alone, not whether a header begins there.
    bool Holds(const void* h) const { return reinterpret_cast<uintptr_t>(h) - start < span; }
};

namespace {

[[noreturn, gnu::cold, gnu::noinline]] void ReportBrokenBlock(const char* what, const MemoryBlockHeader* h,
                                                              const HeapBounds& b)
{
    char line[200];
    // The header's fields are read only when it lies inside the heap; one outside may not be
    // readable memory, so just its address is told. The address printed in the first form is the
    // payload's, the one callers hold.
    if (b.Holds(h)) {
        std::snprintf(line, sizeof line, "memory: %s: block %p, tag %u, size %d, mark %08x, heap %p\n", what,
                      static_cast<const void*>(reinterpret_cast<const uint8_t*>(h) + b.headerSize),
                      unsigned(h->u.record.tag), int(h->size), unsigned(h->mark), reinterpret_cast<void*>(b.start));
    } else {
        std::snprintf(line, sizeof line, "memory: %s: block header %p outside the heap %p-%p\n", what,
                      static_cast<const void*>(h), reinterpret_cast<void*>(b.start),
                      reinterpret_cast<void*>(b.start + b.span));
    }
    TellFault(line, true);
    std::abort();
}

// A block met in a bin list: inside the heap, marked free, its size within the heap.
inline void CheckListed(const MemoryBlockHeader* h, const HeapBounds& b)
{
    if constexpr (kHeapChecks) {
        // The range test comes first so that the mark is not read through a wild link. The size
        // limit is what is left after this header: with a span of 1024, a header at 960 and
        // 32-byte headers, at most 1024 - 960 - 32 = 32.
        const uintptr_t at = reinterpret_cast<uintptr_t>(h) - b.start;
        if (at >= b.span || h->mark != FreeMark(h, b.key) || h->size < 0 ||
            size_t(h->size) > b.span - at - b.headerSize) {
            ReportBrokenBlock("a listed block is not a free block", h, b);
        }
    }
}

inline void CheckListedOrNull(const MemoryBlockHeader* h, const HeapBounds& b)
{
    if (h != nullptr) {
        CheckListed(h, b);
    }
}

[[gnu::cold, gnu::noinline]] bool FreeOfNoUsedBlock(const MemoryBlockHeader* h, const void* pointer,
                                                    const HeapBounds& b)
{
    // The whole function either returns true, telling the caller to leave the block alone, or does
    // not return at all. This test has to precede the mark comparisons, which read the header.
    if (kHeapChecks && !b.Holds(h)) {
        ReportBrokenBlock("a free of a pointer outside the heap", h, b);
    }
    // Without the checks only a header that says free comes here.
    if (!kHeapChecks || h->mark == FreeMark(h, b.key) || h->mark == JoinedMark(h, b.key)) {
        const bool stop = s_stopOnFault.load(std::memory_order_relaxed);
        char line[160];
        std::snprintf(line, sizeof line, "memory: free of %p, a block already free%s%s\n", pointer,
                      kHeapChecks && h->mark == JoinedMark(h, b.key) ? " (joined to a free neighbour)" : "",
                      stop ? "" : ", ignored");
        TellFault(line, stop);
        return true;
    }
    ReportBrokenBlock("a free of what is no used block (its header overwritten, or another heap's)", h, b);
}

[[noreturn, gnu::cold, gnu::noinline]] void ReportBrokenNeighbour(const MemoryBlockHeader* h, bool after,
                                                                  const HeapBounds& b)
{
    ReportBrokenBlock(after ? "the header after the block freed is overwritten (an overrun of it?)"
                            : "the block freed names a previous block that does not end at it",
                      h, b);
}

// A block being freed: the used form of its mark (a second free is told and left), a previous block
// that ends at it, and after it a header that names it as its previous: the canary of its tail.
inline bool IsFreeAgain(const MemoryBlockHeader* h, const void* pointer, const HeapBounds& b)
{
    if constexpr (kHeapChecks) {
        // The order matters: bounds, then mark, then sign, so nothing is read from a header
        // outside the heap.
        if (!b.Holds(h) || h->mark != UsedMark(h, b.key) || h->size >= 0) {
            return FreeOfNoUsedBlock(h, pointer, b);
        }
        const MemoryBlockHeader* prev = h->previous;
        if (prev != nullptr) {
            // A neighbour may be free or used, so its size counts without the sign. It must end
            // exactly where this header starts; a null previous is accepted only for the first
            // header of the heap.
            const int32_t ps = prev->size < 0 ? -prev->size : prev->size;
            if (!b.Holds(prev) || reinterpret_cast<const uint8_t*>(prev) + b.headerSize + size_t(ps) !=
                                      reinterpret_cast<const uint8_t*>(h)) {
                ReportBrokenNeighbour(h, false, b);
            }
        } else if (reinterpret_cast<uintptr_t>(h) != b.start) {
            ReportBrokenNeighbour(h, false, b);
        }
        // The size is negative while the block is used, so it is negated to step over the payload.
        // A header at 0x1000 with size -64 has its payload at 0x1020 and the next header at
        // 0x1060. The last block ends at the heap's end and has no header to look at.
        const uint8_t* following = static_cast<const uint8_t*>(pointer) + size_t(-h->size);
        if (following < reinterpret_cast<const uint8_t*>(b.start + b.span) &&
            reinterpret_cast<const MemoryBlockHeader*>(following)->previous != h) {
            ReportBrokenNeighbour(h, true, b);
        }
        return false;
    } else {
        // The sign of the size is all there is to go by here: a used block gives false at once,
        // and a free one is told as a second free.
        return h->size >= 0 && FreeOfNoUsedBlock(h, pointer, b);
    }
}

} // namespace

host::CriticalSection& GetAllocatorLock()
{
    return s_allocatorLock;
}

void SetStopOnHeapFault(bool on)
{
    s_stopOnFault.store(on, std::memory_order_relaxed);
}

bool IsStopOnHeapFault()
{
    return s_stopOnFault.load(std::memory_order_relaxed);
}

int CountHeapFaults()
{
    return s_faultCount.load(std::memory_order_relaxed);
}

void GetLastHeapFault(char* out, size_t size)
{
    // A buffer of size 0 is left untouched, otherwise the text is cut to fit and terminated.
    // Before the first fault it is empty.
    if (size != 0) {
        std::snprintf(out, size, "%s", s_faultCount.load(std::memory_order_relaxed) != 0 ? s_lastFault : "");
    }
}

bool HasHeapChecks()
{
    return kHeapChecks;
}

void SetSystemHeapDefault(bool on)
{
    s_systemHeapDefault.store(on, std::memory_order_relaxed);
}

bool IsSystemHeapDefault()
{
    return s_systemHeapDefault.load(std::memory_order_relaxed);
}

bool IsDetachedSystemBlock(const void* pointer)
{
    // SystemFreeAll alone lists blocks as detached, so true means the memory has already gone back
    // to the C heap and must not be freed again. A block held by a live heap gives false.
    return pointer != nullptr && SystemBlockRegistry::Get().OwnerOf(pointer) == SystemBlockRegistry::Detached();
}

void* IMemoryAllocator::AllocZeroed(size_t size, const AllocationRecord* record)
{
    void* p = Alloc(size, record);
    if (p != nullptr) {
        // Clears the size asked for, not the block's rounded payload: the tail past size stays
        // marked unusable in a sanitizer build, and writing there would be reported.
        std::memset(p, 0, size);
    }
    return p;
}

void* IMemoryAllocator::AllocAlignedZeroed(size_t size, size_t alignment, const AllocationRecord* record)
{
    void* p = AllocAligned(size, alignment, record);
    if (p != nullptr) {
        std::memset(p, 0, size);
    }
    return p;
}

// A block on the C heap: this header, then the payload.
struct CMemoryAllocator::SystemBlock {
    SystemBlock* previous; // the heap's list of used blocks
    SystemBlock* next;
    // The rounded size, not the one asked for; it is what the budget and m_used were charged and
    // what SystemFree takes off again.
    uint32_t payload;
    // At least 32, the size of this header, and larger for a stricter alignment. With alignment 64
    // it is 64, so the header sits 32 bytes into the C heap's block, and the free has to go back
    // the full 64.
    uint32_t offset; // from the start of the C heap's block to the payload
    AllocationRecord record;

    static SystemBlock* Of(const void* pointer)
    {
        return reinterpret_cast<SystemBlock*>(const_cast<uint8_t*>(static_cast<const uint8_t*>(pointer))) - 1;
    }
    void* Payload() { return this + 1; }
};

// The heap's shape as the hot paths see it: the program's own heaps (alignment 16, 32-byte headers,
// 16 bins of 16 bytes) with constants, any other with its fields.
struct CMemoryAllocator::ProgramLayout {
    // The names match AnyLayout's fields, so one template body serves both, and here the compiler
    // can fold every mask and shift. Initialize compares a heap with all four values before
    // m_programLayout lets it use them.
    static constexpr size_t alignment = 16;
    static constexpr size_t headerSize = 32;
    static constexpr size_t binCount = 16;
    static constexpr int binShift = 4;
};

struct CMemoryAllocator::AnyLayout {
    // Filled by position wherever it is built, so the order of these fields must stay as it is.
    size_t alignment;
    size_t headerSize;
    size_t binCount;
    int binShift;
};

void CMemoryAllocator::Initialize(void* region, size_t regionSize, int alignLog2, int binShift, int binCount)
{
    DetachBlock(); // a heap laid anew over its old region gives it back whole first
    m_heapSize = 0;
    m_heapStart = m_heapEnd = nullptr;
    m_bins = nullptr;
    m_used = m_peakMark = 0;
    m_topBin = 0;
    // The bin shift follows the asked alignment, before it is raised for the headers' pointers.
    m_binShift = binShift > alignLog2 ? binShift : alignLog2;
    // For example alignLog2 2 with binShift 0 gives a shift of 2, although the alignment itself is
    // then raised to 8 bytes.
    m_binShift = m_binShift < 0 ? 0 : m_binShift > 31 ? 31 : m_binShift;
    if (alignLog2 < 3) {
        alignLog2 = 3;
    }
    if (binCount < 1) {
        binCount = 1;
    }
    m_alignment = size_t(1) << alignLog2;
    // Header sizes are multiples of the alignment and the first header is aligned, so every
    // payload that follows a header is aligned without further work. An alignment of 64 therefore
    // costs a 64-byte header per block.
    m_headerSize = AlignUp(sizeof(MemoryBlockHeader), m_alignment);
    m_binCount = binCount;
    m_system = IsSystemHeapDefault();
    // A heap in C heap mode is kept out here, which is why the short paths of Alloc and Free need
    // not test m_system.
    m_programLayout = !m_system && m_alignment == ProgramLayout::alignment &&
                      m_headerSize == ProgramLayout::headerSize && size_t(m_binCount) == ProgramLayout::binCount &&
                      m_binShift == ProgramLayout::binShift;
    // DetachBlock has left m_block null, and each public operation takes that as a heap with
    // nothing in it: allocations give null, sizes are 0 and a free is ignored.
    if (region == nullptr) {
        return;
    }
    // The bin table and the headers are about to be written into the region, and it may still
    // carry marks from an enclosing use.
    MarkUsable(region, regionSize);
    uintptr_t begin = reinterpret_cast<uintptr_t>(region);
    uintptr_t end = begin + regionSize;
    uintptr_t bins = AlignUp(begin, alignof(MemoryBlockHeader*));
    // The bin table takes the front of the region and the blocks follow it. With 8-byte pointers,
    // a region at 0x10008 and 16 bins, the table ends at 0x10088 and the first header is at
    // 0x10090 for 16-byte alignment.
    uintptr_t heapStart = AlignUp(bins + sizeof(MemoryBlockHeader*) * size_t(binCount), m_alignment);
    // A region that cannot hold the bin table and one header gives a heap without room: every
    // allocation fails.
    if (heapStart + m_headerSize > end || end - heapStart - m_headerSize > kMaxBlock) {
        // Too small a region returns with m_block still null. Too large a one is cut so that its
        // single free block fits the signed size; m_regionSize keeps the full length, so
        // DetachBlock unmarks all of it.
        if (heapStart + m_headerSize > end) {
            return;
        }
        end = heapStart + m_headerSize + kMaxBlock;
    }
    m_block = region;
    m_regionSize = regionSize;
    m_bins = reinterpret_cast<MemoryBlockHeader**>(bins);
    m_heapStart = reinterpret_cast<uint8_t*>(heapStart);
    m_heapSize = (end - heapStart) & ~uintptr_t(m_alignment - 1);
    m_heapEnd = m_heapStart + m_heapSize;
    // Derived from the heap's address, so heaps in different places normally expect different
    // marks and a block of one does not pass for a block of another.
    m_markKey = uint32_t(heapStart >> 4) * 0x85EBCA6Bu ^ 0xC2B2AE35u;
    // Only m_heapSize matters from here on, as the budget SystemAlloc checks. The bin table is not
    // filled in, so code that walks bins or headers has to test m_system first.
    if (m_system) {
        // Nothing may touch the region while the blocks live on the C heap.
        m_systemCharged = 0;
        MarkUnusable(m_block, m_regionSize);
        return;
    }
    Reset();
}

void CMemoryAllocator::DetachBlock()
{
    // The blocks go first, while their headers are still listed. A region heap needs no such step:
    // its blocks vanish with the region, so payload pointers still held by callers must not be
    // used as heap blocks afterwards.
    if (m_system) {
        SystemFreeAll();
    }
    if (m_block != nullptr) {
        MarkUsable(m_block, m_regionSize); // the owner may use or free it as plain memory
    }
    m_block = nullptr;
    m_regionSize = 0;
}

void CMemoryAllocator::Reset()
{
    // Lays the heap out as one free block whatever was allocated before, so earlier payload
    // pointers become meaningless. With a heap of 1024 bytes and 32-byte headers the block's size
    // is 992, which goes to the last of 16 bins. Initialize guarantees room for the header; a
    // payload of 0 is possible and is a valid free block.
    m_used = m_peakMark = 0;
    MemoryBlockHeader* first = reinterpret_cast<MemoryBlockHeader*>(m_heapStart);
    first->previous = nullptr;
    first->size = int32_t(m_heapSize - m_headerSize);
    first->mark = NewHeaderMark(first, m_markKey);
    for (int i = 0; i < m_binCount; ++i) {
        m_bins[i] = nullptr;
    }
    PushFront(first);
    m_topBin = BinOf(size_t(first->size));
    MarkUnusable(m_heapStart + m_headerSize, size_t(first->size));
}

namespace {

// The heap's hot helpers take the parameters as values: a store to a block's size could otherwise
// be the heap's own fields for the compiler, which would then reload them after every store.
inline int BinFor(size_t size, int shift, size_t count)
{
    // With shift 4 and 16 bins, sizes 0 to 31 go to bin 0, 32 to 47 to bin 1, and 256 and up to
    // bin 15. The result never falls as the size grows, and the searches depend on that: no block
    // in a lower bin is larger than one in a higher bin.
    size_t k = size >> shift;
    k = k < 1 ? 1 : k;
    k = k > count ? count : k;
    return int(k) - 1;
}

inline void LinkFront(MemoryBlockHeader** bins, int bin, MemoryBlockHeader* block, const HeapBounds& b)
{
    // The newest block becomes the head and is the first tried by the next search. The block's
    // size must be set beforehand, as the bin is worked out from it.
    MemoryBlockHeader* head = bins[bin];
    CheckListedOrNull(head, b);
    block->u.links.prev = nullptr;
    block->u.links.next = head;
    if (head != nullptr) {
        head->u.links.prev = block;
    }
    bins[bin] = block;
}

// bin: the one the block is listed in.
inline void UnlinkFrom(MemoryBlockHeader** bins, int bin, MemoryBlockHeader* block, const HeapBounds& b)
{
    // A block without a predecessor is taken to be the head of the given bin. Passing another bin
    // would overwrite that bin's head and lose its list.
    MemoryBlockHeader* prev = block->u.links.prev;
    MemoryBlockHeader* next = block->u.links.next;
    CheckListedOrNull(prev, b);
    CheckListedOrNull(next, b);
    if (prev != nullptr) {
        prev->u.links.next = next;
    } else {
        bins[bin] = next;
    }
    if (next != nullptr) {
        next->u.links.prev = prev;
    }
}

// Unlink(old) then LinkFront(block) in one: when both are of one bin and old is its head, block
// simply takes old's place, as the two steps would leave it.
inline void Relink(MemoryBlockHeader** bins, int oldBin, MemoryBlockHeader* old, int bin, MemoryBlockHeader* block,
                   const HeapBounds& b)
{
    if (oldBin != bin || old->u.links.prev != nullptr) {
        UnlinkFrom(bins, oldBin, old, b);
        LinkFront(bins, bin, block, b);
        return;
    }
    MemoryBlockHeader* next = old->u.links.next;
    CheckListedOrNull(next, b);
    block->u.links.prev = nullptr;
    block->u.links.next = next;
    if (next != nullptr) {
        next->u.links.prev = block;
    }
    bins[bin] = block;
}

} // namespace

int CMemoryAllocator::BinOf(size_t size) const
{
    return BinFor(size, m_binShift, size_t(m_binCount));
}

HeapBounds CMemoryAllocator::Bounds() const
{
    return HeapBounds{reinterpret_cast<uintptr_t>(m_heapStart), m_heapSize, m_headerSize, m_markKey};
}

void CMemoryAllocator::CheckUsed(const MemoryBlockHeader* h, const char* what) const
{
    if constexpr (kHeapChecks) {
        const HeapBounds b = Bounds();
        // A failed test stops the program, so callers can use the negated size right after this
        // call. Without the checks nothing is tested and the pointer must be right.
        if (!b.Holds(h) || h->mark != UsedMark(h, b.key) || h->size >= 0) {
            ReportBrokenBlock(what, h, b);
        }
    }
}

void CMemoryAllocator::PushFront(MemoryBlockHeader* block)
{
    LinkFront(m_bins, BinOf(size_t(block->size)), block, Bounds());
}

void CMemoryAllocator::Unlink(MemoryBlockHeader* block)
{
    // The bin comes from the size the block has now, so unlink a block before changing its size;
    // afterwards the wrong list would be edited.
    UnlinkFrom(m_bins, BinOf(size_t(block->size)), block, Bounds());
}

MemoryBlockHeader* CMemoryAllocator::NextOf(MemoryBlockHeader* block) const
{
    int32_t s = block->size < 0 ? -block->size : block->size;
    uint8_t* next = reinterpret_cast<uint8_t*>(block) + m_headerSize + size_t(s);
    // Null means the block is the last one: there is no header at the heap's end.
    return next < m_heapEnd ? reinterpret_cast<MemoryBlockHeader*>(next) : nullptr;
}

bool CMemoryAllocator::FindTopBin()
{
    // m_topBin is only an upper bound: no bin above it holds a block, but it may itself be empty,
    // since removing a block does not lower it. It comes down here and in AllocIn, and goes up
    // when a block is freed.
    while (m_bins[m_topBin] == nullptr) {
        if (m_topBin == 0) {
            return false;
        }
        --m_topBin;
    }
    return true;
}

// Hands out block (payload size >= payload), splitting off the rest when a whole header and some
// payload fit after it. bin: the list the block is in, -1 when in none.
template <class Layout>
inline void* CMemoryAllocator::Take(const Layout& layout, MemoryBlockHeader* block, size_t payload, int bin,
                                    const AllocationRecord* record)
{
    MemoryBlockHeader** bins = m_bins;
    const size_t headerSize = layout.headerSize;
    const HeapBounds bounds{reinterpret_cast<uintptr_t>(m_heapStart), m_heapSize, headerSize, m_markKey};
    // Splitting 64 bytes off a free block of 992 with 32-byte headers: need is 96, the rest's
    // header goes 96 bytes in, and its payload is 992 - 96 = 896. The parts, 96 and 32 + 896, add
    // up to the old 1024.
    size_t need = headerSize + payload;
    size_t have = size_t(block->size);
    size_t taken = have;
    // When nothing would remain for the rest's payload, the whole block is handed out. A block of
    // 96 asked for 64 is therefore taken as 96, and the extra counts as used.
    if (need >= have) {
        if (bin >= 0) {
            UnlinkFrom(bins, bin, block, bounds);
        }
    } else {
        MemoryBlockHeader* rest = reinterpret_cast<MemoryBlockHeader*>(reinterpret_cast<uint8_t*>(block) + need);
        MarkUsable(rest, headerSize); // a header inside what was free payload
        size_t restSize = have - need;
        rest->previous = block;
        rest->size = int32_t(restSize);
        rest->mark = NewHeaderMark(rest, bounds.key);
        uint8_t* after = reinterpret_cast<uint8_t*>(rest) + headerSize + restSize;
        if (after < m_heapEnd) {
            // The block behind must name the rest as its neighbour; left as it was, a later free
            // there would merge with the wrong block.
            reinterpret_cast<MemoryBlockHeader*>(after)->previous = rest;
        }
        int restBin = BinFor(restSize, layout.binShift, layout.binCount);
        if (bin >= 0) {
            // This reads the block's list links, so it has to come before its record is written
            // below. The rest is smaller than the block it came from, so m_topBin remains a valid
            // bound.
            Relink(bins, bin, block, restBin, rest, bounds);
        } else {
            LinkFront(bins, restBin, rest, bounds);
        }
        taken = payload;
    }
    block->size = -int32_t(taken);
    SetMark(block, UsedMark(block, bounds.key));
    // Counts payloads as handed out, with rounding and any unsplit extra but without headers.
    // FreeIn subtracts the same amount, read back from the block's size.
    size_t used = m_used + taken;
    m_used = used;
    if (used > m_peakMark) {
        m_peakMark = used;
    }
    block->u.record = record != nullptr ? *record : kNoRecord;
    return reinterpret_cast<uint8_t*>(block) + headerSize;
}

template <class Layout>
inline void* CMemoryAllocator::AllocIn(const Layout& layout, size_t size, const AllocationRecord* record)
{
    const size_t alignment = layout.alignment;
    // A size of 0 still gets one alignment unit, so each allocation has a distinct address; 17
    // becomes 32 at alignment 16. AllocSlow has already limited the size, so the sum cannot wrap.
    size_t c = size == 0 ? alignment : (size + alignment - 1) & ~(alignment - 1);
    MemoryBlockHeader** bins = m_bins;
    int top = m_topBin;
    while (bins[top] == nullptr) {
        if (top == 0) {
            m_topBin = 0;
            return nullptr;
        }
        --top;
    }
    m_topBin = top;
    const HeapBounds bounds{reinterpret_cast<uintptr_t>(m_heapStart), m_heapSize, layout.headerSize, m_markKey};
    // First fit within the highest bin that holds anything. No lower bin needs a look: its blocks
    // are all smaller, so if none here is large enough, none there is. If the top bin is 3 (64 to
    // 79 bytes), a request for 96 fails at once.
    for (MemoryBlockHeader* b = bins[top]; b != nullptr; b = b->u.links.next) {
        CheckListed(b, bounds);
        if (size_t(b->size) >= c) {
            void* p = Take(layout, b, c, top, record);
            // Unmarks the size asked for only; the rounded tail keeps the mark it had as free
            // payload.
            MarkUsable(p, size);
            return p;
        }
    }
    return nullptr;
}

// Most allocations carve the front of the head of the last bin (every size from 256 up), whose rest
// stays in that bin and so takes the block's place at the head: that case alone, with few registers,
// before the general search. It gives the same blocks and lists as the search would.
void* CMemoryAllocator::Alloc(size_t size, const AllocationRecord* record)
{
    constexpr int kLastBin = int(ProgramLayout::binCount) - 1;
    constexpr size_t kLastBinFloor = ProgramLayout::binCount << ProgramLayout::binShift;
    // Size 0 wraps to the largest value in size - 1 and so goes to the general path along with
    // sizes that are too large; one comparison covers both.
    if (m_programLayout && m_topBin == kLastBin && m_block != nullptr && size - 1 < kMaxBlock) {
        MemoryBlockHeader* b = m_bins[kLastBin];
        const HeapBounds bounds{reinterpret_cast<uintptr_t>(m_heapStart), m_heapSize, ProgramLayout::headerSize,
                                m_markKey};
        CheckListedOrNull(b, bounds);
        size_t c = (size + ProgramLayout::alignment - 1) & ~(ProgramLayout::alignment - 1);
        size_t need = ProgramLayout::headerSize + c;
        size_t have = b != nullptr ? size_t(b->size) : 0; // a listed block is free
        // The rest must keep at least 256 bytes to belong to the last bin still, so no bin has to
        // be computed for it. For 100 bytes c is 112 and need 144, so the head must have 400 or
        // more. An empty last bin gives have = 0 and fails here too.
        if (have >= need + kLastBinFloor) {
            uint8_t* base = reinterpret_cast<uint8_t*>(b);
            MemoryBlockHeader* rest = reinterpret_cast<MemoryBlockHeader*>(base + need);
            MarkUsable(rest, ProgramLayout::headerSize);
            size_t restSize = have - need;
            rest->previous = b;
            rest->size = int32_t(restSize);
            rest->mark = NewHeaderMark(rest, bounds.key);
            // The end of the old free block, measured with its full size before the split. If a
            // block starts there, its previous link moves to the rest.
            uint8_t* after = base + ProgramLayout::headerSize + have;
            if (after < m_heapEnd) {
                reinterpret_cast<MemoryBlockHeader*>(after)->previous = rest;
            }
            MemoryBlockHeader* next = b->u.links.next;
            CheckListedOrNull(next, bounds);
            rest->u.links.prev = nullptr;
            rest->u.links.next = next;
            if (next != nullptr) {
                next->u.links.prev = rest;
            }
            // The rest replaces the block as head, and its back link was cleared for that. The
            // block leaves the list by this store, before its links give way to the record.
            m_bins[kLastBin] = rest;
            b->size = -int32_t(c);
            SetMark(b, UsedMark(b, bounds.key));
            size_t used = m_used + c;
            m_used = used;
            if (used > m_peakMark) {
                m_peakMark = used;
            }
            b->u.record = record != nullptr ? *record : kNoRecord;
            void* p = base + ProgramLayout::headerSize;
            MarkUsable(p, size);
            return p;
        }
    }
    return AllocSlow(size, record);
}

void* CMemoryAllocator::AllocSlow(size_t size, const AllocationRecord* record)
{
    // The size is limited here, before any path rounds it up.
    if (m_block == nullptr || size > kMaxBlock) {
        return nullptr;
    }
    if (m_system) {
        return SystemAlloc(size, m_alignment, record);
    }
    if (m_programLayout) {
        return AllocIn(ProgramLayout{}, size, record);
    }
    return AllocIn(AnyLayout{m_alignment, m_headerSize, size_t(m_binCount), m_binShift}, size, record);
}

void* CMemoryAllocator::AllocAligned(size_t size, size_t alignment, const AllocationRecord* record)
{
    if (m_block == nullptr) {
        return nullptr;
    }
    // Payloads already have the heap's own alignment, so a weaker demand, 0 included, is an
    // ordinary allocation.
    if (m_alignment >= alignment) {
        return Alloc(size, record);
    }
    if ((alignment & (alignment - 1)) != 0 || size > kMaxBlock || alignment > kMaxBlock) {
        return nullptr;
    }
    if (m_system) {
        return SystemAlloc(size, alignment, record);
    }
    size_t c = size == 0 ? m_alignment : AlignUp(size, m_alignment);
    if (!FindTopBin()) {
        return nullptr;
    }
    for (MemoryBlockHeader* b = m_bins[m_topBin]; b != nullptr; b = b->u.links.next) {
        CheckListed(b, Bounds());
        uintptr_t payload = reinterpret_cast<uintptr_t>(b) + m_headerSize;
        uintptr_t aligned = AlignUp(payload, alignment);
        // The front part must hold a header of its own; with 32-byte headers a 16-byte pad cannot.
        while (aligned != payload && aligned - payload < m_headerSize) {
            aligned += alignment;
        }
        size_t pad = aligned - payload;
        size_t have = size_t(b->size);
        // The pad is compared before it is subtracted, as have - pad would otherwise wrap. The
        // last test also asks for a header's room behind the payload, so a block that fits exactly
        // is passed over.
        if (have < c || pad > have || c + m_headerSize > have - pad) {
            continue;
        }
        if (pad == 0) {
            void* p =
                Take(AnyLayout{m_alignment, m_headerSize, size_t(m_binCount), m_binShift}, b, c, m_topBin, record);
            MarkUsable(p, size);
            return p;
        }
        // The block shrinks to the front part, and this order keeps the lists right: out of the
        // old bin, new size, into the bin for that size. Its payload may become 0.
        Unlink(b);
        b->size = int32_t(pad - m_headerSize);
        PushFront(b);
        MemoryBlockHeader* block = reinterpret_cast<MemoryBlockHeader*>(aligned - m_headerSize);
        MarkUsable(block, m_headerSize);
        block->previous = b;
        block->size = int32_t(have - pad);
        // The second part is first made a complete free block with correct neighbours, since Take
        // expects one. It has never been in a list, hence the bin of -1 passed below.
        block->mark = NewHeaderMark(block, m_markKey);
        if (MemoryBlockHeader* after = NextOf(block)) {
            after->previous = block;
        }
        void* p = Take(AnyLayout{m_alignment, m_headerSize, size_t(m_binCount), m_binShift}, block, c, -1, record);
        MarkUsable(p, size);
        return p;
    }
    return nullptr;
}

void* CMemoryAllocator::Realloc(void* pointer, size_t size, const AllocationRecord* record)
{
    if (m_block == nullptr) {
        return nullptr;
    }
    if (pointer == nullptr) {
        return Alloc(size, record);
    }
    if (m_system) {
        return SystemRealloc(pointer, size, m_alignment, record);
    }
    MemoryBlockHeader* h = HeaderOf(pointer, m_headerSize);
    CheckUsed(h, "a reallocation of what is no used block");
    size_t payload = size_t(-h->size);
    // A block is not shrunk: it keeps its payload and its charge. Cutting 64 bytes to 40 gives
    // back the same pointer, a new record and 24 bytes marked unusable. A size of 0 also stays in
    // place and does not free.
    if (payload >= size) {
        h->u.record = record != nullptr ? *record : kNoRecord;
        MarkUsable(pointer, size);
        MarkUnusable(static_cast<uint8_t*>(pointer) + size, payload - size);
        return pointer;
    }
    void* fresh = Alloc(size, record);
    // The old block is untouched and still the caller's when this fails. Both blocks exist during
    // a move, so the heap needs room for the new one beside the old.
    if (fresh == nullptr) {
        return nullptr;
    }
    MarkUsable(pointer, payload); // the whole old block is copied, then freed
    // Only a growing block gets here, so the old payload always fits in the new one.
    std::memcpy(fresh, pointer, payload);
    Free(pointer);
    return fresh;
}

void* CMemoryAllocator::ReallocAligned(void* pointer, size_t size, size_t alignment, const AllocationRecord* record)
{
    if (m_block == nullptr) {
        return nullptr;
    }
    if (pointer == nullptr) {
        return AllocAligned(size, alignment, record);
    }
    if (m_system) {
        if (alignment == 0 || (alignment & (alignment - 1)) != 0 || alignment > kMaxBlock) {
            return nullptr;
        }
        return SystemRealloc(pointer, size, alignment < m_alignment ? m_alignment : alignment, record);
    }
    MemoryBlockHeader* h = HeaderOf(pointer, m_headerSize);
    CheckUsed(h, "a reallocation of what is no used block");
    size_t payload = size_t(-h->size);
    // Staying in place needs both the room and the alignment, so a block may move even when it
    // shrinks. An alignment of 0 always moves it, through AllocAligned's ordinary path.
    if (alignment != 0 && reinterpret_cast<uintptr_t>(pointer) % alignment == 0 && payload >= size) {
        h->u.record = record != nullptr ? *record : kNoRecord;
        MarkUsable(pointer, size);
        MarkUnusable(static_cast<uint8_t*>(pointer) + size, payload - size);
        return pointer;
    }
    void* fresh = AllocAligned(size, alignment, record);
    if (fresh == nullptr) {
        return nullptr;
    }
    MarkUsable(pointer, payload);
    // Takes the smaller of the two, because a block that moved for its alignment alone may have a
    // payload larger than the new size.
    std::memcpy(fresh, pointer, payload < size ? payload : size);
    Free(pointer);
    return fresh;
}

// Joins the freed block with a free neighbour on either side, so two free blocks never lie next to
// each other. Freeing 64 bytes between free blocks of 48 and 128, with 32-byte headers, gives 64 +
// (48 + 32) + (32 + 128) = 304 bytes, the two headers between them becoming payload.
template <class Layout> inline void CMemoryAllocator::FreeIn(const Layout& layout, void* pointer)
{
    MemoryBlockHeader** bins = m_bins;
    const size_t headerSize = layout.headerSize;
    const int shift = layout.binShift;
    const size_t binCount = layout.binCount;
    uint8_t* const heapEnd = m_heapEnd;
    const HeapBounds bounds{reinterpret_cast<uintptr_t>(m_heapStart), m_heapSize, headerSize, m_markKey};
    MemoryBlockHeader* h = HeaderOf(pointer, headerSize);
    if (IsFreeAgain(h, pointer, bounds)) {
        return;
    }
    size_t payload = size_t(-h->size);
    m_used -= payload;
    // The block after the freed one, or heap end.
    uint8_t* following = static_cast<uint8_t*>(pointer) + payload;
    size_t size = payload;
    MemoryBlockHeader* prev = h->previous;
    if (prev != nullptr && prev->size >= 0) {
        CheckListed(prev, bounds);
        size_t prevSize = size_t(prev->size);
        // The previous block leaves its list while its size is still the old one, which names the
        // bin. From here on it is the block that remains, and the freed header becomes part of its
        // payload.
        UnlinkFrom(bins, BinFor(prevSize, shift, binCount), prev, bounds);
        size += prevSize + headerSize;
        SetMark(h, JoinedMark(h, bounds.key));
        h = prev;
    } else {
        SetMark(h, FreeMark(h, bounds.key));
    }
    MemoryBlockHeader* merged = nullptr; // the free block after, joined to this one
    int mergedBin = 0;
    if (following < heapEnd) {
        MemoryBlockHeader* next = reinterpret_cast<MemoryBlockHeader*>(following);
        if (next->size >= 0) {
            CheckListed(next, bounds);
            size_t nextSize = size_t(next->size);
            merged = next;
            mergedBin = BinFor(nextSize, shift, binCount);
            size += headerSize + nextSize;
            uint8_t* after = following + headerSize + nextSize;
            if (after < heapEnd) {
                // Whatever follows the joined area must name the surviving header, which may be
                // the previous block's rather than the freed one's.
                reinterpret_cast<MemoryBlockHeader*>(after)->previous = h;
            }
        } else {
            // The block behind is in use and stays as it is, but its previous link may still name
            // a header that has just been swallowed.
            next->previous = h;
        }
    }
    h->size = int32_t(size);
    int bin = BinFor(size, shift, binCount);
    if (merged != nullptr) {
        Relink(bins, mergedBin, merged, bin, h, bounds);
        SetMark(merged, JoinedMark(merged, bounds.key));
    } else {
        LinkFront(bins, bin, h, bounds);
    }
    // Only a free can produce a block larger than those listed, so this is where the bound is
    // raised; without it the searches would not look in the higher bin.
    if (bin > m_topBin) {
        m_topBin = bin;
    }
    MarkUnusable(reinterpret_cast<uint8_t*>(h) + headerSize, size);
}

// The mirror of Alloc's first case: a block whose previous neighbour is in use and whose next one
// is the head of the last bin joins that one and takes its place at the head.
void CMemoryAllocator::Free(void* pointer)
{
    constexpr int kLastBin = int(ProgramLayout::binCount) - 1;
    constexpr int32_t kLastBinFloor = int32_t(ProgramLayout::binCount << ProgramLayout::binShift);
    if (m_programLayout && pointer != nullptr && m_block != nullptr) {
        uint8_t* p = static_cast<uint8_t*>(pointer);
        MemoryBlockHeader* h = HeaderOf(pointer, ProgramLayout::headerSize);
        const HeapBounds bounds{reinterpret_cast<uintptr_t>(m_heapStart), m_heapSize, ProgramLayout::headerSize,
                                m_markKey};
        if (IsFreeAgain(h, pointer, bounds)) {
            return;
        }
        size_t payload = size_t(-h->size);
        uint8_t* following = p + payload;
        MemoryBlockHeader* prev = h->previous;
        MemoryBlockHeader* next = reinterpret_cast<MemoryBlockHeader*>(following);
        // A size of 256 or more places the next block in the last bin, and a null back link makes
        // it that bin's head. The heap end is tested before next is read. Freeing 64 bytes in
        // front of a free 512 gives 64 + 32 + 512 = 608, which stays in the last bin.
        if ((prev == nullptr || prev->size < 0) && following < m_heapEnd && next->size >= kLastBinFloor &&
            next->u.links.prev == nullptr) {
            CheckListed(next, bounds);
            size_t nextSize = size_t(next->size);
            uint8_t* after = following + ProgramLayout::headerSize + nextSize;
            if (after < m_heapEnd) {
                reinterpret_cast<MemoryBlockHeader*>(after)->previous = h;
            }
            size_t size = payload + ProgramLayout::headerSize + nextSize;
            // Taken before the freed block assumes the head's place, so the rest of the list stays
            // attached.
            MemoryBlockHeader* second = next->u.links.next;
            CheckListedOrNull(second, bounds);
            SetMark(next, JoinedMark(next, bounds.key));
            SetMark(h, FreeMark(h, bounds.key));
            h->size = int32_t(size);
            h->u.links.prev = nullptr;
            h->u.links.next = second;
            if (second != nullptr) {
                second->u.links.prev = h;
            }
            m_bins[kLastBin] = h;
            m_used -= payload;
            if (kLastBin > m_topBin) {
                m_topBin = kLastBin;
            }
            MarkUnusable(p, size);
            return;
        }
    }
    FreeSlow(pointer);
}

void CMemoryAllocator::FreeSlow(void* pointer)
{
    if (pointer == nullptr || m_block == nullptr) {
        return;
    }
    if (m_system) {
        SystemFree(pointer);
        return;
    }
    if (m_programLayout) {
        FreeIn(ProgramLayout{}, pointer);
    } else {
        FreeIn(AnyLayout{m_alignment, m_headerSize, size_t(m_binCount), m_binShift}, pointer);
    }
}

size_t CMemoryAllocator::GetLargestFree()
{
    if (m_block == nullptr) {
        return 0;
    }
    if (m_system) {
        // What a request could still get from the budget, since each block is charged a header as
        // well. With 1024 in total and 96 charged, 1024 - 96 - 32 = 896. The C heap may still
        // refuse it.
        return m_heapSize >= m_systemCharged + m_headerSize ? m_heapSize - m_systemCharged - m_headerSize : 0;
    }
    for (int bin = m_topBin; bin >= 0; --bin) {
        if (m_bins[bin] == nullptr) {
            continue;
        }
        // The first bin from the top that has blocks holds the largest one, but its list is not
        // sorted, so all of it is walked.
        size_t largest = 0;
        for (MemoryBlockHeader* b = m_bins[bin]; b != nullptr; b = b->u.links.next) {
            if (size_t(b->size) > largest) {
                largest = size_t(b->size);
            }
        }
        return largest;
    }
    return 0;
}

size_t CMemoryAllocator::GetUsedByTag(uint16_t tag)
{
    if (m_block == nullptr) {
        return 0;
    }
    size_t sum = 0;
    if (m_system) {
        for (const SystemBlock* b = m_systemBlocks; b != nullptr; b = b->next) {
            sum += b->record.tag == tag ? b->payload : 0;
        }
        return sum;
    }
    // Walks every block of the heap by address, so the cost grows with their number. The sign is
    // tested first because a free block has list links and no meaningful record.
    for (MemoryBlockHeader* b = reinterpret_cast<MemoryBlockHeader*>(m_heapStart); b != nullptr; b = NextOf(b)) {
        if (b->size < 0 && b->u.record.tag == tag) {
            sum += size_t(-b->size);
        }
    }
    return sum;
}

size_t CMemoryAllocator::GetUsedSize()
{
    return m_block == nullptr ? 0 : m_used;
}

size_t CMemoryAllocator::GetTotalSize()
{
    return m_block == nullptr ? 0 : m_heapSize;
}

int CMemoryAllocator::CountUsedBlocks()
{
    if (m_block == nullptr) {
        // -1 tells a heap without a region from an empty one, which gives 0.
        return -1;
    }
    if (m_system) {
        return m_systemBlockCount;
    }
    int count = 0;
    for (MemoryBlockHeader* b = reinterpret_cast<MemoryBlockHeader*>(m_heapStart); b != nullptr; b = NextOf(b)) {
        if (b->size < 0) {
            ++count;
        }
    }
    return count;
}

size_t CMemoryAllocator::GetPeakMark()
{
    return m_peakMark;
}

void CMemoryAllocator::ResetPeakMark()
{
    // Restarts from what is in use now, since the peak can never be below that.
    m_peakMark = m_used;
}

size_t CMemoryAllocator::GetBlockSize(const void* pointer)
{
    if (pointer == nullptr || m_block == nullptr) {
        return 0;
    }
    if (m_system) {
        // The rounded payload, which may exceed the size asked for. The pointer is not checked in
        // either mode: it must be the start of a live block of this heap.
        return SystemBlock::Of(pointer)->payload;
    }
    return size_t(-HeaderOf(pointer, m_headerSize)->size);
}

AllocationRecord* CMemoryAllocator::GetBlockInfo(void* pointer)
{
    if (pointer == nullptr || m_block == nullptr) {
        return nullptr;
    }
    if (m_system) {
        return &SystemBlock::Of(pointer)->record;
    }
    // Points into the block's own header, so a change made through it is what GetUsedByTag sees.
    // It is valid only until the block is freed or moved.
    return &HeaderOf(pointer, m_headerSize)->u.record;
}

bool CMemoryAllocator::OwnsPointer(const void* pointer) const
{
    if (m_system) {
        // Here only the exact start of a live block counts as owned. In a region heap, below, any
        // address between its ends does, even one inside a block, a header or free space.
        return m_block != nullptr && pointer != nullptr && SystemBlockRegistry::Get().OwnerOf(pointer) == this;
    }
    const uint8_t* p = static_cast<const uint8_t*>(pointer);
    return m_block != nullptr && p >= m_heapStart && p < m_heapEnd;
}

int CMemoryAllocator::CountBinBlocks(int bin) const
{
    if (m_block == nullptr || m_system || bin < 0 || bin >= m_binCount) {
        return 0;
    }
    int n = 0;
    for (MemoryBlockHeader* b = m_bins[bin]; b != nullptr; b = b->u.links.next) {
        ++n;
    }
    return n;
}

bool CMemoryAllocator::CheckHeap() const
{
    if (m_block == nullptr) {
        return true;
    }
    if (m_system) {
        size_t used = 0;
        size_t charged = 0;
        int count = 0;
        const SystemBlock* back = nullptr;
        for (const SystemBlock* b = m_systemBlocks; b != nullptr; b = b->next) {
            // The payload starts right behind the 32-byte header, so b + 1 is the address the
            // table lists.
            if (b->previous != back || SystemBlockRegistry::Get().OwnerOf(b + 1) != this) {
                return false;
            }
            used += b->payload;
            charged += m_headerSize + b->payload;
            ++count;
            back = b;
        }
        return used == m_used && charged == m_systemCharged && count == m_systemBlockCount;
    }
    size_t used = 0;
    int freeBlocks = 0;
    MemoryBlockHeader* prev = nullptr;
    uint8_t* p = m_heapStart;
    bool prevFree = false;
    // The first pass goes by address and tests what lies side by side: previous links, marks,
    // merging and the sum of used payloads.
    while (p < m_heapEnd) {
        MemoryBlockHeader* b = reinterpret_cast<MemoryBlockHeader*>(p);
        if (b->previous != prev) {
            return false;
        }
        bool isFree = b->size >= 0;
        if (kHeapChecks && b->mark != (isFree ? FreeMark(b, m_markKey) : UsedMark(b, m_markKey))) {
            return false;
        }
        if (isFree && prevFree) {
            return false; // two free neighbours should have merged
        }
        if (isFree) {
            ++freeBlocks;
        } else {
            used += size_t(-b->size);
        }
        prevFree = isFree;
        prev = b;
        p += m_headerSize + size_t(isFree ? b->size : -b->size);
    }
    // The sizes must lead exactly to the heap's end; overshooting it means one of them is wrong.
    if (p != m_heapEnd || used != m_used) {
        return false;
    }
    // The second pass goes through the bins. Each listed block must be free, in the bin for its
    // size, linked back correctly and not above m_topBin.
    int listed = 0;
    for (int bin = 0; bin < m_binCount; ++bin) {
        MemoryBlockHeader* back = nullptr;
        for (MemoryBlockHeader* b = m_bins[bin]; b != nullptr; b = b->u.links.next) {
            if (b->size < 0 || BinOf(size_t(b->size)) != bin || b->u.links.prev != back) {
                return false;
            }
            if (bin > m_topBin) {
                return false;
            }
            back = b;
            ++listed;
        }
    }
    // Equal counts show that no free block is missing from the lists.
    return listed == freeBlocks;
}

void* CMemoryAllocator::SystemAlloc(size_t size, size_t alignment, const AllocationRecord* record)
{
    static_assert(sizeof(SystemBlock) == 32);
    if (size > kMaxBlock) {
        return nullptr;
    }
    const size_t c = size == 0 ? m_alignment : AlignUp(size, m_alignment);
    // The charge uses the region's header size rather than this mode's own, so the budget is spent
    // at the rate of a region heap without fragmentation.
    if (c > kMaxBlock || m_systemCharged + m_headerSize + c > m_heapSize) {
        return nullptr;
    }
    // The payload follows the header at the block's alignment.
    const size_t offset = alignment > sizeof(SystemBlock) ? alignment : sizeof(SystemBlock);
    // aligned_alloc is given a size that is a multiple of the alignment. For 100 bytes at 64, with
    // a heap alignment of 16, c is 112, offset 64 and the block 192 bytes; malloc is used when its
    // own alignment is enough.
    void* raw = alignment > alignof(std::max_align_t) ? std::aligned_alloc(alignment, AlignUp(offset + c, alignment))
                                                      : std::malloc(offset + c);
    if (raw == nullptr) {
        return nullptr;
    }
    uint8_t* payload = static_cast<uint8_t*>(raw) + offset;
    // Listed before the heap's own fields change, so a table that cannot grow leaves only the raw
    // block to give back.
    if (!SystemBlockRegistry::Get().Set(payload, this)) {
        std::free(raw);
        return nullptr;
    }
    SystemBlock* b = SystemBlock::Of(payload);
    b->previous = nullptr;
    b->next = m_systemBlocks;
    if (m_systemBlocks != nullptr) {
        m_systemBlocks->previous = b;
    }
    m_systemBlocks = b;
    b->payload = uint32_t(c);
    b->offset = uint32_t(offset);
    b->record = record != nullptr ? *record : kNoRecord;
    MarkUnusable(raw, offset - sizeof(SystemBlock)); // an aligned block's front pad
    // The count, the charge and m_used move together here and in SystemFree; CheckHeap recomputes
    // all three from the list.
    ++m_systemBlockCount;
    m_systemCharged += m_headerSize + c;
    m_used += c;
    if (m_used > m_peakMark) {
        m_peakMark = m_used;
    }
    MarkUsable(payload, size);
    MarkUnusable(payload + size, c - size);
    return payload;
}

void* CMemoryAllocator::SystemRealloc(void* pointer, size_t size, size_t alignment, const AllocationRecord* record)
{
    if (SystemBlockRegistry::Get().OwnerOf(pointer) != this) {
        ReportBadFree(pointer, "a reallocation of a block this heap does not hold");
    }
    SystemBlock* b = SystemBlock::Of(pointer);
    const size_t payload = b->payload;
    // The alignment must not be 0 here; both callers see to that, Realloc by passing the heap's
    // own and ReallocAligned by refusing 0.
    if (payload >= size && reinterpret_cast<uintptr_t>(pointer) % alignment == 0) {
        b->record = record != nullptr ? *record : kNoRecord;
        MarkUsable(pointer, size);
        MarkUnusable(static_cast<uint8_t*>(pointer) + size, payload - size);
        return pointer;
    }
    // Old and new blocks are both charged until the free below, so a move can fail for lack of
    // budget although the new size alone would fit. The old block then stays valid.
    void* fresh = SystemAlloc(size, alignment, record);
    if (fresh == nullptr) {
        return nullptr;
    }
    MarkUsable(pointer, payload); // as the region's heap: the whole old payload is copied
    std::memcpy(fresh, pointer, payload < size ? payload : size);
    SystemFree(pointer);
    return fresh;
}

void CMemoryAllocator::SystemFree(void* pointer)
{
    if (SystemBlockRegistry::Get().OwnerOf(pointer) != this) {
        // A block freed before: reading its header lets the memory checker name both frees.
        [[maybe_unused]] volatile uint8_t touch = *static_cast<volatile uint8_t*>(pointer);
        ReportBadFree(pointer, "a block this heap does not hold");
    }
    // The entry goes before the memory does. Once freed, the address may be given to another
    // thread and listed for its heap, and a later erase would remove that new entry.
    SystemBlockRegistry::Get().Erase(pointer);
    SystemBlock* b = SystemBlock::Of(pointer);
    if (b->previous != nullptr) {
        b->previous->next = b->next;
    } else {
        m_systemBlocks = b->next;
    }
    if (b->next != nullptr) {
        b->next->previous = b->previous;
    }
    --m_systemBlockCount;
    m_systemCharged -= m_headerSize + b->payload;
    m_used -= b->payload;
    // The C heap knows its block by its start, which lies offset bytes before the payload. The
    // header is inside that block, so it is read for the last time here.
    std::free(static_cast<uint8_t*>(pointer) - b->offset);
}

// A detached heap's blocks go back to the C heap, each marked as detached for the global delete.
void CMemoryAllocator::SystemFreeAll()
{
    SystemBlockRegistry& registry = SystemBlockRegistry::Get();
    for (SystemBlock* b = m_systemBlocks; b != nullptr;) {
        // Read first, because the header that holds the link is freed along with the block.
        SystemBlock* next = b->next;
        void* payload = b->Payload();
        // Marked before the free for the same reason as in SystemFree: an address handed out again
        // at once must keep its new owner. The entry is replaced and not erased, so
        // IsDetachedSystemBlock can still recognise the pointer.
        registry.Set(payload, SystemBlockRegistry::Detached());
        std::free(static_cast<uint8_t*>(payload) - b->offset);
        b = next;
    }
    m_systemBlocks = nullptr;
    m_systemBlockCount = 0;
    m_systemCharged = 0;
    m_used = 0;
}

void CSafeMemoryAllocator::Initialize(void* region, size_t regionSize, int alignLog2, int binShift, int binCount)
{
    // The lock is taken in this class alone; the inner heap has none, so it must not be reached by
    // another way while threads share it.
    AllocatorLockGuard lock;
    m_heap.Initialize(region, regionSize, alignLog2, binShift, binCount);
}

void CSafeMemoryAllocator::DetachBlock()
{
    AllocatorLockGuard lock;
    m_heap.DetachBlock();
}

size_t CSafeMemoryAllocator::GetLargestFree()
{
    AllocatorLockGuard lock;
    return m_heap.GetLargestFree();
}

size_t CSafeMemoryAllocator::GetUsedByTag(uint16_t tag)
{
    AllocatorLockGuard lock;
    return m_heap.GetUsedByTag(tag);
}

size_t CSafeMemoryAllocator::GetUsedSize()
{
    AllocatorLockGuard lock;
    return m_heap.GetUsedSize();
}

size_t CSafeMemoryAllocator::GetTotalSize()
{
    AllocatorLockGuard lock;
    return m_heap.GetTotalSize();
}

// The heap's hot path inline under the lock: the lock is held for as short as it can be.
[[gnu::flatten]] void* CSafeMemoryAllocator::Alloc(size_t size, const AllocationRecord* record)
{
    AllocatorLockGuard lock;
    return m_heap.Alloc(size, record);
}

void* CSafeMemoryAllocator::AllocAligned(size_t size, size_t alignment, const AllocationRecord* record)
{
    AllocatorLockGuard lock;
    return m_heap.AllocAligned(size, alignment, record);
}

void* CSafeMemoryAllocator::Realloc(void* pointer, size_t size, const AllocationRecord* record)
{
    AllocatorLockGuard lock;
    return m_heap.Realloc(pointer, size, record);
}

void* CSafeMemoryAllocator::ReallocAligned(void* pointer, size_t size, size_t alignment, const AllocationRecord* record)
{
    AllocatorLockGuard lock;
    return m_heap.ReallocAligned(pointer, size, alignment, record);
}

[[gnu::flatten]] void CSafeMemoryAllocator::Free(void* pointer)
{
    AllocatorLockGuard lock;
    m_heap.Free(pointer);
}

bool CSafeMemoryAllocator::OwnsPointer(const void* pointer) const
{
    AllocatorLockGuard lock;
    return m_heap.OwnsPointer(pointer);
}

[[gnu::flatten]] bool CSafeMemoryAllocator::FreeIfOwned(void* pointer)
{
    AllocatorLockGuard lock;
    // The test and the free happen under one hold of the lock, so the heap cannot be detached or
    // laid anew between them. On false nothing was touched and the pointer is still the caller's
    // to pass on; null is not owned.
    if (!m_heap.OwnsPointer(pointer)) {
        return false;
    }
    m_heap.Free(pointer);
    return true;
}

int CSafeMemoryAllocator::CountUsedBlocks()
{
    AllocatorLockGuard lock;
    return m_heap.CountUsedBlocks();
}

size_t CSafeMemoryAllocator::GetPeakMark()
{
    AllocatorLockGuard lock;
    return m_heap.GetPeakMark();
}

void CSafeMemoryAllocator::ResetPeakMark()
{
    AllocatorLockGuard lock;
    m_heap.ResetPeakMark();
}

size_t CSafeMemoryAllocator::GetBlockSize(const void* pointer)
{
    AllocatorLockGuard lock;
    return m_heap.GetBlockSize(pointer);
}

AllocationRecord* CSafeMemoryAllocator::GetBlockInfo(void* pointer)
{
    AllocatorLockGuard lock;
    // The lock covers finding the record, not using it: the pointer outlives this call, so the
    // caller must make sure the block is not freed meanwhile.
    return m_heap.GetBlockInfo(pointer);
}

} // namespace ovgl
