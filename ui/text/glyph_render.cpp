/*
 * Renders 4-bit glyphs into ARGB pixels and composes outlines, shadow and underline around them.
 * CTextArea::DrawChar selects the font size and picks one of two paths by a flag of the target
 * surface. Each path renders layers into the shared work surfaces and blits them in a fixed order:
 * wide outline, narrow outline, shadow, character, underline. The work surfaces hold one character
 * at a time and have to be created before drawing; a null one makes its layer drop out.
 */
#include "ui/text/glyph_render.h"

#include "blit/blit_dispatch.h"
#include "blit/surface.h"
#include "platform/text_format.h"
#include "ui/text/glyph_font.h"
#include "ui/text/text_area.h"
#include "ui/text/text_utils.h"

// Level times 0x11, so 15 reaches exactly 0xFF. The opaque path uses this table.
const uint8_t kLinearCoverage[16] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                                     0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
// Lifts the middle levels, for example level 8 to 0xB5 instead of 0x88. The alpha path uses this
// table.
const uint8_t kCurvedCoverage[16] = {0x00, 0x19, 0x31, 0x4A, 0x61, 0x78, 0x8E, 0xA2,
                                     0xB5, 0xC5, 0xD4, 0xE1, 0xEC, 0xF4, 0xFB, 0xFF};

namespace {

// W0 glyph layer, W1 outline assembly and ordinary shadow, W2 outline source, W3 underline.
CQorvuSurface* s_work[kGlyphWorkSurfaceCount] = {};

enum GradientKind { kSolid, kVertical, kHorizontal };

void RenderGlyph(const Rect& r, const uint8_t* bitmap, CQorvuSurface* surface, uint32_t colorA, uint32_t colorB,
                 uint8_t alpha, const uint8_t* coverage, GradientKind gradient)
{
    if (surface == nullptr || surface->Pixels() == nullptr || bitmap == nullptr || coverage == nullptr) {
        return;
    }
    // The rectangle is clipped to the surface here, while r itself stays unclipped so that bitmap
    // positions can still be worked out from it.
    int x0 = r.x < 0 ? 0 : r.x;
    int y0 = r.y < 0 ? 0 : r.y;
    int x1 = r.x + r.w > surface->Width() ? surface->Width() : r.x + r.w;
    int y1 = r.y + r.h > surface->Height() ? surface->Height() : r.y + r.h;
    int w = x1 - x0;
    int h = y1 - y0;
    int bytesPerRow = (w + 1) / 2;
    if (h <= 0 || bytesPerRow <= 0) {
        return;
    }
    // Adding one makes 255 a factor of 256, so full alpha keeps the coverage exact after the
    // shift, while 0 stays 0. With coverage 0xFF an alpha of 127 gives 255 * 128 >> 8 = 127.
    uint32_t scaledAlpha = alpha == 0 ? 0 : uint32_t(alpha) + 1;
    uint32_t s[16];
    for (int l = 0; l < 16; ++l) {
        s[l] = (uint32_t(coverage[l]) * scaledAlpha) >> 8;
    }
    // Taken from the unclipped width, because the rows of the bitmap do not get shorter when the
    // glyph is cut at the surface edge.
    const int stride = (r.w + 1) / 2;
    uint32_t* pixels = surface->Pixels();
    const int pitch = surface->Pitch();
    for (int row = 0; row < h; ++row) {
        // With r.y = -3 the first visible row is 0 and reads bitmap row 3.
        int gy = y0 + row - r.y;
        const uint8_t* src = bitmap + size_t(gy) * size_t(stride);
        // The gradient runs over the visible rows, so a clipped glyph still goes from colour A to
        // colour B.
        uint32_t rowColor = gradient == kVertical ? LerpColor(colorA, colorB, row, h - 1) : colorA;
        uint32_t* dst = pixels + size_t(y0 + row) * size_t(pitch);
        for (int col = 0; col < w; ++col) {
            int gx = x0 + col - r.x;
            uint8_t byte = src[gx / 2];
            int level = (gx & 1) != 0 ? byte >> 4 : byte & 0x0F;
            // An empty pixel leaves the surface as it is, colour included.
            if (level == 0) {
                continue;
            }
            // For 20 visible columns the divisor is 19 and column 19 lands on colour B. For an odd
            // width of 5 it is 5, so the last column stops at four fifths of the way.
            uint32_t color = gradient == kHorizontal ? LerpColor(colorA, colorB, col, 2 * bytesPerRow - 1) : rowColor;
            uint32_t& px = dst[x0 + col];
            uint32_t a = s[level];
            uint32_t own = px >> 24;
            // The colour is replaced but the alpha is the larger of old and new, so a faint glyph
            // edge cannot make a pixel more transparent than it was.
            px = (color & 0xFFFFFFu) | ((a > own ? a : own) << 24);
        }
    }
}

void Clear(CQorvuSurface* surface)
{
    if (surface != nullptr) {
        surface->FillRect({0, 0, surface->Width(), surface->Height()}, 0, 0);
    }
}

bool IsLeadCode(uint16_t codeWord)
{
    return IsSjisLeadByte(uint8_t(codeWord & 0xFF));
}

uint16_t UnderlineCode(uint16_t codeWord)
{
    return IsLeadCode(codeWord) ? 0x5181 : 0x5F00;
}

GlyphRenderer GradientRenderer(uint32_t style)
{
    // The vertical gradient wins when both bits are set.
    return (style & kTextGradientV) != 0 ? RenderGlyphVerticalGradient : RenderGlyphHorizontalGradient;
}

bool HasGradient(uint32_t style)
{
    return (style & (kTextGradientV | kTextGradientH)) != 0;
}

// Looks the glyph up and hands it to the renderer at the position.
void RenderCode(const CTextArea& area, TextPoint at, CQorvuSurface* surface, uint16_t codeWord, uint32_t a, uint32_t b,
                uint8_t alpha, GlyphRenderer renderer, const uint8_t* coverage)
{
    int cells = 1;
    const uint8_t* bitmap = LookupGlyph(GetGlyphFontState(), codeWord, &cells);
    Size glyph = area.GetGlyphSize();
    // A glyph is never read past the largest one the font holds, whatever the area was told.
    int w = cells * glyph.w > 64 ? 64 : cells * glyph.w;
    int h = glyph.h > 64 ? 64 : glyph.h;
    renderer({at.x, at.y, w, h}, bitmap, surface, a, b, alpha, coverage);
}

// The character in colours A/B (gradient) or A alone, as the style asks.
void RenderCharacter(const CTextArea& area, TextPoint at, CQorvuSurface* surface, uint16_t codeWord, uint8_t solidAlpha,
                     const uint8_t* coverage)
{
    // A gradient is rendered at alpha 255 whatever solidAlpha says; solidAlpha reaches the solid
    // colour alone.
    if (HasGradient(area.m_style)) {
        RenderCode(area, at, surface, codeWord, area.m_colorA, area.m_colorB, 255, GradientRenderer(area.m_style),
                   coverage);
    } else {
        RenderCode(area, at, surface, codeWord, area.m_colorA, area.m_colorA, solidAlpha, RenderGlyphSolid, coverage);
    }
}

// W1 = W2 stamped around the border of a square of side 3 or 5.
void StampOutline(Size box, int side)
{
    CQorvuSurface* w1 = s_work[1];
    CQorvuSurface* w2 = s_work[2];
    Clear(w1);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            // Skips the inside of the square: side 3 makes 8 stamps, side 5 makes 16. The
            // unshifted glyph lies at offset 1 or 2, which is why the callers blit W1 that much
            // left of and above the pen. The largest result, 64 + 4 pixels, fits the 72 of a work
            // surface.
            if (x != 0 && x != side - 1 && y != 0 && y != side - 1) {
                continue;
            }
            BlitGlyphLayer(0, 0, box, w1, w2, x, y, 255, BlitOp::CopyMaxAlpha);
        }
    }
}

} // namespace

