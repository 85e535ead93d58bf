/*
 * Draws a square overview of the battlefield into a sprite and converts points between it, the
 * screen, the battle picture and battle positions. BuildMinimap must succeed first: it scales the
 * map's picture once into baseSurface, and each DrawMinimap copies that over spriteSurface and
 * blends icons, dots and the view frame on top. The state lives in the caller's MinimapView, while
 * conversions through the battle picture also read the current zoom, so their results go stale
 * when it changes. Clicks travel the other way, from screen point to picture point to camera move.
 */
#include "battle/stage/minimap_view.h"

#include <algorithm>

#include "battle/sim/battle_state.h"
#include "battle/sim/map/battle_grid.h"
#include "battle/sim/map/battle_map_view.h"
#include "battle/sim/map/map_indices.h"
#include "battle/sim/map/obj_manager.h"
#include "battle/sim/unit_formation.h"
#include "battle/stage/battle_camera.h"
#include "battle/stage/battle_looks.h"
#include "battle/stage/soldier_figures.h"
#include "platform/err_log_file.h"
#include "platform/resources/gt4v_reader.h"
#include "platform/resources/resource_streams.h"
#include "ui/image/image_set_cache.h"
#include "ui/sprite/sprite_manager.h"
#include "ui/view/view.h"

namespace {

// These index sheets and sheetRects, so their order must match the image list at the end of
// BuildMinimap.
enum Sheet : int { kIcons, kDots, kFrame };
constexpr int kFortSlots = 6;
constexpr int kFrameCorner = 12;

struct Piece {
    int x, y;
};
constexpr Piece kHeadquartersPieces[3] = {{0, 0}, {20, 0}, {40, 0}};
constexpr Piece kFortPieces[3] = {{40, 0}, {60, 0}, {80, 0}};
// Indexed by army category 0 to 3. The cells are not in order on the sheet: category 1 sits at x
// 16 and category 2 at x 8.
constexpr Piece kDotPieces[4] = {{0, 0}, {16, 0}, {8, 0}, {24, 0}};

FieldPoint OwnerPosition(const MinimapView& v)
{
    return v.owner != nullptr ? v.owner->GetAbsolutePosition() : FieldPoint{};
}

// A piece of a sheet blended with its hot spot on the minimap point.
void BlendPiece(MinimapView& v, int sheet, Piece piece, int w, int h, FieldPoint at, FieldPoint hot, uint32_t tint)
{
    CQorvuSurface* s = v.sheets[sheet];
    if (s == nullptr) {
        return;
    }
    const Rect& r = v.sheetRects[sheet];
    BlitSurface(Rect{at.x - hot.x, at.y - hot.y, w, h}, Rect{r.x + piece.x, r.y + piece.y, w, h}, &v.spriteSurface, s,
                255, tint, BlitFilter::None, BlitOp::Blend);
}

FieldPoint ClampToMap(FieldPoint p)
{
    return FieldPoint{std::clamp(p.x, 0, kMinimapSide - 1), std::clamp(p.y, 0, kMinimapSide - 1)};
}

FieldPoint PositionToMinimap(BattlePoint position)
{
    const ScreenPlace place = BattlePosToScreen(position);
    FieldPoint m;
    ScreenToMinimap(m, place.point);
    return ClampToMap(m);
}

// The icon of a headquarters or fort: 2 for nobody's, else the army category of the side's main army
// halved (0 the viewing side, 1 the other).
int ObjectIconIndex(int side)
{
    if (side != 0 && side != 1) {
        return 2;
    }
    // Categories 0 and 1 give 0, 2 and 3 give 1; the clamp keeps any other value inside the
    // three-entry piece tables.
    return std::clamp(int(GetBattleState()->armyCategories[side * 2] >> 1), 0, 1);
}

// Gives a grey tint whose level follows the pulse along a parabola between 64 and 96. With a
// maximum of 100, c is 5000: at value 50 the rising half gives 96 and the falling half 64, and at
// 0 or 100 both give 80, so the halves join without a jump. The lower limits of 1 keep the
// division valid for a maximum of 0.
uint32_t PulseTint(const CUnitFormation& u)
{
    const int64_t m = std::max<int64_t>(u.pulseMaximum, 1);
    const int64_t c = std::max<int64_t>(m * m / 2, 1);
    const int64_t h = u.pulseValue - m / 2;
    const int64_t a = u.pulseRising != 0 ? c - h * h : h * h;
    const uint32_t g = uint32_t(a * 32 / c + 64) & 0xFFu;
    return 0x40000000u + g * 0x010101u;
}

} // namespace

