#pragma once

// Shared by the blit tests and the fuzz driver: a seeded generator, and surface blocks with guard canaries
// from a test allocator that also chooses the block's alignment.

#include <cstdint>
#include <vector>

#include "blit/surface.h"

namespace blit_test {

// xorshift32; never seeded with 0.
class Random {
public:
    explicit Random(uint32_t seed) : m_state(seed == 0 ? 0x9E3779B9u : seed) {}
    uint32_t Next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return m_state;
    }
    // Uniform enough for tests: [0, n).
    uint32_t Below(uint32_t n) { return n == 0 ? 0 : uint32_t((uint64_t(Next()) * n) >> 32); }
    // [lo, hi]; the span is taken in unsigned arithmetic, so the widest ranges do not overflow.
    int32_t Range(int32_t lo, int32_t hi) { return int32_t(uint32_t(lo) + Below(uint32_t(hi) - uint32_t(lo) + 1u)); }
    bool Chance(uint32_t oneIn) { return Below(oneIn) == 0; }

private:
    uint32_t m_state;
};

// The allocator pointer the tests hand to surfaces; the guarded calls below ignore it.
ovgl::IMemoryAllocator* TestAllocator();

// Installs allocator calls that put 64 guard bytes of a known pattern before and after every block and start
// the block at the chosen offset (bytes, 0..60) from a 64-byte boundary.
void InstallGuardedAllocator();
void UninstallGuardedAllocator();
void SetNextBlockOffset(uint32_t bytes);
// Every live block's guards are intact.
bool GuardsIntact();
int LiveBlocks();

// A surface with the given size, depth plane and block offset, filled from the generator.
void MakeRandomSurface(CQorvuSurface* surface, Random& random, int32_t width, int32_t height, bool withDepth,
                       uint32_t offset);

// The whole block of a surface (colour and depth planes, padding columns included).
std::vector<uint32_t> BlockOf(const CQorvuSurface& surface);
void CopyBlock(const CQorvuSurface& from, CQorvuSurface* to);

// The SSE2 1:1 walks read a whole block before storing it, so a blit whose source and destination areas share
// pixels of one surface has no pixel-by-pixel result to compare with (the row-program tests cover it).
// True when the blit staged in the surface (its own source) reads pixels it also writes.
bool UnscaledAreasOverlap(const CQorvuSurface& surface);

} // namespace blit_test
