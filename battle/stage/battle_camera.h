#pragma once

#include <cstdint>

#include "battle/sim/map/battle_coords.h"

enum CameraMoveKind : int {
    kCameraMoveNone = -1,
    kCameraMoveLinear = 0,
    kCameraMoveGlideToUnit = 1,
    kCameraMoveLockOnUnit = 2,
    kCameraMoveKeys = 3,
};

// Ten words: what the camera does over time.
struct CameraMove {
    int32_t kind = kCameraMoveNone;
    int32_t fromX = 0;
    int32_t fromY = 0;
    int32_t deltaX = 0;
    int32_t deltaY = 0;
    int32_t unitSlot = -1;
    int32_t elapsed = 0;
    int32_t duration = 1000;
    int32_t instant = 0;
    int32_t ease = 1;
};

// The point of the battle picture (pixels of the current zoom level) the main view is centred on.
struct BattleCamera {
    int32_t x = 0;
    int32_t y = 0;
    int32_t dx = 0;
    int32_t dy = 0;
    CameraMove scripted;
    CameraMove keys;
    int32_t zoomLevel = 0;
    int32_t locked = 0;
};

// The mouse's share in moving the view: a cursor at the screen's edge, or a drag, adds to an
// offset that the camera takes once it passes 10 pixels, so a shaky hand does not jitter it.
struct CameraScroll {
    int32_t offsetX = 0;
    int32_t offsetY = 0;
    int32_t dragging = 0; // the left button is down and its drag is followed
    int32_t dragged = 0;  // the drag has gone past its dead zone and moves the view
    int32_t pressX = 0;
    int32_t pressY = 0;
    int32_t lastX = 0;
    int32_t lastY = 0;
    int32_t touchScrolling = 0; // a finger's pan moves the view
    int32_t touchScrolled = 0;  // a pan ended since the last press: its lift selects nothing
};

BattleCamera& GetBattleCamera();
CameraScroll& GetCameraScroll();
void ResetCameraScroll();
// A cursor within 4 pixels of an edge of the view moves the offset toward that edge by a step
// of the frame's time; a cursor outside the view does nothing.
void ScrollCameraAtEdge(int frameTime, int cursorX, int cursorY);
// The left button's drag: the view follows the pointer (the offset moves by the last point minus
// the cursor) once it is more than 8 pixels from the press; the release ends the drag.
void DragCameraScroll(int cursorX, int cursorY, int leftHeld);
// A finger's pan by (dx, dy) screen pixels: the ground follows the finger. A pan of more than 10
// pixels starts a touch scroll; an inertia or end step (gesture flags 2, 4) ends a running one.
void PanCameraScroll(int dx, int dy, int gestureFlags);
// The offset to the camera once it exceeds 10 pixels in x or y; 1 when the camera took it.
int ApplyCameraScroll();
// Once a frame while the player looks at the battlefield (the battle, or the council's look):
// the edge scroll, the drag of the left button (held or not) when withDrag is set, and the offset
// applied. In touch operation only the offset (a finger's pan) is applied; nothing while the
// application is in the background.
void ScrollCameraByMouse(int frameTime, int withDrag, int leftHeld);
void InitBattleCamera(BattleCamera& camera);
void ResetBattleCamera();
void SetCameraZoom(int zoomLevel);
void StepBattleCamera(int frameTime);
int StartCameraMove(const CameraMove& move);
void CancelCameraMove(BattleCamera& camera);
void StopFollowingUnit(BattleCamera& camera);
void SetCameraPosition(int32_t x, int32_t y);
void ReadScrollKeys(BattleCamera& camera);
void ApplyCameraPosition(BattleCamera& camera);
// The picture point of a battle position at the camera's zoom.
void PositionCameraPoint(BattlePoint p, int32_t* x, int32_t* y);
// The picture point of the viewing side's (or a side's) headquarters at the camera's zoom; false
// without one.
bool HeadquartersCameraPoint(int32_t* x, int32_t* y);
bool SideHeadquartersCameraPoint(int side, int32_t* x, int32_t* y);
// Looks at the viewing side's headquarters: at once (battle set-up) or over 1000 ms (Esc, H).
void CentreCameraOnHeadquarters();
int MoveCameraHome();
// Tests and tools: the view size and the picture size the camera clamps against; 0 for the
// display's client size and the loaded map's pictures.
void SetCameraViewSize(int width, int height);
void SetCameraPictureSizes(const int* widths, const int* heights);
