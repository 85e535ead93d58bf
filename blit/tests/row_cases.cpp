/*
 * Turns tables of one-row cases into draws and checks. Two builders fill in a case for a single
 * pixel; the fixture then allocates a surface pair per case, copies the rows in, draws through
 * BlitDispatch and compares the destination over its whole pitch, so columns that should stay
 * untouched are checked too. The fixture's setup has to come first, since it settles which
 * allocator and which kernels the draws use.
 */
#include "blit/tests/row_cases.h"

#include <algorithm>

#include "blit/blit_dispatch.h"
#include "blit/surface.h"
#include "blit/tests/blit_test_support.h"

namespace blit_test {

RowCase PixelCase(const char* what, int op, uint32_t d, uint32_t s, uint32_t expected)
{
    return RowCase{what, op, kNone, 1, {s, 0, 0, 0}, 1, {d, 0, 0, 0}, 0, 1, 0, 1, {expected, 0, 0, 0}};
}

RowCase PixelDepthCase(const char* what, int op, int test, int write, uint32_t d, uint32_t s, uint32_t zd, uint32_t zs,
                       uint32_t expected, uint32_t expectedZ)
{
    RowCase c = PixelCase(what, op, d, s, expected);
    // Depth takes the source row first, while this function's own arguments name the destination
    // first.
    c.Depth(test, write, {zs, 0, 0, 0}, {zd, 0, 0, 0}, {expectedZ, 0, 0, 0});
    return c;
}

void RowCaseTest::SetUp()
{
    InstallGuardedAllocator();
    ForcePortableKernels(true);
}

void RowCaseTest::TearDown()
{
    ForcePortableKernels(false);
    UninstallGuardedAllocator();
}

void RowCaseTest::Run(const std::vector<RowCase>& cases)
{
    for (const RowCase& c : cases) {
        CQorvuSurface src, dst;
        ASSERT_TRUE(src.AllocPlanes(c.srcWidth, 1, !c.srcZ.empty(), TestAllocator())) << c.what;
        ASSERT_TRUE(dst.AllocPlanes(c.dstWidth, 1, !c.dstZ.empty(), TestAllocator())) << c.what;
        // The pitch can exceed the width (4 for width 1, 8 for width 5), and a shorter row would
        // leave columns unset.
        ASSERT_EQ(c.src.size(), size_t(src.Pitch())) << c.what;
        ASSERT_EQ(c.dst.size(), size_t(dst.Pitch())) << c.what;
        ASSERT_TRUE(c.srcZ.empty() || c.srcZ.size() == size_t(src.Pitch())) << c.what;
        ASSERT_TRUE(c.dstZ.empty() || c.dstZ.size() == size_t(dst.Pitch())) << c.what;
        std::copy(c.src.begin(), c.src.end(), src.Pixels());
        std::copy(c.dst.begin(), c.dst.end(), dst.Pixels());
        // At height 1 the depth plane begins one pitch after the pixels. An empty depth row copies
        // nothing.
        std::copy(c.srcZ.begin(), c.srcZ.end(), src.Pixels() + src.Pitch());
        std::copy(c.dstZ.begin(), c.dstZ.end(), dst.Pixels() + dst.Pitch());
        BlitDesc d;
        d.source = &src;
        d.srcX = c.sx;
        d.srcW = c.sw;
        d.dstX = c.dx;
        d.dstW = c.dw;
        d.srcH = d.dstH = 1;
        d.op = c.op;
        d.filter = c.filter;
        d.alpha = c.alpha;
        d.tint = c.tint;
        d.depthTest = c.test;
        d.depthWrite = c.write;
        d.constDepth = c.constDepth;
        BlitDispatch(d, &dst);
        EXPECT_EQ(std::vector<uint32_t>(dst.Pixels(), dst.Pixels() + dst.Pitch()), c.expected) << c.what;
        if (!c.expectedZ.empty()) {
            EXPECT_EQ(std::vector<uint32_t>(dst.DepthPlane(), dst.DepthPlane() + dst.Pitch()), c.expectedZ) << c.what;
        }
        EXPECT_TRUE(GuardsIntact()) << c.what;
    }
}

} // namespace blit_test
