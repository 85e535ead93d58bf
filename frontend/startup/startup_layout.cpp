/*
 * Keeps the places of the start-up pictures for three screen sizes and paints the pictures there.
 * A row number picks three rectangles, the size of the design area picks one of them as the
 * destination, and the large one also gives the part of the stored picture to read. The backdrop
 * functions are fixed sequences of such paintings, blended over each other, so their order decides
 * what stays on top. The sprite helpers at the end make and free the surfaces pages paint into.
 */
#include "frontend/startup/startup_layout.h"

#include <algorithm>

#include "blit/surface.h"
#include "frontend/startup/startup_base_dialog.h"
#include "platform/resources/frame_picture.h"
#include "ui/draw/draw_utils.h"
#include "ui/sprite/image_sprite.h"
#include "ui/view/view_objects.h"

namespace {

// clang-format off
constexpr StartupLayoutRects kRows[kLayoutRowCount] = {
    {}, // 0
    {{0, 585, 1280, 216}, {0, 730, 1600, 270}, {0, 876, 1920, 324}},
    {{0, 507, 128, 78}, {0, 633, 160, 97}, {0, 760, 192, 116}},
    {{1056, 507, 224, 78}, {1320, 633, 280, 97}, {1584, 760, 336, 116}},
    {}, // 4
    {{0, 1, 94, 646}, {0, 0, 117, 807}, {0, 0, 140, 968}},
    {{93, 1, 129, 646}, {116, 0, 161, 807}, {140, 0, 192, 968}},
    {{221, 1, 579, 150}, {276, 0, 724, 187}, {332, 0, 868, 224}},
    {{221, 150, 139, 99}, {276, 186, 174, 124}, {332, 224, 208, 148}},
    {{1186, 1, 94, 646}, {1483, 0, 117, 807}, {1780, 0, 140, 968}},
    {{1058, 1, 129, 646}, {1323, 0, 161, 807}, {1588, 0, 192, 968}},
    {{480, 1, 579, 150}, {600, 0, 724, 187}, {720, 0, 868, 224}},
    {{933, 150, 126, 99}, {1166, 186, 158, 124}, {1400, 224, 188, 148}},
    {{540, 229, 576, 368}, {675, 285, 720, 460}, {810, 342, 864, 552}},
    {{165, 229, 577, 368}, {206, 285, 721, 460}, {248, 342, 864, 552}},
    {{540, 109, 576, 187}, {675, 135, 720, 234}, {810, 162, 864, 280}},
    {{165, 109, 577, 187}, {206, 135, 721, 234}, {248, 162, 864, 280}},
    {{165, 109, 951, 488}, {206, 135, 1189, 610}, {248, 162, 1426, 732}},
    {{65, 74, 1151, 556}, {81, 93, 1439, 694}, {98, 112, 1726, 832}},
    {{0, 0, 648, 403}, {0, 0, 810, 504}, {0, 0, 972, 604}},
    {{0, 50, 315, 182}, {0, 62, 394, 228}, {0, 75, 472, 272}},
    {{648, 0, 632, 403}, {810, 0, 790, 504}, {972, 0, 948, 604}},
    {{912, 98, 368, 255}, {1140, 123, 460, 317}, {1368, 148, 552, 380}},
    {}, {}, // 23, 24
    {{182, 628, 132, 100}, {293, 782, 132, 100}, {452, 937, 132, 100}},
    {{342, 628, 132, 100}, {473, 782, 132, 100}, {632, 937, 132, 100}},
    {}, {}, {}, {}, // 27-30
    {{111, 358, 256, 292}, {222, 512, 256, 292}, {381, 667, 256, 292}},
    {{271, 358, 256, 292}, {402, 512, 256, 292}, {561, 667, 256, 292}},
    {{111, 482, 256, 168}, {222, 636, 256, 168}, {381, 791, 256, 168}},
    {{271, 482, 256, 168}, {402, 636, 256, 168}, {561, 791, 256, 168}},
};
// clang-format on

} // namespace

// A row outside the table gets row 0, whose three rectangles are empty, so callers need no check
// of their own.
const StartupLayoutRects& GetStartupLayoutRow(int row)
{
    return row >= 0 && row < kLayoutRowCount ? kRows[row] : kRows[0];
}

Rect PickStartupLayoutRow(int row, int addOrigin)
{
    const StartupLayoutRects& r = GetStartupLayoutRow(row);
    // Starts empty because PickStartupLayoutRect leaves out untouched when no choice applies.
    Rect out{0, 0, 0, 0};
    PickStartupLayoutRect(&r.large, &out, nullptr, &r.medium, &r.small, addOrigin);
    return out;
}

