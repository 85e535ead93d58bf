#pragma once

// The SSE2 family as the kernel table registers it: the even operations it has kernels for, every filter.
// The odd operations keep their portable kernels at this level (the table falls back to them).

#include "blit/copy_blend/copy_blend.h"
#include "blit/kernel_variant.h"
#include "blit/sse2/sse2_kernels.h"

namespace sse2 {

template <BlitOp kOp> struct OpOf;
template <> struct OpOf<BlitOp::Copy> {
    using Type = CopyOp;
    using Rules = copy_blend::Rules;
};
template <> struct OpOf<BlitOp::Blend> {
    using Type = BlendOp;
    using Rules = copy_blend::Rules;
};

struct Family {
    static constexpr bool Serves(const KernelVariant& v)
    {
        return v.level == SimdLevel::Sse2 && (v.op == BlitOp::Copy || v.op == BlitOp::Blend);
    }

    template <KernelVariant V> static void Kernel(CQorvuSurface& dst)
    {
        sse2::Kernel<typename OpOf<V.op>::Rules, typename OpOf<V.op>::Type, V>(dst);
    }
};

} // namespace sse2
