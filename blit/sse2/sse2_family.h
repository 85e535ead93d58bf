#pragma once

// The SSE2 family as the kernel table registers it: the even operations Copy, Blend, Add, AddBlend, Sub and
// SubBlend, every filter. The odd operations keep their portable kernels at this level (the table falls back
// to them). The scaled walks keep the frame rules of each operation's portable family.

#include "blit/add/add.h"
#include "blit/copy_blend/copy_blend.h"
#include "blit/kernel_variant.h"
#include "blit/sse2/sse2_kernels.h"
#include "blit/sub/sub.h"

namespace sse2 {

template <BlitOp kOp> struct OpOf;
template <> struct OpOf<BlitOp::Copy> {
    using Type = CopyOp;
};
template <> struct OpOf<BlitOp::Blend> {
    using Type = BlendOp;
};
template <> struct OpOf<BlitOp::Add> {
    using Type = AddOp;
};
template <> struct OpOf<BlitOp::AddBlend> {
    using Type = AddBlendOp;
};
template <> struct OpOf<BlitOp::Sub> {
    using Type = SubOp;
};
template <> struct OpOf<BlitOp::SubBlend> {
    using Type = SubBlendOp;
};

template <KernelVariant V> constexpr blit_frame::SourceLeadRule LeadRuleOf()
{
    if constexpr (V.op == BlitOp::Copy || V.op == BlitOp::Blend) {
        return copy_blend::Rules::kSourceLead;
    } else if constexpr (V.op == BlitOp::Add || V.op == BlitOp::AddBlend) {
        return add::LeadRuleOf(V.op, V.filter);
    } else {
        return sub::Rules::kSourceLead;
    }
}

struct Family {
    static constexpr bool Serves(const KernelVariant& v)
    {
        const int32_t op = int32_t(v.op);
        return v.level == SimdLevel::Sse2 && op >= 0 && op <= 10 && op % 2 == 0;
    }

    template <KernelVariant V> static void Kernel(CQorvuSurface& dst)
    {
        using Rules = blit_frame::FrameRules<LeadRuleOf<V>()>;
        sse2::Kernel<Rules, typename OpOf<V.op>::Type, V>(dst);
    }
};

} // namespace sse2
