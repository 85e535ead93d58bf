/*
 * Shows one row of a panel, such as a label with its value or a set of columns, as separate parts
 * that each have a surface and a sprite. Create sets the layout, builds the background, label and
 * value parts and paints the bar; CreateColumns may then add columns. The text setters all end in
 * DrawPartText, which repaints the surface of one part and leaves the others alone. RenderTo
 * copies the same surfaces into another surface. ReleaseSprite frees all parts and is also run by
 * the destructor.
 */
#include "ui/widget/param_view.h"

#include <algorithm>

#include "blit/surface.h"
#include "ovgl/system.h"
#include "platform/ring_string_buffer.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/image_set_cache.h"
#include "ui/sprite/image_sprite.h"
#include "ui/sprite/sprite.h"
#include "ui/sprite/sprite_manager.h"
#include "ui/text/text_area.h"
#include "ui/view/display_manager.h"
#include "ui/view/view_objects.h"
#include "world/list_column_def.h"

namespace {

// Each set number goes with the first image of its run. A frame uses 9 images from there, the slim
// form 3, a bar with a value 5 and a bar with only a label 3.
constexpr int kFramedSet = 69;
constexpr int kFramedFirst = 726;
constexpr int kSlimSet = 71;
constexpr int kSlimFirst = 744;
constexpr int kBarSet = 46;
constexpr int kBarFirst = 614;
constexpr int kSecondBarSet = 48;
constexpr int kSecondBarFirst = 628;
constexpr int kSecondLabelOnlySet = 49;
constexpr int kSecondLabelOnlyFirst = 633;
constexpr int kMarkerSet = 83;
constexpr int kMarker = 893;
constexpr int kSecondMarker = 894;
constexpr int kLabelColor = 6;
constexpr int kSlimLabelColor = 7;
constexpr int kPlusColor = 2;
constexpr int kMinusColor = 1;

// One bar piece copied at x at its own height: whole, cut to w, only the columns of part, or (squeeze)
// scaled into w x h. Returns the width drawn.
int32_t DrawBarPiece(CQorvuSurface* target, int image, int32_t x, int32_t w, const Rect* part = nullptr,
                     bool squeeze = false, int32_t h = 0)
{
    Rect src;
    CQorvuSurface* sheet = FindImageRect(image, &src);
    if (sheet == nullptr) {
        return 0;
    }
    // Only x and w of part count; the rows come from the image, which is why callers leave the
    // height at 0.
    if (part != nullptr) {
        src = Rect{src.x + part->x, src.y, part->w, src.h};
    }
    // A width of 0 stands for the image's full width. A narrower width cuts the source on the
    // right, unless squeeze asks for scaling.
    const int32_t width = w > 0 ? w : src.w;
    if (!squeeze && width < src.w) {
        src.w = width;
    }
    BlitRectAlpha(Rect{x, 0, width, squeeze && h > 0 ? h : src.h}, src, target, sheet, kNoGlobalAlpha,
                  squeeze ? BlitFilter::Bilinear : BlitFilter::None, BlitOp::Copy);
    return width;
}

int32_t ImageWidth(int image)
{
    Rect r;
    // An image that is not found counts as 0 wide, which the tiling loop in DrawBackground relies
    // on to stop.
    return FindImageRect(image, &r) != nullptr ? r.w : 0;
}

int32_t ImageHeight(int image)
{
    Rect r;
    return FindImageRect(image, &r) != nullptr ? r.h : 0;
}

} // namespace

CParamView2::CParamView2() = default;

// The parts are this view's own: a panel deleted without its release left them in the arena.
CParamView2::~CParamView2()
{
    // ReleaseSprite sets each pointer to null, so running it again after an earlier release finds
    // no part left to delete.
    CParamView2::ReleaseSprite();
}

CQorvuSurface* CParamView2::NewPartSurface(int32_t w, int32_t h, bool alpha)
{
    CQorvuSurface* s = NewSurface(m_partAllocator);
    // A surface that cannot be created is deleted here and null is returned. The part then stays
    // without a surface, which the drawing methods check for.
    if (s != nullptr && !s->Create(w, h, m_partAllocator)) {
        DeleteSurface(s);
        return nullptr;
    }
    if (s != nullptr) {
        s->Clear();
        // The text parts ask for alpha because they lie over the bar; the background is made
        // without it.
        if (alpha) {
            s->SetFlags(uint16_t(s->Flags() | kSurfaceHasAlpha));
        }
    }
    return s;
}