Size GetStartupLayoutPictureSize(int row)
{
    const Rect& large = GetStartupLayoutRow(row).large;
    return Size{large.w, large.h};
}

int GetStartupSizeClass()
{
    const Rect area = CalcStartupScreenArea(ScreenWidth(), ScreenHeight());
    // The design area is 800, 1000 or 1200 high, so the tests run from the largest down.
    return area.h == 1200 ? 2 : area.h >= 1000 ? 1 : 0;
}

void PaintStartupPictureAt(CQorvuSurface* target, ovgl::IMemoryAllocator* allocator, int resourceId, const Rect& rect,
                           Size pictureSize, BlitFilter filter)
{
    CQorvuSurface* picture = nullptr;
    // LoadPictureResource may fail with or without a picture set, so both are tested and the same
    // release covers both cases.
    if (target == nullptr || LoadPictureResource(resourceId, &picture, allocator) == 0 || picture == nullptr) {
        ReleasePicture(&picture);
        return;
    }
    // The stored pictures are padded clear to powers of two, the picture in the top left corner.
    const Rect source{0, 0, std::min(pictureSize.w, picture->Width()), std::min(pictureSize.h, picture->Height())};
    // Source and destination sizes differ below the large class: the bottom band is read as
    // 1920x324 and drawn at 1280x216 on the small one, two thirds in each direction. Reading the
    // whole padded surface instead would shrink the picture and shift it towards the corner.
    BlitRectAlpha(rect, source, target, picture, 255, filter, BlitOp::Blend);
    ReleasePicture(&picture);
}

void PaintStartupPicture(CQorvuSurface* target, ovgl::IMemoryAllocator* allocator, int resourceId, int row,
                         BlitFilter filter)
{
    // The row is used twice: for the destination in the current size class, and for the source
    // size, which is the large one whatever the screen.
    PaintStartupPictureAt(target, allocator, resourceId, PickStartupLayoutRow(row, 0), GetStartupLayoutPictureSize(row),
                          filter);
}

void PaintStartupPicture(CQorvuSurface* target, ovgl::IMemoryAllocator* allocator, int resourceId, int row)
{
    PaintStartupPicture(target, allocator, resourceId, row, BlitFilter::Bilinear);
}

namespace {

struct Decoration {
    int picture, row;
};
// Drawn in this order, and some places overlap: in the small class row 7 covers x 221 to 800 and
// row 11 covers 480 to 1059, so picture 317 lies over picture 313 between 480 and 800.
constexpr Decoration kDecorations[10] = {
    {311, kLayoutSideRow5},  {312, kLayoutSideRow6}, {313, kLayoutSideRow7},  {314, kLayoutSideRow8},
    {329, kLayoutSideRow2},  {315, kLayoutSideRow9}, {316, kLayoutSideRow10}, {317, kLayoutSideRow11},
    {318, kLayoutSideRow12}, {330, kLayoutSideRow3},
};
constexpr int kCentrePanelPicture = 338;
constexpr int kBottomBandPicture = 328;

} // namespace

void PaintStartupDecorations(CQorvuSurface* target, ovgl::IMemoryAllocator* allocator)
{
    for (const Decoration& d : kDecorations) {
        PaintStartupPicture(target, allocator, d.picture, d.row);
    }
}

// The panel goes first and the band last. In the small class the panel reaches down to y 630 and
// the side pieces to 647, while the band starts at 585 and has to cover their lower ends.
void PaintStartupBackdrop(CQorvuSurface* target, ovgl::IMemoryAllocator* allocator)
{
    PaintStartupPicture(target, allocator, kCentrePanelPicture, kLayoutCentrePanel);
    PaintStartupDecorations(target, allocator);
    PaintStartupPicture(target, allocator, kBottomBandPicture, kLayoutBottomBand);
}

CImageSprite* MakeStartupSprite(ovgl::IMemoryAllocator* allocator, const Rect& area, uint32_t priority, CField* parent)
{
    CImageSprite* sprite = NewViewObject<CImageSprite>(allocator);
    if (sprite != nullptr &&
        sprite->Create(allocator, FieldPoint{area.x, area.y}, priority, Size{area.w, area.h}, parent, 1) == 0) {
        // Returning null after a failed Create counts on DeleteViewObject emptying the pointer.
        DeleteViewObject(allocator, sprite);
    }
    return sprite;
}

void FreeStartupSprite(ovgl::IMemoryAllocator* allocator, CImageSprite*& sprite)
{
    // A null sprite is accepted. The allocator must be the one given to MakeStartupSprite.
    if (sprite != nullptr) {
        sprite->Release();
        DeleteViewObject(allocator, sprite);
    }
}
