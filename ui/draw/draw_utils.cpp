/*
 * Draws the pieces of the user interface onto surfaces: frames built from runs of images, gauges,
 * sprite text, icons with digits, and raw or decoded pictures; it also runs timed picture displays
 * and interpolates keyframes. Image numbers are resolved to a sheet and a rectangle, and the
 * drawing ends in BlitSurface. Functions that take a holder create a surface when the holder is
 * empty and otherwise draw into the one it has, whatever its size. Some functions hold the image
 * sets they need, while DrawImageFrame and the icon functions hold none themselves. The fades and
 * the capture display block, calling FrameStep until their time is up.
 */
#include "ui/draw/draw_utils.h"

#include <algorithm>

#include "blit/surface.h"
#include "host/bytes.h"
#include "host/clock.h"
#include "ovgl/input_stream.h"
#include "platform/err_log_file.h"
#include "platform/frame_step.h"
#include "platform/resources/resource_streams.h"
#include "platform/ring_string_buffer.h"
#include "platform/shell_display.h"
#include "ui/draw/shared_surfaces.h"
#include "ui/image/image_set_cache.h"
#include "ui/sprite/image_sprite.h"
#include "ui/sprite/sprite.h"
#include "ui/sprite/sprite_manager.h"
#include "ui/text/text_area.h"
#include "ui/ui_port.h"
#include "ui/widget/message_window.h"

using host::ReadLE32;

