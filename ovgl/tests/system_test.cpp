/*
 * These tests drive the lifetime of the one process-wide system: it is created inside a block the
 * caller supplies, counted by references, and gone when the last one is released. The root
 * allocator comes with the system, and threads, critical sections, memory arenas and the global
 * allocation functions draw on it, so most tests note its used size as a baseline and expect it
 * back at the end. Blocks come from the fixture and must outlive the system laid in them. Arenas
 * are made after a system and reset before its block goes away.
 */
#include "ovgl/system.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "host/thread.h"
#include "ovgl/file_system.h"
#include "ovgl/tests/scoped_system_heap.h"

namespace {

// Owns the memory the systems are laid in, so a test that stops early at a failed ASSERT still
// leaves no system and no block behind for the next one.
class SystemTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The system object and its heap lie inside one of m_blocks, so references a test left
        // over are released before the blocks are freed. The loop takes as many turns as there are
        // references.
        while (ovgl::GetSystem() != nullptr) {
            ovgl::GetSystem()->ReleaseRef();
        }
        for (void* b : m_blocks) {
            std::free(b);
        }
    }
    // The memory belongs to the fixture: tests pass it on but don't free it.
    void* Block(size_t size)
    {
        // aligned_alloc wants a size that is a multiple of the alignment, so the size is rounded
        // up: 100 becomes 163 / 64 * 64 = 128, and 128 stays 128.
        void* b = std::aligned_alloc(64, (size + 63) / 64 * 64);
        m_blocks.push_back(b);
        return b;
    }
    // A member rather than a free function because it needs Block(). A failed ASSERT in it returns
    // from it alone, not from the test that calls it.
    void GlobalEntryPoints();
    std::vector<void*> m_blocks;
};

// For tests that need no file system: with this config GetFileSystem() is null, while a null
// config gives a running one.
const ovgl::SystemConfig kNoFiles{0, 1, 0, 0, 0, 0, nullptr};

} // namespace

TEST_F(SystemTest, SecondCreateJoinsTheFirst)
{
    void* block = Block(1 << 20);
    ovgl::CDX9System* first = ovgl::CreateSystem(block, 1 << 20, &kNoFiles);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetRefCount(), 1);
    EXPECT_EQ(ovgl::GetSystem(), first);
    size_t used = first->GetRootAllocator()->GetUsedSize();
    // The second block is offered but not used: the call returns the existing system and only adds
    // a reference. The root's used size staying the same shows that joining allocates nothing.
    ovgl::CDX9System* second = ovgl::CreateSystem(Block(1 << 20), 1 << 20, &kNoFiles);
    EXPECT_EQ(second, first);
    EXPECT_EQ(first->GetRefCount(), 2);
    EXPECT_EQ(first->GetRootAllocator()->GetUsedSize(), used);
    first->ReleaseRef();
    EXPECT_EQ(ovgl::GetSystem(), first);
    first->ReleaseRef();
    EXPECT_EQ(ovgl::GetSystem(), nullptr);
    EXPECT_EQ(ovgl::GetRootAllocator(), nullptr);
}

TEST_F(SystemTest, BlockMustBeLargerThanTheSystemObject)
{
    size_t exact = sizeof(ovgl::CDX9System);
    // A size equal to the object is refused, as nothing would be left for the heap. One byte more
    // is accepted, but that root can't serve even a 1-byte request.
    EXPECT_EQ(ovgl::CreateSystem(Block(exact), exact, &kNoFiles), nullptr);
    EXPECT_EQ(ovgl::GetSystem(), nullptr);
    ovgl::CDX9System* tiny = ovgl::CreateSystem(Block(exact + 64), exact + 1, &kNoFiles);
    ASSERT_NE(tiny, nullptr);
    EXPECT_EQ(tiny->GetRootAllocator()->Alloc(1, &ovgl::kProgramRecord), nullptr);
}

