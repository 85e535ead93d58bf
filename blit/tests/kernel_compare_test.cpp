// Every filled portable table slot, operations 0 to 11, against the reference model, on seeded random
// surfaces and rectangles.
#include <climits>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "blit/blit_dispatch.h"
#include "blit/kernel_table.h"
#include "blit/reference/reference_blit.h"
#include "blit/surface.h"
#include "blit/tests/blit_test_support.h"

namespace {

using blit_test::Random;

// The destination offset cycles through four values, so 24 cases try each of them six times per
// slot.
constexpr int kCasesPerSlot = 24;

// Wild cases throw far-off, huge and extreme values in; tame ones stay near the surfaces so that most blits
// draw something.
int32_t RandomCoordinate(Random& r, int32_t limit, bool wild)
{
    // Half of the wild draws, cases 3 to 5, fall through to the tame range, so extreme and
    // ordinary coordinates meet in one blit.
    if (wild) {
        switch (r.Below(6)) {
        case 0:
            return r.Range(-(1 << 30), 1 << 30);
        case 1:
            return r.Chance(2) ? INT_MIN : INT_MAX;
        case 2:
            return r.Range(-40000, 40000);
        default:
            break;
        }
    }
    // Three in four land inside the surface; the others may start up to 4 pixels before it or past
    // its edge, which exercises clipping on both sides.
    return r.Chance(4) ? r.Range(-4, limit + 3) : r.Range(0, limit - 1);
}

int32_t RandomExtent(Random& r, bool wild)
{
    if (wild) {
        switch (r.Below(6)) {
        case 0:
            // Setting the low bit rules out 0, because a blit with a zero extent is refused and
            // would not reach a kernel.
            return int32_t(r.Next() | 1u); // huge, either sign
        case 1:
            return r.Chance(2) ? INT_MIN : INT_MAX;
        case 2:
            return r.Range(1, 40000) * (r.Chance(2) ? -1 : 1);
        default:
            break;
        }
    }
    // One extent in five is negative, so mirrored walks appear among the tame cases too. 0 cannot
    // come up.
    return r.Range(1, 45) * (r.Chance(5) ? -1 : 1);
}

uint32_t RandomTint(Random& r)
{
    // Byte values at the ends of the range and on both sides of 0x40, the neutral value; a third
    // of the bytes are drawn freely instead.
    static constexpr uint32_t kBytes[] = {0x00, 0x01, 0x20, 0x3F, 0x40, 0x41, 0x80, 0xC0, 0xFF};
    uint32_t tint = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t b = r.Chance(3) ? r.Below(256) : kBytes[r.Below(9)];
        tint |= b << shift;
    }
    // A neutral tint would drop the tint bit from the index and the blit would miss its slot, so
    // it is moved by one bit.
    return tint == kNeutralTint ? 0x40404041u : tint;
}

// Holds the geometry, the planes and the options of a case. Together with the slot, which encodes
// the operation and the depth flags, this describes the blit in a failure message.
std::string Describe(uint32_t index, int caseNo, const BlitDesc& d, const CQorvuSurface& src, const CQorvuSurface& dst,
                     bool same)
{
    std::ostringstream out;
    out << std::hex << "slot 0x" << index << std::dec << " case " << caseNo << ": src " << d.srcX << "," << d.srcY
        << " " << d.srcW << "x" << d.srcH << " of " << src.Width() << "x" << src.Height()
        << (src.HasDepth() ? "+z" : "") << ", dst " << d.dstX << "," << d.dstY << " " << d.dstW << "x" << d.dstH
        << " of " << dst.Width() << "x" << dst.Height() << (dst.HasDepth() ? "+z" : "") << (same ? " same surface" : "")
        << std::hex << ", alpha " << d.alpha << ", tint " << d.tint << ", z " << d.constDepth << ", filter "
        << d.filter;
    return out.str();
}

// Runs the same random blit through a kernel and through the model, on separate copies of the same
// surfaces. The counters build up over the cases of a test, so that it can check at the end that
// enough blits drew something and few were left uncompared.
class KernelCompareTest : public ::testing::Test {
protected:
    void SetUp() override { blit_test::InstallGuardedAllocator(); }
    void TearDown() override
    {
        // The forced and detected levels are global and would otherwise carry over into later
        // tests.
        ForcePortableKernels(false);
        ResetSimdLevel();
        blit_test::UninstallGuardedAllocator();
    }

