#include "ovgl/memory_allocator.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ovgl/tests/scoped_system_heap.h"

using ovgl::AllocationRecord;
using ovgl::CMemoryAllocator;

namespace {

constexpr size_t kHeader = 32;
constexpr size_t kBins = 16;

// A 16-aligned region of the requested size, freed with the fixture.
class Region {
public:
    explicit Region(size_t size) : m_size(size), m_memory(static_cast<uint8_t*>(std::aligned_alloc(64, Round(size)))) {}
    ~Region() { std::free(m_memory); }
    uint8_t* data() { return m_memory; }
    size_t size() const { return m_size; }

private:
    static size_t Round(size_t n) { return (n + 63) / 64 * 64; }
    size_t m_size;
    uint8_t* m_memory;
};

const AllocationRecord kTag37{37, 0, 0};
const AllocationRecord kTag2{2, 0, 0};

// A heap whose one free block has exactly `payload` bytes.
size_t RegionForPayload(size_t payload)
{
    return kBins * sizeof(void*) + kHeader + payload;
}

// The region's own layout, whatever the build's default.
class MemoryAllocatorTest : public ::testing::Test {
    ScopedSystemHeap m_binned{false};
};

class SystemHeapTest : public ::testing::Test {
    ScopedSystemHeap m_system{true};
};

} // namespace

TEST_F(MemoryAllocatorTest, FreshHeapIsOneFreeBlockAfterTheBinTable)
{
    for (size_t r : {size_t(4096), size_t(4100), size_t(1 << 20)}) {
        Region region(r);
        CMemoryAllocator heap;
        heap.Initialize(region.data(), r, 4, 4, 16);
        EXPECT_EQ(heap.GetHeapStart(), region.data() + 128) << r;
        size_t heapSize = (r - 128) & ~size_t(15);
        EXPECT_EQ(heap.GetTotalSize(), heapSize);
        EXPECT_EQ(heap.GetLargestFree(), heapSize - kHeader);
        EXPECT_EQ(heap.CountUsedBlocks(), 0);
        EXPECT_EQ(heap.GetHeaderSize(), kHeader);
        EXPECT_TRUE(heap.CheckHeap());
    }
}

TEST_F(MemoryAllocatorTest, RequestsAreRaisedToTheAlignment)
{
    struct Case {
        size_t ask, block;
    };
    const Case cases[] = {{0, 16}, {1, 16}, {15, 16}, {16, 16}, {17, 32}, {100, 112}, {4096, 4096}};
    Region region(1 << 16);
    CMemoryAllocator heap;
    heap.Initialize(region.data(), region.size(), 4, 4, 16);
    for (const Case& c : cases) {
        void* p = heap.Alloc(c.ask, &kTag37);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
        EXPECT_EQ(heap.GetBlockSize(p), c.block) << "ask " << c.ask;
    }
    EXPECT_TRUE(heap.CheckHeap());
}

// need = header + request; a block is split only when need < its size (the rest holds a header and
// at least one alignment unit).
TEST_F(MemoryAllocatorTest, SplitsOnlyWhenTheRestHoldsAHeaderAndPayload)
{
    struct Case {
        size_t freePayload, ask, handedOut;
        int freeBlocksAfter;
    };
    const Case cases[] = {
        {64, 64, 64, 0},                     // exact fit
        {64 + kHeader, 64, 64 + kHeader, 0}, // exceeds by one header: whole
        {64 + kHeader + 16, 64, 64, 1},      // one header and 16 more: split, rest 16
        {64 + 2 * kHeader, 64, 64, 1},       // two headers: split
        {1008, 16, 16, 1},
    };
    for (const Case& c : cases) {
        Region region(RegionForPayload(c.freePayload));
        CMemoryAllocator heap;
        heap.Initialize(region.data(), region.size(), 4, 4, 16);
        ASSERT_EQ(heap.GetLargestFree(), c.freePayload);
        void* p = heap.Alloc(c.ask, &kTag37);
        ASSERT_NE(p, nullptr) << c.freePayload;
        EXPECT_EQ(heap.GetBlockSize(p), c.handedOut) << c.freePayload;
        EXPECT_EQ(heap.GetUsedSize(), c.handedOut);
        int freeBlocks = 0;
        for (int b = 0; b < heap.GetBinCount(); ++b) {
            freeBlocks += heap.CountBinBlocks(b);
        }
        EXPECT_EQ(freeBlocks, c.freeBlocksAfter) << c.freePayload;
        EXPECT_TRUE(heap.CheckHeap());
    }
}