TEST_F(SystemTest, SystemSitsAtTheEndOfItsBlockAndOwnsTheRest)
{
    ScopedSystemHeap carved(false); // the root's blocks in the rest of the block
    size_t size = 1 << 20;
    uint8_t* block = static_cast<uint8_t*>(Block(size));
    ovgl::CDX9System* system = ovgl::CreateSystem(block, size, &kNoFiles);
    ASSERT_NE(system, nullptr);
    uint8_t* at = reinterpret_cast<uint8_t*>(system);
    EXPECT_LE(at + sizeof(ovgl::CDX9System), block + size);
    // The gap between the object's end and the block's end is smaller than the object's alignment;
    // with an alignment of 16 it would be 0 to 15 bytes.
    EXPECT_GT(at + sizeof(ovgl::CDX9System) + alignof(ovgl::CDX9System), block + size);
    EXPECT_EQ(system->GetFileSystem(), nullptr); // flags 0: no file system
    ovgl::IMemoryAllocator* root = system->GetRootAllocator();
    EXPECT_EQ(root->IsThreadSafe(), 1);
    void* p = root->Alloc(1000, &ovgl::kProgramRecord);
    EXPECT_GE(static_cast<uint8_t*>(p), block);
    EXPECT_LT(static_cast<uint8_t*>(p), at);
    EXPECT_GT(system->GetTimerFrequency(), 0u);
}

TEST_F(SystemTest, DefaultConfigMakesAFileSystemAndTeardownFreesIt)
{
    void* block = Block(16 << 20);
    ovgl::CDX9System* system = ovgl::CreateSystem(block, 16 << 20, nullptr);
    ASSERT_NE(system, nullptr);
    ASSERT_NE(system->GetFileSystem(), nullptr);
    EXPECT_TRUE(system->GetFileSystem()->IsRunning());
    EXPECT_GT(system->GetRootAllocator()->GetUsedByTag(ovgl::kTagEngine), 0u);
    // One release is enough although the file system is still running, so the file system must not
    // keep a reference of its own that holds the system up.
    system->ReleaseRef();
    EXPECT_EQ(ovgl::GetSystem(), nullptr);
}

TEST_F(SystemTest, ThreadRunsAfterStartAndReturnsItsResult)
{
    ovgl::CDX9System* system = ovgl::CreateSystem(Block(4 << 20), 4 << 20, &kNoFiles);
    ASSERT_NE(system, nullptr);
    size_t baseline = system->GetRootAllocator()->GetUsedSize();
    // Static, so the lambda can reach it without a capture. It keeps its value if the test is
    // repeated in one process, hence the reset on the next line.
    static std::atomic<int> s_ran{0};
    s_ran = 0;
    auto fn = [](void* data, ovgl::CDX9SimpleThread* self) -> uint32_t {
        s_ran = 1;
        // The result shows both the data and the name arriving: 41 + 1000 = 1041 for the named
        // thread, plain 41 for the one without a name.
        return *static_cast<uint32_t*>(data) + (self->GetName() != nullptr ? 1000 : 0);
    };
    // The threads read this through a pointer, so it must stay alive until each Wait() has
    // returned.
    uint32_t value = 41;
    ovgl::CDX9SimpleThread* named = system->CreateThread(fn, &value, 65536, 3, 0, "ATStreamEngine");
    ASSERT_NE(named, nullptr);
    EXPECT_STREQ(named->GetName(), "ATStreamEngine");
    // Gives a thread that wrongly ran before Start() the time to set the flag; without the pause
    // the check could pass by luck.
    host::Sleep(20);
    EXPECT_EQ(s_ran.load(), 0); // held at its start event
    named->Start();
    EXPECT_EQ(named->Wait(), 1041u);
    EXPECT_EQ(named->GetRefCount(), 1); // the creator's reference keeps the object
    named->ReleaseRef();

    ovgl::CDX9SimpleThread* plain = system->CreateThread(fn, &value, 0, 6, 0, nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetName(), nullptr);
    plain->Start();
    EXPECT_EQ(plain->Wait(), 41u);
    plain->ReleaseRef();
    EXPECT_EQ(system->GetRootAllocator()->GetUsedSize(), baseline);
}

TEST_F(SystemTest, ThreadOutlivingItsCreatorsReferenceCleansUp)
{
    ovgl::CDX9System* system = ovgl::CreateSystem(Block(4 << 20), 4 << 20, &kNoFiles);
    ASSERT_NE(system, nullptr);
    size_t baseline = system->GetRootAllocator()->GetUsedSize();
    host::EventHandle* finished = host::CreateEvent(true, false);
    auto fn = [](void* data, ovgl::CDX9SimpleThread*) -> uint32_t {
        // The delay makes it likely that the creator's ReleaseRef() comes first, which is the case
        // under test.
        host::Sleep(10);
        host::SetEvent(static_cast<host::EventHandle*>(data));
        return 0;
    };
    ovgl::CDX9SimpleThread* t = system->CreateThread(fn, finished, 0, 3, 0, "worker");
    ASSERT_NE(t, nullptr);
    t->Start();
    t->ReleaseRef(); // the thread's own reference remains
    ASSERT_TRUE(host::WaitEvent(finished, 5000));
    // The event is set from inside the thread function, so the thread's own reference may still be
    // held when the wait ends. The used size is therefore polled, up to 200 times, instead of
    // checked once.
    for (int i = 0; i < 200 && system->GetRootAllocator()->GetUsedSize() != baseline; ++i) {
        host::Sleep(5);
    }
    EXPECT_EQ(system->GetRootAllocator()->GetUsedSize(), baseline);
    host::CloseEvent(finished);
}

