/*
 * Keeps the centre of the battle view in picture pixels and moves it by scripted moves, keys,
 * screen edge, mouse drag and touch. StepBattleCamera runs the scripted move, and reads the keys
 * when there is none or when it only follows a unit. Mouse and touch add to the offset in
 * s_scroll, which ApplyCameraScroll spends through SetCameraPosition. Steps and scrolls end in
 * ApplyCameraPosition, which clamps the centre, moves the map view and places the sound listener.
 * A lock refuses new scripted moves, keys and scrolling, but SetCameraPosition does not test it.
 */
#include "battle/stage/battle_camera.h"

#include <cfloat>
#include <cstdlib>

#include "battle/sim/battle_field.h"
#include "battle/sim/battle_state.h"
#include "battle/sim/map/battle_map_layers.h"
#include "battle/sim/map/battle_map_view.h"
#include "battle/sim/map/map_indices.h"
#include "battle/sim/unit_formation.h"
#include "battle/stage/battle_looks.h"
#include "battle/stage/soldier_figures.h"
#include "host/events.h"
#include "platform/main_window.h"
#include "sound/sound_front.h"
#include "ui/view/display_manager.h"
#include "ui/view/view.h"
#include "ui/view/view_input.h"

namespace {

BattleCamera s_camera;
CameraScroll s_scroll;
// The edge band, the drag's dead zone (squared), the offset the camera waits for, and the edge
// scroll's speed in pixels a millisecond.
constexpr int kEdgeBand = 4;
// Compared with a squared distance, so the drag starts beyond 8 pixels.
constexpr int kDragDeadZoneSquared = 64;
constexpr int kScrollThreshold = 10;
constexpr double kEdgePixelsPerMs = 1.0;
// A positive size here replaces the display manager's client size; 0 falls back to it.
int s_viewWidth = 0;
int s_viewHeight = 0;
int s_pictureWidths[kZoomLevels] = {};
int s_pictureHeights[kZoomLevels] = {};
bool s_pictureSizesSet = false;

constexpr float kListenerHeight = 5000.0f;

int ViewWidth()
{
    if (s_viewWidth > 0) {
        return s_viewWidth;
    }
    CQorvuDisplayManager* d = GetDisplayManager();
    return d != nullptr ? d->GetClientWidth() : 0;
}

int ViewHeight()
{
    if (s_viewHeight > 0) {
        return s_viewHeight;
    }
    CQorvuDisplayManager* d = GetDisplayManager();
    return d != nullptr ? d->GetClientHeight() : 0;
}

int PictureWidth(int zoom)
{
    if (s_pictureSizesSet) {
        // A zoom level outside the table gives 0, which ApplyCameraPosition takes as no picture
        // and leaves the camera as it is.
        return unsigned(zoom) < unsigned(kZoomLevels) ? s_pictureWidths[zoom] : 0;
    }
    return GetMapPixelWidth(zoom);
}

int PictureHeight(int zoom)
{
    if (s_pictureSizesSet) {
        return unsigned(zoom) < unsigned(kZoomLevels) ? s_pictureHeights[zoom] : 0;
    }
    return GetMapPixelHeight(zoom);
}

bool AnyKeyDown(std::initializer_list<int> keys)
{
    for (int k : keys) {
        if (IsKeyDown(k) != 0) {
            return true;
        }
    }
    return false;
}

// The battle map's picture is drawn where the camera looks, at the camera's zoom.
void FollowCameraWithMapView(const BattleCamera& c)
{
    BattleMapView& view = GetBattleMapView();
    const MapClass mapClass = GetMapClass(view.mapIndex);
    // Only the shared camera drives the map view, and only on field and special maps; another
    // BattleCamera is clamped without moving the picture.
    if (&c != &s_camera || (mapClass != MapClass::Field && mapClass != MapClass::Special)) {
        return;
    }
    view.viewWidth = ViewWidth();
    view.viewHeight = ViewHeight();
    // The zoom is switched before the centre is set, because c.x and c.y are pixels of the
    // camera's own zoom level.
    if (view.zoomLevel != c.zoomLevel) {
        SwitchZoom(c.zoomLevel);
    }
    SetViewCentre(view, PicturePoint{c.x, c.y});
}

int32_t Truncate(double v)
{
    return int32_t(v);
}

} // namespace

