#pragma once

// How a forward 1:1 row of n >= 4 pixels splits into blocks of 1, 2 and 4 pixels, fixed once per blit by
// n mod 16 and the destination start address mod 16 (every row of a plane starts at the same address
// mod 16, since the pitch is a multiple of 4 pixels).
//
// head:  a block of 1 when the address is 4 mod 8, then a block of 2 when 2 or 3 pixels lie before the
//        next 16-byte boundary; the destination is then 16-byte aligned;
// pre:   blocks of 4 before the loop;
// loop:  (n - 4) >> 4 passes of four blocks of 4;
// post:  blocks of 4 after the loop (only for n mod 16 == 0 at alignment 0: two before, two after);
// tail:  a block of 2, then a block of 1, as the rest needs.
// An operation whose widest block is 2 runs each block of 4 as two blocks of 2.

#include <cstdint>
#include <vector>

namespace sse2 {

struct RowProgram {
    int32_t head1 = 0;
    int32_t head2 = 0;
    int32_t pre4 = 0;
    int64_t loops = 0;
    int32_t post4 = 0;
    int32_t tail2 = 0;
    int32_t tail1 = 0;
};

// n >= 4; addressMod16 is 0, 4, 8 or 12.
constexpr RowProgram RowProgramOf(int64_t n, uint32_t addressMod16)
{
    RowProgram p;
    const int32_t lead = int32_t((16 - addressMod16) % 16 / 4); // pixels up to the boundary
    p.loops = (n - 4) >> 4;
    const int32_t rest = int32_t(n - 16 * p.loops); // 4 .. 19
    p.head1 = lead & 1;
    p.head2 = lead >= 2 ? 1 : 0;
    if (rest == 16 && lead == 0) {
        p.pre4 = 2;
        p.post4 = 2;
        return p;
    }
    const int32_t head = lead + 4 * ((rest - lead) / 4);
    p.pre4 = (head - lead) / 4;
    const int32_t tail = rest - head; // 0 .. 3
    p.tail2 = tail >= 2 ? 1 : 0;
    p.tail1 = tail & 1;
    return p;
}

// The blocks of one row in order, the loop written as one entry of -16 per pass (tests and tools).
inline std::vector<int> RowBlocks(const RowProgram& p, int widest)
{
    std::vector<int> out;
    const auto four = [&](int count) {
        for (int i = 0; i < count; ++i) {
            if (widest >= 4) {
                out.push_back(4);
            } else {
                out.push_back(2);
                out.push_back(2);
            }
        }
    };
    if (p.head1 != 0) {
        out.push_back(1);
    }
    if (p.head2 != 0) {
        out.push_back(2);
    }
    four(p.pre4);
    for (int64_t i = 0; i < p.loops; ++i) {
        out.push_back(-16);
    }
    four(p.post4);
    if (p.tail2 != 0) {
        out.push_back(2);
    }
    if (p.tail1 != 0) {
        out.push_back(1);
    }
    return out;
}

} // namespace sse2
