// The word-wide saturating sum and difference against per-byte arithmetic, every byte pair in every lane.
#include <algorithm>

#include <gtest/gtest.h>

#include "blit/add/add.h"
#include "blit/sub/sub.h"
#include "blit/tests/blit_test_support.h"

namespace {

uint32_t PerByte(uint32_t d, uint32_t s, bool add)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int a = int(d >> shift & 0xFF), b = int(s >> shift & 0xFF);
        const int r = add ? std::min(255, a + b) : std::max(0, a - b);
        out |= uint32_t(r) << shift;
    }
    return out;
}

TEST(WordArithmetic, SaturatingSumAndDifferenceMatchPerByteArithmeticEverywhere)
{
    blit_test::Random r(0x5A7u);
    int failures = 0;
    for (uint32_t a = 0; a < 256 && failures < 10; ++a) {
        for (uint32_t b = 0; b < 256 && failures < 10; ++b) {
            for (int lane = 0; lane < 4; ++lane) {
                // The pair in one lane, random neighbours around it (their carries and borrows matter).
                const uint32_t mask = 0xFFu << (8 * lane);
                const uint32_t d = (r.Next() & ~mask) | a << (8 * lane);
                const uint32_t s = (r.Next() & ~mask) | b << (8 * lane);
                if (add::SaturatingAdd(d, s) != PerByte(d, s, true) ||
                    sub::SaturatingSubtract(d, s) != PerByte(d, s, false)) {
                    ADD_FAILURE() << std::hex << "d " << d << " s " << s;
                    ++failures;
                }
            }
        }
    }
}

} // namespace