namespace {

// The starts lie nine images apart, one frame per state; states 4 and 5 share the last frame.
constexpr int kStateFrameFirsts[kButtonStateCount] = {410, 419, 428, 437, 446, 446};
// Goes entry by entry with kStateFrameFirsts: the set listed here is the one held while that
// state's frame is drawn.
constexpr int kStateFrameSets[kButtonStateCount] = {22, 23, 24, 25, 26, 26};

constexpr int kGaugeAfterBattleImage = 2471;
constexpr int kGaugeAfterBattleSet = 142;
constexpr int kGaugeOtherSet = 143;

constexpr int kTechnologyIcons[] = {1502, 1503, 1504};
// Indexed by kind. The first two are not in numeric order, so the image cannot be computed from
// the kind.
constexpr int kAbilityIcons[] = {1506, 1505, 1507, 1508};
constexpr int kCostIcon = 1509;
constexpr int kAbilityDigitsOffset = 48;
constexpr int kCostDigitsOffset = 53;
// Digit d is image 1555 + d, up to 1564 for 9; the mark for a missing value follows directly.
constexpr int kFirstDigitImage = 1555;
constexpr int kNoValueMarkImage = 1565;

constexpr int kLineHeight = 20; // font size 0

constexpr int kPictureNumberCount = 161;
// Indexed by the result of GetPictureSizeClass.
constexpr Size kPictureClassSizes[] = {{576, 432}, {1280, 960}, {400, 224}, {576, 432}};
constexpr int kWidePictureClass = 1;
constexpr int kWidePictureWidth = 1280;
constexpr int kWidePictureHeight = 960;

// Picture numbers 120..151, in order.
constexpr int kLateEventResources[] = {1105, 1107, 1106, 1108, 1109, 1110, 1105, 1111, 1113, 1112, 1114,
                                       1105, 1105, 1105, 1117, 1115, 1116, 1117, 1118, 1105, 1119, 1119,
                                       1120, 1121, 1121, 1122, 1123, 1105, 1124, 1125, 1126, 1105};

constexpr int kAnnouncementResources[] = {1154, 1155, 1156, 1159, 1160, 1161, 1152, 1167, 1169};
constexpr Size kAnnouncementSize = {576, 432};
constexpr uint32_t kAnnouncementPriority = 0x10000FFF;
constexpr uint32_t kCaptureTitleAlphaTint = 0x40000000; // the title's alpha byte stays 1.0
constexpr uint32_t kFadeMilliseconds = 500;

// Guide pictures 0..36, beside the speaker's portrait of face layout 1.
constexpr int kGuideResourceFirsts[] = {1313, 481, 511}; // indices 0-24, 25-35, 36
// Goes with kGuideResourceFirsts; the starts must stay ascending because the lookup searches from
// the last range down.
constexpr int kGuideRangeFirstIndex[] = {0, 25, 36};
constexpr int kGuideSharedSurface = 2;
constexpr Size kGuidePictureSize = {532, 400};
constexpr int kGuideOffsetX = 360; // the portrait's width
constexpr int kGuideOffsetY = 6;

// Keeps the colour channels and takes the picture's alpha to 0 for the additive blend.
constexpr uint32_t kAddColoursTint = 0x00404040u;

// Returns an empty rectangle when the image is not found, so whatever the failed lookup left in r
// is not used. Callers that want only the size may pass null for the sheet.
Rect LookUp(int image, CQorvuSurface** sheet)
{
    Rect r;
    CQorvuSurface* found = FindImageRect(image, &r);
    if (sheet != nullptr) {
        *sheet = found;
    }
    return found != nullptr ? r : Rect{};
}

// 1 when the holder has (or now has) a surface object.
bool FillHolder(CQorvuSurface** holder, int32_t w, int32_t h, ovgl::IMemoryAllocator* allocator)
{
    // An existing surface is taken as it is; w and h matter only when a new one is made.
    if (*holder != nullptr) {
        return true;
    }
    CQorvuSurface* surface = NewSurface(allocator);
    if (surface == nullptr) {
        return false;
    }
    // A surface whose planes could not be made stays in the holder without a colour plane.
    surface->Create(w, h, allocator);
    *holder = surface;
    return true;
}

// Copies the top left w by h part of a piece without scaling; a smaller w or h cuts the piece on
// its right or bottom.
void BlitPiece(CQorvuSurface* dst, CQorvuSurface* sheet, const Rect& piece, int32_t x, int32_t y, int32_t w, int32_t h,
               BlitOp op)
{
    BlitRectAlpha(Rect{x, y, w, h}, Rect{piece.x, piece.y, w, h}, dst, sheet, kNoGlobalAlpha, BlitFilter::None, op);
}

// Draws two end pieces and repeats the middle one between them. The direction comes from how the
// first two images lie on the sheet: side by side makes a horizontal strip, anything else a
// vertical one.
void DrawThreePieces(int first, CQorvuSurface* dst, const Rect& r, BlitOp op)
{
    Rect r0 = LookUp(first, nullptr);
    Rect r1 = LookUp(first + 1, nullptr);
    CQorvuSurface* sheet = nullptr;
    // Only the last lookup keeps its sheet, so the three images must lie on the same one.
    Rect r2 = LookUp(first + 2, &sheet);
    if (sheet == nullptr) {
        return;
    }
    if (r0.x < r1.x) {
        // In a horizontal strip the height is cut to the target, which lets the nine-image frame
        // draw a partial last row.
        int32_t h = std::min(r0.h, r.h);
        BlitPiece(dst, sheet, r0, r.x, r.y, r0.w, h, op);
        BlitPiece(dst, sheet, r2, r.x + r.w - r2.w, r.y, r2.w, h, op);
        int32_t span = r.w - r0.w - r2.w;
        int32_t x = r.x + r0.w;
        // A zero-width middle piece would never cover the span.
        for (int32_t covered = 0; covered < span && r1.w > 0;) {
            // The last copy is cut to what is left: a span of 80 with a middle piece 30 wide is
            // drawn as 30, 30 and 20.
            int32_t s = std::min(r1.w, span - covered);
            BlitPiece(dst, sheet, r1, x, r.y, s, h, op);
            x += s;
            covered += s;
        }
        return;
    }
    BlitPiece(dst, sheet, r0, r.x, r.y, r0.w, r0.h, op);
    BlitPiece(dst, sheet, r2, r.x, r.y + r.h - r2.h, r2.w, r2.h, op);
    int32_t span = r.h - r0.h - r2.h;
    int32_t y = r.y + r0.h;
    // As in the horizontal case, a piece of zero height must not enter the loop, since it would
    // never cover the span. The width is not cut to the target here.
    for (int32_t covered = 0; covered < span && r1.h > 0;) {
        int32_t s = std::min(r1.h, span - covered);
        BlitPiece(dst, sheet, r1, r.x, y, r1.w, s, op);
        y += s;
        covered += s;
    }
}

// The gauge's pieces: 1:1 at y 0, cut to w when w is below the image's width.
void BlitGaugePiece(CQorvuSurface* dst, int image, int32_t x, int32_t w)
{
    CQorvuSurface* sheet = nullptr;
    Rect r = LookUp(image, &sheet);
    BlitPiece(dst, sheet, r, x, 0, std::min(w, r.w), r.h, BlitOp::Blend);
}

int32_t ImageWidth(int image)
{
    return LookUp(image, nullptr).w;
}

void BlitIcon(int image, CQorvuSurface* surface, FieldPoint position)
{
    CQorvuSurface* sheet = nullptr;
    Rect r = LookUp(image, &sheet);
    BlitRectAlpha(Rect{position.x, position.y, r.w, r.h}, r, surface, sheet, kNoGlobalAlpha, BlitFilter::None,
                  BlitOp::Blend);
}

// Lays the sprite text out in area of the surface; spacing, when given, is {after each character,
// between lines}.
void DrawTextInArea(CQorvuSurface* surface, const SpriteTextSpec& spec, const Rect& area, const int* spacing)
{
    if (spec.text == nullptr) {
        return;
    }
    CTextArea text(surface);
    text.m_area = area;
    text.m_pen = {area.x, area.y};
    ApplyTextStyle(spec.style, &text);
    text.m_defaultColorId = spec.style;
    text.m_style = uint32_t(spec.effects);
    text.SetFontSize(0);
    if (spacing != nullptr) {
        text.m_gapX = spacing[0];
        text.m_gapY = spacing[1];
    }
    int32_t x = 0;
    int32_t y = 0;
    // Alignment 2 centres both ways, 1 anchors at the right edge, and other values start at the
    // top left. For an area of 200 by 60, alignment 2 gives x 100 and y (60 - 20) / 2 = 20.
    if (spec.alignment == 2) {
        x = area.w / 2;
        y = (area.h - kLineHeight) / 2;
    } else if (spec.alignment == 1) {
        x = area.w;
    }
    // The text goes in as an argument, not as the format, so percent signs in it are drawn as they
    // are.
    text.DrawFormatAnchored(x, spec.alignment, y, "%s", spec.text);
}

CQorvuSurface* SpriteSurface(CQorvuSprite* sprite)
{
    return sprite != nullptr ? sprite->m_desc.source : nullptr;
}

void DrawSpriteTextSpaced(CQorvuSprite* sprite, const SpriteTextSpec& spec, const int* spacing)
{
    CQorvuSurface* surface = SpriteSurface(sprite);
    if (surface == nullptr) {
        return;
    }
    // Clearing comes before the text is checked, so a null text leaves the sprite's surface blank.
    surface->Clear();
    DrawTextInArea(surface, spec, Rect{0, 0, surface->Width(), surface->Height()}, spacing);
}

// Loads the sets first to last and then the plate frame set, and releases them in the opposite
// order. Each call with a nonzero hold needs a matching call with 0.
void HoldImageSetRun(int first, int last, int hold)
{
    if (hold != 0) {
        for (int set = first; set <= last; ++set) {
            LoadImageSet(set);
        }
        LoadImageSet(kPlateFrameSet);
        return;
    }
    ReleaseImageSet(kPlateFrameSet);
    for (int set = last; set >= first; --set) {
        ReleaseImageSet(set);
    }
}

// Stored pixels are little-endian words; rows are read in chunks so no row needs a buffer of its own.
// Pixels outside the surface are read and dropped. 0 when the stream ran short.
bool ReadPixelRow(ovgl::IInputStream* stream, CQorvuSurface* surface, int32_t row, int32_t x, int32_t count)
{
    constexpr int32_t kChunkPixels = 256;
    uint8_t chunk[kChunkPixels * 4];
    // For a row outside the surface, or a surface without pixels, the data is still read so that
    // the stream stays in step with the rows.
    bool rowInside = row >= 0 && row < surface->Height() && surface->Pixels() != nullptr;
    for (int32_t done = 0; done < count;) {
        int32_t n = std::min(kChunkPixels, count - done);
        if (stream->Read(chunk, 0, uint32_t(n) * 4) != uint32_t(n) * 4) {
            return false;
        }
        if (rowInside) {
            uint32_t* line = surface->Pixels() + int64_t(row) * surface->Pitch();
            for (int32_t i = 0; i < n; ++i) {
                // Each column is checked on its own, because a rectangle may stick out on either
                // side of the surface.
                int32_t column = x + done + i;
                if (column >= 0 && column < surface->Width()) {
                    line[column] = ReadLE32(chunk + 4 * i);
                }
            }
        }
        done += n;
    }
    return true;
}

bool SkipPixels(ovgl::IInputStream* stream, int64_t pixels)
{
    // Nothing to skip counts as success, which covers rows that end exactly at the picture's edge.
    if (pixels <= 0) {
        return true;
    }
    uint64_t bytes = uint64_t(pixels) * 4;
    // The stream's skip takes a 32-bit byte count, so runs of 0x40000000 pixels or more, 4 bytes
    // each, are refused rather than cut short.
    return bytes <= 0xFFFFFFFFu && stream->Skip(uint32_t(bytes)) == bytes;
}

// One step of the tile walk: advances to the place of the next tile; false when it does not fit.
bool NextTilePlace(bool rowOrder, int32_t* x, int32_t* y, int tw, int th, int32_t w, int32_t h)
{
    // Row order fills left to right and starts a new row when the tile would cross the right edge.
    // Only the bottom edge then ends the walk.
    if (rowOrder) {
        if (*x + tw > w) {
            *x = 0;
            *y += th;
        }
        return *y + th <= h;
    }
    // Column order is the mirror image: top to bottom, a new column when the tile would cross the
    // bottom edge, and an end at the right edge.
    if (*y + th > h) {
        *y = 0;
        *x += tw;
    }
    return *x + tw <= w;
}

// Steps past the tile just placed without looking at the edges; the position may lie outside until
// NextTilePlace wraps it.
void AdvanceTile(bool rowOrder, int32_t* x, int32_t* y, int tw, int th)
{
    if (rowOrder) {
        *x += tw;
    } else {
        *y += th;
    }
}

// 32-bit products wrap as the formula's integers do, instead of overflowing a signed type.
int32_t Lerp(int32_t x, int32_t k0, int32_t k1, int32_t v0, int32_t v1)
{
    // The keys must differ, or the division below would be by zero; FindSegment returns only such
    // segments. With keys 0 and 10, values 100 and 200 and x 5, the sum is 5*100 + 5*200 = 1500,
    // which gives 150.
    uint32_t sum = uint32_t(k1 - x) * uint32_t(v0) + uint32_t(x - k0) * uint32_t(v1);
    return int32_t(int64_t(int32_t(sum)) / int64_t(k1 - k0));
}

// The segment index for x, or -1 below the first key, count above the last and when no segment
// holds it.
template <typename Key> int FindSegment(int32_t x, const Key* keys, int count)
{
    // The first key is read unconditionally, so callers must have checked that count is at least
    // 1.
    if (x < keys[0].key) {
        return -1;
    }
    if (x > keys[count - 1].key) {
        return count;
    }
    for (int i = 0; i < count - 1; ++i) {
        // Two equal keys make a jump in the curve and are never returned as a segment. With keys
        // 0, 10, 10, 20 an x of 10 falls into the first segment and takes the value before the
        // jump.
        if (keys[i].key <= x && x <= keys[i + 1].key && keys[i].key != keys[i + 1].key) {
            return i;
        }
    }
    // A single key equal to x also ends up here, and the caller then uses the last value.
    return count;
}

} // namespace