TEST_F(MemoryAllocatorTest, FreeingThreeNeighboursInAnyOrderMergesThem)
{
    int order[3] = {0, 1, 2};
    do {
        Region region(8192);
        CMemoryAllocator heap;
        heap.Initialize(region.data(), region.size(), 4, 4, 16);
        size_t whole = heap.GetLargestFree();
        void* blocks[3] = {heap.Alloc(48, &kTag37), heap.Alloc(96, &kTag37), heap.Alloc(160, &kTag37)};
        void* guard = heap.Alloc(16, &kTag37); // keeps the three apart from the free tail
        for (int i : order) {
            heap.Free(blocks[i]);
            ASSERT_TRUE(heap.CheckHeap());
        }
        // The three payloads plus two headers form one free block before the guard.
        EXPECT_EQ(heap.CountUsedBlocks(), 1);
        void* again = heap.Alloc(48 + 96 + 160 + 2 * kHeader, &kTag37);
        EXPECT_EQ(again, blocks[0]) << order[0] << order[1] << order[2];
        heap.Free(again);
        heap.Free(guard);
        EXPECT_EQ(heap.GetLargestFree(), whole);
        EXPECT_EQ(heap.CountUsedBlocks(), 0);
    } while (std::next_permutation(order, order + 3));
}

// A block freed twice would sit in its bin twice and be handed to two owners: where the second free
// is not to stop the program it is told and left, whether the block stood alone, had joined the
// free block after it, or had joined the free block before it (its header then lies inside that one).
TEST_F(MemoryAllocatorTest, ABlockFreedAgainIsLeftAndNeverHandedOutTwice)
{
    ScopedStopOnHeapFault leave(false);
    enum Neighbour { kAlone, kJoinsTheNext, kJoinsThePrevious };
    for (const Neighbour joins : {kAlone, kJoinsTheNext, kJoinsThePrevious}) {
        SCOPED_TRACE(int(joins));
        if (joins == kJoinsThePrevious && !ovgl::HasHeapChecks()) {
            continue; // only the headers' marks tell a header inside a free block
        }
        Region region(8192);
        CMemoryAllocator heap;
        heap.Initialize(region.data(), region.size(), 4, 4, 16);
        void* before = heap.Alloc(64, &kTag37);
        void* first = heap.Alloc(64, &kTag37);
        void* second = heap.Alloc(64, &kTag37);
        void* guard = heap.Alloc(16, &kTag37);
        if (joins == kJoinsTheNext) {
            heap.Free(second);
        }
        if (joins == kJoinsThePrevious) {
            heap.Free(before);
        }
        heap.Free(first);
        const size_t largest = heap.GetLargestFree();
        const size_t used = heap.GetUsedSize();
        const int faults = ovgl::CountHeapFaults();
        heap.Free(first);
        EXPECT_EQ(ovgl::CountHeapFaults(), faults + 1);
        ASSERT_TRUE(heap.CheckHeap());
        EXPECT_EQ(heap.GetLargestFree(), largest);
        EXPECT_EQ(heap.GetUsedSize(), used);
        EXPECT_EQ(heap.CountUsedBlocks(), joins == kAlone ? 3 : 2);
        void* a = heap.Alloc(64, &kTag37);
        void* b = heap.Alloc(64, &kTag37);
        EXPECT_NE(a, b);
        EXPECT_TRUE(heap.CheckHeap());
        heap.Free(a);
        heap.Free(b);
        heap.Free(guard);
        if (joins != kJoinsTheNext) {
            heap.Free(second);
        }
        if (joins != kJoinsThePrevious) {
            heap.Free(before);
        }
        EXPECT_EQ(heap.CountUsedBlocks(), 0);
        EXPECT_TRUE(heap.CheckHeap());
    }
}

namespace {

ovgl::MemoryBlockHeader* HeaderOf(void* payload)
{
    return reinterpret_cast<ovgl::MemoryBlockHeader*>(static_cast<uint8_t*>(payload) - kHeader);
}

// A fault, made on a heap of blocks a (64 bytes, tag 2), b (64) and c (16), and what the heap says
// where it meets it.
struct HeapFaultCase {
    const char* what;
    void (*fault)(CMemoryAllocator& heap, void* a, void* b, void* c);
    const char* says;
};

const HeapFaultCase kHeapFaults[] = {
    {"a second free", [](CMemoryAllocator& heap, void* a, void*, void*) { heap.Free(a), heap.Free(a); },
     "memory: free of 0x[0-9a-f]+, a block already free\n"},
    {"a second free after the block joined the free one before it",
     [](CMemoryAllocator& heap, void* a, void* b, void*) { heap.Free(a), heap.Free(b), heap.Free(b); },
     "a block already free .joined to a free neighbour."},
    // The shape of a block listed while in use: a take that walks the bin meets it.
    {"a listed block in use",
     [](CMemoryAllocator& heap, void*, void*, void*) {
         void* listed = heap.Alloc(512, &kTag37);
         heap.Alloc(16, &kTag37);
         heap.Free(listed); // the head of the last bin
         ovgl::MemoryBlockHeader* h = HeaderOf(listed);
         h->size = -h->size;
         h->u.record = kTag37;
         heap.Alloc(32, &kTag37);
     },
     "memory: a listed block is not a free block: block 0x[0-9a-f]+, tag 37, size -512"},
    {"an overrun of a block into the next header",
     [](CMemoryAllocator& heap, void* a, void*, void*) {
         std::memset(static_cast<uint8_t*>(a) + 64, 0, 8);
         heap.Free(a);
     },
     "the header after the block freed is overwritten.*tag 2, size -64"},
    {"a free of a pointer inside a block",
     [](CMemoryAllocator& heap, void* a, void*, void*) { heap.Free(static_cast<uint8_t*>(a) + 16); },
     "a free of what is no used block"},
    {"a free of another heap's block laid inside this one",
     [](CMemoryAllocator& heap, void* a, void*, void*) {
         heap.Free(a);
         void* big = heap.Alloc(2048, &kTag37);
         CMemoryAllocator inner;
         inner.Initialize(big, 2048, 4, 4, 16);
         heap.Free(inner.Alloc(64, &kTag37));
     },
     "a free of what is no used block"},
    {"a reallocation of a freed block",
     [](CMemoryAllocator& heap, void* a, void*, void*) { heap.Free(a), heap.Realloc(a, 32, &kTag37); },
     "a reallocation of what is no used block"},
};

} // namespace

