#pragma once

#include <cstdint>

// Facts about the processor: the feature bits the blit layer chooses its kernels by, and the raw
// CPUID leaves the system probe names the processor from.
namespace host {

// CPUID of leaf (and sub-leaf); false on a processor without the instruction.
bool QueryCpuid(uint32_t leaf, uint32_t subleaf, uint32_t regs[4]);

struct CpuFeatures {
    bool hasCpuid = false;
    bool mmx = false;
    bool sse2 = false;
};

CpuFeatures QueryCpuFeatures();

} // namespace host