// Only resets fields and releases nothing, so a view still holding surfaces has to go through
// FreeMinimap first.
void ConstructMinimapView(MinimapView& v)
{
    v.owner = nullptr;
    v.allocator = nullptr;
    v.mapIndex = -1;
    v.visible = 0;
    v.dragging = 0;
}

void DestroyMinimapView(MinimapView& v)
{
    FreeMinimap(v);
    ConstructMinimapView(v);
}

int BuildMinimap(int mapIndex, MinimapView& v, const MinimapSetup& setup)
{
    FreeMinimap(v);
    v.owner = setup.owner;
    v.x = setup.x;
    v.y = setup.y;
    v.width = v.height = kMinimapSide;
    v.dragging = 0;
    v.visible = 1;
    v.allocator = setup.allocator;
    v.mapIndex = mapIndex;
    const int resource = GetMapResourceIds(mapIndex).minimap;
    CResManFileInputStream stream;
    if (setup.allocator == nullptr || resource <= 0 || stream.Open(resource) == 0) {
        return 0;
    }
    CQorvuSurface* images = nullptr;
    int count = 0;
    const int read = LoadGt4vSurfaces(&stream, &images, &count, setup.allocator);
    stream.Close();
    if (read == 0 || count < 1 || !v.baseSurface.Create(kMinimapSide, kMinimapSide, setup.allocator)) {
        LogLine("minimap: the overview picture does not load\n");
        FreeSurfaceArray(&images, &count);
        return 0;
    }
    const Rect whole{0, 0, kMinimapSide, kMinimapSide};
    // The filtered scaling is done once here, which lets each DrawMinimap use a plain copy. The
    // loaded pictures can go straight after, as baseSurface has its own pixels.
    BlitSurface(whole, whole, &v.baseSurface, &images[0], 255, kNeutralTint, BlitFilter::Bilinear, BlitOp::Copy);
    FreeSurfaceArray(&images, &count);
    if (!v.spriteSurface.Create(kMinimapSide, kMinimapSide, setup.allocator) ||
        v.sprite.SetSurface(&v.spriteSurface, setup.priority, static_cast<CField*>(setup.owner),
                            int32_t(BlitOp::Copy)) == 0) {
        FreeMinimap(v);
        return 0;
    }
    v.sprite.PlaceIfChanged(Rect{v.x, v.y, kMinimapSide, kMinimapSide});
    v.sprite.SetVisible(1);
    if (AddSpriteToTopScreen(&v.sprite) == 0) {
        FreeMinimap(v);
        return 0;
    }
    const int images3[3] = {kMinimapIconsImage, kMinimapDotsImage, kMinimapFrameImage};
    for (int k = 0; k < 3; ++k) {
        // A missing sheet does not fail the build: its pointer stays null and BlendPiece skips
        // those markers.
        v.sheets[k] = FindImageRect(images3[k], &v.sheetRects[k]);
    }
    return 1;
}

// The sprite leaves its manager before the surface it draws from is released. The sheets are only
// forgotten, not released, since they were looked up and not created here. BuildMinimap calls this
// first, so it has to work on an empty view too.
void FreeMinimap(MinimapView& v)
{
    v.sprite.RemoveFromManager();
    v.sprite.ResetState();
    v.spriteSurface.Release();
    v.baseSurface.Release();
    for (CQorvuSurface*& s : v.sheets) {
        s = nullptr;
    }
    v.visible = 0;
}