// Returns -1 for a state out of range, as GetStateFrameSet does, so a caller passing on an
// unchecked state must test the result.
int GetStateFrameFirst(int state)
{
    return state >= 0 && state < kButtonStateCount ? kStateFrameFirsts[state] : -1;
}

int GetStateFrameSet(int state)
{
    return state >= 0 && state < kButtonStateCount ? kStateFrameSets[state] : -1;
}

void BlitRectAlpha(const Rect& dstRect, const Rect& srcRect, CQorvuSurface* dst, CQorvuSurface* src, uint32_t alpha,
                   BlitFilter filter, BlitOp op)
{
    BlitRectTinted(dstRect, srcRect, dst, src, kNeutralTint, alpha, filter, op);
}

void BlitRectTinted(const Rect& dstRect, const Rect& srcRect, CQorvuSurface* dst, CQorvuSurface* src, uint32_t tint,
                    uint32_t alpha, BlitFilter filter, BlitOp op)
{
    // BlitSurface takes alpha before tint, the reverse of this function's order. Both are
    // uint32_t, so swapping them would compile without complaint.
    BlitSurface(dstRect, srcRect, dst, src, alpha, tint, filter, op);
}

void BlitImageToRect(const Rect& dstRect, int image, CQorvuSurface* dst, BlitOp op, BlitFilter filter)
{
    CQorvuSurface* sheet = nullptr;
    Rect r = LookUp(image, &sheet);
    // An image that cannot be found leaves the target untouched.
    if (sheet == nullptr) {
        return;
    }
    BlitRectAlpha(dstRect, r, dst, sheet, kNoGlobalAlpha, filter, op);
}

// The number of images from first to last picks the layout: 1 is stretched over the rectangle, 3
// form a strip, 6 a top and a bottom strip, 9 a full frame. The result says only that the holder
// has a surface; it is 1 even for a count without a layout or for images that were not found.
int DrawImageFrame(int first, int last, CQorvuSurface** holder, const Rect& rect, int /*flag*/,
                   ovgl::IMemoryAllocator* allocator, BlitOp op)
{
    int n = last - first + 1;
    if (n <= 0 || holder == nullptr) {
        return 0;
    }
    // A new surface gets the size of the rectangle, not its position, so a rectangle away from 0,
    // 0 reaches beyond a surface created here.
    if (!FillHolder(holder, rect.w, rect.h, allocator)) {
        return 0;
    }
    CQorvuSurface* surface = *holder;
    switch (n) {
    case 1: {
        CQorvuSurface* sheet = nullptr;
        Rect r = LookUp(first, &sheet);
        BlitRectAlpha(rect, r, surface, sheet, kNoGlobalAlpha, BlitFilter::Bilinear, op);
        break;
    }
    case 3:
        DrawThreePieces(first, surface, rect, op);
        break;
    case 6: {
        // The height of each strip comes from its first image.
        int32_t h0 = LookUp(first, nullptr).h;
        int32_t h3 = LookUp(first + 3, nullptr).h;
        // The holder is filled by now, so the nested calls draw into the same surface and create
        // nothing.
        DrawImageFrame(first, first + 2, holder, Rect{rect.x, rect.y, rect.w, h0}, 1, allocator, op);
        DrawImageFrame(first + 3, first + 5, holder, Rect{rect.x, rect.y + rect.h - h3, rect.w, h3}, 1, allocator, op);
        break;
    }
    case 9: {
        int32_t h0 = LookUp(first, nullptr).h;
        int32_t h3 = LookUp(first + 3, nullptr).h;
        int32_t h6 = LookUp(first + 6, nullptr).h;
        // The middle row is repeated over the height between top and bottom. With a height of 100,
        // outer rows of 10 and a middle row of 30, the band is 80 and is drawn as rows of 30, 30
        // and 20.
        int32_t band = rect.h - h6 - h0;
        int32_t y = rect.y + h0;
        for (int32_t covered = 0; covered < band && h3 > 0;) {
            int32_t s = std::min(h3, band - covered);
            DrawImageFrame(first + 3, first + 5, holder, Rect{rect.x, y, rect.w, s}, 1, allocator, op);
            y += s;
            covered += s;
        }
        // The outer rows are drawn even when the rectangle is too low for a middle band.
        DrawImageFrame(first, first + 2, holder, Rect{rect.x, rect.y, rect.w, h0}, 1, allocator, op);
        DrawImageFrame(first + 6, first + 8, holder, Rect{rect.x, rect.y + rect.h - h6, rect.w, h6}, 1, allocator, op);
        break;
    }
    default:
        break;
    }
    return 1;
}