// With the heap checks, the fault is named where it happens, with the block, its tag and its size,
// and the program stops there rather than at the next victim of a broken heap.
TEST_F(MemoryAllocatorTest, AFaultIsNamedAndStopsTheProgramWhereItHappens)
{
    if (!ovgl::HasHeapChecks()) {
        GTEST_SKIP() << "a build without the heap checks";
    }
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    ScopedStopOnHeapFault stop(true);
    for (const HeapFaultCase& c : kHeapFaults) {
        SCOPED_TRACE(c.what);
        Region region(8192);
        CMemoryAllocator heap;
        heap.Initialize(region.data(), region.size(), 4, 4, 16);
        void* a = heap.Alloc(64, &kTag2);
        void* b = heap.Alloc(64, &kTag37);
        void* guard = heap.Alloc(16, &kTag37);
        EXPECT_DEATH(c.fault(heap, a, b, guard), c.says);
        EXPECT_TRUE(heap.CheckHeap()) << "the fault was made in the child only";
    }
}

TEST_F(MemoryAllocatorTest, CarvesFromTheTopBinBeforeReusingSmallBlocks)
{
    Region region(1 << 16);
    CMemoryAllocator heap;
    heap.Initialize(region.data(), region.size(), 4, 4, 16);
    void* small = heap.Alloc(32, &kTag37);
    void* keep = heap.Alloc(32, &kTag37);
    heap.Free(small); // bin 1, below the large free tail in bin 15
    void* next = heap.Alloc(32, &kTag37);
    EXPECT_NE(next, small);
    EXPECT_GT(next, keep);
    EXPECT_TRUE(heap.CheckHeap());
}

// The last bin (sizes from 256 up) is searched from its front: a block carved there leaves its rest
// at the front, and a freed block joins the free block after it at the front only.
TEST_F(MemoryAllocatorTest, TheLastBinIsServedAndRefilledAtItsFront)
{
    Region region(1 << 16);
    CMemoryAllocator heap;
    heap.Initialize(region.data(), region.size(), 4, 4, 16);
    uint8_t* x = static_cast<uint8_t*>(heap.Alloc(16, &kTag37));
    uint8_t* y = static_cast<uint8_t*>(heap.Alloc(300, &kTag37));
    heap.Alloc(16, &kTag37);
    uint8_t* w = static_cast<uint8_t*>(heap.Alloc(300, &kTag37));
    heap.Alloc(16, &kTag37);
    heap.Free(y);
    heap.Free(w); // the last bin from its front: w, y, the tail
    ASSERT_EQ(heap.CountBinBlocks(15), 3);
    heap.Free(x); // joins y, which is not the front: the joined block goes to the front
    EXPECT_EQ(heap.Alloc(16, &kTag37), x);
    // x's block was 16 + 32 + 304: each carve of 16 takes 48 bytes and leaves the rest at the front
    // while it is 256 or more; the next one leaves 208, which goes to its own bin.
    EXPECT_EQ(heap.Alloc(16, &kTag37), x + 48);
    EXPECT_EQ(heap.Alloc(16, &kTag37), x + 96);
    EXPECT_EQ(heap.CountBinBlocks(12), 1);
    EXPECT_EQ(heap.Alloc(16, &kTag37), w) << "then the next block of the last bin";
    EXPECT_TRUE(heap.CheckHeap());
}

