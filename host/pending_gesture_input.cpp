/*
 * Fixed answers for the gesture and touch calls: queries and settings return false without writing
 * to their out parameters, and closing a handle does nothing.
 */
#include "host/pending_gesture_input.h"

namespace host {

bool GetGestureNotifyLocation(intptr_t, Point*)
{
    return false;
}

bool GetGestureInfo(intptr_t, GestureInfo*)
{
    return false;
}

void CloseGestureInfoHandle(intptr_t) {}

bool GetTouchInputInfo(intptr_t, int, TouchPoint*)
{
    return false;
}

void CloseTouchInputHandle(intptr_t) {}

bool SetGestureConfig(WindowHandle, const GestureConfigEntry*, int)
{
    return false;
}

bool RegisterTouchWindow(WindowHandle)
{
    return false;
}

bool UnregisterTouchWindow(WindowHandle)
{
    return false;
}

int GetLogicalDpiX(WindowHandle)
{
    // 96 is the Windows value for unscaled display, 100 percent.
    return 96;
}

int GetLogicalDpiY(WindowHandle)
{
    return 96;
}

} // namespace host