void DrawPlateFrame(CQorvuSurface* surface, int exact, const Rect& rect)
{
    if (surface == nullptr) {
        return;
    }
    // Without exact the frame is widened by 5 on each side: x 100 and width 200 become 95 and 210.
    Rect target = exact != 0 ? rect : Rect{rect.x - 5, rect.y, rect.w + 10, rect.h};
    HoldPlateImageSet(1);
    // The surface is known to exist, so no new one is made and the allocator can be null.
    DrawImageFrame(kPlateFrameFirst, kPlateFrameFirst + kFrameImageCount - 1, &surface, target, 1, nullptr,
                   BlitOp::BlendMaxAlpha);
    HoldPlateImageSet(0);
}

// Draws two bars growing towards each other. The left one uses leftImage and the two images after
// it as edge, filler and cap; the right one uses rightImage and the two before it in the same
// roles. Image leftImage + 3 fills the gap between them. The holder must already have a surface,
// because none is created.
int DrawTwoSidedGauge(int leftImage, int rightImage, CQorvuSurface** holder, const Rect& rect, int leftLength,
                      int rightLength, int enable)
{
    if (enable == 0 || holder == nullptr || *holder == nullptr) {
        return 0;
    }
    CQorvuSurface* surface = *holder;
    // The left image decides which set is held for all the pieces, so the right image has to come
    // from the same set.
    int set = leftImage == kGaugeAfterBattleImage ? kGaugeAfterBattleSet : kGaugeOtherSet;
    HoldImageSet(set, 1);
    const int32_t w = rect.w;

    // Left bar, from the left edge.
    int32_t x = ImageWidth(leftImage);
    BlitGaugePiece(surface, leftImage, 0, x);
    int32_t fillerW = ImageWidth(leftImage + 1);
    for (int32_t covered = 0; covered < leftLength && fillerW > 0;) {
        int32_t s = std::min(fillerW, leftLength - covered);
        BlitGaugePiece(surface, leftImage + 1, x + covered, s);
        covered += s;
    }
    // A negative length counts as zero, so the cap then sits directly against the edge piece.
    x += std::max(leftLength, 0);
    BlitGaugePiece(surface, leftImage + 2, x, ImageWidth(leftImage + 2));
    const int32_t leftEnd = x + ImageWidth(leftImage + 2);

    // Right bar, from the right edge; each copy ends where the previous one began.
    int32_t d = ImageWidth(rightImage);
    BlitGaugePiece(surface, rightImage, w - d, d);
    int32_t rightFillerW = ImageWidth(rightImage - 1);
    for (int32_t covered = 0; covered < rightLength && rightFillerW > 0;) {
        int32_t s = std::min(rightFillerW, rightLength - covered);
        BlitGaugePiece(surface, rightImage - 1, w - d - s, s);
        d += s;
        covered += s;
    }
    int32_t capW = ImageWidth(rightImage - 2);
    // d is the distance from the right edge already covered, so the cap ends where the filler
    // stopped.
    BlitGaugePiece(surface, rightImage - 2, w - capW - d, capW);
    const int32_t rightEnd = w - (d + capW);

    // Middle, cut where the right bar begins.
    int32_t middleW = ImageWidth(leftImage + 3);
    // With a leftEnd of 65, a rightEnd of 185 and a middle 50 wide, copies of 50, 50 and 20 are
    // drawn. When the bars meet or overlap the loop does not run.
    for (int32_t mx = leftEnd; mx < rightEnd && middleW > 0; mx += middleW) {
        BlitGaugePiece(surface, leftImage + 3, mx, std::min(middleW, rightEnd - mx));
    }
    HoldImageSet(set, 0);
    return 1;
}

// Blends the picture at point into the plate's rect, then replaces the picture with the result.
// Both surfaces are changed: the plate keeps the blended image, so it must be drawn afresh before
// it is used for another picture.
void AddPictureIntoPlate(CQorvuSurface* plate, const Rect& rect, CQorvuSurface* picture, FieldPoint point)
{
    if (plate == nullptr || picture == nullptr) {
        return;
    }
    Rect at{point.x, point.y, rect.w, rect.h};
    BlitRectTinted(rect, at, plate, picture, kAddColoursTint, kNoGlobalAlpha, BlitFilter::None, BlitOp::AddBlend);
    // Clearing the whole picture leaves anything outside the copied rectangle blank.
    picture->Clear();
    BlitCopyScaled(at, rect, picture, plate);
}

// Puts the surface's picture into the button plate and then lays the state's frame over it. Plate
// and frame are temporary surfaces made and deleted here. With holdSets 0 no set is loaded here,
// so the caller must already hold the plate and frame sets.
void DrawButtonStateFrame(CQorvuSurface* surface, ovgl::IMemoryAllocator* allocator, int state, int holdSets,
                          const Rect& rect)
{
    if (surface == nullptr || allocator == nullptr) {
        return;
    }
    if (holdSets != 0) {
        HoldImageSet(kButtonPlateSet, 1);
    }
    CQorvuSurface* plate = nullptr;
    int drawn = DrawImageFrame(kButtonPlateFirst, kButtonPlateFirst + kFrameImageCount - 1, &plate, rect, 1, allocator,
                               BlitOp::Copy);
    if (drawn != 0) {
        AddPictureIntoPlate(plate, rect, surface, FieldPoint{0, 0});
    }
    if (holdSets != 0) {
        HoldImageSet(kButtonPlateSet, 0);
    }
    DeleteSurface(plate);
    // A state out of range still gets the plate, just no frame.
    if (drawn == 0 || state < 0 || state >= kButtonStateCount) {
        return;
    }
    if (holdSets != 0) {
        HoldImageSet(kStateFrameSets[state], 1);
    }
    CQorvuSurface* frame = nullptr;
    // The frame is drawn at 0, 0 on a surface of its own and moved to the rectangle's place by the
    // final blit.
    Rect whole{0, 0, rect.w, rect.h};
    DrawImageFrame(kStateFrameFirsts[state], kStateFrameFirsts[state] + kFrameImageCount - 1, &frame, whole, 1,
                   allocator, BlitOp::Copy);
    // The set can go before the final blit, because the frame's pixels are now in its own surface.
    if (holdSets != 0) {
        HoldImageSet(kStateFrameSets[state], 0);
    }
    BlitRectAlpha(rect, whole, surface, frame, kNoGlobalAlpha, BlitFilter::None, BlitOp::BlendMaxAlpha);
    DeleteSurface(frame);
}