TEST_F(SystemTest, CriticalSectionsComeFromTheRootAndGoBack)
{
    ovgl::CDX9System* system = ovgl::CreateSystem(Block(1 << 20), 1 << 20, &kNoFiles);
    ASSERT_NE(system, nullptr);
    size_t baseline = system->GetRootAllocator()->GetUsedByTag(ovgl::kTagEngine);
    ovgl::CDX9CriticalSection* cs = system->CreateCriticalSection();
    ASSERT_NE(cs, nullptr);
    EXPECT_EQ(cs->GetRefCount(), 1);
    EXPECT_GT(system->GetRootAllocator()->GetUsedByTag(ovgl::kTagEngine), baseline);
    cs->Enter();
    cs->Enter(); // recursive, as the system's locks are
    cs->Leave();
    cs->Leave();
    cs->ReleaseRef();
    EXPECT_EQ(system->GetRootAllocator()->GetUsedByTag(ovgl::kTagEngine), baseline);
}

TEST_F(SystemTest, RootAllocatorIsSafeAcrossThreads)
{
    ovgl::CDX9System* system = ovgl::CreateSystem(Block(32 << 20), 32 << 20, &kNoFiles);
    ASSERT_NE(system, nullptr);
    auto fn = [](void* data, ovgl::CDX9SimpleThread*) -> uint32_t {
        ovgl::IMemoryAllocator* root = static_cast<ovgl::IMemoryAllocator*>(data);
        void* held[64] = {};
        // All four threads start from the same state and so make the same requests, in the same
        // order, against one heap.
        uint32_t state = 7;
        for (int i = 0; i < 20000; ++i) {
            state = state * 1103515245u + 12345u;
            // The top 6 of 32 bits give a slot from 0 to 63, matching held. A full slot is freed
            // and an empty one filled, so a thread holds at most 64 blocks of up to 1,999 bytes;
            // four threads together stay near 512 KB, far below the 32 MiB root, and a null is a
            // real failure.
            int slot = int(state >> 26);
            if (held[slot] != nullptr) {
                root->Free(held[slot]);
                held[slot] = nullptr;
            } else {
                held[slot] = root->Alloc((state >> 8) % 2000, &ovgl::kProgramRecord);
                if (held[slot] == nullptr) {
                    return 1;
                }
            }
        }
        // Empty slots are passed too, so Free() has to accept null.
        for (void* p : held) {
            root->Free(p);
        }
        return 0;
    };
    ovgl::CDX9SimpleThread* threads[4];
    for (auto& t : threads) {
        t = system->CreateThread(fn, system->GetRootAllocator(), 0, 3, 0, nullptr);
        ASSERT_NE(t, nullptr);
        t->Start();
    }
    for (auto* t : threads) {
        EXPECT_EQ(t->Wait(), 0u);
        t->ReleaseRef();
    }
    // The heap beneath the lock is examined directly, which is only valid because every thread has
    // been waited for.
    auto* heap = static_cast<ovgl::CMemoryAllocator*>(system->GetRootAllocator()->GetUnlocked());
    EXPECT_TRUE(heap->CheckHeap());
    EXPECT_EQ(heap->CountUsedBlocks(), 0);
}

TEST_F(SystemTest, RandomFollowsTheCLibrarySequencePerThread)
{
    ovgl::SeedRandom(1);
    // The first three values that rand() of the Microsoft C runtime gives after srand(1).
    EXPECT_EQ(ovgl::Random(), 41);
    EXPECT_EQ(ovgl::Random(), 18467);
    EXPECT_EQ(ovgl::Random(), 6334);
    ovgl::CDX9System* system = ovgl::CreateSystem(Block(1 << 20), 1 << 20, &kNoFiles);
    ASSERT_NE(system, nullptr);
    // This thread has already drawn three numbers when the new one starts. A state shared between
    // threads would give the fourth of the sequence, 26500, instead of 41.
    auto fn = [](void*, ovgl::CDX9SimpleThread*) -> uint32_t { return uint32_t(ovgl::Random()); };
    ovgl::CDX9SimpleThread* t = system->CreateThread(fn, nullptr, 0, 3, 0, nullptr);
    t->Start();
    EXPECT_EQ(t->Wait(), 41u); // an unseeded thread starts from 1
    t->ReleaseRef();
}