void RenderGlyphSolid(const Rect& r, const uint8_t* bitmap, CQorvuSurface* surface, uint32_t colorA, uint32_t,
                      uint8_t alpha, const uint8_t* coverage)
{
    RenderGlyph(r, bitmap, surface, colorA, colorA, alpha, coverage, kSolid);
}

void RenderGlyphVerticalGradient(const Rect& r, const uint8_t* bitmap, CQorvuSurface* surface, uint32_t colorA,
                                 uint32_t colorB, uint8_t alpha, const uint8_t* coverage)
{
    RenderGlyph(r, bitmap, surface, colorA, colorB, alpha, coverage, kVertical);
}

void RenderGlyphHorizontalGradient(const Rect& r, const uint8_t* bitmap, CQorvuSurface* surface, uint32_t colorA,
                                   uint32_t colorB, uint8_t alpha, const uint8_t* coverage)
{
    RenderGlyph(r, bitmap, surface, colorA, colorB, alpha, coverage, kHorizontal);
}

uint32_t LerpColor(uint32_t a, uint32_t b, int t, int n)
{
    // A glyph of one row passes n = 0; the divisor of 1 avoids the division by zero and t = 0 then
    // yields colour a.
    int d = n > 1 ? n : 1;
    // The alpha comes from a alone; the loop mixes the three colour channels. A channel going from
    // 0 to 255 is 255 * 5 / 19 = 67 at step 5 of 19.
    uint32_t out = a & 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8) {
        int ca = int((a >> shift) & 0xFF);
        int cb = int((b >> shift) & 0xFF);
        int c = ca + (cb - ca) * t / d;
        out |= (uint32_t(c) & 0xFF) << shift;
    }
    return out;
}

