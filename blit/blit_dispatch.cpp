/*
 * Turns a blit description into one call through BlitKernelTable. The descriptor is checked, its
 * fields are staged in the destination's own job record, and an index built from operation, alpha,
 * tint, depth, instruction set and filter picks the kernel. The kernel is handed just the
 * destination, so staging has to come first. The instruction-set level and the portable override
 * are process-wide and read at each lookup.
 */
#include "blit/blit_dispatch.h"

#include "blit/kernel_table.h"
#include "blit/surface.h"
#include "host/cpu.h"

namespace {

SimdLevel s_simdLevel = SimdLevel::Portable;
bool s_forcePortable = false;

uint32_t IndexFromStaged(const BlitDesc& desc, const CQorvuSurface& dst, uint32_t alphaByte, uint32_t tint)
{
    using namespace kernel_bits;
    const CQorvuSurface& src = *desc.source;
    uint32_t index = uint32_t(desc.op); // unmasked: 16 to 63 reach the alpha and tint bits
    if (alphaByte < 255) {
        index |= kGlobalAlpha;
    }
    // A tint byte of 0x40 multiplies by 64 before a shift right by 6, which leaves the channel as
    // it was, so the neutral tint needs no tinting kernel.
    if (tint != kNeutralTint) {
        index |= kTint;
    }
    // A constant depth can stand in for the source's depth plane. With neither, or with no plane
    // in the destination, the test and write flags are ignored.
    const bool depthSource = desc.constDepth != 0 || src.HasDepth();
    if (dst.HasDepth() && depthSource) {
        index |= desc.depthTest != 0 ? kDepthTest : 0;
        index |= desc.depthWrite != 0 ? kDepthWrite : 0;
    }
    if (desc.constDepth != 0) {
        index |= kConstDepth;
    }
    if (!s_forcePortable) {
        index |= uint32_t(s_simdLevel);
    }
    switch (desc.filter) {
    case int32_t(BlitFilter::None):
        break;
    case int32_t(BlitFilter::Bilinear):
        index |= kBilinear;
        break;
    case int32_t(BlitFilter::Nearest):
        index |= kNearest;
        break;
    default:
        index |= kBadFilter;
        break;
    }
    return index;
}

bool Refused(const BlitDesc& desc, const CQorvuSurface& dst)
{
    // Op words above 63 would reach the depth bits of the index without the planes those kernels need.
    return desc.op < 0 || desc.op > 63 || desc.source == nullptr || desc.srcW == 0 || desc.srcH == 0 ||
           desc.dstW == 0 || desc.dstH == 0 || dst.ReadPixels() == nullptr || desc.source->ReadPixels() == nullptr;
}

} // namespace

uint32_t BlitKernelIndex(const BlitDesc& desc, const CQorvuSurface& dst)
{
    if (desc.source == nullptr) {
        return kKernelTableSize;
    }
    return IndexFromStaged(desc, dst, desc.alpha & 0xFFu, desc.tint);
}

void StageBlitJob(const BlitDesc& desc, CQorvuSurface* dst)
{
    BlitJob& job = dst->MutableJob();
    job.dst = dst;
    job.src = desc.source;
    job.dstX = desc.dstX;
    job.dstY = desc.dstY;
    job.dstW = desc.dstW;
    job.dstH = desc.dstH;
    job.srcX = desc.srcX;
    job.srcY = desc.srcY;
    job.srcW = desc.srcW;
    job.srcH = desc.srcH;
    // With 0x12345680 held and a descriptor alpha of 0x1FF, the job gets 0x123456FF.
    job.alpha = (job.alpha & ~0xFFu) | (desc.alpha & 0xFFu);
    job.tint = desc.tint;
    job.constDepth = desc.constDepth;
    job.spare = desc.spare;
}

void BlitDispatch(const BlitDesc& desc, CQorvuSurface* dst)
{
    if (dst == nullptr || Refused(desc, *dst)) {
        return;
    }
    StageBlitJob(desc, dst);
    const BlitJob& job = dst->Job();

    // A depth mode whose planes are missing never reaches a kernel: its bits are left out of the index.
    const uint32_t index = IndexFromStaged(desc, *dst, job.AlphaByte(), job.tint);
    if (index >= kKernelTableSize || BlitKernelTable[index] == nullptr) {
        return;
    }
    // Reached only with a kernel in hand, so a refused or unmatched blit does not mark the
    // destination as changed.
    dst->MarkChanged();
    BlitKernelTable[index](*dst);
    dst->SetFlags(uint16_t(dst->Flags() & ~1u));
}

bool DetectSimdLevel()
{
    s_simdLevel = SimdLevel::Portable;
    const host::CpuFeatures cpu = host::QueryCpuFeatures();
    if (cpu.hasCpuid && cpu.mmx && cpu.sse2) {
        s_simdLevel = SimdLevel::Sse2;
    }
    return s_simdLevel == SimdLevel::Sse2;
}

SimdLevel GetSimdLevel()
{
    return s_simdLevel;
}

void ResetSimdLevel()
{
    s_simdLevel = SimdLevel::Portable;
}

void ForcePortableKernels(bool on)
{
    // The level itself is left alone, so GetSimdLevel still reports the detected one while this is
    // on.
    s_forcePortable = on;
}