// Also with the root's blocks on the C heap: a block of a root that is gone is dropped as well.
TEST_F(SystemTest, GlobalEntryPointsUseTheRootOnlyWhileItExists)
{
    for (bool onCHeap : {false, true}) {
        SCOPED_TRACE(onCHeap);
        // Set before the system is created, since a heap takes its mode when it is laid.
        ScopedSystemHeap mode(onCHeap);
        GlobalEntryPoints();
    }
}

void SystemTest::GlobalEntryPoints()
{
    void* before = ovgl::GlobalAlloc(100); // no system: the C heap
    ASSERT_NE(before, nullptr);
    ovgl::CDX9System* system = ovgl::CreateSystem(Block(1 << 20), 1 << 20, &kNoFiles);
    ASSERT_NE(system, nullptr);
    auto* root = static_cast<ovgl::CSafeMemoryAllocator*>(system->GetEmbeddedAllocator());
    void* inside = ovgl::GlobalAlloc(100);
    EXPECT_TRUE(root->OwnsPointer(inside));
    EXPECT_EQ(root->GetBlockInfo(inside)->tag, 37);
    void* aligned = ovgl::GlobalAllocAligned(100, 256);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(aligned) % 256, 0u);
    void* huge = ovgl::GlobalAlloc(8 << 20); // more than the root holds: the C heap, never null
    ASSERT_NE(huge, nullptr);
    EXPECT_FALSE(root->OwnsPointer(huge));
    // This block is older than the system, so GlobalFree() must go by where the block came from
    // and not by whether a root exists now.
    ovgl::GlobalFree(before);
    ovgl::GlobalFree(huge);
    ovgl::GlobalFree(aligned);
    void* late = ovgl::GlobalAlloc(64);
    // The only reference goes while inside and late are still allocated, which sets up the two
    // frees below.
    system->ReleaseRef();
    ovgl::GlobalFree(inside); // its heap is gone: dropped, not handed to the C heap
    ovgl::GlobalFree(late);
    ovgl::GlobalFree(nullptr);
}

TEST_F(SystemTest, ArenasAreEmptyUntilCreatedThenCarvedFromTheRoot)
{
    // An arena can be asked for before it is created: the allocator is there but has no region, so
    // it returns null. Its planned size is known already.
    EXPECT_EQ(ovgl::GetMemoryArena(7)->Alloc(16, &ovgl::kProgramRecord), nullptr);
    EXPECT_EQ(ovgl::GetMemoryArenaSize(7), 379584624u);
    size_t total = 0;
    for (int i = 0; i < ovgl::kMemoryArenaCount; ++i) {
        total += ovgl::GetMemoryArenaSize(i);
    }
    // The real root block: about 71 MiB stay for operator new after the arenas.
    size_t blockSize = ovgl::kSystemBlockSize;
    void* block = std::malloc(blockSize);
    ASSERT_NE(block, nullptr);
    // Allocated without Block(), so it is added to the list by hand for TearDown() to free.
    m_blocks.push_back(block);
    ovgl::CDX9System* system = ovgl::CreateSystem(block, blockSize, &kNoFiles);
    ASSERT_NE(system, nullptr);
    // Must follow CreateSystem(), as the arenas take their regions from the root.
    ovgl::CreateMemoryArenas();
    for (int i = 0; i < ovgl::kMemoryArenaCount; ++i) {
        ASSERT_NE(ovgl::GetMemoryArenaBlock(i), nullptr) << i;
        EXPECT_NE(ovgl::GetMemoryArena(i)->Alloc(16, &ovgl::kProgramRecord), nullptr) << i;
    }
    size_t left = system->GetRootAllocator()->GetLargestFree();
    EXPECT_GT(left, size_t(70) << 20);
    // Strictly less, because the system object takes its share of the block besides the arenas.
    EXPECT_LT(left, blockSize - total);
    // Pages given nothing, or the root heap with its little left, work in the general arena.
    ovgl::IMemoryAllocator* root = system->GetRootAllocator();
    ovgl::IMemoryAllocator* general = ovgl::GetMemoryArena(ovgl::kGeneralArena);
    ovgl::IMemoryAllocator* other = ovgl::GetMemoryArena(3);
    EXPECT_EQ(ovgl::GetGeneralArenaOrRoot(), general);
    EXPECT_EQ(ovgl::GetGeneralArenaOrRoot(root), general);
    EXPECT_EQ(ovgl::GetGeneralArenaOrRoot(other), other);
    // Done while the system still stands, because the arenas' regions belong to its root. From
    // here the lookup falls back to the root.
    ovgl::ResetMemoryArenas();
    EXPECT_EQ(ovgl::GetGeneralArenaOrRoot(), root) << "no arena yet";
    EXPECT_EQ(ovgl::GetGeneralArenaOrRoot(root), root);

    // A root too small for an arena leaves that arena without a region.
    system->ReleaseRef();
    system = ovgl::CreateSystem(Block(8 << 20), 8 << 20, &kNoFiles);
    ASSERT_NE(system, nullptr);
    ovgl::CreateMemoryArenas();
    EXPECT_NE(ovgl::GetMemoryArenaBlock(0), nullptr);
    EXPECT_EQ(ovgl::GetMemoryArenaBlock(3), nullptr);
    EXPECT_EQ(ovgl::GetMemoryArena(3)->Alloc(16, &ovgl::kProgramRecord), nullptr);
    // Arenas are global and would outlast this test, pointing into a block that TearDown() frees.
    ovgl::ResetMemoryArenas();
}

