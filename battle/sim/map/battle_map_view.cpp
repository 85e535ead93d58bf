/*
 * Builds the picture under the battle or city screen and keeps it placed on the display, with all
 * state in the single s_view that GetBattleMapView hands out. A load reads the stored images,
 * scales them into surfaces and frees the former ones; an attach call then gives those surfaces to
 * sprites taken from the installed IMapLooks. A field map has one surface per zoom level behind
 * one sprite, while a city map has one surface cut into tiles. Scrolling and zooming only
 * recompute the view's numbers and move or relink sprites. The allocator must be set before a
 * load, and the view size before a city load, because the city picture is fitted to it.
 */
#include "battle/sim/map/battle_map_view.h"

#include <vector>

#include "battle/sim/map/battle_map_format.h"
#include "battle/sim/map/map_indices.h"
#include "battle/sim/map/map_looks.h"
#include "blit/surface.h"
#include "host/bytes.h"
#include "platform/err_log_file.h"

namespace {

constexpr uint32_t kMapPicturePriority = 16;
// Columns times rows must not exceed kMapPictureSprites (9 x 6 = 54), since a tile's index goes
// straight into s_view.sprites.
constexpr int kCityTileSize = 256;
constexpr int kCityTileColumns = 9;
constexpr int kCityTileRows = 6;

BattleMapView s_view;
// The tiles a city picture is shown by (rows x columns of the sprites, row-major by 9).
int s_cityTileRows = 0;
int s_cityTileColumns = 0;
// Borrowed, not owned. MakeSurface reads it at each load, so a change affects only pictures built
// afterwards.
ovgl::IMemoryAllocator* s_pictureAllocator = nullptr;
// The looks' picture tiles, taken when first needed; linked only while a map shows.
CQorvuSprite* PictureSprite(int k)
{
    if (s_view.sprites[k] == nullptr) {
        s_view.sprites[k] = GetMapLooks().PictureSprite(k);
    }
    return s_view.sprites[k];
}

// Hides and unlinks but keeps the sprite pointers and their pictures, so SwitchZoom can go on
// using the same sprite.
void DetachPictureSprites()
{
    IMapLooks& looks = GetMapLooks();
    for (CQorvuSprite* sprite : s_view.sprites) {
        if (sprite != nullptr) {
            looks.SetVisible(sprite, false);
            looks.Unlink(sprite);
        }
    }
}

// A tile's part of the city picture. The last column and row take whatever is left, so that a
// picture fitted to a display wider than 9 tiles is still drawn whole.
Rect CityTilePart(int row, int column)
{
    // For a picture 1000 wide, column 3 starts at 768 and is min(256, 232) = 232 wide. For one
    // 2500 wide, column 8 starts at 2048 and takes all 452 left.
    const int x = column * kCityTileSize;
    const int y = row * kCityTileSize;
    const int w =
        column == kCityTileColumns - 1 ? s_view.pictureWidth - x : MinInt(kCityTileSize, s_view.pictureWidth - x);
    const int h = row == kCityTileRows - 1 ? s_view.pictureHeight - y : MinInt(kCityTileSize, s_view.pictureHeight - y);
    return Rect{x, y, w, h};
}

// Every city tile at its place under the picture's top-left corner on the screen.
void PlaceCityTiles(PicturePoint topLeft)
{
    // The row stride stays 9 even when fewer columns are shown, so the first tile of row 1 is
    // sprite 9. With both counts at zero nothing is placed and no sprite is taken from the looks.
    for (int row = 0; row < s_cityTileRows; ++row) {
        for (int column = 0; column < s_cityTileColumns; ++column) {
            const Rect part = CityTilePart(row, column);
            GetMapLooks().Place(PictureSprite(row * kCityTileColumns + column),
                                Rect{topLeft.x + part.x, topLeft.y + part.y, part.w, part.h});
        }
    }
}

int AtLeastOne(int v)
{
    return v < 1 ? 1 : v;
}

// 5- and 6-bit channels to 8 bits: 0 stays 0, the maximum becomes 255.
uint32_t Expand565(uint16_t p)
{
    // The top bits of a channel are repeated in its low bits: red 16 gives 128 | 4 = 132, and red
    // 31 gives 248 | 7 = 255.
    const uint32_t r = (p >> 11) & 31, g = (p >> 5) & 63, b = p & 31;
    return 0xFF000000u | ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
}

// Nearest-pixel scaling without blending, so it also suits depth values. The pitch counts 32-bit
// pixels, not bytes. An empty target skips the loops and so never divides by zero.
void ScaleInto(uint32_t* target, int pitch, int w, int h, const uint32_t* source, int sourceWidth, int sourceHeight)
{
    for (int y = 0; y < h; ++y) {
        // The division must come before the multiplication by sourceWidth, so that the result
        // lands on the start of a row. Going from 4 rows to 2 picks rows 0 and 2; the index stays
        // below sourceHeight because y is below h.
        const uint32_t* row = source + int64_t(y) * sourceHeight / h * sourceWidth;
        for (int x = 0; x < w; ++x) {
            target[int64_t(y) * pitch + x] = row[int64_t(x) * sourceWidth / w];
        }
    }
}

// A picture resource expanded to opaque 32-bit pixels.
bool ReadPicture565(int id, int width, int height, std::vector<uint32_t>& out)
{
    std::vector<uint8_t> bytes;
    // A negative id counts as a missing picture. A resource longer than needed is accepted and its
    // tail ignored; on failure out is left as it was.
    if (id < 0 || !ReadUnpackedMapResource(id, bytes) || bytes.size() < size_t(width) * height * 2) {
        LogLine("battle map: picture missing or short\n");
        return false;
    }
    out.resize(size_t(width) * height);
    for (size_t i = 0; i < out.size(); ++i) {
        out[i] = Expand565(uint16_t(bytes[2 * i] | bytes[2 * i + 1] << 8));
    }
    return true;
}

// Takes the stored little-endian 32-bit values unchanged, which lets depth and overlay images
// share this reader.
bool ReadImage32(int id, int width, int height, std::vector<uint32_t>& out)
{
    std::vector<uint8_t> bytes;
    if (id < 0 || !ReadUnpackedMapResource(id, bytes) || bytes.size() < size_t(width) * height * 4) {
        LogLine("battle map: depth or overlay image missing or short\n");
        return false;
    }
    out.resize(size_t(width) * height);
    for (size_t i = 0; i < out.size(); ++i) {
        out[i] = host::ReadLE32(bytes.data() + 4 * i);
    }
    return true;
}

// Returns null when either the surface or its planes can't be had, and leaves nothing half built.
// The result is owned by s_view and freed in ReleasePictures.
CQorvuSurface* MakeSurface(int width, int height, bool depth)
{
    CQorvuSurface* surface = NewSurface(s_pictureAllocator);
    if (surface == nullptr) {
        return nullptr;
    }
    if (!surface->AllocPlanes(width, height, depth, s_pictureAllocator)) {
        DeleteSurface(surface);
        return nullptr;
    }
    return surface;
}

// Safe order matters here: sprites are hidden, unlinked and reset while their surfaces still
// exist, and only then are the surfaces deleted. A city map fills only pictures[0], so the other
// slots reach DeleteSurface as null.
void ReleasePictures()
{
    // No sprite may show a picture that is gone.
    DetachPictureSprites();
    // The next map takes its tiles from the looks then installed.
    for (CQorvuSprite*& sprite : s_view.sprites) {
        if (sprite != nullptr) {
            GetMapLooks().Reset(sprite);
            sprite = nullptr;
        }
    }
    for (int z = 0; z < kZoomLevels; ++z) {
        DeleteSurface(s_view.pictures[z]);
        DeleteSurface(s_view.overlays[z]);
        s_view.pictures[z] = nullptr;
        s_view.overlays[z] = nullptr;
    }
}

} // namespace