void BlitGlyphLayer(int srcX, int srcY, Size size, CQorvuSurface* target, CQorvuSurface* source, int dstX, int dstY,
                    uint8_t alpha, BlitOp op)
{
    // Drawing without work surfaces ends here, layer by layer, instead of failing.
    if (target == nullptr || source == nullptr) {
        return;
    }
    BlitDesc desc;
    desc.source = source;
    desc.srcX = srcX;
    desc.srcY = srcY;
    desc.srcW = size.w;
    desc.srcH = size.h;
    desc.dstX = dstX;
    desc.dstY = dstY;
    desc.dstW = size.w;
    desc.dstH = size.h;
    desc.alpha = alpha;
    desc.tint = kNeutralTint;
    desc.filter = int32_t(BlitFilter::None);
    desc.op = int32_t(op);
    BlitDispatch(desc, target);
}

void CreateGlyphWorkSurfaces(ovgl::IMemoryAllocator* allocator)
{
    // Releases the old set first, so a second call does not leak it.
    ReleaseGlyphWorkSurfaces();
    for (CQorvuSurface*& work : s_work) {
        work = NewSurface(allocator);
        if (work != nullptr) {
            work->Create(kGlyphWorkSize, kGlyphWorkSize, allocator);
            Clear(work);
        }
    }
}

void ReleaseGlyphWorkSurfaces()
{
    for (CQorvuSurface*& work : s_work) {
        if (work != nullptr) {
            DeleteSurface(work);
            // The null lets a later draw skip the layer and makes a second release do nothing.
            work = nullptr;
        }
    }
}

CQorvuSurface* GetGlyphWorkSurface(int index)
{
    return index >= 0 && index < kGlyphWorkSurfaceCount ? s_work[index] : nullptr;
}

// ---------------------------------------------------------------------------------------------

void CTextArea::DrawChar(TextPoint position, uint16_t codeWord)
{
    if (m_target == nullptr) {
        return;
    }
    // Glyphs come from this area's size even when DrawChar is called on its own.
    SelectFontSize(GetGlyphFontState(), m_fontSize);
    if ((m_target->Flags() & 0x2) != 0) {
        DrawGlyphOnAlphaSurface(position, codeWord);
    } else {
        DrawGlyphOnOpaqueSurface(position, codeWord);
    }
    // Sets bit 0x1 and keeps the other flags of the surface.
    m_target->SetFlags(uint16_t(m_target->Flags() | 0x1));
}

void CTextArea::DrawGlyphOnOpaqueSurface(TextPoint pen, uint16_t codeWord)
{
    const uint8_t* linear = kLinearCoverage;
    // Two cells wide for one-byte characters too; the unused half is transparent because the
    // surfaces are cleared first.
    const Size box{2 * m_glyphSize.w, m_glyphSize.h};
    CQorvuSurface* w0 = s_work[0];
    CQorvuSurface* w1 = s_work[1];
    CQorvuSurface* w2 = s_work[2];
    CQorvuSurface* w3 = s_work[3];
    const bool underline = (m_style & kTextUnderline) != 0;

    // W0 and W3 keep the character and the underline until the end, while the outlines and the
    // shadow below use W1 and W2 over and over. Without the clearing, the previous character would
    // show through.
    Clear(w0);
    Clear(w3);
    // Rendered at alpha 255; the alpha of colour A comes in with the last blits, so it fades
    // gradient text as well.
    RenderCharacter(*this, {0, 0}, w0, codeWord, 255, linear);
    if (underline) {
        RenderCharacter(*this, {0, 0}, w3, UnderlineCode(codeWord), 255, linear);
    }
    if ((m_style & kTextOutline2) != 0) {
        Clear(w2);
        RenderCode(*this, {0, 0}, w2, codeWord, m_colorD, m_colorD, uint8_t(m_colorD >> 24), RenderGlyphSolid, linear);
        StampOutline(box, 5);
        // W1 goes two pixels up and left, so the stamps spread evenly: at pen.x = 100 the shifted
        // glyphs start at 98 to 102.
        BlitGlyphLayer(0, 0, {box.w + 4, box.h + 4}, m_target, w1, pen.x - 2, pen.y - 2, 255, BlitOp::BlendMaxAlpha);
    }
    // Comes after the wide outline so that it lies on top of it, and reuses W2 and W1, which have
    // been used up by then.
    if ((m_style & kTextOutline1) != 0) {
        Clear(w2);
        RenderCode(*this, {0, 0}, w2, codeWord, m_colorC, m_colorC, uint8_t(m_colorC >> 24), RenderGlyphSolid, linear);
        StampOutline(box, 3);
        BlitGlyphLayer(0, 0, {box.w + 2, box.h + 2}, m_target, w1, pen.x - 1, pen.y - 1, 255, BlitOp::BlendMaxAlpha);
    }
    if ((m_style & kTextShadow) != 0) {
        Clear(w1);
        RenderCode(*this, {0, 0}, w1, codeWord, m_colorC, m_colorC, 255, RenderGlyphSolid, linear);
        // The shadow sits one pixel below the character, and its alpha is applied by the blit, not
        // in the rendering.
        BlitGlyphLayer(0, 0, box, m_target, w1, pen.x, pen.y + 1, uint8_t(m_colorC >> 24), BlitOp::BlendMaxAlpha);
    }
    BlitGlyphLayer(0, 0, box, m_target, w0, pen.x, pen.y, uint8_t(m_colorA >> 24), BlitOp::BlendMaxAlpha);
    if (underline) {
        BlitGlyphLayer(0, 0, box, m_target, w3, pen.x, pen.y, uint8_t(m_colorA >> 24), BlitOp::BlendMaxAlpha);
    }
}

