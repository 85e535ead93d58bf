#pragma once

#include <cstdint>

#include "host/events.h"

// Top-level windows, their classes, styles, placement, painting, cursors and mouse capture.
// Titles and class names are Shift-JIS; the host shows them to the desktop as UTF-8.
// Window procedures run on the thread that pumps messages; nothing here is thread-safe.

// clang-format off
constexpr uint32_t CS_VREDRAW = 0x0001, CS_HREDRAW = 0x0002, CS_DBLCLKS = 0x0008;

constexpr uint32_t WS_OVERLAPPED = 0x00000000, WS_POPUP = 0x80000000, WS_CHILD = 0x40000000,
    WS_MINIMIZE = 0x20000000, WS_VISIBLE = 0x10000000, WS_CLIPCHILDREN = 0x02000000,
    WS_CAPTION = 0x00C00000, WS_BORDER = 0x00800000, WS_DLGFRAME = 0x00400000,
    WS_SYSMENU = 0x00080000, WS_THICKFRAME = 0x00040000, WS_MINIMIZEBOX = 0x00020000,
    WS_MAXIMIZEBOX = 0x00010000, WS_POPUPWINDOW = WS_POPUP | WS_BORDER | WS_SYSMENU;
constexpr uint32_t WS_EX_TOPMOST = 0x00000008, WS_EX_APPWINDOW = 0x00040000;

constexpr int SW_HIDE = 0, SW_SHOWNORMAL = 1, SW_SHOWMINIMIZED = 2, SW_MAXIMIZE = 3,
    SW_SHOWNOACTIVATE = 4, SW_SHOW = 5, SW_MINIMIZE = 6, SW_SHOWMINNOACTIVE = 7, SW_SHOWNA = 8,
    SW_RESTORE = 9;

constexpr uint32_t SWP_NOSIZE = 0x0001, SWP_NOMOVE = 0x0002, SWP_NOZORDER = 0x0004,
    SWP_NOREDRAW = 0x0008, SWP_NOACTIVATE = 0x0010, SWP_FRAMECHANGED = 0x0020,
    SWP_SHOWWINDOW = 0x0040, SWP_HIDEWINDOW = 0x0080;

// Frame metrics of the two frames the host draws itself (the desktop may draw its own).
constexpr int kFrameBorder = 3;   // each side, for WS_BORDER or WS_DLGFRAME
constexpr int kCaptionHeight = 23; // WS_CAPTION (WS_BORDER | WS_DLGFRAME)
// clang-format on

