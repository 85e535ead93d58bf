#include "blit/kernel_table.h"

#include <utility>

#include "blit/copy_blend/copy_blend.h"

namespace {

// The registration: every family, in order of preference.
template <KernelVariant V> constexpr BlitKernel FamilyKernel()
{
    if constexpr (copy_blend::Serves(V)) {
        return &copy_blend::Kernel<V>;
    } else {
        return nullptr;
    }
}

template <uint32_t kIndex> constexpr BlitKernel EntryFor()
{
    constexpr KernelVariant v = VariantOfIndex(kIndex);
    constexpr BlitKernel own = FamilyKernel<v>();
    if constexpr (own != nullptr || v.level == SimdLevel::Portable) {
        return own;
    } else {
        // No kernel of this instruction set: the portable kernel of the same variant serves.
        constexpr KernelVariant portable = {v.op, v.filter, v.globalAlpha, v.tint, v.depth, SimdLevel::Portable};
        return FamilyKernel<portable>();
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