void DrawMinimap(MinimapView& v)
{
    if (v.spriteSurface.Pixels() == nullptr || v.baseSurface.Pixels() == nullptr) {
        return;
    }
    const Rect whole{0, 0, kMinimapSide, kMinimapSide};
    // Copying the whole background wipes the markers of the previous call; whatever is blended
    // later lies over what came before.
    BlitSurface(whole, whole, &v.spriteSurface, &v.baseSurface, 255, kNeutralTint, BlitFilter::None, BlitOp::Copy);
    for (int side = 0; side < 2; ++side) {
        if (const CBtlObjHeadQuarters* hq = GetHeadquarters(side)) {
            BattlePoint p;
            hq->GetPosition(&p);
            BlendPiece(v, kIcons, kHeadquartersPieces[ObjectIconIndex(hq->GetSide())], 20, 20, PositionToMinimap(p),
                       FieldPoint{10, 14}, kNeutralTint);
        }
    }
    for (int k = 0; k < kFortSlots; ++k) {
        if (const CBtlObjFort* fort = GetFortByIndex(k)) {
            BattlePoint p;
            fort->GetPosition(&p);
            BlendPiece(v, kIcons, kFortPieces[ObjectIconIndex(fort->GetSide())], 20, 20, PositionToMinimap(p),
                       FieldPoint{11, 15}, kNeutralTint);
        }
    }
    const BattleState* state = GetBattleState();
    BattleUnitManager* units = GetBattleUnitManager();
    if (units->units != nullptr) {
        for (PooledNode* n = units->allUnits.First(); n != nullptr; n = n->next) {
            const auto* u = static_cast<const CUnitFormation*>(n->object);
            if (!u->IsInUse() || !IsUnitShownToPlayer(u->slot) || u->ActionCode() == 6 || u->ActionCode() == 14 ||
                (u->flags & kUnitGoneMask) != 0 || u->leaderSoldier == nullptr) {
                continue;
            }
            FieldPoint at;
            if (state->automatic != 0) {
                at = PositionToMinimap(u->leaderSoldier->position);
            } else {
                // Watched, the dot follows the leader's figure, and only while it is there to be seen.
                const CSoldierFigures* leader = GetLeaderFigures(*u);
                if (leader == nullptr || leader->GetFade().previous == 0 || !leader->IsLaidOut()) {
                    continue;
                }
                // ScreenToMinimap does not limit its result, so the clamp that PositionToMinimap
                // does inside is repeated here.
                ScreenToMinimap(at, leader->Figure(0).anchor);
                at = ClampToMap(at);
            }
            const uint32_t tint = u->GetFoughtObject() != nullptr ? PulseTint(*u) : kNeutralTint;
            // Bits 3 and 4 of the slot number the army, eight slots each: slot 17 belongs to army
            // 2.
            const int category = std::clamp(int(state->armyCategories[(u->slot >> 3) & 3]), 0, 3);
            BlendPiece(v, kDots, kDotPieces[category], 5, 5, at, FieldPoint{2, 2}, tint);
        }
    }
    if (state->automatic != 0) {
        return;
    }
    const BattleMapView& map = GetBattleMapView();
    const PicturePoint a = WorldToPictureOut(2, map.zoomLevel, 6400, 3200);
    const PicturePoint b = WorldToPictureOut(2, map.zoomLevel, 6400, 9600);
    const int64_t w = std::max(b.x - a.x, 1);
    const int64_t h = std::max(b.y - a.y, 1);
    const int64_t sx = map.scroll.x;
    const int64_t sy = map.scroll.y;
    // The limits keep the corner pieces from overlapping: left and top end at 167, right and
    // bottom begin at 25. With left at 0 and right at 25 the corners cover 0 to 11 and 14 to 25.
    auto low = [](int64_t v) { return int(v <= 0 ? 0 : std::min<int64_t>(v, kMinimapSide - 1 - 2 * kFrameCorner)); };
    auto high = [](int64_t v) { return int(v <= 25 ? 25 : std::min<int64_t>(v, kMinimapSide - 1)); };
    // With an extent of 1920 and a scroll 960 past a.x this gives 960 * 192 / 1920 = 96, the
    // middle. The 64-bit values keep the product from overflowing.
    const int left = low((sx - a.x) * kMinimapSide / w);
    const int top = low((sy - a.y) * kMinimapSide / h);
    const int right = high((map.viewWidth + sx - a.x) * kMinimapSide / w);
    const int bottom = high((map.viewHeight + sy - a.y) * kMinimapSide / h);
    const FieldPoint none{0, 0};
    BlendPiece(v, kFrame, Piece{0, 0}, kFrameCorner, kFrameCorner, FieldPoint{left, top}, none, kNeutralTint);
    BlendPiece(v, kFrame, Piece{24, 0}, kFrameCorner, kFrameCorner, FieldPoint{right - 11, top}, none, kNeutralTint);
    BlendPiece(v, kFrame, Piece{0, 24}, kFrameCorner, kFrameCorner, FieldPoint{left, bottom - 11}, none, kNeutralTint);
    BlendPiece(v, kFrame, Piece{24, 24}, kFrameCorner, kFrameCorner, FieldPoint{right - 11, bottom - 11}, none,
               kNeutralTint);
}

