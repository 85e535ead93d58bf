/*
 * Supplies repeatable random draws, an integer square root and a stable merge sort. SeededRandom
 * fetches the game seed and month and passes them to SeededRandomWith, which reseeds the thread's
 * generator and draws from it. MergeSort takes one scratch block for the whole sort, lets
 * SortRange recurse over it and gives it back; the block comes from the heap or from the pair set
 * with SetSortScratchAllocator.
 */
#include "world/random.h"

#include <cmath>
#include <cstring>
#include <new>

#include "ovgl/system.h"
#include "world/game_data.h"

namespace {

SortScratchAlloc s_scratchAlloc = nullptr;
SortScratchRelease s_scratchRelease = nullptr;

void* TakeScratch(size_t bytes)
{
    if (s_scratchAlloc != nullptr) {
        return s_scratchAlloc(bytes);
    }
    return ::operator new(bytes, std::nothrow);
}

void ReturnScratch(void* block)
{
    // Tests alloc, not release: a block from a custom alloc must not reach operator delete, even
    // when no release was given. The pair must therefore not change while a sort runs.
    if (s_scratchAlloc != nullptr) {
        if (s_scratchRelease != nullptr) {
            s_scratchRelease(block);
        }
        return;
    }
    ::operator delete(block);
}

struct SortJob {
    uint8_t* base;
    uint8_t* scratch;
    size_t size;
    MergeCompare compare;
};

uint8_t* Element(const SortJob& job, size_t i)
{
    return job.base + i * job.size;
}

// Sorts lo to hi, both inclusive. Only the left half is copied out, because the write position k
// cannot overtake the unread right elements at i. For 0 to 4, mid is 2: elements 0-2 go to
// scratch, 3 and 4 stay in place.
void SortRange(const SortJob& job, long lo, long hi)
{
    if (lo >= hi) {
        return;
    }
    const long mid = (lo + hi) / 2;
    SortRange(job, lo, mid);
    SortRange(job, mid + 1, hi);
    const size_t leftLength = size_t(mid - lo + 1);
    std::memcpy(job.scratch, Element(job, size_t(lo)), leftLength * job.size);
    long i = mid + 1;
    size_t j = 0;
    long k = lo;
    while (i <= hi && j < leftLength) {
        const uint8_t* left = job.scratch + j * job.size;
        if (job.compare(job.base, left, Element(job, size_t(i))) > 0) {
            std::memmove(Element(job, size_t(k)), Element(job, size_t(i)), job.size);
            ++i;
        } else {
            std::memcpy(Element(job, size_t(k)), left, job.size);
            ++j;
        }
        ++k;
    }
    // Left elements still in scratch fill the end; leftover right elements already stand where
    // they belong.
    if (j < leftLength) {
        std::memcpy(Element(job, size_t(k)), job.scratch + j * job.size, (leftLength - j) * job.size);
    }
}

} // namespace

int SeededRandomWith(int gameSeed, int monthCounter, uint32_t limit, int k1, int k2, int k3, int k4)
{
    // Adding 1 keeps a zero input from wiping out the product. With seed, month and keys all 0 the
    // result is 1 + 1 = 2.
    uint32_t seed = uint32_t(gameSeed) + 1u;
    seed *= uint32_t(monthCounter) + 1u;
    seed *= uint32_t(k1) + 1u;
    seed *= uint32_t(k2) + 1u;
    seed *= uint32_t(k3) + 1u;
    seed += uint32_t(k4) + 1u;
    // The calling thread's own generator: later draws of Random continue from where this left it.
    ovgl::SeedRandom(seed);
    const int skip = ovgl::Random() % 100;
    for (int i = 0; i < skip; ++i) {
        ovgl::Random();
    }
    // Two statements fix which draw becomes the high half; within one expression the order would
    // be open.
    const uint32_t hi = uint32_t(ovgl::Random());
    const uint32_t lo = uint32_t(ovgl::Random());
    const uint32_t value = hi << 16 | lo;
    // limit + 1 would wrap to 0 here and the remainder would divide by zero. A limit of 9 gives
    // value % 10, so 0 to 9.
    if (limit == 0xFFFFFFFFu) {
        return 0;
    }
    return int(value % (limit + 1u));
}

int SeededRandom(uint32_t limit, int k1, int k2, int k3, int k4)
{
    return SeededRandomWith(GetGameSeedForRandom(), GetMonthCounterForRandom(), limit, k1, k2, k3, k4);
}

int IntSqrt(int n)
{
    if (n <= 0) {
        return 0;
    }
    // The double's square root is correctly rounded and every int is exact in it, so its floor is
    // the integer root for all n (checked against Newton's iteration over the whole range).
    return int(std::sqrt(double(n)));
}

void MergeSort(void* base, size_t count, size_t size, MergeCompare compare, const void* /*context*/)
{
    const size_t total = count * size;
    if (total == 0) {
        return;
    }
    void* scratch = TakeScratch(total);
    if (scratch == nullptr) {
        return;
    }
    const SortJob job{static_cast<uint8_t*>(base), static_cast<uint8_t*>(scratch), size, compare};
    SortRange(job, 0, long(count) - 1);
    ReturnScratch(scratch);
}

void SetSortScratchAllocator(SortScratchAlloc alloc, SortScratchRelease release)
{
    s_scratchAlloc = alloc;
    s_scratchRelease = release;
}
