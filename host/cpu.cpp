#include "host/cpu.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace host {

CpuFeatures QueryCpuFeatures()
{
    CpuFeatures features;
#if defined(__x86_64__) || defined(__i386__)
    unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
    // __get_cpuid checks that function 1 exists (and, on 32-bit builds, that CPUID itself does).
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) != 0) {
        features.hasCpuid = true;
        features.mmx = (edx & bit_MMX) != 0;
        features.sse2 = (edx & bit_SSE2) != 0;
    }
#endif
    return features;
}

} // namespace host