BattleMapView& GetBattleMapView()
{
    return s_view;
}

void SetMapPictureAllocator(ovgl::IMemoryAllocator* allocator)
{
    s_pictureAllocator = allocator;
}

// Resets position, zoom and visibility only. The loaded pictures, their size and the map index
// stay, and no sprite moves until the next placing call.
void ResetMapView(int viewWidth, int viewHeight)
{
    s_view.visible = 1;
    s_view.centre = {};
    s_view.zoomLevel = 0;
    s_view.viewWidth = viewWidth;
    s_view.viewHeight = viewHeight;
    s_view.scroll = {};
    s_view.origin = {};
}

// The class of s_view.mapIndex decides, so that index must be right before sizes are asked for. A
// city has one fitted size whatever the zoom level.
int GetMapPixelWidth(int zoomLevel)
{
    if (GetMapClass(s_view.mapIndex) == MapClass::City) {
        return s_view.pictureWidth;
    }
    return zoomLevel == 1 ? kFieldReducedWidth : kFieldPictureWidth;
}

int GetMapPixelHeight(int zoomLevel)
{
    if (GetMapClass(s_view.mapIndex) == MapClass::City) {
        return s_view.pictureHeight;
    }
    return zoomLevel == 1 ? kFieldReducedHeight : kFieldPictureHeight;
}