void CParamView2::CreatePart(int index, int32_t x, int32_t w, int32_t h)
{
    CQorvuSprite* sprite = NewViewObject<CQorvuSprite>(m_partAllocator);
    // The sprite is stored even when the surface is missing, so a sprite in the array does not
    // prove that there is a surface. The surface must be in its slot before this method is called.
    m_partSprite[index] = sprite;
    if (sprite == nullptr || m_partSurface[index] == nullptr) {
        return;
    }
    // The background keeps the view's priority and all other parts get one more, which keeps text
    // and bar in separate layers.
    sprite->SetSurface(m_partSurface[index], index == kBackground ? m_createPriority : m_createPriority + 1, this,
                       int32_t(BlitOp::Blend));
    sprite->SetSourceRect(Rect{0, 0, w, h});
    sprite->Place(Rect{x, 0, w, h});
    sprite->SetVisible(1);
    // Without a top screen the sprite is not registered, but the part still exists and RenderTo
    // can draw it.
    if (GetTopScreen() != nullptr) {
        AddSpriteToTopScreen(sprite);
    }
}

void CParamView2::Create(const Rect& rect, ovgl::IMemoryAllocator* allocator, int32_t id, uint32_t priority,
                         const ParamViewStyle& style, CView* parent)
{
    m_partAllocator = allocator != nullptr ? allocator : ovgl::GetRootAllocator();
    m_paramStyle = style;
    const bool slim = (style.flags & ParamViewFlags::kSlim) != 0;
    m_textY = slim ? 5 : 8;
    m_arrowWidth = 20;
    m_createPriority = priority;
    m_id = id;
    m_priority = priority;
    m_allocator = m_partAllocator;
    SetParent(parent);
    Place(rect);
    // The slots are emptied without freeing anything, so parts from an earlier Create must first
    // go through ReleaseSprite.
    for (int i = 0; i < kPartCount; ++i) {
        m_partSprite[i] = nullptr;
        m_partSurface[i] = nullptr;
        m_partTextColor[i] = 0;
        m_partAlign[i] = 0;
        m_partX[i] = 0;
        m_partWidth[i] = 0;
    }
    for (int32_t& marker : m_columnMarker) {
        marker = 0;
    }
    m_createRect = rect;

    m_partSurface[kBackground] = NewPartSurface(rect.w, rect.h, false);
    CreatePart(kBackground, 0, rect.w, rect.h);
    if (style.labelWidth > 0) {
        m_partSurface[kLabel] = NewPartSurface(style.labelWidth, kCellHeight, true);
        CreatePart(kLabel, style.labelX, style.labelWidth, rect.h);
        m_partX[kLabel] = style.labelX;
        m_partWidth[kLabel] = style.labelWidth;
        m_partTextColor[kLabel] = slim ? kSlimLabelColor : kLabelColor;
        m_partAlign[kLabel] = style.labelAlign;
    }
    if (style.valueWidth > 0) {
        if ((style.flags & ParamViewFlags::kArrow) != 0) {
            // The arrow takes 20 pixels from the middle and the values share the rest: a width of
            // 120 gives 50, 20 and 50, starting at valueX + 0, + 50 and + 70. An odd rest leaves
            // one pixel unused.
            const int32_t half = (style.valueWidth - m_arrowWidth) / 2;
            const int32_t xs[3] = {style.valueX, style.valueX + half, style.valueX + half + m_arrowWidth};
            const int32_t ws[3] = {half, m_arrowWidth, half};
            const int32_t aligns[3] = {0, 0, style.valueAlign};
            for (int k = 0; k < 3; ++k) {
                // The three parts are addressed by counting up from kValue, so the arrow and the
                // second value must follow it directly in the part numbering.
                const int part = kValue + k;
                // A half of zero width still gets a surface one pixel wide, so there is something
                // to create.
                m_partSurface[part] = NewPartSurface(ws[k] > 0 ? ws[k] : 1, kCellHeight, true);
                CreatePart(part, xs[k], ws[k], rect.h);
                m_partX[part] = xs[k];
                m_partWidth[part] = ws[k];
                m_partAlign[part] = aligns[k];
            }
            // The arrow is drawn once here; the value setters do not touch it.
            DrawPartText(kArrowPart, "→");
        } else {
            // A view taller than one row gives its value the room to wrap onto further lines.
            m_partSurface[kValue] = NewPartSurface(style.valueWidth, std::max(kCellHeight, rect.h), true);
            CreatePart(kValue, style.valueX, style.valueWidth, rect.h);
            m_partX[kValue] = style.valueX;
            m_partWidth[kValue] = style.valueWidth;
            m_partAlign[kValue] = style.valueAlign;
        }
    }
    // Must come last, because the bar is measured from the label and value parts created above.
    DrawBackground();
}

