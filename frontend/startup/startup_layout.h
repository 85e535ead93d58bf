#pragma once

#include <cstdint>

#include "blit/blit_types.h"
#include "blit/rect.h"

// Rows of the start-up layout table: each a place in design-area coordinates for the three size
// classes (1280x800, 1600x1000, 1920x1200).
enum StartupLayoutRow {
    kLayoutBottomBand = 1,
    kLayoutSideRow2 = 2,
    kLayoutSideRow3 = 3,
    kLayoutSideRow5 = 5,
    kLayoutSideRow6,
    kLayoutSideRow7,
    kLayoutSideRow8,
    kLayoutSideRow9,
    kLayoutSideRow10,
    kLayoutSideRow11,
    kLayoutSideRow12,
    kLayoutCollage3 = 13,
    kLayoutCollage2,
    kLayoutCollage1,
    kLayoutCollage0,
    kLayoutWidePanel = 17,
    kLayoutCentrePanel = 18,
    kLayoutCorner0 = 19,
    kLayoutCorner1,
    kLayoutCorner2,
    kLayoutCorner3,
    kLayoutEntryPlate = 25,
    kLayoutEntryPlateNext = 26,
    kLayoutHighlight = 31,
    kLayoutHighlightNext = 32,
    kLayoutEntryButton = 33,
    kLayoutEntryButtonNext = 34,
    kLayoutRowCount = 35,
};

// The row's three rectangles {small, medium, large}; all empty for a row the table does not hold.
struct StartupLayoutRects {
    Rect small, medium, large;
};
const StartupLayoutRects& GetStartupLayoutRow(int row);
// The row's rectangle for the current screen (PickStartupLayoutRect), with or without the design
// area's origin.
Rect PickStartupLayoutRow(int row, int addOrigin);
// The large rectangle's size: the start-up pictures are drawn at it.
Size GetStartupLayoutPictureSize(int row);

// 0 for the 1280x800 design area, 1 for 1600x1000, 2 for 1920x1200.
int GetStartupSizeClass();

namespace ovgl {
class IMemoryAllocator;
}
class CField;
class CImageSprite;
class CQorvuSurface;

// A picture resource of pictureSize drawn into rect of target; the start-up pictures are drawn for
// the large class and scaled to the others. The picture is loaded, drawn and released at once.
void PaintStartupPictureAt(CQorvuSurface* target, ovgl::IMemoryAllocator* allocator, int resourceId, const Rect& rect,
                           Size pictureSize, BlitFilter filter);
// The same at the row's place without the design area's origin.
void PaintStartupPicture(CQorvuSurface* target, ovgl::IMemoryAllocator* allocator, int resourceId, int row,
                         BlitFilter filter);
void PaintStartupPicture(CQorvuSurface* target, ovgl::IMemoryAllocator* allocator, int resourceId, int row);
// The ten side decorations of the start-up pages at their rows, into a surface over the design area.
void PaintStartupDecorations(CQorvuSurface* target, ovgl::IMemoryAllocator* allocator);
// The officer editor's pages: the centre panel, the ten decorations and the bottom band.
void PaintStartupBackdrop(CQorvuSurface* target, ovgl::IMemoryAllocator* allocator);
// A sprite with its own cleared surface over area; null when it cannot be made.
CImageSprite* MakeStartupSprite(ovgl::IMemoryAllocator* allocator, const Rect& area, uint32_t priority, CField* parent);
void FreeStartupSprite(ovgl::IMemoryAllocator* allocator, CImageSprite*& sprite);
