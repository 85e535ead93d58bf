#pragma once

#include <cstdint>

#include "battle/sim/map/battle_coords.h"
#include "battle/sim/map/battle_map_layers.h"
#include "blit/rect.h"
#include "blit/surface.h"
#include "ui/sprite/sprite.h"

namespace ovgl {
class IMemoryAllocator;
}
class CView;

constexpr int kMinimapSide = 192;
// The part of the full-size battle picture the minimap shows.
constexpr int kMinimapPictureX = 304;
constexpr int kMinimapPictureY = 580;
constexpr int kMinimapPictureW = 2508;
constexpr int kMinimapPictureH = 1653;
constexpr int kMinimapIconsImage = 2708;
constexpr int kMinimapDotsImage = 2709;
constexpr int kMinimapFrameImage = 2806;

struct MinimapSetup {
    uint32_t priority = 0;
    CView* owner = nullptr;
    ovgl::IMemoryAllocator* allocator = nullptr;
    int32_t x = 0;
    int32_t y = 0;
};

// The 192 x 192 overview of the battlefield the minimap window and the war council show: the map's
// overview picture with the headquarters, forts, unit dots and the frame of the main view.
struct MinimapView {
    CView* owner = nullptr;
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = kMinimapSide;
    int32_t height = kMinimapSide;
    int32_t dragging = 0;
    int32_t visible = 0;
    CQorvuSurface* sheets[3] = {}; // icons, dots, view frame
    Rect sheetRects[3] = {};
    CQorvuSprite sprite;
    CQorvuSurface spriteSurface;
    CQorvuSurface baseSurface;
    ovgl::IMemoryAllocator* allocator = nullptr;
    int32_t mapIndex = -1;
};

void ConstructMinimapView(MinimapView& view);
void DestroyMinimapView(MinimapView& view);
// 0 when the overview cannot be read or a surface, the sprite or its layer cannot be made.
int BuildMinimap(int mapIndex, MinimapView& view, const MinimapSetup& setup);
void FreeMinimap(MinimapView& view);
void DrawMinimap(MinimapView& view);

int IsPointOnMinimap(const MinimapView& view, FieldPoint screen);
void MinimapToPicture(const MinimapView& view, PicturePoint& out, FieldPoint screen);
void PictureToMinimap(PicturePoint picture, FieldPoint& out);
void ScreenToMinimap(FieldPoint& out, FieldPoint screen);
int MinimapToPosition(FieldPoint screen, const MinimapView& view, BattlePoint& out);
void MinimapPointToScreen(const MinimapView& view, FieldPoint minimap, FieldPoint& out);
int JumpCameraToMinimapPoint(const MinimapView& view, FieldPoint screen);
void DragCameraOnMinimap(const MinimapView& view, FieldPoint screen, int buttonHeld);