// The safe heaps outlive any one system and are shared by worker threads before, during and after
// it: while systems come and go, every operation on one arena must still run alone.
TEST_F(SystemTest, AnArenaStaysWholeWhileSystemsComeAndGo)
{
    constexpr size_t kArena = 1 << 20;
    void* arenaBlock = Block(kArena);
    ovgl::CSafeMemoryAllocator arena;
    arena.Initialize(arenaBlock, kArena, 4, 4, 16);
    constexpr size_t kSystemBlock = 1 << 18;
    const uint8_t* systemBlock = static_cast<uint8_t*>(Block(kSystemBlock));
    std::atomic<bool> stop{false};
    std::vector<std::thread> workers;
    for (int t = 0; t < 3; ++t) {
        // The thread number is captured by value because the loop changes it; everything else is
        // shared by reference and outlives the join below.
        workers.emplace_back([&, t] {
            void* held[32] = {};
            uint32_t state = uint32_t(t + 1);
            while (!stop.load(std::memory_order_relaxed)) {
                state = state * 1103515245u + 12345u;
                // The top 5 bits pick one of the 32 slots. Each worker has its own seed, 1 to 3,
                // and its own slots, so only the arena itself is contended.
                void*& slot = held[state >> 27];
                if (slot == nullptr) {
                    slot = arena.Alloc(16 + (state >> 8) % 600, &ovgl::kProgramRecord);
                } else if ((state & 0x300) == 0) {
                    // The slot changes only on success. After a null the old pointer stays in it,
                    // to be used or freed later.
                    if (void* moved = arena.Realloc(slot, 16 + (state >> 12) % 900, &ovgl::kProgramRecord)) {
                        slot = moved;
                    }
                } else {
                    arena.Free(slot);
                    slot = nullptr;
                }
                // The global entry points meet the system's own heap appearing and going. A block of
                // a root is left to die with it (one freed after a new root was laid over the same
                // block would be a free of no block of that heap).
                void* p = ovgl::GlobalAlloc(48);
                const auto* at = static_cast<const uint8_t*>(p);
                if (at < systemBlock || at >= systemBlock + kSystemBlock) {
                    ovgl::GlobalFree(p); // from the C heap
                }
            }
            for (void* p : held) {
                arena.Free(p);
            }
        });
    }
    // Each round creates and destroys a system in the same block, so the workers' GlobalAlloc()
    // calls meet the root at every stage of its life.
    for (int round = 0; round < 3000; ++round) {
        ovgl::CDX9System* system = ovgl::CreateSystem(const_cast<uint8_t*>(systemBlock), kSystemBlock, &kNoFiles);
        ASSERT_NE(system, nullptr);
        system->ReleaseRef();
    }
    // The workers free what they hold after seeing this, so the counts below are zero only once
    // all of them have been joined.
    stop = true;
    for (std::thread& w : workers) {
        w.join();
    }
    auto* heap = static_cast<ovgl::CMemoryAllocator*>(arena.GetUnlocked());
    EXPECT_TRUE(heap->CheckHeap());
    EXPECT_EQ(heap->CountUsedBlocks(), 0);
    EXPECT_EQ(heap->GetUsedSize(), 0u);
    // The block belongs to the fixture, so the arena lets go of it before TearDown() frees it.
    arena.DetachBlock();
}
