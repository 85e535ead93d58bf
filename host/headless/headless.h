#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "host/display.h"
#include "host/gesture_recognizer.h"
#include "host/window.h"

// Control of the headless host for tests: scripted input, the virtual clock, the fake monitors,
// scripted message-box answers and the memory frame buffer. Only meaningful with QORVU_HOST=headless.
namespace host::headless {

bool IsActive();

// Destroys every window and class, empties the queues, timers, key state and records, and puts
// the clock, monitors and answers back to their start values.
void Reset();

// The virtual clock (starts at 10000 ms).
void SetClock(uint32_t ms);
void AdvanceClock(uint32_t ms);
// How far the clock moves each time PeekMessage finds nothing (1 ms at start; 0 freezes it).
void SetIdleClockStep(uint32_t ms);

// Scripted input for the first live window, taken by PeekMessage once the clock reaches atTime
// (0: at once), in push order. The device events go through the same translation as the desktop's:
// the host makes the messages, double clicks, key state, lParam bits, touch and gesture messages.
// Points are client pixels of that window.
void PushMouseMove(int x, int y, uint32_t atTime = 0);
// button 0 left, 1 right, 2 middle (physical). A press or release away from the cursor moves it
// there first (WM_MOUSEMOVE), as a real mouse would have.
void PushMouseButton(int button, bool down, int x, int y, uint32_t atTime = 0);
// Press and release at one time.
void PushClick(int x, int y, uint32_t atTime = 0, int button = 0);
// Notches of the wheel, positive away from the user.
void PushWheel(int notches, uint32_t atTime = 0);
// A key by virtual-key code (the generic VK_SHIFT, VK_CONTROL, VK_MENU are the left keys);
// repeat: a held key's auto-repeat.
void PushKey(int vk, bool down, uint32_t atTime = 0, bool repeat = false);
// Typed text (UTF-8), as the desktop's input method hands it over; PushTextEditing the
// composition being edited ("" ends it).
void PushText(const char* utf8, uint32_t atTime = 0);
void PushTextEditing(const char* utf8, uint32_t atTime = 0);
// A word typed through the input method: the composition as it grows, then the chosen result.
void PushComposedText(std::initializer_list<const char*> editing, const char* result, uint32_t atTime = 0);
// A finger (any id) landing, moving or lifting at a client point.
void PushTouch(uint32_t fingerId, TouchPhase phase, int x, int y, uint32_t atTime = 0);
// The older form: the physical button of a button message (WM_LBUTTONDOWN is the left button), or
// a move for WM_MOUSEMOVE; keys are ignored, the state makes them.
void PushMouse(uint32_t message, int x, int y, uint32_t keys = 0, uint32_t atTime = 0);
// A message as it stands, past the translation (non-client messages and the like).
void PushInput(uint32_t message, uintptr_t wParam, intptr_t lParam, uint32_t atTime = 0, WindowHandle window = nullptr,
               uint32_t extra = 0);
// A touch screen is attached (SM_DIGITIZER, SM_MAXIMUMTOUCHES); none at start.
void SetTouchDevicePresent(bool present);
// The physical state at once, without a message.
void SetKeyDown(int vk, bool down);
int PendingInputCount();

// Fake monitors, the primary first.
struct FakeMonitor {
    Rect rect;
    int bitsPerPixel = 32;
    bool attached = true;
    std::vector<DisplayMode> modes; // enumeration order
};
// One 1920 x 1080 x 32 monitor with the usual modes; QORVU_HEADLESS_SCREEN=WxH[xBPP] changes it.
void SetMonitors(const std::vector<FakeMonitor>& monitors);
void SetScreenBitsPerPixel(int bits);
// The next n mode changes fail.
void FailDisplayChanges(int n);
struct DisplayChange {
    std::string device;
    bool restore = false;
    DisplayMode mode;
    bool succeeded = false;
};
const std::vector<DisplayChange>& DisplayChanges();

// Message boxes: answers are taken in order; without one the default answer is given.
void PushMessageBoxAnswer(int id);
struct MessageBoxRecord {
    WindowHandle owner = nullptr;
    std::string text, caption; // Shift-JIS, as passed
    uint32_t type = 0;
    int answer = 0;
};
const std::vector<MessageBoxRecord>& MessageBoxes();

// The cursor the program last showed: a system shape by its id, or a picture's number (-1 none)
// with its size and hot spot; changes counts how often the desktop was told.
struct ShownCursor {
    int systemId = 0;
    int image = -1;
    int width = 0, height = 0, hotX = 0, hotY = 0;
    bool visible = true;
    int changes = 0;
};
const ShownCursor& GetShownCursor();

// The memory frame buffer of a window's client area (0xFF000000 | RGB), and presents so far.
uint32_t FramePixel(WindowHandle window, int x, int y);
int PresentCount(WindowHandle window);
// Called after every present with its window (none at start; Reset clears it): the start-up
// measure stops its clock on the first one.
void SetPresentObserver(void (*observer)(WindowHandle window));

// Desktop handler launches (OpenWithDesktop is not run headless unless QORVU_OPEN_COMMAND is set).
const std::vector<std::string>& OpenedTargets();

} // namespace host::headless