// With clearFirst 0 the text is drawn over what is there; otherwise the surface is cleared, even
// if the text is null.
void DrawTextSpecOnSurface(CQorvuSurface* surface, const SpriteTextSpec& spec, int clearFirst)
{
    if (surface == nullptr) {
        return;
    }
    if (clearFirst != 0) {
        surface->Clear();
    }
    DrawTextInArea(surface, spec, Rect{0, 0, surface->Width(), surface->Height()}, nullptr);
}

void DrawSpriteText(const SpriteTextSpec& spec, CQorvuSprite* sprite)
{
    DrawTextSpecOnSurface(SpriteSurface(sprite), spec, 1);
}

void DrawSpriteTextStyled(const SpriteTextSpec& spec, CQorvuSprite* sprite, const char* text)
{
    // The caller's spec is const, so the text is replaced in a copy that lives only for this call.
    SpriteTextSpec copy = spec;
    copy.text = text;
    DrawSpriteText(copy, sprite);
}

void DrawSpriteNumber(int number, CQorvuSprite* sprite, const SpriteTextSpec& spec)
{
    DrawSpriteTextStyled(spec, sprite, FormatScratchString(GetScratchRing(), "%d", number));
}

void DrawSpriteTextSpaced(CQorvuSprite* sprite, const SpriteTextSpec& spec, int charSpacing, int lineSpacing)
{
    const int spacing[2] = {charSpacing, lineSpacing};
    DrawSpriteTextSpaced(sprite, spec, spacing);
}

// Clears the whole surface and not just the rectangle, so text drawn elsewhere on it is lost;
// DrawSpriteTextOverInRect keeps it.
void DrawSpriteTextInRect(CQorvuSprite* sprite, const SpriteTextSpec& spec, const Rect& rect)
{
    CQorvuSurface* surface = SpriteSurface(sprite);
    if (surface == nullptr) {
        return;
    }
    surface->Clear();
    DrawTextInArea(surface, spec, rect, nullptr);
}

void DrawSpriteTextOverInRect(CQorvuSprite* sprite, const SpriteTextSpec& spec, const Rect& rect)
{
    CQorvuSurface* surface = SpriteSurface(sprite);
    if (surface != nullptr) {
        DrawTextInArea(surface, spec, rect, nullptr);
    }
}

void DrawPlainTextInRect(const char* text, CQorvuSprite* sprite, const Rect& rect)
{
    SpriteTextSpec spec;
    spec.text = text;
    DrawSpriteTextInRect(sprite, spec, rect);
}

void DrawTechnologyKindIcon(int kind, CQorvuSurface* surface, FieldPoint position)
{
    if (kind < 0 || kind >= int(std::size(kTechnologyIcons))) {
        return;
    }
    BlitIcon(kTechnologyIcons[kind], surface, position);
}

void DrawAbilityIconValue(int kind, FieldPoint position, CQorvuSurface* surface, int value)
{
    if (kind < 0 || kind >= int(std::size(kAbilityIcons))) {
        return;
    }
    BlitIcon(kAbilityIcons[kind], surface, position);
    // The position passed on is that of the last digit; further digits extend left from there,
    // towards the icon.
    DrawBadgeDigits(value, surface, FieldPoint{position.x + kAbilityDigitsOffset, position.y});
}

void DrawCostIconValue(FieldPoint position, CQorvuSurface* surface, int value)
{
    BlitIcon(kCostIcon, surface, position);
    DrawBadgeDigits(value, surface, FieldPoint{position.x + kCostDigitsOffset, position.y});
}

void DrawBadgeDigits(int value, CQorvuSurface* surface, FieldPoint position)
{
    // A negative value means there is none and is shown as two marks side by side, with the second
    // to the left.
    if (value < 0) {
        BlitIcon(kNoValueMarkImage, surface, position);
        BlitIcon(kNoValueMarkImage, surface, FieldPoint{position.x - ImageWidth(kNoValueMarkImage), position.y});
        return;
    }
    int k = 0;
    // Runs at least once, so 0 is drawn as a single digit.
    do {
        int image = kFirstDigitImage + value % 10;
        // Digits go from the units leftwards. For 42 at x 100 with images 8 wide, image 1557 lands
        // at 100 and 1559 at 92. The offset is the digit's own width times k, so all digit images
        // need the same width.
        BlitIcon(image, surface, FieldPoint{position.x - k * ImageWidth(image), position.y});
        ++k;
        value /= 10;
    } while (value != 0);
}

// Loading and releasing must be paired: each call with a nonzero hold needs one with 0 for the
// same set.
void HoldImageSet(int set, int hold)
{
    if (hold != 0) {
        LoadImageSet(set);
    } else {
        ReleaseImageSet(set);
    }
}

void HoldPlateImageSet(int hold)
{
    HoldImageSet(kPlateFrameSet, hold);
}

// Also holds the plate frame set, as HoldImageSets6To9 does, since both go through
// HoldImageSetRun.
void HoldImageSets10To21(int hold)
{
    HoldImageSetRun(10, 21, hold);
}

void HoldImageSets6To9(int hold)
{
    HoldImageSetRun(6, 9, hold);
}

int LoadRawPictureResource(int resourceId, CQorvuSurface** holder, ovgl::IMemoryAllocator* allocator, Size pictureSize,
                           const Rect& srcRect, const Rect& dstRect)
{
    CResManFileInputStream stream;
    if (stream.Open(resourceId) == 0) {
        return 0;
    }
    // The result is kept until after the close, so the stream is closed whether or not the copy
    // succeeded.
    int result = CopyRawPictureRect(&stream, holder, allocator, pictureSize, srcRect, dstRect);
    stream.Close();
    return result;
}

