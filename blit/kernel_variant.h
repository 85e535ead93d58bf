#pragma once

// The kernel scheme.
//
// A kernel is one fixed combination of operation, filter, global alpha, tint, depth mode and instruction set:
// a KernelVariant. The 3072-entry BlitKernelTable is built at compile time (kernel_table.cpp): every index is
// decoded into a variant, the variant is made canonical (the index bits that an operation ignores are dropped,
// so entries that mean the same thing share one kernel), and the first family that serves the canonical
// variant supplies the kernel, a template instantiated for exactly that variant.
//
// A family is a folder (copy_blend/, add/, sub/, sse2/) with
//   - its operation traits: the per-pixel rule of each operation it serves, with the family's rounding,
//     weights and depth-write rule as static members (see frame/pixel_step.h for what the frame asks);
//   - its frame rules: how the scaled walk trims source overhangs and what negative scaled destination
//     extents do (frame/walk.h, FrameRules);
//   - a registration header with `constexpr bool Serves(KernelVariant)` and `template <KernelVariant V>
//     void Kernel(CQorvuSurface&)`, listed once in kernel_table.cpp.
// Portable families reuse the frame in frame/ (walks, clipping, samplers, tint, depth), so their kernels hold
// no option test inside the pixel loop: every option is a template parameter.
// An SSE2 family registers for SimdLevel::Sse2; where no family serves a variant at that level, the table
// falls back to the portable kernel of the same variant.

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