    // Runs one random blit of the slot through BlitDispatch and through the model; false on a difference.
    bool RunCase(uint32_t index, int caseNo)
    {
        // The seed depends on the slot and the case number alone, so a reported case can be run
        // again by itself. Adding, removing or reordering draws below changes the cases that
        // follow from it.
        Random r(index * 2654435761u + uint32_t(caseNo) * 40503u + 1);
        const bool test = (index & kernel_bits::kDepthTest) != 0;
        const bool write = (index & kernel_bits::kDepthWrite) != 0;
        const bool constant = (index & kernel_bits::kConstDepth) != 0;
        const bool depthMode = test || write;
        // One case in eight blits a surface onto itself, which then shares its size and its depth
        // plane between source and destination.
        const bool same = r.Chance(8);

        const int32_t sw = r.Range(1, 40), sh = r.Range(1, 10);
        const int32_t dw = same ? sw : r.Range(1, 40), dh = same ? sh : r.Range(1, 10);
        // A slot with depth test or write is reachable only if the destination has a depth plane.
        // In the other slots a plane is added at random, to show that it is left alone.
        const bool dstDepth = depthMode || r.Chance(3);
        // In depth slots without a constant the source must supply the depth, or the index would
        // lose its depth bits.
        const bool srcDepth = same ? dstDepth : (depthMode && !constant) || r.Chance(3);
        // Offsets 0, 4, 8 and 12 put the destination at each pixel position within a 16-byte SSE2
        // register.
        const uint32_t offset = uint32_t(caseNo % 4) * 4;

        CQorvuSurface kernelSrc, kernelDst, modelSrc, modelDst;
        blit_test::MakeRandomSurface(&kernelDst, r, dw, dh, dstDepth, offset);
        modelDst.AllocPlanes(dw, dh, dstDepth, blit_test::TestAllocator());
        // The model starts from an exact copy, depth and padding included, so that later
        // differences come from the blits.
        blit_test::CopyBlock(kernelDst, &modelDst);
        if (!same) {
            blit_test::MakeRandomSurface(&kernelSrc, r, sw, sh, srcDepth, uint32_t(r.Below(16)) * 4);
            modelSrc.AllocPlanes(sw, sh, srcDepth, blit_test::TestAllocator());
            blit_test::CopyBlock(kernelSrc, &modelSrc);
        }
        // Random flags, equal on both sides, show whether the kernel changes the same bits as the
        // model and keeps the others.
        const uint16_t flags = uint16_t(r.Next());
        kernelDst.SetFlags(flags);
        modelDst.SetFlags(flags);

        BlitDesc desc;
        // Drawn once for the whole descriptor, so five blits in six stay near the surfaces and
        // have a fair chance to draw.
        const bool wild = r.Chance(6);
        desc.srcX = RandomCoordinate(r, sw, wild);
        desc.srcY = RandomCoordinate(r, sh, wild);
        desc.srcW = RandomExtent(r, wild);
        desc.srcH = RandomExtent(r, wild);
        desc.dstX = RandomCoordinate(r, dw, wild);
        desc.dstY = RandomCoordinate(r, dh, wild);
        desc.dstW = RandomExtent(r, wild);
        desc.dstH = RandomExtent(r, wild);
        desc.op = int32_t(index & kernel_bits::kOpMask);
        // 0 to 254, since 255 counts as no global alpha and would clear the slot's alpha bit.
        desc.alpha = (index & kernel_bits::kGlobalAlpha) != 0 ? r.Below(255) : 255;
        desc.tint = (index & kernel_bits::kTint) != 0 ? RandomTint(r) : kNeutralTint;
        desc.depthTest = test ? 1 : 0;
        desc.depthWrite = write ? 1 : 0;
        static constexpr uint32_t kConstDepths[] = {0x00000100, 0x000001FF, 0x00000200,
                                                    0xFF000200, 0x7F000300, 0x00FFFFFF};
        // Must not be 0, which means no constant; hence the forced low bit. Some values also carry
        // bits above the 24 bits of depth.
        desc.constDepth = constant ? (r.Chance(4) ? r.Next() | 1u : kConstDepths[r.Below(6)]) : 0;
        desc.spare = r.Next();
        desc.filter = (index & kernel_bits::kNearest) != 0 ? 2 : (index & kernel_bits::kBilinear) != 0 ? 1 : 0;

        // The two descriptors differ just in the source pointer, so that a blit onto itself also
        // stays within its own copy.
        BlitDesc kernelDesc = desc, modelDesc = desc;
        kernelDesc.source = same ? &kernelDst : &kernelSrc;
        modelDesc.source = same ? &modelDst : &modelSrc;
        const std::string what = Describe(index, caseNo, desc, *kernelDesc.source, kernelDst, same);
        // Confirms that the descriptor built above selects the intended slot. Without this, a
        // wrong bit would test another kernel and the case could still pass.
        if (BlitKernelIndex(kernelDesc, kernelDst) != index) {
            ADD_FAILURE() << "descriptor does not reach its slot: " << what;
            return false;
        }
        // Taken before the blit, so that m_drawn counts the blits that changed at least one
        // colour, depth or padding value.
        const std::vector<uint32_t> before = blit_test::BlockOf(kernelDst);
        BlitDispatch(kernelDesc, &kernelDst);
        m_drawn += blit_test::BlockOf(kernelDst) != before ? 1 : 0;
        ++m_cases;
        const bool sse2Slot = (index & kernel_bits::kSse2) != 0;
        // Must follow the dispatch, because the overlap check reads the job it staged. The guards
        // are still checked for these blits, even though their pixels are not compared.
        if (same && sse2Slot && desc.filter == 0 && blit_test::UnscaledAreasOverlap(kernelDst)) {
            ++m_overlapping;
            return blit_test::GuardsIntact();
        }
        // The model is told the level of the slot, so an SSE2 kernel is measured against the SSE2
        // rules rather than the portable ones.
        const reference::ReferenceResult result = reference::ReferenceBlit(
            modelDesc, &modelDst, sse2Slot ? reference::ReferenceLevel::Sse2 : reference::ReferenceLevel::Portable);
        bool ok = result == reference::ReferenceResult::Ran;
        // Compares whole blocks, so a stray write into the padding columns or the depth plane
        // counts as a difference too.
        ok = ok && blit_test::BlockOf(kernelDst) == blit_test::BlockOf(modelDst);
        ok = ok && kernelDst.Flags() == modelDst.Flags();
        // A separate source must come out unchanged; when both are one surface, the destination
        // comparison has covered it.
        ok = ok && (same || blit_test::BlockOf(kernelSrc) == blit_test::BlockOf(modelSrc));
        ok = ok && blit_test::GuardsIntact();
        if (!ok) {
            ADD_FAILURE() << "kernel and model differ: " << what;
        }
        return ok;
    }

