#pragma once

// The kernel scheme.
//
// A kernel is one fixed combination of operation, filter, global alpha, tint, depth mode and instruction set:
// a KernelVariant. The 3072-entry BlitKernelTable is built at compile time (kernel_table.cpp): every index is
// decoded into a variant, the variant is made canonical (the index bits that an operation ignores are dropped,
// so entries that mean the same thing share one kernel), and the first registered family that serves the
// canonical variant supplies the kernel, a template instantiated for exactly that variant. The table sees only
// the kernels' declarations (kernel_slot.h); they are instantiated over the translation units of kernel_slots/,
// 256 or 128 indices each, so that no one of them holds the whole build.
//
// A portable family is a folder (copy_blend/, add/, sub/) holding
//   - operation traits, one type per operation (see PixelStep in frame/walk.h for what the frame asks):
//       kHiddenPixelsSkip  a failing depth test skips the pixel (Copy, Add, Sub), or else the operation
//                          weighs it by the destination's see-through byte k;
//       kPlainCopy         the plain variant may move whole rows;
//       Combine<kGlobalAlpha, kDepthFactor>(s, d, k, g) → drawn
//                          the per-pixel rule with the family's rounding and weights; "drawn" decides the
//                          depth write, so the write rule is the operation's too;
//   - frame rules (frame/walk.h, blit_frame::FrameRules<...>): kSourceLead, how the scaled walk turns the
//     source's leading overhang into skipped destination pixels, and kNegativeScaledDestination. A family may
//     pick its rules per variant: copy_blend/ converts the lead by the scale everywhere, sub/ counts it one for
//     one, add/ does both (Add and the bilinear AddBlend one for one, the nearest AddBlend and the scaled
//     AddBlendMaxAlpha by the scale);
//   - a `Family` type: `static constexpr bool Serves(KernelVariant)` and `template <KernelVariant V> static
//     void Kernel(CQorvuSurface&)`, usually blit_frame::PortableKernel<Rules, OpTraits, V>. Serves decides
//     which slots stay empty (the scaled slots of AddMaxAlpha, SubMaxAlpha and SubBlendMaxAlpha).
// Shared per-pixel helpers (tint, lerps, the one-product weight EffectiveAlpha, the depth comparison) are in
// frame/pixel.h; an operation's own word arithmetic (the saturating sum, the saturating difference) in its
// family's header.
// Adding a family: write its folder as above, include its header in kernel_families.h and add its Family to
// `Families` there; add its sources (if any) to blit/CMakeLists.txt, and its rules to reference/.
// sse2/ is the SSE2 family: the even operations 0 to 10 at SimdLevel::Sse2, every filter, with its own pixel
// steps in 128-bit registers (sse2_kernels.h), its own 1:1 row engine (blocks of 1, 2 and 4 pixels by the row
// program of row_program.h) and the portable frame's clipping, samplers and each operation's frame rules for
// the scaled walks (sse2_family.h). Where no SSE2 kernel serves a slot, the table falls back to the portable
// kernel of the same variant (so odd operations share their portable kernels at both levels). The reference
// model's ReferenceLevel::Sse2 holds the SSE2 weighted arithmetic.

#include <cstdint>

#include "blit/blit_types.h"

constexpr uint32_t kKernelTableSize = 3072;

namespace kernel_bits {
constexpr uint32_t kOpMask = 0xF;
constexpr uint32_t kGlobalAlpha = 0x10;
constexpr uint32_t kTint = 0x20;
constexpr uint32_t kDepthTest = 0x40;
constexpr uint32_t kDepthWrite = 0x80;
constexpr uint32_t kConstDepth = 0x100;
constexpr uint32_t kSse2 = 0x200;
constexpr uint32_t kBilinear = 0x400;
constexpr uint32_t kNearest = 0x800;
constexpr uint32_t kBadFilter = 0x1000;
} // namespace kernel_bits

