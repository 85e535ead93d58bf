/*
 * Reads raw CPUID leaves and takes the MMX and SSE2 bits from leaf 1, once leaf 0 has shown that
 * leaf 1 exists.
 */
#include "host/cpu.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace host {

bool QueryCpuid(uint32_t leaf, uint32_t subleaf, uint32_t regs[4])
{
    unsigned a = 0, b = 0, c = 0, d = 0;
    // A leaf above the highest of its basic or extended range reads as zeros, yet answers true
    // where CPUID exists.
    if (__get_cpuid_max(leaf & 0x80000000u, nullptr) < leaf) {
        regs[0] = regs[1] = regs[2] = regs[3] = 0;
        return __get_cpuid_max(0, nullptr) != 0;
    }
    __cpuid_count(leaf, subleaf, a, b, c, d);
    regs[0] = a;
    regs[1] = b;
    regs[2] = c;
    regs[3] = d;
    return true;
}

CpuFeatures QueryCpuFeatures()
{
    CpuFeatures features;
    uint32_t regs[4];
    if (QueryCpuid(0, 0, regs) && regs[0] >= 1 && QueryCpuid(1, 0, regs)) {
        features.hasCpuid = true;
        features.mmx = (regs[3] & bit_MMX) != 0;
        features.sse2 = (regs[3] & bit_SSE2) != 0;
    }
    return features;
}

} // namespace host
