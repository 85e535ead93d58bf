// The dispatcher: refusals, the kernel index, the table's shape and sharing, the content mark.
#include <array>
#include <set>

#include <gtest/gtest.h>

#include "blit/blit_dispatch.h"
#include "blit/kernel_table.h"
#include "blit/reference/reference_blit.h"
#include "blit/surface.h"
#include "blit/tests/blit_test_support.h"

namespace {

// Offers four 8x4 surfaces, one pair with a depth plane and one without, so a test can choose
// which planes a blit finds. The SIMD level is reset around each test because it is global; until
// a test detects it, expected indices carry no SSE2 bit.
class DispatchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Must come before the allocations below, so that the surfaces get guarded blocks.
        blit_test::InstallGuardedAllocator();
        ResetSimdLevel();
        ForcePortableKernels(false);
        ASSERT_TRUE(m_src.AllocPlanes(8, 4, true, blit_test::TestAllocator()));
        ASSERT_TRUE(m_dst.AllocPlanes(8, 4, true, blit_test::TestAllocator()));
        ASSERT_TRUE(m_plainSrc.Create(8, 4, blit_test::TestAllocator()));
        ASSERT_TRUE(m_plainDst.Create(8, 4, blit_test::TestAllocator()));
    }
    void TearDown() override
    {
        // The surfaces go back while the guarded calls are still installed, since their pointers
        // are not the start of the raw allocation.
        m_src.Release();
        m_dst.Release();
        m_plainSrc.Release();
        m_plainDst.Release();
        ResetSimdLevel();
        blit_test::UninstallGuardedAllocator();
    }

    // A valid 4x2 blit at the origin, smaller than the surfaces so that pixels outside it can be
    // checked. Fields not set here keep the defaults of BlitDesc, which the tests rely on for a
    // plain copy.
    BlitDesc Desc(CQorvuSurface* src) const
    {
        BlitDesc d;
        d.source = src;
        d.srcW = d.dstW = 4;
        d.srcH = d.dstH = 2;
        return d;
    }

    CQorvuSurface m_src, m_dst, m_plainSrc, m_plainDst;
};

// One descriptor with the planes it meets and the slot it must select. The index is a sum of bits:
// the operation in the low four, 0x10 global alpha, 0x20 tint, 0x40 depth test, 0x80 depth write,
// 0x100 constant depth, then the filter. Operation 0 with a test, a constant depth and a
// destination depth plane gives 0x40 + 0x100 = 0x140.
struct IndexCase {
    const char* what;
    int32_t op, filter;
    uint32_t alpha, tint, constDepth;
    int32_t test, write;
    bool srcDepth, dstDepth;
    uint32_t index;
};

// clang-format off
constexpr IndexCase kIndexCases[] = {
    {"blend, alpha 254",             2, 0, 254, kNeutralTint, 0, 0, 0, true, true, 0x012},
    {"blend, alpha 255",             2, 0, 255, kNeutralTint, 0, 0, 0, true, true, 0x002},
    {"alpha word's high bytes",      2, 0, 0x1FF, kNeutralTint, 0, 0, 0, true, true, 0x002},
    {"tint one bit off",             0, 0, 255, 0x40404041u, 0, 0, 0, true, true, 0x020},
    {"test and write",               0, 0, 255, kNeutralTint, 0, 1, 1, true, true, 0x0C0},
    {"no destination depth",         0, 0, 255, kNeutralTint, 0, 1, 1, true, false, 0x000},
    {"no source depth, no constant", 0, 0, 255, kNeutralTint, 0, 1, 1, false, true, 0x000},
    {"constant without source depth", 0, 0, 255, kNeutralTint, 5, 1, 0, false, true, 0x140},
    {"constant, no flags",           0, 0, 255, kNeutralTint, 5, 0, 0, true, true, 0x100},
    {"bilinear",                     3, 1, 255, kNeutralTint, 0, 0, 0, true, true, 0x403},
    {"nearest",                      1, 2, 255, kNeutralTint, 0, 0, 0, true, true, 0x801},
    {"filter 3",                     0, 3, 255, kNeutralTint, 0, 0, 0, true, true, 0x1000},
    {"op 16",                        16, 0, 255, kNeutralTint, 0, 0, 0, true, true, 0x010},
};
// clang-format on