void CTextArea::DrawGlyphOnAlphaSurface(TextPoint pen, uint16_t codeWord)
{
    const uint8_t* curved = kCurvedCoverage;
    const bool underline = (m_style & kTextUnderline) != 0;
    const uint8_t alphaA = uint8_t(m_colorA >> 24);
    // Without an effect the glyph goes straight into the target and no work surface is touched;
    // RenderGlyph does the clipping.
    if ((m_style & (kTextShadow | kTextOutline1 | kTextOutline2)) == 0) {
        RenderCharacter(*this, pen, m_target, codeWord, alphaA, curved);
        if (underline) {
            RenderCharacter(*this, pen, m_target, UnderlineCode(codeWord), alphaA, curved);
        }
        return;
    }
    const Size box{2 * m_glyphSize.w, m_glyphSize.h};
    CQorvuSurface* w0 = s_work[0];
    CQorvuSurface* w1 = s_work[1];
    CQorvuSurface* w2 = s_work[2];
    CQorvuSurface* w3 = s_work[3];
    Clear(w0);
    Clear(w3);
    // Here the alpha of a solid colour is put into the pixels, so the blits below pass 255.
    RenderCharacter(*this, {0, 0}, w0, codeWord, alphaA, curved);
    if (underline) {
        RenderCharacter(*this, {0, 0}, w3, UnderlineCode(codeWord), alphaA, curved);
    }
    const bool outline2 = (m_style & kTextOutline2) != 0;
    const bool outline1 = (m_style & kTextOutline1) != 0;
    if (outline2) {
        Clear(w2);
        RenderCode(*this, {0, 0}, w2, codeWord, m_colorD, m_colorD, uint8_t(m_colorD >> 24), RenderGlyphSolid, curved);
        StampOutline(box, 5);
        BlitGlyphLayer(0, 0, {box.w + 4, box.h + 4}, m_target, w1, pen.x - 2, pen.y - 2, 255, BlitOp::CopyMaxAlpha);
    }
    if (outline1) {
        Clear(w2);
        RenderCode(*this, {0, 0}, w2, codeWord, m_colorC, m_colorC, uint8_t(m_colorC >> 24), RenderGlyphSolid, curved);
        StampOutline(box, 3);
        BlitGlyphLayer(0, 0, {box.w + 2, box.h + 2}, m_target, w1, pen.x - 1, pen.y - 1, 255,
                       outline2 ? BlitOp::BlendMaxAlpha : BlitOp::CopyMaxAlpha);
    }
    const bool shadow = (m_style & kTextShadow) != 0;
    if (shadow) {
        Clear(w2);
        // The shadow needs no stamping, so it is rendered in W2 and blitted from there.
        RenderCode(*this, {0, 0}, w2, codeWord, m_colorC, m_colorC, uint8_t(m_colorC >> 24), RenderGlyphSolid, curved);
        BlitGlyphLayer(0, 0, box, m_target, w2, pen.x, pen.y + 1, 255,
                       outline1 || outline2 ? BlitOp::BlendMaxAlpha : BlitOp::CopyMaxAlpha);
    }
    // The operation depends on the shadow alone: copied over a shadow, blended otherwise, with or
    // without outlines.
    BlitGlyphLayer(0, 0, box, m_target, w0, pen.x, pen.y, 255, shadow ? BlitOp::CopyMaxAlpha : BlitOp::BlendMaxAlpha);
    if (underline) {
        BlitGlyphLayer(0, 0, box, m_target, w3, pen.x, pen.y, 255, BlitOp::CopyMaxAlpha);
    }
}
