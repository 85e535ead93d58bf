#include "blit/kernel_table.h"

#include <utility>

#include "blit/add/add.h"
#include "blit/copy_blend/copy_blend.h"
#include "blit/sse2/sse2_family.h"
#include "blit/sub/sub.h"

namespace {

// The families, in order of preference. Each has `static constexpr bool Serves(KernelVariant)` and
// `template <KernelVariant V> static void Kernel(CQorvuSurface&)`; adding a family is adding it here.
template <class... Families> struct Registry {
    template <KernelVariant V> static constexpr bool Serves() { return (Families::Serves(V) || ...); }

    template <KernelVariant V, class First, class... Rest> static constexpr BlitKernel KernelFrom()
    {
        if constexpr (First::Serves(V)) {
            return &First::template Kernel<V>;
        } else if constexpr (sizeof...(Rest) > 0) {
            return KernelFrom<V, Rest...>();
        } else {
            return nullptr;
        }
    }

    template <KernelVariant V> static constexpr BlitKernel Kernel() { return KernelFrom<V, Families...>(); }
};

using Families = Registry<copy_blend::Family, add::Family, sub::Family, sse2::Family>;

template <uint32_t kIndex> constexpr BlitKernel EntryFor()
{
    constexpr KernelVariant v = VariantOfIndex(kIndex);
    if constexpr (Families::Serves<v>() || v.level == SimdLevel::Portable) {
        return Families::Kernel<v>();
    } else {
        // No kernel of this instruction set: the portable kernel of the same variant serves.
        constexpr KernelVariant portable = {v.op, v.filter, v.globalAlpha, v.tint, v.depth, SimdLevel::Portable};
        return Families::Kernel<portable>();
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