void CParamView2::CreateColumns(const ParamColumnSpec* specs, int count)
{
    // All or nothing: with too many columns none is created. Create has to run first, since it
    // supplies the allocator, the height and the emptied slots.
    if (specs == nullptr || count > kColumnCount || count <= 0 || m_partAllocator == nullptr) {
        return;
    }
    for (int c = 0; c < count; ++c) {
        const int part = kFirstColumn + c;
        m_partSurface[part] = NewPartSurface(specs[c].width, kCellHeight, true);
        CreatePart(part, specs[c].x, specs[c].width, m_h);
        m_partX[part] = specs[c].x;
        m_partWidth[part] = specs[c].width;
        m_partAlign[part] = specs[c].align;
        // Only stored here; the mark appears when DrawColumnMarkers is called.
        m_columnMarker[c] = specs[c].marker;
    }
}

void CParamView2::DrawBackground()
{
    CQorvuSurface* surface = m_partSurface[kBackground];
    if (surface == nullptr) {
        return;
    }
    surface->Clear();
    const int32_t flags = m_paramStyle.flags;
    if ((flags & ParamViewFlags::kFramed) != 0 || (flags & ParamViewFlags::kSlim) != 0) {
        // When both flags are set the frame wins over the slim form. The last image is first + 8
        // or first + 2, that is 734 or 746.
        const bool framed = (flags & ParamViewFlags::kFramed) != 0;
        const int set = framed ? kFramedSet : kSlimSet;
        const int first = framed ? kFramedFirst : kSlimFirst;
        HoldImageSet(set, 1);
        DrawImageFrame(first, first + (framed ? 8 : 2), &surface, Rect{0, 0, m_w, m_h}, 0, m_partAllocator,
                       BlitOp::Copy);
        HoldImageSet(set, 0);
        return;
    }
    int set = kBarSet;
    int b = kBarFirst;
    if ((flags & ParamViewFlags::kSecondLook) != 0) {
        const bool value = m_partSprite[kValue] != nullptr;
        // Without a value part the second look uses a set of its own, so the value sprite must
        // already exist when this runs.
        set = value ? kSecondBarSet : kSecondLabelOnlySet;
        b = value ? kSecondBarFirst : kSecondLabelOnlyFirst;
    }
    // Held before the sizes are read and until the last piece is copied; the return for a bar
    // without a value gives it back too.
    HoldImageSet(set, 1);
    const int32_t labelEnd = m_partX[kLabel] + m_partWidth[kLabel];
    const int32_t h = ImageHeight(b);
    // The opening piece is cut to the label's end. With no label that end is 0, which DrawBarPiece
    // takes as the full width.
    const int32_t firstW = ImageWidth(b) < labelEnd ? ImageWidth(b) : labelEnd;
    int32_t x = DrawBarPiece(surface, b, 0, firstW);
    const int32_t tile = ImageWidth(b + 1);
    while (tile > 0 && x < labelEnd) {
        // The last tile is cut to end exactly at the label's end: from x 30 to 100 with tiles of
        // 40, the widths are 40 and 30.
        const int32_t w = x + tile > labelEnd ? labelEnd - x : tile;
        DrawBarPiece(surface, b + 1, x, w);
        x += w;
    }
    if (m_partSprite[kValue] == nullptr) {
        // With no value the bar closes right after the label, the closing piece scaled to 10
        // pixels wide and to the height of the opening piece.
        DrawBarPiece(surface, b + 2, x, 10, nullptr, true, h);
        HoldImageSet(set, 0);
        return;
    }
    int32_t m = m_partWidth[kValue];
    if ((flags & ParamViewFlags::kArrow) != 0) {
        m += m_partWidth[kArrowPart] + m_partWidth[kValueAfter];
    }
    const int32_t w2 = ImageWidth(b + 2);
    // The room left in the view after the two fixed pieces, plus 10. For a view 300 wide with x at
    // 100 and pieces of 40 and 20 this is 300 - 40 - 20 - 100 + 10 = 150; a wider value takes
    // precedence.
    const int32_t fill = m_w - w2 - ImageWidth(b + 4) - x + 10;
    m = m > fill ? m : fill;
    x += DrawBarPiece(surface, b + 2, x, 0);
    if (m > w2 - 20) {
        // Continuing with m 150 and w2 40, l is 130: one 10 pixel head and (130 - 11) / 10 + 1 =
        // 12 middle strips. The formula rounds up, so an l of 131 gets 13 strips and no gap is
        // left before the end piece.
        const int32_t l = m - w2 + 20;
        const Rect head{0, 0, 10, 0};
        x += DrawBarPiece(surface, b + 3, x, 10, &head);
        if (l > 10) {
            const Rect middle{10, 0, 10, 0};
            for (int32_t k = 0; k < (l - 11) / 10 + 1; ++k) {
                x += DrawBarPiece(surface, b + 3, x, 10, &middle);
            }
        }
    }
    DrawBarPiece(surface, b + 4, x, 0);
    HoldImageSet(set, 0);
}