BattleCamera& GetBattleCamera()
{
    return s_camera;
}

void InitBattleCamera(BattleCamera& c)
{
    c = BattleCamera();
}

void ResetBattleCamera()
{
    // Ends both moves, unlocks and returns the centre to 0, but keeps the zoom level; the clamp
    // and the map view follow at the next ApplyCameraPosition.
    s_camera.scripted.kind = kCameraMoveNone;
    s_camera.keys.kind = kCameraMoveNone;
    s_camera.x = s_camera.y = s_camera.dx = s_camera.dy = 0;
    s_camera.locked = 0;
}

void SetCameraViewSize(int width, int height)
{
    s_viewWidth = width;
    s_viewHeight = height;
}

void SetCameraPictureSizes(const int* widths, const int* heights)
{
    // Both arrays are needed, with kZoomLevels entries each; if either is null the sizes come from
    // the map again.
    s_pictureSizesSet = widths != nullptr && heights != nullptr;
    for (int z = 0; z < kZoomLevels; ++z) {
        s_pictureWidths[z] = s_pictureSizesSet ? widths[z] : 0;
        s_pictureHeights[z] = s_pictureSizesSet ? heights[z] : 0;
    }
}

void SetCameraZoom(int zoom)
{
    if (unsigned(zoom) >= unsigned(kZoomLevels)) {
        return;
    }
    const int old = s_camera.zoomLevel;
    s_camera.zoomLevel = zoom;
    const int64_t w0 = PictureWidth(old == zoom ? 1 - zoom : old);
    const int64_t h0 = PictureHeight(old == zoom ? 1 - zoom : old);
    const int64_t w1 = PictureWidth(zoom);
    const int64_t h1 = PictureHeight(zoom);
    if (w0 == 0 || h0 == 0) {
        return;
    }
    // Keeps the same spot in view: x 600 on a picture 2000 wide becomes 300 on one 1000 wide. The
    // 64-bit widths keep the product from overflowing.
    auto sx = [&](int32_t& v) { v = int32_t(v * w1 / w0); };
    auto sy = [&](int32_t& v) { v = int32_t(v * h1 / h0); };
    sx(s_camera.x);
    sy(s_camera.y);
    // Start and distance of the moves are scaled too, so a move under way still ends at the same
    // spot of the map.
    for (CameraMove* m : {&s_camera.scripted, &s_camera.keys}) {
        sx(m->fromX);
        sy(m->fromY);
        sx(m->deltaX);
        sy(m->deltaY);
    }
    ApplyCameraPosition(s_camera);
}

int StartCameraMove(const CameraMove& move)
{
    if (s_camera.locked != 0) {
        return 0;
    }
    // A new move replaces the one that is running, which then stops where it stands.
    s_camera.scripted = move;
    return 1;
}

void CancelCameraMove(BattleCamera& c)
{
    c.scripted.kind = kCameraMoveNone;
}

void StopFollowingUnit(BattleCamera& c)
{
    // Only following is dropped; a linear move or a glide to a unit runs on.
    if (c.scripted.kind == kCameraMoveLockOnUnit) {
        c.scripted.kind = kCameraMoveNone;
    }
}

void SetCameraPosition(int32_t x, int32_t y)
{
    const int32_t oldX = s_camera.x;
    const int32_t oldY = s_camera.y;
    s_camera.x = x;
    s_camera.y = y;
    ApplyCameraPosition(s_camera);
    // Taken after the clamp, so it is the distance really moved: from 1480 towards 1600 with a
    // limit of 1487 it is 7.
    s_camera.dx = s_camera.x - oldX;
    s_camera.dy = s_camera.y - oldY;
}

