#pragma once

#include <cstdint>

#include "host/events.h"

// Gesture and touch records of WM_GESTURENOTIFY, WM_GESTURE and WM_TOUCH, and the touch-window
// settings. Until the backends deliver gestures and touches, every call reports failure, so the
// messages do nothing.
namespace host {

struct GestureInfo {
    uint32_t id = 0;    // 1 begin, 2 end, 3 zoom, 4 pan, 5 rotate, 6 two-finger tap, 7 press and tap
    uint32_t flags = 0; // 1 begin, 2 inertia, 4 end
    Point location;     // screen coordinates
    uint64_t argument = 0;
};

struct TouchPoint {
    int32_t x = 0, y = 0; // screen coordinates in hundredths of a pixel
    uint32_t id = 0;
    uint32_t flags = 0; // 1 move, 2 down, 4 up
    uint32_t time = 0;  // ms
};

struct GestureConfigEntry {
    uint32_t id = 0;
    uint32_t want = 0;
    uint32_t block = 0;
};

// The location of a WM_GESTURENOTIFY (lParam), in screen coordinates.
bool GetGestureNotifyLocation(intptr_t lParam, Point* screen);
bool GetGestureInfo(intptr_t lParam, GestureInfo* out);
void CloseGestureInfoHandle(intptr_t lParam);
// Up to count points of a WM_TOUCH (lParam).
bool GetTouchInputInfo(intptr_t lParam, int count, TouchPoint* out);
void CloseTouchInputHandle(intptr_t lParam);
bool SetGestureConfig(WindowHandle window, const GestureConfigEntry* entries, int count);
bool RegisterTouchWindow(WindowHandle window);
bool UnregisterTouchWindow(WindowHandle window);
// Logical pixels per inch of the window's screen, horizontally and vertically.
int GetLogicalDpiX(WindowHandle window);
int GetLogicalDpiY(WindowHandle window);

} // namespace host
