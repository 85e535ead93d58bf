#pragma once

// The registered kernel families and which kernel serves each table index. Included by the table (which only
// asks which slot serves an index) and by the slot definitions (which instantiate the kernels).

#include <cstdint>

#include "blit/add/add.h"
#include "blit/copy_blend/copy_blend.h"
#include "blit/kernel_variant.h"
#include "blit/sse2/sse2_family.h"
#include "blit/sub/sub.h"

class CQorvuSurface;

namespace kernel_families {

// The families, in order of preference. Each has `static constexpr bool Serves(KernelVariant)` and
// `template <KernelVariant V> static void Kernel(CQorvuSurface&)`; adding a family is adding it here.
template <class... Families> struct Registry {
    static constexpr bool Serves(const KernelVariant& v) { return (Families::Serves(v) || ...); }

    template <KernelVariant V, class First, class... Rest> static void RunFrom(CQorvuSurface& dst)
    {
        if constexpr (First::Serves(V)) {
            First::template Kernel<V>(dst);
        } else {
            static_assert(sizeof...(Rest) > 0, "no family serves this variant");
            RunFrom<V, Rest...>(dst);
        }
    }

    // The first serving family's kernel of V.
    template <KernelVariant V> static void Run(CQorvuSurface& dst) { RunFrom<V, Families...>(dst); }
};

using Families = Registry<copy_blend::Family, add::Family, sub::Family, sse2::Family>;

// The lowest index whose kernel serves `index`: the canonical variant's own index, or that of its portable
// twin where no family has a kernel at the index's level; kKernelTableSize where the entry stays empty.
constexpr uint32_t ServingIndex(uint32_t index)
{
    KernelVariant v = VariantOfIndex(index);
    if (!Families::Serves(v) && v.level != SimdLevel::Portable) {
        v.level = SimdLevel::Portable;
    }
    return Families::Serves(v) ? IndexOfVariant(v) : kKernelTableSize;
}

// Whether the kernel for `index` is instantiated under that index (every other index shares one of these).
constexpr bool IsServingIndex(uint32_t index)
{
    return ServingIndex(index) == index;
}

} // namespace kernel_families