// Copies part of an uncompressed picture from the stream into the holder's surface. The stream
// must stand at the picture's first pixel. Only x and y of srcRect are used; the size copied is
// that of dstRect, without scaling.
int CopyRawPictureRect(ovgl::IInputStream* stream, CQorvuSurface** holder, ovgl::IMemoryAllocator* allocator,
                       Size pictureSize, const Rect& srcRect, const Rect& dstRect)
{
    // An allocator is required only when the holder is empty.
    if (stream == nullptr || holder == nullptr || (*holder == nullptr && allocator == nullptr)) {
        return 0;
    }
    if (!FillHolder(holder, dstRect.w, dstRect.h, allocator)) {
        return 0;
    }
    CQorvuSurface* surface = *holder;
    // Every row is dw pixels from column sx; what follows it up to the picture's width is skipped, so
    // the stream stays on the rows even when the widths of the two rectangles differ.
    if (!SkipPixels(stream, int64_t(pictureSize.w) * srcRect.y)) {
        return 0;
    }
    for (int32_t row = dstRect.y; row < dstRect.y + dstRect.h; ++row) {
        // For a picture 100 wide, source x 10 and target width 30, each row skips 10 pixels, reads
        // 30 and skips 60.
        if (!SkipPixels(stream, srcRect.x) || !ReadPixelRow(stream, surface, row, dstRect.x, dstRect.w) ||
            !SkipPixels(stream, int64_t(pictureSize.w) - srcRect.x - dstRect.w)) {
            return 0; // a short picture: the rows read so far stay
        }
    }
    return 1;
}

// Loads consecutive resources as tiles into an existing surface and returns how many were placed.
// It stops at the first tile that does not fit or cannot be loaded; tiles placed before that stay.
int LoadRawPictureTiles(int firstResourceId, int lastResourceId, CQorvuSurface** holder, int tileW, int tileH)
{
    if (holder == nullptr || *holder == nullptr || lastResourceId < firstResourceId || tileW <= 0 || tileH <= 0) {
        return 0;
    }
    int32_t w = (*holder)->Width();
    int32_t h = (*holder)->Height();
    // Tiles go row by row when at least as many fit across as down, otherwise column by column.
    // GetTileRect uses the same test and the same walk, so the two have to change together.
    bool rowOrder = w / tileW >= h / tileH;
    int32_t x = 0;
    int32_t y = 0;
    int placed = 0;
    for (int id = firstResourceId; id <= lastResourceId; ++id, ++placed) {
        if (!NextTilePlace(rowOrder, &x, &y, tileW, tileH, w, h)) {
            return placed;
        }
        // Each resource is read from its first pixel, because the source rectangle starts at 0, 0;
        // its size has no effect.
        if (LoadRawPictureResource(id, holder, nullptr, Size{tileW, tileH}, Rect{0, 0, w, h},
                                   Rect{x, y, tileW, tileH}) == 0) {
            return placed;
        }
        AdvanceTile(rowOrder, &x, &y, tileW, tileH);
    }
    return placed;
}

// Walks to the tile with the given index. In an area of 100 by 50 with tiles of 40 by 25, index 2
// lies at 0, 25 and index 3 at 40, 25, while index 4 would need y 50 and returns 0. On that return
// the output already holds the place that did not fit.
int GetTileRect(Rect* out, int index, int tileW, int tileH, int areaW, int areaH)
{
    if (out == nullptr || tileW <= 0 || tileH <= 0 || index < 0) {
        return 0;
    }
    bool rowOrder = areaW / tileW >= areaH / tileH;
    int32_t x = 0;
    int32_t y = 0;
    for (int i = 0;; ++i) {
        bool fits = NextTilePlace(rowOrder, &x, &y, tileW, tileH, areaW, areaH);
        *out = Rect{x, y, tileW, tileH};
        if (!fits) {
            return 0;
        }
        if (i == index) {
            return 1;
        }
        AdvanceTile(rowOrder, &x, &y, tileW, tileH);
    }
}

// Classes by number: 0 to 65 is class 0, 66 to 98 class 1, 99 to 117 class 2, 118 to 160 class 3.
// Anything else gives -1.
int GetPictureSizeClass(int pictureNumber)
{
    if (pictureNumber < 0 || pictureNumber >= kPictureNumberCount) {
        return -1;
    }
    if (pictureNumber <= 65) {
        return 0;
    }
    if (pictureNumber <= 98) {
        return 1;
    }
    return pictureNumber <= 117 ? 2 : 3;
}

Size* GetPictureClassSize(Size* out, int sizeClass)
{
    *out = sizeClass >= 0 && sizeClass < int(std::size(kPictureClassSizes)) ? kPictureClassSizes[sizeClass] : Size{};
    return out;
}

// An unknown picture number passes through as class -1 and gives the default Size.
Size* GetEventPictureSize(Size* out, int pictureNumber)
{
    return GetPictureClassSize(out, GetPictureSizeClass(pictureNumber));
}

// The ranges are tested in ascending order and each names only its upper end, so the order of the
// tests matters. For example 51 gives 1169, 52 gives 1205 and 66 gives 1127.
int GetEventPictureResourceId(int n)
{
    if (GetPictureSizeClass(n) < 0) {
        return -1;
    }
    if (n <= 24) {
        return 1180 + n;
    }
    if (n <= 31) {
        return 1182;
    }
    if (n <= 51) {
        return 1118 + n;
    }
    if (n <= 54) {
        return 1205 + (n - 52);
    }
    if (n == 55) {
        return 1170;
    }
    if (n <= 65) {
        return 1150;
    }
    if (n <= 87) {
        return 1061 + n;
    }
    // 89 has to be tested before the next range, which would otherwise take it.
    if (n == 89) {
        return 1149;
    }
    if (n <= 98) {
        return 1133; // 88 and 90..98
    }
    if (n <= 107) {
        return 1072 + n;
    }
    if (n <= 117) {
        return 1171;
    }
    if (n <= 119) {
        return 1103 + (n - 118);
    }
    if (n <= 151) {
        // The table has 32 entries, one for each number from 120 to 151.
        return kLateEventResources[n - 120];
    }
    return 1105;
}

void FitWidePictureToScreen(Rect* srcRect, Rect* dstRect)
{
    *srcRect = Rect{0, 0, kWidePictureWidth, kWidePictureHeight};
    *dstRect = *srcRect;
    IShellDisplay* display = GetShellDisplay();
    // Without a display the picture's own width is assumed, so it is not scaled.
    int32_t w = display != nullptr ? display->GetScreenWidth() : kWidePictureWidth;
    // Narrower screens shrink the picture and wider ones never enlarge it. The scale is rounded
    // down to 1/256: a width of 1024 gives 204, and 960 * 204 / 256 = 765 for the height.
    if (w < kWidePictureWidth) {
        *dstRect = Rect{0, 0, w, (kWidePictureHeight * ((w * 256) / kWidePictureWidth)) >> 8};
    }
}

