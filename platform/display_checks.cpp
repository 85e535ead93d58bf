/*
 * Decides which window sizes and full-screen modes the display can show, and switches the main
 * window between the two forms. SelectMonitor comes first, since later queries ask about the
 * device it chose, or pass no name when none was chosen. The saved settings can be given defaults,
 * fitted to the display and judged by ChooseScreenMode; a later change goes through
 * ChangeScreenMode to ApplyScreenMode, which changes the display mode, restyles the window and
 * centres it. Shared state remembers the chosen monitor, whether full screen is active and whether
 * a mode change is under way.
 */
#include "platform/display_checks.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "host/clock.h"
#include "host/kernel.h"
#include "host/message_box.h"
#include "host/window.h"
#include "platform/err_log_file.h"
#include "platform/main_window.h"
#include "platform/message_pump.h"
#include "platform/registry_settings.h"
#include "platform/shell_display.h"
#include "platform/shell_port.h"

namespace {

constexpr int kMaxMonitors = 51;
constexpr int kMaxModes = 500;
constexpr char kCannotStartText[] =
    "現在の画面の解像度では『%s』を起動できません。\n起動環境設定で、現在の画面解像度以下になるよう\n"
    "画面モードを変更してください。";

host::MonitorHandle s_monitors[kMaxMonitors] = {};
int s_monitorCount = 0;
host::MonitorHandle s_selectedMonitor = 0;
char s_deviceName[260] = {};
int s_fullScreenActive = 0;
int s_changingDisplayMode = 0;
char s_fitNote[160] = {};

std::string WithTitle(const char* format)
{
    std::string s = format;
    size_t at = s.find("%s");
    if (at != std::string::npos) {
        s.replace(at, 2, kWindowTitle);
    }
    return s;
}

// The value must be present and non-zero; FitsDisplay and IsFullScreenModeAvailable then accept
// any size.
bool SizeCheckOff()
{
    uint32_t off = 0;
    return GetRegistryDword("NoDispSizeCheck", &off) != 0 && off != 0;
}

bool EnumMode(int index, host::DisplayMode* mode)
{
    return host::EnumDisplaySettings(GetDisplayDeviceName(), index, mode);
}

// The framed window of that client size within the desktop mode.
bool FramedFitsDesktop(int w, int h)
{
    // The frame is added around the client area, so a client as large as the desktop fails once
    // the frame adds to it. An unreadable desktop mode counts as 0 x 0, which nothing fits.
    host::Rect r{0, 0, w, h};
    host::AdjustWindowRectEx(&r, kWindowedStyle, false, kWindowedExStyle);
    const char* device = GetDisplayDeviceName();
    return r.Width() <= GetDesktopModeWidth(device) && r.Height() <= GetDesktopModeHeight(device);
}

bool DeviceAttached(const char* name)
{
    host::DisplayDevice device;
    for (int i = 0; host::EnumDisplayDevices(i, &device); ++i) {
        if (std::strcmp(device.deviceName, name) == 0 && device.attachedToDesktop) {
            return true;
        }
    }
    return false;
}

void SetWindowStyleForMode(int full)
{
    host::WindowHandle window = GetMainWindow();
    host::SetWindowStyle(window, full != 0 ? kFullScreenStyle : kWindowedStyle);
    host::SetWindowExStyle(window, full != 0 ? kFullScreenExStyle : kWindowedExStyle);
    if (full != 0) {
        host::MonitorHandle monitor = GetSelectedMonitor();
        host::SetWindowPos(window, host::ZOrder::kKeep, GetMonitorLeft(monitor), GetMonitorTop(monitor), 0, 0,
                           SWP_NOACTIVATE | SWP_NOREDRAW | SWP_NOZORDER | SWP_NOSIZE);
    }
    // SWP_FRAMECHANGED makes the new styles take effect; SWP_NOMOVE and SWP_NOSIZE cause the zeros
    // to be ignored.
    host::SetWindowPos(window, full != 0 ? host::ZOrder::kTopMost : host::ZOrder::kNoTopMost, 0, 0, 0, 0,
                       SWP_FRAMECHANGED | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
}

void CenterMainWindow(int w, int h)
{
    host::WindowHandle window = GetMainWindow();
    host::Rect r{0, 0, w, h};
    host::AdjustWindowRectEx(&r, host::GetWindowStyle(window), false, host::GetWindowExStyle(window));
    host::MonitorHandle monitor = GetSelectedMonitor();
    // For a monitor at left 1920, 1920 wide, and an outer width of 1296, x is 1920 + 312 = 2232. A
    // window wider than the monitor overhangs it on both sides.
    int x = GetMonitorLeft(monitor) + (GetMonitorWidth(monitor) - r.Width()) / 2;
    int y = GetMonitorTop(monitor) + (GetMonitorHeight(monitor) - r.Height()) / 2;
    host::SetWindowPos(window, host::ZOrder::kKeep, x, y, r.Width(), r.Height(), 0);
}

} // namespace

void SelectMonitor()
{
    s_monitorCount = 0;
    int n = host::GetMonitorCount();
    for (int i = 0; i < n && s_monitorCount < kMaxMonitors; ++i) {
        // Handles are the index plus one, which leaves 0 free to mean no monitor.
        s_monitors[s_monitorCount++] = i + 1;
    }
    s_selectedMonitor = 0;
    s_deviceName[0] = '\0';
    char name[260] = {};
    if (GetDisplayNameSetting(name) == 0) {
        return;
    }
    if (host::EqualNoCaseAscii(name, "\\\\.\\DISPLAY", 11)) {
        for (int i = 0; i < s_monitorCount; ++i) {
            host::MonitorInfo info;
            // Unlike the prefix test, this comparison is case-sensitive. A monitor whose device is
            // not attached to the desktop is passed over, and the selection may stay at none.
            if (host::GetMonitorInfo(s_monitors[i], &info) && std::strcmp(info.deviceName, name) == 0 &&
                DeviceAttached(name)) {
                s_selectedMonitor = s_monitors[i];
                std::memcpy(s_deviceName, name, sizeof(s_deviceName));
                break;
            }
        }
    }
    if (s_selectedMonitor == 0) {
        s_deviceName[0] = '\0';
    }
}

host::MonitorHandle GetSelectedMonitor()
{
    return s_selectedMonitor;
}

const char* GetDisplayDeviceName()
{
    return s_deviceName[0] != '\0' ? s_deviceName : nullptr;
}

int GetMonitorLeft(host::MonitorHandle monitor)
{
    // Without a monitor the corner falls back to 0, while the sizes below fall back to the
    // system's screen metrics.
    host::MonitorInfo info;
    return monitor != 0 && host::GetMonitorInfo(monitor, &info) ? info.monitor.left : 0;
}

int GetMonitorTop(host::MonitorHandle monitor)
{
    host::MonitorInfo info;
    return monitor != 0 && host::GetMonitorInfo(monitor, &info) ? info.monitor.top : 0;
}

int GetMonitorWidth(host::MonitorHandle monitor)
{
    host::MonitorInfo info;
    if (monitor != 0 && host::GetMonitorInfo(monitor, &info)) {
        return info.monitor.Width();
    }
    return host::GetSystemMetrics(host::SM_CXSCREEN);
}

int GetMonitorHeight(host::MonitorHandle monitor)
{
    host::MonitorInfo info;
    if (monitor != 0 && host::GetMonitorInfo(monitor, &info)) {
        return info.monitor.Height();
    }
    return host::GetSystemMetrics(host::SM_CYSCREEN);
}

int GetDesktopModeWidth(const char* deviceName)
{
    // Reads the stored desktop mode, which a temporary full-screen mode does not replace; 0 when
    // it cannot be read.
    host::DisplayMode mode;
    return host::EnumDisplaySettings(deviceName, host::kRegistrySettings, &mode) ? mode.width : 0;
}

int GetDesktopModeHeight(const char* deviceName)
{
    host::DisplayMode mode;
    return host::EnumDisplaySettings(deviceName, host::kRegistrySettings, &mode) ? mode.height : 0;
}

// Takes the height first, unlike the other size checks here.
int IsValidWindowSize(int h, int w)
{
    if (w < 1024 || w > 1920 || h < 576 || h > 1200) {
        return 0;
    }
    // The limit is rounded up: for 768 rows, 768 * 160 / 9 = 13653, and (13653 + 9) / 10 = 1366,
    // so 1366 x 768 passes.
    if (w > (h * 160 / 9 + 9) / 10) {
        return 0; // wider than 16:9
    }
    // Rounded down: 1024 rows give 12800 / 10 = 1280, so 1280 x 1024 is just allowed.
    if (w < (h * 50 / 4) / 10) {
        return 0; // narrower than 5:4
    }
    return 1;
}

int FitsDisplay(int fullScreen, int w, int h)
{
    if (SizeCheckOff()) {
        return 1;
    }
    if (fullScreen == 0) {
        return FramedFitsDesktop(w, h) ? 1 : 0;
    }
    host::DisplayMode mode;
    // Full screen needs a mode of exactly this size here; IsFullScreenModeAvailable settles for a
    // larger one.
    for (int i = 0; i < kMaxModes && EnumMode(i, &mode); ++i) {
        if (mode.width == w && mode.height == h) {
            return 1;
        }
    }
    return 0;
}

int FitsDesktop(int w, int h)
{
    return FramedFitsDesktop(w, h) ? 1 : 0;
}

int IsFullScreenModeAvailable(int w, int h, int quiet)
{
    if (SizeCheckOff()) {
        return 1;
    }
    int count = 0;
    host::DisplayMode mode;
    for (int i = 0; i < kMaxModes && EnumMode(i, &mode); ++i) {
        // A valid mode at least this large counts: 1280 x 720 passes on a display offering only
        // 1366 x 768.
        if (IsValidWindowSize(mode.height, mode.width) != 0 && mode.width >= w && mode.height >= h) {
            count += 1;
        }
    }
    if (count > 0) {
        return 1;
    }
    if (quiet == 0) {
        ShowShellWarningBox(WithTitle(kCannotStartText).c_str());
    }
    return 0;
}

void InitScreenModeDefaults()
{
    // Starts at 1 so that a missing setting counts as full screen; another stored form is left as
    // it is.
    uint32_t mode = 1;
    if (GetRegistryDword("ScreenMode", &mode) != 0 && mode != 1) {
        return;
    }
    int w = GetWindowSizeX();
    int h = GetWindowSizeY();
    if (IsValidWindowSize(h, w) == 0) {
        w = 1920;
        h = 1200;
        host::DisplayMode m;
        for (int i = 0; i < kMaxModes && EnumMode(i, &m); ++i) {
            // The pick only shrinks: modes listed as 1920 x 1080, 1280 x 1024, 1024 x 768 end at
            // the last. With no valid mode 1920 x 1200 stays.
            if (IsValidWindowSize(m.height, m.width) != 0 && m.width <= w && m.height <= h) {
                w = m.width;
                h = m.height;
            }
        }
    }
    SetRegistryDword("ScreenMode", 1);
    SetRegistryDword("WindowSizeX", uint32_t(w));
    SetRegistryDword("WindowSizeY", uint32_t(h));
}

int FitSavedScreenModeToDisplay()
{
    const int w = GetWindowSizeX();
    const int h = GetWindowSizeY();
    const bool window = IsScreenModeFullScreen() == 0;
    // A saved window is kept even when only a full-screen mode of its exact size exists, as
    // ChooseScreenMode can then turn it into full screen.
    if (window ? FitsDisplay(0, w, h) != 0 || FitsDisplay(1, w, h) != 0 : IsFullScreenModeAvailable(w, h, 1) != 0) {
        return 0;
    }
    // The largest valid mode of the display: as a framed window when one fits the desktop (the
    // window form kept), else full screen.
    int bestW = 0, bestH = 0, fullW = 0, fullH = 0;
    host::DisplayMode m;
    for (int i = 0; i < kMaxModes && EnumMode(i, &m); ++i) {
        if (IsValidWindowSize(m.height, m.width) == 0) {
            continue;
        }
        // Compared by area: 1920 x 1080 (2073600) beats 1600 x 1200 (1920000). Of equal areas the
        // first listed stays.
        if (m.width * m.height > fullW * fullH) {
            fullW = m.width;
            fullH = m.height;
        }
        if (window && FramedFitsDesktop(m.width, m.height) && m.width * m.height > bestW * bestH) {
            bestW = m.width;
            bestH = m.height;
        }
    }
    // Also true for a saved full screen, because only the window case fills bestW above.
    const bool toFull = bestW == 0;
    if (toFull) {
        bestW = fullW;
        bestH = fullH;
    }
    if (bestW == 0) {
        return 0; // nothing valid on this display: start-up stops as before
    }
    // The log is not open yet: the window is made at the size chosen here.
    std::snprintf(s_fitNote, sizeof s_fitNote, "saved screen %dx%d%s does not fit this display: %dx%d%s taken\n", w, h,
                  window ? " window" : "", bestW, bestH, toFull ? " full screen" : " window");
    if (toFull) {
        SetRegistryDword("ScreenMode", 1);
    }
    SetRegistryDword("WindowSizeX", uint32_t(bestW));
    SetRegistryDword("WindowSizeY", uint32_t(bestH));
    return 1;
}

void LogSavedScreenModeFit()
{
    if (s_fitNote[0] != '\0') {
        LogLine(s_fitNote);
        s_fitNote[0] = '\0';
    }
}

// Returns 1 for the saved form as it is, 2 for a saved window that must go full screen, and 0 when
// start-up cannot go on. Without interaction, 2 comes without a question and 0 without a box.
int ChooseScreenMode(int interactive)
{
    int w = GetWindowSizeX();
    int h = GetWindowSizeY();
    if (IsScreenModeFullScreen() == 0) {
        if (FitsDisplay(0, w, h) != 0) {
            return 1;
        }
        if (FitsDisplay(1, w, h) != 0) {
            if (interactive == 0) {
                return 2;
            }
            std::string question = WithTitle("%sを起動するには、フルスクリーンになりますが\nよろしいですか？");
            if (host::MessageBox(GetMainWindow(), question.c_str(), kWindowTitle, host::MB_YESNO) == host::IDYES) {
                return 2;
            }
        }
    } else if (IsFullScreenModeAvailable(w, h, 1) != 0) {
        return 1;
    }
    if (interactive != 0) {
        ShowShellWarningBox(WithTitle(kCannotStartText).c_str());
    }
    return 0;
}

int ChangeScreenMode(int w, int h, int fullScreen)
{
    int r = 0;
    if (fullScreen != 0) {
        r = IsFullScreenModeAvailable(w, h, 0);
    } else if (FitsDisplay(0, w, h) != 0) {
        r = 1;
    } else if (FitsDisplay(1, w, h) != 0) {
        r = 2;
    }
    if (r == 0) {
        ShowShellWarningBox(
            "現在の画面の解像度では、選択した画面モードは選べません。別の画面モードを選択してください。");
        return 0;
    }
    // Must come before ApplyScreenMode, which reads the size back through GetLogicalScreenWidth
    // and GetLogicalScreenHeight.
    if (IShellDisplay* d = GetShellDisplay()) {
        d->SetScreenSize(w, h);
    }
    return ApplyScreenMode(r == 2 ? 1 : fullScreen, 1);
}

int ApplyScreenMode(int full, int changeDisplay)
{
    int w = GetLogicalScreenWidth();
    int h = GetLogicalScreenHeight();
    // Remembered because only a return from full screen has a display mode to restore.
    int previous = s_fullScreenActive;
    s_fullScreenActive = 0;
    if (full != 0) {
        if (changeDisplay != 0) {
            // The retries pump messages, so handlers may run during the change; the flag lets them
            // find out through IsChangingDisplayMode.
            s_changingDisplayMode = 1;
            SetFullScreenDisplayMode(w, h);
            s_changingDisplayMode = 0;
        }
        s_fullScreenActive = 1;
    } else if (previous != 0 && changeDisplay != 0) {
        s_changingDisplayMode = 1;
        ChangeDisplaySettingsWithRetry(nullptr, 0);
        s_changingDisplayMode = 0;
    }
    // Order matters: centring measures the monitor after the mode change and reads the window
    // styles set here.
    SetWindowStyleForMode(full);
    CenterMainWindow(w, h);
    return host::UpdateWindow(GetMainWindow()) ? 1 : 0;
}

// Picks the narrowest valid width with room for w x h, then the lowest sufficient height at that
// width. For 1280 x 800 among 1280 x 720, 1280 x 1024 and 1440 x 900 it takes 1280 x 1024. Returns
// 1 once a mode has been requested, whether or not the display accepted it.
int SetFullScreenDisplayMode(int w, int h)
{
    host::DisplayMode kept[kMaxModes];
    int count = 0;
    host::DisplayMode mode;
    for (int i = 0; count < kMaxModes && EnumMode(i, &mode); ++i) {
        if (IsValidWindowSize(mode.height, mode.width) != 0) {
            kept[count++] = mode;
        }
    }
    if (count == 0) {
        return 0;
    }
    int width = 0;
    for (int i = 0; i < count; ++i) {
        if (kept[i].height >= h && kept[i].width >= w && (width == 0 || kept[i].width < width)) {
            width = kept[i].width;
        }
    }
    int height = 0;
    for (int i = 0; i < count; ++i) {
        if (kept[i].width == width && kept[i].height >= h && (height == 0 || kept[i].height < height)) {
            height = kept[i].height;
        }
    }
    if (width == 0 || height == 0) {
        return 0;
    }
    host::DisplayMode request;
    request.width = width;
    request.height = height;
    ChangeDisplaySettingsWithRetry(&request, host::CDS_RESET | host::CDS_FULLSCREEN);
    return 1;
}

// Tries up to three times and waits after each failure, 3 seconds in all; success ends it at once.
// The caller is not told of a failure.
void ChangeDisplaySettingsWithRetry(const host::DisplayMode* mode, uint32_t flags)
{
    static const uint32_t kWaits[3] = {500, 1000, 1500};
    for (uint32_t wait : kWaits) {
        if (host::ChangeDisplaySettings(GetDisplayDeviceName(), mode, flags) == host::DISP_CHANGE_SUCCESSFUL) {
            return;
        }
        uint32_t start = host::TimeGetTime();
        // Unsigned subtraction stays right when the clock wraps: from 0xFFFFFF00 to 0x100 is
        // 0x200, or 512 ms.
        while (host::TimeGetTime() - start < wait) {
            PumpMessages();
            host::TimeSleep(1);
        }
    }
}

void RestoreDisplayMode()
{
    if (s_fullScreenActive != 0) {
        ChangeDisplaySettingsWithRetry(nullptr, 0);
    }
}

int CheckFullScreenRestorable()
{
    return IsFullScreenModeAvailable(GetLogicalScreenWidth(), GetLogicalScreenHeight(), 1);
}

int CheckWindowFitsDesktop()
{
    // Judged by the framed size alone, even when NoDispSizeCheck is set.
    return FramedFitsDesktop(GetLogicalScreenWidth(), GetLogicalScreenHeight()) ? 1 : 0;
}

int IsFullScreenActive()
{
    return s_fullScreenActive;
}

int IsChangingDisplayMode()
{
    return s_changingDisplayMode;
}

int GetLogicalScreenWidth()
{
    // The shell display's size counts once there is one; before that the saved window size stands
    // in.
    IShellDisplay* d = GetShellDisplay();
    return d != nullptr ? d->GetScreenWidth() : GetWindowSizeX();
}

int GetLogicalScreenHeight()
{
    IShellDisplay* d = GetShellDisplay();
    return d != nullptr ? d->GetScreenHeight() : GetWindowSizeY();
}

void ResetDisplayChecks()
{
    // s_monitors needs no clearing, because s_monitorCount bounds its use. The display mode itself
    // is not changed here.
    s_monitorCount = 0;
    s_selectedMonitor = 0;
    s_deviceName[0] = '\0';
    s_fullScreenActive = 0;
    s_changingDisplayMode = 0;
    s_fitNote[0] = '\0';
}