void CParamView2::DrawColumnMarkers()
{
    // Repainting the bar first removes the marks of an earlier call, which would otherwise be
    // blended over again. In turn, any later DrawBackground wipes the marks.
    DrawBackground();
    HoldImageSet(kMarkerSet, 1);
    Rect src;
    CQorvuSurface* sheet =
        FindImageRect((m_paramStyle.flags & ParamViewFlags::kSecondLook) != 0 ? kSecondMarker : kMarker, &src);
    if (sheet != nullptr && m_partSurface[kBackground] != nullptr) {
        for (int c = 0; c < kColumnCount; ++c) {
            const int part = kFirstColumn + c;
            if (m_partSprite[part] != nullptr && m_partSurface[part] != nullptr && m_columnMarker[c] != 0) {
                // The mark starts 20 pixels left of its column, so the columns need that much room
                // in front of them.
                BlitRectAlpha(Rect{m_partX[part] - 20, 0, src.w, src.h}, src, m_partSurface[kBackground], sheet,
                              kNoGlobalAlpha, BlitFilter::None, BlitOp::Blend);
            }
        }
    }
    HoldImageSet(kMarkerSet, 0);
}

void CParamView2::DrawPartText(int index, const char* text)
{
    CQorvuSurface* surface = m_partSurface[index];
    if (surface == nullptr) {
        return;
    }
    // The old text is wiped before the null test, so passing null empties the part.
    surface->FillRect(Rect{0, 0, surface->Width(), surface->Height()}, 0, 0);
    if (text == nullptr) {
        return;
    }
    CTextArea area(surface);
    int colour = m_partTextColor[index];
    // Only the first character decides, and each sign has its own flag: "+5" changes colour with
    // kPlusColour set, otherwise the part keeps its own colour.
    if ((m_paramStyle.flags & ParamViewFlags::kPlusColour) != 0 && text[0] == '+') {
        colour = kPlusColor;
    } else if ((m_paramStyle.flags & ParamViewFlags::kMinusColour) != 0 && text[0] == '-') {
        colour = kMinusColor;
    }
    ApplyTextStyle(colour, &area);
    area.m_gapY = 4;
    const int32_t width = m_partWidth[index];
    const int32_t align = m_partAlign[index];
    const Size cell = area.GetCellSize();
    // Wrapping needs room for two lines below m_textY: with a text offset of 8, cells 20 high and
    // the gap of 4, that is 8 + 40 + 4 = 52 pixels. Only the single value part can have a surface
    // taller than kCellHeight; wrapped text ignores the alignment.
    if (surface->Height() >= m_textY + 2 * cell.h + area.m_gapY && CountTextChars(text) * cell.w > width) {
        // Too long for one line where there is room for more: from the left, wrapped at the edge.
        area.m_pen = {0, m_textY};
        area.DrawString(text);
        return;
    }
    // The anchor follows the alignment: in a part 80 wide it is 80 for right, 40 for centre and 0
    // for left. "%s" keeps percent signs in the text from being read as a format.
    const int32_t anchor = align == 1 ? width : (align == 2 ? width / 2 : 0);
    area.DrawFormatAnchored(anchor, align, m_textY, "%s", text);
}

void CParamView2::SetLabelText(const char* text)
{
    if (m_partSprite[kLabel] != nullptr) {
        DrawPartText(kLabel, text);
    }
}

void CParamView2::SetValueText(const char* text)
{
    if (m_partSprite[kValue] != nullptr) {
        DrawPartText(kValue, text);
    }
}

