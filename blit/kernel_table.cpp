#include "blit/kernel_table.h"

#include <utility>

#include "blit/kernel_slot.h"

namespace {

// Only declarations of the kernels are seen here: each entry is the address of the slot that serves it,
// instantiated in kernel_slots/.
template <uint32_t kIndex> constexpr BlitKernel EntryFor()
{
    constexpr uint32_t serving = kernel_families::ServingIndex(kIndex);
    if constexpr (serving < kKernelTableSize) {
        return &KernelSlot<serving>::Run;
    } else {
        return nullptr;
    }
}

template <uint32_t... kIndices>
constexpr std::array<BlitKernel, kKernelTableSize> BuildTable(std::integer_sequence<uint32_t, kIndices...>)
{
    return {EntryFor<kIndices>()...};
}

} // namespace

constinit const std::array<BlitKernel, kKernelTableSize> BlitKernelTable =
    BuildTable(std::make_integer_sequence<uint32_t, kKernelTableSize>());