TEST_F(MemoryAllocatorTest, ReallocKeepsTheBlockWhenItIsLargeEnough)
{
    Region region(1 << 16);
    CMemoryAllocator heap;
    heap.Initialize(region.data(), region.size(), 4, 4, 16);
    uint8_t* p = static_cast<uint8_t*>(heap.Alloc(100, &kTag37));
    std::memset(p, 0xAB, 100);
    size_t used = heap.GetUsedSize();
    EXPECT_EQ(heap.Realloc(p, 10, &kTag2), p);
    EXPECT_EQ(heap.GetUsedSize(), used);
    EXPECT_EQ(heap.GetBlockInfo(p)->tag, 2);

    uint8_t* q = static_cast<uint8_t*>(heap.Realloc(p, 1000, &kTag37));
    ASSERT_NE(q, nullptr);
    EXPECT_NE(q, p);
    EXPECT_EQ(q[0], 0xAB);
    EXPECT_EQ(q[99], 0xAB);
    EXPECT_EQ(heap.CountUsedBlocks(), 1);

    // A request that cannot be met leaves the old block alone.
    EXPECT_EQ(heap.Realloc(q, 1 << 20, &kTag37), nullptr);
    EXPECT_EQ(heap.GetBlockSize(q), 1008u);
    EXPECT_TRUE(heap.CheckHeap());
}

TEST_F(MemoryAllocatorTest, CountsUsedBytesByTag)
{
    Region region(1 << 16);
    CMemoryAllocator heap;
    heap.Initialize(region.data(), region.size(), 4, 4, 16);
    heap.Alloc(100, &kTag37);
    heap.Alloc(20, &kTag2);
    heap.Alloc(48, &kTag37);
    EXPECT_EQ(heap.GetUsedByTag(37), 112u + 48u);
    EXPECT_EQ(heap.GetUsedByTag(2), 32u);
    EXPECT_EQ(heap.GetUsedByTag(5), 0u);
}

TEST_F(MemoryAllocatorTest, PeakMarkSurvivesFreeingAndResets)
{
    Region region(1 << 16);
    CMemoryAllocator heap;
    heap.Initialize(region.data(), region.size(), 4, 4, 16);
    void* a = heap.Alloc(1000, &kTag37);
    void* b = heap.Alloc(500, &kTag37);
    heap.ResetPeakMark();
    size_t peak = heap.GetPeakMark();
    EXPECT_EQ(peak, 1008u + 512u);
    heap.Free(a);
    heap.Free(b);
    EXPECT_EQ(heap.GetUsedSize(), 0u);
    EXPECT_EQ(heap.GetPeakMark(), peak);
    heap.ResetPeakMark();
    EXPECT_EQ(heap.GetPeakMark(), 0u);
}

TEST_F(MemoryAllocatorTest, AlignedBlocksLeaveAFreeFrontAndMergeBack)
{
    for (size_t alignment : {size_t(32), size_t(64), size_t(256), size_t(4096)}) {
        Region region(1 << 18);
        CMemoryAllocator heap;
        heap.Initialize(region.data(), region.size(), 4, 4, 16);
        size_t whole = heap.GetLargestFree();
        std::vector<void*> blocks;
        for (int i = 0; i < 8; ++i) {
            void* p = heap.AllocAligned(40 + size_t(i) * 24, alignment, &kTag37);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alignment, 0u) << alignment;
            blocks.push_back(p);
            ASSERT_TRUE(heap.CheckHeap()) << alignment;
        }
        void* moved = heap.ReallocAligned(blocks[0], 16, alignment, &kTag37);
        EXPECT_EQ(moved, blocks[0]);
        for (void* p : blocks) {
            heap.Free(p);
        }
        EXPECT_TRUE(heap.CheckHeap());
        EXPECT_EQ(heap.GetLargestFree(), whole) << alignment;
    }
}

TEST_F(MemoryAllocatorTest, WithoutARegionEverythingFailsQuietly)
{
    CMemoryAllocator heap;
    EXPECT_EQ(heap.Alloc(16, &kTag37), nullptr);
    EXPECT_EQ(heap.AllocAligned(16, 64, &kTag37), nullptr);
    EXPECT_EQ(heap.Realloc(nullptr, 16, &kTag37), nullptr);
    EXPECT_EQ(heap.GetLargestFree(), 0u);
    EXPECT_EQ(heap.GetUsedByTag(37), 0u);
    EXPECT_EQ(heap.GetUsedSize(), 0u);
    EXPECT_EQ(heap.GetTotalSize(), 0u);
    EXPECT_EQ(heap.CountUsedBlocks(), -1);
    heap.Free(reinterpret_cast<void*>(0x1000)); // ignored

    Region region(4096);
    heap.Initialize(region.data(), region.size(), 4, 4, 16);
    void* p = heap.Alloc(16, &kTag37);
    EXPECT_NE(p, nullptr);
    heap.DetachBlock();
    EXPECT_EQ(heap.Alloc(16, &kTag37), nullptr);
    EXPECT_EQ(heap.CountUsedBlocks(), -1);

    // A region too small for the bin table and one header has no heap.
    heap.Initialize(region.data(), 100, 4, 4, 16);
    EXPECT_EQ(heap.Alloc(1, &kTag37), nullptr);
    EXPECT_EQ(heap.GetTotalSize(), 0u);
}

