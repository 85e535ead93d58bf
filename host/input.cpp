#include "host/input.h"

#include "host/backend.h"

namespace host {
namespace detail {

void OnMouseMotion(Window&, int, int) {}
void OnMouseButton(Window&, int, bool, int, int) {}
void OnMouseWheel(Window&, int) {}
void OnKey(Window&, int, bool, bool) {}
void OnTextEditing(Window&, const char*) {}
void OnTextInput(Window&, const char*) {}
void OnTouch(Window&, uint64_t, TouchPhase, double, double) {}
void PumpGestures() {}
bool TouchDevicePresent()
{
    return GetBackend().TouchDevicePresent();
}
void ResetInput() {}

} // namespace detail

bool RegisterTouchWindow(WindowHandle, uint32_t)
{
    return false;
}
bool UnregisterTouchWindow(WindowHandle)
{
    return false;
}
bool IsTouchWindow(WindowHandle, uint32_t*)
{
    return false;
}
bool GetTouchInputInfo(TouchInputHandle, unsigned, TOUCHINPUT*, int)
{
    return false;
}
bool CloseTouchInputHandle(TouchInputHandle)
{
    return false;
}
bool SetGestureConfig(WindowHandle, uint32_t, unsigned, const GESTURECONFIG*, unsigned)
{
    return false;
}
bool GetGestureInfo(GestureInfoHandle, GESTUREINFO*)
{
    return false;
}
bool CloseGestureInfoHandle(GestureInfoHandle)
{
    return false;
}
void SetMouseButtonsSwapped(bool) {}
uint32_t GetDoubleClickTime()
{
    return 500;
}
bool SetDoubleClickTime(uint32_t)
{
    return true;
}
bool ClipCursor(const Rect*)
{
    return true;
}
bool GetClipCursor(Rect*)
{
    return false;
}
int GetWindowDpi(WindowHandle)
{
    return 96;
}

} // namespace host