// Turns a wanted centre into a top-left scroll that keeps the view inside the picture. With a view
// 800 wide and a picture 2000 wide, centre 1900 becomes 1600 - 400 = 1200, the right edge, and
// centre 100 becomes 0. A picture smaller than the view also gives 0.
void ClampScroll(const BattleMapView& view, PicturePoint& out, PicturePoint wanted)
{
    const int halfW = view.viewWidth / 2;
    const int halfH = view.viewHeight / 2;
    out = {MaxInt(0, MinInt(wanted.x, view.pictureWidth - halfW) - halfW),
           MaxInt(0, MinInt(wanted.y, view.pictureHeight - halfH) - halfH)};
}

void SetViewCentre(BattleMapView& view, PicturePoint wanted)
{
    // The centre is kept as wanted, unclamped, and SwitchZoom converts this value; only the scroll
    // and origin are limited to the picture.
    view.centre = wanted;
    ClampScroll(view, view.scroll, wanted);
    view.origin = {-view.scroll.x, -view.scroll.y};
    // Any other view only gets its numbers computed, because the sprites belong to s_view.
    if (&view != &s_view) {
        return;
    }
    if (GetMapClass(view.mapIndex) == MapClass::City) {
        PlaceCityTiles({(GetMapPixelWidth(view.zoomLevel) - view.pictureWidth) / 2 - view.scroll.x,
                        (GetMapPixelHeight(view.zoomLevel) - view.pictureHeight) / 2 - view.scroll.y});
        return;
    }
    IMapLooks& looks = GetMapLooks();
    CQorvuSprite* sprite = PictureSprite(0);
    // An unlinked sprite is left alone here; AttachMapPicture places it from the stored origin
    // when it links it.
    if (looks.IsLinked(sprite)) {
        looks.SetVisible(sprite, view.visible != 0);
        looks.Place(sprite, Rect{view.origin.x, view.origin.y, view.pictureWidth, view.pictureHeight});
    }
}

void ScrollMapTo(BattleMapView& view, PicturePoint centre)
{
    if (GetMapClass(view.mapIndex) != MapClass::City) {
        SetViewCentre(view, centre);
        return;
    }
    // City scrolling isn't clamped, so the scroll may be negative. With a display 1024 wide and
    // centre 700, the origin is 512 - 700 = -188, which puts picture point 700 at display column
    // 512.
    view.centre = centre;
    view.origin = {view.displayWidth / 2 - centre.x, view.displayHeight / 2 - centre.y};
    view.scroll = {-view.origin.x, -view.origin.y};
    if (&view == &s_view) {
        PlaceCityTiles(view.origin);
    }
}

void SetMapTilesVisible(int visible)
{
    // The flag is stored even when no sprite has a picture yet; AttachMapPicture and
    // ReattachMapPictureSprites apply it later.
    s_view.visible = visible;
    IMapLooks& looks = GetMapLooks();
    for (CQorvuSprite* sprite : s_view.sprites) {
        if (sprite != nullptr && looks.GetPicture(sprite) != nullptr) {
            looks.SetVisible(sprite, visible != 0);
        }
    }
}

PicturePoint GetViewOrigin()
{
    return s_view.origin;
}

void SwitchZoom(int zoomLevel)
{
    const int z = zoomLevel == 1 ? 1 : 0;
    if (z == s_view.zoomLevel) {
        return;
    }
    const int oldW = AtLeastOne(GetMapPixelWidth(s_view.zoomLevel));
    const int oldH = AtLeastOne(GetMapPixelHeight(s_view.zoomLevel));
    const int newW = AtLeastOne(GetMapPixelWidth(z));
    const int newH = AtLeastOne(GetMapPixelHeight(z));
    // The offset from the picture's middle is scaled, so the same ground stays in view. Going from
    // width 4000 to 2000, centre 3000 becomes (3000 - 2000) * 2000 / 4000 + 1000 = 1500. The
    // 64-bit product avoids overflow, and AtLeastOne keeps the divisor above zero.
    const PicturePoint centre = {int32_t((int64_t(s_view.centre.x) - oldW / 2) * newW / oldW + newW / 2),
                                 int32_t((int64_t(s_view.centre.y) - oldH / 2) * newH / oldH + newH / 2)};
    s_view.zoomLevel = z;
    s_view.pictureWidth = newW;
    s_view.pictureHeight = newH;
    DetachPictureSprites();
    AttachMapPicture(z);
    // Must come last: clamping needs the new picture size, and AttachMapPicture has placed the
    // sprite by the old zoom's origin.
    SetViewCentre(s_view, centre);
}