TEST_F(MemoryAllocatorTest, FailedAllocationChangesNothingButTheTopBin)
{
    Region region(4096);
    CMemoryAllocator heap;
    heap.Initialize(region.data(), region.size(), 4, 4, 16);
    size_t largest = heap.GetLargestFree();
    EXPECT_EQ(heap.Alloc(largest + 1, &kTag37), nullptr);
    EXPECT_EQ(heap.GetLargestFree(), largest);
    EXPECT_EQ(heap.GetUsedSize(), 0u);
    EXPECT_NE(heap.Alloc(largest, &kTag37), nullptr);
    EXPECT_EQ(heap.Alloc(1, &kTag37), nullptr);
    EXPECT_EQ(heap.GetTopBin(), 0);
}

// Random alloc/free/realloc against a model of the live blocks; the heap must stay consistent and
// every block keep its contents.
namespace {

void RandomWorkload(int alignLog2, int binShift, int binCount)
{
    Region region(1 << 20);
    CMemoryAllocator heap;
    heap.Initialize(region.data(), region.size(), alignLog2, binShift, binCount);
    struct Live {
        uint8_t* p;
        size_t size;
        uint8_t fill;
    };
    std::vector<Live> live;
    uint32_t state = 12345;
    auto next = [&] {
        state = state * 1103515245u + 12345u;
        return state >> 8;
    };
    for (int step = 0; step < 20000; ++step) {
        uint32_t op = next() % 10;
        if (op < 5 || live.empty()) {
            size_t size = next() % 3000;
            size_t alignment = (op == 4) ? size_t(64) << (next() % 4) : 0;
            uint8_t* p = static_cast<uint8_t*>(alignment != 0 ? heap.AllocAligned(size, alignment, &kTag37)
                                                              : heap.Alloc(size, &kTag37));
            if (p != nullptr) {
                uint8_t fill = uint8_t(next());
                std::memset(p, fill, size);
                live.push_back({p, size, fill});
            }
        } else if (op < 9) {
            size_t i = next() % live.size();
            for (size_t k = 0; k < live[i].size; ++k) {
                ASSERT_EQ(live[i].p[k], live[i].fill);
            }
            heap.Free(live[i].p);
            live[i] = live.back();
            live.pop_back();
        } else {
            size_t i = next() % live.size();
            size_t size = next() % 4000;
            uint8_t* p = static_cast<uint8_t*>(heap.Realloc(live[i].p, size, &kTag37));
            if (p != nullptr) {
                size_t kept = std::min(size, live[i].size);
                for (size_t k = 0; k < kept; ++k) {
                    ASSERT_EQ(p[k], live[i].fill);
                }
                std::memset(p, live[i].fill, size);
                live[i].p = p;
                live[i].size = size;
            }
        }
        if (step % 500 == 0) {
            ASSERT_TRUE(heap.CheckHeap()) << step;
        }
    }
    ASSERT_EQ(heap.CountUsedBlocks(), int(live.size()));
    for (const Live& l : live) {
        heap.Free(l.p);
    }
    EXPECT_TRUE(heap.CheckHeap());
    EXPECT_EQ(heap.GetUsedSize(), 0u);
    EXPECT_EQ(heap.CountUsedBlocks(), 0);
}

} // namespace

// The program's layout, whose hot paths use constants, and others that go the general way.
TEST_F(MemoryAllocatorTest, RandomWorkloadKeepsTheHeapConsistent)
{
    struct Layout {
        int alignLog2, binShift, binCount;
    };
    for (const Layout& layout : {Layout{4, 4, 16}, Layout{3, 3, 1}, Layout{5, 4, 8}, Layout{6, 2, 3}}) {
        SCOPED_TRACE(layout.alignLog2);
        RandomWorkload(layout.alignLog2, layout.binShift, layout.binCount);
    }
}

namespace {

// Online and sound workers share arenas in tests and tools that run without the system object:
// the safe heap serialises them all the same.
void SafeHeapUnderThreads()
{
    Region region(1 << 20);
    ovgl::CSafeMemoryAllocator heap;
    heap.Initialize(region.data(), region.size(), 4, 4, 16);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&heap, t] {
            std::vector<void*> held;
            for (int i = 0; i < 20000; ++i) {
                if (held.size() < 16) {
                    held.push_back(heap.Alloc(size_t(16 + (i * 7 + t * 13) % 400), &kTag37));
                } else {
                    heap.Free(held[size_t(i) % held.size()]);
                    held.erase(held.begin() + std::ptrdiff_t(size_t(i) % held.size()));
                }
            }
            for (void* p : held) {
                heap.Free(p);
            }
        });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    EXPECT_EQ(heap.CountUsedBlocks(), 0);
    EXPECT_EQ(heap.GetUsedSize(), 0u);
    EXPECT_TRUE(heap.GetUnlocked() != nullptr && static_cast<CMemoryAllocator*>(heap.GetUnlocked())->CheckHeap());
    heap.DetachBlock();
}

} // namespace