TEST_F(DispatchTest, KernelIndexFollowsTheDescriptorAndThePlanes)
{
    for (const IndexCase& c : kIndexCases) {
        // The planes matter as much as the flags: test and write drop out of the index when the
        // destination has no depth, or when neither a source plane nor a constant supplies one.
        CQorvuSurface* src = c.srcDepth ? &m_src : &m_plainSrc;
        const CQorvuSurface& dst = c.dstDepth ? m_dst : m_plainDst;
        BlitDesc d = Desc(src);
        d.op = c.op;
        d.filter = c.filter;
        d.alpha = c.alpha;
        d.tint = c.tint;
        d.constDepth = c.constDepth;
        d.depthTest = c.test;
        d.depthWrite = c.write;
        EXPECT_EQ(BlitKernelIndex(d, dst), c.index) << c.what;
    }
}

TEST_F(DispatchTest, TableHoldsEveryOperationsKernelsWithTheirSharing)
{
    // Sets count distinct kernels, so slots that share a kernel add one entry. portable splits the
    // portable slots by operation, all joins them, and everyLevel also takes in the SSE2 slots.
    std::array<std::set<BlitKernel>, 12> portable;
    std::set<BlitKernel> all, everyLevel;
    int filled = 0;
    for (uint32_t index = 0; index < kKernelTableSize; ++index) {
        const BlitKernel k = BlitKernelTable[index];
        const uint32_t op = index & kernel_bits::kOpMask;
        const bool scaled = (index & 0xC00) != 0;
        // No operation 12 to 15, no filter bits 0xC00, no scaled AddMaxAlpha, SubMaxAlpha, SubBlendMaxAlpha.
        if (op >= 12 || (index & 0xC00) == 0xC00 || (scaled && (op == 5 || op == 9 || op == 11))) {
            EXPECT_EQ(k, nullptr) << std::hex << index;
            continue;
        }
        // Fatal, so that a null slot is not counted as a kernel in the sets.
        ASSERT_NE(k, nullptr) << std::hex << index;
        ++filled;
        everyLevel.insert(k);
        if ((index & kernel_bits::kSse2) == 0) {
            portable[op].insert(k);
            all.insert(k);
        }
        // The sharing rules: the constant bit alone, the alpha bit of the operations that ignore it, and the
        // SSE2 bit of the operations without SSE2 kernels of their own.
        if ((index & 0x1C0) == 0x100) {
            EXPECT_EQ(k, BlitKernelTable[index & ~0x100u]) << std::hex << index;
        }
        // These operations ignore global alpha, so 0x014 must hold the same kernel as 0x004.
        if (op <= 1 || op == 4 || op == 5 || op == 8 || op == 9) {
            EXPECT_EQ(k, BlitKernelTable[index & ~0x10u]) << std::hex << index;
        }
        // Odd operations serve both levels with the same kernel: 0x203 must equal 0x003.
        if (op % 2 == 1) {
            EXPECT_EQ(k, BlitKernelTable[index & ~0x200u]) << std::hex << index;
        }
    }
    // 12 operations x 3 filters x 32 variant bits x 2 levels, less the scaled slots of operations 5, 9 and 11.
    EXPECT_EQ(filled, 1920);
    // Per filter 14 kernels where global alpha is ignored, 28 where it is honoured; 5, 9 and 11 are 1:1 only.
    constexpr std::array<size_t, 12> kKernelsPerOp = {42, 42, 84, 84, 42, 14, 84, 84, 42, 14, 84, 28};
    // The three depth bits give 8 combinations, but the constant alone equals none, which leaves
    // 7. Tint doubles that to 14, and an honoured global alpha to 28. Three filters make 42 or 84;
    // operations 5, 9 and 11 have a single filter and stay at 14 or 28.
    for (size_t op = 0; op < 12; ++op) {
        EXPECT_EQ(portable[op].size(), kKernelsPerOp[op]) << "operation " << op;
    }
    // 644 is the sum of the counts above, so a kernel shared between two operations would make
    // this set smaller.
    EXPECT_EQ(all.size(), 644u); // no kernel serves two operations
    // The even operations add their own SSE2 kernels, 14 or 28 per filter: 1022 distinct kernels in all.
    EXPECT_EQ(everyLevel.size(), 1022u);
    // Variants that differ in an honoured option are different kernels.
    EXPECT_NE(BlitKernelTable[0x002], BlitKernelTable[0x012]);
    // With the depth test on, the constant bit does matter, unlike the constant alone that the
    // loop checked.
    EXPECT_NE(BlitKernelTable[0x040], BlitKernelTable[0x140]);
    EXPECT_NE(BlitKernelTable[0x000], BlitKernelTable[0x020]);
    EXPECT_NE(BlitKernelTable[0x402], BlitKernelTable[0x802]);
    EXPECT_NE(BlitKernelTable[0x006], BlitKernelTable[0x016]);
    EXPECT_NE(BlitKernelTable[0x44A], BlitKernelTable[0x54A]);
    EXPECT_NE(BlitKernelTable[0x407], BlitKernelTable[0x807]);
}

