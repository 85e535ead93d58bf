#pragma once

// Inside host/ only: the state shared by the window, event and display code, and the backend
// each of them calls for what the desktop (or the headless stand-in) must do.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "host/display.h"
#include "host/gesture_recognizer.h"
#include "host/window.h"

namespace host {

struct Window {
    std::string className;
    WindowProc proc = nullptr;
    uint32_t classStyle = 0;
    std::string title; // Shift-JIS
    uint32_t style = 0, exStyle = 0;
    Rect frame; // screen coordinates
    bool alive = true, visible = false, minimized = false, topmost = false;
    bool invalid = false, eraseInvalid = false;
    std::map<std::string, uintptr_t> props;
    std::set<uint32_t> disabledSystemItems;
    int raiseCount = 0;
    void* native = nullptr; // the backend's own data
    // The headless frame buffer: made at the first present (opaque black until then), from the C
    // heap, never the game's.
    struct FrameFree {
        void operator()(uint32_t* p) const;
    };
    std::unique_ptr<uint32_t[], FrameFree> frameBuffer;
    int frameWidth = 0, frameHeight = 0, presentCount = 0;
};

struct Cursor {
    int id = 0;     // the system shape
    int image = -1; // a cursor drawn from a picture: its number, else -1
    int width = 0, height = 0, hotX = 0, hotY = 0;
    std::vector<uint32_t> pixels; // 0xAARRGGBB, rows top-down
};

namespace detail {

class Backend {
public:
    virtual ~Backend() = default;
    virtual bool IsHeadless() const = 0;

    virtual bool CreateNative(Window& window) = 0;
    virtual void DestroyNative(Window& window) = 0;
    // Style, placement, visibility, minimised state and title changed.
    virtual void SyncNative(Window& window) = 0;
    virtual void RaiseNative(Window& window) = 0;
    // Turns the desktop's pending events into messages (QueueInput and the On* calls below).
    virtual void PollEvents() = 0;
    virtual void Present(Window& window, const PixelSource& source, const PresentRect* rects, int count) = 0;

    // None: the arrow.
    virtual void ApplyCursor(const Cursor* cursor, bool visible) = 0;
    virtual void CaptureMouse(bool capture) = 0;
    virtual bool GetCursorPos(Point* screen) = 0;
    virtual void SetCursorPos(int x, int y) = 0;
    // The cursor follows a finger (the mouse messages made from touch); the next real mouse
    // motion takes it back.
    virtual void MoveCursorForTouch(int x, int y) = 0;
    // Keeps the pointer in a screen rectangle; null frees it.
    virtual void ClipCursor(const Rect* screen) = 0;
    virtual bool TouchDevicePresent() = 0;

    virtual uint32_t Now() = 0;
    virtual void Sleep(uint32_t ms) = 0;
    // PeekMessage found nothing.
    virtual void Idle() {}

    // Returns false when no box could be shown; the caller then writes it to stderr.
    virtual bool ShowMessageBox(Window* owner, const char* textSjis, const char* captionSjis,
                                const std::string& textUtf8, const std::string& captionUtf8, uint32_t type,
                                int* answer) = 0;

    virtual int MonitorCount() = 0;
    virtual bool MonitorRect(int index, Rect* rect, Rect* work) = 0;
    virtual bool DeviceAttached(int index) = 0;
    virtual bool EnumMode(int monitorIndex, int modeIndex, DisplayMode* out) = 0;
    virtual DisplayMode DesktopMode(int monitorIndex) = 0;
    virtual int BitsPerPixel() = 0;
    // Switch a monitor (null: back to its desktop mode). The common code keeps the mode in force.
    virtual bool SetMode(int monitorIndex, const DisplayMode* mode) = 0;

    virtual void SetTextInput(Window& window, bool on) = 0;
    virtual bool TextInputOn() = 0;
    virtual void SetTextInputRect(Window& window, const Rect& client) = 0;
};

Backend& GetBackend();
std::unique_ptr<Backend> MakeHeadlessBackend();
std::unique_ptr<Backend> MakeSdlBackend();

// Input from the desktop, queued in arrival order; key and button messages update the key state.
void QueueInput(Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam, uint32_t extra = 0);
// Queues a message the translation made; the key state is already up to date.
void QueueTranslated(Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam, uint32_t extra);

// The device events of both backends, translated here into messages (host/input.cpp): one path
// for the desktop's events and the headless script. Points are client pixels of the window.
void OnMouseMotion(Window& window, int x, int y);
// button 0 left, 1 right, 2 middle, as the hardware names them (before the swap setting).
void OnMouseButton(Window& window, int button, bool down, int x, int y);
// delta in WHEEL_DELTA units, positive away from the user.
void OnMouseWheel(Window& window, int delta);
// vk is the sided code for Shift, Ctrl and Alt (VK_LSHIFT ...); repeat: auto-repeat of a held key.
void OnKey(Window& window, int vk, bool down, bool repeat);
void OnTextEditing(Window& window, const char* utf8);
void OnTextInput(Window& window, const char* utf8);
// x, y in client pixels with fractions (touch screens are finer than pixels).
void OnTouch(Window& window, uint64_t fingerId, TouchPhase phase, double x, double y);
// The gesture engine's time-outs and inertia, run by the pump before it looks at the queue.
void PumpGestures();
// The desktop has a touch screen.
bool TouchDevicePresent();
void ResetInput();
void SetKeyState(int vk, bool down);
bool KeyIsDown(int vk);
// The desktop minimised, restored (asks WM_QUERYOPEN: false keeps it minimised), focused,
// closed (WM_SYSCOMMAND SC_CLOSE) or exposed the window.
void OnNativeMinimized(Window& window);
bool OnNativeRestoreRequest(Window& window);
void OnNativeFocus(Window& window, bool focused);
void OnNativeClose(Window& window);
void OnNativeExposed(Window& window);
void OnNativeMoved(Window& window, int clientX, int clientY);
// Composition text and result (UTF-8) from the input method.
void SetImeText(uint32_t which, const std::string& sjis);
// The conversion mode set by the game (SetImeConversionStatus).
uint32_t ImeConversionInForce();

// Windows in creation order (dead ones included).
std::vector<std::unique_ptr<Window>>& Windows();
Window* FirstLiveWindow();
// The client rectangle in screen coordinates.
Rect ClientScreenRect(const Window& window);
// The mode in force on a monitor (a full-screen switch) or the desktop mode.
DisplayMode CurrentMode(int monitorIndex);

// The instance lock's raise requests, served from the pump.
void PollInstanceRequests();

// Resets for the headless host.
void ResetWindows();
void ResetDisplay();
void ResetEvents();

} // namespace detail

namespace headless {
void RecordOpenedTarget(const std::string& target);
} // namespace headless
} // namespace host