TEST_F(MemoryAllocatorTest, SafeHeapSerialisesThreadsWithoutTheSystem)
{
    SafeHeapUnderThreads();
}

// A freed block of payload s sits in bin (s >> shift clamped to 1..bins) - 1: with shift 4 and 16
// bins, sizes below 32 in bin 0 and every size from 256 up in bin 15.
TEST_F(MemoryAllocatorTest, FreedBlocksGoToTheBinOfTheirSize)
{
    struct Case {
        int alignLog2, binShift;
        size_t size;
        int bin;
    };
    const Case cases[] = {
        {4, 4, 16, 0},    {4, 4, 32, 1},  {4, 4, 48, 2},  {4, 4, 240, 14}, {4, 4, 256, 15},
        {4, 4, 1008, 15}, {4, 6, 112, 0}, {4, 6, 128, 1}, {4, 2, 32, 1}, // the shift is never below the alignment's
        {0, 0, 24, 15}, // alignment 1 asked: shift 0 even though headers need 8-byte alignment
    };
    for (const Case& c : cases) {
        Region region(1 << 16);
        CMemoryAllocator heap;
        heap.Initialize(region.data(), region.size(), c.alignLog2, c.binShift, 16);
        void* block = heap.Alloc(c.size, &kTag37);
        void* guard = heap.Alloc(16, &kTag37); // keeps the freed block apart from the free tail
        ASSERT_NE(guard, nullptr);
        ASSERT_EQ(heap.GetBlockSize(block), c.size);
        int before = heap.CountBinBlocks(c.bin); // the free tail may share the bin
        heap.Free(block);
        EXPECT_EQ(heap.CountBinBlocks(c.bin), before + 1) << c.alignLog2 << "/" << c.binShift << " size " << c.size;
        EXPECT_TRUE(heap.CheckHeap());
    }
}

// On the C heap every block is the C heap's own, but the heap keeps the region's accounting and
// budget: the same script gives the same sizes, counts and failures on both.
TEST_F(SystemHeapTest, KeepsTheRegionsAccountingAndBudget)
{
    struct Step {
        size_t size; // 0: free the newest live block
        const AllocationRecord* record;
    };
    const Step script[] = {{100, &kTag37}, {1, &kTag2},  {4000, &kTag37}, {0, nullptr},  {256, &kTag2},
                           {17, &kTag37},  {0, nullptr}, {0, nullptr},    {3000, &kTag2}};
    Region binnedRegion(1 << 16);
    Region systemRegion(1 << 16);
    std::memset(systemRegion.data(), 0x5A, systemRegion.size());
    CMemoryAllocator binned;
    {
        ScopedSystemHeap carve(false);
        binned.Initialize(binnedRegion.data(), binnedRegion.size(), 4, 4, 16);
    }
    CMemoryAllocator system;
    system.Initialize(systemRegion.data(), systemRegion.size(), 4, 4, 16);
    ASSERT_TRUE(system.IsOnSystemHeap());
    ASSERT_FALSE(binned.IsOnSystemHeap());
    std::vector<void*> liveBinned, liveSystem;
    int step = 0;
    for (const Step& s : script) {
        SCOPED_TRACE(step++);
        if (s.size == 0) {
            binned.Free(liveBinned.back());
            system.Free(liveSystem.back());
            liveBinned.pop_back();
            liveSystem.pop_back();
        } else {
            liveBinned.push_back(binned.Alloc(s.size, s.record));
            liveSystem.push_back(system.Alloc(s.size, s.record));
            ASSERT_NE(liveSystem.back(), nullptr);
            EXPECT_FALSE(binned.OwnsPointer(liveSystem.back()));
            EXPECT_TRUE(system.OwnsPointer(liveSystem.back()));
            EXPECT_FALSE(system.OwnsPointer(liveBinned.back()));
            EXPECT_EQ(system.GetBlockSize(liveSystem.back()), binned.GetBlockSize(liveBinned.back()));
            EXPECT_EQ(system.GetBlockInfo(liveSystem.back())->tag, s.record->tag);
            std::memset(liveSystem.back(), 0xEE, s.size);
        }
        EXPECT_EQ(system.GetUsedSize(), binned.GetUsedSize());
        EXPECT_EQ(system.GetPeakMark(), binned.GetPeakMark());
        EXPECT_EQ(system.CountUsedBlocks(), binned.CountUsedBlocks());
        EXPECT_EQ(system.GetUsedByTag(37), binned.GetUsedByTag(37));
        EXPECT_EQ(system.GetUsedByTag(2), binned.GetUsedByTag(2));
        EXPECT_EQ(system.GetLargestFree(), binned.GetLargestFree());
        EXPECT_EQ(system.GetTotalSize(), binned.GetTotalSize());
        EXPECT_TRUE(system.CheckHeap());
    }
    // The budget: what the region's heap would refuse is refused, and nothing changes.
    const size_t largest = system.GetLargestFree();
    EXPECT_EQ(system.Alloc(largest + 1, &kTag37), nullptr);
    EXPECT_EQ(system.AllocAligned(largest + 1, 256, &kTag37), nullptr);
    EXPECT_EQ(system.Alloc(size_t(-1), &kTag37), nullptr);
    EXPECT_EQ(system.GetLargestFree(), largest);
    void* last = system.Alloc(largest, &kTag37);
    EXPECT_NE(last, nullptr);
    EXPECT_EQ(system.Alloc(1, &kTag37), nullptr);
    system.Free(last);
    for (void* p : liveSystem) {
        system.Free(p);
    }
    EXPECT_EQ(system.GetUsedSize(), 0u);
    EXPECT_EQ(system.CountUsedBlocks(), 0);
    // The region itself is never written.
    system.DetachBlock();
    EXPECT_EQ(std::count(systemRegion.data(), systemRegion.data() + systemRegion.size(), uint8_t(0x5A)),
              std::ptrdiff_t(systemRegion.size()));
    for (void* p : liveBinned) {
        binned.Free(p);
    }
}

