#pragma once

#include <cstdint>

#include "host/events.h"
#include "host/window.h"

// Touch input, gestures and the pointer settings, in the system's own records and numbers.
//
// A window registered with RegisterTouchWindow gets WM_TOUCH: LOWORD(wParam) = contacts in the
// message, lParam = a touch input handle read with GetTouchInputInfo and closed with
// CloseTouchInputHandle (DefWindowProc closes it too). Every other window gets gestures from the
// host's recogniser: WM_GESTURENOTIFY (lParam points at a GESTURENOTIFYSTRUCT, valid while the
// message is handled) when the first finger lands, so the window can call SetGestureConfig, then
// WM_GESTURE with lParam = a gesture info handle (GetGestureInfo, CloseGestureInfoHandle).
// In both cases the first finger is also seen as the left mouse button: those mouse messages carry
// kTouchMessageSignature in GetMessageExtraInfo. With gestures, a tap comes as a click when the
// finger lifts and a drag as mouse messages only where panning is not wanted.

// clang-format off
constexpr uint32_t TOUCHEVENTF_MOVE = 0x0001, TOUCHEVENTF_DOWN = 0x0002, TOUCHEVENTF_UP = 0x0004,
    TOUCHEVENTF_INRANGE = 0x0008, TOUCHEVENTF_PRIMARY = 0x0010, TOUCHEVENTF_NOCOALESCE = 0x0020,
    TOUCHEVENTF_PALM = 0x0080;
constexpr uint32_t TOUCHINPUTMASKF_TIMEFROMSYSTEM = 0x0001, TOUCHINPUTMASKF_CONTACTAREA = 0x0004;
constexpr uint32_t TWF_FINETOUCH = 0x0001, TWF_WANTPALM = 0x0002;

constexpr uint32_t GID_BEGIN = 1, GID_END = 2, GID_ZOOM = 3, GID_PAN = 4, GID_ROTATE = 5,
    GID_TWOFINGERTAP = 6, GID_PRESSANDTAP = 7;
constexpr uint32_t GF_BEGIN = 0x01, GF_INERTIA = 0x02, GF_END = 0x04;
// dwWant / dwBlock bits: GC_ALLGESTURES for id 0; for pan the single-finger and gutter bits.
constexpr uint32_t GC_ALLGESTURES = 0x01, GC_ZOOM = 0x01, GC_PAN = 0x01,
    GC_PAN_WITH_SINGLE_FINGER_VERTICALLY = 0x02, GC_PAN_WITH_SINGLE_FINGER_HORIZONTALLY = 0x04,
    GC_PAN_WITH_GUTTER = 0x08, GC_PAN_WITH_INERTIA = 0x10, GC_ROTATE = 0x01, GC_TWOFINGERTAP = 0x01,
    GC_PRESSANDTAP = 0x01;
// clang-format on

// The rotation argument of GID_ROTATE: an angle in radians from -2 pi to 2 pi in 16 bits.
constexpr uint64_t GID_ROTATE_ANGLE_TO_ARGUMENT(double radians)
{
    return uint64_t(uint16_t(((radians + 2.0 * 3.14159265) / (4.0 * 3.14159265)) * 65535.0));
}
constexpr double GID_ROTATE_ANGLE_FROM_ARGUMENT(uint64_t argument)
{
    return (double(argument) / 65535.0) * 4.0 * 3.14159265 - 2.0 * 3.14159265;
}

namespace host {

using TouchInputHandle = intptr_t;
using GestureInfoHandle = intptr_t;

struct POINTS {
    int16_t x = 0, y = 0;
};

// One contact of a WM_TOUCH: x, y in hundredths of a screen pixel.
struct TOUCHINPUT {
    int32_t x = 0, y = 0;
    uintptr_t hSource = 0;
    uint32_t dwID = 0;
    uint32_t dwFlags = 0; // TOUCHEVENTF_*
    uint32_t dwMask = 0;
    uint32_t dwTime = 0; // TimeGetTime of the contact
    uintptr_t dwExtraInfo = 0;
    uint32_t cxContact = 0, cyContact = 0;
};

struct GESTUREINFO {
    uint32_t cbSize = sizeof(GESTUREINFO);
    uint32_t dwFlags = 0; // GF_*
    uint32_t dwID = 0;    // GID_*
    WindowHandle hwndTarget = nullptr;
    POINTS ptsLocation; // screen: the finger, or the centre of two
    uint32_t dwInstanceID = 0;
    uint32_t dwSequenceID = 0;
    // Zoom: distance of the fingers; rotate: GID_ROTATE_ANGLE_TO_ARGUMENT of the angle turned
    // since the begin; two-finger tap and pan: distance of the fingers (0 for one finger);
    // press and tap: low 32 bits the second finger's offset from the first as POINTS.
    uint64_t ullArguments = 0;
    uint32_t cbExtraArgs = 0;
};

struct GESTURENOTIFYSTRUCT {
    uint32_t cbSize = sizeof(GESTURENOTIFYSTRUCT);
    uint32_t dwFlags = 0;
    WindowHandle hwndTarget = nullptr;
    POINTS ptsLocation; // screen
    uint32_t dwInstanceID = 0;
};

struct GESTURECONFIG {
    uint32_t dwID = 0; // 0: every gesture (GC_ALLGESTURES)
    uint32_t dwWant = 0;
    uint32_t dwBlock = 0;
};

// Touch windows get WM_TOUCH instead of gestures. false for a dead window.
bool RegisterTouchWindow(WindowHandle window, uint32_t flags);
bool UnregisterTouchWindow(WindowHandle window);
// flags may be null.
bool IsTouchWindow(WindowHandle window, uint32_t* flags);
// Copies up to count contacts; false for a closed or unknown handle, a null buffer or a size
// other than sizeof(TOUCHINPUT).
bool GetTouchInputInfo(TouchInputHandle handle, unsigned count, TOUCHINPUT* inputs, int size);
bool CloseTouchInputHandle(TouchInputHandle handle);

// Replaces the window's configuration for the ids given (the others keep theirs). size must be
// sizeof(GESTURECONFIG). Zoom, rotate, two-finger tap and press and tap are wanted at start; pan
// too, with a single finger either way and inertia.
bool SetGestureConfig(WindowHandle window, uint32_t reserved, unsigned count, const GESTURECONFIG* configs,
                      unsigned size);
// info->cbSize must be sizeof(GESTUREINFO); false for a closed or unknown handle.
bool GetGestureInfo(GestureInfoHandle handle, GESTUREINFO* info);
bool CloseGestureInfoHandle(GestureInfoHandle handle);

// Pointer settings. Swapped buttons (the setting QORVU_SWAP_BUTTONS=1 at start, or this call):
// the physical right button makes the left-button messages; GetAsyncKeyState reads the physical
// buttons, as the system does.
void SetMouseButtonsSwapped(bool swapped);
// Two presses of one button within this time and within SM_CXDOUBLECLK x SM_CYDOUBLECLK of each
// other are a double click for a window whose class has CS_DBLCLKS (500 ms at start).
uint32_t GetDoubleClickTime();
bool SetDoubleClickTime(uint32_t ms); // 0 puts back the default
constexpr int kDoubleClickWidth = 4, kDoubleClickHeight = 4;

// Keeps the cursor inside a screen rectangle; null frees it.
bool ClipCursor(const Rect* screen);
bool GetClipCursor(Rect* screen);

// Logical pixels per inch of the window's screen (the host always draws at 96).
int GetWindowDpi(WindowHandle window);

} // namespace host