struct KernelVariant {
    BlitOp op = BlitOp::Copy;
    BlitFilter filter = BlitFilter::None;
    bool globalAlpha = false;
    bool tint = false;
    DepthMode depth = DepthMode::None;
    SimdLevel level = SimdLevel::Portable;

    constexpr bool operator==(const KernelVariant&) const = default;
};

constexpr bool TestsDepth(DepthMode m)
{
    return m == DepthMode::Test || m == DepthMode::TestWrite || m == DepthMode::ConstTest ||
           m == DepthMode::ConstTestWrite;
}

constexpr bool WritesDepth(DepthMode m)
{
    return m == DepthMode::Write || m == DepthMode::TestWrite || m == DepthMode::ConstWrite ||
           m == DepthMode::ConstTestWrite;
}

constexpr bool UsesConstDepth(DepthMode m)
{
    return m == DepthMode::ConstTest || m == DepthMode::ConstWrite || m == DepthMode::ConstTestWrite;
}

// The depth mode of index bits 6-8; the constant-depth bit alone is mode None.
constexpr DepthMode DepthModeOfBits(uint32_t index)
{
    const bool test = (index & kernel_bits::kDepthTest) != 0;
    const bool write = (index & kernel_bits::kDepthWrite) != 0;
    const bool constant = (index & kernel_bits::kConstDepth) != 0;
    if (!test && !write) {
        return DepthMode::None;
    }
    if (constant) {
        return test && write ? DepthMode::ConstTestWrite : test ? DepthMode::ConstTest : DepthMode::ConstWrite;
    }
    return test && write ? DepthMode::TestWrite : test ? DepthMode::Test : DepthMode::Write;
}

// Operations whose per-pixel rule takes no global alpha: the alpha bit selects the same kernel.
constexpr bool OpIgnoresGlobalAlpha(BlitOp op)
{
    return op == BlitOp::Copy || op == BlitOp::CopyMaxAlpha || op == BlitOp::Add || op == BlitOp::AddMaxAlpha ||
           op == BlitOp::Sub || op == BlitOp::SubMaxAlpha;
}

// Decodes a table index (below kKernelTableSize) into its canonical variant. Op values 12 to 15 decode with
// their raw value; no family serves them.
constexpr KernelVariant VariantOfIndex(uint32_t index)
{
    KernelVariant v;
    v.op = BlitOp(int32_t(index & kernel_bits::kOpMask));
    v.filter = (index & kernel_bits::kNearest) != 0    ? BlitFilter::Nearest
               : (index & kernel_bits::kBilinear) != 0 ? BlitFilter::Bilinear
                                                       : BlitFilter::None;
    v.globalAlpha = (index & kernel_bits::kGlobalAlpha) != 0 && !OpIgnoresGlobalAlpha(v.op);
    v.tint = (index & kernel_bits::kTint) != 0;
    v.depth = DepthModeOfBits(index);
    v.level = (index & kernel_bits::kSse2) != 0 ? SimdLevel::Sse2 : SimdLevel::Portable;
    return v;
}

// The lowest index of a variant (its alpha bit set only where the operation honours it).
constexpr uint32_t IndexOfVariant(const KernelVariant& v)
{
    uint32_t index = uint32_t(v.op) & kernel_bits::kOpMask;
    index |= v.filter == BlitFilter::Bilinear  ? kernel_bits::kBilinear
             : v.filter == BlitFilter::Nearest ? kernel_bits::kNearest
                                               : 0;
    index |= v.globalAlpha ? kernel_bits::kGlobalAlpha : 0;
    index |= v.tint ? kernel_bits::kTint : 0;
    index |= TestsDepth(v.depth) ? kernel_bits::kDepthTest : 0;
    index |= WritesDepth(v.depth) ? kernel_bits::kDepthWrite : 0;
    index |= UsesConstDepth(v.depth) ? kernel_bits::kConstDepth : 0;
    index |= v.level == SimdLevel::Sse2 ? kernel_bits::kSse2 : 0;
    return index;
}
