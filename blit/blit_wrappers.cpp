// The small blit helpers of the surface: each fills a descriptor and hands it to BlitDispatch.
#include "blit/blit_dispatch.h"
#include "blit/surface.h"

namespace {

// Alpha, tint, filter, operation and depth flags keep the descriptor's defaults: a plain unscaled
// copy with no depth work, unless the caller changes them.
BlitDesc Describe(const Rect& dstRect, const Rect& srcRect, CQorvuSurface* src)
{
    BlitDesc desc;
    desc.source = src;
    desc.srcX = srcRect.x;
    desc.srcY = srcRect.y;
    desc.srcW = srcRect.w;
    desc.srcH = srcRect.h;
    desc.dstX = dstRect.x;
    desc.dstY = dstRect.y;
    desc.dstW = dstRect.w;
    desc.dstH = dstRect.h;
    return desc;
}

} // namespace

void BlitSurface(const Rect& dstRect, const Rect& srcRect, CQorvuSurface* dst, CQorvuSurface* src, uint32_t alpha,
                 uint32_t tint, BlitFilter filter, BlitOp op)
{
    if (src == nullptr || dst == nullptr) {
        return;
    }
    BlitDesc desc = Describe(dstRect, srcRect, src);
    desc.alpha = alpha;
    desc.tint = tint;
    desc.filter = int32_t(filter);
    desc.op = int32_t(op);
    BlitDispatch(desc, dst);
}

// Here the source surface comes before the destination, the reverse of the other helpers. The
// drawn size is the source rectangle's.
void BlitCopy(const Rect& srcRect, CQorvuSurface* src, CQorvuSurface* dst, int32_t x, int32_t y)
{
    if (src == nullptr || dst == nullptr) {
        return;
    }
    BlitDispatch(Describe(Rect{x, y, srcRect.w, srcRect.h}, srcRect, src), dst);
}

void BlitCopyScaled(const Rect& dstRect, const Rect& srcRect, CQorvuSurface* dst, CQorvuSurface* src)
{
    if (src == nullptr || dst == nullptr) {
        return;
    }
    BlitDesc desc = Describe(dstRect, srcRect, src);
    // Extents are compared with their signs, so a width of -32 against 32 counts as scaled and
    // goes to the bilinear filter.
    const bool sameSize = dstRect.w == srcRect.w && dstRect.h == srcRect.h;
    desc.filter = int32_t(sameSize ? BlitFilter::None : BlitFilter::Bilinear);
    BlitDispatch(desc, dst);
}

void BlitBlendScaled(const Rect& dstRect, const Rect& srcRect, CQorvuSurface* dst, CQorvuSurface* src, uint32_t alpha)
{
    if (src == nullptr || dst == nullptr) {
        return;
    }
    BlitDesc desc = Describe(dstRect, srcRect, src);
    desc.alpha = alpha;
    desc.filter = int32_t(BlitFilter::Bilinear);
    desc.op = int32_t(BlitOp::Blend);
    BlitDispatch(desc, dst);
}

// Repeats the source rectangle from the top left of dstRect and cuts the last column and row. A 32
// x 32 tile over a 100 x 40 area gives columns 32, 32, 32 and 4 wide and rows 32 and 8 high. The
// source is cut to the same size as each piece, so BlitCopyScaled never scales here.
void BlitTiled(const Rect& srcRect, CQorvuSurface* dst, CQorvuSurface* src, const Rect& dstRect)
{
    if (src == nullptr || dst == nullptr || dstRect.h == 0) {
        return;
    }
    // A tile of no width or height would never advance.
    if (srcRect.w <= 0 || srcRect.h <= 0) {
        return;
    }
    // The edges are summed in 64 bits, so a position plus extent beyond the 32-bit range does not
    // wrap.
    const int64_t right = int64_t(dstRect.x) + dstRect.w;
    const int64_t bottom = int64_t(dstRect.y) + dstRect.h;
    for (int64_t y = dstRect.y; y < bottom; y += srcRect.h) {
        for (int64_t x = dstRect.x; x < right;) {
            const Rect tile = IntersectRect(Rect{int32_t(x), int32_t(y), srcRect.w, srcRect.h}, dstRect);
            // x advances by the clipped width, so an empty piece has to end the row or the loop
            // would stand still.
            if (tile.w <= 0) {
                break;
            }
            BlitCopyScaled(tile, Rect{srcRect.x, srcRect.y, tile.w, tile.h}, dst, src);
            x += tile.w;
        }
    }
}