void ScaleCopyToSurface(CQorvuSurface& target, const uint32_t* source, int sourceWidth, int sourceHeight)
{
    if (target.Pixels() == nullptr || source == nullptr) {
        return;
    }
    ScaleInto(target.Pixels(), target.Pitch(), target.Width(), target.Height(), source, sourceWidth, sourceHeight);
}

int LoadFieldPicture(int mapIndex)
{
    const MapResourceIds ids = GetMapResourceIds(mapIndex);
    std::vector<uint32_t> picture, depth, overlay;
    // Everything is read before the old pictures are released, so a missing or short resource
    // leaves the former map showing. Running out of memory later leaves no picture at all.
    if (!ReadPicture565(ids.picture, kFieldPictureWidth, kFieldPictureHeight, picture) ||
        !ReadImage32(ids.depthImage, kFieldDepthImageWidth, kFieldDepthImageHeight, depth) ||
        !ReadImage32(ids.overlayImage, kFieldDepthImageWidth, kFieldDepthImageHeight, overlay)) {
        return 0;
    }
    ReleasePictures();
    const int widths[kZoomLevels] = {kFieldPictureWidth, kFieldReducedWidth};
    const int heights[kZoomLevels] = {kFieldPictureHeight, kFieldReducedHeight};
    // Level 0 has to be built first, because level 1 is filtered from its surface.
    for (int z = 0; z < kZoomLevels; ++z) {
        s_view.pictures[z] = MakeSurface(widths[z], heights[z], true);
        s_view.overlays[z] = MakeSurface(widths[z], heights[z], false);
        if (s_view.pictures[z] == nullptr || s_view.overlays[z] == nullptr) {
            LogLine("battle map: no memory for the map pictures\n");
            ReleasePictures();
            return 0;
        }
        CQorvuSurface& p = *s_view.pictures[z];
        if (z == 0) {
            ScaleInto(p.Pixels(), p.Pitch(), widths[z], heights[z], picture.data(), kFieldPictureWidth,
                      kFieldPictureHeight);
        } else {
            // The reduced picture is filtered from the full one: dropped columns would break thin lines.
            BlitCopyScaled(Rect{0, 0, widths[z], heights[z]}, Rect{0, 0, kFieldPictureWidth, kFieldPictureHeight}, &p,
                           s_view.pictures[0]);
        }
        // Depth is sampled from the stored image at both levels rather than filtered, so no
        // in-between depths appear at edges.
        ScaleInto(p.DepthPlane(), p.Pitch(), widths[z], heights[z], depth.data(), kFieldDepthImageWidth,
                  kFieldDepthImageHeight);
        ScaleCopyToSurface(*s_view.overlays[z], overlay.data(), kFieldDepthImageWidth, kFieldDepthImageHeight);
    }
    s_view.pictureWidth = widths[s_view.zoomLevel];
    s_view.pictureHeight = heights[s_view.zoomLevel];
    return 1;
}

int LoadCityPicture(int mapIndex)
{
    const MapResourceIds ids = GetMapResourceIds(mapIndex);
    std::vector<uint32_t> picture, depth;
    if (!ReadPicture565(ids.picture, kCityPictureWidth, kCityPictureHeight, picture) ||
        !ReadImage32(ids.depthImage, kCityDepthImageWidth, kCityDepthImageHeight, depth)) {
        return 0;
    }
    int width, height;
    // Compares the view with 4:3. A 1000 x 900 view gives 3000 < 3600 and is fitted by height; a
    // 1920 x 1080 view gives 5760 against 4320 and is fitted by width. The other side follows the
    // picture's own proportions.
    if (s_view.viewWidth * 3 < s_view.viewHeight * 4) {
        height = AtLeastOne(s_view.viewHeight);
        width = AtLeastOne(s_view.viewHeight * kCityPictureWidth / kCityPictureHeight);
    } else {
        width = AtLeastOne(s_view.viewWidth);
        height = AtLeastOne(s_view.viewWidth * kCityPictureHeight / kCityPictureWidth);
    }
    ReleasePictures();
    s_view.pictures[0] = MakeSurface(width, height, true);
    if (s_view.pictures[0] == nullptr) {
        LogLine("battle map: no memory for the city picture\n");
        return 0;
    }
    CQorvuSurface& p = *s_view.pictures[0];
    ScaleInto(p.Pixels(), p.Pitch(), width, height, picture.data(), kCityPictureWidth, kCityPictureHeight);
    ScaleInto(p.DepthPlane(), p.Pitch(), width, height, depth.data(), kCityDepthImageWidth, kCityDepthImageHeight);
    s_view.pictureWidth = width;
    s_view.pictureHeight = height;
    // Set only after success; from here GetMapPixelWidth and GetMapPixelHeight answer with the
    // fitted size.
    s_view.mapIndex = mapIndex;
    return 1;
}

