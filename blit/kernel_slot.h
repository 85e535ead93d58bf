#pragma once

// One kernel of the table, named by the lowest index it serves. The table sees only this declaration; the
// kernels are instantiated over the translation units of kernel_slots/ (kernel_slot_kernels.h), a range of
// indices each, so the build compiles them in parallel.

#include <cstdint>

#include "blit/kernel_families.h"

template <uint32_t kIndex> struct KernelSlot {
    static void Run(CQorvuSurface& dst) requires(kernel_families::IsServingIndex(kIndex));
};