    int m_drawn = 0;
    int m_cases = 0;
    int m_overlapping = 0;
};

// Walks the table and tries each filled slot the processor can run, giving up after ten failures.
// The closing counts guard against a loop that passes because it skipped too much.
TEST_F(KernelCompareTest, EveryFilledSlotMatchesTheModelOfItsLevel)
{
    const bool sse2 = DetectSimdLevel();
    int failures = 0;
    int portableSlots = 0;
    int sse2Slots = 0;
    for (uint32_t index = 0; index < kKernelTableSize && failures < 10; ++index) {
        const uint32_t op = index & kernel_bits::kOpMask;
        const bool scaled = (index & (kernel_bits::kBilinear | kernel_bits::kNearest)) != 0;
        if (op > 11 || (index & 0xC00) == 0xC00 || (scaled && (op == 5 || op == 9 || op == 11))) {
            continue; // empty slots
        }
        ASSERT_NE(BlitKernelTable[index], nullptr) << std::hex << "slot 0x" << index;
        const bool sse2Slot = (index & kernel_bits::kSse2) != 0;
        // On a processor without SSE2 these slots cannot be selected, and the final count then
        // expects 0 of them.
        if (sse2Slot && !sse2) {
            continue;
        }
        // Portable slots need the override once SSE2 has been detected; otherwise the index would
        // gain the SSE2 bit and RunCase would report a missed slot.
        ForcePortableKernels(!sse2Slot);
        (sse2Slot ? sse2Slots : portableSlots) += 1;
        for (int c = 0; c < kCasesPerSlot && failures < 10; ++c) {
            failures += RunCase(index, c) ? 0 : 1;
        }
    }
    EXPECT_EQ(failures, 0);
    // The random rectangles must reach pixels often enough to mean something.
    EXPECT_GT(m_drawn * 3, m_cases) << m_drawn << " of " << m_cases << " blits changed a pixel";
    // Fewer than one blit in ten may go without a pixel comparison because its areas overlap.
    EXPECT_LT(m_overlapping * 10, m_cases) << m_overlapping << " overlapping blits left uncompared";
    EXPECT_EQ(portableSlots, 960); // 12 operations x 32 variant bits x 3 filters, less 3 x 2 x 32 empty scaled
    EXPECT_EQ(sse2Slots, sse2 ? 960 : 0);
}