// Spot checks with literal indices, which do not depend on the loop or the masks of the test
// above.
TEST_F(DispatchTest, Sse2SlotsFallBackToThePortableKernelUntilAnSse2FamilyServesThem)
{
    // Operation 1 never has SSE2 kernels; operation 0 has them once that family is registered, and then
    // they differ from the portable ones.
    EXPECT_EQ(BlitKernelTable[0x201], BlitKernelTable[0x001]);
    // Operation 3, nearest, with every variant bit set: 0xBF3 less the SSE2 bit 0x200 is 0x9F3.
    EXPECT_EQ(BlitKernelTable[0xBF3], BlitKernelTable[0x9F3]);
    EXPECT_NE(BlitKernelTable[0x200], nullptr);
    // The odd add and subtract operations serve both levels with their portable kernels, every filter.
    EXPECT_EQ(BlitKernelTable[0x315], BlitKernelTable[0x105]);
    EXPECT_EQ(BlitKernelTable[0x6F7], BlitKernelTable[0x4F7]);
    EXPECT_EQ(BlitKernelTable[0xBF7], BlitKernelTable[0x9F7]);
    EXPECT_EQ(BlitKernelTable[0x359], BlitKernelTable[0x149]);
    EXPECT_EQ(BlitKernelTable[0x3FB], BlitKernelTable[0x1FB]);
    // Even operations 4, 6, 8 and 10 at the SSE2 level, where it is enough here that the slot is
    // filled.
    for (uint32_t index : {0x204u, 0xA06u, 0x608u, 0xBFAu}) {
        EXPECT_NE(BlitKernelTable[index], nullptr) << std::hex << index;
    }
}

