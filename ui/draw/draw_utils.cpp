#include "ui/draw/draw_utils.h"

#include <algorithm>

#include "blit/surface.h"
#include "ui/image/image_set_cache.h"

namespace {

void BlitPiece(CQorvuSurface* dst, CQorvuSurface* sheet, const Rect& from, const Rect& to, BlitOp op)
{
    BlitSurface(to, from, dst, sheet, 255, kNeutralTint, BlitFilter::None, op);
}

// Three pieces: a row when the first lies left of the second on its sheet, else a column. The
// middle piece is repeated, never stretched.
void DrawThreePieces(int first, CQorvuSurface* dst, const Rect& r, BlitOp op)
{
    Rect p[3];
    for (int i = 0; i < 3; ++i) {
        FindImageRect(first + i, &p[i]);
    }
    CQorvuSurface* sheet = FindImageRect(first + 2, nullptr);
    if (sheet == nullptr) {
        return;
    }
    if (p[0].x < p[1].x) {
        const int32_t h = std::min(p[0].h, r.h);
        BlitPiece(dst, sheet, Rect{p[0].x, p[0].y, p[0].w, h}, Rect{r.x, r.y, p[0].w, h}, op);
        BlitPiece(dst, sheet, Rect{p[2].x, p[2].y, p[2].w, h}, Rect{r.x + r.w - p[2].w, r.y, p[2].w, h}, op);
        const int32_t span = r.w - p[0].w - p[2].w;
        for (int32_t covered = 0, x = r.x + p[0].w; covered < span && p[1].w > 0;) {
            const int32_t s = std::min(p[1].w, span - covered);
            BlitPiece(dst, sheet, Rect{p[1].x, p[1].y, s, h}, Rect{x, r.y, s, h}, op);
            x += s;
            covered += s;
        }
        return;
    }
    BlitPiece(dst, sheet, p[0], Rect{r.x, r.y, p[0].w, p[0].h}, op);
    BlitPiece(dst, sheet, p[2], Rect{r.x, r.y + r.h - p[2].h, p[2].w, p[2].h}, op);
    const int32_t span = r.h - p[0].h - p[2].h;
    for (int32_t covered = 0, y = r.y + p[0].h; covered < span && p[1].h > 0;) {
        const int32_t s = std::min(p[1].h, span - covered);
        BlitPiece(dst, sheet, Rect{p[1].x, p[1].y, p[1].w, s}, Rect{r.x, y, p[1].w, s}, op);
        y += s;
        covered += s;
    }
}

int32_t HeightOf(int image)
{
    Rect r;
    return FindImageRect(image, &r) != nullptr ? r.h : 0;
}

} // namespace

int DrawImageFrame(int first, int last, CQorvuSurface** holder, const Rect& rect, int flag,
                   ovgl::IMemoryAllocator* allocator, BlitOp op)
{
    const int n = last - first + 1;
    if (n <= 0 || holder == nullptr) {
        return 0;
    }
    if (*holder == nullptr) {
        CQorvuSurface* surface = NewSurface(allocator);
        if (surface == nullptr) {
            return 0;
        }
        surface->Create(rect.w, rect.h, allocator);
        *holder = surface;
    }
    CQorvuSurface* dst = *holder;
    switch (n) {
    case 1: {
        Rect image;
        if (CQorvuSurface* sheet = FindImageRect(first, &image)) {
            BlitSurface(rect, image, dst, sheet, 255, kNeutralTint, BlitFilter::Bilinear, op);
        }
        break;
    }
    case 3:
        DrawThreePieces(first, dst, rect, op);
        break;
    case 6: {
        const int32_t h0 = HeightOf(first);
        const int32_t h3 = HeightOf(first + 3);
        DrawImageFrame(first, first + 2, holder, Rect{rect.x, rect.y, rect.w, h0}, flag, allocator, op);
        DrawImageFrame(first + 3, first + 5, holder, Rect{rect.x, rect.y + rect.h - h3, rect.w, h3}, flag, allocator,
                       op);
        break;
    }
    case 9: {
        const int32_t h0 = HeightOf(first);
        const int32_t h3 = HeightOf(first + 3);
        const int32_t h6 = HeightOf(first + 6);
        const int32_t band = rect.h - h6 - h0;
        for (int32_t covered = 0, y = rect.y + h0; covered < band && h3 > 0;) {
            const int32_t s = std::min(h3, band - covered);
            DrawImageFrame(first + 3, first + 5, holder, Rect{rect.x, y, rect.w, s}, flag, allocator, op);
            y += s;
            covered += s;
        }
        DrawImageFrame(first, first + 2, holder, Rect{rect.x, rect.y, rect.w, h0}, flag, allocator, op);
        DrawImageFrame(first + 6, first + 8, holder, Rect{rect.x, rect.y + rect.h - h6, rect.w, h6}, flag, allocator,
                       op);
        break;
    }
    default:
        break;
    }
    return 1;
}