void ReadScrollKeys(BattleCamera& c)
{
    const BattleState* s = GetBattleState();
    if (IsBattleInputBlocked(s) != 0) {
        c.keys.kind = kCameraMoveNone;
        return;
    }
    // The corner keys of the number pad stand in two lists, so 7 scrolls left and up at once. With
    // opposite keys held, left wins over right and up over down.
    const bool left = AnyKeyDown({VK_LEFT, 'A', VK_NUMPAD0 + 7, VK_NUMPAD0 + 4, VK_NUMPAD0 + 1});
    const bool right = AnyKeyDown({VK_RIGHT, 'D', VK_NUMPAD0 + 9, VK_NUMPAD0 + 6, VK_NUMPAD0 + 3});
    const bool up = AnyKeyDown({VK_UP, 'W', VK_NUMPAD0 + 7, VK_NUMPAD0 + 8, VK_NUMPAD0 + 9});
    const bool down = AnyKeyDown({VK_DOWN, 'S', VK_NUMPAD0 + 1, VK_NUMPAD0 + 2, VK_NUMPAD0 + 3});
    const int v = s->messageSpeed < 0 ? 0 : (s->messageSpeed > 2 ? 2 : s->messageSpeed);
    // The speed setting 0, 1 or 2 gives a factor of 0.5, 1.0 or 1.5; a frame of 16 ms at setting 1
    // gives 16 * 8 * 1.0 = 128.
    const int32_t step = Truncate(double(s->frameTime) * 8.0 * (0.5 + 0.5 * v));
    const int32_t dx = left ? -step : (right ? step : 0);
    const int32_t dy = up ? -step : (down ? step : 0);
    if ((dx == 0 && dy == 0) || c.locked != 0) {
        c.keys.kind = kCameraMoveNone;
        return;
    }
    // Built anew at each reading from the current centre, so a held key goes on from where the
    // last step was clamped.
    c.keys = CameraMove();
    c.keys.kind = kCameraMoveKeys;
    c.keys.fromX = c.x;
    c.keys.fromY = c.y;
    c.keys.deltaX = dx;
    c.keys.deltaY = dy;
    c.keys.duration = 100;
}

void StepBattleCamera(int f)
{
    BattleCamera& c = s_camera;
    const int32_t oldX = c.x;
    const int32_t oldY = c.y;
    CameraMove* m = &c.scripted;
    if (c.scripted.kind == kCameraMoveNone) {
        ReadScrollKeys(c);
        m = &c.keys;
    } else if (c.scripted.kind == kCameraMoveLockOnUnit) {
        ReadScrollKeys(c);
        // A scroll key breaks off following a unit and takes effect in this same step.
        if (c.keys.kind != kCameraMoveNone) {
            StopFollowingUnit(c);
            m = &c.keys;
        }
    }
    if (m->kind == kCameraMoveNone) {
        ApplyCameraPosition(c);
    } else if (m->kind == kCameraMoveKeys) {
        // The distance is scaled by the step's share of the duration: 128 over 100 ms with a step
        // of 16 ms moves the centre about 20 pixels.
        const double t = double(f) / double(m->duration != 0 ? m->duration : 1);
        c.x = Truncate(m->deltaX * t + m->fromX);
        c.y = Truncate(m->deltaY * t + m->fromY);
        ApplyCameraPosition(c);
    } else {
        m->elapsed += f;
        double p = 1.0;
        bool finished = true;
        // Once the duration is reached p stays at 1, so the last step lands exactly on the target
        // however long the frame was.
        if (m->instant == 0 && m->elapsed < m->duration) {
            const double t = double(m->elapsed) / double(m->duration);
            // Easing starts slowly: at 500 of 1000 ms t is 0.5 and p is 0.25, a quarter of the
            // way.
            p = m->ease != 0 ? t * t : t;
            finished = false;
        }
        if (m->kind == kCameraMoveLinear) {
            c.x = Truncate(m->deltaX * p) + m->fromX;
            c.y = Truncate(m->deltaY * p) + m->fromY;
        } else if (CUnitFormation* u = FindActiveBattleUnit(m->unitSlot, GetBattleUnitManager())) {
            // Where the leader is drawn, not his tick position: a followed unit glides, not jerks.
            const BattlePoint leader = LeaderDrawnPosition(*u);
            const PicturePoint t = WorldToPictureOut(2, c.zoomLevel, leader.x / 1024, leader.y / 1024);
            if (m->kind == kCameraMoveGlideToUnit) {
                // The target is read again at each step, so the glide ends on the unit even if it
                // has walked on. From 100 to a target at 500, p 0.25 gives 200.
                c.x = Truncate((t.x - m->fromX) * p + m->fromX);
                c.y = Truncate((t.y - m->fromY) * p + m->fromY);
            } else {
                c.x = t.x;
                c.y = t.y;
                finished = false; // stays on the unit until cancelled
            }
        }
        ApplyCameraPosition(c);
        if (finished) {
            m->kind = kCameraMoveNone;
        }
    }
    c.dx = c.x - oldX;
    c.dy = c.y - oldY;
}