TEST_F(SystemHeapTest, ReallocAndAlignedBlocksBehaveAsOnTheRegion)
{
    Region region(1 << 16);
    CMemoryAllocator heap;
    heap.Initialize(region.data(), region.size(), 4, 4, 16);
    uint8_t* p = static_cast<uint8_t*>(heap.Alloc(100, &kTag37));
    std::memset(p, 0xAB, 100);
    EXPECT_EQ(heap.Realloc(p, 10, &kTag2), p);
    EXPECT_EQ(heap.GetBlockInfo(p)->tag, 2);
    uint8_t* q = static_cast<uint8_t*>(heap.Realloc(p, 1000, &kTag37));
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q[0], 0xAB);
    EXPECT_EQ(q[99], 0xAB);
    EXPECT_FALSE(heap.OwnsPointer(p));
    EXPECT_EQ(heap.CountUsedBlocks(), 1);
    EXPECT_EQ(heap.Realloc(q, 1 << 20, &kTag37), nullptr); // beyond the budget: the old block stays
    EXPECT_EQ(heap.GetBlockSize(q), 1008u);
    EXPECT_EQ(q[99], 0xAB);
    heap.Free(q);
    for (size_t alignment : {size_t(8), size_t(32), size_t(256), size_t(4096)}) {
        void* a = heap.AllocAligned(40, alignment, &kTag37);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % alignment, 0u) << alignment;
        EXPECT_EQ(heap.ReallocAligned(a, 16, alignment, &kTag37), a) << alignment;
        void* b = heap.ReallocAligned(a, 3000, alignment, &kTag2);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % alignment, 0u) << alignment;
        heap.Free(b);
    }
    EXPECT_EQ(heap.AllocAligned(40, 48, &kTag37), nullptr);
    EXPECT_EQ(heap.GetUsedSize(), 0u);
    EXPECT_TRUE(heap.CheckHeap());
    RandomWorkload(4, 4, 16);
    SafeHeapUnderThreads();
}

// Detached, the heap gives its blocks back to the C heap; the global delete drops them after.
TEST_F(SystemHeapTest, ADetachedHeapGivesItsBlocksBack)
{
    Region region(1 << 16);
    CMemoryAllocator heap;
    heap.Initialize(region.data(), region.size(), 4, 4, 16);
    void* a = heap.Alloc(64, &kTag37);
    void* b = heap.AllocAligned(64, 128, &kTag37);
    ASSERT_TRUE(a != nullptr && b != nullptr);
    EXPECT_FALSE(ovgl::IsDetachedSystemBlock(a));
    heap.DetachBlock();
    EXPECT_TRUE(ovgl::IsDetachedSystemBlock(a));
    EXPECT_TRUE(ovgl::IsDetachedSystemBlock(b));
    EXPECT_FALSE(heap.OwnsPointer(a));
    heap.Free(a); // a heap without its region ignores frees, as before
    EXPECT_EQ(heap.CountUsedBlocks(), -1);
    heap.Initialize(region.data(), region.size(), 4, 4, 16);
    EXPECT_EQ(heap.CountUsedBlocks(), 0);
    EXPECT_EQ(heap.GetUsedSize(), 0u);
    void* c = heap.Alloc(64, &kTag37);
    EXPECT_TRUE(heap.OwnsPointer(c));
    heap.Initialize(region.data(), region.size(), 4, 4, 16); // laid anew: the old blocks go back first
    EXPECT_TRUE(ovgl::IsDetachedSystemBlock(c));
    EXPECT_EQ(heap.CountUsedBlocks(), 0);
}

