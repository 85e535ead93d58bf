#pragma once

// The definitions of the kernel slots, for the translation units of kernel_slots/ only: each instantiates
// the slots of one range of 256 table indices with QV_KERNEL_SLOTS_256(first), or of 128 where the kernels
// are heavy (the unscaled SSE2 ones). Slots that share another index's kernel instantiate nothing.

#include "blit/kernel_slot.h"

template <uint32_t kIndex>
void KernelSlot<kIndex>::Run(CQorvuSurface& dst) requires(kernel_families::IsServingIndex(kIndex))
{
    kernel_families::Families::Run<VariantOfIndex(kIndex)>(dst);
}

// clang-format off
#define QV_KERNEL_SLOT(i) template struct KernelSlot<(i)>;
#define QV_KERNEL_SLOTS_4(i) QV_KERNEL_SLOT(i) QV_KERNEL_SLOT((i) + 1) QV_KERNEL_SLOT((i) + 2) QV_KERNEL_SLOT((i) + 3)
#define QV_KERNEL_SLOTS_16(i) \
    QV_KERNEL_SLOTS_4(i) QV_KERNEL_SLOTS_4((i) + 4) QV_KERNEL_SLOTS_4((i) + 8) QV_KERNEL_SLOTS_4((i) + 12)
#define QV_KERNEL_SLOTS_64(i) \
    QV_KERNEL_SLOTS_16(i) QV_KERNEL_SLOTS_16((i) + 16) QV_KERNEL_SLOTS_16((i) + 32) QV_KERNEL_SLOTS_16((i) + 48)
#define QV_KERNEL_SLOTS_128(i) QV_KERNEL_SLOTS_64(i) QV_KERNEL_SLOTS_64((i) + 64)
#define QV_KERNEL_SLOTS_256(i) QV_KERNEL_SLOTS_128(i) QV_KERNEL_SLOTS_128((i) + 128)
// clang-format on
