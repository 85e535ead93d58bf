#pragma once

#include <cstdint>

#include "battle/sim/map/battle_map_layers.h"

namespace ovgl {
class IMemoryAllocator;
}

class CField;
class CQorvuSprite;
class CQorvuSurface;

constexpr int kMapPictureSprites = 54; // 9 x 6 tiles for a city map

struct BattleMapView {
    CQorvuSurface* pictures[kZoomLevels] = {};
    CQorvuSurface* overlays[kZoomLevels] = {};
    int32_t pictureWidth = 0;
    int32_t pictureHeight = 0;
    CQorvuSprite* sprites[kMapPictureSprites] = {};
    PicturePoint centre{};
    uint8_t cleared[16] = {};
    int32_t visible = 0;
    int32_t viewWidth = 0;
    int32_t viewHeight = 0;
    int32_t tilesAcross = 0;
    int32_t tilesDown = 0;
    int32_t zoomLevel = 0;
    int32_t mapIndex = -1;
    CField* owner = nullptr;
    PicturePoint scroll{};
    PicturePoint origin{}; // minus the scroll
    // City maps: the display the view was sized for, and the scroll bounds the screen writes.
    int32_t displayWidth = 0;
    int32_t displayHeight = 0;
    int32_t bounds[4] = {};
};

BattleMapView& GetBattleMapView();
// The allocator the map pictures come from (the battle heap, or the strategy heap for cities).
void SetMapPictureAllocator(ovgl::IMemoryAllocator* allocator);

void ResetMapView(int viewWidth, int viewHeight);
void SetViewCentre(BattleMapView& view, PicturePoint wanted);
void ClampScroll(const BattleMapView& view, PicturePoint& out, PicturePoint wanted);
void SwitchZoom(int zoomLevel);
PicturePoint GetViewOrigin();
// Centres the view on the picture point; a city picture's drawing offset puts that point at the
// display's centre (the city screen places its own picture sprite by it).
void ScrollMapTo(BattleMapView& view, PicturePoint centre);
int GetMapPixelWidth(int zoomLevel);
int GetMapPixelHeight(int zoomLevel);

// Picture building (LoadBattleMap step 4 and 5).
[[nodiscard]] int LoadFieldPicture(int mapIndex);
[[nodiscard]] int LoadCityPicture(int mapIndex);
void AttachMapPicture(int zoomLevel);
// A city picture is shown by tiles of 256 x 256 (up to 9 across and 6 down, sprite row x 9 + column);
// they follow ScrollMapTo and SetViewCentre.
void AttachCityTiles();
// Stores the flag as the view's visible flag and shows or hides every attached picture sprite.
void SetMapTilesVisible(int visible);
// Out of and back into the display's sprite tree (a screen that hides itself keeps its picture).
void DetachMapPictureSprites();
void ReattachMapPictureSprites();
void ScaleCopyToSurface(CQorvuSurface& target, const uint32_t* source, int sourceWidth, int sourceHeight);