int DrawEventPicture(ovgl::IMemoryAllocator* allocator, int pictureNumber, CQorvuSurface** holder)
{
    int sizeClass = GetPictureSizeClass(pictureNumber);
    if (allocator == nullptr || sizeClass < 0 || holder == nullptr) {
        return 0;
    }
    Size size;
    GetPictureClassSize(&size, sizeClass);
    Rect src{0, 0, size.w, size.h};
    Rect dst = src;
    if (sizeClass == kWidePictureClass) {
        FitWidePictureToScreen(&src, &dst);
    }
    // dst determines the size only of a new surface; one already in the holder keeps its own.
    if (!FillHolder(holder, dst.w, dst.h, allocator)) {
        return 0;
    }
    CQorvuSurface* decoded = DecodePictureToSharedSurface(0, size, GetEventPictureResourceId(pictureNumber));
    // A picture that cannot be decoded leaves the holder's surface as it is, and the function
    // still returns 1.
    if (decoded != nullptr) {
        BlitRectAlpha(dst, src, *holder, decoded, kNoGlobalAlpha, BlitFilter::Bilinear, BlitOp::Copy);
    }
    return 1;
}

// Three runs of titles: 0 to 53 map to 1005 to 1058, 54 to 96 to 1325 to 1367, and 97 to 114 to
// 1756 to 1773.
int GetTitleImageIndex(int t)
{
    if (t >= 0 && t <= 53) {
        return 1005 + t;
    }
    if (t >= 54 && t <= 96) {
        return 1271 + t;
    }
    if (t >= 97 && t <= 114) {
        return 1659 + t;
    }
    return -1;
}

// Numbers outside the titles also give 84, so validity has to be tested with GetTitleImageIndex,
// as DrawDialogTitleImage does.
int GetTitleImageSet(int t)
{
    if (t >= 54 && t <= 96) {
        return 90;
    }
    if (t >= 97 && t <= 114) {
        return 109;
    }
    return 84;
}

Size* GetTitleImageSize(Size* out, int /*titleNumber*/)
{
    return GetTitleImageBaseSize(out);
}

Size* GetTitleImageBaseSize(Size* out)
{
    *out = Size{kTitleImageWidth, kTitleImageHeight};
    return out;
}

void DrawDialogTitleImage(int titleNumber, CQorvuSurface* surface, ovgl::IMemoryAllocator* allocator, int x, int y)
{
    int image = GetTitleImageIndex(titleNumber);
    if (surface == nullptr || allocator == nullptr || image < 0) {
        return;
    }
    int set = GetTitleImageSet(titleNumber);
    HoldImageSet(set, 1);
    DrawImageFrame(image, image, &surface, Rect{x, y, kTitleImageWidth, kTitleImageHeight}, 1, allocator,
                   BlitOp::BlendMaxAlpha);
    HoldImageSet(set, 0);
}

int GetAnnouncementResourceId(int pictureNumber)
{
    if (pictureNumber < 0 || pictureNumber >= int(std::size(kAnnouncementResources))) {
        return -1;
    }
    return kAnnouncementResources[pictureNumber];
}

// Blocks until the fade is over, drawing a frame per pass. The sprite must not be null.
void FadeSpriteIn(CQorvuSprite* sprite)
{
    // The last pass is the one in which the whole fade time was reached: it draws the full tint.
    uint32_t start = host::TimeGetTime();
    for (;;) {
        // The unsigned difference stays right when the millisecond clock wraps to 0 during the
        // fade.
        uint32_t e = std::min(host::TimeGetTime() - start, kFadeMilliseconds);
        uint32_t left = kFadeMilliseconds - e;
        // Opacity rises quickly at first and then more slowly: 0 at the start, (250000 - 62500) *
        // 64 / 250000 = 48 after half the time, and 64, the full 0x40, at the end. The product
        // reaches at most 16000000 and fits in 32 bits.
        uint32_t factor = ((250000u - left * left) * 64u) / 250000u;
        sprite->m_desc.tint = kAddColoursTint | factor << 24;
        FrameStep();
        if (e >= kFadeMilliseconds) {
            break;
        }
    }
    sprite->m_desc.tint = kNeutralTint;
    // One more frame, so the neutral tint is on screen before the function returns.
    FrameStep();
}

void FadeInAnnouncementPicture(int pictureNumber, CQorvuSprite* sprite)
{
    if (sprite == nullptr) {
        return;
    }
    // A sprite still on a manager is faded out first. That comes before the decoding, which writes
    // to shared surface 0, since the sprite may still be showing that surface.
    if (sprite->GetManager() != nullptr) {
        GetUiPort().FadeOutOverlaySprite(sprite);
    }
    int resourceId = GetAnnouncementResourceId(pictureNumber);
    // An unknown picture number therefore only removes a picture already shown.
    if (resourceId < 0) {
        return;
    }
    CQorvuSurface* decoded = DecodePictureToSharedSurface(0, kAnnouncementSize, resourceId);
    if (decoded == nullptr) {
        return;
    }
    sprite->SetSurface(decoded, kAnnouncementPriority, nullptr, int32_t(BlitOp::Blend));
    sprite->SetSourceRect(Rect{0, 0, kAnnouncementSize.w, kAnnouncementSize.h});
    AddSpriteToTopScreen(sprite);
    IShellDisplay* display = GetShellDisplay();
    int32_t w = display != nullptr ? display->GetScreenWidth() : kAnnouncementSize.w;
    int32_t h = display != nullptr ? display->GetScreenHeight() : kAnnouncementSize.h;
    sprite->MoveXY((w - kAnnouncementSize.w) / 2, (h - kAnnouncementSize.h) / 2);
    sprite->ResizeWH(kAnnouncementSize.w, kAnnouncementSize.h);
    sprite->SetVisible(1);
    FadeSpriteIn(sprite);
}