CameraScroll& GetCameraScroll()
{
    return s_scroll;
}

void ResetCameraScroll()
{
    s_scroll = CameraScroll();
}

void ScrollCameraAtEdge(int frameTime, int x, int y)
{
    const int w = ViewWidth();
    const int h = ViewHeight();
    // A cursor outside the view does not scroll, so leaving the window stops the edge scroll.
    if (frameTime <= 0 || x < 0 || y < 0 || x >= w || y >= h) {
        return;
    }
    const int32_t step = Truncate(double(frameTime) * kEdgePixelsPerMs);
    // In a view 1024 wide, x 0 to 3 scrolls left and x 1020 to 1023 scrolls right.
    const int32_t dx = x < kEdgeBand ? -step : (x >= w - kEdgeBand ? step : 0);
    const int32_t dy = y < kEdgeBand ? -step : (y >= h - kEdgeBand ? step : 0);
    s_scroll.offsetX += dx;
    s_scroll.offsetY += dy;
}

void DragCameraScroll(int x, int y, int leftHeld)
{
    CameraScroll& d = s_scroll;
    if (leftHeld == 0) {
        d.dragging = 0;
        d.dragged = 0;
        return;
    }
    if (d.dragging == 0) {
        // The first call with the button held only notes the press point; movement counts from the
        // next call on.
        d.dragging = 1;
        d.dragged = 0;
        d.pressX = d.lastX = x;
        d.pressY = d.lastY = y;
        return;
    }
    const int32_t fx = x - d.pressX;
    const int32_t fy = y - d.pressY;
    // A move of (5, 6) gives 61 and still waits, (8, 1) gives 65 and starts the drag. lastX and
    // lastY still hold the press point then, so the waited distance is not lost.
    if (d.dragged == 0 && fx * fx + fy * fy <= kDragDeadZoneSquared) {
        return;
    }
    d.dragged = 1;
    // The ground follows the hand.
    d.offsetX += d.lastX - x;
    d.offsetY += d.lastY - y;
    d.lastX = x;
    d.lastY = y;
}

void PanCameraScroll(int dx, int dy, int gestureFlags)
{
    CameraScroll& d = s_scroll;
    d.offsetX -= dx;
    d.offsetY -= dy;
    // The inertia or end flag turns a running touch scroll into a finished one; a pan that never
    // passed the threshold is not marked at all.
    if ((gestureFlags & (kGestureInertia | kGestureEnd)) != 0) {
        if (d.touchScrolling != 0) {
            d.touchScrolling = 0;
            d.touchScrolled = 1;
        }
    } else if (std::abs(dx) > kScrollThreshold || std::abs(dy) > kScrollThreshold) {
        d.touchScrolling = 1;
        d.touchScrolled = 0;
    }
}

int ApplyCameraScroll()
{
    CameraScroll& d = s_scroll;
    // Smaller offsets stay stored and add up: edge steps of 5 pixels wait at 5 and 10 and move the
    // camera by 15 at the third.
    if (std::abs(d.offsetX) <= kScrollThreshold && std::abs(d.offsetY) <= kScrollThreshold) {
        return 0;
    }
    const int32_t dx = d.offsetX;
    const int32_t dy = d.offsetY;
    // Cleared before the lock is tested, so scrolling done under a lock is dropped and does not
    // make the view jump when it ends.
    d.offsetX = 0;
    d.offsetY = 0;
    if (s_camera.locked != 0) {
        return 0;
    }
    // Following has to end first, or the next camera step would pull the view back to the unit.
    StopFollowingUnit(s_camera);
    SetCameraPosition(s_camera.x + dx, s_camera.y + dy);
    return 1;
}

void ScrollCameraByMouse(int frameTime, int withDrag, int leftHeld)
{
    const BattleState* s = GetBattleState();
    if (GetAppActive() == 0) {
        // Drops the pending offset and the drag when the program is not active, so coming back
        // does not move the view by old input.
        ResetCameraScroll();
        return;
    }
    // In touch operation the finger's pan moves the view; there is no edge scroll.
    if (s->touchOperation == 0) {
        const FieldPoint cursor = GetCursorClientPos();
        ScrollCameraAtEdge(frameTime, cursor.x, cursor.y);
        if (withDrag != 0) {
            DragCameraScroll(cursor.x, cursor.y, leftHeld);
        }
    }
    ApplyCameraScroll();
}