// Both far edges count, so offset 192 is still on the minimap; MinimapToPicture accepts the same
// range.
int IsPointOnMinimap(const MinimapView& v, FieldPoint p)
{
    const FieldPoint o = OwnerPosition(v);
    return o.x + v.x <= p.x && p.x <= o.x + v.x + kMinimapSide && o.y + v.y <= p.y && p.y <= o.y + v.y + kMinimapSide
               ? 1
               : 0;
}

// A point outside is moved to the nearest edge, so a drag may leave the minimap. At full size,
// offset 96,96 gives 2508 * 96 / 192 + 304 = 1558 and 1653 * 96 / 192 + 580 = 1406.
void MinimapToPicture(const MinimapView& v, PicturePoint& out, FieldPoint screen)
{
    const FieldPoint o = OwnerPosition(v);
    const int left = o.x + v.x;
    const int top = o.y + v.y;
    const int x = std::clamp(screen.x, left, left + kMinimapSide);
    const int y = std::clamp(screen.y, top, top + kMinimapSide);
    out.x = kMinimapPictureW * (x - left) / kMinimapSide + kMinimapPictureX;
    out.y = kMinimapPictureH * (y - top) / kMinimapSide + kMinimapPictureY;
    if (GetBattleMapView().zoomLevel == 1) {
        out.x = int32_t(int64_t(out.x) * GetMapPixelWidth(1) / std::max(1, GetMapPixelWidth(0)));
        out.y = int32_t(int64_t(out.y) * GetMapPixelHeight(1) / std::max(1, GetMapPixelHeight(0)));
    }
}

// Undoes MinimapToPicture, first bringing a zoom level 1 point back to full size. Truncation can
// cost a pixel: 1558,1406 returns as 96,95. The result is not limited to the minimap, and out is
// left as it was when the full-size width is 0 at zoom level 1.
void PictureToMinimap(PicturePoint p, FieldPoint& out)
{
    if (GetBattleMapView().zoomLevel == 1) {
        const int fullW = GetMapPixelWidth(0);
        if (fullW == 0) {
            return;
        }
        p.x = int32_t(int64_t(p.x) * fullW / std::max(1, GetMapPixelWidth(1)));
        p.y = int32_t(int64_t(p.y) * GetMapPixelHeight(0) / std::max(1, GetMapPixelHeight(1)));
    }
    out.x = (p.x - kMinimapPictureX) * kMinimapSide / kMinimapPictureW;
    out.y = (p.y - kMinimapPictureY) * kMinimapSide / kMinimapPictureH;
}

void ScreenToMinimap(FieldPoint& out, FieldPoint screen)
{
    const PicturePoint o = GetViewOrigin();
    PictureToMinimap(PicturePoint{screen.x - o.x, screen.y - o.y}, out);
}

int MinimapToPosition(FieldPoint screen, const MinimapView& v, BattlePoint& out)
{
    PicturePoint p;
    MinimapToPicture(v, p, screen);
    const BattlePoint w = PictureToWorld(p, GetBattleMapView().zoomLevel);
    out = BattlePoint{w.x * 1024, w.y * 1024};
    return 1;
}

void MinimapPointToScreen(const MinimapView& v, FieldPoint minimap, FieldPoint& out)
{
    const FieldPoint o = OwnerPosition(v);
    out = FieldPoint{o.x + v.x + minimap.x, o.y + v.y + minimap.y};
}

// The move is described by its start and the distance to go, so the camera is read just before the
// move is started.
int JumpCameraToMinimapPoint(const MinimapView& v, FieldPoint screen)
{
    PicturePoint target;
    MinimapToPicture(v, target, screen);
    const BattleCamera& c = GetBattleCamera();
    CameraMove move;
    move.kind = kCameraMoveLinear;
    move.fromX = c.x;
    move.fromY = c.y;
    move.deltaX = target.x - c.x;
    move.deltaY = target.y - c.y;
    move.duration = 1000;
    move.instant = 1;
    move.ease = 1;
    return StartCameraMove(move);
}

// The caller keeps v.dragging; without it, a held button that was pressed elsewhere moves nothing.
void DragCameraOnMinimap(const MinimapView& v, FieldPoint screen, int buttonHeld)
{
    if (buttonHeld != 0 && v.dragging != 0) {
        JumpCameraToMinimapPoint(v, screen);
    }
}