// A free the heap cannot place would corrupt it on the region: on the C heap it stops the program.
TEST_F(SystemHeapTest, AFreeOfABlockTheHeapDoesNotHoldStopsTheProgram)
{
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    Region region(1 << 16);
    Region other(1 << 16);
    CMemoryAllocator heap;
    heap.Initialize(region.data(), region.size(), 4, 4, 16);
    CMemoryAllocator second;
    second.Initialize(other.data(), other.size(), 4, 4, 16);
    void* p = heap.Alloc(64, &kTag37);
    void* q = second.Alloc(64, &kTag37);
    EXPECT_DEATH(heap.Free(q), "memory: free of .*does not hold");
    EXPECT_DEATH(
        {
            heap.Free(p);
            heap.Free(p);
        },
        "heap-use-after-free|memory: free of .*does not hold");
    EXPECT_DEATH(heap.Realloc(q, 1000, &kTag37), "memory: free of .*reallocation");
    heap.DetachBlock();
    second.DetachBlock();
}

#if defined(__SANITIZE_ADDRESS__)
// What the region's heap hides once a freed block is handed out again: a block used after its free
// or after its heap was detached.
TEST_F(SystemHeapTest, UseAfterFreeAndAfterDetachAreReported)
{
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    Region region(1 << 16);
    CMemoryAllocator heap;
    heap.Initialize(region.data(), region.size(), 4, 4, 16);
    auto* freed = static_cast<volatile uint8_t*>(heap.Alloc(64, &kTag37));
    auto* detached = static_cast<volatile uint8_t*>(heap.Alloc(64, &kTag37));
    auto* tail = static_cast<volatile uint8_t*>(heap.Alloc(13, &kTag37));
    heap.Free(const_cast<uint8_t*>(freed));
    heap.Alloc(64, &kTag37); // handed out again on the region, not here
    EXPECT_DEATH(freed[0] = 1, "heap-use-after-free");
    EXPECT_DEATH(tail[13] = 1, "AddressSanitizer");
    heap.DetachBlock();
    EXPECT_DEATH(detached[8] = 1, "heap-use-after-free");
}
#endif

TEST(MemoryArenaTest, SeventeenArenasOfFixedSizes)
{
    const size_t sizes[ovgl::kMemoryArenaCount] = {
        1048576,  31457280, 29360128, 94371840, 1048576, 26214400, 1474560, 379584624, 35651584,
        41943040, 16777216, 12582912, 1048576,  2097152, 2097152,  4194304, 6291456,
    };
    for (int i = 0; i < ovgl::kMemoryArenaCount; ++i) {
        EXPECT_EQ(ovgl::GetMemoryArenaSize(i), sizes[i]) << i;
        EXPECT_NE(ovgl::GetMemoryArena(i), nullptr);
    }
    EXPECT_EQ(ovgl::GetMemoryArenaSize(17), 0u);
    EXPECT_EQ(ovgl::GetMemoryArena(-1), nullptr);
    EXPECT_EQ(ovgl::GetMemoryArena(17), nullptr);
}

#if defined(__SANITIZE_ADDRESS__)
// Sanitizer build only: our heaps mark free payloads and block tails for AddressSanitizer. Block
// headers stay usable (the heap walks them), so a write landing exactly on the next header is
// not seen.
struct OverrunCase {
    const char* what;
    size_t size;  // asked for
    size_t touch; // byte written
    bool freed;   // written after Free
};

constexpr OverrunCase kOverrunCases[] = {
    {"one byte past an odd size", 13, 13, false},
    {"past a size the heap rounds up", 24, 30, false},
    {"past a whole block and the next header, into free space", 64, 64 + 32, false},
    {"into a freed block", 64, 0, true},
};

TEST(MemoryArenaSanitizerDeathTest, OverrunsInsideAnArenaAreReported)
{
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    static std::vector<uint8_t> block(1u << 20);
    ovgl::CSafeMemoryAllocator* arena = ovgl::GetMemoryArena(12);
    for (const OverrunCase& c : kOverrunCases) {
        arena->Initialize(block.data(), block.size(), 4, 4, 16);
        auto* p = static_cast<volatile uint8_t*>(arena->Alloc(c.size, &ovgl::kProgramRecord));
        ASSERT_NE(p, nullptr);
        for (size_t i = 0; i < c.size; ++i) {
            p[i] = 1; // the bytes asked for are usable
        }
        if (c.freed) {
            arena->Free(const_cast<uint8_t*>(p));
        }
        EXPECT_DEATH(p[c.touch] = 2, "AddressSanitizer") << c.what;
        arena->DetachBlock();
    }
    // Detached, the region is plain memory again.
    std::fill(block.begin(), block.end(), uint8_t(0));
}
#endif