void ApplyCameraPosition(BattleCamera& c)
{
    const int64_t w = PictureWidth(c.zoomLevel);
    const int64_t h = PictureHeight(c.zoomLevel);
    if (w == 0 || h == 0) {
        return;
    }
    const int32_t vw = ViewWidth() / 2;
    const int32_t vh = ViewHeight() / 2;
    // The centre stays half a view from each edge: with a view of 1024 and a picture of 2000, x
    // lies between 512 and 1487. The lower bound is applied last and wins when the picture is
    // smaller than the view.
    c.x = int32_t(std::max<int64_t>(vw, std::min<int64_t>(c.x, w - vw - 1)));
    c.y = int32_t(std::max<int64_t>(vh, std::min<int64_t>(c.y, h - vh - 1)));
    FollowCameraWithMapView(c);
    // The world positions of three picture corners span the map, and the listener is found by
    // going c.x / w along the top edge and c.y / h down the left one. At x 500 of 2000 it has gone
    // a quarter of the top edge.
    const BattlePoint o = PictureToWorld(PicturePoint{0, 0}, c.zoomLevel);
    const BattlePoint px = PictureToWorld(PicturePoint{int32_t(w - 1), 0}, c.zoomLevel);
    const BattlePoint py = PictureToWorld(PicturePoint{0, int32_t(h - 1)}, c.zoomLevel);
    const int64_t wx = o.x + (int64_t(px.x) - o.x) * c.x / w + (int64_t(py.x) - o.x) * c.y / h;
    const int64_t wy = o.y + (int64_t(px.y) - o.y) * c.x / w + (int64_t(py.y) - o.y) * c.y / h;
    SetSoundListenerPosition(float(wx), float(wy), kListenerHeight);
    SetSoundListenerOrientation(0.0f, -1.0f, 0.0f, 0.7071068f, 0.0f, -0.7071068f);
    SetSoundAudibleRadius(FLT_MAX);
}

void PositionCameraPoint(BattlePoint p, int32_t* x, int32_t* y)
{
    // The kind of the cell under the point goes into the conversion, and the result is in pixels
    // of the shared camera's current zoom, so it must be asked for again after a zoom change.
    const PicturePoint t = WorldToPicture(GetCellKindAt(PosToWorldCell(p)), s_camera.zoomLevel, p.x / 1024, p.y / 1024);
    *x = t.x;
    *y = t.y;
}

bool HeadquartersCameraPoint(int32_t* x, int32_t* y)
{
    return SideHeadquartersCameraPoint(GetViewingSide(GetBattleState()) & 1, x, y);
}

bool SideHeadquartersCameraPoint(int side, int32_t* x, int32_t* y)
{
    // Without a headquarters object the result is false and x and y are left untouched.
    IBtlFocusableObj* hq = GetBattleField().GetHeadquartersObject(side & 1);
    if (hq == nullptr) {
        return false;
    }
    BattlePoint p;
    hq->GetPosition(&p);
    PositionCameraPoint(p, x, y);
    return true;
}

void CentreCameraOnHeadquarters()
{
    int32_t x = 0, y = 0;
    if (HeadquartersCameraPoint(&x, &y)) {
        SetCameraPosition(x, y);
    }
}

int MoveCameraHome()
{
    int32_t x = 0, y = 0;
    if (!HeadquartersCameraPoint(&x, &y)) {
        return 0;
    }
    CameraMove m;
    m.kind = kCameraMoveLinear;
    m.fromX = s_camera.x;
    m.fromY = s_camera.y;
    // The move stores a distance and not an end point. With a duration of 1000 ms and easing on,
    // the camera has covered a quarter of the way after 500 ms.
    m.deltaX = x - s_camera.x;
    m.deltaY = y - s_camera.y;
    m.duration = 1000;
    m.ease = 1;
    // Gives 0 while the camera is locked, just as it does without a headquarters.
    return StartCameraMove(m);
}