namespace host {

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

enum class ZOrder { kKeep, kTop, kTopMost, kNoTopMost };

// The proposed placement of WM_WINDOWPOSCHANGING; the procedure may change it.
struct WindowPos {
    WindowHandle window = nullptr;
    ZOrder insertAfter = ZOrder::kKeep;
    int x = 0, y = 0, cx = 0, cy = 0;
    uint32_t flags = 0;
};

struct WindowClass {
    uint32_t style = 0;
    WindowProc proc = nullptr;
    int iconId = 0; // the program's icon; the host has one icon
    const char* className = nullptr;
};

// false when the name is taken or the class is incomplete.
bool RegisterClass(const WindowClass& windowClass);
bool UnregisterClass(const char* className);

// Sends WM_CREATE; with WS_VISIBLE the window is shown and activated (WM_ACTIVATEAPP,
// WM_NCACTIVATE, WM_ACTIVATE, WM_SETFOCUS, WM_SIZE). x, y, width, height are the frame's.
// Null when the class is unknown or the desktop cannot make the window.
WindowHandle CreateWindowEx(uint32_t exStyle, const char* className, const char* title, uint32_t style, int x, int y,
                            int width, int height);
// Sends WM_DESTROY and WM_NCDESTROY; the handle stays valid as a dead window (IsWindow false).
bool DestroyWindow(WindowHandle window);
bool IsWindow(WindowHandle window);
// A live window of this process with that class, or none.
WindowHandle FindWindow(const char* className, const char* title = nullptr);

// Returns whether the window was visible before. Restoring a minimised window sends WM_QUERYOPEN
// first and stays minimised when the procedure answers 0.
bool ShowWindow(WindowHandle window, int command);
bool IsIconic(WindowHandle window);
bool IsWindowVisible(WindowHandle window);
// Placement with the normal (restored) frame rectangle: shows with the command and moves there.
bool SetWindowPlacement(WindowHandle window, int showCommand, const Rect& normalFrame);

uint32_t GetWindowStyle(WindowHandle window);
uint32_t GetWindowExStyle(WindowHandle window);
void SetWindowStyle(WindowHandle window, uint32_t style);
void SetWindowExStyle(WindowHandle window, uint32_t exStyle);
bool SetWindowText(WindowHandle window, const char* title);

// Sends WM_WINDOWPOSCHANGING (the procedure may change the proposal), then WM_WINDOWPOSCHANGED and
// WM_MOVE / WM_SIZE for what changed.
bool SetWindowPos(WindowHandle window, ZOrder insertAfter, int x, int y, int cx, int cy, uint32_t flags);
// Frame rectangle in screen coordinates; client rectangle from 0, 0.
bool GetWindowRect(WindowHandle window, Rect* out);
bool GetClientRect(WindowHandle window, Rect* out);
bool ClientToScreen(WindowHandle window, Point* point);
bool ScreenToClient(WindowHandle window, Point* point);
// Grows a client rectangle into the frame rectangle of the style (the host's frame metrics).
bool AdjustWindowRectEx(Rect* rect, uint32_t style, bool hasMenu, uint32_t exStyle);

// Painting: an invalid window gets WM_PAINT when the queue has nothing else (or at once from
// UpdateWindow). Null invalidates every window.
bool InvalidateRect(WindowHandle window, const Rect* rect, bool erase);
bool ValidateRect(WindowHandle window, const Rect* rect);
bool UpdateWindow(WindowHandle window);
struct PaintInfo {
    Rect paint;
    bool erase = false;
};
bool BeginPaint(WindowHandle window, PaintInfo* out);
void EndPaint(WindowHandle window, const PaintInfo* info);

// Copies rectangles of a 32-bit ARGB buffer (alpha ignored) to the window's client area.
struct PixelSource {
    const uint32_t* pixels = nullptr;
    int width = 0, height = 0;
    int pitchBytes = 0;
};
struct PresentRect {
    int dstX = 0, dstY = 0, srcX = 0, srcY = 0, width = 0, height = 0;
};
// Rectangles are clipped to the source and to the client area; all are shown at once.
bool PresentToWindow(WindowHandle window, const PixelSource& source, const PresentRect* rects, int count);

// Focus, activation and the foreground.
WindowHandle SetFocus(WindowHandle window);
WindowHandle GetFocus();
WindowHandle GetActiveWindow();
bool SetForegroundWindow(WindowHandle window);
WindowHandle GetForegroundWindow();
// The host has no owned popups: the window itself.
WindowHandle GetLastActivePopup(WindowHandle window);
// How many times the window was brought to the front (tests and the single-instance raise).
int GetRaiseCount(WindowHandle window);

// Window properties by name.
bool SetProp(WindowHandle window, const char* name, uintptr_t value);
uintptr_t GetProp(WindowHandle window, const char* name);
uintptr_t RemoveProp(WindowHandle window, const char* name);

// The system menu: the host keeps the enabled state of its items (SC_MOVE, SC_CLOSE ...).
void EnableSystemMenuItem(WindowHandle window, uint32_t command, bool enabled);
bool IsSystemMenuItemEnabled(WindowHandle window, uint32_t command);

// Cursors: the desktop's shapes by the system's cursor ids.
constexpr int IDC_ARROW = 32512, IDC_IBEAM = 32513, IDC_WAIT = 32514, IDC_CROSS = 32515, IDC_SIZEALL = 32646,
              IDC_NO = 32648, IDC_HAND = 32649, IDC_APPSTARTING = 32650;
struct Cursor;
Cursor* LoadCursor(int systemCursorId);
// A cursor drawn from a picture: width x height 0xAARRGGBB pixels, rows top-down, and the hot spot
// inside it. Kept for the program's life; none when the picture is bad or all 32 are taken.
Cursor* CreateImageCursor(const uint32_t* pixels, int width, int height, int hotX, int hotY);
// Returns the previous cursor.
Cursor* SetCursor(Cursor* cursor);
Cursor* GetCursor();
// The display counter: the cursor shows while it is >= 0; returns the new count.
int ShowCursor(bool show);
bool GetCursorPos(Point* screen);
bool SetCursorPos(int x, int y);
WindowHandle SetCapture(WindowHandle window);
bool ReleaseCapture();
WindowHandle GetCapture();

// The input method of the window: open while text input runs, and the composition being edited
// or the result just taken (GCS_COMPSTR / GCS_RESULTSTR), Shift-JIS with a terminator. Returns
// the length without the terminator.
bool IsImeOpen(WindowHandle window);
void SetImeOpen(WindowHandle window, bool open);
void SetImeCandidateRect(WindowHandle window, const Rect& client);
int GetImeCompositionString(uint32_t which, char* out, int size);

// The input method's conversion and sentence modes (IME_CMODE_* / IME_SMODE_*). The desktop's input
// method keeps its own modes; the host applies these to what it hands over: the katakana modes turn
// kana into katakana (half-width without the full-shape bit), and no conversion passes only single-byte
// characters and no composition. Native, full-shape and roman input with the plural-clause sentence
// mode at start.
constexpr uint32_t IME_CMODE_ALPHANUMERIC = 0x0000, IME_CMODE_NATIVE = 0x0001, IME_CMODE_KATAKANA = 0x0002,
                   IME_CMODE_FULLSHAPE = 0x0008, IME_CMODE_ROMAN = 0x0010, IME_CMODE_NOCONVERSION = 0x0100;
constexpr uint32_t IME_SMODE_NONE = 0x0000, IME_SMODE_PLAURALCLAUSE = 0x0001, IME_SMODE_SINGLECONVERT = 0x0002,
                   IME_SMODE_AUTOMATIC = 0x0004, IME_SMODE_PHRASEPREDICT = 0x0008;
bool GetImeConversionStatus(WindowHandle window, uint32_t* conversion, uint32_t* sentence);
// false for a dead window.
bool SetImeConversionStatus(WindowHandle window, uint32_t conversion, uint32_t sentence);

} // namespace host