TEST_F(DispatchTest, RefusedBlitsDrawNothingAndKeepTheContentMark)
{
    // An opaque colour other than 0, so that a blit that wrongly draws would change the cleared
    // destination.
    m_plainSrc.FillRect(Rect{0, 0, 8, 4}, 0, 0xFF112233u);
    struct Refusal {
        const char* what;
        // Each case spoils a valid descriptor in one respect, so the refusal can be put down to
        // that edit. Lambdas without captures convert to this plain function pointer.
        void (*edit)(BlitDesc&);
    };
    const Refusal refusals[] = {
        {"null source", [](BlitDesc& d) { d.source = nullptr; }},
        {"source width 0", [](BlitDesc& d) { d.srcW = 0; }},
        {"source height 0", [](BlitDesc& d) { d.srcH = 0; }},
        {"destination width 0", [](BlitDesc& d) { d.dstW = 0; }},
        {"destination height 0", [](BlitDesc& d) { d.dstH = 0; }},
        {"filter 3", [](BlitDesc& d) { d.filter = 3; }},
        {"filter -1", [](BlitDesc& d) { d.filter = -1; }},
        {"op 12", [](BlitDesc& d) { d.op = 12; }},
        {"op 15", [](BlitDesc& d) { d.op = 15; }},
        {"op 64 (would reach the depth bits)", [](BlitDesc& d) { d.op = 64; }},
        {"op -1", [](BlitDesc& d) { d.op = -1; }},
        {"bilinear AddMaxAlpha (1:1 only)",
         [](BlitDesc& d) {
             d.op = 5;
             d.filter = 1;
         }},
        {"nearest SubMaxAlpha (1:1 only)",
         [](BlitDesc& d) {
             d.op = 9;
             d.filter = 2;
         }},
        {"bilinear SubBlendMaxAlpha (1:1 only)",
         [](BlitDesc& d) {
             d.op = 11;
             d.filter = 1;
         }},
    };
    for (const Refusal& r : refusals) {
        m_plainDst.Clear();
        // Bit 0 is the content mark. The high bit is set as well, to show that a refusal leaves
        // the whole flag word alone.
        m_plainDst.SetFlags(0x8001);
        BlitDesc d = Desc(&m_plainSrc);
        r.edit(d);
        BlitDispatch(d, &m_plainDst);
        EXPECT_EQ(m_plainDst.Pixels()[0], 0u) << r.what;
        EXPECT_EQ(m_plainDst.Flags(), 0x8001) << r.what;
    }
    // A destination without a colour plane, and a source without one.
    CQorvuSurface empty;
    // A surface that was never allocated must be turned down on either side, without touching a
    // null plane.
    BlitDispatch(Desc(&m_plainSrc), &empty);
    EXPECT_EQ(empty.Pixels(), nullptr);
    m_plainDst.SetFlags(1);
    BlitDispatch(Desc(&empty), &m_plainDst);
    EXPECT_EQ(m_plainDst.Flags(), 1);
}

// The mark follows whether a kernel ran, not whether pixels changed. Column 1000 lies far outside
// the 8 pixel wide destination, so nothing is drawn, yet 0x8001 becomes 0x8000.
TEST_F(DispatchTest, KernelThatRanClearsTheContentMarkEvenWhenClippedAway)
{
    BlitDesc d = Desc(&m_plainSrc);
    d.dstX = 1000;
    m_plainDst.SetFlags(0x8001);
    BlitDispatch(d, &m_plainDst);
    EXPECT_EQ(m_plainDst.Flags(), 0x8000);
}