int ShowCityCapturePicture()
{
    constexpr uint32_t kBandPriority = kAnnouncementPriority;
    // One above the band's priority, to keep the two sprites apart in the drawing order.
    constexpr uint32_t kTitlePriority = kAnnouncementPriority + 1;
    constexpr uint32_t kTitleMilliseconds = 2000;
    LoadImageSet(kCaptureImageSet);
    // The band takes surface 0 as the battle's bands do; the title the last shared surface.
    CQorvuSurface* band = DecodeArchivePictureToSharedSurface(kCaptureBandSize, kCaptureBandResource);
    CQorvuSurface* title = DecodePictureToSharedSurface(2, kCaptureTitleSize, kCaptureTitleResource);
    // Both pictures are needed; if either is missing the set loaded above is released before
    // leaving.
    if (band == nullptr || title == nullptr) {
        LogLine("capture picture: the band or the title cannot be read\n");
        ReleaseImageSet(kCaptureImageSet);
        return 0;
    }
    IShellDisplay* display = GetShellDisplay();
    const int w = display != nullptr ? display->GetScreenWidth() : kCaptureBandSize.w;
    const int h = display != nullptr ? display->GetScreenHeight() : kCaptureBandSize.h;
    CQorvuSprite bandSprite;
    CQorvuSprite titleSprite;
    auto place = [&](CQorvuSprite& sprite, CQorvuSurface* surface, Size size, uint32_t priority) {
        sprite.SetSurface(surface, priority, nullptr, int32_t(BlitOp::Blend));
        sprite.SetSourceRect(Rect{0, 0, size.w, size.h});
        AddSpriteToTopScreen(&sprite);
        sprite.MoveXY((w - size.w) / 2, (h - size.h) / 2);
        sprite.ResizeWH(size.w, size.h);
        sprite.SetVisible(1);
    };
    place(bandSprite, band, kCaptureBandSize, kBandPriority);
    place(titleSprite, title, kCaptureTitleSize, kTitlePriority);
    const uint32_t start = host::TimeGetTime();
    for (;;) {
        const uint32_t elapsed = std::min(host::TimeGetTime() - start, kTitleMilliseconds);
        const uint64_t l = kTitleMilliseconds - elapsed;
        // The title starts at double brightness and settles to normal: 128 at first, (128000000 +
        // 192000000) / 4000000 = 80 at half time, and 64 at the end, where 64 is 1.0.
        const uint64_t colour = (l * l * 128 + (4000000 - l * l) * 64) / 4000000;
        titleSprite.m_desc.tint =
            kCaptureTitleAlphaTint | uint32_t(colour) << 16 | uint32_t(colour) << 8 | uint32_t(colour);
        // A nonzero result from FrameStep ends the brightening early; the neutral tint is still
        // set afterwards.
        if (FrameStep() != 0 || elapsed >= kTitleMilliseconds) {
            break;
        }
    }
    titleSprite.m_desc.tint = kNeutralTint;
    FrameStep();
    WaitForClickOrTimeout();
    // The sprites are local objects, so they are taken off their manager before they are destroyed
    // at the end of the function.
    titleSprite.RemoveFromManager();
    bandSprite.RemoveFromManager();
    ReleaseImageSet(kCaptureImageSet);
    return 1;
}

// Searches from the last range down, so the first start not above the index is the right one.
// Index 30 gives 481 + 30 - 25 = 486 and index 36 gives 511; negative indices match no range.
int GetGuidePictureResourceId(int index)
{
    for (int range = int(std::size(kGuideRangeFirstIndex)) - 1; range >= 0; --range) {
        if (index >= kGuideRangeFirstIndex[range] && index <= kLastGuidePictureIndex) {
            return kGuideResourceFirsts[range] + index - kGuideRangeFirstIndex[range];
        }
    }
    return -1;
}

Rect GetGuidePictureRect()
{
    Rect face;
    GetSpeakerFaceRect(1, &face);
    return Rect{face.x + kGuideOffsetX, face.y + kGuideOffsetY, kGuidePictureSize.w, kGuidePictureSize.h};
}

void ShowGuidePicture(CQorvuSprite* sprite, int index)
{
    if (sprite == nullptr) {
        return;
    }
    // Fading out comes before the lookup, so the old picture goes away even when the index has no
    // new one.
    if (sprite->GetManager() != nullptr) {
        GetUiPort().FadeOutOverlaySprite(sprite);
    }
    const int resourceId = GetGuidePictureResourceId(index);
    if (resourceId < 0) {
        return; // -1 and indices above 36 only take a shown picture away
    }
    // Shared surface 2 is also where ShowCityCapturePicture decodes its title, so the two cannot
    // keep separate pictures there.
    CQorvuSurface* decoded = DecodePictureToSharedSurface(kGuideSharedSurface, kGuidePictureSize, resourceId);
    if (decoded == nullptr) {
        LogLine("guide picture: resource cannot be decoded");
        return;
    }
    const Rect at = GetGuidePictureRect();
    sprite->SetSurface(decoded, kAnnouncementPriority, nullptr, int32_t(BlitOp::Blend));
    sprite->SetSourceRect(Rect{0, 0, kGuidePictureSize.w, kGuidePictureSize.h});
    AddSpriteToTopScreen(sprite);
    sprite->MoveXY(at.x, at.y);
    sprite->ResizeWH(at.w, at.h);
    sprite->SetVisible(1);
    FadeSpriteIn(sprite);
}

// Values outside the keys are held, not extrapolated: below the first key the first value is
// returned, above the last key the last. Keys must be in ascending order; no keys at all give 0.
int32_t InterpolateKeyframes(int32_t x, const Keyframe* keys, int count)
{
    if (keys == nullptr || count < 1) {
        return 0;
    }
    int i = FindSegment(x, keys, count);
    if (i < 0) {
        return keys[0].value;
    }
    if (i >= count) {
        return keys[count - 1].value;
    }
    return Lerp(x, keys[i].key, keys[i + 1].key, keys[i].value, keys[i + 1].value);
}

// Interpolates a and b separately within the same segment. With no keys the output is left
// unwritten.
void InterpolateKeyframes2(int count, int32_t x, KeyframePair* out, const Keyframe2* keys)
{
    if (out == nullptr || keys == nullptr || count < 1) {
        return;
    }
    int i = FindSegment(x, keys, count);
    if (i < 0) {
        *out = {keys[0].a, keys[0].b};
    } else if (i >= count) {
        *out = {keys[count - 1].a, keys[count - 1].b};
    } else {
        *out = {Lerp(x, keys[i].key, keys[i + 1].key, keys[i].a, keys[i + 1].a),
                Lerp(x, keys[i].key, keys[i + 1].key, keys[i].b, keys[i + 1].b)};
    }
}

CQorvuSurface* NewClearSurface(ovgl::IMemoryAllocator* allocator, int w, int h)
{
    CQorvuSurface* surface = NewSurface(allocator);
    // The size is checked only after the surface object exists, so every failure goes through the
    // same deletion.
    if (surface == nullptr || w <= 0 || h <= 0 || !surface->Create(w, h, allocator)) {
        DeleteSurface(surface);
        return nullptr;
    }
    // Adds the alpha flag and keeps the flags that Create left on the surface.
    surface->SetFlags(uint16_t(surface->Flags() | kSurfaceHasAlpha));
    // Value 0 clears the alpha byte as well as the colours, so the surface starts fully
    // transparent.
    surface->FillRect(Rect{0, 0, w, h}, 0, 0);
    return surface;
}
