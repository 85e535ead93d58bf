#pragma once

#include <cstdint>

#include "host/display.h"

// The monitor, the size checks, the start-up decision and the switch between the framed window
// and full screen.

void SelectMonitor();
host::MonitorHandle GetSelectedMonitor();
// Null when the device name is empty (the primary monitor).
const char* GetDisplayDeviceName();
int GetMonitorLeft(host::MonitorHandle monitor);
int GetMonitorTop(host::MonitorHandle monitor);
int GetMonitorWidth(host::MonitorHandle monitor);
int GetMonitorHeight(host::MonitorHandle monitor);
int GetDesktopModeWidth(const char* deviceName);
int GetDesktopModeHeight(const char* deviceName);

int IsValidWindowSize(int height, int width);
int FitsDisplay(int fullScreen, int width, int height);
int FitsDesktop(int width, int height);
int IsFullScreenModeAvailable(int width, int height, int quiet);
void InitScreenModeDefaults();
// Saved settings from a larger display (a size no window or mode of this one can show) would stop
// every start: the largest valid mode takes their place, as a framed window when one fits the
// desktop, else full screen, and is written to the settings. 1 when the settings were changed; 0
// when they fit, or when nothing valid does. Runs before the window is made, at the size it takes;
// LogSavedScreenModeFit writes what it did once the log is open.
int FitSavedScreenModeToDisplay();
void LogSavedScreenModeFit();
// 0 impossible, 1 run as chosen, 2 run full screen.
int ChooseScreenMode(int interactive);
int ChangeScreenMode(int width, int height, int fullScreen);
int ApplyScreenMode(int fullScreen, int changeDisplay);
int SetFullScreenDisplayMode(int width, int height);
void ChangeDisplaySettingsWithRetry(const host::DisplayMode* mode, uint32_t flags);
void RestoreDisplayMode();
int CheckFullScreenRestorable();
int CheckWindowFitsDesktop();
int IsFullScreenActive();
int IsChangingDisplayMode();

// The logical screen size: the display manager's, else the clamped registry size.
int GetLogicalScreenWidth();
int GetLogicalScreenHeight();

void ResetDisplayChecks();
