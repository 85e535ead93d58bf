#pragma once

#include <cstddef>
#include <cstdint>

// A model of the generator behind every chance of the rules (the calling thread's ovgl::Random):
// state = state x 214013 + 2531011, a draw is bits 16-30 of the new state.
class CRandomGenerator {
public:
    void Seed(uint32_t seed) { m_state = seed; }
    int Next()
    {
        m_state = m_state * 214013u + 2531011u; // wraps on purpose
        return int((m_state >> 16) & 0x7FFF);
    }
    uint32_t GetState() const { return m_state; }

private:
    uint32_t m_state = 0;
};

// Deterministic draw 0..limit, reseeding and drawing the calling thread's ovgl::Random, from the game seed, the month
// counter and four keys; 0 for a limit with all bits set. The same inputs in the same month give the same value.
int SeededRandom(uint32_t limit, int k1, int k2, int k3, int k4);
// The same from explicit seed and month values.
int SeededRandomWith(int gameSeed, int monthCounter, uint32_t limit, int k1, int k2, int k3, int k4);

// floor(sqrt(n)) for n > 0; 0 otherwise.
int IntSqrt(int n);

// A result above 0 puts the right element first; ties keep the left one (stable).
using MergeCompare = int (*)(const void* base, const void* left, const void* right);
// Sorts count elements of size bytes in place. Without scratch memory the array stays unsorted.
void MergeSort(void* base, size_t count, size_t size, MergeCompare compare, const void* context);

// Where the merge sort's scratch buffer comes from (app/ gives the short-lived arena once it
// exists); set as a pair. Without alloc the heap serves it.
using SortScratchAlloc = void* (*)(size_t bytes);
using SortScratchRelease = void (*)(void* block);
void SetSortScratchAllocator(SortScratchAlloc alloc, SortScratchRelease release);