// Plain copies between distinct surfaces move whole rows, and rows that lie end to end in both planes as one
// block: those cases against the model, at both levels, with the guards checked for a move past the planes.
struct RowMoveCase {
    // Source and destination share the extents w and h, so the copies are 1:1. A negative h walks
    // the rows upward.
    int32_t srcW, srcH, dstW, dstH; // surfaces
    int32_t srcX, srcY, dstX, dstY, w, h;
};

// Chosen around the conditions for joining rows: the pitch, the direction, and what clipping
// leaves. In the third case the source starts at row 2 of 8, so 6 of the 10 rows asked for remain.
constexpr RowMoveCase kRowMoveCases[] = {
    {32, 8, 32, 8, 0, 0, 0, 0, 32, 8},          // whole surface onto one of its size: one block
    {32, 8, 32, 8, 0, 0, 0, 0, 32, -8},         // upward: row by row
    {32, 8, 32, 8, 0, 2, 0, 0, 32, 10},         // source rows run out: clipped before the block move
    {32, 8, 32, 8, 0, 0, 0, -3, 32, 8},         // destination starts above its plane
    {30, 8, 30, 8, 0, 0, 0, 0, 30, 8},          // pitch 32: rows of 30 are not end to end
    {30, 8, 30, 8, 0, 0, 0, 0, 32, 8},          // the padding columns count as inside: rows of 32
    {32, 8, 64, 8, 0, 0, 32, 0, 32, 8},         // destination rows apart
    {64, 8, 32, 8, 32, 0, 0, 0, 40, 8},         // source rows apart, clipped on the right of the destination
    {4, 1, 4, 1, 0, 0, 0, 0, 4, 1},             // one row
    {3, 5, 3, 5, 0, 0, 0, 0, 3, 5},             // narrow rows
    {256, 256, 256, 256, 0, 0, 0, 0, 256, 256}, // the benchmark's case
};

// Runs the listed copies at each level the processor has. Operation, filter, alpha and tint keep
// the defaults of BlitDesc, which is what makes these plain copies.
TEST_F(KernelCompareTest, PlainCopiesBetweenSurfacesMatchTheModel)
{
    const bool sse2 = DetectSimdLevel();
    for (bool sse2Level : {false, true}) {
        if (sse2Level && !sse2) {
            continue;
        }
        ForcePortableKernels(!sse2Level);
        for (const RowMoveCase& c : kRowMoveCases) {
            Random r(uint32_t(c.srcW * 131 + c.dstW * 7 + c.h));
            CQorvuSurface kernelSrc, kernelDst, modelSrc, modelDst;
            // Offsets 4 and 8 leave source and destination differently aligned, so a row move
            // cannot count on both being on a 16-byte boundary.
            blit_test::MakeRandomSurface(&kernelSrc, r, c.srcW, c.srcH, false, 4);
            blit_test::MakeRandomSurface(&kernelDst, r, c.dstW, c.dstH, false, 8);
            modelSrc.AllocPlanes(c.srcW, c.srcH, false, blit_test::TestAllocator());
            modelDst.AllocPlanes(c.dstW, c.dstH, false, blit_test::TestAllocator());
            blit_test::CopyBlock(kernelSrc, &modelSrc);
            blit_test::CopyBlock(kernelDst, &modelDst);
            BlitDesc desc;
            desc.srcX = c.srcX;
            desc.srcY = c.srcY;
            desc.dstX = c.dstX;
            desc.dstY = c.dstY;
            desc.srcW = desc.dstW = c.w;
            desc.srcH = desc.dstH = c.h;
            // Copied before the source is set, so each descriptor then gets the surface of its own
            // side.
            BlitDesc modelDesc = desc;
            desc.source = &kernelSrc;
            modelDesc.source = &modelSrc;
            BlitDispatch(desc, &kernelDst);
            // The model has to have run; if it refused, the comparison below would say nothing
            // about the copy, so the test stops here.
            ASSERT_EQ(reference::ReferenceBlit(modelDesc, &modelDst,
                                               sse2Level ? reference::ReferenceLevel::Sse2
                                                         : reference::ReferenceLevel::Portable),
                      reference::ReferenceResult::Ran);
            EXPECT_EQ(blit_test::BlockOf(kernelDst), blit_test::BlockOf(modelDst))
                << (sse2Level ? "SSE2 " : "portable ") << c.srcW << "x" << c.srcH << " onto " << c.dstW << "x" << c.dstH
                << ", " << c.w << "x" << c.h;
            // Checked while all four surfaces are alive, so the guards around the sources and the
            // model's copies are covered too.
            EXPECT_TRUE(blit_test::GuardsIntact());
        }
    }
}

} // namespace