// Checks the job that a blit leaves in its destination, for the kernels and for the reference
// model alike. Values are staged as given, before any clipping: the width -3 and a rectangle
// larger than the surfaces arrive unchanged.
TEST_F(DispatchTest, StagingBlockHoldsTheBlitDestinationFirst)
{
    BlitDesc d = Desc(&m_plainSrc);
    d.srcX = 1;
    d.srcY = 2;
    d.srcW = -3;
    d.srcH = 4;
    d.dstX = 5;
    d.dstY = 6;
    d.dstW = 7;
    d.dstH = 8;
    d.alpha = 0x1234; // only the byte is staged
    d.tint = 0x01020304;
    d.constDepth = 9;
    d.spare = 10;
    using Blit = void (*)(const BlitDesc&, CQorvuSurface*);
    // The wrappers give both entry points one type, so a single loop can drive them and the trace
    // can tell them apart by comparing pointers.
    const Blit kernels = [](const BlitDesc& desc, CQorvuSurface* dst) { BlitDispatch(desc, dst); };
    const Blit model = [](const BlitDesc& desc, CQorvuSurface* dst) { reference::ReferenceBlit(desc, dst); };
    // Staging comes before the kernel is looked up, so a blit that finds no kernel stages too.
    for (const int32_t filter : {0, 3}) {
        for (const Blit blit : {kernels, model}) {
            SCOPED_TRACE(testing::Message() << "filter " << filter << (blit == model ? ", model" : ", kernels"));
            d.filter = filter;
            // A fresh job for each pass keeps values staged by the previous one from satisfying
            // the checks.
            m_plainDst.MutableJob() = BlitJob();
            // Junk in the upper bytes shows that just the low byte is replaced: 0xAABBCCDD with
            // alpha 0x1234 becomes 0xAABBCC34.
            m_plainDst.MutableJob().alpha = 0xAABBCCDD;
            blit(d, &m_plainDst);
            const BlitJob& job = m_plainDst.Job();
            EXPECT_EQ(job.dst, &m_plainDst);
            EXPECT_EQ(job.src, &m_plainSrc);
            EXPECT_EQ((std::array<int32_t, 8>{job.dstX, job.dstY, job.dstW, job.dstH, job.srcX, job.srcY, job.srcW,
                                              job.srcH}),
                      (std::array<int32_t, 8>{5, 6, 7, 8, 1, 2, -3, 4}));
            EXPECT_EQ(job.alpha, 0xAABBCC34u);
            EXPECT_EQ(job.tint, 0x01020304u);
            EXPECT_EQ(job.constDepth, 9u);
            EXPECT_EQ(job.spare, 10u);
        }
    }
}

// Covers two descriptors whose extra bits must change nothing in the picture.
TEST_F(DispatchTest, Op16DrawsAsCopyAndConstantDepthAloneAsWithout)
{
    m_plainSrc.FillRect(Rect{0, 0, 8, 4}, 0, 0x80123456u);
    BlitDesc d = Desc(&m_plainSrc);
    d.op = 16;
    // 16 has no bits in the operation field and sets the alpha bit instead, giving slot 0x010.
    // Copy ignores global alpha, so that slot shares the kernel of slot 0.
    BlitDispatch(d, &m_plainDst);
    EXPECT_EQ(m_plainDst.Pixels()[0], 0x80123456u);
    // The blit is 4 pixels wide, so pixel 4 is the first one to its right and must stay 0.
    EXPECT_EQ(m_plainDst.Pixels()[4], 0u);

    m_dst.Clear();
    for (int i = 0; i < 32; ++i) {
        m_dst.DepthPlane()[i] = 0x12345678u;
    }
    d.op = 0;
    // Slot 0x100 shares the kernel of slot 0, so the constant must not reach the depth plane even
    // though the destination has one.
    d.constDepth = 3;
    BlitDispatch(d, &m_dst);
    EXPECT_EQ(m_dst.Pixels()[0], 0x80123456u);
    EXPECT_EQ(m_dst.DepthPlane()[0], 0x12345678u);
}

// Follows the level from the portable start set by the fixture, through detection, to the override
// that hides it from the kernel index.
TEST_F(DispatchTest, DetectSimdLevelSetsTheLevelOnce)
{
    EXPECT_EQ(GetSimdLevel(), SimdLevel::Portable);
    const bool sse2 = DetectSimdLevel();
    EXPECT_EQ(GetSimdLevel(), sse2 ? SimdLevel::Sse2 : SimdLevel::Portable);
#if defined(__x86_64__)
    EXPECT_TRUE(sse2); // part of the architecture
#endif
    BlitDesc d = Desc(&m_plainSrc);
    EXPECT_EQ(BlitKernelIndex(d, m_plainDst), sse2 ? 0x200u : 0u);
    // The override takes precedence over the detected level. It is global, so it is lifted again
    // below.
    ForcePortableKernels(true);
    EXPECT_EQ(BlitKernelIndex(d, m_plainDst), 0u);
    ForcePortableKernels(false);
}

} // namespace