void AttachMapPicture(int zoomLevel)
{
    s_view.tilesAcross = 1;
    s_view.tilesDown = 1;
    s_view.pictureWidth = GetMapPixelWidth(zoomLevel);
    s_view.pictureHeight = GetMapPixelHeight(zoomLevel);
    CQorvuSurface* picture = s_view.pictures[zoomLevel == 1 ? 1 : 0];
    if (picture == nullptr) {
        return;
    }
    // The picture covers the whole battle screen: nothing of an earlier screen stays under it.
    IMapLooks& looks = GetMapLooks();
    CQorvuSprite* sprite = PictureSprite(0);
    looks.SetPicture(sprite, picture, kMapPicturePriority, int32_t(BlitOp::Copy));
    looks.SetDepthWrite(sprite); // the figures test against the ground's depth
    looks.Place(sprite, Rect{s_view.origin.x, s_view.origin.y, s_view.pictureWidth, s_view.pictureHeight});
    looks.SetVisible(sprite, s_view.visible != 0);
    looks.Link(sprite);
}

void AttachCityTiles()
{
    s_view.tilesAcross = (s_view.viewWidth + kCityTileSize) / kCityTileSize + 1;
    s_view.tilesDown = (s_view.viewHeight + kCityTileSize) / kCityTileSize + 1;
    CQorvuSurface* picture = s_view.pictures[0];
    // Cleared before the null test, so that without a picture PlaceCityTiles has no tiles to move.
    s_cityTileRows = 0;
    s_cityTileColumns = 0;
    if (picture == nullptr) {
        return;
    }
    // Rounds up so that a partial tile is counted: width 1000 gives 1255 / 256 = 4 columns. The
    // cap keeps indices within the sprite array, and CityTilePart gives the excess to the last
    // tile.
    s_cityTileColumns = MinInt(kCityTileColumns, (s_view.pictureWidth + kCityTileSize - 1) / kCityTileSize);
    s_cityTileRows = MinInt(kCityTileRows, (s_view.pictureHeight + kCityTileSize - 1) / kCityTileSize);
    for (int row = 0; row < s_cityTileRows; ++row) {
        for (int column = 0; column < s_cityTileColumns; ++column) {
            IMapLooks& looks = GetMapLooks();
            CQorvuSprite* tile = PictureSprite(row * kCityTileColumns + column);
            looks.SetPicture(tile, picture, kMapPicturePriority, int32_t(BlitOp::Copy));
            looks.SetSourceRect(tile, CityTilePart(row, column));
            looks.SetVisible(tile, true);
            looks.Link(tile);
        }
    }
    // Centres the picture in the view; a picture 1000 wide in a view 800 wide starts at -100,
    // cutting both sides equally.
    PlaceCityTiles({(s_view.viewWidth - s_view.pictureWidth) / 2, (s_view.viewHeight - s_view.pictureHeight) / 2});
}

// Unlinks only: pictures, sprite pointers and the visible flag stay, which is what
// ReattachMapPictureSprites relies on.
void DetachMapPictureSprites()
{
    for (CQorvuSprite* sprite : s_view.sprites) {
        if (sprite != nullptr) {
            GetMapLooks().Unlink(sprite);
        }
    }
}

void ReattachMapPictureSprites()
{
    // Only the sprites of the picture now loaded have a source.
    IMapLooks& looks = GetMapLooks();
    for (CQorvuSprite* sprite : s_view.sprites) {
        // Sprites that are still linked are skipped, so a repeated call doesn't link them twice.
        if (sprite != nullptr && looks.GetPicture(sprite) != nullptr && !looks.IsLinked(sprite)) {
            looks.SetVisible(sprite, s_view.visible != 0);
            looks.Link(sprite);
        }
    }
}

void FreeMapLayers()
{
    ReleasePictures(); // the sprites first
    s_cityTileRows = 0;
    s_cityTileColumns = 0;
    s_view.mapIndex = -1;
}
