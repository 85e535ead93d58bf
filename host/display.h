#pragma once

#include <cstdint>

#include "host/window.h"

// Monitors, display devices and modes, colour depth and full-screen mode changes. Monitors are
// named like the system's display devices, "\\.\DISPLAY1", "\\.\DISPLAY2" ..., in the desktop's
// order, the primary first.
namespace host {

constexpr int SM_CXSCREEN = 0, SM_CYSCREEN = 1, SM_MOUSEPRESENT = 19, SM_SWAPBUTTON = 23, SM_CXDOUBLECLK = 36,
              SM_CYDOUBLECLK = 37, SM_CMOUSEBUTTONS = 43, SM_CXDRAG = 68, SM_CYDRAG = 69, SM_MOUSEWHEELPRESENT = 75,
              SM_DIGITIZER = 94, SM_MAXIMUMTOUCHES = 95;
// SM_DIGITIZER bits.
constexpr int NID_INTEGRATED_TOUCH = 0x01, NID_MULTI_INPUT = 0x40, NID_READY = 0x80;
int GetSystemMetrics(int index);

// Monitor handles are 1-based; 0 is none.
using MonitorHandle = int;

struct MonitorInfo {
    Rect monitor;
    Rect work;
    bool primary = false;
    char deviceName[32] = {};
};

int GetMonitorCount();
bool GetMonitorInfo(MonitorHandle monitor, MonitorInfo* out);

struct DisplayDevice {
    char deviceName[32] = {};
    bool attachedToDesktop = false;
};
// Display devices by index from 0; false past the last.
bool EnumDisplayDevices(int index, DisplayDevice* out);

struct DisplayMode {
    int width = 0, height = 0;
    int bitsPerPixel = 32;
    int frequency = 60;
};
constexpr int kCurrentSettings = -1;  // the mode in force now
constexpr int kRegistrySettings = -2; // the desktop's own mode
// Modes of a device by index from 0 (or the two special indexes); null or "" is the primary.
bool EnumDisplaySettings(const char* deviceName, int index, DisplayMode* out);

// Colour depth of the primary screen in bits per pixel.
int GetScreenBitsPerPixel();

constexpr uint32_t CDS_FULLSCREEN = 0x00000004, CDS_RESET = 0x40000000;
constexpr int DISP_CHANGE_SUCCESSFUL = 0, DISP_CHANGE_FAILED = -1, DISP_CHANGE_BADMODE = -2;
// Switches the device to the mode (width and height only), or back to its desktop mode when mode
// is null. Every window gets WM_DISPLAYCHANGE, sent before this returns.
int ChangeDisplaySettings(const char* deviceName, const DisplayMode* mode, uint32_t flags);

} // namespace host
