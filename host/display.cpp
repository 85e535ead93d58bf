/*
 * Answers metric, monitor and mode queries from the backend, overlaid with one shared table of
 * full-screen modes. ChangeDisplaySettings fills that table and ResetDisplay empties it; the
 * queries read it through CurrentMode, so the screen size and the monitor rectangles follow a
 * switch at once. Device names are turned back into 0-based indexes, while monitor handles are one
 * higher than the index.
 */
#include "host/display.h"

#include <cstdio>
#include <cstring>
#include <map>

#include "host/backend.h"
#include "host/input.h"

namespace host {
namespace detail {
namespace {

// A monitor without an entry here is in its desktop mode.
std::map<int, DisplayMode> s_modeInForce; // monitor index -> full-screen mode

void DeviceName(int index, char (&out)[32])
{
    std::snprintf(out, sizeof(out), "\\\\.\\DISPLAY%d", index + 1);
}

// -1 when the name names no monitor; null or "" is the primary (index 0).
int MonitorIndexOf(const char* deviceName)
{
    if (deviceName == nullptr || deviceName[0] == '\0') {
        return 0;
    }
    int n = GetBackend().MonitorCount();
    for (int i = 0; i < n; ++i) {
        char name[32];
        DeviceName(i, name);
        // The match is exact, letter case included: \\.\DISPLAY2 gives index 1.
        if (std::strcmp(name, deviceName) == 0) {
            return i;
        }
    }
    return -1;
}

} // namespace

DisplayMode CurrentMode(int monitorIndex)
{
    auto it = s_modeInForce.find(monitorIndex);
    if (it != s_modeInForce.end()) {
        return it->second;
    }
    return GetBackend().DesktopMode(monitorIndex);
}

void ResetDisplay()
{
    s_modeInForce.clear();
}

} // namespace detail

using namespace detail;

int GetSystemMetrics(int index)
{
    switch (index) {
    case SM_CXSCREEN:
        return CurrentMode(0).width;
    case SM_CYSCREEN:
        return CurrentMode(0).height;
    case SM_SWAPBUTTON:
        return AreMouseButtonsSwapped() ? 1 : 0;
    case SM_MOUSEPRESENT:
    case SM_MOUSEWHEELPRESENT:
        return 1;
    case SM_CMOUSEBUTTONS:
        return 3;
    case SM_CXDOUBLECLK:
        return kDoubleClickWidth;
    case SM_CYDOUBLECLK:
        return kDoubleClickHeight;
    case SM_CXDRAG:
    case SM_CYDRAG:
        return 4;
    case SM_DIGITIZER:
        return TouchDevicePresent() ? NID_INTEGRATED_TOUCH | NID_MULTI_INPUT | NID_READY : 0;
    case SM_MAXIMUMTOUCHES:
        return TouchDevicePresent() ? 10 : 0;
    default:
        return 0;
    }
}

int GetMonitorCount()
{
    return GetBackend().MonitorCount();
}

bool GetMonitorInfo(MonitorHandle monitor, MonitorInfo* out)
{
    // Handle 0 (none) becomes -1 and is refused by the range test below.
    int index = monitor - 1;
    if (out == nullptr || index < 0 || index >= GetBackend().MonitorCount()) {
        return false;
    }
    Rect rect, work;
    if (!GetBackend().MonitorRect(index, &rect, &work)) {
        return false;
    }
    DisplayMode mode = CurrentMode(index);
    // The origin stays the backend's and the size comes from the mode: a monitor at left 1920 with
    // 800x600 in force gets right 2720.
    rect.right = rect.left + mode.width;
    rect.bottom = rect.top + mode.height;
    // With a switched mode the work area is the whole monitor, not the one the backend reported.
    if (s_modeInForce.count(index) != 0) {
        work = rect;
    }
    out->monitor = rect;
    out->work = work;
    out->primary = index == 0;
    DeviceName(index, out->deviceName);
    return true;
}

bool EnumDisplayDevices(int index, DisplayDevice* out)
{
    if (out == nullptr || index < 0 || index >= GetBackend().MonitorCount()) {
        return false;
    }
    DeviceName(index, out->deviceName);
    out->attachedToDesktop = GetBackend().DeviceAttached(index);
    return true;
}

bool EnumDisplaySettings(const char* deviceName, int index, DisplayMode* out)
{
    int monitor = MonitorIndexOf(deviceName);
    if (out == nullptr || monitor < 0) {
        return false;
    }
    // Both special indexes are negative, so they must be handled before the range test at the end
    // turns negative indexes away.
    if (index == kCurrentSettings) {
        *out = CurrentMode(monitor);
        return true;
    }
    if (index == kRegistrySettings) {
        *out = GetBackend().DesktopMode(monitor);
        return true;
    }
    return index >= 0 && GetBackend().EnumMode(monitor, index, out);
}

int GetScreenBitsPerPixel()
{
    return GetBackend().BitsPerPixel();
}

int ChangeDisplaySettings(const char* deviceName, const DisplayMode* mode, uint32_t)
{
    int monitor = MonitorIndexOf(deviceName);
    if (monitor < 0) {
        return DISP_CHANGE_BADMODE;
    }
    if (mode != nullptr) {
        // Only a size the device offers can be set.
        bool offered = false;
        DisplayMode m;
        // The list ends at the first index EnumMode refuses. Only width and height are compared,
        // so a mode that differs in depth or frequency still counts as offered.
        for (int i = 0; GetBackend().EnumMode(monitor, i, &m); ++i) {
            if (m.width == mode->width && m.height == mode->height) {
                offered = true;
                break;
            }
        }
        if (!offered) {
            return DISP_CHANGE_BADMODE;
        }
    }
    // The table is written only after the backend has agreed, so a refused switch leaves the mode
    // in force as it was and no window hears of it.
    if (!GetBackend().SetMode(monitor, mode)) {
        return DISP_CHANGE_FAILED;
    }
    DisplayMode before = CurrentMode(monitor);
    if (mode == nullptr) {
        s_modeInForce.erase(monitor);
    } else {
        DisplayMode m = *mode;
        // The caller's depth is not kept; later queries report the depth the backend really has.
        m.bitsPerPixel = GetBackend().BitsPerPixel();
        s_modeInForce[monitor] = m;
    }
    DisplayMode after = CurrentMode(monitor);
    // A switch to the size already in force succeeds without a message.
    if (before.width != after.width || before.height != after.height) {
        for (const auto& p : Windows()) {
            // Windows() keeps dead windows in the list, so they are skipped here.
            if (p->alive) {
                SendMessage(p.get(), WM_DISPLAYCHANGE, uintptr_t(after.bitsPerPixel),
                            MAKELPARAM(after.width, after.height));
            }
        }
    }
    return DISP_CHANGE_SUCCESSFUL;
}

} // namespace host
