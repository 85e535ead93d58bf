#pragma once

// Worked-value cases on one-row surfaces, drawn through BlitDispatch at the portable level: a table of cases
// per behaviour, each a source row, a destination row and the expected destination row (whole pitch),
// optionally with depth rows.

#include <cstdint>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "blit/blit_types.h"

namespace blit_test {

enum Op {
    kCopy = 0,
    kCopyMaxAlpha = 1,
    kBlend = 2,
    kBlendMaxAlpha = 3,
    kAdd = 4,
    kAddMaxAlpha = 5,
    kAddBlend = 6,
    kAddBlendMaxAlpha = 7,
    kSub = 8,
    kSubMaxAlpha = 9,
    kSubBlend = 10,
    kSubBlendMaxAlpha = 11,
};
enum Filter { kNone = 0, kBilinear = 1, kNearest = 2 };

// One row of source and destination; rows are given for the whole pitch. Depth rows are optional.
struct RowCase {
    const char* what;
    int op, filter;
    int32_t srcWidth;
    std::vector<uint32_t> src;
    int32_t dstWidth;
    std::vector<uint32_t> dst;
    int32_t sx, sw, dx, dw;
    std::vector<uint32_t> expected;
    uint32_t alpha = 255;
    uint32_t tint = kNeutralTint;
    std::vector<uint32_t> srcZ = {}, dstZ = {}, expectedZ = {};
    int test = 0, write = 0;
    uint32_t constDepth = 0;

    RowCase& Alpha(uint32_t a)
    {
        alpha = a;
        return *this;
    }
    RowCase& Filtered(int f)
    {
        filter = f;
        return *this;
    }
    RowCase& Tint(uint32_t t)
    {
        tint = t;
        return *this;
    }
    // Depth rows for the case's source and destination; the flags say which depth mode is asked.
    RowCase& Depth(int depthTest, int depthWrite, std::vector<uint32_t> source, std::vector<uint32_t> destination,
                   std::vector<uint32_t> after)
    {
        test = depthTest;
        write = depthWrite;
        srcZ = std::move(source);
        dstZ = std::move(destination);
        expectedZ = std::move(after);
        return *this;
    }
    // A constant depth instead of the source's plane; the source then has no depth plane.
    RowCase& ConstDepth(int depthTest, int depthWrite, uint32_t z, std::vector<uint32_t> destination,
                        std::vector<uint32_t> after)
    {
        constDepth = z;
        return Depth(depthTest, depthWrite, {}, std::move(destination), std::move(after));
    }
};

// One pixel d under one sample s, 1:1, on 1-wide surfaces (pitch 4, the other columns 0 and untouched).
RowCase PixelCase(const char* what, int op, uint32_t d, uint32_t s, uint32_t expected);
// The same with one source and destination depth word each.
RowCase PixelDepthCase(const char* what, int op, int test, int write, uint32_t d, uint32_t s, uint32_t zd, uint32_t zs,
                       uint32_t expected, uint32_t expectedZ);

// Installs the guarded allocator and forces the portable kernels.
class RowCaseTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    void Run(const std::vector<RowCase>& cases);
};

} // namespace blit_test
