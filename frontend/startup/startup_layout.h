#pragma once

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
