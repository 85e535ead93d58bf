#include "blit/reference/reference_blit.h"

#include <algorithm>
#include <cstdint>

#include "blit/blit_dispatch.h"
#include "blit/surface.h"

namespace reference {

namespace {

struct Options {
    int op = 0;
    int filter = 0;
    uint32_t g = 255; // global alpha; 255 behaves as none
    uint32_t tint = kNeutralTint;
    bool test = false;
    bool write = false;
    bool constant = false;
    uint32_t constDepth = 0;
    bool sse2 = false;
};

uint32_t Channel(uint32_t p, int c)
{
    return (p >> (8 * c)) & 0xFF;
}

uint32_t WithChannel(uint32_t p, int c, uint32_t v)
{
    return (p & ~(0xFFu << (8 * c))) | (v << (8 * c));
}

uint32_t Tint(uint32_t s, uint32_t tint)
{
    uint32_t out = 0;
    for (int c = 0; c < 4; ++c) {
        const uint32_t product = Channel(s, c) * Channel(tint, c);
        out = WithChannel(out, c, product >= 255 * 64 ? 255 : product / 64);
    }
    return out;
}

uint32_t Lerp(uint32_t s, uint32_t d, uint32_t e, int channels)
{
    uint32_t out = d;
    for (int c = 0; c < channels; ++c) {
        out = WithChannel(out, c, (Channel(s, c) * (e + 1) + Channel(d, c) * (256 - e)) / 256);
    }
    return out;
}

// Per channel min(255, d + s).
uint32_t SumPixel(uint32_t d, uint32_t s)
{
    uint32_t out = 0;
    for (int c = 0; c < 4; ++c) {
        out = WithChannel(out, c, std::min<uint32_t>(255, Channel(d, c) + Channel(s, c)));
    }
    return out;
}

// Per channel max(0, d - s).
uint32_t DifferencePixel(uint32_t d, uint32_t s)
{
    uint32_t out = 0;
    for (int c = 0; c < 4; ++c) {
        out = WithChannel(out, c, Channel(d, c) > Channel(s, c) ? Channel(d, c) - Channel(s, c) : 0);
    }
    return out;
}

// The rules of the operations. s is the tinted sample, *d the destination pixel; passed and k are the depth
// test's outcome and see-through factor (k = 255 where it passed or where the variant does not test).
// *drawn tells whether the pixel counts as drawn, which is where a writing variant stores the source depth.
// False when the operation is not modelled.
bool CombineReference(const Options& o, uint32_t s, uint32_t* d, bool passed, uint32_t k, bool* drawn)
{
    const uint32_t sa = s >> 24;
    const uint32_t da = *d >> 24;
    *drawn = false;
    switch (BlitOp(o.op)) {
    case BlitOp::Copy: // A hidden pixel is skipped whole
        if (passed) {
            *d = s;
            *drawn = true;
        }
        return true;
    case BlitOp::CopyMaxAlpha: { // The gate decides, the colour is copied whole
        const uint32_t e = o.test ? sa * (k + 1) / 256 : sa;
        if (e != 0) {
            *d = (s & 0xFFFFFF) | std::max(sa, da) << 24;
            *drawn = true;
        }
        return true;
    }
    case BlitOp::Blend:
    case BlitOp::BlendMaxAlpha: {
        const uint32_t e = (sa * (k + 1) * (o.g + 1)) >> 16;
        if (e == 0) {
            return true;
        }
        if (o.op == 2) {
            *d = Lerp(s, *d, e, 4);
        } else {
            *d = WithChannel(Lerp(s, *d, e, 3), 3, std::max(sa, da));
        }
        *drawn = true;
        return true;
    }
    case BlitOp::Add: // A hidden pixel is skipped whole
    case BlitOp::Sub: // Likewise
        if (passed) {
            *d = o.op == 4 ? SumPixel(*d, s) : DifferencePixel(*d, s);
            *drawn = true;
        }
        return true;
    case BlitOp::AddMaxAlpha: // The gate decides; the result's colours replace d's whole
    case BlitOp::SubMaxAlpha: {
        const uint32_t r = o.op == 5 ? SumPixel(*d, s) : DifferencePixel(*d, s);
        const uint32_t ra = r >> 24;
        const uint32_t e = o.test ? ra * (k + 1) / 256 : ra;
        if (e != 0) {
            *d = (r & 0xFFFFFF) | std::max(ra, da) << 24;
            *drawn = true;
        }
        return true;
    }
    case BlitOp::AddBlend: // Lerp toward the sum or the difference
    case BlitOp::AddBlendMaxAlpha:
    case BlitOp::SubBlend:
    case BlitOp::SubBlendMaxAlpha: {
        const uint32_t r = o.op <= 7 ? SumPixel(*d, s) : DifferencePixel(*d, s);
        const uint32_t ra = r >> 24;
        const uint32_t e = (ra * (k + 1) * (o.g + 1)) >> 16;
        if (e == 0) {
            return true;
        }
        if (o.op == 6 || o.op == 10) {
            *d = Lerp(r, *d, e, 4);
        } else {
            *d = WithChannel(Lerp(r, *d, e, 3), 3, std::max(ra, da));
        }
        *drawn = true;
        return true;
    }
    default:
        return false;
    }
}

bool IsSse2Weighted(int op)
{
    return op == 2 || op == 6 || op == 10;
}

// The SSE2 weighted operations: the value v (source, sum or difference), its alpha as the weight, scaled by
// the global alpha and then by the depth factor with a shift after each product, and v * w + d * (256 - w)
// with no special case. Depth is drawn where w is not 0 and the test passed.
void CombineSse2Weighted(const Options& o, uint32_t s, uint32_t* d, bool passed, uint32_t k, bool* drawn)
{
    uint32_t v = s;
    for (int c = 0; c < 4; ++c) {
        const int32_t sc = int32_t(Channel(s, c)), dc = int32_t(Channel(*d, c));
        if (o.op == 6) {
            v = WithChannel(v, c, uint32_t(std::min(255, sc + dc)));
        } else if (o.op == 10) {
            v = WithChannel(v, c, uint32_t(std::max(0, dc - sc)));
        }
    }
    uint32_t w = v >> 24;
    w = w * (o.g + 1) / 256;
    w = w * (k + 1) / 256;
    uint32_t out = 0;
    for (int c = 0; c < 4; ++c) {
        out = WithChannel(out, c, (Channel(v, c) * w + Channel(*d, c) * (256 - w)) / 256);
    }
    *d = out;
    *drawn = w != 0 && passed;
}

void DrawPixel(const Options& o, uint32_t s, uint32_t sampleDepth, uint32_t* d, uint32_t* zd)
{
    if (o.tint != kNeutralTint) {
        s = Tint(s, o.tint);
    }
    const uint32_t zs = o.constant ? o.constDepth : sampleDepth;
    bool passed = true;
    uint32_t k = 255;
    if (o.test) {
        passed = (zs & 0xFFFFFF) <= (*zd & 0xFFFFFF);
        if (!passed) {
            k = *zd >> 24;
        }
    }
    bool drawn = false;
    if (o.sse2 && IsSse2Weighted(o.op)) {
        CombineSse2Weighted(o, s, d, passed, k, &drawn);
    } else {
        CombineReference(o, s, d, passed, k, &drawn);
    }
    if (o.write && drawn) {
        *zd = zs;
    }
}

// Whether the scaled walk converts a source's leading overhang by the scale (copy and blend, the nearest
// AddBlend, AddBlendMaxAlpha) or skips one destination pixel per source pixel of it (Add, the bilinear
// AddBlend, the subtracting operations).
bool ConvertsSourceLead(int op, int filter)
{
    return (op >= 0 && op <= 3) || (op == 6 && filter == 2) || op == 7;
}

bool Inside(int64_t x, int64_t y, const CQorvuSurface& s)
{
    return x >= 0 && x < s.Pitch() && y >= 0 && y < s.Height();
}

// Run indices t in [0, n) with start + dir * t inside [0, limit).
void InsideRange(int64_t start, int dir, int64_t limit, int64_t n, int64_t* lo, int64_t* hi)
{
    int64_t a = dir > 0 ? -start : start - (limit - 1);
    int64_t b = dir > 0 ? limit - start : start + 1;
    *lo = std::max<int64_t>(*lo, std::max<int64_t>(a, 0));
    *hi = std::min<int64_t>(*hi, std::min<int64_t>(b, n));
}

void DrawUnscaled(const Options& o, const BlitDesc& desc, CQorvuSurface& dst)
{
    const CQorvuSurface& src = *desc.source;
    const int64_t w = std::min<int64_t>(std::abs(int64_t(desc.srcW)), std::abs(int64_t(desc.dstW)));
    const int64_t h = std::min<int64_t>(std::abs(int64_t(desc.srcH)), std::abs(int64_t(desc.dstH)));
    const int sdx = desc.srcW > 0 ? 1 : -1, sdy = desc.srcH > 0 ? 1 : -1;
    const int ddx = desc.dstW > 0 ? 1 : -1, ddy = desc.dstH > 0 ? 1 : -1;
    int64_t i0 = 0, i1 = w, j0 = 0, j1 = h;
    InsideRange(desc.srcX, sdx, src.Pitch(), w, &i0, &i1);
    InsideRange(desc.dstX, ddx, dst.Pitch(), w, &i0, &i1);
    InsideRange(desc.srcY, sdy, src.Height(), h, &j0, &j1);
    InsideRange(desc.dstY, ddy, dst.Height(), h, &j0, &j1);
    for (int64_t j = j0; j < j1; ++j) {
        for (int64_t i = i0; i < i1; ++i) {
            const int64_t sx = desc.srcX + sdx * i, sy = desc.srcY + sdy * j;
            const int64_t dx = desc.dstX + ddx * i, dy = desc.dstY + ddy * j;
            if (!Inside(sx, sy, src) || !Inside(dx, dy, dst)) {
                continue;
            }
            const int64_t si = sy * src.Pitch() + sx, di = dy * dst.Pitch() + dx;
            const bool readsSourceDepth = (o.test || o.write) && !o.constant;
            const uint32_t z = readsSourceDepth ? src.ReadDepthPlane()[si] : 0;
            DrawPixel(o, src.ReadPixels()[si], z, dst.Pixels() + di,
                      o.test || o.write ? dst.DepthPlane() + di : nullptr);
        }
    }
}

int64_t Overhang(int64_t p, int64_t n)
{
    return std::max<int64_t>({0, -p, p - n + 1});
}

int64_t FarOverhang(int64_t p, int64_t e, int64_t n)
{
    return std::max<int64_t>({0, p + e - n, -1 - p - e});
}

int64_t TruncMulDiv(int64_t a, int64_t b, int64_t c)
{
    const __int128 q = __int128(a) * b / c;
    const __int128 limit = __int128(1) << 62;
    return int64_t(std::clamp(q, -limit, limit));
}

int64_t ClampTo(int64_t v, int64_t hi)
{
    return std::clamp<int64_t>(v, 0, hi);
}

void SampleNearest(const CQorvuSurface& src, int64_t fx, int64_t fy, bool depth, uint32_t* s, uint32_t* z)
{
    const int64_t x = ClampTo(fx >> 16, src.Pitch() - 1), y = ClampTo(fy >> 16, src.Height() - 1);
    const int64_t index = y * src.Pitch() + x;
    *s = src.ReadPixels()[index];
    *z = depth ? src.ReadDepthPlane()[index] : 0;
}

void SampleBilinear(const CQorvuSurface& src, int64_t fx, int64_t fy, bool depth, uint32_t* s, uint32_t* z)
{
    const int64_t xs[2] = {ClampTo(fx >> 16, src.Pitch() - 1), ClampTo((fx >> 16) + 1, src.Pitch() - 1)};
    const int64_t ys[2] = {ClampTo(fy >> 16, src.Height() - 1), ClampTo((fy >> 16) + 1, src.Height() - 1)};
    const uint32_t wx = uint32_t((fx >> 9) & 127), wy = uint32_t((fy >> 9) & 127);
    const uint32_t weightX[2] = {128 - wx, wx}, weightY[2] = {128 - wy, wy};
    uint32_t sums[4] = {}, depthSum = 0, topSum = 0;
    for (int ty = 0; ty < 2; ++ty) {
        for (int tx = 0; tx < 2; ++tx) {
            const uint32_t weight = weightX[tx] * weightY[ty];
            const int64_t index = ys[ty] * src.Pitch() + xs[tx];
            for (int c = 0; c < 4; ++c) {
                sums[c] += weight * Channel(src.ReadPixels()[index], c);
            }
            if (depth) {
                const uint32_t word = src.ReadDepthPlane()[index];
                depthSum += weight * ((word >> 8) & 0xFFFF);
                topSum += weight * (word >> 24);
            }
        }
    }
    *s = 0;
    for (int c = 0; c < 4; ++c) {
        *s = WithChannel(*s, c, sums[c] / 16384);
    }
    *z = depth ? (topSum / 16384) << 24 | depthSum / 64 : 0;
}

void DrawScaled(const Options& o, const BlitDesc& desc, CQorvuSurface& dst)
{
    const CQorvuSurface& src = *desc.source;
    // Negative scaled destination extents draw nothing.
    if (desc.dstW < 0 || desc.dstH < 0) {
        return;
    }
    const int64_t sx = desc.srcX, sy = desc.srcY, sw = desc.srcW, sh = desc.srcH;
    const int64_t dx = desc.dstX, dy = desc.dstY, dw = desc.dstW, dh = desc.dstH;
    const int64_t stepX = sw == dw ? 65536 : sw * 65536 / dw;
    const int64_t stepY = sh == dh ? 65536 : sh * 65536 / dh;
    // The source's leading overhang in destination pixels: converted by the scale, or one for one.
    const auto lead = [&](int64_t overhang, int64_t de, int64_t se) {
        return ConvertsSourceLead(o.op, o.filter) ? TruncMulDiv(overhang, de, se) : overhang;
    };
    const int64_t c0 = std::max(Overhang(dx, dst.Pitch()), lead(Overhang(sx, src.Pitch()), dw, sw));
    const int64_t c1 =
        dw - std::max(FarOverhang(dx, dw, dst.Pitch()), TruncMulDiv(FarOverhang(sx, sw, src.Pitch()), dw, sw));
    const int64_t r0 = std::max(Overhang(dy, dst.Height()), lead(Overhang(sy, src.Height()), dh, sh));
    const int64_t r1 =
        dh - std::max(FarOverhang(dy, dh, dst.Height()), TruncMulDiv(FarOverhang(sy, sh, src.Height()), dh, sh));
    const bool readsSourceDepth = (o.test || o.write) && !o.constant;
    for (int64_t j = r0; j < r1; ++j) {
        for (int64_t i = c0; i < c1; ++i) {
            const int64_t x = dx + i, y = dy + j;
            if (!Inside(x, y, dst)) {
                continue; // never happens: the destination overhangs are inside c0..c1
            }
            const int64_t fx = sx * 65536 + i * stepX + (stepX >> 1) - 32768;
            const int64_t fy = sy * 65536 + j * stepY + (stepY >> 1) - 32768;
            uint32_t s = 0, z = 0;
            if (o.filter == 2) {
                SampleNearest(src, fx, fy, readsSourceDepth, &s, &z);
            } else {
                SampleBilinear(src, fx, fy, readsSourceDepth, &s, &z);
            }
            const int64_t di = y * dst.Pitch() + x;
            DrawPixel(o, s, z, dst.Pixels() + di, o.test || o.write ? dst.DepthPlane() + di : nullptr);
        }
    }
}

} // namespace

ReferenceResult ReferenceBlit(const BlitDesc& desc, CQorvuSurface* dst, ReferenceLevel level)
{
    if (dst == nullptr || desc.source == nullptr || desc.srcW == 0 || desc.srcH == 0 || desc.dstW == 0 ||
        desc.dstH == 0 || dst->ReadPixels() == nullptr || desc.source->ReadPixels() == nullptr) {
        return ReferenceResult::Refused;
    }
    // Op words 16 to 63 select the global-alpha or tint kernel of op & 15, which draw as the plain one at
    // alpha 255 and the neutral tint; larger or negative words are refused before anything is staged.
    if (desc.op < 0 || desc.op > 63) {
        return ReferenceResult::Refused;
    }
    // Staged before the kernel is looked up: a blit that finds no kernel has staged all the same.
    StageBlitJob(desc, dst);

    if (desc.filter < 0 || desc.filter > 2) {
        return ReferenceResult::Refused;
    }
    Options o;
    o.op = desc.op & 15;
    o.sse2 = level == ReferenceLevel::Sse2;
    o.filter = desc.filter;
    if (o.op >= 12 || (desc.filter != 0 && (o.op == 5 || o.op == 9 || o.op == 11))) {
        return ReferenceResult::Refused;
    }
    // Global alpha only where the operation honours it.
    const bool honoursAlpha = o.op == 2 || o.op == 3 || o.op == 6 || o.op == 7 || o.op == 10 || o.op == 11;
    o.g = honoursAlpha ? (desc.alpha & 0xFF) : 255;
    o.tint = desc.tint;
    const bool planes = dst->HasDepth() && (desc.constDepth != 0 || desc.source->HasDepth());
    o.test = planes && desc.depthTest != 0;
    o.write = planes && desc.depthWrite != 0;
    o.constant = desc.constDepth != 0;
    o.constDepth = desc.constDepth;

    if (o.filter == 0) {
        DrawUnscaled(o, desc, *dst);
    } else {
        DrawScaled(o, desc, *dst);
    }
    dst->SetFlags(uint16_t(dst->Flags() & ~1u));
    return ReferenceResult::Ran;
}

} // namespace reference