void CParamView2::SetValueInt(int value)
{
    // The formatted text is painted at once and not stored, so the scratch buffer may be reused
    // afterwards.
    SetValueText(FormatScratchString(GetScratchRing(), "%d", value));
}

void CParamView2::SetValuePair(const char* before, const char* after)
{
    if (m_partSprite[kValue] != nullptr) {
        DrawPartText(kValue, before);
    }
    // This part exists only when the view was created with kArrow; otherwise the second text is
    // dropped and the first has the whole value field.
    if (m_partSprite[kValueAfter] != nullptr) {
        DrawPartText(kValueAfter, after);
    }
}

void CParamView2::SetValuePairInt(int before, int after)
{
    // Both formatted strings are in use until SetValuePair returns, so the ring must give the two
    // calls different buffers.
    SetValuePair(FormatScratchString(GetScratchRing(), "%d", before),
                 FormatScratchString(GetScratchRing(), "%d", after));
}

void CParamView2::SetLabelFromRecord(const ListColumnDef* record)
{
    if (record != nullptr) {
        SetLabelText(record->title);
    }
}

void CParamView2::SetValueFormatted(const ListColumnDef* record, const void* object)
{
    if (record != nullptr) {
        // A record without getText empties the value, while a null record leaves the old text
        // standing.
        SetValueText(record->getText != nullptr ? record->getText(object) : nullptr);
    }
}

void CParamView2::SetColumnText(int column, const char* text)
{
    // The unsigned comparison also catches negative columns, and it must come before the array is
    // read. A column that was not created is ignored.
    if (unsigned(column) >= unsigned(kColumnCount) || m_partSprite[kFirstColumn + column] == nullptr) {
        return;
    }
    DrawPartText(kFirstColumn + column, text);
}

void CParamView2::SetColumnInt(int column, int value)
{
    SetColumnText(column, FormatScratchString(GetScratchRing(), "%d", value));
}

void CParamView2::RenderTo(CQorvuSurface* target, BlitOp op, FieldPoint offset)
{
    if (target == nullptr) {
        return;
    }
    // Parts are copied in index order, whatever the priority of their sprites, so a later part
    // covers an earlier one.
    for (int i = 0; i < kPartCount; ++i) {
        const CQorvuSprite* s = m_partSprite[i];
        if (s == nullptr || m_partSurface[i] == nullptr) {
            continue;
        }
        const Rect src{s->m_desc.srcX, s->m_desc.srcY, s->m_desc.srcW, s->m_desc.srcH};
        // Positions start from the rectangle given to Create, so moving the view later has no
        // effect here: created at x 100, with offset 10 and a sprite at 30, the part lands at 140.
        // Visibility and alpha of the sprites are not considered either.
        BlitRectAlpha(Rect{m_createRect.x + offset.x + s->m_x, m_createRect.y + offset.y + s->m_y, s->m_w, s->m_h}, src,
                      target, m_partSurface[i], kNoGlobalAlpha, BlitFilter::None, op);
    }
}

void CParamView2::ReleaseSprite()
{
    for (int i = 0; i < kPartCount; ++i) {
        if (m_partSprite[i] != nullptr && m_partAllocator != nullptr) {
            // The sprite leaves its manager before it is deleted, and it goes before the surface
            // it shows. It must be returned to the allocator that made it, m_partAllocator.
            m_partSprite[i]->RemoveFromManager();
            DeleteViewObject(m_partAllocator, m_partSprite[i]);
        }
        m_partSprite[i] = nullptr;
        DeleteSurface(m_partSurface[i]);
        m_partSurface[i] = nullptr;
    }
}

void CParamView2::SetVisible(int flag)
{
    CView::SetVisible(flag);
    // The sprites are kept in this view's own array, so the flag has to be handed to each one;
    // slots of unused parts are null.
    for (CQorvuSprite* s : m_partSprite) {
        if (s != nullptr) {
            s->SetVisible(flag);
        }
    }
}

void CParamView2::SetAlpha(uint8_t alpha)
{
    // Passed to the direct child views, which handle their own contents, and then to this view's
    // own sprites.
    for (CView* c = m_firstChild; c != nullptr; c = c->m_nextSibling) {
        c->SetAlpha(alpha);
    }
    for (CQorvuSprite* s : m_partSprite) {
        if (s != nullptr) {
            s->SetAlpha(alpha);
        }
    }
}
